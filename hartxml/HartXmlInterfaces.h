#pragma once
// The HartXMLWrenR1 type library: the FDT HART communication document classes and their default
// interfaces. Callers create an object by ProgID ("HartXMLWrenR1." + class name), initialise it
// through IXmlObject, load a template or the frame's text through IXmlParser, use the default
// interface and take the text back through IXmlBuilder.
//
// All interfaces are dual. Strings are BSTRs, flags VARIANT_BOOL, 16-bit integers short.
// Byte arrays are one-dimensional SAFEARRAYs of VT_UI1, string arrays of VT_BSTR, variant arrays of
// VT_VARIANT. An array passed "by reference" (SAFEARRAY**) stays the caller's. Out-values are the
// caller's to free. The by-reference string arguments of GetFDTChannel and GetVersionInformation are
// in/out: the callee frees what the caller passed in and puts its answer in its place.
//
// Failures of the plain members are automation errors (HartXmlErrors.h): an absent element or
// attribute, or a call before Init, gives HARTXML_E_OBJECTNOTSET.

#include "platform/automation/Dispatch.h"
#include "platform/automation/SafeArray.h"
#include "platform/gendtm/XmlDocument.h"

inline constexpr GUID LIBID_HartXMLWrenR1 = GuidFromLiteral("A08CDD54-C533-49FF-80BD-26AA34FA2372");
inline constexpr WORD kHartXmlLibMajorVersion = 1;
inline constexpr WORD kHartXmlLibMinorVersion = 0;

DECLARE_CLSID(HartParameter, "B5D002A4-2091-43E0-90A9-90C6FAE9A937");
DECLARE_CLSID(ConnectRequest, "B019BD8F-FB21-4B00-9BD9-45F5C3CD360B");
DECLARE_CLSID(ConnectResponse, "D44B6CE9-4DD6-4658-BADA-3EAB8DD1CC4C");
DECLARE_CLSID(DisconnectRequest, "001D365D-8F22-408A-BA95-CE25F4CEA5A9");
DECLARE_CLSID(DisconnectResponse, "C69479E8-0C40-408A-8F83-7433401B9825");
DECLARE_CLSID(DataExchangeRequest, "DDF23560-4682-4E36-8CF8-FF2C85B55BF5");
DECLARE_CLSID(DataExchangeResponse, "37806E0F-2367-40DD-B886-8BA6DC9FE4AF");
DECLARE_CLSID(ChannelParameters, "64EED27A-BDFD-4098-BDB7-C5BE14F16C58");
DECLARE_CLSID(HartDeviceIdentification, "0A9EC528-6C5B-4E70-84D8-FBCBEA05E9DC");

DECLARE_IID(_HartParameter, "9F781D31-EFA5-4E29-92C8-5F4EE03AC536");
DECLARE_IID(_ConnectRequest, "04CB653D-7AD1-4555-B813-83DB8F371B4D");
DECLARE_IID(_ConnectResponse, "7938FC02-5B7E-481F-8BB0-05810A96A3E1");
DECLARE_IID(_DisconnectRequest, "B45D9CAE-CC84-45A6-BAB6-5862B09854D3");
DECLARE_IID(_DisconnectResponse, "2977FCBD-4DDF-4298-B4D5-89FC29E3E097");
DECLARE_IID(_DataExchangeRequest, "D82B6E58-DF68-4234-87E4-C5444C38B843");
DECLARE_IID(_DataExchangeResponse, "EC6016C4-6CA5-4942-895F-203BADF3988D");
DECLARE_IID(_ChannelParameters, "A6506F42-13CD-436C-A57B-3BB64CB2751E");
DECLARE_IID(_HartDeviceIdentification, "B515D15F-BF89-40BC-AF48-5B5E1A7ED292");

// The ProgIDs the DTM creates the classes by.
inline constexpr const wchar_t* kProgIdHartParameter = L"HartXMLWrenR1.HartParameter";
inline constexpr const wchar_t* kProgIdConnectRequest = L"HartXMLWrenR1.ConnectRequest";
inline constexpr const wchar_t* kProgIdConnectResponse = L"HartXMLWrenR1.ConnectResponse";
inline constexpr const wchar_t* kProgIdDisconnectRequest = L"HartXMLWrenR1.DisconnectRequest";
inline constexpr const wchar_t* kProgIdDisconnectResponse = L"HartXMLWrenR1.DisconnectResponse";
inline constexpr const wchar_t* kProgIdDataExchangeRequest = L"HartXMLWrenR1.DataExchangeRequest";
inline constexpr const wchar_t* kProgIdDataExchangeResponse = L"HartXMLWrenR1.DataExchangeResponse";
inline constexpr const wchar_t* kProgIdChannelParameters = L"HartXMLWrenR1.ChannelParameters";
inline constexpr const wchar_t* kProgIdHartDeviceIdentification = L"HartXMLWrenR1.HartDeviceIdentification";

