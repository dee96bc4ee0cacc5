#pragma once
// BroadcastDetails: when and how often one burst message is published: trigger mode, trigger
// level (with units), first burst variable, update period and maximum update period. One class
// serves the three messages ("BroadcastDetails", "BroadcastDetailsMsgTwo",
// "BroadcastDetailsMsgThree") in both burst methods; every activation binds the controls to
// message "burstMsgNum" and records the device's trigger mode, level and maximum period.
//
// While the page is shown a poll (one timer id of the page, killed when the page is left) locks
// the fields the chosen trigger mode does not use: mode 0 the level and the maximum period, mode
// 4 the level. The periods are shown and entered in seconds (device/model/UpdatePeriods.h), so the
// values shown are written back as the device reported them. Next checks the entries (level a
// number when editable; periods in seconds whose value in 1/32 ms fits the device's 32-bit field),
// then, when anything changed, writes the periods and the trigger (BurstWrites) and shows the
// message's success page ("BurstConditionConflict" first when "display_warn" is set). Back returns
// to the message's view page of the method; the entries keep what was typed until the page is shown
// again.
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"
#include "device/methods/burst/BurstWrites.h"

#include <string>

class BroadcastDetails : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(BroadcastDetails)

public:
    static constexpr UINT kDialogId = 9788;
    static constexpr UINT kPollMs = 2000;
    static constexpr int kMode = 1399;
    static constexpr int kLevel = 1401;
    static constexpr int kUnits = 6084;
    static constexpr int kFirstVariable = 1404;
    static constexpr int kPeriod = 1405;
    static constexpr int kMaxPeriod = 1406;
    static constexpr int kModePicture = 6071;

    BroadcastDetails();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void OnTimer(UINT_PTR timerId) override;
    void OnBtnOk() override;
    void OnBtnBack() override;
    // Cancel puts back what the message's change wrote before this page (its mode, command and
    // variables), then ends as Cancel does, the cancel page telling what the device holds.
    void OnBtnCancel() override;
    int HandleOKBtnClick() override;
    void CollectionHotItems(DtmLib::ItemValueCollection& values) override;
    // Shows the read periods in seconds.
    void ProcessReadResponse(DtmLib::ItemValueResultCollection& results) override;

    // Binds the controls to message "burstMsgNum" and records the device's values; false after
    // a failed read of the trigger mode (the abort page is shown).
    bool BindBurstMessageItems();
    // Writes both periods (seconds × 32000); `done` runs when they were written.
    void WriteUpdatePeriods(std::function<void()> done);

    static double RoundToFourDecimals(double value);
    // A period entry in seconds, checked before it is converted: false when it is no number, is
    // negative or its value in 1/32 ms does not fit the device's 32-bit unsigned field.
    static bool PeriodFits(const VARIANT& entry);
    UINT_PTR PollTimerIdForTesting() const { return _PollTimerId; }

private:
    void Poll();
    void StartPoll();
    void StopPoll();
    bool GetControlValue(const std::wstring& itemName);
    void SetAccess(int id, LONG access);
    void ShowSuccess();
    void AfterTrigger();

    UINT_PTR _PollTimerId = 0;
    BurstWrites::BurstWriter _Writer;
    std::wstring _ModeItem;
    std::wstring _LevelItem;
    std::wstring _UnitsItem;
    std::wstring _FirstVariableItem;
    std::wstring _PeriodItem;
    std::wstring _MaxPeriodItem;
};
