#pragma once
// Internal to the platform: the resource table of a module, for the sources of platform/resources
// and the dialog manager. Any thread.

#include "platform/resources/Resources.h"

#include <string>

namespace wren::rt {

// The table of a module (null for the program) and its file; *table is null when the module has no
// resources. False for an unknown module handle.
bool ModuleResources(HMODULE module, const WrenResourceTable** table, std::wstring* path);
// The entry an HRSRC of the module stands for, or null when it is none of the module's.
const WrenResourceEntry* EntryOf(HMODULE module, HRSRC resource);
// FindResource(Ex); language null takes the best language.
HRSRC Find(HMODULE module, LPCWSTR type, LPCWSTR name, const WORD* language);
// Sets the text of the thread's last failure (LastResourceFailure).
void SetResourceFailure(std::wstring text);

}  // namespace wren::rt
