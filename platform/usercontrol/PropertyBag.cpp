/*
 * Stores and fetches a control's named values either in a property set or in a container's
 * IPropertyBag, whichever the bag was built on. Writing first drops values equal to their default,
 * then converts the rest with ToPersisted for a set or hands a copy to the container. Reading
 * looks the name up, rebuilds the value with FromPersisted or takes the container's, and falls
 * back on a copy of the default. Fonts and pictures have encodings of their own; other objects
 * save and load themselves through a memory stream.
 */
#include "platform/usercontrol/PropertyBag.h"

#include "platform/activation/Activation.h"
#include "platform/automation/Locale.h"
#include "platform/com/ComPtr.h"
#include "platform/gdi/Picture.h"
#include "platform/ole/OleFont.h"
#include "platform/persist/FontStream.h"
#include "platform/persist/MemoryStream.h"
#include "platform/persist/Persist.h"
#include "platform/persist/PictureStream.h"

#include <string>

namespace wren {
namespace {

// Follows a chain of references to variants down to the value itself, stopping at a null link.
// References to other types, such as VT_BYREF | VT_I4, are left as they are, and ToPersisted
// refuses them. The result points into the caller's storage and is valid no longer than that.
const VARIANT& Deref(const VARIANT& value)
{
    const VARIANT* v = &value;
    while (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal != nullptr) v = v->pvarVal;
    return *v;
}

// True for a null object pointer too, so callers test the pointer separately.
bool IsObject(const VARIANT& v) { return v.vt == VT_UNKNOWN || v.vt == VT_DISPATCH; }

HRESULT FontToPersisted(IFont* font, PersistedObject* object)
{
    FontDescription d;
    CComBSTR name;
    CY size{};
    SHORT weight = 0;
    SHORT charset = 0;
    BOOL italic = FALSE;
    BOOL underline = FALSE;
    BOOL strike = FALSE;
    font->get_Name(&name);
    font->get_Size(&size);
    font->get_Weight(&weight);
    font->get_Charset(&charset);
    font->get_Italic(&italic);
    font->get_Underline(&underline);
    font->get_Strikethrough(&strike);
    // A null BSTR has length 0 and gives an empty name.
    d.name.assign(name.m_str ? name.m_str : L"", name.Length());
    // CY counts ten-thousandths, so a font of 8.25 points gives 82500.
    d.size = static_cast<ULONG>(size.int64);
    d.weight = static_cast<USHORT>(weight);
    d.charset = charset;
    d.style = static_cast<BYTE>((italic ? kFontItalic : 0) | (underline ? kFontUnderline : 0) |
                                (strike ? kFontStrikethrough : 0));
    object->clsid = CLSID_StdFont;
    return EncodeStdFont(d, &object->data);
}

// Expects a cleared value and fills it only on success, so a font that cannot be decoded or
// created leaves it empty.
HRESULT FontFromPersisted(const PersistedObject& object, VARIANT* value)
{
    FontDescription d;
    const HRESULT hr = DecodeStdFont(object.data, &d);
    if (FAILED(hr)) return hr;
    FONTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    // The description borrows the text of d, which must therefore outlive the call that creates
    // the font.
    desc.lpstrName = d.name.data();
    desc.cySize.int64 = d.size;
    desc.sWeight = static_cast<SHORT>(d.weight);
    desc.sCharset = d.charset;
    desc.fItalic = (d.style & kFontItalic) != 0;
    desc.fUnderline = (d.style & kFontUnderline) != 0;
    desc.fStrikethrough = (d.style & kFontStrikethrough) != 0;
    IFontDisp* font = nullptr;
    const HRESULT created = OleCreateFontIndirect(&desc, IID_IFontDisp, reinterpret_cast<void**>(&font));
    if (FAILED(created)) return created;
    value->vt = VT_DISPATCH;
    // The reference from the creation call passes to the value; clearing the value releases it.
    value->pdispVal = font;
    return S_OK;
}

// A picture as the bytes of its image file (those it was loaded from, else a PNG).
HRESULT PictureToPersisted(IPicture* picture, PersistedObject* object)
{
    CComPtr<IStream> stream;
    HRESULT hr = CreateStreamOnBytes({}, &stream);
    LONG size = 0;
    // Each step runs only when the one before it succeeded, and the object is filled after the
    // last, so a failure leaves it as it was.
    if (SUCCEEDED(hr)) hr = picture->SaveAsFile(stream, TRUE, &size);
    std::vector<BYTE> image;
    if (SUCCEEDED(hr)) hr = GetStreamBytes(stream, &image);
    if (FAILED(hr)) return hr;
    object->clsid = CLSID_StdPicture;
    object->data = EncodeStdPicture(image);
    return S_OK;
}

// A new picture (IPictureDisp) that keeps the image's bytes; a picture of no bytes is none.
HRESULT PictureFromPersisted(const PersistedObject& object, VARIANT* value)
{
    std::vector<BYTE> image;
    HRESULT hr = DecodeStdPicture(object.data, &image);
    if (FAILED(hr)) return hr;
    value->vt = VT_DISPATCH;
    value->pdispVal = nullptr;
    // The value is then an object variant with a null pointer, and the read counts as a success.
    // OleLoadPicture is not asked to make a picture from no bytes.
    if (image.empty()) return S_OK;
    CComPtr<IStream> stream;
    hr = CreateStreamOnBytes(image, &stream);
    IPictureDisp* picture = nullptr;
    if (SUCCEEDED(hr)) {
        // FALSE for the run mode makes the picture keep its original image data, which SaveAsFile
        // needs to write the same bytes again at the next save.
        hr = OleLoadPicture(stream, static_cast<LONG>(image.size()), FALSE, IID_IPictureDisp,
                            reinterpret_cast<void**>(&picture));
    }
    if (FAILED(hr)) {
        // The type was already set to an object; resetting it keeps a failed load from looking
        // like a null picture.
        value->vt = VT_EMPTY;
        return hr;
    }
    value->pdispVal = picture;
    return S_OK;
}

}  // namespace

// The C++ type assigned here picks the stored type, which is why the small integers are cast:
// without the cast to SHORT or LONG the variant would have to choose another alternative. The
// target is assigned only once the whole conversion has succeeded.
HRESULT PropertyBag::ToPersisted(const VARIANT& in, ControlPropertyValue* persisted)
{
    const VARIANT& value = Deref(in);
    switch (value.vt) {
    case VT_I2: *persisted = value.iVal; return S_OK;
    case VT_I1: *persisted = static_cast<SHORT>(value.cVal); return S_OK;
    case VT_UI1: *persisted = static_cast<SHORT>(value.bVal); return S_OK;
    case VT_I4:
    case VT_INT: *persisted = value.lVal; return S_OK;
    // An unsigned 16-bit value may exceed a SHORT: 40000 fits only the 32-bit form.
    case VT_UI2: *persisted = static_cast<LONG>(value.uiVal); return S_OK;
    case VT_BOOL: *persisted = value.boolVal != VARIANT_FALSE; return S_OK;
    case VT_BSTR:
        *persisted = std::wstring(value.bstrVal ? value.bstrVal : L"", SysStringLen(value.bstrVal));
        return S_OK;
    // Empty has no stored form of its own and becomes an empty text, so it reads back as VT_BSTR,
    // not VT_EMPTY.
    case VT_EMPTY: *persisted = std::wstring(); return S_OK;
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        IUnknown* unknown = value.vt == VT_DISPATCH ? value.pdispVal : value.punkVal;
        // A null object has no class and no bytes to store.
        if (unknown == nullptr) return E_INVALIDARG;
        PersistedObject object;
        CComPtr<IFont> font;
        // Font and picture are asked for before the general stream interfaces, because such an
        // object may offer those as well and would then be stored in its own layout, not the one
        // FontFromPersisted and PictureFromPersisted decode.
        if (SUCCEEDED(unknown->QueryInterface(IID_IFont, reinterpret_cast<void**>(&font)))) {
            const HRESULT hr = FontToPersisted(font, &object);
            if (FAILED(hr)) return hr;
            *persisted = std::move(object);
            return S_OK;
        }
        CComPtr<IPicture> picture;
        if (SUCCEEDED(unknown->QueryInterface(IID_IPicture, reinterpret_cast<void**>(&picture)))) {
            const HRESULT hr = PictureToPersisted(picture, &object);
            if (FAILED(hr)) return hr;
            *persisted = std::move(object);
            return S_OK;
        }
        CComPtr<IStream> stream;
        HRESULT hr = CreateStreamOnBytes({}, &stream);
        if (FAILED(hr)) return hr;
        CComPtr<IPersistStreamInit> init;
        CComPtr<IPersistStream> plain;
        if (SUCCEEDED(unknown->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&init)))) {
            // The class goes beside the bytes, since FromPersisted needs it to create the object
            // before loading it.
            hr = init->GetClassID(&object.clsid);
            // FALSE leaves the object's changed mark alone: this is a copy of its state, not the
            // container's final save.
            if (SUCCEEDED(hr)) hr = init->Save(stream, FALSE);
        } else if (SUCCEEDED(unknown->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&plain)))) {
            hr = plain->GetClassID(&object.clsid);
            if (SUCCEEDED(hr)) hr = plain->Save(stream, FALSE);
        } else {
            return E_INVALIDARG;
        }
        if (SUCCEEDED(hr)) hr = GetStreamBytes(stream, &object.data);
        if (FAILED(hr)) return hr;
        *persisted = std::move(object);
        return S_OK;
    }
    default: return DISP_E_TYPEMISMATCH;
    }
}

