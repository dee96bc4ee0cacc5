/*
 * Interface calls on the simulated frame run down one path: the call is recorded, a missing
 * out-parameter is refused with E_POINTER, the recorder supplies the result, and an answer is
 * written only when that result is a success. Notify, AnswerFlag and Unused hold this path for the
 * common method shapes; the methods that return a string or an object spell it out themselves. The
 * answers are plain members which the setters change under m_lock and the calls read under the
 * same lock, so a test can change them between calls from another thread. Interface queries pass
 * through a filter first, which hides the interfaces a test has withdrawn.
 */
#include "testsupport/FakeFrame.h"

namespace wren::test {

namespace {

struct OfferedInterface {
    const IID* iid;
    FrameInterface which;
};

// One row for each FrameInterface value; a value without a row could be withdrawn without any
// effect on queries. IFdtContainer, IUnknown and IDispatch have no row, so they stay available
// whatever is withdrawn.
const OfferedInterface kWithdrawable[] = {
    {&IID_IDtmEvents, FrameInterface::Events},
    {&IID_IFdtDialog, FrameInterface::Dialog},
    {&IID_IFdtActiveX, FrameInterface::ActiveX},
    {&IID_IFdtActiveX2, FrameInterface::ActiveX2},
    {&IID_IFdtAuditTrailEvents, FrameInterface::AuditTrail},
    {&IID_IFdtTopology, FrameInterface::Topology},
    {&IID_IDtmSingleDeviceDataAccessEvents, FrameInterface::SingleDeviceAnswers},
};

}  // namespace

CComPtr<FakeFrame> FakeFrame::Create() { return MakeComObject<FakeFrame>(); }

// The channel may outlive the frame if a DTM or a test still holds it. Shutting it down here stops
// its worker and makes it let go of the connect callback, which breaks a reference cycle left by a
// missing disconnect. A frame whose channel was never asked for has nothing to stop.
FakeFrame::~FakeFrame()
{
    if (m_channel) {
        m_channel->Shutdown();
    }
}

CComPtr<FakeCommunication> FakeFrame::Channel()
{
    // Held over both the test and the creation, so that two threads asking first at the same time
    // get the same channel.
    std::lock_guard guard(m_lock);
    if (!m_channel) {
        m_channel = FakeCommunication::Create();
    }
    return m_channel;
}

// Hides the base class's version, so CComObject's QueryInterface arrives here first. After
// Withdraw(FrameInterface::Dialog), a query for IID_IFdtDialog matches the second row, finds the
// value in m_withdrawn and ends with E_NOINTERFACE; other queries go on to the COM map.
HRESULT FakeFrame::_InternalQueryInterface(REFIID iid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    {
        // The scope ends before the COM map is asked, so the lookup in the base class runs without
        // m_lock.
        std::lock_guard guard(m_lock);
        for (const OfferedInterface& offered : kWithdrawable) {
            if (*offered.iid == iid && m_withdrawn.count(offered.which) != 0) {
                *ppv = nullptr;
                return E_NOINTERFACE;
            }
        }
    }
    return FakeFrameInterfaces::_InternalQueryInterface(iid, ppv);
}

// Affects later queries only: a pointer the DTM already holds keeps working, so withdraw before
// handing over the frame. The values form a set, so after two withdrawals a single Offer brings
// the interface back.
void FakeFrame::Withdraw(FrameInterface which)
{
    std::lock_guard guard(m_lock);
    m_withdrawn.insert(which);
}

void FakeFrame::Offer(FrameInterface which)
{
    std::lock_guard guard(m_lock);
    m_withdrawn.erase(which);
}

void FakeFrame::SetXmlSchemaPath(std::optional<std::wstring> path)
{
    std::lock_guard guard(m_lock);
    m_schemaPath = std::move(path);
}

void FakeFrame::SetSaveRequestAnswer(VARIANT_BOOL answer)
{
    std::lock_guard guard(m_lock);
    m_saveAnswer = answer;
}

void FakeFrame::SetLockDataSetAnswer(VARIANT_BOOL answer)
{
    std::lock_guard guard(m_lock);
    m_lockAnswer = answer;
}

void FakeFrame::SetUnlockDataSetAnswer(VARIANT_BOOL answer)
{
    std::lock_guard guard(m_lock);
    m_unlockAnswer = answer;
}

void FakeFrame::SetUserDialogAnswer(std::optional<std::wstring> answerDocument)
{
    std::lock_guard guard(m_lock);
    m_userDialogAnswer = std::move(answerDocument);
}

void FakeFrame::SetActiveXAnswer(VARIANT_BOOL answer)
{
    std::lock_guard guard(m_lock);
    m_activeXAnswer = answer;
}

void FakeFrame::SetAuditTrailAnswer(VARIANT_BOOL answer)
{
    std::lock_guard guard(m_lock);
    m_auditAnswer = answer;
}

// The frame holds a reference to the DTM until another one is set or the frame is destroyed.
// Passing null returns GetDtmForSystemTag to its E_FAIL answer.
void FakeFrame::SetTopologyDtm(IUnknown* dtm)
{
    std::lock_guard guard(m_lock);
    m_topologyDtm = dtm;
}

void FakeFrame::SetReleaseDtmAnswer(VARIANT_BOOL answer)
{
    std::lock_guard guard(m_lock);
    m_releaseDtmAnswer = answer;
}

// Recording comes before the result is looked up, so a call that a test makes fail is still
// counted. Without an override the result is S_OK.
HRESULT FakeFrame::Notify(const wchar_t* method, std::vector<std::wstring> args)
{
    m_recorder.Record(method, std::move(args));
    return m_recorder.ResultFor(method, S_OK);
}

HRESULT FakeFrame::AnswerFlag(const wchar_t* method, std::vector<std::wstring> args, VARIANT_BOOL answer,
                              VARIANT_BOOL* result)
{
    m_recorder.Record(method, std::move(args));
    // A null result pointer is refused after recording but before the override is looked up, so
    // E_POINTER wins over any result the test has set.
    if (result == nullptr) {
        return E_POINTER;
    }
    const HRESULT hr = m_recorder.ResultFor(method, S_OK);
    // Tests for success rather than S_OK, so an override such as S_FALSE still delivers the
    // answer.
    if (SUCCEEDED(hr)) {
        *result = answer;
    }
    return hr;
}

// Takes the setting by reference so that the member is read inside the lock; a by-value parameter
// would be copied by the caller before the lock is taken.
VARIANT_BOOL FakeFrame::Read(const VARIANT_BOOL& setting) const
{
    std::lock_guard guard(m_lock);
    return setting;
}

// Answers E_NOTIMPL unless a test overrides it, and records the call so that a DTM using a
// reserved slot is noticed.
HRESULT FakeFrame::Unused(const wchar_t* method)
{
    m_recorder.Record(method);
    return m_recorder.ResultFor(method, E_NOTIMPL);
}

// IFdtContainer

STDMETHODIMP FakeFrame::SaveRequest(BSTR systemTag, VARIANT_BOOL* result)
{
    return AnswerFlag(L"IFdtContainer::SaveRequest", {ArgText(systemTag)}, Read(m_saveAnswer), result);
}

// No lock state is kept: locking twice, or unlocking without a lock, gets the configured answers
// just the same.
STDMETHODIMP FakeFrame::LockDataSet(BSTR systemTag, VARIANT_BOOL* result)
{
    return AnswerFlag(L"IFdtContainer::LockDataSet", {ArgText(systemTag)}, Read(m_lockAnswer), result);
}

STDMETHODIMP FakeFrame::UnlockDataSet(BSTR systemTag, VARIANT_BOOL* result)
{
    return AnswerFlag(L"IFdtContainer::UnlockDataSet", {ArgText(systemTag)}, Read(m_unlockAnswer), result);
}

STDMETHODIMP FakeFrame::GetXmlSchemaPath(BSTR* path)
{
    constexpr wchar_t method[] = L"IFdtContainer::GetXmlSchemaPath";
    m_recorder.Record(method);
    if (path == nullptr) {
        return E_POINTER;
    }
    const HRESULT hr = m_recorder.ResultFor(method, S_OK);
    if (SUCCEEDED(hr)) {
        // Taken only for the copy, so the recorder is not called with m_lock held.
        std::lock_guard guard(m_lock);
        *path = CopyBstr(m_schemaPath);
    }
    return hr;
}

// IDtmEvents

STDMETHODIMP FakeFrame::OnParameterChanged(BSTR systemTag, BSTR parameterDocument)
{
    return Notify(L"IDtmEvents::OnParameterChanged", {ArgText(systemTag), ArgText(parameterDocument)});
}

STDMETHODIMP FakeFrame::OnErrorMessage(BSTR systemTag, BSTR message)
{
    return Notify(L"IDtmEvents::OnErrorMessage", {ArgText(systemTag), ArgText(message)});
}

STDMETHODIMP FakeFrame::OnProgress(BSTR systemTag, BSTR title, SHORT percentage, VARIANT_BOOL show)
{
    return Notify(L"IDtmEvents::OnProgress", {ArgText(systemTag), ArgText(title), ArgText(percentage), FlagText(show)});
}

STDMETHODIMP FakeFrame::OnUploadFinished(BSTR invokeId, VARIANT_BOOL success)
{
    return Notify(L"IDtmEvents::OnUploadFinished", {ArgText(invokeId), FlagText(success)});
}

STDMETHODIMP FakeFrame::OnDownloadFinished(BSTR invokeId, VARIANT_BOOL success)
{
    return Notify(L"IDtmEvents::OnDownloadFinished", {ArgText(invokeId), FlagText(success)});
}

STDMETHODIMP FakeFrame::OnApplicationClosed(BSTR invokeId)
{
    return Notify(L"IDtmEvents::OnApplicationClosed", {ArgText(invokeId)});
}

STDMETHODIMP FakeFrame::OnFunctionChanged(BSTR systemTag)
{
    return Notify(L"IDtmEvents::OnFunctionChanged", {ArgText(systemTag)});
}

STDMETHODIMP FakeFrame::OnOnlineStateChanged(BSTR systemTag, VARIANT_BOOL online)
{
    return Notify(L"IDtmEvents::OnOnlineStateChanged", {ArgText(systemTag), FlagText(online)});
}

STDMETHODIMP FakeFrame::OnPreparedToRelease(BSTR systemTag)
{
    return Notify(L"IDtmEvents::OnPreparedToRelease", {ArgText(systemTag)});
}

STDMETHODIMP FakeFrame::OnPreparedToReleaseCommunication(BSTR systemTag)
{
    return Notify(L"IDtmEvents::OnPreparedToReleaseCommunication", {ArgText(systemTag)});
}

// IFdtDialog

STDMETHODIMP FakeFrame::UserDialog(BSTR systemTag, BSTR userMessage, BSTR* answer)
{
    constexpr wchar_t method[] = L"IFdtDialog::UserDialog";
    m_recorder.Record(method, {ArgText(systemTag), ArgText(userMessage)});
    if (answer == nullptr) {
        return E_POINTER;
    }
    const HRESULT hr = m_recorder.ResultFor(method, S_OK);
    if (SUCCEEDED(hr)) {
        std::lock_guard guard(m_lock);
        *answer = CopyBstr(m_userDialogAnswer);
    }
    return hr;
}

// IFdtActiveX, IFdtActiveX2

STDMETHODIMP FakeFrame::OpenActiveXControlRequest(BSTR systemTag, BSTR functionCall, VARIANT_BOOL* result)
{
    return AnswerFlag(L"IFdtActiveX::OpenActiveXControlRequest", {ArgText(systemTag), ArgText(functionCall)},
                      Read(m_activeXAnswer), result);
}

STDMETHODIMP FakeFrame::CloseActiveXControlRequest(BSTR invokeId, VARIANT_BOOL* result)
{
    return AnswerFlag(L"IFdtActiveX::CloseActiveXControlRequest", {ArgText(invokeId)}, Read(m_activeXAnswer), result);
}

STDMETHODIMP FakeFrame::OpenDialogActiveXControlRequest(BSTR systemTag, BSTR functionCall, VARIANT_BOOL* result)
{
    return AnswerFlag(L"IFdtActiveX2::OpenDialogActiveXControlRequest", {ArgText(systemTag), ArgText(functionCall)},
                      Read(m_activeXAnswer), result);
}

// IFdtAuditTrailEvents

STDMETHODIMP FakeFrame::OnStartTransaction(BSTR systemTag, VARIANT_BOOL* result)
{
    // Start and end are not paired or counted; both give the same configured answer.
    return AnswerFlag(L"IFdtAuditTrailEvents::OnStartTransaction", {ArgText(systemTag)}, Read(m_auditAnswer), result);
}

STDMETHODIMP FakeFrame::OnAuditTrailEvent(BSTR systemTag, BSTR eventDocument)
{
    return Notify(L"IFdtAuditTrailEvents::OnAuditTrailEvent", {ArgText(systemTag), ArgText(eventDocument)});
}

STDMETHODIMP FakeFrame::OnEndTransaction(BSTR systemTag, VARIANT_BOOL* result)
{
    return AnswerFlag(L"IFdtAuditTrailEvents::OnEndTransaction", {ArgText(systemTag)}, Read(m_auditAnswer), result);
}

// IFdtTopology

STDMETHODIMP FakeFrame::Reserved1() { return Unused(L"IFdtTopology::Reserved1"); }
STDMETHODIMP FakeFrame::Reserved2() { return Unused(L"IFdtTopology::Reserved2"); }
STDMETHODIMP FakeFrame::Reserved3() { return Unused(L"IFdtTopology::Reserved3"); }
STDMETHODIMP FakeFrame::Reserved4() { return Unused(L"IFdtTopology::Reserved4"); }
STDMETHODIMP FakeFrame::Reserved6() { return Unused(L"IFdtTopology::Reserved6"); }
STDMETHODIMP FakeFrame::Reserved7() { return Unused(L"IFdtTopology::Reserved7"); }

// The tag is recorded but does not select anything: every tag gets the one configured DTM.
STDMETHODIMP FakeFrame::GetDtmForSystemTag(BSTR systemTag, IUnknown** dtm)
{
    constexpr wchar_t method[] = L"IFdtTopology::GetDtmForSystemTag";
    m_recorder.Record(method, {ArgText(systemTag)});
    if (dtm == nullptr) {
        return E_POINTER;
    }
    *dtm = nullptr;
    CComPtr<IUnknown> found;
    {
        // Copying the pointer under the lock takes a reference of its own, so the DTM stays alive
        // even if SetTopologyDtm replaces it meanwhile.
        std::lock_guard guard(m_lock);
        found = m_topologyDtm;
    }
    // An override applies whether or not a DTM is set. A success override without a DTM returns
    // success with a null pointer; a failing one with a DTM leaves the pointer null, and found
    // drops its reference on return.
    const HRESULT hr = m_recorder.ResultFor(method, found ? S_OK : E_FAIL);
    if (SUCCEEDED(hr) && found) {
        *dtm = found.Detach();
    }
    return hr;
}

// Only answers: the configured DTM stays in place, and a later GetDtmForSystemTag still returns
// it.
STDMETHODIMP FakeFrame::ReleaseDtmForSystemTag(BSTR systemTag, VARIANT_BOOL* result)
{
    return AnswerFlag(L"IFdtTopology::ReleaseDtmForSystemTag", {ArgText(systemTag)}, Read(m_releaseDtmAnswer), result);
}

// IDtmSingleDeviceDataAccessEvents

STDMETHODIMP FakeFrame::OnItemListResponse(BSTR invokeId, BSTR response)
{
    return Notify(L"IDtmSingleDeviceDataAccessEvents::OnItemListResponse", {ArgText(invokeId), ArgText(response)});
}

STDMETHODIMP FakeFrame::ReservedAnswer2() { return Unused(L"IDtmSingleDeviceDataAccessEvents::ReservedAnswer2"); }

STDMETHODIMP FakeFrame::OnReadResponse(BSTR invokeId, BSTR response)
{
    return Notify(L"IDtmSingleDeviceDataAccessEvents::OnReadResponse", {ArgText(invokeId), ArgText(response)});
}

STDMETHODIMP FakeFrame::OnWriteResponse(BSTR invokeId, BSTR response)
{
    return Notify(L"IDtmSingleDeviceDataAccessEvents::OnWriteResponse", {ArgText(invokeId), ArgText(response)});
}

}  // namespace wren::test
