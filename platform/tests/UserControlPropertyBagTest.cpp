// The user controls' property bag over the control-property stream and over an IPropertyBag:
// defaults, case of keys, types, objects, round trips.

#include "platform/gdi/Picture.h"
#include "platform/gdi/Surface.h"
#include "platform/ole/OleFont.h"
#include "platform/persist/MemoryPropertyBag.h"
#include "platform/persist/MemoryStream.h"
#include "platform/persist/PictureStream.h"
#include "platform/usercontrol/PropertyBag.h"
#include "testsupport/HResultChecks.h"

#include <string>

namespace wren::test {
namespace {

// Runs PropertyBag over its two backings, a ControlPropertySet held in memory and an IPropertyBag.
// A value goes in through WriteProperty together with its default. The tests then look into the
// set with Find, or turn it into bytes and load a second set from them, which a fresh bag reads.
// What a read returns therefore comes from the stored form and not from the first bag. Scalars and
// text are compared with their default by value, fonts by object.
struct DefaultCase {
    const char* what;
    CComVariant value;
    CComVariant defaultValue;
    // Whether the key must be in the set afterwards; a value equal to its default leaves no entry.
    bool written;
};

TEST(UserControlPropertyBag, WritesOnlyValuesThatDifferFromTheirDefault)
{
    // The rows fix what counts as equal. Text is compared exactly, so combo1 differs from Combo1.
    // Numbers are compared across types, so a SHORT 2 and the text 2 both match the default 2.
    // Text that can't become a number counts as different instead of failing the write. An empty
    // default matches nothing here, so even 0 is stored.
    const DefaultCase cases[] = {
        {"equal text", CComVariant(L"Combo1"), CComVariant(L"Combo1"), false},
        {"text differing in case", CComVariant(L"combo1"), CComVariant(L"Combo1"), true},
        {"empty text, empty default", CComVariant(L""), CComVariant(L""), false},
        {"equal truth", CComVariant(true), CComVariant(true), false},
        {"other truth", CComVariant(false), CComVariant(true), true},
        {"equal number", CComVariant(2), CComVariant(2), false},
        {"number equal across types", CComVariant(static_cast<SHORT>(2)), CComVariant(2), false},
        {"number as text of the default", CComVariant(L"2"), CComVariant(2), false},
        {"other number", CComVariant(3), CComVariant(2), true},
        {"text that is no number", CComVariant(L"two"), CComVariant(2), true},
        {"colour", CComVariant(static_cast<int>(0x80000005)), CComVariant(static_cast<int>(0x80000005)), false},
        {"no default", CComVariant(0), CComVariant(), true},
    };
    for (const DefaultCase& c : cases) {
        // A fresh set for each row, because a key stored by one row would still be found by the
        // next.
        ControlPropertySet set;
        PropertyBag bag(set);
        // The call succeeds whether or not it stores anything, so only the lookup below tells the
        // two outcomes apart.
        EXPECT_OK(bag.WriteProperty(L"Key", c.value, c.defaultValue)) << c.what;
        EXPECT_EQ(set.Find(L"key") != nullptr, c.written) << c.what;
    }
}

TEST(UserControlPropertyBag, KeysAreFoundWithoutRegardToCaseAndMissingOnesReadAsTheirDefault)
{
    ControlPropertySet set;
    PropertyBag bag(set);
    ASSERT_OK(bag.WriteProperty(L"IDTMDataControl_Name", CComVariant(L"pv_value"), CComVariant(L"")));
    ASSERT_EQ(set.Properties().size(), 1u);
    // Names are kept in lower case, which is what lets a read in another mix of cases find them.
    EXPECT_EQ(set.Properties()[0].name, L"idtmdatacontrol_name");

    CComVariant name;
    ASSERT_OK(bag.ReadProperty(L"idtmDATAcontrol_NAME", CComVariant(L"default"), &name));
    EXPECT_EQ(std::wstring(name.bstrVal), L"pv_value");
    CComVariant missing;
    // This key lacks the "Data" of the stored one, so it is a different key and the caller's
    // default comes back.
    ASSERT_OK(bag.ReadProperty(L"IDtmControl_Name", CComVariant(L"pv_value"), &missing));
    EXPECT_EQ(std::wstring(missing.bstrVal), L"pv_value");
}

TEST(UserControlPropertyBag, ValuesKeepTheirTypeThroughTheStream)
{
    ControlPropertySet written;
    PropertyBag out(written);
    // Each default differs from its value, since an equal one would be left out and there would be
    // no type to check.
    ASSERT_OK(out.WriteProperty(L"Hot", CComVariant(true), CComVariant(false)));
    ASSERT_OK(out.WriteProperty(L"Access", CComVariant(0), CComVariant(2)));
    ASSERT_OK(out.WriteProperty(L"Value", CComVariant(static_cast<SHORT>(1)), CComVariant(static_cast<SHORT>(0))));
    ASSERT_OK(out.WriteProperty(L"Caption", CComVariant(L"Sensor"), CComVariant(L"")));
    ASSERT_OK(out.WriteProperty(L"Small", CComVariant(static_cast<BYTE>(7)), CComVariant(static_cast<BYTE>(0))));
    // A double has no stored form here: the write is refused and leaves no entry behind.
    EXPECT_HR(DISP_E_TYPEMISMATCH, out.WriteProperty(L"Real", CComVariant(1.5), CComVariant(0.0)));
    EXPECT_EQ(written.Find(L"real"), nullptr);

    std::vector<BYTE> bytes;
    ASSERT_OK(written.ToBytes(&bytes));
    ControlPropertySet read;
    ASSERT_OK(ControlPropertySet::FromBytes(bytes, &read));
    PropertyBag in(read);
    // The types come back as written except for BYTE: the 7 written as VT_UI1 is read as VT_I2.
    const struct {
        const wchar_t* key;
        VARTYPE type;
    } expected[] = {{L"hot", VT_BOOL}, {L"access", VT_I4}, {L"value", VT_I2}, {L"caption", VT_BSTR}, {L"small", VT_I2}};
    for (const auto& e : expected) {
        // With an empty default a lost key would read as VT_EMPTY and fail the type check.
        CComVariant value;
        ASSERT_OK(in.ReadProperty(e.key, CComVariant(), &value));
        EXPECT_EQ(value.vt, e.type) << std::string(e.key, e.key + std::wcslen(e.key));
    }
    // A stored 0 must win over the default 2; zero is a value, not a missing entry.
    CComVariant access;
    ASSERT_OK(in.ReadProperty(L"Access", CComVariant(2), &access));
    EXPECT_EQ(access.lVal, 0);
}

TEST(UserControlPropertyBag, FontIsWrittenUnlessItIsTheDefaultObjectAndReadsBackAsAFont)
{
    wchar_t face[] = L"MS Sans Serif";
    FONTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    desc.lpstrName = face;
    // CY counts in ten-thousandths, so 82500 is 8.25 points.
    desc.cySize.int64 = 82500;
    desc.sWeight = 700;
    CComPtr<IFontDisp> font;
    ASSERT_OK(OleCreateFontIndirect(&desc, IID_IFontDisp, reinterpret_cast<void**>(&font)));
    ControlPropertySet set;
    PropertyBag bag(set);
    // Value and default are the same object, so nothing is stored.
    ASSERT_OK(bag.WriteProperty(L"Font", CComVariant(font.p), CComVariant(font.p)));
    EXPECT_EQ(set.Find(L"font"), nullptr);

    // The second font has the same description but is another object. That is enough for the font
    // to be written, as the attributes are not compared.
    CComPtr<IFontDisp> ambient;
    ASSERT_OK(OleCreateFontIndirect(&desc, IID_IFontDisp, reinterpret_cast<void**>(&ambient)));
    ASSERT_OK(bag.WriteProperty(L"Font", CComVariant(font.p), CComVariant(ambient.p)));
    ASSERT_NE(set.Find(L"font"), nullptr);

    CComVariant read;
    ASSERT_OK(bag.ReadProperty(L"Font", CComVariant(), &read));
    ASSERT_EQ(read.vt, VT_DISPATCH);
    CComPtr<IFont> copy;
    // IFontDisp offers its properties through Invoke only; IFont has the typed getters used below.
    ASSERT_OK(read.pdispVal->QueryInterface(IID_IFont, reinterpret_cast<void**>(&copy)));
    CComBSTR name;
    BOOL bold = FALSE;
    CY size{};
    copy->get_Name(&name);
    copy->get_Bold(&bold);
    copy->get_Size(&size);
    EXPECT_EQ(std::wstring(name.m_str), L"MS Sans Serif");
    EXPECT_TRUE(bold);
    EXPECT_EQ(size.int64, 82500);
}

// A picture is kept as the standard picture with its image file's bytes, through the stream's bytes
// and back as a new picture of the same image (the bag refused pictures).
TEST(UserControlPropertyBag, PictureIsWrittenAsItsImageAndReadsBackAsAPicture)
{
    // One red pixel in the far corner of an uneven size shows up swapped dimensions as well as a
    // flipped image.
    auto drawn = gdi::Surface::Create(3, 2, RGB(0, 0, 255));
    drawn->SetPixel(2, 1, RGB(255, 0, 0));
    const std::vector<BYTE> png = drawn->EncodePng();
    CComPtr<IStream> stream;
    ASSERT_OK(CreateStreamOnBytes(png, &stream));
    CComPtr<IPictureDisp> picture;
    // FALSE for fRunmode makes the picture keep its original format, and the PNG's own bytes are
    // expected in the set below.
    ASSERT_OK(OleLoadPicture(stream, 0, FALSE, IID_IPictureDisp, reinterpret_cast<void**>(&picture)));

    ControlPropertySet set;
    PropertyBag bag(set);
    ASSERT_OK(bag.WriteProperty(L"MouseIcon", CComVariant(static_cast<IDispatch*>(picture.p)), CComVariant()));
    const auto* stored = set.Find(L"MouseIcon");
    ASSERT_NE(stored, nullptr);
    const auto* object = std::get_if<PersistedObject>(stored);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->clsid, CLSID_StdPicture);
    EXPECT_EQ(object->data, EncodeStdPicture(png));

