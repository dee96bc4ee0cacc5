/*
 * Gives C++ the call layouts and constants by which a control and its container talk to each
 * other; apart from three function declarations it is all types and numbers. A container hands the
 * object its site with IOleObject::SetClientSite, sizes it with SetExtent and starts it with
 * DoVerb. The object then calls back through the site: IOleInPlaceSite for activation and its
 * place, IOleControlSite for keys and focus. Drawing runs apart from activation, through
 * IViewObject::Draw. Calls go by vtable position, so the order of methods and bases is part of the
 * contract and must stay as it is.
 */
#pragma once
// The OLE interfaces between an ActiveX control and its container: the object and its client site
// (IOleObject, IOleClientSite), in-place activation (IOleInPlaceObject, IOleInPlaceActiveObject,
// IOleInPlaceSite and the frame windows), control and control-site (IOleControl, IOleControlSite),
// drawing (IViewObject, IViewObject2, IViewObjectEx) and their constants.
//
// Interfaces that the controls here never use beyond their names (monikers, data objects, verb and
// advise enumerators) are declared without methods. Sizes of objects are HIMETRIC (0.01 mm) and
// convert to pixels at 96 DPI (AtlPixelToHiMetric, AtlHiMetricToPixel).

#include "platform/automation/Dispatch.h"
#include "platform/gdi/WinGdi.h"
#include "platform/windows/WinUser.h"

// An IID is how QueryInterface recognises an interface, so a wrong digit here still compiles but
// makes the other side answer E_NOINTERFACE or hand out another interface. The structs are defined
// further down; this line needs just the name.
DECLARE_IID(IOleWindow, "00000114-0000-0000-C000-000000000046");
DECLARE_IID(IOleClientSite, "00000118-0000-0000-C000-000000000046");
DECLARE_IID(IOleObject, "00000112-0000-0000-C000-000000000046");
DECLARE_IID(IOleInPlaceObject, "00000113-0000-0000-C000-000000000046");
DECLARE_IID(IOleInPlaceObjectWindowless, "1C2056CC-5EF4-101B-8BC8-00AA003E3B29");
DECLARE_IID(IOleInPlaceActiveObject, "00000117-0000-0000-C000-000000000046");
DECLARE_IID(IOleInPlaceUIWindow, "00000115-0000-0000-C000-000000000046");
DECLARE_IID(IOleInPlaceFrame, "00000116-0000-0000-C000-000000000046");
DECLARE_IID(IOleInPlaceSite, "00000119-0000-0000-C000-000000000046");
DECLARE_IID(IOleControl, "B196B288-BAB4-101A-B69C-00AA00341D07");
DECLARE_IID(IOleControlSite, "B196B289-BAB4-101A-B69C-00AA00341D07");
DECLARE_IID(IViewObject, "0000010D-0000-0000-C000-000000000046");
DECLARE_IID(IViewObject2, "00000127-0000-0000-C000-000000000046");
DECLARE_IID(IViewObjectEx, "3AF24292-0C96-11CE-A0CF-00AA00600AB8");
DECLARE_IID(IAdviseSink, "0000010F-0000-0000-C000-000000000046");
DECLARE_IID(IMoniker, "0000000F-0000-0000-C000-000000000046");
DECLARE_IID(IDataObject, "0000010E-0000-0000-C000-000000000046");
DECLARE_IID(IEnumOLEVERB, "00000104-0000-0000-C000-000000000046");
DECLARE_IID(IEnumSTATDATA, "00000105-0000-0000-C000-000000000046");
DECLARE_IID(IOleContainer, "0000011B-0000-0000-C000-000000000046");

using SIZEL = SIZE;
using LPSIZEL = SIZEL*;
using POINTL = POINT;
using RECTL = RECT;
using LPRECTL = RECTL*;
using LPCRECTL = const RECTL*;

// ---- Interfaces known by name only.
struct IMoniker : IUnknown {
protected:
    // Protected and not virtual: delete through an interface pointer does not compile, which
    // leaves Release to end the object, and no destructor slot enters the vtable. The other
    // interfaces here follow the same pattern.
    ~IMoniker() = default;
};
struct IDataObject : IUnknown {
protected:
    ~IDataObject() = default;
};
struct IEnumOLEVERB : IUnknown {
protected:
    ~IEnumOLEVERB() = default;
};
struct IEnumSTATDATA : IUnknown {
protected:
    ~IEnumSTATDATA() = default;
};
struct IOleContainer : IUnknown {
protected:
    ~IOleContainer() = default;
};
struct LOGPALETTE;
struct DVTARGETDEVICE;
struct FORMATETC;
struct STGMEDIUM;

