#pragma once
// The simulated device's own layouts of the universal and common-practice HART commands it serves:
// request and reply fields in HART byte order, written after the public HART command
// specifications (positions count from the first data byte after the status bytes; the data of
// a command served through command 31 starts with its two-byte number, so its fields start at 2).
// The device answers these commands from this table, not from "HartConfiguration.xml", so that a
// layout error of the DTM's file cannot confirm itself; CompareWithHartLayouts names every field
// in which the file differs.
//
// Commands that the table does not hold (the device-specific ones, command 33 with its
// per-variable groups, the operations 38 and 42) keep the file's layout.
//
// Stateless; any thread.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace DevSim {

struct LayoutField {
    std::wstring item;  // the data item the field carries (the DTM's item name)
    std::wstring type;  // a FieldCodec type name
    int position = 0;
    int length = 0;
    int bitmask = 0;
    int shiftRight = 0;
    std::optional<std::wstring> constant;  // the value a constant request field always has
};

struct CommandLayout {
    std::uint16_t number = 0;
    bool extended = false;  // served through command 31
    std::vector<LayoutField> request;
    std::vector<LayoutField> reply;
};

// Whether a command class is one the DTM answers itself (static values, the device status, the
// values the device DTM keeps for the update-rate method): such commands never reach the device.
bool IsDtmLocalCommandType(const std::wstring& type);

// Every command of the table, in command-number order; a command with a selecting constant (the
// device variable of command 54, the burst message of commands 103 to 109) once per value.
const std::vector<CommandLayout>& HartCommandLayouts();

// The table's layout of the command with that number whose constant request fields have these
// values (in request order); null when the table has none.
const CommandLayout* FindHartLayout(std::uint16_t number, bool extended, const std::vector<std::wstring>& constants);

// Whether `bits`, a field with a bitmask, lies in bytes that a whole field (no bitmask) of the same
// list carries: a status bit the DTM reads out of a byte the device sends whole, decided by that
// byte. `shape(field)` gives {position, size, bitmask}.
template <class Fields, class Shape>
bool IsBitViewOfWholeField(const Fields& fields, const typename Fields::value_type& bits, Shape shape)
{
    const auto [position, size, mask] = shape(bits);
    if (mask == 0) return false;
    return std::any_of(fields.begin(), fields.end(), [&](const auto& whole) {
        const auto [wholePosition, wholeSize, wholeMask] = shape(whole);
        return wholeMask == 0 && wholePosition <= position && position + size <= wholePosition + wholeSize;
    });
}

// The constant values of a request, in order: the key FindHartLayout takes.
std::vector<std::wstring> ConstantsOf(const std::vector<LayoutField>& request);

// Where the commands of a "HartConfiguration.xml" (read with the DTM's loader) differ from the
// table, one line per difference ("command 15 reply field 4: ..."); empty when they agree. The
// first definition of a command (number and request constants) must agree field by field; a
// further one, which reads some of the same bytes under other item names, must only place each
// field where the table has one. A file that does not load gives one line saying so.
std::vector<std::wstring> CompareWithHartLayouts(const std::wstring& path);

}  // namespace DevSim
