// The user controls' property bag over the control-property stream and over an IPropertyBag:
// defaults, case of keys, types, objects, round trips.

#include "platform/ole/OleFont.h"
#include "platform/persist/MemoryPropertyBag.h"
#include "platform/usercontrol/PropertyBag.h"
#include "testsupport/HResultChecks.h"

#include <string>

namespace wren::test {
namespace {

struct DefaultCase {
    const char* what;
    CComVariant value;
    CComVariant defaultValue;
    bool written;
};

TEST(UserControlPropertyBag, WritesOnlyValuesThatDifferFromTheirDefault)
{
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
        ControlPropertySet set;
        PropertyBag bag(set);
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
    EXPECT_EQ(set.Properties()[0].name, L"idtmdatacontrol_name");

    CComVariant name;
    ASSERT_OK(bag.ReadProperty(L"idtmDATAcontrol_NAME", CComVariant(L"default"), &name));
    EXPECT_EQ(std::wstring(name.bstrVal), L"pv_value");
    CComVariant missing;
    ASSERT_OK(bag.ReadProperty(L"IDtmControl_Name", CComVariant(L"pv_value"), &missing));
    EXPECT_EQ(std::wstring(missing.bstrVal), L"pv_value");
}

TEST(UserControlPropertyBag, ValuesKeepTheirTypeThroughTheStream)
{
    ControlPropertySet written;
    PropertyBag out(written);
    ASSERT_OK(out.WriteProperty(L"Hot", CComVariant(true), CComVariant(false)));
    ASSERT_OK(out.WriteProperty(L"Access", CComVariant(0), CComVariant(2)));
    ASSERT_OK(out.WriteProperty(L"Value", CComVariant(static_cast<SHORT>(1)), CComVariant(static_cast<SHORT>(0))));
    ASSERT_OK(out.WriteProperty(L"Caption", CComVariant(L"Sensor"), CComVariant(L"")));
    ASSERT_OK(out.WriteProperty(L"Small", CComVariant(static_cast<BYTE>(7)), CComVariant(static_cast<BYTE>(0))));
    EXPECT_HR(DISP_E_TYPEMISMATCH, out.WriteProperty(L"Real", CComVariant(1.5), CComVariant(0.0)));
    EXPECT_EQ(written.Find(L"real"), nullptr);

    std::vector<BYTE> bytes;
    ASSERT_OK(written.ToBytes(&bytes));
    ControlPropertySet read;
    ASSERT_OK(ControlPropertySet::FromBytes(bytes, &read));
    PropertyBag in(read);
    const struct {
        const wchar_t* key;
        VARTYPE type;
    } expected[] = {{L"hot", VT_BOOL}, {L"access", VT_I4}, {L"value", VT_I2}, {L"caption", VT_BSTR}, {L"small", VT_I2}};
    for (const auto& e : expected) {
        CComVariant value;
        ASSERT_OK(in.ReadProperty(e.key, CComVariant(), &value));
        EXPECT_EQ(value.vt, e.type) << std::string(e.key, e.key + std::wcslen(e.key));
    }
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
    desc.cySize.int64 = 82500;
    desc.sWeight = 700;
    CComPtr<IFontDisp> font;
    ASSERT_OK(OleCreateFontIndirect(&desc, IID_IFontDisp, reinterpret_cast<void**>(&font)));
    ControlPropertySet set;
    PropertyBag bag(set);
    ASSERT_OK(bag.WriteProperty(L"Font", CComVariant(font.p), CComVariant(font.p)));
    EXPECT_EQ(set.Find(L"font"), nullptr);

    CComPtr<IFontDisp> ambient;
    ASSERT_OK(OleCreateFontIndirect(&desc, IID_IFontDisp, reinterpret_cast<void**>(&ambient)));
    ASSERT_OK(bag.WriteProperty(L"Font", CComVariant(font.p), CComVariant(ambient.p)));
    ASSERT_NE(set.Find(L"font"), nullptr);

    CComVariant read;
    ASSERT_OK(bag.ReadProperty(L"Font", CComVariant(), &read));
    ASSERT_EQ(read.vt, VT_DISPATCH);
    CComPtr<IFont> copy;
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

TEST(UserControlPropertyBag, ContainerBagIsReadAndWrittenByTheSameRules)
{
    CComPtr<IPropertyBag> container;
    ASSERT_OK(CreateMemoryPropertyBag(&container));
    PropertyBag bag(container);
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
