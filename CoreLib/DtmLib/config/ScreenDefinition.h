#pragma once
// ScreenDefinition ("screen" of "screenSection"): what a screen shows and how, with three
// optional grouping children: "subscriptionItems" (items refreshed cyclically),
// "screenPostProcessors" (run after the screen's values were read) and "preWriteActions"
// (run before the screen's values are written).

#include "DtmLib/config/ConfigurationElementDefinition.h"

namespace DtmLib {

class ScreenDefinition : public ConfigurationElementDefinition {
    DECLARE_DYNCREATE(ScreenDefinition)

public:
    ScreenDefinition() = default;
    ~ScreenDefinition() override = default;

    void ParseXML(CComPtr<IXMLDOMNode> node) override;

    std::wstring GetDescription() const { return m_description; }
    std::wstring GetRecommendedAction() const { return m_recommendedAction; }
    std::wstring GetDeviceImage() const { return m_deviceImage; }
    std::wstring GetStatus() const { return m_status; }
    int GetFunctionId() const { return m_functionId; }
    int GetPopupFunctionId() const { return m_popupFunctionId; }
    std::wstring GetButtonText() const { return m_buttonText; }
    std::wstring GetAlertName() const { return m_alertName; }
    std::wstring GetAlertGroup() const { return m_alertGroup; }
    std::wstring GetTextboxLabel() const { return m_textboxlabel; }
    std::wstring GetGaugeStatusImage() const { return m_gaugestatusimage; }

    // The entries of the named grouping child as they stand; null when there is none.
    ConfigurationElementList* GetSubscriptionItems() const;
    ConfigurationElementList* GetScreenPostProcessors() const;
    ConfigurationElementList* GetScreenPreWriteActions() const;

private:
    std::wstring m_description;
    std::wstring m_recommendedAction;
    std::wstring m_deviceImage;
    std::wstring m_status;
    int m_functionId = 0;
    int m_popupFunctionId = 0;
    std::wstring m_buttonText;
    std::wstring m_alertName;
    std::wstring m_alertGroup;
    std::wstring m_textboxlabel;
    std::wstring m_gaugestatusimage;
};

}  // namespace DtmLib
