/*
 * Holds the routes between the trim pages as one constant table, next to the pure decisions that
 * depend on method, sensor type and connection. A page calls FindTrimEdge with its name, an event
 * and a branch, then acts on the row it gets. TrimMethodFor turns a method id into a method type,
 * and BranchOf turns that into the branch. Nothing here reads the device, so callers must pass
 * values already read.
 */
#include "device/methods/trim/TrimGraph.h"

#include <iterator>

namespace Wren::Trim {

namespace {

constexpr TrimBranch kAny = TrimBranch::Any;
constexpr TrimBranch kTrim = TrimBranch::Trim;
constexpr TrimBranch kCal = TrimBranch::Calibration;

}  // namespace

// The first matching row wins, so an Any row and a branch row for the same page and event would
// compete, and the earlier one would hide the other. The page column is null unless the step is
// Page. The choice pages pass their names to their constructors as literals, which must equal the
// ones here, or the lookup finds nothing.
const TrimEdge kTrimPageGraph[] = {
    // Entry of the trim methods.
    {kSensorConnection2WOffset0Ohms, kEventContinueAsIs, kTrim, TrimStep::NextPage, nullptr},
    {kSensorConnection2WOffset0Ohms, kEventAbortToChange, kTrim, TrimStep::Page, kMethodCompletePage},
    // Entry of the calibration method.
    {kSelectCalibrationType, kEventCalibrateSensor, kCal, TrimStep::Page, kSelectLowerOrUpperTrim},
    {kSelectCalibrationType, kEventSensorNotUsed, kCal, TrimStep::Page, kAbortingSensor1Configured},
    {kSelectCalibrationType, kEventResetFactory, kCal, TrimStep::Page, kLoopToManualWarningMessage},
    {kSelectCalibrationType, kEventLeadCorrection, kCal, TrimStep::Page, kEnterTwoWireOffsetValue},
    {kSelectCalibrationType, kEventNotApplicable, kCal, TrimStep::Page, kParameterNotApplicable},
    {kEnterTwoWireOffsetValue, kEventOffsetWritten, kCal, TrimStep::Page, kMethodCompletePage},
    {kEnterTwoWireOffsetValue, kEventOffsetOutOfRange, kCal, TrimStep::Page, kTwoWireOffsetValueOutOfRange},
    {kSelectLowerOrUpperTrim, kEventLowerTrim, kCal, TrimStep::Page, kLoopToManualWarning},
    {kSelectLowerOrUpperTrim, kEventUpperTrim, kCal, TrimStep::Page, kLoopToManualWarning},
    {kSelectLowerOrUpperTrim, kEventExit, kCal, TrimStep::Page, kMethodCompletePage},
    // Common trim body.
    {kWarnAffectLowerSensor, kEventCalibratorOff, kAny, TrimStep::Page, kActiveCalibratorsRequireLowerSensor},
    {kWarnAffectLowerSensor, kEventCalibratorOn, kCal, TrimStep::HighPowerRefresh, nullptr},
    {kWarnAffectLowerSensor, kEventCalibratorOn, kTrim, TrimStep::ApplyInput, nullptr},
    {kActiveCalibratorsRequireLowerSensor, kEventYes, kCal, TrimStep::HighPowerRefresh, nullptr},
    {kActiveCalibratorsRequireLowerSensor, kEventYes, kTrim, TrimStep::ApplyInput, nullptr},
    {kActiveCalibratorsRequireLowerSensor, kEventNo, kCal, TrimStep::HighPowerRefresh, nullptr},
    {kActiveCalibratorsRequireLowerSensor, kEventNo, kTrim, TrimStep::ApplyInput, nullptr},
    {kActiveCalibratorsRequire, kEventYes, kAny, TrimStep::HighPowerRefresh, nullptr},
    {kActiveCalibratorsRequire, kEventNo, kAny, TrimStep::HighPowerRefresh, nullptr},
    {kApplyInputBetweenPrevious, kEventNext, kAny, TrimStep::UnitPage, nullptr},
    {kUnitOhm, kEventNext, kAny, TrimStep::Page, kEnterAppliedCalibration},
    {kUnitMV, kEventNext, kAny, TrimStep::Page, kEnterAppliedCalibration},
    {kUnitNotUsed, kEventNext, kAny, TrimStep::Page, kEnterAppliedCalibration},
    {kUnitMinOhm, kEventNext, kAny, TrimStep::Page, kEnterAppliedCalibration},
    {kUnitMaxOhm, kEventNext, kAny, TrimStep::Page, kEnterAppliedCalibration},
    {kEnterAppliedCalibration, kEventTrimRefused, kAny, TrimStep::Page, kDisplayResponse82Command},
    {kDisplayResponse82Command, kEventNext, kAny, TrimStep::Page, kEnterAppliedCalibration},
    {kPerformingLowerSensor, kEventNext, kAny, TrimStep::Page, kAdjustedReading},
    {L"LowerSensorChoicePage", kEventAccept, kTrim, TrimStep::Page, kMethodCompletePage},
    {L"LowerSensorChoicePage", kEventRecalibrate, kTrim, TrimStep::ApplyInput, nullptr},
    {L"LowerSensorChoicePage", kEventRevert, kTrim, TrimStep::Page, kAbortAMSensor1Trim},
    {L"CalibrationChoicePage", kEventAccept, kCal, TrimStep::Page, kSelectLowerOrUpperTrim},
    {L"CalibrationChoicePage", kEventRecalibrate, kCal, TrimStep::HighPowerRefresh, nullptr},
    {L"CalibrationChoicePage", kEventRevert, kCal, TrimStep::Page, kAbortAMSensor1Trim},
    {kAbortAMSensor1Trim, kEventReverted, kCal, TrimStep::Page, kSelectLowerOrUpperTrim},
    {kAbortAMSensor1Trim, kEventReverted, kTrim, TrimStep::Page, kMethodCompletePage},
};
// The header declares the array without a bound, so code outside this file needs this count to
// walk it.
const std::size_t kTrimPageGraphSize = std::size(kTrimPageGraph);

std::optional<TrimMethod> TrimMethodFor(int methodId)
{
    switch (methodId) {
    case 860: return TrimMethod{kLowerTrim, 1};
    case 880: return TrimMethod{kUpperTrim, 2};
    case 907: return TrimMethod{kCalibration, 0};
    default: return std::nullopt;
    }
}

// The exact matches must come first: 0 would otherwise pass the test for less than 17, and 128 and
// 250 would reach the last return. So 16 gives kUnitMinOhm and 17 gives kUnitMaxOhm.
const wchar_t* CalibrationUnitPageFor(int sensorType)
{
    if (sensorType == 0) return kUnitOhm;
    if (sensorType == kMillivoltSensor) return kUnitMV;
    if (sensorType == kSensorNotUsed) return kUnitNotUsed;
    if (sensorType < 17) return kUnitMinOhm;
    return kUnitMaxOhm;
}

bool TwoWireCorrectionApplies(int connection, int sensorType)
{
    return connection == kTwoWireConnection && sensorType < kMillivoltSensor;
}

// The comparison with zero is exact: type 12 on connection 2 with an offset of 0.01 gives true,
// while type 128 gives false whatever the offset.
bool NeedsZeroTwoWireOffset(int connection, int sensorType, double offset, bool offsetIsNan)
{
    return TwoWireCorrectionApplies(connection, sensorType) && (offsetIsNan || offset != 0.0);
}

// A not-a-number offset fails the comparison and so counts as out of range.
bool TwoWireOffsetInRange(float offset) { return offset >= 0.0F && offset <= 100.0F; }

// In the calibration a trim type still at 0 counts as lower, as it does in PerformingPageFor. The
// two trim methods go by the method type alone and ignore trimType.
int TrimPointCode(const std::wstring& methodType, int trimType)
{
    if (methodType == kCalibration) return trimType == 2 ? 2 : 1;
    if (methodType == kLowerTrim) return 1;
    if (methodType == kUpperTrim) return 2;
    return 0;
}

const wchar_t* PerformingPageFor(int trimType)
{
    return trimType == 2 ? kPerformingUpperSensor : kPerformingLowerSensor;
}

const wchar_t* TrimPointItemFor(const std::wstring& methodType)
{
    return methodType == kLowerTrim ? kLowerTrimPoint : kUpperTrimPoint;
}

// A method type other than Calibration, even an unknown one, takes the Trim branch.
TrimBranch BranchOf(const std::wstring& methodType)
{
    return methodType == kCalibration ? TrimBranch::Calibration : TrimBranch::Trim;
}

// Compares whole strings, case included. Passing Any as the branch finds only rows marked Any, so
// LowerSensorChoicePage with kEventAccept and Any gives null. The result points into the constant
// table and stays valid.
const TrimEdge* FindTrimEdge(const std::wstring& from, const std::wstring& event, TrimBranch branch)
{
    for (const TrimEdge& edge : kTrimPageGraph) {
        if (from == edge.from && event == edge.event && (edge.branch == TrimBranch::Any || edge.branch == branch))
            return &edge;
    }
    return nullptr;
}

// Going through Kelvin means one formula in and one out per unit. For example, 100 in code 32
// becomes 373.15, and code 33 then gives 671.67 - 459.67 = 212. When the result is false,
// *converted is left unchanged.
bool ConvertTemperature(double value, int fromUnits, int toUnits, double* converted)
{
    // Each code to Kelvin: k = (value + offset) * scale.
    const auto toKelvin = [](int units, double v, double* kelvin) {
        switch (units) {
        case 32: *kelvin = v + 273.15; return true;
        case 33: *kelvin = (v + 459.67) * 5.0 / 9.0; return true;
        case 34: *kelvin = v * 5.0 / 9.0; return true;
        case 35: *kelvin = v; return true;
        default: return false;
        }
    };
    double kelvin = 0.0;
    if (!toKelvin(fromUnits, value, &kelvin)) return false;
    switch (toUnits) {
    case 32: *converted = kelvin - 273.15; return true;
    case 33: *converted = kelvin * 9.0 / 5.0 - 459.67; return true;
    case 34: *converted = kelvin * 9.0 / 5.0; return true;
    case 35: *converted = kelvin; return true;
    default: return false;
    }
}

}  // namespace Wren::Trim
