// VariantChangeTypeEx from text (and from raw scalars) to every automation type.
//
// Input: the target type, flags and locale choices, a source choice, then the text (UTF-8) or the
// scalar's bits.
// - A failed conversion leaves the destination untouched; a successful one has the asked type.
// - Converting in place gives what converting into another variant gives.
// - What a conversion gives writes as text, and that text reads back: text -> value -> text ->
//   value -> text ends on the text it had after the first round; integers, Booleans, currency
//   and texts keep their value exactly.
// - The single-value helpers (VarR8FromStr...) agree with VariantChangeTypeEx.
#include "FuzzSupport.h"

#include "platform/automation/Locale.h"
#include "platform/automation/VariantConvert.h"

#include <cmath>
#include <cstring>

namespace {

constexpr VARTYPE kTypes[] = {VT_EMPTY, VT_NULL,    VT_I1,      VT_UI1,     VT_I2,   VT_UI2,
                              VT_I4,    VT_UI4,     VT_I8,      VT_UI8,     VT_INT,  VT_UINT,
                              VT_R4,    VT_R8,      VT_CY,      VT_DATE,    VT_BOOL, VT_BSTR,
                              VT_ERROR, VT_DECIMAL, VT_VARIANT, VT_UNKNOWN, 0x7F,    VT_BSTR | VT_BYREF};
constexpr unsigned short kFlags[] = {0, VARIANT_ALPHABOOL, VARIANT_NOVALUEPROP, VARIANT_NOUSEROVERRIDE,
                                     VARIANT_LOCALBOOL | VARIANT_ALPHABOOL};
constexpr LCID kLocales[] = {LOCALE_USER_DEFAULT, LOCALE_INVARIANT, LOCALE_ENGLISH_US, 0x0407 /* German */,
                             0x040C /* French */};

bool Exact(VARTYPE vt) { return vt != VT_R4 && vt != VT_R8 && vt != VT_DATE; }

std::string Text(const VARIANT& v) { return fuzz::Describe(v); }

void CheckConversion(const VARIANT& source, VARTYPE vt, LCID lcid, unsigned short flags)
{
    CComVariant sentinel(L"untouched");
    CComVariant dest(sentinel);
    const HRESULT hr = VariantChangeTypeEx(&dest, &source, lcid, flags, vt);
    if (FAILED(hr)) {
        FUZZ_CHECK(fuzz::SameVariant(dest, sentinel), "a failed conversion changed its destination");
        return;
    }
    FUZZ_CHECK(dest.vt == vt, "converted to vt " + std::to_string(dest.vt) + " instead of " + std::to_string(vt));

    CComVariant inPlace(source);
    const HRESULT again = VariantChangeTypeEx(&inPlace, &inPlace, lcid, flags, vt);
    FUZZ_CHECK(again == hr, "in place the conversion of " + Text(source) + " answers otherwise");
    FUZZ_CHECK(fuzz::SameVariant(inPlace, dest),
               "in place " + Text(source) + " gives " + Text(inPlace) + " instead of " + Text(dest));

    // The value's text reads back as the same value, and the text is stable after one round. The
    // texts of infinities and NaN ("1.#INF", "1.#QNAN") are for people: they do not read back.
    if (vt == VT_EMPTY || vt == VT_NULL || vt == VT_ERROR) return;
    if ((vt == VT_R8 && !std::isfinite(dest.dblVal)) || (vt == VT_R4 && !std::isfinite(dest.fltVal))) return;
    CComVariant text1;
    FUZZ_CHECK(SUCCEEDED(VariantChangeTypeEx(&text1, &dest, lcid, flags, VT_BSTR)),
               "a converted value has no text: " + Text(dest));
    CComVariant value2;
    FUZZ_CHECK(SUCCEEDED(VariantChangeTypeEx(&value2, &text1, lcid, flags, vt)),
               "the text of " + Text(dest) + " does not read back: " + Text(text1));
    if (Exact(vt)) {
        FUZZ_CHECK(fuzz::SameVariant(dest, value2),
                   Text(dest) + " reads back from " + Text(text1) + " as " + Text(value2));
    }
    CComVariant text2;
    FUZZ_CHECK(SUCCEEDED(VariantChangeTypeEx(&text2, &value2, lcid, flags, VT_BSTR)), "no text the second time");
    CComVariant value3;
    FUZZ_CHECK(SUCCEEDED(VariantChangeTypeEx(&value3, &text2, lcid, flags, vt)), "no value the second time");
    CComVariant text3;
    FUZZ_CHECK(SUCCEEDED(VariantChangeTypeEx(&text3, &value3, lcid, flags, VT_BSTR)), "no text the third time");
    FUZZ_CHECK(fuzz::SameVariant(text2, text3),
               "the text is not stable: " + Text(text1) + " -> " + Text(text2) + " -> " + Text(text3));
}

// The helpers against VariantChangeTypeEx.
void CheckHelpers(const std::wstring& text, LCID lcid)
{
    const CComVariant source(text.c_str());
    CComVariant viaVariant;
    DOUBLE r8 = 0;
    const HRESULT helper = VarR8FromStr(text.c_str(), lcid, 0, &r8);
    const HRESULT variant = VariantChangeTypeEx(&viaVariant, &source, lcid, 0, VT_R8);
    FUZZ_CHECK(SUCCEEDED(helper) == SUCCEEDED(variant), "VarR8FromStr and VariantChangeTypeEx disagree");
    if (SUCCEEDED(helper)) FUZZ_CHECK(std::memcmp(&r8, &viaVariant.dblVal, sizeof r8) == 0, "R8 values differ");
    LONG i4 = 0;
    CComVariant viaVariantI4;
    FUZZ_CHECK(SUCCEEDED(VarI4FromStr(text.c_str(), lcid, 0, &i4)) ==
                   SUCCEEDED(VariantChangeTypeEx(&viaVariantI4, &source, lcid, 0, VT_I4)),
               "VarI4FromStr and VariantChangeTypeEx disagree");
    DATE date = 0;
    CComVariant viaVariantDate;
    FUZZ_CHECK(SUCCEEDED(VarDateFromStr(text.c_str(), lcid, 0, &date)) ==
                   SUCCEEDED(VariantChangeTypeEx(&viaVariantDate, &source, lcid, 0, VT_DATE)),
               "VarDateFromStr and VariantChangeTypeEx disagree");
    SYSTEMTIME time{};
    if (VariantTimeToSystemTime(date, &time)) {
        DOUBLE back = 0;
        FUZZ_CHECK(SystemTimeToVariantTime(&time, &back) != 0, "a date's system time does not convert back");
    }
}

}  // namespace

