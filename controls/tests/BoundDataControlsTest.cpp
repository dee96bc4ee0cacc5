// The data controls of the screens bound to the simulated Wren as the pages bind them, their values
// read and written through the DTM's HART data source: a choice or an edit by messages turns a
// control hot and reaches the screen container, the write takes the value to the device and Hot
// False commits it; the labels follow the device's unit, the picture buttons its status.

#include "controls/tests/BoundControls.h"
#include "platform/tests/GoldenImage.h"
#include "platform/text/Utf8.h"
#include "platform/windows/UserInput.h"
#include "platform/windows/WindowDescription.h"
#include "platform/windows/WindowImage.h"
#include "testsupport/HResultChecks.h"
#include "testsupport/TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace wren::test {
namespace {

// The status images of device_specific_status_0 and the function each one starts.
constexpr wchar_t kStatusImages[] =
    L"<enumeration name='device_specific_status_0' defaultImage='unknown.png'>"
    L"<enum name='good' code='0' image='good.png' functionId='0'/>"
    L"<enum name='maintenance' code='1' image='maintenance.png' functionId='1300' moduleName='Status' "
    L"functionName='ShowMaintenance'/>"
    L"<enum name='failed' code='2' image='failed.png' functionId='1310' moduleName='Status' "
    L"functionName='ShowFailure'/>"
    L"</enumeration>";

const COLORREF kGood = RGB(0, 160, 0);
const COLORREF kMaintenance = RGB(0, 90, 220);
const COLORREF kFailed = RGB(220, 0, 0);
const COLORREF kUnknown = RGB(128, 128, 128);

std::wstring Text(const VARIANT& value)
{
    CComVariant text;
    if (FAILED(VariantChangeType(&text, const_cast<VARIANT*>(&value), 0, VT_BSTR)) || text.bstrVal == nullptr) {
        return L"(no text)";
    }
    return text.bstrVal;
}

std::wstring WindowText(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

class BoundDataControls : public BoundControlTest {
protected:
    BoundDataControls() : BoundControlTest(L"WrenBoundDataControlsTest", kStatusImages)
    {
        const auto images = data.Path() / "images";
        std::filesystem::create_directories(images);
        const struct {
            const char* file;
            COLORREF colour;
        } pictures[] = {
            {"good.png", kGood}, {"maintenance.png", kMaintenance}, {"failed.png", kFailed}, {"unknown.png", kUnknown}};
        for (const auto& picture : pictures) {
            gdi::Surface::Create(18, 18, picture.colour)->WritePng((images / picture.file).string());
        }
        dtm->SetTextAnswer(L"IGenericDtm::GetAppDataPath", data.WidePathWithSeparator());
    }

    // The control of progId for item from the stream a dialog stores, placed and bound.
    BoundControl& PlaceBound(const wchar_t* progId, const std::wstring& item, RECT place,
                             const std::vector<std::pair<std::wstring, ControlPropertyValue>>& keys = {})
    {
        const std::vector<BYTE> stream = StoredStream(
            SIZE{(place.right - place.left) * 2540 / 96, (place.bottom - place.top) * 2540 / 96}, item, keys);
        BoundControl& bound = Place(progId, &stream, place);
        Bind(bound);
        return bound;
    }

    std::wstring DeviceText(const std::wstring& item)
    {
        std::optional<DevSim::Value> value = wren->Device().Get(item);
        return value ? DevSim::AsText(*value) : L"(none)";
    }

    // A person's choice of row in a combo box: the list dropped by a click, the row clicked (the list
    // drops below the field, a border around its rows).
    static void ChooseInCombo(HWND combo, int row)
    {
        RECT field{};
        GetClientRect(combo, &field);
        UserInput::Click(combo, POINT{field.right - 4, field.bottom / 2});
        ASSERT_NE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0), 0);
        GetWindowRect(combo, &field);
        const int height = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
        UserInput::MoveTo(POINT{field.left + 6, field.bottom + 1 + row * height + height / 2});
        UserInput::ButtonDown();
        UserInput::ButtonUp();
        EXPECT_EQ(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0), 0);
    }
    static void ChooseInList(HWND box, int row)
    {
        const int height = static_cast<int>(SendMessageW(box, LB_GETITEMHEIGHT, 0, 0));
        UserInput::Click(box, POINT{6, row * height + height / 2});
    }
    static void ClickOn(HWND window) { UserInput::Click(window, POINT{4, 4}); }
    std::vector<std::wstring> ChangesSince(std::size_t seen) const
    {
        const std::vector<std::wstring> all = Changes();
        return std::vector<std::wstring>(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen, all.size())),
                                         all.end());
    }

    TempFolder data;
};

