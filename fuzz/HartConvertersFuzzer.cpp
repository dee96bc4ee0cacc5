// The HART converters: reply bytes to host values, and host values to request bytes.
//
// Input: a direction byte, a type choice, the converter's settings, then the bytes of the reply
// field (device to host) or the value (host to device: a scalar's bits or a text).
// - Device to host: Convert answers 1 with the value in the type's VARTYPE, or 0 with the caller's
//   value as it was. A value read with plain settings writes back (when the writer takes it) to
//   bytes that read back as the same value.
// - Host to device: Convert answers 0 or 1; a field written reads back, and the value read writes
//   the same bytes again. A converter that appends leaves what the buffer held before it.
#include "FuzzSupport.h"

#include "hartlib/HartDeviceToHostConverter.h"
#include "hartlib/HartHostToDeviceConverter.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

struct TypeInfo {
    const wchar_t* name;
    VARTYPE vt;      // what the reader gives
    bool roundTrip;  // a value read with plain settings writes back to the same value
};

const TypeInfo kTypes[] = {
    {L"UInt8", VT_UI1, true},         {L"Byte", VT_UI1, true},           {L"Int16", VT_I2, true},
    {L"UInt16", VT_UI2, true},        {L"Int24", VT_I4, false},          {L"UInt24", VT_UI4, true},
    {L"Int32", VT_I4, true},          {L"UInt32", VT_UI4, true},         {L"Int64", VT_I8, true},
    {L"UInt64", VT_UI8, true},        {L"Float", VT_R4, true},           {L"HexString", VT_I4, false},
    {L"String", VT_BSTR, false},      {L"PackedAscii", VT_BSTR, true},   {L"Bool", VT_BOOL, false},
    {L"Bit", VT_INT, false},          {L"ProgVarStatus", VT_UI1, false}, {L"DATE", VT_BSTR, true},
    {L"Time_Value", VT_EMPTY, false},
};

const wchar_t* const kFormats[] = {L"", L"%S", L"%M", L"%H", L"%H:%M:%S", L"%d", L"%%", L"%s%s%s%n"};

HartLib::DeviceToHostConverterTable& ToHost()
{
    static HartLib::DeviceToHostConverterTable table = HartLib::CreateDeviceToHostConverters();
    return table;
}

HartLib::HostToDeviceConverterTable& ToDevice()
{
    static HartLib::HostToDeviceConverterTable table = HartLib::CreateHostToDeviceConverters();
    return table;
}

std::string Name(const TypeInfo& type) { return fuzz::Narrow(type.name); }

// Equal values; every not-a-number goes to the device as HART's own, so NaNs are equal.
bool SameValue(const VARIANT& a, const VARIANT& b)
{
    if (a.vt == VT_R4 && b.vt == VT_R4 && std::isnan(a.fltVal) && std::isnan(b.fltVal)) return true;
    return fuzz::SameVariant(a, b);
}

// Reads bytes with plain settings; false when the reader refuses them.
bool ReadPlain(const TypeInfo& type, const fuzz::Bytes& bytes, const std::wstring& format, CComVariant* value)
{
    DtmLib::DeviceToHostConverter& reader = *ToHost().at(type.name);
    reader._Bitmask = 0;
    reader._ShiftRight = 0;
    reader._ShiftLeft = 0;
    reader._Format = format;
    return reader.Convert(bytes, value, 0) == 1;
}

bool WritePlain(const TypeInfo& type, const VARIANT& value, int length, const std::wstring& format, fuzz::Bytes* bytes)
{
    DtmLib::HostToDeviceConverter& writer = *ToDevice().at(type.name);
    writer._Length = length;
    writer._Format = format;
    writer._BitPosition = 0;
    writer._ProcessItemValue.Clear();
    bytes->clear();
    return writer.Convert(value, bytes) == 1;
}