// Which kind of status a data-exchange response carries {7E4BC7D4-A78F-4DA9-977A-61C89895022E}.
enum HartStatusResponseType : LONG {
    HartUnkownResponse = 0,       // neither kind
    HartCommunicationStatus = 1,  // the status element starts with CommunicationStatus
    HartCommandResponse = 2,      // the status element starts with CommandResponse
};
inline constexpr GUID GUID_HartStatusResponseType = GuidFromLiteral("7E4BC7D4-A78F-4DA9-977A-61C89895022E");

// The HART ConnectRequest document: device tag, polling address, optional long address.
struct _ConnectRequest : IDispatch {
    STDMETHOD(put_tag)(BSTR tag) PURE;
    STDMETHOD(put_ShortAddress)(LONG shortAddress) PURE;
    // Inserts one more long address element as the first child of the request element.
    STDMETHOD(LongAddress)
    (short manufacturerId, short deviceTypeId, short address1, short address2, short address3) PURE;

protected:
    ~_ConnectRequest() = default;
};

// The channel's ConnectResponse: the connection's data, or a communication error.
struct _ConnectResponse : IDispatch {
    STDMETHOD(get_tag)(BSTR* tag) PURE;
    STDMETHOD(get_PreambleCount)(short* count) PURE;
    STDMETHOD(get_PrimaryMaster)(VARIANT_BOOL* primaryMaster) PURE;
    STDMETHOD(get_CommunicationReference)(BSTR* reference) PURE;
    STDMETHOD(get_ShortAddress)(short* shortAddress) PURE;
    STDMETHOD(get_IsLongAddressSupported)(VARIANT_BOOL* supported) PURE;
    STDMETHOD(get_manufacturerId)(short* value) PURE;
    STDMETHOD(get_deviceTypeId)(short* value) PURE;
    STDMETHOD(get_address1)(short* value) PURE;
    STDMETHOD(get_address2)(short* value) PURE;
    STDMETHOD(get_address3)(short* value) PURE;
    STDMETHOD(get_IsCommunicationError)(VARIANT_BOOL* isError) PURE;
    STDMETHOD(get_CommunicationErrorString)(BSTR* text) PURE;
    STDMETHOD(get_CommunicationErrorTag)(BSTR* tag) PURE;
    // Never fail: "" and the one-byte array {0} stand for "none".
    STDMETHOD(get_CommunicationErrorDescriptor)(BSTR* descriptor) PURE;
    STDMETHOD(get_CommunicationErrorData)(SAFEARRAY** data) PURE;

protected:
    ~_ConnectResponse() = default;
};

struct _DisconnectRequest : IDispatch {
    STDMETHOD(put_CommunicationReference)(BSTR reference) PURE;

protected:
    ~_DisconnectRequest() = default;
};

struct _DisconnectResponse : IDispatch {
    STDMETHOD(get_CommunicationReference)(BSTR* reference) PURE;

protected:
    ~_DisconnectResponse() = default;
};

// One HART command for the channel. Build leaves out the data element unless CommunicationData
// was written.
struct _DataExchangeRequest : IDispatch {
    STDMETHOD(put_CommandNumber)(short commandNumber) PURE;
    STDMETHOD(put_CommunicationReference)(BSTR reference) PURE;
    STDMETHOD(put_CommunicationData)(SAFEARRAY** data) PURE;

protected:
    ~_DataExchangeRequest() = default;
};

// The channel's answer to one HART command. CommunicationError is a null string when the response
// carries no communication error (an empty string is an error with an empty text).
struct _DataExchangeResponse : IDispatch {
    STDMETHOD(get_CommandNumber)(short* commandNumber) PURE;
    STDMETHOD(get_CommunicationReference)(BSTR* reference) PURE;
    STDMETHOD(get_CommunicationError)(BSTR* error) PURE;
    STDMETHOD(get_IsBurstFrame)(VARIANT_BOOL* burst) PURE;
    STDMETHOD(get_CommunicationData)(SAFEARRAY** data) PURE;
    STDMETHOD(get_IsCommunicationDataAvailable)(VARIANT_BOOL* available) PURE;
    STDMETHOD(get_DeviceStatus)(short* status) PURE;
    STDMETHOD(get_DeviceStatusType)(HartStatusResponseType* type) PURE;
    STDMETHOD(get_CommunicationStatus)(short* status) PURE;
    STDMETHOD(get_CommandResponse)(short* responseCode) PURE;

protected:
    ~_DataExchangeResponse() = default;
};

