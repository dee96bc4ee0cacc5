// The "Static" class: text (left, centred, right, simple, without wrapping, like an edit control,
// with ellipses), icons and bitmaps (from the module's resources when the template names an id),
// rectangles, frames and etched lines, and owner-drawn statics. Transparent to the mouse unless
// SS_NOTIFY.

#include "platform/controls/ControlSupport.h"

#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemLook.h"
#include "platform/resources/Resources.h"

namespace wren::controls::statics {
namespace {

const int kKey = 0;

struct StaticState : WindowExtension {
    ~StaticState() override
    {
        if (ownedImage != nullptr) {
            if (imageType == IMAGE_ICON) {
                DestroyIcon(static_cast<HICON>(ownedImage));
            } else {
                DeleteObject(ownedImage);
            }
        }
    }
    HFONT font = nullptr;
    // The picture shown. A handle set with STM_SETIMAGE or STM_SETICON is stored here but not in
    // ownedImage, so the control does not take ownership of it.
    HANDLE image = nullptr;
    UINT imageType = IMAGE_BITMAP;
    HANDLE ownedImage = nullptr;  // loaded from a resource id, deleted with the control
};

// Gives 0 by 0 for no image, for an icon without a surface, and for a handle GetObjectW cannot
// read, since bm starts zeroed. Callers can therefore use the result without a check of their own.
SIZE ImageSize(HANDLE image, UINT type)
{
    if (image == nullptr) {
        return SIZE{0, 0};
    }
    if (type == IMAGE_ICON) {
        const auto surface = IconImage(static_cast<HICON>(image));
        return surface ? SIZE{surface->Width(), surface->Height()} : SIZE{0, 0};
    }
    BITMAP bm{};
    GetObjectW(image, sizeof bm, &bm);
    return SIZE{bm.bmWidth, bm.bmHeight};
}

// An icon or bitmap static made with a resource id (or name) in place of its text loads it.
void LoadTemplateImage(HWND hwnd, StaticState& state, const CREATESTRUCTW* create)
{
    const DWORD kind = static_cast<DWORD>(create->style) & SS_TYPEMASK;
    // The type is a number within the mask, not a set of bits: SS_ICON is 3, which is also
    // SS_CENTER (1) with SS_RIGHT (2), so it must be compared whole. IS_INTRESOURCE has to come
    // before the look at the first character, because a resource id such as 101 is carried as a
    // pointer value and cannot be read through.
    if ((kind != SS_ICON && kind != SS_BITMAP) || create->lpszName == nullptr ||
        (!IS_INTRESOURCE(create->lpszName) && create->lpszName[0] == L'\0')) {
        return;
    }
    if (kind == SS_ICON) {
        // With a size of 0 by 0, LR_DEFAULTSIZE loads the icon at the system's icon size. The
        // bitmap below is loaded without that flag and keeps its own size.
        state.ownedImage = LoadImageW(create->hInstance, create->lpszName, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE);
        state.imageType = IMAGE_ICON;
    } else {
        state.ownedImage = LoadImageW(create->hInstance, create->lpszName, IMAGE_BITMAP, 0, 0, 0);
        state.imageType = IMAGE_BITMAP;
    }
    // A failed load leaves null here, and the control then paints just its background.
    state.image = state.ownedImage;
    (void)hwnd;
}

// Icon and bitmap statics take their image's size unless they centre it or keep their own size.
void FitToImage(HWND hwnd, const StaticState& state)
{
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    const DWORD kind = static_cast<DWORD>(style) & SS_TYPEMASK;
    if ((kind != SS_ICON && kind != SS_BITMAP) || (style & (SS_CENTERIMAGE | SS_REALSIZECONTROL)) ||
        state.image == nullptr) {
        return;
    }
    const SIZE size = ImageSize(state.image, state.imageType);
    // The flags make SetWindowPos ignore the 0, 0 position and the null window before it, so the
    // top left corner and the stacking order stay as they are.
    SetWindowPos(hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Builds the DrawText flags in steps whose order matters: the type may ask for word wrapping, and
// the later styles that need a single line take it away again.
UINT TextFormat(DWORD style)
{
    UINT format = DT_EXPANDTABS;
    switch (style & SS_TYPEMASK) {
    case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE: format |= DT_SINGLELINE; break;
    // Line breaks in the text still start new lines, but long lines are cut off instead of
    // wrapped.
    case SS_LEFTNOWORDWRAP: break;
    default: format |= DT_WORDBREAK; break;
    }
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    // DT_VCENTER works only together with DT_SINGLELINE, so wrapping has to go. SS_CENTER with
    // SS_CENTERIMAGE thus ends as DT_EXPANDTABS, DT_CENTER, DT_SINGLELINE and DT_VCENTER.
    if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    if (style & SS_EDITCONTROL) format |= DT_EDITCONTROL;
    // The ellipsis styles are also one number in a field: SS_WORDELLIPSIS has the bits of both
    // SS_ENDELLIPSIS and SS_PATHELLIPSIS, so testing single bits would confuse them. Each of the
    // three forces one line.
    switch (style & SS_ELLIPSISMASK) {
    case SS_ENDELLIPSIS: format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_END_ELLIPSIS; break;
    case SS_PATHELLIPSIS: format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_PATH_ELLIPSIS; break;
    case SS_WORDELLIPSIS: format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_WORD_ELLIPSIS; break;
    default: break;
    }
    return format;
}

void Paint(HWND hwnd, const StaticState& state)
{
    PaintScope paint(hwnd, state.font);
    HDC hdc = paint.Dc();
    if (hdc == nullptr) {
        return;
    }
    const auto style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    RECT r{};
    GetClientRect(hwnd, &r);
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    switch (style & SS_TYPEMASK) {
    // The black, gray and white of the style names are system colours, so these shapes follow the
    // user's colour scheme.
    case SS_BLACKRECT: FillRect(hdc, &r, GetSysColorBrush(COLOR_WINDOWFRAME)); break;
    case SS_GRAYRECT: FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNSHADOW)); break;
    case SS_WHITERECT: FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNHIGHLIGHT)); break;
    case SS_BLACKFRAME: FrameRect(hdc, &r, GetSysColorBrush(COLOR_WINDOWFRAME)); break;
    case SS_GRAYFRAME: FrameRect(hdc, &r, GetSysColorBrush(COLOR_BTNSHADOW)); break;
    case SS_WHITEFRAME: FrameRect(hdc, &r, GetSysColorBrush(COLOR_BTNHIGHLIGHT)); break;
    case SS_ETCHEDHORZ: DrawEdge(hdc, &r, EDGE_ETCHED, BF_TOP); break;
    case SS_ETCHEDVERT: DrawEdge(hdc, &r, EDGE_ETCHED, BF_LEFT); break;
    case SS_ETCHEDFRAME: DrawEdge(hdc, &r, EDGE_ETCHED, BF_RECT); break;
    // The parent draws the whole client area; no background is filled for it here.
    case SS_OWNERDRAW: {
        const UINT itemState = enabled ? 0 : ODS_DISABLED;
        SendDrawItem(hwnd, ODT_STATIC, 0, ODA_DRAWENTIRE, itemState, hdc, r);
        break;
    }
    case SS_ICON:
    case SS_BITMAP: {
        FillRect(hdc, &r, SendControlColor(hwnd, hdc, WM_CTLCOLORSTATIC));
        const SIZE size = ImageSize(state.image, state.imageType);
        // An image of 32 in a client width of 100 starts at 34. One of 140 starts at -20, so the
        // excess is cut evenly on both sides.
        const int x = (style & SS_CENTERIMAGE) ? (r.right - size.cx) / 2 : 0;
        const int y = (style & SS_CENTERIMAGE) ? (r.bottom - size.cy) / 2 : 0;
        if (state.imageType == IMAGE_ICON && state.image != nullptr) {
            // Zero width and height without DI_DEFAULTSIZE draw the icon at its actual size, which
            // is the size used for centring above.
            DrawIconEx(hdc, x, y, static_cast<HICON>(state.image), 0, 0, 0, nullptr, DI_NORMAL);
        } else if (state.image != nullptr) {
            HDC memory = CreateCompatibleDC(hdc);
            HGDIOBJ old = SelectObject(memory, state.image);
            BitBlt(hdc, x, y, size.cx, size.cy, memory, 0, 0, SRCCOPY);
            // The bitmap must be deselected before the DC goes, as a bitmap still selected into a
            // DC cannot be deleted or selected into another.
            SelectObject(memory, old);
            DeleteDC(memory);
        }
        break;
    }
    default: {
        // The parent answers WM_CTLCOLORSTATIC with the background brush and may set text colours
        // in this DC, so the request has to come before the text is drawn.
        FillRect(hdc, &r, SendControlColor(hwnd, hdc, WM_CTLCOLORSTATIC));
        const std::wstring text = WindowText(hwnd);
        DrawControlText(hdc, text, r, TextFormat(style), enabled);
        break;
    }
    }
    // Drawn last so that the sunken edge lies over the content, whatever the type.
    if (style & SS_SUNKEN) {
        DrawEdge(hdc, &r, BDR_SUNKENOUTER, BF_RECT);
    }
}

