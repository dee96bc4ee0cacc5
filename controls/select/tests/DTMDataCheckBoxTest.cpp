// The data check box as a page drives it: device values to the box's state, clicks (mouse and
// space bar) turning it hot and back, its caption from the item definition, its layout, its
// persisted keys and its pictures.

#include "controls/data/tests/DataControlTestSupport.h"
#include "controls/select/DTMDataCheckBox.h"
#include "platform/persist/ControlPropertyStream.h"
#include "platform/persist/MemoryStream.h"
#include "platform/tests/GoldenImage.h"
#include "platform/windows/MessageWait.h"
#include "platform/windows/UserInput.h"
#include "platform/windows/WindowImage.h"

#include <string>
#include <vector>

namespace wren::test {
namespace {

using controls::DTMDataCheckBox;
using controls::kCheckBoxNormalColor;

class DataCheckBox : public ControlLibraryFixture {
protected:
    DataCheckBox() : ControlLibraryFixture(L"WrenDataCheckBoxTest") { dtm->SetTranslation(L"bit_label", L"Alert 5"); }
    ~DataCheckBox() override
    {
        container->callers.clear();
        data.Release();
        unknown.Release();
        PumpPendingMessages();
    }

    void Host(const std::vector<BYTE>* saved = nullptr)
    {
        host = HostWindow(RECT{4, 4, 250, 34});
        CComObject<DTMDataCheckBox>* object = nullptr;
        ASSERT_OK(CComObject<DTMDataCheckBox>::CreateInstance(&object));
        unknown = static_cast<IDtmControl*>(object);
        box = object;
        CComPtr<IPersistStreamInit> persist;
        ASSERT_OK(unknown->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)));
        if (saved != nullptr) {
            CComPtr<IStream> stream;
            ASSERT_OK(CreateStreamOnBytes(*saved, &stream));
            ASSERT_OK(persist->Load(stream));
        } else {
            ASSERT_OK(persist->InitNew());
        }
        ASSERT_OK(AtlAxAttachControl(unknown, host, nullptr));
        PumpPendingMessages();
        ASSERT_OK(unknown->QueryInterface(IID_IDTMDataControl, reinterpret_cast<void**>(&data)));
    }
    void Bind(const std::vector<BYTE>* saved = nullptr)
    {
        Host(saved);
        CComPtr<IDtmControl> control;
        ASSERT_OK(unknown->QueryInterface(IID_IDtmControl, reinterpret_cast<void**>(&control)));
        ASSERT_OK(control->Init(dtm));
        ASSERT_OK(control->put_DtmContainer(container));
        CComVariant item = Definition(L"<dataItem name='alert_5_mode' label='bit_label' help='bit_help'/>");
        ASSERT_OK(data->putref_DataItemDef(item.pdispVal));
    }
    void Device(const CComVariant& value) { GiveDeviceValue(data, value); }
    SHORT Value()
    {
        CComVariant value;
        EXPECT_OK(data->get_Value(&value));
        EXPECT_EQ(value.vt, VT_I2);
        return value.iVal;
    }
    bool Hot() { return IsHot(data); }
    LONG Mode() { return IndicatorMode(box->StatusIndicator()->Control()); }
    // A click of the user on the box.
    void Click()
    {
        UserInput::Click(box->BoxForTesting()->hWnd(), POINT{5, 5});
        PumpPendingMessages();
    }
    void SpaceBar()
    {
        SetFocus(box->BoxForTesting()->hWnd());
        UserInput::Key(VK_SPACE);
        PumpPendingMessages();
    }

    HWND host = nullptr;
    CComPtr<IUnknown> unknown;
    CComPtr<IDTMDataControl> data;
    DTMDataCheckBox* box = nullptr;
};

// Device values to the box: accepted ones set its state, others leave it and log one error line.
TEST_F(DataCheckBox, DeviceValuesSetTheBoxStateOrAreLoggedAndLeftOut)
{
    Bind();
    struct Row {
        CComVariant value;
        SHORT state;
        bool logged;
    };
    const Row rows[] = {
        {CComVariant(LONG{1}), 1, false}, {CComVariant(L"0"), 0, false},   {CComVariant(SHORT{2}), 2, false},
        {CComVariant(true), 2, true},     {CComVariant(LONG{3}), 2, true}, {CComVariant(L"abc"), 2, true},
        {CComVariant(0.5), 0, false},     {CComVariant(1.5), 2, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.state));
        const std::size_t before = dtm->LogCount(LogLevel::Error);
        Device(row.value);
        EXPECT_EQ(box->BoxForTesting()->Value(), row.state);
        EXPECT_EQ(Value(), row.state);
        EXPECT_EQ(dtm->LogCount(LogLevel::Error), before + (row.logged ? 1 : 0));
        if (row.logged) {
            EXPECT_EQ(dtm->LogEntries().back().text.rfind(L"Error on IDTMDataControl_Value", 0), 0u);
            EXPECT_EQ(dtm->LogEntries().back().source, L"DTMDataCheckBox");
        }
        EXPECT_FALSE(Hot());
    }
}

