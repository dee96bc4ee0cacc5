#pragma once
// DtmInformation: the DTM information document (name, vendor, version and date of the DTM, its
// icon, FDT version, schema path and the device types it supports), filled from the template
// "DtmInformation.xml" or "DtmInformation1_2.xml". Its selection namespaces are fixed: in its
// XPaths "fdt" is the DTM information namespace and "x" the FDT data types namespace.
// User-interface thread only.

#include "platform/com/ComObject.h"
#include "xmldocs/GenericDtmWrenR1.h"
#include "xmldocs/frame/XmlDocumentComObject.h"

class DtmInformation : public XmlDocumentComObject<_DtmInformation>,
                       public CComCoClass<DtmInformation, &CLSID_DtmInformation> {
public:
    BEGIN_COM_MAP(DtmInformation)
        COM_INTERFACE_ENTRY(_DtmInformation)
        XML_DOCUMENT_INTERFACE_ENTRIES(_DtmInformation)
    END_COM_MAP()

    static constexpr std::wstring_view kSelectionNamespaces =
        L"xmlns:fdt='x-schema:DTMInformationSchema.xml' xmlns:x='x-schema:FDTDataTypesSchema.xml'";

    HRESULT ParseText(BSTR xmlData) override;

    // _DtmInformation
    STDMETHOD(get_ImagePath)(BSTR* path) override;
    STDMETHOD(put_ImagePath)(BSTR path) override;
    STDMETHOD(put_DeviceTypeInformationPath)(BSTR path) override;
    STDMETHOD(get_dtmname)(BSTR* name) override;
    STDMETHOD(put_dtmname)(BSTR name) override;
    STDMETHOD(get_vendorname)(BSTR* name) override;
    STDMETHOD(put_vendorname)(BSTR name) override;
    STDMETHOD(get_dtmversion)(BSTR* version) override;
    STDMETHOD(put_dtmversion)(BSTR version) override;
    STDMETHOD(get_dtmdate)(DATE* date) override;
    STDMETHOD(put_dtmdate)(DATE date) override;
    STDMETHOD(get_FdtVersionMajor)(short* major) override;
    STDMETHOD(get_FdtVersionMinor)(short* minor) override;
    STDMETHOD(put_FdtVersionMajor)(short major) override;
    STDMETHOD(put_FdtVersionMinor)(short minor) override;
    STDMETHOD(get_DeviceTypeInformation)(BSTR* information) override;
    STDMETHOD(put_DeviceTypeInformation)(BSTR information) override;
    STDMETHOD(put_DtmSchemaPath)(BSTR path) override;
    STDMETHOD(get_readAccess)(VARIANT_BOOL* access) override;
    STDMETHOD(put_readAccess)(VARIANT_BOOL access) override;
    STDMETHOD(get_ManufacturerId)(LONG* id) override;
    STDMETHOD(put_ManufacturerId)(LONG id) override;
    STDMETHOD(get_deviceTypeId)(LONG* id) override;
    STDMETHOD(put_deviceTypeId)(LONG id) override;
    STDMETHOD(get_ClassificationId)(BSTR* id) override;
    STDMETHOD(put_ClassificationId)(BSTR id) override;
    STDMETHOD(get_writeAccess)(VARIANT_BOOL* access) override;
    STDMETHOD(put_writeAccess)(VARIANT_BOOL access) override;
    // The text of an attribute of the element the caller's XPath selects.
    STDMETHOD(GetAttribueValue)(BSTR path, BSTR attr, BSTR* value) override;
    // Sets the typed value of an existing attribute of the element the XPath selects; result
    // is an empty VARIANT.
    STDMETHOD(SetAttribueValue)(BSTR path, BSTR attr, VARIANT value, VARIANT* result) override;
    // Add (or replace) "release" and "build" on the FDT version element.
    STDMETHOD(AddReleaseAndBuildInfo)(BSTR release, BSTR build) override;
    // Add (or replace) "dtmDevTypeID" and "dtmDevTypeIDVersion" on the first device type.
    STDMETHOD(AddDtmDevTypeIdandVersion)(BSTR dtmDevTypeID, BSTR dtmDevTypeIDVersion) override;

protected:
    DtmInformation();
    ~DtmInformation() override;

private:
    [[nodiscard]] HRESULT AddTwoAttributes(std::wstring_view xpath, std::wstring_view firstName, BSTR firstValue,
                                           std::wstring_view secondName, BSTR secondValue);
};
