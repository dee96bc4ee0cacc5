// CDeviceDtmBase: the offline data set through the business object's own interface (read,
// write and list its items, load it from a file), the request to the frame to save the DTM,
// and import and export, which check their preconditions and refuse.
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DtmLib/data/DataSetHandler.h"
#include "DtmLib/data/OffLineDataSource.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/DtmUser.h"
#include "DtmLib/util/util.h"

#include <exception>

namespace DtmLib {

// Gives callers access to the offline data set by converting their SAFEARRAYs into item
// collections, passing these to _OffLineDataStore and packing the outcome into a SAFEARRAY of
// records. Only the write holds the data set lock around the access to the store. The item methods
// report most failures as S_FALSE, a success code, so callers must compare with S_OK before they
// use the returned array. SetOffLineFile replaces the content of the same store, while Import and
// Export end in one shared refusal that leaves the store alone.
HRESULT CDeviceDtmBase::ReadOffLineItems(SAFEARRAY* items, SAFEARRAY** results)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::ReadOffLineItems");
    if (results == nullptr) return E_POINTER;
    ItemCollection collection;
    (void)ItemCollection::FromSafeArray(items, collection);
    if (!_OffLineDataStore) {
        DTM_LOG_ERROR("CDeviceDtmBase::ReadOffLineItems : _OffLineDataStore Null ");
        return S_FALSE;
    }
    ItemValueResultCollection read;
    if (!_OffLineDataStore->Read(collection, read).IsSuccess()) return S_FALSE;
    CComPtr<IRecordInfo> record;
    if (FAILED(GetRecordInfo(CComBSTR(L"DataItemValueResult"), &record)) || !record) return S_FALSE;
    *results = ItemValueResultCollection::ToSafeArray(read, record);
    return S_OK;
}

HRESULT CDeviceDtmBase::WriteOffLineItems(SAFEARRAY* values, SAFEARRAY** results)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::WriteOffLineItems");
    if (results == nullptr) return E_POINTER;
    ItemValueCollection collection;
    (void)ItemValueCollection::FromSafeArray(values, collection);
    // The lock comes before the check of the store, so each way out after this point has to unlock
    // first.
    if (!_DataSetHandler || !_DataSetHandler->LockDataSet()) {
        DTM_LOG_ERROR("CDeviceDtmBase::WriteOffLineItems log dataset failed");
        return S_FALSE;
    }
    if (!_OffLineDataStore) {
        DTM_LOG_ERROR("CDeviceDtmBase::WriteOffLineItems : _OffLineDataStore Null ");
        (void)_DataSetHandler->UnlockDataSet();
        return S_FALSE;
    }
    ItemResultCollection written;
    const StatusCode status = _OffLineDataStore->Write(collection, written);
    // The lock is given back before the status of the write is looked at, so a failed write does
    // not leave the data set locked.
    if (!_DataSetHandler->UnlockDataSet()) {
        DTM_LOG_ERROR("CDeviceDtmBase::WriteOffLineItems log dataset failed");
        return S_FALSE;
    }
    if (!status.IsSuccess()) return S_FALSE;
    CComPtr<IRecordInfo> record;
    // By now the write has succeeded. S_FALSE here means that the results cannot be described, not
    // that nothing was written.
    if (FAILED(GetRecordInfo(CComBSTR(L"DataItemResult"), &record)) || !record) return S_FALSE;
    *results = ItemResultCollection::ToSafeArray(written, record);
    return S_OK;
}

HRESULT CDeviceDtmBase::GetModifiedOffLineItems(SAFEARRAY** items)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::GetModifiedOffLineItems");
    if (items == nullptr) return E_POINTER;
    const auto* offline = dynamic_cast<const OffLineDataSource*>(_OffLineDataStore.get());
    // A dynamic_cast of a null pointer gives null, so this one test covers a missing store as well
    // as a store of another type.
    if (offline == nullptr) {
        DTM_LOG_ERROR("CDeviceDtmBase::GetModifiedOffLineItems : _OffLineDataStore Null ");
        return S_FALSE;
    }
    ItemCollection names;
    offline->GetOffLineItems(names);
    // An empty list is answered like a failure, with S_FALSE and the caller's pointer untouched.
    if (names.empty()) return S_FALSE;
    CComPtr<IRecordInfo> record;
    if (FAILED(GetRecordInfo(CComBSTR(L"DataItem"), &record)) || !record) return S_FALSE;
    *items = ItemCollection::ToSafeArray(names, record);
    return S_OK;
}

