/*
 * Drives a HART parameter document through its COM interface. Each test parses a starting text
 * into a new object, calls members that write into it, then checks the rebuilt text by XPath or
 * reads values back through the getters. The starting text is a template, or a reduced text
 * lacking the elements a member writes under, which shows whether that member fails, logs or does
 * nothing. Refusals surface either as a returned HRESULT or as an entry in the fixture's fake
 * logger, so several tests look at both.
 */
#include "HartXmlTestSupport.h"
#include "hartxml/HartParameter.h"

namespace {

using namespace wren::test;

// The root tag is left open so that each test ends it: "/>" gives an empty root,
// "><DtmDevice/></FDT>" a root with one child. The default namespace has to stay, because the
// checks reach these elements through the prefix p bound to the same URI.
constexpr const wchar_t* kParameterOpen =
    L"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'";

class HartParameterTest : public HartXmlTest {
protected:
    // The default argument is evaluated at each call, so the template is read anew for each
    // object. Objects made in one test share the fixture's logger, and Errors() therefore sees the
    // entries of all of them.
    CComPtr<_HartParameter> Parameter(const std::wstring& xml = Template("DTMParameterInstance.xml"))
    {
        return Make<_HartParameter, HartXml::HartParameter>(logger, xml);
    }
};

TEST_F(HartParameterTest, FillsTheTemplate)
{
    auto parameter = Parameter();
    ASSERT_TRUE(parameter);
    EXPECT_OK(parameter->put_SlaveAddress(7));
    EXPECT_OK(parameter->put_DeviceTag(CComBSTR(L"TT-101")));
    EXPECT_OK(parameter->put_StorageState(CComBSTR(L"persistent")));
    EXPECT_OK(parameter->put_DataSetState(CComBSTR(L"validModified")));
    // VARIANT_TRUE is -1, but the attribute must read "1"; the getter below has to turn that back
    // into VARIANT_TRUE.
    EXPECT_OK(parameter->AddModifiedInDevice(VARIANT_TRUE));
    EXPECT_OK(parameter->AddDtmDevTypeIdandVersion(CComBSTR(L"4FEB710B-DFB4-40C9-B285-4EBDE59FB998"), CComBSTR(L"1")));
    EXPECT_OK(parameter->put_VersionName(CComBSTR(L"Wren")));
    EXPECT_OK(parameter->put_ReadAccess(VARIANT_FALSE));

    // The text is loaded into a separate DOM, so the checks see what was serialised and not the
    // object's own state. XPath 1.0 matches unprefixed names only outside any namespace, hence the
    // p prefix on elements that carry none in the text.
    const Checked built(Built(parameter));
    EXPECT_EQ(built.Text(L"/p:FDT/p:DtmDevice/p:BusInformation/p:SlaveAddress/@slaveAddress"), L"7");
    EXPECT_EQ(built.Text(L"/p:FDT/p:DtmDevice/@fdt:tag"), L"TT-101");
    EXPECT_EQ(built.Text(L"/p:FDT/@fdt:storageState"), L"persistent");
    EXPECT_EQ(built.Text(L"/p:FDT/@fdt:dataSetState"), L"validModified");
    EXPECT_EQ(built.Text(L"/p:FDT/@fdt:modifiedInDevice"), L"1");
    EXPECT_EQ(built.Text(L"/p:FDT/fdt:DtmDeviceType/@dtmDevTypeID"), L"4FEB710B-DFB4-40C9-B285-4EBDE59FB998");
    EXPECT_EQ(built.Text(L"/p:FDT/fdt:DtmDeviceType/@dtmDevTypeIDVersion"), L"1");
    EXPECT_EQ(built.Text(L"/p:FDT/fdt:DtmDeviceType/fdt:VersionInformation/@name"), L"Wren");

    short address = 0;
    EXPECT_OK(parameter->get_SlaveAddress(&address));
    EXPECT_EQ(address, 7);
    // The flag holds the opposite of the expected value before each getter call, so a getter that
    // returns success without writing is caught.
    VARIANT_BOOL flag = VARIANT_TRUE;
    EXPECT_OK(parameter->get_ReadAccess(&flag));
    EXPECT_EQ(flag, VARIANT_FALSE);
    EXPECT_OK(parameter->get_modifiedInDevice(&flag));
    EXPECT_EQ(flag, VARIANT_TRUE);
    CComBSTR tag;
    EXPECT_OK(parameter->get_DeviceTag(&tag));
    EXPECT_EQ(tag.str(), L"TT-101");
    EXPECT_TRUE(Errors().empty());
}

// Comparing with VARIANT_TRUE (-1) would write "0" for 1 and 2. Testing for non-zero gives "1" for
// both.
TEST_F(HartParameterTest, AddModifiedInDeviceWritesOneForAnyNonZeroNotOnlyAutomationTrue)
{
    auto parameter = Parameter();
    // The rows run in order on one object, so each call must overwrite the attribute the previous
    // one left. The final VARIANT_FALSE shows that a flag set by 2 can be cleared again.
    const std::pair<VARIANT_BOOL, const wchar_t*> cases[] = {
        {VARIANT_TRUE, L"1"}, {VARIANT_FALSE, L"0"}, {1, L"1"}, {2, L"1"}, {VARIANT_FALSE, L"0"}};
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(value);
        EXPECT_OK(parameter->AddModifiedInDevice(value));
        EXPECT_EQ(Checked(Built(parameter)).Text(L"/p:FDT/@fdt:modifiedInDevice"), text);
        // The property reads it as the same truth.
        VARIANT_BOOL read = VARIANT_FALSE;
        EXPECT_OK(parameter->get_modifiedInDevice(&read));
        // Only the truth is compared, so a 2 that went in need not come back as 2.
        EXPECT_EQ(read != VARIANT_FALSE, value != VARIANT_FALSE);
    }
}

