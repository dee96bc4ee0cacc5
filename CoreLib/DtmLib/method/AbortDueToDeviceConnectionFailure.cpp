#include "DtmLib/method/AbortDueToDeviceConnectionFailure.h"

#include "DtmLib/page/PageOwner.h"

namespace DtmLib {

IMPLEMENT_DYNCREATE(AbortDueToDeviceConnectionFailure, DtmMethodPage)

BOOL AbortDueToDeviceConnectionFailure::OnSetActive()
{
    DtmMethodPage::OnSetActive();
    EnableButton(kMethodCancelButton, false);
    if (m_hWnd != nullptr) {
        if (const HWND ok = ::GetDlgItem(m_hWnd, kMethodOkButton)) ::SetWindowTextW(ok, L"Finish");
    }
    return TRUE;
}

void AbortDueToDeviceConnectionFailure::OnBtnOk()
{
    if (_DtmGui != nullptr) _DtmGui->Close();
}

}  // namespace DtmLib
