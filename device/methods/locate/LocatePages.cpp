#include "device/methods/locate/LocatePages.h"

#include "DtmLib/logging/BlockEntryLog.h"

IMPLEMENT_DYNCREATE(DeviceDisplayEnabled, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(DeviceContinueDisplay, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(StopFindingDevice, CWrenRev1DtmMethodPage)

namespace {

constexpr wchar_t kStopFindingDevice[] = L"StopFindingDevice";
constexpr wchar_t kLocateItem[] = L"locate_device_local";

}  // namespace

BOOL DeviceDisplayEnabled::OnSetActive()
{
    UpdateButtons();
    StartPageTimer();
    DtmLib::DtmPropertyPage::OnSetActive();
    return TRUE;
}

int DeviceDisplayEnabled::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("DeviceDisplayEnabled::HandleOKBtnClick");
    AddAbortMethod(kStopFindingDevice, true);
    ActivatePage(L"DeviceContinueDisplay");
    return 0;
}

BOOL DeviceContinueDisplay::OnInitDialog()
{
    _WndHandle = m_hWnd;
    ShowMessageText(_Message);
    DtmLib::DtmPropertyPage::OnInitDialog();
    return TRUE;
}

BOOL DeviceContinueDisplay::OnSetActive()
{
    DTM_SCOPE_TRACE("DeviceContinueDisplay::OnSetActive");
    UpdateButtons();
    StartPageTimer();
    DtmLib::DtmPropertyPage::OnSetActive();
    DtmLib::ItemValueResult result;
    (void)ReadItem(kLocateItem, result);
    SetButtonEnabled(DtmLib::kMethodOkButton, false);
    return TRUE;
}

void DeviceContinueDisplay::OnTimer(UINT_PTR timerId)
{
    DTM_SCOPE_TRACE("DeviceContinueDisplay::OnTimer");
    if (HandleRetryTimer(timerId)) return;
    ::KillTimer(m_hWnd, timerId);
    DtmLib::ItemValueResult result;
    (void)CancellableReadItem(kLocateItem, result);
    const std::uint32_t status = result.GetStatus().GetCode();
    if (status == kStatusUnableToSquawk) {
        // The locate has ended: nothing is left to stop, and the end page is final when shown.
        RemoveAbortMethod(kStopFindingDevice);
        ActivatePage(L"DeviceFound");
    } else if (status == kStatusAccessRestricted) {
        ActivatePage(L"AccessRestricted");
    } else {
        StartPageTimer();
    }
}

BOOL StopFindingDevice::OnSetActive()
{
    ActivateMessagePage();
    SetButtonEnabled(DtmLib::kMethodCancelButton, false);
    return TRUE;
}

int StopFindingDevice::HandleOKBtnClick()
{
    ActivatePage(DtmLib::kMethodCompletePage);
    return 0;
}
