// Small OLE helpers: colours, HIMETRIC conversion, advising connection points.

#include "platform/ole/ConnectionPoints.h"
#include "platform/ole/OleControl.h"

#include "platform/com/ComPtr.h"
#include "platform/gdi/SystemLook.h"

HRESULT OleTranslateColor(OLE_COLOR clr, HPALETTE, COLORREF* lpcolorref)
{
    COLORREF result = 0;
    // With the system flag set, the low 16 bits are an index for GetSysColor, so the result
    // follows the current system colours. GetSysColor cannot report a bad index (it just returns
    // 0), hence the range check before the call.
    if ((clr & kOleColorSystemFlag) != 0) {
        const DWORD index = clr & 0xFFFFu;
        if (index > COLOR_MENUBAR) {
            return E_INVALIDARG;
        }
        result = GetSysColor(static_cast<int>(index));
    } else if ((clr >> 24) == 0 || (clr >> 24) == 0x01 || (clr >> 24) == 0x02) {
        result = clr & 0x00FFFFFFu;  // RGB, palette index and palette-relative forms
    } else {
        return E_INVALIDARG;
    }
    // A null lpcolorref is allowed: the call then only tests whether clr is valid. On E_INVALIDARG
    // the caller's variable is left as it was.
    if (lpcolorref != nullptr) {
        *lpcolorref = result;
    }
    return S_OK;
}

void AtlPixelToHiMetric(const SIZEL* lpSizeInPix, LPSIZEL lpSizeInHiMetric)
{
    // MulDiv forms the product in 64 bits and rounds to the nearest unit, so converting there and
    // back can differ slightly from the start.
    lpSizeInHiMetric->cx = MulDiv(lpSizeInPix->cx, kHiMetricPerInch, kPixelsPerInch);
    lpSizeInHiMetric->cy = MulDiv(lpSizeInPix->cy, kHiMetricPerInch, kPixelsPerInch);
}

void AtlHiMetricToPixel(const SIZEL* lpSizeInHiMetric, LPSIZEL lpSizeInPix)
{
    lpSizeInPix->cx = MulDiv(lpSizeInHiMetric->cx, kPixelsPerInch, kHiMetricPerInch);
    lpSizeInPix->cy = MulDiv(lpSizeInHiMetric->cy, kPixelsPerInch, kHiMetricPerInch);
}

namespace {

HRESULT FindPoint(IUnknown* pUnkCP, const IID& iid, IConnectionPoint** point)
{
    if (pUnkCP == nullptr) {
        return E_INVALIDARG;
    }
    CComPtr<IConnectionPointContainer> container;
    HRESULT hr = pUnkCP->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
    if (FAILED(hr)) {
        return hr;
    }
    // On success the caller owns the reference in *point; the container is released here.
    return container->FindConnectionPoint(iid, point);
}

}  // namespace

HRESULT AtlAdvise(IUnknown* pUnkCP, IUnknown* pUnk, const IID& iid, DWORD* pdw)
{
    CComPtr<IConnectionPoint> point;
    const HRESULT hr = FindPoint(pUnkCP, iid, &point);
    return FAILED(hr) ? hr : point->Advise(pUnk, pdw);
}

HRESULT AtlUnadvise(IUnknown* pUnkCP, const IID& iid, DWORD dw)
{
    // The cookie dw belongs to one connection point, so iid must be the one given to AtlAdvise.
    CComPtr<IConnectionPoint> point;
    const HRESULT hr = FindPoint(pUnkCP, iid, &point);
    return FAILED(hr) ? hr : point->Unadvise(dw);
}
