#pragma once
// ReferenceFrame: the frame side of FDT that a DTM meets in wren-frame. It is the container the
// DTM receives in IDtm::Environment and answers the frame interfaces the DTM asks it for:
// events (progress, error messages, online state, upload and download ends, release), user
// dialogs (answered from a script, from the terminal or with the message's default button),
// requests to open user interfaces (refused: the frame opens them itself, wren-frame open), requests
// to close the one it shows (the view's closer decides; refused when none is shown),
// the audit trail (recorded and shown) and the single-device answers.
//
// What the DTM reports is written to the frame's console and kept for the session that drives
// the DTM (FrameState).
//
// User-interface thread: the DTM is a single-threaded-apartment object on that thread, and its
// workers reach the frame through the Global Interface Table, which runs their calls there.

#include "platform/automation/Dispatch.h"
#include "platform/com/ComObject.h"
#include "platform/fdt/FdtFrame.h"

#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace wren::frame {

// Where the frame writes: results to out, reports (progress, messages, dialogs) to err.
struct FrameConsole {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    bool quiet = false;  // no progress and no event lines
};

// Whether a name is one of the buttons a user message offers ("buttonOk", "buttonCancel", ...).
bool IsDialogButton(const std::wstring& name);
// The names of those buttons, for a message that refuses another name.
extern const char* const kDialogButtonNames;

// How user dialogs are answered.
class DialogAnswers {
public:
    enum class Mode {
        Default,   // the message's default button
        Script,    // the scripted answers in order, then the default button
        Terminal,  // asks on the terminal (the default button on an empty line or at the end of input)
    };

    static DialogAnswers Defaults() { return DialogAnswers(Mode::Default, {}); }
    static DialogAnswers Scripted(std::deque<std::wstring> answers)
    {
        return DialogAnswers(Mode::Script, std::move(answers));
    }
    // The answers of a script's text, one button name a line ("buttonYes"); blank lines and lines
    // starting with # are skipped. None, and the line that is no button in error, otherwise.
    static std::optional<DialogAnswers> FromText(const std::string& text, std::string& error);
    // Asks on `in`, which it makes unbuffered; an interrupted run's wait for a line ends.
    static DialogAnswers FromTerminal(std::FILE* in);

    // The button pressed for a message with that default button.
    std::wstring Answer(const std::wstring& defaultButton, std::FILE* prompt);

private:
    DialogAnswers(Mode mode, std::deque<std::wstring> answers, std::FILE* in = nullptr)
        : m_mode(mode), m_answers(std::move(answers)), m_in(in)
    {}

    Mode m_mode;
    std::deque<std::wstring> m_answers;
    std::FILE* m_in;
};

// What the DTM has told the frame so far.
struct FrameState {
    std::optional<bool> online;  // the last online state reported
    int functionChanges = 0;
    std::vector<std::wstring> errorMessages;
    std::map<std::wstring, bool> uploadsFinished;    // by invoke id: success
    std::map<std::wstring, bool> downloadsFinished;  // by invoke id: success
    bool preparedToRelease = false;
    bool preparedToReleaseCommunication = false;
    bool dataSetLocked = false;            // the DTM holds the frame's data-set lock
    std::vector<std::wstring> auditTrail;  // event documents
    int openAuditTransactions = 0;
    std::map<std::wstring, std::wstring> singleDeviceResponses;  // by invoke id
    std::vector<std::wstring> dialogs;                           // titles and texts shown
    int progressShown = 0;
};

class ReferenceFrameInterfaces : public CComObjectRootEx<CComSingleThreadModel>,
                                 public IDispatchImpl<IFdtContainer>,
                                 public IDispatchImpl<IDtmEvents>,
                                 public IDispatchImpl<IFdtDialog>,
                                 public IDispatchImpl<IFdtActiveX>,
                                 public IDispatchImpl<IFdtActiveX2>,
                                 public IDispatchImpl<IFdtAuditTrailEvents>,
                                 public IDispatchImpl<IDtmSingleDeviceDataAccessEvents> {
public:
    BEGIN_COM_MAP(ReferenceFrameInterfaces)
        COM_INTERFACE_ENTRY(IFdtContainer)
        COM_INTERFACE_ENTRY2(IDispatch, IFdtContainer)
        COM_INTERFACE_ENTRY(IDtmEvents)
        COM_INTERFACE_ENTRY(IFdtDialog)
        COM_INTERFACE_ENTRY(IFdtActiveX)
        COM_INTERFACE_ENTRY(IFdtActiveX2)
        COM_INTERFACE_ENTRY(IFdtAuditTrailEvents)
        COM_INTERFACE_ENTRY(IDtmSingleDeviceDataAccessEvents)
    END_COM_MAP()

    // One IUnknown for all bases; CComObject implements it.
    STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override = 0;
    STDMETHOD_(ULONG, AddRef)() override = 0;
    STDMETHOD_(ULONG, Release)() override = 0;

protected:
    ReferenceFrameInterfaces() = default;
    ~ReferenceFrameInterfaces() = default;
};

class ReferenceFrame : public ReferenceFrameInterfaces {
public:
    const FrameState& State() const { return m_state; }
    // Forgets the finished uploads, downloads and release events (before asking for another).
    FrameState& MutableState() { return m_state; }

    void SetConsole(FrameConsole console) { m_console = console; }
    void SetDialogAnswers(DialogAnswers answers) { m_answers = std::move(answers); }
    // The button pressed for the next dialog, before any other answer (a script's step).
    void AnswerNextDialog(std::wstring button) { m_nextAnswers.push_back(std::move(button)); }
    void ForgetNextAnswers() { m_nextAnswers.clear(); }
    // Closes the user interface of an invoke id that the frame shows; true when it closed. Without
    // one, the frame shows none and refuses every close request.
    using ViewCloser = std::function<bool(const std::wstring& invokeId)>;
    void SetViewCloser(ViewCloser closer) { m_viewCloser = std::move(closer); }
    // The folder of the FDT schemas the frame offers the DTM (ends with a separator).
    void SetSchemaPath(std::wstring path) { m_schemaPath = std::move(path); }
    // Whether the frame lets the DTM lock its data set (the upload locks it).
    void SetDataSetLockAnswer(bool allow) { m_allowLock = allow; }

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
    // IDtmSingleDeviceDataAccessEvents
    STDMETHOD(OnItemListResponse)(BSTR invokeId, BSTR response) override;
    STDMETHOD(ReservedAnswer2)() override;
    STDMETHOD(OnReadResponse)(BSTR invokeId, BSTR response) override;
    STDMETHOD(OnWriteResponse)(BSTR invokeId, BSTR response) override;

protected:
    ReferenceFrame() = default;
    ~ReferenceFrame() = default;

private:
    void Report(const char* format, const std::wstring& text);
    static HRESULT Flag(VARIANT_BOOL* result, bool value);

    FrameConsole m_console;
    DialogAnswers m_answers = DialogAnswers::Defaults();
    std::deque<std::wstring> m_nextAnswers;
    ViewCloser m_viewCloser;
    std::wstring m_schemaPath;
    bool m_allowLock = true;
    FrameState m_state;
    int m_lastProgress = -1;
};

}  // namespace wren::frame
