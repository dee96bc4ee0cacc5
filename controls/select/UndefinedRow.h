#pragma once
// The row of a selection list (the combo boxes' Combo1, the list control's List1) that shows a
// value that is no entry of the enumeration: the value's text followed by " [Undefined]", one row
// after the entries. While that row is chosen the control gives back the value it stands for,
// unchanged (its type too), so that a value the list cannot show as an entry is never swapped for
// another entry: the user's choice of an entry and then of this row again brings the value back.
//
// The control keeps one UndefinedRow per list and calls, when a value is put: Remove, then either
// selects the entries of the value or Show; when its entries are refilled (the list cleared): Forget.
//
// User-interface thread only.

#include "platform/automation/ComVariant.h"
#include "platform/usercontrol/Constituents.h"

#include <string>

namespace wren::controls {

// After the text of a value that is no entry of the enumeration.
inline constexpr wchar_t kUndefinedSuffix[] = L" [Undefined]";

class UndefinedRow {
public:
    // Removes the row of an earlier value, if the list has one.
    [[nodiscard]] HRESULT Remove(wren::ListConstituent& list);
    // The list was cleared: the row went with it.
    void Forget() { m_row = -1; }
    // Shows value (whose text is text) in a row of its own after the entries and selects it, which
    // raises the list's Click; an empty text selects no row instead.
    [[nodiscard]] HRESULT Show(wren::ListConstituent& list, const VARIANT& value, const std::wstring& text);
    // Whether the list's selection is the row; the value it stands for.
    bool Chosen(const wren::ListConstituent& list) const { return m_row >= 0 && list.ListIndex() == m_row; }
    const CComVariant& Value() const { return m_value; }
    LONG Row() const { return m_row; }

private:
    LONG m_row = -1;
    CComVariant m_value;
};

}  // namespace wren::controls
