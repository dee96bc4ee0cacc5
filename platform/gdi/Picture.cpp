/*
 * Turns image bytes from a stream or a disk file into COM picture objects that can be drawn,
 * measured and saved. Both loaders collect the bytes and pass them to MakePicture, which checks
 * the size in the header, decodes, and fills a PictureObject through Init before the caller gets
 * an interface. Pixels live in a shared surface, with a GDI bitmap made from it for drawing and
 * selecting. Refused images and files leave their reason in the thread's error object; null
 * arguments and stream errors return only a code.
 */
#include "platform/gdi/Picture.h"

#include "platform/automation/DispatchMap.h"
#include "platform/automation/ErrorInfo.h"
#include "platform/com/ComObject.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/text/Utf8.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// HIMETRIC units are hundredths of a millimetre, hence 2540 to the inch. Render uses the same two
// constants for the way back, so sizes survive the round trip.
constexpr LONG kHimetricPerInch = 2540;
constexpr LONG kPixelsPerInch = 96;

// MulDiv rounds to the nearest unit: 96 pixels give 2540, and 100 pixels give 2646, which Render
// turns back into 100.
LONG ToHimetric(int pixels) { return MulDiv(pixels, kHimetricPerInch, kPixelsPerInch); }

// Init must run before any other method, since the size getters, Render and SaveAsFile use
// m_surface without a null check. MakePicture does this before it hands out an interface.
class PictureObject : public CComObjectRootEx<CComMultiThreadModel>,
                      public IPicture,
                      public IDispatchImpl<IPictureDisp> {
public:
    BEGIN_COM_MAP(PictureObject)
        COM_INTERFACE_ENTRY(IPicture)
        COM_INTERFACE_ENTRY(IPictureDisp)
        COM_INTERFACE_ENTRY2(IDispatch, IPictureDisp)
    END_COM_MAP()

    // The properties of the picture for late-bound callers (read only).
    BEGIN_DISPATCH_MAP(PictureObject)
        DISP_PROPERTY_GET(L"Handle", DISPID_PICT_HANDLE, &PictureObject::get_Handle, VT_I4)
        DISP_PROPERTY_GET(L"hPal", DISPID_PICT_HPAL, &PictureObject::get_hPal, VT_I4)
        DISP_PROPERTY_GET(L"Type", DISPID_PICT_TYPE, &PictureObject::get_Type, VT_I2)
        DISP_PROPERTY_GET(L"Width", DISPID_PICT_WIDTH, &PictureObject::get_Width, VT_I4)
        DISP_PROPERTY_GET(L"Height", DISPID_PICT_HEIGHT, &PictureObject::get_Height, VT_I4)
    END_DISPATCH_MAP()

    void Init(std::shared_ptr<wren::gdi::Surface> surface, std::vector<BYTE> original, bool keep)
    {
        // The bitmap is made from the member, not the parameter, which is empty after the move.
        m_surface = std::move(surface);
        m_bitmap = wren::gdi::MakeBitmap(m_surface);
        m_original = std::move(original);
        m_keepOriginal = keep;
    }
    const std::shared_ptr<wren::gdi::Surface>& Image() const { return m_surface; }

    // The caller only borrows the handle: the picture keeps ownership and deletes the bitmap in
    // its destructor.
    STDMETHOD(get_Handle)(OLE_HANDLE* pHandle) override
    {
        if (pHandle == nullptr) {
            return E_POINTER;
        }
        *pHandle = static_cast<OLE_HANDLE>(reinterpret_cast<std::uintptr_t>(m_bitmap));
        return S_OK;
    }
    STDMETHOD(get_hPal)(OLE_HANDLE* phPal) override
    {
        if (phPal == nullptr) {
            return E_POINTER;
        }
        *phPal = 0;
        return S_OK;
    }
    STDMETHOD(get_Type)(SHORT* pType) override
    {
        if (pType == nullptr) {
            return E_POINTER;
        }
        *pType = PICTYPE_BITMAP;
        return S_OK;
    }
    STDMETHOD(get_Width)(OLE_XSIZE_HIMETRIC* pWidth) override
    {
        if (pWidth == nullptr) {
            return E_POINTER;
        }
        *pWidth = ToHimetric(m_surface->Width());
        return S_OK;
    }
    STDMETHOD(get_Height)(OLE_YSIZE_HIMETRIC* pHeight) override
    {
        if (pHeight == nullptr) {
            return E_POINTER;
        }
        *pHeight = ToHimetric(m_surface->Height());
        return S_OK;
    }
    STDMETHOD(Render)
    (HDC hDC, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC xSrc, OLE_YPOS_HIMETRIC ySrc,
     OLE_XSIZE_HIMETRIC cxSrc, OLE_YSIZE_HIMETRIC cySrc, LPCRECT) override
    {
        if (hDC == nullptr) {
            return E_INVALIDARG;
        }
        // Source coordinates arrive in HIMETRIC, while the destination x, y, cx and cy go to
        // StretchBlt unchanged in the units of hDC.
        auto toPixels = [](LONG himetric) { return MulDiv(himetric, kPixelsPerInch, kHimetricPerInch); };
        // OLE measures from the bottom: ySrc + cySrc with a negative cySrc is the top row.
        const int height = m_surface->Height();
        int srcTop = height - toPixels(ySrc);
        int srcHeight = -toPixels(cySrc);
        // A positive cySrc makes ySrc the bottom edge instead, so the top is ySrc + cySrc. For a
        // picture 96 pixels high, ySrc 2540 with cySrc -1270 gives top 0 and height 48, the upper
        // half; ySrc 0 with cySrc 1270 gives top 48 and height 48, the lower half. The height
        // passed on is positive either way, so neither form flips the image.
        if (cySrc > 0) {
            srcTop = height - toPixels(ySrc + cySrc);
            srcHeight = toPixels(cySrc);
        }
        HDC memory = CreateCompatibleDC(hDC);
        HGDIOBJ old = SelectObject(memory, m_bitmap);
        const BOOL drawn =
            StretchBlt(hDC, x, y, cx, cy, memory, toPixels(xSrc), srcTop, toPixels(cxSrc), srcHeight, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
        return drawn ? S_OK : E_FAIL;
    }
    STDMETHOD(set_hPal)(OLE_HANDLE) override { return S_OK; }
    STDMETHOD(get_CurDC)(HDC* phDC) override
    {
        if (phDC == nullptr) {
            return E_POINTER;
        }
        *phDC = m_currentDc;
        return S_OK;
    }
    STDMETHOD(SelectPicture)(HDC hDCIn, HDC* phDCOut, OLE_HANDLE* phBmpOut) override
    {
        // Written before m_currentDc changes, so the caller receives the DC of the previous
        // selection, or null the first time. A failed selection leaves m_currentDc as it was.
        if (phDCOut != nullptr) {
            *phDCOut = m_currentDc;
        }
        HGDIOBJ previous = SelectObject(hDCIn, m_bitmap);
        if (previous == nullptr) {
            return E_FAIL;
        }
        m_currentDc = hDCIn;
        if (phBmpOut != nullptr) {
            *phBmpOut = static_cast<OLE_HANDLE>(reinterpret_cast<std::uintptr_t>(m_bitmap));
        }
        return S_OK;
    }
    STDMETHOD(get_KeepOriginalFormat)(BOOL* pKeep) override
    {
        if (pKeep == nullptr) {
            return E_POINTER;
        }
        *pKeep = m_keepOriginal ? TRUE : FALSE;
        return S_OK;
    }
    STDMETHOD(put_KeepOriginalFormat)(BOOL keep) override
    {
        // Switching this off does not drop m_original, so it can be switched on again later.
        m_keepOriginal = keep != FALSE;
        return S_OK;
    }
    STDMETHOD(PictureChanged)() override { return S_OK; }
    STDMETHOD(SaveAsFile)(IStream* pStream, BOOL, LONG* pCbSize) override
    {
        if (pStream == nullptr) {
            return E_POINTER;
        }
        // The loaded bytes are written back unchanged only if they were kept at load time. A
        // picture loaded without them is encoded as PNG even when the flag is switched on
        // afterwards.
        const std::vector<BYTE> bytes = m_keepOriginal && !m_original.empty() ? m_original : m_surface->EncodePng();
        ULONG written = 0;
        const HRESULT hr = pStream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
        // The count is reported even if Write failed, so the caller can see how much went out.
        if (pCbSize != nullptr) {
            *pCbSize = static_cast<LONG>(written);
        }
        return hr;
    }
    STDMETHOD(get_Attributes)(DWORD* pDwAttr) override
    {
        if (pDwAttr == nullptr) {
            return E_POINTER;
        }
        *pDwAttr = 0;
        return S_OK;
    }

protected:
    PictureObject() = default;
    // A DC that still has the bitmap selected, for example after SelectPicture, keeps the bitmap
    // object alive past this call.
    ~PictureObject() { DeleteObject(m_bitmap); }

private:
    std::shared_ptr<wren::gdi::Surface> m_surface;
    HBITMAP m_bitmap = nullptr;
    std::vector<BYTE> m_original;
    bool m_keepOriginal = true;
    HDC m_currentDc = nullptr;
};

// Hands the reason of a failed load to the caller as the thread's error object.
HRESULT Refuse(HRESULT code, const std::string& reason)
{
    // Returns the given code whatever happens here; if no error object can be created, only the
    // text is lost.
    CComPtr<ICreateErrorInfo> create;
    if (SUCCEEDED(CreateErrorInfo(&create)) && create) {
        const std::wstring description = wren::utf8::ToWide(reason);
        (void)create->SetDescription(const_cast<LPOLESTR>(description.c_str()));
        CComQIPtr<IErrorInfo> info(create.p);
        (void)SetErrorInfo(0, info);
    }
    return code;
}

HRESULT MakePicture(const std::vector<BYTE>& bytes, bool keep, REFIID riid, LPVOID* out)
{
    // The header is checked first so that an oversized image is refused with its dimensions in the
    // message. Decode gets the same limit, but its failure yields only the general reason below.
    if (const std::string refusal = PictureSizeRefusal(bytes); !refusal.empty()) {
        return Refuse(CTL_E_INVALIDPICTURE, refusal);
    }
    auto surface = wren::gdi::Surface::Decode(bytes, kMaxPicturePixels);
    if (!surface) {
        return Refuse(CTL_E_INVALIDPICTURE, "bytes of no PNG or BMP image, or a corrupt one");
    }
    CComPtr<CComObject<PictureObject>> picture = MakeComObject<PictureObject>();
    if (!picture) {
        return E_OUTOFMEMORY;
    }
    picture->Init(std::move(surface), keep ? bytes : std::vector<BYTE>{}, keep);
    // QueryInterface takes the caller's own reference. The local pointer then drops its one, so an
    // unsupported riid destroys the picture again.
    return picture->QueryInterface(riid, out);
}

}  // namespace

