#pragma once
// ConfigureSensorWizard: the sensor configuration method. It refuses a write-protected
// ("DtmMethodMessage") or locked ("HartLockMessage") device, reads the current type and connection
// into the method values "sensor_1_type_154" and "sensor_1_connection_154" and opens
// "LoopToManualWarningMessage"; the configuration's screens lead from there to the option page.
//
// The type and connection write (items "sensor_1_type" then "sensor_1_connection", from the method
// values of those names) routes the device's answer:
//
//   answer                                    page shown  its Next
//   success                                   "ConfigSuccess"
//   0x04000007 warning_engineering_units      answer page  "ConfigSuccess"
//   0x800000B7 access_restricted              answer page  "MethodCancelPage" (trim data re-read)
//   0x800000BE in_write_protect_mode          answer page  "AbortAMSensor1Config"
//   0x800000F0 invalid_sensor_type_code       answer page  "EnterSensor1Type"
//   0x800000F1 invalid_sensor_connection_code answer page  "EnterSensor1Connection"
//   any other failure                         answer page  "MethodCancelPage"
//
// The answer page is "DisplayResponseStatus155Command", showing the description of the status.
// Every failure but the in_write_protect_mode, warning and re-entry rows empties the abort list.
//
// User-interface thread only.

#include "DtmLib/method/DtmMethodWizard.h"

#include <cstdint>
#include <functional>
#include <string>

class CWrenRev1DtmMethodPage;

inline constexpr wchar_t kAbortSensorConfigPage[] = L"AbortAMSensor1Config";
inline constexpr wchar_t kAnswerPage155[] = L"DisplayResponseStatus155Command";
inline constexpr wchar_t kConfigSuccessPage[] = L"ConfigSuccess";
// 1 while the device holds a type and connection the method wrote and the method has not ended.
inline constexpr wchar_t kSensorConfigWritten[] = L"_sensorConfigWritten";

// Sensor type and connection codes the method branches on.
inline constexpr int kSensorTypeCvd = 8;
inline constexpr int kFirstTwoWireOnlyType = 123;
inline constexpr int kMillivoltType = 128;
inline constexpr int kLastTwoWireType = 143;
inline constexpr int kFirstThermocoupleType = 129;
inline constexpr int kNoSensorType = 250;
inline constexpr int kConnectionTwoWire = 2;

class ConfigureSensorWizard : public DtmLib::DtmMethodWizard {
    DECLARE_DYNCREATE(ConfigureSensorWizard)

public:
    BOOL OnInitDialog() override;

    // Reads type and connection into "sensor_1_type_154" and "sensor_1_connection_154"; 1. A
    // failed read (or one without both values) is logged, sets nothing and gives 0 with its status
    // in `failure`: the method then does not start, since a cancel puts these values back.
    int ReadCommand154(DtmLib::StatusCode* failure = nullptr);
    // One write of "sensor_1_type" and "sensor_1_connection" from the method values.
    DtmLib::ItemResultCollection WriteSensorTypeAndConnection();
    // Registers "AbortAMSensor1Config", writes type and connection and routes the answer by the
    // status of "sensor_1_type"; 1 when the write succeeded ("ConfigSuccess" shown), else 0.
    int SendCommand155();
    // The window goes while a written type and connection wait to be put back (by the abort page,
    // or its step still in the list): they are written back now; what the device refuses is told,
    // by its labels, before the window goes. True.
    bool PrepareToRelease() override;
};

// The page after the routing of a type and connection write answered with `status`, and whether
// the abort list is emptied first; a status that succeeds gives "ConfigSuccess".
struct Route155 {
    const wchar_t* nextPage;
    bool clearAbortMethods;
    bool readTrimData;
};
Route155 RouteOf155Answer(std::uint32_t status);
// The route of a refused write once the method has changed the device's type and connection or
// units (`written`): the ends that cancel go through "AbortAMSensor1Config", which puts them back, and
// the abort list stays.
Route155 UndoingRoute(Route155 route, bool written);

// After the method wrote type and connection: "AbortAMSensor1Config" is registered, so that any
// abort from here on puts back what the device held.
void NoteSensorConfigWritten(CWrenRev1DtmMethodPage& page);
bool SensorConfigWritten(DtmLib::DtmMethodWizard& wizard);
// The type and connection the method wrote, label and value, apart by `separator`.
std::wstring WrittenSensorConfiguration(CWrenRev1DtmMethodPage& page, const wchar_t* separator = L"\n");
// That the written type and connection could not be set back and stay, each named by its label.
std::wstring SensorConfigLeftText(CWrenRev1DtmMethodPage& page);

// What the method wrote that no undo has put back (the coefficients, the units), for the end pages and
// the warning as the window goes; empty before any such write. Each note replaces that of its kind.
std::wstring SensorConfigStaysText(CWrenRev1DtmMethodPage& page);
void NoteCoefficientsWritten(CWrenRev1DtmMethodPage& page, const std::wstring& text);
// The unit a unit page read for `item` before any write of it: what PutBackUnits writes back.
void NoteUnitHeld(CWrenRev1DtmMethodPage& page, const std::wstring& item, int unit);
// `unit` written to `item`: named as staying until put back (nothing when it is the unit held).
void NoteUnitsWritten(CWrenRev1DtmMethodPage& page, const std::wstring& item, int unit);
bool UnitsWritten(DtmLib::DtmMethodWizard& wizard);
// Writes each unit noted as written back to the unit held, through `write`; those the device takes
// are no longer named. True when none is left.
bool PutBackUnits(CWrenRev1DtmMethodPage& page,
                  const std::function<DtmLib::StatusCode(DtmLib::ItemValueCollection&)>& write);
// `text` with what stays after it, if anything does.
std::wstring WithSensorConfigStays(CWrenRev1DtmMethodPage& page, const std::wstring& text);

// The page forms of the write and of the write with answer routing.
DtmLib::ItemResultCollection WriteSensorTypeAndConnection(CWrenRev1DtmMethodPage& page);
void RouteCommand155Response(CWrenRev1DtmMethodPage& page);

// The items read again after a refused write and before the method completes.
DtmLib::ItemCollection SensorTrimDataItems();
