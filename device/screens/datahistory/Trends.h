#pragma once
// Trends: the trend's device variable and sample interval and the button that opens the data
// history view. The page has no behaviour of its own; TrendsPostProcessor switches the settings
// for a note when no data history is configured.
//
// User-interface thread only.

#include "device/screens/CWrenRev1DtmPropertyPage.h"

namespace Wren {

inline constexpr UINT kTrendsTemplate = 4104;

class Trends : public CWrenRev1DtmPropertyPage {
    DECLARE_DYNCREATE(Trends)

public:
    Trends();
    ~Trends() override;
};

}  // namespace Wren
