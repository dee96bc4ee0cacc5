#pragma once
// The page graph of the sensor trim (methods 860 lower, 880 upper) and the sensor calibration
// (method 907): the names the pages share, the choices that depend on the device's sensor, and
// the table of page transitions that the pages follow and the tests walk.
//
//   const TrimEdge* edge = FindTrimEdge(L"LowerSensorChoicePage", kEventAccept, TrimBranch::Trim);
//   // edge->step == TrimStep::Page, edge->page == L"MethodCompletePage"
//
// Any thread (constant data and pure functions).

#include <cstddef>
#include <optional>
#include <string>

namespace Wren::Trim {

// ---- Method values
inline constexpr wchar_t kMethodType[] = L"MethodType";
inline constexpr wchar_t kTrimType[] = L"TrimType";
inline constexpr wchar_t kTrimTimerStatus[] = L"trim_timer_status";
inline constexpr wchar_t kLowerTrim[] = L"lower_trim";
inline constexpr wchar_t kUpperTrim[] = L"upper_trim";
inline constexpr wchar_t kCalibration[] = L"Calibration";

// ---- Data items
inline constexpr wchar_t kDeviceSpecificStatus0[] = L"device_specific_status_0";
inline constexpr wchar_t kSensorType[] = L"sensor_1_type";
inline constexpr wchar_t kSensorConnection[] = L"sensor_1_connection";
inline constexpr wchar_t kLowerSensorLimit[] = L"sensor1_lower_sensor_limit";
inline constexpr wchar_t kUpperSensorLimit[] = L"sensor1_upper_sensor_limit";
inline constexpr wchar_t kTwoWireOffset[] = L"sensor_1_two_wire_offset";
inline constexpr wchar_t kCalibratorMode161[] = L"calibrator_mode_161";
inline constexpr wchar_t kLowerTrimPoint[] = L"sensor_1_lower_trim_point_value";
inline constexpr wchar_t kUpperTrimPoint[] = L"sensor_1_upper_trim_point_value";
inline constexpr wchar_t kTimeIntervalSetup[] = L"time_interval_setup";
inline constexpr wchar_t kCalibratorMode[] = L"calibrator_mode";
inline constexpr wchar_t kSensorPdq[] = L"sensor1PDQ_LS_DFS";
inline constexpr wchar_t kDrilledValue[] = L"sensor1Drilled_value";
inline constexpr wchar_t kDrilledUnits[] = L"sensor1Drilled_units";
inline constexpr wchar_t kDigitalValue[] = L"sensor1_digital_value";
inline constexpr wchar_t kDigitalUnits[] = L"sensor1_digital_units";
inline constexpr wchar_t kTrimUnits[] = L"sensor_1_trim_units";
inline constexpr wchar_t kTrimUnitsLocal[] = L"sensor_1_trim_units_local";
inline constexpr wchar_t kTrimPointSupported[] = L"sensor_trim_point_supported";
inline constexpr wchar_t kTrimPoint[] = L"sensor_1_trim_point";
inline constexpr wchar_t kTrimUnits80[] = L"sensor_1_trim_units_80";
inline constexpr wchar_t kLowerTrimPoint80[] = L"sensor_1_lower_trim_point_value_80";
inline constexpr wchar_t kUpperTrimPoint80[] = L"sensor_1_upper_trim_point_value_80";
inline constexpr wchar_t kDrilledStatus3[] = L"standardized_status_3_drilled";
inline constexpr wchar_t kTrimCode[] = L"device_variable_trim_code";
inline constexpr wchar_t kUnitsToRestore[] = L"sensor1_digital_units_upper_lower_trim";

// Item values the pages write.
inline constexpr int kHighPowerRefreshOn = 600;
inline constexpr int kCalibratorModeOn = 1;
inline constexpr int kRevertToFactoryTrim = 2;
inline constexpr int kTwoWireConnection = 2;
inline constexpr int kSensorNotUsed = 250;
inline constexpr int kMillivoltSensor = 128;
// The device status bit of a device malfunction.
inline constexpr int kDeviceMalfunction = 0x80;

// ---- Pages
inline constexpr wchar_t kAbortingDeviceStatus[] = L"AbortingDeviceStatus";
inline constexpr wchar_t kWriteLockEnabled[] = L"WriteLockEnabled";
inline constexpr wchar_t kHartLockEnabled[] = L"HartLockEnabled";
inline constexpr wchar_t kDtmMethodMessage[] = L"DtmMethodMessage";
inline constexpr wchar_t kHartLockMessage[] = L"HartLockMessage";
inline constexpr wchar_t kAbortingSensor1Configured[] = L"AbortingSensor1Configured";
inline constexpr wchar_t kSensorConnection2WOffset0Ohms[] = L"SensorConnection2WOffset0Ohms";
inline constexpr wchar_t kLoopToManualWarning[] = L"LoopToManualWarning";
inline constexpr wchar_t kLoopToManualWarningMessage[] = L"LoopToManualWarningMessage";
inline constexpr wchar_t kSelectCalibrationType[] = L"SelectCalibrationType";
inline constexpr wchar_t kSelectLowerOrUpperTrim[] = L"SelectLowerOrUpperTrim";
inline constexpr wchar_t kEnterTwoWireOffsetValue[] = L"EnterTwoWireOffsetValue";
inline constexpr wchar_t kParameterNotApplicable[] = L"ParameterNotApplicable";
inline constexpr wchar_t kTwoWireOffsetValueOutOfRange[] = L"TwoWireOffsetValueOutOfRange";
inline constexpr wchar_t kWarnAffectLowerSensor[] = L"WarnAffectLowerSensor";
inline constexpr wchar_t kActiveCalibratorsRequire[] = L"ActiveCalibratorsRequire";
inline constexpr wchar_t kActiveCalibratorsRequireLowerSensor[] = L"ActiveCalibratorsRequireLowerSensor";
inline constexpr wchar_t kApplyInputBetweenPrevious[] = L"ApplyInputBetweenPrevious";
inline constexpr wchar_t kUnitOhm[] = L"SelectCalibrationUnitOhm";
inline constexpr wchar_t kUnitMV[] = L"SelectCalibrationUnitMV";
inline constexpr wchar_t kUnitNotUsed[] = L"SelectCalibrationUnitNotUsed";
inline constexpr wchar_t kUnitMinOhm[] = L"SelectCalibrationUnitMinOhm";
inline constexpr wchar_t kUnitMaxOhm[] = L"SelectCalibrationUnitMaxOhm";
inline constexpr wchar_t kEnterAppliedCalibration[] = L"EnterAppliedCalibration";
inline constexpr wchar_t kDisplayResponse82Command[] = L"DisplayResponse82Command";
inline constexpr wchar_t kPerformingLowerSensor[] = L"PerformingLowerSensor";
inline constexpr wchar_t kPerformingUpperSensor[] = L"PerformingupperSensor";
inline constexpr wchar_t kAdjustedReading[] = L"AdjustedReading";
inline constexpr wchar_t kAbortAMSensor1Trim[] = L"AbortAMSensor1Trim";
inline constexpr wchar_t kAbortHighPowerRefreshDisabling[] = L"AbortHighPowerRefreshDisabling";
inline constexpr wchar_t kAbortActiveCalibratorDisabling[] = L"AbortActiveCalibratorDisabling";
inline constexpr wchar_t kRevertSensorUnits[] = L"RevertSensorUnits";
inline constexpr wchar_t kMethodCompletePage[] = L"MethodCompletePage";

// ---- Text keys used as formats
inline constexpr wchar_t kTwoWireOffsetText[] = L"snsr_conn_2w_offset_0_ohms_label1";
inline constexpr wchar_t kApplyInputText[] = L"apply_input_between_previous_label1";
inline constexpr wchar_t kAdjustedReadingText[] = L"adjusted_reading_label";
inline constexpr wchar_t kAdjustedReadingNanText[] = L"adjusted_reading_label_NAN_label";
inline constexpr wchar_t kAdjustedReadingNotReadText[] = L"adjusted_reading_not_read_text";
inline constexpr wchar_t kAdjustedReadingAgainText[] = L"adjusted_reading_read_again_text";
// The revert the device refused; its field is the description of the device's answer.
inline constexpr wchar_t kRevertRefusedText[] = L"trim_revert_refused_text";
inline constexpr wchar_t kRevertedText[] = L"trim_reverted_text";
inline constexpr wchar_t kTrimPointStaysText[] = L"trim_point_stays_text";
inline constexpr wchar_t kSettingLeftOnText[] = L"trim_setting_left_on_text";
inline constexpr wchar_t kFastUpdateEndedText[] = L"fast_update_ended_by_method_text";
inline constexpr wchar_t kValueOutOfRangeText[] = L"trim_value_out_of_range_text";
inline constexpr wchar_t kRangeNotReadText[] = L"trim_range_not_read_text";
// Reads whose failure ends the method naming them (nothing is chosen on a value not read): the
// sensor's type, connection and limits at the start of a trim, its trim data, the sensor type that
// chooses the unit page, the type and connection that the lead correction depends on.
inline constexpr wchar_t kSensorNotReadText[] = L"trim_sensor_not_read_text";
inline constexpr wchar_t kTrimDataNotReadText[] = L"trim_data_not_read_text";
inline constexpr wchar_t kSensorTypeNotReadText[] = L"trim_sensor_type_not_read_text";
inline constexpr wchar_t kApplyInputNotReadText[] = L"trim_apply_input_not_read_text";
inline constexpr wchar_t kTrimUnitNotReadText[] = L"trim_unit_not_read_text";
inline constexpr wchar_t kLeadCorrectionNotReadText[] = L"trim_lead_correction_not_read_text";
// Method values: what a cancel now leaves in the device, in words (empty: nothing).
inline constexpr wchar_t kTrimStays[] = L"_trimStays";
// The words that the trim switched high power refresh (fast update) off at its end: a fast update
// switched on before the method (it cannot be read) ended with it.
inline constexpr wchar_t kFastUpdateEnded[] = L"_fastUpdateEnded";
inline constexpr wchar_t kSettingsLeftOn[] = L"_settingsLeftOn";

// A temperature from one units code to another (32 degC, 33 degF, 34 degR, 35 Kelvin); false for
// a code that is no temperature.
bool ConvertTemperature(double value, int fromUnits, int toUnits, double* converted);

// ---- The method a wizard runs
struct TrimMethod {
    const wchar_t* methodType;
    int trimType;  // 0: chosen later (calibration)
};
// 860 lower trim, 880 upper trim, 907 calibration; nothing for any other identifier.
std::optional<TrimMethod> TrimMethodFor(int methodId);

// ---- Choices that depend on the sensor
// The calibration-unit page of the sensor type (read: a type not read chooses none).
const wchar_t* CalibrationUnitPageFor(int sensorType);
// A 2-wire sensor below 128 whose lead offset is not 0 (a not-a-number offset is not 0).
bool NeedsZeroTwoWireOffset(int connection, int sensorType, double offset, bool offsetIsNan);
// The 2-wire lead correction applies to a 2-wire sensor below 128.
bool TwoWireCorrectionApplies(int connection, int sensorType);
// Offsets from 0 to 100 ohm, both included.
bool TwoWireOffsetInRange(float offset);
// The trim point that the applied value trims: 1 lower, 2 upper, 0 for an unknown method type.
int TrimPointCode(const std::wstring& methodType, int trimType);
// The page that waits for the trim: upper for trim type 2, else lower.
const wchar_t* PerformingPageFor(int trimType);
// The trim point shown while the input is applied.
const wchar_t* TrimPointItemFor(const std::wstring& methodType);

// ---- The page transitions
enum class TrimBranch { Any, Trim, Calibration };
enum class TrimStep {
    Page,              // activate `page`
    NextPage,          // the page's configured next page
    ApplyInput,        // high power refresh on, then "ApplyInputBetweenPrevious" with its message
    HighPowerRefresh,  // high power refresh on, then the calibration-unit page of the sensor type
    UnitPage,          // the calibration-unit page of the sensor type
};

// Events: the choice (radio button) of a page, or the condition the page tests.
inline constexpr wchar_t kEventNext[] = L"Next";
inline constexpr wchar_t kEventContinueAsIs[] = L"Continue as is";
inline constexpr wchar_t kEventAbortToChange[] = L"Abort (to change)";
inline constexpr wchar_t kEventCalibrateSensor[] = L"Calibrate sensor";
inline constexpr wchar_t kEventResetFactory[] = L"Reset Factory Calibration";
inline constexpr wchar_t kEventLeadCorrection[] = L"Set 2-wire sensor lead correction";
inline constexpr wchar_t kEventSensorNotUsed[] = L"sensor type 250";
inline constexpr wchar_t kEventNotApplicable[] = L"not a 2-wire sensor below 128";
inline constexpr wchar_t kEventLowerTrim[] = L"Lower Sensor Trim";
inline constexpr wchar_t kEventUpperTrim[] = L"Upper Sensor Trim";
inline constexpr wchar_t kEventExit[] = L"Exit";
inline constexpr wchar_t kEventOffsetWritten[] = L"offset written";
inline constexpr wchar_t kEventOffsetOutOfRange[] = L"offset outside 0 to 100";
inline constexpr wchar_t kEventCalibratorOff[] = L"calibrator mode 0";
inline constexpr wchar_t kEventCalibratorOn[] = L"calibrator mode on";
inline constexpr wchar_t kEventYes[] = L"Yes - Configure steady sensor current drive.";
inline constexpr wchar_t kEventNo[] = L"No - Keep current sensor drive.";
inline constexpr wchar_t kEventTrimRefused[] = L"trim write refused";
inline constexpr wchar_t kEventTrimWritten[] = L"trim written";
inline constexpr wchar_t kEventAccept[] = L"Accept new calibration";
inline constexpr wchar_t kEventRecalibrate[] = L"Re-calibrate";
inline constexpr wchar_t kEventRevert[] = L"Revert to factory calibration";
inline constexpr wchar_t kEventReverted[] = L"trim reverted";

struct TrimEdge {
    const wchar_t* from;
    const wchar_t* event;
    TrimBranch branch;
    TrimStep step;
    const wchar_t* page;  // for TrimStep::Page
};

// The whole table, in the order of the flow.
extern const TrimEdge kTrimPageGraph[];
extern const std::size_t kTrimPageGraphSize;

// The edge of the page and event for the branch ("Calibration" or a trim); an Any row serves
// both. Null when the table has none.
const TrimEdge* FindTrimEdge(const std::wstring& from, const std::wstring& event, TrimBranch branch);
TrimBranch BranchOf(const std::wstring& methodType);

}  // namespace Wren::Trim
