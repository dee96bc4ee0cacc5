#pragma once
// UploadParametersOne: the first upload page: revisions, sensor, range, display, power, trend and radio settings.
//
// User-interface thread only.

#include "device/screens/transfer/UploadParametersPage.h"

namespace Wren {

inline constexpr UINT kUploadParametersOneTemplate = 5041;
inline constexpr unsigned short kUploadParametersOneHeight = 900;

class UploadParametersOne : public UploadParametersPage {
    DECLARE_DYNCREATE(UploadParametersOne)

public:
    UploadParametersOne();
    ~UploadParametersOne() override;
};

}  // namespace Wren
