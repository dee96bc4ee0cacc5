// The screens of the shipped configuration (the generated "DtmConfiguration.xml") against the
// code that shows them:
// - every screen runs its post-processors whichever GUI object opens it: the GUI class named by
//   its function's ProgID, and the navigation container for a function that the navigation menu
//   switches to; a post-processor entry without a function of its own is created from the opening
//   GUI object's registry, so its name must be on that object's list;
// - a data-entry control that a dialog template leaves editable is bound to an item the device
//   can be written through: an edit the device has no command for fails every Apply;
// - a picture button's item has an enumeration with a picture for each of its entries;
// - the features that choose a screen's tabs or an enumeration's entries name, as their refresh
//   relation, every item their condition reads: a screen reads those items before it decides, and
//   a condition whose item was not read would decide on 0 as if that were the device's value.
#include "DtmLib/data/IReadWrite.h"
#include "DtmLib/page/PostProcessorRegistry.h"
#include "DtmLib/util/util.h"

#include "platform/com/ComPtr.h"
#include "platform/text/Utf8.h"
#include "platform/xml/XmlDom.h"
#include "testsupport/BoTestSupport.h"
#include "testsupport/HResultChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using DtmLib::PostProcessorSet;

std::wstring AttributeOf(IXMLDOMNode* node, const wchar_t* name)
{
    CComQIPtr<IXMLDOMElement> element(node);
    CComVariant value;
    if (!element || element->getAttribute(CComBSTR(name), &value) != S_OK || value.vt != VT_BSTR) return {};
    std::wstring text = value.bstrVal;
    const auto first = text.find_first_not_of(L' ');
    const auto last = text.find_last_not_of(L' ');
    return first == std::wstring::npos ? std::wstring() : text.substr(first, last - first + 1);
}

std::vector<CComPtr<IXMLDOMNode>> Select(IXMLDOMNode* from, const std::wstring& query)
{
    std::vector<CComPtr<IXMLDOMNode>> nodes;
    CComPtr<IXMLDOMNodeList> list;
    if (FAILED(from->selectNodes(CComBSTR(query.c_str()), &list)) || !list) return nodes;
    long length = 0;
    list->get_length(&length);
    for (long index = 0; index < length; ++index) {
        CComPtr<IXMLDOMNode> node;
        if (SUCCEEDED(list->get_item(index, &node)) && node) nodes.push_back(node);
    }
    return nodes;
}

// A cache that holds nothing and notes every item a condition reads from it.
class RecordingCache : public DtmLib::IReadWrite {
public:
    using IReadWrite::ReadDataFromCache;
    using IReadWrite::WriteDataToCache;

    DtmLib::StatusCode ReadItems(DtmLib::ItemCollection&, DtmLib::ItemValueResultCollection&) override
    {
        ADD_FAILURE() << "a condition asked the device";
        return DtmLib::kStatusFailure;
    }
    DtmLib::StatusCode ReadDataFromCache(DtmLib::ItemCollection& items,
                                         DtmLib::ItemValueResultCollection& results) override
    {
        for (const DtmLib::Item& item : items) {
            read.insert(item.GetName());
            results.Add(DtmLib::ItemValueResult(item.GetName(), DtmLib::StatusCode(0x80000012u)));
        }
        return DtmLib::kStatusSuccess;
    }
    long WriteDataToCache(DtmLib::ItemValueCollection) override { return 0; }

    std::set<std::wstring> read;
};

using Condition = int (*)(DtmLib::IReadWrite*, DtmLib::FeatureDefinition*);

class ShippedConfiguration : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_OK(CreateXmlDocument(&document));
        VARIANT_BOOL loaded = VARIANT_FALSE;
        const std::wstring path = wren::utf8::ToWide(std::string(DEVICE_DATA_OUTPUT) + "DtmConfiguration.xml");
        ASSERT_OK(document->load(CComVariant(path.c_str()), &loaded));
        ASSERT_EQ(loaded, VARIANT_TRUE);
    }

    wren::test::ApartmentScope apartment;
    CComPtr<IXMLDOMDocument2> document;
    // Where the configured functions are bound from.
    const std::wstring folder = std::filesystem::path(WREN_DTM_LIBRARY).parent_path().wstring() + L"/";
};

const char* SetName(PostProcessorSet set)
{
    switch (set) {
    case PostProcessorSet::Screen: return "screen container";
    case PostProcessorSet::Method: return "method container";
    case PostProcessorSet::Navigation: return "navigation container";
    }
    return "?";
}

