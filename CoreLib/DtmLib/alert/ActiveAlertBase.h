#pragma once
// ActiveAlertBase: base of the device's alert pages (active alerts, alert history). A screen page
// with a shared label font, a counter of ids for the controls made at run time (the derived page
// sets its start), and ShowAlerts, which lists the active alerts of an alert group as a column of
// launch buttons ("DTMControlsWrenR1.DTMLaunchButton", 238 x 35 pixels, 45 pixels apart); a press
// asks the business object to open the alert's function as a dialog of the frame. The derived page
// supplies Customize, its own captions and layout once the alert controls exist.
//
// User-interface thread only.

#include "DtmLib/page/DtmPropertyPage.h"

#include <list>
#include <string>

namespace DtmLib {

class AlertDefinition;

// The ProgID of the launch button and the size and spacing of the alert buttons.
inline constexpr wchar_t kLaunchButtonProgId[] = L"DTMControlsWrenR1.DTMLaunchButton";
inline constexpr int kAlertButtonWidth = 238;
inline constexpr int kAlertButtonHeight = 35;
inline constexpr int kAlertButtonPitch = 45;
// The launch type that opens a function as a dialog of the frame.
inline constexpr long kLaunchAsDialog = 1;

class ActiveAlertBase : public DtmPropertyPage {
public:
    explicit ActiveAlertBase(UINT templateId);
    ~ActiveAlertBase() override;

    // Replaces the windows of buttons by one launch button per value of values that is an alert
    // of alertGroup and reads as 1 (VT_I2), from (x, y) downwards; then Customize and a redraw.
    virtual void ShowAlerts(int x, int y, ItemValueResultCollection& values, AlertDefinition* alertGroup,
                            std::list<CWnd*>* buttons);
    virtual void Customize() = 0;

    // One launch button for functionId at (x, client top + y), appended to buttons. A failed
    // IDTMControl_Init is raised as a COM error.
    void CreateButton(const std::wstring& text, int x, int y, int functionId, std::list<CWnd*>* buttons);
    // Destroys and deletes every window of buttons, in order, and empties the list.
    void CleanAlerts(std::list<CWnd*>* buttons);

    HFONT alertFont = nullptr;
    int nextControlId = 0;
};

}  // namespace DtmLib
