// The proxies of the FDT and GenericDtm interfaces.

#include "ApartmentTestObjects.h"
#include "TestSupport.h"

#include "platform/fdt/FdtCommunication.h"
#include "platform/fdt/FdtFrame.h"
#include "platform/gendtm/GenericDtm.h"

using namespace wren::testing;

namespace {

TEST(FdtProxies, EveryInterfaceACallerMayMeetAcrossApartmentsHasAProxy)
{
    const IID* interfaces[] = {
        &IID_IGenericDtm, &IID_IGenericDtm1, &IID_IGenericDtm2, &IID_IGenericAuditTrail, &IID_ITypeInfoProvider,
        &IID_IGenericDtmExternal, &IID_IDtmDataExchange, &IID_IFdtCommunication, &IID_IFdtCommunicationEvents,
        &IID_IFdtCommunicationEvents2, &IID_IFdtChannel, &IID_IFdtChannelCollection, &IID_IFdtContainer,
        &IID_IDtmEvents, &IID_IFdtDialog, &IID_IFdtActiveX, &IID_IFdtActiveX2, &IID_IFdtAuditTrailEvents,
        &IID_IFdtTopology, &IID_IDtmSingleDeviceDataAccessEvents,
    };
    // Checks only that a factory is found for each identifier; the test below makes a real call
    // through a proxy.
    for (const IID* iid : interfaces) EXPECT_NE(wren::FindProxyFactory(*iid), nullptr);
}

// A container that notes the thread of its lock requests.
class ThreadNotingContainer : public CComObjectRootEx<CComMultiThreadModel>, public IDispatchImpl<IFdtContainer> {
public:
    BEGIN_COM_MAP(ThreadNotingContainer)
        COM_INTERFACE_ENTRY(IFdtContainer)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
    STDMETHOD(SaveRequest)(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(LockDataSet)(BSTR systemTag, VARIANT_BOOL* result) override
    {
        // Taken inside the method, so it names the thread on which the call really runs and not
        // the one that made it.
        thread = GetCurrentThreadId();
        *result = std::wstring(systemTag) == L"tag" ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    STDMETHOD(UnlockDataSet)(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(GetXmlSchemaPath)(BSTR*) override { return E_NOTIMPL; }

    // Zero until a call arrives, so a call that never reached the object can't match the test's
    // thread.
    std::atomic<DWORD> thread{0};
};

TEST(FdtProxies, CallFromAWorkerRunsOnTheRegisteringApartment)
{
    ScopedApartment apartment;
    auto container = MakeComObject<ThreadNotingContainer>();
    DWORD cookie = 0;
    // An apartment-bound pointer must not simply be handed to another thread. The table gives out
    // a cookie instead, from which the worker gets a pointer valid in its own apartment.
    ASSERT_OK(Table()->RegisterInterfaceInGlobal(container->GetUnknown(), IID_IFdtContainer, &cookie));
    HRESULT fetched = E_FAIL, called = E_FAIL;
    VARIANT_BOOL answer = VARIANT_FALSE;
    TestThread worker([&] {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        {
            // The inner scope releases the proxy before CoUninitialize closes the apartment it
            // belongs to.
            CComPtr<IFdtContainer> proxy;
            fetched = Table()->GetInterfaceFromGlobal(cookie, IID_IFdtContainer, reinterpret_cast<void**>(&proxy));
            if (proxy) {
                BSTR tag = SysAllocString(L"tag");
                called = proxy->LockDataSet(tag, &answer);
                SysFreeString(tag);
            }
        }
        CoUninitialize();
    });
    // The worker's call is carried out on this thread, which must keep handling messages
    // meanwhile. In a plain join the two would wait for each other for ever.
    worker.JoinPumping();
    EXPECT_OK(fetched);
    EXPECT_OK(called);
    EXPECT_EQ(answer, VARIANT_TRUE);
    EXPECT_EQ(container->thread.load(), GetCurrentThreadId());
    // Revoked only after the worker has ended, since it needs the cookie for its fetch.
    EXPECT_OK(Table()->RevokeInterfaceFromGlobal(cookie));
}

}  // namespace
