/*
 * Shared groundwork for the control window procedures: registering classes, notifying parents,
 * measuring and painting text, and converting text to and from caller buffers. Two scope classes
 * carry the drawing work. PaintScope brackets BeginPaint and EndPaint, while MeasureDc holds a
 * memory DC for text extents; both select a font through FontOr and put the old one back when they
 * end. The notifiers send synchronously, so the parent has reacted by the time they return.
 * Nothing here keeps state between calls.
 */
#include "platform/controls/ControlSupport.h"

#include "platform/gdi/SystemLook.h"
#include "platform/text/Utf8.h"

#include <algorithm>
#include <cstring>
#include <cwctype>

namespace wren::controls {

void RegisterControlClass(const wchar_t* name, WNDPROC proc, UINT style, LPCWSTR cursor)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = style | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    wc.hCursor = LoadCursorW(nullptr, cursor != nullptr ? cursor : IDC_ARROW);
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
}

void NotifyCommand(HWND control, WORD code)
{
    if (HWND parent = GetParent(control)) {
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(control)), code),
                     reinterpret_cast<LPARAM>(control));
    }
}

// Passes the caller's own header by pointer, so whatever the parent writes there is visible on
// return. Without a parent the header stays untouched and the result is 0.
LRESULT NotifyParent(HWND control, NMHDR* header, UINT code)
{
    HWND parent = GetParent(control);
    if (parent == nullptr) {
        return 0;
    }
    header->hwndFrom = control;
    header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
    header->code = code;
    return SendMessageW(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

HFONT FontOr(HFONT font) { return font != nullptr ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT)); }

SIZE FontCell(HFONT font)
{
    MeasureDc dc(font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc.Dc(), &tm);
    return SIZE{tm.tmAveCharWidth, tm.tmHeight};
}

// The temporary MeasureDc lives until the end of the expression, so the DC is released once the
// width is known.
int TextWidth(HFONT font, std::wstring_view text) { return MeasureDc(font).Width(text); }

void DrawControlText(HDC hdc, const std::wstring& text, RECT rect, UINT format, bool enabled)
{
    const int mode = SetBkMode(hdc, TRANSPARENT);
    if (enabled) {
        DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &rect, format);
    } else {
        // The embossed look of disabled text: a highlight below right, the shadow on top.
        const COLORREF old = SetTextColor(hdc, GetSysColor(COLOR_BTNHIGHLIGHT));
        RECT below = rect;
        OffsetRect(&below, 1, 1);
        DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &below, format);
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
        DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &rect, format);
        SetTextColor(hdc, old);
    }
    SetBkMode(hdc, mode);
}

// Pure arithmetic without clamping. With top 5 and page 4, SB_PAGEUP gives 1 and SB_PAGEDOWN gives
// 9; SB_BOTTOM gives count itself, past the last full page, and relies on the caller's clamp.
int ScrolledTop(WORD code, int thumb, int top, int page, int count)
{
    switch (code) {
    case SB_LINEUP: return top - 1;
    case SB_LINEDOWN: return top + 1;
    case SB_PAGEUP: return top - page;
    case SB_PAGEDOWN: return top + page;
    case SB_TOP: return 0;
    case SB_BOTTOM: return count;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return thumb;
    default: return top;
    }
}

int CompareNoCase(std::wstring_view a, std::wstring_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const wint_t x = std::towlower(a[i]);
        const wint_t y = std::towlower(b[i]);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    // Equal up to the shorter length: the shorter text sorts first, so "ab" comes before "ABC".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::wstring WindowText(HWND hwnd)
{
    const int length = GetWindowTextLengthW(hwnd);
    // One character more for the terminator that GetWindowTextW writes; the resize then keeps just
    // the characters it reports.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), length + 1)));
    return text;
}

int CopyText(const std::wstring& text, LPWSTR buffer, int size)
{
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    // One place is reserved for the terminator: "hello" into a size of 4 stores "hel" and returns
    // 3.
    const int copied = std::min(static_cast<int>(text.size()), size - 1);
    text.copy(buffer, static_cast<std::size_t>(copied));
    buffer[copied] = L'\0';
    return copied;
}

int CopyText(const std::wstring& text, LPSTR buffer, int size)
{
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    // Converted first, because size and the result count UTF-8 bytes here, not wide characters.
    const std::string utf8 = utf8::FromWide(text);
    const int copied = std::min(static_cast<int>(utf8.size()), size - 1);
    std::memcpy(buffer, utf8.data(), static_cast<std::size_t>(copied));
    buffer[copied] = '\0';
    return copied;
}

std::wstring WideOf(LPCSTR text) { return text != nullptr ? utf8::ToWide(text) : std::wstring(); }

PaintScope::PaintScope(HWND hwnd, HFONT font) : m_hwnd(hwnd)
{
    BeginPaint(hwnd, &m_ps);
    if (m_ps.hdc != nullptr) {
        m_oldFont = SelectObject(m_ps.hdc, FontOr(font));
    }
}

PaintScope::~PaintScope()
{
    // The old font goes back before EndPaint gives up the DC.
    if (m_ps.hdc != nullptr) {
        SelectObject(m_ps.hdc, m_oldFont);
    }
    EndPaint(m_hwnd, &m_ps);
}

// m_dc is declared before m_old and so is initialized first, which the SelectObject call depends
// on.
MeasureDc::MeasureDc(HFONT font) : m_dc(CreateCompatibleDC(nullptr)), m_old(SelectObject(m_dc, FontOr(font))) {}

MeasureDc::~MeasureDc()
{
    // Deselects the caller's font before the DC goes; the font itself stays the caller's.
    SelectObject(m_dc, m_old);
    DeleteDC(m_dc);
}

int MeasureDc::Width(std::wstring_view text) const
{
    if (text.empty()) {
        return 0;
    }
    SIZE size{};
    GetTextExtentPoint32W(m_dc, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}

std::wstring ReadableText(std::wstring_view text)
{
    std::wstring readable;
    readable.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Skips a mark and takes the next character as it is: "&Next" gives "Next", "R&&D" gives
        // "R&D". A lone "&" at the very end is kept.
        if (text[i] == L'&' && i + 1 < text.size()) ++i;
        readable += text[i];
    }
    return readable;
}

// Yields the bare word without any separator.
std::wstring DisabledState(HWND hwnd) { return IsWindowEnabled(hwnd) ? std::wstring() : std::wstring(L"disabled"); }

}  // namespace wren::controls

// Does nothing: a class such as Edit registers itself during static initialization.
void InitCommonControls() {}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) { return picce != nullptr ? TRUE : FALSE; }
