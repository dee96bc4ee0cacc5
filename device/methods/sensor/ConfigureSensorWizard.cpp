/*
 * Writes the sensor type and connection, picks the page that follows the device's answer, and
 * keeps what is needed to undo the change. The wizard first reads the pair the device holds and
 * stores it under names ending in "_154"; later writes take the chosen pair from the method
 * values. Notes of what was written live in method values too, shared by pages and wizard, and
 * registering the undo page as an abort method lets a cancel reach it. If the window closes while
 * an undo is due, PrepareToRelease writes the old values back itself.
 */
#include "device/methods/sensor/ConfigureSensorWizard.h"

#include "device/methods/CWrenRev1DtmMethodPage.h"
#include "device/methods/common/WizardStart.h"

#include "DtmLib/gui/DtmGui.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/method/DtmMethodPage.h"

#include "platform/automation/Bstr.h"
#include "platform/automation/ComBstr.h"

#include <algorithm>
#include <vector>

IMPLEMENT_DYNCREATE(ConfigureSensorWizard, DtmLib::DtmMethodWizard)

namespace {

constexpr std::uint32_t kAnswerUnitsWarning = 0x04000007u;
constexpr std::uint32_t kAnswerWriteProtected = 0x800000BEu;
constexpr std::uint32_t kAnswerInvalidType = 0x800000F0u;
constexpr std::uint32_t kAnswerInvalidConnection = 0x800000F1u;

// One answer code and where it leads. The whole 32-bit code is compared, so a code that differs in
// a single bit takes the default route.
struct Route155Row {
    std::uint32_t status;
    Route155 route;
};

// After the next page come clearAbortMethods and readTrimData. Rows that keep the abort methods
// leave the undo page registered, so a cancel from the type or connection page can still put the
// old pair back.
constexpr Route155Row kRoutes155[] = {
    {kStatusAccessRestricted, {DtmLib::kMethodCancelPage, true, true}},
    {kAnswerUnitsWarning, {kConfigSuccessPage, false, false}},
    {kAnswerWriteProtected, {kAbortSensorConfigPage, false, false}},
    {kAnswerInvalidType, {L"EnterSensor1Type", false, false}},
    {kAnswerInvalidConnection, {L"EnterSensor1Connection", false, false}},
};

// Puts both items in one collection so that they go to the device in a single request.
DtmLib::ItemValueCollection SensorTypeAndConnection(int type, int connection)
{
    DtmLib::ItemValueCollection values;
    values.Add(DtmLib::ItemValue(L"sensor_1_type", CWrenRev1DtmMethodPage::IntValue(type)));
    values.Add(DtmLib::ItemValue(L"sensor_1_connection", CWrenRev1DtmMethodPage::IntValue(connection)));
    return values;
}

// The status of the item in the results; a missing result fails.
DtmLib::StatusCode SensorResultStatus(DtmLib::ItemResultCollection& results, const wchar_t* item)
{
    if (!results.Contains(item)) return DtmLib::kStatusFailure;
    return results[item].GetStatus();
}

}  // namespace

// Success and the codes in the table have their own routes; an unlisted code goes to the cancel
// page with the abort methods cleared. For example, 0x800000F0 leads back to "EnterSensor1Type"
// and keeps the abort methods.
Route155 RouteOf155Answer(std::uint32_t status)
{
    if (DtmLib::StatusCode(status).IsSuccess()) return {kConfigSuccessPage, true, false};
    for (const Route155Row& row : kRoutes155) {
        if (row.status == status) return row.route;
    }
    return {DtmLib::kMethodCancelPage, true, false};
}

// Redirects a route that would end on the cancel page to the undo page when something has been
// written, and keeps the abort methods. For example, the access restricted route {cancel page,
// true, true} becomes {undo page, false, true}; a route to another page is returned as it is.
Route155 UndoingRoute(Route155 route, bool written)
{
    // Building a std::wstring makes this a comparison of text, not of pointers.
    if (!written || route.nextPage != std::wstring(DtmLib::kMethodCancelPage)) return route;
    return {kAbortSensorConfigPage, false, route.readTrimData};
}

