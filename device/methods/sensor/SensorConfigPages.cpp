/*
 * Runs the pages around a sensor configuration: the choice between configuring and viewing, the
 * view of the present settings, the answer to a write, the success page and the undo. The view
 * road works from the values read at the start, whose names end in "_154", and the undo writes
 * those same values back. Device work that may need repeating goes through _Retry, whose callbacks
 * choose the next page. The undo starts from a page timer, and its end depends on two things:
 * whether the method changed the device, and whether a refusal led there.
 */
#include "device/methods/sensor/SensorConfigPages.h"

#include "device/methods/sensor/ConfigureSensorWizard.h"
#include "device/methods/sensor/TranslatedFormat.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/method/DtmMethodWizard.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(ConfigureSensorOption, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(ConfigureSensorType, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(DisplayResponseStatus155Command, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(ConfigSuccess, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(AbortAMSensor1Config, CWrenRev1DtmMethodPage)

namespace {

// Gives the code as decimal text, the form in which GetEnumLabel is asked for a label: code 8
// becomes "8".
std::wstring CodeText(const DtmLib::ItemValue& value)
{
    return std::to_wstring(CWrenRev1DtmMethodPage::AsInteger(value.GetValueRef()));
}

bool ConfigFails(DtmLib::StatusCode status) { return !status.IsSuccess(); }

}  // namespace

// ---- ConfigureSensorOption

BOOL ConfigureSensorOption::OnInitDialog()
{
    CWrenRev1DtmMethodPage::OnInitDialog();
    // Preselects configuring and clears the rest of the button range, so Next without a click
    // takes the configuration road.
    if (m_hWnd != nullptr)
        ::CheckRadioButton(m_hWnd, kConfigureSensorButton, kViewSensorButton, kConfigureSensorButton);
    return TRUE;
}

int ConfigureSensorOption::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("ConfigureSensorOption::HandleOKBtnClick");
    if (m_hWnd != nullptr && ::IsDlgButtonChecked(m_hWnd, kConfigureSensorButton) == BST_CHECKED) {
        ActivatePage(L"DisplayConfigureSensorCoeff");
        return 0;
    }
    // The labels come from the values read at the start, so this page shows what the device held
    // then and not a choice made later in the method.
    const std::wstring type = GetEnumLabel(L"sensor_1_type", CodeText(GetMethodValue(L"sensor_1_type_154")));
    const std::wstring connection =
        GetEnumLabel(L"sensor_1_connection", CodeText(GetMethodValue(L"sensor_1_connection_154")));
    const std::wstring message =
        FormatTranslated(GetLocalizedString(L"sensor_configuration_sensor_type_label").GetString(),
                         "ConfigureSensorOption::HandleOKBtnClick", type, connection);
    // The message is set before the activation because ConfigureSensorType shows its stored text
    // while it initialises.
    if (auto* view = GetPageByName(L"ConfigureSensorType")) {
        view->SetMessage(message);
        ActivatePage(L"ConfigureSensorType");
    }
    return 0;
}

// ---- ConfigureSensorType

BOOL ConfigureSensorType::OnInitDialog()
{
    CWrenRev1DtmMethodPage::OnInitDialog();
    ShowMessageText(_Message);
    return TRUE;
}

