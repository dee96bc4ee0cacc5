// A document of several megabytes is loaded, queried and released quickly and without leaks.

#include "XmlTestSupport.h"

#include <algorithm>
#include <chrono>
#include <ctime>

using namespace wren::test;

namespace {

// Generated documents are pushed through the DOM to check that size harms neither results nor load
// time. The first test builds about five million characters of numbered items, then counts them by
// XPath, by tag name and by walking the node lists, and all counts must agree with the generator.
// The second times loads of entity references at three sizes and compares the ratios, not the
// absolute times.
TEST(XmlLargeDocument, LoadsAndQueriesFiveMegabytes)
{
    std::wstring text =
        L"<?xml version=\"1.0\"?>\n<x:FDT xmlns:x=\"x-schema:DTMParameterSchema.xml\" "
        L"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">\n";
    // Counted in characters. The loop stops just past 5 Mi, so 6 Mi leaves room for the last item
    // and the closing tag without another allocation.
    text.reserve(6 * 1024 * 1024);
    int items = 0;
    while (text.size() < 5 * 1024 * 1024) {
        const std::wstring n = std::to_wstring(items++);
        text += L"  <x:Item fdt:id=\"" + n + L"\" name=\"item_" + n + L"\">\n    <fdt:Value string=\"value " + n +
                L"\">text of item " + n + L"</fdt:Value>\n  </x:Item>\n";
    }
    text += L"</x:FDT>\n";

    CComPtr<IXMLDOMDocument2> document = Parse(text);
    SetProperty(document, L"SelectionNamespaces",
                L"xmlns:x='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'");

    CComPtr<IXMLDOMNodeList> all;
    ASSERT_OK(document->selectNodes(CComBSTR(L"x:FDT/x:Item"), &all));
    EXPECT_EQ(Length(all), items);
    const std::wstring last = std::to_wstring(items - 1);
    // Picks the last item, numbered one less than the count because numbering starts at 0.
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
        // Gives up the reference before the pointer's address is passed to nextNode again, which
        // would otherwise overwrite it.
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
    // Equals the number of items only because the white space between them was dropped on load.
    EXPECT_EQ(counted, items);
    // The bound is below the 5 Mi generated since the dropped indentation makes the output
    // shorter.
    EXPECT_GT(Xml(document).size(), 4u * 1024 * 1024);
}

// Before: adjacent text nodes were joined one at a time, so the load time of entity references
// grew with the square of their number. The best of a few loads per size, in processor time of
// this thread (what other processes do matters less): quadratic growth would make each fourfold
// size take sixteen times as long, linear four.
TEST(XmlLargeDocument, LoadTimeOfEntityReferencesGrowsLinearly)
{
    auto threadSeconds = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    };
    // Returns the smallest time of five loads, as disturbances can only add to a measurement. The
    // source string is built once, outside the timed part.
    auto bestLoadSeconds = [&](int references) {
        std::wstring text = L"<!DOCTYPE r [<!ENTITY e 'x'>]><r>";
        text.reserve(text.size() + 3 * static_cast<std::size_t>(references) + 8);
        for (int i = 0; i < references; ++i) text += L"&e;";
        text += L"</r>";
        const CComBSTR source(text);
        double best = 1e9;
        for (int run = 0; run < 5; ++run) {
            // A new document for each run keeps the release of an earlier tree out of the timing.
            CComPtr<IXMLDOMDocument2> document = NewDocument();
            VARIANT_BOOL loaded = VARIANT_FALSE;
            const double start = threadSeconds();
            EXPECT_OK(document->loadXML(source, &loaded));
            best = std::min(best, threadSeconds() - start);
            EXPECT_EQ(loaded, VARIANT_TRUE);
            if (run == 0) {
                CComPtr<IXMLDOMElement> root;
                EXPECT_OK(document->get_documentElement(&root));
                CComBSTR joined;
                EXPECT_OK(root->get_text(&joined));
                // Each reference yields one letter, so the length shows that none was lost in
                // joining.
                EXPECT_EQ(joined.Length(), static_cast<unsigned>(references));
            }
        }
        return best;
    };
    const double small = bestLoadSeconds(16 * 1024);
    const double middle = bestLoadSeconds(64 * 1024);
    const double large = bestLoadSeconds(256 * 1024);
    // The limit of 10 lies between the 4 of linear growth and the 16 of quadratic growth, with
    // room for noise on both sides.
    EXPECT_LT(middle / small, 10.0) << small << " s, " << middle << " s, " << large << " s";
    EXPECT_LT(large / middle, 10.0) << small << " s, " << middle << " s, " << large << " s";
}

}  // namespace
