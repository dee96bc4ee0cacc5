/*
 * Tests how classes are found and created: from a ProgID or class id through the registry, from
 * class objects registered in the process, and from classes the platform serves itself. They also
 * check which thread an object lives on, the error code of each kind of failure, and what
 * registering and unregistering a library writes and removes. Each test starts from the fixture's
 * temporary registry and an initialised apartment, and fills in just the keys it needs, by hand or
 * through the test library's DllRegisterServer. Work on other threads goes through
 * ScopedApartment, as a thread without an apartment is refused.
 */
#include "ApartmentTestObjects.h"
#include "TempRegistry.h"
#include "platform/activation/Activation.h"
#include "platform/activation/ComModule.h"
#include "platform/apartment/Apartment.h"
#include "platform/apartment/GlobalInterfaceTable.h"
#include "platform/apartment/Proxy.h"
#include "platform/loader/Loader.h"
#include "platform/registry/RegKey.h"
#include "platform/tests/testlib/WrenTestLib.h"
#include "platform/text/Utf8.h"
#include "platform/xml/XmlDom.h"
#include "testsupport/HResultChecks.h"

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using wren::test::ScopedApartment;

// A full path, because a class registered under a bare file name is not loaded (see the
// relativePath case in ActivationFailuresHaveTheirCodes).
const std::wstring kTestLibrary = kLibraryDir + L"/libWrenTestLib.so";
const std::wstring kWidgetKey = L"CLSID\\" + GuidToString(CLSID_WrenTestWidget);

using EntryPoint = HRESULT (*)();

// Loads the library and calls an exported function without parameters, such as DllRegisterServer.
// A missing library and a missing function give different codes, so a failed assertion tells which
// it was. The library is left loaded.
HRESULT CallEntryPoint(const std::wstring& library, const char* name)
{
    HMODULE module = LoadLibrary(library.c_str());
    if (module == nullptr) return CO_E_DLLNOTFOUND;
    const auto entry = reinterpret_cast<EntryPoint>(GetProcAddress(module, name));
    return entry != nullptr ? entry() : CO_E_ERRORINDLL;
}

// A null name reads the key's default value. A missing key and a missing value give different
// marker texts, so a failed comparison shows which of the two was absent.
std::wstring ReadString(HKEY root, const std::wstring& path, const wchar_t* name)
{
    CRegKey key;
    if (key.Open(root, path.c_str(), KEY_READ) != ERROR_SUCCESS) return L"<no key>";
    // A text that does not fit in the buffer also ends as the "<no value>" marker.
    wchar_t text[512];
    ULONG chars = 512;
    const LONG result = key.QueryStringValue(name, text, &chars);
    return result == ERROR_SUCCESS ? std::wstring(text) : L"<no value>";
}

bool KeyExists(HKEY root, const std::wstring& path)
{
    CRegKey key;
    return key.Open(root, path.c_str(), KEY_READ) == ERROR_SUCCESS;
}

// Writes below HKEY_CLASSES_ROOT, creating the missing keys of the path; a null name sets the
// default value. A failed ASSERT leaves this helper only, and the calling test goes on with a
// failure recorded.
void WriteString(const std::wstring& path, const wchar_t* name, const std::wstring& text)
{
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_CLASSES_ROOT, path.c_str()), ERROR_SUCCESS);
    ASSERT_EQ(key.SetStringValue(name, text.c_str()), ERROR_SUCCESS);
}

// Gives empty text when the file can't be opened.
std::string FileText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A class registered to a given server library.
void RegisterClassAt(REFCLSID clsid, const std::wstring& library)
{
    WriteString(L"CLSID\\" + GuidToString(clsid) + L"\\InprocServer32", nullptr, library);
}

class Activation : public ::testing::Test {
protected:
    // Declared before the apartment, so the registry is in place when the apartment starts and is
    // still there when it ends.
    TempRegistry registry;
    ScopedApartment apartment;
};

