#pragma once
// The single-item chart controls' private value procedures: the not-a-number test, the unit text
// of the unit item's value, and the enumeration text update. Each control picks its rule.
//
// User-interface thread only, as the controls.

#include "controls/chart/DefinitionReaders.h"
#include "platform/automation/Variant.h"

#include <string>

namespace wren::controls {

enum class NumberTest {
    // The value's text, lower-cased, holds "nan", "#" or "$" (the data gauge).
    TextMarks,
    // The value in "General Number" form, lower-cased, holds "nan" or "#" (the other controls).
    GeneralNumber,
};

enum class UnknownUnit {
    // "Unknown Units" unless the text is empty or holds "*" (the data gauge).
    UnknownUnlessEmptyOrStarred,
    // "Unknown Units" unless the text is empty (the dynamic trend).
    UnknownUnlessEmpty,
    // The value's own text (angular gauge, dynamic gauge, data trend).
    OwnText,
};

inline constexpr wchar_t kUnknownUnits[] = L"Unknown Units";

// The value's text form as the controls convert it (numbers with the platform's number text,
// "1.#QNAN" and "1.#INF" for values that are no number). Null has none: kErrInvalidUseOfNull.
[[nodiscard]] HRESULT ValueText(const VARIANT& value, std::wstring* text);

// Numbers and numeric texts as plain decimal text without thousands separators, other texts
// unchanged, Empty and Null as the empty text.
[[nodiscard]] HRESULT GeneralNumberText(const VARIANT& value, std::wstring* text);

// Whether the value cannot be drawn as a number. The TextMarks rule fails on Null
// (kErrInvalidUseOfNull).
[[nodiscard]] HRESULT IsNotNumber(const VARIANT& value, NumberTest rule, bool* notNumber);

// The shown unit of the unit item's value: the text of the last entry slot (the spare one
// excepted) whose code equals the value's text, else the rule's fallback. Null fails
// (kErrInvalidUseOfNull).
[[nodiscard]] HRESULT GetUnitText(const VARIANT& unitValue, const EnumerationEntries& entries, UnknownUnit rule,
                                  std::wstring* text);

// Sets the shown text of every slot (the spare one excepted) whose code equals code. Without any
// entries: kErrSubscriptOutOfRange.
[[nodiscard]] HRESULT UpdateEnumString(EnumerationEntries* entries, const std::wstring& code,
                                       const std::wstring& label);

}  // namespace wren::controls
