// The COM server module of DTMWrenRev1: its class table, its registration (the classes, the
// server's AppID and the FDT component categories, as the registration scripts of the server
// write them), its exported entry points, and the installation settings that registration
// writes for the DTM.
#include "device/DTMWrenRev1Module.h"
#include "device/DtmBO.h"
#include "device/GuiObjects.h"
#include "device/RegistryScript.h"

#include "platform/activation/ComModule.h"
#include "platform/fdt/FdtCategories.h"
#include "platform/gendtm/DtmClasses.h"
#include "platform/registry/Registry.h"

#include <string>

namespace {

constexpr wchar_t kApartment[] = L"Apartment";
constexpr wchar_t kServerName[] = L"DTMWrenRev1";
constexpr GUID kAppId = GuidFromLiteral("54658923-788E-4AAE-B742-E6A8E8E72413");
// The type library that declares the classes (not registered: the platform has none).
constexpr GUID LIBID_DTMWrenRev1 = GuidFromLiteral("4410E74F-C4EA-42A9-8CB6-0CC76A47F276");
constexpr wchar_t kTypeLibraryVersion[] = L"1.0";
// OLEMISC_RECOMPOSEONRESIZE | CANTLINKINSIDE | INSIDEOUT | ACTIVATEWHENVISIBLE | SETCLIENTSITEFIRST.
constexpr wchar_t kControlMiscStatus[] = L"131473";

// The classes of the library, in registration order.
const GUID* const kDtmBOCategories[] = {&CATID_FdtDtm, &CATID_FdtDtmDevice, &CATID_FdtFieldbusHart, nullptr};
const ComClassEntry kClasses[] = {
    {&CLSID_DtmBO, L"DTMWrenRev1.DtmBO.1", kProgIdDtmBO, L"DtmBO Class", kApartment, &CDtmBO::CreateForFactory,
     kDtmBOCategories},
    {&CLSID_NavigationContainer, L"DTMWrenRev1.NavigationContainer.1", kProgIdNavigationContainer,
     L"NavigationContainer Class", kApartment, &CNavigationContainer::CreateForFactory, nullptr},
    {&CLSID_DtmGuiContainer, L"DTMWrenRev1.DtmGuiContainer.1", kProgIdDtmGuiContainer, L"DtmGuiContainer Class",
     kApartment, &CDtmGuiContainer::CreateForFactory, nullptr},
    {&CLSID_DtmMethod, L"DTMWrenRev1.DtmMethod.1", kProgIdDtmMethod, L"DtmMethod Class", kApartment,
     &CDtmMethod::CreateForFactory, nullptr},
};

// The user-interface classes are controls, each with its toolbox bitmap.
struct ControlClass {
    const CLSID* clsid;
    int toolboxBitmap;
};
constexpr ControlClass kControls[] = {
    {&CLSID_NavigationContainer, 5002},
    {&CLSID_DtmGuiContainer, 5005},
    {&CLSID_DtmMethod, 5008},
};

const ComCategoryEntry kCategories[] = {
    {&CATID_FdtDtm, kFdtDtmCategoryName},
    {&CATID_FdtDtmDevice, kFdtDtmDeviceCategoryName},
    {&CATID_FdtFieldbusHart, kFdtFieldbusHartCategoryName},
};

const wchar_t* CategoryName(const GUID& catid)
{
    for (const ComCategoryEntry& category : kCategories) {
        if (*category.catid == catid) return category.name;
    }
    return L"";
}

int ToolboxBitmap(const CLSID& clsid)
{
    for (const ControlClass& control : kControls) {
        if (*control.clsid == clsid) return control.toolboxBitmap;
    }
    return 0;
}

// The server's own keys: its AppID.
RegistryScript ServerScript()
{
    const std::wstring appId = GuidToString(kAppId);
    RegistryScript script;
    script.AddKey(L"AppID", RegistryScript::kKeep);
    script.AddKey(L"AppID\\" + appId).values = {{L"", kServerName}};
    script.AddKey(std::wstring(L"AppID\\") + kServerName + L".DLL").values = {{L"AppID", appId}};
    return script;
}

// The keys of one class; modulePath is the library's file.
RegistryScript ClassScript(const ComClassEntry& entry, const std::wstring& modulePath)
{
    const std::wstring clsid = GuidToString(*entry.clsid);
    const std::wstring classKey = L"CLSID\\" + clsid;
    const int toolboxBitmap = ToolboxBitmap(*entry.clsid);
    RegistryScript script;
    script.AddKey(entry.progId).values = {{L"", entry.description}};
    script.AddKey(std::wstring(entry.progId) + L"\\CLSID").values = {{L"", clsid}};
    script.AddKey(entry.versionIndependentProgId).values = {{L"", entry.description}};
    script.AddKey(std::wstring(entry.versionIndependentProgId) + L"\\CLSID").values = {{L"", clsid}};
    script.AddKey(std::wstring(entry.versionIndependentProgId) + L"\\CurVer").values = {{L"", entry.progId}};
    script.AddKey(L"CLSID", RegistryScript::kKeep);
    RegistryScriptKey& classEntry = script.AddKey(classKey, RegistryScript::kReplace);
    classEntry.values = {{L"", entry.description}};
    if (toolboxBitmap != 0) classEntry.values.push_back({L"AppID", L""});
    script.AddKey(classKey + L"\\ProgID").values = {{L"", entry.progId}};
    script.AddKey(classKey + L"\\VersionIndependentProgID").values = {{L"", entry.versionIndependentProgId}};
    script.AddKey(classKey + L"\\Programmable");
    script.AddKey(classKey + L"\\InprocServer32").values = {{L"", modulePath},
                                                            {L"ThreadingModel", entry.threadingModel}};
    if (toolboxBitmap != 0) {
        script.AddKey(classKey + L"\\Control");
        script.AddKey(classKey + L"\\ToolboxBitmap32").values = {
            {L"", modulePath + L", " + std::to_wstring(toolboxBitmap)}};
        script.AddKey(classKey + L"\\MiscStatus").values = {{L"", L"0"}};
        script.AddKey(classKey + L"\\MiscStatus\\1").values = {{L"", kControlMiscStatus}};
    }
    script.AddKey(classKey + L"\\TypeLib").values = {{L"", GuidToString(LIBID_DTMWrenRev1)}};
    if (toolboxBitmap != 0) script.AddKey(classKey + L"\\Version").values = {{L"", kTypeLibraryVersion}};
    if (entry.implementedCategories != nullptr) {
        const std::wstring categoriesKey = classKey + L"\\Implemented Categories";
        script.AddKey(categoriesKey, RegistryScript::kKeep);
        for (const GUID* const* catid = entry.implementedCategories; *catid != nullptr; ++catid) {
            script.AddKey(categoriesKey + L"\\" + GuidToString(**catid), RegistryScript::kKeep).values = {
                {L"", CategoryName(**catid)}};
        }
    }
    return script;
}

HRESULT ResultOf(LONG result)
{
    return result == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<unsigned long>(result));
}

