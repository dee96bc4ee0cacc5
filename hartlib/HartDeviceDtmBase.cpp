// CHartDeviceDtmBase: construction, the data sources and the HART configuration, the protocol
// error texts and the document helpers shared by the other sources of the class.
#include "hartlib/HartDeviceDtmBase.h"

#include "hartlib/HartConfiguration.h"
#include "hartlib/HartDataSource.h"
#include "hartlib/HartExchange.h"
#include "hartlib/HartTransactionManager.h"

#include "DtmLib/config/DataFileFault.h"
#include "DtmLib/config/SharedConfiguration.h"
#include "DtmLib/data/OffLineDataSource.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/FileShelf.h"
#include "DtmLib/util/util.h"

#include "platform/activation/Activation.h"
#include "platform/fdt/FdtCategories.h"

#include <memory>
#include <new>

namespace HartLib {

namespace {

constexpr wchar_t kHartXmlLibrary[] = L"HartXMLWrenR1";
constexpr wchar_t kOffLineTemplate[] = L"OffLineDataSourceTemplate.xml";
constexpr wchar_t kTemplateDataSection[] = L"/configuration/dataSection";
constexpr wchar_t kHartConfigurationFile[] = L"HartConfiguration.xml";
constexpr wchar_t kUnknownError[] = L"Unknown Error";
constexpr wchar_t kTemplateRefused[] = L"the offline data source cannot take it";

// The template read as the data set of a new instance: its text, or what is wrong with it.
struct NewDataSet {
    std::wstring text;
    std::wstring fault;  // empty when the text is the data set
};

// The template's data set, read once per process and file for every instance: each instance loads
// the text alone, not the file into a document of its own that is then written out as text.
std::shared_ptr<const NewDataSet> ReadNewDataSet(const std::wstring& path)
{
    static auto* const shelf = new DtmLib::FileShelf<NewDataSet>;  // kept to the end of the process
    return shelf->Get(path, [](const std::wstring& file) {
        auto read = std::make_shared<NewDataSet>();
        if (const CComPtr<IXMLDOMDocument2> document = DtmLib::LoadXmlFile(file, &read->fault)) {
            CComPtr<IXMLDOMNode> section;
            CComBSTR text;
            if (document->selectSingleNode(CComBSTR(kTemplateDataSection), &section) != S_OK || !section) {
                read->fault = L"it holds no offline data set (no configuration/dataSection element)";
            } else if (FAILED(document->get_xml(&text))) {
                read->fault = kTemplateRefused;
            } else {
                read->text = DtmLib::BstrText(text);
            }
        }
        return std::shared_ptr<const NewDataSet>(std::move(read));
    });
}

// The generic HART protocol error texts; a derived DTM adds its own after these.
struct ProtocolErrorRow {
    LONG code;
    const wchar_t* textKey;
};
constexpr ProtocolErrorRow kProtocolErrors[] = {
    {kBadSimulationFileAccessDenied, L"BadSimulationFileAccessDenied_Label"},
    // A value the command cannot carry (300 for a one-byte item) or none to send.
    {static_cast<LONG>(kStatusConversionFailed.GetCode()), L"ValueNotConvertible_Label"},
    // A failed exchange with the device: silence, a time-out, no channel, a lost connection.
    {static_cast<LONG>(DtmLib::kStatusCommunicationStatusChanged.GetCode()), L"DeviceDidNotAnswer_Label"},
    {static_cast<LONG>(DtmLib::kStatusTransactionTimedOut.GetCode()), L"DeviceAnswerTimedOut_Label"},
    {static_cast<LONG>(DtmLib::kStatusNoCommunicationChannel.GetCode()), L"NoCommunicationChannel_Label"},
    {static_cast<LONG>(DtmLib::kStatusNotConnected.GetCode()), L"ConnectionAborted_Label"},
    {static_cast<LONG>(DtmLib::kStatusTransactionRefused.GetCode()), L"NoUsableWriteAnswer_Label"},
};

}  // namespace

CHartDeviceDtmBase::CHartDeviceDtmBase()
{
    DTM_SCOPE_TRACE("CHartDeviceDtmBase::CHartDeviceDtmBase");
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(kChannelDictionaryProgId, &clsid);
    if (SUCCEEDED(hr)) {
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IChannelDictionary,
                              reinterpret_cast<void**>(&_ChannelsDictionary));
    }
    if (FAILED(hr)) {
        _ChannelsDictionary.Release();
        DTM_LOG_ERROR(" CHartDeviceDtmBase::CHartDeviceDtmBase Failed to create _ChannelsDictionary hr = " +
                      std::to_string(hr));
    }
    _HartDataSourceCreated = false;
    _ProtocolId = kFdtHartProtocolId;
}

CHartDeviceDtmBase::~CHartDeviceDtmBase()
{
    {
        DTM_SCOPE_TRACE("CHartDeviceDtmBase::~CHartDeviceDtmBase");
        _BusAddress = 0;
        _ProtocolConfiguration.reset();
    }
    if (_ChannelsDictionary) (void)_ChannelsDictionary->Clear();
}

DtmLib::TransactionManager* CHartDeviceDtmBase::CreateTransactionManager()
{
    DTM_SCOPE_TRACE("CHartDeviceDtmBase::CreateTransactionManager");
    return new (std::nothrow) HartTransactionManager();
}

