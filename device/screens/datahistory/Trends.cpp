/*
 * Gives the page its dialog template and its run-time class.
 */
#include "device/screens/datahistory/Trends.h"

namespace Wren {

IMPLEMENT_DYNCREATE(Trends, CWrenRev1DtmPropertyPage)

Trends::Trends() : CWrenRev1DtmPropertyPage(kTrendsTemplate) {}

Trends::~Trends() = default;

}  // namespace Wren
