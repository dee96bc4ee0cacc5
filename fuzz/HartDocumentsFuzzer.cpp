// Every HART communication document class of HartXMLWrenR1: Parse of the frame's text, the
// readers, Build and the changes (DocumentFuzz.h says what is checked).
#include "DocumentFuzz.h"

#include "hartxml/ChannelParameters.h"
#include "hartxml/ConnectRequest.h"
#include "hartxml/ConnectResponse.h"
#include "hartxml/DataExchangeRequest.h"
#include "hartxml/DataExchangeResponse.h"
#include "hartxml/DisconnectRequest.h"
#include "hartxml/DisconnectResponse.h"
#include "hartxml/HartDeviceIdentification.h"
#include "hartxml/HartParameter.h"

#include <cstring>

namespace {

using namespace HartXml;

// A DATE counts days from 30 December 1899 with the time of day as the fraction, so this is noon
// on 15 March 2023. It is fixed, so the date arguments of the ChannelParameters changes do not
// depend on the input.
constexpr DATE kSomeDate = 45000.5;

// A byte array of the argument's characters (low bytes), for the request data.
SAFEARRAY* BytesOf(BSTR text)
{
    // SysStringLen counts embedded zeros and gives 0 for a null BSTR, so such a text becomes an
    // empty array and the loop below is skipped.
    const UINT length = SysStringLen(text);
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, length);
    FUZZ_CHECK(array != nullptr, "array");
    BYTE* data = nullptr;
    FUZZ_CHECK(SUCCEEDED(SafeArrayAccessData(array, reinterpret_cast<void**>(&data))), "array data");
    // Only the low 8 bits survive: a character 0x0141 is stored as 0x41.
    for (UINT i = 0; i < length; ++i) data[i] = static_cast<BYTE>(text[i]);
    // The access holds a lock on the array, and SafeArrayDestroy refuses a locked array, so this
    // must come before the caller releases it.
    static_cast<void>(SafeArrayUnaccessData(array));
    return array;
}

// Gives one VT_I2 element for each character, a character 0xFFFF becoming -1. The caller owns the
// array and must destroy it.
SAFEARRAY* ShortsOf(BSTR text)
{
    const UINT length = SysStringLen(text);
    SAFEARRAY* array = SafeArrayCreateVector(VT_I2, 0, length);
    FUZZ_CHECK(array != nullptr, "array");
    for (LONG i = 0; i < static_cast<LONG>(length); ++i) {
        SHORT value = static_cast<SHORT>(text[i]);
        // SafeArrayPutElement copies the value from its address and locks the array itself, so no
        // access pair is needed here. It takes the index as a LONG pointer, hence the type of the
        // loop counter.
        static_cast<void>(SafeArrayPutElement(array, &i, &value));
    }
    return array;
}

using fuzz::Answers;
using fuzz::Arguments;

void ReadParameter(IUnknown* object, Answers& answers)
{
    FUZZ_DOCUMENT(_HartParameter);
    READ_TEXT(get_StorageState);
    READ_NUMBER(VARIANT_BOOL, get_modifiedInDevice);
    READ_TEXT(get_DataSetState);
    READ_NUMBER(short, get_SlaveAddress);
    READ_NUMBER(VARIANT_BOOL, get_ReadAccess);
    READ_NUMBER(VARIANT_BOOL, get_WriteAccess);
    READ_TEXT(get_DeviceTag);
    READ_TEXT(get_VersionName);
    // Starting from a valid, empty VARIANT array with lower bound 1 means the getter and the
    // recording below never see an uninitialised pointer.
    SAFEARRAY* variables = SafeArrayCreateVector(VT_VARIANT, 1, 0);
    const HRESULT hr = doc->GetExportedVariables(&variables);
    answers.Array("GetExportedVariables", hr, variables);
}