// Sets the flag that SensorConfigWritten reads and registers the undo page, checking first so that
// it is not added twice.
void NoteSensorConfigWritten(CWrenRev1DtmMethodPage& page)
{
    page.SetMethodValue(DtmLib::ItemValue(kSensorConfigWritten, CWrenRev1DtmMethodPage::IntValue(1)));
    if (!page.IsAbortMethodAdded(kAbortSensorConfigPage)) page.AddAbortMethod(kAbortSensorConfigPage, true);
}

// The flag is 1 after NoteSensorConfigWritten and goes back to 0 once PrepareToRelease has tried
// the undo.
bool SensorConfigWritten(DtmLib::DtmMethodWizard& wizard)
{
    return CWrenRev1DtmMethodPage::AsInteger(wizard.GetMethodValue(kSensorConfigWritten).GetValueRef()) == 1;
}

// Describes the pair from the method values without "_154", that is the chosen type and connection
// and not the ones held at the start. The separator goes between the two texts only.
std::wstring WrittenSensorConfiguration(CWrenRev1DtmMethodPage& page, const wchar_t* separator)
{
    std::wstring text;
    for (const wchar_t* name : {L"sensor_1_type", L"sensor_1_connection"}) {
        if (!text.empty()) text += separator;
        text += page.ItemValueText(DtmLib::ItemValue(name, page.GetMethodValue(name).GetValueRef()));
    }
    return text;
}

// Names the two items by their labels, without values, for the case where they could not be put
// back.
std::wstring SensorConfigLeftText(CWrenRev1DtmMethodPage& page)
{
    return std::wstring(page.GetLocalizedString(L"sensor_config_left_text").GetString()) + L" " +
           page.ItemLabel(L"sensor_1_type") + L", " + page.ItemLabel(L"sensor_1_connection") + L".";
}

