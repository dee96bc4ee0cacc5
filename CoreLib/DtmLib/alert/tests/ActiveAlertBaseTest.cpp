/*
 * Runs the alert page inside a real sheet with test launch buttons and checks what ShowAlerts,
 * CreateButton and CleanAlerts leave behind. The fixture opens the sheet on first use, and the
 * tests feed it hand-made values against the "deviceAlerts" group. Results are read from the
 * button list, from the window rectangles, from the live test controls and from the calls the test
 * business object recorded. Tests that leave buttons in the list end with CleanAlerts, because the
 * list holds plain pointers.
 */
#include "DtmLib/sheet/tests/SheetTestSupport.h"

#include "DtmLib/config/AlertDefinitions.h"
#include "platform/tests/GoldenImage.h"
#include "platform/windows/UserInput.h"
#include "platform/windows/WindowImage.h"
#include "testsupport/LogCapture.h"

#include <gmock/gmock.h>

using namespace wren::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class AlertPage : public SheetFixture {
protected:
    SheetAlertPage& Page()
    {
        // Opened on demand, so that a test can call Page() repeatedly and get the same page, with
        // its id counter carried on.
        if (!sheet) Open(L"Alerts");
        auto* page = dynamic_cast<SheetAlertPage*>(sheet->GetPage(0));
        if (page == nullptr) throw std::runtime_error("no alert page");
        return *page;
    }
    DtmLib::AlertDefinition* Group() { return helper.GetAlertDefinition(L"deviceAlerts"); }
    static DtmLib::ItemValueResult Value(const wchar_t* name, const CComVariant& value)
    {
        return DtmLib::ItemValueResult(name, value);
    }
    // Button rectangles in the page's client coordinates.
    std::vector<RECT> Places(const std::list<CWnd*>& buttons)
    {
        std::vector<RECT> places;
        for (CWnd* button : buttons) {
            RECT rect{};
            button->GetWindowRect(&rect);
            ::MapWindowPoints(nullptr, Page().GetSafeHwnd(), reinterpret_cast<POINT*>(&rect), 2);
            // The rectangle was read in screen coordinates and mapped to the page's client area,
            // so it compares directly with the x and y given to ShowAlerts.
            places.push_back(rect);
        }
        return places;
    }

    // Handed to the page by address; the buttons in it live until CleanAlerts deletes them.
    std::list<CWnd*> buttons;
};

TEST_F(AlertPage, ActiveAlertsBecomeAColumnOfLaunchButtons)
{
    DtmLib::ItemValueResultCollection values;
    // The three active alerts arrive as a 32-bit number, a text and a 16-bit number, so the
    // conversion to VT_I2 is covered along with the layout.
    values.Add(Value(L"tag", CComVariant(1, VT_I4)));
    values.Add(Value(L"message", CComVariant(1, VT_I4)));  // no alert of the group
    values.Add(Value(L"descriptor", CComVariant(L"1")));
    values.Add(Value(L"polling_address", CComVariant(static_cast<short>(1))));
    SheetAlertPage& page = Page();
    page.ShowAlerts(10, 10, values, Group(), &buttons);

    ASSERT_EQ(buttons.size(), 3u);
    const std::vector<RECT> places = Places(buttons);
    // Rows are 45 apart: 10, 10 + 45 = 55 and 10 + 90 = 100. The skipped "message" between the
    // first two leaves no gap.
    const int tops[] = {10, 55, 100};
    for (std::size_t i = 0; i < places.size(); ++i) {
        EXPECT_EQ(places[i].left, 10);
        EXPECT_EQ(places[i].top, tops[i]);
        EXPECT_EQ(places[i].right - places[i].left, 238);
        EXPECT_EQ(places[i].bottom - places[i].top, 35);
    }
    const auto live = TestLaunchButton::LiveButtons();
    ASSERT_EQ(live.size(), 3u);
    EXPECT_EQ(live[0]->Caption(), L"Tag alert");
    EXPECT_EQ(live[1]->Caption(), L"Descriptor alert");
    EXPECT_EQ(live[2]->FunctionId(), 303);
    for (TestLaunchButton* button : live) {
        EXPECT_EQ(button->LaunchType(), 1);
        EXPECT_EQ(button->GenericDtm(), static_cast<IGenericDtm*>(dtm.p));
        EXPECT_EQ(button->Recorder().CallsTo(L"IDTMControl_Init").size(), 1u);
    }
    EXPECT_EQ(::GetDlgCtrlID(buttons.front()->GetSafeHwnd()), 2000);
    // The page starts at 2000 and three buttons took 2000 to 2002.
    EXPECT_EQ(page.nextControlId, 2003);
    // Customize runs once per ShowAlerts call, not once per button.
    EXPECT_EQ(page.customized, 1);

    ::RedrawWindow(parent, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const auto image = wren::RenderWindow(page.GetSafeHwnd(), true);
    ASSERT_TRUE(image);
    EXPECT_TRUE(MatchesGolden(*image, "alert-buttons", 8, 40));

    // A press opens the alert's function as a dialog of the frame.
    wren::UserInput::Click(buttons.front()->GetSafeHwnd(), POINT{20, 15});
    const auto opened = dtm->Recorder().CallsTo(L"IGenericDtm::OpenDialogActiveXControl");
    ASSERT_EQ(opened.size(), 1u);
    // The first button belongs to "tag", so its function id comes through as the argument.
    EXPECT_THAT(opened[0].args, ElementsAre(L"301"));
    page.CleanAlerts(&buttons);
}

TEST_F(AlertPage, OnlyValuesThatReadAsOneAreActive)
{
    struct ValueCase {
        const char* name;
        CComVariant value;
        bool active;
    };
    // Each refused case fails in its own way: 0 and 2 convert but are not 1, "on" cannot be
    // converted, 65537 overflows 16 bits (cutting it down would give 1), and an empty value
    // converts to 0.
    const std::vector<ValueCase> cases = {
        {"32-bit 1", CComVariant(1, VT_I4), true}, {"text 1", CComVariant(L"1"), true},
        {"0", CComVariant(0, VT_I4), false},       {"2", CComVariant(2, VT_I4), false},
        {"text", CComVariant(L"on"), false},       {"too large for 16 bits", CComVariant(65537, VT_I4), false},
        {"empty", CComVariant(), false},
    };
    SheetAlertPage& page = Page();
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        DtmLib::ItemValueResultCollection values;
        values.Add(Value(L"tag", c.value));
        page.ShowAlerts(10, 10, values, Group(), &buttons);
        // The list is reused across the cases without a clean-up between them, so an inactive case
        // passes only if ShowAlerts removed the button of the case before.
        EXPECT_EQ(buttons.size(), c.active ? 1u : 0u);
    }
    page.CleanAlerts(&buttons);
}

