#pragma once
// CWrenRev1DeviceDtm: the device DTM of the Wren transmitter, revision 1, which the business
// object creates and owns. It stands on the HART device DTM base and names the device.
//
// User-interface thread only.

#include "hartlib/HartDeviceDtmBase.h"

// The identification text of this device DTM.
inline constexpr wchar_t kWrenRev1DisplayName[] = L"Wren V01 Wireless DTM 5B1F01h";

class CWrenRev1DeviceDtm : public HartLib::CHartDeviceDtmBase {
public:
    CWrenRev1DeviceDtm();
    ~CWrenRev1DeviceDtm() override;

    using CDeviceDtmBase::GetDeviceStatus;

protected:
    int ExtendInformationDocument(IXmlObject* information) override;
    int GetFeatureItems(DtmLib::ItemCollection& items) override;
    int ReservedHook() override;
};
