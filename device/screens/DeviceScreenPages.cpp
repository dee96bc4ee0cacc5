/*
 * Gives the device screens their page classes: which dialog template a page opens and which
 * controls of it the members take over. The constructor picks the template, OnInitDialog leaves
 * the set-up to the base class, and DoDataExchange binds the controls by number. The change
 * counter and the status pictures come from CWrenRev1DtmPropertyPage, except on About, which sits
 * directly on the framework's page. Control numbers count within one template only, so one number
 * can mean different boxes on different pages.
 */
#include "device/screens/DeviceScreenPages.h"

namespace Wren {

// About does not derive from CWrenRev1DtmPropertyPage, so it adds no change counter to its items
// and sets no status pictures. For the same reason its constructor must name the resource module
// itself; the other pages get it from their base constructor.
IMPLEMENT_DYNCREATE(About, DtmLib::DtmPropertyPage)

About::About() : DtmLib::DtmPropertyPage(kAboutTemplate) { m_psp.hInstance = DeviceResourceModule(); }

About::~About() = default;

// The second argument has to name the direct base class, because MFC follows this chain in
// IsKindOf. Creation through the runtime class uses the default constructor, so the template has
// to be chosen there.
IMPLEMENT_DYNCREATE(Overview, CWrenRev1DtmPropertyPage)

Overview::Overview() : CWrenRev1DtmPropertyPage(kOverviewTemplate) {}

Overview::~Overview() = default;

// DDX_Control subclasses the window with the given number on the first exchange and leaves alone a
// member that already has its window. The number must exist in the page's template: MFC throws
// when the control is not found.
void Overview::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, 5028, m_statusBox);
    DDX_Control(dx, 5029, m_primaryPurposeVariablesBox);
    DDX_Control(dx, 5030, m_shortcutsBox);
}

// The base call adds the change counter before the framework starts the page and then sets the
// status pictures to "not read yet", so code that touches those pictures belongs after it. Its
// answer can be dropped because it is TRUE in any case.
BOOL Overview::OnInitDialog()
{
    static_cast<void>(CWrenRev1DtmPropertyPage::OnInitDialog());
    return TRUE;
}

IMPLEMENT_DYNCREATE(Identification, CWrenRev1DtmPropertyPage)

Identification::Identification() : CWrenRev1DtmPropertyPage(kIdentificationTemplate) {}

Identification::~Identification() = default;

void Identification::DoDataExchange(CDataExchange* dx) { DDX_Control(dx, 1025, m_deviceIdentificationBox); }

BOOL Identification::OnInitDialog()
{
    static_cast<void>(CWrenRev1DtmPropertyPage::OnInitDialog());
    return TRUE;
}

IMPLEMENT_DYNCREATE(Revisions, CWrenRev1DtmPropertyPage)

Revisions::Revisions() : CWrenRev1DtmPropertyPage(kRevisionsTemplate) {}

Revisions::~Revisions() = default;

void Revisions::DoDataExchange(CDataExchange* dx) { DDX_Control(dx, 5032, m_revisionNumbersBox); }

BOOL Revisions::OnInitDialog()
{
    static_cast<void>(CWrenRev1DtmPropertyPage::OnInitDialog());
    return TRUE;
}

IMPLEMENT_DYNCREATE(SecurityDeviceInfo, CWrenRev1DtmPropertyPage)

SecurityDeviceInfo::SecurityDeviceInfo() : CWrenRev1DtmPropertyPage(kSecurityDeviceInfoTemplate) {}

SecurityDeviceInfo::~SecurityDeviceInfo() = default;

// Security binds boxes for the same three subjects, but only write protection has the same number
// there (1038). The lock box is 5033 here and 1058 there, the radio upgrade box 5034 here and 1057
// there.
void SecurityDeviceInfo::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, 1038, m_writeProtectionBox);
    DDX_Control(dx, 5033, m_hartLockBox);
    DDX_Control(dx, 5034, m_radioUpgradeBox);
}

BOOL SecurityDeviceInfo::OnInitDialog()
{
    static_cast<void>(CWrenRev1DtmPropertyPage::OnInitDialog());
    return TRUE;
}

IMPLEMENT_DYNCREATE(GuidedSetup, CWrenRev1DtmPropertyPage)

GuidedSetup::GuidedSetup() : CWrenRev1DtmPropertyPage(kGuidedSetupTemplate) {}

GuidedSetup::~GuidedSetup() = default;

