#pragma once
// The Wireless screen: its dialog template's group boxes bound, reads through the device screen page
// base; each read first moves the rows of the active burst messages to the top of the
// "Broadcast Information" area. A message button whose method needs the device stays disabled
// offline.
//
// User-interface thread only.

#include "device/screens/CWrenRev1DtmPropertyPage.h"

#include "device/screens/ScreenReadHandling.h"

#include "DtmLib/navigation/DtmGroupBox.h"

#include "platform/mfc/Afxwin.h"

namespace Wren {

inline constexpr UINT kWirelessTemplate = 5016;

// The windows of the burst-message rows, attached only to be moved.
class CView_message_1 : public CWnd {};
class CMsg_label_first : public CWnd {};
class CCompat_burst_cmd_2 : public CWnd {};

class Wireless : public CWrenRev1DtmPropertyPage {
    DECLARE_DYNCREATE(Wireless)

public:
    Wireless();
    ~Wireless() override;

    BOOL OnInitDialog() override;

    // DtmUIBase
    void ProcessReadResponse(DtmLib::ItemValueResultCollection& results) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    DtmGroupBox m_wirelessNetworkBox;           // 5040 "Wireless Network"
    DtmGroupBox m_broadcastInformation1041Box;  // 1041 "Broadcast Information"
    DtmGroupBox m_broadcastInformation1042Box;  // 1042 "Broadcast Information"
    DtmGroupBox m_broadcastInformation1043Box;  // 1043 "Broadcast Information"
    DtmGroupBox m_broadcastInformation1044Box;  // 1044 "Broadcast Information"
    CView_message_1 m_launchButtons[3];         // 5041, 5042, 5018
    CMsg_label_first m_rowLabels[3];            // 5035, 5036, 5039
    CCompat_burst_cmd_2 m_rowCombos[3];
    // The rows' places in this screen's template, row n in slot n.
    BurstRowSlotTable m_rowSlots{};
    std::array<BurstRowWindows, 3> Rows();  // 5024, 5038, 5037
};

}  // namespace Wren
