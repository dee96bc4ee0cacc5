// The business object's interface layer over a recording device DTM: every method reaches the
// operation of its name with its arguments unchanged and hands back its result, under the
// trace its logs know it by; the interface map; the few methods that answer themselves.
#include "DtmLib/bo/DtmImpl.h"

#include "platform/automation/DispatchDriver.h"
#include "testsupport/BoTestSupport.h"
#include "testsupport/LogCapture.h"

#include "platform/gendtm/DtmClasses.h"
#include "testsupport/FakeFrame.h"
#include "testsupport/HResultChecks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

using namespace DtmLib;

namespace {

// A success code no operation returns by itself: what the frame gets back is what the
// operation gave.
constexpr HRESULT kPassedThrough = 0x00041234;

// The Text overloads turn an argument of a recorded call into a string that tests can compare. A
// BSTR or LPWSTR picks this overload, since adding const ranks above a conversion to const void*,
// so texts are compared by content. A null text becomes "(null)" because wcslen may not be given a
// null pointer. Each wchar_t is narrowed to a char, which suits the ASCII texts used here.
std::string Text(const wchar_t* text)
{
    if (text == nullptr) return "(null)";
    return std::string(text, text + std::wcslen(text));
}
// Pointers that are not texts are recorded by address and never followed, so a test can pass
// made-up pointers. A BSTR* lands here too, as it points to a BSTR and not to characters; an
// out-parameter is thus checked for being the very variable the caller gave.
std::string Text(const void* pointer)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "@%p", pointer);
    return buffer;
}
// Takes LONG, ULONG, int and VARIANT_BOOL alike. VARIANT_BOOL is a short, so VARIANT_TRUE is
// recorded as "-1" and not as "1" or "true".
template <class I>
requires std::is_integral_v<I> std::string Text(I number) { return std::to_string(number); }
// Gives type and value, so a VT_I4 of 77 reads "vt 3 77". The number is read from lVal whatever
// the type says, so the text has a dependable value part for VT_I4 variants, which are the ones
// passed by value here.
std::string Text(const VARIANT& value) { return "vt " + std::to_string(value.vt) + " " + std::to_string(value.lVal); }

// One call as it arrived. The arguments are kept as text made during the call, so they can still
// be compared after the BSTRs and variants of the call have been freed.
struct RecordedOperation {
    std::string name;
    std::vector<std::string> args;
};

// Stands where the device DTM stands: records every operation and answers kPassedThrough.
class RecordingDtm {
public:
    // In order of arrival, and growing until a test clears it. Tests that make several calls in a
    // row clear it first, so that index 0 is the call under test.
    std::vector<RecordedOperation> calls;
    // Null unless a test sets one. The tests of the data set lock use both states: without a
    // handler the answers are VARIANT_FALSE, with one they follow the handler.
    std::unique_ptr<DataSetHandler> dataSetHandler;
    // Runs inside every operation after it was recorded (a test lets it throw).
    std::function<void()> inside;

    // Lends the handler without giving up ownership, and gives null when there is none. A pointer
    // taken from here is dead once the test resets dataSetHandler.
    DataSetHandler* GetDataSetHandler() const { return dataSetHandler.get(); }

    // The one road of all operations below. The pack expands to one Text call per argument, so an
    // operation without parameters records an empty list. The Text overloads have to stand above
    // this class: for built-in types and pointers to them, a template finds just the functions
    // declared before it.
    template <class... A>
    HRESULT Record(const char* name, const A&... args)
    {
        // Recorded before the hook runs, so an operation that then throws still leaves its entry
        // in calls.
        calls.push_back({name, {Text(args)...}});
        if (inside) inside();
        return kPassedThrough;
    }

