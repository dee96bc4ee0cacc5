// The COM server module of GenericDtmWrenR1: its class table and its exported entry points.
#include "platform/activation/ComModule.h"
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

// The threading model that every row of the table below uses. Under it COM creates an object in a
// single-threaded apartment and brings calls from other apartments over to that apartment's
// thread, so an object runs on one thread only. The document classes count on this: OnlineCompare,
// for one, tests and fills m_statusInformation with no lock. Giving a row a model such as "Both"
// or "Free" would let several threads enter one object, so its class would need locking of its own
// first. COM reads this text from the registry, so its spelling is fixed.
constexpr wchar_t kApartment[] = L"Apartment";

// The classes of the library (the FDT document classes), in registration order. Each is
// registered under the ProgID "GenericDtmWrenR1." followed by its class name.
const ComClassEntry kClasses[] = {
    {&CLSID_DTMFunctionCall, L"GenericDtmWrenR1.DTMFunctionCall", nullptr, L"DTMFunctionCall", kApartment,
     &DTMFunctionCall::CreateInstance, nullptr},
    {&CLSID_UserInformation, L"GenericDtmWrenR1.UserInformation", nullptr, L"UserInformation", kApartment,
     &UserInformation::CreateInstance, nullptr},
    {&CLSID_DtmInformation, L"GenericDtmWrenR1.DtmInformation", nullptr, L"DtmInformation", kApartment,
     &DtmInformation::CreateInstance, nullptr},
    {&CLSID_DtmDocument, L"GenericDtmWrenR1.DtmDocument", nullptr, L"DtmDocument", kApartment,
     &DtmDocument::CreateInstance, nullptr},
    {&CLSID_DeviceType, L"GenericDtmWrenR1.DeviceType", nullptr, L"DeviceType", kApartment, &DeviceType::CreateInstance,
     nullptr},
    {&CLSID_AuditTrial, L"GenericDtmWrenR1.AuditTrial", nullptr, L"AuditTrial", kApartment, &AuditTrial::CreateInstance,
     nullptr},
    {&CLSID_DeviceStatus, L"GenericDtmWrenR1.DeviceStatus", nullptr, L"DeviceStatus", kApartment,
     &DeviceStatus::CreateInstance, nullptr},
    {&CLSID_OnlineCompare, L"GenericDtmWrenR1.OnlineCompare", nullptr, L"OnlineCompare", kApartment,
     &OnlineCompare::CreateInstance, nullptr},
    {&CLSID_DtmFunctions, L"GenericDtmWrenR1.DtmFunctions", nullptr, L"DtmFunctions", kApartment,
     &DtmFunctions::CreateInstance, nullptr},
    {&CLSID_FDTUserMessage, L"GenericDtmWrenR1.FDTUserMessage", nullptr, L"FDTUserMessage", kApartment,
     &FDTUserMessage::CreateInstance, nullptr},
    {&CLSID_DTMGetFunctions, L"GenericDtmWrenR1.DTMGetFunctions", nullptr, L"DTMGetFunctions", kApartment,
     &DTMGetFunctions::CreateInstance, nullptr},
    {&CLSID_SingleDeviceData, L"GenericDtmWrenR1.SingleDeviceData", nullptr, L"SingleDeviceData", kApartment,
     &SingleDeviceData::CreateInstance, nullptr},
    {&CLSID_DtmMenu, L"GenericDtmWrenR1.DtmMenu", nullptr, L"DtmMenu", kApartment, &DtmMenu::CreateInstance, nullptr},
    {&CLSID_ParentInformation, L"GenericDtmWrenR1.ParentInformation", nullptr, L"ParentInformation", kApartment,
     &ParentInformation::CreateInstance, nullptr},
    {&CLSID_SystemGuiLabel, L"GenericDtmWrenR1.SystemGuiLabel", nullptr, L"SystemGuiLabel", kApartment,
     &SystemGuiLabel::CreateInstance, nullptr},
    {&CLSID_FrameInformation, L"GenericDtmWrenR1.FrameInformation", nullptr, L"FrameInformation", kApartment,
     &FrameInformation::CreateInstance, nullptr},
    {&CLSID_SingleDevReadResponse, L"GenericDtmWrenR1.SingleDevReadResponse", nullptr, L"SingleDevReadResponse",
     kApartment, &SingleDevReadResponse::CreateInstance, nullptr},
    {&CLSID_BasicChannelParameters, L"GenericDtmWrenR1.BasicChannelParameters", nullptr, L"BasicChannelParameters",
     kApartment, &BasicChannelParameters::CreateInstance, nullptr},
    {&CLSID_SingleDevReadRequest, L"GenericDtmWrenR1.SingleDevReadRequest", nullptr, L"SingleDevReadRequest",
     kApartment, &SingleDevReadRequest::CreateInstance, nullptr},
    {&CLSID_SingleDevWriteRequest, L"GenericDtmWrenR1.SingleDevWriteRequest", nullptr, L"SingleDevWriteRequest",
     kApartment, &SingleDevWriteRequest::CreateInstance, nullptr},
    {&CLSID_SingleDevWriteResponse, L"GenericDtmWrenR1.SingleDevWriteResponse", nullptr, L"SingleDevWriteResponse",
     kApartment, &SingleDevWriteResponse::CreateInstance, nullptr},
};

// Ties the library name, the same text that starts each ProgID above, to the class table. It has
// to stay below kClasses: objects with static storage in one source file are initialized in the
// order of their definitions, so the table is ready before this constructor receives it, and it
// lives as long as the process keeps the module loaded. The unnamed namespace gives g_module
// internal linkage, so no other source file can name it.
ComModule g_module(L"GenericDtmWrenR1", kClasses);

}  // namespace

// Stands outside the unnamed namespace because names declared in there have internal linkage,
// while exported functions must be visible to the linker. It also has to follow g_module, which it
// names. The classes are reached through their table rows: the row with CLSID_OnlineCompare, for
// example, carries OnlineCompare::CreateInstance. A new document class therefore needs its header
// included above and a row in kClasses, but no change here.
WREN_COM_MODULE_ENTRY_POINTS(g_module);
