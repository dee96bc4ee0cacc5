#pragma once
// The configuration errors: ReadConfigErrorWizard reads the device's two detailed
// invalid-configuration bytes ("detailed_invalid_config2", then "detailed_invalid_config1", one
// request) into the method values of their names and opens "DisplayInvalidConfig1"; a read that
// fails or warns ends on "AbortOnError" with the description. DisplayInvalidConfig1 shows the
// reason of every set bit (bits 1 to 128 in rising order, first of the second byte, then of the
// first; the label of the code in the enumeration of the byte's name), one per Next, on the same
// page, then "MethodCompletePage"; with no bit set it shows its page message.
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"

#include "DtmLib/method/DtmMethodWizard.h"

#include <deque>
#include <string>

class ReadConfigErrorWizard : public DtmLib::DtmMethodWizard {
    DECLARE_DYNCREATE(ReadConfigErrorWizard)

public:
    ~ReadConfigErrorWizard() override = default;

    BOOL OnInitDialog() override;
    void AbortOnError(DtmLib::StatusCode status);
};

class DisplayInvalidConfig1 : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(DisplayInvalidConfig1)

public:
    static constexpr UINT kDialogId = 8251;

    DisplayInvalidConfig1();
    ~DisplayInvalidConfig1() override = default;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    int HandleOKBtnClick() override;

    // Builds the reason list from the method values and shows its first text (the page message
    // when there is none). OnInitDialog does so; the wizard again when the page was made before
    // the bytes were read.
    void ShowReasons();
    const std::deque<std::wstring>& PendingReasons() const { return m_reasons; }

private:
    void AddReasons(const wchar_t* item);

    std::deque<std::wstring> m_reasons;
};
