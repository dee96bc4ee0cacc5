// CPropertySheet and CPropertyPage: a child sheet switched by tab clicks and keys, a wizard driven by
// PSM_PRESSBUTTON, a modal sheet ended with OK.

#include "platform/tests/GoldenImage.h"
#include "platform/tests/MfcTestSupport.h"
#include "platform/tests/UiTestSupport.h"
#include "platform/windows/WindowImage.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using wren::UserInput;
using wren::test::EventLog;
using wren::test::MatchesGolden;
using Events = std::vector<std::string>;

// A page that paints its name and a frame in its colour, and logs what the sheet tells it.
class PaintedPage : public CPropertyPage {
public:
    // The template takes its caption from m_name, not from name, which has been moved from by
    // then. This relies on m_name being declared before m_template. The caption is widened char by
    // char, so names have to be plain ASCII. cx and cy are dialog units.
    PaintedPage(EventLog& log, std::string name, COLORREF colour, short cx = 160, short cy = 90)
        : m_log(log),
          m_name(std::move(name)),
          m_colour(colour),
          m_template(WS_CHILD | DS_CONTROL, {0, 0, cx, cy}, std::wstring(m_name.begin(), m_name.end()), L"MS Shell Dlg",
                     8)
    {
        // Done in the body, once m_template is built, as the base class is constructed before any
        // member.
        SetTemplate(m_template.Template(), m_template.Size());
    }

    const std::string& Name() const { return m_name; }
    // Answers of the next notifications.
    bool refuseKillActive = false;
    // The refusal is still logged, so a test can see that the page was asked.
    bool refuseSetActive = false;
    bool refuseCancel = false;
    // Returned from OnWizardNext: 0 lets the wizard move on, -1 keeps it on this page.
    LRESULT nextAnswer = 0;
    // PSWIZB_ flags set whenever the page becomes active; 0 leaves the sheet's buttons as they
    // are.
    DWORD wizardButtons = 0;
    // Counts window creations, to show that a page left and shown again keeps its window.
    int initDialogs = 0;

protected:
    BOOL OnInitDialog() override
    {
        ++initDialogs;
        m_log.Add(m_name + ":init");
        return CPropertyPage::OnInitDialog();
    }
    // Logs, calls the base class and sets the buttons before it answers, so a refused activation
    // has run these steps as well. The base class's own result is not used; the flag alone
    // decides.
    BOOL OnSetActive() override
    {
        m_log.Add(m_name + ":setactive");
        CPropertyPage::OnSetActive();
        if (wizardButtons != 0) {
            GetSheet()->SetWizardButtons(wizardButtons);
        }
        return refuseSetActive ? FALSE : TRUE;
    }
    BOOL OnKillActive() override
    {
        m_log.Add(m_name + ":killactive");
        // A refusal skips the base class; otherwise its answer counts.
        return refuseKillActive ? FALSE : CPropertyPage::OnKillActive();
    }
    BOOL OnApply() override
    {
        m_log.Add(m_name + ":apply");
        return CPropertyPage::OnApply();
    }
    void OnReset() override { m_log.Add(m_name + ":reset"); }
    // FALSE stops Cancel before a page is reset.
    BOOL OnQueryCancel() override
    {
        m_log.Add(m_name + ":querycancel");
        return refuseCancel ? FALSE : TRUE;
    }
    LRESULT OnWizardNext() override
    {
        m_log.Add(m_name + ":wiznext");
        return nextAnswer;
    }
    LRESULT OnWizardBack() override
    {
        m_log.Add(m_name + ":wizback");
        return 0;
    }
    BOOL OnWizardFinish() override
    {
        m_log.Add(m_name + ":wizfinish");
        return TRUE;
    }
    // Draws the page with its name and colour, so that a golden picture shows which page is
    // visible and how large it is.
    afx_msg void OnPaint()
    {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, RGB(255, 255, 255));
        CPen pen(PS_SOLID, 3, m_colour);
        CPen* previous = dc.SelectObject(&pen);
        // Rectangle fills its inside with the selected brush; the null brush keeps it to the
        // outline.
        dc.SelectStockObject(NULL_BRUSH);
        // A pen 3 pixels wide straddles the edge, so the inset of 4 keeps the whole frame inside
        // the client area.
        dc.Rectangle(client.left + 4, client.top + 4, client.right - 4, client.bottom - 4);
        // The pen is declared after dc and so destroyed first; it must be out of the device
        // context by then, as a selected pen cannot be deleted properly.
        dc.SelectObject(previous);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(m_colour);
        CString text(std::wstring(m_name.begin(), m_name.end()));
        dc.DrawText(text, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    DECLARE_MESSAGE_MAP()

private:
    EventLog& m_log;
    std::string m_name;
    COLORREF m_colour;
    wren::mfc::DialogTemplateWriter m_template;
};

BEGIN_MESSAGE_MAP(PaintedPage, CPropertyPage)
    ON_WM_PAINT()
END_MESSAGE_MAP()

// A tab row that refuses changes by the mouse while busy (as a sheet's subclassed tab control may).
class BusyTabs : public CTabCtrl {
public:
    bool busy = false;

protected:
    // The two values do different jobs: *result tells the tab control whether to refuse the
    // change, while the return value tells the framework whether the notification ends here. While
    // busy, both are TRUE and the sheet does not hear of the click; otherwise the notification
    // goes on to the sheet.
    afx_msg BOOL OnSelChanging(NMHDR*, LRESULT* result)
    {
        *result = busy ? TRUE : FALSE;
        return busy ? TRUE : FALSE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BusyTabs, CTabCtrl)
    ON_NOTIFY_REFLECT_EX(TCN_SELCHANGING, &BusyTabs::OnSelChanging)
END_MESSAGE_MAP()

class MfcPropertySheetTest : public wren::test::UiFixture {
protected:
    // Registers the control classes first, then makes a visible host and adds the pages in the
    // order of their indexes 0, 1 and 2. The sheet itself is created in each test, which may first
    // change its mode or its pages.
    MfcPropertySheetTest()
    {
        wren::test::EnsureTestControls();
        EXPECT_TRUE(host.CreateEx(0, nullptr, L"Host", WS_POPUP | WS_VISIBLE, CRect(20, 20, 520, 420), nullptr, 0));
        for (PaintedPage* page : {&one, &two, &three}) {
            sheet.AddPage(page);
        }
    }
    // Destroying the host takes a child sheet and its pages with it while the C++ objects are
    // still alive.
    ~MfcPropertySheetTest() override
    {
        host.DestroyWindow();
        CWnd::DeleteTempMap();
    }

