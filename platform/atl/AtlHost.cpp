/*
 * Hosts one COM control inside one window and gives it the site, frame and ambient properties it
 * expects from a container. A window gets its host either while it is being created with the class
 * registered here or when a control is first created or attached on it. From then on the host's
 * message map sees the window's messages first. Creation calls end in one activation routine,
 * which sites, loads, sizes and shows the control; the control calls back into the host during
 * that work. Lookups from outside go through two registered messages, so they need nothing but the
 * window handle.
 */
#include "platform/atl/AtlHost.h"

#include "platform/activation/Activation.h"
#include "platform/automation/DispatchMap.h"
#include "platform/automation/Locale.h"
#include "platform/com/ComObject.h"
#include "platform/gdi/SystemLook.h"
#include "platform/ole/ConnectionPoints.h"
#include "platform/persist/MemoryStream.h"
#include "platform/persist/Persist.h"
#include "platform/text/Utf8.h"

#include <cstdio>

namespace {

// Windows returns the same number for the same registered string, so the sender in AtlAxGetControl
// and the message map agree without a shared constant. The static keeps the first result.
UINT GetControlMessage()
{
    static const UINT message = RegisterWindowMessageW(L"WM_ATLGETCONTROL");
    return message;
}

UINT GetHostMessage()
{
    static const UINT message = RegisterWindowMessageW(L"WM_ATLGETHOST");
    return message;
}

void Log(const std::wstring& text) { std::fprintf(stderr, "wren activex: %s\n", wren::utf8::FromWide(text).c_str()); }

std::wstring Hex(HRESULT hr)
{
    // "0x", eight digits and the terminator need 11 characters, so 16 are enough. E_FAIL, for
    // example, becomes 0x80004005.
    wchar_t text[16];
    std::swprintf(text, 16, L"0x%08X", static_cast<unsigned>(hr));
    return text;
}

// The stock ambient DISPIDs are negative, so a small positive number cannot collide with them in
// the dispatch map.
constexpr DISPID kDispidAllowWindowless = 1;

// The host of one control in one window: its client site, in-place site and frame, control site
// and the ambient properties. Window thread only.
class AxHost : public CComObjectRootEx<CComSingleThreadModel>,
               public CWindowImpl<AxHost>,
               public IOleClientSite,
               public IOleInPlaceSite,
               public IOleControlSite,
               public IOleInPlaceFrame,
               public IAxWinHostWindow,
               public IDispatchImpl<IAxWinAmbientDispatch> {
public:
    // IOleWindow is a base of both the in-place site and the frame, and IDispatch comes in through
    // the ambient interface. The two-argument entries name the branch to take, as a direct cast
    // would be ambiguous for IOleWindow.
    BEGIN_COM_MAP(AxHost)
        COM_INTERFACE_ENTRY(IOleClientSite)
        COM_INTERFACE_ENTRY(IOleInPlaceSite)
        COM_INTERFACE_ENTRY2(IOleWindow, IOleInPlaceSite)
        COM_INTERFACE_ENTRY(IOleControlSite)
        COM_INTERFACE_ENTRY(IOleInPlaceFrame)
        COM_INTERFACE_ENTRY(IOleInPlaceUIWindow)
        COM_INTERFACE_ENTRY(IAxWinHostWindow)
        COM_INTERFACE_ENTRY(IAxWinAmbientDispatch)
        COM_INTERFACE_ENTRY2(IDispatch, IAxWinAmbientDispatch)
    END_COM_MAP()

    // The ambient properties, as the control reads them from its site.
    BEGIN_DISPATCH_MAP(AxHost)
        DISP_PROPERTY(L"BackColor", DISPID_AMBIENT_BACKCOLOR, &AxHost::get_BackColor, &AxHost::put_BackColor, VT_I4)
        DISP_PROPERTY(L"ForeColor", DISPID_AMBIENT_FORECOLOR, &AxHost::get_ForeColor, &AxHost::put_ForeColor, VT_I4)
        DISP_PROPERTY(L"Font", DISPID_AMBIENT_FONT, &AxHost::get_Font, &AxHost::put_Font, VT_DISPATCH)
        DISP_PROPERTY(L"LocaleID", DISPID_AMBIENT_LOCALEID, &AxHost::get_LocaleID, &AxHost::put_LocaleID, VT_I4)
        DISP_PROPERTY(L"UserMode", DISPID_AMBIENT_USERMODE, &AxHost::get_UserMode, &AxHost::put_UserMode, VT_BOOL)
        DISP_PROPERTY(L"DisplayAsDefault", DISPID_AMBIENT_DISPLAYASDEFAULT, &AxHost::get_DisplayAsDefault,
                      &AxHost::put_DisplayAsDefault, VT_BOOL)
        DISP_PROPERTY(L"MessageReflect", DISPID_AMBIENT_MESSAGEREFLECT, &AxHost::get_MessageReflect,
                      &AxHost::put_MessageReflect, VT_BOOL)
        DISP_PROPERTY_GET(L"ShowGrabHandles", DISPID_AMBIENT_SHOWGRABHANDLES, &AxHost::get_ShowGrabHandles, VT_BOOL)
        DISP_PROPERTY_GET(L"ShowHatching", DISPID_AMBIENT_SHOWHATCHING, &AxHost::get_ShowHatching, VT_BOOL)
        DISP_PROPERTY(L"AllowWindowlessActivation", kDispidAllowWindowless, &AxHost::get_AllowWindowlessActivation,
                      &AxHost::put_AllowWindowlessActivation, VT_BOOL)
    END_DISPATCH_MAP()

    BEGIN_MSG_MAP(AxHost)
        MESSAGE_HANDLER(GetControlMessage(), OnGetControl)
        MESSAGE_HANDLER(GetHostMessage(), OnGetHost)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_SETFOCUS, OnSetFocus)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
        MESSAGE_HANDLER(WM_FORWARDMSG, OnForwardMessage)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    END_MSG_MAP()

