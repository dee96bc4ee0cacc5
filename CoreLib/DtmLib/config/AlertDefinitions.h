#pragma once
// Alerts of the device: AlertDefinition ("alertGroup" of "alertSection") holds Alert
// ("alert") children in document order. An alert names the data item subscribed for it, the
// texts of its panel entry, the function launched for its details and the entry's sizes; it
// may own an "alertItems" section whose "alertItem" names are further items to subscribe.

#include "DtmLib/config/ConditionalElementDefinition.h"

namespace DtmLib {

// Alert::GetLaunchType values.
inline constexpr int kAlertLaunchOutsideContainer = 1;
inline constexpr int kAlertLaunchInsideContainer = 2;  // "InsideContainer"

class Alert : public ConditionalElementDefinition {
    DECLARE_DYNCREATE(Alert)

public:
    Alert() = default;
    ~Alert() override = default;

    void ParseXML(CComPtr<IXMLDOMNode> node) override;

    // The "name" attribute itself: "" when missing (GetName falls back to the tag name).
    std::wstring GetNameAttribute() const { return m_nameAttribute; }
    std::wstring GetItemName() const { return m_itemName; }
    std::wstring GetHelp() const { return m_help; }
    std::wstring GetDescription() const { return m_description; }
    std::wstring GetRecommendedAction() const { return m_recommendedAction; }
    int GetFunctionId() const { return m_functionId; }
    int GetHeight() const { return m_height; }
    std::wstring GetControlName() const { return m_controlName; }
    std::wstring GetStatusImageName() const { return m_statusImageName; }
    std::wstring GetControlType() const { return m_controlType; }
    int GetLabelHeight() const { return m_labelHeight; }
    int GetDescriptionHeight() const { return m_descriptionHeight; }
    int GetRAHeight() const { return m_rAHeight; }
    std::wstring GetControlUnitItem() const { return m_controlUnitItem; }
    std::wstring GetControlLabel() const { return m_controlLabel; }
    std::wstring GetIsDetailAvailable() const { return m_isDetailAvailable; }
    int GetLaunchType() const { return m_launchType; }
    std::wstring GetTextboxLabel() const { return m_textboxlabel; }
    std::wstring GetGaugeStatusImage() const { return m_gaugestatusimage; }

private:
    std::wstring m_nameAttribute;
    std::wstring m_itemName;
    std::wstring m_help;
    std::wstring m_description;
    std::wstring m_recommendedAction;
    int m_functionId = 0;
    int m_height = 0;
    std::wstring m_controlName;
    std::wstring m_statusImageName;
    std::wstring m_controlType;
    int m_labelHeight = 0;
    int m_descriptionHeight = 0;
    int m_rAHeight = 0;
    std::wstring m_controlUnitItem;
    std::wstring m_controlLabel;
    std::wstring m_isDetailAvailable;
    int m_launchType = 0;
    std::wstring m_textboxlabel;
    std::wstring m_gaugestatusimage;
};

class AlertDefinition : public ConfigurationElementDefinition {
    DECLARE_DYNCREATE(AlertDefinition)

public:
    AlertDefinition() = default;
    ~AlertDefinition() override = default;

    // The alert filed under alertName (the one added last when several share it), or null.
    Alert* GetAlert(std::wstring alertName) const;
    // The group's children in document order; never null.
    ConfigurationElementList* GetAlertCollection() const;
    bool HasAlert(std::wstring alertName) const;
};

}  // namespace DtmLib
