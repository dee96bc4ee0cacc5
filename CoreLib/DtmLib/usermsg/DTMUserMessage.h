#pragma once
// CDTMUserMessage: a hidden window that shows, on the thread that created it, the user messages
// a worker thread (an upload or download handler) hands it. Each PostUserMessage posts a record of
// the five texts that the window's thread takes over; two posts are two messages, and nothing is
// shared between the threads. The window reaches the business object through the Global Interface
// Table and shows the texts with IGenericDtm::ShowUserDialog; without a table or an object the
// message is dropped.
//
// The constructor, SetGenericDtm and the destructor run on the owner's (user-interface) thread;
// PostUserMessage on any thread. The destructor destroys the window and frees the records still
// queued for it, so the owner destroys the frame after its worker has ended.

#include "platform/apartment/GlobalInterfaceTable.h"
#include "platform/com/ComPtr.h"
#include "platform/windows/WinUser.h"

#include <string>

namespace DtmLib {

// Posted to the frame's window; lParam is a heap UserMessageRecord that the window takes over.
inline constexpr UINT WM_DTM_SHOW_USER_MESSAGE = WM_USER + 1234;

// The five texts of a user message, in the order ShowUserDialog takes them.
struct UserMessageRecord {
    std::wstring kind;
    std::wstring buttons;
    std::wstring defaultButton;
    std::wstring title;
    std::wstring text;
};

class CDTMUserMessage {
public:
    CDTMUserMessage();
    ~CDTMUserMessage();
    CDTMUserMessage(const CDTMUserMessage&) = delete;
    CDTMUserMessage& operator=(const CDTMUserMessage&) = delete;

    // Where the window finds the business object's IGenericDtm.
    void SetGenericDtm(IGlobalInterfaceTable* table, DWORD genericDtmCookie);
    // Posts the message and returns at once; false when it cannot be posted (logged).
    bool PostUserMessage(std::wstring kind, std::wstring buttons, std::wstring defaultButton, std::wstring title,
                         std::wstring text);

    HWND GetSafeHwnd() const { return m_hwnd; }

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void OnUserMessage(const UserMessageRecord& record);

    HWND m_hwnd = nullptr;
    CComPtr<IGlobalInterfaceTable> m_table;
    DWORD m_genericDtmCookie = 0;
};

}  // namespace DtmLib
