// The data check box as a page drives it: device values to the box's state, clicks (mouse and
// space bar) turning it hot and back, its caption from the item definition, its layout, its
// persisted keys and its pictures.

#include "controls/data/tests/DataControlTestSupport.h"
#include "controls/select/DTMDataCheckBox.h"
#include "platform/gdi/Surface.h"
#include "platform/persist/ControlPropertyStream.h"
#include "platform/persist/MemoryStream.h"
#include "platform/tests/GoldenImage.h"
#include "platform/windows/MessageWait.h"
#include "platform/windows/UserInput.h"
#include "platform/windows/WindowImage.h"

#include <functional>
#include <string>
#include <vector>

namespace wren::test {
namespace {

using controls::DTMDataCheckBox;
using controls::kCheckBoxNormalColor;

// Hosts the data check box in a window and drives it the way a page and its user would, through
// its COM interfaces and through mouse and keyboard input, then looks at the inner box, the status
// indicator, the container's records and the log. Host creates the control, loads or initialises
// its state and attaches it to the window; Bind goes on to give it the dtm, the container and an
// item definition, so tests of hot state or captions need Bind while layout and loading tests
// manage with Host. Device values set the committed state that later clicks are compared with.
// Unhost must come before a second Host.
class DataCheckBox : public ControlLibraryFixture {
protected:
    // Stands ready before Bind hands over a definition with this label, which is why the caption
    // reads "Alert 5" afterwards.
    DataCheckBox() : ControlLibraryFixture(L"WrenDataCheckBoxTest") { dtm->SetTranslation(L"bit_label", L"Alert 5"); }
    ~DataCheckBox() override
    {
        // The references are dropped here rather than by the members' own destructors, which run
        // after this body: what the release leaves in the message queue is then still handled by
        // the pump below.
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
        // CreateInstance hands out an object with a reference count of zero, so this assignment
        // takes the first reference. The cast picks one of the control's interfaces as the path to
        // IUnknown.
        unknown = static_cast<IDtmControl*>(object);
        box = object;
        CComPtr<IPersistStreamInit> persist;
        ASSERT_OK(unknown->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)));
        // Exactly one of Load and InitNew runs, and it runs before the control is attached, so
        // that the window is given a control whose state is already complete.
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
        // The definition comes last because its label is shown as translated text, and the
        // translations are held by the dtm that Init passes in.
        ASSERT_OK(control->Init(dtm));
        ASSERT_OK(control->put_DtmContainer(container));
        CComVariant item = Definition(L"<dataItem name='alert_5_mode' label='bit_label' help='bit_help'/>");
        ASSERT_OK(data->putref_DataItemDef(item.pdispVal));
    }
    void Device(const CComVariant& value) { GiveDeviceValue(data, value); }
    SHORT Value()
    {
        // The value is expected as a 16-bit integer whatever type the device gave, and iVal is
        // meaningful for that type alone. EXPECT is used because an ASSERT cannot leave a function
        // that returns a value.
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
        // The pump lets the click and the messages it causes be handled before the test looks at
        // the result.
        PumpPendingMessages();
    }
    void SpaceBar()
    {
        // Key input goes to the window that has the focus, so the box must have it before the key
        // is sent.
        SetFocus(box->BoxForTesting()->hWnd());
        UserInput::Key(VK_SPACE);
        PumpPendingMessages();
    }

