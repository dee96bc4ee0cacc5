/*
 * Takes the new period from the user and leads to the confirmation page. A Next handler checks the
 * control's value, stores it as a method value and then picks the page by the burst set-up.
 * ConfigureUpdateRateValue and EnterConfigureUpdateValue share ChooseConfirmationPage, which reads
 * that set-up from the device through the retry helper and goes on from its callback;
 * ConfigureUpdateRateValueOne takes it from method values without a device read. Invalid input
 * leaves the user on the page with nothing stored.
 */
#include "device/methods/updaterate/UpdateRateChoicePages.h"

#include "device/methods/updaterate/UpdateRateNames.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/method/DtmMethodWizard.h"

#include "platform/automation/WideFormat.h"

#include <memory>

// DYNAMIC rather than DYNCREATE: this base has no default constructor, so MFC could not create it
// by its runtime class.
IMPLEMENT_DYNAMIC(UpdateRateChoicePage, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(ConfigureUpdateRateValue, UpdateRateChoicePage)
IMPLEMENT_DYNCREATE(ConfigureUpdateRateValueOne, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(EnterConfigureUpdateValue, UpdateRateChoicePage)

namespace {

// The burst set-up that decides the confirmation page: modes of messages 0 to 2, command of 0.
constexpr const wchar_t* kSetUpItems[] = {L"compat_burst_mode_0", L"compat_burst_mode_1", L"compat_burst_mode_2",
                                          L"compat_burst_cmd_0"};
constexpr wchar_t kSetUpNotReadText[] = L"update_rate_setup_not_read_text";

// Without a wizard the value is dropped silently.
void StoreRateValue(CWrenRev1DtmMethodPage& page, const DtmLib::ItemValue& value)
{
    if (DtmLib::DtmMethodWizard* wizard = page.GetWizard()) wizard->SetMethodValue(value);
}

}  // namespace

// ---- ConfigureUpdateRateValue

ConfigureUpdateRateValue::ConfigureUpdateRateValue() : UpdateRateChoicePage(kDialogId) {}

BOOL ConfigureUpdateRateValue::OnInitDialog()
{
    // Next is off before the base initializes the page, so it cannot be pressed on a half-built
    // one.
    EnableButton(DtmLib::kMethodOkButton, false);
    DtmLib::DtmPropertyPage::OnInitDialog();
    return TRUE;
}

BOOL ConfigureUpdateRateValue::OnSetActive()
{
    UpdateButtons();
    StartPageTimer();
    (void)DtmLib::DtmPropertyPage::OnSetActive();
    return TRUE;
}

void ConfigureUpdateRateValue::OnBtnOk()
{
    (void)ClearHot(kChoice);
    // Must come after the mark is cleared, or the base would take the control as changed and write
    // it.
    DtmLib::DtmMethodPage::OnBtnOk();
}

// Modes 2, 0, 0 with command 178 give true; 2, 2, 0 with command 9 give false, and so do 0, 0, 0
// with command 178, because message 0 is then off.
bool UpdateRate::IsOptimizedSetUp(int mode0, int mode1, int mode2, int command0)
{
    return mode0 != 0 && mode1 == 0 && mode2 == 0 && command0 == 178;
}

// May return before the answer is there; the result arrives through one of the two callbacks.
// `page` is held by reference, so it must outlive the read.
void UpdateRate::ReadBurstSetUp(CWrenRev1DtmMethodPage& page, MethodRetry& retry, std::function<void(bool)> decided,
                                MethodRetry::Handler notRead)
{
    // Shared by the read and the callback that evaluates it, both of which can run after this
    // function has returned.
    auto values = std::make_shared<DtmLib::ItemValueResultCollection>();
    const auto read = [&page, values] {
        DtmLib::ItemCollection items;
        for (const wchar_t* name : kSetUpItems) items.Add(DtmLib::Item(name));
        // Values of an earlier attempt must not be taken for answers of this one.
        values->Clear();
        (void)page.ReadItems(items, *values);
        // The first failing item's status; an item without its value is a failure too.
        for (const wchar_t* name : kSetUpItems) {
            if (!values->Contains(name)) return DtmLib::kStatusFailure;
            const DtmLib::StatusCode status = (*values)[name].GetStatus();
            // Only a status with the failure bit counts, so a value that comes with a warning is
            // still used.
            if ((status.GetCode() & DtmLib::StatusCode::kFailureBit) != 0) return status;
        }
        return DtmLib::kStatusSuccess;
    };
    retry.Start(
        page.m_hWnd, read,
        [values, decided, notRead](DtmLib::StatusCode status) {
            // A failure can also arrive by this callback, so it is sent to `notRead` before any
            // value is touched.
            if ((status.GetCode() & DtmLib::StatusCode::kFailureBit) != 0) {
                notRead(status);
                return;
            }
            // Filled in the order of kSetUpItems, modes 0 to 2 and then command 0, which is also
            // the argument order of IsOptimizedSetUp. Reordering the table means changing the call
            // below.
            int setUp[4] = {};
            for (int i = 0; i < 4; ++i)
                setUp[i] = CWrenRev1DtmMethodPage::AsInteger((*values)[kSetUpItems[i]].GetValueRef());
            decided(IsOptimizedSetUp(setUp[0], setUp[1], setUp[2], setUp[3]));
        },
        notRead);
}

// The next page is activated from the callback, so callers should do nothing after this call that
// relies on the page having changed.
void UpdateRateChoicePage::ChooseConfirmationPage()
{
    DTM_SCOPE_TRACE("UpdateRateChoicePage::ChooseConfirmationPage");
    UpdateRate::ReadBurstSetUp(
        *this, _Retry,
        [this](bool optimized) { ActivatePage(optimized ? UpdateRate::kVerifyPage2 : UpdateRate::kVerifyPage1); },
        [this](DtmLib::StatusCode status) {
            DTM_LOG_ERROR(
                FormatWide(L"UpdateRateChoicePage::ChooseConfirmationPage read failed 0x%08X", status.GetCode()));
            AbortOnRefusalBroadCast(kSetUpNotReadText, status);
        });
}

int ConfigureUpdateRateValue::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("ConfigureUpdateRateValue::HandleOKBtnClick");
    _variant_t value;
    // A control that gives no value, an empty one or one that does not convert to a 16-bit number
    // keeps the user on this page.
    if (GetDtmControlValue(UpdateRate::kMethodChoice, value) == 0) return 0;
    if (value.vt == VT_EMPTY || FAILED(VariantChangeType(&value, &value, 0, VT_UI2))) return 0;
    const int choice = value.uiVal;
    // Choice and period belong together, because the choice tells the writing page the unit: a
    // fixed 1 s is stored as 32000 and written as it is, while an entered period is stored in
    // seconds and multiplied later.
    StoreRateValue(*this, DtmLib::ItemValue(UpdateRate::kMethodChoice, IntValue(choice)));
    StoreRateValue(*this, DtmLib::ItemValue(UpdateRate::kPeriod, IntValue(UpdateRate::PeriodOfChoice(choice))));
    // No set-up is read on this path; the entry page replaces the stored period and then chooses
    // the confirmation page itself.
    if (choice == UpdateRate::kEnteredChoice) {
        ActivatePage(UpdateRate::kEntryPage);
        return 0;
    }
    ChooseConfirmationPage();
    return 0;
}

// ---- ConfigureUpdateRateValueOne

ConfigureUpdateRateValueOne::ConfigureUpdateRateValueOne() : CWrenRev1DtmMethodPage(ConfigureUpdateRateValue::kDialogId)
{}

BOOL ConfigureUpdateRateValueOne::OnInitDialog()
{
    EnableButton(DtmLib::kMethodOkButton, false);
    DtmLib::DtmPropertyPage::OnInitDialog();
    return TRUE;
}

BOOL ConfigureUpdateRateValueOne::OnSetActive()
{
    UpdateButtons();
    StartPageTimer();
    (void)DtmLib::DtmPropertyPage::OnSetActive();
    return TRUE;
}

// Turns Next on again, which OnInitDialog had switched off, once a read response has arrived.
void ConfigureUpdateRateValueOne::ProcessReadResponse(DtmLib::ItemValueResultCollection& results)
{
    EnableButton(DtmLib::kMethodOkButton, true);
    CWrenRev1DtmMethodPage::ProcessReadResponse(results);
}

int ConfigureUpdateRateValueOne::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("ConfigureUpdateRateValueOne::HandleOKBtnClick");
    _variant_t value;
    // This variant keeps its own value, "update_period_local", and reads it as 32 bits where the
    // other page uses 16.
    if (GetDtmControlValue(L"update_period_local", value) == 0) return 0;
    if (value.vt == VT_EMPTY || FAILED(VariantChangeType(&value, &value, 0, VT_UI4))) return 0;
    StoreRateValue(*this, DtmLib::ItemValue(L"update_period_local", IntValue(static_cast<int>(value.ulVal))));
    // The set-up below comes from the wizard's method values, so without a wizard no page can be
    // chosen.
    if (GetWizard() == nullptr) return 0;
    const auto intOf = [this](const wchar_t* name) { return AsInteger(GetMethodValue(name).GetValueRef()); };
    // Command 0 is looked up as "burst_command_number" here, not under the item name used for the
    // device read.
    ActivatePage(UpdateRate::IsOptimizedSetUp(intOf(L"compat_burst_mode_0"), intOf(L"compat_burst_mode_1"),
                                              intOf(L"compat_burst_mode_2"), intOf(L"burst_command_number"))
                     ? UpdateRate::kVerifyPage2
                     : UpdateRate::kVerifyPage1);
    return 0;
}

