#pragma once
// ConditionalElementDefinition: common base of the elements that carry an "includeIf"
// attribute, the name of a "feature" element of "featureSection". Empty means the element is
// always used; otherwise only while the feature's function reports it enabled (the users
// decide, this class only stores the name).

#include "DtmLib/config/ConfigurationElementDefinition.h"

namespace DtmLib {

class ConditionalElementDefinition : public ConfigurationElementDefinition {
    DECLARE_DYNAMIC(ConditionalElementDefinition)

public:
    ~ConditionalElementDefinition() override = default;

    void ParseXML(CComPtr<IXMLDOMNode> node) override;

    std::wstring GetIncludeIf() const { return m_includeIf; }

protected:
    ConditionalElementDefinition() = default;

    std::wstring m_includeIf;
};

}  // namespace DtmLib
