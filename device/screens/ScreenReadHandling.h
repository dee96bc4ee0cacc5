#pragma once
// The read handling of the screens that adapt themselves to every read: the Radio screen's MAC
// address text, the Display screen's display options by sensor type, the Sensor screen's choice
// lists on a type change and the Wireless screen's burst-message rows, active ones first. The
// pages call these from their read-response overrides; they work on any page of the framework.
//
// User-interface thread only.

#include "DtmLib/data/ItemCollections.h"
#include "DtmLib/page/DtmPropertyPage.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace Wren {

// ---- Radio

// The MAC address text composed from device_type and device_id of the results (whatever their
// read status); nothing, logged, when either is missing or is no integer.
std::optional<std::wstring> MacAddressFromResults(const DtmLib::ItemValueResultCollection& results);
// Stores that text as "variable_mac_add" in the page's value cache and as the item's successful
// result in the read results (replacing what the read gave it), so that this read shows it;
// without it nothing is written and the results stay as they are.
void StoreMacAddress(DtmLib::DtmUIBase& page, DtmLib::ItemValueResultCollection& results);

// ---- Display

inline constexpr int kDisplayOptionsBox = 1051;
inline constexpr int kTerminalTemperatureCheckBox = 1041;

// Shows, enables or hides the display-item check boxes, their help text and the "Display Options"
// group box by the sensor_1_type of the results (whatever its read status); a read without it, or
// with a type that is no integer, changes nothing. An edit of the terminal temperature check box
// that the type no longer allows is undone.
void AdjustDisplayOptions(DtmLib::DtmPropertyPage& page, const DtmLib::ItemValueResultCollection& results);

// ---- Sensor

inline constexpr int kSensorUnitsCombo = 5117;
inline constexpr int kSensorConnectionCombo = 5118;

// The sensor type of the reads seen so far.
class SensorTypeWatch {
public:
    // Takes sensor_1_type from the results (whatever its read status); true when the choice lists
    // must be built again: the first type seen, or a type unlike the last one. A read without the
    // type, or with one that is no integer, answers false and keeps the last type.
    bool NewType(const DtmLib::ItemValueResultCollection& results);

private:
    std::optional<std::int32_t> m_previous;
};

// Rebuilds the units and connection lists of the Sensor screen when the watch sees a new type;
// false when either combo box is missing or no data control (the read is then to be dropped).
bool RefreshSensorLists(DtmLib::DtmUIBase& page, SensorTypeWatch& watch,
                        const DtmLib::ItemValueResultCollection& results);

// ---- Wireless

// The windows of one burst-message row.
struct BurstRowWindows {
    CWnd* label = nullptr;
    CWnd* combo = nullptr;
    CWnd* button = nullptr;
};

// The rows (1 to 3) in slot order: the rows shown (ShownBurstRows: a message on the wireless link,
// or one whose mode could not be read) first, then the others, each in row order.
std::array<int, 3> BurstRowSlots(const DtmLib::ItemValueResultCollection& results);

// The top-left corners, in pixels of the page's client area, of one row's windows.
struct BurstRowSlot {
    POINT label;
    POINT combo;
    POINT button;
};
using BurstRowSlotTable = std::array<BurstRowSlot, 3>;
// The slots of the rows as the screen's reference layout places them.
extern const BurstRowSlotTable kBurstRowSlots;
// The slots where the rows' windows sit now, row n in slot n (the template's own layout).
BurstRowSlotTable CurrentBurstRowSlots(const std::array<BurstRowWindows, 3>& rows);

// Moves every row's windows to the positions of its slot (size, z-order and activation kept).
void MoveBurstRows(const std::array<BurstRowWindows, 3>& rows, const DtmLib::ItemValueResultCollection& results,
                   const BurstRowSlotTable& slots = kBurstRowSlots);

}  // namespace Wren
