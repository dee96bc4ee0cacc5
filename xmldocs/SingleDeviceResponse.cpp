/*
 * Builds a response by editing a template document in place. ParseText loads the template and
 * removes the first child of its item list; each adding member then looks the list up again,
 * appends an item through AppendItem and hangs a value or an error under it. The finished text
 * comes from the inherited Build. Parse has to come first, because it loads the list and sets up
 * the namespaces the XPath needs. Nothing is undone on failure, so an item that fails partway
 * stays in the document as far as it was built.
 */
#include "xmldocs/SingleDeviceResponse.h"

namespace {

constexpr wchar_t kResponseItemList[] = L"fdt:FDT/fdt:DtmItemList";
constexpr wchar_t kResponseItemListNamespace[] = L"x-schema:DTMItemListSchema.xml";

}  // namespace

template <class Interface>
SingleDeviceResponse<Interface>::SingleDeviceResponse(std::wstring sourceName)
    : XmlDocumentComObject<Interface>(std::move(sourceName))
{}

template <class Interface>
SingleDeviceResponse<Interface>::~SingleDeviceResponse() = default;

template <class Interface>
HRESULT SingleDeviceResponse<Interface>::ParseText(BSTR xmlData)
{
    // The base class depends on the template parameter, so its members are found only through
    // this->.
    const HRESULT hr = this->ParseCommonForm(xmlData);
    if (FAILED(hr)) {
        return hr;
    }
    // The clean-up selects by a prefixed XPath and so must follow ParseCommonForm, which binds the
    // prefix for selection.
    return CleanupDomDocument();
}

template <class Interface>
HRESULT SingleDeviceResponse<Interface>::CleanupDomDocument()
{
    // Removes the template's placeholder item; a failure is logged and Parse still succeeds.
    const HRESULT failure = [&]() -> HRESULT {
        CComPtr<IXMLDOMNode> itemList;
        HRESULT hr = this->SelectNode(kResponseItemList, &itemList);
        // A missing list leaves hr at S_FALSE, which is no failure: nothing is removed and nothing
        // is logged.
        if (FAILED(hr) || !itemList) {
            return hr;
        }
        CComPtr<IXMLDOMNode> placeholder;
        hr = itemList->get_firstChild(&placeholder);
        // An empty list has no first child and also ends here without a log entry.
        if (FAILED(hr) || !placeholder) {
            return hr;
        }
        CComPtr<IXMLDOMNode> removed;
        return itemList->removeChild(placeholder, &removed);
    }();
    if (FAILED(failure)) {
        // From here only the logging can fail Parse, for instance with XMLOBJ_E_OBJECTNOTSET when
        // no log was given to Init.
        const HRESULT hr = this->LogError(L"CleanupDomDocument Failed");
        return FAILED(hr) ? hr : S_OK;
    }
    return S_OK;
}

template <class Interface>
HRESULT SingleDeviceResponse<Interface>::FindItemList(std::wstring_view member, IXMLDOMNode** itemList)
{
    HRESULT hr = this->SelectNode(kResponseItemList, itemList);
    // A found list returns S_OK here; only a selection that worked but matched nothing goes on to
    // the log entry.
    if (FAILED(hr) || *itemList != nullptr) {
        return hr;
    }
    std::wstring message(member);
    message += L" dtmItemList Node is empty";
    hr = this->LogError(message);
    // S_FALSE tells the adding members to stop without an item and still report success to their
    // caller.
    return FAILED(hr) ? hr : S_FALSE;
}

// Creates the part that all item kinds share. TimeStamp and Quality become the first two children,
// so whatever the caller appends next, a Variant or an ItemError, is the third.
template <class Interface>
HRESULT SingleDeviceResponse<Interface>::AppendItem(IXMLDOMNode* itemList, short id, BSTR timeStamp, BSTR qualityBits,
                                                    IXMLDOMElement** item)
{
    // The item is attached to the list here, before its id and children exist.
    HRESULT hr = this->CreateElementWithNameSpace(itemList, L"DtmItem", kResponseItemListNamespace, item);
    if (FAILED(hr)) {
        return hr;
    }
    hr = this->AddAttribute(*item, L"fdt:id", std::to_wstring(id));
    if (FAILED(hr)) {
        return hr;
    }
    CComPtr<IXMLDOMElement> time;
    hr = this->CreateElementWithNameSpace(*item, L"TimeStamp", kResponseItemListNamespace, &time);
    if (FAILED(hr)) {
        return hr;
    }
    hr = this->AddAttribute(time, L"fdt:time", BstrView(timeStamp));
    if (FAILED(hr)) {
        return hr;
    }
    CComPtr<IXMLDOMElement> quality;
    hr = this->CreateElementWithNameSpace(*item, L"Quality", kResponseItemListNamespace, &quality);
    if (FAILED(hr)) {
        return hr;
    }
    return this->AddAttribute(quality, L"qualityBits", BstrView(qualityBits));
}

