/*
 * Loads and saves the look of an inner list through a property bag, one key at a time.
 * ReadListAppearance fetches each value through ReadListKey and applies it to the list at once;
 * WriteListAppearance takes the list's current values and hands each to the bag beside its
 * default. Both carry one HRESULT through the whole sequence, so the first failure stops further
 * reading or writing and is what the caller gets.
 */
#include "controls/select/SelectionProperties.h"

namespace wren::controls {
namespace {

// VT_EMPTY as type means no conversion, for the object values Font and MouseIcon, which the caller
// checks itself. For the other types a value that cannot be converted, such as the text abc for
// VT_I4, fails here.
[[nodiscard]] HRESULT ReadListKey(wren::PropertyBag& bag, const wchar_t* key, const VARIANT& defaultValue, VARTYPE type,
                                  CComVariant* value)
{
    HRESULT hr = bag.ReadProperty(key, defaultValue, value);
    if (SUCCEEDED(hr) && type != VT_EMPTY) hr = value->ChangeType(type);
    return hr;
}

}  // namespace

// Values applied before a failure stay on the list; tooltip is written only once its own key has
// been read.
HRESULT ReadListAppearance(wren::PropertyBag& bag, const wren::AmbientProperties& ambient, wren::ListConstituent& list,
                           std::wstring* tooltip)
{
    CComVariant value;
    HRESULT hr = ReadListKey(bag, L"BackColor", CComVariant(static_cast<LONG>(kOleWindow)), VT_I4, &value);
    if (SUCCEEDED(hr)) list.SetBackColor(static_cast<OLE_COLOR>(value.lVal));
    if (SUCCEEDED(hr)) hr = ReadListKey(bag, L"Appearance", CComVariant(SHORT{1}), VT_I2, &value);
    if (SUCCEEDED(hr)) list.SetAppearance(value.iVal);
    if (SUCCEEDED(hr))
        hr = ReadListKey(bag, L"ForeColor", CComVariant(static_cast<LONG>(kOleWindowText)), VT_I4, &value);
    if (SUCCEEDED(hr)) list.SetForeColor(static_cast<OLE_COLOR>(value.lVal));
    CComPtr<IFontDisp> font;
    if (SUCCEEDED(hr)) hr = ambient.get_Font(&font);
    if (SUCCEEDED(hr)) hr = ReadListKey(bag, L"Font", CComVariant(static_cast<IDispatch*>(font.p)), VT_EMPTY, &value);
    if (SUCCEEDED(hr) && value.vt == VT_DISPATCH && value.pdispVal != nullptr) {
        // The ambient font is dropped first, so that QueryInterface does not write over a
        // reference still held.
        font.Release();
        hr = value.pdispVal->QueryInterface(IID_IFontDisp, reinterpret_cast<void**>(&font));
        if (SUCCEEDED(hr)) hr = list.putref_Font(font);
    }
    if (SUCCEEDED(hr)) hr = ReadListKey(bag, L"MousePointer", CComVariant(SHORT{0}), VT_I2, &value);
    if (SUCCEEDED(hr)) list.SetMousePointer(value.iVal);
    if (SUCCEEDED(hr)) hr = ReadListKey(bag, L"MouseIcon", CComVariant(), VT_EMPTY, &value);
    if (SUCCEEDED(hr)) {
        CComPtr<IPictureDisp> icon;
        // Without a picture object icon stays null and is still passed on, which clears the list's
        // icon; a missing font, by contrast, leaves the list's font alone.
        if (value.vt == VT_DISPATCH && value.pdispVal != nullptr) {
            hr = value.pdispVal->QueryInterface(IID_IPictureDisp, reinterpret_cast<void**>(&icon));
        }
        if (SUCCEEDED(hr)) list.putref_MouseIcon(icon);
    }
    if (SUCCEEDED(hr)) hr = ReadListKey(bag, L"ToolTipText", CComVariant(L""), VT_BSTR, &value);
    if (SUCCEEDED(hr)) *tooltip = BstrToWString(value.bstrVal);
    if (SUCCEEDED(hr)) hr = ReadListKey(bag, L"OLEDropMode", CComVariant(SHORT{0}), VT_I2, &value);
    if (SUCCEEDED(hr)) list.SetOLEDropMode(value.iVal);
    if (SUCCEEDED(hr)) hr = ReadListKey(bag, L"RightToLeft", CComVariant(false), VT_BOOL, &value);
    if (SUCCEEDED(hr)) list.SetRightToLeft(value.boolVal != VARIANT_FALSE);
    return hr;
}

// Keys and defaults must match those of ReadListAppearance: a value left out of the bag because it
// equals its default would otherwise load as something else.
HRESULT WriteListAppearance(wren::PropertyBag& bag, const wren::AmbientProperties& ambient,
                            const wren::ListConstituent& list, const std::wstring& tooltip)
{
    CComPtr<IFontDisp> font, ambientFont;
    CComPtr<IPictureDisp> icon;
    HRESULT hr = list.get_Font(&font);
    if (SUCCEEDED(hr)) hr = ambient.get_Font(&ambientFont);
    if (SUCCEEDED(hr)) hr = list.get_MouseIcon(&icon);
    // Captures hr by reference, so after one failure the remaining calls do nothing.
    auto write = [&](const wchar_t* key, const CComVariant& value, const CComVariant& defaultValue) {
        if (SUCCEEDED(hr)) hr = bag.WriteProperty(key, value, defaultValue);
    };
    write(L"BackColor", CComVariant(static_cast<LONG>(list.BackColor())), CComVariant(static_cast<LONG>(kOleWindow)));
    write(L"Appearance", CComVariant(list.Appearance()), CComVariant(SHORT{1}));
    write(L"ForeColor", CComVariant(static_cast<LONG>(list.ForeColor())),
          CComVariant(static_cast<LONG>(kOleWindowText)));
    write(L"Font", CComVariant(static_cast<IDispatch*>(font.p)), CComVariant(static_cast<IDispatch*>(ambientFont.p)));
    write(L"MousePointer", CComVariant(list.MousePointer()), CComVariant(SHORT{0}));
    // With no icon the key is not written, and reading then falls back to the empty default.
    if (icon) write(L"MouseIcon", CComVariant(static_cast<IDispatch*>(icon.p)), CComVariant());
    write(L"ToolTipText", CComVariant(tooltip.c_str()), CComVariant(L""));
    write(L"OLEDropMode", CComVariant(list.OLEDropMode()), CComVariant(SHORT{0}));
    write(L"RightToLeft", CComVariant(list.RightToLeft()), CComVariant(false));
    return hr;
}

}  // namespace wren::controls