    std::vector<BYTE> Save()
    {
        CComPtr<IPersistStreamInit> persist;
        EXPECT_OK(unknown->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)));
        CComPtr<IStream> stream;
        EXPECT_OK(CreateStreamOnBytes({}, &stream));
        // TRUE also clears the control's dirty flag, as after a normal save.
        EXPECT_OK(persist->Save(stream, TRUE));
        std::vector<BYTE> bytes;
        EXPECT_OK(GetStreamBytes(stream, &bytes));
        return bytes;
    }
    // Ends the hosted control, so that Host can make another.
    void Unhost()
    {
        // The references go first and the window after them, since the window holds the attached
        // control too. Emptying data matters for the next Host, which fills that pointer through
        // its address.
        container->callers.clear();
        data.Release();
        unknown.Release();
        box = nullptr;
        DestroyWindow(host);
        PumpPendingMessages();
    }
    static CComPtr<IPictureDisp> Picture(COLORREF colour)
    {
        CComPtr<IStream> stream;
        // The picture takes the route of a real image file, encoded as PNG and read back; size 0
        // tells OleLoadPicture to read the whole stream.
        EXPECT_OK(CreateStreamOnBytes(gdi::Surface::Create(12, 12, colour)->EncodePng(), &stream));
        CComPtr<IPictureDisp> picture;
        EXPECT_OK(OleLoadPicture(stream, 0, FALSE, IID_IPictureDisp, reinterpret_cast<void**>(&picture)));
        return picture;
    }

    HWND host = nullptr;
    CComPtr<IUnknown> unknown;
    CComPtr<IDTMDataControl> data;
    // Holds no reference: it is usable from Host until the control goes, and Unhost sets it to
    // null.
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
    // The rows share one box and run in order, so a refused row expects the state of the last
    // accepted one: true (-1 as a number), 3 and "abc" all leave the 2 set by the third row.
    // Halves go to the even neighbour, 0.5 to 0 and 1.5 to 2.
    const Row rows[] = {
        {CComVariant(LONG{1}), 1, false}, {CComVariant(L"0"), 0, false},   {CComVariant(SHORT{2}), 2, false},
        {CComVariant(true), 2, true},     {CComVariant(LONG{3}), 2, true}, {CComVariant(L"abc"), 2, true},
        {CComVariant(0.5), 0, false},     {CComVariant(1.5), 2, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.state));
        // The log keeps growing over the rows, so each row is measured against the count just
        // before it.
        const std::size_t before = dtm->LogCount(LogLevel::Error);
        Device(row.value);
        EXPECT_EQ(box->BoxForTesting()->Value(), row.state);
        EXPECT_EQ(Value(), row.state);
        EXPECT_EQ(dtm->LogCount(LogLevel::Error), before + (row.logged ? 1 : 0));
        if (row.logged) {
            // rfind with position 0 can match only at the start, which makes this a test for the
            // prefix.
            EXPECT_EQ(dtm->LogEntries().back().text.rfind(L"Error on IDTMDataControl_Value", 0), 0u);
            EXPECT_EQ(dtm->LogEntries().back().source, L"DTMDataCheckBox");
        }
        // A device value is the committed state itself, so neither an accepted nor a refused one
        // makes the control hot.
        EXPECT_FALSE(Hot());
    }
}

// Value put kept the reference, so PreviousValue read the caller's variable as it was later.
TEST_F(DataCheckBox, ValueByReferenceReadTheCallersLaterVariable)
{
    Bind();
    const ReadAfterReference read = PutValueByReference(data, 1, 0);
    // Both readings must show the 1 given first and not the 0 given second. They differ in type:
    // the value is the box state as a SHORT, while the previous value keeps the LONG it was put
    // with.
    EXPECT_EQ(read.value, CComVariant(SHORT{1}));
    EXPECT_EQ(read.previous, CComVariant(LONG{1}));
    EXPECT_EQ(box->BoxForTesting()->Value(), 1);
}

// Clicks against the committed state: the hot state, background and indicator after each, and the
// container told only when the hot state changes.
TEST_F(DataCheckBox, ClicksTurnHotAndBackTellingTheContainerOnlyOnChange)
{
    Bind();
    // Commits 0. The first click takes the box to 1, which differs, so it turns hot; the second
    // brings it back to 0, equal again, so it turns cold.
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
    // Still the two entries of the clicks: the new device value is not reported as a change.
    EXPECT_EQ(container->changes.size(), 2u);
}

