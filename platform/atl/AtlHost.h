#pragma once
// The ActiveX container: a host window ("AtlAxWin") that holds one control, with the control's
// client site (IOleClientSite, IOleInPlaceSite, IOleControlSite, the in-place frame) and the
// ambient properties (IDispatch of the site: BACKCOLOR, FORECOLOR, FONT, USERMODE, LOCALEID,
// DISPLAYNAME, MESSAGEREFLECT...).
//
// - The host answers the registered message "WM_ATLGETCONTROL" with the control's IUnknown
//   (borrowed) and "WM_ATLGETHOST" with its own; AtlAxGetControl and AtlAxGetHost add a reference.
// - A control that asks for a new place (IOleInPlaceSite::OnPosRectChange) is reported to the host
//   window's parent as WM_NOTIFY with code AXN_POSRECTCHANGE (NMAXPOSRECT, the rectangle in the host
//   window's client coordinates); a parent that answers 0 lets the host give the control that place.
// - Changing an ambient property (IAxWinAmbientDispatch) tells the control through
//   IOleControl::OnAmbientPropertyChange.
// - Accelerators: the container's message loop calls AtlAxTranslateAccelerator (or sends the host
//   WM_FORWARDMSG); it reaches IOleInPlaceActiveObject::TranslateAccelerator of the host's control
//   when it is the UI-active one.
// - A control of a class that is not registered leaves the host empty and one log line.
//
// Dialog templates and CWnd::CreateControl reach the container through wren::CreateActiveXSite
// (AtlAxWinInit installs it as the dialog manager's ActiveX site factory): the site's class is a
// "{CLSID}" or a ProgID; its initialisation data (0x0376, the control's persisted stream) goes to
// IPersistStreamInit::Load, and a site without it gets InitNew.
//
// User-interface thread only; COM must be initialised on it (CoInitialize).

#include "platform/atl/AtlWin.h"
#include "platform/dialogs/ActiveXSite.h"
#include "platform/ole/OleControl.h"
#include "platform/ole/OleFont.h"
#include "platform/persist/Stream.h"

inline constexpr wchar_t CAxWindowClassName[] = L"AtlAxWin";
constexpr UINT WM_FORWARDMSG = 0x037F;
// WM_NOTIFY code of a host whose control asks for a new place.
constexpr UINT AXN_POSRECTCHANGE = static_cast<UINT>(-1900);
struct NMAXPOSRECT {
    NMHDR hdr;
    RECT rect;
};

DECLARE_IID(IAxWinHostWindow, "B6EA2050-048A-11D1-82B9-00C04FB9942E");
DECLARE_IID(IAxWinAmbientDispatch, "B6EA2051-048A-11D1-82B9-00C04FB9942E");

// The host's own interface: what it holds.
struct IAxWinHostWindow : IUnknown {
    // Creates the control (a "{CLSID}" or a ProgID) in the host window, loaded from stream (or new).
    STDMETHOD(CreateControl)(LPCOLESTR lpTricsData, HWND hWnd, IStream* pStream) PURE;
    STDMETHOD(CreateControlEx)
    (LPCOLESTR lpTricsData, HWND hWnd, IStream* pStream, IUnknown** ppUnk, REFIID riidAdvise,
     IUnknown* punkAdvise) PURE;
    STDMETHOD(AttachControl)(IUnknown* pUnkControl, HWND hWnd) PURE;
    STDMETHOD(QueryControl)(REFIID riid, void** ppvObject) PURE;
    STDMETHOD(SetExternalDispatch)(IDispatch* pDisp) PURE;
    STDMETHOD(SetExternalUIHandler)(IUnknown* pDisp) PURE;

protected:
    ~IAxWinHostWindow() = default;
};