void CHartDeviceDtmBase::InitializeDataSource()
{
    DTM_SCOPE_TRACE("CHartDeviceDtmBase::InitializeDataSource");
    auto offline = std::make_unique<DtmLib::OffLineDataSource>();
    offline->SetConfigurationHelper(&_DtmConfigurationHelper);
    offline->SetGenericDtm(m_genericDtm);
    // The template is the data set of a new instance; IDtm::InitNew refuses without it.
    const std::wstring path = _AppDataFolder + kOffLineTemplate;
    const std::shared_ptr<const NewDataSet> dataSet = ReadNewDataSet(path);
    std::wstring fault = dataSet->fault;
    if (fault.empty() && offline->LoadXML(dataSet->text) != VARIANT_TRUE) {
        fault = kTemplateRefused;
    }
    _NewInstanceFault = fault.empty() ? std::wstring() : DtmLib::DataFileFault(path, fault);
    if (!fault.empty()) {
        DTM_LOG_ERROR(L"CHartDeviceDtmBase::InitializeDataSource cannot load the template " + _NewInstanceFault);
    }
    _OffLineDataStore = std::move(offline);
}

void CHartDeviceDtmBase::InitializeProtocolConfiguration()
{
    DTM_SCOPE_TRACE("CHartDeviceDtmBase::InitializeProtocolConfiguration");
    // Shared with the other instances of this data folder; initialised when it loaded.
    HRESULT loaded = E_FAIL;
    _ProtocolConfiguration =
        DtmLib::LoadSharedConfiguration<HartConfiguration>(_AppDataFolder + kHartConfigurationFile, &loaded);
    if (loaded != S_OK) {
        DTM_LOG_ERROR("CHartDeviceDtmBase::InitializeProtocolConfiguration load failed hr = " +
                      DtmLib::Decimal(loaded));
    }
}

void CHartDeviceDtmBase::InitializeProtocolErrorDescription()
{
    DTM_SCOPE_TRACE("CHartDeviceDtmBase::InitializeProtocolErrorDescription");
    for (const ProtocolErrorRow& row : kProtocolErrors) _ProtocolErrorDescriptions[row.code] = row.textKey;
}

HRESULT CHartDeviceDtmBase::GetProtocolErrorDescription(LONG code, BSTR* text)
{
    DTM_SCOPE_TRACE("CHartDeviceDtmBase::GetProtocolErrorDescription");
    if (text == nullptr) return E_POINTER;
    std::wstring description = kUnknownError;
    if (const auto found = _ProtocolErrorDescriptions.find(code);
        found != _ProtocolErrorDescriptions.end() && !found->second.empty()) {
        description = GetLocalizedString(found->second);
    }
    *text = SysAllocString(description.c_str());
    return S_OK;
}

int CHartDeviceDtmBase::InitializeCommunication()
{
    DTM_SCOPE_TRACE("CHartDeviceDtmBase::InitializeCommunication");
    return CDeviceDtmBase::InitializeCommunication();
}

void CHartDeviceDtmBase::InitializeHartDataSource()
{
    DTM_SCOPE_TRACE("CHartDeviceDtmBase::InitializeHartDataSource");
    auto dataSource = std::make_unique<HartDataSource>();
    WireHartDataSource(dataSource.get());
    _DataSource = std::move(dataSource);
}

void CHartDeviceDtmBase::WireHartDataSource(DtmLib::DataSource* dataSource)
{
    dataSource->SetGenericDtm(m_genericDtm);
    dataSource->SetDelayedResponseWaitTime(_DelayedResponseWaitTime);
    dataSource->SetDelayedResponseTries(_MaxDelayedResponseTries);
    dataSource->SetFrameEvents(_DtmEventsPtr);
    dataSource->SetTransactionManager(_TransactionManager);
    dataSource->Initialize();
    dataSource->SetProtocolConfiguration(dynamic_cast<DtmLib::DtmConfiguration*>(_ProtocolConfiguration.get()));
    dataSource->SetConfigurationHelper(&_DtmConfigurationHelper);
}

// --- Documents ------------------------------------------------------------------------------

HRESULT CHartDeviceDtmBase::ParseHartDocument(const wchar_t* className, BSTR xml, CComPtr<IXmlObject>& document)
{
    document.Release();
    const CComBSTR progId((std::wstring(kHartXmlLibrary) + L"." + className).c_str());
    IXmlObject* object = nullptr;
    const HRESULT hr = Parse(progId, xml, &object);
    document.Attach(object);
    if (SUCCEEDED(hr) && document) return hr;
    document.Release();
    return FAILED(hr) ? hr : E_FAIL;
}

HRESULT CHartDeviceDtmBase::ParseHartTemplate(const wchar_t* className, const wchar_t* templateName,
                                              CComPtr<IXmlObject>& document)
{
    document.Release();
    CComBSTR text;
    if (!GetFileContent(templateName, &text)) {
        DTM_LOG_ERROR(std::wstring(L"CHartDeviceDtmBase cannot read the template ") + templateName);
        return E_FAIL;
    }
    return ParseHartDocument(className, text, document);
}

}  // namespace HartLib
