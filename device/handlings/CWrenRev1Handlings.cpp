#include "device/handlings/CWrenRev1Handlings.h"

#include "device/model/CommunicationStatus.h"
#include "device/model/ItemValues.h"
#include "device/model/UpdatePeriods.h"

#include "DtmLib/data/ItemCollections.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/page/DtmPropertyPage.h"
#include "DtmLib/updown/UploadDownloadBase.h"

#include "platform/mfc/Afxwin.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace {

using DtmLib::DtmPropertyPage;
using DtmLib::DtmUIBase;
using DtmLib::ItemValueResultCollection;

short VisibleFlag(bool visible) { return visible ? VARIANT_TRUE : VARIANT_FALSE; }
int ShowCommandOf(bool visible) { return visible ? SW_SHOW : SW_HIDE; }

// The value under the name whatever its read status; 0 for a name not read.
std::int32_t PlainResultValue(const ItemValueResultCollection& results, const std::wstring& name)
{
    const auto found = results.GetIndex().find(name);
    return found != results.GetIndex().end() ? found->second.GetIntValue() : 0;
}

// The value under the name when it was read with neither the failure nor the warning bit; else 0.
std::int32_t GuardedResultValue(const ItemValueResultCollection& results, const std::wstring& name)
{
    const auto found = results.GetIndex().find(name);
    if (found == results.GetIndex().end() || !found->second.GetStatus().IsSuccess()) return 0;
    return found->second.GetIntValue();
}

// True when a result of the read failed because the device was lost (time-out, refused or lost
// exchange, DTM not connected).
bool DeviceLost(const ItemValueResultCollection& results)
{
    for (const auto& [name, result] : results.GetIndex()) {
        if (ReadFailed(result) && DtmLib::IsConnectionLost(result.GetStatus())) return true;
    }
    return false;
}

// The inputs of a status a picture shows. A status is shown only from what the device gave: an
// input whose read failed makes it unknown (the picture of a status that could not be read, or of
// a lost device), an input this read did not carry leaves the picture as it is (nothing is claimed
// from a read that lacks it).
class StatusInputs {
public:
    // guarded: an input read with a warning counts as 0 (as the guarded reading does); else its
    // value is taken whatever the warning bit.
    explicit StatusInputs(const ItemValueResultCollection& results, bool guarded = false)
        : m_results(results), m_guarded(guarded)
    {}

    // The input's value; 0 when it was not read.
    std::int32_t Take(const std::wstring& name)
    {
        const auto found = m_results.GetIndex().find(name);
        if (found == m_results.GetIndex().end()) {
            m_missing = true;
            return 0;
        }
        if (ReadFailed(found->second)) {
            m_failed = true;
            m_lost = m_lost || DtmLib::IsConnectionLost(found->second.GetStatus());
            return 0;
        }
        if (m_guarded && !found->second.GetStatus().IsSuccess()) return 0;
        return found->second.GetIntValue();
    }
    bool Failed() const { return m_failed; }
    bool Complete() const { return !m_failed && !m_missing; }
    // The code to show: the status computed from the inputs, the unknown status when one of them
    // failed (the lost one when the device was lost), nothing (the picture keeps its code) when one
    // was missing.
    std::optional<int> Code(int computed) const
    {
        if (m_lost) return kStatusDeviceLost;
        if (m_failed) return kStatusNotRead;
        if (m_missing) return std::nullopt;
        return computed;
    }

private:
    const ItemValueResultCollection& m_results;
    const bool m_guarded;
    bool m_failed = false;
    bool m_lost = false;
    bool m_missing = false;
};

// One run of a post-processor: the scope trace, the two guards and the services the bodies share.
class PostProcessorRun {
public:
    // scope: the scope trace's name; empty for "CWrenRev1Handlings::<class> PostProcessor".
    PostProcessorRun(DtmLib::DtmPostProcessorBase& processor, const char* className, const char* scope = nullptr)
        : m_className(className),
          m_trace(scope != nullptr ? std::string(scope)
                                   : "CWrenRev1Handlings::" + std::string(className) + " PostProcessor"),
          m_page(processor.uiBase),
          m_results(processor.results)
    {
        if (m_page == nullptr) {
            DTM_LOG_ERROR("CWrenRev1Handlings::" + m_className + " DtmUIBase Null ");
        } else if (m_results == nullptr) {
            DTM_LOG_ERROR("CWrenRev1Handlings::" + m_className + " _ItemValueCollection Null ");
        }
    }

