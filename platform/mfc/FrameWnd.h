#pragma once
// CFrameWnd: a top-level frame window. It deletes itself after its window is destroyed
// (PostNcDestroy), so it is made with new and ended with DestroyWindow, never deleted by its
// maker while its window lives. A frame made with a null class name gets the layer's frame class
// ("AfxFrameOrView", window-coloured background).
//
// User-interface thread only.

#include "platform/mfc/Wnd.h"

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd() = default;

    // The default place and size of a frame (CW_USEDEFAULT).
    static const CRect rectDefault;

    virtual BOOL Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                        const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCWSTR lpszMenuName = nullptr,
                        DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PostNcDestroy() override;
    CWnd* GetActiveView() const { return nullptr; }
    void RecalcLayout(BOOL = TRUE) {}
};
