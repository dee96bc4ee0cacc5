#include "hartlib/HartDeviceToHostConverter.h"
#include "hartlib/HartHostToDeviceConverter.h"

#include "VariantText.h"

#include "platform/automation/ComVariant.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using wren::test::Hex;
using wren::test::Show;
using Bytes = std::vector<unsigned char>;

// Writes a value with the host-to-device converter of a type and reads the bytes back with
// the device-to-host converter of the same type, as a write followed by a read does.
class ConverterRoundTrip : public ::testing::Test {
protected:
    void SetUp() override { SKIP_WITHOUT_VARIANT_CONVERSION(); }

    std::string RoundTrip(const wchar_t* type, const CComVariant& value, int length = 0, const wchar_t* format = L"")
    {
        DtmLib::HostToDeviceConverter& out = *_ToDevice.at(type);
        out._Length = length;
        out._Format = format;
        Bytes bytes;
        if (out.Convert(value, &bytes) != 1) {
            return "write failed";
        }
        DtmLib::DeviceToHostConverter& in = *_ToHost.at(type);
        in._Bitmask = 0;
        in._ShiftRight = 0;
        in._ShiftLeft = 0;
        in._Format = format;
        CComVariant back;
        if (in.Convert(bytes, &back, 0) != 1) {
            return "read failed [" + Hex(bytes) + "]";
        }
        return Show(back);
    }

    HartLib::HostToDeviceConverterTable _ToDevice = HartLib::CreateHostToDeviceConverters();
    HartLib::DeviceToHostConverterTable _ToHost = HartLib::CreateDeviceToHostConverters();
};

