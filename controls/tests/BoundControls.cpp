/*
 * Runs controls against a simulated device, without hardware. SimulatedWren joins the HART
 * transaction manager and data source to a device simulator through a fake communication channel,
 * and BoundControlTest hosts the controls in a window. Place creates a control, Bind gives it its
 * data item and enumeration from the device configuration and stores the item name, Refresh
 * carries a device value into the control as text, and WriteHot carries a changed value back. Bind
 * must come before Refresh and WriteHot, which look the item up by the stored name. The fake DTM
 * is shared by the controls and the simulated device.
 */
#include "controls/tests/BoundControls.h"

#include "devsim/DeviceChannel.h"
#include "devsim/FakeChannelBinding.h"
#include "hartlib/HartConfiguration.h"
#include "hartlib/HartDataSource.h"
#include "hartlib/HartTransactionManager.h"
#include "hartlib/WriteCommand.h"
#include "platform/apartment/GlobalInterfaceTable.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/fdt/FdtCategories.h"
#include "platform/tests/XmlText.h"
#include "platform/text/Utf8.h"
#include "testsupport/FakeCommunication.h"
#include "testsupport/HResultChecks.h"
#include "testsupport/HartTestDocuments.h"

#include "DtmLib/config/DtmConfiguration.h"
#include "DtmLib/config/DtmConfigurationHelper.h"

#include <atomic>
#include <cwchar>
#include <fstream>
#include <sstream>

#ifndef WREN_DEVICE_DATA_DIR
#error "WREN_DEVICE_DATA_DIR names the device's data folder"
#endif

namespace wren::test {
namespace {

constexpr wchar_t kBoundConnectRequest[] =
    L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    L"<ConnectRequest fdt:tag='WREN0001'><ShortAddress shortAddress='0'/></ConnectRequest></FDT>";

}  // namespace

// Read in binary, so the bytes reach the callers' UTF-8 conversion unaltered. A file that can't be
// opened fails the test and gives an empty string, but the caller runs on.
std::string BoundDataFile(const char* name)
{
    std::ifstream file(std::string(WREN_DEVICE_DATA_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(file) << name;
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

namespace {

// Time that only the transaction manager's own waits move.
class BoundRetryClock : public HartLib::RetryClock {
public:
    std::uint64_t NowMs() override { return m_now; }
    // Returns at once and moves the time on instead: SleepMs(5) takes NowMs from 1000000 to
    // 1000005, so waits made through this clock cost the test no real time.
    void SleepMs(std::uint32_t milliseconds) override { m_now += milliseconds; }

private:
    std::uint64_t m_now = 1000000;
};

}  // namespace

// ---- SimulatedWren

struct SimulatedWren::Parts {
    // The order of these members matters: they are destroyed from the last to the first, so the
    // source goes before the configuration, helper and manager whose addresses it was given.
    std::shared_ptr<DevSim::WrenSimulator> device = std::make_shared<DevSim::WrenSimulator>();
    std::shared_ptr<DevSim::DeviceChannel> deviceChannel = std::make_shared<DevSim::DeviceChannel>(device);
    CComPtr<FakeCommunication> channel = FakeCommunication::Create();
    CComPtr<HartResponseSink> sink = MakeComObject<HartResponseSink>();
    CComPtr<IGlobalInterfaceTable> table;
    // Set when the constructor registers the channel in the global interface table. The manager is
    // given this cookie, and the destructor revokes it.
    DWORD channelCookie = 0;
    HartLib::HartTransactionManager manager;
    DtmLib::DtmConfigurationHelper helper;
    HartLib::HartConfiguration hartConfiguration;
    HartLib::HartDataSource source;
};

SimulatedWren::SimulatedWren(FakeGenericDtm* dtm) : m_parts(std::make_unique<Parts>())
{
    Parts& p = *m_parts;
    const std::wstring hartFile = utf8::ToWide(std::string(WREN_DEVICE_DATA_DIR) + "/HartConfiguration.xml");
    // The simulator reads the same HartConfiguration.xml as hartConfiguration below, so both ends
    // of the channel work from one set of command definitions.
    EXPECT_OK(p.device->LoadCommands(hartFile));
    DevSim::ServeOn(*p.channel, p.deviceChannel);
    EXPECT_OK(GetGlobalInterfaceTable(&p.table));
    // The manager is given the channel as a table cookie, not as a pointer, so the registration
    // has to come before SetCommunicationCookie.
    EXPECT_OK(p.table->RegisterInterfaceInGlobal(p.channel->GetUnknown(), IID_IFdtCommunication, &p.channelCookie));
    VARIANT_BOOL accepted = VARIANT_FALSE;
    // The sink has no target yet at this point, so the manager does not learn of the connection
    // through it; its status is set to connected by hand further down.
    EXPECT_OK(p.channel->ConnectRequest(p.sink, CComBSTR(L"connect"), CComBSTR(kFdtHartProtocolId),
                                        CComBSTR(kBoundConnectRequest), &accepted));
    // Asks the device's end of the channel, so the connection has to be up by the time
    // ConnectRequest returns.
    EXPECT_TRUE(p.deviceChannel->IsConnected());

    dtm->SetFileContent(L"DataExchangeRequest.xml", utf8::ToWide(BoundDataFile("DataExchangeRequest.xml")));
    dtm->SetTextAnswer(L"IGenericDtm::GetAppPath", std::wstring(L"/nonexistent/"));
    // The handler is stored in the dtm itself, so it captures a plain pointer; a counted one would
    // make the dtm hold a reference to itself.
    IGenericDtm* logger = dtm;
    dtm->SetParseHandler([logger](const std::wstring& progId, const std::wstring& xml, IXmlObject** object) {
        return MakeHartDocument(logger, progId, xml, object);
    });

    p.manager.SetGlobalInterfaceTable(p.table);
    p.manager.SetCommunicationCookie(p.channelCookie);
    p.manager.SetCommunicationStatus(DtmLib::kConnected);
    DtmLib::TransactionManagerTimings timings;
    // The other timings keep their defaults.
    timings.transactionWaitSliceMs = 5;
    p.manager.SetTimings(timings);
    p.manager.SetTransactionTimeout(200);
    p.manager.SetClock(std::make_shared<BoundRetryClock>());
    p.manager.SetGenericDtmForTesting(dtm);
    // Connected last, so that answers are passed on only once the manager has its cookie, timings,
    // clock and DTM.
    p.sink->SetTarget(&p.manager);

    auto* root = new DtmLib::DtmConfiguration();
    root->RegisterElementClasses();
    p.helper.SetConfiguration(root);
    p.helper.SetGenericDtm(dtm);

    p.hartConfiguration.RegisterElementClasses();
    EXPECT_OK(p.hartConfiguration.LoadConfiguration(hartFile));
    p.hartConfiguration.Initialize();

    p.source.SetGenericDtm(dtm);
    p.source.SetTransactionManager(&p.manager);
    p.source.Initialize();
    // The range command's own class (its checks against the sensor limits) is the device library's;
    // the controls only need its write.
    p.source.RegisterCommandClass(L"RangeWriteCommand", RUNTIME_CLASS(HartLib::WriteCommand));
    p.source.SetProtocolConfiguration(&p.hartConfiguration);
    p.source.SetConfigurationHelper(&p.helper);
    p.source.SetCommunicationReference(p.deviceChannel->CommunicationReference());
}

SimulatedWren::~SimulatedWren()
{
    Parts& p = *m_parts;
    // The sink is cut off first, so that nothing arriving during the teardown reaches the manager.
    // The channel's registration is revoked while the table pointer is still held, since the table
    // keeps a reference to the channel until then.
    p.sink->SetTarget(nullptr);
    p.channel->Shutdown();
    EXPECT_OK(p.table->RevokeInterfaceFromGlobal(p.channelCookie));
    p.helper.ClearCaches();
}

DevSim::WrenSimulator& SimulatedWren::Device() { return *m_parts->device; }

std::vector<SimulatedWren::Reading> SimulatedWren::Read(const std::vector<std::wstring>& names)
{
    DtmLib::ItemCollection items;
    for (const std::wstring& name : names) items.Add(DtmLib::Item(name));
    DtmLib::ItemValueResultCollection results;
    // The overall status is dropped because each reading carries the status of its own item, which
    // callers test with ok().
    static_cast<void>(m_parts->source.Read(items, results));
    std::vector<Reading> readings;
    for (const DtmLib::ItemValueResult& result : results) {
        readings.push_back({result.GetName(), static_cast<std::uint32_t>(result.GetStatus().GetCode()),
                            CComVariant(result.GetValueRef())});
    }
    return readings;
}

// Returns the item's own status when the results name it, otherwise the status of the whole call,
// so a write that fails before it yields item results is still reported.
std::uint32_t SimulatedWren::Write(const std::wstring& name, const VARIANT& value)
{
    DtmLib::ItemValueCollection values;
    values.Add(DtmLib::ItemValue(name, CComVariant(value)));
    DtmLib::ItemResultCollection results;
    const DtmLib::StatusCode status = m_parts->source.Write(values, results);
    for (const DtmLib::ItemResult& result : results) {
        if (result.GetName() == name) return static_cast<std::uint32_t>(result.GetStatus().GetCode());
    }
    return static_cast<std::uint32_t>(status.GetCode());
}

// ---- RecordingScreenContainer

CComPtr<RecordingScreenContainer> RecordingScreenContainer::Create()
{
    return MakeComObject<RecordingScreenContainer>();
}

// Records the control's name and whether it was hot at the moment of the call, for Changes to read
// back. A null control is recorded with an empty name, and one that is no data control counts as
// cold.
STDMETHODIMP RecordingScreenContainer::UserValueChanged(IDtmControl* control)
{
    CComBSTR name;
    VARIANT_BOOL hot = VARIANT_FALSE;
    if (control != nullptr) {
        control->get_Name(&name);
        CComQIPtr<IDTMDataControl> data(control);
        if (data) data->get_Hot(&hot);
    }
    m_recorder.Record(L"IDtmContainerControl::UserValueChanged",
                      {name.str(), hot != VARIANT_FALSE ? std::wstring(L"hot") : std::wstring(L"cold")});
    return S_OK;
}

STDMETHODIMP RecordingScreenContainer::GetInvokeID(BSTR* invokeId)
{
    *invokeId = nullptr;
    return S_OK;
}

STDMETHODIMP RecordingScreenContainer::GetFunctionId(LONG* functionId)
{
    *functionId = 0;
    return S_OK;
}

STDMETHODIMP RecordingScreenContainer::LaunchUI(int functionId)
{
    m_recorder.Record(L"IDtmContainerControl::LaunchUI", {ArgText(functionId)});
    return S_OK;
}

STDMETHODIMP RecordingScreenContainer::IsBusy(VARIANT_BOOL* busy)
{
    *busy = VARIANT_FALSE;
    return S_OK;
}

// ---- Configuration and streams

std::wstring DeviceConfigurationText(const std::wstring& extraEnumerations)
{
    std::wstring text = utf8::ToWide(BoundDataFile("DtmConfiguration.xml"));
    // Drops whatever stands before the root element, so that an encoding declaration in the file
    // can't contradict the text, which is wide by now.
    text = text.substr(text.find(L"<configuration"));
    const std::size_t end = text.find(L"</enumerationSection>");
    EXPECT_NE(end, std::wstring::npos);
    // Added after the file's own enumerations. Select takes the first match, so an extra
    // enumeration with a name already in the file would not be the one bound.
    if (end != std::wstring::npos) text.insert(end, extraEnumerations);
    return text;
}

CComPtr<IXMLDOMDocument2> DeviceConfiguration(const std::wstring& extraEnumerations)
{
    return Parse(DeviceConfigurationText(extraEnumerations));
}

namespace {

CComPtr<IDispatch> BoundNodeDispatch(IXMLDOMNode* node)
{
    CComPtr<IDispatch> dispatch;
    if (node != nullptr) node->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    return dispatch;
}

// Gives an empty string for a null node, a node that is no element, and a missing attribute, for
// which getAttribute returns S_FALSE. Callers take empty as "not given" and use their default.
std::wstring BoundAttribute(IXMLDOMNode* node, const wchar_t* name)
{
    CComQIPtr<IXMLDOMElement> element(node);
    CComVariant value;
    if (!element || element->getAttribute(CComBSTR(name), &value) != S_OK || value.vt != VT_BSTR) return {};
    return value.bstrVal != nullptr ? value.bstrVal : L"";
}

}  // namespace

// The device's English texts, as the business object translates labels.
void LoadDeviceTranslations(FakeGenericDtm& dtm)
{
    const CComPtr<IXMLDOMDocument2> strings = Parse(utf8::ToWide(BoundDataFile("Languages/1033/string.xml")));
    CComPtr<IXMLDOMNodeList> entries;
    EXPECT_OK(strings->selectNodes(CComBSTR(L"//string"), &entries));
    if (!entries) return;
    // The entry is released on each turn because nextNode writes a new pointer into it; the list
    // ends with S_FALSE.
    for (CComPtr<IXMLDOMNode> entry; entries->nextNode(&entry) == S_OK && entry; entry.Release()) {
        CComBSTR text;
        EXPECT_OK(entry->get_text(&text));
        dtm.SetTranslation(BoundAttribute(entry, L"name"), text ? std::wstring(text) : std::wstring());
    }
}

std::vector<BYTE> StoredStream(SIZE extentHimetric, const std::wstring& name,
                               const std::vector<std::pair<std::wstring, ControlPropertyValue>>& keys)
{
    ControlPropertySet set;
    set.Set(L"_extentx", LONG{extentHimetric.cx});
    set.Set(L"_extenty", LONG{extentHimetric.cy});
    set.Set(L"IDTMDataControl_Name", name);
    set.Set(L"IDtmControl_Name", name);
    for (const auto& [key, value] : keys) set.Set(key, value);
    return StreamBytes(set);
}

// ---- BoundControlTest

BoundControlTest::BoundControlTest(const wchar_t* windowClass, const std::wstring& extraEnumerations)
    : UiFixture(windowClass), configuration(DeviceConfiguration(extraEnumerations))
{
    // Place creates controls by ProgID, so the library has to be registered before a test body
    // runs.
    RegisterControlsLibrary();
    // Built from the same text as the configuration member, so the DTM and the definitions handed
    // to the controls agree, extra enumerations included.
    EXPECT_OK(dtm->LoadConfiguration(DeviceConfigurationText(extraEnumerations)));
    LoadDeviceTranslations(*dtm);
    wren = std::make_unique<SimulatedWren>(dtm);
    parent = Make(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 320, 240});
}

BoundControlTest::~BoundControlTest()
{
    // The controls are let go while their host windows and the simulated device still exist. The
    // pump then handles messages left by the destroyed windows, and the device goes last.
    controls.clear();
    if (parent != nullptr && IsWindow(parent)) DestroyWindow(parent);
    PumpPendingMessages();
    wren.reset();
}

BoundControl& BoundControlTest::Place(const wchar_t* progId, const std::vector<BYTE>* stream, RECT place)
{
    auto bound = std::make_unique<BoundControl>();
    bound->host = HostControl(parent, place, progId, stream, &bound->unknown);
    PumpPendingMessages();
    EXPECT_TRUE(bound->unknown) << utf8::FromWide(progId);
    if (bound->unknown) {
        EXPECT_OK(bound->unknown->QueryInterface(IID_IDtmControl, reinterpret_cast<void**>(&bound->control)));
        // Not checked, because a control need not be a data control; data then stays null and the
        // other methods allow for that.
        bound->unknown->QueryInterface(IID_IDTMDataControl, reinterpret_cast<void**>(&bound->data));
    }
    // The vector holds pointers, so the returned reference stays valid when later controls are
    // placed.
    controls.push_back(std::move(bound));
    return *controls.back();
}

CComPtr<IXMLDOMNode> BoundControlTest::Select(const std::wstring& path)
{
    CComPtr<IXMLDOMNode> node;
    configuration->selectSingleNode(CComBSTR(path.c_str()), &node);
    return node;
}

// The ASSERT macros leave this method alone, not the calling test, so after a failure the control
// may be half bound.
void BoundControlTest::Bind(BoundControl& bound)
{
    ASSERT_TRUE(bound.control);
    ASSERT_OK(bound.control->Init(dtm));
    ASSERT_OK(bound.control->put_DtmContainer(container));
    LONG dataMode = 0;
    ASSERT_OK(bound.control->get_DataMode(&dataMode));
    EXPECT_EQ(dataMode, 2);
    CComBSTR name;
    ASSERT_OK(bound.control->get_Name(&name));
    bound.item = name.str();
    ASSERT_FALSE(bound.item.empty());
    // A control without a data interface is finished here: it has its DTM, container and item
    // name.
    if (!bound.data) return;

    ASSERT_OK(bound.data->SetMode(105, CComBSTR(L"Insecure Value")));
    // These three reads check that the calls succeed; the values themselves are not tested.
    VARIANT_BOOL active = VARIANT_FALSE;
    VARIANT_BOOL canSubscribe = VARIANT_FALSE;
    LONG source = 0;
    ASSERT_OK(bound.data->get_Active(&active));
    ASSERT_OK(bound.data->get_Source(&source));
    ASSERT_OK(bound.data->get_CanSubscribe(&canSubscribe));
    CComPtr<IXMLDOMNode> item = Select(L"/configuration/dataItemSection/dataItem[@name='" + bound.item + L"']");
    ASSERT_TRUE(item) << utf8::FromWide(bound.item);
    ASSERT_OK(bound.data->putref_DataItemDef(BoundNodeDispatch(item)));

    CComQIPtr<IDTMEnumeration> enumeration(bound.unknown);
    if (!enumeration) return;
    std::wstring enumerationName = BoundAttribute(item, L"enumeration");
    // An item without an enumeration attribute uses the enumeration of its own name:
    // sensor1_digital_units would look for an enumeration called sensor1_digital_units.
    if (enumerationName.empty()) enumerationName = bound.item;
    CComPtr<IXMLDOMNode> definition =
        Select(L"/configuration/enumerationSection/enumeration[@name='" + enumerationName + L"']");
    // An item with no matching enumeration is left without one, and this is not a failure.
    if (definition) {
        ASSERT_OK(enumeration->putref_EnumDataDef(BoundNodeDispatch(definition)));
    }
}

// Turns a raw device value into the text a control is given. A Float goes through the item's
// formatString, or %g without one, so 21.5 gives "21.5" and 100.0 gives "100". Other types, and a
// Float value that is no number, are converted to a string as they are; a failed conversion gives
// an empty one.
std::wstring BoundControlTest::DisplayText(const std::wstring& item, const VARIANT& value)
{
    CComPtr<IXMLDOMNode> definition = Select(L"/configuration/dataItemSection/dataItem[@name='" + item + L"']");
    if (BoundAttribute(definition, L"type") == L"Float") {
        CComVariant number;
        if (SUCCEEDED(VariantChangeType(&number, &value, 0, VT_R8))) {
            std::wstring format = BoundAttribute(definition, L"formatString");
            if (format.empty()) format = L"%g";
            // Room for 63 characters and the end mark. The format string has to take exactly one
            // double.
            wchar_t text[64];
            std::swprintf(text, 64, format.c_str(), number.dblVal);
            return text;
        }
    }
    CComVariant text;
    if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR)) || text.bstrVal == nullptr) return {};
    return text.bstrVal;
}

