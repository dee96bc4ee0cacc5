/*
 * Completes and checks a range write before the base class sends it. The request is first compared
 * with the held units, range and sensor limits; then range values missing beside new units are
 * converted and added, and the values the caller gave are judged against the limits. Both steps
 * come before the base class's Write, so a refusal sends nothing and fails the whole request.
 * Afterwards the results are cut down to the items the caller asked for, and the units' result may
 * carry a note on the conversion.
 */
#include "device/model/RangeWriteCommand.h"

#include "device/model/ValueValidators.h"

#include "DtmLib/config/DataItemChildDefinitions.h"
#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/data/Items.h"
#include "hartlib/HartUnits.h"

#include "platform/automation/ComVariant.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

IMPLEMENT_DYNCREATE(RangeWriteCommand, HartLib::WriteCommand)

namespace {

constexpr wchar_t kUnits[] = L"pv_range_units";
constexpr wchar_t kUpper[] = L"upperRange_value";
constexpr wchar_t kLower[] = L"lowerRange_value";
constexpr wchar_t kLowerLimit[] = L"sensor1_lower_sensor_limit";
constexpr wchar_t kUpperLimit[] = L"sensor1_upper_sensor_limit";
constexpr wchar_t kLimitsUnits[] = L"sensor1_limits_units";

// Gives nothing both for a name that is not in the collection and for a value that does not
// convert, so callers treat a value not held and an unusable one alike.
std::optional<double> Real(const DtmLib::ItemValueCollection& values, const std::wstring& name)
{
    const auto found = values.GetIndex().find(name);
    if (found == values.GetIndex().end()) return std::nullopt;
    CComVariant number;
    CComVariant value = found->second.GetValueRef();
    if (FAILED(VariantChangeType(&number, &value, 0, VT_R8))) return std::nullopt;
    return number.dblVal;
}

}  // namespace

