#include "device/methods/updaterate/UpdateRateChoicePages.h"

#include "device/methods/updaterate/UpdateRateNames.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/method/DtmMethodWizard.h"

IMPLEMENT_DYNCREATE(ConfigureUpdateRateValue, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(ConfigureUpdateRateValueOne, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(EnterConfigureUpdateValue, CWrenRev1DtmMethodPage)

namespace {

bool IsOptimizedSetUp(int mode0, int mode1, int mode2, int command0)
{
    return mode0 != 0 && mode1 == 0 && mode2 == 0 && command0 == 178;
}

void StoreRateValue(CWrenRev1DtmMethodPage& page, const DtmLib::ItemValue& value)
{
    if (DtmLib::DtmMethodWizard* wizard = page.GetWizard()) wizard->SetMethodValue(value);
}

}  // namespace

// ---- ConfigureUpdateRateValue

ConfigureUpdateRateValue::ConfigureUpdateRateValue() : CWrenRev1DtmMethodPage(kDialogId) {}

BOOL ConfigureUpdateRateValue::OnInitDialog()
{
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
    DtmLib::DtmMethodPage::OnBtnOk();
}

void ConfigureUpdateRateValue::ChooseConfirmationPage(CWrenRev1DtmMethodPage& page)
{
    int values[4] = {};
    const wchar_t* names[4] = {L"compat_burst_mode_0", L"compat_burst_mode_1", L"compat_burst_mode_2",
                               L"compat_burst_cmd_0"};
    for (int i = 0; i < 4; ++i) {
        DtmLib::ItemValueResult result;
        (void)page.ReadItem(names[i], result);
        values[i] = AsInteger(result.GetValueRef());
    }
    page.ActivatePage(IsOptimizedSetUp(values[0], values[1], values[2], values[3]) ? UpdateRate::kVerifyPage2
                                                                                   : UpdateRate::kVerifyPage1);
}

int ConfigureUpdateRateValue::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("ConfigureUpdateRateValue::HandleOKBtnClick");
    _variant_t value;
    if (GetDtmControlValue(UpdateRate::kMethodChoice, value) == 0) return 0;
    if (value.vt == VT_EMPTY || FAILED(VariantChangeType(&value, &value, 0, VT_UI2))) return 0;
    const int choice = value.uiVal;
    StoreRateValue(*this, DtmLib::ItemValue(UpdateRate::kMethodChoice, IntValue(choice)));
    StoreRateValue(*this, DtmLib::ItemValue(UpdateRate::kPeriod, IntValue(UpdateRate::PeriodOfChoice(choice))));
    if (choice == UpdateRate::kEnteredChoice) {
        ActivatePage(UpdateRate::kEntryPage);
        return 0;
    }
    ChooseConfirmationPage(*this);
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

void ConfigureUpdateRateValueOne::ProcessReadResponse(DtmLib::ItemValueResultCollection& results)
{
    EnableButton(DtmLib::kMethodOkButton, true);
    CWrenRev1DtmMethodPage::ProcessReadResponse(results);
}

int ConfigureUpdateRateValueOne::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("ConfigureUpdateRateValueOne::HandleOKBtnClick");
    _variant_t value;
    if (GetDtmControlValue(L"update_period_local", value) == 0) return 0;
    if (value.vt == VT_EMPTY || FAILED(VariantChangeType(&value, &value, 0, VT_UI4))) return 0;
    StoreRateValue(*this, DtmLib::ItemValue(L"update_period_local", IntValue(static_cast<int>(value.ulVal))));
    if (GetWizard() == nullptr) return 0;
    const auto intOf = [this](const wchar_t* name) { return AsInteger(GetMethodValue(name).GetValueRef()); };
    ActivatePage(IsOptimizedSetUp(intOf(L"compat_burst_mode_0"), intOf(L"compat_burst_mode_1"),
                                  intOf(L"compat_burst_mode_2"), intOf(L"burst_command_number"))
                     ? UpdateRate::kVerifyPage2
                     : UpdateRate::kVerifyPage1);
    return 0;
}

// ---- EnterConfigureUpdateValue

EnterConfigureUpdateValue::EnterConfigureUpdateValue() : CWrenRev1DtmMethodPage(kDialogId) {}

BOOL EnterConfigureUpdateValue::OnInitDialog()
{
    DTM_SCOPE_TRACE("EnterConfigureUpdateValue::OnInitDialog");
    DtmLib::DtmPropertyPage::OnInitDialog();
    // The box starts with the device's period in whole seconds (0 when it cannot be read); the
    // DTM-side item keeps it, so the box's own read shows it as well.
    DtmLib::ItemValueResult period;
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
    // Whole seconds as typed: "60.5" is refused, not rounded; "1,000" or "1e3" not read as another number.
    double typed = 0.0;
    if (!TypedNumber(UpdateRate::kPeriod, true, &typed)) {
        PutPreviousValue(kEntry);
        return 0;
    }
    if (typed < 0 || typed > 65535) {
        ShowInvalidDataWarning(kEntry);
        PutPreviousValue(kEntry);
        return 0;
    }
    _variant_t seconds;
    seconds.vt = VT_UI2;
    seconds.uiVal = static_cast<unsigned short>(typed);
    StoreRateValue(*this, DtmLib::ItemValue(UpdateRate::kPeriod, seconds));
    ConfigureUpdateRateValue::ChooseConfirmationPage(*this);
    return 0;
}