void GuidedSetup::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, 5048, m_initialSetupBox);
    DDX_Control(dx, 5049, m_wirelessBox);
    DDX_Control(dx, 5050, m_sensorBox);
    DDX_Control(dx, 5051, m_optionalSetupBox);
}

BOOL GuidedSetup::OnInitDialog()
{
    static_cast<void>(CWrenRev1DtmPropertyPage::OnInitDialog());
    return TRUE;
}

IMPLEMENT_DYNCREATE(HART, CWrenRev1DtmPropertyPage)

HART::HART() : CWrenRev1DtmPropertyPage(kHARTTemplate) {}

HART::~HART() = default;

// Number 1052 is the variable history here and a measurement box on DeviceTemperature. The two do
// not clash, as the lookup goes through the page's own window.
void HART::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, 1051, m_dataCollectionBox);
    DDX_Control(dx, 1052, m_variableHistoryBox);
}

BOOL HART::OnInitDialog()
{
    static_cast<void>(CWrenRev1DtmPropertyPage::OnInitDialog());
    return TRUE;
}

IMPLEMENT_DYNCREATE(DeviceTemperature, CWrenRev1DtmPropertyPage)

DeviceTemperature::DeviceTemperature() : CWrenRev1DtmPropertyPage(kDeviceTemperatureTemplate) {}

DeviceTemperature::~DeviceTemperature() = default;

// Setup, sensor limits and measurement boxes occur twice, so those members carry their control
// number to tell them apart: m_setup1048Box is bound to 1048, m_setup1054Box to 1054. Keep name
// and number in step when a template number changes.
void DeviceTemperature::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, 1048, m_setup1048Box);
    DDX_Control(dx, 1041, m_sensorLimits1041Box);
    DDX_Control(dx, 1044, m_measurement1044Box);
    DDX_Control(dx, 1055, m_electronicsTemperatureBox);
    DDX_Control(dx, 1054, m_setup1054Box);
    DDX_Control(dx, 1050, m_sensorLimits1050Box);
    DDX_Control(dx, 1052, m_measurement1052Box);
    DDX_Control(dx, 1053, m_terminalTemperatureBox);
}

BOOL DeviceTemperature::OnInitDialog()
{
    static_cast<void>(CWrenRev1DtmPropertyPage::OnInitDialog());
    return TRUE;
}

IMPLEMENT_DYNCREATE(Security, CWrenRev1DtmPropertyPage)

Security::Security() : CWrenRev1DtmPropertyPage(kSecurityTemplate) {}

Security::~Security() = default;

// Has one box more than SecurityDeviceInfo, the lock status (1032). Neither class derives from the
// other, so a change to one page's boxes does not reach the other.
void Security::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, 1038, m_writeProtectionBox);
    DDX_Control(dx, 1058, m_hartLockBox);
    DDX_Control(dx, 1032, m_lockStatusBox);
    DDX_Control(dx, 1057, m_radioUpgradeBox);
}

BOOL Security::OnInitDialog()
{
    static_cast<void>(CWrenRev1DtmPropertyPage::OnInitDialog());
    return TRUE;
}

IMPLEMENT_DYNCREATE(DeviceInformation, CWrenRev1DtmPropertyPage)

DeviceInformation::DeviceInformation() : CWrenRev1DtmPropertyPage(kDeviceInformationTemplate) {}

DeviceInformation::~DeviceInformation() = default;

// Identification also binds a box numbered 1025, but in another template and to a member of its
// own.
void DeviceInformation::DoDataExchange(CDataExchange* dx) { DDX_Control(dx, 1025, m_identificationBox); }

BOOL DeviceInformation::OnInitDialog()
{
    static_cast<void>(CWrenRev1DtmPropertyPage::OnInitDialog());
    return TRUE;
}

IMPLEMENT_DYNCREATE(Power, CWrenRev1DtmPropertyPage)

Power::Power() : CWrenRev1DtmPropertyPage(kPowerTemplate) {}

Power::~Power() = default;

void Power::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, 1056, m_corvaneOptionsBox);
    DDX_Control(dx, 1028, m_noiseRejectionBox);
}

BOOL Power::OnInitDialog()
{
    static_cast<void>(CWrenRev1DtmPropertyPage::OnInitDialog());
    return TRUE;
}

IMPLEMENT_DYNCREATE(HiAlarm, CWrenRev1DtmPropertyPage)

HiAlarm::HiAlarm() : CWrenRev1DtmPropertyPage(kHiAlarmTemplate) {}