TEST_F(ConverterRoundTrip, ValuesComeBackAsWritten)
{
    struct Case {
        const wchar_t* type;
        CComVariant value;
        int length;
        const wchar_t* format;
        std::string back;
    };
    std::wstring packed336;
    for (int i = 0; i < 336; ++i) packed336.push_back(L"WREN 01?"[i % 8]);
    const Case cases[] = {
        {L"UInt8", CComVariant(255), 0, L"", "UI1 255"},
        {L"Byte", CComVariant(0), 0, L"", "UI1 0"},
        {L"Int16", CComVariant(-32768), 0, L"", "I2 -32768"},
        {L"Int16", CComVariant(32767), 0, L"", "I2 32767"},
        {L"UInt16", CComVariant(65535), 0, L"", "UI2 65535"},
        {L"Int24", CComVariant(0x7FFFFF), 0, L"", "I4 8388607"},
        {L"UInt24", CComVariant(16777215), 0, L"", "UI4 16777215"},
        {L"Int32", CComVariant(INT_MIN), 0, L"", "I4 -2147483648"},
        {L"UInt32", CComVariant(0xFFFFFFFFu), 0, L"", "UI4 4294967295"},
        {L"Int64", CComVariant(LLONG_MIN), 0, L"", "I8 -9223372036854775808"},
        {L"UInt64", CComVariant(ULLONG_MAX), 0, L"", "UI8 18446744073709551615"},
        {L"Float", CComVariant(1.5f), 0, L"", "R4 0x3FC00000"},
        {L"Float", CComVariant(L"-1.#INF"), 0, L"", "R4 0xFF800000"},
        {L"String", CComVariant(L"HELLO"), 5, L"", "BSTR 'HELLO'"},
        {L"String", CComVariant(L"AB"), 4, L"", "BSTR 'AB'"},
        {L"String", CComVariant(L"AB "), 4, L"", "BSTR 'AB '"},
        {L"PackedAscii", CComVariant(L"abc"), 6, L"", "BSTR 'ABC     '"},
        {L"PackedAscii", CComVariant(L"WREN-01 TAG@_?"), 12, L"", "BSTR 'WREN-01 TAG@_?  '"},
        {L"PackedAscii", CComVariant(std::wstring_view(packed336)), 252, L"",
         "BSTR '" + std::string(packed336.begin(), packed336.end()) + "'"},
        {L"Time_Value", CComVariant(L"01:02:03"), 0, L"%H:%M:%S", "BSTR '01:02:03'"},
        {L"Time_Value", CComVariant(L"37:16:57"), 0, L"%H:%M:%S", "BSTR '37:16:57'"},
        {L"Time_Value", CComVariant(4), 0, L"%S", "I4 4"},
        {L"Time_Value", CComVariant(2), 0, L"%M", "I4 2"},
        {L"Time_Value", CComVariant(3), 0, L"%H", "I4 3"},
        {L"DATE", CComVariant(L"2/3/2010"), 0, L"", "BSTR '2/3/2010'"},
        {L"DATE", CComVariant(L"12-31-2155"), 0, L"", "BSTR '12/31/2155'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoundTrip(c.type, c.value, c.length, c.format), c.back)
            << std::string(c.type, c.type + std::wcslen(c.type)) << " " << Show(c.value);
    }
}

// A text field read from the device and written back unchanged gives the device the bytes it
// held. The long tag "Wren wireless temperature 0001" (30 of 32 bytes, zero-filled) came back
// from a download of its uploaded value as 32 characters, two blanks added.
TEST_F(ConverterRoundTrip, ATextFieldReadAndWrittenBackKeepsItsBytes)
{
    const auto zeroFilled = [](std::string text, std::size_t length) {
        Bytes bytes(text.begin(), text.end());
        bytes.resize(length, 0);
        return bytes;
    };
    struct Case {
        const wchar_t* type;
        Bytes held;
    };
    const Case cases[] = {
        {L"String", zeroFilled("Wren wireless temperature 0001", 32)},
        {L"String", zeroFilled("", 32)},
        {L"String", Bytes(32, ' ')},                                      // blank-filled by another host
        {L"String", zeroFilled("TT-101  ", 32)},                          // blanks of the text's own
        {L"String", zeroFilled("Wren wireless temperature 000123", 32)},  // the whole field
        {L"String", Bytes{'W', 0xE9, 'n', 0}},                            // Latin-1 beyond ASCII
        {L"PackedAscii", Bytes{0x50, 0x54, 0xD4, 0x82, 0x08, 0x20}},      // "TEST" and four packed blanks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.held));
        CComVariant read;
        ASSERT_EQ(_ToHost.at(c.type)->Convert(c.held, &read, 0), 1);
        DtmLib::HostToDeviceConverter& out = *_ToDevice.at(c.type);
        out._Length = static_cast<int>(c.held.size());
        Bytes written;
        ASSERT_EQ(out.Convert(read, &written), 1) << out._Refusal;
        EXPECT_EQ(Hex(written), Hex(c.held));
    }
}

// The pairs that do not mirror each other: Int24 is not sign-extended on reading, HexString
// is written most significant byte first but read least significant first, and Bool is
// written as 0xFF but read as true only for 1.
TEST_F(ConverterRoundTrip, AsymmetricPairsKeepTheirProtocolLayouts)
{
    EXPECT_EQ(RoundTrip(L"Int24", CComVariant(-1)), "I4 16777215");
    EXPECT_EQ(RoundTrip(L"HexString", CComVariant(0x01020304)), "I4 67305985");  // 0x04030201
    EXPECT_EQ(RoundTrip(L"Bool", CComVariant(true)), "BOOL 0");
    EXPECT_EQ(RoundTrip(L"Bool", CComVariant(false)), "BOOL 0");
}

TEST_F(ConverterRoundTrip, BitMergedIntoARegisterReadsBack)
{
    DtmLib::HostToDeviceConverter& bit = *_ToDevice.at(L"Bit");
    bit._ProcessItemValue = CComVariant(0x0001u);
    bit._BitPosition = 10;
    bit.Convert(CComVariant(1), nullptr);

    Bytes bytes;
    ASSERT_EQ(_ToDevice.at(L"UInt16")->Convert(bit.GetProcessItemValue(), &bytes), 1);
    EXPECT_EQ(Hex(bytes), "04 01");
    for (int position : {0, 10}) {
        CComVariant back;
        ASSERT_EQ(_ToHost.at(L"Bit")->Convert(bytes, &back, position), 1);
        EXPECT_EQ(Show(back), "INT 1") << position;
    }
    CComVariant clear;
    ASSERT_EQ(_ToHost.at(L"Bit")->Convert(bytes, &clear, 9), 1);
    EXPECT_EQ(Show(clear), "INT 0");
}

}  // namespace
