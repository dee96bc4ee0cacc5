#pragma once
// CWrenRev1DeviceDtm: the device DTM of the Wren transmitter, revision 1, which the business
// object creates and owns.
//
// The HART layer's device DTM base is not built yet: this class stands on the framework's base
// and takes the HART base's place as far as the business object needs it now. It names the
// HART protocol and the device, runs the HART transaction manager (with its retry rules) and
// receives what that reports, forwards transaction responses to it, and answers the protocol
// hooks it cannot serve as a DTM without HART communication would (logged, E_NOTIMPL, no data
// source).
//
// User-interface thread only, but for the transaction manager's reports, which come on its
// worker thread.

#include "DtmLib/bo/DeviceDtmBase.h"
#include "hartlib/HartTransactionManager.h"

// The identification text of this device DTM.
inline constexpr wchar_t kWrenRev1DisplayName[] = L"Wren V01 Wireless DTM 5B1F01h";

class CWrenRev1DeviceDtm : public DtmLib::CDeviceDtmBase, public HartLib::HartTransactionObserver {
public:
    CWrenRev1DeviceDtm();
    ~CWrenRev1DeviceDtm() override;

    using CDeviceDtmBase::GetDeviceStatus;
    using CDeviceDtmBase::ShowProgress;

    // HartTransactionObserver (worker thread): errors and progress reach the frame through the
    // Global Interface Table.
    void SetCommunicationErrorType(DtmLib::CommunicationErrorType type, const std::wstring& text) override;
    void ShowProgress(int percent, const std::wstring& text, bool visible) override;
    std::wstring GetFrameApplicationName() override;

protected:
    void InitializeDataSource() override;
    void InitializeProtocolConfiguration() override;
    void OnCommunicationSet() override;
    HRESULT HandleGetParameter(BSTR parameterPath, BSTR* parameters) override;
    HRESULT HandleSetParameter(BSTR parameterPath, BSTR parameters, VARIANT_BOOL* result) override;
    int ExtendInformationDocument(IXmlObject* information) override;
    HRESULT HandleConnectResponse(BSTR invokeId, BSTR response) override;
    IXmlObject* PrepareConnectRequest() override;
    IXmlObject* PrepareDisConnectRequest() override;
    DtmLib::StatusCode GetDeviceStatus() override;
    HRESULT HandleGetChannelsCollection(IFdtChannelCollection** channels) override;
    // Hands the response to the transaction manager: S_OK when it was the pending one, S_FALSE
    // when it was not or there is no manager.
    HRESULT HandleTransactionResponse(BSTR invokeId, BSTR response) override;
    HRESULT HandleDeviceIdentificationInformation(BSTR deviceTypeId, BSTR protocolId, BSTR* identification) override;
    int GetFeatureItems(DtmLib::ItemCollection& items) override;
    int ReservedHook() override;
    // The HART transaction manager, reporting to this object.
    DtmLib::TransactionManager* CreateTransactionManager() override;
};
