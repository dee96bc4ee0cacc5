#include "device/methods/common/WizardStart.h"

bool Wren::ShowProtectionPage(DtmLib::DtmMethodWizard& wizard, const wchar_t* writeProtectedPage,
                              const wchar_t* lockedPage)
{
    wizard.ReadItemList(L"IsWriteProtected,IsDeviceLockEnabled");
    if (wizard.IsFeatureEnabled(L"IsWriteProtected") == 1) {
        wizard.SetActivePageByName(writeProtectedPage);
        return true;
    }
    if (wizard.IsFeatureEnabled(L"IsDeviceLockEnabled") == 1) {
        wizard.SetActivePageByName(lockedPage);
        return true;
    }
    return false;
}