TEST_F(ShippedConfiguration, EveryGuiObjectThatOpensAScreenCanCreateItsPostProcessors)
{
    const std::map<std::wstring, PostProcessorSet> guiClasses{
        {L"DTMWrenRev1.DtmGuiContainer", PostProcessorSet::Screen},
        {L"DTMWrenRev1.DtmMethod", PostProcessorSet::Method},
        {L"DTMWrenRev1.NavigationContainer", PostProcessorSet::Navigation},
    };
    std::set<std::wstring> menuFunctions;
    for (const auto& item : Select(document, L"//navigationSection//menuItem"))
        menuFunctions.insert(AttributeOf(item, L"functionId"));
    ASSERT_FALSE(menuFunctions.empty());

    std::size_t checked = 0;
    for (const auto& useCase : Select(document, L"//useCaseSection/useCase[@progId]")) {
        const std::wstring id = AttributeOf(useCase, L"id");
        const auto gui = guiClasses.find(AttributeOf(useCase, L"progId"));
        ASSERT_NE(gui, guiClasses.end()) << "function " << wren::utf8::FromWide(id);
        std::vector<PostProcessorSet> openers{gui->second};
        if (menuFunctions.count(id) != 0) openers.push_back(PostProcessorSet::Navigation);
        for (const auto& info : Select(useCase, L"screenInfo")) {
            const std::wstring screen = AttributeOf(info, L"name");
            const auto entries = Select(
                document, L"//screenSection/screen[@name='" + screen + L"']/screenPostProcessors/screenPostProcessor");
            for (const auto& entry : entries) {
                const std::wstring name = AttributeOf(entry, L"name");
                const std::wstring module = AttributeOf(entry, L"module");
                if (!module.empty() && DtmLib::GetFunctionByQualifiedName(folder, module) != nullptr) continue;
                for (PostProcessorSet opener : openers) {
                    const auto& names = DtmLib::PostProcessorNames(opener);
                    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end())
                        << "function " << wren::utf8::FromWide(id) << " screen " << wren::utf8::FromWide(screen)
                        << ": the " << SetName(opener) << " cannot create " << wren::utf8::FromWide(name);
                    ++checked;
                }
            }
        }
    }
    // The Overview alone names two post-processors and opens both ways.
    EXPECT_GT(checked, 4u);
}

TEST_F(ShippedConfiguration, ConditionsThatChooseScreensOrEntriesListTheItemsTheyRead)
{
    std::set<std::wstring> deciding;
    for (const auto& node : Select(document, L"//useCaseSection/useCase/screenInfo[@includeIf]"))
        deciding.insert(AttributeOf(node, L"includeIf"));
    for (const auto& node : Select(document, L"//enumerationSection/enumeration/*[@includeIf]"))
        deciding.insert(AttributeOf(node, L"includeIf"));
    deciding.erase(L"");
    ASSERT_FALSE(deciding.empty());

    for (const std::wstring& name : deciding) {
        SCOPED_TRACE(wren::utf8::FromWide(name));
        const auto features = Select(document, L"//featureSection/feature[@name='" + name + L"']");
        ASSERT_EQ(features.size(), 1u);
        std::set<std::wstring> related;
        for (const auto& item : Select(features[0], L"refreshRelation/refreshItem"))
            related.insert(AttributeOf(item, L"name"));
        const auto condition = reinterpret_cast<Condition>(
            DtmLib::GetFunctionByQualifiedName(folder, AttributeOf(features[0], L"module")));
        ASSERT_NE(condition, nullptr);
        RecordingCache cache;
        (void)condition(&cache, nullptr);
        EXPECT_FALSE(cache.read.empty());
        for (const std::wstring& item : cache.read) {
            EXPECT_EQ(related.count(item), 1u) << "reads " << wren::utf8::FromWide(item) << ", not in its relation";
        }
    }
}

// Calls visit(dialog file name, control) for each control of the device's dialog templates.
template <typename Visit>
void ForEachTemplateControl(Visit visit)
{
    const std::filesystem::path dialogs = std::filesystem::path(DEVICE_DATASRC) / ".." / "resources" / "dialogs";
    for (const auto& entry : std::filesystem::directory_iterator(dialogs)) {
        if (entry.path().extension() != ".xml") continue;
        CComPtr<IXMLDOMDocument2> dialog;
        ASSERT_OK(CreateXmlDocument(&dialog));
        VARIANT_BOOL loaded = VARIANT_FALSE;
        ASSERT_OK(dialog->load(CComVariant(entry.path().wstring().c_str()), &loaded));
        ASSERT_EQ(loaded, VARIANT_TRUE) << entry.path();
        for (const CComPtr<IXMLDOMNode>& control : Select(dialog, L"/dialog/control")) {
            visit(entry.path().filename().string(), control);
        }
    }
}

