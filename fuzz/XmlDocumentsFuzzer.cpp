// Every FDT document class of GenericDtmWrenR1: Parse of the frame's text, the readers, Build and
// the changes (DocumentFuzz.h says what is checked).
#include "DocumentFuzz.h"

#include "xmldocs/AuditTrial.h"
#include "xmldocs/BasicChannelParameters.h"
#include "xmldocs/DTMFunctionCall.h"
#include "xmldocs/DTMGetFunctions.h"
#include "xmldocs/DeviceStatus.h"
#include "xmldocs/DeviceType.h"
#include "xmldocs/DtmDocument.h"
#include "xmldocs/DtmFunctions.h"
#include "xmldocs/DtmInformation.h"
#include "xmldocs/DtmMenu.h"
#include "xmldocs/FDTUserMessage.h"
#include "xmldocs/FrameInformation.h"
#include "xmldocs/OnlineCompare.h"
#include "xmldocs/ParentInformation.h"
#include "xmldocs/SingleDevReadRequest.h"
#include "xmldocs/SingleDevReadResponse.h"
#include "xmldocs/SingleDevWriteRequest.h"
#include "xmldocs/SingleDevWriteResponse.h"
#include "xmldocs/SingleDeviceData.h"
#include "xmldocs/SystemGuiLabel.h"
#include "xmldocs/UserInformation.h"

