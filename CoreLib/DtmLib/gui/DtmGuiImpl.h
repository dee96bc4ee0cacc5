/*
 * Carries COM calls, late-bound calls and window messages into the single DtmGuiControl base,
 * where the state and the behaviour are. Interface methods and the dispatch tables meet in the
 * same thin forwarders, so both kinds of caller get the same result. A finished asynchronous
 * request comes back as a posted message whose LPARAM is handed to the base on the window's
 * thread. In the other direction the base reaches the window, the COM identity and the client site
 * through three protected overrides. A new interface method needs a forwarder and an entry in its
 * dispatch table.
 */
#pragma once
// DtmGuiImpl<T, CLSID>: the class template of the three GUI objects that the frame embeds
// (screen container, method container, navigation container). Each is a composite control whose
// window is the dialog template T::IDD of the DTM's library, with the FDT control interface
// (IDtmActiveXControl), the container-control interfaces, the completion interface
// (IDtmDataExchange) and the OLE control interfaces. The behaviour is DtmGuiControl's; this
// template gives it the COM identity and the window.
//
//   class CDtmGuiContainer : public DtmLib::DtmGuiImpl<CDtmGuiContainer, &CLSID_DtmGuiContainer> {
//   public:
//       enum { IDD = 4004 };
//       static HINSTANCE GetResourceInstance();   // the library that holds the template
//       BEGIN_MSG_MAP(CDtmGuiContainer)
//           MESSAGE_HANDLER(WM_MOVE, OnMoveMessage)
//           CHAIN_MSG_MAP(DtmGuiImpl)
//       END_MSG_MAP()
//   };
//
// The class's own interface (IDtmGuiContainer...) is not answered by QueryInterface; only
// InterfaceSupportsErrorInfo names it.
//
// User-interface thread only (the frame's single-threaded apartment), except IDtmDataExchange.

#include "DtmLib/gui/DtmGuiControl.h"

#include "platform/atl/AtlComposite.h"
#include "platform/atl/AtlCtl.h"
#include "platform/automation/DispatchMap.h"
#include "platform/com/ComObject.h"
#include "platform/gendtm/ControlInterfaces.h"

