/*
 * Forwards each IDtmControl call to a pure virtual member with a longer, prefixed name and returns
 * its result unchanged. It holds no state and checks no argument, so handling null pointers is up
 * to the implementing class. The prefix keeps a short name such as Visible apart from the same
 * name in another interface of the control.
 */
#pragma once
// IDtmControl answered by the members of a control's default interface that carry its names
// (IDTMControl_Init, IDtmControl_GenericDtm, ...): a control class derives from this base and
// implements those members once, for late binding and for the vtable interface alike.

#include "platform/automation/Dispatch.h"
#include "platform/gendtm/ContainerControl.h"
#include "platform/gendtm/ControlInterfaces.h"
#include "platform/gendtm/GenericDtm.h"

struct DtmControlOverDefault : IDispatchImpl<IDtmControl> {
    // The target is spelled IDTMControl_ here but IDtmControl_ for the properties; an override has
    // to match the spelling exactly.
    STDMETHOD(Init)(IGenericDtm* genericDtm) override { return IDTMControl_Init(genericDtm); }
    STDMETHOD(get_GenericDtm)(IGenericDtm** genericDtm) override { return get_IDtmControl_GenericDtm(genericDtm); }
    STDMETHOD(put_GenericDtm)(IGenericDtm* genericDtm) override { return put_IDtmControl_GenericDtm(genericDtm); }
    STDMETHOD(get_DtmContainer)(IDtmContainerControl** container) override
    {
        return get_IDtmControl_DtmContainer(container);
    }
    STDMETHOD(put_DtmContainer)(IDtmContainerControl* container) override
    {
        return put_IDtmControl_DtmContainer(container);
    }
    STDMETHOD(get_DataMode)(LONG* dataMode) override { return get_IDtmControl_DataMode(dataMode); }
    STDMETHOD(put_DataMode)(LONG dataMode) override { return put_IDtmControl_DataMode(dataMode); }
    STDMETHOD(get_Name)(BSTR* name) override { return get_IDtmControl_Name(name); }
    STDMETHOD(put_Name)(BSTR name) override { return put_IDtmControl_Name(name); }
    STDMETHOD(get_Enable)(VARIANT_BOOL* enable) override { return get_IDtmControl_Enable(enable); }
    STDMETHOD(put_Enable)(VARIANT_BOOL enable) override { return put_IDtmControl_Enable(enable); }
    // A control that also implements another interface with a Visible, as DTMStatusControl does,
    // can answer the two differently because each base forwards to its own member.
    STDMETHOD(get_Visible)(VARIANT_BOOL* visible) override { return get_IDtmControl_Visible(visible); }
    STDMETHOD(put_Visible)(VARIANT_BOOL visible) override { return put_IDtmControl_Visible(visible); }

    // The default interface's members, implemented by the control.
    STDMETHOD(IDTMControl_Init)(IGenericDtm* genericDtm) PURE;
    // These signatures have to stay equal to those in the default interface, because a single
    // override fills both; a changed one would leave the control abstract.
    STDMETHOD(get_IDtmControl_GenericDtm)(IGenericDtm** genericDtm) PURE;
    STDMETHOD(put_IDtmControl_GenericDtm)(IGenericDtm* genericDtm) PURE;
    STDMETHOD(get_IDtmControl_DtmContainer)(IDtmContainerControl** container) PURE;
    STDMETHOD(put_IDtmControl_DtmContainer)(IDtmContainerControl* container) PURE;
    STDMETHOD(get_IDtmControl_DataMode)(LONG* dataMode) PURE;
    STDMETHOD(put_IDtmControl_DataMode)(LONG dataMode) PURE;
    STDMETHOD(get_IDtmControl_Name)(BSTR* name) PURE;
    STDMETHOD(put_IDtmControl_Name)(BSTR name) PURE;
    STDMETHOD(get_IDtmControl_Enable)(VARIANT_BOOL* enable) PURE;
    STDMETHOD(put_IDtmControl_Enable)(VARIANT_BOOL enable) PURE;
    STDMETHOD(get_IDtmControl_Visible)(VARIANT_BOOL* visible) PURE;
    STDMETHOD(put_IDtmControl_Visible)(VARIANT_BOOL visible) PURE;
};