TEST_F(Activation, RegisteredClassIsCreatedByProgId)
{
    ASSERT_OK(CallEntryPoint(kTestLibrary, "DllRegisterServer"));

    CLSID clsid{};
    ASSERT_OK(CLSIDFromProgID(kWrenTestWidgetProgId, &clsid));
    EXPECT_EQ(clsid, CLSID_WrenTestWidget);
    ASSERT_OK(CLSIDFromProgIDEx(kWrenTestWidgetVersionIndependentProgId, &clsid));
    EXPECT_EQ(clsid, CLSID_WrenTestWidget);
    // The returned string belongs to the caller, who frees it with CoTaskMemFree.
    LPOLESTR progId = nullptr;
    ASSERT_OK(ProgIDFromCLSID(CLSID_WrenTestWidget, &progId));
    EXPECT_STREQ(progId, kWrenTestWidgetProgId);
    CoTaskMemFree(progId);

    // Creating by the version-independent name takes the whole path: name to class id, class id to
    // library, library to class object and widget.
    CComPtr<IWrenTestWidget> widget;
    ASSERT_OK(widget.CoCreateInstance(kWrenTestWidgetVersionIndependentProgId));
    LONG answer = 0;
    EXPECT_OK(widget->GetAnswer(&answer));
    EXPECT_EQ(answer, kWrenTestWidgetAnswer);

    CComPtr<IUnknown> other;
    EXPECT_OK(CoCreateInstance(CLSID_WrenTestWidget, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&other)));
    EXPECT_FALSE(other.IsEqualObject(widget));  // a new object each time
}

TEST_F(Activation, VersionIndependentProgIdFollowsCurVer)
{
    // Only the versioned name has a CLSID key. Wren.Thing has nothing but CurVer, so the lookup
    // can succeed only by going on to Wren.Thing.2.
    WriteString(L"Wren.Thing.2\\CLSID", nullptr, GuidToString(CLSID_WrenTestWidget));
    WriteString(L"Wren.Thing\\CurVer", nullptr, L"Wren.Thing.2");
    CLSID clsid{};
    ASSERT_OK(CLSIDFromProgID(L"Wren.Thing", &clsid));
    EXPECT_EQ(clsid, CLSID_WrenTestWidget);
}

TEST_F(Activation, UnknownOrMalformedProgIdsGiveClassString)
{
    // A name whose CurVer points to itself: the lookup has to end with an error instead of going
    // round for ever.
    WriteString(L"Wren.Loop\\CurVer", nullptr, L"Wren.Loop");
    WriteString(L"Wren.BadClsid\\CLSID", nullptr, L"not a guid");
    // Gives the class's own key a CLSID subkey, so that "CLSID\{...}" would resolve if a ProgID
    // were simply used as a registry path. The lookup must refuse it all the same.
    WriteString(L"CLSID\\" + GuidToString(CLSID_WrenTestWidget) + L"\\CLSID", nullptr,
                GuidToString(CLSID_WrenTestWidget));
    const std::wstring reachesIntoAnotherKey = L"CLSID\\" + GuidToString(CLSID_WrenTestWidget);
    for (const std::wstring& progId : {std::wstring(L"Wren.NoSuchThing"), std::wstring(L"Wren.Loop"),
                                       std::wstring(L"Wren.BadClsid"), std::wstring(L""), reachesIntoAnotherKey}) {
        // Starts as a valid id, so that the check below proves the failed call cleared it.
        CLSID clsid = CLSID_WrenTestWidget;
        EXPECT_HR(CO_E_CLASSSTRING, CLSIDFromProgID(progId.c_str(), &clsid)) << wren::utf8::FromWide(progId);
        EXPECT_EQ(clsid, CLSID_NULL);
    }
    EXPECT_HR(E_INVALIDARG, CLSIDFromProgID(nullptr, nullptr));
    LPOLESTR progId = nullptr;
    // The class key exists by now, through the subkey written above, but it has no ProgID.
    EXPECT_HR(REGDB_E_CLASSNOTREG, ProgIDFromCLSID(CLSID_WrenTestWidget, &progId));
    EXPECT_EQ(progId, nullptr);
}

