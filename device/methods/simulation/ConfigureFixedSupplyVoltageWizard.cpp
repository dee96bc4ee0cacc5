/*
 * Records how a device variable stands before it is simulated and, when the wizard closes, undoes
 * what the method still has on in the device. Method values carry the state between these two
 * ends: OnInitDialog stores the variable's type and the three parts of its status, the simulation
 * pages add what the device took or may have taken, and RestoreValues rebuilds the status byte
 * from them. PrepareToRelease then ends the simulation first and switches fast update off second.
 */
#include "device/methods/simulation/ConfigureFixedSupplyVoltageWizard.h"

#include "device/methods/CWrenRev1DtmMethodPage.h"
#include "device/methods/common/WizardStart.h"
#include "device/methods/simulation/SimulatedVariables.h"

#include "DtmLib/gui/DtmGui.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/page/PageOwner.h"

#include "platform/automation/Bstr.h"
#include "platform/automation/ComBstr.h"

#include <cstdint>

IMPLEMENT_DYNCREATE(ConfigureFixedSupplyVoltageWizard, DtmLib::DtmMethodWizard)

namespace {

// The lookup goes through the index, so an item missing from the results gives 0. The caller has
// compared the number of results with the number of items by then.
int ResultInteger(const DtmLib::ItemValueResultCollection& results, const wchar_t* item)
{
    const auto& index = results.GetIndex();
    const auto found = index.find(item);
    return found == index.end() ? 0 : CWrenRev1DtmMethodPage::AsInteger(found->second.GetValueRef());
}

}  // namespace

BOOL ConfigureFixedSupplyVoltageWizard::OnInitDialog()
{
    DTM_SCOPE_TRACE("ConfigureFixedSupplyVoltageWizard::OnInitDialog");
    DtmLib::DtmMethodWizard::OnInitDialog();
    if (Wren::ShowProtectionPage(*this)) return FALSE;
    SetMethodValue(DtmLib::ItemValue(kSimulateStatus, CWrenRev1DtmMethodPage::IntValue(0)));
    // The cast keeps the low 16 bits of functionId, and the table knows 142, 144 and 145. Any
    // other number gives null and ends on the abort page before anything is read.
    const SimulatedVariable* variable = SimulatedVariableOfMethod(static_cast<std::int16_t>(functionId));
    if (variable == nullptr) {
        DTM_LOG_ERROR("ConfigureFixedSupplyVoltageWizard::OnInitDialog no variable for the method");
        AbortOnError(DtmLib::kStatusFailure);
        return FALSE;
    }
    // Without it the close-time restore would not know the variable.
    SetMethodValue(DtmLib::ItemValue(kSimulateMethodType, _variant_t(variable->methodType)));

    DtmLib::ItemCollection items;
    for (const wchar_t* name : {variable->value, variable->limitStatus, variable->quality, variable->status})
        items.Add(DtmLib::Item(name));
    DtmLib::ItemValueResultCollection results;
    // Without a readWrite object the request itself becomes the failure and results stays empty,
    // so the check below also covers that case.
    const DtmLib::StatusCode request =
        readWrite != nullptr ? readWrite->ReadItems(items, results) : DtmLib::StatusCode(DtmLib::kStatusFailure);
    DtmLib::StatusCode status;
    (void)CheckReadResults(results, &status);
    // The top bit marks an error; a warning lets the method go on. A failed request or a short
    // answer, such as three results for the four items, may leave the status without an error, so
    // it is set to kStatusFailure to give the abort page something to describe.
    if (status.GetCode() & 0x80000000u || (request.GetCode() & 0x80000000u) || results.size() < items.size()) {
        if (!(status.GetCode() & 0x80000000u)) status = DtmLib::kStatusFailure;
        DTM_LOG_ERROR(
            "ConfigureFixedSupplyVoltageWizard::OnInitDialog ReadItem Failed for drilled_value, dataQuality, "
            "limitStatus");
        AbortOnError(status);
        return FALSE;
    }
    // The three status parts are kept apart from the user's later choices, which are stored under
    // the variable's own items. They have to be taken before the first simulated write, because
    // afterwards the device reports the simulated status.
    SetMethodValue(DtmLib::ItemValue(kDeviceFamilyStatus,
                                     CWrenRev1DtmMethodPage::IntValue(ResultInteger(results, variable->status))));
    SetMethodValue(
        DtmLib::ItemValue(kDataQuality, CWrenRev1DtmMethodPage::IntValue(ResultInteger(results, variable->quality))));
    SetMethodValue(DtmLib::ItemValue(kLimitStatus,
                                     CWrenRev1DtmMethodPage::IntValue(ResultInteger(results, variable->limitStatus))));

    // Priming the entry is a convenience: a value that does not convert to VT_R4 is skipped and a
    // failed write is ignored. A null readWrite has already left the method above.
    _variant_t value = results[variable->value].GetValueRef();
    _variant_t reported;
    if (SUCCEEDED(VariantChangeType(&reported, &value, 0, VT_R4))) {
        DtmLib::ItemValue entered(variable->entered, reported);
        DtmLib::ItemResult result;
        (void)readWrite->WriteItem(entered, result);
    }
    SetActivePageByName(L"WarningMessage");
    return FALSE;
}

void ConfigureFixedSupplyVoltageWizard::AbortOnError(DtmLib::StatusCode status)
{
    (void)Wren::ShowWizardAbortPage(*this, status);
}

