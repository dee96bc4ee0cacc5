#pragma once
// MemoryPropertyBag: an IPropertyBag that keeps its values in memory.

#include "platform/automation/ComVariant.h"
#include "platform/com/ComObject.h"
#include "platform/persist/PropertyBag.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

// Any thread. Names are matched exactly, case included.
class MemoryPropertyBag : public CComObjectRootEx<CComMultiThreadModel>, public IPropertyBag {
public:
    BEGIN_COM_MAP(MemoryPropertyBag)
        COM_INTERFACE_ENTRY(IPropertyBag)
    END_COM_MAP()

    static CComPtr<CComObject<MemoryPropertyBag>> Create();

    // The names the bag holds, in order of comparison.
    std::vector<std::wstring> Names() const;
    bool Contains(const std::wstring& name) const;

    // Read: a copy of the stored value, converted to pVar's type unless that is VT_EMPTY; pVar's
    // previous content is released. A missing name is E_INVALIDARG and is reported to pErrorLog.
    // On failure pVar is left as it came.
    STDMETHOD(Read)(LPCOLESTR pszPropName, VARIANT* pVar, IErrorLog* pErrorLog) override;
    // Write: stores a copy of *pVar under the name, replacing what was there; a by-reference
    // value is stored as the value it refers to.
    STDMETHOD(Write)(LPCOLESTR pszPropName, VARIANT* pVar) override;

protected:
    MemoryPropertyBag() = default;
    ~MemoryPropertyBag() = default;

private:
    mutable std::mutex m_lock;
    std::map<std::wstring, CComVariant> m_values;
};

// A new empty memory property bag.
HRESULT CreateMemoryPropertyBag(IPropertyBag** bag);
