// Window classes and headless windows: creation, the tree, destruction, text and state.

#include "RuntimeTestSupport.h"
#include "testsupport/HResultChecks.h"

#include "platform/windows/WindowObject.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>

using wren::test::PumpingThread;
using wren::test::TestThread;
using wren::test::TestWindowClass;

namespace {

// Fixture for the window tests. Each test gets its own registration of the class, and Make records
// every handle it returns so that the destructor can remove what the test left behind. The
// destructor body runs before the members are destroyed, so the remaining windows go while
// windowClass still exists.
class Window : public ::testing::Test {
protected:
    Window() : windowClass(L"WrenWindowTest") {}
    ~Window() override
    {
        // The list can hold dead handles: a test may have destroyed a window itself, destroying a
        // parent earlier in this loop takes its children along, and a failed Make stores null.
        // IsWindow filters out all three.
        for (HWND hwnd : windows) {
            if (IsWindow(hwnd)) DestroyWindow(hwnd);
        }
    }
    // A failed creation is recorded as a test failure but does not stop the test, so the caller
    // may get null back. Tests that expect creation to fail call windowClass.Create directly
    // instead.
    HWND Make(HWND parent = nullptr, DWORD style = 0, int id = 0, const wchar_t* text = L"")
    {
        HWND hwnd = windowClass.Create(parent, style, id, text);
        EXPECT_NE(hwnd, nullptr);
        windows.push_back(hwnd);
        return hwnd;
    }
    // Collects all descendants and not just direct children, because EnumChildWindows goes down
    // the tree. The callback must convert to a plain function pointer and so cannot capture; the
    // vector travels through the LPARAM.
    std::vector<HWND> Children(HWND parent)
    {
        std::vector<HWND> out;
        EnumChildWindows(
            parent,
            [](HWND hwnd, LPARAM p) {
                reinterpret_cast<std::vector<HWND>*>(p)->push_back(hwnd);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&out));
        return out;
    }

