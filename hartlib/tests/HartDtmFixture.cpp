/*
 * Sets up a private installation of the DTM for the tests and takes it down again. The
 * installation registers the XML libraries and channel components, copies the data folder, extends
 * the configuration and points the settings key at the copy. The test fixture then creates
 * business objects, hands them the frame and, at the end, brings each one through its release
 * until it is really destroyed. Helpers build connect responses and read attributes and counts
 * from XML documents. The installation has to be complete before a device is created, and objects
 * must be released before their class objects are revoked.
 */
#include "HartDtmFixture.h"

#include "platform/activation/Activation.h"
#include "platform/loader/Loader.h"
#include "platform/registry/RegKey.h"
#include "platform/text/Utf8.h"
#include "testsupport/MainApartment.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

// Calls from other threads into a single-threaded apartment arrive through its message queue, so
// waits in this apartment have to pump messages instead of blocking.
WREN_TEST_MAIN_APARTMENT(COINIT_APARTMENTTHREADED);

namespace HartDtmTest {

namespace {

// The settings key below is this same path under SOFTWARE, so the two must be changed together.
constexpr wchar_t kRegistryKey[] = L"Pellimore\\DTMWrenRev1";
constexpr wchar_t kSettingsKey[] = L"SOFTWARE\\Pellimore\\DTMWrenRev1";

// What the tests add to the DTM's own configuration: a bit string item, two channel modules
// with their options and channels, and the exported items.
constexpr char kExtraDataItems[] =
    "    <dataItem name=\"alarm_bits\" type=\"BitString8\" access=\"Read\" storageType=\"Dynamic\" label=\"a\"/>\n";
// The ids of the dtmItem entries become the variable names in the parameter document, so the tests
// look up "2" for final_assembly_number. The option named none has no channels.
constexpr char kExtraSections[] = R"(
  <channelModuleSection>
    <channelModule name="sensor">
      <option name="single">
        <channelElement name="pv" type="response"/>
        <channelElement name="sv" type="request"/>
      </option>
      <option name="none"/>
    </channelModule>
    <channelModule name="output">
      <option name="relay">
        <channelElement name="relay1" type="response"/>
      </option>
    </channelModule>
  </channelModuleSection>
  <channelSection>
    <channel name="pv" dataType="Float" channelType="input" label="pv_label" commandNumber="1" operation="read"
             bitPosition="0" bitLength="4" byteCount="4" api="0" protected="false"/>
    <channel name="sv" dataType="Float" channelType="input" label="sv_label" commandNumber="3" operation="read"
             bitPosition="0" bitLength="4" byteCount="4" api="1" protected="true"/>
    <channel name="relay1" dataType="UInt8" channelType="output" label="relay_label" commandNumber="6"
             operation="write" bitPosition="2" bitLength="1" byteCount="1" api="0" protected="false"/>
  </channelSection>
  <dtmItemListSection>
    <dtmItem name="tag" id="0"/>
    <dtmItem name="alarm_bits" id="1"/>
    <dtmItem name="final_assembly_number" id="2"/>
    <dtmItem name="date" id="3"/>
    <dtmItem name="polling_address" id="4"/>
    <dtmItem name="device_flags" id="5"/>
  </dtmItemListSection>
)";
// The names must match a module and one of its options above. This choice yields the channels pv,
// sv and relay1.
constexpr char kDefaultChannels[] = "[Modules]\nsensor = single\noutput = relay\n";

// Binary mode keeps the line ends as they are, so the text can be written back unchanged apart
// from the insertions.
std::string ReadText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An assertion here leaves only this helper; the constructor that calls it carries on.
void RegisterLibrary(const char* path)
{
    HMODULE library = LoadLibrary(wren::utf8::ToWide(path).c_str());
    ASSERT_NE(library, nullptr) << path;
    const auto registerServer = reinterpret_cast<HRESULT (*)()>(GetProcAddress(library, "DllRegisterServer"));
    ASSERT_NE(registerServer, nullptr);
    ASSERT_OK(registerServer());
}

// Serves the channel components from this process: their class objects, and their ProgIDs in
// the registry.
ComModule& ChannelModule()
{
    // Built on first use and shared by every installation in the process.
    static ComModule module(L"HartLibTests", HartLib::ChannelComponentClasses());
    return module;
}

}  // namespace

HRESULT HartTestBusinessObject::FinalConstruct()
{
    // The generic DTM pointer is set before the construction step that follows. The cast picks the
    // IDtm base of an object that has several interfaces.
    _Dtm->SetGenericDtm(static_cast<IDtm*>(this));
    _Dtm->DtmFinalConstruct(kRegistryKey);
    // The parameter and identification tests expect this same id as dtmDevTypeID.
    _Dtm->UpdateDtmDeviceTypeID(CComBSTR(L"4FEB710B-DFB4-40C9-B285-4EBDE59FB998"), CComBSTR(L"1"));
    return S_OK;
}

