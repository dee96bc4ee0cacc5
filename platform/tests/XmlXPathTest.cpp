// XPath selection of the XML DOM.

#include "XmlTestSupport.h"

#include <thread>

using namespace wren::test;

namespace {

// A document whose root element has a default namespace, as the FDT documents do.
constexpr const wchar_t* kResponse =
    L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    L"<DataExchangeResponse commandNumber='3'>"
    L"<fdt:CommunicationData byteArray='0a'/>"
    L"<Status deviceStatus='0'><CommandResponse value='0'/></Status>"
    L"</DataExchangeResponse>"
    L"<DataExchangeResponse commandNumber='4'/>"
    L"</FDT>";

// Works for element nodes only. A missing attribute does not come back as a BSTR and so reads as
// an empty string, which makes it look the same as an attribute without text.
std::wstring Attribute(IXMLDOMNode* node, const wchar_t* name)
{
    CComPtr<IXMLDOMElement> element;
    EXPECT_OK(node->QueryInterface(&element));
    CComVariant value;
    EXPECT_OK(element->getAttribute(CComBSTR(name), &value));
    return value.vt == VT_BSTR ? value.bstrVal : L"";
}

TEST(XmlXPath, SelectsThroughSelectionNamespacesUnderDefaultNamespace)
{
    CComPtr<IXMLDOMDocument2> document = Parse(kResponse);
    // The later tests leave this property out and use XPath all the same.
    SetProperty(document, L"SelectionLanguage", L"XPath");
    // Prefixes are matched by their URI. The document writes its elements without a prefix, yet x
    // finds them because it is bound to the same URI as the default namespace.
    SetProperty(document, L"SelectionNamespaces", kNamespaces);
    CComPtr<IXMLDOMNode> data = Select(document, L"x:FDT/x:DataExchangeResponse/fdt:CommunicationData");
    ASSERT_TRUE(data);
    EXPECT_EQ(Name(data), L"fdt:CommunicationData");
    CComPtr<IXMLDOMNode> status = Select(document, L"x:FDT/x:DataExchangeResponse/x:Status/x:CommandResponse");
    EXPECT_TRUE(status);

    // Without a prefix an XPath name means no namespace, so the default namespace is not matched.
    CComPtr<IXMLDOMNode> none;
    // No match is a success code with a null node, unlike the E_FAIL that a wrong expression
    // gives.
    EXPECT_HR(S_FALSE, document->selectSingleNode(CComBSTR(L"FDT/DataExchangeResponse"), &none));
    EXPECT_EQ(none, nullptr);
}

TEST(XmlXPath, SelectSingleNodeGivesFirstInDocumentOrder)
{
    CComPtr<IXMLDOMDocument2> document = Parse(kResponse);
    SetProperty(document, L"SelectionNamespaces", kNamespaces);
    EXPECT_EQ(Attribute(Select(document, L"//x:DataExchangeResponse"), L"commandNumber"), L"3");
    // The union names the second element first, but the result follows the document and not the
    // expression, so command number 3 must still win.
    EXPECT_EQ(
        Attribute(Select(document, L"//x:DataExchangeResponse[2] | //x:DataExchangeResponse[1]"), L"commandNumber"),
        L"3");
    CComPtr<IXMLDOMNodeList> all;
    ASSERT_OK(document->selectNodes(CComBSTR(L"//x:DataExchangeResponse"), &all));
    ASSERT_EQ(Length(all), 2);
    CComPtr<IXMLDOMNode> second;
    // List indexes start at 0, so 1 is the second response.
    ASSERT_OK(all->get_item(1, &second));
    EXPECT_EQ(Attribute(second, L"commandNumber"), L"4");
}

TEST(XmlXPath, EvaluatesRelativeToTheContextNode)
{
    CComPtr<IXMLDOMDocument2> document =
        Parse(L"<c><dataSection><dataItem name='a'/><dataItem name='b'/></dataSection></c>");
    CComPtr<IXMLDOMNode> section = Select(document, L"c/dataSection");
    ASSERT_TRUE(section);
    EXPECT_EQ(Attribute(Select(section, L"dataItem[@name='b']"), L"name"), L"b");
    CComPtr<IXMLDOMNode> item = Select(section, L"dataItem");
    EXPECT_EQ(Name(Select(item, L"..")), L"dataSection");
    // A path with a leading slash starts at the document root even though the context is an item
    // deep in the tree.
    EXPECT_EQ(Name(Select(item, L"/c")), L"c");
    EXPECT_EQ(Text(Select(item, L"@name")), L"a");
}

TEST(XmlXPath, InvalidExpressionsFail)
{
    CComPtr<IXMLDOMDocument2> document = Parse(kResponse);
    SetProperty(document, L"SelectionNamespaces", kNamespaces);
    // These fail for different reasons: the first two cannot be parsed, the third uses a prefix
    // that has no binding, the fourth yields a number and the last calls an unknown function. All
    // must give E_FAIL, so a caller can tell them from a selection that finds nothing.
    const wchar_t* bad[] = {
        L"//x:Function[@functionId=\"1\"\"]",  // a quote too many
        L"x:FDT/",
        L"undeclared:FDT",
        L"count(//*)",  // not a node-set
        L"nosuchfunction()",
    };
    for (const wchar_t* path : bad) {
        CComPtr<IXMLDOMNode> node;
        EXPECT_HR(E_FAIL, document->selectSingleNode(CComBSTR(path), &node)) << path;
        EXPECT_EQ(node, nullptr);
        CComPtr<IXMLDOMNodeList> list;
        EXPECT_HR(E_FAIL, document->selectNodes(CComBSTR(path), &list)) << path;
    }
}

// Selections of one thread share one XPath context: what one selection set (its document, its
// node, its prefixes, a failure) must not reach the next.
TEST(XmlXPath, SelectionsOfOneThreadDoNotInheritEachOthersState)
{
    CComPtr<IXMLDOMDocument2> withPrefixes = Parse(kResponse);
    SetProperty(withPrefixes, L"SelectionNamespaces", kNamespaces);
    CComPtr<IXMLDOMDocument2> plain = Parse(L"<c><d n='1'/></c>");
    // Repeating the sequence also covers what the end of one round might leave behind for the
    // start of the next.
    for (int round = 0; round < 3; ++round) {
        EXPECT_TRUE(Select(withPrefixes, L"x:FDT/x:DataExchangeResponse/fdt:CommunicationData")) << round;
        CComPtr<IXMLDOMNode> leaked;
        // The selection just before bound x for the other document. Here x must be unknown, so the
        // answer has to be E_FAIL; S_FALSE would mean that the binding was still there and merely
        // matched nothing.
        EXPECT_HR(E_FAIL, plain->selectSingleNode(CComBSTR(L"x:c"), &leaked)) << "a prefix of the other document";
        EXPECT_EQ(Text(Select(plain, L"//d/@n")), L"1") << "the other document's tree";
        CComPtr<IXMLDOMNode> failed;
        // This failure comes on purpose right before a selection in the other document, which must
        // work regardless.
        EXPECT_HR(E_FAIL, withPrefixes->selectSingleNode(CComBSTR(L"x:FDT/"), &failed));
        CComPtr<IXMLDOMNode> d = Select(plain, L"c/d");
        ASSERT_TRUE(d);
        // The context node is d here, while the selection before started from the document. The
        // parent of d can be found only if the node is set anew for each selection.
        EXPECT_EQ(Name(Select(d, L"..")), L"c") << "relative to this selection's node";
    }
    // Another thread selects with a context of its own.
    std::wstring fromThread;
    std::thread other([&] { fromThread = Text(Select(plain, L"//d/@n")); });
    // The thread works on local variables by reference, so it has to end before fromThread is read
    // and before they go out of scope.
    other.join();
    EXPECT_EQ(fromThread, L"1");
}

// One expression text under other prefix bindings: a prefix is resolved by the selecting
// document's namespaces every time, not by the first selection that used the text.
TEST(XmlXPath, ExpressionsAreResolvedWithEachDocumentsPrefixes)
{
    // The documents have the same shape and differ in the namespace, so the value of n tells which
    // binding was used for the same expression.
    CComPtr<IXMLDOMDocument2> first = Parse(L"<r xmlns='urn:one'><i n='one'/></r>");
    SetProperty(first, L"SelectionNamespaces", L"xmlns:p='urn:one'");
    CComPtr<IXMLDOMDocument2> second = Parse(L"<r xmlns='urn:two'><i n='two'/></r>");
    SetProperty(second, L"SelectionNamespaces", L"xmlns:p='urn:two'");
    CComPtr<IXMLDOMDocument2> unbound = Parse(L"<r xmlns='urn:one'><i n='one'/></r>");
    // In the second round the expression text has already been used with each binding, so a result
    // remembered by text alone would show up here.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(Text(Select(first, L"p:r/p:i/@n")), L"one") << round;
        EXPECT_EQ(Text(Select(second, L"p:r/p:i/@n")), L"two") << round;
        CComPtr<IXMLDOMNode> none;
        EXPECT_HR(E_FAIL, unbound->selectSingleNode(CComBSTR(L"p:r/p:i/@n"), &none)) << "no binding for p";
        SetProperty(first, L"SelectionNamespaces", L"xmlns:p='urn:two'");
        // With p bound to urn:two the path is valid but matches nothing in a document of urn:one.
        // That gives a null node without an error, whereas the unbound p above is an error.
        EXPECT_FALSE(Select(first, L"p:r/p:i/@n")) << "p names the other namespace now";
        // Restores the binding, because the next round starts by expecting "one" from this
        // document.
        SetProperty(first, L"SelectionNamespaces", L"xmlns:p='urn:one'");
    }
}

