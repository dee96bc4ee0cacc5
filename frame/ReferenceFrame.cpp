/*
 * Receives a DTM's callbacks and answers them at once, keeping what was reported in m_state for
 * the code that drives the session. Notifications change a field of m_state, and some also print a
 * console line; requests return their decision through the result pointer, by way of Flag. A user
 * dialog takes the longest path: its XML is parsed, a button is chosen from the queued answers or
 * from DialogAnswers, and the same document goes back with that button written into it. Finished
 * flags and results stay until the driver resets them through MutableState, so it must do that
 * before it waits for the next one.
 */
#include "frame/ReferenceFrame.h"
#include "frame/FrameText.h"
#include "frame/Interruption.h"

#include "platform/automation/ComBstr.h"
#include "platform/automation/ComVariant.h"
#include "platform/text/Utf8.h"
#include "platform/xml/XmlDom.h"

#include <poll.h>

#include <cerrno>
#include <sstream>

namespace wren::frame {

namespace {

// Binds the prefixes used in the XPath queries below. The queries match by namespace, so a message
// may use a default namespace or prefixes of its own.
constexpr wchar_t kMessageNamespaces[] =
    L"xmlns:m='x-schema:FDTUserMessageSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'";

// Strips blanks and line ends, so a script with CRLF lines reads the same as one with LF. For "
// buttonOk\r\n" first is 2 and last is 9, which keeps 8 characters. A blank line gives an empty
// string.
std::wstring Trimmed(const std::string& line)
{
    const std::size_t first = line.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const std::size_t last = line.find_last_not_of(" \t\r\n");
    return utf8::ToWide(line.substr(first, last - first + 1));
}

// A missing attribute leaves no BSTR in the variant and reads as empty, the same as a null
// element; callers cannot tell these cases apart.
std::wstring AttributeOf(IXMLDOMElement* element, const wchar_t* name)
{
    CComVariant value;
    if (element == nullptr || element->getAttribute(CComBSTR(name), &value) != S_OK || value.vt != VT_BSTR) return {};
    return BstrText(value.bstrVal);
}

// A user message as the frame shows it.
struct UserMessage {
    // Held together with the element inside it: UserDialog changes the element and then serialises
    // the document to get the answer.
    CComPtr<IXMLDOMDocument2> document;
    CComPtr<IXMLDOMElement> message;
    std::wstring title;
    std::wstring type;
    std::wstring buttons;
    std::wstring defaultButton;
    std::vector<std::wstring> lines;
};

// Fills `read` from the message XML. It fails only when the XML does not parse or has no
// FDTUserMessage element; missing attributes and text lines leave empty values, so a sparse
// message can still be shown and answered.
bool ReadUserMessage(BSTR xml, UserMessage& read)
{
    if (FAILED(CreateXmlDocument(&read.document))) return false;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // loadXML reports malformed text with S_FALSE, which FAILED would let through, hence the
    // comparison with S_OK.
    if (read.document->loadXML(xml, &loaded) != S_OK || loaded != VARIANT_TRUE) return false;
    (void)read.document->setProperty(CComBSTR(L"SelectionNamespaces"), CComVariant(kMessageNamespaces));
    CComPtr<IXMLDOMNode> node;
    // A query that finds nothing also returns S_FALSE, with a null node.
    if (read.document->selectSingleNode(CComBSTR(L"/m:FDT/m:FDTUserMessage"), &node) != S_OK) return false;
    read.message = CComQIPtr<IXMLDOMElement>(node.p);
    if (!read.message) return false;
    read.title = AttributeOf(read.message, L"title");
    read.type = AttributeOf(read.message, L"messageType");
    read.buttons = AttributeOf(read.message, L"messageButtons");
    read.defaultButton = AttributeOf(read.message, L"messageDefault");
    CComPtr<IXMLDOMNodeList> lines;
    if (read.message->selectNodes(CComBSTR(L"m:TextLine"), &lines) == S_OK) {
        long count = 0;
        (void)lines->get_length(&count);
        for (long i = 0; i < count; ++i) {
            CComPtr<IXMLDOMNode> line;
            if (lines->get_item(i, &line) != S_OK) continue;
            // A failed conversion leaves this null, which AttributeOf accepts; the line is then
            // kept as an empty one.
            CComQIPtr<IXMLDOMElement> element(line.p);
            read.lines.push_back(AttributeOf(element, L"fdt:string"));
        }
    }
    return true;
}

// Waits until `in` has something to read; false once the run is interrupted (the terminal's user
// may never type a line). `in` is unbuffered (FromTerminal), so what the descriptor holds is all.
bool WaitForInput(std::FILE* in)
{
    pollfd ready{fileno(in), POLLIN, 0};
    if (ready.fd < 0) return true;  // a stream in memory: nothing to wait for
    for (;;) {
        if (Interrupted()) return false;
        // The 200 ms timeout bounds how long an interruption goes unnoticed. A timeout or EINTR
        // goes round the loop and checks Interrupted again.
        const int result = poll(&ready, 1, 200);
        // A closed input also counts as ready; the following fgets then meets the end of input
        // instead of waiting forever.
        if (result > 0) return true;
        if (result < 0 && errno != EINTR) return true;  // the read tells what is wrong
    }
}

}  // namespace

DialogAnswers DialogAnswers::FromTerminal(std::FILE* in)
{
    // Must happen before the first read of the stream. With buffering, fgets could pull several
    // lines into the stdio buffer, where poll does not see them, and the next wait would hang.
    if (in != nullptr) std::setvbuf(in, nullptr, _IONBF, 0);
    return DialogAnswers(Mode::Terminal, {}, in);
}

// --- DialogAnswers --------------------------------------------------------------------------

const char* const kDialogButtonNames =
    "buttonOk, buttonCancel, buttonYes, buttonNo, buttonAbort, buttonRetry, buttonIgnore";

// The comparison is exact and case-sensitive. The list must stay in step with kDialogButtonNames,
// which error texts and prompts show to the user.
bool IsDialogButton(const std::wstring& name)
{
    for (const wchar_t* button :
         {L"buttonOk", L"buttonCancel", L"buttonYes", L"buttonNo", L"buttonAbort", L"buttonRetry", L"buttonIgnore"}) {
        if (name == button) return true;
    }
    return false;
}

// The whole text is checked before any answer is used, so one bad line rejects the script. Text
// without any answers is valid and gives an empty script, which answers every dialog with its
// default button.
std::optional<DialogAnswers> DialogAnswers::FromText(const std::string& text, std::string& error)
{
    std::deque<std::wstring> answers;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::wstring answer = Trimmed(line);
        if (answer.empty() || answer[0] == L'#') continue;
        if (!IsDialogButton(answer)) {
            error = "line " + std::to_string(number) + " is no button (" + kDialogButtonNames + ")";
            return std::nullopt;
        }
        answers.push_back(answer);
    }
    return Scripted(std::move(answers));
}

