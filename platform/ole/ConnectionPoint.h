#pragma once
// ConnectionPoint: one connection point of a connectable object, with its sinks by cookie; its
// reference count is the object's. A sink may unadvise itself or another sink while an event is
// delivered: a removed sink gets nothing more, a sink advised during the delivery gets the next
// event; the point holds a reference on a sink for the length of each call to it.
//
// Thread of the connectable object.

#include "platform/com/ComObject.h"
#include "platform/ole/ConnectionPoints.h"

#include <functional>
#include <initializer_list>
#include <vector>

namespace wren {

// One connection point: its sinks by cookie. Reference counting goes to the container object.
// Window thread of the container only.
class ConnectionPoint final : public IConnectionPoint {
public:
    ConnectionPoint(const IID& iid, IUnknown* (*container)(void* owner), void* owner)
        : m_iid(iid), m_container(container), m_owner(owner)
    {}
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;
    ~ConnectionPoint();

    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    STDMETHOD(GetConnectionInterface)(IID* pIID) override;
    STDMETHOD(GetConnectionPointContainer)(IConnectionPointContainer** ppCPC) override;
    STDMETHOD(Advise)(IUnknown* pUnkSink, DWORD* pdwCookie) override;
    STDMETHOD(Unadvise)(DWORD dwCookie) override;
    STDMETHOD(EnumConnections)(IEnumConnections** ppEnum) override;

    const IID& Iid() const { return m_iid; }
    // Calls f with each advised sink (as the point's interface); stops early when f answers false.
    void ForEachSink(const std::function<bool(IUnknown* sink)>& f);
    std::size_t SinkCount() const;
    // Invokes a dispatch event on every sink; args in declaration order.
    void FireDispatch(DISPID dispid, std::initializer_list<VARIANT> args);

private:
    struct Connection {
        DWORD cookie;
        CComPtr<IUnknown> sink;  // null once unadvised
    };
    const IID m_iid;
    IUnknown* (*m_container)(void* owner);
    void* m_owner;
    std::vector<Connection> m_connections;
    DWORD m_nextCookie = 1;
    int m_firing = 0;
};

// The two notifications of an IPropertyNotifySink point: S_FALSE when a sink refuses the edit.
HRESULT FireRequestEdit(ConnectionPoint& point, DISPID dispid);
void FireChanged(ConnectionPoint& point, DISPID dispid);

HRESULT CreateConnectionPointEnumerator(const std::vector<IConnectionPoint*>& points, IUnknown* owner,
                                        IEnumConnectionPoints** ppEnum);

}  // namespace wren
