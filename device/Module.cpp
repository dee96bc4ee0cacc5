// The COM server module of DTMWrenRev1: its class table, its exported entry points, and the
// installation settings that registration writes for the DTM.
#include "platform/activation/ComModule.h"
#include "platform/registry/Registry.h"

#include <string>

namespace {

// The FDT component categories the DTM's classes implement.
constexpr GUID CATID_FdtDtm = GuidFromLiteral("036D1490-387B-11D4-86E1-00E0987270B9");
constexpr GUID CATID_FdtDtmDevice = GuidFromLiteral("036D1491-387B-11D4-86E1-00E0987270B9");
constexpr GUID CATID_FdtFieldbusHart = GuidFromLiteral("036D1498-387B-11D4-86E1-00E0987270B9");
const ComCategoryEntry kCategories[] = {
    {&CATID_FdtDtm, L"FDT DTM"},
    {&CATID_FdtDtmDevice, L"FDT DTM Device"},
    {&CATID_FdtFieldbusHart, L"FDT FIELDBUS HART"},
};

// HKEY_LOCAL_MACHINE key of the DTM's settings.
constexpr const wchar_t* kSettingsKey = L"SOFTWARE\\Pellimore\\DTMWrenRev1";
constexpr const wchar_t* kSettingsParentKey = L"SOFTWARE\\Pellimore";
constexpr const wchar_t* kAppPath = L"AppPath";
constexpr const wchar_t* kAppData = L"AppData";
constexpr const wchar_t* kDataFolder = L"data/";

// The module of the DTM. Registration also installs the settings that say where the DTM's
// library and data folder are (AppPath, AppData); the other settings (EnableLog, LogDirectory...)
// belong to the user and are left as they are.
class CDTMWrenRev1Module final : public ComModule {
public:
    // The classes of the library, in registration order: none yet.
    CDTMWrenRev1Module() : ComModule(L"DTMWrenRev1", std::span<const ComClassEntry>{}, kCategories) {}

    HRESULT RegisterServer() noexcept override
    {
        return wren::CallGuarded([&]() -> HRESULT {
            wren::RegistryWriteBatch batch;
            HRESULT hr = ComModule::RegisterServer();
            if (SUCCEEDED(hr)) hr = WriteSettings();
            return Finish(batch, hr);
        });
    }

    HRESULT UnregisterServer() noexcept override
    {
        return wren::CallGuarded([&]() -> HRESULT {
            wren::RegistryWriteBatch batch;
            HRESULT hr = ComModule::UnregisterServer();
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

WREN_COM_MODULE_ENTRY_POINTS(g_module);
