#include "device/methods/datahistory/DataHistoryNames.h"

#include "DtmLib/method/DtmMethodPage.h"

namespace Wren::DataHistory {

bool ShowDeviceRefusal(DtmLib::DtmMethodPage& page, DtmLib::StatusCode status)
{
    const wchar_t* message = status == kTransmitterSpecificError ? kTransmitterSpecificErrorMessage
                             : status == kAccessRestricted       ? kAccessRestrictedMessage
                                                                 : nullptr;
    if (message == nullptr) return false;
    if (DtmLib::DtmMethodPage* errorPage = page.GetPageByName(kErrorPage)) {
        errorPage->SetMessage(message);
        errorPage->SetNextPage(DtmLib::kMethodCancelPage);
        page.ActivatePage(kErrorPage);
    }
    return true;
}

}  // namespace Wren::DataHistory