// Both fields are set before FitToImage, which measures the new handle according to its type. The
// previous handle is returned to the caller, as the message promises.
LRESULT SetImage(HWND hwnd, StaticState& state, UINT type, HANDLE image)
{
    const HANDLE old = state.image;
    state.image = image;
    state.imageType = type;
    FitToImage(hwnd, state);
    InvalidateRect(hwnd, nullptr, TRUE);
    return reinterpret_cast<LRESULT>(old);
}

// A text reads as it is shown, a picture as "image"; frames and lines are no control to read.
void Describe(HWND hwnd, const StaticState& state, LONG style, WindowDescription& description)
{
    switch (static_cast<DWORD>(style) & SS_TYPEMASK) {
    case SS_ICON:
    case SS_BITMAP:
        description.text = JoinDescription({state.image != nullptr ? L"image" : L"no image", DisabledState(hwnd)});
        return;
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
    case SS_ETCHEDHORZ:
    case SS_ETCHEDVERT:
    case SS_ETCHEDFRAME: description.listed = false; return;
    // Owner-drawn statics come here too and are described by their window text, since what the
    // parent paints cannot be read.
    default: {
        const std::wstring text = WindowText(hwnd);
        // With SS_NOPREFIX an ampersand is an ordinary character, as in TextFormat, so the text is
        // given unchanged.
        description.text = (static_cast<DWORD>(style) & SS_NOPREFIX) ? text : ReadableText(text);
        // An empty label shows nothing to read.
        description.listed = !description.text.empty();
        return;
    }
    }
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto state = StateOf<StaticState>(hwnd, &kKey, message == WM_NCCREATE);
    if (!state) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    switch (message) {
    case WM_NCCREATE:
        // The creation data comes with this message, so the image is loaded now. The default
        // handling must still follow, as its result decides whether the window is created. Fitting
        // the size waits for WM_CREATE.
        LoadTemplateImage(hwnd, *state, reinterpret_cast<const CREATESTRUCTW*>(lParam));
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_CREATE: FitToImage(hwnd, *state); return 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_GETDESCRIPTION: Describe(hwnd, *state, style, *reinterpret_cast<WindowDescription*>(lParam)); return 0;
    // HTTRANSPARENT passes the mouse on to the window beneath, so a plain label does not block
    // clicks meant for what lies under it.
    case WM_NCHITTEST: return (style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (style & SS_NOTIFY) NotifyCommand(hwnd, message == WM_LBUTTONDOWN ? STN_CLICKED : STN_DBLCLK);
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        if (style & SS_NOTIFY) NotifyCommand(hwnd, wParam ? STN_ENABLE : STN_DISABLE);
        return 0;
    case WM_SETTEXT: {
        // The default procedure stores the new text first; the repaint then reads it back through
        // WindowText.
        const LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return result;
    }
    case WM_SETFONT:
        state->font = reinterpret_cast<HFONT>(wParam);
        if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(state->font);
    case STM_SETIMAGE: return SetImage(hwnd, *state, static_cast<UINT>(wParam), reinterpret_cast<HANDLE>(lParam));
    case STM_GETIMAGE:
        // The image is handed out only if the caller asks for the type that is set. A request for
        // a bitmap while an icon is shown gets 0.
        return static_cast<UINT>(wParam) == state->imageType ? reinterpret_cast<LRESULT>(state->image) : 0;
    case STM_SETICON: return SetImage(hwnd, *state, IMAGE_ICON, reinterpret_cast<HANDLE>(wParam));
    case STM_GETICON: return state->imageType == IMAGE_ICON ? reinterpret_cast<LRESULT>(state->image) : 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(hwnd, *state); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

[[maybe_unused]] const bool kRegistered = (RegisterControlClass(L"Static", StaticProc, CS_DBLCLKS), true);

}  // namespace
}  // namespace wren::controls::statics
