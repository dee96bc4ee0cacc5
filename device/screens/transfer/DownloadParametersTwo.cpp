/*
 * Defines the second download page as a table of 19 groups, each tying a "Download" box id to item
 * names, and a message map that routes clicks to the base class's handlers. The constructor hands
 * the table to DownloadParametersPage, which keeps the choice and writes the values. Table, id
 * range and group box ids must agree with the dialog template.
 */
#include "device/screens/transfer/DownloadParametersTwo.h"

#include "platform/mfc/MessageMap.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace Wren {

namespace {

// Keeps the bits in the order given, which becomes their download order:
// MaskBits(L"dev_operating_mode_mask", {0}) yields the single name
// dev_operating_mode_mask_bit_0_offline.
std::vector<std::wstring> MaskBits(const std::wstring& mask, std::initializer_list<int> bits)
{
    std::vector<std::wstring> items;
    for (int bit : bits) items.push_back(mask + L"_bit_" + std::to_wstring(bit) + L"_offline");
    return items;
}

// Within an alarm the direction follows the deadband, although the page shows it third.
std::vector<std::wstring> AlarmItems(int alert)
{
    const std::wstring prefix = L"alert_" + std::to_wstring(alert) + L"_";
    std::vector<std::wstring> items;
    // For alert 6 the names run from alert_6_mode to alert_6_name, seven in all.
    for (const wchar_t* field : {L"mode", L"var_assign", L"units", L"setpoint", L"deadband", L"direction", L"name"}) {
        items.push_back(prefix + field);
    }
    return items;
}

const std::vector<DownloadGroup>& PageTwoGroups()
{
    // Built on the first call and kept until the program ends, because DownloadSelection holds
    // only a span over it. Entries must ascend by check box, not by alert: 5083 is alert 6 and
    // 5084 is alert 5.
    static const std::vector<DownloadGroup> groups{
        {5070, true, MaskBits(L"analog_channel_saturated1_mask", {0, 1, 2, 3})},
        {5071, true, MaskBits(L"dev_operating_mode_mask", {0})},
        {5072, true, MaskBits(L"device_specific_status_0_mask", {7, 6, 5, 4, 3, 2, 1, 0})},
        {5073, true, MaskBits(L"device_specific_status_1_mask", {7, 6, 5, 4, 3, 2, 1})},
        {5074, true, MaskBits(L"device_specific_status_2_mask", {7, 6, 0})},
        {5075, true, MaskBits(L"device_specific_status_3_mask", {7, 6, 5, 4, 3, 2, 1, 0})},
        {5076, true, MaskBits(L"device_specific_status_5_mask", {7, 6, 5, 4})},
        {5077, true, MaskBits(L"device_status_mask", {0, 1, 2, 3, 4, 5, 6, 7})},
        {5078, true, MaskBits(L"extended_fld_device_status_mask", {0, 1, 2})},
        {5079, true, MaskBits(L"standardized_status_0_mask", {0, 1, 2, 3, 4, 5, 6})},
        {5080, true, MaskBits(L"standardized_status_1_mask", {0})},
        {5081, true, MaskBits(L"standardized_status_2_mask", {0, 1})},
        {5082, true, MaskBits(L"standardized_status_3_mask", {0, 2, 3})},
        {5083, true, AlarmItems(6)},
        {5084, true, AlarmItems(5)},
        {5085,
         true,
         {L"event_debounce_interval_event", L"event_notification_control_n", L"event_notification_retry_time_event",
          L"max_update_time_event"}},
        {5086, true, AlarmItems(7)},
        {5087, true, AlarmItems(8)},
        {5088, false, {L"trend_control", L"trend_device_variable_code", L"trend_sample_interval"}},
    };
    return groups;
}

// Paired by position with m_groupBoxes.
constexpr int kPageTwoGroupBoxIds[] = {65535, 1307, 1308, 1309, 1310, 1311, 1312, 1314, 1315, 1316,
                                       1317,  1318, 1319, 1320, 1060, 1329, 1323, 6055, 1330, 1271};

}  // namespace

std::span<const DownloadGroup> DownloadParametersTwoGroups() { return PageTwoGroups(); }

// The page's "Download" boxes, a range of ids.
constexpr UINT kFirstDownloadBoxTwo = 5070;
// Both ends are included, 19 ids for 19 groups. A group added beyond 5088 needs this bound raised,
// or clicks on its box do not reach OnDownloadBoxClicked.
constexpr UINT kLastDownloadBoxTwo = 5088;

IMPLEMENT_DYNCREATE(DownloadParametersTwo, DownloadParametersPage)

BEGIN_MESSAGE_MAP(DownloadParametersTwo, DownloadParametersPage)
    ON_BN_CLICKED(kDownloadAllButton, &DownloadParametersTwo::OnDownloadAll)
    ON_BN_CLICKED(kDownloadNoneButtonTwo, &DownloadParametersTwo::OnDownloadNone)
    ON_CONTROL_RANGE(BN_CLICKED, kFirstDownloadBoxTwo, kLastDownloadBoxTwo,
                     &DownloadParametersTwo::OnDownloadBoxClicked)
END_MESSAGE_MAP()

DownloadParametersTwo::DownloadParametersTwo()
    : DownloadParametersPage(kDownloadParametersTwoTemplate, PageTwoGroups(), kDownloadParametersTwoHeight)
{}

DownloadParametersTwo::~DownloadParametersTwo() = default;

void DownloadParametersTwo::DoDataExchange(CDataExchange* dx)
{
    // Compares the counts only, 20 against 20; a wrong id still compiles.
    static_assert(std::size(kPageTwoGroupBoxIds) == std::tuple_size_v<decltype(m_groupBoxes)>);
    for (std::size_t index = 0; index < m_groupBoxes.size(); ++index) {
        DDX_Control(dx, kPageTwoGroupBoxIds[index], m_groupBoxes[index]);
    }
}

}  // namespace Wren
