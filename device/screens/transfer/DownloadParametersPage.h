#pragma once
// DownloadParametersPage: what the two download pages share: a "Download" check box per group
// (auto check boxes of the template), "Download All" and "Download None", and the choice of
// groups handed to the business object of the page's DTM instance (DownloadSelection) when the
// page opens and when it is applied.
//
// User-interface thread only.

#include "device/screens/transfer/DownloadSelection.h"

#include "DtmLib/page/DtmPropertyPage.h"

#include <span>
#include <vector>

namespace Wren {

inline constexpr int kDownloadAllButton = 1281;

// The business object's application data through the page's IGenericDtm (E_POINTER without one).
class GenericDtmApplicationData : public ApplicationData {
public:
    explicit GenericDtmApplicationData(IGenericDtm* dtm) : m_dtm(dtm) {}
    HRESULT Get(const std::wstring& key, VARIANT* value, VARIANT_BOOL* found) override;
    HRESULT Set(const std::wstring& key, const VARIANT& value, VARIANT_BOOL* handled) override;

private:
    IGenericDtm* m_dtm;
};

class DownloadParametersPage : public DtmLib::DtmPropertyPage {
    DECLARE_DYNAMIC(DownloadParametersPage)

public:
    BOOL OnInitDialog() override;
    BOOL OnApply() override;

    void OnDownloadAll() { SetCheckStates(std::vector<bool>(m_selection.Groups().size(), true)); }
    void OnDownloadNone() { SetCheckStates(std::vector<bool>(m_selection.Groups().size(), false)); }

    // The "Download" check boxes' states, one per group in group order.
    std::vector<bool> CheckStates() const;
    void SetCheckStates(const std::vector<bool>& checked);
    const DownloadSelection& Selection() const { return m_selection; }

protected:
    DownloadParametersPage(UINT templateId, std::span<const DownloadGroup> groups, unsigned short pageHeight);
    DownloadParametersPage() : DownloadParametersPage(0, {}, DtmLib::kDefaultPageHeight) {}

    // Hands the groups checked now to the business object; logged, not raised, when it fails.
    void StoreDownloadSelection();

    DownloadSelection m_selection;
};

}  // namespace Wren
