// DTMWrenRev1 as the frame meets it: registration and unregistration compared key by key with
// the server's registration scripts written out here, the business object created by ProgID
// with its interfaces, and the module staying loaded while an object lives.
#include "testsupport/BoTestSupport.h"

#include "hartlib/HartCommand.h"

#include "platform/activation/Activation.h"
#include "platform/automation/Bstr.h"
#include "platform/automation/ComBstr.h"
#include "platform/automation/ComVariant.h"
#include "platform/fdt/FdtDtm.h"
#include "platform/gendtm/DtmClasses.h"
#include "platform/gendtm/GenericDtm.h"
#include "platform/loader/Loader.h"
#include "platform/persist/MemoryStream.h"
#include "platform/persist/Persist.h"
#include "platform/registry/RegKey.h"
#include "platform/registry/Registry.h"
#include "platform/tests/TempRegistry.h"
#include "platform/text/Utf8.h"
#include "testsupport/FakeFrame.h"
#include "testsupport/HResultChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using EntryPoint = HRESULT (*)();
using GetClassObjectEntry = HRESULT (*)(REFCLSID, REFIID, void**);

// These GUID texts are compared as strings with what the registry holds, so braces and upper-case
// digits must match the registered spelling exactly.
constexpr char kAppId[] = "{54658923-788E-4AAE-B742-E6A8E8E72413}";
constexpr char kLibId[] = "{4410E74F-C4EA-42A9-8CB6-0CC76A47F276}";
constexpr char kDtmBO[] = "{4FEB710B-DFB4-40C9-B285-4EBDE59FB998}";
// Used verbatim in the expected InprocServer32 and ToolboxBitmap32 values, and cut at its last '/'
// wherever a test needs the folder, so the path must be spelled with forward slashes just as the
// server registers it.
const std::string kLibrary = WREN_DTM_LIBRARY;

// The registry below a root as lines "K <key>" and "V <key> | <name> = <text>" (name @ for the
// default value), sorted.
void Dump(HKEY root, const std::wstring& path, std::vector<std::string>& lines)
{
    // A key that cannot be opened adds no lines and raises no error here; it shows up later as
    // lines lacking in the comparison.
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    const std::string narrowPath = wren::utf8::FromWide(path);
    // The root has an empty path and gets no line of its own, so the lists of expected keys start
    // at its direct children.
    if (!path.empty()) lines.push_back("K " + narrowPath);
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        // RegEnumValue overwrites the length with that of the name it found, so the capacity has
        // to be set again in each round; declared outside the loop, a short name would shrink the
        // room for the next one.
        DWORD nameLength = 256;
        DWORD type = REG_NONE;
        wchar_t data[1024] = {};
        // One character less than the buffer is offered, so the last element stays zero and the
        // text is terminated even when the value was stored without its terminator.
        DWORD bytes = sizeof data - sizeof(wchar_t);
        if (RegEnumValue(key, index, name, &nameLength, nullptr, &type, reinterpret_cast<LPBYTE>(data), &bytes) !=
            ERROR_SUCCESS) {
            break;
        }
        // The registry reports a key's default value with an empty name. It is written as "@",
        // giving for example "V CLSID\{...}\Version | @ = 1.0".
        const std::string valueName = nameLength == 0 ? "@" : wren::utf8::FromWide(name);
        lines.push_back("V " + narrowPath + " | " + valueName + " = " + wren::utf8::FromWide(data));
    }
    // The subkey names are gathered first and the key is closed before descending, so the
    // recursion never holds more than one handle open, however deep the tree is.
    std::vector<std::wstring> subKeys;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD nameLength = 256;
        if (RegEnumKeyEx(key, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        subKeys.emplace_back(name);
    }
    RegCloseKey(key);
    // Paths stay relative to the root and without a leading backslash: "" leads to "CLSID", and
    // that to "CLSID\{...}". Each level is opened again from the root by its full path.
    for (const std::wstring& sub : subKeys) Dump(root, path.empty() ? sub : path + L"\\" + sub, lines);
}

