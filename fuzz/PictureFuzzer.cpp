// Pictures (PNG or BMP bytes) loaded from a stream with OleLoadPicture, and enhanced metafiles
// decoded for LoadPictureFromBytes.
//
// Input: the picture's bytes.
// - An enhanced metafile (bytes that start as one) decodes to PNG bytes that load as a picture of
//   at least one pixel and at most kMaxPicturePixels, or to nothing with a reason.
// - Bytes that are no picture fail with CTL_E_INVALIDPICTURE and no object.
// - A picture has a size of at least one pixel and in HIMETRIC, and it saves the bytes it was
//   loaded from (KeepOriginalFormat).
// - A picture saved as PNG loads again to the same size and the same pixels (within rounding of
//   the alpha channel).
// - It renders into a small bitmap at a place and from a part of itself (in HIMETRIC, inside, across
//   or outside its edges, mirrored by negative sizes) that the input's last twelve bytes give,
//   which also count as the picture's own bytes.
#include "FuzzSupport.h"

#include "controls/PixbufDecoder.h"
#include "platform/gdi/Picture.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/WinGdi.h"
#include "platform/persist/MemoryStream.h"

#include <cstdint>

// Fontconfig, behind the SVG loader's text, loses small blocks of its own (about 1 byte an input
// over 400,000 metafile inputs).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so"; }

namespace {

using fuzz::Bytes;

CComPtr<IPicture> Load(const Bytes& bytes, bool keepOriginal, HRESULT* hr)
{
    CComPtr<IStream> stream;
    FUZZ_CHECK(SUCCEEDED(CreateStreamOnBytes(bytes, &stream)), "new stream");
    IPicture* picture = reinterpret_cast<IPicture*>(0x1);
    *hr = OleLoadPicture(stream, 0, keepOriginal ? FALSE : TRUE, IID_IPicture, reinterpret_cast<void**>(&picture));
    CComPtr<IPicture> owned;
    owned.Attach(picture);
    return owned;
}

Bytes Saved(IPicture* picture)
{
    CComPtr<IStream> stream;
    FUZZ_CHECK(SUCCEEDED(CreateStreamOnBytes({}, &stream)), "new stream");
    LONG size = -1;
    FUZZ_CHECK(SUCCEEDED(picture->SaveAsFile(stream, TRUE, &size)), "SaveAsFile");
    Bytes bytes;
    FUZZ_CHECK(SUCCEEDED(GetStreamBytes(stream, &bytes)), "stream bytes");
    FUZZ_CHECK(size == static_cast<LONG>(bytes.size()), "SaveAsFile counts other bytes than it wrote");
    return bytes;
}

// Renders the picture into a 24 by 24 bitmap as the last twelve bytes of the input say: the target
// rectangle in pixels (signed bytes), the source rectangle in HIMETRIC (signed 16-bit numbers, times 8).
void RenderFromTail(IPicture* picture, const Bytes& input)
{
    if (input.size() < 12) return;
    const std::uint8_t* tail = input.data() + input.size() - 12;
    auto small = [&](int i) { return static_cast<LONG>(static_cast<std::int8_t>(tail[i])); };
    auto himetric = [&](int i) { return static_cast<LONG>(static_cast<std::int16_t>(tail[i] << 8 | tail[i + 1])) * 8; };
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 24, 24);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const HRESULT hr = picture->Render(dc, small(0), small(1), small(2), small(3), himetric(4), himetric(6),
                                       himetric(8), himetric(10), nullptr);
    FUZZ_CHECK(hr == S_OK || hr == E_FAIL, "Render failed with " + fuzz::Hex(&hr, sizeof hr));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

void CheckEnhancedMetafile(const Bytes& input)
{
    std::string reason;
    const Bytes png = wren::controls::DecodeToPngWithPixbuf(input, &reason);
    if (png.empty()) {
        FUZZ_CHECK(!reason.empty(), "a metafile that gave no picture gave no reason either");
        return;
    }
    HRESULT hr = E_FAIL;
    CComPtr<IPicture> picture = Load(png, false, &hr);
    FUZZ_CHECK(SUCCEEDED(hr) && picture, "a decoded metafile does not load");
    const auto surface = wren::gdi::PictureSurface(picture);
    FUZZ_CHECK(surface && surface->Width() >= 1 && surface->Height() >= 1, "a metafile drawn without pixels");
    FUZZ_CHECK(static_cast<long long>(surface->Width()) * surface->Height() <= kMaxPicturePixels,
               "a metafile drawn larger than a picture may be");
}

}  // namespace

FUZZ_TARGET_SETUP

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Bytes input(data, data + size);
    if (wren::controls::IsEnhancedMetafile(input)) {
        CheckEnhancedMetafile(input);
        return 0;
    }
    HRESULT hr = E_FAIL;
    CComPtr<IPicture> picture = Load(input, true, &hr);
    if (FAILED(hr)) {
        FUZZ_CHECK(hr == CTL_E_INVALIDPICTURE, "bytes that are no picture failed with another error");
        FUZZ_CHECK(!picture, "a failed load gave a picture");
        return 0;
    }
    FUZZ_CHECK(picture, "a loaded picture is null");
    const auto surface = wren::gdi::PictureSurface(picture);
    FUZZ_CHECK(surface && surface->Width() >= 1 && surface->Height() >= 1, "a picture without pixels");
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    FUZZ_CHECK(SUCCEEDED(picture->get_Width(&width)) && SUCCEEDED(picture->get_Height(&height)), "size");
    FUZZ_CHECK(width > 0 && height > 0, "a picture without a HIMETRIC size");
    FUZZ_CHECK(Saved(picture) == input, "a picture that keeps its format saves other bytes");
    RenderFromTail(picture, input);

    FUZZ_CHECK(SUCCEEDED(picture->put_KeepOriginalFormat(FALSE)), "KeepOriginalFormat");
    CComPtr<IPicture> again = Load(Saved(picture), true, &hr);
    FUZZ_CHECK(SUCCEEDED(hr) && again, "a picture saved as PNG does not load");
    const auto reloaded = wren::gdi::PictureSurface(again);
    const wren::gdi::ImageDifference difference =
        wren::gdi::CompareImages(*surface, *reloaded, surface->HasAlpha() ? 1 : 0);
    FUZZ_CHECK(difference.sameSize && difference.differingPixels == 0,
               "a picture changed on its way through PNG: " + std::to_string(difference.differingPixels) +
                   " pixels, by up to " + std::to_string(difference.largestChannelDifference));
    return 0;
}
