#pragma once
// The decisions the alert panels share, apart from their windows: the state of one alert from a
// read, the change rule that tells when a panel must lay its alerts out again, the column layout
// of the active alerts of one group, the scroll steps and the adjustments of the active panel's
// read results. Any thread; no state of its own.

#include "DtmLib/data/ItemCollections.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace DtmLib {
class Alert;
class DtmConfigurationHelper;
}  // namespace DtmLib

namespace Wren {

// An alert is active when its state is exactly 1.
inline constexpr int kAlertActive = 1;
// The alert-shown flag of the panels: set while an alert is active or has just gone out.
inline constexpr unsigned short kAlertShown = 0xFFFF;
// Pixels between two alert boxes, and the top of the first box in its group or container.
inline constexpr int kAlertBoxGap = 7;
inline constexpr int kAlertColumnTop = 30;

// Alert name -> state (1 or 0), ordered code unit by code unit.
using AlertStateMap = std::map<std::wstring, int>;

// The state of alert from results: the integer of its item when it has one (status not looked
// at), else the answer of the alert callback the module section names under the alert's name,
// bound in appPath. An item missing from the results, a value that is no integer, an alert
// without module entry and a callback that does not bind all give 0 (not active).
int EvaluateAlertState(const DtmLib::Alert& alert, const DtmLib::ItemValueResultCollection& results,
                       DtmLib::DtmConfigurationHelper* helper, const std::wstring& appPath, const char* who);

// False when the device did not give what the alert's state is computed from: the read of its
// item, or of one of its alert items, failed. Such an alert is not shown as active, and the panel
// says that alerts could not be read instead of claiming that none is active.
bool AlertWasRead(const DtmLib::Alert& alert, const DtmLib::ItemValueResultCollection& results);

// The outcome of the change rule for one alert.
struct AlertChange {
    bool shown = false;    // the alert-shown flag is to be set
    bool changed = false;  // the alert became active or went out
};

// Applies state to the alert's entries of the previous-state map and the group's current-state
// map (each then 1 or 0).
AlertChange ApplyAlertState(AlertStateMap& previous, AlertStateMap& current, const std::wstring& name, int state);

// Where one alert box of a column goes, in its group's coordinates.
struct AlertBoxPlace {
    std::wstring name;
    int y = 0;
    int height = 0;
};

struct AlertColumn {
    std::vector<AlertBoxPlace> shown;  // active alerts with a definition, in name order
    std::vector<std::wstring> hidden;  // alerts that are not active
    int height = kAlertColumnTop;      // the group's height: below the last box and its gap
};

// Lays out the active alerts of a current-state map in name order; heightOf gives an alert's
// box height, nothing for a name that is no alert of the group (passed over).
AlertColumn LayOutAlertColumn(const AlertStateMap& current,
                              const std::function<std::optional<int>(const std::wstring&)>& heightOf);

// The top of the group after one at top: below it and its gap when it shows a box, else the same
// top (a hidden group takes no room).
int NextGroupTop(int top, const AlertColumn& column);

// The step of a vertical scroll code, limited so that pos + step stays within 0..max.
int VerticalScrollStep(unsigned code, int thumb, int pos, int max, int page);
// delta limited to -pos..max - pos.
int ClampScrollDelta(int delta, int pos, int max);

// The active panel's adjustments of a response that rebuilt the layout: the alert 7 and 8
// pictures from their directions (both pictures present only), the five failure pictures set to
// 1, and the alert 5 and 6 directions as VT_INT values.
void AdjustAlertResults(DtmLib::ItemValueResultCollection& results);

}  // namespace Wren