    // The host of a window, made on its first message (the window keeps one reference).
    static AxHost* Attach(HWND hWnd)
    {
        // A window that already has a host keeps it, so repeated calls give the same object and
        // take no further reference.
        if (auto* existing = dynamic_cast<AxHost*>(CWindowImplRoot::FromHandle(hWnd))) {
            return existing;
        }
        CComObject<AxHost>* host = nullptr;
        if (FAILED(CComObject<AxHost>::CreateInstance(&host))) {
            return nullptr;
        }
        // CreateInstance hands out an object with a count of zero. This reference belongs to the
        // window and is given back in OnFinalMessage, or just below when subclassing fails.
        host->AddRef();
        if (!host->SubclassWindow(hWnd)) {
            host->Release();
            return nullptr;
        }
        return host;
    }

    // ---- IAxWinHostWindow.
    STDMETHOD(CreateControl)(LPCOLESTR lpTricsData, HWND hWnd, IStream* pStream) override
    {
        // IID_NULL together with a null sink makes CreateControlEx skip the event connection.
        return CreateControlEx(lpTricsData, hWnd, pStream, nullptr, IID_NULL, nullptr);
    }
    // Turns the name into a class, creates the object and hands it to Activate. The caller's
    // pointer is cleared first and filled last, so it stays null on each failure path.
    STDMETHOD(CreateControlEx)
    (LPCOLESTR name, HWND hWnd, IStream* pStream, IUnknown** ppUnk, REFIID riidAdvise, IUnknown* punkAdvise) override
    {
        if (ppUnk) *ppUnk = nullptr;
        if (name == nullptr || *name == 0) return E_INVALIDARG;
        // A host serves only the window it has subclassed; the handle is passed merely to be
        // checked against it.
        if (hWnd != m_hWnd) return E_INVALIDARG;
        CLSID clsid{};
        // An opening brace marks a CLSID in string form; other text is looked up as a ProgID.
        HRESULT hr = name[0] == L'{' ? CLSIDFromString(name, &clsid) : CLSIDFromProgID(name, &clsid);
        if (FAILED(hr)) {
            return hr;
        }
        CComPtr<IUnknown> control;
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&control));
        if (FAILED(hr)) {
            return hr;
        }
        hr = Activate(control, pStream);
        if (FAILED(hr)) {
            return hr;
        }
        // Events are connected after activation, so the sink does not hear what the control fires
        // while it loads and activates.
        if (punkAdvise != nullptr && riidAdvise != IID_NULL) {
            DWORD cookie = 0;
            AtlAdvise(control, punkAdvise, riidAdvise, &cookie);
        }
        // Detach passes this function's reference to the caller. The host holds its own in
        // m_control.
        if (ppUnk) *ppUnk = control.Detach();
        return S_OK;
    }
    STDMETHOD(AttachControl)(IUnknown* pUnkControl, HWND hWnd) override
    {
        if (pUnkControl == nullptr) return E_POINTER;
        if (hWnd != m_hWnd) return E_INVALIDARG;
        // The object comes from the caller already in a state of its own, so Activate must neither
        // load it nor call InitNew on it.
        return Activate(pUnkControl, nullptr, /*load=*/false);
    }
    STDMETHOD(QueryControl)(REFIID riid, void** ppvObject) override
    {
        if (ppvObject == nullptr) return E_POINTER;
        *ppvObject = nullptr;
        // The pointer returned carries a reference for the caller, taken by the control's own
        // QueryInterface. An empty host answers E_FAIL.
        return m_control ? m_control->QueryInterface(riid, ppvObject) : E_FAIL;
    }
    STDMETHOD(SetExternalDispatch)(IDispatch*) override { return S_OK; }
    STDMETHOD(SetExternalUIHandler)(IUnknown*) override { return S_OK; }

    // ---- Ambient properties.
    STDMETHOD(put_AllowWindowlessActivation)(VARIANT_BOOL allow) override
    {
        // Unlike its neighbours this setter sends no change notice; a control sees the new value
        // when it next asks.
        m_allowWindowless = allow;
        return S_OK;
    }
    STDMETHOD(get_AllowWindowlessActivation)(VARIANT_BOOL* allow) override { return Get(allow, m_allowWindowless); }
    STDMETHOD(put_BackColor)(OLE_COLOR color) override { return Change(m_backColor, color, DISPID_AMBIENT_BACKCOLOR); }
    STDMETHOD(get_BackColor)(OLE_COLOR* color) override { return Get(color, m_backColor); }
    STDMETHOD(put_ForeColor)(OLE_COLOR color) override { return Change(m_foreColor, color, DISPID_AMBIENT_FORECOLOR); }
    STDMETHOD(get_ForeColor)(OLE_COLOR* color) override { return Get(color, m_foreColor); }
    STDMETHOD(put_LocaleID)(LCID lcid) override { return Change(m_locale, lcid, DISPID_AMBIENT_LOCALEID); }
    STDMETHOD(get_LocaleID)(LCID* lcid) override { return Get(lcid, m_locale); }
    STDMETHOD(put_UserMode)(VARIANT_BOOL userMode) override
    {
        return Change(m_userMode, userMode, DISPID_AMBIENT_USERMODE);
    }
    STDMETHOD(get_UserMode)(VARIANT_BOOL* userMode) override { return Get(userMode, m_userMode); }
    STDMETHOD(put_DisplayAsDefault)(VARIANT_BOOL value) override
    {
        return Change(m_displayAsDefault, value, DISPID_AMBIENT_DISPLAYASDEFAULT);
    }
    STDMETHOD(get_DisplayAsDefault)(VARIANT_BOOL* value) override { return Get(value, m_displayAsDefault); }
    STDMETHOD(put_Font)(IFontDisp* font) override
    {
        // Fonts are not compared as Change does with plain values: each put replaces the reference
        // and notifies the control, even for the same font object.
        m_font = font;
        Notify(DISPID_AMBIENT_FONT);
        return S_OK;
    }
    STDMETHOD(get_Font)(IFontDisp** font) override
    {
        if (font == nullptr) return E_POINTER;
        // When no font has been put, one is created on the first read and kept, so later reads
        // return the same object.
        if (!m_font) {
            const HRESULT hr = OleCreateFontIndirect(nullptr, IID_IFontDisp, reinterpret_cast<void**>(&m_font));
            if (FAILED(hr)) return hr;
        }
        return m_font.CopyTo(font);
    }
    STDMETHOD(put_MessageReflect)(VARIANT_BOOL reflect) override
    {
        return Change(m_messageReflect, reflect, DISPID_AMBIENT_MESSAGEREFLECT);
    }
    STDMETHOD(get_MessageReflect)(VARIANT_BOOL* reflect) override { return Get(reflect, m_messageReflect); }
    STDMETHOD(get_ShowGrabHandles)(VARIANT_BOOL* show) override { return Get(show, VARIANT_FALSE); }
    STDMETHOD(get_ShowHatching)(VARIANT_BOOL* show) override { return Get(show, VARIANT_FALSE); }

    // ---- IOleClientSite.
    STDMETHOD(SaveObject)() override { return S_OK; }
    STDMETHOD(GetMoniker)(DWORD, DWORD, IMoniker** ppmk) override
    {
        if (ppmk) *ppmk = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(GetContainer)(IOleContainer** ppContainer) override
    {
        if (ppContainer) *ppContainer = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD(ShowObject)() override { return S_OK; }
    STDMETHOD(OnShowWindow)(BOOL) override { return S_OK; }
    STDMETHOD(RequestNewObjectLayout)() override { return E_NOTIMPL; }

    // ---- IOleWindow (of the in-place site and of the frame).
    STDMETHOD(GetWindow)(HWND* phwnd) override
    {
        if (phwnd == nullptr) return E_POINTER;
        *phwnd = m_hWnd;
        return S_OK;
    }
    STDMETHOD(ContextSensitiveHelp)(BOOL) override { return S_OK; }

    // ---- IOleInPlaceSite.
    STDMETHOD(CanInPlaceActivate)() override { return m_hWnd != nullptr ? S_OK : S_FALSE; }
    // The control calls this from inside DoVerb, which is why Activate must have set m_control by
    // then. The interface fetched here is what OnSize and OnPosRectChange later use to place the
    // control.
    STDMETHOD(OnInPlaceActivate)() override
    {
        m_inPlaceActive = true;
        // Cleared first because the query below writes straight into the member, and an old
        // reference must not be overwritten.
        m_inPlace = nullptr;
        if (m_control) {
            m_control->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&m_inPlace));
        }
        return S_OK;
    }
    STDMETHOD(OnUIActivate)() override
    {
        m_uiActive = true;
        return S_OK;
    }
    // The control asks here where it may appear. It gets the host as its frame, with a reference
    // it must release, and the whole client area as both position and clip rectangle.
    STDMETHOD(GetWindowContext)
    (IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc, LPRECT lprcPosRect, LPRECT lprcClipRect,
     LPOLEINPLACEFRAMEINFO lpFrameInfo) override
    {
        if (ppFrame) {
            *ppFrame = static_cast<IOleInPlaceFrame*>(this);
            (*ppFrame)->AddRef();
        }
        // A null document window tells the control that the frame and the document window are the
        // same.
        if (ppDoc) *ppDoc = nullptr;
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        if (lprcPosRect) *lprcPosRect = client;
        if (lprcClipRect) *lprcClipRect = client;
        if (lpFrameInfo) {
            // Climbs to the outermost window. GetParent also returns the owner of a popup, so for
            // a control in an owned dialog the climb goes on to the owner.
            HWND top = m_hWnd;
            while (::GetParent(top) != nullptr) top = ::GetParent(top);
            lpFrameInfo->fMDIApp = FALSE;
            lpFrameInfo->hwndFrame = top;
            lpFrameInfo->haccel = nullptr;
            lpFrameInfo->cAccelEntries = 0;
        }
        return S_OK;
    }
    STDMETHOD(Scroll)(SIZE) override { return E_NOTIMPL; }
    STDMETHOD(OnUIDeactivate)(BOOL) override
    {
        m_uiActive = false;
        return S_OK;
    }
    STDMETHOD(OnInPlaceDeactivate)() override
    {
        m_inPlaceActive = false;
        m_inPlace = nullptr;
        return S_OK;
    }
    STDMETHOD(DiscardUndoState)() override { return S_OK; }
    STDMETHOD(DeactivateAndUndo)() override { return S_OK; }
    // The control asks to move or resize itself. The parent is told first and may refuse with a
    // nonzero reply; a zero reply, or no parent at all, lets the rectangle through. The host
    // window itself keeps its size here.
    STDMETHOD(OnPosRectChange)(LPCRECT lprcPosRect) override
    {
        if (lprcPosRect == nullptr) return E_POINTER;
        NMAXPOSRECT notice{};
        notice.hdr.hwndFrom = m_hWnd;
        notice.hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(m_hWnd));
        notice.hdr.code = AXN_POSRECTCHANGE;
        notice.rect = *lprcPosRect;
        HWND parent = ::GetParent(m_hWnd);
        // SendMessageW returns only after the parent has dealt with the notice, so a pointer to
        // this local structure is valid for the whole call.
        const LRESULT refused =
            parent ? ::SendMessageW(parent, WM_NOTIFY, notice.hdr.idFrom, reinterpret_cast<LPARAM>(&notice)) : 0;
        if (refused == 0 && m_inPlace) {
            m_inPlace->SetObjectRects(lprcPosRect, lprcPosRect);
        }
        return S_OK;
    }

    // ---- IOleControlSite.
    STDMETHOD(OnControlInfoChanged)() override { return S_OK; }
    STDMETHOD(LockInPlaceActive)(BOOL) override { return S_OK; }
    STDMETHOD(GetExtendedControl)(IDispatch** ppDisp) override
    {
        if (ppDisp) *ppDisp = nullptr;
        return E_NOTIMPL;
    }
    // Converts by scale alone, with no offset, so positions and sizes are treated alike and the
    // flags that tell them apart are not looked at. An x of kHiMetricPerInch becomes
    // kPixelsPerInch, and the other way round. If both direction flags are set, the first branch
    // wins; if neither is, the call fails.
    STDMETHOD(TransformCoords)(POINTL* pPtlHimetric, POINTF* pPtfContainer, DWORD dwFlags) override
    {
        constexpr DWORD kHimetricToContainer = 0x4;
        constexpr DWORD kContainerToHimetric = 0x8;
        if (pPtlHimetric == nullptr || pPtfContainer == nullptr) return E_POINTER;
        if (dwFlags & kHimetricToContainer) {
            pPtfContainer->x = static_cast<float>(pPtlHimetric->x) * kPixelsPerInch / kHiMetricPerInch;
            pPtfContainer->y = static_cast<float>(pPtlHimetric->y) * kPixelsPerInch / kHiMetricPerInch;
        } else if (dwFlags & kContainerToHimetric) {
            // The cast cuts off the fraction, so the added half rounds non-negative values to the
            // nearest unit: 10.6 becomes 11.1 and then 11.
            pPtlHimetric->x = static_cast<LONG>(pPtfContainer->x * kHiMetricPerInch / kPixelsPerInch + 0.5f);
            pPtlHimetric->y = static_cast<LONG>(pPtfContainer->y * kHiMetricPerInch / kPixelsPerInch + 0.5f);
        } else {
            return E_INVALIDARG;
        }
        return S_OK;
    }
    // S_FALSE tells the control that the site did not use the key, so the control goes on to
    // handle it itself. The frame's overload further down answers the same.
    STDMETHOD(TranslateAccelerator)(MSG*, DWORD) override { return S_FALSE; }
    STDMETHOD(OnFocus)(BOOL) override { return S_OK; }
    STDMETHOD(ShowPropertyFrame)() override { return E_NOTIMPL; }

    // ---- IOleInPlaceUIWindow / IOleInPlaceFrame.
    STDMETHOD(GetBorder)(LPRECT) override { return INPLACE_E_NOTOOLSPACE_OR_NOTIMPL(); }
    STDMETHOD(RequestBorderSpace)(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE_OR_NOTIMPL(); }
    STDMETHOD(SetBorderSpace)(LPCBORDERWIDTHS) override { return S_OK; }
    // Remembers which object wants keystrokes; OnForwardMessage passes them to it. A control gives
    // up the role by passing null, which clears the member.
    STDMETHOD(SetActiveObject)(IOleInPlaceActiveObject* pActiveObject, LPCOLESTR) override
    {
        m_activeObject = pActiveObject;
        return S_OK;
    }
    STDMETHOD(InsertMenus)(HMENU, OLEMENUGROUPWIDTHS*) override { return S_OK; }
    STDMETHOD(SetMenu)(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHOD(RemoveMenus)(HMENU) override { return S_OK; }
    STDMETHOD(SetStatusText)(LPCOLESTR) override { return S_OK; }
    STDMETHOD(EnableModeless)(BOOL) override { return S_OK; }
    STDMETHOD(TranslateAccelerator)(LPMSG, WORD) override { return S_FALSE; }

    // The pointer is borrowed: no reference is added, and it holds only while the host keeps this
    // control.
    IUnknown* Control() const { return m_control; }

private:
    static HRESULT INPLACE_E_NOTOOLSPACE_OR_NOTIMPL() { return E_NOTIMPL; }

    // Shared body of the plain getters, including those that return a constant. It supplies their
    // null check.
    template <class V>
    static HRESULT Get(V* out, V value)
    {
        if (out == nullptr) return E_POINTER;
        *out = value;
        return S_OK;
    }
    // Stores a value and notifies the control only if it differs. The field is written before the
    // notice because a control usually reads the property back from within the callback and must
    // find the new value.
    template <class V>
    HRESULT Change(V& field, V value, DISPID dispid)
    {
        if (field != value) {
            field = value;
            Notify(dispid);
        }
        return S_OK;
    }
    // Without a control, or with one that lacks IOleControl, the change is simply stored; the
    // control can read it later from the site.
    void Notify(DISPID dispid)
    {
        CComPtr<IOleControl> control;
        if (m_control && SUCCEEDED(m_control->QueryInterface(IID_IOleControl, reinterpret_cast<void**>(&control)))) {
            control->OnAmbientPropertyChange(dispid);
        }
    }

    // Site, persistence, extent and in-place activation of a new control.
    HRESULT Activate(IUnknown* control, IStream* stream, bool load = true)
    {
        ReleaseControl();
        // Set before any call that hands the control its site, since callbacks such as
        // OnInPlaceActivate query m_control.
        m_control = control;
        CComPtr<IOleObject> object;
        control->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object));
        // Stays zero if the status cannot be read, which means the site is set after loading and
        // the control is treated as visible.
        DWORD misc = 0;
        if (object) {
            object->GetMiscStatus(DVASPECT_CONTENT, &misc);
            // Such a control reads ambient properties while it loads, so it needs the site before
            // Load or InitNew runs.
            if (misc & OLEMISC_SETCLIENTSITEFIRST) {
                object->SetClientSite(this);
            }
        }
        if (load) {
            CComPtr<IPersistStreamInit> persist;
            control->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist));
            HRESULT hr = S_OK;
            if (persist) {
                // IPersistStreamInit expects one of the two calls: Load when there is saved state,
                // InitNew when the control starts from its defaults.
                hr = stream != nullptr ? persist->Load(stream) : persist->InitNew();
            } else if (stream != nullptr) {
                // Plain IPersistStream has no InitNew, so it is tried only when there is a stream
                // to read. A stream that the control can take through neither interface is an
                // error, while a control without persistence and without a stream passes.
                CComPtr<IPersistStream> plain;
                control->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&plain));
                hr = plain ? plain->Load(stream) : E_NOINTERFACE;
            }
            if (FAILED(hr)) {
                Log(L"the control's persisted properties cannot be loaded: " + Hex(hr));
                // m_object is not assigned yet, so ReleaseControl would not undo the early site;
                // it is taken back here.
                if (object) object->SetClientSite(nullptr);
                m_control = nullptr;
                return hr;
            }
        }
        if (!object) {
            return S_OK;  // a plain object: nothing to show
        }
        if (!(misc & OLEMISC_SETCLIENTSITEFIRST)) {
            object->SetClientSite(this);
        }
        m_object = object;
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        // A host with an area imposes its size on the control; an empty one takes the size the
        // control reports. Extents are in hundredths of a millimetre: at 96 pixels per inch, a
        // width of 192 pixels is two inches, or 5080 units.
        if (client.right > client.left && client.bottom > client.top) {
            const SIZEL pixels{client.right - client.left, client.bottom - client.top};
            SIZEL himetric{};
            AtlPixelToHiMetric(&pixels, &himetric);
            object->SetExtent(DVASPECT_CONTENT, &himetric);
        } else {
            SIZEL himetric{};
            // SetWindowPos sets the outer size, so the client rectangle is read again afterwards:
            // borders make it smaller, and the verb below needs the true area. The WM_SIZE this
            // causes does not reach the control while m_inPlace is still null.
            if (SUCCEEDED(object->GetExtent(DVASPECT_CONTENT, &himetric))) {
                SIZEL pixels{};
                AtlHiMetricToPixel(&himetric, &pixels);
                ::SetWindowPos(m_hWnd, nullptr, 0, 0, pixels.cx, pixels.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                ::GetClientRect(m_hWnd, &client);
            }
        }
        // Controls marked invisible at run time stay loaded and sited but are not activated.
        if (!(misc & OLEMISC_INVISIBLEATRUNTIME)) {
            return object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, this, 0, m_hWnd, &client);
        }
        return S_OK;
    }

    // Closes and lets go of the current control; with none held it does nothing. Close can call
    // back into this site, for instance through OnInPlaceDeactivate, so m_object is moved to a
    // local first and a nested call finds nothing left to close. Clearing the client site breaks
    // the cycle in which host and control hold each other.
    void ReleaseControl()
    {
        m_activeObject = nullptr;
        if (m_object) {
            CComPtr<IOleObject> object = std::move(m_object);
            object->Close(OLECLOSE_NOSAVE);
            object->SetClientSite(nullptr);
        }
        m_inPlace = nullptr;
        m_control = nullptr;
    }

    // The reply is a borrowed pointer, or zero for an empty host; AtlAxGetControl adds the
    // reference for its caller.
    LRESULT OnGetControl(UINT, WPARAM, LPARAM, BOOL&) { return reinterpret_cast<LRESULT>(m_control.p); }
    // Several bases derive from IUnknown, so the cast has to name one of them. As above, the reply
    // carries no reference.
    LRESULT OnGetHost(UINT, WPARAM, LPARAM, BOOL&)
    {
        return reinterpret_cast<LRESULT>(static_cast<IUnknown*>(static_cast<IOleClientSite*>(this)));
    }
    // lParam holds the client width in its low word and the height in its high word: 0x00C80140
    // means 320 by 200. Before activation there is nothing to resize, and the message goes on to
    // the default handling either way.
    LRESULT OnSize(UINT, WPARAM, LPARAM lParam, BOOL& bHandled)
    {
        if (m_inPlace) {
            const RECT r{0, 0, LOWORD(lParam), HIWORD(lParam)};
            m_inPlace->SetObjectRects(&r, &r);
        }
        bHandled = FALSE;
        return 0;
    }
    // The host does not keep the focus if the control can take it. A control with a window of its
    // own gets it directly; one that gives no window is asked to activate its user interface
    // instead. An empty host leaves the message to the default procedure.
    LRESULT OnSetFocus(UINT, WPARAM, LPARAM, BOOL& bHandled)
    {
        HWND controlWindow = nullptr;
        if (m_inPlace && SUCCEEDED(m_inPlace->GetWindow(&controlWindow)) && controlWindow != nullptr) {
            ::SetFocus(controlWindow);
        } else if (m_object) {
            RECT client{};
            ::GetClientRect(m_hWnd, &client);
            m_object->DoVerb(OLEIVERB_UIACTIVATE, nullptr, this, 0, m_hWnd, &client);
        } else {
            bHandled = FALSE;
        }
        return 0;
    }
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL& bHandled)
    {
        // Before activation the message passes on and the class brush fills the background. The 1
        // returned, meaning "erased", counts only when the message is marked handled.
        bHandled = m_inPlaceActive;  // the control paints all of the host
        return 1;
    }
    LRESULT OnForwardMessage(UINT, WPARAM, LPARAM lParam, BOOL&)
    {
        auto* msg = reinterpret_cast<MSG*>(lParam);
        if (msg == nullptr || !m_activeObject) {
            return FALSE;
        }
        // The local reference keeps the object alive if it gives up its active role through
        // SetActiveObject while handling the key.
        CComPtr<IOleInPlaceActiveObject> active = m_activeObject;
        // Only S_OK means the key was used; S_FALSE and errors both let the caller dispatch it as
        // usual.
        return active->TranslateAccelerator(msg) == S_OK ? TRUE : FALSE;
    }
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled)
    {
        // Closing the control drops its references to the site, so the host holds itself until the
        // handler is done.
        CComPtr<IUnknown> self = GetUnknown();
        ReleaseControl();
        bHandled = FALSE;
        return 0;
    }
    // Runs when the window has finished with the host and pairs with the AddRef in Attach. The
    // release may delete the object, so nothing may touch a member after it.
    void OnFinalMessage(HWND) override
    {
        // The window's own reference.
        static_cast<IOleClientSite*>(this)->Release();
    }

    CComPtr<IUnknown> m_control;
    // Null for an object without IOleObject, which is held in m_control alone, and during loading;
    // ReleaseControl closes only what is here.
    CComPtr<IOleObject> m_object;
    // Set between the control's calls to OnInPlaceActivate and OnInPlaceDeactivate, so a non-null
    // value means there is something to place.
    CComPtr<IOleInPlaceObject> m_inPlace;
    CComPtr<IOleInPlaceActiveObject> m_activeObject;
    CComPtr<IFontDisp> m_font;
    // The flag marks the rest of the value as a system colour index instead of an RGB value, so
    // the colour follows the user's scheme.
    OLE_COLOR m_backColor = kOleColorSystemFlag | COLOR_BTNFACE;
    OLE_COLOR m_foreColor = kOleColorSystemFlag | COLOR_WINDOWTEXT;
    LCID m_locale = LOCALE_USER_DEFAULT;
    // True tells the control that it is running rather than being edited in a designer.
    VARIANT_BOOL m_userMode = VARIANT_TRUE;
    VARIANT_BOOL m_displayAsDefault = VARIANT_FALSE;
    VARIANT_BOOL m_messageReflect = VARIANT_TRUE;
    VARIANT_BOOL m_allowWindowless = VARIANT_FALSE;
    bool m_inPlaceActive = false;
    bool m_uiActive = false;
};