// ---- Constants.
constexpr LONG OLEIVERB_PRIMARY = 0;
constexpr LONG OLEIVERB_SHOW = -1;
constexpr LONG OLEIVERB_OPEN = -2;
constexpr LONG OLEIVERB_HIDE = -3;
constexpr LONG OLEIVERB_UIACTIVATE = -4;
constexpr LONG OLEIVERB_INPLACEACTIVATE = -5;
constexpr LONG OLEIVERB_DISCARDUNDOSTATE = -6;
constexpr LONG OLEIVERB_PROPERTIES = -7;

// Each flag is a single bit, so GetMiscStatus reports a combination: RECOMPOSEONRESIZE,
// CANTLINKINSIDE, INSIDEOUT, ACTIVATEWHENVISIBLE and SETCLIENTSITEFIRST together give 0x20191
// (131473).
constexpr DWORD OLEMISC_RECOMPOSEONRESIZE = 0x1;
constexpr DWORD OLEMISC_ONLYICONIC = 0x2;
constexpr DWORD OLEMISC_INSERTNOTREPLACE = 0x4;
constexpr DWORD OLEMISC_STATIC = 0x8;
constexpr DWORD OLEMISC_CANTLINKINSIDE = 0x10;
constexpr DWORD OLEMISC_CANLINKBYOLE1 = 0x20;
constexpr DWORD OLEMISC_ISLINKOBJECT = 0x40;
constexpr DWORD OLEMISC_INSIDEOUT = 0x80;
constexpr DWORD OLEMISC_ACTIVATEWHENVISIBLE = 0x100;
constexpr DWORD OLEMISC_RENDERINGISDEVICEINDEPENDENT = 0x200;
constexpr DWORD OLEMISC_INVISIBLEATRUNTIME = 0x400;
constexpr DWORD OLEMISC_ALWAYSRUN = 0x800;
constexpr DWORD OLEMISC_ACTSLIKEBUTTON = 0x1000;
constexpr DWORD OLEMISC_ACTSLIKELABEL = 0x2000;
constexpr DWORD OLEMISC_NOUIACTIVATE = 0x4000;
constexpr DWORD OLEMISC_ALIGNABLE = 0x8000;
constexpr DWORD OLEMISC_SIMPLEFRAME = 0x10000;
constexpr DWORD OLEMISC_SETCLIENTSITEFIRST = 0x20000;

constexpr DWORD OLECLOSE_SAVEIFDIRTY = 0;
constexpr DWORD OLECLOSE_NOSAVE = 1;
constexpr DWORD OLECLOSE_PROMPTSAVE = 2;

constexpr DWORD DVASPECT_CONTENT = 1;
constexpr DWORD DVASPECT_THUMBNAIL = 2;
constexpr DWORD DVASPECT_ICON = 4;
constexpr DWORD DVASPECT_DOCPRINT = 8;

constexpr DWORD OLEGETMONIKER_ONLYIFTHERE = 1;
constexpr DWORD OLEWHICHMK_CONTAINER = 1;

constexpr DWORD VIEWSTATUS_OPAQUE = 1;
constexpr DWORD VIEWSTATUS_SOLIDBKGND = 2;
constexpr DWORD HITRESULT_OUTSIDE = 0;
constexpr DWORD HITRESULT_HIT = 3;

constexpr HRESULT OLE_S_USEREG = static_cast<HRESULT>(0x00040000);
// Differs from OLEOBJ_E_NOVERBS in the top bit alone, and that bit is the severity: 0x00040180
// passes SUCCEEDED, 0x80040180 does not. A caller that cares about the invalid verb must compare
// with this code itself.
constexpr HRESULT OLEOBJ_S_INVALIDVERB = static_cast<HRESULT>(0x00040180);
constexpr HRESULT OLEOBJ_E_NOVERBS = static_cast<HRESULT>(0x80040180);
constexpr HRESULT OLE_E_NOCONNECTION = static_cast<HRESULT>(0x80040004);
constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = static_cast<HRESULT>(0x80040003);
constexpr HRESULT OLE_E_INVALIDRECT = static_cast<HRESULT>(0x8004000D);
constexpr HRESULT DV_E_DVASPECT = static_cast<HRESULT>(0x8004006B);
constexpr HRESULT DV_E_LINDEX = static_cast<HRESULT>(0x80040068);
constexpr HRESULT VIEW_E_DRAW = static_cast<HRESULT>(0x80040140);
constexpr HRESULT CTL_E_ILLEGALFUNCTIONCALL = static_cast<HRESULT>(0x800A0005);

