#pragma once
// COM apartments of threads.
//
// CoInitialize / CoInitializeEx(COINIT_APARTMENTTHREADED) make the calling thread a
// single-threaded apartment (STA): objects registered by it in the Global Interface Table are
// called on it only, through its message queue, which the apartment creates. CoInitializeEx
// (COINIT_MULTITHREADED) joins the one multi-threaded apartment (MTA), whose objects are called
// directly from any thread. A thread that has not called CoInitialize(Ex) is in no apartment:
// CoCreateInstance, CoGetClassObject and the Global Interface Table answer it CO_E_NOTINITIALIZED
// (there is no implicit MTA: every thread that uses COM initialises it).
//
// CoCreateInstance honours a class's registered ThreadingModel: an object of an "Apartment" class
// (or of a class without ThreadingModel) created from the MTA lives on the process's host STA
// thread, and the caller gets a proxy (E_NOINTERFACE when no proxy is registered for the
// interface asked for). "Both", "Free" and "Neutral" objects are created where they are asked for,
// as are all objects created from an STA.
//
// An STA ends with its last CoUninitialize or with its thread: pending calls into it fail with
// RPC_E_DISCONNECTED, and the references the Global Interface Table and proxies held on its
// objects are released there, on its own thread.

#include "platform/com/Unknown.h"

enum COINIT : DWORD {
    COINIT_MULTITHREADED = 0x0,
    COINIT_APARTMENTTHREADED = 0x2,
    COINIT_DISABLE_OLE1DDE = 0x4,
    COINIT_SPEED_OVER_MEMORY = 0x8,
};

// S_OK, S_FALSE when the thread is already in that kind of apartment (the count goes up),
// RPC_E_CHANGED_MODE when it is in the other kind (the count stays), E_INVALIDARG for unknown flags.
HRESULT CoInitialize(LPVOID pvReserved);
HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
// One CoUninitialize per successful CoInitialize(Ex) (S_FALSE included); extra calls do nothing.
void CoUninitialize();

constexpr DWORD COWAIT_WAITALL = 0x1;
constexpr DWORD COWAIT_ALERTABLE = 0x2;
constexpr HRESULT RPC_S_CALLPENDING = HResultOf(0x80010115);

// Waits for handles; in an STA the calls of other apartments into this one, and window messages
// sent by other threads, are served meanwhile (posted messages wait in the queue). S_OK with *lpdwindex, RPC_S_CALLPENDING on time-out,
// HRESULT_FROM_WIN32 of the wait's error otherwise.
HRESULT CoWaitForMultipleHandles(DWORD dwFlags, DWORD dwTimeout, ULONG cHandles, const HANDLE* pHandles,
                                 LPDWORD lpdwindex);

namespace wren {

enum class ApartmentKind {
    None,  // no CoInitialize: COM refuses the thread with CO_E_NOTINITIALIZED
    SingleThreaded,
    MultiThreaded,
};
ApartmentKind GetCurrentApartmentKind();

}  // namespace wren
