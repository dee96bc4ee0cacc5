// Nodes of the XML DOM: identity, lifetime, attributes, creation and tree changes.

#include "XmlTestSupport.h"

using namespace wren::test;

namespace {

// Drives the XML DOM through its COM interfaces and checks what a caller can observe: object
// identity, result codes and serialised text. A typical test parses a literal or builds nodes with
// a document's create methods, attaches, moves or removes them, and compares Xml() of a node or of
// the whole document with an exact string. A miss is expected as S_FALSE, an unusable argument as
// E_INVALIDARG, a forbidden attachment as E_FAIL. Steps within a test build on one another, so
// their order matters.
constexpr const wchar_t* kFdtDocument =
    L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    L"<DataExchangeRequest commandNumber='3' fdt:tag='T1' tag='plain'>"
    L"<fdt:CommunicationData byteArray='0a0b'/>"
    L"</DataExchangeRequest></FDT>";

// Uses an EXPECT macro because a GoogleTest ASSERT returns without a value and cannot stand in a
// function with a result. After a failure the pointer returned may be null.
CComPtr<IXMLDOMElement> Root(IXMLDOMDocument* document)
{
    CComPtr<IXMLDOMElement> root;
    EXPECT_OK(document->get_documentElement(&root));
    return root;
}

// Asks the same object for its element interface, so the result is another reference to the node,
// not a copy. A node of another kind fails the calling test.
CComPtr<IXMLDOMElement> AsElement(IXMLDOMNode* node)
{
    CComPtr<IXMLDOMElement> element;
    EXPECT_OK(node->QueryInterface(&element));
    return element;
}

// Only S_OK lets bstrVal be read: for a missing attribute getAttribute answers S_FALSE with a
// VT_NULL variant, which holds no string. The marker text then shows up in the failed comparison.
std::wstring AttributeText(IXMLDOMElement* element, const wchar_t* name)
{
    CComVariant value;
    if (element->getAttribute(CComBSTR(name), &value) != S_OK) return L"<missing>";
    return value.bstrVal;
}

// Reaches one node by several routes and compares identity, not content: two separate objects for
// the same node would fail here even with equal text. The same holds for the document as parent
// and as owner, and for attributes.
TEST(XmlNode, SameNodeGivesSameObject)
{
    CComPtr<IXMLDOMDocument2> document = Parse(L"<a><b/><c/></a>");
    CComPtr<IXMLDOMElement> root = Root(document);
    CComPtr<IXMLDOMNode> viaFirstChild, viaSelect, viaList, viaParent;
    ASSERT_OK(root->get_firstChild(&viaFirstChild));
    viaSelect = Select(document, L"/a/b");
    CComPtr<IXMLDOMNodeList> children;
    ASSERT_OK(root->get_childNodes(&children));
    ASSERT_OK(children->get_item(0, &viaList));
    EXPECT_EQ(Identity(viaFirstChild), Identity(viaSelect));
    EXPECT_EQ(Identity(viaFirstChild), Identity(viaList));
    ASSERT_OK(viaFirstChild->get_parentNode(&viaParent));
    EXPECT_EQ(Identity(viaParent), Identity(root));

    CComPtr<IXMLDOMNode> documentAsParent;
    ASSERT_OK(root->get_parentNode(&documentAsParent));
    EXPECT_EQ(Identity(documentAsParent), Identity(document));
    CComPtr<IXMLDOMDocument> owner;
    ASSERT_OK(root->get_ownerDocument(&owner));
    EXPECT_EQ(Identity(owner), Identity(document));

    CComPtr<IXMLDOMNode> attributeA, attributeB;
    CComPtr<IXMLDOMDocument2> withAttribute = Parse(L"<a k='v'/>");
    attributeA = Select(withAttribute, L"a/@k");
    CComPtr<IXMLDOMNamedNodeMap> attributes;
    ASSERT_OK(Root(withAttribute)->get_attributes(&attributes));
    ASSERT_OK(attributes->getNamedItem(CComBSTR(L"k"), &attributeB));
    EXPECT_EQ(Identity(attributeA), Identity(attributeB));
}

TEST(XmlNode, KeepsItsDocumentAlive)
{
    CComPtr<IXMLDOMNode> item;
    {
        // The inner scope holds the only document pointer of this test. From its end on, item
        // alone has to keep the tree, its ancestors included.
        CComPtr<IXMLDOMDocument2> document = Parse(L"<configuration><dataItem name='a'>1</dataItem></configuration>");
        item = Select(document, L"configuration/dataItem");
        ASSERT_TRUE(item);
    }
    EXPECT_EQ(Xml(item), L"<dataItem name=\"a\">1</dataItem>");
    CComPtr<IXMLDOMNode> parent;
    ASSERT_OK(item->get_parentNode(&parent));
    EXPECT_EQ(Name(parent), L"configuration");
    CComPtr<IXMLDOMDocument> owner;
    ASSERT_OK(item->get_ownerDocument(&owner));
    // Serialising a document ends with a line break, while the single node above gets none.
    EXPECT_EQ(Xml(owner), L"<configuration><dataItem name=\"a\">1</dataItem></configuration>\r\n");
}

// Missing relatives, attributes and matches are no errors: the call answers S_FALSE and leaves the
// pointer null or the variant VT_NULL. SUCCEEDED is true for S_FALSE, so a caller that tests with
// it alone would go on to use a null pointer.
TEST(XmlNode, NavigationAnswersNullWhenNothingIsThere)
{
    CComPtr<IXMLDOMDocument2> document = Parse(L"<a k='v'>text</a>");
    CComPtr<IXMLDOMElement> root = Root(document);
    CComPtr<IXMLDOMNode> text, none;
    ASSERT_OK(root->get_firstChild(&text));
    EXPECT_HR(S_FALSE, text->get_firstChild(&none));
    EXPECT_EQ(none, nullptr);
    EXPECT_HR(S_FALSE, text->get_nextSibling(&none));
    EXPECT_HR(S_FALSE, root->get_previousSibling(&none));
    EXPECT_HR(S_FALSE, document->get_parentNode(&none));
    CComPtr<IXMLDOMNamedNodeMap> attributes;
    EXPECT_HR(S_FALSE, text->get_attributes(&attributes));
    EXPECT_EQ(attributes, nullptr);
    CComVariant missing;
    EXPECT_HR(S_FALSE, root->getAttribute(CComBSTR(L"nope"), &missing));
    EXPECT_EQ(missing.vt, VT_NULL);
    EXPECT_HR(S_FALSE, root->selectSingleNode(CComBSTR(L"nothing"), &none));
    EXPECT_EQ(none, nullptr);
    // Starts as true, so the false expected below must have been written by the call.
    VARIANT_BOOL has = VARIANT_TRUE;
    EXPECT_HR(S_FALSE, text->hasChildNodes(&has));
    EXPECT_EQ(has, VARIANT_FALSE);
}

// getNamedItem compares prefix and name as one string, while getQualifiedItem takes the base name
// and the namespace URI apart.
TEST(XmlNode, AttributesAreFoundByQualifiedNameAsWritten)
{
    CComPtr<IXMLDOMDocument2> document = Parse(kFdtDocument);
    // The star avoids naming the element: it lies in the default namespace, which an unprefixed
    // XPath name does not match.
    CComPtr<IXMLDOMElement> request = AsElement(Select(Root(document), L"*"));
    CComPtr<IXMLDOMNamedNodeMap> attributes;
    ASSERT_OK(request->get_attributes(&attributes));
    // The three are commandNumber, fdt:tag and tag. Both namespace declarations stand on the
    // parent element, so they play no part in this count.
    EXPECT_EQ(
        [&] {
            long n = 0;
            attributes->get_length(&n);
            return n;
        }(),
        3);

    CComPtr<IXMLDOMNode> prefixed, plain, missing;
    ASSERT_OK(attributes->getNamedItem(CComBSTR(L"fdt:tag"), &prefixed));
    ASSERT_OK(attributes->getNamedItem(CComBSTR(L"tag"), &plain));
    EXPECT_EQ(Text(prefixed), L"T1");
    EXPECT_EQ(Text(plain), L"plain");
    EXPECT_HR(S_FALSE, attributes->getNamedItem(CComBSTR(L"x:tag"), &missing));
    EXPECT_EQ(AttributeText(request, L"fdt:tag"), L"T1");

    CComBSTR prefix, baseName, uri;
    ASSERT_OK(prefixed->get_prefix(&prefix));
    ASSERT_OK(prefixed->get_baseName(&baseName));
    ASSERT_OK(prefixed->get_namespaceURI(&uri));
    EXPECT_EQ(prefix.str(), L"fdt");
    EXPECT_EQ(baseName.str(), L"tag");
    EXPECT_EQ(uri.str(), L"x-schema:FDTDataTypesSchema.xml");

    CComPtr<IXMLDOMNode> qualified;
    // Only fdt:tag can match, because an attribute without a prefix is in no namespace even where
    // a default namespace is declared.
    ASSERT_OK(attributes->getQualifiedItem(CComBSTR(L"tag"), CComBSTR(L"x-schema:FDTDataTypesSchema.xml"), &qualified));
    EXPECT_EQ(Identity(qualified), Identity(prefixed));
}

TEST(XmlNode, SetRemoveAndIterateAttributes)
{
    CComPtr<IXMLDOMDocument2> document = Parse(L"<dataItem name='a' isValueModified='false'>1</dataItem>");
    CComPtr<IXMLDOMElement> item = Root(document);
    // Overwriting leaves the attribute in its place, a new name goes to the end, and the integer
    // 12 is stored as text.
    ASSERT_OK(item->setAttribute(CComBSTR(L"isValueModified"), CComVariant(L"true")));
    ASSERT_OK(item->setAttribute(CComBSTR(L"count"), CComVariant(12)));
    EXPECT_EQ(Xml(item), L"<dataItem name=\"a\" isValueModified=\"true\" count=\"12\">1</dataItem>");
    ASSERT_OK(item->removeAttribute(CComBSTR(L"name")));
    EXPECT_HR(S_FALSE, item->removeAttribute(CComBSTR(L"name")));
    EXPECT_HR(E_INVALIDARG, item->setAttribute(CComBSTR(L"bad name"), CComVariant(L"x")));

    CComPtr<IXMLDOMNamedNodeMap> attributes;
    ASSERT_OK(item->get_attributes(&attributes));
    std::wstring names;
    CComPtr<IXMLDOMNode> attribute;
    while (attributes->nextNode(&attribute) == S_OK) {
        names += Name(attribute) + L";";
        // Gives up the reference before nextNode writes the next one into the same pointer.
        attribute = nullptr;
    }
    EXPECT_EQ(names, L"isValueModified;count;");
    CComPtr<IXMLDOMNode> removed;
    // Removal through the map changes the element itself, and hands back the detached attribute
    // with its value still readable.
    ASSERT_OK(attributes->removeNamedItem(CComBSTR(L"count"), &removed));
    EXPECT_EQ(Text(removed), L"12");
    EXPECT_EQ(Xml(item), L"<dataItem isValueModified=\"true\">1</dataItem>");
}

// An element holds one attribute per name: a node whose name is taken goes into the old one's
// position, and the old node comes back through the second argument.
TEST(XmlNode, SetAttributeNodeReplacesAttributeOfSameName)
{
    CComPtr<IXMLDOMDocument2> document =
        Parse(L"<fdt:FDT xmlns:fdt='urn:fdt'><Var fdt:name='old' other='1'/></fdt:FDT>");
    CComPtr<IXMLDOMElement> variable = AsElement(Select(Root(document), L"Var"));
    CComPtr<IXMLDOMAttribute> created;
    ASSERT_OK(document->createAttribute(CComBSTR(L"fdt:name"), &created));
    ASSERT_OK(created->put_value(CComVariant(L"new")));
    CComPtr<IXMLDOMAttribute> replaced;
    ASSERT_OK(variable->setAttributeNode(created, &replaced));
    ASSERT_TRUE(replaced);
    EXPECT_EQ(Text(replaced), L"old");
    EXPECT_EQ(Xml(document), L"<fdt:FDT xmlns:fdt=\"urn:fdt\"><Var fdt:name=\"new\" other=\"1\"/></fdt:FDT>\r\n");

    // A new name is added at the end; nothing is replaced.
    CComPtr<IXMLDOMAttribute> added, none;
    ASSERT_OK(document->createAttribute(CComBSTR(L"label"), &added));
    ASSERT_OK(added->put_value(CComVariant(L"L")));
    ASSERT_OK(variable->setAttributeNode(added, &none));
    EXPECT_EQ(none, nullptr);
    // Serialised alone, the element has to repeat xmlns:fdt from its ancestor, or the prefix in
    // the text would be undeclared. In the whole document above it is not repeated.
    EXPECT_EQ(Xml(variable), L"<Var xmlns:fdt=\"urn:fdt\" fdt:name=\"new\" other=\"1\" label=\"L\"/>");

    // The replaced attribute is detached and may be put elsewhere; an attached one may not.
    CComPtr<IXMLDOMElement> other;
    ASSERT_OK(document->createElement(CComBSTR(L"Other"), &other));
    EXPECT_HR(E_FAIL, other->setAttributeNode(added, nullptr));
    ASSERT_OK(other->setAttributeNode(replaced, nullptr));
    // The replaced attribute brought its namespace along. Other has no parent that declares fdt,
    // so the declaration is written here.
    EXPECT_EQ(Xml(other), L"<Other xmlns:fdt=\"urn:fdt\" fdt:name=\"old\"/>");
}

// createElement takes the name literally and leaves its prefix without a namespace, whereas
// createNode is given the URI and so can write the matching declaration.
TEST(XmlNode, CreateElementKeepsPrefixWithoutDeclarationAndCreateNodeDeclares)
{
    CComPtr<IXMLDOMDocument2> document = Parse(kFdtDocument);
    CComPtr<IXMLDOMElement> literal;
    ASSERT_OK(document->createElement(CComBSTR(L"fdt:StatusInformation"), &literal));
    EXPECT_EQ(Xml(literal), L"<fdt:StatusInformation/>");
    CComBSTR uri;
    ASSERT_OK(literal->get_namespaceURI(&uri));
    EXPECT_EQ(uri.str(), L"");

    CComPtr<IXMLDOMNode> declared;
    ASSERT_OK(document->createNode(CComVariant(static_cast<int>(NODE_ELEMENT)), CComBSTR(L"fdt:StatusInformation"),
                                   CComBSTR(L"x-schema:FDTDataTypesSchema.xml"), &declared));
    EXPECT_EQ(Xml(declared), L"<fdt:StatusInformation xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"/>");
    CComPtr<IXMLDOMNode> unprefixed;
    ASSERT_OK(document->createNode(CComVariant(L"element"), CComBSTR(L"LongAddress"),
                                   CComBSTR(L"x-schema:FDTHARTCommunicationSchema.xml"), &unprefixed));
    EXPECT_EQ(Xml(unprefixed), L"<LongAddress xmlns=\"x-schema:FDTHARTCommunicationSchema.xml\"/>");

    // Under an element where fdt is declared, the literal element takes that namespace.
    CComPtr<IXMLDOMElement> root = Root(document);
    ASSERT_OK(root->appendChild(literal, nullptr));
    // Emptied first because the next call writes a new string into the same variable.
    uri.Empty();
    ASSERT_OK(literal->get_namespaceURI(&uri));
    EXPECT_EQ(uri.str(), L"x-schema:FDTDataTypesSchema.xml");
    EXPECT_EQ(Name(literal), L"fdt:StatusInformation");
    // XPath prefixes come from this property, not from the document's text. x is needed although
    // the document uses no prefix there, since an unprefixed step means no namespace.
    SetProperty(document, L"SelectionNamespaces",
                L"xmlns:x='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'");
    CComPtr<IXMLDOMNode> found = Select(document, L"x:FDT/fdt:StatusInformation");
    ASSERT_TRUE(found);
    EXPECT_EQ(Identity(found), Identity(literal));
    EXPECT_EQ(Xml(literal), L"<fdt:StatusInformation xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"/>");
    EXPECT_NE(Xml(document).find(L"<fdt:StatusInformation/></FDT>"), std::wstring::npos);

    CComPtr<IXMLDOMElement> invalid;
    EXPECT_HR(E_INVALIDARG, document->createElement(CComBSTR(L"1bad"), &invalid));
}

// An element in no namespace below a default namespace has to cancel it with an empty xmlns, or
// reading the text back would give the element another namespace.
TEST(XmlNode, ElementInNoNamespaceUnderDefaultNamespaceKeepsItThroughReload)
{
    // Before: <c/> was written without xmlns="", so a reload put it in the parent's namespace.
    CComPtr<IXMLDOMDocument2> document = Parse(L"<r xmlns='urn:r'><kept/></r>");
    CComPtr<IXMLDOMElement> c, d;
    ASSERT_OK(document->createElement(CComBSTR(L"c"), &c));
    ASSERT_OK(document->createElement(CComBSTR(L"d"), &d));
    ASSERT_OK(c->appendChild(d, nullptr));
    CComPtr<IXMLDOMNode> inNamespace;
    ASSERT_OK(document->createNode(CComVariant(static_cast<int>(NODE_ELEMENT)), CComBSTR(L"e"), CComBSTR(L"urn:r"),
                                   &inNamespace));
    ASSERT_OK(d->appendChild(inNamespace, nullptr));
    ASSERT_OK(Root(document)->appendChild(c, nullptr));
    // c cancels the default, d inherits that and needs nothing, and e has to declare urn:r anew
    // although r declared it already.
    EXPECT_EQ(Xml(document), L"<r xmlns=\"urn:r\"><kept/><c xmlns=\"\"><d><e xmlns=\"urn:r\"/></d></c></r>\r\n");
    EXPECT_EQ(Xml(c), L"<c><d><e xmlns=\"urn:r\"/></d></c>");  // on its own, no default is in scope

    CComPtr<IXMLDOMDocument2> reloaded = Parse(Xml(document));
    SetProperty(reloaded, L"SelectionNamespaces", L"xmlns:r='urn:r'");
    EXPECT_TRUE(Select(reloaded, L"r:r/r:kept"));
    // Prefixed and unprefixed steps together check the namespaces: c and d have to be in none, r
    // and e in urn:r.
    CComPtr<IXMLDOMNode> found = Select(reloaded, L"r:r/c/d/r:e");
    ASSERT_TRUE(found);
    EXPECT_FALSE(Select(reloaded, L"r:r/r:c"));
    EXPECT_EQ(Xml(reloaded), Xml(document));
}

// Prefixes used before a declaration is in reach are settled when the top element is inserted, and
// for the whole subtree: the nested Range and its attribute fdt:low resolve as well as Ranges
// does.
TEST(XmlNode, ElementsBuiltBottomUpResolvePrefixesWhenInserted)
{
    CComPtr<IXMLDOMDocument2> document = Parse(L"<x:FDT xmlns:x='urn:x' xmlns:fdt='urn:fdt'/>");
    CComPtr<IXMLDOMElement> ranges, range;
    ASSERT_OK(document->createElement(CComBSTR(L"fdt:Ranges"), &ranges));
    ASSERT_OK(document->createElement(CComBSTR(L"fdt:Range"), &range));
    ASSERT_OK(ranges->appendChild(range, nullptr));
    ASSERT_OK(range->setAttribute(CComBSTR(L"fdt:low"), CComVariant(L"0")));
    ASSERT_OK(Root(document)->appendChild(ranges, nullptr));
    // The query says a and b where the document says x and fdt, so a match rests on the URIs and
    // not on the prefix text.
    SetProperty(document, L"SelectionNamespaces", L"xmlns:a=\"urn:x\" xmlns:b=\"urn:fdt\"");
    EXPECT_TRUE(Select(document, L"a:FDT/b:Ranges/b:Range[@b:low='0']"));
    EXPECT_EQ(Xml(document),
              L"<x:FDT xmlns:x=\"urn:x\" xmlns:fdt=\"urn:fdt\"><fdt:Ranges><fdt:Range fdt:low=\"0\"/>"
              L"</fdt:Ranges></x:FDT>\r\n");
}

// One tree goes through a chain of edits, and the result of a step is the starting point of the
// next, so no step can be moved or dropped alone.
TEST(XmlNode, TreeChangesMoveInsertReplaceAndRemove)
{
    CComPtr<IXMLDOMDocument2> document = Parse(L"<r><a/><b/><c/></r>");
    CComPtr<IXMLDOMElement> root = Root(document);
    CComPtr<IXMLDOMNode> a = Select(root, L"a"), b = Select(root, L"b"), c = Select(root, L"c");

    ASSERT_OK(root->appendChild(a, nullptr));  // an attached node moves
    EXPECT_EQ(Xml(root), L"<r><b/><c/><a/></r>");
    // The reference child travels in a VARIANT, hence the cast to IDispatch. a is the last child
    // at this point and leaves that place as it goes in front of b.
    ASSERT_OK(root->insertBefore(a, CComVariant(static_cast<IDispatch*>(b.p)), nullptr));
    EXPECT_EQ(Xml(root), L"<r><a/><b/><c/></r>");

    CComPtr<IXMLDOMElement> d;
    ASSERT_OK(document->createElement(CComBSTR(L"d"), &d));
    CComPtr<IXMLDOMNode> old;
    // The new child comes first, the one to be replaced second. b comes back through old without a
    // parent, which is why it can be attached again below.
    ASSERT_OK(root->replaceChild(d, b, &old));
    EXPECT_EQ(Identity(old), Identity(b));
    EXPECT_EQ(Xml(root), L"<r><a/><d/><c/></r>");
    CComPtr<IXMLDOMNode> noParent;
    EXPECT_HR(S_FALSE, b->get_parentNode(&noParent));

    CComPtr<IXMLDOMNode> removed;
    ASSERT_OK(root->removeChild(c, &removed));
    EXPECT_EQ(Xml(root), L"<r><a/><d/></r>");
    ASSERT_OK(a->appendChild(c, nullptr));  // reattach a removed node
    ASSERT_OK(a->appendChild(b, nullptr));
    EXPECT_EQ(Xml(root), L"<r><a><c/><b/></a><d/></r>");

    // c lies under a, and a under root, so this append would close a cycle and cut the tree off
    // from its document.
    EXPECT_HR(E_FAIL, c->appendChild(root, nullptr));  // a node under its own descendant
    EXPECT_HR(E_FAIL, a->appendChild(a, nullptr));
    EXPECT_HR(E_INVALIDARG, root->removeChild(c, nullptr));  // not a child of root
    // The reference node has to be a direct child of the node called; c is a grandchild of root by
    // now.
    EXPECT_HR(E_INVALIDARG, root->insertBefore(d, CComVariant(static_cast<IDispatch*>(c.p)), nullptr));

    CComPtr<IXMLDOMDocument2> other = Parse(L"<x/>");
    EXPECT_HR(E_INVALIDARG, root->appendChild(Root(other), nullptr));
    CComPtr<IXMLDOMNode> attribute = Select(Parse(L"<y k='1'/>"), L"y/@k");
    EXPECT_HR(E_INVALIDARG, root->appendChild(attribute, nullptr));
}

// The list is a view of the parent's children, not a snapshot: fetched once, it shows later
// appends and removals. A loop that removes nodes while counting its index upwards would therefore
// skip some.
TEST(XmlNode, ChildListIsLive)
{
    CComPtr<IXMLDOMDocument2> document = Parse(L"<r><a/></r>");
    CComPtr<IXMLDOMElement> root = Root(document);
    CComPtr<IXMLDOMNodeList> children;
    ASSERT_OK(root->get_childNodes(&children));
    EXPECT_EQ(Length(children), 1);
    for (const wchar_t* name : {L"b", L"c"}) {
        CComPtr<IXMLDOMElement> element;
        ASSERT_OK(document->createElement(CComBSTR(name), &element));
        ASSERT_OK(root->appendChild(element, nullptr));
    }
    EXPECT_EQ(Length(children), 3);
    CComPtr<IXMLDOMNode> third, beyond;
    // Indexes start at 0, so 2 is the last of three. Both 3 and -1 are out of range and answer
    // S_FALSE, not an error.
    ASSERT_OK(children->get_item(2, &third));
    EXPECT_EQ(Name(third), L"c");
    EXPECT_HR(S_FALSE, children->get_item(3, &beyond));
    EXPECT_HR(S_FALSE, children->get_item(-1, &beyond));
    ASSERT_OK(root->removeChild(Select(root, L"a"), nullptr));
    CComPtr<IXMLDOMNode> first;
    ASSERT_OK(children->get_item(0, &first));
    EXPECT_EQ(Name(first), L"b");
}

// Reading joins the text of the descendants; writing drops the children and puts the new text in
// their place.
TEST(XmlNode, TextReadsDescendantsAndWriteReplacesChildren)
{
    CComPtr<IXMLDOMDocument2> document = Parse(L"<r>a<b>b<![CDATA[<c>]]></b><!-- not text -->d</r>");
    CComPtr<IXMLDOMElement> root = Root(document);
    // Joined in document order from a, b, the CDATA content and d. CDATA counts as text without
    // its markup, and the comment is left out.
    EXPECT_EQ(Text(root), L"ab<c>d");
    CComPtr<IXMLDOMNode> kept = Select(root, L"b");
    ASSERT_OK(root->put_text(CComBSTR(L"1 < 2")));
    EXPECT_EQ(Xml(root), L"<r>1 &lt; 2</r>");
    EXPECT_EQ(Xml(kept), L"<b>b<![CDATA[<c>]]></b>");  // a removed child stays usable
    ASSERT_OK(root->put_text(CComBSTR(L"")));
    EXPECT_EQ(Xml(root), L"<r/>");

    CComVariant value;
    CComPtr<IXMLDOMText> text;
    ASSERT_OK(document->createTextNode(CComBSTR(L"abcdef"), &text));
    ASSERT_OK(text->get_nodeValue(&value));
    EXPECT_EQ(std::wstring(value.bstrVal), L"abcdef");
    // Offsets start at 0: removing two characters from offset 1 turns abcdef into adef, and the
    // insertion then goes in front of that.
    ASSERT_OK(text->deleteData(1, 2));
    ASSERT_OK(text->insertData(0, CComBSTR(L">")));
    CComBSTR data;
    ASSERT_OK(text->get_data(&data));
    EXPECT_EQ(data.str(), L">adef");
    // The data has 5 characters now, so offset 9 lies beyond its end.
    EXPECT_HR(E_INVALIDARG, text->deleteData(9, 1));
    CComVariant elementValue;
    EXPECT_HR(S_FALSE, root->get_nodeValue(&elementValue));
    EXPECT_EQ(elementValue.vt, VT_NULL);
}

// A clone has no parent but belongs to the same document, so it can be inserted there directly.
TEST(XmlNode, CloneCopiesDeepOrShallowWithAttributes)
{
    CComPtr<IXMLDOMDocument2> document = Parse(L"<r xmlns:p='urn:p'><p:a k='1'><b/>t</p:a></r>");
    CComPtr<IXMLDOMNode> a = Select(Root(document), L"*");
    CComPtr<IXMLDOMNode> deep, shallow;
    ASSERT_OK(a->cloneNode(VARIANT_TRUE, &deep));
    ASSERT_OK(a->cloneNode(VARIANT_FALSE, &shallow));
    // Attributes come along in both copies, children only in the deep one. Standing alone, a copy
    // writes the declaration that the original finds on r.
    EXPECT_EQ(Xml(deep), L"<p:a xmlns:p=\"urn:p\" k=\"1\"><b/>t</p:a>");
    EXPECT_EQ(Xml(shallow), L"<p:a xmlns:p=\"urn:p\" k=\"1\"/>");
    CComPtr<IXMLDOMNode> parent;
    EXPECT_HR(S_FALSE, deep->get_parentNode(&parent));
    ASSERT_OK(Root(document)->appendChild(deep, nullptr));
    EXPECT_EQ(Xml(document), L"<r xmlns:p=\"urn:p\"><p:a k=\"1\"><b/>t</p:a><p:a k=\"1\"><b/>t</p:a></r>\r\n");
}

// Taking a node out must not cost it its namespace, though the declaration sits on an ancestor it
// no longer has. Putting it back must not leave extra declarations in the text.
TEST(XmlNode, RemovedNodeKeepsNamespaceAndSerialisesItsDeclaration)
{
    CComPtr<IXMLDOMDocument2> document =
        Parse(L"<x:FDT xmlns:x='urn:x'><x:Channel><x:ReadCommand n='1'><x:Reply/></x:ReadCommand></x:Channel></x:FDT>");
    SetProperty(document, L"SelectionNamespaces", L"xmlns:x='urn:x'");
    CComPtr<IXMLDOMNode> channel = Select(document, L"x:FDT/x:Channel");
    CComPtr<IXMLDOMNode> command = Select(channel, L"x:ReadCommand");
    CComPtr<IXMLDOMNode> reply = Select(command, L"x:Reply");
    ASSERT_OK(command->removeChild(reply, nullptr));
    ASSERT_OK(channel->removeChild(command, nullptr));
    EXPECT_EQ(Xml(document), L"<x:FDT xmlns:x=\"urn:x\"><x:Channel/></x:FDT>\r\n");
    // The Reply child is absent because it was removed first. xmlns:x is added since the FDT
    // element that declares it is no longer above this node.
    EXPECT_EQ(Xml(command), L"<x:ReadCommand xmlns:x=\"urn:x\" n=\"1\"/>");
    CComBSTR uri;
    ASSERT_OK(reply->get_namespaceURI(&uri));
    EXPECT_EQ(uri.str(), L"urn:x");

    ASSERT_OK(channel->appendChild(command, nullptr));
    ASSERT_OK(command->appendChild(reply, nullptr));
    EXPECT_EQ(Xml(document),
              L"<x:FDT xmlns:x=\"urn:x\"><x:Channel><x:ReadCommand n=\"1\"><x:Reply/></x:ReadCommand></x:Channel>"
              L"</x:FDT>\r\n");
    // The text could look right while a node had lost its namespace; this query would then find
    // nothing.
    EXPECT_TRUE(Select(document, L"x:FDT/x:Channel/x:ReadCommand/x:Reply"));
}

// A moved node keeps its namespace URI, and the declarations are adjusted around it. Here p means
// urn:a on r but urn:b on s.
TEST(XmlNode, MovedNodesKeepTheirNamespaceWhereTheirPrefixMeansAnother)
{
    CComPtr<IXMLDOMDocument2> document = Parse(L"<r xmlns:p='urn:a'><p:e p:k='1'/><s xmlns:p='urn:b'/></r>");
    CComPtr<IXMLDOMNode> e = Select(document, L"r/*[1]");
    CComPtr<IXMLDOMNode> s = Select(document, L"r/s");
    ASSERT_OK(s->appendChild(e, nullptr));
    // The moved element stands where p means urn:b, so it declares p as urn:a itself, which covers
    // its attribute p:k too.
    EXPECT_EQ(Xml(document),
              L"<r xmlns:p=\"urn:a\"><s xmlns:p=\"urn:b\"><p:e xmlns:p=\"urn:a\" p:k=\"1\"/></s></r>\r\n");

    // An attribute cannot shadow its element's prefix: it gets a prefix of its own.
    CComPtr<IXMLDOMNode> attribute;
    ASSERT_OK(document->createNode(CComVariant(static_cast<int>(NODE_ATTRIBUTE)), CComBSTR(L"p:k"), CComBSTR(L"urn:a"),
                                   &attribute));
    CComPtr<IXMLDOMElement> sElement = AsElement(s);
    ASSERT_OK(sElement->setAttributeNode(CComQIPtr<IXMLDOMAttribute>(attribute), nullptr));
    CComBSTR uri;
    ASSERT_OK(attribute->get_namespaceURI(&uri));
    EXPECT_EQ(uri.str(), L"urn:a");
    SetProperty(document, L"SelectionNamespaces", L"xmlns:a='urn:a' xmlns:b='urn:b'");
    // Searches by URI because the prefix that the attribute on s receives is not fixed. That
    // attribute was given no value, so only its presence is tested.
    EXPECT_TRUE(Select(document, L"r/s[@a:k]/a:e[@a:k='1']"));
}

// loadXML replaces the content, not the document object: nodes taken earlier, and nodes created
// but not yet attached, can still be appended to the new tree.
TEST(XmlNode, NodesOfEarlierContentStayUsableAfterReload)
{
    CComPtr<IXMLDOMDocument2> document = Parse(L"<first><kept a='1'/></first>");
    CComPtr<IXMLDOMNode> kept = Select(document, L"first/kept");
    CComPtr<IXMLDOMElement> created;
    ASSERT_OK(document->createElement(CComBSTR(L"created"), &created));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_OK(document->loadXML(CComBSTR(L"<second/>"), &loaded));
    EXPECT_EQ(Xml(kept), L"<kept a=\"1\"/>");
    CComPtr<IXMLDOMNode> parent, grandParent;
    ASSERT_OK(kept->get_parentNode(&parent));  // the earlier document element, now out of the document
    EXPECT_EQ(Name(parent), L"first");
    EXPECT_HR(S_FALSE, parent->get_parentNode(&grandParent));
    ASSERT_OK(Root(document)->appendChild(kept, nullptr));
    ASSERT_OK(Root(document)->appendChild(created, nullptr));
    EXPECT_EQ(Xml(document), L"<second><kept a=\"1\"/><created/></second>\r\n");
}

// A table row gives the path that finds a node, then its expected type, name and type string. To
// cover another kind, add a row and a matching node in the literal.
TEST(XmlNode, NamesAndTypesOfEveryKind)
{
    CComPtr<IXMLDOMDocument2> document = Parse(L"<?pi data?><p:r xmlns:p='urn:p' a='1'>t<![CDATA[c]]><!--m--></p:r>");
    struct Case {
        const wchar_t* path;
        DOMNodeType type;
        const wchar_t* name;
        const wchar_t* typeString;
    };
    SetProperty(document, L"SelectionNamespaces", L"xmlns:q='urn:p'");
    // The CDATA section is reached as text()[2], because XPath sees it as text and it is not
    // merged with the t before it.
    const Case cases[] = {
        {L"processing-instruction()", NODE_PROCESSING_INSTRUCTION, L"pi", L"processinginstruction"},
        {L"q:r", NODE_ELEMENT, L"p:r", L"element"},
        {L"q:r/@a", NODE_ATTRIBUTE, L"a", L"attribute"},
        {L"q:r/text()[1]", NODE_TEXT, L"#text", L"text"},
        {L"q:r/text()[2]", NODE_CDATA_SECTION, L"#cdata-section", L"cdatasection"},
        {L"q:r/comment()", NODE_COMMENT, L"#comment", L"comment"},
        {L"/", NODE_DOCUMENT, L"#document", L"document"},
    };
    for (const Case& c : cases) {
        CComPtr<IXMLDOMNode> node = Select(document, c.path);
        ASSERT_TRUE(node) << c.path;
        DOMNodeType type = NODE_INVALID;
        ASSERT_OK(node->get_nodeType(&type));
        EXPECT_EQ(type, c.type) << c.path;
        EXPECT_EQ(Name(node), c.name);
        CComBSTR typeString;
        ASSERT_OK(node->get_nodeTypeString(&typeString));
        EXPECT_EQ(typeString.str(), c.typeString);
    }
    CComPtr<IXMLDOMText> cdata;
    // A CDATA section also offers the text interface, from which the DOM derives it, whereas an
    // attribute refuses the element interface.
    EXPECT_OK(Select(document, L"q:r/text()[2]")->QueryInterface(&cdata));
    CComPtr<IXMLDOMElement> notElement;
    EXPECT_HR(E_NOINTERFACE, Select(document, L"q:r/@a")->QueryInterface(&notElement));
}

// The XML declaration is built as a processing instruction named xml. The root element is appended
// first because insertBefore needs it as the reference node.
TEST(XmlNode, ProcessingInstructionsAndCommentsCanBeCreated)
{
    CComPtr<IXMLDOMDocument2> document = NewDocument();
    CComPtr<IXMLDOMProcessingInstruction> declaration;
    ASSERT_OK(document->createProcessingInstruction(CComBSTR(L"xml"), CComBSTR(L"version=\"1.0\""), &declaration));
    CComPtr<IXMLDOMComment> comment;
    ASSERT_OK(document->createComment(CComBSTR(L"note"), &comment));
    CComPtr<IXMLDOMElement> root;
    ASSERT_OK(document->createElement(CComBSTR(L"configuration"), &root));
    ASSERT_OK(document->appendChild(root, nullptr));
    ASSERT_OK(document->insertBefore(declaration, CComVariant(static_cast<IDispatch*>(root.p)), nullptr));
    ASSERT_OK(root->appendChild(comment, nullptr));
    EXPECT_EQ(Xml(document), L"<?xml version=\"1.0\"?>\r\n<configuration><!--note--></configuration>\r\n");
    CComBSTR target;
    ASSERT_OK(declaration->get_target(&target));
    EXPECT_EQ(target.str(), L"xml");
}

// A round drops a detached element with its attribute and replaces the text child of item, so
// anything that held on to them would pile up over 2000 rounds.
TEST(XmlNode, ManyDiscardedNodesAreReleased)
{
    // Nodes created and dropped, and children replaced by text, are freed at once; the leak
    // checker of the sanitizer build sees anything that is not.
    CComPtr<IXMLDOMDocument2> document = Parse(L"<r><item>0</item></r>");
    CComPtr<IXMLDOMNode> item = Select(document, L"r/item");
    for (int i = 0; i < 2000; ++i) {
        CComPtr<IXMLDOMElement> element;
        ASSERT_OK(document->createElement(CComBSTR(L"tmp"), &element));
        ASSERT_OK(element->setAttribute(CComBSTR(L"i"), CComVariant(i)));
        ASSERT_OK(item->put_text(CComBSTR(std::to_wstring(i))));
    }
    EXPECT_EQ(Text(item), L"1999");
}

}  // namespace
