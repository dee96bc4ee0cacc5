/*
 * Decides at the start which page the update-rate method opens on. OnInitDialog checks the
 * protection, then CheckBurstConfiguration reads the burst set-up and sorts it into optimized,
 * generic or neither; for the first two, ReadUpdateRateMethod stores the choice that matches the
 * current period. The reads go through ReadAll, which opens the abort page itself on failure, so a
 * false result means that another page is already showing. The findings are passed on to the pages
 * as method values.
 */
#include "device/methods/updaterate/ConfigureUpdateRateWizard.h"

#include "device/methods/CWrenRev1DtmMethodPage.h"
#include "device/methods/burst/BurstNames.h"
#include "device/methods/common/WizardStart.h"
#include "device/methods/updaterate/UpdateRateNames.h"

#include "DtmLib/gui/DtmGui.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/automation/Bstr.h"
#include "platform/automation/ComBstr.h"
#include "platform/automation/WideFormat.h"

IMPLEMENT_DYNCREATE(ConfigureUpdateRateWizard, DtmLib::DtmMethodWizard)

namespace {

// The 0 for a missing item is only a fallback: ReadAll has already treated an item without a
// result as a failure.
int ResultInt(DtmLib::ItemValueResultCollection& results, const wchar_t* name)
{
    return results.Contains(name) ? CWrenRev1DtmMethodPage::AsInteger(results[name].GetValueRef()) : 0;
}

DtmLib::ItemCollection RateItems(std::initializer_list<const wchar_t*> names)
{
    DtmLib::ItemCollection items;
    for (const wchar_t* name : names) items.Add(DtmLib::Item(name));
    return items;
}

}  // namespace

BOOL ConfigureUpdateRateWizard::OnInitDialog()
{
    DTM_SCOPE_TRACE("ConfigureUpdateRateWizard::OnInitDialog");
    (void)DtmLib::DtmMethodWizard::OnInitDialog();
    // True means that a protection page is showing, so the burst set-up is not read at all.
    if (Wren::ShowProtectionPage(*this, L"DtmMethodMessageBroadCast", L"HartLockMessageBroadCast",
                                 kAbortOnErrorBroadCastPage))
        return FALSE;
    // On false the abort page or the advanced page has been chosen already, and the choice page
    // must not replace it.
    if (CheckBurstConfiguration()) SetActivePageByName(UpdateRate::kChoicePage);
    return FALSE;
}

// The writing page forgets the journal when its change is complete, so after a finished change
// this puts nothing back.
bool ConfigureUpdateRateWizard::PrepareToRelease()
{
    DTM_SCOPE_TRACE("ConfigureUpdateRateWizard::PrepareToRelease");
    PutBackOnRelease(*this);
    return true;
}

void ConfigureUpdateRateWizard::AbortOnErrorBroadCast(DtmLib::StatusCode status)
{
    DTM_LOG_ERROR(FormatWide(L"ConfigureUpdateRateWizard read failed 0x%08X", status.GetCode()));
    // Raises a _com_error, so the call does not return to ReadAll in this case.
    if (!genericDtm) _com_issue_error(E_POINTER);
    auto* page = dynamic_cast<CWrenRev1DtmMethodPage*>(GetPageByName(kAbortOnErrorBroadCastPage));
    if (page == nullptr) return;
    // The next page and the message are set before the page becomes active.
    page->SetNextPage(UpdateRate::kCancelPage);
    CWrenRev1DtmMethodPage::SetAbortMessage(page, Wren::StatusDescription(*this, status));
    SetActivePageByName(kAbortOnErrorBroadCastPage);
}

// Merges three kinds of failure into one status, the first found winning: a bad item result, a
// request that failed as a whole, and an item without its result. With `errorsOnly` just the top
// bit counts: 0x0400000D passes there, but fails a strict read.
bool ConfigureUpdateRateWizard::ReadAll(DtmLib::ItemCollection& items, DtmLib::ItemValueResultCollection& results,
                                        bool errorsOnly)
{
    // Starts as a failure, so that a missing `readWrite` is reported like a failed read.
    DtmLib::StatusCode request = DtmLib::kStatusFailure;
    if (readWrite != nullptr) request = readWrite->ReadItems(items, results);
    DtmLib::StatusCode status;
    (void)CheckReadResults(results, &status);
    // A request that failed as a whole, or an item without its result, is a failed read too.
    if (status.IsSuccess() && !request.IsSuccess()) status = request;
    for (const DtmLib::Item& item : items) {
        if (status.IsSuccess() && !results.Contains(item.GetName())) status = DtmLib::kStatusFailure;
    }
    const bool failed = errorsOnly ? (status.GetCode() & 0x80000000u) != 0 : !status.IsSuccess();
    if (!failed) return true;
    AbortOnErrorBroadCast(status);
    return false;
}

