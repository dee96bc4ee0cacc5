#pragma once
// ElementClassProvider: the element-class registry of one configuration tree, a map from
// element name to the run-time class record of the definition class created for it.
// Names are compared exactly, case included; a later entry for a name replaces the earlier
// one. (The configuration's "runtime class provider"; the name RuntimeClassProvider is the
// screen factory's function type in util.h.) Not thread-safe: filled once, then read.

#include <cstddef>
#include <map>
#include <string>

struct CRuntimeClass;

namespace DtmLib {

class ElementClassProvider {
public:
    void Register(const std::wstring& elementName, CRuntimeClass* runtimeClass);
    // The record registered for elementName, or null.
    CRuntimeClass* Find(const std::wstring& elementName) const;
    std::size_t Count() const { return m_classes.size(); }
    const std::map<std::wstring, CRuntimeClass*>& GetEntries() const { return m_classes; }

private:
    std::map<std::wstring, CRuntimeClass*> m_classes;
};

}  // namespace DtmLib