// The DTM parameter document of a HART device.
struct _HartParameter : IDispatch {
    STDMETHOD(get_StorageState)(BSTR* state) PURE;
    STDMETHOD(put_modifiedInDevice)(VARIANT_BOOL modified) PURE;
    STDMETHOD(get_modifiedInDevice)(VARIANT_BOOL* modified) PURE;
    STDMETHOD(put_StorageState)(BSTR state) PURE;
    STDMETHOD(get_DataSetState)(BSTR* state) PURE;
    STDMETHOD(put_DataSetState)(BSTR state) PURE;
    STDMETHOD(get_SlaveAddress)(short* address) PURE;
    STDMETHOD(put_SlaveAddress)(short address) PURE;
    STDMETHOD(get_ReadAccess)(VARIANT_BOOL* access) PURE;
    STDMETHOD(put_ReadAccess)(VARIANT_BOOL access) PURE;
    STDMETHOD(get_WriteAccess)(VARIANT_BOOL* access) PURE;
    STDMETHOD(put_WriteAccess)(VARIANT_BOOL access) PURE;
    STDMETHOD(get_DeviceTag)(BSTR* tag) PURE;
    STDMETHOD(put_DeviceTag)(BSTR tag) PURE;
    STDMETHOD(AddChannelReference)(BSTR channelName, BSTR busCategory, BSTR channelMode) PURE;
    STDMETHOD(AddDtmVariables)(BSTR Name, SAFEARRAY** DtmVariables) PURE;
    // exportedVariables: in/out VT_VARIANT array, re-dimensioned to 1..N when there are variables.
    STDMETHOD(GetExportedVariables)(SAFEARRAY** exportedVariables) PURE;
    STDMETHOD(AddDtmVariableDisplayNode)(BSTR Name, BSTR str) PURE;
    STDMETHOD(AddDtmVariableVariantStringDataNode)(BSTR Name, BSTR datatype, BSTR str) PURE;
    STDMETHOD(AddDtmVariableVariantNumberDataNode)(BSTR Name, BSTR datatype, BSTR number) PURE;
    STDMETHOD(AddDtmVariableVariantTimeDataNode)(BSTR Name, BSTR datatype, BSTR time) PURE;
    STDMETHOD(AddDtmVariableVariantEnumeratorVariableNode)(BSTR Name, BSTR datatype, BSTR index, BSTR nameStr) PURE;
    STDMETHOD(AddDtmVariableVariantBitEnumeratorVariableNode)(BSTR Name, BSTR datatype, BSTR index, BSTR nameStr) PURE;
    STDMETHOD(AddDtmVariableVariantBinaryVariableNode)(BSTR Name, BSTR datatype, BSTR binData) PURE;
    STDMETHOD(AddDtmVariableVariantStructuredVariableNode)
    (BSTR Name, BSTR datatype, BSTR binData, BSTR bitLength, BSTR str, BSTR reference) PURE;
    STDMETHOD(AddModifiedInDevice)(VARIANT_BOOL modifiedInDevice) PURE;
    STDMETHOD(AddDtmDevTypeIdandVersion)(BSTR dtmDevTypeID, BSTR dtmDevTypeIDVersion) PURE;
    STDMETHOD(get_VersionName)(BSTR* name) PURE;
    STDMETHOD(put_VersionName)(BSTR name) PURE;
    STDMETHOD(AddChannelReference1_2)(BSTR channelName) PURE;

protected:
    ~_HartParameter() = default;
};

// The HART channel parameter document of one process channel. Every member but AddDummyFDTRanges
// logs its failures and succeeds.
struct _ChannelParameters : IDispatch {
    STDMETHOD(put_VendorInfo)(BSTR dtmname, BSTR vendorname, BSTR dtmversion, DATE value) PURE;
    STDMETHOD(SetFDTChannel)
    (BSTR tag, BSTR id, VARIANT_BOOL channelprotected, BSTR datatype, short byteLength, BSTR signalType) PURE;
    STDMETHOD(SetReadCommand)(short CommandNumber, short channelRefcount, SAFEARRAY** channelRef) PURE;
    STDMETHOD(SetWriteCommand)
    (short CommandNumber, short requestChannelRefCount, SAFEARRAY** requestChannelRef, short responseChannelRefCount,
     SAFEARRAY** responseChannelRef) PURE;
    STDMETHOD(AddDummyFDTRanges)() PURE;
    STDMETHOD(GetFDTChannel)
    (BSTR* tag, BSTR* id, VARIANT_BOOL* channelprotected, BSTR* datatype, short* byteLength, BSTR* signalType) PURE;
    STDMETHOD(put_BasicChannel)(BSTR tag, BSTR value) PURE;
    STDMETHOD(SetVersionInformation)(BSTR dtmname, BSTR vendorname, BSTR dtmversion, DATE dtmdate) PURE;
    STDMETHOD(SetSemanticInformation)(BSTR applicationDomain, BSTR semanticId) PURE;
    STDMETHOD(SetParameterAddress)(BSTR CommunicationReference, short index, short subIndex) PURE;
    STDMETHOD(GetVersionInformation)(BSTR* dtmname, BSTR* vendorname, BSTR* dtmversion, DATE* dtmdate) PURE;

protected:
    ~_ChannelParameters() = default;
};

// Loads and checks the device-type identification document.
struct _HartDeviceIdentification : IDispatch {
    STDMETHOD(IsParseError)(VARIANT_BOOL* isError) PURE;

protected:
    ~_HartDeviceIdentification() = default;
};
