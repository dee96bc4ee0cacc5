// The templates of the data folder hold every element and attribute that the DTM's HART layer
// writes into them, for FDT 1.2.1 frames and for FDT 1.2 frames.
#include "HartXmlTestSupport.h"
#include "hartxml/ChannelParameters.h"
#include "hartxml/HartParameter.h"

namespace {

using namespace wren::test;

class TemplatesTest : public HartXmlTest {};

// Fills each channel template through the setters, then parses the built text again and counts
// elements by path. A setter that succeeds but puts its element in the wrong place is caught by
// the counts.
TEST_F(TemplatesTest, ChannelParameterTemplatesTakeTheChannelsSetters)
{
    struct Case {
        const char* file;
        bool semanticInformation;  // FDT 1.2.1 only
    };
    for (const Case& c : {Case{"ChannelParameter.xml", true}, Case{"ChannelParameter1_2.xml", false}}) {
        SCOPED_TRACE(c.file);
        auto channel = Make<_ChannelParameters, HartXml::ChannelParameters>(logger, Template(c.file));
        // A fatal check, because the calls below would go through a null pointer.
        ASSERT_TRUE(channel);
        EXPECT_OK(
            channel->SetVersionInformation(CComBSTR(L"TT-101"), CComBSTR(L"Pellimore"), CComBSTR(L"1.0"), 45000.0));
        EXPECT_OK(channel->SetFDTChannel(CComBSTR(L"PV"), CComBSTR(L"PV"), VARIANT_FALSE, CComBSTR(L"float"), 32,
                                         CComBSTR(L"input")));
        if (c.semanticInformation) {
            EXPECT_OK(channel->SetSemanticInformation(CComBSTR(L"FDT_HART"), CComBSTR(L"PV")));
        }
        // One array with one entry serves the read command and both lists of the write command. It
        // is passed by address but stays owned by the test, which destroys it once after the last
        // call. The single entry is also why the counts below expect exactly one ChannelReference.
        SAFEARRAY* references = StringArray({L"PV"});
        EXPECT_OK(channel->SetReadCommand(1, 1, &references));
        EXPECT_OK(channel->SetWriteCommand(35, 1, &references, 1, &references));
        SafeArrayDestroy(references);
        EXPECT_TRUE(Errors().empty());

        const Checked built(Built(channel));
        EXPECT_EQ(built.Count(L"/c:FDT/c:FDTChannel/c:ReadCommand/c:Reply/fdt:ChannelReference"), 1);
        EXPECT_EQ(built.Count(L"/c:FDT/c:FDTChannel/c:WriteCommand/c:Request/fdt:ChannelReference"), 1);
        // For the 1.2 file the setter was not called, so a count of 0 shows that the template
        // brings no such element of its own.
        EXPECT_EQ(built.Count(L"/c:FDT/c:FDTChannel/fdt:SemanticInformation"), c.semanticInformation ? 1 : 0);
    }
}

// Runs one sequence of setters on both parameter templates, with a branch for what differs. Both
// branches add exactly one channel reference, so the count after them is the same for either
// version.
TEST_F(TemplatesTest, ParameterTemplatesTakeTheParameterSetters)
{
    struct Case {
        const char* file;
        bool fdt121;  // slave address, modified-in-device flag, device type id, channel information
    };
    for (const Case& c : {Case{"DTMParameterInstance.xml", true}, Case{"DTMParameterInstance1_2.xml", false}}) {
        SCOPED_TRACE(c.file);
        auto parameter = Make<_HartParameter, HartXml::HartParameter>(logger, Template(c.file));
        ASSERT_TRUE(parameter);
        if (c.fdt121) {
            EXPECT_OK(parameter->put_SlaveAddress(3));
            EXPECT_OK(parameter->AddModifiedInDevice(VARIANT_FALSE));
            EXPECT_OK(parameter->AddDtmDevTypeIdandVersion(CComBSTR(L"id"), CComBSTR(L"1")));
            EXPECT_OK(parameter->AddChannelReference(CComBSTR(L"PV"), CComBSTR(L"036D1498-387B-11D4-86E1-00E0987270B9"),
                                                     CComBSTR(L"processValue")));
        } else {
            EXPECT_OK(parameter->AddChannelReference1_2(CComBSTR(L"PV")));
        }
        EXPECT_OK(parameter->put_DeviceTag(CComBSTR(L"TT-101")));
        EXPECT_OK(parameter->put_StorageState(CComBSTR(L"transient")));
        EXPECT_OK(parameter->put_DataSetState(CComBSTR(L"validModified")));
        // The three nodes carry different first arguments, "0", "1" and "2", and each adds its own
        // DtmVariable, which gives the 3 counted below.
        EXPECT_OK(parameter->AddDtmVariableVariantNumberDataNode(CComBSTR(L"0"), CComBSTR(L"float"), CComBSTR(L"1.5")));
        EXPECT_OK(parameter->AddDtmVariableVariantStringDataNode(CComBSTR(L"1"), CComBSTR(L"ascii"), CComBSTR(L"x")));
        EXPECT_OK(parameter->AddDtmVariableVariantTimeDataNode(CComBSTR(L"2"), CComBSTR(L"date"), CComBSTR(L"d")));
        EXPECT_TRUE(Errors().empty());

        const Checked built(Built(parameter));
        EXPECT_EQ(built.Count(L"/p:FDT/p:DtmDevice/fdt:ChannelReferences/fdt:ChannelReference"), 1);
        EXPECT_EQ(built.Count(L"/p:FDT/p:DtmDevice/p:ExportedVariables/fdt:DtmVariables/fdt:DtmVariable"), 3);
    }
}

// Covers three stages for each file: the bare template, the document after the setters, and the
// built text parsed anew. Unlike the test above, it calls both channel reference setters on both
// templates, since either result has to satisfy the schemas.
TEST_F(TemplatesTest, ParameterTemplatesAndWhatTheSettersMakeOfThemValidate)
{
    // Against our own parameter and data-types schemas: the class validates on parse.
    CComPtr<IXMLDOMSchemaCollection> schemas = FdtSchemas();
    for (const char* file : {"DTMParameterInstance.xml", "DTMParameterInstance1_2.xml"}) {
        SCOPED_TRACE(file);
        auto parameter = Make<_HartParameter, HartXml::HartParameter>(logger, Template(file), schemas);
        ASSERT_TRUE(parameter);
        // Looked at before any setter runs, so that a faulty template is told apart from a setter
        // that adds something the schema does not allow.
        EXPECT_TRUE(Errors().empty()) << "the template validates";
        EXPECT_OK(parameter->AddChannelReference(CComBSTR(L"PV"), CComBSTR(L"036D1498-387B-11D4-86E1-00E0987270B9"),
                                                 CComBSTR(L"processValue")));
        EXPECT_OK(parameter->AddChannelReference1_2(CComBSTR(L"SV")));
        EXPECT_OK(parameter->AddModifiedInDevice(VARIANT_TRUE));
        EXPECT_OK(parameter->put_DeviceTag(CComBSTR(L"TT-101")));
        EXPECT_OK(parameter->AddDtmVariableDisplayNode(CComBSTR(L"0"), CComBSTR(L"shown")));
        EXPECT_OK(parameter->AddDtmVariableVariantNumberDataNode(CComBSTR(L"1"), CComBSTR(L"float"), CComBSTR(L"1.5")));
        EXPECT_OK(parameter->AddDtmVariableVariantEnumeratorVariableNode(CComBSTR(L"2"), CComBSTR(L"enumerator"),
                                                                         CComBSTR(L"1"), CComBSTR(L"on")));
        EXPECT_OK(parameter->AddDtmVariableVariantStructuredVariableNode(
            CComBSTR(L"3"), CComBSTR(L"structured"), CComBSTR(L"0A"), CComBSTR(L"8"), CComBSTR(L"x"), CComBSTR(L"r")));
        // The built text, parsed again with the schemas, validates.
        auto reparsed = Make<_HartParameter, HartXml::HartParameter>(logger, Built(parameter), schemas);
        // Setting values does not show that the result is valid; the second parse with the schemas
        // does, and its complaints would appear here.
        EXPECT_TRUE(Errors().empty());
        // Begins as false while true was stored, so the value read back must come from the
        // reparsed text.
        VARIANT_BOOL modified = VARIANT_FALSE;
        EXPECT_OK(reparsed->get_modifiedInDevice(&modified));
        EXPECT_EQ(modified, VARIANT_TRUE);
    }
    // A parameter document the schema rejects does not load.
    std::wstring wrongType = Template("DTMParameterInstance.xml");
    const std::wstring_view address = L"slaveAddress=\"0\"";
    // The search text must match the template exactly, quotes and value included. If it is not
    // found, replace gets npos as its position and throws std::out_of_range. The new value 300
    // lies outside ui1, an unsigned byte that ends at 255.
    wrongType.replace(wrongType.find(address), address.size(), L"slaveAddress=\"300\"");
    Make<_HartParameter, HartXml::HartParameter>(logger, wrongType, schemas);
    // Exactly one error is expected because the loop above left none behind. The check is fatal
    // since the next line reads element 0.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].text.find(L"ui1"), std::wstring::npos);
}

// Calls no setter: it parses the raw templates and looks for the elements and attributes that have
// to be there already for a value to be put in.
TEST_F(TemplatesTest, RequestTemplatesTakeTheirSetters)
{
    // Read back as the frame would get them.
    const Checked connect(Template("ConnectRequest.xml"));
    EXPECT_EQ(connect.Count(L"/x:FDT/x:ConnectRequest[@fdt:tag]/x:ShortAddress[@shortAddress]"), 1);
    const Checked disconnect(Template("DisconnectRequest.xml"));
    EXPECT_EQ(disconnect.Count(L"/x:FDT/x:DisconnectRequest[@communicationReference]"), 1);
    const Checked exchange(Template("DataExchangeRequest.xml"));
    // The step "*[1]" takes the first child element whatever its name, and the self test then
    // requires it to be CommunicationData, so another element placed ahead of it makes the count
    // 0.
    EXPECT_EQ(exchange.Count(L"/x:FDT/x:DataExchangeRequest[@commandNumber][@communicationReference]"
                             L"/*[1][self::fdt:CommunicationData][@byteArray]"),
              1);
}

}  // namespace
