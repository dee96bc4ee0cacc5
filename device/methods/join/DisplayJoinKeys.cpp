#include "device/methods/join/DisplayJoinKeys.h"

#include "device/methods/join/JoinModeBranch.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/automation/Bstr.h"
#include "platform/automation/ComVariant.h"
#include "platform/automation/WideFormat.h"

#include <cstdint>

namespace Join = Wren::Join;

IMPLEMENT_DYNCREATE(DisplayJoinKeys, CWrenRev1DtmMethodPage)

DisplayJoinKeys::DisplayJoinKeys() : CWrenRev1DtmMethodPage(kDialogId) {}

namespace {

constexpr int kMinNetworkId = 1;
constexpr int kMaxNetworkId = 0x8FFF;  // 36863
constexpr wchar_t kKeyItems[4][11] = {L"join_key_1", L"join_key_2", L"join_key_3", L"join_key_4"};
constexpr wchar_t kNetworkIdRangeText[] = L"join_network_id_range_text";
constexpr wchar_t kNetworkIdNotReadText[] = L"join_network_id_not_read_text";
constexpr wchar_t kNetworkIdRefusedText[] = L"join_network_id_refused_text";
constexpr wchar_t kJoinKeyRefusedText[] = L"join_key_refused_text";
constexpr wchar_t kNetworkIdNoAnswerText[] = L"join_network_id_no_answer_text";
constexpr wchar_t kJoinKeyNoAnswerText[] = L"join_key_no_answer_text";
constexpr wchar_t kWrittenStaysText[] = L"join_written_stays_text";

// The value the data control with that id shows; empty when there is none.
_variant_t ShownValue(DtmLib::DtmUIBase& page, UINT id)
{
    _variant_t value;
    CComPtr<IDTMDataControl> control = page.GetDtmDataControlFromID(static_cast<int>(id));
    if (control) (void)control->get_Value(&value);
    return value;
}

// A join key part is decimal digits of a value from 0 to 4294967295.
enum class KeyPartFault { None, NotWholeNumber, OutOfRange };

KeyPartFault CheckKeyPartText(const std::wstring& text)
{
    if (text.empty()) return KeyPartFault::NotWholeNumber;
    std::uint64_t value = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') return KeyPartFault::NotWholeNumber;
        // Beyond the field the value only grows: stop counting before it could wrap.
        if (value <= 0xFFFFFFFFull) value = value * 10 + static_cast<std::uint64_t>(c - L'0');
    }
    return value <= 0xFFFFFFFFull ? KeyPartFault::None : KeyPartFault::OutOfRange;
}

BOOL CALLBACK MaskEdit(HWND window, LPARAM)
{
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, 16);
    if (std::wstring(name) == L"Edit") ::SendMessageW(window, EM_SETPASSWORDCHAR, L'*', 0);
    return TRUE;
}

}  // namespace

BOOL DisplayJoinKeys::OnInitDialog()
{
    DTM_SCOPE_TRACE("DisplayJoinKeys::OnInitDialog");
    const BOOL result = CWrenRev1DtmMethodPage::OnInitDialog();
    MaskKeyBoxes();
    return result;
}

void DisplayJoinKeys::MaskKeyBoxes()
{
    if (m_hWnd == nullptr) return;
    for (const UINT id : kKeyBoxes) {
        if (const HWND box = ::GetDlgItem(m_hWnd, static_cast<int>(id))) ::EnumChildWindows(box, MaskEdit, 0);
    }
}

BOOL DisplayJoinKeys::OnSetActive()
{
    DTM_SCOPE_TRACE("DisplayJoinKeys::OnSetActive");
    UpdateButtons();
    StartPageTimer();
    (void)DtmLib::DtmPropertyPage::OnSetActive();
    return TRUE;
}

void DisplayJoinKeys::ProcessReadResponse(DtmLib::ItemValueResultCollection& results)
{
    CWrenRev1DtmMethodPage::ProcessReadResponse(results);
    SetButtonEnabled(DtmLib::kMethodOkButton, true);
}

