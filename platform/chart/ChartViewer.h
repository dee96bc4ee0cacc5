#pragma once
// ChartViewer: the chart component's viewer control ("CDChartViewer.ChartViewer"), an ActiveX
// control that shows a picture (viewerPicture) or a chart it renders itself (viewerChart, an XY
// or meter chart of the component), and keeps the navigation state the trend controls use: mouse
// mode, pointer style, two settings and the view port (fractions of the full range; top and height
// counted downwards from the upper end).
//
// Events (DIID_ChartViewerEvents, dispatch):
// - 20, view changed (two arguments): raised by updateRequest before it returns, and when the user
//   changes the view: a press in mouse mode 3 halves the view port around the point, in mode 4
//   doubles it (up to the full range), a drag in mode 1 moves it. Points map over the plot area
//   that the shown picture notes (PlotAreaNote.h; a chart of the component notes its own), else
//   over the whole control; a press beyond the plot counts as at its nearest edge.
// - 23, pointer event (button, shift, x, y): raised on every press of a mouse button, before the
//   view changes.
// Members are late-bound by the DISPIDs below (the vtable IChartViewer carries the same).
//
// User-interface thread only.

#include "platform/atl/AtlConnection.h"
#include "platform/atl/AtlCtl.h"
#include "platform/automation/DispatchMap.h"
#include "platform/chart/ChartInterfaces.h"
#include "platform/chart/PlotAreaNote.h"
#include "platform/gdi/Picture.h"

DECLARE_CLSID(ChartViewer, "25A11C86-78A6-4A81-8112-FEA5DB57DA78");
DECLARE_IID(IChartViewer, "3D7A2DE2-DF86-4B52-A540-CFB9F2DCE66C");
inline constexpr IID DIID_ChartViewerEvents = GuidFromLiteral("2DA5BF02-A309-4301-ACFF-A974BB32714F");
inline constexpr wchar_t kChartViewerProgId[] = L"CDChartViewer.ChartViewer";

inline constexpr DISPID DISPID_ChartViewer_viewerPicture = 0x68030007;
inline constexpr DISPID DISPID_ChartViewer_viewerChart = 0x6803002B;
inline constexpr DISPID DISPID_ChartViewer_mouseMode = 0x6803001E;
inline constexpr DISPID DISPID_ChartViewer_pointerStyle = 0x68030005;
inline constexpr DISPID DISPID_ChartViewer_viewSettingA = 0x6803001F;
inline constexpr DISPID DISPID_ChartViewer_viewSettingB = 0x68030020;
inline constexpr DISPID DISPID_ChartViewer_viewPortLeft = 0x68030031;
inline constexpr DISPID DISPID_ChartViewer_viewPortTop = 0x68030030;
inline constexpr DISPID DISPID_ChartViewer_viewPortWidth = 0x6803002F;
inline constexpr DISPID DISPID_ChartViewer_viewPortHeight = 0x6803002E;
inline constexpr DISPID DISPID_ChartViewer_updateRequest = 0x6003005A;
inline constexpr DISPID DISPID_ChartViewerEvents_ViewChanged = 20;
inline constexpr DISPID DISPID_ChartViewerEvents_PointerEvent = 23;

struct IChartViewer : IDispatch {
    STDMETHOD(get_viewerPicture)(IPictureDisp** picture) PURE;
    // Null clears the picture; any object that gives IPicture is shown.
    STDMETHOD(putref_viewerPicture)(IPictureDisp* picture) PURE;
    STDMETHOD(get_viewerChart)(IDispatch** chart) PURE;
    // An XY or meter chart of the component: rendered and shown at once.
    STDMETHOD(putref_viewerChart)(IDispatch* chart) PURE;
    STDMETHOD(get_mouseMode)(LONG* mode) PURE;
    STDMETHOD(put_mouseMode)(LONG mode) PURE;
    STDMETHOD(get_pointerStyle)(LONG* style) PURE;
    STDMETHOD(put_pointerStyle)(LONG style) PURE;
    STDMETHOD(get_viewSettingA)(LONG* value) PURE;
    STDMETHOD(put_viewSettingA)(LONG value) PURE;
    STDMETHOD(get_viewSettingB)(LONG* value) PURE;
    STDMETHOD(put_viewSettingB)(LONG value) PURE;
    STDMETHOD(get_viewPortLeft)(double* value) PURE;
    STDMETHOD(put_viewPortLeft)(double value) PURE;
    STDMETHOD(get_viewPortTop)(double* value) PURE;
    STDMETHOD(put_viewPortTop)(double value) PURE;
    STDMETHOD(get_viewPortWidth)(double* value) PURE;
    STDMETHOD(put_viewPortWidth)(double value) PURE;
    STDMETHOD(get_viewPortHeight)(double* value) PURE;
    STDMETHOD(put_viewPortHeight)(double value) PURE;
    // Raises event 20.
    STDMETHOD(updateRequest)(VARIANT_BOOL a, VARIANT_BOOL b) PURE;

protected:
    ~IChartViewer() = default;
};

