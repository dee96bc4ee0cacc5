// The upload and download dialogs in the reference frame (in this process) against the simulated
// device with the device's own data folder: the six pages' images (whole, the tall ones too), the
// upload pages' data controls, which nobody can edit, and a download
// whose groups the user chose on the download pages, after which the simulated device holds the
// offline values of exactly the chosen groups.

#include "frame/FrameCommands.h"
#include "frame/Session.h"

#include "FrameTestSupport.h"

#include "platform/atl/AtlHost.h"
#include "platform/com/Guid.h"
#include "platform/controls/CommCtrl.h"
#include "platform/fdt/FdtDtm.h"
#include "platform/gdi/Surface.h"
#include "platform/gendtm/ControlInterfaces.h"
#include "platform/gendtm/GenericDtm.h"
#include "platform/mfc/PropertySheetRecords.h"
#include "platform/tests/GoldenImage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Buttons of the first download page.
constexpr int kDownloadNone = 1282;
constexpr int kDownloadNetworkId = 6041;  // "Download" of the network id group
constexpr int kDownloadSensor = 6039;     // "Download" of the sensor group

// A download road of the user's (RunDownloadRoad): the sensor's write refused by --device-code
// or not.
struct RoadCase {
    const char* refusal;  // --device-code, or none
    bool sensorWritten;
};

class TransferFrameTest : public wren::test::RegisteredFrameTest {
protected:
    // Function 9785 opened with an edited offline data set, its download pages shown, a download.
    void RunDownloadRoad(const RoadCase& c);

    // Runs "open" in the test's folder, where the script's images go; the exit code.
    int Open(const std::string& function, const std::string& steps)
    {
        const std::filesystem::path script = folder.Path() / "transfer.script";
        std::ofstream(script) << steps;
        const std::filesystem::path before = std::filesystem::current_path();
        std::filesystem::current_path(folder.Path());
        const int code = wren::frame::RunCommand(
            {"open", function, "--quiet", "--whole-page", "--input", script.string()}, sink.get(), sink.get());
        std::filesystem::current_path(before);
        return code;
    }
};

// The suites split the cases into CTest entries that run side by side: each case mostly waits for
// the simulated device and the channel's rest, not for a processor.
// The pages' images through "open".
class TransferPageImageTest : public TransferFrameTest {};
// The user's download road through "open": the pages shown, then a download.
class TransferDownloadRoadTest : public TransferFrameTest {};
// The same road against a device that refuses the sensor's write.
class TransferDownloadRefusalTest : public TransferFrameTest {};

// The room a sheet keeps below its buttons in the GUI object's window, and a little more.
constexpr int kSheetMargin = 150;

struct TransferPage {
    const char* golden;  // under golden/transfer/
    const char* steps;   // what brings the page up, from the previous one
};

// One function's pages, each brought up by its steps and compared with its golden.
struct TransferFunction {
    const char* function;
    std::vector<TransferPage> pages;
};

class TransferPageImages : public TransferFrameTest, public ::testing::WithParamInterface<TransferFunction> {};

TEST_P(TransferPageImages, EveryPageShowsItsTemplate)
{
    const auto& [function, pages] = GetParam();
    std::string steps;
    for (const TransferPage& page : pages) {
        // The open has settled before the script: the first page needs no wait of its own.
        steps += *page.steps != '\0' ? std::string(page.steps) + "wait\n" : std::string();
        steps += std::string("png ") + page.golden + ".png\n";
    }
    sink.reset(std::tmpfile());
    wren::test::WholePageLooks whole;
    ASSERT_EQ(Open(function, steps), wren::frame::kExitOk) << Output();
    ASSERT_EQ(whole.looks.size(), pages.size());
    for (std::size_t index = 0; index < pages.size(); ++index) {
        const TransferPage& page = pages[index];
        SCOPED_TRACE(page.golden);
        // The page scrolled inside its sheet, which kept its size: the image grew the window
        // around it, kept the page's scroll bar and ended in a band of nothing below the sheet.
        const wren::test::WholePageLook& look = whole.looks[index];
        EXPECT_EQ(look.scrolling, std::vector<std::string>());
        EXPECT_EQ(look.cut, std::vector<std::string>());
        EXPECT_LE(look.client.cy - look.lowest, kSheetMargin) << look.client.cy << " " << look.lowest;
        const auto image = wren::gdi::Surface::ReadPng((folder.Path() / (std::string(page.golden) + ".png")).string());
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(wren::test::MatchesGolden(*image, std::string("transfer/") + page.golden, 8, 40));
    }
}