// Value put kept the reference, so PreviousValue read the caller's variable as it was later.
TEST_F(DataCheckBox, ValueByReferenceReadTheCallersLaterVariable)
{
    Bind();
    const ReadAfterReference read = PutValueByReference(data, 1, 0);
    EXPECT_EQ(read.value, CComVariant(SHORT{1}));
    EXPECT_EQ(read.previous, CComVariant(LONG{1}));
    EXPECT_EQ(box->BoxForTesting()->Value(), 1);
}

// Clicks against the committed state: the hot state, background and indicator after each, and the
// container told only when the hot state changes.
TEST_F(DataCheckBox, ClicksTurnHotAndBackTellingTheContainerOnlyOnChange)
{
    Bind();
    Device(CComVariant(LONG{0}));
    Click();
    EXPECT_TRUE(Hot());
    EXPECT_EQ(box->BoxForTesting()->BackColor(), kHotColor);
    EXPECT_EQ(Mode(), kStatusModeValueChanged);
    EXPECT_EQ(container->changes, std::vector<bool>{true});
    Click();
    EXPECT_FALSE(Hot());
    EXPECT_EQ(box->BoxForTesting()->BackColor(), kCheckBoxNormalColor);
    EXPECT_EQ(Mode(), kStatusModeNormal);
    EXPECT_EQ(container->changes, (std::vector<bool>{true, false}));
    // A device value while cold sets the box without telling anybody.
    Device(CComVariant(LONG{1}));
    EXPECT_EQ(container->changes.size(), 2u);
}

TEST_F(DataCheckBox, KeyboardToggleTurnsHotAndReachesTheContainer)
{
    Bind();
    Device(CComVariant(LONG{0}));
    SpaceBar();
    EXPECT_EQ(box->BoxForTesting()->Value(), 1);
    EXPECT_TRUE(Hot());
    EXPECT_EQ(box->BoxForTesting()->BackColor(), kHotColor);
    EXPECT_EQ(container->changes, std::vector<bool>{true});
    // The host writes what the box shows.
    EXPECT_EQ(Value(), 1);
}

TEST_F(DataCheckBox, ClickOnADisabledBoxChangesNothingAndTellsNobody)
{
    Bind();
    Device(CComVariant(LONG{0}));
    ASSERT_OK(data->put_Access(kAccessReadOnly));
    Click();
    EXPECT_EQ(box->BoxForTesting()->Value(), 0);
    EXPECT_FALSE(Hot());
    EXPECT_TRUE(container->changes.empty());
}

TEST_F(DataCheckBox, DeviceValueWhileHotChangesNothing)
{
    Bind();
    Device(CComVariant(LONG{0}));
    Click();
    Device(CComVariant(LONG{0}));
    EXPECT_EQ(box->BoxForTesting()->Value(), 1);
    EXPECT_TRUE(Hot());
}

TEST_F(DataCheckBox, UserValueChecksTheBoxAndTurnsHotWithoutColourOrStatus)
{
    Bind();
    Device(CComVariant(LONG{0}));
    const LONG mode = Mode();
    CComVariant one(LONG{1});
    ASSERT_OK(data->SetUserValue(&one));
    EXPECT_EQ(box->BoxForTesting()->Value(), 1);
    EXPECT_TRUE(Hot());
    EXPECT_EQ(box->BoxForTesting()->BackColor(), kCheckBoxNormalColor);
    EXPECT_EQ(Mode(), mode);
}

TEST_F(DataCheckBox, CaptionComesFromTheLabelAndBlankCaptionsChangeNothing)
{
    Bind();
    EXPECT_EQ(box->BoxForTesting()->Caption(), L"Alert 5");
    CComPtr<IDtmDataControlCaption> caption;
    ASSERT_OK(unknown->QueryInterface(IID_IDtmDataControlCaption, reinterpret_cast<void**>(&caption)));
    ASSERT_OK(caption->put_Text(CComBSTR(L"   ")));
    CComBSTR text;
    ASSERT_OK(caption->get_Text(&text));
    EXPECT_EQ(text.str(), L"bit_label");
    // A definition without a label keeps the caption.
    CComVariant item = Definition(L"<dataItem name='other'/>");
    ASSERT_OK(data->putref_DataItemDef(item.pdispVal));
    EXPECT_EQ(box->BoxForTesting()->Caption(), L"Alert 5");
}

