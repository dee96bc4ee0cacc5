#pragma once
// Internal to platform/controls: what the control sources share. Each control keeps its state as a
// WindowExtension of its window (made at WM_NCCREATE, released after WM_NCDESTROY); messages that
// arrive without it go to DefWindowProc. Window's thread only.

#include "platform/controls/CommCtrl.h"
#include "platform/windows/OwnerDraw.h"
#include "platform/windows/WindowDescription.h"
#include "platform/windows/WindowObject.h"

#include <memory>
#include <string>
#include <string_view>

namespace wren::controls {

// The state of type T attached to the window under key, made when `create` is true.
template <class T>
std::shared_ptr<T> StateOf(HWND hwnd, const void* key, bool create = false)
{
    const auto window = GetWindowObject(hwnd);
    if (!window) {
        return nullptr;
    }
    auto state = window->Extension<T>(key);
    if (!state && create) {
        state = std::make_shared<T>();
        window->SetExtension(key, state);
    }
    return state;
}

// Registers a control class of the platform (CS_GLOBALCLASS, no background: controls paint all).
void RegisterControlClass(const wchar_t* name, WNDPROC proc, UINT style, LPCWSTR cursor = nullptr);

// WM_COMMAND with a notification code to the parent.
void NotifyCommand(HWND control, WORD code);
// WM_NOTIFY to the parent: the header's window, id and code are filled in.
LRESULT NotifyParent(HWND control, NMHDR* header, UINT code);

// The font a control draws with: its own, else the system font.
HFONT FontOr(HFONT font);
// The height (tmHeight) and average character width of a font.
SIZE FontCell(HFONT font);
int TextWidth(HFONT font, std::wstring_view text);

// Draws a control's text in the rectangle with DrawText flags; disabled text is embossed.
void DrawControlText(HDC hdc, const std::wstring& text, RECT rect, UINT format, bool enabled);

// The first visible row after a WM_VSCROLL code (thumb: the position of SB_THUMBTRACK and
// SB_THUMBPOSITION) on a view of `count` rows, `page` of them visible, starting at `top`; the caller
// keeps it in range. Unknown codes leave `top`.
int ScrolledTop(WORD code, int thumb, int top, int page, int count);

// Compares texts without regard to case (<0, 0, >0).
int CompareNoCase(std::wstring_view a, std::wstring_view b);

// The text of a window.
std::wstring WindowText(HWND hwnd);
// The text as read out: mnemonic marks ("&Next") dropped, "&&" read as "&".
std::wstring ReadableText(std::wstring_view text);
// ", disabled" for a window that is disabled, else nothing: the last part of a description.
std::wstring DisabledState(HWND hwnd);
// Copies text and its terminator into a buffer of `size` characters; the characters copied.
int CopyText(const std::wstring& text, LPWSTR buffer, int size);
int CopyText(const std::wstring& text, LPSTR buffer, int size);
// "ANSI" text of the A messages (UTF-8) and back.
std::wstring WideOf(LPCSTR text);

// BeginPaint and EndPaint around a scope, with the control's font selected.
class PaintScope {
public:
    PaintScope(HWND hwnd, HFONT font);
    ~PaintScope();
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    HDC Dc() const { return m_ps.hdc; }

private:
    HWND m_hwnd;
    PAINTSTRUCT m_ps{};
    HGDIOBJ m_oldFont = nullptr;
};

// A memory DC on the screen with a font selected, for measuring text.
class MeasureDc {
public:
    explicit MeasureDc(HFONT font);
    ~MeasureDc();
    MeasureDc(const MeasureDc&) = delete;
    MeasureDc& operator=(const MeasureDc&) = delete;
    HDC Dc() const { return m_dc; }
    int Width(std::wstring_view text) const;

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

}  // namespace wren::controls