int ConfigureSensorType::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("ConfigureSensorType::HandleOKBtnClick");
    // The type read at the start decides: no page of the view road sets "sensor_1_type".
    auto* cvdPage = GetPageByName(L"DisplayCvdData");
    // Only type code 8 has coefficients to show. For any other type, or without the display page,
    // the view road is finished and the method completes.
    if (AsInteger(GetMethodValue(L"sensor_1_type_154").GetValueRef()) != kSensorTypeCvd || cvdPage == nullptr) {
        ActivatePage(DtmLib::kMethodCompletePage);
        return 0;
    }
    DtmLib::ItemCollection items;
    for (int i = 0; i < 4; ++i) items.Add(DtmLib::Item(L"sensor_1_special_snsr_coeff_" + std::to_wstring(i)));
    DtmLib::ItemValueResultCollection results;
    (void)ReadItems(items, results);
    double coefficients[4] = {};
    for (int i = 0; i < 4; ++i) {
        const std::wstring name = L"sensor_1_special_snsr_coeff_" + std::to_wstring(i);
        // Each item is judged by its own status, as the overall result of ReadItems is ignored.
        // Contains is asked first so that a coefficient without an answer is reported as
        // kStatusFailure.
        if (!results.Contains(name) || ConfigFails(results[name].GetStatus())) {
            // A coefficient that was not read is never shown as a value.
            DTM_LOG_ERROR(L"ConfigureSensorType::HandleOKBtnClick ReadItem Failed for " + name);
            AbortOnRefusal(L"sensor_cvd_coefficients_not_read_text",
                           results.Contains(name) ? results[name].GetStatus() : DtmLib::kStatusFailure);
            return 0;
        }
        try {
            coefficients[i] = results[name].GetFloatValue();
        } catch (...) {
            DTM_LOG_ERROR(L"ConfigureSensorType::HandleOKBtnClick no number for " + name);
        }
    }
    const std::wstring connection =
        GetEnumLabel(L"sensor_1_connection", CodeText(GetMethodValue(L"sensor_1_connection_154")));
    cvdPage->SetMessage(FormatTranslated(GetLocalizedString(L"sensor_cvd_coefficients_label").GetString(),
                                         "ConfigureSensorType::HandleOKBtnClick", connection, coefficients[0],
                                         coefficients[1], coefficients[2], coefficients[3]));
    // The page shown next is told where its own Next leads, so the view road ends at the
    // completion page.
    cvdPage->SetNextPage(DtmLib::kMethodCompletePage);
    ActivatePage(L"DisplayCvdData");
    return 0;
}

// ---- DisplayResponseStatus155Command

BOOL DisplayResponseStatus155Command::OnInitDialog()
{
    DTM_SCOPE_TRACE("DisplayResponseStatus155Command::OnInitDialog");
    CWrenRev1DtmMethodPage::OnInitDialog();
    return TRUE;
}

BOOL DisplayResponseStatus155Command::OnSetActive()
{
    // No next page means the method ends here. The kind is changed before UpdateButtons runs, and
    // HandleOKBtnClick then returns 1 instead of activating a page.
    if (_NextPage.empty()) _PageKind = DtmLib::kFinalPage;
    ShowMessageText(_Message);
    UpdateButtons();
    StartPageTimer();
    DtmLib::DtmPropertyPage::OnSetActive();
    // Comes last so that Next is usable at once, even when a page timer was started above.
    SetButtonEnabled(DtmLib::kMethodOkButton, true);
    return TRUE;
}

int DisplayResponseStatus155Command::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("DisplayResponseStatus155Command::HandleOKBtnClick");
    if (_NextPage.empty()) return 1;
    // Copied so that the comparison after the activation still sees the route taken, whatever the
    // activation does to _NextPage.
    const std::wstring next = _NextPage;
    ActivatePage(next);
    // After the activation, so that Cancel on the abort page does not run it again.
    if (next == kAbortSensorConfigPage) ClearAbortMethods();
    // The route serves once. If the page is shown again without a new one, it acts as a final
    // page.
    _NextPage.clear();
    return 0;
}

// ---- ConfigSuccess

BOOL ConfigSuccess::OnInitDialog()
{
    CWrenRev1DtmMethodPage::OnInitDialog();
    SetButtonEnabled(DtmLib::kMethodCancelButton, false);
    return TRUE;
}

BOOL ConfigSuccess::OnSetActive()
{
    UpdateButtons();
    StartPageTimer();
    DtmLib::DtmPropertyPage::OnSetActive();
    // From here the new type and connection are meant to stay, so no abort step may remain that
    // would write the old ones back.
    ClearAbortMethods();
    SetNote(WrittenSensorConfiguration(*this));
    ShowMessageText(_Message);
    // Repeated at each activation, after the calls above that may set the buttons again.
    SetButtonEnabled(DtmLib::kMethodCancelButton, false);
    return TRUE;
}