TEST_F(AlertPage, SecondCallReplacesTheButtons)
{
    SheetAlertPage& page = Page();
    DtmLib::ItemValueResultCollection first;
    first.Add(Value(L"tag", CComVariant(1, VT_I4)));
    first.Add(Value(L"descriptor", CComVariant(1, VT_I4)));
    page.ShowAlerts(10, 10, first, Group(), &buttons);
    ASSERT_EQ(buttons.size(), 2u);
    DtmLib::ItemValueResultCollection second;
    second.Add(Value(L"polling_address", CComVariant(1, VT_I4)));
    page.ShowAlerts(10, 10, second, Group(), &buttons);
    ASSERT_EQ(buttons.size(), 1u);
    // The column starts again at the given y; the new button does not continue below the two old
    // ones.
    EXPECT_EQ(Places(buttons)[0].top, 10);
    ASSERT_EQ(TestLaunchButton::LiveButtons().size(), 1u);
    EXPECT_EQ(TestLaunchButton::LiveButtons()[0]->FunctionId(), 303);
    EXPECT_EQ(page.customized, 2);
    page.CleanAlerts(&buttons);
    EXPECT_THAT(buttons, IsEmpty());
    EXPECT_THAT(TestLaunchButton::LiveButtons(), IsEmpty());
}

TEST_F(AlertPage, FailuresAreLoggedOrRaised)
{
    SheetAlertPage& page = Page();
    // A launch button that cannot be made: logged, no button, the id is used up all the same.
    LogCapture log(log4cxx::Level::getError());
    // With an empty factory no control can be made. The previous factory is put back before the
    // checks, so a failing check cannot leave the empty one in place.
    const wren::ActiveXSiteFactory previous = wren::SetCreateControlFactory({});
    page.CreateButton(L"x", 10, 10, 301, &buttons);
    wren::SetCreateControlFactory(previous);
    EXPECT_THAT(buttons, IsEmpty());
    EXPECT_EQ(page.nextControlId, 2001);
    EXPECT_TRUE(log.Contains("ActiveAlertBase::CreateButton CreateControl Failed"));

    // A failing IDTMControl_Init is raised to the caller.
    TestLaunchButton::InitResult() = E_ACCESSDENIED;
    // The raise comes after the button was added to the list, which is why CleanAlerts follows.
    // The result is set back to S_OK first, as it is shared by the test buttons made later.
    EXPECT_THROW(page.CreateButton(L"x", 10, 10, 301, &buttons), _com_error);
    TestLaunchButton::InitResult() = S_OK;
    page.CleanAlerts(&buttons);

    // No business object to translate the label with: E_POINTER.
    page.SetGenericDtm(nullptr);
    DtmLib::ItemValueResultCollection values;
    values.Add(Value(L"tag", CComVariant(1, VT_I4)));
    try {
        page.ShowAlerts(10, 10, values, Group(), &buttons);
        // Reached only if ShowAlerts returns normally, which would otherwise let the test pass
        // without checking the error code.
        ADD_FAILURE() << "no COM error";
    } catch (const _com_error& error) {
        EXPECT_EQ(error.Error(), E_POINTER);
    }
    page.CleanAlerts(&buttons);
}

}  // namespace