    // Asks the sheet for the handle each time, so it works only once the sheet has been created.
    HWND Tab() const { return reinterpret_cast<HWND>(sheet.SendMessage(PSM_GETTABCONTROL)); }
    HWND Current() const { return reinterpret_cast<HWND>(sheet.SendMessage(PSM_GETCURRENTPAGEHWND)); }
    void ClickTab(int index)
    {
        RECT item{};
        ::SendMessageW(Tab(), TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
        // A click on the host first, so that two clicks on one tab never make a double click.
        UserInput::Click(host.m_hWnd, POINT{490, 390});
        UserInput::Click(Tab(), POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2});
    }
    // The button message is handled at once; pumping afterwards lets whatever it posted finish
    // before a test looks at the log.
    void Press(int button)
    {
        sheet.SendMessage(PSM_PRESSBUTTON, static_cast<WPARAM>(button));
        wren::PumpPendingMessages();
    }
    // A button that does not exist reads as disabled, since GetDlgItem then gives a null handle.
    bool Enabled(int id) const { return ::IsWindowEnabled(::GetDlgItem(sheet.m_hWnd, id)) != FALSE; }
    bool Visible(int id) const { return ::IsWindowVisible(::GetDlgItem(sheet.m_hWnd, id)) != FALSE; }