int ConfigSuccess::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("ConfigSuccess::HandleOKBtnClick");
    ClearAbortMethods();
    // Both callbacks of the retry use this one function, so success leads to completion and
    // everything else to the refusal page, however the retry ended.
    const auto answer = [this](DtmLib::StatusCode status) {
        if (!ConfigFails(status)) {
            ActivatePage(DtmLib::kMethodCompletePage);
            return;
        }
        DTM_LOG_ERROR("ConfigSuccess::HandleOKBtnClick ReadItem Failed for sensor_trim_point_supported_DNM");
        // The type and connection are written: the end page names what the device now holds.
        const std::wstring held =
            WithSensorConfigStays(*this, std::wstring(GetLocalizedString(L"sensor_config_held_text").GetString()) +
                                             L"\n" + WrittenSensorConfiguration(*this));
        // The refusal page has to come first, since the note is added to the end pages afterwards.
        AbortOnRefusal(L"sensor_trim_data_not_read_text", status);
        NoteOnEndPages(held);
    };
    _Retry.Start(
        m_hWnd,
        [this]() -> DtmLib::StatusCode {
            DtmLib::ItemCollection items = SensorTrimDataItems();
            DtmLib::ItemValueResultCollection results;
            const DtmLib::StatusCode request = CancellableReadItems(items, results);
            DtmLib::StatusCode status;
            (void)DtmLib::DtmMethodWizard::CheckReadResults(results, &status);
            // A failure reported by an item is kept as the more exact reason. The status of the
            // request counts only when the items show no failure, so a failed request cannot pass
            // as success.
            if (ConfigFails(request) && status.IsSuccess()) status = request;
            return status;
        },
        answer, answer);
    return 0;
}

// ---- AbortAMSensor1Config

BOOL AbortAMSensor1Config::OnInitDialog()
{
    DTM_SCOPE_TRACE("AbortAMSensor1Config::OnInitDialog");
    CWrenRev1DtmMethodPage::OnInitDialog();
    return TRUE;
}

BOOL AbortAMSensor1Config::OnSetActive()
{
    // Without a configured wait the page would keep both buttons disabled for good.
    if (_PageTimerInterval == 0) _PageTimerInterval = kRetryIntervalMs;
    ActivateWaitingPage();
    // Set again after the activation, so a configured wait applies to the first showing and a
    // later one uses the retry interval.
    _PageTimerInterval = kRetryIntervalMs;
    return TRUE;
}

void AbortAMSensor1Config::OnTimer(UINT_PTR timerId)
{
    // The retry shares the window's timer messages and gets the first look. Only the page's own
    // timer goes on to start the undo, and it is killed so that the undo starts once.
    if (HandleRetryTimer(timerId)) return;
    if (std::find(_PageTimerIds.begin(), _PageTimerIds.end(), timerId) == _PageTimerIds.end()) {
        DtmLib::DtmPropertyPage::OnTimer(timerId);
        return;
    }
    ::KillTimer(m_hWnd, timerId);
    DtmLib::DtmMethodWizard* wizard = GetWizard();
    if (wizard == nullptr || !SensorConfigWritten(*wizard)) {
        // The device holds the type and connection it had, and its trim: only units to put back.
        PutBackUnitsHeld();
        End(L"sensor_config_kept_text");
        return;
    }
    // The attempt may run several times, so it builds its values afresh from the method values on
    // each run. The second callback turns a success status into kStatusFailure, so that this path
    // cannot be taken for a completed undo.
    _Retry.Start(
        m_hWnd,
        [this] {
            DtmLib::ItemValueCollection values;
            // The name with "_154" added holds the value read at the start: "sensor_1_type" is
            // restored from "sensor_1_type_154". Type goes before connection, as in the
            // configuring write.
            for (const wchar_t* name : {L"sensor_1_type", L"sensor_1_connection"}) {
                const int held = AsInteger(GetMethodValue(std::wstring(name) + L"_154").GetValueRef());
                values.Add(DtmLib::ItemValue(name, IntValue(held)));
            }
            DtmLib::ItemResultCollection results;
            return WriteStatus(WriteItems(values, results), values, results);
        },
        [this](DtmLib::StatusCode status) { OnRestored(status); },
        [this](DtmLib::StatusCode status) { OnRestored(status.IsSuccess() ? DtmLib::kStatusFailure : status); });
}

