// LoadPictureFromBytes: the picture of image bytes in an array of any lower bound, and no picture
// for arrays and bytes it cannot use.

#include "controls/PictureFromBytes.h"
#include "platform/gdi/Surface.h"

#include <gtest/gtest.h>

#include <functional>

namespace wren::test {
namespace {

SAFEARRAY* ByteArray(const std::vector<BYTE>& bytes, LONG lower)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, lower, static_cast<ULONG>(bytes.size()));
    void* data = nullptr;
    SafeArrayAccessData(array, &data);
    std::copy(bytes.begin(), bytes.end(), static_cast<BYTE*>(data));
    SafeArrayUnaccessData(array);
    return array;
}

std::vector<BYTE> Png(int width, int height)
{
    return gdi::Surface::Create(width, height, RGB(0, 128, 0))->EncodePng();
}

TEST(LoadPictureFromBytes, LoadsFromTheFirstElementWhateverTheLowerBound)
{
    for (LONG lower : {0, 1, -3, 5}) {
        SAFEARRAY* array = ByteArray(Png(30, 20), lower);
        CComPtr<IPicture> picture = LoadPictureFromBytes(array);
        ASSERT_TRUE(picture) << lower;
        OLE_XSIZE_HIMETRIC width = 0;
        OLE_YSIZE_HIMETRIC height = 0;
        picture->get_Width(&width);
        picture->get_Height(&height);
        EXPECT_EQ(width, MulDiv(30, 2540, 96)) << lower;
        EXPECT_EQ(height, MulDiv(20, 2540, 96)) << lower;
        SafeArrayDestroy(array);
    }
}

TEST(LoadPictureFromBytes, GivesNoPictureForWhatItCannotUse)
{
    struct Row {
        const char* name;
        std::function<SAFEARRAY*()> make;
    };
    const Row rows[] = {
        {"never dimensioned", [] { return static_cast<SAFEARRAY*>(nullptr); }},
        {"empty", [] { return SafeArrayCreateVector(VT_UI1, 0, 0); }},
        {"no image",
         [] {
             return ByteArray({'n', 'o', ' ', 'i', 'm', 'a', 'g', 'e'}, 0);
         }},
        {"a format the loader does not read",
         [] {
             return ByteArray({'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, 0);
         }},
        {"cut short",
         [] {
             std::vector<BYTE> png = Png(30, 20);
             png.resize(png.size() / 2);
             return ByteArray(png, 0);
         }},
        {"two dimensions",
         [] {
             SAFEARRAYBOUND bounds[2] = {{4, 0}, {4, 0}};
             return SafeArrayCreate(VT_UI1, 2, bounds);
         }},
        {"not bytes", [] { return SafeArrayCreateVector(VT_I4, 0, 16); }},
    };
    for (const Row& row : rows) {
        SAFEARRAY* array = row.make();
        EXPECT_FALSE(LoadPictureFromBytes(array)) << row.name;
        if (array) SafeArrayDestroy(array);
    }
}

}  // namespace
}  // namespace wren::test
