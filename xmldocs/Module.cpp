// The COM server module of GenericDtmWrenR1: its class table and its exported entry points.
#include "platform/activation/ComModule.h"
#include "xmldocs/AuditTrial.h"
#include "xmldocs/DTMFunctionCall.h"
#include "xmldocs/DeviceStatus.h"
#include "xmldocs/DeviceType.h"
#include "xmldocs/DtmDocument.h"
#include "xmldocs/DtmInformation.h"
#include "xmldocs/OnlineCompare.h"
#include "xmldocs/UserInformation.h"

namespace {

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
    {&CLSID_DeviceType, L"GenericDtmWrenR1.DeviceType", nullptr, L"DeviceType", kApartment,
     &DeviceType::CreateInstance, nullptr},
    {&CLSID_AuditTrial, L"GenericDtmWrenR1.AuditTrial", nullptr, L"AuditTrial", kApartment,
     &AuditTrial::CreateInstance, nullptr},
    {&CLSID_DeviceStatus, L"GenericDtmWrenR1.DeviceStatus", nullptr, L"DeviceStatus", kApartment,
     &DeviceStatus::CreateInstance, nullptr},
    {&CLSID_OnlineCompare, L"GenericDtmWrenR1.OnlineCompare", nullptr, L"OnlineCompare", kApartment,
     &OnlineCompare::CreateInstance, nullptr},
};

ComModule g_module(L"GenericDtmWrenR1", kClasses);

}  // namespace

WREN_COM_MODULE_ENTRY_POINTS(g_module);
