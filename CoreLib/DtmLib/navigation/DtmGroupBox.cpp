/*
 * Takes over painting of a group box button, so the button's stock drawing does not run.
 * PreSubclassWindow gathers caption, alignment and frame rectangle into public fields before the
 * first paint. OnPaint then works from those fields alone, asking CaptionSpan where the top line
 * must break, so a later move or resize of the control leaves the frame as it was until frameRect
 * is set again.
 */
#include "DtmLib/navigation/DtmGroupBox.h"

IMPLEMENT_DYNAMIC(DtmGroupBox, CButton)

BEGIN_MESSAGE_MAP(DtmGroupBox, CButton)
    ON_WM_PAINT()
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

namespace {

constexpr int kAlignmentMask = BS_CENTER;  // BS_LEFT | BS_RIGHT
// CreatePointFontIndirect reads lfHeight in tenths of a point, so 80 gives 8 point.
constexpr int kCaptionPointTenths = 80;

}  // namespace

// The disabled colours start equal to the enabled ones; the frame looks the same in both states
// until the owner changes them.
DtmGroupBox::DtmGroupBox()
    : shadowColor(GetSysColor(COLOR_BTNSHADOW)),
      highlightColor(GetSysColor(COLOR_BTNHIGHLIGHT)),
      disabledShadowColor(GetSysColor(COLOR_BTNSHADOW)),
      disabledHighlightColor(GetSysColor(COLOR_BTNHIGHLIGHT)),
      font(std::make_unique<CFont>())
{
    LOGFONTW logFont{};
    logFont.lfHeight = kCaptionPointTenths;
    logFont.lfWeight = FW_NORMAL;
    logFont.lfCharSet = ANSI_CHARSET;
    logFont.lfOutPrecision = OUT_STROKE_PRECIS;
    logFont.lfClipPrecision = CLIP_STROKE_PRECIS;
    logFont.lfQuality = PROOF_QUALITY;
    logFont.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    wcscpy(logFont.lfFaceName, L"MS Sans Serif");
    font->CreatePointFontIndirect(&logFont);
}

DtmGroupBox::~DtmGroupBox() = default;

// With a frame from 0 to 200, margin 8 and cx 60, right gives 132 to 192, centre 70 to 130 and
// left 8 to 68. The margin plays no part when centred.
std::pair<int, int> DtmGroupBox::CaptionSpan(int alignment, const RECT& frame, int margin, int cx)
{
    switch (alignment) {
    case BS_RIGHT: return {frame.right - margin - cx, frame.right - margin};
    case BS_CENTER: {
        // Centred between the frame's edges, wherever its left edge is.
        const int left = frame.left + (frame.right - frame.left - cx) / 2;
        return {left, left + cx};
    }
    default: return {frame.left + margin, frame.left + margin + cx};
    }
}

void DtmGroupBox::PreSubclassWindow()
{
    GetWindowText(caption);
    const DWORD style = GetStyle();
    switch (static_cast<int>(style) & kAlignmentMask) {
    case BS_RIGHT: alignment = BS_RIGHT; break;
    case BS_CENTER: alignment = BS_CENTER; break;
    default: alignment = BS_LEFT; break;
    }

    CRect rect;
    GetWindowRect(&rect);
    // A window border puts the rectangle's origin outside the client area, so the insets below
    // pull the frame back in according to the border styles.
    ScreenToClient(&rect);
    const DWORD exStyle = GetExStyle();
    const int cxEdge = GetSystemMetrics(SM_CXEDGE);
    const int cyEdge = GetSystemMetrics(SM_CYEDGE);
    if (exStyle & WS_EX_DLGMODALFRAME) {
        ::InflateRect(&rect, -2 * cxEdge, -2 * cyEdge);
        rect.left -= 1;
    }
    if (exStyle & WS_EX_CLIENTEDGE) {
        ::InflateRect(&rect, -(cxEdge + 1), -(cyEdge + 1));
        rect.left -= 1;
        if (exStyle & WS_EX_DLGMODALFRAME) rect.right += 1;
    }
    if (exStyle & WS_EX_STATICEDGE) {
        ::InflateRect(&rect, -2 * GetSystemMetrics(SM_CXBORDER), -2 * GetSystemMetrics(SM_CYBORDER));
        rect.left -= 1;
    }
    frameRect = rect;
    CButton::PreSubclassWindow();
}

