// A document of several megabytes is loaded, queried and released quickly and without leaks.

#include "XmlTestSupport.h"

#include <chrono>

using namespace wren::test;

namespace {

TEST(XmlLargeDocument, LoadsAndQueriesFiveMegabytes)
{
    std::wstring text =
        L"<?xml version=\"1.0\"?>\n<x:FDT xmlns:x=\"x-schema:DTMParameterSchema.xml\" "
        L"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">\n";
    text.reserve(6 * 1024 * 1024);
    int items = 0;
    while (text.size() < 5 * 1024 * 1024) {
        const std::wstring n = std::to_wstring(items++);
        text += L"  <x:Item fdt:id=\"" + n + L"\" name=\"item_" + n + L"\">\n    <fdt:Value string=\"value " + n +
                L"\">text of item " + n + L"</fdt:Value>\n  </x:Item>\n";
    }
    text += L"</x:FDT>\n";

    const auto start = std::chrono::steady_clock::now();
    CComPtr<IXMLDOMDocument2> document = Parse(text);
    SetProperty(document, L"SelectionNamespaces",
                L"xmlns:x='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'");

    CComPtr<IXMLDOMNodeList> all;
    ASSERT_OK(document->selectNodes(CComBSTR(L"x:FDT/x:Item"), &all));
    EXPECT_EQ(Length(all), items);
    const std::wstring last = std::to_wstring(items - 1);
    CComPtr<IXMLDOMNode> found = Select(document, L"x:FDT/x:Item[@name='item_" + last + L"']/fdt:Value");
    ASSERT_TRUE(found);
    EXPECT_EQ(Text(found), L"text of item " + last);

    CComPtr<IXMLDOMNodeList> values;
    ASSERT_OK(document->getElementsByTagName(CComBSTR(L"fdt:Value"), &values));
    EXPECT_EQ(Length(values), items);
    CComPtr<IXMLDOMNode> node;
    long walked = 0;
    while (values->nextNode(&node) == S_OK) {
        ++walked;
        node = nullptr;
    }
    EXPECT_EQ(walked, items);

    CComPtr<IXMLDOMElement> root;
    ASSERT_OK(document->get_documentElement(&root));
    CComPtr<IXMLDOMNodeList> children;
    ASSERT_OK(root->get_childNodes(&children));
    long counted = 0;
    while (children->nextNode(&node) == S_OK) {
        ++counted;
        node = nullptr;
    }
    EXPECT_EQ(counted, items);
    EXPECT_GT(Xml(document).size(), 4u * 1024 * 1024);
    // About two seconds under AddressSanitizer; the bound catches behaviour that grows faster than the size.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

}  // namespace
