#pragma once
// AlertHistory: the alert-history panel. The alerts of the group "alertHistory" that are active,
// one box each in a single column inside a container window, in alert name order; the
// clear-history launch button while an alert is shown, the "No Active Alerts" box and its picture
// at the top of the page otherwise. The page and its tab carry the panel's own title.
//
// User-interface thread only.

#include "device/screens/alerts/AlertPanel.h"

#include <map>

namespace Wren {

inline constexpr UINT kAlertHistoryTemplate = 1004;
inline constexpr int kAlertHistoryEmptyBox = 1062;
inline constexpr int kAlertHistoryClearButton = 1082;

class AlertHistory : public AlertPanel {
    DECLARE_DYNCREATE(AlertHistory)

public:
    AlertHistory();
    ~AlertHistory() override;

    BOOL OnInitDialog() override;
    BOOL OnKillActive() override;
    void Customize() override;
    // DtmUIBase
    void Subscribe() override;
    void ProcessReadResponse(DtmLib::ItemValueResultCollection& results) override;

    // Evaluates the group; lays the column out again when an alert became active or went out.
    void ShowAlerts(DtmLib::ItemValueResultCollection results);

    // ---- Test access
    HWND ContainerForTesting() const { return m_container; }
    HWND AlertBoxForTesting(const std::wstring& name) const;
    bool ChangedForTesting() const { return m_changed; }

protected:
    void CreateTopAlertGroups();
    void CreateHistoryAlerts();

    bool m_changed = false;
    DtmLib::AlertDefinition* m_group = nullptr;
    HWND m_container = nullptr;
    AlertStateMap m_current;
    std::map<std::wstring, HWND> m_boxes;
};

}  // namespace Wren
