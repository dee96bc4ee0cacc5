/*
 * Carries a message from any posting thread to the window's thread through the Win32 message
 * queue. PostUserMessage puts the address of a heap record in lParam, WindowProc takes the record
 * back when the owner's thread dispatches it, and OnUserMessage forwards its texts to the business
 * object. The window finds its object through the pointer in GWLP_USERDATA, which is stored last
 * in construction and cleared first in destruction. SetGenericDtm has to run before a message is
 * dispatched, not merely before it is posted.
 */
#include "DtmLib/usermsg/DTMUserMessage.h"

#include "DtmLib/logging/DtmLogger.h"

#include "platform/automation/ComBstr.h"
#include "platform/gendtm/GenericDtm.h"

#include <memory>

namespace DtmLib {

namespace {

constexpr wchar_t kUserMessageClassName[] = L"WrenDtmUserMessage";

bool RegisterUserMessageClass(WNDPROC procedure)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.lpszClassName = kUserMessageClassName;
    // A class name can be registered only once per process, so a second frame finds it taken; that
    // counts as success because the procedure is the same.
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

CDTMUserMessage::CDTMUserMessage()
{
    if (!RegisterUserMessageClass(&CDTMUserMessage::WindowProc)) {
        DTM_LOG_ERROR("CDTMUserMessage::CDTMUserMessage RegisterClassEx failed, error = " +
                      std::to_string(GetLastError()));
        return;
    }
    m_hwnd = CreateWindowExW(0, kUserMessageClassName, L"", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    if (m_hwnd == nullptr) {
        DTM_LOG_ERROR("CDTMUserMessage::CDTMUserMessage CreateWindowEx failed, error = " +
                      std::to_string(GetLastError()));
        return;
    }
    ShowWindow(m_hwnd, SW_HIDE);
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

CDTMUserMessage::~CDTMUserMessage()
{
    if (m_hwnd == nullptr) return;
    // Cleared before the queue is drained, because PeekMessageW may itself deliver sent messages
    // to WindowProc while this object is going away.
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
    MSG pending{};
    // Destroying a window discards its posted messages without calling WindowProc, so the records
    // they point to must be freed here first.
    while (PeekMessageW(&pending, m_hwnd, WM_DTM_SHOW_USER_MESSAGE, WM_DTM_SHOW_USER_MESSAGE, PM_REMOVE)) {
        delete reinterpret_cast<UserMessageRecord*>(pending.lParam);
    }
    DestroyWindow(m_hwnd);
}

void CDTMUserMessage::SetGenericDtm(IGlobalInterfaceTable* table, DWORD genericDtmCookie)
{
    m_table = table;
    m_genericDtmCookie = genericDtmCookie;
}

bool CDTMUserMessage::PostUserMessage(std::wstring kind, std::wstring buttons, std::wstring defaultButton,
                                      std::wstring title, std::wstring text)
{
    // The unique_ptr keeps the record until the post has succeeded; on failure it frees the texts.
    auto record = std::make_unique<UserMessageRecord>(UserMessageRecord{
        std::move(kind), std::move(buttons), std::move(defaultButton), std::move(title), std::move(text)});
    if (m_hwnd == nullptr ||
        !PostMessageW(m_hwnd, WM_DTM_SHOW_USER_MESSAGE, 0, reinterpret_cast<LPARAM>(record.get()))) {
        DTM_LOG_ERROR("CDTMUserMessage::PostUserMessage the user message cannot be posted");
        return false;
    }
    record.release();  // the window's thread owns it now
    return true;
}

LRESULT CALLBACK CDTMUserMessage::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_DTM_SHOW_USER_MESSAGE) return DefWindowProcW(hwnd, message, wParam, lParam);
    // Ownership is taken before the frame is looked up, so the record is freed even when no frame
    // is attached or showing it throws.
    const std::unique_ptr<UserMessageRecord> record(reinterpret_cast<UserMessageRecord*>(lParam));
    auto* frame = reinterpret_cast<CDTMUserMessage*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (frame != nullptr && record) frame->OnUserMessage(*record);
    return 0;
}

void CDTMUserMessage::OnUserMessage(const UserMessageRecord& record)
{
    if (!m_table) return;
    CComPtr<IGenericDtm> dtm;
    // The table hands out a pointer usable in the calling thread's apartment, so one is fetched
    // afresh for each message.
    if (FAILED(m_table->GetInterfaceFromGlobal(m_genericDtmCookie, IID_IGenericDtm, reinterpret_cast<void**>(&dtm))) ||
        !dtm) {
        return;
    }
    // The call needs somewhere to put the user's answer; nobody reads it, and CComBSTR frees it.
    CComBSTR answer;
    (void)dtm->ShowUserDialog(CComBSTR(record.kind.c_str()), CComBSTR(record.buttons.c_str()),
                              CComBSTR(record.defaultButton.c_str()), CComBSTR(record.title.c_str()),
                              CComBSTR(record.text.c_str()), &answer);
}

}  // namespace DtmLib
