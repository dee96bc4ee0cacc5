#pragma once
// What the seven chart controls share below their COM classes (ChartControl.h): the IDtmControl
// state (name, enabled and visible flags, data mode), the logger and the DTM object kept by Init,
// the appearance members, the container's background colour, the tooltip, the designer layouts
// of the children, the persisted frame keys and the release sequence. A chart class passes a
// ChartClassInfo that says which of the three families it is and what differs.
//
// - Families: gauges (Label1 over ChartViewer1; BackColor is Label1's, ToolTipText is kept),
//   trends (the data and dynamic trend: option buttons, scroll bars, timers and the viewer;
//   BackColor reads 0 and ToolTipText the empty text), surfaces (the multi-trend and the waveform:
//   the trends' children, no appearance members, the own surface takes the container colour).
// - Setters keep first, then report the change under the member's name (PropertyChanged).
// - Init keeps the DTM object, makes it the thread's translation provider, replaces the logger,
//   gives the control the container colour, then InitCaption and ResetOnInit of the class; the
//   first failure is returned, the steps before it stay done.
// - CreateTooltip makes one tooltip window at a time: a later call destroys the previous window.
//   Its failures are logged ("Error in CreateTooltip of ...") and the next step runs.
//
// User-interface thread only.

#include "controls/Logger.h"
#include "controls/chart/PersistedProperties.h"
#include "platform/gdi/Picture.h"
#include "platform/gendtm/ContainerControl.h"
#include "platform/gendtm/GenericDtm.h"
#include "platform/usercontrol/UserControl.h"
#include "platform/xml/XmlDom.h"

#include <string>

class cTooltip;

namespace wren::controls {

enum class ChartFamily {
    Gauge,    // data, angular and dynamic gauge
    Trend,    // data trend, dynamic trend
    Surface,  // multi-trend, waveform
};

struct ChartClassInfo {
    const wchar_t* loggerName;
    ChartFamily family;
    KeyFamily keys;
    // Visible put shows or hides the children (viewer, then Label1 or the four option buttons).
    bool visibleShowsChildren;
};

// The trends' designer layout (twips): the designed size, the option buttons, scroll bars and
// viewer places and the children's tab indices (HandScroll, zoomIn, ZoomOut, Home, VScrollbar,
// HScrollbar).
struct TrendLayout {
    float width, height;
    float buttonSize;  // height of the option buttons (width 495)
    float vScrollLeft, vScrollHeight;
    float hScrollTop, hScrollWidth;
    float viewerWidth, viewerHeight;
    const wchar_t* viewerName;  // "ChartViewer1" or "MultiChartViewer"
    SHORT tabIndex[6];
};

class ChartFrame : protected PersistedMembers {
public:
    ChartFrame(const ChartFrame&) = delete;
    ChartFrame& operator=(const ChartFrame&) = delete;

    // The container's background colour (white for a fresh device context); without a container
    // window, the background colour of the control's own surface.
    LONG GetContainerBackColor();

    // For tests: the tooltip window held (null: none).
    HWND TooltipWindowForTesting() const;
    const ChartClassInfo& Info() const { return m_info; }

protected:
    ChartFrame(UserControlBase& control, const ChartClassInfo& info);
    virtual ~ChartFrame();

    // ---- Hooks of the chart class.
    // Init's step after the colour on the gauges: the caption, translated, on Label1.
    virtual HRESULT InitCaption() { return S_OK; }
    // Init's last step: the class's own resets (range start, limit count...).
    virtual HRESULT ResetOnInit() { return S_OK; }
    // Terminate, after the logger: what the class holds (nodes, chart API object).
    virtual void ReleaseHeld() {}

    // ---- Designer layouts (CreateConstituents), then the creation values.
    [[nodiscard]] HRESULT CreateGaugeLayout();
    [[nodiscard]] HRESULT CreateTrendLayout(const TrendLayout& layout);
    // Creation values of the family: the single-item controls report the source (through the
    // class's Put), the trends and surfaces the data mode, every family the colour.
    [[nodiscard]] HRESULT ApplyCreationValues();
    // The gauges' Resize: the control keeps 3113 x 2458 twips, Label1 on top (208 x 18 pixels),
    // ChartViewer1 below it (200 x 145 pixels; the dynamic gauge's is 148 high).
    void ResizeGauge(int viewerHeight = 145);

