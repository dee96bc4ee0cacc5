// The navigation menu control as the navigation container drives it: Init and Load with a
// navigation section, clicks on group headers and tree entries by message, ActivateMenu.

#include "controls/labels/ControlFrame.h"
#include "controls/navigation/DtmNavigation.h"
#include "platform/atl/AtlHost.h"
#include "platform/automation/ComBstr.h"
#include "platform/com/ComObject.h"
#include "platform/gdi/Surface.h"
#include "platform/loader/Loader.h"
#include "platform/shortcutbar/ShortcutBar.h"
#include "platform/tests/GoldenImage.h"
#include "platform/tests/TempRegistry.h"
#include "platform/tests/UiTestSupport.h"
#include "platform/treeview/TreeView.h"
#include "platform/windows/WindowImage.h"
#include "platform/xml/XmlDom.h"
#include "testsupport/FakeGenericDtm.h"
#include "testsupport/HResultChecks.h"
#include "testsupport/MainApartment.h"
#include "testsupport/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <sstream>

// Tests the navigation pane as a hosted ActiveX control. The fixture registers the controls
// library, creates the control by its ProgID inside a window, connects an event sink, then calls
// Init and Load with a section of an XML fixture. The tests send real window messages to the group
// headers and tree rows and compare the keys that reach the sink, the captions and rows shown, the
// errors logged by the fake DTM, and the rendered pixels. HostAndLoad has to run first in each
// test, because the helpers for bar, trees and activation use the pointers it sets.
WREN_TEST_MAIN_APARTMENT(COINIT_APARTMENTTHREADED);

