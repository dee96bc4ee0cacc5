/*
 * Lets the user edit the trigger mode, trigger level and two update periods of one burst message
 * and writes them in a fixed order. Binding points the controls at the items of the wizard's
 * current message and stores the device's values as method values. While the page is active, a
 * timer compares the shown mode with the stored one and opens or closes the entries that depend on
 * it. Next checks the entries, copies them to method values with two change flags, and then writes
 * the periods, after them the trigger, each step started by the callback of the one before.
 */
#include "device/methods/burst/BroadcastDetails.h"

#include "device/methods/burst/BurstNames.h"
#include "device/model/ItemValues.h"
#include "device/model/UpdatePeriods.h"

#include "DtmLib/data/ItemCollections.h"
#include "DtmLib/page/PageSupport.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/automation/ComSupport.h"

#include <cmath>

IMPLEMENT_DYNCREATE(BroadcastDetails, CWrenRev1DtmMethodPage)

namespace {

constexpr wchar_t kTriggerModeName[] = L"trigger_mode";
constexpr wchar_t kTriggerLevelName[] = L"local_trigger_level";
constexpr wchar_t kOriginalMode[] = L"original_trig_mode";
constexpr wchar_t kOriginalLevel[] = L"original_trig_level";
constexpr wchar_t kOriginalMaxPeriod[] = L"original_max_update_period";
constexpr wchar_t kTriggerVariablesChanged[] = L"TriggerVariablesChanged";
constexpr wchar_t kTriggerModeChanged[] = L"_triggerMode";
// The labels the page shows beside its entries: a warning names the field as the user sees it.
constexpr wchar_t kLevelLabel[] = L"trigger_level_label";
constexpr wchar_t kPeriodLabel[] = L"update_rate_label";
constexpr wchar_t kMaxPeriodLabel[] = L"default_update_rate_label";
// The periods the device's 32-bit field of 1/32 ms holds, in seconds.
constexpr wchar_t kPeriodRangeText[] = L"burst_period_range_text";

std::wstring Suffixed(const wchar_t* prefix, int message) { return prefix + std::to_wstring(message); }

// The value as text, and whether the conversion worked.
bool AsText(const VARIANT& value, std::wstring& text)
{
    CComVariant copy;
    if (FAILED(::VariantChangeType(&copy, const_cast<VARIANT*>(&value), 0, VT_BSTR))) return false;
    // A null BSTR stands for an empty string in COM, and a std::wstring must not be built from a
    // null pointer.
    text = copy.bstrVal != nullptr ? copy.bstrVal : L"";
    return true;
}

bool AsFloat(const VARIANT& value, double& number)
{
    CComVariant copy;
    if (FAILED(::VariantChangeType(&copy, const_cast<VARIANT*>(&value), 0, VT_R8))) return false;
    number = copy.dblVal;
    return true;
}

// A shown value that differs from the device's one (a not-a-number text never does).
bool Differs(const VARIANT& value, double original)
{
    std::wstring text;
    double number = 0.0;
    if (!AsText(value, text) || IsNanValueString(text) || !AsFloat(value, number)) return false;
    // Compared as floats, since a float widened to double rarely equals the typed decimal: 0.1
    // from the device becomes 0.10000000149, which differs from a typed 0.1 until both are
    // narrowed.
    return static_cast<float>(number) != static_cast<float>(original);
}

}  // namespace

BroadcastDetails::BroadcastDetails() : CWrenRev1DtmMethodPage(kDialogId) {}

double BroadcastDetails::RoundToFourDecimals(double value) { return std::floor(value * 10000 + 0.5) / 10000; }

// Uses the same conversion as WriteUpdatePeriods, so that the entry check and the write share one
// limit.
bool BroadcastDetails::PeriodFits(const VARIANT& entry) { return Wren::PeriodDeviceUnits(entry).has_value(); }

