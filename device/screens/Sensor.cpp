/*
 * Binds the Sensor screen's group boxes and passes a read to the page base once the units and
 * connection lists match the sensor type it carries.
 */
#include "device/screens/Sensor.h"

namespace Wren {

IMPLEMENT_DYNCREATE(Sensor, CWrenRev1DtmPropertyPage)

Sensor::Sensor() : CWrenRev1DtmPropertyPage(kSensorTemplate) {}

Sensor::~Sensor() = default;

void Sensor::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, 1050, m_setupBox);
    DDX_Control(dx, 1041, m_sensorLimitsBox);
    DDX_Control(dx, 5052, m_configurationsBox);
    DDX_Control(dx, 1044, m_measurementBox);
}

BOOL Sensor::OnInitDialog()
{
    static_cast<void>(CWrenRev1DtmPropertyPage::OnInitDialog());
    return TRUE;
}

void Sensor::ProcessReadResponse(DtmLib::ItemValueResultCollection& results)
{
    // Without its two combo boxes the screen takes no read at all.
    if (!RefreshSensorLists(*this, m_sensorType, results)) return;
    // Comes after the rebuild, so the base's handling of the values meets lists that already fit
    // the type.
    CWrenRev1DtmPropertyPage::ProcessReadResponse(results);
}

}  // namespace Wren
