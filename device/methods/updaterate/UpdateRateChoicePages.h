#pragma once
// The pages that choose the new update period of burst message 0 (the choice is kept only as
// method values; the pages clear their controls' user-changed mark so the base writes nothing):
//
//   ConfigureUpdateRateValue      dialog 9791: a fixed period (1 s to 60 s, stored in 1/32 ms in
//                                 "update_period_local_time") or an entry of one's own (choice 7,
//                                 then "EnterConfigureUpdateValue")
//   EnterConfigureUpdateValue     dialog 9773: the period in whole seconds, 61 to 3600 as the page
//                                 states (stored as VT_UI2); another entry is refused naming the
//                                 rule and the range, and the box restored
//   ConfigureUpdateRateValueOne   dialog 9791: a variant that decides from method values
//
// Then the confirmation page fitting the device: "VerifyDeviceConfigurationPage2" when message 0
// bursts with command 178 and messages 1 and 2 are off (the optimized set-up), else
// "VerifyDeviceConfigurationPage1". The set-up is read again for that choice; busy and delayed
// answers are repeated (the page's retry helper), and a read that still fails, or gives no value,
// decides nothing: the method ends on "AbortOnErrorBroadCast" naming the read, the device untouched.
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"
#include "device/methods/MethodRetry.h"

#include <functional>

namespace UpdateRate {

// The optimized burst set-up: message 0 bursts (any mode but off) command 178, messages 1 and 2
// are off. Any other is the generic one.
bool IsOptimizedSetUp(int mode0, int mode1, int mode2, int command0);
// Reads the burst set-up of the device through the page's retry helper (busy and delayed answers
// repeated); `decided` hears whether it is the optimized one, `notRead` the status of a read that
// failed or gave no value, which decides nothing.
void ReadBurstSetUp(CWrenRev1DtmMethodPage& page, MethodRetry& retry, std::function<void(bool optimized)> decided,
                    MethodRetry::Handler notRead);

}  // namespace UpdateRate

// The pages that lead to the confirmation page.
class UpdateRateChoicePage : public CWrenRev1DtmMethodPage {
    DECLARE_DYNAMIC(UpdateRateChoicePage)

public:
    // Reads the burst set-up of the device and activates the confirmation page that fits it.
    void ChooseConfirmationPage();

protected:
    explicit UpdateRateChoicePage(UINT dialogId) : CWrenRev1DtmMethodPage(dialogId) {}
};

class ConfigureUpdateRateValue : public UpdateRateChoicePage {
    DECLARE_DYNCREATE(ConfigureUpdateRateValue)

public:
    static constexpr UINT kDialogId = 9791;
    static constexpr int kChoice = 6061;

    ConfigureUpdateRateValue();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnBtnOk() override;
    int HandleOKBtnClick() override;
};

class ConfigureUpdateRateValueOne : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(ConfigureUpdateRateValueOne)

public:
    ConfigureUpdateRateValueOne();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    int HandleOKBtnClick() override;
    void ProcessReadResponse(DtmLib::ItemValueResultCollection& results) override;
};

class EnterConfigureUpdateValue : public UpdateRateChoicePage {
    DECLARE_DYNCREATE(EnterConfigureUpdateValue)

public:
    static constexpr UINT kDialogId = 9773;
    static constexpr int kEntry = 1008;
    // The periods of one's own, in whole seconds, and the page's text that states them.
    static constexpr double kMinSeconds = 61;
    static constexpr double kMaxSeconds = 3600;
    static constexpr wchar_t kRangeText[] = L"update_rate_61to3600_label";

    EnterConfigureUpdateValue();

    BOOL OnInitDialog() override;
    void OnBtnOk() override;
    int HandleOKBtnClick() override;
    void ProcessReadResponse(DtmLib::ItemValueResultCollection& results) override;
};