// Attaches the host early in the window's creation and afterwards serves as the procedure behind
// it. WM_CREATE has no entry in the host's map, so it still arrives here. Refusing WM_NCCREATE
// makes CreateWindowExW fail, so no window of this class comes up without a host.
LRESULT CALLBACK AxWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_NCCREATE && AxHost::Attach(hWnd) == nullptr) {
        // The host takes the window over (its map sees the rest); this procedure stays its default.
        return FALSE;
    }
    if (uMsg == WM_CREATE) {
        // A window text names the control to create (as "AtlAxWin" windows of templates have it).
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (create != nullptr && create->lpszName != nullptr && create->lpszName[0] != 0) {
            if (auto* host = dynamic_cast<AxHost*>(CWindowImplRoot::FromHandle(hWnd))) {
                // A failure is only logged: the window stays as an empty host, and its creator has
                // to ask for the control to find out.
                const HRESULT hr = host->CreateControl(create->lpszName, hWnd, nullptr);
                if (FAILED(hr)) {
                    Log(L"\"" + std::wstring(create->lpszName) + L"\" cannot be created: " + Hex(hr));
                }
            }
        }
    }
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

// Finds the host or attaches one, so a control can also be put into a window of another class.
// Null means the handle is not a window or could not be taken over.
AxHost* HostOf(HWND hWnd)
{
    if (hWnd == nullptr || !::IsWindow(hWnd)) {
        return nullptr;
    }
    if (auto* host = dynamic_cast<AxHost*>(CWindowImplRoot::FromHandle(hWnd))) {
        return host;
    }
    return AxHost::Attach(hWnd);
}

}  // namespace

