#include "device/screens/alerts/AlertHistory.h"

#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/loader/Loader.h"

#include <algorithm>
#include <list>

namespace Wren {

namespace {

constexpr int kHistoryContainerX = 25;
constexpr int kHistoryContainerY = 120;
constexpr int kHistoryContainerWidth = 900;
constexpr int kHistoryBoxX = 30;
constexpr int kHistoryBoxWidth = 780;
constexpr UINT kHistoryRedrawAll = RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW;
// The panel's title: its screen's label.
constexpr wchar_t kHistoryTitleKey[] = L"screen_alert_history_title";
// Where the empty state goes while the clear-history button is hidden (pixels of the page).
constexpr POINT kHistoryEmptyStatePlace{17, 15};

}  // namespace

IMPLEMENT_DYNCREATE(AlertHistory, DtmLib::DtmPropertyPage)

AlertHistory::AlertHistory() : AlertPanel(kAlertHistoryTemplate, "AlertHistory", kAlertHistoryEmptyBox)
{
    nextControlId = 20000;
    m_nextPictureId = 21000;
    m_nextGaugeId = 22000;
    m_nextComboId = 23000;
}

AlertHistory::~AlertHistory() = default;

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
        FitScrollToContent();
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
    m_alertsNotRead = false;
    const std::optional<std::wstring> appPath = AppPath("AlertHistory::ShowAlerts GetApplication Path failed");
    if (!appPath) return;
    m_changed = EvaluateGroup(*m_group, m_current, results, *appPath);
    // The notice that alerts could not be read stands above the column: when it comes or goes,
    // the column moves.
    const bool noticeMoved = m_alertsNotRead != m_noticeShown;
    m_noticeShown = m_alertsNotRead;
    if (m_changed || noticeMoved) {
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
    // Below the notice that alerts could not be read, where it shows beside active alerts.
    const int top = m_alertsNotRead
                        ? std::max(kHistoryContainerY, static_cast<int>(EmptyBoxTemplateRect().bottom) + kAlertBoxGap)
                        : kHistoryContainerY;
    if (m_container != nullptr)
        ::MoveWindow(m_container, kHistoryContainerX, top, kHistoryContainerWidth, column.height, TRUE);
}

void AlertHistory::Customize()
{
    DtmLib::BlockEntryLog trace("AlertHistory::Customize");
    const std::wstring title = GetLocalizedString(kHistoryTitleKey).GetString();
    SetPageTitle(title.c_str());
    std::list<IDtmControl*> clear;
    FindControlList(L"clear_alert_history_label", clear);
    for (IDtmControl* control : clear) {
        if (control != nullptr)
            static_cast<void>(control->put_Visible(m_alertShown != 0 ? VARIANT_TRUE : VARIANT_FALSE));
    }
    // The button hides what it draws, not the window that hosts it, which would cover the empty
    // state in its place.
    if (CWnd* host = GetDlgItem(kAlertHistoryClearButton)) host->ShowWindow(m_alertShown != 0 ? SW_SHOW : SW_HIDE);
    // With no alert to show the empty state takes the top of the page; beside active alerts the
    // notice that alerts could not be read keeps its place below the clear-history button.
    const RECT box = EmptyBoxTemplateRect();
    static_cast<void>(ShowEmptyState(m_alertShown == 0 ? kHistoryEmptyStatePlace : POINT{box.left, box.top}));
    // The empty-state items moved: the page is painted again around them.
    RedrawWindow(nullptr, nullptr, kHistoryRedrawAll);
    NameOwnTab(title.c_str());
}

}  // namespace Wren
