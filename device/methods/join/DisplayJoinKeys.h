#pragma once
// DisplayJoinKeys: the first page of the wireless network join. The engineer enters the network
// identifier (1 to 36863) and the join key in four parts (shown masked); Next checks every field,
// warns about each one that fails and stays, else writes the network identifier, then the key,
// and goes on by the device's answers and its join mode.
//
// The identifier is read before it is written and goes first: the key is write-only and cannot be
// put back, the identifier can. A refused identifier ends the method with nothing changed; a
// refused key puts the identifier back (WriteJournal) before the end page, which tells what the
// device holds. The key parts are secrets: they are never logged or shown.
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"
#include "device/methods/WriteJournal.h"

#include <string>

class DisplayJoinKeys : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(DisplayJoinKeys)

public:
    static constexpr UINT kDialogId = 9719;
    // Controls of the dialog.
    static constexpr UINT kNetworkIdBox = 1007;
    static constexpr UINT kKeyBoxes[4] = {1008, 1010, 1012, 1013};

    DisplayJoinKeys();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnBtnOk() override;
    int HandleOKBtnClick() override;
    void ProcessReadResponse(DtmLib::ItemValueResultCollection& results) override;
    void OnTimer(UINT_PTR timerId) override;
    BOOL OnKillActive() override;

private:
    // Each checks its field, shows its warning and restores the previous value when it fails;
    // the entry is stored as the method value either way. True when the field is good.
    bool CheckNetworkId();
    bool CheckKeyPart(int part);
    // Reads "network_id" again (the device's value shows on the abort page's way out).
    void RereadNetworkId();
    // Shows the key boxes' characters as '*'.
    void MaskKeyBoxes();
    // Puts back what was written, then shows the page (the abort page with the refusal text of the
    // key) with what the device holds.
    void EndRefused(DtmLib::StatusCode status, const wchar_t* pageName, const wchar_t* refusedKey);

    WriteJournal _Journal;
};
