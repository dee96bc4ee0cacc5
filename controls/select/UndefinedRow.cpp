#include "controls/select/UndefinedRow.h"

namespace wren::controls {

HRESULT UndefinedRow::Remove(wren::ListConstituent& list)
{
    if (m_row < 0) return S_OK;
    const LONG row = m_row;
    m_row = -1;
    return row < list.ListCount() ? list.RemoveItem(row) : S_OK;
}

HRESULT UndefinedRow::Show(wren::ListConstituent& list, const VARIANT& value, const std::wstring& text)
{
    if (text.empty()) return list.SetListIndex(-1);
    // Given back while chosen, so before the selection's Click reads the value.
    HRESULT hr = VariantCopyInd(&m_value, &value);
    if (FAILED(hr)) return hr;
    list.AddItem(text + kUndefinedSuffix);
    m_row = list.NewIndex();
    return list.SetListIndex(m_row);
}

}  // namespace wren::controls
