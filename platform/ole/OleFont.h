#pragma once
// The OLE font object: a font described by name, size (points, as CY), weight, style and character
// set, which makes the GDI font for the containers' and controls' DCs (get_hFont, 96 DPI) and tells
// its IPropertyNotifySink connections when a property changes. IFontDisp is its dispatch face
// (Name 0, Size 2, Bold 3, Italic 4, Underline 5, Strikethrough 6, Weight 7, Charset 8).
//
// Apartment-threaded: the thread that made it.

#include "platform/automation/Dispatch.h"
#include "platform/gdi/WinGdi.h"

DECLARE_IID(IFont, "BEF6E002-A874-101A-8BBA-00AA00300CAB");
DECLARE_IID(IFontDisp, "BEF6E003-A874-101A-8BBA-00AA00300CAB");

struct TEXTMETRICOLE;

struct IFont : IUnknown {
    STDMETHOD(get_Name)(BSTR* pName) PURE;
    STDMETHOD(put_Name)(BSTR name) PURE;
    STDMETHOD(get_Size)(CY* pSize) PURE;
    STDMETHOD(put_Size)(CY size) PURE;
    STDMETHOD(get_Bold)(BOOL* pBold) PURE;
    STDMETHOD(put_Bold)(BOOL bold) PURE;
    STDMETHOD(get_Italic)(BOOL* pItalic) PURE;
    STDMETHOD(put_Italic)(BOOL italic) PURE;
    STDMETHOD(get_Underline)(BOOL* pUnderline) PURE;
    STDMETHOD(put_Underline)(BOOL underline) PURE;
    STDMETHOD(get_Strikethrough)(BOOL* pStrikethrough) PURE;
    STDMETHOD(put_Strikethrough)(BOOL strikethrough) PURE;
    STDMETHOD(get_Weight)(SHORT* pWeight) PURE;
    STDMETHOD(put_Weight)(SHORT weight) PURE;
    STDMETHOD(get_Charset)(SHORT* pCharset) PURE;
    STDMETHOD(put_Charset)(SHORT charset) PURE;
    // The GDI font; it stays the font object's (valid until a property changes or the object goes).
    STDMETHOD(get_hFont)(HFONT* phFont) PURE;
    STDMETHOD(Clone)(IFont** ppFont) PURE;
    STDMETHOD(IsEqual)(IFont* pFontOther) PURE;
    STDMETHOD(SetRatio)(LONG cyLogical, LONG cyHimetric) PURE;
    STDMETHOD(QueryTextMetrics)(TEXTMETRICOLE* pTM) PURE;
    STDMETHOD(AddRefHfont)(HFONT hFont) PURE;
    STDMETHOD(ReleaseHfont)(HFONT hFont) PURE;
    STDMETHOD(SetHdc)(HDC hDC) PURE;

protected:
    ~IFont() = default;
};
using LPFONT = IFont*;

struct IFontDisp : IDispatch {
protected:
    ~IFontDisp() = default;
};
using LPFONTDISP = IFontDisp*;

struct FONTDESC {
    UINT cbSizeofstruct;
    LPOLESTR lpstrName;
    CY cySize;  // points, scaled by 10000
    SHORT sWeight;
    SHORT sCharset;
    BOOL fItalic;
    BOOL fUnderline;
    BOOL fStrikethrough;
};

constexpr DISPID DISPID_FONT_NAME = 0;
constexpr DISPID DISPID_FONT_SIZE = 2;
constexpr DISPID DISPID_FONT_BOLD = 3;
constexpr DISPID DISPID_FONT_ITALIC = 4;
constexpr DISPID DISPID_FONT_UNDER = 5;
constexpr DISPID DISPID_FONT_STRIKE = 6;
constexpr DISPID DISPID_FONT_WEIGHT = 7;
constexpr DISPID DISPID_FONT_CHARSET = 8;

// A new font object (null description: 8-point "MS Shell Dlg", as dialogs have it).
HRESULT OleCreateFontIndirect(FONTDESC* lpFontDesc, REFIID riid, LPVOID* lplpvObj);
