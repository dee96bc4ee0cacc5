/*
 * Holds the steps that the Radio, Display, sensor and wireless screens apply to the results of a
 * read. Values are looked up by item name, and one that is missing or not an integer ends the step
 * early, leaving the screen as it was. Otherwise the results drive the page: a composed text is
 * put back into them, controls are shown or enabled, lists are reloaded, or rows are moved. Only
 * SensorTypeWatch remembers anything between reads.
 */
#include "device/screens/ScreenReadHandling.h"

#include "device/handlings/AccessCallbacks.h"
#include "device/model/ItemValues.h"

#include "DtmLib/logging/DtmLogger.h"

#include "platform/mfc/Afxwin.h"
#include "platform/mfc/PropertySheet.h"

#include <stdexcept>

namespace Wren {

namespace {

using DtmLib::ItemValueResultCollection;

// The pointer leads into the collection itself, so it must not be used after that item is removed.
const DtmLib::ItemValueResult* Find(const ItemValueResultCollection& results, const std::wstring& name)
{
    const auto found = results.GetIndex().find(name);
    return found != results.GetIndex().end() ? &found->second : nullptr;
}

// The value of the result as an integer; nothing when it does not convert.
std::optional<std::int32_t> IntegerOf(const DtmLib::ItemValueResult& result)
{
    try {
        // Only a runtime_error counts as "no value"; any other exception passes on to the caller.
        return result.GetIntValue();
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

// VARIANT_TRUE is -1, not 1, so a plain bool must not be passed in its place.
short Flag(bool on) { return on ? VARIANT_TRUE : VARIANT_FALSE; }

}  // namespace

// ---- Radio

std::optional<std::wstring> MacAddressFromResults(const ItemValueResultCollection& results)
{
    // The type is checked before the id, so a read that lacks both logs only the missing
    // device_type.
    const DtmLib::ItemValueResult* type = Find(results, L"device_type");
    if (type == nullptr) {
        DTM_LOG_ERROR("item device_type is not found in the collection ");
        return std::nullopt;
    }
    const std::optional<std::int32_t> typeValue = IntegerOf(*type);
    if (!typeValue) {
        DTM_LOG_ERROR("item device_type is not an integer ");
        return std::nullopt;
    }
    const DtmLib::ItemValueResult* id = Find(results, L"device_id");
    if (id == nullptr) {
        DTM_LOG_ERROR("item device_id is not found in the collection ");
        return std::nullopt;
    }
    const std::optional<std::int32_t> idValue = IntegerOf(*id);
    if (!idValue) {
        DTM_LOG_ERROR("item device_id is not an integer ");
        return std::nullopt;
    }
    return ComposeMacAddress(*typeValue, *idValue);
}

void StoreMacAddress(DtmLib::DtmUIBase& page, ItemValueResultCollection& results)
{
    static constexpr wchar_t kMacAddressItem[] = L"variable_mac_add";
    const std::optional<std::wstring> text = MacAddressFromResults(results);
    // Without a text neither the cache nor the results are touched, and an address stored earlier
    // stays.
    if (!text) return;
    const CComVariant value(text->c_str());
    (void)page.WriteDataToCache(kMacAddressItem, value);
    // The page read the item from the cache before the text was composed: this read carries the
    // new text to the controls bound to it.
    results.Remove(kMacAddressItem);
    // Marked as a success although the text was composed here and is not a value the device
    // returned.
    results.Add(DtmLib::ItemValueResult(kMacAddressItem, value, DtmLib::kStatusSuccess));
}

// ---- Display

void AdjustDisplayOptions(DtmLib::DtmPropertyPage& page, const ItemValueResultCollection& results)
{
    static constexpr std::array<const wchar_t*, 6> kDisplayControls = {
        L"lcd_display_items_bit0", L"lcd_display_items_bit1", L"lcd_display_items_bit2",
        L"lcd_display_items_bit3", L"lcd_display_items_bit4", L"manual_setup_display_page_help"};
    static constexpr wchar_t kTerminalTemperature[] = L"lcd_display_items_bit2";

    const DtmLib::ItemValueResult* typeResult = Find(results, L"sensor_1_type");
    if (typeResult == nullptr) return;
    const std::optional<std::int32_t> type = IntegerOf(*typeResult);
    if (!type) return;

    // Stays at SW_SHOW for every type but 250, so the options box comes back when the type changes
    // from 250 to another.
    int showCommand = SW_SHOW;
    // Has to be tested first, because 250 would also pass the test for 129 and above. Type 250
    // hides the options, 130 shows them with terminal temperature enabled, and 128 shows them with
    // it disabled.
    if (*type == 250) {
        for (const wchar_t* name : kDisplayControls) page.ShowControls(std::wstring(name), Flag(false));
        showCommand = SW_HIDE;
    } else if (*type >= 129) {
        for (const wchar_t* name : kDisplayControls) page.ShowControls(std::wstring(name), Flag(true));
        page.EnableControls(std::wstring(kTerminalTemperature), Flag(true));
    } else {
        for (const wchar_t* name : kDisplayControls) page.ShowControls(std::wstring(name), Flag(true));
        page.EnableControls(std::wstring(kTerminalTemperature), Flag(false));
        DtmLib::ItemValueCollection hot;
        page.CollectionHotItems(hot);
        // The option has just been disabled, so a hot mark on it is cleared here and the page is
        // then checked again without it.
        if (hot.Contains(kTerminalTemperature)) {
            (void)page.ClearHot(kTerminalTemperatureCheckBox);
            page.ValidatePageSanity();
            if (CWnd* parent = page.GetParent()) {
                if (auto* sheet = dynamic_cast<CPropertySheet*>(parent)) {
                    // The tabs belong to the sheet and are not children of the page, so redrawing
                    // the page alone would not repaint them.
                    if (CTabCtrl* tabs = sheet->GetTabControl()) tabs->Invalidate(TRUE);
                }
            }
            page.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
            // The redraw above covers the child windows but does not ask for erasing; this call
            // also has the page background erased.
            page.Invalidate(TRUE);
        }
    }
    if (const HWND box = ::GetDlgItem(page.GetSafeHwnd(), kDisplayOptionsBox)) ::ShowWindow(box, showCommand);
}

// ---- Sensor

bool SensorTypeWatch::NewType(const ItemValueResultCollection& results)
{
    // Reports a change once and remembers it. Reads of 1, 1, a failure and 2 give true, false,
    // false and true; the failure leaves 1 as the remembered type.
    const DtmLib::ItemValueResult* typeResult = Find(results, L"sensor_1_type");
    // A type that was not read is no new type: the lists stay as the last one made them.
    if (typeResult == nullptr || (typeResult->GetStatus().GetCode() & DtmLib::StatusCode::kFailureBit) != 0) {
        return false;
    }
    const std::optional<std::int32_t> type = IntegerOf(*typeResult);
    if (!type) return false;
    const bool changed = !m_previous || *m_previous != *type;
    m_previous = *type;
    return changed;
}

bool RefreshSensorLists(DtmLib::DtmUIBase& page, SensorTypeWatch& watch, const ItemValueResultCollection& results)
{
    const CComPtr<IDtmControl> units = page.GetDtmControlFromID(kSensorUnitsCombo);
    CComQIPtr<IDTMDataControl> unitsData(units);
    // False means that a control was not available; true means that both were there, not that the
    // lists were reloaded.
    if (!unitsData) return false;
    CComQIPtr<IDTMEnumeration> unitsList(units);
    const CComPtr<IDtmControl> connection = page.GetDtmControlFromID(kSensorConnectionCombo);
    CComQIPtr<IDTMDataControl> connectionData(connection);
    if (!connectionData) return false;
    CComQIPtr<IDTMEnumeration> connectionList(connection);

    // Asked only after both controls are found, because NewType uses up the change: asking earlier
    // would lose the reload.
    if (watch.NewType(results)) {
        page.SetEnumDefinition(CComPtr<IDTMEnumeration>(unitsList), L"sensor1_digital_units");
        page.SetEnumDefinition(CComPtr<IDTMEnumeration>(connectionList), L"sensor_1_connection");
    }
    return true;
}

// ---- Wireless

std::array<int, 3> BurstRowSlots(const ItemValueResultCollection& results)
{
    const std::array<bool, 3> active = ShownBurstRows(results);
    std::array<int, 3> slots{};
    std::size_t next = 0;
    // The first pass takes the shown rows and the second the others, each in ascending order. With
    // only rows 2 and 3 shown the result is {2, 3, 1}: the index is the slot, the value the row
    // number counted from 1.
    for (const bool wanted : {true, false})
        for (std::size_t row = 0; row < active.size(); ++row)
            if (active[row] == wanted) slots[next++] = static_cast<int>(row) + 1;
    return slots;
}

// Top left corners of label, combo box and button for each slot, in client coordinates of the
// parent. The labels are 58 apart vertically, the combo boxes and buttons 57.
const BurstRowSlotTable kBurstRowSlots = {BurstRowSlot{{53, 243}, {25, 258}, {314, 239}},
                                          BurstRowSlot{{53, 301}, {25, 315}, {314, 296}},
                                          BurstRowSlot{{53, 359}, {25, 372}, {314, 353}}};

BurstRowSlotTable CurrentBurstRowSlots(const std::array<BurstRowWindows, 3>& rows)
{
    const auto corner = [](CWnd* window) {
        POINT point{0, 0};
        if (window == nullptr || window->GetSafeHwnd() == nullptr) return point;
        RECT rect{};
        ::GetWindowRect(window->GetSafeHwnd(), &rect);
        point = {rect.left, rect.top};
        // SetWindowPos places a child relative to its parent's client area, so the corner is
        // converted from screen coordinates to match.
        if (const HWND parent = ::GetParent(window->GetSafeHwnd())) ::ScreenToClient(parent, &point);
        return point;
    };
    // Entry 0 is where row 1 stands now. Call this before the rows are moved, or the table
    // describes the rearranged rows instead of the slots.
    BurstRowSlotTable slots{};
    for (std::size_t row = 0; row < rows.size(); ++row)
        slots[row] = {corner(rows[row].label), corner(rows[row].combo), corner(rows[row].button)};
    return slots;
}

void MoveBurstRows(const std::array<BurstRowWindows, 3>& rows, const ItemValueResultCollection& results,
                   const BurstRowSlotTable& slots)
{
    // SWP_NOSIZE makes the zero width and height ignored, and SWP_NOZORDER keeps the tab order,
    // which follows the z-order.
    constexpr UINT kMoveOnly = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    const auto move = [](CWnd* window, POINT to) {
        if (window != nullptr && window->GetSafeHwnd() != nullptr)
            window->SetWindowPos(nullptr, to.x, to.y, 0, 0, kMoveOnly);
    };
    const std::array<int, 3> order = BurstRowSlots(results);
    for (std::size_t slot = 0; slot < order.size(); ++slot) {
        // Row numbers start at 1 and the array at 0. With the order {2, 3, 1}, slot 0 receives
        // rows[1]. The targets are fixed positions, so repeating the call with the same results
        // moves nothing further.
        const BurstRowWindows& row = rows[static_cast<std::size_t>(order[slot] - 1)];
        move(row.label, slots[slot].label);
        move(row.combo, slots[slot].combo);
        move(row.button, slots[slot].button);
    }
}

}  // namespace Wren