namespace wren::test {
namespace {

// Records the LoadDialog events of the control.
class LoadDialogSink : public CComObjectRootEx<CComSingleThreadModel>, public IDispatch {
public:
    // The sink answers for the event interface's own IID with its plain IDispatch, so a connection
    // point that queries for that IID during Advise gets a usable pointer.
    BEGIN_COM_MAP(LoadDialogSink)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY_IID(DIID___DtmNavigation, IDispatch)
    END_COM_MAP()
    STDMETHOD(GetTypeInfoCount)(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // Only LoadDialog with exactly one argument is recorded; other calls still succeed, so an
    // unexpected event does not look like a failure to the control. The argument is converted to a
    // string first. If that conversion fails, the variant stays empty and "?" is stored, which
    // makes a comparison with an expected key fail visibly.
    STDMETHOD(Invoke)(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        if (dispid == DISPID_DtmNavigation_LoadDialog && params != nullptr && params->cArgs == 1) {
            CComVariant key;
            VariantChangeType(&key, &params->rgvarg[0], 0, VT_BSTR);
            keys.push_back(key.vt == VT_BSTR ? std::wstring(key.bstrVal, SysStringLen(key.bstrVal)) : L"?");
        }
        return S_OK;
    }
    // Keys in the order of arrival. Tests clear this between clicks, so that each comparison
    // covers one click only.
    std::vector<std::wstring> keys;
};

// Widens the file byte by byte, which is right only for characters below 128. A fixture with other
// characters would need a real UTF-8 conversion here.
std::wstring FixtureText()
{
    std::ifstream in(std::filesystem::path(WREN_NAVIGATION_DATA) / "navigation.xml");
    std::stringstream text;
    text << in.rdbuf();
    const std::string utf8 = text.str();
    return std::wstring(utf8.begin(), utf8.end());  // the fixture is plain ASCII
}

// Parses the fixture anew on each call and returns the element directly under the configuration
// root, for example "/configuration/navigationSection". The tests therefore never share a
// document.
CComPtr<IXMLDOMNode> Section(const wchar_t* name)
{
    CComPtr<IXMLDOMDocument2> document;
    EXPECT_OK(CreateXmlDocument(&document));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    EXPECT_OK(document->loadXML(CComBSTR(FixtureText().c_str()), &loaded));
    // A parse error is reported through this flag, so it is checked besides the result code.
    EXPECT_EQ(loaded, VARIANT_TRUE);
    CComPtr<IXMLDOMNode> section;
    EXPECT_OK(document->selectSingleNode(CComBSTR((std::wstring(L"/configuration/") + name).c_str()), &section));
    return section;
}

class DtmNavigationTest : public UiFixture {
protected:
    // The checks here are EXPECT, not ASSERT, because a constructor cannot return a value and
    // ASSERT needs a plain void function. The members are already constructed when this body runs,
    // so the registry member is in place before the library registers itself.
    DtmNavigationTest() : UiFixture(L"WrenNavigationTest")
    {
        EXPECT_TRUE(AtlAxWinInit());
        HMODULE module = LoadLibrary(L"" WREN_CONTROLS_LIBRARY);
        EXPECT_NE(module, nullptr);
        // Registration must come before HostAndLoad, which finds the control through its ProgID.
        const auto registerServer = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer"));
        if (registerServer != nullptr) {
            EXPECT_OK(registerServer());
        }
        std::filesystem::create_directories(data.Path() / "images");
        // The only icon file written. It is one flat colour, so GroupImagesWereNotDrawn can count
        // its pixels, and since there is no file for the diagnostics group, that group's failed
        // icon load can be tested too.
        gdi::Surface::Create(16, 16, RGB(0, 120, 200))->WritePng((data.Path() / "images" / "device.png").string());
        dtm->SetTextAnswer(L"IGenericDtm::GetAppDataPath", data.WidePathWithSeparator());
        // Entries whose "includeIf" asks for this expression are left out of the trees, which the
        // expected rows rely on.
        dtm->SetExpressionResult(L"IsBurstSupported", false);
        // The offline labels are not in this table on purpose of the offline test, which expects
        // them to appear as their untranslated keys.
        for (auto [key, text] :
             {std::pair{L"device_label", L"Device"}, std::pair{L"overview_label", L"Overview"},
              std::pair{L"setup_label", L"Setup"}, std::pair{L"sensor_label", L"Sensor"},
              std::pair{L"noaction_label", L"No action"}, std::pair{L"diagnostics_label", L"Diagnostics"},
              std::pair{L"status_folder_label", L"Status"}, std::pair{L"status_label", L"Device status"},
              std::pair{L"empty_label", L"Empty"}, std::pair{L"nothing_label", L"Nothing"}}) {
            dtm->SetTranslation(key, text);
        }
        CComObject<LoadDialogSink>* made = nullptr;
        EXPECT_OK(CComObject<LoadDialogSink>::CreateInstance(&made));
        // CreateInstance hands out the object with a reference count of zero; this assignment
        // takes the first reference and keeps the sink alive.
        sink = made;
    }
    ~DtmNavigationTest() override
    {
        // The sink is disconnected while the control still exists. A cookie of 0 means that Advise
        // was not reached or gave nothing, so there is nothing to undo.
        if (connection && cookie != 0) connection->Unadvise(cookie);
        connection.Release();
        // The control's interfaces are released before its host window is destroyed, and the last
        // pump handles messages that the teardown left in the queue.
        navigation.Release();
        control.Release();
        if (IsWindow(parent)) DestroyWindow(parent);
        PumpPendingMessages();
    }