// A persisted property of a template's control; empty when it has none.
std::wstring ControlProperty(IXMLDOMNode* control, const wchar_t* name)
{
    std::vector<CComPtr<IXMLDOMNode>> nodes = Select(control, std::wstring(L"*[@name='") + name + L"']");
    CComBSTR text;
    if (nodes.empty() || FAILED(nodes.front()->get_text(&text)) || !text) return std::wstring();
    return std::wstring(text);
}

// Before, the sensor serial number (no write command) and the write protection (a hardware
// setting) could be edited, and every Apply failed "the item is read-only".
TEST_F(ShippedConfiguration, EditableControlsAreBoundToItemsTheDeviceWrites)
{
    const std::set<std::wstring> entryControls = {
        L"DTMControlsWrenR1.DTMDataTextBox",    L"DTMControlsWrenR1.DTMDataMultiLnTextBox",
        L"DTMControlsWrenR1.DTMDataComboBox",   L"DTMControlsWrenR1.DTMDataComboBox2",
        L"DTMControlsWrenR1.DTMDataCheckBox",   L"DTMControlsWrenR1.DTMListControl",
        L"DTMControlsWrenR1.DTMDateTimeControl"};
    std::size_t checked = 0;
    ForEachTemplateControl([&](const std::string& file, IXMLDOMNode* control) {
        if (entryControls.count(AttributeOf(control, L"progid")) == 0) return;
        if (ControlProperty(control, L"idtmcontrol_enable") == L"false" ||
            ControlProperty(control, L"idtmdatacontrol_access") == L"0") {
            return;
        }
        const std::wstring item = ControlProperty(control, L"idtmdatacontrol_name");
        const std::vector<CComPtr<IXMLDOMNode>> definitions =
            Select(document, L"/configuration/dataItemSection/dataItem[@name='" + item + L"']");
        // DTM-side items keep their values on the DTM's side, whatever their access.
        if (definitions.empty() || !AttributeOf(definitions.front(), L"source").empty()) return;
        ++checked;
        const std::wstring access = AttributeOf(definitions.front(), L"access");
        EXPECT_TRUE(access == L"ReadWrite" || access == L"Write")
            << file << " control " << wren::test::ToUtf8(AttributeOf(control, L"id")) << " edits "
            << wren::test::ToUtf8(item) << ", an item of access " << wren::test::ToUtf8(access);
    });
    EXPECT_GT(checked, 0u) << "no editable control found";
}

// Before, the alarm direction's picture (every alarm tab) and the trigger mode's (a burst
// message's details) showed "no image": their enumerations named no pictures.
TEST_F(ShippedConfiguration, PictureButtonsHaveAPictureForEveryEntryOfTheirEnumeration)
{
    std::size_t checked = 0;
    ForEachTemplateControl([&](const std::string& file, IXMLDOMNode* control) {
        const std::wstring progId = AttributeOf(control, L"progid");
        if (progId != L"DTMControlsWrenR1.DTMDataPictureButton" &&
            progId != L"DTMControlsWrenR1.DTMDataPictureFunctionButton") {
            return;
        }
        const std::wstring item = ControlProperty(control, L"idtmdatacontrol_name");
        SCOPED_TRACE(file + " control " + wren::test::ToUtf8(AttributeOf(control, L"id")) + " item " +
                     wren::test::ToUtf8(item));
        const std::vector<CComPtr<IXMLDOMNode>> definitions =
            Select(document, L"/configuration/dataItemSection/dataItem[@name='" + item + L"']");
        ASSERT_FALSE(definitions.empty()) << "no such item";
        const std::wstring enumeration = AttributeOf(definitions.front(), L"enumeration");
        const std::vector<CComPtr<IXMLDOMNode>> entries =
            Select(document, L"/configuration/enumerationSection/enumeration[@name='" + enumeration + L"']/enum");
        ASSERT_FALSE(entries.empty()) << "no entries in enumeration " << wren::test::ToUtf8(enumeration);
        for (const CComPtr<IXMLDOMNode>& entry : entries) {
            ++checked;
            const std::wstring image = AttributeOf(entry, L"image");
            EXPECT_FALSE(image.empty()) << "no picture for code " << wren::test::ToUtf8(AttributeOf(entry, L"code"));
            if (!image.empty()) {
                EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(DEVICE_DATA_OUTPUT) / "images" /
                                                    wren::test::ToUtf8(image)))
                    << wren::test::ToUtf8(image);
            }
        }
    });
    EXPECT_GT(checked, 0u) << "no picture button found";
}

}  // namespace