    // ---- IDtmControl and Init.
    [[nodiscard]] HRESULT InitFrame(IGenericDtm* genericDtm);
    [[nodiscard]] HRESULT GetName(BSTR* name) const;
    [[nodiscard]] HRESULT PutName(BSTR name, const wchar_t* key);
    [[nodiscard]] HRESULT PutDataMode(LONG dataMode);
    [[nodiscard]] HRESULT PutEnable(VARIANT_BOOL enable);
    [[nodiscard]] HRESULT PutVisible(VARIANT_BOOL visible);

    // ---- Appearance (gauges and trends).
    [[nodiscard]] HRESULT GetBackColor(OLE_COLOR* colour) const;
    [[nodiscard]] HRESULT PutBackColor(OLE_COLOR colour);
    [[nodiscard]] HRESULT GetToolTipText(BSTR* text) const;
    [[nodiscard]] HRESULT PutToolTipText(BSTR text);
    void Report(const wchar_t* key) { m_userControl.PropertyChanged(key); }

    // ---- Logging: "<text><number> ,Description = <description>" at error level; a control
    // without a logger yet gets one without a DTM object first (it drops the line).
    void LogFailure(const wchar_t* text, HRESULT failure);
    [[nodiscard]] HRESULT LogError(const std::wstring& line);
    [[nodiscard]] HRESULT LogDebug(const std::wstring& line);

    // ---- Tooltip (gauges, dynamic trend) and the viewer's picture.
    void CreateTooltip(LONG firstWindow, LONG secondWindow);
    void SetViewerPicture(IPicture* picture);
    // The viewer of the control (ChartViewer1 or MultiChartViewer).
    ActiveXConstituent* Viewer() const { return ChartViewer1 != nullptr ? ChartViewer1 : MultiChartViewer; }

    // Terminate: logger, ReleaseHeld, the tooltip (window destroyed), the viewer's picture.
    void ReleaseOnTerminate();

    // ---- Persisted frame keys (Enable, Visible, ControlName, DataMode, BackColor).
    HRESULT Get(PersistedMember member, VARIANT* value) override;
    HRESULT Put(PersistedMember member, const VARIANT& value) override;
    LONG ContainerBackColor() override { return GetContainerBackColor(); }
    [[nodiscard]] HRESULT ReadProperties(PropertyBag& bag) { return ReadPersistedProperties(m_info.keys, bag, *this); }
    [[nodiscard]] HRESULT WriteProperties(PropertyBag& bag)
    {
        return WritePersistedProperties(m_info.keys, bag, *this);
    }

    UserControlBase& m_userControl;
    const ChartClassInfo m_info;

    // Children (null where the class has none).
    Label* Label1 = nullptr;
    ActiveXConstituent* ChartViewer1 = nullptr;
    ActiveXConstituent* MultiChartViewer = nullptr;
    OptionButton* HandScroll = nullptr;
    OptionButton* zoomIn = nullptr;
    OptionButton* ZoomOut = nullptr;
    OptionButton* Home = nullptr;
    ScrollBar* HScrollbar = nullptr;
    ScrollBar* VScrollbar = nullptr;
    Timer* ChartUpdateTimer = nullptr;
    Timer* DataRateTimer = nullptr;

    CComPtr<_Logger> m_logger;
    CComPtr<IGenericDtm> m_dtm;
    std::wstring m_name;
    bool m_enableFlag = true;
    bool m_visibleFlag = true;
    LONG m_dataMode = kDefaultDataMode;
    std::wstring m_toolTipText;  // the gauges' ToolTipText, the dynamic trend's tooltip text

private:
    HRESULT ShowChildren(bool visible);

    cTooltip* m_tooltip = nullptr;  // a reference held
};

// The node an object stands for: null stays null, an object that is no node is a type mismatch.
[[nodiscard]] HRESULT NodeOfObject(IDispatch* object, CComPtr<IXMLDOMNode>& node);
// A kept node handed out (null: none).
[[nodiscard]] HRESULT NodeOut(IXMLDOMNode* node, IDispatch** out);
// A window handle as the 32-bit value the tooltip takes.
LONG WindowValue(HWND window);

}  // namespace wren::controls
