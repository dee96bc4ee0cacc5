/*
 * Connects the COM members of the single-item charts to the state and logic of their core class. A
 * call comes in through the control's own interface, its dispatch map or an enumeration interface
 * and ends in a method or field of Core, which does the storing and reporting; the getters only
 * convert fields on the way out. The template sits between the concrete control T and
 * ChartControl, so the controls share one set of members while Core may be a more specialised
 * class. Describe builds a text from the same state, for readers who cannot use the picture.
 */
#pragma once
// The COM side of the single-item chart controls' data members (SingleItemChart.h): their own
// interface begins with ISingleItemChartMembers (after the frame's and the appearance members),
// the class derives from SingleItemChartControl and lists SINGLE_ITEM_DISPATCH_ENTRIES() in its
// dispatch map; IDTMEnumeration and IDTMEnumeration1 are implemented here, the class puts the ones
// it answers into its COM map (the dynamic gauge has no IDTMEnumeration1).
//
// User-interface thread only.

#include "controls/chart/ChartControl.h"
#include "controls/chart/SingleItemChart.h"

// The data members on the own interface of the five single-item controls.
struct ISingleItemChartMembers : IChartAppearanceMembers {
    // The order of these declarations fixes the vtable slots of each interface derived from this
    // one. Inserting or moving a member shifts the slots behind it, and a caller compiled against
    // another order would then reach the wrong method.
    STDMETHOD(get_IDTMDataControl_Active)(VARIANT_BOOL* active) PURE;
    STDMETHOD(put_IDTMDataControl_Active)(VARIANT_BOOL active) PURE;
    STDMETHOD(get_IDTMDataControl_CanSubscribe)(VARIANT_BOOL* canSubscribe) PURE;
    STDMETHOD(put_IDTMDataControl_CanSubscribe)(VARIANT_BOOL canSubscribe) PURE;
    STDMETHOD(get_IDTMDataControl_Source)(LONG* source) PURE;
    STDMETHOD(put_IDTMDataControl_Source)(LONG source) PURE;
    // Not published by the dynamic gauge (its dispatch map leaves it out).
    STDMETHOD(get_IDTMDataControl_Name)(BSTR* name) PURE;
    // Keeps its slot even in a class that leaves the name out of its dispatch map, so the members
    // after it sit at the same place for all the controls.
    STDMETHOD(put_IDTMDataControl_Name)(BSTR name) PURE;
    STDMETHOD(get_IDTMDataControl_Caption)(BSTR* caption) PURE;
    STDMETHOD(put_IDTMDataControl_Caption)(BSTR caption) PURE;
    STDMETHOD(get_IDTMDataControl_Value)(VARIANT* value) PURE;
    // By COM convention a VARIANT passed by value still belongs to the caller, who clears it after
    // the call. An implementation that wants to keep the content must copy it.
    STDMETHOD(put_IDTMDataControl_Value)(VARIANT value) PURE;
    STDMETHOD(IDTMDataControl_SetUserValue)(VARIANT value) PURE;
    STDMETHOD(IDTMDataControl_SetDeviceValue)(VARIANT value) PURE;
    STDMETHOD(IDTMDataControl_Validate)(VARIANT_BOOL* valid) PURE;
    STDMETHOD(IDTMDataControl_ErrorString)(BSTR* text) PURE;
    // By COM's rules an object handed out through such a pointer carries a reference that the
    // caller has to release.
    STDMETHOD(get_IDTMDataControl_DataItemDef)(IDispatch** node) PURE;
    // A putref member, because the caller assigns an object reference (Set in VBScript) and not a
    // plain value.
    STDMETHOD(putref_IDTMDataControl_DataItemDef)(IDispatch* node) PURE;
    STDMETHOD(get_IDTMDataControl_DeviceDataDef)(IDispatch** node) PURE;
    STDMETHOD(putref_IDTMDataControl_DeviceDataDef)(IDispatch* node) PURE;
    STDMETHOD(get_IDTMEnumeration_EnumDataDef)(IDispatch** node) PURE;
    STDMETHOD(putref_IDTMEnumeration_EnumDataDef)(IDispatch* node) PURE;
    // This is the name of the item that supplies the unit, not the unit text shown beside the
    // value; that text comes from GetUnitText.
    STDMETHOD(get_DTMDataGaugeControl_Unit)(BSTR* item) PURE;
    STDMETHOD(put_DTMDataGaugeControl_Unit)(BSTR item) PURE;

protected:
    // Protected and not virtual: a COM object ends through Release, never by deleting an interface
    // pointer, and a virtual destructor would add entries to the vtable that COM callers do not
    // expect.
    ~ISingleItemChartMembers() = default;
};

