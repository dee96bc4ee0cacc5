#pragma once
// A recording FDT frame for tests: the container a DTM receives in IDtm::Environment and the
// frame interfaces it obtains from it (events, dialogs, opening and closing user interfaces,
// audit trail, topology, single-device answers), with a scripted communication channel
// (Channel()). Every call is recorded with its arguments and thread and answered from the
// settings below.
//
// Any thread: calls and settings are guarded by locks.
//
//   CComPtr<wren::test::FakeFrame> frame = wren::test::FakeFrame::Create();
//   frame->SetXmlSchemaPath(L"/opt/fdt/schemas\\");
//   dtm->Environment(tag, frame, &ok);
//   EXPECT_EQ(frame->Recorder().Count(L"IDtmEvents::OnErrorMessage"), 0u);

#include "platform/com/ComObject.h"
#include "platform/fdt/FdtFrame.h"
#include "testsupport/CallRecorder.h"
#include "testsupport/FakeCommunication.h"

#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace wren::test {

// Interfaces a test can withdraw from the frame, to see how a DTM copes without them.
enum class FrameInterface { Events, Dialog, ActiveX, ActiveX2, AuditTrail, Topology, SingleDeviceAnswers };

class FakeFrameInterfaces : public CComObjectRootEx<CComMultiThreadModel>,
                            public IDispatchImpl<IFdtContainer>,
                            public IDispatchImpl<IDtmEvents>,
                            public IDispatchImpl<IFdtDialog>,
                            public IDispatchImpl<IFdtActiveX>,
                            public IDispatchImpl<IFdtActiveX2>,
                            public IDispatchImpl<IFdtAuditTrailEvents>,
                            public IDispatchImpl<IFdtTopology>,
                            public IDispatchImpl<IDtmSingleDeviceDataAccessEvents> {
public:
    BEGIN_COM_MAP(FakeFrameInterfaces)
        COM_INTERFACE_ENTRY(IFdtContainer)
        COM_INTERFACE_ENTRY2(IDispatch, IFdtContainer)
        COM_INTERFACE_ENTRY(IDtmEvents)
        COM_INTERFACE_ENTRY(IFdtDialog)
        COM_INTERFACE_ENTRY(IFdtActiveX)
        COM_INTERFACE_ENTRY(IFdtActiveX2)
        COM_INTERFACE_ENTRY(IFdtAuditTrailEvents)
        COM_INTERFACE_ENTRY(IFdtTopology)
        COM_INTERFACE_ENTRY(IDtmSingleDeviceDataAccessEvents)
    END_COM_MAP()

    // One IUnknown for all bases, so that the class can be used through CComPtr; CComObject
    // implements it.
    STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override = 0;
    STDMETHOD_(ULONG, AddRef)() override = 0;
    STDMETHOD_(ULONG, Release)() override = 0;

protected:
    FakeFrameInterfaces() = default;
    ~FakeFrameInterfaces() = default;
};

class FakeFrame : public FakeFrameInterfaces {
public:
    static CComPtr<FakeFrame> Create();

    // Calls and result overrides: Recorder().SetResult(L"IFdtContainer::SaveRequest", E_FAIL).
    // A failing result leaves out-parameters unwritten.
    CallRecorder& Recorder() { return m_recorder; }

    // The frame's communication channel, created on first use and kept for the frame's life;
    // hand it to IDtm::SetCommunication.
    CComPtr<FakeCommunication> Channel();

    // Withdrawn interfaces answer E_NOINTERFACE; all are offered at first.
    void Withdraw(FrameInterface which);
    void Offer(FrameInterface which);

    // Answers; VARIANT_TRUE unless set otherwise.
    void SetXmlSchemaPath(std::optional<std::wstring> path);  // default "/fdt/schemas"
    void SetSaveRequestAnswer(VARIANT_BOOL answer);
    void SetLockDataSetAnswer(VARIANT_BOOL answer);
    void SetUnlockDataSetAnswer(VARIANT_BOOL answer);
    void SetUserDialogAnswer(std::optional<std::wstring> answerDocument);  // default: null
    void SetActiveXAnswer(VARIANT_BOOL answer);                            // open, close and dialog requests
    void SetAuditTrailAnswer(VARIANT_BOOL answer);                         // start and end of a transaction
    void SetTopologyDtm(IUnknown* dtm);                                    // default: none (E_FAIL)
    void SetReleaseDtmAnswer(VARIANT_BOOL answer);

    HRESULT _InternalQueryInterface(REFIID iid, void** ppv);

