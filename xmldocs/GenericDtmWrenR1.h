#pragma once
// The type library of GenericDtmWrenR1: the class identifiers of its document classes and
// their default dual interfaces, as clients (the business object) use them. Every class also
// implements IXmlObject, IXmlParser and IXmlBuilder (platform/gendtm/XmlDocument.h); the
// class DtmDocument implements IGenericDtmDocument as well. Clients create the classes by
// ProgID: "GenericDtmWrenR1." followed by the class name.

#include "platform/automation/Dispatch.h"
#include "platform/automation/SafeArray.h"
#include "platform/gendtm/GenericDtm.h"
#include "platform/gendtm/XmlDocument.h"

struct IXMLDOMElement;
struct IXMLDOMNode;

// LIBID of the type library GenericDtmWrenR1, version 1.0.
inline constexpr GUID LIBID_GenericDtmWrenR1 = GuidFromLiteral("8E2BD091-289B-463C-A7A5-A6421833E847");

// The library name that starts every ProgID of the library.
inline constexpr wchar_t kGenericDtmWrenR1Library[] = L"GenericDtmWrenR1";

DECLARE_CLSID(DTMFunctionCall, "77634BA3-84F6-4767-A0D2-449BAA9FCC21");
DECLARE_CLSID(UserInformation, "A119056A-6746-418E-B287-6410423A37BE");
DECLARE_CLSID(DtmInformation, "6EFECACA-41B6-4407-86CE-1DAB06A8025A");
DECLARE_CLSID(DtmDocument, "273CE068-434F-4252-BF52-EC320E0527EA");
DECLARE_CLSID(DeviceType, "E95A0882-3525-4973-90EC-DDE5C2F3210C");
DECLARE_CLSID(AuditTrial, "D6AB6F66-B8BC-45F6-B36A-84D149C3E018");
DECLARE_CLSID(DeviceStatus, "B050328F-FAFE-4924-A1D6-F0CCFAE507B9");
DECLARE_CLSID(OnlineCompare, "9F910446-E023-4E38-A879-DCAC37B17BCC");
DECLARE_CLSID(DtmFunctions, "922E221E-2665-4462-88F4-9A805ED15706");
DECLARE_CLSID(FDTUserMessage, "A7EC3522-75CE-4843-88B8-04760566530D");
DECLARE_CLSID(DTMGetFunctions, "CC763C79-E3D9-4901-8528-49174097021E");
DECLARE_CLSID(SingleDeviceData, "2BC29D82-56DD-4BF5-9A3B-1C84523A3FF9");
DECLARE_CLSID(DtmMenu, "BF8E2DE0-EBC4-4655-B509-5126A599ED61");
DECLARE_CLSID(ParentInformation, "AD42BA98-C169-47B2-9298-6C778FD62FD9");
DECLARE_CLSID(SystemGuiLabel, "F8CBB985-55FC-44E7-A317-20BF6AD46C5D");
DECLARE_CLSID(FrameInformation, "DCD295C5-03C9-439F-86DB-3E0E617454A3");
DECLARE_CLSID(SingleDevReadResponse, "DC8CE375-767C-4738-9B8A-C3A9954D4F97");
DECLARE_CLSID(BasicChannelParameters, "29256DA8-D95D-4B72-998C-B681842B6751");
DECLARE_CLSID(SingleDevReadRequest, "D540FCE3-F0EB-4256-919B-C8663D7C0855");
DECLARE_CLSID(SingleDevWriteRequest, "71B31041-E2C4-43B4-A96F-602DFC6C34B1");
DECLARE_CLSID(SingleDevWriteResponse, "5870A8BD-1701-4A57-A4B9-0C4DD6BD8B93");

