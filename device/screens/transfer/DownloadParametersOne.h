#pragma once
// DownloadParametersOne: the first download page: the three burst messages, range values,
// sensor, display, units, write protection, HART address and wireless settings in 18 download
// groups. The burst messages' update periods are shown in seconds while the device holds units
// of 1/32 ms (device/model/UpdatePeriods.h); an entry that does not convert is refused with the invalid-data
// warning and the control shows its previous value again.
//
// User-interface thread only.

#include "device/screens/transfer/DownloadParametersPage.h"

#include "DtmLib/navigation/DtmGroupBox.h"

#include <span>

namespace Wren {

inline constexpr UINT kDownloadParametersOneTemplate = 9785;
inline constexpr unsigned short kDownloadParametersOneHeight = 1030;
inline constexpr int kDownloadNoneButtonOne = 1282;

// The page's groups, ascending by check box (6029 to 6046).
std::span<const DownloadGroup> DownloadParametersOneGroups();

class DownloadParametersOne : public DownloadParametersPage {
    DECLARE_DYNCREATE(DownloadParametersOne)

public:
    DownloadParametersOne();
    ~DownloadParametersOne() override;

    // DtmUIBase
    void ProcessReadResponse(DtmLib::ItemValueResultCollection& results) override;
    void CollectionHotItems(DtmLib::ItemValueCollection& values) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    // Shows the invalid-data warning for the item and its previous value in its controls.
    void RefusePeriod(const std::wstring& item);

    DtmGroupBox m_burstMessage1Box;  // 6051
    DtmGroupBox m_burstMessage2Box;  // 6052
    DtmGroupBox m_burstMessage3Box;  // 6053
    DtmGroupBox m_displayModeBox;    // 1326
    DtmGroupBox m_digitalUnitsBox;   // 1327
    DtmGroupBox m_sensorBox;         // 6054
    DtmGroupBox m_joinKeysBox;       // 1325
    DtmGroupBox m_rangeValueBox;     // 1280

    DECLARE_MESSAGE_MAP()
};

}  // namespace Wren