// Upload (5041) and download (9785): each function is a CTest test of its own.
INSTANTIATE_TEST_SUITE_P(Transfer, TransferPageImages,
                         ::testing::Values(TransferFunction{"5041",
                                                            {{"CommunicationParameters", ""},
                                                             {"UploadParametersOne", "click 137 18\n"},
                                                             {"UploadParametersTwo", "click 215 18\n"},
                                                             {"UploadParametersThree", "click 293 18\n"}}},
                                           TransferFunction{"9785",
                                                            {{"DownloadParametersOne", "click 135 18\n"},
                                                             {"DownloadParametersTwo", "click 203 18\n"}}}));

// A download writes the offline data set: the download page shows its values (network ID 4242,
// upper range 212.50 degF) beside the check boxes, not those of the connected device (1229,
// 100.00 degC). Before, it showed the device's.
TEST_F(TransferPageImageTest, DownloadPageShowsTheValuesTheDownloadWrites)
{
    const std::string saved = (folder.Path() / "offline.dtm").string();
    ASSERT_EQ(wren::frame::RunCommand(
                  {"upload", "--quiet", "--device", "network_id=4242", "--device", "upperRange_value=212.5", "--device",
                   "pv_range_units=33", "--device", "sensor1_digital_units=33", "--save", saved},
                  sink.get(), sink.get()),
              wren::frame::kExitOk)
        << Output();
    const std::filesystem::path script = folder.Path() / "offline.script";
    std::ofstream(script) << "click 135 18\nwait\ndescribe -\npng DownloadParametersOne-offline.png\n";
    sink.reset(std::tmpfile());
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    const int code = wren::frame::RunCommand(
        {"open", "9785", "--quiet", "--whole-page", "--load", saved, "--input", script.string()}, sink.get(),
        sink.get());
    std::filesystem::current_path(before);
    ASSERT_EQ(code, wren::frame::kExitOk) << Output();
    const std::string output = Output();
    // The copies too: the sensor units the data set holds (degF), not the device's (degC).
    for (const char* line :
         {"8107 DTMControlsWrenR1.DTMDataTextBox: 212.50, edit\n", "8108 DTMControlsWrenR1.DTMDataLabel: degF\n",
          "8113 DTMControlsWrenR1.DTMDataComboBox: degF, combo box\n",
          "8119 DTMControlsWrenR1.DTMDataComboBox: Pt 100 (a=0.00385), combo box\n",
          "8028 DTMControlsWrenR1.DTMDataComboBox: Continuous, combo box\n"}) {
        EXPECT_NE(output.find(line), std::string::npos) << line << output;
    }
    EXPECT_NE(output.find(": 4242, edit\n"), std::string::npos) << output;
    EXPECT_EQ(output.find(": 1229, edit\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("Read Error"), std::string::npos) << output;
    EXPECT_EQ(output.find("Data Not Loaded"), std::string::npos) << output;
    const auto image = wren::gdi::Surface::ReadPng((folder.Path() / "DownloadParametersOne-offline.png").string());
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(wren::test::MatchesGolden(*image, "transfer/DownloadParametersOne-offline", 8, 40));
}

// The offline copies of the download groups against the items they copy: one row per group that
// holds copies, with the device's value the upload takes (different from a new data set's).
struct CopyRow {
    const char* group;
    const wchar_t* copy;
    const wchar_t* source;
    int bit;  // -1: the whole value
    const wchar_t* deviceValue;
};

constexpr CopyRow kCopyRows[] = {
    {"Burst Message 1", L"compat_burst_trig_mode_0_offline", L"compat_burst_trig_mode_0", -1, L"1"},
    {"Burst Message 1", L"compat_trig_level_0_offline", L"compat_trig_level_0", -1, L"12.5"},
    {"Burst Message 2", L"compat_burst_trig_class_1_offline", L"compat_burst_trig_class_1", -1, L"65"},
    {"Burst Message 3", L"compat_burst_trig_units_2_offline", L"compat_burst_trig_units_2", -1, L"33"},
    {"Digital units", L"sensor1_digital_units_offline", L"sensor1_digital_units", -1, L"33"},
    {"Sensor", L"sensor_1_type_offline", L"sensor_1_type", -1, L"1"},
    {"Sensor", L"sensor_1_connection_offline", L"sensor_1_connection", -1, L"4"},
    {"Analog Channel Saturated1 Mask", L"analog_channel_saturated1_mask_bit_3_offline",
     L"analog_channel_saturated1_mask", 3, L"8"},
    {"Device Operating Mode Mask", L"dev_operating_mode_mask_bit_0_offline", L"dev_operating_mode_mask", 0, L"1"},
    {"Device Specific Status 0 Mask", L"device_specific_status_0_mask_bit_2_offline", L"device_specific_status_0_mask",
     2, L"3"},
    {"Device Specific Status 1 Mask", L"device_specific_status_1_mask_bit_1_offline", L"device_specific_status_1_mask",
     1, L"0"},
    {"Device Specific Status 2 Mask", L"device_specific_status_2_mask_bit_6_offline", L"device_specific_status_2_mask",
     6, L"64"},
    {"Device Specific Status 3 Mask", L"device_specific_status_3_mask_bit_7_offline", L"device_specific_status_3_mask",
     7, L"12"},
    {"Device Specific Status 5 Mask", L"device_specific_status_5_mask_bit_4_offline", L"device_specific_status_5_mask",
     4, L"16"},
    {"Device Status Mask", L"device_status_mask_bit_7_offline", L"device_status_mask", 7, L"128"},
    {"Extended Fld Device Status Mask", L"extended_fld_device_status_mask_bit_2_offline",
     L"extended_fld_device_status_mask", 2, L"0"},
    {"Standardized Status 0 Mask", L"standardized_status_0_mask_bit_1_offline", L"standardized_status_0_mask", 1, L"1"},
    {"Standardized Status 1 Mask", L"standardized_status_1_mask_bit_0_offline", L"standardized_status_1_mask", 0, L"1"},
    {"Standardized Status 2 Mask", L"standardized_status_2_mask_bit_1_offline", L"standardized_status_2_mask", 1, L"2"},
    {"Standardized Status 3 Mask", L"standardized_status_3_mask_bit_3_offline", L"standardized_status_3_mask", 3, L"8"},
};

// What the copy must hold for the source's text: the text, or the bit of it as 0 or 1.
std::wstring Copied(const CopyRow& row, const std::wstring& source)
{
    if (row.bit < 0) return source;
    return std::to_wstring((std::stol(source) >> row.bit) & 1);
}

// A new data set, the same saved and loaded again, and one uploaded from a device whose values
// differ from the new set's: each copy holds what its item holds. Before, a plain upload, a new
// set and a loaded one held no copy at all, and the download page showed "Read Error".
TEST_F(TransferFrameTest, EveryRoadToTheDataSetFillsTheCopiesFromTheirItems)
{
    const std::string saved = (folder.Path() / "copies.dtm").string();
    std::vector<std::wstring> names;
    for (const CopyRow& row : kCopyRows) {
        names.push_back(row.copy);
        names.push_back(row.source);
    }
    struct Road {
        const char* what;
        bool load;
        bool upload;
    };
    for (const Road& road : {Road{"a new data set", false, false}, Road{"the new set loaded", true, false},
                             Road{"an upload", false, true}}) {
        SCOPED_TRACE(road.what);
        wren::frame::SessionOptions options;
        if (road.load) options.loadFile = saved;
        if (road.upload) {
            for (const CopyRow& row : kCopyRows) options.deviceValues.emplace_back(row.source, row.deviceValue);
            options.deviceValues.emplace_back(L"pv_range_units", L"33");  // the device keeps both units alike
        }
        sink.reset(std::tmpfile());
        wren::frame::Session session(options, wren::frame::FrameConsole{sink.get(), sink.get(), true});
        ASSERT_TRUE(session.Start()) << Output();
        if (road.upload) {
            ASSERT_TRUE(session.Connect()) << Output();
            ASSERT_EQ(session.Upload(), wren::frame::Session::Transfer::Done) << Output();
            // The handler stores the values after it has told the frame the end; the DTM takes a
            // second upload once it has gone, which stores the same values.
            auto again = wren::frame::Session::Transfer::Failed;
            for (int attempt = 0; attempt < 20 && again != wren::frame::Session::Transfer::Done; ++attempt) {
                session.PumpUntil([] { return false; }, 100ms);
                again = session.Upload();
            }
            ASSERT_EQ(again, wren::frame::Session::Transfer::Done) << Output();
        }
        const auto read = session.ReadOffline(names);
        ASSERT_TRUE(read.has_value()) << Output();
        ASSERT_EQ(read->size(), names.size());
        for (std::size_t index = 0; index < std::size(kCopyRows); ++index) {
            const CopyRow& row = kCopyRows[index];
            SCOPED_TRACE(row.group);
            const wren::frame::ItemReading& copy = (*read)[2 * index];
            const wren::frame::ItemReading& source = (*read)[2 * index + 1];
            ASSERT_TRUE(copy.ok() && source.ok());
            EXPECT_EQ(copy.value, Copied(row, source.value));
            if (road.upload) {
                EXPECT_EQ(std::stod(source.value), std::stod(row.deviceValue));
            }
        }
        if (road.upload) {
            EXPECT_TRUE(session.Disconnect());
        }
        if (!road.load && !road.upload) {
            ASSERT_TRUE(session.Save(saved)) << Output();
        }
        EXPECT_TRUE(session.Release());
    }
}

// The frame's window of a transfer dialog: the GUI object of a function (5041 upload, 9785
// download) hosted as the frame hosts it, with the sheet it makes.
class TransferDialog {
public:
    TransferDialog(wren::frame::Session& session, int functionId) : m_session(session), m_functionId(functionId) {}
    ~TransferDialog() { Close(); }
    TransferDialog(const TransferDialog&) = delete;
    TransferDialog& operator=(const TransferDialog&) = delete;

    bool Open()
    {
        const std::wstring call =
            L"<FDT xmlns=\"x-schema:DTMFunctionCallSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" "
            L"xmlns:func=\"x-schema:DTMFunctionsSchema.xml\"><FDTFunctionCall func:functionId=\"" +
            std::to_wstring(m_functionId) + L"\"/></FDT>";
        CComQIPtr<IDtmActiveXInformation> information(m_session.Dtm());
        CComBSTR progId;
        if (!information || FAILED(information->GetActiveXProgId(CComBSTR(call.c_str()), &progId))) return false;
        AtlAxWinInit();
        m_window = CreateWindowExW(0, CAxWindowClassName, nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 400,
                                   nullptr, nullptr, nullptr, nullptr);
        CComPtr<IUnknown> created;
        if (m_window == nullptr || FAILED(AtlAxCreateControl(progId, m_window, nullptr, nullptr)) ||
            FAILED(AtlAxGetControl(m_window, &created)) ||
            FAILED(created->QueryInterface(IID_IDtmActiveXControl, reinterpret_cast<void**>(&m_control)))) {
            return false;
        }
        GUID guid{};
        (void)CoCreateGuid(&guid);
        std::wstring invokeId = GuidToString(guid, false);
        std::wstring functionCall = call;
        VARIANT_BOOL initialised = VARIANT_FALSE;
        if (FAILED(m_control->Init(invokeId.data(), functionCall.data(), m_session.Dtm(), &initialised)) ||
            initialised == VARIANT_FALSE) {
            return false;
        }
        m_session.Settle();
        return m_session.PumpUntil([this] { return CurrentPage() != nullptr; }, 60s);
    }

    HWND Sheet() const
    {
        HWND sheet = nullptr;
        EnumChildWindows(
            m_window,
            [](HWND child, LPARAM data) -> BOOL {
                wchar_t name[64] = {};
                GetClassNameW(child, name, 64);
                if (std::wstring(name) != WC_TABCONTROLW) return TRUE;
                *reinterpret_cast<HWND*>(data) = GetParent(child);
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&sheet));
        return sheet;
    }

    HWND CurrentPage() const
    {
        const HWND sheet = Sheet();
        return sheet != nullptr ? reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)) : nullptr;
    }

    void ShowPage(int index)
    {
        SendMessageW(Sheet(), PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
        m_session.Settle();
    }

    // Presses a button of the page shown, as a click does. The buttons only choose groups: nothing
    // goes to the device, and waiting for the channel to rest would wait out its idle time.
    void Press(int id)
    {
        const HWND button = GetDlgItem(CurrentPage(), id);
        ASSERT_NE(button, nullptr) << id;
        SendMessageW(button, BM_CLICK, 0, 0);
        (void)m_session.PumpUntil([] { return true; }, 0ms);
    }

    void Apply()
    {
        SendMessageW(Sheet(), PSM_APPLY, 0, 0);
        m_session.Settle();
    }

    void Close()
    {
        if (m_control) {
            VARIANT_BOOL released = VARIANT_FALSE;
            (void)m_control->PrepareToRelease(&released);
            m_control.Release();
        }
        if (m_window != nullptr) {
            DestroyWindow(m_window);
            m_window = nullptr;
            MSG message{};
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        }
    }

private:
    wren::frame::Session& m_session;
    int m_functionId = 0;
    HWND m_window = nullptr;
    CComPtr<IDtmActiveXControl> m_control;
};

std::wstring SimulatorValue(wren::frame::Session& session, const std::wstring& item)
{
    const auto value = session.Device().Get(item);
    if (!value) return L"(none)";
    if (const auto* number = std::get_if<std::int64_t>(&*value)) return std::to_wstring(*number);
    if (const auto* real = std::get_if<double>(&*value)) return std::to_wstring(*real);
    return std::get<std::wstring>(*value);
}

// The data controls of a page, by control id: whether each is enabled, and its access (-1 for a
// control that answers none).
struct DataControlState {
    int id = 0;
    bool enabled = true;
    LONG access = -1;
};

std::vector<DataControlState> DataControlsOf(HWND page)
{
    std::vector<DataControlState> states;
    EnumChildWindows(
        page,
        [](HWND child, LPARAM data) -> BOOL {
            CComPtr<IUnknown> hosted;
            if (FAILED(AtlAxGetControl(child, &hosted)) || !hosted) return TRUE;
            CComQIPtr<IDTMDataControl> dataControl(hosted);
            CComQIPtr<IDtmControl> control(hosted);
            if (!dataControl || !control) return TRUE;
            DataControlState state;
            state.id = GetDlgCtrlID(child);
            VARIANT_BOOL enabled = VARIANT_TRUE;
            if (SUCCEEDED(control->get_Enable(&enabled))) state.enabled = enabled == VARIANT_TRUE;
            if (FAILED(dataControl->get_Access(&state.access))) state.access = -1;
            reinterpret_cast<std::vector<DataControlState>*>(data)->push_back(state);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&states));
    return states;
}

// The value a data control of the page shows, as text.
std::wstring ShownValue(HWND page, int id)
{
    CComPtr<IUnknown> hosted;
    if (FAILED(AtlAxGetControl(GetDlgItem(page, id), &hosted)) || !hosted) return L"(no control)";
    CComQIPtr<IDTMDataControl> control(hosted);
    CComVariant value;
    if (!control || FAILED(control->get_Value(&value)) || FAILED(value.ChangeType(VT_BSTR))) return L"(no value)";
    return value.bstrVal != nullptr ? std::wstring(value.bstrVal) : std::wstring();
}

// The page's refresh read DEVICE_TAG through the data source, whose answer for an application-data
// item is its empty default, and the tag the frame had given the DTM disappeared from the page.
TEST_F(TransferFrameTest, CommunicationPageRefreshKeepsTheDeviceTagOfTheDtm)
{
    constexpr int kDeviceTagBox = 5011;
    wren::frame::Session session({}, wren::frame::FrameConsole{sink.get(), sink.get(), true});
    ASSERT_TRUE(session.Start()) << Output();
    ASSERT_TRUE(session.Connect()) << Output();
    CComQIPtr<IGenericDtm> dtm(session.Dtm());
    ASSERT_TRUE(dtm);
    VARIANT_BOOL handled = VARIANT_FALSE;
    ASSERT_EQ(dtm->SetApplicationData(CComBSTR(L"DEVICE_TAG"), CComVariant(L"TT-4711"), &handled), S_OK);
    ASSERT_EQ(handled, VARIANT_TRUE);
    TransferDialog dialog(session, 5041);
    ASSERT_TRUE(dialog.Open()) << Output();
    EXPECT_EQ(ShownValue(dialog.CurrentPage(), kDeviceTagBox), L"TT-4711") << "opened";
    // Another page and back: the page is activated again and refreshes.
    dialog.ShowPage(1);
    dialog.ShowPage(0);
    EXPECT_EQ(ShownValue(dialog.CurrentPage(), kDeviceTagBox), L"TT-4711") << "shown again";
    dialog.Close();
    EXPECT_TRUE(session.Disconnect());
    EXPECT_TRUE(session.Release());
}

// An edit applied on a download page changes what the download writes: it goes into the offline
// data set, and the connected device keeps its value until the download. Before, Apply wrote it to
// the device and the data set kept the old value, which the download then wrote back.
TEST_F(TransferFrameTest, DownloadPageEditGoesIntoTheDataSetNotTheDevice)
{
    constexpr int kNetworkIdBox = 8148;
    wren::frame::Session session({}, wren::frame::FrameConsole{sink.get(), sink.get(), true});
    ASSERT_TRUE(session.Start()) << Output();
    ASSERT_TRUE(session.Connect()) << Output();
    ASSERT_EQ(session.Upload(), wren::frame::Session::Transfer::Done) << Output();
    {
        TransferDialog dialog(session, 9785);
        ASSERT_TRUE(dialog.Open()) << Output();
        dialog.ShowPage(1);
        EXPECT_EQ(ShownValue(dialog.CurrentPage(), kNetworkIdBox), L"1229");
        CComPtr<IUnknown> hosted;
        ASSERT_TRUE(SUCCEEDED(AtlAxGetControl(GetDlgItem(dialog.CurrentPage(), kNetworkIdBox), &hosted)));
        CComQIPtr<IDTMDataControl> box(hosted);
        ASSERT_TRUE(box);
        ASSERT_TRUE(SUCCEEDED(box->put_Value(CComVariant(L"4242"))));
        ASSERT_TRUE(SUCCEEDED(box->put_Hot(VARIANT_TRUE)));
        dialog.Press(kDownloadNone);
        dialog.Press(kDownloadNetworkId);
        dialog.Apply();
        EXPECT_EQ(SimulatorValue(session, L"network_id"), L"1229") << "written to the device by Apply";
        EXPECT_EQ(ShownValue(dialog.CurrentPage(), kNetworkIdBox), L"4242");
        dialog.Close();
    }
    const auto stored = session.ReadOffline({L"network_id"});
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->size(), 1u);
    EXPECT_EQ(stored->front().value, L"4242");
    ASSERT_EQ(session.Download(), wren::frame::Session::Transfer::Done) << Output();
    EXPECT_EQ(SimulatorValue(session, L"network_id"), L"4242");
    EXPECT_TRUE(session.Disconnect());
    EXPECT_TRUE(session.Release());
}