    TestWindowClass windowClass;
    std::vector<HWND> windows;
};

TEST(WindowClass, RegistrationRulesAndLookupByNameOrAtom)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = L"WrenClassRules";
    const ATOM atom = RegisterClassExW(&wc);
    ASSERT_NE(atom, 0);
    // Class names ignore case, so this spelling collides with the one registered above.
    wc.lpszClassName = L"WRENCLASSRULES";
    EXPECT_EQ(RegisterClassExW(&wc), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    // The name is still a duplicate here, so ERROR_INVALID_PARAMETER also shows that the structure
    // size is checked before the name.
    wc.cbSize = 0;
    EXPECT_EQ(RegisterClassExW(&wc), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    WNDCLASSEXW info{};
    // The lookup returns the class atom itself, not merely a nonzero value, and finds the class by
    // a third spelling of its name.
    EXPECT_EQ(GetClassInfoExW(nullptr, L"wrenclassrules", &info), atom);
    EXPECT_EQ(info.lpfnWndProc, &DefWindowProcW);

    HWND byAtom = CreateWindowExW(0, MAKEINTATOM(atom), L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(byAtom, nullptr);
    wchar_t name[32];
    // The count leaves out the terminator: "WrenClassRules" has 14 characters. The name comes back
    // as it was registered, even though the window was created by atom.
    EXPECT_EQ(GetClassNameW(byAtom, name, 32), 14);
    EXPECT_STREQ(name, L"WrenClassRules");
    // A class cannot be unregistered while a window of it exists. After byAtom is destroyed the
    // same call succeeds once, and a repeat finds no class.
    EXPECT_FALSE(UnregisterClassW(L"WrenClassRules", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
    DestroyWindow(byAtom);
    EXPECT_TRUE(UnregisterClassW(L"WrenClassRules", nullptr));
    EXPECT_FALSE(UnregisterClassW(L"WrenClassRules", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
}

TEST_F(Window, UnknownClassOrParentGivesNullWithError)
{
    EXPECT_EQ(CreateWindowExW(0, L"NoSuchWrenClass", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
    // 0x77 stands for a handle that belongs to no window. The next case differs in its error:
    // WS_CHILD with no parent at all is a top-level window with a child style, not a bad handle.
    EXPECT_EQ(windowClass.Create(reinterpret_cast<HWND>(UINT_PTR{0x77}), WS_CHILD), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(windowClass.Create(nullptr, WS_CHILD), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_TLW_WITH_WSCHILD);
}

TEST_F(Window, CreationSendsItsMessagesInOrderWithTheCreateParameters)
{
    int tag = 0;
    const CREATESTRUCTW* seen = nullptr;
    LPVOID params = nullptr;
    // Returning false leaves the message to the class's usual handling, so creation goes on.
    // lpCreateParams is copied out during WM_CREATE because the CREATESTRUCTW behind lParam is
    // only good while that message is handled.
    windowClass.SetHandler([&](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT*) {
        if (message == WM_CREATE) {
            seen = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            params = seen->lpCreateParams;
        }
        return false;
    });
    // Make has no way to pass an extended style, a position or a create parameter, so the window
    // is created directly and added to the list by hand for cleanup.
    HWND hwnd = CreateWindowExW(WS_EX_TOOLWINDOW, L"WrenWindowTest", L"Title", WS_POPUP, 5, 6, 70, 80, nullptr, nullptr,
                                nullptr, &tag);
    windows.push_back(hwnd);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(params, &tag);
    // WM_SIZE and WM_MOVE come after WM_CREATE. There is no WM_SHOWWINDOW because the style lacks
    // WS_VISIBLE.
    const std::vector<UINT> expected = {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE};
    EXPECT_EQ(windowClass.Log().Messages(hwnd), expected);
    wchar_t text[16];
    EXPECT_EQ(GetWindowTextW(hwnd, text, 16), 5);
    EXPECT_STREQ(text, L"Title") << "DefWindowProc took the text from WM_NCCREATE";
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)), WS_EX_TOOLWINDOW);
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    EXPECT_EQ(rect.left, 5);
    // Window coordinates are on the screen: top 6 plus height 80 gives 86. The client rectangle
    // starts at 0,0, and this popup has no border, so its right edge equals the full width of 70.
    EXPECT_EQ(rect.bottom, 86);
    GetClientRect(hwnd, &rect);
    EXPECT_EQ(rect.right, 70);
}

TEST_F(Window, CreateRefusedByTheProcedureGivesNullAndTearsDown)
{
    // Returning true makes *result the answer to the message. An answer of -1 to WM_CREATE cancels
    // the creation; the half-made window still gets WM_DESTROY and WM_NCDESTROY, but no WM_SIZE or
    // WM_MOVE.
    windowClass.SetHandler([](HWND, UINT message, WPARAM, LPARAM, LRESULT* result) {
        if (message == WM_CREATE) {
            *result = -1;
            return true;
        }
        return false;
    });
    EXPECT_EQ(windowClass.Create(), nullptr);
    const std::vector<UINT> expected = {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY};
    // The caller never receives a handle, so the log is read for all windows of the class rather
    // than for one.
    EXPECT_EQ(windowClass.Log().Messages(), expected);
}

TEST_F(Window, TreeOfChildrenWithIdsParentsAndEnumeration)
{
    HWND dialog = Make(nullptr, WS_POPUP);
    HWND first = Make(dialog, WS_CHILD, 1001);
    HWND second = Make(dialog, WS_CHILD, 1002);
    HWND inner = Make(first, WS_CHILD, 2001);
    // For a window without WS_CHILD the parent argument names an owner. That is why GetParent
    // returns dialog here, while Children and IsChild leave this window out.
    HWND owned = Make(dialog, WS_POPUP);

    EXPECT_EQ(GetParent(first), dialog);
    EXPECT_EQ(GetParent(inner), first);
    EXPECT_EQ(GetParent(dialog), nullptr);
    EXPECT_EQ(GetParent(owned), dialog) << "the owner of a popup";
    EXPECT_EQ(GetWindow(owned, GW_OWNER), dialog);
    EXPECT_EQ(GetDlgItem(dialog, 1002), second);
    EXPECT_EQ(GetDlgItem(dialog, 2001), nullptr) << "only direct children";
    EXPECT_EQ(GetLastError(), ERROR_CONTROL_ID_NOT_FOUND);
    EXPECT_EQ(GetDlgCtrlID(inner), 2001);
    EXPECT_EQ(Children(dialog), (std::vector<HWND>{first, inner, second})) << "depth-first, in creation order";
    EXPECT_TRUE(IsChild(dialog, inner));
    EXPECT_FALSE(IsChild(dialog, owned));
    EXPECT_EQ(GetWindow(dialog, GW_CHILD), first);
    EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
    EXPECT_EQ(GetWindow(second, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetWindow(second, GW_HWNDPREV), first);

    SetDlgItemTextW(dialog, 1002, L"Apply");
    wchar_t text[8];
    EXPECT_EQ(GetDlgItemTextW(dialog, 1002, text, 8), 5u);
    EXPECT_STREQ(text, L"Apply");
}

// Two children exist, so a count of 1 can only come from the callback's FALSE ending the
// enumeration after the first.
TEST_F(Window, EnumerationStopsWhenTheCallbackSaysSo)
{
    HWND parent = Make(nullptr, WS_POPUP);
    Make(parent, WS_CHILD, 1);
    Make(parent, WS_CHILD, 2);
    int calls = 0;
    EnumChildWindows(
        parent,
        [](HWND, LPARAM p) {
            ++*reinterpret_cast<int*>(p);
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&calls));
    EXPECT_EQ(calls, 1);
}

TEST_F(Window, SetParentMovesWindowsAndRefusesCycles)
{
    HWND a = Make(nullptr, WS_POPUP);
    HWND b = Make(nullptr, WS_POPUP);
    HWND child = Make(a, WS_CHILD, 5);
    // SetParent returns the previous parent, so success here is a and not b. The later null result
    // therefore needs GetLastError to tell a refusal from a window that had no parent.
    EXPECT_EQ(SetParent(child, b), a);
    EXPECT_EQ(GetParent(child), b);
    EXPECT_TRUE(Children(a).empty());
    EXPECT_EQ(SetParent(b, child), nullptr) << "b would become its own descendant";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetParent(b), nullptr);
}

// Owned windows are finished first, with both of their messages. Then WM_DESTROY goes down the
// tree, parent before child and siblings in creation order, and WM_NCDESTROY follows in exactly
// the reverse order, so that a parent outlives everything below it.
TEST_F(Window, DestroySendsDestroyTopDownAndNcDestroyBottomUp)
{
    HWND parent = Make(nullptr, WS_POPUP);
    HWND child = Make(parent, WS_CHILD, 1);
    HWND grandchild = Make(child, WS_CHILD, 2);
    HWND sibling = Make(parent, WS_CHILD, 3);
    HWND owned = Make(parent, WS_POPUP);
    windowClass.Log().Clear();
    ASSERT_TRUE(DestroyWindow(parent));
    using Step = std::pair<HWND, UINT>;
    const std::vector<Step> expected = {{owned, WM_DESTROY},     {owned, WM_NCDESTROY},      {parent, WM_DESTROY},
                                        {child, WM_DESTROY},     {grandchild, WM_DESTROY},   {sibling, WM_DESTROY},
                                        {sibling, WM_NCDESTROY}, {grandchild, WM_NCDESTROY}, {child, WM_NCDESTROY},
                                        {parent, WM_NCDESTROY}};
    EXPECT_EQ(windowClass.Log().Sequence({WM_DESTROY, WM_NCDESTROY}), expected);
    for (HWND hwnd : {parent, child, grandchild, sibling, owned}) {
        EXPECT_FALSE(IsWindow(hwnd));
    }
    // The handle is dead after the first call, so a second destroy fails instead of sending the
    // messages again.
    EXPECT_FALSE(DestroyWindow(parent));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(Window, WindowsAreValidDuringTheirDestroyMessages)
{
    HWND parent = Make(nullptr, WS_POPUP);
    HWND child = Make(parent, WS_CHILD, 1);
    bool childValidInParentDestroy = false;
    bool parentValidInNcDestroy = false;
    windowClass.SetHandler([&](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT*) {
        // The parent hears WM_DESTROY before its children do, so a procedure can still reach its
        // child windows at that point, for instance to read their contents.
        if (message == WM_DESTROY && hwnd == parent) childValidInParentDestroy = IsWindow(child) != FALSE;
        if (message == WM_NCDESTROY && hwnd == parent) parentValidInNcDestroy = IsWindow(parent) != FALSE;
        // The window is already being destroyed when it makes this call. If the nested call
        // started a second teardown, the count of WM_NCDESTROY below would exceed 2, one for the
        // parent and one for the child.
        if (message == WM_DESTROY && hwnd == child) DestroyWindow(child);  // nested: ignored
        return false;
    });
    EXPECT_TRUE(DestroyWindow(parent));
    EXPECT_TRUE(childValidInParentDestroy);
    EXPECT_TRUE(parentValidInNcDestroy);
    EXPECT_EQ(windowClass.Log().Sequence({WM_NCDESTROY}).size(), 2u) << "each window gets one WM_NCDESTROY";
}

TEST_F(Window, OnlyTheOwnerThreadDestroysAWindow)
{
    HWND hwnd = Make(nullptr, WS_POPUP);
    BOOL destroyed = TRUE;
    DWORD error = 0;
    TestThread([&] {
        destroyed = DestroyWindow(hwnd);
        // The last error is kept per thread, so it has to be read on the thread that made the
        // failing call. Join then makes both results visible to the test thread.
        error = GetLastError();
    }).Join();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(error, ERROR_ACCESS_DENIED);
    EXPECT_TRUE(IsWindow(hwnd));
}

TEST_F(Window, CloseDestroysByDefault)
{
    HWND hwnd = Make(nullptr, WS_POPUP);
    // No handler is set, so WM_CLOSE reaches the default processing, which destroys the window
    // before SendMessageW returns.
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(Window, TextIsSetReadAndTruncatedLikeWindows)
{
    HWND hwnd = Make(nullptr, WS_POPUP, 0, L"start");
    EXPECT_EQ(GetWindowTextLengthW(hwnd), 5);
    ASSERT_TRUE(SetWindowTextW(hwnd, L"Device Disconnected"));
    wchar_t small[7];
    // The buffer size counts the terminator: 7 places hold 6 characters and the zero, which cuts
    // "Device Disconnected" to "Device".
    EXPECT_EQ(GetWindowTextW(hwnd, small, 7), 6);
    EXPECT_STREQ(small, L"Device");
    EXPECT_EQ(GetWindowTextW(hwnd, small, 0), 0);
    // A null text is accepted and clears the window's text.
    ASSERT_TRUE(SetWindowTextW(hwnd, nullptr));
    EXPECT_EQ(GetWindowTextLengthW(hwnd), 0);
    SetWindowTextW(hwnd, L"other thread");
    std::wstring seen;
    // Reading from another thread yields the stored text without involving the window's procedure,
    // so it would work even if the owner thread were not pumping messages.
    TestThread([&] {
        wchar_t buffer[32];
        GetWindowTextW(hwnd, buffer, 32);
        seen = buffer;
    }).Join();
    EXPECT_EQ(seen, L"other thread");
    // The second argument lists messages to leave out of the result; it is not a list of those
    // wanted. The single WM_GETTEXT left is from the read into the 7-character buffer.
    const std::vector<UINT> sent = windowClass.Log().Messages(hwnd, {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE});
    EXPECT_EQ(std::count(sent.begin(), sent.end(), WM_GETTEXT), 1) << "an empty buffer and the other thread send none";
}

TEST_F(Window, ShowAndEnableReportThePreviousStateAndNotifyOnlyOnChange)
{
    HWND parent = Make(nullptr, WS_POPUP);
    HWND child = Make(parent, WS_CHILD | WS_VISIBLE, 1);
    EXPECT_FALSE(IsWindowVisible(child)) << "its parent is hidden";
    // ShowWindow returns whether the window was visible before the call, not whether it succeeded.
    // Here the parent was hidden, so the answer is FALSE; the SW_SHOWNORMAL that follows finds it
    // shown and answers TRUE.
    EXPECT_FALSE(ShowWindow(parent, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_TRUE(ShowWindow(parent, SW_SHOWNORMAL));
    EXPECT_TRUE(ShowWindow(child, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(child));
    const auto shows = windowClass.Log().Sequence({WM_SHOWWINDOW});
    // Three messages: the child's creation with WS_VISIBLE, the first show of the parent and the
    // hiding of the child. The second show of the parent changes nothing and adds none.
    ASSERT_EQ(shows.size(), 3u);
    EXPECT_EQ(shows[0].first, child) << "created visible";
    EXPECT_EQ(shows[1].first, parent);
    EXPECT_EQ(shows[2].first, child);

    EXPECT_TRUE(IsWindowEnabled(child));
    // EnableWindow returns whether the window was disabled before. The three calls give FALSE,
    // TRUE, TRUE, and only the first and last change the state, hence 2 WM_ENABLE messages.
    EXPECT_FALSE(EnableWindow(child, FALSE));
    EXPECT_FALSE(IsWindowEnabled(child));
    EXPECT_TRUE(EnableWindow(child, FALSE));
    EXPECT_TRUE(EnableWindow(child, TRUE));
    const auto enables = windowClass.Log().Records();
    EXPECT_EQ(std::count_if(enables.begin(), enables.end(), [](const auto& r) { return r.message == WM_ENABLE; }), 2);
}

TEST_F(Window, WindowLongsHoldIdUserDataStyleAndExtraBytes)
{
    HWND hwnd = Make(nullptr, WS_POPUP);
    // SetWindowLongPtrW returns the previous value, and 0 is also its failure result. Clearing the
    // error first is the only way to tell the two apart.
    SetLastError(0);
    EXPECT_EQ(SetWindowLongPtrW(hwnd, GWLP_USERDATA, 1234), 0);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "a previous value of 0 is no failure";
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 1234);
    // Offsets from 0 up address the class's extra bytes. This is the second LONG_PTR slot; the
    // next offset, two slots in, already lies past the end and is refused.
    EXPECT_EQ(SetWindowLongPtrW(hwnd, sizeof(LONG_PTR), 77), 0);
    EXPECT_EQ(GetWindowLongPtrW(hwnd, sizeof(LONG_PTR)), 77);
    EXPECT_EQ(GetWindowLongPtrW(hwnd, 2 * sizeof(LONG_PTR)), 0) << "past the class's extra bytes";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
    // The enabled state is part of the style, so writing WS_DISABLED through GWL_STYLE is enough
    // to disable the window.
    SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_DISABLED));
    EXPECT_FALSE(IsWindowEnabled(hwnd));
    EXPECT_EQ(GetWindowLongPtrW(reinterpret_cast<HWND>(UINT_PTR{0x40}), GWLP_USERDATA), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

// A window procedure has no place for a context of its own, so the replaced procedure is kept in a
// global. It must be set before Subclass forwards a message.
WNDPROC g_previous = nullptr;
// Answers WM_APP + 1 by itself and passes everything else to the replaced procedure. It stays
// installed after the test, so the fixture's destroy messages take this path too.
LRESULT CALLBACK Subclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP + 1) {
        return 500;
    }
    return CallWindowProcW(g_previous, hwnd, message, wParam, lParam);
}

TEST_F(Window, SubclassingReplacesTheProcedureAndChainsToTheOldOne)
{
    HWND hwnd = Make(nullptr, WS_POPUP);
    g_previous =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Subclass)));
    ASSERT_NE(g_previous, nullptr);
    EXPECT_EQ(SendMessageW(hwnd, WM_APP + 1, 0, 0), 500);
    windowClass.Log().Clear();
    SendMessageW(hwnd, WM_APP + 2, 0, 0);
    // The class's own procedure writes the log, so finding WM_APP + 2 there proves that Subclass
    // passed it on.
    EXPECT_EQ(windowClass.Log().Messages(hwnd), std::vector<UINT>{WM_APP + 2});
    LONG_PTR result = 1;
    DWORD error = 0;
    TestThread([&] {
        result = SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcW));
        error = GetLastError();
    }).Join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(error, ERROR_ACCESS_DENIED) << "another thread cannot subclass the window";
}

TEST_F(Window, MessageOnlyWindowsAreNotEnumeratedButReceiveMessages)
{
    // With HWND_MESSAGE as parent the window belongs to no visible tree: it has no parent to
    // report and EnumThreadWindows skips it, yet posted messages are still delivered to it.
    HWND hidden = Make(HWND_MESSAGE);
    HWND top = Make(nullptr, WS_POPUP);
    EXPECT_EQ(GetParent(hidden), nullptr);
    std::vector<HWND> seen;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM p) {
            reinterpret_cast<std::vector<HWND>*>(p)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&seen));
    EXPECT_EQ(seen, std::vector<HWND>{top});
    EXPECT_TRUE(wren::GetWindowObject(hidden)->IsMessageOnly());
    PostMessageW(hidden, WM_APP + 3, 0, 0);
    EXPECT_EQ(wren::PumpPendingMessages(), 1u);
    EXPECT_EQ(windowClass.Log().Messages(hidden).back(), WM_APP + 3u);
}

// Showing and hiding in Windows' order: a window created with WS_VISIBLE is shown after WM_CREATE,
// WM_SIZE, WM_MOVE and its parent's WM_PARENTNOTIFY as ShowWindow shows it; ShowWindow sends
// WM_SHOWWINDOW and then the change of position carrying SWP_SHOWWINDOW or SWP_HIDEWINDOW, within
// which a top-level window is activated and takes the focus; SetWindowPos shows and hides without
// WM_SHOWWINDOW; what changes nothing sends nothing.
TEST_F(Window, ShowingSendsWindowsOrderOfMessages)
{
    HWND parent = nullptr;
    HWND window = nullptr;
    std::vector<std::string> seen;
    windowClass.SetHandler([&](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT*) {
        // While a window is being created its handle has not yet been returned, so window is still
        // null and its messages get no prefix. Anything from a window that is neither the row's
        // parent nor its subject shows up as "other " and fails the comparison.
        const std::string who = hwnd == parent ? "parent " : hwnd == window || window == nullptr ? "" : "other ";
        auto shown = [&] {
            const UINT flags = reinterpret_cast<const WINDOWPOS*>(lParam)->flags;
            return std::string(flags & SWP_SHOWWINDOW ? " show" : "") + (flags & SWP_HIDEWINDOW ? " hide" : "");
        };
        switch (message) {
        case WM_CREATE: seen.push_back(who + "create"); break;
        case WM_SIZE: seen.push_back(who + "size"); break;
        case WM_MOVE: seen.push_back(who + "move"); break;
        case WM_PARENTNOTIFY:
            // The low word of wParam is the event and the high word the child's id, so creating
            // the child with id 7 gives "parentnotify create 7".
            seen.push_back(who + "parentnotify " + (LOWORD(wParam) == WM_CREATE ? "create " : "? ") +
                           std::to_string(HIWORD(wParam)));
            break;
        case WM_SHOWWINDOW: seen.push_back(who + "showwindow " + std::to_string(wParam)); break;
        case WM_WINDOWPOSCHANGING: seen.push_back(who + "changing" + shown()); break;
        case WM_WINDOWPOSCHANGED: seen.push_back(who + "changed" + shown()); break;
        case WM_NCACTIVATE: seen.push_back(who + "ncactivate " + std::to_string(wParam)); break;
        case WM_ACTIVATE: seen.push_back(who + "activate " + std::to_string(LOWORD(wParam))); break;
        case WM_SETFOCUS: seen.push_back(who + "setfocus"); break;
        default: break;
        }
        return false;
    });
    // One case: act runs on a window prepared from style, and expected lists only what is sent
    // while act runs.
    struct Row {
        const char* name;
        DWORD style;  // of the window made before the action (0: the action makes it)
        std::function<void(HWND)> act;
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        {"child created visible",
         0,
         [&](HWND) { window = Make(parent, WS_CHILD | WS_VISIBLE, 7); },
         {"create", "size", "move", "parent parentnotify create 7", "showwindow 1", "changing show", "changed show"}},
        {"child created visible without parent notification",
         0,
         [&](HWND) {
             // Make cannot pass an extended style, so this row creates its child directly. For a
             // child window the menu argument carries the id, here 8.
             window = CreateWindowExW(WS_EX_NOPARENTNOTIFY, windowClass.Name(), L"", WS_CHILD | WS_VISIBLE, 0, 0, 10,
                                      10, parent, reinterpret_cast<HMENU>(8), nullptr, nullptr);
             windows.push_back(window);
         },
         {"create", "size", "move", "showwindow 1", "changing show", "changed show"}},
        {"child created hidden",
         0,
         [&](HWND) { window = Make(parent, WS_CHILD, 9); },
         {"create", "size", "move", "parent parentnotify create 9"}},
        {"top-level window created visible",
         0,
         [&](HWND) { window = Make(nullptr, WS_POPUP | WS_VISIBLE); },
         {"create", "size", "move", "showwindow 1", "changing show", "ncactivate 1", "activate 1", "setfocus",
          "changed show"}},
        {"ShowWindow SW_SHOW",
         WS_POPUP,
         [](HWND w) { ShowWindow(w, SW_SHOW); },
         {"showwindow 1", "changing show", "ncactivate 1", "activate 1", "setfocus", "changed show"}},
        {"ShowWindow SW_SHOWNA",
         WS_POPUP,
         [](HWND w) { ShowWindow(w, SW_SHOWNA); },
         {"showwindow 1", "changing show", "changed show"}},
        {"ShowWindow SW_HIDE",
         WS_POPUP | WS_VISIBLE,
         [](HWND w) { ShowWindow(w, SW_HIDE); },
         {"showwindow 0", "changing hide", "changed hide"}},
        {"ShowWindow SW_SHOWNA when shown", WS_POPUP | WS_VISIBLE, [](HWND w) { ShowWindow(w, SW_SHOWNA); }, {}},
        {"SetWindowPos SWP_SHOWWINDOW",
         WS_POPUP,
         [](HWND w) { SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW); },
         {"changing show", "ncactivate 1", "activate 1", "setfocus", "changed show"}},
        {"SetWindowPos SWP_SHOWWINDOW | SWP_NOACTIVATE",
         WS_POPUP,
         [](HWND w) {
             SetWindowPos(w, nullptr, 0, 0, 0, 0,
                          SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
         },
         {"changing show", "changed show"}},
        {"SetWindowPos SWP_HIDEWINDOW",
         WS_POPUP | WS_VISIBLE,
         [](HWND w) {
             SetWindowPos(w, nullptr, 0, 0, 0, 0,
                          SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
         },
         {"changing hide", "changed hide"}},
        {"SetWindowPos SWP_SHOWWINDOW when shown",
         WS_POPUP | WS_VISIBLE,
         [](HWND w) {
             SetWindowPos(w, nullptr, 0, 0, 0, 0,
                          SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
         },
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Without this, a window activated by an earlier row would still be active, and activating
        // the next one would add its deactivation messages to this row's list.
        SetActiveWindow(nullptr);
        parent = Make(nullptr, WS_POPUP);
        window = nullptr;
        HWND made = nullptr;
        if (row.style != 0) {
            // WS_VISIBLE is taken out and the window shown with SW_SHOWNA afterwards, because
            // creating it visible would activate it. The rows that start from a shown window thus
            // start from an inactive one, and hiding it sends no activation messages.
            made = CreateWindowExW(0, windowClass.Name(), L"", row.style & ~WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                                   nullptr, nullptr);
            windows.push_back(made);
            if (row.style & WS_VISIBLE) ShowWindow(made, SW_SHOWNA);
            window = made;
        }
        // Drops the messages from creating the parent and preparing the window, so that only those
        // of the action are compared.
        seen.clear();
        row.act(made);
        EXPECT_EQ(seen, row.expected);
    }
    // The handler refers to locals of this test, but the fixture destroys the remaining windows
    // after those locals are gone. Removing it keeps their destroy messages from reaching it.
    windowClass.SetHandler(nullptr);
}

TEST_F(Window, PropertiesAndThreadProcessIds)
{
    HWND hwnd = Make(nullptr, WS_POPUP);
    int value = 0;
    EXPECT_TRUE(SetPropW(hwnd, L"Wren.Page", &value));
    // Property names ignore case. The value is returned as the pointer that was stored, and
    // RemovePropW hands it back while deleting the entry.
    EXPECT_EQ(GetPropW(hwnd, L"wren.page"), &value);
    EXPECT_EQ(RemovePropW(hwnd, L"Wren.Page"), &value);
    EXPECT_EQ(GetPropW(hwnd, L"Wren.Page"), nullptr);
    DWORD process = 0;
    EXPECT_EQ(GetWindowThreadProcessId(hwnd, &process), GetCurrentThreadId());
    EXPECT_EQ(process, GetCurrentProcessId());
}

TEST_F(Window, MovingAndSizingReportTheChanges)
{
    HWND hwnd = Make(nullptr, WS_POPUP);
    windowClass.Log().Clear();
    MoveWindow(hwnd, 10, 20, 100, 50, TRUE);  // same size as created
    EXPECT_EQ(windowClass.Log().Messages(hwnd),
              (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE}));
    windowClass.Log().Clear();
    // SWP_NOMOVE makes the 0,0 position ignored, so the left edge stays at 10 and the right edge
    // becomes 10 + 300 = 310. SWP_NOACTIVATE keeps activation messages out of the exact list
    // below.
    SetWindowPos(hwnd, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    EXPECT_EQ(windowClass.Log().Messages(hwnd), (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE}))
        << "shown within the change of position, without WM_SHOWWINDOW";
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.right, 310);
    EXPECT_TRUE(IsWindowVisible(hwnd));
}

// Records the thread on which it is destroyed, so a test learns both whether and where the data
// was released; 0 means not yet. The value is atomic because the release may happen on another
// thread, and it must outlive the object because only a reference is held.
struct PageData : wren::WindowExtension {
    explicit PageData(std::atomic<DWORD>& releasedOn) : releasedOn(releasedOn) {}
    ~PageData() override { releasedOn = GetCurrentThreadId(); }
    std::atomic<DWORD>& releasedOn;
};

TEST_F(Window, ExtensionsLiveUntilTheWindowIsDestroyed)
{
    // The address of key identifies the extension, so setting and reading must use the same
    // variable.
    static const int key = 0;
    std::atomic<DWORD> releasedOn{0};
    HWND hwnd = Make(nullptr, WS_POPUP);
    // The object remains usable after DestroyWindow, which lets the test question it about the
    // destroyed window. A new lookup by handle finds nothing by then.
    auto object = wren::GetWindowObject(hwnd);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->ThreadId(), GetCurrentThreadId());
    EXPECT_EQ(object->ClassName(), L"WrenWindowTest");
    EXPECT_TRUE(object->SetExtension(&key, std::make_shared<PageData>(releasedOn)));
    EXPECT_TRUE(object->Extension<PageData>(&key));
    DestroyWindow(hwnd);
    EXPECT_EQ(releasedOn.load(), GetCurrentThreadId());
    EXPECT_TRUE(object->IsDestroyed());
    EXPECT_FALSE(object->GetExtension(&key));
    // A destroyed window takes no new extension. The refused PageData also writes releasedOn when
    // it goes, which is why the release is checked before this call.
    EXPECT_FALSE(object->SetExtension(&key, std::make_shared<PageData>(releasedOn)));
    EXPECT_EQ(wren::GetWindowObject(hwnd), nullptr);
}

TEST_F(Window, WindowsOfAnEndedThreadAreGoneAndTheirDataReleasedThere)
{
    static const int key = 0;
    std::atomic<DWORD> releasedOn{0};
    HWND parent = nullptr, child = nullptr;
    // These windows are created without Make, so the fixture does not know them and the end of the
    // thread alone has to remove them.
    TestThread worker([&] {
        parent = windowClass.Create(nullptr, WS_POPUP);
        child = windowClass.Create(parent, WS_CHILD, 1);
        wren::GetWindowObject(child)->SetExtension(&key, std::make_shared<PageData>(releasedOn));
    });
    worker.Join();
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
    // The data is released on the worker itself before Join returns, although no destroy message
    // was sent for either window.
    EXPECT_EQ(releasedOn.load(), worker.Id());
    EXPECT_TRUE(windowClass.Log().Sequence({WM_DESTROY, WM_NCDESTROY}).empty())
        << "an ended thread cannot run window procedures";
}

TEST_F(Window, ChildOfAnotherThreadIsDestroyedOnItsOwnThread)
{
    HWND parent = Make(nullptr, WS_POPUP);
    HWND child = nullptr;
    PumpingThread other;
    // Run returns after the function has finished on the other thread, so child is set when the
    // next line reads it.
    other.Run([&] { child = windowClass.Create(parent, WS_CHILD, 9); });
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetDlgItem(parent, 9), child);
    DestroyWindow(parent);
    other.Run([] {});  // the destruction was posted to the child's thread before this
    EXPECT_FALSE(IsWindow(child));
    const auto records = windowClass.Log().Records();
    const auto childDestroy = std::find_if(records.begin(), records.end(),
                                           [&](const auto& r) { return r.hwnd == child && r.message == WM_DESTROY; });
    ASSERT_NE(childDestroy, records.end());
    // The window's procedure must run on the thread that created the window, so DestroyWindow on
    // the parent passes the child's destruction to that thread instead of calling the procedure
    // here.
    EXPECT_EQ(childDestroy->threadId, other.Id());
}

// Destruction crosses threads twice: from the parent here to the child on the other thread, then
// back here for the grandchild. Both waiting steps are needed in this order, since the
// grandchild's turn comes only after the child's.
TEST_F(Window, WindowBelowAChildOfAnotherThreadIsStillDestroyed)
{
    HWND parent = Make(nullptr, WS_POPUP);
    HWND child = nullptr;
    PumpingThread other;
    other.Run([&] { child = windowClass.Create(parent, WS_CHILD, 9); });
    HWND grandchild = Make(child, WS_CHILD, 10);  // this thread's window below the other thread's
    DestroyWindow(parent);
    other.Run([] {});             // the other thread destroys its child, which hands the grandchild back
    wren::PumpPendingMessages();  // ... to this thread
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(grandchild));
}

TEST_F(Window, ThreadsNotStartedByThePlatformCleanUpToo)
{
    static const int key = 0;
    std::atomic<DWORD> releasedOn{0};
    HWND hwnd = nullptr;
    DWORD threadId = 0;
    // A plain std::thread brings no helper that could clean up, so the exit of the thread itself
    // must trigger it. The thread's id is stored from inside because std::thread does not offer it
    // as a DWORD.
    std::thread([&] {
        threadId = GetCurrentThreadId();
        hwnd = windowClass.Create(nullptr, WS_POPUP);
        wren::GetWindowObject(hwnd)->SetExtension(&key, std::make_shared<PageData>(releasedOn));
    }).join();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(releasedOn.load(), threadId);
    EXPECT_FALSE(PostThreadMessageW(threadId, WM_APP, 0, 0)) << "its queue is gone";
}

}  // namespace