    bool Ready() const { return m_page != nullptr && m_results != nullptr; }
    DtmUIBase& Page() const { return *m_page; }
    const ItemValueResultCollection& Results() const { return *m_results; }
    std::int32_t Plain(const std::wstring& name) const { return PlainResultValue(*m_results, name); }
    std::int32_t Guarded(const std::wstring& name) const { return GuardedResultValue(*m_results, name); }
    bool Contains(const std::wstring& name) const { return m_results->Contains(name); }

    // The page window; null (logged) when the page is no property page.
    DtmPropertyPage* Window() const
    {
        auto* window = dynamic_cast<DtmPropertyPage*>(m_page);
        if (window == nullptr) DTM_LOG_ERROR("CWrenRev1Handlings::" + m_className + " pPage is Null ");
        return window;
    }

    void Show(const wchar_t* name, bool visible) const
    {
        m_page->ShowControls(std::wstring(name), VisibleFlag(visible));
    }
    template <std::size_t N>
    void Show(const std::array<const wchar_t*, N>& names, bool visible) const
    {
        for (const wchar_t* name : names) Show(name, visible);
    }

    // Hands the value to the controls bound to the name; a page without one is logged.
    void SetValue(const wchar_t* name, const _variant_t& value) const
    {
        if (m_page->SetDtmControlValue(name, value) == FALSE)
            DTM_LOG_ERROR(m_className + "::Execute SetDtmControlValue failed");
    }

private:
    const std::string m_className;
    const DtmLib::BlockEntryLog m_trace;
    DtmUIBase* const m_page;
    const ItemValueResultCollection* const m_results;
};

_variant_t PictureCodeValue(int code)
{
    _variant_t value;
    value.vt = VT_UI1;
    value.bVal = static_cast<BYTE>(code);
    return value;
}

_variant_t StatusCodeValue(int code) { return _variant_t(code, VT_INT); }

// The device's connection to its network on the picture bound to the item: the Overview and the
// communication screens tell it by the one rule (Wren::CommunicationStatus), from the same inputs.
void ShowCommunicationStatus(const PostProcessorRun& run, const wchar_t* picture)
{
    StatusInputs inputs(run.Results());
    const std::int32_t mode = inputs.Take(L"wireless_mode");
    const std::int32_t standardized3 = inputs.Take(L"standardized_status_3");
    const auto status = static_cast<int>(Wren::CommunicationStatus(mode, standardized3));
    if (const std::optional<int> code = inputs.Code(status)) run.SetValue(picture, StatusCodeValue(*code));
}

void ShowDialogItem(DtmPropertyPage& window, int id, int command)
{
    if (const HWND item = ::GetDlgItem(window.GetSafeHwnd(), id)) ::ShowWindow(item, command);
}

void SetDialogItemTabStop(DtmPropertyPage& window, int id, bool tabStop)
{
    if (CWnd* item = window.GetDlgItem(id)) item->ModifyStyle(tabStop ? 0 : WS_TABSTOP, tabStop ? WS_TABSTOP : 0);
}

// ---- Status pictures

enum class ImageRule { Quality, QualityAndLimit, QualityAndSensorType, AlarmDirection };

struct StatusImage {
    const wchar_t* first;
    const wchar_t* second;
    ImageRule rule;
    const wchar_t* control;
};

// The code of a rule; second gives the second item, asked for only when the rule needs it.
int ImageCode(ImageRule rule, std::int32_t first, const std::function<std::int32_t()>& second)
{
    switch (rule) {
    case ImageRule::Quality: return first >= 1 && first <= 3 ? first : 0;
    case ImageRule::QualityAndLimit:
        if (first == 2) return second() == 3 ? 4 : 2;
        return first == 3 || first == 1 ? first : 0;
    case ImageRule::QualityAndSensorType:
        if (first == 3 || first == 1) return first;
        if (second() <= 128) return 4;
        return first == 2 ? 2 : 0;
    case ImageRule::AlarmDirection: return first != 0 ? 1 : 0;
    }
    return 0;
}

void RunStatusImage(DtmLib::DtmPostProcessorBase& processor, const char* className, const StatusImage& image)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    const PostProcessorRun run(processor, className);
    if (!run.Ready()) return;
    if (DeviceLost(run.Results())) {
        run.SetValue(image.control, PictureCodeValue(kStatusDeviceLost));
        return;
    }
    StatusInputs inputs(run.Results());
    const std::int32_t first = inputs.Take(image.first);
    const int computed =
        ImageCode(image.rule, first, [&] { return image.second != nullptr ? inputs.Take(image.second) : 0; });
    if (const std::optional<int> code = inputs.Code(computed)) run.SetValue(image.control, PictureCodeValue(*code));
}

