/*
 * Takes the last of four sensor constants, computes the coefficients from all four, writes them to
 * the device and shows them. The other three constants arrive as method values, so
 * EnterSensorDeltaCalibrate checks each again before it computes anything. The kConstantRanges
 * table ties an item to its bounds, their wording and the page that asks for it, and both the
 * prompts and the checks draw on it. After a successful write the handler first notes what now
 * stays in the device, then hands the finished message to the display page and activates it.
 */
#include "device/methods/sensor/SensorCoefficientPages.h"

#include "device/methods/sensor/TranslatedFormat.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/automation/WideFormat.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNCREATE(EnterSensorDeltaCalibrate, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(DisplaySensorCoeff, CWrenRev1DtmMethodPage)

namespace {

// The constant the entry page stored as a method value, when there is one within its range.
bool StoredConstant(CWrenRev1DtmMethodPage& page, const Wren::SensorConstants::ConstantRange& range, double* constant)
{
    // An unset value is refused before the conversion, because VariantChangeType turns VT_EMPTY
    // into 0 without an error, and 0 lies within the range of beta: a constant nobody entered
    // would pass as a typed one.
    _variant_t value = page.GetMethodValue(range.item).GetValueRef();
    _variant_t converted;
    if (value.vt == VT_EMPTY || FAILED(VariantChangeType(&converted, &value, 0, VT_R8))) return false;
    *constant = converted.dblVal;
    // Stored in single precision: compared as such, so that a bound typed is a bound kept.
    const float stored = static_cast<float>(*constant);
    // Both bounds are narrowed to float like the value. Beta typed as 0.2 becomes about
    // 0.200000003 in single precision, which is above the double 0.2 but equal to the narrowed
    // bound, so it is accepted.
    return std::isfinite(stored) && stored >= static_cast<float>(range.low) && stored <= static_cast<float>(range.high);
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

namespace Wren::SensorConstants {

// The order matters: EnterSensorDeltaCalibrate reads entries 0 to 2 by index as R0, alpha and
// beta, and delta has to stay last. The formats also decide how the bounds read, so alpha shows as
// 0.0035 to 0.0040 and beta as 0 to 0.2.
const ConstantRange kConstantRanges[4] = {
    {L"sensor_1_special_snsr_coeff_0", 5.0, 2000.0, L"%.0f", L"sensor_r0_range_text", L"EnterSensorR0"},
    {L"sensor_1_special_alpha", 0.0035, 0.0040, L"%.4f", L"sensor_alpha_range_text", L"EnterSensorAlpha"},
    {L"sensor_1_special_beta", 0.0, 0.2, L"%g", L"sensor_beta_range_text", L"EnterSensorBeta"},
    {L"sensor_1_special_delta", 1.0, 2.0, L"%g", L"sensor_delta_range_text", L"EnterSensorDeltaCalibrate"},
};

// Compares the whole item name. The result points into the static table, so callers may keep it
// and must not free it.
const ConstantRange* RangeOf(const std::wstring& item)
{
    for (const ConstantRange& range : kConstantRanges) {
        if (item == range.item) return &range;
    }
    return nullptr;
}

std::wstring RangeText(CWrenRev1DtmMethodPage& page, const ConstantRange& range)
{
    return FormatTranslated(page.GetLocalizedString(range.rangeKey).GetString(), "Wren::SensorConstants::RangeText",
                            FormatWide(range.format, range.low), FormatWide(range.format, range.high));
}

std::wstring MessageWithRange(CWrenRev1DtmMethodPage& page, const std::wstring& item, const std::wstring& message)
{
    const ConstantRange* range = RangeOf(item);
    return range == nullptr ? message : message + L"\n" + RangeText(page, *range);
}

bool TypedConstant(CWrenRev1DtmMethodPage& page, const ConstantRange& range, int entryControl, double* value)
{
    if (page.TypedNumberWithin(range.item, false, range.low, range.high, value, RangeText(page, range))) return true;
    page.PutPreviousValue(static_cast<std::uint32_t>(entryControl));
    return false;
}

}  // namespace Wren::SensorConstants

CvdCoefficients ComputeCvdCoefficients(float alpha, float beta, float delta)
{
    // Widened before the arithmetic, so that the products and quotients are not rounded to single
    // precision. With alpha 0.00385, beta 0.11 and delta 1.5, A is about 0.00390775, B about
    // -5.775e-7 and C about -4.235e-12.
    const double a = alpha;
    const double b = beta;
    const double d = delta;
    return {a * (d / 100 + 1), -(d * a) / 10000, -(a * b) / 100000000};
}

// ---- EnterSensorDeltaCalibrate

BOOL EnterSensorDeltaCalibrate::OnInitDialog()
{
    _WndHandle = m_hWnd;
    ShowMessageText(Wren::SensorConstants::MessageWithRange(*this, _ProcessItem, _Message));
    (void)SetDtmDataControlName(kDeltaEntry, _ProcessItem);
    // The qualified call goes straight to DtmPropertyPage, so an OnInitDialog of the classes
    // between does not run here.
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
    // Delta as typed and within its range: "1,5" or "1e9" is refused with its reason, 99999 with the
    // range, none of them read as another number.
    const Wren::SensorConstants::ConstantRange* deltaRange = Wren::SensorConstants::RangeOf(_ProcessItem);
    double typed = 0.0;
    // An item outside the table has no range to check, so any plain number is taken for it.
    const bool taken = deltaRange != nullptr
                           ? Wren::SensorConstants::TypedConstant(*this, *deltaRange, kDeltaEntry, &typed)
                           : TypedNumber(_ProcessItem, false, &typed);
    if (!taken) {
        DTM_LOG_ERROR("EnterSensorDeltaCalibrate::HandleOKBtnClick entry refused");
        // Only needed without a range, since TypedConstant has already put the previous value back
        // itself.
        if (deltaRange == nullptr) PutPreviousValue(kDeltaEntry);
        return 0;
    }
    // The constants the entry pages took: one that is not there, or not within its range, is not
    // written as 0 or as typed; its page is shown again.
    float constants[3] = {};
    // The first constant that fails ends the handler before anything is written. With R0 stored
    // but alpha missing, for instance, the user lands on EnterSensorAlpha.
    for (int index = 0; index < 3; ++index) {
        const Wren::SensorConstants::ConstantRange& range = Wren::SensorConstants::kConstantRanges[index];
        double constant = 0.0;
        if (!StoredConstant(*this, range, &constant)) {
            DTM_LOG_ERROR(std::wstring(L"EnterSensorDeltaCalibrate::HandleOKBtnClick no constant ") + range.item);
            ShowRefusedEntry(range.item, Wren::SensorConstants::RangeText(*this, range));
            ActivatePage(range.entryPage);
            return 0;
        }
        constants[index] = static_cast<float>(constant);
    }
    _variant_t delta;
    delta.vt = VT_R4;
    // The coefficients and the message both use this narrowed delta, so the text shows the
    // constant the calculation really used.
    delta.fltVal = static_cast<float>(typed);
    const float r0 = constants[0];
    const float alpha = constants[1];
    const float beta = constants[2];
    const CvdCoefficients abc = ComputeCvdCoefficients(alpha, beta, delta.fltVal);

    DtmLib::ItemValueCollection values;
    values.Add(DtmLib::ItemValue(L"sensor_1_special_snsr_coeff_0", CoefficientReal4(r0)));
    values.Add(DtmLib::ItemValue(L"sensor_1_special_snsr_coeff_1", CoefficientReal8(abc.a)));
    values.Add(DtmLib::ItemValue(L"sensor_1_special_snsr_coeff_2", CoefficientReal8(abc.b)));
    values.Add(DtmLib::ItemValue(L"sensor_1_special_snsr_coeff_3", CoefficientReal8(abc.c)));
    DtmLib::ItemResultCollection results;
    DtmLib::StatusCode status;
    // Leaving here skips the note below, which may name the coefficients only once they were
    // written.
    if (WriteItemsAndReportError(values, results, status) == 0) return 0;
    // A cancel puts back the type and connection, not the coefficients: the cancel page (or the
    // warning as the window goes) names them.
    std::wstring stays = GetLocalizedString(L"sensor_coefficients_stay_text").GetString();
    const wchar_t* separator = L" ";
    // The first label follows a space and later ones a comma, which gives "text label0, label1,
    // label2, label3." once the full stop is added.
    for (const DtmLib::ItemValue& written : values) {
        stays += separator + ItemLabel(written.GetName());
        separator = L", ";
    }
    NoteCoefficientsWritten(*this, stays + L".");

    const std::wstring connection = GetEnumLabel(
        L"sensor_1_connection", std::to_wstring(AsInteger(GetMethodValue(L"sensor_1_connection").GetValueRef())));
    // The arguments follow the order of the translated text's placeholders: connection, alpha,
    // beta, delta, R0, then A, B and C. The floats are cast to double to match the coefficients.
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
    // Set after the base class call and UpdateButtons, so that neither can override the state
    // chosen here.
    SetButtonEnabled(DtmLib::kMethodCancelButton, !wait);
    SetButtonEnabled(DtmLib::kMethodOkButton, !wait);
    ShowMessageText(_Message);
    return TRUE;
}

void DisplaySensorCoeff::OnTimer(UINT_PTR timerId)
{
    if (HandleRetryTimer(timerId)) return;
    // Timers this page did not start belong to the base class. Its own is killed when it fires, as
    // a window timer would otherwise keep repeating.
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
    // Only the outcome of the read counts; the value is not used. If it fails, this handler
    // activates no page.
    if (ReadItemAndReportError(L"sensor_1_special_snsr_coeff_0", result) != 0) ActivatePage(L"SelectTempUnit");
    return 0;
}
