#pragma once
// Interfaces of the GenericDtm type library through which a screen page drives the controls
// of the control library: every control (IDtmControl), the data-bound controls
// (IDTMDataControl), the controls that show an enumeration, the text formatter, the check
// box's caption, the status indicator and the navigation menu.
//
// All are dual interfaces. Definitions (a data item's or an enumeration's configuration
// element) are handed over as XML DOM nodes through their IDispatch.

#include "platform/automation/Dispatch.h"

struct IGenericDtm;
struct IDtmContainerControl;

DECLARE_IID(IDtmControl, "B346922B-82CF-4DE1-87F4-C641B5D7965E");
DECLARE_IID(IDTMDataControl, "D82402A0-F558-483F-AFBC-8BE377E68346");
DECLARE_IID(IDTMEnumeration, "7C4DAB8F-98EB-4BF2-B6D4-27D5A4E2FA91");
DECLARE_IID(IDTMEnumeration1, "CD166156-C02F-4F82-9ED1-B703A28A86EE");
DECLARE_IID(IDTMControlFormatter, "54E133B8-C703-43B4-96A4-FC560EAB8E5A");
DECLARE_IID(IDtmDataControlCaption, "3DC1ABB1-AB3F-4F7B-B44E-29FC874314B8");
DECLARE_IID(IDTMStatusControl, "923D947B-3A45-4AE3-BEE5-57D48D4F858B");
DECLARE_IID(IDtmNavigation, "140A5D97-9673-4203-BE3D-83212E027046");

// Data mode of a control (IDtmControl::DataMode): which data the control belongs to.
inline constexpr LONG kDataModeOnline = 0;
inline constexpr LONG kDataModeOffline = 1;
inline constexpr LONG kDataModeOnlineOffline = 2;

// Access of a data control (IDTMDataControl::Access).
inline constexpr LONG kAccessReadOnly = 0;
inline constexpr LONG kAccessWriteOnly = 1;
inline constexpr LONG kAccessReadWrite = 2;

// Status modes (IDTMDataControl::SetMode, IDTMStatusControl::Mode): 0 shows nothing, 100 a
// plain value, 101 to 106 a status image.
inline constexpr LONG kStatusModeNone = 0;
inline constexpr LONG kStatusModeNormal = 100;
inline constexpr LONG kStatusModeReadError = 101;
inline constexpr LONG kStatusModeValueChanged = 102;
inline constexpr LONG kStatusModeWriteError = 103;
inline constexpr LONG kStatusModeInvalidValue = 104;
inline constexpr LONG kStatusModeNotLoaded = 105;
inline constexpr LONG kStatusModeDynamicValue = 106;

// Every control of the library except the navigation menu.
struct IDtmControl : IDispatch {
    STDMETHOD(Init)(IGenericDtm* genericDtm) PURE;
    STDMETHOD(get_GenericDtm)(IGenericDtm** genericDtm) PURE;
    STDMETHOD(put_GenericDtm)(IGenericDtm* genericDtm) PURE;
    STDMETHOD(get_DtmContainer)(IDtmContainerControl** container) PURE;
    STDMETHOD(put_DtmContainer)(IDtmContainerControl* container) PURE;
    STDMETHOD(get_DataMode)(LONG* dataMode) PURE;
    STDMETHOD(put_DataMode)(LONG dataMode) PURE;
    STDMETHOD(get_Name)(BSTR* name) PURE;
    STDMETHOD(put_Name)(BSTR name) PURE;
    STDMETHOD(get_Enable)(VARIANT_BOOL* enable) PURE;
    STDMETHOD(put_Enable)(VARIANT_BOOL enable) PURE;
    STDMETHOD(get_Visible)(VARIANT_BOOL* visible) PURE;
    STDMETHOD(put_Visible)(VARIANT_BOOL visible) PURE;

protected:
    ~IDtmControl() = default;
};

