// Texts and names the DOM stores: whatever a setter accepts serialises to text that parses again
// and reads back as written; what XML cannot hold is refused and changes nothing.

#include "XmlTestSupport.h"

#include <functional>
#include <string>

using namespace wren::test;

namespace {

// The text is a std::wstring, not a pointer to a literal, so that a case can hold a zero. Such a
// case has to pass the length to the constructor, because construction from a bare literal stops
// at the first zero.
struct TextCase {
    const char* label;
    std::wstring text;
    bool accepted;
    // Members are initialised in declaration order, so this default works only while text is
    // declared above it. The surrogate pair is the one case that gives its own value: the units
    // D83D DE00 name the single character 1F600, and that is what must come back.
    std::wstring readBack = text;  // what an accepted text reads back as
};

// Texts as a device or a user may hand them over.
const TextCase kTexts[] = {
    {"ordinary text", L"Wren TT-101", true},
    {"markup characters", L"<a href=\"x\">&amp;'</a>", true},
    {"tab, line feed, carriage return", L"a\tb\nc\rd\r\ne", true},
    {"delete and next line",
     L"a\x7F"
     L"b\x85",
     true},
    {"replacement character", L"\xFFFD", true},
    {"latin-1 and beyond the basic plane", L"caf\xE9 \x1F600", true},
    {"empty", L"", true},
    {"surrogate pair in wide text", L"\xD83D\xDE00", true, L"\x1F600"},
    {"start of heading",
     L"a\x01"
     L"b",
     false},
    {"vertical tab", L"a\x0B", false},
    {"escape (a HART Latin-1 string)", L"\x1B[0m", false},
    {"zero inside", std::wstring(L"ab\0cd", 5), false},
    {"zero at the end", std::wstring(L"ab\0", 3), false},
    {"lone high surrogate", L"a\xD800", false},
    {"lone low surrogate", L"\xDC00z", false},
    {"surrogates in the wrong order", L"\xDE00\xD83D", false},
    {"U+FFFE", L"\xFFFE", false},
    {"U+FFFF", L"x\xFFFF", false},
    {"beyond U+10FFFF", std::wstring(1, static_cast<wchar_t>(0x110000)), false},
};

// A document whose element e has an attribute a and a text.
constexpr wchar_t kDocument[] = L"<r><e a='old'>old</e></r>";

// The ways a text reaches the document; each stores text into element e or its attribute a
// and says where to read it back.
struct Setter {
    const char* label;
    // Returns the result of the call that has to judge the text. Steps that merely prepare for it
    // are checked inside the function, so that their failure is not taken for a refusal.
    std::function<HRESULT(IXMLDOMDocument2*, IXMLDOMElement*, const CComBSTR&)> store;
    const wchar_t* readBack;    // XPath of the node whose text must equal the stored text
    // Only appendData sets this, since it adds to the text instead of replacing it: "old" followed
    // by the stored text.
    const wchar_t* kept = L"";  // what the node keeps before the stored text
};

CComPtr<IXMLDOMAttribute> Attribute(IXMLDOMElement* element)
{
    CComPtr<IXMLDOMAttribute> attribute;
    EXPECT_OK(element->getAttributeNode(CComBSTR(L"a"), &attribute));
    return attribute;
}

// The whole text, zeros included, as a VARIANT.
CComVariant Variant(const CComBSTR& text) { return CComVariant(std::wstring_view(text.m_str, text.Length())); }

// Each entry may change the document only once the text has been accepted, because the test
// compares the whole document after a refusal. A new way to store text belongs here as one more
// entry and then meets every text above.
const Setter kSetters[] = {
    {"element text", [](IXMLDOMDocument2*, IXMLDOMElement* e, const CComBSTR& t) { return e->put_text(t); }, L"/r/e"},
    {"attribute text",
     [](IXMLDOMDocument2*, IXMLDOMElement* e, const CComBSTR& t) { return Attribute(e)->put_text(t); }, L"/r/e/@a"},
    {"setAttribute",
     [](IXMLDOMDocument2*, IXMLDOMElement* e, const CComBSTR& t) {
         return e->setAttribute(CComBSTR(L"a"), Variant(t));
     },
     L"/r/e/@a"},
    {"attribute nodeValue",
     [](IXMLDOMDocument2*, IXMLDOMElement* e, const CComBSTR& t) { return Attribute(e)->put_nodeValue(Variant(t)); },
     L"/r/e/@a"},
    {"attribute nodeTypedValue",
     [](IXMLDOMDocument2*, IXMLDOMElement* e, const CComBSTR& t) {
         return Attribute(e)->put_nodeTypedValue(Variant(t));
     },
     L"/r/e/@a"},
    {"text node data",
     [](IXMLDOMDocument2*, IXMLDOMElement* e, const CComBSTR& t) {
         // The first child of e is the text node "old" of kDocument. The test parses a new
         // document for each combination, so an earlier entry cannot have removed it.
         CComPtr<IXMLDOMNode> text;
         EXPECT_OK(e->get_firstChild(&text));
         return CComQIPtr<IXMLDOMCharacterData>(text)->put_data(t);
     },
     L"/r/e"},
    {"text node appendData",
     [](IXMLDOMDocument2*, IXMLDOMElement* e, const CComBSTR& t) {
         CComPtr<IXMLDOMNode> text;
         EXPECT_OK(e->get_firstChild(&text));
         return CComQIPtr<IXMLDOMCharacterData>(text)->appendData(t);
     },
     L"/r/e", L"old"},
    {"createTextNode",
     [](IXMLDOMDocument2* d, IXMLDOMElement* e, const CComBSTR& t) {
         CComPtr<IXMLDOMText> text;
         const HRESULT hr = d->createTextNode(t, &text);
         // The refusal is expected from createTextNode itself. Returning before e is touched keeps
         // the document as it was, which the test checks.
         if (FAILED(hr)) return hr;
         // The old text has to go first, or /r/e would read back as "old" plus the new text. Doing
         // this before the check above would change the document for a refused text.
         EXPECT_OK(e->put_text(CComBSTR(L"")));
         return e->appendChild(text, nullptr);
     },
     L"/r/e"},
    {"createAttribute and value",
     [](IXMLDOMDocument2* d, IXMLDOMElement* e, const CComBSTR& t) {
         CComPtr<IXMLDOMAttribute> attribute;
         EXPECT_OK(d->createAttribute(CComBSTR(L"a"), &attribute));
         // The attribute does not belong to an element yet, so a refused value cannot show in the
         // document.
         const HRESULT hr = attribute->put_value(Variant(t));
         if (FAILED(hr)) return hr;
         // An element holds one attribute of a name, so this replaces the a='old' of the document
         // instead of adding a second one.
         return e->setAttributeNode(attribute, nullptr);
     },
     L"/r/e/@a"},
};

// Runs every setter with every text, each time on a new document. A refused text must give the
// error and leave the serialised document identical. An accepted one takes the full way round:
// store, serialise, parse into a second document, select the node and compare its text.
TEST(XmlStoredText, AcceptedTextsReparseAndReadBackRefusedOnesChangeNothing)
{
    for (const Setter& setter : kSetters) {
        for (const TextCase& c : kTexts) {
            SCOPED_TRACE(std::string(setter.label) + ": " + c.label);
            CComPtr<IXMLDOMDocument2> document = Parse(kDocument);
            CComPtr<IXMLDOMElement> element;
            ASSERT_EQ(Select(document, L"/r/e")->QueryInterface(&element), S_OK);
            // The whole document is kept, not just the target node, so a refusal that disturbs
            // anything else is noticed too.
            const std::wstring before = Xml(document);

            // The string is made from the std::wstring with its length, so for "ab\0cd" the setter
            // gets all five characters and not just "ab", which it would rightly accept.
            const HRESULT hr = setter.store(document, element, CComBSTR(c.text));
            if (!c.accepted) {
                EXPECT_HR(XML_E_INVALID_CHARACTER, hr);
                EXPECT_EQ(Xml(document), before);
                continue;
            }
            ASSERT_OK(hr);
            CComPtr<IXMLDOMDocument2> reloaded = NewDocument();
            // Has to come before loadXML, as it decides how the white space of the text is treated
            // while parsing.
            ASSERT_OK(reloaded->put_preserveWhiteSpace(VARIANT_TRUE));
            VARIANT_BOOL loaded = VARIANT_FALSE;
            // An XML parser turns a carriage return, alone or before a line feed, into a line
            // feed, and a literal tab or line feed in an attribute into a space. The case with
            // these characters therefore passes only if the serialiser writes them as character
            // references where needed.
            ASSERT_OK(reloaded->loadXML(CComBSTR(Xml(document)), &loaded));
            ASSERT_EQ(loaded, VARIANT_TRUE);
            CComPtr<IXMLDOMNode> node = Select(reloaded, setter.readBack);
            ASSERT_TRUE(node);
            // For appendData and "Wren TT-101" this expects "oldWren TT-101"; for the other
            // setters kept adds nothing.
            EXPECT_EQ(Text(node), setter.kept + c.readBack);
        }
    }
}

TEST(XmlStoredText, NamesAndNamespacesXmlCannotHoldAreRefused)
{
    CComPtr<IXMLDOMDocument2> document = Parse(kDocument);
    CComPtr<IXMLDOMElement> element;
    ASSERT_EQ(Select(document, L"/r/e")->QueryInterface(&element), S_OK);
    const std::wstring before = Xml(document);
    // Four characters: a, b, zero, c. Code that stopped at the zero would see the valid name "ab"
    // and accept it, so the length must be respected for the refusal to happen.
    const CComBSTR cutShort(std::wstring(L"ab\0c", 4));
    const CComBSTR control(L"a\x1B");

    CComPtr<IXMLDOMElement> created;
    EXPECT_HR(XML_E_INVALID_CHARACTER, document->createElement(cutShort, &created));
    CComPtr<IXMLDOMAttribute> attribute;
    EXPECT_HR(XML_E_INVALID_CHARACTER, document->createAttribute(cutShort, &attribute));
    EXPECT_HR(XML_E_INVALID_CHARACTER, element->setAttribute(cutShort, CComVariant(L"v")));
    CComPtr<IXMLDOMNode> node;
    // The name p is valid and the control character sits in the namespace URI, so the refusal can
    // only come from checking the URI.
    EXPECT_HR(XML_E_INVALID_CHARACTER,
              document->createNode(CComVariant(static_cast<int>(NODE_ELEMENT), VT_I4), CComBSTR(L"p"), control, &node));
    CComPtr<IXMLDOMProcessingInstruction> pi;
    EXPECT_HR(XML_E_INVALID_CHARACTER, document->createProcessingInstruction(cutShort, CComBSTR(L"d"), &pi));
    // Of the calls above only setAttribute works on a node already in the document; the others
    // would create nodes outside the tree.
    EXPECT_EQ(Xml(document), before);
}

TEST(XmlStoredText, CommentCDataAndInstructionRefuseTheirEndMarkers)
{
    CComPtr<IXMLDOMDocument2> document = Parse(kDocument);
    CComPtr<IXMLDOMComment> comment;
    EXPECT_HR(XML_E_INVALID_CHARACTER, document->createComment(CComBSTR(L"a--b"), &comment));
    // A single hyphen is allowed inside a comment but not as its last character, because it would
    // run into the closing mark and give "--->".
    EXPECT_HR(XML_E_INVALID_CHARACTER, document->createComment(CComBSTR(L"ends in -"), &comment));
    CComPtr<IXMLDOMCDATASection> cdata;
    EXPECT_HR(XML_E_INVALID_CHARACTER, document->createCDATASection(CComBSTR(L"x]]>y"), &cdata));
    CComPtr<IXMLDOMProcessingInstruction> pi;
    EXPECT_HR(XML_E_INVALID_CHARACTER, document->createProcessingInstruction(CComBSTR(L"t"), CComBSTR(L"a?>"), &pi));

    // The same through the setters of existing nodes, which keep their text.
    ASSERT_OK(document->createComment(CComBSTR(L"fine - really"), &comment));
    EXPECT_HR(XML_E_INVALID_CHARACTER, comment->put_data(CComBSTR(L"--")));
    EXPECT_HR(XML_E_INVALID_CHARACTER, comment->put_text(CComBSTR(L"a\x01")));
    EXPECT_EQ(Text(comment), L"fine - really");
    ASSERT_OK(document->createCDATASection(CComBSTR(L"<raw>"), &cdata));
    // Appending has to be checked like setting: the added piece would end the section early and
    // leave the rest as markup.
    EXPECT_HR(XML_E_INVALID_CHARACTER, cdata->appendData(CComBSTR(L"]]>")));
    EXPECT_EQ(Text(cdata), L"<raw>");

    CComPtr<IXMLDOMElement> root;
    ASSERT_OK(document->get_documentElement(&root));
    ASSERT_OK(root->appendChild(comment, nullptr));
    ASSERT_OK(root->appendChild(cdata, nullptr));
    // Parse itself fails the test if the text does not load, so its result is not needed. The
    // hyphen between blanks and the markup inside the CDATA section must both survive serialising.
    Parse(Xml(document));
}

}  // namespace
