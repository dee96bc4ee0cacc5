#pragma once
// Names that were looked up and not found, kept for the whole process so that a run can list
// them at its end (strict mode: WREN_STRICT=1). Every look-up of a name that must exist calls
// RecordMissingName when it fails: configuration elements, texts, images, method pages,
// functions bound by name and screen classes. A look-up that probes for an optional name does
// not record its miss.
//
// Only strict mode keeps anything: otherwise recording costs a look-up of the environment. The
// record holds at most kMaxMissingNames names (and as many probed names); misses beyond it are
// only counted, so a file naming any number of unknown things costs bounded time and memory.
//
// Any thread. Each kind and name is kept once, in the order first recorded.

#include <cstddef>
#include <string>
#include <vector>

namespace wren {

struct MissingName {
    std::wstring kind;  // "data item", "text", "image", "method page", "function", "screen class", ...
    std::wstring name;
    bool operator==(const MissingName&) const = default;
};

inline constexpr std::size_t kMaxMissingNames = 10000;

// Records a miss in strict mode; an empty name (nothing was asked for) is not recorded.
void RecordMissingName(const std::wstring& kind, const std::wstring& name);
// A name that is handed on to a look-up that may or may not find it, on purpose (a text that is
// already translated, shown by a control that translates what it is given): its misses, earlier
// and later, are not recorded.
void NoteProbedName(const std::wstring& kind, const std::wstring& name);
std::vector<MissingName> RecordedMissingNames();
// The misses not kept because the record was full (a name missed twice counts twice).
std::size_t DroppedMissingNames();
void ClearMissingNames();
// WREN_STRICT=1 in the environment.
bool StrictModeRequested();

}  // namespace wren
