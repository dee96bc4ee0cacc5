/*
 * Turns a byte array into a picture in stages: it checks the array's shape, copies the bytes out,
 * refuses cut-short or oversized images and tries the platform's loader on the original bytes.
 * Only when that loader fails are the bytes decoded to PNG and loaded through the same helper. The
 * early refusals share one lambda that stores the reason and returns null.
 */
#include "controls/PictureFromBytes.h"

#include "controls/PixbufDecoder.h"
#include "platform/persist/MemoryStream.h"

#include <string>
#include <vector>

namespace {

CComPtr<IPicture> PictureOfBytes(const std::vector<BYTE>& bytes, BOOL runMode)
{
    CComPtr<IStream> stream;
    if (FAILED(CreateStreamOnBytes(bytes, &stream))) return nullptr;
    CComPtr<IPicture> picture;
    if (FAILED(OleLoadPicture(stream, static_cast<LONG>(bytes.size()), runMode, IID_IPicture,
                              reinterpret_cast<void**>(&picture)))) {
        return nullptr;
    }
    return picture;
}

}  // namespace

CComPtr<IPicture> LoadPictureFromBytes(SAFEARRAY* bytes, std::string* reason)
{
    auto none = [reason](const std::string& why) {
        if (reason != nullptr) *reason = why;
        return CComPtr<IPicture>();
    };
    if (bytes == nullptr || SafeArrayGetDim(bytes) != 1 || SafeArrayGetElemsize(bytes) != 1) {
        return none("not a one-dimensional array of bytes");
    }
    VARTYPE type = VT_EMPTY;
    if (FAILED(SafeArrayGetVartype(bytes, &type)) || (type != VT_UI1 && type != VT_I1)) {
        return none("not a one-dimensional array of bytes");
    }
    LONG lower = 0, upper = -1;
    if (FAILED(SafeArrayGetLBound(bytes, 1, &lower)) || FAILED(SafeArrayGetUBound(bytes, 1, &upper)) || upper < lower) {
        return none("no bytes");
    }
    // Widened before subtracting, since bounds near the ends of LONG would overflow it. Bounds of
    // -2 and 3 give 3 + 2 + 1 = 6 bytes.
    const auto count = static_cast<std::size_t>(static_cast<long long>(upper) - lower + 1);
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(bytes, &data))) return none("the array's bytes cannot be reached");
    // The platform's memory streams own their bytes, so the stream holds a copy.
    const std::vector<BYTE> copy(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + count);
    // Unlocked as soon as the copy exists, so the returns below need not do it.
    SafeArrayUnaccessData(bytes);
    if (wren::controls::CutShortBitmapOrIcon(copy)) return none("the bitmap or icon is shorter than its header says");
    if (const std::string refusal = PictureSizeRefusal(copy); !refusal.empty()) return none(refusal);
    if (CComPtr<IPicture> picture = PictureOfBytes(copy, FALSE)) return picture;
    const std::vector<BYTE> png = wren::controls::DecodeToPngWithPixbuf(copy, reason);
    // Kept as the PNG it was turned into: the platform's pictures keep only the bytes they read.
    return png.empty() ? nullptr : PictureOfBytes(png, TRUE);
}
