/*
 * Starts an STA thread on demand and shares its apartment with later callers. GetHostApartment
 * holds the host mutex from the check to the store, so concurrent first callers wait and get the
 * same apartment. The new thread fills in a HostStart on the caller's stack, signals its event and
 * then pumps messages, which carry the calls into the apartment.
 */
#include "platform/apartment/Apartment.h"
#include "platform/apartment/ApartmentInternal.h"
#include "platform/threading/Thread.h"
#include "platform/windows/WinUser.h"

#include <mutex>

namespace wren::rt {
namespace {

struct HostStart {
    HANDLE ready = nullptr;
    HRESULT result = E_FAIL;
    std::shared_ptr<Apartment> apartment;
};

// The host thread: an STA that serves the calls into it until the process ends.
DWORD WINAPI HostThread(LPVOID parameter)
{
    auto* start = static_cast<HostStart*>(parameter);
    const HRESULT result = CoInitialize(nullptr);
    start->result = result;
    if (SUCCEEDED(result)) {
        start->apartment = Apartment::Current();
    }
    SetEvent(start->ready);  // start belongs to the caller from here on
    if (FAILED(result)) {
        return 1;
    }
    MSG msg{};
    // GetMessageW returns 0 for WM_QUIT and -1 on failure; either ends the loop.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        DispatchMessageW(&msg);
    }
    CoUninitialize();
    return 0;
}

struct HostState {
    std::mutex mutex;
    std::shared_ptr<Apartment> apartment;
};

HostState& Host()
{
    static auto* state = new HostState;  // lives as long as the process, as the thread does
    return *state;
}

}  // namespace

HRESULT GetHostApartment(std::shared_ptr<Apartment>* apartment)
{
    HostState& host = Host();
    std::lock_guard<std::mutex> lock(host.mutex);
    if (host.apartment && host.apartment->Alive()) {
        *apartment = host.apartment;
        return S_OK;
    }
    HostStart start;
    // Manual-reset, so the signal stays even if the thread sets it before the wait begins.
    start.ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (start.ready == nullptr) {
        return E_OUTOFMEMORY;
    }
    HANDLE thread = CreateThread(nullptr, 0, &HostThread, &start, 0, nullptr);
    if (thread == nullptr) {
        CloseHandle(start.ready);
        return E_OUTOFMEMORY;
    }
    WaitForSingleObject(start.ready, INFINITE);
    CloseHandle(start.ready);
    CloseHandle(thread);
    // A failed start leaves host.apartment as it was, so the next call tries again.
    if (FAILED(start.result)) {
        return start.result;
    }
    host.apartment = start.apartment;
    *apartment = host.apartment;
    return S_OK;
}

}  // namespace wren::rt