DECLARE_IID(_DTMFunctionCall, "3E0CF997-D536-4315-99B8-C2783F416620");
DECLARE_IID(_UserInformation, "7C429CB5-990A-4B54-9D58-EDE6D5F9D466");
DECLARE_IID(_DtmInformation, "D69C23DD-CB62-4C33-9985-CA691E0E1C5D");
DECLARE_IID(_DtmDocument, "560D29DB-202C-4A05-8D69-82E16098EAFC");
DECLARE_IID(_DeviceType, "C1EAF6E5-1E76-44C9-AE34-403C1C19FFFF");
DECLARE_IID(_AuditTrial, "04DA4D75-08DF-4ED8-A6A7-90A102464957");
DECLARE_IID(_DeviceStatus, "0AA37917-50CB-4B01-AB6F-73195529F475");
DECLARE_IID(_OnlineCompare, "7959762A-E6D4-4A5D-A154-AFFBC2666E24");
DECLARE_IID(_DtmFunctions, "21419533-3860-4312-8F90-8A610227172B");
DECLARE_IID(_FDTUserMessage, "9A344735-1F00-41ED-8108-0BC132346AE7");
DECLARE_IID(_DTMGetFunctions, "AE001F00-A25D-4D23-A110-50DEE9637492");
DECLARE_IID(_SingleDeviceData, "209B6EFC-E9AC-45BF-B390-BABCFECD7ECD");
DECLARE_IID(_DtmMenu, "3330C2A9-D596-463C-9DAF-047D97A0B528");
DECLARE_IID(_ParentInformation, "65A2AA57-5A9C-47DD-AD7F-D2836B6AD20E");
DECLARE_IID(_SystemGuiLabel, "7E0C43A9-CBFD-4B33-B1C5-55743AE5FAB5");
DECLARE_IID(_FrameInformation, "A5035730-F90D-4B65-8CCE-C3BF5BE7C47E");
DECLARE_IID(_SingleDevReadResponse, "61D3AFEB-3A0A-418B-B88A-1E0BE03EDC03");
DECLARE_IID(_BasicChannelParameters, "69EA4E09-C358-4028-B37B-4A92BD67CCED");
DECLARE_IID(_SingleDevReadRequest, "9758C174-FE5B-426D-A32D-B99A243E0E63");
DECLARE_IID(_SingleDevWriteRequest, "CD52A133-EAFA-45A2-B08D-6BB57AAC1428");
DECLARE_IID(_SingleDevWriteResponse, "BD45265B-C2F1-41BA-A371-C677DB2E7A47");

// The function call document: the id of the function a frame asks the DTM to open.
struct _DTMFunctionCall : IDispatch {
    STDMETHOD(get_functionID)(short* functionId) PURE;
    STDMETHOD(put_functionID)(short functionId) PURE;

protected:
    ~_DTMFunctionCall() = default;
};

// The frame's user information document (read only).
struct _UserInformation : IDispatch {
    STDMETHOD(get_ProjectName)(BSTR* projectName) PURE;
    STDMETHOD(get_UserName)(BSTR* userName) PURE;
    STDMETHOD(get_UserLevel)(BSTR* userLevel) PURE;
    STDMETHOD(get_LoginLocation)(BSTR* loginLocation) PURE;
    STDMETHOD(get_SessionDescription)(BSTR* sessionDescription) PURE;
    STDMETHOD(get_Administrator)(VARIANT_BOOL* administrator) PURE;
    STDMETHOD(get_OEMService)(VARIANT_BOOL* oemService) PURE;

protected:
    ~_UserInformation() = default;
};

// The DTM information document.
struct _DtmInformation : IDispatch {
    STDMETHOD(get_ImagePath)(BSTR* path) PURE;
    STDMETHOD(put_ImagePath)(BSTR path) PURE;
    STDMETHOD(put_DeviceTypeInformationPath)(BSTR path) PURE;
    STDMETHOD(get_dtmname)(BSTR* name) PURE;
    STDMETHOD(put_dtmname)(BSTR name) PURE;
    STDMETHOD(get_vendorname)(BSTR* name) PURE;
    STDMETHOD(put_vendorname)(BSTR name) PURE;
    STDMETHOD(get_dtmversion)(BSTR* version) PURE;
    STDMETHOD(put_dtmversion)(BSTR version) PURE;
    STDMETHOD(get_dtmdate)(DATE* date) PURE;
    STDMETHOD(put_dtmdate)(DATE date) PURE;
    STDMETHOD(get_FdtVersionMajor)(short* major) PURE;
    STDMETHOD(get_FdtVersionMinor)(short* minor) PURE;
    STDMETHOD(put_FdtVersionMajor)(short major) PURE;
    STDMETHOD(put_FdtVersionMinor)(short minor) PURE;
    STDMETHOD(get_DeviceTypeInformation)(BSTR* information) PURE;
    STDMETHOD(put_DeviceTypeInformation)(BSTR information) PURE;
    STDMETHOD(put_DtmSchemaPath)(BSTR path) PURE;
    STDMETHOD(get_readAccess)(VARIANT_BOOL* access) PURE;
    STDMETHOD(put_readAccess)(VARIANT_BOOL access) PURE;
    STDMETHOD(get_ManufacturerId)(LONG* id) PURE;
    STDMETHOD(put_ManufacturerId)(LONG id) PURE;
    STDMETHOD(get_deviceTypeId)(LONG* id) PURE;
    STDMETHOD(put_deviceTypeId)(LONG id) PURE;
    STDMETHOD(get_ClassificationId)(BSTR* id) PURE;
    STDMETHOD(put_ClassificationId)(BSTR id) PURE;
    STDMETHOD(get_writeAccess)(VARIANT_BOOL* access) PURE;
    STDMETHOD(put_writeAccess)(VARIANT_BOOL access) PURE;
    STDMETHOD(GetAttribueValue)(BSTR path, BSTR attr, BSTR* value) PURE;
    STDMETHOD(SetAttribueValue)(BSTR path, BSTR attr, VARIANT value, VARIANT* result) PURE;
    STDMETHOD(AddReleaseAndBuildInfo)(BSTR release, BSTR build) PURE;
    STDMETHOD(AddDtmDevTypeIdandVersion)(BSTR dtmDevTypeID, BSTR dtmDevTypeIDVersion) PURE;

protected:
    ~_DtmInformation() = default;
};

