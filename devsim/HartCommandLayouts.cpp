/*
 * Holds the simulated device's own table of command layouts and checks a HartConfiguration.xml
 * file against it. MakeLayouts builds the table once, with a request and a reply field list for
 * each command; HartCommandLayouts hands it out and FindHartLayout picks an entry by number,
 * one-byte or two-byte form, and the constants in the request. CompareWithHartLayouts turns the
 * file's transactions into the same field lists, finds the matching entry and collects the
 * differences as texts. The order of the fields counts, since lists are compared index by index.
 */
#include "devsim/HartCommandLayouts.h"

#include <set>

#include "hartlib/HartConfiguration.h"

#include <algorithm>
#include <memory>
#include <tuple>

namespace DevSim {

namespace {

// A field that fills its bytes: no mask, no shift, and a value that comes from the device's items
// rather than from the layout.
LayoutField Field(std::wstring item, const wchar_t* type, int position, int length)
{
    return {std::move(item), type, position, length, 0, 0, std::nullopt};
}

// Part of one byte. Several of these may name the same position as long as their masks do not
// overlap, as the hardware revision (0xF8) and the signaling code (0x07) do at byte 7 of the
// identity.
LayoutField Masked(std::wstring item, int position, int bitmask, int shiftRight)
{
    return {std::move(item), L"UInt8", position, 1, bitmask, shiftRight, std::nullopt};
}

// A byte with a fixed value, which tells apart requests that share a command number. The value is
// kept as decimal text because it is compared as text with the value in the file, so a file that
// writes "02" would not match 2.
LayoutField Constant(std::wstring item, int position, int value)
{
    return {std::move(item), L"UInt8", position, 1, 0, 0, std::to_wstring(value)};
}

// Commands 0, 11 and 21: the device's identity.
std::vector<LayoutField> IdentityReply()
{
    // The positions run without a gap from 0 to 21, so the reply takes 22 bytes. A field inserted
    // in the middle means moving the position of each one after it.
    return {
        Field(L"expansion_code", L"UInt8", 0, 1),           // 254
        Field(L"device_type", L"UInt16", 1, 2),             // expanded device type
        Field(L"request_preambles", L"UInt8", 3, 1),        // minimum preambles master to slave
        Field(L"universal_revision", L"UInt8", 4, 1),       // HART protocol major revision
        Field(L"transmitter_revision", L"UInt8", 5, 1),     // device revision level
        Field(L"software_revision", L"UInt8", 6, 1),        // software revision level
        Masked(L"hardware_revision", 7, 0xF8, 3),           // bits 7 to 3
        Masked(L"physical_signaling_code", 7, 0x07, 0),     // bits 2 to 0
        Field(L"device_flags", L"UInt8", 8, 1),             // flags
        Field(L"device_id", L"UInt24", 9, 3),               // device id
        Field(L"response_preambles", L"UInt8", 12, 1),      // preambles slave to master
        Field(L"max_device_variables", L"UInt8", 13, 1),    // last device variable code
        Field(L"config_change_counter", L"UInt16", 14, 2),  // configuration change counter
        Field(L"extended_fld_device_status", L"UInt8", 16, 1),
        Field(L"manufacturer_id", L"UInt16", 17, 2),  // manufacturer identification code
        Field(L"distributor_id", L"UInt16", 19, 2),   // private label distributor code
        Field(L"device_profile", L"UInt8", 21, 1),
    };
}

// Command 9: one slot of eight bytes per device variable, from byte 1 on.
std::vector<LayoutField> DeviceVariableSlot(const std::wstring& variable, int position, bool limitStatus)
{
    // Positions are relative to the slot's start. A slot at 9 has its code at 9, classification at
    // 10, units at 11, value at 12 to 15 and status at 16, so the next slot starts at 17.
    std::vector<LayoutField> slot = {
        Field(variable + L"_variable_code", L"UInt8", position, 1),
        Field(variable + L"_classification", L"UInt8", position + 1, 1),
        Field(variable + L"_digital_units", L"UInt8", position + 2, 1),
        Field(variable + L"_digital_value", L"Float", position + 3, 4),
        Masked(variable + L"PDQ", position + 7, 0xC0, 6),  // process data quality, bits 7 and 6
    };
    // Shares the status byte with the data quality above: 0xC0 and 0x30 do not overlap. The flag
    // decides whether these bits have a field; it does not move the slot's other fields.
    if (limitStatus) slot.push_back(Masked(variable + L"LS", position + 7, 0x30, 4));  // limit status, bits 5 and 4
    return slot;
}

// Command 54: one device variable's information, selected by its code.
CommandLayout DeviceVariableInformation(int code, const std::wstring& variable, bool serialNumber)
{
    // The constant is what FindHartLayout uses to tell the command 54 entries apart: code 2 leads
    // to sensor1, code 0 to battery.
    CommandLayout layout{54, false, {Constant(L"device_variable_code", 0, code)}, {}};
    layout.reply.push_back(Field(variable + L"_variable_code", L"UInt8", 0, 1));
    // Without a serial number, bytes 1 to 3 have no field. The following fields keep their
    // positions from byte 4 on either way.
    if (serialNumber) layout.reply.push_back(Field(variable + L"_serial_number", L"UInt24", 1, 3));
    // The loop variable is a copy because the elements of an initializer list are const and could
    // not be moved from.
    for (LayoutField field : {
             Field(variable + L"_limits_units", L"UInt8", 4, 1),
             Field(variable + L"_upper_sensor_limit", L"Float", 5, 4),
             Field(variable + L"_lower_sensor_limit", L"Float", 9, 4),
             Field(variable + L"_damping", L"Float", 13, 4),
             Field(variable + L"_minimum_span", L"Float", 17, 4),
             Field(variable + L"_classification", L"UInt8", 21, 1),
         }) {
        layout.reply.push_back(std::move(field));
    }
    return layout;
}

// Commands 103 to 109 for burst message n.
std::vector<CommandLayout> BurstMessage(int n)
{
    const std::wstring s = std::to_wstring(n);
    const std::wstring message = L"burst_message_" + s;
    // The item for message 0 is named differently from the others: compat_trig_level_0, but
    // compat_burst_trig_level_1 for message 1.
    const std::wstring triggerLevel = n == 0 ? L"compat_trig_level_0" : L"compat_burst_trig_level_" + s;
    std::vector<LayoutField> variables;
    for (int slot = 0; slot < 8; ++slot) {
        // The slot comes first in the name, then the message: slot 3 of message 1 is
        // compat_burst_vars_3_1, at byte 3.
        variables.push_back(
            Field(L"compat_burst_vars_" + std::to_wstring(slot) + L"_" + s, L"UInt8", slot, 1));  // slots 0 to 7
    }
    // Takes its list by value, so the lists below keep their own positions and can be used again
    // in other commands at another offset.
    auto shifted = [](std::vector<LayoutField> fields, int by) {
        for (LayoutField& field : fields) field.position += by;
        return fields;
    };
    // Positions as in command 103, where byte 0 holds the message number. Command 105 uses the
    // same list, moved by 13.
    const std::vector<LayoutField> period = {
        Field(L"compat_update_per_" + s, L"UInt32", 1, 4),
        Field(L"compat_max_update_per_" + s, L"UInt32", 5, 4),
    };
    // Likewise placed for command 104, behind the message number; command 105 moves it by 21.
    const std::vector<LayoutField> trigger = {
        Field(L"compat_burst_trig_mode_" + s, L"UInt8", 1, 1),
        Field(L"compat_burst_trig_class_" + s, L"UInt8", 2, 1),
        Field(L"compat_burst_trig_units_" + s, L"UInt8", 3, 1),
        Field(triggerLevel, L"Float", 4, 4),
    };
    // Puts a field in front of a list without changing positions, so the list must already leave
    // room for it. Here the periods and the trigger start at byte 1.
    auto after = [](LayoutField first, const std::vector<LayoutField>& rest) {
        std::vector<LayoutField> fields = {std::move(first)};
        fields.insert(fields.end(), rest.begin(), rest.end());
        return fields;
    };
    auto before = [](std::vector<LayoutField> fields, LayoutField last) {
        fields.push_back(std::move(last));
        return fields;
    };
    // A request selects the message with a constant, while the reply carries the number as an
    // ordinary field at the same place. This keeps the constants, and with them the lookup, to the
    // request side.
    const LayoutField number = Constant(L"burst_message_number", 0, n);
    const LayoutField echoed = Field(message, L"UInt8", 0, 1);

    // 105: burst mode, (1: command expansion flag), 2..9 the slots, 10 the message, 11 the number
    // of messages, 12..13 the command, 14..21 the periods, 22..28 the trigger.
    std::vector<LayoutField> configuration = {Field(L"compat_burst_mode_" + s, L"UInt8", 0, 1)};
    // The slots move from bytes 0 to 7 to bytes 2 to 9. Byte 1 gets no field.
    for (const LayoutField& field : shifted(variables, 2)) configuration.push_back(field);
    for (LayoutField field : {
             Field(message, L"UInt8", 10, 1),
             Field(L"max_burst_messages", L"UInt8", 11, 1),
             Field(L"compat_burst_cmd_" + s, L"UInt16", 12, 2),
         }) {
        configuration.push_back(std::move(field));
    }
    // The periods start at 1 + 13 = 14 and 5 + 13 = 18, which takes them up to byte 21.
    for (const LayoutField& field : shifted(period, 13)) configuration.push_back(field);
    // The trigger starts at 1 + 21 = 22, and its level at 4 + 21 = 25 takes up bytes 25 to 28.
    for (const LayoutField& field : shifted(trigger, 21)) configuration.push_back(field);

    // In command 107 the message number follows the eight slots, so it sits at byte 8 rather than
    // in front.
    LayoutField message8 = Field(message, L"UInt8", 8, 1);
    LayoutField number8 = Constant(L"burst_message_number", 8, n);
    return {
        {103, false, after(number, period), after(echoed, period)},
        {104, false, after(number, trigger), after(echoed, trigger)},
        {105, false, {number}, configuration},
        {107, false, before(variables, number8), before(variables, message8)},
        {108,
         false,
         {Field(L"compat_burst_cmd_" + s, L"UInt16", 0, 2), Constant(L"burst_message_number", 2, n)},
         {Field(L"compat_burst_cmd_" + s, L"UInt16", 0, 2), Field(message, L"UInt8", 2, 1)}},
        {109,
         false,
         {Field(L"compat_burst_mode_" + s, L"UInt8", 0, 1), Constant(L"burst_message_number", 1, n)},
         {Field(L"compat_burst_mode_" + s, L"UInt8", 0, 1), Field(message, L"UInt8", 1, 1)}},
    };
}

// Field lists that several commands share are defined once and then copied into each layout, so a
// change to one reaches the read command, the write request and the write reply together. The date
// list, for example, serves command 13 and both sides of command 18.
std::vector<CommandLayout> MakeLayouts()
{
    const std::vector<LayoutField> pollingAddress = {Field(L"polling_address", L"UInt8", 0, 1),
                                                     Field(L"loop_current_mode", L"UInt8", 1, 1)};
    // Packed text takes three bytes for four characters: 6 bytes hold a tag of 8 characters, 12
    // bytes a descriptor of 16. The date follows at 6 + 12 = 18.
    const std::vector<LayoutField> tagDescriptorDate = {Field(L"tag", L"PackedAscii", 0, 6),
                                                        Field(L"descriptor", L"PackedAscii", 6, 12),
                                                        Field(L"date", L"DATE", 18, 3)};
    const std::vector<LayoutField> message = {Field(L"message", L"PackedAscii", 0, 24)};
    const std::vector<LayoutField> finalAssembly = {Field(L"final_assembly_number", L"UInt24", 0, 3)};
    const std::vector<LayoutField> longTag = {Field(L"longTag", L"String", 0, 32)};
    const std::vector<LayoutField> damping = {Field(L"pv_damping", L"Float", 0, 4)};
    // The upper value comes before the lower one. Command 15 has the same three items in the same
    // order, but two bytes further on, behind the alarm selection and the transfer function.
    const std::vector<LayoutField> range = {Field(L"pv_range_units", L"UInt8", 0, 1),
                                            Field(L"upperRange_value", L"Float", 1, 4),
                                            Field(L"lowerRange_value", L"Float", 5, 4)};
    const std::vector<LayoutField> units = {Field(L"sensor1_digital_units", L"UInt8", 0, 1)};
    // Wireless commands through command 31: their fields follow the two-byte number.
    const std::vector<LayoutField> joinKey = {
        Field(L"join_key_1", L"UInt32", 2, 4), Field(L"join_key_2", L"UInt32", 6, 4),
        Field(L"join_key_3", L"UInt32", 10, 4), Field(L"join_key_4", L"UInt32", 14, 4)};
    // The time is four bytes long and starts right behind the mode, at bytes 3 to 6.
    const std::vector<LayoutField> joinMode = {Field(L"join_mode", L"UInt8", 2, 1),
                                               Field(L"join_shed_time", L"Time_Value", 3, 4)};
    const std::vector<LayoutField> networkId = {Field(L"network_id", L"UInt16", 2, 2)};

    std::vector<LayoutField> readDeviceVariables = {Field(L"extended_fld_device_status", L"UInt8", 0, 1)};
    // Slots 0 to 3 as the Wren's request asks for them: device variables 2, 3, 1 and 0.
    using Slot = std::tuple<const wchar_t*, int, bool>;
    // Each slot starts eight bytes after the previous one: 1, 9, 17 and 25. The order must match
    // the constants 2, 3, 1 and 0 in the request of command 9 below, or the values would appear
    // under the wrong variable.
    for (const auto& [variable, position, limitStatus] : {Slot{L"sensor1", 1, true}, Slot{L"cjc", 9, false},
                                                          Slot{L"ambient", 17, false}, Slot{L"battery", 25, false}}) {
        for (LayoutField& field : DeviceVariableSlot(variable, position, limitStatus)) {
            readDeviceVariables.push_back(std::move(field));
        }
    }
    // Four slots of eight bytes from byte 1 on end at byte 32, so the time stamp starts at 33.
    readDeviceVariables.push_back(Field(L"time_stamp", L"Time_Value", 33, 4));

    std::vector<LayoutField> additionalStatus;
    // The six device-specific bytes fill positions 0 to 5; the fields added after them continue at
    // byte 6.
    for (int i = 0; i < 6; ++i) {
        additionalStatus.push_back(Field(L"device_specific_status_" + std::to_wstring(i), L"UInt8", i, 1));
    }
    for (LayoutField field : {
             Field(L"extended_fld_device_status", L"UInt8", 6, 1),
             Field(L"dev_operating_mode", L"UInt8", 7, 1),
             Field(L"standardized_status_0", L"UInt8", 8, 1),
             Field(L"standardized_status_1", L"UInt8", 9, 1),
             Field(L"analog_channel_saturated1", L"UInt8", 10, 1),
             Field(L"standardized_status_2", L"UInt8", 11, 1),
             Field(L"standardized_status_3", L"UInt8", 12, 1),
             Field(L"analog_channel_fixed1", L"UInt8", 13, 1),
         }) {
        additionalStatus.push_back(std::move(field));
    }

    // The pair of number and form, together with the request's constants, must be unique.
    // FindHartLayout returns the first match, so a second entry with the same three would not be
    // reached.
    std::vector<CommandLayout> layouts = {
        {0, false, {}, IdentityReply()},
        {1,
         false,
         {},
         {Field(L"sensor1_digital_units", L"UInt8", 0, 1), Field(L"sensor1_digital_value", L"Float", 1, 4)}},
        {2, false, {}, {Field(L"loop_current", L"Float", 0, 4), Field(L"percent_of_range", L"Float", 4, 4)}},
        {3,
         false,
         {},
         {Field(L"loop_current", L"Float", 0, 4), Field(L"sensor1_digital_units", L"UInt8", 4, 1),
          Field(L"sensor1_digital_value", L"Float", 5, 4), Field(L"cjc_digital_units", L"UInt8", 9, 1),
          Field(L"cjc_digital_value", L"Float", 10, 4), Field(L"ambient_digital_units", L"UInt8", 14, 1),
          Field(L"ambient_digital_value", L"Float", 15, 4), Field(L"battery_digital_units", L"UInt8", 19, 1),
          Field(L"battery_digital_value", L"Float", 20, 4)}},
        {6, false, pollingAddress, pollingAddress},
        {7, false, {}, pollingAddress},
        {8,
         false,
         {},
         {Field(L"sensor1_classification", L"UInt8", 0, 1), Field(L"cjc_classification", L"UInt8", 1, 1),
          Field(L"ambient_classification", L"UInt8", 2, 1), Field(L"battery_classification", L"UInt8", 3, 1)}},
        {9,
         false,
         {Constant(L"slot_0_code", 0, 2), Constant(L"slot_1_code", 1, 3), Constant(L"slot_2_code", 2, 1),
          Constant(L"slot_3_code", 3, 0)},
         readDeviceVariables},
        {11, false, {Field(L"tag", L"PackedAscii", 0, 6)}, IdentityReply()},
        {12, false, {}, message},
        {13, false, {}, tagDescriptorDate},
        {14,
         false,
         {},
         {Field(L"sensor1_serial_number", L"UInt24", 0, 3), Field(L"sensor1_limits_units", L"UInt8", 3, 1),
          Field(L"sensor1_upper_sensor_limit", L"Float", 4, 4), Field(L"sensor1_lower_sensor_limit", L"Float", 8, 4),
          Field(L"sensor1_minimum_span", L"Float", 12, 4)}},
        // 15: alarm selection, transfer function, range units, upper and lower range value,
        // damping, write protect, (16: reserved), analog channel flags.
        {15,
         false,
         {},
         {Field(L"pv_alarm_selection", L"UInt8", 0, 1), Field(L"pv_transfer_function", L"UInt8", 1, 1),
          Field(L"pv_range_units", L"UInt8", 2, 1), Field(L"upperRange_value", L"Float", 3, 4),
          Field(L"lowerRange_value", L"Float", 7, 4), Field(L"pv_damping", L"Float", 11, 4),
          Field(L"write_protect", L"UInt8", 15, 1), Field(L"analog_channel_flags", L"UInt8", 17, 1)}},
        {16, false, {}, finalAssembly},
        {17, false, message, message},
        {18, false, tagDescriptorDate, tagDescriptorDate},
        {19, false, finalAssembly, finalAssembly},
        {20, false, {}, longTag},
        {21, false, longTag, IdentityReply()},
        {22, false, longTag, longTag},
        {34, false, damping, damping},
        {35, false, range, range},
        {44, false, units, units},
        {49,
         false,
         {Field(L"sensor1_serial_number", L"UInt24", 0, 3)},
         {Field(L"sensor1_serial_number", L"UInt24", 0, 3)}},
        {48, false, {}, additionalStatus},
        {71, false, {Field(L"lock_device_code", L"UInt8", 0, 1)}, {Field(L"lock_device_code", L"UInt8", 0, 1)}},
        {72, false, {Constant(L"squawk_control", 0, 0)}, {Field(L"locate_device_local", L"UInt8", 0, 1)}},
        {76, false, {}, {Field(L"lock_device_status_code", L"UInt8", 0, 1)}},
        DeviceVariableInformation(0, L"battery", false),
        DeviceVariableInformation(1, L"ambient", false),
        DeviceVariableInformation(2, L"sensor1", true),
        DeviceVariableInformation(3, L"cjc", false),
    };
    // Messages 0, 1 and 2 each add their own set of entries, which differ in item names and in the
    // constant that selects the message.
    for (int n = 0; n < 3; ++n) {
        for (CommandLayout& layout : BurstMessage(n)) layouts.push_back(std::move(layout));
    }
    // The list type is spelled out because it cannot be deduced from nested braces. The second
    // member marks these commands as extended, and their positions start at 2 because the two-byte
    // command number is counted as part of the data.
    for (CommandLayout layout : std::initializer_list<CommandLayout>{
             {768, true, joinKey, joinKey},
             {769,
              true,
              {},
              {Field(L"wireless_mode", L"UInt8", 2, 1), Field(L"join_status", L"UInt16", 3, 2),
               Field(L"neighbor_count", L"UInt8", 5, 1), Field(L"advertisements", L"UInt8", 6, 1),
               Field(L"join_attempts", L"UInt8", 7, 1), Field(L"join_retry_timer", L"Time_Value", 8, 4),
               Field(L"network_search_timer", L"Time_Value", 12, 4)}},
             {771, true, joinMode, joinMode},
             {772, true, {}, joinMode},
             {773, true, networkId, networkId},
             {774, true, {}, networkId},
         }) {
        layouts.push_back(std::move(layout));
    }
    return layouts;
}

// Names a field in a difference text. The hardware revision reads "hardware_revision UInt8 at 7
// length 1 mask 248 shift 3"; a constant has its value at the end, as in "slot_0_code UInt8 at 0
// length 1 = 2". Mask and shift are left out for a whole field.
std::wstring Describe(const LayoutField& field)
{
    std::wstring text = field.item + L" " + field.type + L" at " + std::to_wstring(field.position) + L" length " +
                        std::to_wstring(field.length);
    if (field.bitmask != 0) {
        text += L" mask " + std::to_wstring(field.bitmask) + L" shift " + std::to_wstring(field.shiftRight);
    }
    if (field.constant) text += L" = " + *field.constant;
    return text;
}

// Strict equality, item name and constant included. CompareFurtherReading leaves out these two and
// does its own comparison.
bool operator==(const LayoutField& a, const LayoutField& b)
{
    return a.item == b.item && a.type == b.type && a.position == b.position && a.length == b.length &&
           a.bitmask == b.bitmask && a.shiftRight == b.shiftRight && a.constant == b.constant;
}

// Compares by index, so one field missing in the middle also reports the fields after it, since
// they have moved up by one.
void CompareFields(const std::wstring& what, const std::vector<LayoutField>& file,
                   const std::vector<LayoutField>& device, std::vector<std::wstring>* differences)
{
    // The longer list sets the count, so surplus fields on either side are reported, with
    // "nothing" standing for the other side.
    const std::size_t count = std::max(file.size(), device.size());
    for (std::size_t i = 0; i < count; ++i) {
        const std::wstring inFile = i < file.size() ? Describe(file[i]) : L"nothing";
        const std::wstring inDevice = i < device.size() ? Describe(device[i]) : L"nothing";
        if (i < file.size() && i < device.size() && file[i] == device[i]) continue;
        differences->push_back(what + L" field " + std::to_wstring(i) + L": the file has " + inFile + L", the device " +
                               inDevice);
    }
}

// A further definition of a command the file already has reads some of the same bytes under other
// item names: each of its fields must lie on a field of the device (position, type, length, bits).
void CompareFurtherReading(const std::wstring& what, const std::vector<LayoutField>& file,
                           const std::vector<LayoutField>& device, std::vector<std::wstring>* differences)
{
    for (std::size_t i = 0; i < file.size(); ++i) {
        const LayoutField& field = file[i];
        // Name and constant are ignored here, and the order does not matter. Fields of the device
        // that the file leaves unread are no difference, because the search runs from the file to
        // the device only.
        const bool lies = std::any_of(device.begin(), device.end(), [&](const LayoutField& own) {
            return own.type == field.type && own.position == field.position && own.length == field.length &&
                   own.bitmask == field.bitmask && own.shiftRight == field.shiftRight;
        });
        if (!lies) {
            differences->push_back(what + L" field " + std::to_wstring(i) + L": the file has " + Describe(field) +
                                   L", where the device has no such field");
        }
    }
}

// Brings one side of a transaction from the file into the form of the device's table. A null list
// gives no fields, and elements that are not HART parameters are skipped.
std::vector<LayoutField> FieldsOf(DtmLib::ConfigurationElementList* list)
{
    std::vector<LayoutField> fields;
    if (list == nullptr) return fields;
    for (DtmLib::ConfigurationElementDefinition* element : *list) {
        const auto* parameter = DtmLib::DefinitionCast<HartLib::HartParameterDefinition>(element);
        if (parameter == nullptr) continue;
        LayoutField field{parameter->GetName(),
                          parameter->GetType(),
                          parameter->GetPosition(),
                          parameter->GetLength(),
                          parameter->GetBitmask(),
                          parameter->GetShiftRight(),
                          std::nullopt};
        // The constant stays unset for an ordinary parameter. ConstantsOf relies on this to tell
        // the selecting bytes from the rest.
        if (parameter->IsConstantParam()) field.constant = parameter->GetValue();
        fields.push_back(std::move(field));
    }
    // The bits the DTM reads out of a whole status byte are no fields of the device's layout.
    auto shape = [](const LayoutField& field) {
        return std::tuple<std::size_t, std::size_t, int>{static_cast<std::size_t>(field.position),
                                                         static_cast<std::size_t>(field.length), field.bitmask};
    };
    std::vector<LayoutField> own;
    // The test looks at the complete list, so the fields to keep go into a second one. Erasing
    // from the first during the loop would change what later fields are compared with.
    for (const LayoutField& field : fields) {
        if (!IsBitViewOfWholeField(fields, field, shape)) own.push_back(field);
    }
    return own;
}

}  // namespace

// The match is exact, including case. CompareWithHartLayouts leaves out the types listed here
// before it looks at their transactions.
bool IsDtmLocalCommandType(const std::wstring& type)
{
    static const std::set<std::wstring> local = {
        L"StaticValueReadCommand",           L"StaticValueWriteCommand",           L"DeviceStatusReadCommand",
        L"UpdateRateMethodLocalReadCommand", L"UpdateRateMethodLocalWriteCommand", L"UpdateRatLocalReadCommand",
        L"UpdateRateLocalWriteCommand",      L"UpdateRateLocalTimeReadCommand",    L"UpdateRateLocalTimeWriteCommand",
        L"LockDeviceCodeLocalReadCommand",   L"LockDeviceCodeLocalWriteCommand",   L"UpdateRateReadCommand"};
    return local.count(type) != 0;
}

const std::vector<CommandLayout>& HartCommandLayouts()
{
    // Built on the first call and kept until the program ends. FindHartLayout returns pointers
    // into this table, and the comparison recognises entries by their address, so the table must
    // not be rebuilt or changed.
    static const std::vector<CommandLayout> layouts = MakeLayouts();
    return layouts;
}

// Keeps the order of the request, which is part of the key: command 9 gives "2", "3", "1", "0",
// and the same numbers in another order would be a different request. A request without constants
// gives an empty list.
std::vector<std::wstring> ConstantsOf(const std::vector<LayoutField>& request)
{
    std::vector<std::wstring> constants;
    for (const LayoutField& field : request) {
        if (field.constant) constants.push_back(*field.constant);
    }
    return constants;
}

// All three parts must agree. Command 54 with the constant "3" finds the cjc entry; without a
// constant it finds none and the result is null. A returned pointer stays valid because it points
// into the static table.
const CommandLayout* FindHartLayout(std::uint16_t number, bool extended, const std::vector<std::wstring>& constants)
{
    for (const CommandLayout& layout : HartCommandLayouts()) {
        if (layout.number == number && layout.extended == extended && ConstantsOf(layout.request) == constants) {
            return &layout;
        }
    }
    return nullptr;
}

// A file that does not load, or one without a commandSection, is returned as a single difference
// text, so a caller cannot take it for agreement. An empty result means that no compared
// transaction differed.
std::vector<std::wstring> CompareWithHartLayouts(const std::wstring& path)
{
    auto configuration = std::make_unique<HartLib::HartConfiguration>();
    configuration->RegisterElementClasses();
    if (FAILED(configuration->LoadConfiguration(path))) return {L"the file did not load: " + path};
    const DtmLib::ConfigurationElementDefinition* section = configuration->GetChild(L"commandSection");
    if (section == nullptr) return {L"no commandSection in " + path};
    std::vector<std::wstring> differences;
    // Remembers the entries whose reply has already been compared in full. The order in the file
    // therefore decides which definition is held to the strict comparison.
    std::set<const CommandLayout*> compared;
    for (DtmLib::ConfigurationElementDefinition* element : *section->GetChildren()) {
        auto* definition = DtmLib::DefinitionCast<HartLib::HartCommandDefinition>(element);
        // The commands the DTM answers itself never reach the device.
        if (definition == nullptr || IsDtmLocalCommandType(definition->GetType())) {
            continue;
        }
        // The form comes from the type name, not from the number. It is part of the lookup, so a
        // command above 255 whose type is neither of these two would be looked for among the
        // one-byte entries.
        const bool extended =
            definition->GetType() == L"TwoByteReadCommand" || definition->GetType() == L"TwoByteWriteCommand";
        for (DtmLib::ConfigurationElementDefinition* child : *definition->GetChildren()) {
            auto* transaction = DtmLib::DefinitionCast<HartLib::HartTransactionDefinition>(child);
            if (transaction == nullptr) continue;
            const std::vector<LayoutField> request = FieldsOf(DtmLib::TransactionDefinition::GetRequest(transaction));
            const std::vector<LayoutField> reply = FieldsOf(DtmLib::TransactionDefinition::GetReply(transaction));
            // The constants come from the file's own request, so a single command definition with
            // several transactions can lead to a different entry for each.
            const CommandLayout* layout =
                FindHartLayout(definition->GetCommandNumber(), extended, ConstantsOf(request));
            if (layout == nullptr) continue;
            const std::wstring what =
                L"command " + std::to_wstring(definition->GetCommandNumber()) + L" (" + definition->GetName() + L")";
            // The request is compared strictly for each matched transaction, also when its entry
            // has been seen before; the looser comparison applies to replies alone.
            CompareFields(what + L" request", request, layout->request, &differences);
            // The insertion succeeds the first time an entry is met, which both records it and
            // selects the full comparison.
            if (compared.insert(layout).second) {
                CompareFields(what + L" reply", reply, layout->reply, &differences);
            } else {
                CompareFurtherReading(what + L" reply", reply, layout->reply, &differences);
            }
        }
    }
    return differences;
}

}  // namespace DevSim
