/*
 * Supplies the doubles and fixtures for running a device business object in tests without a real
 * device. TestDeviceDtm overrides protocol hooks, ScriptedSource answers reads and writes from a
 * prepared table, and FakeGuiObject records what it is told. Tests steer the doubles by setting
 * members and can block a request at a gate to observe it midway. ConfiguredObject and
 * OnlineObject bring the object up in a fixed order: environment, InitNew, Config, then connect.
 * Teardown runs through ReleaseObject, which pumps messages until the transaction manager and the
 * object have reported their own destruction.
 */
#include "DeviceDtmTestSupport.h"

#include "DtmLib/config/DtmConfiguration.h"

#include "platform/loader/Loader.h"
#include "platform/registry/RegKey.h"
#include "platform/text/Utf8.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "testsupport/MainApartment.h"

// The frame calls the business object from its single-threaded apartment.
WREN_TEST_MAIN_APARTMENT(COINIT_APARTMENTTHREADED);

namespace wren::test {

namespace {

constexpr wchar_t kSettingsKey[] = L"SOFTWARE\\Pellimore\\DTMWrenRev1";

}  // namespace

// The manager keeps a reference to the caller's flag and sets it in its destructor, so the flag
// must outlive the manager. ReleaseObject waits on that flag. The one-millisecond timings keep
// tests from spending real time on idle polls and stop waits.
ProbeManager::ProbeManager(std::atomic<bool>& destroyed) : m_destroyed(destroyed)
{
    DtmLib::TransactionManagerTimings timings;
    timings.idlePollMs = 1;
    timings.stopWaitSliceMs = 1;
    SetTimings(timings);
}

ProbeManager::~ProbeManager() { m_destroyed = true; }

// The plain pointer is copied before release() empties the unique_ptr; with the two lines swapped,
// _Configuration would be null. After the call the argument no longer controls the configuration's
// lifetime.
void TestDeviceDtm::UseConfiguration(std::unique_ptr<DtmLib::DtmConfiguration> configuration)
{
    _Configuration = configuration.get();
    _DtmConfigurationHelper.SetConfiguration(configuration.release());
}

DtmLib::TransactionManager* TestDeviceDtm::CreateTransactionManager()
{
    // A null return lets a test run an object that has no manager. managerCreated stays false
    // then, so ReleaseObject does not wait for a destruction that cannot come.
    if (!createsManager) return nullptr;
    managerCreated = true;
    return new ProbeManager(managerDestroyed);
}

// --- ScriptedSource ---------------------------------------------------------------------------

ScriptedSource::ScriptedSource() : m_gate(CreateEventW(nullptr, TRUE, TRUE, nullptr)) {}

ScriptedSource::~ScriptedSource()
{
    if (m_gate != nullptr) CloseHandle(m_gate);
}

void ScriptedSource::SetAnswer(const std::wstring& name, const CComVariant& value, DtmLib::StatusCode status)
{
    std::lock_guard lock(m_lock);
    // A second answer for the same name replaces the first. The lock is the one Read holds while
    // it looks names up.
    m_answers[name] = {value, status};
}

// The gate is a manual-reset event that starts signalled, so requests pass freely until Hold.
// Release lets every waiting request through and leaves the gate open for later ones.
void ScriptedSource::Hold() { ResetEvent(m_gate); }

void ScriptedSource::Release() { SetEvent(m_gate); }

// Enter reads both members without taking the lock, so set them before a request can run.
void ScriptedSource::CallBackThrough(IGlobalInterfaceTable* table, DWORD cookie)
{
    m_table = table;
    m_cookie = cookie;
}

std::vector<std::wstring> ScriptedSource::Processed()
{
    std::lock_guard lock(m_lock);
    return m_processed;
}

void ScriptedSource::ForgetProcessed()
{
    std::lock_guard lock(m_lock);
    m_processed.clear();
    // clear() alone keeps the vector's capacity; this asks for the storage to be given back too.
    m_processed.shrink_to_fit();
}

// Common entry of the request overloads of Read and Write. The id is recorded before the gate, so
// a test can already see a request that is still being held. The lock is dropped before the wait;
// otherwise Processed() and SetAnswer would block for as long as the gate is closed.
void ScriptedSource::Enter(const DtmLib::Request& request)
{
    {
        std::lock_guard lock(m_lock);
        m_processed.push_back(request.GetRequestId());
    }
    // The zero-timeout check keeps holding false for requests that find the gate open, so a test
    // can wait for holding to know that one is really stopped. The wait that follows ends after 20
    // seconds at the latest, and the request then goes on as if released.
    if (WaitForSingleObject(m_gate, 0) != WAIT_OBJECT_0) {
        holding = true;
        (void)WaitForSingleObject(m_gate, 20000);
        holding = false;
    }
    // Fetches an interface pointer valid on the current thread and calls back into the object in
    // the middle of a request. If the object lives in another single-threaded apartment, the call
    // completes only while that apartment's thread pumps messages. The answer is dropped because
    // only the call itself matters.
    if (m_table) {
        CComPtr<IGenericDtm> dtm;
        if (SUCCEEDED(m_table->GetInterfaceFromGlobal(m_cookie, IID_IGenericDtm, reinterpret_cast<void**>(&dtm)))) {
            CComVariant value;
            VARIANT_BOOL found = VARIANT_FALSE;
            (void)dtm->GetApplicationData(CComBSTR(DtmLib::kDtmStateMachineKey), &value, &found);
        }
    }
}

// Only this overload passes the gate and records an id. A direct call with items and results is
// counted in reads but cannot be held.
DtmLib::StatusCode ScriptedSource::Read(DtmLib::DtmReadRequest* request)
{
    Enter(*request);
    const DtmLib::StatusCode status = Read(request->items, request->results);
    request->SetStatusCode(requestStatus.load());
    return status;
}

DtmLib::StatusCode ScriptedSource::Read(DtmLib::ItemCollection& items, DtmLib::ItemValueResultCollection& results)
{
    ++reads;
    std::lock_guard lock(m_lock);
    for (const DtmLib::Item& item : items) {
        const auto found = m_answers.find(item.name);
        // An unscripted name still gets a result of its own, so the results match the items one
        // for one. The overall status does not change: it is requestStatus, whatever the single
        // items report.
        if (found == m_answers.end()) {
            results.Add(DtmLib::ItemValueResult(item.name, DtmLib::kStatusItemNotInDataSet));
        } else {
            results.Add(DtmLib::ItemValueResult(item.name, found->second.first, found->second.second));
        }
    }
    return requestStatus.load();
}

DtmLib::StatusCode ScriptedSource::Write(DtmLib::DtmWriteRequest* request)
{
    Enter(*request);
    const DtmLib::StatusCode status = Write(request->values, request->results);
    request->SetStatusCode(status);
    return status;
}

// The values are not stored in the answer table, so a later read still returns what SetAnswer set.
// Each value's result carries the same status as the whole request.
DtmLib::StatusCode ScriptedSource::Write(DtmLib::ItemValueCollection& values, DtmLib::ItemResultCollection& results)
{
    ++writes;
    for (const DtmLib::ItemValue& value : values) {
        results.Add(DtmLib::ItemResult(value.name, DtmLib::StatusCode(requestStatus.load())));
    }
    return requestStatus.load();
}

// --- FakeGuiObject ------------------------------------------------------------------------------

STDMETHODIMP FakeGuiObject::Notify(int code)
{
    notified.push_back(code);
    // For this code the GUI reports unsaved edits through application data, and names a target if
    // one is set. Both calls finish before Notify returns, so the notifier can look at the outcome
    // straight afterwards.
    if (code == 333 && reportsDirtyTo != nullptr) {
        VARIANT_BOOL found = VARIANT_FALSE;
        (void)reportsDirtyTo->SetApplicationData(CComBSTR(L"SET_CHECK_IS_DIRTY"), CComVariant(true), &found);
        if (dirtyEditsTarget != nullptr) {
            (void)reportsDirtyTo->SetApplicationData(CComBSTR(L"SET_DIRTY_EDITS_TARGET"), CComVariant(dirtyEditsTarget),
                                                     &found);
        }
    }
    return S_OK;
}

namespace {

// Returns -1 for a missing array, which keeps it apart from an empty one. Bounds 0 to 2 give 3. If
// the bounds cannot be read, the starting values 0 and -1 give 0.
long ElementsOf(SAFEARRAY* array)
{
    if (array == nullptr) return -1;
    LONG lower = 0;
    LONG upper = -1;
    (void)SafeArrayGetLBound(array, 1, &lower);
    (void)SafeArrayGetUBound(array, 1, &upper);
    return upper - lower + 1;
}

}  // namespace

STDMETHODIMP FakeGuiObject::ReadAsyncCallback(SAFEARRAY* results, LPWSTR requestId, ULONG status)
{
    // A null id is recorded as an empty string. The thread id lets a test check which thread made
    // the delivery, and deliveryAnswer decides what the caller gets back.
    deliveries.push_back(
        {L"read", requestId != nullptr ? requestId : L"", status, ElementsOf(results), std::this_thread::get_id()});
    return deliveryAnswer;
}

STDMETHODIMP FakeGuiObject::WriteAsyncCallback(SAFEARRAY* results, LPWSTR requestId, ULONG status)
{
    deliveries.push_back(
        {L"write", requestId != nullptr ? requestId : L"", status, ElementsOf(results), std::this_thread::get_id()});
    return deliveryAnswer;
}

// --- TestDeviceDtm's protocol part ----------------------------------------------------------------

namespace {

// Empty text gives null, which is how a test scripts a protocol without a request. Otherwise the
// reference gained through QueryInterface passes to the caller, who has to release it.
IXmlObject* NewFixedDocument(const std::wstring& text)
{
    if (text.empty()) return nullptr;
    auto document = MakeComObject<FixedDocument>();
    document->text = text;
    IXmlObject* object = nullptr;
    (void)document->QueryInterface(IID_IXmlObject, reinterpret_cast<void**>(&object));
    return object;
}

}  // namespace

IXmlObject* TestDeviceDtm::PrepareConnectRequest()
{
    hooks.push_back("PrepareConnectRequest");
    return NewFixedDocument(connectRequest);
}

IXmlObject* TestDeviceDtm::PrepareDisConnectRequest()
{
    hooks.push_back("PrepareDisConnectRequest");
    return NewFixedDocument(disconnectRequest);
}

// With handlesConnectResponse off, the call is only recorded. Otherwise a plain text search
// decides the outcome: a response containing communicationError anywhere takes the offline path
// and returns S_FALSE.
HRESULT TestDeviceDtm::HandleConnectResponse(BSTR, BSTR response)
{
    hooks.push_back("HandleConnectResponse");
    if (!handlesConnectResponse) return S_OK;
    const bool failed = DtmLib::BstrText(response).find(L"communicationError") != std::wstring::npos;
    if (failed) {
        if (_DtmEventsPtr) (void)_DtmEventsPtr->OnOnlineStateChanged(_SystemTag, VARIANT_FALSE);
        SetDataSourceStatus(DtmLib::kSwitchToOffline);
        _ConnectionStatus = DtmLib::kConnectionNotConnected;
        return S_FALSE;
    }
    _ConnectionStatus = DtmLib::kConnectionConnected;
    // The manager gets its cookie, status and source before the online event is set, so a thread
    // waiting for that event finds them in place. It receives a plain pointer; _DataSource keeps
    // ownership.
    if (DtmLib::TransactionManager* manager = GetTransactionManager()) {
        manager->SetCommunicationCookie(_CommunicationCookie);
        manager->SetCommunicationStatus(DtmLib::kConnected);
        manager->SetOnlineDataSource(_DataSource.get());
    }
    if (_DtmEventsPtr) (void)_DtmEventsPtr->OnOnlineStateChanged(_SystemTag, VARIANT_TRUE);
    SetDataSourceStatus(DtmLib::kSwitchToOnline);
    SetEvent(_EventOnline);
    IdentifyConnectedDevice();
    return S_OK;
}

// Returns 1 when there is nothing to add and 0 once the items are in the collection.
int TestDeviceDtm::GetFeatureItems(DtmLib::ItemCollection& items)
{
    if (featureItems.empty()) return 1;
    for (const std::wstring& name : featureItems) items.Add(DtmLib::Item(name));
    return 0;
}

// Simulates time so that timeouts expire without real waiting. With a frequency of 10,000,000 and
// a step of 50, each call advances the counter by 50 * 10,000 = 500,000 ticks, or 50 ms. A step of
// 0 uses the base class's clock.
LONGLONG TestDeviceDtm::QueryWaitCounter()
{
    const long long step = waitClockStepMs.load();
    if (step == 0) return CDeviceDtmBase::QueryWaitCounter();
    m_waitCounter += step * (m_performanceFrequency / 1000);
    return m_waitCounter;
}

std::int32_t StateOf(IGenericDtm* dtm)
{
    CComVariant value;
    VARIANT_BOOL found = VARIANT_FALSE;
    EXPECT_OK(dtm->GetApplicationData(CComBSTR(DtmLib::kDtmStateMachineKey), &value, &found));
    EXPECT_EQ(found, VARIANT_TRUE);
    EXPECT_EQ(value.vt, VT_I4);
    return value.lVal;
}

// The button text is inserted without escaping, so it must already be valid inside an XML
// attribute.
std::wstring DialogAnswer(const wchar_t* button)
{
    return L"<FDT xmlns=\"x-schema:FDTUserMessageSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
           L"<FDTUserMessage resultMessage=\"" +
           std::wstring(button) + L"\"/></FDT>";
}

// --- InstalledDtm ---------------------------------------------------------------------------

InstalledDtm::InstalledDtm()
{
    HMODULE library = LoadLibrary(wren::utf8::ToWide(WREN_XMLDOCS_LIBRARY).c_str());
    EXPECT_NE(library, nullptr) << "cannot load the document library";
    if (library != nullptr) {
        const auto registerServer = reinterpret_cast<HRESULT (*)()>(GetProcAddress(library, "DllRegisterServer"));
        EXPECT_NE(registerServer, nullptr);
        if (registerServer != nullptr) {
            EXPECT_OK(registerServer());
        }
    }
    // Tests work on a copy, so changes they make do not reach the source test data.
    std::filesystem::copy(WREN_BO_TESTDATA, m_data.Path(), std::filesystem::copy_options::recursive);
    SetSetting(L"AppData", DataFolder());
    SetSetting(L"AppPath", wren::utf8::ToWide(WREN_BO_VALIDATORS_DIR) + L"/");
}

// Create opens the key if it already exists. A failed ASSERT leaves only this function; the caller
// carries on.
void InstalledDtm::SetSetting(const wchar_t* name, const std::wstring& text)
{
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kSettingsKey), ERROR_SUCCESS);
    ASSERT_EQ(key.SetStringValue(name, text.c_str()), ERROR_SUCCESS);
}

