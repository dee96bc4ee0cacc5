/*
 * Runs screen callbacks that lock or unlock controls, warn after edits, build an address text and
 * cancel a method. The six access handlers differ only in the item names and modes they give
 * HandleAccess, which looks up the mode in the read results and passes the access on to
 * SetItemControlsAccess. The post-edit actions translate their texts first and then show them
 * through the page's GUI object. The composer works on the reader's cache, the abort on the
 * wizard's GUI object. Their work runs inside GuardedCallback, and nothing is remembered between
 * calls.
 */
#include "device/handlings/AccessCallbacks.h"

#include "DtmLib/data/IReadWrite.h"
#include "DtmLib/data/ItemCollections.h"
#include "DtmLib/gui/DtmGui.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/method/DtmMethodWizard.h"
#include "DtmLib/page/DtmUIBase.h"

#include "platform/automation/ComBstr.h"
#include "platform/automation/ComVariant.h"
#include "platform/windows/MessageWait.h"

#include <exception>
#include <initializer_list>
#include <list>
#include <string>

namespace {

// The device's answer while it cannot take the write yet.
constexpr std::uint32_t kCalibratorDeviceBusy = 0x800000BAu;

// Runs a callback body; an exception is logged under the callback's name and ends it.
template <class Body>
void GuardedCallback(const char* callback, Body body)
{
    // A return inside the body leaves only the body, so the exported function still reaches its
    // own return statement; the abort relies on this to answer 1 on each path.
    try {
        body();
    } catch (const std::exception& error) {
        DTM_LOG_ERROR(std::string(callback) + " failed: " + error.what());
    } catch (...) {
        // Something thrown that does not derive from std::exception carries no text to read, so
        // only the callback's name is logged.
        DTM_LOG_ERROR(std::string(callback) + " failed");
    }
}

// Gives every data control bound to the item the access code; a control made read only loses
// its hot mark first, and the page then checks again whether an edit is pending.
void SetItemControlsAccess(DtmLib::DtmUIBase* page, const std::wstring& itemName, long access)
{
    if (page == nullptr) return;
    std::list<IDTMDataControl*> controls;
    page->FindDataControlList(itemName, controls);
    for (IDTMDataControl* control : controls) {
        if (control == nullptr) continue;
        // The hot mark has to go before the access changes: a control left hot would still count
        // as a pending edit that the user can no longer change. Switching to read/write leaves the
        // mark alone, so an edit in progress survives.
        if (access == kAccessReadOnly) {
            VARIANT_BOOL hot = VARIANT_FALSE;
            if (SUCCEEDED(control->get_Hot(&hot)) && hot == VARIANT_TRUE) {
                control->put_Hot(VARIANT_FALSE);
                page->ValidatePageSanity();
            }
        }
        control->put_Access(access);
    }
}

// One access handler: the target's controls are read only while the mode item holds one of the
// read-only modes; results without the mode item change nothing.
void HandleAccess(const char* handler, DtmLib::ItemValueResultCollection* results, DtmLib::DtmUIBase* page,
                  const wchar_t* modeItem, const wchar_t* target, std::initializer_list<int> readOnlyModes)
{
    if (results == nullptr) return;
    GuardedCallback(handler, [&] {
        const auto found = results->GetIndex().find(modeItem);
        // A read that did not carry the mode says nothing about it, so the controls keep the
        // access they have.
        if (found == results->GetIndex().end()) return;
        const std::int32_t mode = found->second.GetIntValue();
        bool readOnly = false;
        for (int candidate : readOnlyModes) readOnly = readOnly || mode == candidate;
        // With the modes {0, 4}, a mode of 4 gives read only and a mode of 1 gives read/write.
        // Read/write is set explicitly, which unlocks a control that an earlier mode had locked.
        SetItemControlsAccess(page, target, readOnly ? kAccessReadOnly : kAccessReadWrite);
    });
}

// The translated text of the key; false when the business object gives none.
bool TranslateKey(IGenericDtm* genericDtm, const wchar_t* key, std::wstring& text)
{
    if (genericDtm == nullptr) return false;
    CComBSTR translated;
    if (FAILED(genericDtm->GetString(CComBSTR(key), &translated))) return false;
    // A successful call may still leave a null BSTR, from which a wstring must not be built; it
    // counts as an empty text and the answer stays true.
    text = translated.m_str != nullptr ? std::wstring(translated.m_str) : std::wstring();
    return true;
}

// The warning over the page's GUI object; the answer is not used.
void ShowPostEditWarning(DtmLib::DtmUIBase* page, const std::wstring& title, const std::wstring& text)
{
    DtmLib::IPageGui* gui = page != nullptr ? page->GetDtmGui() : nullptr;
    if (gui == nullptr) return;
    std::wstring answer;
    (void)gui->ShowUserMessage(L"messageExclamation", L"buttonsOk", L"buttonOk", title, text, answer);
}

// The value of the item in the reader's cache as an integer; an empty value is 0.
std::int32_t CachedInteger(DtmLib::IReadWrite& reader, const wchar_t* name)
{
    DtmLib::ItemValueResult result;
    (void)reader.ReadDataFromCache(std::wstring(name), result);
    return result.GetIntValue();
}

}  // namespace