void DeviceToHost(fuzz::Input& input, const TypeInfo& type)
{
    DtmLib::DeviceToHostConverter& reader = *ToHost().at(type.name);
    const bool plain = input.Flag();
    reader._Bitmask = plain ? 0 : static_cast<int>(input.Dword());
    reader._ShiftRight = plain ? 0 : static_cast<int>(input.Dword());
    reader._ShiftLeft = plain ? 0 : static_cast<int>(input.Dword());
    reader._Format = kFormats[input.Pick(std::size(kFormats))];
    const int bitPosition = plain ? 0 : static_cast<int>(input.Dword());
    const fuzz::Bytes bytes = input.Take(input.Remaining());

    const CComVariant sentinel(L"untouched");
    CComVariant value(sentinel);
    const int result = reader.Convert(bytes, &value, bitPosition);
    FUZZ_CHECK(result == 0 || result == 1, Name(type) + " answered " + std::to_string(result));
    if (result == 0) {
        FUZZ_CHECK(fuzz::SameVariant(value, sentinel), Name(type) + ": a refused conversion changed the value");
        return;
    }
    if (type.vt != VT_EMPTY) {
        FUZZ_CHECK(value.vt == type.vt, Name(type) + " gave " + fuzz::Describe(value));
    }
    if (!plain || !type.roundTrip || ToDevice().count(type.name) == 0) return;

    fuzz::Bytes written;
    if (!WritePlain(type, value, static_cast<int>(bytes.size()), reader._Format, &written)) return;
    CComVariant back;
    FUZZ_CHECK(ReadPlain(type, written, reader._Format, &back),
               Name(type) + ": the field written from " + fuzz::Describe(value) +
                   " does not read: " + fuzz::Hex(written.data(), written.size()));
    FUZZ_CHECK(SameValue(back, value), Name(type) + ": " + fuzz::Describe(value) + " went out as " +
                                           fuzz::Hex(written.data(), written.size()) + " and came back as " +
                                           fuzz::Describe(back));
}

CComVariant HostValue(fuzz::Input& input)
{
    static const VARTYPE scalars[] = {VT_I1,  VT_UI1,  VT_I2, VT_UI2, VT_I4,   VT_UI4,  VT_I8, VT_UI8,
                                      VT_INT, VT_UINT, VT_R4, VT_R8,  VT_BOOL, VT_DATE, VT_CY};
    const std::size_t choice = input.Pick(std::size(scalars) + 4);
    CComVariant value;
    if (choice < std::size(scalars)) {
        value.vt = scalars[choice];
        input.Fill(&value.llVal, sizeof(LONGLONG));
        if (value.vt == VT_BOOL) value.boolVal = value.boolVal != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    } else {
        value = CComVariant(fuzz::Wide(input.Until('\0')).c_str());
    }
    return value;
}

void HostToDevice(fuzz::Input& input, const TypeInfo& type)
{
    if (ToDevice().count(type.name) == 0) return;  // read-only types
    DtmLib::HostToDeviceConverter& writer = *ToDevice().at(type.name);
    writer._Length = static_cast<int>(static_cast<std::int16_t>(input.Word()));
    writer._Format = kFormats[input.Pick(std::size(kFormats))];
    writer._BitPosition = input.Byte();
    writer._ProcessItemValue = HostValue(input);
    const CComVariant value = HostValue(input);
    const fuzz::Bytes before = input.Take(input.Pick(4));

    const CComVariant register_ = writer._ProcessItemValue;
    fuzz::Bytes bytes = before;
    const int result = writer.Convert(value, &bytes);
    FUZZ_CHECK(result == 0 || result == 1, Name(type) + " answered " + std::to_string(result));
    if (result == 0) return;
    const std::wstring format = writer._Format;
    const int length = writer._Length;
    if (type.vt == VT_EMPTY) return;
    // Appending converters keep what was there; clearing ones start afresh.
    fuzz::Bytes field;
    writer._ProcessItemValue = register_;
    FUZZ_CHECK(writer.Convert(value, &field) == 1, Name(type) + ": a second conversion of the same value fails");
    fuzz::Bytes appended = before;
    appended.insert(appended.end(), field.begin(), field.end());
    FUZZ_CHECK(bytes == field || bytes == appended, Name(type) + ": the field depends on what the buffer held before");
    if (!type.roundTrip || std::wstring_view(type.name) == L"Byte") return;  // Byte reads at bitPosition

    CComVariant back;
    FUZZ_CHECK(ReadPlain(type, field, format, &back), Name(type) + ": the field written from " + fuzz::Describe(value) +
                                                          " does not read: " + fuzz::Hex(field.data(), field.size()));
    fuzz::Bytes again;
    FUZZ_CHECK(WritePlain(type, back, length, format, &again),
               Name(type) + ": the value read back, " + fuzz::Describe(back) + ", does not write");
    FUZZ_CHECK(again == field, Name(type) + ": " + fuzz::Describe(value) + " wrote " +
                                   fuzz::Hex(field.data(), field.size()) + ", read back as " + fuzz::Describe(back) +
                                   " it writes " + fuzz::Hex(again.data(), again.size()));
}

}  // namespace

FUZZ_TARGET_SETUP

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    const bool toHost = input.Flag();
    const TypeInfo& type = kTypes[input.Pick(std::size(kTypes))];
    if (toHost) {
        DeviceToHost(input, type);
    } else {
        HostToDevice(input, type);
    }
    return 0;
}
