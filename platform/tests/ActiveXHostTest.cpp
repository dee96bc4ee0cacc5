// The ActiveX container with composite controls: sinks, place requests, ambient properties,
// dialog sites, keyboard routing.

#include "platform/apartment/Apartment.h"
#include "platform/automation/Locale.h"
#include "platform/dialogs/DialogTemplate.h"
#include "platform/tests/ActiveXTestControls.h"
#include "platform/tests/GoldenImage.h"
#include "platform/tests/UiTestSupport.h"
#include "platform/windows/StandardControls.h"
#include "platform/windows/WindowImage.h"
#include "testsupport/HResultChecks.h"

namespace wren::test {
namespace {

class ComApartment {
public:
    // S_OK and not S_FALSE: the thread must not be initialised already, so the COM of one test has
    // to be gone before the next one starts. The destructor pairs this call.
    ComApartment() { EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK); }
    ~ComApartment() { CoUninitialize(); }
};

class ActiveXHostTest : public UiFixture {
protected:
    ActiveXHostTest() : UiFixture(L"WrenActiveXTest") { EXPECT_TRUE(AtlAxWinInit()); }
    ~ActiveXHostTest() override
    {
        // Hosts go while COM is still there.
        if (parent != nullptr && IsWindow(parent)) {
            // Takes the hosts and dialogs inside the parent with it. The pump that follows runs
            // what was posted meanwhile, still before the members are destroyed and COM is shut
            // down.
            DestroyWindow(parent);
        }
        PumpPendingMessages();
    }

    // A host window in the parent holding a new control of the class.
    HWND Host(const CLSID& clsid, RECT rect, IUnknown** control)
    {
        // CAxWindow only wraps the handle and does not destroy the window when it goes out of
        // scope. The window belongs to its parent, so the returned handle stays good until the
        // host or the parent is destroyed.
        CAxWindow host;
        host.Create(parent, rect, nullptr, WS_CHILD | WS_VISIBLE, 0, 100);
        EXPECT_NE(host.m_hWnd, nullptr);
        EXPECT_OK(AtlAxCreateControlEx(GuidToString(clsid).c_str(), host, nullptr, nullptr, control));
        PumpPendingMessages();
        return host;
    }

    // Returns the Ticker in a site, or null when the site has no control or one without ITicker.
    // The downcast holds only because the Ticker class itself implements the interface that comes
    // back, with no proxy between. The result carries no reference, so a caller that uses it after
    // the host is gone must take its own.
    static Ticker* TickerOf(HWND site)
    {
        CComPtr<IUnknown> unknown;
        if (FAILED(AtlAxGetControl(site, &unknown))) return nullptr;
        CComPtr<ITicker> ticker;
        unknown->QueryInterface(IID_ITicker, reinterpret_cast<void**>(&ticker));
        return ticker ? static_cast<Ticker*>(ticker.p) : nullptr;
    }

    // Declared before classes so that COM is started before classes is built and stopped after it
    // is destroyed.
    ComApartment apartment;
    TestControlClasses classes;
    HWND parent = Make(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 420, 240});
};

// Works as TickerOf does: null for a control without IPanel, otherwise a plain pointer with no
// reference, so the caller must keep its IUnknown for as long as it uses the panel.
Panel* PanelOf(IUnknown* unknown)
{
    CComPtr<IPanel> panel;
    unknown->QueryInterface(IID_IPanel, reinterpret_cast<void**>(&panel));
    return panel ? static_cast<Panel*>(panel.p) : nullptr;
}

