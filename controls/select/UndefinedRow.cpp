#include "controls/select/UndefinedRow.h"

#include "controls/select/ComboOwnerDraw.h"

namespace wren::controls {

HRESULT UndefinedRow::Select(wren::ListConstituent& list, const std::vector<EnumData>& entries, const VARIANT& value,
                             const std::wstring& text)
{
    HRESULT hr = S_OK;
    // The row lies after the entries, so removing it moves none of them.
    if (m_row >= 0 && m_row < list.ListCount()) hr = list.RemoveItem(m_row);
    m_row = -1;
    bool found = false;
    for (std::size_t i = 0; SUCCEEDED(hr) && i < entries.size(); ++i) {
        if (entries[i].code != text) continue;
        hr = list.SetListIndex(static_cast<LONG>(i));
        if (SUCCEEDED(hr)) SetComboSelectedIndex(list.hWnd(), static_cast<SHORT>(list.ListIndex()));
        found = true;
    }
    if (FAILED(hr) || found) return hr;
    if (text.empty()) return list.SetListIndex(-1);
    // Given back while chosen, so before the selection's Click reads the value.
    if (FAILED(hr = VariantCopyInd(&m_value, &value))) return hr;
    list.AddItem(text + kUndefinedSuffix);
    m_row = list.NewIndex();
    hr = list.SetListIndex(m_row);
    if (SUCCEEDED(hr)) SetComboSelectedIndex(list.hWnd(), static_cast<SHORT>(m_row));
    return hr;
}

}  // namespace wren::controls
