#pragma once
// DeviceType: the bus categories ("fdt:BusCategory" elements) and languages ("fdt:LanguageId"
// elements) a document names, such as the frame's device type document or the DTM's own
// information template. User-interface thread only.

#include "platform/com/ComObject.h"
#include "xmldocs/GenericDtmWrenR1.h"
#include "xmldocs/frame/XmlDocumentComObject.h"

class DeviceType : public XmlDocumentComObject<_DeviceType>, public CComCoClass<DeviceType, &CLSID_DeviceType> {
public:
    BEGIN_COM_MAP(DeviceType)
        COM_INTERFACE_ENTRY(_DeviceType)
        XML_DOCUMENT_INTERFACE_ENTRIES(_DeviceType)
    END_COM_MAP()

    // _DeviceType: arrays of BSTR with the bounds 0 to n, the n values in document order, then
    // one empty string. An element without its attribute fails the call.
    STDMETHOD(get_BusCategory)(SAFEARRAY** busCategories) override;
    STDMETHOD(get_Language)(SAFEARRAY** languages) override;

    // The most elements one array takes (the index of the values is a 16-bit number).
    static constexpr long kMaxEntries = 32767;

protected:
    DeviceType();
    ~DeviceType() override;

private:
    [[nodiscard]] HRESULT CollectAttributes(std::wstring_view tag, std::wstring_view attribute, SAFEARRAY** values);
};
