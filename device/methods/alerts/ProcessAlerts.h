#pragma once
// The process alert methods. AlertClearHistory (method 137) asks whether the device's alert
// history is to be cleared and writes the clear option. Alert5ConfigWizard (methods 325, 332, 333,
// 340 for the alerts 5 to 8) reads the alert's mode and opens Alert5ModeDisabled or
// Alert5ModeEnabled, which serve every alert through their screen's process item and next page.
// ConfigureProcessAlarms (method 143) is the menu of the four alarms: disable them all
// (DisablingProcessAlarm, on its page timer; the alarms the device refused are named and Next
// leads back to the menu) or configure one through its mode page, the value
// entry and AlertDeadbandPage, which writes the whole alert and returns to the menu. Until the next
// choice the menu tells, below its prompt, the alarms the device did not take.
//
// Busy answers (0x800000BA) to the mode writes and the alert writes are repeated through the
// page's retry helper; an answer still busy after its bound is a failure like any other.
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"

#include "DtmLib/method/DtmMethodWizard.h"

#include <string>
#include <vector>

namespace Wren::ProcessAlerts {

// The six items of process alert n (5 to 8).
std::wstring AlertItem(int alert, const wchar_t* field);
// The alert whose item name starts "alert_<n>_" (or is "alert_<n>"), else 0.
int AlertOf(const std::wstring& item);
// The direction of the alert's limit: 1 (high) for alerts 5 and 6, 0 for 7 and 8.
int Direction(int alert);
// The alert a method identifier configures (325, 332, 333, 340), else 0.
int AlertOfMethod(int methodId);

// What became of an entered setpoint or deadband checked against the sensor limits.
enum class EntryCheck {
    Accepted,
    Refused,  // out of range: the warning naming the range was shown, nothing is stored
    NotRead,  // the limits could not be read: the abort page names the read
};
// Checks the setpoint (between the lower and the upper sensor limit) or the deadband (0 up to the
// span of the limits) of process alert 5 to 8, in the sensor's digital units (the limits are
// converted between temperature units; limits in another kind of unit leave only the deadband's
// lower bound). Any other item is accepted.
EntryCheck CheckAlertEntry(CWrenRev1DtmMethodPage& page, const std::wstring& item, double value);

// Records that the method has written process alert `alert` (5 to 8), whole or only its mode: the
// method's cancel page (or the warning as its window goes) then names the alarms whose settings stay
// in the device with the labels of those settings, since a Cancel puts nothing back.
void NoteAlarmWritten(CWrenRev1DtmMethodPage& page, int alert, bool wholeAlert = true);

// What the menu tells below its prompt until the next choice: the alarms the device did not take
// (empty: nothing).
void TellOnMenu(CWrenRev1DtmMethodPage& page, const std::wstring& outcome);

inline constexpr wchar_t kSensorUnits[] = L"sensor1_digital_units";
inline constexpr wchar_t kMenuPage[] = L"ConfigureProcessAlarms";
inline constexpr wchar_t kWriteErrorPage[] = L"ShowAlarmWriteErrorStatus";
inline constexpr UINT kDisableDelayMs = 3000;

}  // namespace Wren::ProcessAlerts

class AlertClearHistory : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(AlertClearHistory)

public:
    static constexpr UINT kDialogId = 9733;
    static constexpr int kClear = 1341;
    static constexpr int kKeep = 1342;

    AlertClearHistory();

    BOOL OnInitDialog() override;
    int HandleOKBtnClick() override;
};

class Alert5ConfigWizard : public DtmLib::DtmMethodWizard {
    DECLARE_DYNCREATE(Alert5ConfigWizard)

public:
    ~Alert5ConfigWizard() override = default;

    BOOL OnInitDialog() override;
    // Stores the sensor's digital units as the method value unitsName; false after the abort
    // page was shown.
    bool AlertModeDisabledPageValueAssign(std::wstring unitsName);

private:
    // The integer value of the item; false after the abort page was shown.
    bool ReadOrAbort(const std::wstring& item, const char* failure, int& value);
    void Abort(DtmLib::StatusCode status);
};

