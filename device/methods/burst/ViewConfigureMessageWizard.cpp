/*
 * Starts a method that configures a single burst message and opens directly on that message's view
 * page. OnInitDialog turns the method identifier into a message index, reads the matching burst
 * command through readWrite and stores both as method values before it selects the page. If the
 * read fails, the abort page is selected instead and the rest of the set-up is skipped.
 */
#include "device/methods/burst/ViewConfigureMessageWizard.h"

#include "device/methods/CWrenRev1DtmMethodPage.h"
#include "device/methods/burst/BurstNames.h"

#include "DtmLib/gui/DtmGui.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/automation/ComSupport.h"

#include <cstdint>

IMPLEMENT_DYNCREATE(ViewConfigureMessageWizard, DtmLib::DtmMethodWizard)

namespace {

struct ViewMethod {
    int methodId;
    int message;
};

constexpr ViewMethod kViewMethods[] = {{950, 0}, {970, 1}, {990, 2}};

}  // namespace

bool ViewConfigureMessageWizard::PrepareToRelease()
{
    DTM_SCOPE_TRACE("ViewConfigureMessageWizard::PrepareToRelease");
    PutBackOnRelease(*this);
    return true;
}

BOOL ViewConfigureMessageWizard::OnInitDialog()
{
    DTM_SCOPE_TRACE("ViewConfigureMessageWizard::OnInitDialog");
    // The pages exist only after the base set-up, the abort page included.
    DtmLib::DtmMethodWizard::OnInitDialog();
    // Only the low 16 bits count, taken as a signed number: a wider identifier of 0x103B6 would
    // match 950, which is 0x3B6.
    const int methodId = static_cast<std::int16_t>(functionId);
    int message = -1;
    for (const ViewMethod& entry : kViewMethods) {
        if (entry.methodId == methodId) message = entry.message;
    }
    // The abort page is already selected at this point, so the view page must not be selected over
    // it.
    if (ReadBurstCommandNumber(BurstNames::CommandItem(message)) == 0) return FALSE;
    // The index is stored as a byte, where -1 would turn into 255.
    const int index = message < 0 ? 0 : message;
    SetMethodValue(DtmLib::ItemValue(BurstNames::kMessageNumber, _variant_t(static_cast<BYTE>(index))));
    SetActivePageByName(BurstNames::ViewPage(message, false));
    return FALSE;
}

int ViewConfigureMessageWizard::ReadBurstCommandNumber(const std::wstring& itemName)
{
    DTM_SCOPE_TRACE("ViewConfigureMessageWizard::ReadBurstCommandNumber");
    // Starts out as a failure, so a missing readWrite or an empty name takes the error path
    // without any read.
    DtmLib::ItemValueResult result(itemName, DtmLib::kStatusFailure);
    if (readWrite != nullptr && !itemName.empty()) (void)readWrite->ReadItem(DtmLib::Item(itemName), result);
    if (!result.GetStatus().IsSuccess()) {
        DTM_LOG_ERROR(L"ViewConfigureMessageWizard::ReadBurstCommandNumber ReadItem failed for " + itemName);
        AbortOnErrorBroadCast(result.GetStatus());
        return 0;
    }
    SetMethodValue(
        DtmLib::ItemValue(BurstNames::kCommandNumber,
                          CWrenRev1DtmMethodPage::IntValue(CWrenRev1DtmMethodPage::AsInteger(result.GetValueRef()))));
    return 1;
}

void ViewConfigureMessageWizard::AbortOnErrorBroadCast(DtmLib::StatusCode status)
{
    // The cast gives null both for a missing page and for one of another class; the active page
    // then stays as it is.
    auto* page = dynamic_cast<CWrenRev1DtmMethodPage*>(GetPageByName(kAbortOnErrorBroadCastPage));
    if (page == nullptr) return;
    // The text is set before the page is selected, so it is in place when the page appears.
    CWrenRev1DtmMethodPage::SetAbortMessage(page, Wren::StatusDescription(*this, status));
    SetActivePageByName(kAbortOnErrorBroadCastPage);
}
