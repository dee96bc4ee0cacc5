// The range and length validators over the items of data/validators.xml: one table of item, value
// and locale with the answer and the error text; and over the device's own items (the generated
// "DtmConfiguration.xml"): each validator refuses what the Wren does not take, the enumeration and
// sensor limits validators against the values the DTM holds or reads from the device.
#include "device/model/ValueValidators.h"

#include "DeviceTestData.h"

#include "DtmLib/bo/DeviceDtmBase.h"
#include "DtmLib/config/DtmConfiguration.h"
#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/data/ItemCollections.h"

#include "platform/automation/Bstr.h"
#include "platform/automation/ComVariant.h"
#include "platform/automation/Locale.h"
#include "platform/text/Utf8.h"
#include "testsupport/FakeGenericDtm.h"
#include "testsupport/HResultChecks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// Joins a fake business object loaded with validators.xml to the configuration helper that is
// handed to the validators. Validate() runs one validator against the two and turns its raw result
// into an Answer that can be compared with a table row.
class ValueValidators : public ::testing::Test {
protected:
    // The root registers its element classes before the helper gets it, and the business object is
    // set last. EXPECT_OK does not stop the constructor: a load that fails is reported here, and
    // the test body still runs after it.
    ValueValidators()
    {
        EXPECT_OK(dtm->LoadConfiguration(wren::test::ReadDeviceTestFile("validators.xml")));
        auto* root = new DtmLib::DtmConfiguration();
        root->RegisterElementClasses();
        helper.SetConfiguration(root);
        helper.SetGenericDtm(dtm);
    }
    ~ValueValidators() override
    {
        // A destructor's body runs before the members are destroyed, so the caches are cleared
        // while helper and dtm still exist. The locale reset takes back the decimal separator a
        // test has set, which would otherwise reach the tests that run after it.
        helper.ClearCaches();
        ResetLocaleInfoForTesting();
    }

    // Keeps a refusal without text apart from one with an empty text: a null error becomes "-", an
    // allocated but empty one becomes "".
    struct Answer {
        bool accepted;
        std::string error;  // "-" when none was given
    };

    // Takes the business object as a parameter because derived fixtures validate against their own
    // one and one test passes null. The helper is the fixture's own in each call, so a test that
    // needs a null helper has to call the validator directly.
    Answer Validate(DtmLib::ValidatorFunction validator, const wchar_t* item, const CComVariant& value,
                    IGenericDtm* businessObject)
    {
        VARIANT copy;
        VariantInit(&copy);
        EXPECT_OK(VariantCopy(&copy, &value));
        BSTR error = nullptr;
        const VARIANT_BOOL accepted = validator(item, businessObject, copy, &error, &helper);
        // VARIANT_TRUE is -1, so a validator that returned a C++ true as 1 would match neither
        // constant. The check catches that, which a plain test for non-zero would let through.
        EXPECT_TRUE(accepted == VARIANT_TRUE || accepted == VARIANT_FALSE);
        Answer answer{accepted == VARIANT_TRUE,
                      error != nullptr ? wren::utf8::FromWide(wren::BstrToWString(error)) : "-"};
        // The error text is the caller's to free. SysFreeString takes null, so a call that gave no
        // text needs no branch, and the text has been copied into the answer by now.
        SysFreeString(error);
        return answer;
    }

    // Declared before helper, so it is destroyed after it: members go in reverse order of
    // declaration, and the helper was given this object.
    CComPtr<wren::test::FakeGenericDtm> dtm = wren::test::FakeGenericDtm::Create();
    DtmLib::DtmConfigurationHelper helper;
};

// One table row. The separator is part of the row because texts and floating-point values are
// judged with the user's decimal separator: "1,5" is taken as a float under "," and a length row
// counts 1.5 as the three characters "1,5".
struct ValidationCase {
    DtmLib::ValidatorFunction validator;
    const wchar_t* item;
    CComVariant value;
    const wchar_t* decimalSeparator;
    bool accepted;
    const char* error;
};

