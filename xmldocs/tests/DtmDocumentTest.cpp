/*
 * Checks the documentation document, which is filled from a template: setters change existing
 * attributes, while the group and variable adders create elements. Groups have to be added before
 * their variables, because an adder looks its group up by name. Most checks build the text and
 * query it with XPath; others compare it with the text before the call. The last tests reach the
 * same object through its default interface and call the element procedures directly.
 */
#include "xmldocs/tests/XmlDocsTestSupport.h"

namespace {

using namespace wren::test;

constexpr wchar_t kDtmDocumentNamespaces[] =
    L"xmlns:doc='x-schema:DTMDocumentationSchema.xml' xmlns:d='x-schema:FDTDataTypesSchema.xml'";
// The body and the groups inside it have the same element name and differ by depth alone, which is
// why the path of a group repeats it.
constexpr wchar_t kBody[] = L"doc:FDT/doc:DocumentVariables";
constexpr wchar_t kGroups[] = L"doc:FDT/doc:DocumentVariables/doc:DocumentVariables";

class DtmDocumentation : public RegisteredLibraryTest {
protected:
    // The parse result expected by a test is passed on to CreateLoaded; a template that cannot be
    // used may fail at this early point.
    CComPtr<IGenericDtmDocument> Load(const std::wstring& xml, HRESULT parseResult = S_OK)
    {
        return CreateLoaded<IGenericDtmDocument>(L"DtmDocument", xml, parseResult);
    }
    CComPtr<IGenericDtmDocument> LoadTemplate() { return Load(ReadTemplate("DocumentTemplate.xml")); }
};

// The DOM may write a document differently from the file it came from, for example in its line
// breaks. Sending the expected text through the same parser and writer leaves only differences
// made by the object under test.
std::wstring AsDomWritesIt(const std::wstring& xml)
{
    CComPtr<IXMLDOMDocument2> document;
    EXPECT_OK(CreateXmlDocument(&document));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    EXPECT_OK(document->loadXML(CComBSTR(xml), &loaded));
    CComBSTR text;
    EXPECT_OK(document->get_xml(&text));
    return text.str();
}

TEST_F(DtmDocumentation, BuildWithoutCallsGivesTheTemplate)
{
    const std::wstring text = ReadTemplate("DocumentTemplate.xml");
    auto document = Load(text);
    EXPECT_EQ(BuildText(document), AsDomWritesIt(text));
    EXPECT_TRUE(dtm->LogEntries().empty());
}

// The values go to three places: the root, the header and the body with its image. Some attributes
// carry a prefix and some do not, and the checks name them exactly as the template writes them.
TEST_F(DtmDocumentation, SettersFillRootHeaderAndBody)
{
    auto document = LoadTemplate();
    EXPECT_OK(document->SetTitle(CComBSTR(L"Configuration")));
    EXPECT_OK(document->SetDate(CComBSTR(L"2024-02-29")));
    EXPECT_OK(document->SetManufacturerId(CComBSTR(L"91")));
    EXPECT_OK(document->SetDeviceTypeId(CComBSTR(L"31")));
    EXPECT_OK(document->SetClassificationId(CComBSTR(L"temperature")));
    EXPECT_OK(document->SetDeviceTypeInformation(CComBSTR(L"Wren")));
    EXPECT_OK(document->SetDeviceName(CComBSTR(L"TT-101")));
    EXPECT_OK(document->SetVendorName(CComBSTR(L"Pellimore")));
    EXPECT_OK(document->SetVersion(CComBSTR(L"1.0")));
    EXPECT_OK(document->SetDeviceDate(CComBSTR(L"2023-01-01")));
    EXPECT_OK(document->SetDeviceDescriptor(CComBSTR(L"boiler inlet")));
    // The main group is the body itself, so its title lands in the fdt:name of the outer
    // DocumentVariables.
    EXPECT_OK(document->SetMainGroupTitle(CComBSTR(L"Wren")));
    EXPECT_OK(document->SetMainGroupImage(CComBSTR(L"Picture"), CComBSTR(L"images/wren.bmp")));

    XmlView view(BuildText(document), kDtmDocumentNamespaces);
    EXPECT_EQ(view.Attribute(L"doc:FDT", L"title"), L"Configuration");
    EXPECT_EQ(view.Attribute(L"doc:FDT", L"fdt:date"), L"2024-02-29");
    EXPECT_EQ(view.Attribute(L"doc:FDT", L"fdt:manufacturerId"), L"91");
    EXPECT_EQ(view.Attribute(L"doc:FDT", L"fdt:deviceTypeId"), L"31");
    EXPECT_EQ(view.Attribute(L"doc:FDT", L"fdt:classificationId"), L"temperature");
    EXPECT_EQ(view.Attribute(L"doc:FDT", L"dtmi:deviceTypeInformation"), L"Wren");
    EXPECT_EQ(view.Attribute(L"doc:FDT/doc:DocumentHeader", L"name"), L"TT-101");
    EXPECT_EQ(view.Attribute(L"doc:FDT/doc:DocumentHeader", L"vendor"), L"Pellimore");
    EXPECT_EQ(view.Attribute(L"doc:FDT/doc:DocumentHeader", L"version"), L"1.0");
    EXPECT_EQ(view.Attribute(L"doc:FDT/doc:DocumentHeader", L"date"), L"2023-01-01");
    EXPECT_EQ(view.Attribute(L"doc:FDT/doc:DocumentHeader", L"descriptor"), L"boiler inlet");
    EXPECT_EQ(view.Attribute(kBody, L"fdt:name"), L"Wren");
    EXPECT_EQ(view.Attribute(L"doc:FDT/doc:DocumentVariables/doc:DocumentImage", L"title"), L"Picture");
    EXPECT_EQ(view.Attribute(L"doc:FDT/doc:DocumentVariables/doc:DocumentImage", L"path"), L"images/wren.bmp");
}

TEST_F(DtmDocumentation, VariablesGoIntoTheirGroupWithTheirAttributesInOrder)
{
    auto document = LoadTemplate();
    ASSERT_OK(document->AddGroup(CComBSTR(L"Sensor")));
    ASSERT_OK(document->AddVariable(CComBSTR(L"Sensor"), CComBSTR(L"sensor1_type"), CComBSTR(L"Pt100"),
                                    CComBSTR(L"Sensor type"), CComBSTR(L"ok")));
    XmlView view(BuildText(document), kDtmDocumentNamespaces);
    const std::wstring variable = std::wstring(kGroups) + L"/doc:DocumentVariable";
    EXPECT_EQ(view.Attribute(kGroups, L"fdt:name"), L"Sensor");
    // The attribute list fixes the order of writing as well as the names.
    EXPECT_EQ(view.AttributeNames(variable),
              (std::vector<std::wstring>{L"fdt:name", L"fdt:display", L"fdt:descriptor", L"fdt:statusFlag"}));
    EXPECT_EQ(view.Attribute(variable, L"fdt:display"), L"Pt100");
    EXPECT_EQ(view.Attribute(variable, L"fdt:statusFlag"), L"ok");
    // The new element has to be created in the documentation namespace; with no namespace it would
    // look alike in a rebuilt text but not match the queries.
    EXPECT_EQ(view.NamespaceOf(variable), L"x-schema:DTMDocumentationSchema.xml");
}

// Group names are compared with case, so sensor does not find Sensor. Both adders report success
// and leave the document as it was, which means a misspelt group loses its variable silently.
TEST_F(DtmDocumentation, VariableOfAnUnknownGroupChangesNothing)
{
    auto document = LoadTemplate();
    ASSERT_OK(document->AddGroup(CComBSTR(L"Sensor")));
    const std::wstring before = BuildText(document);
    EXPECT_OK(
        document->AddVariable(CComBSTR(L"sensor"), CComBSTR(L"v"), CComBSTR(L"1"), CComBSTR(L"d"), CComBSTR(L"ok")));
    EXPECT_OK(document->AddVariableWithUnitAndRange(CComBSTR(L"Nothing"), CComBSTR(L"v"), CComBSTR(L"1"),
                                                    CComBSTR(L"d"), CComBSTR(L"degC"), CComBSTR(L"Celsius"),
                                                    CComBSTR(L"0"), CComBSTR(L"1"), CComBSTR(L"ok")));
    EXPECT_EQ(BuildText(document), before);
}

// Groups of the same name are allowed and stay separate. The later one wins the lookup, so the
// first Alerts stays empty and the second gets the variable.
TEST_F(DtmDocumentation, TheLastGroupOfANameReceivesTheVariable)
{
    auto document = LoadTemplate();
    ASSERT_OK(document->AddGroup(CComBSTR(L"Alerts")));
    ASSERT_OK(document->AddGroup(CComBSTR(L"Alerts")));
    ASSERT_OK(document->AddVariable(CComBSTR(L"Alerts"), CComBSTR(L"alert_1"), CComBSTR(L"on"), CComBSTR(L"d"),
                                    CComBSTR(L"ok")));
    XmlView view(BuildText(document), kDtmDocumentNamespaces);
    EXPECT_EQ(view.Count(kGroups), 2);
    EXPECT_EQ(view.Count(std::wstring(kGroups) + L"[1]/doc:DocumentVariable"), 0);
    EXPECT_EQ(view.Count(std::wstring(kGroups) + L"[2]/doc:DocumentVariable"), 1);
}

// Adds three variables to one group, with unit and range, with unit alone and with range alone.
// They are then found by position, from 1 to 3 in the order of the calls.
TEST_F(DtmDocumentation, UnitComesBeforeRange)
{
    auto document = LoadTemplate();
    ASSERT_OK(document->AddGroup(CComBSTR(L"Process")));
    ASSERT_OK(document->AddVariableWithUnitAndRange(
        CComBSTR(L"Process"), CComBSTR(L"pv"), CComBSTR(L"21.5"), CComBSTR(L"Temperature"), CComBSTR(L"degC"),
        CComBSTR(L"degrees Celsius"), CComBSTR(L"-40"), CComBSTR(L"85"), CComBSTR(L"ok")));
    ASSERT_OK(document->AddVariableWithUnit(CComBSTR(L"Process"), CComBSTR(L"units"), CComBSTR(L"degC"),
                                            CComBSTR(L"Units"), CComBSTR(L"degC"), CComBSTR(L"Celsius"),
                                            CComBSTR(L"ok")));
    ASSERT_OK(document->AddVariableWithRange(CComBSTR(L"Process"), CComBSTR(L"damping"), CComBSTR(L"2"),
                                             CComBSTR(L"Damping"), CComBSTR(L"0"), CComBSTR(L"32"), CComBSTR(L"ok")));
    XmlView view(BuildText(document), kDtmDocumentNamespaces);
    const std::wstring first = std::wstring(kGroups) + L"/doc:DocumentVariable[1]";
    EXPECT_EQ(view.ChildNames(first), (std::vector<std::wstring>{L"fdt:Unit", L"fdt:Ranges"}));
    // The unit is stored as an enumeration with a single entry, whose index is 1, whose name is
    // the unit and whose descriptor is its long form.
    const std::wstring entry = first + L"/d:Unit/d:EnumeratorVariable/d:Variable/d:EnumeratorEntry";
    EXPECT_EQ(view.AttributeNames(entry), (std::vector<std::wstring>{L"index", L"name", L"descriptor"}));
    EXPECT_EQ(view.Attribute(entry, L"index"), L"1");
    EXPECT_EQ(view.Attribute(entry, L"name"), L"degC");
    EXPECT_EQ(view.Attribute(entry, L"descriptor"), L"degrees Celsius");
    EXPECT_EQ(view.ChildNames(first + L"/d:Ranges/d:Range"),
              (std::vector<std::wstring>{L"fdt:LowerRange", L"fdt:UpperRange"}));
    // Range limits are kept as the text that was passed in, one number element below each limit.
    EXPECT_EQ(view.Attribute(first + L"/d:Ranges/d:Range/d:LowerRange/d:NumberData", L"number"), L"-40");
    EXPECT_EQ(view.Attribute(first + L"/d:Ranges/d:Range/d:UpperRange/d:NumberData", L"number"), L"85");
    EXPECT_EQ(view.ChildNames(std::wstring(kGroups) + L"/doc:DocumentVariable[2]"),
              std::vector<std::wstring>{L"fdt:Unit"});
    EXPECT_EQ(view.ChildNames(std::wstring(kGroups) + L"/doc:DocumentVariable[3]"),
              std::vector<std::wstring>{L"fdt:Ranges"});
}

// The body here is empty, so there is no element to take the image attributes. The call succeeds
// without creating one, whereas a plain setter fails when its attribute is missing.
TEST_F(DtmDocumentation, MainGroupImageNeedsAChildOfTheBody)
{
    auto document = Load(
        L"<FDT xmlns=\"x-schema:DTMDocumentationSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
        L"<DocumentHeader name=\"\"/><DocumentVariables fdt:name=\"\"/></FDT>");
    const std::wstring before = BuildText(document);
    EXPECT_OK(document->SetMainGroupImage(CComBSTR(L"t"), CComBSTR(L"p")));
    EXPECT_EQ(BuildText(document), before);
}

// Root, header and body all exist but carry no such attributes. Setters write to what the template
// offers and report an error instead of adding to it.
TEST_F(DtmDocumentation, SetterOfAnAttributeTheTemplateLacksFails)
{
    auto document =
        Load(L"<FDT xmlns=\"x-schema:DTMDocumentationSchema.xml\"><DocumentHeader/><DocumentVariables/></FDT>");
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, document->SetTitle(CComBSTR(L"t")));
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, document->SetVendorName(CComBSTR(L"v")));
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, document->SetMainGroupTitle(CComBSTR(L"m")));
}

