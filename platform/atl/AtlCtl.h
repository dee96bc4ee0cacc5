/*
 * Lets a class answer an ActiveX container's COM calls by inheriting one template for each
 * interface. The templates hold no state: they cast this to T and work on the fields and methods
 * that T gets from CComControlBase, so what one interface changes, such as the extent or the dirty
 * flag, the others see at once. T must therefore derive from CComControl<T> as well as from the
 * interface templates it picks. CComControl<T> ties that state to a window class, and calls going
 * the other way, such as drawing, reach T through virtual functions that cast back to it.
 */
#pragma once
// ActiveX controls: CComControl<T> (a windowed control with the state its OLE interfaces share) and
// the implementations of those interfaces: IOleObjectImpl, IOleInPlaceObjectWindowlessImpl,
// IOleInPlaceActiveObjectImpl, IOleControlImpl, IViewObjectExImpl, IPersistStreamInitImpl,
// IPersistPropertyBagImpl and IProvideClassInfo2Impl.
//
//   class Gauge : public CComObjectRootEx<CComSingleThreadModel>,
//                 public CComCoClass<Gauge, &CLSID_Gauge>,
//                 public CComControl<Gauge>,
//                 public IDispatchImpl<IGauge>,
//                 public IOleObjectImpl<Gauge>, public IOleInPlaceObjectWindowlessImpl<Gauge>,
//                 public IOleInPlaceActiveObjectImpl<Gauge>, public IOleControlImpl<Gauge>,
//                 public IViewObjectExImpl<Gauge>, public IPersistStreamInitImpl<Gauge> {
//       DECLARE_OLEMISC_STATUS(OLEMISC_RECOMPOSEONRESIZE | OLEMISC_ACTIVATEWHENVISIBLE | ...)
//       BEGIN_PROP_MAP(Gauge)
//           PROP_ENTRY_TYPE("Caption", DISPID_CAPTION, VT_BSTR)   // through the class's dispatch table
//       END_PROP_MAP()
//       BEGIN_MSG_MAP(Gauge)
//           CHAIN_MSG_MAP(CComControl<Gauge>)
//       END_MSG_MAP()
//       HRESULT OnDraw(ATL_DRAWINFO& di);
//   };
//
// Activation: the container sets its client site, then DoVerb(OLEIVERB_INPLACEACTIVATE or SHOW)
// makes the control's window a child of the site's window at the site's rectangle; UI activation
// (OLEIVERB_UIACTIVATE, or the window getting the focus) makes it the frame's active object, whose
// TranslateAccelerator the container's message loop calls. The extent is HIMETRIC and starts at the
// natural size the class gives (m_sizeExtent). Drawing goes to OnDraw, for the window (WM_PAINT) as
// for IViewObject::Draw into any DC, so a control renders into a bitmap as into its window.
//
// The persisted properties are the property map's: the extent first ("_cx", "_cy", HIMETRIC), then
// each entry in order, each a VARIANT in the stream form of platform/persist/VariantStream.h (or a
// named value of the property bag). Entries reach the properties through the class's dispatch table.
//
// User-interface thread only.

#include "platform/atl/AtlConnection.h"
#include "platform/atl/AtlWin.h"
#include "platform/automation/ComVariant.h"
#include "platform/gdi/SystemLook.h"
#include "platform/ole/OleControl.h"
#include "platform/ole/OleFont.h"
#include "platform/persist/Persist.h"

// What OnDraw gets: the DC and the bounds to fill, in the DC's pixels.
struct ATL_DRAWINFO {
    UINT cbSize = sizeof(ATL_DRAWINFO);
    DWORD dwDrawAspect = DVASPECT_CONTENT;
    // -1 means the whole object and not one numbered piece of it.
    LONG lindex = -1;
    DVTARGETDEVICE* ptd = nullptr;
    HDC hicTargetDev = nullptr;
    HDC hdcDraw = nullptr;
    // Points at a rectangle owned by the caller, often a local of OnPaint or Draw, so OnDraw must
    // not keep it after returning.
    LPCRECTL prcBounds = nullptr;
    // Passed on from IViewObject::Draw; window painting leaves it null.
    LPCRECTL prcWBounds = nullptr;
    // OnPaint sets this to TRUE and IViewObject::Draw leaves it FALSE.
    BOOL bOptimize = FALSE;
    BOOL bZoomed = FALSE;
    BOOL bRectInHimetric = FALSE;
    // Neither OnPaint nor Draw fills the zoom pair, so both stay zero and must not be used as a
    // divisor without a test.
    SIZEL ZoomNum{};
    SIZEL ZoomDen{};
};

