/*
 * Draws the tabs of a property sheet and moves the selection with the arrow keys. Drawing asks the
 * sheet's page at the same index whether it has unsaved edits, so tab order and page order must
 * match. Mouse and keyboard both depend on the shared busy value: a click is stopped in the
 * reflected TCN_SELCHANGING, an arrow key in the search for the next tab. Since the keyboard path
 * changes the selection in code, it sends the parent the two notifications that a click would have
 * caused.
 */
#include "DtmLib/sheet/ColorTabCtrl.h"

#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/page/DtmPropertyPage.h"
#include "DtmLib/sheet/DtmPropertySheet.h"

namespace DtmLib {

namespace {

constexpr COLORREF kModifiedTabColor = RGB(255, 255, 0);
constexpr UINT kTabTextFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;

}  // namespace

IMPLEMENT_DYNAMIC(CColorTabCtrl, CTabCtrl)

BEGIN_MESSAGE_MAP(CColorTabCtrl, CTabCtrl)
    ON_NOTIFY_REFLECT_EX(TCN_SELCHANGING, &CColorTabCtrl::OnSelChanging)
END_MESSAGE_MAP()

CColorTabCtrl::CColorTabCtrl() { DTM_LOG_DEBUG("CColorTabCtrl::CColorTabCtrl"); }

CColorTabCtrl::~CColorTabCtrl() { DTM_LOG_DEBUG("CColorTabCtrl::~CColorTabCtrl"); }

std::wstring CColorTabCtrl::ItemText(int index) const
{
    wchar_t text[kTabTextChars] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    // With 511 offered out of 512 zeroed characters, the last one stays zero and the text is
    // terminated even when it is cut short.
    item.cchTextMax = kTabTextChars - 1;
    if (m_hWnd == nullptr || !GetItem(index, &item)) return {};
    return text;
}

bool CColorTabCtrl::PageIsModified(int index) const
{
    // Until SetSheet has run, or for a tab without a page, the tab counts as unmodified. Negative
    // indexes are not tested here; DrawItem turns them away first.
    if (sheet == nullptr || index >= sheet->GetPageCount()) return false;
    const auto* page = dynamic_cast<DtmPropertyPage*>(sheet->GetPage(index));
    return page != nullptr && page->m_hWnd != nullptr && page->HasUnsavedChanges();
}

void CColorTabCtrl::DrawItem(LPDRAWITEMSTRUCT draw)
{
    if (draw == nullptr) return;
    const int index = static_cast<int>(draw->itemID);
    // An itemID of -1 means that there is no item to draw; the cast to int makes it testable as a
    // negative index.
    if (index < 0) return;
    const bool selected = index == GetCurSel();
    CDC* dc = CDC::FromHandle(draw->hDC);
    if (dc == nullptr) return;
    std::wstring text = ItemText(index);

    CRect rect(draw->rcItem);
    rect.top += GetSystemMetrics(SM_CYEDGE);
    rect.right -= GetSystemMetrics(SM_CXEDGE);

    if (PageIsModified(index)) {
        if (selected) rect.left += GetSystemMetrics(SM_CXEDGE);
        ::FillRect(*dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
        // The tab itself is filled in the button colour; yellow comes only from the opaque text
        // background, so it covers the label and not the whole tab.
        dc->SetBkMode(OPAQUE);
        dc->SetBkColor(kModifiedTabColor);
        if (selected) rect.top -= GetSystemMetrics(SM_CYEDGE);
        ::DrawTextW(*dc, text.c_str(), -1, &rect, kTabTextFormat);
        DTM_LOG_INFO("Item ID is " + std::to_string(draw->itemAction));
        return;
    }
    // An unmodified tab looks the same after a mere focus or selection action, so its last full
    // drawing is left standing.
    if ((draw->itemAction & ODA_DRAWENTIRE) == 0) return;
    if (selected) rect.left += GetSystemMetrics(SM_CXEDGE);
    dc->SetBkMode(TRANSPARENT);
    ::FillRect(*dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
    if (selected) rect.top -= GetSystemMetrics(SM_CYEDGE);
    ::DrawTextW(*dc, text.c_str(), -1, &rect, kTabTextFormat);
}

BOOL CColorTabCtrl::OnSelChanging(NMHDR* /*header*/, LRESULT* result)
{
    TCHITTESTINFO hit{};
    ::GetCursorPos(&hit.pt);
    ScreenToClient(&hit.pt);
    // Reflection brings the notification here before the parent handles it. TRUE ends it here,
    // with result 1 refusing the change; FALSE lets the parent still decide.
    if (HitTest(&hit) >= 0 && IsTabEnabled() == 0) {
        *result = 1;
        return TRUE;
    }
    *result = 0;
    return FALSE;
}

int CColorTabCtrl::NextEnabledTab(int current) const
{
    const int count = GetItemCount();
    for (int index = current + 1; index < count; ++index) {
        // The answer does not depend on index, so the first pass settles it: with 4 tabs, current
        // 2 gives 3 when not busy, and current 3 gives -1.
        if (IsTabEnabled() == 1) return index;
    }
    return -1;
}

int CColorTabCtrl::PrevEnabledTab(int current) const
{
    for (int index = current - 1; index >= 0; --index) {
        if (IsTabEnabled() == 1) return index;
    }
    return -1;
}

LRESULT CColorTabCtrl::NotifyParent(UINT code)
{
    NMHDR header{};
    header.hwndFrom = m_hWnd;
    header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    header.code = code;
    return ::SendMessageW(::GetParent(m_hWnd), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

BOOL CColorTabCtrl::SelectTab(int index)
{
    // Any non-zero answer refuses the change (the sheet answers TRUE for a page that may not be left).
    if (NotifyParent(TCN_SELCHANGING) != 0) return FALSE;
    // SetCurSel sends no notifications itself. TCN_SELCHANGE follows it so that the parent finds
    // the new selection when it swaps pages.
    SetCurSel(index);
    NotifyParent(TCN_SELCHANGE);
    return TRUE;
}

BOOL CColorTabCtrl::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_LEFT || msg->wParam == VK_RIGHT)) {
        const int current = GetCurSel();
        const int next = msg->wParam == VK_LEFT ? PrevEnabledTab(current) : NextEnabledTab(current);
        if (next >= 0) SelectTab(next);
        // Consumed even when no tab was found, otherwise the tab control would handle the arrow
        // key itself and move past the busy check.
        return TRUE;
    }
    return CTabCtrl::PreTranslateMessage(msg);
}

}  // namespace DtmLib
