/*
 * Lets a control consult its parent while painting, by synchronous messages whose answers steer
 * the drawing. Colour and item requests are single calls, while CustomDraw runs a cycle: PrePaint
 * comes first and its stored answer gates the item notifications, and the answers the caller hands
 * back gate the post-paint ones. Without a parent, each request falls back to default handling or
 * reports that nothing was drawn.
 */
#include "platform/windows/OwnerDraw.h"

#include "platform/gdi/GdiObjects.h"
#include "platform/windows/WindowThread.h"

namespace wren {

HBRUSH SendControlColor(HWND control, HDC hdc, UINT message)
{
    CheckWindowThread(control, "SendControlColor");
    const HWND parent = GetParent(control);
    if (parent != nullptr) {
        const auto brush = reinterpret_cast<HBRUSH>(
            SendMessageW(parent, message, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(control)));
        // A nonzero answer counts only if GDI knows it as a brush; anything else falls through to
        // the defaults.
        if (brush != nullptr && gdi::FindBrush(brush)) {
            return brush;
        }
    }
    return reinterpret_cast<HBRUSH>(
        DefWindowProcW(control, message, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(control)));
}

BOOL SendDrawItem(HWND control, UINT controlType, UINT itemId, UINT action, UINT state, HDC hdc, const RECT& item,
                  ULONG_PTR itemData)
{
    CheckWindowThread(control, "SendDrawItem");
    const HWND parent = GetParent(control);
    if (parent == nullptr) {
        return FALSE;
    }
    const auto id = static_cast<UINT>(GetDlgCtrlID(control));
    // The structure lives on this stack frame, which is enough because SendMessageW returns only
    // after the parent has handled it. The parent must not keep the pointer.
    DRAWITEMSTRUCT dis{controlType, id, itemId, action, state, control, hdc, item, itemData};
    return SendMessageW(parent, WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&dis)) != 0 ? TRUE : FALSE;
}

CustomDraw::CustomDraw(HWND control, HDC hdc, const RECT& bounds) : m_control(control), m_hdc(hdc), m_bounds(bounds) {}

LRESULT CustomDraw::Send(DWORD stage, DWORD_PTR item, UINT* state, const RECT& rect)
{
    CheckWindowThread(m_control, "CustomDraw");
    const HWND parent = GetParent(m_control);
    if (parent == nullptr) {
        return CDRF_DODEFAULT;
    }
    NMCUSTOMDRAW nm{};
    nm.hdr = NMHDR{m_control, static_cast<UINT_PTR>(GetDlgCtrlID(m_control)), NM_CUSTOMDRAW};
    nm.dwDrawStage = stage;
    nm.hdc = m_hdc;
    nm.rc = rect;
    nm.dwItemSpec = item;
    nm.uItemState = state != nullptr ? *state : 0;
    const LRESULT answer = SendMessageW(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
    // The parent may edit uItemState in the structure, for instance clearing CDIS_SELECTED to draw
    // the highlight itself, so the changed value goes back to the caller.
    if (state != nullptr) {
        *state = nm.uItemState;
    }
    return answer;
}

LRESULT CustomDraw::PrePaint()
{
    m_prePaint = Send(CDDS_PREPAINT, 0, nullptr, m_bounds);
    return m_prePaint;
}

LRESULT CustomDraw::ItemPrePaint(DWORD_PTR item, UINT* state, const RECT& rect, int subItem)
{
    // Before PrePaint has run, m_prePaint is CDRF_DODEFAULT (0), so no item notification is sent.
    if (!(m_prePaint & CDRF_NOTIFYITEMDRAW)) {
        return CDRF_DODEFAULT;
    }
    // Sub-item 0 is a real sub-item; only a negative value means the whole item. The stage is
    // 0x10001 for an item and 0x30001 for a sub-item.
    return Send(subItem >= 0 ? CDDS_ITEMPREPAINT | CDDS_SUBITEM : CDDS_ITEMPREPAINT, item, state, rect);
}

void CustomDraw::ItemPostPaint(DWORD_PTR item, UINT state, const RECT& rect, LRESULT itemAnswer)
{
    // Depends on this item's own answer, not on m_prePaint. The state is a by-value copy, so
    // changes the parent makes here are dropped.
    if (itemAnswer & CDRF_NOTIFYPOSTPAINT) {
        Send(CDDS_ITEMPOSTPAINT, item, &state, rect);
    }
}

void CustomDraw::PostPaint(LRESULT prePaintAnswer)
{
    // Tests the argument rather than m_prePaint, so pass what PrePaint returned. An answer of 0x30
    // asks for items and this call, 0x20 for items only.
    if (prePaintAnswer & CDRF_NOTIFYPOSTPAINT) {
        Send(CDDS_POSTPAINT, 0, nullptr, m_bounds);
    }
}

}  // namespace wren
