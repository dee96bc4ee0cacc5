#pragma once
// Run-time class records: CObject and CRuntimeClass, so that classes can be created from their
// names and tested for their kind.
//
//   class Section : public ConfigurationElementDefinition {
//       DECLARE_DYNCREATE(Section)
//   };
//   IMPLEMENT_DYNCREATE(Section, ConfigurationElementDefinition)   // in the .cpp, same namespace
//
//   CObject* made = CRuntimeClass::FromName("Section")->CreateObject();
//
// Every record registers itself while its library starts, in one table of the process, so that
// FromName finds classes of every loaded library. Names are the class names without namespace,
// compared exactly; when two libraries register the same name, FromName gives the first one and
// FromNameNear the one of the module that holds a given address (a library that carries its own
// copy of a class, or a function that serves such a library, finds that library's record).
//
// Any thread.

#include "platform/com/WinTypes.h"

#include <new>
#include <type_traits>

class CArchive;
class CDumpContext;
struct CRuntimeClass;

class CObject {
public:
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;
    virtual void Serialize(CArchive&) {}
    virtual void AssertValid() const {}
    virtual void Dump(CDumpContext&) const {}

    bool IsKindOf(const CRuntimeClass* runtimeClass) const;

    static CRuntimeClass classCObject;
    static CRuntimeClass* GetThisClass();

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// The base class is reached through a function, so that a base in another namespace or library
// can be named (IMPLEMENT_DYNAMIC(HartCommand, DtmLib::CommandDefinition)).
struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;
    CObject* (*m_pfnCreateObject)();        // null for a class that cannot be created
    CRuntimeClass* (*m_pfnGetBaseClass)();  // null for CObject

    CRuntimeClass* GetBaseClass() const { return m_pfnGetBaseClass != nullptr ? m_pfnGetBaseClass() : nullptr; }
    // A new object, or null when the class is abstract, not creatable or out of memory.
    CObject* CreateObject() const;
    bool IsDerivedFrom(const CRuntimeClass* baseClass) const;

    static CRuntimeClass* FromName(LPCSTR className);
    static CRuntimeClass* FromName(LPCWSTR className);
    // The record of that name registered by the program or library that holds address (code or
    // data), else FromName's.
    static CRuntimeClass* FromNameNear(LPCSTR className, const void* address);
    static CObject* CreateObject(LPCSTR className);
    static CObject* CreateObject(LPCWSTR className);
};

namespace wren {

// Enters a record in the process's table; used by the IMPLEMENT_ macros.
struct RuntimeClassRegistration {
    explicit RuntimeClassRegistration(CRuntimeClass* runtimeClass);
};

}  // namespace wren

// The record of a class; the class may be named with its namespace.
#define RUNTIME_CLASS(cls) (cls::GetThisClass())

// In the class body. Leaves the access at public.
#define DECLARE_DYNAMIC(cls)              \
public:                                   \
    static CRuntimeClass class##cls;      \
    static CRuntimeClass* GetThisClass(); \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(cls) \
    DECLARE_DYNAMIC(cls)       \
    static CObject* CreateObject();

#define WREN_IMPLEMENT_RUNTIMECLASS(cls, base, create)                                                          \
    CRuntimeClass cls::class##cls = {#cls, static_cast<int>(sizeof(cls)), 0xFFFF, create, &base::GetThisClass}; \
    CRuntimeClass* cls::GetThisClass() { return &cls::class##cls; }                                             \
    CRuntimeClass* cls::GetRuntimeClass() const { return &cls::class##cls; }                                    \
    static const ::wren::RuntimeClassRegistration wrenRuntimeClassRegistration_##cls(&cls::class##cls);

// In the class's source file, in the class's namespace, with the class's own name unqualified.
#define IMPLEMENT_DYNAMIC(cls, base) WREN_IMPLEMENT_RUNTIMECLASS(cls, base, nullptr)

// An abstract class gets a record whose CreateObject gives null.
#define IMPLEMENT_DYNCREATE(cls, base)                            \
    CObject* cls::CreateObject()                                  \
    {                                                             \
        return [](auto* tag) -> CObject* {                        \
            using Created = std::remove_pointer_t<decltype(tag)>; \
            if constexpr (std::is_abstract_v<Created>) {          \
                return nullptr;                                   \
            } else {                                              \
                return new (std::nothrow) Created;                \
            }                                                     \
        }(static_cast<cls*>(nullptr));                            \
    }                                                             \
    WREN_IMPLEMENT_RUNTIMECLASS(cls, base, &cls::CreateObject)
