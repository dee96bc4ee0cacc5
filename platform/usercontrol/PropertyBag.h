#pragma once
// The property bag of a user control's UserControl_ReadProperties and UserControl_WriteProperties:
// named values over the control's persisted stream (platform/persist/ControlPropertyStream.h), or
// over a container's IPropertyBag.
//
//   HRESULT UserControl_ReadProperties(PropertyBag& PropBag) override
//   {
//       CComVariant hot;
//       RETURN_IF_FAILED(PropBag.ReadProperty(L"IDTMDataControl_Hot", CComVariant(false), &hot));
//       ...
//   }
//   HRESULT UserControl_WriteProperties(PropertyBag& PropBag) override
//   {
//       return PropBag.WriteProperty(L"IDTMDataControl_Hot", CComVariant(m_hot), CComVariant(false));
//   }
//
// - Keys are found without regard to case; the stream keeps them in lower case.
// - ReadProperty gives the stored value in its stored type, or a copy of the default when the bag
//   holds no value of that name; the caller converts it (rt::CStr, rt::CLng...).
// - WriteProperty writes nothing when the value equals the default (unless the bag saves all): same text, same number, same
//   truth value (across types by the automation conversions), both Empty; an object equals only
//   the very same object.
// - The stream holds 16-bit and 32-bit integers, texts, truth values and objects. Other integer
//   types widen (VT_UI1, VT_I1 to 16 bits; VT_UI2 to 32 bits); other types (floating point, dates,
//   currency, arrays) are DISP_E_TYPEMISMATCH and write nothing. Objects: a font (IFont) as the
//   standard font; a picture (IPicture) as the standard picture, the bytes of its image file; any
//   other object that saves itself to a stream (IPersistStreamInit, IPersistStream) with its class.
//   Read back, a font is a new font object (IFontDisp), a picture a new picture (IPictureDisp) of
//   those bytes, and any other object is created by its class and loaded from its bytes; failures
//   there fail the read.
//
// User-interface thread (the control's).

#include "platform/automation/ComVariant.h"
#include "platform/persist/ControlPropertyStream.h"
#include "platform/persist/PropertyBag.h"

#include <string_view>

namespace wren {

class PropertyBag {
public:
    explicit PropertyBag(ControlPropertySet& set) : m_set(&set) {}
    // saveAll: write every value, defaults too (IPersistPropertyBag::Save's fSaveAllProperties).
    explicit PropertyBag(IPropertyBag* bag, bool saveAll = false) : m_bag(bag), m_saveAll(saveAll) {}

    [[nodiscard]] HRESULT ReadProperty(std::wstring_view key, const VARIANT& defaultValue, VARIANT* value);
    [[nodiscard]] HRESULT WriteProperty(std::wstring_view key, const VARIANT& value,
                                        const VARIANT& defaultValue = CComVariant());

    // Whether a value equals a default as WriteProperty decides it.
    static bool EqualsDefault(const VARIANT& value, const VARIANT& defaultValue);

    // The stream form of a value and back (E_INVALIDARG for objects that cannot save themselves).
    [[nodiscard]] static HRESULT ToPersisted(const VARIANT& value, ControlPropertyValue* persisted);
    [[nodiscard]] static HRESULT FromPersisted(const ControlPropertyValue& persisted, VARIANT* value);

private:
    ControlPropertySet* m_set = nullptr;
    IPropertyBag* m_bag = nullptr;
    bool m_saveAll = false;
};

}  // namespace wren
