/*
 * Makes frame windows and ties the object's lifetime to its window. Create turns a rectangle into
 * position and size for CreateEx, and PreCreateWindow fills in the layer's window class when the
 * caller named none. PostNcDestroy then frees the object.
 */
#include "platform/mfc/FrameWnd.h"

#include "platform/gdi/SystemLook.h"
#include "platform/mfc/ModuleState.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

namespace {

constexpr wchar_t kFrameClass[] = L"AfxFrameOrView";

void RegisterFrameClass()
{
    // The static initialiser runs once per process, so later frames find the class already
    // registered.
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
        wc.lpszClassName = kFrameClass;
        return RegisterClassExW(&wc) != 0;
    }();
    static_cast<void>(registered);
}

}  // namespace

BOOL CFrameWnd::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                       LPCWSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext)
{
    static_cast<void>(lpszMenuName);
    // CW_USEDEFAULT in left stands for the whole rectangle, so no width is computed from it.
    // Otherwise {10, 20, 110, 70} gives a window of 100 by 50.
    const bool byDefault = rect.left == CW_USEDEFAULT;
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, byDefault ? CW_USEDEFAULT : rect.top,
                    byDefault ? CW_USEDEFAULT : rect.right - rect.left,
                    byDefault ? CW_USEDEFAULT : rect.bottom - rect.top,
                    pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr, nullptr, pContext);
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (cs.lpszClass == nullptr) {
        RegisterFrameClass();
        cs.lpszClass = kFrameClass;
    }
    return CWnd::PreCreateWindow(cs);
}

// Nothing may touch the object after this call, and it must have been made with new.
void CFrameWnd::PostNcDestroy() { delete this; }