// A choice by the user in each selection control: hot, the container told, the device value
// ignored while hot, the write reaching the device, Hot False committing; then a value the device
// changes by itself shows at the next read. A device value that moves the selection of the combo
// box or the list runs their click handling too: the container hears of it, the control stays cold.
TEST_F(BoundDataControls, AChoiceByMessageTurnsHotIsWrittenToTheDeviceAndCommitted)
{
    struct Row {
        const char* what;
        const wchar_t* progId;
        const wchar_t* item;
        RECT place;
        std::vector<std::pair<std::wstring, ControlPropertyValue>> keys;
        bool readsNotify;         // a device value that moves the selection tells the container
        std::wstring shownFirst;  // the value read back after the first read
        std::function<void(BoundControl&)> choose;
        std::wstring chosen;      // the value read back after the choice
        const char* hotPicture;   // the control right after the choice
        DevSim::Value scripted;   // the device's own change afterwards
        std::wstring shownLater;  // and the value read back after the next read
    };
    const Row rows[] = {
        {"combo box",
         L"DTMControlsWrenR1.DTMDataComboBox",
         L"sensor1_digital_units",
         RECT{10, 10, 210, 34},
         {},
         true,
         L"32",
         [](BoundControl& c) { ChooseInCombo(Inner(c, L"ComboBox"), 1); },
         L"33",
         "bound-combo-chosen-hot",
         std::int64_t{34},
         L"34"},
        {"list",
         L"DTMControlsWrenR1.DTMListControl",
         L"pv_range_units",
         RECT{10, 10, 210, 110},
         {},
         true,
         L"33",  // the combo box's degF (command 44) took the range into degF
         [](BoundControl& c) { ChooseInList(Inner(c, L"ListBox"), 2); },
         L"34",
         "bound-list-chosen-hot",
         std::int64_t{33},
         L"33"},
        {"check box",
         L"DTMControlsWrenR1.DTMDataCheckBox",
         L"loop_current_mode",
         RECT{10, 10, 210, 34},
         {{L"IDtmDataControlCaption_Text", std::wstring(L"loop_current_mode_label")},
          {L"IDTMDataControl_Value", SHORT{0}}},
         false,
         L"0",
         [](BoundControl& c) { ClickOn(Inner(c, L"Button")); },
         L"1",
         "bound-check-box-clicked-hot",
         std::int64_t{0},
         L"0"},
    };
    // A range the device takes in each temperature unit the list chooses: it holds the range
    // values to its sensor limits in the range's units.
    wren->Device().Set(L"upperRange_value", 200.0);
    wren->Device().Set(L"lowerRange_value", 150.0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        container->Recorder().Clear();
        const std::wstring item = row.item;
        const std::vector<std::wstring> none;
        const std::vector<std::wstring> cold = row.readsNotify ? std::vector<std::wstring>{item + L" cold"} : none;
        BoundControl& control = PlaceBound(row.progId, row.item, row.place, row.keys);
        Refresh(control);
        EXPECT_EQ(Text(Value(control)), row.shownFirst);
        EXPECT_FALSE(Hot(control));
        EXPECT_EQ(ChangesSince(0), cold);

        std::size_t seen = Changes().size();
        row.choose(control);
        EXPECT_EQ(Text(Value(control)), row.chosen);
        EXPECT_TRUE(Hot(control));
        EXPECT_EQ(ChangesSince(seen), (std::vector<std::wstring>{item + L" hot"}));
        SetFocus(parent);  // the focus elsewhere, so that the yellow shows
        PumpPendingMessages();
        auto picture = RenderWindow(control.host, true);
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(MatchesGolden(*picture, row.hotPicture, 8, 40));
        EXPECT_TRUE(Hot(control));

        // A read while hot leaves the user's choice and tells nobody.
        seen = Changes().size();
        Refresh(control);
        EXPECT_EQ(Text(Value(control)), row.chosen);
        EXPECT_TRUE(Hot(control));

        ASSERT_TRUE(WriteHot(control));
        EXPECT_FALSE(Hot(control));
        EXPECT_EQ(DeviceText(row.item), row.chosen);
        Refresh(control);
        EXPECT_EQ(Text(Value(control)), row.chosen);
        EXPECT_EQ(ChangesSince(seen), none) << "the written value is the one shown";

        wren->Device().Set(row.item, row.scripted);
        Refresh(control);
        EXPECT_EQ(Text(Value(control)), row.shownLater);
        EXPECT_FALSE(Hot(control));
        EXPECT_EQ(ChangesSince(seen), cold);
        DestroyWindow(control.host);
    }
    EXPECT_EQ(dtm->LogCount(LogLevel::Error), 0u);
}