namespace wren::chart {

class ChartViewer : public CComObjectRootEx<CComSingleThreadModel>,
                    public CComCoClass<ChartViewer, &CLSID_ChartViewer>,
                    public CComControl<ChartViewer>,
                    public IDispatchImpl<IChartViewer>,
                    public IOleObjectImpl<ChartViewer>,
                    public IOleInPlaceObjectWindowlessImpl<ChartViewer>,
                    public IOleInPlaceActiveObjectImpl<ChartViewer>,
                    public IOleControlImpl<ChartViewer>,
                    public IViewObjectExImpl<ChartViewer>,
                    public IPersistStreamInitImpl<ChartViewer>,
                    public IPersistPropertyBagImpl<ChartViewer>,
                    public IConnectionPointContainerImpl<ChartViewer>,
                    public IConnectionPointImpl<ChartViewer, &DIID_ChartViewerEvents>,
                    public IPropertyNotifySinkCP<ChartViewer>,
                    public IProvideClassInfo2Impl<&CLSID_ChartViewer, &DIID_ChartViewerEvents> {
public:
    ChartViewer();

    DECLARE_OLEMISC_STATUS(OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
                           OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST)

    BEGIN_COM_MAP(ChartViewer)
        COM_INTERFACE_ENTRY(IChartViewer)
        COM_INTERFACE_ENTRY2(IDispatch, IChartViewer)
        COM_INTERFACE_ENTRY(IOleObject)
        COM_INTERFACE_ENTRY(IOleInPlaceObjectWindowless)
        COM_INTERFACE_ENTRY(IOleInPlaceObject)
        COM_INTERFACE_ENTRY(IOleInPlaceActiveObject)
        COM_INTERFACE_ENTRY(IOleControl)
        COM_INTERFACE_ENTRY(IViewObjectEx)
        COM_INTERFACE_ENTRY(IViewObject2)
        COM_INTERFACE_ENTRY(IViewObject)
        COM_INTERFACE_ENTRY(IPersistStreamInit)
        COM_INTERFACE_ENTRY(IPersistPropertyBag)
        COM_INTERFACE_ENTRY(IConnectionPointContainer)
        COM_INTERFACE_ENTRY(IProvideClassInfo2)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(ChartViewer)
        DISP_PROPERTY(L"viewerPicture", DISPID_ChartViewer_viewerPicture, &ChartViewer::get_viewerPicture,
                      &ChartViewer::putref_viewerPicture, VT_DISPATCH)
        DISP_PROPERTY(L"viewerChart", DISPID_ChartViewer_viewerChart, &ChartViewer::get_viewerChart,
                      &ChartViewer::putref_viewerChart, VT_DISPATCH)
        DISP_PROPERTY(L"mouseMode", DISPID_ChartViewer_mouseMode, &ChartViewer::get_mouseMode,
                      &ChartViewer::put_mouseMode, VT_I4)
        DISP_PROPERTY(L"pointerStyle", DISPID_ChartViewer_pointerStyle, &ChartViewer::get_pointerStyle,
                      &ChartViewer::put_pointerStyle, VT_I4)
        DISP_PROPERTY(L"viewSettingA", DISPID_ChartViewer_viewSettingA, &ChartViewer::get_viewSettingA,
                      &ChartViewer::put_viewSettingA, VT_I4)
        DISP_PROPERTY(L"viewSettingB", DISPID_ChartViewer_viewSettingB, &ChartViewer::get_viewSettingB,
                      &ChartViewer::put_viewSettingB, VT_I4)
        DISP_PROPERTY(L"viewPortLeft", DISPID_ChartViewer_viewPortLeft, &ChartViewer::get_viewPortLeft,
                      &ChartViewer::put_viewPortLeft, VT_R8)
        DISP_PROPERTY(L"viewPortTop", DISPID_ChartViewer_viewPortTop, &ChartViewer::get_viewPortTop,
                      &ChartViewer::put_viewPortTop, VT_R8)
        DISP_PROPERTY(L"viewPortWidth", DISPID_ChartViewer_viewPortWidth, &ChartViewer::get_viewPortWidth,
                      &ChartViewer::put_viewPortWidth, VT_R8)
        DISP_PROPERTY(L"viewPortHeight", DISPID_ChartViewer_viewPortHeight, &ChartViewer::get_viewPortHeight,
                      &ChartViewer::put_viewPortHeight, VT_R8)
        DISP_METHOD(L"updateRequest", DISPID_ChartViewer_updateRequest, &ChartViewer::updateRequest, VT_EMPTY, VT_BOOL,
                    VT_BOOL)
    END_DISPATCH_MAP()

    BEGIN_CONNECTION_POINT_MAP(ChartViewer)
        CONNECTION_POINT_ENTRY(DIID_ChartViewerEvents)
        CONNECTION_POINT_ENTRY(IID_IPropertyNotifySink)
    END_CONNECTION_POINT_MAP()

    BEGIN_PROP_MAP(ChartViewer)
    END_PROP_MAP()

    BEGIN_MSG_MAP(ChartViewer)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnPress)
        MESSAGE_HANDLER(WM_RBUTTONDOWN, OnPress)
        MESSAGE_HANDLER(WM_MBUTTONDOWN, OnPress)
        MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
        MESSAGE_HANDLER(WM_LBUTTONUP, OnRelease)
        CHAIN_MSG_MAP(CComControl<ChartViewer>)
    END_MSG_MAP()

