#pragma once
// DownloadParametersTwo: the second download page: the status masks, process alerts 5 to 8,
// event notification and trend settings in 19 download groups. Values are shown and written as
// the items hold them.
//
// User-interface thread only.

#include "device/screens/transfer/DownloadParametersPage.h"

#include "DtmLib/navigation/DtmGroupBox.h"

#include <array>
#include <span>

namespace Wren {

inline constexpr UINT kDownloadParametersTwoTemplate = 9787;
inline constexpr unsigned short kDownloadParametersTwoHeight = 1100;
inline constexpr int kDownloadNoneButtonTwo = 1092;

// The page's groups, ascending by check box (5070 to 5088).
std::span<const DownloadGroup> DownloadParametersTwoGroups();

class DownloadParametersTwo : public DownloadParametersPage {
    DECLARE_DYNCREATE(DownloadParametersTwo)

public:
    DownloadParametersTwo();
    ~DownloadParametersTwo() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    // "Event Notification", the thirteen masks, the four alarms, "Event Number", "Trend".
    std::array<DtmGroupBox, 20> m_groupBoxes;

    DECLARE_MESSAGE_MAP()
};

}  // namespace Wren
