// The frame's responses read the same whatever prefixes they write for the HART communication
// and the FDT data-types namespaces (attributes keep the prefixes the classes look them up by).
#include "HartXmlTestSupport.h"
#include "hartxml/ConnectResponse.h"
#include "hartxml/DataExchangeResponse.h"

#include <cstdint>
#include <functional>
#include <sstream>

namespace {

using namespace wren::test;

// A response written with markers: "<@Name" and "</@Name" for elements of the communication
// namespace, "<%Name" and "</%Name" for elements of the data-types namespace, and "$ns" for the
// declarations on the document element.
struct Form {
    // Goes into the failure trace beside the label of the response, so a mismatch names the pair
    // of case and form that produced it.
    const char* label;
    const wchar_t* communicationPrefix;  // "" for the default namespace
    // Has no default-namespace variant: Written puts a colon after it whatever it holds, so an
    // empty string here would give element names that begin with a colon.
    const wchar_t* dataTypesPrefix;
};

// The first row is the form that the expected readings were taken from. The other three change one
// prefix, then the other, then both, so a failure in a single row shows which lookup depends on a
// literal prefix.
const Form kForms[] = {
    {"as the templates write them", L"", L"fdt"},
    {"communication namespace under a prefix", L"h", L"fdt"},
    {"data types under another prefix", L"", L"dt"},
    {"both under other prefixes", L"hart", L"types"},
};

// Turns marker text into real XML for one form. With the prefixes "h" and "fdt", "<@FDT $ns>"
// becomes "<h:FDT xmlns:h='...' xmlns:fdt='...'>" and "<%CommunicationData" becomes
// "<fdt:CommunicationData". With an empty communication prefix the same root is written as "<FDT
// xmlns='...'". The text is taken by value because it is edited in place.
std::wstring Written(std::wstring text, const Form& form)
{
    const std::wstring comm = *form.communicationPrefix ? std::wstring(form.communicationPrefix) + L":" : L"";
    const std::wstring data = std::wstring(form.dataTypesPrefix) + L":";
    // The fdt prefix has to be bound in every form, because attributes such as fdt:tag keep it
    // even when the elements use another one. It is added only when the data-types prefix differs
    // from fdt: declaring the same prefix twice on one element is not well-formed XML, and leaving
    // it unbound would make fdt:tag unreadable.
    const std::wstring declarations =
        (*form.communicationPrefix ? L"xmlns:" + std::wstring(form.communicationPrefix) : std::wstring(L"xmlns")) +
        L"='x-schema:FDTHARTCommunicationSchema.xml' xmlns:" + form.dataTypesPrefix +
        L"='x-schema:FDTDataTypesSchema.xml'" +
        (std::wstring(form.dataTypesPrefix) == L"fdt" ? L"" : L" xmlns:fdt='x-schema:FDTDataTypesSchema.xml'");
    const std::pair<std::wstring, std::wstring> replacements[] = {
        {L"</@", L"</" + comm}, {L"<@", L"<" + comm},   {L"</%", L"</" + data},
        {L"<%", L"<" + data},   {L"$ns", declarations},
    };
    // The order of the pairs does not matter, since "<@" does not occur inside "</@" and no
    // replacement contains a marker.
    for (const auto& [marker, replacement] : replacements) {
        // The search goes on behind the inserted text, so a replacement is not scanned again and
        // the loop ends even if a replacement were to contain its own marker.
        for (std::size_t at = text.find(marker); at != std::wstring::npos;
             at = text.find(marker, at + replacement.size())) {
            text.replace(at, marker.size(), replacement);
        }
    }
    return text;
}

// Every reading of a response, results included, as one text. The value is taken by reference
// and shown only once the call has filled it.
std::wstring Shown(const CComBSTR& text) { return text.m_str != nullptr ? text.str() : std::wstring(L"<null>"); }
// Lets numbers, flags and enums through unchanged. A CComBSTR picks the non-template overload
// instead, which keeps a null string ("<null>") apart from an empty one (nothing after the equals
// sign).
template <class T>
const T& Shown(const T& value)
{
    return value;
}

// Writes one line such as "DeviceStatus=64 (0)" or "CommandResponse=0 (800a005b)". The result is
// cast to 32 unsigned bits so that a failure prints as eight hex digits. Without the switch back
// to std::dec, the next value would also come out in hex, and 64 would read as 40.
template <class T>
void Add(std::wostringstream& out, const wchar_t* name, HRESULT hr, const T& value)
{
    out << name << L'=' << Shown(value) << L" (" << std::hex << static_cast<std::uint32_t>(hr) << std::dec << L")\n";
}

// Calls the getters in the order of the lines in the expected text, so adding or moving one means
// editing each data-exchange case. One number and one flag variable serve several getters, which
// makes the output of a failing getter visible too: in the "communication status" case
// CommandResponse must read 0 although the variable held 136 just before.
std::wstring ReadDataExchange(IGenericDtm* logger, const std::wstring& xml)
{
    auto response = Make<_DataExchangeResponse, HartXml::DataExchangeResponse>(logger, xml);
    std::wostringstream out;
    short number = 0;
    Add(out, L"CommandNumber", response->get_CommandNumber(&number), number);
    // Each string getter receives a CComBSTR of its own that is still empty, so no call writes
    // over a string that is already held.
    CComBSTR reference, error;
    Add(out, L"CommunicationReference", response->get_CommunicationReference(&reference), reference);
    Add(out, L"CommunicationError", response->get_CommunicationError(&error), error);
    // VARIANT_TRUE is -1, which is why a set flag appears as -1 in the expected text and not as 1.
    VARIANT_BOOL flag = VARIANT_FALSE;
    Add(out, L"IsBurstFrame", response->get_IsBurstFrame(&flag), flag);
    Add(out, L"IsCommunicationDataAvailable", response->get_IsCommunicationDataAvailable(&flag), flag);
    SAFEARRAY* data = nullptr;
    // Called ahead of Add, unlike the other getters. Bytes(data) is evaluated as an argument, and
    // the order of arguments is unspecified, so within one expression the bytes could be counted
    // before the call had filled the pointer.
    const HRESULT hr = response->get_CommunicationData(&data);
    Add(out, L"CommunicationData", hr, Bytes(data).size());
    // The array handed out belongs to the caller and is freed here once its size has been written.
    SafeArrayDestroy(data);
    Add(out, L"DeviceStatus", response->get_DeviceStatus(&number), number);
    HartStatusResponseType type = HartUnkownResponse;
    Add(out, L"DeviceStatusType", response->get_DeviceStatusType(&type), type);
    Add(out, L"CommunicationStatus", response->get_CommunicationStatus(&number), number);
    Add(out, L"CommandResponse", response->get_CommandResponse(&number), number);
    return out.str();
}

// The counterpart of ReadDataExchange for connect responses. It keeps the same rules: fixed line
// order, shared number and flag variables, and a separate string for each text getter.
std::wstring ReadConnect(IGenericDtm* logger, const std::wstring& xml)
{
    auto response = Make<_ConnectResponse, HartXml::ConnectResponse>(logger, xml);
    std::wostringstream out;
    CComBSTR tag, reference, error, errorTag, descriptor;
    Add(out, L"tag", response->get_tag(&tag), tag);
    short number = 0;
    Add(out, L"PreambleCount", response->get_PreambleCount(&number), number);
    VARIANT_BOOL flag = VARIANT_FALSE;
    Add(out, L"PrimaryMaster", response->get_PrimaryMaster(&flag), flag);
    Add(out, L"CommunicationReference", response->get_CommunicationReference(&reference), reference);
    Add(out, L"ShortAddress", response->get_ShortAddress(&number), number);
    Add(out, L"IsLongAddressSupported", response->get_IsLongAddressSupported(&flag), flag);
    Add(out, L"manufacturerId", response->get_manufacturerId(&number), number);
    Add(out, L"IsCommunicationError", response->get_IsCommunicationError(&flag), flag);
    Add(out, L"CommunicationErrorString", response->get_CommunicationErrorString(&error), error);
    Add(out, L"CommunicationErrorTag", response->get_CommunicationErrorTag(&errorTag), errorTag);
    Add(out, L"CommunicationErrorDescriptor", response->get_CommunicationErrorDescriptor(&descriptor), descriptor);
    return out.str();
}

struct ResponseCase {
    const char* label;
    // Chooses the class that wraps the XML; both readers share this signature so that one loop can
    // drive the two response types.
    std::function<std::wstring(IGenericDtm*, const std::wstring&)> read;
    const wchar_t* written;
    const wchar_t* expected;  // readings of the form the templates use
};

// In the expected texts 800a005b is the result for a value the document does not hold, but not
// each getter fails that way. A missing CommunicationError in a data exchange succeeds with a null
// string, a missing descriptor succeeds with an empty one, and IsCommunicationDataAvailable
// succeeds with 0. In the last case the error sits inside ConnectResponse: it still sets
// IsCommunicationError, while its text and tag are not read. DeviceStatusType is 2 beside a
// CommandResponse and 1 beside a CommunicationStatus.
const ResponseCase kResponses[] = {
    {"command response", ReadDataExchange,
     L"<@FDT $ns><@DataExchangeResponse commandNumber='3' communicationReference='ref-7' burstFrame='1'>"
     L"<%CommunicationData byteArray='0A0B0C'/><@Status deviceStatus='64'><@CommandResponse value='5'/></@Status>"
     L"</@DataExchangeResponse></@FDT>",
     L"CommandNumber=3 (0)\nCommunicationReference=ref-7 (0)\nCommunicationError=<null> (0)\nIsBurstFrame=-1 (0)\n"
     L"IsCommunicationDataAvailable=-1 (0)\nCommunicationData=3 (0)\nDeviceStatus=64 (0)\nDeviceStatusType=2 (0)\n"
     L"CommunicationStatus=0 (800a005b)\nCommandResponse=5 (0)\n"},
    {"communication status", ReadDataExchange,
     L"<@FDT $ns><@DataExchangeResponse commandNumber='1' communicationReference='r'>"
     L"<@Status deviceStatus='0'><@CommunicationStatus value='136'/></@Status></@DataExchangeResponse></@FDT>",
     L"CommandNumber=1 (0)\nCommunicationReference=r (0)\nCommunicationError=<null> (0)\nIsBurstFrame=0 (0)\n"
     L"IsCommunicationDataAvailable=0 (0)\nCommunicationData=0 (800a005b)\nDeviceStatus=0 (0)\n"
     L"DeviceStatusType=1 (0)\nCommunicationStatus=136 (0)\nCommandResponse=0 (800a005b)\n"},
    {"communication error", ReadDataExchange, L"<@FDT $ns><%CommunicationError communicationError='timeout'/></@FDT>",
     L"CommandNumber=0 (800a005b)\nCommunicationReference=<null> (800a005b)\nCommunicationError=timeout (0)\n"
     L"IsBurstFrame=0 (800a005b)\nIsCommunicationDataAvailable=0 (0)\nCommunicationData=0 (800a005b)\n"
     L"DeviceStatus=0 (800a005b)\nDeviceStatusType=0 (800a005b)\nCommunicationStatus=0 (800a005b)\n"
     L"CommandResponse=0 (800a005b)\n"},
    {"connected", ReadConnect,
     L"<@FDT $ns><@ConnectResponse fdt:tag='TT-101' preambleCount='5' primaryMaster='1' "
     L"communicationReference='ref-1'><@ShortAddress shortAddress='2'/><@LongAddress manufacturerId='96' "
     L"deviceTypeId='23327' address1='1' address2='2' address3='3'/></@ConnectResponse></@FDT>",
     L"tag=TT-101 (0)\nPreambleCount=5 (0)\nPrimaryMaster=-1 (0)\nCommunicationReference=ref-1 (0)\n"
     L"ShortAddress=2 (0)\nIsLongAddressSupported=-1 (0)\nmanufacturerId=96 (0)\nIsCommunicationError=0 (0)\n"
     L"CommunicationErrorString=<null> (800a005b)\nCommunicationErrorTag=<null> (800a005b)\n"
     L"CommunicationErrorDescriptor= (0)\n"},
    {"connection refused", ReadConnect,
     L"<@FDT $ns><%CommunicationError communicationError='noConnection' tag='TT' descriptor='no answer'/></@FDT>",
     L"tag=<null> (800a005b)\nPreambleCount=0 (800a005b)\nPrimaryMaster=0 (800a005b)\n"
     L"CommunicationReference=<null> (800a005b)\nShortAddress=0 (800a005b)\nIsLongAddressSupported=0 (0)\n"
     L"manufacturerId=0 (800a005b)\nIsCommunicationError=-1 (0)\nCommunicationErrorString=noConnection (0)\n"
     L"CommunicationErrorTag=TT (0)\nCommunicationErrorDescriptor=no answer (0)\n"},
    {"error nested in the response", ReadConnect,
     L"<@FDT $ns><@ConnectResponse><%CommunicationError communicationError='busy'/></@ConnectResponse></@FDT>",
     L"tag=<null> (800a005b)\nPreambleCount=0 (800a005b)\nPrimaryMaster=0 (800a005b)\n"
     L"CommunicationReference=<null> (800a005b)\nShortAddress=0 (800a005b)\nIsLongAddressSupported=0 (0)\n"
     L"manufacturerId=0 (800a005b)\nIsCommunicationError=-1 (0)\nCommunicationErrorString=<null> (800a005b)\n"
     L"CommunicationErrorTag=<null> (800a005b)\nCommunicationErrorDescriptor= (0)\n"},
};

class PrefixedResponsesTest : public HartXmlTest {};

TEST_F(PrefixedResponsesTest, PrefixedFormsReadTheSameAsTheTemplateForm)
{
    // Six responses in four forms give 24 comparisons, four against each expected text.
    for (const ResponseCase& response : kResponses) {
        for (const Form& form : kForms) {
            SCOPED_TRACE(std::string(response.label) + ", " + form.label);
            const std::wstring xml = Written(response.written, form);
            EXPECT_EQ(response.read(logger, xml), response.expected) << std::string(xml.begin(), xml.end());
        }
    }
    // Checked once after all the readings. Many getters have returned 800a005b by now, so this
    // also demands that an absent value is not reported as an error.
    EXPECT_TRUE(Errors().empty());
}

// A prefix bound to another namespace is not the FDT element of that name.
TEST_F(PrefixedResponsesTest, ElementsOfOtherNamespacesAreNotTakenForTheFdtOnes)
{
    // Here fdt itself is bound to a different namespace, so matching by the literal prefix would
    // find the CommunicationError, and matching by local name alone would find both foreign
    // elements.
    const std::wstring foreign =
        L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='urn:not-fdt' xmlns:o='urn:other'>"
        L"<ConnectResponse><fdt:CommunicationError communicationError='x'/></ConnectResponse>"
        L"<DataExchangeResponse><Status deviceStatus='0'><o:CommandResponse value='1'/></Status>"
        L"</DataExchangeResponse></FDT>";
    // Starts as the opposite of the expected value, so the check cannot pass unless the getter
    // writes its output.
    VARIANT_BOOL isError = VARIANT_TRUE;
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument in two.
    EXPECT_OK((Make<_ConnectResponse, HartXml::ConnectResponse>(logger, foreign)->get_IsCommunicationError(&isError)));
    EXPECT_EQ(isError, VARIANT_FALSE);
    HartStatusResponseType type = HartCommandResponse;
    EXPECT_OK(
        (Make<_DataExchangeResponse, HartXml::DataExchangeResponse>(logger, foreign)->get_DeviceStatusType(&type)));
    // Status and its deviceStatus are present, so the call succeeds; only the kind of the status
    // stays unknown, because the one child belongs to another namespace.
    EXPECT_EQ(type, HartUnkownResponse);
}

}  // namespace
