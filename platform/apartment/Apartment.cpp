/*
 * Keeps the COM apartment state of threads and runs calls on the thread that owns a
 * single-threaded apartment. CoInitializeEx and CoUninitialize count in a per-thread ThreadCom
 * record; the last uninitialisation, or the thread's exit, tears the apartment down. A call from
 * another thread travels as a closure to the owner's queue while the caller waits. An ObjectHolder
 * keeps one reference, which either its destructor or the teardown gives up; both decide this
 * under SyncMutex through the holder's released flag, so it happens once.
 */
#include "platform/apartment/Apartment.h"

#include "platform/apartment/ApartmentInternal.h"
#include "platform/threading/SyncCore.h"
#include "platform/threading/ThreadState.h"
#include "platform/windows/MessageQueue.h"

#include <atomic>
#include <new>
#include <vector>

namespace wren::rt {
namespace {

// COM state of a thread.
struct ThreadCom {
    int initCount = 0;
    bool singleThreaded = false;
    std::shared_ptr<Apartment> apartment;  // set while singleThreaded
    // Stays true when the apartment ends, so a thread that initialises COM again does not register
    // a second exit callback.
    bool exitRegistered = false;
};

// Null when the thread has no record and create is false, or when the slot cannot be set.
std::shared_ptr<ThreadCom> CurrentCom(bool create)
{
    auto com = std::static_pointer_cast<ThreadCom>(GetThreadSlot(ThreadSlot::Apartment));
    if (!com && create) {
        com = std::make_shared<ThreadCom>();
        if (!SetThreadSlot(ThreadSlot::Apartment, com)) {
            return nullptr;
        }
    }
    return com;
}

// Incremented before use, so ids start at 1 and CurrentId can return 0 for no apartment.
std::atomic<std::uint64_t>& NextApartmentId()
{
    static std::atomic<std::uint64_t> last{0};
    return last;
}

void EndApartment(ThreadCom& com)
{
    // The record is reset before TearDown because releasing objects runs their code on this
    // thread: a nested CoUninitialize then finds a count of 0 and returns. The local pointer keeps
    // the apartment alive meanwhile.
    std::shared_ptr<Apartment> apartment = std::move(com.apartment);
    com.initCount = 0;
    com.singleThreaded = false;
    if (apartment) {
        apartment->TearDown();
    }
}

}  // namespace

HRESULT CallAndCatch(const std::function<HRESULT()>& call)
{
    try {
        return call();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return RPC_E_SERVERFAULT;
    }
}

Apartment::Apartment(DWORD ownerThread) : m_owner(ownerThread), m_id(++NextApartmentId()) {}

// Null in the multi-threaded apartment as well as on an uninitialised thread;
// GetCurrentApartmentKind tells them apart.
std::shared_ptr<Apartment> Apartment::Current()
{
    const auto com = CurrentCom(false);
    return com ? com->apartment : nullptr;
}

std::uint64_t Apartment::CurrentId()
{
    const auto apartment = Current();
    return apartment ? apartment->Id() : 0;
}

bool Apartment::IsOwnerThread() const { return CurrentThreadId() == m_owner; }

bool Apartment::Alive() const
{
    SyncGuard lock(SyncMutex());
    return m_alive;
}

HRESULT Apartment::Invoke(const std::function<HRESULT()>& call, const char* name, std::source_location where)
{
    // The owner runs the call directly; waiting for its own queue would block the thread that has
    // to serve it.
    if (IsOwnerThread()) {
        return Alive() ? CallAndCatch(call) : RPC_E_DISCONNECTED;
    }
    try {
        return InvokeAcross(call, name, where);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT Apartment::InvokeAcross(const std::function<HRESULT()>& call, const char* name, std::source_location where)
{
    HRESULT result = RPC_E_DISCONNECTED;
    // The closure refers to locals of this frame, so the send has no deadline and waits for it.
    // The apartment can end while the item is queued, so Alive is tested again on the owner
    // thread; if it fails, result keeps RPC_E_DISCONNECTED.
    const auto item = ClosureItem(
        [this, &call, &result] {
            if (Alive()) {
                result = CallAndCatch(call);
            }
        },
        name, where);
    // TearDown cancels the queued items of this apartment by this tag.
    item->tag = this;
    const DWORD error = SendToThread(m_owner, item, kNoDeadline, [this] { return m_alive; });
    return error == 0 ? result : RPC_E_DISCONNECTED;
}

void Apartment::TearDown()
{
    std::vector<IUnknown*> objects;
    {
        SyncGuard lock(SyncMutex());
        if (!m_alive) {
            return;
        }
        m_alive = false;
        for (ObjectHolder* holder : m_holders) {
            if (!holder->m_released) {
                // Tells the holder's destructor that the reference is no longer its to release.
                holder->m_released = true;
                objects.push_back(holder->m_object);
            }
        }
        m_holders.clear();
        WakeAll();
    }
    // Calls still queued fail; releases still queued run here.
    CancelSentItems(this);
    // Done outside the lock, as Release may destroy other holders, whose destructors take the same
    // mutex.
    for (IUnknown* object : objects) {
        object->Release();
    }
}

// Takes over the caller's reference to object even when the apartment has already ended: it is
// then released here and null is returned.
std::shared_ptr<ObjectHolder> ObjectHolder::Create(IUnknown* object, std::shared_ptr<Apartment> apartment)
{
    // COM identity is the pointer an object returns for IUnknown, so different interface pointers
    // of one object compare equal by it.
    const void* identity = object;
    void* unknown = nullptr;
    if (SUCCEEDED(object->QueryInterface(IID_IUnknown, &unknown)) && unknown != nullptr) {
        identity = unknown;
        static_cast<IUnknown*>(unknown)->Release();  // the held reference keeps the object
    }
    std::shared_ptr<ObjectHolder> holder(new ObjectHolder(object, identity, apartment));
    if (apartment) {
        SyncGuard lock(SyncMutex());
        if (apartment->m_alive) {
            apartment->m_holders.insert(holder.get());
            return holder;
        }
        // The holder is destroyed on return and must not release the object a second time.
        holder->m_released = true;
    } else {
        return holder;
    }
    object->Release();
    return nullptr;
}

ObjectHolder::~ObjectHolder()
{
    if (!m_apartment) {
        m_object->Release();
        return;
    }
    const bool onOwner = m_apartment->IsOwnerThread();
    IUnknown* releaseHere = nullptr;
    std::shared_ptr<SentItem> item;
    if (!onOwner) {
        try {
            // The closure copies the plain pointer, because this holder is gone by the time it
            // runs.
            IUnknown* object = m_object;
            item = ClosureItem([object] { object->Release(); }, "Release of a held object");
            item->tag = m_apartment.get();
            item->waited = false;
        } catch (...) {
            item = nullptr;
        }
    }
    {
        SyncGuard lock(SyncMutex());
        m_apartment->m_holders.erase(this);
        if (m_released) {
            return;  // the apartment's end released the object
        }
        m_released = true;
        MessageQueue* queue = onOwner ? nullptr : QueueOfThreadLocked(m_apartment->m_owner);
        bool queued = false;
        if (item && queue != nullptr && m_apartment->m_alive) {
            try {
                PushSentLocked(*queue, item);
                queued = true;
                WakeAll();
            } catch (...) {
            }
        }
        if (!queued) {
            // On the owner thread; or (out of memory only) here rather than never.
            releaseHere = m_object;
        }
    }
    // Also outside the lock, for the same reason as in TearDown.
    if (releaseHere != nullptr) {
        releaseHere->Release();
    }
}

HRESULT ObjectHolder::Invoke(const std::function<HRESULT()>& call, const char* name, std::source_location where) const
{
    if (!m_apartment) {
        return CallAndCatch(call);
    }
    return m_apartment->Invoke(call, name, where);
}

}  // namespace wren::rt

using namespace wren::rt;

HRESULT CoInitializeEx(LPVOID, DWORD dwCoInit)
{
    // The accepted bits add up to 0xE, so 0x6 passes and 0x10 is refused. COINIT_MULTITHREADED is
    // 0 and shows only as the absence of COINIT_APARTMENTTHREADED.
    if (dwCoInit & ~static_cast<DWORD>(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE | COINIT_SPEED_OVER_MEMORY)) {
        return E_INVALIDARG;
    }
    const auto com = CurrentCom(true);
    if (!com) {
        return CO_E_NOTINITIALIZED;
    }
    const bool singleThreaded = (dwCoInit & COINIT_APARTMENTTHREADED) != 0;
    if (com->initCount > 0) {
        if (com->singleThreaded != singleThreaded) {
            return RPC_E_CHANGED_MODE;
        }
        ++com->initCount;
        return S_FALSE;
    }
    if (singleThreaded) {
        // Calls from other threads arrive through this queue, so it must exist before the
        // apartment does. On failure the count is still 0 and the thread stays uninitialised.
        if (!CurrentQueue(true)) {
            return CO_E_NOTINITIALIZED;
        }
        com->apartment = std::make_shared<Apartment>(CurrentThreadId());
    }
    com->singleThreaded = singleThreaded;
    com->initCount = 1;
    if (!com->exitRegistered) {
        com->exitRegistered = true;
        std::weak_ptr<ThreadCom> weak = com;
        AtCurrentThreadExit(kExitOrderApartment, [weak] {
            if (auto c = weak.lock()) {
                EndApartment(*c);
            }
        });
    }
    return S_OK;
}

HRESULT CoInitialize(LPVOID pvReserved) { return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED); }

void CoUninitialize()
{
    const auto com = CurrentCom(false);
    if (!com || com->initCount == 0) {
        return;
    }
    // In the multi-threaded apartment there is no Apartment object, so EndApartment only resets
    // the record.
    if (--com->initCount == 0) {
        EndApartment(*com);
    }
}

wren::ApartmentKind wren::GetCurrentApartmentKind()
{
    const auto com = CurrentCom(false);
    if (!com || com->initCount == 0) {
        return ApartmentKind::None;
    }
    return com->singleThreaded ? ApartmentKind::SingleThreaded : ApartmentKind::MultiThreaded;
}

HRESULT CoWaitForMultipleHandles(DWORD dwFlags, DWORD dwTimeout, ULONG cHandles, const HANDLE* pHandles,
                                 LPDWORD lpdwindex)
{
    if (lpdwindex == nullptr || pHandles == nullptr || cHandles == 0 || cHandles > MAXIMUM_WAIT_OBJECTS) {
        return E_INVALIDARG;
    }
    const bool waitAll = (dwFlags & COWAIT_WAITALL) != 0;
    DWORD result = WAIT_FAILED;
    if (wren::GetCurrentApartmentKind() != wren::ApartmentKind::SingleThreaded) {
        result = WaitForMultipleObjects(cHandles, pHandles, waitAll ? TRUE : FALSE, dwTimeout);
    } else {
        // Fixed once, so serving calls does not extend the wait: with a time-out of 1000 ms, a
        // call that takes 300 ms leaves 700 ms for the next round.
        const std::int64_t deadline = DeadlineAfterMs(dwTimeout);
        for (;;) {
            DeliverSentItems();
            result = MsgWaitForMultipleObjectsEx(cHandles, pHandles, MsUntil(deadline), QS_SENDMESSAGE,
                                                 waitAll ? MWMO_WAITALL : 0);
            // One past the last handle means a sent message arrived: with 2 handles, 0 and 1 are
            // handles and 2 goes round again to deliver it.
            if (result != WAIT_OBJECT_0 + cHandles) {
                break;
            }
        }
    }
    // Time-out and failure must be sorted out before the index is computed: WAIT_TIMEOUT (258)
    // lies above WAIT_ABANDONED_0 (128) and would pass as index 130. An abandoned mutex at index 2
    // arrives as 130 and succeeds with index 2.
    if (result == WAIT_TIMEOUT) {
        return RPC_S_CALLPENDING;
    }
    if (result == WAIT_FAILED) {
        return HRESULT_FROM_WIN32(GetLastError());
    }
    *lpdwindex = result >= WAIT_ABANDONED_0 ? result - WAIT_ABANDONED_0 : result - WAIT_OBJECT_0;
    return S_OK;
}
