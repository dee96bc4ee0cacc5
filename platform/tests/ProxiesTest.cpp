// The proxies of the FDT and GenericDtm interfaces: registered for every interface, forwarding
// every method with its arguments to the object's thread, handing interfaces out marshalled.

#include "ApartmentTestObjects.h"
#include "ProxyTestSupport.h"
#include "testsupport/HResultChecks.h"

#include "platform/automation/Dispatch.h"
#include "platform/fdt/FdtDtm.h"
#include "platform/gendtm/ActiveXHost.h"
#include "platform/gendtm/ContainerControl.h"
#include "platform/gendtm/ControlInterfaces.h"
#include "platform/gendtm/GenericDtm.h"
#include "platform/proxies/InterfaceProxies.h"

#include <atomic>
#include <mutex>

using namespace wren::test;

namespace {

// One row of the table: the id by address, and the name for failure messages.
struct ProxiedInterface {
    const IID* iid;
    const char* name;
};
// Builds id and name from one token, so a row cannot pair them wrongly: PROXIED(IDtm) gives the
// address of IID_IDtm and the text "IDtm".
#define PROXIED(I) \
    ProxiedInterface { &IID_##I, #I }

// Every interface that threads other than the owner's call.
const ProxiedInterface kProxiedInterfaces[] = {
    PROXIED(IGenericDtm),
    PROXIED(IGenericDtm1),
    PROXIED(IGenericDtm2),
    PROXIED(IGenericDtmExternal),
    PROXIED(IGenericAuditTrail),
    PROXIED(ITypeInfoProvider),
    PROXIED(IDtmDataExchange),
    PROXIED(IDtmContainerControl),
    PROXIED(IDtmContainerControl1),
    PROXIED(IActiveXHost),
    PROXIED(IFdtContainer),
    PROXIED(IDtmEvents),
    PROXIED(IFdtDialog),
    PROXIED(IFdtActiveX),
    PROXIED(IFdtActiveX2),
    PROXIED(IFdtAuditTrailEvents),
    PROXIED(IFdtTopology),
    PROXIED(IDtmSingleDeviceDataAccessEvents),
    PROXIED(IFdtCommunication),
    PROXIED(IFdtCommunicationEvents),
    PROXIED(IFdtCommunicationEvents2),
    PROXIED(IFdtChannel),
    PROXIED(IFdtChannelCollection),
    PROXIED(IDtm),
    PROXIED(IDtm2),
    PROXIED(IDtmInformation),
    PROXIED(IDtmInformation2),
    PROXIED(IDtmDocumentation),
    PROXIED(IDtmActiveXInformation),
    PROXIED(IDtmParameter),
    PROXIED(IDtmOnlineParameter),
    PROXIED(IDtmDiagnosis),
    PROXIED(IDtmOnlineDiagnosis),
    PROXIED(IDtmChannel),
    PROXIED(IFdtEvents),
    PROXIED(IDtmSingleDeviceDataAccess),
    PROXIED(IDtmSingleInstanceDataAccess),
    PROXIED(IDtmActiveXControl),
};

// Answers every interface of the table with its own IUnknown: enough for proxies to be made; no
// method of those interfaces is ever called on it.
class AnswersEveryInterface final : public IUnknown {
public:
    // The trace is kept by reference and written by the last Release, so it must outlive the
    // object.
    explicit AnswersEveryInterface(ObjectTrace& trace) : m_trace(trace) {}

    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        // IUnknown has no row in the table and has to be let in here, or the identity query made
        // by the test below could not be answered by the object.
        bool known = riid == IID_IUnknown;
        for (const ProxiedInterface& proxied : kProxiedInterfaces) {
            known = known || *proxied.iid == riid;
        }
        if (!known) {
            return E_NOINTERFACE;
        }
        *ppv = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++m_refs; }
    STDMETHOD_(ULONG, Release)() override
    {
        // The count is copied to a local because the member no longer exists once the object has
        // deleted itself.
        const ULONG refs = --m_refs;
        if (refs == 0) {
            // The thread id is written before the flag, so whoever sees the flag set finds the id
            // already in place.
            m_trace.destroyedOn = GetCurrentThreadId();
            m_trace.destroyed = true;
            delete this;
        }
        return refs;
    }

private:
    // Private, so the object cannot stand on the stack or be deleted from outside; Release is the
    // one way to end it.
    ~AnswersEveryInterface() = default;
    // Starts at 1: whoever creates the object owns that first reference and has to release it.
    std::atomic<ULONG> m_refs{1};
    ObjectTrace& m_trace;
};

TEST(InterfaceProxies, EveryInterfaceHasARegisteredProxy)
{
    EXPECT_OK(wren::RegisterInterfaceProxies());
    EXPECT_OK(wren::RegisterInterfaceProxies()) << "a second registration changes nothing";
    for (const ProxiedInterface& proxied : kProxiedInterfaces) {
        // The loop runs over the whole table, so a row added there without a proxy fails here
        // under its name.
        EXPECT_NE(wren::FindProxyFactory(*proxied.iid), nullptr) << proxied.name;
    }
}

TEST(InterfaceProxies, AnotherApartmentFetchesAProxyOfEveryInterface)
{
    // CoInitialize puts the owner thread into a single-threaded apartment. The proxies fetched
    // later send their calls there, so the thread must run for as long as they are in use.
    PumpingThread owner([] { CoInitialize(nullptr); }, [] { CoUninitialize(); });
    ObjectTrace trace;
    IUnknown* object = nullptr;
    // Entry i belongs to row i of kProxiedInterfaces. A cookie is pushed even when its
    // registration failed, which keeps the two in step for the loop further down.
    std::vector<DWORD> cookies;
    owner.Run([&] {
        object = new AnswersEveryInterface(trace);
        for (const ProxiedInterface& proxied : kProxiedInterfaces) {
            DWORD cookie = 0;
            EXPECT_OK(Table()->RegisterInterfaceInGlobal(object, *proxied.iid, &cookie)) << proxied.name;
            cookies.push_back(cookie);
        }
        // Gives up the creator's reference. From here on the table's registrations hold the
        // object, and the test uses the pointer just to compare addresses.
        object->Release();
    });
    // Puts the test thread into an apartment of its own, so the table has to answer with proxies
    // instead of the object.
    ScopedApartment apartment;
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        const ProxiedInterface& proxied = kProxiedInterfaces[i];
        CComPtr<IUnknown> proxy;
        ASSERT_OK(Table()->GetInterfaceFromGlobal(cookies[i], *proxied.iid, reinterpret_cast<void**>(&proxy)))
            << proxied.name;
        ASSERT_NE(proxy.p, nullptr) << proxied.name;
        EXPECT_NE(proxy.p, object) << proxied.name << " must not hand out the object itself";
        CComPtr<IUnknown> identity;
        ASSERT_OK(proxy->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)));
        // IUnknown stands for an object's identity in COM. The proxy has to answer with its own,
        // as the object's pointer would let calls slip past the owner thread.
        EXPECT_NE(identity.p, object);
        CComPtr<IUnknown> other;
        // Asks each proxy for the interface in the following row, and the last one for row 0. This
        // shows that a proxy can lead to an interface other than the one it was fetched for.
        const ProxiedInterface& next = kProxiedInterfaces[(i + 1) % cookies.size()];
        EXPECT_OK(proxy->QueryInterface(*next.iid, reinterpret_cast<void**>(&other)))
            << proxied.name << " -> " << next.name;
    }
    // The proxies went at the end of each pass of the loop above, so these revocations drop what
    // still holds the object.
    owner.Run([&] {
        for (const DWORD cookie : cookies) {
            EXPECT_OK(Table()->RevokeInterfaceFromGlobal(cookie));
        }
    });
    EXPECT_TRUE(trace.destroyed.load());
    // The object has to die in the apartment it was made in, although it was used from another
    // one.
    EXPECT_EQ(trace.destroyedOn.load(), owner.Id());
}