// The DTM documentation document: the members of IGenericDtmDocument under their own names,
// the common interfaces' methods, then the element procedures.
struct _DtmDocument : IDispatch {
    STDMETHOD(IGenericDtmDocument_AddGroup)(BSTR groupName) PURE;
    STDMETHOD(IGenericDtmDocument_AddVariable)
    (BSTR groupName, BSTR variableName, BSTR value, BSTR description, BSTR status) PURE;
    STDMETHOD(IGenericDtmDocument_AddVariableWithRange)
    (BSTR groupName, BSTR variableName, BSTR value, BSTR description, BSTR lowerRange, BSTR upperRange,
     BSTR status) PURE;
    STDMETHOD(IGenericDtmDocument_AddVariableWithUnit)
    (BSTR groupName, BSTR variableName, BSTR value, BSTR description, BSTR unitValue, BSTR unitDescription,
     BSTR status) PURE;
    STDMETHOD(IGenericDtmDocument_AddVariableWithUnitAndRange)
    (BSTR groupName, BSTR variableName, BSTR value, BSTR description, BSTR unitValue, BSTR unitDescription,
     BSTR lowerRange, BSTR upperRange, BSTR status) PURE;
    STDMETHOD(IGenericDtmDocument_SetDate)(BSTR dtmDate) PURE;
    STDMETHOD(IGenericDtmDocument_SetDeviceDate)(BSTR deviceDate) PURE;
    STDMETHOD(IGenericDtmDocument_SetDeviceDescriptor)(BSTR deviceDescriptor) PURE;
    STDMETHOD(IGenericDtmDocument_SetDeviceName)(BSTR deviceName) PURE;
    STDMETHOD(IGenericDtmDocument_SetDeviceTypeId)(BSTR deviceTypeId) PURE;
    STDMETHOD(IGenericDtmDocument_SetDeviceTypeInformation)(BSTR deviceTypeInfo) PURE;
    STDMETHOD(IGenericDtmDocument_SetMainGroupImage)(BSTR title, BSTR path) PURE;
    STDMETHOD(IGenericDtmDocument_SetMainGroupTitle)(BSTR sectionTitle) PURE;
    STDMETHOD(IGenericDtmDocument_SetManufacturerId)(BSTR id) PURE;
    STDMETHOD(IGenericDtmDocument_SetClassificationId)(BSTR id) PURE;
    STDMETHOD(IGenericDtmDocument_SetTitle)(BSTR title) PURE;
    STDMETHOD(IGenericDtmDocument_SetVendorName)(BSTR vendorName) PURE;
    STDMETHOD(IGenericDtmDocument_SetVersion)(BSTR version) PURE;
    STDMETHOD(IXmlBuilder_Build)(BSTR* xml) PURE;
    STDMETHOD(IXmlObject_Init)(IGenericDtm* dtmLog, IDispatch* schemaCollection) PURE;
    STDMETHOD(IXmlParser_Parse)(BSTR xmlData) PURE;
    STDMETHOD(CreateElementWithNameSpace)
    (IXMLDOMElement* parentElement, BSTR elementName, IXMLDOMElement** element) PURE;
    STDMETHOD(CreateElement)(IXMLDOMElement* parentElement, BSTR elementName, IXMLDOMElement** element) PURE;
    STDMETHOD(AddAttribute)(IXMLDOMElement** nodeElement, BSTR attrbuteName, BSTR value) PURE;
    // Gives the variable its unit chain and hands out the "fdt:Variable" element made.
    STDMETHOD(AddVariableWithUnit)
    (IXMLDOMElement** variableElement, BSTR unitValue, BSTR unitDescription, IXMLDOMElement** variable) PURE;
    // Gives the variable its range chain and hands the variable back.
    STDMETHOD(AddVariableWithRange)
    (IXMLDOMElement** variableElement, BSTR lowerRange, BSTR upperRange, IXMLDOMElement** variable) PURE;

protected:
    ~_DtmDocument() = default;
};

