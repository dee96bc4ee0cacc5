// IPicture from a stream (PNG, BMP) or a path, drawn into a device context.

#include "platform/automation/ErrorInfo.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Picture.h"
#include "platform/persist/MemoryStream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Makes the input with the platform's own encoder, so the PNG tests need no image file beside
// them.
std::vector<BYTE> PngOf(int width, int height, COLORREF color)
{
    return wren::gdi::Surface::Create(width, height, color)->EncodePng();
}

// A 2x2 bottom-up 24-bit BMP: red, green on the top row; blue, white below.
std::vector<BYTE> SmallBmp()
{
    // One list: g++ 12 at -O2 misreads an insert of the rows after the headers (-Warray-bounds).
    return {'B', 'M', 70,  0,   0,   0,   0, 0, 0, 0, 54, 0, 0, 0,                     // file header
            40,  0,   0,   0,   2,   0,   0, 0, 2, 0, 0,  0, 1, 0, 24, 0, 0, 0, 0, 0,  // info header
            16,  0,   0,   0,   0,   0,   0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0,
            255, 0,   0,   255, 255, 255, 0, 0,   // bottom row: blue, white (BGR), padding
            0,   0,   255, 0,   255, 0,   0, 0};  // top row: red, green
}

// Hands the result code out unchecked, because some tests expect the load to fail. The returned
// pointer is null when no picture was given.
CComPtr<IPicture> Load(const std::vector<BYTE>& bytes, HRESULT* hr)
{
    CComPtr<IStream> stream;
    EXPECT_EQ(CreateStreamOnBytes(bytes, &stream), S_OK);
    CComPtr<IPicture> picture;
    *hr = OleLoadPicture(stream, static_cast<LONG>(bytes.size()), FALSE, __uuidof(IPicture),
                         reinterpret_cast<void**>(&picture));
    return picture;
}

TEST(Picture, LoadsPngAndBmpFromAStream)
{
    HRESULT hr = E_FAIL;
    CComPtr<IPicture> png = Load(PngOf(96, 48, RGB(10, 20, 30)), &hr);
    ASSERT_EQ(hr, S_OK);
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    png->get_Width(&width);
    png->get_Height(&height);
    // HIMETRIC counts hundredths of a millimetre, 2540 to the inch, so at 96 pixels per inch a
    // width of 96 gives 2540 and a height of 48 gives 1270.
    EXPECT_EQ(width, 2540) << "96 pixels are one inch";
    EXPECT_EQ(height, 1270);
    SHORT type = 0;
    png->get_Type(&type);
    EXPECT_EQ(type, PICTYPE_BITMAP);

    CComPtr<IPicture> bmp = Load(SmallBmp(), &hr);
    ASSERT_EQ(hr, S_OK);
    const auto image = wren::gdi::PictureSurface(bmp);
    ASSERT_TRUE(image);
    // Row 0 is the top one, although the file stores it last, and each stored pixel runs blue,
    // green, red. The bytes 0, 0, 255 that begin the second stored row must therefore come out
    // here as pure red.
    EXPECT_EQ(image->Pixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(image->Pixel(1, 0), RGB(0, 255, 0));
    EXPECT_EQ(image->Pixel(0, 1), RGB(0, 0, 255));
}

TEST(Picture, RenderDrawsUprightAndStretched)
{
    HRESULT hr = E_FAIL;
    CComPtr<IPicture> picture = Load(SmallBmp(), &hr);
    ASSERT_EQ(hr, S_OK);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP target = CreateCompatibleBitmap(dc, 4, 4);
    HGDIOBJ old = SelectObject(dc, target);
    OLE_XSIZE_HIMETRIC w = 0;
    OLE_YSIZE_HIMETRIC h = 0;
    // Render takes its source rectangle in HIMETRIC, not in pixels, so the size is asked from the
    // picture itself.
    picture->get_Width(&w);
    picture->get_Height(&h);
    // The usual call: from the top (ySrc = height, cySrc negative).
    EXPECT_EQ(picture->Render(dc, 0, 0, 4, 4, 0, h, w, -h, nullptr), S_OK);
    // Each source pixel covers a 2 x 2 block of the 4 x 4 target: (3, 0) lies in the top right
    // block, which is green, and (1, 3) in the bottom left, which is blue. A picture drawn upside
    // down would show blue at (0, 0).
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 3, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 1, 3), RGB(0, 0, 255));
    // A bitmap must not be deleted while it is selected into a context, so the former object goes
    // back in first.
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
}

