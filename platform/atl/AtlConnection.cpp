/*
 * Connects sinks embedded in an object to event sources and routes the events to the object's
 * handlers. AdviseSinkMap finds the control for a map entry and calls Advise, which stores the
 * interface, cookie and source; Invoke then passes an event to the sink's handler, which for
 * DispEventLocator leads to SinkMapInvoke and a search of the same map. A nonzero cookie marks a
 * sink as advised, and Unadvise clears it.
 */
#include "platform/atl/AtlConnection.h"

#include "platform/atl/AtlHost.h"

#include <algorithm>

namespace wren {

// ---------------------------------------------------------------------------------------------

STDMETHODIMP DispEventSink::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    // m_iid is IID_NULL while no Advise has set it, so the extra test keeps a request for IID_NULL
    // from matching. AddRef is not called because the count is fixed at 1.
    if (riid == IID_IUnknown || riid == IID_IDispatch || (riid == m_iid && m_iid != IID_NULL)) {
        *ppv = static_cast<IDispatch*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP DispEventSink::GetTypeInfoCount(UINT* pctinfo)
{
    if (pctinfo == nullptr) {
        return E_POINTER;
    }
    *pctinfo = 0;
    return S_OK;
}

STDMETHODIMP DispEventSink::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo)
{
    if (ppTInfo != nullptr) {
        *ppTInfo = nullptr;
    }
    return DISP_E_BADINDEX;
}

STDMETHODIMP DispEventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return DISP_E_UNKNOWNNAME; }

STDMETHODIMP DispEventSink::Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD, DISPPARAMS* pDispParams,
                                   VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr)
{
    if (riid != IID_NULL) {
        return DISP_E_UNKNOWNINTERFACE;
    }
    // The cookie is stored after AtlAdvise returns, so an event fired during that call is dropped
    // too.
    if (m_cookie == 0) {
        return S_OK;  // unadvised meanwhile
    }
    return m_handler(m_owner, m_iid, dispIdMember, pDispParams, pVarResult, pExcepInfo, puArgErr);
}

HRESULT DispEventSink::Advise(IUnknown* source, REFIID iid)
{
    if (source == nullptr) {
        return E_INVALIDARG;
    }
    if (m_cookie != 0) {
        return S_FALSE;
    }
    IID events = iid;
    if (events == IID_NULL) {
        CComPtr<IProvideClassInfo2> info;
        HRESULT hr = source->QueryInterface(IID_IProvideClassInfo2, reinterpret_cast<void**>(&info));
        if (FAILED(hr) || !info) {
            return FAILED(hr) ? hr : E_NOINTERFACE;
        }
        hr = info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events);
        if (FAILED(hr)) {
            return hr;
        }
    }
    // Set before AtlAdvise because the connection point asks this sink for the event interface,
    // and QueryInterface grants it by m_iid.
    m_iid = events;
    DWORD cookie = 0;
    const HRESULT hr = AtlAdvise(source, static_cast<IDispatch*>(this), events, &cookie);
    if (FAILED(hr)) {
        m_iid = IID_NULL;
        return hr;
    }
    m_cookie = cookie;
    m_source = source;
    return S_OK;
}

HRESULT DispEventSink::Unadvise()
{
    if (m_cookie == 0) {
        return S_FALSE;
    }
    const HRESULT hr = AtlUnadvise(m_source, m_iid, m_cookie);
    // Cleared even when AtlUnadvise fails, so a later call, such as the destructor's, just returns
    // S_FALSE.
    m_cookie = 0;
    m_source = nullptr;
    return hr;
}

HRESULT SinkMapInvoke(const SinkMapEntry* map, UINT id, const IID& iid, void* self, DISPID dispid, DISPPARAMS* params,
                      VARIANT* result, EXCEPINFO* exception, UINT* argError)
{
    for (const SinkMapEntry* e = map; e->locate != nullptr; ++e) {
        // The first match wins. SINK_ENTRY(1203, 1, ...) carries IID_NULL, so it takes event 1 of
        // sink 1203 whatever the interface.
        if (e->id == id && e->member.dispid == dispid && (e->iid == nullptr || *e->iid == IID_NULL || *e->iid == iid)) {
            return DispatchCallMember(e->member, self, params, result, exception, argError);
        }
    }
    // Events without a handler are not an error of the source.
    return S_OK;
}

HRESULT AdviseSinkMap(const SinkMapEntry* map, void* self, HWND window, bool advise)
{
    HRESULT result = S_OK;
    // Two events of control 1203 make two entries with one sink, which is advised once, with the
    // first entry's IID.
    std::vector<DispEventSink*> done;
    for (const SinkMapEntry* e = map; e->locate != nullptr; ++e) {
        DispEventSink* sink = e->locate(self);
        if (std::find(done.begin(), done.end(), sink) != done.end()) {
            continue;
        }
        done.push_back(sink);
        if (!advise) {
            sink->Unadvise();
            continue;
        }
        HWND child = GetDlgItem(window, static_cast<int>(e->id));
        CComPtr<IUnknown> control;
        if (child == nullptr || FAILED(AtlAxGetControl(child, &control)) || !control) {
            // The loop goes on, so one missing control does not stop the remaining sinks from
            // being advised; the last failure is returned.
            result = E_FAIL;
            continue;
        }
        const HRESULT hr = sink->Advise(control, e->iid != nullptr ? *e->iid : IID_NULL);
        if (FAILED(hr)) {
            result = hr;
        }
    }
    return result;
}

}  // namespace wren
