/*
 * Decides whether a configuring method may start, and shows a wizard's failure on a page when it
 * may not. Both abort functions go through ShowAbortText, which fills the page before activating
 * it. ShowProtectionPage adds the fresh read of protection and lock and uses the same route when
 * that read fails.
 */
#include "device/methods/common/WizardStart.h"

#include "DtmLib/logging/DtmLogger.h"

#include "platform/automation/Bstr.h"
#include "platform/automation/ComBstr.h"
#include "platform/automation/WideFormat.h"

namespace {

// The message is the key's text, a space and the status description; with no key, no DTM or an
// empty text it is the description alone. An empty next page keeps the one the page already has.
bool ShowAbortText(DtmLib::DtmMethodWizard& wizard, const wchar_t* textKey, DtmLib::StatusCode status,
                   const wchar_t* abortPage, const std::wstring& nextPage)
{
    // The cast also gives null for a page of another class, which is then treated like a missing
    // page.
    auto* page = dynamic_cast<CWrenRev1DtmMethodPage*>(wizard.GetPageByName(abortPage));
    if (page == nullptr) {
        DTM_LOG_ERROR(std::wstring(L"ShowWizardAbortPage no page ") + abortPage);
        return false;
    }
    CComBSTR text;
    if (wizard.genericDtm && textKey != nullptr) (void)wizard.genericDtm->GetString(CComBSTR(textKey), &text);
    std::wstring message = wren::BstrToWString(text);
    if (!message.empty()) message += L" ";
    CWrenRev1DtmMethodPage::SetAbortMessage(page, message + Wren::StatusDescription(wizard, status));
    if (!nextPage.empty()) page->SetNextPage(nextPage);
    wizard.SetActivePageByName(abortPage);
    return true;
}

}  // namespace

bool Wren::ShowWizardAbortPage(DtmLib::DtmMethodWizard& wizard, DtmLib::StatusCode status, const wchar_t* abortPage,
                               const std::wstring& nextPage)
{
    return ShowAbortText(wizard, nullptr, status, abortPage, nextPage);
}

bool Wren::ShowWizardRefusalPage(DtmLib::DtmMethodWizard& wizard, const wchar_t* textKey, DtmLib::StatusCode status)
{
    return ShowAbortText(wizard, textKey, status, kAbortOnErrorPage, {});
}

bool Wren::ShowProtectionPage(DtmLib::DtmMethodWizard& wizard, const wchar_t* writeProtectedPage,
                              const wchar_t* lockedPage, const wchar_t* abortPage)
{
    // The read comes before the feature tests so that they judge the device's present state.
    const DtmLib::StatusCode read = wizard.ReadItemList(L"IsWriteProtected,IsDeviceLockEnabled");
    if (!read.IsSuccess()) {
        // Unknown protection is no permission: the method does not start.
        DTM_LOG_ERROR(
            FormatWide(L"ShowProtectionPage write protection and lock not read, status 0x%08X", read.GetCode()));
        // Without an abort page the cancel page is shown; true is returned either way, so the
        // method cannot start on an unknown state.
        if (!ShowWizardAbortPage(wizard, read, abortPage)) wizard.SetActivePageByName(DtmLib::kMethodCancelPage);
        return true;
    }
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