// HKEY_LOCAL_MACHINE key of the DTM's settings.
constexpr const wchar_t* kSettingsKey = L"SOFTWARE\\Pellimore\\DTMWrenRev1";
constexpr const wchar_t* kSettingsParentKey = L"SOFTWARE\\Pellimore";
constexpr const wchar_t* kAppPath = L"AppPath";
constexpr const wchar_t* kAppData = L"AppData";
constexpr const wchar_t* kDataFolder = L"data/";

// The module of the DTM. Registration writes the server's AppID (its result is not looked at)
// and the keys of every class in table order, the first failure ending it; then the settings
// that say where the DTM's library and data folder are (AppPath, AppData). Unregistration
// removes them again; the other settings (EnableLog, LogDirectory...) belong to the user and
// are left as they are. The registration is written at once or not at all.
class CDTMWrenRev1Module final : public ComModule {
public:
    CDTMWrenRev1Module() : ComModule(kServerName, kClasses, kCategories) {}

    HRESULT RegisterServer() noexcept override
    {
        return wren::CallGuarded([&]() -> HRESULT {
            wren::RegistryWriteBatch batch;
            const std::wstring modulePath = ModulePath();
            if (modulePath.empty()) return Finish(batch, SELFREG_E_CLASS);
            (void)ServerScript().Register();
            HRESULT hr = S_OK;
            for (const ComClassEntry& entry : Classes()) {
                hr = ResultOf(ClassScript(entry, modulePath).Register());
                if (FAILED(hr)) break;
            }
            if (SUCCEEDED(hr)) hr = WriteSettings();
            return Finish(batch, hr);
        });
    }