// With another root element the two writers succeed and change nothing, while the getter fails
// because it has no value to give.
TEST_F(HartParameterTest, WithoutRootElementTheModifiedFlagIsNoChange)
{
    auto parameter = Parameter(L"<Other/>");
    EXPECT_OK(parameter->put_modifiedInDevice(VARIANT_TRUE));
    EXPECT_OK(parameter->AddModifiedInDevice(VARIANT_TRUE));
    // Compared with an untouched document built the same way, so formatting added by the build
    // cannot cause a difference.
    EXPECT_EQ(Built(parameter), Built(Parameter(L"<Other/>")));
    VARIANT_BOOL flag = VARIANT_TRUE;
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, parameter->get_modifiedInDevice(&flag));
}

TEST_F(HartParameterTest, ChannelReferencesAreCreatedFirstAndReused)
{
    // BusInformation is already in place, so a plain append would put ChannelReferences second and
    // the [1] check below would fail.
    auto parameter =
        Parameter(std::wstring(kParameterOpen) + L"><DtmDevice fdt:tag=''><BusInformation/></DtmDevice></FDT>");
    EXPECT_OK(parameter->AddChannelReference(CComBSTR(L"PV"), CComBSTR(L"FDT_HART"), CComBSTR(L"processValue")));
    EXPECT_OK(parameter->AddChannelReference1_2(CComBSTR(L"SV")));
    const Checked built(Built(parameter));
    EXPECT_EQ(built.Name(L"/p:FDT/p:DtmDevice/*[1]"), L"fdt:ChannelReferences");
    // The second add must find the container made by the first. Both references then share one
    // parent, which is what lets [1] and [2] tell them apart.
    EXPECT_EQ(built.Count(L"//fdt:ChannelReferences"), 1);
    EXPECT_EQ(built.Text(L"//fdt:ChannelReference[1]/@idref"), L"PV");
    EXPECT_EQ(built.Text(L"//fdt:ChannelReference[1]/fdt:ChannelInformation/fdt:BusCategories/"
                         L"fdt:BusCategory/@busCategory"),
              L"FDT_HART");
    EXPECT_EQ(built.Text(L"//fdt:ChannelReference[1]/fdt:ChannelInformation/fdt:ChannelModes/"
                         L"fdt:ChannelMode/@channelMode"),
              L"processValue");
    EXPECT_EQ(built.Text(L"//fdt:ChannelReference[2]/@idref"), L"SV");
    EXPECT_EQ(built.Count(L"//fdt:ChannelReference[2]/*"), 0);
    EXPECT_TRUE(Errors().empty());
}

// A root without DtmDevice leaves nowhere to put the reference. Both members return success all
// the same, so the log is the only sign of the failure.
TEST_F(HartParameterTest, ChannelReferenceWithoutDeviceIsLoggedAndSucceeds)
{
    auto parameter = Parameter(std::wstring(kParameterOpen) + L"/>");
    EXPECT_OK(parameter->AddChannelReference(CComBSTR(L"PV"), CComBSTR(L"FDT_HART"), CComBSTR(L"processValue")));
    EXPECT_OK(parameter->AddChannelReference1_2(CComBSTR(L"PV")));
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 2u);
    for (const auto& error : errors) {
        EXPECT_EQ(error.source, L"DtmParameter");
        // Both entries carry the same text: AddChannelReference1_2 also reports itself as
        // AddChannelReference.
        EXPECT_EQ(error.text, L"Error in AddChannelReference: 91  Object variable or With block variable not set");
    }
}

