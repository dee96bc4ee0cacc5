#pragma once
// ComModule: the module object of a COM server library. The library lists its classes in one
// table that both registration and the class factories read:
//
//   const GUID* const kWidgetCategories[] = {&CATID_Widgets, nullptr};
//   const ComClassEntry kClasses[] = {
//       {&CLSID_Widget, L"WrenTest.Widget.1", L"WrenTest.Widget", L"Widget Class", L"Apartment",
//        &CWidget::CreateInstance, kWidgetCategories},
//   };
//   const ComCategoryEntry kCategories[] = {{&CATID_Widgets, L"Widgets"}};
//   ComModule g_module(L"WrenTest", kClasses, kCategories);   // at namespace scope
//   WREN_COM_MODULE_ENTRY_POINTS(g_module)
//
// The macro defines the library's four exported entry points. The module object must be an
// object of static storage inside its library: its own address tells which library it serves.
//
// Registration writes, below HKEY_CLASSES_ROOT, for each class:
//   CLSID\{clsid}                    default = description
//     ProgID                         default = <ProgID>
//     VersionIndependentProgID       default = <VersionIndependentProgID>
//     InprocServer32                 default = absolute path of the library; value ThreadingModel
//     Implemented Categories\{catid} default = the category's name
//   <ProgID>                         default = description; CLSID default = {clsid}
//   <VersionIndependentProgID>       default = description; CLSID; CurVer default = <ProgID>
//   Component Categories\{catid}     "409" = the category's name
// The CLSID key is rewritten whole. Unregistration removes the CLSID keys and the ProgID keys
// that still name this class; component categories stay, as other servers share them.
//
// Any thread.

#include "platform/com/CallGuarded.h"
#include "platform/com/ComObject.h"

#include <atomic>
#include <memory>
#include <span>
#include <string>
#include <vector>

// What registration writes for an ActiveX control besides the class itself, under its CLSID key:
// the flag keys "Programmable" and "Control", "MiscStatus" = "0" with subkey "1" = the OLEMISC flags
// in decimal, "ToolboxBitmap32" = "<library path>, <id>", "TypeLib" and "Version", and the value
// "AppID". Absent parts (0, null) are not written.
struct ComControlEntry {
    DWORD miscStatus;
    int toolboxBitmap;
    const GUID* typeLibrary;
    const wchar_t* version;
    const GUID* appId;
};

struct ComClassEntry {
    const CLSID* clsid;
    const wchar_t* progId;                    // may be null
    const wchar_t* versionIndependentProgId;  // may be null
    const wchar_t* description;               // may be null
    const wchar_t* threadingModel;            // "Apartment", "Free", "Both"; may be null
    HRESULT (*create)(IUnknown* outer, REFIID riid, void** ppv);
    const GUID* const* implementedCategories;  // null-terminated, may be null
    const ComControlEntry* control = nullptr;  // ActiveX controls only
};

struct ComCategoryEntry {
    const GUID* catid;
    const wchar_t* name;
};

class ComModule {
public:
    ComModule(const wchar_t* libraryName, std::span<const ComClassEntry> classes,
              std::span<const ComCategoryEntry> categories = {});
    virtual ~ComModule();
    ComModule(const ComModule&) = delete;
    ComModule& operator=(const ComModule&) = delete;

    // The class factory of a class of the table (CLASS_E_CLASSNOTAVAILABLE for others).
    HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** ppv) noexcept;
    // S_OK when no lock is held, else S_FALSE.
    HRESULT CanUnloadNow() noexcept;
    virtual HRESULT RegisterServer() noexcept;
    virtual HRESULT UnregisterServer() noexcept;

    // The lock count: IClassFactory::LockServer, and objects that keep the module busy.
    LONG Lock() noexcept { return ++m_lockCount; }
    LONG Unlock() noexcept { return --m_lockCount; }
    LONG GetLockCount() const noexcept { return m_lockCount; }

    const std::wstring& LibraryName() const noexcept { return m_libraryName; }
    std::span<const ComClassEntry> Classes() const noexcept { return m_classes; }
    // The absolute path of the library that holds this module object; empty if unknown.
    std::wstring ModulePath() const;
    // The library's folder with a trailing '/'; empty if unknown.
    std::wstring ModuleFolder() const;

private:
    class Factory;

    std::wstring m_libraryName;
    std::span<const ComClassEntry> m_classes;
    std::span<const ComCategoryEntry> m_categories;
    std::vector<std::unique_ptr<Factory>> m_factories;
    std::atomic<LONG> m_lockCount{0};
};

#define WREN_COM_MODULE_ENTRY_POINTS(moduleExpr)                                                    \
    STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv)                              \
    {                                                                                               \
        return ::wren::CallGuarded([&] { return (moduleExpr).GetClassObject(rclsid, riid, ppv); }); \
    }                                                                                               \
    STDAPI DllCanUnloadNow()                                                                        \
    {                                                                                               \
        return ::wren::CallGuarded([&] { return (moduleExpr).CanUnloadNow(); });                    \
    }                                                                                               \
    STDAPI DllRegisterServer()                                                                      \
    {                                                                                               \
        return ::wren::CallGuarded([&] { return (moduleExpr).RegisterServer(); });                  \
    }                                                                                               \
    STDAPI DllUnregisterServer()                                                                    \
    {                                                                                               \
        return ::wren::CallGuarded([&] { return (moduleExpr).UnregisterServer(); });                \
    }                                                                                               \
    static_assert(true, "")
