/*
 * Keeps a list of sinks under numeric cookies and walks it to deliver events. Advise stores the
 * pointer it queried for the point's own interface, which is what lets FireDispatch,
 * FireRequestEdit and FireChanged cast the sinks that ForEachSink hands them. Unadvise and
 * ForEachSink share m_firing: while it is above zero a removed sink leaves an empty slot, and the
 * outermost delivery erases those slots at its end. The enumerators work on a copy of the list
 * with references of their own, so later changes to the point do not reach them.
 */
#include "platform/ole/ConnectionPoint.h"

#include <algorithm>

namespace wren {
namespace {

// A snapshot enumerator over counted items (connections or points).
template <class Itf, class Item, const IID* piid>
class Enumerator : public CComObjectRootEx<CComSingleThreadModel>, public Itf {
public:
    BEGIN_COM_MAP(Enumerator)
        COM_INTERFACE_ENTRY_IID(*piid, Itf)
    END_COM_MAP()

    void Init(std::vector<Item> items, IUnknown* owner)
    {
        m_items = std::move(items);
        m_owner = owner;
        // The copied items hold raw pointers, so the enumerator takes its own references here and
        // FinalRelease gives them back. Call Init once per object: a second call would overwrite
        // items without releasing them.
        for (Item& item : m_items) {
            Ref(item)->AddRef();
        }
    }
    void FinalRelease()
    {
        // Runs before the members are destroyed, so m_owner still holds the container while a
        // point's Release is forwarded to it.
        for (Item& item : m_items) {
            Ref(item)->Release();
        }
    }

    STDMETHOD(Next)(ULONG count, Item* out, ULONG* fetched) override
    {
        if (out == nullptr || (count > 1 && fetched == nullptr)) {
            return E_POINTER;
        }
        ULONG n = 0;
        // With 3 items and m_position at 2, Next(2) copies one item, reports 1 fetched and returns
        // S_FALSE. The caller must release each item it receives.
        for (; n < count && m_position < m_items.size(); ++n, ++m_position) {
            out[n] = m_items[m_position];
            Ref(out[n])->AddRef();
        }
        if (fetched != nullptr) {
            *fetched = n;
        }
        return n == count ? S_OK : S_FALSE;
    }
    STDMETHOD(Skip)(ULONG count) override
    {
        // m_position stays at or below the size, so this cannot wrap. With 5 items at position 3,
        // Skip(4) moves to 5 and returns S_FALSE.
        const std::size_t left = m_items.size() - m_position;
        m_position += std::min<std::size_t>(count, left);
        return count <= left ? S_OK : S_FALSE;
    }
    STDMETHOD(Reset)() override
    {
        m_position = 0;
        return S_OK;
    }
    STDMETHOD(Clone)(Itf** ppEnum) override
    {
        if (ppEnum == nullptr) {
            return E_POINTER;
        }
        auto clone = MakeComObject<Enumerator>();
        if (!clone) {
            return E_OUTOFMEMORY;
        }
        clone->Init(m_items, m_owner);
        clone->m_position = m_position;
        *ppEnum = clone.Detach();
        return S_OK;
    }

private:
    static IUnknown* Ref(CONNECTDATA& c) { return c.pUnk; }
    static IUnknown* Ref(IConnectionPoint*& p) { return p; }

    std::vector<Item> m_items;
    std::size_t m_position = 0;
    CComPtr<IUnknown> m_owner;  // keeps the points' container alive
};

using ConnectionEnumerator = Enumerator<IEnumConnections, CONNECTDATA, &IID_IEnumConnections>;
using PointEnumerator = Enumerator<IEnumConnectionPoints, IConnectionPoint*, &IID_IEnumConnectionPoints>;

}  // namespace

ConnectionPoint::~ConnectionPoint() = default;

STDMETHODIMP ConnectionPoint::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    if (riid == IID_IUnknown || riid == IID_IConnectionPoint) {
        *ppv = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// A client that holds only the point thus keeps the whole object alive; the point has no count of
// its own.
STDMETHODIMP_(ULONG) ConnectionPoint::AddRef() { return m_container(m_owner)->AddRef(); }
STDMETHODIMP_(ULONG) ConnectionPoint::Release() { return m_container(m_owner)->Release(); }

STDMETHODIMP ConnectionPoint::GetConnectionInterface(IID* pIID)
{
    if (pIID == nullptr) {
        return E_POINTER;
    }
    *pIID = m_iid;
    return S_OK;
}

STDMETHODIMP ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** ppCPC)
{
    if (ppCPC == nullptr) {
        return E_POINTER;
    }
    return m_container(m_owner)->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(ppCPC));
}

