#pragma once
// Internal to platform/xml: typed values of attributes (nodeTypedValue) and the text forms of
// VARIANTs written into the DOM.

#include "platform/automation/Variant.h"

#include <string>
#include <string_view>

namespace wren::xml {

enum class XmlDataType {
    None,     // text
    BinHex,   // "bin.hex": bytes as pairs of hex digits, VT_ARRAY | VT_UI1
    Boolean,  // "boolean": "1"/"0" (reads "true"/"false" too), VT_BOOL
    Date,     // "date": YYYY-MM-DD, VT_DATE
    Int32,    // "i4", VT_I4
    UInt8,    // "ui1", VT_UI1
    UInt16,   // "ui2", VT_UI2
    UInt32,   // "ui4", VT_UI4
};

// The type of an attribute by the namespace and local name of its element and the local
// name of the attribute (TypedValueTable.cpp); None for every attribute not in the table.
XmlDataType LookUpAttributeType(std::string_view elementNamespace, std::string_view elementLocalName,
                                std::string_view attributeLocalName);

// The MSXML name of the type ("bin.hex", ...); null for None.
const wchar_t* DataTypeName(XmlDataType type);

// The typed value of a text. DISP_E_TYPEMISMATCH for a text that is no value of the type,
// DISP_E_OVERFLOW for a number out of its range.
[[nodiscard]] HRESULT ParseTypedText(XmlDataType type, std::wstring_view text, VARIANT* value);

// The text that stores value as the type. For None: strings as they are, numbers in decimal,
// booleans as "True"/"False", dates as YYYY-MM-DDThh:mm:ss, VT_EMPTY and VT_NULL as "";
// arrays and objects give DISP_E_TYPEMISMATCH.
[[nodiscard]] HRESULT FormatTypedValue(XmlDataType type, const VARIANT& value, std::wstring* text);

// Calendar conversions of automation dates (days since 1899-12-30, the fraction being the time of day).
struct DateParts {
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
};
[[nodiscard]] bool DateToParts(DATE date, DateParts* parts);
[[nodiscard]] bool PartsToDate(const DateParts& parts, DATE* date);

}  // namespace wren::xml