TEST_F(HartParameterTest, ExportedVariablesAreReadByTheirDataType)
{
    auto parameter = Parameter();
    EXPECT_OK(parameter->AddDtmVariableVariantNumberDataNode(CComBSTR(L"0"), CComBSTR(L"float"), CComBSTR(L"12.5")));
    EXPECT_OK(parameter->AddDtmVariableVariantStringDataNode(CComBSTR(L"1"), CComBSTR(L"ascii"), CComBSTR(L"TAG")));
    EXPECT_OK(parameter->AddDtmVariableVariantEnumeratorVariableNode(CComBSTR(L"2"), CComBSTR(L"enumerator"),
                                                                     CComBSTR(L"3"), CComBSTR(L"degC")));
    // What the frame sends back is read from a document of its own.
    auto read = Parameter(Built(parameter));
    SAFEARRAY* values = nullptr;
    ASSERT_OK(read->GetExportedVariables(&values));
    ASSERT_NE(values, nullptr);
    LONG lower = 0, upper = 0;
    SafeArrayGetLBound(values, 1, &lower);
    SafeArrayGetUBound(values, 1, &upper);
    // The returned array counts from 1, so k runs from 1 to 3 and the expected text is at k - 1.
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 3);
    // Values arrive as strings whatever their data type: the float is the text "12.5". The
    // enumerator takes its place in the array with an empty string, not with its index or display
    // name.
    const wchar_t* expected[] = {L"12.5", L"TAG", L""};
    for (LONG k = 1; k <= 3; ++k) {
        CComVariant value;
        ASSERT_OK(SafeArrayGetElement(values, &k, &value));
        // bstrVal is valid only when the variant holds a BSTR, so the type check has to stop the
        // test.
        ASSERT_EQ(value.vt, VT_BSTR);
        EXPECT_EQ(BstrView(value.bstrVal), expected[k - 1]);
    }
    SafeArrayDestroy(values);
}

TEST_F(HartParameterTest, NoExportedVariablesLeaveTheArrayAsPassed)
{
    auto parameter = Parameter();
    // A real array goes in, so replacing it would show as a changed pointer. It remains the test's
    // own to destroy.
    SAFEARRAY* values = SafeArrayCreateVector(VT_VARIANT, 0, 2);
    SAFEARRAY* const passed = values;
    EXPECT_OK(parameter->GetExportedVariables(&values));
    EXPECT_EQ(values, passed);
    SafeArrayDestroy(values);

    auto noVariables = Parameter(std::wstring(kParameterOpen) + L"><DtmDevice/></FDT>");
    SAFEARRAY* none = nullptr;
    EXPECT_OK(noVariables->GetExportedVariables(&none));
    EXPECT_EQ(none, nullptr);
}

TEST_F(HartParameterTest, ExportedVariableWithoutVariantFails)
{
    // A display variable carries no Variant element, and one such variable fails the whole read.
    auto parameter = Parameter();
    EXPECT_OK(parameter->AddDtmVariableDisplayNode(CComBSTR(L"0"), CComBSTR(L"shown")));
    SAFEARRAY* values = nullptr;
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, parameter->GetExportedVariables(&values));
    // SafeArrayDestroy accepts null, so this holds whether or not an array was handed out.
    SafeArrayDestroy(values);
}

