// Registration of ActiveX controls (the control keys with their OLEMISC flags) and hosting a
// control by the ProgID that registration wrote.

#include "platform/activation/ComModule.h"
#include "platform/apartment/Apartment.h"
#include "platform/registry/RegKey.h"
#include "platform/tests/ActiveXTestControls.h"
#include "platform/tests/TempRegistry.h"
#include "platform/windows/MessageWait.h"
#include "testsupport/HResultChecks.h"

namespace wren::test {
namespace {

const GUID kTypeLibrary = GuidFromLiteral("4410E74F-C4EA-42A9-8CB6-0CC76A47F276");
const GUID kAppId = GuidFromLiteral("6E1B2C3D-4F5A-4B6C-9D7E-8F90112233AA");
// The two GUIDs are held by address, so they must live as long as this entry. 5005 comes back
// after the module path in the ToolboxBitmap32 key.
const ComControlEntry kTickerControl{Ticker::_GetMiscStatus(), 5005, &kTypeLibrary, L"1.0", &kAppId};
// Panel leaves out the last member, which is therefore null, and so gets no Control key. The array
// stands ahead of g_controlModule because objects in one source file are initialised in the order
// of their definitions.
const ComClassEntry kControlClasses[] = {
    {&CLSID_WrenTestTicker, L"WrenTest.Ticker.1", L"WrenTest.Ticker", L"Ticker Class", L"Apartment",
     &Ticker::CreateInstance, nullptr, &kTickerControl},
    {&CLSID_WrenTestPanel, L"WrenTest.Panel.1", L"WrenTest.Panel", L"Panel Class", L"Apartment", &Panel::CreateInstance,
     nullptr},
};
ComModule g_controlModule(L"WrenTestControls", kControlClasses);

// A null name reads the key's default value. A missing key and a missing value give different
// markers, and neither equals an empty text, so a row can tell an empty Control key from an absent
// one.
std::wstring Read(const std::wstring& path, const wchar_t* name = nullptr)
{
    CRegKey key;
    if (key.Open(HKEY_CLASSES_ROOT, path.c_str(), KEY_READ) != ERROR_SUCCESS) return L"<no key>";
    wchar_t text[512];
    ULONG chars = 512;
    return key.QueryStringValue(name, text, &chars) == ERROR_SUCCESS ? std::wstring(text) : L"<no value>";
}

class ControlRegistration : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the two tests don't share this object.
    TempRegistry registry;
};

TEST_F(ControlRegistration, ControlKeysCarryTheMiscStatusAndOnlyControlsHaveThem)
{
    ASSERT_OK(g_controlModule.RegisterServer());
    const std::wstring key = L"CLSID\\" + GuidToString(CLSID_WrenTestTicker);
    // The flags are stored as decimal text, 131473 for 0x20191, in the subkey 1, while MiscStatus
    // itself holds 0.
    const struct {
        std::wstring path;
        const wchar_t* name;
        std::wstring expected;
    } rows[] = {
        {key, nullptr, L"Ticker Class"},
        {key + L"\\MiscStatus", nullptr, L"0"},
        {key + L"\\MiscStatus\\1", nullptr, L"131473"},
        {key + L"\\Control", nullptr, L""},
        {key + L"\\Programmable", nullptr, L""},
        {key + L"\\ToolboxBitmap32", nullptr, g_controlModule.ModulePath() + L", 5005"},
        {key + L"\\TypeLib", nullptr, L"{4410E74F-C4EA-42A9-8CB6-0CC76A47F276}"},
        {key + L"\\Version", nullptr, L"1.0"},
        {key, L"AppID", GuidToString(kAppId)},
        {L"WrenTest.Ticker\\CurVer", nullptr, L"WrenTest.Ticker.1"},
        // A class without control data is a plain class.
        {L"CLSID\\" + GuidToString(CLSID_WrenTestPanel) + L"\\Control", nullptr, L"<no key>"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Read(row.path, row.name), row.expected) << std::string(row.path.begin(), row.path.end());
    }
    ASSERT_OK(g_controlModule.UnregisterServer());
    EXPECT_EQ(Read(key + L"\\MiscStatus"), L"<no key>");
}

TEST_F(ControlRegistration, HostCreatesAControlByItsProgId)
{
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    {
        // The inner block ends before CoUninitialize, so the smart pointers release their
        // interfaces while COM still runs on this thread. Registration comes first because
        // CreateControl looks the ProgID up in the registry.
        ASSERT_OK(g_controlModule.RegisterServer());
        TestControlClasses classes;
        CAxWindow host;
        ASSERT_NE(host.Create(nullptr, RECT{0, 0, 80, 30}, nullptr, WS_POPUP), nullptr);
        CComPtr<IUnknown> container;
        EXPECT_OK(host.CreateControl(L"WrenTest.Ticker", nullptr, &container));
        CComPtr<ITicker> ticker;
        EXPECT_OK(host.QueryControl(&ticker));
        EXPECT_HR(CO_E_CLASSSTRING, CAxWindow(host).CreateControl(L"WrenTest.Nothing"));
        // The window is destroyed and its pending messages are handled before COM shuts down.
        host.DestroyWindow();
        PumpPendingMessages();
    }
    CoUninitialize();
}

}  // namespace
}  // namespace wren::test
