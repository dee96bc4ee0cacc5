// CWnd: message maps with chaining and reflection, creation and subclassing, the handle maps
// (also across threads), PreTranslateMessage, CreateControl through the container's factory.

#include "platform/tests/MfcTestSupport.h"
#include "platform/tests/RuntimeTestSupport.h"
#include "platform/tests/UiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace {

using wren::test::EventLog;

// Both Panel's and HiddenFrame's maps take this number; Panel answers it with twice wParam,
// HiddenFrame counts it.
constexpr UINT kPrivateMessage = WM_APP + 7;
constexpr int kTabId = 300;
constexpr int kStaticId = 301;
// The system hands out this number at run time, so it cannot be a constant like kPrivateMessage,
// and its map entry is ON_REGISTERED_MESSAGE instead of ON_MESSAGE.
UINT g_registeredMessage = RegisterWindowMessageW(L"WrenMfcTestRegistered");

// A tab control that draws its items itself and refuses tab changes while busy.
class OwnerTab : public CTabCtrl {
public:
    explicit OwnerTab(EventLog& log) : m_log(log) {}
    bool busy = false;

    void DrawItem(LPDRAWITEMSTRUCT item) override { m_log.Add("tab:drawitem " + std::to_string(item->itemID)); }

protected:
    // The two TRUE values mean different things: *result is the answer to the sender of the
    // notification, where TRUE refuses the tab change, and the return value tells the message map
    // that the notification is done with and must not go on to the parent.
    afx_msg BOOL OnSelChanging(NMHDR*, LRESULT* result)
    {
        m_log.Add("tab:selchanging");
        *result = busy ? TRUE : FALSE;
        return busy ? TRUE : FALSE;
    }
    DECLARE_MESSAGE_MAP()

private:
    EventLog& m_log;
};

// The _EX form is needed because its handler returns whether it has finished with the
// notification; that return value decides if the parent's map is tried too.
BEGIN_MESSAGE_MAP(OwnerTab, CTabCtrl)
    ON_NOTIFY_REFLECT_EX(TCN_SELCHANGING, &OwnerTab::OnSelChanging)
END_MESSAGE_MAP()

// A label that colours itself, or leaves the colour to its parent.
class ColouredLabel : public CWnd {
public:
    HBRUSH brush = nullptr;

protected:
    // A null brush counts as no answer, so the request goes on to the default colouring.
    afx_msg HBRUSH CtlColor(CDC*, UINT) { return brush; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ColouredLabel, CWnd)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

class Panel : public CWnd {
public:
    explicit Panel(EventLog& log) : m_log(log) {}
    HBRUSH parentBrush = nullptr;

protected:
    // The base's result is passed on because -1 from WM_CREATE would make the creation fail.
    afx_msg int OnCreate(LPCREATESTRUCT create)
    {
        m_log.Add("panel:create");
        return CWnd::OnCreate(create);
    }
    afx_msg void OnCommand100() { m_log.Add("panel:command 100"); }
    afx_msg void OnClicked101() { m_log.Add("panel:clicked 101"); }
    // The 5 is neither 0 nor TRUE, so a sender that gets it back knows that it came from this
    // handler.
    afx_msg void OnClick102(NMHDR* header, LRESULT* result)
    {
        m_log.Add("panel:nm_click " + std::to_string(header->idFrom));
        *result = 5;
    }
    afx_msg void OnSelChanging(NMHDR*, LRESULT* result)
    {
        m_log.Add("panel:selchanging");
        *result = 0;
    }
    afx_msg LRESULT OnPrivate(WPARAM wParam, LPARAM) { return static_cast<LRESULT>(wParam) * 2; }
    afx_msg LRESULT OnRegistered(WPARAM, LPARAM lParam) { return lParam + 1; }
    // Only a request about the panel itself gets parentBrush. One about a child goes to
    // CWnd::OnCtlColor, which gives the child the chance to answer through its own CtlColor;
    // returning a brush here for children would keep the label from being asked.
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT kind)
    {
        return window == this ? parentBrush : CWnd::OnCtlColor(dc, window, kind);
    }
    // Only logs and does not delete the object, so a Panel may be a fixture member, and one made
    // with new has to be deleted by its test.
    void PostNcDestroy() override { m_log.Add("panel:postncdestroy"); }
    void PreSubclassWindow() override { m_log.Add("panel:presubclass"); }
    DECLARE_MESSAGE_MAP()

