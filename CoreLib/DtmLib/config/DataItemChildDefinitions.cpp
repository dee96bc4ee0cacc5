/*
 * Registers the run-time classes of a data item's child entries and of subscription items; only
 * the validator reads an attribute beyond those its base class handles.
 */
#include "DtmLib/config/DataItemChildDefinitions.h"

namespace DtmLib {

// The second argument must be the direct base class, because IsKindOf, and so DefinitionCast,
// follows this chain.
IMPLEMENT_DYNCREATE(ValidatorElementDefinition, ConfigurationElementDefinition)
IMPLEMENT_DYNCREATE(PostEditActionElementDefinition, ConditionalElementDefinition)
IMPLEMENT_DYNCREATE(PostReadActionElementDefinition, ConditionalElementDefinition)
IMPLEMENT_DYNCREATE(PostWriteActionElementDefinition, ConditionalElementDefinition)
IMPLEMENT_DYNCREATE(PreWriteActionElementDefinition, ConditionalElementDefinition)
IMPLEMENT_DYNCREATE(RefreshItemDefinition, ConfigurationElementDefinition)
IMPLEMENT_DYNCREATE(SubscriptionItemDefinition, ConditionalElementDefinition)

void ValidatorElementDefinition::ParseXML(CComPtr<IXMLDOMNode> node)
{
    ConfigurationElementDefinition::ParseXML(node);
    m_errorString = GetAttribute(L"errorString");
}

}  // namespace DtmLib