void InstalledDtm::RemoveSetting(const wchar_t* name)
{
    CRegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, kSettingsKey) == ERROR_SUCCESS) (void)key.DeleteValue(name);
}

// Binary mode keeps line ends as they are on disk. A file that cannot be opened yields an empty
// string.
std::string InstalledDtm::ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// --- BusinessObjectTest ---------------------------------------------------------------------

BusinessObject BusinessObjectTest::CreateObject()
{
    BusinessObject object = MakeComObject<TestBusinessObject>();
    EXPECT_TRUE(object);
    if (object) m_created.push_back(object);
    return object;
}

// Takes an object from any state to destruction. With a manager it forces EnvironmentSet and goes
// through PrepareToRelease; without one it sets Zombie directly. A null object is ignored, so
// calling it again after a release does no harm.
void BusinessObjectTest::ReleaseObject(BusinessObject& object)
{
    if (!object) return;
    TestDeviceDtm& device = object->Device();
    using DtmLib::DtmState;
    if (device.GetDtmState() != DtmState::Zombie) {
        if (device.GetTransactionManager() != nullptr) {
            device.SetDtmState(DtmState::EnvironmentSet);
            VARIANT_BOOL released = VARIANT_FALSE;
            EXPECT_OK(CComQIPtr<IDtm>(object.p)->PrepareToRelease(&released));
        } else {
            device.SetDtmState(DtmState::Zombie);
        }
    }
    // Passes at once if no manager was created. Pumping, rather than blocking, lets calls from the
    // manager's thread into this apartment complete.
    EXPECT_TRUE(PumpUntil([&] { return !device.managerCreated || device.managerDestroyed; }));
    if (device.GenericDtmCookie() != 0) {
        EXPECT_OK(device.NotifyPreparedToRelease());
    }
    // The shared flag is copied first because the object may be gone after Release, while the flag
    // must still be readable.
    const std::shared_ptr<std::atomic<bool>> destroyed = object->destroyed;
    // The fixture's own reference has to go as well, or the object would outlive the Release
    // below.
    const auto tracked = std::find_if(m_created.begin(), m_created.end(),
                                      [&](const BusinessObject& created) { return created.p == object.p; });
    if (tracked != m_created.end()) m_created.erase(tracked);
    object.Release();
    EXPECT_TRUE(PumpUntil([&] { return destroyed->load(); })) << "the business object stays alive";
}