// Rebuilds the values that end the simulation from the method values alone, without reading the
// device. The collection stays empty when neither flag is 1 or when no variable fits the stored
// type.
DtmLib::ItemValueCollection ConfigureFixedSupplyVoltageWizard::RestoreValues()
{
    DtmLib::ItemValueCollection values;
    // Applied from the device's acceptance on, whether or not its result page was shown.
    if (CWrenRev1DtmMethodPage::AsInteger(GetMethodValue(kSimulateStatus).GetValueRef()) != 1 &&
        CWrenRev1DtmMethodPage::AsInteger(GetMethodValue(kSimulationApplied).GetValueRef()) != 1)
        return values;
    // If the stored type cannot be fetched as text, the name stays empty, matches no variable and
    // nothing is restored.
    std::wstring methodType;
    try {
        methodType = GetMethodValue(kSimulateMethodType).GetStringValue();
    } catch (...) {
    }
    const SimulatedVariable* variable = SimulatedVariableOfMethodType(methodType);
    if (variable == nullptr) return values;
    // The status byte the variable had before the method: the device keeps the byte written.
    const auto stored = [this](const wchar_t* name) {
        return CWrenRev1DtmMethodPage::AsInteger(GetMethodValue(name).GetValueRef());
    };
    const _variant_t status = CWrenRev1DtmMethodPage::IntValue(
        SimulationStatusByte(stored(kDataQuality), stored(kLimitStatus), stored(kDeviceFamilyStatus)));
    const _variant_t normal = CWrenRev1DtmMethodPage::IntValue(0);
    // Both branches add the same two values and differ in their order: the sensor's status byte
    // precedes its code, the other variables' code precedes the status byte.
    if (methodType == L"Sensor") {
        values.Add(DtmLib::ItemValue(variable->statusByte, status));
        values.Add(DtmLib::ItemValue(variable->code, normal));
    } else {
        values.Add(DtmLib::ItemValue(variable->code, normal));
        values.Add(DtmLib::ItemValue(variable->statusByte, status));
    }
    // The value the device took goes with them: the command is composed without a read first.
    const _variant_t written = GetMethodValue(kSimulatedValueWritten).GetValueRef();
    // VT_EMPTY means that no simulated value was recorded, and the fixed value is then left out.
    if (written.vt != VT_EMPTY) values.Add(DtmLib::ItemValue(variable->fixedValue, written));
    return values;
}

bool ConfigureFixedSupplyVoltageWizard::PrepareToRelease()
{
    DTM_SCOPE_TRACE("ConfigureFixedSupplyVoltageWizard::PrepareToRelease");
    // The GUI object may ask again while it takes the window down: one attempt, one message.
    if (restoreTried || readWrite == nullptr) return true;
    DtmLib::ItemValueCollection values = RestoreValues();
    // Fast update has its own flag because it is switched on before the simulated value is
    // written: it can be on while there is no simulation to end.
    const bool fastUpdateOn = CWrenRev1DtmMethodPage::AsInteger(GetMethodValue(kFastUpdateOn).GetValueRef()) == 1;
    if (values.empty() && !fastUpdateOn) return true;
    // Set once there is something to undo, so an earlier call that found nothing does not use up
    // the attempt, and set before the writes, so a call arriving during them returns at once.
    restoreTried = true;
    // What stays on in the device, told before the window goes (no page is left to show it on).
    std::wstring staysOn;
    if (!values.empty()) {
        const DtmLib::StatusCode status = Wren::WriteWhileReleasing(*this, values);
        if (status.IsSuccess()) {
            // With both flags at 0 RestoreValues has nothing more to give. After a refusal they
            // keep their values.
            SetMethodValue(DtmLib::ItemValue(kSimulateStatus, CWrenRev1DtmMethodPage::IntValue(0)));
            SetMethodValue(DtmLib::ItemValue(kSimulationApplied, CWrenRev1DtmMethodPage::IntValue(0)));
        } else {
            DTM_LOG_ERROR("ConfigureFixedSupplyVoltageWizard::Onclose Disable simulation failed WriteItems falied");
            staysOn = Wren::ReleasingRefusalText(*this, L"simulation_not_ended_text", status);
        }
    }
    // Fast update goes off whether or not the simulation it served ended.
    if (fastUpdateOn) {
        // Written apart from the simulation values, so that a refusal of one does not hold back
        // the other.
        DtmLib::ItemValueCollection fastUpdate;
        fastUpdate.Add(DtmLib::ItemValue(L"time_interval_setup", CWrenRev1DtmMethodPage::IntValue(0)));
        const DtmLib::StatusCode status = Wren::WriteWhileReleasing(*this, fastUpdate);
        if (status.IsSuccess()) {
            SetMethodValue(DtmLib::ItemValue(kFastUpdateOn, CWrenRev1DtmMethodPage::IntValue(0)));
        } else {
            DTM_LOG_ERROR("ConfigureFixedSupplyVoltageWizard::PrepareToRelease the device kept fast update");
            staysOn += (staysOn.empty() ? L"" : L" ") +
                       Wren::ReleasingRefusalText(*this, L"simulation_fast_update_left_text", status);
        }
    }
    // Up to two refusals share this one warning, and the window closes whatever the device
    // answered.
    if (!staysOn.empty()) Wren::WarnWhileReleasing(*this, staysOn);
    return true;
}
