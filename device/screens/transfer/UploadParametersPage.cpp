/*
 * Creates one DtmGroupBox per id in the constructor and binds each to its control in
 * DoDataExchange, matching both by index.
 */
#include "device/screens/transfer/UploadParametersPage.h"

#include "device/screens/CWrenRev1DtmPropertyPage.h"

namespace Wren {

IMPLEMENT_DYNAMIC(UploadParametersPage, DtmLib::DtmPropertyPage)

UploadParametersPage::UploadParametersPage(UINT templateId, unsigned short pageHeight, std::span<const int> groupBoxIds)
    : DtmLib::DtmPropertyPage(templateId), m_groupBoxIds(groupBoxIds)
{
    // Has the dialog template loaded from the device's resource module, so it must be set before
    // the page window is created.
    m_psp.hInstance = DeviceResourceModule();
    _PageHeight = pageHeight;
    for (std::size_t index = 0; index < groupBoxIds.size(); ++index) {
        m_groupBoxes.push_back(std::make_unique<DtmGroupBox>());
    }
}

UploadParametersPage::~UploadParametersPage() = default;

void UploadParametersPage::DoDataExchange(CDataExchange* dx)
{
    for (std::size_t index = 0; index < m_groupBoxIds.size(); ++index) {
        DDX_Control(dx, m_groupBoxIds[index], *m_groupBoxes[index]);
    }
}

}  // namespace Wren