    // IDtm and the operations beside it
    HRESULT Environment(BSTR a, IFdtContainer* b, VARIANT_BOOL* c) { return Record("Environment", a, b, c); }
    // Shares its name with the parameterless InitNew of the persistence interfaces further down.
    // That one records itself as "InitNew(persist)", so a call that ends in the wrong overload
    // shows up by name.
    HRESULT InitNew(BSTR a, VARIANT_BOOL* b) { return Record("InitNew", a, b); }
    HRESULT Config(BSTR a, VARIANT_BOOL* b) { return Record("Config", a, b); }
    HRESULT SetCommunication(IFdtCommunication* a, VARIANT_BOOL* b) { return Record("SetCommunication", a, b); }
    HRESULT PrepareToRelease(VARIANT_BOOL* a) { return Record("PrepareToRelease", a); }
    HRESULT PrepareToReleaseCommunication(VARIANT_BOOL* a) { return Record("PrepareToReleaseCommunication", a); }
    HRESULT ReleaseCommunication(VARIANT_BOOL* a) { return Record("ReleaseCommunication", a); }
    HRESULT PrepareToDelete(VARIANT_BOOL* a) { return Record("PrepareToDelete", a); }
    HRESULT SetLanguage(LONG a, VARIANT_BOOL* b) { return Record("SetLanguage", a, b); }
    HRESULT GetFunctions(BSTR a, BSTR* b) { return Record("GetFunctions", a, b); }
    HRESULT InvokeFunctionRequest(BSTR a, BSTR b, VARIANT_BOOL* c) { return Record("InvokeFunctionRequest", a, b, c); }
    // A VARIANT_BOOL passed by value is recorded as a number and one passed by pointer as an
    // address, so this operation gives for example "-1" and the address of the caller's flag.
    HRESULT PrivateDialogEnabled(VARIANT_BOOL a, VARIANT_BOOL* b) { return Record("PrivateDialogEnabled", a, b); }
    HRESULT Import(IStream* a, VARIANT_BOOL* b) { return Record("Import", a, b); }
    HRESULT Export(IStream* a, VARIANT_BOOL* b) { return Record("Export", a, b); }
    HRESULT Environment2(BSTR a, IFdtContainer* b, BSTR c, VARIANT_BOOL* d)
    {
        return Record("Environment2", a, b, c, d);
    }
    HRESULT SetSystemGuiLabel(BSTR a, VARIANT_BOOL* b) { return Record("SetSystemGuiLabel", a, b); }
    HRESULT GetInformation(BSTR* a) { return Record("GetInformation", a); }
    HRESULT GetDeviceIdentificationInformation(BSTR a, BSTR b, BSTR* c)
    {
        return Record("GetDeviceIdentificationInformation", a, b, c);
    }
    HRESULT GetDocumentation(BSTR a, BSTR* b) { return Record("GetDocumentation", a, b); }
    HRESULT GetActiveXGuid(BSTR a, BSTR* b) { return Record("GetActiveXGuid", a, b); }
    HRESULT GetActiveXProgId(BSTR a, BSTR* b) { return Record("GetActiveXProgId", a, b); }
    HRESULT GetParameters(BSTR a, BSTR* b) { return Record("GetParameters", a, b); }
    HRESULT SetParameters(BSTR a, BSTR b, VARIANT_BOOL* c) { return Record("SetParameters", a, b, c); }
    HRESULT CancelAction(BSTR a, VARIANT_BOOL* b) { return Record("CancelAction", a, b); }
    HRESULT DownloadRequest(BSTR a, BSTR b, VARIANT_BOOL* c) { return Record("DownloadRequest", a, b, c); }
    HRESULT UploadRequest(BSTR a, BSTR b, VARIANT_BOOL* c) { return Record("UploadRequest", a, b, c); }
    HRESULT OnAbort(BSTR a) { return Record("OnAbort", a); }
    HRESULT OnConnectResponse(BSTR a, BSTR b) { return Record("OnConnectResponse", a, b); }
    HRESULT OnConnectResponse2(BSTR a, BSTR b, BSTR c) { return Record("OnConnectResponse2", a, b, c); }
    HRESULT OnDisconnectResponse(BSTR a, BSTR b) { return Record("OnDisconnectResponse", a, b); }
    HRESULT OnTransactionResponse(BSTR a, BSTR b) { return Record("OnTransactionResponse", a, b); }
    HRESULT GetChannels(IFdtChannelCollection** a) { return Record("GetChannels", a); }
    // The two Compare operations differ in their parameter type alone: BSTR* here, VARIANT_BOOL*
    // for the diagnosis one. The suffix in the recorded name tells which of them the overload
    // resolution chose.
    HRESULT Compare(BSTR* a) { return Record("Compare(online)", a); }
    HRESULT GetDeviceStatus(BSTR* a) { return Record("GetDeviceStatus", a); }
    HRESULT Verify(VARIANT_BOOL* a) { return Record("Verify", a); }
    HRESULT InitCompare(BSTR a, VARIANT_BOOL* b) { return Record("InitCompare", a, b); }
    HRESULT Compare(VARIANT_BOOL* a) { return Record("Compare(diagnosis)", a); }
    HRESULT ReleaseCompare(VARIANT_BOOL* a) { return Record("ReleaseCompare", a); }
    // Takes no argument although the interface method is given a text. The table therefore expects
    // an empty argument list for it.
    HRESULT OnChildParameterChanged() { return Record("OnChildParameterChanged"); }
    HRESULT OnParameterChanged(BSTR a, BSTR b) { return Record("OnParameterChanged", a, b); }
    HRESULT OnLockDataSet(BSTR a, BSTR b) { return Record("OnLockDataSet", a, b); }
    HRESULT OnUnlockDataSet(BSTR a, BSTR b, VARIANT_BOOL* c) { return Record("OnUnlockDataSet", a, b, c); }
    HRESULT CancelRequest(BSTR a, VARIANT_BOOL* b) { return Record("CancelRequest", a, b); }
    HRESULT ItemListRequest(BSTR a) { return Record("ItemListRequest", a); }
    HRESULT ReadRequest(BSTR a, BSTR b) { return Record("ReadRequest", a, b); }
    HRESULT WriteRequest(BSTR a, BSTR b) { return Record("WriteRequest", a, b); }
    HRESULT InitNew() { return Record("InitNew(persist)"); }
    // The suffixes "(bag)" and "(stream)" separate the Load and Save overloads of the two
    // persistence interfaces, which C++ tells apart by parameter type.
    HRESULT Load(IPropertyBag* a, IErrorLog* b) { return Record("Load(bag)", a, b); }
    // Receives just the bag. The two BOOL arguments of IPersistPropertyBag::Save end at the
    // interface layer, and the table expects a single recorded argument.
    HRESULT Save(IPropertyBag* a) { return Record("Save(bag)", a); }
    HRESULT IsDirty() { return Record("IsDirty"); }
    HRESULT Load(IStream* a) { return Record("Load(stream)", a); }
    // As with the property bag, the BOOL of IPersistStreamInit::Save is not handed on.
    HRESULT Save(IStream* a) { return Record("Save(stream)", a); }
    HRESULT GetSizeMax(ULARGE_INTEGER* a) { return Record("GetSizeMax", a); }
    // IGenericDtm and its companions
    HRESULT GetFrameApplication(IUnknown** a) { return Record("GetFrameApplication", a); }
    HRESULT OpenActiveXControl(int a) { return Record("OpenActiveXControl", a); }
    HRESULT OpenDialogActiveXControl(int a) { return Record("OpenDialogActiveXControl", a); }
    HRESULT CloseActiveXByInvokeID(BSTR a) { return Record("CloseActiveXByInvokeID", a); }
    HRESULT RegisterActiveX(IDispatch* a, BSTR b) { return Record("RegisterActiveX", a, b); }
    HRESULT CloseActiveX(IDtmContainerControl* a) { return Record("CloseActiveX", a); }
    HRESULT ReleaseActiveX(BSTR a) { return Record("ReleaseActiveX", a); }
    HRESULT CloseAllActiveXControls() { return Record("CloseAllActiveXControls"); }
    HRESULT DtmFunctionCall(BSTR a, BSTR b, BSTR c) { return Record("DtmFunctionCall", a, b, c); }
    // The VARIANT comes by value, so its type and number are recorded. Operations that take a
    // VARIANT* record the address instead.
    HRESULT Validate(BSTR a, VARIANT b, BSTR* c, VARIANT_BOOL* d) { return Record("Validate", a, b, c, d); }
    HRESULT GetSystemTag(BSTR* a) { return Record("GetSystemTag", a); }
    HRESULT GetCommunicationDtm(IUnknown** a) { return Record("GetCommunicationDtm", a); }
    HRESULT GetDtmInstanceManager(IUnknown** a) { return Record("GetDtmInstanceManager", a); }
    HRESULT GetCommunicationReference(BSTR* a) { return Record("GetCommunicationReference", a); }
    HRESULT GetAppPath(BSTR* a) { return Record("GetAppPath", a); }
    HRESULT GetAppDataPath(BSTR* a) { return Record("GetAppDataPath", a); }
    HRESULT GetFileContentAsBSTR(BSTR a, BSTR* b, VARIANT_BOOL c) { return Record("GetFileContentAsBSTR", a, b, c); }
    HRESULT SaveRequest(VARIANT_BOOL* a) { return Record("SaveRequest", a); }
    HRESULT Parse(BSTR a, BSTR b, IXmlObject** c) { return Record("Parse", a, b, c); }
    HRESULT ReadAsync(SAFEARRAY* a, BSTR b, BSTR c) { return Record("ReadAsync", a, b, c); }
    HRESULT ReadSync(SAFEARRAY* a, SAFEARRAY** b, ULONG* c) { return Record("ReadSync", a, b, c); }
    HRESULT WriteSync(SAFEARRAY* a, SAFEARRAY** b, ULONG* c) { return Record("WriteSync", a, b, c); }
    HRESULT ReadOffLineItems(SAFEARRAY* a, SAFEARRAY** b) { return Record("ReadOffLineItems", a, b); }
    HRESULT WriteOffLineItems(SAFEARRAY* a, SAFEARRAY** b) { return Record("WriteOffLineItems", a, b); }
    HRESULT GetModifiedOffLineItems(SAFEARRAY** a) { return Record("GetModifiedOffLineItems", a); }
    HRESULT SetOffLineFile(BSTR a) { return Record("SetOffLineFile", a); }
    HRESULT GetDtmContainerControl(BSTR a, IDtmContainerControl** b) { return Record("GetDtmContainerControl", a, b); }
    HRESULT GetUserLevel(BSTR* a) { return Record("GetUserLevel", a); }
    HRESULT UploadFinished(BSTR a, LONG b) { return Record("UploadFinished", a, b); }
    HRESULT SetAllDataLoaded(BSTR a, VARIANT_BOOL b) { return Record("SetAllDataLoaded", a, b); }
    HRESULT DeviceValidityCallBack(SAFEARRAY* a, int b) { return Record("DeviceValidityCallBack", a, b); }
    HRESULT NotifyModule(int a, int b, int c) { return Record("NotifyModule", a, b, c); }
    HRESULT NotifyPage(int a, int b, BSTR c, int d) { return Record("NotifyPage", a, b, c, d); }
    // Reached from IGenericDtm::GetApplicationData. This operation, its Set counterpart and the
    // two channel data operations carry a "Handle" prefix that the interface methods do not have.
    HRESULT HandleGetApplicationData(BSTR a, VARIANT* b, VARIANT_BOOL* c)
    {
        return Record("HandleGetApplicationData", a, b, c);
    }
    HRESULT HandleSetApplicationData(BSTR a, VARIANT b, VARIANT_BOOL* c)
    {
        return Record("HandleSetApplicationData", a, b, c);
    }
    HRESULT HandleGetChannelData(BSTR a, BSTR b, BSTR c, BSTR* d) { return Record("HandleGetChannelData", a, b, c, d); }
    HRESULT HandleSetChannelData(BSTR a, BSTR b, BSTR c, BSTR d, VARIANT_BOOL* e)
    {
        return Record("HandleSetChannelData", a, b, c, d, e);
    }
    HRESULT GetMenuItem(BSTR a, VARIANT* b) { return Record("GetMenuItem", a, b); }
    HRESULT RefreshItems(SAFEARRAY* a) { return Record("RefreshItems", a); }
    HRESULT UserDialog(BSTR a, BSTR* b) { return Record("UserDialog", a, b); }
    HRESULT ShowUserDialog(BSTR a, BSTR b, BSTR c, BSTR d, BSTR e, BSTR* f)
    {
        return Record("ShowUserDialog", a, b, c, d, e, f);
    }
    HRESULT GetDtmDataExchangeCallback(BSTR a, IDtmDataExchange** b)
    {
        return Record("GetDtmDataExchangeCallback", a, b);
    }
    HRESULT ReadSyncWithoutMessage(SAFEARRAY* a, SAFEARRAY** b, ULONG* c)
    {
        return Record("ReadSyncWithoutMessage", a, b, c);
    }
    HRESULT GetString(BSTR a, BSTR* b) { return Record("GetString", a, b); }
    HRESULT Fatal(BSTR a, BSTR b) { return Record("Fatal", a, b); }
    HRESULT Error(BSTR a, BSTR b) { return Record("Error", a, b); }
    HRESULT Debug(BSTR a, BSTR b) { return Record("Debug", a, b); }
    HRESULT GetElementXml(BSTR a, BSTR b, BSTR* c) { return Record("GetElementXml", a, b, c); }
    HRESULT GetSectionXml(BSTR a, BSTR* b) { return Record("GetSectionXml", a, b); }
    HRESULT GetUseCaseNameByID(BSTR a, BSTR* b) { return Record("GetUseCaseNameByID", a, b); }
    HRESULT NotifyPreparedToRelease() { return Record("NotifyPreparedToRelease"); }
    HRESULT EvaluateExpression(BSTR a, VARIANT_BOOL* b) { return Record("EvaluateExpression", a, b); }
    HRESULT GetProtocolErrorDescription(LONG a, BSTR* b) { return Record("GetProtocolErrorDescription", a, b); }
    HRESULT ReadDataFromCache(SAFEARRAY* a, SAFEARRAY** b, ULONG* c) { return Record("ReadDataFromCache", a, b, c); }
    HRESULT RemoveRequestFromQueueByRequestID(BSTR a) { return Record("RemoveRequestFromQueueByRequestID", a); }
    HRESULT ReportErrorMessageToFrame(BSTR a) { return Record("ReportErrorMessageToFrame", a); }
    HRESULT FdtDeviceTypeSupported(BSTR a, VARIANT_BOOL* b) { return Record("FdtDeviceTypeSupported", a, b); }
    HRESULT IsLanguageSupported(LONG a, VARIANT_BOOL* b) { return Record("IsLanguageSupported", a, b); }
    HRESULT WriteAsync2(SAFEARRAY* a, BSTR b, BSTR c, int d) { return Record("WriteAsync2", a, b, c, d); }
    HRESULT ReadAsync2(SAFEARRAY* a, BSTR b, BSTR c, int d) { return Record("ReadAsync2", a, b, c, d); }
    HRESULT StartAuditSequence(VARIANT_BOOL* a) { return Record("StartAuditSequence", a); }
    HRESULT EndAuditSequence(VARIANT_BOOL* a) { return Record("EndAuditSequence", a); }
    HRESULT AuditTrailEvent(BSTR a) { return Record("AuditTrailEvent", a); }
    HRESULT GetRecordInfo(BSTR a, IRecordInfo** b) { return Record("GetRecordInfo", a, b); }
    // Reached from IDtmDataExchange::ReadAsyncCallback. The write callback of the same interface
    // has no operation here, since the business object answers it by itself.
    HRESULT HandleOwnReadResults(SAFEARRAY* a, LPWSTR b, ULONG c) { return Record("HandleOwnReadResults", a, b, c); }
    HRESULT GetFunctionCallDocument(int a, BSTR* b) { return Record("GetFunctionCallDocument", a, b); }
    HRESULT GetMeta(int a, BSTR* b) { return Record("GetMeta", a, b); }
    HRESULT RegisterMethodHost(IUnknown* a, BSTR b, int c) { return Record("RegisterMethodHost", a, b, c); }
    HRESULT UnRegisterMethodHost(BSTR a) { return Record("UnRegisterMethodHost", a); }
    // Reached from IGenericDtmExternal::GetMethodHostByFunctionId; the two names differ, and the
    // table pins that pairing down.
    HRESULT GetMethodHostByInvokeId(int a, IUnknown** b) { return Record("GetMethodHostByInvokeId", a, b); }
    HRESULT IsPrivateDialogEnabled(VARIANT_BOOL* a) { return Record("IsPrivateDialogEnabled", a); }
};