// Runs at dialog start, on each activation and after the trigger write, because the wizard's
// message may have changed and the stored originals must follow the device. It returns false only
// when the mode could not be read and the abort page was called; without a wizard it binds the
// names and returns true. An invalid message index leaves the item names as they were.
bool BroadcastDetails::BindBurstMessageItems()
{
    DTM_SCOPE_TRACE("BroadcastDetails::BindBurstMessageItems");
    const int message = BurstWrites::MessageIndex(GetWizard());
    if (BurstNames::IsMessage(message)) {
        _ModeItem = Suffixed(L"compat_burst_trig_mode_", message);
        // The level item of message 0 lacks the "burst" part of the others: message 0 gives
        // compat_trig_level_0, message 1 gives compat_burst_trig_level_1.
        _LevelItem =
            message == 0 ? std::wstring(L"compat_trig_level_0") : Suffixed(L"compat_burst_trig_level_", message);
        _UnitsItem = Suffixed(L"compat_burst_trig_units_", message);
        _FirstVariableItem = BurstNames::VariableItem(0, message);
        _PeriodItem = Suffixed(L"compat_update_per_", message);
        _MaxPeriodItem = Suffixed(L"compat_max_update_per_", message);
        if (GetWizard() != nullptr) {
            SetMethodValue(DtmLib::ItemValue(kTriggerModeName, _variant_t(_ModeItem.c_str())));
            SetMethodValue(DtmLib::ItemValue(kTriggerLevelName, _variant_t(_LevelItem.c_str())));
        }
    }
    (void)SetDtmDataControlName(kMode, _ModeItem);
    (void)SetDtmDataControlName(kLevel, _LevelItem);
    (void)SetDtmDataControlName(kUnits, _UnitsItem);
    (void)SetDtmDataControlName(kFirstVariable, _FirstVariableItem);
    (void)SetDtmDataControlName(kPeriod, _PeriodItem);
    (void)SetDtmDataControlName(kMaxPeriod, _MaxPeriodItem);
    (void)SetDtmDataControlName(kModePicture, _ModeItem);
    if (GetWizard() == nullptr) return true;

    DtmLib::ItemValueResult mode;
    const DtmLib::StatusCode status = ReadItem(_ModeItem, mode);
    // The read as a whole and the single item each have a status; the item's own is used only when
    // the read itself succeeded.
    if (!status.IsSuccess() || !mode.GetStatus().IsSuccess()) {
        AbortOnError(status.IsSuccess() ? mode.GetStatus() : status);
        return false;
    }
    // Poll takes this as the mode last seen, so it must be stored before the timer starts.
    SetMethodValue(DtmLib::ItemValue(kOriginalMode, IntValue(AsInteger(mode.GetValueRef()))));
    DtmLib::ItemValueResult level;
    (void)ReadItem(_LevelItem, level);
    // Unlike the mode, a level that cannot be converted does not end the method; the original then
    // counts as 0.
    double levelValue = 0.0;
    (void)AsFloat(level.GetValueRef(), levelValue);
    SetMethodValue(DtmLib::ItemValue(kOriginalLevel, _variant_t(RoundToFourDecimals(levelValue))));
    // In seconds, as the page shows it: the poll compares the shown maximum with it.
    DtmLib::ItemValueResult maxPeriod;
    (void)ReadItem(_MaxPeriodItem, maxPeriod);
    const std::optional<double> maxSeconds = Wren::PeriodSeconds(maxPeriod.GetValueRef());
    SetMethodValue(DtmLib::ItemValue(kOriginalMaxPeriod, maxSeconds ? _variant_t(*maxSeconds) : IntValue(0)));
    return true;
}

void BroadcastDetails::ProcessReadResponse(DtmLib::ItemValueResultCollection& results)
{
    // The conversion has to come before the base class handles the results, so that the controls
    // receive seconds and not device units.
    Wren::ShowPeriodsInSeconds(results);
    CWrenRev1DtmMethodPage::ProcessReadResponse(results);
}

BOOL BroadcastDetails::OnInitDialog()
{
    _WndHandle = m_hWnd;
    (void)BindBurstMessageItems();
    // The controls have their item names by now. The call goes straight to DtmPropertyPage, past
    // the OnInitDialog of the direct base class.
    DtmLib::DtmPropertyPage::OnInitDialog();
    SetButtonEnabled(DtmLib::kMethodBackButton, true);
    return TRUE;
}

void BroadcastDetails::SetAccess(int id, LONG access)
{
    if (const CComPtr<IDTMDataControl> control = GetDtmDataControlFromID(id)) (void)control->put_Access(access);
}

