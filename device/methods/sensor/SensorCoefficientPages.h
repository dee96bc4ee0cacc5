#pragma once
// The Callendar-Van Dusen coefficients of sensor 1, R(T) = R0 (1 + A T + B T^2 + C (T - 100) T^3).
// The configuration's value-entry screens store R0, alpha and beta as method values
// ("sensor_1_special_snsr_coeff_0", "sensor_1_special_alpha", "sensor_1_special_beta");
// EnterSensorDeltaCalibrate takes delta, writes R0, A, B and C and shows them all on
// DisplaySensorCoeff, which reads R0 back and goes on to "SelectTempUnit".
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"

inline constexpr int kDeltaEntry = 1345;

struct CvdCoefficients {
    double a;
    double b;
    double c;
};
// A, B and C in double precision from the single-precision constants.
CvdCoefficients ComputeCvdCoefficients(float alpha, float beta, float delta);

class EnterSensorDeltaCalibrate : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(EnterSensorDeltaCalibrate)

public:
    BOOL OnInitDialog() override;
    void OnBtnOk() override;
    int HandleOKBtnClick() override;
};

// Next and Cancel stay disabled until the page timer fires (at once when none is configured).
class DisplaySensorCoeff : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(DisplaySensorCoeff)

public:
    BOOL OnSetActive() override;
    void OnTimer(UINT_PTR timerId) override;
    int HandleOKBtnClick() override;
};