TEST_F(Activation, ActivationFailuresHaveTheirCodes)
{
    const CLSID missingLibrary = GuidFromLiteral("0D3C1F00-0000-4000-8000-000000000001");
    const CLSID relativePath = GuidFromLiteral("0D3C1F00-0000-4000-8000-000000000002");
    const CLSID noEntryPoint = GuidFromLiteral("0D3C1F00-0000-4000-8000-000000000003");
    const CLSID notInLibrary = GuidFromLiteral("0D3C1F00-0000-4000-8000-000000000004");
    const CLSID notRegistered = GuidFromLiteral("0D3C1F00-0000-4000-8000-000000000005");
    RegisterClassAt(missingLibrary, kLibraryDir + L"/libWrenNoSuchLibrary.so");
    // Names the real test library but gives no directory; it must fail just as a missing file
    // does.
    RegisterClassAt(relativePath, L"libWrenTestLib.so");
    RegisterClassAt(noEntryPoint, kLibraryDir + L"/libWrenNoEntryLib.so");
    // The library is there and loads but does not know this class id, so its own refusal must
    // reach the caller.
    RegisterClassAt(notInLibrary, kTestLibrary);

    // The last two rows ask for the same class: in process the library's refusal comes back, while
    // as a local server the class counts as not registered, since it has only an InprocServer32
    // key.
    const struct {
        const CLSID* clsid;
        DWORD context;
        HRESULT expected;
    } cases[] = {
        {&notRegistered, CLSCTX_INPROC_SERVER, REGDB_E_CLASSNOTREG},
        {&missingLibrary, CLSCTX_INPROC_SERVER, CO_E_DLLNOTFOUND},
        {&relativePath, CLSCTX_INPROC_SERVER, CO_E_DLLNOTFOUND},
        {&noEntryPoint, CLSCTX_ALL, CO_E_ERRORINDLL},
        {&notInLibrary, CLSCTX_INPROC_SERVER, CLASS_E_CLASSNOTAVAILABLE},
        {&notInLibrary, CLSCTX_LOCAL_SERVER, REGDB_E_CLASSNOTREG},
    };
    // The class id is added to the message, as a failure inside the loop would not show which row
    // it belongs to.
    for (const auto& c : cases) {
        CComPtr<IUnknown> object;
        EXPECT_HR(c.expected,
                  CoCreateInstance(*c.clsid, nullptr, c.context, IID_IUnknown, reinterpret_cast<void**>(&object)))
            << wren::utf8::FromWide(GuidToString(*c.clsid));
        EXPECT_EQ(object, nullptr);
    }
}

TEST_F(Activation, ClassFactoryRefusesAggregationAndCountsLocks)
{
    RegisterClassAt(CLSID_WrenTestWidget, kTestLibrary);
    CComPtr<IClassFactory> factory;
    ASSERT_OK(CoGetClassObject(CLSID_WrenTestWidget, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)));
    // An ordinary widget, used below as the outer object of an attempted aggregation.
    CComPtr<IUnknown> outer;
    ASSERT_OK(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&outer)));
    void* aggregated = this;  // must be cleared
    EXPECT_HR(CLASS_E_NOAGGREGATION, factory->CreateInstance(outer, IID_IUnknown, &aggregated));
    EXPECT_EQ(aggregated, nullptr);
    CComPtr<IUnknown> none;
    // The class exists, but a widget has no IClassFactory, so creation fails on the interface
    // asked for.
    EXPECT_HR(E_NOINTERFACE, factory->CreateInstance(nullptr, IID_IClassFactory, reinterpret_cast<void**>(&none)));

    // GetModuleHandle does not load anything; it finds the library because CoGetClassObject has
    // loaded it.
    HMODULE library = GetModuleHandle(kTestLibrary.c_str());
    ASSERT_NE(library, nullptr);
    // DllCanUnloadNow answers S_OK when the library may go and S_FALSE while a lock holds it, so
    // the calls around LockServer are expected to give S_OK, S_FALSE and S_OK again.
    const auto canUnloadNow = reinterpret_cast<EntryPoint>(GetProcAddress(library, "DllCanUnloadNow"));
    ASSERT_NE(canUnloadNow, nullptr);
    EXPECT_OK(canUnloadNow());
    EXPECT_OK(factory->LockServer(TRUE));
    EXPECT_HR(S_FALSE, canUnloadNow());
    EXPECT_OK(factory->LockServer(FALSE));
    EXPECT_OK(canUnloadNow());
}

