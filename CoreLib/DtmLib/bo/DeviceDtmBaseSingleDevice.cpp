// CDeviceDtmBase: the frame's single-device data access: list, read and write requests, each
// answered later by a handler on a thread of its own, and their cancel by invoke id.
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/updown/SingleDeviceHandlers.h"
#include "DtmLib/util/DtmUser.h"

#include "xmldocs/GenericDtmWrenR1.h"

namespace DtmLib {

namespace {

constexpr char kStartFailure[] = "IDtmSingleDeviceDataAccess::ItemListRequest CreateNewThread failed ";

}  // namespace

// Registers a cancel event for the invoke id, then hands the handler to StartHandler, which
// deletes it when no thread starts. Either way the caller must not touch the handler after this
// call.
bool CDeviceDtmBase::CreateSingleDeviceRequestHandler(SingleDeviceAccess* handler, const std::wstring& invokeId)
{
    // Indexing inserts a null handle for a new id. The reference stays bound to the map slot, so
    // the assignment below replaces a retired handle in place.
    HANDLE& event = _SingleDeviceRequests[invokeId];
    // A handler of the same id may still test the earlier event: it is closed with the DTM.
    if (event != nullptr) _RetiredCancelEvents.push_back(event);
    // Null when the event could not be created; CancelRequest then treats the id as unknown.
    event = NewCancelEvent();
    // The handler does not own the event: the map keeps the handle, so CancelRequest can still
    // signal it.
    handler->Setup(MakeHandlerSetup(invokeId, event, false));
    return StartHandler(handler, kStartFailure);
}

// Returns nullopt when the selection cannot be parsed or holds no array, but an empty vector when
// the array has no elements.
std::optional<std::vector<short>> CDeviceDtmBase::GetDtmSelectionItemIDs(BSTR selection)
{
    CComPtr<IXmlObject> document;
    if (Parse(CComBSTR(L"GenericDtmWrenR1.SingleDevReadRequest"), selection, &document) != S_OK || !document) {
        DTM_LOG_ERROR("CDeviceDtmBase::GetDtmSelectionItemIDs SingleDevReadRequest Parse failed");
        return std::nullopt;
    }
    CComQIPtr<_SingleDevReadRequest> request(document.p);
    SAFEARRAY* array = nullptr;
    if (!request || FAILED(request->GetDtmItemSelectionList(&array)) || array == nullptr) {
        DTM_LOG_ERROR("CDeviceDtmBase::GetDtmSelectionItemIDs no item selection");
        return std::nullopt;
    }
    std::vector<short> ids;
    LONG lower = 0;
    // With 0 and -1 as start values the loop runs zero times if the bounds cannot be read.
    LONG upper = -1;
    (void)SafeArrayGetLBound(array, 1, &lower);
    (void)SafeArrayGetUBound(array, 1, &upper);
    // Both bounds are inclusive: 0 and 2 give three elements. An element that cannot be fetched is
    // skipped, so the list may be shorter than the array.
    for (LONG index = lower; index <= upper; ++index) {
        short id = 0;
        if (SUCCEEDED(SafeArrayGetElement(array, &index, &id))) ids.push_back(id);
    }
    // The array belongs to this method once it is handed out, so it is freed after the ids are
    // copied.
    SafeArrayDestroy(array);
    return ids;
}

HRESULT CDeviceDtmBase::ItemListRequest(BSTR invokeId)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::ItemListRequest");
    auto* handler = new SingleDeviceItemListHandler();
    // The list is always answered: it has no cancel event.
    handler->Setup(MakeHandlerSetup(BstrText(invokeId), nullptr, false));
    (void)StartHandler(handler, kStartFailure);
    return S_OK;
}

HRESULT CDeviceDtmBase::ReadRequest(BSTR invokeId, BSTR itemSelectionList)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::ReadRequest");
    (void)EstablishCommunication("CDeviceDtmBase::ReadRequest", false);
    // A read never runs beside an upload.
    WaitForHandlers(_RunningUploads, false);
    std::optional<std::vector<short>> ids = GetDtmSelectionItemIDs(itemSelectionList);
    // Without a readable selection no handler starts; the frame still gets S_OK.
    if (!ids) return S_OK;
    if (!CreateSingleDeviceRequestHandler(new SingleDeviceReadRequestHandler(std::move(*ids)), BstrText(invokeId))) {
        DTM_LOG_ERROR("CDeviceDtmBase::ReadRequest the read handler did not start");
    }
    return S_OK;
}

HRESULT CDeviceDtmBase::WriteRequest(BSTR invokeId, BSTR itemList)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::WriteRequest");
    (void)EstablishCommunication("CDeviceDtmBase::WriteRequest", false);
    // A write changes the device: the same users as a download may make it.
    const bool refused = !_DtmUser || _DtmUser->IsUserLevel(kObserverLevel) || _DtmUser->IsUserLevel(kOperatorLevel);
    if (refused) {
        ReportErrorToFrame(UserLevelRefusalText());
        DTM_LOG_ERROR("CDeviceDtmBase::WriteRequest User Level observer or Operator, rejecting parameter");
    }
    // A refused write starts a handler too, with the refusal passed along, so that the request
    // goes through the same answering path as an accepted one.
    auto* handler = new SingleDeviceWriteRequestHandler(BstrText(itemList), refused);
    if (!CreateSingleDeviceRequestHandler(handler, BstrText(invokeId))) {
        DTM_LOG_ERROR("CDeviceDtmBase::WriteRequest the write handler did not start");
    }
    // Set when the request is passed on, without waiting for the write itself. The next upload or
    // download request sets it back to false.
    if (!refused) _ModifiedInDevice = VARIANT_TRUE;
    return S_OK;
}

// An unknown id is no error: the call returns S_OK and leaves the result at VARIANT_FALSE.
HRESULT CDeviceDtmBase::CancelRequest(BSTR invokeId, VARIANT_BOOL* result)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::CancelRequest");
    if (result != nullptr) *result = VARIANT_FALSE;
    const auto found = _SingleDeviceRequests.find(BstrText(invokeId));
    if (found == _SingleDeviceRequests.end() || found->second == nullptr) return S_OK;
    DTM_LOG_INFO("CDeviceDtmBase::CancelRequest Upload/Download operation canceled by user event = " +
                 Decimal(reinterpret_cast<std::intptr_t>(found->second)));
    // The event is manual-reset, so it stays signalled until the handler tests it, however late
    // that is.
    SetEvent(found->second);
    if (result != nullptr) *result = VARIANT_TRUE;
    return S_OK;
}

}  // namespace DtmLib
