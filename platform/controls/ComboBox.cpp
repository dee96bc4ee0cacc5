// The "ComboBox" class: a selection field (an "Edit" child, id 1001, for CBS_SIMPLE and
// CBS_DROPDOWN; drawn by the combo box, or its parent with owner drawing, for CBS_DROPDOWNLIST) and
// a "ComboLBox" list (id 1000): a child below the field for CBS_SIMPLE, else a pop-up that drops
// down below the field, as tall as the template made the combo box, and holds the mouse while down.
//
// The parent hears CBN_DROPDOWN before the list shows; a click on an item gives CBN_SELENDOK,
// CBN_CLOSEUP and CBN_SELCHANGE (when the item changed); a click outside or Escape gives
// CBN_SELENDCANCEL and CBN_CLOSEUP; arrows on a closed list give CBN_SELCHANGE; typing in the edit
// CBN_EDITUPDATE and CBN_EDITCHANGE.

#include "platform/controls/ListBoxInternal.h"

#include "platform/gdi/SystemLook.h"

#include <algorithm>

namespace wren::controls::combobox {
namespace {

// StateOf takes this object's address, not its value, as the key of the per-window state.
// ComboBoxProc and ComboEditProc must pass the same address to reach the same ComboState.
const int kKey = 0;
constexpr int kEditId = 1001;
constexpr int kListId = 1000;

// One per combo box window. edit stays null for CBS_DROPDOWNLIST, and the code below tests that to
// tell a field one types in from a field that is only chosen from.
struct ComboState : WindowExtension {
    HFONT font = nullptr;
    HWND edit = nullptr;
    HWND list = nullptr;
    // The edit's procedure from before ComboEditProc took its place; messages that are not sent on
    // to the combo box end up here.
    WNDPROC editProc = nullptr;
    int listHeight = 0;  // the dropped list's height (the template's height less the field)
    int fieldHeight = 0;
    // 0 until CB_SETDROPPEDWIDTH. It acts as a minimum: its readers take the larger of it and the
    // window's own width.
    int droppedWidth = 0;
    int shown = -1;  // the item the field shows; -1 after CB_SETCURSEL -1 or typing
    bool dropped = false;
    bool extendedUi = false;
    bool quiet = false;  // the combo box itself sets the edit's text
};

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }
// The low two bits hold a number, not flags: CBS_SIMPLE is 1, CBS_DROPDOWN 2, CBS_DROPDOWNLIST 3.
// Compare with ==, since testing CBS_DROPDOWN as a bit would also match CBS_DROPDOWNLIST.
DWORD KindOf(HWND hwnd) { return StyleOf(hwnd) & 0x3; }

int FieldHeight(const ComboState& s) { return s.fieldHeight > 0 ? s.fieldHeight : FontCell(s.font).cy + 8; }

// In client coordinates, two pixels inside the field. With a client width of 200, a scroll bar
// width of 16 and a field height of 24 the button is 182, 2, 198, 22. Painting, layout and mouse
// handling share it, so the button is clicked where it is drawn.
RECT ButtonRect(HWND hwnd, const ComboState& s)
{
    RECT r{};
    GetClientRect(hwnd, &r);
    const int width = GetSystemMetrics(SM_CXVSCROLL);
    return RECT{r.right - 2 - width, 2, r.right - 2, FieldHeight(s) - 2};
}

// Answers CB_ERR while there is no list, as after WM_DESTROY. CB_ERR and LB_ERR are both -1, so a
// failure of the list can be passed on as the combo box's own.
LRESULT ToList(const ComboState& s, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    return s.list != nullptr ? SendMessageW(s.list, message, wParam, lParam) : CB_ERR;
}

std::wstring ItemText(const ComboState& s, int index)
{
    const auto length = ToList(s, LB_GETTEXTLEN, static_cast<WPARAM>(index));
    if (length < 0 || index < 0) {
        return {};
    }
    // LB_GETTEXTLEN leaves out the terminating null but LB_GETTEXT writes it: a text of 5
    // characters needs a buffer of 6, which is then cut back to 5.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    ToList(s, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// The field shows the list's selection.
void ShowSelection(HWND hwnd, ComboState& s)
{
    s.shown = static_cast<int>(ToList(s, LB_GETCURSEL));
    const std::wstring text = ItemText(s, s.shown);
    // Keeps the text in the combo box window itself, where Paint and Chosen read it. Calling
    // DefWindowProcW directly passes by the WM_SETTEXT case of ComboBoxProc, which would write the
    // edit as well.
    DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (s.edit != nullptr) {
        // The edit sends EN_UPDATE and EN_CHANGE before SetWindowTextW returns. Without quiet the
        // parent would hear of typing that did not happen, and shown would fall back to -1.
        s.quiet = true;
        SetWindowTextW(s.edit, text.c_str());
        SendMessageW(s.edit, EM_SETSEL, 0, -1);
        s.quiet = false;
    }
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Hides the list and tells the parent. accept picks the notification and nothing else; the list's
// selection stays as it is. Callers need not check whether the list is down.
void CloseUp(HWND hwnd, ComboState& s, bool accept)
{
    if (!s.dropped) {
        return;
    }
    // Cleared first, because the notifications below can lead the parent to call back into the
    // combo box; a nested CloseUp then returns at once instead of notifying twice.
    s.dropped = false;
    ShowWindow(s.list, SW_HIDE);
    if (GetCapture() == s.list) {
        ReleaseCapture();
    }
    NotifyCommand(hwnd, accept ? CBN_SELENDOK : CBN_SELENDCANCEL);
    NotifyCommand(hwnd, CBN_CLOSEUP);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void DropDown(HWND hwnd, ComboState& s)
{
    if (s.dropped || KindOf(hwnd) == CBS_SIMPLE || s.list == nullptr) {
        return;
    }
    // Sent before the items are counted, so a parent may fill the list in answer to it and the
    // height still fits.
    NotifyCommand(hwnd, CBN_DROPDOWN);
    // The focus belongs on the field, not the list: keys then reach KeyDown, either directly or
    // through ComboEditProc.
    if (GetFocus() != hwnd && GetFocus() != s.edit) {
        SetFocus(s.edit != nullptr ? s.edit : hwnd);
    }
    RECT r{};
    GetWindowRect(hwnd, &r);
    const int width = std::max<int>(s.droppedWidth, r.right - r.left);
    int height = s.listHeight;
    const int count = static_cast<int>(ToList(s, LB_GETCOUNT));
    if (!(StyleOf(hwnd) & CBS_NOINTEGRALHEIGHT) && count > 0) {
        const int item = static_cast<int>(ToList(s, LB_GETITEMHEIGHT, 0));
        // Whole rows plus 2 pixels. With a list height of 100, rows of 16 and 10 items, 98 / 16
        // gives 6 rows and a height of 98; with 3 items it is 50. The inner max keeps a row height
        // of 0 from dividing by zero.
        const int fits = std::max(1, std::min(count, (height - 2) / std::max(1, item)));
        height = fits * item + 2;
    }
    SetWindowPos(s.list, HWND_TOP, r.left, r.bottom, width, std::max(height, 8), SWP_NOACTIVATE | SWP_SHOWWINDOW);
    const int current = static_cast<int>(ToList(s, LB_GETCURSEL));
    if (current >= 0) {
        // Setting the same selection again makes the list scroll it into view, now that the list
        // has its final size.
        ToList(s, LB_SETCURSEL, static_cast<WPARAM>(current));
    }
    s.dropped = true;
    SetCapture(s.list);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// The list chose an item (or none). Another item is a change even when its text is the same.
void Chosen(HWND hwnd, ComboState& s, int index, bool ends)
{
    const auto before = GetWindowTextLengthW(hwnd) >= 0 ? WindowText(hwnd) : std::wstring();
    // Worked out before ShowSelection overwrites shown and the text. Typing leaves shown at -1, so
    // choosing item 2 again afterwards counts as a change although the list had it selected all
    // along.
    const bool changed = index >= 0 && (index != s.shown || ItemText(s, index) != before);
    if (index >= 0) {
        ShowSelection(hwnd, s);
    }
    // Closing comes before CBN_SELCHANGE, which gives the parent the order CBN_SELENDOK,
    // CBN_CLOSEUP, CBN_SELCHANGE. An index of -1 closes with CBN_SELENDCANCEL.
    if (ends) {
        CloseUp(hwnd, s, index >= 0);
    }
    if (changed || (!ends && index >= 0)) {
        NotifyCommand(hwnd, CBN_SELCHANGE);
    }
}

// Draws the frame, the button and, for CBS_DROPDOWNLIST, the chosen item. The edit and a
// CBS_SIMPLE list are windows that paint themselves, hence the early returns.
void Paint(HWND hwnd, const ComboState& s)
{
    PaintScope paint(hwnd, s.font);
    HDC hdc = paint.Dc();
    if (hdc == nullptr) {
        return;
    }
    RECT client{};
    GetClientRect(hwnd, &client);
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    RECT field{0, 0, client.right, FieldHeight(s)};
    if (KindOf(hwnd) == CBS_SIMPLE) {
        FillRect(hdc, &client, SendControlColor(hwnd, hdc, WM_CTLCOLORSTATIC));
        DrawEdge(hdc, &field, EDGE_SUNKEN, BF_RECT);
        return;
    }
    HBRUSH background =
        SendControlColor(hwnd, hdc, KindOf(hwnd) == CBS_DROPDOWNLIST ? WM_CTLCOLORLISTBOX : WM_CTLCOLOREDIT);
    FillRect(hdc, &field, background);
    DrawEdge(hdc, &field, EDGE_SUNKEN, BF_RECT);
    RECT button = ButtonRect(hwnd, s);
    DrawFrameControl(hdc, &button, DFC_SCROLL,
                     DFCS_SCROLLCOMBOBOX | (s.dropped ? DFCS_PUSHED | DFCS_FLAT : 0) | (enabled ? 0 : DFCS_INACTIVE));
    if (KindOf(hwnd) != CBS_DROPDOWNLIST) {
        return;
    }
    RECT text{3, 3, button.left - 1, field.bottom - 3};
    const bool focused = GetFocus() == hwnd && !s.dropped;
    const int current = static_cast<int>(ToList(s, LB_GETCURSEL));
    if (StyleOf(hwnd) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
        const auto id = static_cast<UINT>(GetDlgCtrlID(hwnd));
        UINT state = ODS_COMBOBOXEDIT | (focused ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
        // With nothing selected the item id is -1 as a UINT, 0xFFFFFFFF, and the item data 0, so
        // the parent has to check the id before it looks up an item.
        DRAWITEMSTRUCT dis{
            ODT_COMBOBOX,
            id,
            static_cast<UINT>(current),
            ODA_DRAWENTIRE,
            state,
            hwnd,
            hdc,
            text,
            static_cast<ULONG_PTR>(current >= 0 ? ToList(s, LB_GETITEMDATA, static_cast<WPARAM>(current)) : 0)};
        if (HWND parent = GetParent(hwnd)) SendMessageW(parent, WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&dis));
        return;
    }
    if (focused) {
        FillRect(hdc, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else if (!enabled) {
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    }
    SetBkMode(hdc, TRANSPARENT);
    RECT inner = text;
    inner.left += 1;
    const std::wstring shown = WindowText(hwnd);
    DrawTextW(hdc, shown.c_str(), static_cast<int>(shown.size()), &inner, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (focused) DrawFocusRect(hdc, &text);
}

// Puts the edit inside the frame and a CBS_SIMPLE list below the field. With the button at 182 and
// a field of 24, the edit starts at 3, is 178 wide and 18 high. The max calls keep a very small
// window from giving negative sizes.
void Layout(HWND hwnd, ComboState& s)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    const int field = FieldHeight(s);
    if (s.edit != nullptr) {
        const int right = KindOf(hwnd) == CBS_SIMPLE ? client.right - 2 : ButtonRect(hwnd, s).left - 1;
        MoveWindow(s.edit, 3, 3, std::max(0, right - 3), field - 6, TRUE);
    }
    if (KindOf(hwnd) == CBS_SIMPLE && s.list != nullptr) {
        MoveWindow(s.list, 0, field, client.right, std::max(0, static_cast<int>(client.bottom) - field), TRUE);
    }
}

LRESULT CALLBACK ComboEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND combo = GetParent(hwnd);
    // The state belongs to the parent. Without it the edit's old procedure is unknown, so
    // DefWindowProcW has to do.
    const auto state = StateOf<ComboState>(combo, &kKey);
    if (!state) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    // These keys work the list while the edit has the focus. Home and End stay with the edit,
    // where they move the caret; Return and Escape are taken just while the list is down.
    if (message == WM_KEYDOWN &&
        (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_F4 || wParam == VK_PRIOR || wParam == VK_NEXT ||
         (state->dropped && (wParam == VK_RETURN || wParam == VK_ESCAPE)))) {
        return SendMessageW(combo, message, wParam, lParam);
    }
    // While the list is down the dialog must leave Return and Escape to the edit, or they would
    // press the dialog's buttons instead of closing the list.
    if (message == WM_GETDLGCODE) {
        return CallWindowProcW(state->editProc, hwnd, message, wParam, lParam) |
               (state->dropped ? DLGC_WANTALLKEYS : 0);
    }
    return CallWindowProcW(state->editProc, hwnd, message, wParam, lParam);
}

void Create(HWND hwnd, ComboState& s, const CREATESTRUCTW* create)
{
    const DWORD style = StyleOf(hwnd);
    HINSTANCE instance = create->hInstance;
    s.fieldHeight = FontCell(s.font).cy + 8;
    // CBS_ and LBS_ flags have different values, so the styles are translated one by one rather
    // than copied.
    DWORD listStyle = WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_COMBOBOX;
    if (style & CBS_SORT) listStyle |= LBS_SORT;
    if (style & CBS_HASSTRINGS) listStyle |= LBS_HASSTRINGS;
    if (style & CBS_OWNERDRAWFIXED) listStyle |= LBS_OWNERDRAWFIXED;
    if (style & CBS_OWNERDRAWVARIABLE) listStyle |= LBS_OWNERDRAWVARIABLE;
    if (style & CBS_NOINTEGRALHEIGHT) listStyle |= LBS_NOINTEGRALHEIGHT;
    if (style & CBS_DISABLENOSCROLL) listStyle |= LBS_DISABLENOSCROLL;
    // A template height of 124 with a field of 24 leaves 100 for the list. A template of 30 would
    // leave 6, so the field's height is the lower limit. The drop-down kinds are then shrunk to
    // the field alone.
    s.listHeight = std::max(create->cy - s.fieldHeight, s.fieldHeight);
    if (KindOf(hwnd) == CBS_SIMPLE) {
        s.list = CreateWindowExW(0, L"ComboLBox", L"", listStyle | WS_CHILD | WS_VISIBLE, 0, s.fieldHeight, create->cx,
                                 std::max(0, create->cy - s.fieldHeight), hwnd,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), instance, hwnd);
    } else {
        // A pop-up has an owner instead of a parent and no child id, so the menu argument is null.
        // The last argument hands the combo box's handle to the new list.
        s.list = CreateWindowExW(WS_EX_TOOLWINDOW, L"ComboLBox", L"", listStyle | WS_POPUP, 0, 0, create->cx,
                                 s.listHeight, hwnd, nullptr, instance, hwnd);
        SetWindowPos(hwnd, nullptr, 0, 0, create->cx, s.fieldHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (KindOf(hwnd) != CBS_DROPDOWNLIST) {
        DWORD editStyle = WS_CHILD | WS_VISIBLE | ES_LEFT;
        if (style & CBS_AUTOHSCROLL) editStyle |= ES_AUTOHSCROLL;
        if (style & CBS_UPPERCASE) editStyle |= ES_UPPERCASE;
        if (style & CBS_LOWERCASE) editStyle |= ES_LOWERCASE;
        s.edit = CreateWindowExW(0, L"Edit", L"", editStyle, 0, 0, 10, 10, hwnd,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), instance, nullptr);
        s.editProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(s.edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ComboEditProc)));
    }
    Layout(hwnd, s);
}

// Answers whether the key was used; ComboBoxProc gives the others to DefWindowProcW. The list
// moves its own selection, and the field follows when kComboListChosen comes back.
bool KeyDown(HWND hwnd, ComboState& s, WPARAM key)
{
    const bool alt = GetKeyState(VK_MENU) < 0;
    if (key == VK_F4 || (alt && (key == VK_DOWN || key == VK_UP))) {
        if (s.dropped) {
            CloseUp(hwnd, s, true);
        } else {
            DropDown(hwnd, s);
        }
        return true;
    }
    if (s.dropped && (key == VK_RETURN || key == VK_ESCAPE)) {
        CloseUp(hwnd, s, key == VK_RETURN);
        return true;
    }
    if (key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT ||
        ((key == VK_HOME || key == VK_END) && s.edit == nullptr)) {
        if (s.extendedUi && !s.dropped && key == VK_DOWN) {
            DropDown(hwnd, s);
            return true;
        }
        ToList(s, WM_KEYDOWN, key);
        return true;
    }
    return false;
}

LRESULT ComboMessage(HWND hwnd, ComboState& s, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case CB_ADDSTRING: return ToList(s, LB_ADDSTRING, wParam, lParam);
    case CB_INSERTSTRING: return ToList(s, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: return ToList(s, LB_DELETESTRING, wParam, lParam);
    case CB_GETCOUNT: return ToList(s, LB_GETCOUNT);
    case CB_GETCURSEL: return ToList(s, LB_GETCURSEL);
    case CB_SETCURSEL: {
        const LRESULT result = ToList(s, LB_SETCURSEL, wParam);
        // Tested before the result, because LB_SETCURSEL answers LB_ERR for -1 even when it
        // succeeds; going by the result would leave the old text in the field.
        if (static_cast<int>(wParam) == -1) {
            s.shown = -1;
            DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
            if (s.edit != nullptr) {
                s.quiet = true;
                SetWindowTextW(s.edit, L"");
                s.quiet = false;
            }
            InvalidateRect(hwnd, nullptr, TRUE);
        } else if (result != CB_ERR) {
            ShowSelection(hwnd, s);
        }
        return result;
    }
    case CB_GETLBTEXT: return ToList(s, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN: return ToList(s, LB_GETTEXTLEN, wParam, lParam);
    case CB_RESETCONTENT:
        ToList(s, LB_RESETCONTENT);
        ComboMessage(hwnd, s, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        return CB_OKAY;
    case CB_FINDSTRING: return ToList(s, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT: return ToList(s, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_SELECTSTRING: {
        const LRESULT found = ToList(s, LB_SELECTSTRING, wParam, lParam);
        if (found >= 0) ShowSelection(hwnd, s);
        return found;
    }
    case CB_GETITEMDATA: return ToList(s, LB_GETITEMDATA, wParam);
    case CB_SETITEMDATA: return ToList(s, LB_SETITEMDATA, wParam, lParam);
    case CB_GETTOPINDEX: return ToList(s, LB_GETTOPINDEX);
    case CB_SETTOPINDEX: return ToList(s, LB_SETTOPINDEX, wParam);
    case CB_SETITEMHEIGHT:
        if (static_cast<int>(wParam) == -1) {
            // Index -1 means the field, and the given height leaves out the frame: 18 makes a
            // field of 24, and CB_GETITEMHEIGHT takes the 6 off again.
            s.fieldHeight = static_cast<int>(LOWORD(lParam)) + 6;
            if (KindOf(hwnd) != CBS_SIMPLE) {
                RECT r{};
                GetWindowRect(hwnd, &r);
                SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, s.fieldHeight, SWP_NOMOVE | SWP_NOZORDER);
            }
            Layout(hwnd, s);
            return 0;
        }
        return ToList(s, LB_SETITEMHEIGHT, wParam, lParam);
    case CB_GETITEMHEIGHT:
        return static_cast<int>(wParam) == -1 ? FieldHeight(s) - 6 : ToList(s, LB_GETITEMHEIGHT, wParam);
    case CB_SHOWDROPDOWN:
        if (wParam)
            DropDown(hwnd, s);
        else
            CloseUp(hwnd, s, false);
        return TRUE;
    case CB_GETDROPPEDSTATE: return s.dropped;
    case CB_GETDROPPEDCONTROLRECT: {
        RECT r{};
        GetWindowRect(hwnd, &r);
        r.right = std::max<LONG>(r.right, r.left + s.droppedWidth);
        // Reckons with the full list height; DropDown may show a shorter list to fit whole rows.
        r.bottom = r.top + FieldHeight(s) + s.listHeight;
        if (lParam != 0) *reinterpret_cast<RECT*>(lParam) = r;
        return TRUE;
    }
    case CB_SETEXTENDEDUI: s.extendedUi = wParam != 0; return CB_OKAY;
    case CB_GETEXTENDEDUI: return s.extendedUi;
    case CB_GETDROPPEDWIDTH: {
        RECT r{};
        GetWindowRect(hwnd, &r);
        return std::max<LONG>(s.droppedWidth, r.right - r.left);
    }
    case CB_SETDROPPEDWIDTH: s.droppedWidth = static_cast<int>(wParam); return s.droppedWidth;
    case CB_LIMITTEXT: return s.edit != nullptr ? SendMessageW(s.edit, EM_LIMITTEXT, wParam, 0) : CB_ERR;
    case CB_GETEDITSEL: return s.edit != nullptr ? SendMessageW(s.edit, EM_GETSEL, wParam, lParam) : CB_ERR;
    case CB_SETEDITSEL:
        if (s.edit == nullptr) return CB_ERR;
        // The casts to short keep the sign: a high word of 0xFFFF becomes -1, so 0 and -1 select
        // the whole text. Unsigned, it would be position 65535.
        SendMessageW(s.edit, EM_SETSEL, static_cast<WPARAM>(static_cast<short>(LOWORD(lParam))),
                     static_cast<short>(HIWORD(lParam)));
        return TRUE;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// The text its field shows; the field and the list are parts of it.
void Describe(HWND hwnd, const ComboState& s, WindowDescription& description)
{
    const std::wstring shown = s.edit != nullptr ? WindowText(s.edit) : WindowText(hwnd);
    description.text = JoinDescription({shown, L"combo box", DisabledState(hwnd)});
    description.listed = true;
    description.childrenAreParts = true;
}

LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto state = StateOf<ComboState>(hwnd, &kKey, message == WM_NCCREATE);
    if (!state) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    ComboState& s = *state;
    switch (message) {
    case WM_GETDESCRIPTION: Describe(hwnd, s, *reinterpret_cast<WindowDescription*>(lParam)); return 0;
    case WM_NCCREATE:
        // WS_VSCROLL and WS_HSCROLL are for the list, not the field.
        SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(StyleOf(hwnd) & ~(WS_VSCROLL | WS_HSCROLL)));
        ShowScrollBar(hwnd, SB_BOTH, FALSE);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_CREATE: Create(hwnd, s, reinterpret_cast<const CREATESTRUCTW*>(lParam)); return 0;
    case WM_DESTROY:
        // A CBS_SIMPLE list is a child and goes with its parent; the pop-up is destroyed here.
        // Clearing list makes later ToList calls answer CB_ERR.
        if (s.list != nullptr && KindOf(hwnd) != CBS_SIMPLE) DestroyWindow(s.list);
        s.list = nullptr;
        return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | (s.dropped ? DLGC_WANTALLKEYS : 0);
    case WM_SETFONT:
        s.font = reinterpret_cast<HFONT>(wParam);
        if (s.edit != nullptr) SendMessageW(s.edit, WM_SETFONT, wParam, lParam);
        if (s.list != nullptr) SendMessageW(s.list, WM_SETFONT, wParam, lParam);
        // The height plus 2 here and the 6 added by CB_SETITEMHEIGHT make the same plus 8 as in
        // Create. An owner-drawn field keeps its height when the font changes.
        if (!(StyleOf(hwnd) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))) {
            ComboMessage(hwnd, s, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), FontCell(s.font).cy + 2);
        }
        if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s.font);
    case WM_SIZE: Layout(hwnd, s); return 0;
    case WM_SETTEXT:
        if (s.edit != nullptr) {
            s.quiet = true;
            SetWindowTextW(s.edit, reinterpret_cast<LPCWSTR>(lParam));
            s.quiet = false;
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(hwnd, s); return 0;
    case WM_ENABLE:
        if (s.edit != nullptr) EnableWindow(s.edit, static_cast<BOOL>(wParam));
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
        if (s.edit != nullptr) {
            // The edit answers with EN_SETFOCUS, which becomes CBN_SETFOCUS below; that is why it
            // is sent directly just for a combo box without an edit.
            SetFocus(s.edit);
            SendMessageW(s.edit, EM_SETSEL, 0, -1);
        } else {
            InvalidateRect(hwnd, nullptr, TRUE);
            NotifyCommand(hwnd, CBN_SETFOCUS);
        }
        return 0;
    case WM_KILLFOCUS: {
        const HWND to = reinterpret_cast<HWND>(wParam);
        // Focus moving to the edit or the list stays within the combo box, as when WM_SETFOCUS
        // passes it on, so the list is not closed and the parent is not told.
        if (to != s.list && to != s.edit) {
            CloseUp(hwnd, s, false);
            if (s.edit == nullptr) NotifyCommand(hwnd, CBN_KILLFOCUS);
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const RECT button = ButtonRect(hwnd, s);
        // For CBS_DROPDOWNLIST the whole field works as the button. For CBS_SIMPLE a click there
        // has no effect, since DropDown returns at once.
        if (KindOf(hwnd) == CBS_DROPDOWNLIST || PtInRect(&button, p)) {
            if (s.dropped)
                CloseUp(hwnd, s, true);
            else
                DropDown(hwnd, s);
        }
        return 0;
    }
    case WM_KEYDOWN: return KeyDown(hwnd, s, wParam) ? 0 : DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_CHAR:
        if (s.edit == nullptr) ToList(s, WM_CHAR, wParam, lParam);
        return 0;
    case WM_COMMAND:
        if (reinterpret_cast<HWND>(lParam) == s.edit && s.edit != nullptr) {
            switch (HIWORD(wParam)) {
            case EN_CHANGE:
                if (!s.quiet) {
                    s.shown = -1;
                    NotifyCommand(hwnd, CBN_EDITCHANGE);
                }
                break;
            case EN_UPDATE:
                if (!s.quiet) NotifyCommand(hwnd, CBN_EDITUPDATE);
                break;
            case EN_SETFOCUS: NotifyCommand(hwnd, CBN_SETFOCUS); break;
            case EN_KILLFOCUS: NotifyCommand(hwnd, CBN_KILLFOCUS); break;
            default: break;
            }
        }
        return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        // The parent colours the parts as it colours the combo box.
        return GetParent(hwnd) != nullptr
                   ? SendMessageW(GetParent(hwnd), message, wParam, reinterpret_cast<LPARAM>(hwnd))
                   : DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
    case WM_DELETEITEM: return GetParent(hwnd) != nullptr ? SendMessageW(GetParent(hwnd), message, wParam, lParam) : 0;
    default:
        if (message == kComboListChosen) {
            Chosen(hwnd, s, static_cast<int>(wParam), lParam != 0);
            return 0;
        }
        return ComboMessage(hwnd, s, message, wParam, lParam);
    }
}

// The comma expression registers the class during static initialisation and then yields true.
// CS_DBLCLKS turns the second of two quick clicks into WM_LBUTTONDBLCLK, so ComboBoxProc must
// treat it like WM_LBUTTONDOWN.
[[maybe_unused]] const bool kRegistered = (RegisterControlClass(L"ComboBox", ComboBoxProc, CS_DBLCLKS), true);

}  // namespace
}  // namespace wren::controls::combobox
