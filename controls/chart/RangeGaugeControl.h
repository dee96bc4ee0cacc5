/*
 * Exposes the RangeGauge logic to COM callers through a custom interface, a dispatch map and two
 * subscription interfaces. The short-named interface methods forward to the long-named members,
 * and these call the protected RangeGauge methods, so each route ends in the same code. The
 * template adds no state of its own. A new member has to be added in step to the interface, the
 * dispatch ids, the map macro and the template.
 */
#pragma once
// The COM side of the data and angular gauges (RangeGauge.h): their own interface is
// IRangeGaugeMembers (frame, appearance and data members, then the range and subscription
// members), their dispatch map lists RANGE_GAUGE_DISPATCH_ENTRIES(); the class implements
// createChart (DrawChart) and OnDeviceValue.
//
// User-interface thread only.

#include "controls/chart/RangeGauge.h"
#include "controls/chart/SingleItemChartControl.h"
#include "platform/gendtm/ChartInterfaces.h"

// The declaration order fixes the vtable layout, so moving or inserting a method breaks clients
// built against the old order. The inherited ISingleItemChartMembers slots come first, so a change
// there shifts these too.
struct IRangeGaugeMembers : ISingleItemChartMembers {
    STDMETHOD(get_DTMDataGaugeControl_LowerRange)(BSTR* item) PURE;
    STDMETHOD(put_DTMDataGaugeControl_LowerRange)(BSTR item) PURE;
    STDMETHOD(get_DTMDataGaugeControl_UpperRange)(BSTR* item) PURE;
    STDMETHOD(put_DTMDataGaugeControl_UpperRange)(BSTR item) PURE;
    STDMETHOD(get_IDtmDataSubscriptionControl_SubscriptionItems)(SAFEARRAY** items) PURE;
    STDMETHOD(put_IDtmDataSubscriptionControl_SubscriptionItems)(SAFEARRAY* items) PURE;
    STDMETHOD(IDtmDataSubscriptionControl_UpdateSubscriptionValues)(BSTR name, VARIANT value) PURE;
    STDMETHOD(get_IDtmDataSubscriptionControlRange_GaugeDataDef)(IDispatch** node) PURE;
    STDMETHOD(putref_IDtmDataSubscriptionControlRange_GaugeDataDef)(IDispatch* node) PURE;
    STDMETHOD(ReadGaugeNode)() PURE;
    STDMETHOD(createChart)() PURE;

protected:
    // Protected and not virtual: nobody can delete an object through this interface, and no
    // destructor slot enters the vtable.
    ~IRangeGaugeMembers() = default;
};

namespace range_gauge_dispid {
// Methods and properties count up from two separate bases: offsets 0 to 2 are taken for methods, 0
// and 1 for properties. Late-bound clients may keep these numbers, so existing ones should not be
// reassigned, and a class that adds members of its own must start after them.
inline constexpr DISPID kUpdateSubscriptionValues = chart_dispid::kFirstClassMethod;
inline constexpr DISPID kReadGaugeNode = chart_dispid::kFirstClassMethod + 1;
inline constexpr DISPID kCreateChart = chart_dispid::kFirstClassMethod + 2;
inline constexpr DISPID kSubscriptionItems = chart_dispid::kFirstClassProperty;
inline constexpr DISPID kGaugeDataDef = chart_dispid::kFirstClassProperty + 1;
}  // namespace range_gauge_dispid

// Expand this inside a dispatch map, where _DispatchMapClass names the implementing class. The two
// range properties take their ids from chart_dispid, the other entries from range_gauge_dispid.
// The types at the end of an entry must match the member's signature: the update method returns
// nothing (VT_EMPTY) and takes a VT_BSTR and a VT_VARIANT. Do not put line comments between the
// entries, because the trailing backslash would pull the next line into the comment.
#define RANGE_GAUGE_DISPATCH_ENTRIES()                                                                             \
    DISP_PROPERTY(L"DTMDataGaugeControl_LowerRange", chart_dispid::kLowerRange,                                    \
                  &_DispatchMapClass::get_DTMDataGaugeControl_LowerRange,                                          \
                  &_DispatchMapClass::put_DTMDataGaugeControl_LowerRange, VT_BSTR)                                 \
    DISP_PROPERTY(L"DTMDataGaugeControl_UpperRange", chart_dispid::kUpperRange,                                    \
                  &_DispatchMapClass::get_DTMDataGaugeControl_UpperRange,                                          \
                  &_DispatchMapClass::put_DTMDataGaugeControl_UpperRange, VT_BSTR)                                 \
    DISP_PROPERTY(L"IDtmDataSubscriptionControl_SubscriptionItems", range_gauge_dispid::kSubscriptionItems,        \
                  &_DispatchMapClass::get_IDtmDataSubscriptionControl_SubscriptionItems,                           \
                  &_DispatchMapClass::put_IDtmDataSubscriptionControl_SubscriptionItems, VT_ARRAY | VT_BSTR)       \
    DISP_METHOD(                                                                                                   \
        L"IDtmDataSubscriptionControl_UpdateSubscriptionValues", range_gauge_dispid::kUpdateSubscriptionValues,    \
        &_DispatchMapClass::IDtmDataSubscriptionControl_UpdateSubscriptionValues, VT_EMPTY, VT_BSTR, VT_VARIANT)   \
    DISP_PROPERTY(L"IDtmDataSubscriptionControlRange_GaugeDataDef", range_gauge_dispid::kGaugeDataDef,             \
                  &_DispatchMapClass::get_IDtmDataSubscriptionControlRange_GaugeDataDef,                           \
                  &_DispatchMapClass::putref_IDtmDataSubscriptionControlRange_GaugeDataDef, VT_DISPATCH)           \
    DISP_METHOD(L"ReadGaugeNode", range_gauge_dispid::kReadGaugeNode, &_DispatchMapClass::ReadGaugeNode, VT_EMPTY) \
    DISP_METHOD(L"createChart", range_gauge_dispid::kCreateChart, &_DispatchMapClass::createChart, VT_EMPTY)