// The rows sit on both sides of a limit and of a type's width. 100000 does not fit 16 bits, yet
// int16_item refuses it with its range text, because the comparison is made in 32 bits; a value
// that does not convert, such as "fifty", is refused without text. An item without the needed
// configuration is refused by the range validator and accepted by the length validator.
TEST_F(ValueValidators, AcceptRefuseAndErrorTextByItemTypeLimitsAndValue)
{
    // Typed variables rather than the bare function names, so that the table stays short and the
    // row label below can compare c.validator with range.
    const DtmLib::ValidatorFunction range = RangeValidator;
    const DtmLib::ValidatorFunction length = LengthValidator;
    const ValidationCase cases[] = {
        // Int16, [0, 100], compared as 32-bit integers.
        {range, L"int16_item", CComVariant(100), L".", true, "-"},
        {range, L"int16_item", CComVariant(0), L".", true, "-"},
        {range, L"int16_item", CComVariant(101), L".", false, "0 to 100"},
        {range, L"int16_item", CComVariant(-1), L".", false, "0 to 100"},
        {range, L"int16_item", CComVariant(L"50"), L".", true, "-"},
        {range, L"int16_item", CComVariant(L"fifty"), L".", false, "-"},
        {range, L"int16_item", CComVariant(100000), L".", false, "0 to 100"},
        // UInt8 is compared as a 16-bit integer, so 255 fits.
        {range, L"uint8_item", CComVariant(255), L".", true, "-"},
        {range, L"uint8_item", CComVariant(256), L".", false, "0 to 255"},
        // UInt32 as a 64-bit integer.
        {range, L"uint32_item", CComVariant(L"4294967295"), L".", true, "-"},
        {range, L"uint32_item", CComVariant(L"4294967296"), L".", false, "32 bits"},
        // Bit as an unsigned byte: a negative value does not convert.
        {range, L"bit_item", CComVariant(1), L".", true, "-"},
        {range, L"bit_item", CComVariant(2), L".", false, "0 or 1"},
        {range, L"bit_item", CComVariant(-1), L".", false, "-"},
        // Float, [0.5, 1.5], compared as 32-bit floats; texts with the user's separator.
        {range, L"float_item", CComVariant(0.5), L".", true, "-"},
        {range, L"float_item", CComVariant(1.5), L".", true, "-"},
        {range, L"float_item", CComVariant(1.50001), L".", false, "0.5 to 1.5"},
        {range, L"float_item", CComVariant(L"1.5"), L".", true, "-"},
        {range, L"float_item", CComVariant(L"1,5"), L",", true, "-"},
        {range, L"float_item", CComVariant(L"0,49"), L",", false, "0.5 to 1.5"},
        {range, L"float_item", CComVariant(L"1,50001"), L",", false, "0.5 to 1.5"},
        {range, L"float_item", CComVariant(1.0), L",", true, "-"},
        {range, L"float_item", CComVariant(L"nan"), L".", false, "-"},
        // Missing configuration refuses without text.
        {range, L"no_min_item", CComVariant(5), L".", false, "-"},
        {range, L"plain_item", CComVariant(5), L".", false, "-"},
        {range, L"no_such_item", CComVariant(5), L".", false, "-"},
        {range, L"text_item", CComVariant(5), L".", false, "-"},
        // Length [1, 8] of the value's text; compared unsigned.
        {length, L"text_item", CComVariant(L""), L".", false, "1 to 8 characters"},
        {length, L"text_item", CComVariant(L"12345678"), L".", true, "-"},
        {length, L"text_item", CComVariant(L"123456789"), L".", false, "1 to 8 characters"},
        {length, L"negative_min_item", CComVariant(L"1234"), L".", false, "never"},
        {length, L"number_item", CComVariant(12345), L".", false, "4 digits"},
        {length, L"number_item", CComVariant(1234), L".", true, "-"},
        {length, L"number_item", CComVariant(1.5), L",", true, "-"},
        // Missing configuration accepts.
        {length, L"plain_item", CComVariant(L"anything at all"), L".", true, "-"},
        {length, L"int16_item", CComVariant(L"anything at all"), L".", true, "-"},
        {length, L"no_such_item", CComVariant(L"anything at all"), L".", true, "-"},
    };
    for (const ValidationCase& c : cases) {
        // Set anew for each row and before the validator runs, since a row must not inherit the
        // separator of the one before it. ASSERT stops the test here, because later answers would
        // be judged under the wrong separator.
        ASSERT_TRUE(SetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, c.decimalSeparator));
        const Answer answer = Validate(c.validator, c.item, c.value, dtm);
        // The variant type goes into the label because several rows share an item: the number 100
        // gives "int16_item 3 range" (VT_I4) and the text "50" gives "int16_item 8 range"
        // (VT_BSTR).
        const std::string row = wren::utf8::FromWide(c.item) + " " + std::to_string(c.value.vt) +
                                (c.validator == range ? " range" : " length");
        EXPECT_EQ(answer.accepted, c.accepted) << row;
        EXPECT_EQ(answer.error, c.error) << row;
    }
}

