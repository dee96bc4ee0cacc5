#pragma once
// SingleDeviceResponse<Interface>: the answer to a single-device read or write, shared by
// SingleDevReadResponse and SingleDevWriteResponse, which differ only in identity and log
// source. Parse takes a response template and drops the placeholder item of its item list;
// each adding member then appends one item with its time stamp, quality and either its value
// or its error.
// User-interface thread only.

#include "xmldocs/GenericDtmWrenR1.h"
#include "xmldocs/frame/XmlDocumentComObject.h"

#include <string>
#include <string_view>

template <class Interface>
class SingleDeviceResponse : public XmlDocumentComObject<Interface> {
public:
    // The common Parse; when it succeeds the first child of the item list is removed.
    HRESULT ParseText(BSTR xmlData) override;

    STDMETHOD(AddDtmItemInfo)(short id, BSTR timeStamp, BSTR qualityBits, BSTR dataType, BSTR numberData) override;
    STDMETHOD(AddDtmItemInfoWithComError)
    (short id, BSTR timeStamp, BSTR qualityBits, BSTR communicationError, BSTR tag) override;
    STDMETHOD(AddDtmItemInfoWithError)(short id, BSTR timeStamp, BSTR qualityBits, BSTR errorDescription) override;

protected:
    explicit SingleDeviceResponse(std::wstring sourceName);
    ~SingleDeviceResponse() override;

private:
    [[nodiscard]] HRESULT CleanupDomDocument();
    // The item list, or S_FALSE and null after logging "<member> dtmItemList Node is empty".
    [[nodiscard]] HRESULT FindItemList(std::wstring_view member, IXMLDOMNode** itemList);
    // Appends a DtmItem with its TimeStamp and Quality and hands it out.
    [[nodiscard]] HRESULT AppendItem(IXMLDOMNode* itemList, short id, BSTR timeStamp, BSTR qualityBits,
                                     IXMLDOMElement** item);
    // Appends an ItemError to the item and hands it out.
    [[nodiscard]] HRESULT AppendItemError(IXMLDOMElement* item, IXMLDOMElement** itemError);
};

extern template class SingleDeviceResponse<_SingleDevReadResponse>;
extern template class SingleDeviceResponse<_SingleDevWriteResponse>;