TEST_F(TransferFrameTest, UploadPagesLetNothingBeEditedAndDownloadWritesTheGroupsChosenOnThePages)
{
    // The device holds values other than the new data set's: network id 1229, radio upgrade 0.
    wren::frame::SessionOptions options;
    options.deviceValues = {{L"network_id", L"4000"}, {L"radio_upgrade_code", L"1"}};
    wren::frame::Session session(options, wren::frame::FrameConsole{sink.get(), sink.get(), true});
    ASSERT_TRUE(session.Start()) << Output();
    ASSERT_TRUE(session.Connect()) << Output();
    {
        // The three upload pages after the communication page; the data labels beside the values
        // (the units) are no entries and are left out.
        const std::pair<int, std::size_t> uploadPages[] = {{1, 45 - 4}, {2, 87 - 11}, {3, 63}};
        const std::set<int> unitLabels = {1042, 1043, 1046, 1047, 7083, 7084, 7085, 1258,
                                          1259, 1260, 1261, 1262, 1263, 1264, 1265};
        TransferDialog upload(session, 5041);
        ASSERT_TRUE(upload.Open()) << Output();
        for (const auto& [index, entries] : uploadPages) {
            SCOPED_TRACE(index);
            upload.ShowPage(index);
            std::size_t checked = 0;
            for (const DataControlState& state : DataControlsOf(upload.CurrentPage())) {
                if (unitLabels.count(state.id) != 0) continue;
                ++checked;
                EXPECT_FALSE(state.enabled) << state.id;
                EXPECT_EQ(state.access, kAccessReadOnly) << state.id;
            }
            EXPECT_EQ(checked, entries);
        }
        upload.Close();
    }
    {
        TransferDialog dialog(session, 9785);
        ASSERT_TRUE(dialog.Open()) << Output();
        dialog.ShowPage(1);  // the first download page
        dialog.Press(kDownloadNone);
        dialog.Press(kDownloadNetworkId);
        dialog.Apply();
        dialog.Close();
    }
    ASSERT_EQ(session.Download(), wren::frame::Session::Transfer::Done) << Output();
    EXPECT_EQ(SimulatorValue(session, L"network_id"), L"1229");       // chosen: written
    EXPECT_EQ(SimulatorValue(session, L"radio_upgrade_code"), L"1");  // left out

    // The offline copies the upload pages read are stored by the next upload with the device's
    // values; a download of the sensor group writes them back into the device's own items.
    // The download's worker may still be winding down: the DTM refuses a second transfer until then.
    auto uploaded = wren::frame::Session::Transfer::Failed;
    for (int attempt = 0; attempt < 20 && uploaded != wren::frame::Session::Transfer::Done; ++attempt) {
        session.PumpUntil([] { return false; }, 100ms);
        uploaded = session.Upload();
    }
    ASSERT_EQ(uploaded, wren::frame::Session::Transfer::Done) << Output();
    const auto stored =
        session.ReadOffline({L"sensor_1_connection_offline", L"device_specific_status_1_mask_bit_1_offline"});
    ASSERT_TRUE(stored.has_value());
    std::vector<std::wstring> storedValues;
    for (const auto& reading : *stored) storedValues.push_back(reading.value);
    EXPECT_EQ(storedValues, (std::vector<std::wstring>{L"3", L"1"}));
    session.Device().Set(L"sensor_1_connection", std::int64_t{4});
    {
        TransferDialog dialog(session, 9785);
        ASSERT_TRUE(dialog.Open()) << Output();
        dialog.ShowPage(1);
        dialog.Press(kDownloadNone);
        dialog.Press(kDownloadSensor);
        dialog.Apply();
        dialog.Close();
    }
    ASSERT_EQ(session.Download(), wren::frame::Session::Transfer::Done) << Output();
    EXPECT_EQ(SimulatorValue(session, L"sensor_1_connection"), L"3");
    EXPECT_TRUE(session.Disconnect());
    EXPECT_TRUE(session.Release());
}

