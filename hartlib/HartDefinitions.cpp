/*
 * Fills HART configuration elements from their XML nodes. Each ParseXML here runs the base parse
 * first and then reads the one attribute its class adds, so the base data is in place before the
 * HART value. The extension-reply lookup works on the parsed child elements, so it gives a result
 * only once the transaction's subtree has been built.
 */
#include "hartlib/HartDefinitions.h"

namespace HartLib {

// The second argument has to stay the direct base class: run-time type checks climb this chain,
// and creation by run-time class needs the default constructor.
IMPLEMENT_DYNCREATE(HartCommandDefinition, DtmLib::CommandDefinition)
IMPLEMENT_DYNCREATE(HartParameterDefinition, DtmLib::ParameterDefinition)
IMPLEMENT_DYNCREATE(HartTransactionDefinition, DtmLib::TransactionDefinition)
IMPLEMENT_DYNCREATE(ExtensionReplyDefintion, DtmLib::ConfigurationElementDefinition)
IMPLEMENT_DYNCREATE(ParameterGroupDefinition, DtmLib::ConfigurationElementDefinition)
IMPLEMENT_DYNCREATE(ResponseCodesDefinition, DtmLib::ConfigurationElementDefinition)
IMPLEMENT_DYNCREATE(ResponseCodeDefinition, DtmLib::ConfigurationElementDefinition)

void HartCommandDefinition::ParseXML(CComPtr<IXMLDOMNode> node)
{
    DtmLib::CommandDefinition::ParseXML(node);
    // The cast wraps rather than fails: 65537 is stored as 1.
    _CommandNumber = static_cast<std::uint16_t>(GetAttributeAsInt(L"commandNumber"));
}

DtmLib::ConfigurationElementList* HartCommandDefinition::GetExtensionReply(
    const DtmLib::ConfigurationElementDefinition* transaction)
{
    return HartTransactionDefinition::GetExtensionReply(transaction);
}

void HartParameterDefinition::ParseXML(CComPtr<IXMLDOMNode> node)
{
    DtmLib::ParameterDefinition::ParseXML(node);
    _IsConstantParam = GetAttributeAsBool(L"isConstantParam");
}

void HartTransactionDefinition::ParseXML(CComPtr<IXMLDOMNode> node)
{
    DtmLib::TransactionDefinition::ParseXML(node);
    _Code = GetAttributeAsInt(L"code");
}

DtmLib::ConfigurationElementList* HartTransactionDefinition::GetExtensionReply(
    const DtmLib::ConfigurationElementDefinition* transaction)
{
    // A null transaction and one without an extension reply both give null, so callers test the
    // result before walking it.
    if (transaction == nullptr) {
        return nullptr;
    }
    const DtmLib::ConfigurationElementDefinition* extension = transaction->GetChild(L"extensionReply");
    return extension != nullptr ? extension->GetChildren() : nullptr;
}

void ParameterGroupDefinition::ParseXML(CComPtr<IXMLDOMNode> node)
{
    DtmLib::ConfigurationElementDefinition::ParseXML(node);
    _Code = static_cast<std::int64_t>(GetAttributeAsInt(L"code"));
}

void ResponseCodeDefinition::ParseXML(CComPtr<IXMLDOMNode> node)
{
    DtmLib::ConfigurationElementDefinition::ParseXML(node);
    // Out-of-range codes wrap silently: 256 is stored as 0 and 257 as 1.
    _Code = static_cast<std::uint8_t>(GetAttributeAsInt(L"code"));
}

}  // namespace HartLib
