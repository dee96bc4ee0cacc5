/*
 * Checks single items: how a stored variant is converted by the typed getters, who owns values and
 * messages, and which status a new result starts with. The conversion test is a table. Each row
 * pairs a variant with one of the getter wrappers, and Outcome() turns the result or the exception
 * into text, so that values and errors are compared in the same way. Ownership is checked by
 * counting the references on a COM object and by comparing BSTR pointers.
 */
#include "DtmLib/data/Items.h"

#include "TestUnknown.h"

#include "platform/automation/ComBstr.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using DtmLib::ItemResult;
using DtmLib::ItemValue;
using DtmLib::ItemValueResult;
using DtmLib::StatusCode;

namespace {

CComVariant TextValue(const wchar_t* text) { return CComVariant(text); }

CComVariant NullString()
{
    // A null BSTR stands for an empty string in COM. The fields are set by hand so that the type
    // is VT_BSTR while the pointer stays null.
    CComVariant value;
    value.vt = VT_BSTR;
    value.bstrVal = nullptr;
    return value;
}

// Runs a getter and gives its result as text, or "throws: <what>".
template <class Getter>
std::string Outcome(const ItemValue& item, Getter getter)
{
    try {
        std::wostringstream text;
        // A wide stream takes all getter results, std::wstring as well as numbers. A bool is
        // written as 1 or 0, which the table expects.
        text << getter(item);
        const std::wstring wide = text.str();
        // Each wide character is cut down to one char, which is right only for ASCII results such
        // as those in the table.
        return std::string(wide.begin(), wide.end());
    } catch (const std::exception& e) {
        return std::string("throws: ") + e.what();
    }
}

using GetterText = std::function<std::string(const ItemValue&)>;
// The wrappers hide the different return types behind one signature, so that a table row can name
// its getter.
const GetterText Bool = [](const ItemValue& i) {
    return Outcome(i, [](const ItemValue& v) { return v.GetBoolValue(); });
};
const GetterText Int = [](const ItemValue& i) {
    return Outcome(i, [](const ItemValue& v) { return v.GetIntValue(); });
};
const GetterText Short = [](const ItemValue& i) {
    return Outcome(i, [](const ItemValue& v) { return v.GetShortValue(); });
};
const GetterText Float = [](const ItemValue& i) {
    return Outcome(i, [](const ItemValue& v) { return v.GetFloatValue(); });
};
const GetterText String = [](const ItemValue& i) {
    return Outcome(i, [](const ItemValue& v) { return v.GetStringValue(); });
};
const GetterText Byte = [](const ItemValue& i) {
    // Without the cast the stream would write the byte as a character; with it, 255 appears as the
    // text 255.
    return Outcome(i, [](const ItemValue& v) { return static_cast<int>(v.GetByteValue()); });
};

}  // namespace

TEST(StatusCode, SuccessOnlyWhenFailureAndWarningBitsAreClear)
{
    const struct {
        std::uint32_t code;
        bool success;
    } cases[] = {
        {0x00000000, true},  {0x00000001, true},  {0x7BFFFFFF, true},  {0x80000000, false},
        {0x80000001, false}, {0x04000006, false}, {0x04000000, false}, {0x8000002D, false},
    };
    // Two bits decide: 0x80000000 for failure and 0x04000000 for warning. 0x7BFFFFFF has all bits
    // set except these two and still counts as success, while 0x04000000 alone does not.
    for (const auto& c : cases) {
        EXPECT_EQ(StatusCode(c.code).IsSuccess(), c.success) << std::hex << c.code;
        EXPECT_EQ(DtmLib::IsSuccess(StatusCode(c.code)), c.success) << std::hex << c.code;
    }
}