// Dispatch entries of the data members but IDTMDataControl_Name.
#define SINGLE_ITEM_DISPATCH_ENTRIES()                                                                                 \
    DISP_PROPERTY(L"IDTMDataControl_Active", chart_dispid::kActive, &_DispatchMapClass::get_IDTMDataControl_Active,    \
                  &_DispatchMapClass::put_IDTMDataControl_Active, VT_BOOL)                                             \
    DISP_PROPERTY(L"IDTMDataControl_CanSubscribe", chart_dispid::kCanSubscribe,                                        \
                  &_DispatchMapClass::get_IDTMDataControl_CanSubscribe,                                                \
                  &_DispatchMapClass::put_IDTMDataControl_CanSubscribe, VT_BOOL)                                       \
    DISP_PROPERTY(L"IDTMDataControl_Source", chart_dispid::kSource, &_DispatchMapClass::get_IDTMDataControl_Source,    \
                  &_DispatchMapClass::put_IDTMDataControl_Source, VT_I4)                                               \
    DISP_PROPERTY(L"IDTMDataControl_Caption", chart_dispid::kCaption, &_DispatchMapClass::get_IDTMDataControl_Caption, \
                  &_DispatchMapClass::put_IDTMDataControl_Caption, VT_BSTR)                                            \
    DISP_PROPERTY(L"IDTMDataControl_Value", chart_dispid::kValue, &_DispatchMapClass::get_IDTMDataControl_Value,       \
                  &_DispatchMapClass::put_IDTMDataControl_Value, VT_VARIANT)                                           \
    DISP_METHOD(L"IDTMDataControl_SetUserValue", chart_dispid::kSetUserValue,                                          \
                &_DispatchMapClass::IDTMDataControl_SetUserValue, VT_EMPTY, VT_VARIANT)                                \
    DISP_METHOD(L"IDTMDataControl_SetDeviceValue", chart_dispid::kSetDeviceValue,                                      \
                &_DispatchMapClass::IDTMDataControl_SetDeviceValue, VT_EMPTY, VT_VARIANT)                              \
    DISP_METHOD(L"IDTMDataControl_Validate", chart_dispid::kValidate, &_DispatchMapClass::IDTMDataControl_Validate,    \
                VT_BOOL)                                                                                               \
    DISP_METHOD(L"IDTMDataControl_ErrorString", chart_dispid::kErrorString,                                            \
                &_DispatchMapClass::IDTMDataControl_ErrorString, VT_BSTR)                                              \
    DISP_PROPERTY(L"IDTMDataControl_DataItemDef", chart_dispid::kDataItemDef,                                          \
                  &_DispatchMapClass::get_IDTMDataControl_DataItemDef,                                                 \
                  &_DispatchMapClass::putref_IDTMDataControl_DataItemDef, VT_DISPATCH)                                 \
    DISP_PROPERTY(L"IDTMDataControl_DeviceDataDef", chart_dispid::kDeviceDataDef,                                      \
                  &_DispatchMapClass::get_IDTMDataControl_DeviceDataDef,                                               \
                  &_DispatchMapClass::putref_IDTMDataControl_DeviceDataDef, VT_DISPATCH)                               \
    DISP_PROPERTY(L"IDTMEnumeration_EnumDataDef", chart_dispid::kEnumDataDef,                                          \
                  &_DispatchMapClass::get_IDTMEnumeration_EnumDataDef,                                                 \
                  &_DispatchMapClass::putref_IDTMEnumeration_EnumDataDef, VT_DISPATCH)                                 \
    DISP_PROPERTY(L"DTMDataGaugeControl_Unit", chart_dispid::kUnit, &_DispatchMapClass::get_DTMDataGaugeControl_Unit,  \
                  &_DispatchMapClass::put_DTMDataGaugeControl_Unit, VT_BSTR)