// ---- EnterConfigureUpdateValue

EnterConfigureUpdateValue::EnterConfigureUpdateValue() : UpdateRateChoicePage(kDialogId) {}

BOOL EnterConfigureUpdateValue::OnInitDialog()
{
    DTM_SCOPE_TRACE("EnterConfigureUpdateValue::OnInitDialog");
    DtmLib::DtmPropertyPage::OnInitDialog();
    // The box starts with the device's period in whole seconds (0 when it cannot be read); the
    // DTM-side item keeps it, so the box's own read shows it as well.
    DtmLib::ItemValueResult period;
    // Both the request and the item must have succeeded before the value is used. A device at 8 s
    // puts 8 in the box, which is a starting text below the accepted minimum of 61.
    const int seconds = ReadItem(UpdateRate::kPeriodSeconds, period).IsSuccess() && period.GetStatus().IsSuccess()
                            ? static_cast<int>(AsInteger(period.GetValueRef()))
                            : 0;
    DtmLib::ItemResult written;
    (void)WriteItem(UpdateRate::kPeriod, IntValue(seconds), written);
    (void)SetDtmControlValue(UpdateRate::kPeriod, IntValue(seconds));
    return TRUE;
}

void EnterConfigureUpdateValue::OnBtnOk()
{
    (void)ClearHot(kEntry);
    DtmLib::DtmMethodPage::OnBtnOk();
}

