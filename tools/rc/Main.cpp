// wren-rc, the resource tool: compiles a library's resource sources into the C++ source of its
// resource table, after the lint; or only lints them.
//
//   wren-rc compile <resources.xml> <output.cpp> [<depfile>]
//   wren-rc lint <resources.xml>...
//
// Problems are printed as "file:line: message"; any makes the tool fail (exit status 1) and write
// nothing.

#include "tools/rc/ResourceOutput.h"

#include <fstream>
#include <iostream>
#include <string>

namespace {

int Usage()
{
    std::cerr << "usage: wren-rc compile <resources.xml> <output.cpp> [<depfile>]\n"
                 "       wren-rc lint <resources.xml>...\n";
    return 2;
}

bool Report(const wren::rc::Sources& sources)
{
    for (const std::string& error : sources.errors) {
        std::cerr << error << "\n";
    }
    return sources.errors.empty();
}

bool Write(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    return static_cast<bool>(out);
}

std::string Escaped(const std::string& path)
{
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#' || c == '$') {
            out += '\\';
        }
        out += c;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        return Usage();
    }
    const std::string command = argv[1];
    if (command == "lint") {
        bool clean = true;
        for (int i = 2; i < argc; ++i) {
            wren::rc::Sources sources = wren::rc::ReadSources(argv[i]);
            wren::rc::Lint(sources);
            clean = Report(sources) && clean;
        }
        return clean ? 0 : 1;
    }
    if (command != "compile" || argc < 4 || argc > 5) {
        return Usage();
    }
    const std::string manifest = argv[2];
    const std::string output = argv[3];
    wren::rc::Sources sources = wren::rc::ReadSources(manifest);
    wren::rc::Lint(sources);
    if (!Report(sources)) {
        return 1;
    }
    if (!Write(output, wren::rc::TableSource(wren::rc::Encode(sources), manifest))) {
        std::cerr << output << ": cannot write\n";
        return 1;
    }
    if (argc == 5) {
        std::string dependencies = Escaped(output) + ":";
        for (const std::string& input : sources.inputs) {
            dependencies += " \\\n  " + Escaped(input);
        }
        dependencies += "\n";
        if (!Write(argv[4], dependencies)) {
            std::cerr << argv[4] << ": cannot write\n";
            return 1;
        }
    }
    return 0;
}
