#pragma once
// ViewDataHistory: the data history view. Twelve trend samples in a read-only two-column grid
// ("Status", "Value") beside the trend's bound controls. The grid is rebuilt from a read while
// the mark "refresh_trend" of the value cache is 1 (set at opening, by "Refresh" and by the
// refresh-trend method); a complete rebuild sets it back to 0, an incomplete one leaves it for
// the next read.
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

    std::vector<std::wstring> m_qualityItems;
    std::vector<std::wstring> m_valueItems;
    int m_row = 0;
    DtmGridCtrl m_grid;

    DECLARE_MESSAGE_MAP()
};

}  // namespace Wren