TEST_F(Activation, ConcurrentFirstActivationsAllSucceed)
{
    RegisterClassAt(CLSID_WrenTestWidget, kTestLibrary);
    // Filled with E_FAIL, so a thread that never stored its result counts as failed.
    std::vector<HRESULT> results(8, E_FAIL);
    std::vector<std::thread> threads;
    for (HRESULT& result : results) {
        // Each thread writes to its own element. The vector is not resized while they run, so the
        // references stay valid, and the results are read only after every thread has been joined.
        threads.emplace_back([&result] {
            // Declared before the widget, so the widget is released while the thread's apartment
            // still exists.
            ScopedApartment own;
            CComPtr<IWrenTestWidget> widget;
            result = widget.CoCreateInstance(CLSID_WrenTestWidget);
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (HRESULT result : results) EXPECT_OK(result);
}

// Carries IWrenTestWidget calls between apartments.
// ApartmentClassCreatedFromTheMtaLivesOnTheHostApartment needs it, as its caller in the MTA and
// the widget are on different threads.
class WidgetProxy : public wren::InterfaceProxy<IWrenTestWidget> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_METHOD(GetAnswer, (LONG * answer), (answer))
    WREN_PROXY_METHOD(ThreadOfCall, (DWORD * thread), (thread))
};
WREN_REGISTER_PROXY(IWrenTestWidget, WidgetProxy);

// The thread a widget created on a new thread in the given apartment runs its calls on, and the
// thread that created it; 0 when it could not be created or called.
struct Created {
    // The defaults stand for failure: when creation or the call fails, callThread stays 0, which
    // is no thread's id.
    HRESULT result = E_FAIL;
    DWORD creator = 0;
    DWORD callThread = 0;
};
// Runs creation and call on a fresh thread whose apartment is of the given kind, so the state of
// the test's own apartment has no part in the result.
Created CreateWidgetOnNewThread(DWORD mode)
{
    Created created;
    // The lambda writes to the local variable by reference; Join must come before the return.
    wren::test::TestThread thread([&] {
        ScopedApartment own(mode);
        created.creator = GetCurrentThreadId();
        CComPtr<IWrenTestWidget> widget;
        created.result = widget.CoCreateInstance(CLSID_WrenTestWidget);
        if (widget) {
            EXPECT_OK(widget->ThreadOfCall(&created.callThread));
        }
    });
    thread.Join();
    return created;
}

// Before: CoCreateInstance ignored ThreadingModel, so an "Apartment" object created from the MTA
// was called on whatever thread held it.
TEST_F(Activation, ApartmentClassCreatedFromTheMtaLivesOnTheHostApartment)
{
    // The full registration is needed here, because RegisterClassAt writes no ThreadingModel.
    ASSERT_OK(CallEntryPoint(kTestLibrary, "DllRegisterServer"));
    ASSERT_EQ(ReadString(HKEY_CLASSES_ROOT, kWidgetKey + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
    const Created fromMta = CreateWidgetOnNewThread(COINIT_MULTITHREADED);
    ASSERT_OK(fromMta.result);
    // Checked before the comparison with the creator, since a call that never happened would leave
    // 0 and also differ from it.
    EXPECT_NE(fromMta.callThread, 0u);
    EXPECT_NE(fromMta.callThread, fromMta.creator);
    const Created again = CreateWidgetOnNewThread(COINIT_MULTITHREADED);
    EXPECT_EQ(again.callThread, fromMta.callThread);  // one host apartment per process
    // An STA can hold an "Apartment" object itself, so creator and caller are the same thread
    // here.
    const Created fromSta = CreateWidgetOnNewThread(COINIT_APARTMENTTHREADED);
    ASSERT_OK(fromSta.result);
    EXPECT_EQ(fromSta.callThread, fromSta.creator);

    // A class free to live anywhere, or asked for from an STA, is made where it is asked for.
    WriteString(kWidgetKey + L"\\InprocServer32", L"ThreadingModel", L"Both");
    const Created both = CreateWidgetOnNewThread(COINIT_MULTITHREADED);
    ASSERT_OK(both.result);
    EXPECT_EQ(both.callThread, both.creator);
}

TEST_F(Activation, ThreadWithoutCoInitializeIsRefused)
{
    // Registered properly, so the refusals below can only come from the thread's missing
    // initialisation.
    RegisterClassAt(CLSID_WrenTestWidget, kTestLibrary);
    CComPtr<IGlobalInterfaceTable> table;
    ASSERT_OK(table.CoCreateInstance(CLSID_StdGlobalInterfaceTable));
    DWORD cookie = 0;
    // The table registers itself, simply as an object at hand; the thread below tries to fetch it
    // with this cookie.
    ASSERT_OK(table->RegisterInterfaceInGlobal(table, IID_IGlobalInterfaceTable, &cookie));
    // This thread starts without an apartment. Creating, getting a class object, and fetching,
    // registering and revoking in the table must each be refused.
    wren::test::TestThread thread([&] {
        CComPtr<IWrenTestWidget> widget;
        EXPECT_HR(CO_E_NOTINITIALIZED, widget.CoCreateInstance(CLSID_WrenTestWidget));
        CComPtr<IClassFactory> factory;
        EXPECT_HR(CO_E_NOTINITIALIZED, CoGetClassObject(CLSID_WrenTestWidget, CLSCTX_INPROC_SERVER, nullptr,
                                                        IID_IClassFactory, reinterpret_cast<void**>(&factory)));
        CComPtr<IUnknown> fetched;
        EXPECT_HR(CO_E_NOTINITIALIZED,
                  table->GetInterfaceFromGlobal(cookie, IID_IUnknown, reinterpret_cast<void**>(&fetched)));
        DWORD other = 0;
        EXPECT_HR(CO_E_NOTINITIALIZED, table->RegisterInterfaceInGlobal(table, IID_IUnknown, &other));
        EXPECT_HR(CO_E_NOTINITIALIZED, table->RevokeInterfaceFromGlobal(cookie));

        // From here on the same thread has an apartment, and the calls refused before must
        // succeed. The pointers declared after it are released before the apartment ends.
        ScopedApartment initialised(COINIT_MULTITHREADED);
        CComPtr<IUnknown> reached;
        EXPECT_OK(table->GetInterfaceFromGlobal(cookie, IID_IUnknown, reinterpret_cast<void**>(&reached)));
        CComPtr<IWrenTestWidget> made;
        EXPECT_OK(made.CoCreateInstance(CLSID_WrenTestWidget));  // without ThreadingModel: on the host
    });
    thread.Join();
    // Succeeds only if the refused revoke on the other thread left the entry in place.
    EXPECT_OK(table->RevokeInterfaceFromGlobal(cookie));
}

// A class object served by the process itself.
class LocalFactory : public CComObjectRootEx<CComMultiThreadModel>, public IClassFactory {
public:
    BEGIN_COM_MAP(LocalFactory)
        COM_INTERFACE_ENTRY(IClassFactory)
    END_COM_MAP()
    STDMETHOD(CreateInstance)(IUnknown*, REFIID riid, void** ppv) override { return QueryInterface(riid, ppv); }
    // Locks are not counted; the test holds the factory through its own pointers.
    STDMETHOD(LockServer)(BOOL) override { return S_OK; }
};

TEST_F(Activation, ClassObjectRegisteredInProcessComesFirst)
{
    // This id is never written to the registry, so a successful creation can come only from the
    // class object registered below.
    const CLSID local = GuidFromLiteral("0D3C1F00-0000-4000-8000-0000000000AA");
    CComPtr<IClassFactory> factory = MakeComObject<LocalFactory>();
    DWORD cookie = 0;
    ASSERT_OK(CoRegisterClassObject(local, factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie));
    CComPtr<IClassFactory> created;
    EXPECT_OK(CoCreateInstance(local, nullptr, CLSCTX_ALL, IID_IClassFactory, reinterpret_cast<void**>(&created)));
    // LocalFactory's CreateInstance hands out the factory itself, so being the same object proves
    // that the registered one was used.
    EXPECT_TRUE(created.IsEqualObject(factory));
    // Emptied because the pointer's address is passed to CoCreateInstance again below.
    created.Release();
    EXPECT_OK(CoRevokeClassObject(cookie));
    // A cookie is good for one revoke; the second is refused as an invalid argument.
    EXPECT_HR(E_INVALIDARG, CoRevokeClassObject(cookie));
    // With the class object gone the search falls through to the registry, which has no such
    // class.
    EXPECT_HR(REGDB_E_CLASSNOTREG,
              CoCreateInstance(local, nullptr, CLSCTX_ALL, IID_IClassFactory, reinterpret_cast<void**>(&created)));
}

// --- registration ---

TEST_F(Activation, RegistrationWritesTheClassKeysOnce)
{
    ASSERT_OK(CallEntryPoint(kTestLibrary, "DllRegisterServer"));
    const std::wstring catid = GuidToString(CATID_WrenTestCategory);
    // The library has to register its full path, since activation does not load from a bare file
    // name.
    const std::wstring server = ReadString(HKEY_CLASSES_ROOT, kWidgetKey + L"\\InprocServer32", nullptr);
    EXPECT_EQ(server.front(), L'/');
    EXPECT_TRUE(server.ends_with(L"/libWrenTestLib.so")) << wren::utf8::FromWide(server);
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, kWidgetKey, nullptr), kWrenTestWidgetDescription);
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, kWidgetKey + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, kWidgetKey + L"\\ProgID", nullptr), kWrenTestWidgetProgId);
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, kWidgetKey + L"\\VersionIndependentProgID", nullptr),
              kWrenTestWidgetVersionIndependentProgId);
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, kWidgetKey + L"\\Implemented Categories\\" + catid, nullptr),
              kWrenTestCategoryName);
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, L"Component Categories\\" + catid, L"409"), kWrenTestCategoryName);
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, kWrenTestWidgetProgId, nullptr), kWrenTestWidgetDescription);
    EXPECT_EQ(
        ReadString(HKEY_CLASSES_ROOT, std::wstring(kWrenTestWidgetVersionIndependentProgId) + L"\\CurVer", nullptr),
        kWrenTestWidgetProgId);

    // A stale value under the class key goes; registering again leaves the same file.
    WriteString(kWidgetKey, L"Stale", L"x");
    ASSERT_OK(CallEntryPoint(kTestLibrary, "DllRegisterServer"));
    // The whole file is compared, so an entry written twice or in another order would show up too.
    const std::string first = FileText(registry.File());
    ASSERT_OK(CallEntryPoint(kTestLibrary, "DllRegisterServer"));
    EXPECT_EQ(FileText(registry.File()), first);
    EXPECT_EQ(first.find("Stale"), std::string::npos);
}

