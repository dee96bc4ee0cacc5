#pragma once
// SingleDevWriteRequest: the frame's single-device write request. Parse reads the items once
// into two parallel lists, ids and values, which the caller then reads by index.
// User-interface thread only.

#include "platform/automation/ComVariant.h"
#include "platform/com/ComObject.h"
#include "xmldocs/GenericDtmWrenR1.h"
#include "xmldocs/frame/XmlDocumentComObject.h"

#include <vector>

class SingleDevWriteRequest : public XmlDocumentComObject<_SingleDevWriteRequest>,
                              public CComCoClass<SingleDevWriteRequest, &CLSID_SingleDevWriteRequest> {
public:
    BEGIN_COM_MAP(SingleDevWriteRequest)
        COM_INTERFACE_ENTRY(_SingleDevWriteRequest)
        XML_DOCUMENT_INTERFACE_ENTRIES(_SingleDevWriteRequest)
    END_COM_MAP()

    // The common Parse, then ParseRequestData; a failure of either fails Parse.
    HRESULT ParseText(BSTR xmlData) override;

    // _SingleDevWriteRequest
    STDMETHOD(ParseRequestData)() override;
    STDMETHOD(GetItemListSize)(short* size) override;
    STDMETHOD(GetItemID)(short* index, short* id) override;
    STDMETHOD(GetItemValue)(short* index, VARIANT* value) override;

protected:
    SingleDevWriteRequest();
    ~SingleDevWriteRequest() override;

private:
    [[nodiscard]] HRESULT ReadRequestData();
    // No items: count 0 and no lists.
    void ForgetItems();
    // The value of one item: the typed value of the number or string of its value holder,
    // empty when the item has no value holder or the holder another kind of value.
    [[nodiscard]] static HRESULT GetVariantValue(IXMLDOMNode* item, VARIANT* value);

    CComPtr<IXMLDOMNodeList> m_itemNodes;
    short m_itemCount = 0;
    std::vector<short> m_itemIds;
    std::vector<CComVariant> m_itemValues;
};