// The test makes its objects through MakeComObject and not by this id. It matters as the value
// that GetClassID of both persistence interfaces has to give back.
DECLARE_CLSID(RecordingBusinessObject, "6A1D5E58-0F51-4B8C-9E59-1B7E0C2F7A11");

// The business object under test, with the recorder put in through the last template argument. The
// interface layer itself is the shared DtmImpl template, so what the tests find about forwarding,
// tracing and the interface map concerns that template and not a copy of it.
class RecordingBusinessObject
    : public DtmImpl<RecordingBusinessObject, &CLSID_RecordingBusinessObject, CComSingleThreadModel, RecordingDtm> {
public:
    // Members are constructed before the constructor body runs, so _Dtm gets the address of a
    // finished recorder. The recorder is part of this object and must not be deleted through _Dtm.
    // It is also destroyed before the DtmImpl base, so the base destructor may not use the
    // pointer.
    RecordingBusinessObject() { _Dtm = &m_dtm; }
    RecordingDtm& Dtm() { return m_dtm; }

private:
    RecordingDtm m_dtm;
};

// One forwarded method: the call the frame makes, the operation it must reach with the
// arguments as recorded, and its trace ("" when it has none).
struct Forwarding {
    // The name without the " Entering " and " Leaving " endings, which the test appends. It need
    // not match the interface the call goes through: ItemListRequest, for one, is called on
    // IDtmSingleDeviceDataAccess and traced under IDtmSingleInstanceDataAccess.
    const char* trace;
    // The name as the recorder stores it, suffix included, such as "Load(stream)".
    const char* operation;
    // Bound to its arguments already, so a test can run each row without knowing its signature. It
    // holds a reference to the interface it calls.
    std::function<HRESULT()> call;
    // The arguments in the text form of the Text overloads. Where the interface layer drops an
    // argument, as with the BOOLs of Save, it is left out here as well.
    std::vector<std::string> args;
};

// Holds one business object with its recorder, and one variable of each argument kind for the
// calls. GoogleTest builds the fixture anew for each test, so neither recorded calls nor a
// throwing hook carry over from one test to another.
class DtmImplForwarding : public ::testing::Test {
protected:
    CComPtr<CComObject<RecordingBusinessObject>> object = MakeComObject<RecordingBusinessObject>();
    // Refers to the recorder inside the object, so it has to stay declared after it: members are
    // initialized in the order of their declaration.
    RecordingDtm& dtm = object->Dtm();

    // Arguments: texts, and addresses that are never dereferenced.
    CComBSTR one{L"one"}, two{L"two"}, three{L"three"}, four{L"four"}, five{L"five"};
    int dummy = 0;
    void* const address = &dummy;
    // The variables from here on receive the out-parameters. The recorder writes to none of them;
    // a row compares their addresses.
    VARIANT_BOOL flag = VARIANT_FALSE;
    BSTR text = nullptr;
    IUnknown* unknown = nullptr;
    // Points at the same dummy as address does, so it records the same text. It exists to give the
    // array parameters an argument of the right type.
    SAFEARRAY* array = reinterpret_cast<SAFEARRAY*>(&dummy);
    SAFEARRAY* arrayOut = nullptr;
    ULONG status = 0;
    // Starts as VT_EMPTY through the zero initialization. Table() gives it the number that the
    // rows passing it by value expect.
    VARIANT value{};

    // Gives the dummy address the pointer type a parameter asks for. The result may be passed on
    // and recorded but never dereferenced, nor put into a smart pointer, which would call AddRef
    // on it.
    template <class P>
    P As() const
    {
        return reinterpret_cast<P>(address);
    }
    // Asks the object for an interface the way a frame would, through QueryInterface, so the calls
    // of the table run through the interface's own vtable. EXPECT_OK does not end the test: after
    // a failure the caller gets a null pointer. The reference taken is owned by the pointer
    // returned.
    template <class I>
    CComPtr<I> Itf()
    {
        CComPtr<I> itf;
        EXPECT_OK(object->QueryInterface(__uuidof(I), reinterpret_cast<void**>(&itf)));
        return itf;
    }

    // Built by the running test and not as a static table, since the rows hold live interface
    // pointers and the addresses of this fixture's members.
    std::vector<Forwarding> Table();
};