// The bus categories and languages a document names. Each array has the bounds 0 to n and
// holds the n values, then one empty string; the caller owns it.
struct _DeviceType : IDispatch {
    STDMETHOD(get_BusCategory)(SAFEARRAY** busCategories) PURE;
    STDMETHOD(get_Language)(SAFEARRAY** languages) PURE;

protected:
    ~_DeviceType() = default;
};

// The audit trail document: events appended in call order.
struct _AuditTrial : IDispatch {
    STDMETHOD(VariableEvent)(BSTR name, BSTR oldvalue, BSTR newvalue) PURE;
    STDMETHOD(FunctionEvent)(BSTR name) PURE;

protected:
    ~_AuditTrial() = default;
};

// The device status document.
struct _DeviceStatus : IDispatch {
    STDMETHOD(put_StatusFlag)(BSTR value) PURE;
    STDMETHOD(put_DeviceInitiatedCommunication)(BSTR value) PURE;
    // value: the entry's descriptor.
    STDMETHOD(put_StatusEntry)(short index, BSTR name, BSTR value) PURE;

protected:
    ~_DeviceStatus() = default;
};

// The online compare result document.
struct _OnlineCompare : IDispatch {
    STDMETHOD(put_StatusFlag)(BSTR value) PURE;
    STDMETHOD(put_DeviceInitiatedCommunication)(BSTR value) PURE;
    // value: the entry's descriptor.
    STDMETHOD(put_StatusEntry)(short index, BSTR name, BSTR value) PURE;
    // value: the tag.
    STDMETHOD(put_communicationError)(BSTR errorMgs, BSTR value) PURE;

protected:
    ~_OnlineCompare() = default;
};

// The frame's single-device read request: the ids of the items it selected.
struct _SingleDevReadRequest : IDispatch {
    // A SAFEARRAY of VT_I2 with lower bound 0, in request order; null (and success) when the
    // request has no selection list. The caller owns it.
    STDMETHOD(GetDtmItemSelectionList)(SAFEARRAY** itemIds) PURE;

protected:
    ~_SingleDevReadRequest() = default;
};

// The frame's single-device write request: ids and values of the items to write, by index
// from 0 to GetItemListSize - 1. Parse reads them; ParseRequestData reads them again.
struct _SingleDevWriteRequest : IDispatch {
    STDMETHOD(ParseRequestData)() PURE;
    STDMETHOD(GetItemListSize)(short* size) PURE;
    // index is in/out and not changed.
    STDMETHOD(GetItemID)(short* index, short* id) PURE;
    // A copy of the item's value: the number or text as the document types it, or empty.
    STDMETHOD(GetItemValue)(short* index, VARIANT* value) PURE;

protected:
    ~_SingleDevWriteRequest() = default;
};

// The answers to a single-device read and write: one item appended per call, with its value,
// a communication error or an error description.
struct _SingleDevReadResponse : IDispatch {
    STDMETHOD(AddDtmItemInfo)(short id, BSTR timeStamp, BSTR qualityBits, BSTR dataType, BSTR numberData) PURE;
    STDMETHOD(AddDtmItemInfoWithComError)
    (short id, BSTR timeStamp, BSTR qualityBits, BSTR communicationError, BSTR tag) PURE;
    STDMETHOD(AddDtmItemInfoWithError)(short id, BSTR timeStamp, BSTR qualityBits, BSTR errorDescription) PURE;

protected:
    ~_SingleDevReadResponse() = default;
};

struct _SingleDevWriteResponse : IDispatch {
    STDMETHOD(AddDtmItemInfo)(short id, BSTR timeStamp, BSTR qualityBits, BSTR dataType, BSTR numberData) PURE;
    STDMETHOD(AddDtmItemInfoWithComError)
    (short id, BSTR timeStamp, BSTR qualityBits, BSTR communicationError, BSTR tag) PURE;
    STDMETHOD(AddDtmItemInfoWithError)(short id, BSTR timeStamp, BSTR qualityBits, BSTR errorDescription) PURE;

protected:
    ~_SingleDevWriteResponse() = default;
};

// The list of the items offered for single-device access: one item appended per call.
struct _SingleDeviceData : IDispatch {
    STDMETHOD(AddDtmItemInfo)
    (short id, BSTR name, BSTR dataType, BSTR itemType, BSTR label, short readAccess, short writeAccess,
     BSTR applicationDomain, BSTR semanticId, BSTR itemKind) PURE;

protected:
    ~_SingleDeviceData() = default;
};

