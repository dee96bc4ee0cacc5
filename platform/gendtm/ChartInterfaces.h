#pragma once
// Interfaces of the GenericDtm type library for the gauge and trend controls: subscription of
// periodically refreshed items, the gauge, trend, wave-form and bar-chart definitions.
//
// All are dual interfaces. Definitions are XML DOM nodes handed over through their IDispatch.

#include "platform/automation/Dispatch.h"
#include "platform/automation/SafeArray.h"

DECLARE_IID(IDtmDataSubscriptionControl, "4A509F9D-20F7-4535-8D9D-D78607803013");
DECLARE_IID(IDtmDataSubscriptionControlRange, "569C900A-BADC-4035-8D38-80C4D49F8B3A");
DECLARE_IID(IDtmTrendControl, "1D6B6149-35A0-4DAF-A605-6451F9BE4BF4");
DECLARE_IID(IDtmWaveFormControl, "E2C8925B-889B-4818-A7F3-A4B2AD658C00");
DECLARE_IID(IDtmBarChartControl, "0AB5F50F-4455-4DDC-B313-3D5E9460BCAE");

// Gauges and trends that want items read periodically.
struct IDtmDataSubscriptionControl : IDispatch {
    // The item names the control wants read (a SAFEARRAY of BSTR; the caller owns it).
    STDMETHOD(get_SubscriptionItems)(SAFEARRAY** items) PURE;
    STDMETHOD(put_SubscriptionItems)(SAFEARRAY* items) PURE;
    // Delivers one subscribed item's value.
    STDMETHOD(UpdateSubscriptionValues)(BSTR name, VARIANT value) PURE;

protected:
    ~IDtmDataSubscriptionControl() = default;
};

// Gauges: the "dtmDataGauge" definition.
struct IDtmDataSubscriptionControlRange : IDispatch {
    STDMETHOD(get_GaugeDataDef)(IDispatch** node) PURE;
    STDMETHOD(putref_GaugeDataDef)(IDispatch* node) PURE;

protected:
    ~IDtmDataSubscriptionControlRange() = default;
};

// The multi-trend: the "dtmTrend" definition, the current values and the axis labels.
struct IDtmTrendControl : IDispatch {
    STDMETHOD(get_TrendDataDef)(IDispatch** node) PURE;
    STDMETHOD(putref_TrendDataDef)(IDispatch* node) PURE;
    STDMETHOD(get_ItemValue)(VARIANT* value) PURE;
    STDMETHOD(put_ItemValue)(VARIANT value) PURE;
    STDMETHOD(get_RangeHighValue)(VARIANT* value) PURE;
    STDMETHOD(put_RangeHighValue)(VARIANT value) PURE;
    STDMETHOD(get_RangeLowValue)(VARIANT* value) PURE;
    STDMETHOD(put_RangeLowValue)(VARIANT value) PURE;
    STDMETHOD(get_AlertHighValue)(VARIANT* value) PURE;
    STDMETHOD(put_AlertHighValue)(VARIANT value) PURE;
    STDMETHOD(get_AlertLowValue)(VARIANT* value) PURE;
    STDMETHOD(put_AlertLowValue)(VARIANT value) PURE;
    STDMETHOD(get_LimitHighValue)(VARIANT* value) PURE;
    STDMETHOD(put_LimitHighValue)(VARIANT value) PURE;
    STDMETHOD(get_LimitLowValue)(VARIANT* value) PURE;
    STDMETHOD(put_LimitLowValue)(VARIANT value) PURE;
    STDMETHOD(get_XLabel)(BSTR* label) PURE;
    STDMETHOD(put_XLabel)(BSTR label) PURE;
    STDMETHOD(get_YLabel)(BSTR* label) PURE;
    STDMETHOD(put_YLabel)(BSTR label) PURE;

protected:
    ~IDtmTrendControl() = default;
};

// The wave-form chart: labels, bounds and point arrays, then DrawChart.
struct IDtmWaveFormControl : IDispatch {
    STDMETHOD(get_XLabel)(BSTR* label) PURE;
    STDMETHOD(put_XLabel)(BSTR label) PURE;
    STDMETHOD(get_YLabel)(BSTR* label) PURE;
    STDMETHOD(put_YLabel)(BSTR label) PURE;
    STDMETHOD(put_SetXUnit)(VARIANT unit) PURE;
    STDMETHOD(put_SetYUnit)(VARIANT unit) PURE;
    STDMETHOD(put_SetXUpperValue)(VARIANT value) PURE;
    STDMETHOD(put_SetXLowerValue)(VARIANT value) PURE;
    // Arrays of VARIANTs, by reference; the control copies them.
    STDMETHOD(put_SetXAxisValues)(SAFEARRAY** values) PURE;
    STDMETHOD(put_SetYAxisValues)(SAFEARRAY** values) PURE;
    STDMETHOD(DrawChart)() PURE;
    STDMETHOD(get_TrendDataDef)(IDispatch** node) PURE;
    STDMETHOD(putref_TrendDataDef)(IDispatch* node) PURE;
    STDMETHOD(get_title)(BSTR* title) PURE;
    STDMETHOD(put_title)(BSTR title) PURE;

protected:
    ~IDtmWaveFormControl() = default;
};

// A bar chart: the "dtmBarChart" definition. No control of the library implements it yet.
struct IDtmBarChartControl : IDispatch {
    STDMETHOD(get_BarChartDataDef)(IDispatch** node) PURE;
    STDMETHOD(putref_BarChartDataDef)(IDispatch* node) PURE;

protected:
    ~IDtmBarChartControl() = default;
};
