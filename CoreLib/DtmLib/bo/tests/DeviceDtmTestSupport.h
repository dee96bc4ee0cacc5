#pragma once
// Test doubles and fixtures of the device DTM base's tests: a most derived device DTM that
// records the protocol layer's hooks and opens its members to the tests, a business object over
// it, an installed DTM (a registry of the test's own naming a copy of the fixture data folder,
// with the document library registered), the base of fixtures that take their objects down
// whatever state a test leaves them in, and a reader of XML documents by XPath.

#include "testsupport/BoTestSupport.h"
#include "testsupport/TempFolder.h"

#include "DtmLib/bo/DeviceDtmBase.h"
#include "DtmLib/bo/DtmImpl.h"
#include "DtmLib/worker/TransactionManager.h"

#include "platform/tests/TempRegistry.h"
#include "platform/xml/XmlDom.h"
#include "testsupport/FakeFrame.h"
#include "testsupport/HResultChecks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace wren::test {

inline constexpr wchar_t kRegistryKey[] = L"Pellimore\\DTMWrenRev1";
// The DTM name of the fixture data folder's information templates and configuration.
inline constexpr wchar_t kFixtureDtmName[] = L"Wren Test DTM";
inline constexpr wchar_t kHartBusCategory[] = L"036D1498-387B-11D4-86E1-00E0987270B9";

// A transaction manager that tells when it is gone, with short waits.
class ProbeManager : public DtmLib::TransactionManager {
public:
    explicit ProbeManager(std::atomic<bool>& destroyed);
    ~ProbeManager() override;

private:
    std::atomic<bool>& m_destroyed;
};

// The most derived class of the tests: records the hooks it is asked for.
class TestDeviceDtm : public DtmLib::CDeviceDtmBase {
public:
    using CDeviceDtmBase::AddHelpDocument;
    using CDeviceDtmBase::GetDeviceStatus;
    using CDeviceDtmBase::GetFeatureItems;
    using CDeviceDtmBase::InitializeChannels;
    using CDeviceDtmBase::ReleaseChannels;
    // Steps and members the tests reach.
    using CDeviceDtmBase::_AppDataFolder;
    using CDeviceDtmBase::_ConnectionStatus;
    using CDeviceDtmBase::_ContainerMap;
    using CDeviceDtmBase::_DelayedResponseWaitTime;
    using CDeviceDtmBase::_DeviceTypeId;
    using CDeviceDtmBase::_DtmDate;
    using CDeviceDtmBase::_DtmExternalHostMap;
    using CDeviceDtmBase::_DtmFdtVersion;
    using CDeviceDtmBase::_DtmName;
    using CDeviceDtmBase::_DtmVersion;
    using CDeviceDtmBase::_EnableLog;
    using CDeviceDtmBase::_FrameFdtVersion;
    using CDeviceDtmBase::_IgnoreDeviceValidity;
    using CDeviceDtmBase::_LogConfigFile;
    using CDeviceDtmBase::_LogDirectory;
    using CDeviceDtmBase::_LogLife;
    using CDeviceDtmBase::_ManufacturerId;
    using CDeviceDtmBase::_MaxDelayedResponseTries;
    using CDeviceDtmBase::_ParentFdtVersion;
    using CDeviceDtmBase::_PrivateDialogEnabled;
    using CDeviceDtmBase::_SchemaNamespaces;
    using CDeviceDtmBase::_StringCache;
    using CDeviceDtmBase::_SupportedBusCategories;
    using CDeviceDtmBase::_SupportedLanguages;
    using CDeviceDtmBase::_TransactionTimeOut;
    using CDeviceDtmBase::_UserLevel;
    using CDeviceDtmBase::_VendorName;
    using CDeviceDtmBase::CreateSchemaCache;
    using CDeviceDtmBase::InitializeSchemaCache;
    using CDeviceDtmBase::m_appPath;
    using CDeviceDtmBase::UpdateRegistryInfo;

    std::vector<std::string> hooks;
    bool createsManager = true;
    std::atomic<bool> managerCreated{false};
    std::atomic<bool> managerDestroyed{false};