BOOL AtlAxWinInit()
{
    // The initialiser runs once and its result, success or failure, is kept for later calls.
    static const BOOL done = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &AxWindowProc;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        // A class brush may be given as a system colour index plus one, so that index zero is not
        // mistaken for no brush.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
        wc.lpszClassName = CAxWindowClassName;
        WNDCLASSEXW existing{};
        existing.cbSize = sizeof existing;
        // A class of this name that is found already registered counts as success.
        if (!GetClassInfoExW(nullptr, CAxWindowClassName, &existing) && RegisterClassExW(&wc) == 0) {
            return FALSE;
        }
        wren::SetActiveXSiteFactory(&wren::CreateActiveXSite);
        return TRUE;
    }();
    return done;
}

// Both results are cleared before anything can fail, and the container is handed out, with a
// reference for the caller, only once the control is up.
HRESULT AtlAxCreateControlEx(LPCOLESTR lpszName, HWND hWnd, IStream* pStream, IUnknown** ppUnkContainer,
                             IUnknown** ppUnkControl, REFIID iidSink, IUnknown* punkSink)
{
    if (ppUnkContainer) *ppUnkContainer = nullptr;
    if (ppUnkControl) *ppUnkControl = nullptr;
    AxHost* host = HostOf(hWnd);
    if (host == nullptr) {
        return E_INVALIDARG;
    }
    const HRESULT hr = host->CreateControlEx(lpszName, hWnd, pStream, ppUnkControl, iidSink, punkSink);
    if (SUCCEEDED(hr) && ppUnkContainer) {
        *ppUnkContainer = static_cast<IOleClientSite*>(host);
        (*ppUnkContainer)->AddRef();
    }
    return hr;
}