// Compares the device with the two set-ups this method can write. These reads are strict, so even
// a warning ends on the abort page, because a doubtful value could lead to the wrong branch.
bool ConfigureUpdateRateWizard::CheckBurstConfiguration()
{
    DTM_SCOPE_TRACE("ConfigureUpdateRateWizard::CheckBurstConfiguration");
    SetMethodValue(DtmLib::ItemValue(UpdateRate::kNeedChanges, CWrenRev1DtmMethodPage::IntValue(0)));
    // The trigger mode of message 2 is not asked for: both set-ups need that message off.
    DtmLib::ItemCollection burst =
        RateItems({L"compat_burst_mode_0", L"compat_burst_cmd_0", L"compat_burst_trig_mode_0", L"compat_burst_mode_1",
                   L"compat_burst_cmd_1", L"compat_burst_trig_mode_1", L"compat_burst_mode_2"});
    DtmLib::ItemValueResultCollection results;
    if (!ReadAll(burst, results, false)) return false;
    // A read replaces the whole result collection: the control gets one of its own.
    DtmLib::ItemCollection control = RateItems({L"event_notification_control_n"});
    DtmLib::ItemValueResultCollection controlResults;
    if (!ReadAll(control, controlResults, false)) return false;

    const int mode0 = ResultInt(results, L"compat_burst_mode_0");
    const int mode1 = ResultInt(results, L"compat_burst_mode_1");
    const int mode2 = ResultInt(results, L"compat_burst_mode_2");
    const int command0 = ResultInt(results, L"compat_burst_cmd_0");
    const int command1 = ResultInt(results, L"compat_burst_cmd_1");
    const int trigger0 = ResultInt(results, L"compat_burst_trig_mode_0");
    const int trigger1 = ResultInt(results, L"compat_burst_trig_mode_1");
    const int events = ResultInt(controlResults, L"event_notification_control_n");
    // The two tests exclude each other through command 0, 178 against 9. Modes 2, 0, 0 with
    // command 178 and zero triggers and events are optimized; the same modes with command 9 match
    // neither, as the generic set-up also needs message 1 on, and go to the advanced page. Mode 0
    // must be exactly 2 here, while UpdateRate::IsOptimizedSetUp accepts any mode but 0.
    const bool optimized = mode0 == 2 && mode1 == 0 && mode2 == 0 && command0 == 178 && trigger0 == 0 && events == 0;
    const bool generic = mode0 == 2 && mode1 == 2 && mode2 == 0 && command0 == 9 && command1 == 48 && trigger0 == 0 &&
                         trigger1 == 0 && events == 0;
    SetMethodValue(DtmLib::ItemValue(UpdateRate::kOptimizedPresent, CWrenRev1DtmMethodPage::IntValue(optimized)));
    SetMethodValue(DtmLib::ItemValue(UpdateRate::kGenericPresent, CWrenRev1DtmMethodPage::IntValue(generic)));
    if (!optimized && !generic) {
        SetMethodValue(DtmLib::ItemValue(BurstNames::kMethodType, _variant_t(BurstNames::kAdvancedBroadcasting)));
        SetActivePageByName(UpdateRate::kAdvancedPage);
        // False because the advanced page is already chosen, not because a read failed.
        return false;
    }
    return ReadUpdateRateMethod();
}

// Reads the period strictly, since the choice is derived from it; for the four other items a
// warning is let through and only an error ends the method.
bool ConfigureUpdateRateWizard::ReadUpdateRateMethod()
{
    DTM_SCOPE_TRACE("ConfigureUpdateRateWizard::ReadUpdateRateMethod");
    DtmLib::ItemCollection period = RateItems({L"compat_update_per_0"});
    DtmLib::ItemValueResultCollection results;
    if (!ReadAll(period, results, false)) return false;
    DtmLib::ItemCollection others =
        RateItems({L"min_broadcast_update_period", L"lcd_operating_mode", L"my_power_source", L"power_mode"});
    DtmLib::ItemValueResultCollection otherResults;
    if (!ReadAll(others, otherResults, true)) return false;
    // The device's period is in 1/32 ms.
    const int choice = UpdateRate::ChoiceOfPeriod(ResultInt(results, L"compat_update_per_0"));
    // The result of this write is ignored: the method value set below carries the choice even when
    // the item could not be written.
    if (readWrite != nullptr) {
        DtmLib::ItemValue value(UpdateRate::kMethodChoice, CWrenRev1DtmMethodPage::IntValue(choice));
        DtmLib::ItemResult result;
        (void)readWrite->WriteItem(value, result);
    }
    SetMethodValue(DtmLib::ItemValue(UpdateRate::kMethodChoice, CWrenRev1DtmMethodPage::IntValue(choice)));
    return true;
}
