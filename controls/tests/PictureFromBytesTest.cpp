// LoadPictureFromBytes: the picture of image bytes in an array of any lower bound, in each format it
// reads, and no picture for arrays and bytes it cannot use.

#include "controls/PictureFromBytes.h"
#include "controls/PixbufDecoder.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Surface.h"
#include "platform/tests/GoldenImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>

// libwmf, behind gdk-pixbuf's metafile loader, leaks what it allocated for a metafile it gives up
// on (the corrupt samples); the leak is the library's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libwmf-0.2.so"; }

namespace wren::test {
namespace {

// Puts the bytes into a one-dimensional array that starts at the given lower bound. The data is
// copied, and the caller destroys the array.
SAFEARRAY* ByteArray(const std::vector<BYTE>& bytes, LONG lower)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, lower, static_cast<ULONG>(bytes.size()));
    void* data = nullptr;
    SafeArrayAccessData(array, &data);
    std::copy(bytes.begin(), bytes.end(), static_cast<BYTE*>(data));
    SafeArrayUnaccessData(array);
    return array;
}

// A plain green image, encoded in memory so that these tests need no sample file.
std::vector<BYTE> Png(int width, int height)
{
    return gdi::Surface::Create(width, height, RGB(0, 128, 0))->EncodePng();
}

TEST(LoadPictureFromBytes, LoadsFromTheFirstElementWhateverTheLowerBound)
{
    // The bounds include a negative one and ones above 0: code that took index 0 as the first byte
    // would miss the image's start or read outside the array.
    for (LONG lower : {0, 1, -3, 5}) {
        SAFEARRAY* array = ByteArray(Png(30, 20), lower);
        CComPtr<IPicture> picture = LoadPictureFromBytes(array);
        ASSERT_TRUE(picture) << lower;
        OLE_XSIZE_HIMETRIC width = 0;
        OLE_YSIZE_HIMETRIC height = 0;
        picture->get_Width(&width);
        picture->get_Height(&height);
        // Picture sizes are in hundredths of a millimetre, 2540 to the inch, at 96 pixels to the
        // inch. MulDiv rounds: 30 pixels are 793.75 and so 794, and 20 pixels are 529.17 and so
        // 529.
        EXPECT_EQ(width, MulDiv(30, 2540, 96)) << lower;
        EXPECT_EQ(height, MulDiv(20, 2540, 96)) << lower;
        SafeArrayDestroy(array);
    }
}

