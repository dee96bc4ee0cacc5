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

ProbeManager::ProbeManager(std::atomic<bool>& destroyed) : m_destroyed(destroyed)
{
    DtmLib::TransactionManagerTimings timings;
    timings.idlePollMs = 1;
    timings.stopWaitSliceMs = 1;
    SetTimings(timings);
}

ProbeManager::~ProbeManager() { m_destroyed = true; }

void TestDeviceDtm::UseConfiguration(std::unique_ptr<DtmLib::DtmConfiguration> configuration)
{
    _Configuration = configuration.get();
    _DtmConfigurationHelper.SetConfiguration(configuration.release());
}

DtmLib::TransactionManager* TestDeviceDtm::CreateTransactionManager()
{
    if (!createsManager) return nullptr;
    managerCreated = true;
    return new ProbeManager(managerDestroyed);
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
    std::filesystem::copy(WREN_BO_TESTDATA, m_data.Path(), std::filesystem::copy_options::recursive);
    SetSetting(L"AppData", DataFolder());
    SetSetting(L"AppPath", wren::utf8::ToWide(WREN_BO_VALIDATORS_DIR) + L"/");
}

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
    EXPECT_TRUE(PumpUntil([&] { return !device.managerCreated || device.managerDestroyed; }));
    if (device.GenericDtmCookie() != 0) {
        EXPECT_OK(device.NotifyPreparedToRelease());
    }
    const std::shared_ptr<std::atomic<bool>> destroyed = object->destroyed;
    const auto tracked = std::find_if(m_created.begin(), m_created.end(),
                                      [&](const BusinessObject& created) { return created.p == object.p; });
    if (tracked != m_created.end()) m_created.erase(tracked);
    object.Release();
    EXPECT_TRUE(PumpUntil([&] { return destroyed->load(); })) << "the business object stays alive";
}

void BusinessObjectTest::TearDown()
{
    while (!m_created.empty()) {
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

// --- XmlReader ------------------------------------------------------------------------------

XmlReader::XmlReader(const std::wstring& xml, const wchar_t* namespaces)
{
    if (FAILED(CreateXmlDocument(&m_document))) return;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    m_loaded = SUCCEEDED(m_document->loadXML(CComBSTR(xml), &loaded)) && loaded == VARIANT_TRUE;
    (void)m_document->setProperty(CComBSTR(L"SelectionNamespaces"), CComVariant(namespaces));
}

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
    if (!m_loaded || m_document->selectSingleNode(CComBSTR(xpath), &node) != S_OK) return kMissing;
    CComQIPtr<IXMLDOMElement> element(node.p);
    CComVariant value;
    if (!element || element->getAttribute(CComBSTR(name), &value) != S_OK || value.vt != VT_BSTR) return kMissing;
    return value.bstrVal != nullptr ? value.bstrVal : L"";
}

}  // namespace wren::test