void BusinessObjectTest::TearDown()
{
    while (!m_created.empty()) {
        // This must be a copy: ReleaseObject erases the tracked entry, which would destroy a
        // reference into the vector. The same erase ends the loop.
        BusinessObject object = m_created.back();
        ReleaseObject(object);
    }
}

// --- InstalledObject ------------------------------------------------------------------------

void InstalledObject::SetUp()
{
    // The frame serves the FDT schemas a frame installs.
    frame->SetXmlSchemaPath(WREN_FRAME_SCHEMAS_W);
    object = CreateObject();
    ASSERT_TRUE(object);
}

void InstalledObject::TearDown()
{
    ReleaseObject(object);
    BusinessObjectTest::TearDown();
}

void InstalledObject::TakeEnvironment()
{
    ASSERT_OK(As<IPersistStreamInit>()->InitNew());
    VARIANT_BOOL taken = VARIANT_FALSE;
    ASSERT_OK(As<IDtm>()->Environment(tag, frame, &taken));
    ASSERT_EQ(taken, VARIANT_TRUE);
}

// --- Documents and the configured object -----------------------------------------------------

std::wstring DeviceTypesDocument(std::initializer_list<const wchar_t*> categories)
{
    std::wstring xml =
        L"<FDT xmlns=\"x-schema:DTMDeviceTypeSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
        L"<fdt:BusCategories>";
    for (const wchar_t* category : categories)
        xml += L"<fdt:BusCategory busCategory=\"" + std::wstring(category) + L"\"/>";
    return xml + L"</fdt:BusCategories></FDT>";
}