TEST(LoadPictureFromBytes, GivesNoPictureForWhatItCannotUse)
{
    struct Row {
        const char* name;
        // A function and not an array, so each array is made when its row runs and is destroyed in
        // the same turn of the loop.
        std::function<SAFEARRAY*()> make;
    };
    // The rows cover two kinds of refusal: arrays of the wrong shape or element type, and byte
    // arrays whose content is not a whole image in a supported format. The PNG cut in half still
    // begins with a valid signature, so checking the first bytes is not enough to refuse it.
    const Row rows[] = {
        {"never dimensioned", [] { return static_cast<SAFEARRAY*>(nullptr); }},
        {"empty", [] { return SafeArrayCreateVector(VT_UI1, 0, 0); }},
        {"no image",
         [] {
             return ByteArray({'n', 'o', ' ', 'i', 'm', 'a', 'g', 'e'}, 0);
         }},
        {"a format it does not read (TIFF)",
         [] {
             return ByteArray({'I', 'I', '*', 0, 8, 0, 0, 0, 0, 0}, 0);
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
        std::string reason;
        EXPECT_FALSE(LoadPictureFromBytes(array, &reason)) << row.name;
        // Each refusal must also explain itself; a null picture without a reason fails the test.
        EXPECT_FALSE(reason.empty()) << row.name;
        if (array) SafeArrayDestroy(array);
    }
}

// The samples of controls/tests/data/pictures (make-samples.py): one picture of 32 x 24 pixels, the
// top half red, the bottom left green and the bottom right blue, in each format.
std::vector<BYTE> Sample(const std::string& name)
{
    // A file that cannot be opened gives an empty vector and no error here, so callers check for
    // it. Binary mode and the buffer iterators keep each byte as it is, white space included.
    std::ifstream in(std::filesystem::path(WREN_PICTURE_SAMPLES_DIR) / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

CComPtr<IPicture> LoadSample(const std::string& name)
{
    const std::vector<BYTE> bytes = Sample(name);
    // Without this check a missing file would also give no picture, and the tests on corrupt
    // samples would pass without testing anything.
    EXPECT_FALSE(bytes.empty()) << name;
    SAFEARRAY* array = ByteArray(bytes, 1);
    std::string reason;
    CComPtr<IPicture> picture = LoadPictureFromBytes(array, &reason);
    // The array is gone before the picture is returned, so the picture must not depend on the
    // array's memory.
    SafeArrayDestroy(array);
    if (!picture) std::cerr << name << ": " << reason << "\n";
    return picture;
}

// Allows 24 steps in each channel, since lossy formats such as JPEG do not keep colours exactly:
// for 0xC0, which is 192, the values 168 to 216 pass. The channels are subtracted as int, so a
// negative difference does not wrap round.
bool Near(COLORREF actual, COLORREF expected)
{
    auto close = [](int a, int b) { return std::abs(a - b) <= 24; };
    return close(GetRValue(actual), GetRValue(expected)) && close(GetGValue(actual), GetGValue(expected)) &&
           close(GetBValue(actual), GetBValue(expected));
}

// Each name stands for two files, sample.<name> and sample-corrupt.<name>. The list also sets the
// width of the golden image in the last test, so a new entry changes that image too.
const char* const kSampleFormats[] = {"bmp", "ico", "gif", "jpg", "wmf", "emf"};

TEST(LoadPictureFromBytes, ReadsEachFormatOfItsSamples)
{
    for (const char* format : kSampleFormats) {
        CComPtr<IPicture> picture = LoadSample(std::string("sample.") + format);
        ASSERT_TRUE(picture) << format;
        OLE_XSIZE_HIMETRIC width = 0;
        OLE_YSIZE_HIMETRIC height = 0;
        picture->get_Width(&width);
        picture->get_Height(&height);
        // 32 pixels give 846.67, rounded to 847, and 24 pixels give exactly 635.
        EXPECT_EQ(width, MulDiv(32, 2540, 96)) << format;
        EXPECT_EQ(height, MulDiv(24, 2540, 96)) << format;
        const auto image = gdi::PictureSurface(picture);
        ASSERT_TRUE(image) << format;
        // The colours change at row 12 and, below it, at column 16. The three points lie well
        // inside their areas, so blurred edges do not affect them.
        EXPECT_PRED2(Near, image->Pixel(8, 4), RGB(0xC0, 0, 0)) << format;
        EXPECT_PRED2(Near, image->Pixel(4, 20), RGB(0, 0x80, 0)) << format;
        EXPECT_PRED2(Near, image->Pixel(28, 20), RGB(0, 0, 0xC0)) << format;
    }
}

TEST(LoadPictureFromBytes, GivesNoPictureForACorruptSampleOfEachFormat)
{
    for (const char* format : kSampleFormats) {
        EXPECT_FALSE(LoadSample(std::string("sample-corrupt.") + format)) << format;
        // Cut short in the middle of its pixels.
        std::vector<BYTE> bytes = Sample(std::string("sample.") + format);
        // Keeps two thirds of the file, for example 266 of the 400 bytes of sample.emf, so the
        // headers are whole and the loss has to be found further on.
        bytes.resize(bytes.size() * 2 / 3);
        SAFEARRAY* array = ByteArray(bytes, 0);
        EXPECT_FALSE(LoadPictureFromBytes(array)) << format << " cut short";
        SafeArrayDestroy(array);
    }
}

// The enhanced metafile sample (a 108-byte header, then its first record at byte 108) damaged one
// way at a time; each gives no picture and says why, before the converter sees its records.
TEST(LoadPictureFromBytes, GivesNoPictureForADamagedEnhancedMetafile)
{
    const std::vector<BYTE> sample = Sample("sample.emf");
    // The offsets in the cases below fit this one file. A sample made anew with another size would
    // put the damage in the wrong places, so the test stops here.
    ASSERT_EQ(sample.size(), 400u);
    // Writes a 32-bit value with its lowest byte first, as metafiles store it: 80 becomes 50 00 00
    // 00. The cast to unsigned lets -1 be shifted into four FF bytes.
    auto put = [](std::vector<BYTE>& bytes, std::size_t at, std::int32_t value) {
        for (std::size_t i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<BYTE>(static_cast<std::uint32_t>(value) >> (8 * i));
    };
    constexpr std::size_t kFirstRecord = 108;
    // Each case changes as little as it can, so that one check alone has to catch it. Cutting the
    // last 20 bytes also sets the total size at byte 48 to 380, otherwise the length check would
    // answer first. A pixel format of 8 bytes at 104 ends at 112, past the header's 108. The size
    // 0x7FFFFFF0 is a multiple of four, so it fails for its reach and not for its alignment.
    const struct {
        const char* name;
        std::function<void(std::vector<BYTE>&)> damage;
        const char* reason;
    } kCases[] = {
        {"header shorter than a header", [&](auto& b) { put(b, 4, 80); }, "header record has a size of 80"},
        {"header longer than the bytes", [&](auto& b) { put(b, 4, 4096); }, "header record has a size of 4096"},
        {"a record of no size", [&](auto& b) { put(b, kFirstRecord + 4, 0); }, "record at byte 108 has a size of 0"},
        {"a record size off the word", [&](auto& b) { put(b, kFirstRecord + 4, 14); }, "has a size of 14"},
        {"a record past the end", [&](auto& b) { put(b, kFirstRecord + 4, 0x7FFFFFF0); }, "record at byte 108"},
        {"no end record", [&](auto& b) { b.resize(b.size() - 20), put(b, 48, 380); }, "without its end record"},
        {"shorter than the header says", [&](auto& b) { put(b, 48, 401); }, "shorter than its header says"},
        {"a second header", [&](auto& b) { put(b, kFirstRecord, 1); }, "second header record at byte 108"},
        // The converter reads the description up to its zero, past the bytes.
        {"a description past the header", [&](auto& b) { put(b, 64, 396); }, "description or pixel format"},
        {"a pixel format past the header", [&](auto& b) { put(b, 88, 8), put(b, 92, 104); }, "description or pixel"},
        {"a rectangle record that claims to be a polyline", [&](auto& b) { put(b, 200, 87); },
         "record at byte 200 (type 87) has counts or offsets outside it"},
        {"empty frame and bounds",
         [&](auto& b) {
             // Zeroes the bounds at bytes 8 to 23 and the frame at 24 to 39. The bounds include
             // their last pixel, so 0 to 0 would still be one pixel wide; a right edge of -1 makes
             // them truly empty.
             for (std::size_t at = 8; at < 40; at += 4) put(b, at, 0);
             put(b, 16, -1);
         },
         "frame or bounds are empty"},
        {"a frame of more pixels than a picture may have",
         [&](auto& b) { put(b, 32, 0x7FFFFFFF), put(b, 36, 0x7FFFFFFF); }, "more than the 4194304 (2048 x 2048)"},
    };
    for (const auto& c : kCases) {
        // A new copy for each case, so that damages do not add up.
        std::vector<BYTE> bytes = sample;
        c.damage(bytes);
        SAFEARRAY* array = ByteArray(bytes, 0);
        std::string reason;
        EXPECT_FALSE(LoadPictureFromBytes(array, &reason)) << c.name;
        EXPECT_NE(reason.find("enhanced metafile"), std::string::npos) << c.name << ": " << reason;
        // The particular reason is checked as well, because a file refused by a different check
        // would otherwise pass for this case.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
        SafeArrayDestroy(array);
    }

    // What follows the end record is not the metafile's.
    std::vector<BYTE> trailing = sample;
    // Five bytes, so the added part is not even a whole number of words; the reader has to stop at
    // the end record and still give the picture.
    trailing.insert(trailing.end(), {0xDE, 0xAD, 0xBE, 0xEF, 0x01});
    SAFEARRAY* array = ByteArray(trailing, 0);
    std::string reason;
    EXPECT_TRUE(LoadPictureFromBytes(array, &reason)) << reason;
    SafeArrayDestroy(array);
}

// The enhanced metafile converter's libuemf has a wmf_free of its own; once loaded it must not take
// the place of libwmf's, which crashed the next Windows metafile.
TEST(LoadPictureFromBytes, WindowsMetafileStillLoadsAfterAnEnhancedMetafile)
{
    // This has to come first and succeed, as it is what brings the other converter into the
    // process.
    ASSERT_TRUE(LoadSample("sample.emf"));
    EXPECT_TRUE(LoadSample("sample.wmf"));
    EXPECT_FALSE(LoadSample("sample-corrupt.wmf"));
}

TEST(LoadPictureFromBytes, MetafileWithoutItsFontsFailsNamingThem)
{
    const std::filesystem::path empty = std::filesystem::temp_directory_path() / "wren-no-metafile-fonts";
    std::filesystem::create_directories(empty);
    // The call returns the folder used before, which is put back below. The checks in between are
    // EXPECTs, so a failure does not skip that and leave later tests without fonts.
    const std::string fonts = controls::SetMetafileFontFolderForTesting(empty.string());
    const std::vector<BYTE> bytes = Sample("sample.wmf");
    SAFEARRAY* array = ByteArray(bytes, 0);
    std::string reason;
    EXPECT_FALSE(LoadPictureFromBytes(array, &reason));
    EXPECT_NE(reason.find("fonts-urw-base35"), std::string::npos) << reason;
    SafeArrayDestroy(array);
    controls::SetMetafileFontFolderForTesting(fonts);
    std::filesystem::remove(empty);
}

TEST(LoadPictureFromBytes, DrawsThePictureOfEachFormat)
{
    // The samples side by side, each drawn twice its size through IPicture::Render.
    constexpr int kCell = 72;
    // Each cell is 72 wide: a margin of 4, the picture's 64 and another 4. The height is likewise
    // 4 + 48 + 4 = 56, and six formats make the image 432 wide.
    auto image = gdi::Surface::Create(kCell * static_cast<int>(std::size(kSampleFormats)), 56, RGB(255, 255, 255));
    HDC dc = CreateCompatibleDC(nullptr);
    // Drawing into this bitmap lands in image, which is what gets compared at the end.
    HBITMAP bitmap = gdi::MakeBitmap(image);
    HGDIOBJ old = SelectObject(dc, bitmap);
    int left = 4;
    for (const char* format : kSampleFormats) {
        CComPtr<IPicture> picture = LoadSample(std::string("sample.") + format);
        ASSERT_TRUE(picture) << format;
        OLE_XSIZE_HIMETRIC width = 0;
        OLE_YSIZE_HIMETRIC height = 0;
        picture->get_Width(&width);
        picture->get_Height(&height);
        // The source rectangle starts at the full height and runs by -height, because a picture's
        // own coordinates count upwards from the bottom; with plain 0 and height it would come out
        // upside down.
        EXPECT_EQ(picture->Render(dc, left, 4, 64, 48, 0, height, width, -height, nullptr), S_OK) << format;
        left += kCell;
    }
    // A bitmap cannot be deleted while it is selected in a device context, so the former one goes
    // back first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    // JPEG's colours and a metafile's edges may differ by a few steps between library versions.
    EXPECT_TRUE(MatchesGolden(*image, "pictures-of-each-format", 8, 64));
}

}  // namespace
}  // namespace wren::test
