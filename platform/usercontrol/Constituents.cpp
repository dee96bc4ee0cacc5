/*
 * Implements the child controls of a user control over Win32 windows. MakeWindow creates a window,
 * puts ConstituentProc in front of its procedure and records the owner in a per-thread map;
 * messages then pass the owner's handlers and OnWindowMessage before they reach the original
 * procedure. CommandMessage, ScrollMessage and TimerMessage turn notifications into the same On...
 * callbacks. Setters store their value first and then bring the window in line, mostly through
 * Restyle, Fit or Redraw. Positions are twips for callers and pixels for the windows.
 */
#include "platform/usercontrol/Constituents.h"

#include "platform/atl/AtlConnection.h"
#include "platform/atl/AtlHost.h"
#include "platform/automation/VariantConvert.h"
#include "platform/gdi/SystemLook.h"
#include "platform/ole/OleControl.h"
#include "platform/resources/Resources.h"
#include "platform/usercontrol/DropCalendar.h"
#include "platform/usercontrol/RuntimeFunctions.h"
#include "platform/usercontrol/UserControl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace wren {
namespace {

constexpr LONG kErrInvalidValue = kErrInvalidPropertyValue;
constexpr wchar_t kPictureClass[] = L"WrenUserControlPicture";
constexpr wchar_t kDatePickerClass[] = L"WrenUserControlDatePicker";

// The windows of constituents, with the procedures they had before.
struct Subclassed {
    // Null once the constituent has let go of the window; messages then go straight to the
    // original procedure.
    Constituent* owner;
    WNDPROC original;
};

// One map per thread needs no lock, because a window's messages are handled on the thread that
// created it.
std::unordered_map<HWND, Subclassed>& SubclassedWindows()
{
    thread_local std::unordered_map<HWND, Subclassed> windows;
    return windows;
}

SHORT ShiftState()
{
    SHORT shift = 0;
    // The high bit of GetKeyState means the key is down. The state belongs to the message being
    // handled, not to the moment of the call, so a late handler still sees the right modifiers.
    if (GetKeyState(VK_SHIFT) & 0x8000) shift |= kShiftMask;
    if (GetKeyState(VK_CONTROL) & 0x8000) shift |= kCtrlMask;
    if (GetKeyState(VK_MENU) & 0x8000) shift |= kAltMask;
    return shift;
}

LRESULT CALLBACK ConstituentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto& windows = SubclassedWindows();
    const auto found = windows.find(hwnd);
    if (found == windows.end()) return DefWindowProcW(hwnd, message, wParam, lParam);
    // Copied out of the map, because a handler called below may destroy a window and so erase its
    // entry.
    const Subclassed entry = found->second;
    Constituent* c = entry.owner;
    // Takes wParam as an argument, since the key handlers below may have replaced it.
    auto original = [&](WPARAM w) {
        return entry.original != nullptr ? CallWindowProcW(entry.original, hwnd, message, w, lParam)
                                         : DefWindowProcW(hwnd, message, w, lParam);
    };
    // The last message a window receives: its entry is removed and the old procedure put back
    // before the message goes on.
    if (message == WM_NCDESTROY) {
        windows.erase(hwnd);
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(entry.original));
        const LRESULT result = original(wParam);
        // The edit inside a combo box has the same owner as the combo box; the comparison keeps
        // the end of the edit from being taken for the end of the constituent.
        if (c != nullptr && c->hWnd() == hwnd) c->WindowGone();
        return result;
    }
    if (c == nullptr) return original(wParam);
    switch (message) {
    case WM_CHAR:
        if (c->OnKeyPress) {
            // The handler gets the character by reference. Setting it to 0 swallows the key and
            // another value replaces it: a handler that turns 97 into 65 makes the edit receive A
            // for a.
            SHORT key = static_cast<SHORT>(wParam);
            c->OnKeyPress(key);
            if (key == 0) return 0;
            // Going through USHORT stops sign extension: the character 0xFFFD is -3 as a SHORT,
            // and widening that directly would fill the upper bits of wParam with ones.
            wParam = static_cast<USHORT>(key);
        }
        break;
    case WM_KEYDOWN:
    case WM_KEYUP: {
        // Key codes follow the same rule as characters: 0 drops the message, another value is
        // passed on in its place.
        auto& handler = message == WM_KEYDOWN ? c->OnKeyDown : c->OnKeyUp;
        if (handler) {
            SHORT code = static_cast<SHORT>(wParam);
            handler(code, ShiftState());
            if (code == 0) return 0;
            wParam = static_cast<USHORT>(code);
        }
        break;
    }
    case WM_SETFOCUS: {
        // The control takes the focus first, so the handlers below find it with its caret and
        // focus look in place. Its result is the one returned; what OnWindowMessage answers is
        // dropped.
        const LRESULT result = original(wParam);
        LRESULT told = 0;
        (void)c->OnWindowMessage(message, wParam, lParam, &told);  // for a look that shows the focus
        // The parent learns of the focus before OnGotFocus runs. On the way out the order is
        // reversed: OnLostFocus first, then FocusLeft.
        c->Parent().FocusArrived();
        if (c->OnGotFocus) c->OnGotFocus();
        return result;
    }
    case WM_KILLFOCUS: {
        const LRESULT result = original(wParam);
        LRESULT told = 0;
        (void)c->OnWindowMessage(message, wParam, lParam, &told);
        if (c->OnLostFocus) c->OnLostFocus();
        // For WM_KILLFOCUS wParam is the window that gets the focus, null if there is none.
        c->Parent().FocusLeft(reinterpret_cast<HWND>(wParam));
        return result;
    }
    default: break;
    }
    LRESULT result = 0;
    // True means the message is finished and `result` is its answer; false lets the window's own
    // procedure have it.
    if (c->OnWindowMessage(message, wParam, lParam, &result)) return result;
    return original(wParam);
}

// For code that has to run the window's own procedure itself and then act on the outcome. Null if
// the window is not subclassed.
WNDPROC OriginalProcOf(HWND hwnd)
{
    const auto found = SubclassedWindows().find(hwnd);
    return found != SubclassedWindows().end() ? found->second.original : nullptr;
}

// Must not be used twice on one window: ConstituentProc would be recorded as its own original and
// call itself without end. MakeWindow checks the map for child windows for this reason.
void Subclass(HWND hwnd, Constituent* owner)
{
    const auto original =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ConstituentProc)));
    SubclassedWindows()[hwnd] = Subclassed{owner, original};
}

void RegisterOwnClass(const wchar_t* name)
{
    WNDCLASSW cls{};
    // CS_DBLCLKS is needed to receive double-click messages at all; the two redraw styles repaint
    // the whole window when its size changes.
    cls.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    // The class itself has only default behaviour; painting and input come from ConstituentProc,
    // once MakeWindow has put it in.
    cls.lpfnWndProc = &DefWindowProcW;
    cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    cls.lpszClassName = name;
    RegisterClassW(&cls);  // a second registration fails harmlessly
}

