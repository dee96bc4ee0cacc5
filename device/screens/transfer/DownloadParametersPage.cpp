/*
 * Common base of the download pages: it keeps a row of check boxes in step with a stored selection
 * and makes the data controls work on the DTM's offline data set. When the page opens, the
 * starting states are set in the boxes and stored at once, and that copy is what later tells an
 * unsaved choice from a saved one. Read results are swapped for offline values before they are
 * shown, and values missing from the data set are marked in their controls. Writes go to the
 * offline data set as well. Apply stores the selection and marks it applied before the base class
 * applies the rest.
 */
#include "device/screens/transfer/DownloadParametersPage.h"

#include "device/screens/CWrenRev1DtmPropertyPage.h"

#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/util.h"

#include "platform/com/HResult.h"
#include "platform/text/Utf8.h"

#include "platform/automation/ComBstr.h"

namespace Wren {

IMPLEMENT_DYNAMIC(DownloadParametersPage, DtmLib::DtmPropertyPage)

namespace {

std::wstring PageHrName(HRESULT hr) { return wren::utf8::ToWide(HResultName(hr)); }

constexpr wchar_t kNotLoadedKey[] = L"Data Not Loaded";
constexpr wchar_t kNotInDataSetKey[] = L"offline_value_missing";

}  // namespace

// Lets the selection read application data without knowing the DTM interface. When it returns
// E_POINTER or E_OUTOFMEMORY itself, value and found are left untouched, so the caller must
// initialise them.
HRESULT GenericDtmApplicationData::Get(const std::wstring& key, VARIANT* value, VARIANT_BOOL* found)
{
    if (m_dtm == nullptr) return E_POINTER;
    CComBSTR name(key.c_str());
    if (!name) return E_OUTOFMEMORY;
    return m_dtm->GetApplicationData(name, value, found);
}

HRESULT GenericDtmApplicationData::Set(const std::wstring& key, const VARIANT& value, VARIANT_BOOL* handled)
{
    if (m_dtm == nullptr) return E_POINTER;
    CComBSTR name(key.c_str());
    if (!name) return E_OUTOFMEMORY;
    return m_dtm->SetApplicationData(name, value, handled);
}

DownloadParametersPage::DownloadParametersPage(UINT templateId, std::span<const DownloadGroup> groups,
                                               unsigned short pageHeight)
    : DtmLib::DtmPropertyPage(templateId), m_selection(groups, static_cast<int>(templateId))
{
    m_psp.hInstance = DeviceResourceModule();
    _PageHeight = pageHeight;
}

// A single read-only item withdraws the whole group: if lowerRange_value is read-only, the box for
// both range values is not offered. Items without a definition do not count against the group, and
// without a configuration helper each group is offered.
bool DownloadParametersPage::IsOffered(const DownloadGroup& group) const
{
    if (_ConfigurationHelper == nullptr) return true;
    for (const std::wstring& item : group.items) {
        const DtmLib::DataItemDefinition* definition = _ConfigurationHelper->FindDataItemDefinition(item);
        if (definition != nullptr && definition->GetAccess() == DtmLib::DataItemAccess::Read) return false;
    }
    return true;
}

// Returns one entry per group in table order, which SetCheckStates and the stored copy rely on. A
// missing window, a missing box or a group not offered gives false, so the indexes still match.
std::vector<bool> DownloadParametersPage::CheckStates() const
{
    std::vector<bool> checked;
    for (const DownloadGroup& group : m_selection.Groups()) {
        const HWND box = m_hWnd != nullptr ? ::GetDlgItem(m_hWnd, group.checkBox) : nullptr;
        checked.push_back(box != nullptr && IsOffered(group) &&
                          ::SendMessageW(box, BM_GETCHECK, 0, 0) != BST_UNCHECKED);
    }
    return checked;
}

void DownloadParametersPage::SetCheckStates(const std::vector<bool>& checked)
{
    const auto groups = m_selection.Groups();
    // A list shorter than the groups leaves the remaining boxes as they are, neither checked nor
    // disabled; an empty one changes nothing.
    for (std::size_t index = 0; index < groups.size() && index < checked.size(); ++index) {
        const HWND box = m_hWnd != nullptr ? ::GetDlgItem(m_hWnd, groups[index].checkBox) : nullptr;
        if (box == nullptr) continue;
        const bool offered = IsOffered(groups[index]);
        ::SendMessageW(box, BM_SETCHECK, checked[index] && offered ? BST_CHECKED : BST_UNCHECKED, 0);
        ::EnableWindow(box, offered ? TRUE : FALSE);
    }
}

void DownloadParametersPage::StoreDownloadSelection()
{
    GenericDtmApplicationData data(_GenericDtmPtr);
    const std::vector<bool> checked = CheckStates();
    const HRESULT hr = m_selection.Store(data, checked);
    if (FAILED(hr)) {
        DTM_LOG_ERROR(L"DownloadParametersPage::StoreDownloadSelection failed hr = " + PageHrName(hr));
        return;
    }
    // Updated after a successful store alone. After a failure the old copy stays, so
    // HoldsUnstoredChoice goes on comparing with what was last stored.
    m_storedStates = checked;
}

bool DownloadParametersPage::HoldsUnstoredChoice() const
{
    // Without a window CheckStates gives false for each group, which would look like a changed
    // choice, so the window is tested first.
    return m_hWnd != nullptr && ::IsWindow(m_hWnd) && CheckStates() != m_storedStates;
}

void DownloadParametersPage::ChooseAll(bool checked)
{
    SetCheckStates(std::vector<bool>(m_selection.Groups().size(), checked));
    // Setting a check by BM_SETCHECK sends no BN_CLICKED, so OnDownloadBoxClicked does not run and
    // the page state must be refreshed here.
    ValidatePageSanity();
}

void DownloadParametersPage::OnDownloadBoxClicked(UINT /*id*/) { ValidatePageSanity(); }

BOOL DownloadParametersPage::ReDrawPage()
{
    // The changes are dropped: the boxes go back to the choice stored, which the apply below keeps.
    if (!m_storedStates.empty()) SetCheckStates(m_storedStates);
    return DtmLib::DtmPropertyPage::ReDrawPage();
}

BOOL DownloadParametersPage::OnInitDialog()
{
    static_cast<void>(DtmLib::DtmPropertyPage::OnInitDialog());
    GenericDtmApplicationData data(_GenericDtmPtr);
    std::vector<bool> checked;
    const HRESULT hr = m_selection.StartingStates(data, checked);
    if (FAILED(hr)) DTM_LOG_ERROR(L"DownloadParametersPage::OnInitDialog StartingStates failed hr = " + PageHrName(hr));
    SetCheckStates(checked);
    // Stores what the boxes really show, after SetCheckStates has cleared the groups not offered.
    // It also fills m_storedStates, without which a freshly opened page with a checked box would
    // count as changed.
    StoreDownloadSelection();
    ValidatePageSanity();
    return TRUE;
}

void DownloadParametersPage::ProcessReadResponse(DtmLib::ItemValueResultCollection& results)
{
    TakeOfflineValues(results);
    DtmLib::DtmPropertyPage::ProcessReadResponse(results);
    ShowNotInDataSet(results);
}

void DownloadParametersPage::ShowNotInDataSet(const DtmLib::ItemValueResultCollection& results)
{
    std::wstring text;
    for (const DtmLib::ItemValueResult& result : results.GetList()) {
        if (!(result.GetStatus() == DtmLib::kStatusItemNotInDataSet)) continue;
        // A secret (a join key) is never kept in the data set: its control shows its own sign.
        if (_ConfigurationHelper != nullptr && _ConfigurationHelper->IsDataItemSecret(result.name)) continue;
        // Put together at the first result that needs it and used again for the others.
        if (text.empty()) text = StatusModeText(kNotLoadedKey) + L": " + StatusModeText(kNotInDataSetKey);
        std::list<IDTMDataControl*> controls;
        FindDataControlList(result.name, controls);
        for (IDTMDataControl* entry : controls) {
            // The list holds plain pointers; this takes a reference of its own for the length of
            // the loop step.
            CComPtr<IDTMDataControl> control(entry);
            VARIANT_BOOL hot = VARIANT_FALSE;
            // A control with an unsaved edit is skipped, so the mark does not cover what the user
            // typed.
            if (!control || FAILED(control->get_Hot(&hot)) || hot == VARIANT_TRUE) continue;
            const HRESULT hr = control->SetMode(kStatusModeNotLoaded, CComBSTR(text.c_str()));
            if (FAILED(hr)) {
                DTM_LOG_ERROR(L"DownloadParametersPage::ShowNotInDataSet SetMode failed hr = " + PageHrName(hr));
            }
        }
    }
}

// Replaces the results of items that have a control on this page and passes the others through
// unchanged. Say A and B have controls, C has none, and the data set gives A alone: A gets its
// offline value, B an error status, and C keeps its result.
void DownloadParametersPage::TakeOfflineValues(DtmLib::ItemValueResultCollection& results)
{
    DtmLib::ItemCollection shown;
    for (const DtmLib::ItemValueResult& result : results) {
        std::list<IDTMDataControl*> controls;
        FindDataControlList(result.name, controls);
        if (!controls.empty()) shown.Add(DtmLib::Item(result.name));
    }
    if (shown.empty()) return;
    DtmLib::ItemValueResultCollection offline;
    SAFEARRAY* input = _DataItemRecordInfo ? DtmLib::ItemCollection::ToSafeArray(shown, _DataItemRecordInfo) : nullptr;
    SAFEARRAY* output = nullptr;
    // Without record info there is no input array, and the read counts as E_POINTER: each shown
    // item then gets the failure status instead of the value that came in.
    const HRESULT hr =
        _GenericDtmPtr != nullptr && input != nullptr ? _GenericDtmPtr->ReadOffLineItems(input, &output) : E_POINTER;
    if (hr == S_OK && output != nullptr) (void)DtmLib::ItemValueResultCollection::FromSafeArray(output, offline);
    // Both arrays belong to this method and are released here, whether the read succeeded or not.
    if (output != nullptr) SafeArrayDestroy(output);
    if (input != nullptr) SafeArrayDestroy(input);
    // S_FALSE: the data set gives none of them.
    const DtmLib::StatusCode missing = hr == S_FALSE ? DtmLib::kStatusItemNotInDataSet : DtmLib::kStatusFailure;
    if (FAILED(hr)) {
        DTM_LOG_ERROR(L"DownloadParametersPage::TakeOfflineValues the offline read failed hr = " + PageHrName(hr));
    }
    DtmLib::ItemValueResultCollection replaced;
    for (const DtmLib::ItemValueResult& result : results.GetList()) {
        if (!shown.Contains(result.name)) {
            replaced.Add(result);
        } else if (offline.Contains(result.name)) {
            replaced.Add(offline[result.name]);
        } else {
            replaced.Add(DtmLib::ItemValueResult(result.name, missing));
        }
    }
    // Assigned at the end, because the loop above still reads from the old collection.
    results = std::move(replaced);
}

// Each value gets a result, taken from the offline write's answer or the failure status if that
// does not name it. With S_OK the return is 0 even when single values were refused, so callers
// must look at the results.
long DownloadParametersPage::WriteItems(DtmLib::ItemValueCollection& values, DtmLib::ItemResultCollection& results)
{
    SAFEARRAY* input =
        _DataItemValueRecordInfo ? DtmLib::ItemValueCollection::ToSafeArray(values, _DataItemValueRecordInfo) : nullptr;
    SAFEARRAY* output = nullptr;
    const HRESULT hr =
        _GenericDtmPtr != nullptr && input != nullptr ? _GenericDtmPtr->WriteOffLineItems(input, &output) : E_POINTER;
    DtmLib::ItemResultCollection written;
    if (hr == S_OK && output != nullptr) (void)DtmLib::ItemResultCollection::FromSafeArray(output, written);
    if (output != nullptr) SafeArrayDestroy(output);
    if (input != nullptr) SafeArrayDestroy(input);
    for (const DtmLib::ItemValue& value : values.GetList()) {
        results.Add(written.Contains(value.name) ? written[value.name]
                                                 : DtmLib::ItemResult(value.name, DtmLib::kStatusFailure));
    }
    // S_FALSE counts as a failure too: its output is not unpacked, so each value has the failure
    // status by now.
    if (hr != S_OK) {
        DTM_LOG_ERROR(L"DownloadParametersPage::WriteItems the offline write failed hr = " + PageHrName(hr));
        return static_cast<long>(E_FAIL);
    }
    return 0;
}

// The selection is stored first, so that MarkApplied refers to the current boxes. A failure in
// either step is logged and does not stop the apply; the return value is that of the base class.
BOOL DownloadParametersPage::OnApply()
{
    StoreDownloadSelection();
    GenericDtmApplicationData data(_GenericDtmPtr);
    const HRESULT hr = m_selection.MarkApplied(data);
    if (FAILED(hr)) DTM_LOG_ERROR(L"DownloadParametersPage::OnApply MarkApplied failed hr = " + PageHrName(hr));
    // What is left unsaved now is the edits of the data controls alone.
    ValidatePageSanity();
    return DtmLib::DtmPropertyPage::OnApply();
}

}  // namespace Wren
