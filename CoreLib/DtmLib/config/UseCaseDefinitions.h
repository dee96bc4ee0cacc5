#pragma once
// UseCaseDefinition ("useCase" of "useCaseSection"): one FDT function of the DTM; its "id" is
// the function id the frame sends. Its ScreenInfo ("screenInfo") children, in document
// order, are the pages of the function's method wizard or property sheet, unless "module" and
// "method" name a method function instead.

#include "DtmLib/config/ConditionalElementDefinition.h"

namespace DtmLib {

// UseCaseDefinition::GetScreenType values.
inline constexpr int kScreenTypeTab = 0;     // "type" exactly "Tab": shown in a tab of the frame
inline constexpr int kScreenTypeDialog = 1;  // any other type: a method shown as a dialog

class UseCaseDefinition : public ConfigurationElementDefinition {
    DECLARE_DYNCREATE(UseCaseDefinition)

public:
    UseCaseDefinition() = default;
    ~UseCaseDefinition() override = default;

    void ParseXML(CComPtr<IXMLDOMNode> node) override;

    std::wstring GetProgId() const { return m_progId; }
    int GetScreenType() const { return m_screenType; }
    // "Online", "Offline" or "OfflineOnline"; any other text counts as "OfflineOnline".
    std::wstring GetOperationalMode() const { return m_operationalMode; }
    bool GetApply() const { return m_apply; }
    bool GetApplyAll() const { return m_applyAll; }
    std::wstring GetModule() const { return m_module; }
    std::wstring GetMethod() const { return m_method; }
    bool GetIsPopupOnPopup() const { return m_isPopupOnPopup; }
    std::wstring GetFeatures() const { return m_features; }

    // Whether the function may run in the given connection state (by its operational mode).
    bool IsAvailable(bool connected) const;

private:
    std::wstring m_progId;
    int m_screenType = kScreenTypeTab;
    std::wstring m_operationalMode = L"OfflineOnline";
    bool m_apply = false;
    bool m_applyAll = true;
    std::wstring m_module;
    std::wstring m_method;
    bool m_isPopupOnPopup = false;
    std::wstring m_features;
};

// One page of a method wizard. A ScreenInfo built by code keeps the constructor's values
// (order -1, OK and Cancel enabled, cancel page "MethodCancelPage"); a parsed one takes every
// field from its attributes.
class ScreenInfo : public ConditionalElementDefinition {
    DECLARE_DYNCREATE(ScreenInfo)

public:
    ScreenInfo() = default;
    ~ScreenInfo() override = default;

    void ParseXML(CComPtr<IXMLDOMNode> node) override;

    // The "name" attribute itself (no fall-back to the tag name): the screen shown as the page.
    std::wstring GetScreenName() const { return m_screenName; }
    void SetScreenName(std::wstring screenName) { m_screenName = std::move(screenName); }
    int GetOrder() const { return m_order; }
    int GetSubscriptionInterval() const { return m_subscriptionInterval; }
    bool GetCanSubscriped() const { return m_canSubscriped; }
    bool GetCanPrint() const { return m_canPrint; }
    std::wstring GetPrintGroupName() const { return m_printGroupName; }
    int GetFunctionId() const { return m_functionId; }
    bool GetDynamicSubsription() const { return m_dynamicSubsription; }
    // A key of the localised texts.
    std::wstring GetMessageKey() const { return m_message; }
    bool GetFinishButton() const { return m_finishButton; }
    bool GetIsAbortPage() const { return m_isAbortPage; }
    bool GetEnableCancel() const { return m_enableCancel; }
    bool GetEnableOK() const { return m_enableOK; }
    int GetDelayInterval() const { return m_delayInterval; }
    std::wstring GetProcessItem() const { return m_processItem; }
    std::wstring GetUnitItem() const { return m_unitItem; }
    // VT_EMPTY before parsing; a VT_BSTR afterwards, even when the attribute is missing.
    CComVariant GetProcessValue() const { return m_processValue; }
    std::wstring GetNextPage() const { return m_nextPage; }
    std::wstring GetPreviousPage() const { return m_previousPage; }
    std::wstring GetCancelPage() const { return m_cancelPage; }

private:
    std::wstring m_screenName;
    int m_order = -1;
    int m_subscriptionInterval = 0;
    bool m_canSubscriped = false;
    bool m_canPrint = false;
    std::wstring m_printGroupName;
    int m_functionId = 0;
    bool m_dynamicSubsription = false;
    std::wstring m_message;
    bool m_finishButton = false;
    bool m_isAbortPage = false;
    bool m_enableCancel = true;
    bool m_enableOK = true;
    int m_delayInterval = 0;
    std::wstring m_processItem;
    std::wstring m_unitItem;
    CComVariant m_processValue;
    std::wstring m_nextPage;
    std::wstring m_previousPage;
    std::wstring m_cancelPage = L"MethodCancelPage";
};

}  // namespace DtmLib