// Sorting makes the result independent of the order in which the registry enumerates keys. Lists
// compared with it must be sorted the same way, since the vectors are compared element by element.
std::vector<std::string> ClassesRoot()
{
    std::vector<std::string> lines;
    Dump(HKEY_CLASSES_ROOT, L"", lines);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// K and V build the same line formats as Dump. A change to the text on one side needs the same
// change on the other, or each comparison fails.
std::string K(const std::string& key) { return "K " + key; }
std::string V(const std::string& key, const std::string& name, const std::string& text)
{
    return "V " + key + " | " + name + " = " + text;
}

// The business object's FDT categories, which unregistration keeps.
std::vector<std::string> CategoryKeys()
{
    const std::string categories = std::string("CLSID\\") + kDtmBO + "\\Implemented Categories";
    // The parent key needs a line of its own, because Dump lists each key on the way down and not
    // just those that carry values.
    std::vector<std::string> lines = {K(categories)};
    const std::pair<const char*, const char*> fdtCategories[] = {
        {"{036D1490-387B-11D4-86E1-00E0987270B9}", "FDT DTM"},
        {"{036D1491-387B-11D4-86E1-00E0987270B9}", "FDT DTM Device"},
        {"{036D1498-387B-11D4-86E1-00E0987270B9}", "FDT FIELDBUS HART"},
    };
    // Each category gives two lines, its key and the default value holding its name, so this list
    // has seven lines with the parent's.
    for (const auto& [catid, name] : fdtCategories) {
        lines.push_back(K(categories + "\\" + catid));
        lines.push_back(V(categories + "\\" + catid, "@", name));
    }
    return lines;
}

// What the registration scripts of the server write, written out from them.
std::vector<std::string> ExpectedRegistration()
{
    const std::string app = std::string("AppID\\") + kAppId;
    const std::string clsid = std::string("CLSID\\") + kDtmBO;
    // The list must hold each key exactly once, intermediate ones included. "CLSID" is therefore
    // entered here and not again with the controls, although their keys lie below it too: a
    // duplicate would make the vectors differ.
    std::vector<std::string> lines = {
        // The server's AppID.
        K("AppID"),
        K(app),
        V(app, "@", "DTMWrenRev1"),
        K("AppID\\DTMWrenRev1.DLL"),
        V("AppID\\DTMWrenRev1.DLL", "AppID", kAppId),
        // DtmBO.
        K("DTMWrenRev1.DtmBO.1"),
        V("DTMWrenRev1.DtmBO.1", "@", "DtmBO Class"),
        K("DTMWrenRev1.DtmBO.1\\CLSID"),
        V("DTMWrenRev1.DtmBO.1\\CLSID", "@", kDtmBO),
        K("DTMWrenRev1.DtmBO"),
        V("DTMWrenRev1.DtmBO", "@", "DtmBO Class"),
        K("DTMWrenRev1.DtmBO\\CLSID"),
        V("DTMWrenRev1.DtmBO\\CLSID", "@", kDtmBO),
        K("DTMWrenRev1.DtmBO\\CurVer"),
        V("DTMWrenRev1.DtmBO\\CurVer", "@", "DTMWrenRev1.DtmBO.1"),
        K("CLSID"),
        K(clsid),
        V(clsid, "@", "DtmBO Class"),
        K(clsid + "\\ProgID"),
        V(clsid + "\\ProgID", "@", "DTMWrenRev1.DtmBO.1"),
        K(clsid + "\\VersionIndependentProgID"),
        V(clsid + "\\VersionIndependentProgID", "@", "DTMWrenRev1.DtmBO"),
        K(clsid + "\\Programmable"),
        K(clsid + "\\InprocServer32"),
        V(clsid + "\\InprocServer32", "@", kLibrary),
        V(clsid + "\\InprocServer32", "ThreadingModel", "Apartment"),
        K(clsid + "\\TypeLib"),
        V(clsid + "\\TypeLib", "@", kLibId),
    };
    // Shared with the unregistration test, so both tests expect the same category lines.
    const std::vector<std::string> categoryKeys = CategoryKeys();
    lines.insert(lines.end(), categoryKeys.begin(), categoryKeys.end());
    // The three controls share one shape.
    struct Control {
        const char* name;
        const char* clsid;
        const char* bitmap;
    };
    // The last column is the number that follows the library path in ToolboxBitmap32, so the first
    // row expects the path followed by ", 5002".
    const Control controls[] = {
        {"NavigationContainer", "{3B99770B-89F2-46AB-A7B6-82D730FB3003}", "5002"},
        {"DtmGuiContainer", "{8AB95B8A-1F4B-48F3-B19B-0B5926CCA850}", "5005"},
        {"DtmMethod", "{F2C74FCB-F81C-465F-BCDA-763D680DA473}", "5008"},
    };
    for (const Control& c : controls) {
        // For DtmMethod this gives the ProgID "DTMWrenRev1.DtmMethod", the versioned
        // "DTMWrenRev1.DtmMethod.1" and the description "DtmMethod Class". CurVer and the class's
        // ProgID key point to the versioned form.
        const std::string progId = std::string("DTMWrenRev1.") + c.name;
        const std::string description = std::string(c.name) + " Class";
        const std::string key = std::string("CLSID\\") + c.clsid;
        // Besides what the business object registers, a control has Control, ToolboxBitmap32,
        // MiscStatus and Version keys and an AppID value, but no Implemented Categories.
        const std::vector<std::string> more = {
            K(progId + ".1"),
            V(progId + ".1", "@", description),
            K(progId + ".1\\CLSID"),
            V(progId + ".1\\CLSID", "@", c.clsid),
            K(progId),
            V(progId, "@", description),
            K(progId + "\\CLSID"),
            V(progId + "\\CLSID", "@", c.clsid),
            K(progId + "\\CurVer"),
            V(progId + "\\CurVer", "@", progId + ".1"),
            K(key),
            V(key, "@", description),
            V(key, "AppID", ""),
            K(key + "\\ProgID"),
            V(key + "\\ProgID", "@", progId + ".1"),
            K(key + "\\VersionIndependentProgID"),
            V(key + "\\VersionIndependentProgID", "@", progId),
            K(key + "\\Programmable"),
            K(key + "\\InprocServer32"),
            V(key + "\\InprocServer32", "@", kLibrary),
            V(key + "\\InprocServer32", "ThreadingModel", "Apartment"),
            K(key + "\\Control"),
            K(key + "\\ToolboxBitmap32"),
            V(key + "\\ToolboxBitmap32", "@", kLibrary + ", " + c.bitmap),
            K(key + "\\MiscStatus"),
            V(key + "\\MiscStatus", "@", "0"),
            K(key + "\\MiscStatus\\1"),
            V(key + "\\MiscStatus\\1", "@", "131473"),
            K(key + "\\TypeLib"),
            V(key + "\\TypeLib", "@", kLibId),
            K(key + "\\Version"),
            V(key + "\\Version", "@", "1.0"),
        };
        lines.insert(lines.end(), more.begin(), more.end());
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Loads the built library and resolves its four exported entry points by name, so that the tests
// call the server directly. GoogleTest builds a new fixture for each test, so each one starts with
// its own registry member and resolves the entry points anew.
class DTMWrenRev1Server : public ::testing::Test {
protected:
    void SetUp() override
    {
        module = LoadLibrary(wren::utf8::ToWide(kLibrary).c_str());
        ASSERT_NE(module, nullptr);
        registerServer = reinterpret_cast<EntryPoint>(GetProcAddress(module, "DllRegisterServer"));
        unregisterServer = reinterpret_cast<EntryPoint>(GetProcAddress(module, "DllUnregisterServer"));
        canUnloadNow = reinterpret_cast<EntryPoint>(GetProcAddress(module, "DllCanUnloadNow"));
        getClassObject = reinterpret_cast<GetClassObjectEntry>(GetProcAddress(module, "DllGetClassObject"));
        // A fatal failure in SetUp keeps GoogleTest from running the test body, which is why the
        // tests call these pointers without checking them.
        ASSERT_TRUE(registerServer && unregisterServer && canUnloadNow && getClassObject);
    }

    // Reads one text value of the DTM's machine-wide settings. Any failure, a value of another
    // type included, becomes "(missing)", so a test can compare the result with a plain text in
    // both cases.
    static std::wstring Setting(const wchar_t* name)
    {
        wchar_t text[512] = {};
        DWORD bytes = sizeof text;
        if (RegGetValue(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Pellimore\\DTMWrenRev1", name, RRF_RT_REG_SZ, nullptr, text,
                        &bytes) != ERROR_SUCCESS) {
            return L"(missing)";
        }
        return text;
    }

    // The dumps are compared for equality, so HKEY_CLASSES_ROOT must hold nothing else when a test
    // registers. Being a base class member, this outlives the members of the derived fixtures.
    TempRegistry registry;
    HMODULE module = nullptr;
    EntryPoint registerServer = nullptr;
    EntryPoint unregisterServer = nullptr;
    EntryPoint canUnloadNow = nullptr;
    GetClassObjectEntry getClassObject = nullptr;
};

TEST_F(DTMWrenRev1Server, RegistrationWritesExactlyTheKeysOfItsScripts)
{
    ASSERT_OK(registerServer());
    // Equality works both ways: a key the server fails to write and a key it writes in addition
    // both fail the test.
    EXPECT_EQ(ClassesRoot(), ExpectedRegistration());
    // Where the DTM's library and data folder are.
    const std::wstring folder = wren::utf8::ToWide(kLibrary.substr(0, kLibrary.rfind('/') + 1));
    // The settings lie under HKEY_LOCAL_MACHINE, which the dump does not cover. A library
    // "/a/b/x.so" must give "/a/b/" as AppPath and "/a/b/data/" as AppData, both with the closing
    // slash.
    EXPECT_EQ(Setting(L"AppPath"), folder);
    EXPECT_EQ(Setting(L"AppData"), folder + L"data/");
}

TEST_F(DTMWrenRev1Server, RegisteringTwiceLeavesTheSameKeys)
{
    ASSERT_OK(registerServer());
    ASSERT_OK(registerServer());
    EXPECT_EQ(ClassesRoot(), ExpectedRegistration());
}

TEST_F(DTMWrenRev1Server, UnregistrationLeavesOnlyTheKeysThatAreNeverRemoved)
{
    ASSERT_OK(registerServer());
    ASSERT_OK(unregisterServer());
    std::vector<std::string> kept = CategoryKeys();
    // These are the parents of the category keys, plus the AppID root. Just their key lines are
    // expected: the class's default value "DtmBO Class" must be gone although its key remains.
    for (const std::string& key : {std::string("AppID"), std::string("CLSID"), std::string("CLSID\\") + kDtmBO}) {
        kept.push_back(K(key));
    }
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(ClassesRoot(), kept);
    EXPECT_EQ(Setting(L"AppPath"), L"(missing)");
    CLSID clsid{};
    // Besides the dump, the lookup itself is tried: COM answers CO_E_CLASSSTRING for a ProgID it
    // cannot find in the registry.
    EXPECT_HR(CO_E_CLASSSTRING, CLSIDFromProgID(L"DTMWrenRev1.DtmBO", &clsid));
    // And registering again after that gives the whole registration back.
    ASSERT_OK(registerServer());
    EXPECT_EQ(ClassesRoot(), ExpectedRegistration());
}

TEST_F(DTMWrenRev1Server, ClassObjectsOfTheTableOnly)
{
    CComPtr<IClassFactory> factory;
    EXPECT_HR(CLASS_E_CLASSNOTAVAILABLE,
              getClassObject(IID_IDtmBO, IID_IClassFactory, reinterpret_cast<void**>(&factory)))
        << "an interface is not a class";
    ASSERT_OK(getClassObject(CLSID_DtmGuiContainer, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
    // The class factory is still held here, yet the module reports that it may unload: a factory
    // reference does not count as use. A server lock does, until the matching LockServer(FALSE).
    EXPECT_OK(canUnloadNow());
    EXPECT_OK(factory->LockServer(TRUE));
    EXPECT_HR(S_FALSE, canUnloadNow());
    EXPECT_OK(factory->LockServer(FALSE));
    EXPECT_OK(canUnloadNow());
}

TEST_F(DTMWrenRev1Server, RefusedInterfaceLeavesNoObjectBehind)
{
    // Declared before the factory, so it is destroyed after it and the factory is released while
    // the scope still exists.
    wren::test::ApartmentScope apartment;
    CComPtr<IClassFactory> factory;
    ASSERT_OK(getClassObject(CLSID_DtmBO, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
    // Starts with a non-null value, the variable's own address, so the check for null below proves
    // that CreateInstance cleared the pointer when it refused the interface.
    void* itf = &itf;
    EXPECT_HR(E_NOINTERFACE, factory->CreateInstance(nullptr, IID_IPersist, &itf));
    EXPECT_EQ(itf, nullptr);
    EXPECT_OK(canUnloadNow()) << "no business object keeps the module";
}

// The business object as the frame creates and takes it down.
class BusinessObject : public DTMWrenRev1Server {
protected:
    void SetUp() override
    {
        // The base set-up comes first because it resolves registerServer. Registration is needed
        // before the tests can create the object through COM by ProgID or CLSID.
        DTMWrenRev1Server::SetUp();
        ASSERT_OK(registerServer());
    }

    // A new instance with the frame's environment.
    void Start(IGenericDtm* dtm, const wchar_t* tag)
    {
        VARIANT_BOOL answer = VARIANT_FALSE;
        // InitNew has to come before Environment. An object that was just created answers
        // Environment with VARIANT_FALSE, although the call itself still returns success.
        ASSERT_OK(CComQIPtr<IPersistPropertyBag>(dtm)->InitNew());
        ASSERT_OK(CComQIPtr<IDtm>(dtm)->Environment(CComBSTR(tag), frame, &answer));
    }
    // Prepared to release and let go: the module may unload afterwards.
    void TakeDown(CComPtr<IGenericDtm>& dtm)
    {
        // A second reference to the same object, taken because PrepareToRelease belongs to IDtm.
        // Both this one and the caller's must be released before the module can report that it may
        // unload.
        CComQIPtr<IDtm> lifeCycle(dtm.p);
        VARIANT_BOOL answer = VARIANT_FALSE;
        ASSERT_OK(lifeCycle->PrepareToRelease(&answer));
        // The frame is told after PrepareToRelease has returned, so the messages are pumped until
        // the event arrives. The count must be exactly 1, which requires that no earlier event of
        // this kind is still recorded.
        ASSERT_TRUE(
            wren::test::PumpUntil([&] { return frame->Recorder().Count(L"IDtmEvents::OnPreparedToRelease") == 1; }));
        // The pointer was passed by reference so that the caller's own reference ends here; a copy
        // would leave the object alive and the wait below would fail.
        dtm.Release();
        lifeCycle.Release();
        EXPECT_TRUE(wren::test::PumpUntil([&] { return canUnloadNow() == S_OK; }));
    }

    // Declared before the frame: members are destroyed in reverse order, so the frame goes first,
    // while the apartment scope still exists.
    wren::test::ApartmentScope apartment;
    CComPtr<wren::test::FakeFrame> frame = wren::test::FakeFrame::Create();
};

TEST_F(BusinessObject, CreatedByProgIdAnsweringItsInterfacesAndKeepingTheModuleUntilReleased)
{
    CLSID clsid{};
    ASSERT_OK(CLSIDFromProgID(L"DTMWrenRev1.DtmBO", &clsid));
    EXPECT_EQ(clsid, CLSID_DtmBO);
    CComPtr<IDtm> dtm;
    ASSERT_OK(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDtm, reinterpret_cast<void**>(&dtm)));
    // Unlike a class factory, a living business object keeps the module loaded.
    EXPECT_HR(S_FALSE, canUnloadNow());

    for (const IID* iid : wren::test::kBusinessObjectInterfaces) {
        CComPtr<IUnknown> itf;
        EXPECT_OK(dtm->QueryInterface(*iid, reinterpret_cast<void**>(&itf))) << GuidToString(*iid).c_str();
    }
    for (const IID* iid : {&IID_IUnknown, &IID_IDispatch}) {
        CComPtr<IUnknown> itf;
        EXPECT_OK(dtm->QueryInterface(*iid, reinterpret_cast<void**>(&itf)));
        // COM compares objects by their IUnknown pointer, so that answer must be stable. Here
        // IUnknown and IDispatch are both expected to be the very pointer of IDtm.
        EXPECT_EQ(itf.p, static_cast<IUnknown*>(dtm.p)) << "answered with IDtm";
    }
    // IPersist is the base of the persistence interfaces but is not answered under its own IID;
    // GetClassID is reached through IPersistPropertyBag instead, as the next check does.
    for (const IID* iid : {&IID_IPersist, &IID_IDtmBO}) {
        CComPtr<IUnknown> itf;
        EXPECT_HR(E_NOINTERFACE, dtm->QueryInterface(*iid, reinterpret_cast<void**>(&itf)));
    }
    CLSID classId{};
    EXPECT_OK(CComQIPtr<IPersistPropertyBag>(dtm.p)->GetClassID(&classId));
    EXPECT_EQ(classId, CLSID_DtmBO);

    // The release road: a new instance with the frame's environment, prepared to release; the
    // worker tells the frame, and the frame lets go.
    ASSERT_OK(CComQIPtr<IPersistStreamInit>(dtm.p)->InitNew());
    VARIANT_BOOL answer = VARIANT_FALSE;
    CComBSTR tag(L"wren-1");
    ASSERT_OK(dtm->Environment(tag, frame, &answer));
    EXPECT_EQ(answer, VARIANT_TRUE);
    ASSERT_OK(dtm->PrepareToRelease(&answer));
    EXPECT_EQ(answer, VARIANT_TRUE);
    ASSERT_TRUE(
        wren::test::PumpUntil([&] { return frame->Recorder().Count(L"IDtmEvents::OnPreparedToRelease") == 1; }));
    EXPECT_HR(S_FALSE, canUnloadNow()) << "still referenced by the frame";
    // The last reference of this test: the pointers from the loops and the temporary CComQIPtr
    // objects have already released theirs.
    dtm.Release();
    EXPECT_TRUE(wren::test::PumpUntil([&] { return canUnloadNow() == S_OK; })) << "the business object is never freed";
}

TEST_F(BusinessObject, FreshObjectIsCreated)
{
    CComPtr<IGenericDtm> dtm;
    ASSERT_OK(
        CoCreateInstance(CLSID_DtmBO, nullptr, CLSCTX_INPROC_SERVER, IID_IGenericDtm, reinterpret_cast<void**>(&dtm)));
    CComVariant state;
    VARIANT_BOOL found = VARIANT_FALSE;
    // The state can be asked before any initialisation, and a fresh object reports 0.
    EXPECT_OK(dtm->GetApplicationData(CComBSTR(L"DTM_STATE_MACHINE"), &state, &found));
    EXPECT_EQ(found, VARIANT_TRUE);
    EXPECT_EQ(state.lVal, 0);
    Start(dtm, L"wren-2");
    TakeDown(dtm);
}

TEST_F(BusinessObject, DescribesProtocolErrorCodesByTheirTranslatedTexts)
{
    CComPtr<IGenericDtm> dtm;
    ASSERT_OK(
        CoCreateInstance(CLSID_DtmBO, nullptr, CLSCTX_INPROC_SERVER, IID_IGenericDtm, reinterpret_cast<void**>(&dtm)));
    Start(dtm, L"wren-3");
    struct Row {
        std::uint32_t code;
        const char* text;
    };
    // The last two rows cover codes without a text. 0x800000BB directly follows the known
    // 0x800000BA, so the pair also shows that neighbours of a known code are not taken for it.
    const Row rows[] = {
        {0x800000BA, "The device is busy"},
        {0x00000000, "No command-specific errors"},
        {0x0400000D, "Update time adjusted"},
        {0x80000152, "Access to the simulation file denied"},  // the HART layer's own
        {0x80000002, "The device did not answer"},             // silence and time-outs
        {0x80000016, "The device did not answer in time"},
        {0x80000027, "The connection to the device was lost"},
        {0x80000001, "Unknown Error"},
        {0x800000BB, "Unknown Error"},
    };
    for (const Row& row : rows) {
        CComBSTR text;
        // The codes are written unsigned and cast because the interface takes a LONG: 0x800000BA
        // becomes -2147483462 with the same bits. An unknown code also returns success, so the
        // text alone tells the cases apart.
        EXPECT_OK(dtm->GetProtocolErrorDescription(static_cast<LONG>(row.code), &text));
        EXPECT_EQ(wren::utf8::FromWide(wren::BstrToWString(text)), row.text) << std::hex << row.code;
    }
    TakeDown(dtm);
}

// Abort pages showed "Unknown Error" for answers of the device's commands that the table lacked
// (response code 64, "command not implemented", among them). Every response code that a command of
// the device's HART configuration names is described.
TEST_F(BusinessObject, DescribesEveryAnswerOfTheDevicesCommands)
{
    // The macro and the file name are joined as adjacent string literals, so the macro must end
    // with a path separator. A file that cannot be opened leaves the text empty, which the
    // assertion below reports.
    std::ifstream file(DEVICE_DATA_OUTPUT "HartConfiguration.xml");
    std::stringstream text;
    text << file.rdbuf();
    const std::string configuration = text.str();
    ASSERT_FALSE(configuration.empty());
    std::set<std::string> names;
    const std::string element = "<responseCode name=\"";
    for (std::size_t at = configuration.find(element); at != std::string::npos;
         at = configuration.find(element, at + 1)) {
        // The name runs from behind the opening quote to the next quote: <responseCode name="busy"
        // gives "busy". The set keeps one entry for a name that several commands use.
        const std::size_t name = at + element.size();
        names.insert(configuration.substr(name, configuration.find('"', name) - name));
    }
    // Guards against a scan that finds next to nothing, for example after a change of the
    // attribute order, which would let the loop below pass without checking much.
    ASSERT_GT(names.size(), 20u);

    CComPtr<IGenericDtm> dtm;
    ASSERT_OK(
        CoCreateInstance(CLSID_DtmBO, nullptr, CLSCTX_INPROC_SERVER, IID_IGenericDtm, reinterpret_cast<void**>(&dtm)));
    Start(dtm, L"wren-4");
    const auto& statuses = HartLib::HartCommand::SharedCommandStatusMap();
    for (const std::string& name : names) {
        if (name == "no_command_specific_errors") continue;
        const auto status = statuses.find(wren::utf8::ToWide(name));
        // Must be a fatal assertion, since the iterator is dereferenced just below.
        ASSERT_NE(status, statuses.end()) << name;
        CComBSTR description;
        EXPECT_OK(dtm->GetProtocolErrorDescription(static_cast<LONG>(status->second.GetCode()), &description));
        // The call succeeds for unknown codes too, so a missing description can be recognised by
        // this fallback text and not by the result code.
        EXPECT_NE(wren::BstrToWString(description), L"Unknown Error") << name;
    }
    TakeDown(dtm);
}

}  // namespace

// A frame takes every instance down with PrepareToRelease and lets go of it: whatever state the
// instance reached, and whatever the frame's calls before were refused, the instance, its
// configuration and the module are freed afterwards. (An instance that was not released while it
// was Created, after a failed load or a refused Environment, kept the module loaded for good.)
class BusinessObjectRelease : public BusinessObject {
protected:
    // The device type and the user reach the DTM as documents of the FDT document library.
    void SetUp() override
    {
        BusinessObject::SetUp();
        // The document library is expected in the same folder as the DTM library: the folder is
        // cut from that path, its closing slash included.
        const std::string documents = kLibrary.substr(0, kLibrary.rfind('/') + 1) + "libGenericDtmWrenR1.so";
        HMODULE library = LoadLibrary(wren::utf8::ToWide(documents).c_str());
        ASSERT_NE(library, nullptr);
        const auto registerDocuments = reinterpret_cast<EntryPoint>(GetProcAddress(library, "DllRegisterServer"));
        ASSERT_NE(registerDocuments, nullptr);
        ASSERT_OK(registerDocuments());
    }
    // Builds a device type document with a single bus category. The category is given without
    // braces, unlike the category keys in the registry.
    static std::wstring DeviceTypes(const wchar_t* category)
    {
        return std::wstring(
                   L"<FDT xmlns=\"x-schema:DTMDeviceTypeSchema.xml\" "
                   L"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"><fdt:BusCategories>"
                   L"<fdt:BusCategory busCategory=\"") +
               category + L"\"/></fdt:BusCategories></FDT>";
    }
    static std::wstring User()
    {
        return L"<FDT xmlns=\"x-schema:DTMUserInformationSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
               L"<FDTUserInformation projectName=\"P\" userName=\"ana\" userLevel=\"Maintenance\" "
               L"loginLocation=\"here\" sessionDescription=\"s\" administrator=\"false\" oemService=\"false\"/></FDT>";
    }
    // Converts the value in place to VT_I4 before reading lVal, so the result does not depend on
    // which numeric type the DTM stored.
    static long State(IGenericDtm* dtm)
    {
        CComVariant state;
        VARIANT_BOOL found = VARIANT_FALSE;
        EXPECT_OK(dtm->GetApplicationData(CComBSTR(L"DTM_STATE_MACHINE"), &state, &found));
        EXPECT_OK(VariantChangeType(&state, &state, 0, VT_I4));
        return state.lVal;
    }
    // The saved state of a new instance, for the rows that load one.
    std::vector<BYTE> SavedInstance()
    {
        // EXPECT is used throughout because GoogleTest's fatal assertions need a function
        // returning void; the caller checks that the result is not empty.
        CComPtr<IGenericDtm> dtm;
        EXPECT_OK(CoCreateInstance(CLSID_DtmBO, nullptr, CLSCTX_INPROC_SERVER, IID_IGenericDtm,
                                   reinterpret_cast<void**>(&dtm)));
        CComPtr<IStream> stream;
        EXPECT_OK(CreateStreamOnHGlobal(nullptr, TRUE, &stream));
        EXPECT_OK(CComQIPtr<IPersistStreamInit>(dtm.p)->InitNew());
        EXPECT_OK(CComQIPtr<IPersistStreamInit>(dtm.p)->Save(stream, TRUE));
        std::vector<BYTE> bytes;
        // Stat supplies the size for the buffer. STATFLAG_NONAME leaves out the stream's name,
        // which would otherwise have to be freed here.
        STATSTG stat{};
        EXPECT_OK(stream->Stat(&stat, STATFLAG_NONAME));
        bytes.resize(static_cast<std::size_t>(stat.cbSize.QuadPart));
        // Save leaves the stream position behind the written data, so it goes back to the start;
        // otherwise Read would find nothing.
        LARGE_INTEGER start{};
        EXPECT_OK(stream->Seek(start, STREAM_SEEK_SET, nullptr));
        ULONG read = 0;
        EXPECT_OK(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read));
        VARIANT_BOOL answer = VARIANT_FALSE;
        // No frame was ever handed to this instance, so there is no event to wait for. The caller
        // waits for the module to become free instead.
        EXPECT_OK(CComQIPtr<IDtm>(dtm.p)->PrepareToRelease(&answer));
        dtm.Release();
        return bytes;
    }
    // Writes the first length bytes to a new stream and loads from its start, so half the length
    // gives a cut stream. The result is returned unchecked because some rows expect success and
    // others failure.
    static HRESULT Load(IGenericDtm* dtm, const std::vector<BYTE>& bytes, std::size_t length)
    {
        CComPtr<IStream> stream;
        EXPECT_OK(CreateStreamOnHGlobal(nullptr, TRUE, &stream));
        ULONG written = 0;
        EXPECT_OK(stream->Write(bytes.data(), static_cast<ULONG>(length), &written));
        LARGE_INTEGER start{};
        EXPECT_OK(stream->Seek(start, STREAM_SEEK_SET, nullptr));
        return CComQIPtr<IPersistStreamInit>(dtm)->Load(stream);
    }
};

TEST_F(BusinessObjectRelease, EveryInstanceIsFreedWhateverItsStateAndRefusedCalls)
{
    const std::vector<BYTE> saved = SavedInstance();
    ASSERT_FALSE(saved.empty());
    // Waits until the helper instance is gone; otherwise it could keep the module loaded and spoil
    // the check of the first row.
    ASSERT_TRUE(wren::test::PumpUntil([&] { return canUnloadNow() == S_OK; }));
    const std::wstring hart = L"036D1498-387B-11D4-86E1-00E0987270B9";

    using Steps = std::function<void(IGenericDtm*)>;
    // A refusal is not a failed call: the method returns success and puts VARIANT_FALSE into the
    // answer. The helpers below check both parts in the same way.
    auto environment = [&](IGenericDtm* dtm, VARIANT_BOOL expected) {
        VARIANT_BOOL answer = VARIANT_FALSE;
        EXPECT_OK(CComQIPtr<IDtm>(dtm)->Environment(CComBSTR(L"wren-r"), frame, &answer));
        EXPECT_EQ(answer, expected);
    };
    // This is IDtm::InitNew, which takes the device type document, not the InitNew without
    // arguments of the persistence interfaces that newInstance calls.
    auto initNew = [&](IGenericDtm* dtm, const std::wstring& category, VARIANT_BOOL expected) {
        VARIANT_BOOL answer = VARIANT_FALSE;
        EXPECT_OK(CComQIPtr<IDtm>(dtm)->InitNew(CComBSTR(DeviceTypes(category.c_str()).c_str()), &answer));
        EXPECT_EQ(answer, expected);
    };
    auto config = [&](IGenericDtm* dtm, VARIANT_BOOL expected) {
        VARIANT_BOOL answer = VARIANT_FALSE;
        EXPECT_OK(CComQIPtr<IDtm>(dtm)->Config(CComBSTR(User().c_str()), &answer));
        EXPECT_EQ(answer, expected);
    };
    // Takes the state from 0 over 1, after InitNew, to 2, once the environment is accepted.
    auto newInstance = [&](IGenericDtm* dtm) {
        EXPECT_OK(CComQIPtr<IPersistStreamInit>(dtm)->InitNew());
        environment(dtm, VARIANT_TRUE);
    };
    auto configured = [&](IGenericDtm* dtm) {
        newInstance(dtm);
        initNew(dtm, hart, VARIANT_TRUE);
        config(dtm, VARIANT_TRUE);
    };
    struct Row {
        const char* name;
        bool configurationMissing;
        Steps steps;
        long state;  // before PrepareToRelease
    };
    // States seen in these rows: 0 created, 1 initialised new, 2 with environment, 3 loaded, 4
    // loaded with environment, 5 configured, 6 with a channel set, 10 prepared to delete. A
    // refused call must leave the state as it was.
    const Row rows[] = {
        {"created, never used", false, [](IGenericDtm*) {}, 0},
        {"created, its Environment refused", false, [&](IGenericDtm* dtm) { environment(dtm, VARIANT_FALSE); }, 0},
        {"load of a cut stream refused", false,
         [&](IGenericDtm* dtm) { EXPECT_TRUE(FAILED(Load(dtm, saved, saved.size() / 2))); }, 0},
        {"initialised new", false, [](IGenericDtm* dtm) { EXPECT_OK(CComQIPtr<IPersistStreamInit>(dtm)->InitNew()); },
         1},
        {"Environment refused: configuration missing", true,
         [&](IGenericDtm* dtm) {
             // InitNew succeeds without the configuration; it is Environment that needs it and
             // refuses, so the state stays 1.
             EXPECT_OK(CComQIPtr<IPersistStreamInit>(dtm)->InitNew());
             environment(dtm, VARIANT_FALSE);
         },
         1},
        {"configuration missing: load and Environment refused", true,
         [&](IGenericDtm* dtm) {
             // The same complete stream loads in a later row, so the failure here comes from the
             // missing configuration. The instance stays in state 0, where Environment is refused
             // as well.
             EXPECT_TRUE(FAILED(Load(dtm, saved, saved.size())));
             environment(dtm, VARIANT_FALSE);
         },
         0},
        {"environment set", false, newInstance, 2},
        {"device type refused", false,
         [&](IGenericDtm* dtm) {
             newInstance(dtm);
             initNew(dtm, L"no-such-bus", VARIANT_FALSE);
         },
         2},
        {"loaded", false, [&](IGenericDtm* dtm) { EXPECT_OK(Load(dtm, saved, saved.size())); }, 3},
        {"loaded with environment, Config refused twice over", false,
         [&](IGenericDtm* dtm) {
             EXPECT_OK(Load(dtm, saved, saved.size()));
             environment(dtm, VARIANT_TRUE);
             // A loaded instance refuses a device type, and a second Environment is refused too;
             // both leave the state at 4.
             initNew(dtm, hart, VARIANT_FALSE);
             environment(dtm, VARIANT_FALSE);
         },
         4},
        {"configured", false, configured, 5},
        {"configured, delete refused while online, then offline again", false,
         [&](IGenericDtm* dtm) {
             // Goes from 5 to 6 with the channel and back to 5 once communication is released. In
             // state 6 both PrepareToRelease and PrepareToDelete are refused, so the row must go
             // offline before the common release below can succeed.
             configured(dtm);
             VARIANT_BOOL answer = VARIANT_FALSE;
             EXPECT_OK(CComQIPtr<IDtm>(dtm)->SetCommunication(frame->Channel(), &answer));
             EXPECT_EQ(State(dtm), 6);
             EXPECT_OK(CComQIPtr<IDtm>(dtm)->PrepareToRelease(&answer));
             EXPECT_EQ(answer, VARIANT_FALSE) << "refused while the channel is set";
             EXPECT_OK(CComQIPtr<IDtm>(dtm)->PrepareToDelete(&answer));
             EXPECT_EQ(answer, VARIANT_FALSE);
             EXPECT_OK(CComQIPtr<IDtm>(dtm)->PrepareToReleaseCommunication(&answer));
             EXPECT_OK(CComQIPtr<IDtm>(dtm)->ReleaseCommunication(&answer));
             EXPECT_EQ(answer, VARIANT_TRUE);
         },
         5},
        {"prepared to delete", false,
         [&](IGenericDtm* dtm) {
             configured(dtm);
             VARIANT_BOOL answer = VARIANT_FALSE;
             EXPECT_OK(CComQIPtr<IDtm>(dtm)->PrepareToDelete(&answer));
             EXPECT_EQ(answer, VARIANT_TRUE);
         },
         10},
    };
    const std::filesystem::path empty = std::filesystem::path(registry.Folder()) / "no-data";
    std::filesystem::create_directories(empty);
    frame->SetXmlSchemaPath(empty.wstring());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Registers again for each row because a row with missing configuration overwrites
        // AppData: without this, "environment set" would still look into the empty folder and be
        // refused.
        ASSERT_OK(registerServer());
        if (row.configurationMissing) {
            CRegKey key;
            // Has to follow the registration, which would otherwise put the real folder back. The
            // value ends with a slash like the one the server writes.
            ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Pellimore\\DTMWrenRev1"), ERROR_SUCCESS);
            ASSERT_EQ(key.SetStringValue(L"AppData", (empty.wstring() + L"/").c_str()), ERROR_SUCCESS);
        }
        // The frame serves all rows, so the counts start afresh; an event left from the row before
        // would break the comparison with 1.
        frame->Recorder().Clear();
        CComPtr<IGenericDtm> dtm;
        ASSERT_OK(CoCreateInstance(CLSID_DtmBO, nullptr, CLSCTX_INPROC_SERVER, IID_IGenericDtm,
                                   reinterpret_cast<void**>(&dtm)));
        row.steps(dtm);
        EXPECT_EQ(State(dtm), row.state);
        VARIANT_BOOL answer = VARIANT_FALSE;
        EXPECT_OK(CComQIPtr<IDtm>(dtm.p)->PrepareToRelease(&answer));
        EXPECT_EQ(answer, VARIANT_TRUE);
        // Whatever state a row reached, an accepted PrepareToRelease leads to 11, and the state
        // can still be read there.
        EXPECT_EQ(State(dtm), 11);
        // The recorded request for the schema path serves as the sign that the instance worked
        // with the frame. A row such as "created, never used" hands over no frame, so waiting for
        // the event there would just time out.
        if (frame->Recorder().Count(L"IFdtContainer::GetXmlSchemaPath") > 0) {
            EXPECT_TRUE(wren::test::PumpUntil([&] {
                return frame->Recorder().Count(L"IDtmEvents::OnPreparedToRelease") == 1;
            })) << "the frame whose environment was taken is told";
        }
        // The steps use temporary pointers, so this is the last reference held by the test.
        dtm.Release();
        EXPECT_TRUE(wren::test::PumpUntil([&] { return canUnloadNow() == S_OK; }, std::chrono::seconds(10)))
            << "the instance keeps the module";
    }
}