std::wstring UserInformationDocument(const wchar_t* level)
{
    return L"<FDT xmlns=\"x-schema:DTMUserInformationSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
           L"<FDTUserInformation projectName=\"Plant 4\" userName=\"ana\" userLevel=\"" +
           std::wstring(level) +
           L"\" loginLocation=\"control room\" sessionDescription=\"night\" administrator=\"false\" "
           L"oemService=\"false\"/></FDT>";
}

// Without a source, a ScriptedSource is created and remembered in offline; with one, offline is
// left alone. The store is installed before the object is initialised and configured.
void ConfiguredObject::Configure(std::unique_ptr<DtmLib::DataSource> offlineSource, const wchar_t* userLevel)
{
    if (!offlineSource) {
        auto scripted = std::make_unique<ScriptedSource>();
        offline = scripted.get();
        offlineSource = std::move(scripted);
    }
    Dtm()._OffLineDataStore = std::move(offlineSource);
    // No schemas: what is tested here does not validate documents.
    std::filesystem::create_directories(installed.DataPath("no-schemas"));
    frame->SetXmlSchemaPath(installed.DataPath("no-schemas").wstring());
    TakeEnvironment();
    VARIANT_BOOL answer = VARIANT_FALSE;
    ASSERT_OK(As<IDtm>()->InitNew(CComBSTR(DeviceTypesDocument({kHartBusCategory})), &answer));
    ASSERT_EQ(answer, VARIANT_TRUE);
    // Reset so that the TRUE from InitNew cannot pass for an answer from Config.
    answer = VARIANT_FALSE;
    ASSERT_OK(As<IDtm>()->Config(CComBSTR(UserInformationDocument(userLevel)), &answer));
    ASSERT_EQ(answer, VARIANT_TRUE);
}

