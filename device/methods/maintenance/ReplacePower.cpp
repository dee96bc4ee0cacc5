/*
 * Asks whether to reset the battery life and, if so, requests it with a single read whose status
 * picks the next page. Success leads to the battery life page, another status to an abort, and a
 * declined reset ends with nothing changed.
 */
#include "device/methods/maintenance/ReplacePower.h"

#include "device/methods/common/MessagePages.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

IMPLEMENT_DYNCREATE(ReplacePower, CWrenRev1DtmMethodPage)

namespace replace_power_detail {

// Reading this item triggers the reset, so it must not be added to an ordinary refresh of values.
constexpr wchar_t kResetBattery[] = L"reset_battery";
constexpr wchar_t kBatteryLifePage[] = L"BatteryLifeIndicator";

}  // namespace replace_power_detail

namespace ReplacePowerNames = replace_power_detail;

ReplacePower::ReplacePower() : CWrenRev1DtmMethodPage(kDialogId) {}

BOOL ReplacePower::OnInitDialog()
{
    DTM_SCOPE_TRACE("ReplacePower::OnInitDialog");
    (void)DtmLib::DtmPropertyPage::OnInitDialog();
    // Reset is preselected here, so OK without a further choice does reset.
    if (m_hWnd != nullptr) ::CheckRadioButton(m_hWnd, kReset, kDoNotReset, kReset);
    return TRUE;
}

int ReplacePower::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("ReplacePower::HandleOKBtnClick");
    // Without a window, or with the other button checked, nothing is sent.
    if (m_hWnd == nullptr || ::IsDlgButtonChecked(m_hWnd, kReset) != BST_CHECKED) {
        Wren::EndWithNothingChanged(*this);
        return 0;
    }
    DtmLib::ItemValueResult result;
    (void)ReadItem(ReplacePowerNames::kResetBattery, result);
    if (result.GetStatus().IsSuccess()) {
        ActivatePage(ReplacePowerNames::kBatteryLifePage);
        return 0;
    }
    DTM_LOG_ERROR("ReplacePower::HandleOKBtnClick Read item Failed for reset_battery");
    // The device did not reset the battery life: the method ends on the refusal, never on the
    // page that tells of the reset.
    AbortOnRefusal(L"battery_life_not_reset_text", result.GetStatus());
    return 0;
}