// The ambient properties the host gives its control; a put tells the control.
struct IAxWinAmbientDispatch : IDispatch {
    STDMETHOD(put_AllowWindowlessActivation)(VARIANT_BOOL allow) PURE;
    STDMETHOD(get_AllowWindowlessActivation)(VARIANT_BOOL* allow) PURE;
    STDMETHOD(put_BackColor)(OLE_COLOR color) PURE;
    STDMETHOD(get_BackColor)(OLE_COLOR* color) PURE;
    STDMETHOD(put_ForeColor)(OLE_COLOR color) PURE;
    STDMETHOD(get_ForeColor)(OLE_COLOR* color) PURE;
    STDMETHOD(put_LocaleID)(LCID lcid) PURE;
    STDMETHOD(get_LocaleID)(LCID* lcid) PURE;
    STDMETHOD(put_UserMode)(VARIANT_BOOL userMode) PURE;
    STDMETHOD(get_UserMode)(VARIANT_BOOL* userMode) PURE;
    STDMETHOD(put_DisplayAsDefault)(VARIANT_BOOL displayAsDefault) PURE;
    STDMETHOD(get_DisplayAsDefault)(VARIANT_BOOL* displayAsDefault) PURE;
    STDMETHOD(put_Font)(IFontDisp* font) PURE;
    STDMETHOD(get_Font)(IFontDisp** font) PURE;
    STDMETHOD(put_MessageReflect)(VARIANT_BOOL reflect) PURE;
    STDMETHOD(get_MessageReflect)(VARIANT_BOOL* reflect) PURE;
    STDMETHOD(get_ShowGrabHandles)(VARIANT_BOOL* show) PURE;
    STDMETHOD(get_ShowHatching)(VARIANT_BOOL* show) PURE;

protected:
    ~IAxWinAmbientDispatch() = default;
};

// Registers the host window class and installs the dialog manager's site factory; TRUE once done.
BOOL AtlAxWinInit();

// Creates a control in an existing host window hWnd (or makes hWnd a host first).
HRESULT AtlAxCreateControl(LPCOLESTR lpszName, HWND hWnd, IStream* pStream, IUnknown** ppUnkContainer);
HRESULT AtlAxCreateControlEx(LPCOLESTR lpszName, HWND hWnd, IStream* pStream, IUnknown** ppUnkContainer,
                             IUnknown** ppUnkControl, REFIID iidSink = IID_NULL, IUnknown* punkSink = nullptr);
HRESULT AtlAxAttachControl(IUnknown* pControl, HWND hWnd, IUnknown** ppUnkContainer);
// The control, or the host, of a host window (a counted reference); E_FAIL for other windows.
HRESULT AtlAxGetControl(HWND h, IUnknown** pp);
HRESULT AtlAxGetHost(HWND h, IUnknown** pp);
// Offers a message to the UI-active control of the host that holds msg's window, if any; TRUE when
// the control took it (the loop then neither translates nor dispatches it).
BOOL AtlAxTranslateAccelerator(MSG* msg);

// A host window as a CWindow.
class CAxWindow : public CWindow {
public:
    CAxWindow(HWND hWnd = nullptr) : CWindow(hWnd) {}
    HWND Create(HWND hWndParent, const RECT& rect, LPCWSTR szWindowName = nullptr,
                DWORD dwStyle = WS_CHILD | WS_VISIBLE, DWORD dwExStyle = 0, UINT nID = 0);
    HRESULT CreateControl(LPCOLESTR lpszName, IStream* pStream = nullptr, IUnknown** ppUnkContainer = nullptr)
    {
        return AtlAxCreateControl(lpszName, m_hWnd, pStream, ppUnkContainer);
    }
    HRESULT AttachControl(IUnknown* pControl, IUnknown** ppUnkContainer = nullptr)
    {
        return AtlAxAttachControl(pControl, m_hWnd, ppUnkContainer);
    }
    HRESULT QueryHost(REFIID iid, void** ppUnk) const;
    HRESULT QueryControl(REFIID iid, void** ppUnk) const;
    template <class Q>
    HRESULT QueryControl(Q** pp) const
    {
        return QueryControl(__uuidof(Q), reinterpret_cast<void**>(pp));
    }
    template <class Q>
    HRESULT QueryHost(Q** pp) const
    {
        return QueryHost(__uuidof(Q), reinterpret_cast<void**>(pp));
    }
};

namespace wren {

// The container's factory for ActiveX sites of dialog templates and for CWnd::CreateControl: a host
// window (child of request.dialog with the id, styles and rectangle given) holding the control, or
// null when the class cannot be created (logged once per class).
HWND CreateActiveXSite(const ActiveXSiteRequest& request);

}  // namespace wren
