// CDeviceDtmBase: the frame's parameter document (read, written, changed elsewhere), the
// data-set lock events, the notice of new parameters after a save, and the audit trail, whose
// nested sequences reach the frame as one.
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DtmLib/data/DataSetHandler.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/DtmUser.h"

#include "platform/fdt/FdtFrame.h"

namespace DtmLib {

// --- Parameters -----------------------------------------------------------------------------------

HRESULT CDeviceDtmBase::GetParameters(BSTR parameterPath, BSTR* parameters)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::GetParameters");
    // CheckState returns a value only when it refuses, and that value is the HRESULT for the
    // caller. An empty optional lets the call go on.
    if (const auto refusal = CheckState(DtmOperation::GetParameters)) return *refusal;
    return HandleGetParameter(parameterPath, parameters);
}

HRESULT CDeviceDtmBase::SetParameters(BSTR parameterPath, BSTR parameters, VARIANT_BOOL* result)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::SetParameters");
    if (const auto refusal = CheckState(DtmOperation::SetParameters, result)) return *refusal;
    // The refusals from here on return S_OK and do not write result themselves, so S_OK alone does
    // not tell that the parameters were applied.
    if (!_DtmUser) {
        DTM_LOG_DEBUG("CDeviceDtmBase::SetParameters _DtmUser Null");
        return S_OK;
    }
    // Checked before the lock is asked for, so a refused observer never takes it.
    if (_DtmUser->IsUserLevel(kObserverLevel)) {
        DTM_LOG_DEBUG("CDeviceDtmBase::SetParameters user level observer, rejecting parameter");
        return S_OK;
    }
    if (!_DataSetHandler) {
        DTM_LOG_DEBUG("CDeviceDtmBase::SetParameters _DataSetHandler Null");
        return S_OK;
    }
    // The lock is the last condition, so no earlier exit has to give it back. This method does not
    // release it after the change either; the Save methods unlock the data set through
    // UnlockAfterSave.
    if (!_DataSetHandler->LockDataSet()) {
        DTM_LOG_ERROR("CDeviceDtmBase::SetParameters log dataset failed");
        return S_OK;
    }
    return HandleSetParameter(parameterPath, parameters, result);
}

HRESULT CDeviceDtmBase::OnParameterChanged(BSTR, BSTR parameterDocument)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::OnParameterChanged");
    DTM_LOG_DEBUG(L"CDeviceDtmBase::OnParameterChanged XML data " + BstrText(parameterDocument));
    // Starts as false, so a handler that returns without writing it counts as not applied.
    VARIANT_BOOL applied = VARIANT_FALSE;
    // Goes straight to HandleSetParameter, past the state, observer and lock checks of
    // SetParameters. The first argument is ignored and a null path is passed instead.
    const HRESULT hr = HandleSetParameter(nullptr, parameterDocument, &applied);
    // S_OK with a false result is a failure too. Either kind is only logged, and the frame gets
    // S_OK.
    if (hr != S_OK || applied == VARIANT_FALSE) {
        DTM_LOG_ERROR("CDeviceDtmBase::OnParameterChanged HandleSetParameter failed hr = " + std::to_string(hr) +
                      " Result =  " + std::to_string(applied));
    }
    return S_OK;
}

HRESULT CDeviceDtmBase::OnChildParameterChanged()
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::OnChildParameterChanged");
    // A change in a child is acknowledged without any work.
    return S_OK;
}

HRESULT CDeviceDtmBase::OnLockDataSet(BSTR systemTag, BSTR userName)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::OnLockDataSet");
    // Set before the handler is checked, so the flag changes even when the call then fails with
    // E_FAIL.
    _ModifiedInDevice = VARIANT_TRUE;
    // Before the environment there is no data set to mirror.
    if (!_DataSetHandler) {
        DTM_LOG_ERROR("CDeviceDtmBase::OnLockDataSet _DataSetHandler Null");
        return E_FAIL;
    }
    return _DataSetHandler->OnLockDataSet(systemTag, userName);
}

HRESULT CDeviceDtmBase::OnUnlockDataSet(BSTR systemTag, BSTR userName, VARIANT_BOOL* result)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::OnUnlockDataSet");
    if (!_DataSetHandler) {
        DTM_LOG_ERROR("CDeviceDtmBase::OnUnlockDataSet _DataSetHandler Null");
        // On this path no handler fills in the answer, so it is set here.
        if (result != nullptr) *result = VARIANT_FALSE;
        return E_FAIL;
    }
    return _DataSetHandler->OnUnlockDataSet(systemTag, userName, result);
}

