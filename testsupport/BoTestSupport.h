#pragma once
// Helpers of the business object's tests: the test thread as the frame's single-threaded
// apartment, and a pump that serves its queue (calls marshalled from worker threads, posted
// messages) until a condition holds.

#include "platform/apartment/Apartment.h"
#include "platform/fdt/FdtDtm.h"
#include "platform/gendtm/GenericDtm.h"
#include "platform/persist/Persist.h"
#include "platform/threading/Threading.h"
#include "platform/windows/WinUser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace wren::test {

// The interfaces a business object answers besides IUnknown and IDispatch, in the order of its map.
inline const IID* const kBusinessObjectInterfaces[] = {
    &IID_IDtm,
    &IID_IDtmInformation,
    &IID_IDtmDocumentation,
    &IID_IGenericAuditTrail,
    &IID_IPersistPropertyBag,
    &IID_IPersistStreamInit,
    &IID_IDtmActiveXInformation,
    &IID_IDtmParameter,
    &IID_IFdtCommunicationEvents,
    &IID_IDtmOnlineDiagnosis,
    &IID_IFdtEvents,
    &IID_IGenericDtm,
    &IID_IGenericDtm1,
    &IID_IGenericDtm2,
    &IID_ITypeInfoProvider,
    &IID_IDtmChannel,
    &IID_IDtmDataExchange,
    &IID_IDtm2,
    &IID_IDtmInformation2,
    &IID_IDtmDiagnosis,
    &IID_IDtmSingleInstanceDataAccess,
    &IID_IFdtCommunicationEvents2,
    &IID_IDtmOnlineParameter,
    &IID_IDtmSingleDeviceDataAccess,
    &IID_IGenericDtmExternal,
};

// The calling thread is a single-threaded apartment while the object lives.
class ApartmentScope {
public:
    ApartmentScope() { EXPECT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
    ~ApartmentScope() { CoUninitialize(); }
    ApartmentScope(const ApartmentScope&) = delete;
    ApartmentScope& operator=(const ApartmentScope&) = delete;
};

// Dispatches the calling thread's messages until done() holds; false when it still does not
// after the time limit (a hang, not a timing the test relies on).
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
}

}  // namespace wren::test
