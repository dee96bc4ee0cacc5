#pragma once
// The value validators of the Wren DTM, which the configuration's validator section names
// ("DTMWrenRev1.RangeValidator", "DTMWrenRev1.LengthValidator") for the "rangeValidation" and
// "lengthValidation" entries of a data item. Each takes the item's name, the business object, its
// own copy of the value (cleared before it returns), where to put the error text of a refused
// value (a new string the caller frees) and the configuration helper; VARIANT_TRUE accepts.
//
// User-interface thread (the controls validate while the user edits); no state.

#include "platform/com/WinTypes.h"
#include "platform/gendtm/GenericDtm.h"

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

}  // extern "C"