TEST_F(HartParameterTest, EveryAddedVariableIsANewElement)
{
    auto parameter = Parameter();
    EXPECT_OK(parameter->AddDtmVariableVariantNumberDataNode(CComBSTR(L"5"), CComBSTR(L"int"), CComBSTR(L"1")));
    EXPECT_OK(parameter->AddDtmVariableVariantNumberDataNode(CComBSTR(L"5"), CComBSTR(L"int"), CComBSTR(L"2")));
    EXPECT_OK(parameter->AddDtmVariableVariantTimeDataNode(CComBSTR(L"6"), CComBSTR(L"date"), CComBSTR(L"2024-01-31")));
    EXPECT_OK(parameter->AddDtmVariableVariantBinaryVariableNode(CComBSTR(L"7"), CComBSTR(L"binary"), CComBSTR(L"0A")));
    EXPECT_OK(parameter->AddDtmVariableVariantBitEnumeratorVariableNode(CComBSTR(L"8"), CComBSTR(L"bitEnumerator"),
                                                                        CComBSTR(L"4"), CComBSTR(L"bit 2")));
    EXPECT_OK(parameter->AddDtmVariableVariantStructuredVariableNode(
        CComBSTR(L"9"), CComBSTR(L"structured"), CComBSTR(L"FF"), CComBSTR(L"8"), CComBSTR(L"text"), CComBSTR(L"ref")));
    const Checked built(Built(parameter));
    EXPECT_EQ(built.Count(L"//fdt:DtmVariable[@name='5']"), 2);
    // The predicates apply in turn: first the variables named 5, then the second of those, which
    // holds "2".
    EXPECT_EQ(built.Text(L"//fdt:DtmVariable[@name='5'][2]/fdt:Value/fdt:Variant/fdt:NumberData/@number"), L"2");
    EXPECT_EQ(built.Text(L"//fdt:DtmVariable[@name='6']/fdt:Value/fdt:Variant[@dataType='date']/fdt:TimeData/@time"),
              L"2024-01-31");
    EXPECT_EQ(built.Text(L"//fdt:DtmVariable[@name='7']//fdt:BinaryVariable/@binData"), L"0A");
    EXPECT_EQ(built.Text(L"//fdt:DtmVariable[@name='8']//fdt:BitEnumeratorVariable/fdt:BitVariable/"
                         L"fdt:EnumeratorEntry/@name"),
              L"bit 2");
    const wchar_t* structured = L"//fdt:DtmVariable[@name='9']/fdt:Value/fdt:Variant/fdt:StructuredVariable";
    // Child order is checked by position here, as in the two Name checks below: Display must come
    // before DtmVariableReference.
    EXPECT_EQ(built.Name((std::wstring(structured) + L"/*[1]").c_str()), L"fdt:BinaryVariable");
    const std::wstring element = std::wstring(structured) + L"/fdt:StructuredElements/fdt:StructuredElement";
    EXPECT_EQ(built.Text((element + L"/@bitLength").c_str()), L"8");
    EXPECT_EQ(built.Name((element + L"/*[1]").c_str()), L"fdt:Display");
    EXPECT_EQ(built.Name((element + L"/*[2]").c_str()), L"fdt:DtmVariableReference");
}

TEST_F(HartParameterTest, AddDtmVariablesChangesNothing)
{
    auto parameter = Parameter();
    const std::wstring before = Built(parameter);
    SAFEARRAY* names = StringArray({L"a", L"b"});
    EXPECT_OK(parameter->AddDtmVariables(CComBSTR(L"x"), &names));
    SafeArrayDestroy(names);
    EXPECT_EQ(Built(parameter), before);
}

TEST_F(HartParameterTest, MissingElementsFailTheirMembers)
{
    auto parameter = Parameter(Template("DTMParameterInstance1_2.xml"));
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, parameter->AddDtmDevTypeIdandVersion(CComBSTR(L"id"), CComBSTR(L"1")));
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, parameter->put_SlaveAddress(1));
    auto noVariables = Parameter(std::wstring(kParameterOpen) + L"><DtmDevice/></FDT>");
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET,
              noVariables->AddDtmVariableVariantNumberDataNode(CComBSTR(L"0"), CComBSTR(L"int"), CComBSTR(L"1")));
    // These members report a missing element by their result alone, unlike AddChannelReference,
    // which logs it and succeeds.
    EXPECT_TRUE(Errors().empty());
}

TEST_F(HartParameterTest, ChannelReferencesElementIsKeptAcrossASecondParse)
{
    auto parameter = Parameter();
    EXPECT_OK(parameter->AddChannelReference1_2(CComBSTR(L"PV")));
    CComQIPtr<IXmlParser> parser(parameter);
    ASSERT_OK(parser->Parse(CComBSTR(Template("DTMParameterInstance.xml"))));
    // The reference goes to the element of the first document, not into the new one.
    EXPECT_OK(parameter->AddChannelReference1_2(CComBSTR(L"SV")));
    // Build writes the second document, which received neither PV nor SV, so the count is 0.
    EXPECT_EQ(Checked(Built(parameter)).Count(L"//fdt:ChannelReference"), 0);
    EXPECT_TRUE(Errors().empty());
}

}  // namespace