namespace wren::controls {

// Interface has to derive from IRangeGaugeMembers, or the override specifiers below do not
// compile. RangeGauge is passed down as the last argument of the base template, which is how its
// protected members become reachable here; as that base depends on the template parameters, they
// need the this-> prefix.
template <class T, const CLSID* pclsid, class Interface, const IID* piidEvents>
class RangeGaugeControl : public SingleItemChartControl<T, pclsid, Interface, piidEvents, RangeGauge>,
                          public IDispatchImpl<IDtmDataSubscriptionControl>,
                          public IDispatchImpl<IDtmDataSubscriptionControlRange> {
public:
    STDMETHOD(get_DTMDataGaugeControl_LowerRange)(BSTR* item) override
    {
        return TextToBstr(this->m_definition.lowerRange, item);
    }
    STDMETHOD(put_DTMDataGaugeControl_LowerRange)(BSTR item) override
    {
        // Uses the same PutText call and key as RangeGauge::Put, so setting the name from code and
        // loading it from storage take the same path.
        return this->PutText(this->m_definition.lowerRange, item, L"DTMDataGaugeControl_LowerRange");
    }
    STDMETHOD(get_DTMDataGaugeControl_UpperRange)(BSTR* item) override
    {
        return TextToBstr(this->m_definition.upperRange, item);
    }
    STDMETHOD(put_DTMDataGaugeControl_UpperRange)(BSTR item) override
    {
        return this->PutText(this->m_definition.upperRange, item, L"DTMDataGaugeControl_UpperRange");
    }
    STDMETHOD(get_IDtmDataSubscriptionControl_SubscriptionItems)(SAFEARRAY** items) override
    {
        // More than a plain getter: a call that yields a list also empties the limit values
        // received so far, so ask for the list before values are delivered.
        return this->GetSubscriptionItems(items);
    }
    // Accepts and ignores the caller's array, because the list is built from the definition on
    // each get.
    STDMETHOD(put_IDtmDataSubscriptionControl_SubscriptionItems)(SAFEARRAY*) override { return S_OK; }
    STDMETHOD(IDtmDataSubscriptionControl_UpdateSubscriptionValues)(BSTR name, VARIANT value) override
    {
        // The VARIANT still belongs to the caller; the range, unit and limit values are kept as
        // copies.
        return this->UpdateValue(name, value);
    }
    STDMETHOD(get_IDtmDataSubscriptionControlRange_GaugeDataDef)(IDispatch** node) override
    {
        // Passes no node, whatever was assigned before; m_gaugeNode is not handed out.
        return NodeOut(nullptr, node);
    }
    STDMETHOD(putref_IDtmDataSubscriptionControlRange_GaugeDataDef)(IDispatch* node) override
    {
        // Assigning the node also reads it at once, so no separate ReadGaugeNode call is needed
        // before asking for the item list.
        return this->PutGaugeDataDef(node);
    }
    // Reads again from the node already held, for instance after its content has changed. The
    // result is S_OK even when the read fails, so the log is the place to look.
    STDMETHOD(ReadGaugeNode)() override { return this->ReadGauge(); }
    STDMETHOD(createChart)() override { return this->DrawChart(); }

    // IDtmDataSubscriptionControl, IDtmDataSubscriptionControlRange
    STDMETHOD(get_SubscriptionItems)(SAFEARRAY** items) override
    {
        // Forwards to the long-named member and not to RangeGauge directly, so a change made there
        // holds for both interfaces. The four methods below follow the same pattern.
        return get_IDtmDataSubscriptionControl_SubscriptionItems(items);
    }
    STDMETHOD(put_SubscriptionItems)(SAFEARRAY* items) override
    {
        return put_IDtmDataSubscriptionControl_SubscriptionItems(items);
    }
    STDMETHOD(UpdateSubscriptionValues)(BSTR name, VARIANT value) override
    {
        return IDtmDataSubscriptionControl_UpdateSubscriptionValues(name, value);
    }
    STDMETHOD(get_GaugeDataDef)(IDispatch** node) override
    {
        return get_IDtmDataSubscriptionControlRange_GaugeDataDef(node);
    }
    STDMETHOD(putref_GaugeDataDef)(IDispatch* node) override
    {
        // Reads the definition as well, just like the long-named member it calls.
        return putref_IDtmDataSubscriptionControlRange_GaugeDataDef(node);
    }

protected:
    using SingleItemChartControl<T, pclsid, Interface, piidEvents, RangeGauge>::SingleItemChartControl;
};

}  // namespace wren::controls
