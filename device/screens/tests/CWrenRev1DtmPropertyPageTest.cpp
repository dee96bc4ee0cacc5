// The device screen page base on the framework's page bench: the configuration change counter
// joins the first read and every refresh of a screen with a screen definition, before the
// definition's own items; a page without definition and the framework's own page read no counter.

#include "PageTestSupport.h"

#include "device/screens/CWrenRev1DtmPropertyPage.h"

#include "DtmLib/util/util.h"
#include "platform/threading/Clock.h"
#include "platform/windows/MessageBox.h"
#include "platform/windows/MessageWait.h"
#include "testsupport/BoTestSupport.h"
#include "testsupport/MainApartment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

WREN_TEST_MAIN_APARTMENT(COINIT_APARTMENTTHREADED);

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// A device screen on the bench's template; its data exchange can be made to fail.
class BenchScreen : public Wren::CWrenRev1DtmPropertyPage {
public:
    explicit BenchScreen(UINT templateId) : Wren::CWrenRev1DtmPropertyPage(templateId) {}
    bool bindMissingControl = false;

protected:
    // Binding a control id that the template lacks makes the data exchange fail, and with it the
    // framework's initialisation. The flag is off by default, so a page opens normally until a
    // test sets it.
    void DoDataExchange(CDataExchange* dx) override
    {
        if (bindMissingControl) DDX_Control(dx, kMissingControl, m_missing);
    }

private:
    static constexpr int kMissingControl = 4711;
    CButton m_missing;
};

class DevicePageBase : public wren::test::PageFixture {
protected:
    ~DevicePageBase() override { Close(); }

    // Opens the page in a sheet, bound as the owner binds it (empty screen: no definition).
    void Open(std::unique_ptr<DtmLib::DtmPropertyPage> made, const std::wstring& screen)
    {
        // The fixture owns the page from here on; the sheet and the container only get plain
        // pointers to it, which Close has to retire first.
        devicePage = std::move(made);
        devicePage->SetPageTitle(L"Device page");
        devicePage->SetScreenDefinition(screen.empty() ? nullptr : helper.GetScreenDefinition(screen));
        // The 1000 here is the step by which NextRefresh advances the clock, so one step makes one
        // refresh due.
        devicePage->SetSubscriptionSettings(1000, TRUE, FALSE);
        devicePage->SetConfigurationHelper(&helper);
        devicePage->SetGenericDtm(CComPtr<IGenericDtm>(dtm.p));
        devicePage->SetDtmEvents(nullptr);
        devicePage->SetDtmContainer(container);
        devicePage->SetDtmGui(&gui);
        devicePage->SetDtmWindow(&gui);
        devicePage->SetUserLevel(L"engineer");
        container->page = devicePage.get();
        deviceSheet = std::make_unique<CPropertySheet>(L"Device sheet");
        deviceSheet->AddPage(devicePage.get());
        // Created modeless, so the call returns and the test can pump messages itself.
        ASSERT_TRUE(deviceSheet->Create(nullptr, WS_POPUP | WS_CAPTION | WS_VISIBLE));
        gui.Settle();
    }

    // May be called twice: a test closes its page between cases and the destructor calls again,
    // when the empty deviceSheet ends it at once.
    void Close()
    {
        if (!deviceSheet) return;
        gui.Settle();
        // The page's cleanup runs while its window still exists. Then the window goes, pending
        // messages are handled, and the container's pointer is cleared before the page is deleted.
        devicePage->CleanupUIBase();
        deviceSheet->DestroyWindow();
        wren::PumpPendingMessages();
        container->page = nullptr;
        // The sheet was given a pointer to the page by AddPage, so it is released before the page.
        deviceSheet.reset();
        devicePage.reset();
    }

    // The items of the read at index, and of the next refresh.
    std::vector<std::wstring> FirstRead() const
    {
        return gui.reads.empty() ? std::vector<std::wstring>{} : gui.reads[0].items;
    }
    std::vector<std::wstring> NextRefresh(wren::ManualClockForTesting& clock)
    {
        // The count is taken before the clock moves, so a read that the advance causes is
        // recognised as new.
        const std::size_t before = gui.reads.size();
        clock.Advance(1000);
        wren::test::PumpUntil([&] { return gui.reads.size() > before; });
        gui.Settle();
        // An empty list stands for a refresh that did not come, so a test that expects the counter
        // fails instead of reading an old entry.
        return gui.reads.size() > before ? gui.reads.back().items : std::vector<std::wstring>{};
    }

    std::unique_ptr<DtmLib::DtmPropertyPage> devicePage;
    std::unique_ptr<CPropertySheet> deviceSheet;
};

