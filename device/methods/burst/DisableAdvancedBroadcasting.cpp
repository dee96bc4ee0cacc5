#include "device/methods/burst/DisableAdvancedBroadcasting.h"

#include "DtmLib/logging/BlockEntryLog.h"

IMPLEMENT_DYNCREATE(DisableAdvancedBroadcasting, CWrenRev1DtmMethodPage)

DisableAdvancedBroadcasting::DisableAdvancedBroadcasting() : CWrenRev1DtmMethodPage(kDialogId) {}

BOOL DisableAdvancedBroadcasting::OnInitDialog()
{
    DtmLib::DtmPropertyPage::OnInitDialog();
    if (m_hWnd != nullptr) ::CheckRadioButton(m_hWnd, kKeep, kDisable, kKeep);
    return TRUE;
}

int DisableAdvancedBroadcasting::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("DisableAdvancedBroadcasting::HandleOKBtnClick");
    const int selected = m_hWnd != nullptr ? GetCheckedRadioButton(kKeep, kDisable) : 0;
    if (selected == kKeep || selected == kDisable)
        SetMethodValue(DtmLib::ItemValue(L"notOptimized", IntValue(selected == kDisable ? 1 : 0)));
    return GoToNextPage();
}