// Write protection is a hardware setting and the number of response preambles is read-only: their
// groups show the values but are never chosen, not by "Download All" either, and a download
// never tries them. Before, a ticked write protection made the download fail.
TEST_F(TransferFrameTest, ReadOnlyGroupsAreNeverDownloaded)
{
    constexpr int kDownloadAll = 1281;
    constexpr int kDownloadJoinKeys = 6040;  // never in the saved data set: not downloadable here
    constexpr int kReadOnlyGroups[] = {6036, 6043};
    wren::frame::SessionOptions options;
    options.deviceValues = {{L"write_protect", L"1"}};
    wren::frame::Session session(options, wren::frame::FrameConsole{sink.get(), sink.get(), true});
    ASSERT_TRUE(session.Start()) << Output();
    ASSERT_TRUE(session.Connect()) << Output();
    session.Device().Set(L"write_protect", std::int64_t{0});
    {
        TransferDialog dialog(session, 9785);
        ASSERT_TRUE(dialog.Open()) << Output();
        dialog.ShowPage(1);
        dialog.Press(kDownloadAll);
        dialog.Press(kDownloadJoinKeys);
        for (const int id : kReadOnlyGroups) {
            const HWND box = GetDlgItem(dialog.CurrentPage(), id);
            ASSERT_NE(box, nullptr) << id;
            EXPECT_FALSE(IsWindowEnabled(box)) << id;
            EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED) << id;
        }
        dialog.Apply();
        dialog.Close();
    }
    sink.reset(std::tmpfile());
    ASSERT_EQ(session.Download(), wren::frame::Session::Transfer::Done) << Output();
    const std::string output = Output();
    for (const char* item : {"write_protect", "Write Protect", "response_preambles", "Response Preambles"}) {
        EXPECT_EQ(output.find(item), std::string::npos) << item << "\n" << output;
    }
    EXPECT_TRUE(session.Disconnect());
    EXPECT_TRUE(session.Release());
}

