// The data history grid's rows from one read: twelve rows in order, an early end at a missing or
// failed item, the status texts from the quality enumeration and the value texts.

#include "device/screens/datahistory/TrendRows.h"

#include "testsupport/MainApartment.h"

#include <gtest/gtest.h>

WREN_TEST_MAIN_APARTMENT(COINIT_MULTITHREADED);

namespace {

using Wren::BuildTrendRows;

// Bit 31 alone, the failure bit that the row builder tests.
constexpr DtmLib::StatusCode kFailed(0x80000000u);

// A good read of all twelve pairs. Quality i is i % 4 and value i is i - 2.5, so row 5 has quality
// 1 and value 2.5, and rows 0 to 2 are negative. These values are exact in a float, so their texts
// are too.
DtmLib::ItemValueResultCollection FullRead()
{
    DtmLib::ItemValueResultCollection results;
    for (int i = 0; i < Wren::kTrendRowCount; ++i) {
        const std::wstring name = L"trend_value_" + std::to_wstring(i);
        results.Add(DtmLib::ItemValueResult(name + L"_data_quality", CComVariant(static_cast<BYTE>(i % 4)), 0));
        results.Add(DtmLib::ItemValueResult(name, CComVariant(static_cast<float>(i) - 2.5f), 0));
    }
    return results;
}

// The prefix shows in the status text which code was passed in.
std::optional<std::wstring> Quality(const std::wstring& code) { return L"Q" + code; }

TEST(TrendRows, FullReadGivesTwelveRowsInOrder)
{
    const Wren::TrendRows built = BuildTrendRows(FullRead(), Quality);
    ASSERT_TRUE(built.complete);
    ASSERT_EQ(built.rows.size(), 12u);
    EXPECT_EQ(built.rows[0], (std::vector<std::wstring>{L"Q0", L"-2.500000"}));
    EXPECT_EQ(built.rows[5], (std::vector<std::wstring>{L"Q1", L" 2.500000"}));
    EXPECT_EQ(built.rows[11], (std::vector<std::wstring>{L"Q3", L" 8.500000"}));
}

TEST(TrendRows, MissingOrFailedItemEndsTheRowsThere)
{
    struct Case {
        const char* what;
        const wchar_t* item;
        bool remove;  // else failed
        std::size_t rows;
    };
    // A bad quality or value at index i leaves the i rows before it: value 5 failed gives rows 0
    // to 4.
    const Case cases[] = {
        {"value 5 failed", L"trend_value_5", false, 5},
        {"quality 0 missing", L"trend_value_0_data_quality", true, 0},
        {"value 11 missing", L"trend_value_11", true, 11},
        {"quality 7 failed", L"trend_value_7_data_quality", false, 7},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        DtmLib::ItemValueResultCollection results = FullRead();
        // Copied before the entry is removed. The failed entry gets this good value back, so only
        // its status can end the rows.
        const CComVariant value = results[row.item].GetValue();
        results.Remove(row.item);
        if (!row.remove) results.Add(DtmLib::ItemValueResult(row.item, value, kFailed));
        const Wren::TrendRows built = BuildTrendRows(results, Quality);
        EXPECT_FALSE(built.complete);
        EXPECT_EQ(built.rows.size(), row.rows);
    }
}

TEST(TrendRows, ValueTexts)
{
    struct Case {
        CComVariant value;
        const wchar_t* text;
    };
    // Zero gets the leading blank like a positive value. The spellings of NaN are recognised in
    // any case and with a sign, and "broken", which does not convert, is shown as NaN without
    // ending the rows.
    const Case cases[] = {
        {CComVariant(-0.5f), L"-0.500000"},  {CComVariant(0.5f), L" 0.500000"}, {CComVariant(0.0f), L" 0.000000"},
        {CComVariant(12.5f), L" 12.500000"}, {CComVariant(L"1.#QNAN"), L"NaN"}, {CComVariant(L"NaN"), L"NaN"},
        {CComVariant(L"-nAn"), L"NaN"},      {CComVariant(L"broken"), L"NaN"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << std::wstring(row.text).size());
        DtmLib::ItemValueResultCollection results = FullRead();
        results.Remove(L"trend_value_0");
        results.Add(DtmLib::ItemValueResult(L"trend_value_0", row.value, 0));
        const Wren::TrendRows built = BuildTrendRows(results, Quality);
        // Stops here when there is no row, before rows[0] is used.
        ASSERT_FALSE(built.rows.empty());
        EXPECT_EQ(built.rows[0][1], row.text);
    }
}

TEST(TrendRows, WithoutQualityEnumerationStatusStaysEmpty)
{
    // No row ever gets a text, so the empty status of row 0 is carried through all twelve.
    const Wren::TrendRows built = BuildTrendRows(FullRead(), [](const std::wstring&) { return std::nullopt; });
    ASSERT_EQ(built.rows.size(), 12u);
    for (const auto& row : built.rows) EXPECT_EQ(row[0], L"");
}

}  // namespace
