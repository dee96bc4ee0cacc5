#include "device/WrenRev1DeviceDtm.h"

#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/worker/TransactionManager.h"

#include "platform/fdt/FdtCategories.h"

CWrenRev1DeviceDtm::CWrenRev1DeviceDtm()
{
    _ProtocolId = kFdtHartProtocolId;
    _DtmDisplayName = kWrenRev1DisplayName;
}

CWrenRev1DeviceDtm::~CWrenRev1DeviceDtm() = default;

void CWrenRev1DeviceDtm::InitializeDataSource() { NotAvailable("CWrenRev1DeviceDtm::InitializeDataSource"); }

void CWrenRev1DeviceDtm::InitializeProtocolConfiguration()
{
    NotAvailable("CWrenRev1DeviceDtm::InitializeProtocolConfiguration");
}

void CWrenRev1DeviceDtm::OnCommunicationSet() { NotAvailable("CWrenRev1DeviceDtm::OnCommunicationSet"); }

HRESULT CWrenRev1DeviceDtm::HandleGetParameter(BSTR, BSTR* parameters)
{
    if (parameters != nullptr) *parameters = nullptr;
    return NotImplemented("CWrenRev1DeviceDtm::HandleGetParameter");
}

HRESULT CWrenRev1DeviceDtm::HandleSetParameter(BSTR, BSTR, VARIANT_BOOL* result)
{
    return RefuseNotImplemented("CWrenRev1DeviceDtm::HandleSetParameter", result);
}

int CWrenRev1DeviceDtm::ExtendInformationDocument(IXmlObject*) { return 0; }

HRESULT CWrenRev1DeviceDtm::HandleConnectResponse(BSTR, BSTR)
{
    return NotImplemented("CWrenRev1DeviceDtm::HandleConnectResponse");
}

IXmlObject* CWrenRev1DeviceDtm::PrepareConnectRequest()
{
    NotImplemented("CWrenRev1DeviceDtm::PrepareConnectRequest");
    return nullptr;
}

IXmlObject* CWrenRev1DeviceDtm::PrepareDisConnectRequest()
{
    NotImplemented("CWrenRev1DeviceDtm::PrepareDisConnectRequest");
    return nullptr;
}

DtmLib::StatusCode CWrenRev1DeviceDtm::GetDeviceStatus()
{
    NotImplemented("CWrenRev1DeviceDtm::GetDeviceStatus");
    return DtmLib::kStatusFailure;
}

HRESULT CWrenRev1DeviceDtm::HandleGetChannelsCollection(IFdtChannelCollection** channels)
{
    if (channels != nullptr) *channels = nullptr;
    return NotImplemented("CWrenRev1DeviceDtm::HandleGetChannelsCollection");
}

HRESULT CWrenRev1DeviceDtm::HandleTransactionResponse(BSTR invokeId, BSTR response)
{
    DtmLib::TransactionManager* manager = GetTransactionManager();
    if (manager == nullptr) {
        DTM_LOG_ERROR("CWrenRev1DeviceDtm::HandleTransactionResponse TransactionManager  null");
        return S_FALSE;
    }
    return manager->OnTransactionResponse(invokeId, response) == 0 ? S_OK : S_FALSE;
}

HRESULT CWrenRev1DeviceDtm::HandleDeviceIdentificationInformation(BSTR, BSTR, BSTR* identification)
{
    if (identification != nullptr) *identification = nullptr;
    return NotImplemented("CWrenRev1DeviceDtm::HandleDeviceIdentificationInformation");
}

int CWrenRev1DeviceDtm::GetFeatureItems(DtmLib::ItemCollection&) { return 0; }

int CWrenRev1DeviceDtm::ReservedHook() { return 0; }

DtmLib::TransactionManager* CWrenRev1DeviceDtm::CreateTransactionManager()
{
    auto* manager = new HartLib::HartTransactionManager();
    manager->SetObserver(this);
    return manager;
}

void CWrenRev1DeviceDtm::SetCommunicationErrorType(DtmLib::CommunicationErrorType type, const std::wstring& text)
{
    CDeviceDtmBase::SetCommunicationErrorType(type, text);
}

void CWrenRev1DeviceDtm::ShowProgress(int percent, const std::wstring& text, bool visible)
{
    HRESULT hr = S_OK;
    const CComPtr<IDtmEvents> events = FrameEventsFromGlobal(hr);
    if (!events) {
        DTM_LOG_ERROR("CWrenRev1DeviceDtm::ShowProgress the frame's events cannot be had hr = " + std::to_string(hr));
        return;
    }
    (void)events->OnProgress(_SystemTag, CComBSTR(text.c_str()), static_cast<SHORT>(percent),
                             visible ? VARIANT_TRUE : VARIANT_FALSE);
}

std::wstring CWrenRev1DeviceDtm::GetFrameApplicationName() { return _FrameSchemaPath; }