    // Brings the control to the state a test starts from. An ASSERT that fails here leaves only
    // this function, not the test that called it, so later failures in the same test can be a
    // consequence of the first one.
    void HostAndLoad(const wchar_t* section = L"navigationSection")
    {
        CAxWindow window;
        host = window.Create(parent, RECT{0, 0, 180, 300}, nullptr, WS_CHILD | WS_VISIBLE, 0, 100);
        ASSERT_OK(AtlAxCreateControlEx(L"DTMControlsWrenR1.DtmNavigation", host, nullptr, nullptr, &control));
        PumpPendingMessages();
        ASSERT_OK(control->QueryInterface(IID_IDtmNavigation, reinterpret_cast<void**>(&navigation)));
        CComPtr<_DtmNavigation> own;
        ASSERT_OK(control->QueryInterface(IID__DtmNavigation, reinterpret_cast<void**>(&own)));
        // The test needs the C++ object for its testing accessors. The local interface pointer is
        // released at the end of this function, so pane is a borrowed pointer that lives only as
        // long as control does.
        pane = static_cast<DtmNavigation*>(own.p);
        CComPtr<IConnectionPointContainer> points;
        ASSERT_OK(control->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points)));
        ASSERT_OK(points->FindConnectionPoint(DIID___DtmNavigation, &connection));
        // The sink is connected before Init and Load, so an event raised while the menu is being
        // built would be recorded as well. The first test relies on this when it expects no keys.
        ASSERT_OK(connection->Advise(static_cast<IDispatch*>(sink.p), &cookie));
        // container is null in the base fixture and set in DtmNavigationWithContainer; this is the
        // one difference between the two set-ups.
        ASSERT_OK(navigation->Init(dtm, container));
        ASSERT_OK(navigation->Load(Section(section)));
        PumpPendingMessages();
    }
    // The reference taken by the query is dropped on return. The result is borrowed from the pane
    // and must not be released or kept beyond it.
    ShortcutBar* Bar() const
    {
        CComPtr<IShortcutBar> bar;
        pane->BarForTesting()->Control()->QueryInterface(IID_IShortcutBar, reinterpret_cast<void**>(&bar));
        return static_cast<ShortcutBar*>(bar.p);
    }
    // position is the number of the "menuGroup" element counted from 1, while headers are counted
    // from 0 over the groups actually built. With the second group left out, Tree(3) belongs to
    // header 1. The result is null for a group without a tree, and otherwise borrowed as in Bar.
    TreeView* Tree(int position) const
    {
        ActiveXConstituent* element = pane->TreeForTesting(position);
        if (element == nullptr) return nullptr;
        CComPtr<ITreeView> tree;
        element->Control()->QueryInterface(IID_ITreeView, reinterpret_cast<void**>(&tree));
        return static_cast<TreeView*>(tree.p);
    }
    // SendMessage returns after the click has been handled, so tests can read the sink straight
    // away without pumping.
    void ClickHeader(int position) { SendMessageW(Bar()->HeaderForTesting(position)->hWnd(), BM_CLICK, 0, 0); }
    // A click on the row of the tree's list, as the mouse gives it.
    void ClickRow(TreeView* tree, int row)
    {
        HWND list = tree->ListForTesting()->hWnd();
        RECT item{};
        SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        // The point lies 4 pixels inside the row's left edge and halfway down it. A row from top
        // 16 to bottom 32 is hit at height 24.
        const LPARAM at = MAKELPARAM(item.left + 4, (item.top + item.bottom) / 2);
        SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(list, WM_LBUTTONUP, 0, at);
    }
    // Gives the error lines in logging order, cut before the description so that the expected
    // texts do not depend on its wording. A line without a description is kept whole, because a
    // failed find makes substr take everything.
    std::vector<std::wstring> ErrorTexts() const
    {
        std::vector<std::wstring> lines;
        for (const auto& entry : dtm->LogEntries()) {
            if (entry.level == LogLevel::Error) {
                lines.push_back(entry.text.substr(0, entry.text.find(L" ,Description")));
            }
        }
        return lines;
    }
    // A key that is not found must still give a successful result code, with found as the only
    // sign of the miss.
    VARIANT_BOOL Activate(const wchar_t* key)
    {
        VARIANT_BOOL found = VARIANT_FALSE;
        EXPECT_OK(navigation->ActivateMenu(CComBSTR(key), &found));
        return found;
    }

    // Declared first, so it is constructed before and destroyed after everything else in the
    // fixture.
    TempRegistry registry;
    TempFolder data;
    CComPtr<FakeGenericDtm> dtm = FakeGenericDtm::Create();
    // Stays null unless a derived fixture fills it before HostAndLoad.
    CComPtr<IDtmContainerControl> container;
    HWND parent = Make(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 200, 320});
    HWND host = nullptr;
    CComPtr<IUnknown> control;
    CComPtr<IDtmNavigation> navigation;
    DtmNavigation* pane = nullptr;
    CComPtr<CComObject<LoadDialogSink>> sink;
    CComPtr<IConnectionPoint> connection;
    DWORD cookie = 0;
};

// Any container object: the control only needs one to be set.
class PlainContainer : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<IDtmContainerControl> {
public:
    // The methods give neutral answers: success, no invoke id, function id 0 and not busy. None of
    // them records anything, so a test cannot tell from this object whether it was called.
    BEGIN_COM_MAP(PlainContainer)
        COM_INTERFACE_ENTRY(IDtmContainerControl)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
    STDMETHOD(UserValueChanged)(IDtmControl*) override { return S_OK; }
    STDMETHOD(GetInvokeID)(BSTR* id) override
    {
        *id = nullptr;
        return S_OK;
    }
    STDMETHOD(Notify)(int) override { return S_OK; }
    STDMETHOD(NotifyPage)(int, LPWSTR, int) override { return S_OK; }
    STDMETHOD(GetFunctionId)(LONG* id) override
    {
        *id = 0;
        return S_OK;
    }
    STDMETHOD(RefreshWindow)() override { return S_OK; }
    STDMETHOD(RefreshItems)(SAFEARRAY**) override { return S_OK; }
    STDMETHOD(LaunchUI)(int) override { return S_OK; }
    STDMETHOD(IsBusy)(VARIANT_BOOL* busy) override
    {
        *busy = VARIANT_FALSE;
        return S_OK;
    }
};

