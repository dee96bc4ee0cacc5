#pragma once
// AlertPanel: what the two alert panels (Active, AlertHistory) share on top of the alert page
// base: the alert boxes they build at run time (a framed box with the alert's label, its
// description and recommended action, and one typed control made by ProgID), the list of those
// controls and its cleanup, the evaluation of a read against the alert definitions, the loading
// text, the scroll range that follows what is laid out and the scroll position kept across a
// rebuild.
//
// A response is evaluated when it answers the panel's subscription (it carries one of the alert
// items), whatever its size; reads of other items (the picture buttons' static items) pass to
// the bound controls only.
//
// User-interface thread only.

#include "device/screens/alerts/AlertPanelLogic.h"

#include "DtmLib/alert/ActiveAlertBase.h"
#include "DtmLib/config/AlertDefinitions.h"
#include "DtmLib/navigation/DtmGroupBox.h"

#include <list>
#include <optional>
#include <string>

namespace Wren {

// The panels' common dialog items: the loading text, the empty-state picture.
inline constexpr int kAlertLoadingText = 8105;
inline constexpr int kAlertEmptyPicture = 5043;
// The page content height of the panels until their content is laid out, in pixels.
inline constexpr unsigned short kAlertPanelHeight = 1600;

inline constexpr wchar_t kPictureButtonProgId[] = L"DTMControlsWrenR1.DTMDataPictureButton";
inline constexpr wchar_t kGaugeProgId[] = L"DTMControlsWrenR1.DTMDataGuageControl";
inline constexpr wchar_t kComboBoxProgId[] = L"DTMControlsWrenR1.DTMDataComboBox";

// The text key of the notice the empty-state box shows when alerts could not be read.
inline constexpr wchar_t kAlertsNotReadKey[] = L"alerts_not_read_label";

class AlertPanel : public DtmLib::ActiveAlertBase {
public:
    // emptyBoxId: the template's "No Active Alerts" group box.
    AlertPanel(UINT templateId, const char* className, int emptyBoxId);
    ~AlertPanel() override;

    BOOL OnInitDialog() override;

    // The page's OnDestroy: destroys the run-time controls.
    void OnDestroy() override;
    void CleanAlertButtons();

    // The empty-state box's caption as it is painted.
    std::wstring EmptyStateCaptionForTesting() const { return m_emptyBox.caption.GetString(); }
    unsigned short AlertShownForTesting() const { return m_alertShown; }
    bool AlertsNotReadForTesting() const { return m_alertsNotRead; }
    const std::list<CWnd*>& ControlsForTesting() const { return m_controls; }

protected:
    // How a box is built: the active panel's or the history panel's way.
    struct BoxStyle {
        int width;
        bool translateGaugeCaption;
        bool historyButton;  // launch button at a fixed place, opened as a dialog, no detail button
        bool dataItemControl;
    };

    // Appends the group's alert items to the subscription list and remembers them.
    void AddAlertItemsToSubscription(DtmLib::AlertDefinition* group);
    // True when results answer the panel's subscription (not empty, one of its alert items).
    bool IsPanelResponse(const DtmLib::ItemValueResultCollection& results) const;
    // Hides the loading text at the first evaluated response.
    void HideLoadingText();
    // The business object's installation folder; nothing (logged with what) when it fails.
    std::optional<std::wstring> AppPath(const char* what);
    // Evaluates the alerts of group into current; true when one became active or went out.
    bool EvaluateGroup(DtmLib::AlertDefinition& group, AlertStateMap& current,
                       const DtmLib::ItemValueResultCollection& results, const std::wstring& appPath);
    // Builds the box of alert in parent; false (box kept as far as built) when a window fails.
    bool CreateAlertBox(const DtmLib::Alert& alert, HWND parent, const BoxStyle& style, HWND& box);
    // Lays out a column of boxes in parent (boxes made when missing); the column's height.
    AlertColumn LayOutBoxes(DtmLib::AlertDefinition& group, const AlertStateMap& current,
                            std::map<std::wstring, HWND>& boxes, HWND parent, int x, int width, const BoxStyle& style,
                            bool retryFailedBoxes);
    // Moves the page content back to scroll position p (limited to the scroll range).
    void ScrollBackTo(int p);
    // The scroll range covers the content laid out (the visible child windows) and no more: a
    // panel whose alerts fit in the page shows no scroll bar. The position is kept within it.
    // Fitted again whenever the page's size changes.
    void FitScrollToContent() override;
    // Sets the text of the panel's own tab of its sheet (no other tab is touched).
    void NameOwnTab(const wchar_t* title);
    // The empty-state box after an evaluation: "No Active Alerts" with its picture when no alert
    // is shown and every alert was read; the notice that alerts could not be read, without the
    // picture, whenever one was not (an unread alert is never reported as not active); hidden
    // otherwise. The box goes to topLeft (pixels of the page's content, unscrolled), the picture
    // with it as the template places them; the box keeps its size, as it paints the frame it was
    // made with. The box's bottom (pixels of the content) when it shows.
    std::optional<int> ShowEmptyState(POINT topLeft);
    // Where the template places the empty-state box (pixels of the page).
    RECT EmptyBoxTemplateRect() const { return m_emptyBoxRect; }

    void DoDataExchange(CDataExchange* dx) override;

    void CreateButton(HWND box, const std::wstring& caption, const std::wstring& toolTip, int functionId, int x, int y,
                      int launchType, bool history);
    void CreatePictureControl(HWND box, const std::wstring& name, int functionId, int x, int y, bool openPopup);
    void CreateGaugeControl(HWND box, const std::wstring& name, const std::wstring& caption,
                            const std::wstring& unitItem, int x, int y);
    void CreateTextBoxControl(HWND box, const std::wstring& name, int x, int y);

    std::string m_className;
    std::list<CWnd*> m_controls;
    std::vector<std::wstring> m_alertItems;
    AlertStateMap m_previous;
    unsigned short m_alertShown = 0;
    // Set by an evaluation in which the state of an alert could not be read.
    bool m_alertsNotRead = false;
    bool m_loadingHidden = false;
    int m_nextPictureId = 0;
    int m_nextGaugeId = 0;
    int m_nextComboId = 0;
    // Whether the previous evaluation found an alert not read (a change moves the layout).
    bool m_noticeShown = false;

private:
    const int m_emptyBoxId;
    DtmGroupBox m_emptyBox;
    CString m_emptyCaption;  // the template's caption of the box
    RECT m_emptyBoxRect{};
    POINT m_pictureOffset{};  // the picture's place within the box

    // A control of ProgID in box at rect with the next id of counter; null (logged) on failure.
    CWnd* MakeControl(const wchar_t* progId, HWND box, const RECT& rect, int& counter, const char* failure);
    // Keeps a finished control, or destroys an abandoned one (logged with text).
    void Keep(CWnd* control);
    void Abandon(CWnd* control, const std::string& text);
    // Registers a data control of the page, read through the subscription list only.
    bool BindDataControl(CWnd* control, const std::wstring& name, bool readOnly);
    std::wstring Text(const std::wstring& key);
};

}  // namespace Wren
