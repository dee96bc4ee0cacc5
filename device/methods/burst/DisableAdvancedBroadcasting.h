#pragma once
// DisableAdvancedBroadcasting: the choice of the device's broadcasting optimizations. As it is
// shown it reads the burst set-up (busy answers repeated, Next off and no question meanwhile: the
// page says it reads, and that the device is busy) and asks the question
// that fits it: a device in the optimized set-up whether the optimizations stay on (1382 "Yes -
// Continue", checked at first) or are switched off (1383); a device in the generic set-up whether
// they are to be switched on (1383) or not (1382 "No - Continue", checked at first). A set-up that
// cannot be read decides nothing: the method ends on "AbortOnErrorBroadCast" naming the read.
//
// Next stores "notOptimized" (0: the optimized set-up is written, 1: the standard one) and goes to
// its next page name, which writes it; a generic device the user leaves as it is has nothing
// written: "DisplayErrorResonse" says so and returns to "SelectConfigureMessage".
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"

class DisableAdvancedBroadcasting : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(DisableAdvancedBroadcasting)

public:
    static constexpr UINT kDialogId = 9778;
    static constexpr int kQuestion = 6077;
    static constexpr int kKeep = 1382;
    static constexpr int kDisable = 1383;

    DisableAdvancedBroadcasting();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnTimer(UINT_PTR timerId) override;
    BOOL OnKillActive() override;
    int HandleOKBtnClick() override;

private:
    // Puts the question and the choices that fit the set-up read, the keeping one checked.
    void Ask(bool optimized);
    // The choices are shown only with the question they answer.
    void ShowChoices(bool shown);

    // The set-up read at the last activation; unknown until then.
    bool _SetUpRead = false;
    bool _Optimized = false;
    // The one-shot timer that reads the set-up once the page is shown.
    UINT_PTR _ReadTimerId = 0;
};
