// CDeviceDtmBase: the operations whose work is not built yet. Each one that the life cycle
// governs checks the state first, so that refusals are already what they will be; then it
// answers E_NOTIMPL (or FALSE through its answer flag) and logs so at error level. Steps that
// an implemented operation goes on without log at warning level and change nothing.
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DtmLib/logging/DtmLogger.h"

namespace DtmLib {

namespace {

template <class T>
void ClearOut(T** out)
{
    if (out != nullptr) *out = nullptr;
}

}  // namespace

// --- Online communication -------------------------------------------------------------------

HRESULT CDeviceDtmBase::SetCommunication(IFdtCommunication* communication, VARIANT_BOOL* result)
{
    // Without a channel the call detaches; which states allow that is decided with the
    // online communication itself.
    if (communication != nullptr) {
        if (const auto refusal = CheckState(DtmOperation::SetCommunication, result)) return *refusal;
    }
    return RefuseNotImplemented("CDeviceDtmBase::SetCommunication", result);
}

HRESULT CDeviceDtmBase::PrepareToReleaseCommunication(VARIANT_BOOL* result)
{
    if (const auto refusal = CheckState(DtmOperation::PrepareToReleaseCommunication, result)) return *refusal;
    return RefuseNotImplemented("CDeviceDtmBase::PrepareToReleaseCommunication", result);
}

HRESULT CDeviceDtmBase::ReleaseCommunication(VARIANT_BOOL* result)
{
    if (const auto refusal = CheckState(DtmOperation::ReleaseCommunication, result)) return *refusal;
    return RefuseNotImplemented("CDeviceDtmBase::ReleaseCommunication", result);
}

HRESULT CDeviceDtmBase::OnAbort(BSTR)
{
    if (const auto refusal = CheckState(DtmOperation::OnAbort)) return *refusal;
    return NotImplemented("CDeviceDtmBase::OnAbort");
}

HRESULT CDeviceDtmBase::OnConnectResponse(BSTR, BSTR)
{
    if (const auto refusal = CheckState(DtmOperation::OnConnectResponse)) return *refusal;
    return NotImplemented("CDeviceDtmBase::OnConnectResponse");
}

HRESULT CDeviceDtmBase::OnConnectResponse2(BSTR, BSTR, BSTR)
{
    return NotImplemented("CDeviceDtmBase::OnConnectResponse2");
}

HRESULT CDeviceDtmBase::OnDisconnectResponse(BSTR, BSTR)
{
    return NotImplemented("CDeviceDtmBase::OnDisconnectResponse");
}

int CDeviceDtmBase::InitializeCommunication()
{
    NotImplemented("CDeviceDtmBase::InitializeCommunication");
    return 0;
}

int CDeviceDtmBase::IsValidDevice()
{
    NotImplemented("CDeviceDtmBase::IsValidDevice");
    return 0;
}

// --- Device identification, documentation, user interfaces ---------------------------------

HRESULT CDeviceDtmBase::GetDeviceIdentificationInformation(BSTR, BSTR, BSTR* identification)
{
    ClearOut(identification);
    if (const auto refusal = CheckState(DtmOperation::GetDeviceIdentificationInformation)) return *refusal;
    return NotImplemented("IDtmInformation2::GetDeviceIdentificationInformation");
}

HRESULT CDeviceDtmBase::GetDocumentation(BSTR, BSTR* documentation)
{
    ClearOut(documentation);
    if (const auto refusal = CheckState(DtmOperation::GetDocumentation)) return *refusal;
    return NotImplemented("CDeviceDtmBase::GetDocumentation");
}

HRESULT CDeviceDtmBase::GetActiveXGuid(BSTR, BSTR* clsid)
{
    ClearOut(clsid);
    return NotImplemented("CDeviceDtmBase::GetActiveXGuid");
}

HRESULT CDeviceDtmBase::GetActiveXProgId(BSTR, BSTR* progId)
{
    ClearOut(progId);
    return NotImplemented("CDeviceDtmBase::GetActiveXProgId");
}

HRESULT CDeviceDtmBase::OpenActiveXControl(int) { return NotImplemented("CDeviceDtmBase::OpenActiveXControl"); }

HRESULT CDeviceDtmBase::OpenDialogActiveXControl(int)
{
    return NotImplemented("CDeviceDtmBase::OpenDialogActiveXControl");
}

HRESULT CDeviceDtmBase::CloseActiveXByInvokeID(BSTR)
{
    return NotImplemented("CDeviceDtmBase::CloseActiveXByInvokeID");
}

HRESULT CDeviceDtmBase::CloseActiveXByInvokeIDInternal(const std::wstring& invokeId)
{
    DTM_LOG_ERROR(L"CDeviceDtmBase::CloseActiveXByInvokeIDInternal is not implemented, invoke id " + invokeId);
    return E_NOTIMPL;
}

HRESULT CDeviceDtmBase::RegisterActiveX(IDispatch*, BSTR) { return NotImplemented("CDeviceDtmBase::RegisterActiveX"); }

HRESULT CDeviceDtmBase::CloseActiveX(IDtmContainerControl*) { return NotImplemented("CDeviceDtmBase::CloseActiveX"); }

HRESULT CDeviceDtmBase::ReleaseActiveX(BSTR) { return NotImplemented("CDeviceDtmBase::ReleaseActiveX"); }

HRESULT CDeviceDtmBase::CloseAllActiveXControls()
{
    // No control can register yet, so there is never one to close.
    if (_ContainerMap.empty()) return S_OK;
    return NotImplemented("CDeviceDtmBase::CloseAllActiveXControls");
}

HRESULT CDeviceDtmBase::DtmFunctionCall(BSTR, BSTR, BSTR) { return NotImplemented("CDeviceDtmBase::DtmFunctionCall"); }

HRESULT CDeviceDtmBase::GetDtmContainerControl(BSTR, IDtmContainerControl** control)
{
    ClearOut(control);
    return NotImplemented("CDeviceDtmBase::GetDtmContainerControl");
}

HRESULT CDeviceDtmBase::NotifyModule(int, int, int) { return NotImplemented("CDeviceDtmBase::NotifyModule"); }

HRESULT CDeviceDtmBase::NotifyPage(int, int, BSTR, int) { return NotImplemented("CDeviceDtmBase::NotifyPage"); }

HRESULT CDeviceDtmBase::RefreshItems(SAFEARRAY*) { return NotImplemented("CDeviceDtmBase::RefreshItems"); }

void CDeviceDtmBase::PollDtmMethodHostAndRemove()
{
    // No method host can register yet, so there is never one to drop.
    if (!_DtmExternalHostMap.empty()) NotAvailable("CDeviceDtmBase::PollDtmMethodHostAndRemove");
}

// --- Parameters, upload and download, diagnosis, single-device access -----------------------

HRESULT CDeviceDtmBase::GetParameters(BSTR, BSTR* parameters)
{
    ClearOut(parameters);
    if (const auto refusal = CheckState(DtmOperation::GetParameters)) return *refusal;
    return NotImplemented("CDeviceDtmBase::GetParameters");
}

HRESULT CDeviceDtmBase::SetParameters(BSTR, BSTR, VARIANT_BOOL* result)
{
    if (const auto refusal = CheckState(DtmOperation::SetParameters, result)) return *refusal;
    return RefuseNotImplemented("CDeviceDtmBase::SetParameters", result);
}

HRESULT CDeviceDtmBase::CancelAction(BSTR, VARIANT_BOOL* result)
{
    if (const auto refusal = CheckState(DtmOperation::CancelAction, result)) return *refusal;
    return RefuseNotImplemented("CDeviceDtmBase::CancelAction", result);
}

HRESULT CDeviceDtmBase::DownloadRequest(BSTR, BSTR, VARIANT_BOOL* result)
{
    if (const auto refusal = CheckState(DtmOperation::DownloadRequest, result)) return *refusal;
    return RefuseNotImplemented("CDeviceDtmBase::DownloadRequest", result);
}

HRESULT CDeviceDtmBase::UploadRequest(BSTR, BSTR, VARIANT_BOOL* result)
{
    if (const auto refusal = CheckState(DtmOperation::UploadRequest, result)) return *refusal;
    return RefuseNotImplemented("CDeviceDtmBase::UploadRequest", result);
}

HRESULT CDeviceDtmBase::Import(IStream*, VARIANT_BOOL* result)
{
    if (const auto refusal = CheckState(DtmOperation::Import, result)) return *refusal;
    return RefuseNotImplemented("CDeviceDtmBase::Import", result);
}

HRESULT CDeviceDtmBase::Export(IStream*, VARIANT_BOOL* result)
{
    if (const auto refusal = CheckState(DtmOperation::Export, result)) return *refusal;
    return RefuseNotImplemented("CDeviceDtmBase::Export", result);
}

HRESULT CDeviceDtmBase::Compare(BSTR* compareResult)
{
    ClearOut(compareResult);
    if (const auto refusal = CheckState(DtmOperation::OnlineCompare)) return *refusal;
    return NotImplemented("IDtmOnlineDiagnosis::Compare");
}

HRESULT CDeviceDtmBase::GetDeviceStatus(BSTR* deviceStatus)
{
    ClearOut(deviceStatus);
    if (const auto refusal = CheckState(DtmOperation::OnlineGetDeviceStatus)) return *refusal;
    return NotImplemented("IDtmOnlineDiagnosis::GetDeviceStatus");
}

HRESULT CDeviceDtmBase::Verify(VARIANT_BOOL* result) { return RefuseNotImplemented("CDeviceDtmBase::Verify", result); }

HRESULT CDeviceDtmBase::InitCompare(BSTR, VARIANT_BOOL* result)
{
    if (const auto refusal = CheckState(DtmOperation::InitCompare, result)) return *refusal;
    return RefuseNotImplemented("CDeviceDtmBase::InitCompare", result);
}

HRESULT CDeviceDtmBase::Compare(VARIANT_BOOL* result)
{
    return RefuseNotImplemented("CDeviceDtmBase::Compare", result);
}

HRESULT CDeviceDtmBase::ReleaseCompare(VARIANT_BOOL* result)
{
    return RefuseNotImplemented("CDeviceDtmBase::ReleaseCompare", result);
}

HRESULT CDeviceDtmBase::OnChildParameterChanged() { return NotImplemented("CDeviceDtmBase::OnChildParameterChanged"); }

HRESULT CDeviceDtmBase::OnParameterChanged(BSTR, BSTR) { return NotImplemented("CDeviceDtmBase::OnParameterChanged"); }

HRESULT CDeviceDtmBase::OnLockDataSet(BSTR, BSTR) { return NotImplemented("CDeviceDtmBase::OnLockDataSet"); }

HRESULT CDeviceDtmBase::OnUnlockDataSet(BSTR, BSTR, VARIANT_BOOL* result)
{
    return RefuseNotImplemented("CDeviceDtmBase::OnUnlockDataSet", result);
}

HRESULT CDeviceDtmBase::CancelRequest(BSTR, VARIANT_BOOL* result)
{
    return RefuseNotImplemented("CDeviceDtmBase::CancelRequest", result);
}

HRESULT CDeviceDtmBase::ItemListRequest(BSTR) { return NotImplemented("CDeviceDtmBase::ItemListRequest"); }

HRESULT CDeviceDtmBase::ReadRequest(BSTR, BSTR) { return NotImplemented("CDeviceDtmBase::ReadRequest"); }

HRESULT CDeviceDtmBase::WriteRequest(BSTR, BSTR) { return NotImplemented("CDeviceDtmBase::WriteRequest"); }

// --- Offline data set save request, menu items ----------------------------------------------

HRESULT CDeviceDtmBase::SaveRequest(VARIANT_BOOL* result)
{
    return RefuseNotImplemented("CDeviceDtmBase::SaveRequest", result);
}

HRESULT CDeviceDtmBase::GetMenuItem(BSTR, VARIANT*) { return NotImplemented("CDeviceDtmBase::GetMenuItem"); }

// --- Data access ----------------------------------------------------------------------------

StatusCode CDeviceDtmBase::ReadItems(ItemCollection&, ItemValueResultCollection&)
{
    NotImplemented("CDeviceDtmBase::ReadItems");
    return kStatusFailure;
}

StatusCode CDeviceDtmBase::ReadDataFromCache(ItemCollection&, ItemValueResultCollection&)
{
    NotImplemented("CDeviceDtmBase::ReadDataFromCache");
    return kStatusFailure;
}

long CDeviceDtmBase::WriteDataToCache(ItemValueCollection)
{
    NotImplemented("CDeviceDtmBase::WriteDataToCache");
    return static_cast<long>(kStatusFailure.GetCode());
}

HRESULT CDeviceDtmBase::ReadAsync(SAFEARRAY*, BSTR, BSTR) { return NotImplemented("CDeviceDtmBase::ReadAsync"); }

HRESULT CDeviceDtmBase::ReadSync(SAFEARRAY*, SAFEARRAY** results, ULONG*)
{
    ClearOut(results);
    return NotImplemented("CDeviceDtmBase::ReadSync");
}

HRESULT CDeviceDtmBase::WriteSync(SAFEARRAY*, SAFEARRAY** results, ULONG*)
{
    ClearOut(results);
    return NotImplemented("CDeviceDtmBase::WriteSync");
}

HRESULT CDeviceDtmBase::WriteSyncWithoutMessageLoop(SAFEARRAY*, SAFEARRAY** results, ULONG*)
{
    ClearOut(results);
    return NotImplemented("CDeviceDtmBase::WriteSyncWithoutMessageLoop");
}

HRESULT CDeviceDtmBase::ReadSyncWithoutMessage(SAFEARRAY*, SAFEARRAY** results, ULONG*)
{
    ClearOut(results);
    return NotImplemented("CDeviceDtmBase::ReadSyncWithoutMessage");
}

HRESULT CDeviceDtmBase::ReadDataFromCache(SAFEARRAY*, SAFEARRAY** results, ULONG*)
{
    ClearOut(results);
    return NotImplemented("CDeviceDtmBase::ReadDataFromCache");
}

HRESULT CDeviceDtmBase::ReadAsync2(SAFEARRAY*, BSTR, BSTR, int) { return NotImplemented("CDeviceDtmBase::ReadAsync2"); }

HRESULT CDeviceDtmBase::WriteAsync2(SAFEARRAY*, BSTR, BSTR, int)
{
    return NotImplemented("CDeviceDtmBase::WriteAsync2");
}

HRESULT CDeviceDtmBase::RemoveRequestFromQueueByRequestID(BSTR)
{
    return NotImplemented("CDeviceDtmBase::RemoveRequestFromQueueByRequestID");
}

HRESULT CDeviceDtmBase::GetDtmDataExchangeCallback(BSTR, IDtmDataExchange** dataExchange)
{
    ClearOut(dataExchange);
    return NotImplemented("CDeviceDtmBase::GetDtmDataExchangeCallback");
}

HRESULT CDeviceDtmBase::HandleOwnReadResults(SAFEARRAY*, LPWSTR, ULONG)
{
    return NotImplemented("CDeviceDtmBase::HandleOwnReadResults");
}

HRESULT CDeviceDtmBase::EvaluateExpression(BSTR, VARIANT_BOOL* result)
{
    return RefuseNotImplemented("CDeviceDtmBase::EvaluateExpression", result);
}

// --- Offline data set, upload and download, device validity ---------------------------------

HRESULT CDeviceDtmBase::ReadOffLineItems(SAFEARRAY*, SAFEARRAY** results)
{
    ClearOut(results);
    return NotImplemented("CDeviceDtmBase::ReadOffLineItems");
}

HRESULT CDeviceDtmBase::WriteOffLineItems(SAFEARRAY*, SAFEARRAY** results)
{
    ClearOut(results);
    return NotImplemented("CDeviceDtmBase::WriteOffLineItems");
}

HRESULT CDeviceDtmBase::GetModifiedOffLineItems(SAFEARRAY** items)
{
    ClearOut(items);
    return NotImplemented("CDeviceDtmBase::GetModifiedOffLineItems");
}

HRESULT CDeviceDtmBase::SetOffLineFile(BSTR) { return NotImplemented("CDeviceDtmBase::SetOffLineFile"); }

HRESULT CDeviceDtmBase::GetUserLevel(BSTR* userLevel)
{
    ClearOut(userLevel);
    return NotImplemented("CDeviceDtmBase::GetUserLevel");
}

HRESULT CDeviceDtmBase::UploadFinished(BSTR, LONG) { return NotImplemented("CDeviceDtmBase::UploadFinished"); }

HRESULT CDeviceDtmBase::SetAllDataLoaded(BSTR, VARIANT_BOOL)
{
    return NotImplemented("CDeviceDtmBase::SetAllDataLoaded");
}

HRESULT CDeviceDtmBase::DeviceValidityCallBack(SAFEARRAY*, int)
{
    return NotImplemented("CDeviceDtmBase::DeviceValidityCallBack");
}

// --- Audit trail, method hosts --------------------------------------------------------------

HRESULT CDeviceDtmBase::StartAuditSequence(VARIANT_BOOL* result)
{
    return RefuseNotImplemented("CDeviceDtmBase::StartAuditSequence", result);
}

HRESULT CDeviceDtmBase::EndAuditSequence(VARIANT_BOOL* result)
{
    return RefuseNotImplemented("CDeviceDtmBase::EndAuditSequence", result);
}

HRESULT CDeviceDtmBase::AuditTrailEvent(BSTR) { return NotImplemented("CDeviceDtmBase::AuditTrailEvent"); }

HRESULT CDeviceDtmBase::GetFunctionCallDocument(int, BSTR* functionCall)
{
    ClearOut(functionCall);
    return NotImplemented("CDeviceDtmBase::GetFunctionCallDocument");
}

HRESULT CDeviceDtmBase::GetMeta(int, BSTR* meta)
{
    ClearOut(meta);
    return NotImplemented("CDeviceDtmBase::GetMeta");
}

HRESULT CDeviceDtmBase::RegisterMethodHost(IUnknown*, BSTR, int)
{
    return NotImplemented("CDeviceDtmBase::RegisterMethodHost");
}

HRESULT CDeviceDtmBase::UnRegisterMethodHost(BSTR) { return NotImplemented("CDeviceDtmBase::UnRegisterMethodHost"); }

HRESULT CDeviceDtmBase::GetMethodHostByInvokeId(int, IUnknown** host)
{
    ClearOut(host);
    return NotImplemented("CDeviceDtmBase::GetMethodHostByInvokeId");
}

HRESULT CDeviceDtmBase::IsPrivateDialogEnabled(VARIANT_BOOL* enabled)
{
    return RefuseNotImplemented("CDeviceDtmBase::IsPrivateDialogEnabled", enabled);
}

// --- A step of the environment ---------------------------------------------------------------

void CDeviceDtmBase::ReadDeviceFeatures() { NotAvailable("CDeviceDtmBase::ReadDeviceFeatures"); }

}  // namespace DtmLib