std::string PictureTooLargeReason(std::int64_t width, std::int64_t height)
{
    // The "2048 x 2048" is fixed text, while the number before it comes from kMaxPicturePixels;
    // change both together.
    return "the picture is " + std::to_string(width) + " x " + std::to_string(height) + " pixels, more than the " +
           std::to_string(kMaxPicturePixels) + " (2048 x 2048) a picture may have";
}

// An empty string means no objection. Reading size afterwards relies on MoreThan being true only
// when a size was found.
std::string PictureSizeRefusal(const std::vector<BYTE>& bytes)
{
    const auto size = wren::gdi::Surface::HeaderSize(bytes);
    if (!wren::gdi::Surface::MoreThan(size, kMaxPicturePixels)) return {};
    return PictureTooLargeReason(size->first, size->second);
}

HRESULT OleLoadPicture(IStream* lpstream, LONG lSize, BOOL fRunmode, REFIID riid, LPVOID* lplpvObj)
{
    if (lplpvObj == nullptr) {
        return E_POINTER;
    }
    *lplpvObj = nullptr;
    if (lpstream == nullptr) {
        return E_POINTER;
    }
    constexpr std::size_t kChunk = 65536;
    std::vector<BYTE> bytes;
    for (;;) {
        // A positive lSize caps the total: 100000 is read as 65536, then 34464, and then want is 0
        // and the loop ends. With zero or a negative lSize, only a short read ends it.
        const std::size_t want = lSize > 0 ? std::min(kChunk, static_cast<std::size_t>(lSize) - bytes.size()) : kChunk;
        if (want == 0) {
            break;
        }
        const std::size_t at = bytes.size();
        bytes.resize(at + want);
        ULONG read = 0;
        const HRESULT hr = lpstream->Read(bytes.data() + at, static_cast<ULONG>(want), &read);
        // Trims the buffer to what really arrived, so the decoder sees no zero padding and the
        // next chunk starts in the right place.
        bytes.resize(at + read);
        if (FAILED(hr)) {
            return hr;
        }
        if (read < want) {
            break;
        }
    }
    // fRunmode is the inverse of the keep flag: FALSE keeps the original bytes for SaveAsFile.
    return MakePicture(bytes, fRunmode == FALSE, riid, lplpvObj);
}