TEST_F(Activation, UnregistrationRemovesWhatRegistrationWrote)
{
    ASSERT_OK(CallEntryPoint(kTestLibrary, "DllRegisterServer"));
    ASSERT_OK(CallEntryPoint(kTestLibrary, "DllUnregisterServer"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kWidgetKey));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kWrenTestWidgetProgId));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kWrenTestWidgetVersionIndependentProgId));
    // The CLSID key itself stays, as the keys of other classes live below it.
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, L"CLSID"));
    // Categories are shared with other servers.
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, L"Component Categories\\" + GuidToString(CATID_WrenTestCategory)));
    // Unregistering what is not registered is fine.
    EXPECT_OK(CallEntryPoint(kTestLibrary, "DllUnregisterServer"));
}

TEST_F(Activation, UnregistrationKeepsProgIdTakenOverByAnotherClass)
{
    ASSERT_OK(CallEntryPoint(kTestLibrary, "DllRegisterServer"));
    const std::wstring other = L"{0D3C1F00-0000-4000-8000-0000000000BB}";
    // Points the versioned ProgID at another class, as if a different server had registered the
    // same name later.
    WriteString(std::wstring(kWrenTestWidgetProgId) + L"\\CLSID", nullptr, other);
    ASSERT_OK(CallEntryPoint(kTestLibrary, "DllUnregisterServer"));
    // Unregistering must leave a ProgID that now names another class. The version-independent name
    // was not taken over and goes as usual.
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, std::wstring(kWrenTestWidgetProgId) + L"\\CLSID", nullptr), other);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kWrenTestWidgetVersionIndependentProgId));
}

