// The registry file's text form, parsed from the input.
//
// - A text that does not parse leaves the tree cleared and says why.
// - A text that parses formats to a text that parses to the same tree (every key and value, types
//   and bytes included), and formatting that gives the same text.
#include "FuzzSupport.h"

#include "platform/registry/RegistryTree.h"

#include <string>

namespace {

using wren::registry::FormatRegistryText;
using wren::registry::ParseRegistryText;
using wren::registry::Tree;

// Everything a tree holds, as text: keys by path, values with name, type, text and bytes.
void Dump(const wren::registry::Key& key, const std::string& path, std::string& out)
{
    out += "[" + path + "]\n";
    for (const wren::registry::Value& value : key.values) {
        out += fuzz::Narrow(value.name) + " type " + std::to_string(value.type) + " text " +
               fuzz::Hex(value.text.data(), value.text.size() * sizeof(wchar_t)) + " bytes " +
               fuzz::Hex(value.bytes.data(), value.bytes.size()) + " (" + std::to_string(value.bytes.size()) + ")\n";
    }
    for (const auto& [folded, subkey] : key.subkeys) Dump(*subkey, path + "\\" + fuzz::Narrow(subkey->name), out);
}

std::string Dump(const Tree& tree)
{
    std::string out;
    for (const wren::registry::Key& root : tree.roots) Dump(root, fuzz::Narrow(root.name), out);
    return out;
}

const std::string& EmptyText()
{
    static const std::string text = FormatRegistryText(Tree());
    return text;
}

}  // namespace

FUZZ_TARGET_SETUP

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Tree tree;
    std::string error;
    if (!ParseRegistryText(text, tree, error)) {
        FUZZ_CHECK(!error.empty(), "a failed parse gives no reason");
        FUZZ_CHECK(FormatRegistryText(tree) == EmptyText(), "a failed parse left keys or values in the tree");
        return 0;
    }
    const std::string formatted = FormatRegistryText(tree);
    Tree again;
    FUZZ_CHECK(ParseRegistryText(formatted, again, error),
               "the formatted registry does not parse: " + error + "\n" + formatted.substr(0, 2000));
    FUZZ_CHECK(Dump(again) == Dump(tree),
               "the registry changed on its way through the file:\n" + Dump(tree) + "---\n" + Dump(again));
    const std::string reformatted = FormatRegistryText(again);
    FUZZ_CHECK(reformatted == formatted,
               "the registry changed on its way through the file:\n" + formatted + "\n---\n" + reformatted);
    return 0;
}