// Returns the raw reading, not the text shown. A failed read fails the test and leaves the control
// as it was.
SimulatedWren::Reading BoundControlTest::Refresh(BoundControl& bound)
{
    std::vector<SimulatedWren::Reading> readings = wren->Read({bound.item});
    EXPECT_EQ(readings.size(), 1u);
    if (readings.empty()) return {};
    SimulatedWren::Reading reading = readings.front();
    EXPECT_TRUE(reading.ok()) << utf8::FromWide(bound.item) << " " << std::hex << reading.status;
    if (!reading.ok() || !bound.data) return reading;
    CComVariant shown(DisplayText(bound.item, reading.value).c_str());
    EXPECT_OK(bound.data->SetDeviceValue(&shown));
    VARIANT_BOOL hot = VARIANT_FALSE;
    EXPECT_OK(bound.data->get_Hot(&hot));
    // A hot control holds a user's change, so its mode is left alone; otherwise the mode follows
    // the item's storage type.
    if (hot == VARIANT_FALSE) {
        CComPtr<IXMLDOMNode> definition =
            Select(L"/configuration/dataItemSection/dataItem[@name='" + bound.item + L"']");
        const bool dynamic = BoundAttribute(definition, L"storageType") == L"Dynamic";
        EXPECT_OK(bound.data->SetMode(dynamic ? 106 : 100, CComBSTR(dynamic ? L"DYNAMIC_VALUE" : L"")));
    }
    PumpPendingMessages();
    return reading;
}