void AbortAMSensor1Config::OnRestored(DtmLib::StatusCode status)
{
    if (!ConfigFails(status)) {
        // Cleared as soon as the device has taken the old values, so that SensorConfigWritten no
        // longer asks for another undo while the units and the end page follow.
        SetMethodValue(DtmLib::ItemValue(kSensorConfigWritten, IntValue(0)));
        PutBackUnitsHeld();
        End(L"sensor_config_put_back_text");
        return;
    }
    // The device keeps the new type and connection: its trim goes back to the factory trim, and the
    // end page says what the device holds.
    DTM_LOG_ERROR("AbortAMSensor1Config::OnRestored the type and connection were not put back");
    // The page shown then names the settings that stay, and so does the cancel page its Next leads to.
    const std::wstring left = WithSensorConfigStays(*this, SensorConfigLeftText(*this));
    // On 0 the failed step has already called AbortOnError, so only the note on what stays is
    // added. The units are not put back on this road, and the note therefore still names them if
    // they were written.
    if (Send142and80() == 0) {
        NoteOnEndPages(left);
        return;
    }
    AbortOnRefusal(L"sensor_config_not_restored_text", status);
    NoteOnCancelPage(WithSensorConfigStays(*this, RefusalText(L"sensor_config_not_restored_text", status)));
    // When a refusal led to this page, its text is added too, so that the failed undo does not
    // hide the first cause. With no such refusal and nothing left behind, the note is empty and is
    // not added.
    const std::wstring note =
        WithSensorConfigStays(*this, _RefusedKey.empty() ? std::wstring() : RefusalText(_RefusedKey, _Refusal));
    if (!note.empty()) NoteOnActivePage(note);
}

void AbortAMSensor1Config::PutBackUnitsHeld()
{
    DtmLib::DtmMethodWizard* wizard = GetWizard();
    // Without written units the flag _UnitsPutBack is left alone, so End does not claim a
    // restoration that never took place.
    if (wizard == nullptr || !UnitsWritten(*wizard)) return;
    _UnitsPutBack = PutBackUnits(*this, [this](DtmLib::ItemValueCollection& values) {
        DtmLib::ItemResultCollection results;
        return WriteStatus(WriteItems(values, results), values, results);
    });
    if (!_UnitsPutBack) DTM_LOG_ERROR("AbortAMSensor1Config::PutBackUnitsHeld a unit was not put back");
}

void AbortAMSensor1Config::End(const wchar_t* noteKey)
{
    // An empty key means that no refusal led here, as after a plain cancel: the cancel page is
    // shown at once and noteKey is not used.
    if (_RefusedKey.empty()) {
        ActivatePage(DtmLib::kMethodCancelPage);
        return;
    }
    AbortOnRefusal(_RefusedKey, _Refusal);
    std::wstring note = GetLocalizedString(noteKey).GetString();
    // The sentence on the units is added only if every one was taken back. Otherwise
    // WithSensorConfigStays names those that remain.
    if (_UnitsPutBack) note += std::wstring(L" ") + GetLocalizedString(L"sensor_units_put_back_text").GetString();
    NoteOnActivePage(WithSensorConfigStays(*this, note));
}

// Returns 1 once the trim code is written, or 0 after the first failure, for which AbortOnError
// was called. The caller must therefore not report the same failure again.
int AbortAMSensor1Config::Send142and80()
{
    DTM_SCOPE_TRACE("AbortAMSensor1Config::Send142and80");
    const std::initializer_list<const wchar_t*> reads[] = {
        {L"sensor_1_trim_units_80", L"sensor_1_upper_trim_point_value_80", L"sensor_1_lower_trim_point_value_80"},
        {L"sensor1_upper_sensor_limit_54", L"sensor1_lower_sensor_limit_54"},
        {L"upperRange_value", L"lowerRange_value"},
    };
    // The groups are read one after another, and a failure in any of them stops the method before
    // the trim code is written. The values are not used here; only their status counts.
    for (const auto& names : reads) {
        DtmLib::ItemCollection items;
        for (const wchar_t* name : names) items.Add(DtmLib::Item(name));
        DtmLib::ItemValueResultCollection results;
        const DtmLib::StatusCode request = CancellableReadItems(items, results);
        DtmLib::StatusCode status;
        (void)DtmLib::DtmMethodWizard::CheckReadResults(results, &status);
        if (ConfigFails(request) && status.IsSuccess()) status = request;
        if (ConfigFails(status)) {
            DTM_LOG_ERROR("AbortAMSensor1Config::Send142and80() Failed");
            AbortOnError(status);
            return 0;
        }
    }
    const DtmLib::StatusCode written = CancellableWriteItem(L"device_variable_trim_code", IntValue(2));
    if (ConfigFails(written)) {
        DTM_LOG_ERROR("AbortAMSensor1Config::Send142and80() Failed");
        AbortOnError(written);
        return 0;
    }
    // Reads the trim units again after the write. The outcome is ignored, because the trim code
    // has been accepted by then and a failed read does not change the result.
    DtmLib::ItemValueResult units;
    (void)CancellableReadItem(L"sensor_1_trim_units_80", units);
    return 1;
}