    HRESULT UnregisterServer() noexcept override
    {
        return wren::CallGuarded([&]() -> HRESULT {
            wren::RegistryWriteBatch batch;
            (void)ServerScript().Unregister();
            const std::wstring modulePath = ModulePath();
            HRESULT hr = S_OK;
            for (const ComClassEntry& entry : Classes()) {
                hr = ResultOf(ClassScript(entry, modulePath).Unregister());
                if (FAILED(hr)) break;
            }
            if (SUCCEEDED(hr)) hr = RemoveSettings();
            return Finish(batch, hr);
        });
    }

private:
    static HRESULT Finish(wren::RegistryWriteBatch& batch, HRESULT hr)
    {
        if (FAILED(hr)) {
            batch.Abandon();
            return hr;
        }
        const LONG committed = batch.Commit();
        return committed == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<unsigned long>(committed));
    }

    // The values registration writes: the library's folder and its data folder, each ending in '/'.
    bool Settings(std::wstring& appPath, std::wstring& appData) const
    {
        appPath = ModuleFolder();
        appData = appPath + kDataFolder;
        return !appPath.empty();
    }

    HRESULT WriteSettings() const
    {
        std::wstring appPath, appData;
        if (!Settings(appPath, appData)) return SELFREG_E_CLASS;
        HKEY key = nullptr;
        LONG result = RegCreateKeyEx(HKEY_LOCAL_MACHINE, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                                     nullptr, &key, nullptr);
        for (const auto& [name, text] : {std::pair{kAppPath, &appPath}, std::pair{kAppData, &appData}}) {
            if (result == ERROR_SUCCESS) {
                result = RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text->c_str()),
                                       static_cast<DWORD>((text->size() + 1) * sizeof(wchar_t)));
            }
        }
        if (key != nullptr) RegCloseKey(key);
        return result == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<unsigned long>(result));
    }

    // Removes AppPath and AppData while they still name this library's folders (a DTM registered
    // from another folder since keeps its own), then the settings keys if nothing else is left.
    HRESULT RemoveSettings() const
    {
        std::wstring appPath, appData;
        if (!Settings(appPath, appData)) return SELFREG_E_CLASS;
        HKEY key = nullptr;
        LONG result = RegOpenKeyEx(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_READ | KEY_WRITE, &key);
        if (result == ERROR_FILE_NOT_FOUND) return S_OK;
        if (result != ERROR_SUCCESS) return HRESULT_FROM_WIN32(static_cast<unsigned long>(result));
        for (const auto& [name, text] : {std::pair{kAppPath, &appPath}, std::pair{kAppData, &appData}}) {
            if (result == ERROR_SUCCESS && ReadString(key, name) == *text) {
                result = RegDeleteValue(key, name);
            }
        }
        RegCloseKey(key);
        if (result != ERROR_SUCCESS) return HRESULT_FROM_WIN32(static_cast<unsigned long>(result));
        for (const wchar_t* path : {kSettingsKey, kSettingsParentKey}) {
            if (!IsEmptyKey(path)) break;
            result = RegDeleteKey(HKEY_LOCAL_MACHINE, path);
            if (result != ERROR_SUCCESS) return HRESULT_FROM_WIN32(static_cast<unsigned long>(result));
        }
        return S_OK;
    }

    static std::wstring ReadString(HKEY key, const wchar_t* name)
    {
        DWORD type = REG_NONE, bytes = 0;
        if (RegQueryValueEx(key, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS || type != REG_SZ) return {};
        std::wstring text(bytes / sizeof(wchar_t), L'\0');
        if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(text.data()), &bytes) !=
            ERROR_SUCCESS) {
            return {};
        }
        text.resize(bytes / sizeof(wchar_t));
        while (!text.empty() && text.back() == L'\0') text.pop_back();
        return text;
    }

    static bool IsEmptyKey(const wchar_t* path)
    {
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        DWORD subKeys = 0, values = 0;
        const LONG result = RegQueryInfoKey(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values,
                                            nullptr, nullptr, nullptr, nullptr);
        RegCloseKey(key);
        return result == ERROR_SUCCESS && subKeys == 0 && values == 0;
    }
};

CDTMWrenRev1Module g_module;

}  // namespace

ComModule& GetDTMWrenRev1Module() { return g_module; }

WREN_COM_MODULE_ENTRY_POINTS(g_module);