FUZZ_TARGET_SETUP

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    const VARTYPE vt = kTypes[input.Pick(std::size(kTypes))];
    const unsigned short flags = kFlags[input.Pick(std::size(kFlags))];
    const LCID lcid = kLocales[input.Pick(std::size(kLocales))];
    const std::uint8_t source = input.Byte();
    if (source < 0xE0) {
        const std::wstring text = fuzz::Wide(input.Rest());
        CComVariant value(text.c_str());
        CheckConversion(value, vt, lcid, flags);
        if (source < 0x10) CheckHelpers(text, lcid);
    } else {
        // A scalar of one of the number types, with the input's bits.
        CComVariant value;
        // Numbers only: a date's bits would mostly be no date at all.
        static constexpr VARTYPE numbers[] = {VT_I1,  VT_UI1, VT_I2,   VT_UI2, VT_I4, VT_UI4, VT_I8,
                                              VT_UI8, VT_INT, VT_UINT, VT_R4,  VT_R8, VT_CY,  VT_BOOL};
        value.vt = numbers[(source & 0x0F) % std::size(numbers)];
        input.Fill(&value.llVal, sizeof(LONGLONG));
        if (value.vt == VT_BOOL) value.boolVal = value.boolVal != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        CheckConversion(value, vt, lcid, flags);
    }
    return 0;
}