// A module served by this test program, to check the module object itself.
class Local : public CComObjectRootEx<CComSingleThreadModel>, public IWrenTestWidget {
public:
    BEGIN_COM_MAP(Local)
        COM_INTERFACE_ENTRY(IWrenTestWidget)
    END_COM_MAP()
    STDMETHOD(GetAnswer)(LONG* answer) override
    {
        *answer = 7;
        return S_OK;
    }
    STDMETHOD(ThreadOfCall)(DWORD* thread) override
    {
        *thread = GetCurrentThreadId();
        return S_OK;
    }
    // Entered in the class tables below. The factory from GetClassObject makes its objects through
    // this function, which is why its widget answers 7.
    static HRESULT Create(IUnknown*, REFIID riid, void** ppv) { return CreateComInstance<Local>(riid, ppv); }
};
const CLSID kLocalClsid = GuidFromLiteral("0D3C1F00-0000-4000-8000-0000000000CC");
// The null fields are optional: RegisterServer accepts this entry as it is.
const ComClassEntry kGoodClasses[] = {
    {&kLocalClsid, L"Wren.Local", nullptr, nullptr, nullptr, &Local::Create, nullptr}};
// The first entry is acceptable, the second has a backslash in its ProgID and would write inside
// the CLSID key. With the bad one last, entries written one by one as they were checked would
// leave the first behind.
const ComClassEntry kBadClasses[] = {
    {&kLocalClsid, L"Wren.Local", nullptr, L"Local", L"Both", &Local::Create, nullptr},
    {&CLSID_WrenTestWidget, L"CLSID\\Sneaky", nullptr, nullptr, nullptr, &Local::Create, nullptr},
};
ComModule g_goodModule(L"WrenLocal", kGoodClasses);
ComModule g_badModule(L"WrenBad", kBadClasses);

