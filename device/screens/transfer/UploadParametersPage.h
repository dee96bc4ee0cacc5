#pragma once
// UploadParametersPage: what the three upload pages share: their template's group boxes bound
// as owner-painted boxes and a page height above the visible 361, so the page scrolls. The data
// controls are persisted disabled and read-only; the base binds and fills them.
//
// User-interface thread only.

#include "DtmLib/navigation/DtmGroupBox.h"
#include "DtmLib/page/DtmPropertyPage.h"

#include <memory>
#include <span>
#include <vector>

namespace Wren {

class UploadParametersPage : public DtmLib::DtmPropertyPage {
    DECLARE_DYNAMIC(UploadParametersPage)

public:
    ~UploadParametersPage() override;

protected:
    UploadParametersPage(UINT templateId, unsigned short pageHeight, std::span<const int> groupBoxIds);
    UploadParametersPage() : UploadParametersPage(0, DtmLib::kDefaultPageHeight, {}) {}

    void DoDataExchange(CDataExchange* dx) override;

    std::span<const int> m_groupBoxIds;
    std::vector<std::unique_ptr<DtmGroupBox>> m_groupBoxes;
};

}  // namespace Wren
