#pragma once
// The local display configuration (method 347). ConfigureDeviceDisplayWizard refuses a
// write-protected or locked device and opens Configurelcd, which reads the display's operating
// mode and offers "Disabled" or "Periodic". Disabled writes the mode alone; Periodic goes on to
// ConfigurelcdUnit, which chooses the variables the display shows in turn (the terminal
// temperature only for sensor types that have one; at least one, else Next warns and writes
// nothing) and writes mode and variables together. The
// method ends on "ConfiguredDeviceDisplayPage", or on "DisplayResponseStatusPage", which says that
// the display has not been configured (or, without an answer, that this is not known) with the
// description of the device's answer; its Next ends the method cancelled.
//
// A device in a mode that no choice shows (1) leaves both choices unchecked; Next then waits until
// the user has chosen one. No choice is offered on a mode that was not read: the page reads it
// again (busy repeated) and ends on "AbortOnError" naming the read when it still fails. In the
// same way ConfigurelcdUnit writes no variable it did not read, and decides nothing on a sensor
// type it did not read: Next waits until all six are read.
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"

#include "DtmLib/method/DtmMethodWizard.h"

#include <set>
#include <string>

namespace Wren::DeviceDisplay {

inline constexpr wchar_t kOperatingMode[] = L"lcd_operating_mode";
inline constexpr wchar_t kSensorType[] = L"sensor_1_type";
inline constexpr wchar_t kConfiguredPage[] = L"ConfiguredDeviceDisplayPage";
inline constexpr wchar_t kResponsePage[] = L"DisplayResponseStatusPage";
inline constexpr wchar_t kModePage[] = L"Configurelcd";
inline constexpr wchar_t kUnitPage[] = L"ConfigurelcdUnit";
inline constexpr int kModeDisabled = 0;
inline constexpr int kModePeriodic = 2;

// The displayed-variable items, bit 0 to bit 4.
const std::wstring& DisplayItem(int bit);
// Whether the sensor type has a terminal temperature to show.
bool HasTerminalTemperature(int sensorType);

}  // namespace Wren::DeviceDisplay

class ConfigureDeviceDisplayWizard : public DtmLib::DtmMethodWizard {
    DECLARE_DYNCREATE(ConfigureDeviceDisplayWizard)

public:
    ~ConfigureDeviceDisplayWizard() override = default;

    BOOL OnInitDialog() override;
    // Writes the method value "lcd_operating_mode" alone (the display switched off).
    void WriteDisplayMode();
    // Writes the mode and the five displayed variables from the method values.
    void WriteDisplayConfiguration();

private:
    void ShowResponse(DtmLib::StatusCode status);
};

class Configurelcd : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(Configurelcd)

public:
    static constexpr UINT kDialogId = 9732;
    static constexpr int kDisabled = 1338;
    static constexpr int kNoChoice = 1339;
    static constexpr int kPeriodic = 1340;

    Configurelcd();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    int HandleOKBtnClick() override;
    void ProcessReadResponse(DtmLib::ItemValueResultCollection& results) override;

private:
    // Checks the choice of the mode read and enables Next.
    void ShowMode(const DtmLib::ItemValueResult& mode);
    // Reads the mode again after a failed read, busy repeated; a mode still not read ends on the
    // abort page naming the read.
    void ReadModeAgain();
};

class ConfigurelcdUnit : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(ConfigurelcdUnit)

public:
    static constexpr UINT kDialogId = 9731;
    static constexpr int kSensor = 1036;
    static constexpr int kPercentOfRange = 5024;
    static constexpr int kTerminalTemperature = 1037;
    static constexpr int kElectronicsTemperature = 1039;
    static constexpr int kSupplyVoltage = 1038;

    ConfigurelcdUnit();

    void OnBtnOk() override;
    int HandleOKBtnClick() override;
    void ProcessReadResponse(DtmLib::ItemValueResultCollection& results) override;

private:
    // The five variables and the sensor type: true when each has been read.
    bool AllRead() const;
    // Reads the items not read yet, busy repeated, Next off meanwhile; an item still not read ends
    // on the abort page naming the read.
    void ReadMissing();

    // The items of AllRead that have been read (warnings accepted).
    std::set<std::wstring> _Read;
    // While the read of ReadMissing waits for its answer.
    bool _ReadingMissing = false;
};