// Ambient properties a container answers through the IDispatch of its client site.
constexpr DISPID DISPID_AMBIENT_BACKCOLOR = -701;
constexpr DISPID DISPID_AMBIENT_DISPLAYNAME = -702;
constexpr DISPID DISPID_AMBIENT_FONT = -703;
constexpr DISPID DISPID_AMBIENT_FORECOLOR = -704;
constexpr DISPID DISPID_AMBIENT_LOCALEID = -705;
constexpr DISPID DISPID_AMBIENT_MESSAGEREFLECT = -706;
constexpr DISPID DISPID_AMBIENT_USERMODE = -709;
constexpr DISPID DISPID_AMBIENT_UIDEAD = -710;
constexpr DISPID DISPID_AMBIENT_SHOWGRABHANDLES = -711;
constexpr DISPID DISPID_AMBIENT_SHOWHATCHING = -712;
constexpr DISPID DISPID_AMBIENT_DISPLAYASDEFAULT = -713;
constexpr DISPID DISPID_AMBIENT_APPEARANCE = -716;
// As the argument of OnAmbientPropertyChange it matches no single ambient: a control that compares
// the DISPID with those it has cached must test for -1 as well.
constexpr DISPID DISPID_UNKNOWN_AMBIENTS_ALL = -1;  // "all ambients changed" (DISPID_UNKNOWN)

// Stock properties of controls.
constexpr DISPID DISPID_BACKCOLOR = -501;
constexpr DISPID DISPID_FORECOLOR = -513;
constexpr DISPID DISPID_FONT = -512;
constexpr DISPID DISPID_ENABLED = -514;
constexpr DISPID DISPID_CAPTION = -518;
constexpr DISPID DISPID_TEXT = -517;

using OLE_COLOR = DWORD;
// An OLE_COLOR with the high bit set names a system colour (its low byte is the COLOR_ index).
constexpr OLE_COLOR kOleColorSystemFlag = 0x80000000u;
// GDI takes a COLORREF and does not know the high-bit form, so an OLE_COLOR goes through here
// before it is drawn with: 0x8000000F stands for system colour 15, while 0x000000FF is plain red
// as it is.
HRESULT OleTranslateColor(OLE_COLOR clr, HPALETTE hpal, COLORREF* lpcolorref);

struct OLEVERB {
    LONG lVerb;
    LPOLESTR lpszVerbName;
    DWORD fuFlags;
    DWORD grfAttribs;
};

// Matches the Windows layout: one padding byte follows fVirt, key is at offset 2 and cmd at 4, 6
// bytes in all. Whether key is a virtual key or a character depends on the flags in fVirt.
struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};
using HACCEL = struct HACCEL__*;

// Filled by IOleControl::GetControlInfo. The container matches keys against the cAccel entries of
// hAccel and calls OnMnemonic on a match; after the control has changed the table it calls
// IOleControlSite::OnControlInfoChanged, or the container goes on using the old one.
struct CONTROLINFO {
    ULONG cb;
    HACCEL hAccel;
    USHORT cAccel;
    DWORD dwFlags;
};
constexpr DWORD CTRLINFO_EATS_RETURN = 1;
constexpr DWORD CTRLINFO_EATS_ESCAPE = 2;

struct OLEINPLACEFRAMEINFO {
    UINT cb;
    BOOL fMDIApp;
    HWND hwndFrame;
    HACCEL haccel;
    UINT cAccelEntries;
};
using LPOLEINPLACEFRAMEINFO = OLEINPLACEFRAMEINFO*;
using BORDERWIDTHS = RECT;
using LPCBORDERWIDTHS = const RECT*;
using HOLEMENU = HANDLE;
// Counts of menus per group, taken in turn: the container fills elements 0, 2 and 4 in
// InsertMenus, the object 1, 3 and 5 for the menus it adds.
struct OLEMENUGROUPWIDTHS {
    LONG width[6];
};

struct DVEXTENTINFO {
    ULONG cb;
    DWORD dwExtentMode;
    SIZEL sizelProposed;
};