void ConfiguredObject::TearDown()
{
    // The channel keeps the connect request's callback: let it go before the object.
    frame->Channel()->Shutdown();
    // Opens the scripted source's gate, so a request still held cannot stall the teardown. This is
    // not a COM reference release; the store still owns the source.
    if (offline != nullptr) offline->Release();
    InstalledObject::TearDown();
}

// The request texts must not be empty, since empty text produces no document. The scripted reply
// lacks communicationError, so HandleConnectResponse takes its success path.
void ConfiguredObject::Connect()
{
    Dtm().connectRequest = L"<connect/>";
    Dtm().disconnectRequest = L"<disconnect/>";
    Dtm().handlesConnectResponse = true;
    frame->Channel()->SetConnectReply(wren::test::TransactionReply::Respond(L"<connected/>"));
    VARIANT_BOOL answer = VARIANT_FALSE;
    ASSERT_OK(As<IDtm>()->SetCommunication(frame->Channel(), &answer));
    ASSERT_EQ(answer, VARIANT_TRUE);
    ASSERT_TRUE(PumpUntil([&] { return !Dtm()._ConnectPending; }));
}

void OnlineObject::GoOnlineWith(const wchar_t* dataSetXml, const wchar_t* userLevel)
{
    auto source = std::make_unique<DtmLib::OffLineDataSource>();
    dataSet = source.get();
    // The helper is set before LoadXML so that it is available while the data set loads.
    dataSet->SetConfigurationHelper(&Dtm()._DtmConfigurationHelper);
    ASSERT_EQ(dataSet->LoadXML(dataSetXml), VARIANT_TRUE);
    Configure(std::move(source), userLevel);
    auto online = std::make_unique<ScriptedSource>();
    device = online.get();
    // The online source must be in place before Connect, because HandleConnectResponse passes this
    // pointer to the manager.
    Dtm()._DataSource = std::move(online);
    Dtm()._IgnoreDeviceValidity = true;
    Connect();
    ASSERT_EQ(State(), 6);
    // Drops the calls recorded during start-up, so a test sees only what it causes itself.
    frame->Recorder().Clear();
}

