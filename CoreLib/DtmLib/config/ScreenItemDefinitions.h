#pragma once
// Screen items: ScreenItemsDefinition ("screenItems") groups ScreenItemDefinition
// ("screenItem") elements, each with a "type" and a "unitItem".

#include "DtmLib/config/ConfigurationElementDefinition.h"

namespace DtmLib {

class ScreenItemsDefinition : public ConfigurationElementDefinition {
    DECLARE_DYNCREATE(ScreenItemsDefinition)

public:
    ScreenItemsDefinition() = default;
    ~ScreenItemsDefinition() override = default;
};

class ScreenItemDefinition : public ConfigurationElementDefinition {
    DECLARE_DYNCREATE(ScreenItemDefinition)

public:
    ScreenItemDefinition() = default;
    ~ScreenItemDefinition() override = default;

    // The base parse (which reads "type"), then "unitItem".
    void ParseXML(CComPtr<IXMLDOMNode> node) override;

    std::wstring GetUnitItem() const { return m_unitItem; }

private:
    std::wstring m_unitItem;
};

}  // namespace DtmLib