    EventLog& m_log;
};

BEGIN_MESSAGE_MAP(Panel, CWnd)
    ON_WM_CREATE()
    ON_COMMAND(100, &Panel::OnCommand100)
    ON_BN_CLICKED(101, &Panel::OnClicked101)
    ON_NOTIFY(NM_CLICK, 102, &Panel::OnClick102)
    ON_NOTIFY(TCN_SELCHANGING, kTabId, &Panel::OnSelChanging)
    ON_MESSAGE(kPrivateMessage, &Panel::OnPrivate)
    ON_REGISTERED_MESSAGE(g_registeredMessage, &Panel::OnRegistered)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

// Overrides one command of its base; the others reach the base's map.
class DerivedPanel : public Panel {
public:
    using Panel::Panel;

protected:
    afx_msg void OnOwnCommand100() { m_log.Add("derived:command 100"); }
    DECLARE_MESSAGE_MAP()
};

// Naming Panel as the base chains the maps: an entry not found here is looked up in Panel's map,
// then in CWnd's. Id 100 is in both, and the search ends at the first match, so
// Panel::OnCommand100 does not run for a DerivedPanel.
BEGIN_MESSAGE_MAP(DerivedPanel, Panel)
    ON_COMMAND(100, &DerivedPanel::OnOwnCommand100)
END_MESSAGE_MAP()

class MfcWndTest : public wren::test::UiFixture {
protected:
    // The panel comes first because the tab and the label need its window as their parent.
    // Failures are reported with EXPECT, as googletest's ASSERT macros return from the function
    // and cannot be used in a constructor.
    MfcWndTest()
    {
        wren::test::EnsureTestControls();
        EXPECT_TRUE(panel.CreateEx(0, nullptr, L"Panel", WS_POPUP | WS_VISIBLE, CRect(10, 10, 310, 210), nullptr, 0));
        EXPECT_TRUE(tab.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 30), &panel, kTabId));
        EXPECT_TRUE(label.Create(nullptr, L"label", WS_CHILD | WS_VISIBLE, CRect(0, 40, 100, 60), &panel, kStaticId));
    }
    // Destroying the panel's window takes its child windows with it, while the member objects for
    // them are still alive. The temporary wrappers are then dropped so that none is carried into
    // the next test.
    ~MfcWndTest() override
    {
        if (panel.m_hWnd != nullptr) {
            panel.DestroyWindow();
        }
        CWnd::DeleteTempMap();
    }

    // The header may live on the stack because SendMessage returns only after the handlers have
    // run. The control's handle in it names the window to reflect to, and the id selects the
    // ON_NOTIFY entry.
    LRESULT Notify(HWND from, UINT_PTR id, UINT code)
    {
        NMHDR header{from, id, code};
        return panel.SendMessage(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&header));
    }

    // Declared before the windows that keep a reference to it, so it is built before them and
    // destroyed after them.
    EventLog log;
    DerivedPanel panel{log};
    OwnerTab tab{log};
    ColouredLabel label;
};

