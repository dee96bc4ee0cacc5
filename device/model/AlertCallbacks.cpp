/*
 * Answers six alert questions by testing fixed bits of status items in the results handed over. A
 * callback lists its item and mask pairs in kTests and passes them with its own name to AnyBitSet,
 * which turns the answer, or a caught exception, into 1 or 0. The history callbacks use the same
 * masks as their live twins on items whose names end in _h, so a changed mask constant moves both.
 */
#include "device/model/AlertCallbacks.h"

#include "device/model/ItemValues.h"

#include "DtmLib/logging/DtmLogger.h"

#include <exception>
#include <span>
#include <string>

namespace {

// Active when any of the tests holds; every item is looked at before the answer.
int AnyBitSet(const char* alert, DtmLib::ItemValueResultCollection& results, std::span<const StatusBits> tests)
{
    try {
        return AnyStatusBitSet(results, tests, alert) ? 1 : 0;
    } catch (const std::exception& error) {
        DTM_LOG_ERROR(std::string(alert) + " failed: " + error.what());
    } catch (...) {
        DTM_LOG_ERROR(std::string(alert) + " failed");
    }
    // Both handlers fall through to here, so a failed test reads as an inactive alert, and the log
    // entry alone tells the two apart.
    return 0;
}

constexpr std::int32_t kElectronicsMask = 0x08;
constexpr std::int32_t kStandardizedElectronicsMask = 0x06;
constexpr std::int32_t kTerminalBlockMask = 0x0C;
constexpr std::int32_t kRadioMask = 0x82;

}  // namespace

extern "C" {

WREN_EXPORT int AlertElectronicsFailure(DtmLib::ItemValueResultCollection results)
{
    constexpr StatusBits kTests[] = {{L"device_specific_status_0", kElectronicsMask},
                                     {L"standardized_status_0", kStandardizedElectronicsMask}};
    // __func__ is taken in the export itself, so the log entry names the alert that failed and not
    // the shared helper.
    return AnyBitSet(__func__, results, kTests);
}

WREN_EXPORT int AlertTerminalBlockFailure(DtmLib::ItemValueResultCollection results)
{
    constexpr StatusBits kTests[] = {{L"device_specific_status_3", kTerminalBlockMask}};
    return AnyBitSet(__func__, results, kTests);
}

WREN_EXPORT int AlertRadioFailure(DtmLib::ItemValueResultCollection results)
{
    constexpr StatusBits kTests[] = {{L"device_specific_status_1", kRadioMask}};
    return AnyBitSet(__func__, results, kTests);
}

WREN_EXPORT int AlertHistoryElectronicsFailure(DtmLib::ItemValueResultCollection results)
{
    constexpr StatusBits kTests[] = {{L"device_specific_status_0_h", kElectronicsMask},
                                     {L"standardized_status_0_h", kStandardizedElectronicsMask}};
    return AnyBitSet(__func__, results, kTests);
}

WREN_EXPORT int AlertHistoryTerminalBlockFailure(DtmLib::ItemValueResultCollection results)
{
    constexpr StatusBits kTests[] = {{L"device_specific_status_3_h", kTerminalBlockMask}};
    return AnyBitSet(__func__, results, kTests);
}

WREN_EXPORT int AlertHistoryRadioFailure(DtmLib::ItemValueResultCollection results)
{
    constexpr StatusBits kTests[] = {{L"device_specific_status_1_h", kRadioMask}};
    return AnyBitSet(__func__, results, kTests);
}

}  // extern "C"