constexpr StatusImage kBatteryImage{L"batteryPDQ", nullptr, ImageRule::Quality, L"imgSensorStatus0"};
constexpr StatusImage kBatteryDrilledImage{L"batteryDrilledPDQ", nullptr, ImageRule::Quality,
                                           L"imgSensorStatus0_drilled"};
constexpr StatusImage kAmbientImage{L"ambientPDQ", nullptr, ImageRule::Quality, L"imgSensorStatus1"};
constexpr StatusImage kAmbientDrilledImage{L"ambientDrilledPDQ", nullptr, ImageRule::Quality,
                                           L"imgSensorStatus1_drilled"};
constexpr StatusImage kSensorImage{L"sensor1PDQ", L"sensor1LS", ImageRule::QualityAndLimit, L"imgSensorStatus2"};
constexpr StatusImage kSensorDrilledImage{L"sensor1DrilledPDQ", L"sensor1DrilledLS", ImageRule::QualityAndLimit,
                                          L"imgSensorStatus2_drilled"};
constexpr StatusImage kCjcImage{L"cjcPDQ", L"sensor_1_type", ImageRule::QualityAndSensorType, L"imgSensorStatus3"};
constexpr StatusImage kCjcDrilledImage{L"cjcDrilledPDQ", L"sensor_1_type", ImageRule::QualityAndSensorType,
                                       L"imgSensorStatus3_drilled"};
constexpr StatusImage kRangeImage{L"PCNTRNGPDQ", L"PCNTRNGLS", ImageRule::QualityAndLimit, L"imgSensorStatus4"};
constexpr StatusImage kRangeDrilledImage{L"pcntRngDrilledPDQ", L"pcntRngDrilledLS", ImageRule::QualityAndLimit,
                                         L"imgSensorStatus4_drilled"};
constexpr StatusImage kLoAlarmImage{L"alert_7_direction", nullptr, ImageRule::AlarmDirection, L"Alert7Img"};
constexpr StatusImage kLoLoAlarmImage{L"alert_8_direction", nullptr, ImageRule::AlarmDirection, L"Alert8Img"};

// ---- Burst message variables

constexpr std::array<const wchar_t*, 8> kSlotLabels{
    L"first_variable_label", L"second_variable_label", L"third_variable_label",   L"fourth_variable_label",
    L"fifth_variable_label", L"sixth_variable_label",  L"seventh_variable_label", L"eighth_variable_label"};

constexpr int kCommandFourSlots = 33;
constexpr int kCommandEightSlots = 9;
constexpr int kNoSlotBox = 1399;
constexpr int kFourSlotBox = 1400;
constexpr int kEightSlotBox = 1398;

void RunBurstVariables(DtmLib::DtmPostProcessorBase& processor, const char* className, int message, bool broadcast)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    const PostProcessorRun run(processor, className);
    if (!run.Ready()) return;
    DtmPropertyPage* window = run.Window();
    if (window == nullptr) return;
    const std::wstring index = std::to_wstring(message);
    const std::int32_t command = run.Guarded(L"compat_burst_cmd_" + index);
    const std::size_t shown = command == kCommandFourSlots ? 4 : command == kCommandEightSlots ? 8 : 0;
    for (std::size_t slot = 0; slot < kSlotLabels.size(); ++slot) {
        const short visible = VisibleFlag(slot < shown);
        run.Page().ShowControls(L"compat_burst_vars_" + std::to_wstring(slot) + L"_" + index, visible);
        run.Page().ShowControls(kSlotLabels[slot], visible);
    }
    const auto command_of = [](bool shownBox) { return shownBox ? SW_SHOWNORMAL : SW_HIDE; };
    if (!broadcast) ShowDialogItem(*window, kNoSlotBox, command_of(shown == 0));
    ShowDialogItem(*window, kFourSlotBox, command_of(command == kCommandFourSlots));
    ShowDialogItem(*window, kEightSlotBox, command_of(command == kCommandEightSlots));
}

// ---- Wireless rows

struct WirelessRow {
    int labelId;
    int commandId;
    int buttonId;
    const wchar_t* command;
    const wchar_t* button;
    const wchar_t* label;
};

