#pragma once
// DownloadSelection: the choice of download groups that a download page hands to the business
// object of its DTM instance as application data. The business object keeps, per DTM instance
// and in memory only, one chosen list of item names (which the download then writes, in order)
// and one set of chosen check-box ids; each page replaces only the entries of its own groups, so
// the choices of the two pages add up.
//
// Whether a page was applied is kept per DTM instance too: Apply records the page's mark (an id
// that no check box uses) in that instance's chosen set, so a page opens with its stored states
// only where it was applied in the same instance, and with the default states elsewhere.
//
// User-interface thread only.

#include "platform/automation/ComVariant.h"
#include "platform/com/WinTypes.h"

#include <span>
#include <string>
#include <vector>

namespace Wren {

// One group of a download page: its "Download" check box, its state on a page that was never
// applied, the data items it adds to the chosen list, in download order.
struct DownloadGroup {
    int checkBox;
    bool startsChecked;
    std::vector<std::wstring> items;
};

// The business object's application data (IGenericDtm::GetApplicationData/SetApplicationData).
class ApplicationData {
public:
    virtual ~ApplicationData() = default;
    virtual HRESULT Get(const std::wstring& key, VARIANT* value, VARIANT_BOOL* found) = 0;
    virtual HRESULT Set(const std::wstring& key, const VARIANT& value, VARIANT_BOOL* handled) = 0;
};

class DownloadSelection {
public:
    // groups: ascending by check box; appliedMark: the page's mark in the chosen check-box set.
    DownloadSelection(std::span<const DownloadGroup> groups, int appliedMark);

    std::span<const DownloadGroup> Groups() const { return m_groups; }

    // The states the page opens with, one per group: the stored ones when the page was applied
    // in this DTM instance, else the defaults.
    [[nodiscard]] HRESULT StartingStates(ApplicationData& data, std::vector<bool>& checked) const;
    // Replaces this page's entries in the chosen list and set by the groups checked now (one
    // state per group) and marks that a choice was made ("DOWNLOAD_LIST" 1).
    [[nodiscard]] HRESULT Store(ApplicationData& data, const std::vector<bool>& checked) const;
    // Records in this DTM instance that the page was applied.
    [[nodiscard]] HRESULT MarkApplied(ApplicationData& data) const;
    [[nodiscard]] HRESULT WasApplied(ApplicationData& data, bool& applied) const;

private:
    [[nodiscard]] HRESULT IsChosen(ApplicationData& data, int id, bool& chosen) const;

    std::span<const DownloadGroup> m_groups;
    int m_appliedMark;
};

}  // namespace Wren
