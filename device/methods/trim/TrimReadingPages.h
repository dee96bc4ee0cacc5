#pragma once
// The pages between the choice of the trim and its execution: the live reading while the input is
// applied (ApplyInputBetweenPrevious), the entry and write of the applied value
// (EnterAppliedCalibration: a plain number in the trim's units, within the sensor limits the
// apply-input page states, refused with a message before anything is written, the box showing its
// value before the edit again) and the device's answer to a refused trim write
// (DisplayResponse82Command).
//
// ApplyInputBetweenPrevious refreshes its reading on a timer of its own beside the page timer:
// 1000 ms after each activation, then every 5000 ms, re-armed only after a good read. The
// refresh timer's id belongs to the page (from the window's timer counter); it is killed on Next,
// on Cancel and whenever the page is left, so no refresh runs on a page that is not shown.
//
// User-interface thread only.

#include "device/methods/trim/TrimMethodPage.h"

class ApplyInputBetweenPrevious : public Wren::Trim::TrimMethodPage {
    DECLARE_DYNCREATE(ApplyInputBetweenPrevious)

public:
    static constexpr UINT kDialogId = 9769;
    static constexpr UINT kFirstRefreshMs = 1000;
    static constexpr UINT kRefreshMs = 5000;
    ApplyInputBetweenPrevious();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void OnTimer(UINT_PTR timerId) override;
    void OnBtnCancel() override;
    int HandleOKBtnClick() override;

    UINT_PTR RefreshTimerIdForTesting() const { return _RefreshTimerId; }

private:
    void StartRefresh(UINT intervalMs);
    void StopRefresh();
    void Refresh();

    UINT_PTR _RefreshTimerId = 0;
};

class EnterAppliedCalibration : public Wren::Trim::TrimMethodPage {
    DECLARE_DYNCREATE(EnterAppliedCalibration)

public:
    static constexpr UINT kDialogId = 8256;
    static constexpr int kEntry = 1099;
    // Says that the reading the entry starts with could not be read (empty otherwise).
    static constexpr int kNotReadLabel = 1101;
    EnterAppliedCalibration();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnBtnOk() override;
    int HandleOKBtnClick() override;
    // The reading arrives in its own units: the entry shows it in the trim's units (empty when
    // those are no temperature). A reading, or its units, not read leaves the entry empty and the
    // page says so with the device's answer.
    void ProcessReadResponse(DtmLib::ItemValueResultCollection& results) override;

private:
    // The unit chosen for the entry into the item its unit label shows.
    void KeepTrimUnits();
    // True when the typed value (in the trim's units) lies within the sensor limits the apply-input
    // page stated; otherwise the user is told the range (the box showing its value before the edit
    // again) or that it could not be read (the typed value kept), and false.
    bool WithinSensorRange(double typed, int units);
    // The trim point taken by the device, named on the pages a cancel ends on.
    void KeepTrimWritten(double value, int units);

    // The entry empty, and the word that the reading was not read (none for a good status).
    void ShowReadingNotRead(DtmLib::StatusCode status);

    int _ReadingUnits = 0;
    DtmLib::StatusCode _ReadingUnitsStatus;
};

class DisplayResponse82Command : public Wren::Trim::TrimMethodPage {
    DECLARE_DYNCREATE(DisplayResponse82Command)

public:
    static constexpr UINT kDialogId = 8251;
    DisplayResponse82Command();

    BOOL OnSetActive() override;
    int HandleOKBtnClick() override;
};