constexpr std::array<WirelessRow, 3> kWirelessRows{{
    {5035, 5037, 5041, L"compat_burst_cmd_0", L"method_view_configure_message_1", L"burst_command_number_label"},
    {5036, 5038, 5042, L"compat_burst_cmd_1", L"method_view_configure_message_2", L"compat_burst_cmd_1_label"},
    {5039, 5024, 5018, L"compat_burst_cmd_2", L"method_view_configure_message_3", L"compat_burst_cmd_2_label"},
}};
// The frames for three, one, two and no rows, in the order they are shown or hidden.
constexpr std::array<int, 4> kWirelessBoxes{1041, 1042, 1043, 1044};

int WirelessBox(int activeRows)
{
    switch (activeRows) {
    case 1: return 1042;
    case 2: return 1043;
    case 3: return 1041;
    default: return 1044;
    }
}

}  // namespace

// ---- Registration

namespace {

struct RegisteredPostProcessor {
    const wchar_t* name;
    CRuntimeClass* record;
};

const std::array<RegisteredPostProcessor, 31>& PostProcessorRecords()
{
#define WREN_RECORD(cls) \
    RegisteredPostProcessor { L## #cls, RUNTIME_CLASS(cls) }
    static const std::array<RegisteredPostProcessor, 31> records{{
        WREN_RECORD(OverviewPostProcessor),
        WREN_RECORD(SensorTwoStatusImagePostProcessor),
        WREN_RECORD(OverviewSensorTwoStatusImagePostProcessor),
        WREN_RECORD(SensorPageSensorTwoStatusImagePostProcessor),
        WREN_RECORD(WirelessPostProcessor),
        WREN_RECORD(SensorFourStatusImagePostProcessor),
        WREN_RECORD(SensorPageSensorFourStatusImagePostProcessor),
        WREN_RECORD(TerminalTemperaturePostProcessor),
        WREN_RECORD(SensorThreeStatusImagePostProcessor),
        WREN_RECORD(DeviceTemperatureSensorThreeStatusImagePostProcessor),
        WREN_RECORD(SensorOneStatusImagePostProcessor),
        WREN_RECORD(DeviceTemperatureSensorOneStatusImagePostProcessor),
        WREN_RECORD(LoLoAlarmImagePostProcessor),
        WREN_RECORD(LoAlarmImagePostProcessor),
        WREN_RECORD(SensorZeroStatusImagePostProcessor),
        WREN_RECORD(VariablesFastUpdatePostProcessor),
        WREN_RECORD(SensorDrilledTwoStatusImagePostProcessor),
        WREN_RECORD(SensorDrilledFourStatusImagePostProcessor),
        WREN_RECORD(SensorDrilledOneStatusImagePostProcessor),
        WREN_RECORD(SensorDrilledThreeStatusImagePostProcessor),
        WREN_RECORD(SensorDrilledZeroStatusImagePostProcessor),
        WREN_RECORD(TrendsPostProcessor),
        WREN_RECORD(CommunicationStatusPostProcessor),
        WREN_RECORD(ProcessSensorPostProcessor),
        WREN_RECORD(CalibrateSensorTypePostProcessor),
        WREN_RECORD(ShowMsgOneBurstVariablesPostProcessor),
        WREN_RECORD(ShowMsgTwoBurstVariablesPostProcessor),
        WREN_RECORD(ShowMsgThreeBurstVariablesPostProcessor),
        WREN_RECORD(ShowMsgOneBurstVariablesBrodCastPostProcessor),
        WREN_RECORD(ShowMsgTwoBurstVariablesBrodCastPostProcessor),
        WREN_RECORD(ShowMsgThreeBurstVariablesBrodCastPostProcessor),
    }};
#undef WREN_RECORD
    return records;
}

}  // namespace

CRuntimeClass* WrenRev1PostProcessorClass(const std::wstring& name)
{
    for (const RegisteredPostProcessor& entry : PostProcessorRecords())
        if (name == entry.name) return entry.record;
    return nullptr;
}

void RegisterWrenRev1PostProcessors(DtmLib::DtmGui& gui, DtmLib::PostProcessorSet set)
{
    for (const std::wstring& name : DtmLib::PostProcessorNames(set)) {
        CRuntimeClass* record = WrenRev1PostProcessorClass(name);
        if (record == nullptr) {
            DTM_LOG_ERROR(L"CWrenRev1Handlings::RegisterPostProcessors no class " + name);
            continue;
        }
        gui.RegisterPostProcessor(name, record);
    }
}

// ---- Status pictures

#define WREN_STATUS_IMAGE(cls, image)                      \
    IMPLEMENT_DYNCREATE(cls, DtmLib::DtmPostProcessorBase) \
    void cls::Execute() { RunStatusImage(*this, #cls, image); }

WREN_STATUS_IMAGE(SensorZeroStatusImagePostProcessor, kBatteryImage)
WREN_STATUS_IMAGE(SensorDrilledZeroStatusImagePostProcessor, kBatteryDrilledImage)
WREN_STATUS_IMAGE(SensorOneStatusImagePostProcessor, kAmbientImage)
WREN_STATUS_IMAGE(DeviceTemperatureSensorOneStatusImagePostProcessor, kAmbientImage)
WREN_STATUS_IMAGE(SensorDrilledOneStatusImagePostProcessor, kAmbientDrilledImage)
WREN_STATUS_IMAGE(SensorTwoStatusImagePostProcessor, kSensorImage)
WREN_STATUS_IMAGE(OverviewSensorTwoStatusImagePostProcessor, kSensorImage)
WREN_STATUS_IMAGE(SensorPageSensorTwoStatusImagePostProcessor, kSensorImage)
WREN_STATUS_IMAGE(SensorDrilledTwoStatusImagePostProcessor, kSensorDrilledImage)
WREN_STATUS_IMAGE(SensorThreeStatusImagePostProcessor, kCjcImage)
WREN_STATUS_IMAGE(DeviceTemperatureSensorThreeStatusImagePostProcessor, kCjcImage)
WREN_STATUS_IMAGE(SensorDrilledThreeStatusImagePostProcessor, kCjcDrilledImage)
WREN_STATUS_IMAGE(SensorFourStatusImagePostProcessor, kRangeImage)
WREN_STATUS_IMAGE(SensorPageSensorFourStatusImagePostProcessor, kRangeImage)
WREN_STATUS_IMAGE(SensorDrilledFourStatusImagePostProcessor, kRangeDrilledImage)
WREN_STATUS_IMAGE(LoAlarmImagePostProcessor, kLoAlarmImage)
WREN_STATUS_IMAGE(LoLoAlarmImagePostProcessor, kLoLoAlarmImage)

#undef WREN_STATUS_IMAGE

// ---- Overview

IMPLEMENT_DYNCREATE(OverviewPostProcessor, DtmLib::DtmPostProcessorBase)

namespace {

constexpr std::array<int, 3> kOverviewPeriodBoxes = {5011, 5012, 5013};
// What a period box shows whole: "0.00003125", the shortest period, in full.
constexpr std::size_t kOverviewPeriodChars = 10;

// Shows the period box of the message that publishes (none when periods holds no flag), the seconds
// label beside it and the update-rate label with the text of the key.
void ShowOverviewUpdateRate(const PostProcessorRun& run, const std::array<bool, 3>& periods, const wchar_t* labelKey)
{
    const bool seconds = periods[0] || periods[1] || periods[2];
    run.Show(L"compat_update_per_0", periods[0]);
    run.Show(L"compat_update_per_1", periods[1]);
    run.Show(L"compat_update_per_2", periods[2]);
    // The three boxes share one place: a hidden data control hides what it draws, not its window,
    // which would cover the box shown.
    if (auto* window = dynamic_cast<DtmPropertyPage*>(&run.Page())) {
        for (std::size_t message = 0; message < periods.size(); ++message)
            ShowDialogItem(*window, kOverviewPeriodBoxes[message], ShowCommandOf(periods[message]));
    }
    run.Show(L"Second_label", seconds);
    (void)run.Page().SetDtmDataControlName(5010, labelKey);
    run.Show(L"update_rate_label", true);
}

}  // namespace

void OverviewPostProcessor::Execute()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    const PostProcessorRun run(*this, "OverviewPostProcessor", "OverviewPostProcessor::Execute");
    if (!run.Ready()) return;

    // A read that lost the device tells so on every status picture and shows no update rate.
    if (DeviceLost(run.Results())) {
        for (const wchar_t* picture : {L"DEVICE_STATUS", L"COMMUNICATION_STATUS", L"SIMULATION_STATUS"}) {
            if (run.Page().SetDtmControlValue(picture, StatusCodeValue(kStatusDeviceLost)) == FALSE)
                DTM_LOG_ERROR("OverviewPostProcessor::Execute SetDtmControlValue failed");
        }
        run.Show(L"SIMULATION_STATUS", true);
        ShowOverviewUpdateRate(run, {}, L"update_rate_not_read_label");
        return;
    }

    StatusInputs deviceInputs(run.Results());
    const std::int32_t d0 = deviceInputs.Take(L"device_specific_status_0");
    const std::int32_t d1 = deviceInputs.Take(L"device_specific_status_1");
    const std::int32_t d2 = deviceInputs.Take(L"device_specific_status_2");
    const std::int32_t d3 = deviceInputs.Take(L"device_specific_status_3");
    const std::int32_t d5 = deviceInputs.Take(L"device_specific_status_5");
    const std::int32_t e = deviceInputs.Take(L"extended_fld_device_status");
    const std::int32_t s0 = deviceInputs.Take(L"standardized_status_0");
    int device = 0;
    if ((d0 & 0x08) || (s0 & 0x06) || (d3 & 0x0C) || (d3 & 0x80) || (d1 & 0x82) || (e & 0x04)) {
        device = 1;
    } else if ((d3 & 0x20) || (s0 & 0x20) || (d3 & 0x02) || (s0 & 0x10)) {
        device = 2;
    } else if ((d0 & 0x04) || (d2 & 0x40) || (s0 & 0x01) || (d5 & 0xF0)) {
        device = 3;
    }
    if (const std::optional<int> code = deviceInputs.Code(device)) {
        if (run.Page().SetDtmControlValue(L"DEVICE_STATUS", StatusCodeValue(*code)) == FALSE)
            DTM_LOG_ERROR("OverviewPostProcessor::Execute SetDtmControlValue failed");
    }

    ShowCommunicationStatus(run, L"COMMUNICATION_STATUS");

    // The simulation picture shows while the device reports simulation, and as not read when its
    // status byte could not be read.
    StatusInputs simulationInputs(run.Results());
    const bool simulating = (simulationInputs.Take(L"standardized_status_0") & 0x01) != 0;
    if (const std::optional<int> code = simulationInputs.Code(simulating ? 1 : 0)) {
        if (*code != 0) (void)run.Page().SetDtmControlValue(L"SIMULATION_STATUS", StatusCodeValue(*code));
        run.Show(L"SIMULATION_STATUS", *code != 0);
    }

    // The update period of the first message that publishes with command 9 or 178. A mode or
    // command that could not be read before one is found leaves the rate unknown.
    StatusInputs rateInputs(run.Results());
    std::array<bool, 3> periods{};
    const wchar_t* labelKey = L"update_rate_unknown_label";
    for (std::size_t message = 0; message < periods.size() && rateInputs.Complete(); ++message) {
        const std::wstring index = std::to_wstring(message);
        const std::int32_t mode = rateInputs.Take(L"compat_burst_mode_" + index);
        const std::int32_t command = mode != 0 ? rateInputs.Take(L"compat_burst_cmd_" + index) : 0;
        if (rateInputs.Complete() && mode != 0 && (command == 9 || command == 178)) {
            periods[message] = true;
            labelKey = L"update_rate_label";
            break;
        }
    }
    // The device holds the periods in 1/32 ms; the boxes stand beside the seconds label and show
    // the seconds without an exponent, rounded where they are longer than the box.
    Wren::ShowPeriodsInSeconds(*results, kOverviewPeriodChars);
    if (rateInputs.Failed()) {
        ShowOverviewUpdateRate(run, {}, L"update_rate_not_read_label");
    } else if (rateInputs.Complete()) {
        ShowOverviewUpdateRate(run, periods, labelKey);
    }
}

// ---- Calibration screens

IMPLEMENT_DYNCREATE(CalibrateSensorTypePostProcessor, DtmLib::DtmPostProcessorBase)

void CalibrateSensorTypePostProcessor::Execute()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    const PostProcessorRun run(*this, "CalibrateSensorTypePostProcessor");
    if (!run.Ready()) return;
    DtmPropertyPage* window = run.Window();
    if (window == nullptr) return;
    const std::int32_t connection = run.Guarded(L"sensor_1_connection");
    const std::int32_t type = run.Guarded(L"sensor_1_type");
    const bool offset = connection == 2 && type < 128;
    run.Show(std::array{L"rtd_2_wire_offset_label", L"sensor_1_two_wire_offset", L"ohms_label_two_wire"}, offset);
    SetDialogItemTabStop(*window, 4003, offset);
}

// ---- Wireless

IMPLEMENT_DYNCREATE(WirelessPostProcessor, DtmLib::DtmPostProcessorBase)

void WirelessPostProcessor::Execute()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    const PostProcessorRun run(*this, "WirelessPostProcessor");
    if (!run.Ready()) return;
    DtmPropertyPage* window = run.Window();
    if (window == nullptr) return;
    if (::GetDlgItem(window->GetSafeHwnd(), kWirelessBoxes[0]) == nullptr) {
        DTM_LOG_ERROR("CWrenRev1Handlings::WirelessPostProcessor GetDlgItem is failed ");
        return;
    }
    bool complete = true;
    for (const WirelessRow& row : kWirelessRows) {
        complete = run.Page().GetDtmControlFromID(row.labelId) && complete;
        complete = run.Page().GetDtmControlFromID(row.commandId) && complete;
    }
    // A message button starts a method made for its data mode (online: it needs the device): it is
    // enabled only in that mode, and only where the mode can be told when it is made for one.
    bool online = false;
    const bool modeKnown = run.Page().GetOnlineDataMode(&online) == S_OK;
    for (const WirelessRow& row : kWirelessRows) {
        const CComPtr<IDtmControl> button = run.Page().GetDtmControlFromID(row.buttonId);
        if (!button) {
            complete = false;
            continue;
        }
        LONG dataMode = kDataModeOnlineOffline;
        if (FAILED(button->get_DataMode(&dataMode))) dataMode = kDataModeOnlineOffline;
        const bool usable =
            dataMode == kDataModeOnlineOffline || (modeKnown && !DtmUIBase::IsOutOfDataMode(dataMode, online));
        button->put_Enable(usable ? VARIANT_TRUE : VARIANT_FALSE);
    }
    if (!complete) {
        DTM_LOG_ERROR("CWrenRev1Handlings::WirelessPostProcessor GetDtmControlFromID is failed ");
        return;
    }