STDMETHODIMP ConnectionPoint::Advise(IUnknown* pUnkSink, DWORD* pdwCookie)
{
    if (pdwCookie == nullptr) {
        return E_POINTER;
    }
    *pdwCookie = 0;
    if (pUnkSink == nullptr) {
        return E_POINTER;
    }
    CComPtr<IUnknown> sink;
    if (FAILED(pUnkSink->QueryInterface(m_iid, reinterpret_cast<void**>(&sink))) || !sink) {
        return CONNECT_E_CANNOTCONNECT;
    }
    const DWORD cookie = m_nextCookie++;
    // May reallocate the vector during a delivery, which is why ForEachSink goes by index and
    // copies the sink pointer.
    m_connections.push_back(Connection{cookie, std::move(sink)});
    *pdwCookie = cookie;
    return S_OK;
}

STDMETHODIMP ConnectionPoint::Unadvise(DWORD dwCookie)
{
    for (Connection& c : m_connections) {
        // An emptied slot keeps its cookie, so the sink test makes a second Unadvise during a
        // delivery answer CONNECT_E_NOCONNECTION.
        if (c.cookie == dwCookie && c.sink) {
            // While an event is delivered the slot stays (emptied), so the delivery's indexes hold.
            CComPtr<IUnknown> released = std::move(c.sink);
            if (m_firing == 0) {
                // This invalidates c and the loop's iterators, so the return must follow directly.
                // The sink's reference is dropped only on that return, when the list is consistent
                // again.
                std::erase_if(m_connections, [](const Connection& x) { return !x.sink; });
            }
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

STDMETHODIMP ConnectionPoint::EnumConnections(IEnumConnections** ppEnum)
{
    if (ppEnum == nullptr) {
        return E_POINTER;
    }
    *ppEnum = nullptr;
    std::vector<CONNECTDATA> items;
    for (const Connection& c : m_connections) {
        if (c.sink) {
            // Borrowed pointer: the connection holds the reference until Init adds the
            // enumerator's own.
            items.push_back(CONNECTDATA{c.sink, c.cookie});
        }
    }
    auto e = MakeComObject<ConnectionEnumerator>();
    if (!e) {
        return E_OUTOFMEMORY;
    }
    e->Init(std::move(items), m_container(m_owner));
    *ppEnum = e.Detach();
    return S_OK;
}

void ConnectionPoint::ForEachSink(const std::function<bool(IUnknown* sink)>& f)
{
    // A sink may drop the last outside reference to the object during its call; this one keeps it
    // until the loop and the cleanup are done.
    CComPtr<IUnknown> keepContainer = m_container(m_owner);
    // A counter, not a flag, because a sink can cause another event: the inner delivery goes from
    // 2 to 1 and leaves the slots, the outer one reaches 0 and erases them.
    ++m_firing;
    // Fixed before the first call: with 2 sinks, one advised meanwhile lands at index 2 and is not
    // visited.
    const std::size_t count = m_connections.size();
    for (std::size_t i = 0; i < count && i < m_connections.size(); ++i) {
        CComPtr<IUnknown> sink = m_connections[i].sink;
        if (sink && !f(sink)) {
            break;
        }
    }
    if (--m_firing == 0) {
        std::erase_if(m_connections, [](const Connection& x) { return !x.sink; });
    }
}

std::size_t ConnectionPoint::SinkCount() const
{
    return static_cast<std::size_t>(
        std::count_if(m_connections.begin(), m_connections.end(), [](const Connection& c) { return bool(c.sink); }));
}

void ConnectionPoint::FireDispatch(DISPID dispid, std::initializer_list<VARIANT> args)
{
    // DISPPARAMS takes arguments last first, so (a, b, c) is passed as c, b, a. The VARIANTs are
    // copied bitwise and not cleared here; what they refer to stays the caller's.
    std::vector<VARIANT> reversed(std::rbegin(args), std::rend(args));
    ForEachSink([&](IUnknown* sink) {
        DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        // The result is ignored, so a sink that fails does not keep the event from the next one.
        static_cast<IDispatch*>(sink)->Invoke(dispid, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
        return true;
    });
}

HRESULT FireRequestEdit(ConnectionPoint& point, DISPID dispid)
{
    HRESULT result = S_OK;
    point.ForEachSink([&](IUnknown* sink) {
        // Only S_FALSE refuses; an error code counts as consent. The first refusal ends the round,
        // so later sinks are not asked.
        if (static_cast<IPropertyNotifySink*>(sink)->OnRequestEdit(dispid) == S_FALSE) {
            result = S_FALSE;
            return false;
        }
        return true;
    });
    return result;
}

void FireChanged(ConnectionPoint& point, DISPID dispid)
{
    point.ForEachSink([&](IUnknown* sink) {
        static_cast<IPropertyNotifySink*>(sink)->OnChanged(dispid);
        return true;
    });
}

HRESULT CreateConnectionPointEnumerator(const std::vector<IConnectionPoint*>& points, IUnknown* owner,
                                        IEnumConnectionPoints** ppEnum)
{
    *ppEnum = nullptr;
    auto e = MakeComObject<PointEnumerator>();
    if (!e) {
        return E_OUTOFMEMORY;
    }
    // Copies the vector and adds a reference through each point, which counts on its container;
    // ppEnum must not be null.
    e->Init(points, owner);
    *ppEnum = e.Detach();
    return S_OK;
}

}  // namespace wren
