#pragma once
// CWrenRev1DeviceDtm: the device DTM of the Wren transmitter, revision 1, which the business
// object creates and owns. It stands on the HART device DTM base, names the device, and receives
// what the HART transaction manager reports (errors, progress) to pass it on to the frame.
//
// User-interface thread only, but for the transaction manager's reports, which come on its
// worker thread.

#include "hartlib/HartDeviceDtmBase.h"
#include "hartlib/HartTransactionManager.h"

// The identification text of this device DTM.
inline constexpr wchar_t kWrenRev1DisplayName[] = L"Wren V01 Wireless DTM 5B1F01h";

class CWrenRev1DeviceDtm : public HartLib::CHartDeviceDtmBase, public HartLib::HartTransactionObserver {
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
    int ExtendInformationDocument(IXmlObject* information) override;
    int GetFeatureItems(DtmLib::ItemCollection& items) override;
    int ReservedHook() override;
    // The HART transaction manager, reporting to this object.
    DtmLib::TransactionManager* CreateTransactionManager() override;
};
