#pragma once
// The drawing conversations between a control and its parent, for the controls to build on:
// the colour request (WM_CTLCOLOR*), owner drawing (WM_DRAWITEM) and custom drawing
// (NM_CUSTOMDRAW by WM_NOTIFY). Window's thread only (debug builds check it).

#include "platform/windows/WinUser.h"

namespace wren {

// Sends the colour request of a control to its parent; a parent that answers no brush leaves the
// default colours and brush of DefWindowProc (set on the DC and returned).
HBRUSH SendControlColor(HWND control, HDC hdc, UINT message);

// Asks the parent to draw an item of an owner-drawn control; TRUE when the parent drew it.
BOOL SendDrawItem(HWND control, UINT controlType, UINT itemId, UINT action, UINT state, HDC hdc, const RECT& item,
                  ULONG_PTR itemData = 0);

// One custom-draw cycle of a control: the parent's answer to the pre-paint notification decides
// which item (and sub-item) notifications follow.
class CustomDraw {
public:
    CustomDraw(HWND control, HDC hdc, const RECT& bounds);
    // CDDS_PREPAINT; the parent's answer.
    LRESULT PrePaint();
    // CDDS_ITEMPREPAINT (or with CDDS_SUBITEM) for an item when the parent asked for items; the
    // state may be changed by the parent (*state is updated). CDRF_DODEFAULT when not asked.
    LRESULT ItemPrePaint(DWORD_PTR item, UINT* state, const RECT& rect, int subItem = -1);
    // CDDS_ITEMPOSTPAINT when the parent's item answer asked for it.
    void ItemPostPaint(DWORD_PTR item, UINT state, const RECT& rect, LRESULT itemAnswer);
    // CDDS_POSTPAINT when the pre-paint answer asked for it.
    void PostPaint(LRESULT prePaintAnswer);

private:
    LRESULT Send(DWORD stage, DWORD_PTR item, UINT* state, const RECT& rect);

    HWND m_control;
    HDC m_hdc;
    RECT m_bounds;
    LRESULT m_prePaint = CDRF_DODEFAULT;
};

}  // namespace wren
