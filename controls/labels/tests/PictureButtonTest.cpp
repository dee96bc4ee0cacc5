// The data picture buttons: the image of the entry that matches the value, loaded from the data
// folder's images, and the function its click starts.

#include "controls/labels/DTMDataPictureButton.h"
#include "controls/labels/DTMDataPictureFnButton.h"
#include "controls/labels/tests/LabelsTestSupport.h"
#include "platform/gdi/Surface.h"
#include "platform/tests/GoldenImage.h"
#include "platform/windows/WindowImage.h"
#include "testsupport/TempFolder.h"

#include <filesystem>
#include <functional>

namespace wren::test {
namespace {

// The status enumeration: three images of different sizes and colours, so that the one shown tells
// which entry decided.
constexpr wchar_t kStatus[] =
    L"<enumeration name='device_status_image' defaultImage='unknown.png'>"
    L"<item name='good' code='0' image='good.png' functionId='0'/>"
    L"<item name='maintenance' code='1' image='maintenance.png' functionId='1300'/>"
    L"<item name='failed' code='2' image='failed.png' functionId='1310'/>"
    L"</enumeration>";

// Writes the four pictures to a temporary folder and names that folder as the app data path, so a
// hosted control loads real files. A test hosts a control and fills dataControl first, then calls
// Bind, then sends values with Show.
class PictureButtonHost : public ControlHost {
protected:
    PictureButtonHost()
    {
        const auto images = data.Path() / "images";
        std::filesystem::create_directories(images);
        // The sizes run from 16 to 19 pixels, so PictureWidth alone tells which file was loaded. A
        // further picture needs a width of its own.
        const struct {
            const char* file;
            int size;
            COLORREF colour;
        } pictures[] = {{"good.png", 16, RGB(0, 160, 0)},
                        {"maintenance.png", 17, RGB(0, 90, 220)},
                        {"failed.png", 18, RGB(220, 0, 0)},
                        {"unknown.png", 19, RGB(128, 128, 128)}};
        for (const auto& picture : pictures) {
            gdi::Surface::Create(picture.size, picture.size, picture.colour)
                ->WritePng((images / picture.file).string());
        }
        // The answer is the parent of the images folder, with its closing separator. It has to
        // match the place the pictures were just written to, or the controls find none of them.
        dtm->SetTextAnswer(L"IGenericDtm::GetAppDataPath", data.WidePathWithSeparator());
        dtm->SetTranslation(L"status_help", L"Device status");
    }
    // Init comes first, then the name, the item definition and the enumeration. No value is sent
    // here, so until Show is called a test sees the control as it is before the first value; the
    // failed-read test starts from that state.
    void Bind(const wchar_t* enumeration = kStatus)
    {
        Init();
        ASSERT_OK(Frame()->put_Name(CComBSTR(L"device_status_image")));
        // The description holds the key status_help, which the constructor translates to Device
        // status, the tooltip text expected further down.
        ASSERT_OK(dataControl->putref_DataItemDef(
            AsObject(XmlRoot(L"<dataItem name='device_status_image' description='status_help'/>")).pdispVal));
        CComPtr<IDTMEnumeration> enumerationControl;
        ASSERT_OK(control->QueryInterface(IID_IDTMEnumeration, reinterpret_cast<void**>(&enumerationControl)));
        ASSERT_OK(enumerationControl->putref_EnumDataDef(AsObject(XmlRoot(enumeration)).pdispVal));
    }
    // The parameter is a copy because SetDeviceValue takes a pointer: whatever the call does with
    // the variant, the test's const table of cases stays as it was.
    void Show(CComVariant value) { ASSERT_OK(dataControl->SetDeviceValue(&value)); }
    // The shown picture's width in pixels (0: none).
    static int PictureWidth(wren::Image* image)
    {
        CComPtr<IPictureDisp> picture;
        image->get_Picture(&picture);
        if (!picture) return 0;
        CComPtr<IPicture> plain;
        // IPictureDisp offers its properties through IDispatch; IPicture has the direct get_Width.
        picture->QueryInterface(IID_IPicture, reinterpret_cast<void**>(&plain));
        OLE_XSIZE_HIMETRIC width = 0;
        plain->get_Width(&width);
        // IPicture measures in HIMETRIC, 2540 to the inch, and this converts to pixels at 96 to
        // the inch. Adding 1270, half of 2540, rounds to the nearest pixel: 17 pixels are about
        // 450 units, 450 * 96 + 1270 = 44470, and 44470 / 2540 gives 17.
        return static_cast<int>((width * 96 + 1270) / 2540);
    }
    // SendMessageW returns after the window procedure has handled the message, so a test can check
    // the launches right after this call without pumping messages.
    static void Click(wren::Image* image)
    {
        SendMessageW(image->hWnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        SendMessageW(image->hWnd(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    }

    TempFolder data;
    CComPtr<IDTMDataControl> dataControl;
};

// For tests of DTMDataPictureButton. A test of another control class uses the host fixture
// directly and asks for its own interface, as the function button test at the end does.
class PictureButtonTest : public PictureButtonHost {
protected:
    void HostPicture(const std::vector<BYTE>* saved = nullptr)
    {
        // A test may host twice, as the one on the stored default does. The old reference has to
        // go first, because taking the address of a CComPtr expects it to be empty and would
        // otherwise lose the reference it holds.
        dataControl.Release();
        Host(L"DTMControlsWrenR1.DTMDataPictureButton", saved, {40, 40});
        CComPtr<_DTMDataPictureButton> own;
        ASSERT_OK(control->QueryInterface(IID__DTMDataPictureButton, reinterpret_cast<void**>(&own)));
        // The reference in own is given back when this method ends, so button is a borrowed
        // pointer: it is good while the hosted control lives, and the next HostPicture replaces
        // it.
        button = static_cast<DTMDataPictureButton*>(own.p);
        ASSERT_OK(control->QueryInterface(IID_IDTMDataControl, reinterpret_cast<void**>(&dataControl)));
    }
    DTMDataPictureButton* button = nullptr;
};

TEST_F(PictureButtonTest, TheValueChoosesImageAndFunctionId)
{
    HostPicture();
    Bind();
    struct Case {
        CComVariant value;
        int pictureWidth;
        LONG functionId;
    };
    // The rows run in order on one control and build on each other. The values 7 and 01 have no
    // entry, so the 1310 expected for them is left over from the row with 2; moving the rows
    // changes the expected ids.
    const Case cases[] = {
        {CComVariant(1), 17, 1300},  // a number compares as its text
        {CComVariant(L"2"), 18, 1310},
        {CComVariant(7), 19, 1310},      // no entry: the default image, the function id stays
        {CComVariant(L"01"), 19, 1310},  // codes compare exactly
        {CComVariant(L"0"), 16, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.pictureWidth);
        Show(c.value);
        EXPECT_EQ(PictureWidth(button->ImageForTesting()), c.pictureWidth);
        EXPECT_EQ(Get(L"IDTMControl_FunctionID"), CComVariant(c.functionId));
    }
    // Falling back to the default image counts as no error, so the two unlisted values leave the
    // log empty.
    EXPECT_TRUE(ErrorLines().empty());
}

// A screen reader hears what the picture stands for: the label of the entry the value chose, and
// for a value no entry has, the value and the default picture (which may look like a good state).
TEST_F(PictureButtonTest, DescriptionTellsTheEntryOfTheValueOrTheDefaultPicture)
{
    HostPicture();
    // The label attribute holds a translation key, so the row for 0 expects the translated Good
    // and not good_label.
    dtm->SetTranslation(L"good_label", L"Good");
    Bind(
        L"<enumeration name='device_status_image' defaultImage='unknown.png'>"
        L"<item name='good' code='0' label='good_label' image='good.png'/>"
        L"<item name='failed' code='2' image='failed.png'/>"
        L"</enumeration>");
    struct Case {
        CComVariant value;
        const wchar_t* text;
    };
    const Case cases[] = {
        {CComVariant(0), L"device_status_image: Good"},
        {CComVariant(L"2"), L"device_status_image: failed"},  // no label: the entry's name
        {CComVariant(7), L"device_status_image: value \"7\" not listed, default image unknown.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text);
        Show(c.value);
        const WindowDescription description = DescribeWindow(button->hWnd());
        EXPECT_EQ(description.role, L"DTMControlsWrenR1.DTMDataPictureButton");
        EXPECT_EQ(description.text, c.text);
        EXPECT_TRUE(description.childrenAreParts);
    }
}

// A picture bound to an item whose read failed, or had not ended, kept the value it held (the
// template's "101", which the item's enumeration, shared with a choice list, has no entry for) and
// showed no image at all: the page's read error (and its not-loaded status) makes it show the
// default image and tell that it was not read, until a value or another status comes.
TEST_F(PictureButtonTest, AFailedReadShowsTheDefaultImageAndSaysNotRead)
{
    HostPicture();
    Bind();
    const auto setMode = [&](LONG mode, const wchar_t* text) { ASSERT_OK(dataControl->SetMode(mode, CComBSTR(text))); };
    struct Case {
        const char* label;
        std::function<void()> step;
        int pictureWidth;
        const wchar_t* text;
    };
    // One control goes through the rows in order. The value 1 sent in the second row is still held
    // during the later failure, which is why a normal status with no new value brings back width
    // 17.
    const Case cases[] = {
        {"no value yet, the read failed",
         [&] { setMode(kStatusModeReadError, L"Read Error: The device did not answer"); }, 19,
         L"device_status_image: not read; Read Error: The device did not answer"},
        {"a value ends it", [&] { Show(CComVariant(1)); }, 17, L"device_status_image: maintenance"},
        {"a later failure hides the good picture", [&] { setMode(kStatusModeReadError, L""); }, 19,
         L"device_status_image: not read; Read Error"},
        {"a normal status ends it: the picture of the value again", [&] { setMode(kStatusModeNormal, L""); }, 17,
         L"device_status_image: maintenance"},
        {"bound again, not loaded yet", [&] { setMode(kStatusModeNotLoaded, L"Insecure Value"); }, 19,
         L"device_status_image: not read yet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.step();
        EXPECT_EQ(PictureWidth(button->ImageForTesting()), c.pictureWidth);
        EXPECT_EQ(DescribeWindow(button->hWnd()).text, c.text);
    }
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(PictureButtonTest, AMissingImageIsLoggedAndThePictureShownStays)
{
    HostPicture();
    Bind(
        L"<enumeration name='e'><item name='a' code='1' image='good.png' functionId='12'/>"
        L"<item name='b' code='2' image='missing.png'/></enumeration>");
    Show(CComVariant(1));
    EXPECT_EQ(PictureWidth(button->ImageForTesting()), 16);
    Show(CComVariant(5));  // no default image: the images folder itself
    EXPECT_EQ(PictureWidth(button->ImageForTesting()), 16);
    ASSERT_EQ(ErrorLines().size(), 1u);
    // Searching backwards from position 0 can match at the very start alone, so this checks the
    // prefix and leaves the rest of the line open.
    EXPECT_EQ(ErrorLines()[0].rfind(L"DTMDataPicture: Error on IDTMDataControl_Value ", 0), 0u);
    Show(CComVariant(2));  // a matching entry clears the picture before the load fails
    EXPECT_EQ(PictureWidth(button->ImageForTesting()), 0);
    // The 12 comes from entry a. Neither the unlisted 5 nor entry b, which has no functionId, has
    // replaced it.
    EXPECT_EQ(Get(L"IDTMControl_FunctionID"), CComVariant(12));
    CComVariant value;
    ASSERT_OK(dataControl->get_Value(&value));
    EXPECT_EQ(value, CComVariant(2));  // the value is stored all the same
}

TEST_F(PictureButtonTest, ADisabledButtonStillLaunchesByTypeAndAnIdBelowOneStartsNothing)
{
    // As the DTM's dialogs store a status image whose click opens its details.
    ControlPropertySet set;
    set.Set(L"idtmcontrol_enable", false);
    set.Set(L"idtmdatacontrol_access", LONG{0});
    set.Set(L"idtmcontrol_launchtype", LONG{1});
    const auto bytes = StreamOf(set);
    HostPicture(&bytes);
    // Starts as true, so the false checked below must come from the control and shows that the
    // stored key was read. The later clicks launch despite it.
    VARIANT_BOOL enable = VARIANT_TRUE;
    ASSERT_OK(Frame()->get_Enable(&enable));
    EXPECT_EQ(enable, VARIANT_FALSE);
    Bind();
    Show(CComVariant(0));  // function id 0
    Click(button->ImageForTesting());
    EXPECT_TRUE(Launches().empty());
    Show(CComVariant(2));
    Click(button->ImageForTesting());
    EXPECT_EQ(Launches(), std::vector<std::wstring>{L"IGenericDtm::OpenDialogActiveXControl(1310)"});

    // Launch type 2 without a container: logged, nothing started.
    dtm->Recorder().Clear();
    // The recorder was cleared just before, so the error list compared below holds this click's
    // line and nothing from the earlier steps.
    Put(L"IDtmControl_LaunchType", CComVariant(2));
    Click(button->ImageForTesting());
    EXPECT_TRUE(Launches().empty());
    EXPECT_EQ(ErrorLines(), std::vector<std::wstring>{L"DTMDataPicture: Error on Command1_Click91 ,Description = "
                                                      L"Object variable or With block variable not set"});
    ASSERT_OK(Frame()->put_DtmContainer(container));
    // The recorder is not cleared after the failed click, so the exact list also shows that the
    // failed click had added no launch.
    Click(button->ImageForTesting());
    EXPECT_EQ(Launches(), std::vector<std::wstring>{L"IDtmContainerControl::LaunchUI(1310)"});
}

TEST_F(PictureButtonTest, ValueStartsFromTheStoredDefaultAndReadingItEmptiesThePreviousValue)
{
    HostPicture();
    CComVariant value;
    ASSERT_OK(dataControl->get_Value(&value));
    EXPECT_EQ(value, CComVariant(L"0"));  // created without persisted data
    // A stream without keys is not the same as no stream: the control then takes 101, the default
    // for an absent value key, where the one created fresh above had 0.
    const auto empty = StreamOf(ControlPropertySet{});
    HostPicture(&empty);
    ASSERT_OK(dataControl->get_Value(&value));
    EXPECT_EQ(value, CComVariant(L"101"));
    EXPECT_EQ(Get(L"IDTMEnumeration_HasEnumData"), CComVariant(false));

    ASSERT_OK(dataControl->put_Value(CComVariant(L"3")));
    CComVariant previous;
    ASSERT_OK(dataControl->get_PreviousValue(&previous));
    EXPECT_EQ(previous, CComVariant(L"3"));
    ASSERT_OK(dataControl->get_Value(&value));
    // Set to something other than empty, so that VT_EMPTY below can come from the call alone. The
    // get_Value just before is what emptied the previous value.
    previous = CComVariant(1);
    ASSERT_OK(dataControl->get_PreviousValue(&previous));
    EXPECT_EQ(previous.vt, VT_EMPTY);
}

TEST_F(PictureButtonTest, ACommentInTheEnumerationFailsTheParseKeepingTheEntriesBeforeIt)
{
    HostPicture();
    // Bind is not used here because it asserts that the enumeration is accepted, and this one has
    // to be refused.
    Init();
    CComPtr<IDTMEnumeration> enumeration;
    ASSERT_OK(control->QueryInterface(IID_IDTMEnumeration, reinterpret_cast<void**>(&enumeration)));
    EXPECT_TRUE(FAILED(enumeration->putref_EnumDataDef(
        AsObject(XmlRoot(L"<enumeration name='e'><item name='a' code='1' image='good.png'/><!-- x -->"
                         L"<item name='b' code='2' image='failed.png'/></enumeration>"))
            .pdispVal)));
    EXPECT_EQ(Get(L"IDTMEnumeration_HasEnumData"), CComVariant(true));
    Show(CComVariant(1));
    EXPECT_EQ(PictureWidth(button->ImageForTesting()), 16);
}

TEST_F(PictureButtonTest, KeysRoundTripAndTheTooltipIsBuiltWhenTheDefinitionIsRead)
{
    ControlPropertySet set;
    set.Set(L"idtmcontrol_functionid", LONG{1300});
    set.Set(L"idtmcontrol_openpopup", SHORT{1});
    set.Set(L"idtmdatacontrol_name", std::wstring(L"device_status_image"));
    const auto bytes = StreamOf(set);
    HostPicture(&bytes);
    EXPECT_EQ(Get(L"IDtmControl_Name"), CComVariant(L"device_status_image"));
    const ControlPropertySet saved = SetOf(Save());
    EXPECT_EQ(*saved.Find(L"IDTMControl_FunctionID"), ControlPropertyValue(LONG{1300}));
    EXPECT_EQ(*saved.Find(L"IDtmControl_OpenPopup"), ControlPropertyValue(SHORT{1}));
    // The name was read from idtmdatacontrol_name and is not written under this key. A value still
    // at its default of 101 is left out as well, which loses nothing, since an absent key is read
    // as 101.
    EXPECT_EQ(saved.Find(L"IDtmControl_Name"), nullptr);
    EXPECT_EQ(saved.Find(L"IDTMDataControl_Value"), nullptr);  // "101"

    Bind();
    EXPECT_EQ(button->TooltipTextForTesting(), L"");
    CComPtr<IDispatch> definition;
    ASSERT_OK(dataControl->get_DataItemDef(&definition));
    EXPECT_EQ(button->TooltipTextForTesting(), L"Device status");
}

// A container window whose background is white with a blue band across its middle.
WNDPROC g_pictureHostProc = nullptr;
// Handles WM_ERASEBKGND and passes the other messages to the procedure it replaced, which the test
// stores in g_pictureHostProc when it installs this one.
LRESULT CALLBACK BandedBackground(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_ERASEBKGND) return CallWindowProcW(g_pictureHostProc, hwnd, message, wParam, lParam);
    RECT client{};
    GetClientRect(hwnd, &client);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    HBRUSH blue = CreateSolidBrush(RGB(150, 190, 255));
    FillRect(reinterpret_cast<HDC>(wParam), &client, white);
    // FillRect leaves out the bottom edge, so the band covers rows 6 to 13. A control that painted
    // a plain background of its own would interrupt the band in the rendered image.
    RECT band{client.left, 6, client.right, 14};
    FillRect(reinterpret_cast<HDC>(wParam), &band, blue);
    DeleteObject(white);
    DeleteObject(blue);
    // A nonzero result tells Windows that the background is erased.
    return 1;
}

TEST_F(PictureButtonTest, DrawsTheImageOfTheValueOverItsContainersBackground)
{
    HostPicture();
    g_pictureHostProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(host, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BandedBackground)));
    Bind();
    Show(CComVariant(1));
    Show(CComVariant(2));  // a larger picture after a smaller one
    // Without RDW_UPDATENOW this marks the windows as needing paint; the painting itself happens
    // while the messages are pumped on the next line.
    RedrawWindow(host, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    PumpPendingMessages();
    auto image = RenderWindow(parent, true);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(MatchesGolden(*image, "picture-button", 8, 60));
}

TEST_F(PictureButtonHost, FunctionPictureButtonCallsTheNamesOfTheLastCompleteMatch)
{
    Host(L"DTMControlsWrenR1.DTMDataPictureFnButton", nullptr, {40, 40});
    CComPtr<_DTMDataPictureFnButton> own;
    ASSERT_OK(control->QueryInterface(IID__DTMDataPictureFnButton, reinterpret_cast<void**>(&own)));
    auto* button = static_cast<DTMDataPictureFnButton*>(own.p);
    ASSERT_OK(control->QueryInterface(IID_IDTMDataControl, reinterpret_cast<void**>(&dataControl)));

    Click(button->ImageForTesting());  // before Init: logged nowhere, nothing called
    EXPECT_TRUE(Launches().empty());
    Bind(
        L"<enumeration name='e' defaultImage='unknown.png'>"
        L"<item name='a' code='1' image='good.png' functionName='ShowDetails' moduleName='WrenTools.so'/>"
        L"<item name='b' code='2' image='failed.png' functionName='OnlyFunction'/>"
        L"</enumeration>");
    // No value has been sent yet and both names are empty, yet the click makes the call, with
    // nothing between the commas.
    Click(button->ImageForTesting());
    EXPECT_EQ(Launches(), std::vector<std::wstring>{L"IGenericDtm::DtmFunctionCall(,,)"});

    struct Case {
        CComVariant value;
        const wchar_t* call;
    };
    const Case cases[] = {
        {CComVariant(L"1"), L"IGenericDtm::DtmFunctionCall(WrenTools.so,ShowDetails,)"},
        {CComVariant(L"2"), L"IGenericDtm::DtmFunctionCall(WrenTools.so,ShowDetails,)"},  // one name: kept
        {CComVariant(L"9"), L"IGenericDtm::DtmFunctionCall(WrenTools.so,ShowDetails,)"},  // no match: kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Cleared for each row, so that the list compared below holds this row's click alone.
        dtm->Recorder().Clear();
        Show(c.value);
        Click(button->ImageForTesting());
        EXPECT_EQ(Launches(), std::vector<std::wstring>{c.call});
    }
    // The last row's 9 has no entry: the picture changed to the 19 pixel default while the
    // function and module names of entry a stayed.
    EXPECT_EQ(PictureWidth(button->ImageForTesting()), 19);
    EXPECT_TRUE(ErrorLines().empty());
    const ControlPropertySet saved = SetOf(Save());
    EXPECT_EQ(*saved.Find(L"IDTMControl_ModuleName"), ControlPropertyValue(std::wstring(L"WrenTools.so")));
}

}  // namespace
}  // namespace wren::test
