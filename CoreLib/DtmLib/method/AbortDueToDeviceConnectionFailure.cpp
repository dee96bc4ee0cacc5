/*
 * Disables Cancel, labels OK "Finish" and adds the remark about the device to the template's text
 * when the page is shown. The template id and the label's id and text key are shared by the whole
 * process, so they can be set before a page exists. The label is rewritten only if SetStays gave
 * text before OnSetActive runs.
 */
#include "DtmLib/method/AbortDueToDeviceConnectionFailure.h"

#include "DtmLib/page/PageOwner.h"

#include "platform/runtime/MissingNames.h"

#include <atomic>
#include <mutex>

namespace DtmLib {

IMPLEMENT_DYNCREATE(AbortDueToDeviceConnectionFailure, DtmMethodPage)

namespace {
std::atomic<int> g_dialogTemplateId{-1};

struct MessageControl {
    std::mutex lock;
    int id = -1;
    std::wstring textKey;
};

MessageControl& Message()
{
    static MessageControl message;
    return message;
}
}  // namespace

AbortDueToDeviceConnectionFailure::AbortDueToDeviceConnectionFailure()
{
    const int dialogTemplateId = g_dialogTemplateId.load();
    // An id of 0 or below leaves the page without a template.
    if (dialogTemplateId > 0) Construct(static_cast<UINT>(dialogTemplateId));
}

void AbortDueToDeviceConnectionFailure::SetDialogTemplateId(int dialogTemplateId)
{
    g_dialogTemplateId = dialogTemplateId;
}

int AbortDueToDeviceConnectionFailure::GetDialogTemplateId() { return g_dialogTemplateId.load(); }

void AbortDueToDeviceConnectionFailure::SetMessageControl(int controlId, std::wstring textKey)
{
    MessageControl& message = Message();
    const std::lock_guard<std::mutex> hold(message.lock);
    message.id = controlId;
    message.textKey = std::move(textKey);
}

BOOL AbortDueToDeviceConnectionFailure::OnSetActive()
{
    DtmMethodPage::OnSetActive();
    // Must follow the base call, whose UpdateButtons enables Cancel and labels OK "Next" on an
    // intermediate page.
    EnableButton(kMethodCancelButton, false);
    if (m_hWnd != nullptr) {
        if (const HWND ok = ::GetDlgItem(m_hWnd, kMethodOkButton)) ::SetWindowTextW(ok, L"Finish");
    }
    if (!_Stays.empty()) {
        int id = -1;
        std::wstring key;
        {
            // Copied under the lock, so that it is not held during the text lookup and the label
            // update.
            MessageControl& message = Message();
            const std::lock_guard<std::mutex> hold(message.lock);
            id = message.id;
            key = message.textKey;
        }
        if (id > 0) {
            // Translated already: the label looks the text up once more and keeps it.
            const std::wstring text = std::wstring(GetLocalizedString(key).GetString()) + L"\n\n" + _Stays;
            wren::NoteProbedName(L"text", text);
            (void)SetDtmDataControlName(id, text);
        }
    }
    return TRUE;
}

void AbortDueToDeviceConnectionFailure::OnBtnOk()
{
    // Closes through the GUI object, bypassing the base class's step and abort handling.
    if (_DtmGui != nullptr) _DtmGui->Close();
}

}  // namespace DtmLib
