/*
 * Checks written codes against a generated table that is built once, on first use. A write passes
 * through the rows of its command, and the first unacceptable code in table order decides the
 * refusal.
 */
#include "devsim/WrenCodes.h"

#include <algorithm>

namespace DevSim {

const std::vector<EnumeratedItem>& EnumeratedItems()
{
    static const std::vector<EnumeratedItem> items = {
#include "WrenCodesTable.inc"
    };
    return items;
}

std::int64_t FirstCodeNotTakenForTesting(const EnumeratedItem& row, std::int64_t held)
{
    // Codes {0, 1, 3} with 2 held give 4: the search steps over both listed codes and the held
    // one.
    std::int64_t code = 0;
    while (code == held || std::find(row.codes.begin(), row.codes.end(), code) != row.codes.end()) ++code;
    return code;
}

WriteCheck CheckEnumeratedCodes(std::uint16_t number, const std::map<std::wstring, Value>& sent,
                                const std::map<std::wstring, Value>& state)
{
    for (const EnumeratedItem& row : EnumeratedItems()) {
        if (row.command != number) continue;
        const auto value = sent.find(row.item);
        if (value == sent.end()) continue;
        // A text converts to 0, so it is judged as code 0.
        const std::int64_t code = AsInteger(value->second);
        if (std::find(row.codes.begin(), row.codes.end(), code) != row.codes.end()) continue;
        // Looked up only for a code outside the row; an item missing from the state has no held
        // value to excuse it.
        const auto held = state.find(row.item);
        if (held != state.end() && AsInteger(held->second) == code) continue;
        return {row.refusal, true, {}};
    }
    return {};
}

}  // namespace DevSim
