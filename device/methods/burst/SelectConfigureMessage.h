#pragma once
// SelectConfigureMessage: the hub page of the advanced broadcasting method. Six radio buttons
// choose what to configure next (message 1 is offered first on every activation):
//
//   4182, 4183, 4184  message 1, 2, 3: reads its burst command ("_burstCmdNumber"; a failed read
//                     shows "AbortOnErrorBroadCast" and keeps "burstMsgNum"), sets "burstMsgNum"
//                     and opens the message's view page "ViewConfigureMsg...WindowBrodCast"
//   2118              "EventNotificationPage1"
//   2128              "DisableAdvancedBroadcasting"
//   2129              clears the abort methods, "MethodCompletePageBroadCast"
//
// Every activation stores "step4" := 0 for the event notification pages, and shows below the
// choices how the last change ended ("_lastChangeOutcome", set by the change's pages through
// TellOutcome), until the next choice starts another change.
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"

#include <string>

class SelectConfigureMessage : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(SelectConfigureMessage)

public:
    static constexpr UINT kDialogId = 9775;
    static constexpr int kMessage1 = 4182;
    static constexpr int kMessage2 = 4183;
    static constexpr int kMessage3 = 4184;
    static constexpr int kEventNotification = 2118;
    static constexpr int kDisable = 2128;
    static constexpr int kExit = 2129;
    // The label of the last change's outcome (hidden while there is none).
    static constexpr int kOutcome = 1006;

    // Keeps the words that tell how a change ended, for the hub to show (translated text).
    static void TellOutcome(CWrenRev1DtmMethodPage& page, const std::wstring& outcome);

    SelectConfigureMessage();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    int HandleOKBtnClick() override;

private:
    int ReadBurstCommandNumber(const std::wstring& itemName);
    void SelectFirstMessage();
    void ShowOutcome();
};
