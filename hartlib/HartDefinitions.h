#pragma once
// The element classes of "HartConfiguration.xml": commands, their transactions with request,
// reply and extension-reply parameters, parameter groups and response codes. The HART
// configuration registers them under their element names; each is created from its run-time
// class and parsed like every configuration element.
//
// Not thread-safe: a tree is built once, then only read.

#include "DtmLib/config/CommandDefinition.h"
#include "DtmLib/config/ConfigurationElementDefinition.h"
#include "DtmLib/config/ParameterDefinition.h"
#include "DtmLib/config/TransactionDefinitions.h"

#include <cstdint>

namespace HartLib {

// "command": a HART command. "type" names the command class, "operation" "read" makes it a
// read command (anything else a write command).
class HartCommandDefinition : public DtmLib::CommandDefinition {
    DECLARE_DYNCREATE(HartCommandDefinition)

public:
    HartCommandDefinition() = default;
    ~HartCommandDefinition() override = default;

    // The base parse, then "commandNumber" (decimal, low 16 bits kept, 0 when missing).
    void ParseXML(CComPtr<IXMLDOMNode> node) override;

    std::uint16_t GetCommandNumber() const { return _CommandNumber; }
    bool IsReadCommand() const { return GetOperation() == DtmLib::kCommandOperationRead; }

    // The "parameterGroup" children of transaction's "extensionReply", in document order; null
    // when it has none.
    static DtmLib::ConfigurationElementList* GetExtensionReply(
        const DtmLib::ConfigurationElementDefinition* transaction);

private:
    std::uint16_t _CommandNumber = 0;
};

// "param": one parameter of a request, reply or parameter group.
class HartParameterDefinition : public DtmLib::ParameterDefinition {
    DECLARE_DYNCREATE(HartParameterDefinition)

public:
    HartParameterDefinition() = default;
    ~HartParameterDefinition() override = default;

    // The base parse, then "isConstantParam" (true only for exactly "true").
    void ParseXML(CComPtr<IXMLDOMNode> node) override;

    // A constant parameter's value is its "value" text.
    bool IsConstantParam() const { return _IsConstantParam; }

    // The command whose reply (or extension reply) delivers the parameter, and the command
    // whose request carries it; set by HartConfiguration::Initialize, not owned.
    HartCommandDefinition* GetReadCommand() const { return _ReadCommand; }
    void SetReadCommand(HartCommandDefinition* command) { _ReadCommand = command; }
    HartCommandDefinition* GetWriteCommand() const { return _WriteCommand; }
    void SetWriteCommand(HartCommandDefinition* command) { _WriteCommand = command; }

private:
    bool _IsConstantParam = false;
    HartCommandDefinition* _ReadCommand = nullptr;
    HartCommandDefinition* _WriteCommand = nullptr;
};

// "transaction": children "request", "reply" and optionally "extensionReply".
class HartTransactionDefinition : public DtmLib::TransactionDefinition {
    DECLARE_DYNCREATE(HartTransactionDefinition)

public:
    HartTransactionDefinition() = default;
    ~HartTransactionDefinition() override = default;

    // The base parse, then "code" (decimal, 0 when missing).
    void ParseXML(CComPtr<IXMLDOMNode> node) override;

    std::int32_t GetCode() const { return _Code; }

    // The "parameterGroup" children of transaction's "extensionReply", in document order; null
    // when it has none.
    static DtmLib::ConfigurationElementList* GetExtensionReply(
        const DtmLib::ConfigurationElementDefinition* transaction);

private:
    std::int32_t _Code = 0;
};

// "extensionReply": groups the parameter groups of an extended reply.
class ExtensionReplyDefintion : public DtmLib::ConfigurationElementDefinition {
    DECLARE_DYNCREATE(ExtensionReplyDefintion)

public:
    ExtensionReplyDefintion() = default;
    ~ExtensionReplyDefintion() override = default;
};

// "parameterGroup": the parameters of one layout of an extended reply, selected by its code.
class ParameterGroupDefinition : public DtmLib::ConfigurationElementDefinition {
    DECLARE_DYNCREATE(ParameterGroupDefinition)

public:
    ParameterGroupDefinition() = default;
    ~ParameterGroupDefinition() override = default;

    // The base parse, then "code": a signed 32-bit decimal widened with its sign (0 when
    // missing).
    void ParseXML(CComPtr<IXMLDOMNode> node) override;

    std::int64_t GetCode() const { return _Code; }

private:
    std::int64_t _Code = 0;
};

// "responseCodes": groups the response codes of a command.
class ResponseCodesDefinition : public DtmLib::ConfigurationElementDefinition {
    DECLARE_DYNCREATE(ResponseCodesDefinition)

public:
    ResponseCodesDefinition() = default;
    ~ResponseCodesDefinition() override = default;
};

// "responseCode": a HART response code and, as its "name", the response name that commands
// turn into a status.
class ResponseCodeDefinition : public DtmLib::ConfigurationElementDefinition {
    DECLARE_DYNCREATE(ResponseCodeDefinition)

public:
    ResponseCodeDefinition() = default;
    ~ResponseCodeDefinition() override = default;

    // The base parse, then "code" (decimal, low 8 bits kept).
    void ParseXML(CComPtr<IXMLDOMNode> node) override;

    std::uint8_t GetCode() const { return _Code; }

private:
    std::uint8_t _Code = 0;
};

}  // namespace HartLib
