/*
 * Wraps GDI objects and device contexts in classes that own their handles. Creating functions pass
 * the new handle to Attach, and Detach gives ownership up again. FromHandle instead returns a
 * temporary wrapper for a handle that belongs to someone else, which is how the SelectObject
 * overloads hand back the previous object. The paint, client and window contexts take their DC in
 * the constructor and must return it by the matching call, not by DeleteDC.
 */
#include "platform/mfc/Gdi.h"

#include "platform/mfc/HandleMaps.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/Wnd.h"
#include "platform/resources/Resources.h"

#include <cstdlib>
#include <cwchar>

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

namespace {

// Null is answered here and never reaches the handle map. The lambda tells the map which class to
// make for a handle.
template <class T>
T* Temporary(HGDIOBJ handle)
{
    if (handle == nullptr) {
        return nullptr;
    }
    return static_cast<T*>(wren::mfc::TemporaryGdiObject(handle, []() -> CGdiObject* { return new T; }));
}

}  // namespace

// ---- GDI objects.

BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    if (hObject == nullptr) {
        return FALSE;
    }
    // The object held before is freed first, so one wrapper can be given a new font or bitmap
    // repeatedly. A null handle is refused earlier and leaves the old object in place.
    DeleteObject();
    m_hObject = hObject;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ handle = m_hObject;
    m_hObject = nullptr;
    return handle;
}

BOOL CGdiObject::DeleteObject()
{
    if (m_hObject == nullptr) {
        return FALSE;
    }
    // Detach clears the member before the system call, so the wrapper never keeps a handle that
    // has been deleted.
    return ::DeleteObject(Detach());
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject) { return Temporary<CGdiObject>(hObject); }
CPen* CPen::FromHandle(HPEN hPen) { return Temporary<CPen>(hPen); }
CBrush* CBrush::FromHandle(HBRUSH hBrush) { return Temporary<CBrush>(hBrush); }
CFont* CFont::FromHandle(HFONT hFont) { return Temporary<CFont>(hFont); }
CBitmap* CBitmap::FromHandle(HBITMAP hBitmap) { return Temporary<CBitmap>(hBitmap); }

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCWSTR lpszFacename)
{
    return Attach(::CreateFontW(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline, cStrikeOut,
                                nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily, lpszFacename));
}

BOOL CFont::CreatePointFont(int nPointSize, LPCWSTR lpszFaceName, CDC* pDC)
{
    LOGFONTW logFont{};
    logFont.lfCharSet = DEFAULT_CHARSET;
    // Holds tenths of a point for now; CreatePointFontIndirect converts it to a real height.
    logFont.lfHeight = nPointSize;
    if (lpszFaceName != nullptr) {
        // Copies at most 31 characters; the structure was zeroed, so the last one remains a
        // terminator.
        wcsncpy(logFont.lfFaceName, lpszFaceName, LF_FACESIZE - 1);
    }
    return CreatePointFontIndirect(&logFont, pDC);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONTW* lpLogFont, CDC* pDC)
{
    // The screen's DC serves when none is given, and only that one is released below; the caller's
    // stays with the caller.
    HDC hdc = pDC != nullptr ? pDC->m_hDC : ::GetDC(nullptr);
    LOGFONTW logFont = *lpLogFont;
    // Tenths of a point to logical units: points * dpi / 72, negative for the character height.
    POINT size{0, ::MulDiv(::GetDeviceCaps(hdc, LOGPIXELSY), logFont.lfHeight, 720)};
    POINT origin{0, 0};
    ::DPtoLP(hdc, &size, 1);
    ::DPtoLP(hdc, &origin, 1);
    // For 90 (9 points) at 96 dpi the size is 96 * 90 / 720 = 12, which in MM_TEXT gives a height
    // of -12. Subtracting the converted origin removes any shift of the axes, so only the scale
    // counts, and abs covers mapping modes whose y axis points up.
    logFont.lfHeight = -std::abs(size.y - origin.y);
    if (pDC == nullptr) {
        ::ReleaseDC(nullptr, hdc);
    }
    return CreateFontIndirect(&logFont);
}

BOOL CBitmap::LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCEW(nIDResource)); }

BOOL CBitmap::LoadBitmap(LPCWSTR lpszResourceName)
{
    return Attach(::LoadBitmapW(AfxGetResourceHandle(), lpszResourceName));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
    return Attach(::CreateCompatibleBitmap(pDC->m_hDC, nWidth, nHeight));
}

// ---- Device contexts.

CDC::~CDC()
{
    // A temporary wrapper does not own its DC, so destroying it must leave the DC alive.
    if (!m_temporary) {
        DeleteDC();
    }
}

CDC* CDC::FromHandle(HDC hDC) { return hDC != nullptr ? wren::mfc::TemporaryDC(hDC) : nullptr; }

