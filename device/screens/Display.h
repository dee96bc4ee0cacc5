#pragma once
// The Display screen: its dialog template's group boxes bound, reads through the device screen page
// base; each read first shows, enables or hides the display options by the sensor type.
//
// User-interface thread only.

#include "device/screens/CWrenRev1DtmPropertyPage.h"

#include "DtmLib/navigation/DtmGroupBox.h"

namespace Wren {

inline constexpr UINT kDisplayTemplate = 5019;

class Display : public CWrenRev1DtmPropertyPage {
    DECLARE_DYNCREATE(Display)

public:
    Display();
    ~Display() override;

    BOOL OnInitDialog() override;

    // DtmUIBase
    void ProcessReadResponse(DtmLib::ItemValueResultCollection& results) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    DtmGroupBox m_displayOptionsBox;  // 1051 "Display Options"
};

}  // namespace Wren
