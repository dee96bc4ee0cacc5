#pragma once
// HartConfiguration: the object tree of "HartConfiguration.xml" and, per data item, the
// command that reads it and the command that writes it.
//
// The HART device DTM creates it, calls RegisterElementClasses and LoadConfiguration, then
// Initialize when the load succeeded, and keeps it for its lifetime. Built on one thread,
// afterwards only read (the HART data source reads it from the transaction worker): no locks.

#include "hartlib/HartDefinitions.h"

#include "DtmLib/config/DtmConfiguration.h"

#include <map>
#include <string>

namespace HartLib {

class HartConfiguration : public DtmLib::DtmConfiguration {
    DECLARE_DYNCREATE(HartConfiguration)

public:
    HartConfiguration();
    ~HartConfiguration() override;

    // Registers the ten element classes of the HART file, and nothing else.
    void RegisterElementClasses() override;
    // The base load: S_OK when the file was read and its tree built, E_FAIL when it could not
    // be loaded.
    [[nodiscard]] HRESULT LoadConfiguration(std::wstring path) override;
    // Indexes the parameters of every command of "commandSection" by data item name. Without
    // that section the maps stay empty.
    void Initialize() override;

    // The command whose reply delivers the item; null when none does (logged at debug level
    // when no command delivers any item).
    HartCommandDefinition* GetReadCommandDefinition(const std::wstring& itemName) const;
    // The write command whose request carries the item; null when none does.
    HartCommandDefinition* GetWriteCommandDefinition(const std::wstring& itemName) const;

private:
    void BuildReadParameterMap(HartCommandDefinition* command);
    void BuildWriteParameterMap(HartCommandDefinition* command);

    // Item name to the parameter that delivers it in a reply / carries it in a request; the
    // tree owns the parameters.
    std::map<std::wstring, HartParameterDefinition*> _ReadParamMap;
    std::map<std::wstring, HartParameterDefinition*> _WriteParamMap;
};

}  // namespace HartLib