DtmLib::StatusCode RangeWriteCommand::Write(DtmLib::ItemValueCollection values, DtmLib::ItemResultCollection& results)
{
    const bool unitsGiven = values.Contains(kUnits);
    // Upper comes first, and the conversion text below relies on it: when both are kept, index 0
    // is the upper value and index 1 the lower.
    const std::vector<std::wstring> rangeValues = {kUpper, kLower};
    std::vector<std::wstring> given, asked;
    for (const std::wstring& name : rangeValues) {
        if (values.Contains(name)) given.push_back(name);
    }
    // Taken before converted values join the collection, so it holds exactly the caller's names;
    // refusals and the final filter depend on that.
    for (const DtmLib::ItemValue& value : values) asked.push_back(value.name);
    // Without units or a range value there is nothing to convert or judge, and the base class
    // handles the write alone.
    if (!unitsGiven && given.empty()) return WriteCommand::Write(values, results);

    const auto refuse = [&](const std::wstring& message) {
        // Each item asked for is failed with the same message, including items that have nothing
        // to do with the range, because none of them is sent.
        FailItems(asked, DtmLib::kStatusFailure, results, message);
        return DtmLib::kStatusFailure;
    };
    // The outcome of this read is not checked as a whole; an item it does not deliver turns up
    // below as an empty optional.
    DtmLib::ItemCollection wanted;
    for (const wchar_t* name : {kUnits, kUpper, kLower, kLowerLimit, kUpperLimit, kLimitsUnits}) {
        wanted.Add(DtmLib::Item(name));
    }
    DtmLib::ItemValueCollection held;
    (void)ReadIntoValues(wanted, held);
    const std::optional<double> heldUnits = Real(held, kUnits);
    // Without units in the request, the range values count as given in the units already held.
    const std::optional<double> sentUnits = unitsGiven ? Real(values, kUnits) : heldUnits;
    const auto label = [&](int code) {
        const std::wstring text = UnitsLabel(GetGenericDtm(), GetConfigurationHelper(), kUnits, code);
        // A code without a label still gives readable text: code 5 becomes "units 5".
        return text.empty() ? L"units " + std::to_wstring(code) : text;
    };

    // New units: the values not given keep their physical value.
    std::wstring converted;
    // Needs both unit codes, a real change and at least one range value left out. With upper and
    // lower both given there is nothing to keep.
    if (unitsGiven && sentUnits && heldUnits && *sentUnits != *heldUnits && given.size() < rangeValues.size()) {
        const int from = static_cast<int>(*heldUnits);
        const int to = static_cast<int>(*sentUnits);
        std::vector<std::wstring> kept;
        std::vector<double> before, after;
        for (const std::wstring& name : rangeValues) {
            if (values.Contains(name)) continue;
            const std::optional<double> value = Real(held, name);
            // Sending new units without this value would leave its physical meaning open, so the
            // whole write is refused.
            if (!value) return refuse(name + L" could not be read, so it cannot be kept in the new units");
            const std::optional<double> inNew = HartLib::ConvertUnit(*value, from, to);
            if (!inNew) {
                return refuse(name + L" " + LimitText(*value) + L" " + label(from) + L" cannot be given in " +
                              label(to) + L": write the range values with the units");
            }
            // Sent as a 32-bit float, while the message text is made from the unrounded double.
            // The name is not added to given, so the limit check below passes over it.
            values.Add(DtmLib::ItemValue(name, CComVariant(static_cast<float>(*inNew))));
            kept.push_back(name);
            before.push_back(*value);
            after.push_back(*inNew);
        }
        // Lowest first: "the range 0 to 100 degC converted to 32 to 212 degF".
        converted = kept.size() == 2
                        ? L"the range " + LimitText(before[1]) + L" to " + LimitText(before[0]) + L" " + label(from) +
                              L" converted to " + LimitText(after[1]) + L" to " + LimitText(after[0]) + L" " + label(to)
                        : kept[0] + L" " + LimitText(before[0]) + L" " + label(from) + L" converted to " +
                              LimitText(after[0]) + L" " + label(to);
    }

    // The refusal of the item's limits validator ("The upper range value must lie within the sensor
    // limits"), in the units sent.
    const auto LimitsText = [&](const std::wstring& name) {
        // The configuration helper, the item and its validator may each be missing; any gap leads
        // to the general sentence built from the item name.
        DtmLib::DataItemDefinition* item =
            GetConfigurationHelper() != nullptr ? GetConfigurationHelper()->GetDataItemDefinition(name) : nullptr;
        DtmLib::ValidatorElementDefinition* entry =
            item != nullptr ? item->GetValidator(L"sensorLimitsValidation") : nullptr;
        const std::wstring text = entry != nullptr ? entry->GetAttribute(L"errorString") : std::wstring();
        return text.empty() ? name + L" must lie within the sensor limits" : text;
    };
    // Values given are judged in the units they are sent in.
    const std::optional<double> lowerLimit = Real(held, kLowerLimit);
    const std::optional<double> upperLimit = Real(held, kUpperLimit);
    const std::optional<double> limitsUnits = Real(held, kLimitsUnits);
    // Compares only when both limits, their units and the units sent are known; otherwise this
    // step is passed over and the write goes on.
    if (!given.empty() && lowerLimit && upperLimit && limitsUnits && sentUnits) {
        const int from = static_cast<int>(*limitsUnits);
        const int to = static_cast<int>(*sentUnits);
        // The limits are converted to the units sent, not the values to the limits' units, so the
        // message can quote them in the units the user entered.
        const std::optional<double> low = HartLib::ConvertUnit(*lowerLimit, from, to);
        const std::optional<double> high = HartLib::ConvertUnit(*upperLimit, from, to);
        if (!low || !high) {
            return refuse(L"the sensor limits in " + label(from) + L" cannot be compared with range values in " +
                          label(to));
        }
        for (const std::wstring& name : given) {
            const std::optional<double> value = Real(values, name);
            // A value that is no number is not judged here and goes on to the base class.
            if (value && !WithinLimits(*value, *low, *high)) {
                return refuse(LimitsText(name) + L", " + LimitText(*low) + L" to " + LimitText(*high) + L" " +
                              label(to) + L".");
            }
        }
    }

    // Collected separately because the base class also reports on the range values added above,
    // which the caller did not ask for.
    DtmLib::ItemResultCollection written;
    const DtmLib::StatusCode status = WriteCommand::Write(values, written);
    for (const DtmLib::ItemResult& result : written) {
        if (std::find(asked.begin(), asked.end(), result.name) == asked.end()) continue;
        DtmLib::ItemResult reported = result;
        // The note is added only when the units were not refused and their result has no message
        // yet, so a message from the base class is kept.
        if (result.name == kUnits && !converted.empty() && !HartLib::IsFailure(result.GetStatus()) &&
            reported.GetMessageRef() == nullptr) {
            reported.SetMessage(CComBSTR(converted.c_str()));
        }
        results.Add(reported);
    }
    return status;
}