    // A row shows for a message on the wireless link, and for one whose mode could not be read.
    const std::array<bool, 3> active = ShownBurstRows(run.Results());
    int activeRows = 0;
    for (const bool shown : active) activeRows += shown ? 1 : 0;
    const int box = WirelessBox(activeRows);
    for (std::size_t row = 0; row < kWirelessRows.size(); ++row)
        SetDialogItemTabStop(*window, kWirelessRows[row].buttonId, active[row]);
    for (std::size_t row = 0; row < kWirelessRows.size(); ++row) run.Show(kWirelessRows[row].command, active[row]);
    for (std::size_t row = 0; row < kWirelessRows.size(); ++row) run.Show(kWirelessRows[row].button, active[row]);
    const auto showBoxes = [&] {
        for (int id : kWirelessBoxes) ShowDialogItem(*window, id, ShowCommandOf(id == box));
    };
    const auto showLabels = [&] {
        for (std::size_t row = 0; row < kWirelessRows.size(); ++row) run.Show(kWirelessRows[row].label, active[row]);
    };
    if (activeRows == 0) {
        showLabels();
        showBoxes();
    } else {
        showBoxes();
        showLabels();
    }
}

// ---- Burst message variables

#define WREN_BURST_VARIABLES(cls, message, broadcast)      \
    IMPLEMENT_DYNCREATE(cls, DtmLib::DtmPostProcessorBase) \
    void cls::Execute() { RunBurstVariables(*this, #cls, message, broadcast); }

WREN_BURST_VARIABLES(ShowMsgOneBurstVariablesPostProcessor, 0, false)
WREN_BURST_VARIABLES(ShowMsgTwoBurstVariablesPostProcessor, 1, false)
WREN_BURST_VARIABLES(ShowMsgThreeBurstVariablesPostProcessor, 2, false)
WREN_BURST_VARIABLES(ShowMsgOneBurstVariablesBrodCastPostProcessor, 0, true)
WREN_BURST_VARIABLES(ShowMsgTwoBurstVariablesBrodCastPostProcessor, 1, true)
WREN_BURST_VARIABLES(ShowMsgThreeBurstVariablesBrodCastPostProcessor, 2, true)

#undef WREN_BURST_VARIABLES

// ---- Terminal temperature

IMPLEMENT_DYNCREATE(TerminalTemperaturePostProcessor, DtmLib::DtmPostProcessorBase)

void TerminalTemperaturePostProcessor::Execute()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    const PostProcessorRun run(*this, "TerminalTemperaturePostProcessor");
    if (!run.Ready()) return;
    DtmPropertyPage* window = run.Window();
    if (window == nullptr) return;
    const std::int32_t type = run.Guarded(L"sensor_1_type");
    const bool visible = type > 128 && type != 250;
    for (int id : {1053, 1054, 1050, 1052}) ShowDialogItem(*window, id, ShowCommandOf(visible));
    run.Show(
        std::array{L"units_label", L"cjc_digital_units", L"maximum_label", L"cjc_upper_sensor_limit", L"minimum_label",
                   L"cjc_lower_sensor_limit", L"terminal_temperature_label", L"cjc_digital_value", L"imgSensorStatus3"},
        visible);
}

// ---- Fast update of the variable screens

IMPLEMENT_DYNCREATE(VariablesFastUpdatePostProcessor, DtmLib::DtmPostProcessorBase)

void VariablesFastUpdatePostProcessor::Execute()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    const PostProcessorRun run(*this, "VariablesFastUpdatePostProcessor");
    if (!run.Ready()) return;
    DtmPropertyPage* window = run.Window();
    if (window == nullptr) return;
    const std::int32_t physical = run.Guarded(L"physical_signaling_code");
    const std::int32_t status = run.Guarded(L"device_specific_status_2_drilled");
    const bool fastUpdate = physical == 4;
    if (fastUpdate)
        (void)run.Page().SetDtmDataControlName(9003, (status & 0x80) ? L"time_stamp_drilled" : L"time_stamp");
    run.Show(std::array{L"last_update_time_label", L"time_stamp", L"time_stamp_drilled",
                        L"enter_fast_update_mode_label", L"device_specific_status_2_drilled_0X80"},
             fastUpdate);
    ShowDialogItem(*window, 4238, ShowCommandOf(fastUpdate));
}

