/*
 * Gives tests a COM object that answers for IUnknown alone and lets them read back the references
 * its users hold.
 */
#pragma once
// Test support: a minimal COM object that counts its references.

#include "platform/com/Unknown.h"

#include <atomic>

namespace wren::test {

class TestUnknown final : public IUnknown {
public:
    STDMETHOD(QueryInterface)(REFIID riid, void** object) override
    {
        if (object == nullptr) return E_POINTER;
        if (riid == IID_IUnknown) {
            *object = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++m_references; }
    // Reaching zero does not delete the object; its lifetime stays with whoever declared it.
    STDMETHOD_(ULONG, Release)() override { return --m_references; }

    ULONG References() const { return m_references; }

private:
    std::atomic<ULONG> m_references{1};
};

}  // namespace wren::test