// Collects the rows in the order of the interfaces. A new forwarded method needs a row here to be
// covered by the forwarding test and the exception test, as both run over this table.
std::vector<Forwarding> DtmImplForwarding::Table()
{
    // Each interface is fetched once into a local pointer. The lambdas capture these by copy, so
    // each row keeps its own reference and stays callable after this function has returned. The
    // fixture's variables are reached through the captured this, so the table may not outlive the
    // fixture.
    auto dtmItf = Itf<IDtm>();
    auto dtm2 = Itf<IDtm2>();
    auto information = Itf<IDtmInformation>();
    auto information2 = Itf<IDtmInformation2>();
    auto documentation = Itf<IDtmDocumentation>();
    auto activeX = Itf<IDtmActiveXInformation>();
    auto parameter = Itf<IDtmParameter>();
    auto onlineParameter = Itf<IDtmOnlineParameter>();
    auto events = Itf<IFdtCommunicationEvents>();
    auto events2 = Itf<IFdtCommunicationEvents2>();
    auto onlineDiagnosis = Itf<IDtmOnlineDiagnosis>();
    auto diagnosis = Itf<IDtmDiagnosis>();
    auto fdtEvents = Itf<IFdtEvents>();
    auto channel = Itf<IDtmChannel>();
    auto singleDevice = Itf<IDtmSingleDeviceDataAccess>();
    auto bag = Itf<IPersistPropertyBag>();
    auto stream = Itf<IPersistStreamInit>();
    auto generic = Itf<IGenericDtm>();
    auto generic1 = Itf<IGenericDtm1>();
    auto generic2 = Itf<IGenericDtm2>();
    auto audit = Itf<IGenericAuditTrail>();
    auto typeInfo = Itf<ITypeInfoProvider>();
    auto exchange = Itf<IDtmDataExchange>();
    auto external = Itf<IGenericDtmExternal>();
    // The expected texts of the pointers, worked out once. They are addresses, so it does not
    // matter that the variables behind them change later, as value does just below.
    const std::string p = Text(address), f = Text(&flag), t = Text(&text), u = Text(&unknown), a = Text(array),
                      ao = Text(&arrayOut), s = Text(&status), v = Text(&value);
    // Makes the variant read "vt 3 77" where it is passed by value. The rows read it when they
    // run, not when they are built, and the recorder leaves it alone, so the rows that pass &value
    // cannot disturb those that pass the value.
    value.vt = VT_I4;
    value.lVal = 77;
    // An empty trace means that no log line is expected. Some rows fix uneven spots: InitNew of
    // the stream interface is traced under IPersistPropertyBag, and WriteRequest under the name
    // DtmWriteRequest. UploadFinished takes a LONG, so its status 0x80000027 is expected as the
    // negative number -2147483609. Import and Export are called on the object itself and not
    // through an IDtm pointer.
    return {
        // IDtm
        {"IDtm::Environment",
         "Environment",
         [=, this] { return dtmItf->Environment(one, As<IFdtContainer*>(), &flag); },
         {"one", p, f}},
        {"IDtm::InitNew", "InitNew", [=, this] { return dtmItf->InitNew(one, &flag); }, {"one", f}},
        {"IDtm::Config", "Config", [=, this] { return dtmItf->Config(one, &flag); }, {"one", f}},
        {"IDtm::SetCommunication",
         "SetCommunication",
         [=, this] { return dtmItf->SetCommunication(As<IFdtCommunication*>(), &flag); },
         {p, f}},
        {"IDtm::PrepareToRelease", "PrepareToRelease", [=, this] { return dtmItf->PrepareToRelease(&flag); }, {f}},
        {"IDtm::PrepareToReleaseCommunication",
         "PrepareToReleaseCommunication",
         [=, this] { return dtmItf->PrepareToReleaseCommunication(&flag); },
         {f}},
        {"IDtm::ReleaseCommunication",
         "ReleaseCommunication",
         [=, this] { return dtmItf->ReleaseCommunication(&flag); },
         {f}},
        {"IDtm::PrepareToDelete", "PrepareToDelete", [=, this] { return dtmItf->PrepareToDelete(&flag); }, {f}},
        {"IDtm::SetLanguage", "SetLanguage", [=, this] { return dtmItf->SetLanguage(1031, &flag); }, {"1031", f}},
        {"IDtm::GetFunctions", "GetFunctions", [=, this] { return dtmItf->GetFunctions(one, &text); }, {"one", t}},
        {"IDtm::InvokeFunctionRequest",
         "InvokeFunctionRequest",
         [=, this] { return dtmItf->InvokeFunctionRequest(one, two, &flag); },
         {"one", "two", f}},
        {"",
         "PrivateDialogEnabled",
         [=, this] { return dtmItf->PrivateDialogEnabled(VARIANT_TRUE, &flag); },
         {"-1", f}},
        {"", "Import", [=, this] { return object->Import(As<IStream*>(), &flag); }, {p, f}},
        {"", "Export", [=, this] { return object->Export(As<IStream*>(), &flag); }, {p, f}},
        // IDtm2, information, documentation, user interfaces
        {"",
         "Environment2",
         [=, this] { return dtm2->Environment2(one, As<IFdtContainer*>(), two, &flag); },
         {"one", p, "two", f}},
        {"", "SetSystemGuiLabel", [=, this] { return dtm2->SetSystemGuiLabel(one, &flag); }, {"one", f}},
        {"IDtmInformation::GetInformation",
         "GetInformation",
         [=, this] { return information->GetInformation(&text); },
         {t}},
        {"IDtmInformation2::GetDeviceIdentificationInformation",
         "GetDeviceIdentificationInformation",
         [=, this] { return information2->GetDeviceIdentificationInformation(one, two, &text); },
         {"one", "two", t}},
        {"", "GetDocumentation", [=, this] { return documentation->GetDocumentation(one, &text); }, {"one", t}},
        {"IDtmActiveXInformation::GetActiveXGuid",
         "GetActiveXGuid",
         [=, this] { return activeX->GetActiveXGuid(one, &text); },
         {"one", t}},
        {"IDtmActiveXInformation::GetActiveXProgId",
         "GetActiveXProgId",
         [=, this] { return activeX->GetActiveXProgId(one, &text); },
         {"one", t}},
        // Parameters, upload and download
        {"IDtmParameter::GetParameters",
         "GetParameters",
         [=, this] { return parameter->GetParameters(one, &text); },
         {"one", t}},
        {"IDtmParameter::SetParameters",
         "SetParameters",
         [=, this] { return parameter->SetParameters(one, two, &flag); },
         {"one", "two", f}},
        {"IDtmOnlineParameter::CancelAction",
         "CancelAction",
         [=, this] { return onlineParameter->CancelAction(one, &flag); },
         {"one", f}},
        {"IDtmOnlineParameter::DownloadRequest",
         "DownloadRequest",
         [=, this] { return onlineParameter->DownloadRequest(one, two, &flag); },
         {"one", "two", f}},
        {"IDtmOnlineParameter::UploadRequest",
         "UploadRequest",
         [=, this] { return onlineParameter->UploadRequest(one, two, &flag); },
         {"one", "two", f}},
        // Communication answers, channels
        {"IFdtCommunicationEvents::OnAbort", "OnAbort", [=, this] { return events->OnAbort(one); }, {"one"}},
        {"IFdtCommunicationEvents::OnConnectResponse",
         "OnConnectResponse",
         [=, this] { return events->OnConnectResponse(one, two); },
         {"one", "two"}},
        {"IFdtCommunicationEvents::OnDisconnectResponse",
         "OnDisconnectResponse",
         [=, this] { return events->OnDisconnectResponse(one, two); },
         {"one", "two"}},
        {"IFdtCommunicationEvents::OnTransactionResponse",
         "OnTransactionResponse",
         [=, this] { return events->OnTransactionResponse(one, two); },
         {"one", "two"}},
        {"IFdtCommunicationEvents::OnConnectResponse2",
         "OnConnectResponse2",
         [=, this] { return events2->OnConnectResponse2(one, two, three); },
         {"one", "two", "three"}},
        {"", "GetChannels", [=, this] { return channel->GetChannels(As<IFdtChannelCollection**>()); }, {p}},
        // Diagnosis
        {"IDtmOnlineDiagnosis::Compare", "Compare(online)", [=, this] { return onlineDiagnosis->Compare(&text); }, {t}},
        {"IDtmOnlineDiagnosis::GetDeviceStatus",
         "GetDeviceStatus",
         [=, this] { return onlineDiagnosis->GetDeviceStatus(&text); },
         {t}},
        {"IDtmDiagnosis::Verify", "Verify", [=, this] { return diagnosis->Verify(&flag); }, {f}},
        {"IDtmDiagnosis::InitCompare",
         "InitCompare",
         [=, this] { return diagnosis->InitCompare(one, &flag); },
         {"one", f}},
        {"IDtmDiagnosis::Compare", "Compare(diagnosis)", [=, this] { return diagnosis->Compare(&flag); }, {f}},
        {"IDtmDiagnosis::ReleaseCompare",
         "ReleaseCompare",
         [=, this] { return diagnosis->ReleaseCompare(&flag); },
         {f}},
        // Frame events
        {"IFdtEvents::OnChildParameterChanged",
         "OnChildParameterChanged",
         [=, this] { return fdtEvents->OnChildParameterChanged(one); },
         {}},
        {"IFdtEvents::OnParameterChanged",
         "OnParameterChanged",
         [=, this] { return fdtEvents->OnParameterChanged(one, two); },
         {"one", "two"}},
        {"IFdtEvents::OnLockDataSet",
         "OnLockDataSet",
         [=, this] { return fdtEvents->OnLockDataSet(one, two); },
         {"one", "two"}},
        {"IFdtEvents::OnUnlockDataSet",
         "OnUnlockDataSet",
         [=, this] { return fdtEvents->OnUnlockDataSet(one, two, &flag); },
         {"one", "two", f}},
        // Single-device data access (three of them under the single-instance name)
        {"IDtmSingleDeviceDataAccess::CancelRequest",
         "CancelRequest",
         [=, this] { return singleDevice->CancelRequest(one, &flag); },
         {"one", f}},
        {"IDtmSingleInstanceDataAccess::ItemListRequest",
         "ItemListRequest",
         [=, this] { return singleDevice->ItemListRequest(one); },
         {"one"}},
        {"IDtmSingleInstanceDataAccess::ReadRequest",
         "ReadRequest",
         [=, this] { return singleDevice->ReadRequest(one, two); },
         {"one", "two"}},
        {"IDtmSingleInstanceDataAccess::DtmWriteRequest",
         "WriteRequest",
         [=, this] { return singleDevice->WriteRequest(one, two); },
         {"one", "two"}},
        // Persistence
        {"IPersistPropertyBag::InitNew", "InitNew(persist)", [=, this] { return bag->InitNew(); }, {}},
        {"IPersistPropertyBag::InitNew", "InitNew(persist)", [=, this] { return stream->InitNew(); }, {}},
        {"IPersistPropertyBag::Load",
         "Load(bag)",
         [=, this] { return bag->Load(As<IPropertyBag*>(), As<IErrorLog*>()); },
         {p, p}},
        {"IPersistPropertyBag::Save",
         "Save(bag)",
         [=, this] { return bag->Save(As<IPropertyBag*>(), TRUE, TRUE); },
         {p}},
        {"IPersistStreamInit::IsDirty", "IsDirty", [=, this] { return stream->IsDirty(); }, {}},
        {"IPersistStreamInit::Load", "Load(stream)", [=, this] { return stream->Load(As<IStream*>()); }, {p}},
        {"IPersistStreamInit::Save", "Save(stream)", [=, this] { return stream->Save(As<IStream*>(), TRUE); }, {p}},
        {"IPersistStreamInit::GetSizeMax",
         "GetSizeMax",
         [=, this] { return stream->GetSizeMax(As<ULARGE_INTEGER*>()); },
         {p}},
        // IGenericDtm
        {"", "GetFrameApplication", [=, this] { return generic->GetFrameApplication(&unknown); }, {u}},
        {"", "OpenActiveXControl", [=, this] { return generic->OpenActiveXControl(7); }, {"7"}},
        {"", "OpenDialogActiveXControl", [=, this] { return generic->OpenDialogActiveXControl(7); }, {"7"}},
        {"", "CloseActiveXByInvokeID", [=, this] { return generic->CloseActiveXByInvokeID(one); }, {"one"}},
        {"", "RegisterActiveX", [=, this] { return generic->RegisterActiveX(As<IDispatch*>(), one); }, {p, "one"}},
        {"", "CloseActiveX", [=, this] { return generic->CloseActiveX(As<IDtmContainerControl*>()); }, {p}},
        {"", "ReleaseActiveX", [=, this] { return generic->ReleaseActiveX(one); }, {"one"}},
        {"", "CloseAllActiveXControls", [=, this] { return generic->CloseAllActiveXControls(); }, {}},
        {"",
         "DtmFunctionCall",
         [=, this] { return generic->DtmFunctionCall(one, two, three); },
         {"one", "two", "three"}},
        {"", "Validate", [=, this] { return generic->Validate(one, value, &text, &flag); }, {"one", "vt 3 77", t, f}},
        {"", "GetSystemTag", [=, this] { return generic->GetSystemTag(&text); }, {t}},
        {"", "GetCommunicationDtm", [=, this] { return generic->GetCommunicationDtm(&unknown); }, {u}},
        {"", "GetDtmInstanceManager", [=, this] { return generic->GetDtmInstanceManager(&unknown); }, {u}},
        {"", "GetCommunicationReference", [=, this] { return generic->GetCommunicationReference(&text); }, {t}},
        {"", "GetAppPath", [=, this] { return generic->GetAppPath(&text); }, {t}},
        {"", "GetAppDataPath", [=, this] { return generic->GetAppDataPath(&text); }, {t}},
        {"",
         "GetFileContentAsBSTR",
         [=, this] { return generic->GetFileContentAsBSTR(one, &text, VARIANT_TRUE); },
         {"one", t, "-1"}},
        {"", "SaveRequest", [=, this] { return generic->SaveRequest(&flag); }, {f}},
        {"", "Parse", [=, this] { return generic->Parse(one, two, As<IXmlObject**>()); }, {"one", "two", p}},
        {"", "ReadAsync", [=, this] { return generic->ReadAsync(array, one, two); }, {a, "one", "two"}},
        {"", "ReadSync", [=, this] { return generic->ReadSync(array, &arrayOut, &status); }, {a, ao, s}},
        {"", "WriteSync", [=, this] { return generic->WriteSync(array, &arrayOut, &status); }, {a, ao, s}},
        {"", "ReadOffLineItems", [=, this] { return generic->ReadOffLineItems(array, &arrayOut); }, {a, ao}},
        {"", "WriteOffLineItems", [=, this] { return generic->WriteOffLineItems(array, &arrayOut); }, {a, ao}},
        {"", "GetModifiedOffLineItems", [=, this] { return generic->GetModifiedOffLineItems(&arrayOut); }, {ao}},
        {"", "SetOffLineFile", [=, this] { return generic->SetOffLineFile(one); }, {"one"}},
        {"",
         "GetDtmContainerControl",
         [=, this] { return generic->GetDtmContainerControl(one, As<IDtmContainerControl**>()); },
         {"one", p}},
        {"", "GetUserLevel", [=, this] { return generic->GetUserLevel(&text); }, {t}},
        {"",
         "UploadFinished",
         [=, this] { return generic->UploadFinished(one, 0x80000027); },
         {"one", std::to_string(static_cast<LONG>(0x80000027))}},
        {"", "SetAllDataLoaded", [=, this] { return generic->SetAllDataLoaded(one, VARIANT_TRUE); }, {"one", "-1"}},
        {"", "DeviceValidityCallBack", [=, this] { return generic->DeviceValidityCallBack(array, 1); }, {a, "1"}},
        {"", "NotifyModule", [=, this] { return generic->NotifyModule(1, 2, 3); }, {"1", "2", "3"}},
        {"", "NotifyPage", [=, this] { return generic->NotifyPage(1, 2, one, 3); }, {"1", "2", "one", "3"}},
        {"IGenericDtm::GetApplicationData",
         "HandleGetApplicationData",
         [=, this] { return generic->GetApplicationData(one, &value, &flag); },
         {"one", v, f}},
        {"IGenericDtm::SetApplicationData",
         "HandleSetApplicationData",
         [=, this] { return generic->SetApplicationData(one, value, &flag); },
         {"one", "vt 3 77", f}},
        {"",
         "HandleGetChannelData",
         [=, this] { return generic->GetChannelData(one, two, three, &text); },
         {"one", "two", "three", t}},
        {"",
         "HandleSetChannelData",
         [=, this] { return generic->SetChannelData(one, two, three, four, &flag); },
         {"one", "two", "three", "four", f}},
        {"", "GetMenuItem", [=, this] { return generic->GetMenuItem(one, &value); }, {"one", v}},
        {"", "RefreshItems", [=, this] { return generic->RefreshItems(array); }, {a}},
        {"", "UserDialog", [=, this] { return generic->UserDialog(one, &text); }, {"one", t}},
        {"",
         "ShowUserDialog",
         [=, this] { return generic->ShowUserDialog(one, two, three, four, five, &text); },
         {"one", "two", "three", "four", "five", t}},
        {"",
         "GetDtmDataExchangeCallback",
         [=, this] { return generic->GetDtmDataExchangeCallback(one, As<IDtmDataExchange**>()); },
         {"one", p}},
        {"",
         "ReadSyncWithoutMessage",
         [=, this] { return generic->ReadSyncWithoutMessage(array, &arrayOut, &status); },
         {a, ao, s}},
        {"", "GetString", [=, this] { return generic->GetString(one, &text); }, {"one", t}},
        {"", "Fatal", [=, this] { return generic->Fatal(one, two); }, {"one", "two"}},
        {"", "Error", [=, this] { return generic->Error(one, two); }, {"one", "two"}},
        {"", "Debug", [=, this] { return generic->Debug(one, two); }, {"one", "two"}},
        {"", "GetElementXml", [=, this] { return generic->GetElementXml(one, two, &text); }, {"one", "two", t}},
        {"", "GetSectionXml", [=, this] { return generic->GetSectionXml(one, &text); }, {"one", t}},
        {"", "GetUseCaseNameByID", [=, this] { return generic->GetUseCaseNameByID(one, &text); }, {"one", t}},
        {"", "NotifyPreparedToRelease", [=, this] { return generic->NotifyPreparedToRelease(); }, {}},
        {"", "EvaluateExpression", [=, this] { return generic->EvaluateExpression(one, &flag); }, {"one", f}},
        {"",
         "GetProtocolErrorDescription",
         [=, this] { return generic->GetProtocolErrorDescription(64, &text); },
         {"64", t}},
        // IGenericDtm1, IGenericDtm2
        {"",
         "ReadDataFromCache",
         [=, this] { return generic1->ReadDataFromCache(array, &arrayOut, &status); },
         {a, ao, s}},
        {"",
         "RemoveRequestFromQueueByRequestID",
         [=, this] { return generic2->RemoveRequestFromQueueByRequestID(one); },
         {"one"}},
        {"", "ReportErrorMessageToFrame", [=, this] { return generic2->ReportErrorMessageToFrame(one); }, {"one"}},
        {"", "FdtDeviceTypeSupported", [=, this] { return generic2->FdtDeviceTypeSupported(one, &flag); }, {"one", f}},
        {"", "IsLanguageSupported", [=, this] { return generic2->IsLanguageSupported(1033, &flag); }, {"1033", f}},
        {"", "WriteAsync2", [=, this] { return generic2->WriteAsync2(array, one, two, 5); }, {a, "one", "two", "5"}},
        {"", "ReadAsync2", [=, this] { return generic2->ReadAsync2(array, one, two, 5); }, {a, "one", "two", "5"}},
        // Audit trail, record information, own read results
        {"", "StartAuditSequence", [=, this] { return audit->StartAuditSequence(&flag); }, {f}},
        {"", "EndAuditSequence", [=, this] { return audit->EndAuditSequence(&flag); }, {f}},
        {"", "AuditTrailEvent", [=, this] { return audit->AuditTrailEvent(one); }, {"one"}},
        {"", "GetRecordInfo", [=, this] { return typeInfo->GetRecordInfo(one, As<IRecordInfo**>()); }, {"one", p}},
        {"", "HandleOwnReadResults", [=, this] { return exchange->ReadAsyncCallback(array, one, 9); }, {a, "one", "9"}},
        // IGenericDtmExternal
        {"DtmImpl::GetFunctionCallDocument",
         "GetFunctionCallDocument",
         [=, this] { return external->GetFunctionCallDocument(4, &text); },
         {"4", t}},
        {"DtmImpl::GetMeta", "GetMeta", [=, this] { return external->GetMeta(4, &text); }, {"4", t}},
        {"DtmImpl::RegisterMethodHost",
         "RegisterMethodHost",
         [=, this] { return external->RegisterMethodHost(As<IUnknown*>(), one, 4); },
         {p, "one", "4"}},
        {"DtmImpl::UnRegisterMethodHost",
         "UnRegisterMethodHost",
         [=, this] { return external->UnRegisterMethodHost(one); },
         {"one"}},
        {"DtmImpl::GetMethodHostByFunctionId",
         "GetMethodHostByInvokeId",
         [=, this] { return external->GetMethodHostByFunctionId(4, &unknown); },
         {"4", u}},
        {"DtmImpl::IsPrivateDialogEnabled",
         "IsPrivateDialogEnabled",
         [=, this] { return external->IsPrivateDialogEnabled(&flag); },
         {f}},
    };
}

