/*
 * Maps an update period to its index in one ordered table and back, so that both directions agree
 * on the fixed periods.
 */
#include "device/methods/updaterate/UpdateRateNames.h"

#include <array>

namespace UpdateRate {

namespace {

constexpr std::array<int, 7> kChoicePeriods = {32000, 64000, 128000, 256000, 512000, 1024000, 1920000};

}  // namespace

int ChoiceOfPeriod(std::int64_t period)
{
    for (std::size_t i = 0; i < kChoicePeriods.size(); ++i) {
        if (period == kChoicePeriods[i]) return static_cast<int>(i);
    }
    // The table must stay ascending, since back() is taken as its longest period: 96000 gives 0,
    // 1952000 gives 7.
    return period > kChoicePeriods.back() ? kEnteredChoice : 0;
}

int PeriodOfChoice(int choice)
{
    if (choice < 0 || choice >= static_cast<int>(kChoicePeriods.size())) return 0;
    return kChoicePeriods[static_cast<std::size_t>(choice)];
}

}  // namespace UpdateRate