// Picks the button by mode. Each path that yields no answer leaves the switch and ends at the
// default button, which is returned as given, even when empty.
std::wstring DialogAnswers::Answer(const std::wstring& defaultButton, std::FILE* prompt)
{
    switch (m_mode) {
    case Mode::Default: break;
    case Mode::Script:
        // Each scripted answer serves one dialog; once they are used up, later dialogs get their
        // default.
        if (!m_answers.empty()) {
            std::wstring answer = std::move(m_answers.front());
            m_answers.pop_front();
            return answer;
        }
        break;
    case Mode::Terminal: {
        std::fprintf(prompt, "answer (default %s): ", Narrow(defaultButton).c_str());
        std::fflush(prompt);
        char line[256];
        // The order of the tests matters: a null stream is ruled out first, then the wait runs, so
        // that an interruption ends it before fgets can block.
        while (m_in != nullptr && WaitForInput(m_in) && std::fgets(line, sizeof line, m_in) != nullptr) {
            const std::wstring answer = Trimmed(line);
            // Leaves the loop, not just the switch, and so accepts the default.
            if (answer.empty()) break;
            if (IsDialogButton(answer)) return answer;
            std::fprintf(prompt, "no such button (%s); answer (default %s): ", kDialogButtonNames,
                         Narrow(defaultButton).c_str());
            std::fflush(prompt);
        }
        break;
    }
    }
    return defaultButton;
}

// --- ReferenceFrame -------------------------------------------------------------------------

void ReferenceFrame::Report(const char* format, const std::wstring& text)
{
    if (m_console.quiet) return;
    std::fprintf(m_console.err, format, Narrow(text).c_str());
    std::fflush(m_console.err);
}