// ---- Trends

IMPLEMENT_DYNCREATE(TrendsPostProcessor, DtmLib::DtmPostProcessorBase)

void TrendsPostProcessor::Execute()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    const PostProcessorRun run(*this, "TrendsPostProcessor");
    if (!run.Ready() || !run.Contains(L"trend_control")) return;
    constexpr std::array settings{L"trend_device_variable_code", L"sample_interval_label", L"SECOND_OVERVIEW_LABEL",
                                  L"trend_sample_interval", L"view_data_history_label"};
    const DtmLib::ItemValueResult& control = run.Results().GetIndex().at(L"trend_control");
    if (!ReadFailed(control) && control.GetIntValue() != 0) {
        (void)run.Page().SetDtmDataControlName(5047, L"device_variable_label");
        run.Show(L"device_variable_label", true);
        run.Show(settings, true);
        return;
    }
    // Not configured, or not known: the label says which, never that history is off when the
    // device did not tell.
    const wchar_t* notice = ReadFailed(control) ? L"data_history_not_read_label" : L"data_history_not_configured_label";
    (void)run.Page().SetDtmDataControlName(5047, notice);
    run.Show(notice, true);
    run.Show(settings, false);
}

// ---- Communication status

IMPLEMENT_DYNCREATE(CommunicationStatusPostProcessor, DtmLib::DtmPostProcessorBase)

