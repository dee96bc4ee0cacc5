#pragma once
// Threads for tests: TestThread runs a function on a thread of the platform; PumpingThread runs a
// message loop and executes functions posted to it; Event is an event handle that closes itself.

#include "platform/threading/Threading.h"
#include "platform/windows/MessageWait.h"
#include "platform/windows/WinUser.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace wren::test {

// A wait that does not end in a test that passes (a hang fails it instead of blocking the run).
inline constexpr DWORD kLongWait = 10000;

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

}  // namespace wren::test