BOOL BroadcastDetails::OnSetActive()
{
    DTM_SCOPE_TRACE("BroadcastDetails::OnSetActive");
    // The abort page has been called for, so neither the timers nor the entries of this page are
    // started.
    if (!BindBurstMessageItems()) return TRUE;
    UpdateButtons();
    StartPageTimer();
    (void)DtmLib::DtmPropertyPage::OnSetActive();
    SetButtonEnabled(DtmLib::kMethodBackButton, true);
    for (int id : {kMode, kLevel, kPeriod, kMaxPeriod}) SetAccess(id, 2);
    const CComPtr<IDTMDataControl> mode = GetDtmDataControlFromID(kMode);
    if (!mode) return FALSE;
    // The mode's choices are looked up by item name, which differs from message to message.
    if (const CComPtr<IDTMEnumeration> enumeration = DtmLib::QueryControl<IDTMEnumeration>(mode.p))
        SetEnumDefinition(enumeration, _ModeItem);
    // Started last, when the originals are stored and the entries are open; Poll depends on both.
    StartPoll();
    return TRUE;
}

BOOL BroadcastDetails::OnKillActive()
{
    // Both stop before the base class leaves the page, so that no tick works on the controls of an
    // inactive page.
    StopPoll();
    _Writer.Stop();
    return CWrenRev1DtmMethodPage::OnKillActive();
}

void BroadcastDetails::StartPoll()
{
    if (m_hWnd == nullptr) return;
    // One id for the life of the page: a restart replaces the running timer.
    if (_PollTimerId == 0) _PollTimerId = DtmLib::NextWindowTimerId(m_hWnd);
    ::SetTimer(m_hWnd, _PollTimerId, kPollMs, nullptr);
}

void BroadcastDetails::StopPoll()
{
    // The id is kept, so StartPoll uses it again instead of taking a new one.
    if (_PollTimerId != 0 && m_hWnd != nullptr) ::KillTimer(m_hWnd, _PollTimerId);
}

void BroadcastDetails::OnTimer(UINT_PTR timerId)
{
    // The writer and the journal have timers on the same window; a tick that one of them claims
    // must not reach the poll or the base class.
    if (_Writer.OnTimer(timerId) || BurstWrites::JournalTimer(*this, timerId)) return;
    if (timerId != 0 && timerId == _PollTimerId) {
        // The timer rests while Poll runs, so a slow Poll cannot be entered a second time by its
        // own tick.
        StopPoll();
        try {
            Poll();
        } catch (...) {
            DTM_LOG_ERROR("Unknown exception in BroadcastDetails::Variable Conversion failed");
            // Returns without a restart: after an exception polling rests until the page is
            // activated again.
            return;
        }
        StartPoll();
        return;
    }
    CWrenRev1DtmMethodPage::OnTimer(timerId);
}

