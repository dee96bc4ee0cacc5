#pragma once
// CommandDefinition: the protocol-neutral base of a command description. Below the command
// stands a "transaction" child with its "request" and "reply" parameter lists
// (TransactionDefinitions.h); the HART layer registers its own classes derived from these
// under its element names.

#include "DtmLib/config/ConfigurationElementDefinition.h"

namespace DtmLib {

// CommandDefinition::GetOperation values.
inline constexpr int kCommandOperationRead = 0;   // "operation" exactly "read"
inline constexpr int kCommandOperationWrite = 1;  // any other text, a missing one included

class CommandDefinition : public ConfigurationElementDefinition {
    DECLARE_DYNCREATE(CommandDefinition)

public:
    CommandDefinition() = default;
    ~CommandDefinition() override = default;

    // The base parse (its "type" is the class name of the command object to create), then
    // "operation", "source", "processItemName".
    void ParseXML(CComPtr<IXMLDOMNode> node) override;

    // The parameters of the "request" / "reply" of the command's "transaction" child; null
    // when either is missing.
    virtual ConfigurationElementList* GetRequestParameters() const;
    virtual ConfigurationElementList* GetReplyParameters() const;

    // command's child of that name (called with "transaction"), or null.
    static ConfigurationElementDefinition* GetTransaction(const ConfigurationElementDefinition* command,
                                                          const std::wstring& name);

    int GetOperation() const { return m_operation; }
    std::wstring GetSource() const { return m_source; }
    std::wstring GetProcessItemName() const { return m_processItemName; }

private:
    int m_operation = kCommandOperationRead;
    std::wstring m_source;
    std::wstring m_processItemName;
};

}  // namespace DtmLib
