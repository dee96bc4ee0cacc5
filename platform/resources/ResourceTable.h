#pragma once
// The resource table of a module: what the resource tool (tools/rc) compiles a library's resource
// sources into, and what FindResource reads. The tool writes one source file that defines the table
// as an exported object named by kResourceTableSymbol; a module without one has no resources.
//
// The data of each resource has the layout Windows gives it in a module's resource section (dialog
// templates, string blocks of UTF-16LE text, DIBs without their file header, icon directories...),
// aligned to 8 bytes.
//
// Constant data: any thread.

#include "platform/com/WinTypes.h"

// A resource: its type and name (each an ordinal or an upper-case name), its language and its bytes.
struct WrenResourceEntry {
    const wchar_t* typeName;  // null when the type is the ordinal typeId
    WORD typeId;
    const wchar_t* name;  // null when the name is the ordinal id
    WORD id;
    WORD language;
    const unsigned char* data;
    DWORD size;
};

struct WrenResourceTable {
    DWORD version;  // kResourceTableVersion
    DWORD count;
    const WrenResourceEntry* entries;
};

inline constexpr DWORD kResourceTableVersion = 1;
// The exported name of a module's table.
inline constexpr char kResourceTableSymbol[] = "WrenModuleResources";