// ---- IAdviseSink (view changes reported by IViewObject::SetAdvise).
struct IAdviseSink : IUnknown {
    STDMETHOD_(void, OnDataChange)(FORMATETC* pFormatetc, STGMEDIUM* pStgmed) PURE;
    STDMETHOD_(void, OnViewChange)(DWORD dwAspect, LONG lindex) PURE;
    STDMETHOD_(void, OnRename)(IMoniker* pmk) PURE;
    STDMETHOD_(void, OnSave)() PURE;
    STDMETHOD_(void, OnClose)() PURE;

protected:
    ~IAdviseSink() = default;
};

// ---- The object and its site.
struct IOleClientSite : IUnknown {
    STDMETHOD(SaveObject)() PURE;
    STDMETHOD(GetMoniker)(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) PURE;
    STDMETHOD(GetContainer)(IOleContainer** ppContainer) PURE;
    STDMETHOD(ShowObject)() PURE;
    STDMETHOD(OnShowWindow)(BOOL fShow) PURE;
    STDMETHOD(RequestNewObjectLayout)() PURE;

protected:
    ~IOleClientSite() = default;
};

// DoVerb is the ninth method after the three of IUnknown, so callers compiled elsewhere reach it
// at slot 11, counted from 0; a method added or moved above it would send them to the wrong
// function.
struct IOleObject : IUnknown {
    // A null site detaches the object. Site and object usually hold references to each other, and
    // this call is what breaks that ring.
    STDMETHOD(SetClientSite)(IOleClientSite* pClientSite) PURE;
    STDMETHOD(GetClientSite)(IOleClientSite** ppClientSite) PURE;
    STDMETHOD(SetHostNames)(LPCOLESTR szContainerApp, LPCOLESTR szContainerObj) PURE;
    STDMETHOD(Close)(DWORD dwSaveOption) PURE;
    STDMETHOD(SetMoniker)(DWORD dwWhichMoniker, IMoniker* pmk) PURE;
    STDMETHOD(GetMoniker)(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) PURE;
    STDMETHOD(InitFromData)(IDataObject* pDataObject, BOOL fCreation, DWORD dwReserved) PURE;
    STDMETHOD(GetClipboardData)(DWORD dwReserved, IDataObject** ppDataObject) PURE;
    STDMETHOD(DoVerb)
    (LONG iVerb, LPMSG lpmsg, IOleClientSite* pActiveSite, LONG lindex, HWND hwndParent, LPCRECT lprcPosRect) PURE;
    STDMETHOD(EnumVerbs)(IEnumOLEVERB** ppEnumOleVerb) PURE;
    STDMETHOD(Update)() PURE;
    STDMETHOD(IsUpToDate)() PURE;
    STDMETHOD(GetUserClassID)(CLSID* pClsid) PURE;
    STDMETHOD(GetUserType)(DWORD dwFormOfType, LPOLESTR* pszUserType) PURE;
    // HIMETRIC, whereas SetObjectRects works in pixels; a container that resizes a live control
    // gives both: 96 pixels wide is 2540 here.
    STDMETHOD(SetExtent)(DWORD dwDrawAspect, SIZEL* psizel) PURE;
    STDMETHOD(GetExtent)(DWORD dwDrawAspect, SIZEL* psizel) PURE;
    STDMETHOD(Advise)(IAdviseSink* pAdvSink, DWORD* pdwConnection) PURE;
    STDMETHOD(Unadvise)(DWORD dwConnection) PURE;
    STDMETHOD(EnumAdvise)(IEnumSTATDATA** ppenumAdvise) PURE;
    STDMETHOD(GetMiscStatus)(DWORD dwAspect, DWORD* pdwStatus) PURE;
    STDMETHOD(SetColorScheme)(LOGPALETTE* pLogpal) PURE;

protected:
    ~IOleObject() = default;
};

// ---- In-place activation.
struct IOleWindow : IUnknown {
    // Sits in front of the methods of the in-place interfaces. A class that implements both
    // IOleInPlaceObject and IOleInPlaceActiveObject has two IOleWindow bases: one GetWindow
    // override serves both, but a cast to IOleWindow must go through one of them.
    STDMETHOD(GetWindow)(HWND* phwnd) PURE;
    STDMETHOD(ContextSensitiveHelp)(BOOL fEnterMode) PURE;

protected:
    ~IOleWindow() = default;
};

