#pragma once
// The value validators of the Wren DTM, which the configuration's validator section names
// ("DTMWrenRev1.RangeValidator", "DTMWrenRev1.LengthValidator", "DTMWrenRev1.EnumerationValidator",
// "DTMWrenRev1.SensorLimitsValidator") for the "rangeValidation", "lengthValidation",
// "enumValidation" and "sensorLimitsValidation" entries of a data item. Each takes the item's name,
// the business object, its own copy of the value (cleared before it returns), where to put the
// error text of a refused value (a new string the caller frees) and the configuration helper;
// VARIANT_TRUE accepts.
//
// User-interface thread (the controls validate while the user edits, the frame and the transfer
// handlers through the business object); no state.

#include "platform/com/WinTypes.h"
#include "platform/gendtm/GenericDtm.h"

#include <string>

namespace DtmLib {
class DtmConfigurationHelper;
}

extern "C" {

// Accepts a value within [min, max] of the item's "rangeValidation", compared as the item's type
// (Bit: 8-bit unsigned; Bool; UInt8: 16-bit; Int16, UInt16: 32-bit; Int32, UInt32: 64-bit; any
// other: 32-bit float, texts with the user's decimal separator or a point). Refuses without text
// when the item, its entry, a bound or the value cannot be had or converted; a value outside the
// interval is refused with the entry's "errorString".
WREN_EXPORT VARIANT_BOOL RangeValidator(const wchar_t* itemName, IGenericDtm* dtm, VARIANT value, BSTR* error,
                                        DtmLib::DtmConfigurationHelper* helper);
// Accepts a value whose text is min to max characters long (of the item's "lengthValidation",
// compared as unsigned 32-bit numbers, so a negative min refuses every length); refuses other
// lengths with the entry's "errorString" and an interface pointer without text. Accepts when the
// item has no such entry or the value has no text form.
WREN_EXPORT VARIANT_BOOL LengthValidator(const wchar_t* itemName, IGenericDtm* dtm, VARIANT value, BSTR* error,
                                         DtmLib::DtmConfigurationHelper* helper);
// Accepts a whole number that is a code of the item's enumeration, one of the codes the entry's
// "also" lists, or the value the item has: the device's while the DTM is connected (read through
// the DTM), the offline data set's otherwise; so a value the device holds is written back
// unchanged. Refuses any other value with the codes and labels the item takes, and text that is
// no whole number. Accepts when the item has no such entry or its enumeration cannot be had.
WREN_EXPORT VARIANT_BOOL EnumerationValidator(const wchar_t* itemName, IGenericDtm* dtm, VARIANT value, BSTR* error,
                                              DtmLib::DtmConfigurationHelper* helper);
// Accepts a number within the sensor limits the item has: the items the entry names as "lower",
// "upper" and "limitsUnits", the device's while the DTM is connected, the offline data set's
// otherwise, converted into the units of the value (the item's unit item as the device holds it,
// or, while connected, as the offline data set holds it, which a download sends with the value, or
// any units of the unit item's enumeration, which the same write may send and in which the write
// command judges the value: the number is refused only when it lies outside the limits in each).
// Refuses a number outside
// them with the entry's "errorString" and the limits in the units the device holds, and text that
// is no number. Leaves the value to the device (accepts) when the limits or the units cannot be
// had, or a temperature limit is to be compared with another quantity.
WREN_EXPORT VARIANT_BOOL SensorLimitsValidator(const wchar_t* itemName, IGenericDtm* dtm, VARIANT value, BSTR* error,
                                               DtmLib::DtmConfigurationHelper* helper);

}  // extern "C"

// A limit as messages show it: at most two decimals, no trailing zeros ("-200", "73.15").
std::wstring LimitText(double limit);
// Whether number lies within [low, high] of limits converted between units, with the room their
// rounding needs.
bool WithinLimits(double number, double low, double high);
// The translated label of a code of the units item's enumeration; empty when there is none.
std::wstring UnitsLabel(IGenericDtm* dtm, DtmLib::DtmConfigurationHelper* helper, const std::wstring& unitsItem,
                        int code);