void BroadcastDetails::Poll()
{
    const CComPtr<IDTMDataControl> mode = GetDtmDataControlFromID(kMode);
    const CComPtr<IDTMDataControl> level = GetDtmDataControlFromID(kLevel);
    const CComPtr<IDTMDataControl> maxPeriod = GetDtmDataControlFromID(kMaxPeriod);
    const CComPtr<IDTMDataControl> picture = GetDtmDataControlFromID(kModePicture);
    if (!mode || !level || !maxPeriod || !picture) return;
    CComVariant modeValue;
    CComVariant levelValue;
    CComVariant maxValue;
    (void)mode->get_Value(&modeValue);
    (void)level->get_Value(&levelValue);
    (void)maxPeriod->get_Value(&maxValue);
    CComVariant modeNumber;
    if (FAILED(::VariantChangeType(&modeNumber, &modeValue, 0, VT_I8))) {
        DTM_LOG_ERROR("BroadcastDetails::Get value failed for trigger mode: VariantChangeType Failed");
        return;
    }
    // The texts of level and maximum period serve only as a test here: if either cannot be
    // converted, this tick changes nothing and the next one tries again.
    std::wstring text;
    if (!AsText(levelValue, text)) {
        DTM_LOG_ERROR("BroadcastDetails::Get value failed for trigger level: VariantChangeType Failed");
        return;
    }
    if (!AsText(maxValue, text)) {
        DTM_LOG_ERROR("BroadcastDetails::Get value failed for default update rate: VariantChangeType Failed");
        return;
    }
    const DtmLib::ItemValue originalLevelValue = GetMethodValue(kOriginalLevel);
    std::wstring originalLevelText;
    double originalLevel = 0.0;
    // A not-a-number original leaves 0 as the value to compare with.
    if (AsText(originalLevelValue.GetValueRef(), originalLevelText) && !IsNanValueString(originalLevelText))
        (void)AsFloat(originalLevelValue.GetValueRef(), originalLevel);
    double originalMax = 0.0;
    (void)AsFloat(GetMethodValue(kOriginalMaxPeriod).GetValueRef(), originalMax);
    CComVariant originalMode;
    const DtmLib::ItemValue storedMode = GetMethodValue(kOriginalMode);
    // A stored mode that cannot be converted counts as 0, so a shown mode other than 0 is then
    // handled as a change.
    if (FAILED(::VariantChangeType(&originalMode, const_cast<VARIANT*>(&storedMode.GetValueRef()), 0, VT_I8))) {
        originalMode.vt = VT_I8;
        originalMode.llVal = 0;
    }
    // The work below is done once per change of mode, not on every tick; otherwise the marks and
    // the access of the entries would be set again and again while the user types.
    if (modeNumber.llVal == originalMode.llVal) return;

    (void)picture->SetUserValue(&modeValue);
    const long long newMode = modeNumber.llVal;
    // Modes 0 and 4 close the level, and mode 0 closes the maximum period too. A closed entry also
    // loses its changed mark, so that it does not count as an edit by itself.
    if (newMode == 0 || newMode == 4) {
        ClearControlHot(kLevel);
        SetAccess(kLevel, 0);
        if (newMode == 0) {
            ClearControlHot(kMaxPeriod);
            SetAccess(kMaxPeriod, 0);
        } else {
            // Gives back the mark that mode 0 took away. With a device maximum of 60 s and 120
            // typed, a change to mode 0 clears the mark; a change on to mode 4 finds 120 unlike 60
            // and sets it again.
            if (Differs(maxValue, originalMax)) (void)maxPeriod->put_Hot(VARIANT_TRUE);
            SetAccess(kMaxPeriod, 2);
        }
    } else {
        if (Differs(levelValue, originalLevel)) (void)level->put_Hot(VARIANT_TRUE);
        SetAccess(kLevel, 2);
        SetAccess(kMaxPeriod, 2);
        if (Differs(maxValue, originalMax)) (void)maxPeriod->put_Hot(VARIANT_TRUE);
    }
    // The new mode becomes the one to compare with. If 0 was stored and the user picks 2, this
    // tick opens the entries and stores 2, and the next tick returns early.
    CComVariant seen;
    seen.vt = VT_I8;
    seen.llVal = newMode;
    SetMethodValue(DtmLib::ItemValue(kOriginalMode, seen));
}

void BroadcastDetails::OnBtnOk()
{
    DTM_SCOPE_TRACE("BroadcastDetails::OnBtnOk");
    const CComPtr<IDTMDataControl> mode = GetDtmDataControlFromID(kMode);
    const CComPtr<IDTMDataControl> level = GetDtmDataControlFromID(kLevel);
    const CComPtr<IDTMDataControl> period = GetDtmDataControlFromID(kPeriod);
    const CComPtr<IDTMDataControl> maxPeriod = GetDtmDataControlFromID(kMaxPeriod);
    if (!mode || !level || !period || !maxPeriod) return;
    // Each entry as typed, named by the label the page shows beside it: "12,5" or "1e9" is refused,
    // not read as another number; a period beyond the device's field is refused with its range.
    bool valid = true;
    // Does not end the check: each faulty entry gets its own warning and its previous value back,
    // and one refusal is enough to hold back Next.
    const auto refuse = [this, &valid](int id, const wchar_t* label, const std::wstring& reason) {
        ShowWarning(std::wstring(GetLocalizedString(label).GetString()) + L": " + reason);
        PutPreviousValue(static_cast<std::uint32_t>(id));
        valid = false;
    };
    LONG access = 0;
    (void)level->get_Access(&access);
    // Poll closes the level in modes 0 and 4; what is left in the closed entry must not block
    // Next.
    if (access != 0) {
        CComVariant value;
        (void)level->get_Value(&value);
        double number = 0.0;
        const std::wstring fault = EntryFault(value, false, &number);
        if (!fault.empty()) refuse(kLevel, kLevelLabel, GetLocalizedString(fault).GetString());
    }
    const struct {
        int id;
        const wchar_t* label;
        IDTMDataControl* control;
    } periods[] = {{kPeriod, kPeriodLabel, period.p}, {kMaxPeriod, kMaxPeriodLabel, maxPeriod.p}};
    const std::wstring range = GetLocalizedString(kPeriodRangeText).GetString();
    for (const auto& [id, label, control] : periods) {
        CComVariant value;
        (void)control->get_Value(&value);
        double seconds = 0.0;
        const std::wstring fault = EntryFault(value, false, &seconds);
        // The range is tested only if the text was a number, since seconds means nothing
        // otherwise. With a number out of range the fault is empty, and the refusal rests on the
        // range text.
        if (!fault.empty() || !PeriodFits(CComVariant(seconds))) refuse(id, label, EntryRefusal(fault, range));
    }
    // The base class goes on to collect and write, so it is reached only when no entry was
    // refused.
    if (valid) DtmLib::DtmMethodPage::OnBtnOk();
}

