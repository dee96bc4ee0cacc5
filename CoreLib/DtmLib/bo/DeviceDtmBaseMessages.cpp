// CDeviceDtmBase: what reaches the user or the frame: user dialogs through the frame's
// IFdtDialog, progress and error messages through its IDtmEvents, and the log for clients that
// have no logger of their own.
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "xmldocs/GenericDtmWrenR1.h"

#include <log4cxx/logger.h>

namespace DtmLib {

namespace {

constexpr wchar_t kUserMessageTemplate[] = L"FDtUserMessageTemplate.xml";
constexpr unsigned int kFullProgress = 100;

// The logging methods of IGenericDtm write under the logger their caller names.
log4cxx::LoggerPtr SourceLogger(BSTR source) { return log4cxx::Logger::getLogger(BstrText(source)); }

}  // namespace

// --- User dialogs ---------------------------------------------------------------------------

HRESULT CDeviceDtmBase::UserDialog(BSTR userMessage, BSTR* answer)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::UserDialog");
    // The dialog interface is gone once NotifyPreparedToRelease has released it; callers then get
    // E_FAIL and no dialog is shown.
    if (!_FdtDialog) return E_FAIL;
    const HRESULT hr = _FdtDialog->UserDialog(_SystemTag, userMessage, answer);
    if (FAILED(hr)) DTM_LOG_ERROR("CDeviceDtmBase::UserDialog Failed");
    return hr;
}

// Sends a finished message document to the frame and picks the pressed button out of the reply,
// which is itself parsed as an FDTUserMessage document. On failure *pressedButton is not touched.
HRESULT CDeviceDtmBase::GetUserDialogResult(BSTR userMessage, BSTR* pressedButton)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::GetUserDialogResult");
    if (pressedButton == nullptr) return E_POINTER;
    CComBSTR answer;
    HRESULT hr = UserDialog(userMessage, &answer);
    if (FAILED(hr)) return hr;
    CComPtr<IXmlObject> document;
    hr = ParseDocument(L"FDTUserMessage", answer, document);
    if (FAILED(hr)) return hr;
    CComPtr<_FDTUserMessage> message;
    const HRESULT queried = document.QueryInterface(&message);
    if (FAILED(queried)) return queried;
    CComBSTR pressed;
    const HRESULT read = message->get_ResultMessage(&pressed);
    if (FAILED(read)) return read;
    // The old string is freed only now that its replacement is ready. The caller must therefore
    // pass in null or a valid BSTR, not an uninitialised pointer; SysFreeString accepts null.
    SysFreeString(*pressedButton);
    *pressedButton = pressed.Detach();
    return hr;
}

HRESULT CDeviceDtmBase::ShowUserDialog(BSTR messageType, BSTR buttons, BSTR defaultButton, BSTR title, BSTR message,
                                       BSTR* answer)
{
    // Fills the installed template, builds it into text and lets GetUserDialogResult show it. The
    // setters' results are ignored, so a value that cannot be set does not stop the dialog.
    DTM_SCOPE_TRACE("CDeviceDtmBase::ShowUserDialog");
    CComBSTR text;
    (void)GetFileContent(kUserMessageTemplate, &text);
    CComPtr<IXmlObject> document;
    HRESULT hr = ParseDocument(L"FDTUserMessage", text, document);
    CComPtr<_FDTUserMessage> userMessage;
    if (SUCCEEDED(hr)) hr = document.QueryInterface(&userMessage);
    if (FAILED(hr) || !userMessage) {
        DTM_LOG_ERROR("CDeviceDtmBase::ShowUserDialog 4 arguments : Parse Failed");
        // A successful query without an interface has no error code of its own, so E_FAIL is
        // returned for it.
        return FAILED(hr) ? hr : E_FAIL;
    }
    (void)userMessage->put_MessageType(messageType);
    (void)userMessage->put_MessageButtons(buttons);
    (void)userMessage->put_MessageDefault(defaultButton);
    // A frame that labels the instance has the label head the title.
    const std::wstring label(_SystemGuiLabel.View());
    // Label "Unit 7" and title "Abort" show as "Unit 7 Abort"; without a label the title stands
    // alone.
    const std::wstring shownTitle = label.empty() ? BstrText(title) : label + L" " + BstrText(title);
    (void)userMessage->put_Title(CComBSTR(shownTitle));
    (void)userMessage->AddTextLine(message);

    CComPtr<IXmlBuilder> builder;
    CComBSTR built;
    // Each step runs only if the one before succeeded, so a failed query leaves the builder unused
    // and the first error is the one returned.
    hr = document.QueryInterface(&builder);
    if (SUCCEEDED(hr)) hr = builder->Build(&built);
    if (SUCCEEDED(hr)) hr = GetUserDialogResult(built, answer);
    if (hr != S_OK) DTM_LOG_ERROR("CDeviceDtmBase::ShowUserDialog 4 arguments : Failed");
    return hr;
}