constexpr wchar_t kCounter[] = L"config_change_counter";

TEST_F(DevicePageBase, ScreenWithoutSubscriptionItemsReadsTheCounterFirstAndOnEveryRefresh)
{
    wren::ManualClockForTesting clock;
    Open(std::make_unique<BenchScreen>(wren::test::kFullPageTemplate), L"PlainScreen");
    // ElementsAre matches the whole list: the counter is there and nothing else, even though the
    // definition adds no items of its own.
    EXPECT_THAT(devicePage->ScreenSubscriptionItemsForTesting().GetList(),
                ElementsAre(::testing::Field(&DtmLib::Item::name, kCounter)));
    EXPECT_THAT(FirstRead(), Contains(kCounter));
    for (int cycle = 0; cycle < 2; ++cycle) EXPECT_THAT(NextRefresh(clock), Contains(kCounter));
}

TEST_F(DevicePageBase, CounterComesBeforeTheScreenDefinitionsItems)
{
    wren::ManualClockForTesting clock;
    Open(std::make_unique<BenchScreen>(wren::test::kFullPageTemplate), L"TestScreen");
    const auto& items = devicePage->ScreenSubscriptionItemsForTesting().GetList();
    // Stops the test before the two indexed reads below if the list is too short.
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items[0].name, kCounter);
    EXPECT_EQ(items[1].name, L"screen_item_a");
    EXPECT_THAT(FirstRead(), Contains(kCounter));
    EXPECT_THAT(NextRefresh(clock), Contains(kCounter));
}

TEST_F(DevicePageBase, PagesWithoutDefinitionOrDeviceBaseReadNoCounter)
{
    struct Case {
        const char* what;
        bool deviceBase;
        const wchar_t* screen;
    };
    // Each case takes away one of the two conditions for the counter: the first has the device
    // base but no definition, the second a definition but the framework's page.
    const Case cases[] = {
        {"device screen without definition", true, L""},
        {"framework page with definition", false, L"PlainScreen"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        wren::ManualClockForTesting clock;
        std::unique_ptr<DtmLib::DtmPropertyPage> made;
        if (row.deviceBase) {
            made = std::make_unique<BenchScreen>(wren::test::kFullPageTemplate);
        } else {
            made = std::make_unique<wren::test::TestPage>(wren::test::kFullPageTemplate);
        }
        Open(std::move(made), row.screen);
        // Makes sure that a read took place, as an empty list would also lack the counter.
        ASSERT_FALSE(gui.reads.empty());
        EXPECT_THAT(FirstRead(), Not(Contains(kCounter)));
        EXPECT_THAT(NextRefresh(clock), Not(Contains(kCounter)));
        Close();
        // FirstRead looks at reads[0], so the reads of this case must be gone before the next page
        // opens.
        gui.reads.clear();
    }
}

// A second initialisation of the same page (its window made again) adds the counter only once.
TEST_F(DevicePageBase, InitialisedTwiceTheCounterStaysOnce)
{
    Open(std::make_unique<BenchScreen>(wren::test::kFullPageTemplate), L"PlainScreen");
    // Opening the sheet has already initialised the page once; this is the second run on the same
    // item list.
    EXPECT_TRUE(devicePage->OnInitDialog());
    const auto& items = devicePage->ScreenSubscriptionItemsForTesting().GetList();
    EXPECT_EQ(std::count_if(items.begin(), items.end(), [](const DtmLib::Item& item) { return item.name == kCounter; }),
              1);
}

TEST_F(DevicePageBase, InitialisationAnswersTrueWhenTheFrameworkAnswersFalse)
{
    // Answers a message box raised by the failing data exchange, so that the test does not wait
    // for a user.
    wren::MessageBoxScript::SetHandler([](const wren::MessageBoxInfo&) { return IDOK; });
    auto made = std::make_unique<BenchScreen>(wren::test::kFullPageTemplate);
    // Open takes the ownership, so a plain pointer is kept to reach the flag; it stays valid until
    // Close.
    BenchScreen* screen = made.get();
    Open(std::move(made), L"PlainScreen");
    // Set only after Open, so the page's first initialisation succeeds.
    screen->bindMissingControl = true;
    // The qualified name bypasses the override and shows that the framework's part really answers
    // false in this state; the next call goes through the device page.
    EXPECT_FALSE(screen->DtmLib::DtmPropertyPage::OnInitDialog());
    EXPECT_TRUE(screen->OnInitDialog());
    // The handler is set through a static call and would otherwise stay in place for later tests.
    wren::MessageBoxScript::SetHandler(nullptr);
}

}  // namespace