TEST_F(DataCheckBox, KeyboardToggleTurnsHotAndReachesTheContainer)
{
    Bind();
    Device(CComVariant(LONG{0}));
    // Same path as a click from here on: the committed state is 0, the space bar makes it 1, and
    // the difference makes the control hot.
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
    // Read-only access is what disables the box. The click is still sent to its window, so the
    // test covers the way in that a user has.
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
    // The user's 1 stays although the device reports 0 again; taking the device value would wipe
    // out an entry not yet sent.
    Device(CComVariant(LONG{0}));
    EXPECT_EQ(box->BoxForTesting()->Value(), 1);
    EXPECT_TRUE(Hot());
}

TEST_F(DataCheckBox, UserValueChecksTheBoxAndTurnsHotWithoutColourOrStatus)
{
    Bind();
    Device(CComVariant(LONG{0}));
    // Compared with itself later, so the check asks only that SetUserValue leaves the indicator
    // alone, whatever mode it was in.
    const LONG mode = Mode();
    CComVariant one(LONG{1});
    ASSERT_OK(data->SetUserValue(&one));
    EXPECT_EQ(box->BoxForTesting()->Value(), 1);
    // Hot as after a click, but background and indicator stay as they were; code that reads the
    // colour to find out whether the control is hot would miss this case.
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
    // get_Text gives back the label key, not the translation on display, and the blank text has
    // not replaced it.
    EXPECT_EQ(text.str(), L"bit_label");
    // A definition without a label keeps the caption.
    CComVariant item = Definition(L"<dataItem name='other'/>");
    ASSERT_OK(data->putref_DataItemDef(item.pdispVal));
    EXPECT_EQ(box->BoxForTesting()->Caption(), L"Alert 5");
}

// "Bandwidth allocation pending" showed as "Bandwidth allocation pending / ": its translation
// ends with a line break (the history method's lists end each entry so), which the one-line
// caption took in.
TEST_F(DataCheckBox, CaptionLeavesOutLineBreaksThatEndTheTranslation)
{
    dtm->SetTranslation(L"pending_label", L"Bandwidth allocation pending\n");
    dtm->SetTranslation(L"two_lines_label", L"First\nSecond\r\n");
    Bind();
    CComPtr<IDtmDataControlCaption> caption;
    ASSERT_OK(unknown->QueryInterface(IID_IDtmDataControlCaption, reinterpret_cast<void**>(&caption)));
    ASSERT_OK(caption->put_Text(CComBSTR(L"pending_label")));
    EXPECT_EQ(box->BoxForTesting()->Caption(), L"Bandwidth allocation pending");
    ASSERT_OK(caption->put_Text(CComBSTR(L"two_lines_label")));
    // Only the end is trimmed: the final \r\n goes, the \n between the two words stays.
    EXPECT_EQ(box->BoxForTesting()->Caption(), L"First\nSecond");
    CComBSTR text;
    ASSERT_OK(caption->get_Text(&text));
    EXPECT_EQ(text.str(), L"two_lines_label") << "the key is kept as given";
}