// ---- Property maps.
struct ATL_PROPMAP_ENTRY {
    const wchar_t* szDesc;      // the name in a property bag
    DISPID dispid;              // reached through the class's dispatch table, unless data is given
    void* (*data)(void* self);  // a data entry: the member (self is the map's class)
    // The member's size in bytes, or 0 for an entry that goes through dispatch. ReadMember and
    // WriteMember refuse more than 8.
    std::size_t dwSizeData;
    // For a data entry this is the type stored in the member. For a dispatch entry it only tells a
    // property bag which type is wanted.
    VARTYPE vt;
};

// Opens GetPropertyMap and its static table, which END_PROP_MAP closes, so only entries may stand
// between the two. The table is built once and shared by all objects of the class.
#define BEGIN_PROP_MAP(Class)                        \
    using _PropMapClass = Class;                     \
    static const ATL_PROPMAP_ENTRY* GetPropertyMap() \
    {                                                \
        static const ATL_PROPMAP_ENTRY _entries[] = {
// The empty wide literal in front makes the joined name wide, so name must be a string literal and
// not a variable.
#define PROP_ENTRY_TYPE(name, dispid, vt) {L"" name, dispid, nullptr, 0, vt},
// The captureless lambda becomes a plain function pointer that finds the member in a given object.
// The member's C++ type must match vt in size: VT_BOOL needs a two-byte VARIANT_BOOL, not a
// four-byte BOOL.
#define PROP_DATA_ENTRY(name, member, vt)                                                         \
    {L"" name, 0, [](void* self) -> void* { return &static_cast<_PropMapClass*>(self)->member; }, \
     sizeof(static_cast<_PropMapClass*>(nullptr)->member), vt},
// The null name in the last row is what stops the loops in the load and save functions.
#define END_PROP_MAP()            \
    {                             \
        nullptr, 0, nullptr, 0, 0 \
    }                             \
    }                             \
    ;                             \
    return _entries;              \
    }

// The OLEMISC flags of a class, for IOleObject::GetMiscStatus and its registration.
#define DECLARE_OLEMISC_STATUS(flags) \
    static DWORD _GetMiscStatus() { return (flags); }

// ---- The state shared by the control's interfaces.
// User-interface thread only.
class CComControlBase {
public:
    // Keeps a reference to the window class's handle and not a copy, so m_hWndCD follows the
    // window as it is created and destroyed.
    explicit CComControlBase(HWND& hWnd) : m_hWndCD(hWnd) {}
    virtual ~CComControlBase();

    // Asks the container to redraw (the window when in place, else the view's advise sink).
    HRESULT FireViewChange();
    // An ambient property from the client site's IDispatch.
    HRESULT GetAmbientProperty(DISPID dispid, VARIANT& value);
    // The colour and locale getters write their result only on success, so a caller can preset a
    // fallback and ignore the code.
    HRESULT GetAmbientBackColor(OLE_COLOR& color);
    HRESULT GetAmbientForeColor(OLE_COLOR& color);
    HRESULT GetAmbientUserMode(BOOL& userMode);
    HRESULT GetAmbientLocaleID(LCID& lcid);
    HRESULT GetAmbientFont(IFont** font);
    HRESULT GetAmbientFontDisp(IFontDisp** font);
    void SetDirty(BOOL dirty) { m_bRequiresSave = dirty; }
    BOOL GetDirty() const { return m_bRequiresSave; }

    // The activation the verbs ask for; the window is made by CreateControlWindow.
    HRESULT InPlaceActivate(LONG verb, const RECT* prcPosRect = nullptr);
    // Destroys the window and releases the in-place site, but keeps the client site, so the
    // control can be activated again.
    HRESULT DoInPlaceDeactivate();
    HRESULT DoUIDeactivate();
    HRESULT SetObjectRectsImpl(LPCRECT prcPos, LPCRECT prcClip);
    HRESULT SetClientSiteImpl(IOleClientSite* site);
    HRESULT SendOnClose();

    // Returning null refuses the activation, and InPlaceActivate then undoes what it had begun and
    // returns E_FAIL.
    virtual HWND CreateControlWindow(HWND hWndParent, RECT& rcPos) = 0;
    virtual HRESULT OnDrawAdvanced(ATL_DRAWINFO& di) = 0;
    // The object's own IUnknown and its IOleInPlaceActiveObject (what the frame is given).
    virtual IUnknown* ControlUnknown() = 0;
    // The pointer is lent without an added reference; a frame that keeps it takes its own.
    virtual IOleInPlaceActiveObject* ActiveObjectInterface() = 0;
    // A key message the container offers while the control is UI-active: TRUE with hr = S_OK takes it.
    BOOL PreTranslateAccelerator(LPMSG, HRESULT&) { return FALSE; }
    // An ambient property changed (DISPID_UNKNOWN: any of them).
    virtual void OnAmbientChanged(DISPID) {}

