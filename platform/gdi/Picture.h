#pragma once
// IPicture: a bitmap picture loaded from a stream (PNG or BMP bytes) with OleLoadPicture or from a
// file with OleLoadPicturePath ("\" and "/" both separate folders). Render draws it into a device
// context, stretched. Sizes are in HIMETRIC (0.01 mm) at 96 DPI.
//
// Any thread.

#include "platform/automation/Dispatch.h"
#include "platform/gdi/WinGdi.h"
#include "platform/persist/Stream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using OLE_HANDLE = UINT;
using OLE_XPOS_HIMETRIC = LONG;
using OLE_YPOS_HIMETRIC = LONG;
using OLE_XSIZE_HIMETRIC = LONG;
using OLE_YSIZE_HIMETRIC = LONG;

constexpr SHORT PICTYPE_UNINITIALIZED = -1;
constexpr SHORT PICTYPE_NONE = 0;
constexpr SHORT PICTYPE_BITMAP = 1;

DECLARE_IID(IPicture, "7BF80980-BF32-101A-8BBB-00AA00300CAB");
DECLARE_IID(IPictureDisp, "7BF80981-BF32-101A-8BBB-00AA00300CAB");

struct IPicture : IUnknown {
    // The HBITMAP, as a 32-bit handle value (valid while the picture lives).
    STDMETHOD(get_Handle)(OLE_HANDLE* pHandle) PURE;
    STDMETHOD(get_hPal)(OLE_HANDLE* phPal) PURE;
    STDMETHOD(get_Type)(SHORT* pType) PURE;
    STDMETHOD(get_Width)(OLE_XSIZE_HIMETRIC* pWidth) PURE;
    STDMETHOD(get_Height)(OLE_YSIZE_HIMETRIC* pHeight) PURE;
    // Draws the source part (HIMETRIC, y from the bottom as OLE has it: a negative cySrc draws
    // the picture upright from ySrc = its height) into the rectangle x, y, cx, cy of the DC.
    STDMETHOD(Render)
    (HDC hDC, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC xSrc, OLE_YPOS_HIMETRIC ySrc,
     OLE_XSIZE_HIMETRIC cxSrc, OLE_YSIZE_HIMETRIC cySrc, LPCRECT pRcWBounds) PURE;
    STDMETHOD(set_hPal)(OLE_HANDLE hPal) PURE;
    STDMETHOD(get_CurDC)(HDC* phDC) PURE;
    STDMETHOD(SelectPicture)(HDC hDCIn, HDC* phDCOut, OLE_HANDLE* phBmpOut) PURE;
    STDMETHOD(get_KeepOriginalFormat)(BOOL* pKeep) PURE;
    STDMETHOD(put_KeepOriginalFormat)(BOOL keep) PURE;
    STDMETHOD(PictureChanged)() PURE;
    // Writes the bytes the picture was loaded from (with KeepOriginalFormat), else a PNG.
    STDMETHOD(SaveAsFile)(IStream* pStream, BOOL fSaveMemCopy, LONG* pCbSize) PURE;
    STDMETHOD(get_Attributes)(DWORD* pDwAttr) PURE;

protected:
    ~IPicture() = default;
};
using LPPICTURE = IPicture*;

// The dispatch face of a picture: Handle (DISPID 0), hPal, Type, Width and Height, read only.
struct IPictureDisp : IDispatch {
protected:
    ~IPictureDisp() = default;
};
constexpr DISPID DISPID_PICT_HANDLE = 0;
constexpr DISPID DISPID_PICT_HPAL = 2;
constexpr DISPID DISPID_PICT_TYPE = 3;
constexpr DISPID DISPID_PICT_WIDTH = 4;
constexpr DISPID DISPID_PICT_HEIGHT = 5;

// The most pixels a picture loaded from outside may have: 4 megapixels (2048 x 2048, 16 MB
// decoded), far beyond the largest picture the DTM's screens draw (490 x 126). A larger one is
// refused from its header, before any pixel is decoded.
inline constexpr std::int64_t kMaxPicturePixels = 4 * 1024 * 1024;
// A picture file larger than this is not read (a 2048 x 2048 bitmap of 32 bits a pixel is 16 MiB).
inline constexpr std::uintmax_t kMaxPictureFileBytes = 64 * 1024 * 1024;
// "the picture is W x H pixels, more than the 4194304 (2048 x 2048) a picture may have".
std::string PictureTooLargeReason(std::int64_t width, std::int64_t height);
// For PNG or BMP bytes whose header gives more than kMaxPicturePixels: the reason above; else "".
std::string PictureSizeRefusal(const std::vector<BYTE>& bytes);

// Reads lSize bytes (0: to the end of the stream) and decodes them; CTL_E_INVALIDPICTURE for bytes
// that are no PNG or BMP image, or one of more than kMaxPicturePixels. After a failure the
// thread's error object (GetErrorInfo) says why. fRunmode FALSE keeps the original bytes
// (KeepOriginalFormat).
HRESULT OleLoadPicture(IStream* lpstream, LONG lSize, BOOL fRunmode, REFIID riid, LPVOID* lplpvObj);
// A picture from a file; the path may use "\" or "/". Refused as OleLoadPicture refuses.
HRESULT OleLoadPicturePath(LPCOLESTR szURLorPath, IUnknown* punkCaller, DWORD dwReserved, DWORD clrReserved,
                           REFIID riid, LPVOID* ppvRet);

constexpr HRESULT CTL_E_INVALIDPICTURE = static_cast<HRESULT>(0x800A01E1);
constexpr HRESULT CTL_E_PATHFILEACCESSERROR = static_cast<HRESULT>(0x800A004B);

namespace wren::gdi {
class Surface;
// The image of a picture made by OleLoadPicture (null for other pictures).
std::shared_ptr<Surface> PictureSurface(IPicture* picture);
}  // namespace wren::gdi
