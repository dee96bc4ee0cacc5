/*
 * Checks the conversion of update periods between device units, 32000 to the second, and the
 * seconds a user sees and edits. Single values are converted first, in both directions and as text
 * of limited width. Then whole collections are converted in place: read results become seconds for
 * display, and edited values become device units for writing. In the collections, items that are
 * not periods must come through unconverted, and entries that cannot be converted are reported by
 * name and removed.
 */
#include "device/model/UpdatePeriods.h"

#include "DtmLib/data/ItemCollections.h"

#include <gtest/gtest.h>

#include <optional>

namespace Wren {
namespace {

// Makes a VT_BSTR variant, so that the tables can set text such as "1.5" beside the number 1.5.
CComVariant Text(const wchar_t* text) { return CComVariant(text); }

TEST(UpdatePeriods, ConvertBothWaysInSixtyFourBitsKeepingFractions)
{
    struct ToSeconds {
        CComVariant units;
        std::optional<double> seconds;
    };
    // 16000 / 32000 gives 0.5. Zero is a valid period, while a negative count or text that is no
    // number gives an empty optional, not 0.
    for (const ToSeconds& row : {ToSeconds{CComVariant(16000), 0.5}, ToSeconds{CComVariant(32000), 1.0},
                                 ToSeconds{CComVariant(48000), 1.5}, ToSeconds{CComVariant(0), 0.0},
                                 ToSeconds{CComVariant(-32000), std::nullopt}, ToSeconds{Text(L"x"), std::nullopt}}) {
        // The -1 only labels the trace of a row that expects no value.
        SCOPED_TRACE(row.seconds ? *row.seconds : -1);
        EXPECT_EQ(PeriodSeconds(row.units), row.seconds);
    }
    struct ToUnits {
        const char* what;
        CComVariant seconds;
        // Wider than 32 bits because the largest accepted period, 134217 * 32000 = 4294944000,
        // does not fit a signed 32-bit integer.
        std::optional<std::int64_t> units;
    };
    // The upper limit is that of an unsigned 32-bit value, 4294967295: 134218 * 32000 = 4294976000
    // is past it and gives no value. Text may use a point or a comma for the decimals, but has to
    // be a number as a whole, so "2s" is refused.
    for (const ToUnits& row : {
             ToUnits{"2 s", CComVariant(2), 64000},
             ToUnits{"1.5 s", CComVariant(1.5), 48000},
             ToUnits{"text 1.5", Text(L"1.5"), 48000},
             ToUnits{"text 1,5", Text(L"1,5"), 48000},
             ToUnits{"0.5 s", Text(L"0.5"), 16000},
             ToUnits{"67109 s beyond 32 bits signed", CComVariant(67109), 2147488000LL},
             ToUnits{"134217 s, the largest", CComVariant(134217), 4294944000LL},
             ToUnits{"134218 s beyond 32 bits", CComVariant(134218), std::nullopt},
             ToUnits{"negative", CComVariant(-1), std::nullopt},
             ToUnits{"text", Text(L"soon"), std::nullopt},
             ToUnits{"number and text", Text(L"2s"), std::nullopt},
             ToUnits{"empty", Text(L""), std::nullopt},
             ToUnits{"no value", CComVariant(), std::nullopt},
         }) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(PeriodDeviceUnits(row.seconds), row.units);
    }
}

TEST(UpdatePeriods, ReadPeriodsAreShownInSeconds)
{
    DtmLib::ItemValueResultCollection results;
    results.Add(DtmLib::ItemValueResult(L"compat_update_per_0", CComVariant(48000), DtmLib::kStatusSuccess));
    results.Add(DtmLib::ItemValueResult(L"compat_update_per_1", CComVariant(16000), DtmLib::kStatusSuccess));
    // The name is that of a period but the read failed, so its value must not be divided.
    results.Add(DtmLib::ItemValueResult(L"compat_max_update_per_2", CComVariant(1), DtmLib::kStatusFailure));
    // Holds the same 48000 as the first period, which shows that the item's name decides whether a
    // value is converted.
    results.Add(DtmLib::ItemValueResult(L"polling_address", CComVariant(48000), DtmLib::kStatusSuccess));
    ShowPeriodsInSeconds(results);
    // Called without a width, the conversion leaves a double, so dblVal is the member to read:
    // 48000 / 32000 = 1.5.
    EXPECT_DOUBLE_EQ(CComVariant(results[L"compat_update_per_0"].GetValue()).dblVal, 1.5);
    EXPECT_DOUBLE_EQ(CComVariant(results[L"compat_update_per_1"].GetValue()).dblVal, 0.5);
    EXPECT_EQ(CComVariant(results[L"compat_max_update_per_2"].GetValue()).lVal, 1) << "a failed read stays";
    EXPECT_EQ(CComVariant(results[L"polling_address"].GetValue()).lVal, 48000);
}

// A period of one unit was shown as "3.125E-05" and the longest as "134217.72796875", cut in its box.
TEST(UpdatePeriods, SecondsAreShownWithoutExponentRoundedOnlyToFit)
{
    struct Row {
        double units;
        // The most characters the text may take; npos sets no limit.
        std::size_t maxChars;
        const wchar_t* text;
    };
    // One unit is 1 / 32000 = 0.00003125 s, exactly 10 characters, so at 9 the last decimal is
    // rounded away. Only decimals are given up for the width: at 3 the longest period still shows
    // the six digits of 134218. Trailing zeros of the fraction are left out, but 60 keeps its own.
    for (const Row& row : {
             Row{1, std::wstring::npos, L"0.00003125"}, Row{1, 10, L"0.00003125"}, Row{1, 9, L"0.0000313"},
             Row{1920000, 10, L"60"}, Row{16000, 10, L"0.5"}, Row{0, 10, L"0"},
             Row{4294967295.0, std::wstring::npos, L"134217.72796875"}, Row{4294967295.0, 10, L"134217.728"},
             Row{4294967295.0, 3, L"134218"},  // whole seconds at the least
         }) {
        SCOPED_TRACE(::testing::Message() << row.units << " in " << row.maxChars);
        EXPECT_EQ(PeriodSecondsText(row.units / kPeriodUnitsPerSecond, row.maxChars), row.text);
    }

    DtmLib::ItemValueResultCollection results;
    results.Add(DtmLib::ItemValueResult(L"compat_update_per_0", CComVariant(1), DtmLib::kStatusSuccess));
    // With a width given, the result holds text instead of a double, hence the type check before
    // bstrVal is read.
    ShowPeriodsInSeconds(results, 10);
    const CComVariant shown = results[L"compat_update_per_0"].GetValue();
    ASSERT_EQ(shown.vt, VT_BSTR);
    EXPECT_STREQ(shown.bstrVal, L"0.00003125");
    // 0.00003125 * 32000 = 1, so a shown period that is written back unchanged keeps its value.
    EXPECT_EQ(PeriodDeviceUnits(shown), 1) << "the text shown is the device's period";
}

TEST(UpdatePeriods, EditedPeriodsAreWrittenInDeviceUnitsOrRefused)
{
    DtmLib::ItemValueCollection values;
    values.Add(DtmLib::ItemValue(L"polling_address", CComVariant(3)));
    values.Add(DtmLib::ItemValue(L"compat_max_update_per_1", CComVariant(L"2")));
    values.Add(DtmLib::ItemValue(L"compat_update_per_2", CComVariant(L"-4")));
    // Changes the collection in place and returns the names of the entries it took out: of three
    // entries, the negative period goes and two remain.
    const std::vector<std::wstring> refused = PeriodsToDeviceUnits(values);
    EXPECT_EQ(refused, std::vector<std::wstring>{L"compat_update_per_2"});
    ASSERT_EQ(values.size(), 2u);
    EXPECT_FALSE(values.Contains(L"compat_update_per_2")) << "a refused entry is not written";
    EXPECT_FALSE(values.Contains(L"compat_update_per_0")) << "only edited periods are written";
    const CComVariant written = values.GetItem(L"compat_max_update_per_1").GetValue();
    // Unsigned, as the longest periods exceed a signed 32-bit value; the text "2" becomes 2 *
    // 32000 = 64000.
    EXPECT_EQ(written.vt, VT_UI4);
    EXPECT_EQ(written.ulVal, 64000u);
}

}  // namespace
}  // namespace Wren