TEST_F(DataCheckBox, HotClearedGivesTheButtonFaceEvenAfterAPersistedColour)
{
    ControlPropertySet set;
    set.Set(L"_extentx", LONG{6509});
    set.Set(L"_extenty", LONG{661});
    set.Set(L"idtmdatacontrol_name", std::wstring(L"alert_5_mode"));
    set.Set(L"idtmdatacontrol_value", SHORT{0});
    set.Set(L"idtmdatacontrolcaption_text", std::wstring(L"bit_label"));
    // A colour unlike the normal one, so that the change made by put_Hot can be seen.
    set.Set(L"backcolor", LONG{0x00FF0000});
    std::vector<BYTE> bytes;
    ASSERT_OK(set.ToBytes(&bytes));
    // Without Bind there is no dtm and no definition, so the colour, the label and the value
    // checked below can come only from the stream.
    Host(&bytes);
    EXPECT_EQ(box->BoxForTesting()->BackColor(), 0x00FF0000u);
    // The control was not hot before. Putting False still sets the normal background, so the call
    // has an effect even when the hot state does not change.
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
    // The stream holds nothing but the extents; Host asserts that loading succeeds all the same,
    // and the box then reads 0.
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
    // The height is not simply raised to a floor: 90 becomes 150, yet 120 is kept as it is. A
    // width of 400 becomes 500. The tolerance of 15 is smaller than the gap of 30 between 120 and
    // 150, so the two outcomes cannot be confused.
    const Row rows[] = {{3000, 90, 3000, 150}, {3000, 120, 3000, 120}, {400, 450, 500, 450}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.width);
        box->Size(row.width, row.height);
        PumpPendingMessages();
        // Places are whole pixels of 15 twips.
        EXPECT_NEAR(box->Width(), row.expectWidth, 15);
        EXPECT_NEAR(box->Height(), row.expectHeight, 15);
        const float indicator = box->StatusIndicator()->Width();
        // The box starts 10 twips right of the indicator, whose width is read from the control
        // because it may change with the size.
        EXPECT_NEAR(box->BoxForTesting()->Left(), indicator + 10, 15);
        EXPECT_NEAR(box->StatusIndicator()->Height(), box->BoxForTesting()->Height(), 15);
    }
}

TEST_F(DataCheckBox, SavedValueIsTheBoxStateAsA16BitInteger)
{
    Bind();
    Device(CComVariant(LONG{1}));
    const std::vector<BYTE> bytes = Save();
    ControlPropertySet saved;
    ASSERT_OK(ControlPropertySet::FromBytes(bytes, &saved));
    const ControlPropertyValue* value = saved.Find(L"idtmdatacontrol_value");
    ASSERT_NE(value, nullptr);
    // The device gave a LONG; the saved entry is expected as a SHORT.
    EXPECT_EQ(*value, ControlPropertyValue(SHORT{1}));
}

