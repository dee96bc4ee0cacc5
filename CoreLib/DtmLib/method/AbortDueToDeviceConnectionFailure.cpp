#include "DtmLib/method/AbortDueToDeviceConnectionFailure.h"

#include "DtmLib/page/PageOwner.h"

#include <atomic>

namespace DtmLib {

IMPLEMENT_DYNCREATE(AbortDueToDeviceConnectionFailure, DtmMethodPage)

namespace {
std::atomic<int> g_dialogTemplateId{-1};
}  // namespace

AbortDueToDeviceConnectionFailure::AbortDueToDeviceConnectionFailure()
{
    const int dialogTemplateId = g_dialogTemplateId.load();
    if (dialogTemplateId > 0) Construct(static_cast<UINT>(dialogTemplateId));
}

void AbortDueToDeviceConnectionFailure::SetDialogTemplateId(int dialogTemplateId)
{
    g_dialogTemplateId = dialogTemplateId;
}

int AbortDueToDeviceConnectionFailure::GetDialogTemplateId() { return g_dialogTemplateId.load(); }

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