// False means either that there was nothing hot to write or that the write failed; the failed
// write also fails the test.
bool BoundControlTest::WriteHot(BoundControl& bound)
{
    if (!bound.data || !Hot(bound)) return false;
    CComVariant value;
    EXPECT_OK(bound.data->get_Value(&value));
    const std::uint32_t status = wren->Write(bound.item, value);
    // The top bit marks failure, as in an HRESULT: 0x80000005 is an error, while 0x00000005 passes
    // as a success with a remark.
    if ((status & 0x80000000u) != 0) {
        ADD_FAILURE() << "writing " << utf8::FromWide(bound.item) << " failed: " << std::hex << status;
        return false;
    }
    // Cleared after a successful write, so a failed one leaves the control hot with the user's
    // value.
    EXPECT_OK(bound.data->put_Hot(VARIANT_FALSE));
    PumpPendingMessages();
    return true;
}

bool BoundControlTest::Hot(BoundControl& bound)
{
    VARIANT_BOOL hot = VARIANT_FALSE;
    if (bound.data) {
        EXPECT_OK(bound.data->get_Hot(&hot));
    }
    return hot != VARIANT_FALSE;
}

CComVariant BoundControlTest::Value(BoundControl& bound)
{
    CComVariant value;
    if (bound.data) {
        EXPECT_OK(bound.data->get_Value(&value));
    }
    return value;
}