// The search reads the name of the groups it passes, and a group without one ends it with an
// error. That differs from a name that simply matches no group, where the call succeeds.
TEST_F(DtmDocumentation, GroupWithoutNameMakesTheAddersFail)
{
    auto document = Load(
        L"<FDT xmlns=\"x-schema:DTMDocumentationSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
        L"<DocumentHeader/><DocumentVariables><DocumentVariables/></DocumentVariables></FDT>");
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET,
              document->AddVariable(CComBSTR(L"g"), CComBSTR(L"v"), CComBSTR(L"1"), CComBSTR(L"d"), CComBSTR(L"ok")));
}

// Parse expects elements among the first children of the root. A comment is a node of another
// kind, hence the type mismatch already at this stage.
TEST_F(DtmDocumentation, CommentAmongTheFirstChildrenFailsParse)
{
    Load(L"<FDT xmlns=\"x-schema:DTMDocumentationSchema.xml\"><!-- header --><DocumentVariables/></FDT>",
         XMLOBJ_E_TYPEMISMATCH);
}

// Parse itself succeeds with one log line, so the state shows in later calls. The setters then do
// nothing and succeed, while the adders, which need a place for new nodes, fail.
TEST_F(DtmDocumentation, TemplateThatDoesNotLoadLeavesSettersIdleAndAddersFailing)
{
    auto document = Load(L"<FDT><DocumentHeader>", S_OK);
    EXPECT_EQ(LogLines(*dtm).size(), 1u);
    EXPECT_OK(document->SetTitle(CComBSTR(L"t")));
    EXPECT_OK(document->SetMainGroupImage(CComBSTR(L"t"), CComBSTR(L"p")));
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, document->AddGroup(CComBSTR(L"g")));
    EXPECT_TRUE(
        FAILED(document->AddVariable(CComBSTR(L"g"), CComBSTR(L"v"), CComBSTR(L"1"), CComBSTR(L"d"), CComBSTR(L"ok"))));
    EXPECT_EQ(BuildText(document), L"");
}