template <class Interface>
HRESULT SingleDeviceResponse<Interface>::AppendItemError(IXMLDOMElement* item, IXMLDOMElement** itemError)
{
    return this->CreateElementWithNameSpace(item, L"ItemError", kResponseItemListNamespace, itemError);
}

// Adds an item with a value, nested as DtmItem, Variant, NumberData. The number is written as the
// text it comes in, with no conversion or range check: id 5 and numberData 12.5 give fdt:id 5 on
// the item and number 12.5 on the innermost element.
template <class Interface>
STDMETHODIMP SingleDeviceResponse<Interface>::AddDtmItemInfo(short id, BSTR timeStamp, BSTR qualityBits, BSTR dataType,
                                                             BSTR numberData)
{
    return CallGuarded([&]() -> HRESULT {
        CComPtr<IXMLDOMNode> itemList;
        HRESULT hr = FindItemList(L"AddDtmItemInfo", &itemList);
        // Comparing with S_OK catches both a failure and the S_FALSE of a missing list; the latter
        // is already logged and becomes S_OK.
        if (hr != S_OK) {
            return FAILED(hr) ? hr : S_OK;
        }
        CComPtr<IXMLDOMElement> item;
        hr = AppendItem(itemList, id, timeStamp, qualityBits, &item);
        if (FAILED(hr)) {
            return hr;
        }
        CComPtr<IXMLDOMElement> variant;
        hr = this->CreateElement(item, L"fdt:Variant", &variant);
        if (FAILED(hr)) {
            return hr;
        }
        hr = this->AddAttribute(variant, L"dataType", BstrView(dataType));
        if (FAILED(hr)) {
            return hr;
        }
        CComPtr<IXMLDOMElement> number;
        hr = this->CreateElement(variant, L"fdt:NumberData", &number);
        if (FAILED(hr)) {
            return hr;
        }
        return this->AddAttribute(number, L"number", BstrView(numberData));
    });
}

// Adds an item whose third child is an ItemError instead of a Variant. The error code and the tag
// are both attributes of the CommunicationError element inside it.
template <class Interface>
STDMETHODIMP SingleDeviceResponse<Interface>::AddDtmItemInfoWithComError(short id, BSTR timeStamp, BSTR qualityBits,
                                                                         BSTR communicationError, BSTR tag)
{
    return CallGuarded([&]() -> HRESULT {
        CComPtr<IXMLDOMNode> itemList;
        HRESULT hr = FindItemList(L"AddDtmItemInfoWithComError", &itemList);
        if (hr != S_OK) {
            return FAILED(hr) ? hr : S_OK;
        }
        CComPtr<IXMLDOMElement> item;
        hr = AppendItem(itemList, id, timeStamp, qualityBits, &item);
        if (FAILED(hr)) {
            return hr;
        }
        CComPtr<IXMLDOMElement> itemError;
        hr = AppendItemError(item, &itemError);
        if (FAILED(hr)) {
            return hr;
        }
        CComPtr<IXMLDOMElement> error;
        hr = this->CreateElement(itemError, L"fdt:CommunicationError", &error);
        if (FAILED(hr)) {
            return hr;
        }
        hr = this->AddAttribute(error, L"communicationError", BstrView(communicationError));
        if (FAILED(hr)) {
            return hr;
        }
        return this->AddAttribute(error, L"tag", BstrView(tag));
    });
}

// Adds an item with a free error text. It shares the ItemError step with the communication error
// but puts an ItemErrorDescription element inside.
template <class Interface>
STDMETHODIMP SingleDeviceResponse<Interface>::AddDtmItemInfoWithError(short id, BSTR timeStamp, BSTR qualityBits,
                                                                      BSTR errorDescription)
{
    return CallGuarded([&]() -> HRESULT {
        CComPtr<IXMLDOMNode> itemList;
        HRESULT hr = FindItemList(L"AddDtmItemInfoWithError", &itemList);
        if (hr != S_OK) {
            return FAILED(hr) ? hr : S_OK;
        }
        CComPtr<IXMLDOMElement> item;
        hr = AppendItem(itemList, id, timeStamp, qualityBits, &item);
        if (FAILED(hr)) {
            return hr;
        }
        CComPtr<IXMLDOMElement> itemError;
        hr = AppendItemError(item, &itemError);
        if (FAILED(hr)) {
            return hr;
        }
        CComPtr<IXMLDOMElement> description;
        hr = this->CreateElementWithNameSpace(itemError, L"ItemErrorDescription", kResponseItemListNamespace,
                                              &description);
        if (FAILED(hr)) {
            return hr;
        }
        return this->AddAttribute(description, L"itemErrorDescription", BstrView(errorDescription));
    });
}

// The member definitions are visible only in this source file and the header declares these
// instantiations extern, so they must be made here. A response over another interface needs its
// own line in both places, or linking fails.
template class SingleDeviceResponse<_SingleDevReadResponse>;
template class SingleDeviceResponse<_SingleDevWriteResponse>;
