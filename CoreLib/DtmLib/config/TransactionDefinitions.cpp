/*
 * Registers the transaction classes and fetches a transaction's parameter lists; both static
 * getters go through ChildEntries and differ only in the child name they pass.
 */
#include "DtmLib/config/TransactionDefinitions.h"

namespace DtmLib {

IMPLEMENT_DYNCREATE(TransactionDefinition, ConfigurationElementDefinition)
IMPLEMENT_DYNCREATE(TransactionRequestDefinition, ConfigurationElementDefinition)
IMPLEMENT_DYNCREATE(TransactionResponseDefinition, ConfigurationElementDefinition)

namespace {

ConfigurationElementList* ChildEntries(const ConfigurationElementDefinition* element, const wchar_t* childName)
{
    // Null is accepted here so that a caller can pass on the result of a failed lookup and test
    // only the final list.
    if (element == nullptr) {
        return nullptr;
    }
    ConfigurationElementDefinition* child = element->GetChild(childName);
    return child != nullptr ? child->GetChildren() : nullptr;
}

}  // namespace

ConfigurationElementList* TransactionDefinition::GetRequest(const ConfigurationElementDefinition* transaction)
{
    return ChildEntries(transaction, L"request");
}

ConfigurationElementList* TransactionDefinition::GetReply(const ConfigurationElementDefinition* transaction)
{
    return ChildEntries(transaction, L"reply");
}

}  // namespace DtmLib