// On this interface the members carry the name of the interface they come from as a prefix.
TEST_F(DtmDocumentation, DefaultInterfaceOffersTheSameMembers)
{
    auto document = Create<_DtmDocument>(L"DtmDocument");
    // The helper used by the other tests is not involved here, so the test makes the calls itself:
    // first Init with the DTM, then Parse, then the changes.
    ASSERT_OK(document->IXmlObject_Init(dtm, nullptr));
    ASSERT_OK(document->IXmlParser_Parse(CComBSTR(ReadTemplate("DocumentTemplate.xml"))));
    ASSERT_OK(document->IGenericDtmDocument_AddGroup(CComBSTR(L"Extra")));
    ASSERT_OK(document->IGenericDtmDocument_AddVariableWithRange(CComBSTR(L"Extra"), CComBSTR(L"v"), CComBSTR(L"1"),
                                                                 CComBSTR(L"d"), CComBSTR(L"0"), CComBSTR(L"9"),
                                                                 CComBSTR(L"ok")));
    ASSERT_OK(document->IGenericDtmDocument_SetTitle(CComBSTR(L"Title")));
    CComBSTR xml;
    ASSERT_OK(document->IXmlBuilder_Build(&xml));
    XmlView view(xml.str(), kDtmDocumentNamespaces);
    EXPECT_EQ(view.Attribute(L"doc:FDT", L"title"), L"Title");
    EXPECT_EQ(view.Attribute(kGroups, L"fdt:name"), L"Extra");
    EXPECT_EQ(view.Count(std::wstring(kGroups) + L"/doc:DocumentVariable/d:Ranges"), 1);
}