TEST_F(MfcWndTest, MessagesReachTheirEntriesDerivedClassFirst)
{
    HWND button = CreateWindowExW(0, L"Button", L"b", WS_CHILD, 0, 70, 40, 20, panel.m_hWnd,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(101)), nullptr, nullptr);
    ASSERT_NE(button, nullptr);
    // Empties the log of the events from the panel's creation in the fixture.
    log.Take();
    struct Case {
        const char* what;
        std::function<LRESULT()> send;
        std::vector<std::string> events;
        LRESULT result;
    };
    // A handled command answers 1 and an unhandled one 0. The private and the registered message
    // log nothing, so they are recognised by their results alone: 21 * 2 = 42 and 9 + 1 = 10.
    const std::vector<Case> cases = {
        {"menu command, overridden by the derived class",
         [&] { return panel.SendMessage(WM_COMMAND, 100, 0); },
         {"derived:command 100"},
         1},
        {"button click through the base's map",
         [&] { return panel.SendMessage(WM_COMMAND, MAKEWPARAM(101, BN_CLICKED), reinterpret_cast<LPARAM>(button)); },
         {"panel:clicked 101"},
         1},
        {"another notification of the button is not the click's",
         [&] { return panel.SendMessage(WM_COMMAND, MAKEWPARAM(101, BN_SETFOCUS), reinterpret_cast<LPARAM>(button)); },
         {},
         0},
        {"notification with its result", [&] { return Notify(button, 102, NM_CLICK); }, {"panel:nm_click 102"}, 5},
        {"notification of another id", [&] { return Notify(button, 103, NM_CLICK); }, {}, 0},
        {"message by number", [&] { return panel.SendMessage(kPrivateMessage, 21, 0); }, {}, 42},
        {"registered message", [&] { return panel.SendMessage(g_registeredMessage, 0, 9); }, {}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.send(), c.result);
        EXPECT_EQ(log.Take(), c.events);
    }
}

TEST_F(MfcWndTest, ControlSeesWhatItsParentReflects)
{
    log.Take();
    // Owner drawing reaches the subclassed tab control's DrawItem, not the parent.
    DRAWITEMSTRUCT draw{ODT_TAB, kTabId, 2, ODA_DRAWENTIRE, 0, tab.m_hWnd, nullptr, {}, 0};
    EXPECT_EQ(panel.SendMessage(WM_DRAWITEM, kTabId, reinterpret_cast<LPARAM>(&draw)), TRUE);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"tab:drawitem 2"}));

    // A reflected notification that the control handles stops there; one it lets pass reaches the
    // parent's map too.
    tab.busy = true;
    // Had the notification gone on to the panel, its handler would have logged and overwritten the
    // answer with 0.
    EXPECT_EQ(Notify(tab.m_hWnd, kTabId, TCN_SELCHANGING), TRUE);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"tab:selchanging"}));
    tab.busy = false;
    EXPECT_EQ(Notify(tab.m_hWnd, kTabId, TCN_SELCHANGING), 0);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"tab:selchanging", "panel:selchanging"}));

    // A colour request: the parent's handler colours itself and leaves its controls to the standard
    // handling, where the label's own brush wins; without one the default colouring applies.
    CBrush own(RGB(1, 2, 3));
    CBrush parents(RGB(4, 5, 6));
    panel.parentBrush = parents;
    label.brush = own;
    const auto labelParam = reinterpret_cast<LPARAM>(label.m_hWnd);
    // The panel's handler sees the label, not itself, and defers to CWnd::OnCtlColor, which asks
    // the label and gets its brush. The next request names the panel itself, so parentBrush is
    // returned directly.
    EXPECT_EQ(panel.SendMessage(WM_CTLCOLORSTATIC, 0, labelParam), reinterpret_cast<LRESULT>(static_cast<HBRUSH>(own)));
    EXPECT_EQ(panel.SendMessage(WM_CTLCOLORDLG, 0, reinterpret_cast<LPARAM>(panel.m_hWnd)),
              reinterpret_cast<LRESULT>(static_cast<HBRUSH>(parents)));
    label.brush = nullptr;
    EXPECT_EQ(panel.SendMessage(WM_CTLCOLORSTATIC, 0, labelParam),
              DefWindowProcW(panel.m_hWnd, WM_CTLCOLORSTATIC, 0, labelParam));
}

