#pragma once
// The Sensor screen: its dialog template's group boxes bound, reads through the device screen page
// base; a read with a new sensor type first rebuilds the units and connection lists.
//
// User-interface thread only.

#include "device/screens/CWrenRev1DtmPropertyPage.h"

#include "device/screens/ScreenReadHandling.h"

#include "DtmLib/navigation/DtmGroupBox.h"

namespace Wren {

inline constexpr UINT kSensorTemplate = 9753;

class Sensor : public CWrenRev1DtmPropertyPage {
    DECLARE_DYNCREATE(Sensor)

public:
    Sensor();
    ~Sensor() override;

    BOOL OnInitDialog() override;

    // DtmUIBase
    void ProcessReadResponse(DtmLib::ItemValueResultCollection& results) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    SensorTypeWatch m_sensorType;
    DtmGroupBox m_setupBox;           // 1050 "Setup"
    DtmGroupBox m_sensorLimitsBox;    // 1041 "Sensor Limits"
    DtmGroupBox m_configurationsBox;  // 5052 "Configurations"
    DtmGroupBox m_measurementBox;     // 1044 "Measurement"
};

}  // namespace Wren