// These procedures take elements, not names. AddVariableWithUnit is here the variant that works on
// a given variable element, unlike the one above that looks up a group.
TEST_F(DtmDocumentation, ElementProceduresRefuseElementsTheyCannotUse)
{
    auto document = Create<_DtmDocument>(L"DtmDocument");
    ASSERT_OK(document->IXmlObject_Init(dtm, nullptr));
    ASSERT_OK(document->IXmlParser_Parse(CComBSTR(ReadTemplate("DocumentTemplate.xml"))));
    const std::wstring before = BuildText(document);

    CComPtr<IXMLDOMElement> made;
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, document->CreateElementWithNameSpace(nullptr, CComBSTR(L"x"), &made));
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, document->CreateElement(nullptr, CComBSTR(L"x"), &made));
    // The argument is a pointer to an element pointer: the address is valid, and the element
    // behind it is null.
    IXMLDOMElement* none = nullptr;
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, document->AddAttribute(&none, CComBSTR(L"a"), CComBSTR(L"b")));
    CComPtr<IXMLDOMElement> result;
    // AddAttribute fails for a null element, but this call succeeds and leaves the result empty,
    // so callers must check the result too.
    EXPECT_OK(document->AddVariableWithUnit(&none, CComBSTR(L"u"), CComBSTR(L"d"), &result));
    EXPECT_FALSE(result) << "no variable, nothing made";

    // An element of another document is no place for this document's nodes.
    CComPtr<IXMLDOMDocument2> other;
    ASSERT_OK(CreateXmlDocument(&other));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_OK(other->loadXML(CComBSTR(L"<other/>"), &loaded));
    CComPtr<IXMLDOMElement> foreign;
    ASSERT_OK(other->get_documentElement(&foreign));
    EXPECT_TRUE(FAILED(document->CreateElement(foreign, CComBSTR(L"fdt:Unit"), &made)));
    // A borrowed pointer without a reference of its own; foreign keeps the element alive until the
    // end of the test.
    IXMLDOMElement* foreignVariable = foreign;
    EXPECT_TRUE(FAILED(document->AddVariableWithRange(&foreignVariable, CComBSTR(L"0"), CComBSTR(L"1"), &result)));
    // Neither the refused calls nor those with an element of another document may leave a trace in
    // this one.
    EXPECT_EQ(BuildText(document), before);
}

}  // namespace
