/*
 * Declares the property pages that add no read handling of their own: apart from construction they
 * override just dialog set-up and data exchange. The run-time class creates a page through its
 * default constructor, and once the dialog window exists the exchange ties the DtmGroupBox members
 * to the controls by id. Apart from About, the pages take their reading from
 * CWrenRev1DtmPropertyPage, so a change there reaches them together. They share no state here. A
 * further page needs a template id, a class in this pattern and a row in the screen table, because
 * the factory finds classes by the names in those rows.
 */
#pragma once
// The device screens whose content is their dialog template: each page binds the template's group
// boxes (the frames stay as the template shows or hides them) and reads through the device screen
// page base; what the controls show comes from the template, the screen definition and the
// screen's post-processors. About derives from the framework's page and reads nothing.
//
// User-interface thread only.

#include "device/screens/CWrenRev1DtmPropertyPage.h"

#include "DtmLib/navigation/DtmGroupBox.h"

namespace Wren {

// The dialog templates.
inline constexpr UINT kAboutTemplate = 5076;
// Template ids and control ids are separate number spaces, so equal numbers do not clash. For
// example, 5033 is the MappedVariables template here and the "HART Lock" box inside
// SecurityDeviceInfo; 5034 is the Calibrate template and the "Radio Upgrade" box there.
inline constexpr UINT kOverviewTemplate = 5004;
inline constexpr UINT kIdentificationTemplate = 5006;
inline constexpr UINT kRevisionsTemplate = 5007;
inline constexpr UINT kSecurityDeviceInfoTemplate = 5009;
inline constexpr UINT kGuidedSetupTemplate = 5014;
inline constexpr UINT kHARTTemplate = 5020;
inline constexpr UINT kDeviceTemperatureTemplate = 5021;
inline constexpr UINT kSecurityTemplate = 5022;
inline constexpr UINT kDeviceInformationTemplate = 5023;
inline constexpr UINT kPowerTemplate = 5024;
// The four alarm ids run on without a gap, but in the order Hi, Hi-Hi, Lo, Lo-Lo, which is not the
// order of the limits. Do not work one out from another by counting.
inline constexpr UINT kHiAlarmTemplate = 1033;
inline constexpr UINT kHiHiAlarmTemplate = 1034;
inline constexpr UINT kLoAlarmTemplate = 1035;
inline constexpr UINT kLoLoAlarmTemplate = 1036;
inline constexpr UINT kMappedVariablesTemplate = 5033;
inline constexpr UINT kMappedVariableSecVarNotUsedTemplate = 5035;
// The plain page is 4044, while the other five variable pages run from 4093 to 4101 in steps of
// two. Adding a fixed offset to 4044 therefore does not lead to a drilled or temperature template.
inline constexpr UINT kVariableTemplate = 4044;
inline constexpr UINT kVariableDrilledTemplate = 4093;
inline constexpr UINT kVariableTemperatureTemplate = 4095;
inline constexpr UINT kVariableTemperatureDrilledTemplate = 4097;
inline constexpr UINT kVariableSensorTemperatureTemplate = 4099;
inline constexpr UINT kVariableSensorTemperatureDrilledTemplate = 4101;
inline constexpr UINT kCalibrateTemplate = 5034;
inline constexpr UINT kCalibrationTemplate = 4030;
inline constexpr UINT kCommunicationOverviewTemplate = 5038;
inline constexpr UINT kCommunicationsTemplate = 4042;
inline constexpr UINT kResetTemplate = 4102;
inline constexpr UINT kRoutineMaintenanceTemplate = 4032;
inline constexpr UINT kSimulateTemplate = 4034;

// The DTM's name, version and the picture of the transmitter; reads nothing.
class About : public DtmLib::DtmPropertyPage {
    // The macro makes the bare class name, without the namespace, the run-time name. The screen
    // factory looks classes up by that text, so renaming a class here also needs the class name in
    // its screen table row changed, or the screen is no longer found.
    DECLARE_DYNCREATE(About)

public:
    // Dynamic creation calls the constructor without arguments, so it has to stay callable that
    // way and the page has to know its own template.
    About();
    ~About() override;
};

// Follows the pattern that the other reading pages below repeat: run-time creation, two overrides,
// and group boxes held by value so that they live as long as the page object.
class Overview : public CWrenRev1DtmPropertyPage {
    DECLARE_DYNCREATE(Overview)

public:
    Overview();
    ~Overview() override;

