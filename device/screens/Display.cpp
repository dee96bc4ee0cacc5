/*
 * Runs the Display page: the dialog opens with its options box bound, and each read response
 * adjusts the options before the base class processes it.
 */
#include "device/screens/Display.h"

#include "device/screens/ScreenReadHandling.h"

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

void Display::ProcessReadResponse(DtmLib::ItemValueResultCollection& results)
{
    // Adjusting only looks at the results, so the base class still receives them unchanged.
    AdjustDisplayOptions(*this, results);
    CWrenRev1DtmPropertyPage::ProcessReadResponse(results);
}

}  // namespace Wren