// The input supplies three texts and a number, so methods with more parameters get the texts
// again: the one with four takes a, b, c, a and the one with six takes a, b, c twice.
void ChangeParameter(IUnknown* object, std::uint8_t mask, const Arguments& args)
{
    FUZZ_DOCUMENT(_HartParameter);
    CHANGE(0, put_StorageState(args.a));
    CHANGE(1, put_DeviceTag(args.b));
    CHANGE(2, put_SlaveAddress(args.Number()));
    CHANGE(3, AddChannelReference(args.a, args.b, args.c));
    CHANGE(4, AddDtmVariableVariantNumberDataNode(args.a, args.b, args.c));
    CHANGE(5, AddDtmVariableVariantEnumeratorVariableNode(args.a, args.b, args.c, args.a));
    CHANGE(6, AddDtmVariableVariantStructuredVariableNode(args.a, args.b, args.c, args.a, args.b, args.c));
    CHANGE(7, put_VersionName(args.c));
    // The numbers 0 to 7 are used up above, so the remaining calls share one condition that needs
    // both bits: a mask of 0x31 passes, 0x21 does not. Their results are dropped, so a refused
    // argument does not stop the calls after it.
    if ((mask & 0x11) == 0x11) {
        static_cast<void>(doc->AddDtmVariableDisplayNode(args.b, args.c));
        static_cast<void>(doc->AddDtmVariableVariantStringDataNode(args.c, args.a, args.b));
        static_cast<void>(doc->AddDtmVariableVariantTimeDataNode(args.a, args.b, args.c));
        static_cast<void>(doc->AddDtmVariableVariantBitEnumeratorVariableNode(args.a, args.b, args.c, args.b));
        static_cast<void>(doc->AddDtmVariableVariantBinaryVariableNode(args.a, args.b, args.c));
        static_cast<void>(doc->AddModifiedInDevice(VARIANT_TRUE));
        static_cast<void>(doc->AddDtmDevTypeIdandVersion(args.a, args.b));
        static_cast<void>(doc->AddChannelReference1_2(args.c));
        static_cast<void>(doc->put_DataSetState(args.c));
    }
}

// The class table pairs this with ReadNothing, so no getter answers are recorded for these
// changes.
void ChangeConnectRequest(IUnknown* object, std::uint8_t mask, const Arguments& args)
{
    FUZZ_DOCUMENT(_ConnectRequest);
    CHANGE(0, put_tag(args.a));
    CHANGE(1, put_ShortAddress(args.Number()));
    // Only the first part of the address varies with the input; the other four are constants.
    CHANGE(2, LongAddress(args.Number(), 2, 3, 4, 5));
}

void ReadConnectResponse(IUnknown* object, Answers& answers)
{
    FUZZ_DOCUMENT(_ConnectResponse);
    READ_TEXT(get_tag);
    READ_NUMBER(short, get_PreambleCount);
    READ_NUMBER(VARIANT_BOOL, get_PrimaryMaster);
    READ_TEXT(get_CommunicationReference);
    READ_NUMBER(short, get_ShortAddress);
    READ_NUMBER(VARIANT_BOOL, get_IsLongAddressSupported);
    READ_NUMBER(short, get_manufacturerId);
    READ_NUMBER(short, get_deviceTypeId);
    READ_NUMBER(short, get_address1);
    READ_NUMBER(short, get_address2);
    READ_NUMBER(short, get_address3);
    READ_NUMBER(VARIANT_BOOL, get_IsCommunicationError);
    READ_TEXT(get_CommunicationErrorString);
    READ_TEXT(get_CommunicationErrorTag);
    READ_TEXT(get_CommunicationErrorDescriptor);
    READ_ARRAY(get_CommunicationErrorData);
}

void ChangeDisconnectRequest(IUnknown* object, std::uint8_t mask, const Arguments& args)
{
    FUZZ_DOCUMENT(_DisconnectRequest);
    CHANGE(0, put_CommunicationReference(args.a));
}

void ReadDisconnectResponse(IUnknown* object, Answers& answers)
{
    FUZZ_DOCUMENT(_DisconnectResponse);
    READ_TEXT(get_CommunicationReference);
}

void ChangeExchangeRequest(IUnknown* object, std::uint8_t mask, const Arguments& args)
{
    FUZZ_DOCUMENT(_DataExchangeRequest);
    CHANGE(0, put_CommandNumber(args.Number()));
    CHANGE(1, put_CommunicationReference(args.b));
    // Written out because the array has to be created before the call and destroyed after it.
    if ((mask & 4) != 0) {
        SAFEARRAY* data = BytesOf(args.c);
        static_cast<void>(doc->put_CommunicationData(&data));
        // Runs whether or not the setter succeeded, so the array is released in both cases.
        static_cast<void>(SafeArrayDestroy(data));
    }
}

void ReadExchangeResponse(IUnknown* object, Answers& answers)
{
    FUZZ_DOCUMENT(_DataExchangeResponse);
    READ_NUMBER(short, get_CommandNumber);
    READ_TEXT(get_CommunicationReference);
    READ_TEXT(get_CommunicationError);
    READ_NUMBER(VARIANT_BOOL, get_IsBurstFrame);
    READ_ARRAY(get_CommunicationData);
    READ_NUMBER(VARIANT_BOOL, get_IsCommunicationDataAvailable);
    READ_NUMBER(short, get_DeviceStatus);
    READ_NUMBER(HartStatusResponseType, get_DeviceStatusType);
    READ_NUMBER(short, get_CommunicationStatus);
    READ_NUMBER(short, get_CommandResponse);
}

