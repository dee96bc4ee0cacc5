// IPicture from a stream (PNG, BMP) or a path, drawn into a device context.

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Picture.h"
#include "platform/persist/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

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
    EXPECT_EQ(width, 2540) << "96 pixels are one inch";
    EXPECT_EQ(height, 1270);
    SHORT type = 0;
    png->get_Type(&type);
    EXPECT_EQ(type, PICTYPE_BITMAP);

    CComPtr<IPicture> bmp = Load(SmallBmp(), &hr);
    ASSERT_EQ(hr, S_OK);
    const auto image = wren::gdi::PictureSurface(bmp);
    ASSERT_TRUE(image);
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
    picture->get_Width(&w);
    picture->get_Height(&h);
    // The usual call: from the top (ySrc = height, cySrc negative).
    EXPECT_EQ(picture->Render(dc, 0, 0, 4, 4, 0, h, w, -h, nullptr), S_OK);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 3, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 1, 3), RGB(0, 0, 255));
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
}

TEST(Picture, BadBytesGiveInvalidPicture)
{
    const std::vector<BYTE> bmp = SmallBmp();
    const std::vector<BYTE> png = PngOf(4, 4, 0);
    std::vector<BYTE> hugeBmp = bmp;
    hugeBmp[18] = 0xFF;  // width 0xFF02 pixels: beyond the largest image taken
    hugeBmp[19] = 0xFF;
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
        EXPECT_EQ(hr, CTL_E_INVALIDPICTURE) << bytes.size();
        EXPECT_FALSE(picture);
    }
}

TEST(Picture, LoadsFromAPathWithEitherSeparator)
{
    const auto folder = std::filesystem::temp_directory_path() / "wren-picture-test";
    std::filesystem::create_directories(folder);
    const auto file = folder / "logo.bmp";
    const std::vector<BYTE> bytes = SmallBmp();
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::wstring path = folder.wstring() + L"\\logo.bmp";
    CComPtr<IPicture> picture;
    EXPECT_EQ(OleLoadPicturePath(path.c_str(), nullptr, 0, 0, __uuidof(IPicture), reinterpret_cast<void**>(&picture)),
              S_OK);
    EXPECT_TRUE(picture);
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
    const std::wstring path = folder.wstring() + L"\\images\\";
    std::filesystem::create_directories(folder / "images");
    CComPtr<IPicture> picture;
    EXPECT_EQ(OleLoadPicturePath(path.c_str(), nullptr, 0, 0, __uuidof(IPicture), reinterpret_cast<void**>(&picture)),
              CTL_E_PATHFILEACCESSERROR);
    EXPECT_FALSE(picture);
    std::filesystem::remove_all(folder);
}

}  // namespace
