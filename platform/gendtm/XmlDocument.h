#pragma once
// The common interfaces of the document objects (one object wraps one FDT XML document) and
// the documentation document's builder interface, from the GenericDtm type library.
//
// Calling order: IXmlObject::Init once, IXmlParser::Parse, the class's own members,
// IXmlBuilder::Build. All are dual interfaces.

#include "platform/automation/Dispatch.h"

struct IGenericDtm;

DECLARE_IID(IXmlObject, "C67379C8-EF37-40F9-8563-26333C6E2C3D");
DECLARE_IID(IXmlParser, "13ACA9AE-5931-47DD-809F-0BD1DA89CEEE");
DECLARE_IID(IXmlBuilder, "4650277F-E42B-4466-8139-F55D908B93F5");
DECLARE_IID(IGenericDtmDocument, "3E26BD9F-8D90-4E1A-88A3-7220457CC249");

struct IXmlObject : IDispatch {
    // dtmLog receives the object's error reports (IGenericDtm::Error); schemaCollection is the
    // XML schema collection the document validates against (may be null).
    STDMETHOD(Init)(IGenericDtm* dtmLog, IDispatch* schemaCollection) PURE;

protected:
    ~IXmlObject() = default;
};

struct IXmlParser : IDispatch {
    STDMETHOD(Parse)(BSTR xmlData) PURE;

protected:
    ~IXmlParser() = default;
};

struct IXmlBuilder : IDispatch {
    // The document as XML text; the caller owns it.
    STDMETHOD(Build)(BSTR* xml) PURE;

protected:
    ~IXmlBuilder() = default;
};

// Fills the FDT documentation document: its header, groups of documented variables, each with
// its displayed value, description and status, optionally its unit and its range.
struct IGenericDtmDocument : IDispatch {
    STDMETHOD(AddGroup)(BSTR groupName) PURE;
    STDMETHOD(AddVariable)(BSTR groupName, BSTR variableName, BSTR value, BSTR description, BSTR status) PURE;
    STDMETHOD(AddVariableWithRange)
    (BSTR groupName, BSTR variableName, BSTR value, BSTR description, BSTR lowerRange, BSTR upperRange,
     BSTR status) PURE;
    STDMETHOD(AddVariableWithUnit)
    (BSTR groupName, BSTR variableName, BSTR value, BSTR description, BSTR unitValue, BSTR unitDescription,
     BSTR status) PURE;
    STDMETHOD(AddVariableWithUnitAndRange)
    (BSTR groupName, BSTR variableName, BSTR value, BSTR description, BSTR unitValue, BSTR unitDescription,
     BSTR lowerRange, BSTR upperRange, BSTR status) PURE;
    STDMETHOD(SetDate)(BSTR dtmDate) PURE;
    STDMETHOD(SetDeviceDate)(BSTR deviceDate) PURE;
    STDMETHOD(SetDeviceDescriptor)(BSTR deviceDescriptor) PURE;
    STDMETHOD(SetDeviceName)(BSTR deviceName) PURE;
    STDMETHOD(SetDeviceTypeId)(BSTR deviceTypeId) PURE;
    STDMETHOD(SetDeviceTypeInformation)(BSTR deviceTypeInfo) PURE;
    STDMETHOD(SetMainGroupImage)(BSTR title, BSTR path) PURE;
    STDMETHOD(SetMainGroupTitle)(BSTR sectionTitle) PURE;
    STDMETHOD(SetManufacturerId)(BSTR id) PURE;
    STDMETHOD(SetClassificationId)(BSTR id) PURE;
    STDMETHOD(SetTitle)(BSTR title) PURE;
    STDMETHOD(SetVendorName)(BSTR vendorName) PURE;
    STDMETHOD(SetVersion)(BSTR version) PURE;

protected:
    ~IGenericDtmDocument() = default;
};