// Runs each row by itself and checks four things: the result, that exactly one operation was
// reached, which one with what arguments, and the log lines.
TEST_F(DtmImplForwarding, EveryMethodReachesItsOperationWithItsArgumentsAndTrace)
{
    // Stops the test here when no object was made, since building the table would call
    // QueryInterface on it.
    ASSERT_TRUE(object);
    // Every business object sets the switch from its settings; these have none.
    SetFunctionLogEnabled(true);
    // Kept for the whole loop, as the rows hold the interface references that the calls go
    // through.
    const std::vector<Forwarding> table = Table();
    for (const Forwarding& row : table) {
        // Names the row in each failure message. The trace is part of it because InitNew(persist)
        // has two rows, one per persistence interface.
        SCOPED_TRACE(row.operation + std::string(" ") + row.trace);
        // Without this the calls of earlier rows would add up, and the check for exactly one call
        // would fail from the second row on.
        dtm.calls.clear();
        // Made anew for each row and before the call, so it holds the lines of this call and no
        // others.
        wren::test::LogCapture capture;
        // The value is a success code unlike S_OK, so a method that reaches its operation but
        // answers S_OK by itself is caught.
        EXPECT_HR(kPassedThrough, row.call());
        // An ASSERT, as the next two checks read calls[0], which must not be touched when nothing
        // was recorded.
        ASSERT_EQ(dtm.calls.size(), 1u);
        EXPECT_EQ(dtm.calls[0].name, row.operation);
        EXPECT_EQ(dtm.calls[0].args, row.args);
        const std::string trace = row.trace;
        // For "IDtm::Config" the lines are "IDtm::Config Entering " and "IDtm::Config Leaving ",
        // each with its trailing space. The whole list is compared, so an extra line, a swapped
        // pair or any line from an untraced method fails.
        const std::vector<std::string> lines =
            trace.empty() ? std::vector<std::string>{}
                          : std::vector<std::string>{trace + " Entering ", trace + " Leaving "};
        EXPECT_EQ(capture.Messages(), lines);
    }
}