// Example: type 0x12AB and id 0x00C0FFEE give "00-1B-1E-12-AB-C0-FF-EE". Bits above the low 16 of
// the type and the low 24 of the id are dropped, so ids that differ only in the top byte give the
// same text.
std::wstring ComposeMacAddress(std::int32_t deviceType, std::int32_t deviceId)
{
    static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring text = L"00-1B-1E-";
    const auto appendByte = [&](std::int32_t value, int shift, bool last) {
        // The cast makes the shift work on plain bits for a negative value too, and the mask keeps
        // both digit indexes within 0 to 15: 0xAB picks 'A' and then 'B'.
        const unsigned byte = (static_cast<std::uint32_t>(value) >> shift) & 0xFFu;
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
        if (!last) text += L'-';
    };
    appendByte(deviceType, 8, false);
    appendByte(deviceType, 0, false);
    appendByte(deviceId, 16, false);
    appendByte(deviceId, 8, false);
    appendByte(deviceId, 0, true);
    return text;
}

extern "C" {

int ReadWriteHandleForTriggerLevel(DtmLib::ItemValueResultCollection* results, DtmLib::DtmUIBase* page)
{
    HandleAccess("ReadWriteHandleForTriggerLevel", results, page, L"compat_burst_trig_mode_0", L"compat_trig_level_0",
                 {0, 4});
    return 0;
}

int ReadWriteHandleForTriggerLevelBurst2(DtmLib::ItemValueResultCollection* results, DtmLib::DtmUIBase* page)
{
    // The name counts messages from 1 while the items count from 0, so Burst2 reads index 1. The
    // CompatMaxUpdatePer handlers carry the item index itself.
    HandleAccess("ReadWriteHandleForTriggerLevelBurst2", results, page, L"compat_burst_trig_mode_1",
                 L"compat_burst_trig_level_1", {0, 4});
    return 0;
}

int ReadWriteHandleForTriggerLevelBurst3(DtmLib::ItemValueResultCollection* results, DtmLib::DtmUIBase* page)
{
    HandleAccess("ReadWriteHandleForTriggerLevelBurst3", results, page, L"compat_burst_trig_mode_2",
                 L"compat_burst_trig_level_2", {0, 4});
    return 0;
}

int ReadWriteHandleForCompatMaxUpdatePer0(DtmLib::ItemValueResultCollection* results, DtmLib::DtmUIBase* page)
{
    // Only mode 0 locks the maximum update period. In mode 4 the trigger level is read only while
    // this period stays editable, so the two lists must not be merged.
    HandleAccess("ReadWriteHandleForCompatMaxUpdatePer0", results, page, L"compat_burst_trig_mode_0",
                 L"compat_max_update_per_0", {0});
    return 0;
}

int ReadWriteHandleForCompatMaxUpdatePer1(DtmLib::ItemValueResultCollection* results, DtmLib::DtmUIBase* page)
{
    HandleAccess("ReadWriteHandleForCompatMaxUpdatePer1", results, page, L"compat_burst_trig_mode_1",
                 L"compat_max_update_per_1", {0});
    return 0;
}

int ReadWriteHandleForCompatMaxUpdatePer2(DtmLib::ItemValueResultCollection* results, DtmLib::DtmUIBase* page)
{
    HandleAccess("ReadWriteHandleForCompatMaxUpdatePer2", results, page, L"compat_burst_trig_mode_2",
                 L"compat_max_update_per_2", {0});
    return 0;
}

int SendWarningPostEdit(IGenericDtm* genericDtm, DtmLib::DtmUIBase* page)
{
    GuardedCallback("SendWarningPostEdit", [&] {
        std::wstring title;
        std::wstring text;
        // Both texts are fetched before anything is shown; if either is refused, no warning
        // appears.
        if (!TranslateKey(genericDtm, L"WARNING", title)) return;
        if (!TranslateKey(genericDtm, L"previous_units_code_will_be_used", text)) return;
        ShowPostEditWarning(page, title, text);
    });
    return 0;
}

int PowermodePostEditAction(IGenericDtm* genericDtm, DtmLib::DtmUIBase* page)
{
    GuardedCallback("PowermodePostEditAction", [&] {
        std::wstring title;
        std::wstring text;
        if (!TranslateKey(genericDtm, L"WARNING", title)) return;
        if (!TranslateKey(genericDtm, L"high_power_mode_is_not_recommended", text)) return;
        if (page == nullptr) return;
        // Starts at 0 so that a page that supplies no value leads to no warning.
        _variant_t value(0);
        (void)page->GetDtmControlValue(L"power_mode", value);
        CComVariant mode(value);
        // The control's value may come in another variant type, so it is converted before uiVal is
        // read; text "1" becomes 1. A value that does not fit an unsigned 16-bit number ends the
        // action without a warning.
        if (FAILED(mode.ChangeType(VT_UI2))) return;
        if (mode.uiVal == 1) ShowPostEditWarning(page, title, text);
    });
    return 0;
}

int Variable_mac_address(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* /*feature*/)
{
    if (reader == nullptr) {
        DTM_LOG_ERROR("Variable_mac_address called without a reader");
        return 0;
    }
    int stored = 0;
    GuardedCallback("Variable_mac_address", [&] {
        std::int32_t deviceType = 0;
        std::int32_t deviceId = 0;
        GuardedCallback("Variable_mac_address device_type",
                        [&] { deviceType = CachedInteger(*reader, L"device_type"); });
        GuardedCallback("Variable_mac_address device_id", [&] { deviceId = CachedInteger(*reader, L"device_id"); });
        const std::wstring text = ComposeMacAddress(deviceType, deviceId);
        (void)reader->WriteDataToCache(L"variable_mac_add", CComVariant(text.c_str()));
        // Set last, so an exception while composing or writing leaves the answer at 0.
        stored = 1;
    });
    return stored;
}

int AbortActiveCalibratorDisabling(IGenericDtm* /*genericDtm*/, DtmLib::DtmMethodWizard* wizard)
{
    DtmLib::DtmGui* gui = wizard != nullptr ? wizard->readWrite : nullptr;
    if (gui == nullptr) {
        DTM_LOG_ERROR("AbortActiveCalibratorDisabling without the wizard's GUI object");
        return 1;
    }
    GuardedCallback("AbortActiveCalibratorDisabling", [&] {
        for (int write = 1; write <= kCalibratorDisableWrites; ++write) {
            // Value and result are made anew for each write, so a busy status from the previous
            // round cannot be mistaken for this one's.
            DtmLib::ItemValue value(L"calibrator_mode", CComVariant(0));
            DtmLib::ItemResult result(L"calibrator_mode");
            // The write's answer, or the status of its item: either may say busy.
            const auto answer = static_cast<std::uint32_t>(gui->WriteItem(value, result));
            // Any answer other than busy ends the loop, another error code included; only busy is
            // worth a repeat.
            if (answer != kCalibratorDeviceBusy && result.GetStatus().GetCode() != kCalibratorDeviceBusy) return;
            // No pause follows the last write: five writes have four pauses, at most 800 ms of
            // waiting besides the writes themselves.
            if (write < kCalibratorDisableWrites) (void)wren::WaitWithMessageLoop(nullptr, kCalibratorBusyPauseMs);
        }
        DTM_LOG_ERROR("AbortActiveCalibratorDisabling calibrator_mode not written: the device stayed busy after " +
                      std::to_string(kCalibratorDisableWrites) + " writes");
    });
    return 1;
}

}  // extern "C"