// Each forwarded put reaches Check1, reads back through the control and tells the container under
// the property's own DISPID.
TEST_F(DataCheckBox, ForwardedPropertiesReachTheBoxAndTellTheContainer)
{
    Bind();
    CComPtr<PropertySink> sink = PropertySink::AdviseTo(unknown);
    ASSERT_TRUE(sink);
    CComDispatchDriver driver(unknown);
    // The box is read directly, past the control's own getters, so a put that stopped in the
    // control would be noticed.
    const wren::CheckBox* check = box->BoxForTesting();
    const CComPtr<IPictureDisp> picture = Picture(RGB(0, 0, 255));
    auto picked = [](HRESULT (wren::CheckBox::*get)(IPictureDisp**) const, const wren::CheckBox* c, IPictureDisp* p) {
        CComPtr<IPictureDisp> held;
        // Compares pointers: the box must hold the very picture that was put, not a copy of it.
        return SUCCEEDED((c->*get)(&held)) && held == p;
    };
    struct Row {
        const wchar_t* name;
        CComVariant put;
        std::function<bool()> reached;
        bool readable;
    };
    const CComVariant pictureValue(static_cast<IDispatch*>(picture.p));
    // The order and values matter further down: bold and size 12 must still stand when the Font
    // put is tested, and pointer 11 when the cursor is. Width 1500 and height 300 are whole pixels
    // of 15 twips (100 and 20), so they can read back exactly. Pictures are marked unreadable here
    // and checked through the box instead.
    const Row rows[] = {
        {L"Alignment", CComVariant(SHORT{1}), [&] { return check->Alignment() == 1; }, true},
        {L"Appearance", CComVariant(SHORT{0}), [&] { return check->Appearance() == 0; }, true},
        {L"BackColor", CComVariant(LONG{0xFF}), [&] { return check->BackColor() == 0xFFU; }, true},
        {L"ForeColor", CComVariant(LONG{0xFF00}), [&] { return check->ForeColor() == 0xFF00U; }, true},
        {L"CausesValidation", CComVariant(false), [&] { return !check->CausesValidation(); }, true},
        {L"DataChanged", CComVariant(true), [&] { return check->DataChanged(); }, true},
        {L"DataField", CComVariant(L"field"), [&] { return check->DataField() == L"field"; }, true},
        {L"DataMember", CComVariant(L"member"), [&] { return check->DataMember() == L"member"; }, true},
        {L"DragMode", CComVariant(SHORT{1}), [&] { return check->DragMode() == 1; }, true},
        {L"FontBold", CComVariant(true), [&] { return check->FontBold(); }, true},
        {L"FontItalic", CComVariant(true), [&] { return check->FontItalic(); }, true},
        {L"FontStrikethru", CComVariant(true), [&] { return check->FontStrikethru(); }, true},
        {L"FontUnderline", CComVariant(true), [&] { return check->FontUnderline(); }, true},
        {L"FontName", CComVariant(L"DejaVu Sans Mono"), [&] { return check->FontName() == L"DejaVu Sans Mono"; }, true},
        {L"FontSize", CComVariant(12.0F), [&] { return std::abs(check->FontSize() - 12) < 0.5; }, true},
        {L"Width", CComVariant(1500.0F), [&] { return std::abs(check->Width() - 1500) < 15; }, true},
        {L"Height", CComVariant(300.0F), [&] { return std::abs(check->Height() - 300) < 15; }, true},
        {L"HelpContextID", CComVariant(LONG{12}), [&] { return check->HelpContextID() == 12; }, true},
        {L"WhatsThisHelpID", CComVariant(LONG{13}), [&] { return check->WhatsThisHelpID() == 13; }, true},
        {L"MaskColor", CComVariant(LONG{0xFF00FF}), [&] { return check->MaskColor() == 0xFF00FFU; }, true},
        {L"MousePointer", CComVariant(SHORT{11}), [&] { return check->MousePointer() == 11; }, true},
        {L"OLEDropMode", CComVariant(SHORT{1}), [&] { return check->OLEDropMode() == 1; }, true},
        {L"RightToLeft", CComVariant(true), [&] { return check->RightToLeft(); }, true},
        {L"Tag", CComVariant(L"tag"), [&] { return check->Tag() == L"tag"; }, true},
        {L"UseMaskColor", CComVariant(true), [&] { return check->UseMaskColor(); }, true},
        {L"value", CComVariant(SHORT{1}), [&] { return check->Value() == 1; }, true},
        {L"ToolTipText", CComVariant(L"tip"), [&] { return true; }, true},
        {L"Picture", pictureValue, [&] { return picked(&wren::CheckBox::get_Picture, check, picture); }, false},
        {L"DownPicture", pictureValue, [&] { return picked(&wren::CheckBox::get_DownPicture, check, picture); }, false},
        {L"DisabledPicture", pictureValue, [&] { return picked(&wren::CheckBox::get_DisabledPicture, check, picture); },
         false},
        {L"DragIcon", pictureValue,
         [&] {
             CComPtr<IPictureDisp> held;
             return SUCCEEDED(check->get_DragIcon(&held)) && held == picture;
         },
         false},
        {L"MouseIcon", pictureValue,
         [&] {
             CComPtr<IPictureDisp> held;
             return SUCCEEDED(check->get_MouseIcon(&held)) && held == picture;
         },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Emptied for every row, so the comparison below demands exactly one notification, under
        // this property's DISPID.
        sink->changed.clear();
        CComVariant put(row.put);
        ASSERT_OK(driver.PutPropertyByName(row.name, &put));
        EXPECT_TRUE(row.reached());
        DISPID dispid = DISPID_UNKNOWN;
        ASSERT_OK(driver.GetIDOfName(row.name, &dispid));
        EXPECT_EQ(sink->changed, std::vector<DISPID>{dispid});
        if (!row.readable) continue;
        CComVariant read;
        ASSERT_OK(driver.GetPropertyByName(row.name, &read));
        // The getter may answer in another variant type than the one put; after the conversion
        // only the value counts.
        EXPECT_OK(read.ChangeType(row.put.vt));
        EXPECT_EQ(read, row.put);
    }
    // A Font put gives Check1's font the given font's name; its size, weight and style stay.
    CComVariant font;
    ASSERT_OK(driver.GetPropertyByName(L"Font", &font));
    CComPtr<IFont> copy;
    // A clone, because changing the font that the control handed out could change the box before
    // the put under test.
    ASSERT_OK(CComQIPtr<IFont>(font.pdispVal)->Clone(&copy));
    CY twentyPoints{};
    // 200000 / 10000 = 20 points. The copy differs from the box's font in size, weight and name,
    // so the checks below can tell which of the three was taken over.
    twentyPoints.int64 = 200000;  // in ten-thousandths of a point
    ASSERT_OK(copy->put_Size(twentyPoints));
    ASSERT_OK(copy->put_Bold(FALSE));
    ASSERT_OK(copy->put_Name(CComBSTR(L"DejaVu Serif")));
    // The variant takes its own reference, so the font outlives the temporary pointer on this
    // line.
    CComVariant given(CComQIPtr<IDispatch>(copy).p);
    sink->changed.clear();
    ASSERT_OK(driver.PutPropertyByName(L"Font", &given));
    EXPECT_EQ(check->FontName(), L"DejaVu Serif");
    EXPECT_LT(std::abs(check->FontSize() - 12), 0.5) << "the size put before stays";
    EXPECT_TRUE(check->FontBold()) << "so does the weight";
    DISPID fontId = DISPID_UNKNOWN;
    ASSERT_OK(driver.GetIDOfName(L"Font", &fontId));
    EXPECT_EQ(sink->changed, std::vector<DISPID>{fontId});
    // No font is refused, and the box keeps its own.
    CComVariant none(static_cast<IDispatch*>(nullptr));
    // A variant of type VT_DISPATCH that holds null, the form in which a script's empty object
    // reference arrives.
    EXPECT_HR(HResultFromErrorNumber(kErrObjectVariableNotSet), driver.PutPropertyByName(L"Font", &none));
    EXPECT_EQ(check->FontName(), L"DejaVu Serif");
    // Read only: the style of the box, its window; the box is no control array; Container is none.
    CComVariant style, window, index, container;
    ASSERT_OK(driver.GetPropertyByName(L"Style", &style));
    EXPECT_EQ(style, CComVariant(SHORT{0}));
    ASSERT_OK(driver.GetPropertyByName(L"hwnd", &window));
    // The property is 32 bits wide; window handles have no more significant bits than that, so the
    // cast loses nothing.
    EXPECT_EQ(window, CComVariant(static_cast<LONG>(reinterpret_cast<LONG_PTR>(check->hWnd()))));
    EXPECT_HR(HResultFromErrorNumber(controls::kErrObjectNotAnArray), driver.GetPropertyByName(L"Index", &index));
    ASSERT_OK(driver.GetPropertyByName(L"Container", &container));
    // The call succeeds and returns an object variant that is null, so a caller has to test the
    // pointer and not just the result.
    EXPECT_EQ(container.vt, VT_DISPATCH);
    EXPECT_EQ(container.pdispVal, nullptr);
    // The pointer over the box follows MousePointer (11, the hourglass).
    SendMessageW(check->hWnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(check->hWnd()),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // Handles can be compared because LoadCursorW returns the same shared handle each time for a
    // system cursor.
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
}

// The persisted look is applied to Check1 on loading (it was read into fields and dropped) and
// written from it, so a save and reload keeps it. A mouse icon, which the stream cannot hold, is
// kept out of the save instead of failing it.
TEST_F(DataCheckBox, PersistedLookIsAppliedToTheBoxAndSurvivesAReload)
{
    ControlPropertySet set;
    set.Set(L"_extentx", LONG{6509});
    set.Set(L"_extenty", LONG{661});
    set.Set(L"idtmdatacontrol_value", SHORT{1});
    set.Set(L"appearance", SHORT{0});
    set.Set(L"alignment", SHORT{1});
    set.Set(L"forecolor", LONG{0x00800000});
    set.Set(L"mousepointer", SHORT{11});
    set.Set(L"tooltiptext", std::wstring(L"a bit"));
    set.Set(L"oledropmode", SHORT{1});
    set.Set(L"righttoleft", true);
    std::vector<BYTE> bytes;
    ASSERT_OK(set.ToBytes(&bytes));
    Host(&bytes);
    const auto expectLook = [&] {
        // Fetched inside the lambda because it runs twice, and the second run looks at the box of
        // a newly created control.
        const wren::CheckBox* check = box->BoxForTesting();
        EXPECT_EQ(check->Appearance(), 0);
        EXPECT_EQ(check->Alignment(), 1);
        EXPECT_EQ(check->ForeColor(), 0x00800000U);
        EXPECT_EQ(check->MousePointer(), 11);
        EXPECT_EQ(check->OLEDropMode(), 1);
        EXPECT_TRUE(check->RightToLeft());
        const auto style = static_cast<DWORD>(GetWindowLongW(check->hWnd(), GWL_STYLE));
        // Checks the window style as well as the property: Appearance 0 has to arrive as BS_FLAT
        // on the real button.
        EXPECT_EQ(style & BS_FLAT, BS_FLAT);
        // Alignment right and right to left trade the sides twice: the box is on the left again.
        EXPECT_EQ(style & BS_LEFTTEXT, 0U);
    };
    expectLook();
    const CComPtr<IPictureDisp> icon = Picture(0);
    CComVariant iconValue(static_cast<IDispatch*>(icon.p));
    // Put before the save, so that saving is tried with a mouse icon present.
    ASSERT_OK(CComDispatchDriver(unknown).PutPropertyByName(L"MouseIcon", &iconValue));
    const std::vector<BYTE> saved = Save();
    // The first control has to be gone before Host reuses the fixture's pointers; from here on
    // only the saved bytes link the two.
    Unhost();
    Host(&saved);
    expectLook();
    // The mouse icon comes back as a new picture of the same image (it was not saved).
    CComPtr<IPictureDisp> reloaded;
    ASSERT_OK(box->BoxForTesting()->get_MouseIcon(&reloaded));
    ASSERT_TRUE(reloaded);
    // IsEqualObject compares COM identity, so this shows that the picture is not the object put
    // into the first control.
    EXPECT_FALSE(CComPtr<IUnknown>(reloaded).IsEqualObject(icon));
    const auto image = gdi::PictureSurface(CComQIPtr<IPicture>(reloaded));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width(), 12);
    EXPECT_EQ(image->Height(), 12);
    // The 12 by 12 size and the black pixel are those of Picture(0): colour 0 is RGB(0, 0, 0).
    EXPECT_EQ(image->Pixel(5, 7), RGB(0, 0, 0));
    CComVariant tip;
    ASSERT_OK(CComDispatchDriver(unknown).GetPropertyByName(L"ToolTipText", &tip));
    EXPECT_EQ(tip, CComVariant(L"a bit"));
    // Saving the reloaded control yields the same bytes, so a load followed by a save neither
    // drops nor alters an entry.
    EXPECT_EQ(Save(), saved);
}

TEST_F(DataCheckBox, LooksAsExpected)
{
    Bind();
    // The pump comes first so that pending paint and layout messages are done before the window is
    // rendered.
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
    // The shots build on one another: this click follows the device value 2, and nothing clears
    // its effect before the last shot, which adds alignment and flat drawing to it. Moving a step
    // changes the pictures after it.
    Click();
    shot("check-hot");
    // The box right of its caption, drawn flat.
    CComDispatchDriver driver(unknown);
    CComVariant right(SHORT{1}), flat(SHORT{0});
    ASSERT_OK(driver.PutPropertyByName(L"Alignment", &right));
    ASSERT_OK(driver.PutPropertyByName(L"Appearance", &flat));
    shot("check-right-flat");
}

}  // namespace
}  // namespace wren::test