// An exception inside an operation becomes a failure at the interface, logged once, for the
// traced and the untraced methods alike.
TEST_F(DtmImplForwarding, ExceptionsOfAnOperationBecomeFailureResults)
{
    // A kind of exception and the HRESULT that the caller has to see for it.
    struct Case {
        const char* what;
        std::function<void()> thrower;
        HRESULT expected;
    };
    // A _com_error keeps its own HRESULT; the others map to fixed codes. The order of the handlers
    // matters for the second case: std::bad_alloc is also a std::exception, so a handler for
    // std::exception placed first would give E_FAIL instead of E_OUTOFMEMORY. The thrown int
    // stands for whatever no typed handler takes.
    const Case cases[] = {
        {"COM error", [] { throw _com_error(E_ACCESSDENIED); }, E_ACCESSDENIED},
        {"out of memory", [] { throw std::bad_alloc(); }, E_OUTOFMEMORY},
        {"standard exception", [] { throw std::runtime_error("Read Failed"); }, E_FAIL},
        {"anything else", [] { throw 42; }, E_UNEXPECTED},
    };
    // Serves all the cases. Fetching the interfaces runs no operation of the recorder, and the
    // rows can be called again and again.
    const std::vector<Forwarding> table = Table();
    for (const Case& c : cases) {
        // Set on the recorder, so the exception starts below the interface layer, where a real
        // operation would throw it.
        dtm.inside = c.thrower;
        for (const Forwarding& row : table) {
            SCOPED_TRACE(std::string(c.what) + " in " + row.operation);
            // Captured at error level, so that the count below is about the entry for the failure
            // and not about the Entering and Leaving lines of the traced methods.
            wren::test::LogCapture capture(log4cxx::Level::getError());
            EXPECT_HR(c.expected, row.call());
            // The count is exact: a failure that is not logged is caught, and so is one logged at
            // two levels on its way out.
            EXPECT_EQ(capture.Messages().size(), 1u);
        }
    }
    // Takes the hook out again before the test ends, so that nothing run after the loop can throw
    // from it.
    dtm.inside = nullptr;
}

// --- The interface map ------------------------------------------------------------------------

TEST(DtmImplInterfaces, AnswersTheInterfacesOfItsMapAndNoOther)
{
    auto object = MakeComObject<RecordingBusinessObject>();
    ASSERT_TRUE(object);
    // COM identity is the pointer given for IUnknown, so this one is the yardstick for the
    // interfaces checked in the loop.
    CComPtr<IUnknown> identity;
    ASSERT_OK(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)));
    CComPtr<IDtm> dtm;
    ASSERT_OK(object->QueryInterface(IID_IDtm, reinterpret_cast<void**>(&dtm)));
    EXPECT_EQ(identity.p, static_cast<IUnknown*>(dtm.p)) << "IUnknown is the IDtm pointer";
    // Each dual interface here derives from IDispatch, so a plain query for IDispatch has to
    // settle on one of them. It settles on IDtm; late binding to another interface must therefore
    // ask for that interface by its id.
    CComPtr<IDispatch> dispatch;
    ASSERT_OK(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)));
    EXPECT_EQ(static_cast<IUnknown*>(dispatch.p), static_cast<IUnknown*>(dtm.p)) << "IDispatch is the IDtm pointer";
    // For each listed interface the way there, the way back to IUnknown and the static
    // AnswersInterface are checked together, so that the map and the static answer cannot drift
    // apart.
    for (const IID* iid : wren::test::kBusinessObjectInterfaces) {
        SCOPED_TRACE(GuidToString(*iid).c_str());
        // Holds whichever interface was asked for. An IUnknown pointer will do, since each COM
        // interface starts with the IUnknown methods.
        CComPtr<IUnknown> itf;
        EXPECT_OK(object->QueryInterface(*iid, reinterpret_cast<void**>(&itf)));
        ASSERT_TRUE(itf);
        CComPtr<IUnknown> back;
        EXPECT_OK(itf->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&back)));
        EXPECT_EQ(back.p, identity.p) << "one identity";
        EXPECT_TRUE(RecordingBusinessObject::AnswersInterface(*iid));
    }
    // Ids that must be refused. IPersist is the base of both persistence interfaces the object
    // does offer, yet it is not answered under its own id. An interface added to the map on
    // purpose would have to leave this list.
    for (const IID* iid : {&IID_IPersist, &IID_IPersistStream, &IID_IDtmBO, &IID_IDtmActiveXControl, &IID_IFdtContainer,
                           &IID_IXmlObject}) {
        SCOPED_TRACE(GuidToString(*iid).c_str());
        // Filled with its own address so that it is not null beforehand. The check for null
        // further down thus proves that the failed query cleared the pointer, as COM requires.
        void* itf = &itf;
        EXPECT_HR(E_NOINTERFACE, object->QueryInterface(*iid, &itf));
        EXPECT_EQ(itf, nullptr);
        EXPECT_FALSE(RecordingBusinessObject::AnswersInterface(*iid));
    }
}

// --- The methods that answer themselves ----------------------------------------------------

class DtmImplOwnAnswers : public DtmImplForwarding {};

// The reads and writes succeed without doing anything, and the item list is a fixed document. The
// recorder stays empty, which shows that these methods do not go down to the device DTM.
TEST_F(DtmImplOwnAnswers, SingleInstanceDataAccessOffersNoItems)
{
    auto access = Itf<IDtmSingleInstanceDataAccess>();
    CComBSTR list;
    EXPECT_OK(access->GetItemList(&list));
    // Compared character by character, the two spaces inside the empty DtmItemInfoList included,
    // so any change to the fixed text shows here.
    EXPECT_EQ(list.str(),
              L"<?xml version='1.0'?><FDT xmlns='x-schema:DTMItemListSchema.xml' "
              L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'> <DtmItemInfoList>  </DtmItemInfoList></FDT>");
    // Borrows the string of one, which stays its owner. Being non-null, the pointer would differ
    // afterwards if the method had stored a result in it; a null start could not tell an untouched
    // pointer from one set to null.
    BSTR untouched = one;
    EXPECT_OK(access->Read(two, &untouched));
    EXPECT_EQ(untouched, one.m_str) << "nothing written";
    EXPECT_OK(access->Write(two, &untouched));
    EXPECT_EQ(untouched, one.m_str);
    // Null pointers for both parameters are accepted with success as well, which fits a method
    // that uses neither.
    EXPECT_OK(access->Read(nullptr, nullptr));
    EXPECT_TRUE(dtm.calls.empty());
}

// Both interfaces inherit GetClassID from IPersist and have to give the same id, the one named in
// the template arguments of the business object.
TEST_F(DtmImplOwnAnswers, BothPersistenceInterfacesGiveTheClassId)
{
    CLSID classId{};
    EXPECT_OK(Itf<IPersistPropertyBag>()->GetClassID(&classId));
    EXPECT_EQ(classId, CLSID_RecordingBusinessObject);
    // Cleared in between, or the second check would pass on the value left by the first.
    classId = CLSID_NULL;
    EXPECT_OK(Itf<IPersistStreamInit>()->GetClassID(&classId));
    EXPECT_EQ(classId, CLSID_RecordingBusinessObject);
    // A null out-parameter is answered with E_POINTER and not written through.
    EXPECT_HR(E_POINTER, Itf<IPersistStreamInit>()->GetClassID(nullptr));
}

// Two methods that take their arguments and pass nothing on.
TEST_F(DtmImplOwnAnswers, InfoIsAcceptedAndLeavesNoLogWriteResultsAreNotTaken)
{
    // Captures at the lowest level, so that even a debug entry from Info would be seen.
    wren::test::LogCapture capture(log4cxx::Level::getAll());
    EXPECT_OK(Itf<IGenericDtm>()->Info(one, two));
    EXPECT_TRUE(capture.Messages().empty());
    // S_FALSE is still a success code: the caller is told that the results were not taken, without
    // an error. The read callback of the same interface differs and hands its results to
    // HandleOwnReadResults.
    EXPECT_HR(S_FALSE, Itf<IDtmDataExchange>()->WriteAsyncCallback(array, one, 0));
    EXPECT_TRUE(dtm.calls.empty());
}

// The recorder starts without a handler, so all three lock methods have to cope with a null from
// GetDataSetHandler. They succeed and report VARIANT_FALSE.
TEST_F(DtmImplOwnAnswers, DataSetLockAnswersFalseWithoutAHandler)
{
    auto generic2 = Itf<IGenericDtm2>();
    // The three methods share one signature, so a pointer to member can walk through them.
    for (auto method : {&IGenericDtm2::LockDataSet, &IGenericDtm2::UnlockDataSet, &IGenericDtm2::IsDataSetLocked}) {
        // Starts as VARIANT_TRUE, so the answer VARIANT_FALSE has to come from the method.
        VARIANT_BOOL answer = VARIANT_TRUE;
        // Uses the raw pointer because ->* is applied to a plain pointer; the arrow operator of
        // the smart pointer does not cover it.
        EXPECT_OK((generic2.p->*method)(&answer));
        EXPECT_EQ(answer, VARIANT_FALSE);
    }
}

// Runs one handler through its states: free, locked by this DTM, free again, and locked by another
// user. The recording frame shows when the handler really asks for the lock.
TEST_F(DtmImplOwnAnswers, DataSetLockFollowsTheHandlerAndIsNotOursWhileAnotherUserHoldsIt)
{
    CComPtr<wren::test::FakeFrame> frame = wren::test::FakeFrame::Create();
    CComPtr<IGlobalInterfaceTable> table;
    ASSERT_OK(GetGlobalInterfaceTable(&table));
    DWORD cookie = 0;
    // The handler is given the table and a cookie instead of a frame pointer. The cast selects the
    // interface that matches the id. The table holds a reference to the frame until the cookie is
    // revoked.
    ASSERT_OK(table->RegisterInterfaceInGlobal(static_cast<IFdtContainer*>(frame.p), IID_IFdtContainer, &cookie));
    CComBSTR systemTag(L"tag-1");
    // Takes the same system tag that the notification further down names, so that the lock of the
    // other user concerns this data set.
    dtm.dataSetHandler = std::make_unique<DataSetHandler>(table, cookie, nullptr, systemTag);
    auto generic2 = Itf<IGenericDtm2>();
    VARIANT_BOOL answer = VARIANT_FALSE;

    // A fresh handler holds no lock. The question alone does not take one, as the frame's count of
    // 1 after the next step confirms.
    EXPECT_OK(generic2->IsDataSetLocked(&answer));
    EXPECT_EQ(answer, VARIANT_FALSE);
    EXPECT_OK(generic2->LockDataSet(&answer));
    EXPECT_EQ(answer, VARIANT_TRUE);
    // One request to the frame for one lock taken. The same count is read again at the end to show
    // that no second request was made.
    EXPECT_EQ(frame->Recorder().Count(L"IFdtContainer::LockDataSet"), 1u);
    EXPECT_OK(generic2->IsDataSetLocked(&answer));
    EXPECT_EQ(answer, VARIANT_TRUE);
    EXPECT_OK(generic2->UnlockDataSet(&answer));
    // Here VARIANT_TRUE means that the unlocking worked and not that the data set is locked; the
    // query after it gives the lock state.
    EXPECT_EQ(answer, VARIANT_TRUE);
    EXPECT_OK(generic2->IsDataSetLocked(&answer));
    EXPECT_EQ(answer, VARIANT_FALSE);

    CComBSTR someone(L"someone");
    // Plays the frame's notification that another user has locked the data set. From here on the
    // handler knows of a lock that it does not hold itself.
    EXPECT_OK(dtm.dataSetHandler->OnLockDataSet(systemTag, someone));
    EXPECT_OK(generic2->IsDataSetLocked(&answer));
    EXPECT_EQ(answer, VARIANT_FALSE) << "locked, but not by this DTM";
    // The call succeeds as a call; the refusal is in the answer. A caller has to read both the
    // HRESULT and the VARIANT_BOOL.
    EXPECT_OK(generic2->LockDataSet(&answer));
    EXPECT_EQ(answer, VARIANT_FALSE);
    EXPECT_EQ(frame->Recorder().Count(L"IFdtContainer::LockDataSet"), 1u) << "the frame is not asked";

    // Dropped before the cookie is revoked, as the handler was built on that cookie and may not be
    // left holding one that no longer leads to the frame.
    dtm.dataSetHandler.reset();
    EXPECT_OK(table->RevokeInterfaceFromGlobal(cookie));
}

}  // namespace