// The base constructor runs first and leaves container null; this one fills it in time for
// HostAndLoad, which is called from the test body.
class DtmNavigationWithContainer : public DtmNavigationTest {
protected:
    DtmNavigationWithContainer()
    {
        CComObject<PlainContainer>* made = nullptr;
        EXPECT_OK(CComObject<PlainContainer>::CreateInstance(&made));
        container = made;
    }
};

TEST_F(DtmNavigationWithContainer, BuildsOneGroupPerCompleteMenuGroupWithItsTree)
{
    HostAndLoad();
    EXPECT_EQ(Bar()->CurrentForTesting(), 0);
    // The group without treename is left out; the groups after it are built.
    EXPECT_EQ(Bar()->HeaderForTesting(0)->Caption(), L"Device");
    EXPECT_EQ(Bar()->HeaderForTesting(1)->Caption(), L"Diagnostics");
    EXPECT_EQ(Bar()->HeaderForTesting(2)->Caption(), L"Empty");
    // The second "overview" of the group is refused and logged below, so the tree shows a single
    // Overview row and the entries after it are still built.
    EXPECT_EQ(Tree(1)->ShownForTesting(), (std::vector<std::wstring>{L"Device", L"    Overview", L"    Setup",
                                                                     L"        Sensor", L"        No action"}));
    // Tree views are numbered by the menuGroup elements: the one left out keeps its number.
    EXPECT_EQ(Tree(2), nullptr);
    EXPECT_EQ(Tree(3)->ShownForTesting(),
              (std::vector<std::wstring>{L"Diagnostics", L"    Status", L"        Device status", L"    Overview"}));
    // The order matters: the entries of a group log before the next group is built, so the three
    // CreateMenu lines of the first group precede the BuildMenu line of the second and the icon
    // failure of the third.
    EXPECT_EQ(ErrorTexts(), (std::vector<std::wstring>{
                                L"Error on NavigationControl CreateMenu91",     // menuItem without action
                                L"Error on NavigationControl CreateMenu91",     // the comment
                                L"Error on NavigationControl CreateMenu35602",  // "overview" twice in a group
                                L"Error on Naviation Control BuildMenu91",      // no treename
                                L"BuildMenu LoadIconImageFromFile diagnostics Failed",
                            }));
    EXPECT_TRUE(sink->keys.empty());
    // A header shows its group's icon when the icon could be loaded.
    EXPECT_NE(Bar()->HeaderImageForTesting(0), nullptr);
    EXPECT_EQ(Bar()->HeaderImageForTesting(1), nullptr);
    EXPECT_NE(Bar()->HeaderImageForTesting(2), nullptr);
}

TEST_F(DtmNavigationWithContainer, ClicksRaiseLoadDialogWithTheKeyOfAnActionableEntry)
{
    HostAndLoad();
    struct Case {
        int tree;
        int row;
        std::vector<std::wstring> keys;
    };
    // Rows count the lines shown by the tree: 0 Device, 1 Overview, 2 Setup, 3 Sensor, 4 No
    // action.
    const Case cases[] = {
        {1, 1, {L"overview"}},  // the name, not the action
        {1, 3, {L"sensor"}},
        {1, 2, {}},  // a folder
        {1, 4, {}},  // a menu item without action
        {1, 0, {}},  // the group's top node
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row);
        sink->keys.clear();
        ClickRow(Tree(c.tree), c.row);
        EXPECT_EQ(sink->keys, c.keys);
    }
    // A header: the first actionable entry of its group, or nothing.
    sink->keys.clear();
    // The tree behind this header starts with the group node and the Status folder. Neither is
    // actionable, so the search goes on into the folder and finds the key "status".
    ClickHeader(1);
    EXPECT_EQ(sink->keys, std::vector<std::wstring>{L"status"});
    EXPECT_EQ(Bar()->CurrentForTesting(), 1);
    sink->keys.clear();
    // The group opens even though it has no actionable entry to raise.
    ClickHeader(2);
    EXPECT_TRUE(sink->keys.empty());
    EXPECT_EQ(Bar()->CurrentForTesting(), 2);
}

