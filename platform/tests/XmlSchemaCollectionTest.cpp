// The schema collection of the XML DOM.

#include "XmlTestSupport.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace wren::test;

namespace {

// Checks the schema collection by itself and at work in documents. Schemas are added under a
// namespace URI from fixture files or a file written by the test; the collection is handed to a
// document with putref_schemas, and loadXML or validate then shows whether it is applied. The
// tests cover XDR and XSD schemas, replacing, removing and copying entries, a file that changes on
// disk, and one collection shared by several threads.
CComPtr<IXMLDOMSchemaCollection> NewCollection()
{
    CComPtr<IXMLDOMSchemaCollection> collection;
    EXPECT_OK(CreateXmlSchemaCollection(&collection));
    return collection;
}

TEST(XmlSchemaCollection, XdrNamespacesTakeXdrSchemasAndValidate)
{
    CComPtr<IXMLDOMSchemaCollection> collection = NewCollection();
    // The frame's schema folder is added file by file: what is no XDR schema is refused.
    EXPECT_HR(E_INVALIDARG, collection->add(CComBSTR(L"x-schema:FDTDataTypesSchema.xml"),
                                            CComVariant(Fixture(L"NotASchema.txt").c_str())));
    EXPECT_HR(E_INVALIDARG, collection->add(CComBSTR(L"x-schema:DTMParameterSchema.xml"),
                                            CComVariant(Fixture(L"Configuration.xml").c_str())));
    ASSERT_OK(collection->add(CComBSTR(L"x-schema:XdrTypes.xml"), CComVariant(Fixture(L"XdrTypes.xml").c_str())));
    ASSERT_OK(collection->add(CComBSTR(L"x-schema:XdrStation.xml"), CComVariant(Fixture(L"XdrStation.xml").c_str())));
    ASSERT_OK(collection->add(CComBSTR(L"x-schema:XdrTypes.xml"),
                              CComVariant(Fixture(L"XdrTypes.xml").c_str())));  // replaces
    long length = 0;
    // Two, although three adds succeeded: the second add for XdrTypes replaced its entry, which is
    // still at index 0, and the refused files left nothing behind.
    ASSERT_OK(collection->get_length(&length));
    EXPECT_EQ(length, 2);
    CComBSTR first;
    ASSERT_OK(collection->get_namespaceURI(0, &first));
    EXPECT_EQ(first.str(), L"x-schema:XdrTypes.xml");
    CComBSTR beyond;
    // Valid indexes are 0 and 1 here. A node list answers S_FALSE past its end, but the collection
    // treats such an index as a bad argument.
    EXPECT_HR(E_INVALIDARG, collection->get_namespaceURI(2, &beyond));

    CComPtr<IXMLDOMNode> schema;
    ASSERT_OK(collection->get(CComBSTR(L"x-schema:XdrTypes.xml"), &schema));
    // local-name() finds the Schema element without a selection prefix for the namespace it is in.
    EXPECT_TRUE(Select(schema, L"*[local-name()='Schema']/*[@name='Gateway']"));

    // Documents of those namespaces are validated.
    CComPtr<IXMLDOMDocument2> document = NewDocument();
    ASSERT_OK(document->putref_schemas(CComVariant(static_cast<IDispatch*>(collection))));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_OK(document->loadXML(CComBSTR(L"<Gateway xmlns='x-schema:XdrTypes.xml' address='01'/>"), &loaded));
    EXPECT_EQ(loaded, VARIANT_TRUE);
    CComPtr<IXMLDOMParseError> error;
    EXPECT_OK(document->validate(&error));
    // The content does not fit the schema of its namespace, so the load itself answers S_FALSE and
    // no call of validate is needed.
    EXPECT_HR(S_FALSE,
              document->loadXML(CComBSTR(L"<Gateway xmlns='x-schema:XdrTypes.xml'><Anything/></Gateway>"), &loaded));

    ASSERT_OK(collection->remove(CComBSTR(L"x-schema:XdrStation.xml")));
    EXPECT_HR(S_FALSE, collection->remove(CComBSTR(L"x-schema:XdrStation.xml")));
    ASSERT_OK(collection->get_length(&length));
    EXPECT_EQ(length, 1);
    CComPtr<IXMLDOMNode> gone;
    EXPECT_HR(S_FALSE, collection->get(CComBSTR(L"x-schema:XdrStation.xml"), &gone));
}

// Reading the property gives S_FALSE and VT_NULL while nothing is set, and the very same object
// once it is. An empty variant lets go of the collection, and a string is refused.
TEST(XmlSchemaCollection, DocumentsHoldTheirCollection)
{
    CComPtr<IXMLDOMSchemaCollection> collection = NewCollection();
    CComPtr<IXMLDOMDocument2> document = NewDocument();
    CComVariant none;
    EXPECT_HR(S_FALSE, document->get_schemas(&none));
    EXPECT_EQ(none.vt, VT_NULL);
    ASSERT_OK(document->putref_schemas(CComVariant(static_cast<IDispatch*>(collection.p))));
    CComVariant held;
    ASSERT_OK(document->get_schemas(&held));
    // Stops the test on a wrong type, since pdispVal may be read only from a variant that holds an
    // IDispatch pointer.
    ASSERT_EQ(held.vt, VT_DISPATCH);
    EXPECT_EQ(Identity(held.pdispVal), Identity(collection));
    ASSERT_OK(document->putref_schemas(CComVariant()));
    CComVariant cleared;
    EXPECT_HR(S_FALSE, document->get_schemas(&cleared));
    EXPECT_HR(E_INVALIDARG, document->putref_schemas(CComVariant(L"not a collection")));
}

TEST(XmlSchemaCollection, ValidatesAgainstXsdSchemas)
{
    CComPtr<IXMLDOMSchemaCollection> collection = NewCollection();
    ASSERT_OK(collection->add(CComBSTR(L"urn:wren:test:item"), CComVariant(Fixture(L"Item.xsd").c_str())));
    // The same file was just accepted for urn:wren:test:item, so the URI given to add has to fit
    // the schema.
    EXPECT_HR(E_INVALIDARG, collection->add(CComBSTR(L"urn:other"), CComVariant(Fixture(L"Item.xsd").c_str())));
    EXPECT_TRUE(FAILED(collection->add(CComBSTR(L"urn:broken"), CComVariant(Fixture(L"NotASchema.txt").c_str()))));
    EXPECT_TRUE(FAILED(collection->add(CComBSTR(L"urn:missing"), CComVariant(Fixture(L"Missing.xsd").c_str()))));

    CComPtr<IXMLDOMDocument2> document = NewDocument();
    ASSERT_OK(document->putref_schemas(CComVariant(static_cast<IDispatch*>(collection.p))));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_OK(document->loadXML(CComBSTR(L"<item xmlns='urn:wren:test:item' id='7'/>"), &loaded));
    EXPECT_EQ(loaded, VARIANT_TRUE);

    // An id of 7 passes and 700 does not. The failed load sets loaded to false and leaves its
    // cause in parseError.
    EXPECT_HR(S_FALSE, document->loadXML(CComBSTR(L"<item xmlns='urn:wren:test:item' id='700'/>"), &loaded));
    EXPECT_EQ(loaded, VARIANT_FALSE);
    CComPtr<IXMLDOMParseError> error;
    ASSERT_OK(document->get_parseError(&error));
    long code = 0;
    ASSERT_OK(error->get_errorCode(&code));
    EXPECT_EQ(code, XML_E_INVALID_BY_SCHEMA);

    // Without validation on parse the document loads, and validate() tells.
    ASSERT_OK(document->put_validateOnParse(VARIANT_FALSE));
    ASSERT_OK(document->loadXML(CComBSTR(L"<item xmlns='urn:wren:test:item' id='700'/>"), &loaded));
    EXPECT_EQ(loaded, VARIANT_TRUE);
    CComPtr<IXMLDOMParseError> invalid;
    EXPECT_HR(S_FALSE, document->validate(&invalid));
    CComBSTR reason;
    ASSERT_OK(invalid->get_reason(&reason));
    EXPECT_FALSE(reason.str().empty());
}

// Collections that add the same file share its compiled schema; a file changed on disk is
// compiled again for the collections that add it later, the earlier ones keep what they had.
TEST(XmlSchemaCollection, FileChangedBetweenAddsIsCompiledAgain)
{
    // The process id in the name keeps test processes that run side by side from writing the same
    // file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("wren-limit-" + std::to_string(::getpid()) + ".xsd");
    // Deletes the file whichever way the test is left. It holds a reference to path, so it has to
    // be declared after it and thus destroyed before it.
    struct Removal {
        const std::filesystem::path& path;
        ~Removal() { std::filesystem::remove(path); }
    } removal{path};
    const auto writeSchema = [&](const char* type) {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before a collection reads it. Opening it again truncates the earlier schema.
        std::ofstream(path) << "<?xml version=\"1.0\"?>\n"
                               "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                               "targetNamespace=\"urn:wren:test:limit\" elementFormDefault=\"qualified\">"
                               "<xs:element name=\"limit\"><xs:complexType>"
                               "<xs:attribute name=\"value\" type=\"xs:"
                            << type << "\" use=\"required\"/></xs:complexType></xs:element></xs:schema>\n";
    };
    const auto added = [&] {
        CComPtr<IXMLDOMSchemaCollection> collection = NewCollection();
        EXPECT_OK(collection->add(CComBSTR(L"urn:wren:test:limit"), CComVariant(path.wstring().c_str())));
        return collection;
    };
    // The value 500 tells the two schemas apart: unsignedByte ends at 255 and refuses it,
    // unsignedShort reaches 65535 and accepts it.
    const auto valid = [](IXMLDOMSchemaCollection* collection) {
        CComPtr<IXMLDOMDocument2> document = NewDocument();
        EXPECT_OK(document->putref_schemas(CComVariant(static_cast<IDispatch*>(collection))));
        VARIANT_BOOL loaded = VARIANT_FALSE;
        (void)document->loadXML(CComBSTR(L"<limit xmlns='urn:wren:test:limit' value='500'/>"), &loaded);
        return loaded == VARIANT_TRUE;
    };
    writeSchema("unsignedByte");
    CComPtr<IXMLDOMSchemaCollection> before = added();
    CComPtr<IXMLDOMSchemaCollection> same = added();
    // The type name grows from 12 to 13 characters, which makes the file one byte longer.
    writeSchema("unsignedShort");  // another size: seen as changed whatever the clock's resolution
    CComPtr<IXMLDOMSchemaCollection> after = added();
    EXPECT_FALSE(valid(before));
    EXPECT_FALSE(valid(same));
    EXPECT_TRUE(valid(after));
}

// Entries of both kinds, XDR and XSD, are copied. The target was empty, so its length must equal
// that of the source.
TEST(XmlSchemaCollection, AddCollectionCopiesEntries)
{
    CComPtr<IXMLDOMSchemaCollection> from = NewCollection(), to = NewCollection();
    ASSERT_OK(from->add(CComBSTR(L"x-schema:XdrTypes.xml"), CComVariant(Fixture(L"XdrTypes.xml").c_str())));
    ASSERT_OK(from->add(CComBSTR(L"urn:wren:test:item"), CComVariant(Fixture(L"Item.xsd").c_str())));
    ASSERT_OK(to->addCollection(from));
    long length = 0;
    ASSERT_OK(to->get_length(&length));
    EXPECT_EQ(length, 2);
}

}  // namespace

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Four threads load 50 documents each against one collection while thread 0 keeps adding to it.
// The documents belong to their threads; the collection and the failure counter are shared.
TEST(XmlSchemaCollection, SharedCollectionServesDocumentsOnSeveralThreads)
{
    CComPtr<IXMLDOMSchemaCollection> collection = NewCollection();
    ASSERT_OK(collection->add(CComBSTR(L"urn:wren:test:item"), CComVariant(Fixture(L"Item.xsd").c_str())));
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it while threads run. The rest
        // is captured by reference and outlives the threads thanks to the join below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                CComPtr<IXMLDOMDocument2> document;
                if (FAILED(CreateXmlDocument(&document))) {
                    ++failures;
                    return;
                }
                document->putref_schemas(CComVariant(static_cast<IDispatch*>(collection.p)));
                // Alternates with i and shifts with t: at i = 0 thread 0 expects id 7 to load and
                // thread 1 expects 700 to fail, so both outcomes can occur at the same time.
                const bool valid = (i + t) % 2 == 0;
                const std::wstring text =
                    L"<item xmlns='urn:wren:test:item' id='" + std::wstring(valid ? L"7" : L"700") + L"'/>";
                VARIANT_BOOL loaded = VARIANT_FALSE;
                document->loadXML(CComBSTR(text), &loaded);
                if ((loaded == VARIANT_TRUE) != valid) ++failures;
                // Fifty new namespaces, Extra0 to Extra49, enter the collection during the run, so
                // adding has to work while other threads validate.
                if (t == 0) {
                    collection->add(CComBSTR(L"x-schema:Extra" + std::to_wstring(i) + L".xml"),
                                    CComVariant(Fixture(L"XdrTypes.xml").c_str()));
                }
            }
        });
    }
    // Joined before the counter is read and before the locals that the threads refer to go away.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace
