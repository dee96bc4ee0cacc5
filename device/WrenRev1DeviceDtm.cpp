#include "device/WrenRev1DeviceDtm.h"

#include "DtmLib/logging/DtmLogger.h"

#include <new>

CWrenRev1DeviceDtm::CWrenRev1DeviceDtm()
{
    _DtmDisplayName = kWrenRev1DisplayName;
    // The download list screen lets the user choose the items of a download.
    _SelectableDownloadList = true;
}

CWrenRev1DeviceDtm::~CWrenRev1DeviceDtm() = default;

int CWrenRev1DeviceDtm::ExtendInformationDocument(IXmlObject*) { return 0; }

int CWrenRev1DeviceDtm::GetFeatureItems(DtmLib::ItemCollection&) { return 0; }

int CWrenRev1DeviceDtm::ReservedHook() { return 0; }

DtmLib::TransactionManager* CWrenRev1DeviceDtm::CreateTransactionManager()
{
    auto* manager = new (std::nothrow) HartLib::HartTransactionManager();
    if (manager != nullptr) manager->SetObserver(this);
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
