#pragma once
// UploadParametersThree: the third upload page: event notification and the status masks.
//
// User-interface thread only.

#include "device/screens/transfer/UploadParametersPage.h"

namespace Wren {

inline constexpr UINT kUploadParametersThreeTemplate = 5045;
inline constexpr unsigned short kUploadParametersThreeHeight = 930;

class UploadParametersThree : public UploadParametersPage {
    DECLARE_DYNCREATE(UploadParametersThree)

public:
    UploadParametersThree();
    ~UploadParametersThree() override;
};

}  // namespace Wren