namespace {

using fuzz::Answers;
using fuzz::Arguments;

// Drives the FDT document classes through one table, kClasses, whose rows pair a class's creator
// with a reader, a changer or nullptr, and a flag. The entry point hands the table and the raw
// bytes to fuzz::RunDocument, so the order of creating, parsing, reading and changing is decided
// there. Readers put what the getters return into Answers, mostly through the READ_ macros;
// changers pass the input's texts a, b and c and its number to the setters, mostly through
// numbered CHANGE steps. Both reach the object through the doc pointer that FUZZ_DOCUMENT provides
// for the named interface. The functions keep nothing between calls, and the date and the table
// they share are constant.
constexpr DATE kSomeDate = 45000.5;

// The type given to READ_NUMBER has to be the one the getter writes through its pointer, here
// short.
void ReadFunctionCall(IUnknown* object, Answers& answers)
{
    FUZZ_DOCUMENT(_DTMFunctionCall);
    READ_NUMBER(short, get_functionID);
}

void ChangeFunctionCall(IUnknown* object, std::uint8_t mask, const Arguments& args)
{
    FUZZ_DOCUMENT(_DTMFunctionCall);
    CHANGE(0, put_functionID(args.Number()));
}

// This class has no changer in kClasses, so the getters are called only on what Parse and Build
// leave behind.
void ReadUserInformation(IUnknown* object, Answers& answers)
{
    FUZZ_DOCUMENT(_UserInformation);
    READ_TEXT(get_ProjectName);
    READ_TEXT(get_UserName);
    READ_TEXT(get_UserLevel);
    READ_TEXT(get_LoginLocation);
    READ_TEXT(get_SessionDescription);
    READ_NUMBER(VARIANT_BOOL, get_Administrator);
    READ_NUMBER(VARIANT_BOOL, get_OEMService);
}

// The getters differ in their out types: VARIANT_BOOL and short take 16 bits, LONG 32 and DATE 64.
// A getter whose type changes in the interface needs the same change here.
void ReadDtmInformation(IUnknown* object, Answers& answers)
{
    FUZZ_DOCUMENT(_DtmInformation);
    READ_TEXT(get_ImagePath);
    READ_TEXT(get_dtmname);
    READ_TEXT(get_vendorname);
    READ_TEXT(get_dtmversion);
    READ_NUMBER(DATE, get_dtmdate);
    READ_NUMBER(short, get_FdtVersionMajor);
    READ_NUMBER(short, get_FdtVersionMinor);
    READ_TEXT(get_DeviceTypeInformation);
    READ_NUMBER(VARIANT_BOOL, get_readAccess);
    READ_NUMBER(LONG, get_ManufacturerId);
    READ_NUMBER(LONG, get_deviceTypeId);
    READ_TEXT(get_ClassificationId);
    READ_NUMBER(VARIANT_BOOL, get_writeAccess);
}

// The eight steps use the numbers 0 to 7, as many as a std::uint8_t mask has bits, so the
// attribute calls at the end have no number of their own and depend on a pair of bits instead.
void ChangeDtmInformation(IUnknown* object, std::uint8_t mask, const Arguments& args)
{
    FUZZ_DOCUMENT(_DtmInformation);
    CHANGE(0, put_dtmname(args.a));
    CHANGE(1, put_dtmdate(kSomeDate));
    CHANGE(2, put_FdtVersionMajor(args.Number()));
    CHANGE(3, put_DeviceTypeInformation(args.b));
    CHANGE(4, AddReleaseAndBuildInfo(args.a, args.b));
    CHANGE(5, AddDtmDevTypeIdandVersion(args.b, args.c));
    CHANGE(6, put_ImagePath(args.c));
    CHANGE(7, put_ManufacturerId(args.Number()));
    // Both the lowest and the highest bit must be set: a mask of 0x81 or 0xFF gets in, 0x80 or
    // 0x01 does not.
    if ((mask & 0x81) == 0x81) {  // an XPath and an attribute name from the input
        CComBSTR value;
        // The HRESULT is dropped on purpose, as an arbitrary XPath may well be refused. The read
        // comes before the write, so it sees the attribute as the steps above left it.
        static_cast<void>(doc->GetAttribueValue(args.a, args.b, &value));
        CComVariant result;
        static_cast<void>(doc->SetAttribueValue(args.a, args.b, CComVariant(args.c), &result));
    }
}

// Three texts have to fill up to nine parameters, so they repeat in the order a, b, c. In the
// widest call the first, fourth and seventh parameters are therefore the same text.
void ChangeDtmDocument(IUnknown* object, std::uint8_t mask, const Arguments& args)
{
    FUZZ_DOCUMENT(_DtmDocument);
    CHANGE(0, IGenericDtmDocument_AddGroup(args.a));
    CHANGE(1, IGenericDtmDocument_AddVariable(args.a, args.b, args.c, args.a, args.b));
    CHANGE(2, IGenericDtmDocument_AddVariableWithUnitAndRange(args.a, args.b, args.c, args.a, args.b, args.c, args.a,
                                                              args.b, args.c));
    CHANGE(3, IGenericDtmDocument_SetDate(args.b));
    CHANGE(4, IGenericDtmDocument_SetMainGroupImage(args.a, args.c));
    CHANGE(5, IGenericDtmDocument_SetTitle(args.c));
    CHANGE(6, IGenericDtmDocument_AddVariableWithRange(args.a, args.b, args.c, args.a, args.b, args.c, args.a));
    CHANGE(7, IGenericDtmDocument_SetDeviceTypeInformation(args.b));
}

// These two getters return arrays, not single values, hence READ_ARRAY.
void ReadDeviceType(IUnknown* object, Answers& answers)
{
    FUZZ_DOCUMENT(_DeviceType);
    READ_ARRAY(get_BusCategory);
    READ_ARRAY(get_Language);
}

void ChangeAuditTrial(IUnknown* object, std::uint8_t mask, const Arguments& args)
{
    FUZZ_DOCUMENT(_AuditTrial);
    CHANGE(0, VariableEvent(args.a, args.b, args.c));
    CHANGE(1, FunctionEvent(args.c));
}

// The last two steps call the same setter. One takes its first argument from the input, the other
// fixes it at 0, so that 0 is tried whatever number the input gives. If that number is 0 too, both
// calls pass the same first argument with different texts.
void ChangeDeviceStatus(IUnknown* object, std::uint8_t mask, const Arguments& args)
{
    FUZZ_DOCUMENT(_DeviceStatus);
    CHANGE(0, put_StatusFlag(args.a));
    CHANGE(1, put_DeviceInitiatedCommunication(args.b));
    CHANGE(2, put_StatusEntry(args.Number(), args.b, args.c));
    CHANGE(3, put_StatusEntry(0, args.c, args.a));
}

void ChangeOnlineCompare(IUnknown* object, std::uint8_t mask, const Arguments& args)
{
    FUZZ_DOCUMENT(_OnlineCompare);
    CHANGE(0, put_StatusFlag(args.a));
    CHANGE(1, put_DeviceInitiatedCommunication(args.b));
    CHANGE(2, put_StatusEntry(args.Number(), args.b, args.c));
    CHANGE(3, put_communicationError(args.a, args.c));
}

void ChangeDtmFunctions(IUnknown* object, std::uint8_t mask, const Arguments& args)
{
    FUZZ_DOCUMENT(_DtmFunctions);
    CHANGE(0, put_AddDocument(args.a, args.b, args.c, args.a));
}

void ReadUserMessage(IUnknown* object, Answers& answers)
{
    FUZZ_DOCUMENT(_FDTUserMessage);
    READ_TEXT(get_ResultMessage);
    READ_TEXT(get_MessageType);
    READ_TEXT(get_MessageButtons);
    READ_TEXT(get_MessageDefault);
    READ_TEXT(get_Title);
}

// AddTextLine has two steps so that one pass can add two lines with different texts, b before c.
void ChangeUserMessage(IUnknown* object, std::uint8_t mask, const Arguments& args)
{
    FUZZ_DOCUMENT(_FDTUserMessage);
    CHANGE(0, put_MessageType(args.a));
    CHANGE(1, put_MessageButtons(args.b));
    CHANGE(2, put_MessageDefault(args.c));
    CHANGE(3, put_Title(args.a));
    CHANGE(4, AddTextLine(args.b));
    CHANGE(5, AddTextLine(args.c));
}

void ReadGetFunctions(IUnknown* object, Answers& answers)
{
    FUZZ_DOCUMENT(_DTMGetFunctions);
    READ_TEXT(get_OperationPhase);
}

// Of the ten arguments only the 1 and the 0 in the middle are fixed; the rest come from the input,
// with the texts repeated.
void ChangeDeviceData(IUnknown* object, std::uint8_t mask, const Arguments& args)
{
    FUZZ_DOCUMENT(_SingleDeviceData);
    CHANGE(0, AddDtmItemInfo(args.Number(), args.a, args.b, args.c, args.a, 1, 0, args.b, args.c, args.a));
}

// IsPrintIsEnabled takes an argument, so READ_TEXT and READ_NUMBER do not fit and the answer is
// added by hand. Readers get no input texts, which is why the argument is a constant here;
// ChangeMenu makes the same call with a text from the input.
void ReadMenu(IUnknown* object, Answers& answers)
{
    FUZZ_DOCUMENT(_DtmMenu);
    // Set beforehand so that a failed call which writes nothing still records a defined value.
    // VARIANT_BOOL is a short, so the recorded text is "0" for VARIANT_FALSE and "-1" for
    // VARIANT_TRUE.
    VARIANT_BOOL printable = VARIANT_FALSE;
    const HRESULT hr = doc->IsPrintIsEnabled(CComBSTR(L"1"), &printable);
    answers.Add("IsPrintIsEnabled", hr, std::to_string(printable));
}

// This is a query placed in the changer column because changers are the functions that receive
// Arguments. The mask is unnamed as the call is made on every pass, and its result is not
// recorded.
void ChangeMenu(IUnknown* object, std::uint8_t, const Arguments& args)
{
    FUZZ_DOCUMENT(_DtmMenu);
    VARIANT_BOOL printable = VARIANT_FALSE;
    static_cast<void>(doc->IsPrintIsEnabled(args.a, &printable));
}

// Serves both _ParentInformation and _FrameInformation, which offer the same four getters. An
// interface used here must have them all, each writing a short.
template <class Interface>
void ReadFdtVersion(IUnknown* object, Answers& answers)
{
    FUZZ_DOCUMENT(Interface);
    READ_NUMBER(short, get_MajorVersion);
    READ_NUMBER(short, get_MinorVersion);
    READ_NUMBER(short, get_ReleaseVersion);
    READ_NUMBER(short, get_BuildVersion);
}

void ReadGuiLabel(IUnknown* object, Answers& answers)
{
    FUZZ_DOCUMENT(_SystemGuiLabel);
    READ_TEXT(get_GuiLabel);
}

// Serves the read and the write response. The first argument is the input's number in the plain
// call but a fixed 1 and 2 in the two error calls, so a pass that makes all three uses different
// values unless the input's number is 1 or 2.
template <class Interface>
void ChangeResponse(IUnknown* object, std::uint8_t mask, const Arguments& args)
{
    FUZZ_DOCUMENT(Interface);
    CHANGE(0, AddDtmItemInfo(args.Number(), args.a, args.b, args.c, args.a));
    CHANGE(1, AddDtmItemInfoWithComError(1, args.a, args.b, args.c, args.a));
    CHANGE(2, AddDtmItemInfoWithError(2, args.a, args.b, args.c));
}

// One call fills several outputs here, so they are recorded one by one, each with the HRESULT of
// the call that produced it.
void ReadBasicChannel(IUnknown* object, Answers& answers)
{
    FUZZ_DOCUMENT(_BasicChannelParameters);
    CComBSTR name, vendor, version;
    // The zero gives a failed call that leaves the date alone a defined answer, "0.000000".
    DATE date = 0;
    const HRESULT hr = doc->GetVersionInformation(&name, &vendor, &version, &date);
    answers.Text("GetVersionInformation", hr, name);
    answers.Text("vendor", hr, vendor);
    answers.Text("version", hr, version);
    answers.Add("date", hr, std::to_string(date));
    CComBSTR tag, id;
    const HRESULT channel = doc->GetBasicChannel(&tag, &id);
    answers.Text("GetBasicChannel", channel, tag);
    answers.Text("id", channel, id);
    READ_TEXT(get_GatewayBusCategory);
}

void ChangeBasicChannel(IUnknown* object, std::uint8_t mask, const Arguments& args)
{
    FUZZ_DOCUMENT(_BasicChannelParameters);
    // The date is constant because Arguments supplies texts and a number; its fraction of .5 means
    // noon, so a time of day is written as well.
    CHANGE(0, SetVersionInformation(args.a, args.b, args.c, kSomeDate));
    CHANGE(1, SetBasicChannel(args.a, args.b));
    CHANGE(2, put_GatewayBusCategory(args.c));
}

void ReadReadRequest(IUnknown* object, Answers& answers)
{
    FUZZ_DOCUMENT(_SingleDevReadRequest);
    READ_ARRAY(GetDtmItemSelectionList);
}

void ReadWriteRequest(IUnknown* object, Answers& answers)
{
    FUZZ_DOCUMENT(_SingleDevWriteRequest);
    short count = 0;
    const HRESULT hr = doc->GetItemListSize(&count);
    answers.Add("GetItemListSize", hr, std::to_string(count));
    // Starts one below the first index and ends at count itself, so both ends of the list are
    // overstepped by one. A count of 2 gives -1, 0, 1 and 2; an empty list still gives -1 and 0. A
    // failed GetItemListSize skips the loop, and the cap of 64 allows at most 65 passes however
    // large the count is.
    for (short i = -1; SUCCEEDED(hr) && i <= count && i < 64; ++i) {
        // The methods take the index by pointer, so they get a copy: a callee that wrote to it
        // could not disturb the loop, and the check below would notice.
        short index = i;
        short id = 0;
        const HRESULT idHr = doc->GetItemID(&index, &id);
        FUZZ_CHECK(index == i, "GetItemID changed its index");
        answers.Add("GetItemID", idHr, std::to_string(id));
        CComVariant value;
        // Asked even when GetItemID failed, so that the value lookup meets the outlying indexes
        // too.
        const HRESULT valueHr = doc->GetItemValue(&index, &value);
        answers.Add("GetItemValue", valueHr, fuzz::Describe(value));
    }
}

// ParseRequestData takes no arguments, so the input decides only whether it is called.
void ChangeWriteRequest(IUnknown* object, std::uint8_t mask, const Arguments&)
{
    FUZZ_DOCUMENT(_SingleDevWriteRequest);
    CHANGE(0, ParseRequestData());
}

// Fills the reader column for classes such as AuditTrial whose rows have no getters to call. The
// changer column uses nullptr for the same purpose.
void ReadNothing(IUnknown*, Answers&) {}

// The classes in the order of the module's class table. The last column is false for the
// classes whose Parse takes their template apart.
const fuzz::DocumentClass kClasses[] = {
    {"DTMFunctionCall", &DTMFunctionCall::CreateInstance, ReadFunctionCall, ChangeFunctionCall},
    {"UserInformation", &UserInformation::CreateInstance, ReadUserInformation, nullptr},
    {"DtmInformation", &DtmInformation::CreateInstance, ReadDtmInformation, ChangeDtmInformation},
    {"DtmDocument", &DtmDocument::CreateInstance, ReadNothing, ChangeDtmDocument, false},
    {"DeviceType", &DeviceType::CreateInstance, ReadDeviceType, nullptr},
    {"AuditTrial", &AuditTrial::CreateInstance, ReadNothing, ChangeAuditTrial, false},
    {"DeviceStatus", &DeviceStatus::CreateInstance, ReadNothing, ChangeDeviceStatus},
    {"OnlineCompare", &OnlineCompare::CreateInstance, ReadNothing, ChangeOnlineCompare},
    {"DtmFunctions", &DtmFunctions::CreateInstance, ReadNothing, ChangeDtmFunctions},
    {"FDTUserMessage", &FDTUserMessage::CreateInstance, ReadUserMessage, ChangeUserMessage},
    {"DTMGetFunctions", &DTMGetFunctions::CreateInstance, ReadGetFunctions, nullptr},
    {"SingleDeviceData", &SingleDeviceData::CreateInstance, ReadNothing, ChangeDeviceData},
    {"DtmMenu", &DtmMenu::CreateInstance, ReadMenu, ChangeMenu},
    {"ParentInformation", &ParentInformation::CreateInstance, ReadFdtVersion<_ParentInformation>, nullptr},
    {"SystemGuiLabel", &SystemGuiLabel::CreateInstance, ReadGuiLabel, nullptr},
    {"FrameInformation", &FrameInformation::CreateInstance, ReadFdtVersion<_FrameInformation>, nullptr},
    {"SingleDevReadResponse", &SingleDevReadResponse::CreateInstance, ReadNothing,
     ChangeResponse<_SingleDevReadResponse>, false},
    {"BasicChannelParameters", &BasicChannelParameters::CreateInstance, ReadBasicChannel, ChangeBasicChannel},
    {"SingleDevReadRequest", &SingleDevReadRequest::CreateInstance, ReadReadRequest, nullptr},
    {"SingleDevWriteRequest", &SingleDevWriteRequest::CreateInstance, ReadWriteRequest, ChangeWriteRequest},
    {"SingleDevWriteResponse", &SingleDevWriteResponse::CreateInstance, ReadNothing,
     ChangeResponse<_SingleDevWriteResponse>, false},
};

}  // namespace

FUZZ_TARGET_SETUP

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The count comes from the array itself, so a new row in kClasses needs no change here.
    fuzz::RunDocument(kClasses, std::size(kClasses), data, size);
    // libFuzzer expects 0 for an input that was run normally; -1 would keep the input out of the
    // corpus.
    return 0;
}
