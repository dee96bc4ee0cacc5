#pragma once
// DtmGroupBox: paints a screen page's group box itself: an etched frame (a shadow line and a
// highlight line lineWidth apart) whose top line is interrupted where the caption goes, and the
// caption with one space on either side in the box's own font. Disabled, the caption is drawn
// embossed and the frame in the disabled colours. Pages hold one per group box of their template
// and subclass the template's control with it; the caption, the alignment (BS_LEFT, BS_RIGHT,
// BS_CENTER) and the frame rectangle are taken once, when the control is subclassed, and the
// colours once, at construction.
//
// User-interface thread only.

#include "platform/mfc/Afxwin.h"

#include <memory>
#include <utility>

class DtmGroupBox : public CButton {
    DECLARE_DYNAMIC(DtmGroupBox)

public:
    DtmGroupBox();
    ~DtmGroupBox() override;

    // The caption's left and right x for a caption cx wide in frame.
    static std::pair<int, int> CaptionSpan(int alignment, const RECT& frame, int margin, int cx);

    COLORREF shadowColor;
    COLORREF highlightColor;
    COLORREF disabledShadowColor;
    COLORREF disabledHighlightColor;
    int lineWidth = 1;
    COLORREF textColor = 0;
    std::unique_ptr<CFont> font;
    CString caption;
    int alignment = BS_LEFT;
    int textMargin = 8;
    int textYOffset = 0;
    RECT frameRect{};

protected:
    void PreSubclassWindow() override;
    afx_msg void OnPaint();
    afx_msg HBRUSH CtlColor(CDC* dc, UINT controlType);

    DECLARE_MESSAGE_MAP()
};