    HRESULT OnDraw(ATL_DRAWINFO& di);

    STDMETHOD(get_viewerPicture)(IPictureDisp** picture) override;
    STDMETHOD(putref_viewerPicture)(IPictureDisp* picture) override;
    STDMETHOD(get_viewerChart)(IDispatch** chart) override;
    STDMETHOD(putref_viewerChart)(IDispatch* chart) override;
    STDMETHOD(get_mouseMode)(LONG* mode) override { return Get(m_mouseMode, mode); }
    STDMETHOD(put_mouseMode)(LONG mode) override { return Put(m_mouseMode, mode); }
    STDMETHOD(get_pointerStyle)(LONG* style) override { return Get(m_pointerStyle, style); }
    STDMETHOD(put_pointerStyle)(LONG style) override { return Put(m_pointerStyle, style); }
    STDMETHOD(get_viewSettingA)(LONG* value) override { return Get(m_viewSettingA, value); }
    STDMETHOD(put_viewSettingA)(LONG value) override { return Put(m_viewSettingA, value); }
    STDMETHOD(get_viewSettingB)(LONG* value) override { return Get(m_viewSettingB, value); }
    STDMETHOD(put_viewSettingB)(LONG value) override { return Put(m_viewSettingB, value); }
    STDMETHOD(get_viewPortLeft)(double* value) override { return Get(m_left, value); }
    STDMETHOD(put_viewPortLeft)(double value) override { return PutFraction(m_left, value); }
    STDMETHOD(get_viewPortTop)(double* value) override { return Get(m_top, value); }
    STDMETHOD(put_viewPortTop)(double value) override { return PutFraction(m_top, value); }
    STDMETHOD(get_viewPortWidth)(double* value) override { return Get(m_width, value); }
    STDMETHOD(put_viewPortWidth)(double value) override { return PutFraction(m_width, value); }
    STDMETHOD(get_viewPortHeight)(double* value) override { return Get(m_height, value); }
    STDMETHOD(put_viewPortHeight)(double value) override { return PutFraction(m_height, value); }
    STDMETHOD(updateRequest)(VARIANT_BOOL a, VARIANT_BOOL b) override;

    // A press at x, y (client pixels) with a button (1 left, 2 right, 4 middle): event 23, then the
    // mouse mode's view change.
    void Press(int button, int shift, int x, int y);

protected:
    ~ChartViewer() = default;

private:
    using Events = IConnectionPointImpl<ChartViewer, &DIID_ChartViewerEvents>;
    template <class V>
    static HRESULT Get(V value, V* out)
    {
        if (out == nullptr) return E_POINTER;
        *out = value;
        return S_OK;
    }
    HRESULT Put(LONG& field, LONG value);
    HRESULT PutFraction(double& field, double value);
    void ViewChanged();
    LRESULT OnPress(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnMouseMove(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnRelease(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    // The rectangle a press maps over: the plot area the shown picture notes, else the client area.
    PlotRectangle PressArea() const;

    CComPtr<IPicture> m_picture;
    CComPtr<IDispatch> m_chart;
    LONG m_mouseMode = 0;
    LONG m_pointerStyle = 0;
    LONG m_viewSettingA = 0;
    LONG m_viewSettingB = 0;
    double m_left = 0, m_top = 0, m_width = 1, m_height = 1;
    bool m_dragging = false;
    POINT m_dragFrom{};
};

}  // namespace wren::chart
