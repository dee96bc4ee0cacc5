#pragma once
// The Radio screen: its dialog template's group boxes bound, reads through the device screen page
// base.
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

protected:
    void DoDataExchange(CDataExchange* dx) override;

    DtmGroupBox m_radioInformationBox;  // 5031 "Radio Information"
};

}  // namespace Wren
