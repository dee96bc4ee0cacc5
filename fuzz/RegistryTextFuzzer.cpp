// The registry file's text form, parsed from the input.
//
// - A text that does not parse leaves the tree cleared and says why.
// - A text that parses formats to a text that parses to the same tree: formatting it again gives
//   the same text.
#include "FuzzSupport.h"

#include "platform/registry/RegistryTree.h"

#include <string>

namespace {

using wren::registry::FormatRegistryText;
using wren::registry::ParseRegistryText;
using wren::registry::Tree;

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
    const std::string reformatted = FormatRegistryText(again);
    FUZZ_CHECK(reformatted == formatted,
               "the registry changed on its way through the file:\n" + formatted + "\n---\n" + reformatted);
    return 0;
}