TEST_F(ActiveXHostTest, CompositeSinkGetsTheEventsOfItsSiteUntilItsDialogGoes)
{
    CComPtr<IUnknown> control;
    HWND host = Host(CLSID_WrenTestPanel, RECT{10, 10, 250, 90}, &control);
    Panel* panel = PanelOf(control);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->m_hWnd, nullptr);
    EXPECT_EQ(GetParent(panel->m_hWnd), host);

    Ticker* ticker = TickerOf(GetDlgItem(panel->m_hWnd, kTickerId));
    ASSERT_NE(ticker, nullptr);
    // The ticker is used after its host is destroyed, so the test needs a reference of its own;
    // control does the same for the panel.
    CComPtr<ITicker> keep(ticker);
    ticker->Tick(L"overview");
    ticker->Count(7);
    EXPECT_EQ(panel->ticks, std::vector<std::wstring>{L"overview"});
    EXPECT_EQ(panel->counts, std::vector<LONG>{7});
    // The base is named because Ticker has a second connection point, for IPropertyNotifySink. The
    // extra parentheses keep the comma between the template arguments from splitting the macro's
    // arguments.
    EXPECT_EQ((ticker->IConnectionPointImpl<Ticker, &DIID_TickerEvents>::Point().SinkCount()), 1u);

    DestroyWindow(host);
    PumpPendingMessages();
    EXPECT_EQ((ticker->IConnectionPointImpl<Ticker, &DIID_TickerEvents>::Point().SinkCount()), 0u);
    // Both objects are still alive here, so the panel hears nothing because the connection is
    // gone, not because the panel is.
    ticker->Tick(L"late");
    EXPECT_EQ(panel->ticks.size(), 1u);
}

TEST_F(ActiveXHostTest, PlaceRequestReachesTheParentWhichMayRefuseIt)
{
    std::vector<RECT> asked;
    LRESULT answer = 0;
    // Returns false for everything but the place request, which leaves other messages to their
    // usual handling. answer is captured by reference, so the test changes the parent's reply
    // between requests without setting a new handler.
    windowClass.SetHandler([&](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
        if (message != WM_NOTIFY) return false;
        const auto* notice = reinterpret_cast<const NMAXPOSRECT*>(lParam);
        if (notice->hdr.code != AXN_POSRECTCHANGE) return false;
        // The rectangle is copied, since the notice is only good while the message is being
        // handled.
        asked.push_back(notice->rect);
        *result = answer;
        return true;
    });
    CComPtr<IUnknown> control;
    Host(CLSID_WrenTestPanel, RECT{10, 10, 250, 90}, &control);
    Panel* panel = PanelOf(control);
    ASSERT_NE(panel, nullptr);

    ASSERT_OK(panel->RequestPlace(200, 60));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].left, 10);
    EXPECT_EQ(asked[0].right, 210);
    EXPECT_EQ(asked[0].bottom, 60);
    RECT r{};
    GetWindowRect(panel->m_hWnd, &r);
    EXPECT_EQ(r.right - r.left, 200);  // granted by the host

    answer = 1;  // the parent places the control itself
    ASSERT_OK(panel->RequestPlace(120, 30));
    ASSERT_EQ(asked.size(), 2u);
    GetWindowRect(panel->m_hWnd, &r);
    // The parent in this test answers 1 but moves nothing, so the width stays at 200 instead of
    // going to the 120 asked for.
    EXPECT_EQ(r.right - r.left, 200);
}

TEST_F(ActiveXHostTest, AmbientBackColorChangeRepaintsTheComposite)
{
    CComPtr<IUnknown> control;
    HWND host = Host(CLSID_WrenTestPanel, RECT{10, 10, 250, 90}, &control);
    auto before = RenderWindow(host, true);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->Pixel(2, 2), GetSysColor(COLOR_BTNFACE));
    EXPECT_TRUE(MatchesGolden(*before, "activex_panel_default", 24, 40));

    CComPtr<IAxWinAmbientDispatch> ambient;
    ASSERT_OK(CAxWindow(host).QueryHost(&ambient));
    ASSERT_OK(ambient->put_BackColor(RGB(255, 236, 179)));
    PumpPendingMessages();
    auto after = RenderWindow(host, true);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->Pixel(2, 2), RGB(255, 236, 179));
    EXPECT_TRUE(MatchesGolden(*after, "activex_panel_ambient", 24, 40));

    // The control reads the ambient through its site's dispatch, as every control does.
    CComVariant value;
    CComPtr<IOleObject> object;
    ASSERT_OK(control->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object)));
    OLE_COLOR color = 0;
    EXPECT_OK(PanelOf(control)->GetAmbientBackColor(color));
    EXPECT_EQ(color, RGB(255, 236, 179));
}

