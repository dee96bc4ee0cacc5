#pragma once
// The type library of DTMControlsWrenR1, as far as its support classes go: the class identifiers
// and default dual interfaces of Logger, cTooltip, Dictionary and DataConstants. Logger and
// cTooltip are creatable by ProgID ("DTMControlsWrenR1.Logger", "DTMControlsWrenR1.cTooltip");
// Dictionary and DataConstants are published but not creatable by clients. Member DISPIDs are those of the type library, for the dispatch tables.

#include "platform/automation/Dispatch.h"

struct IGenericDtm;

// The library name that starts every ProgID of the library.
inline constexpr wchar_t kDtmControlsLibrary[] = L"DTMControlsWrenR1";

DECLARE_CLSID(Logger, "FEAC5DCC-E015-41E7-A3CF-70E0850D5FBA");
DECLARE_IID(_Logger, "0EA972DC-4E44-49FA-A064-38C174199FE5");
DECLARE_CLSID(cTooltip, "5F4258DE-3AFB-4213-B448-E209A826656B");
DECLARE_IID(_cTooltip, "CAF370AD-9BEE-4401-8134-B52988852283");
DECLARE_CLSID(Dictionary, "3FB02696-A1DB-48B9-A12E-401E827F4EF0");
DECLARE_IID(_Dictionary, "BA9F81EB-E0DD-48FE-A5FF-DC29EF6FB3CC");
DECLARE_CLSID(DataConstants, "7DDC1287-E800-4F1A-B465-1EDD777077A8");
DECLARE_IID(_DataConstants, "8B7294DA-E970-4396-B3D5-FC27C4DFDE52");

// A named logger that hands every message to the business object's log (IGenericDtm::Fatal,
// Error, Debug and Info), with its name as the message's source.
struct _Logger : IDispatch {
    // Each message member sets *result (may be null) to Empty.
    STDMETHOD(DebugL)(BSTR logData, VARIANT* result) PURE;
    STDMETHOD(Info)(BSTR logData, VARIANT* result) PURE;
    STDMETHOD(Error)(BSTR logData, VARIANT* result) PURE;
    STDMETHOD(Fatel)(BSTR logData, VARIANT* result) PURE;
    STDMETHOD(Init)(IGenericDtm* dtmLog, BSTR loggerName) PURE;

protected:
    ~_Logger() = default;
};

inline constexpr DISPID DISPID_Logger_DebugL = 0x60030000;
inline constexpr DISPID DISPID_Logger_Info = 0x60030001;
inline constexpr DISPID DISPID_Logger_Error = 0x60030002;
inline constexpr DISPID DISPID_Logger_Fatel = 0x60030003;
inline constexpr DISPID DISPID_Logger_Init = 0x60030004;

// One tooltip window ("tooltips_class32") and its tools. Window handles are 32-bit values; every
// argument is passed by reference, as the type library declares them.
struct _cTooltip : IDispatch {
    STDMETHOD(get_MaxWidth)(LONG* width) PURE;
    STDMETHOD(put_MaxWidth)(LONG* width) PURE;
    STDMETHOD(get_VisibleTime)(LONG* ms) PURE;
    // The time is clamped into 0 to 32,767 and the clamped value written back to *ms.
    STDMETHOD(put_VisibleTime)(LONG* ms) PURE;
    STDMETHOD(get_DelayTime)(LONG* ms) PURE;
    STDMETHOD(put_DelayTime)(LONG* ms) PURE;
    STDMETHOD(Create)(LONG* lngHwndParent) PURE;
    STDMETHOD(Destroy)() PURE;
    // blnCenterTip may be null: False.
    STDMETHOD(AddControl)(LONG* ohWnd, BSTR* strCaption, VARIANT_BOOL* blnCenterTip) PURE;

protected:
    ~_cTooltip() = default;
};

inline constexpr DISPID DISPID_cTooltip_DelayTime = 0x68030000;
inline constexpr DISPID DISPID_cTooltip_VisibleTime = 0x68030001;
inline constexpr DISPID DISPID_cTooltip_MaxWidth = 0x68030002;
inline constexpr DISPID DISPID_cTooltip_Create = 0x60030003;
inline constexpr DISPID DISPID_cTooltip_Destroy = 0x60030004;
inline constexpr DISPID DISPID_cTooltip_AddControl = 0x60030005;

// A string-keyed hash table. Keys are passed by reference, as the type library declares them;
// failures are automation errors (platform/automation/AutomationError.h).
struct _Dictionary : IDispatch {
    STDMETHOD(get_IgnoreCase)(VARIANT_BOOL* ignoreCase) PURE;
    STDMETHOD(put_IgnoreCase)(VARIANT_BOOL ignoreCase) PURE;
    // listSize and chunkSize are optional: 0 (or less) keeps the current value.
    STDMETHOD(SetSize)(LONG hashSize, LONG listSize, LONG chunkSize) PURE;
    STDMETHOD(Exists)(BSTR* key, VARIANT_BOOL* exists) PURE;
    STDMETHOD(Add)(BSTR* key, VARIANT* value) PURE;
    STDMETHOD(get_item)(BSTR* key, VARIANT* value) PURE;
    STDMETHOD(put_item)(BSTR* key, VARIANT value) PURE;
    STDMETHOD(putref_item)(BSTR* key, IDispatch* object) PURE;
    STDMETHOD(Remove)(BSTR* key) PURE;
    STDMETHOD(RemoveAll)() PURE;
    STDMETHOD(get_Count)(LONG* count) PURE;
    STDMETHOD(get_Keys)(VARIANT* keys) PURE;

protected:
    ~_Dictionary() = default;
};

struct _DataConstants : IDispatch {
    STDMETHOD(get_FlowUnit)(_Dictionary** flowUnit) PURE;
    STDMETHOD(putref_FlowUnit)(_Dictionary* flowUnit) PURE;

protected:
    ~_DataConstants() = default;
};