TEST_F(MfcWndTest, CreationAttachesBeforeCreateAndDestructionDetaches)
{
    // A log of its own keeps these events apart from those of the fixture's panel.
    EventLog own;
    auto* created = new Panel(own);
    ASSERT_TRUE(created->CreateEx(0, nullptr, L"second", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    // Kept in a local because the object's m_hWnd is null once the window is destroyed.
    HWND hwnd = created->m_hWnd;
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), created);
    // The object is attached before WM_CREATE arrives; otherwise Panel::OnCreate could not have
    // been reached.
    EXPECT_EQ(own.Take(), (std::vector<std::string>{"panel:presubclass", "panel:create"}));

    created->DestroyWindow();
    EXPECT_EQ(own.Take(), (std::vector<std::string>{"panel:postncdestroy"}));
    EXPECT_EQ(created->m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
    delete created;
}

TEST_F(MfcWndTest, DetachLeavesTheWindowWorkingWithItsOwnProcedure)
{
    HWND hwnd = label.m_hWnd;
    // Detach only parts the object from the window. The window lives on, and its handle no longer
    // leads to a permanent object, which is what lets another object take it over below.
    EXPECT_EQ(label.Detach(), hwnd);
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
    // Still subclassed by the layer, the window answers through the procedure it had.
    EXPECT_EQ(SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"after")), TRUE);
    wchar_t text[16] = {};
    GetWindowTextW(hwnd, text, 16);
    EXPECT_STREQ(text, L"after");

    // Subclassed again by another object, then given back its procedure.
    CWnd again;
    ASSERT_TRUE(again.SubclassWindow(hwnd));
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), &again);
    EXPECT_FALSE(CWnd().SubclassWindow(hwnd));  // one permanent object per window
    EXPECT_EQ(again.UnsubclassWindow(), hwnd);
    // The label was created without a class name, and the procedure of its window is plain
    // DefWindowProcW; finding it here shows that no subclassing is left.
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&DefWindowProcW));

    // An object that is only attached leaves the map when its window goes.
    CWnd attached;
    ASSERT_TRUE(attached.Attach(hwnd));
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), &attached);
    // The object is still in scope at the next check, so the map entry goes with the window and
    // not with the object's destructor.
    DestroyWindow(hwnd);
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
}

TEST_F(MfcWndTest, WindowOfAnotherThreadGivesTemporaryObject)
{
    std::atomic<HWND> made{nullptr};
    std::atomic<bool> ownedThere{false};
    HANDLE created = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The window is made, and later destroyed, on this thread, since a window can be destroyed
    // only by the thread that created it. The handle is stored before the event is set, so the
    // test reads it only once it is valid, and the wait keeps the window alive during the checks.
    wren::test::TestThread other([&] {
        CWnd window;
        window.CreateEx(0, nullptr, L"other", WS_POPUP, CRect(0, 0, 20, 20), nullptr, 0);
        ownedThere = CWnd::FromHandlePermanent(window.m_hWnd) == &window;
        made = window.m_hWnd;
        SetEvent(created);
        WaitForSingleObject(done, INFINITE);
        window.DestroyWindow();
    });
    ASSERT_EQ(WaitForSingleObject(created, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(ownedThere);
    // The same handle has a permanent object on the thread that made it but none here: the
    // permanent map belongs to a thread. FromHandle therefore makes a temporary wrapper.
    EXPECT_EQ(CWnd::FromHandlePermanent(made), nullptr);
    CWnd* temporary = CWnd::FromHandle(made);
    ASSERT_NE(temporary, nullptr);
    EXPECT_EQ(temporary->m_hWnd, made.load());
    EXPECT_EQ(CWnd::FromHandle(made), temporary);  // the same wrapper until the map is emptied
    CString text;
    temporary->GetWindowText(text);
    EXPECT_EQ(text, L"other");
    // Ends the life of the wrapper, so the pointer must not be used after this.
    CWnd::DeleteTempMap();
    SetEvent(done);
    // Joining first makes sure that DestroyWindow has run before the handle is tested.
    other.Join();
    EXPECT_FALSE(IsWindow(made));
    CloseHandle(created);
    CloseHandle(done);
}

// PreTranslateMessage runs from the message's window up to its top-level window, whatever loop
// takes the message from the queue.
class KeyEater : public CWnd {
public:
    KeyEater(EventLog& log, std::string name, UINT key) : m_log(log), m_name(std::move(name)), m_key(key) {}
    // TRUE ends the walk and keeps the message from being dispatched, so OnKeyDown is not reached.
    // Messages other than WM_KEYDOWN pass without a log entry, so that unrelated ones in the queue
    // do not disturb the expected events.
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message != WM_KEYDOWN) {
            return FALSE;
        }
        m_log.Add(m_name + ":pretranslate");
        return msg->wParam == m_key;
    }

protected:
    afx_msg void OnKeyDown(UINT key, UINT, UINT) { m_log.Add(m_name + ":keydown " + std::to_string(key)); }
    DECLARE_MESSAGE_MAP()

private:
    EventLog& m_log;
    std::string m_name;
    UINT m_key;
};

