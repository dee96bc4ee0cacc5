// Dialogs from the compiled templates of the test library: the look of a dialog with one control of
// each kind, dialog units, the modal loop ended by a button while a timer fires, and the keyboard's
// way through a dialog (IsDialogMessage).

#include "platform/tests/DialogTestSupport.h"
#include "platform/tests/GoldenImage.h"
#include "platform/threading/Clock.h"
#include "platform/windows/WindowImage.h"

#include <atomic>

namespace {

using wren::testing::DialogFixture;
using wren::testing::Notification;
using wren::testing::Recorder;

TEST_F(DialogFixture, ControlsDialogLooksLikeItsTemplate)
{
    HWND dialog = Open(100);
    ASSERT_NE(dialog, nullptr);
    const auto image = wren::RenderWindow(dialog);
    ASSERT_TRUE(image);
    EXPECT_TRUE(wren::testing::MatchesGolden(*image, "dialog-controls", 8, 40));
    // The template's items reached the list and combo boxes.
    EXPECT_EQ(SendDlgItemMessageW(dialog, 1020, LB_GETCOUNT, 0, 0), 5);
    EXPECT_EQ(SendDlgItemMessageW(dialog, 1021, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(wren::testing::TextOf(GetDlgItem(dialog, 1011)), L"Wren");
}

TEST_F(DialogFixture, DialogUnitsFollowTheTemplateFont)
{
    HWND dialog = Open(101);
    ASSERT_NE(dialog, nullptr);
    // The template's font ("MS Shell Dlg", 8 points) has these base units at 96 DPI.
    RECT unit{0, 0, 4, 8};
    ASSERT_TRUE(MapDialogRect(dialog, &unit));
    const int baseX = unit.right;
    const int baseY = unit.bottom;
    EXPECT_GE(baseX, 5);
    EXPECT_LE(baseX, 8);
    EXPECT_GE(baseY, 12);
    EXPECT_LE(baseY, 16);
    struct Row {
        RECT units;
        RECT pixels;
    };
    const Row rows[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
        {{4, 8, 8, 16}, {baseX, baseY, 2 * baseX, 2 * baseY}},
        {{100, 7, 150, 21}, {MulDiv(100, baseX, 4), MulDiv(7, baseY, 8), MulDiv(150, baseX, 4), MulDiv(21, baseY, 8)}},
        {{-4, -8, 2, 4}, {-baseX, -baseY, MulDiv(2, baseX, 4), MulDiv(4, baseY, 8)}},
    };
    for (const Row& row : rows) {
        RECT r = row.units;
        ASSERT_TRUE(MapDialogRect(dialog, &r));
        EXPECT_EQ(r.left, row.pixels.left);
        EXPECT_EQ(r.top, row.pixels.top);
        EXPECT_EQ(r.right, row.pixels.right);
        EXPECT_EQ(r.bottom, row.pixels.bottom);
    }
    // The controls stand where their template units put them.
    RECT apply{};
    GetWindowRect(GetDlgItem(dialog, 14), &apply);
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    EXPECT_EQ(apply.left - origin.x, MulDiv(100, baseX, 4));
    EXPECT_EQ(apply.bottom - apply.top, MulDiv(14, baseY, 8));
}

TEST_F(DialogFixture, ModalDialogEndsByItsButtonWhileATimerFires)
{
    wren::ManualClockForTesting clock;
    std::atomic<bool> ended{false};
    Recorder().onInit = [](HWND dialog) { SetTimer(dialog, 7, 50, nullptr); };
    Recorder().onTimer = [](HWND dialog, int ticks) {
        if (ticks == 3) {
            PostMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        }
    };
    Recorder().endOn = IDOK;
    Recorder().only = {BN_CLICKED};
    wren::testing::TestThread worker([&] {
        while (!ended) {
            if (clock.WaitForTimedWaiters(1, 200)) {
                clock.Advance(50);
            }
        }
    });
    const INT_PTR result =
        DialogBoxParamW(Module(), MAKEINTRESOURCEW(101), owner, &wren::testing::RecordingDialogProc, 0);
    ended = true;
    worker.JoinPumping();
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(Recorder().ticks, 3);
    EXPECT_TRUE(Recorder().ownerDisabled) << "the owner is disabled while the dialog runs";
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_FALSE(IsWindow(Recorder().dialog)) << "the dialog is destroyed when its loop returns";
    EXPECT_EQ(Recorder().Commands(), (std::vector<Notification>{{IDOK, BN_CLICKED}}));
}

TEST_F(DialogFixture, KeysWalkTheTabOrderAndTheDefaultButtonAnswersEnter)
{
    HWND dialog = Open(101);
    ASSERT_NE(dialog, nullptr);
    auto id = [] { return GetDlgCtrlID(GetFocus()); };
    EXPECT_EQ(id(), 10) << "the first tab stop has the focus";
    // Tab visits the tab stops; the radio group is one stop (its checked button, else its first).
    struct Step {
        int key;
        bool shift;
        int focus;
    };
    const Step steps[] = {
        {VK_TAB, false, 11}, {VK_TAB, false, 14}, {VK_TAB, false, 1}, {VK_TAB, false, 2},
        {VK_TAB, false, 10}, {VK_TAB, true, 2},   {VK_TAB, true, 1},
    };
    for (const Step& step : steps) {
        Press(dialog, step.key, step.shift);
        EXPECT_EQ(id(), step.focus) << "after " << (step.shift ? "Shift+" : "") << "Tab";
    }
    // Arrows move within the radio group and check the automatic radio buttons.
    SetFocus(GetDlgItem(dialog, 11));
    Press(dialog, VK_DOWN);
    EXPECT_EQ(id(), 12);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 12), BST_CHECKED);
    Press(dialog, VK_DOWN);
    Press(dialog, VK_DOWN);  // wraps to the first of the group
    EXPECT_EQ(id(), 11);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 11), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 12), BST_UNCHECKED);
    // Now the group's tab stop is its checked button.
    SetFocus(GetDlgItem(dialog, 10));
    Press(dialog, VK_TAB);
    EXPECT_EQ(id(), 11);

    // A mnemonic clicks its button; Enter clicks the default button; Escape is IDCANCEL.
    Recorder().only = {BN_CLICKED};
    Recorder().Clear();
    Char(dialog, L'h');
    EXPECT_EQ(id(), 13);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 13), BST_CHECKED);
    SetFocus(GetDlgItem(dialog, 10));
    Press(dialog, VK_RETURN);
    Press(dialog, VK_ESCAPE);
    EXPECT_EQ(Recorder().Commands(),
              (std::vector<Notification>{{13, BN_CLICKED}, {IDOK, BN_CLICKED}, {IDCANCEL, BN_CLICKED}}));

    // A push button the dialog manager gives the focus is the default while it has it.
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, 14)), TRUE);
    EXPECT_EQ(LOWORD(SendMessageW(dialog, DM_GETDEFID, 0, 0)), IDOK);
    EXPECT_TRUE(GetWindowLongW(GetDlgItem(dialog, 14), GWL_STYLE) & BS_DEFPUSHBUTTON);
    EXPECT_FALSE(GetWindowLongW(GetDlgItem(dialog, IDOK), GWL_STYLE) & BS_DEFPUSHBUTTON);
    Recorder().Clear();
    Press(dialog, VK_RETURN);
    EXPECT_EQ(Recorder().Commands(), (std::vector<Notification>{{14, BN_CLICKED}}));
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, 10)), TRUE);
    EXPECT_TRUE(GetWindowLongW(GetDlgItem(dialog, IDOK), GWL_STYLE) & BS_DEFPUSHBUTTON);
}

TEST_F(DialogFixture, ItemHelpersReachTheControls)
{
    HWND dialog = Open(101);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(SetDlgItemInt(dialog, 10, static_cast<UINT>(-42), TRUE));
    BOOL ok = FALSE;
    EXPECT_EQ(static_cast<int>(GetDlgItemInt(dialog, 10, &ok, TRUE)), -42);
    EXPECT_TRUE(ok);
    SetDlgItemTextW(dialog, 10, L"12x");
    GetDlgItemInt(dialog, 10, &ok, FALSE);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(CheckRadioButton(dialog, 11, 13, 12));
    EXPECT_EQ(IsDlgButtonChecked(dialog, 11), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 12), BST_CHECKED);
    EXPECT_TRUE(CheckRadioButton(dialog, 11, 13, 13));
    EXPECT_EQ(IsDlgButtonChecked(dialog, 12), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 13), BST_CHECKED);
    EXPECT_EQ(GetDlgItem(dialog, 4711), nullptr);
}

}  // namespace
