#include "devsim/FieldCodec.h"

#include "DevSimTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using DevSim::Bytes;
using DevSim::DecodeField;
using DevSim::EncodeField;
using DevSim::FieldLayout;
using DevSim::Value;
using wren::test::Hex;

std::string Describe(const FieldLayout& layout)
{
    return std::string(layout.type.begin(), layout.type.end()) + "/" + std::to_string(layout.length);
}

// Fields that go into bytes and come back as the same value.
TEST(FieldCodec, EncodesFieldsInTheByteLayoutOfHart)
{
    struct Case {
        FieldLayout layout;
        Value value;
        const char* bytes;
    };
    const Case cases[] = {
        // Numbers, most significant byte first.
        {{L"UInt8", 1}, std::int64_t{254}, "FE"},
        {{L"UInt16", 2}, std::int64_t{0x5B1F}, "5B1F"},
        {{L"UInt24", 3}, std::int64_t{0x1A2B3C}, "1A2B3C"},
        {{L"Int16", 2}, std::int64_t{-2}, "FFFE"},
        {{L"Int24", 3}, std::int64_t{-1}, "FFFFFF"},
        {{L"UInt32", 4}, std::int64_t{1920000}, "001D4C00"},
        {{L"Time_Value", 4}, std::int64_t{115200000}, "06DDD000"},
        {{L"Bool", 1}, std::int64_t{1}, "01"},
        // IEEE 754 single.
        {{L"Float", 4}, 21.5, "41AC0000"},
        {{L"Float", 4}, -200.0, "C3480000"},
        // Four 6-bit characters in three bytes; blanks fill the field.
        {{L"PackedAscii", 6}, std::wstring(L"WREN0001"), "5D214EC30C31"},
        {{L"PackedAscii", 3}, std::wstring(L"AB  "), "042820"},
        // Latin-1, zero bytes fill the field.
        {{L"String", 6}, std::wstring(L"Wren"), "5772656E0000"},
        // Day, month, year - 1900; the text is month/day/year.
        {{L"DATE", 3}, std::wstring(L"6/1/2011"), "01066F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Describe(c.layout));
        Bytes data(DevSim::FieldSize(c.layout), 0);
        ASSERT_TRUE(EncodeField(c.layout, c.value, data, 0));
        EXPECT_EQ(Hex(data), c.bytes);
        const std::optional<Value> back = DecodeField(c.layout, data, 0);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, c.value);
    }
}

TEST(FieldCodec, MaskedFieldsShareAByte)
{
    // Command 0, byte 7: hardware revision in the upper five bits, signaling code in the lower three.
    const FieldLayout hardware{L"UInt8", 1, 248, 3};
    const FieldLayout signaling{L"UInt8", 1, 7, 0};
    Bytes data(1, 0);
    ASSERT_TRUE(EncodeField(hardware, std::int64_t{3}, data, 0));
    ASSERT_TRUE(EncodeField(signaling, std::int64_t{4}, data, 0));
    EXPECT_EQ(data[0], 0x1C);
    EXPECT_EQ(DecodeField(hardware, data, 0), Value(std::int64_t{3}));
    EXPECT_EQ(DecodeField(signaling, data, 0), Value(std::int64_t{4}));
    // A value wider than its bits keeps out of the neighbour's bits.
    ASSERT_TRUE(EncodeField(signaling, std::int64_t{0xFF}, data, 0));
    EXPECT_EQ(DecodeField(hardware, data, 0), Value(std::int64_t{3}));

    const FieldLayout bit5{L"Bit", 1, 0, 0, 5};
    ASSERT_TRUE(EncodeField(bit5, std::int64_t{1}, data, 0));
    EXPECT_EQ(data[0], 0x3F);
    EXPECT_EQ(DecodeField(bit5, data, 0), Value(std::int64_t{1}));
    ASSERT_TRUE(EncodeField(bit5, std::int64_t{0}, data, 0));
    EXPECT_EQ(data[0], 0x1F);
}

TEST(FieldCodec, ReadsWhatTheDtmWrites)
{
    // The DTM pads strings with blanks and writes true as 0xFF.
    EXPECT_EQ(DecodeField({L"String", 4}, Bytes{'A', 'B', ' ', ' '}, 0), Value(std::wstring(L"AB  ")));
    EXPECT_EQ(DecodeField({L"Bool", 1}, Bytes{0xFF}, 0), Value(std::int64_t{1}));
    // Lower-case letters are sent in upper case; characters outside packed ASCII as "?".
    Bytes data(3, 0);
    ASSERT_TRUE(EncodeField({L"PackedAscii", 3}, std::wstring(L"ab~"), data, 0));
    EXPECT_EQ(DecodeField({L"PackedAscii", 3}, data, 0), Value(std::wstring(L"AB? ")));
}

TEST(FieldCodec, RefusesWhatItCannotEncode)
{
    Bytes data(4, 0xAA);
    EXPECT_FALSE(EncodeField({L"HexString", 4}, std::int64_t{1}, data, 0)) << "a type the device does not know";
    EXPECT_FALSE(EncodeField({L"UInt16", 2}, std::int64_t{1}, data, 3)) << "a field beyond the data";
    EXPECT_FALSE(EncodeField({L"DATE", 3}, std::wstring(L"13/1/2011"), data, 0)) << "no date";
    EXPECT_FALSE(EncodeField({L"PackedAscii", 4}, std::wstring(L"A"), data, 0)) << "not a multiple of three";
    EXPECT_EQ(Hex(data), "AAAAAAAA") << "refused fields leave the data alone";

    EXPECT_FALSE(DecodeField({L"Float", 4}, Bytes{1, 2, 3}, 0)) << "too short";
    EXPECT_FALSE(DecodeField({L"UInt8", 1}, Bytes{1}, 2)) << "position beyond the data";
    EXPECT_FALSE(DecodeField({L"ProgVarStatus", 1}, Bytes{1}, 0));
}

TEST(FieldCodec, ParsesConstantsByType)
{
    EXPECT_EQ(DevSim::ParseConstant(L"UInt8", L"2"), Value(std::int64_t{2}));
    EXPECT_EQ(DevSim::ParseConstant(L"UInt16", L"1024"), Value(std::int64_t{1024}));
    EXPECT_EQ(DevSim::ParseConstant(L"Float", L"1.5"), Value(1.5));
    EXPECT_EQ(DevSim::ParseConstant(L"String", L"x"), Value(std::wstring(L"x")));
    EXPECT_FALSE(DevSim::ParseConstant(L"UInt8", L"2x"));
    EXPECT_FALSE(DevSim::ParseConstant(L"UInt8", L""));
    EXPECT_FALSE(DevSim::ParseConstant(L"HexString", L"1"));
}

// Every not-a-number goes out as HART's own, 0x7FA00000, also one that came in as it.
TEST(FieldCodec, NotANumberWentBackAsAnotherBitPattern)
{
    Bytes data(4, 0);
    ASSERT_TRUE(EncodeField({L"Float", 4}, std::nan(""), data, 0));
    EXPECT_EQ(Hex(data), "7FA00000");
    const std::optional<Value> back = DecodeField({L"Float", 4}, data, 0);
    ASSERT_TRUE(back);
    EXPECT_TRUE(std::isnan(std::get<double>(*back)));
    Bytes again(4, 0);
    ASSERT_TRUE(EncodeField({L"Float", 4}, *back, again, 0));
    EXPECT_EQ(Hex(again), "7FA00000");
}

}  // namespace
