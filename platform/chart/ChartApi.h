/*
 * Declares a COM object with no fields of its own, so its calls do not depend on one another.
 * IDispatchImpl lets late-bound clients reach the same methods that IChartApi callers use, and the
 * single-thread model counts references without locking.
 */
#pragma once
// ChartApi: the chart component's entry object (CLSID_ChartApi, IChartApi; ChartInterfaces.h). It
// makes meter and XY charts and gives the component's constants.
//
// User-interface thread only (apartment-threaded).

#include "platform/chart/ChartInterfaces.h"
#include "platform/com/ComObject.h"

namespace wren::chart {

class ChartApi : public CComObjectRootEx<CComSingleThreadModel>,
                 public IDispatchImpl<IChartApi>,
                 public CComCoClass<ChartApi, &CLSID_ChartApi> {
public:
    // QueryInterface answers from this map; an interface not listed in it is refused.
    BEGIN_COM_MAP(ChartApi)
        COM_INTERFACE_ENTRY(IChartApi)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    STDMETHOD(createMeter)
    (double width, double height, VARIANT background, LONG borderWidth, LONG raised, IMeterChart** chart) override;
    STDMETHOD(createXYChart)
    (double width, double height, VARIANT background, LONG borderWidth, LONG raised, IXYChart** chart) override;
    STDMETHOD(get_noValue)(double* value) override;
    STDMETHOD(chartTime)
    (LONG year, LONG month, LONG day, LONG hour, LONG minute, double second, double* value) override;
    STDMETHOD(styleValue)(LONG code, LONG* colour) override;
    STDMETHOD(effectValue)(LONG a, LONG b, LONG c, LONG* effect) override;
    STDMETHOD(get_colourParam)(LONG* colour) override;
    STDMETHOD(get_textParamA)(LONG* colour) override;
    STDMETHOD(get_textParamB)(LONG* alignment) override;

protected:
    // Protected, so the object is made through a derived class that supplies IUnknown, and its
    // life ends by reference count, not by a direct delete.
    ChartApi() = default;
    ~ChartApi() = default;
};

}  // namespace wren::chart
