#pragma once
// DtmCommand: the base of the command objects that DataSource::CreateCommand makes from a
// command definition ("type" names the class, created from its run-time class record). The
// data source hands each new command its name, definition, business object and configuration
// helper; the caller owns the command. Protocol layers that create their commands with a
// factory of their own need not derive from it.
//
// One command serves one request on one thread.

#include "platform/com/ComPtr.h"
#include "platform/runtime/RuntimeClass.h"

#include <string>

struct IGenericDtm;

namespace DtmLib {

class CommandDefinition;
class DtmConfigurationHelper;

class DtmCommand : public CObject {
    DECLARE_DYNAMIC(DtmCommand)

public:
    DtmCommand();
    ~DtmCommand() override;

    DtmCommand(const DtmCommand&) = delete;
    DtmCommand& operator=(const DtmCommand&) = delete;

    const std::wstring& GetName() const { return m_name; }
    void SetName(const std::wstring& name) { m_name = name; }
    // The definition the command was made from; not owned.
    CommandDefinition* GetDefinition() const { return m_definition; }
    void SetDefinition(CommandDefinition* definition) { m_definition = definition; }
    IGenericDtm* GetGenericDtm() const { return m_genericDtm; }
    void SetGenericDtm(IGenericDtm* genericDtm);
    // Not owned.
    DtmConfigurationHelper* GetConfigurationHelper() const { return m_configurationHelper; }
    void SetConfigurationHelper(DtmConfigurationHelper* helper) { m_configurationHelper = helper; }

private:
    std::wstring m_name;
    CommandDefinition* m_definition = nullptr;
    CComPtr<IGenericDtm> m_genericDtm;
    DtmConfigurationHelper* m_configurationHelper = nullptr;
};

}  // namespace DtmLib
