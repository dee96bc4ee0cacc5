// XDR schemas ("x-schema:" namespaces) compiled from the input, and documents validated against
// them and against the DTM's own schemas (device/data/schemas).
//
// Input: a byte choosing the namespace the schema is added under (a new one or one of the DTM's
// schemas, which it then replaces), the schema text up to a zero byte, then the document text.
// - Adding a schema either succeeds or fails with an error, the collection as it was.
// - A document that loads without validation validates to S_OK or S_FALSE (with a reason); loaded
//   with validation, it loads exactly when it is valid, and a refused one leaves the document
//   empty with the same reason.
// - Validating twice gives the same answer; what a valid document writes loads and validates again.
#include "FuzzSupport.h"

#include "platform/xml/XmlDom.h"

#include <array>
#include <string>

namespace {

const std::array<const wchar_t*, 6> kNamespaces = {
    L"x-schema:Fuzz.xml",           L"x-schema:FDTDataTypesSchema.xml", L"x-schema:DTMParameterSchema.xml",
    L"x-schema:DTMIdentSchema.xml", L"x-schema:FDTHARTIdentSchema.xml", L"x-schema:FDTHARTDeviceTypeIdentSchema.xml",
};

std::wstring SchemaPath(const wchar_t* ns)
{
    return fuzz::Wide(WREN_SOURCE_DIR "/device/data/schemas/") + std::wstring(ns + 9);  // after "x-schema:"
}

// The DTM's own schemas, compiled once.
IXMLDOMSchemaCollection* DtmSchemas()
{
    static CComPtr<IXMLDOMSchemaCollection> schemas = [] {
        CComPtr<IXMLDOMSchemaCollection> collection;
        FUZZ_CHECK(SUCCEEDED(CreateXmlSchemaCollection(&collection)) && collection, "no collection");
        for (std::size_t i = 1; i < kNamespaces.size(); ++i) {
            const HRESULT hr =
                collection->add(CComBSTR(kNamespaces[i]), CComVariant(SchemaPath(kNamespaces[i]).c_str()));
            FUZZ_CHECK(SUCCEEDED(hr), "the DTM's schema " + fuzz::Narrow(kNamespaces[i]) + " does not compile");
        }
        return collection;
    }();
    return schemas;
}

CComPtr<IXMLDOMDocument2> NewDocument(bool validate)
{
    CComPtr<IXMLDOMDocument2> document;
    FUZZ_CHECK(SUCCEEDED(CreateXmlDocument(&document)) && document, "no document");
    FUZZ_CHECK(SUCCEEDED(document->put_async(VARIANT_FALSE)), "async");
    FUZZ_CHECK(SUCCEEDED(document->put_validateOnParse(validate ? VARIANT_TRUE : VARIANT_FALSE)), "validateOnParse");
    return document;
}

long Length(IXMLDOMSchemaCollection* collection)
{
    long length = -1;
    FUZZ_CHECK(SUCCEEDED(collection->get_length(&length)), "length");
    return length;
}

struct Outcome {
    HRESULT hr = E_FAIL;
    long code = 0;
    std::wstring reason;
};

Outcome ErrorOf(IXMLDOMParseError* error, HRESULT hr)
{
    Outcome outcome;
    outcome.hr = hr;
    FUZZ_CHECK(error != nullptr, "no parse error");
    FUZZ_CHECK(SUCCEEDED(error->get_errorCode(&outcome.code)), "errorCode");
    CComBSTR reason;
    FUZZ_CHECK(SUCCEEDED(error->get_reason(&reason)), "reason");
    outcome.reason = std::wstring(reason.view());
    return outcome;
}

Outcome Validate(IXMLDOMDocument2* document)
{
    CComPtr<IXMLDOMParseError> error;
    const HRESULT hr = document->validate(&error);
    FUZZ_CHECK(hr == S_OK || hr == S_FALSE, "validate failed instead of answering S_FALSE");
    Outcome outcome = ErrorOf(error, hr);
    FUZZ_CHECK((hr == S_OK) == (outcome.code == 0), "validate's answer and its error code disagree");
    if (hr == S_FALSE) FUZZ_CHECK(!outcome.reason.empty(), "an invalid document gives no reason");
    return outcome;
}

std::wstring Xml(IXMLDOMNode* node)
{
    CComBSTR xml;
    FUZZ_CHECK(SUCCEEDED(node->get_xml(&xml)), "xml");
    return std::wstring(xml.view());
}

}  // namespace