// --- Late binding ----------------------------------------------------------------------------

// The members of each dual interface in the order of the interface: the n-th answers at DISPID n.
struct DualInterface {
    // Points at the global id constant, which outlives the table.
    const IID* iid;
    // The names as the interface has them, not as the operations are called: GetApplicationData,
    // for example, and not HandleGetApplicationData. Methods that answer by themselves, such as
    // Info and LockDataSet, are members too and count in the numbering.
    std::vector<const wchar_t*> members;
};
// The position is the contract: InitNew stands second under IDtm and so has DISPID 2, and Validate
// stands tenth under IGenericDtm and so has DISPID 10. Callers can hold on to these numbers, so a
// name put in the middle would move all that follow it. The tests of bad calls also use the
// numbers 9 and 10 directly.
const DualInterface kDualInterfaces[] = {
    {&IID_IDtm,
     {L"Environment", L"InitNew", L"Config", L"SetCommunication", L"PrepareToRelease", L"PrepareToReleaseCommunication",
      L"ReleaseCommunication", L"PrepareToDelete", L"SetLanguage", L"GetFunctions", L"InvokeFunctionRequest",
      L"PrivateDialogEnabled"}},
    {&IID_IDtmInformation, {L"GetInformation"}},
    {&IID_IDtmDocumentation, {L"GetDocumentation"}},
    {&IID_IDtmActiveXInformation, {L"GetActiveXGuid", L"GetActiveXProgId"}},
    {&IID_IDtmParameter, {L"GetParameters", L"SetParameters"}},
    {&IID_IFdtCommunicationEvents,
     {L"OnAbort", L"OnConnectResponse", L"OnDisconnectResponse", L"OnTransactionResponse"}},
    {&IID_IDtmOnlineDiagnosis, {L"Compare", L"GetDeviceStatus"}},
    {&IID_IFdtEvents, {L"OnChildParameterChanged", L"OnParameterChanged", L"OnLockDataSet", L"OnUnlockDataSet"}},
    {&IID_IDtmChannel, {L"GetChannels"}},
    {&IID_IGenericDtm,
     {L"GetFrameApplication",
      L"OpenActiveXControl",
      L"OpenDialogActiveXControl",
      L"CloseActiveXByInvokeID",
      L"RegisterActiveX",
      L"CloseActiveX",
      L"ReleaseActiveX",
      L"CloseAllActiveXControls",
      L"DtmFunctionCall",
      L"Validate",
      L"GetSystemTag",
      L"GetCommunicationDtm",
      L"GetDtmInstanceManager",
      L"GetCommunicationReference",
      L"GetAppPath",
      L"GetAppDataPath",
      L"GetFileContentAsBSTR",
      L"SaveRequest",
      L"Parse",
      L"ReadAsync",
      L"ReadSync",
      L"WriteSync",
      L"ReadOffLineItems",
      L"WriteOffLineItems",
      L"GetModifiedOffLineItems",
      L"SetOffLineFile",
      L"GetDtmContainerControl",
      L"GetUserLevel",
      L"UploadFinished",
      L"SetAllDataLoaded",
      L"DeviceValidityCallBack",
      L"NotifyModule",
      L"NotifyPage",
      L"GetApplicationData",
      L"SetApplicationData",
      L"GetChannelData",
      L"SetChannelData",
      L"GetMenuItem",
      L"RefreshItems",
      L"UserDialog",
      L"ShowUserDialog",
      L"GetDtmDataExchangeCallback",
      L"ReadSyncWithoutMessage",
      L"GetString",
      L"Fatal",
      L"Error",
      L"Debug",
      L"Info",
      L"GetElementXml",
      L"GetSectionXml",
      L"GetUseCaseNameByID",
      L"NotifyPreparedToRelease",
      L"EvaluateExpression",
      L"GetProtocolErrorDescription"}},
    {&IID_IGenericDtm1, {L"ReadDataFromCache"}},
    {&IID_IGenericDtm2,
     {L"RemoveRequestFromQueueByRequestID", L"ReportErrorMessageToFrame", L"FdtDeviceTypeSupported",
      L"IsLanguageSupported", L"WriteAsync2", L"ReadAsync2", L"LockDataSet", L"UnlockDataSet", L"IsDataSetLocked"}},
    {&IID_IGenericAuditTrail, {L"StartAuditSequence", L"EndAuditSequence", L"AuditTrailEvent"}},
    {&IID_ITypeInfoProvider, {L"GetRecordInfo"}},
    {&IID_IDtmDataExchange, {L"ReadAsyncCallback", L"WriteAsyncCallback"}},
    {&IID_IDtm2, {L"Environment2", L"SetSystemGuiLabel"}},
    {&IID_IDtmInformation2, {L"GetDeviceIdentificationInformation"}},
    {&IID_IDtmDiagnosis, {L"Verify", L"InitCompare", L"Compare", L"ReleaseCompare"}},
    {&IID_IDtmSingleInstanceDataAccess, {L"GetItemList", L"Read", L"Write"}},
    {&IID_IFdtCommunicationEvents2, {L"OnConnectResponse2"}},
    {&IID_IDtmSingleDeviceDataAccess, {L"CancelRequest", L"ItemListRequest", L"ReadRequest", L"WriteRequest"}},
    {&IID_IDtmOnlineParameter, {L"CancelAction", L"DownloadRequest", L"UploadRequest"}},
    {&IID_IGenericDtmExternal,
     {L"GetFunctionCallDocument", L"GetMeta", L"RegisterMethodHost", L"UnRegisterMethodHost",
      L"GetMethodHostByFunctionId", L"IsPrivateDialogEnabled"}},
};

// Calls the same object through IDispatch, as a script would. The recorder and the argument
// variables come from the forwarding fixture.
class DtmImplLateBinding : public DtmImplForwarding {
protected:
    // Asks for the interface by its own id and not for IDispatch, because a query for IDispatch
    // gives the members of IDtm whichever interface is meant. After a failed query the driver is
    // empty, which the caller can test for.
    CComDispatchDriver Through(const IID& iid)
    {
        CComPtr<IUnknown> itf;
        EXPECT_OK(object->QueryInterface(iid, reinterpret_cast<void**>(&itf)));
        // A dual interface is its own IDispatch.
        return CComDispatchDriver(reinterpret_cast<IDispatch*>(itf.p));
    }
    // The text the recorder makes of an address, used to show that an operation received the
    // caller's own variable.
    static std::string At(const void* pointer) { return Text(pointer); }
};

