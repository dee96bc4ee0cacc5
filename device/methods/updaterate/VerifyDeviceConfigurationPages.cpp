/*
 * Puts a two-button question and turns the answer into method values for the page that writes the
 * change. Both concrete pages share this code and differ only in the dialog, button ids and flag
 * they hand to the base constructor. Next stores the answer first and activates the changing page
 * last, so that flag and message are in place when it opens.
 */
#include "device/methods/updaterate/VerifyDeviceConfigurationPages.h"

#include "device/methods/updaterate/UpdateRateNames.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/method/DtmMethodWizard.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(VerifyDeviceConfigurationPage, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(VerifyDeviceConfigurationPage1, VerifyDeviceConfigurationPage)
IMPLEMENT_DYNCREATE(VerifyDeviceConfigurationPage2, VerifyDeviceConfigurationPage)

VerifyDeviceConfigurationPage::VerifyDeviceConfigurationPage(UINT dialogId, int keep, int change, int keepFlag)
    : CWrenRev1DtmMethodPage(dialogId), _Keep(keep), _Change(change), _KeepFlag(keepFlag)
{}

BOOL VerifyDeviceConfigurationPage::OnInitDialog()
{
    DtmLib::DtmPropertyPage::OnInitDialog();
    // CheckRadioButton takes the lowest and highest id of the group, and the keep button has the
    // higher id on both pages (6069 against 6068), hence min and max.
    if (m_hWnd != nullptr) ::CheckRadioButton(m_hWnd, std::min(_Keep, _Change), std::max(_Keep, _Change), _Keep);
    return TRUE;
}

int VerifyDeviceConfigurationPage::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("VerifyDeviceConfigurationPage::HandleOKBtnClick");
    const bool keep = m_hWnd != nullptr && ::IsDlgButtonChecked(m_hWnd, _Keep) == BST_CHECKED;
    const bool change = m_hWnd != nullptr && ::IsDlgButtonChecked(m_hWnd, _Change) == BST_CHECKED;
    std::wstring key;
    DtmLib::DtmMethodWizard* wizard = GetWizard();
    if (keep || change) {
        const int flag = keep ? _KeepFlag : 1 - _KeepFlag;
        if (wizard != nullptr) {
            wizard->SetMethodValue(DtmLib::ItemValue(UpdateRate::kOptimizedFlag, IntValue(flag)));
            if (change) wizard->SetMethodValue(DtmLib::ItemValue(UpdateRate::kNeedChanges, IntValue(1)));
        }
        key = keep ? L"changing_burst_rate_please_label" : L"changing_burst_configuration_this_label";
    }
    DtmLib::DtmMethodPage* changing = GetPageByName(UpdateRate::kChangingPage);
    if (changing == nullptr) return 0;
    // With neither button checked no flag is stored, and the message is emptied so that an earlier
    // one does not remain.
    if (key.empty()) {
        changing->SetMessage(L"");
    } else {
        changing->SetLocalizedMessage(key);
    }
    ActivatePage(UpdateRate::kChangingPage);
    return 0;
}