    // The controls do not exist while the constructor runs; this is the first point at which they
    // do. In MFC the base version starts the data exchange, so code that needs the boxes belongs
    // after the base call.
    BOOL OnInitDialog() override;

protected:
    // MFC runs this again on every UpdateData, in both directions. DDX_Control attaches a box only
    // while it has no window yet, so the repeated calls do no harm.
    void DoDataExchange(CDataExchange* dx) override;

    // The number beside a box is its control id, which is unique only within its own template. The
    // quoted text is the caption, and captions do repeat, so bind by the number.
    DtmGroupBox m_statusBox;                   // 5028 "Status"
    DtmGroupBox m_primaryPurposeVariablesBox;  // 5029 "Primary Purpose Variables"
    DtmGroupBox m_shortcutsBox;                // 5030 "Shortcuts"
};

// The box id 1025 also appears on DeviceInformation, under the shorter caption "Identification".
// The two belong to different templates, 5006 and 5023.
class Identification : public CWrenRev1DtmPropertyPage {
    DECLARE_DYNCREATE(Identification)

public:
    Identification();
    ~Identification() override;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    DtmGroupBox m_deviceIdentificationBox;  // 1025 "Device Identification"
};

class Revisions : public CWrenRev1DtmPropertyPage {
    DECLARE_DYNCREATE(Revisions)

public:
    Revisions();
    ~Revisions() override;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    DtmGroupBox m_revisionNumbersBox;  // 5032 "Revision Numbers"
};

// Carries three of the captions that Security also has, but only "Write Protection" keeps its id,
// 1038, on both pages. The bindings cannot be copied from one page to the other.
class SecurityDeviceInfo : public CWrenRev1DtmPropertyPage {
    DECLARE_DYNCREATE(SecurityDeviceInfo)

public:
    SecurityDeviceInfo();
    ~SecurityDeviceInfo() override;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    DtmGroupBox m_writeProtectionBox;  // 1038 "Write Protection"
    // On the Security page the same caption belongs to id 1058, and "Radio Upgrade" is 1057 there
    // instead of 5034.
    DtmGroupBox m_hartLockBox;         // 5033 "HART Lock"
    DtmGroupBox m_radioUpgradeBox;     // 5034 "Radio Upgrade"
};

// The four boxes have the consecutive ids 5048 to 5051 in the order of the members.
class GuidedSetup : public CWrenRev1DtmPropertyPage {
    DECLARE_DYNCREATE(GuidedSetup)

public:
    GuidedSetup();
    ~GuidedSetup() override;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    DtmGroupBox m_initialSetupBox;   // 5048 "Initial Setup"
    DtmGroupBox m_wirelessBox;       // 5049 "Wireless"
    DtmGroupBox m_sensorBox;         // 5050 "Sensor"
    DtmGroupBox m_optionalSetupBox;  // 5051 "Optional Setup"
};

// Both box ids are used again elsewhere for something else: 1051 is "Display Options" on the
// Display page, and 1052 is a "Measurement" box on DeviceTemperature.
class HART : public CWrenRev1DtmPropertyPage {
    DECLARE_DYNCREATE(HART)

public:
    HART();
    ~HART() override;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    DtmGroupBox m_dataCollectionBox;   // 1051 "Data Collection"
    DtmGroupBox m_variableHistoryBox;  // 1052 "Variable History"
};

// Three captions, "Setup", "Sensor Limits" and "Measurement", occur twice on this template. The
// members that carry them therefore have the control id in their names, since the caption alone
// would not tell which box is meant.
class DeviceTemperature : public CWrenRev1DtmPropertyPage {
    DECLARE_DYNCREATE(DeviceTemperature)

public:
    DeviceTemperature();
    ~DeviceTemperature() override;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    DtmGroupBox m_setup1048Box;               // 1048 "Setup"
    DtmGroupBox m_sensorLimits1041Box;        // 1041 "Sensor Limits"
    DtmGroupBox m_measurement1044Box;         // 1044 "Measurement"
    // The two temperature boxes have captions of their own, so their names need no number. The ids
    // do not follow the member order: 1055 is declared before 1054, and 1053 comes last.
    DtmGroupBox m_electronicsTemperatureBox;  // 1055 "Electronics Temperature"
    DtmGroupBox m_setup1054Box;               // 1054 "Setup"
    DtmGroupBox m_sensorLimits1050Box;        // 1050 "Sensor Limits"
    DtmGroupBox m_measurement1052Box;         // 1052 "Measurement"
    DtmGroupBox m_terminalTemperatureBox;     // 1053 "Terminal Temperature"
};

// Compared with SecurityDeviceInfo this page has one box more, "Lock Status", and other ids for
// "HART Lock" and "Radio Upgrade".
class Security : public CWrenRev1DtmPropertyPage {
    DECLARE_DYNCREATE(Security)

public:
    Security();
    ~Security() override;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    DtmGroupBox m_writeProtectionBox;  // 1038 "Write Protection"
    DtmGroupBox m_hartLockBox;         // 1058 "HART Lock"
    DtmGroupBox m_lockStatusBox;       // 1032 "Lock Status"
    DtmGroupBox m_radioUpgradeBox;     // 1057 "Radio Upgrade"
};

// Its one box shares id 1025 with the box on Identification; the template decides which of the two
// is bound.
class DeviceInformation : public CWrenRev1DtmPropertyPage {
    DECLARE_DYNCREATE(DeviceInformation)

public:
    DeviceInformation();
    ~DeviceInformation() override;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    DtmGroupBox m_identificationBox;  // 1025 "Identification"
};

// Not to be confused with the box captioned "Power", which is 4259 on RoutineMaintenance. This
// page has no box of that caption.
class Power : public CWrenRev1DtmPropertyPage {
    DECLARE_DYNCREATE(Power)

public:
    Power();
    ~Power() override;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    DtmGroupBox m_corvaneOptionsBox;  // 1056 "Corvane Options"
    DtmGroupBox m_noiseRejectionBox;  // 1028 "Noise Rejection"
};

// Its box id 1060 is shared with LoAlarm and LoLoAlarm, whose templates give that number other
// captions.
class HiAlarm : public CWrenRev1DtmPropertyPage {
    DECLARE_DYNCREATE(HiAlarm)

public:
    HiAlarm();
    ~HiAlarm() override;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    DtmGroupBox m_hiAlarmBox;  // 1060 "Hi Alarm"
};

// The exception among the alarm pages: its box is 1059, not 1060. A binding copied from one of the
// other three would ask this template for the wrong control.
class HiHiAlarm : public CWrenRev1DtmPropertyPage {
    DECLARE_DYNCREATE(HiHiAlarm)

public:
    HiHiAlarm();
    ~HiHiAlarm() override;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    DtmGroupBox m_hiHiAlarmBox;  // 1059 "Hi-Hi Alarm"
};

// Differs from HiAlarm in its template, 1035 instead of 1033, and in the caption of box 1060.
class LoAlarm : public CWrenRev1DtmPropertyPage {
    DECLARE_DYNCREATE(LoAlarm)

public:
    LoAlarm();
    ~LoAlarm() override;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    DtmGroupBox m_loAlarmBox;  // 1060 "Lo Alarm"
};

// Uses box id 1060 like HiAlarm and LoAlarm, not 1059 like HiHiAlarm, its counterpart at the upper
// end.
class LoLoAlarm : public CWrenRev1DtmPropertyPage {
    DECLARE_DYNCREATE(LoLoAlarm)

public:
    LoLoAlarm();
    ~LoLoAlarm() override;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    DtmGroupBox m_loLoAlarmBox;  // 1060 "Lo-Lo Alarm"
};

// Has the same boxes under the same ids as MappedVariableSecVarNotUsed; the two differ in class
// name and template, 5033 against 5035. A change to the boxes of one usually has to be weighed for
// the other.
class MappedVariables : public CWrenRev1DtmPropertyPage {
    DECLARE_DYNCREATE(MappedVariables)

public:
    MappedVariables();
    ~MappedVariables() override;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    DtmGroupBox m_primaryVariableBox;    // 5044 "Primary Variable"
    // The ids are out of step with the variables: the secondary box is 5047, while the third and
    // fourth are 5045 and 5046. Counting up from 5044 would bind the wrong boxes.
    DtmGroupBox m_secondaryVariableBox;  // 5047 "Secondary Variable"
    DtmGroupBox m_thirdVariableBox;      // 5045 "Third Variable"
    DtmGroupBox m_fourthVariableBox;     // 5046 "Fourth Variable"
};

// Keeps a member for the secondary variable's box in spite of its name, so its template has to
// contain control 5047 just as that of MappedVariables does.
class MappedVariableSecVarNotUsed : public CWrenRev1DtmPropertyPage {
    DECLARE_DYNCREATE(MappedVariableSecVarNotUsed)

public:
    MappedVariableSecVarNotUsed();
    ~MappedVariableSecVarNotUsed() override;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    DtmGroupBox m_primaryVariableBox;    // 5044 "Primary Variable"
    DtmGroupBox m_secondaryVariableBox;  // 5047 "Secondary Variable"
    DtmGroupBox m_thirdVariableBox;      // 5045 "Third Variable"
    DtmGroupBox m_fourthVariableBox;     // 5046 "Fourth Variable"
};

// The first of six variable pages. They share "Fast Updates" under the one id 4238, but each has
// its own id for "Variables", from 4294 to 4299.
class Variable : public CWrenRev1DtmPropertyPage {
    DECLARE_DYNCREATE(Variable)

public:
    Variable();
    ~Variable() override;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    DtmGroupBox m_variablesBox;    // 4294 "Variables"
    DtmGroupBox m_fastUpdatesBox;  // 4238 "Fast Updates"
};

// The drilled form of Variable takes the next "Variables" id, 4295 after 4294.
class VariableDrilled : public CWrenRev1DtmPropertyPage {
    DECLARE_DYNCREATE(VariableDrilled)

public:
    VariableDrilled();
    ~VariableDrilled() override;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    DtmGroupBox m_variablesBox;    // 4295 "Variables"
    DtmGroupBox m_fastUpdatesBox;  // 4238 "Fast Updates"
};

// Here the order turns round: this page has 4299 and its drilled form 4298, whereas in the other
// two pairs the drilled page has the higher id.
class VariableTemperature : public CWrenRev1DtmPropertyPage {
    DECLARE_DYNCREATE(VariableTemperature)

public:
    VariableTemperature();
    ~VariableTemperature() override;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    DtmGroupBox m_variablesBox;    // 4299 "Variables"
    DtmGroupBox m_fastUpdatesBox;  // 4238 "Fast Updates"
};

// Its "Variables" box is 4298, one below that of VariableTemperature and not one above.
class VariableTemperatureDrilled : public CWrenRev1DtmPropertyPage {
    DECLARE_DYNCREATE(VariableTemperatureDrilled)

public:
    VariableTemperatureDrilled();
    ~VariableTemperatureDrilled() override;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    DtmGroupBox m_variablesBox;    // 4298 "Variables"
    DtmGroupBox m_fastUpdatesBox;  // 4238 "Fast Updates"
};

// Its "Variables" id, 4296, comes before those of the VariableTemperature pair although its
// template id, 4099, comes after theirs.
class VariableSensorTemperature : public CWrenRev1DtmPropertyPage {
    DECLARE_DYNCREATE(VariableSensorTemperature)

public:
    VariableSensorTemperature();
    ~VariableSensorTemperature() override;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    DtmGroupBox m_variablesBox;    // 4296 "Variables"
    DtmGroupBox m_fastUpdatesBox;  // 4238 "Fast Updates"
};

// Takes 4297, the id after that of VariableSensorTemperature, for its "Variables" box.
class VariableSensorTemperatureDrilled : public CWrenRev1DtmPropertyPage {
    DECLARE_DYNCREATE(VariableSensorTemperatureDrilled)

public:
    VariableSensorTemperatureDrilled();
    ~VariableSensorTemperatureDrilled() override;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    DtmGroupBox m_variablesBox;    // 4297 "Variables"
    DtmGroupBox m_fastUpdatesBox;  // 4238 "Fast Updates"
};

// Binds the same three ids and captions as Calibration, but from template 5034 instead of 4030.
// They are separate run-time classes, so a screen row has to name the one it means.
class Calibrate : public CWrenRev1DtmPropertyPage {
    DECLARE_DYNCREATE(Calibrate)

public:
    Calibrate();
    ~Calibrate() override;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    DtmGroupBox m_sensorTrimBox;        // 4253 "Sensor Trim"
    DtmGroupBox m_lastTrimPointBox;     // 4254 "Last Trim Point"
    DtmGroupBox m_measurementValueBox;  // 4255 "Measurement Value"
};

// Any difference a user sees between this page and Calibrate has to come from outside this class
// declaration, since the members are the same.
class Calibration : public CWrenRev1DtmPropertyPage {
    DECLARE_DYNCREATE(Calibration)

public:
    Calibration();
    ~Calibration() override;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    DtmGroupBox m_sensorTrimBox;        // 4253 "Sensor Trim"
    DtmGroupBox m_lastTrimPointBox;     // 4254 "Last Trim Point"
    DtmGroupBox m_measurementValueBox;  // 4255 "Measurement Value"
};

// Shares both "Join" boxes and their ids with Communications; this page's template is 5038, the
// other's 4042.
class CommunicationOverview : public CWrenRev1DtmPropertyPage {
    DECLARE_DYNCREATE(CommunicationOverview)

public:
    CommunicationOverview();
    ~CommunicationOverview() override;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    DtmGroupBox m_joinStatusBox;   // 4260 "Join Status"
    DtmGroupBox m_joinDetailsBox;  // 4261 "Join Details"
};

// The boxes match those of CommunicationOverview, so renumbering them in one template leaves the
// other page's bindings as they were.
class Communications : public CWrenRev1DtmPropertyPage {
    DECLARE_DYNCREATE(Communications)

public:
    Communications();
    ~Communications() override;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    DtmGroupBox m_joinStatusBox;   // 4260 "Join Status"
    DtmGroupBox m_joinDetailsBox;  // 4261 "Join Details"
};

// Id 4253 is "Master Reset" here and "Sensor Trim" on Calibrate and Calibration, so a lookup by
// this number is meaningful only with the right page's window.
class Reset : public CWrenRev1DtmPropertyPage {
    DECLARE_DYNCREATE(Reset)

public:
    Reset();
    ~Reset() override;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    DtmGroupBox m_masterResetBox;  // 4253 "Master Reset"
};

// Its three boxes have the consecutive ids 4257 to 4259, in member order.
class RoutineMaintenance : public CWrenRev1DtmPropertyPage {
    DECLARE_DYNCREATE(RoutineMaintenance)

public:
    RoutineMaintenance();
    ~RoutineMaintenance() override;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    DtmGroupBox m_measurementAndStatusLogBox;  // 4257 "Measurement and Status Log"
    DtmGroupBox m_findThisDeviceBox;           // 4258 "Find This Device"
    DtmGroupBox m_powerBox;                    // 4259 "Power"
};

// Its one box, 4293, lies just below the ids 4294 to 4299 that the variable pages use for
// "Variables".
class Simulate : public CWrenRev1DtmPropertyPage {
    DECLARE_DYNCREATE(Simulate)

public:
    Simulate();
    ~Simulate() override;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    DtmGroupBox m_simulateDeviceVariablesBox;  // 4293 "Simulate Device Variables"
};

}  // namespace Wren