BEGIN_MESSAGE_MAP(KeyEater, CWnd)
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

TEST_F(MfcWndTest, PreTranslateWalksFromFocusUpToTopLevel)
{
    KeyEater top(log, "top", VK_F10);
    KeyEater child(log, "child", VK_F1);
    ASSERT_TRUE(top.CreateEx(0, nullptr, L"top", WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
    ASSERT_TRUE(child.Create(nullptr, L"child", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &top, 1));
    struct Case {
        UINT key;
        std::vector<std::string> events;
    };
    // F1 is eaten by the child, so the top window is not asked. F10 passes the child and is eaten
    // by the top window. F4 is eaten by neither and is dispatched to the child, whose handler logs
    // its code, 115.
    const Case cases[] = {
        {VK_F1, {"child:pretranslate"}},
        {VK_F10, {"child:pretranslate", "top:pretranslate"}},
        {VK_F4, {"child:pretranslate", "top:pretranslate", "child:keydown 115"}},
    };
    log.Take();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The key has to be posted: a sent message goes straight to the window procedure and does
        // not pass through PreTranslateMessage.
        child.PostMessage(WM_KEYDOWN, c.key, 0);
        wren::PumpPendingMessages();
        EXPECT_EQ(log.Take(), c.events);
    }
    top.DestroyWindow();
}

TEST_F(MfcWndTest, SystemMenuOfAChildIsAnEmptyWrapper)
{
    // A child window has no system menu, yet the result is a wrapper with a null handle instead of
    // a null pointer, so callers may use it unchecked. EnableMenuItem then answers -1, its value
    // for an item that does not exist.
    CMenu* none = label.GetSystemMenu(FALSE);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->m_hMenu, nullptr);
    EXPECT_EQ(none->EnableMenuItem(SC_CLOSE, MF_BYCOMMAND | MF_GRAYED), static_cast<UINT>(-1));
}

TEST_F(MfcWndTest, ModifyStyleTellsWhetherAnythingChanged)
{
    // The first argument holds the bits to remove, the second those to add. Adding WS_TABSTOP a
    // second time changes nothing and so returns FALSE.
    EXPECT_TRUE(label.ModifyStyle(0, WS_TABSTOP));
    EXPECT_FALSE(label.ModifyStyle(0, WS_TABSTOP));
    EXPECT_TRUE(label.GetStyle() & WS_TABSTOP);
    EXPECT_TRUE(label.ModifyStyleEx(0, WS_EX_CONTROLPARENT));
    EXPECT_TRUE(label.ModifyStyle(WS_TABSTOP, 0));
    EXPECT_FALSE(label.GetStyle() & WS_TABSTOP);
}

// The container's site: answers WM_ATLGETCONTROL with its control.
class FakeControl : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override
    {
        *out = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    // Counts without deleting, since the one instance is a global. The count starts at 1 for that
    // instance, so anything above 1 is a reference held by someone else.
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
    ULONG references = 1;
};

FakeControl g_control;

