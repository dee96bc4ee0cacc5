// The data type controller and the three validators: conversions by type name, access names, and
// the rules of a validators element, as tables.

#include "controls/text/DataTypeController.h"
#include "controls/text/Validators.h"
#include "platform/activation/Activation.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/ComBstr.h"
#include "platform/automation/ComVariant.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/automation/Locale.h"
#include "platform/loader/Loader.h"
#include "platform/tests/XmlText.h"
#include "platform/usercontrol/RuntimeFunctions.h"
#include "testsupport/HResultChecks.h"
#include "testsupport/MainApartment.h"

#include <optional>

// Runs an apartment-threaded COM setup for the whole program and then exercises text conversion
// and validation objects through their COM signatures. Most tests build an object directly, feed
// it variants and small XML trees, and compare the HRESULT first and the result after it, because
// a failed call leaves no result worth reading. A validator gets its rules with the call, as an
// XML node, but keeps the error text of the last rules it read, so the order of calls on one
// object matters. Two tests change the decimal separator for the process and rely on a scope guard
// to put it back. The last test goes through registration and late binding instead, the way a
// script reaches the same objects.
WREN_TEST_MAIN_APARTMENT(COINIT_APARTMENTTHREADED);

namespace wren::test {
namespace {

// The returned pointer owns the node. Passed straight into a call, the temporary lives until that
// full statement ends, so the callee can use it throughout; a caller that needs the node for
// several calls keeps it in a variable.
CComPtr<IXMLDOMNode> Node(std::wstring_view xml) { return wren::test::RootNode(xml); }

// Puts the decimal separator for one test and takes it back.
class DecimalSeparator {
public:
    // The guard has to be constructed before the conversion under test, since the separator is
    // looked up in the locale settings when text is read.
    explicit DecimalSeparator(const wchar_t* separator)
    {
        // This changes the setting for the whole process, not for one object, so without the reset
        // later tests would read 2.5 with a comma as separator.
        SetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator);
    }
    // Runs on an early return too, so a failed ASSERT in the middle of a test cannot leave the
    // comma in force for the tests after it.
    ~DecimalSeparator() { ResetLocaleInfoForTesting(); }
    // A copy would reset the separator a second time, possibly while another guard still needs its
    // own setting.
    DecimalSeparator(const DecimalSeparator&) = delete;
    DecimalSeparator& operator=(const DecimalSeparator&) = delete;
};

// ---------------------------------------------------------------------------------------------
// DataTypeController.

struct MatchRow {
    // One call of MatchType and what it must give. A row describes either a success, through vt
    // and text, or a failure, through vt set to VT_EMPTY and the expected HRESULT.
    CComVariant value;
    // Null and an empty string are different inputs: null makes the test pass a null pointer for
    // the name, while an empty string passes a pointer to a BSTR. Both must end as text.
    const wchar_t* type;  // null: no type name
    VARTYPE vt;           // of the result; VT_EMPTY: the call fails with `failure`
    // Compared after turning the result into text, so one column serves numbers, Booleans and
    // strings alike.
    const wchar_t* text;  // the result as text
    HRESULT failure = S_OK;
};

TEST(DataTypeController, MatchTypeConvertsByTypeName)
{
    // The failing rows sit just outside a type or hold no number: 40000 is above the 32767 an
    // int16 can hold and 256 is above the 255 of a byte, so both overflow, while abc is a type
    // mismatch. The row with 255 shows the byte limit itself is still accepted. The name unsigned
    // is not one of the converted types, so its value comes back as text without an error.
    const MatchRow rows[] = {
        // Names compared without regard to case.
        {CComVariant(L"12"), L"INT16", VT_I2, L"12"},
        {CComVariant(L"12"), L"int32", VT_I4, L"12"},
        {CComVariant(L"2.5"), L"Float", VT_R8, L"2.5"},
        {CComVariant(L"True"), L"bool", VT_BOOL, L"True"},
        {CComVariant(L"0"), L"boolean", VT_BOOL, L"False"},
        {CComVariant(L"255"), L"byte", VT_UI1, L"255"},
        // Other names, "string", none: the value's text.
        {CComVariant(L"12"), L"unsigned", VT_BSTR, L"12"},
        {CComVariant(12.5), L"string", VT_BSTR, L"12.5"},
        {CComVariant(12), nullptr, VT_BSTR, L"12"},
        {CComVariant(true), L"", VT_BSTR, L"True"},
        // Conversions that fail are the call's failure.
        {CComVariant(L"abc"), L"int16", VT_EMPTY, L"", DISP_E_TYPEMISMATCH},
        {CComVariant(L"40000"), L"int16", VT_EMPTY, L"", DISP_E_OVERFLOW},
        {CComVariant(L"256"), L"byte", VT_EMPTY, L"", DISP_E_OVERFLOW},
    };
    // One controller serves every row, so a conversion that left state behind would show in the
    // rows after it.
    auto controller = MakeComObject<DataTypeController>();
    for (const MatchRow& row : rows) {
        // The trace gives the length of the type name and the expected text. The text is narrowed
        // character by character, which is enough for the plain characters of this table.
        SCOPED_TRACE(testing::Message() << (row.type ? std::wstring(row.type) : L"(none)").size() << " "
                                        << std::string(row.text, row.text + wcslen(row.text)));
        // The rows are const and the method takes a pointer to a changeable variant, so it works
        // on a copy.
        CComVariant value(row.value);
        CComBSTR type(row.type);
        CComVariant result;
        const HRESULT hr = controller->MatchType(&value, row.type ? &type.m_str : nullptr, &result);
        if (row.vt == VT_EMPTY) {
            EXPECT_EQ(hr, row.failure);
            // A failed call has no result to compare, so the type and text checks below are
            // skipped for this row.
            continue;
        }
        ASSERT_OK(hr);
        EXPECT_EQ(result.vt, row.vt);
        std::wstring text;
        // The conversion back to text goes through the runtime's own CStr, so a VT_BOOL reads as
        // True or False. The text 0 converted to boolean is therefore expected as False and not as
        // 0.
        ASSERT_OK(rt::CStr(result, &text));
        EXPECT_EQ(text, row.text);
    }
}

TEST(DataTypeController, MatchTypeReadsNumbersInTheUsersLocale)
{
    // Lives to the end of the test, so both the conversion and the checks run with the comma as
    // separator.
    DecimalSeparator comma(L",");
    auto controller = MakeComObject<DataTypeController>();
    CComVariant value(L"2,5");
    CComBSTR type(L"float");
    CComVariant result;
    ASSERT_OK(controller->MatchType(&value, &type.m_str, &result));
    EXPECT_EQ(result.vt, VT_R8);
    // Checked as a double and not as text: turning 2.5 back into text would use the comma again
    // and could hide a value read wrongly.
    EXPECT_DOUBLE_EQ(result.dblVal, 2.5);
}

TEST(DataTypeController, DataTypeIsStoredAndNumberOneReadsAsString)
{
    // The stored data type is a variant and comes back as it was put, with one exception: the
    // number 1 is read as the text String. The test goes through a name, then 1, then 2, on the
    // same object.
    auto controller = MakeComObject<DataTypeController>();
    CComVariant read;
    ASSERT_OK(controller->put_DataType(CComVariant(L"float")));
    ASSERT_OK(controller->get_DataType(&read));
    EXPECT_EQ(std::wstring(read.bstrVal), L"float");
    ASSERT_OK(controller->put_DataType(CComVariant(1)));
    // Frees the string from the previous read. A getter fills an out parameter without releasing
    // what it held, so reading into a full variant would lose that string.
    read.Clear();
    ASSERT_OK(controller->get_DataType(&read));
    // Has to stop the test when the type is wrong, because the next line reads bstrVal, which is a
    // valid pointer only for VT_BSTR.
    ASSERT_EQ(read.vt, VT_BSTR);
    EXPECT_EQ(std::wstring(read.bstrVal), L"String");
    ASSERT_OK(controller->put_DataType(CComVariant(2)));
    read.Clear();
    ASSERT_OK(controller->get_DataType(&read));
    // The number 2 stays a number, which shows that the translation to text belongs to 1 alone and
    // not to numbers in general.
    EXPECT_EQ(read.vt, VT_I4);
}

TEST(DataTypeController, GetAccessTypeComparesExactly)
{
    // The result 0 has two meanings, the name Read and any name not recognised, so the rows for
    // read and for Other give the same number. READWRITE giving 0 instead of 2 is what proves that
    // case counts here, unlike in the type names of MatchType.
    const std::pair<const wchar_t*, LONG> rows[] = {
        {L"Read", 0}, {L"Write", 1}, {L"ReadWrite", 2}, {L"read", 0}, {L"READWRITE", 0}, {L"", 0}, {L"Other", 0},
    };
    auto controller = MakeComObject<DataTypeController>();
    for (const auto& [name, expected] : rows) {
        CComBSTR text(name);
        // Starts at a number no name maps to. Had it started at 0, a call that wrote nothing would
        // pass most of the rows.
        LONG access = -1;
        ASSERT_OK(controller->GetAccessType(&text.m_str, &access));
        EXPECT_EQ(access, expected) << std::string(name, name + wcslen(name));
    }
}

TEST(DataTypeController, LateBoundMatchTypeTakesAMissingTypeName)
{
    auto controller = MakeComObject<DataTypeController>();
    // The cast names the interface by which the object is handed over as a dispatch pointer.
    CComDispatchDriver driver(static_cast<_DataTypeController*>(controller));
    CComVariant missing;
    // An error variant holding DISP_E_PARAMNOTFOUND is how Automation passes an optional argument
    // that the caller left out. MatchType must treat it like no type name, so 7 comes back as
    // text.
    missing.vt = VT_ERROR;
    missing.scode = DISP_E_PARAMNOTFOUND;
    CComVariant seven(7);
    CComVariant result;
    // The arguments are listed in the order of the method's parameters, value first and type name
    // second.
    ASSERT_OK(driver.InvokeN(L"MatchType", {&seven, &missing}, &result));
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(std::wstring(result.bstrVal), L"7");
}

// ---------------------------------------------------------------------------------------------
// Validators.

enum class Kind { Discrete, Length, Range };

// One validator of a kind behind one call shape.
struct AnyValidator {
    // Only the pointer for the given kind is filled and the other two stay null, so Validate and
    // Error must switch on the same kind; a wrong branch would call through a null pointer.
    explicit AnyValidator(Kind kind) : kind(kind)
    {
        switch (kind) {
        case Kind::Discrete: discrete = MakeComObject<DiscreteValidator>(); break;
        case Kind::Length: length = MakeComObject<LengthValidator>(); break;
        case Kind::Range: range = MakeComObject<RangeValidator>(); break;
        }
    }
    HRESULT Validate(IXMLDOMNode* node, const VARIANT& v, VARIANT_BOOL* valid)
    {
        // The validators take the value by non-const pointer. The copy keeps the caller's variant,
        // often a row of a const table, out of their reach.
        CComVariant value(v);
        // The same type name goes to the discrete and the range validator whatever the value is.
        // The range row with -0.5 shows that it does not round the value: as an int16 it would
        // become 0 and lie within 0 to 100, yet the row expects a refusal.
        CComBSTR type(L"int16");
        switch (kind) {
        // The address of the local parameter is passed because the interface takes a pointer to an
        // interface pointer. No reference is added here, so the caller has to keep the node alive
        // through the call.
        case Kind::Discrete: return discrete->Validate(&node, &type.m_str, &value, valid);
        case Kind::Length: return length->Validate(&node, &value, valid);
        default: return range->Validate(&node, &type.m_str, &value, valid);
        }
    }
    std::wstring Error()
    {
        CComBSTR text;
        switch (kind) {
        // EXPECT and not ASSERT, since ASSERT returns without a value and can be used only in
        // functions that return void.
        case Kind::Discrete: EXPECT_OK(discrete->ErrorString(&text)); break;
        case Kind::Length: EXPECT_OK(length->ErrorString(&text)); break;
        default: EXPECT_OK(range->ErrorString(&text)); break;
        }
        return text.str();
    }
    Kind kind;
    CComPtr<CComObject<DiscreteValidator>> discrete;
    CComPtr<CComObject<LengthValidator>> length;
    CComPtr<CComObject<RangeValidator>> range;
};

// One validator call with its verdict and the error text read after it. The text belongs to the
// rules and not to the verdict, so rows that pass may still expect one.
struct RuleRow {
    const char* what;
    Kind kind;
    const wchar_t* xml;
    CComVariant value;
    // Three outcomes: true and false are verdicts of a call that succeeded, while an empty
    // optional means the call itself fails and gives no verdict.
    std::optional<bool> valid;  // nullopt: the call fails with `failure`
    const wchar_t* error = L"";
    HRESULT failure = S_OK;
};

TEST(Validators, RulesOfAValidatorsElement)
{
    // The rows separate a refusal from a failure. A length rule with max set to an empty string
    // refuses even an empty value, while a missing max or one that reads many fails the call.
    // Where two rules of the kind exist, the error text tells which one decided: 50 fails the
    // first range of 0 to 10, so the text is one although the second range would accept it.
    const RuleRow rows[] = {
        // Discrete: any MATCH attribute allows the value.
        {"first match allows", Kind::Discrete,
         L"<validators><discreteValidation MATCH1='a' MATCH2='b' errorString='not a or b'/></validators>",
         CComVariant(L"a"), true, L"not a or b"},
        {"last match allows", Kind::Discrete,
         L"<validators><discreteValidation MATCH1='a' MATCH2='b' errorString='not a or b'/></validators>",
         CComVariant(L"b"), true, L"not a or b"},
        {"no match refuses", Kind::Discrete,
         L"<validators><discreteValidation MATCH1='a' match2='b' errorString='not a or b'/></validators>",
         CComVariant(L"c"), false, L"not a or b"},
        {"lower-case match prefix counts", Kind::Discrete, L"<validators><discreteValidation match1='c'/></validators>",
         CComVariant(L"c"), true},
        {"number compared as its text", Kind::Discrete, L"<validators><discreteValidation MATCH='5'/></validators>",
         CComVariant(5), true},
        {"text compared exactly", Kind::Discrete, L"<validators><discreteValidation MATCH='A'/></validators>",
         CComVariant(L"a"), false},
        {"a rule without MATCH does not judge", Kind::Discrete,
         L"<validators><discreteValidation errorString='x'/></validators>", CComVariant(L"z"), true, L"x"},
        // Length.
        {"length within", Kind::Length,
         L"<validators><lengthValidation min='1' max='8' errorString='1 to 8'/></validators>", CComVariant(L"abc"),
         true, L"1 to 8"},
        {"empty value below min", Kind::Length, L"<validators><lengthValidation min='1' max='8'/></validators>",
         CComVariant(L""), false},
        {"too long", Kind::Length, L"<validators><lengthValidation max='2'/></validators>", CComVariant(L"abc"), false},
        {"empty max refuses all", Kind::Length, L"<validators><lengthValidation max=''/></validators>",
         CComVariant(L""), false},
        {"length max missing", Kind::Length, L"<validators><lengthValidation min='1'/></validators>", CComVariant(L"a"),
         std::nullopt, L"", HResultFromErrorNumber(kErrObjectVariableNotSet)},
        {"length bound no number", Kind::Length, L"<validators><lengthValidation max='many'/></validators>",
         CComVariant(L"a"), std::nullopt, L"", DISP_E_TYPEMISMATCH},
        // Range: numbers as numbers.
        {"range 50 within 0..100", Kind::Range, L"<validators><rangeValidation min='0' max='100'/></validators>",
         CComVariant(L"50"), true},
        {"range 100 at the top", Kind::Range, L"<validators><rangeValidation min='0' max='100'/></validators>",
         CComVariant(100), true},
        {"range 05 within", Kind::Range, L"<validators><rangeValidation min='0' max='100'/></validators>",
         CComVariant(L"05"), true},
        {"range 150 above", Kind::Range,
         L"<validators><rangeValidation min='0' max='100' errorString='0 to 100'/></validators>", CComVariant(L"150"),
         false, L"0 to 100"},
        {"range -0.5 below", Kind::Range, L"<validators><rangeValidation min='0' max='100'/></validators>",
         CComVariant(-0.5), false},
        {"range fractional bounds", Kind::Range, L"<validators><rangeValidation min='-40.5' max='85.25'/></validators>",
         CComVariant(85.25), true},
        // Range: texts as texts when one of them is no number.
        {"range texts", Kind::Range, L"<validators><rangeValidation min='a' max='m'/></validators>",
         CComVariant(L"hello"), true},
        {"range text after", Kind::Range, L"<validators><rangeValidation min='a' max='m'/></validators>",
         CComVariant(L"z"), false},
        {"range text value against numbers", Kind::Range,
         L"<validators><rangeValidation min='0' max='100'/></validators>", CComVariant(L"1x"), false},
        {"range min missing", Kind::Range, L"<validators><rangeValidation max='100'/></validators>", CComVariant(L"1"),
         std::nullopt, L"", HResultFromErrorNumber(kErrObjectVariableNotSet)},
        // Every rule of the kind must pass; rules of other kinds are passed over.
        {"second discrete rule refuses", Kind::Discrete,
         L"<validators><discreteValidation MATCH='a' MATCH2='b' errorString='one'/>"
         L"<discreteValidation MATCH='b' errorString='two'/></validators>",
         CComVariant(L"a"), false, L"two"},
        {"first range rule refuses", Kind::Range,
         L"<validators><rangeValidation min='0' max='10' errorString='one'/>"
         L"<rangeValidation min='0' max='100' errorString='two'/></validators>",
         CComVariant(L"50"), false, L"one"},
        {"other kinds passed over", Kind::Length,
         L"<validators><rangeValidation min='0' max='1'/><lengthValidation max='5'/></validators>",
         CComVariant(L"1234"), true},
        // Nodes that hold no rules.
        {"no children", Kind::Range, L"<validators/>", CComVariant(L"x"), true},
        {"another name", Kind::Discrete, L"<validator><discreteValidation MATCH='a'/></validator>", CComVariant(L"b"),
         true},
    };
    for (const RuleRow& row : rows) {
        SCOPED_TRACE(row.what);
        // A new validator for each row, because the error text outlives a call and would otherwise
        // leak from one row into the next.
        AnyValidator validator(row.kind);
        // Starts as refused, so an expected pass must have been written by the call. An expected
        // failure returns before this is looked at.
        VARIANT_BOOL valid = VARIANT_FALSE;
        const HRESULT hr = validator.Validate(Node(row.xml), row.value, &valid);
        if (!row.valid) {
            EXPECT_EQ(hr, row.failure);
            continue;
        }
        ASSERT_OK(hr);
        // A VARIANT_BOOL holds -1 for true, so it is compared with VARIANT_FALSE to get a plain
        // bool before it meets the expected one.
        EXPECT_EQ(valid != VARIANT_FALSE, *row.valid);
        EXPECT_EQ(validator.Error(), row.error);
    }
}

// 0..100 compared as texts let 05 through and refused 50.
TEST(Validators, RangeOfNumbersWasComparedAsText)
{
    AnyValidator validator(Kind::Range);
    auto node = Node(L"<validators><rangeValidation min='0' max='100'/></validators>");
    // The values are chosen so that a comparison by characters goes wrong: 50 sorts after 100
    // because 5 comes after 1, and 05 sorts between 0 and 100. As numbers, 50 and 05 lie within
    // the bounds, while 150 and -1 lie outside.
    for (const auto& [value, expected] : {std::pair{L"50", true}, {L"05", true}, {L"150", false}, {L"-1", false}}) {
        VARIANT_BOOL valid = VARIANT_FALSE;
        ASSERT_OK(validator.Validate(node, CComVariant(value), &valid));
        EXPECT_EQ(valid != VARIANT_FALSE, expected) << std::string(value, value + wcslen(value));
    }
}

// A value that is no number was compared as text against number bounds, so texts that sort
// between them passed.
TEST(Validators, NonNumberPassedNumberBoundsAsText)
{
    AnyValidator validator(Kind::Range);
    auto node = Node(L"<validators><rangeValidation min='0' max='100'/></validators>");
    // Character by character, 05abc and 0- fall between 0 and 100, whereas 5 kg falls after 100.
    // All three must be refused because they are no numbers while the bounds are.
    for (const wchar_t* value : {L"05abc", L"0-", L"5 kg"}) {
        // Starts as allowed, the opposite of the expected verdict, so a call that wrote nothing
        // would be noticed.
        VARIANT_BOOL valid = VARIANT_TRUE;
        ASSERT_OK(validator.Validate(node, CComVariant(value), &valid));
        EXPECT_EQ(valid, VARIANT_FALSE) << std::string(value, value + wcslen(value));
    }
}

// Only the last MATCH attribute decided, so a value MATCH1 allows was refused.
TEST(Validators, DiscreteValueAllowedByAnEarlierMatchWasRefused)
{
    AnyValidator validator(Kind::Discrete);
    VARIANT_BOOL valid = VARIANT_FALSE;
    // The value equals the first attribute and differs from the second, so the verdict must
    // survive the look at the second one.
    ASSERT_OK(validator.Validate(Node(L"<validators><discreteValidation MATCH1='1' MATCH2='2'/></validators>"),
                                 CComVariant(L"1"), &valid));
    EXPECT_EQ(valid, VARIANT_TRUE);
}

TEST(Validators, RangeReadsTheValueInTheUsersLocale)
{
    DecimalSeparator comma(L",");
    AnyValidator validator(Kind::Range);
    VARIANT_BOOL valid = VARIANT_FALSE;
    // The value uses the user's comma while the bounds are written with a point. Read as 1.25, the
    // value lies between 0.5 and 1.5.
    ASSERT_OK(validator.Validate(Node(L"<validators><rangeValidation min='0.5' max='1.5'/></validators>"),
                                 CComVariant(L"1,25"), &valid));
    EXPECT_EQ(valid, VARIANT_TRUE);
}

TEST(Validators, ErrorTextStaysAcrossANodeOfAnotherName)
{
    AnyValidator validator(Kind::Length);
    VARIANT_BOOL valid = VARIANT_TRUE;
    // The four characters of the value exceed the maximum of 1, so the rule refuses and its error
    // text becomes the validator's current one.
    ASSERT_OK(validator.Validate(Node(L"<validators><lengthValidation max='1' errorString='short'/></validators>"),
                                 CComVariant(L"long"), &valid));
    EXPECT_EQ(valid, VARIANT_FALSE);
    // An element of another name holds no rules: the value passes and the stored error text is not
    // cleared, so it still reads short from the call before.
    ASSERT_OK(validator.Validate(Node(L"<rules/>"), CComVariant(L"long"), &valid));
    EXPECT_EQ(valid, VARIANT_TRUE);
    EXPECT_EQ(validator.Error(), L"short");
    // A null node is treated the same way as one without rules: the call succeeds and the value
    // passes.
    ASSERT_OK(validator.Validate(nullptr, CComVariant(L"long"), &valid));
    EXPECT_EQ(valid, VARIANT_TRUE);
}

TEST(Validators, CreatableThroughTheLibrary)
{
    // The empty wide literal in front makes the compiler join the two into one wide string.
    HMODULE module = LoadLibrary(L"" WREN_CONTROLS_LIBRARY);
    ASSERT_NE(module, nullptr);
    const auto registerServer = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer"));
    ASSERT_NE(registerServer, nullptr);
    // Must come before the lookups by ProgID below, which depend on the entries that registration
    // writes.
    ASSERT_OK(registerServer());

    CLSID clsid{};
    ASSERT_OK(CLSIDFromProgID(L"DTMControlsWrenR1.RangeValidator", &clsid));
    CComPtr<IDispatch> range;
    // Needs the COM apartment that the macro at the top of the program sets up.
    ASSERT_OK(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&range)));
    CComDispatchDriver driver(range);
    // The node is a temporary that goes at the end of this statement, so the variant has to hold a
    // reference of its own for the call further down.
    CComVariant node(static_cast<IUnknown*>(Node(L"<validators><rangeValidation min='1' max='9'/></validators>")));
    CComVariant type(L"int16");
    CComVariant value(L"10");
    CComVariant valid;
    // Called by name, the verdict arrives as the return value and not through an out parameter.
    // The value 10 lies outside 1 to 9 as a number but would sort between them as text, so a
    // refusal shows the comparison is numeric here too.
    ASSERT_OK(driver.InvokeN(L"Validate", {&node, &type, &value}, &valid));
    EXPECT_EQ(valid.vt, VT_BOOL);
    EXPECT_EQ(valid.boolVal, VARIANT_FALSE);

    // For the other classes it is enough that the ProgID resolves and an object with a dispatch
    // interface can be created; their behaviour is tested above.
    for (const wchar_t* progId : {L"DTMControlsWrenR1.DataTypeController", L"DTMControlsWrenR1.DiscreteValidator",
                                  L"DTMControlsWrenR1.LengthValidator"}) {
        ASSERT_OK(CLSIDFromProgID(progId, &clsid));
        CComPtr<IDispatch> object;
        EXPECT_OK(
            CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&object)));
    }
}

}  // namespace
}  // namespace wren::test