HiAlarm::~HiAlarm() = default;

// The four alarm pages have one box each. HiAlarm, LoAlarm and LoLoAlarm find theirs under 1060,
// HiHiAlarm under 1059, so code carried from one page to another needs its number checked against
// the template.
void HiAlarm::DoDataExchange(CDataExchange* dx) { DDX_Control(dx, 1060, m_hiAlarmBox); }

BOOL HiAlarm::OnInitDialog()
{
    static_cast<void>(CWrenRev1DtmPropertyPage::OnInitDialog());
    return TRUE;
}

IMPLEMENT_DYNCREATE(HiHiAlarm, CWrenRev1DtmPropertyPage)

HiHiAlarm::HiHiAlarm() : CWrenRev1DtmPropertyPage(kHiHiAlarmTemplate) {}

HiHiAlarm::~HiHiAlarm() = default;

void HiHiAlarm::DoDataExchange(CDataExchange* dx) { DDX_Control(dx, 1059, m_hiHiAlarmBox); }

BOOL HiHiAlarm::OnInitDialog()
{
    static_cast<void>(CWrenRev1DtmPropertyPage::OnInitDialog());
    return TRUE;
}

IMPLEMENT_DYNCREATE(LoAlarm, CWrenRev1DtmPropertyPage)

LoAlarm::LoAlarm() : CWrenRev1DtmPropertyPage(kLoAlarmTemplate) {}

LoAlarm::~LoAlarm() = default;

void LoAlarm::DoDataExchange(CDataExchange* dx) { DDX_Control(dx, 1060, m_loAlarmBox); }

BOOL LoAlarm::OnInitDialog()
{
    static_cast<void>(CWrenRev1DtmPropertyPage::OnInitDialog());
    return TRUE;
}

IMPLEMENT_DYNCREATE(LoLoAlarm, CWrenRev1DtmPropertyPage)

LoLoAlarm::LoLoAlarm() : CWrenRev1DtmPropertyPage(kLoLoAlarmTemplate) {}

LoLoAlarm::~LoLoAlarm() = default;

void LoLoAlarm::DoDataExchange(CDataExchange* dx) { DDX_Control(dx, 1060, m_loLoAlarmBox); }

BOOL LoLoAlarm::OnInitDialog()
{
    static_cast<void>(CWrenRev1DtmPropertyPage::OnInitDialog());
    return TRUE;
}

IMPLEMENT_DYNCREATE(MappedVariables, CWrenRev1DtmPropertyPage)

MappedVariables::MappedVariables() : CWrenRev1DtmPropertyPage(kMappedVariablesTemplate) {}

MappedVariables::~MappedVariables() = default;

// The numbers do not follow the order of the variables: the secondary box is 5047, the third and
// fourth are 5045 and 5046. Numbering them in sequence would put members on the wrong boxes
// without any error, as all four numbers exist.
void MappedVariables::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, 5044, m_primaryVariableBox);
    DDX_Control(dx, 5047, m_secondaryVariableBox);
    DDX_Control(dx, 5045, m_thirdVariableBox);
    DDX_Control(dx, 5046, m_fourthVariableBox);
}

BOOL MappedVariables::OnInitDialog()
{
    static_cast<void>(CWrenRev1DtmPropertyPage::OnInitDialog());
    return TRUE;
}

IMPLEMENT_DYNCREATE(MappedVariableSecVarNotUsed, CWrenRev1DtmPropertyPage)

MappedVariableSecVarNotUsed::MappedVariableSecVarNotUsed()
    : CWrenRev1DtmPropertyPage(kMappedVariableSecVarNotUsedTemplate)
{}

MappedVariableSecVarNotUsed::~MappedVariableSecVarNotUsed() = default;

// Binds the same four numbers as MappedVariables in a different template. The secondary variable
// keeps its member here too, so this template also needs control 5047; without it the exchange
// would throw.
void MappedVariableSecVarNotUsed::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, 5044, m_primaryVariableBox);
    DDX_Control(dx, 5047, m_secondaryVariableBox);
    DDX_Control(dx, 5045, m_thirdVariableBox);
    DDX_Control(dx, 5046, m_fourthVariableBox);
}

BOOL MappedVariableSecVarNotUsed::OnInitDialog()
{
    static_cast<void>(CWrenRev1DtmPropertyPage::OnInitDialog());
    return TRUE;
}

IMPLEMENT_DYNCREATE(Variable, CWrenRev1DtmPropertyPage)

