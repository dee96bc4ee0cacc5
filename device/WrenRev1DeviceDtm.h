#pragma once
// CWrenRev1DeviceDtm: the device DTM of the Wren transmitter, revision 1, which the business
// object creates and owns. It stands on the HART device DTM base, names the device (also as the
// tag of a new instance), lets a download carry only the items the user chose, creates the
// device data source at the first connection, describes the device's protocol error codes, and
// receives what the HART transaction manager reports (errors, progress) to pass it on to the
// frame.
//
// It keeps the DTM-side values of the update-rate methods ("update_period_local_time",
// "update_period_local", "update_rate_method_local") as application data for the instance's
// lifetime; they are not persisted.
//
// User-interface thread only, but for the transaction manager's reports, which come on its
// worker thread, and the application data of the update-rate methods, which the worker's
// commands reach too (guarded by its own lock).

#include "hartlib/HartDeviceDtmBase.h"
#include "hartlib/HartTransactionManager.h"

#include "platform/automation/ComVariant.h"

#include <map>
#include <mutex>
#include <string>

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
    void ShowProgress(int percent, const std::wstring& text, bool visible, CComPtr<IDtmEvents>& events) override;
    std::wstring GetFrameApplicationName() override;
    // The device no longer answers: the DTM goes offline and its open screens say so.
    void OnDeviceLost() override;

    // The update-rate methods' values first, then the HART layer's keys.
    HRESULT HandleGetApplicationData(BSTR key, VARIANT* value, VARIANT_BOOL* found) override;
    HRESULT HandleSetApplicationData(BSTR key, VARIANT value, VARIANT_BOOL* handled) override;

protected:
    int ExtendInformationDocument(IXmlObject* information) override;
    int GetFeatureItems(DtmLib::ItemCollection& items) override;
    int ReservedHook() override;
    // The HART transaction manager, reporting to this object.
    DtmLib::TransactionManager* CreateTransactionManager() override;
    // The device data source, wired as the HART layer wires its own; the transaction manager
    // waits the DTM's transaction time-out for each answer.
    void InitializeHartDataSource() override;
    // The HART layer's texts, then the device's.
    void InitializeProtocolErrorDescription() override;

private:
    std::mutex _LocalValuesLock;
    std::map<std::wstring, CComVariant> _LocalValues;  // guarded by _LocalValuesLock
};
