/*
 * Opens the sensor calibration by letting the status check and then the protection check each put
 * up a page of its own, and goes to the choice of calibration type only when neither did. On
 * release it hands over to the shared clean-up of the trim settings.
 */
#include "device/methods/trim/CalibrateSensorWizard.h"

#include "device/methods/common/WizardStart.h"
#include "device/methods/trim/TrimAbortPages.h"
#include "device/methods/trim/TrimGraph.h"
#include "device/methods/trim/TrimMethodPage.h"

#include "DtmLib/gui/DtmGui.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include <cstdint>

IMPLEMENT_DYNCREATE(CalibrateSensorWizard, DtmLib::DtmMethodWizard)

int CalibrateSensorWizard::MethodId() const { return static_cast<std::int16_t>(functionId); }

BOOL CalibrateSensorWizard::OnInitDialog()
{
    DTM_SCOPE_TRACE("CalibrateSensorWizard::OnInitDialog");
    DtmLib::DtmMethodWizard::OnInitDialog();
    if (readWrite == nullptr) return FALSE;
    // 0 means the start is over; going on would put another page over the one that tells why.
    if (Wren::Trim::CheckStartStatus(*this, *readWrite) == 0) return FALSE;
    if (!Wren::ShowProtectionPage(*this, Wren::Trim::kDtmMethodMessage, Wren::Trim::kHartLockMessage)) {
        SetActivePageByName(Wren::Trim::kSelectCalibrationType);
    }
    return FALSE;
}

bool CalibrateSensorWizard::PrepareToRelease()
{
    Wren::Trim::SwitchOffSettingsOnRelease(*this);
    return true;
}