bool BroadcastDetails::GetControlValue(const std::wstring& itemName)
{
    _variant_t value = IntValue(0);
    // Any result but 1 leaves the method value as it was.
    if (GetDtmControlValue(itemName, value) != 1) {
        DTM_LOG_ERROR(L"BroadcastDetails::GetControlValue GetDtmControlValue failed for" + itemName);
        return false;
    }
    if (GetWizard() != nullptr) SetMethodValue(DtmLib::ItemValue(itemName, value));
    return true;
}

// Turns the changed controls into method values and two flags. HandleOKBtnClick decides by the
// flags, and the writes take their values from the method values, not from this collection.
void BroadcastDetails::CollectionHotItems(DtmLib::ItemValueCollection& values)
{
    DTM_SCOPE_TRACE("BroadcastDetails::CollectionHotItems");
    DtmLib::DtmUIBase::CollectionHotItems(values);
    // Both flags start from 0 on each pass, so that a change from an earlier visit is not written
    // again.
    SetMethodValue(DtmLib::ItemValue(kTriggerVariablesChanged, IntValue(0)));
    SetMethodValue(DtmLib::ItemValue(kTriggerModeChanged, IntValue(0)));
    const auto copyValues = [this] {
        for (const std::wstring* name :
             {&_ModeItem, &_LevelItem, &_UnitsItem, &_FirstVariableItem, &_PeriodItem, &_MaxPeriodItem, &_ModeItem})
            (void)GetControlValue(*name);
    };
    if (!values.empty()) {
        // Set for a change of any entry, the mode included; the mode flag below is set in addition
        // to it.
        SetMethodValue(DtmLib::ItemValue(kTriggerVariablesChanged, IntValue(1)));
        copyValues();
    }
    copyValues();
    // Has to be asked before the collection is emptied at the end.
    if (values.Contains(_ModeItem)) SetMethodValue(DtmLib::ItemValue(kTriggerModeChanged, IntValue(1)));
    for (int id : {kMode, kLevel, kFirstVariable, kPeriod, kMaxPeriod, kModePicture})
        ClearControlHot(static_cast<std::uint32_t>(id));
    // Emptied so that the caller finds no changed items to write on its own; the page writes them
    // itself in its own order.
    values.Clear();
}

void BroadcastDetails::WriteUpdatePeriods(std::function<void()> done)
{
    DTM_SCOPE_TRACE("BroadcastDetails::WriteUpdatePeriods");
    // There are no method values to write without a wizard, but the caller's next step still runs.
    if (GetWizard() == nullptr) {
        if (done) done();
        return;
    }
    // The entry check refused periods beyond the field; a stored value that still is (a method
    // value of another page) is not written wrapped.
    DtmLib::ItemValueCollection values;
    // Both periods are converted before anything is sent, so a period out of range stops the write
    // of the other one as well.
    for (const std::wstring* item : {&_PeriodItem, &_MaxPeriodItem}) {
        const DtmLib::ItemValue seconds = GetMethodValue(*item);
        // From seconds to units of 1/32 ms: 8 s are 8000 ms and so 256000 units.
        const std::optional<std::int64_t> units = Wren::PeriodDeviceUnits(seconds.GetValueRef());
        if (!units) {
            DTM_LOG_ERROR(L"BroadcastDetails::WriteUpdatePeriods period out of range for " + *item);
            // Here done is not called, so the trigger is not written after a refused period.
            BurstWrites::EndFailed(*this,
                                   [this] { BurstWrites::AbortOnErrorBroadCast(*this, BurstWrites::kStatusTooLarge); });
            return;
        }
        values.Add(DtmLib::ItemValue(*item, Wren::PeriodDeviceValue(*units)));
    }
    SetMethodValue(DtmLib::ItemValue(BurstNames::kTriggerSent, IntValue(0)));
    _Writer.WriteItems(*this, std::move(values), std::move(done));
}

