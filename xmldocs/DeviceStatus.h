#pragma once
// DeviceStatus: the device status document the DTM answers the frame's online diagnosis with,
// filled from the template "DeviceStatus.xml": the status flag, whether the device started the
// communication, and status entries. User-interface thread only.

#include "platform/com/ComObject.h"
#include "xmldocs/GenericDtmWrenR1.h"
#include "xmldocs/frame/XmlDocumentComObject.h"

class DeviceStatus : public XmlDocumentComObject<_DeviceStatus>, public CComCoClass<DeviceStatus, &CLSID_DeviceStatus> {
public:
    BEGIN_COM_MAP(DeviceStatus)
        COM_INTERFACE_ENTRY(_DeviceStatus)
        XML_DOCUMENT_INTERFACE_ENTRIES(_DeviceStatus)
    END_COM_MAP()

    // The namespace of the status elements the class creates.
    static constexpr std::wstring_view kNamespace = L"x-schema:FDTDataTypesSchema.xml";

    // _DeviceStatus
    STDMETHOD(put_StatusFlag)(BSTR value) override;
    STDMETHOD(put_DeviceInitiatedCommunication)(BSTR value) override;
    // Adds an entry to the device status's status information, which the first entry creates
    // when the template has none. Failures are logged; the call succeeds.
    STDMETHOD(put_StatusEntry)(short index, BSTR name, BSTR value) override;

protected:
    DeviceStatus();
    ~DeviceStatus() override;

private:
    [[nodiscard]] HRESULT AddStatusEntry(short index, BSTR name, BSTR descriptor);
};
