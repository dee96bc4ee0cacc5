/*
 * Carries one burst message's settings from the combo boxes into method values, without sending
 * them to the device. Activation takes the message index, renames the controls, has the base class
 * fill them and clears the failure flag. On Next, CollectionHotItems stores the values and leaves
 * its outcome in _ValueUnreadable, which HandleOKBtnClick uses to choose the next page, so the
 * collection has to run first.
 */
#include "device/methods/burst/BurstMessageView.h"

#include "device/methods/burst/BurstNames.h"
#include "device/methods/burst/BurstWrites.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

IMPLEMENT_DYNCREATE(ViewConfigureMsgOneWindow, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(ViewConfigureMsgOneWindowBrodCast, CWrenRev1DtmMethodPage)

ViewConfigureMsgOneWindow::ViewConfigureMsgOneWindow() : BurstMessageViewPage(kDialogId, L"ViewConfigureMsgOneWindow")
{}

ViewConfigureMsgOneWindowBrodCast::ViewConfigureMsgOneWindowBrodCast()
    : BurstMessageViewPage(kDialogId, L"ViewConfigureMsgOneWindowBrodCast")
{}

BurstMessageViewPage::BurstMessageViewPage(UINT dialogId, const wchar_t* className)
    : CWrenRev1DtmMethodPage(dialogId), _ClassName(className)
{}

void BurstMessageViewPage::BindMessageControls()
{
    // An index outside 0..2 skips the renaming but still binds below, so a page that has never
    // seen a valid message binds empty names.
    const int message = BurstWrites::MessageIndex(GetWizard());
    if (BurstNames::IsMessage(message)) {
        _ModeLabel = BurstNames::ModeLabel(message);
        _CommandLabel = BurstNames::CommandLabel(message);
        _ModeItem = BurstNames::ModeItem(message);
        _CommandItem = BurstNames::CommandItem(message);
        for (int slot = 0; slot < BurstNames::kVariableSlots; ++slot)
            _SlotItems[static_cast<std::size_t>(slot)] = BurstNames::VariableItem(slot, message);
    }
    (void)SetDtmDataControlName(kModeLabel, _ModeLabel);
    (void)SetDtmDataControlName(kCommandLabel, _CommandLabel);
    (void)SetDtmDataControlName(kMode, _ModeItem);
    (void)SetDtmDataControlName(kCommand, _CommandItem);
    // Even slots first (their controls come first in the dialog), then odd ones.
    for (int slot : {0, 2, 4, 6, 1, 3, 5, 7})
        (void)SetDtmDataControlName(kSlots[static_cast<std::size_t>(slot)], _SlotItems[static_cast<std::size_t>(slot)]);
}

BOOL BurstMessageViewPage::OnInitDialog()
{
    DTM_SCOPE_TRACE("BurstMessageViewPage::OnInitDialog");
    _WndHandle = m_hWnd;
    BindMessageControls();
    DtmLib::DtmPropertyPage::OnInitDialog();
    return TRUE;
}

BOOL BurstMessageViewPage::OnSetActive()
{
    DTM_SCOPE_TRACE("BurstMessageViewPage::OnSetActive");
    UpdateButtons();
    StartPageTimer();
    // The controls take this message's names before the page reads: the read goes by name.
    _WndHandle = m_hWnd;
    BindMessageControls();
    // The qualified call runs the base version only; the override above would bind the controls a
    // second time.
    DtmLib::DtmPropertyPage::OnInitDialog();
    (void)DtmLib::DtmPropertyPage::OnSetActive();
    _ValueUnreadable = false;
    // Cleared on activation, so a command change from an earlier visit does not carry over.
    if (GetWizard() != nullptr) SetMethodValue(DtmLib::ItemValue(BurstNames::kCommandNumberChanged, IntValue(0)));
    return TRUE;
}

bool BurstMessageViewPage::GetControlValue(const std::wstring& itemName)
{
    _variant_t value = IntValue(0);
    if (GetDtmControlValue(itemName, value) != 1) {
        DTM_LOG_ERROR(std::wstring(_ClassName) + L"::GetControlValue GetDtmControlValue failed for" + itemName);
        return false;
    }
    // A box without the device's value shows its own text: that is no number to store.
    _variant_t number;
    // The conversion is only a test: text "12" passes and a word fails. What gets stored is the
    // original value, in its own type.
    if (FAILED(::VariantChangeType(&number, &value, 0, VT_I4))) {
        DTM_LOG_ERROR(std::wstring(_ClassName) + L"::GetControlValue no number for " + itemName);
        return false;
    }
    if (GetWizard() != nullptr) SetMethodValue(DtmLib::ItemValue(itemName, value));
    return true;
}

void BurstMessageViewPage::CollectionHotItems(DtmLib::ItemValueCollection& values)
{
    DTM_SCOPE_TRACE("BurstMessageViewPage::CollectionHotItems");
    DtmLib::DtmUIBase::CollectionHotItems(values);
    // The slot count follows the stored command, not the one now in the combo box. With 9 stored,
    // ten names are read (mode, command, eight slots); with 33, six; otherwise three.
    const int command = AsInteger(GetMethodValue(BurstNames::kCommandNumber).GetValueRef());
    // Reset before the empty check, so Next without any edit leaves "Changed" at 0.
    SetMethodValue(DtmLib::ItemValue(BurstNames::kChanged, IntValue(0)));
    _ValueUnreadable = false;
    if (values.empty()) return;

    // All values are read before anything is marked for writing: one unreadable value (its
    // control would give 0 or nothing, and a burst mode 0 turns the message off) fails the step.
    std::vector<std::wstring> names = {_ModeItem, _CommandItem};
    for (int slot = 0; slot < BurstNames::SlotsOfCommand(command); ++slot)
        names.push_back(_SlotItems[static_cast<std::size_t>(slot)]);
    // The call stands left of the ||, so every name is read and every failure logged even after
    // the first one. Values that could be read stay stored, but "Changed" remains 0.
    for (const std::wstring& name : names) _ValueUnreadable = !GetControlValue(name) || _ValueUnreadable;
    if (!_ValueUnreadable) {
        SetMethodValue(DtmLib::ItemValue(BurstNames::kChanged, IntValue(1)));
        // This lookup needs the collection as it came in, so it must precede the Clear below.
        if (values.Contains(_CommandItem))
            SetMethodValue(DtmLib::ItemValue(BurstNames::kCommandNumberChanged, IntValue(1)));
    }
    // Emptied on failure too, so no edited item leaves this page through the collection.
    values.Clear();
    // The ids 1076 to 1085 are contiguous and cover mode, command and all eight slots; a control
    // numbered outside this range would stay hot.
    for (int id = kMode; id <= kSlots[7]; ++id) ClearControlHot(static_cast<std::uint32_t>(id));
}

int BurstMessageViewPage::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("BurstMessageViewPage::HandleOKBtnClick");
    if (_ValueUnreadable) {
        _ValueUnreadable = false;
        BurstWrites::AbortOnErrorBroadCast(*this, DtmLib::kStatusFailure);
        return 0;
    }
    ActivatePage(BurstNames::kReadingBurstConfiguration);
    return 0;
}
