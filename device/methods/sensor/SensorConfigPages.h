#pragma once
// The pages of the sensor configuration method around the type and connection write: the choice
// between configuring and viewing, the view of the current configuration, the page that shows the
// device's answer to the write and goes on as ConfigureSensorWizard routes it, the success page
// and the abort page that re-reads the trim data and ends the method.
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"

// Radio buttons of the option page.
inline constexpr int kConfigureSensorButton = 1351;
inline constexpr int kViewSensorButton = 1352;

// 1351 leads into the change ("DisplayConfigureSensorCoeff"); 1352 shows the current type and
// connection on "ConfigureSensorType".
class ConfigureSensorOption : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(ConfigureSensorOption)

public:
    BOOL OnInitDialog() override;
    int HandleOKBtnClick() override;
};

// Shows the current configuration; Next completes the method, for a Callendar-Van Dusen sensor
// (the type read at the start is 8) after "DisplayCvdData" with the connection and the
// coefficients the device holds.
class ConfigureSensorType : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(ConfigureSensorType)

public:
    BOOL OnInitDialog() override;
    int HandleOKBtnClick() override;
};

// The answer to the type and connection write; Next goes to the page the routing chose (a Finish
// page without one).
class DisplayResponseStatus155Command : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(DisplayResponseStatus155Command)

public:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    int HandleOKBtnClick() override;
};

// The end of a successful configuration, without Cancel, naming the type and connection written;
// Next re-reads the trim data (busy read again), and a read that still fails ends on "AbortOnError"
// naming the read and what the device keeps.
class ConfigSuccess : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(ConfigSuccess)

public:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    int HandleOKBtnClick() override;
};

// Abort page: without buttons, on its timer it writes back the type and connection the method
// found (when it wrote them) and ends the method as cancelled; when the device refuses that, it
// reads the trim data, writes the trim code 2 and ends on "AbortOnError" saying so. After a
// refused write that ends the method (SetRefusal) it ends on "AbortOnError" naming that refusal,
// with a note on what the device then holds.
class AbortAMSensor1Config : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(AbortAMSensor1Config)

public:
    static constexpr UINT kRetryIntervalMs = 3000;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnTimer(UINT_PTR timerId) override;
    // 1 when every step succeeded, 0 after "AbortOnError" was shown.
    int Send142and80();
    // The refused write that ends the method: the key of its text and the device's answer.
    void SetRefusal(std::wstring refusedKey, DtmLib::StatusCode status)
    {
        _RefusedKey = std::move(refusedKey);
        _Refusal = status;
    }

private:
    // The end after the type and connection the method found were written back (busy answers
    // repeated within the bound).
    void OnRestored(DtmLib::StatusCode status);
    // The end without a failed put-back: the cancel page, or "AbortOnError" naming the refusal
    // with the note of the key.
    void End(const wchar_t* noteKey);
    // Writes back the units the method changed (the type and connection are those the device had);
    // what the device refuses stays named.
    void PutBackUnitsHeld();

    std::wstring _RefusedKey;
    DtmLib::StatusCode _Refusal;
    // Every unit the method changed was written back.
    bool _UnitsPutBack = false;
};