HRESULT AtlAxCreateControl(LPCOLESTR lpszName, HWND hWnd, IStream* pStream, IUnknown** ppUnkContainer)
{
    return AtlAxCreateControlEx(lpszName, hWnd, pStream, ppUnkContainer, nullptr);
}

// Works as creation does, but for an object the caller already has; the object is not loaded or
// initialised on the way.
HRESULT AtlAxAttachControl(IUnknown* pControl, HWND hWnd, IUnknown** ppUnkContainer)
{
    if (ppUnkContainer) *ppUnkContainer = nullptr;
    AxHost* host = HostOf(hWnd);
    if (host == nullptr) {
        return E_INVALIDARG;
    }
    const HRESULT hr = host->AttachControl(pControl, hWnd);
    if (SUCCEEDED(hr) && ppUnkContainer) {
        *ppUnkContainer = static_cast<IOleClientSite*>(host);
        (*ppUnkContainer)->AddRef();
    }
    return hr;
}

HRESULT AtlAxGetControl(HWND h, IUnknown** pp)
{
    if (pp == nullptr) return E_POINTER;
    *pp = nullptr;
    if (h == nullptr || !::IsWindow(h)) return E_FAIL;
    // A window without a host normally leaves a registered message to its default procedure, which
    // returns zero, so "no host" and "no control" both end in E_FAIL.
    auto* control = reinterpret_cast<IUnknown*>(::SendMessageW(h, GetControlMessage(), 0, 0));
    if (control == nullptr) return E_FAIL;
    control->AddRef();
    *pp = control;
    return S_OK;
}