// What a recording object was called with.
struct LoggedCall {
    // Interface and method together, such as IDtm::Config, since several interfaces share method
    // names.
    std::wstring method;
    std::vector<std::wstring> args;
    // The id of the thread the method ran on, which shows whether a proxy moved the call to the
    // owner.
    DWORD thread;
};

class CallLog {
public:
    // Takes the entry by value and moves it in, so the strings need not be copied while the lock
    // is held.
    void Add(LoggedCall call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    // Returns a copy made under the lock, so a test can walk the calls while others are still
    // being added.
    std::vector<LoggedCall> Calls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    // Method and arguments of each call, one text per call.
    std::vector<std::wstring> Texts() const
    {
        std::vector<std::wstring> texts;
        for (const LoggedCall& call : Calls()) {
            // Each argument is followed by a semicolon, the last one too. IDtm::SetLanguage called
            // with 7 and a result pointer reads IDtm::SetLanguage(7;(out);), and a method without
            // parameters ends in an empty pair of parentheses.
            std::wstring text = call.method + L"(";
            for (const std::wstring& arg : call.args) {
                text += arg + L";";
            }
            texts.push_back(text + L")");
        }
        return texts;
    }

private:
    // Mutable, so that the const readers can lock it.
    mutable std::mutex m_mutex;
    std::vector<LoggedCall> m_calls;
};

// An argument as recorded: in-values as texts; out-parameters are filled (texts with the method's
// name, numbers with 7, arrays with two elements; interfaces are left as they are).
template <class T>
std::wstring RecordArgument(const wchar_t* method, T argument)
{
    // The branch is chosen at compile time from the parameter's type, and the order matters.
    // Strings and arrays are pointers as well, so they have to be caught before the last branch,
    // which treats a pointer as an out-parameter and writes through it. BSTR and LPWSTR are both
    // wchar_t* and are recorded in the same way.
    if constexpr (std::is_same_v<T, wchar_t*>) {
        return BstrText(argument);
    } else if constexpr (std::is_integral_v<T>) {
        // VARIANT_BOOL is an integer type too, so VARIANT_TRUE is recorded as -1.
        return std::to_wstring(argument);
    } else if constexpr (std::is_same_v<T, VARIANT>) {
        return VariantText(argument);
    } else if constexpr (std::is_same_v<T, SAFEARRAY*>) {
        return ArrayText(argument);
    } else if constexpr (ComInterface<std::remove_pointer_t<T>>) {
        // Records whether there was an object and not its address: across a proxy the recorder may
        // receive a different pointer from the one its twin is given directly, and the texts of
        // the two have to match.
        return argument == nullptr ? L"(null)" : L"(object)";
    } else {
        using P = std::remove_pointer_t<T>;
        // A null out-parameter gets a text of its own and is not written to, so a proxy that
        // replaced null by a buffer, or the reverse, would show up in the comparison.
        if (argument == nullptr) {
            return L"(no out)";
        }
        if constexpr (std::is_same_v<P, BSTR>) {
            *argument = SysAllocString(method);
        } else if constexpr (std::is_integral_v<P>) {
            *argument = static_cast<P>(7);
        } else if constexpr (std::is_same_v<P, VARIANT>) {
            // Frees whatever the caller's variant held before the text is put in its place.
            VariantClear(argument);
            argument->vt = VT_BSTR;
            argument->bstrVal = SysAllocString(method);
        } else if constexpr (std::is_same_v<P, SAFEARRAY*>) {
            *argument = NumberArray(2);
        }
        // A pointer to an interface pointer matches none of the branches above. It is recorded
        // like the others but not filled, which leaves GetChannels free to decide what it hands
        // out.
        return L"(out)";
    }
}

// Base of the recording objects: any thread.
class Recording : public CComObjectRootEx<CComMultiThreadModel> {
public:
    // The log does its own locking, so a test can read it from its own thread while the object is
    // being called on another.
    CallLog& Log() { return m_log; }

protected:
    // Returns a callable that remembers this object and the method's name; RECORDED calls it at
    // once with the method's arguments. They are taken by value, so an out-parameter arrives as a
    // copy of the pointer and still leads to the caller's storage.
    auto Recorder(const wchar_t* method)
    {
        return [this, method](auto... arguments) -> HRESULT {
            // The elements of a braced list are evaluated from left to right, so the texts stand
            // in parameter order and the out-parameters are filled in that order too.
            std::vector<std::wstring> texts{RecordArgument(method, arguments)...};
            // The thread id is taken inside the call, so it names the thread the call arrived on
            // and not the one it was made from.
            m_log.Add(LoggedCall{method, std::move(texts), GetCurrentThreadId()});
            return S_OK;
        };
    }

private:
    CallLog m_log;
};

// Defines an override that logs its call and returns S_OK. Parameters and Arguments bring their
// own parentheses, so the commas in them do not split the macro's arguments. RECORDED(IDtm,
// SetLanguage, (LONG id, VARIANT_BOOL* r), (id, r)) gives a method whose body returns
// Recorder(L"IDtm::SetLanguage")(id, r). The empty L"" in front makes the whole joined literal
// wide.
#define RECORDED(Interface, Method, Parameters, Arguments) \
    STDMETHOD(Method) Parameters override { return Recorder(L"" #Interface "::" #Method) Arguments; }

// A channel collection that tells on which thread it is called.
class ChannelCollection : public CComObjectRootEx<CComMultiThreadModel>, public IDispatchImpl<IFdtChannelCollection> {
public:
    // GetTypeInfoCount is borrowed to hand back the id of the thread it runs on. As an ordinary
    // number in an out-parameter it passes through a proxy, so a caller can tell where its call
    // ended up.
    BEGIN_COM_MAP(ChannelCollection)
        COM_INTERFACE_ENTRY(IFdtChannelCollection)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
    STDMETHOD(GetTypeInfoCount)(UINT* count) override
    {
        *count = GetCurrentThreadId();
        return S_OK;
    }
};

// The FDT interfaces of a business object, recorded.
class DtmRecorder : public Recording,
                    public IDispatchImpl<IDtm>,
                    public IDispatchImpl<IDtm2>,
                    public IDispatchImpl<IDtmInformation>,
                    public IDispatchImpl<IDtmInformation2>,
                    public IDispatchImpl<IDtmDocumentation>,
                    public IDispatchImpl<IDtmActiveXInformation>,
                    public IDispatchImpl<IDtmParameter>,
                    public IDispatchImpl<IDtmOnlineParameter>,
                    public IDispatchImpl<IDtmDiagnosis>,
                    public IDispatchImpl<IDtmOnlineDiagnosis>,
                    public IDispatchImpl<IDtmChannel>,
                    public IDispatchImpl<IFdtEvents>,
                    public IDispatchImpl<IDtmSingleDeviceDataAccess>,
                    public IDispatchImpl<IDtmSingleInstanceDataAccess> {
public:
    // Each IDispatchImpl base brings an IDispatch of its own, so a plain entry for IDispatch would
    // be ambiguous. The second entry settles it: a query for IDispatch gets the one that belongs
    // to IDtm.
    BEGIN_COM_MAP(DtmRecorder)
        COM_INTERFACE_ENTRY(IDtm)
        COM_INTERFACE_ENTRY2(IDispatch, IDtm)
        COM_INTERFACE_ENTRY(IDtm2)
        COM_INTERFACE_ENTRY(IDtmInformation)
        COM_INTERFACE_ENTRY(IDtmInformation2)
        COM_INTERFACE_ENTRY(IDtmDocumentation)
        COM_INTERFACE_ENTRY(IDtmActiveXInformation)
        COM_INTERFACE_ENTRY(IDtmParameter)
        COM_INTERFACE_ENTRY(IDtmOnlineParameter)
        COM_INTERFACE_ENTRY(IDtmDiagnosis)
        COM_INTERFACE_ENTRY(IDtmOnlineDiagnosis)
        COM_INTERFACE_ENTRY(IDtmChannel)
        COM_INTERFACE_ENTRY(IFdtEvents)
        COM_INTERFACE_ENTRY(IDtmSingleDeviceDataAccess)
        COM_INTERFACE_ENTRY(IDtmSingleInstanceDataAccess)
    END_COM_MAP()

    // What GetChannels hands out (nothing: the out-parameter is left as it is).
    void SetChannels(IFdtChannelCollection* channels)
    {
        // The assignment takes a reference to the new collection and releases the former one on
        // the calling thread. The tests therefore call this on the owner thread, where the pointer
        // was fetched.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_channels = channels;
    }

    // Two interfaces may have a method of the same name. Compare of IDtmDiagnosis takes a
    // VARIANT_BOOL* and that of IDtmOnlineDiagnosis a BSTR*, so they are separate overloads, and
    // the interface name in the logged text keeps their calls apart.
    RECORDED(IDtm, Environment, (BSTR systemTag, IFdtContainer* container, VARIANT_BOOL* result),
             (systemTag, container, result))
    RECORDED(IDtm, InitNew, (BSTR deviceType, VARIANT_BOOL* result), (deviceType, result))
    RECORDED(IDtm, Config, (BSTR userInformation, VARIANT_BOOL* result), (userInformation, result))
    RECORDED(IDtm, SetCommunication, (IFdtCommunication * communication, VARIANT_BOOL* result), (communication, result))
    RECORDED(IDtm, PrepareToRelease, (VARIANT_BOOL * result), (result))
    RECORDED(IDtm, PrepareToReleaseCommunication, (VARIANT_BOOL * result), (result))
    RECORDED(IDtm, ReleaseCommunication, (VARIANT_BOOL * result), (result))
    RECORDED(IDtm, PrepareToDelete, (VARIANT_BOOL * result), (result))
    RECORDED(IDtm, SetLanguage, (LONG languageId, VARIANT_BOOL* result), (languageId, result))
    RECORDED(IDtm, GetFunctions, (BSTR operationPhase, BSTR* functions), (operationPhase, functions))
    RECORDED(IDtm, InvokeFunctionRequest, (BSTR invokeId, BSTR functionCall, VARIANT_BOOL* result),
             (invokeId, functionCall, result))
    RECORDED(IDtm, PrivateDialogEnabled, (VARIANT_BOOL enabled, VARIANT_BOOL* result), (enabled, result))
    RECORDED(IDtm2, Environment2,
             (BSTR systemTag, IFdtContainer* container, BSTR frameInformation, VARIANT_BOOL* result),
             (systemTag, container, frameInformation, result))
    RECORDED(IDtm2, SetSystemGuiLabel, (BSTR systemGuiLabel, VARIANT_BOOL* result), (systemGuiLabel, result))
    RECORDED(IDtmInformation, GetInformation, (BSTR * information), (information))
    RECORDED(IDtmInformation2, GetDeviceIdentificationInformation,
             (BSTR deviceTypeId, BSTR protocolId, BSTR* identification), (deviceTypeId, protocolId, identification))
    RECORDED(IDtmDocumentation, GetDocumentation, (BSTR functionCall, BSTR* documentation),
             (functionCall, documentation))
    RECORDED(IDtmActiveXInformation, GetActiveXGuid, (BSTR functionCall, BSTR* clsid), (functionCall, clsid))
    RECORDED(IDtmActiveXInformation, GetActiveXProgId, (BSTR functionCall, BSTR* progId), (functionCall, progId))
    RECORDED(IDtmParameter, GetParameters, (BSTR parameterPath, BSTR* parameters), (parameterPath, parameters))
    RECORDED(IDtmParameter, SetParameters, (BSTR parameterPath, BSTR parameters, VARIANT_BOOL* result),
             (parameterPath, parameters, result))
    RECORDED(IDtmOnlineParameter, CancelAction, (BSTR invokeId, VARIANT_BOOL* result), (invokeId, result))
    RECORDED(IDtmOnlineParameter, DownloadRequest, (BSTR invokeId, BSTR parameterPath, VARIANT_BOOL* result),
             (invokeId, parameterPath, result))
    RECORDED(IDtmOnlineParameter, UploadRequest, (BSTR invokeId, BSTR parameterPath, VARIANT_BOOL* result),
             (invokeId, parameterPath, result))
    RECORDED(IDtmDiagnosis, Verify, (VARIANT_BOOL * result), (result))
    RECORDED(IDtmDiagnosis, InitCompare, (BSTR systemTag, VARIANT_BOOL* result), (systemTag, result))
    RECORDED(IDtmDiagnosis, Compare, (VARIANT_BOOL * result), (result))
    RECORDED(IDtmDiagnosis, ReleaseCompare, (VARIANT_BOOL * result), (result))
    RECORDED(IDtmOnlineDiagnosis, Compare, (BSTR * compareResult), (compareResult))
    RECORDED(IDtmOnlineDiagnosis, GetDeviceStatus, (BSTR * deviceStatus), (deviceStatus))
    STDMETHOD(GetChannels)(IFdtChannelCollection** channels) override
    {
        // Written out because RECORDED would stop after logging. This call records the argument
        // and leaves the pointer as it is, so the code below decides what the caller gets.
        Recorder(L"IDtmChannel::GetChannels")(channels);
        // Held over the test, the copy and the AddRef, so SetChannels cannot release the
        // collection in between. The added reference belongs to the caller.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_channels) {
            *channels = m_channels;
            (*channels)->AddRef();
        }
        return S_OK;
    }
    RECORDED(IFdtEvents, OnChildParameterChanged, (BSTR systemTag), (systemTag))
    RECORDED(IFdtEvents, OnParameterChanged, (BSTR systemTag, BSTR parameterDocument), (systemTag, parameterDocument))
    RECORDED(IFdtEvents, OnLockDataSet, (BSTR systemTag, BSTR userName), (systemTag, userName))
    RECORDED(IFdtEvents, OnUnlockDataSet, (BSTR systemTag, BSTR userName, VARIANT_BOOL* result),
             (systemTag, userName, result))
    RECORDED(IDtmSingleDeviceDataAccess, CancelRequest, (BSTR invokeId, VARIANT_BOOL* result), (invokeId, result))
    RECORDED(IDtmSingleDeviceDataAccess, ItemListRequest, (BSTR invokeId), (invokeId))
    RECORDED(IDtmSingleDeviceDataAccess, ReadRequest, (BSTR invokeId, BSTR itemSelectionList),
             (invokeId, itemSelectionList))
    RECORDED(IDtmSingleDeviceDataAccess, WriteRequest, (BSTR invokeId, BSTR itemList), (invokeId, itemList))
    RECORDED(IDtmSingleInstanceDataAccess, GetItemList, (BSTR * itemList), (itemList))
    RECORDED(IDtmSingleInstanceDataAccess, Read, (BSTR itemSelectionList, BSTR* itemList),
             (itemSelectionList, itemList))
    RECORDED(IDtmSingleInstanceDataAccess, Write, (BSTR itemList, BSTR* result), (itemList, result))

private:
    // Guards m_channels alone; the call log has a lock of its own.
    std::mutex m_mutex;
    // Holds the pointer that is valid on the owner thread: the collection itself if it lives
    // there, otherwise a proxy to it.
    CComPtr<IFdtChannelCollection> m_channels;
};

// The interfaces of GUI objects and of the method host, recorded.
class GuiRecorder : public Recording,
                    public IDispatchImpl<IDtmDataExchange>,
                    public IDispatchImpl<IDtmContainerControl>,
                    public IDispatchImpl<IDtmContainerControl1>,
                    public IDispatchImpl<IDtmActiveXControl>,
                    public IDispatchImpl<IActiveXHost> {
public:
    // As in DtmRecorder, one base has to be named for IDispatch. Here it is IDtmDataExchange, the
    // interface under which the test registers this recorder.
    BEGIN_COM_MAP(GuiRecorder)
        COM_INTERFACE_ENTRY(IDtmDataExchange)
        COM_INTERFACE_ENTRY2(IDispatch, IDtmDataExchange)
        COM_INTERFACE_ENTRY(IDtmContainerControl)
        COM_INTERFACE_ENTRY(IDtmContainerControl1)
        COM_INTERFACE_ENTRY(IDtmActiveXControl)
        COM_INTERFACE_ENTRY(IActiveXHost)
    END_COM_MAP()

    RECORDED(IDtmDataExchange, ReadAsyncCallback, (SAFEARRAY * results, LPWSTR requestId, ULONG status),
             (results, requestId, status))
    RECORDED(IDtmDataExchange, WriteAsyncCallback, (SAFEARRAY * results, LPWSTR requestId, ULONG status),
             (results, requestId, status))
    RECORDED(IDtmContainerControl, UserValueChanged, (IDtmControl * control), (control))
    RECORDED(IDtmContainerControl, GetInvokeID, (BSTR * invokeId), (invokeId))
    RECORDED(IDtmContainerControl, Notify, (int code), (code))
    RECORDED(IDtmContainerControl, NotifyPage, (int first, LPWSTR page, int last), (first, page, last))
    RECORDED(IDtmContainerControl, GetFunctionId, (LONG * functionId), (functionId))
    RECORDED(IDtmContainerControl, RefreshWindow, (), ())
    RECORDED(IDtmContainerControl, RefreshItems, (SAFEARRAY * *items), (items))
    RECORDED(IDtmContainerControl, LaunchUI, (int functionId), (functionId))
    RECORDED(IDtmContainerControl, IsBusy, (VARIANT_BOOL * busy), (busy))
    RECORDED(IDtmContainerControl1, CloseContainerControl, (), ())
    RECORDED(IDtmActiveXControl, Init, (LPWSTR invokeId, LPWSTR functionCall, IDtm* dtm, VARIANT_BOOL* result),
             (invokeId, functionCall, dtm, result))
    RECORDED(IDtmActiveXControl, PrepareToRelease, (VARIANT_BOOL * result), (result))
    RECORDED(IActiveXHost, Init,
             (BSTR invokeId, BSTR functionCall, BSTR hostDescription, IDtm* dtm, VARIANT_BOOL* result),
             (invokeId, functionCall, hostDescription, dtm, result))
    RECORDED(IActiveXHost, CloseActiveXHostWindow, (VARIANT_BOOL force, VARIANT_BOOL* closed), (force, closed))
    RECORDED(IActiveXHost, Activate, (), ())
    RECORDED(IActiveXHost, GetProcessId, (LONG * processId), (processId))
};

// A recorder on its own apartment thread, registered in the Global Interface Table under First,
// with a twin that the same calls reach directly on that thread.
template <class Recorder, class First>
class ForwardingFixture {
public:
    ForwardingFixture()
    {
        // Both recorders are made on the owner thread, so they belong to the same apartment. Only
        // the first goes into the table; its twin is handed to the comparison as a plain pointer.
        owner.Run([this] {
            proxied = MakeComObject<Recorder>();
            twin = MakeComObject<Recorder>();
            EXPECT_OK(Table()->RegisterInterfaceInGlobal(proxied->GetUnknown(), __uuidof(First), &cookie));
        });
    }
    ~ForwardingFixture()
    {
        // The members still exist while this body runs, so the owner thread can be used once more.
        // The table's reference is revoked and both recorders are let go on the thread that made
        // them.
        owner.Run([this] {
            Table()->RevokeInterfaceFromGlobal(cookie);
            proxied = nullptr;
            twin = nullptr;
        });
    }

    // Calls every method through the proxy (taken from the table on this thread, which is an
    // apartment of its own) and directly on the twin; the results must agree.
    template <class I>
    void CallBoth(const std::vector<SampledMethod<I>>& methods)
    {
        CComPtr<First> first;
        // A failed assertion leaves this function but not the test. The test has then still
        // counted the methods, so ExpectSameCalls would report the missing calls as well.
        ASSERT_OK(Fetch(cookie, first));
        CComPtr<I> proxy;
        // The cookie was registered for First, so the other interfaces are reached by asking its
        // proxy, the way a client would reach them.
        ASSERT_OK(first.QueryInterface(&proxy));
        ExpectSameResults<I>(proxy, twin->GetUnknown(), methods, owner);
    }

    // Both recorders saw the same calls; the proxied one on its own thread.
    void ExpectSameCalls(std::size_t expectedCount)
    {
        // Two logs that lack the same call would still be equal, so the number of calls is checked
        // along with the texts.
        ExpectSameCallTexts(proxied->Log().Texts(), twin->Log().Texts(), expectedCount);
        for (const LoggedCall& call : proxied->Log().Calls()) {
            EXPECT_EQ(call.thread, owner.Id()) << std::string(call.method.begin(), call.method.end());
        }
    }

    // The order of these members matters. The owner thread is declared first, so it runs before
    // the constructor makes anything on it and is destroyed after the pointers and the apartment
    // below.
    PumpingThread owner{[] { CoInitialize(nullptr); }, [] { CoUninitialize(); }};
    // Joins the thread that builds the fixture, normally the test's own, to an apartment; without
    // it the Fetch in CallBoth would have no apartment to make the proxy for.
    ScopedApartment apartment;
    CComPtr<CComObject<Recorder>> proxied;
    CComPtr<CComObject<Recorder>> twin;
    DWORD cookie = 0;
};

TEST(InterfaceProxies, DtmInterfacesForwardEveryMethodToTheOwnerThread)
{
    ForwardingFixture<DtmRecorder, IDtm> fixture;
    std::size_t count = 0;
    // A generic lambda, because each interface has a vector type of its own; CallBoth deduces the
    // interface from it. The count grows with the lists and is what both logs are held to at the
    // end.
    auto both = [&](const auto& methods) {
        fixture.CallBoth(methods);
        count += methods.size();
    };
    // The element type of the vector is deduced from the entries, so a list can hold methods of
    // just one interface and each interface needs its own call. A method added to an interface has
    // to be added here by hand: the final count covers the listed methods and would not notice one
    // that was left out.
    both(std::vector{WREN_SAMPLED(IDtm, Environment), WREN_SAMPLED(IDtm, InitNew), WREN_SAMPLED(IDtm, Config),
                     WREN_SAMPLED(IDtm, SetCommunication), WREN_SAMPLED(IDtm, PrepareToRelease),
                     WREN_SAMPLED(IDtm, PrepareToReleaseCommunication), WREN_SAMPLED(IDtm, ReleaseCommunication),
                     WREN_SAMPLED(IDtm, PrepareToDelete), WREN_SAMPLED(IDtm, SetLanguage),
                     WREN_SAMPLED(IDtm, GetFunctions), WREN_SAMPLED(IDtm, InvokeFunctionRequest),
                     WREN_SAMPLED(IDtm, PrivateDialogEnabled)});
    both(std::vector{WREN_SAMPLED(IDtm2, Environment2), WREN_SAMPLED(IDtm2, SetSystemGuiLabel)});
    both(std::vector{WREN_SAMPLED(IDtmInformation, GetInformation)});
    both(std::vector{WREN_SAMPLED(IDtmInformation2, GetDeviceIdentificationInformation)});
    both(std::vector{WREN_SAMPLED(IDtmDocumentation, GetDocumentation)});
    both(std::vector{WREN_SAMPLED(IDtmActiveXInformation, GetActiveXGuid),
                     WREN_SAMPLED(IDtmActiveXInformation, GetActiveXProgId)});
    both(std::vector{WREN_SAMPLED(IDtmParameter, GetParameters), WREN_SAMPLED(IDtmParameter, SetParameters)});
    both(std::vector{WREN_SAMPLED(IDtmOnlineParameter, CancelAction),
                     WREN_SAMPLED(IDtmOnlineParameter, DownloadRequest),
                     WREN_SAMPLED(IDtmOnlineParameter, UploadRequest)});
    both(std::vector{WREN_SAMPLED(IDtmDiagnosis, Verify), WREN_SAMPLED(IDtmDiagnosis, InitCompare),
                     WREN_SAMPLED(IDtmDiagnosis, Compare), WREN_SAMPLED(IDtmDiagnosis, ReleaseCompare)});
    both(std::vector{WREN_SAMPLED(IDtmOnlineDiagnosis, Compare), WREN_SAMPLED(IDtmOnlineDiagnosis, GetDeviceStatus)});
    // No collection has been set in this test, so both recorders log the call and leave the
    // pointer alone. Handing a real collection out is tested further down.
    both(std::vector{WREN_SAMPLED(IDtmChannel, GetChannels)});
    both(std::vector{WREN_SAMPLED(IFdtEvents, OnChildParameterChanged), WREN_SAMPLED(IFdtEvents, OnParameterChanged),
                     WREN_SAMPLED(IFdtEvents, OnLockDataSet), WREN_SAMPLED(IFdtEvents, OnUnlockDataSet)});
    both(std::vector{WREN_SAMPLED(IDtmSingleDeviceDataAccess, CancelRequest),
                     WREN_SAMPLED(IDtmSingleDeviceDataAccess, ItemListRequest),
                     WREN_SAMPLED(IDtmSingleDeviceDataAccess, ReadRequest),
                     WREN_SAMPLED(IDtmSingleDeviceDataAccess, WriteRequest)});
    both(std::vector{WREN_SAMPLED(IDtmSingleInstanceDataAccess, GetItemList),
                     WREN_SAMPLED(IDtmSingleInstanceDataAccess, Read),
                     WREN_SAMPLED(IDtmSingleInstanceDataAccess, Write)});
    fixture.ExpectSameCalls(count);
}

TEST(InterfaceProxies, GuiAndMethodHostInterfacesForwardEveryMethodToTheOwnerThread)
{
    // The recorder is registered under IDtmDataExchange, so the other interfaces in this test are
    // reached through that interface's proxy.
    ForwardingFixture<GuiRecorder, IDtmDataExchange> fixture;
    std::size_t count = 0;
    auto both = [&](const auto& methods) {
        fixture.CallBoth(methods);
        count += methods.size();
    };
    both(std::vector{WREN_SAMPLED(IDtmDataExchange, ReadAsyncCallback),
                     WREN_SAMPLED(IDtmDataExchange, WriteAsyncCallback)});
    both(std::vector{WREN_SAMPLED(IDtmContainerControl, UserValueChanged),
                     WREN_SAMPLED(IDtmContainerControl, GetInvokeID), WREN_SAMPLED(IDtmContainerControl, Notify),
                     WREN_SAMPLED(IDtmContainerControl, NotifyPage), WREN_SAMPLED(IDtmContainerControl, GetFunctionId),
                     WREN_SAMPLED(IDtmContainerControl, RefreshWindow),
                     WREN_SAMPLED(IDtmContainerControl, RefreshItems), WREN_SAMPLED(IDtmContainerControl, LaunchUI),
                     WREN_SAMPLED(IDtmContainerControl, IsBusy)});
    both(std::vector{WREN_SAMPLED(IDtmContainerControl1, CloseContainerControl)});
    // Init exists in IDtmActiveXControl with four parameters and in IActiveXHost with five. Naming
    // the interface in each entry selects the right one, and the logged text tells them apart.
    both(std::vector{WREN_SAMPLED(IDtmActiveXControl, Init), WREN_SAMPLED(IDtmActiveXControl, PrepareToRelease)});
    both(std::vector{WREN_SAMPLED(IActiveXHost, Init), WREN_SAMPLED(IActiveXHost, CloseActiveXHostWindow),
                     WREN_SAMPLED(IActiveXHost, Activate), WREN_SAMPLED(IActiveXHost, GetProcessId)});
    fixture.ExpectSameCalls(count);
}

// Where a handed-out interface's object lives, seen from the caller of the proxy.
enum class Home { OwnerThread, CallersThread, ThirdThread };

TEST(InterfaceProxies, HandedOutInterfaceReachesTheCallerAsTheTableWouldGiveIt)
{
    struct Case {
        const char* name;
        Home home;
        bool objectItself;  // the caller gets the object, not a proxy
    };
    // What the caller should get depends on the apartment the collection lives in, not on the
    // recorder that hands it out. Only a caller in that same apartment may hold the object's own
    // pointer.
    const Case cases[] = {
        {"object of the owner's apartment: a proxy to the owner thread", Home::OwnerThread, false},
        {"object of the caller's own apartment: the object itself", Home::CallersThread, true},
        {"object of a third apartment: a proxy straight to that thread", Home::ThirdThread, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so no proxy or reference from one case can affect the next.
        ForwardingFixture<DtmRecorder, IDtm> fixture;
        PumpingThread third([] { CoInitialize(nullptr); }, [] { CoUninitialize(); });
        CComPtr<CComObject<ChannelCollection>> channels;
        DWORD channelsCookie = 0;
        DWORD homeThread = 0;
        // The object is made in its home apartment; the recorder keeps what the owner thread gets
        // of it from the table (itself, or a proxy).
        auto make = [&] {
            // Runs on the collection's home thread, as creating and registering it there ties it
            // to that apartment. The id noted here is the one GetTypeInfoCount has to report at
            // the end.
            channels = MakeComObject<ChannelCollection>();
            homeThread = GetCurrentThreadId();
            EXPECT_OK(
                Table()->RegisterInterfaceInGlobal(channels->GetUnknown(), IID_IFdtChannelCollection, &channelsCookie));
        };
        switch (c.home) {
        case Home::OwnerThread: fixture.owner.Run(make); break;
        // No thread change is needed: the fixture has already put the test thread into an
        // apartment.
        case Home::CallersThread: make(); break;
        case Home::ThirdThread: third.Run(make); break;
        }
        Event kept;
        // Posted and then awaited with a message loop. When the collection lives on the test
        // thread, the owner needs an answer from it to finish the fetch; a wait that handled no
        // messages would leave each thread waiting for the other.
        fixture.owner.Post([&] {
            CComPtr<IFdtChannelCollection> onOwner;
            EXPECT_OK(Fetch(channelsCookie, onOwner));
            // The recorder takes a reference of its own, so the local pointer can go at the end of
            // this block, still on the owner thread.
            fixture.proxied->SetChannels(onOwner);
            kept.Set();
        });
        // Fetching a proxy of the caller's object calls into this thread.
        ASSERT_EQ(wren::WaitWithMessageLoop(kept, INFINITE), wren::MessageWaitResult::Signalled);

        // The path under test starts here: IDtm comes from the table, IDtmChannel from its proxy,
        // and the collection comes back through an out-parameter, so it has to be carried from the
        // owner's apartment into this one.
        CComPtr<IDtm> dtm;
        ASSERT_OK(Fetch(fixture.cookie, dtm));
        CComPtr<IDtmChannel> dtmChannel;
        ASSERT_OK(dtm.QueryInterface(&dtmChannel));
        CComPtr<IFdtChannelCollection> handedOut;
        ASSERT_OK(dtmChannel->GetChannels(&handedOut));
        ASSERT_NE(handedOut.p, nullptr);
        // The object's pointer is converted to the interface first, so that like is compared with
        // like. In the CallersThread case the recorder holds a proxy, and the call must still
        // bring back the object itself.
        EXPECT_EQ(handedOut.p == static_cast<IFdtChannelCollection*>(channels.p), c.objectItself);
        UINT calledOn = 0;
        EXPECT_OK(handedOut->GetTypeInfoCount(&calledOn));
        // Whichever pointer was handed out, a call through it has to run on the thread that made
        // the collection. For ThirdThread that is neither this thread nor the owner.
        EXPECT_EQ(calledOn, homeThread);

        // The interfaces obtained here are let go on this thread, before the recorder and the
        // table give up their references.
        handedOut = nullptr;
        dtmChannel = nullptr;
        dtm = nullptr;
        Event released;
        // The recorder may release a proxy whose object lives on the test thread, so the clearing
        // is posted and awaited with a message loop, just as the setting was.
        fixture.owner.Post([&] {
            fixture.proxied->SetChannels(nullptr);
            released.Set();
        });
        ASSERT_EQ(wren::WaitWithMessageLoop(released, INFINITE), wren::MessageWaitResult::Signalled);
        // The counterpart of make, run on the same home thread: the registration goes first, then
        // the last pointer of the test, so the collection ends in the apartment it was made in.
        auto drop = [&] {
            Table()->RevokeInterfaceFromGlobal(channelsCookie);
            channels = nullptr;
        };
        switch (c.home) {
        case Home::OwnerThread: fixture.owner.Run(drop); break;
        case Home::CallersThread: drop(); break;
        case Home::ThirdThread: third.Run(drop); break;
        }
    }
}

TEST(InterfaceProxies, OutParameterTheCallLeavesAloneStaysAsTheCallerSetIt)
{
    ForwardingFixture<DtmRecorder, IDtm> fixture;
    CComPtr<IDtmChannel> dtmChannel;
    ASSERT_OK(Fetch(fixture.cookie, dtmChannel));
    auto preset = MakeComObject<ChannelCollection>();
    // A borrowed pointer without a reference of its own; preset keeps the object alive. It stands
    // for content that was in the caller's variable before the call.
    IFdtChannelCollection* channels = preset;
    EXPECT_OK(dtmChannel->GetChannels(&channels));
    // The recorder has no collection and does not write to the out-parameter. The proxy therefore
    // has to carry the caller's value back unchanged instead of nulling it.
    EXPECT_EQ(channels, static_cast<IFdtChannelCollection*>(preset.p)) << "no reference was handed out";
    IFdtChannelCollection* none = nullptr;
    EXPECT_OK(dtmChannel->GetChannels(&none));
    EXPECT_EQ(none, nullptr);
    // Both calls were logged, so the unchanged pointers do not come from calls that failed to
    // arrive.
    EXPECT_EQ(fixture.proxied->Log().Calls().size(), 2u);
}

TEST(InterfaceProxies, HandedOutInterfaceOfAnEndedApartmentFailsCleanly)
{
    ForwardingFixture<DtmRecorder, IDtm> fixture;
    {
        // This thread ends with the inner block and takes the collection's apartment with it,
        // while the recorder still keeps a proxy to the collection.
        PumpingThread gone([] { CoInitialize(nullptr); }, [] { CoUninitialize(); });
        DWORD cookie = 0;
        gone.Run([&] {
            // This pointer goes at the end of the block; from then on the registration in the
            // table keeps the collection alive.
            auto channels = MakeComObject<ChannelCollection>();
            EXPECT_OK(Table()->RegisterInterfaceInGlobal(channels->GetUnknown(), IID_IFdtChannelCollection, &cookie));
        });
        // The owner has to fetch its proxy while the other thread is still running, since the
        // cookie is revoked and the thread ended right after.
        fixture.owner.Run([&] {
            CComPtr<IFdtChannelCollection> proxy;
            EXPECT_OK(Fetch(cookie, proxy));
            fixture.proxied->SetChannels(proxy);
        });
        Table()->RevokeInterfaceFromGlobal(cookie);
    }
    CComPtr<IDtmChannel> dtmChannel;
    ASSERT_OK(Fetch(fixture.cookie, dtmChannel));
    CComPtr<IFdtChannelCollection> handedOut;
    // GetChannels itself returns S_OK on the owner thread. The error arises when the proxy it
    // hands out has to be passed on, as the apartment behind it is gone; the caller must get a
    // code and a null pointer, not an interface that leads nowhere.
    EXPECT_HR(CO_E_OBJNOTCONNECTED, dtmChannel->GetChannels(&handedOut));
    EXPECT_EQ(handedOut.p, nullptr);
    // Lets the dead proxy go on the thread that fetched it, before the fixture takes the recorder
    // down.
    fixture.owner.Run([&] { fixture.proxied->SetChannels(nullptr); });
}

}  // namespace