// --- HartDtmInstallation --------------------------------------------------------------------

HartDtmInstallation::HartDtmInstallation()
{
    RegisterLibrary(WREN_HARTXML_LIBRARY);
    RegisterLibrary(WREN_XMLDOCS_LIBRARY);
    for (const ComClassEntry& entry : HartLib::ChannelComponentClasses()) {
        CComPtr<IUnknown> factory;
        EXPECT_OK(ChannelModule().GetClassObject(*entry.clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)));
        DWORD cookie = 0;
        // Multiple use lets one registration serve any number of creations. The cookie is the only
        // handle for taking it back, so it is kept for the destructor.
        EXPECT_OK(CoRegisterClassObject(*entry.clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie));
        m_classCookies.push_back(cookie);
        CRegKey key;
        // The CLSID subkey under the ProgID is what COM reads to turn the name into a class id.
        EXPECT_EQ(key.Create(HKEY_CLASSES_ROOT, (std::wstring(entry.progId) + L"\\CLSID").c_str()), ERROR_SUCCESS);
        EXPECT_EQ(key.SetStringValue(nullptr, GuidToString(*entry.clsid).c_str()), ERROR_SUCCESS);
    }

    // The tests overwrite and delete files, so they work on a copy and leave the source data as it
    // was.
    m_data = std::filesystem::path(m_registry.Folder()) / "data";
    std::filesystem::copy(WREN_DATA_DIR, m_data, std::filesystem::copy_options::recursive);
    std::string configuration = ReadText(DataPath("DtmConfiguration.xml"));
    // Both insertions go just before a closing tag, so the new entries land inside the section or
    // the root. If a tag is not found, insert throws out_of_range because the position is npos.
    configuration.insert(configuration.find("  </dataItemSection>"), kExtraDataItems);
    configuration.insert(configuration.rfind("</configuration>"), kExtraSections);
    WriteFile("DtmConfiguration.xml", configuration);
    WriteFile("DefaultChannelConfiguration.ini", kDefaultChannels);

    CRegKey settings;
    EXPECT_EQ(settings.Create(HKEY_LOCAL_MACHINE, kSettingsKey), ERROR_SUCCESS);
    // The slash is added by hand because the path text does not end in one.
    EXPECT_EQ(settings.SetStringValue(L"AppData", (m_data.wstring() + L"/").c_str()), ERROR_SUCCESS);
}

HartDtmInstallation::~HartDtmInstallation()
{
    for (DWORD cookie : m_classCookies) (void)CoRevokeClassObject(cookie);
}

void HartDtmInstallation::WriteFile(const std::string& name, const std::string& text) const
{
    std::ofstream out(DataPath(name), std::ios::binary | std::ios::trunc);
    out << text;
}

void HartDtmInstallation::RemoveFile(const std::string& name) const { std::filesystem::remove(DataPath(name)); }

// --- HartDtmTest ----------------------------------------------------------------------------

void HartDtmTest::Create(bool environment)
{
    object = MakeComObject<HartTestBusinessObject>();
    ASSERT_TRUE(object);
    // A test may call Create several times. Each object is kept here so that TearDown can release
    // the earlier ones too, although object points to the newest only.
    m_objects.push_back(object);
    // Without an environment the object is merely constructed, neither initialised nor connected
    // to the frame.
    if (!environment) return;
    ASSERT_OK(As<IPersistStreamInit>()->InitNew());
    VARIANT_BOOL taken = VARIANT_FALSE;
    ASSERT_OK(As<IDtm>()->Environment(CComBSTR(L"wren-1"), frame, &taken));
    ASSERT_EQ(taken, VARIANT_TRUE);
}

void HartDtmTest::TearDown()
{
    // This reference has to go first, since Release waits for the destruction of the object and
    // any reference left over would keep it alive.
    object.Release();
    while (!m_objects.empty()) {
        // Moving hands over the list's own reference, so the callee holds the last one the fixture
        // owns.
        Release(std::move(m_objects.back()));
        m_objects.pop_back();
    }
}

