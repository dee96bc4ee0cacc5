/*
 * Finds the data items of a simulated variable from a method number, a type name or one of its
 * items, and composes the status byte and the values that end its simulation. The lookups return
 * pointers into one constant table, so nobody frees them, and callers have to test for null.
 */
#include "device/methods/simulation/SimulatedVariables.h"

#include "device/methods/CWrenRev1DtmMethodPage.h"

namespace {

// Each row follows the member order of SimulatedVariable. Nearly all members are strings, so two
// swapped entries still compile and make the pages read or write the wrong item.
constexpr SimulatedVariable kVariables[] = {
    {142, L"SupplyVoltage", L"batteryDrilled_value", L"batteryDrilledStatus", L"batteryDrilledLS", L"batteryDrilledPDQ",
     L"batteryDrilled_units", L"simulate_battery_digital_value", L"battery_voltage_write_dev_var_code",
     L"battery_digital_value", L"batteryPDQ_LS_DFS", L"configure_fixed_supply_voltage_2_help",
     L"configure_fixed_supply_voltage_2_help_supply_voltage_NAN", L"supply_voltage_label"},
    {144, L"Sensor", L"sensor1Drilled_value", L"sensor1DrilledStatus", L"sensor1DrilledLS", L"sensor1DrilledPDQ",
     L"sensor1Drilled_units", L"simulate_sensor1_digital_value", L"sensor_write_dev_var_code", L"sensor1_digital_value",
     L"sensor1PDQ_LS_DFS", L"configure_fixed_sensor_2_help", L"configure_fixed_sensor_2_help_Sensor_NAN",
     L"sensor1_digital_value_label"},
    {145, L"ElectronicsTemp", L"ambientDrilled_value", L"ambientDrilledStatus", L"ambientDrilledLS",
     L"ambientDrilledPDQ", L"ambientDrilled_units", L"simulate_ambient_digital_value", L"ambient_write_dev_var_code",
     L"ambient_digital_value", L"ambientPDQ_LS_DFS", L"configure_fixed_ambient_temp_2_help",
     L"configure_fixed_ambient_temp_2_help_Temperature_NAN", L"electronics_temperature_label"},
};

}  // namespace

const SimulatedVariable* SimulatedVariableOfMethod(int methodId)
{
    for (const SimulatedVariable& variable : kVariables) {
        if (variable.methodId == methodId) return &variable;
    }
    return nullptr;
}

const SimulatedVariable* SimulatedVariableOfMethodType(const std::wstring& methodType)
{
    for (const SimulatedVariable& variable : kVariables) {
        if (methodType == variable.methodType) return &variable;
    }
    return nullptr;
}

const SimulatedVariable* SimulatedVariableOfItem(const std::wstring& item)
{
    for (const SimulatedVariable& variable : kVariables) {
        // Four of the row's items lead back to it. Others do not: "sensor1_digital_value", the
        // sensor's fixed value, gives null.
        if (item == variable.code || item == variable.quality || item == variable.limitStatus ||
            item == variable.entered)
            return &variable;
    }
    return nullptr;
}

bool IsQualityItem(const std::wstring& item)
{
    const SimulatedVariable* variable = SimulatedVariableOfItem(item);
    // The row alone is not enough: "sensor1DrilledLS" finds the same row as "sensor1DrilledPDQ",
    // but only the latter is the quality.
    return variable != nullptr && item == variable->quality;
}

int SimulationStatusByte(int quality, int limitStatus, int deviceFamilyStatus)
{
    // Quality 2, limit status 1 and family status 5 give ((8 | 1) << 4) | 5 = 149. Quality and
    // limit status must lie in 0 to 3 and the family status in 0 to 15, or their bits run into
    // each other.
    return (((quality << 2) | limitStatus) << 4) | deviceFamilyStatus;
}

DtmLib::ItemValueCollection SimulationEndValues(const SimulatedVariable& variable, int statusByte,
                                                const VARIANT* fixedValue)
{
    DtmLib::ItemValueCollection values;
    values.Add(DtmLib::ItemValue(variable.code, CWrenRev1DtmMethodPage::IntValue(0)));
    values.Add(DtmLib::ItemValue(variable.statusByte, CWrenRev1DtmMethodPage::IntValue(statusByte)));
    // An empty variant counts like a null pointer, so callers can pass a method value that may not
    // have been set.
    if (fixedValue != nullptr && fixedValue->vt != VT_EMPTY)
        values.Add(DtmLib::ItemValue(variable.fixedValue, *fixedValue));
    return values;
}
