/*
 * A test makes a TestViewer, which creates the viewer, finds its event connection point and
 * advises a ViewerEvents sink there. Events then arrive in Invoke, which counts them by dispatch
 * id and runs the test's callback if it set one. The test reads the counts directly or through
 * Redraws. A step that fails leaves its pointer null, and the later steps that need it are
 * skipped.
 */
#pragma once
// The real chart component for the trends' tests: its API object, and its viewer made without a
// container, with a sink that counts the events it raises (20: view changed, 23: pointer event).

#include "platform/automation/Dispatch.h"
#include "platform/chart/ChartApi.h"
#include "platform/chart/ChartViewer.h"
#include "platform/com/ComPtr.h"
#include "testsupport/HResultChecks.h"

#include <map>

namespace wren::test {

inline CComPtr<IChartApi> MakeChartApi()
{
    CComPtr<IChartApi> api;
    EXPECT_OK(chart::ChartApi::CreateInstance(nullptr, IID_IChartApi, reinterpret_cast<void**>(&api)));
    return api;
}

class ViewerEvents final : public IDispatch {
public:
    std::map<DISPID, int> counts;

    STDMETHOD(QueryInterface)(REFIID iid, void** object) override
    {
        // The viewer's event interface is a dispatch interface, so the same IDispatch pointer
        // answers for it and its calls come in through Invoke.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == DIID_ChartViewerEvents) {
            *object = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++m_refs; }
    STDMETHOD_(ULONG, Release)() override { return --m_refs; }  // lives on the test's stack
    STDMETHOD(GetTypeInfoCount)(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        // Counted before the callback runs, so a callback that reads counts already finds the
        // current event in it.
        ++counts[dispid];
        if (onEvent) onEvent(dispid);
        return S_OK;
    }
    std::function<void(DISPID)> onEvent;

private:
    ULONG m_refs = 1;
};

// A viewer and its event count, advised for the test's life.
struct TestViewer {
    TestViewer()
    {
        EXPECT_OK(chart::ChartViewer::CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&dispatch)));
        CComPtr<IConnectionPointContainer> container;
        if (!dispatch) return;
        dispatch->QueryInterface(IID_IChartViewer, reinterpret_cast<void**>(&viewer));
        dispatch->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
        if (container) container->FindConnectionPoint(DIID_ChartViewerEvents, &point);
        if (point) {
            EXPECT_OK(point->Advise(&events, &cookie));
        }
    }
    ~TestViewer()
    {
        // The sink dies with this object, while the viewer may live on if something else holds it;
        // it must not be left with a pointer to the sink.
        if (point) point->Unadvise(cookie);
    }
    // An id that was not seen yet is inserted with 0, so this gives 0 before the first event; that
    // insertion is why the method is not const.
    int Redraws() { return events.counts[DISPID_ChartViewerEvents_ViewChanged]; }

    // Declared first and so destroyed last: the sink is still there while the pointers below
    // release the viewer.
    ViewerEvents events;
    CComPtr<IDispatch> dispatch;
    CComPtr<IChartViewer> viewer;
    CComPtr<IConnectionPoint> point;
    DWORD cookie = 0;
};

}  // namespace wren::test
