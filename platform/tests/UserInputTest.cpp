// Input as a person gives it: clicks, drags with capture, the wheel, keys with GetKeyState, focus
// and activation, cursors, hooks and the clipboard, with the messages each window receives.

#include "platform/tests/UiTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>

namespace {

using wren::UserInput;

// Serves two purposes in Received(): the keys are the filter of messages taken from the log, the
// values are the words written out. An entry added here therefore appears in every expected string
// whose window receives that message, and a message missing here is never reported.
const std::map<UINT, const char*> kNames = {
    {WM_MOUSEACTIVATE, "mouseactivate"},
    {WM_NCACTIVATE, "ncactivate"},
    {WM_ACTIVATE, "activate"},
    {WM_SETFOCUS, "setfocus"},
    {WM_KILLFOCUS, "killfocus"},
    {WM_SETCURSOR, "setcursor"},
    {WM_MOUSEMOVE, "move"},
    {WM_LBUTTONDOWN, "down"},
    {WM_LBUTTONUP, "up"},
    {WM_LBUTTONDBLCLK, "dblclk"},
    {WM_CAPTURECHANGED, "capturechanged"},
    {WM_KEYDOWN, "keydown"},
    {WM_KEYUP, "keyup"},
    {WM_CHAR, "char"},
    {WM_MOUSEWHEEL, "wheel"},
    {WM_VSCROLL, "vscroll"},
};

// Builds a popup P with two children, A and B, whose handler behaves like simple controls. The
// message log tells who received what; notes adds the details the log lacks, such as coordinates,
// modifier state and characters.
class UserInputTest : public wren::test::UiFixture {
public:
    UserInputTest()
    {
        // Returning false leaves the message to further processing, which is how a child's wheel
        // and cursor messages also reach P. Returning true ends it there, with the answer stored
        // in *result.
        windowClass.SetHandler([this](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
            switch (message) {
            case WM_LBUTTONDOWN:
                if (hwnd != p) {
                    // Controls take the focus and the mouse when clicked.
                    SetFocus(hwnd);
                    // Capture keeps later moves and the release coming to this window even when
                    // the pointer leaves it. The second press of a double click arrives as
                    // WM_LBUTTONDBLCLK, so it does not pass here and takes no capture.
                    SetCapture(hwnd);
                }
                notes += "@" + std::to_string(GET_X_LPARAM(lParam)) + "," + std::to_string(GET_Y_LPARAM(lParam));
                return false;
            case WM_MOUSEMOVE:
                // Only captured moves are noted, so merely pointing at A leaves no coordinates in
                // the expected text, while a drag does.
                if (GetCapture() == hwnd) {
                    notes += "@" + std::to_string(GET_X_LPARAM(lParam)) + "," + std::to_string(GET_Y_LPARAM(lParam));
                }
                return false;
            case WM_LBUTTONUP:
                // ReleaseCapture is what produces the capturechanged after an up. The release
                // ending a double click finds no capture, so its expected text stops at the up.
                if (GetCapture() == hwnd) {
                    ReleaseCapture();
                }
                return false;
            case WM_KEYDOWN:
                // GetKeyState returns a negative value while the key is down. The modifier's own
                // keydown is noted as well, which is why Shift followed by X gives "+shift+shiftX"
                // with two marks.
                notes += (GetKeyState(VK_SHIFT) < 0 ? "+shift" : "") +
                         std::string(GetKeyState(VK_CONTROL) < 0 ? "+ctrl" : "");
                return false;
            case WM_CHAR: notes += static_cast<char>(wParam); return false;
            case WM_MOUSEWHEEL:
                if (hwnd == p) {
                    // As the screen sheet does: lines × notches / 3, at least 1, posted as scroll lines.
                    UINT lines = 0;
                    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
                    const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
                    // Integer arithmetic: 3 lines and a delta of -240 give 3 * 2 / 3 = 2 scrolls,
                    // and 6 lines with one notch give 6 * 1 / 3 = 2. With 1 line and one notch the
                    // division yields 0, which max raises to 1.
                    const int count = std::max<int>(1, static_cast<int>(lines) * (std::abs(delta) / WHEEL_DELTA) / 3);
                    for (int i = 0; i < count; ++i) {
                        // Posted rather than sent, so the scroll messages come after the wheel
                        // message has been handled, as the expected order "P:wheel P:vscroll
                        // P:vscroll" requires.
                        PostMessageW(hwnd, WM_VSCROLL, delta > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
                    }
                    *result = TRUE;
                    return true;
                }
                return false;
            case WM_SETCURSOR:
                // Default handling of WM_SETCURSOR in a child asks the parent first. Answering
                // TRUE here therefore also stops A and B from setting their own cursor while busy
                // is set.
                if (hwnd == p && busy) {
                    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
                    *result = TRUE;
                    return true;
                }
                return false;
            default: return false;
            }
        });
        p = Make(nullptr, WS_POPUP | WS_VISIBLE, RECT{100, 100, 400, 300}, 0, L"Top");
        a = Make(p, WS_CHILD | WS_VISIBLE, RECT{10, 10, 110, 60}, 1);
        b = Make(p, WS_CHILD | WS_VISIBLE, RECT{150, 10, 250, 60}, 2);
        // Made visible, P is active; the script starts from an inactive window, as after another
        // application had the input.
        SetActiveWindow(nullptr);
        // The queue is emptied before the log is cleared; otherwise messages left over from
        // creation and deactivation would turn up in the first result a test reads.
        wren::PumpPendingMessages();
        windowClass.Log().Clear();
    }

    // Reading consumes: log and notes are both cleared, so each call reports only what came since
    // the last one. Notes stand in brackets after all messages rather than between them, and "-"
    // means nothing was received.
    std::string Received()
    {
        const std::map<HWND, std::string> names{{p, "P"}, {a, "A"}, {b, "B"}};
        std::vector<UINT> only;
        for (const auto& [message, name] : kNames) {
            only.push_back(message);
        }
        std::string out;
        // names.at throws for a window other than P, A or B, so a test that creates more windows
        // cannot use Received() once they have logged a listed message.
        for (const auto& [hwnd, message] : windowClass.Log().Sequence(only)) {
            out += (out.empty() ? "" : " ") + names.at(hwnd) + ":" + kNames.at(message);
        }
        if (!notes.empty()) {
            out += " [" + notes + "]";
        }
        windowClass.Log().Clear();
        notes.clear();
        return out.empty() ? "-" : out;
    }

    HWND p = nullptr;
    HWND a = nullptr;
    HWND b = nullptr;
    bool busy = false;
    std::string notes;
};

TEST_F(UserInputTest, ScriptedInputTable)
{
    struct Step {
        const char* name;
        std::function<void(UserInputTest&)> input;
        const char* received;
    };
    // The steps form one session and depend on their order, because focus, capture and pointer
    // position carry over. The wheel step reaches B, for instance, only because the click before
    // it moved the focus there.
    const Step steps[] = {
        {"pointer onto A",
         [](UserInputTest& t) {
             UserInput::MoveTo(t.a, POINT{5, 5});
         },
         "A:setcursor P:setcursor A:move"},
        {"press on A: activation, then A takes focus and capture", [](UserInputTest&) { UserInput::ButtonDown(); },
         "A:mouseactivate P:mouseactivate P:ncactivate P:activate P:setfocus A:setcursor P:setcursor A:down "
         "P:killfocus A:setfocus [@5,5]"},
        {"drag over B: the moves stay with A",
         [](UserInputTest& t) {
             // B starts at x 150 and A at x 10 inside P, so B's point 5,5 is 150 + 5 - 10 = 145
             // across in A's coordinates, at the same height. That gives the expected "@145,5".
             UserInput::MoveTo(t.b, POINT{5, 5});
         },
         "A:move [@145,5]"},
        {"release: capture goes", [](UserInputTest&) { UserInput::ButtonUp(); }, "A:up A:capturechanged"},
        {"keys go to the focus window, with the shift state",
         [](UserInputTest&) {
             UserInput::KeyDown(VK_SHIFT);
             UserInput::Key('X');
             UserInput::KeyUp(VK_SHIFT);
         },
         "A:keydown A:keydown A:char A:keyup A:keyup [+shift+shiftX]"},
        {"typing", [](UserInputTest&) { UserInput::Type(L"a1"); },
         "A:keydown A:char A:keyup A:keydown A:char A:keyup [a1]"},
        {"control down",
         [](UserInputTest&) {
             UserInput::KeyDown(VK_CONTROL);
             UserInput::Key('A');
             UserInput::KeyUp(VK_CONTROL);
         },
         "A:keydown A:keydown A:char A:keyup A:keyup [+ctrl+ctrl\x01]"},
        {"a click on B moves the focus",
         [](UserInputTest& t) {
             UserInput::Click(t.b, POINT{60, 30});
         },
         "B:setcursor P:setcursor B:move B:setcursor P:setcursor B:down A:killfocus B:setfocus B:up "
         "B:capturechanged [@60,30]"},
        {"the wheel goes to the focus window and up to its parent", [](UserInputTest&) { UserInput::Wheel(-240); },
         "B:wheel P:wheel P:vscroll P:vscroll"},
        {"a double click",
         [](UserInputTest& t) {
             UserInput::DoubleClick(t.b, POINT{3, 4});
         },
         "B:setcursor P:setcursor B:move B:setcursor P:setcursor B:down B:up B:capturechanged B:setcursor "
         "P:setcursor B:move B:setcursor P:setcursor B:dblclk B:setcursor P:setcursor B:up [@3,4]"},
        {"a scripted double click pairs its presses however slowly the machine delivers them",
         [](UserInputTest& t) {
             // With a limit of 1 ms and a pause of 5 ms, the two separate clicks count as single
             // ones and each gives a down. DoubleClick must still give a down and then a dblclk
             // under the same limit.
             SetDoubleClickTime(1);
             UserInput::Click(t.b, POINT{3, 4});
             std::this_thread::sleep_for(std::chrono::milliseconds(5));
             UserInput::Click(t.b, POINT{3, 4});
             UserInput::DoubleClick(t.b, POINT{3, 4});
             // Zero restores the system's default double-click time, so the tiny limit does not
             // reach later tests.
             SetDoubleClickTime(0);
         },
         "B:setcursor P:setcursor B:move B:setcursor P:setcursor B:down B:up B:capturechanged "
         "B:setcursor P:setcursor B:move B:setcursor P:setcursor B:down B:up B:capturechanged "
         "B:setcursor P:setcursor B:move B:setcursor P:setcursor B:down B:up B:capturechanged "
         "B:setcursor P:setcursor B:move B:setcursor P:setcursor B:dblclk B:setcursor P:setcursor B:up "
         "[@3,4@3,4@3,4]"},
    };
    for (const Step& step : steps) {
        step.input(*this);
        EXPECT_EQ(Received(), step.received) << step.name;
    }
}

TEST_F(UserInputTest, WheelLinesFollowTheSystemSetting)
{
    SetFocus(a);
    SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, 6, nullptr, 0);
    // Drops the focus messages SetFocus caused, which would otherwise precede the wheel in the
    // result.
    windowClass.Log().Clear();
    UserInput::Wheel(WHEEL_DELTA);
    EXPECT_EQ(Received(), "A:wheel P:wheel P:vscroll P:vscroll");
    EXPECT_EQ(windowClass.Log().Records().size(), 0u);
}

TEST_F(UserInputTest, KeyStateFollowsTheMessagesTaken)
{
    SetFocus(a);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    UserInput::KeyDown(VK_CONTROL);
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    EXPECT_LT(GetAsyncKeyState(VK_CONTROL), 0);
    // Read after the first press, since the low bit flips on a press and not on a release. The
    // second press below must therefore leave the opposite value.
    const SHORT toggled = GetKeyState(VK_CONTROL) & 1;
    UserInput::KeyUp(VK_CONTROL);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    UserInput::Key(VK_CONTROL);
    EXPECT_NE(GetKeyState(VK_CONTROL) & 1, toggled) << "the low bit toggles with each press";
}

TEST_F(UserInputTest, SetCursorShowsTheWaitCursorWhileBusy)
{
    busy = true;
    UserInput::MoveTo(a, POINT{5, 5});
    EXPECT_EQ(wren::CursorName(GetCursor()), L"IDC_WAIT");
    busy = false;
    // Clearing busy does not change the cursor by itself; another pointer move is needed to send a
    // new WM_SETCURSOR.
    UserInput::MoveTo(a, POINT{6, 6});
    EXPECT_EQ(wren::CursorName(GetCursor()), L"IDC_ARROW") << "the class cursor";
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
}

TEST_F(UserInputTest, DisabledChildLetsItsParentTakeTheClick)
{
    EnableWindow(a, FALSE);
    UserInput::Click(a, POINT{5, 5});
    const auto downs = windowClass.Log().Sequence({WM_LBUTTONDOWN});
    ASSERT_EQ(downs.size(), 1u);
    // Mouse input passes over a disabled child and goes to the window beneath it, here the parent.
    EXPECT_EQ(downs[0].first, p);
}

// A hook procedure receives no user pointer, so the test and the callback share these globals.
HWND g_createdSeen = nullptr;
HHOOK g_hook = nullptr;

LRESULT CALLBACK CallWndProcHook(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
    // lParam is read as a CWPSTRUCT only once the code is HC_ACTION. Whatever the code, the call
    // is passed on to the next hook below.
    if (code == HC_ACTION && cwp->message == WM_CREATE) {
        wchar_t name[128];
        GetClassNameW(cwp->hwnd, name, 128);
        if (std::wcscmp(name, L"WrenUiTest") == 0) {
            g_createdSeen = cwp->hwnd;
        }
    }
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

TEST_F(UserInputTest, CallWndProcHookSeesWindowCreation)
{
    g_hook = SetWindowsHookExW(WH_CALLWNDPROC, CallWndProcHook, nullptr, GetCurrentThreadId());
    ASSERT_NE(g_hook, nullptr);
    HWND made = Make(p, WS_CHILD, RECT{0, 0, 10, 10}, 9);
    // WM_CREATE is sent while the window is being created, so the hook has stored the handle
    // before Make returns.
    EXPECT_EQ(g_createdSeen, made);
    EXPECT_TRUE(UnhookWindowsHookEx(g_hook));
    g_createdSeen = nullptr;
    Make(p, WS_CHILD, RECT{0, 0, 10, 10}, 10);
    EXPECT_EQ(g_createdSeen, nullptr) << "unhooked";
    EXPECT_FALSE(UnhookWindowsHookEx(g_hook));
}

TEST_F(UserInputTest, ClipboardCarriesUnicodeText)
{
    ASSERT_TRUE(OpenClipboard(a));
    // Emptying makes the window that opened the clipboard its owner. A stays the owner after B
    // opens it to read, as the last check shows.
    EXPECT_TRUE(EmptyClipboard());
    const std::wstring text = L"25.5 °C";
    // CF_UNICODETEXT must end in a zero character, hence the extra one: 7 characters take 8 units.
    HANDLE block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(block);
    // Once this succeeds the block belongs to the system, so the test neither frees nor changes
    // it.
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, block), block);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr) << "not open";
    ASSERT_TRUE(OpenClipboard(b));
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(GlobalLock(GetClipboardData(CF_UNICODETEXT)))), text);
    EXPECT_EQ(GetClipboardOwner(), a);
    CloseClipboard();
}

}  // namespace
