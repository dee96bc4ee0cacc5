#pragma once
// CWrenRev1DtmPropertyPage: base of the device's screen pages. The framework's screen page that
// also reads the device's configuration change counter (config_change_counter) with its own items,
// at the first read and on every cycle of its refresh; the device data source watches the counter
// and expires its value cache when another master changed the configuration.
//
// The counter joins the items of the screen definition, so a screen without a definition reads
// none of them, the counter included. Until the first read ends, the page's status pictures show
// kStatusNotReadYet.
//
// User-interface thread only.

#include "DtmLib/page/DtmPropertyPage.h"

namespace Wren {

// The library whose resources hold the device's screen templates: the one that holds this code.
// The framework loads a page's own template from the page's instance handle, else from the
// process's resource module (the frame's program), so each device page names this one.
HINSTANCE DeviceResourceModule();

// The code of a status picture (DEVICE_STATUS, imgSensorStatus2...) before the first read of its
// page has ended; the pictures' enumerations show it as "not read yet".
inline constexpr int kStatusNotReadYet = 101;

// The item of the device's configuration change counter.
inline constexpr wchar_t kConfigChangeCounterItem[] = L"config_change_counter";

class CWrenRev1DtmPropertyPage : public DtmLib::DtmPropertyPage {
    DECLARE_DYNCREATE(CWrenRev1DtmPropertyPage)

public:
    CWrenRev1DtmPropertyPage() = default;
    explicit CWrenRev1DtmPropertyPage(UINT templateId);
    ~CWrenRev1DtmPropertyPage() override;

    // Adds the counter to the screen's subscription items, then initialises the page as the
    // framework does; TRUE whatever that answered.
    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    void ProcessReadResponse(DtmLib::ItemValueResultCollection& results) override;
};

}  // namespace Wren