namespace {

// The method values that hold what NoteCoefficientsWritten and NoteUnitsWritten noted: the text of
// the coefficients, the names of the unit items (apart by commas).
constexpr wchar_t kCoefficientsWritten[] = L"_coefficientsWritten";
// A comma separates the names, so an item name must not contain one.
constexpr wchar_t kUnitsWritten[] = L"_unitsWritten";
// The unit a page read before the method wrote it: the item's name with this after it.
constexpr wchar_t kHeldSuffix[] = L"_held";

// A value that is unset, not a string or a null string gives an empty text, which the callers take
// as "nothing noted".
std::wstring TextValue(DtmLib::DtmMethodWizard& wizard, const wchar_t* name)
{
    const CComVariant value = wizard.GetMethodValue(name).GetValue();
    return value.vt == VT_BSTR && value.bstrVal != nullptr ? wren::BstrToWString(value.bstrVal) : std::wstring();
}

// A page without a wizard has no notes, so it also gives an empty text.
std::wstring TextValue(CWrenRev1DtmMethodPage& page, const wchar_t* name)
{
    DtmLib::DtmMethodWizard* wizard = page.GetWizard();
    return wizard != nullptr ? TextValue(*wizard, name) : std::wstring();
}

// The value is stored first because SensorConfigStaysText builds its sentence from the stored
// values. Going through here keeps the warning about lasting changes in step with the notes.
void SetTextValue(CWrenRev1DtmMethodPage& page, const wchar_t* name, const std::wstring& text)
{
    page.SetMethodValue(DtmLib::ItemValue(name, _variant_t(text.c_str())));
    Wren::SetChangesThatStay(page, SensorConfigStaysText(page));
}

// Splits the comma-separated names. For "A,B" the first round takes "A" and moves to 2; the second
// finds no comma, so the end is the size 3, takes "B" and stops at 4. An empty text gives no
// items.
std::vector<std::wstring> UnitItemsWritten(const std::wstring& names)
{
    std::vector<std::wstring> items;
    std::size_t start = 0;
    while (start < names.size()) {
        const std::size_t end = std::min(names.find(L',', start), names.size());
        items.push_back(names.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

// The reverse of UnitItemsWritten; an empty list gives an empty text, which UnitsWritten reads as
// no units written.
std::wstring JoinedNames(const std::vector<std::wstring>& items)
{
    std::wstring names;
    for (const std::wstring& item : items) names += (names.empty() ? L"" : L",") + item;
    return names;
}

}  // namespace

// Joins the coefficients text and a sentence listing the labels of the written units, with a space
// between when both exist. The result is empty when neither was noted, and WithSensorConfigStays
// relies on that.
std::wstring SensorConfigStaysText(CWrenRev1DtmMethodPage& page)
{
    std::wstring text = TextValue(page, kCoefficientsWritten);
    const std::vector<std::wstring> units = UnitItemsWritten(TextValue(page, kUnitsWritten));
    if (units.empty()) return text;
    std::wstring labels;
    for (const std::wstring& item : units) labels += (labels.empty() ? L"" : L", ") + page.ItemLabel(item);
    if (!text.empty()) text += L" ";
    return text + page.GetLocalizedString(L"sensor_units_stay_text").GetString() + L" " + labels + L".";
}

void NoteCoefficientsWritten(CWrenRev1DtmMethodPage& page, const std::wstring& text)
{
    SetTextValue(page, kCoefficientsWritten, text);
}

// Keeps the first unit noted for an item and ignores later ones. A page shown again may read the
// unit the method itself wrote, and storing that would make the undo put back the wrong unit.
void NoteUnitHeld(CWrenRev1DtmMethodPage& page, const std::wstring& item, int unit)
{
    const std::wstring name = item + kHeldSuffix;
    if (page.GetMethodValue(name).GetValue().vt != VT_EMPTY) return;
    page.SetMethodValue(DtmLib::ItemValue(name, CWrenRev1DtmMethodPage::IntValue(unit)));
}

// Adds the item to the written units unless it is there already or the unit equals the held one.
// With 32 held, writing 32 notes nothing and writing 33 notes the item; writing 32 after that
// leaves it noted. An item with no held unit is noted as well.
void NoteUnitsWritten(CWrenRev1DtmMethodPage& page, const std::wstring& item, int unit)
{
    const CComVariant held = page.GetMethodValue(item + kHeldSuffix).GetValue();
    std::vector<std::wstring> units = UnitItemsWritten(TextValue(page, kUnitsWritten));
    const bool noted = std::find(units.begin(), units.end(), item) != units.end();
    // The unit the device held, written again, changes nothing.
    if (noted || (held.vt != VT_EMPTY && CWrenRev1DtmMethodPage::AsInteger(held) == unit)) return;
    units.push_back(item);
    SetTextValue(page, kUnitsWritten, JoinedNames(units));
    // From here on a cancel runs the undo page, which writes the held units back.
    if (!page.IsAbortMethodAdded(kAbortSensorConfigPage)) page.AddAbortMethod(kAbortSensorConfigPage, true);
}

bool UnitsWritten(DtmLib::DtmMethodWizard& wizard) { return !TextValue(wizard, kUnitsWritten).empty(); }

// Writes the held units back through the function given, so that pages and the closing wizard can
// each use their own way of writing. Returns true when nothing is left to put back, also when no
// unit had been written.
bool PutBackUnits(CWrenRev1DtmMethodPage& page,
                  const std::function<DtmLib::StatusCode(DtmLib::ItemValueCollection&)>& write)
{
    const std::vector<std::wstring> units = UnitItemsWritten(TextValue(page, kUnitsWritten));
    std::vector<std::wstring> left;
    for (const std::wstring& item : units) {
        const CComVariant held = page.GetMethodValue(item + kHeldSuffix).GetValue();
        DtmLib::ItemValueCollection values;
        // Each unit goes in a write of its own, so one refusal does not hold back the others.
        values.Add(DtmLib::ItemValue(item, CWrenRev1DtmMethodPage::IntValue(CWrenRev1DtmMethodPage::AsInteger(held))));
        // An item without a held unit is not written, since the number made from the empty value
        // would not be a unit the device had. It stays on the list with those whose write failed.
        if (held.vt == VT_EMPTY || !write(values).IsSuccess()) left.push_back(item);
    }
    // The items left are always a subset in the same order, so equal sizes mean that no unit went
    // back and the note can stand.
    if (left.size() != units.size()) SetTextValue(page, kUnitsWritten, JoinedNames(left));
    return left.empty();
}

// The blank line is put in only when both texts exist; otherwise the one that is there is returned
// alone.
std::wstring WithSensorConfigStays(CWrenRev1DtmMethodPage& page, const std::wstring& text)
{
    const std::wstring stays = SensorConfigStaysText(page);
    if (stays.empty() || text.empty()) return text + stays;
    return text + L"\n\n" + stays;
}

// The items read again after an answer whose route asks for trim data, shared by the wizard's and
// the page's handling of the answer.
DtmLib::ItemCollection SensorTrimDataItems()
{
    DtmLib::ItemCollection items;
    for (const wchar_t* name :
         {L"sensor_trim_point_supported_DNM", L"sensor1Update_DNM", L"loop_flags_DNM", L"device_variable_trim_code"})
        items.Add(DtmLib::Item(name));
    return items;
}

// The checks run in order: a protection page ends the start first, then the held pair must be
// read, and only then does the first method page open. FALSE is returned on each path, which in a
// Windows dialog leaves the default focus unset.
BOOL ConfigureSensorWizard::OnInitDialog()
{
    DTM_SCOPE_TRACE("ConfigureSensorWizard::OnInitDialog");
    DtmLib::DtmMethodWizard::OnInitDialog();
    if (Wren::ShowProtectionPage(*this)) return FALSE;
    DtmLib::StatusCode status;
    if (ReadCommand154(&status) == 0) {
        // The type and connection held are what a cancel puts back: without them the method
        // does not start.
        (void)Wren::ShowWizardRefusalPage(*this, L"sensor_config_not_read_text", status);
        return FALSE;
    }
    SetActivePageByName(L"LoopToManualWarningMessage");
    return FALSE;
}

// Reads the held type and connection and stores them for the undo. Returns 1 when both were read
// and stored, else 0 with the reason in `failure`, which may be null and is left alone on success.
int ConfigureSensorWizard::ReadCommand154(DtmLib::StatusCode* failure)
{
    DTM_SCOPE_TRACE("ConfigureSensorWizard::ReadCommand154");
    DtmLib::ItemCollection items;
    items.Add(DtmLib::Item(L"sensor_1_type"));
    items.Add(DtmLib::Item(L"sensor_1_connection"));
    DtmLib::ItemValueResultCollection results;
    // Starts as a failure so that a missing readWrite is reported like a failed read.
    DtmLib::StatusCode status = DtmLib::kStatusFailure;
    if (readWrite != nullptr) status = readWrite->ReadItems(items, results);
    if (!status.IsSuccess()) DTM_LOG_ERROR(" ConfigureSensorWizard::ReadCommand154 Read failed");
    DtmLib::StatusCode itemStatus;
    if (status.IsSuccess() && (CheckReadResults(results, &itemStatus) == 0 || !itemStatus.IsSuccess())) {
        DTM_LOG_ERROR("ConfigureSensorWizard::ReadCommand154 ReadItem Failed");
        // The check can fail while the item status still says success; a plain failure is put in
        // its place so that the method cannot start without the held pair.
        status = itemStatus.IsSuccess() ? DtmLib::StatusCode(DtmLib::kStatusFailure) : itemStatus;
    }
    for (const wchar_t* name : {L"sensor_1_type", L"sensor_1_connection"}) {
        if (status.IsSuccess() && !results.Contains(name)) status = DtmLib::kStatusFailure;
    }
    if (!status.IsSuccess()) {
        if (failure != nullptr) *failure = status;
        return 0;
    }
    // Stored after both items have passed, so the undo never finds half a pair. The names become
    // "sensor_1_type_154" and "sensor_1_connection_154", apart from the chosen values.
    for (const wchar_t* name : {L"sensor_1_type", L"sensor_1_connection"}) {
        const int value = CWrenRev1DtmMethodPage::AsInteger(results[name].GetValueRef());
        SetMethodValue(DtmLib::ItemValue(std::wstring(name) + L"_154", CWrenRev1DtmMethodPage::IntValue(value)));
    }
    return 1;
}

DtmLib::ItemResultCollection ConfigureSensorWizard::WriteSensorTypeAndConnection()
{
    DtmLib::ItemValueCollection values = SensorTypeAndConnection(
        CWrenRev1DtmMethodPage::AsInteger(GetMethodValue(L"sensor_1_type").GetValueRef()),
        CWrenRev1DtmMethodPage::AsInteger(GetMethodValue(L"sensor_1_connection").GetValueRef()));
    DtmLib::ItemResultCollection results;
    // Without readWrite, the results stay empty, which SensorResultStatus then turns into a
    // failure.
    if (readWrite == nullptr || readWrite->WriteItems(values, results) < 0)
        DTM_LOG_ERROR("ConfigureSensorWizard::WriteSensorTypeAndConnection WriteItems failed");
    return results;
}

// Runs a pending undo while the window closes. The type and connection go back first, the units
// follow if that worked, and what could not be restored is shown as a warning. It returns true on
// every path, so a failed undo does not keep the window open.
bool ConfigureSensorWizard::PrepareToRelease()
{
    DTM_SCOPE_TRACE("ConfigureSensorWizard::PrepareToRelease");
    const auto* active = dynamic_cast<DtmLib::DtmMethodPage*>(GetActivePage());
    // The connection lost ended the method before its undo page could run: it is tried now, and a
    // device still away is named with what stays.
    const bool undoWaits = IsAbortMethodAdded(kAbortSensorConfigPage) ||
                           (active != nullptr && (active->GetPageText() == kAbortSensorConfigPage ||
                                                  active->GetPageText() == DtmLib::kAbortDueToConnectionFailure));
    // Any page of the method words what stays (the connection page is none of the device's).
    auto* page = dynamic_cast<CWrenRev1DtmMethodPage*>(GetActivePage());
    // When the active page is not of the needed class, the abort page lends its texts; `page` can
    // still be null, which the later uses check.
    if (page == nullptr) page = dynamic_cast<CWrenRev1DtmMethodPage*>(GetPageByName(kAbortOnErrorPage));
    // With no undo due, or nothing written, just the warning about changes that stay is given.
    if (!undoWaits || (!SensorConfigWritten(*this) && !UnitsWritten(*this))) {
        Wren::WarnChangesThatStayOnRelease(*this);
        return true;
    }
    // Done once, however often the window is asked to go.
    RemoveAbortMethod(kAbortSensorConfigPage);
    // Success to begin with, so that units written without a type and connection are still put
    // back below.
    DtmLib::StatusCode status = DtmLib::kStatusSuccess;
    if (SensorConfigWritten(*this)) {
        DtmLib::ItemValueCollection values = SensorTypeAndConnection(
            CWrenRev1DtmMethodPage::AsInteger(GetMethodValue(L"sensor_1_type_154").GetValueRef()),
            CWrenRev1DtmMethodPage::AsInteger(GetMethodValue(L"sensor_1_connection_154").GetValueRef()));
        status = Wren::WriteWhileReleasing(*this, values);
        // Cleared whatever the write answered, so a second call does not write the pair again;
        // `status` still carries the failure to the warning.
        SetMethodValue(DtmLib::ItemValue(kSensorConfigWritten, CWrenRev1DtmMethodPage::IntValue(0)));
    }
    // The units go back only with the type and connection they were chosen against.
    if (status.IsSuccess() && page != nullptr)
        (void)PutBackUnits(
            *page, [this](DtmLib::ItemValueCollection& values) { return Wren::WriteWhileReleasing(*this, values); });
    Wren::WarnChangesThatStayOnRelease(*this);
    if (status.IsSuccess()) return true;
    DTM_LOG_ERROR("ConfigureSensorWizard::PrepareToRelease the type and connection were not put back");
    if (page != nullptr)
        Wren::WarnWhileReleasing(*this, SensorConfigLeftText(*page) + L" " + Wren::StatusDescription(*this, status));
    return true;
}

// Sends the chosen pair and moves to the page that fits the answer. Returns 1 on plain success
// only; the units warning returns 0 even though the answer page then leads to the success page.
int ConfigureSensorWizard::SendCommand155()
{
    DTM_SCOPE_TRACE("ConfigureSensorWizard::SendCommand155");
    // Registered before the write, so the undo page is already in place whatever the device
    // answers.
    if (!IsAbortMethodAdded(kAbortSensorConfigPage)) AddAbortMethod(kAbortSensorConfigPage, true);
    DtmLib::ItemResultCollection results = WriteSensorTypeAndConnection();
    // The type item's status stands for the whole request here.
    const DtmLib::StatusCode status = SensorResultStatus(results, L"sensor_1_type");
    const Route155 route =
        UndoingRoute(RouteOf155Answer(status.GetCode()), SensorConfigWritten(*this) || UnitsWritten(*this));
    if (status.IsSuccess()) {
        // The configuration is accepted, so a later cancel must no longer undo it.
        ClearAbortMethods();
        SetActivePageByName(kConfigSuccessPage);
        return 1;
    }
    if (route.clearAbortMethods) ClearAbortMethods();
    if (route.readTrimData && readWrite != nullptr) {
        DtmLib::ItemCollection items = SensorTrimDataItems();
        DtmLib::ItemValueResultCollection trimData;
        (void)readWrite->ReadItems(items, trimData);
    }
    if (auto* answerPage = GetPageByName(kAnswerPage155)) {
        // The text and the next page are set before the answer page is activated, so it opens with
        // this answer and its Next follows the route.
        answerPage->SetLocalizedMessage(Wren::StatusDescription(*this, status));
        answerPage->SetNextPage(route.nextPage);
    }
    SetActivePageByName(kAnswerPage155);
    return 0;
}

// The page's counterpart of the wizard's method: it takes the same chosen values but writes
// through the page. A failed request is logged and shows to the caller only in the results.
DtmLib::ItemResultCollection WriteSensorTypeAndConnection(CWrenRev1DtmMethodPage& page)
{
    DtmLib::ItemValueCollection values = SensorTypeAndConnection(
        CWrenRev1DtmMethodPage::AsInteger(page.GetMethodValue(L"sensor_1_type").GetValueRef()),
        CWrenRev1DtmMethodPage::AsInteger(page.GetMethodValue(L"sensor_1_connection").GetValueRef()));
    DtmLib::ItemResultCollection results;
    const long requestResult = page.WriteItems(values, results);
    if (requestResult < 0) DTM_LOG_ERROR("WriteSensorTypeAndConnection WriteItems failed");
    return results;
}

// Does for a page what SendCommand155 does for the wizard, but judges the status with both items
// and returns nothing. It does not register the undo page itself, so that has to be done
// beforehand.
void RouteCommand155Response(CWrenRev1DtmMethodPage& page)
{
    DTM_SCOPE_TRACE("RouteCommand155Response");
    // The zeros are not sent to the device: this collection goes to WriteStatus only, while the
    // write takes the chosen values.
    DtmLib::ItemValueCollection written = SensorTypeAndConnection(0, 0);
    DtmLib::ItemResultCollection results = WriteSensorTypeAndConnection(page);
    // A request without results fails as a whole.
    const DtmLib::StatusCode status = CWrenRev1DtmMethodPage::WriteStatus(0, written, results);
    DtmLib::DtmMethodWizard* wizard = page.GetWizard();
    // A page without a wizard counts as having written nothing, so its route is not turned to the
    // undo page.
    const Route155 route = UndoingRoute(RouteOf155Answer(status.GetCode()),
                                        wizard != nullptr && (SensorConfigWritten(*wizard) || UnitsWritten(*wizard)));
    if (status.IsSuccess()) {
        page.ClearAbortMethods();
        page.ActivatePage(kConfigSuccessPage);
        return;
    }
    if (route.clearAbortMethods) page.ClearAbortMethods();
    if (route.readTrimData) {
        // The outcome of this read is ignored; the answer page is shown either way.
        DtmLib::ItemCollection items = SensorTrimDataItems();
        DtmLib::ItemValueResultCollection trimData;
        (void)page.ReadItems(items, trimData);
        if (route.clearAbortMethods) page.ClearAbortMethods();
    }
    if (auto* answerPage = page.GetPageByName(kAnswerPage155)) {
        answerPage->SetLocalizedMessage(page.GetStatusDescription(status));
        answerPage->SetNextPage(route.nextPage);
    }
    page.ActivatePage(kAnswerPage155);
}
