#pragma once
// UploadParametersTwo: the second upload page: the three burst messages and the process alarms (alerts 5 to 8).
// The burst messages' update periods are shown in seconds (device/model/UpdatePeriods.h).
//
// User-interface thread only.

#include "device/screens/transfer/UploadParametersPage.h"

namespace Wren {

inline constexpr UINT kUploadParametersTwoTemplate = 5043;
inline constexpr unsigned short kUploadParametersTwoHeight = 1030;

class UploadParametersTwo : public UploadParametersPage {
    DECLARE_DYNCREATE(UploadParametersTwo)

public:
    UploadParametersTwo();
    ~UploadParametersTwo() override;

    // DtmUIBase
    void ProcessReadResponse(DtmLib::ItemValueResultCollection& results) override;
};

}  // namespace Wren