// The data-bound entry, selection and display controls.
struct IDTMDataControl : IDispatch {
    // Hot: the user changed the value and it is not yet written or discarded.
    STDMETHOD(get_Hot)(VARIANT_BOOL* hot) PURE;
    STDMETHOD(put_Hot)(VARIANT_BOOL hot) PURE;
    STDMETHOD(get_Source)(LONG* source) PURE;
    STDMETHOD(put_Source)(LONG source) PURE;
    STDMETHOD(get_Access)(LONG* access) PURE;
    STDMETHOD(put_Access)(LONG access) PURE;
    STDMETHOD(get_Value)(VARIANT* value) PURE;
    STDMETHOD(put_Value)(VARIANT value) PURE;
    STDMETHOD(get_PreviousValue)(VARIANT* value) PURE;
    STDMETHOD(put_PreviousValue)(VARIANT value) PURE;
    STDMETHOD(get_Active)(VARIANT_BOOL* active) PURE;
    STDMETHOD(put_Active)(VARIANT_BOOL active) PURE;
    STDMETHOD(get_CanSubscribe)(VARIANT_BOOL* canSubscribe) PURE;
    STDMETHOD(put_CanSubscribe)(VARIANT_BOOL canSubscribe) PURE;
    STDMETHOD(get_DataItemDef)(IDispatch** node) PURE;
    STDMETHOD(putref_DataItemDef)(IDispatch* node) PURE;
    STDMETHOD(get_DeviceDataDef)(IDispatch** node) PURE;
    STDMETHOD(putref_DeviceDataDef)(IDispatch* node) PURE;
    STDMETHOD(SetMode)(LONG mode, BSTR text) PURE;
    STDMETHOD(Validate)(VARIANT_BOOL* valid) PURE;
    STDMETHOD(CanWrite)(VARIANT_BOOL* canWrite) PURE;
    STDMETHOD(IsError)(VARIANT_BOOL* isError) PURE;
    STDMETHOD(ErrorString)(BSTR* text) PURE;
    STDMETHOD(SetUserValue)(VARIANT* value) PURE;
    STDMETHOD(SetDeviceValue)(VARIANT* value) PURE;

protected:
    ~IDTMDataControl() = default;
};

struct IDTMEnumeration : IDispatch {
    STDMETHOD(get_EnumDataDef)(IDispatch** node) PURE;
    STDMETHOD(putref_EnumDataDef)(IDispatch* node) PURE;

protected:
    ~IDTMEnumeration() = default;
};

struct IDTMEnumeration1 : IDispatch {
    // Replaces the label of the enumeration entry with this code.
    STDMETHOD(UpdateEnumString)(BSTR code, BSTR label) PURE;

protected:
    ~IDTMEnumeration1() = default;
};

// The text boxes' display format.
struct IDTMControlFormatter : IDispatch {
    STDMETHOD(get_EditFormat)(BSTR* format) PURE;
    STDMETHOD(put_EditFormat)(BSTR format) PURE;

protected:
    ~IDTMControlFormatter() = default;
};

// The check box's caption.
struct IDtmDataControlCaption : IDispatch {
    STDMETHOD(get_Text)(BSTR* text) PURE;
    STDMETHOD(put_Text)(BSTR text) PURE;

protected:
    ~IDtmDataControlCaption() = default;
};

// The status indicator inside every data control.
struct IDTMStatusControl : IDispatch {
    STDMETHOD(get_Text)(BSTR* text) PURE;
    STDMETHOD(put_Text)(BSTR text) PURE;
    STDMETHOD(get_Mode)(LONG* mode) PURE;
    STDMETHOD(put_Mode)(LONG mode) PURE;
    STDMETHOD(get_Visible)(VARIANT_BOOL* visible) PURE;
    STDMETHOD(put_Visible)(VARIANT_BOOL visible) PURE;

protected:
    ~IDTMStatusControl() = default;
};

// The navigation menu of the navigation container.
struct IDtmNavigation : IDispatch {
    STDMETHOD(get_Name)(BSTR* name) PURE;
    STDMETHOD(put_Name)(BSTR name) PURE;
    STDMETHOD(Init)(IGenericDtm* genericDtm, IDtmContainerControl* container) PURE;
    // Builds the menu from the navigation section's XML DOM node.
    STDMETHOD(Load)(IDispatch* navigationNode) PURE;
    // Selects the entry named tabName; found tells whether there is one.
    STDMETHOD(ActivateMenu)(BSTR tabName, VARIANT_BOOL* found) PURE;
    STDMETHOD(Uninitialize)() PURE;

protected:
    ~IDtmNavigation() = default;
};
