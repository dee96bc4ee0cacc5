#pragma once
// The start of the wizards that configure the device: before their first page they read write
// protection and lock from the device; a write-protected or locked device cannot be configured
// and a page says why; a read that fails ends the method on the abort page with its reason.
// Also the wizard's own abort (before a page can abort for it): the description of a status on
// the abort page.

#include "device/methods/CWrenRev1DtmMethodPage.h"

#include "DtmLib/method/DtmMethodWizard.h"

#include <string>

namespace Wren {

// Gives the abort page the description of the status (and `nextPage` when not empty) and
// activates it; false, nothing activated, when the wizard has no such page.
bool ShowWizardAbortPage(DtmLib::DtmMethodWizard& wizard, DtmLib::StatusCode status,
                         const wchar_t* abortPage = kAbortOnErrorPage, const std::wstring& nextPage = {});
// As ShowWizardAbortPage on "AbortOnError", the description after the text of the key (what
// could not be done, as "The display mode could not be read...").
bool ShowWizardRefusalPage(DtmLib::DtmMethodWizard& wizard, const wchar_t* textKey, DtmLib::StatusCode status);

// Reads the items of the features "IsWriteProtected" and "IsDeviceLockEnabled" from the device,
// then activates the page that names the first feature met (write protection first); a read that
// fails shows its reason on the abort page instead (the end page of the method when the wizard
// has no abort page). True when a page was activated: the method goes no further.
bool ShowProtectionPage(DtmLib::DtmMethodWizard& wizard, const wchar_t* writeProtectedPage = L"DtmMethodMessage",
                        const wchar_t* lockedPage = L"HartLockMessage", const wchar_t* abortPage = kAbortOnErrorPage);

}  // namespace Wren
