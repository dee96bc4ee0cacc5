/*
 * Runs one page of a property sheet: set-up of its controls, scrolling, periodic reads and the
 * writing of edited values. OnInitDialog prepares the timer id, the items to subscribe and the
 * scroll range; OnSetActive then reads the page and OnKillActive ends the subscription. A timer
 * tick stops its own timer before it starts an asynchronous read, so StartSubscription is needed
 * for each further tick. Edits are marked hot on their controls, and OnApply writes them or
 * refuses when the connection does not suit the screen.
 */
#include "DtmLib/page/DtmPropertyPage.h"

#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/config/EnumerationDefinitions.h"
#include "DtmLib/config/FunctionDefinitions.h"
#include "DtmLib/config/UseCaseDefinitions.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/page/PageSupport.h"
#include "DtmLib/util/util.h"

#include <algorithm>

namespace DtmLib {

namespace {

// The next free id is kept as a property on the window itself, so each window counts separately.
constexpr wchar_t kTimerCounterProperty[] = L"WrenNextTimerId";

// Shows the wait cursor for the scope and puts the previous one back.
class WaitCursor {
public:
    WaitCursor() : m_previous(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
    // Runs on every way out of the scope, early returns included.
    ~WaitCursor() { SetCursor(m_previous); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR m_previous;
};

std::wstring PageTitleText(const CString& title) { return title.Str(); }

}  // namespace

// Returns 0 when there is no valid window; otherwise successive calls for one window give
// ascending ids, so two timers on it do not replace each other.
UINT_PTR NextWindowTimerId(HWND window)
{
    if (window == nullptr || !IsWindow(window)) return 0;
    // A missing property reads as 0, which marks the first call: it returns kFirstPageTimerId and
    // stores that value plus one.
    auto next = reinterpret_cast<UINT_PTR>(GetPropW(window, kTimerCounterProperty));
    if (next == 0) next = kFirstPageTimerId;
    SetPropW(window, kTimerCounterProperty, reinterpret_cast<HANDLE>(next + 1));
    return next;
}

IMPLEMENT_DYNCREATE(DtmPropertyPage, CPropertyPage)

BEGIN_MESSAGE_MAP(DtmPropertyPage, CPropertyPage)
    ON_WM_CTLCOLOR()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_WM_VSCROLL()
    ON_WM_SIZE()
END_MESSAGE_MAP()

DtmPropertyPage::DtmPropertyPage() { _ClosingWindow = false; }

DtmPropertyPage::DtmPropertyPage(UINT templateId) : CPropertyPage(templateId, 0) { _ClosingWindow = false; }

DtmPropertyPage::~DtmPropertyPage() { DTM_SCOPE_TRACE("DtmPropertyPage::~DtmPropertyPage"); }

void DtmPropertyPage::SetPageTitle(CString title)
{
    DTM_SCOPE_TRACE("DtmPropertyPage::SetPageTitle");
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    // The sheet structure points into the buffer of _PageTitle, so the text is stored in the
    // member first and must live as long as the page uses it.
    _PageTitle = title;
    m_psp.dwFlags |= PSP_USETITLE;
    m_psp.pszTitle = _PageTitle.GetString();
}

// OnTimer and OnSetActive stop reading once the flag is set; nothing in these methods clears it
// again.
void DtmPropertyPage::SetClosingWindow(DtmPropertyPage* page)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (page != nullptr) page->_ClosingWindow = true;
}

// The set-up runs between SetInitializing(true) and (false), so the window can tell it from
// changes by the user. The condition inputs are collected after InitializePage because they are
// looked up through the page's data controls.
BOOL DtmPropertyPage::OnInitDialog()
{
    DTM_SCOPE_TRACE("DtmPropertyPage::OnInitDialog");
    if (_DtmGui != nullptr) _DtmGui->CheckHostConnection();
    if (_DtmWindow != nullptr) _DtmWindow->SetInitializing(true);
    // A system brush, owned by Windows, so the page must not delete it. It is fetched before the
    // base call, during which controls may already ask for colours.
    _BackgroundBrush = GetSysColorBrush(COLOR_BTNFACE);
    const BOOL result = CPropertyPage::OnInitDialog();
    _WndHandle = m_hWnd;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // The client height before any resizing; FitScrollToContent compares later sizes with it.
    _TemplateClientHeight = static_cast<int>(client.bottom - client.top);
    if (_CanSubscribe) _SubscriptionTimerId = NextWindowTimerId(m_hWnd);
    InitializePage();
    SubscribeConditionInputs();
    if (_PageHeight > _VisibleHeight) SetUpScrollBar();
    if (_DtmWindow != nullptr) _DtmWindow->SetInitializing(false);
    return result;
}

// Subscribes the items on which the visibility of enumeration entries depends. If an entry has
// includeIf "A", and feature A has a refreshRelation child with name "mode", then "mode" is added
// to _SubscriptionItems. A missing definition at any step skips that control or condition and the
// walk goes on.
void DtmPropertyPage::SubscribeConditionInputs()
{
    if (_ConfigurationHelper == nullptr) return;
    std::list<std::wstring> conditions;
    std::list<IDTMDataControl*> controls;
    for (const auto& [name, control] : _DataControls) controls.push_back(control);
    for (IDTMDataControl* control : controls) {
        const CComPtr<IDtmControl> dtmControl = QueryControl<IDtmControl>(control);
        // Controls without the enumeration interface have no entries with conditions.
        if (!dtmControl || !QueryControl<IDTMEnumeration>(control)) continue;
        CComBSTR name;
        dtmControl->get_Name(&name);
        if (!name) continue;
        DataItemDefinition* item = _ConfigurationHelper->GetDataItemDefinition(PageText(name));
        if (item == nullptr) continue;
        EnumerationDefinition* enumeration = _ConfigurationHelper->GetEnumerationDefinition(item->GetEnumeration());
        if (enumeration == nullptr) continue;
        const CComPtr<IXMLDOMNode> node = enumeration->GetXmlNode();
        if (!node) {
            DTM_LOG_ERROR(" DtmUIBase::SetEnumDefinition : enumXML is Null");
            continue;
        }
        CComPtr<IXMLDOMNode> child;
        node->get_firstChild(&child);
        while (child) {
            const std::wstring condition = Trim(ConfigurationElementDefinition::GetNodeAttribute(child, L"includeIf"));
            if (!condition.empty()) conditions.push_back(condition);
            CComPtr<IXMLDOMNode> next;
            child->get_nextSibling(&next);
            child = next;
        }
    }
    // The conditions are resolved in a second pass, after all controls have been walked.
    for (const std::wstring& condition : conditions) {
        FeatureDefinition* feature = _ConfigurationHelper->GetFeatureDefinition(condition);
        ConfigurationElementDefinition* relation = feature != nullptr ? feature->GetChild(L"refreshRelation") : nullptr;
        if (relation == nullptr) continue;
        for (ConfigurationElementDefinition* entry : *relation->GetChildren()) {
            if (entry != nullptr) _SubscriptionItems.Add(Item(entry->GetAttribute(L"name")));
        }
    }
}

void DtmPropertyPage::SetUpScrollBar()
{
    _ScrollPos = 0;
    ::GetClientRect(m_hWnd, &_ClientRect);
    SetScrollPos(SB_VERT, 0, TRUE);
    // The heights are dialog units, as the template's; the scroll bar moves the window in pixels.
    RECT heights{0, static_cast<LONG>(_VisibleHeight), 0, static_cast<LONG>(_PageHeight)};
    MapDialogRect(&heights);
    const int visible = static_cast<int>(heights.top);
    const int hidden = static_cast<int>(heights.bottom) - visible;
    // Rounded up so that the last partial step can be reached: with a unit of 10 pixels and 95
    // hidden, (95 + 9) / 10 = 10 steps. When nothing is hidden the range is 0, which the other
    // methods read as no scroll bar.
    _ScrollMax = hidden > 0 ? (hidden + kScrollUnitPixels - 1) / kScrollUnitPixels : 0;
    _ScrollPage = (visible + kScrollUnitPixels - 1) / kScrollUnitPixels;
    _ScrollPos = std::min(_ScrollPos, _ScrollMax);
    SetScrollRange(SB_VERT, 0, _ScrollMax, FALSE);
    SetScrollPos(SB_VERT, _ScrollPos, TRUE);
}

void DtmPropertyPage::OnVScroll(UINT code, UINT position, CScrollBar* scrollBar)
{
    int step = 0;
    switch (code) {
    case SB_LINEUP: step = -1; break;
    case SB_LINEDOWN: step = 1; break;
    // At least one step, even if _ScrollPage is 0.
    case SB_PAGEUP: step = std::min(-_ScrollPage, -1); break;
    case SB_PAGEDOWN: step = std::max(_ScrollPage, 1); break;
    // The thumb reports an absolute position, so the distance from the current one is taken.
    case SB_THUMBTRACK: step = static_cast<int>(position) - _ScrollPos; break;
    case SB_TOP: step = -_ScrollPos; break;
    case SB_BOTTOM: step = _ScrollMax - _ScrollPos; break;
    default: break;
    }
    // Keeps the position within 0 and _ScrollMax: at position 3 of 10 a page of 20 is cut to 7.
    // This relies on the position being in that range already.
    step = std::clamp(step, -_ScrollPos, _ScrollMax - _ScrollPos);
    if (step != 0) {
        _ScrollPos += step;
        // A positive step scrolls down, so the contents move up by that many units.
        ScrollWindow(0, -kScrollUnitPixels * step);
        SetScrollPos(SB_VERT, _ScrollPos, TRUE);
    }
    CPropertyPage::OnVScroll(code, position, scrollBar);
}

void DtmPropertyPage::OnSize(UINT type, int width, int height)
{
    CPropertyPage::OnSize(type, width, height);
    // Before OnInitDialog the page has no range to fit.
    if (_WndHandle != nullptr && ::IsWindow(m_hWnd)) FitScrollToContent();
}

// Removes the scroll range when the window has grown enough to show everything and sets it up
// again when it shrinks. With a template height of 300 and contents of 500 pixels, a window of 400
// keeps the bar and one of 500 loses it.
void DtmPropertyPage::FitScrollToContent()
{
    if (_PageHeight <= _VisibleHeight) return;
    RECT content{0, 0, 0, static_cast<LONG>(_PageHeight)};
    MapDialogRect(&content);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const int height = static_cast<int>(client.bottom - client.top);
    if (height > _TemplateClientHeight && height >= static_cast<int>(content.bottom)) {
        if (_ScrollMax == 0) return;
        // Must come before the range is cleared: the controls have been moved by the scroll
        // position and have to go back to their places first.
        ScrollToTop();
        _ScrollMax = 0;
        SetScrollRange(SB_VERT, 0, 0, TRUE);
    } else if (_ScrollMax == 0) {
        SetUpScrollBar();
    }
}

void DtmPropertyPage::ScrollToTop()
{
    // Uses the old position, so it has to run before that is reset.
    ScrollWindow(0, kScrollUnitPixels * _ScrollPos);
    _ScrollPos = 0;
    SetScrollPos(SB_VERT, 0, TRUE);
}

HBRUSH DtmPropertyPage::OnCtlColor(CDC* dc, CWnd* window, UINT controlType)
{
    // The page asks for its own background here; its controls go through the base class.
    if (window != nullptr && window->GetSafeHwnd() == m_hWnd) return _BackgroundBrush;
    return CPropertyPage::OnCtlColor(dc, window, controlType);
}

void DtmPropertyPage::StartSubscription()
{
    DTM_SCOPE_TRACE("DtmPropertyPage::StartSubscription");
    DTM_LOG_INFO(L"DtmPropertyPage::StartSubscription : Start Subscription of Page " + PageTitleText(_PageTitle));
    // Starts the timer only from the stopped state, so a running one is not set back. A page that
    // may not subscribe, has its reads stopped or has no window is left alone.
    if (_SubscriptionStopped && _CanSubscribe && !_ReadsStopped && m_hWnd != nullptr && IsWindow(m_hWnd)) {
        ::SetTimer(m_hWnd, _SubscriptionTimerId, static_cast<UINT>(_SubscriptionInterval), nullptr);
        _SubscriptionStopped = FALSE;
    }
}

void DtmPropertyPage::StopSubscription()
{
    DTM_SCOPE_TRACE("DtmPropertyPage::StopSubscription");
    DTM_LOG_INFO(L"DtmPropertyPage::StopSubscription : Stoping Subscription of Page " + PageTitleText(_PageTitle));
    if (_SubscriptionStopped) return;
    if (::KillTimer(m_hWnd, _SubscriptionTimerId)) {
        // The flag changes only when the timer is really gone; after a failure the subscription
        // still counts as running.
        _SubscriptionStopped = TRUE;
    } else {
        DTM_LOG_ERROR(L"DtmPropertyPage::StopSubscription : Kill Timer failed for Page" + PageTitleText(_PageTitle));
    }
}

void DtmPropertyPage::OnTimer(UINT_PTR timerId)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    DTM_SCOPE_TRACE("DtmPropertyPage::OnTimer");
    if (m_hWnd == nullptr || !IsWindow(m_hWnd)) {
        DTM_LOG_INFO(L"DtmPropertyPage::OnTimer : Is not Window stoping subscription for page " +
                     PageTitleText(_PageTitle));
        StopSubscription();
        return;
    }
    // Ticks of other timers on the same window are left alone.
    if (timerId != _SubscriptionTimerId || !_CanSubscribe) return;
    // Stopped before the read, so a slow device does not get a second request from the next tick
    // while the first is under way.
    StopSubscription();
    if (_SubscriptionItems.empty()) {
        Default();
        return;
    }
    DTM_LOG_INFO(L"Subscription running for " + PageTitleText(_PageTitle));
    if (_ClosingWindow || _ReadsStopped) return;
    AsyncReadItems(_SubscriptionItems);
    Default();
}

BOOL DtmPropertyPage::OnSetActive()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    DTM_SCOPE_TRACE("DtmPropertyPage::OnSetActive");
    // While this is 1, OnKillActive refuses to leave the page, so the activation cannot be
    // interrupted halfway by a change of page.
    _Activating = 1;
    if (_DtmGui != nullptr) _DtmGui->CheckHostConnection();
    const BOOL result = CPropertyPage::OnSetActive();
    if (!_ClosingWindow && !_ReadsStopped) {
        const HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        if (_FirstActivationDone == 0) {
            // Set before the read starts, so a later activation takes the other branch.
            _FirstActivationDone = 1;
            AddStaticItemsToSubscribtion();
            RefreshDataAsync();
        } else {
            if (_SubscriptionStopped) {
                AddStaticItemsToSubscribtion();
            } else {
                StartSubscription();
            }
            RefreshDataAsync();
            SetCursor(previous);
        }
    }
    _Activating = 0;
    // Called even when the reads were skipped, so the window's edit state follows the page now in
    // front.
    if (_DtmWindow != nullptr) _DtmWindow->EditStateChanged();
    return result;
}

