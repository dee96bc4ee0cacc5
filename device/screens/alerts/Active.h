#pragma once
// Active: the active-alerts panel. Three group frames (failed, maintenance, advisory), each with
// a column of alert boxes in alert name order; a hidden group takes no room. The layout is built
// again only when an alert became active or went out; boxes are made once and then moved, shown
// or hidden.
//
// User-interface thread only.

#include "device/screens/alerts/AlertPanel.h"

#include <array>
#include <map>

namespace Wren {

inline constexpr UINT kActiveTemplate = 1008;
inline constexpr int kActiveEmptyBox = 1065;
inline constexpr int kActiveGroupCount = 3;

class Active : public AlertPanel {
    DECLARE_DYNCREATE(Active)

public:
    Active();
    ~Active() override;

    BOOL OnInitDialog() override;
    BOOL OnKillActive() override;
    void Customize() override;
    // DtmUIBase
    void Subscribe() override;
    void ProcessReadResponse(DtmLib::ItemValueResultCollection& results) override;

    void OnVScroll(UINT code, UINT position, CScrollBar* scrollBar);

    // Evaluates every group; lays them out again when one changed.
    void ShowAlerts(DtmLib::ItemValueResultCollection results);

    // ---- Test access
    HWND GroupFrameForTesting(int group) const { return m_frames[static_cast<std::size_t>(group)]; }
    HWND AlertBoxForTesting(int group, const std::wstring& name) const;
    bool ChangedForTesting(int group) const { return m_changed[static_cast<std::size_t>(group)]; }

protected:
    void CreateTopAlertGroups();
    // Lays out group g below top; the top of the next group.
    int CreateGroupAlerts(int g, int top);

    std::array<DtmLib::AlertDefinition*, kActiveGroupCount> m_groups{};
    std::array<AlertStateMap, kActiveGroupCount> m_current;
    std::array<std::map<std::wstring, HWND>, kActiveGroupCount> m_boxes;
    std::array<HWND, kActiveGroupCount> m_frames{};
    std::array<bool, kActiveGroupCount> m_changed{};
    int m_bottom = 0;

    DECLARE_MESSAGE_MAP()
};

}  // namespace Wren
