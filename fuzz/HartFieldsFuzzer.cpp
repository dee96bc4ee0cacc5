// Reply fields read by the DTM's device-to-host converters and by the simulated device's own field
// codec (devsim/FieldCodec.h), two readers of the same bytes that must agree.
//
// Input: a type choice, a length byte for the texts, the field's bytes, then the field's layout as
// "HartConfiguration.xml" gives it: a bit mask, a right and a left shift ("UInt8" and "Byte") and
// a format choice ("Time_Value").
// - Both read a field of the type's size, or both refuse it (the DTM also refuses a time in a
//   format it does not know).
// - Numbers are the same number, texts the same text. A "Float" is the same bits, except that two
//   NaNs agree whatever their payloads: the device reads reals as doubles, which may quiet a
//   signalling NaN, and whether the compiler folds such a round trip depends on the build. The DTM
//   itself keeps the field's bits exactly, NaN payloads included (checked on its own). "Bool" agrees
//   for the bytes the device writes (0 and 1); the DTM reads "Int24" without its sign (as it
//   must), so the device's value is compared in its 24 bits. A masked byte is the same masked and
//   right-shifted value (the right shift comes only with a mask), which the DTM then shifts left
//   within the byte (the device has no left shift). A time is the device's count of 1/32 ms in
//   the format's unit, or as "hh:mm:ss".
#include "FuzzSupport.h"

#include "devsim/FieldCodec.h"
#include "hartlib/HartDeviceToHostConverter.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>