HRESULT AtlAxGetHost(HWND h, IUnknown** pp)
{
    if (pp == nullptr) return E_POINTER;
    *pp = nullptr;
    if (h == nullptr || !::IsWindow(h)) return E_FAIL;
    auto* host = reinterpret_cast<IUnknown*>(::SendMessageW(h, GetHostMessage(), 0, 0));
    if (host == nullptr) return E_FAIL;
    host->AddRef();
    *pp = host;
    return S_OK;
}

// Meant to be called from a message loop before dispatching. TRUE means a control has used the key
// and the message must not be dispatched again.
BOOL AtlAxTranslateAccelerator(MSG* msg)
{
    if (msg == nullptr) {
        return FALSE;
    }
    if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) {
        return FALSE;
    }
    // Starts at the window the key was sent to, often a child of the control, and climbs to the
    // nearest host. That host's answer is final; hosts further out are not asked.
    for (HWND w = msg->hwnd; w != nullptr; w = ::GetParent(w)) {
        if (dynamic_cast<AxHost*>(CWindowImplRoot::FromHandle(w)) != nullptr) {
            return ::SendMessageW(w, WM_FORWARDMSG, 0, reinterpret_cast<LPARAM>(msg)) != 0;
        }
    }
    return FALSE;
}

// The window text doubles as the control's name, so the control is created before CreateWindowExW
// returns. A valid handle therefore proves only that the host exists; QueryControl shows whether
// the control does.
HWND CAxWindow::Create(HWND hWndParent, const RECT& rect, LPCWSTR szWindowName, DWORD dwStyle, DWORD dwExStyle,
                       UINT nID)
{
    AtlAxWinInit();
    m_hWnd = CreateWindowExW(dwExStyle, CAxWindowClassName, szWindowName, dwStyle, rect.left, rect.top,
                             rect.right - rect.left, rect.bottom - rect.top, hWndParent,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), nullptr, nullptr);
    return m_hWnd;
}

