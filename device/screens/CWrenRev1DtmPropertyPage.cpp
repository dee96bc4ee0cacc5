#include "device/screens/CWrenRev1DtmPropertyPage.h"

#include "DtmLib/logging/DtmLogger.h"

#include "platform/loader/Loader.h"

namespace Wren {

HINSTANCE DeviceResourceModule()
{
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&DeviceResourceModule), &module)) {
        DTM_LOG_ERROR("CWrenRev1DtmPropertyPage::DeviceResourceModule no library holds the screens");
        return nullptr;
    }
    return module;
}

namespace {

// The pseudo items of the status pictures: code writes their values after each read.
constexpr const wchar_t* kStatusPictures[] = {L"DEVICE_STATUS",
                                              L"COMMUNICATION_STATUS",
                                              L"SIMULATION_STATUS",
                                              L"comm_status",
                                              L"imgSensorStatus0",
                                              L"imgSensorStatus1",
                                              L"imgSensorStatus2",
                                              L"imgSensorStatus3",
                                              L"imgSensorStatus4",
                                              L"imgSensorStatus0_drilled",
                                              L"imgSensorStatus1_drilled",
                                              L"imgSensorStatus2_drilled",
                                              L"imgSensorStatus3_drilled",
                                              L"imgSensorStatus4_drilled"};

}  // namespace

IMPLEMENT_DYNCREATE(CWrenRev1DtmPropertyPage, DtmLib::DtmPropertyPage)

CWrenRev1DtmPropertyPage::CWrenRev1DtmPropertyPage(UINT templateId) : DtmLib::DtmPropertyPage(templateId)
{
    m_psp.hInstance = DeviceResourceModule();
}

CWrenRev1DtmPropertyPage::~CWrenRev1DtmPropertyPage() = default;

BOOL CWrenRev1DtmPropertyPage::OnInitDialog()
{
    // A window made again for the same page must not read the counter twice.
    if (!_ScreenSubscriptionItems.Contains(kConfigChangeCounterItem)) {
        _ScreenSubscriptionItems.Add(DtmLib::Item(kConfigChangeCounterItem));
    }
    static_cast<void>(DtmLib::DtmPropertyPage::OnInitDialog());
    // The pictures' enumerations at once (the first read response hands them over again), so that
    // the status pictures tell that they were not read yet while the first read runs.
    SetAllEnumerations();
    for (const wchar_t* picture : kStatusPictures) {
        static_cast<void>(SetDtmControlValue(picture, _variant_t(kStatusNotReadYet, VT_INT)));
    }
    return TRUE;
}

BOOL CWrenRev1DtmPropertyPage::OnApply() { return DtmLib::DtmPropertyPage::OnApply(); }

void CWrenRev1DtmPropertyPage::ProcessReadResponse(DtmLib::ItemValueResultCollection& results)
{
    DtmLib::DtmPropertyPage::ProcessReadResponse(results);
}

}  // namespace Wren