// A data set that lacks items the page shows (one saved before they were kept): the page says
// the data set holds no value of them, not that a device read failed, and the download that would
// write them names them and fails.
TEST_F(TransferDownloadRoadTest, DownloadPageTellsWhatTheDataSetLacks)
{
    const std::filesystem::path data = folder.Path() / "data";
    std::filesystem::copy(std::filesystem::path(WREN_LIBRARY_DIR) / "data", data,
                          std::filesystem::copy_options::recursive);
    const std::filesystem::path templatePath = data / "OffLineDataSourceTemplate.xml";
    std::string text;
    {
        std::ifstream in(templatePath);
        for (std::string line; std::getline(in, line);) {
            if (line.find("\"sensor_1_type\"") == std::string::npos &&
                line.find("\"sensor_accuracy_mode\"") == std::string::npos) {
                text += line + "\n";
            }
        }
    }
    std::ofstream(templatePath) << text;
    const std::filesystem::path script = folder.Path() / "lacks.script";
    std::ofstream(script) << "click 135 18\nwait\ndescribe -\nclick 203 18\nwait\ndownload\n";
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    const int code = wren::frame::RunCommand(
        {"open", "9785", "--quiet", "--data", data.string(), "--input", script.string()}, sink.get(), sink.get());
    std::filesystem::current_path(before);
    EXPECT_EQ(code, wren::frame::kExitFailed) << Output();
    const std::string output = Output();
    for (const char* line :
         {"8119 DTMControlsWrenR1.DTMDataComboBox: combo box; Data Not Loaded: the offline data set holds no value "
          "of it\n",
          "8140 DTMControlsWrenR1.DTMDataComboBox: combo box; Data Not Loaded: the offline data set holds no value "
          "of it\n",
          "8121 DTMControlsWrenR1.DTMDataComboBox: 3-wire, combo box\n",
          "Write Item Failed for : Sensor Type (sensor_1_type_offline): its offline value cannot be read\n",
          "Write Item Failed for : Sensor Accuracy Mode (sensor_accuracy_mode): its offline value cannot be read\n",
          "download: failed\n"}) {
        EXPECT_NE(output.find(line), std::string::npos) << line << output;
    }
    EXPECT_EQ(output.find("Read Error"), std::string::npos) << output;
    EXPECT_EQ(output.find("download: done"), std::string::npos) << output;
}