// --- Progress and errors --------------------------------------------------------------------

void CDeviceDtmBase::ShowProgress(unsigned int percentage, const std::wstring& text, VARIANT_BOOL show)
{
    // Before the environment there is no frame to tell.
    if (!_DtmEventsPtr) return;
    // The limit is applied before the cast because SHORT ends at 32767: 40000 becomes 100 instead
    // of a wrapped negative number.
    const auto shown = static_cast<SHORT>(percentage >= kFullProgress ? kFullProgress : percentage);
    (void)_DtmEventsPtr->OnProgress(_SystemTag, CComBSTR(text), shown, show);
}

// Fetches the container through its cookie, which gives a pointer valid in the calling apartment,
// so threads that may not use _DtmEventsPtr can report too. A null return comes with a failing hr:
// a missing table gives E_POINTER, a missing interface E_NOINTERFACE.
CComPtr<IDtmEvents> CDeviceDtmBase::FrameEventsFromGlobal(HRESULT& hr)
{
    CComPtr<IFdtContainer> container;
    hr = _GIT ? _GIT->GetInterfaceFromGlobal(_FdtContainerCookie, IID_IFdtContainer,
                                             reinterpret_cast<void**>(&container))
              : E_POINTER;
    CComPtr<IDtmEvents> events;
    if (SUCCEEDED(hr) && container) hr = container.QueryInterface(&events);
    if (SUCCEEDED(hr) && !events) hr = E_NOINTERFACE;
    return events;
}

// The caller learns nothing of a failure, which ends in the log. Unlike ReportDataFileFault, this
// neither queues messages nor filters out repeated ones.
void CDeviceDtmBase::ReportErrorToFrame(const std::wstring& message)
{
    if (!_GIT) {
        DTM_LOG_ERROR("CDeviceDtmBase::ReportErrorToFrame : _GIT Null");
        return;
    }
    try {
        HRESULT hr = S_OK;
        const CComPtr<IDtmEvents> events = FrameEventsFromGlobal(hr);
        if (!events) {
            DTM_LOG_ERROR("CDeviceDtmBase::ReportErrorToFrame GetInterfaceFromGlobal failed for IID_IFdtEvents hr = " +
                          std::to_string(hr));
            return;
        }
        hr = events->OnErrorMessage(_SystemTag, CComBSTR(message));
        if (FAILED(hr))
            DTM_LOG_ERROR("CDeviceDtmBase::ReportErrorToFrame OnErrorMessage failed  hr = " + std::to_string(hr));
    } catch (const _com_error& error) {
        DTM_LOG_ERROR(L"CDeviceDtmBase::ReportErrorToFrame catch block hr = " + std::to_wstring(error.Error()) +
                      L", Description = " + BstrText(error.Description()));
    }
}

// Tells the frame a given text once, however often it is logged. While there is no frame, faults
// queue up: fault A reported twice is queued once, and a later call with an empty message sends it
// and clears the queue.
void CDeviceDtmBase::ReportDataFileFault(const std::wstring& message)
{
    if (!message.empty()) {
        DTM_LOG_ERROR(L"CDeviceDtmBase::ReportDataFileFault " + message);
        if (!_DataFileFaults.insert(message).second) return;
        _PendingDataFileFaults.push_back(message);
    }
    if (!_DtmEventsPtr) return;
    for (const std::wstring& pending : _PendingDataFileFaults) {
        (void)_DtmEventsPtr->OnErrorMessage(_SystemTag, CComBSTR(pending.c_str()));
    }
    _PendingDataFileFaults.clear();
}

HRESULT CDeviceDtmBase::ReportErrorMessageToFrame(BSTR message)
{
    // S_FALSE passes the SUCCEEDED test, so a caller that cares about empty text must compare with
    // S_OK.
    if (SysStringLen(message) == 0) {
        DTM_LOG_ERROR("CDeviceDtmBase::ReportErrorMessageToFrame parameter errorMsg is NULL or empty");
        return S_FALSE;
    }
    ReportErrorToFrame(BstrText(message));
    return S_OK;
}

// --- The log of clients ---------------------------------------------------------------------

HRESULT CDeviceDtmBase::Fatal(BSTR source, BSTR text)
{
    LOG4CXX_FATAL(SourceLogger(source), BstrText(text));
    return S_OK;
}

HRESULT CDeviceDtmBase::Error(BSTR source, BSTR text)
{
    LOG4CXX_ERROR(SourceLogger(source), BstrText(text));
    return S_OK;
}

HRESULT CDeviceDtmBase::Debug(BSTR source, BSTR text)
{
    // log4cxx checks the level first, so the text is converted only when debug is enabled for that
    // source; getLogger returns the same logger for the same name.
    LOG4CXX_DEBUG(SourceLogger(source), BstrText(text));
    return S_OK;
}

}  // namespace DtmLib
