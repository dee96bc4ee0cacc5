#pragma once
// The entry checks of the data text boxes, apart from their windows: the character filter by text
// type, the entry pattern built from an edit format, and the check of a candidate text against it.
//
// TextType 3 (Latin1) lets 32 to 126 and 160 to 255 through: Latin-1 without its control
// characters, what a device's "String" field holds (a long tag).
//
// Two rule sets: the single-line box takes the user's decimal separator (read afresh at every
// call), the multi-line box always ".". Differences, single-line first:
// - Numbers filter: minus only at the caret position 0 (a minus at 0 while the text holds one
//   empties the text first); multi-line: a minus is refused after the second character and while
//   the text holds one. TextType 5 lets 8, 45, 47 to 57 and letters through (single-line) or every
//   key (multi-line).
// - Patterns: "d"/"u" give "^[0-9]{0,w}$" (single-line: no separator is added to the candidate)
//   or "^[-]{0,1}\d{1,w}\.$" (multi-line); "s"/"S" give "^.{0,w}<sep>$" or
//   "^[-]{0,1}([0-9]|[a-z]|[A-Z]|[\s]){0,w}\.$". "f" and "x"/"X" are alike.
// - The candidate (the text, with the separator added when it holds none) ends in the same
//   separator the pattern asks for, whatever the locale.
//
// Any thread (the separator is the user's setting).

#include "controls/text/TextLibrary.h"

#include <string>
#include <string_view>

namespace wren::controls {

// The user's decimal separator (LOCALE_SDECIMAL of LOCALE_USER_DEFAULT), cut at the first NUL.
std::wstring GetDecimalSeparator();

struct EntryRules {
    bool multiLine = false;
    // The separator the rules use: the user's for the single-line box, "." for the multi-line one.
    std::wstring Separator() const;
};

// The key filter: the key as it reaches the text (0: swallowed). *emptyText tells that the text
// must be emptied before the key goes on (a minus at 0 of a text that holds one).
SHORT FilterKey(const EntryRules& rules, LONG textType, SHORT keyAscii, std::wstring_view text, LONG selStart,
                bool* emptyText);

// The words that tell why the key filter of textType dropped a character key; empty for a control
// key, which is dropped silently. (The single-line Numbers box keeps the keys it refuses instead:
// NumberTextFault.)
std::wstring DroppedKeyText(const EntryRules& rules, LONG textType, SHORT keyAscii);

// For the single-line Numbers box, which keeps a key its filter refuses in the text instead of
// dropping it (the number is never altered behind the user's back): empty when every character of
// the text passes the filter where it stands, else the words that name the first that does not.
std::wstring NumberTextFault(const EntryRules& rules, std::wstring_view text);

// The entry pattern of an edit format; E_INVALIDARG (pattern untouched) for an "f" format without
// ".", or a width or precision that is not a number.
[[nodiscard]] HRESULT BuildEntryPattern(const EntryRules& rules, std::wstring_view editFormat, std::wstring* pattern);

// Whether a candidate text passes: True for an empty edit format or an empty text; otherwise the
// text, completed with the separator as the rules say, matches the pattern.
bool CandidatePasses(const EntryRules& rules, std::wstring_view editFormat, std::wstring_view pattern,
                     std::wstring_view text);

// Whether the text holds a match of the ECMAScript pattern (case-sensitive, first match); a pattern
// the engine refuses matches nothing.
bool TestRegExp(std::wstring_view pattern, std::wstring_view text);

}  // namespace wren::controls
