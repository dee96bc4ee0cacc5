// Loading, parse errors and serialisation of the XML DOM.

#include "XmlTestSupport.h"

#include "platform/com/BuiltinClasses.h"
#include "platform/text/Utf8.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

using namespace wren::test;

namespace {

// Each test loads XML from a string or a file, or builds nodes through the DOM, and then checks
// what the document reports back: serialised text, node text, child counts, properties or the
// parse error. A refused load shows in three places that the tests read together: the S_FALSE
// return, the loaded flag and the error object. ParseErrorOf copies that error object into the
// plain fields declared here, whose zero and empty defaults stand for no error. Other tests hold
// the limits on depth, attributes, text length and entity expansion from both sides, so that
// permitted input still loads. The last ones cover cloning, class lookup and declared encodings.
struct ParseErrorFields {
    long code = 0;
    std::wstring reason;
    long line = 0;
    long linePosition = 0;
    std::wstring source;
};

// Only the three numeric getters have to return S_OK; the results of the two string getters are
// not checked. The error belongs to the latest load, so call this before the document loads
// anything else.
ParseErrorFields ParseErrorOf(IXMLDOMDocument2* document)
{
    ParseErrorFields fields;
    CComPtr<IXMLDOMParseError> error;
    EXPECT_OK(document->get_parseError(&error));
    // This function returns a value, so gtest's fatal ASSERT macros cannot be used in it. A
    // missing error object is therefore caught here, before the getters would go through a null
    // pointer.
    if (!error) return fields;
    CComBSTR reason, source;
    EXPECT_OK(error->get_errorCode(&fields.code));
    error->get_reason(&reason);
    error->get_srcText(&source);
    EXPECT_OK(error->get_line(&fields.line));
    EXPECT_OK(error->get_linepos(&fields.linePosition));
    fields.reason = reason.str();
    fields.source = source.str();
    return fields;
}

TEST(XmlDocument, LoadsTextAndDropsWhitespaceOnlyText)
{
    CComPtr<IXMLDOMDocument2> document = Parse(
        L"<configuration>\n  <dataSection>\n    <a/>\n    <b> x </b>\n"
        L"  </dataSection>\n  \t\r\n</configuration>");
    CComPtr<IXMLDOMElement> root;
    ASSERT_OK(document->get_documentElement(&root));
    CComPtr<IXMLDOMNodeList> children;
    ASSERT_OK(root->get_childNodes(&children));
    // The white space on both sides of dataSection is gone. Had it been kept, the root would have
    // three children.
    EXPECT_EQ(Length(children), 1);

    CComPtr<IXMLDOMNode> section = Select(document, L"configuration/dataSection");
    ASSERT_TRUE(section);
    CComPtr<IXMLDOMNodeList> items;
    ASSERT_OK(section->get_childNodes(&items));
    // Only a and b remain. With the three white space runs around them there would be five nodes.
    ASSERT_EQ(Length(items), 2);
    CComPtr<IXMLDOMNode> second;
    ASSERT_OK(items->get_item(1, &second));
    EXPECT_EQ(Name(second), L"b");
    EXPECT_EQ(Text(second), L" x ");  // text with more than white space is kept as it is
    // Serialising a document ends each top-level node with CR LF, even when the input had no line
    // break there. Serialising a single element adds none.
    EXPECT_EQ(Xml(document), L"<configuration><dataSection><a/><b> x </b></dataSection></configuration>\r\n");
}

TEST(XmlDocument, KeepsWhitespaceWhenAskedOrUnderXmlSpacePreserve)
{
    CComPtr<IXMLDOMDocument2> document = NewDocument();
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // The blank in a stands outside xml:space, while those in b and c stand under it, so one text
    // shows both treatments.
    const wchar_t* text = L"<r><a> </a><b xml:space='preserve'> <c> </c></b></r>";
    ASSERT_OK(document->loadXML(CComBSTR(text), &loaded));
    // Only a loses its blank. The c element has no xml:space of its own and keeps its blank
    // because the setting of b reaches down to it.
    EXPECT_EQ(Xml(document), L"<r><a/><b xml:space=\"preserve\"> <c> </c></b></r>\r\n");

    // The text is loaded a second time after the flag changes. The blank in a is the one
    // difference expected between the two results.
    ASSERT_OK(document->put_preserveWhiteSpace(VARIANT_TRUE));
    ASSERT_OK(document->loadXML(CComBSTR(text), &loaded));
    EXPECT_EQ(Xml(document), L"<r><a> </a><b xml:space=\"preserve\"> <c> </c></b></r>\r\n");
}

// Every case is loaded over a document that already has content, so the checks for emptiness also
// prove that a failed load discards the old tree.
TEST(XmlDocument, MalformedTextGivesParseErrorAndEmptyDocument)
{
    struct Case {
        const wchar_t* text;
        // The line on which the error must be reported, counted from 1. The unquoted attribute
        // follows a line break and so gives 2.
        long line;
    };
    const Case cases[] = {
        {L"<a><b></a>", 1},  {L"", 1},          {L"<a>\n<b attr=noquotes/></a>", 2},
        {L"<a/><b/>", 1},    {L"<fdt:a/>", 1},  // undeclared prefix: not namespace-well-formed
        {L"<a>\x01</a>", 1}, {L"text only", 1},
    };
    for (const Case& c : cases) {
        CComPtr<IXMLDOMDocument2> document = Parse(L"<previous><content/></previous>");
        // Starts as true, so the later check passes only if loadXML itself writes VARIANT_FALSE.
        VARIANT_BOOL loaded = VARIANT_TRUE;
        // S_FALSE is a success code in COM, so a caller that tests only with FAILED would not
        // notice the refused text. The failing code is in the parse error instead.
        EXPECT_HR(S_FALSE, document->loadXML(CComBSTR(c.text), &loaded)) << c.text;
        EXPECT_EQ(loaded, VARIANT_FALSE);
        const ParseErrorFields error = ParseErrorOf(document);
        EXPECT_NE(error.code, 0) << c.text;
        EXPECT_TRUE(FAILED(error.code));
        EXPECT_FALSE(error.reason.empty()) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        CComPtr<IXMLDOMElement> root;
        // With no root element the getter answers S_FALSE rather than an error.
        EXPECT_HR(S_FALSE, document->get_documentElement(&root));
        EXPECT_EQ(Xml(document), L"");
    }
}

TEST(XmlDocument, ParseErrorTellsLineColumnAndSourceText)
{
    CComPtr<IXMLDOMDocument2> document = NewDocument();
    VARIANT_BOOL loaded = VARIANT_TRUE;
    ASSERT_HR(S_FALSE, document->loadXML(CComBSTR(L"<a>\n  <b>\n  </c>\n</a>"), &loaded));
    const ParseErrorFields error = ParseErrorOf(document);
    EXPECT_EQ(error.line, 3);
    EXPECT_GT(error.linePosition, 0);
    // The source text is the whole offending line with its indentation, but without the line
    // break.
    EXPECT_EQ(error.source, L"  </c>");

    // A good load afterwards clears the error.
    ASSERT_OK(document->loadXML(CComBSTR(L"<a/>"), &loaded));
    EXPECT_EQ(ParseErrorOf(document).code, 0);
}

TEST(XmlDocument, KeepsXmlDeclarationAsProcessingInstructionWithoutEncoding)
{
    CComPtr<IXMLDOMDocument2> declared = Parse(L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a x=\"1\"/>");
    // The version stays and the encoding is dropped. The input has no line break after the
    // declaration; the serialiser adds it.
    EXPECT_EQ(Xml(declared), L"<?xml version=\"1.0\"?>\r\n<a x=\"1\"/>\r\n");
    CComPtr<IXMLDOMNode> first;
    ASSERT_OK(declared->get_firstChild(&first));
    DOMNodeType type = NODE_INVALID;
    ASSERT_OK(first->get_nodeType(&type));
    EXPECT_EQ(type, NODE_PROCESSING_INSTRUCTION);
    EXPECT_EQ(Name(first), L"xml");

    CComPtr<IXMLDOMDocument2> plain = Parse(L"<!-- c --><a/>");
    // No declaration is invented for a text that came without one.
    EXPECT_EQ(Xml(plain), L"<!-- c -->\r\n<a/>\r\n");
}

TEST(XmlDocument, SerialisesAttributesInOrderAndEscapes)
{
    // The attributes are deliberately out of alphabetical order, so a serialiser that sorted them
    // would fail the test.
    CComPtr<IXMLDOMDocument2> document =
        Parse(L"<a z='1' b='&lt;&amp;&quot;' a='x'><e></e><t>1 &lt; 2 &amp; 3 &gt; 2</t></a>");
    CComPtr<IXMLDOMElement> root;
    ASSERT_OK(document->get_documentElement(&root));
    // Single quotes come back as double quotes, and the element written with separate start and
    // end tags comes back in the short form.
    EXPECT_EQ(Xml(root), L"<a z=\"1\" b=\"&lt;&amp;&quot;\" a=\"x\"><e/><t>1 &lt; 2 &amp; 3 &gt; 2</t></a>");
    CComPtr<IXMLDOMNode> attribute = Select(root, L"@b");
    ASSERT_TRUE(attribute);
    // An attribute serialised alone is its name and escaped value; its text, checked next, is the
    // value with the escapes resolved.
    EXPECT_EQ(Xml(attribute), L"b=\"&lt;&amp;&quot;\"");
    EXPECT_EQ(Text(attribute), L"<&\"");
}

TEST(XmlDocument, RoundTripsCharactersBeyondTheBasicPlane)
{
    // The three characters take two, three and four bytes in UTF-8, so each longer form of that
    // encoding is exercised.
    const std::wstring text = L"\u00e9\u4e2d\U0001F600";
    CComPtr<IXMLDOMDocument2> document = Parse(L"<a v='" + text + L"'>" + text + L"</a>");
    CComPtr<IXMLDOMElement> root;
    ASSERT_OK(document->get_documentElement(&root));
    EXPECT_EQ(Text(root), text);
    CComVariant value;
    ASSERT_OK(root->getAttribute(CComBSTR(L"v"), &value));
    EXPECT_EQ(std::wstring(value.bstrVal), text);
    EXPECT_EQ(Xml(root), L"<a v=\"" + text + L"\">" + text + L"</a>");

    // Characters written through the DOM come back the same.
    CComPtr<IXMLDOMElement> created;
    ASSERT_OK(document->createElement(CComBSTR(L"b"), &created));
    ASSERT_OK(created->put_text(CComBSTR(text)));
    EXPECT_EQ(Text(created), text);

    // UTF-16 surrogate pairs in wide text are read as the character they encode.
    const wchar_t pair[] = {0xD83D, 0xDE00, 0};
    // The pair works out as 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. The text read back must hold
    // that one character and not the two halves.
    ASSERT_OK(created->put_text(CComBSTR(pair)));
    EXPECT_EQ(Text(created), L"\U0001F600");
}

// The last check compares 23 characters because that is the length of the declaration, 21, plus
// its CR LF.
TEST(XmlDocument, LoadsFileAndReportsUrl)
{
    CComPtr<IXMLDOMDocument2> document = NewDocument();
    ASSERT_OK(document->put_async(VARIANT_TRUE));  // accepted; loading is synchronous
    VARIANT_BOOL loaded = VARIANT_FALSE;
    const std::wstring path = Fixture(L"Configuration.xml");
    ASSERT_OK(document->load(CComVariant(path.c_str()), &loaded));
    EXPECT_EQ(loaded, VARIANT_TRUE);
    CComPtr<IXMLDOMNodeList> items;
    ASSERT_OK(document->selectNodes(CComBSTR(L"configuration/dataSection/dataItem"), &items));
    EXPECT_EQ(Length(items), 2);
    CComBSTR url;
    ASSERT_OK(document->get_url(&url));
    // The URL is the path just as it was given to load, not turned into a file URL.
    EXPECT_EQ(url.str(), path);
    // Comment, declaration and root: the encoding of the file does not reappear.
    EXPECT_EQ(Xml(document).substr(0, 23), L"<?xml version=\"1.0\"?>\r\n");
}

TEST(XmlDocument, LoadOfMissingFileFailsWithObjectNotFound)
{
    CComPtr<IXMLDOMDocument2> document = Parse(L"<old/>");
    VARIANT_BOOL loaded = VARIANT_TRUE;
    // A missing file is reported like malformed text, with S_FALSE and a parse error, and the old
    // content is dropped as well.
    EXPECT_HR(S_FALSE, document->load(CComVariant(Fixture(L"NoSuchFile.xml").c_str()), &loaded));
    EXPECT_EQ(loaded, VARIANT_FALSE);
    EXPECT_EQ(ParseErrorOf(document).code, INET_E_OBJECT_NOT_FOUND);
    EXPECT_EQ(Xml(document), L"");
    // A variant that holds a number names no source at all. That is a wrong argument, so the call
    // itself fails instead of leaving it to the parse error.
    EXPECT_HR(E_INVALIDARG, document->load(CComVariant(42), &loaded));
}

TEST(XmlDocument, LoadAcceptsPathsWithBackslashes)
{
    std::wstring path = Fixture(L"Configuration.xml");
    // Only the last separator is changed, so the path mixes both kinds. The fixture path must
    // contain at least one forward slash for the index to be valid.
    const std::size_t slash = path.rfind(L'/');
    path[slash] = L'\\';
    CComPtr<IXMLDOMDocument2> document = NewDocument();
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_OK(document->load(CComVariant(path.c_str()), &loaded));
    EXPECT_EQ(loaded, VARIANT_TRUE);
}

TEST(XmlDocument, NeverLoadsExternalEntitiesButExpandsInternalOnes)
{
    CComPtr<IXMLDOMDocument2> document = NewDocument();
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_OK(document->load(CComVariant(Fixture(L"ExternalEntity.xml").c_str()), &loaded));
    ASSERT_EQ(loaded, VARIANT_TRUE);
    // The text of the whole document equals that of data/b checked below, so no other node
    // contributes any.
    EXPECT_EQ(Text(document), L"hello world");
    EXPECT_EQ(Xml(document).find(L"SECRET"), std::wstring::npos);
    EXPECT_EQ(Xml(document).find(L"DOCTYPE"), std::wstring::npos);
    EXPECT_EQ(Xml(Select(document, L"data/b")), L"<b>hello world</b>");
}

TEST(XmlDocument, DoesNotFetchExternalDtd)
{
    const auto start = std::chrono::steady_clock::now();
    // The host lies in a range reserved for documentation, where no server is expected to answer.
    // An attempt to fetch the DTD would tend to wait for a timeout, which the limit of five
    // seconds below would reveal.
    CComPtr<IXMLDOMDocument2> document = Parse(L"<!DOCTYPE a SYSTEM 'http://192.0.2.1/unreachable.dtd'><a>text</a>");
    EXPECT_EQ(Text(document), L"text");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// The inputs are small compared with what they expand to, or never finish expanding. Each must be
// refused by an ordinary failed load.
TEST(XmlDocument, RejectsEntityExpansionBombs)
{
    std::wstring laughs = L"<!DOCTYPE z [<!ENTITY l0 'lol'>";
    // Every level refers ten times to the one below. Thus l1 stands for 10 copies of l0 and l9 for
    // 10^9 copies, which is three thousand million characters.
    for (int i = 1; i <= 9; ++i) {
        laughs += L"<!ENTITY l" + std::to_wstring(i) + L" '";
        for (int j = 0; j < 10; ++j) laughs += L"&l" + std::to_wstring(i - 1) + L";";
        laughs += L"'>";
    }
    laughs += L"]><z>&l9;</z>";

    // The parser itself expands entities nested in one referenced from an attribute value.
    std::wstring inAttribute = laughs;
    inAttribute.replace(inAttribute.find(L"<z>&l9;</z>"), std::wstring::npos, L"<z k='&l9;'/>");
    std::wstring inDefault = laughs;
    // Here the reference sits in a default value, and z itself is written without attributes. The
    // search string starts at the closing bracket so that the ATTLIST lands inside the internal
    // subset.
    inDefault.replace(inDefault.find(L"]><z>&l9;</z>"), std::wstring::npos, L"<!ATTLIST z k CDATA '&l9;'>]><z/>");
    // The two entities refer to each other, so the expansion would have no end.
    const std::wstring loop = L"<!DOCTYPE z [<!ENTITY a '&b;'><!ENTITY b '&a;'>]><z k='&a;'/>";

    // No nesting here: 2000 references to an entity of 50,000 characters make 100,000,000
    // characters, from an input of about 60,000.
    std::wstring quadratic = L"<!DOCTYPE z [<!ENTITY big '" + std::wstring(50000, L'x') + L"'>]><z>";
    for (int i = 0; i < 2000; ++i) quadratic += L"&big;";
    quadratic += L"</z>";

    for (const std::wstring& text : {laughs, inAttribute, inDefault, loop, quadratic}) {
        CComPtr<IXMLDOMDocument2> document = NewDocument();
        VARIANT_BOOL loaded = VARIANT_TRUE;
        // The message shows just the last 40 characters, which is where the cases differ most.
        // Each text has to be at least that long, or substr would throw.
        EXPECT_HR(S_FALSE, document->loadXML(CComBSTR(text), &loaded)) << text.substr(text.size() - 40);
        EXPECT_EQ(loaded, VARIANT_FALSE);
        // Any nonzero code will do, so these cases do not say which limit refused the text.
        EXPECT_NE(ParseErrorOf(document).code, 0);
    }
}

// Three million levels loaded in 34 s and took 1.3 GB: nesting had no bound.
TEST(XmlDocument, RefusesElementsNestedDeeperThanTheBound)
{
    // Wraps the inner text in the given number of a elements: nested(2, L"x") gives
    // <a><a>x</a></a>.
    const auto nested = [](int depth, const std::wstring& inner) {
        std::wstring text;
        for (int i = 0; i < depth; ++i) text += L"<a>";
        text += inner;
        for (int i = 0; i < depth; ++i) text += L"</a>";
        return text;
    };
    // The entity brings 200 levels and is used inside 100 more. Neither part passes the bound
    // alone, but the 300 levels together do, so depth must be counted across the entity's edge.
    const std::wstring entity = L"<!DOCTYPE a [<!ENTITY e '" + nested(200, L"") + L"'>]>";
    // The first two rows pin the bound exactly: the constant itself loads and one more does not.
    // They follow the constant when it changes.
    const struct {
        const char* what;
        std::wstring text;
        bool loads;
    } cases[] = {
        {"at the bound", nested(kMaxXmlElementDepth, L"x"), true},
        {"one level more", nested(kMaxXmlElementDepth + 1, L"x"), false},
        {"a million levels", nested(1'000'000, L""), false},
        {"deeper through an entity", entity + nested(100, L"&e;"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CComPtr<IXMLDOMDocument2> document = NewDocument();
        VARIANT_BOOL loaded = VARIANT_FALSE;
        // The measured span includes the copy into the BSTR. The limit is generous, meant to catch
        // a load that grows out of proportion and not a slow machine.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_HR(c.loads ? S_OK : S_FALSE, document->loadXML(CComBSTR(c.text.c_str()), &loaded));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_EQ(loaded, c.loads ? VARIANT_TRUE : VARIANT_FALSE);
        if (c.loads) continue;
        const ParseErrorFields error = ParseErrorOf(document);
        EXPECT_EQ(error.code, XML_E_DEPTH_LIMIT);
        // The number is written out here, so a change of kMaxXmlElementDepth needs a change of
        // this text too.
        EXPECT_NE(error.reason.find(L"nested more than 256 deep"), std::wstring::npos)
            << wren::utf8::FromWide(error.reason);
        CComPtr<IXMLDOMElement> root;
        EXPECT_HR(S_FALSE, document->get_documentElement(&root));  // nothing of it is kept
    }
}

// An element with 100,000 attributes took 32 s to load: the parser compares every attribute with
// every other one. Attributes are counted in the text before the parser sees it.
TEST(XmlDocument, RefusesAnElementWithMoreAttributesThanTheBound)
{
    const auto element = [](int attributes, const std::wstring& value) {
        std::wstring text = L"<r>\n <a";
        for (int i = 0; i < attributes; ++i) text += L" n" + std::to_wstring(i) + L"='" + value + L"'";
        return text + L"/></r>";
    };
    // The loop runs up to and including the bound, which makes one declaration too many on the
    // root itself.
    std::wstring namespaces = L"<r";
    for (int i = 0; i <= kMaxXmlAttributes; ++i)
        namespaces += L" xmlns:p" + std::to_wstring(i) + L"='u" + std::to_wstring(i) + L"'";
    namespaces += L"/>";
    // Four times the bound in equals signs. A count that took every such sign for an attribute
    // would refuse the last case, whose root has only two.
    const std::wstring manyEquals(4 * kMaxXmlAttributes, L'=');
    const struct {
        const char* what;
        std::wstring text;
        bool loads;
    } cases[] = {
        {"at the bound", element(kMaxXmlAttributes, L"v"), true},
        {"one more", element(kMaxXmlAttributes + 1, L"v"), false},
        {"a hundred thousand", element(100'000, L"v"), false},
        {"namespace declarations count", namespaces, false},
        {"signs in values, text, comments and CDATA are no attributes",
         L"<!DOCTYPE r [<!ATTLIST r a CDATA '" + manyEquals + L"'>]><!--" + manyEquals + L"--><r a='" + manyEquals +
             L"' b=\"" + manyEquals + L"\">" + manyEquals + L"<![CDATA[<x " + manyEquals + L">]]><?p " + manyEquals +
             L"?></r>",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CComPtr<IXMLDOMDocument2> document = NewDocument();
        VARIANT_BOOL loaded = VARIANT_FALSE;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_HR(c.loads ? S_OK : S_FALSE, document->loadXML(CComBSTR(c.text.c_str()), &loaded));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_EQ(loaded, c.loads ? VARIANT_TRUE : VARIANT_FALSE);
        if (c.loads) continue;
        const ParseErrorFields error = ParseErrorOf(document);
        EXPECT_EQ(error.code, XML_E_ATTRIBUTE_LIMIT);
        EXPECT_NE(error.reason.find(L"more than 1024 attributes"), std::wstring::npos)
            << wren::utf8::FromWide(error.reason);
        EXPECT_EQ(error.line, c.text.starts_with(L"<r>") ? 2 : 1);
        EXPECT_EQ(error.linePosition, c.text.starts_with(L"<r>") ? 2 : 1);
    }
}

// A file in UTF-16 is counted by its characters, not its bytes.
TEST(XmlDocument, RefusesACrowdedElementOfAUtf16File)
{
    // Both byte orders are tried, since an equals sign is the bytes 3D 00 in one and 00 3D in the
    // other.
    for (const bool bigEndian : {false, true}) {
        std::wstring text = L"\xFEFF<?xml version='1.0' encoding='UTF-16'?><r";
        for (int i = 0; i <= kMaxXmlAttributes; ++i) text += L" n" + std::to_wstring(i) + L"='v'";
        text += L"/>";
        std::string bytes;
        // Every character here fits in 16 bits, so splitting each into a high and a low byte is
        // enough and no surrogates are needed.
        for (const wchar_t c : text) {
            const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
            bytes += bigEndian ? std::string{high, low} : std::string{low, high};
        }
        // The process id keeps test runs that share the temporary directory from overwriting each
        // other's file, and the suffix separates the two byte orders.
        const std::filesystem::path path =
            std::filesystem::path(testing::TempDir()) /
            ("crowded-" + std::to_string(getpid()) + (bigEndian ? "-be.xml" : "-le.xml"));
        // The stream is a temporary, destroyed at the end of this statement. That flushes and
        // closes the file before load opens it.
        std::ofstream(path, std::ios::binary) << bytes;
        CComPtr<IXMLDOMDocument2> document = NewDocument();
        VARIANT_BOOL loaded = VARIANT_TRUE;
        EXPECT_HR(S_FALSE, document->load(CComVariant(path.wstring().c_str()), &loaded));
        EXPECT_EQ(ParseErrorOf(document).code, XML_E_ATTRIBUTE_LIMIT) << bigEndian;
        std::filesystem::remove(path);
    }
}

TEST(XmlDocument, LoadsHarmlessNestedEntitiesThatTheParserAloneRefused)
{
    // A thousand expansions of a one-letter entity, three levels deep: within the budget.
    std::wstring entities = L"<!ENTITY a 'x'>";
    for (const wchar_t* level : {L"b", L"c", L"d"}) {
        // The letter before the current one names the entity below: b refers to a, c to b and d to
        // c. Ten references per level make 10, 100 and 1000 letters.
        const wchar_t below = static_cast<wchar_t>(level[0] - 1);
        entities += L"<!ENTITY " + std::wstring(level) + L" '";
        for (int i = 0; i < 10; ++i) entities += std::wstring(L"&") + below + L";";
        entities += L"'>";
    }
    // The entity is used in an attribute and in content, so both ways of expanding it are checked.
    CComPtr<IXMLDOMDocument2> document = Parse(L"<!DOCTYPE r [" + entities + L"]><r k='&d;'>&d;</r>");
    EXPECT_EQ(Text(document), std::wstring(1000, L'x'));
    EXPECT_EQ(Text(Select(document, L"r/@k")), std::wstring(1000, L'x'));
}

TEST(XmlDocument, LoadsTextsLongerThanTheParsersTenMegabytes)
{
    // Before: libxml2's own limit of 10,000,000 bytes refused these.
    const std::wstring text(6'000'000, L'\u00e9');  // 12 MB of UTF-8
    // One byte per character, so this comment alone is 11 MB and passes the old limit as a single
    // node too.
    const std::wstring comment(11'000'000, L'c');
    CComPtr<IXMLDOMDocument2> document = Parse(L"<r a='" + text + L"'><!--" + comment + L"-->" + text + L"</r>");
    CComPtr<IXMLDOMNode> root = Select(document, L"r");
    ASSERT_TRUE(root);
    // Comparing sizes keeps a failure from printing millions of characters.
    EXPECT_EQ(Text(root).size(), text.size());
    EXPECT_EQ(Text(Select(root, L"@a")).size(), text.size());
    EXPECT_EQ(Text(Select(root, L"comment()")).size(), comment.size());
}

TEST(XmlDocument, RefusesTextLongerThanSixtyFourMegabytes)
{
    // Entities within the budget that join to one text of 65 MiB.
    const std::wstring entity(1 << 20, L'x');
    std::wstring text = L"<!DOCTYPE r [<!ENTITY m '" + entity + L"'>]><r><!--" + std::wstring(6 << 20, L'c') + L"-->";
    // Each reference adds 1 MiB, and the references stand side by side, so they form a single text
    // node of 65 MiB.
    for (int i = 0; i < 65; ++i) text += L"&m;";
    text += L"</r>";
    CComPtr<IXMLDOMDocument2> document = NewDocument();
    VARIANT_BOOL loaded = VARIANT_TRUE;
    EXPECT_HR(S_FALSE, document->loadXML(CComBSTR(text), &loaded));
    EXPECT_EQ(loaded, VARIANT_FALSE);
    EXPECT_EQ(ParseErrorOf(document).code, XML_E_TEXT_LIMIT);

    // Removing one three-character reference leaves exactly 64 MiB. The 6 MiB comment still stands
    // before it, so the limit applies to one text and not to the sum of the document.
    text.replace(text.rfind(L"&m;"), 3, L"");  // 64 MiB is allowed
    EXPECT_HR(S_OK, document->loadXML(CComBSTR(text), &loaded));
    CComPtr<IXMLDOMNodeList> children;
    ASSERT_OK(Select(document, L"r")->get_childNodes(&children));
    EXPECT_EQ(Length(children), 2);  // the comment and one text
}

TEST(XmlDocument, DocumentHasOneDocumentElement)
{
    CComPtr<IXMLDOMDocument2> document = NewDocument();
    CComPtr<IXMLDOMElement> first, second;
    ASSERT_OK(document->createElement(CComBSTR(L"configuration"), &first));
    ASSERT_OK(document->createElement(CComBSTR(L"other"), &second));
    CComPtr<IXMLDOMNode> appended;
    ASSERT_OK(document->appendChild(first, &appended));
    // The node handed back is the same object that was passed in, not a copy.
    EXPECT_EQ(Identity(appended), Identity(first));
    EXPECT_HR(E_FAIL, document->appendChild(second, nullptr));
    CComPtr<IXMLDOMText> text;
    ASSERT_OK(document->createTextNode(CComBSTR(L"x"), &text));
    // Text is refused directly under the document, even though it is no second root.
    EXPECT_HR(E_FAIL, document->appendChild(text, nullptr));
    // Replacing the document element is allowed.
    ASSERT_OK(document->putref_documentElement(second));
    EXPECT_EQ(Xml(document), L"<other/>\r\n");
}

TEST(XmlDocument, PropertiesKeepTheirValues)
{
    CComPtr<IXMLDOMDocument2> document = NewDocument();
    // The flag starts as the opposite of the expected default, so a getter that left it untouched
    // would be noticed.
    VARIANT_BOOL flag = VARIANT_FALSE;
    EXPECT_OK(document->get_validateOnParse(&flag));
    EXPECT_EQ(flag, VARIANT_TRUE);
    EXPECT_OK(document->get_preserveWhiteSpace(&flag));
    EXPECT_EQ(flag, VARIANT_FALSE);
    ASSERT_OK(document->put_async(VARIANT_FALSE));
    EXPECT_OK(document->get_async(&flag));
    EXPECT_EQ(flag, VARIANT_FALSE);

    SetProperty(document, L"SelectionLanguage", L"XPath");
    SetProperty(document, L"SelectionNamespaces", L"xmlns:a='urn:a'");
    CComVariant value;
    ASSERT_OK(document->getProperty(CComBSTR(L"SelectionNamespaces"), &value));
    EXPECT_EQ(std::wstring(value.bstrVal), L"xmlns:a='urn:a'");
    // A known property with an unsupported value and an unknown property give the same error.
    EXPECT_HR(E_INVALIDARG, document->setProperty(CComBSTR(L"SelectionLanguage"), CComVariant(L"Lisp")));
    EXPECT_HR(E_INVALIDARG, document->setProperty(CComBSTR(L"NoSuchProperty"), CComVariant(L"x")));
}

TEST(XmlDocument, CloneCopiesContentAndSettings)
{
    CComPtr<IXMLDOMDocument2> document = Parse(L"<a xmlns:p='urn:p'><p:b k='v'/></a>");
    // The prefix q appears only in this property, not in the document text. The query on the clone
    // can succeed only if cloneNode carried the setting over.
    SetProperty(document, L"SelectionNamespaces", L"xmlns:q='urn:p'");
    CComPtr<IXMLDOMNode> clone;
    ASSERT_OK(document->cloneNode(VARIANT_TRUE, &clone));
    EXPECT_EQ(Xml(clone), Xml(document));
    EXPECT_TRUE(Select(clone, L"a/q:b"));
    EXPECT_NE(Identity(clone), Identity(document));
}

TEST(XmlDocumentFactory, DocumentsAndSchemaCachesAreBuiltInClasses)
{
    struct Row {
        LPCOLESTR progId;
        const CLSID* clsid;
        LPCOLESTR threadingModel;
    };
    // The two lookups, FindBuiltinClass and CLSIDFromProgID, must lead from the same ProgID to the
    // same class.
    for (const Row& row : {Row{L"Msxml2.DOMDocument.4.0", &CLSID_DOMDocument40, L"Apartment"},
                           Row{L"Msxml2.XMLSchemaCache.4.0", &CLSID_XMLSchemaCache40, L"Both"}}) {
        SCOPED_TRACE(testing::Message() << wren::utf8::FromWide(row.progId));
        wren::BuiltinClass found;
        ASSERT_TRUE(wren::FindBuiltinClass(row.progId, found));
        EXPECT_EQ(*found.clsid, *row.clsid);
        EXPECT_STREQ(found.threadingModel, row.threadingModel);
        CLSID clsid = CLSID_NULL;
        EXPECT_OK(CLSIDFromProgID(row.progId, &clsid));
        EXPECT_EQ(clsid, *row.clsid);
    }

    CComPtr<IClassFactory> factory;
    ASSERT_OK(CreateBuiltinClassObject(CLSID_DOMDocument40, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
    CComPtr<IXMLDOMDocument2> document;
    ASSERT_OK(factory->CreateInstance(nullptr, IID_IXMLDOMDocument2, reinterpret_cast<void**>(&document)));
    EXPECT_TRUE(document);

    CComPtr<IClassFactory> cacheFactory;
    ASSERT_OK(
        CreateBuiltinClassObject(CLSID_XMLSchemaCache40, IID_IClassFactory, reinterpret_cast<void**>(&cacheFactory)));
    CComPtr<IXMLDOMSchemaCollection> cache;
    ASSERT_OK(cacheFactory->CreateInstance(nullptr, IID_IXMLDOMSchemaCollection, reinterpret_cast<void**>(&cache)));
    CComPtr<IXMLDOMSchemaCollection> aggregated;
    // The document serves merely as some outer object: a non-null first argument asks for
    // aggregation, which the cache factory must refuse.
    EXPECT_HR(CLASS_E_NOAGGREGATION, cacheFactory->CreateInstance(document, IID_IXMLDOMSchemaCollection,
                                                                  reinterpret_cast<void**>(&aggregated)));
}

}  // namespace

namespace {

TEST(XmlDocument, LoadXmlIgnoresTheEncodingDeclaredInText)
{
    // The string is already decoded, so obeying the declared encoding would garble it. The euro
    // sign does not even exist in ISO-8859-1.
    for (const wchar_t* encoding : {L"UTF-16", L"ISO-8859-1", L"utf-8"}) {
        CComPtr<IXMLDOMDocument2> document =
            Parse(std::wstring(L"<?xml version='1.0' encoding='") + encoding + L"'?><a>\u00e9\u20ac</a>");
        EXPECT_EQ(Text(document), L"\u00e9\u20ac") << encoding;
    }
    // A leading byte order mark is skipped; taken as text before the root, it would make the
    // document malformed.
    CComPtr<IXMLDOMDocument2> withMark = Parse(L"\ufeff<a>x</a>");
    EXPECT_EQ(Xml(withMark), L"<a>x</a>\r\n");
}

}  // namespace

namespace {

TEST(XmlDocument, DropsDoctypeKeepsIdAttributesAndExpandsEntitiesInAttributes)
{
    CComPtr<IXMLDOMDocument2> document = Parse(
        L"<!DOCTYPE r [<!ATTLIST e id ID #IMPLIED><!ENTITY v 'val'>]>"
        L"<r><e id='a' k='&v;ue'/><e xml:id='b'>&v;&v;</e></r>");
    // The references are resolved on load: val followed by ue gives value, and two in a row give
    // valval.
    EXPECT_EQ(Xml(document), L"<r><e id=\"a\" k=\"value\"/><e xml:id=\"b\">valval</e></r>\r\n");
    CComPtr<IXMLDOMNode> second = Select(document, L"r/e[2]");
    CComPtr<IXMLDOMNodeList> children;
    ASSERT_OK(second->get_childNodes(&children));
    EXPECT_EQ(Length(children), 1);  // expanded text is one node
    EXPECT_EQ(Text(Select(document, L"r/e[2]/@xml:id")), L"b");
    CComPtr<IXMLDOMNode> first = Select(document, L"r/e[1]");
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_OK(document->loadXML(CComBSTR(L"<other/>"), &loaded));
    // The node was taken from the tree that the second load replaced. It must stay usable, with
    // its content, for as long as the caller holds it.
    EXPECT_EQ(Xml(first), L"<e id=\"a\" k=\"value\"/>");
}

}  // namespace