// The reference from AtlAxGetHost is held only for the query; the caller gets the one that
// QueryInterface adds. Without a window the result is E_FAIL.
HRESULT CAxWindow::QueryHost(REFIID iid, void** ppUnk) const
{
    if (ppUnk == nullptr) return E_POINTER;
    *ppUnk = nullptr;
    CComPtr<IUnknown> host;
    const HRESULT hr = AtlAxGetHost(m_hWnd, &host);
    return FAILED(hr) ? hr : host->QueryInterface(iid, ppUnk);
}

HRESULT CAxWindow::QueryControl(REFIID iid, void** ppUnk) const
{
    if (ppUnk == nullptr) return E_POINTER;
    *ppUnk = nullptr;
    CComPtr<IUnknown> control;
    const HRESULT hr = AtlAxGetControl(m_hWnd, &control);
    return FAILED(hr) ? hr : control->QueryInterface(iid, ppUnk);
}

namespace wren {

// Builds a dialog's control site in two steps, first the empty host and then the control with its
// saved data. The caller gets either a window with a working control or null.
HWND CreateActiveXSite(const ActiveXSiteRequest& request)
{
    AtlAxWinInit();
    const RECT& r = request.rect;
    // The host is made empty (no window text), so that the site's data reaches the control.
    HWND host = CreateWindowExW(request.exStyle, CAxWindowClassName, nullptr, request.style, r.left, r.top,
                                r.right - r.left, r.bottom - r.top, request.dialog,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(request.id)), request.instance, nullptr);
    if (host == nullptr) {
        return nullptr;
    }
    CComPtr<IStream> stream;
    // The stream is made only if there is data and the request does not ask for a fresh start.
    // Without a stream, also when making it fails, Activate calls InitNew and the control begins
    // with its defaults.
    if (request.hasInitData && request.initMessage != kDialogInitInitNew && !request.initData.empty()) {
        if (FAILED(CreateStreamOnBytes(request.initData, &stream))) {
            stream = nullptr;
        }
    }
    const HRESULT hr = AtlAxCreateControl(request.classText.c_str(), host, stream, nullptr);
    // Destroying the window also frees the host: OnDestroy lets go of whatever control is held,
    // and OnFinalMessage drops the window's reference.
    if (FAILED(hr)) {
        Log(L"control \"" + request.classText + L"\" of site " + std::to_wstring(request.id) + L" cannot be created: " +
            Hex(hr));
        ::DestroyWindow(host);
        return nullptr;
    }
    return host;
}

}  // namespace wren
