// XDR schemas of the schema collection ("x-schema:" namespaces): what they accept and refuse.

#include "XmlTestSupport.h"

#include <string>

using namespace wren::test;

namespace {

// This string and the next must equal the namespaces that Station() writes. A document whose
// namespace has no schema in the collection loads with code 0, so a mismatch would make the
// invalid cases pass validation unnoticed.
constexpr wchar_t kStation[] = L"x-schema:XdrStation.xml";
constexpr wchar_t kTypes[] = L"x-schema:XdrTypes.xml";

// Adds the station schema first and the types schema second, although station documents use both.
// The first add must succeed while the types are absent; with withTypes false they stay absent,
// and the gap shows only when a document is loaded.
CComPtr<IXMLDOMSchemaCollection> Stations(bool withTypes = true)
{
    CComPtr<IXMLDOMSchemaCollection> collection;
    EXPECT_OK(CreateXmlSchemaCollection(&collection));
    EXPECT_OK(collection->add(CComBSTR(kStation), CComVariant(Fixture(L"XdrStation.xml").c_str())));
    if (withTypes) {
        EXPECT_OK(collection->add(CComBSTR(kTypes), CComVariant(Fixture(L"XdrTypes.xml").c_str())));
    }
    return collection;
}

// A station document: the Station element with attributes, then its content.
std::wstring Station(const std::wstring& attributes, const std::wstring& content)
{
    // The prefix t is declared on every document, so attributes and content may use it freely. The
    // default namespace covers elements without a prefix but not attributes: Name is in the
    // station namespace, id in none.
    return L"<Station xmlns='x-schema:XdrStation.xml' xmlns:t='x-schema:XdrTypes.xml' " + attributes + L">" + content +
           L"</Station>";
}

// Loads text validated against the collection: the parse error's code and reason ("" when valid).
std::pair<long, std::wstring> Load(IXMLDOMSchemaCollection* collection, const std::wstring& text)
{
    // Each call makes its own document, so no parse error or setting carries over from one text to
    // the next, while the collection is shared.
    CComPtr<IXMLDOMDocument2> document = NewDocument();
    EXPECT_OK(document->putref_schemas(CComVariant(static_cast<IDispatch*>(collection))));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // SUCCEEDED also accepts S_FALSE, so a refused document does not fail the test here. The
    // outcome is taken from the parse error instead.
    EXPECT_TRUE(SUCCEEDED(document->loadXML(CComBSTR(text), &loaded)));
    CComPtr<IXMLDOMParseError> error;
    EXPECT_OK(document->get_parseError(&error));
    long code = 0;
    CComBSTR reason;
    EXPECT_OK(error->get_errorCode(&code));
    error->get_reason(&reason);
    // The two reports of the outcome must agree: VARIANT_TRUE goes with code 0, and anything else
    // with a nonzero code.
    EXPECT_EQ(loaded == VARIANT_TRUE, code == 0);
    // A null reason becomes an empty string, so callers can search it without a check.
    return {code, reason ? reason.str() : std::wstring()};
}

// One document and its expected outcome. The label appears in the message of a failed check, as
// all cases run in one loop.
struct DocumentCase {
    const char* label;
    std::wstring text;
    const wchar_t* reason;  // null when valid, else a part of the reason
};

TEST(XmlXdrSchema, ValidatesStructureTypesAndAttributes)
{
    // The attributes that a Station must have: id, and tag from the other schema. Cases about
    // other rules start from them, so that a missing attribute does not hide the error they look
    // for.
    const std::wstring valid = L"id='7' t:tag='TT-1'";
    // The type cases step just outside a range or form: 300 is above the 255 of ui1, 70000 above
    // the 32767 of i2, and 2024-13-45 has no such month. In the open model case, the x inside
    // o:Anything inherits the station namespace and is still let through, because it lies below an
    // element of a foreign namespace. An undeclared station element directly in Note is refused.
    const DocumentCase cases[] = {
        {"valid", Station(valid, L"<Name>North</Name><Sensor range='1.5e2' installed='2024-01-02'/><Sensor/>"),
         nullptr},
        {"valid with a gateway of the other schema and a note",
         Station(valid + L" mode='offline'",
                 L"<Name/><t:Gateway address='0A1B'/><Note>text <Count>-12</Count> more</Note>"),
         nullptr},
        {"white space between elements", Station(valid, L"\n  <Name>x</Name>\n  <Sensor/>\n"), nullptr},
        {"the same under other prefixes",
         L"<s:Station xmlns:s='x-schema:XdrStation.xml' xmlns:ty='x-schema:XdrTypes.xml' id='0' ty:tag=''>"
         L"<s:Name/><ty:Gateway address=''/></s:Station>",
         nullptr},
        {"open model lets elements and attributes of other namespaces through",
         Station(valid, L"<Name/><Note xmlns:o='urn:other' o:size='9'><o:Anything><x/></o:Anything></Note>"), nullptr},
        {"wrong type of an attribute", Station(L"id='300' t:tag='x'", L"<Name/>"), L"data type ui1"},
        {"wrong type of a number", Station(valid, L"<Name/><Sensor range='wide'/>"), L"data type r8"},
        {"wrong type of a date", Station(valid, L"<Name/><Sensor installed='2024-13-45'/>"), L"data type date"},
        {"wrong type of element text", Station(valid, L"<Name/><Note><Count>70000</Count></Note>"), L"data type i2"},
        {"wrong type in the other schema", Station(valid, L"<Name/><t:Gateway address='XYZ'/>"), L"bin.hex"},
        {"value outside the enumeration", Station(valid + L" mode='standby'", L"<Name/>"), L"enumeration"},
        {"missing required attribute", Station(L"t:tag='x'", L"<Name/>"), L"Required attribute 'id'"},
        {"missing required attribute of another schema", Station(L"id='1'", L"<Name/>"), L"Required attribute"},
        {"missing required attribute of the other schema's element", Station(valid, L"<Name/><t:Gateway/>"),
         L"Required attribute 'address'"},
        {"unknown element", Station(valid, L"<Name/><Extra/>"), L"'Extra' is unexpected"},
        {"unknown element of another namespace in a closed model",
         Station(valid, L"<Name/><o:Extra xmlns:o='urn:other'/>"), L"is unexpected"},
        {"unknown attribute", Station(valid + L" colour='red'", L"<Name/>"), L"'colour'"},
        {"unknown attribute in an open model", Station(valid, L"<Name/><Note size='1'/>"), L"'size'"},
        {"undeclared element in an open model", Station(valid, L"<Name/><Note><Extra/></Note>"), L"'Extra'"},
        {"element of another schema that it does not declare", Station(valid, L"<Name/><Note><t:Extra/></Note>"),
         L"'t:Extra' is used but not declared"},
        {"attribute of another schema that it does not declare", Station(valid, L"<Name/><Note t:size='1'/>"),
         L"'t:size' is not declared"},
        {"attribute of another schema of the wrong type", Station(valid, L"<Name/><Note t:serial='no'/>"),
         L"data type uuid"},
        {"wrong order", Station(valid, L"<Sensor/><Name/>"), L"'Sensor' is unexpected"},
        {"both choices of a one-group", Station(valid, L"<Name/><Sensor/><t:Gateway address='01'/>"),
         L"'t:Gateway' is unexpected"},
        {"second of a single element", Station(valid, L"<Name/><Note/><Note/>"), L"'Note' is unexpected"},
        {"missing required element", Station(valid, L""), L"incomplete"},
        {"text in empty content", Station(valid, L"<Name/><Sensor>1</Sensor>"), L"must be empty"},
        {"text in element-only content", Station(valid, L"<Name/>stray"), L"cannot hold text"},
        {"element in text-only content", Station(valid, L"<Name><Count>1</Count></Name>"), L"'Count' is unexpected"},
        {"undeclared document element", L"<Other xmlns='x-schema:XdrStation.xml'/>", L"not declared"},
    };
    CComPtr<IXMLDOMSchemaCollection> collection = Stations();
    for (const DocumentCase& c : cases) {
        SCOPED_TRACE(c.label);
        const auto [code, reason] = Load(collection, c.text);
        // The code is the same for every refusal, so the part of the reason is what proves that
        // the intended rule refused the document and not another one.
        if (c.reason == nullptr) {
            // The conversion cuts each wide character to a char, which keeps ASCII text readable
            // in the failure message.
            EXPECT_EQ(code, 0) << std::string(reason.begin(), reason.end());
        } else {
            EXPECT_EQ(code, XML_E_INVALID_BY_SCHEMA);
            EXPECT_NE(reason.find(c.reason), std::wstring::npos) << std::string(reason.begin(), reason.end());
        }
    }
}

// Tells two situations apart. A schema that refers to an absent one makes the document invalid,
// and the reason names the absent namespace. A document whose own namespace has no schema loads
// without complaint.
TEST(XmlXdrSchema, ReferenceToASchemaTheCollectionLacksIsAnError)
{
    CComPtr<IXMLDOMSchemaCollection> collection = Stations(false);
    const auto [code, reason] = Load(collection, Station(L"id='1' t:tag='x'", L"<Name/>"));
    EXPECT_EQ(code, XML_E_INVALID_BY_SCHEMA);
    EXPECT_NE(reason.find(L"x-schema:XdrTypes.xml"), std::wstring::npos);
    // Documents of namespaces without a schema are not validated.
    EXPECT_EQ(Load(collection, L"<Station xmlns='x-schema:Unknown.xml'><Whatever/></Station>").first, 0);
}

// Validates the same document twice through validate(): once as loaded, then after a change that
// only a new validation can notice.
TEST(XmlXdrSchema, ValidateTellsOfADocumentLoadedWithoutValidation)
{
    CComPtr<IXMLDOMDocument2> document = NewDocument();
    // The temporary collection pointer ends with this statement, so the validate() calls below
    // depend on the document keeping its own reference.
    ASSERT_OK(document->putref_schemas(CComVariant(static_cast<IDispatch*>(Stations().p))));
    // Must come before loadXML, since the setting acts during the parse. Otherwise the load itself
    // would validate and validate() would not be what is tested.
    ASSERT_OK(document->put_validateOnParse(VARIANT_FALSE));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_OK(document->loadXML(CComBSTR(Station(L"id='1' t:tag='x'", L"<Name/>")), &loaded));
    CComPtr<IXMLDOMParseError> error;
    EXPECT_OK(document->validate(&error));

    // A change through the DOM that the schema does not allow.
    CComPtr<IXMLDOMElement> root;
    ASSERT_OK(document->get_documentElement(&root));
    // The DOM accepts the value, as setting an attribute does not validate. The id is of type ui1,
    // which starts at 0, so -1 is refused by the next validate().
    ASSERT_OK(root->setAttribute(CComBSTR(L"id"), CComVariant(L"-1")));
    CComPtr<IXMLDOMParseError> invalid;
    // An invalid document gives S_FALSE, which is a success code; a test with SUCCEEDED would not
    // tell it from a valid one. The details are in the error object.
    EXPECT_HR(S_FALSE, document->validate(&invalid));
    long code = 0;
    ASSERT_OK(invalid->get_errorCode(&code));
    EXPECT_EQ(code, XML_E_INVALID_BY_SCHEMA);
}

// Whatever the cause, a source that is read but is no usable schema gives E_INVALIDARG, and a file
// that does not exist gives a code of its own. No refused source may leave an entry behind.
TEST(XmlXdrSchema, AddRefusesWhatIsNoXdrSchemaOfTheSubset)
{
    struct SchemaCase {
        const char* label;
        const wchar_t* text;  // null: a file that is no XML
    };
    // Each text breaks one rule. In the occurrences case, for example, A refers to itself, so its
    // type is declared and maxOccurs='2' is left as the cause of the refusal.
    const SchemaCase cases[] = {
        {"not XML", nullptr},
        {"another document", L"<configuration/>"},
        {"an XSD schema", L"<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'/>"},
        {"unknown data type",
         L"<Schema xmlns='urn:schemas-microsoft-com:xml-data' xmlns:dt='urn:schemas-microsoft-com:datatypes'>"
         L"<AttributeType name='a' dt:type='colour'/></Schema>"},
        {"enumeration without values",
         L"<Schema xmlns='urn:schemas-microsoft-com:xml-data' xmlns:dt='urn:schemas-microsoft-com:datatypes'>"
         L"<AttributeType name='a' dt:type='enumeration'/></Schema>"},
        {"element type never declared",
         L"<Schema xmlns='urn:schemas-microsoft-com:xml-data'><ElementType name='A' content='eltOnly'>"
         L"<element type='B'/></ElementType></Schema>"},
        {"attribute type never declared",
         L"<Schema xmlns='urn:schemas-microsoft-com:xml-data'><ElementType name='A'><attribute type='b'/>"
         L"</ElementType></Schema>"},
        {"occurrences beyond the subset",
         L"<Schema xmlns='urn:schemas-microsoft-com:xml-data'><ElementType name='A' content='eltOnly'>"
         L"<element type='A' maxOccurs='2'/></ElementType></Schema>"},
        {"unknown construct", L"<Schema xmlns='urn:schemas-microsoft-com:xml-data'><Import/></Schema>"},
        {"prefix not declared",
         L"<Schema xmlns='urn:schemas-microsoft-com:xml-data'><ElementType name='A' content='eltOnly'>"
         L"<element type='q:B'/></ElementType></Schema>"},
    };
    CComPtr<IXMLDOMSchemaCollection> collection;
    ASSERT_OK(CreateXmlSchemaCollection(&collection));
    for (const SchemaCase& c : cases) {
        SCOPED_TRACE(c.label);
        // add takes either a file path or a loaded document. The path to the text file stands
        // unless the case brings its own text, which covers a source that fails while it is
        // parsed.
        CComVariant source(Fixture(L"NotASchema.txt").c_str());
        if (c.text != nullptr) {
            CComPtr<IXMLDOMDocument2> schema = Parse(c.text);
            // The variant takes its own reference, so the document outlives the pointer declared
            // in this block.
            source = CComVariant(static_cast<IDispatch*>(schema.p));
        }
        // The same namespace serves every case, which works because no add succeeds and so no
        // earlier schema is in the way.
        EXPECT_HR(E_INVALIDARG, collection->add(CComBSTR(L"x-schema:Bad.xml"), source));
    }
    EXPECT_HR(INET_E_OBJECT_NOT_FOUND,
              collection->add(CComBSTR(L"x-schema:Missing.xml"), CComVariant(Fixture(L"Missing.xml").c_str())));
    // Starts at -1 so that the check for 0 passes only if get_length wrote the value.
    long length = -1;
    ASSERT_OK(collection->get_length(&length));
    EXPECT_EQ(length, 0);
}

}  // namespace