namespace DtmLib {

// T is the concrete class deriving from this template, which casts itself to T where it needs the
// final object. T has to supply IDD for the dialog and OwnInterfaceId for the error information
// query. IDispatchImpl appears once per dual interface, so the object has several IDispatch and
// IUnknown bases and a plain conversion to either is ambiguous.
template <class T, const CLSID* pclsid, class ThreadModel = CComSingleThreadModel>
class DtmGuiImpl : public CComObjectRootEx<ThreadModel>,
                   public CComCoClass<T, pclsid>,
                   public IDispatchImpl<IDtmActiveXControl>,
                   public IDispatchImpl<IDtmContainerControl>,
                   public IDispatchImpl<IDtmContainerControl1>,
                   public IDispatchImpl<IDtmDataExchange>,
                   public CComCompositeControl<T>,
                   public IOleObjectImpl<T>,
                   public IOleInPlaceObjectWindowlessImpl<T>,
                   public IOleInPlaceActiveObjectImpl<T>,
                   public IOleControlImpl<T>,
                   public IViewObjectExImpl<T>,
                   public IPersistStreamInitImpl<T>,
                   public DtmGuiControl {
public:
    // OLEMISC_SETCLIENTSITEFIRST asks the container to set the client site before it initialises
    // the control's state. OLEMISC_INSIDEOUT and OLEMISC_ACTIVATEWHENVISIBLE ask for in-place
    // activation as soon as the control is shown.
    DECLARE_OLEMISC_STATUS(OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
                           OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST)

    using CComObjectRootEx<ThreadModel>::InternalQueryInterface;
    // IDispatch has to name one of the four dual interfaces, and IDtmActiveXControl is chosen. A
    // late-bound caller that asks for plain IDispatch therefore reaches Init and PrepareToRelease;
    // for the members of the others it must query for that interface.
    BEGIN_COM_MAP(DtmGuiImpl)
        COM_INTERFACE_ENTRY2(IDispatch, IDtmActiveXControl)
        COM_INTERFACE_ENTRY(IDtmActiveXControl)
        COM_INTERFACE_ENTRY(IDtmContainerControl)
        COM_INTERFACE_ENTRY(IDtmContainerControl1)
        COM_INTERFACE_ENTRY(IDtmDataExchange)
        COM_INTERFACE_ENTRY(IViewObjectEx)
        COM_INTERFACE_ENTRY(IViewObject2)
        COM_INTERFACE_ENTRY(IViewObject)
        COM_INTERFACE_ENTRY(IOleInPlaceObjectWindowless)
        COM_INTERFACE_ENTRY(IOleInPlaceObject)
        COM_INTERFACE_ENTRY(IOleInPlaceActiveObject)
        COM_INTERFACE_ENTRY(IOleControl)
        COM_INTERFACE_ENTRY(IOleObject)
        COM_INTERFACE_ENTRY(IPersistStreamInit)
    END_COM_MAP()

    BEGIN_PROP_MAP(DtmGuiImpl)
    END_PROP_MAP()

    BEGIN_MSG_MAP(DtmGuiImpl)
        MESSAGE_HANDLER(WM_SIZE, OnSizeMessage)
        MESSAGE_HANDLER(WM_VSCROLL, OnVScrollMessage)
        MESSAGE_HANDLER(WM_HSCROLL, OnHScrollMessage)
        MESSAGE_HANDLER(WM_CTLCOLORDLG, OnColorDialogMessage)
        MESSAGE_HANDLER(WM_DTM_READ_CALLBACK, OnReadCallbackMessage)
        MESSAGE_HANDLER(WM_DTM_WRITE_CALLBACK, OnWriteCallbackMessage)
        MESSAGE_HANDLER(WM_DTM_INIT_ACTIVEX, OnInitActiveXMessage)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroyMessage)
        CHAIN_MSG_MAP(CComCompositeControl<T>)
    END_MSG_MAP()

    DtmGuiImpl() { this->m_bWindowOnly = true; }
    ~DtmGuiImpl() override = default;

    // The class's own interface for rich error information.
    STDMETHOD(InterfaceSupportsErrorInfo)(REFIID riid) { return riid == T::OwnInterfaceId() ? S_OK : S_FALSE; }

    // ---- IDtmActiveXControl
    STDMETHOD(Init)(LPWSTR invokeId, LPWSTR functionCall, IDtm* dtm, VARIANT_BOOL* result) override
    {
        // The base has to be named explicitly here and in the forwarders below: an unqualified
        // Init would find this override again and recurse without end.
        return DtmGuiControl::Init(invokeId, functionCall, dtm, result);
    }
    STDMETHOD(PrepareToRelease)(VARIANT_BOOL* result) override { return DtmGuiControl::PrepareToRelease(result); }

    // ---- IDtmContainerControl
    STDMETHOD(UserValueChanged)(IDtmControl* control) override { return DtmGuiControl::UserValueChanged(control); }
    STDMETHOD(GetInvokeID)(BSTR* invokeId) override { return DtmGuiControl::GetInvokeID(invokeId); }
    STDMETHOD(Notify)(int code) override { return DtmGuiControl::Notify(code); }
    STDMETHOD(NotifyPage)(int first, LPWSTR page, int last) override
    {
        return DtmGuiControl::NotifyPage(first, page, last);
    }
    STDMETHOD(GetFunctionId)(LONG* functionId) override { return DtmGuiControl::GetFunctionId(functionId); }
    STDMETHOD(RefreshWindow)() override { return DtmGuiControl::RefreshWindow(); }
    // The array is passed by address, which is why its dispatch entry has VT_BYREF where the
    // completion methods have a plain array.
    STDMETHOD(RefreshItems)(SAFEARRAY** items) override { return DtmGuiControl::RefreshItems(items); }
    STDMETHOD(LaunchUI)(int functionId) override { return DtmGuiControl::LaunchUI(functionId); }
    STDMETHOD(IsBusy)(VARIANT_BOOL* busy) override { return DtmGuiControl::IsBusy(busy); }