int BroadcastDetails::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("BroadcastDetails::HandleOKBtnClick");
    // The entries and Back are closed while the writes run, since the callbacks still use this
    // page and its item names.
    for (int id : {kMode, kLevel, kPeriod, kMaxPeriod}) SetAccess(id, 0);
    SetButtonEnabled(DtmLib::kMethodBackButton, false);
    // Either flag is enough. A change of nothing but the periods also takes the full path, trigger
    // write included.
    const bool changed = AsInteger(GetMethodValue(kTriggerModeChanged).GetValueRef()) == 1 ||
                         (AsInteger(GetMethodValue(kTriggerVariablesChanged).GetValueRef()) & 0xFF) == 1;
    // With nothing changed the device is not written, and the method goes on as after a success.
    if (!changed) {
        ShowSuccess();
        return 0;
    }
    WriteUpdatePeriods([this] {
        // The callback may run after the wizard has gone; the trigger write needs it.
        if (GetWizard() == nullptr) return;
        _Writer.WriteTrigger(*this, _ModeItem, _LevelItem, [this] { AfterTrigger(); });
    });
    return 0;
}

// Runs when the trigger write reports back. Binding again first refreshes the stored originals
// from the device; its result is not used, as the status below decides how to go on.
void BroadcastDetails::AfterTrigger()
{
    (void)BindBurstMessageItems();
    const DtmLib::ItemValue status = GetMethodValue(BurstNames::kStatusCode);
    // Only a text equal to kStatusNotGood stops here without a success page; an empty status or
    // one of another type goes on.
    if (status.GetValueRef().vt == VT_BSTR && status.GetValueRef().bstrVal != nullptr &&
        std::wstring(status.GetValueRef().bstrVal) == BurstNames::kStatusNotGood)
        return;
    // The advanced method goes straight to the done page of the message, without the warning test
    // that ShowSuccess makes.
    if (BurstWrites::IsAdvancedBroadcasting(GetWizard())) {
        BurstWrites::Complete(*this);
        ActivatePage(BurstNames::DonePage(BurstWrites::MessageIndex(GetWizard())));
        return;
    }
    ShowSuccess();
}

// Reached both after a write and when nothing was changed. A display warning other than 0 leads to
// the conflict page in place of the message's done page.
void BroadcastDetails::ShowSuccess()
{
    BurstWrites::Complete(*this);
    if (AsInteger(GetMethodValue(BurstNames::kDisplayWarn).GetValueRef()) != 0) {
        ActivatePage(BurstNames::kBurstConditionConflict);
    } else {
        ActivatePage(BurstNames::DonePage(BurstWrites::MessageIndex(GetWizard())));
    }
    ClearAbortMethods();
}

void BroadcastDetails::OnBtnCancel()
{
    DTM_SCOPE_TRACE("BroadcastDetails::OnBtnCancel");
    WriteJournal* journal = WizardJournal(*this);
    // With nothing recorded and no put back under way the cancel can go through at once.
    if (journal == nullptr || (journal->IsEmpty() && !journal->IsPuttingBack())) {
        CWrenRev1DtmMethodPage::OnBtnCancel();
        return;
    }
    // Poll and writer stop first, so that no write of this page mixes with those that put the old
    // values back.
    StopPoll();
    _Writer.Stop();
    // A second click on Next or Cancel would otherwise start another action while the put back
    // runs.
    SetButtonEnabled(DtmLib::kMethodOkButton, false);
    SetButtonEnabled(DtmLib::kMethodCancelButton, false);
    // The cancel itself waits for the outcome, and the note on changes that stayed in the device
    // follows it.
    journal->PutBack(*this, [this](const WriteJournal::Outcome& outcome) {
        CWrenRev1DtmMethodPage::OnBtnCancel();
        BurstWrites::NoteAfterKeptChanges(*this, WriteJournal::Describe(*this, outcome));
    });
}

void BroadcastDetails::OnBtnBack()
{
    // What was typed stays (the entries keep their changed mark), so that the page shows it again
    // after the view page and its Next writes it; the device's values wait behind it.
    const std::wstring page =
        BurstNames::ViewPage(BurstWrites::MessageIndex(GetWizard()), BurstWrites::IsAdvancedBroadcasting(GetWizard()));
    // An empty name means there is no view page for this message, and the page stays.
    if (!page.empty()) ActivatePage(page);
}
