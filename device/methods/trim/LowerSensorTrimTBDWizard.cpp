/*
 * Starts a lower or upper sensor trim through the device status, the protection state and the
 * trim's own start check, in that order. Each step runs only if the one before let the start go
 * on.
 */
#include "device/methods/trim/LowerSensorTrimTBDWizard.h"

#include "device/methods/common/WizardStart.h"
#include "device/methods/trim/TrimAbortPages.h"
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
    if (Wren::Trim::CheckStartStatus(*this, *readWrite) == 0) return FALSE;
    // A protection page shown here must stay in front, so the start check is not run after it.
    if (Wren::ShowProtectionPage(*this, Wren::Trim::kWriteLockEnabled, Wren::Trim::kHartLockEnabled)) return FALSE;
    // Only a result of 1 is reported as TRUE; any other counts as not started.
    return Wren::Trim::StartTrim(*this, MethodId(), *readWrite) == 1 ? TRUE : FALSE;
}

bool LowerSensorTrimTBDWizard::PrepareToRelease()
{
    Wren::Trim::SwitchOffSettingsOnRelease(*this);
    return true;
}