Variable::Variable() : CWrenRev1DtmPropertyPage(kVariableTemplate) {}

Variable::~Variable() = default;

// Six variable pages share this layout. The fast updates box is 4238 on all of them, while the
// variables box has a different number on each, from 4294 to 4299.
void Variable::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, 4294, m_variablesBox);
    DDX_Control(dx, 4238, m_fastUpdatesBox);
}

BOOL Variable::OnInitDialog()
{
    static_cast<void>(CWrenRev1DtmPropertyPage::OnInitDialog());
    return TRUE;
}

IMPLEMENT_DYNCREATE(VariableDrilled, CWrenRev1DtmPropertyPage)

VariableDrilled::VariableDrilled() : CWrenRev1DtmPropertyPage(kVariableDrilledTemplate) {}

VariableDrilled::~VariableDrilled() = default;

// The drilled page is a class of its own and not derived from Variable, so a box added there does
// not appear here by itself.
void VariableDrilled::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, 4295, m_variablesBox);
    DDX_Control(dx, 4238, m_fastUpdatesBox);
}

BOOL VariableDrilled::OnInitDialog()
{
    static_cast<void>(CWrenRev1DtmPropertyPage::OnInitDialog());
    return TRUE;
}

IMPLEMENT_DYNCREATE(VariableTemperature, CWrenRev1DtmPropertyPage)

VariableTemperature::VariableTemperature() : CWrenRev1DtmPropertyPage(kVariableTemperatureTemplate) {}

VariableTemperature::~VariableTemperature() = default;

// This pair is numbered the other way round from the other two: 4299 here and 4298 on the drilled
// page, whereas Variable has 4294 and VariableDrilled 4295.
void VariableTemperature::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, 4299, m_variablesBox);
    DDX_Control(dx, 4238, m_fastUpdatesBox);
}

BOOL VariableTemperature::OnInitDialog()
{
    static_cast<void>(CWrenRev1DtmPropertyPage::OnInitDialog());
    return TRUE;
}

IMPLEMENT_DYNCREATE(VariableTemperatureDrilled, CWrenRev1DtmPropertyPage)

VariableTemperatureDrilled::VariableTemperatureDrilled() : CWrenRev1DtmPropertyPage(kVariableTemperatureDrilledTemplate)
{}

VariableTemperatureDrilled::~VariableTemperatureDrilled() = default;

void VariableTemperatureDrilled::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, 4298, m_variablesBox);
    DDX_Control(dx, 4238, m_fastUpdatesBox);
}

BOOL VariableTemperatureDrilled::OnInitDialog()
{
    static_cast<void>(CWrenRev1DtmPropertyPage::OnInitDialog());
    return TRUE;
}

IMPLEMENT_DYNCREATE(VariableSensorTemperature, CWrenRev1DtmPropertyPage)

VariableSensorTemperature::VariableSensorTemperature() : CWrenRev1DtmPropertyPage(kVariableSensorTemperatureTemplate) {}

VariableSensorTemperature::~VariableSensorTemperature() = default;

// Here the drilled page has the higher number again: 4296 on this page, 4297 on
// VariableSensorTemperatureDrilled.
void VariableSensorTemperature::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, 4296, m_variablesBox);
    DDX_Control(dx, 4238, m_fastUpdatesBox);
}

BOOL VariableSensorTemperature::OnInitDialog()
{
    static_cast<void>(CWrenRev1DtmPropertyPage::OnInitDialog());
    return TRUE;
}

IMPLEMENT_DYNCREATE(VariableSensorTemperatureDrilled, CWrenRev1DtmPropertyPage)

VariableSensorTemperatureDrilled::VariableSensorTemperatureDrilled()
    : CWrenRev1DtmPropertyPage(kVariableSensorTemperatureDrilledTemplate)
{}

VariableSensorTemperatureDrilled::~VariableSensorTemperatureDrilled() = default;

void VariableSensorTemperatureDrilled::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, 4297, m_variablesBox);
    DDX_Control(dx, 4238, m_fastUpdatesBox);
}

BOOL VariableSensorTemperatureDrilled::OnInitDialog()
{
    static_cast<void>(CWrenRev1DtmPropertyPage::OnInitDialog());
    return TRUE;
}

IMPLEMENT_DYNCREATE(Calibrate, CWrenRev1DtmPropertyPage)

Calibrate::Calibrate() : CWrenRev1DtmPropertyPage(kCalibrateTemplate) {}

Calibrate::~Calibrate() = default;

