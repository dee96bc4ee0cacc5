/*
 * Reads the qualified function name that five element classes share, leaving it as text; one class
 * adds a condition.
 */
#include "DtmLib/config/FunctionDefinitions.h"

namespace DtmLib {

// DYNAMIC, not DYNCREATE: the base has a protected constructor and serves only for type checks.
IMPLEMENT_DYNAMIC(QualifiedFunctionDefinition, ConfigurationElementDefinition)
IMPLEMENT_DYNCREATE(ValidatorDefinition, QualifiedFunctionDefinition)
IMPLEMENT_DYNCREATE(FeatureDefinition, QualifiedFunctionDefinition)
IMPLEMENT_DYNCREATE(ModuleDefinition, QualifiedFunctionDefinition)
IMPLEMENT_DYNCREATE(ScreenPreWriteActionDefinition, QualifiedFunctionDefinition)
IMPLEMENT_DYNCREATE(ScreenPostprocessorDefinition, QualifiedFunctionDefinition)

void QualifiedFunctionDefinition::ParseXML(CComPtr<IXMLDOMNode> node)
{
    ConfigurationElementDefinition::ParseXML(node);
    m_module = GetAttribute(L"module");
}

void ScreenPostprocessorDefinition::ParseXML(CComPtr<IXMLDOMNode> node)
{
    // Goes through the direct base, which also fills m_module.
    QualifiedFunctionDefinition::ParseXML(node);
    m_includeIf = GetAttribute(L"includeIf");
}

}  // namespace DtmLib