// The user's road: the offline data set edited and saved, function 9785 opened against a device
// whose values differ, the default groups chosen, a download. It writes the data set's values of
// the chosen groups only; with the sensor's write refused (write protection, access restricted,
// busy) its end names the refused items and claims no success, and the sensor stays as it was.
void TransferFrameTest::RunDownloadRoad(const RoadCase& c)
{
    const std::filesystem::path dir = folder.Path();
    SCOPED_TRACE(c.refusal != nullptr ? c.refusal : "none");
    const std::string saved = (dir / "edited.dtm").string();
    if (!std::filesystem::exists(saved)) {
        wren::frame::Session session({}, wren::frame::FrameConsole{sink.get(), sink.get(), true});
        ASSERT_TRUE(session.Start()) << Output();
        ASSERT_TRUE(session.Write({{L"lcd_display_items_bit4", L"1"}})) << Output();  // offline: into the data set
        ASSERT_TRUE(session.Save(saved)) << Output();
        EXPECT_TRUE(session.Release());
    }
    const std::filesystem::path script = dir / "road.script";
    std::ofstream(script) << "click 135 18\nwait\nclick 203 18\nwait\ndownload\n";
    const std::string report = (dir / "report.txt").string();
    std::vector<std::string> args = {"open",
                                     "9785",
                                     "--quiet",
                                     "--load",
                                     saved,
                                     "--device",
                                     "sensor_1_connection=4",
                                     "--device",
                                     "network_id=4000",
                                     "--input",
                                     script.string(),
                                     "--device-report",
                                     report};
    if (c.refusal != nullptr) {
        args.push_back("--device-code");
        args.push_back(c.refusal);
    }
    sink.reset(std::tmpfile());
    const int code = wren::frame::RunCommand(args, sink.get(), sink.get());
    const std::string text = Output();
    std::ifstream in(report);
    const std::string changes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(changes.find("changed: lcd_display_items_bit4: 0 -> 1\n"), std::string::npos) << changes;
    EXPECT_EQ(changes.find("network_id"), std::string::npos) << changes;  // not chosen
    EXPECT_EQ(changes.find("write_protect"), std::string::npos) << changes;
    if (c.sensorWritten) {
        EXPECT_EQ(code, wren::frame::kExitOk) << text;
        EXPECT_NE(text.find("download: done\n"), std::string::npos) << text;
        EXPECT_NE(changes.find("changed: sensor_1_connection: 4 -> 3\n"), std::string::npos) << changes;
    } else {
        EXPECT_EQ(code, wren::frame::kExitFailed) << text;
        EXPECT_EQ(text.find("download: done"), std::string::npos) << text;
        EXPECT_NE(text.find("download: failed\n"), std::string::npos) << text;
        EXPECT_NE(text.find("Write Item Failed for : Sensor Connection (sensor_1_connection_offline): command "
                            "155 (Write_Sensor_Configuration) refused"),
                  std::string::npos)
            << text;
        EXPECT_EQ(changes.find("sensor_1_connection"), std::string::npos) << changes;
    }
}

TEST_F(TransferDownloadRoadTest, DownloadFromThePagesWritesTheChosenOfflineValues)
{
    RunDownloadRoad(RoadCase{nullptr, true});
}

TEST_F(TransferDownloadRefusalTest, DownloadFromThePagesNamesTheRefusedSensorWriteAndClaimsNoSuccess)
{
    for (const RoadCase& c : {RoadCase{"155=7", false}, RoadCase{"155=16", false}, RoadCase{"155=busy", false}}) {
        RunDownloadRoad(c);
    }
}

}  // namespace
