#pragma once
// CallGuarded: the guard at every COM boundary (COM methods, library entry points, API functions
// that return an HRESULT). Runs the body and returns its HRESULT; no exception leaves it: running
// out of memory gives E_OUTOFMEMORY, any other exception E_UNEXPECTED.
//
//   STDMETHODIMP Document::get_name(BSTR* name) { return wren::CallGuarded([&] { return NameOf(name); }); }
//
// Any thread.

#include "platform/com/HResult.h"

#include <new>

namespace wren {

template <class F>
HRESULT CallGuarded(F&& body) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

}  // namespace wren