TEST_F(ActiveXHostTest, ControlReadsTheAmbientsAndHearsOfTheirChanges)
{
    CComPtr<IUnknown> control;
    HWND host = Host(CLSID_WrenTestTicker, RECT{10, 10, 90, 40}, &control);
    Ticker* ticker = TickerOf(host);
    ASSERT_NE(ticker, nullptr);
    BOOL userMode = FALSE;
    EXPECT_OK(ticker->GetAmbientUserMode(userMode));
    EXPECT_TRUE(userMode);
    LCID lcid = 0;
    EXPECT_OK(ticker->GetAmbientLocaleID(lcid));
    EXPECT_EQ(lcid, LOCALE_USER_DEFAULT);
    CComPtr<IFont> font;
    ASSERT_OK(ticker->GetAmbientFont(&font));
    CComBSTR face;
    font->get_Name(&face);
    EXPECT_STREQ(face, L"MS Shell Dlg");

    CComPtr<IAxWinAmbientDispatch> ambient;
    ASSERT_OK(CAxWindow(host).QueryHost(&ambient));
    ASSERT_OK(ambient->put_UserMode(VARIANT_FALSE));
    ASSERT_OK(ambient->put_UserMode(VARIANT_FALSE));  // no change, nothing to tell
    ASSERT_OK(ambient->put_LocaleID(0x0407));
    // Three puts leave two entries, in the order they were made: the repeated user mode is not
    // passed on.
    EXPECT_EQ(ticker->ambientChanges, (std::vector<DISPID>{DISPID_AMBIENT_USERMODE, DISPID_AMBIENT_LOCALEID}));
    EXPECT_OK(ticker->GetAmbientUserMode(userMode));
    EXPECT_FALSE(userMode);
    EXPECT_OK(ticker->GetAmbientLocaleID(lcid));
    EXPECT_EQ(lcid, 0x0407u);
}

// The persisted stream of a Ticker as a dialog template carries it: _cx, _cy, Caption "Hi", Color.
const std::vector<BYTE> kTickerStream = {
    0x03, 0x00, 0x34, 0x06, 0x00, 0x00,                                      // _cx 1588
    0x03, 0x00, 0x11, 0x02, 0x00, 0x00,                                      // _cy 529
    0x08, 0x00, 0x06, 0x00, 0x00, 0x00, 0x48, 0x00, 0x69, 0x00, 0x00, 0x00,  // Caption "Hi"
    0x03, 0x00, 0x00, 0x80, 0x00, 0x00,                                      // Color 0x8000
};

// What a container's loop does with a message: the UI-active control first, then the dialog.
bool ContainerLoop(HWND dialog, MSG msg)
{
    // The order matters: IsDialogMessageW would use up Tab and the other navigation keys before
    // the control was offered them. True means that one of the two took the message; false means
    // that it was dispatched here in the ordinary way.
    if (AtlAxTranslateAccelerator(&msg)) return true;
    if (IsDialogMessageW(dialog, &msg)) return true;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    return false;
}