    // IFdtContainer
    STDMETHOD(SaveRequest)(BSTR systemTag, VARIANT_BOOL* result) override;
    STDMETHOD(LockDataSet)(BSTR systemTag, VARIANT_BOOL* result) override;
    STDMETHOD(UnlockDataSet)(BSTR systemTag, VARIANT_BOOL* result) override;
    STDMETHOD(GetXmlSchemaPath)(BSTR* path) override;
    // IDtmEvents
    STDMETHOD(OnParameterChanged)(BSTR systemTag, BSTR parameterDocument) override;
    STDMETHOD(OnErrorMessage)(BSTR systemTag, BSTR message) override;
    STDMETHOD(OnProgress)(BSTR systemTag, BSTR title, SHORT percentage, VARIANT_BOOL show) override;
    STDMETHOD(OnUploadFinished)(BSTR invokeId, VARIANT_BOOL success) override;
    STDMETHOD(OnDownloadFinished)(BSTR invokeId, VARIANT_BOOL success) override;
    STDMETHOD(OnApplicationClosed)(BSTR invokeId) override;
    STDMETHOD(OnFunctionChanged)(BSTR systemTag) override;
    STDMETHOD(OnOnlineStateChanged)(BSTR systemTag, VARIANT_BOOL online) override;
    STDMETHOD(OnPreparedToRelease)(BSTR systemTag) override;
    STDMETHOD(OnPreparedToReleaseCommunication)(BSTR systemTag) override;
    // IFdtDialog
    STDMETHOD(UserDialog)(BSTR systemTag, BSTR userMessage, BSTR* answer) override;
    // IFdtActiveX, IFdtActiveX2
    STDMETHOD(OpenActiveXControlRequest)(BSTR systemTag, BSTR functionCall, VARIANT_BOOL* result) override;
    STDMETHOD(CloseActiveXControlRequest)(BSTR invokeId, VARIANT_BOOL* result) override;
    STDMETHOD(OpenDialogActiveXControlRequest)(BSTR systemTag, BSTR functionCall, VARIANT_BOOL* result) override;
    // IFdtAuditTrailEvents
    STDMETHOD(OnStartTransaction)(BSTR systemTag, VARIANT_BOOL* result) override;
    STDMETHOD(OnAuditTrailEvent)(BSTR systemTag, BSTR eventDocument) override;
    STDMETHOD(OnEndTransaction)(BSTR systemTag, VARIANT_BOOL* result) override;
    // IFdtTopology
    STDMETHOD(Reserved1)() override;
    STDMETHOD(Reserved2)() override;
    STDMETHOD(Reserved3)() override;
    STDMETHOD(Reserved4)() override;
    STDMETHOD(GetDtmForSystemTag)(BSTR systemTag, IUnknown** dtm) override;
    STDMETHOD(Reserved6)() override;
    STDMETHOD(Reserved7)() override;
    STDMETHOD(ReleaseDtmForSystemTag)(BSTR systemTag, VARIANT_BOOL* result) override;
    // IDtmSingleDeviceDataAccessEvents
    STDMETHOD(OnItemListResponse)(BSTR invokeId, BSTR response) override;
    STDMETHOD(ReservedAnswer2)() override;
    STDMETHOD(OnReadResponse)(BSTR invokeId, BSTR response) override;
    STDMETHOD(OnWriteResponse)(BSTR invokeId, BSTR response) override;

protected:
    FakeFrame() = default;
    ~FakeFrame();

private:
    HRESULT Notify(const wchar_t* method, std::vector<std::wstring> args);
    HRESULT AnswerFlag(const wchar_t* method, std::vector<std::wstring> args, VARIANT_BOOL answer,
                       VARIANT_BOOL* result);
    HRESULT Unused(const wchar_t* method);
    VARIANT_BOOL Read(const VARIANT_BOOL& setting) const;

    CallRecorder m_recorder;
    mutable std::mutex m_lock;
    std::set<FrameInterface> m_withdrawn;
    std::optional<std::wstring> m_schemaPath = L"/fdt/schemas";
    VARIANT_BOOL m_saveAnswer = VARIANT_TRUE;
    VARIANT_BOOL m_lockAnswer = VARIANT_TRUE;
    VARIANT_BOOL m_unlockAnswer = VARIANT_TRUE;
    std::optional<std::wstring> m_userDialogAnswer;
    VARIANT_BOOL m_activeXAnswer = VARIANT_TRUE;
    VARIANT_BOOL m_auditAnswer = VARIANT_TRUE;
    CComPtr<IUnknown> m_topologyDtm;
    VARIANT_BOOL m_releaseDtmAnswer = VARIANT_TRUE;
    CComPtr<FakeCommunication> m_channel;
};

}  // namespace wren::test