LRESULT CALLBACK SiteProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The number is known only at run time, but the same string gives the same number each time.
    // The pointer goes out without an added reference, so the count read in the test shows only
    // what the window object took.
    if (message == RegisterWindowMessageW(L"WM_ATLGETCONTROL")) {
        return reinterpret_cast<LRESULT>(static_cast<IUnknown*>(&g_control));
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(MfcWndTest, CreateControlGoesThroughTheContainersFactory)
{
    // Fails because no factory is set yet, which is why the test must take its own factory away
    // again at the end.
    CWnd withoutContainer;
    EXPECT_FALSE(withoutContainer.CreateControl(L"Wren.Test", L"", WS_VISIBLE, CRect(0, 0, 10, 10), &panel, 7));

    WNDCLASSEXW site{sizeof site, 0,       SiteProc,           0,      0, nullptr, nullptr, nullptr,
                     nullptr,     nullptr, L"WrenMfcTestSite", nullptr};
    RegisterClassExW(&site);
    std::vector<std::wstring> requested;
    // Records each class asked for and stands in for the container; a null window makes
    // CreateControl fail. The request holds a rectangle while CreateWindowExW takes a size, so (5,
    // 5, 25, 25) becomes 20 by 20 at (5, 5).
    wren::SetCreateControlFactory([&](const wren::ActiveXSiteRequest& request) -> HWND {
        requested.push_back(request.classText);
        if (request.classText == L"Wren.Missing") {
            return nullptr;
        }
        return CreateWindowExW(0, L"WrenMfcTestSite", L"", request.style, request.rect.left, request.rect.top,
                               request.rect.right - request.rect.left, request.rect.bottom - request.rect.top,
                               request.dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(request.id)), nullptr,
                               nullptr);
    });
    {
        // The block ends the life of the window object before the count is read again: its
        // destruction gives back its reference, from 2 to 1.
        CWnd control;
        ASSERT_TRUE(control.CreateControl(L"Wren.Test", L"", WS_VISIBLE, CRect(5, 5, 25, 25), &panel, 7));
        EXPECT_EQ(control.GetDlgCtrlID(), 7);
        EXPECT_EQ(control.GetControlUnknown(), &g_control);
        EXPECT_EQ(g_control.references, 2U);  // the window object holds the control it made
        CWnd missing;
        EXPECT_FALSE(missing.CreateControl(L"Wren.Missing", L"", 0, CRect(0, 0, 1, 1), &panel, 8));
        // A site made elsewhere (a dialog template) answers through the same message.
        EXPECT_EQ(CWnd::FromHandle(control.m_hWnd)->GetControlUnknown(), &g_control);
    }
    EXPECT_EQ(g_control.references, 1U);
    EXPECT_EQ(requested, (std::vector<std::wstring>{L"Wren.Test", L"Wren.Missing"}));
    // The factory refers to the local list of requests, so it must not outlast this test.
    wren::SetCreateControlFactory({});
    UnregisterClassW(L"WrenMfcTestSite", nullptr);
}

// A hidden frame that handles one posted message and deletes itself with its window.
class HiddenFrame : public CFrameWnd {
public:
    // The frame is gone by the time the test looks, so it reports through pointers to the test's
    // locals, which must outlive it.
    HiddenFrame(bool* deleted, int* handled) : m_deleted(deleted), m_handled(handled) {}
    ~HiddenFrame() override { *m_deleted = true; }

protected:
    afx_msg LRESULT OnWork(WPARAM, LPARAM)
    {
        ++*m_handled;
        return 0;
    }
    DECLARE_MESSAGE_MAP()

private:
    bool* m_deleted;
    int* m_handled;
};

BEGIN_MESSAGE_MAP(HiddenFrame, CFrameWnd)
    ON_MESSAGE(kPrivateMessage, &HiddenFrame::OnWork)
END_MESSAGE_MAP()

TEST(MfcFrameWnd, HiddenFrameServesPostedMessagesAndDeletesItself)
{
    bool deleted = false;
    int handled = 0;
    // Must come from new and is not deleted by the test, as the frame deletes itself when its
    // window is destroyed.
    auto* frame = new HiddenFrame(&deleted, &handled);
    ASSERT_TRUE(frame->Create(nullptr, nullptr));
    frame->ShowWindow(SW_HIDE);
    EXPECT_FALSE(frame->IsWindowVisible());
    wchar_t className[32] = {};
    GetClassNameW(frame->m_hWnd, className, 32);
    EXPECT_STREQ(className, L"AfxFrameOrView");
    HWND hwnd = frame->m_hWnd;
    // Posting only queues the message; the handler runs when the pump takes it out, which works
    // for a hidden window too.
    PostMessageW(hwnd, kPrivateMessage, 0, 0);
    wren::PumpPendingMessages();
    EXPECT_EQ(handled, 1);
    // The frame pointer is dead after this call, so the last checks use only the flag and the
    // saved handle.
    frame->DestroyWindow();
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(IsWindow(hwnd));
}

}  // namespace
