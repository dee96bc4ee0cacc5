#pragma once
// SingleDeviceData: the list of the items the DTM offers for single-device access, built from
// "SingleDeviceItemListInstance.xml" one item at a time.
// User-interface thread only.

#include "platform/com/ComObject.h"
#include "xmldocs/GenericDtmWrenR1.h"
#include "xmldocs/frame/XmlDocumentComObject.h"

class SingleDeviceData : public XmlDocumentComObject<_SingleDeviceData>,
                         public CComCoClass<SingleDeviceData, &CLSID_SingleDeviceData> {
public:
    BEGIN_COM_MAP(SingleDeviceData)
        COM_INTERFACE_ENTRY(_SingleDeviceData)
        XML_DOCUMENT_INTERFACE_ENTRIES(_SingleDeviceData)
    END_COM_MAP()

    // _SingleDeviceData
    // Appends one DtmItemInfo; does nothing (and logs nothing) without an item info list.
    STDMETHOD(AddDtmItemInfo)
    (short id, BSTR name, BSTR dataType, BSTR itemType, BSTR label, short readAccess, short writeAccess,
     BSTR applicationDomain, BSTR semanticId, BSTR itemKind) override;

protected:
    SingleDeviceData();
    ~SingleDeviceData() override;
};