    // Window messages every control handles.
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSetFocus(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnKillFocus(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseActivate(UINT, WPARAM, LPARAM, BOOL&);

    // Held until SetClientSiteImpl replaces it; Close does not release it.
    CComPtr<IOleClientSite> m_spClientSite;
    // Set from the first in-place activation until DoInPlaceDeactivate, and null at other times.
    CComPtr<IOleInPlaceSite> m_spInPlaceSite;
    CComPtr<IAdviseSink> m_spAdviseSink;                 // IViewObject::SetAdvise
    std::vector<CComPtr<IAdviseSink>> m_oleAdviseSinks;  // IOleObject::Advise, by cookie - 1
    // Stored only so that GetAdvise can report it; FireViewChange does not filter by it.
    DWORD m_viewAdviseAspects = 0;
    // HIMETRIC units are hundredths of a millimetre, so 2540 is 25.4 mm, or one inch.
    SIZEL m_sizeExtent{2540, 2540};  // HIMETRIC
    SIZEL m_sizeNatural{2540, 2540};
    // The position in the parent window's pixels, as last given by the site or by SetObjectRects.
    RECT m_rcPos{};
    HWND& m_hWndCD;
    // The flag marks the low bits as a system colour index and not an RGB value, so the colour
    // follows the user's scheme.
    OLE_COLOR m_clrBackColor = kOleColorSystemFlag | COLOR_BTNFACE;
    bool m_bInPlaceActive = false;
    // True only while m_bInPlaceActive is true as well: activation raises this flag second and
    // deactivation lowers it first.
    bool m_bUIActive = false;
    bool m_bWindowOnly = true;
    // Makes SetExtent ask for a redraw when the size changes.
    bool m_bRecomposeOnResize = false;
    bool m_bAutoSize = false;
    BOOL m_bRequiresSave = FALSE;
    // A count and not a flag, because FreezeEvents calls can nest. Property notifications go out
    // only at zero.
    int m_nFreezeEvents = 0;
};

// Joins the shared state to a window class. T is the final control class, and calls cast to it
// pick T's own version of a method where it declares one.
template <class T, class WinBase = CWindowImpl<T>>
class CComControl : public CComControlBase, public WinBase {
public:
    // The base is constructed before WinBase, so it may only bind this reference; the handle has
    // no value to read yet.
    CComControl() : CComControlBase(this->m_hWnd) {}

    HWND CreateControlWindow(HWND hWndParent, RECT& rcPos) override
    {
        // The test is made at compile time, so a window base with a different Create still
        // compiles. Such a class must override this function or already have a window when it is
        // activated, or activation fails.
        if constexpr (requires(WinBase & w) { w.Create(hWndParent, rcPos, nullptr, DWORD{}); }) {
            return WinBase::Create(hWndParent, rcPos, nullptr,
                                   WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
        } else {
            return nullptr;  // a class over another window base makes its own window
        }
    }
    // OnDraw is not virtual. The cast lets T's own OnDraw hide the empty one below.
    HRESULT OnDrawAdvanced(ATL_DRAWINFO& di) override { return static_cast<T*>(this)->OnDraw(di); }
    HRESULT OnDraw(ATL_DRAWINFO&) { return S_OK; }
    IUnknown* ControlUnknown() override { return static_cast<T*>(this)->GetUnknown(); }
    // Being virtual, this is compiled for every control, so T must derive from
    // IOleInPlaceActiveObject even if it takes no keys.
    IOleInPlaceActiveObject* ActiveObjectInterface() override { return static_cast<T*>(this); }

    // A property change for the container's IPropertyNotifySink (when T is connectable for it).
    HRESULT FireOnChanged(DISPID dispid)
    {
        // Decided at compile time: a class without this connection point gets an empty function
        // and needs no sink code.
        if constexpr (std::is_base_of_v<IPropertyNotifySinkCP<T>, T>) {
            // Changes made while events are frozen are dropped, not queued, so nothing is sent for
            // them after the thaw.
            if (m_nFreezeEvents == 0) {
                wren::FireChanged(static_cast<T*>(this)->IPropertyNotifySinkCP<T>::Point(), dispid);
            }
        }
        return S_OK;
    }
    // Asks before a change, so the caller must look at the result. With events frozen or no
    // connection point, S_OK lets the change go ahead.
    HRESULT FireOnRequestEdit(DISPID dispid)
    {
        if constexpr (std::is_base_of_v<IPropertyNotifySinkCP<T>, T>) {
            if (m_nFreezeEvents == 0) {
                return wren::FireRequestEdit(static_cast<T*>(this)->IPropertyNotifySinkCP<T>::Point(), dispid);
            }
        }
        return S_OK;
    }

    // A control chains to this map from its own. Entries it lists before the chain see a message
    // first, so it can take over painting by handling WM_PAINT there.
    BEGIN_MSG_MAP(CComControl)
        MESSAGE_HANDLER(WM_PAINT, CComControlBase::OnPaint)
        MESSAGE_HANDLER(WM_SETFOCUS, CComControlBase::OnSetFocus)
        MESSAGE_HANDLER(WM_KILLFOCUS, CComControlBase::OnKillFocus)
        MESSAGE_HANDLER(WM_MOUSEACTIVATE, CComControlBase::OnMouseActivate)
    END_MSG_MAP()
};

// ---- IOleObject.
template <class T>
class IOleObjectImpl : public IOleObject {
public:
    STDMETHOD(SetClientSite)(IOleClientSite* pClientSite) override
    {
        return static_cast<T*>(this)->SetClientSiteImpl(pClientSite);
    }
    STDMETHOD(GetClientSite)(IOleClientSite** ppClientSite) override
    {
        if (ppClientSite == nullptr) return E_POINTER;
        return static_cast<T*>(this)->m_spClientSite.CopyTo(ppClientSite);
    }
    STDMETHOD(SetHostNames)(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    // Saving comes first, while the window, the sinks and the site are all still in place. The
    // sinks hear OnClose only after the control has left its window.
    STDMETHOD(Close)(DWORD dwSaveOption) override
    {
        T* pT = static_cast<T*>(this);
        // SaveObject asks the container to save, which it does by calling back into the control's
        // persistence interface. Both options save a dirty control without showing a prompt, and
        // OLECLOSE_NOSAVE skips this step.
        if (pT->m_bRequiresSave && pT->m_spClientSite &&
            (dwSaveOption == OLECLOSE_SAVEIFDIRTY || dwSaveOption == OLECLOSE_PROMPTSAVE)) {
            pT->m_spClientSite->SaveObject();
        }
        pT->DoInPlaceDeactivate();
        pT->SendOnClose();
        pT->m_spAdviseSink = nullptr;
        return S_OK;
    }
    STDMETHOD(SetMoniker)(DWORD, IMoniker*) override { return E_NOTIMPL; }
    // COM callers expect an out pointer to be null after a failure, so it is cleared here even
    // though nothing is supported. The other refusing methods do the same.
    STDMETHOD(GetMoniker)(DWORD, DWORD, IMoniker** ppmk) override
    {
        if (ppmk) *ppmk = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(InitFromData)(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetClipboardData)(DWORD, IDataObject** ppDataObject) override
    {
        if (ppDataObject) *ppDataObject = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(DoVerb)(LONG iVerb, LPMSG, IOleClientSite* pActiveSite, LONG, HWND, LPCRECT lprcPosRect) override
    {
        T* pT = static_cast<T*>(this);
        // The site passed with the verb is used only when none has been set, so it never replaces
        // the container's own.
        if (pActiveSite != nullptr && !pT->m_spClientSite) {
            pT->SetClientSiteImpl(pActiveSite);
        }
        switch (iVerb) {
        case OLEIVERB_PRIMARY:
        case OLEIVERB_SHOW:
        case OLEIVERB_INPLACEACTIVATE:
        // The first three verbs only activate in place; InPlaceActivate goes on to UI activation
        // for OLEIVERB_UIACTIVATE alone.
        case OLEIVERB_UIACTIVATE: return pT->InPlaceActivate(iVerb, lprcPosRect);
        case OLEIVERB_HIDE:
            // The frame lets go of the active object before the window is hidden. The window is
            // not destroyed and the control stays in-place active.
            pT->DoUIDeactivate();
            if (pT->m_hWnd) ::ShowWindow(pT->m_hWnd, SW_HIDE);
            return S_OK;
        case OLEIVERB_DISCARDUNDOSTATE: return S_OK;
        case OLEIVERB_OPEN:
        case OLEIVERB_PROPERTIES: return E_NOTIMPL;
        // Positive numbers are verbs a class defines itself, so verb 3 gives the success code
        // OLEOBJ_S_INVALIDVERB, while an unknown negative one such as -9 gives E_NOTIMPL.
        default: return iVerb > 0 ? OLEOBJ_S_INVALIDVERB : E_NOTIMPL;
        }
    }
    STDMETHOD(EnumVerbs)(IEnumOLEVERB** ppEnumOleVerb) override
    {
        if (ppEnumOleVerb) *ppEnumOleVerb = nullptr;
        // Tells the caller to read the verbs from the class's registry entries. GetUserType
        // answers for the type name in the same way.
        return OLE_S_USEREG;
    }
    STDMETHOD(Update)() override { return S_OK; }
    STDMETHOD(IsUpToDate)() override { return S_OK; }
    STDMETHOD(GetUserClassID)(CLSID* pClsid) override
    {
        if (pClsid == nullptr) return E_POINTER;
        *pClsid = T::GetObjectCLSID();
        return S_OK;
    }
    STDMETHOD(GetUserType)(DWORD, LPOLESTR* pszUserType) override
    {
        if (pszUserType) *pszUserType = nullptr;
        return OLE_S_USEREG;
    }
    STDMETHOD(SetExtent)(DWORD dwDrawAspect, SIZEL* psizel) override
    {
        if (psizel == nullptr) return E_POINTER;
        if (dwDrawAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
        T* pT = static_cast<T*>(this);
        // Compared before the assignment, so setting the same size again neither dirties the
        // control nor redraws it. A new size does dirty it, because the extent is saved with the
        // properties.
        const bool changed = psizel->cx != pT->m_sizeExtent.cx || psizel->cy != pT->m_sizeExtent.cy;
        pT->m_sizeExtent = *psizel;
        if (changed) {
            pT->SetDirty(TRUE);
            // The new extent is already stored, so a redraw caused here uses it. The window itself
            // is resized through SetObjectRects.
            if (pT->m_bRecomposeOnResize) {
                pT->FireViewChange();
            }
        }
        return S_OK;
    }
    STDMETHOD(GetExtent)(DWORD dwDrawAspect, SIZEL* psizel) override
    {
        if (psizel == nullptr) return E_POINTER;
        if (dwDrawAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
        *psizel = static_cast<T*>(this)->m_sizeExtent;
        return S_OK;
    }
    STDMETHOD(Advise)(IAdviseSink* pAdvSink, DWORD* pdwConnection) override
    {
        if (pAdvSink == nullptr || pdwConnection == nullptr) return E_POINTER;
        auto& sinks = static_cast<T*>(this)->m_oleAdviseSinks;
        // The cookie is the slot number plus one, so 0 is never handed out. Two sinks get 1 and 2;
        // after Unadvise(1) the next one gets 3, because slots are not reused.
        sinks.emplace_back(pAdvSink);
        *pdwConnection = static_cast<DWORD>(sinks.size());
        return S_OK;
    }
    STDMETHOD(Unadvise)(DWORD dwConnection) override
    {
        auto& sinks = static_cast<T*>(this)->m_oleAdviseSinks;
        if (dwConnection == 0 || dwConnection > sinks.size() || !sinks[dwConnection - 1]) {
            return OLE_E_NOCONNECTION;
        }
        // The slot is emptied and not erased, since erasing would shift the later sinks and make
        // their cookies wrong. A second Unadvise with the same cookie finds null and returns
        // OLE_E_NOCONNECTION.
        sinks[dwConnection - 1] = nullptr;
        return S_OK;
    }
    STDMETHOD(EnumAdvise)(IEnumSTATDATA** ppenumAdvise) override
    {
        if (ppenumAdvise) *ppenumAdvise = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(GetMiscStatus)(DWORD dwAspect, DWORD* pdwStatus) override
    {
        if (pdwStatus == nullptr) return E_POINTER;
        *pdwStatus = dwAspect == DVASPECT_CONTENT ? T::_GetMiscStatus() : 0;
        return S_OK;
    }
    STDMETHOD(SetColorScheme)(LOGPALETTE*) override { return E_NOTIMPL; }

    // Used when the class has no DECLARE_OLEMISC_STATUS, whose function hides this one.
    static DWORD _GetMiscStatus() { return 0; }

protected:
    // Protected and not virtual, so nobody can delete the object through this interface type; its
    // lifetime belongs to Release.
    ~IOleObjectImpl() = default;
};

// ---- In-place activation.
template <class T>
class IOleInPlaceObjectWindowlessImpl : public IOleInPlaceObjectWindowless {
public:
    STDMETHOD(GetWindow)(HWND* phwnd) override
    {
        if (phwnd == nullptr) return E_POINTER;
        *phwnd = static_cast<T*>(this)->m_hWnd;
        // Before activation there is no window, so the caller gets a null handle together with
        // E_FAIL.
        return *phwnd ? S_OK : E_FAIL;
    }
    STDMETHOD(ContextSensitiveHelp)(BOOL) override { return E_NOTIMPL; }
    STDMETHOD(InPlaceDeactivate)() override { return static_cast<T*>(this)->DoInPlaceDeactivate(); }
    STDMETHOD(UIDeactivate)() override { return static_cast<T*>(this)->DoUIDeactivate(); }
    STDMETHOD(SetObjectRects)(LPCRECT lprcPosRect, LPCRECT lprcClipRect) override
    {
        return static_cast<T*>(this)->SetObjectRectsImpl(lprcPosRect, lprcClipRect);
    }
    STDMETHOD(ReactivateAndUndo)() override { return E_NOTIMPL; }
    // Window-only: there are no windowless messages.
    STDMETHOD(OnWindowMessage)(UINT, WPARAM, LPARAM, LRESULT*) override { return E_NOTIMPL; }
    STDMETHOD(GetDropTarget)(IUnknown** ppDropTarget) override
    {
        if (ppDropTarget) *ppDropTarget = nullptr;
        return E_NOTIMPL;
    }

protected:
    ~IOleInPlaceObjectWindowlessImpl() = default;
};

template <class T>
class IOleInPlaceActiveObjectImpl : public IOleInPlaceActiveObject {
public:
    STDMETHOD(GetWindow)(HWND* phwnd) override
    {
        if (phwnd == nullptr) return E_POINTER;
        *phwnd = static_cast<T*>(this)->m_hWnd;
        return *phwnd ? S_OK : E_FAIL;
    }
    STDMETHOD(ContextSensitiveHelp)(BOOL) override { return E_NOTIMPL; }
    // The class's PreTranslateAccelerator(msg, hr) decides; S_FALSE leaves the message to the container.
    STDMETHOD(TranslateAccelerator)(LPMSG lpmsg) override
    {
        if (lpmsg == nullptr) return E_POINTER;
        // Starts as S_FALSE, so a class that leaves hr alone passes the key back to the container.
        HRESULT hr = S_FALSE;
        // Called through T because the base version is not virtual: a class takes keys by
        // declaring a function of the same name and parameters.
        static_cast<T*>(this)->PreTranslateAccelerator(lpmsg, hr);
        return hr;
    }
    STDMETHOD(OnFrameWindowActivate)(BOOL) override { return S_OK; }
    STDMETHOD(OnDocWindowActivate)(BOOL) override { return S_OK; }
    STDMETHOD(ResizeBorder)(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    STDMETHOD(EnableModeless)(BOOL) override { return S_OK; }

protected:
    ~IOleInPlaceActiveObjectImpl() = default;
};

// ---- IOleControl.
template <class T>
class IOleControlImpl : public IOleControl {
public:
    STDMETHOD(GetControlInfo)(CONTROLINFO* pCI) override
    {
        if (pCI == nullptr) return E_POINTER;
        // Reports no accelerator table, so a container has no mnemonics to match for this control.
        pCI->hAccel = nullptr;
        pCI->cAccel = 0;
        pCI->dwFlags = 0;
        return S_OK;
    }
    STDMETHOD(OnMnemonic)(MSG*) override { return E_NOTIMPL; }
    STDMETHOD(OnAmbientPropertyChange)(DISPID dispID) override
    {
        static_cast<T*>(this)->OnAmbientChanged(dispID);
        return S_OK;
    }
    STDMETHOD(FreezeEvents)(BOOL bFreeze) override
    {
        int& frozen = static_cast<T*>(this)->m_nFreezeEvents;
        // Counts nested calls: TRUE, TRUE, FALSE leaves 1 and events stay frozen until one more
        // FALSE. An unmatched FALSE stays at 0, so it cannot cancel a later freeze.
        frozen = bFreeze ? frozen + 1 : (frozen > 0 ? frozen - 1 : 0);
        return S_OK;
    }

protected:
    ~IOleControlImpl() = default;
};

// ---- Drawing.
template <class T>
class IViewObjectExImpl : public IViewObjectEx {
public:
    STDMETHOD(Draw)
    (DWORD dwDrawAspect, LONG lindex, void*, DVTARGETDEVICE* ptd, HDC hicTargetDev, HDC hdcDraw, LPCRECTL prcBounds,
     LPCRECTL prcWBounds, CONTINUEPROC, ULONG_PTR) override
    {
        if (hdcDraw == nullptr) return E_INVALIDARG;
        if (dwDrawAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
        T* pT = static_cast<T*>(this);
        RECTL bounds{};
        // Without bounds the control can only draw where it sits, so this is accepted just while
        // it is in-place active. The local copy outlives the call to OnDrawAdvanced.
        if (prcBounds == nullptr) {
            if (!pT->m_bInPlaceActive) return E_INVALIDARG;
            bounds = pT->m_rcPos;
            prcBounds = &bounds;
        }
        ATL_DRAWINFO di;
        di.dwDrawAspect = dwDrawAspect;
        di.lindex = lindex;
        di.ptd = ptd;
        di.hicTargetDev = hicTargetDev;
        di.hdcDraw = hdcDraw;
        di.prcBounds = prcBounds;
        di.prcWBounds = prcWBounds;
        // The DC belongs to the caller, so pens, fonts, clipping and mapping changed by OnDraw are
        // put back, also when drawing fails.
        const int saved = SaveDC(hdcDraw);
        const HRESULT hr = pT->OnDrawAdvanced(di);
        RestoreDC(hdcDraw, saved);
        return hr;
    }
    STDMETHOD(GetColorSet)(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** ppColorSet) override
    {
        if (ppColorSet) *ppColorSet = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(Freeze)(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(Unfreeze)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(SetAdvise)(DWORD aspects, DWORD, IAdviseSink* pAdvSink) override
    {
        // There is one view sink: a new one replaces the last and null disconnects it. The advise
        // flags are not kept, which is why GetAdvise reports 0 for them.
        static_cast<T*>(this)->m_spAdviseSink = pAdvSink;
        static_cast<T*>(this)->m_viewAdviseAspects = aspects;
        return S_OK;
    }
    STDMETHOD(GetAdvise)(DWORD* pAspects, DWORD* pAdvf, IAdviseSink** ppAdvSink) override
    {
        // Each out pointer is optional, so a caller can ask for just one of the values.
        if (pAspects) *pAspects = static_cast<T*>(this)->m_viewAdviseAspects;
        if (pAdvf) *pAdvf = 0;
        if (ppAdvSink) return static_cast<T*>(this)->m_spAdviseSink.CopyTo(ppAdvSink);
        return S_OK;
    }
    STDMETHOD(GetExtent)(DWORD dwDrawAspect, LONG, DVTARGETDEVICE*, LPSIZEL lpsizel) override
    {
        if (lpsizel == nullptr) return E_POINTER;
        if (dwDrawAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
        *lpsizel = static_cast<T*>(this)->m_sizeExtent;
        return S_OK;
    }
    STDMETHOD(GetRect)(DWORD dwAspect, LPRECTL pRect) override
    {
        if (pRect == nullptr) return E_POINTER;
        if (dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
        *pRect = static_cast<T*>(this)->m_rcPos;
        return S_OK;
    }
    STDMETHOD(GetViewStatus)(DWORD* pdwStatus) override
    {
        // This promises the container that the control covers its whole rectangle on a solid
        // background, so OnDraw has to fill all of its bounds.
        if (pdwStatus == nullptr) return E_POINTER;
        *pdwStatus = VIEWSTATUS_OPAQUE | VIEWSTATUS_SOLIDBKGND;
        return S_OK;
    }
    STDMETHOD(QueryHitPoint)(DWORD dwAspect, LPCRECT pRectBounds, POINT ptlLoc, LONG, DWORD* pHitResult) override
    {
        // The whole rectangle counts as the control. PtInRect leaves out the right and bottom
        // edges, so for (0,0,10,10) the point (9,5) hits and (10,5) is outside.
        if (pRectBounds == nullptr || pHitResult == nullptr) return E_POINTER;
        if (dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
        *pHitResult = PtInRect(pRectBounds, ptlLoc) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
        return S_OK;
    }
    STDMETHOD(QueryHitRect)(DWORD dwAspect, LPCRECT pRectBounds, LPCRECT pRectLoc, LONG, DWORD* pHitResult) override
    {
        if (pRectBounds == nullptr || pRectLoc == nullptr || pHitResult == nullptr) return E_POINTER;
        if (dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
        // IntersectRect needs somewhere to put its result, though only its return value is used.
        // Rectangles that merely share an edge do not overlap and count as outside.
        RECT overlap{};
        *pHitResult = IntersectRect(&overlap, pRectBounds, pRectLoc) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
        return S_OK;
    }
    STDMETHOD(GetNaturalExtent)(DWORD, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO*, LPSIZEL) override
    {
        return E_NOTIMPL;
    }

protected:
    ~IViewObjectExImpl() = default;
};

// ---- Persistence through the property map.
namespace wren::atl {
// Reads or writes the extent and the map's entries of an object (the map's class, seen as `self`)
// through its dispatch.
HRESULT LoadProperties(const ATL_PROPMAP_ENTRY* map, void* self, CComControlBase* control, IDispatch* dispatch,
                       IStream* stream);
// Writes in the order LoadProperties reads. A failure returns at once and leaves the values
// already written in the stream.
HRESULT SaveProperties(const ATL_PROPMAP_ENTRY* map, void* self, CComControlBase* control, IDispatch* dispatch,
                       IStream* stream);
// More lenient than the stream form: names are looked up one by one, so entries can be added to or
// moved within the map without breaking older bags.
HRESULT LoadPropertyBag(const ATL_PROPMAP_ENTRY* map, void* self, CComControlBase* control, IDispatch* dispatch,
                        IPropertyBag* bag, IErrorLog* log);
HRESULT SavePropertyBag(const ATL_PROPMAP_ENTRY* map, void* self, CComControlBase* control, IDispatch* dispatch,
                        IPropertyBag* bag);
}  // namespace wren::atl

// Saves and loads the control as a stream of unnamed values. T must supply GetPropertyMap,
// GetObjectCLSID and GetUnknown.
template <class T>
class IPersistStreamInitImpl : public IPersistStreamInit {
public:
    STDMETHOD(GetClassID)(CLSID* pClassID) override
    {
        if (pClassID == nullptr) return E_POINTER;
        *pClassID = T::GetObjectCLSID();
        return S_OK;
    }
    STDMETHOD(IsDirty)() override { return static_cast<T*>(this)->m_bRequiresSave ? S_OK : S_FALSE; }
    STDMETHOD(Load)(IStream* pStm) override
    {
        if (pStm == nullptr) return E_POINTER;
        T* pT = static_cast<T*>(this);
        CComPtr<IDispatch> dispatch;
        // Entries without a data accessor are read and set through this interface, which is
        // released when the call ends.
        pT->GetUnknown()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
        // pT is passed twice on purpose: as the plain address that data entries cast back to the
        // map's class, and as the control base. A void pointer gets no base adjustment, so the map
        // with data entries should be declared in T itself.
        const HRESULT hr = wren::atl::LoadProperties(T::GetPropertyMap(), pT, pT, dispatch, pStm);
        // Cleared last, because property setters run by the load may mark the control dirty. After
        // a failed load the flag is left as it stands.
        if (SUCCEEDED(hr)) {
            pT->SetDirty(FALSE);
        }
        return hr;
    }
    STDMETHOD(Save)(IStream* pStm, BOOL fClearDirty) override
    {
        if (pStm == nullptr) return E_POINTER;
        T* pT = static_cast<T*>(this);
        CComPtr<IDispatch> dispatch;
        pT->GetUnknown()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
        const HRESULT hr = wren::atl::SaveProperties(T::GetPropertyMap(), pT, pT, dispatch, pStm);
        // A caller saving a copy passes FALSE, and the control then still counts as changed.
        if (SUCCEEDED(hr) && fClearDirty) {
            pT->SetDirty(FALSE);
        }
        return hr;
    }
    STDMETHOD(GetSizeMax)(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    STDMETHOD(InitNew)() override
    {
        // A new object keeps the values its constructor gave it; only the dirty flag is reset.
        static_cast<T*>(this)->SetDirty(FALSE);
        return S_OK;
    }

protected:
    ~IPersistStreamInitImpl() = default;
};

// The named counterpart of the stream template, using the same map and the same dirty flag, so a
// control may offer both.
template <class T>
class IPersistPropertyBagImpl : public IPersistPropertyBag {
public:
    STDMETHOD(GetClassID)(CLSID* pClassID) override
    {
        if (pClassID == nullptr) return E_POINTER;
        *pClassID = T::GetObjectCLSID();
        return S_OK;
    }
    STDMETHOD(InitNew)() override
    {
        static_cast<T*>(this)->SetDirty(FALSE);
        return S_OK;
    }
    STDMETHOD(Load)(IPropertyBag* pPropBag, IErrorLog* pErrorLog) override
    {
        if (pPropBag == nullptr) return E_POINTER;
        T* pT = static_cast<T*>(this);
        CComPtr<IDispatch> dispatch;
        pT->GetUnknown()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
        const HRESULT hr = wren::atl::LoadPropertyBag(T::GetPropertyMap(), pT, pT, dispatch, pPropBag, pErrorLog);
        // As with streams, the flag is cleared only after the setters have run and the whole load
        // has succeeded.
        if (SUCCEEDED(hr)) {
            pT->SetDirty(FALSE);
        }
        return hr;
    }
    STDMETHOD(Save)(IPropertyBag* pPropBag, BOOL fClearDirty, BOOL) override
    {
        if (pPropBag == nullptr) return E_POINTER;
        T* pT = static_cast<T*>(this);
        CComPtr<IDispatch> dispatch;
        pT->GetUnknown()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
        // The unnamed last parameter has no effect: the extent and every map entry are written
        // each time, including values still at their defaults.
        const HRESULT hr = wren::atl::SavePropertyBag(T::GetPropertyMap(), pT, pT, dispatch, pPropBag);
        if (SUCCEEDED(hr) && fClearDirty) {
            pT->SetDirty(FALSE);
        }
        return hr;
    }

protected:
    ~IPersistPropertyBagImpl() = default;
};

// ---- Class information: only the default event interface (there are no type libraries).
template <const CLSID* pcoclsid, const IID* psrcid>
class IProvideClassInfo2Impl : public IProvideClassInfo2 {
public:
    STDMETHOD(GetClassInfo)(ITypeInfo** pptinfo) override
    {
        if (pptinfo) *pptinfo = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(GetGUID)(DWORD dwGuidKind, GUID* pGUID) override
    {
        if (pGUID == nullptr) return E_POINTER;
        // A container asks for this kind to learn which event interface to connect to. Other
        // kinds, or a class without an event interface, get GUID_NULL and E_INVALIDARG.
        if (dwGuidKind != GUIDKIND_DEFAULT_SOURCE_DISP_IID || psrcid == nullptr) {
            *pGUID = GUID_NULL;
            return E_INVALIDARG;
        }
        *pGUID = *psrcid;
        return S_OK;
    }

protected:
    ~IProvideClassInfo2Impl() = default;
};
