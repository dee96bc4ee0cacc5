/*
 * Passes a call made through the IDTMDataControl or IDTMControlFormatter vtable on to a pure
 * virtual method of the same struct, whose name has the interface's name in front of the member's.
 * The deriving control supplies the bodies of those methods, and the HRESULT they return goes back
 * to the client unchanged. The structs keep no state and test no argument, so a null pointer
 * reaches the control's own method. Neither struct needs the other, so a control can derive from
 * one alone.
 */
#pragma once
// IDTMDataControl and IDTMControlFormatter answered by the members of a control's default interface
// that carry their names (IDTMDataControl_Hot, IDTMControlFormatter_EditFormat, ...), as
// DtmControlOverDefault does for IDtmControl: the control implements each member once, for late
// binding and for the vtable interface alike.

#include "platform/automation/Dispatch.h"
#include "platform/gendtm/ControlInterfaces.h"

// A client's get_Hot runs get_IDTMDataControl_Hot, the name a control's dispatch table can use as
// well. The prefix keeps the member apart from one of the same plain name in another interface of
// the control. A control that leaves one pure method without a body stays abstract and cannot be
// created, so a member added to IDTMDataControl needs both a forwarder and a pure method here.
struct DataControlOverDefault : IDispatchImpl<IDTMDataControl> {
    STDMETHOD(get_Hot)(VARIANT_BOOL* hot) override { return get_IDTMDataControl_Hot(hot); }
    STDMETHOD(put_Hot)(VARIANT_BOOL hot) override { return put_IDTMDataControl_Hot(hot); }
    STDMETHOD(get_Source)(LONG* source) override { return get_IDTMDataControl_Source(source); }
    STDMETHOD(put_Source)(LONG source) override { return put_IDTMDataControl_Source(source); }
    STDMETHOD(get_Access)(LONG* access) override { return get_IDTMDataControl_Access(access); }
    STDMETHOD(put_Access)(LONG access) override { return put_IDTMDataControl_Access(access); }
    STDMETHOD(get_Value)(VARIANT* value) override { return get_IDTMDataControl_Value(value); }
    // The VARIANT comes by value, but the text or object in it still belongs to the caller: the
    // control must copy what it keeps and must not clear the argument.
    STDMETHOD(put_Value)(VARIANT value) override { return put_IDTMDataControl_Value(value); }
    STDMETHOD(get_PreviousValue)(VARIANT* value) override { return get_IDTMDataControl_PreviousValue(value); }
    STDMETHOD(put_PreviousValue)(VARIANT value) override { return put_IDTMDataControl_PreviousValue(value); }
    STDMETHOD(get_Active)(VARIANT_BOOL* active) override { return get_IDTMDataControl_Active(active); }
    STDMETHOD(put_Active)(VARIANT_BOOL active) override { return put_IDTMDataControl_Active(active); }
    STDMETHOD(get_CanSubscribe)(VARIANT_BOOL* can) override { return get_IDTMDataControl_CanSubscribe(can); }
    STDMETHOD(put_CanSubscribe)(VARIANT_BOOL can) override { return put_IDTMDataControl_CanSubscribe(can); }
    STDMETHOD(get_DataItemDef)(IDispatch** node) override { return get_IDTMDataControl_DataItemDef(node); }
    STDMETHOD(putref_DataItemDef)(IDispatch* node) override { return putref_IDTMDataControl_DataItemDef(node); }
    STDMETHOD(get_DeviceDataDef)(IDispatch** node) override { return get_IDTMDataControl_DeviceDataDef(node); }
    STDMETHOD(putref_DeviceDataDef)(IDispatch* node) override { return putref_IDTMDataControl_DeviceDataDef(node); }
    STDMETHOD(SetMode)(LONG mode, BSTR text) override { return IDTMDataControl_SetMode(mode, text); }
    STDMETHOD(Validate)(VARIANT_BOOL* valid) override { return IDTMDataControl_Validate(valid); }
    STDMETHOD(CanWrite)(VARIANT_BOOL* can) override { return IDTMDataControl_CanWrite(can); }
    STDMETHOD(IsError)(VARIANT_BOOL* isError) override { return IDTMDataControl_IsError(isError); }
    STDMETHOD(ErrorString)(BSTR* text) override { return IDTMDataControl_ErrorString(text); }
    // This takes a pointer where put_Value takes the VARIANT itself. It is handed on untested, so
    // the implementing method has to answer for null.
    STDMETHOD(SetUserValue)(VARIANT* value) override { return IDTMDataControl_SetUserValue(value); }
    STDMETHOD(SetDeviceValue)(VARIANT* value) override { return IDTMDataControl_SetDeviceValue(value); }

