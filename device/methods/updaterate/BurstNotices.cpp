/*
 * Two message pages that close a change of the burst settings. The first adds the rates read back
 * from the device to its message, and its Next writes the trigger unless the method values say it
 * was already sent. MoveOn then marks the change complete and goes to the conflict page or
 * straight to the done page. The conflict page clears the warning flag before it leaves.
 */
#include "device/methods/updaterate/BurstNotices.h"

#include "device/methods/burst/BurstNames.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/method/DtmMethodWizard.h"

#include "platform/automation/Bstr.h"

IMPLEMENT_DYNCREATE(WirelessUpdateRateWasSetToTheNearest, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(BurstConditionConflict, CWrenRev1DtmMethodPage)

namespace {

// An empty value, or one that cannot be converted to text, gives an empty string, so the callers
// need no error path.
std::wstring MethodText(const VARIANT& value)
{
    CComVariant text;
    if (value.vt == VT_EMPTY || FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return {};
    return wren::BstrToWString(text.bstrVal);
}

}  // namespace

BOOL WirelessUpdateRateWasSetToTheNearest::OnSetActive()
{
    (void)ActivateMessagePage();
    ShowMessageText(RatesSet());
    return TRUE;
}

std::wstring WirelessUpdateRateWasSetToTheNearest::RatesSet()
{
    const int message = BurstWrites::MessageIndex(GetWizard());
    if (!BurstNames::IsMessage(message)) return _Message;
    const std::wstring suffix = std::to_wstring(message);
    DtmLib::ItemCollection items;
    items.Add(DtmLib::Item(L"compat_update_per_" + suffix));
    items.Add(DtmLib::Item(L"compat_max_update_per_" + suffix));
    DtmLib::ItemValueResultCollection results;
    (void)ReadItems(items, results);
    std::wstring held;
    for (const DtmLib::Item& item : items) {
        if (!results.Contains(item.GetName()) || !results[item.GetName()].GetStatus().IsSuccess()) continue;
        // Rates that were read are joined into one sentence: the first follows a space, the next a
        // semicolon. If one of the two fails, the other is still shown.
        held += (held.empty() ? L" " : L"; ") +
                ItemValueText(DtmLib::ItemValue(item.GetName(), results[item.GetName()].GetValueRef()));
    }
    // The rates the device set, as it reports them; a read that fails names nothing it did not see.
    if (held.empty()) return _Message + L" " + GetLocalizedString(L"burst_rates_not_read_text").GetString();
    return _Message + L" " + GetLocalizedString(L"burst_rates_set_text").GetString() + held + L".";
}

BOOL WirelessUpdateRateWasSetToTheNearest::OnKillActive()
{
    // The writer is stopped before the page is left, so its timers do not carry on a write whose
    // callback would change pages from here.
    _Writer.Stop();
    return CWrenRev1DtmMethodPage::OnKillActive();
}

void WirelessUpdateRateWasSetToTheNearest::OnTimer(UINT_PTR timerId)
{
    // The writer sees each tick first and the base class gets those it does not claim.
    if (_Writer.OnTimer(timerId)) return;
    CWrenRev1DtmMethodPage::OnTimer(timerId);
}

int WirelessUpdateRateWasSetToTheNearest::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("WirelessUpdateRateWasSetToTheNearest::HandleOKBtnClick");
    if (GetWizard() == nullptr) return 0;
    const bool sent = AsInteger(GetMethodValue(BurstNames::kTriggerSent).GetValueRef()) != 0;
    // A trigger that was already sent is not written a second time.
    if (sent) {
        MoveOn();
        return 0;
    }
    const std::wstring level = MethodText(GetMethodValue(L"local_trigger_level").GetValueRef());
    const std::wstring mode = MethodText(GetMethodValue(L"trigger_mode").GetValueRef());
    // MoveOn is handed over as the callback, so this method does not change the page itself after
    // starting the write.
    _Writer.WriteTrigger(*this, mode, level, [this] { MoveOn(); });
    return 0;
}

void WirelessUpdateRateWasSetToTheNearest::MoveOn()
{
    // The trigger is written: the change is complete, and no later put-back (a cancel, the window
    // going) takes it from the device again.
    BurstWrites::Complete(*this);
    DtmLib::DtmMethodWizard* wizard = GetWizard();
    const int message = BurstWrites::MessageIndex(wizard);
    const bool warn = AsInteger(GetMethodValue(BurstNames::kDisplayWarn).GetValueRef()) != 0;
    // The conflict page needs both conditions: no advanced broadcasting and a warning flag that is
    // not 0.
    if (!BurstWrites::IsAdvancedBroadcasting(wizard) && warn) {
        ActivatePage(BurstNames::kBurstConditionConflict);
        return;
    }
    const std::wstring done = BurstNames::DonePage(message);
    // An empty name means there is no done page for this message, and the current page stays.
    if (!done.empty()) ActivatePage(done);
}

int BurstConditionConflict::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("BurstConditionConflict::HandleOKBtnClick");
    // With the flag at 0, a later pass through MoveOn does not come back to this warning unless
    // something sets it again.
    if (GetWizard() != nullptr) SetMethodValue(DtmLib::ItemValue(BurstNames::kDisplayWarn, IntValue(0)));
    ActivatePage(_NextPage.empty() ? std::wstring(L"MethodCancelPageBroadCast") : _NextPage);
    return 0;
}
