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

constexpr DATE kSomeDate = 45000.5;

const fuzz::DocumentClass kClasses[] = {
    {"DTMFunctionCall", &DTMFunctionCall::CreateInstance, FUZZ_READ(_DTMFunctionCall, READ_NUMBER(short, get_functionID)),
     FUZZ_CHANGE(_DTMFunctionCall, CHANGE(0, put_functionID(args.Number())))},
    {"UserInformation", &UserInformation::CreateInstance,
     FUZZ_READ(_UserInformation, READ_TEXT(get_ProjectName) READ_TEXT(get_UserName) READ_TEXT(get_UserLevel)
                                     READ_TEXT(get_LoginLocation) READ_TEXT(get_SessionDescription)
                                         READ_NUMBER(VARIANT_BOOL, get_Administrator)
                                             READ_NUMBER(VARIANT_BOOL, get_OEMService)),
     nullptr},
    {"DtmInformation", &DtmInformation::CreateInstance,
     FUZZ_READ(_DtmInformation,
               READ_TEXT(get_ImagePath) READ_TEXT(get_dtmname) READ_TEXT(get_vendorname) READ_TEXT(get_dtmversion)
                   READ_NUMBER(DATE, get_dtmdate) READ_NUMBER(short, get_FdtVersionMajor)
                       READ_NUMBER(short, get_FdtVersionMinor) READ_TEXT(get_DeviceTypeInformation)
                           READ_NUMBER(VARIANT_BOOL, get_readAccess) READ_NUMBER(LONG, get_ManufacturerId)
                               READ_NUMBER(LONG, get_deviceTypeId) READ_TEXT(get_ClassificationId)
                                   READ_NUMBER(VARIANT_BOOL, get_writeAccess)),
     FUZZ_CHANGE(_DtmInformation,
                 CHANGE(0, put_dtmname(args.a)) CHANGE(1, put_dtmdate(kSomeDate))
                     CHANGE(2, put_FdtVersionMajor(args.Number())) CHANGE(3, put_DeviceTypeInformation(args.b))
                         CHANGE(4, AddReleaseAndBuildInfo(args.a, args.b))
                             CHANGE(5, AddDtmDevTypeIdandVersion(args.b, args.c)) CHANGE(6, put_ImagePath(args.c))
                                 CHANGE(7, put_ManufacturerId(args.Number()))
                                     if ((mask & 0x81) == 0x81) {
                                         CComBSTR value;
                                         static_cast<void>(doc->GetAttribueValue(args.a, args.b, &value));
                                         CComVariant result;
                                         static_cast<void>(
                                             doc->SetAttribueValue(args.a, args.b, CComVariant(args.c), &result));
                                     })},
    {"DtmDocument", &DtmDocument::CreateInstance, FUZZ_READ(_DtmDocument, static_cast<void>(doc); (void)answers;),
     FUZZ_CHANGE(_DtmDocument,
                 CHANGE(0, IGenericDtmDocument_AddGroup(args.a))
                     CHANGE(1, IGenericDtmDocument_AddVariable(args.a, args.b, args.c, args.a, args.b))
                         CHANGE(2, IGenericDtmDocument_AddVariableWithUnitAndRange(args.a, args.b, args.c, args.a,
                                                                                   args.b, args.c, args.a, args.b,
                                                                                   args.c))
                             CHANGE(3, IGenericDtmDocument_SetDate(args.b))
                                 CHANGE(4, IGenericDtmDocument_SetMainGroupImage(args.a, args.c))
                                     CHANGE(5, IGenericDtmDocument_SetTitle(args.c))
                                         CHANGE(6, IGenericDtmDocument_AddVariableWithRange(
                                                       args.a, args.b, args.c, args.a, args.b, args.c, args.a))
                                             CHANGE(7, IGenericDtmDocument_SetDeviceTypeInformation(args.b))),
     false},
    {"DeviceType", &DeviceType::CreateInstance, FUZZ_READ(_DeviceType, READ_ARRAY(get_BusCategory) READ_ARRAY(get_Language)),
     nullptr},
    {"AuditTrial", &AuditTrial::CreateInstance, FUZZ_READ(_AuditTrial, static_cast<void>(doc); (void)answers;),
     FUZZ_CHANGE(_AuditTrial, CHANGE(0, VariableEvent(args.a, args.b, args.c)) CHANGE(1, FunctionEvent(args.c))),
     false},
    {"DeviceStatus", &DeviceStatus::CreateInstance, FUZZ_READ(_DeviceStatus, static_cast<void>(doc); (void)answers;),
     FUZZ_CHANGE(_DeviceStatus, CHANGE(0, put_StatusFlag(args.a)) CHANGE(1, put_DeviceInitiatedCommunication(args.b))
                                    CHANGE(2, put_StatusEntry(args.Number(), args.b, args.c))
                                        CHANGE(3, put_StatusEntry(0, args.c, args.a)))},
    {"OnlineCompare", &OnlineCompare::CreateInstance, FUZZ_READ(_OnlineCompare, static_cast<void>(doc); (void)answers;),
     FUZZ_CHANGE(_OnlineCompare, CHANGE(0, put_StatusFlag(args.a)) CHANGE(1, put_DeviceInitiatedCommunication(args.b))
                                     CHANGE(2, put_StatusEntry(args.Number(), args.b, args.c))
                                         CHANGE(3, put_communicationError(args.a, args.c)))},
    {"DtmFunctions", &DtmFunctions::CreateInstance, FUZZ_READ(_DtmFunctions, static_cast<void>(doc); (void)answers;),
     FUZZ_CHANGE(_DtmFunctions, CHANGE(0, put_AddDocument(args.a, args.b, args.c, args.a)))},
    {"FDTUserMessage", &FDTUserMessage::CreateInstance,
     FUZZ_READ(_FDTUserMessage, READ_TEXT(get_ResultMessage) READ_TEXT(get_MessageType) READ_TEXT(get_MessageButtons)
                                    READ_TEXT(get_MessageDefault) READ_TEXT(get_Title)),
     FUZZ_CHANGE(_FDTUserMessage, CHANGE(0, put_MessageType(args.a)) CHANGE(1, put_MessageButtons(args.b))
                                      CHANGE(2, put_MessageDefault(args.c)) CHANGE(3, put_Title(args.a))
                                          CHANGE(4, AddTextLine(args.b)) CHANGE(5, AddTextLine(args.c)))},
    {"DTMGetFunctions", &DTMGetFunctions::CreateInstance, FUZZ_READ(_DTMGetFunctions, READ_TEXT(get_OperationPhase)),
     nullptr},
    {"SingleDeviceData", &SingleDeviceData::CreateInstance,
     FUZZ_READ(_SingleDeviceData, static_cast<void>(doc); (void)answers;),
     FUZZ_CHANGE(_SingleDeviceData, CHANGE(0, AddDtmItemInfo(args.Number(), args.a, args.b, args.c, args.a, 1, 0,
                                                             args.b, args.c, args.a)))},
    {"DtmMenu", &DtmMenu::CreateInstance,
     FUZZ_READ(_DtmMenu,
               {
                   VARIANT_BOOL printable = VARIANT_FALSE;
                   const HRESULT hr = doc->IsPrintIsEnabled(CComBSTR(L"1"), &printable);
                   answers.Add("IsPrintIsEnabled", hr, std::to_string(printable));
               }),
     FUZZ_CHANGE(_DtmMenu, {
         VARIANT_BOOL printable = VARIANT_FALSE;
         static_cast<void>(doc->IsPrintIsEnabled(args.a, &printable));
     })},
    {"ParentInformation", &ParentInformation::CreateInstance,
     FUZZ_READ(_ParentInformation, READ_NUMBER(short, get_MajorVersion) READ_NUMBER(short, get_MinorVersion)
                                       READ_NUMBER(short, get_ReleaseVersion) READ_NUMBER(short, get_BuildVersion)),
     nullptr},
    {"SystemGuiLabel", &SystemGuiLabel::CreateInstance, FUZZ_READ(_SystemGuiLabel, READ_TEXT(get_GuiLabel)), nullptr},
    {"FrameInformation", &FrameInformation::CreateInstance,
     FUZZ_READ(_FrameInformation, READ_NUMBER(short, get_MajorVersion) READ_NUMBER(short, get_MinorVersion)
                                      READ_NUMBER(short, get_ReleaseVersion) READ_NUMBER(short, get_BuildVersion)),
     nullptr},
    {"SingleDevReadResponse", &SingleDevReadResponse::CreateInstance,
     FUZZ_READ(_SingleDevReadResponse, static_cast<void>(doc); (void)answers;),
     FUZZ_CHANGE(_SingleDevReadResponse,
                 CHANGE(0, AddDtmItemInfo(args.Number(), args.a, args.b, args.c, args.a))
                     CHANGE(1, AddDtmItemInfoWithComError(1, args.a, args.b, args.c, args.a))
                         CHANGE(2, AddDtmItemInfoWithError(2, args.a, args.b, args.c))),
     false},
    {"BasicChannelParameters", &BasicChannelParameters::CreateInstance,
     FUZZ_READ(_BasicChannelParameters,
               {
                   CComBSTR name, vendor, version;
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
               } READ_TEXT(get_GatewayBusCategory)),
     FUZZ_CHANGE(_BasicChannelParameters, CHANGE(0, SetVersionInformation(args.a, args.b, args.c, kSomeDate))
                                              CHANGE(1, SetBasicChannel(args.a, args.b))
                                                  CHANGE(2, put_GatewayBusCategory(args.c)))},
    {"SingleDevReadRequest", &SingleDevReadRequest::CreateInstance,
     FUZZ_READ(_SingleDevReadRequest, READ_ARRAY(GetDtmItemSelectionList)), nullptr},
    {"SingleDevWriteRequest", &SingleDevWriteRequest::CreateInstance,
     FUZZ_READ(_SingleDevWriteRequest,
               {
                   short count = 0;
                   const HRESULT hr = doc->GetItemListSize(&count);
                   answers.Add("GetItemListSize", hr, std::to_string(count));
                   for (short i = -1; SUCCEEDED(hr) && i <= count && i < 64; ++i) {
                       short index = i;
                       short id = 0;
                       const HRESULT idHr = doc->GetItemID(&index, &id);
                       FUZZ_CHECK(index == i, "GetItemID changed its index");
                       answers.Add("GetItemID", idHr, std::to_string(id));
                       CComVariant value;
                       const HRESULT valueHr = doc->GetItemValue(&index, &value);
                       answers.Add("GetItemValue", valueHr, fuzz::Describe(value));
                   }
               }),
     FUZZ_CHANGE(_SingleDevWriteRequest, CHANGE(0, ParseRequestData()))},
    {"SingleDevWriteResponse", &SingleDevWriteResponse::CreateInstance,
     FUZZ_READ(_SingleDevWriteResponse, static_cast<void>(doc); (void)answers;),
     FUZZ_CHANGE(_SingleDevWriteResponse,
                 CHANGE(0, AddDtmItemInfo(args.Number(), args.a, args.b, args.c, args.a))
                     CHANGE(1, AddDtmItemInfoWithComError(1, args.a, args.b, args.c, args.a))
                         CHANGE(2, AddDtmItemInfoWithError(2, args.a, args.b, args.c))),
     false},
};

}  // namespace

FUZZ_TARGET_SETUP

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::RunDocument(kClasses, std::size(kClasses), data, size);
    return 0;
}
