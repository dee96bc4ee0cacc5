/*
 * Runs the Radio page: its information box is bound when the dialog opens, and each read is given
 * the composed address through StoreMacAddress in the pre-processing step.
 */
#include "device/screens/Radio.h"

#include "device/screens/ScreenReadHandling.h"

namespace Wren {

IMPLEMENT_DYNCREATE(Radio, CWrenRev1DtmPropertyPage)

Radio::Radio() : CWrenRev1DtmPropertyPage(kRadioTemplate) {}

Radio::~Radio() = default;

void Radio::DoDataExchange(CDataExchange* dx) { DDX_Control(dx, 5031, m_radioInformationBox); }

BOOL Radio::OnInitDialog()
{
    static_cast<void>(CWrenRev1DtmPropertyPage::OnInitDialog());
    return TRUE;
}

void Radio::PreProcessReadResponse(DtmLib::ItemValueResultCollection& results) { StoreMacAddress(*this, results); }

}  // namespace Wren