bool DisplayJoinKeys::CheckNetworkId()
{
    _variant_t entry;
    (void)GetDtmControlValue(Join::kNetworkId, entry);
    if (CComPtr<IDTMDataControl> control = GetDtmDataControlFromID(kNetworkIdBox))
        entry = ShownValue(*this, kNetworkIdBox);

    // The identifier as typed: "-1", "65536", "12,5" or "1e3" are refused with the range, never
    // wrapped or read as another number.
    double typed = 0.0;
    const bool empty = entry.vt == VT_EMPTY || (entry.vt == VT_BSTR && SysStringLen(entry.bstrVal) == 0);
    const std::wstring fault = EntryFault(entry, true, &typed);
    const bool converts = fault.empty() && typed >= kMinNetworkId && typed <= kMaxNetworkId;
    bool good = true;
    if (empty) {
        ShowWarning(L"Empty value not allowed for Network ID");
        good = false;
    } else if (!converts) {
        ShowWarning(EntryRefusal(fault, GetLocalizedString(kNetworkIdRangeText).GetString()));
        good = false;
    }
    if (!good) {
        PutPreviousValue(kNetworkIdBox);
        ClearControlHot(kNetworkIdBox);
    }
    SetMethodValue(DtmLib::ItemValue(Join::kNetworkId, converts ? IntValue(static_cast<int>(typed)) : entry));
    return good;
}

bool DisplayJoinKeys::CheckKeyPart(int part)
{
    const UINT box = kKeyBoxes[part];
    const std::wstring item = kKeyItems[part];
    const _variant_t entry = ShownValue(*this, box);
    CComVariant text;
    bool good = true;
    // The key's value never reaches the log.
    if (FAILED(VariantChangeType(&text, &entry, 0, VT_BSTR))) {
        DTM_LOG_ERROR(L"DisplayJoinKeys::HandleOKBtnClick  - VariantChangeType Failed for " + item);
        text = L"";
    }
    const std::wstring shown = wren::BstrToWString(text.bstrVal);
    // A part of spaces only looks empty and is told so (it was "Invalid Range").
    if (shown.find_first_not_of(L" \t") == std::wstring::npos) {
        ShowWarning(L"Empty value not allowed for Join Key Part " + std::to_wstring(part + 1));
        good = false;
    } else if (shown == L".") {
        ShowInvalidDataWarning(box);
        good = false;
    } else if (const KeyPartFault fault = CheckKeyPartText(shown); fault == KeyPartFault::NotWholeNumber) {
        // "1.5", "-1", "0x10" or "12 5" is no part at all, not one out of range.
        ShowWarning(L"Join Key Part " + std::to_wstring(part + 1) +
                    L" is not a whole number: type digits only (0 to 4294967295)");
        good = false;
    } else if (fault == KeyPartFault::OutOfRange) {
        // A part the 32-bit field cannot hold is refused, never cut to fit.
        ShowWarning(L"Invalid Range for Join Key Part " + std::to_wstring(part + 1) +
                    L" (Valid Range is 0 to 4294967295)");
        good = false;
    }
    if (!good) {
        PutPreviousValue(box);
        ClearControlHot(box);
    }
    SetMethodValue(DtmLib::ItemValue(item, text));
    return good;
}

void DisplayJoinKeys::OnBtnOk()
{
    DTM_SCOPE_TRACE("DisplayJoinKeys::OnBtnOk");
    ClearControlHot(kNetworkIdBox);
    for (const UINT id : kKeyBoxes) ClearControlHot(id);
    // Every field is checked, so that each failing one shows its own warning.
    bool good = CheckNetworkId();
    for (int part = 0; part < 4; ++part) good = CheckKeyPart(part) && good;
    if (good) CWrenRev1DtmMethodPage::OnBtnOk();
}

void DisplayJoinKeys::RereadNetworkId()
{
    DtmLib::ItemValueResult result;
    (void)ReadItem(Join::kNetworkId, result);
    if (!result.GetStatus().IsSuccess())
        DTM_LOG_ERROR("DisplayJoinKeys::HandleOKBtnClick ReadItem falied for network_id");
}

void DisplayJoinKeys::OnTimer(UINT_PTR timerId)
{
    if (_Journal.OnTimer(timerId)) return;
    CWrenRev1DtmMethodPage::OnTimer(timerId);
}

BOOL DisplayJoinKeys::OnKillActive()
{
    _Journal.Stop();
    return CWrenRev1DtmMethodPage::OnKillActive();
}

