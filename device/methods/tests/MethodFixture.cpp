/*
 * Runs a real method wizard in a test window, with a scripted bench in the place of the device.
 * The constructor registers the controls, loads the provider library and makes the parent window;
 * Open then prepares configuration and texts, creates the wizard through that library and shows
 * its first page. From there Click drives the active page and the small readers report what it
 * shows. The wizard and BenchGui share one bench, so scripted answers and recorded writes are the
 * same for both. A second Open in one test needs Reset before it, which deletes the old wizard and
 * renews the fakes.
 */
#include "device/methods/tests/MethodFixture.h"

#include "device/model/ConditionCallbacks.h"

#include "DtmLib/config/DtmConfiguration.h"
#include "DtmLib/config/FunctionDefinitions.h"
#include "DtmLib/config/RandomAccessList.h"
#include "DtmLib/config/UseCaseDefinitions.h"
#include "DtmLib/method/AbortDueToDeviceConnectionFailure.h"
#include "DtmLib/util/util.h"

#include "platform/atl/AtlHost.h"
#include "platform/automation/Bstr.h"
#include "platform/loader/Loader.h"
#include "platform/mfc/ModuleState.h"
#include "platform/text/Utf8.h"
#include "platform/windows/MessageWait.h"
#include "testsupport/HResultChecks.h"
#include "testsupport/MainApartment.h"

#include <fstream>
#include <sstream>

// The pages host ActiveX controls in windows of the main thread, which therefore has to be a
// single-threaded apartment.
WREN_TEST_MAIN_APARTMENT(COINIT_APARTMENTTHREADED);