HRESULT OleLoadPicturePath(LPCOLESTR szURLorPath, IUnknown*, DWORD, DWORD, REFIID riid, LPVOID* ppvRet)
{
    if (ppvRet == nullptr) {
        return E_POINTER;
    }
    *ppvRet = nullptr;
    if (szURLorPath == nullptr) {
        return E_INVALIDARG;
    }
    // The argument is always taken as a file path; no URL is fetched. Backslashes are ordinary
    // characters in Linux file names, so "pics\a.bmp" has to become "pics/a.bmp".
    std::wstring path(szURLorPath);
    for (wchar_t& c : path) {
        if (c == L'\\') {
            c = L'/';
        }
    }
    // A folder opens as a stream on Linux but throws on the first read.
    const std::filesystem::path file(wren::utf8::FromWide(path));
    // The overloads taking an error code report failures through it instead of throwing out of a
    // COM function.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        return Refuse(CTL_E_PATHFILEACCESSERROR,
                      std::filesystem::exists(file, error) ? "it is not a regular file" : "the file is missing");
    }
    // Checked before reading, so that a huge file is not pulled into memory first. If the size
    // cannot be determined, opening the file decides.
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (!error && size > kMaxPictureFileBytes) {
        return Refuse(CTL_E_INVALIDPICTURE, "the file is " + std::to_string(size) + " bytes, more than the " +
                                                std::to_string(kMaxPictureFileBytes) + " a picture may have");
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return Refuse(CTL_E_PATHFILEACCESSERROR, "the file cannot be opened");
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return MakePicture(bytes, true, riid, ppvRet);
}

namespace wren::gdi {

// Yields null for a null pointer and for an IPicture implemented by another class. The result
// shares ownership, so the surface may outlive the picture.
std::shared_ptr<Surface> PictureSurface(IPicture* picture)
{
    auto* object = dynamic_cast<PictureObject*>(picture);
    return object != nullptr ? object->Image() : nullptr;
}

}  // namespace wren::gdi