// The FDT version of the frame (its environment document) and of the parent component (its
// connect response). A getter gives 0 when the version cannot be read.
struct _FrameInformation : IDispatch {
    STDMETHOD(get_MajorVersion)(short* major) PURE;
    STDMETHOD(get_MinorVersion)(short* minor) PURE;
    STDMETHOD(get_ReleaseVersion)(short* release) PURE;
    STDMETHOD(get_BuildVersion)(short* build) PURE;
    // The FDT version element, or S_FALSE and null.
    STDMETHOD(GetFdtVersionNode)(IXMLDOMNode** node) PURE;

protected:
    ~_FrameInformation() = default;
};

struct _ParentInformation : IDispatch {
    STDMETHOD(get_MajorVersion)(short* major) PURE;
    STDMETHOD(get_MinorVersion)(short* minor) PURE;
    STDMETHOD(get_ReleaseVersion)(short* release) PURE;
    STDMETHOD(get_BuildVersion)(short* build) PURE;
    // The FDT version element, or S_FALSE and null.
    STDMETHOD(GetFdtVersionNode)(IXMLDOMNode** node) PURE;

protected:
    ~_ParentInformation() = default;
};

// The operation phase of the frame's request for the DTM's functions; empty when missing.
struct _DTMGetFunctions : IDispatch {
    STDMETHOD(get_OperationPhase)(BSTR* operationPhase) PURE;

protected:
    ~_DTMGetFunctions() = default;
};

// The label of the frame's system GUI label document; empty when missing.
struct _SystemGuiLabel : IDispatch {
    STDMETHOD(get_GuiLabel)(BSTR* guiLabel) PURE;

protected:
    ~_SystemGuiLabel() = default;
};

// A message box shown through the frame, and the frame's answer (ResultMessage). No member
// fails; a value that cannot be read is an empty text.
struct _FDTUserMessage : IDispatch {
    STDMETHOD(get_ResultMessage)(BSTR* resultMessage) PURE;
    STDMETHOD(get_MessageType)(BSTR* messageType) PURE;
    STDMETHOD(put_MessageType)(BSTR messageType) PURE;
    STDMETHOD(get_MessageButtons)(BSTR* messageButtons) PURE;
    STDMETHOD(put_MessageButtons)(BSTR messageButtons) PURE;
    STDMETHOD(get_MessageDefault)(BSTR* messageDefault) PURE;
    STDMETHOD(put_MessageDefault)(BSTR messageDefault) PURE;
    STDMETHOD(get_Title)(BSTR* title) PURE;
    STDMETHOD(put_Title)(BSTR title) PURE;
    STDMETHOD(AddTextLine)(BSTR textLine) PURE;

protected:
    ~_FDTUserMessage() = default;
};

// Whether a function of a functions document is printable; false for an unknown or malformed
// id. Always succeeds.
struct _DtmMenu : IDispatch {
    STDMETHOD(IsPrintIsEnabled)(BSTR functionId, VARIANT_BOOL* printable) PURE;

protected:
    ~_DtmMenu() = default;
};

// The basic channel parameter document. The Get forms take in/out arguments and replace
// (free) the texts they hold.
struct _BasicChannelParameters : IDispatch {
    STDMETHOD(SetVersionInformation)(BSTR dtmname, BSTR vendorname, BSTR dtmversion, DATE dtmdate) PURE;
    STDMETHOD(GetVersionInformation)(BSTR* dtmname, BSTR* vendorname, BSTR* dtmversion, DATE* dtmdate) PURE;
    STDMETHOD(SetBasicChannel)(BSTR tag, BSTR id) PURE;
    STDMETHOD(GetBasicChannel)(BSTR* tag, BSTR* id) PURE;
    STDMETHOD(get_GatewayBusCategory)(BSTR* category) PURE;
    STDMETHOD(put_GatewayBusCategory)(BSTR category) PURE;

protected:
    ~_BasicChannelParameters() = default;
};

// A DTM functions document with document entries appended.
struct _DtmFunctions : IDispatch {
    // nodeElement is in/out and not changed.
    STDMETHOD(AddAttribute)(IXMLDOMElement** nodeElement, BSTR attrbuteName, BSTR value) PURE;
    STDMETHOD(CreateElementWithNameSpace)
    (IXMLDOMElement* parentElement, BSTR elementName, IXMLDOMElement** element) PURE;
    // The property's value is the document's path.
    STDMETHOD(put_AddDocument)(BSTR labelName, BSTR mimeType, BSTR helpText, BSTR path) PURE;

protected:
    ~_DtmFunctions() = default;
};