// Typing in the text boxes, as key messages: hot from the first changed character, the container
// told, the edited text written to the device.
TEST_F(BoundDataControls, TypingTurnsTheTextBoxesHotAndTheTextReachesTheDevice)
{
    struct Row {
        const char* what;
        const wchar_t* progId;
        const wchar_t* item;
        RECT place;
        std::wstring shownFirst;  // the device's text without its padding
        int backspaces;
        std::wstring typed;
        std::wstring edited;
    };
    const Row rows[] = {
        {"text box", L"DTMControlsWrenR1.DTMDataTextBox", L"tag", RECT{10, 10, 210, 34}, L"WREN0001", 1, L"7",
         L"WREN0007"},
        {"multi-line text box", L"DTMControlsWrenR1.DTMDataMultiLnTextBox", L"descriptor", RECT{10, 10, 210, 70},
         L"TEMPERATURE", 1, L"E 2", L"TEMPERATURE 2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        container->Recorder().Clear();
        BoundControl& control = PlaceBound(row.progId, row.item, row.place);
        Refresh(control);
        EXPECT_EQ(Text(Value(control)), row.shownFirst);
        HWND edit = Inner(control, L"Edit");
        ASSERT_NE(edit, nullptr);
        RECT client{};
        GetClientRect(edit, &client);
        UserInput::Click(edit, POINT{client.right - 2, client.bottom / 2});
        UserInput::Key(VK_END);
        for (int i = 0; i < row.backspaces; ++i) UserInput::Key(VK_BACK);
        UserInput::Type(row.typed);
        EXPECT_EQ(Text(Value(control)), row.edited);
        EXPECT_TRUE(Hot(control));
        const std::vector<std::wstring> changes = Changes();
        ASSERT_FALSE(changes.empty());
        EXPECT_EQ(changes.back(), std::wstring(row.item) + L" hot");

        ASSERT_TRUE(WriteHot(control));
        EXPECT_FALSE(Hot(control));
        EXPECT_EQ(DeviceText(row.item).substr(0, row.edited.size()), row.edited);
        DestroyWindow(control.host);
    }
    EXPECT_EQ(dtm->LogCount(LogLevel::Error), 0u);
}

// Every data control keeps the read error the page gave it through a Hot put False (the page's Next
// clears the hot state of controls the user never changed), and drops it once a value is shown,
// by SetDeviceValue alone or after a user change that is cleared.
TEST_F(BoundDataControls, AReadErrorStaysUntilAValueIsShown)
{
    struct Row {
        const wchar_t* progId;
        const wchar_t* item;
        RECT place;
        std::vector<std::pair<std::wstring, ControlPropertyValue>> keys;
    };
    const Row rows[] = {
        {L"DTMControlsWrenR1.DTMDataComboBox", L"sensor1_digital_units", RECT{10, 10, 210, 34}, {}},
        {L"DTMControlsWrenR1.DTMDataComboBox2", L"sensor1_digital_units", RECT{10, 10, 210, 34}, {}},
        {L"DTMControlsWrenR1.DTMListControl", L"pv_range_units", RECT{10, 10, 210, 110}, {}},
        {L"DTMControlsWrenR1.DTMDataCheckBox",
         L"loop_current_mode",
         RECT{10, 10, 210, 34},
         {{L"IDtmDataControlCaption_Text", std::wstring(L"loop_current_mode_label")},
          {L"IDTMDataControl_Value", SHORT{0}}}},
        {L"DTMControlsWrenR1.DTMDataTextBox", L"tag", RECT{10, 10, 210, 34}, {}},
        {L"DTMControlsWrenR1.DTMDataMultiLnTextBox", L"descriptor", RECT{10, 10, 210, 70}, {}},
        {L"DTMControlsWrenR1.DTMDateTimeControl", L"date", RECT{10, 10, 170, 35}, {}},
    };
    const std::wstring refused = L"Read Error: The device does not implement the command";
    for (const Row& row : rows) {
        SCOPED_TRACE(utf8::FromWide(row.progId));
        BoundControl& control = PlaceBound(row.progId, row.item, row.place, row.keys);
        const auto told = [&control]() {
            std::wstring text;
            for (const DescribedWindow& window : DescribeWindowTree(control.host))
                text += window.description.text + L"|";
            return text;
        };
        const auto markShown = [&]() { return told().find(refused) != std::wstring::npos; };
        CComVariant value = Refresh(control).value;
        ASSERT_OK(control.data->SetMode(kStatusModeReadError, CComBSTR(refused.c_str())));
        ASSERT_TRUE(markShown()) << utf8::FromWide(told());
        ASSERT_OK(control.data->put_Hot(VARIANT_FALSE));
        EXPECT_TRUE(markShown()) << "a Hot put False reads nothing: " << utf8::FromWide(told());
        ASSERT_OK(control.data->SetDeviceValue(&value));
        EXPECT_FALSE(markShown()) << "a value shown: " << utf8::FromWide(told());

        ASSERT_OK(control.data->SetMode(kStatusModeReadError, CComBSTR(refused.c_str())));
        ASSERT_OK(control.data->put_Hot(VARIANT_TRUE));
        ASSERT_OK(control.data->put_Hot(VARIANT_FALSE));
        EXPECT_FALSE(markShown()) << "a user change cleared: " << utf8::FromWide(told());
        EXPECT_FALSE(Hot(control));
        DestroyWindow(control.host);
    }
    EXPECT_EQ(dtm->LogCount(LogLevel::Error), 0u);
}

TEST_F(BoundDataControls, TheDateControlShowsTheDevicesDate)
{
    BoundControl& control = PlaceBound(L"DTMControlsWrenR1.DTMDateTimeControl", L"date", RECT{10, 10, 170, 35});
    struct Row {
        std::wstring device;
        std::wstring shown;
    };
    const Row rows[] = {{L"6/1/2011", L"6/1/2011"}, {L"12/24/2025", L"12/24/2025"}};
    for (const Row& row : rows) {
        wren->Device().Set(L"date", row.device);
        Refresh(control);
        EXPECT_EQ(Text(Value(control)), row.shown);
        EXPECT_FALSE(Hot(control));
    }
    auto image = RenderWindow(control.host, true);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(MatchesGolden(*image, "bound-date-from-device", 8, 40));
    EXPECT_TRUE(Changes().empty());
    EXPECT_EQ(dtm->LogCount(LogLevel::Error), 0u);
}

// The unit item as the data label and the launch label show it, through a script of the device's
// unit: each change reaches both labels at the next read.
TEST_F(BoundDataControls, TheLabelsFollowTheDevicesUnit)
{
    BoundControl& label = PlaceBound(L"DTMControlsWrenR1.DTMDataLabel", L"sensor1_digital_units", RECT{10, 10, 130, 30},
                                     {{L"IDTMDataControl_Value", std::wstring()}, {L"ForeColor", LONG(0x80000012)}});
    BoundControl& launch =
        PlaceBound(L"DTMControlsWrenR1.DTMDataLaunchLabel", L"sensor1_digital_units", RECT{10, 40, 230, 60},
                   {{L"IDtmControl_DefaultText", std::wstring(L"Unit: ")},
                    {L"IDtmControl_LaunchType", LONG{2}},
                    {L"IDTMControl_FunctionID", LONG{1201}}});
    struct Row {
        std::int64_t unit;
        std::wstring label;
        std::wstring launchLabel;  // the texts of every entry whose code bits the value holds
    };
    const Row rows[] = {
        {32, L"degC", L"Unit: degC"},
        {33, L"degF", L"Unit: degC | degF"},
        {200, L"Unknown Units", L"Unit: 0"},  // 200 holds none of the codes 32 to 37 whole
        {34, L"degR", L"Unit: degC | degR"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.unit);
        wren->Device().Set(L"sensor1_digital_units", row.unit);
        Refresh(label);
        Refresh(launch);
        EXPECT_EQ(WindowText(Inner(label, L"Static")), row.label);
        EXPECT_EQ(WindowText(Inner(launch, L"Static")), row.launchLabel);
        if (row.unit == 32) {
            auto image = RenderWindow(label.host, true);
            ASSERT_NE(image, nullptr);
            EXPECT_TRUE(MatchesGolden(*image, "bound-data-label-degc", 8, 40));
        }
    }
    EXPECT_EQ(Text(Value(label)), L"34");  // the code back from the caption

    ClickOn(Inner(launch, L"Static"));
    const auto launches = container->Recorder().CallsTo(L"IDtmContainerControl::LaunchUI");
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].args, (std::vector<std::wstring>{L"1201"}));
    EXPECT_EQ(dtm->LogCount(LogLevel::Error), 0u);
}