    // ---- IDtmContainerControl1
    STDMETHOD(CloseContainerControl)() override { return DtmGuiControl::CloseContainerControl(); }

    // ---- IDtmDataExchange
    STDMETHOD(ReadAsyncCallback)(SAFEARRAY* results, LPWSTR requestId, ULONG status) override
    {
        // The request id is the one given to ReadAsync2, and it leads the base back to the waiting
        // callback.
        return DtmGuiControl::ReadAsyncCallback(results, requestId, status);
    }
    STDMETHOD(WriteAsyncCallback)(SAFEARRAY* results, LPWSTR requestId, ULONG status) override
    {
        return DtmGuiControl::WriteAsyncCallback(results, requestId, status);
    }

    using DtmGuiControl::ReadItems;

    // ---- Late binding: each dual interface answers its own members, the n-th method after those of
    // IDispatch at DISPID n; a method's last out-parameter is the call's result.
    // clang-format off
    BEGIN_INTERFACE_DISPATCH_MAP(DtmGuiImpl, ActiveXControlMembers)
        DISP_METHOD(L"Init", 1, &DtmGuiImpl::Init, VT_BOOL, VT_BSTR, VT_BSTR, VT_DISPATCH)
        DISP_METHOD(L"PrepareToRelease", 2, &DtmGuiImpl::PrepareToRelease, VT_BOOL)
    END_INTERFACE_DISPATCH_MAP()
    BEGIN_INTERFACE_DISPATCH_MAP(DtmGuiImpl, ContainerControlMembers)
        DISP_METHOD(L"UserValueChanged", 1, &DtmGuiImpl::UserValueChanged, VT_EMPTY, VT_DISPATCH)
        DISP_METHOD(L"GetInvokeID", 2, &DtmGuiImpl::GetInvokeID, VT_BSTR)
        DISP_METHOD(L"Notify", 3, &DtmGuiImpl::Notify, VT_EMPTY, VT_I4)
        DISP_METHOD(L"NotifyPage", 4, &DtmGuiImpl::NotifyPage, VT_EMPTY, VT_I4, VT_BSTR, VT_I4)
        DISP_METHOD(L"GetFunctionId", 5, &DtmGuiImpl::GetFunctionId, VT_I4)
        DISP_METHOD(L"RefreshWindow", 6, &DtmGuiImpl::RefreshWindow, VT_EMPTY)
        DISP_METHOD(L"RefreshItems", 7, &DtmGuiImpl::RefreshItems, VT_EMPTY, VT_BYREF | VT_ARRAY | VT_RECORD)
        DISP_METHOD(L"LaunchUI", 8, &DtmGuiImpl::LaunchUI, VT_EMPTY, VT_I4)
        DISP_METHOD(L"IsBusy", 9, &DtmGuiImpl::IsBusy, VT_BOOL)
    END_INTERFACE_DISPATCH_MAP()
    BEGIN_INTERFACE_DISPATCH_MAP(DtmGuiImpl, ContainerControl1Members)
        DISP_METHOD(L"CloseContainerControl", 1, &DtmGuiImpl::CloseContainerControl, VT_EMPTY)
    END_INTERFACE_DISPATCH_MAP()
    BEGIN_INTERFACE_DISPATCH_MAP(DtmGuiImpl, DataExchangeMembers)
        DISP_METHOD(L"ReadAsyncCallback", 1, &DtmGuiImpl::ReadAsyncCallback, VT_EMPTY, VT_ARRAY | VT_RECORD, VT_BSTR, VT_UI4)
        DISP_METHOD(L"WriteAsyncCallback", 2, &DtmGuiImpl::WriteAsyncCallback, VT_EMPTY, VT_ARRAY | VT_RECORD, VT_BSTR, VT_UI4)
    END_INTERFACE_DISPATCH_MAP()
    BEGIN_DISPATCH_INTERFACES(DtmGuiImpl)
        DISPATCH_INTERFACE(IDtmActiveXControl, ActiveXControlMembers)
        DISPATCH_INTERFACE(IDtmContainerControl, ContainerControlMembers)
        DISPATCH_INTERFACE(IDtmContainerControl1, ContainerControl1Members)
        DISPATCH_INTERFACE(IDtmDataExchange, DataExchangeMembers)
    END_DISPATCH_INTERFACES()
    // clang-format on

protected:
    // Null until the window has been created, so users in the base must allow for that.
    HWND ControlWindow() const override { return this->m_hWnd; }
    // Gives the base a counted reference to the object's COM identity. The query goes through T
    // because the object has several IUnknown bases, and only QueryInterface yields the one
    // pointer that COM compares for identity.
    CComPtr<IUnknown> OCXGetIUnknown() override
    {
        CComPtr<IUnknown> unknown;
        static_cast<T*>(this)->_InternalQueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown));
        return unknown;
    }
    // Returned as a counted pointer, null while the container has set no site.
    CComPtr<IOleClientSite> ControlClientSite() override { return this->m_spClientSite; }

    // ATL presets the handled flag to TRUE, so returning without changing it ends the search here
    // and CComCompositeControl does not see the message. The move and scroll handlers work the
    // same way.
    LRESULT OnSizeMessage(UINT, WPARAM, LPARAM, BOOL&)
    {
        OnSize();
        return 0;
    }
    // The map above has no WM_MOVE entry; a derived class that wants this handler lists it in its
    // own map before chaining to this one.
    LRESULT OnMoveMessage(UINT, WPARAM, LPARAM, BOOL&)
    {
        OnMove();
        return 0;
    }
    LRESULT OnHScrollMessage(UINT, WPARAM wParam, LPARAM, BOOL&)
    {
        // Only the scroll code is passed on. A wParam of 0x00280005 gives 5, SB_THUMBTRACK, while
        // the position 40 in the high word is dropped, so the base must get it elsewhere.
        OnHScroll(LOWORD(wParam));
        return 0;
    }
    LRESULT OnVScrollMessage(UINT, WPARAM wParam, LPARAM, BOOL&)
    {
        OnVScroll(LOWORD(wParam));
        return 0;
    }
    // For this message the result itself is the brush Windows paints the dialog background with.
    // Windows does not delete it, so it stays with its owner and must outlive the painting.
    LRESULT OnColorDialogMessage(UINT, WPARAM, LPARAM, BOOL&) { return reinterpret_cast<LRESULT>(BackgroundBrush()); }
    // The LPARAM carries the callback pointer as a plain number, so this message must be sent only
    // by code that puts a live callback there.
    LRESULT OnReadCallbackMessage(UINT, WPARAM, LPARAM lParam, BOOL&) { return OnAsyncReadCallback(lParam); }
    LRESULT OnWriteCallbackMessage(UINT, WPARAM, LPARAM lParam, BOOL&) { return OnAsyncWriteCallback(lParam); }
    // The flag goes along by reference, which lets the base decide whether the message continues
    // to the composite control.
    LRESULT OnInitActiveXMessage(UINT, WPARAM, LPARAM, BOOL& handled) { return OnInitActiveX(handled); }
    LRESULT OnDestroyMessage(UINT, WPARAM, LPARAM, BOOL& handled)
    {
        // Runs while the child windows still exist, because Windows sends WM_DESTROY to a parent
        // before its children.
        OnDestroyWindow();
        // Lets the message go on to CComCompositeControl, which needs it for its own teardown.
        handled = FALSE;
        return 0;
    }
};

}  // namespace DtmLib
