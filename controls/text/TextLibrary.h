#pragma once
// The text controls' part of the DTMControlsWrenR1 type library: the public enumerations, and the
// class identifiers and default dual interfaces of the data type controller and the three
// validators. All four are creatable by ProgID ("DTMControlsWrenR1.DataTypeController", ...).
// Member DISPIDs are those of the dispatch tables.

#include "platform/automation/Dispatch.h"

struct IXMLDOMNode;

// IDTMDataControl::Access as the library names it.
enum class AccessType : LONG { ReadOnly = 0, WriteOnly = 1, ReadWrite = 2 };

// The character filter of the text boxes.
enum class TextDataType : LONG {
    Numbers = 0,
    AlphaNumeric = 1,
    Alphabets = 2,
    Latin1 = 3,
    PackedAscii = 4,
    Visible = 5
};

DECLARE_CLSID(DataTypeController, "131D1282-CF97-4480-B9BF-B53605415FDE");
DECLARE_IID(_DataTypeController, "1DDBE4A1-D560-48A5-AD4A-06AC9BF6D759");
DECLARE_CLSID(DiscreteValidator, "457ED7AA-1AF3-4178-B6D5-A2B80A4B6781");
DECLARE_IID(_DiscreteValidator, "7D95E422-636A-4CB0-8C06-F990725628C7");
DECLARE_CLSID(LengthValidator, "4B52EF71-635D-4E36-89A5-ED8CBE711B50");
DECLARE_IID(_LengthValidator, "A60864C1-CFB0-4C56-B58A-7CB2C8C4C0A4");
DECLARE_CLSID(RangeValidator, "EBD2FF49-04CC-4CC6-8561-2140EB48ABA4");
DECLARE_IID(_RangeValidator, "4B63C12C-569A-4469-BB48-5F34E9FBACF6");

// Converts values to the type a data item's definition names.
struct _DataTypeController : IDispatch {
    STDMETHOD(get_DataType)(VARIANT* dataType) PURE;
    STDMETHOD(put_DataType)(VARIANT dataType) PURE;
    // strType may be null (no type name): the value's text.
    STDMETHOD(MatchType)(VARIANT* newValue, BSTR* strType, VARIANT* result) PURE;
    // *result: an AccessType.
    STDMETHOD(GetAccessType)(BSTR* strAccessType, LONG* result) PURE;

protected:
    ~_DataTypeController() = default;
};

inline constexpr DISPID DISPID_DataTypeController_DataType = 0x68030000;
inline constexpr DISPID DISPID_DataTypeController_MatchType = 0x60030001;
inline constexpr DISPID DISPID_DataTypeController_GetAccessType = 0x60030002;

// The discrete and range rules of a "validators" element.
struct _DiscreteValidator : IDispatch {
    STDMETHOD(Validate)(IXMLDOMNode** validatorNode, BSTR* dataType, VARIANT* value, VARIANT_BOOL* valid) PURE;
    STDMETHOD(ErrorString)(BSTR* text) PURE;

protected:
    ~_DiscreteValidator() = default;
};

struct _RangeValidator : IDispatch {
    STDMETHOD(Validate)(IXMLDOMNode** validatorNode, BSTR* dataType, VARIANT* value, VARIANT_BOOL* valid) PURE;
    STDMETHOD(ErrorString)(BSTR* text) PURE;

protected:
    ~_RangeValidator() = default;
};

struct _LengthValidator : IDispatch {
    STDMETHOD(Validate)(IXMLDOMNode** validatorNode, VARIANT* value, VARIANT_BOOL* valid) PURE;
    STDMETHOD(ErrorString)(BSTR* text) PURE;

protected:
    ~_LengthValidator() = default;
};

inline constexpr DISPID DISPID_Validator_Validate = 0x60030000;
inline constexpr DISPID DISPID_Validator_ErrorString = 0x60030001;