BOOL DtmPropertyPage::OnKillActive()
{
    DTM_SCOPE_TRACE("DtmPropertyPage::OnKillActive");
    // FALSE keeps the page active; the base class is not asked and the subscription stays as it
    // is.
    if (_Activating == 1) return FALSE;
    const BOOL result = CPropertyPage::OnKillActive();
    if (!_SubscriptionStopped) {
        StopSubscription();
    } else {
        DTM_LOG_INFO(L"DtmPropertyPage::OnKillActive : Removing Static Items from subscription for Page " +
                     PageTitleText(_PageTitle));
        RemoveStaticItemsFromSubscribtion();
    }
    return result;
}

void DtmPropertyPage::RedrawWithTabs()
{
    if (CWnd* parent = GetParent()) {
        // The tab control belongs to the sheet, so it is asked for by message and may be missing.
        const auto tab = reinterpret_cast<HWND>(parent->SendMessage(PSM_GETTABCONTROL));
        if (tab != nullptr) ::InvalidateRect(tab, nullptr, TRUE);
    }
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// Refuses a write when the connection does not fit the screen's mode, otherwise writes the hot
// items. TRUE is returned only if the window still exists and no edits remain.
BOOL DtmPropertyPage::OnApply()
{
    DTM_SCOPE_TRACE("DtmPropertyPage::OnApply");
    const WaitCursor wait;
    UseCaseDefinition* useCase = _DtmWindow != nullptr ? _DtmWindow->GetUseCase() : nullptr;
    if (_UnsavedChanges && useCase != nullptr && _DtmGui != nullptr) {
        const std::wstring mode = useCase->GetOperationalMode();
        const bool connected = _DtmGui->IsConnected();
        std::wstring refusal;
        // Connected with mode "Offline" gives the first refusal, not connected with mode "Online"
        // the second. In the remaining combinations refusal stays empty and the write goes ahead.
        if (connected && mode == L"Offline") {
            refusal = L"DTM is Online, can not write to Online data source.";
        } else if (!connected && mode == L"Online") {
            // An online screen whose device is gone: the connection was lost under it.
            refusal = L"COMMUNICATION_ABORT_MSG";
        }
        if (!refusal.empty()) {
            std::wstring text = Translate(refusal);
            // Only after a lost connection are the items that were not written listed for the
            // user. A control whose get_Hot fails is left out, and a name is listed once.
            if (!connected) {
                std::vector<std::wstring> edited;
                for (const auto& [name, control] : _DataControls) {
                    VARIANT_BOOL hot = VARIANT_FALSE;
                    if (control != nullptr && SUCCEEDED(control->get_Hot(&hot)) && hot == VARIANT_TRUE &&
                        std::find(edited.begin(), edited.end(), name) == edited.end()) {
                        edited.push_back(name);
                    }
                }
                text += L"\n" + NotWrittenText(edited);
            }
            std::wstring answer;
            static_cast<void>(_DtmGui->ShowUserMessage(L"messageStop", L"buttonsOk", L"buttonOk",
                                                       Translate(L"Write Error"), text, answer));
            ValidatePageSanity();
            // The message may have been open for a while, so the window is tested again before it
            // is redrawn.
            if (m_hWnd != nullptr && IsWindow(m_hWnd)) RedrawWithTabs();
            return FALSE;
        }
    }
    WriteHotItemsAndProcessResult();
    ValidatePageSanity();
    // The write may have taken the window down with it; the page then counts as not applied.
    if (m_hWnd == nullptr || !IsWindow(m_hWnd)) return FALSE;
    RedrawWithTabs();
    CPropertyPage::OnApply();
    // Edits that did not reach the device stay hot: the page is not applied.
    return _UnsavedChanges ? FALSE : TRUE;
}

// Reads again only those items that a control on this page shows; with none of them bound there is
// no read at all.
void DtmPropertyPage::RefreshBoundItems(ItemCollection& items)
{
    ItemCollection bound;
    for (const Item& item : items) {
        if (_DataControls.count(item.name) != 0) bound.Add(item);
    }
    if (!bound.empty()) ReadRelationItems(bound);
}

BOOL DtmPropertyPage::RefreshPage()
{
    DTM_SCOPE_TRACE("DtmPropertyPage::RefreshPage");
    if (_WndHandle == nullptr || !IsWindow(_WndHandle)) return FALSE;
    RedrawWithTabs();
    // Calls the base's version and not the one of this class, so a refresh does not write edited
    // values.
    return CPropertyPage::OnApply();
}

BOOL DtmPropertyPage::ReDrawPage()
{
    DTM_SCOPE_TRACE("DtmPropertyPage::ReDrawPage");
    // Clears the hot marks before OnApply, which would otherwise write the edited values to the
    // device.
    ClearAllHot();
    OnApply();
    return TRUE;
}

// Starts the action that follows an edit. The page state is checked first, even if the control
// then turns out not to be a data control or its value is not hot.
void DtmPropertyPage::UserValueChanged(IDtmControl* control)
{
    DTM_SCOPE_TRACE("DtmPropertyPage::UserValueChanged");
    if (m_hWnd == nullptr || !IsWindow(m_hWnd) || control == nullptr) return;
    ValidatePageSanity();
    CComBSTR name;
    if (FAILED(control->get_Name(&name))) {
        DTM_LOG_ERROR("DtmPropertyPage::UserValueChanged get_Name failed");
        return;
    }
    const CComPtr<IDTMDataControl> dataControl = QueryControl<IDTMDataControl>(control);
    if (!dataControl) return;
    VARIANT_BOOL hot = VARIANT_FALSE;
    if (FAILED(dataControl->get_Hot(&hot))) {
        DTM_LOG_ERROR("DtmPropertyPage::UserValueChanged get_Hot failed");
        return;
    }
    if (hot == VARIANT_TRUE) ApplyPostEditAction(PageText(name));
}

void DtmPropertyPage::OnCancel()
{
    DTM_SCOPE_TRACE("DtmPropertyPage::OnCancel");
    CPropertyPage::OnCancel();
}

void DtmPropertyPage::OnDestroy()
{
    DTM_SCOPE_TRACE("DtmPropertyPage::OnDestroy");
    CPropertyPage::OnDestroy();
}

}  // namespace DtmLib
