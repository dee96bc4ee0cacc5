#include "device/screens/Display.h"

namespace Wren {

IMPLEMENT_DYNCREATE(Display, CWrenRev1DtmPropertyPage)

Display::Display() : CWrenRev1DtmPropertyPage(kDisplayTemplate) {}

Display::~Display() = default;

void Display::DoDataExchange(CDataExchange* dx) { DDX_Control(dx, 1051, m_displayOptionsBox); }

BOOL Display::OnInitDialog()
{
    static_cast<void>(CWrenRev1DtmPropertyPage::OnInitDialog());
    return TRUE;
}

}  // namespace Wren