RECT PlaceInParent(HWND hwnd)
{
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    // GetWindowRect answers in screen coordinates. Mapping the two corners makes them relative to
    // the direct parent, which is the frame for a constituent inside one.
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ::MapWindowPoints(nullptr, ::GetParent(hwnd), corners, 2);
    return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

COLORREF Rgb(OLE_COLOR color)
{
    // An OLE_COLOR may name a system colour, such as 0x80000005 for the window background, instead
    // of holding red, green and blue. Black remains if it cannot be translated.
    COLORREF rgb = 0;
    OleTranslateColor(color, nullptr, &rgb);
    return rgb;
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

// Clears the bits of `mask` and then sets `bits`, so a caller names the whole group it controls in
// `mask` and the wanted members in `bits`.
void SetStyleBits(HWND hwnd, DWORD mask, DWORD bits)
{
    if (hwnd == nullptr) return;
    SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>((StyleOf(hwnd) & ~mask) | bits));
    // Windows keeps the frame's measurements; SWP_FRAMECHANGED makes it work them out again,
    // without which a changed border would not show.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// A fixed single border (BorderStyle 1) as Appearance draws it: a line when flat (0), a sunken edge
// when 3-D; none without a border.
void SetBorderLook(HWND hwnd, bool border, SHORT appearance, DWORD lineStyle = WS_BORDER)
{
    if (hwnd == nullptr) return;
    // The line and the sunken edge exclude each other: with a border, appearance 0 sets
    // `lineStyle` and clears WS_EX_CLIENTEDGE, another appearance does the reverse, and without a
    // border both are cleared.
    const DWORD line = border && appearance == 0 ? lineStyle : 0;
    if ((StyleOf(hwnd) & lineStyle) != line) SetStyleBits(hwnd, lineStyle, line);
    const auto exStyle = static_cast<DWORD>(::GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
    const DWORD edge = border && appearance != 0 ? WS_EX_CLIENTEDGE : 0;
    if ((exStyle & WS_EX_CLIENTEDGE) != edge) {
        ::SetWindowLongPtrW(hwnd, GWL_EXSTYLE, static_cast<LONG_PTR>((exStyle & ~WS_EX_CLIENTEDGE) | edge));
        ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    // The frame is drawn anew: the window keeps its size, so moving it repaints nothing.
    ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

// A graphical button's face: the bitmap of a bitmap picture, none for null or another picture.
void ShowButtonBitmap(HWND hwnd, IPictureDisp* picture)
{
    if (hwnd == nullptr) return;
    OLE_HANDLE handle = 0;
    CComPtr<IPicture> object;
    SHORT type = PICTYPE_NONE;
    if (picture != nullptr && SUCCEEDED(picture->QueryInterface(IID_IPicture, reinterpret_cast<void**>(&object))) &&
        SUCCEEDED(object->get_Type(&type)) && type == PICTYPE_BITMAP) {
        // The handle still belongs to the picture, so the caller has to hold the picture for as
        // long as the button shows it.
        object->get_Handle(&handle);
    }
    // The style goes with the image: with BS_BITMAP the button draws the bitmap, without it the
    // caption.
    SetStyleBits(hwnd, BS_BITMAP, handle != 0 ? BS_BITMAP : 0);
    ::SendMessageW(hwnd, BM_SETIMAGE, IMAGE_BITMAP, static_cast<LPARAM>(handle));
}

}  // namespace

// ---- Constituent.

Constituent::Constituent(UserControlBase& parent, std::wstring_view name) : m_parent(parent), m_name(name)
{
    // Starts from a copy of the parent's font, so that making this constituent bold leaves the
    // parent alone. If no font can be had, m_font stays null and the font setters do nothing.
    CComPtr<IFontDisp> font;
    CComPtr<IFont> object;
    if (SUCCEEDED(parent.get_Font(&font)) &&
        SUCCEEDED(font->QueryInterface(IID_IFont, reinterpret_cast<void**>(&object)))) {
        object->Clone(&m_font);
    }
}

Constituent::~Constituent()
{
    if (m_hwnd != nullptr && ::IsWindow(m_hwnd)) {
        // DestroyWindow sends messages into ConstituentProc while the derived part of this object
        // is already gone. With the owner cleared they go to the original procedure; WM_NCDESTROY
        // then removes the entries.
        for (auto& [hwnd, entry] : SubclassedWindows()) {
            if (entry.owner == this) entry.owner = nullptr;
        }
        ::DestroyWindow(m_hwnd);
    }
    if (m_brush != nullptr) DeleteObject(m_brush);
    if (m_mouseCursor != nullptr) DestroyIcon(m_mouseCursor);
}

// A window can end without this object's doing, for instance together with its parent, so the
// handle is checked at each use.
HWND Constituent::hWnd() const { return m_hwnd != nullptr && ::IsWindow(m_hwnd) ? m_hwnd : nullptr; }

// Also releases child windows such as a combo box's edit, so that late messages to them no longer
// reach this object. The entries stay until those windows end themselves.
void Constituent::WindowGone()
{
    m_hwnd = nullptr;
    for (auto& [hwnd, entry] : SubclassedWindows()) {
        if (entry.owner == this) entry.owner = nullptr;
    }
}

HWND Constituent::MakeWindow(const wchar_t* className, DWORD style, DWORD exStyle, std::wstring_view text, SIZE pixels)
{
    const HWND parent = m_parent.hWnd();
    // The user control's own window has to exist first. Without it the constituent has no window,
    // and its methods work on the stored values or do nothing.
    if (parent == nullptr) return nullptr;
    // A string_view need not end with a null, which CreateWindowExW relies on.
    const std::wstring caption(text);
    // For a child window the menu argument of CreateWindowExW carries the window's identifier.
    const auto id = static_cast<INT_PTR>(m_parent.Controls.Count() + 1);
    m_hwnd = CreateWindowExW(exStyle, className, caption.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, 0, 0,
                             pixels.cx, pixels.cy, parent, reinterpret_cast<HMENU>(id), nullptr, nullptr);
    if (m_hwnd == nullptr) return nullptr;
    // Only now does ConstituentProc see messages; those sent during creation went to the class's
    // own procedure.
    Subclass(m_hwnd, this);
    PlaceAmongSiblings();
    // A combo box's edit speaks for the combo box.
    for (HWND child = GetWindow(m_hwnd, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (SubclassedWindows().count(child) == 0) Subclass(child, this);
    }
    // A new window draws with the system font until it is sent another one.
    FontChanged();
    return m_hwnd;
}

// Answers for a raw window handle. A window that is not in the map, or whose owner has let go,
// counts as windowed.
bool Constituent::Windowless(HWND hwnd)
{
    const auto found = SubclassedWindows().find(hwnd);
    return found != SubclassedWindows().end() && found->second.owner != nullptr && found->second.owner->m_windowless;
}

// Goes down the z-order from the top and stops at the first windowless sibling. With Edit, Button,
// Label it gives Button, so a window placed after it lands between Button and Label. Without a
// windowed sibling the answer is HWND_TOP, which is just above the windowless ones as well.
HWND Constituent::LastWindowedSibling() const
{
    HWND last = HWND_TOP;
    for (HWND sibling = GetWindow(::GetParent(m_hwnd), GW_CHILD); sibling != nullptr && !Windowless(sibling);
         sibling = GetWindow(sibling, GW_HWNDNEXT)) {
        if (sibling != m_hwnd) last = sibling;
    }
    return last;
}

void Constituent::PlaceAmongSiblings()
{
    // Labels and images have no window of their own in a user control: they lie beneath every
    // windowed constituent, which clip them. A windowed constituent goes just above the first of them.
    if (m_windowless || hWnd() == nullptr) return;
    ::SetWindowPos(m_hwnd, LastWindowedSibling(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Asks the window while there is one, so a size the window was given outside Move is seen too;
// m_place answers otherwise.
float Constituent::Left() const
{
    return TwipsFromPixels(hWnd() != nullptr ? PlaceInParent(m_hwnd).left : m_place.left);
}
float Constituent::Top() const { return TwipsFromPixels(hWnd() != nullptr ? PlaceInParent(m_hwnd).top : m_place.top); }
float Constituent::Width() const
{
    const RECT r = hWnd() != nullptr ? PlaceInParent(m_hwnd) : m_place;
    return TwipsFromPixels(r.right - r.left);
}
float Constituent::Height() const
{
    const RECT r = hWnd() != nullptr ? PlaceInParent(m_hwnd) : m_place;
    return TwipsFromPixels(r.bottom - r.top);
}

void Constituent::SetLeft(float twips) { Move(twips, Top()); }
void Constituent::SetTop(float twips) { Move(Left(), twips); }
void Constituent::SetWidth(float twips) { Move(Left(), Top(), twips); }
// A negative size means keep the present one, hence -1 for the width.
void Constituent::SetHeight(float twips) { Move(Left(), Top(), -1, twips); }

void Constituent::Move(float left, float top, float width, float height)
{
    RECT place = hWnd() != nullptr ? PlaceInParent(m_hwnd) : m_place;
    const int x = PixelsFromTwips(left);
    const int y = PixelsFromTwips(top);
    const int cx = width >= 0 ? PixelsFromTwips(width) : place.right - place.left;
    // FittedHeight may make the height smaller, as a list box does to show whole rows, so Height()
    // can read back less than was put.
    const int cy = height >= 0 && !FixedHeight() ? FittedHeight(PixelsFromTwips(height)) : place.bottom - place.top;
    // Kept up to date beside the window, so that a constituent without a window still has a place.
    m_place = RECT{x, y, x + cx, y + cy};
    if (hWnd() != nullptr) {
        UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
        // A combo box keeps its height (its field's; the window's height is the dropped list's).
        if (FixedHeight()) flags |= SWP_NOSIZE;
        ::SetWindowPos(m_hwnd, nullptr, x, y, cx, cy, flags);
        // The call above left the size alone because of SWP_NOSIZE, so a new width is set here on
        // its own, together with the height the window really has.
        if (FixedHeight() && width >= 0) {
            RECT r{};
            ::GetWindowRect(m_hwnd, &r);
            ::SetWindowPos(m_hwnd, nullptr, 0, 0, cx, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
}

void Constituent::SetVisible(bool visible)
{
    // The flag is kept even without a window, because CanTakeFocus goes by the stored flags.
    m_visible = visible;
    if (hWnd() != nullptr) ::ShowWindow(m_hwnd, visible ? SW_SHOW : SW_HIDE);
}

void Constituent::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    if (hWnd() != nullptr) ::EnableWindow(m_hwnd, enabled ? TRUE : FALSE);
}

void Constituent::SetBackColor(OLE_COLOR color)
{
    m_backColor = color;
    Redraw();
}

void Constituent::SetForeColor(OLE_COLOR color)
{
    m_foreColor = color;
    Redraw();
}

HBRUSH Constituent::ControlColor(HDC dc)
{
    // The brush is made again only when the colour has changed. It stays the constituent's own:
    // the caller must not delete it, and it lasts until a call after the next colour change.
    if (m_brush == nullptr || m_brushColor != m_backColor) {
        if (m_brush != nullptr) DeleteObject(m_brush);
        m_brush = CreateSolidBrush(Rgb(m_backColor));
        m_brushColor = m_backColor;
    }
    SetTextColor(dc, Rgb(m_foreColor));
    SetBkColor(dc, Rgb(m_backColor));
    return m_brush;
}

bool Constituent::OnWindowMessage(UINT message, WPARAM, LPARAM lParam, LRESULT* result)
{
    // The standard pointers by MousePointer value (1 to 15).
    static const std::array<LPCWSTR, 16> kPointers = {
        nullptr,      IDC_ARROW,  IDC_CROSS,   IDC_IBEAM, IDC_ARROW, IDC_SIZEALL,     IDC_SIZENESW, IDC_SIZENS,
        IDC_SIZENWSE, IDC_SIZEWE, IDC_UPARROW, IDC_WAIT,  IDC_NO,    IDC_APPSTARTING, IDC_HELP,     IDC_SIZEALL};
    constexpr SHORT kCustomPointer = 99;
    // Only over the client area, so that borders and scroll bars keep their own pointers. Value 0
    // is left out and falls through to the window's default pointer.
    if (message == WM_SETCURSOR && LOWORD(lParam) == HTCLIENT && m_mousePointer > 0 &&
        m_mousePointer < static_cast<SHORT>(kPointers.size())) {
        ::SetCursor(::LoadCursorW(nullptr, kPointers[static_cast<std::size_t>(m_mousePointer)]));
        *result = TRUE;
        return true;
    }
    if (message == WM_SETCURSOR && LOWORD(lParam) == HTCLIENT && m_mousePointer == kCustomPointer && m_mouseIcon) {
        // The cursor is made at the first need and kept until putref_MouseIcon drops it. If the
        // picture cannot be turned into a cursor, the window's own pointer shows.
        if (m_mouseCursor == nullptr) m_mouseCursor = CreateCursorFromPicture(CComQIPtr<IPicture>(m_mouseIcon));
        if (m_mouseCursor != nullptr) {
            ::SetCursor(m_mouseCursor);
            *result = TRUE;
            return true;
        }
    }
    // Reported but not consumed: false lets the window do its own work on a double-click, such as
    // selecting a word in an edit.
    if (message == WM_LBUTTONDBLCLK && OnDblClick) OnDblClick();
    return false;
}

bool Constituent::CanTakeFocus() const { return m_tabStop && m_visible && m_enabled; }

void Constituent::SetTabStop(bool tabStop)
{
    m_tabStop = tabStop;
    if (m_hwnd == nullptr) return;
    const LONG style = ::GetWindowLongW(m_hwnd, GWL_STYLE);
    ::SetWindowLongW(m_hwnd, GWL_STYLE, tabStop ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
}

// Only marks the window as in need of painting, with its children, so the edit of a combo box is
// covered. Refresh also forces the painting to happen at once.
void Constituent::Redraw() const
{
    if (hWnd() != nullptr) ::RedrawWindow(m_hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

std::wstring Constituent::WindowText() const
{
    if (hWnd() == nullptr) return std::wstring();
    // One character more for the null that GetWindowTextW writes. The length asked for beforehand
    // may be larger than the real one, so the string is then cut to the count copied.
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(m_hwnd)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(m_hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

void Constituent::SetWindowTextTo(std::wstring_view text)
{
    if (hWnd() == nullptr) return;
    const std::wstring copy(text);
    ::SetWindowTextW(m_hwnd, copy.c_str());
    // The new text may need another size, as for a label with AutoSize.
    Fit();
    Redraw();
}

// The handle belongs to the font object and must not be deleted by the caller. Without a font it
// is null, which WM_SETFONT takes as the system font.
HFONT Constituent::FontHandle() const
{
    HFONT font = nullptr;
    if (m_font) m_font->get_hFont(&font);
    return font;
}

// To be called after each change to m_font, because a font object with other properties can give
// another handle, and the window draws with the one it was last sent.
void Constituent::FontChanged()
{
    if (hWnd() != nullptr) ::SendMessageW(m_hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), TRUE);
    Fit();
}

HRESULT Constituent::get_Font(IFontDisp** font) const
{
    if (font == nullptr) return E_POINTER;
    *font = nullptr;
    return m_font ? m_font->QueryInterface(IID_IFontDisp, reinterpret_cast<void**>(font)) : S_OK;
}

HRESULT Constituent::putref_Font(IFontDisp* font)
{
    if (font == nullptr) return Err().Raise(kErrInvalidValue, m_name);
    CComPtr<IFont> object;
    const HRESULT hr = font->QueryInterface(IID_IFont, reinterpret_cast<void**>(&object));
    if (FAILED(hr)) return hr;
    // Kept as given and not copied, unlike in the constructor: the caller and this constituent
    // then share the one font object.
    m_font = object;
    FontChanged();
    return S_OK;
}

std::wstring Constituent::FontName() const
{
    CComBSTR name;
    if (m_font) m_font->get_Name(&name);
    // An empty BSTR may be a null pointer, so the pointer is checked before the string is built.
    return std::wstring(name.m_str ? name.m_str : L"", name.Length());
}

void Constituent::SetFontName(std::wstring_view name)
{
    if (!m_font) return;
    CComBSTR text(static_cast<int>(name.size()), name.data());
    m_font->put_Name(text);
    FontChanged();
}

float Constituent::FontSize() const
{
    CY size{};
    if (m_font) m_font->get_Size(&size);
    // A CY counts ten-thousandths: 8.25 points are held as 82500.
    return static_cast<float>(size.int64 / 10000.0);
}

void Constituent::SetFontSize(float points)
{
    if (!m_font) return;
    CY size{};
    // Rounded, because a product such as 82499.99 would lose a unit if it were cut off.
    size.int64 = std::llround(points * 10000.0);
    m_font->put_Size(size);
    FontChanged();
}

// Writes the getter and setter of one yes-or-no font property. Without a font the getter gives
// false and the setter does nothing; with one, the setter sends the changed font to the window.
#define WREN_FONT_FLAG(Getter, Setter, get, put) \
    bool Constituent::Getter() const             \
    {                                            \
        BOOL flag = FALSE;                       \
        if (m_font) m_font->get(&flag);          \
        return flag != FALSE;                    \
    }                                            \
    void Constituent::Setter(bool value)         \
    {                                            \
        if (!m_font) return;                     \
        m_font->put(value ? TRUE : FALSE);       \
        FontChanged();                           \
    }
WREN_FONT_FLAG(FontBold, SetFontBold, get_Bold, put_Bold)
WREN_FONT_FLAG(FontItalic, SetFontItalic, get_Italic, put_Italic)
WREN_FONT_FLAG(FontUnderline, SetFontUnderline, get_Underline, put_Underline)
WREN_FONT_FLAG(FontStrikethru, SetFontStrikethru, get_Strikethrough, put_Strikethrough)
#undef WREN_FONT_FLAG

SHORT Constituent::TabIndex() const
{
    for (std::size_t i = 0; i < m_parent.Controls.Count(); ++i) {
        if (m_parent.Controls.Item(i) == this) return static_cast<SHORT>(i);
    }
    return 0;
}

void Constituent::SetTabIndex(SHORT index)
{
    // The tab order is the windows' order among their siblings.
    if (hWnd() == nullptr) return;
    // Within its layer: windowed constituents stay above the windowless ones.
    HWND after = m_windowless ? LastWindowedSibling() : HWND_TOP;
    SHORT position = 0;
    for (HWND sibling = GetWindow(::GetParent(m_hwnd), GW_CHILD); sibling != nullptr && position < index;
         sibling = GetWindow(sibling, GW_HWNDNEXT)) {
        // Counts only siblings of the same layer and passes over the window itself. With A, B and
        // C beside it, index 2 ends with `after` at B, so the window goes between B and C; index 0
        // leaves it in front of A, and an index past the end puts it behind C.
        if (sibling == m_hwnd || Windowless(sibling) != m_windowless) continue;
        after = sibling;
        ++position;
    }
    ::SetWindowPos(m_hwnd, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Constituent::SetFocus()
{
    if (hWnd() != nullptr) ::SetFocus(m_hwnd);
}

void Constituent::Refresh()
{
    if (hWnd() != nullptr) {
        Redraw();
        ::UpdateWindow(m_hwnd);
    }
}

void Constituent::ZOrder(int position)
{
    if (hWnd() == nullptr) return;
    // Front and back of the constituent's own layer.
    HWND after = position == 0 ? HWND_TOP : HWND_BOTTOM;
    // The border between the layers is both the front for a windowless constituent and the back
    // for a windowed one. The other two cases are the real top and bottom.
    if (m_windowless == (position == 0)) after = LastWindowedSibling();
    ::SetWindowPos(m_hwnd, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

HRESULT Constituent::SetContainer(Frame* frame)
{
    // Goes outward from the new frame. Meeting this constituent on the way would mean putting a
    // frame inside itself, directly or through other frames, so that is refused.
    for (const Constituent* outer = frame; outer != nullptr; outer = outer->m_container) {
        if (outer == this) return Err().Raise(kErrInvalidValue, m_name);
    }
    if (frame == m_container) return S_OK;
    const HWND parent = frame != nullptr ? frame->hWnd() : m_parent.hWnd();
    // Checked before anything is changed, so a refusal leaves the constituent where it was.
    if (hWnd() != nullptr && parent == nullptr) return Err().Raise(kErrInvalidValue, m_name);
    // Read before SetParent, since the place is measured from the current parent. The numbers are
    // then applied in the new one: a constituent 1500 twips from the left of the user control ends
    // 1500 twips from the left of the frame.
    const float left = Left();
    const float top = Top();
    m_container = frame;
    if (hWnd() != nullptr) {
        ::SetParent(m_hwnd, parent);
        PlaceAmongSiblings();
        Move(left, top);
        Redraw();
    }
    return S_OK;
}

HRESULT Constituent::get_MouseIcon(IPictureDisp** icon) const
{
    if (icon == nullptr) return E_POINTER;
    return m_mouseIcon.CopyTo(icon);
}

void Constituent::putref_MouseIcon(IPictureDisp* icon)
{
    m_mouseIcon = icon;
    // The cursor was made from the old icon; the next WM_SETCURSOR makes one from the new icon.
    if (m_mouseCursor != nullptr) DestroyIcon(m_mouseCursor);
    m_mouseCursor = nullptr;
}

HRESULT Constituent::get_DragIcon(IPictureDisp** icon) const
{
    if (icon == nullptr) return E_POINTER;
    return m_dragIcon.CopyTo(icon);
}

// ---- Label.

Label::Label(UserControlBase& parent, std::wstring_view name) : Constituent(parent, name)
{
    m_tabStop = false;
    // Has to be set before MakeWindow, whose PlaceAmongSiblings reads it to decide on the layer.
    m_windowless = true;
    // Without SS_NOTIFY a static window sends no STN_CLICKED, and the label would have no Click.
    MakeWindow(L"Static", SS_LEFT | SS_NOTIFY, 0, {}, SIZE{100, 17});
}

void Label::SetCaption(std::wstring_view caption) { SetWindowTextTo(caption); }

void Label::Restyle()
{
    // Indexed by Alignment: 0 left, 1 right, 2 centre. Right-to-left swaps the first two, so
    // Alignment 1 then gives SS_LEFT.
    static constexpr std::array<DWORD, 3> kAlign = {SS_LEFT, SS_RIGHT, SS_CENTER};
    static constexpr std::array<DWORD, 3> kAlignRightToLeft = {SS_RIGHT, SS_LEFT, SS_CENTER};
    const auto alignment = static_cast<std::size_t>(std::clamp<SHORT>(m_alignment, 0, 2));
    const DWORD align = (m_rightToLeft ? kAlignRightToLeft : kAlign)[alignment];
    // The kinds of a static window are numbers in the low bits and not separate flags, so the
    // whole type field is cleared before the new kind goes in. SS_NOPREFIX shows an ampersand as
    // itself instead of an underline.
    SetStyleBits(m_hwnd, SS_TYPEMASK | SS_NOPREFIX, align | (m_useMnemonic ? 0 : SS_NOPREFIX));
    SetBorderLook(m_hwnd, m_borderStyle == 1, m_appearance);
    Fit();
    Redraw();
}

void Label::SetAppearance(SHORT appearance)
{
    m_appearance = appearance;
    Restyle();
}

void Label::SetRightToLeft(bool rightToLeft)
{
    m_rightToLeft = rightToLeft;
    Restyle();
}

void Label::SetUseMnemonic(bool use)
{
    m_useMnemonic = use;
    Restyle();
}

void Label::SetAlignment(SHORT alignment)
{
    m_alignment = alignment;
    Restyle();
}

void Label::SetBorderStyle(SHORT style)
{
    m_borderStyle = style;
    Restyle();
}

void Label::SetBackStyle(SHORT style)
{
    m_backStyle = style;
    // The back style is used only when ControlColor is asked for a brush, so a repaint is enough
    // to apply it.
    Redraw();
}

void Label::SetAutoSize(bool autoSize)
{
    m_autoSize = autoSize;
    Fit();
}

void Label::SetWordWrap(bool wordWrap)
{
    m_wordWrap = wordWrap;
    Fit();
}

void Label::Fit()
{
    if (!m_autoSize || hWnd() == nullptr) return;
    const std::wstring text = WindowText();
    HDC dc = ::GetDC(m_hwnd);
    HGDIOBJ old = SelectObject(dc, FontHandle());
    const RECT place = PlaceInParent(m_hwnd);
    // One pixel of border on each side, which the measured text does not include.
    const int border = m_borderStyle == 1 ? 2 : 0;
    // With WordWrap the text is measured at the present width, so more text makes the label
    // taller. Without it the width comes from the text.
    RECT r{0, 0, m_wordWrap ? place.right - place.left - border : 0, 0};
    // These flags have to agree with how the label draws: an ampersand taken as a mnemonic has no
    // width of its own, one shown as text has.
    const UINT flags = DT_CALCRECT | (m_useMnemonic ? 0 : DT_NOPREFIX) | (m_wordWrap ? DT_WORDBREAK : 0);
    // An empty text would measure no height at all; the height of one line of the font is used
    // instead.
    if (text.empty()) {
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        r.bottom = metrics.tmHeight;
    } else {
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, flags);
    }
    // The label's font must not stay selected in the device context when that is given back.
    SelectObject(dc, old);
    ::ReleaseDC(m_hwnd, dc);
    ::SetWindowPos(m_hwnd, nullptr, 0, 0, (r.right - r.left) + border, (r.bottom - r.top) + border,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HBRUSH Label::ControlColor(HDC dc)
{
    // Called for a transparent label too, because it also sets the text colour.
    HBRUSH brush = Constituent::ControlColor(dc);
    // BackStyle 0: the label paints with the user control's own background, so it looks
    // transparent.
    if (m_backStyle == 0) {
        SetBkMode(dc, TRANSPARENT);
        return m_parent.BackgroundBrush();
    }
    return brush;
}

void Label::CommandMessage(WORD code)
{
    if (code == STN_CLICKED && OnClick) OnClick();
    if (code == STN_DBLCLK && OnDblClick) OnDblClick();
}

// ---- TextBox.

TextBox::TextBox(UserControlBase& parent, std::wstring_view name, bool multiLine, SHORT scrollBars)
    : Constituent(parent, name), m_multiLine(multiLine)
{
    m_backColor = kOleWindow;
    m_foreColor = kOleWindowText;
    DWORD style = WS_TABSTOP | ES_AUTOHSCROLL;
    // Without ES_AUTOHSCROLL a multi-line edit wraps its lines, and ES_WANTRETURN lets Return
    // start a new one.
    if (multiLine) style = WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
    // Bit 1 is the horizontal bar, bit 2 the vertical one, and 3 gives both. A horizontal bar
    // brings ES_AUTOHSCROLL back, so lines no longer wrap.
    if (scrollBars & 1) style |= WS_HSCROLL | ES_AUTOHSCROLL;
    if (scrollBars & 2) style |= WS_VSCROLL;
    MakeWindow(L"Edit", style, WS_EX_CLIENTEDGE, {}, SIZE{100, 21});
}

void TextBox::SetText(std::wstring_view text)
{
    // CommandMessage counts the edit's reports of a change. A multi-line edit sends none when its
    // text is set from code, so an unmoved counter means OnChange has still to be raised here; a
    // moved one means it has been.
    const int before = m_changes;
    // Compared before the put, while the window still holds the old text.
    const bool differs = text != WindowText();
    SetWindowTextTo(text);
    // A put that changed the text is a change, whether or not the edit reported it.
    if (differs && m_changes == before && OnChange) OnChange();
}

void TextBox::SetMaxLength(LONG length)
{
    // A negative length becomes 0, which EM_LIMITTEXT takes as the largest length an edit allows.
    // The limit is for typing; text put from code may be longer.
    m_maxLength = std::max<LONG>(0, length);
    if (hWnd() != nullptr) ::SendMessageW(m_hwnd, EM_LIMITTEXT, static_cast<WPARAM>(m_maxLength), 0);
}

void TextBox::SetPasswordChar(wchar_t mask)
{
    m_passwordChar = mask;
    // A mask of 0 makes the edit show the characters themselves.
    if (hWnd() != nullptr) ::SendMessageW(m_hwnd, EM_SETPASSWORDCHAR, static_cast<WPARAM>(mask), 0);
}

void TextBox::SetLocked(bool locked)
{
    m_locked = locked;
    if (hWnd() != nullptr) ::SendMessageW(m_hwnd, EM_SETREADONLY, locked ? TRUE : FALSE, 0);
}

LONG TextBox::SelStart() const
{
    DWORD start = 0;
    if (hWnd() != nullptr) ::SendMessageW(m_hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    return static_cast<LONG>(start);
}

void TextBox::SetSelStart(LONG start)
{
    // Start and end are equal, so the selection becomes empty. Code that wants to select a range
    // has to set SelStart first and SelLength after it.
    if (hWnd() != nullptr) ::SendMessageW(m_hwnd, EM_SETSEL, static_cast<WPARAM>(start), start);
}

LONG TextBox::SelLength() const
{
    DWORD start = 0;
    DWORD end = 0;
    if (hWnd() != nullptr) {
        ::SendMessageW(m_hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    }
    return static_cast<LONG>(end - start);
}

void TextBox::SetSelLength(LONG length)
{
    // The start stays where it is and only the end moves.
    const LONG start = SelStart();
    if (hWnd() != nullptr) ::SendMessageW(m_hwnd, EM_SETSEL, static_cast<WPARAM>(start), start + length);
}

std::wstring TextBox::SelText() const
{
    const std::wstring text = WindowText();
    // substr throws for a start beyond the end of the string, so the start is held within the
    // text. A length that runs over the end is cut by substr itself.
    const auto start = static_cast<std::size_t>(std::min<LONG>(SelStart(), static_cast<LONG>(text.size())));
    return text.substr(start, static_cast<std::size_t>(SelLength()));
}

void TextBox::SetSelText(std::wstring_view text)
{
    const std::wstring copy(text);
    // TRUE lets the user undo the replacement. With an empty selection the text goes in at the
    // caret.
    if (hWnd() != nullptr) ::SendMessageW(m_hwnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(copy.c_str()));
}

void TextBox::SetAlignment(SHORT alignment)
{
    m_alignment = alignment;
    Restyle();
}

void TextBox::SetBorderStyle(SHORT style)
{
    m_borderStyle = style;
    Restyle();
}

void TextBox::SetAppearance(SHORT appearance)
{
    m_appearance = appearance;
    Restyle();
}

void TextBox::SetRightToLeft(bool rightToLeft)
{
    m_rightToLeft = rightToLeft;
    Restyle();
}

void TextBox::Restyle()
{
    static constexpr std::array<DWORD, 3> kAlign = {ES_LEFT, ES_RIGHT, ES_CENTER};
    static constexpr std::array<DWORD, 3> kAlignRightToLeft = {ES_RIGHT, ES_LEFT, ES_CENTER};
    const auto alignment = static_cast<std::size_t>(std::clamp<SHORT>(m_alignment, 0, 2));
    // Chosen as for a label: a right-to-left box swaps left and right and keeps centre.
    const DWORD align = (m_rightToLeft ? kAlignRightToLeft : kAlign)[alignment];
    if ((StyleOf(m_hwnd) & (ES_LEFT | ES_RIGHT | ES_CENTER)) != align) {
        SetStyleBits(m_hwnd, ES_LEFT | ES_RIGHT | ES_CENTER, align);
    }
    SetBorderLook(m_hwnd, m_borderStyle == 1, m_appearance);
}

void TextBox::CommandMessage(WORD code)
{
    if (code == EN_CHANGE) {
        // Counted even if there is no handler, because SetText goes by the number.
        ++m_changes;
        if (OnChange) OnChange();
    }
}

HBRUSH TextBox::ControlColor(HDC dc) { return Constituent::ControlColor(dc); }

bool TextBox::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message != WM_LBUTTONUP) return Constituent::OnWindowMessage(message, wParam, lParam, result);
    // The edit places the caret and ends its selection first, so Click sees where the user clicked.
    const WNDPROC original = OriginalProcOf(m_hwnd);
    *result = original != nullptr ? CallWindowProcW(original, m_hwnd, message, wParam, lParam)
                                  : DefWindowProcW(m_hwnd, message, wParam, lParam);
    // The true below matters as much as the order: with false, ConstituentProc would run the
    // edit's own procedure a second time.
    if (OnClick) OnClick();
    return true;
}

// ---- Lists.

ListConstituent::ListConstituent(UserControlBase& parent, std::wstring_view name, bool combo, bool sorted)
    : Constituent(parent, name), m_combo(combo), m_sorted(sorted)
{
    // No window is made here; the combo box and the list box each make their own. The methods
    // below pick the CB_ or the LB_ message by m_combo, so both kinds share one implementation.
    m_integralHeight = true;
    m_backColor = kOleWindow;
    m_foreColor = kOleWindowText;
}

void ListConstituent::AddItem(std::wstring_view item, LONG index)
{
    if (hWnd() == nullptr) return;
    const std::wstring text(item);
    const UINT add = m_combo ? CB_ADDSTRING : LB_ADDSTRING;
    const UINT insert = m_combo ? CB_INSERTSTRING : LB_INSERTSTRING;
    // A negative index adds: at the end, or in its sorted place if the list sorts. An index given
    // inserts exactly there, also in a sorted list.
    const LRESULT at =
        index < 0 ? ::SendMessageW(m_hwnd, add, 0, reinterpret_cast<LPARAM>(text.c_str()))
                  : ::SendMessageW(m_hwnd, insert, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.c_str()));
    m_newIndex = static_cast<LONG>(at);
    // An insertion can move the selected row. Reading it again keeps SelectionChanged from later
    // taking the shifted number for a new choice.
    m_lastIndex = ListIndex();
}

HRESULT ListConstituent::RemoveItem(LONG index)
{
    // Without a window ListCount is 0, so every index is refused here before a message is sent.
    if (index < 0 || index >= ListCount()) return Err().Raise(kErrInvalidProcedureCall, m_name);
    ::SendMessageW(m_hwnd, m_combo ? CB_DELETESTRING : LB_DELETESTRING, static_cast<WPARAM>(index), 0);
    // Removing the selected row leaves no selection, and this records it without raising Click.
    m_lastIndex = ListIndex();
    return S_OK;
}

void ListConstituent::Clear()
{
    if (hWnd() != nullptr) ::SendMessageW(m_hwnd, m_combo ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
    m_lastIndex = -1;
}

std::wstring ListConstituent::List(LONG index) const
{
    if (hWnd() == nullptr || index < 0 || index >= ListCount()) return std::wstring();
    const LRESULT length =
        ::SendMessageW(m_hwnd, m_combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    // The message copies the text with its ending null, so the buffer needs one character more. An
    // error length of -1 is treated as 0.
    std::wstring text(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, L'\0');
    ::SendMessageW(m_hwnd, m_combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(index),
                   reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(std::max<LRESULT>(length, 0)));
    return text;
}

LONG ListConstituent::ListCount() const
{
    return hWnd() != nullptr ? static_cast<LONG>(::SendMessageW(m_hwnd, m_combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0)) : 0;
}

LONG ListConstituent::ListIndex() const
{
    return hWnd() != nullptr ? static_cast<LONG>(::SendMessageW(m_hwnd, m_combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0))
                             : -1;
}

HRESULT ListConstituent::SetListIndex(LONG index)
{
    // -1 is allowed and clears the selection.
    if (index < -1 || index >= ListCount()) return Err().Raise(kErrInvalidValue, m_name);
    ::SendMessageW(m_hwnd, m_combo ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // Selecting by message sends the parent no notification, so the change is looked for here and
    // raises Click just as a user's choice does.
    SelectionChanged();
    return S_OK;
}

void ListConstituent::SelectionChanged()
{
    const LONG index = ListIndex();
    // Goes on only if the row is another than the last one known, so choosing the selected row
    // again raises nothing. m_lastIndex is stored before OnClick, and a handler that sets the same
    // row again therefore ends here.
    if (index == m_lastIndex) return;
    m_lastIndex = index;
    if (OnClick) OnClick();
}

LONG ListConstituent::ItemData(LONG index) const
{
    if (hWnd() == nullptr) return 0;
    return static_cast<LONG>(
        ::SendMessageW(m_hwnd, m_combo ? CB_GETITEMDATA : LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

void ListConstituent::SetItemData(LONG index, LONG data)
{
    if (hWnd() != nullptr) {
        ::SendMessageW(m_hwnd, m_combo ? CB_SETITEMDATA : LB_SETITEMDATA, static_cast<WPARAM>(index), data);
    }
}

LONG ListConstituent::TopIndex() const
{
    return hWnd() != nullptr
               ? static_cast<LONG>(::SendMessageW(m_hwnd, m_combo ? CB_GETTOPINDEX : LB_GETTOPINDEX, 0, 0))
               : 0;
}

void ListConstituent::SetTopIndex(LONG index)
{
    if (hWnd() != nullptr) {
        ::SendMessageW(m_hwnd, m_combo ? CB_SETTOPINDEX : LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
    }
}

ComboBox::ComboBox(UserControlBase& parent, std::wstring_view name, SHORT style, bool sorted)
    : ListConstituent(parent, name, true, sorted), m_style(style)
{
    // Style 2 can only be chosen from. Other styles get an edit field with a list below it.
    const DWORD kind = style == 2 ? CBS_DROPDOWNLIST : CBS_DROPDOWN;
    MakeWindow(L"ComboBox", WS_TABSTOP | WS_VSCROLL | CBS_AUTOHSCROLL | CBS_HASSTRINGS | kind | (sorted ? CBS_SORT : 0),
               0, {}, SIZE{100, 150});
}

void ComboBox::SetText(std::wstring_view text)
{
    if (m_style == 2) {
        // A drop-down list shows only its items: the text chooses the item of that text.
        const std::wstring copy(text);
        // -1 starts the search at the first item. The whole text has to match, but upper and lower
        // case count as equal.
        const LRESULT at =
            ::SendMessageW(m_hwnd, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(copy.c_str()));
        // A text that no item has leaves the selection as it was.
        if (at >= 0) (void)SetListIndex(static_cast<LONG>(at));
        return;
    }
    SetWindowTextTo(text);
}

void ComboBox::CommandMessage(WORD code)
{
    switch (code) {
    case CBN_SELCHANGE: SelectionChanged(); break;
    case CBN_EDITCHANGE:
        // Raised for typing in the field; choosing an item arrives as CBN_SELCHANGE and raises
        // Click instead.
        if (OnChange) OnChange();
        break;
    case CBN_DROPDOWN:
        if (OnDropDown) OnDropDown();
        break;
    default: break;
    }
}

HBRUSH ComboBox::ControlColor(HDC dc) { return Constituent::ControlColor(dc); }

ListBox::ListBox(UserControlBase& parent, std::wstring_view name, bool sorted, bool integralHeight)
    : ListConstituent(parent, name, false, sorted)
{
    m_integralHeight = integralHeight;
    // The window keeps any height; the constituent cuts it to whole rows (FittedHeight).
    MakeWindow(L"ListBox", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | (sorted ? LBS_SORT : 0),
               WS_EX_CLIENTEDGE, {}, SIZE{100, 80});
    // Applies the rule to the first height of 80 pixels as well. The height is put again and Move
    // passes it through FittedHeight.
    if (integralHeight && hWnd() != nullptr) Move(Left(), Top(), -1, Height());
}

int ListBox::FittedHeight(int pixels) const
{
    if (!m_integralHeight || hWnd() == nullptr) return pixels;
    const auto row = static_cast<int>(::SendMessageW(m_hwnd, LB_GETITEMHEIGHT, 0, 0));
    // Without a usable row height there is nothing to divide by, so the height is left as asked
    // for.
    if (row <= 0) return pixels;
    RECT window{};
    RECT client{};
    ::GetWindowRect(m_hwnd, &window);
    ::GetClientRect(m_hwnd, &client);
    // What the border takes from the height: the window's height less that of its client area.
    const int edges = (window.bottom - window.top) - (client.bottom - client.top);
    // Rows are rounded down, but one always fits. For 80 pixels with edges of 4 and rows of 16,
    // (80 - 4) / 16 gives 4 rows and a height of 68; cutting 68 again gives 68, so repeated calls
    // do not shrink the list.
    const int rows = std::max(1, (pixels - edges) / row);
    return rows * row + edges;
}

void ListBox::FontChanged()
{
    Constituent::FontChanged();
    // The rows follow the font: the height is cut again.
    if (m_integralHeight && hWnd() != nullptr) Move(Left(), Top(), -1, Height());
}

void ListBox::CommandMessage(WORD code)
{
    if (code == LBN_SELCHANGE) SelectionChanged();
    if (code == LBN_DBLCLK && OnDblClick) OnDblClick();
}

HBRUSH ListBox::ControlColor(HDC dc) { return Constituent::ControlColor(dc); }

// ---- Buttons.

CheckBox::CheckBox(UserControlBase& parent, std::wstring_view name, SHORT style)
    : Constituent(parent, name), m_style(style)
{
    // Three states, so that Value 2 shows grayed; clicks toggle between 0 and 1 (CommandMessage).
    MakeWindow(L"Button", WS_TABSTOP | BS_3STATE | (style == 1 ? BS_PUSHLIKE : 0), 0, {}, SIZE{100, 17});
}

HRESULT CheckBox::SetValue(SHORT value)
{
    if (value < 0 || value > 2) return Err().Raise(kErrInvalidValue, m_name);
    // The same value again is no change and raises nothing. A new value raises Click whether code
    // or the user set it, since CommandMessage comes through here too.
    if (value == m_value) return S_OK;
    // Stored before ShowPicture, which chooses its picture by the value, and before the handler,
    // which may read it.
    m_value = value;
    if (hWnd() != nullptr) ::SendMessageW(m_hwnd, BM_SETCHECK, static_cast<WPARAM>(value), 0);
    ShowPicture();
    if (OnClick) OnClick();
    return S_OK;
}

void CheckBox::SetAlignment(SHORT alignment)
{
    m_alignment = alignment;
    Restyle();
}

void CheckBox::SetAppearance(SHORT appearance)
{
    m_appearance = appearance;
    Restyle();
}

void CheckBox::SetRightToLeft(bool rightToLeft)
{
    m_rightToLeft = rightToLeft;
    Restyle();
}

void CheckBox::Restyle()
{
    // Alignment 1 puts the box at the right and right-to-left mirrors that. The box is at the
    // right for 1 without right-to-left or 0 with it, and at the left otherwise.
    const bool boxRight = (m_alignment == 1) != m_rightToLeft;
    // BS_CENTER is BS_LEFT and BS_RIGHT together, so clearing it removes an earlier BS_RIGHT as
    // well.
    SetStyleBits(m_hwnd, BS_LEFTTEXT | BS_CENTER | BS_FLAT,
                 (boxRight ? BS_LEFTTEXT : 0) | (m_rightToLeft ? BS_RIGHT : 0) | (m_appearance == 0 ? BS_FLAT : 0));
}

HRESULT CheckBox::get_Picture(IPictureDisp** picture) const
{
    if (picture == nullptr) return E_POINTER;
    return m_picture.CopyTo(picture);
}

HRESULT CheckBox::putref_Picture(IPictureDisp* picture)
{
    m_picture = picture;
    ShowPicture();
    return S_OK;
}

HRESULT CheckBox::get_DownPicture(IPictureDisp** picture) const
{
    if (picture == nullptr) return E_POINTER;
    return m_downPicture.CopyTo(picture);
}

HRESULT CheckBox::putref_DownPicture(IPictureDisp* picture)
{
    m_downPicture = picture;
    ShowPicture();
    return S_OK;
}

HRESULT CheckBox::get_DisabledPicture(IPictureDisp** picture) const
{
    if (picture == nullptr) return E_POINTER;
    return m_disabledPicture.CopyTo(picture);
}

void CheckBox::ShowPicture()
{
    // Style 1 is the graphical check box. In another style the picture is kept but not shown.
    if (m_style != 1) return;
    // The down picture needs both Value 1 and a picture that was set; in other cases, Value 2
    // included, the normal picture shows.
    ShowButtonBitmap(m_hwnd, m_value == 1 && m_downPicture ? m_downPicture.p : m_picture.p);
}

void CheckBox::CommandMessage(WORD code)
{
    // The window does not change its own check, so the value is worked out here: 1 becomes 0, and
    // both 0 and a grayed 2 become 1.
    if (code == BN_CLICKED) (void)SetValue(m_value == 1 ? 0 : 1);
}

OptionButton::OptionButton(UserControlBase& parent, std::wstring_view name, SHORT style)
    : Constituent(parent, name), m_style(style)
{
    // BS_RADIOBUTTON leaves the check mark to this code; Windows neither sets it on a click nor
    // clears the others of the group.
    MakeWindow(L"Button", WS_TABSTOP | BS_RADIOBUTTON | (style == 1 ? BS_PUSHLIKE : 0), 0, {}, SIZE{100, 17});
}

void OptionButton::Show(bool value)
{
    if (hWnd() != nullptr) ::SendMessageW(m_hwnd, BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
}

void OptionButton::SetValue(bool value)
{
    if (value == m_value) return;
    // Stored before the parent and the handler are called, so a put of the same value from within
    // them returns at once.
    m_value = value;
    Show(value);
    if (value) {
        // The parent hears of the choice before Click is raised. Turning a button off tells nobody
        // and raises nothing.
        m_parent.OptionChosen(this);
        if (OnClick) OnClick();
    }
}

HRESULT OptionButton::get_Picture(IPictureDisp** picture) const
{
    if (picture == nullptr) return E_POINTER;
    return m_picture.CopyTo(picture);
}

HRESULT OptionButton::putref_Picture(IPictureDisp* picture)
{
    m_picture = picture;
    if (m_style == 1) ShowButtonBitmap(m_hwnd, picture);
    return S_OK;
}

void OptionButton::CommandMessage(WORD code)
{
    if (code != BN_CLICKED) return;
    // A click on a button that is already chosen keeps the value and still raises Click.
    if (!m_value) {
        SetValue(true);
    } else {
        Show(true);  // the window's own click may have cleared its check
        if (OnClick) OnClick();
    }
}

CommandButton::CommandButton(UserControlBase& parent, std::wstring_view name, SHORT style)
    : Constituent(parent, name), m_style(style)
{
    MakeWindow(L"Button", WS_TABSTOP | BS_PUSHBUTTON, 0, {}, SIZE{75, 25});
}

HRESULT CommandButton::get_Picture(IPictureDisp** picture) const
{
    if (picture == nullptr) return E_POINTER;
    return m_picture.CopyTo(picture);
}

HRESULT CommandButton::putref_Picture(IPictureDisp* picture)
{
    m_picture = picture;
    // The picture is stored for each style, but only a graphical button (1) has a face to show it
    // on.
    if (m_style == 1) ShowButtonBitmap(m_hwnd, picture);
    return S_OK;
}

void CommandButton::SetValue(bool value)
{
    // Putting True is a click from code. Nothing is stored, and putting False has no effect.
    if (value && OnClick) OnClick();
}

void CommandButton::CommandMessage(WORD code)
{
    if (code == BN_CLICKED && OnClick) OnClick();
}

Frame::Frame(UserControlBase& parent, std::wstring_view name) : Constituent(parent, name)
{
    m_tabStop = false;
    MakeWindow(L"Button", BS_GROUPBOX, 0, {}, SIZE{100, 60});
}

Frame::~Frame()
{
    // Destroying the frame's window would destroy the windows inside it as well. They are moved
    // out to the user control first, while the frame's window still exists; the base destructor
    // destroys it afterwards.
    for (std::size_t i = 0; i < m_parent.Controls.Count(); ++i) {
        Constituent* inside = m_parent.Controls.Item(i);
        if (inside != nullptr && inside != this && inside->Container() == this) (void)inside->SetContainer(nullptr);
    }
}

bool Frame::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    // A control sends these messages to its direct parent, which for one inside the frame is the
    // frame. They are sent on to the user control's window, and its answer, such as a brush for
    // the colour messages, is handed back.
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
        // lParam is the window of the sending control; messages that come from no control have 0
        // there and stay with the frame.
        if (lParam == 0 || m_parent.hWnd() == nullptr) break;
        *result = ::SendMessageW(m_parent.hWnd(), message, wParam, lParam);
        return true;
    default: break;
    }
    return Constituent::OnWindowMessage(message, wParam, lParam, result);
}

// ---- Pictures.

void DrawParentBackground(HWND window, HDC dc)
{
    HWND parent = ::GetParent(window);
    if (parent == nullptr) return;
    // The child's origin in the parent's coordinates says how far to shift. For a child at (20,
    // 30) the origin moves by (-20, -30), so the parent, drawing in its own coordinates, puts the
    // part beneath the child at the child's corner.
    POINT origin{0, 0};
    ::MapWindowPoints(window, parent, &origin, 1);
    // Put back after the parent has drawn, because the child goes on to paint in the same device
    // context.
    POINT previous{};
    ::OffsetViewportOrgEx(dc, -origin.x, -origin.y, &previous);
    ::SendMessageW(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    ::SetViewportOrgEx(dc, previous.x, previous.y, nullptr);
}

PictureConstituent::PictureConstituent(UserControlBase& parent, std::wstring_view name, bool box)
    : Constituent(parent, name), m_box(box), m_borderStyle(box ? 1 : 0)
{
    m_tabStop = false;
    // An image belongs to the layer of the labels and a picture box to the windowed one. As with a
    // label, this has to stand before MakeWindow.
    m_windowless = !box;
    RegisterOwnClass(kPictureClass);
    MakeWindow(kPictureClass, box ? WS_BORDER : 0, 0, {}, SIZE{32, 32});
}

HRESULT PictureConstituent::get_Picture(IPictureDisp** picture) const
{
    if (picture == nullptr) return E_POINTER;
    return m_picture.CopyTo(picture);
}

HRESULT PictureConstituent::putref_Picture(IPictureDisp* picture)
{
    m_picture = picture;
    Fit();
    Redraw();
    return S_OK;
}

void PictureConstituent::SetBorderStyle(SHORT style)
{
    m_borderStyle = style;
    SetStyleBits(m_hwnd, WS_BORDER, style == 1 ? WS_BORDER : 0);
    Fit();
}

SIZE PictureConstituent::PictureSize() const
{
    CComPtr<IPicture> object;
    // Without a picture the size is 0 by 0, which the Fit methods take as nothing to fit to.
    if (!m_picture || FAILED(m_picture->QueryInterface(IID_IPicture, reinterpret_cast<void**>(&object)))) {
        return SIZE{0, 0};
    }
    SIZEL himetric{};
    object->get_Width(&himetric.cx);
    object->get_Height(&himetric.cy);
    SIZEL pixels{};
    // Pictures measure themselves in hundredths of a millimetre: 2540 of them are one inch, or 96
    // pixels at 96 dots per inch.
    AtlHiMetricToPixel(&himetric, &pixels);
    return SIZE{pixels.cx, pixels.cy};
}

void PictureConstituent::Paint(HDC dc)
{
    RECT client{};
    ::GetClientRect(m_hwnd, &client);
    // A picture box has a background of its own. An image skips this and keeps what WM_ERASEBKGND
    // drew from its parent.
    if (m_box) FillRect(dc, &client, ControlColor(dc));
    CComPtr<IPicture> object;
    if (!m_picture || FAILED(m_picture->QueryInterface(IID_IPicture, reinterpret_cast<void**>(&object)))) return;
    LONG width = 0;
    LONG height = 0;
    object->get_Width(&width);
    object->get_Height(&height);
    const SIZE own = PictureSize();
    // Only an image can stretch; a box draws its picture at the picture's own size.
    const bool stretch = !m_box && m_stretch;
    // The source is in the picture's units with its origin at the bottom left and y going up.
    // Starting at `height` and going by -height therefore draws the picture upright.
    object->Render(dc, 0, 0, stretch ? client.right : own.cx, stretch ? client.bottom : own.cy, 0, height, width,
                   -height, nullptr);
}

bool PictureConstituent::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(m_hwnd, &ps);
        Paint(dc);
        EndPaint(m_hwnd, &ps);
        *result = 0;
        return true;
    }
    case WM_ERASEBKGND:
        // An image has no background of its own: what lies beneath it shows.
        if (!m_box) DrawParentBackground(m_hwnd, reinterpret_cast<HDC>(wParam));
        *result = 1;
        return true;
    case WM_LBUTTONUP:
        // Click is raised here because a window of this class sends its parent no click
        // notification as a button does.
        if (OnClick) OnClick();
        return false;
    default: return Constituent::OnWindowMessage(message, wParam, lParam, result);
    }
}

Image::Image(UserControlBase& parent, std::wstring_view name) : PictureConstituent(parent, name, false) {}

void Image::SetStretch(bool stretch)
{
    m_stretch = stretch;
    Fit();
    Redraw();
}

void Image::Fit()
{
    // Without Stretch the image is as large as its picture.
    const SIZE size = PictureSize();
    if (m_stretch || hWnd() == nullptr || size.cx == 0) return;
    // The size set is that of the whole window, so one pixel of border on each side is added to
    // the picture.
    const int border = m_borderStyle == 1 ? 2 : 0;
    ::SetWindowPos(m_hwnd, nullptr, 0, 0, size.cx + border, size.cy + border,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

PictureBox::PictureBox(UserControlBase& parent, std::wstring_view name) : PictureConstituent(parent, name, true) {}

void PictureBox::SetAutoSize(bool autoSize)
{
    m_autoSize = autoSize;
    Fit();
}

void PictureBox::Fit()
{
    const SIZE size = PictureSize();
    // Other than an image, a box keeps its own size unless AutoSize is on.
    if (!m_autoSize || hWnd() == nullptr || size.cx == 0) return;
    const int border = m_borderStyle == 1 ? 2 : 0;
    ::SetWindowPos(m_hwnd, nullptr, 0, 0, size.cx + border, size.cy + border,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The box holds no drawing besides its background and picture, so painting both again is all there
// is to clear.
void PictureBox::Cls() { Redraw(); }

// ---- ScrollBar.

ScrollBar::ScrollBar(UserControlBase& parent, std::wstring_view name, bool vertical) : Constituent(parent, name)
{
    MakeWindow(L"ScrollBar", WS_TABSTOP | (vertical ? SBS_VERT : SBS_HORZ), 0, {},
               vertical ? SIZE{17, 100} : SIZE{100, 17});
    Apply();
}

void ScrollBar::Apply()
{
    // Min may be larger than Max, but the window wants the lower number first, so both are put in
    // order. The range is set without drawing, and the position call after it draws the bar once.
    if (hWnd() == nullptr) return;
    ::SetScrollRange(m_hwnd, SB_CTL, std::min(m_min, m_max), std::max(m_min, m_max), FALSE);
    ::SetScrollPos(m_hwnd, SB_CTL, m_value, TRUE);
}

void ScrollBar::SetMin(LONG min)
{
    m_min = min;
    // A new limit pulls the value with it and raises no Change: with Value 50, setting Max to 30
    // over Min 0 makes it 30.
    m_value = std::clamp(m_value, std::min(m_min, m_max), std::max(m_min, m_max));
    Apply();
}

void ScrollBar::SetMax(LONG max)
{
    m_max = max;
    m_value = std::clamp(m_value, std::min(m_min, m_max), std::max(m_min, m_max));
    Apply();
}

HRESULT ScrollBar::SetValue(LONG value)
{
    // A value outside the limits is an error here and is not pulled in; ScrollMessage clamps
    // before it calls.
    if (value < std::min(m_min, m_max) || value > std::max(m_min, m_max)) return Err().Raise(kErrInvalidValue, m_name);
    if (value == m_value) return S_OK;
    m_value = value;
    Apply();
    if (OnChange) OnChange();
    return S_OK;
}

void ScrollBar::ScrollMessage(WORD code, int position)
{
    const LONG low = std::min(m_min, m_max);
    const LONG high = std::max(m_min, m_max);
    // Steps down go toward Max even if Max is the smaller one: with Min 100, Max 0 and a small
    // change of 5, SB_LINEDOWN takes 40 to 35.
    const LONG direction = m_min <= m_max ? 1 : -1;
    LONG to = m_value;
    switch (code) {
    case SB_LINEUP: to -= m_smallChange * direction; break;
    case SB_LINEDOWN: to += m_smallChange * direction; break;
    case SB_PAGEUP: to -= m_largeChange * direction; break;
    case SB_PAGEDOWN: to += m_largeChange * direction; break;
    case SB_TOP: to = low; break;
    case SB_BOTTOM: to = high; break;
    // While the thumb is dragged the value follows it directly and Scroll is raised, not Change.
    case SB_THUMBTRACK:
        m_value = std::clamp<LONG>(position, low, high);
        Apply();
        if (OnScroll) OnScroll();
        return;
    case SB_THUMBPOSITION: to = position; break;
    default: return;
    }
    (void)SetValue(std::clamp(to, low, high));
}

// ---- Timer.

Timer::Timer(UserControlBase& parent, std::wstring_view name) : Constituent(parent, name), m_id(parent.NewTimerId())
{
    // A timer has no window of its own. It runs on the user control's window under m_id, and the
    // base class's window methods find nothing to act on.
    m_tabStop = false;
}

Timer::~Timer()
{
    // The user control's window may go on after this object, so the timer has to be stopped on it.
    if (m_parent.hWnd() != nullptr) ::KillTimer(m_parent.hWnd(), m_id);
}

void Timer::Restart()
{
    const HWND window = m_parent.hWnd();
    // Without a window nothing starts. The interval and the enabled flag are kept, and a later
    // Restart uses them.
    if (window == nullptr) return;
    ::KillTimer(window, m_id);
    // An interval of 0 means stopped, as does a disabled timer. Since the old timer is killed
    // first, each put of either property starts a full new interval.
    if (m_timerEnabled && m_interval > 0) ::SetTimer(window, m_id, static_cast<UINT>(m_interval), nullptr);
}

void Timer::SetInterval(LONG ms)
{
    // A refused interval leaves the old one running. 65535 milliseconds are a little over a
    // minute.
    if (ms < 0 || ms > 65535) {
        (void)Err().Raise(kErrInvalidValue, m_name);
        return;
    }
    m_interval = ms;
    Restart();
}

void Timer::SetEnabled(bool enabled)
{
    // Held apart from the base class's m_enabled, which is about a window's input.
    m_timerEnabled = enabled;
    Restart();
}

void Timer::TimerMessage()
{
    if (OnTimer) OnTimer();
}

// ---- DTPicker.

DTPicker::DTPicker(UserControlBase& parent, std::wstring_view name) : Constituent(parent, name), m_value(rt::Date())
{
    m_backColor = kOleWindow;
    m_foreColor = kOleWindowText;
    RegisterOwnClass(kDatePickerClass);
    MakeWindow(kDatePickerClass, WS_TABSTOP, WS_EX_CLIENTEDGE, {}, SIZE{150, 21});
}

// Defined here because the unique_ptr to DropCalendar needs the complete type to delete it.
DTPicker::~DTPicker() = default;

void DTPicker::DropDown()
{
    if (DroppedDown() || m_hwnd == nullptr || !m_enabled) return;
    // The calendar is made at the first drop and used again afterwards.
    if (!m_calendar) {
        m_calendar = std::make_unique<DropCalendar>();
        m_calendar->OnChosen = [this](DATE day) { DayChosen(day); };
    }
    // The calendar gets its keys from this window's WM_KEYDOWN, so the focus has to be here while
    // it is open.
    if (::GetFocus() != m_hwnd) ::SetFocus(m_hwnd);
    m_calendar->Open(m_hwnd, m_value, m_minDate, m_maxDate, FontHandle());
    Redraw();
}

void DTPicker::CloseUp()
{
    // Calling it with no calendar open does nothing, so the handlers for disabling and hiding can
    // call it without asking.
    if (!DroppedDown()) return;
    m_calendar->Close();
    Redraw();
}

bool DTPicker::DroppedDown() const { return m_calendar && m_calendar->IsOpen(); }

void DTPicker::DayChosen(DATE day)
{
    // The chosen day with the value's time of day (before 30 December 1899 the time counts down).
    const double time = std::abs(m_value - std::trunc(m_value));
    // In an OLE date the fraction is the time of day and counts away from zero even for negative
    // days. A value of 100.25 (6:00) with the day -1 picked gives -1.25, still 6:00; adding would
    // give -0.75, which is another day.
    const DATE picked = day < 0 ? day - time : day + time;
    // Comes before the comparison, since the drop button may need a new look even if the same day
    // was chosen.
    Redraw();
    if (picked == m_value) return;
    m_value = picked;
    if (OnChange) OnChange();
}

RECT DTPicker::DropButtonRect() const
{
    RECT client{};
    ::GetClientRect(m_hwnd, &client);
    // The button is as wide as a vertical scroll bar and as high as the client area.
    return RECT{client.right - GetSystemMetrics(SM_CXVSCROLL), client.top, client.right, client.bottom};
}

void DTPicker::SetValue(DATE value)
{
    // A put from code discards digits still being typed, and raises no Change.
    m_typed.clear();
    if (value == m_value) return;
    m_value = value;
    Redraw();
}

void DTPicker::SetFormat(SHORT format)
{
    m_format = format;
    KeepSelectedField();
}

void DTPicker::SetCustomFormat(std::wstring_view format)
{
    m_customFormat = format;
    KeepSelectedField();
}

// After a change of pattern the same kind of field stays selected, though its place may differ:
// with the month selected in M/d/yyyy (field 0), changing to dd.MM.yyyy selects field 1. If the
// new pattern lacks the letter, the first field is selected.
void DTPicker::KeepSelectedField()
{
    m_typed.clear();
    m_field = 0;
    std::size_t field = 0;
    for (const Segment& segment : PickerSegments(m_value, Pattern())) {
        // Letter 0 marks fixed text between the fields. m_field counts fields only, so fixed text
        // does not advance it.
        if (segment.letter == 0) continue;
        if (segment.letter == m_fieldLetter) {
            m_field = field;
            break;
        }
        ++field;
    }
    Redraw();
}

namespace {

constexpr std::array<const wchar_t*, 12> kPickerMonths = {L"January",   L"February", L"March",    L"April",
                                                          L"May",       L"June",     L"July",     L"August",
                                                          L"September", L"October",  L"November", L"December"};

}  // namespace

std::wstring DTPicker::Pattern() const
{
    switch (m_format) {
    case 0: return L"dddd, MMMM dd, yyyy";
    case 2: return L"h:mm:ss tt";
    case 3:
        if (!m_customFormat.empty()) return m_customFormat;
        [[fallthrough]];
    default: {
        wchar_t pattern[80] = L"";
        // The count returned includes the ending null: 1 is an empty pattern and 0 a failure, and
        // both fall back to M/d/yyyy.
        return GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, pattern, 80) > 1 ? std::wstring(pattern)
                                                                                       : std::wstring(L"M/d/yyyy");
    }
    }
}

std::wstring DTPicker::DisplayText() const
{
    switch (m_format) {
    case 0:
    case 2: return FormatPickerDate(m_value, Pattern());
    case 3:
        // An empty custom format shows the short date, just as Pattern falls back to the short
        // date's pattern for editing.
        return m_customFormat.empty() ? rt::Format(CComVariant(m_value, VT_DATE), L"Short Date")
                                      : FormatPickerDate(m_value, m_customFormat);
    default: return rt::Format(CComVariant(m_value, VT_DATE), L"Short Date");
    }
}

std::wstring DTPicker::FormatPickerDate(DATE value, std::wstring_view format)
{
    std::wstring out;
    for (const Segment& segment : PickerSegments(value, format)) out += segment.text;
    return out;
}

// Cuts a format into runs of one repeated letter and the fixed text between them. For 5 March
// 2024, "M/d/yyyy" gives 3, /, 5, / and 2024, with the letters M, 0, d, 0 and y. Display, editing
// and hit testing all work from this list, so they agree on which field is which.
std::vector<DTPicker::Segment> DTPicker::PickerSegments(DATE value, std::wstring_view format)
{
    std::vector<Segment> segments;
    SYSTEMTIME t{};
    // A value that is no valid date gives an empty list, which callers treat as having no fields.
    if (!VariantTimeToSystemTime(value, &t)) return segments;
    static constexpr std::array<const wchar_t*, 7> kDays = {L"Sunday",   L"Monday", L"Tuesday", L"Wednesday",
                                                            L"Thursday", L"Friday", L"Saturday"};
    auto two = [](int n) { return (n < 10 ? L"0" : L"") + std::to_wstring(n); };
    auto literal = [&segments](std::wstring_view text) {
        // Neighbouring pieces of fixed text join into one segment: the comma and the blank in
        // "dddd, MMMM" become one.
        if (segments.empty() || segments.back().letter != 0) segments.push_back(Segment{});
        segments.back().text.append(text);
    };
    for (std::size_t i = 0; i < format.size();) {
        const wchar_t c = format[i];
        std::size_t run = 1;
        while (i + run < format.size() && format[i + run] == c) ++run;
        // On the 12-hour clock 0 and 12 both read 12, and 13 reads 1.
        const int hour12 = t.wHour % 12 == 0 ? 12 : t.wHour % 12;
        std::wstring field;
        switch (c) {
        case L'\'': {
            // Text in quotation marks is taken as it stands, even letters that would be fields.
            // Without a closing mark the rest of the format is text.
            const std::size_t end = format.find(L'\'', i + 1);
            literal(format.substr(i + 1, (end == std::wstring_view::npos ? format.size() : end) - i - 1));
            i = end == std::wstring_view::npos ? format.size() : end + 1;
            continue;
        }
        // One letter gives the plain number, two pad it to two digits, three give a short name and
        // more give the full name. Months follow the same scheme.
        case L'd':
            field = run == 1   ? std::to_wstring(t.wDay)
                    : run == 2 ? two(t.wDay)
                    : run == 3 ? std::wstring(kDays[t.wDayOfWeek]).substr(0, 3)
                               : std::wstring(kDays[t.wDayOfWeek]);
            break;
        case L'M':
            field = run == 1   ? std::to_wstring(t.wMonth)
                    : run == 2 ? two(t.wMonth)
                    : run == 3 ? std::wstring(kPickerMonths[t.wMonth - 1]).substr(0, 3)
                               : std::wstring(kPickerMonths[t.wMonth - 1]);
            break;
        case L'y':
            // For 2005 y gives 5, yy gives 05 and longer runs give 2005.
            field =
                run <= 2 ? (run == 1 ? std::to_wstring(t.wYear % 100) : two(t.wYear % 100)) : std::to_wstring(t.wYear);
            break;
        case L'h': field = run == 1 ? std::to_wstring(hour12) : two(hour12); break;
        case L'H': field = run == 1 ? std::to_wstring(t.wHour) : two(t.wHour); break;
        case L'm': field = run == 1 ? std::to_wstring(t.wMinute) : two(t.wMinute); break;
        case L's': field = run == 1 ? std::to_wstring(t.wSecond) : two(t.wSecond); break;
        case L't': field = run == 1 ? (t.wHour < 12 ? L"A" : L"P") : (t.wHour < 12 ? L"AM" : L"PM"); break;
        default:
            literal(format.substr(i, run));
            i += run;
            continue;
        }
        // The run length is kept because editing depends on it: it tells a two-digit year from a
        // four-digit one, and a day's number from its name.
        segments.push_back(Segment{field, c, run});
        i += run;
    }
    return segments;
}

namespace {

// The digits a field takes, and the largest number it holds.
std::size_t FieldDigits(wchar_t letter, std::size_t run) { return letter == L'y' && run > 2 ? 4 : 2; }
// Used to see whether another digit could still fit; the default of 59 serves minutes and seconds.
int FieldMaximum(wchar_t letter)
{
    switch (letter) {
    case L'd': return 31;
    case L'M': return 12;
    case L'h': return 12;
    case L'H': return 23;
    case L'y': return 9999;
    default: return 59;
    }
}

}  // namespace

std::vector<DTPicker::Segment> DTPicker::Segments() const
{
    std::vector<Segment> segments = PickerSegments(m_value, Pattern());
    // The digits typed into the selected field show in its place until it takes them.
    std::size_t field = 0;
    for (Segment& segment : segments) {
        if (segment.letter == 0) continue;
        // The counter moves on for each lettered segment, matched or not, so field 1 of M/d/yyyy
        // is the day although it is the third segment.
        if (field++ == m_field && !m_typed.empty()) segment.text = m_typed;
    }
    return segments;
}

// Gives 0 if there is no such field, as with a format of fixed text only.
wchar_t DTPicker::SelectedField() const
{
    std::size_t field = 0;
    for (const Segment& segment : PickerSegments(m_value, Pattern())) {
        if (segment.letter != 0 && field++ == m_field) return segment.letter;
    }
    return 0;
}

void DTPicker::SelectField(int step)
{
    // Digits waiting in the field have to be taken before it is left. If they are refused, the
    // selection stays so that the user can type again.
    if (!CommitTyped()) return;
    std::size_t fields = 0;
    for (const Segment& segment : PickerSegments(m_value, Pattern())) fields += segment.letter != 0 ? 1 : 0;
    if (fields == 0) return;
    // The old position is first brought within the present number of fields. At the ends the
    // selection stops and does not wrap: with three fields, a step right from the last one stays
    // there.
    const auto next = static_cast<long>(std::min(m_field, fields - 1)) + step;
    m_field = static_cast<std::size_t>(std::clamp<long>(next, 0, static_cast<long>(fields) - 1));
    m_fieldLetter = SelectedField();
    Redraw();
}

// The gate for edited fields: month, then day, then limits, and only then is the value stored.
// `typed` is used for the message alone.
bool DTPicker::TakeFields(const SYSTEMTIME& fields, const std::wstring& typed)
{
    std::wstring reason;
    DATE date = 0;
    // The month comes first because the day's check and its message use it as an index.
    if (fields.wMonth < 1 || fields.wMonth > 12) {
        reason = L"\"" + typed + L"\" is no month";
    } else if (fields.wDay < 1 || fields.wDay > DaysInMonth(fields.wYear, fields.wMonth)) {
        reason = std::wstring(kPickerMonths[fields.wMonth - 1u]) + L" " + std::to_wstring(fields.wYear) +
                 L" has no day " + std::to_wstring(fields.wDay);
    } else if (!SystemTimeToVariantTime(&fields, &date) || std::trunc(date) < std::trunc(m_minDate) ||
               std::trunc(date) > std::trunc(m_maxDate)) {
        reason = L"The date must lie from " + FormatPickerDate(m_minDate, Pattern()) + L" to " +
                 FormatPickerDate(m_maxDate, Pattern());
    }
    if (!reason.empty()) {
        // The rejected digits were cleared before, so this shows the old value again.
        Redraw();
        if (OnRefused) OnRefused(reason + L": \"" + typed + L"\" is not taken");
        return false;
    }
    // Taking the value it already has succeeds without a Change.
    if (date == m_value) return true;
    m_value = date;
    Redraw();
    if (OnChange) OnChange();
    return true;
}

bool DTPicker::CommitTyped()
{
    // True means nothing was waiting or the digits were taken; callers go no further on false.
    if (m_typed.empty()) return true;
    // Emptied before anything else, because a handler called below may move the focus, and
    // WM_KILLFOCUS comes back here. It then finds nothing left to take.
    const std::wstring typed = std::exchange(m_typed, std::wstring());
    const wchar_t letter = SelectedField();
    SYSTEMTIME t{};
    if (!VariantTimeToSystemTime(m_value, &t)) return false;
    // TypeDigit lets in digits only and takes the field when it is full, so the text is a number
    // of at most four digits.
    const int number = std::stoi(typed);
    std::size_t run = 0;
    std::size_t field = 0;
    for (const Segment& segment : PickerSegments(m_value, Pattern())) {
        if (segment.letter != 0 && field++ == m_field) run = segment.run;
    }
    switch (letter) {
    case L'd': t.wDay = static_cast<WORD>(number); break;
    case L'M': t.wMonth = static_cast<WORD>(number); break;
    case L'y':
        // In a four-digit field a shorter number is refused and not filled up: typing 24 and
        // leaving the field keeps the old year.
        if (run > 2 && typed.size() < 4) {
            Redraw();
            if (OnRefused) OnRefused(L"A year takes four digits: \"" + typed + L"\" is not taken");
            return false;
        }
        // Two digits name a year from 1930 to 2029, as Windows reads them.
        t.wYear = static_cast<WORD>(run > 2 ? number : (number < 30 ? 2000 + number : 1900 + number));
        break;
    case L'h':
        // There is no hour 0 on the 12-hour clock.
        if (number < 1) {
            Redraw();
            if (OnRefused) OnRefused(L"\"" + typed + L"\" is no hour: \"" + typed + L"\" is not taken");
            return false;
        }
        // The half of the day is kept from the old time: 3 typed over an afternoon hour gives 15,
        // and 12 gives 12 in the afternoon but 0 in the morning.
        t.wHour = static_cast<WORD>(number % 12 + (t.wHour >= 12 ? 12 : 0));
        break;
    case L'H': t.wHour = static_cast<WORD>(number); break;
    case L'm': t.wMinute = static_cast<WORD>(number); break;
    case L's': t.wSecond = static_cast<WORD>(number); break;
    default: return true;
    }
    return TakeFields(t, typed);
}

void DTPicker::TypeDigit(wchar_t digit)
{
    const wchar_t letter = SelectedField();
    std::size_t run = 0;
    std::size_t field = 0;
    for (const Segment& segment : PickerSegments(m_value, Pattern())) {
        if (segment.letter != 0 && field++ == m_field) run = segment.run;
    }
    // Names of days take no digits.
    if (letter == 0 || letter == L't' || (letter == L'd' && run > 2)) return;
    const std::size_t digits = FieldDigits(letter, run);
    m_typed += digit;
    const int number = std::stoi(m_typed);
    // The field is full once no further digit could fit. In a month 2 is taken at once, as 20 is
    // over 12, while 1 waits for a possible 10 to 12; in a day 3 waits and 4 does not. A year
    // waits for its two or four digits.
    const bool full = m_typed.size() >= digits || (letter != L'y' && number * 10 > FieldMaximum(letter));
    if (!full) {
        Redraw();
        return;
    }
    (void)CommitTyped();
}

void DTPicker::TypeHalfOfDay(bool afternoon)
{
    SYSTEMTIME t{};
    if (SelectedField() != L't' || !VariantTimeToSystemTime(m_value, &t)) return;
    // Already in the wanted half, so there is nothing to change.
    if ((t.wHour >= 12) == afternoon) return;
    // Twelve hours away on the same day: 9 becomes 21 and 21 becomes 9.
    t.wHour = static_cast<WORD>(afternoon ? t.wHour + 12 : t.wHour - 12);
    (void)TakeFields(t, afternoon ? L"P" : L"A");
}

void DTPicker::StepField(int step)
{
    if (!CommitTyped()) return;
    const wchar_t letter = SelectedField();
    SYSTEMTIME t{};
    if (letter == 0 || !VariantTimeToSystemTime(m_value, &t)) {
        // No field to step (a text shown in place of a date): the day, or the hour in the time format.
        const double unit = m_format == 2 ? 1.0 / 24 : 1.0;
        const DATE moved = m_value + step * unit;
        if (std::trunc(moved) < std::trunc(m_minDate) || std::trunc(moved) > std::trunc(m_maxDate)) return;
        // Remembered although no field shows now, so that KeepSelectedField can find that field
        // when a later pattern has it.
        m_fieldLetter = m_format == 2 ? L'h' : L'd';
        m_value = moved;
        Redraw();
        if (OnChange) OnChange();
        return;
    }
    // Steps within the field and carries nothing into the next: hour 23 goes to 0 on the same day.
    // The second % is needed because C++ gives negative remainders: month 1 stepped by -1 gives
    // -1, then 11, and so 12.
    auto wrap = [step](int value, int low, int high) {
        const int span = high - low + 1;
        return low + ((value - low + step) % span + span) % span;
    };
    switch (letter) {
    case L'd': t.wDay = static_cast<WORD>(wrap(t.wDay, 1, DaysInMonth(t.wYear, t.wMonth))); break;
    case L'M': t.wMonth = static_cast<WORD>(wrap(t.wMonth, 1, 12)); break;
    // The year does not wrap; one that leads out of the limits is stopped by the check below.
    case L'y': t.wYear = static_cast<WORD>(t.wYear + step); break;
    case L'h':
    case L'H': t.wHour = static_cast<WORD>(wrap(t.wHour, 0, 23)); break;
    case L'm': t.wMinute = static_cast<WORD>(wrap(t.wMinute, 0, 59)); break;
    case L's': t.wSecond = static_cast<WORD>(wrap(t.wSecond, 0, 59)); break;
    // Either direction switches between the halves of the day.
    case L't': t.wHour = static_cast<WORD>((t.wHour + 12) % 24); break;
    default: return;
    }
    // A day the new month or year lacks becomes its last, as Windows steps it.
    if (t.wMonth >= 1 && t.wMonth <= 12)
        t.wDay = static_cast<WORD>(std::min<int>(t.wDay, DaysInMonth(t.wYear, t.wMonth)));
    DATE date = 0;
    // A step past the limits is dropped quietly. TakeFields would report it through OnRefused,
    // which is meant for something typed.
    if (!SystemTimeToVariantTime(&t, &date) || std::trunc(date) < std::trunc(m_minDate) ||
        std::trunc(date) > std::trunc(m_maxDate))
        return;
    (void)TakeFields(t, std::wstring());
}

void DTPicker::Paint(HDC dc)
{
    RECT client{};
    ::GetClientRect(m_hwnd, &client);
    FillRect(dc, &client, ControlColor(dc));
    const int button = GetSystemMetrics(SM_CXVSCROLL);
    RECT text{client.left + 2, client.top, client.right - button - 2, client.bottom};
    HGDIOBJ old = SelectObject(dc, FontHandle());
    SetBkMode(dc, TRANSPARENT);
    const COLORREF color = m_enabled ? Rgb(m_foreColor) : GetSysColor(COLOR_GRAYTEXT);
    SetTextColor(dc, color);
    // The field highlight shows only when the keys would edit it, which is not so while the
    // calendar is open.
    const bool focused = ::GetFocus() == m_hwnd && !DroppedDown();
    const std::vector<Segment> segments = Segments();
    // Without the focus the finished text is drawn in one piece. The same happens for a value that
    // has no segments.
    if (!focused || segments.empty()) {
        const std::wstring shown = DisplayText();
        DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &text,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    } else {
        // Run by run, the selected field highlighted (the short date too: its keys edit the fields of
        // the locale's pattern, which gives the text it shows).
        const std::vector<RECT> runs = SegmentRects(dc, segments);
        std::size_t field = 0;
        for (std::size_t i = 0; i < segments.size(); ++i) {
            const Segment& segment = segments[i];
            RECT run = runs[i];
            const bool selected = segment.letter != 0 && field++ == m_field;
            if (selected) {
                FillRect(dc, &run, GetSysColorBrush(COLOR_HIGHLIGHT));
                SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            }
            DrawTextW(dc, segment.text.c_str(), static_cast<int>(segment.text.size()), &run,
                      DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            // Back to the normal colour, or the fixed text after the field would be drawn in the
            // highlight's colour.
            if (selected) SetTextColor(dc, color);
        }
    }
    SelectObject(dc, old);
    RECT drop = DropButtonRect();
    DrawFrameControl(dc, &drop, DFC_SCROLL,
                     DFCS_SCROLLDOWN | (DroppedDown() ? DFCS_PUSHED : 0) | (m_enabled ? 0 : DFCS_INACTIVE));
}

// Lays the segments side by side. The font has to be selected into `dc` already, since the widths
// come from it.
std::vector<RECT> DTPicker::SegmentRects(HDC dc, const std::vector<Segment>& segments) const
{
    RECT client{};
    ::GetClientRect(m_hwnd, &client);
    // The same margins as in Paint. What would reach under the drop button is cut at this edge,
    // and segments after that get no width.
    const LONG right = client.right - GetSystemMetrics(SM_CXVSCROLL) - 2;
    LONG left = client.left + 2;
    std::vector<RECT> rects;
    for (const Segment& segment : segments) {
        SIZE extent{};
        GetTextExtentPoint32W(dc, segment.text.c_str(), static_cast<int>(segment.text.size()), &extent);
        rects.push_back(RECT{left, client.top, std::min<LONG>(left + extent.cx, right), client.bottom});
        left = rects.back().right;
    }
    return rects;
}

void DTPicker::SelectFieldAt(int x)
{
    // Digits typed into the field left are taken first, as when Right leaves it.
    if (!CommitTyped()) return;
    const std::vector<Segment> segments = Segments();
    HDC dc = ::GetDC(m_hwnd);
    HGDIOBJ old = SelectObject(dc, FontHandle());
    const std::vector<RECT> runs = SegmentRects(dc, segments);
    SelectObject(dc, old);
    ::ReleaseDC(m_hwnd, dc);
    std::optional<std::size_t> hit;
    std::size_t field = 0;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (segments[i].letter == 0) continue;
        // The last field that starts at or before the click wins, so a click on fixed text selects
        // the field before it. A click left of the first field selects that one.
        if (!hit || x >= runs[i].left) hit = field;
        ++field;
    }
    if (!hit || *hit == m_field) return;
    m_field = *hit;
    m_fieldLetter = SelectedField();
    Redraw();
}

bool DTPicker::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(m_hwnd, &ps);
        Paint(dc);
        EndPaint(m_hwnd, &ps);
        *result = 0;
        return true;
    }
    // Paint fills the whole client area itself; claiming the erasing as done avoids flicker.
    case WM_ERASEBKGND: *result = 1; return true;
    case WM_GETDESCRIPTION: {
        auto& description = *reinterpret_cast<WindowDescription*>(lParam);
        description.text = JoinDescription({DisplayText(), L"date picker", m_enabled ? L"" : L"disabled"});
        description.listed = true;
        description.childrenAreParts = true;
        *result = 0;
        return true;
    }
    case WM_GETDLGCODE:
        // While the calendar is down, Return and Escape are its own.
        *result = DLGC_WANTARROWS | DLGC_WANTCHARS | (DroppedDown() ? DLGC_WANTALLKEYS : 0);
        return true;
    case WM_LBUTTONDOWN: {
        ::SetFocus(m_hwnd);
        const RECT button = DropButtonRect();
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // A press on the text part begins a click, which WM_LBUTTONUP completes. A press on the
        // drop button opens or closes the calendar and is no click.
        m_pressed = !PtInRect(&button, p);
        if (!m_pressed)
            DroppedDown() ? CloseUp() : DropDown();
        else if (!DroppedDown())
            SelectFieldAt(p.x);
        *result = 0;
        return true;
    }
    case WM_SYSKEYDOWN:
        // Other keys with Alt go on to the window's default handling.
        if (wParam != VK_DOWN && wParam != VK_UP) return false;
        // Alt with an arrow opens the calendar, and when it is open takes the day it stands on, as
        // F4 does.
        DroppedDown() ? m_calendar->ChooseCurrent() : DropDown();
        *result = 0;
        return true;
    case WM_ENABLE:
    case WM_SHOWWINDOW:
        // The calendar must not stay open over a box that is disabled or hidden. The message
        // itself still goes to the window.
        if (wParam == FALSE) CloseUp();
        return false;
    case WM_LBUTTONUP:
        // A click is a press and a release on the box (a press that closed the calendar is none).
        if (std::exchange(m_pressed, false) && OnClick) OnClick();
        *result = 0;
        return true;
    case WM_KEYDOWN:
        if (DroppedDown()) {
            // The calendar's keys are no key presses of the box: the character they made goes.
            MSG typed{};
            ::PeekMessageW(&typed, m_hwnd, WM_CHAR, WM_CHAR, PM_REMOVE);
            if (wParam == VK_F4)
                m_calendar->ChooseCurrent();
            else
                m_calendar->KeyDown(wParam, GetKeyState(VK_CONTROL) < 0);
            *result = 0;
            return true;
        }
        if (wParam == VK_F4) {
            DropDown();
            *result = 0;
            return true;
        }
        if (wParam == VK_UP || wParam == VK_DOWN) {
            // Up raises the selected field and Down lowers it.
            StepField(wParam == VK_UP ? 1 : -1);
            *result = 0;
            return true;
        }
        if (wParam == VK_LEFT || wParam == VK_RIGHT) {
            SelectField(wParam == VK_RIGHT ? 1 : -1);
            *result = 0;
            return true;
        }
        return false;
    case WM_CHAR:
        if (DroppedDown()) return false;
        if (wParam >= L'0' && wParam <= L'9') {
            TypeDigit(static_cast<wchar_t>(wParam));
        } else if (wParam == L'a' || wParam == L'A' || wParam == L'p' || wParam == L'P') {
            TypeHalfOfDay(wParam == L'p' || wParam == L'P');
        } else if (wParam == L'/' || wParam == L'-' || wParam == L'.' || wParam == L':' || wParam == L' ' ||
                   wParam == L',') {
            // The usual separators go to the next field, so a date can be typed straight through:
            // in M/d/yyyy, typing 1/5/2024 takes the waiting 1 as the month at the slash and goes
            // on with the day.
            SelectField(1);
        } else {
            return false;
        }
        *result = 0;
        return true;
    // Waiting digits are taken when the box is left. ConstituentProc passes this message on before
    // it calls OnLostFocus, so a Change comes before LostFocus.
    case WM_KILLFOCUS:
        (void)CommitTyped();
        Redraw();
        return false;
    case WM_SETFOCUS: Redraw(); return false;
    default: return Constituent::OnWindowMessage(message, wParam, lParam, result);
    }
}

// ---- ActiveXConstituent.

ActiveXConstituent::ActiveXConstituent(UserControlBase& parent, std::wstring_view name) : Constituent(parent, name) {}

ActiveXConstituent::~ActiveXConstituent()
{
    // The sink calls back with a plain pointer to this object, and the control may live longer
    // through other references, so the connection is ended first.
    if (m_sink) m_sink->Unadvise();
    m_sink.reset();
}

HRESULT ActiveXConstituent::Create(std::wstring_view classId)
{
    // Registers the window class of the host, which MakeWindow needs below.
    AtlAxWinInit();
    if (MakeWindow(CAxWindowClassName, WS_TABSTOP, 0, {}, SIZE{100, 25}) == nullptr) return E_FAIL;
    const std::wstring name(classId);
    CComPtr<IUnknown> container;
    const HRESULT hr = AtlAxCreateControlEx(name.c_str(), m_hwnd, nullptr, &container, &m_control);
    if (FAILED(hr)) return hr;
    // The creation can succeed without giving a control; that is reported as a class that is not
    // registered.
    if (!m_control) return REGDB_E_CLASSNOTREG;
    m_sink = std::make_unique<DispEventSink>(this, &ActiveXConstituent::Dispatch);
    (void)m_sink->Advise(m_control, IID_NULL);  // a control without events has nothing to advise
    return S_OK;
}

HRESULT ActiveXConstituent::Dispatch(void* owner, const IID&, DISPID dispid, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                     UINT*)
{
    // `owner` is the pointer given to the sink in Create. The function reports success whether or
    // not a handler is set.
    auto* self = static_cast<ActiveXConstituent*>(owner);
    if (self->OnEvent) self->OnEvent(dispid, params);
    return S_OK;
}

}  // namespace wren
