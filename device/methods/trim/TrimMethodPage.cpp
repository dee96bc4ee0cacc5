/*
 * Supplies the checks that start a sensor trim or calibration and the device steps that the wizard
 * pages share. CheckStartStatus and StartTrim work on a bare wizard with direct reads, store what
 * later pages need as method values and return 0 once they have ended the start themselves. The
 * TrimMethodPage steps go through the retry helper and go on in a callback, so whatever depends on
 * the device's answer belongs in that callback and not after the call. Two things tie the steps
 * together: the method values held by the wizard, and the registered abort pages, which record the
 * settings that have to be switched off again.
 */
#include "device/methods/trim/TrimMethodPage.h"

#include "device/methods/common/CommonMethodWizard.h"
#include "device/methods/trim/CalibrateSensorWizard.h"
#include "device/methods/trim/CalibrationUnitPages.h"
#include "device/methods/trim/LowerSensorTrimTBDWizard.h"
#include "device/methods/trim/TrimGraph.h"
#include "device/model/ItemValues.h"

#include "DtmLib/data/ValueFormat.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/method/DtmMethodWizard.h"

#include "platform/automation/Bstr.h"
#include "platform/automation/WideFormat.h"

#include <memory>

namespace Wren::Trim {

// Gives the class MFC runtime type information without creation from its runtime class; the
// concrete pages add that for themselves.
IMPLEMENT_DYNAMIC(TrimMethodPage, CWrenRev1DtmMethodPage)

namespace {

// Formats one value of the apply-input message. The not-a-number test looks at the text first,
// because ValueNumber turns a text that does not convert into 0.0, which would pass for a real
// reading.
std::wstring Number(const VARIANT& value, const wchar_t* format)
{
    if (IsNanValueString(ValueText(value))) return L"NaN";
    const double number = ValueNumber(value);
    // An empty result means the caller's format stands: 12.5 with "%3.2f" gives "12.50". Otherwise
    // the replacement format takes the text from LargeValueText instead of the double, so format
    // and argument have to change together.
    const std::wstring large = DtmLib::LargeValueFormat(format, number);
    return large.empty() ? FormatWide(format, number) : FormatWide(large, DtmLib::LargeValueText(number));
}

// Looks the name up before indexing, so an item missing from the answer yields an empty variant,
// which ValueText turns into "" and ValueNumber into 0.0.
CComVariant ResultValue(DtmLib::ItemValueResultCollection& results, const std::wstring& name)
{
    return results.Contains(name) ? results[name].GetValue() : CComVariant();
}

}  // namespace

std::wstring ValueText(const VARIANT& value)
{
    if (value.vt == VT_EMPTY || value.vt == VT_NULL) return {};
    CComVariant text;
    if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return {};
    // A null BSTR is a valid empty string, but std::wstring must not be built from a null pointer.
    // The text is copied here, before the CComVariant frees it.
    return text.bstrVal != nullptr ? std::wstring(text.bstrVal) : std::wstring();
}

// A missing value and a true zero look the same to the caller; test the text or the read status
// first where the difference matters. VT_NULL needs no test of its own, since its conversion fails
// and ends in 0.0 as well.
double ValueNumber(const VARIANT& value)
{
    CComVariant number;
    if (value.vt == VT_EMPTY || FAILED(VariantChangeType(&number, &value, 0, VT_R8))) return 0.0;
    return number.dblVal;
}

// The fields follow the order of the translated text, not that of the parameters. With lower -200,
// upper 850, trim point 0 and current 0.12 they are "-200.00", "850.00", "0.00" and "0.12", each
// followed by the units. A change of order here has to be made in every translation too.
std::wstring ComposeApplyInputMessage(const std::wstring& format, const std::wstring& units, const VARIANT& current,
                                      const VARIANT& trimPoint, const VARIANT& lower, const VARIANT& upper)
{
    return FormatWide(format, Number(lower, L"%6.2f"), units, Number(upper, L"%6.2f"), units,
                      Number(trimPoint, L"%3.2f"), units, Number(current, L"%3.2f"), units);
}

std::wstring ComposeAdjustedReading(const std::wstring& format, const std::wstring& nanFormat, const VARIANT& reading,
                                    const std::wstring& units)
{
    if (IsNanValueString(ValueText(reading))) return FormatWide(nanFormat, units);
    // The reading goes in as a double, so the translated format needs a floating-point field for
    // it and sets the precision itself.
    return FormatWide(format, ValueNumber(reading), units);
}

// The casts are tried in turn and the first match answers. A null wizard fails all of them and
// gives 0 as well.
int MethodIdOf(DtmLib::DtmMethodWizard* wizard)
{
    if (auto* trim = dynamic_cast<LowerSensorTrimTBDWizard*>(wizard)) return trim->MethodId();
    if (auto* calibration = dynamic_cast<CalibrateSensorWizard*>(wizard)) return calibration->MethodId();
    if (auto* common = dynamic_cast<CommonMethodWizard*>(wizard)) return common->MethodId();
    return 0;
}

void AbortWizardOnError(DtmLib::DtmMethodWizard& wizard, DtmLib::StatusCode status)
{
    // The description comes from the abort page itself, because these free functions have a wizard
    // but no page of their own to ask.
    if (auto* page = wizard.GetPageByName(kAbortOnErrorPage))
        AbortWizardWithText(wizard, page->GetStatusDescription(status));
}

void AbortWizardOnRefusal(DtmLib::DtmMethodWizard& wizard, const wchar_t* textKey, DtmLib::StatusCode status)
{
    // RefusalText belongs to CWrenRev1DtmMethodPage, hence the cast; an abort page of another
    // class is treated like a missing one and nothing is shown.
    if (auto* page = dynamic_cast<CWrenRev1DtmMethodPage*>(wizard.GetPageByName(kAbortOnErrorPage)))
        AbortWizardWithText(wizard, page->RefusalText(textKey, status));
}

void AbortWizardWithText(DtmLib::DtmMethodWizard& wizard, std::wstring text)
{
    auto* page = dynamic_cast<CWrenRev1DtmMethodPage*>(wizard.GetPageByName(kAbortOnErrorPage));
    if (page == nullptr) return;
    // The message is set before the page is activated, so that it is in place when the page comes
    // up.
    CWrenRev1DtmMethodPage::SetAbortMessage(page, std::move(text));
    wizard.SetActivePageByName(kAbortOnErrorPage);
}

// The codes are matched whole, so a status that is not listed counts as one that no entry cures. A
// new device answer has to be added here before the user is offered another try.
bool EntryCanCureRefusal(DtmLib::StatusCode status)
{
    // The answers of the trim write about the value or its units, and a busy device.
    switch (status.GetCode()) {
    case 0x800000A4u:  // invalid selection
    case 0x800000A5u:  // passed parameter too large
    case 0x800000A6u:  // passed parameter too small
    case 0x800000C1u:  // invalid units
    case 0x800000C7u:  // applied process too high
    case 0x800000C8u:  // applied process too low
    case kStatusBusy: return true;
    default: return false;
    }
}

int CheckStartStatus(DtmLib::DtmMethodWizard& wizard, DtmLib::IReadWrite& io)
{
    DtmLib::ItemValueResult status;
    // Preset to failure so that a read which leaves the result untouched is taken as failed and
    // not as a healthy device.
    status.SetStatus(DtmLib::kStatusFailure);
    const DtmLib::StatusCode request = io.ReadItem(DtmLib::Item(kDeviceSpecificStatus0), status);
    // A request may succeed while its item failed (the device answered busy, say): the item decides.
    const std::uint32_t failure =
        (request.GetCode() & DtmLib::StatusCode::kFailureBit) != 0 ? request.GetCode() : status.GetStatus().GetCode();
    if ((failure & DtmLib::StatusCode::kFailureBit) != 0) {
        DTM_LOG_ERROR(FormatWide(L"The start status read failed: 0x%08X", failure));
        AbortWizardOnError(wizard, failure);
        return 0;
    }
    // Looked at after both statuses have passed, since the device status of a failed read says
    // nothing about the device.
    if ((status.deviceStatus & kDeviceMalfunction) != 0) {
        wizard.SetActivePageByName(kAbortingDeviceStatus);
        return 0;
    }
    return 1;
}

// Works in two stages: the sensor items are read for every method, the trim items just for a
// method with a trim type. Nothing here asks a busy device again, so a failed read ends the start
// at once. The method values are stored along the way, so some are already set when a later check
// stops the start.
int StartTrim(DtmLib::DtmMethodWizard& wizard, int methodId, DtmLib::IReadWrite& io, int* sensorType)
{
    DTM_SCOPE_TRACE("LowerSensorTrimTBDWizard::StartTrim");
    DtmLib::ItemCollection items;
    for (const wchar_t* name : {kSensorType, kSensorConnection, kLowerSensorLimit, kUpperSensorLimit})
        items.Add(DtmLib::Item(name));
    DtmLib::ItemValueResultCollection results;
    DtmLib::StatusCode status = CWrenRev1DtmMethodPage::ReadStatus(io.ReadItems(items, results), items, results);
    if (!status.IsSuccess()) {
        AbortWizardOnRefusal(wizard, kSensorNotReadText, status);
        return 0;
    }
    // Handed out before the method is looked at, so a calibration gets the type too. When the read
    // above fails, *sensorType keeps the caller's value.
    if (sensorType != nullptr) *sensorType = CWrenRev1DtmMethodPage::AsInteger(ResultValue(results, kSensorType));
    const std::optional<TrimMethod> method = TrimMethodFor(methodId);
    // A trim type of 0 marks a method that is no trim; it skips this block and is treated as a
    // calibration below.
    if (method && method->trimType != 0) {
        wizard.SetMethodValue(DtmLib::ItemValue(kMethodType, CComVariant(method->methodType)));
        wizard.SetMethodValue(DtmLib::ItemValue(kTrimType, CWrenRev1DtmMethodPage::IntValue(method->trimType)));
        const int type = CWrenRev1DtmMethodPage::AsInteger(ResultValue(results, kSensorType));
        const int connection = CWrenRev1DtmMethodPage::AsInteger(ResultValue(results, kSensorConnection));
        // Checked before the limits are stored and the trim items read, as there is nothing to
        // trim on a sensor that is not used.
        if (type == kSensorNotUsed) {
            wizard.SetActivePageByName(kAbortingSensor1Configured);
            return 0;
        }
        // The limits are stored as floats for the later pages. A limit missing from the results is
        // stored as 0.
        wizard.SetMethodValue(DtmLib::ItemValue(
            kUpperSensorLimit, CComVariant(static_cast<float>(ValueNumber(ResultValue(results, kUpperSensorLimit))))));
        wizard.SetMethodValue(DtmLib::ItemValue(
            kLowerSensorLimit, CComVariant(static_cast<float>(ValueNumber(ResultValue(results, kLowerSensorLimit))))));

        DtmLib::ItemCollection trimItems;
        for (const wchar_t* name : {kTwoWireOffset, kCalibratorMode161, kLowerTrimPoint, kUpperTrimPoint})
            trimItems.Add(DtmLib::Item(name));
        DtmLib::ItemValueResultCollection trimResults;
        status = CWrenRev1DtmMethodPage::ReadStatus(io.ReadItems(trimItems, trimResults), trimItems, trimResults);
        if (!status.IsSuccess()) {
            AbortWizardOnRefusal(wizard, kTrimDataNotReadText, status);
            return 0;
        }
        wizard.SetMethodValue(DtmLib::ItemValue(
            kCalibratorMode161, CWrenRev1DtmMethodPage::IntValue(
                                    CWrenRev1DtmMethodPage::AsInteger(ResultValue(trimResults, kCalibratorMode161)))));
        for (const wchar_t* name : {kLowerTrimPoint, kUpperTrimPoint})
            wizard.SetMethodValue(
                DtmLib::ItemValue(name, CComVariant(static_cast<float>(ValueNumber(ResultValue(trimResults, name))))));

        const CComVariant offset = ResultValue(trimResults, kTwoWireOffset);
        // Whether the offset is not a number is passed separately, because ValueNumber may already
        // have turned such a text into 0.0, which would look like a real offset of zero.
        if (NeedsZeroTwoWireOffset(connection, type, ValueNumber(offset), IsNanValueString(ValueText(offset)))) {
            if (auto* page = wizard.GetPageByName(kSensorConnection2WOffset0Ohms)) {
                const std::wstring format = page->GetLocalizedString(kTwoWireOffsetText).GetString();
                // Set before activation, because the page copies its message into the label in
                // OnSetActive.
                page->SetMessage(FormatWide(format, ValueNumber(offset)));
                wizard.SetActivePageByName(kSensorConnection2WOffset0Ohms);
            }
            return 0;
        }
        wizard.SetActivePageByName(kLoopToManualWarning);
        return 0;
    }
    // A calibration gets its method type here and no page; the 1 leaves it to the caller to go on.
    // An identifier that TrimMethodFor does not know also returns 1, but with no method type set.
    if (method) wizard.SetMethodValue(DtmLib::ItemValue(kMethodType, CComVariant(kCalibration)));
    return 1;
}

TrimMethodPage::TrimMethodPage(UINT dialogTemplateId) : CWrenRev1DtmMethodPage(dialogTemplateId) {}

const wchar_t* TrimMethodPage::kCalibrationName() { return kCalibration; }

std::wstring TrimMethodPage::MethodType() { return ValueText(GetMethodValue(kMethodType).GetValueRef()); }

// May be called more than once in a method: the text replaces the same method value, so the
// sentence appears once in the note.
void TrimMethodPage::TellFastUpdateEnded()
{
    KeepWhatStays(kFastUpdateEnded, GetLocalizedString(kFastUpdateEndedText).GetString());
}

// Stores one text and builds the whole note anew from the three kept values instead of appending
// to it. The order is therefore fixed, whichever was set first: with "A" under kTrimStays and "B"
// under kFastUpdateEnded the note holds A, then B, and clearing kTrimStays leaves B alone.
void TrimMethodPage::KeepWhatStays(const wchar_t* name, const std::wstring& text)
{
    SetMethodValue(DtmLib::ItemValue(name, _variant_t(text.c_str())));
    std::wstring note;
    for (const wchar_t* kept : {kTrimStays, kSettingsLeftOn, kFastUpdateEnded}) {
        std::wstring part;
        // A value that cannot be had as text counts as nothing kept, so that the other parts still
        // reach the note.
        try {
            part = GetMethodValue(kept).GetStringValue();
        } catch (...) {
        }
        if (part.empty()) continue;
        note = Wren::JoinSentences(note, part);
    }
    for (const wchar_t* page : {DtmLib::kMethodCancelPage, kAbortOnErrorPage, DtmLib::kMethodCompletePage}) {
        // An end page that the wizard lacks, or one of another class, is passed over.
        if (auto* end = dynamic_cast<CWrenRev1DtmMethodPage*>(GetPageByName(page))) end->SetNote(note);
    }
}

int TrimMethodPage::TrimType() { return AsInteger(GetMethodValue(kTrimType).GetValueRef()); }

// The identifiers from first to last must be consecutive and belong to one group, as Windows
// clears the others in that range. Before the window exists the call does nothing.
void TrimMethodPage::CheckRadio(int first, int last, int id)
{
    if (m_hWnd != nullptr) ::CheckRadioButton(m_hWnd, first, last, id);
}

// Returns 0 when there is no window or no button is checked, so 0 must not be used as a control
// identifier. Callers decide which choice that stands for by the button they compare with.
int TrimMethodPage::CheckedRadio(int first, int last) const
{
    if (m_hWnd == nullptr) return 0;
    for (int id = first; id <= last; ++id) {
        if (::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED) return id;
    }
    return 0;
}

void TrimMethodPage::SetControlText(int id, const std::wstring& text)
{
    if (m_hWnd != nullptr) ::SetDlgItemTextW(m_hWnd, id, text.c_str());
}

void TrimMethodPage::WriteRetried(const wchar_t* item, int value, std::function<void(DtmLib::StatusCode)> done)
{
    // Copied because the write may run again after this call has returned, when the caller's
    // pointer need not be valid any more.
    const std::wstring name = item;
    RunRetried(
        [this, name, value] {
            DtmLib::ItemResult result;
            return WriteItem(name, IntValue(value), result);
        },
        std::move(done));
}

void TrimMethodPage::TurnOnHighPowerRefresh()
{
    DTM_SCOPE_TRACE("LowerSensorTrimTBDWizard::TurnOnHighPowerRefresh");
    WriteRetried(kTimeIntervalSetup, kHighPowerRefreshOn, [this](DtmLib::StatusCode status) {
        if (!status.IsSuccess()) {
            AbortOnError(status);
            return;
        }
        // Registered after the write succeeded, so the abort page stands for a setting that is
        // really on. The test keeps a second pass through this step from registering it twice.
        if (!IsAbortMethodAdded(kAbortHighPowerRefreshDisabling)) AddAbortMethod(kAbortHighPowerRefreshDisabling, true);
        DtmLib::ItemValueResult pdq;
        // The value is not used here; a failed read is logged and the step goes on.
        if (!ReadItem(kSensorPdq, pdq).IsSuccess())
            DTM_LOG_ERROR(L"LowerSensorTrimTBDWizard::TurnOnHighPowerRefresh read failed for sensor1PDQ_LS_DFS");
        ShowCalibrationUnitPage();
    });
}

// `notReadText` is kept as a pointer until the answer comes, so pass a constant and not a
// temporary string. `results` is shared so that it lives as long as the pending read.
void TrimMethodPage::ReadRetried(std::vector<std::wstring> items,
                                 std::shared_ptr<DtmLib::ItemValueResultCollection> results, const wchar_t* notReadText,
                                 std::function<void()> then)
{
    // The answer and the give-up alike.
    const auto done = [this, notReadText, then](DtmLib::StatusCode status) {
        // Tests the failure bit and not IsSuccess, so a status without that bit goes on to `then`.
        if ((status.GetCode() & DtmLib::StatusCode::kFailureBit) != 0) {
            DTM_LOG_ERROR(std::wstring(L"TrimMethodPage::ReadRetried not read: ") + notReadText);
            AbortOnRefusal(notReadText, status);
            return;
        }
        then();
    };
    // The attempt empties `results` before it reads, so a repeat after a busy answer does not mix
    // with entries of the attempt before.
    _Retry.Start(
        m_hWnd,
        [this, items, results] {
            *results = DtmLib::ItemValueResultCollection();
            DtmLib::ItemCollection read;
            for (const std::wstring& name : items) read.Add(DtmLib::Item(name));
            return ReadStatus(ReadItems(read, *results), read, *results);
        },
        done, done);
}

// The null result is a valid answer: ShowCalibrationUnitPage then skips the unit read. MethodType
// and TrimType come from the method values, so these must be set first.
const wchar_t* TrimMethodPage::HeldUnitItem()
{
    if (MethodType() == kCalibration) return kDigitalUnits;
    if (const int trimType = TrimType(); trimType == 1 || trimType == 2) return kTrimUnits;
    return nullptr;
}

void TrimMethodPage::ShowCalibrationUnitPage()
{
    // The unit pages differ by sensor type: none is chosen on a type that was not read.
    auto results = std::make_shared<DtmLib::ItemValueResultCollection>();
    // Capturing `results` in the callback keeps the collection alive until the type has been taken
    // from it.
    ReadRetried({kSensorType}, results, kSensorTypeNotReadText, [this, results] {
        const wchar_t* page = CalibrationUnitPageFor(AsInteger((*results)[kSensorType].GetValueRef()));
        const auto* unitPage = dynamic_cast<CalibrationUnitPage*>(GetPageByName(page));
        const wchar_t* unit = HeldUnitItem();
        // The second read serves as a gate: its values are dropped, and just its success lets the
        // page come up. It is skipped for a page that does not read the device, a page of another
        // class and a method without a held unit.
        if (unitPage == nullptr || !unitPage->ReadsDevice() || unit == nullptr) {
            ActivatePage(page);
            return;
        }
        // A page that preselects the unit the device holds is not shown on a unit not read.
        ReadRetried({unit}, std::make_shared<DtmLib::ItemValueResultCollection>(), kTrimUnitNotReadText,
                    [this, page] { ActivatePage(page); });
    });
}

void TrimMethodPage::SwitchSettingsOff(bool calibratorAlways, std::function<void()> then,
                                       std::function<void(DtmLib::StatusCode)> failed)
{
    // Decided before the first write, so a change of the registered pages while that write is
    // pending does not alter what is switched off.
    const bool calibrator = calibratorAlways || IsAbortMethodAdded(kAbortActiveCalibratorDisabling);
    const auto fail = [this, failed](DtmLib::StatusCode status) {
        if (failed) {
            failed(status);
        } else {
            AbortOnError(status);
        }
    };
    // The writes are chained, so when this one fails the calibrator mode is not touched and `then`
    // does not run. The abort pages stay registered here, unlike in SwitchRegisteredSettingsOff.
    WriteRetried(kTimeIntervalSetup, 0, [this, calibrator, then, fail](DtmLib::StatusCode status) {
        if (!status.IsSuccess()) {
            fail(status);
            return;
        }
        // Told before the calibrator write, because the refresh is off by now even if that write
        // fails.
        TellFastUpdateEnded();
        if (!calibrator) {
            then();
            return;
        }
        WriteRetried(kCalibratorMode, 0, [then, fail](DtmLib::StatusCode calibratorStatus) {
            if (!calibratorStatus.IsSuccess()) {
                fail(calibratorStatus);
                return;
            }
            then();
        });
    });
}

// A write that fails does not stop the chain; its words are collected and the next setting is
// tried, so `then` runs after the last one either way. With just the calibrator registered, index
// 0 is skipped, index 1 is written, and index 2 equals the table size and calls `then` with an
// empty text.
void TrimMethodPage::SwitchRegisteredSettingsOff(std::function<void(const std::wstring& staysOn)> then)
{
    // One setting after the other, each only when its abort page is registered (the trim switched it on).
    struct Setting {
        const wchar_t* page;
        const wchar_t* item;
    };
    static constexpr Setting kSettings[] = {{kAbortHighPowerRefreshDisabling, kTimeIntervalSetup},
                                            {kAbortActiveCalibratorDisabling, kCalibratorMode}};
    // The step holds itself weakly; the pending write's handler holds it while it waits.
    using Step = std::function<void(std::size_t, std::wstring)>;
    // A strong capture of the step in itself would be a reference cycle and would not be freed.
    // The lock below succeeds because the caller of a running step, `first` or the handler's
    // `next`, still holds it.
    auto first = std::make_shared<Step>();
    *first = [this, then, self = std::weak_ptr<Step>(first)](std::size_t index, std::wstring staysOn) {
        while (index < std::size(kSettings) && !IsAbortMethodAdded(kSettings[index].page)) ++index;
        if (index == std::size(kSettings)) {
            then(staysOn);
            return;
        }
        const Setting setting = kSettings[index];
        WriteRetried(setting.item, 0, [this, setting, index, staysOn, next = self.lock()](DtmLib::StatusCode status) {
            std::wstring words = staysOn;
            if (status.IsSuccess()) {
                // Taken off on success alone, so a setting that stays on keeps its abort page
                // registered.
                RemoveAbortMethod(setting.page);
                // The wstring makes this a comparison of the texts; two plain pointers would be
                // compared by address.
                if (std::wstring(setting.item) == kTimeIntervalSetup) TellFastUpdateEnded();
            } else {
                DTM_LOG_ERROR(FormatWide(L"TrimMethodPage: %ls stays on (0x%08X)", setting.item, status.GetCode()));
                const std::wstring stays =
                    FormatWide(GetLocalizedString(kSettingLeftOnText).GetString(), ItemLabel(setting.item).c_str(),
                               GetStatusDescription(status).c_str());
                words = Wren::JoinSentences(words, stays);
            }
            (*next)(index + 1, words);
        });
    };
    (*first)(0, {});
}

// The refresh is written first and the values are read in its handler, so the reading in the
// message is taken after the refresh was switched on. The page is activated last, with its message
// already set.
void TrimMethodPage::StartApplyInputStep(bool readPdq)
{
    DTM_SCOPE_TRACE("StartApplyInputStep");
    WriteRetried(kTimeIntervalSetup, kHighPowerRefreshOn, [this, readPdq](DtmLib::StatusCode status) {
        if (!status.IsSuccess()) {
            AbortOnError(status);
            return;
        }
        if (!IsAbortMethodAdded(kAbortHighPowerRefreshDisabling)) AddAbortMethod(kAbortHighPowerRefreshDisabling, true);
        if (readPdq) {
            DtmLib::ItemValueResult pdq;
            if (!ReadItem(kSensorPdq, pdq).IsSuccess())
                DTM_LOG_ERROR(L"StartApplyInputStep read failed for sensor1PDQ_LS_DFS");
        }
        DtmLib::ItemCollection items = ApplyInputItems();
        DtmLib::ItemValueResultCollection results;
        // One failed value stops the step, since ValueNumber would show it as a believable 0.00.
        const DtmLib::StatusCode read = ReadStatus(ReadItems(items, results), items, results);
        if (!read.IsSuccess()) {
            DTM_LOG_ERROR(L"StartApplyInputStep the trim point, limits or reading were not read");
            AbortOnRefusal(kApplyInputNotReadText, read);
            return;
        }
        if (DtmLib::DtmMethodPage* page = GetPageByName(kApplyInputBetweenPrevious))
            page->SetMessage(ApplyInputMessage(results));
        ActivatePage(kApplyInputBetweenPrevious);
    });
}

// The label is looked up by the code's text, so a code of 5 is searched as "5".
std::wstring TrimMethodPage::UnitsText(const VARIANT& code) { return GetEnumLabel(kDrilledUnits, ValueText(code)); }

// The trim point item depends on the method type, which must be the same here and in
// ApplyInputMessage, or the message would ask for an item that was not read. The order of the list
// does not matter, as the results are looked up by name.
DtmLib::ItemCollection TrimMethodPage::ApplyInputItems()
{
    DtmLib::ItemCollection items;
    for (const std::wstring& name :
         {std::wstring(kDrilledValue), std::wstring(kDrilledUnits), std::wstring(TrimPointItemFor(MethodType())),
          std::wstring(kLowerSensorLimit), std::wstring(kUpperSensorLimit)})
        items.Add(DtmLib::Item(name));
    return items;
}

std::wstring TrimMethodPage::ApplyInputMessage(DtmLib::ItemValueResultCollection& results)
{
    return ComposeApplyInputMessage(
        GetLocalizedString(kApplyInputText).GetString(), UnitsText(results[kDrilledUnits].GetValueRef()),
        results[kDrilledValue].GetValueRef(), results[TrimPointItemFor(MethodType())].GetValueRef(),
        results[kLowerSensorLimit].GetValueRef(), results[kUpperSensorLimit].GetValueRef());
}

}  // namespace Wren::Trim