int DisplayJoinKeys::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("DisplayJoinKeys::HandleOKBtnClick");
    // The Network ID goes first: it can be read and put back, the write-only key cannot. So a
    // refused key leaves the device with the Network ID it had.
    _Journal.Forget();
    DtmLib::ItemCollection id;
    id.Add(DtmLib::Item(Join::kNetworkId));
    const DtmLib::StatusCode recorded = _Journal.Record(*this, id);
    if (!recorded.IsSuccess()) {
        AbortOnRefusal(kNetworkIdNotReadText, recorded);
        return 0;
    }
    DtmLib::ItemValueCollection idValue;
    idValue.Add(
        DtmLib::ItemValue(Join::kNetworkId, IntValue(AsInteger(GetMethodValue(Join::kNetworkId).GetValueRef()))));
    DtmLib::ItemResult idResult;
    // The status of the write, not the result's: a failed request leaves the result untouched.
    const DtmLib::StatusCode idStatus =
        WriteItem(Join::kNetworkId, _variant_t(idValue.begin()->GetValueRef()), idResult);
    _Journal.Written(idValue, idStatus);
    if (idStatus == Join::kAccessRestricted) {
        EndRefused(idStatus, Join::kAbortWith773Status, nullptr);
        return 0;
    }
    // No page may claim a Network ID the device did not take.
    if (!idStatus.IsSuccess() && idStatus != Join::kNetworkIdChangePending) {
        EndRefused(idStatus, kAbortOnErrorPage, NoAnswer(idStatus) ? kNetworkIdNoAnswerText : kNetworkIdRefusedText);
        return 0;
    }

    DtmLib::ItemValueCollection keys;
    for (const wchar_t* item : kKeyItems) keys.Add(DtmLib::ItemValue(item, GetMethodValue(item).GetValueRef()));
    DtmLib::ItemResultCollection keyResults;
    const long request = WriteItems(keys, keyResults);
    const DtmLib::StatusCode status = WriteStatus(request, keys, keyResults);
    // A key the device did not take must not lead into a join: the method ends here.
    if (!status.IsSuccess()) {
        DTM_LOG_ERROR(
            FormatWide(L"DisplayJoinKeys::HandleOKBtnClick join key write failed, status 0x%08X", status.GetCode()));
        // A key taken with a warning stays in the device: the end page says so.
        _Journal.Written(keys, status);
        EndRefused(status, status == Join::kAccessRestricted ? Join::kAbortWith768Status : kAbortOnErrorPage,
                   NoAnswer(status) ? kJoinKeyNoAnswerText : kJoinKeyRefusedText);
        return 0;
    }
    _Journal.Forget();
    // The key is write-only and cannot be put back: a later Cancel, or closing the window, says what
    // stays in the device, each setting by its label.
    std::wstring stays =
        std::wstring(GetLocalizedString(kWrittenStaysText).GetString()) + L" " + ItemLabel(Join::kNetworkId);
    for (const wchar_t* item : kKeyItems) stays += L", " + ItemLabel(item);
    Wren::SetChangesThatStay(*this, stays + L".");
    if (idStatus == Join::kNetworkIdChangePending) {
        ActivatePage(Join::kVerifyJoinMode);
        return 0;
    }

    DtmLib::ItemValueResult mode;
    (void)ReadItem(Join::kJoinMode, mode);
    const Join::JoinModeBranch branch = Join::BranchOnJoinMode(mode, Join::kShow769Status);
    if (branch.failed) {
        AbortOnErrorWithNextPage(mode.GetStatus(), branch.nextPage);
    } else {
        ActivatePage(branch.nextPage);
    }
    return 0;
}

void DisplayJoinKeys::EndRefused(DtmLib::StatusCode status, const wchar_t* pageName, const wchar_t* refusedKey)
{
    const std::wstring page = pageName;
    const std::wstring key = refusedKey != nullptr ? refusedKey : L"";
    _Journal.PutBack(*this, [this, status, page, key](const WriteJournal::Outcome& outcome) {
        if (status == Join::kAccessRestricted) RereadNetworkId();
        if (page == kAbortOnErrorPage) {
            AbortOnRefusal(key, status);
        } else {
            ActivatePage(page);
        }
        NoteOnActivePage(WriteJournal::Describe(*this, outcome));
    });
}
