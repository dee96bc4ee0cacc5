#include "device/screens/Wireless.h"

#include "device/screens/ScreenReadHandling.h"

namespace Wren {

IMPLEMENT_DYNCREATE(Wireless, CWrenRev1DtmPropertyPage)

Wireless::Wireless() : CWrenRev1DtmPropertyPage(kWirelessTemplate) {}

Wireless::~Wireless() = default;

void Wireless::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, 5040, m_wirelessNetworkBox);
    DDX_Control(dx, 1041, m_broadcastInformation1041Box);
    DDX_Control(dx, 1042, m_broadcastInformation1042Box);
    DDX_Control(dx, 1043, m_broadcastInformation1043Box);
    DDX_Control(dx, 1044, m_broadcastInformation1044Box);
    DDX_Control(dx, 5041, m_launchButtons[0]);
    DDX_Control(dx, 5042, m_launchButtons[1]);
    DDX_Control(dx, 5018, m_launchButtons[2]);
    DDX_Control(dx, 5035, m_rowLabels[0]);
    DDX_Control(dx, 5036, m_rowLabels[1]);
    DDX_Control(dx, 5039, m_rowLabels[2]);
    DDX_Control(dx, 5024, m_rowCombos[0]);
    DDX_Control(dx, 5038, m_rowCombos[1]);
    DDX_Control(dx, 5037, m_rowCombos[2]);
}

BOOL Wireless::OnInitDialog()
{
    static_cast<void>(CWrenRev1DtmPropertyPage::OnInitDialog());
    m_rowSlots = CurrentBurstRowSlots(Rows());
    return TRUE;
}

std::array<BurstRowWindows, 3> Wireless::Rows()
{
    // Row n: label, combo box and launch button of burst message n (combo boxes 5037, 5038, 5024).
    return {BurstRowWindows{&m_rowLabels[0], &m_rowCombos[2], &m_launchButtons[0]},
            BurstRowWindows{&m_rowLabels[1], &m_rowCombos[1], &m_launchButtons[1]},
            BurstRowWindows{&m_rowLabels[2], &m_rowCombos[0], &m_launchButtons[2]}};
}

void Wireless::ProcessReadResponse(DtmLib::ItemValueResultCollection& results)
{
    // The rows move among the places the template gives them, active messages first.
    MoveBurstRows(Rows(), results, m_rowSlots);
    // The post-processor enables the message buttons in their data mode only.
    CWrenRev1DtmPropertyPage::ProcessReadResponse(results);
}

}  // namespace Wren
