// Print, block, upload, download, DTM item, device validity, vendor and task definitions.

#include "ConfigTestSupport.h"

#include "DtmLib/config/ItemListDefinitions.h"
#include "DtmLib/config/Section.h"

#include <gtest/gtest.h>

using namespace DtmLib;
using wren::test::ElementParser;

TEST(ItemListDefinitions, ItemsReadTheirIncludeIf)
{
    ElementParser parser;
    const auto print = parser.Parse<PrintDefinition>(
        L"<printGroup name='sensorPrint'><printItem name='units'/><printItem name='upper' includeIf='isWired'/>"
        L"</printGroup>");
    const ConfigurationElementList* items = print->GetPrintItemCollection();
    ASSERT_NE(items, nullptr);
    std::vector<std::pair<std::wstring, std::wstring>> entries;
    // The list hands out its elements under a common type. The cast is checked for null before the
    // item is used, since an element of another kind would not convert.
    for (auto* entry : *items) {
        const auto* item = DefinitionCast<PrintItemDefinition>(entry);
        ASSERT_NE(item, nullptr);
        entries.emplace_back(item->GetName(), item->GetIncludeIf());
    }
    // An item without includeIf gives an empty text, so a missing condition is not an error.
    EXPECT_EQ(entries, (std::vector<std::pair<std::wstring, std::wstring>>{{L"units", L""}, {L"upper", L"isWired"}}));

    const auto block = parser.Parse<BlockDefinition>(L"<blockGroup><blockItem name='tag' includeIf='f'/></blockGroup>");
    // The child is found by the value of its name attribute, here tag, and not by its element name
    // blockItem.
    const auto* blockItem = DefinitionCast<BlockItemDefinition>(block->GetChild(L"tag"));
    ASSERT_NE(blockItem, nullptr);
    EXPECT_EQ(blockItem->GetIncludeIf(), L"f");
}

TEST(ItemListDefinitions, UploadAndDownloadItemsShareOneClass)
{
    ElementParser parser;
    const auto upload = parser.Parse<Section>(
        L"<uploadSection><uploadDataItem name='tag' includeIf='isWired'/><downloadDataItem "
        L"name='units'/></uploadSection>");
    const auto* uploadItem = DefinitionCast<UploadDownloadItemDefinition>(upload->GetChild(L"tag"));
    const auto* downloadItem = DefinitionCast<UploadDownloadItemDefinition>(upload->GetChild(L"units"));
    ASSERT_NE(uploadItem, nullptr);
    ASSERT_NE(downloadItem, nullptr);
    // Both element names lead to the same runtime class, which is why the one cast above works for
    // either of them. The section also takes a downloadDataItem although it is an uploadSection
    // itself.
    EXPECT_EQ(uploadItem->GetRuntimeClass(), downloadItem->GetRuntimeClass());
    EXPECT_EQ(uploadItem->GetIncludeIf(), L"isWired");
    EXPECT_EQ(downloadItem->GetIncludeIf(), L"");
}

TEST(ItemListDefinitions, DtmItemsValidityItemsAndVendorInformationReadTheirTexts)
{
    ElementParser parser;
    const auto dtmItem =
        parser.Parse<DtmItemDefinition>(L"<dtmItem name='pv' id='12' includeIf='f' lowerRange='-40' upperRange='85'/>");
    // The id and the ranges are handed out as the text of the attribute, not as numbers, so -40 is
    // compared as a string.
    EXPECT_EQ(dtmItem->GetId(), L"12");
    EXPECT_EQ(dtmItem->GetIncludeIf(), L"f");
    EXPECT_EQ(dtmItem->GetLowerRange(), L"-40");
    EXPECT_EQ(dtmItem->GetUpperRange(), L"85");
    const auto bareItem = parser.Parse<DtmItemDefinition>(L"<dtmItem name='tag'/>");
    // An absent range is an empty text, which a caller can tell apart from a range of 0.
    EXPECT_EQ(bareItem->GetLowerRange(), L"");
    EXPECT_EQ(bareItem->GetUpperRange(), L"");

    // Each attribute has a value of its own, so a getter that reads its neighbour's attribute
    // fails the test.
    const auto validity = parser.Parse<DeviceValidityItemDefinition>(
        L"<deviceValidityItems name='Wren' deviceTypeIdItem='a' manufacturerCodeItem='b' deviceRevisionItem='c' "
        L"softwareRevisionItem='d' hardwareRevisionItem='e'/>");
    EXPECT_EQ(validity->GetDeviceTypeIdItem(), L"a");
    EXPECT_EQ(validity->GetManufacturerCodeItem(), L"b");
    EXPECT_EQ(validity->GetDeviceRevisionItem(), L"c");
    EXPECT_EQ(validity->GetSoftwareRevisionItem(), L"d");
    EXPECT_EQ(validity->GetHardwareRevisionItem(), L"e");

    const auto vendor = parser.Parse<VendorInformationDefinition>(
        L"<vendorInformation vendorImage='v.bmp' logoPathSmall='l.bmp' address='Street 1'/>");
    EXPECT_EQ(vendor->GetVendorImage(), L"v.bmp");
    EXPECT_EQ(vendor->GetLogoPathSmall(), L"l.bmp");
    EXPECT_EQ(vendor->GetAddress(), L"Street 1");
}

TEST(TaskDefinition, ReadsIntervalAndKeepsAnEmptyName)
{
    // The interval is taken from the digits at the start of the text: 250ms gives 250, abc has
    // none and gives 0, and -1 stays negative instead of being raised to 0.
    const struct {
        const wchar_t* element;
        const wchar_t* name;
        int interval;
        const wchar_t* params;
    } cases[] = {
        {L"<task name='poll' interval='250ms' params='pv'/>", L"poll", 250, L"pv"},
        {L"<task interval='abc'/>", L"", 0, L""},
        {L"<task name='' interval='-1'/>", L"", -1, L""},
    };
    ElementParser parser;
    for (const auto& c : cases) {
        const auto task = parser.Parse<TaskDefinition>(c.element);
        EXPECT_EQ(task->GetName(), c.name) << c.element;
        EXPECT_EQ(task->GetInterval(), c.interval) << c.element;
        EXPECT_EQ(task->GetParams(), c.params) << c.element;
    }
    const auto section = parser.Parse<Section>(L"<taskSection><task interval='5'/></taskSection>");
    // A task without a name is filed under the empty name. It does not fall back to its element
    // name, so a lookup of task finds nothing.
    EXPECT_NE(section->GetChild(L""), nullptr);
    EXPECT_EQ(section->GetChild(L"task"), nullptr);
}