// Calibration binds the same three numbers to members of the same names, but opens its own
// template. A box renumbered in one template has to be changed in that page's class only.
void Calibrate::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, 4253, m_sensorTrimBox);
    DDX_Control(dx, 4254, m_lastTrimPointBox);
    DDX_Control(dx, 4255, m_measurementValueBox);
}

BOOL Calibrate::OnInitDialog()
{
    static_cast<void>(CWrenRev1DtmPropertyPage::OnInitDialog());
    return TRUE;
}

IMPLEMENT_DYNCREATE(Calibration, CWrenRev1DtmPropertyPage)

Calibration::Calibration() : CWrenRev1DtmPropertyPage(kCalibrationTemplate) {}

Calibration::~Calibration() = default;

void Calibration::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, 4253, m_sensorTrimBox);
    DDX_Control(dx, 4254, m_lastTrimPointBox);
    DDX_Control(dx, 4255, m_measurementValueBox);
}

BOOL Calibration::OnInitDialog()
{
    static_cast<void>(CWrenRev1DtmPropertyPage::OnInitDialog());
    return TRUE;
}

IMPLEMENT_DYNCREATE(CommunicationOverview, CWrenRev1DtmPropertyPage)

CommunicationOverview::CommunicationOverview() : CWrenRev1DtmPropertyPage(kCommunicationOverviewTemplate) {}

CommunicationOverview::~CommunicationOverview() = default;

// Communications uses the same numbers, 4260 and 4261, for its own two boxes; each page object
// binds its own members to its own windows.
void CommunicationOverview::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, 4260, m_joinStatusBox);
    DDX_Control(dx, 4261, m_joinDetailsBox);
}

BOOL CommunicationOverview::OnInitDialog()
{
    static_cast<void>(CWrenRev1DtmPropertyPage::OnInitDialog());
    return TRUE;
}

IMPLEMENT_DYNCREATE(Communications, CWrenRev1DtmPropertyPage)

Communications::Communications() : CWrenRev1DtmPropertyPage(kCommunicationsTemplate) {}

Communications::~Communications() = default;

void Communications::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, 4260, m_joinStatusBox);
    DDX_Control(dx, 4261, m_joinDetailsBox);
}

BOOL Communications::OnInitDialog()
{
    static_cast<void>(CWrenRev1DtmPropertyPage::OnInitDialog());
    return TRUE;
}

IMPLEMENT_DYNCREATE(Reset, CWrenRev1DtmPropertyPage)

Reset::Reset() : CWrenRev1DtmPropertyPage(kResetTemplate) {}

Reset::~Reset() = default;

// Number 4253 is the master reset box here and the sensor trim box on Calibrate and Calibration.
// The exchange only binds the box; it starts no reset.
void Reset::DoDataExchange(CDataExchange* dx) { DDX_Control(dx, 4253, m_masterResetBox); }

BOOL Reset::OnInitDialog()
{
    static_cast<void>(CWrenRev1DtmPropertyPage::OnInitDialog());
    return TRUE;
}

IMPLEMENT_DYNCREATE(RoutineMaintenance, CWrenRev1DtmPropertyPage)

RoutineMaintenance::RoutineMaintenance() : CWrenRev1DtmPropertyPage(kRoutineMaintenanceTemplate) {}

RoutineMaintenance::~RoutineMaintenance() = default;

// When a page's window is destroyed, MFC detaches the members from their controls, so a window
// made again for the same page object is bound afresh by its first exchange.
void RoutineMaintenance::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, 4257, m_measurementAndStatusLogBox);
    DDX_Control(dx, 4258, m_findThisDeviceBox);
    DDX_Control(dx, 4259, m_powerBox);
}

BOOL RoutineMaintenance::OnInitDialog()
{
    static_cast<void>(CWrenRev1DtmPropertyPage::OnInitDialog());
    return TRUE;
}

IMPLEMENT_DYNCREATE(Simulate, CWrenRev1DtmPropertyPage)

Simulate::Simulate() : CWrenRev1DtmPropertyPage(kSimulateTemplate) {}

Simulate::~Simulate() = default;

void Simulate::DoDataExchange(CDataExchange* dx) { DDX_Control(dx, 4293, m_simulateDeviceVariablesBox); }

// The override adds nothing to the base call; set-up that only this page needs would go between
// that call and the return.
BOOL Simulate::OnInitDialog()
{
    static_cast<void>(CWrenRev1DtmPropertyPage::OnInitDialog());
    return TRUE;
}

}  // namespace Wren
