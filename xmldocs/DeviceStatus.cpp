/*
 * Fills the device status document through three write-only properties. Two set an attribute of
 * the device status element directly and return the result. The third adds a status entry, finding
 * or creating its container on the way, and passes failures to HandleFailure.
 */
#include "xmldocs/DeviceStatus.h"

#include <string>

namespace {

constexpr std::wstring_view kDeviceStatusPath = L"fdt:FDT/fdt:DtmDeviceStatus";
constexpr XmlNodePath kDeviceStatus = XmlNodePath::XPath(kDeviceStatusPath);
// The status information of the device status: in the document's own namespace or, as this
// class creates it, in the FDT data types namespace; the first one in document order.
constexpr std::wstring_view kStatusInformationPath =
    L"fdt:FDT/fdt:DtmDeviceStatus/fdt:StatusInformation"
    L" | fdt:FDT/fdt:DtmDeviceStatus/*[local-name()='StatusInformation'"
    L" and namespace-uri()='x-schema:FDTDataTypesSchema.xml']";
constexpr std::wstring_view kLabel = L"StatusEntry::";

}  // namespace

DeviceStatus::DeviceStatus() : XmlDocumentComObject(L"DeviceStatus") {}

DeviceStatus::~DeviceStatus() = default;

STDMETHODIMP DeviceStatus::put_StatusFlag(BSTR value)
{
    return CallGuarded([&] { return PutString(kDeviceStatus, L"fdt:statusFlag", value); });
}

STDMETHODIMP DeviceStatus::put_DeviceInitiatedCommunication(BSTR value)
{
    return CallGuarded([&] { return PutString(kDeviceStatus, L"deviceInitiatedCommunication", value); });
}

STDMETHODIMP DeviceStatus::put_StatusEntry(short index, BSTR name, BSTR value)
{
    return CallGuarded([&] {
        const HRESULT hr = AddStatusEntry(index, name, value);
        return FAILED(hr) ? HandleFailure(kLabel, kLabel, hr) : S_OK;
    });
}

// Index 2, name "Temp" and descriptor "High" give an EnumeratorEntry with index="2", name="Temp"
// and descriptor="High". Existing entries are not searched, so repeating an index adds another
// entry.
HRESULT DeviceStatus::AddStatusEntry(short index, BSTR name, BSTR descriptor)
{
    CComPtr<IXMLDOMNode> found;
    HRESULT hr = SelectNode(kStatusInformationPath, &found);
    if (FAILED(hr)) {
        return hr;
    }
    CComPtr<IXMLDOMElement> statusInformation;
    // A null node after a successful lookup means there is no container yet, so one is created
    // under the device status element. Later calls find it through the second half of the path,
    // which compares local name and namespace and does not depend on how fdt is bound for queries.
    if (found) {
        hr = AsElement(found, &statusInformation);
    } else {
        CComPtr<IXMLDOMElement> deviceStatus;
        hr = FindElement(kDeviceStatus, &deviceStatus);
        if (SUCCEEDED(hr)) {
            hr = CreateElementWithNameSpace(deviceStatus, L"fdt:StatusInformation", kNamespace, &statusInformation);
        }
    }
    CComPtr<IXMLDOMElement> entry;
    if (SUCCEEDED(hr)) {
        hr = CreateElementWithNameSpace(statusInformation, L"fdt:EnumeratorEntry", kNamespace, &entry);
    }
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
