/*
 * Turns one set of read results into grid rows, index by index, and stops at the first quality or
 * value that cannot be used. Both go through one lookup that treats a failed entry like an absent
 * one. The caller supplies the status texts, so nothing here depends on the configuration, and
 * learns from the complete flag whether the loop reached its end.
 */
#include "device/screens/datahistory/TrendRows.h"

#include "device/model/ItemValues.h"

#include "platform/automation/WideFormat.h"

#include <optional>
#include <stdexcept>

namespace Wren {

namespace {

// The entry of name when it is there and did not fail.
const DtmLib::ItemValueResult* GoodTrendEntry(const DtmLib::ItemValueResultCollection& results,
                                              const std::wstring& name)
{
    const auto& index = results.GetIndex();
    const auto found = index.find(name);
    if (found == index.end()) return nullptr;
    if ((found->second.GetStatus().GetCode() & DtmLib::StatusCode::kFailureBit) != 0) return nullptr;
    // Points into results, so it holds only while the collection is unchanged.
    return &found->second;
}

}  // namespace

std::wstring FormatTrendValue(float value)
{
    const double widened = value;
    return widened < 0 ? FormatWide(L"%-0.6f", widened) : FormatWide(L" %-0.6f", widened);
}

TrendRows BuildTrendRows(const DtmLib::ItemValueResultCollection& results,
                         const std::function<std::optional<std::wstring>(const std::wstring& code)>& statusText)
{
    TrendRows built;
    std::wstring status;
    for (int i = 0; i < kTrendRowCount; ++i) {
        const std::wstring valueName = L"trend_value_" + std::to_wstring(i);
        const DtmLib::ItemValueResult* quality = GoodTrendEntry(results, valueName + L"_data_quality");
        if (quality == nullptr) return built;
        std::wstring code;
        try {
            code = quality->GetStringValue();
        } catch (const std::exception&) {
            // A quality without a text form does not end the rows; it is looked up as an empty
            // code.
            code.clear();
        }
        if (const std::optional<std::wstring> text = statusText(code)) status = *text;
        const DtmLib::ItemValueResult* value = GoodTrendEntry(results, valueName);
        if (value == nullptr) return built;
        std::wstring valueText;
        try {
            // The text is tested first, so that a spelling such as "1.#QNAN" never reaches the
            // number conversion.
            const std::wstring asText = value->GetStringValue();
            valueText = IsNanValueString(asText) ? L"NaN" : FormatTrendValue(value->GetFloatValue());
        } catch (const std::exception&) {
            // A value that is no number is shown as such rather than ending the grid.
            valueText = L"NaN";
        }
        built.rows.push_back({status, valueText});
    }
    built.complete = true;
    return built;
}

}  // namespace Wren