    std::vector<BYTE> bytes;
    ASSERT_OK(set.ToBytes(&bytes));
    ControlPropertySet reloaded;
    ASSERT_OK(ControlPropertySet::FromBytes(bytes, &reloaded));
    PropertyBag again(reloaded);
    CComVariant read;
    ASSERT_OK(again.ReadProperty(L"MouseIcon", CComVariant(), &read));
    ASSERT_EQ(read.vt, VT_DISPATCH);
    CComQIPtr<IPicture> copy(read.pdispVal);
    ASSERT_TRUE(copy);
    // IsEqualObject compares COM identities: the read must build a new picture, not return the one
    // that was written.
    EXPECT_FALSE(CComPtr<IUnknown>(read.pdispVal).IsEqualObject(picture));
    const auto image = gdi::PictureSurface(copy);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width(), 3);
    EXPECT_EQ(image->Height(), 2);
    EXPECT_EQ(image->Pixel(2, 1), RGB(255, 0, 0));
    EXPECT_EQ(image->Pixel(0, 0), RGB(0, 0, 255));
}

// A damaged picture fails the read with nothing handed out; an empty one is no picture.
TEST(UserControlPropertyBag, DamagedPictureFailsTheReadAndAnEmptyOneIsNone)
{
    const std::vector<BYTE> png = gdi::Surface::Create(2, 2)->EncodePng();
    std::vector<BYTE> badMagic = EncodeStdPicture(png);
    // Flipping every bit of the first byte guarantees that the magic no longer matches.
    badMagic[0] ^= 0xFF;
    std::vector<BYTE> tooLong = EncodeStdPicture(png);
    // The length starts at byte 4, after the magic; one more than the real count points past the
    // end of the data.
    tooLong[4] = static_cast<BYTE>(tooLong[4] + 1);
    std::vector<BYTE> cut = EncodeStdPicture(png);
    cut[4] = static_cast<BYTE>(cut[4] - 10);  // the length says the image ends 10 bytes early
    // Here the header and length are right, so the failure has to come from decoding the image.
    const std::vector<BYTE> notAnImage = EncodeStdPicture(std::vector<BYTE>{'G', 'I', 'F', '8', '9', 'a', 0, 0});
    struct Case {
        const char* what;
        std::vector<BYTE> data;
        bool read;
    };
    const Case cases[] = {
        {"short header", {0x6C, 0x74, 0, 0, 1}, false}, {"another magic", badMagic, false},
        {"length past the end", tooLong, false},        {"cut image", cut, false},
        {"bytes of no image", notAnImage, false},       {"empty", EncodeStdPicture({}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlPropertySet set;
        // The object is put into the set directly, as writing a real picture through the bag would
        // not give these bytes.
        set.Set(L"MouseIcon", PersistedObject{CLSID_StdPicture, c.data});
        PropertyBag bag(set);
        CComVariant read;
        const HRESULT hr = bag.ReadProperty(L"MouseIcon", CComVariant(), &read);
        EXPECT_EQ(SUCCEEDED(hr), c.read) << std::hex << hr;
        if (c.read) {
            // An empty picture reads as an object variant holding a null pointer, which differs
            // from the VT_EMPTY left by a failed read.
            EXPECT_EQ(read.vt, VT_DISPATCH);
            EXPECT_EQ(read.pdispVal, nullptr);
        } else {
            EXPECT_EQ(read.vt, VT_EMPTY);
        }
    }
}

TEST(UserControlPropertyBag, ContainerBagIsReadAndWrittenByTheSameRules)
{
    CComPtr<IPropertyBag> container;
    ASSERT_OK(CreateMemoryPropertyBag(&container));
    PropertyBag bag(container);
    // Equal to its default, so it is not written. The read below passes another default and gets
    // that one back, which proves the omission.
    ASSERT_OK(bag.WriteProperty(L"Caption", CComVariant(L"x"), CComVariant(L"x")));
    ASSERT_OK(bag.WriteProperty(L"Access", CComVariant(1), CComVariant(2)));
    CComVariant caption;
    ASSERT_OK(bag.ReadProperty(L"Caption", CComVariant(L"default"), &caption));
    EXPECT_EQ(std::wstring(caption.bstrVal), L"default");
    CComVariant access;
    ASSERT_OK(bag.ReadProperty(L"Access", CComVariant(2), &access));
    EXPECT_EQ(access.lVal, 1);
}

}  // namespace
}  // namespace wren::test