TEST_F(Activation, ModuleAnswersOnlyForItsClasses)
{
    // Asks for a class that exists in the test library but is not in this module's table.
    CComPtr<IClassFactory> factory;
    EXPECT_HR(CLASS_E_CLASSNOTAVAILABLE,
              g_goodModule.GetClassObject(CLSID_WrenTestWidget, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
    // The interface is asked of the class object and not of the widget it creates, so
    // IWrenTestWidget is refused here.
    CComPtr<IWrenTestWidget> wrong;
    EXPECT_HR(E_NOINTERFACE,
              g_goodModule.GetClassObject(kLocalClsid, IID_IWrenTestWidget, reinterpret_cast<void**>(&wrong)));
    ASSERT_OK(g_goodModule.GetClassObject(kLocalClsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
    CComPtr<IWrenTestWidget> widget;
    ASSERT_OK(factory->CreateInstance(nullptr, IID_IWrenTestWidget, reinterpret_cast<void**>(&widget)));
    LONG answer = 0;
    EXPECT_OK(widget->GetAnswer(&answer));
    EXPECT_EQ(answer, 7);
    EXPECT_EQ(g_goodModule.GetLockCount(), 0);

    // The program's own path is its module path.
    wchar_t program[1024];
    ASSERT_GT(GetModuleFileName(nullptr, program, 1024), 0u);
    EXPECT_EQ(g_goodModule.ModulePath(), program);
}

TEST_F(Activation, RegistrationWithABadEntryWritesNothing)
{
    EXPECT_HR(SELFREG_E_CLASS, g_badModule.RegisterServer());
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, L"Wren.Local"));
    // Not even the parent key may appear, so nothing was written before the bad entry was found.
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, L"CLSID"));
    // The same class registers when it stands alone, so the refusal above was due to the second
    // entry.
    ASSERT_OK(g_goodModule.RegisterServer());
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, L"Wren.Local\\CLSID", nullptr), GuidToString(kLocalClsid));
}

}  // namespace

namespace {

TEST_F(Activation, PlatformXmlClassesNeedNoRegistration)
{
    CComPtr<IXMLDOMDocument2> document;
    // Nothing has been registered in this test, so both the ProgID and the class must be known to
    // the platform itself.
    ASSERT_OK(document.CoCreateInstance(L"Msxml2.DOMDocument.4.0"));
    // Starts as false, so the check below shows that loadXML set it.
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_OK(document->loadXML(CComBSTR(L"<root a='1'/>"), &loaded));
    EXPECT_EQ(loaded, VARIANT_TRUE);

    CComPtr<IXMLDOMSchemaCollection> schemas;
    // The schema cache is created by class id, which covers the way that needs no ProgID.
    EXPECT_OK(schemas.CoCreateInstance(CLSID_XMLSchemaCache40));
}

}  // namespace

namespace {

TEST_F(Activation, GlobalInterfaceTableIsCreatedWithoutRegistration)
{
    CComPtr<IGlobalInterfaceTable> table;
    // ThreadWithoutCoInitializeIsRefused creates its table in the same way and depends on this.
    EXPECT_OK(table.CoCreateInstance(CLSID_StdGlobalInterfaceTable));
}

}  // namespace