TEST(ItemValue, TypedGettersConvertOrThrowTheirOwnText)
{
    // Declared before the table because the variants in it hold references to this object. Locals
    // are destroyed in reverse order, so the variants release it while it still exists.
    wren::test::TestUnknown unknown;
    const struct {
        const char* what;
        CComVariant value;
        GetterText getter;
        std::string expected;
    } cases[] = {
        {"bool from I4 1", CComVariant(1), Bool, "1"},
        {"bool from I4 0", CComVariant(0), Bool, "0"},
        {"bool from VARIANT_TRUE", CComVariant(true), Bool, "1"},
        {"bool from text", TextValue(L"abc"), Bool, "throws: Not a boolean value"},
        {"bool from unknown", CComVariant(static_cast<IUnknown*>(&unknown)), Bool, "throws: Not a Valid type"},
        {"int from text", TextValue(L"12"), Int, "12"},
        {"int from empty", CComVariant(), Int, "0"},
        {"int from bad text", TextValue(L"twelve"), Int, "throws: Not an Integer value"},
        {"int from unknown", CComVariant(static_cast<IUnknown*>(&unknown)), Int, "throws: Not a Valid type"},
        {"short from I4", CComVariant(-5), Short, "-5"},
        {"short overflow", CComVariant(40000), Short, "throws: Not a Short value"},
        {"short from unknown", CComVariant(static_cast<IUnknown*>(&unknown)), Short, "throws: Not a Valid type"},
        {"float from text", TextValue(L"1.5"), Float, "1.5"},
        {"float from bad text", TextValue(L"abc"), Float, "throws: Not a Float value"},
        {"float from unknown", CComVariant(static_cast<IUnknown*>(&unknown)), Float, "throws: Not a Valid type"},
        {"string from I4", CComVariant(42), String, "42"},
        {"string from null BSTR", NullString(), String, ""},
        {"string from R4", CComVariant(2.5f), String, "2.5"},
        {"string from unknown", CComVariant(static_cast<IUnknown*>(&unknown)), String, "throws: Not a Valid type"},
        {"byte from I4 255", CComVariant(255), Byte, "255"},
        {"byte from I4 300", CComVariant(300), Byte, "throws: Not a Byte value"},
        {"byte from I4 -1", CComVariant(-1), Byte, "throws: Not a Byte value"},
        {"byte from unknown", CComVariant(static_cast<IUnknown*>(&unknown)), Byte, "throws: Not a Valid type"},
    };
    for (const auto& c : cases) {
        // An IUnknown value gives the same text with each getter, while a failed conversion gives
        // the text of the getter's own type. The range is checked too: 40000 is above the 32767 of
        // a short, and 300 and -1 lie outside 0 to 255.
        const ItemValue item(L"Item", c.value);
        EXPECT_EQ(c.getter(item), c.expected) << c.what;
    }
}

TEST(ItemValue, DispatchValueGoesToConversionRatherThanBeingRejected)
{
    CComVariant value;
    // Unlike VT_UNKNOWN, this type is not turned away with the text Not a Valid type. The
    // conversion is tried and fails on the null pointer, so the getter's own error text appears.
    value.vt = VT_DISPATCH;
    value.pdispVal = nullptr;
    const ItemValue item(L"Item", value);
    EXPECT_EQ(Int(item), "throws: Not an Integer value");
}

TEST(ItemValue, GettersLeaveTheStoredValueUnchanged)
{
    const ItemValue item(L"Item", TextValue(L"12"));
    EXPECT_EQ(item.GetIntValue(), 12);
    // The getter converted the text to 12, but the item must still hold the string and not the
    // number.
    const CComVariant stored = item.GetValue();
    ASSERT_EQ(stored.vt, VT_BSTR);
    EXPECT_STREQ(stored.bstrVal, L"12");
}

TEST(ItemValue, CopiesOwnTheirValue)
{
    wren::test::TestUnknown unknown;
    {
        ItemValue original(L"Item", CComVariant(static_cast<IUnknown*>(&unknown)));
        ItemValue copy = original;
        // One reference belongs to the test object itself and one to each of the two items. The
        // temporary variant has released its own by now.
        EXPECT_EQ(unknown.References(), 3u);
        // A new value releases the old one in this item only, so the count drops to 2 and the copy
        // still holds the object.
        original.SetValue(TextValue(L"other"));
        EXPECT_EQ(unknown.References(), 2u);
        EXPECT_EQ(copy.GetValueRef().vt, VT_UNKNOWN);
        ItemValue moved = std::move(copy);
        // A move hands the reference over without adding one.
        EXPECT_EQ(unknown.References(), 2u);
        // The moved-from item can be assigned to again, and it takes a reference of its own.
        copy = moved;
        EXPECT_EQ(unknown.References(), 3u);
        copy = ItemValue(L"Else");
        EXPECT_EQ(copy.GetValueRef().vt, VT_EMPTY);
        EXPECT_EQ(copy.name, L"Else");
    }
    // With the items gone, only the reference of the test object is left. A higher count would
    // mean a leak, a lower one a double release.
    EXPECT_EQ(unknown.References(), 1u);
}