TEST(XmlXPath, ParsesSelectionNamespacesRobustly)
{
    CComPtr<IXMLDOMDocument2> document = Parse(kResponse);
    // Covers both kinds of quotes, blanks around the equals sign, line breaks and tabs between
    // declarations, and a default namespace next to a prefixed one. Each text binds x, so the same
    // selection proves that it took effect.
    const wchar_t* accepted[] = {
        L"xmlns:x=\"x-schema:FDTHARTCommunicationSchema.xml\"",
        L"  xmlns:x = 'x-schema:FDTHARTCommunicationSchema.xml'\n\txmlns:f='urn:other'  ",
        L"xmlns='urn:default' xmlns:x='x-schema:FDTHARTCommunicationSchema.xml'",
    };
    for (const wchar_t* text : accepted) {
        EXPECT_OK(document->setProperty(CComBSTR(L"SelectionNamespaces"), CComVariant(text))) << text;
        EXPECT_TRUE(Select(document, L"x:FDT")) << text;
    }
    // In order: no closing quote, no quotes at all, no colon after xmlns, no prefix after the
    // colon, and two declarations without white space between them.
    const wchar_t* rejected[] = {
        L"xmlns:x='unterminated",          L"xmlns:x=noquotes", L"xmlnsx='urn:a'", L"xmlns:='urn:a'",
        L"xmlns:a='urn:a'xmlns:b='urn:b'",
    };
    for (const wchar_t* text : rejected) {
        EXPECT_HR(E_INVALIDARG, document->setProperty(CComBSTR(L"SelectionNamespaces"), CComVariant(text))) << text;
    }
    // A rejected value leaves the previous one in force.
    EXPECT_TRUE(Select(document, L"x:FDT"));
    EXPECT_OK(document->setProperty(CComBSTR(L"SelectionNamespaces"), CComVariant(L"")));
    CComPtr<IXMLDOMNode> node;
    // The prefix x is no longer bound, so this is an error and not just a selection without a
    // match.
    EXPECT_HR(E_FAIL, document->selectSingleNode(CComBSTR(L"x:FDT"), &node));

    // The namespace of a document element without namespace, bound to a prefix, selects nothing.
    CComPtr<IXMLDOMDocument2> plain = Parse(L"<FDT/>");
    EXPECT_OK(plain->setProperty(CComBSTR(L"SelectionNamespaces"), CComVariant(L"xmlns:fdt=''")));
    EXPECT_HR(S_FALSE, plain->selectSingleNode(CComBSTR(L"fdt:FDT"), &node));
}

