#pragma once
// Elements that name an exported function by its qualified name, a library name and a
// function name joined by a point ("module" attribute), bound at run time by
// GetFunctionByQualifiedName:
// - ValidatorDefinition ("validatorModule" of "validatorSection"): the function a data item's
//   validator of the same name runs;
// - FeatureDefinition ("feature" of "featureSection"): reports whether the feature is enabled
//   (non-zero);
// - ModuleDefinition ("module" of "moduleSection"): a function that other elements name by the
//   module element's name;
// - ScreenPreWriteActionDefinition ("screenPreWriteAction"): runs before a screen writes;
// - ScreenPostprocessorDefinition ("screenPostProcessor"): runs after a screen read, when its
//   "includeIf" feature allows it.

#include "DtmLib/config/ConfigurationElementDefinition.h"

namespace DtmLib {

// Base of the classes below: the "module" attribute.
class QualifiedFunctionDefinition : public ConfigurationElementDefinition {
    DECLARE_DYNAMIC(QualifiedFunctionDefinition)

public:
    ~QualifiedFunctionDefinition() override = default;

    void ParseXML(CComPtr<IXMLDOMNode> node) override;

    std::wstring GetModule() const { return m_module; }

protected:
    QualifiedFunctionDefinition() = default;

    std::wstring m_module;
};

class ValidatorDefinition : public QualifiedFunctionDefinition {
    DECLARE_DYNCREATE(ValidatorDefinition)

public:
    ValidatorDefinition() = default;
    ~ValidatorDefinition() override = default;
};

class FeatureDefinition : public QualifiedFunctionDefinition {
    DECLARE_DYNCREATE(FeatureDefinition)

public:
    FeatureDefinition() = default;
    ~FeatureDefinition() override = default;
};

class ModuleDefinition : public QualifiedFunctionDefinition {
    DECLARE_DYNCREATE(ModuleDefinition)

public:
    ModuleDefinition() = default;
    ~ModuleDefinition() override = default;
};

class ScreenPreWriteActionDefinition : public QualifiedFunctionDefinition {
    DECLARE_DYNCREATE(ScreenPreWriteActionDefinition)

public:
    ScreenPreWriteActionDefinition() = default;
    ~ScreenPreWriteActionDefinition() override = default;
};

class ScreenPostprocessorDefinition : public QualifiedFunctionDefinition {
    DECLARE_DYNCREATE(ScreenPostprocessorDefinition)

public:
    ScreenPostprocessorDefinition() = default;
    ~ScreenPostprocessorDefinition() override = default;

    // "module", then "includeIf".
    void ParseXML(CComPtr<IXMLDOMNode> node) override;

    std::wstring GetIncludeIf() const { return m_includeIf; }

private:
    std::wstring m_includeIf;
};

}  // namespace DtmLib