TEST(Picture, BadBytesGiveInvalidPicture)
{
    const std::vector<BYTE> bmp = SmallBmp();
    const std::vector<BYTE> png = PngOf(4, 4, 0);
    // The width is stored at bytes 18 to 21, lowest byte first. Setting the first two to 0xFF
    // raises it from 2 to 65535, while the pixel data remains that of a 2 x 2 image.
    std::vector<BYTE> hugeBmp = bmp;
    hugeBmp[18] = 0xFF;  // width 0xFF02 pixels: beyond the largest image taken
    hugeBmp[19] = 0xFF;
    // The empty vector covers a stream with nothing in it. 60 bytes of the bitmap keep its 54
    // header bytes and 6 of the 16 pixel bytes; 30 bytes of the PNG stop inside its first chunk,
    // which ends at byte 33.
    const std::vector<std::vector<BYTE>> inputs = {
        {},
        {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'},
        std::vector<BYTE>(bmp.begin(), bmp.begin() + 60),  // cut short
        std::vector<BYTE>(png.begin(), png.begin() + 30),
        hugeBmp,
    };
    for (const auto& bytes : inputs) {
        HRESULT hr = S_OK;
        CComPtr<IPicture> picture = Load(bytes, &hr);
        // The inputs all differ in length, so the printed size tells which one failed.
        EXPECT_EQ(hr, CTL_E_INVALIDPICTURE) << bytes.size();
        EXPECT_FALSE(picture);
    }
}

std::string LoadFailure()
{
    CComPtr<IErrorInfo> info;
    CComBSTR description;
    if (GetErrorInfo(0, &info) != S_OK || !info || FAILED(info->GetDescription(&description))) return "(none)";
    std::string text;
    // Narrowing character by character keeps ASCII text intact, and the reasons searched for below
    // are ASCII.
    for (const wchar_t c : std::wstring_view(description.m_str, description.Length())) text += static_cast<char>(c);
    return text;
}

// Valid 8000 x 8000 PNGs of 200 KB each took minutes and 2.2 GB: a picture's size is read from its
// header and one beyond the bound is refused before any pixel is decoded.
TEST(Picture, APictureOfMorePixelsThanTheBoundIsRefusedFromItsHeader)
{
    // Rewrites the size fields in a copy and leaves all other bytes alone. A PNG holds its width
    // at byte 16 and its height at 20, highest byte first; a BMP holds them at 18 and 22, lowest
    // byte first. A height of 2049 thus becomes 00 00 08 01 in a PNG and 01 08 00 00 in a BMP.
    const auto sized = [](std::vector<BYTE> bytes, std::uint32_t width, std::uint32_t height) {
        // 0x89 opens the PNG signature, whereas a BMP begins with the letter B.
        const bool png = bytes[0] == 0x89;
        for (int i = 0; i < 4; ++i) {
            if (png) {
                bytes[16 + static_cast<std::size_t>(i)] = static_cast<BYTE>(width >> (24 - 8 * i));
                bytes[20 + static_cast<std::size_t>(i)] = static_cast<BYTE>(height >> (24 - 8 * i));
            } else {
                bytes[18 + static_cast<std::size_t>(i)] = static_cast<BYTE>(width >> (8 * i));
                bytes[22 + static_cast<std::size_t>(i)] = static_cast<BYTE>(height >> (8 * i));
            }
        }
        return bytes;
    };
    const std::vector<BYTE> png = PngOf(1, 1, 0);
    // The bound of 4194304 is 2048 x 2048, so the first case sits exactly on it and the second,
    // with 4196352 pixels, just past it. The product of the largest header words is about 1.38e19,
    // above the signed 64-bit maximum of about 9.22e18. A width of 0 gives a product of 0, which
    // no upper bound catches, so it needs a refusal of its own. The negative height marks a bitmap
    // stored from the top, and the message gives it without the sign.
    const struct {
        const char* what;
        std::vector<BYTE> bytes;
        const char* reason;  // nullptr: it loads
    } cases[] = {
        {"a PNG at the bound", PngOf(2048, 2048, RGB(1, 2, 3)), nullptr},
        {"a PNG one row beyond", sized(png, 2048, 2049), "the picture is 2048 x 2049 pixels, more than the 4194304"},
        {"a PNG of 8000 x 8000", sized(png, 8000, 8000), "8000 x 8000 pixels"},
        // The product of two header words overflowed a 64-bit count.
        {"a PNG of the largest header words", sized(png, 0xC000C01C, 0xFF49274E), "3221274652 x 4282984270 pixels"},
        {"a PNG one pixel wide and very tall", sized(png, 1, 0xFFFFFFFF), "1 x 4294967295 pixels"},
        {"a PNG of no width", sized(png, 0, 8000), "corrupt"},
        {"a bitmap of 4000 x 4000 drawn from the top", sized(SmallBmp(), 4000, static_cast<std::uint32_t>(-4000)),
         "4000 x 4000 pixels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HRESULT hr = S_OK;
        const auto start = std::chrono::steady_clock::now();
        CComPtr<IPicture> picture = Load(c.bytes, &hr);
        // The limit holds for the picture at the bound too, which has to load within it.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        if (c.reason == nullptr) {
            EXPECT_EQ(hr, S_OK);
            EXPECT_TRUE(picture);
            continue;
        }
        EXPECT_EQ(hr, CTL_E_INVALIDPICTURE);
        EXPECT_FALSE(picture);
        EXPECT_NE(LoadFailure().find(c.reason), std::string::npos) << LoadFailure();
    }
}

TEST(Picture, LoadsFromAPathWithEitherSeparator)
{
    const auto folder = std::filesystem::temp_directory_path() / "wren-picture-test";
    std::filesystem::create_directories(folder);
    const auto file = folder / "logo.bmp";
    const std::vector<BYTE> bytes = SmallBmp();
    // The stream is a temporary that is closed at the end of this statement, so the file is
    // complete before it is loaded.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Only the last separator is forced to a backslash. Where the file system uses slashes, the
    // path mixes both kinds.
    std::wstring path = folder.wstring() + L"\\logo.bmp";
    CComPtr<IPicture> picture;
    EXPECT_EQ(OleLoadPicturePath(path.c_str(), nullptr, 0, 0, __uuidof(IPicture), reinterpret_cast<void**>(&picture)),
              S_OK);
    EXPECT_TRUE(picture);
    // Release also nulls the pointer, so its address can be passed out again without losing a
    // reference.
    picture.Release();
    EXPECT_EQ(OleLoadPicturePath(L"/no/such/picture.png", nullptr, 0, 0, __uuidof(IPicture),
                                 reinterpret_cast<void**>(&picture)),
              CTL_E_PATHFILEACCESSERROR);
    std::filesystem::remove_all(folder);
}

TEST(Picture, APathThatNamesAFolderIsAnAccessErrorNotAThrow)
{
    const auto folder = std::filesystem::temp_directory_path() / "wren-picture-folder-test";
    std::filesystem::create_directories(folder);
    // The folder named here has to exist by the time of the call; otherwise the error could come
    // from a missing path and would say nothing about folders.
    const std::wstring path = folder.wstring() + L"\\images\\";
    std::filesystem::create_directories(folder / "images");
    CComPtr<IPicture> picture;
    EXPECT_EQ(OleLoadPicturePath(path.c_str(), nullptr, 0, 0, __uuidof(IPicture), reinterpret_cast<void**>(&picture)),
              CTL_E_PATHFILEACCESSERROR);
    EXPECT_FALSE(picture);
    std::filesystem::remove_all(folder);
}

}  // namespace