TEST_F(ValueValidators, InterfacePointerIsRefusedWithoutText)
{
    CComVariant unknown;
    unknown.vt = VT_UNKNOWN;
    unknown.punkVal = static_cast<IGenericDtm*>(dtm.p);
    // The variant is filled by hand, so it has to take its own reference: the CComVariant
    // destructor releases the pointer, and without this AddRef it would release one that dtm still
    // counts on.
    unknown.punkVal->AddRef();
    for (DtmLib::ValidatorFunction validator : {RangeValidator, LengthValidator}) {
        // Each validator gets an item it has limits for. The length validator accepts items
        // without configuration, so with int16_item it would not show that the value itself is
        // what gets refused.
        const Answer answer =
            Validate(validator, validator == RangeValidator ? L"int16_item" : L"text_item", unknown, dtm);
        EXPECT_FALSE(answer.accepted);
        EXPECT_EQ(answer.error, "-");
    }
}

// Without a helper the two validators answer as they do for an item without configuration: the
// range validator refuses and the length validator accepts. Without a business object, the range
// validator refuses too.
TEST_F(ValueValidators, RangeRefusesWithoutBusinessObjectOrHelper)
{
    EXPECT_FALSE(Validate(RangeValidator, L"int16_item", CComVariant(5), nullptr).accepted);
    BSTR error = nullptr;
    VARIANT value;
    VariantInit(&value);
    // Called directly because Validate() passes the fixture's helper. Both calls share one error
    // pointer, so the null check after them covers both: neither may leave a text behind. The
    // value stays VT_EMPTY.
    EXPECT_EQ(RangeValidator(L"int16_item", dtm, value, &error, nullptr), VARIANT_FALSE);
    EXPECT_EQ(LengthValidator(L"text_item", dtm, value, &error, nullptr), VARIANT_TRUE);
    EXPECT_EQ(error, nullptr);
}

