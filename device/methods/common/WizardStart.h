#pragma once
// The check every configuring wizard makes before its first page: a write-protected or locked
// device cannot be configured, and a page says why.

#include "DtmLib/method/DtmMethodWizard.h"

namespace Wren {

// Reads the features "IsWriteProtected" and "IsDeviceLockEnabled" and activates the page that
// names the first one met; true when such a page was activated (the method goes no further).
bool ShowProtectionPage(DtmLib::DtmMethodWizard& wizard, const wchar_t* writeProtectedPage = L"DtmMethodMessage",
                        const wchar_t* lockedPage = L"HartLockMessage");

}  // namespace Wren
