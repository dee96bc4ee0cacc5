// The item helpers: buttons checked by id, integers in item texts.

#include "platform/dialogs/Dialogs.h"

#include <cwctype>
#include <string>

// Wraps control messages and text calls behind a dialog handle and a control id. Button state goes
// through BM_SETCHECK and BM_GETCHECK, integers through the item's text. Nothing is kept here
// between calls: the controls hold the state.
BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck)
{
    HWND button = GetDlgItem(hDlg, nIDButton);
    if (button == nullptr) {
        return FALSE;
    }
    SendMessageW(button, BM_SETCHECK, uCheck, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND hDlg, int nIDButton)
{
    HWND button = GetDlgItem(hDlg, nIDButton);
    return button != nullptr ? static_cast<UINT>(SendMessageW(button, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
    if (!IsWindow(hDlg)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // An id in the range without a control is skipped. An nIDCheckButton outside the range leaves
    // the whole range unchecked.
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id) {
        if (HWND button = GetDlgItem(hDlg, id)) {
            SendMessageW(button, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }
    return TRUE;
}

BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned)
{
    // 0xFFFFFFFF becomes "-1" when signed and "4294967295" otherwise.
    const std::wstring text =
        bSigned ? std::to_wstring(static_cast<int>(uValue)) : std::to_wstring(static_cast<unsigned>(uValue));
    return SetDlgItemTextW(hDlg, nIDDlgItem, text.c_str());
}

// The text must be an integer (spaces before it allowed, a sign only when signed) that fits.
UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned)
{
    // Cleared first, so that each early return reports failure; the 0 returned with it could also
    // be a real value.
    if (lpTranslated != nullptr) {
        *lpTranslated = FALSE;
    }
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    if (item == nullptr) {
        return 0;
    }
    wchar_t buffer[64];
    GetWindowTextW(item, buffer, 64);
    const wchar_t* p = buffer;
    while (std::iswspace(static_cast<wint_t>(*p))) {
        ++p;
    }
    bool negative = false;
    if (bSigned && (*p == L'-' || *p == L'+')) {
        negative = *p == L'-';
        ++p;
    }
    if (*p < L'0' || *p > L'9') {
        return 0;
    }
    unsigned long long value = 0;
    for (; *p >= L'0' && *p <= L'9'; ++p) {
        value = value * 10 + static_cast<unsigned>(*p - L'0');
        // Tested after each digit, so value cannot overflow 64 bits however long the text is.
        if (value > 0xFFFFFFFFull) {
            return 0;
        }
    }
    if (*p != L'\0') {
        return 0;
    }
    // The negative side reaches one further: signed "-2147483648" is accepted, "2147483648" is
    // not.
    if (bSigned && value > (negative ? 0x80000000ull : 0x7FFFFFFFull)) {
        return 0;
    }
    if (lpTranslated != nullptr) {
        *lpTranslated = TRUE;
    }
    return negative ? static_cast<UINT>(-static_cast<long long>(value)) : static_cast<UINT>(value);
}
