/*
 * Turns the children of the selection list into a SAFEARRAY of 16-bit ids, in document order. The
 * array is handed to the caller only after every id has been read, stored and logged; until then
 * the output stays null, so a failure never yields a partial list.
 */
#include "xmldocs/SingleDevReadRequest.h"

#include "platform/automation/SafeArray.h"
#include "xmldocs/DocumentLog.h"

#include <limits>
#include <memory>
#include <string>

namespace {

constexpr wchar_t kReadSource[] = L"SingleDeviceReadRequest";
constexpr wchar_t kDebugSource[] = L"SingleDeviceReadRequest::GetDtmItemSelectionList -> ";
constexpr wchar_t kSelectionList[] = L"fdt:FDT/fdt:DtmItemSelectionList";
constexpr wchar_t kItemId[] = L"fdt:id";

using SafeArrayHolder = wren::SafeArrayPtr;

}  // namespace

SingleDevReadRequest::SingleDevReadRequest() : XmlDocumentComObject(kReadSource) {}

SingleDevReadRequest::~SingleDevReadRequest() = default;

STDMETHODIMP SingleDevReadRequest::GetDtmItemSelectionList(SAFEARRAY** itemIds)
{
    return CallGuarded([&]() -> HRESULT {
        if (itemIds == nullptr) {
            return E_POINTER;
        }
        *itemIds = nullptr;
        CComPtr<IXMLDOMNode> selectionList;
        HRESULT hr = SelectNode(kSelectionList, &selectionList);
        if (FAILED(hr)) {
            return hr;
        }
        // A successful SelectNode may still give no node, so the missing list is reported
        // separately from a failed query.
        if (!selectionList) {
            return LogError(L"Failed to get dtmItemSelectionList");
        }
        CComPtr<IXMLDOMNodeList> children;
        hr = selectionList->get_childNodes(&children);
        if (FAILED(hr)) {
            return hr;
        }
        // Stays 0 when there is no child list, which then ends like an empty one.
        long count = 0;
        if (children) {
            hr = children->get_length(&count);
            if (FAILED(hr)) {
                return hr;
            }
        }
        // The ids are counted with a 16-bit index from 0; an empty list makes no array.
        if (count <= 0) {
            return XMLOBJ_E_SUBSCRIPTOUTOFRANGE;
        }
        // The last index, not the count, must fit a short: 32768 items end at index 32767 and
        // pass, 32769 do not.
        if (count - 1 > std::numeric_limits<short>::max()) {
            return XMLOBJ_E_OVERFLOW;
        }
        // The holder frees the array on every early return below, until release hands it over.
        SafeArrayHolder ids(SafeArrayCreateVector(VT_I2, 0, static_cast<ULONG>(count)));
        if (!ids) {
            return E_OUTOFMEMORY;
        }
        for (long index = 0; index < count; ++index) {
            CComPtr<IXMLDOMNode> item;
            hr = children->get_item(index, &item);
            if (FAILED(hr)) {
                return hr;
            }
            CComVariant id;
            // Asking for VT_I2 is what makes id.iVal the valid member and matches the array's
            // element type.
            hr = ReadAttribute(item, kItemId, VT_I2, &id);
            if (FAILED(hr)) {
                return hr;
            }
            LONG position = index;
            hr = SafeArrayPutElement(ids.get(), &position, &id.iVal);
            if (FAILED(hr)) {
                return hr;
            }
            // A failed log write also ends the call, and the ids gathered so far are dropped.
            hr = LogDebugAs(Logger(), kDebugSource, std::to_wstring(id.iVal));
            if (FAILED(hr)) {
                return hr;
            }
        }
        *itemIds = ids.release();
        return S_OK;
    });
}
