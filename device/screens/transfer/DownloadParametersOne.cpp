/*
 * Describes one download page: a table that ties each check box to the data items it stands for,
 * and the handling of update periods, which the user sees in seconds and the data set holds in
 * device units. Values coming in pass through the offline read, then the conversion to seconds,
 * then the display. Values going out are collected by the base page and converted back, and an
 * entry that does not convert is refused and its control restored. The check box logic itself
 * lives in the base page, which gets the table through the constructor.
 */
#include "device/screens/transfer/DownloadParametersOne.h"

#include "device/model/UpdatePeriods.h"

#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/data/ItemCollections.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/automation/ComBstr.h"
#include "platform/mfc/MessageMap.h"

#include <string>
#include <vector>

namespace Wren {

namespace {

// Gives the 16 item names of one burst message, numbered from 0. For message 1 they start with
// compat_burst_mode_1 and compat_burst_cmd_1 and go on with the eight variable slots.
std::vector<std::wstring> BurstMessageItems(int message)
{
    const std::wstring n = std::to_wstring(message);
    std::vector<std::wstring> items{L"compat_burst_mode_" + n, L"compat_burst_cmd_" + n};
    // The slot comes before the message number: compat_burst_vars_3_1 is slot 3 of message 1.
    for (int slot = 0; slot < 8; ++slot) items.push_back(L"compat_burst_vars_" + std::to_wstring(slot) + L"_" + n);
    items.push_back(L"compat_burst_trig_mode_" + n + L"_offline");
    items.push_back(L"compat_update_per_" + n);
    items.push_back(L"compat_max_update_per_" + n);
    items.push_back(L"compat_burst_trig_class_" + n + L"_offline");
    items.push_back(L"compat_burst_trig_units_" + n + L"_offline");
    // Message 0's trigger level has a name of its own.
    items.push_back(message == 0 ? L"compat_trig_level_0_offline" : L"compat_burst_trig_level_" + n + L"_offline");
    return items;
}

// Built on the first call and kept until the program ends, so the spans handed out stay valid. The
// first number of a row is the id of its check box, and the base page finds the box by it. The
// order of the rows matters too, since the check states are matched to the groups by index.
const std::vector<DownloadGroup>& PageOneGroups()
{
    static const std::vector<DownloadGroup> groups{
        {6029, true, BurstMessageItems(0)},
        {6030, true, BurstMessageItems(1)},
        {6031, true, BurstMessageItems(2)},
        {6032, true, {L"lowerRange_value", L"upperRange_value"}},
        {6033, true, {L"sensor_accuracy_mode"}},
        {6034, true, {L"a_to_d_conversion_info"}},
        {6035, true, {L"logging_database_mode"}},
        {6036, false, {L"write_protect"}},
        {6037,
         true,
         {L"lcd_operating_mode", L"power_mode", L"lcd_display_items_bit0", L"lcd_display_items_bit1",
          L"lcd_display_items_bit2", L"lcd_display_items_bit3", L"lcd_display_items_bit4"}},
        {6038, true, {L"sensor1_digital_units_offline", L"ambient_digital_units", L"cjc_digital_units"}},
        {6039, true, {L"sensor_1_type_offline", L"sensor_1_connection_offline"}},
        {6040, false, {L"join_key_1", L"join_key_2", L"join_key_3", L"join_key_4"}},
        {6041, false, {L"network_id"}},
        {6042, false, {L"polling_address"}},
        {6043, false, {L"response_preambles"}},
        {6044, false, {L"radio_upgrade_code"}},
        {6045, true, {L"join_mode"}},
        {6046, false, {L"my_power_source"}},
    };
    return groups;
}

}  // namespace

std::span<const DownloadGroup> DownloadParametersOneGroups() { return PageOneGroups(); }

// The page's "Download" boxes, a range of ids.
constexpr UINT kFirstDownloadBoxOne = 6029;
// The range must span the ids in the table, 6029 to 6046 for its 18 rows. A click on a box outside
// it would not reach OnDownloadBoxClicked.
constexpr UINT kLastDownloadBoxOne = 6046;

IMPLEMENT_DYNCREATE(DownloadParametersOne, DownloadParametersPage)

BEGIN_MESSAGE_MAP(DownloadParametersOne, DownloadParametersPage)
    ON_BN_CLICKED(kDownloadAllButton, &DownloadParametersOne::OnDownloadAll)
    ON_BN_CLICKED(kDownloadNoneButtonOne, &DownloadParametersOne::OnDownloadNone)
    ON_CONTROL_RANGE(BN_CLICKED, kFirstDownloadBoxOne, kLastDownloadBoxOne,
                     &DownloadParametersOne::OnDownloadBoxClicked)
END_MESSAGE_MAP()

DownloadParametersOne::DownloadParametersOne()
    : DownloadParametersPage(kDownloadParametersOneTemplate, PageOneGroups(), kDownloadParametersOneHeight)
{}

DownloadParametersOne::~DownloadParametersOne() = default;

void DownloadParametersOne::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, 6051, m_burstMessage1Box);
    DDX_Control(dx, 6052, m_burstMessage2Box);
    DDX_Control(dx, 6053, m_burstMessage3Box);
    DDX_Control(dx, 1326, m_displayModeBox);
    DDX_Control(dx, 1327, m_digitalUnitsBox);
    DDX_Control(dx, 6054, m_sensorBox);
    DDX_Control(dx, 1325, m_joinKeysBox);
    DDX_Control(dx, 1280, m_rangeValueBox);
}

// The order matters: TakeOfflineValues replaces the collection, so periods converted before it
// would be lost, and the display must come after the conversion. DtmPropertyPage is called
// directly because DownloadParametersPage would read the offline values again and put device units
// back in place of the seconds.
void DownloadParametersOne::ProcessReadResponse(DtmLib::ItemValueResultCollection& results)
{
    TakeOfflineValues(results);
    ShowPeriodsInSeconds(results);
    DtmLib::DtmPropertyPage::ProcessReadResponse(results);
    ShowNotInDataSet(results);
}

void DownloadParametersOne::CollectionHotItems(DtmLib::ItemValueCollection& values)
{
    DownloadParametersPage::CollectionHotItems(values);
    // With units of 1/32 ms, an entry of 1 second becomes 32000. The conversion changes the
    // collection in place and returns the items it could not convert.
    for (const std::wstring& item : PeriodsToDeviceUnits(values)) RefusePeriod(item);
}

void DownloadParametersOne::RefusePeriod(const std::wstring& item)
{
    std::wstring message = L"Please enter valid data for";
    DtmLib::DataItemDefinition* definition =
        _ConfigurationHelper != nullptr ? _ConfigurationHelper->GetDataItemDefinition(item) : nullptr;
    // An item without a definition or with an empty label is named by its item name, so the
    // warning still says which entry was refused.
    message += L" " + (definition != nullptr && !definition->GetLabel().empty()
                           ? std::wstring(GetLocalizedString(definition->GetLabel()).GetString())
                           : item);
    ShowWarning(message);
    std::list<IDTMDataControl*> controls;
    FindDataControlList(item, controls);
    for (IDTMDataControl* control : controls) {
        if (control == nullptr) continue;
        CComVariant previous;
        // A control that cannot give its previous value is left as it is, with the refused entry
        // and its changed mark.
        if (FAILED(control->get_PreviousValue(&previous))) continue;
        static_cast<void>(control->put_Value(previous));
        // Cleared after the value is put back, so the control ends up unmarked even if put_Value
        // sets the mark.
        static_cast<void>(control->put_Hot(VARIANT_FALSE));
    }
    ValidatePageSanity();
}

}  // namespace Wren
