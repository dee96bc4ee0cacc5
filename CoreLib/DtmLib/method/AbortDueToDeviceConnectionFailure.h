#pragma once
// AbortDueToDeviceConnectionFailure: the method page that ends a method after the user chose not
// to go on without the device: its only button reads "Finish" and closes the method. What the page
// the user left had told of the device (WhatStays: changes that stay) is told here again, after the
// template's own text.
//
// User-interface thread only.

#include "DtmLib/method/DtmMethodPage.h"

#include <string>

namespace DtmLib {

class AbortDueToDeviceConnectionFailure : public DtmMethodPage {
    DECLARE_DYNCREATE(AbortDueToDeviceConnectionFailure)

public:
    // On the template that the device's screen factory sets, when it has set one.
    AbortDueToDeviceConnectionFailure();
    explicit AbortDueToDeviceConnectionFailure(UINT dialogTemplateId) : DtmMethodPage(dialogTemplateId) {}

    BOOL OnSetActive() override;
    void OnBtnOk() override;

    // The template of pages made with the default constructor from now on; -1 (the start): none.
    static void SetDialogTemplateId(int dialogTemplateId);
    static int GetDialogTemplateId();
    // The label of the template that holds its text, and the key of that text.
    static void SetMessageControl(int controlId, std::wstring textKey);

    // What the page left had told stays in the device (translated text); empty: nothing.
    void SetStays(std::wstring stays) { _Stays = std::move(stays); }

private:
    std::wstring _Stays;
};

}  // namespace DtmLib