// Each member is found by name on its own interface and answers Invoke at its DISPID: with its
// parameters missing it says so, it is never an unknown member.
TEST_F(DtmImplLateBinding, EveryDualInterfaceAnswersEachOfItsMembersByNameAndDispid)
{
    // Collects the ids covered by the list for the reverse check at the end. They are kept as text
    // because a GUID has no ordering that a std::set could use.
    std::set<std::string> listed;
    for (const DualInterface& dual : kDualInterfaces) {
        listed.insert(Text(::GuidToString(*dual.iid).c_str()));
        SCOPED_TRACE(Text(::GuidToString(*dual.iid).c_str()));
        CComDispatchDriver driver = Through(*dual.iid);
        ASSERT_TRUE(driver);
        // Starts at a value other than zero, so that the zero must have been written by the call.
        UINT count = 7;
        EXPECT_OK(driver->GetTypeInfoCount(&count));
        EXPECT_EQ(count, 0u) << "no type information";
        for (size_t i = 0; i < dual.members.size(); ++i) {
            SCOPED_TRACE(Text(dual.members[i]));
            DISPID id = DISPID_UNKNOWN;
            EXPECT_OK(driver.GetIDOfName(dual.members[i], &id));
            // The list counts from 0 and the DISPIDs from 1, so the first member answers at 1.
            EXPECT_EQ(id, static_cast<DISPID>(i + 1));
            CComVariant result;
            // Checks just that the number is known. A member that needs arguments refuses the
            // empty call with another error, while one like CloseAllActiveXControls runs and
            // reaches the recorder.
            EXPECT_NE(driver.Invoke0(id, &result), DISP_E_MEMBERNOTFOUND);
        }
        // One past the last member: 13 for IDtm with its twelve. It has to be unknown, so a member
        // added to the interface but not to the list is found here.
        DISPID beyond = static_cast<DISPID>(dual.members.size() + 1);
        EXPECT_HR(DISP_E_MEMBERNOTFOUND, driver.Invoke0(beyond));
    }
    // The other direction: each interface the object answers must have its members in the list, or
    // the loop above would pass over it without notice.
    for (const IID* iid : wren::test::kBusinessObjectInterfaces) {
        // These two are plain COM interfaces without IDispatch, so they have no names or DISPIDs
        // to check.
        if (*iid == IID_IPersistPropertyBag || *iid == IID_IPersistStreamInit) continue;
        EXPECT_TRUE(listed.count(Text(::GuidToString(*iid).c_str()))) << "a dual interface without its members listed";
    }
}

// One table per interface: a name of another interface is unknown, and the same name reaches the
// operation of the interface it was asked through.
TEST_F(DtmImplLateBinding, MembersAreTheInterfacesOwn)
{
    DISPID id = 0;
    // Both names exist on the object, each on the other interface, so a single table shared by all
    // interfaces would wrongly find them.
    EXPECT_HR(DISP_E_UNKNOWNNAME, Through(IID_IDtmInformation).GetIDOfName(L"InitNew", &id));
    EXPECT_HR(DISP_E_UNKNOWNNAME, Through(IID_IDtm).GetIDOfName(L"GetInformation", &id));

    CComVariant result;
    // Neither call passes an argument. The single parameter of each Compare is an out-parameter,
    // which arrives as the result of the call.
    EXPECT_HR(kPassedThrough, Through(IID_IDtmOnlineDiagnosis).InvokeN(L"Compare", {}, &result));
    EXPECT_HR(kPassedThrough, Through(IID_IDtmDiagnosis).InvokeN(L"Compare", {}, &result));
    ASSERT_EQ(dtm.calls.size(), 2u);
    // The same name has led to two operations, and the suffixes given by the recorder show which
    // call went where.
    EXPECT_EQ(dtm.calls[0].name, "Compare(online)");
    EXPECT_EQ(dtm.calls[1].name, "Compare(diagnosis)");

    // IDispatch itself is IDtm.
    CComDispatchDriver dispatch(static_cast<IUnknown*>(Itf<IDtm>().p));
    // Written in lower case on purpose: names are found without regard to case, as automation
    // callers expect. InitNew is the second member, so the answer is 2.
    EXPECT_OK(dispatch.GetIDOfName(L"initnew", &id));
    EXPECT_EQ(id, 2);
}

// Arguments reach the operation as the direct call gives them: texts and numbers converted, the
// last out-parameter as the call's result, the other out-parameters as the caller's references.
TEST_F(DtmImplLateBinding, ArgumentsAndResultsPassAsInTheDirectCall)
{
    CComVariant number(L"1031");  // converted to the parameter's type
    CComVariant deviceType(L"Wren");
    CComVariant result;
    // The text "1031" is converted to the LONG that SetLanguage takes, so the recorder shows the
    // same number as a direct call with 1031. The VARIANT_BOOL out-parameter is not passed; it
    // becomes the result.
    EXPECT_HR(kPassedThrough, Through(IID_IDtm).InvokeN(L"SetLanguage", {&number}, &result));
    EXPECT_HR(kPassedThrough, Through(IID_IDtm).InvokeN(L"InitNew", {&deviceType}, &result));
    // The recorder never writes to the flag, so the type comes from the interface layer, which
    // turns the out-parameter into a VT_BOOL result.
    EXPECT_EQ(result.vt, VT_BOOL);
    ASSERT_EQ(dtm.calls.size(), 2u);
    EXPECT_EQ(dtm.calls[0].args[0], "1031");
    EXPECT_EQ(dtm.calls[1].args[0], "Wren");
    // Starts the count anew, so that the indexes 0 and 1 below mean the next two calls.
    dtm.calls.clear();

    // Validate(item, value, out message, out accepted): the message through the caller's BSTR.
    BSTR message = nullptr;
    // A by-reference variant owns nothing: it carries the address of message, and the operation is
    // to get exactly that address. Hence a bare VARIANT with just its type and pointer set.
    VARIANT messageRef;
    messageRef.vt = VT_BYREF | VT_BSTR;
    messageRef.pbstrVal = &message;
    CComVariant item(L"tag"), value(7);
    // Three arguments for four parameters, in the order of the declaration. The last out-parameter
    // comes back through result, while an out-parameter before it has to be given as a reference.
    EXPECT_HR(kPassedThrough, Through(IID_IGenericDtm).InvokeN(L"Validate", {&item, &value, &messageRef}, &result));
    // GetApplicationData(key, in/out value, out found): the value is the caller's own VARIANT.
    VARIANT stored;
    // Gives the variant the type VT_EMPTY; a bare VARIANT holds no defined type until then.
    VariantInit(&stored);
    VARIANT storedRef;
    storedRef.vt = VT_BYREF | VT_VARIANT;
    storedRef.pvarVal = &stored;
    EXPECT_HR(kPassedThrough, Through(IID_IGenericDtm).InvokeN(L"GetApplicationData", {&item, &storedRef}, &result));
    ASSERT_EQ(dtm.calls.size(), 2u);
    EXPECT_EQ(dtm.calls[0].name, "Validate");
    // The address recorded is that of the caller's BSTR, so no temporary stands between the caller
    // and the operation.
    EXPECT_EQ(dtm.calls[0].args[2], At(&message));
    EXPECT_EQ(dtm.calls[1].name, "HandleGetApplicationData");
    // The address of the inner variant and not of storedRef: the reference is unwrapped before the
    // operation sees it, and a value stored there is the caller's own.
    EXPECT_EQ(dtm.calls[1].args[1], At(&stored));
}

// Bad calls are refused with the automation error that names them, and reach no operation.
TEST_F(DtmImplLateBinding, BadCallsAreRefusedAndReachNoOperation)
{
    CComVariant item(L"tag"), value(7), notAReference(L"text"), notANumber(L"seven");
    // A valid target for the reference below, so that the reference is wrong in its type alone.
    LONG wrongType = 0;
    VARIANT wrongRef;
    wrongRef.vt = VT_BYREF | VT_I4;
    wrongRef.plVal = &wrongType;
    CComVariant result;
    // One bad call. The arguments are listed in the order of the declaration; the loop turns them
    // round for Invoke.
    struct Case {
        const char* what;
        const IID* iid;
        DISPID member;
        std::vector<const VARIANT*> args;
        HRESULT expected;
        UINT argError;  // position as Invoke counts it (last argument 0); ~0u: not reported
    };
    // Members 10 and 9 are Validate and SetLanguage. Validate takes three arguments and has its
    // message last, which is position 0 when counted from the end, so a wrong message reports 0.
    // GetInformation takes no argument at all, as its out-parameter is the result, so a single one
    // is already too many. The errors about the count or the member concern no single argument and
    // report none.
    const Case cases[] = {
        {"a text for a by-reference text",
         &IID_IGenericDtm,
         10,
         {&item, &value, &notAReference},
         DISP_E_TYPEMISMATCH,
         0},
        {"a reference of another type", &IID_IGenericDtm, 10, {&item, &value, &wrongRef}, DISP_E_TYPEMISMATCH, 0},
        {"a text that is no number", &IID_IDtm, 9, {&notANumber}, DISP_E_TYPEMISMATCH, 0},
        {"too many arguments", &IID_IDtmInformation, 1, {&item}, DISP_E_BADPARAMCOUNT, ~0u},
        {"too few arguments", &IID_IGenericDtm, 10, {&item}, DISP_E_BADPARAMCOUNT, ~0u},
        {"an unknown DISPID", &IID_IGenericDtm, 0x60020000, {}, DISP_E_MEMBERNOTFOUND, ~0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dtm.calls.clear();
        std::vector<VARIANT> reversed;
        // Automation expects the arguments last to first. The structures are copied flat and never
        // cleared, so the strings inside stay owned by the CComVariants above and are freed once.
        for (auto it = c.args.rbegin(); it != c.args.rend(); ++it) reversed.push_back(**it);
        // The null pointer and the final 0 say that no argument is named. The data stay in the
        // vector, which must live until Invoke has returned.
        DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        // Holds a position that no call can report, so an unchanged value shows that Invoke named
        // no argument.
        UINT argError = ~0u;
        EXCEPINFO exception{};
        CComPtr<IUnknown> itf;
        ASSERT_OK(object->QueryInterface(*c.iid, reinterpret_cast<void**>(&itf)));
        // The same reading of a dual interface as in Through. Invoke is called directly here
        // because the test needs the position of the bad argument as well as the result.
        auto* dispatch = reinterpret_cast<IDispatch*>(itf.p);
        EXPECT_HR(c.expected,
                  dispatch->Invoke(c.member, IID_NULL, 0, DISPATCH_METHOD, &params, &result, &exception, &argError));
        EXPECT_EQ(argError, c.argError);
        // The arguments are checked and converted before the operation is called, so a refused
        // call leaves no trace in the recorder.
        EXPECT_TRUE(dtm.calls.empty());
    }
}