void DtmGroupBox::OnPaint()
{
    CPaintDC dc(this);
    const int saved = dc.SaveDC();
    const CString text = L" " + caption + L" ";

    // Measured before the box's font is selected: this height places the top line, while the
    // second measurement supplies the caption's width.
    const CSize initial = dc.GetTextExtent(text);
    CFont* previousFont = dc.SelectObject(font.get());
    const CSize size = dc.GetTextExtent(text);

    const int ty = frameRect.top + initial.cy / 2 - 1;
    const auto [tl, tr] = CaptionSpan(alignment, frameRect, textMargin, size.cx);

    const bool enabled = IsWindowEnabled() != FALSE;
    const int w = lineWidth;
    LOGBRUSH shadowBrush{BS_SOLID, enabled ? shadowColor : disabledShadowColor, 0};
    LOGBRUSH highlightBrush{BS_SOLID, enabled ? highlightColor : disabledHighlightColor, 0};
    CPen shadow;
    shadow.CreatePen(PS_SOLID | PS_GEOMETRIC | PS_ENDCAP_SQUARE, w, &shadowBrush);
    CPen highlight;
    highlight.CreatePen(PS_SOLID | PS_GEOMETRIC | PS_ENDCAP_SQUARE, w, &highlightBrush);
    const RECT& f = frameRect;

    CPen* previousPen = dc.SelectObject(&shadow);
    // Runs from the caption's left end down, across and up to its right end, leaving the gap open.
    dc.MoveTo(tl, ty);
    dc.LineTo(f.left, ty);
    dc.LineTo(f.left, f.bottom - w);
    dc.LineTo(f.right - w, f.bottom - w);
    dc.LineTo(f.right - w, ty);
    dc.LineTo(tr, ty);

    dc.SelectObject(&highlight);
    // Lies inside the shadow at the top and left but outside it at the bottom and right, which
    // makes the groove.
    dc.MoveTo(tl, ty + w);
    dc.LineTo(f.left + w, ty + w);
    dc.LineTo(f.left + w, f.bottom - 2 * w);
    dc.MoveTo(f.left + w, f.bottom);
    dc.LineTo(f.right, f.bottom);
    dc.LineTo(f.right, ty + w);
    dc.MoveTo(f.right - 2 * w, ty + w);
    dc.LineTo(tr, ty + w);

    const COLORREF previousColor = dc.SetTextColor(textColor);
    dc.SetBkMode(TRANSPARENT);
    if (enabled) {
        // With textYOffset 0 the rectangle has no height: DT_VCENTER centres the text on the line
        // and DT_NOCLIP keeps it visible.
        CRect textRect(tl, ty - textYOffset, tr, ty);
        dc.DrawText(text, &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
    } else {
        ::DrawStateW(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(text.GetString()), 0, tl, ty - size.cy / 2, size.cx,
                     size.cy, DST_PREFIXTEXT | DSS_DISABLED);
    }
    dc.SetTextColor(previousColor);
    // The pens are destroyed before dc, and GDI cannot delete a pen that is still selected.
    dc.SelectObject(previousPen);
    dc.SelectObject(previousFont);
    dc.RestoreDC(saved);
}

HBRUSH DtmGroupBox::CtlColor(CDC* /*dc*/, UINT /*controlType*/)
{
    if (CWnd* parent = GetParent()) parent->Invalidate(TRUE);
    // A null brush from a reflected handler passes the colour choice on to the parent.
    return nullptr;
}
