/*
 * Runs the start and the end of the method. The start checks the protection first, then marks the
 * method and opens the first page, so a refused device gets neither mark nor page; the release
 * puts back unfinished writes before it warns of changes that stay.
 */
#include "device/methods/burst/AdvancedBroadcastingWizard.h"

#include "device/methods/burst/BurstNames.h"
#include "device/methods/burst/BurstWrites.h"
#include "device/methods/common/WizardStart.h"

#include "DtmLib/logging/BlockEntryLog.h"

#include "platform/automation/ComSupport.h"

#include <cstdint>

IMPLEMENT_DYNCREATE(AdvancedBroadcastingWizard, DtmLib::DtmMethodWizard)

namespace {

constexpr int kAdvancedBroadcastingMethods[] = {1037, 4000};

}  // namespace

bool AdvancedBroadcastingWizard::PrepareToRelease()
{
    DTM_SCOPE_TRACE("AdvancedBroadcastingWizard::PrepareToRelease");
    PutBackOnRelease(*this);
    BurstWrites::WarnKeptChangesOnRelease(*this);
    return true;
}

BOOL AdvancedBroadcastingWizard::OnInitDialog()
{
    DTM_SCOPE_TRACE("AdvancedBroadcastingWizard::OnInitDialog");
    (void)DtmLib::DtmMethodWizard::OnInitDialog();
    if (Wren::ShowProtectionPage(*this, L"DtmMethodMessageBroadCast", L"HartLockMessageBroadCast",
                                 kAbortOnErrorBroadCastPage))
        return FALSE;
    // Keeps the low 16 bits of the function identifier, read as signed: 66573 (65536 + 1037) gives
    // 1037.
    const int methodId = static_cast<std::int16_t>(functionId);
    for (int id : kAdvancedBroadcastingMethods) {
        if (id == methodId)
            SetMethodValue(DtmLib::ItemValue(BurstNames::kMethodType, _variant_t(BurstNames::kAdvancedBroadcasting)));
    }
    SetActivePageByName(BurstNames::kSelectConfigureMessage);
    return TRUE;
}
