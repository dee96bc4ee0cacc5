/*
 * Takes the sensor type and connection from the user and sends them to the device. The pages pass
 * the two codes on as the method values sensor_1_type and sensor_1_connection, so a page has to
 * store its code before it activates the next one. DisplayConfigureSensorCoeff settles the
 * connection itself where the type leaves no choice and otherwise sends the user to
 * SelectSensor1Connection; both ways meet in WriteConnectionAndType, which also picks the page
 * that follows. The re-entry pages and DisplayResponseError go through RouteCommand155Response
 * instead.
 */
#include "device/methods/sensor/SensorTypePages.h"

#include "device/methods/sensor/ConfigureSensorWizard.h"
#include "device/methods/sensor/TranslatedFormat.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

// The macros supply the MFC runtime class through which a page object can be created by class,
// which needs a constructor without arguments.
IMPLEMENT_DYNCREATE(DisplayConfigureSensorCoeff, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(SelectSensor1Connection, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(NotUsedInvalidNumberOfWires, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(SensorConnectionSet, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(EnterSensor1Type, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(EnterSensor1Connection, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(DisplayResponseError, CWrenRev1DtmMethodPage)

namespace {

constexpr wchar_t kSelectTempUnitPage[] = L"SelectTempUnit";
// The first of the value entries of a Callendar-Van Dusen sensor's constants; the configuration
// leads from it through alpha, beta and delta to the coefficients' write and display.
constexpr wchar_t kSensorR0Page[] = L"EnterSensorR0";

int SensorMethodInteger(CWrenRev1DtmMethodPage& page, const wchar_t* name)
{
    return CWrenRev1DtmMethodPage::AsInteger(page.GetMethodValue(name).GetValueRef());
}

}  // namespace

// Only the Callendar-Van Dusen type has constants to enter before the units, so every other code,
// the no-sensor code included, goes straight to the unit page.
const wchar_t* PageAfterTypeWritten(int type) { return type == kSensorTypeCvd ? kSensorR0Page : kSelectTempUnitPage; }

// The returned name is both the item the combo box is bound to and the key its value is read by.
// SelectSensor1Connection asks for it anew at each step, so the answer must depend on the type
// alone. Type 122 still gets the full list, type 123 the two-wire one.
std::wstring ConnectionListOf(int sensorType)
{
    return sensorType < kFirstTwoWireOnlyType ? L"sensor_1_connection_all" : L"sensor_1_connection_two_wire";
}

// Lets OLE Automation do the conversion, so a number in another variant type is taken too, while a
// negative one or one above 65535 fails as an overflow. On failure code keeps the value the caller
// gave it.
bool AsUnsigned16(const VARIANT& value, unsigned& code)
{
    _variant_t converted;
    if (FAILED(VariantChangeType(&converted, &value, 0, VT_UI2))) return false;
    code = converted.uiVal;
    return true;
}

// Sends both codes in one request, connection first, and then moves the method on: to the page for
// the type on success, otherwise to the error page with its message and its Next target prepared.
void WriteConnectionAndType(CWrenRev1DtmMethodPage& page, int connection, int type)
{
    DTM_SCOPE_TRACE("WriteConnectionAndType");
    DtmLib::ItemValueCollection values;
    values.Add(DtmLib::ItemValue(L"sensor_1_connection", CWrenRev1DtmMethodPage::IntValue(connection)));
    values.Add(DtmLib::ItemValue(L"sensor_1_type", CWrenRev1DtmMethodPage::IntValue(type)));
    DtmLib::ItemResultCollection results;
    const long requestResult = page.WriteItems(values, results);
    const DtmLib::StatusCode status = CWrenRev1DtmMethodPage::WriteStatus(requestResult, values, results);
    if (status.IsSuccess()) {
        NoteSensorConfigWritten(page);
        page.ActivatePage(PageAfterTypeWritten(type));
        return;
    }
    DTM_LOG_ERROR("WriteConnectionAndType WriteItems failed");
    // A warning carried the write out: the method goes on with the units after the description. A
    // refused write ends the method there: no units are set for a type the device does not have.
    const bool refused = (status.GetCode() & DtmLib::StatusCode::kFailureBit) != 0;
    // The message and the next page are set on the page object, so this has to come before the
    // activation. If the page is not found or is of another class, the cast gives null and the
    // error page is still activated, without them.
    auto* abortPage = dynamic_cast<CWrenRev1DtmMethodPage*>(page.GetPageByName(kAbortOnErrorPage));
    if (abortPage != nullptr) {
        CWrenRev1DtmMethodPage::SetAbortMessage(abortPage, page.GetStatusDescription(status));
        abortPage->SetNextPage(refused ? DtmLib::kMethodCancelPage : kSelectTempUnitPage);
    }
    page.ActivatePage(kAbortOnErrorPage);
}

// ---- DisplayConfigureSensorCoeff

void DisplayConfigureSensorCoeff::OnBtnOk()
{
    (void)ClearHot(kSensorCombo);
    // The mark has to be gone by this call: the base would otherwise write the changed combo box
    // by itself, without the connection that belongs to the type.
    DtmLib::DtmMethodPage::OnBtnOk();
}

// Stores the type and derives the connection where it can. Type 250 takes 250 as its connection as
// well, type 130 takes the two-wire code, and type 12 leads to the connection page. Without a
// usable type the page warns and stays.
int DisplayConfigureSensorCoeff::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("DisplayConfigureSensorCoeff::HandleOKBtnClick");
    _variant_t value = IntValue(0);
    // Without a type chosen (the device's could not be read and none was picked) the page says so.
    if (GetDtmControlValue(L"sensor_1_type", value) == 0) {
        DTM_LOG_ERROR("DisplayConfigureSensorCoeff::HandleOKBtnClick GetDtmControlValue Failed");
        ShowWarning(GetLocalizedString(L"sensor_type_not_chosen_text").GetString());
        return 0;
    }
    unsigned type = 0;
    if (!AsUnsigned16(value, type)) {
        DTM_LOG_ERROR("DisplayConfigureSensorCoeff::HandleOKBtnClick VariantChangeType Failed");
        ShowWarning(GetLocalizedString(L"sensor_type_not_chosen_text").GetString());
        return 0;
    }
    // Stored before the connection is decided, because SelectSensor1Connection picks its list by
    // this value and SensorConnectionSet later writes it.
    SetMethodValue(DtmLib::ItemValue(L"sensor_1_type", IntValue(static_cast<int>(type))));
    int connection = 0;
    if (type == kNoSensorType) {
        // The no-sensor code serves as type and as connection, so 250 is stored for both.
        connection = kNoSensorType;
    } else if (type - kMillivoltType <= kLastTwoWireType - kMillivoltType) {  // unsigned: 128 to 143
        connection = kConnectionTwoWire;
    } else {
        ActivatePage(L"SelectSensor1Connection");
        return 0;
    }
    // SensorConnectionSet has no input of its own and writes what is stored here.
    SetMethodValue(DtmLib::ItemValue(L"sensor_1_connection", IntValue(connection)));
    const std::wstring label = GetEnumLabel(L"sensor_1_connection", std::to_wstring(connection));
    const std::wstring message = FormatTranslated(GetLocalizedString(L"sensor_connection_set_label").GetString(),
                                                  "DisplayConfigureSensorCoeff::HandleOKBtnClick", label);
    if (auto* setPage = GetPageByName(L"SensorConnectionSet")) setPage->SetMessage(message);
    ActivatePage(L"SensorConnectionSet");
    return 0;
}

// ---- SelectSensor1Connection

void SelectSensor1Connection::Bind()
{
    ShowMessageText(_Message);
    (void)SetDtmDataControlName(kSensorCombo, ConnectionListOf(SensorMethodInteger(*this, L"sensor_1_type")));
}

// The list is bound before the base initializes the dialog, and once more on each activation, as
// the user may come back with another type.
BOOL SelectSensor1Connection::OnInitDialog()
{
    _WndHandle = m_hWnd;
    Bind();
    DtmLib::DtmPropertyPage::OnInitDialog();
    return TRUE;
}

BOOL SelectSensor1Connection::OnSetActive()
{
    UpdateButtons();
    StartPageTimer();
    // Lets the connection held by the device be preselected once more for this activation.
    _HeldShown = false;
    DtmLib::DtmPropertyPage::OnSetActive();
    Bind();
    return TRUE;
}

// The result of the list item is taken out before the base sees the rest. Then, once per
// activation, the held connection is preselected if the list has it: 2 is in both lists, 3 and 4
// only in the full one, so a held 4 selects nothing for a two-wire type.
void SelectSensor1Connection::ProcessReadResponse(DtmLib::ItemValueResultCollection& results)
{
    const std::wstring list = ConnectionListOf(SensorMethodInteger(*this, L"sensor_1_type"));
    results.Remove(list);
    CWrenRev1DtmMethodPage::ProcessReadResponse(results);
    if (_HeldShown) return;
    // Set even when nothing is offered, so that a later read does not overwrite what the user has
    // picked meanwhile.
    _HeldShown = true;
    const int held = SensorMethodInteger(*this, L"sensor_1_connection_154");
    const bool offered = held == kConnectionTwoWire || (list == L"sensor_1_connection_all" && (held == 3 || held == 4));
    if (offered) (void)SetDtmControlValue(list, IntValue(held));
}

void SelectSensor1Connection::OnBtnOk()
{
    (void)ClearHot(kSensorCombo);
    DtmLib::DtmMethodPage::OnBtnOk();
}

int SelectSensor1Connection::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("SelectSensor1Connection::HandleOKBtnClick");
    const int type = SensorMethodInteger(*this, L"sensor_1_type");
    _variant_t value = IntValue(0);
    unsigned connection = 0;
    if (GetDtmControlValue(ConnectionListOf(type), value) == 0 || !AsUnsigned16(value, connection)) {
        DTM_LOG_ERROR("SelectSensor1Connection::HandleOKBtnClick no connection code");
        ShowWarning(GetLocalizedString(L"sensor_connection_not_chosen_text").GetString());
        return 0;
    }
    SetMethodValue(DtmLib::ItemValue(L"sensor_1_connection", IntValue(static_cast<int>(connection))));
    // The no-sensor code is no connection for a real sensor. Nothing is written yet; the next page
    // replaces the stored 250 with the two-wire code.
    if (connection == kNoSensorType) {
        ActivatePage(L"NotUsedInvalidNumberOfWires");
        return 0;
    }
    WriteConnectionAndType(*this, static_cast<int>(connection), type);
    return 0;
}

// ---- NotUsedInvalidNumberOfWires

BOOL NotUsedInvalidNumberOfWires::OnInitDialog()
{
    ShowMessageText(_Message);
    DtmLib::DtmPropertyPage::OnInitDialog();
    return TRUE;
}

int NotUsedInvalidNumberOfWires::HandleOKBtnClick()
{
    // Overwrites the 250 stored by SelectSensor1Connection, so the method value agrees with what
    // is written.
    SetMethodValue(DtmLib::ItemValue(L"sensor_1_connection", IntValue(kConnectionTwoWire)));
    WriteConnectionAndType(*this, kConnectionTwoWire, SensorMethodInteger(*this, L"sensor_1_type"));
    return 0;
}

// ---- SensorConnectionSet

int SensorConnectionSet::HandleOKBtnClick()
{
    WriteConnectionAndType(*this, SensorMethodInteger(*this, L"sensor_1_connection"),
                           SensorMethodInteger(*this, L"sensor_1_type"));
    return 0;
}

// ---- EnterSensor1Type, EnterSensor1Connection

void EnterSensor1Type::OnBtnOk()
{
    (void)ClearHot(kSensorCombo);
    DtmLib::DtmMethodPage::OnBtnOk();
}

void EnterSensor1Connection::OnBtnOk()
{
    (void)ClearHot(kSensorCombo);
    DtmLib::DtmMethodPage::OnBtnOk();
}

// Replaces only the type; the connection stored earlier stays in the method values for the
// routing. Without a control value the page stays and nothing is stored.
int EnterSensor1Type::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("EnterSensor1Type::HandleOKBtnClick");
    _variant_t value = IntValue(0);
    if (GetDtmControlValue(L"sensor_1_type", value) == 0) return 0;
    SetMethodValue(DtmLib::ItemValue(L"sensor_1_type", value));
    RouteCommand155Response(*this);
    return 0;
}

int EnterSensor1Connection::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("EnterSensor1Connection::HandleOKBtnClick");
    _variant_t value = IntValue(0);
    if (GetDtmControlValue(L"sensor_1_connection", value) == 0) return 0;
    SetMethodValue(DtmLib::ItemValue(L"sensor_1_connection", value));
    RouteCommand155Response(*this);
    return 0;
}

// ---- DisplayResponseError

BOOL DisplayResponseError::OnSetActive()
{
    ActivateMessagePage();
    // The page can be activated repeatedly while the step is tried again; the check keeps the
    // abort page from being registered twice.
    if (!IsAbortMethodAdded(kAbortSensorConfigPage)) AddAbortMethod(kAbortSensorConfigPage, true);
    return TRUE;
}

int DisplayResponseError::HandleOKBtnClick()
{
    RouteCommand155Response(*this);
    return 0;
}
