/*
 * Fills the compare document through four setters that run their work inside CallGuarded. Two of
 * them write one attribute at a fixed path, while the other two build elements in private helpers
 * and pass a failed result to HandleFailure. The status flag and the status entries both live
 * under fdt:CompareResult, so storing a communication error takes them out of the document
 * together.
 */
#include "xmldocs/OnlineCompare.h"

#include <string>

namespace {

constexpr std::wstring_view kCompareRootPath = L"fdt:FDT";
// Must name a direct child of the kCompareRootPath element, because AddCommunicationError removes
// this node through that root and removeChild accepts only the element's own children.
constexpr std::wstring_view kCompareResultPath = L"fdt:FDT/fdt:CompareResult";
constexpr XmlNodePath kCompareResult = XmlNodePath::XPath(kCompareResultPath);
constexpr XmlNodePath kCompareDeviceStatus = XmlNodePath::XPath(L"fdt:FDT/fdt:DtmDeviceStatus");
constexpr std::wstring_view kStatusLabel = L"StatusEntry::";
constexpr std::wstring_view kErrorLabel = L"CommunicationError::";

}  // namespace

OnlineCompare::OnlineCompare() : XmlDocumentComObject(L"OnlineCompare") {}

OnlineCompare::~OnlineCompare() = default;

STDMETHODIMP OnlineCompare::put_StatusFlag(BSTR value)
{
    return CallGuarded([&] { return PutString(kCompareResult, L"statusFlag", value); });
}

STDMETHODIMP OnlineCompare::put_DeviceInitiatedCommunication(BSTR value)
{
    return CallGuarded([&] { return PutString(kCompareDeviceStatus, L"deviceInitiatedCommunication", value); });
}

STDMETHODIMP OnlineCompare::put_StatusEntry(short index, BSTR name, BSTR value)
{
    return CallGuarded([&] {
        const HRESULT hr = AddStatusEntry(index, name, value);
        return FAILED(hr) ? HandleFailure(kStatusLabel, kStatusLabel, hr) : S_OK;
    });
}

STDMETHODIMP OnlineCompare::put_communicationError(BSTR errorMgs, BSTR value)
{
    return CallGuarded([&] {
        const HRESULT hr = AddCommunicationError(errorMgs, value);
        return FAILED(hr) ? HandleFailure(kErrorLabel, kErrorLabel, hr) : S_OK;
    });
}

HRESULT OnlineCompare::AddStatusEntry(short index, BSTR name, BSTR descriptor)
{
    HRESULT hr = S_OK;
    // Later calls reuse the cached element, so entries 0 and 1 end up as two fdt:EnumeratorEntry
    // elements in one fdt:StatusInformation. Indexes are not compared, so repeating one adds
    // another entry.
    if (!m_statusInformation) {
        CComPtr<IXMLDOMElement> compareResult, statusInformation;
        hr = FindElement(kCompareResult, &compareResult);
        if (SUCCEEDED(hr)) {
            hr = CreateElementWithNameSpace(compareResult, L"fdt:StatusInformation", kNamespace, &statusInformation);
        }
        if (FAILED(hr)) {
            return hr;
        }
        // Stored only once creation has succeeded; after a failure the member stays empty and the
        // next call tries again.
        m_statusInformation = statusInformation;
    }
    CComPtr<IXMLDOMElement> entry;
    hr = CreateElementWithNameSpace(m_statusInformation, L"fdt:EnumeratorEntry", kNamespace, &entry);
    if (SUCCEEDED(hr)) {
        hr = AddAttribute(entry, L"index", std::to_wstring(index));
    }
    if (SUCCEEDED(hr)) {
        hr = AddAttribute(entry, L"name", BstrView(name));
    }
    if (SUCCEEDED(hr)) {
        hr = AddAttribute(entry, L"descriptor", BstrView(descriptor));
    }
    return hr;
}

HRESULT OnlineCompare::AddCommunicationError(BSTR errorText, BSTR tag)
{
    CComPtr<IXMLDOMElement> root, error;
    HRESULT hr = SelectElement(kCompareRootPath, &root);
    if (SUCCEEDED(hr)) {
        hr = CreateElementWithNameSpace(root, L"fdt:CommunicationError", kNamespace, &error);
    }
    if (SUCCEEDED(hr)) {
        hr = AddAttribute(error, L"communicationError", BstrView(errorText));
    }
    if (SUCCEEDED(hr)) {
        hr = AddAttribute(error, L"tag", BstrView(tag));
    }
    // The result is removed only after the error is complete, so a failure up to here leaves the
    // compare result in place.
    if (FAILED(hr)) {
        return hr;
    }
    CComPtr<IXMLDOMNode> compareResult;
    hr = SelectNode(kCompareResultPath, &compareResult);
    // SelectNode can succeed without finding a node, as on a second communication error when the
    // result is already gone. That counts as done and gives plain S_OK.
    if (FAILED(hr) || !compareResult) {
        return FAILED(hr) ? hr : S_OK;
    }
    CComPtr<IXMLDOMNode> removed;
    return root->removeChild(compareResult, &removed);
}