    LCID Language() const { return m_languageId; }
    const std::wstring& StorageState() const { return _StorageState; }
    const std::wstring& DataState() const { return _DataState; }
    const std::wstring& OperationalMode() const { return _OperationalMode; }
    const std::wstring& InstanceId() const { return _InstanceId; }
    const std::wstring& FrameSchemaPath() const { return _FrameSchemaPath; }
    const std::wstring& MutexName() const { return _MutexName; }
    DWORD GenericDtmCookie() const { return _GenericDtmCookie; }
    DWORD ContainerCookie() const { return _FdtContainerCookie; }
    IGlobalInterfaceTable* Table() const { return _GIT; }
    const std::wstring& RegistryKey() const { return _RegistryKey; }
    std::wstring SystemGuiLabel() const { return std::wstring(_SystemGuiLabel.View()); }
    IXMLDOMSchemaCollection* SchemaCache() const { return _pSchemaCache; }
    bool HasUser() const { return _DtmUser != nullptr; }
    bool HasConfiguration() const { return _Configuration != nullptr; }
    void SetPaths(const wchar_t* appPath, const wchar_t* appData, const wchar_t* reference)
    {
        m_appPath = appPath;
        _AppDataPath = appData;
        _CommunicationReference = reference;
    }
    // Hands a loaded configuration to the helper, as loading the configuration does.
    void UseConfiguration(std::unique_ptr<DtmLib::DtmConfiguration> configuration);

protected:
    void InitializeDataSource() override { hooks.push_back("InitializeDataSource"); }
    void InitializeProtocolConfiguration() override { hooks.push_back("InitializeProtocolConfiguration"); }
    void InitializeProtocolErrorDescription() override { hooks.push_back("InitializeProtocolErrorDescription"); }
    void OnCommunicationSet() override { hooks.push_back("OnCommunicationSet"); }
    HRESULT HandleGetParameter(BSTR, BSTR*) override { return Hook("HandleGetParameter"); }
    HRESULT HandleSetParameter(BSTR, BSTR, VARIANT_BOOL*) override { return Hook("HandleSetParameter"); }
    int ExtendInformationDocument(IXmlObject*) override { return Hook("ExtendInformationDocument"); }
    HRESULT HandleConnectResponse(BSTR, BSTR) override { return Hook("HandleConnectResponse"); }
    IXmlObject* PrepareConnectRequest() override { return Hook("PrepareConnectRequest"), nullptr; }
    IXmlObject* PrepareDisConnectRequest() override { return Hook("PrepareDisConnectRequest"), nullptr; }
    DtmLib::StatusCode GetDeviceStatus() override { return Hook("GetDeviceStatus"), DtmLib::kStatusFailure; }
    HRESULT HandleGetChannelsCollection(IFdtChannelCollection**) override
    {
        return Hook("HandleGetChannelsCollection");
    }
    HRESULT HandleTransactionResponse(BSTR, BSTR) override { return Hook("HandleTransactionResponse"); }
    HRESULT HandleDeviceIdentificationInformation(BSTR, BSTR, BSTR*) override
    {
        return Hook("HandleDeviceIdentificationInformation");
    }
    int ReservedHook() override { return 0; }
    DtmLib::TransactionManager* CreateTransactionManager() override;

private:
    HRESULT Hook(const char* name)
    {
        hooks.push_back(name);
        return S_OK;
    }
};

DECLARE_CLSID(TestBusinessObject, "0B7C4E2A-6D1F-4F58-A3C2-8E5D9B1A7F60");