// Errors are compared as a difference, because Load itself has already logged the fixture's
// deliberate mistakes.
TEST_F(DtmNavigationWithContainer, ActivateMenuMarksTheEntryWithoutRaisingLoadDialog)
{
    HostAndLoad();
    dtm->Recorder().Clear();
    // Every switch logged one error line per menu node, burying the real errors.
    const std::size_t before = dtm->LogCount(LogLevel::Error);
    EXPECT_EQ(Activate(L"status"), VARIANT_TRUE);
    EXPECT_EQ(Bar()->CurrentForTesting(), 1);
    // Row 2 of this tree is "Device status", after the group node and its folder.
    EXPECT_EQ(Tree(3)->ListForTesting()->ListIndex(), 2);
    EXPECT_EQ(Activate(L"empty"), VARIANT_TRUE);  // a group's own name
    EXPECT_EQ(Bar()->CurrentForTesting(), 2);
    // This key makes the search run through all the groups without a match, which must not be
    // logged as an error.
    EXPECT_EQ(Activate(L"no_such_screen"), VARIANT_FALSE);
    EXPECT_EQ(dtm->LogCount(LogLevel::Error), before) << "nothing went wrong";
    EXPECT_TRUE(sink->keys.empty());
}

// Uninitialize stops the events but leaves the trees filled, so a key can still be found. Header 1
// was clicked just before, so the search for "overview" has to reach a group that is not the open
// one.
TEST_F(DtmNavigationWithContainer, AfterUninitializeClicksRaiseNothingAndActivateMenuStillWorks)
{
    HostAndLoad();
    ASSERT_OK(navigation->Uninitialize());
    ClickRow(Tree(1), 1);
    ClickHeader(1);
    EXPECT_TRUE(sink->keys.empty());
    EXPECT_EQ(Activate(L"overview"), VARIANT_TRUE);
}

TEST_F(DtmNavigationWithContainer, TheOfflineSectionAndAnEmptySection)
{
    // No translation is set for these labels, so the pane shows the label keys themselves.
    HostAndLoad(L"offlineNavigationSection");
    EXPECT_EQ(Tree(1)->ShownForTesting(), (std::vector<std::wstring>{L"offline_label", L"    offline_overview_label"}));
}

TEST_F(DtmNavigationWithContainer, DrawsThePaneWithTheOpenGroup)
{
    HostAndLoad();
    // Opens the second group, so the image shows a pane whose open group is not the first.
    ClickHeader(1);
    PumpPendingMessages();
    auto image = RenderWindow(parent, true);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(MatchesGolden(*image, "navigation-pane", 8, 120));
}

// The group images lay beneath the headers' windows, so no header showed its icon (the golden's
// tolerance hid it): each header with an icon shows the fixture icon, 16 pixels wide.
TEST_F(DtmNavigationWithContainer, GroupImagesWereNotDrawn)
{
    HostAndLoad();
    PumpPendingMessages();
    auto image = RenderWindow(parent, true);
    ASSERT_NE(image, nullptr);
    int iconPixels = 0;
    for (int y = 0; y < image->Height(); ++y) {
        // The comparison is exact, so a pixel blended or dithered on the way to the screen does
        // not count.
        for (int x = 0; x < image->Width(); ++x) iconPixels += image->Pixel(x, y) == RGB(0, 120, 200) ? 1 : 0;
    }
    // The device and the empty group, at least 14 of the icon's rows each; diagnostics has none.
    EXPECT_GE(iconPixels, 2 * 16 * 14);
    EXPECT_LE(iconPixels, 2 * 16 * 16);
}

// Uses the base fixture, so Init receives a null container. The same row and header raise
// "overview" and "status" when a container is set.
TEST_F(DtmNavigationTest, WithoutAContainerClicksRaiseNothing)
{
    HostAndLoad();
    ClickRow(Tree(1), 1);
    ClickHeader(1);
    EXPECT_TRUE(sink->keys.empty());
}

}  // namespace
}  // namespace wren::test
