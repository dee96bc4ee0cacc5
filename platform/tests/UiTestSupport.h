/*
 * Registers a window class whose procedure logs a message, offers it to the test's handler and
 * otherwise passes it to DefWindowProcW, and builds a gtest fixture on top. The procedure finds
 * its object through one static pointer, so two class objects must not be live at once. The
 * fixture clears input and message-box state on the way in and again on the way out. On the way
 * out its windows go first, while the class member is still alive to receive their last messages.
 */
#pragma once
// A window class for user-interface tests: the windows log their messages and may hand them to a
// handler; the class has a background brush, a cursor and double clicks, as application classes
// do. Windows are destroyed, and input state and message-box scripts reset, with the fixture.

#include "platform/gdi/SystemLook.h"
#include "platform/tests/RuntimeTestSupport.h"
#include "platform/windows/MessageBox.h"
#include "platform/windows/MessageWait.h"
#include "platform/windows/UserInput.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace wren::test {

class UiWindowClass {
public:
    using Handler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>;

    explicit UiWindowClass(const wchar_t* name, HCURSOR cursor = LoadCursorW(nullptr, IDC_ARROW)) : m_name(name)
    {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &UiWindowClass::Proc;
        wc.hCursor = cursor;
        // A class brush may be a system colour index plus one; the added one keeps index 0 from
        // reading as no brush.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
        wc.lpszClassName = name;
        EXPECT_NE(RegisterClassExW(&wc), 0);
        Current() = this;
    }
    ~UiWindowClass()
    {
        // Unregistering fails while a window of the class exists, so the windows must be gone by
        // now.
        UnregisterClassW(m_name.c_str(), nullptr);
        Current() = nullptr;
    }
    UiWindowClass(const UiWindowClass&) = delete;
    UiWindowClass& operator=(const UiWindowClass&) = delete;

    MessageLog& Log() { return m_log; }
    void SetHandler(Handler handler) { m_handler = std::move(handler); }

    // The rectangle holds edges, not a size: {10, 10, 330, 230} makes a window 320 by 220. The id
    // travels as the menu argument, which is a child's id under WS_CHILD but a menu handle
    // otherwise, so leave it 0 for top-level windows.
    HWND Create(HWND parent, DWORD style, RECT rect, int id = 0, const wchar_t* text = L"", DWORD exStyle = 0)
    {
        HWND hwnd = CreateWindowExW(exStyle, m_name.c_str(), text, style, rect.left, rect.top, rect.right - rect.left,
                                    rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                    nullptr, nullptr);
        EXPECT_NE(hwnd, nullptr);
        return hwnd;
    }

private:
    static UiWindowClass*& Current()
    {
        static UiWindowClass* current = nullptr;
        return current;
    }

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        UiWindowClass* self = Current();
        if (self == nullptr) {
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
        // Logged before the handler runs, so messages the handler swallows are in the log too.
        self->m_log.Add(MessageRecord{hwnd, message, wParam, lParam, GetCurrentThreadId()});
        LRESULT result = 0;
        // True from the handler ends the message here, with result 0 unless it stored another.
        if (self->m_handler && self->m_handler(hwnd, message, wParam, lParam, &result)) {
            return result;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    std::wstring m_name;
    MessageLog m_log;
    Handler m_handler;
};

// Destroys the windows made through it and resets input and message-box scripts.
class UiFixture : public ::testing::Test {
protected:
    explicit UiFixture(const wchar_t* className = L"WrenUiTest") : windowClass(className)
    {
        ResetUserInputForTesting();
        MessageBoxScript::Reset();
    }
    ~UiFixture() override
    {
        // Newest first, so children made after their parent go before it. A window the test or its
        // parent already destroyed fails IsWindow and is skipped.
        for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it) {
            if (IsWindow(*it)) {
                DestroyWindow(*it);
            }
        }
        PumpPendingMessages();
        ResetUserInputForTesting();
        MessageBoxScript::Reset();
        gdi::ResetSystemParametersForTesting();
    }

    HWND Make(HWND parent, DWORD style, RECT rect, int id = 0, const wchar_t* text = L"", DWORD exStyle = 0)
    {
        HWND hwnd = windowClass.Create(parent, style, rect, id, text, exStyle);
        m_windows.push_back(hwnd);
        return hwnd;
    }

    UiWindowClass windowClass;

private:
    std::vector<HWND> m_windows;
};

}  // namespace wren::test