struct IOleInPlaceObject : IOleWindow {
    STDMETHOD(InPlaceDeactivate)() PURE;
    STDMETHOD(UIDeactivate)() PURE;
    // The first rectangle is the object's whole place, the second the part that may show; a place
    // from 0 to 200 clipped to 0 to 150 keeps its size of 200 and loses the last 50 from view.
    STDMETHOD(SetObjectRects)(LPCRECT lprcPosRect, LPCRECT lprcClipRect) PURE;
    STDMETHOD(ReactivateAndUndo)() PURE;

protected:
    ~IOleInPlaceObject() = default;
};

struct IOleInPlaceObjectWindowless : IOleInPlaceObject {
    STDMETHOD(OnWindowMessage)(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* plResult) PURE;
    STDMETHOD(GetDropTarget)(IUnknown** ppDropTarget) PURE;

protected:
    ~IOleInPlaceObjectWindowless() = default;
};

struct IOleInPlaceUIWindow : IOleWindow {
    STDMETHOD(GetBorder)(LPRECT lprectBorder) PURE;
    // The RECT holds four widths, not corners: top = 28 and the rest 0 asks for a 28-pixel strip
    // along the top edge. The space is requested first and then taken with SetBorderSpace.
    STDMETHOD(RequestBorderSpace)(LPCBORDERWIDTHS pborderwidths) PURE;
    STDMETHOD(SetBorderSpace)(LPCBORDERWIDTHS pborderwidths) PURE;
    STDMETHOD(SetActiveObject)(struct IOleInPlaceActiveObject* pActiveObject, LPCOLESTR pszObjName) PURE;

protected:
    ~IOleInPlaceUIWindow() = default;
};

struct IOleInPlaceFrame : IOleInPlaceUIWindow {
    STDMETHOD(InsertMenus)(HMENU hmenuShared, OLEMENUGROUPWIDTHS* lpMenuWidths) PURE;
    STDMETHOD(SetMenu)(HMENU hmenuShared, HOLEMENU holemenu, HWND hwndActiveObject) PURE;
    STDMETHOD(RemoveMenus)(HMENU hmenuShared) PURE;
    STDMETHOD(SetStatusText)(LPCOLESTR pszStatusText) PURE;
    STDMETHOD(EnableModeless)(BOOL fEnable) PURE;
    STDMETHOD(TranslateAccelerator)(LPMSG lpmsg, WORD wID) PURE;

protected:
    ~IOleInPlaceFrame() = default;
};

struct IOleInPlaceActiveObject : IOleWindow {
    // S_OK: the message was handled (the caller must not dispatch it); S_FALSE: not handled.
    STDMETHOD(TranslateAccelerator)(LPMSG lpmsg) PURE;
    STDMETHOD(OnFrameWindowActivate)(BOOL fActivate) PURE;
    STDMETHOD(OnDocWindowActivate)(BOOL fActivate) PURE;
    STDMETHOD(ResizeBorder)(LPCRECT prcBorder, IOleInPlaceUIWindow* pUIWindow, BOOL fFrameWindow) PURE;
    STDMETHOD(EnableModeless)(BOOL fEnable) PURE;

protected:
    ~IOleInPlaceActiveObject() = default;
};

struct IOleInPlaceSite : IOleWindow {
    // The object calls these in order: CanInPlaceActivate, OnInPlaceActivate, GetWindowContext,
    // then OnUIActivate if it takes the user interface, and on the way back OnUIDeactivate before
    // OnInPlaceDeactivate. S_FALSE here means no, though it passes SUCCEEDED.
    STDMETHOD(CanInPlaceActivate)() PURE;
    STDMETHOD(OnInPlaceActivate)() PURE;
    STDMETHOD(OnUIActivate)() PURE;
    // Frame and document window come back as references the object has to release. ppDoc yields
    // null when the document window is the frame itself.
    STDMETHOD(GetWindowContext)
    (IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc, LPRECT lprcPosRect, LPRECT lprcClipRect,
     LPOLEINPLACEFRAMEINFO lpFrameInfo) PURE;
    STDMETHOD(Scroll)(SIZE scrollExtant) PURE;
    STDMETHOD(OnUIDeactivate)(BOOL fUndoable) PURE;
    STDMETHOD(OnInPlaceDeactivate)() PURE;
    STDMETHOD(DiscardUndoState)() PURE;
    STDMETHOD(DeactivateAndUndo)() PURE;
    // The object asks its container for a new place (pixels, in the container window's client coordinates).
    STDMETHOD(OnPosRectChange)(LPCRECT lprcPosRect) PURE;

protected:
    ~IOleInPlaceSite() = default;
};

