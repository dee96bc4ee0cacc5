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
    return TRUE;
}

BOOL CWrenRev1DtmPropertyPage::OnApply() { return DtmLib::DtmPropertyPage::OnApply(); }

void CWrenRev1DtmPropertyPage::ProcessReadResponse(DtmLib::ItemValueResultCollection& results)
{
    DtmLib::DtmPropertyPage::ProcessReadResponse(results);
}

}  // namespace Wren
