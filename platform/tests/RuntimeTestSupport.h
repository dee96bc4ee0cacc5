/*
 * Lets a test open windows whose messages are recorded and, if wanted, answered by the test
 * itself. The window procedure finds the live TestWindowClass through one static pointer, logs the
 * message, offers it to the handler and falls back to DefWindowProcW. Log and handler each have a
 * mutex, as windows on several threads may share them. Keep one TestWindowClass alive at a time,
 * since a newer one takes over the pointer.
 */
#pragma once
// Helpers of the thread, window and apartment tests.

#include "platform/windows/WinUser.h"
#include "testsupport/TestThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace wren::test {

// Records the messages window procedures receive (thread-safe).
struct MessageRecord {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // The thread that ran the window procedure, not necessarily the sender's.
    DWORD threadId;
};

class MessageLog {
public:
    void Add(const MessageRecord& record)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_records.push_back(record);
    }
    // Returns a copy, so the filters below walk it without the lock while other threads go on
    // adding.
    std::vector<MessageRecord> Records() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_records;
    }
    // The messages of one window (all windows with hwnd null), leaving out the ones in `ignore`.
    std::vector<UINT> Messages(HWND hwnd = nullptr, const std::vector<UINT>& ignore = {}) const
    {
        std::vector<UINT> out;
        for (const auto& r : Records()) {
            if ((hwnd == nullptr || r.hwnd == hwnd) &&
                std::find(ignore.begin(), ignore.end(), r.message) == ignore.end()) {
                out.push_back(r.message);
            }
        }
        return out;
    }
    // Keeps the order across windows. An empty list gives an empty result here, whereas an empty
    // `ignore` in Messages lets everything through.
    std::vector<std::pair<HWND, UINT>> Sequence(const std::vector<UINT>& only) const
    {
        std::vector<std::pair<HWND, UINT>> out;
        for (const auto& r : Records()) {
            if (std::find(only.begin(), only.end(), r.message) != only.end()) {
                out.emplace_back(r.hwnd, r.message);
            }
        }
        return out;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_records.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<MessageRecord> m_records;
};

// A window class whose windows log every message and hand it to an optional handler; the handler
// returns true when it produced the result.
class TestWindowClass {
public:
    using Handler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>;

    explicit TestWindowClass(const wchar_t* name) : m_name(name)
    {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &TestWindowClass::Proc;
        wc.cbWndExtra = 2 * static_cast<int>(sizeof(LONG_PTR));
        wc.lpszClassName = name;
        m_atom = RegisterClassExW(&wc);
        EXPECT_NE(m_atom, 0);
        Current() = this;
    }
    ~TestWindowClass()
    {
        UnregisterClassW(m_name.c_str(), nullptr);
        // Messages that arrive after this go straight to DefWindowProcW and are not logged.
        Current() = nullptr;
    }
    TestWindowClass(const TestWindowClass&) = delete;
    TestWindowClass& operator=(const TestWindowClass&) = delete;

    const wchar_t* Name() const { return m_name.c_str(); }
    MessageLog& Log() { return m_log; }
    void SetHandler(Handler handler)
    {
        std::lock_guard<std::mutex> lock(m_handlerMutex);
        m_handler = std::move(handler);
    }

    HWND Create(HWND parent = nullptr, DWORD style = 0, int id = 0, const wchar_t* text = L"")
    {
        // Win32 reads the menu argument as the child id for WS_CHILD windows and as a menu handle
        // otherwise, so a nonzero id belongs with a child style.
        return CreateWindowExW(0, Name(), text, style, 0, 0, 100, 50, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }

private:
    static TestWindowClass*& Current()
    {
        static TestWindowClass* current = nullptr;
        return current;
    }

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        TestWindowClass* self = Current();
        if (self == nullptr) {
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
        // Logged before the handler runs, so a message the handler sends is recorded after the one
        // that caused it.
        self->m_log.Add(MessageRecord{hwnd, message, wParam, lParam, GetCurrentThreadId()});
        Handler handler;
        {
            // The handler is copied under the lock and called outside it: it may send messages
            // that re-enter Proc, or call SetHandler, and either would deadlock on a std::mutex
            // still held.
            std::lock_guard<std::mutex> lock(self->m_handlerMutex);
            handler = self->m_handler;
        }
        LRESULT result = 0;
        if (handler && handler(hwnd, message, wParam, lParam, &result)) {
            return result;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    std::wstring m_name;
    ATOM m_atom = 0;
    MessageLog m_log;
    std::mutex m_handlerMutex;
    Handler m_handler;
};

}  // namespace wren::test
