#include "device/screens/alerts/AlertHistory.h"

#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/loader/Loader.h"

namespace Wren {

namespace {

constexpr int kHistoryContainerX = 25;
constexpr int kHistoryContainerY = 120;
constexpr int kHistoryContainerWidth = 900;
constexpr int kHistoryBoxX = 30;
constexpr int kHistoryBoxWidth = 780;
constexpr UINT kHistoryRedrawAll = RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW;
constexpr wchar_t kHistoryTitle[] = L"Active Alerts";

}  // namespace

IMPLEMENT_DYNCREATE(AlertHistory, DtmLib::DtmPropertyPage)

AlertHistory::AlertHistory() : AlertPanel(kAlertHistoryTemplate, "AlertHistory")
{
    nextControlId = 20000;
    m_nextPictureId = 21000;
    m_nextGaugeId = 22000;
    m_nextComboId = 23000;
}

AlertHistory::~AlertHistory() = default;

void AlertHistory::DoDataExchange(CDataExchange* dx) { DDX_Control(dx, kAlertHistoryEmptyBox, m_emptyBox); }

BOOL AlertHistory::OnInitDialog()
{
    DtmLib::BlockEntryLog trace("AlertHistory::OnInitDialog");
    static_cast<void>(AlertPanel::OnInitDialog());
    CreateTopAlertGroups();
    return TRUE;
}

BOOL AlertHistory::OnKillActive() { return AlertPanel::OnKillActive(); }

void AlertHistory::CreateTopAlertGroups()
{
    DtmLib::BlockEntryLog trace("AlertHistory::CreateTopAlertGroups");
    m_container = ::CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, kHistoryContainerX, kHistoryContainerY,
                                    kHistoryContainerWidth, 100, m_hWnd, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (m_container == nullptr) return;
    ::ShowWindow(m_container, SW_HIDE);
    ::UpdateWindow(m_container);
}

HWND AlertHistory::AlertBoxForTesting(const std::wstring& name) const
{
    const auto found = m_boxes.find(name);
    return found == m_boxes.end() ? nullptr : found->second;
}

void AlertHistory::Subscribe()
{
    DtmLib::BlockEntryLog trace("AlertHistory::Subscribe");
    if (!_GenericDtmPtr || _ConfigurationHelper == nullptr) {
        DTM_LOG_ERROR("AlertHistory::Subscribe GenericDtmPtr null");
        return;
    }
    m_group = _ConfigurationHelper->GetAlertDefinition(L"alertHistory");
    if (m_group != nullptr) AddAlertItemsToSubscription(m_group);
    AsyncReadItems(_SubscriptionItems);
}

void AlertHistory::ProcessReadResponse(DtmLib::ItemValueResultCollection& results)
{
    DtmLib::BlockEntryLog trace("AlertHistory::ProcessReadResponse");
    const int p = _ScrollPos;
    if (IsPanelResponse(results) && ::IsWindow(m_hWnd)) {
        HideLoadingText();
        ShowAlerts(results);
        if (m_changed) {
            AdjustAlertResults(results);
            ScrollBackTo(p);
            SetScrollPos(SB_VERT, p, TRUE);
            RedrawWindow(nullptr, nullptr, kHistoryRedrawAll);
        }
    }
    DtmLib::DtmUIBase::ProcessReadResponse(results);
}

void AlertHistory::ShowAlerts(DtmLib::ItemValueResultCollection results)
{
    DtmLib::BlockEntryLog trace("AlertHistory::ShowAlerts");
    if (results.empty()) return;
    if (m_group == nullptr) {
        DTM_LOG_ERROR("AlertHistory::ShowAlerts AlertHistoryDefinition failed");
        return;
    }
    m_alertShown = 0;
    const std::optional<std::wstring> appPath = AppPath("AlertHistory::ShowAlerts GetApplication Path failed");
    if (!appPath) return;
    m_changed = EvaluateGroup(*m_group, m_current, results, *appPath);
    if (m_changed) {
        ScrollToTop();
        CreateHistoryAlerts();
    }
    Customize();
}

void AlertHistory::CreateHistoryAlerts()
{
    DtmLib::BlockEntryLog trace("AlertHistory::CreateHistoryAlerts");
    const BoxStyle style{kHistoryBoxWidth, false, true, false};
    const AlertColumn column =
        LayOutBoxes(*m_group, m_current, m_boxes, m_container, kHistoryBoxX, kHistoryBoxWidth, style, false);
    if (m_container != nullptr)
        ::MoveWindow(m_container, kHistoryContainerX, kHistoryContainerY, kHistoryContainerWidth, column.height, TRUE);
}

void AlertHistory::Customize()
{
    DtmLib::BlockEntryLog trace("AlertHistory::Customize");
    SetPageTitle(kHistoryTitle);
    std::list<IDtmControl*> clear;
    FindControlList(L"clear_alert_history_label", clear);
    for (IDtmControl* control : clear) {
        if (control != nullptr)
            static_cast<void>(control->put_Visible(m_alertShown != 0 ? VARIANT_TRUE : VARIANT_FALSE));
    }
    const int show = m_alertShown == 0 ? SW_SHOW : SW_HIDE;
    if (CWnd* empty = GetDlgItem(kAlertHistoryEmptyBox)) {
        empty->ShowWindow(show);
        empty->MoveWindow(17, 15, 167, 60, TRUE);
    }
    if (CWnd* picture = GetDlgItem(kAlertEmptyPicture)) {
        picture->ShowWindow(show);
        picture->MoveWindow(44, 39, 207, 57, TRUE);
    }
    // The empty-state items moved: the page is painted again around them.
    RedrawWindow(nullptr, nullptr, kHistoryRedrawAll);
    if (m_alertShown == 0) NameOwnTab(kHistoryTitle);
}

}  // namespace Wren