void EnterConfigureUpdateValue::ProcessReadResponse(DtmLib::ItemValueResultCollection& results)
{
    EnableButton(DtmLib::kMethodOkButton, true);
    CWrenRev1DtmMethodPage::ProcessReadResponse(results);
}

int EnterConfigureUpdateValue::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("EnterConfigureUpdateValue::HandleOKBtnClick");
    // Whole seconds as typed, within the range the page states: "60.5" is refused, not rounded;
    // "1,000" or "1e3" not read as another number.
    double typed = 0.0;
    if (!TypedNumberWithin(UpdateRate::kPeriod, true, kMinSeconds, kMaxSeconds, &typed,
                           GetLocalizedString(kRangeText).GetString())) {
        // Restores the box and stores nothing, so a refused entry cannot reach the confirmation
        // page.
        PutPreviousValue(kEntry);
        return 0;
    }
    _variant_t seconds;
    seconds.vt = VT_UI2;
    // The check above leaves whole numbers up to 3600, so the cast to 16 bits changes nothing.
    seconds.uiVal = static_cast<unsigned short>(typed);
    // Stored in seconds. The writing page scales it because the choice is 7: 61 becomes 1952000
    // and 3600 becomes 115200000, both within its 32-bit limit.
    StoreRateValue(*this, DtmLib::ItemValue(UpdateRate::kPeriod, seconds));
    ChooseConfirmationPage();
    return 0;
}