// --- XmlReader ------------------------------------------------------------------------------

XmlReader::XmlReader(const std::wstring& xml, const wchar_t* namespaces)
{
    if (FAILED(CreateXmlDocument(&m_document))) return;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // loadXML reports malformed text with S_FALSE, which SUCCEEDED accepts, so the loaded flag is
    // checked too.
    m_loaded = SUCCEEDED(m_document->loadXML(CComBSTR(xml), &loaded)) && loaded == VARIANT_TRUE;
    (void)m_document->setProperty(CComBSTR(L"SelectionNamespaces"), CComVariant(namespaces));
}

// Returns 0 for a document that did not load, just as for an expression without matches.
long XmlReader::Count(const wchar_t* xpath) const
{
    CComPtr<IXMLDOMNodeList> nodes;
    long count = 0;
    if (m_loaded && m_document->selectNodes(CComBSTR(xpath), &nodes) == S_OK) (void)nodes->get_length(&count);
    return count;
}

std::wstring XmlReader::Attribute(const wchar_t* xpath, const wchar_t* name) const
{
    CComPtr<IXMLDOMNode> node;
    // Compares with S_OK because a search without a match returns S_FALSE, which is also a success
    // code.
    if (!m_loaded || m_document->selectSingleNode(CComBSTR(xpath), &node) != S_OK) return kMissing;
    CComQIPtr<IXMLDOMElement> element(node.p);
    CComVariant value;
    if (!element || element->getAttribute(CComBSTR(name), &value) != S_OK || value.vt != VT_BSTR) return kMissing;
    // A null BSTR stands for an empty string, so an attribute that is present but empty differs
    // from kMissing.
    return value.bstrVal != nullptr ? value.bstrVal : L"";
}

}  // namespace wren::test