// The device's status chooses the picture and the function of both picture buttons; a click starts
// it, also on a button the dialogs store disabled with Access 0.
TEST_F(BoundDataControls, ThePictureButtonsFollowTheDevicesStatus)
{
    BoundControl& button =
        PlaceBound(L"DTMControlsWrenR1.DTMDataPictureButton", L"device_specific_status_0", RECT{10, 10, 40, 40},
                   {{L"IDTMDataControl_Access", LONG{0}}, {L"IDtmControl_Enable", false}});
    BoundControl& functionButton =
        PlaceBound(L"DTMControlsWrenR1.DTMDataPictureFnButton", L"device_specific_status_0", RECT{50, 10, 80, 40});
    struct Row {
        std::int64_t status;
        COLORREF picture;
        LONG functionId;
        std::wstring functionName;
    };
    const Row rows[] = {
        {1, kMaintenance, 1300, L"ShowMaintenance"},
        {2, kFailed, 1310, L"ShowFailure"},
        {7, kUnknown, 1310, L"ShowFailure"},  // no entry: the default image, the function stays
        {0, kGood, 0, L"ShowFailure"},        // an entry without names keeps the names
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.status);
        wren->Device().Set(L"device_specific_status_0", row.status);
        Refresh(button);
        Refresh(functionButton);
        for (BoundControl* control : {&button, &functionButton}) {
            auto image = RenderWindow(control->host, true);
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->Pixel(4, 4), row.picture);
        }
        EXPECT_EQ(Get(button, L"IDTMControl_FunctionID"), CComVariant(row.functionId));
        EXPECT_EQ(Get(functionButton, L"IDTMControl_FunctionName"), CComVariant(row.functionName.c_str()));
    }

    wren->Device().Set(L"device_specific_status_0", std::int64_t{1});
    Refresh(button);
    Refresh(functionButton);
    ClickOn(Inner(button, L"WrenUserControlPicture"));
    ClickOn(Inner(functionButton, L"WrenUserControlPicture"));
    const auto opened = dtm->Recorder().CallsTo(L"IGenericDtm::OpenActiveXControl");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].args, (std::vector<std::wstring>{L"1300"}));
    const auto called = dtm->Recorder().CallsTo(L"IGenericDtm::DtmFunctionCall");
    ASSERT_EQ(called.size(), 1u);
    EXPECT_EQ(called[0].args, (std::vector<std::wstring>{L"Status", L"ShowMaintenance", L""}));
    EXPECT_EQ(dtm->LogCount(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace wren::test
