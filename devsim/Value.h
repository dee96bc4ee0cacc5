#pragma once
// The value of one item of the simulated device: a whole number, a floating-point number or a
// text. The HART data type of a field decides how a value turns into bytes (FieldCodec.h):
// numbers of every integer type are whole numbers, "Float" a floating-point number, "String",
// "PackedAscii" and "DATE" (month/day/year, as the DTM shows it) texts; "Time_Value" is the
// whole number of 1/32 ms the device keeps.

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace DevSim {

using Value = std::variant<std::int64_t, double, std::wstring>;

// The value as a whole number: a floating-point number is truncated (0 when it is not a number
// or beyond the 64-bit range), a text gives 0.
std::int64_t AsInteger(const Value& value);
// The value as a floating-point number: a text gives 0.
double AsReal(const Value& value);
// The value as a text: numbers in decimal.
std::wstring AsText(const Value& value);

// The value of an item of a state as a whole number or a floating-point number; 0 when the state
// has no value for it.
std::int64_t IntegerOf(const std::map<std::wstring, Value>& values, const wchar_t* item);
double RealOf(const std::map<std::wstring, Value>& values, const wchar_t* item);

}  // namespace DevSim