TEST_F(ActiveXHostTest, DialogSitesLoadTheirStreamAndAnUnregisteredClassLeavesAnEmptySite)
{
    TemplateBuilder t(WS_CHILD | WS_VISIBLE | DS_SETFONT | DS_CONTROL, 200, 80);
    t.Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP, 4, 4, 40, 14, IDOK, kTestLabelClass, L"OK");
    t.Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP, 50, 4, 60, 20, 10, GuidToString(CLSID_WrenTestTicker));
    t.Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP, 50, 30, 60, 20, 11, L"{0B0B0B0B-0000-4000-8000-00000000DEAD}");
    const std::vector<BYTE> dialogTemplate = t.Bytes();
    const std::vector<BYTE> init = DialogInit(10, kDialogInitLoadFromStream, kTickerStream);

    ::testing::internal::CaptureStderr();
    HWND dialog = CreateDialogIndirectWithInit(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(dialogTemplate.data()), init,
                                               parent, nullptr, 0);
    // The capture ends before the first assertion, since a failed ASSERT leaves the test at once
    // and stderr would stay captured.
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(dialog, nullptr);

    Ticker* ticker = TickerOf(GetDlgItem(dialog, 10));
    ASSERT_NE(ticker, nullptr);
    EXPECT_STREQ(ticker->m_caption, L"Hi");
    EXPECT_EQ(ticker->m_color, 0x8000u);

    HWND empty = GetDlgItem(dialog, 11);
    ASSERT_NE(empty, nullptr);
    wchar_t className[64] = {};
    GetClassNameW(empty, className, 64);
    EXPECT_STREQ(className, kEmptyActiveXSiteClass);
    EXPECT_NE(log.find("0B0B0B0B-0000-4000-8000-00000000DEAD"), std::string::npos) << log;

    // Tab from the button goes into the control, which becomes the UI-active one.
    SetFocus(GetDlgItem(dialog, IDOK));
    // The focus is on the button, which no host holds, so the accelerator step passes and
    // IsDialogMessageW moves the focus on.
    EXPECT_TRUE(ContainerLoop(dialog, MSG{GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}}));
    EXPECT_EQ(GetFocus(), ticker->m_hWnd);
    EXPECT_TRUE(ticker->m_bUIActive);

    // Keys reach the control first; the one it takes goes no further.
    UserInput::KeyDown(VK_CONTROL);
    ticker->offered.clear();
    EXPECT_TRUE(ContainerLoop(dialog, MSG{GetFocus(), WM_KEYDOWN, 'K', 0, 0, {}}));
    UserInput::KeyUp(VK_CONTROL);
    ASSERT_EQ(ticker->offered.size(), 1u);
    EXPECT_EQ(ticker->offered[0].wParam, static_cast<WPARAM>('K'));
    ContainerLoop(dialog, MSG{GetFocus(), WM_KEYDOWN, 'A', 0, 0, {}});
    // A plain A is offered to the control too; whether the control takes it is not checked.
    EXPECT_EQ(ticker->offered.size(), 2u);

    // A key in a window that no host holds is not offered.
    SetFocus(GetDlgItem(dialog, IDOK));
    MSG outside{GetFocus(), WM_KEYDOWN, 'K', 0, 0, {}};
    EXPECT_FALSE(AtlAxTranslateAccelerator(&outside));
    DestroyWindow(dialog);
}

TEST_F(ActiveXHostTest, SiteWithoutDataStartsNewAndHostAnswersForItsControl)
{
    TemplateBuilder t(WS_CHILD | WS_VISIBLE | DS_SETFONT | DS_CONTROL, 200, 80);
    t.Item(WS_CHILD | WS_VISIBLE, 50, 4, 60, 20, 10, GuidToString(CLSID_WrenTestTicker));
    const std::vector<BYTE> dialogTemplate = t.Bytes();
    // The empty braces mean no data for the site, so the caption checked below is the one a new
    // Ticker starts with.
    HWND dialog = CreateDialogIndirectWithInit(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(dialogTemplate.data()), {},
                                               parent, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    HWND site = GetDlgItem(dialog, 10);
    Ticker* ticker = TickerOf(site);
    ASSERT_NE(ticker, nullptr);
    EXPECT_STREQ(ticker->m_caption, L"tick");
    // The site's size in dialog units becomes the control's extent and its window's size.
    RECT siteRect{};
    GetClientRect(site, &siteRect);
    RECT controlRect{};
    GetClientRect(ticker->m_hWnd, &controlRect);
    EXPECT_EQ(controlRect.right, siteRect.right);
    SIZEL pixels{};
    AtlHiMetricToPixel(&ticker->m_sizeExtent, &pixels);
    // Going from pixels to HIMETRIC and back rounds, so one pixel of difference is allowed.
    EXPECT_NEAR(pixels.cx, siteRect.right, 1);

    CComPtr<IUnknown> host;
    ASSERT_OK(AtlAxGetHost(site, &host));
    CComPtr<IOleClientSite> clientSite;
    EXPECT_OK(host->QueryInterface(IID_IOleClientSite, reinterpret_cast<void**>(&clientSite)));
    CComPtr<IUnknown> none;
    // The dialog contains a site but is no host itself, so asking it for a control fails.
    EXPECT_HR(E_FAIL, AtlAxGetControl(dialog, &none));
    DestroyWindow(dialog);
}

}  // namespace
}  // namespace wren::test
