#pragma once
// The entry pages of the sensor calibration: the choice of what to calibrate
// (SelectCalibrationType), of the trim point (SelectLowerOrUpperTrim, the loop point of the
// method), the 2-wire lead offset entry (EnterTwoWireOffsetValue) and the timed restore of the
// sensor's digital units (RevertSensorUnits).
//
// User-interface thread only.

#include "device/methods/trim/TrimMethodPage.h"

#include <string>

namespace Wren::Trim {
// Radio buttons and label of dialog 9756.
inline constexpr int kChoiceLabel = 5000;
inline constexpr int kChoiceFirst = 1338;
inline constexpr int kChoiceSecond = 1339;
inline constexpr int kChoiceThird = 1340;
}  // namespace Wren::Trim

class SelectCalibrationType : public Wren::Trim::TrimMethodPage {
    DECLARE_DYNCREATE(SelectCalibrationType)

public:
    static constexpr UINT kDialogId = 9756;
    SelectCalibrationType();

    BOOL OnInitDialog() override;
    int HandleOKBtnClick() override;
    int TwoWireSensorLeadCorrectionSetting();
};

class SelectLowerOrUpperTrim : public Wren::Trim::TrimMethodPage {
    DECLARE_DYNCREATE(SelectLowerOrUpperTrim)

public:
    static constexpr UINT kDialogId = 9756;
    SelectLowerOrUpperTrim();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    int HandleOKBtnClick() override;

private:
    void SetUpChoice();
};

class EnterTwoWireOffsetValue : public Wren::Trim::TrimMethodPage {
    DECLARE_DYNCREATE(EnterTwoWireOffsetValue)

public:
    static constexpr UINT kDialogId = 9771;
    static constexpr int kPrompt = 1372;
    static constexpr int kEntry = 1373;
    static constexpr int kUnit = 5054;
    EnterTwoWireOffsetValue();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnBtnOk() override;
    int HandleOKBtnClick() override;

private:
    std::wstring _Prompt;
};

class RevertSensorUnits : public Wren::Trim::TrimMethodPage {
    DECLARE_DYNCREATE(RevertSensorUnits)

public:
    static constexpr UINT kDialogId = 8251;
    RevertSensorUnits();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnTimer(UINT_PTR timerId) override;
};
