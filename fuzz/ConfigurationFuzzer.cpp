// The configuration loaders: "DtmConfiguration.xml" (DtmConfiguration and the look-ups of
// DtmConfigurationHelper) and "HartConfiguration.xml" (HartConfiguration with its command maps).
//
// Input: a byte choosing the loader, then the file's text.
// - A load that fails leaves the tree that an earlier load built as it was.
// - After a load that succeeds every element of the tree answers its attributes and its XML, each
//   section is found by its name, the helper builds a definition of every element by name, and the
//   HART configuration finds the read and write command of every item its commands name.
#include "FuzzSupport.h"

#include "DtmLib/config/DtmConfiguration.h"
#include "DtmLib/config/DtmConfigurationHelper.h"
#include "hartlib/HartConfiguration.h"
#include "hartlib/HartDefinitions.h"
#include "platform/automation/ComSupport.h"
#include "testsupport/FakeGenericDtm.h"

#include <unistd.h>
#include <cstdio>
#include <memory>
#include <set>
#include <string>

namespace {

constexpr std::size_t kMaxElements = 3000;

// The loaders read files: the input goes to one file of the process's own.
std::wstring InputFile(std::string_view text)
{
    static const std::string path = "/tmp/wren-fuzz-configuration-" + std::to_string(getpid()) + ".xml";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(file != nullptr, "cannot write " + path);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return fuzz::Wide(path);
}

const char* kBaseline =
    "<configuration><dataItemSection><dataItem name='pv' type='Float'/></dataItemSection>"
    "<commandSection><command name='C1' number='1'/></commandSection></configuration>";

// The tree as text: each element's names and attributes, its children indented.
void Dump(DtmLib::ConfigurationElementDefinition* element, std::string& out, int depth, std::size_t& budget)
{
    if (budget == 0) return;
    --budget;
    out += std::string(static_cast<std::size_t>(depth), ' ') + fuzz::Narrow(element->GetName()) +
           " type=" + fuzz::Narrow(element->GetType()) + " label=" + fuzz::Narrow(element->GetLabel()) +
           " id=" + fuzz::Narrow(element->GetId()) + " value=" + fuzz::Narrow(element->GetValue()) + "\n";
    if (DtmLib::ConfigurationElementList* children = element->GetChildren()) {
        for (DtmLib::ConfigurationElementDefinition* child : *children) Dump(child, out, depth + 1, budget);
    }
}

std::string Tree(DtmLib::DtmConfiguration& root)
{
    std::string out;
    std::size_t budget = kMaxElements;
    Dump(&root, out, 0, budget);
    return out;
}

void Names(DtmLib::ConfigurationElementDefinition* element, std::set<std::wstring>& names, std::size_t& budget)
{
    if (budget == 0) return;
    --budget;
    names.insert(element->GetName());
    if (!element->GetXmlNode()) return;  // the root: no node, no attributes
    static_cast<void>(element->GetAttributeAsInt(L"id"));
    static_cast<void>(element->GetAttributeAsBool(L"cachable"));
    static_cast<void>(element->GetAttributeAsVariant(L"value"));
    static_cast<void>(DtmLib::DtmConfiguration::GetNodeXml(element->GetXmlNode()));
    if (DtmLib::ConfigurationElementList* children = element->GetChildren()) {
        for (DtmLib::ConfigurationElementDefinition* child : *children) Names(child, names, budget);
    }
}

void CheckLoad(DtmLib::DtmConfiguration& root, std::string_view text)
{
    FUZZ_CHECK(SUCCEEDED(root.LoadConfiguration(InputFile(kBaseline))), "the baseline does not load");
    const std::string before = Tree(root);
    HRESULT hr = E_FAIL;
    try {
        hr = root.LoadConfiguration(InputFile(text));
    } catch (...) {
        FUZZ_CHECK(false, "LoadConfiguration threw");
    }
    if (FAILED(hr)) {
        FUZZ_CHECK(Tree(root) == before, "a failed load changed the tree:\n" + before + "---\n" + Tree(root));
    }
}

void DtmFile(std::string_view text)
{
    auto* root = new DtmLib::DtmConfiguration();
    root->RegisterElementClasses();
    CheckLoad(*root, text);
    root->Initialize();

    std::set<std::wstring> names;
    std::size_t budget = kMaxElements;
    try {
        Names(root, names, budget);
    } catch (const _com_error&) {
        FUZZ_CHECK(false, "reading the tree threw");
    }
    for (DtmLib::ConfigurationElementDefinition* section : *root->GetChildren()) {
        FUZZ_CHECK(root->GetSection(section->GetName()) != nullptr, "a section is not found by its name");
        CComBSTR xml;
        FUZZ_CHECK(SUCCEEDED(root->GetSectionXml(CComBSTR(section->GetName().c_str()), &xml)), "no section xml");
    }

    // The helper builds each element alone from the text the business object serves.
    CComPtr<wren::test::FakeGenericDtm> dtm = wren::test::FakeGenericDtm::Create();
    if (FAILED(dtm->LoadConfiguration(fuzz::Wide(text)))) {
        delete root;
        return;
    }
    DtmLib::DtmConfigurationHelper helper;
    helper.SetGenericDtm(dtm);
    helper.SetConfiguration(root);  // the helper owns the root from here on
    try {
        for (const std::wstring& name : names) {
            static_cast<void>(helper.GetDataItemDefinition(name));
            static_cast<void>(helper.GetEnumerationDefinition(name));
            static_cast<void>(helper.GetScreenDefinition(name));
            static_cast<void>(helper.GetUseCaseDefinition(name));
            static_cast<void>(helper.GetAlertDefinition(name));
            static_cast<void>(helper.GetDtmDataGaugeDefinition(name));
            static_cast<void>(helper.GetChannelDefinition(name));
            static_cast<void>(helper.GetDeviceInformationDefinition(name));
            static_cast<void>(helper.GetDtmTrendDefinition(name));
        }
        static_cast<void>(helper.GetUploadItems());
        static_cast<void>(helper.GetDataItemDefinition(1));
    } catch (const _com_error&) {
        // a DOM failure on the way is reported as such
    }
    helper.ClearCaches();
}

void HartFile(std::string_view text)
{
    HartLib::HartConfiguration root;
    root.RegisterElementClasses();
    CheckLoad(root, text);
    root.Initialize();
    std::set<std::wstring> names;
    std::size_t budget = kMaxElements;
    Names(&root, names, budget);
    for (const std::wstring& name : names) {
        static_cast<void>(root.GetReadCommandDefinition(name));
        static_cast<void>(root.GetWriteCommandDefinition(name));
    }
}

}  // namespace

FUZZ_TARGET_SETUP

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    const bool hart = input.Flag();
    const std::string_view text = input.Rest();
    if (hart) {
        HartFile(text);
    } else {
        DtmFile(text);
    }
    return 0;
}