TEST(XmlXPath, SelectionsStayValidWhileTheTreeChanges)
{
    CComPtr<IXMLDOMDocument2> document = Parse(L"<r><a/><b/><c/></r>");
    CComPtr<IXMLDOMNodeList> list;
    ASSERT_OK(document->selectNodes(CComBSTR(L"r/*"), &list));
    CComPtr<IXMLDOMNode> root = Select(document, L"r");
    // Setting the text of r replaces its children, so from here on the list alone leads to a, b
    // and c. It must keep its three nodes usable.
    ASSERT_OK(root->put_text(CComBSTR(L"replaced")));  // every listed node leaves the tree
    ASSERT_EQ(Length(list), 3);
    std::wstring names;
    CComPtr<IXMLDOMNode> node;
    while (list->nextNode(&node) == S_OK) {
        names += Name(node);
        // Emptied before its address is handed out again, as nextNode writes a new pointer into
        // it.
        node = nullptr;
    }
    EXPECT_EQ(names, L"abc");
}

TEST(XmlElementsByTagName, MatchesQualifiedNameAsWrittenInDocumentOrder)
{
    // The prefixes fdt and o stand for the same URI. By namespace the first three icons would be
    // equal; only the name as written sets the third apart.
    CComPtr<IXMLDOMDocument2> document = Parse(
        L"<fdt:FDT xmlns:fdt='urn:fdt' xmlns:o='urn:fdt'><fdt:DeviceIcon path='1'/><a><fdt:DeviceIcon path='2'/>"
        L"<o:DeviceIcon path='3'/><DeviceIcon path='4'/></a></fdt:FDT>");
    CComPtr<IXMLDOMNodeList> icons;
    ASSERT_OK(document->getElementsByTagName(CComBSTR(L"fdt:DeviceIcon"), &icons));
    // Paths 1 and 2 match. Path 3 has the other prefix and path 4 has none.
    ASSERT_EQ(Length(icons), 2);
    CComPtr<IXMLDOMNode> second;
    ASSERT_OK(icons->get_item(1, &second));
    EXPECT_EQ(Attribute(second, L"path"), L"2");

    CComPtr<IXMLDOMNodeList> all;
    ASSERT_OK(document->getElementsByTagName(CComBSTR(L"*"), &all));
    // From the document the star counts every element, the root included: fdt:FDT, a and the four
    // icons.
    EXPECT_EQ(Length(all), 6);

    CComPtr<IXMLDOMElement> a;
    ASSERT_OK(Select(document, L"*/a")->QueryInterface(&a));
    CComPtr<IXMLDOMNodeList> below;
    ASSERT_OK(a->getElementsByTagName(CComBSTR(L"*"), &below));
    EXPECT_EQ(Length(below), 3);  // descendants only
    CComPtr<IXMLDOMNodeList> none;
    ASSERT_OK(document->getElementsByTagName(CComBSTR(L"DeviceIcons"), &none));
    EXPECT_EQ(Length(none), 0);
    CComPtr<IXMLDOMNode> missing;
    // An index past the end is not an error; it gives S_FALSE.
    EXPECT_HR(S_FALSE, none->get_item(0, &missing));
}