    // These methods take vtable slots after those of IDTMDataControl, so a client that holds that
    // interface does not depend on their order.
    STDMETHOD(get_IDTMDataControl_Hot)(VARIANT_BOOL* hot) PURE;
    STDMETHOD(put_IDTMDataControl_Hot)(VARIANT_BOOL hot) PURE;
    STDMETHOD(get_IDTMDataControl_Source)(LONG* source) PURE;
    STDMETHOD(put_IDTMDataControl_Source)(LONG source) PURE;
    STDMETHOD(get_IDTMDataControl_Access)(LONG* access) PURE;
    STDMETHOD(put_IDTMDataControl_Access)(LONG access) PURE;
    STDMETHOD(get_IDTMDataControl_Value)(VARIANT* value) PURE;
    STDMETHOD(put_IDTMDataControl_Value)(VARIANT value) PURE;
    STDMETHOD(get_IDTMDataControl_PreviousValue)(VARIANT* value) PURE;
    STDMETHOD(put_IDTMDataControl_PreviousValue)(VARIANT value) PURE;
    STDMETHOD(get_IDTMDataControl_Active)(VARIANT_BOOL* active) PURE;
    STDMETHOD(put_IDTMDataControl_Active)(VARIANT_BOOL active) PURE;
    STDMETHOD(get_IDTMDataControl_CanSubscribe)(VARIANT_BOOL* can) PURE;
    STDMETHOD(put_IDTMDataControl_CanSubscribe)(VARIANT_BOOL can) PURE;
    STDMETHOD(get_IDTMDataControl_DataItemDef)(IDispatch** node) PURE;
    STDMETHOD(putref_IDTMDataControl_DataItemDef)(IDispatch* node) PURE;
    STDMETHOD(get_IDTMDataControl_DeviceDataDef)(IDispatch** node) PURE;
    STDMETHOD(putref_IDTMDataControl_DeviceDataDef)(IDispatch* node) PURE;
    STDMETHOD(IDTMDataControl_SetMode)(LONG mode, BSTR text) PURE;
    STDMETHOD(IDTMDataControl_Validate)(VARIANT_BOOL* valid) PURE;
    STDMETHOD(IDTMDataControl_CanWrite)(VARIANT_BOOL* can) PURE;
    STDMETHOD(IDTMDataControl_IsError)(VARIANT_BOOL* isError) PURE;
    STDMETHOD(IDTMDataControl_ErrorString)(BSTR* text) PURE;
    STDMETHOD(IDTMDataControl_SetUserValue)(VARIANT* value) PURE;
    STDMETHOD(IDTMDataControl_SetDeviceValue)(VARIANT* value) PURE;
};

// Does the same for the edit format. The HRESULT of the put matters here: a control can refuse a
// format it can build no pattern from, and the client learns of it by the return value alone.
struct FormatterOverDefault : IDispatchImpl<IDTMControlFormatter> {
    STDMETHOD(get_EditFormat)(BSTR* format) override { return get_IDTMControlFormatter_EditFormat(format); }
    STDMETHOD(put_EditFormat)(BSTR format) override { return put_IDTMControlFormatter_EditFormat(format); }

    STDMETHOD(get_IDTMControlFormatter_EditFormat)(BSTR* format) PURE;
    STDMETHOD(put_IDTMControlFormatter_EditFormat)(BSTR format) PURE;
};