// IDTMDataControl_Name (all but the dynamic gauge).
#define SINGLE_ITEM_NAME_DISPATCH_ENTRY()                                                                         \
    DISP_PROPERTY(L"IDTMDataControl_Name", chart_dispid::kDataName, &_DispatchMapClass::get_IDTMDataControl_Name, \
                  &_DispatchMapClass::put_IDTMDataControl_Name, VT_BSTR)

namespace wren::controls {

// Core: SingleItemChart or a class built on it (RangeGauge).
template <class T, const CLSID* pclsid, class Interface, const IID* piidEvents, class Core = SingleItemChart>
class SingleItemChartControl : public ChartControl<T, pclsid, Interface, piidEvents, Core>,
                               public IDispatchImpl<IDTMEnumeration>,
                               public IDispatchImpl<IDTMEnumeration1> {
public:
    // The caption and the value the chart draws with its unit ("no value" for one that is not a
    // number, the reason of a failed read): the chart itself is a picture.
    void Describe(WindowDescription& description) override
    {
        // Runs first because the last line of this method extends the text that the base has put
        // into the description.
        ChartControl<T, pclsid, Interface, piidEvents, Core>::Describe(description);
        std::wstring value, unit;
        // Starts as true so that only a test that succeeds and answers false lets the value
        // through.
        bool notNumber = true;
        // The tests stop at the first one that settles the matter. After a failed number test
        // ValueText is not called and value stays empty, which does no harm because it is not used
        // when notNumber is true.
        if (FAILED(this->IsNotNumber(this->m_value, &notNumber)) || FAILED(ValueText(this->m_value, &value)) ||
            value.empty()) {
            notNumber = true;
        }
        // A unit that cannot be found costs only the unit: the text is emptied, in case it was
        // partly filled, and the value is still described.
        if (FAILED(this->GetUnitText(&unit))) unit.clear();
        // The space belongs to the unit, so none is left hanging without one: "12.5" with the unit
        // "bar" gives "12.5 bar", and without a unit "12.5". A value that is no number drops the
        // unit as well and gives "no value".
        std::wstring shown = notNumber ? std::wstring(L"no value") : value + (unit.empty() ? L"" : L" " + unit);
        // A failed read shows its reason, not the value of an earlier one.
        if (!this->m_readError.empty()) shown = this->m_readError;
        description.text = JoinDescription({description.text, shown});
    }

    // The this-> here and below is required: the base class depends on template parameters, so an
    // unqualified member name would not be looked up in it. Helpers such as TextToBstr and NodeOut
    // are free functions and need none.
    STDMETHOD(get_IDTMDataControl_Active)(VARIANT_BOOL* active) override { return this->Flag(this->m_active, active); }
    STDMETHOD(put_IDTMDataControl_Active)(VARIANT_BOOL active) override
    {
        // Uses the same key as the persisted Put of the core, so a write by a caller and a loaded
        // property are reported alike.
        return this->PutFlag(this->m_active, active, L"IDTMDataControl_Active");
    }
    STDMETHOD(get_IDTMDataControl_CanSubscribe)(VARIANT_BOOL* canSubscribe) override
    {
        return this->Flag(this->m_canSubscribe, canSubscribe);
    }
    STDMETHOD(put_IDTMDataControl_CanSubscribe)(VARIANT_BOOL canSubscribe) override
    {
        return this->PutFlag(this->m_canSubscribe, canSubscribe, L"IDTMDataControl_CanSubscribe");
    }
    STDMETHOD(get_IDTMDataControl_Source)(LONG* source) override
    {
        // Tested here because the field is written directly; the neighbouring getters pass their
        // pointer on to a helper or to the core.
        if (source == nullptr) return E_POINTER;
        *source = this->m_source;
        return S_OK;
    }
    STDMETHOD(put_IDTMDataControl_Source)(LONG source) override { return this->PutSource(source); }
    STDMETHOD(get_IDTMDataControl_Name)(BSTR* name) override { return this->GetName(name); }
    // The name is kept by the chart frame and not among the single-item fields, but it is reported
    // under this interface's key.
    STDMETHOD(put_IDTMDataControl_Name)(BSTR name) override { return this->PutName(name, L"IDTMDataControl_Name"); }
    // Returns the caption as it was put, not the translation shown on Label1, so a caller can read
    // it and put it back without losing the original text.
    STDMETHOD(get_IDTMDataControl_Caption)(BSTR* caption) override { return TextToBstr(this->m_caption, caption); }
    STDMETHOD(put_IDTMDataControl_Caption)(BSTR caption) override { return this->PutCaption(caption); }
    // Gives the value as text whatever type was put; the core's GetValue does the conversion and
    // the pointer test.
    STDMETHOD(get_IDTMDataControl_Value)(VARIANT* value) override { return this->GetValue(value); }
    STDMETHOD(put_IDTMDataControl_Value)(VARIANT value) override { return this->PutValue(value); }
    // The same path as the Value property. Unlike SetDeviceValue, PutValue does not clear a read
    // error itself, so after a user's value Describe can still give the reason of the failed read.
    STDMETHOD(IDTMDataControl_SetUserValue)(VARIANT value) override { return this->PutValue(value); }
    // The core answers S_OK on all its paths here, so a failed store or follow-up shows up in the
    // log and not in the caller's result.
    STDMETHOD(IDTMDataControl_SetDeviceValue)(VARIANT value) override { return this->SetDeviceValue(value); }
    // No value is turned down at this level, so the answer is true whatever m_value holds, and
    // ErrorString below has no text to give.
    STDMETHOD(IDTMDataControl_Validate)(VARIANT_BOOL* valid) override { return this->Flag(true, valid); }
    STDMETHOD(IDTMDataControl_ErrorString)(BSTR* text) override { return TextToBstr(std::wstring(), text); }
    STDMETHOD(get_IDTMDataControl_DataItemDef)(IDispatch** node) override
    {
        return NodeOut(this->m_dataItemNode, node);
    }
    // Depending on the class's rules, this also reads the data item and rebuilds the tooltip, so a
    // failure returned here may come from either step and not only from the node itself.
    STDMETHOD(putref_IDTMDataControl_DataItemDef)(IDispatch* node) override { return this->PutDataItemDef(node); }
    STDMETHOD(get_IDTMDataControl_DeviceDataDef)(IDispatch** node) override
    {
        return NodeOut(this->m_deviceDataNode, node);
    }
    // The node is only stored and reported; unlike the enumeration definition, it is not read when
    // it is put.
    STDMETHOD(putref_IDTMDataControl_DeviceDataDef)(IDispatch* node) override { return this->PutDeviceDataDef(node); }
    STDMETHOD(get_IDTMEnumeration_EnumDataDef)(IDispatch** node) override { return NodeOut(this->m_enumNode, node); }
    // Reads the entries from the node during this call and returns a failure to the caller, as
    // this path logs nothing.
    STDMETHOD(putref_IDTMEnumeration_EnumDataDef)(IDispatch* node) override { return this->PutEnumDataDef(node); }
    STDMETHOD(get_DTMDataGaugeControl_Unit)(BSTR* item) override { return TextToBstr(this->m_unit, item); }
    STDMETHOD(put_DTMDataGaugeControl_Unit)(BSTR item) override
    {
        // The new item name does not touch m_unitValue, so the unit text stays as it was until
        // that value is set elsewhere.
        return this->PutText(this->m_unit, item, L"DTMDataGaugeControl_Unit");
    }

    // IDTMEnumeration, IDTMEnumeration1
    STDMETHOD(get_EnumDataDef)(IDispatch** node) override { return get_IDTMEnumeration_EnumDataDef(node); }
    // Forwards to the own-interface member instead of keeping a second node, so both ways in
    // change the same m_enumNode and m_entries, and a class that overrides that member changes
    // both at once.
    STDMETHOD(putref_EnumDataDef)(IDispatch* node) override { return putref_IDTMEnumeration_EnumDataDef(node); }
    // Works on the entries already read and does not go through m_enumNode, so GetUnitText uses
    // the changed label on its next call.
    STDMETHOD(UpdateEnumString)(BSTR code, BSTR label) override { return this->UpdateEnumText(code, label); }

protected:
    using ChartControl<T, pclsid, Interface, piidEvents, Core>::ChartControl;
};

}  // namespace wren::controls