// Before: the list was a snapshot; MSXML documents it as live, reflecting later changes.
TEST(XmlElementsByTagName, ListIsLive)
{
    CComPtr<IXMLDOMDocument2> document = Parse(L"<r><item n='1'/><group><item n='2'/></group></r>");
    CComPtr<IXMLDOMNodeList> items;
    ASSERT_OK(document->getElementsByTagName(CComBSTR(L"item"), &items));
    CComPtr<IXMLDOMElement> group;
    ASSERT_OK(Select(document, L"r/group")->QueryInterface(&group));
    CComPtr<IXMLDOMNodeList> inGroup;
    // This list belongs to the group element and not to the document, which matters below when the
    // group leaves the tree.
    ASSERT_OK(group->getElementsByTagName(CComBSTR(L"*"), &inGroup));
    EXPECT_EQ(Length(items), 2);
    EXPECT_EQ(Length(inGroup), 1);

    CComPtr<IXMLDOMElement> added;
    // A created element is not part of the tree yet, so the lists change only with insertBefore.
    ASSERT_OK(document->createElement(CComBSTR(L"item"), &added));
    ASSERT_OK(added->setAttribute(CComBSTR(L"n"), CComVariant(L"0")));
    // An empty reference node means insertion at the end, so the order in the document is n = 1,
    // 2, 0 and the new item comes last.
    ASSERT_OK(group->insertBefore(added, CComVariant(), nullptr));
    EXPECT_EQ(Length(items), 3);
    EXPECT_EQ(Length(inGroup), 2);
    CComPtr<IXMLDOMNode> last;
    ASSERT_OK(items->get_item(2, &last));
    EXPECT_EQ(Attribute(last, L"n"), L"0");  // document order

    ASSERT_OK(Select(document, L"r")->removeChild(group, nullptr));
    // The group takes two of the three items with it, so only n = 1 is left below the document.
    EXPECT_EQ(Length(items), 1);
    EXPECT_EQ(Length(inGroup), 2);  // the removed element keeps its own content
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_OK(document->loadXML(CComBSTR(L"<other/>"), &loaded));
    // The list follows the document object and not the tree it was made from, so after loading
    // other content it finds no item.
    EXPECT_EQ(Length(items), 0);
}

}  // namespace
