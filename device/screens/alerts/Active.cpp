/*
 * Shows the active alerts in three stacked groups and lays them out again when an alert or the
 * unread-alerts notice comes or goes. Subscribe looks up the group definitions and requests their
 * items; a matching response then runs through ShowAlerts, which evaluates the groups, stacks them
 * from the top down and refreshes the title and the empty state. The frames must exist before
 * that, as the alert boxes are their children. A layout works on the unscrolled page, so the
 * response handler saves the scroll position first and restores it afterwards.
 */
#include "device/screens/alerts/Active.h"

#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/loader/Loader.h"

namespace Wren {

namespace {

// The index of a row is also the index into m_groups, m_current, m_boxes, m_frames and m_changed,
// and the row order is the order on the page.
struct ActiveGroupRow {
    const wchar_t* name;
    const wchar_t* caption;
    const char* layout;  // the name the layout traces
};

constexpr ActiveGroupRow kActiveGroups[kActiveGroupCount] = {
    {L"alertFailed", L"Failed - Fix Now", "Active::CreateFailedAlerts"},
    {L"alertMaintenance", L"Maintenance - Fix Soon", "Active::CreateMaintenanceAlerts"},
    {L"alertAdvisory", L"Advisory", "Active::CreateAdvisoryAlerts"},
};

constexpr int kActiveFrameX = 20;
constexpr int kActiveFrameWidth = 800;
constexpr int kActiveFirstGroupTop = 10;
// Relative to the group frame, the parent of the boxes: with the frame at 20, a box starts at 50
// on the page and ends at 800, 20 pixels inside the frame's right edge at 820.
constexpr int kActiveBoxX = 30;
constexpr int kActiveBoxWidth = 750;
constexpr UINT kActiveRedrawAll = RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW;

}  // namespace

IMPLEMENT_DYNCREATE(Active, DtmLib::DtmPropertyPage)

BEGIN_MESSAGE_MAP(Active, DtmLib::DtmPropertyPage)
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

Active::Active() : AlertPanel(kActiveTemplate, "Active", kActiveEmptyBox)
{
    // One id range per kind of control. MakeControl counts a range up by one for each control
    // made, so two kinds could meet only after 100000 of one kind.
    nextControlId = 100000;
    m_nextPictureId = 200000;
    m_nextGaugeId = 300000;
    m_nextComboId = 400000;
    m_bottom = kActiveFirstGroupTop;
}

Active::~Active() = default;

BOOL Active::OnInitDialog()
{
    DtmLib::BlockEntryLog trace("Active::OnInitDialog");
    static_cast<void>(AlertPanel::OnInitDialog());
    CreateTopAlertGroups();
    return TRUE;
}

BOOL Active::OnKillActive() { return AlertPanel::OnKillActive(); }

void Active::CreateTopAlertGroups()
{
    DtmLib::BlockEntryLog trace("Active::CreateTopAlertGroups");
    for (int g = 0; g < kActiveGroupCount; ++g) {
        // The frames start at the same place with a provisional height of 100; CreateGroupAlerts
        // gives them their real top and height.
        m_frames[g] = ::CreateWindowExW(0, L"Button", kActiveGroups[g].caption, WS_CHILD | WS_VISIBLE | BS_GROUPBOX,
                                        kActiveFrameX, kActiveFirstGroupTop, kActiveFrameWidth, 100, m_hWnd, nullptr,
                                        ::GetModuleHandleW(nullptr), nullptr);
    }
    // Hidden until a layout finds an alert for the group. A frame that could not be created stays
    // null and is skipped here and in CreateGroupAlerts.
    for (HWND frame : m_frames) {
        if (frame == nullptr) continue;
        ::ShowWindow(frame, SW_HIDE);
        ::UpdateWindow(frame);
    }
}

// The group must be 0 to 2. Null means either that the name was not laid out yet or that its box
// could not be created, since the map keeps failed boxes as null.
HWND Active::AlertBoxForTesting(int group, const std::wstring& name) const
{
    const auto& boxes = m_boxes[static_cast<std::size_t>(group)];
    const auto found = boxes.find(name);
    return found == boxes.end() ? nullptr : found->second;
}

void Active::Subscribe()
{
    DtmLib::BlockEntryLog trace("Active::Subscribe");
    if (!_GenericDtmPtr || _ConfigurationHelper == nullptr) {
        DTM_LOG_ERROR("Active::Subscribe GenericDtmPtr null");
        return;
    }
    // A group without a definition adds no items here, but ShowAlerts then refuses to show the
    // other two as well.
    for (int g = 0; g < kActiveGroupCount; ++g) {
        m_groups[g] = _ConfigurationHelper->GetAlertDefinition(kActiveGroups[g].name);
        if (m_groups[g] != nullptr) AddAlertItemsToSubscription(m_groups[g]);
    }
    AsyncReadItems(_SubscriptionItems);
}

void Active::ProcessReadResponse(DtmLib::ItemValueResultCollection& results)
{
    DtmLib::BlockEntryLog trace("Active::ProcessReadResponse");
    // Saved before ShowAlerts, which may scroll the page to the top for a new layout.
    const int p = _ScrollPos;
    if (IsPanelResponse(results) && ::IsWindow(m_hWnd)) {
        HideLoadingText();
        ShowAlerts(results);
        // Follows the hiding of the loading text and the layout because it measures visible
        // windows, and precedes ScrollBackTo, which needs the new _ScrollMax.
        FitScrollToContent();
        if (m_changed[0] || m_changed[1] || m_changed[2]) {
            AdjustAlertResults(results);
            ScrollBackTo(p);
            SetScrollPos(SB_VERT, p, TRUE);
            RedrawWindow(nullptr, nullptr, kActiveRedrawAll);
        }
    }
    // Also needed when just the notice came or went: ShowAlerts has then scrolled to the top
    // although no group is marked as changed, so the block above did not scroll back.
    if (::IsWindow(m_hWnd)) {
        SetScrollPos(SB_VERT, p, TRUE);
        ScrollBackTo(p);
    }
    // Runs for every response, including one without alert items or one that arrives when the
    // window is gone.
    DtmLib::DtmUIBase::ProcessReadResponse(results);
}

void Active::ShowAlerts(DtmLib::ItemValueResultCollection results)
{
    DtmLib::BlockEntryLog trace("Active::ShowAlerts");
    if (results.empty()) return;
    if (m_groups[0] == nullptr || m_groups[1] == nullptr || m_groups[2] == nullptr) {
        DTM_LOG_ERROR("Active::ShowAlerts AlertDefinitions any one failed");
        return;
    }
    // EvaluateGroup can only raise these two, so they start afresh for each response and collect
    // over the three groups.
    m_alertShown = 0;
    m_alertsNotRead = false;
    for (int g = 0; g < kActiveGroupCount; ++g) {
        const std::optional<std::wstring> appPath = AppPath("Active::ShowAllAlerts GetApplication Path failed");
        // Each group has its own flag, so a change in the first does not keep the others from
        // being evaluated. Without the application path the group counts as unchanged and its
        // states stay as they were.
        m_changed[g] = appPath && EvaluateGroup(*m_groups[g], m_current[g], results, *appPath);
    }
    // The notice that alerts could not be read stands above the groups: when it comes or goes,
    // they move.
    const bool noticeMoved = m_alertsNotRead != m_noticeShown;
    m_noticeShown = m_alertsNotRead;
    if (m_changed[0] || m_changed[1] || m_changed[2] || noticeMoved) {
        // The positions below are those of an unscrolled page; moving windows to them while
        // scrolled would shift them by the scrolled distance.
        ScrollToTop();
        const RECT notice = EmptyBoxTemplateRect();
        int top = m_alertsNotRead ? static_cast<int>(notice.bottom) + kAlertBoxGap : kActiveFirstGroupTop;
        // The groups are laid out together even if one changed, because a group that grows or
        // shrinks moves those below it.
        for (int g = 0; g < kActiveGroupCount; ++g) top = CreateGroupAlerts(g, top);
        m_bottom = top;
    }
    // Runs for unchanged reads too, and after the evaluation, since the empty state depends on the
    // two values set there.
    Customize();
}

int Active::CreateGroupAlerts(int g, int top)
{
    DtmLib::BlockEntryLog trace(kActiveGroups[g].layout);
    if (m_groups[g] == nullptr) {
        if (g == 1) DTM_LOG_ERROR("Active::CreateMaintenanceAlerts _AlertMaintenanceDefinition null");
        return top;
    }
    HWND frame = m_frames[g];
    const BoxStyle style{kActiveBoxWidth, true, false, true};
    // The boxes come before the frame because the frame's height is the height of the finished
    // column.
    const AlertColumn column =
        LayOutBoxes(*m_groups[g], m_current[g], m_boxes[g], frame, kActiveBoxX, kActiveBoxWidth, style, true);
    if (frame != nullptr) {
        ::MoveWindow(frame, kActiveFrameX, top, kActiveFrameWidth, column.height, TRUE);
        ::ShowWindow(frame, column.shown.empty() ? SW_HIDE : SW_SHOW);
    }
    return NextGroupTop(top, column);
}

void Active::Customize()
{
    DtmLib::BlockEntryLog trace("Active::Customize");
    SetPageTitle(L"Active Alerts");
    NameOwnTab(L"Active Alerts");
    // The template place is given unscrolled; ShowEmptyState subtracts the scrolled distance
    // itself.
    const RECT box = EmptyBoxTemplateRect();
    static_cast<void>(ShowEmptyState(POINT{box.left, box.top}));
}

void Active::OnVScroll(UINT code, UINT position, CScrollBar*)
{
    const int step = VerticalScrollStep(code, static_cast<int>(position), _ScrollPos, _ScrollMax, _ScrollPage);
    if (step == 0) return;
    _ScrollPos += step;
    // A positive step goes down the page, so the content moves up: a step of 2 shifts it by minus
    // two scroll units in pixels.
    ScrollWindow(0, -DtmLib::kScrollUnitPixels * step);
    SetScrollPos(SB_VERT, _ScrollPos, TRUE);
}

}  // namespace Wren