BOOL CDC::Attach(HDC hDC)
{
    // Unlike CGdiObject::Attach, this refuses when a DC is already held and does not replace it.
    if (hDC == nullptr || m_hDC != nullptr) {
        return FALSE;
    }
    m_hDC = hDC;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC hdc = m_hDC;
    m_hDC = nullptr;
    return hdc;
}

BOOL CDC::CreateCompatibleDC(CDC* pDC) { return Attach(::CreateCompatibleDC(pDC != nullptr ? pDC->m_hDC : nullptr)); }

BOOL CDC::DeleteDC()
{
    if (m_hDC == nullptr) {
        return FALSE;
    }
    return ::DeleteDC(Detach());
}

CWnd* CDC::GetWindow() const { return CWnd::FromHandle(::WindowFromDC(m_hDC)); }

CGdiObject* CDC::SelectStockObject(int nIndex)
{
    return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(nIndex)));
}

// Like the overloads below, returns the object that was selected before. Select it again before
// deleting the new one, as GDI objects should not be deleted while selected into a DC. The
// argument must not be null.
CPen* CDC::SelectObject(CPen* pPen)
{
    return CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, pPen->m_hObject)));
}

CBrush* CDC::SelectObject(CBrush* pBrush)
{
    return CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, pBrush->m_hObject)));
}

CFont* CDC::SelectObject(CFont* pFont)
{
    return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, pFont->m_hObject)));
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    return CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, pBitmap->m_hObject)));
}

CFont* CDC::GetCurrentFont() const
{
    return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT)));
}

CPoint CDC::MoveTo(int x, int y)
{
    POINT previous{};
    ::MoveToEx(m_hDC, x, y, &previous);
    return previous;
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    // ExtTextOut with ETO_OPAQUE and no text paints the rectangle in the background colour, so no
    // brush is needed; the previous colour is then put back.
    const COLORREF previous = ::SetBkColor(m_hDC, clr);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, previous);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    const RECT rect{x, y, x + cx, y + cy};
    FillSolidRect(&rect, clr);
}

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    const int x = lpRect->left;
    const int y = lpRect->top;
    const int cx = lpRect->right - lpRect->left;
    const int cy = lpRect->bottom - lpRect->top;
    // The top and left lines stop one pixel short, which leaves the top right and bottom left
    // corners to the second colour. In a 10 by 10 rectangle at the origin the top line covers x 0
    // to 8, and the right line takes x 9 over the full height.
    FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
    FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, clrBottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, clrBottomRight);
}

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop)
{
    return ::BitBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC != nullptr ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, dwRop);
}

BOOL CDC::DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }

BOOL CDC::DrawState(CPoint pt, CSize size, LPCWSTR lpszText, UINT nFlags, BOOL bPrefixText, int nTextLen,
                    CBrush* pBrush)
{
    // DST_PREFIXTEXT treats an ampersand as the mark of an underlined access key, while DST_TEXT
    // draws it as it is.
    const UINT kind = bPrefixText ? DST_PREFIXTEXT : DST_TEXT;
    return ::DrawStateW(m_hDC, pBrush != nullptr ? static_cast<HBRUSH>(pBrush->m_hObject) : nullptr, nullptr,
                        reinterpret_cast<LPARAM>(lpszText), static_cast<WPARAM>(nTextLen), pt.x, pt.y, size.cx, size.cy,
                        nFlags | kind);
}

CSize CDC::GetTextExtent(LPCWSTR lpszString, int nCount) const
{
    SIZE size{};
    ::GetTextExtentPoint32W(m_hDC, lpszString, nCount, &size);
    return size;
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    POINT previous{};
    ::SetViewportOrgEx(m_hDC, x, y, &previous);
    return previous;
}

CPoint CDC::GetViewportOrg() const
{
    POINT origin{};
    ::GetViewportOrgEx(m_hDC, &origin);
    return origin;
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    POINT previous{};
    ::SetWindowOrgEx(m_hDC, x, y, &previous);
    return previous;
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd->m_hWnd) { Attach(::BeginPaint(m_hWnd, &m_ps)); }

CPaintDC::~CPaintDC()
{
    ::EndPaint(m_hWnd, &m_ps);
    // Empties the wrapper so that the CDC destructor, which runs next, finds no DC to delete;
    // EndPaint has already released it.
    Detach();
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd != nullptr ? pWnd->m_hWnd : nullptr) { Attach(::GetDC(m_hWnd)); }

// Detach hands over the handle and clears the member in one step, which keeps the base destructor
// from calling DeleteDC on a DC obtained with GetDC. A null window stands for the whole screen in
// both calls.
CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd != nullptr ? pWnd->m_hWnd : nullptr) { Attach(::GetWindowDC(m_hWnd)); }

CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }
