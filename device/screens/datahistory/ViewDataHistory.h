#pragma once
// ViewDataHistory: the data history view. Twelve trend samples in a read-only two-column grid
// ("Status", "Value") beside the trend's bound controls. The grid is rebuilt from a read while
// the mark "refresh_trend" of the value cache is 1 (set at opening, by "Refresh" and by the
// refresh-trend method); a complete rebuild sets it back to 0, an incomplete one leaves it for
// the next read.
//
// The samples are history only while the device records it ("trend_control" not 0): otherwise, or
// when that could not be read, the grid, "Refresh" and the trend's settings give way to a note that
// says which, and the grid keeps no row.
//
// User-interface thread only.

#include "device/screens/CWrenRev1DtmPropertyPage.h"
#include "device/screens/grid/DtmGridCtrl.h"

#include <string>
#include <vector>

namespace Wren {

inline constexpr UINT kViewDataHistoryTemplate = 4105;
inline constexpr int kDataHistoryGrid = 1083;
inline constexpr int kDataHistoryRefresh = 1281;
inline constexpr int kDataHistoryNote = 1021;
inline constexpr wchar_t kRefreshTrendMark[] = L"refresh_trend";

class ViewDataHistory : public CWrenRev1DtmPropertyPage {
    DECLARE_DYNCREATE(ViewDataHistory)

public:
    ViewDataHistory();
    ~ViewDataHistory() override;

    BOOL OnInitDialog() override;
    void ProcessReadResponse(DtmLib::ItemValueResultCollection& results) override;
    void OnRefresh();

    DtmGridCtrl& GridForTesting() { return m_grid; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void InitializeGrid();
    void SetRefreshMark(int value);
    bool RefreshPending();
    // Shows the grid and "Refresh" when the read tells that the device records its history, the
    // note of why not otherwise; keeps what it shows when the read does not tell.
    void ShowHistoryState(const DtmLib::ItemValueResultCollection& results);

    std::vector<std::wstring> m_qualityItems;
    std::vector<std::wstring> m_valueItems;
    int m_row = 0;
    bool m_recording = false;  // the last read of "trend_control" told that the device records
    DtmGridCtrl m_grid;

    DECLARE_MESSAGE_MAP()
};

}  // namespace Wren
