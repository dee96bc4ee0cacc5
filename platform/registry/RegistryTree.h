#pragma once
// The registry in memory, and its text form in the registry file.
//
// The text form, one line at a time (UTF-8):
//
//   ; Wren registry, format 2. ...                        the first line
//   ; a comment (also #), blank lines are ignored
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Pellimore\DTMWrenRev1]    a key, with every key on its path
//   "AppPath"="/opt/wren/"                                 REG_SZ
//   @="DtmBO Class"                                        the default value
//   "Path"=expand:"text"   "List"=multi:"a\0b\0"           REG_EXPAND_SZ, REG_MULTI_SZ
//   "Count"=dword:0000002a   "Big"=qword:000000000000002a  REG_DWORD, REG_QWORD (hexadecimal)
//   "Blob"=hex:01,ff   "Odd"=hex(0):                       REG_BINARY, any other type (hexadecimal)
//
// Quoted texts escape \\ \" \n \r \t \0 and other control characters as \xHH. Key names (which
// cannot hold a backslash) escape % and control characters as %HH. A value
// after a key belongs to that key; the same value given twice keeps the last.
//
// The last line is "; end of the Wren registry": a file that starts with the format 2 line and
// does not end so was cut short and is corrupt, as is an empty file (or one cut inside its first
// line). A file without the format 2 line (format 1, or written by hand) has no end line to
// check: it is read as it is and is to be written anew in the present format.

#include "platform/com/WinTypes.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wren::registry {

enum class Root { LocalMachine = 0, ClassesRoot = 1, CurrentUser = 2 };
inline constexpr std::size_t kRootCount = 3;

const wchar_t* RootName(Root root);

// Names compare case-insensitively for ASCII letters: the key of a name in lookups.
std::wstring FoldCase(std::wstring_view name);

bool IsStringType(DWORD type);

struct Value {
    std::wstring name;
    DWORD type = 0;
    std::wstring text;        // string types: the characters without the final terminator
    std::vector<BYTE> bytes;  // other types: the data as given
};

struct Key {
    std::wstring name;  // as first written
    std::vector<Value> values;
    std::map<std::wstring, std::unique_ptr<Key>> subkeys;  // by FoldCase(name)

    Key* FindSubkey(std::wstring_view name) const;
    // The existing sub-key of that name, or a new one.
    Key& AddSubkey(std::wstring_view name, bool* created = nullptr);
    Value* FindValue(std::wstring_view name);
    const Value* FindValue(std::wstring_view name) const;
    bool RemoveValue(std::wstring_view name);
};

struct Tree {
    Tree() { Clear(); }
    std::array<Key, kRootCount> roots;

    Key& RootKey(Root root) { return roots[static_cast<std::size_t>(root)]; }
    void Clear();
};

// Makes `to` a copy of `from`, every key and value.
void CopyTree(const Tree& from, Tree& to);

// Parses the text form into an empty tree. On failure the tree is left cleared and error holds
// "line N: what is wrong" (or what is wrong with the file as a whole). *legacy tells whether
// the text was of an earlier format, without end line.
bool ParseRegistryText(std::string_view text, Tree& tree, std::string& error, bool* legacy = nullptr);
std::string FormatRegistryText(const Tree& tree);

}  // namespace wren::registry