CComVariant BoundControlTest::Get(BoundControl& bound, const wchar_t* property)
{
    CComVariant value;
    EXPECT_OK(CComDispatchDriver(bound.unknown.p).GetPropertyByName(property, &value)) << utf8::FromWide(property);
    return value;
}

void BoundControlTest::Put(BoundControl& bound, const wchar_t* property, const CComVariant& value)
{
    // The driver takes a pointer to a variant that is not const, so it gets a copy.
    CComVariant copy(value);
    EXPECT_OK(CComDispatchDriver(bound.unknown.p).PutPropertyByName(property, &copy)) << utf8::FromWide(property);
}

namespace {

struct BoundWindowSearch {
    const wchar_t* className;
    HWND found;
};

// Returning FALSE ends the enumeration at the first match. The comparison is exact and
// case-sensitive, and a class name longer than 63 characters is cut off and can't match.
BOOL CALLBACK BoundFindClass(HWND window, LPARAM search)
{
    auto* s = reinterpret_cast<BoundWindowSearch*>(search);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (std::wcscmp(name, s->className) != 0) return TRUE;
    s->found = window;
    return FALSE;
}

}  // namespace

// EnumChildWindows also visits the children of children, so a window nested deep inside the
// control is found. The host itself is not searched, and null means no match.
HWND BoundControlTest::Inner(const BoundControl& bound, const wchar_t* className)
{
    BoundWindowSearch search{className, nullptr};
    EnumChildWindows(bound.host, BoundFindClass, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Gives each recorded change as name and state, such as "sensor1_digital_units hot", from the two
// arguments that UserValueChanged records.
std::vector<std::wstring> BoundControlTest::Changes() const
{
    std::vector<std::wstring> changes;
    for (const auto& call : container->Recorder().CallsTo(L"IDtmContainerControl::UserValueChanged")) {
        changes.push_back(call.args.at(0) + L" " + call.args.at(1));
    }
    return changes;
}

}  // namespace wren::test