FUZZ_TARGET_SETUP

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    const std::size_t chosen = input.Pick(kNamespaces.size());
    const std::wstring schemaText = fuzz::Wide(input.Until('\0'));
    const CComBSTR documentText(fuzz::Wide(input.Rest()));

    CComPtr<IXMLDOMSchemaCollection> collection;
    FUZZ_CHECK(SUCCEEDED(CreateXmlSchemaCollection(&collection)) && collection, "no collection");
    FUZZ_CHECK(SUCCEEDED(collection->addCollection(DtmSchemas())), "addCollection");

    CComPtr<IXMLDOMDocument2> schema = NewDocument(false);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    if (FAILED(schema->loadXML(CComBSTR(schemaText), &loaded)) || loaded != VARIANT_TRUE) return 0;
    const long before = Length(collection);
    CComVariant schemaNode(static_cast<IDispatch*>(schema.p));
    if (FAILED(collection->add(CComBSTR(kNamespaces[chosen]), schemaNode))) {
        FUZZ_CHECK(Length(collection) == before, "a refused schema changed the collection");
    }

    CComPtr<IXMLDOMDocument2> document = NewDocument(false);
    FUZZ_CHECK(SUCCEEDED(document->putref_schemas(CComVariant(static_cast<IDispatch*>(collection.p)))), "schemas");
    if (FAILED(document->loadXML(documentText, &loaded)) || loaded != VARIANT_TRUE) return 0;
    const Outcome first = Validate(document);
    const Outcome second = Validate(document);
    FUZZ_CHECK(
        first.hr == second.hr && first.reason == second.reason,
        "validating twice gave two answers: " + fuzz::Narrow(first.reason) + " / " + fuzz::Narrow(second.reason));

    CComPtr<IXMLDOMDocument2> validated = NewDocument(true);
    FUZZ_CHECK(SUCCEEDED(validated->putref_schemas(CComVariant(static_cast<IDispatch*>(collection.p)))), "schemas");
    const HRESULT hr = validated->loadXML(documentText, &loaded);
    FUZZ_CHECK(SUCCEEDED(hr), "loadXML failed instead of answering VARIANT_FALSE");
    FUZZ_CHECK((loaded == VARIANT_TRUE) == (first.hr == S_OK),
               "loading with validation and validating after the load disagree: " + fuzz::Narrow(first.reason));
    if (first.hr == S_FALSE) {
        CComPtr<IXMLDOMParseError> error;
        FUZZ_CHECK(SUCCEEDED(validated->get_parseError(&error)), "parseError");
        const Outcome refused = ErrorOf(error, hr);
        FUZZ_CHECK(refused.code == first.code && refused.reason == first.reason,
                   "the load and validate give other reasons: " + fuzz::Narrow(refused.reason) + " / " +
                       fuzz::Narrow(first.reason));
        FUZZ_CHECK(Xml(validated).empty(), "a refused document left text in the document");
        return 0;
    }

    const std::wstring written = Xml(document);
    fuzz::DumpIfAsked(written);
    CComPtr<IXMLDOMDocument2> again = NewDocument(true);
    FUZZ_CHECK(SUCCEEDED(again->putref_schemas(CComVariant(static_cast<IDispatch*>(collection.p)))), "schemas");
    FUZZ_CHECK(SUCCEEDED(again->loadXML(CComBSTR(written), &loaded)), "loadXML");
    if (loaded != VARIANT_TRUE) {
        CComPtr<IXMLDOMParseError> error;
        FUZZ_CHECK(SUCCEEDED(again->get_parseError(&error)), "parseError");
        FUZZ_CHECK(false,
                   "what a valid document writes does not load valid: " + fuzz::Narrow(ErrorOf(error, S_FALSE).reason) +
                       "\n" + fuzz::Narrow(written).substr(0, 2000));
    }
    return 0;
}
