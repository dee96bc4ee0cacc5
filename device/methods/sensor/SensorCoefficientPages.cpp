#include "device/methods/sensor/SensorCoefficientPages.h"

#include "device/methods/sensor/TranslatedFormat.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNCREATE(EnterSensorDeltaCalibrate, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(DisplaySensorCoeff, CWrenRev1DtmMethodPage)

namespace {

// A method value as a float; an empty or unconvertible value counts 0 (logged).
float CoefficientMethodFloat(CWrenRev1DtmMethodPage& page, const wchar_t* name)
{
    _variant_t value = page.GetMethodValue(name).GetValueRef();
    _variant_t converted;
    if (value.vt == VT_EMPTY || FAILED(VariantChangeType(&converted, &value, 0, VT_R4))) {
        DTM_LOG_ERROR(std::wstring(L"EnterSensorDeltaCalibrate no number for ") + name);
        return 0.0f;
    }
    return converted.fltVal;
}

_variant_t CoefficientReal8(double value)
{
    _variant_t variant;
    variant.vt = VT_R8;
    variant.dblVal = value;
    return variant;
}

_variant_t CoefficientReal4(float value)
{
    _variant_t variant;
    variant.vt = VT_R4;
    variant.fltVal = value;
    return variant;
}

}  // namespace

CvdCoefficients ComputeCvdCoefficients(float alpha, float beta, float delta)
{
    const double a = alpha;
    const double b = beta;
    const double d = delta;
    return {a * (d / 100 + 1), -(d * a) / 10000, -(a * b) / 100000000};
}

// ---- EnterSensorDeltaCalibrate

BOOL EnterSensorDeltaCalibrate::OnInitDialog()
{
    _WndHandle = m_hWnd;
    ShowMessageText(_Message);
    (void)SetDtmDataControlName(kDeltaEntry, _ProcessItem);
    DtmLib::DtmPropertyPage::OnInitDialog();
    return TRUE;
}

void EnterSensorDeltaCalibrate::OnBtnOk()
{
    (void)ClearHot(kDeltaEntry);
    DtmLib::DtmMethodPage::OnBtnOk();
}

int EnterSensorDeltaCalibrate::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("EnterSensorDeltaCalibrate::HandleOKBtnClick");
    _variant_t value = IntValue(0);
    if (GetDtmControlValue(_ProcessItem, value) == 0) {
        DTM_LOG_ERROR("EnterSensorDeltaCalibrate::HandleOKBtnClick GetDtmControlValue Failed");
        return 0;
    }
    // Delta as typed: "1,5" or "1e9" is refused with its reason, not read as another number, and a
    // number no single-precision value holds is not written as infinity.
    double typed = 0.0;
    if (!TypedNumber(_ProcessItem, false, &typed)) {
        DTM_LOG_ERROR("EnterSensorDeltaCalibrate::HandleOKBtnClick entry refused");
        PutPreviousValue(kDeltaEntry);
        return 0;
    }
    if (!std::isfinite(static_cast<float>(typed))) {
        DTM_LOG_ERROR("EnterSensorDeltaCalibrate::HandleOKBtnClick entry beyond a float");
        ShowRefusedEntry(_ProcessItem, GetLocalizedString(L"entry_fault_range").GetString());
        PutPreviousValue(kDeltaEntry);
        return 0;
    }
    _variant_t delta;
    delta.vt = VT_R4;
    delta.fltVal = static_cast<float>(typed);
    const float r0 = CoefficientMethodFloat(*this, L"sensor_1_special_snsr_coeff_0");
    const float alpha = CoefficientMethodFloat(*this, L"sensor_1_special_alpha");
    const float beta = CoefficientMethodFloat(*this, L"sensor_1_special_beta");
    const CvdCoefficients abc = ComputeCvdCoefficients(alpha, beta, delta.fltVal);

    DtmLib::ItemValueCollection values;
    values.Add(DtmLib::ItemValue(L"sensor_1_special_snsr_coeff_0", CoefficientReal4(r0)));
    values.Add(DtmLib::ItemValue(L"sensor_1_special_snsr_coeff_1", CoefficientReal8(abc.a)));
    values.Add(DtmLib::ItemValue(L"sensor_1_special_snsr_coeff_2", CoefficientReal8(abc.b)));
    values.Add(DtmLib::ItemValue(L"sensor_1_special_snsr_coeff_3", CoefficientReal8(abc.c)));
    DtmLib::ItemResultCollection results;
    DtmLib::StatusCode status;
    if (WriteItemsAndReportError(values, results, status) == 0) return 0;
    // A cancel puts back the type and connection, not the coefficients: the cancel page (or the
    // warning as the window goes) names them.
    std::wstring stays = GetLocalizedString(L"sensor_coefficients_stay_text").GetString();
    const wchar_t* separator = L" ";
    for (const DtmLib::ItemValue& written : values) {
        stays += separator + ItemLabel(written.GetName());
        separator = L", ";
    }
    Wren::SetChangesThatStay(*this, stays + L".");

    const std::wstring connection = GetEnumLabel(
        L"sensor_1_connection", std::to_wstring(AsInteger(GetMethodValue(L"sensor_1_connection").GetValueRef())));
    const std::wstring message = FormatTranslated(
        GetLocalizedString(L"calendar_van_dusen_2_wire_label").GetString(),
        "EnterSensorDeltaCalibrate::HandleOKBtnClick", connection, static_cast<double>(alpha),
        static_cast<double>(beta), static_cast<double>(delta.fltVal), static_cast<double>(r0), abc.a, abc.b, abc.c);
    if (auto* display = GetPageByName(L"DisplaySensorCoeff")) {
        display->SetMessage(message);
        ActivatePage(L"DisplaySensorCoeff");
    }
    return 0;
}

// ---- DisplaySensorCoeff

BOOL DisplaySensorCoeff::OnSetActive()
{
    UpdateButtons();
    StartPageTimer();
    DtmLib::DtmPropertyPage::OnSetActive();
    // Without a configured wait nothing would enable the buttons again.
    const bool wait = _PageTimerInterval != 0;
    SetButtonEnabled(DtmLib::kMethodCancelButton, !wait);
    SetButtonEnabled(DtmLib::kMethodOkButton, !wait);
    ShowMessageText(_Message);
    return TRUE;
}

void DisplaySensorCoeff::OnTimer(UINT_PTR timerId)
{
    if (HandleRetryTimer(timerId)) return;
    if (std::find(_PageTimerIds.begin(), _PageTimerIds.end(), timerId) == _PageTimerIds.end()) {
        DtmLib::DtmPropertyPage::OnTimer(timerId);
        return;
    }
    ::KillTimer(m_hWnd, timerId);
    SetButtonEnabled(DtmLib::kMethodCancelButton, true);
    SetButtonEnabled(DtmLib::kMethodOkButton, true);
}

int DisplaySensorCoeff::HandleOKBtnClick()
{
    DtmLib::ItemValueResult result;
    if (ReadItemAndReportError(L"sensor_1_special_snsr_coeff_0", result) != 0) ActivatePage(L"SelectTempUnit");
    return 0;
}
