/*
 * Holds the work the alert panels share: subscribing to alert items, evaluating alert states,
 * building the boxes with their ActiveX controls and keeping the scroll range in step with the
 * content. A panel first registers its groups, then for a matching response evaluates them, lays
 * out the boxes and fits the scroll range. LayOutBoxes has a box built when its alert first shows
 * and reuses it afterwards. Finished controls are owned by m_controls until the page is destroyed.
 * Layout positions are unscrolled pixels, while _ScrollPos counts units of kScrollUnitPixels.
 */
#include "device/screens/alerts/AlertPanel.h"

#include "device/screens/CWrenRev1DtmPropertyPage.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "DtmLib/page/PageSupport.h"
#include "platform/loader/Loader.h"

#include "platform/automation/ComBstr.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/mfc/PropertySheet.h"

#include <algorithm>
#include <memory>

namespace Wren {

namespace {

constexpr DWORD kAlertBoxStyle = WS_CHILD | WS_VISIBLE | BS_GROUPBOX;
// SS_EDITCONTROL wraps the text as a multiline edit control does and leaves out a last line that
// fits only in part, so a height set too small loses whole lines.
constexpr DWORD kAlertTextStyle = WS_CHILD | WS_VISIBLE | SS_EDITCONTROL;
constexpr DWORD kAlertControlStyle = WS_CHILD | WS_VISIBLE;

// The null menu gives these child windows the id 0, so they are reached by handle and not by
// GetDlgItem.
HWND MakeAlertWindow(const wchar_t* windowClass, const std::wstring& text, DWORD style, int x, int y, int width,
                     int height, HWND parent)
{
    return ::CreateWindowExW(0, windowClass, text.c_str(), style, x, y, width, height, parent, nullptr,
                             ::GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

AlertPanel::AlertPanel(UINT templateId, const char* className, int emptyBoxId)
    : ActiveAlertBase(templateId), m_className(className), m_emptyBoxId(emptyBoxId)
{
    // The templates are the device library's, as for the device screens.
    m_psp.hInstance = DeviceResourceModule();
    // A starting value; FitScrollToContent replaces it with the measured height.
    _PageHeight = kAlertPanelHeight;
}

// OnDestroy has normally emptied the list by now; this frees the controls of a panel that did not
// get that message.
AlertPanel::~AlertPanel()
{
    for (CWnd* control : m_controls) delete control;
    m_controls.clear();
}

// The id comes from the constructor, so each panel binds the empty-state box of its own template.
void AlertPanel::DoDataExchange(CDataExchange* dx) { DDX_Control(dx, m_emptyBoxId, m_emptyBox); }

BOOL AlertPanel::OnInitDialog()
{
    const BOOL result = ActiveAlertBase::OnInitDialog();
    // Kept because ShowEmptyState may replace the caption with the text for unread alerts and has
    // to put it back later.
    m_emptyCaption = m_emptyBox.caption;
    // The place of a template control in client coordinates of the page; an id that is not in the
    // template gives an all-zero rectangle.
    const auto placeOf = [this](int id) {
        RECT rect{};
        if (HWND item = ::GetDlgItem(m_hWnd, id)) {
            ::GetWindowRect(item, &rect);
            ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
        }
        return rect;
    };
    m_emptyBoxRect = placeOf(m_emptyBoxId);
    const RECT picture = placeOf(kAlertEmptyPicture);
    // Lets the picture follow the box: with the box at (20, 100) and the picture at (60, 130) the
    // offset is (40, 30), so a box moved to (17, 15) takes the picture to (57, 45).
    m_pictureOffset = {picture.left - m_emptyBoxRect.left, picture.top - m_emptyBoxRect.top};
    FitScrollToContent();
    return result;
}

// There are three cases. With no alert and everything read, the box shows its template caption and
// the picture. With unread alerts, the box shows the notice without the picture, even beside
// active alerts. Otherwise both are hidden. The result is the bottom of the box, or nothing when
// it is hidden.
std::optional<int> AlertPanel::ShowEmptyState(POINT topLeft)
{
    const bool none = m_alertShown == 0;
    const bool boxShown = none || m_alertsNotRead;
    const CString caption = m_alertsNotRead ? CString(Text(kAlertsNotReadKey).c_str()) : m_emptyCaption;
    // The page content may be scrolled: its windows sit that much higher.
    const POINT place{topLeft.x, topLeft.y - DtmLib::kScrollUnitPixels * _ScrollPos};
    if (m_emptyBox.GetSafeHwnd() != nullptr) {
        // Compared first so that a read that changes nothing causes no repaint.
        if (m_emptyBox.caption != caption) {
            // The box paints its own copy of the caption; the window text is what a reader reads.
            m_emptyBox.caption = caption;
            m_emptyBox.SetWindowText(caption);
            m_emptyBox.Invalidate();
        }
        m_emptyBox.SetWindowPos(nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        m_emptyBox.ShowWindow(boxShown ? SW_SHOW : SW_HIDE);
    }
    if (CWnd* picture = GetDlgItem(kAlertEmptyPicture)) {
        // Above the box, which it stands in.
        picture->SetWindowPos(&CWnd::wndTop, place.x + m_pictureOffset.x, place.y + m_pictureOffset.y, 0, 0,
                              SWP_NOSIZE | SWP_NOACTIVATE);
        picture->ShowWindow(none && !m_alertsNotRead ? SW_SHOW : SW_HIDE);
    }
    if (!boxShown) return std::nullopt;
    // Built from topLeft and not from place, so the result is unscrolled: a top of 15 and a box 60
    // high give 75 at any scroll position.
    return topLeft.y + (m_emptyBoxRect.bottom - m_emptyBoxRect.top);
}

// WM_DESTROY reaches the page before its child windows are destroyed, so the controls still have
// windows to destroy here. The base call comes after that.
void AlertPanel::OnDestroy()
{
    CleanAlertButtons();
    ActiveAlertBase::OnDestroy();
}

void AlertPanel::CleanAlertButtons()
{
    // An exception must not leave a window message handler, so it is logged and the list is
    // emptied in that case too.
    try {
        std::size_t count = m_controls.size();
        DTM_LOG_DEBUG("_AlertControlList Size : " << count);
        // Taken by reference so that the slot itself becomes null once its control is dealt with,
        // and no deleted pointer stays in the list.
        for (CWnd*& control : m_controls) {
            DTM_LOG_DEBUG("_AlertControlList Count : " << count--);
            if (control == nullptr) {
                DTM_LOG_DEBUG(m_className << "::~" << m_className << " pWnd Null");
                continue;
            }
            if (control->DestroyWindow()) {
                delete control;
            } else {
                DTM_LOG_DEBUG(m_className << "::~" << m_className << " DestroyWindow Failed");
            }
            control = nullptr;
        }
        m_controls.clear();
    } catch (...) {
        DTM_LOG_DEBUG("Unknown exception caught on " << m_className << "::~" << m_className);
        m_controls.clear();
    }
}

// Registers the items an alert depends on: its own item name if it has one, otherwise the children
// of its "alertItems" element. An alert without an item name but with children A and B adds both;
// one with neither adds nothing.
void AlertPanel::AddAlertItemsToSubscription(DtmLib::AlertDefinition* group)
{
    DtmLib::BlockEntryLog trace(m_className + "::AddAlertItemsToSubscription");
    if (group == nullptr) return;
    for (DtmLib::ConfigurationElementDefinition* element : *group->GetAlertCollection()) {
        const auto* alert = dynamic_cast<const DtmLib::Alert*>(element);
        if (alert == nullptr) continue;
        std::vector<std::wstring> names;
        if (!alert->GetItemName().empty()) {
            names.push_back(alert->GetItemName());
        } else if (const auto* items = alert->GetChild(L"alertItems"); items != nullptr && items->GetChildren()) {
            for (const DtmLib::ConfigurationElementDefinition* item : *items->GetChildren()) {
                if (item != nullptr) names.push_back(item->GetName());
            }
        }
        for (const std::wstring& name : names) {
            _SubscriptionItems.Add(DtmLib::Item(name));
            // A separate list, because _SubscriptionItems also receives the items of the controls
            // inside the boxes, and IsPanelResponse must tell the two apart.
            m_alertItems.push_back(name);
        }
    }
}

// One alert item in the response is enough; EvaluateGroup then decides alert by alert what was
// read. A response that carries just the values of box controls answers false and so causes no new
// evaluation.
bool AlertPanel::IsPanelResponse(const DtmLib::ItemValueResultCollection& results) const
{
    if (results.empty()) return false;
    for (const std::wstring& name : m_alertItems) {
        if (results.Contains(name)) return true;
    }
    return false;
}

void AlertPanel::HideLoadingText()
{
    if (m_loadingHidden) return;
    if (CWnd* loading = GetDlgItem(kAlertLoadingText)) {
        loading->ShowWindow(SW_HIDE);
        // Set only once the text was found, so a call that does not find it leaves later calls
        // free to try again.
        m_loadingHidden = true;
    }
}

std::optional<std::wstring> AlertPanel::AppPath(const char* what)
{
    CComBSTR path;
    // Success means exactly S_OK; another success code such as S_FALSE also logs the caller's text
    // and yields nothing.
    if (!_GenericDtmPtr || _GenericDtmPtr->GetAppPath(&path) != S_OK) {
        DTM_LOG_ERROR(what);
        return std::nullopt;
    }
    return DtmLib::PageText(path);
}

// Turns a response into alert states and tells whether the group needs a new layout. m_alertShown
// and m_alertsNotRead are raised here but not cleared, so the caller resets them before its first
// group. m_previous is shared by the panel's groups, while current belongs to one group.
bool AlertPanel::EvaluateGroup(DtmLib::AlertDefinition& group, AlertStateMap& current,
                               const DtmLib::ItemValueResultCollection& results, const std::wstring& appPath)
{
    bool changed = false;
    const std::string who = m_className + "::ShowAlerts";
    for (DtmLib::ConfigurationElementDefinition* element : *group.GetAlertCollection()) {
        const auto* alert = dynamic_cast<const DtmLib::Alert*>(element);
        if (alert == nullptr) continue;
        int state = 0;
        if (AlertWasRead(*alert, results)) {
            state = EvaluateAlertState(*alert, results, _ConfigurationHelper, appPath, who.c_str());
        } else {
            // An alert that was not read goes on with state 0, and the flag brings up the notice
            // so that its absence is not taken for good news.
            m_alertsNotRead = true;
        }
        const AlertChange change = ApplyAlertState(m_previous, current, alert->GetName(), state);
        if (change.shown) m_alertShown = kAlertShown;
        // ApplyAlertState has already run at this point, so the alerts after the first change
        // still get their states updated.
        changed = changed || change.changed;
    }
    return changed;
}

std::wstring AlertPanel::Text(const std::wstring& key) { return GetLocalizedString(key).GetString(); }

// Builds the group box, its two texts and the control the alert asks for. The box is handed out as
// soon as its window exists, so after a later failure the caller still holds it with what was made
// so far. Positions inside it are relative to the box.
bool AlertPanel::CreateAlertBox(const DtmLib::Alert& alert, HWND parent, const BoxStyle& style, HWND& box)
{
    // Held by pointer so that the trace can be left out for history boxes and yet last until the
    // function returns.
    std::unique_ptr<DtmLib::BlockEntryLog> trace;
    if (!style.historyButton) trace = std::make_unique<DtmLib::BlockEntryLog>(m_className + "::CreateAlert");
    auto fail = [&](const char* text) {
        if (!style.historyButton) DtmLib::BlockEntryLog failure(m_className + "::CreateAlert " + text);
        return false;
    };
    // The position is provisional; LayOutBoxes moves the box to its place in the column.
    box = MakeAlertWindow(L"Button", Text(alert.GetLabel()), kAlertBoxStyle, 100, 100, style.width, alert.GetHeight(),
                          parent);
    if (box == nullptr) return fail("failed to create Button");
    const int descriptionHeight = alert.GetDescriptionHeight();
    HWND description =
        MakeAlertWindow(L"Static", Text(alert.GetDescription()), kAlertTextStyle, 50, 30, 350, descriptionHeight, box);
    if (description == nullptr) return fail("failed to create static label 1");
    ::SendMessageW(description, WM_SETFONT, reinterpret_cast<WPARAM>(alertFont), TRUE);
    // Starts 7 pixels below the description: one 60 high runs from 30 to 90, and this text begins
    // at 97.
    HWND action = MakeAlertWindow(L"Static", Text(alert.GetRecommendedAction()), kAlertTextStyle, 50,
                                  descriptionHeight + 37, 350, alert.GetRAHeight(), box);
    if (action == nullptr) return fail("failed to create static label 2");
    ::SendMessageW(action, WM_SETFONT, reinterpret_cast<WPARAM>(alertFont), TRUE);

    const std::wstring type = alert.GetControlType();
    // The types are compared exactly, so the configuration must spell them as here, "Guage"
    // included. Another type leaves the box with its texts and, where it applies, the detail
    // button.
    if (type == L"Picture") {
        CreatePictureControl(box, alert.GetControlName(), alert.GetFunctionId(), 420, 22, !style.historyButton);
    } else if (type == L"Guage") {
        // The gauge translates its caption key itself.
        const std::wstring caption = alert.GetControlLabel();
        CreateGaugeControl(box, alert.GetControlName(), caption, alert.GetControlUnitItem(), 470, 22);
    } else if (type == L"Button") {
        // With a history button the position and launch type given here are ignored, as
        // CreateButton uses its own.
        CreateButton(box, alert.GetControlName(), alert.GetHelp(), alert.GetFunctionId(), 420, 92,
                     alert.GetLaunchType(), style.historyButton);
    } else if (type == L"dataItem" && style.dataItemControl) {
        // The label ends at 43, two pixels above the control, which starts at 45.
        HWND label = MakeAlertWindow(L"Static", Text(alert.GetControlLabel()), kAlertTextStyle, 560, 27, 175, 16, box);
        if (label == nullptr) return false;
        ::SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(alertFont), TRUE);
        CreateTextBoxControl(box, alert.GetControlName(), 550, 45);
    }
    // Independent of the control type, so a box of type "Button" can carry two buttons. With texts
    // 60 and 40 high this one starts at 162, 25 pixels below the second text, which ends at 137.
    if (!style.historyButton && alert.GetIsDetailAvailable() == L"true") {
        CreateButton(box, alert.GetTextboxLabel(), alert.GetHelp(), alert.GetFunctionId(), 95,
                     descriptionHeight + alert.GetRAHeight() + 62, alert.GetLaunchType(), false);
    }
    // The parent is in the list because group frames and the history container are created hidden;
    // the history panel relies on this to show its container.
    for (HWND window : {description, action, box, parent}) {
        ::ShowWindow(window, SW_SHOW);
        ::UpdateWindow(window);
    }
    return true;
}

// Places the boxes of the shown alerts in one column and hides the others. The boxes map outlives
// the call, so a box and its controls are built once and then moved, shown or hidden. The column
// is returned because the caller sizes the frame or container by its height.
AlertColumn AlertPanel::LayOutBoxes(DtmLib::AlertDefinition& group, const AlertStateMap& current,
                                    std::map<std::wstring, HWND>& boxes, HWND parent, int x, int width,
                                    const BoxStyle& style, bool retryFailedBoxes)
{
    // The callback supplies the configured height of an alert, or nothing for a name the group
    // does not define.
    const AlertColumn column = LayOutAlertColumn(current, [&](const std::wstring& name) -> std::optional<int> {
        const DtmLib::Alert* alert = group.GetAlert(name);
        if (alert == nullptr) return std::nullopt;
        return alert->GetHeight();
    });
    for (const AlertBoxPlace& place : column.shown) {
        const auto known = boxes.find(place.name);
        // A failed box is kept in the map as null. With retryFailedBoxes the next layout tries it
        // again; without it the null entry counts as known and the alert stays without a box.
        const bool build = known == boxes.end() || (retryFailedBoxes && known->second == nullptr);
        if (build) {
            HWND box = nullptr;
            static_cast<void>(CreateAlertBox(*group.GetAlert(place.name), parent, style, box));
            boxes[place.name] = box;
        }
        HWND box = boxes[place.name];
        if (box == nullptr) continue;
        ::MoveWindow(box, x, place.y, width, place.height, TRUE);
        ::ShowWindow(box, SW_SHOW);
        ::UpdateWindow(box);
    }
    for (const std::wstring& name : column.hidden) {
        // A plain lookup, so an alert that has not been shown yet gets no entry, which would
        // otherwise count as a known box.
        const auto known = boxes.find(name);
        if (known == boxes.end() || known->second == nullptr) continue;
        ::ShowWindow(known->second, SW_HIDE);
        ::UpdateWindow(known->second);
    }
    return column;
}

// Moves the content and the scroll bar back to position p, given in scroll units. The step is
// limited using the current _ScrollMax, so FitScrollToContent has to run first when the content
// has changed.
void AlertPanel::ScrollBackTo(int p)
{
    const int delta = ClampScrollDelta(p - _ScrollPos, _ScrollPos, _ScrollMax);
    if (delta == 0) return;
    ScrollWindow(0, -DtmLib::kScrollUnitPixels * delta);
    _ScrollPos += delta;
    SetScrollPos(SB_VERT, _ScrollPos, TRUE);
}

// Derives the page height and the scroll range from the windows visible now. It has to follow
// every showing, hiding or moving of them, or the range describes the old content.
void AlertPanel::FitScrollToContent()
{
    if (!::IsWindow(m_hWnd)) return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // The content's bottom, unscrolled, with the gap a box keeps below it.
    const int scrolled = DtmLib::kScrollUnitPixels * _ScrollPos;
    int bottom = 0;
    // Visits the direct children of the page; alert boxes count through the frame or container
    // that holds them.
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(child)) continue;
        RECT place{};
        ::GetWindowRect(child, &place);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
        // A scrolled window sits higher than its layout place, so the scrolled distance is added
        // back: a bottom at 300 on a page scrolled by 50 pixels counts as 350.
        bottom = std::max(bottom, static_cast<int>(place.bottom) + scrolled);
    }
    const int content = bottom + kAlertBoxGap;
    const int visible = client.bottom - client.top;
    // Both heights are stored as unsigned short, so they are limited to 65535 instead of wrapping
    // around.
    _PageHeight = static_cast<unsigned short>(std::clamp(content, 0, 0xFFFF));
    _VisibleHeight = static_cast<unsigned short>(std::clamp(visible, 0, 0xFFFF));
    const int hidden = content - visible;
    // Rounded up so that the last pixels can be reached: with 205 pixels hidden and a unit of,
    // say, 10, the range is 21 and not 20.
    _ScrollMax = hidden > 0 ? (hidden + DtmLib::kScrollUnitPixels - 1) / DtmLib::kScrollUnitPixels : 0;
    _ScrollPage = (visible + DtmLib::kScrollUnitPixels - 1) / DtmLib::kScrollUnitPixels;
    // The content has become shorter than the scrolled distance. It moves down by the excess, so
    // windows and scroll bar agree again: at position 12 with a new maximum of 8 it moves by 4
    // units.
    if (_ScrollPos > _ScrollMax) {
        ScrollWindow(0, DtmLib::kScrollUnitPixels * (_ScrollPos - _ScrollMax));
        _ScrollPos = _ScrollMax;
    }
    // Not redrawn here, because the SetScrollPos that follows redraws the bar with both values.
    SetScrollRange(SB_VERT, 0, _ScrollMax, FALSE);
    SetScrollPos(SB_VERT, _ScrollPos, TRUE);
}

// Writes the title on this page's tab. Nothing happens when the parent is no property sheet, the
// page is not among its pages or the sheet has no tab control.
void AlertPanel::NameOwnTab(const wchar_t* title)
{
    auto* sheet = dynamic_cast<CPropertySheet*>(GetParent());
    if (sheet == nullptr) return;
    const int own = sheet->GetPageIndex(this);
    HWND tabs = reinterpret_cast<HWND>(sheet->SendMessage(PSM_GETTABCONTROL));
    if (own < 0 || tabs == nullptr) return;
    // TCITEMW takes a writable buffer, hence the copy; SendMessageW returns after the text is set,
    // so a local one lives long enough.
    std::wstring text = title;
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text.data();
    ::SendMessageW(tabs, TCM_SETITEMW, static_cast<WPARAM>(own), reinterpret_cast<LPARAM>(&item));
}

// Creates a control in the box and hands its ownership to the caller, which must end with Keep or
// Abandon. On failure the object is freed here and null returned.
CWnd* AlertPanel::MakeControl(const wchar_t* progId, HWND box, const RECT& rect, int& counter, const char* failure)
{
    auto control = std::make_unique<CWnd>();
    if (!control->CreateControl(progId, L"", kAlertControlStyle, rect, CWnd::FromHandle(box),
                                static_cast<UINT>(counter))) {
        DTM_LOG_DEBUG(m_className << "::" << failure);
        return nullptr;
    }
    // Advanced after success only, so an id that was not used goes to the next control.
    ++counter;
    return control.release();
}

// From here on the list owns the control, and CleanAlertButtons or the destructor deletes it.
void AlertPanel::Keep(CWnd* control) { m_controls.push_back(control); }

// Logs the reason and disposes of a control that could not be set up. The pointer is invalid
// afterwards, which is why the callers return at once.
void AlertPanel::Abandon(CWnd* control, const std::string& text)
{
    DTM_LOG_DEBUG(m_className << "::" << text);
    if (control == nullptr) return;
    static_cast<void>(control->DestroyWindow());
    delete control;
}

// Connects a control to the value of an item. On false the control has already been destroyed and
// deleted, so the caller may pass it to Keep only after true.
bool AlertPanel::BindDataControl(CWnd* control, const std::wstring& name, bool readOnly)
{
    const auto data = DtmLib::QueryControl<IDTMDataControl>(control->GetControlUnknown());
    if (!data) {
        Abandon(control, "BindDataControl IDTMDataControl Null");
        return false;
    }
    if (data->put_Active(VARIANT_TRUE) != S_OK) {
        Abandon(control, "put_Active Failed ");
        return false;
    }
    if (data->put_CanSubscribe(VARIANT_TRUE) != S_OK) {
        Abandon(control, "put_CanSubscribe Failed ");
        return false;
    }
    if (readOnly && data->put_Access(0) != S_OK) {
        Abandon(control, "put_Access Failed ");
        return false;
    }
    // Reached after the settings above have succeeded, so an abandoned control leaves no item and
    // no data control behind.
    _SubscriptionItems.Add(DtmLib::Item(name));
    AddDtmDataControl(data);
    _StaticItems.Clear();
    return true;
}

namespace {

// Puts a property by name; true when the control answers S_OK.
bool PutAlertProperty(CComDispatchDriver& control, const wchar_t* name, const CComVariant& value)
{
    return control.PutPropertyByName(name, &value) == S_OK;
}

}  // namespace

// Builds a launch button in one of two forms. The history form has a fixed place, opens as a
// dialog and gets no tool tip, name or container; the other takes these from its arguments and the
// page. A step that fails abandons the button, and the box stays without it.
void AlertPanel::CreateButton(HWND box, const std::wstring& caption, const std::wstring& toolTip, int functionId, int x,
                              int y, int launchType, bool history)
{
    DtmLib::BlockEntryLog trace(m_className + "::CreateButton");
    // Both forms are 170 by 35 pixels: x 95 and y 162 give the rectangle from (95, 162) to (265,
    // 197).
    const RECT rect = history ? RECT{420, 22, 590, 57} : RECT{x, y, x + 170, y + 35};
    CWnd* button = MakeControl(DtmLib::kLaunchButtonProgId, box, rect, nextControlId, "CreateControl failed");
    if (button == nullptr) return;
    CComDispatchDriver control(button->GetControlUnknown());
    if (!control) return Abandon(button, "CreateButton ptr Null");
    if (!history && !PutAlertProperty(control, L"ToolTipText", CComVariant(toolTip.c_str())))
        return Abandon(button, "put_ToolTipText failed Failed ");
    const CComVariant dtm(static_cast<IDispatch*>(_GenericDtmPtr.p));
    // The control receives the DTM before its other properties, apart from the tool tip.
    if (control.InvokeN(L"IDTMControl_Init", {&dtm}) != S_OK) return Abandon(button, "IDTMControl_Init Failed ");
    if (!history) {
        if (const auto dtmControl = DtmLib::QueryControl<IDtmControl>(button->GetControlUnknown())) {
            const HRESULT hr = dtmControl->put_DtmContainer(_DtmContainer);
            // Unlike the other steps, a failure here is logged and the button is kept.
            if (hr != S_OK) DTM_LOG_ERROR(" " << m_className << "::CreateButton put_DtmContainer Failed; hr = " << hr);
        }
    }
    if (!PutAlertProperty(control, L"IDTMControl_Caption", CComVariant(caption.c_str())))
        return Abandon(button, "put_IDTMControl_Caption Failed ");
    if (!PutAlertProperty(control, L"IDTMControl_FunctionID", CComVariant(functionId, VT_I4)))
        return Abandon(button, "put_IDTMControl_FunctionID Failed ");
    const int type = history ? DtmLib::kLaunchAsDialog : launchType;
    if (!PutAlertProperty(control, L"IDtmControl_LaunchType", CComVariant(type, VT_I4)))
        return Abandon(button, "put_IDtmControl_LaunchType Failed ");
    if (!history && !PutAlertProperty(control, L"IDtmControl_Name", CComVariant(caption.c_str())))
        return Abandon(button, "put_IDtmControl_Name Failed ");
    // Last, so that the list receives a button whose required settings have all been accepted.
    Keep(button);
}

// Builds the picture control of an alert, 300 by 320 pixels from the given corner, and binds it to
// the item of the same name. The popup property is set only when asked for, which CreateAlertBox
// does for boxes without a history button.
void AlertPanel::CreatePictureControl(HWND box, const std::wstring& name, int functionId, int x, int y, bool openPopup)
{
    DtmLib::BlockEntryLog trace(m_className + "::CreatePictureControl");
    CWnd* picture =
        MakeControl(kPictureButtonProgId, box, RECT{x, y, x + 300, y + 320}, m_nextPictureId, "CreateControl failed");
    if (picture == nullptr) return;
    CComDispatchDriver control(picture->GetControlUnknown());
    if (!control) return Abandon(picture, "CreatePictureControl ptr Null");
    const CComVariant dtm(static_cast<IDispatch*>(_GenericDtmPtr.p));
    if (control.InvokeN(L"IDTMControl_Init", {&dtm}) != S_OK) return Abandon(picture, "IDTMControl_Init Failed ");
    if (!PutAlertProperty(control, L"IDtmControl_Name", CComVariant(name.c_str())))
        return Abandon(picture, "put_IDtmControl_Name Failed ");
    if (openPopup && !PutAlertProperty(control, L"IDtmControl_OpenPopup", CComVariant(true)))
        return Abandon(picture, "put_IDtmControl_OpenPopup Failed ");
    // The enumeration is set before the binding, so the control has its definition when it joins
    // the data controls.
    SetEnumDefinition(DtmLib::QueryControl<IDTMEnumeration>(picture->GetControlUnknown()), name);
    if (!PutAlertProperty(control, L"IDTMControl_FunctionID", CComVariant(functionId, VT_I4)))
        return Abandon(picture, "put_IDTMControl_FunctionID Failed ");
    // No Abandon on false, because BindDataControl has already deleted the picture.
    if (BindDataControl(picture, name, false)) Keep(picture);
}

// Builds a gauge of 270 by 200 pixels. It is connected through the subscription interface and not
// through BindDataControl, so it adds nothing to _SubscriptionItems here.
void AlertPanel::CreateGaugeControl(HWND box, const std::wstring& name, const std::wstring& caption,
                                    const std::wstring& unitItem, int x, int y)
{
    DtmLib::BlockEntryLog trace(m_className + "::CreateGaugeControl");
    CWnd* gauge =
        MakeControl(kGaugeProgId, box, RECT{x, y, x + 270, y + 200}, m_nextGaugeId, "CreateGaugeControl failed");
    if (gauge == nullptr) return;
    CComDispatchDriver control(gauge->GetControlUnknown());
    if (!control) return Abandon(gauge, "CreateGaugeControl ptr Null");
    const CComVariant dtm(static_cast<IDispatch*>(_GenericDtmPtr.p));
    if (control.InvokeN(L"IDTMControl_Init", {&dtm}) != S_OK) return Abandon(gauge, "IDTMControl_Init Failed ");
    if (!PutAlertProperty(control, L"IDtmControl_Name", CComVariant(name.c_str())))
        return Abandon(gauge, "put_IDtmControl_Name Failed ");
    if (!PutAlertProperty(control, L"IDTMDataControl_Caption", CComVariant(caption.c_str())))
        return Abandon(gauge, "put_IDTMDataControl_Caption Failed ");
    if (!PutAlertProperty(control, L"DTMDataGaugeControl_Unit", CComVariant(unitItem.c_str())))
        return Abandon(gauge, "put_DTMDataGaugeControl_Unit Failed ");
    // Both interfaces are optional: a gauge that lacks one skips that step and is still kept.
    if (auto range = DtmLib::QueryControl<IDtmDataSubscriptionControlRange>(gauge->GetControlUnknown()))
        SetDtmDataGaugeDefinition(range, name);
    if (auto subscription = DtmLib::QueryControl<IDtmDataSubscriptionControl>(gauge->GetControlUnknown()))
        AddSubscriptionControl(subscription);
    Keep(gauge);
}

// Shows an item's value in a combo box control bound as read-only. The rectangle starts 15 pixels
// left of x, so the call with x 550 and y 45 fills 535 to 725 across and 45 to 70 down.
void AlertPanel::CreateTextBoxControl(HWND box, const std::wstring& name, int x, int y)
{
    DtmLib::BlockEntryLog trace(m_className + "::CreateTextBoxControl");
    CWnd* combo =
        MakeControl(kComboBoxProgId, box, RECT{x - 15, y, x + 175, y + 25}, m_nextComboId, "CreateControl failed");
    if (combo == nullptr) return;
    CComDispatchDriver control(combo->GetControlUnknown());
    if (!control) return Abandon(combo, "CreateTextBoxControl ptr Null");
    const CComVariant dtm(static_cast<IDispatch*>(_GenericDtmPtr.p));
    if (control.InvokeN(L"IDTMControl_Init", {&dtm}) != S_OK) return Abandon(combo, "IDTMControl_Init Failed ");
    if (!PutAlertProperty(control, L"IDtmControl_Name", CComVariant(name.c_str())))
        return Abandon(combo, "put_IDtmControl_Name Failed ");
    SetEnumDefinition(DtmLib::QueryControl<IDTMEnumeration>(combo->GetControlUnknown()), name);
    if (BindDataControl(combo, name, true)) Keep(combo);
}

}  // namespace Wren