// The device's own items: the limits of each validator, just inside and just outside.
class DeviceItemValidators : public ValueValidators {
protected:
    // The base constructor has already run and given the helper the validators.xml object; this
    // one loads a second business object and puts it in that place.
    DeviceItemValidators()
    {
        // Read in binary mode so that the bytes reach the UTF-8 conversion unchanged, without
        // line-end translation on Windows.
        std::ifstream in(std::string(DEVICE_DATA_OUTPUT) + "DtmConfiguration.xml", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_OK(device->LoadConfiguration(wren::utf8::ToWide(text.str())));
        helper.SetGenericDtm(device);  // nothing was looked up through the fixture's own data yet
    }

    // Tests of this fixture and of those derived from it must pass device, not the inherited dtm,
    // to Validate(): the helper now looks up this object, and the two hold different items.
    CComPtr<wren::test::FakeGenericDtm> device = wren::test::FakeGenericDtm::Create();
};

TEST_F(DeviceItemValidators, RefuseValuesOutsideTheLimitsTheWrenTakes)
{
    const DtmLib::ValidatorFunction range = RangeValidator;
    const DtmLib::ValidatorFunction length = LengthValidator;
    // There is no separator column here. The rows run under the locale information as the reset
    // leaves it, and they expect a decimal point: " 3.5" is taken and "3,5" refused.
    struct Case {
        DtmLib::ValidatorFunction validator;
        const wchar_t* item;
        CComVariant value;
        bool accepted;
        const char* error;  // "-" when accepted
    };
    // Most rows stand next to a limit: 63 and 64, 134217 and 134218, or "TT-10001" with 8
    // characters and "TT-100001" with 9. The long tag row has 35 characters against 32. "1e1" is
    // read as 10 and a leading space is allowed, so typed numbers need not be plain digits.
    const Case cases[] = {
        {range, L"polling_address", CComVariant(63), true, "-"},
        {range, L"polling_address", CComVariant(64), false, "The polling address must be between 0 and 63."},
        {range, L"pv_damping", CComVariant(-5.0), false, "The damping must be between 0 and 32 seconds."},
        {range, L"pv_damping", CComVariant(32.0), true, "-"},
        {range, L"join_shed_time", CComVariant(134218), false,
         "The join shed time must be between 0 and 134217 seconds."},
        {range, L"trend_sample_interval", CComVariant(0), false,
         "The sample interval must be between 1 and 134217 seconds."},
        // Typed text is checked as typed: "12,5" is not 125 and "1.5" no whole number; each is refused
        // with its fault, then the range.
        {range, L"join_key_1", CComVariant(L"4294967295"), true, "-"},
        {range, L"join_key_2", CComVariant(L"0"), true, "-"},
        {range, L"join_key_3", CComVariant(L"-1"), false, "A join key part is a whole number from 0 to 4294967295."},
        {range, L"join_key_4", CComVariant(L"4294967296"), false,
         "A join key part is a whole number from 0 to 4294967295."},
        {range, L"join_key_1", CComVariant(L"12,5"), false,
         "'12,5' is not a whole number. A join key part is a whole number from 0 to 4294967295."},
        {range, L"join_key_1", CComVariant(L"1.5"), false,
         "'1.5' is not a whole number. A join key part is a whole number from 0 to 4294967295."},
        {range, L"network_id", CComVariant(L"12,5"), false,
         "'12,5' is not a whole number. The network ID must be between 1 and 36863."},
        {range, L"network_id", CComVariant(L"60.5"), false,
         "'60.5' is not a whole number. The network ID must be between 1 and 36863."},
        {range, L"network_id", CComVariant(L"1229"), true, "-"},
        {range, L"pv_damping", CComVariant(L"3,5"), false,
         "'3,5' is not a number as written. The damping must be between 0 and 32 seconds."},
        {range, L"pv_damping", CComVariant(L" 3.5"), true, "-"},
        {range, L"pv_damping", CComVariant(L"1e1"), true, "-"},
        {range, L"join_key_2", CComVariant(L"letters"), false, "-"},  // no number at all: refused without text
        {length, L"tag", CComVariant(L"TT-10001"), true, "-"},
        {length, L"tag", CComVariant(L"TT-100001"), false, "The tag holds at most 8 characters."},
        {length, L"longTag", CComVariant(L"Boiler feed temperature, north side"), false,
         "The long tag holds at most 32 characters."},
    };
    for (const Case& c : cases) {
        const Answer answer = Validate(c.validator, c.item, c.value, device);
        // bstrVal may be read only when the variant is a VT_BSTR; for a number the same bytes hold
        // the number and not a pointer. Numeric rows are therefore labelled "(number)".
        const std::string row =
            wren::utf8::FromWide(c.item) + " " +
            (c.value.vt == VT_BSTR ? wren::utf8::FromWide(c.value.bstrVal) : std::string("(number)"));
        EXPECT_EQ(answer.accepted, c.accepted) << row;
        EXPECT_EQ(answer.error, c.error) << row;
    }
}

// The values the offline data set holds and those the device gives while the DTM is connected, as
// the business object answers them.
class HeldValueValidators : public DeviceItemValidators {
protected:
    HeldValueValidators()
    {
        // The handler looks at the two maps when it is called, not when it is installed, so a test
        // can replace their contents at any point before it validates. It keeps a plain pointer to
        // the fixture.
        device->SetItemHandler([this](const std::wstring& method, SAFEARRAY* items, SAFEARRAY** results, ULONG*) {
            DtmLib::ItemCollection asked;
            (void)DtmLib::ItemCollection::FromSafeArray(items, asked);
            // The method name picks the source: a ReadSync is answered from onDevice and any other
            // call from offline. This lets a test see which of the two a validator went by.
            const bool fromDevice = method == L"IGenericDtm::ReadSync";
            const auto& source = fromDevice ? onDevice : offline;
            DtmLib::ItemValueResultCollection answered;
            for (const DtmLib::Item& item : asked) {
                const auto found = source.find(item.name);
                // One unknown item fails the whole call, and *results is left untouched even if
                // earlier items were found. The code differs by source: E_FAIL for a device read,
                // kNotInCacheResult for the data set.
                if (found == source.end()) return fromDevice ? E_FAIL : DtmLib::kNotInCacheResult;
                answered.Add(DtmLib::ItemValueResult(item.name, found->second));
            }
            // The results travel as a safe array of records, and building one needs the record
            // description of DataItemValueResult from the business object.
            CComPtr<IRecordInfo> record;
            EXPECT_OK(device->GetRecordInfo(CComBSTR(L"DataItemValueResult"), &record));
            *results = DtmLib::ItemValueResultCollection::ToSafeArray(answered, record);
            return S_OK;
        });
    }
    // Switches the application data entry that tells whether the DTM is connected. The two maps
    // stay as they are, so a test sets them to match.
    void Connect(bool connected) { device->PutApplicationData(L"DATA_MODE", CComVariant(connected)); }