// A business object over the test device DTM, set up as the DTM's own is.
class TestBusinessObject
    : public DtmLib::DtmImpl<TestBusinessObject, &CLSID_TestBusinessObject, CComSingleThreadModel> {
public:
    TestBusinessObject() : m_device(new TestDeviceDtm()) { _Dtm = m_device; }
    ~TestBusinessObject()
    {
        delete _Dtm;
        *destroyed = true;
    }
    HRESULT FinalConstruct()
    {
        _Dtm->SetGenericDtm(static_cast<IDtm*>(this));
        _Dtm->DtmFinalConstruct(kRegistryKey);
        _Dtm->UpdateDtmDeviceTypeID(CComBSTR(L"4FEB710B-DFB4-40C9-B285-4EBDE59FB998"), CComBSTR(L"1"));
        return S_OK;
    }
    void FinalRelease() { _Dtm->DtmFinalRelease(); }

    TestDeviceDtm& Device() { return *m_device; }
    // Set when the object is gone.
    const std::shared_ptr<std::atomic<bool>> destroyed = std::make_shared<std::atomic<bool>>(false);

private:
    TestDeviceDtm* m_device;
};

using BusinessObject = CComPtr<CComObject<TestBusinessObject>>;

std::int32_t StateOf(IGenericDtm* dtm);

// The frame's answer to a user dialog in which the user pressed the button.
std::wstring DialogAnswer(const wchar_t* button);

// A DTM installed for one test: $WREN_REGISTRY points to a registry of its own, in which the
// document library is registered and the DTM's settings name a copy of the fixture data folder
// (AppData) and the folder of the test validators (AppPath).
class InstalledDtm {
public:
    InstalledDtm();
    InstalledDtm(const InstalledDtm&) = delete;
    InstalledDtm& operator=(const InstalledDtm&) = delete;

    // A text value under the DTM's settings key; RemoveSetting deletes one.
    void SetSetting(const wchar_t* name, const std::wstring& text);
    void RemoveSetting(const wchar_t* name);
    // The copy of the fixture data folder, with a trailing separator.
    std::wstring DataFolder() const { return m_data.WidePathWithSeparator(); }
    std::filesystem::path DataPath(const std::string& relative) const { return m_data.Path() / relative; }
    // The text of a file, empty when it cannot be read.
    static std::string ReadFile(const std::filesystem::path& file);

private:
    TempRegistry m_registry;
    wren::test::TempFolder m_data;
};

// Base of fixtures that create business objects: the test thread is the frame's apartment, and
// every object created is taken down at the end (through its release road) and destroyed. A
// fixture that keeps an object in a member releases it in its own TearDown first.
class BusinessObjectTest : public ::testing::Test {
protected:
    BusinessObject CreateObject();
    // Takes the object down, drops the caller's reference and checks that it is destroyed.
    void ReleaseObject(BusinessObject& object);
    void TearDown() override;

    ApartmentScope apartment;

private:
    std::vector<BusinessObject> m_created;
};

// One business object of the installed DTM, created for the test, and a recording frame whose
// schema folder is the fixture's.
class InstalledObject : public BusinessObjectTest {
protected:
    void SetUp() override;
    void TearDown() override;

    TestDeviceDtm& Dtm() { return object->Device(); }
    template <class I>
    CComQIPtr<I> As()
    {
        return CComQIPtr<I>(static_cast<IDtm*>(object.p));
    }
    std::int32_t State() { return StateOf(As<IGenericDtm>()); }
    // A new instance (IPersistStreamInit::InitNew) in the frame's environment (IDtm::Environment).
    void TakeEnvironment();

    InstalledDtm installed;
    CComPtr<wren::test::FakeFrame> frame = wren::test::FakeFrame::Create();
    CComBSTR tag{L"wren-1"};
    BusinessObject object;
};

// A document read back for checks, with prefixes for XPath bound by namespaces (a
// SelectionNamespaces value).
class XmlReader {
public:
    XmlReader(const std::wstring& xml, const wchar_t* namespaces);

    bool Loaded() const { return m_loaded; }
    long Count(const wchar_t* xpath) const;
    // The attribute of the first element the XPath selects; kMissing when either is missing.
    std::wstring Attribute(const wchar_t* xpath, const wchar_t* name) const;
    static constexpr wchar_t kMissing[] = L"(missing)";

private:
    CComPtr<IXMLDOMDocument2> m_document;
    bool m_loaded = false;
};

}  // namespace wren::test
