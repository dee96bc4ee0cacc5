#pragma once
// IDTMEnumeration answered by the members of a selection control's default interface
// (IDTMEnumeration_EnumDataDef): the control implements them once, for late binding and for the
// vtable interface alike.

#include "platform/automation/Dispatch.h"
#include "platform/gendtm/ControlInterfaces.h"

namespace wren::controls {

struct EnumerationOverDefault : IDispatchImpl<IDTMEnumeration> {
    STDMETHOD(get_EnumDataDef)(IDispatch** node) override { return get_IDTMEnumeration_EnumDataDef(node); }
    STDMETHOD(putref_EnumDataDef)(IDispatch* node) override { return putref_IDTMEnumeration_EnumDataDef(node); }

    STDMETHOD(get_IDTMEnumeration_EnumDataDef)(IDispatch** node) PURE;
    STDMETHOD(putref_IDTMEnumeration_EnumDataDef)(IDispatch* node) PURE;
};

}  // namespace wren::controls