void HartDtmTest::Release(CComPtr<CComObject<HartTestBusinessObject>> released)
{
    TestHartDtm& device = released->Device();
    using DtmLib::DtmState;
    if (device.Manager() != nullptr && device.GetDtmState() != DtmState::Zombie) {
        // A test may stop in any state, so the state is set back to give the release the same
        // starting point each time.
        device.SetDtmState(DtmState::EnvironmentSet);
        VARIANT_BOOL answer = VARIANT_FALSE;
        EXPECT_OK(CComQIPtr<IDtm>(static_cast<IDtm*>(released.p))->PrepareToRelease(&answer));
        // The release may finish after the call has returned; the cookie becoming 0 marks its end.
        EXPECT_TRUE(wren::test::PumpUntil([&] { return device.GenericDtmCookie() == 0; }));
    } else {
        (void)device.ReleaseChannels();
        device.SetDtmState(DtmState::Zombie);
    }
    if (device.GenericDtmCookie() != 0) {
        EXPECT_OK(device.NotifyPreparedToRelease());
    }
    // The flag is shared and copied out beforehand, because the object that holds it must be gone
    // by the time it is read.
    const std::shared_ptr<std::atomic<bool>> destroyed = released->destroyed;
    released.Release();
    EXPECT_TRUE(wren::test::PumpUntil([&] { return destroyed->load(); })) << "the business object stays alive";
}

std::vector<std::wstring> HartDtmTest::ChannelNames()
{
    std::vector<std::wstring> names;
    // A device without a channel dictionary gives an empty list, not a failure.
    IChannelDictionary* dictionary = Dtm()._ChannelsDictionary;
    if (dictionary == nullptr) return names;
    LONG count = 0;
    EXPECT_OK(dictionary->get_Count(&count));
    for (LONG k = 0; k < count; ++k) {
        CComBSTR name;
        EXPECT_OK(dictionary->NameAt(k, &name));
        names.emplace_back(name.m_str != nullptr ? name.m_str : L"");
    }
    return names;
}

std::wstring ConnectResponse(const std::wstring& reference, const wchar_t* errorString, const std::wstring& errorTag,
                             const std::wstring& errorDescriptor)
{
    // A non-null error string gives a communication error and the reference is ignored; null gives
    // a normal response. The arguments are put between single quotes without escaping, so they
    // must not contain a quote, an ampersand or a less-than sign.
    std::wstring text =
        L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' "
        L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>";
    if (errorString != nullptr) {
        text += L"<fdt:CommunicationError communicationError='" + std::wstring(errorString) + L"'";
        if (!errorTag.empty()) text += L" tag='" + errorTag + L"'";
        if (!errorDescriptor.empty()) text += L" descriptor='" + errorDescriptor + L"'";
        return text + L"/></FDT>";
    }
    text += L"<ConnectResponse fdt:tag='TT-101' preambleCount='5' primaryMaster='1'";
    if (!reference.empty()) text += L" communicationReference='" + reference + L"'";
    return text + L"><ShortAddress shortAddress='3'/></ConnectResponse></FDT>";
}

// --- Xml ------------------------------------------------------------------------------------

Xml::Xml(const std::wstring& text)
{
    if (FAILED(CreateXmlDocument(&m_document))) return;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // Malformed text makes loadXML return S_FALSE, which still counts as success, so the flag has
    // to be checked too. The prefixes set next are the ones XPath queries can use: fdt, p, c and
    // h.
    m_loaded = SUCCEEDED(m_document->loadXML(CComBSTR(text.c_str()), &loaded)) && loaded == VARIANT_TRUE;
    (void)m_document->setProperty(
        CComBSTR(L"SelectionNamespaces"),
        CComVariant(L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml' xmlns:p='x-schema:DTMParameterSchema.xml' "
                    L"xmlns:c='x-schema:FDTHARTChannelParameterSchema.xml' "
                    L"xmlns:h='x-schema:FDTHARTCommunicationSchema.xml'"));
}

// Zero also results from a document that did not load or a path that is invalid, so a test
// expecting 0 should check Loaded first.
long Xml::Count(const wchar_t* xpath) const
{
    CComPtr<IXMLDOMNodeList> nodes;
    long count = 0;
    if (m_loaded && m_document->selectNodes(CComBSTR(xpath), &nodes) == S_OK) (void)nodes->get_length(&count);
    return count;
}

std::wstring Xml::Attribute(const wchar_t* xpath, const wchar_t* name) const
{
    CComPtr<IXMLDOMNode> node;
    // selectSingleNode gives S_FALSE when nothing matches, hence the comparison with S_OK instead
    // of a success test.
    if (!m_loaded || m_document->selectSingleNode(CComBSTR(xpath), &node) != S_OK) return L"(missing)";
    CComQIPtr<IXMLDOMElement> element(node.p);
    CComVariant value;
    // An absent attribute comes back as S_FALSE with a null variant. Both count as "(missing)",
    // while an attribute that is present but empty gives "".
    if (!element || element->getAttribute(CComBSTR(name), &value) != S_OK || value.vt != VT_BSTR) return L"(missing)";
    return value.bstrVal != nullptr ? value.bstrVal : L"";
}

}  // namespace HartDtmTest