void CommunicationStatusPostProcessor::Execute()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    const PostProcessorRun run(*this, "CommunicationStatusPostProcessor");
    if (!run.Ready()) return;
    if (DeviceLost(run.Results())) {
        run.SetValue(L"comm_status", StatusCodeValue(kStatusDeviceLost));
        return;
    }
    ShowCommunicationStatus(run, L"comm_status");
}

// ---- Sensor screen

IMPLEMENT_DYNCREATE(ProcessSensorPostProcessor, DtmLib::DtmPostProcessorBase)

void ProcessSensorPostProcessor::Execute()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    const PostProcessorRun run(*this, "ProcessSensorPostProcessor");
    if (!run.Ready()) return;
    if (!run.Contains(L"sensor_1_type") && !run.Contains(L"sensor_1_connection")) return;
    DtmPropertyPage* window = run.Window();
    if (window == nullptr) return;
    const std::int32_t type = run.Plain(L"sensor_1_type");
    const std::int32_t connection = run.Plain(L"sensor_1_connection");
    const bool offset = connection == 2 && type < 128;
    run.Show(std::array{L"rtd_2_wire_offset_label", L"sensor_1_two_wire_offset", L"ohms_label_two_wire"}, offset);
    SetDialogItemTabStop(*window, 5015, offset);
    ShowDialogItem(*window, 1049, ShowCommandOf(offset));
    ShowDialogItem(*window, 1050, ShowCommandOf(!offset));
}
