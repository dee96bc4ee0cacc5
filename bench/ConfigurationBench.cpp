// Configuration loading: "DtmConfiguration.xml" and "HartConfiguration.xml" loaded into the
// object model as the DTM loads them, against a bare libxml2 parse of the same files in the same
// run; and the heap the model holds per element of its tree, against the parsed document's.

#include "bench/Bench.h"

#include "hartlib/HartConfiguration.h"

#include "DtmLib/config/DtmConfiguration.h"

#include "platform/text/Utf8.h"

#include <libxml/parser.h>

#include <memory>
#include <string>

namespace wren::bench {

namespace {

constexpr char kConfigurationMeasure[] = "configuration";

// Definitions in the tree below (and with) the element.
std::size_t CountElements(const DtmLib::ConfigurationElementDefinition* element)
{
    std::size_t count = 1;
    if (const DtmLib::ConfigurationElementList* children = element->GetChildren()) {
        for (const DtmLib::ConfigurationElementDefinition* child : *children) count += CountElements(child);
    }
    return count;
}

// The model of one file, loaded as the DTM loads it; null when the load fails.
std::unique_ptr<DtmLib::DtmConfiguration> LoadModel(const std::wstring& path, bool hart)
{
    std::unique_ptr<DtmLib::DtmConfiguration> model;
    if (hart) {
        model = std::make_unique<HartLib::HartConfiguration>();
    } else {
        model = std::make_unique<DtmLib::DtmConfiguration>();
    }
    model->RegisterElementClasses();
    if (model->LoadConfiguration(path) != S_OK) return nullptr;
    model->Initialize();
    return model;
}

struct FreeDocument {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using Document = std::unique_ptr<xmlDoc, FreeDocument>;

Document ParseRaw(const std::string& path) { return Document(xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET)); }

}  // namespace

bool MeasureConfiguration(const Options& options, const std::wstring& dataFolder, Table& table)
{
    xmlInitParser();
    struct File {
        const wchar_t* name;
        const char* label;
        bool hart;
    };
    for (const File& file : {File{L"DtmConfiguration.xml", "DtmConfiguration.xml", false},
                             File{L"HartConfiguration.xml", "HartConfiguration.xml", true}}) {
        const std::wstring path = dataFolder + file.name;
        const std::string narrowPath = utf8::FromWide(path);
        const std::string label = file.label;
        // Once each before timing: the file in the page cache, the element classes registered.
        const std::unique_ptr<DtmLib::DtmConfiguration> first = LoadModel(path, file.hart);
        if (!first || !ParseRaw(narrowPath)) {
            std::fprintf(options.err, "wren-bench: cannot load %s\n", narrowPath.c_str());
            return false;
        }
        const std::size_t elements = CountElements(first.get()) - 1;  // the root is no element of the file

        for (int run = 0; run < options.runs; ++run) {
            const int loads = options.configurationLoads;
            // Interleaved, so that a busy moment of the machine meets both alike.
            Clock::duration model{};
            Clock::duration raw{};
            for (int i = 0; i < loads; ++i) {
                auto start = Clock::now();
                const Document document = ParseRaw(narrowPath);
                raw += Clock::now() - start;
                start = Clock::now();
                const std::unique_ptr<DtmLib::DtmConfiguration> loaded = LoadModel(path, file.hart);
                model += Clock::now() - start;
                if (!document || !loaded) return false;
            }
            const double modelUs = Microseconds(model) / loads;
            const double rawUs = Microseconds(raw) / loads;
            table.Add(kConfigurationMeasure, label + ": object model load", "us").samples.push_back(modelUs);
            table.Add(kConfigurationMeasure, label + ": libxml2 parse", "us").samples.push_back(rawUs);
            Row& ratio = table.Add(kConfigurationMeasure, label + ": model load vs parse", "ratio");
            ratio.samples.push_back(modelUs / rawUs);
            ratio.goal = Goal::AtMost(2.0);

            // The heap each holds, kept alive while measured.
            std::size_t before = HeapBytes();
            std::unique_ptr<DtmLib::DtmConfiguration> held = LoadModel(path, file.hart);
            const std::size_t modelBytes = HeapBytes() - before;
            held.reset();
            before = HeapBytes();
            Document document = ParseRaw(narrowPath);
            const std::size_t documentBytes = HeapBytes() - before;
            document.reset();
            table.Add(kConfigurationMeasure, label + ": model heap per element", "bytes")
                .samples.push_back(static_cast<double>(modelBytes) / elements);
            table.Add(kConfigurationMeasure, label + ": parsed document heap per element", "bytes")
                .samples.push_back(static_cast<double>(documentBytes) / elements);
        }
        Row& count = table.Add(kConfigurationMeasure, label + ": elements in the model", "");
        count.samples.assign(1, static_cast<double>(elements));
    }
    return true;
}

}  // namespace wren::bench
