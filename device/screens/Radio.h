#pragma once
// The Radio screen: its dialog template's group boxes bound, reads through the device screen page
// base; before each read reaches its controls it stores the radio's MAC address text as
// "variable_mac_add".
//
// User-interface thread only.

#include "device/screens/CWrenRev1DtmPropertyPage.h"

#include "DtmLib/navigation/DtmGroupBox.h"

namespace Wren {

inline constexpr UINT kRadioTemplate = 5008;

class Radio : public CWrenRev1DtmPropertyPage {
    DECLARE_DYNCREATE(Radio)

public:
    Radio();
    ~Radio() override;

    BOOL OnInitDialog() override;

    // DtmUIBase
    void PreProcessReadResponse(DtmLib::ItemValueResultCollection& results) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    DtmGroupBox m_radioInformationBox;  // 5031 "Radio Information"
};

}  // namespace Wren
