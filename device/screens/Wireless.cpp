#include "device/screens/Wireless.h"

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
}

BOOL Wireless::OnInitDialog()
{
    static_cast<void>(CWrenRev1DtmPropertyPage::OnInitDialog());
    return TRUE;
}

}  // namespace Wren