TEST(ItemValue, ConstructorsStartEmpty)
{
    EXPECT_EQ(ItemValue().GetValueRef().vt, VT_EMPTY);
    EXPECT_TRUE(ItemValue().name.empty());
    const ItemValue named(L"A");
    EXPECT_EQ(named.name, L"A");
    EXPECT_EQ(named.GetValueRef().vt, VT_EMPTY);
}

TEST(ItemResult, StartsFailedWithoutMessage)
{
    // A result counts as failed until a status is set, so one that nobody fills in is not taken
    // for a success.
    const ItemResult results[] = {ItemResult(), ItemResult(L"A")};
    for (const ItemResult& result : results) {
        EXPECT_EQ(result.GetStatus(), DtmLib::kStatusFailure);
        EXPECT_EQ(result.GetMessageRef(), nullptr);
        EXPECT_EQ(result.GetMessage(), nullptr);
    }
    ItemResult result(L"A");
    result.SetStatus(DtmLib::kStatusSuccess);
    EXPECT_EQ(result.GetStatus(), DtmLib::kStatusSuccess);
    EXPECT_EQ(ItemResult(L"A", StatusCode(0x8000001B)).GetStatus(), StatusCode(0x8000001B));
}

TEST(ItemResult, MessageIsCopiedByteExactAndNullClearsIt)
{
    const wchar_t raw[] = {L'a', 0, L'b'};
    // The length is given because the text has a zero in the middle; it must survive each copy
    // below with all three characters.
    CComBSTR message(3, raw);
    ItemResult result(L"A", DtmLib::kStatusSuccess, message);
    EXPECT_NE(result.GetMessageRef(), message.m_str);

    CComBSTR copy;
    // GetMessage() returns a new BSTR that the caller must free. Attach takes it over without
    // copying, and the wrapper frees it. GetMessageRef() gives the item's own pointer, which must
    // not be freed.
    copy.Attach(result.GetMessage());
    ASSERT_EQ(copy.Length(), 3u);
    EXPECT_EQ(copy.view(), std::wstring_view(raw, 3));
    EXPECT_NE(copy.m_str, result.GetMessageRef());

    const ItemResult copied = result;
    EXPECT_EQ(SysStringLen(copied.GetMessageRef()), 3u);
    EXPECT_NE(copied.GetMessageRef(), result.GetMessageRef());

    result.SetMessage(nullptr);
    EXPECT_EQ(result.GetMessageRef(), nullptr);
    // The copy has its own message, so clearing the original does not reach it.
    EXPECT_NE(copied.GetMessageRef(), nullptr);
}

TEST(ItemValueResult, ConstructorsSetStatusAndDeviceStatus)
{
    const CComVariant value(7);
    const struct {
        const char* what;
        ItemValueResult result;
        StatusCode status;
        std::int16_t deviceStatus;
        VARTYPE type;
    } cases[] = {
        {"default", ItemValueResult(), DtmLib::kStatusFailure, 0, VT_EMPTY},
        {"name", ItemValueResult(L"A"), DtmLib::kStatusFailure, 0, VT_EMPTY},
        {"name, status", ItemValueResult(L"A", StatusCode(0x8000002D)), StatusCode(0x8000002D), 0, VT_EMPTY},
        {"name, value", ItemValueResult(L"A", value), DtmLib::kStatusSuccess, 0, VT_I4},
        {"name, value, status", ItemValueResult(L"A", value, StatusCode(1)), StatusCode(1), 0, VT_I4},
        {"name, value, status, device", ItemValueResult(L"A", value, StatusCode(0), -32768), StatusCode(0), -32768,
         VT_I4},
    };
    // A result built without a value or a status starts as failed. Giving a value alone makes it a
    // success, and an explicit status overrides both. The device status is 0 unless given; -32768
    // is the lowest number its 16 bits can hold.
    for (const auto& c : cases) {
        EXPECT_EQ(c.result.GetStatus(), c.status) << c.what;
        EXPECT_EQ(c.result.deviceStatus, c.deviceStatus) << c.what;
        EXPECT_EQ(c.result.GetValueRef().vt, c.type) << c.what;
    }
}
