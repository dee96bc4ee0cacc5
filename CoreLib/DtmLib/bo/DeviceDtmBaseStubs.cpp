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

// --- User interfaces ---------------------------------------------------------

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

HRESULT CDeviceDtmBase::NotifyModule(int, int, int) { return NotImplemented("CDeviceDtmBase::NotifyModule"); }

HRESULT CDeviceDtmBase::NotifyPage(int, int, BSTR, int) { return NotImplemented("CDeviceDtmBase::NotifyPage"); }

HRESULT CDeviceDtmBase::RefreshItems(SAFEARRAY*) { return NotImplemented("CDeviceDtmBase::RefreshItems"); }

void CDeviceDtmBase::PollDtmMethodHostAndRemove()
{
    // No method host can register yet, so there is never one to drop.
    if (!_DtmExternalHostMap.empty()) NotAvailable("CDeviceDtmBase::PollDtmMethodHostAndRemove");
}

// --- Method hosts --------------------------------------------------------------------------------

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

}  // namespace DtmLib