// Common ending of the methods that answer yes or no. S_OK means the question was answered; a
// refusal is VARIANT_FALSE with S_OK, not an error code.
HRESULT ReferenceFrame::Flag(VARIANT_BOOL* result, bool value)
{
    if (result == nullptr) return E_POINTER;
    *result = value ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// IFdtContainer

STDMETHODIMP ReferenceFrame::SaveRequest(BSTR, VARIANT_BOOL* result)
{
    // The session saves when it is told to; the request itself is granted.
    return Flag(result, true);
}

STDMETHODIMP ReferenceFrame::LockDataSet(BSTR, VARIANT_BOOL* result)
{
    // Checked before the state changes, so a call that cannot receive its answer does not take the
    // lock.
    if (result == nullptr) return E_POINTER;
    // The lock does not nest: a second request is refused until UnlockDataSet has run.
    const bool granted = m_allowLock && !m_state.dataSetLocked;
    if (granted) m_state.dataSetLocked = true;
    return Flag(result, granted);
}

STDMETHODIMP ReferenceFrame::UnlockDataSet(BSTR, VARIANT_BOOL* result)
{
    if (result == nullptr) return E_POINTER;
    // The answer tells whether a lock was held, so a second unlock in a row gets VARIANT_FALSE.
    const bool wasLocked = m_state.dataSetLocked;
    m_state.dataSetLocked = false;
    return Flag(result, wasLocked);
}

// The caller owns the returned string and frees it with SysFreeString.
STDMETHODIMP ReferenceFrame::GetXmlSchemaPath(BSTR* path)
{
    if (path == nullptr) return E_POINTER;
    *path = SysAllocString(m_schemaPath.c_str());
    return *path != nullptr ? S_OK : E_OUTOFMEMORY;
}

// IDtmEvents

STDMETHODIMP ReferenceFrame::OnParameterChanged(BSTR, BSTR) { return S_OK; }

STDMETHODIMP ReferenceFrame::OnErrorMessage(BSTR, BSTR message)
{
    m_state.errorMessages.push_back(BstrText(message));
    // Messages reach the user even in a quiet session.
    std::fprintf(m_console.err, "DTM: %s\n", Narrow(BstrText(message)).c_str());
    std::fflush(m_console.err);
    return S_OK;
}

// Repeats of the same percentage are dropped, whatever the title. The reports 10, 10, 20, hide, 20
// count as three shown.
STDMETHODIMP ReferenceFrame::OnProgress(BSTR, BSTR title, SHORT percentage, VARIANT_BOOL show)
{
    if (show == VARIANT_FALSE) {
        // No report has been shown since the hide, so the next one counts even at the same
        // percentage.
        m_lastProgress = -1;
        return S_OK;
    }
    if (percentage == m_lastProgress) return S_OK;
    m_lastProgress = percentage;
    ++m_state.progressShown;
    if (!m_console.quiet) {
        std::fprintf(m_console.err, "progress: %s %d%%\n", Narrow(BstrText(title)).c_str(),
                     static_cast<int>(percentage));
        std::fflush(m_console.err);
    }
    return S_OK;
}

STDMETHODIMP ReferenceFrame::OnUploadFinished(BSTR invokeId, VARIANT_BOOL success)
{
    // An id without an entry has not finished, while an entry of false means it finished without
    // success. A later report for the same id replaces the earlier one.
    m_state.uploadsFinished[BstrText(invokeId)] = success != VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP ReferenceFrame::OnDownloadFinished(BSTR invokeId, VARIANT_BOOL success)
{
    m_state.downloadsFinished[BstrText(invokeId)] = success != VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP ReferenceFrame::OnApplicationClosed(BSTR) { return S_OK; }

STDMETHODIMP ReferenceFrame::OnFunctionChanged(BSTR)
{
    ++m_state.functionChanges;
    return S_OK;
}

STDMETHODIMP ReferenceFrame::OnOnlineStateChanged(BSTR, VARIANT_BOOL online)
{
    // Stays without a value until the first report, which keeps "not told yet" apart from offline.
    m_state.online = online != VARIANT_FALSE;
    Report("frame: the DTM is %s\n", online != VARIANT_FALSE ? L"online" : L"offline");
    return S_OK;
}

STDMETHODIMP ReferenceFrame::OnPreparedToRelease(BSTR)
{
    m_state.preparedToRelease = true;
    return S_OK;
}

STDMETHODIMP ReferenceFrame::OnPreparedToReleaseCommunication(BSTR)
{
    m_state.preparedToReleaseCommunication = true;
    return S_OK;
}

// IFdtDialog

STDMETHODIMP ReferenceFrame::UserDialog(BSTR, BSTR userMessage, BSTR* answer)
{
    if (answer == nullptr) return E_POINTER;
    *answer = nullptr;
    UserMessage message;
    if (!ReadUserMessage(userMessage, message)) {
        std::fprintf(m_console.err, "frame: the DTM sent a user message that cannot be read\n");
        return E_INVALIDARG;
    }
    std::wstring shown = message.title;
    // Joins title and lines: title "Upload" with lines "A" and "B" becomes "Upload: A: B". Without
    // a title the first line starts the text with no separator.
    for (const std::wstring& line : message.lines) shown += (shown.empty() ? L"" : L": ") + line;
    m_state.dialogs.push_back(shown);
    std::fprintf(m_console.err, "dialog (%s, %s): %s\n", Narrow(message.type).c_str(), Narrow(message.buttons).c_str(),
                 Narrow(shown).c_str());
    std::wstring pressed;
    // Answers queued by AnswerNextDialog go first and are used one per dialog, leaving the script
    // or terminal untouched.
    if (!m_nextAnswers.empty()) {
        pressed = std::move(m_nextAnswers.front());
        m_nextAnswers.pop_front();
    } else {
        pressed = m_answers.Answer(message.defaultButton, m_console.err);
    }
    std::fprintf(m_console.err, "dialog answered: %s\n", Narrow(pressed).c_str());
    std::fflush(m_console.err);
    // The element belongs to message.document, so the get_xml below returns the DTM's own message
    // with the pressed button added.
    HRESULT hr = message.message->setAttribute(CComBSTR(L"resultMessage"), CComVariant(pressed.c_str()));
    if (FAILED(hr)) return hr;
    CComBSTR xml;
    hr = message.document->get_xml(&xml);
    if (FAILED(hr)) return hr;
    *answer = xml.Detach();
    return S_OK;
}

// IFdtActiveX, IFdtActiveX2: the DTM cannot open user interfaces in the reference frame; the one
// the frame opened itself closes when the DTM asks and it agrees.

STDMETHODIMP ReferenceFrame::OpenActiveXControlRequest(BSTR, BSTR, VARIANT_BOOL* result)
{
    Report("frame: %s\n", L"the DTM asked to open a user interface; this frame has none");
    return Flag(result, false);
}

STDMETHODIMP ReferenceFrame::CloseActiveXControlRequest(BSTR invokeId, VARIANT_BOOL* result)
{
    // Checked before the closer runs, because closing the view cannot be undone if the answer has
    // nowhere to go.
    if (result == nullptr) return E_POINTER;
    const std::wstring id = BstrText(invokeId);
    // Calling an empty std::function throws, so the closer is tested first; without one the
    // request is refused.
    const bool closed = m_viewCloser && m_viewCloser(id);
    Report(closed ? "frame: the DTM asked to close the user interface %s; it closed\n"
                  : "frame: the DTM asked to close the user interface %s; it stays\n",
           id);
    return Flag(result, closed);
}

STDMETHODIMP ReferenceFrame::OpenDialogActiveXControlRequest(BSTR systemTag, BSTR functionCall, VARIANT_BOOL* result)
{
    return OpenActiveXControlRequest(systemTag, functionCall, result);
}

// IFdtAuditTrailEvents

STDMETHODIMP ReferenceFrame::OnStartTransaction(BSTR, VARIANT_BOOL* result)
{
    ++m_state.openAuditTransactions;
    return Flag(result, true);
}

STDMETHODIMP ReferenceFrame::OnAuditTrailEvent(BSTR, BSTR eventDocument)
{
    m_state.auditTrail.push_back(BstrText(eventDocument));
    Report("audit trail: %s\n", BstrText(eventDocument));
    return S_OK;
}

STDMETHODIMP ReferenceFrame::OnEndTransaction(BSTR, VARIANT_BOOL* result)
{
    // An end without a matching start leaves the count at zero.
    if (m_state.openAuditTransactions > 0) --m_state.openAuditTransactions;
    return Flag(result, true);
}

// IDtmSingleDeviceDataAccessEvents

STDMETHODIMP ReferenceFrame::OnItemListResponse(BSTR invokeId, BSTR response)
{
    // Item lists, reads and writes share this map, so a later response with the same invoke id
    // replaces the earlier one, whichever kind it was.
    m_state.singleDeviceResponses[BstrText(invokeId)] = BstrText(response);
    return S_OK;
}

STDMETHODIMP ReferenceFrame::ReservedAnswer2() { return E_NOTIMPL; }

STDMETHODIMP ReferenceFrame::OnReadResponse(BSTR invokeId, BSTR response)
{
    m_state.singleDeviceResponses[BstrText(invokeId)] = BstrText(response);
    return S_OK;
}

STDMETHODIMP ReferenceFrame::OnWriteResponse(BSTR invokeId, BSTR response)
{
    m_state.singleDeviceResponses[BstrText(invokeId)] = BstrText(response);
    return S_OK;
}

}  // namespace wren::frame
