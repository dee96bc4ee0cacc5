#include "device/methods/trim/LowerSensorTrimTBDWizard.h"

#include "device/methods/common/WizardStart.h"
#include "device/methods/trim/TrimGraph.h"
#include "device/methods/trim/TrimMethodPage.h"

#include "DtmLib/gui/DtmGui.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include <cstdint>

IMPLEMENT_DYNCREATE(LowerSensorTrimTBDWizard, DtmLib::DtmMethodWizard)

int LowerSensorTrimTBDWizard::MethodId() const { return static_cast<std::int16_t>(functionId); }

BOOL LowerSensorTrimTBDWizard::OnInitDialog()
{
    DTM_SCOPE_TRACE("LowerSensorTrimTBDWizard::OnInitDialog");
    DtmLib::DtmMethodWizard::OnInitDialog();
    if (readWrite == nullptr) return FALSE;
    DtmLib::ItemValueResult status;
    const DtmLib::StatusCode read = readWrite->ReadItem(DtmLib::Item(Wren::Trim::kDeviceSpecificStatus0), status);
    if (read.GetCode() != 0) {
        DTM_LOG_ERROR("LowerSensorTrimTBDWizard::OnInitDialog Read failed");
        return FALSE;
    }
    if ((status.deviceStatus & Wren::Trim::kDeviceMalfunction) != 0) {
        SetActivePageByName(Wren::Trim::kAbortingDeviceStatus);
        return FALSE;
    }
    if (Wren::ShowProtectionPage(*this, Wren::Trim::kWriteLockEnabled, Wren::Trim::kHartLockEnabled)) return FALSE;
    return Wren::Trim::StartTrim(*this, MethodId(), *readWrite) == 1 ? TRUE : FALSE;
}
