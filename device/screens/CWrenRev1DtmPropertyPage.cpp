#include "device/screens/CWrenRev1DtmPropertyPage.h"

namespace Wren {

IMPLEMENT_DYNCREATE(CWrenRev1DtmPropertyPage, DtmLib::DtmPropertyPage)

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