    // Declared before the pages, which keep a reference to it and log through it; members are
    // destroyed in reverse order, so it outlives them.
    EventLog log;
    CWnd host;
    PaintedPage one{log, "one", RGB(200, 0, 0)};
    // A template size unlike the other pages', so that the test of the display area means
    // something.
    PaintedPage two{log, "two", RGB(0, 140, 0), 200, 70};
    PaintedPage three{log, "three", RGB(0, 0, 220)};
    CPropertySheet sheet;
};

TEST_F(MfcPropertySheetTest, ChildSheetSwitchedByTabClicksAndKeys)
{
    ASSERT_TRUE(sheet.Create(&host, WS_CHILD | WS_VISIBLE));
    EXPECT_TRUE(sheet.GetStyle() & WS_CHILD);
    EXPECT_EQ(::GetParent(sheet.m_hWnd), host.m_hWnd);
    EXPECT_EQ(::GetDlgItem(sheet.m_hWnd, IDOK), nullptr);  // a modeless sheet has no buttons of its own
    EXPECT_EQ(::SendMessageW(Tab(), TCM_GETITEMCOUNT, 0, 0), 3);
    // Creating the sheet makes and activates the first page alone.
    EXPECT_EQ(log.Take(), (Events{"one:init", "one:setactive"}));
    EXPECT_EQ(two.m_hWnd, nullptr);  // pages are made when first shown
    ::SetFocus(Tab());               // the picture shows the tabs' focus, as after Ctrl+Tab below
    EXPECT_TRUE(MatchesGolden(*wren::RenderWindow(sheet.m_hWnd, true), "mfc-sheet-page-one", 2, 20));

    // One user action with the events it must cause, in order, and the page left showing. A null
    // golden means that no picture is compared.
    struct Step {
        const char* what;
        std::function<void()> act;
        Events events;
        PaintedPage* shown;
        const char* golden;
    };
    // The steps build on each other: each starts from the page the step before left, so they
    // cannot be reordered or run alone.
    const std::vector<Step> steps = {
        {"click on the second tab",
         [&] { ClickTab(1); },
         {"one:killactive", "two:init", "two:setactive"},
         &two,
         "mfc-sheet-page-two"},
        {"right arrow on the tabs",
         [&] {
             ::SetFocus(Tab());
             UserInput::Key(VK_RIGHT);
         },
         {"two:killactive", "three:init", "three:setactive"},
         &three,
         "mfc-sheet-page-three"},
        {"Ctrl+Tab wraps to the first page",
         [&] {
             // The key goes down and up around Tab, so that Control counts as held. From index 2
             // the sheet goes on to 0, and page one logs no init because its window still exists.
             UserInput::KeyDown(VK_CONTROL);
             UserInput::Key(VK_TAB);
             UserInput::KeyUp(VK_CONTROL);
         },
         {"three:killactive", "one:setactive"},
         &one,
         "mfc-sheet-page-one"},
        {"a page that refuses to be left keeps the sheet",
         [&] {
             // Moves to page two first and throws those events away, so that only the refused
             // change is compared. The flag is cleared afterwards, or later steps could not leave
             // the page.
             ClickTab(1);
             log.Take();
             two.refuseKillActive = true;
             ClickTab(2);
             two.refuseKillActive = false;
         },
         {"two:killactive"},
         &two,
         nullptr},
        {"activating the page shown runs its OnSetActive again",
         [&] { sheet.SetActivePage(1); },
         {"two:killactive", "two:setactive"},
         &two,
         nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(log.Take(), step.events);
        EXPECT_EQ(Current(), step.shown->m_hWnd);
        EXPECT_EQ(sheet.GetActivePage(), step.shown);
        // The selected tab must agree with the page shown, after a refused change as well.
        EXPECT_EQ(::SendMessageW(Tab(), TCM_GETCURSEL, 0, 0), sheet.GetPageIndex(step.shown));
        for (PaintedPage* page : {&one, &two, &three}) {
            // Pages not shown so far have no window to ask.
            if (page->m_hWnd != nullptr) {
                EXPECT_EQ(::IsWindowVisible(page->m_hWnd) != FALSE, page == step.shown) << page->Name();
            }
        }
        if (step.golden != nullptr) {
            EXPECT_TRUE(MatchesGolden(*wren::RenderWindow(sheet.m_hWnd, true), step.golden, 2, 20));
        }
    }
    // Page one was shown at the start and again after Ctrl+Tab, yet was initialised once.
    EXPECT_EQ(one.initDialogs, 1);

    // Every page fills the tab control's display area, whatever the size of its own template.
    CRect area;
    ::GetWindowRect(Tab(), &area);
    ::SendMessageW(Tab(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(static_cast<RECT*>(&area)));
    // The steps have made all three windows, so hidden pages are measured too. Both rectangles are
    // in screen coordinates and can be compared directly.
    for (PaintedPage* page : {&one, &two, &three}) {
        CRect rect;
        page->GetWindowRect(&rect);
        EXPECT_EQ(rect, area) << page->Name();
    }
}

TEST_F(MfcPropertySheetTest, NineTabsScrollToTheLastPage)
{
    // Owns the extra pages and dies with the test body, before the fixture. That is why the
    // sheet's window is destroyed explicitly at the end, while these pages still exist.
    std::vector<std::unique_ptr<PaintedPage>> more;
    for (const char* name : {"Process", "Alerts", "Burst", "Wireless", "Device", "Sensor"}) {
        more.push_back(std::make_unique<PaintedPage>(log, name, RGB(120, 120, 120)));
        sheet.AddPage(more.back().get());
    }
    ASSERT_TRUE(sheet.Create(&host, WS_CHILD | WS_VISIBLE));
    ASSERT_EQ(::SendMessageW(Tab(), TCM_GETITEMCOUNT, 0, 0), 9);
    // Three pages of the fixture and six added here make nine, so the last index is 8.
    sheet.SetActivePage(8);
    wren::PumpPendingMessages();
    EXPECT_EQ(Current(), more.back()->m_hWnd);
    RECT tab{};
    ::GetClientRect(Tab(), &tab);
    RECT last{};
    ::SendMessageW(Tab(), TCM_GETITEMRECT, 8, reinterpret_cast<LPARAM>(&last));
    EXPECT_GE(last.left, 0);
    // Room is kept for two scroll arrows at the right end, with 2 pixels of tolerance. With arrows
    // 17 wide and a control of 300, the tab must end by 300 - 34 + 2 = 268.
    EXPECT_LE(last.right, tab.right - 2 * GetSystemMetrics(SM_CXVSCROLL) + 2) << "the last tab shows";
    ::SetFocus(host.m_hWnd);  // a picture without the focus, whatever the tests before left
    EXPECT_TRUE(MatchesGolden(*wren::RenderWindow(sheet.m_hWnd, true), "mfc-sheet-nine-tabs-last", 2, 20));
    sheet.DestroyWindow();
}

TEST_F(MfcPropertySheetTest, TabTextIsThePageTitleOrTheTemplateCaption)
{
    const CString title(L"Titled");
    // Without this flag pszTitle is ignored. The structure only points at the text, so title has
    // to stay alive while the sheet is created.
    two.m_psp.dwFlags |= PSP_USETITLE;
    two.m_psp.pszTitle = title;
    ASSERT_TRUE(sheet.Create(&host, WS_CHILD | WS_VISIBLE));
    std::vector<std::wstring> texts;
    for (int i = 0; i < 3; ++i) {
        wchar_t text[32] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 32;
        ::SendMessageW(Tab(), TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        texts.emplace_back(text);
    }
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"one", L"Titled", L"three"}));
    // The sheet's wrapper of its tab control leaves the control free for subclassing.
    CTabCtrl* tabs = sheet.GetTabControl();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->GetItemCount(), 3);
    // No permanent wrapper is registered for the handle. One there would get in the way of a later
    // SubclassWindow.
    EXPECT_EQ(CWnd::FromHandlePermanent(Tab()), nullptr);
}

TEST_F(MfcPropertySheetTest, SubclassedTabsSeeTheirNotificationsFirst)
{
    ASSERT_TRUE(sheet.Create(&host, WS_CHILD | WS_VISIBLE));
    BusyTabs tabs;
    ASSERT_TRUE(tabs.SubclassWindow(Tab()));
    // Once subclassed, the sheet hands out the caller's own object and no longer a wrapper of its
    // own.
    EXPECT_EQ(sheet.GetTabControl(), &tabs);
    log.Take();
    tabs.busy = true;
    ClickTab(2);
    // Not even one:killactive: the change was refused before the sheet heard of it.
    EXPECT_EQ(log.Take(), Events{});
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    tabs.busy = false;
    ClickTab(2);
    EXPECT_EQ(log.Take(), (Events{"one:killactive", "three:init", "three:setactive"}));
}

TEST_F(MfcPropertySheetTest, WizardDrivenByPressButton)
{
    // Set before Create, since the first page is activated during it and applies its buttons then.
    one.wizardButtons = PSWIZB_NEXT;
    two.wizardButtons = PSWIZB_BACK | PSWIZB_NEXT;
    three.wizardButtons = PSWIZB_BACK | PSWIZB_FINISH;
    sheet.SetWizardMode();
    ASSERT_TRUE(sheet.Create(&host, WS_CHILD | WS_VISIBLE));
    EXPECT_EQ(log.Take(), (Events{"one:init", "one:setactive"}));
    ASSERT_NE(Tab(), nullptr);
    EXPECT_FALSE(::IsWindowVisible(Tab()));  // a wizard shows no tabs

    // back means enabled, next means both visible and enabled, and finishShown means visible.
    struct Step {
        const char* what;
        std::function<void()> act;
        Events events;
        PaintedPage* shown;
        bool back, next, finishShown;
    };
    const std::vector<Step> steps = {
        {"Back is disabled on the first page", [&] { Press(PSBTN_BACK); }, {}, &one, false, true, false},
        {"Next",
         [&] { Press(PSBTN_NEXT); },
         {"one:wiznext", "one:killactive", "two:init", "two:setactive"},
         &two,
         true,
         true,
         false},
        {"a page that refuses to be left",
         [&] {
             two.refuseKillActive = true;
             Press(PSBTN_NEXT);
             two.refuseKillActive = false;
         },
         {"two:wiznext", "two:killactive"},
         &two,
         true,
         true,
         false},
        {"a page that answers -1 to Next stays",
         [&] {
             // The answer to Next is asked before the page is told to give way, so -1 leaves no
             // killactive in the log, unlike the refusal in the step before.
             two.nextAnswer = -1;
             Press(PSBTN_NEXT);
             two.nextAnswer = 0;
         },
         {"two:wiznext"},
         &two,
         true,
         true,
         false},
        {"the last page shows Finish",
         [&] { Press(PSBTN_NEXT); },
         {"two:wiznext", "two:killactive", "three:init", "three:setactive"},
         &three,
         true,
         false,
         true},
        {"Back",
         [&] { Press(PSBTN_BACK); },
         {"three:wizback", "three:killactive", "two:setactive"},
         &two,
         true,
         true,
         false},
        {"Cancel answered no by the page",
         [&] {
             two.refuseCancel = true;
             Press(PSBTN_CANCEL);
             two.refuseCancel = false;
         },
         {"two:querycancel"},
         &two,
         true,
         true,
         false},
        {"a page that refuses activation is passed over",
         [&] {
             // Returns to page one, whose events are dropped. Next then tries page two, which
             // refuses, and goes on to three. Page two gets no killactive as it never became
             // active, and three no init as it was made earlier.
             Press(PSBTN_BACK);
             log.Take();
             two.refuseSetActive = true;
             Press(PSBTN_NEXT);
             two.refuseSetActive = false;
         },
         {"one:wiznext", "one:killactive", "two:setactive", "three:setactive"},
         &three,
         true,
         false,
         true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(log.Take(), step.events);
        EXPECT_EQ(Current(), step.shown->m_hWnd);
        EXPECT_EQ(Enabled(ID_WIZBACK), step.back);
        // The button may be hidden or merely disabled on the last page; either counts as not
        // available.
        EXPECT_EQ(Visible(ID_WIZNEXT) && Enabled(ID_WIZNEXT), step.next);
        EXPECT_EQ(Visible(ID_WIZFINISH), step.finishShown);
    }

    Press(PSBTN_FINISH);
    // Finish asks the page shown and sends neither killactive nor apply.
    EXPECT_EQ(log.Take(), (Events{"three:wizfinish"}));
    EXPECT_EQ(Current(), nullptr);  // the wizard is done
    EXPECT_EQ(sheet.SendMessage(PSM_GETRESULT), ID_WIZFINISH);
}

TEST_F(MfcPropertySheetTest, WizardWithoutItsButtonsStillMovesOnPressButton)
{
    sheet.SetWizardMode();
    ASSERT_TRUE(sheet.Create(&host, WS_CHILD | WS_VISIBLE));
    // With the button windows gone, the message itself must drive the wizard. A missing button
    // must not be taken for a disabled one, which would block the move.
    for (int id : {ID_WIZNEXT, ID_WIZFINISH, ID_WIZBACK, IDCANCEL}) {
        ::DestroyWindow(::GetDlgItem(sheet.m_hWnd, id));
    }
    log.Take();
    Press(PSBTN_NEXT);
    EXPECT_EQ(log.Take(), (Events{"one:wiznext", "one:killactive", "two:init", "two:setactive"}));
    EXPECT_EQ(Current(), two.m_hWnd);
}

TEST_F(MfcPropertySheetTest, ModelessSheetIgnoresOkAndCancel)
{
    ASSERT_TRUE(sheet.Create(&host, WS_CHILD | WS_VISIBLE));
    log.Take();
    sheet.SendMessage(WM_COMMAND, IDOK, 0);
    sheet.SendMessage(WM_COMMAND, IDCANCEL, 0);
    // No querycancel, reset or apply: without buttons of its own, a modeless sheet leaves both
    // commands without effect.
    EXPECT_EQ(log.Take(), Events{});
    EXPECT_EQ(Current(), one.m_hWnd);
}

TEST_F(MfcPropertySheetTest, WizardCancelResetsEveryPageMade)
{
    sheet.SetWizardMode();
    ASSERT_TRUE(sheet.Create(&host, WS_CHILD | WS_VISIBLE));
    Press(PSBTN_NEXT);
    log.Take();
    Press(PSBTN_CANCEL);
    // Only the page shown is asked; then the pages with a window are reset in page order. Page
    // three was never made and hears nothing.
    EXPECT_EQ(log.Take(), (Events{"two:querycancel", "one:reset", "two:reset"}));
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(sheet.SendMessage(PSM_GETRESULT), IDCANCEL);
}

// Presses OK from the first page, once it is shown.
class PressingPage : public PaintedPage {
public:
    using PaintedPage::PaintedPage;

protected:
    // Posts its two messages, so they are handled after this activation is complete, in the order
    // posted: first the switch to page 1, then OK. Sending them would change the page from within
    // its own activation.
    BOOL OnSetActive() override
    {
        const BOOL result = PaintedPage::OnSetActive();
        ::PostMessageW(::GetParent(m_hWnd), PSM_SETCURSEL, 1, 0);
        ::PostMessageW(::GetParent(m_hWnd), PSM_PRESSBUTTON, PSBTN_OK, 0);
        return result;
    }
};

TEST_F(MfcPropertySheetTest, ModalSheetAppliesEveryPageMadeOnOk)
{
    CPropertySheet modal(L"Settings", &host);
    PressingPage first(log, "first", RGB(0, 0, 0));
    modal.AddPage(&first);
    modal.AddPage(&two);
    modal.AddPage(&three);
    EXPECT_EQ(modal.DoModal(), IDOK);
    // OK first has the page shown give way, then applies the pages in order. Page three was added
    // but never shown, so it has no window and no apply.
    EXPECT_EQ(log.Take(), (Events{"first:init", "first:setactive", "first:killactive", "two:init", "two:setactive",
                                  "two:killactive", "first:apply", "two:apply"}));
    // DoModal destroys the sheet and its pages before it returns; the C++ objects remain.
    EXPECT_EQ(modal.m_hWnd, nullptr);
    EXPECT_EQ(first.m_hWnd, nullptr);
}

}  // namespace
