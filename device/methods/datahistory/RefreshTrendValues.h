#pragma once
// RefreshTrendValues: marks the data history for a rebuild ("refresh_trend" = 1 in the value
// cache, which the data history screen reads) and closes the method the normal way, so that only
// the method's own window (or its method host) ends.
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"

class RefreshTrendValues : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(RefreshTrendValues)

public:
    static constexpr UINT kDialogId = 9795;

    RefreshTrendValues();

    BOOL OnSetActive() override;
};
