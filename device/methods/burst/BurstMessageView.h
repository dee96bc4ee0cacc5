#pragma once
// The view page of one burst message: burst mode, burst command and the device variables of its
// slots, each in a data-bound combo box. One class per method serves all three messages; every
// activation names the controls after the message in "burstMsgNum" (BindMessageControls), so a
// page shows the message now chosen. Next stores the shown values as method values (mode,
// command, and the slots of the command read at the start: 9 all eight, 33 four, else one),
// sets "Changed" and "_burstCmdNumberChanged", writes nothing and activates
// "ReadingBurstConfiguration", which writes them. A value that cannot be read back from its
// control fails the step: nothing is stored for writing and "AbortOnErrorBroadCast" is shown.
//
//   ViewConfigureMsgOneWindow           dialog 9772, the view method (950, 970, 990)
//   ViewConfigureMsgOneWindowBrodCast   dialog 9779, the advanced broadcasting method
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"

#include <array>
#include <string>

class BurstMessageViewPage : public CWrenRev1DtmMethodPage {
public:
    static constexpr int kModeLabel = 8082;
    static constexpr int kCommandLabel = 8087;
    static constexpr int kMode = 1076;
    static constexpr int kCommand = 1081;
    // The slot combo boxes, slot 0 to 7.
    static constexpr std::array<int, 8> kSlots = {1077, 1082, 1078, 1083, 1079, 1084, 1080, 1085};

    BurstMessageViewPage(UINT dialogId, const wchar_t* className);

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    int HandleOKBtnClick() override;
    void CollectionHotItems(DtmLib::ItemValueCollection& values) override;

    // Names the twelve controls after message "burstMsgNum" (another number keeps the names).
    void BindMessageControls();

    const std::wstring& ModeItem() const { return _ModeItem; }
    const std::wstring& CommandItem() const { return _CommandItem; }

private:
    // Stores the control's value as the method value of its item; false when it cannot be read.
    bool GetControlValue(const std::wstring& itemName);

    const wchar_t* _ClassName;
    std::wstring _ModeLabel;
    std::wstring _CommandLabel;
    std::wstring _ModeItem;
    std::wstring _CommandItem;
    std::array<std::wstring, 8> _SlotItems;
    bool _ValueUnreadable = false;
};

class ViewConfigureMsgOneWindow : public BurstMessageViewPage {
    DECLARE_DYNCREATE(ViewConfigureMsgOneWindow)

public:
    static constexpr UINT kDialogId = 9772;
    ViewConfigureMsgOneWindow();
};

class ViewConfigureMsgOneWindowBrodCast : public BurstMessageViewPage {
    DECLARE_DYNCREATE(ViewConfigureMsgOneWindowBrodCast)

public:
    static constexpr UINT kDialogId = 9779;
    ViewConfigureMsgOneWindowBrodCast();
};