void ReadChannel(IUnknown* object, Answers& answers)
{
    FUZZ_DOCUMENT(_ChannelParameters);
    // An out parameter needs an empty CComBSTR, so each text has its own variable, which frees its
    // string when the function ends.
    CComBSTR tag, id, datatype, signal;
    VARIANT_BOOL isProtected = VARIANT_FALSE;
    short length = 0;
    const HRESULT hr = doc->GetFDTChannel(&tag, &id, &isProtected, &datatype, &length, &signal);
    // One call fills six values, so each is recorded with the same HRESULT. The flag and the
    // length start from fixed values, which keeps the answers defined if the call fails.
    answers.Text("GetFDTChannel", hr, tag);
    answers.Text("id", hr, id);
    // VARIANT_TRUE is recorded as -1, not 1.
    answers.Add("protected", hr, std::to_string(isProtected));
    answers.Text("datatype", hr, datatype);
    answers.Add("length", hr, std::to_string(length));
    answers.Text("signal", hr, signal);
    CComBSTR name, vendor, version;
    DATE date = 0;
    const HRESULT info = doc->GetVersionInformation(&name, &vendor, &version, &date);
    answers.Text("GetVersionInformation", info, name);
    answers.Text("vendor", info, vendor);
    answers.Text("version", info, version);
    // std::to_string writes six decimals, 45000.5 as 45000.500000, so dates less than about 0.04
    // seconds apart can give the same answer.
    answers.Add("date", info, std::to_string(date));
}

void ChangeChannel(IUnknown* object, std::uint8_t mask, const Arguments& args)
{
    FUZZ_DOCUMENT(_ChannelParameters);
    CHANGE(0, put_VendorInfo(args.a, args.b, args.c, kSomeDate));
    CHANGE(1, SetFDTChannel(args.a, args.b, VARIANT_TRUE, args.c, args.Number(), args.a));
    CHANGE(2, AddDummyFDTRanges());
    CHANGE(3, put_BasicChannel(args.a, args.c));
    // Takes the three texts in the reverse order of put_VendorInfo above, so the two calls
    // normally carry different values.
    CHANGE(4, SetVersionInformation(args.c, args.b, args.a, kSomeDate));
    CHANGE(5, SetSemanticInformation(args.a, args.b));
    CHANGE(6, SetParameterAddress(args.c, args.Number(), 3));
    if ((mask & 0x80) != 0) {
        // Counts from the input, which need not match the arrays.
        SAFEARRAY* references = ShortsOf(args.a);
        SAFEARRAY* responses = ShortsOf(args.b);
        const auto count = static_cast<short>(args.a.Length());
        static_cast<void>(doc->SetReadCommand(args.Number(), count, &references));
        // The response count is the length of b plus 0 to 3 from the low two bits of c's length:
        // with 5 and 6 characters it is 5 + 2 = 7, while the responses array holds 5 elements.
        static_cast<void>(doc->SetWriteCommand(args.Number(), count, &references,
                                               static_cast<short>(args.b.Length() + (args.c.Length() & 3)),
                                               &responses));
        // The read and the write command share the references array, so it is released only after
        // both calls.
        static_cast<void>(SafeArrayDestroy(references));
        static_cast<void>(SafeArrayDestroy(responses));
    }
}

void ReadIdentification(IUnknown* object, Answers& answers)
{
    FUZZ_DOCUMENT(_HartDeviceIdentification);
    READ_NUMBER(VARIANT_BOOL, IsParseError);
}

// Fills the reader column for the request classes, which keeps the entry callable; it records no
// answers.
void ReadNothing(IUnknown*, Answers&) {}

// The classes in the order of the module's class table. The last column is false for the
// classes whose Parse takes their template apart or whose Build changes the document.
const fuzz::DocumentClass kClasses[] = {
    {"HartParameter", &HartParameter::CreateInstance, ReadParameter, ChangeParameter},
    {"ConnectRequest", &ConnectRequest::CreateInstance, ReadNothing, ChangeConnectRequest},
    {"ConnectResponse", &ConnectResponse::CreateInstance, ReadConnectResponse, nullptr},
    {"DisconnectRequest", &DisconnectRequest::CreateInstance, ReadNothing, ChangeDisconnectRequest},
    {"DisconnectResponse", &DisconnectResponse::CreateInstance, ReadDisconnectResponse, nullptr},
    {"DataExchangeRequest", &DataExchangeRequest::CreateInstance, ReadNothing, ChangeExchangeRequest, false},
    {"DataExchangeResponse", &DataExchangeResponse::CreateInstance, ReadExchangeResponse, nullptr},
    {"ChannelParameters", &ChannelParameters::CreateInstance, ReadChannel, ChangeChannel, false},
    {"HartDeviceIdentification", &HartDeviceIdentification::CreateInstance, ReadIdentification, nullptr},
};

}  // namespace

FUZZ_TARGET_SETUP

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::RunDocument(kClasses, std::size(kClasses), data, size);
    // libFuzzer expects 0 here; a finding is not reported through the return value.
    return 0;
}
