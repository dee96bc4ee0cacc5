#pragma once
// CComCompositeControl<T>: a control whose window is a dialog made from the template T::IDD; the
// template's size (in its font's dialog units) is the control's natural extent, and its ActiveX
// sites are hosted by the container of AtlHost.h. When the dialog is made, every sink of T's sink
// map is advised to the control of its id; when it is destroyed, unadvised. The background is the
// container's ambient BACKCOLOR, and follows it when the container changes it.
//
//   class Panel : public CComObjectRootEx<CComSingleThreadModel>, public CComCompositeControl<Panel>,
//                 public IDispEventImpl<1203, Panel>, ... {
//   public:
//       enum { IDD = 4007 };
//       Panel() { m_bWindowOnly = true; CalcExtent(m_sizeExtent); }
//       BEGIN_MSG_MAP(Panel)
//           CHAIN_MSG_MAP(CComCompositeControl<Panel>)
//       END_MSG_MAP()
//       BEGIN_SINK_MAP(Panel)
//           SINK_ENTRY(1203, 1, &Panel::ChangeDialogView)
//       END_SINK_MAP()
//   };
//
// The template comes from the module of GetResourceInstance() (RT_DIALOG T::IDD and its RT_DLGINIT);
// a class may give it in memory instead (GetDialogTemplate).
//
// User-interface thread only.

#include "platform/atl/AtlCtl.h"
#include "platform/atl/AtlHost.h"

#include <span>
#include <vector>

namespace wren::atl {
// The template T::IDD of a module and its initialisation data; false when the module has none.
bool LoadDialogResource(HINSTANCE instance, UINT id, std::vector<BYTE>* dialog, std::vector<BYTE>* init);
// The size of a template in HIMETRIC (its pixels at 96 DPI); false for a template that cannot be read.
bool DialogExtent(const std::vector<BYTE>& dialog, SIZEL* himetric);
// A brush of the ambient background (deletes the old one); the colour as COLORREF.
HBRUSH AmbientBackgroundBrush(CComControlBase& control, HBRUSH old, COLORREF* color);
// Whether a key message is one the composite's own dialog takes (tabbing and arrows among its items).
bool IsCompositeNavigationKey(const MSG& msg, HWND dialog);
}  // namespace wren::atl

template <class T>
class CComCompositeControl : public CComControl<T, CDialogImpl<T>> {
    using ControlBase = CComControl<T, CDialogImpl<T>>;

public:
    CComCompositeControl() { this->m_bWindowOnly = true; }
    ~CComCompositeControl()
    {
        if (m_hbrBackground != nullptr) {
            DeleteObject(m_hbrBackground);
        }
    }

    static HINSTANCE GetResourceInstance() { return nullptr; }

    // The template and its initialisation data (by default the module's resources).
    virtual bool GetDialogTemplate(std::vector<BYTE>* dialog, std::vector<BYTE>* init)
    {
        return wren::atl::LoadDialogResource(T::GetResourceInstance(), T::IDD, dialog, init);
    }

    // The template's size as the extent.
    BOOL CalcExtent(SIZEL& size)
    {
        std::vector<BYTE> dialog;
        std::vector<BYTE> init;
        if (!GetDialogTemplate(&dialog, &init)) {
            return FALSE;
        }
        return wren::atl::DialogExtent(dialog, &size) ? TRUE : FALSE;
    }

    HWND CreateControlWindow(HWND hWndParent, RECT& rcPos) override
    {
        std::vector<BYTE> dialog;
        std::vector<BYTE> init;
        if (!GetDialogTemplate(&dialog, &init)) {
            return nullptr;
        }
        HWND hWnd = this->CreateIndirect(hWndParent, reinterpret_cast<LPCDLGTEMPLATEW>(dialog.data()), init);
        if (hWnd != nullptr) {
            ::SetWindowPos(hWnd, nullptr, rcPos.left, rcPos.top, rcPos.right - rcPos.left, rcPos.bottom - rcPos.top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
            ::ShowWindow(hWnd, SW_SHOW);
        }
        return hWnd;
    }

    void SetBackgroundColorFromAmbient()
    {
        COLORREF color = 0;
        m_hbrBackground = wren::atl::AmbientBackgroundBrush(*this, m_hbrBackground, &color);
        m_backgroundColor = color;
    }

    void OnAmbientChanged(DISPID dispid) override
    {
        if (dispid == DISPID_AMBIENT_BACKCOLOR || dispid == DISPID_UNKNOWN) {
            SetBackgroundColorFromAmbient();
            if (this->m_hWnd != nullptr) {
                ::RedrawWindow(this->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
            }
        }
    }

    HRESULT OnDraw(ATL_DRAWINFO& di)
    {
        if (m_hbrBackground == nullptr) {
            SetBackgroundColorFromAmbient();
        }
        const RECT bounds = *di.prcBounds;
        FillRect(di.hdcDraw, &bounds, m_hbrBackground);
        return S_OK;
    }

    BOOL PreTranslateAccelerator(LPMSG msg, HRESULT& hr)
    {
        if (this->m_hWnd != nullptr && wren::atl::IsCompositeNavigationKey(*msg, this->m_hWnd) &&
            IsDialogMessageW(this->m_hWnd, msg)) {
            hr = S_OK;
            return TRUE;
        }
        return FALSE;
    }

    BEGIN_MSG_MAP(CComCompositeControl)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_CTLCOLORDLG, OnColorDialog)
        MESSAGE_HANDLER(WM_CTLCOLORSTATIC, OnColorStatic)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
        CHAIN_MSG_MAP(ControlBase)
    END_MSG_MAP()

protected:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL& bHandled)
    {
        if constexpr (requires { T::_GetSinkMap(); }) {
            AtlAdviseSinkMap(static_cast<T*>(this), true);
        }
        SetBackgroundColorFromAmbient();
        bHandled = FALSE;
        return TRUE;
    }
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled)
    {
        if constexpr (requires { T::_GetSinkMap(); }) {
            AtlAdviseSinkMap(static_cast<T*>(this), false);
        }
        bHandled = FALSE;
        return 0;
    }
    LRESULT OnColorDialog(UINT, WPARAM, LPARAM, BOOL&) { return reinterpret_cast<LRESULT>(Background()); }
    LRESULT OnColorStatic(UINT, WPARAM wParam, LPARAM, BOOL&)
    {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetBkColor(dc, m_backgroundColor);
        return reinterpret_cast<LRESULT>(Background());
    }
    LRESULT OnEraseBackground(UINT, WPARAM wParam, LPARAM, BOOL&)
    {
        RECT client{};
        ::GetClientRect(this->m_hWnd, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, Background());
        return 1;
    }
    HBRUSH Background()
    {
        if (m_hbrBackground == nullptr) {
            SetBackgroundColorFromAmbient();
        }
        return m_hbrBackground;
    }

    HBRUSH m_hbrBackground = nullptr;
    COLORREF m_backgroundColor = 0;
};