// The value must be initialised, since it is cleared before anything else; what it held is lost
// even when the conversion fails.
HRESULT PropertyBag::FromPersisted(const ControlPropertyValue& persisted, VARIANT* value)
{
    VariantClear(value);
    if (const auto* i2 = std::get_if<SHORT>(&persisted)) {
        value->vt = VT_I2;
        value->iVal = *i2;
    } else if (const auto* i4 = std::get_if<LONG>(&persisted)) {
        value->vt = VT_I4;
        value->lVal = *i4;
    } else if (const auto* text = std::get_if<std::wstring>(&persisted)) {
        value->vt = VT_BSTR;
        // The length is passed explicitly, so a text with null characters inside comes back whole.
        value->bstrVal = SysAllocStringLen(text->data(), static_cast<UINT>(text->size()));
    } else if (const auto* flag = std::get_if<bool>(&persisted)) {
        value->vt = VT_BOOL;
        value->boolVal = *flag ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (const auto* object = std::get_if<PersistedObject>(&persisted)) {
        // The two standard classes go to their own decoders and never reach CoCreateInstance
        // below.
        if (object->clsid == CLSID_StdFont) return FontFromPersisted(*object, value);
        if (object->clsid == CLSID_StdPicture) return PictureFromPersisted(*object, value);
        CComPtr<IPersistStreamInit> created;
        HRESULT hr = CoCreateInstance(object->clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistStreamInit,
                                      reinterpret_cast<void**>(&created));
        if (FAILED(hr)) return hr;
        CComPtr<IStream> stream;
        hr = CreateStreamOnBytes(object->data, &stream);
        if (SUCCEEDED(hr)) hr = created->Load(stream);
        if (FAILED(hr)) return hr;
        value->vt = VT_UNKNOWN;
        // Detach hands the only reference to the value; without it the smart pointer would release
        // the object on return.
        value->punkVal = created.Detach();
    }
    return S_OK;
}

// Decides in three steps: objects by identity, Empty only against Empty, and the rest by
// converting the value to the default's type. So the text "12" equals a default of 12 held as
// VT_I4, and the text "abc" does not.
bool PropertyBag::EqualsDefault(const VARIANT& in, const VARIANT& inDefault)
{
    const VARIANT& value = Deref(in);
    const VARIANT& defaultValue = Deref(inDefault);
    if (IsObject(value) || IsObject(defaultValue)) {
        if (!IsObject(value) || !IsObject(defaultValue)) return false;
        IUnknown* a = value.vt == VT_DISPATCH ? value.pdispVal : value.punkVal;
        IUnknown* b = defaultValue.vt == VT_DISPATCH ? defaultValue.pdispVal : defaultValue.punkVal;
        // Two null objects are equal; a null and a live one are not.
        if (a == nullptr || b == nullptr) return a == b;
        CComPtr<IUnknown> ia;
        CComPtr<IUnknown> ib;
        // COM promises one fixed pointer per object only for IUnknown. Two other interface
        // pointers may differ although they belong to the same object, so both are asked for
        // IUnknown before comparing.
        a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ia));
        b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ib));
        return ia == ib;
    }
    // Empty converts to 0, False or an empty text, so without this test an Empty value would pass
    // for such a default and not be written.
    if (value.vt == VT_EMPTY || defaultValue.vt == VT_EMPTY) return value.vt == defaultValue.vt;
    // Compare in the default's type (a value that does not convert differs).
    CComVariant converted;
    if (FAILED(VariantChangeTypeEx(&converted, &value, LOCALE_USER_DEFAULT, 0, defaultValue.vt))) return false;
    switch (defaultValue.vt) {
    case VT_BSTR:
        // A null BSTR and an empty one both have length 0 and count as the same text.
        return SysStringLen(converted.bstrVal) == SysStringLen(defaultValue.bstrVal) &&
               std::wstring_view(converted.bstrVal ? converted.bstrVal : L"", SysStringLen(converted.bstrVal)) ==
                   std::wstring_view(defaultValue.bstrVal ? defaultValue.bstrVal : L"",
                                     SysStringLen(defaultValue.bstrVal));
    case VT_BOOL: return (converted.boolVal != VARIANT_FALSE) == (defaultValue.boolVal != VARIANT_FALSE);
    default: {
        CComVariant a;
        CComVariant b;
        // Both sides have the default's type by now; going on to double lets one comparison serve
        // the remaining numeric types.
        if (FAILED(VariantChangeType(&a, &converted, 0, VT_R8)) ||
            FAILED(VariantChangeType(&b, &defaultValue, 0, VT_R8))) {
            return false;
        }
        return a.dblVal == b.dblVal;
    }
    }
}

