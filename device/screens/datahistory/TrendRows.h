#pragma once
// The rows of the data history grid from one read: twelve (status, value) pairs from the items
// "trend_value_<i>_data_quality" and "trend_value_<i>". Any thread; no state.

#include "DtmLib/data/ItemCollections.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Wren {

inline constexpr int kTrendRowCount = 12;

struct TrendRows {
    std::vector<std::vector<std::wstring>> rows;  // (status text, value text), in row order
    bool complete = false;                        // all twelve rows were built
};

// The rows of results, up to the first row whose quality or value is missing or failed (bit 31).
// statusText gives the text of a quality code, nothing when there is no quality enumeration (the
// text of the row before is kept then, empty for row 0).
TrendRows BuildTrendRows(const DtmLib::ItemValueResultCollection& results,
                         const std::function<std::optional<std::wstring>(const std::wstring& code)>& statusText);

// A trend value's text: "%-0.6f" below 0, " %-0.6f" otherwise (a blank lines positive values up
// with negative ones).
std::wstring FormatTrendValue(float value);

}  // namespace Wren
