// The COM server module of HartXMLWrenR1: its class table and its exported entry points.
#include "hartxml/ChannelParameters.h"
#include "hartxml/ConnectRequest.h"
#include "hartxml/ConnectResponse.h"
#include "hartxml/DataExchangeRequest.h"
#include "hartxml/DataExchangeResponse.h"
#include "hartxml/DisconnectRequest.h"
#include "hartxml/DisconnectResponse.h"
#include "hartxml/HartDeviceIdentification.h"
#include "hartxml/HartParameter.h"
#include "platform/activation/ComModule.h"

namespace {

using namespace HartXml;

// Registers each class for single-threaded apartments. COM creates the object in an apartment of
// that kind and marshals calls from other threads onto its thread, so the document classes get one
// call at a time per object. Changing this string would remove that serialisation.
constexpr const wchar_t* kApartment = L"Apartment";

// The classes of the library (the HART document classes), in registration order.
const ComClassEntry kClasses[] = {
    {&CLSID_HartParameter, kProgIdHartParameter, nullptr, L"HartParameter", kApartment, &HartParameter::CreateInstance,
     nullptr},
    {&CLSID_ConnectRequest, kProgIdConnectRequest, nullptr, L"ConnectRequest", kApartment,
     &ConnectRequest::CreateInstance, nullptr},
    {&CLSID_ConnectResponse, kProgIdConnectResponse, nullptr, L"ConnectResponse", kApartment,
     &ConnectResponse::CreateInstance, nullptr},
    {&CLSID_DisconnectRequest, kProgIdDisconnectRequest, nullptr, L"DisconnectRequest", kApartment,
     &DisconnectRequest::CreateInstance, nullptr},
    {&CLSID_DisconnectResponse, kProgIdDisconnectResponse, nullptr, L"DisconnectResponse", kApartment,
     &DisconnectResponse::CreateInstance, nullptr},
    {&CLSID_DataExchangeRequest, kProgIdDataExchangeRequest, nullptr, L"DataExchangeRequest", kApartment,
     &DataExchangeRequest::CreateInstance, nullptr},
    {&CLSID_DataExchangeResponse, kProgIdDataExchangeResponse, nullptr, L"DataExchangeResponse", kApartment,
     &DataExchangeResponse::CreateInstance, nullptr},
    {&CLSID_ChannelParameters, kProgIdChannelParameters, nullptr, L"ChannelParameters", kApartment,
     &ChannelParameters::CreateInstance, nullptr},
    {&CLSID_HartDeviceIdentification, kProgIdHartDeviceIdentification, nullptr, L"HartDeviceIdentification", kApartment,
     &HartDeviceIdentification::CreateInstance, nullptr},
};

// Defined after kClasses in the same file, so the table is already initialised when the module
// object is constructed over it. A class missing from the table cannot be created by ProgID
// through this server.
ComModule g_module(L"HartXMLWrenR1", kClasses);

}  // namespace

// Stands outside the unnamed namespace because exported entry points need external linkage. It
// must stay in this file, as g_module is visible only here.
WREN_COM_MODULE_ENTRY_POINTS(g_module);