HRESULT CDeviceDtmBase::SetOffLineFile(BSTR path)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::SetOffLineFile");
    auto* offline = dynamic_cast<OffLineDataSource*>(_OffLineDataStore.get());
    // Without an offline data source the path is not even looked at. S_OK therefore does not prove
    // that a file was loaded.
    if (offline == nullptr) return S_OK;
    // A file that cannot be read or is no offline data set leaves the data set as it was.
    std::wstring text;
    // The whole text is read before the data set is touched.
    if (!ReadFileToString(BstrText(path), text)) {
        DTM_LOG_ERROR(L"CDeviceDtmBase::SetOffLineFile the file cannot be read: " + BstrText(path));
        return E_FAIL;
    }
    // LoadXML answers with a VARIANT_BOOL, where true is -1. The comparison accepts exactly that
    // value.
    if (offline->LoadXML(text) != VARIANT_TRUE) {
        DTM_LOG_ERROR(L"CDeviceDtmBase::SetOffLineFile the file holds no offline data set: " + BstrText(path));
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CDeviceDtmBase::SaveRequest(VARIANT_BOOL* result)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::SaveRequest");
    CComPtr<IUnknown> frame;
    const HRESULT hr = GetFrameApplication(&frame);
    // A missing frame is logged but answered with S_OK, and result is not written. The caller
    // should set it to VARIANT_FALSE before the call to tell this case from a save.
    if (FAILED(hr) || !frame) {
        DTM_LOG_ERROR("CDeviceDtmBase::SaveRequest GetFrameApplication failed ; hr = " + std::to_string(hr));
        return S_OK;
    }
    DTM_LOG_DEBUG("CDeviceDtmBase::SaveRequest QueryInterface calling ");
    CComPtr<IFdtContainer> container;
    if (FAILED(frame.QueryInterface(&container))) {
        DTM_LOG_ERROR("CDeviceDtmBase::SaveRequest QueryInterface failed for _ContainerPtr");
        return S_OK;
    }
    if (!container) {
        DTM_LOG_ERROR(" Fdt Container null in CDeviceDtmBase::SaveRequest");
        return S_FALSE;
    }
    // From here the frame decides: both its HRESULT and the value it puts in result go back to the
    // caller unchanged.
    return container->SaveRequest(_SystemTag, result);
}

namespace {

// The preconditions of import and export. Neither is supported: after the checks the answer
// stays false, and the stream is not touched.
HRESULT RefuseTransfer(const char* operation, const char* verb, DtmState state, const DtmUser* user, IStream* stream,
                       VARIANT_BOOL* result)
{
    // Set before the first check, so that each return below already carries the refusal. A null
    // result is allowed.
    if (result != nullptr) *result = VARIANT_FALSE;
    const std::string name = std::string("CDeviceDtmBase::") + operation;
    try {
        // The checks run in the order state, user, stream, and the log names the first that fails.
        // In state Configured with no user and no stream, the log blames the stream.
        if (state != DtmState::Configured) {
            DTM_LOG_ERROR(name +
                          " state machine failed, current state = " + std::to_string(static_cast<std::int32_t>(state)));
            return S_OK;
        }
        // A missing user does not count as an observer and passes this check.
        if (user != nullptr && user->IsUserLevel(kObserverLevel)) {
            DTM_LOG_ERROR(name + " user level observer, " + verb + " opreration denied");
            return S_OK;
        }
        if (stream == nullptr) {
            DTM_LOG_ERROR(name + " stream interface is null, " + verb + " opreration denied");
            return S_OK;
        }
        DTM_LOG_ERROR(name + " is not supported by this DTM, nothing is transferred");
    } catch (const _com_error& error) {
        DTM_LOG_ERROR(name + " catch block hr = " + std::to_string(error.Error()));
    } catch (const std::exception& error) {
        DTM_LOG_ERROR("Exception in " + name + " " + error.what());
    }
    return S_OK;
}

}  // namespace

HRESULT CDeviceDtmBase::Import(IStream* stream, VARIANT_BOOL* result)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::Import");
    // The user is lent as a plain pointer for the length of the call, and _DtmUser keeps the
    // ownership. The two texts only shape the log lines.
    return RefuseTransfer("Import", "import", _DtmState, _DtmUser.get(), stream, result);
}

HRESULT CDeviceDtmBase::Export(IStream* stream, VARIANT_BOOL* result)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::Export");
    return RefuseTransfer("Export", "export", _DtmState, _DtmUser.get(), stream, result);
}

}  // namespace DtmLib