namespace {

struct FieldType {
    const wchar_t* name;
    int size;  // 0: texts, whose length the input gives
};

const FieldType kTypes[] = {
    {L"UInt8", 1}, {L"Byte", 1},   {L"Int16", 2},       {L"UInt16", 2},     {L"Int24", 3}, {L"UInt24", 3},
    {L"Int32", 4}, {L"UInt32", 4}, {L"Int64", 8},       {L"UInt64", 8},     {L"Float", 4}, {L"DATE", 3},
    {L"Bool", 1},  {L"String", 0}, {L"PackedAscii", 0}, {L"Time_Value", 4},
};

// The formats of a time; the last is one the DTM does not know.
const wchar_t* const kTimeFormats[] = {L"", L"%S", L"%M", L"%H", L"%H:%M:%S", L"%X"};

bool IsMaskable(const FieldType& type)
{
    return type.name == std::wstring(L"UInt8") || type.name == std::wstring(L"Byte");
}

// The DTM's reading of a time the device reads as a count of 1/32 ms; nothing for an unknown format.
std::optional<DevSim::Value> TimeInFormat(std::int64_t units, const std::wstring& format)
{
    const std::int64_t seconds = units / 32000;
    if (format.empty() || format == L"%S") return seconds;
    if (format == L"%M") return seconds / 60;
    if (format == L"%H") return seconds / 3600;
    if (format == L"%H:%M:%S") {
        wchar_t text[32];
        std::swprintf(text, std::size(text), L"%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds % 3600 / 60), static_cast<long long>(seconds % 60));
        return DevSim::Value(std::wstring(text));
    }
    return std::nullopt;
}

HartLib::DeviceToHostConverterTable& ToHost()
{
    static HartLib::DeviceToHostConverterTable table = HartLib::CreateDeviceToHostConverters();
    return table;
}

// The DTM's value as the simulator's: whole numbers as their 64 bits, reals as doubles, texts.
DevSim::Value AsDevSim(const VARIANT& value)
{
    switch (value.vt) {
    case VT_UI1: return std::int64_t{value.bVal};
    case VT_I2: return std::int64_t{value.iVal};
    case VT_UI2: return std::int64_t{value.uiVal};
    case VT_I4: return std::int64_t{value.lVal};
    case VT_UI4: return std::int64_t{value.ulVal};
    case VT_I8: return std::int64_t{value.llVal};
    case VT_UI8: return static_cast<std::int64_t>(value.ullVal);
    case VT_BOOL: return std::int64_t{value.boolVal != 0 ? 1 : 0};
    case VT_R4: return double{value.fltVal};
    case VT_BSTR: return std::wstring(value.bstrVal, SysStringLen(value.bstrVal));
    default: FUZZ_CHECK(false, "the DTM read a value of type " + std::to_string(value.vt));
    }
}

bool Same(const DevSim::Value& a, const DevSim::Value& b)
{
    if (a.index() != b.index()) return false;
    if (const auto* real = std::get_if<double>(&a)) {
        const double other = std::get<double>(b);
        if (std::isnan(*real) || std::isnan(other)) return std::isnan(*real) && std::isnan(other);
        const auto x = static_cast<float>(*real);
        const auto y = static_cast<float>(other);
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    return a == b;
}

// The bits of the DTM's single-precision value, which must be the field's big-endian bytes.
std::uint32_t BitsOf(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::string Describe(const DevSim::Value& value) { return fuzz::Narrow(DevSim::AsText(value)); }

}  // namespace

FUZZ_TARGET_SETUP

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    const FieldType& type = kTypes[input.Pick(std::size(kTypes))];
    std::size_t length = input.Byte() % 64;
    if (type.name == std::wstring(L"PackedAscii")) length -= length % 3;
    if (type.size != 0) length = static_cast<std::size_t>(type.size);
    const fuzz::Bytes bytes = input.Take(length);
    if (length == 0 || bytes.size() < length) return 0;
    if (type.name == std::wstring(L"Bool") && bytes[0] > 1) return 0;  // the DTM takes only 1 as true

    // The layout; past the end of the input a plain field.
    const int bitmask = IsMaskable(type) ? input.Byte() : 0;
    // Without a mask the device reads the byte whole: the configuration shifts only masked bits.
    const int shiftRight = IsMaskable(type) && bitmask != 0 ? input.Byte() % 32 : 0;
    const int shiftLeft = IsMaskable(type) ? input.Byte() % 32 : 0;
    const std::wstring format =
        type.name == std::wstring(L"Time_Value") ? kTimeFormats[input.Pick(std::size(kTimeFormats))] : L"";

    DtmLib::DeviceToHostConverter& reader = *ToHost().at(type.name);
    reader._Bitmask = bitmask;
    reader._ShiftRight = shiftRight;
    reader._ShiftLeft = shiftLeft;
    reader._Format = format;
    CComVariant value;
    const bool dtmRead = reader.Convert(bytes, &value, 0) == 1;

    DevSim::FieldLayout layout;
    layout.type = type.name;
    layout.length = static_cast<int>(length);
    layout.bitmask = bitmask;
    layout.shiftRight = shiftRight;
    std::optional<DevSim::Value> device = DevSim::DecodeField(layout, bytes, 0);
    if (device && type.name == std::wstring(L"Int24")) device = std::get<std::int64_t>(*device) & 0xFFFFFF;
    if (device && IsMaskable(type)) device = (std::get<std::int64_t>(*device) << shiftLeft) & 0xFF;
    if (device && type.name == std::wstring(L"Time_Value"))
        device = TimeInFormat(std::get<std::int64_t>(*device), format);

    const std::string field = fuzz::Narrow(type.name) + " " + fuzz::Hex(bytes.data(), bytes.size()) + " mask " +
                              std::to_string(bitmask) + " >> " + std::to_string(shiftRight) + " << " +
                              std::to_string(shiftLeft) + " format '" + fuzz::Narrow(format) + "'";
    FUZZ_CHECK(dtmRead == device.has_value(), field + ": one reader refuses what the other reads");
    if (!dtmRead) return 0;
    if (value.vt == VT_R4) {
        const std::uint32_t expected =
            std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
        FUZZ_CHECK(BitsOf(value.fltVal) == expected, field + ": the DTM changed the float's bits");
    }
    const DevSim::Value read = AsDevSim(value);
    FUZZ_CHECK(Same(read, *device), field + ": the DTM reads " + Describe(read) + ", the device " + Describe(*device));
    return 0;
}