namespace wren::test {

namespace {

// A file that cannot be opened gives an empty string and no error, which is why Open checks the
// configuration text for being empty.
std::wstring ReadText(const std::wstring& path)
{
    std::ifstream file(utf8::FromWide(path));
    std::stringstream text;
    text << file.rdbuf();
    return utf8::ToWide(text.str());
}

void Replace(std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again.
    for (std::size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Answers the conditions the configuration asks of the provider library with the device model's
// own functions. A name other than IsWriteProtected is answered as the lock condition.
int DeviceCondition(const wchar_t* feature, DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* definition)
{
    return std::wstring(feature) == L"IsWriteProtected" ? IsWriteProtected(reader, definition)
                                                        : IsDeviceLockEnabled(reader, definition);
}

// The control library registered once in the process (in the test's registry).
void RegisterControls()
{
    // A static local is initialized once, so the first fixture of the process registers the
    // library and later ones only check the stored result. A library that does not load or lacks
    // the export gives false, and the check below fails in each test that uses the fixture.
    static const bool registered = [] {
        AtlAxWinInit();
        HMODULE module = LoadLibrary(utf8::ToWide(WREN_CONTROLS_LIBRARY).c_str());
        const auto registerServer =
            module != nullptr ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer")) : nullptr;
        return registerServer != nullptr && SUCCEEDED(registerServer());
    }();
    EXPECT_TRUE(registered);
}

}  // namespace

DtmLib::StatusCode BenchGui::ReadItems(DtmLib::ItemCollection& items, DtmLib::ItemValueResultCollection& results)
{
    // Folds the bench's answer into two codes: a negative one is a failure, zero and positive ones
    // are a success. The overload with a request id passes the number on as it is.
    return m_bench.ReadItems(items, results) < 0 ? DtmLib::kStatusFailure : DtmLib::kStatusSuccess;
}

long BenchGui::ReadItems(std::wstring requestId, DtmLib::ItemCollection& items,
                         DtmLib::ItemValueResultCollection& results)
{
    return m_bench.ReadItems(requestId, items, results);
}

long BenchGui::WriteItem(DtmLib::ItemValue& value, DtmLib::ItemResult& result)
{
    // The single value goes through the same bench call as a group of values, so a test finds both
    // kinds among the recorded writes.
    DtmLib::ItemValueCollection values;
    values.Add(value);
    DtmLib::ItemResultCollection results;
    const long answer = m_bench.WriteItems(values, results);
    // Without an answer for this item the caller's result stays as it was.
    if (results.Contains(value.GetName())) result = results[value.GetName()];
    return answer;
}

long BenchGui::WriteItems(DtmLib::ItemValueCollection& values, DtmLib::ItemResultCollection& results)
{
    return m_bench.WriteItems(values, results);
}

DtmLib::StatusCode BenchGui::ReadDataFromCache(DtmLib::ItemCollection& items,
                                               DtmLib::ItemValueResultCollection& results)
{
    return m_bench.ReadDataFromCache(items, results);
}

long BenchGui::WriteDataToCache(DtmLib::ItemValueCollection values) { return m_bench.WriteDataToCache(values); }

DtmLib::ItemCollection BenchGui::GetFeatureListItems(std::wstring list)
{
    // The request is kept as it came, even when it yields no item, so that a test can check what
    // was asked for.
    featureLists.push_back(list);
    DtmLib::ItemCollection items;
    std::wstringstream names(list);
    // The list holds feature names separated by commas, with blanks around them allowed. Each
    // known feature adds the items named under its refreshRelation; an unknown one, or one without
    // that relation, adds nothing.
    for (std::wstring name; std::getline(names, name, L',');) {
        DtmLib::FeatureDefinition* feature =
            configuration != nullptr ? configuration->GetFeatureDefinition(DtmLib::Trim(name)) : nullptr;
        DtmLib::ConfigurationElementDefinition* relation =
            feature != nullptr ? feature->GetChild(L"refreshRelation") : nullptr;
        if (relation == nullptr || relation->GetChildren() == nullptr) continue;
        for (DtmLib::ConfigurationElementDefinition* item : relation->GetChildren()->GetList())
            items.Add(DtmLib::Item(item->GetName()));
    }
    return items;
}

MethodFixture::MethodFixture()
{
    RegisterControls();
    provider = LoadLibraryW(
        (std::wstring(WREN_METHOD_PROVIDER_DIR) + MapModuleFileName(L"DeviceMethodTestProvider.dll")).c_str());
    EXPECT_NE(provider, nullptr);
    if (provider != nullptr) {
        using Setter = void (*)(int (*)(const wchar_t*, DtmLib::IReadWrite*, DtmLib::FeatureDefinition*));
        // The configuration names functions of the provider library, so the library gets a way
        // back to DeviceCondition in the test program.
        if (const auto set = reinterpret_cast<Setter>(GetProcAddress(provider, "SetFeatureHandler")))
            set(&DeviceCondition);
    }
    // Dialog templates and other resources are looked up in the provider library from here on. The
    // earlier handle is kept for the destructor, so the next test starts from it.
    previousResources = AfxGetResourceHandle();
    AfxSetResourceHandle(provider);
    DtmLib::AbortDueToDeviceConnectionFailure::SetDialogTemplateId(9794);
    parent = windowClass.Create(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 700, 460}, 0, L"", 0);
    dtm = FakeGenericDtm::Create();
    SetDeviceState(0, 0);
}

MethodFixture::~MethodFixture()
{
    // The wizard goes first, while its parent window and the bench it points to still exist. The
    // messages are pumped after each step so that none is left for the next test, and the resource
    // handle is put back once the windows are gone.
    delete wizard;
    PumpPendingMessages();
    if (IsWindow(parent)) DestroyWindow(parent);
    PumpPendingMessages();
    AfxSetResourceHandle(previousResources);
}

void MethodFixture::Reset()
{
    // The wizard holds plain pointers to the helper and the bench, so it must be gone before they
    // are replaced below.
    delete wizard;
    wizard = nullptr;
    PumpPendingMessages();
    helper = std::make_unique<DtmLib::DtmConfigurationHelper>();
    dtm = FakeGenericDtm::Create();
    bench = MethodBench();
    gui.featureLists.clear();
    // The new bench has lost its scripts, so the unprotected, unlocked state is set again. A test
    // that wants another state must set it after Reset.
    SetDeviceState(0, 0);
}

// The assertions in here leave only Open, so a caller has to check the active page before relying
// on it. The edit function may change the configuration text before it is loaded.
void MethodFixture::Open(const std::wstring& useCase, int functionId, std::function<void(std::wstring&)> edit)
{
    const std::wstring data = WREN_DEVICE_DATA_DIR;
    std::wstring text = ReadText(data + L"DtmConfiguration.xml");
    ASSERT_FALSE(text.empty());
    // The three functions are redirected from the product's library to the test provider. The
    // caller's edit runs afterwards and so sees the redirected names.
    Replace(text, L"DTMWrenRev1.GetDtmRuntimeClass", L"DeviceMethodTestProvider.GetDtmRuntimeClass");
    Replace(text, L"DTMWrenRev1.IsWriteProtected", L"DeviceMethodTestProvider.IsWriteProtected");
    Replace(text, L"DTMWrenRev1.IsDeviceLockEnabled", L"DeviceMethodTestProvider.IsDeviceLockEnabled");
    if (edit) edit(text);
    const std::wstring path = folder.WidePath() + L"/DtmConfiguration.xml";
    // The temporary stream closes at the end of this statement, so the file is complete when it is
    // loaded by path below. The fake DTM gets the same text directly, and both work from one
    // configuration.
    std::ofstream(utf8::FromWide(path)) << utf8::FromWide(text);

    const std::wstring strings = ReadText(data + L"Languages/1033/string.xml");
    // The texts of the data folder: <string name="key">text</string>.
    const std::wstring open = L"<string name=\"";
    // Takes each key from behind the opening text to the closing quote and bracket, and the text
    // from there to the end tag; the 2 below skips that quote and bracket. Entities are not
    // decoded. An entry without an end stops the scan.
    for (std::size_t at = strings.find(open); at != std::wstring::npos; at = strings.find(open, at + 1)) {
        const std::size_t nameEnd = strings.find(L"\">", at + open.size());
        const std::size_t textEnd = strings.find(L"</string>", nameEnd);
        if (nameEnd == std::wstring::npos || textEnd == std::wstring::npos) break;
        dtm->SetTranslation(strings.substr(at + open.size(), nameEnd - at - open.size()),
                            strings.substr(nameEnd + 2, textEnd - nameEnd - 2));
    }
    dtm->SetTextAnswer(L"IGenericDtm::GetAppPath", WREN_METHOD_PROVIDER_DIR);
    // Methods run online: the pages index their labels by name as the DTM's pages do.
    dtm->PutApplicationData(L"DATA_MODE", CComVariant(true));

    ASSERT_OK(dtm->LoadConfiguration(text));
    auto root = std::make_unique<DtmLib::DtmConfiguration>();
    root->RegisterElementClasses();
    ASSERT_OK(root->LoadConfiguration(path));
    helper->SetGenericDtm(dtm);
    // The release hands the configuration over to the helper; nothing here frees it afterwards.
    helper->SetConfiguration(root.release());
    gui.configuration = helper.get();

    DtmLib::UseCaseDefinition* definition = helper->GetUseCaseDefinition(useCase);
    ASSERT_NE(definition, nullptr);
    using Provider = const DtmLib::RuntimeClassRecord* (*)(std::wstring);
    const auto factory = reinterpret_cast<Provider>(GetProcAddress(provider, "GetDtmRuntimeClass"));
    ASSERT_NE(factory, nullptr);
    // The use case names its wizard class by text, and the provider library turns that name into a
    // runtime class that can create the object.
    const DtmLib::RuntimeClassRecord* record = factory(definition->GetType());
    ASSERT_NE(record, nullptr) << utf8::FromWide(definition->GetType());
    wizard = dynamic_cast<DtmLib::DtmMethodWizard*>(record->runtimeClass->CreateObject());
    ASSERT_NE(wizard, nullptr);
    // The links are set before Initialize, and the pages are counted after it. They are plain
    // pointers to members of the fixture, so the wizard must not outlive them.
    wizard->useCase = definition;
    wizard->SetGenericDtm(CComPtr<IGenericDtm>(dtm.p));
    wizard->configurationHelper = helper.get();
    wizard->pageGui = &bench;
    wizard->readWrite = &gui;
    wizard->functionId = functionId;
    wizard->SetAppPath(WREN_METHOD_PROVIDER_DIR);
    wizard->Initialize();
    ASSERT_GT(wizard->GetPageCount(), 0);
    ASSERT_TRUE(wizard->Create(CWnd::FromHandle(parent)));
    // Handles what creation has posted, so the first page is settled when the test looks at it.
    PumpPendingMessages();
}

DtmLib::DtmMethodPage* MethodFixture::Active() const
{
    return wizard != nullptr ? dynamic_cast<DtmLib::DtmMethodPage*>(wizard->GetActivePage()) : nullptr;
}

std::wstring MethodFixture::ActiveName() const { return Active() != nullptr ? Active()->GetPageText() : L"(none)"; }

DtmLib::DtmMethodPage* MethodFixture::Page(const std::wstring& name) const
{
    return wizard != nullptr ? wizard->GetPageByName(name) : nullptr;
}

HWND MethodFixture::Button(int id) const
{
    return Active() != nullptr && Active()->m_hWnd != nullptr ? ::GetDlgItem(Active()->m_hWnd, id) : nullptr;
}

// IsWindowEnabled answers FALSE for a null handle, so a missing button counts as disabled.
bool MethodFixture::Enabled(int id) const { return IsWindowEnabled(Button(id)) != FALSE; }

std::wstring MethodFixture::ButtonText(int id) const
{
    wchar_t text[32] = {};
    GetWindowTextW(Button(id), text, 32);
    return text;
}

// Sends the page the message a pressed button would send and waits for its handler, then handles
// what that has posted. The button's enabled state is not asked. The active page may be another
// one afterwards, so it must be fetched anew.
void MethodFixture::Click(int id)
{
    const HWND button = Button(id);
    ASSERT_NE(button, nullptr);
    SendMessageW(Active()->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    PumpPendingMessages();
}

// Reads the text a label control carries as its name; a missing page or control gives an empty
// string, the same as an empty label.
std::wstring MethodFixture::ControlName(int id) const
{
    if (Active() == nullptr) return {};
    const CComPtr<IDtmControl> control = Active()->GetDtmControlFromID(id);
    CComBSTR name;
    if (!control || FAILED(control->get_Name(&name))) return {};
    return BstrToWString(name);
}

// Both items are scripted on each call, so an earlier state does not linger in the one a test does
// not care about.
void MethodFixture::SetDeviceState(int writeProtect, int lockStatus)
{
    bench.ScriptRead(L"write_protect", {MethodBench::Value(L"write_protect", CComVariant(writeProtect))});
    bench.ScriptRead(L"lock_device_status_code",
                     {MethodBench::Value(L"lock_device_status_code", CComVariant(lockStatus))});
}

// A negative digitalUnits stands for the same code as the limits: with units 32 and digitalUnits
// -1 both items answer 32. The limits are narrowed to float and answer as single precision values.
void ScriptSensorLimits(MethodBench& bench, double lower, double upper, int units, int digitalUnits)
{
    bench.ScriptRead(L"sensor1_lower_sensor_limit",
                     {MethodBench::Value(L"sensor1_lower_sensor_limit", CComVariant(static_cast<float>(lower)))});
    bench.ScriptRead(L"sensor1_upper_sensor_limit",
                     {MethodBench::Value(L"sensor1_upper_sensor_limit", CComVariant(static_cast<float>(upper)))});
    bench.ScriptRead(L"sensor1_limits_units", {MethodBench::Value(L"sensor1_limits_units", CComVariant(units))});
    bench.ScriptRead(
        L"sensor1_digital_units",
        {MethodBench::Value(L"sensor1_digital_units", CComVariant(digitalUnits < 0 ? units : digitalUnits))});
}

}  // namespace wren::test