// --- Audit trail ----------------------------------------------------------------------------------

namespace {

// The frame's audit-trail events, asked anew for every call; null when the frame has none.
CComPtr<IFdtAuditTrailEvents> AuditTrailOf(IFdtContainer* container)
{
    // Starts as null and stays null when there is no container or when the container does not
    // offer the interface. The smart pointer releases the reference when the caller's copy goes
    // out of scope.
    CComPtr<IFdtAuditTrailEvents> events;
    if (container != nullptr) {
        (void)container->QueryInterface(IID_IFdtAuditTrailEvents, reinterpret_cast<void**>(&events));
    }
    return events;
}

}  // namespace

HRESULT CDeviceDtmBase::StartAuditSequence(VARIANT_BOOL* result)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::StartAuditSequence");
    // Asked for before the count is touched, so a start without audit events leaves the count as
    // it was.
    const CComPtr<IFdtAuditTrailEvents> events = AuditTrailOf(_FdtContainer);
    if (!events) {
        DTM_LOG_ERROR("AuditTrail Events Null in CDeviceDtmBase::StartAuditSequence  ");
        return S_OK;
    }
    // Only the step from 0 to 1 reaches the frame. Start, start, end, end counts 1, 2, 1, 0 and
    // gives one OnStartTransaction at the first call and one OnEndTransaction at the last. A start
    // that the frame rejects still counts, so its matching end is sent as well. For a nested
    // start, result is not written.
    if (++_AuditSequenceCount == 1) {
        const HRESULT hr = events->OnStartTransaction(_SystemTag, result);
        if (hr != S_OK) DTM_LOG_ERROR("CDeviceDtmBase::StartAuditSequence Failed; Error Code " + std::to_string(hr));
    } else {
        DTM_LOG_DEBUG("CDeviceDtmBase::StartAuditSequence alredy called skipping this call, _AuditSequenceCount = " +
                      std::to_string(_AuditSequenceCount));
    }
    return S_OK;
}

HRESULT CDeviceDtmBase::EndAuditSequence(VARIANT_BOOL* result)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::EndAuditSequence");
    const CComPtr<IFdtAuditTrailEvents> events = AuditTrailOf(_FdtContainer);
    if (!events) {
        DTM_LOG_ERROR("AuditTrail Events Null in CDeviceDtmBase::EndAuditSequence  ");
        return S_OK;
    }
    // With the count at -1, the next start would reach 0 instead of 1 and its end would return to
    // -1, so neither would be sent.
    if (_AuditSequenceCount <= 0) {
        // An end without its start (the user interface ends from more than one closing path):
        // counted, it would swallow the start and the end of every later sequence.
        DTM_LOG_WARN("CDeviceDtmBase::EndAuditSequence no audit sequence is open, the end is ignored");
        return S_OK;
    }
    // Only the outermost end closes the frame's transaction. An inner end, such as the step from 2
    // to 1, is logged and leaves result unwritten.
    if (--_AuditSequenceCount == 0) {
        const HRESULT hr = events->OnEndTransaction(_SystemTag, result);
        if (hr != S_OK) DTM_LOG_ERROR("CDeviceDtmBase::EndAuditSequence Failed; Error Code " + std::to_string(hr));
    } else {
        DTM_LOG_DEBUG(
            "CDeviceDtmBase::EndAuditSequence AuditSequenceCount is more than zero skipping this call, "
            "_AuditSequenceCount = " +
            std::to_string(_AuditSequenceCount));
    }
    return S_OK;
}

HRESULT CDeviceDtmBase::AuditTrailEvent(BSTR eventDocument)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::AuditTrailEvent");
    const CComPtr<IFdtAuditTrailEvents> events = AuditTrailOf(_FdtContainer);
    if (!events) {
        DTM_LOG_ERROR("CDeviceDtmBase::AuditTrailEvents Null in StartAuditSequence  ");
        return S_OK;
    }
    // The event is sent whether or not a sequence is open, since _AuditSequenceCount is not
    // consulted here.
    const HRESULT hr = events->OnAuditTrailEvent(_SystemTag, eventDocument);
    // Any answer other than S_OK is logged, S_FALSE included, but the caller gets S_OK and does
    // not learn of it.
    if (hr != S_OK) DTM_LOG_ERROR("CDeviceDtmBase::AuditTrailEvent Failed; Error Code " + std::to_string(hr));
    return S_OK;
}

}  // namespace DtmLib
