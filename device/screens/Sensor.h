#pragma once
// The Sensor screen: its dialog template's group boxes bound, reads through the device screen page
// base.
//
// User-interface thread only.

#include "device/screens/CWrenRev1DtmPropertyPage.h"

#include "DtmLib/navigation/DtmGroupBox.h"

namespace Wren {

inline constexpr UINT kSensorTemplate = 9753;

class Sensor : public CWrenRev1DtmPropertyPage {
    DECLARE_DYNCREATE(Sensor)

public:
    Sensor();
    ~Sensor() override;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    DtmGroupBox m_setupBox;           // 1050 "Setup"
    DtmGroupBox m_sensorLimitsBox;    // 1041 "Sensor Limits"
    DtmGroupBox m_configurationsBox;  // 5052 "Configurations"
    DtmGroupBox m_measurementBox;     // 1044 "Measurement"
};

}  // namespace Wren
