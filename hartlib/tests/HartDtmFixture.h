#pragma once
// A HART device DTM installed for one test: a registry of its own in which both document
// libraries are registered and the channel components are served by this process; a data folder
// copied from the DTM's own, with a configuration that adds channel modules, channels and the
// exported item list; a business object over a HART device DTM that opens its members to the
// test; and a recording frame.
//
// The test program's main thread is the business object's single-threaded apartment.

#include "testsupport/BoTestSupport.h"
#include "testsupport/LogCapture.h"

#include "hartlib/ChannelComponents.h"
#include "hartlib/HartDeviceDtmBase.h"
#include "hartlib/HartTransactionManager.h"

#include "DtmLib/bo/DtmImpl.h"
#include "DtmLib/data/ItemCollections.h"

#include "platform/tests/TempRegistry.h"
#include "testsupport/FakeFrame.h"
#include "testsupport/HResultChecks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace HartDtmTest {

inline constexpr wchar_t kHartProtocol[] = L"036D1498-387B-11D4-86E1-00E0987270B9";

// The HART device DTM of the tests: the device class's two hooks, and records of the base's
// services that belong to the business object's other concerns.
class TestHartDtm : public HartLib::CHartDeviceDtmBase {
public:
    using CHartDeviceDtmBase::_Address1;
    using CHartDeviceDtmBase::_Address2;
    using CHartDeviceDtmBase::_Address3;
    using CHartDeviceDtmBase::_BusAddress;
    using CHartDeviceDtmBase::_ChannelConfiguration;
    using CHartDeviceDtmBase::_ChannelsDictionary;
    using CHartDeviceDtmBase::_CommunicationReference;
    using CHartDeviceDtmBase::_ConnectionStatus;
    using CHartDeviceDtmBase::_DataSource;
    using CHartDeviceDtmBase::_DataState;
    using CHartDeviceDtmBase::_DeviceTag;
    using CHartDeviceDtmBase::_EventOnline;
    using CHartDeviceDtmBase::_FrameFdtVersion;
    using CHartDeviceDtmBase::_IgnoreDeviceValidity;
    using CHartDeviceDtmBase::_NewInstanceFault;
    using CHartDeviceDtmBase::_OffLineDataStore;
    using CHartDeviceDtmBase::_ProtocolConfiguration;
    using CHartDeviceDtmBase::_pSchemaCache;
    using CHartDeviceDtmBase::_SchemaNamespaces;
    using CHartDeviceDtmBase::_StorageState;
    using CHartDeviceDtmBase::CreateChannels;
    using CHartDeviceDtmBase::GetDeviceStatus;
    using CHartDeviceDtmBase::HandleConnectResponse;
    using CHartDeviceDtmBase::HandleDeviceIdentificationInformation;
    using CHartDeviceDtmBase::HandleGetChannelsCollection;
    using CHartDeviceDtmBase::HandleGetParameter;
    using CHartDeviceDtmBase::HandleInitializeChannel;
    using CHartDeviceDtmBase::HandleSetParameter;
    using CHartDeviceDtmBase::HandleTransactionResponse;
    using CHartDeviceDtmBase::m_dataSourceStatus;
    using CHartDeviceDtmBase::PrepareConnectRequest;
    using CHartDeviceDtmBase::PrepareDisConnectRequest;
    using CHartDeviceDtmBase::ReadFromStream;
    using CHartDeviceDtmBase::ReleaseChannels;

    int dataSourcesCreated = 0;
    int validityChecks = 0;
    int saveRequests = 0;
    // Answers ReadItems when set.
    std::function<DtmLib::StatusCode(DtmLib::ItemCollection&, DtmLib::ItemValueResultCollection&)> readItems;

    DtmLib::StatusCode ReadItems(DtmLib::ItemCollection& items, DtmLib::ItemValueResultCollection& results) override
    {
        return readItems ? readItems(items, results) : CHartDeviceDtmBase::ReadItems(items, results);
    }
    HRESULT SaveRequest(VARIANT_BOOL* result) override
    {
        ++saveRequests;
        if (result != nullptr) *result = VARIANT_TRUE;
        return S_OK;
    }
    DtmLib::TransactionManager* Manager() const { return _TransactionManager; }
    DWORD GenericDtmCookie() const { return _GenericDtmCookie; }

protected:
    int ExtendInformationDocument(IXmlObject*) override { return 0; }
    int ReservedHook() override { return 0; }
    void InitializeHartDataSource() override
    {
        ++dataSourcesCreated;
        CHartDeviceDtmBase::InitializeHartDataSource();
    }
    int IsValidDevice() override { return ++validityChecks, 1; }
};

DECLARE_CLSID(HartTestBusinessObject, "7C1D5E93-2A4B-4F60-8E1C-5B9A3D2F7E48");

class HartTestBusinessObject
    : public DtmLib::DtmImpl<HartTestBusinessObject, &CLSID_HartTestBusinessObject, CComSingleThreadModel> {
public:
    HartTestBusinessObject() : m_device(new TestHartDtm()) { _Dtm = m_device; }
    ~HartTestBusinessObject()
    {
        delete _Dtm;
        *destroyed = true;
    }
    HRESULT FinalConstruct();
    void FinalRelease() { _Dtm->DtmFinalRelease(); }

    TestHartDtm& Device() { return *m_device; }
    const std::shared_ptr<std::atomic<bool>> destroyed = std::make_shared<std::atomic<bool>>(false);

private:
    TestHartDtm* m_device;
};

// The DTM's data folder and registry for one test, with the channel components served.
class HartDtmInstallation {
public:
    HartDtmInstallation();
    ~HartDtmInstallation();
    HartDtmInstallation(const HartDtmInstallation&) = delete;
    HartDtmInstallation& operator=(const HartDtmInstallation&) = delete;

    std::filesystem::path DataPath(const std::string& name) const { return m_data / name; }
    void WriteFile(const std::string& name, const std::string& text) const;
    void RemoveFile(const std::string& name) const;

private:
    TempRegistry m_registry;
    std::filesystem::path m_data;
    std::vector<DWORD> m_classCookies;
};

// One business object of the installed DTM, created by the test (Create), with a frame.
class HartDtmTest : public ::testing::Test {
protected:
    void TearDown() override;

    // Creates an object and makes it the test's current one; with environment, also
    // IPersistStreamInit::InitNew and IDtm::Environment (which starts the HART transaction
    // manager). Every object created is taken down through its release road at the end.
    void Create(bool environment = true);
    TestHartDtm& Dtm() { return object->Device(); }
    template <class I>
    CComQIPtr<I> As()
    {
        return CComQIPtr<I>(static_cast<IDtm*>(object.p));
    }
    // The names of the channels the dictionary holds, in order.
    std::vector<std::wstring> ChannelNames();
    // The number of recorded frame calls of one method.
    size_t FrameCalls(const wchar_t* method) { return frame->Recorder().Count(method); }

    HartDtmInstallation installation;
    CComPtr<wren::test::FakeFrame> frame = wren::test::FakeFrame::Create();
    CComPtr<CComObject<HartTestBusinessObject>> object;

private:
    void Release(CComPtr<CComObject<HartTestBusinessObject>> released);
    std::vector<CComPtr<CComObject<HartTestBusinessObject>>> m_objects;
};

// A connect response: with a communication error when errorString is given, else with the
// reference (none when empty).
std::wstring ConnectResponse(const std::wstring& reference, const wchar_t* errorString = nullptr,
                             const std::wstring& errorTag = L"", const std::wstring& errorDescriptor = L"");

// A document read back for checks, with the prefixes of the HART documents bound.
class Xml {
public:
    explicit Xml(const std::wstring& text);
    bool Loaded() const { return m_loaded; }
    long Count(const wchar_t* xpath) const;
    // The attribute of the first element the XPath selects; "(missing)" when either is missing.
    std::wstring Attribute(const wchar_t* xpath, const wchar_t* name) const;

private:
    CComPtr<IXMLDOMDocument2> m_document;
    bool m_loaded = false;
};

}  // namespace HartDtmTest