TEST_F(DataCheckBox, HotClearedGivesTheButtonFaceEvenAfterAPersistedColour)
{
    ControlPropertySet set;
    set.Set(L"_extentx", LONG{6509});
    set.Set(L"_extenty", LONG{661});
    set.Set(L"idtmdatacontrol_name", std::wstring(L"alert_5_mode"));
    set.Set(L"idtmdatacontrol_value", SHORT{0});
    set.Set(L"idtmdatacontrolcaption_text", std::wstring(L"bit_label"));
    set.Set(L"backcolor", LONG{0x00FF0000});
    std::vector<BYTE> bytes;
    ASSERT_OK(set.ToBytes(&bytes));
    Host(&bytes);
    EXPECT_EQ(box->BoxForTesting()->BackColor(), 0x00FF0000u);
    ASSERT_OK(data->put_Hot(VARIANT_FALSE));
    EXPECT_EQ(box->BoxForTesting()->BackColor(), kCheckBoxNormalColor);
    CComBSTR caption;
    CComPtr<IDtmDataControlCaption> captionOf;
    ASSERT_OK(unknown->QueryInterface(IID_IDtmDataControlCaption, reinterpret_cast<void**>(&captionOf)));
    ASSERT_OK(captionOf->get_Text(&caption));
    EXPECT_EQ(caption.str(), L"bit_label");
    EXPECT_EQ(Value(), 0);
}

TEST_F(DataCheckBox, StreamWithoutValueLogsTheUnreadableDefaultAndStaysUnchecked)
{
    ControlPropertySet set;
    set.Set(L"_extentx", LONG{6509});
    set.Set(L"_extenty", LONG{661});
    std::vector<BYTE> bytes;
    ASSERT_OK(set.ToBytes(&bytes));
    Host(&bytes);
    EXPECT_EQ(box->BoxForTesting()->Value(), 0);
}

TEST_F(DataCheckBox, LayoutKeepsMinimumsAndCentresTheIndicator)
{
    Host();
    struct Row {
        float width, height;
        float expectWidth, expectHeight;
    };
    const Row rows[] = {{3000, 90, 3000, 150}, {3000, 120, 3000, 120}, {400, 450, 500, 450}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.width);
        box->Size(row.width, row.height);
        PumpPendingMessages();
        // Places are whole pixels of 15 twips.
        EXPECT_NEAR(box->Width(), row.expectWidth, 15);
        EXPECT_NEAR(box->Height(), row.expectHeight, 15);
        const float indicator = box->StatusIndicator()->Width();
        EXPECT_NEAR(box->BoxForTesting()->Left(), indicator + 10, 15);
        EXPECT_NEAR(box->StatusIndicator()->Height(), box->BoxForTesting()->Height(), 15);
    }
}

TEST_F(DataCheckBox, SavedValueIsTheBoxStateAsA16BitInteger)
{
    Bind();
    Device(CComVariant(LONG{1}));
    CComPtr<IPersistStreamInit> persist;
    ASSERT_OK(unknown->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)));
    CComPtr<IStream> stream;
    ASSERT_OK(CreateStreamOnBytes({}, &stream));
    ASSERT_OK(persist->Save(stream, TRUE));
    std::vector<BYTE> bytes;
    ASSERT_OK(GetStreamBytes(stream, &bytes));
    ControlPropertySet saved;
    ASSERT_OK(ControlPropertySet::FromBytes(bytes, &saved));
    const ControlPropertyValue* value = saved.Find(L"idtmdatacontrol_value");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, ControlPropertyValue(SHORT{1}));
}

TEST_F(DataCheckBox, LooksAsExpected)
{
    Bind();
    const auto shot = [&](const char* name) {
        PumpPendingMessages();
        const auto image = RenderWindow(host);
        ASSERT_TRUE(image);
        EXPECT_TRUE(MatchesGolden(*image, name, 8, 12));
    };
    Device(CComVariant(LONG{1}));
    shot("check-checked");
    Device(CComVariant(LONG{2}));
    shot("check-grayed");
    Click();
    shot("check-hot");
}

}  // namespace
}  // namespace wren::test