    std::map<std::wstring, CComVariant> offline;
    std::map<std::wstring, CComVariant> onDevice;
};

TEST_F(HeldValueValidators, AnEnumeratedItemTakesItsCodesAndTheOneTheDeviceHolds)
{
    const DtmLib::ValidatorFunction codes = EnumerationValidator;
    const std::string powerModes = "it takes 0 (power_mode_normal), 1 (power_mode_high), 2 (power_mode_low)";
    // 7 is none of the codes 0, 1 and 2, so it can be accepted only because something already
    // holds it. The rows place this map on the device, in the data set or nowhere to show which
    // holder counts.
    const std::map<std::wstring, CComVariant> seven = {{L"power_mode", CComVariant(7)}};
    const std::map<std::wstring, CComVariant> zero = {{L"power_mode", CComVariant(0)}};
    struct Case {
        const char* label;
        const wchar_t* item;
        CComVariant value;
        bool connected;
        std::map<std::wstring, CComVariant> offline;
        std::map<std::wstring, CComVariant> onDevice;
        bool accepted;
        std::string error;  // "-" when accepted; the start of the text otherwise
    };
    // The value 7 decides three rows. Connected with 7 on the device, it is taken; connected with
    // 7 in the data set and 0 on the device, it is refused; offline with 7 in the data set, it is
    // taken. So the comparison follows the connection and does not fall back to the other source.
    const Case cases[] = {
        {"a code of the enumeration", L"power_mode", CComVariant(L"2"), true, {}, {}, true, "-"},
        {"a code it lacks",
         L"power_mode",
         CComVariant(9),
         true,
         {},
         zero,
         false,
         "9 is no code power_mode_label takes; " + powerModes},
        {"the code the device holds", L"power_mode", CComVariant(7), true, {}, seven, true, "-"},
        // A download wrote the data set's own code back to a device that did not have it.
        {"the code of the data set, while connected", L"power_mode", CComVariant(7), true, seven, zero, false,
         "7 is no code power_mode_label takes; " + powerModes},
        {"the code the data set holds, offline", L"power_mode", CComVariant(7), false, seven, {}, true, "-"},
        {"no value to compare",
         L"power_mode",
         CComVariant(7),
         true,
         {},
         {},
         false,
         "7 is no code power_mode_label takes; " + powerModes},
        {"no whole number", L"power_mode", CComVariant(L"1.5"), true, {}, {}, false, "'1.5' is not a whole number"},
        {"a code the device takes beyond the entries",
         L"compat_burst_vars_0_0",
         CComVariant(246),
         true,
         {},
         {},
         true,
         "-"},
        {"a copy of a device item",
         L"sensor_1_type_offline",
         CComVariant(17),
         false,
         {},
         {},
         false,
         "17 is no code sensor_1_type_label takes; it takes 0 (sensor_type_ohms)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Connect(c.connected);
        // Whole maps are assigned, so no value of an earlier row remains. An empty map makes the
        // lookup fail, which is how the rows without a held value are produced.
        offline = c.offline;
        onDevice = c.onDevice;
        const Answer answer = Validate(codes, c.item, c.value, device);
        EXPECT_EQ(answer.accepted, c.accepted);
        // Compares just the start of the text, so a row need not spell out a long list of codes.
        // An answer shorter than the expected text still fails, since substr then returns the
        // whole of it.
        EXPECT_EQ(answer.error.substr(0, c.error.size()), c.error);
    }
}

TEST_F(HeldValueValidators, RangeValuesLieWithinTheSensorLimitsTheDeviceHolds)
{
    const DtmLib::ValidatorFunction limits = SensorLimitsValidator;
    const std::map<std::wstring, CComVariant> rtd = {{L"sensor1_lower_sensor_limit", CComVariant(-200.0f)},
                                                     {L"sensor1_upper_sensor_limit", CComVariant(850.0f)},
                                                     {L"sensor1_limits_units", CComVariant(32)}};
    // Copies the limits and adds the units of the range values. The limits themselves stay in degC
    // (32), so any other unit makes the validator convert them before it compares.
    auto in = [&](int units) {
        auto values = rtd;
        values[L"pv_range_units"] = CComVariant(units);
        return values;
    };
    struct Case {
        const char* label;
        const wchar_t* item;
        CComVariant value;
        bool connected;
        std::map<std::wstring, CComVariant> held;  // the device's while connected, else the data set's
        bool accepted;
        const char* error;
    };
    // The limits of -200 to 850 degC are -328 to 1562 degF (850 * 1.8 + 32), 73.15 to 1123.15 K
    // and 131.67 to 2021.67 degR. So 850.5 still fits in degR, 73.2 just fits in Kelvin, and 2100
    // lies above the upper limit in all four.
    const Case cases[] = {
        {"degC inside", L"upperRange_value", CComVariant(L"850"), true, in(32), true, "-"},
        // A value outside the limits in the units held may go with other units in the same write,
        // where the write command judges it: refused only outside them in every unit.
        {"degC above, inside in degR", L"upperRange_value", CComVariant(L"850.5"), true, in(32), true, "-"},
        {"above in every unit", L"upperRange_value", CComVariant(L"2100"), true, in(32), false,
         "The upper range value must lie within the sensor limits, -200 to 850 units_degC."},
        {"degF", L"lowerRange_value", CComVariant(-330.0), true, in(33), false,
         "The lower range value must lie within the sensor limits, -328 to 1562 units_degF."},
        {"Kelvin inside", L"lowerRange_value", CComVariant(73.2), true, in(35), true, "-"},
        {"offline, against the data set", L"upperRange_value", CComVariant(2100.0), false, in(32), false,
         "The upper range value must lie within the sensor limits, -200 to 850 units_degC."},
        {"millivolts against degC: the device judges", L"upperRange_value", CComVariant(5000.0), true, in(36), true,
         "-"},
        {"no limits to be had: the device judges", L"upperRange_value", CComVariant(5000.0), true, {}, true, "-"},
        {"no number", L"upperRange_value", CComVariant(L"high"), true, in(32), false,
         "'high' is not a number as written. The upper range value must lie within the sensor limits."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Connect(c.connected);
        // The held values go to the source that matches the connection and the other one is
        // emptied, so a validator that asked the wrong source would find no limits and leave the
        // value to the device.
        offline = c.connected ? std::map<std::wstring, CComVariant>{} : c.held;
        onDevice = c.connected ? c.held : std::map<std::wstring, CComVariant>{};
        const Answer answer = Validate(limits, c.item, c.value, device);
        EXPECT_EQ(answer.accepted, c.accepted);
        EXPECT_EQ(answer.error, c.error);
    }
}

// A download takes the units of the offline data set to the device with the range values: a value
// within the device's limits in those units is the device's to judge.
TEST_F(HeldValueValidators, RangeValuesOfADownloadAreTakenInTheUnitsItSends)
{
    Connect(true);
    onDevice = {{L"sensor1_lower_sensor_limit", CComVariant(-200.0f)},
                {L"sensor1_upper_sensor_limit", CComVariant(850.0f)},
                {L"sensor1_limits_units", CComVariant(32)},
                {L"pv_range_units", CComVariant(32)}};
    // Only the units differ from the device's. The validator has to look at the data set here even
    // though the DTM is connected.
    offline = {{L"pv_range_units", CComVariant(33)}};
    // 1000 is above 850 degC but below 1562 degF, the same limit in the units of the data set, so
    // it is accepted. 2100 is above both and is refused.
    EXPECT_TRUE(Validate(SensorLimitsValidator, L"upperRange_value", CComVariant(1000.0), device).accepted);
    const Answer above = Validate(SensorLimitsValidator, L"upperRange_value", CComVariant(2100.0), device);
    EXPECT_FALSE(above.accepted);
    // Outside in the units of either: told in those the device holds.
    EXPECT_EQ(above.error, "The upper range value must lie within the sensor limits, -200 to 850 units_degC.");
}

}  // namespace
