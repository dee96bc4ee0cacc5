#pragma once
// TrimMethodPage: base of the pages of the sensor trim and sensor calibration methods. It holds
// the steps those pages share on their owning wizard, whatever its class: high power refresh on
// and off, the calibrator mode off, the calibration-unit page of the sensor type, the apply-input
// step and its message. Every write that the device answers busy is repeated through the page's
// retry helper (bounded, on page timers); a write that still fails ends on "AbortOnError".
//
// The texts are translated formats; they are filled through the checked formatter, so a text
// whose fields do not match is shown unformatted and logged.
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"

#include "DtmLib/data/ItemCollections.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace DtmLib {
class DtmMethodWizard;
}

namespace Wren::Trim {

// A value as text ("" for an empty value) and as a number (0 for an empty or unconvertible one).
std::wstring ValueText(const VARIANT& value);
double ValueNumber(const VARIANT& value);

// The reading, trim point and sensor limits as the apply-input message shows them: "%3.2f" and
// "%6.2f", "NaN" for a not-a-number value text, then the eight fields of the translated format
// (lower limit, units, upper limit, units, trim point, units, current value, units).
std::wstring ComposeApplyInputMessage(const std::wstring& format, const std::wstring& units, const VARIANT& current,
                                      const VARIANT& trimPoint, const VARIANT& lower, const VARIANT& upper);
// The adjusted reading: the not-a-number format with the units only, else the reading and the units.
std::wstring ComposeAdjustedReading(const std::wstring& format, const std::wstring& nanFormat, const VARIANT& reading,
                                    const std::wstring& units);

// The method identifier of the wizard (the frame's function identifier, sign-extended); 0 for a
// wizard that does not say.
int MethodIdOf(DtmLib::DtmMethodWizard* wizard);

// The start check of the trim methods (and of the calibration when "Calibrate sensor" is chosen):
// reads the sensor, sets the method values and, for a trim, shows the first page itself; the
// sensor type read goes to *sensorType when given. 1 when the caller is to go on, 0 when a page was
// shown (or a read failed and "AbortOnError" names it).
int StartTrim(DtmLib::DtmMethodWizard& wizard, int methodId, DtmLib::IReadWrite& io, int* sensorType = nullptr);
// "AbortOnError" with the description of the status (or with the text, or naming what failed: the
// text of the key, then the description); nothing when the wizard has no such page.
void AbortWizardOnError(DtmLib::DtmMethodWizard& wizard, DtmLib::StatusCode status);
void AbortWizardWithText(DtmLib::DtmMethodWizard& wizard, std::wstring text);
void AbortWizardOnRefusal(DtmLib::DtmMethodWizard& wizard, const wchar_t* textKey, DtmLib::StatusCode status);
// True for a refusal of the trim write that another entered value or unit may get through (the
// value or the process out of range, the selection or units refused) and for a busy device; false
// for any other (write protection, access restriction, a command the device does not implement, no
// answer), which no entry cures.
bool EntryCanCureRefusal(DtmLib::StatusCode status);
// The device status read that starts the trim and calibration methods: 1 when the device answered
// and reports no malfunction. Otherwise 0 after the page that says why was shown: "AbortOnError"
// with the description of a read that failed (the request's status or the item's, a busy answer
// among them), "AbortingDeviceStatus" for a malfunction.
int CheckStartStatus(DtmLib::DtmMethodWizard& wizard, DtmLib::IReadWrite& io);

class TrimMethodPage : public CWrenRev1DtmMethodPage {
    DECLARE_DYNAMIC(TrimMethodPage)

public:
    ~TrimMethodPage() override = default;

    std::wstring MethodType();
    int TrimType();
    bool IsCalibration() { return MethodType() == kCalibrationName(); }

    // High power refresh on (its abort page registered once), "sensor1PDQ_LS_DFS" read, then the
    // calibration-unit page of the sensor type.
    void TurnOnHighPowerRefresh();
    // The calibration-unit page of the sensor type read now (a busy device asked again within the
    // bound); a type not read ends on "AbortOnError" naming the read, no unit page chosen.
    void ShowCalibrationUnitPage();
    // The item of the unit the device holds for the method's unit page: the sensor's digital units
    // for a calibration, the trim units for a lower or upper trim; none for the others.
    const wchar_t* HeldUnitItem();
    // High power refresh off, then the calibrator mode off when its abort page is registered (or
    // always, with `calibratorAlways`), then `then`. A write that fails ends on "AbortOnError", or
    // goes to `failed` when given.
    void SwitchSettingsOff(bool calibratorAlways, std::function<void()> then,
                           std::function<void(DtmLib::StatusCode)> failed = nullptr);
    // As the method stops: the settings whose abort pages are registered (calibrator mode, high power
    // refresh) switched off and their pages taken off, then `then` with the words for the end page
    // (empty when all went off: nothing stays on; else the setting that stays on and the answer).
    void SwitchRegisteredSettingsOff(std::function<void(const std::wstring& staysOn)> then);
    // High power refresh on, then "ApplyInputBetweenPrevious" with its message; a value of the
    // message not read ends on "AbortOnError" instead (the page would show a trim point, limits or
    // a unit the device does not hold).
    void StartApplyInputStep(bool readPdq);
    // The items "ApplyInputBetweenPrevious" shows: the reading, its unit, the trim point, the limits.
    DtmLib::ItemCollection ApplyInputItems();
    // The page's text from their read results (a read that succeeded).
    std::wstring ApplyInputMessage(DtmLib::ItemValueResultCollection& results);
    // The units label of a units code, translated.
    std::wstring UnitsText(const VARIANT& code);
    // Names on the end pages that high power refresh (fast update) went off with the method: a fast
    // update that was on before it (which cannot be read) ended too.
    void TellFastUpdateEnded();
    // Keeps in words what a cancel now leaves in the device (the method value `name`: kTrimStays or
    // kSettingsLeftOn; an empty text clears it) and names all of it on the pages a cancel or a
    // failure ends on ("MethodCancelPage", "AbortOnError").
    void KeepWhatStays(const wchar_t* name, const std::wstring& text);
    // Writes one integer through the retry helper; `done` gets the final status (busy answers
    // past the bound end on "AbortOnError" instead).
    void WriteRetried(const wchar_t* item, int value, std::function<void(DtmLib::StatusCode)> done);
    // Reads the items in one request through the retry helper (a busy device asked again within the
    // bound) into `results`, then `then`. A read that failed (CWrenRev1DtmMethodPage::ReadStatus, a
    // busy one past the bound too) decides nothing: the method ends on "AbortOnError" with the text
    // of `notReadText` and the device's answer, and its Next switches off what the trim switched on.
    void ReadRetried(std::vector<std::wstring> items, std::shared_ptr<DtmLib::ItemValueResultCollection> results,
                     const wchar_t* notReadText, std::function<void()> then);

protected:
    TrimMethodPage() = default;
    explicit TrimMethodPage(UINT dialogTemplateId);

    // Checks one radio button of the group from first to last.
    void CheckRadio(int first, int last, int id);
    int CheckedRadio(int first, int last) const;
    void SetControlText(int id, const std::wstring& text);

private:
    static const wchar_t* kCalibrationName();
};

}  // namespace Wren::Trim
