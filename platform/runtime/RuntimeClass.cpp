/*
 * Lets classes be found and created by name at run time. A registration object adds its record to
 * one process-wide table, as CObject's does during static initialisation; FromName and
 * FromNameNear search that table, and CreateObject by name calls the factory of the record found.
 * Type tests do not use the table: they follow the chain of base records. The table stores
 * pointers only, so records and their names must stay valid once added.
 */
#include "platform/runtime/RuntimeClass.h"

#include "platform/text/Utf8.h"

#include <dlfcn.h>

#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>

namespace {

// The base address of the module (program or library) that holds address; null when none does.
const void* ModuleBaseOf(const void* address)
{
    Dl_info info{};
    return address != nullptr && dladdr(address, &info) != 0 ? info.dli_fbase : nullptr;
}

// Every record of the process, by class name, in the order they were registered: the first
// record of a name is the one FromName gives.
class RuntimeClassTable {
public:
    static RuntimeClassTable& Instance()
    {
        // Built at first use, so a registration running in any file's static initialisation finds
        // it ready.
        static RuntimeClassTable* const instance = new RuntimeClassTable();  // records outlive every user
        return *instance;
    }

    void Add(CRuntimeClass* runtimeClass)
    {
        if (runtimeClass == nullptr || runtimeClass->m_lpszClassName == nullptr) return;
        std::lock_guard lock(m_mutex);
        m_byName.emplace(runtimeClass->m_lpszClassName, runtimeClass);
    }

    CRuntimeClass* Find(const char* name)
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_byName.find(name);
        return it == m_byName.end() ? nullptr : it->second;
    }

    CRuntimeClass* FindNear(const char* name, const void* address)
    {
        // Null when address lies in no module; the loop is then skipped and the first record is
        // taken.
        const void* module = ModuleBaseOf(address);
        std::lock_guard lock(m_mutex);
        const auto [first, last] = m_byName.equal_range(name);
        for (auto it = first; module != nullptr && it != last; ++it) {
            // The record's own address tells its module. If libraries A and B both register a
            // name, A first, an address in B gives B's record and an address elsewhere A's.
            if (ModuleBaseOf(it->second) == module) return it->second;
        }
        return first == last ? nullptr : first->second;
    }

private:
    std::mutex m_mutex;
    struct Less {
        bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
    };
    std::multimap<const char*, CRuntimeClass*, Less> m_byName;  // the names live in the records
};

}  // namespace

CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr, nullptr};
// Stands after the record because statics of one file are initialised in order, and Add reads the
// record's name.
static const wren::RuntimeClassRegistration wrenRuntimeClassRegistration_CObject(&CObject::classCObject);

CRuntimeClass* CObject::GetThisClass() { return &classCObject; }

CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

bool CObject::IsKindOf(const CRuntimeClass* runtimeClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(runtimeClass);
}

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject != nullptr ? m_pfnCreateObject() : nullptr; }

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* baseClass) const
{
    if (baseClass == nullptr) return false;
    for (const CRuntimeClass* walk = this; walk != nullptr; walk = walk->GetBaseClass()) {
        // Compares addresses, not names: a class counts as derived from itself, but a same-named
        // record of another module does not match.
        if (walk == baseClass) return true;
    }
    return false;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR className)
{
    return className != nullptr ? RuntimeClassTable::Instance().Find(className) : nullptr;
}

CRuntimeClass* CRuntimeClass::FromName(LPCWSTR className)
{
    if (className == nullptr) return nullptr;
    try {
        // The conversion allocates; running out of memory looks to the caller like an unknown
        // name.
        return RuntimeClassTable::Instance().Find(wren::utf8::FromWide(className).c_str());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CRuntimeClass* CRuntimeClass::FromNameNear(LPCSTR className, const void* address)
{
    return className != nullptr ? RuntimeClassTable::Instance().FindNear(className, address) : nullptr;
}

CObject* CRuntimeClass::CreateObject(LPCSTR className)
{
    const CRuntimeClass* runtimeClass = FromName(className);
    // Null can mean an unknown name or a class without a factory.
    return runtimeClass != nullptr ? runtimeClass->CreateObject() : nullptr;
}

CObject* CRuntimeClass::CreateObject(LPCWSTR className)
{
    const CRuntimeClass* runtimeClass = FromName(className);
    return runtimeClass != nullptr ? runtimeClass->CreateObject() : nullptr;
}

wren::RuntimeClassRegistration::RuntimeClassRegistration(CRuntimeClass* runtimeClass)
{
    RuntimeClassTable::Instance().Add(runtimeClass);
}
