/*
 * Keeps a page's chosen groups in the business object through keyed Get and Set calls. Store
 * withdraws what the page's groups had entered before, then enters the items and box ids of those
 * checked now. StartingStates reads the ids back only if MarkApplied was called in the same
 * instance; Store does not set that mark, so a page needs both calls.
 */
#include "device/screens/transfer/DownloadSelection.h"

#include "platform/automation/ComBstr.h"

namespace Wren {

namespace {

constexpr wchar_t kDownloadListKey[] = L"DOWNLOAD_LIST";
// Despite the wording, Store sets this key to take an item out of the list, and the next one to
// take a box id out of the chosen set.
constexpr wchar_t kRemoveItemKey[] = L"INITIAL_DOWNLOAD_ITEM";
constexpr wchar_t kRemoveBoxKey[] = L"INITIAL_CHECKED_BOX";
constexpr wchar_t kAddItemKey[] = L"DOWNLOAD_ITEM";
constexpr wchar_t kBoxKey[] = L"CHECK_BOX_STATUS";

CComVariant SelectionInt(int number)
{
    CComVariant value;
    value.vt = VT_INT;
    value.intVal = number;
    return value;
}

// The answer is not examined: the business object answers these keys for every value.
[[nodiscard]] HRESULT SelectionPut(ApplicationData& data, const wchar_t* key, const CComVariant& value)
{
    VARIANT_BOOL handled = VARIANT_FALSE;
    return data.Set(key, value, &handled);
}

}  // namespace

DownloadSelection::DownloadSelection(std::span<const DownloadGroup> groups, int appliedMark)
    : m_groups(groups), m_appliedMark(appliedMark)
{}

HRESULT DownloadSelection::IsChosen(ApplicationData& data, int id, bool& chosen) const
{
    CComVariant value = SelectionInt(id);
    VARIANT_BOOL found = VARIANT_FALSE;
    const HRESULT hr = data.Get(kBoxKey, &value, &found);
    if (FAILED(hr)) return hr;
    CComVariant number;
    // VARIANT_TRUE converts to -1, hence the test against zero; an answer that is no number counts
    // as not chosen.
    chosen = SUCCEEDED(number.ChangeType(VT_I4, &value)) && number.lVal != 0;
    return S_OK;
}

HRESULT DownloadSelection::WasApplied(ApplicationData& data, bool& applied) const
{
    return IsChosen(data, m_appliedMark, applied);
}

HRESULT DownloadSelection::MarkApplied(ApplicationData& data) const
{
    // Store walks only the page's groups, so the mark survives later changes of the choice.
    return SelectionPut(data, kBoxKey, SelectionInt(m_appliedMark));
}

HRESULT DownloadSelection::StartingStates(ApplicationData& data, std::vector<bool>& checked) const
{
    checked.clear();
    bool applied = false;
    HRESULT hr = WasApplied(data, applied);
    if (FAILED(hr)) return hr;
    for (const DownloadGroup& group : m_groups) {
        bool state = group.startsChecked;
        // IsChosen runs only for an applied page; otherwise state keeps startsChecked. On failure,
        // checked holds just the groups before this one.
        if (applied && FAILED(hr = IsChosen(data, group.checkBox, state))) return hr;
        checked.push_back(state);
    }
    return S_OK;
}

HRESULT DownloadSelection::Store(ApplicationData& data, const std::vector<bool>& checked) const
{
    HRESULT hr = SelectionPut(data, kDownloadListKey, SelectionInt(1));
    if (FAILED(hr)) return hr;
    // What this page stored before: removed wherever it stands, so that page two's entries stay.
    for (const DownloadGroup& group : m_groups) {
        bool stored = false;
        if (FAILED(hr = IsChosen(data, group.checkBox, stored))) return hr;
        if (!stored) continue;
        for (const std::wstring& item : group.items) {
            if (FAILED(hr = SelectionPut(data, kRemoveItemKey, CComVariant(item.c_str())))) return hr;
        }
        // The id goes last: if removing an item fails, the id is still there and the next Store
        // tries this group again.
        if (FAILED(hr = SelectionPut(data, kRemoveBoxKey, SelectionInt(group.checkBox)))) return hr;
    }
    for (std::size_t index = 0; index < m_groups.size(); ++index) {
        // A missing state counts as unchecked. With only 5071 and 5088 checked on page two, the
        // list gains dev_operating_mode_mask_bit_0_offline, then the three trend items.
        if (index >= checked.size() || !checked[index]) continue;
        for (const std::wstring& item : m_groups[index].items) {
            if (FAILED(hr = SelectionPut(data, kAddItemKey, CComVariant(item.c_str())))) return hr;
        }
    }
    for (std::size_t index = 0; index < m_groups.size(); ++index) {
        if (index >= checked.size() || !checked[index]) continue;
        if (FAILED(hr = SelectionPut(data, kBoxKey, SelectionInt(m_groups[index].checkBox)))) return hr;
    }
    return S_OK;
}

}  // namespace Wren
