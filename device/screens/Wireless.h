#pragma once
// The Wireless screen: its dialog template's group boxes bound, reads through the device screen page
// base.
//
// User-interface thread only.

#include "device/screens/CWrenRev1DtmPropertyPage.h"

#include "DtmLib/navigation/DtmGroupBox.h"

namespace Wren {

inline constexpr UINT kWirelessTemplate = 5016;

class Wireless : public CWrenRev1DtmPropertyPage {
    DECLARE_DYNCREATE(Wireless)

public:
    Wireless();
    ~Wireless() override;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    DtmGroupBox m_wirelessNetworkBox;           // 5040 "Wireless Network"
    DtmGroupBox m_broadcastInformation1041Box;  // 1041 "Broadcast Information"
    DtmGroupBox m_broadcastInformation1042Box;  // 1042 "Broadcast Information"
    DtmGroupBox m_broadcastInformation1043Box;  // 1043 "Broadcast Information"
    DtmGroupBox m_broadcastInformation1044Box;  // 1044 "Broadcast Information"
};

}  // namespace Wren