// A stored value that cannot be rebuilt from the set fails the call, while a container whose Read
// fails for whatever reason counts as not having the name and yields the default.
HRESULT PropertyBag::ReadProperty(std::wstring_view key, const VARIANT& defaultValue, VARIANT* value)
{
    if (value == nullptr) return E_POINTER;
    if (m_set != nullptr) {
        if (const ControlPropertyValue* stored = m_set->Find(key)) {
            // The value is built aside, so the caller's variant stays untouched if rebuilding
            // fails.
            CComVariant read;
            const HRESULT hr = FromPersisted(*stored, &read);
            if (FAILED(hr)) return hr;
            VariantClear(value);
            *value = read;
            // The assignment copied the bare variant, so both now hold the same BSTR or object.
            // Marking the local one empty keeps its destructor from freeing what the caller owns.
            VariantInit(&read);
            return S_OK;
        }
    } else if (m_bag != nullptr) {
        const std::wstring name(key);
        CComVariant read;
        // The variant goes in as VT_EMPTY, which leaves the choice of type to the container.
        if (SUCCEEDED(m_bag->Read(name.c_str(), &read, nullptr))) {
            VariantClear(value);
            *value = read;
            VariantInit(&read);
            return S_OK;
        }
    }
    return VariantCopy(value, &Deref(defaultValue));
}

HRESULT PropertyBag::WriteProperty(std::wstring_view key, const VARIANT& value, const VARIANT& defaultValue)
{
    // Skipping relies on the reader passing the same default: if a later reader uses another one,
    // the skipped value reads back as that.
    if (!m_saveAll && EqualsDefault(value, defaultValue)) return S_OK;
    if (m_set != nullptr) {
        ControlPropertyValue persisted;
        const HRESULT hr = ToPersisted(value, &persisted);
        if (FAILED(hr)) return hr;
        m_set->Set(key, std::move(persisted));
        return S_OK;
    }
    if (m_bag == nullptr) return E_UNEXPECTED;
    // The container wants a null-terminated name, which a string view does not promise.
    const std::wstring name(key);
    // Write takes a pointer to a changeable variant, so it gets a copy with references to variants
    // already resolved.
    CComVariant copy(Deref(value));
    return m_bag->Write(name.c_str(), &copy);
}

}  // namespace wren
