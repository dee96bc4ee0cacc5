#pragma once
// DownloadParametersPage: what the two download pages share: a "Download" check box per group
// (auto check boxes of the template), "Download All" and "Download None", and the choice of
// groups handed to the business object of the page's DTM instance (DownloadSelection) when the
// page opens and when it is applied. A download writes the offline data set, so the pages show its
// values beside the check boxes, also while the device is connected, and an edit applied here
// goes into the data set, not into the device. An item the data set holds no value of shows "Data
// Not Loaded" and why, not a read error: nothing was read from the device (a secret, which the set
// never keeps, shows its own sign). A group with an item no download can write (write protection,
// a hardware setting; a read-only count) shows its values, but its "Download" box stays unchecked
// and disabled, whatever was stored or pressed.
//
// A box changed by a click, "Download All" or "Download None" is a change like an edit: Apply
// enables, the page's tab shows it, and closing (or connecting, disconnecting) asks whether to
// store it; Apply stores the choice shown, a No puts back the boxes last stored.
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

    BOOL ReDrawPage() override;

    void OnDownloadAll() { ChooseAll(true); }
    void OnDownloadNone() { ChooseAll(false); }
    // A "Download" box clicked (BN_CLICKED of its id).
    void OnDownloadBoxClicked(UINT id);
    // Whether the boxes differ from the choice last stored.
    bool HoldsUnstoredChoice() const override;

    // The "Download" check boxes' states, one per group in group order.
    std::vector<bool> CheckStates() const;
    void SetCheckStates(const std::vector<bool>& checked);
    const DownloadSelection& Selection() const { return m_selection; }
    // The data set's values and edits, online too.
    bool ShowsOfflineDataSet() const override { return true; }
    bool AppliesToDevice() const override { return false; }

protected:
    DownloadParametersPage(UINT templateId, std::span<const DownloadGroup> groups, unsigned short pageHeight);
    DownloadParametersPage() : DownloadParametersPage(0, {}, DtmLib::kDefaultPageHeight) {}

    // Hands the groups checked now to the business object; logged, not raised, when it fails.
    void StoreDownloadSelection();
    void ChooseAll(bool checked);

    // The offline data set's values of the shown items in place of those read: each bound item's
    // result becomes the data set's (an item the data set cannot give fails, so that its control
    // tells it was not read). Then the base's processing, then the items the data set holds no
    // value of are marked so.
    void ProcessReadResponse(DtmLib::ItemValueResultCollection& results) override;
    void TakeOfflineValues(DtmLib::ItemValueResultCollection& results);
    void ShowNotInDataSet(const DtmLib::ItemValueResultCollection& results);
    // Whether a download can write every item of the group (none is read-only).
    bool IsOffered(const DownloadGroup& group) const;
    // Writes into the offline data set (the business object's offline write); every value is
    // answered, failed when the data set did not take it.
    long WriteItems(DtmLib::ItemValueCollection& values, DtmLib::ItemResultCollection& results) override;

    DownloadSelection m_selection;
    // The boxes as last stored in the business object.
    std::vector<bool> m_storedStates;
};

}  // namespace Wren
