#pragma once
// The row of a selection list (the combo boxes' Combo1, the list control's List1) that shows a
// value that is no entry of the enumeration: the value's text followed by " [Undefined]", one row
// after the entries. While that row is chosen the control gives back the value it stands for,
// unchanged (its type too), so that a value the list cannot show as an entry is never swapped for
// another entry: the user's choice of an entry and then of this row again brings the value back.
//
// The control keeps one UndefinedRow per list and selects a value put through Select; when its
// entries are refilled (the list cleared) it calls Forget.
//
// User-interface thread only.

#include "controls/data/DataControlRecords.h"
#include "platform/automation/ComVariant.h"
#include "platform/usercontrol/Constituents.h"

#include <string>
#include <vector>

namespace wren::controls {

// After the text of a value that is no entry of the enumeration.
inline constexpr wchar_t kUndefinedSuffix[] = L" [Undefined]";

class UndefinedRow {
public:
    // Selects in list (whose rows are entries, then this row) every entry whose code is text, the
    // value's text: the last one stays selected. A value that matches none is shown in this row of
    // its own after the entries, selected, or, when text is empty, as no selection. The row of an
    // earlier value goes first. The selected position is remembered for the owner-drawn list
    // (ComboOwnerDraw.h); a new selection raises the list's Click.
    [[nodiscard]] HRESULT Select(wren::ListConstituent& list, const std::vector<EnumData>& entries,
                                 const VARIANT& value, const std::wstring& text);
    // The list was cleared: the row went with it.
    void Forget() { m_row = -1; }
    // Whether the list's selection is the row; the value it stands for.
    bool Chosen(const wren::ListConstituent& list) const { return m_row >= 0 && list.ListIndex() == m_row; }
    const CComVariant& Value() const { return m_value; }

private:
    LONG m_row = -1;
    CComVariant m_value;
};

}  // namespace wren::controls
