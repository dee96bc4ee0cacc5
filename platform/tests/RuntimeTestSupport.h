#pragma once
// Helpers of the thread, window and apartment tests.

#include "platform/threading/Threading.h"
#include "platform/windows/MessageWait.h"
#include "platform/windows/WinUser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace wren::testing {

// A thread of the platform (CreateThread) running a function; joined at the latest by the destructor.
class TestThread {
public:
    explicit TestThread(std::function<void()> body) : m_body(std::make_unique<std::function<void()>>(std::move(body)))
    {
        m_handle = CreateThread(nullptr, 0, &TestThread::Main, m_body.get(), 0, &m_id);
    }
    ~TestThread() { Join(); }
    TestThread(const TestThread&) = delete;
    TestThread& operator=(const TestThread&) = delete;

    DWORD Id() const { return m_id; }
    HANDLE Handle() const { return m_handle; }
    // Waits for the end of the thread while the calling thread's messages keep flowing (for a
    // thread whose work calls into the caller's apartment).
    void JoinPumping()
    {
        if (m_handle != nullptr) {
            EXPECT_EQ(wren::WaitWithMessageLoop(m_handle, INFINITE), wren::MessageWaitResult::Signalled);
            CloseHandle(m_handle);
            m_handle = nullptr;
        }
    }
    // Waits for the end of the thread.
    void Join()
    {
        if (m_handle != nullptr) {
            EXPECT_EQ(WaitForSingleObject(m_handle, INFINITE), WAIT_OBJECT_0);
            CloseHandle(m_handle);
            m_handle = nullptr;
        }
    }

private:
    static DWORD WINAPI Main(LPVOID parameter)
    {
        (*static_cast<std::function<void()>*>(parameter))();
        return 0;
    }

    std::unique_ptr<std::function<void()>> m_body;
    HANDLE m_handle = nullptr;
    DWORD m_id = 0;
};

// Message of a PumpingThread that carries a function to run.
constexpr UINT WM_TEST_RUN = WM_APP + 0x3A1;

// A thread that runs a message loop (GetMessage / DispatchMessage) until Quit; Run executes a
// function on it.
class PumpingThread {
public:
    // `setUp` runs on the thread before its loop (CoInitialize, windows...); `tearDown` after it.
    explicit PumpingThread(std::function<void()> setUp = {}, std::function<void()> tearDown = {})
        : m_ready(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          m_thread([this, setUp = std::move(setUp), tearDown = std::move(tearDown)] {
              MSG msg{};
              PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // creates the queue
              if (setUp) setUp();
              SetEvent(m_ready);
              while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
                  if (msg.hwnd == nullptr && msg.message == WM_TEST_RUN) {
                      std::unique_ptr<std::function<void()>> fn(reinterpret_cast<std::function<void()>*>(msg.lParam));
                      (*fn)();
                      continue;
                  }
                  DispatchMessageW(&msg);
              }
              if (tearDown) tearDown();
          })
    {
        EXPECT_EQ(WaitForSingleObject(m_ready, INFINITE), WAIT_OBJECT_0);
    }
    ~PumpingThread()
    {
        Quit();
        m_thread.Join();
        CloseHandle(m_ready);
    }

    DWORD Id() const { return m_thread.Id(); }
    HANDLE Handle() const { return m_thread.Handle(); }

    // Runs fn on the thread, without waiting.
    void Post(std::function<void()> fn)
    {
        auto* heap = new std::function<void()>(std::move(fn));
        if (!PostThreadMessageW(Id(), WM_TEST_RUN, 0, reinterpret_cast<LPARAM>(heap))) {
            delete heap;
            ADD_FAILURE() << "thread has no queue";
        }
    }
    // Runs fn on the thread and waits for it, without pumping the calling thread.
    void Run(std::function<void()> fn)
    {
        HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        Post([&] {
            fn();
            SetEvent(done);
        });
        EXPECT_EQ(WaitForSingleObject(done, INFINITE), WAIT_OBJECT_0);
        CloseHandle(done);
    }
    void Quit()
    {
        if (!m_quit) {
            m_quit = true;
            Post([] { PostQuitMessage(0); });
        }
    }
    void Join() { m_thread.Join(); }

private:
    HANDLE m_ready;
    bool m_quit = false;
    TestThread m_thread;
};

// An event handle closed by the destructor.
class Event {
public:
    explicit Event(bool manualReset = true, bool signalled = false)
        : m_handle(CreateEventW(nullptr, manualReset ? TRUE : FALSE, signalled ? TRUE : FALSE, nullptr))
    {}
    ~Event() { CloseHandle(m_handle); }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    HANDLE Get() const { return m_handle; }
    operator HANDLE() const { return m_handle; }
    void Set() { SetEvent(m_handle); }

private:
    HANDLE m_handle;
};

// Records the messages window procedures receive (thread-safe).
struct MessageRecord {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD threadId;
};

class MessageLog {
public:
    void Add(const MessageRecord& record)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_records.push_back(record);
    }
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
        self->m_log.Add(MessageRecord{hwnd, message, wParam, lParam, GetCurrentThreadId()});
        Handler handler;
        {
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

}  // namespace wren::testing
