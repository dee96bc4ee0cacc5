#pragma once
// IDTMControlFormatter answered by the members of a control's default interface that carry its
// names (IDTMControlFormatter_EditFormat), as DataControlOverDefault does for IDTMDataControl: the
// control implements each member once, for late binding and for the vtable interface alike.

#include "platform/automation/Dispatch.h"
#include "platform/gendtm/ControlInterfaces.h"

struct FormatterOverDefault : IDispatchImpl<IDTMControlFormatter> {
    STDMETHOD(get_EditFormat)(BSTR* format) override { return get_IDTMControlFormatter_EditFormat(format); }
    STDMETHOD(put_EditFormat)(BSTR format) override { return put_IDTMControlFormatter_EditFormat(format); }

    STDMETHOD(get_IDTMControlFormatter_EditFormat)(BSTR* format) PURE;
    STDMETHOD(put_IDTMControlFormatter_EditFormat)(BSTR format) PURE;
};
