#pragma once
// CColorTabCtrl: the owner-drawn tab row of the screen property sheet. The sheet subclasses its
// own tab control with it (SetSheet, then SubclassWindow and TCS_OWNERDRAWFIXED), so that
// - a page whose user-edited values are not yet written shows its label on yellow, whatever the
//   draw action (a focus or selection change redraws it yellow as well);
// - while busy (a page of the sheet initialises) mouse clicks on tabs are refused and the Left and
//   Right arrow keys do nothing. The arrow keys never wrap around and are always consumed.
//
// User-interface thread only.

#include "platform/mfc/Afxwin.h"

namespace DtmLib {

class DtmPropertySheet;

// Characters of the buffer a tab's text is read into (the last one stays the terminator).
inline constexpr int kTabTextChars = 512;

class CColorTabCtrl : public CTabCtrl {
    DECLARE_DYNAMIC(CColorTabCtrl)

public:
    CColorTabCtrl();
    ~CColorTabCtrl() override;

    void SetSheet(DtmPropertySheet* owner) { sheet = owner; }
    void DrawItem(LPDRAWITEMSTRUCT draw) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // 1 while not busy, else 0; the same answer for every tab.
    int IsTabEnabled() const { return busy == 0 ? 1 : 0; }
    // The first enabled index after (before) current, -1 when there is none; no wrap-around.
    int NextEnabledTab(int current) const;
    int PrevEnabledTab(int current) const;
    // Selects index with the TCN_SELCHANGING / TCN_SELCHANGE notifications to the parent; FALSE
    // when the parent refuses (any non-zero answer to TCN_SELCHANGING).
    BOOL SelectTab(int index);
    // The tab's text (at most kTabTextChars - 1 characters).
    std::wstring ItemText(int index) const;

    DtmPropertySheet* sheet = nullptr;
    int busy = 0;

protected:
    BOOL OnSelChanging(NMHDR* header, LRESULT* result);

    DECLARE_MESSAGE_MAP()

private:
    // The sheet's page at index has a window and unsaved user edits.
    bool PageIsModified(int index) const;
    LRESULT NotifyParent(UINT code);
};

}  // namespace DtmLib