// ---- Controls.
struct IOleControl : IUnknown {
    STDMETHOD(GetControlInfo)(CONTROLINFO* pCI) PURE;
    STDMETHOD(OnMnemonic)(MSG* pMsg) PURE;
    STDMETHOD(OnAmbientPropertyChange)(DISPID dispID) PURE;
    STDMETHOD(FreezeEvents)(BOOL bFreeze) PURE;

protected:
    ~IOleControl() = default;
};

struct IOleControlSite : IUnknown {
    STDMETHOD(OnControlInfoChanged)() PURE;
    STDMETHOD(LockInPlaceActive)(BOOL fLock) PURE;
    STDMETHOD(GetExtendedControl)(IDispatch** ppDisp) PURE;
    // Naming the type with struct declares POINTF in the enclosing namespace, so this is the type
    // defined below although its members are not known yet.
    STDMETHOD(TransformCoords)(POINTL* pPtlHimetric, struct POINTF* pPtfContainer, DWORD dwFlags) PURE;
    STDMETHOD(TranslateAccelerator)(MSG* pMsg, DWORD grfModifiers) PURE;
    STDMETHOD(OnFocus)(BOOL fGotFocus) PURE;
    STDMETHOD(ShowPropertyFrame)() PURE;

protected:
    ~IOleControlSite() = default;
};

struct POINTF {
    float x;
    float y;
};

// ---- Drawing.
using CONTINUEPROC = BOOL(CALLBACK*)(ULONG_PTR dwContinue);

struct IViewObject : IUnknown {
    // Draws the aspect into hdcDraw, in lprcBounds (pixels of the DC).
    STDMETHOD(Draw)
    (DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd, HDC hdcTargetDev, HDC hdcDraw,
     LPCRECTL lprcBounds, LPCRECTL lprcWBounds, CONTINUEPROC pfnContinue, ULONG_PTR dwContinue) PURE;
    STDMETHOD(GetColorSet)
    (DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd, HDC hicTargetDev,
     LOGPALETTE** ppColorSet) PURE;
    STDMETHOD(Freeze)(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DWORD* pdwFreeze) PURE;
    STDMETHOD(Unfreeze)(DWORD dwFreeze) PURE;
    // Holds one sink, where IOleObject::Advise keeps a list: a second call replaces the first sink
    // and null removes it.
    STDMETHOD(SetAdvise)(DWORD aspects, DWORD advf, IAdviseSink* pAdvSink) PURE;
    STDMETHOD(GetAdvise)(DWORD* pAspects, DWORD* pAdvf, IAdviseSink** ppAdvSink) PURE;

protected:
    ~IViewObject() = default;
};

struct IViewObject2 : IViewObject {
    // Its parameters differ from IOleObject::GetExtent, so a class with both interfaces has to
    // override two functions.
    STDMETHOD(GetExtent)(DWORD dwDrawAspect, LONG lindex, DVTARGETDEVICE* ptd, LPSIZEL lpsizel) PURE;

protected:
    ~IViewObject2() = default;
};

struct IViewObjectEx : IViewObject2 {
    STDMETHOD(GetRect)(DWORD dwAspect, LPRECTL pRect) PURE;
    STDMETHOD(GetViewStatus)(DWORD* pdwStatus) PURE;
    STDMETHOD(QueryHitPoint)
    (DWORD dwAspect, LPCRECT pRectBounds, POINT ptlLoc, LONG lCloseHint, DWORD* pHitResult) PURE;
    STDMETHOD(QueryHitRect)
    (DWORD dwAspect, LPCRECT pRectBounds, LPCRECT pRectLoc, LONG lCloseHint, DWORD* pHitResult) PURE;
    STDMETHOD(GetNaturalExtent)
    (DWORD dwAspect, LONG lindex, DVTARGETDEVICE* ptd, HDC hicTargetDev, DVEXTENTINFO* pExtentInfo,
     LPSIZEL pSizel) PURE;

protected:
    ~IViewObjectEx() = default;
};

// ---- HIMETRIC (0.01 mm) and pixels at 96 DPI.
constexpr LONG kHiMetricPerInch = 2540;
constexpr LONG kPixelsPerInch = 96;
// 96 pixels are 2540 units and 48 are 1270; 100 pixels come to 2645.83 and need rounding.
void AtlPixelToHiMetric(const SIZEL* lpSizeInPix, LPSIZEL lpSizeInHiMetric);
void AtlHiMetricToPixel(const SIZEL* lpSizeInHiMetric, LPSIZEL lpSizeInPix);
