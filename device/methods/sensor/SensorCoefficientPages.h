#pragma once
// The Callendar-Van Dusen coefficients of sensor 1, R(T) = R0 (1 + A T + B T^2 + C (T - 100) T^3).
// The configuration's value-entry screens store R0, alpha and beta as method values
// ("sensor_1_special_snsr_coeff_0", "sensor_1_special_alpha", "sensor_1_special_beta");
// EnterSensorDeltaCalibrate takes delta, writes R0, A, B and C and shows them all on
// DisplaySensorCoeff, which reads R0 back and goes on to "SelectTempUnit". Each constant is taken
// only within the range a platinum sensor can have, which its entry page states (kConstantRanges).
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"

#include <string>

inline constexpr int kDeltaEntry = 1345;

namespace Wren::SensorConstants {

// The equation describes platinum resistance thermometers; the ranges hold every such sensor and
// refuse constants none can have:
//   R0     5 to 2000 ohm      the sensors from Pt10 to Pt1000 (Pt2000 too), with their tolerance
//   alpha  0.0035 to 0.0040   per degC; pure platinum has 0.003926, the industrial wires less
//                             (0.00385 in IEC 60751, thin films down to about 0.00375)
//   beta   0 to 0.2           platinum about 0.11; it acts below 0 degC only, 0 leaves it out
//   delta  1 to 2             platinum about 1.5
struct ConstantRange {
    const wchar_t* item;  // the method value (and entry) of the constant
    double low;
    double high;
    const wchar_t* format;     // of the bounds in words
    const wchar_t* rangeKey;   // the range in words: a translated format with the two bounds
    const wchar_t* entryPage;  // the page that takes it
};
extern const ConstantRange kConstantRanges[4];

// Null for an item that is no constant.
const ConstantRange* RangeOf(const std::wstring& item);
// The range in words, translated through the page.
std::wstring RangeText(CWrenRev1DtmMethodPage& page, const ConstantRange& range);
// The message of the entry page of the item, with the range of its constant after it (the message
// alone for another item).
std::wstring MessageWithRange(CWrenRev1DtmMethodPage& page, const std::wstring& item, const std::wstring& message);
// The typed value of the constant's entry when it is a plain number within its range; otherwise
// false after the user was told why, the range named, and the entry shows its previous value again.
bool TypedConstant(CWrenRev1DtmMethodPage& page, const ConstantRange& range, int entryControl, double* value);

}  // namespace Wren::SensorConstants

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