class Alert5ModeDisabled : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(Alert5ModeDisabled)

public:
    static constexpr UINT kDialogId = 9749;
    static constexpr int kEnable = 1368;
    static constexpr int kLeaveDisabled = 1369;

    Alert5ModeDisabled();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override { return ActivateMessagePage(); }
    int HandleOKBtnClick() override;
};

class Alert5ModeEnabled : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(Alert5ModeEnabled)

public:
    static constexpr UINT kDialogId = 9750;
    static constexpr int kDisable = 1370;
    static constexpr int kLeaveEnabled = 1371;

    Alert5ModeEnabled();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    int HandleOKBtnClick() override;
};

class ConfigureProcessAlarms : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(ConfigureProcessAlarms)

public:
    static constexpr UINT kDialogId = 9752;
    static constexpr int kPrompt = 1067;
    static constexpr int kDisableAll = 1375;
    static constexpr int kHiHi = 1376;
    static constexpr int kHi = 1377;
    static constexpr int kLo = 1378;
    static constexpr int kLoLo = 1379;
    static constexpr int kFinished = 1380;

    ConfigureProcessAlarms();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    int HandleOKBtnClick() override;
};

class DisablingProcessAlarm : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(DisablingProcessAlarm)

public:
    static constexpr UINT kDialogId = 8251;

    DisablingProcessAlarm();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnTimer(UINT_PTR timerId) override;
    // After a refusal: back to the menu.
    int HandleOKBtnClick() override;

    bool HasErrors() const { return _ErrorFlag != 0; }

private:
    // Writes 0 to the mode of alert `alert` (repeating busy answers), then goes on with the next
    // alert; after alert 8 the page ends. An alert still busy after the bound ends it at once.
    void DisableAlert(int alert);
    // The alerts from `alert` on, not tried, named among those not disabled; then the end.
    void SkipAlertsFrom(int alert);
    void Finish();

    int _ErrorFlag = 0;
    // "<alarm>: <the device's answer>" of every alarm the device did not disable.
    std::vector<std::wstring> _Refusals;
    // The names of the alarms of _Refusals.
    std::vector<std::wstring> _RefusedAlarms;
};

class AlertDeadbandPage : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(AlertDeadbandPage)

public:
    static constexpr UINT kDialogId = 9751;
    static constexpr int kMessage = 1372;
    static constexpr int kEntry = 1373;
    static constexpr int kUnit = 1374;

    AlertDeadbandPage();
    ~AlertDeadbandPage() override = default;

    BOOL OnInitDialog() override;
    // The entry is written with the whole alert by Next, not on its own by the page base.
    void OnBtnOk() override;
    int HandleOKBtnClick() override;
    void ProcessReadResponse(DtmLib::ItemValueResultCollection& results) override;

private:
    // Stores the entry as the method value; false, the page kept, when it is no number, out of
    // range (warned) or the limits could not be read (the abort page shown).
    bool StoreEnteredValue();
    bool ReadSensorUnits();
    void SelectAlertItems();
    void WriteAlertConfiguration();

    std::wstring _VarAssignItem;
    std::wstring _ModeItem;
    std::wstring _UnitsItem;
    std::wstring _SetpointItem;
    std::wstring _DirectionItem;
    _variant_t _SensorUnits;
};

class ProcessAlarmConfiguredPage : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(ProcessAlarmConfiguredPage)

public:
    ProcessAlarmConfiguredPage();

    BOOL OnSetActive() override { return ActivateMessagePage(); }
    int HandleOKBtnClick() override;
};

class AlarmConfiguredPage : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(AlarmConfiguredPage)

public:
    AlarmConfiguredPage();

    BOOL OnSetActive() override { return ActivateMessagePage(); }
    int HandleOKBtnClick() override { return GoToNextPage(); }
};
