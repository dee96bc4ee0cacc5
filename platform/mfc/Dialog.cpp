/*
 * Runs dialog windows and moves values between their controls and member variables. Create,
 * CreateIndirect and DoModal pick a template source, then make the window while a PendingCreation
 * for the object is in scope. WM_INITDIALOG comes in through the message map and leads by way of
 * OnInitDialog to UpdateData(FALSE); OnOK goes the opposite way with UpdateData(TRUE). An exchange
 * is one CDataExchange handed through DoDataExchange to the DDX_ functions, which find their
 * controls with it and leave the last one recorded for Fail. Failures travel as thrown exception
 * pointers, which UpdateData turns into FALSE.
 */
#include "platform/mfc/Dialog.h"

#include "platform/dialogs/DialogTemplate.h"
#include "platform/mfc/HandleMaps.h"
#include "platform/mfc/ModuleState.h"

#include <wchar.h>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cwchar>
#include <limits>
#include <type_traits>

IMPLEMENT_DYNAMIC(CDialog, CWnd)

INT_PTR CALLBACK AfxDlgProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
    ON_MESSAGE(WM_INITDIALOG, &CDialog::HandleInitDialog)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCEW(nIDTemplate)), m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd)
{}

// Only the pointer is kept, so a name given as a string must stay valid until the dialog has been
// made and HandleInitDialog has used it.
CDialog::CDialog(LPCWSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd)
{}

// Asked again at each use: for finding the template and later in HandleInitDialog for its
// RT_DLGINIT data. Both calls must give the same module, so an override should not change its
// answer in between.
HINSTANCE CDialog::TemplateInstance() const { return AfxGetResourceHandle(); }

HWND CDialog::CreateFromTemplate(HWND parent)
{
    wren::mfc::PendingCreation pending(this);
    // Create, CreateIndirect and InitModalIndirect each clear one of the two sources, so both are
    // set only when the members are assigned directly. When the resource has no RT_DLGINIT entry,
    // the span is empty and the dialog is still made.
    if (m_lpDialogTemplate != nullptr && m_lpszTemplateName != nullptr) {
        HINSTANCE instance = TemplateInstance();
        HRSRC found = FindResourceW(instance, m_lpszTemplateName, RT_DLGINIT);
        HGLOBAL loaded = found != nullptr ? LoadResource(instance, found) : nullptr;
        const auto* init = loaded != nullptr ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
        const std::span<const BYTE> initData(init, init != nullptr ? SizeofResource(instance, found) : 0);
        return wren::CreateDialogIndirectWithInit(instance, m_lpDialogTemplate, initData, parent, &AfxDlgProc, 0);
    }
    if (m_lpDialogTemplate != nullptr) {
        return ::CreateDialogIndirectParamW(TemplateInstance(), m_lpDialogTemplate, parent, &AfxDlgProc, 0);
    }
    return ::CreateDialogParamW(TemplateInstance(), m_lpszTemplateName, parent, &AfxDlgProc, 0);
}

BOOL CDialog::Create(LPCWSTR lpszTemplateName, CWnd* pParentWnd)
{
    if (m_hWnd != nullptr || lpszTemplateName == nullptr) {
        return FALSE;
    }
    m_lpszTemplateName = lpszTemplateName;
    // CreateFromTemplate and DoModal prefer a template in memory, so one left from an earlier call
    // would win over the name given here.
    m_lpDialogTemplate = nullptr;
    if (pParentWnd != nullptr) {
        m_pParentWnd = pParentWnd;
    }
    m_modal = false;
    HWND hwnd = CreateFromTemplate(m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr);
    // A handle alone is not success: it must also be the one attached to this object during
    // creation, since nothing here stores the returned handle.
    return hwnd != nullptr && hwnd == m_hWnd;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    m_nIDHelp = nIDTemplate;
    // Id 0 becomes a null name, which the other overload refuses with FALSE.
    return Create(MAKEINTRESOURCEW(nIDTemplate), pParentWnd);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd)
{
    if (m_hWnd != nullptr || lpDialogTemplate == nullptr) {
        return FALSE;
    }
    m_lpDialogTemplate = lpDialogTemplate;
    // Without a name HandleInitDialog skips ApplyDialogInit, as a template in memory has no
    // resource to read strings from.
    m_lpszTemplateName = nullptr;
    if (pParentWnd != nullptr) {
        m_pParentWnd = pParentWnd;
    }
    m_modal = false;
    HWND hwnd = CreateFromTemplate(m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr);
    return hwnd != nullptr && hwnd == m_hWnd;
}

// Keeps the pointer only, so the template must stay in memory until DoModal has made the window. A
// null template still clears the name, and DoModal then answers -1.
BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd)
{
    m_lpDialogTemplate = lpDialogTemplate;
    m_lpszTemplateName = nullptr;
    if (pParentWnd != nullptr) {
        m_pParentWnd = pParentWnd;
    }
    return lpDialogTemplate != nullptr;
}

INT_PTR CDialog::DoModal()
{
    if (m_hWnd != nullptr || (m_lpDialogTemplate == nullptr && m_lpszTemplateName == nullptr)) {
        return -1;
    }
    // Without a parent the thread's active window becomes the owner, so that the dialog manager
    // disables it while the modal loop runs.
    HWND parent = m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : ::GetActiveWindow();
    // Set before the loop starts because PreTranslateMessage reads it while the dialog is up, and
    // cleared afterwards so that the object can be used again, even modeless.
    m_modal = true;
    INT_PTR result = -1;
    {
        wren::mfc::PendingCreation pending(this);
        result = m_lpDialogTemplate != nullptr
                     ? ::DialogBoxIndirectParamW(TemplateInstance(), m_lpDialogTemplate, parent, &AfxDlgProc, 0)
                     : ::DialogBoxParamW(TemplateInstance(), m_lpszTemplateName, parent, &AfxDlgProc, 0);
    }
    m_modal = false;
    return result;
}

// For a modal dialog this only marks the loop to end: the handler that called it runs on to its
// own end before the window goes away.
void CDialog::EndDialog(int nResult) { ::EndDialog(m_hWnd, nResult); }

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    Default();
    // The strings must be in the list and combo boxes before OnInitDialog runs, because
    // DDX_LBIndex and DDX_CBIndex select by index and an index into an empty list selects nothing.
    if (m_lpszTemplateName != nullptr && !wren::ApplyDialogInit(m_hWnd, TemplateInstance(), m_lpszTemplateName)) {
        EndDialog(-1);
        return FALSE;
    }
    return OnInitDialog();
}

BOOL CDialog::OnInitDialog()
{
    if (!UpdateData(FALSE)) {
        EndDialog(-1);
        return FALSE;
    }
    // TRUE lets the dialog manager set the default focus; an override that has set the focus
    // itself returns FALSE.
    return TRUE;
}

void CDialog::OnOK()
{
    // On failure the dialog stays open for the user to correct the entry.
    if (!UpdateData(TRUE)) {
        return;
    }
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

// Stops at the first DDX_ function that throws. When saving, the variables exchanged before it
// already hold their new values and are not put back, while later ones are untouched.
BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange exchange(this, bSaveAndValidate);
    // CUserException derives from CException, so its handler must come first; otherwise a failed
    // conversion would show a second message box.
    try {
        DoDataExchange(&exchange);
        return TRUE;
    } catch (CUserException* e) {
        e->Delete();  // the user has been told
    } catch (CException* e) {
        wchar_t text[256];
        // FALSE means that the exception class has no text of its own, so a general sentence
        // replaces the empty buffer.
        if (!e->GetErrorMessage(text, 256)) {
            std::wcscpy(text, L"An internal failure occurred.");
        }
        wren::mfc::Log(std::wstring(L"UpdateData failed: ") + text);
        ::MessageBoxW(m_hWnd, text, L"", MB_OK | MB_ICONEXCLAMATION);
        e->Delete();
    }
    return FALSE;
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    if (pWndCtrl != nullptr) {
        // With TRUE as last argument the message takes a window handle. Unlike a bare SetFocus, it
        // also lets the dialog manager update the default button.
        SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->m_hWnd), TRUE);
    }
}

void CDialog::NextDlgCtrl() const { SendMessage(WM_NEXTDLGCTL, 0, 0); }
void CDialog::PrevDlgCtrl() const { SendMessage(WM_NEXTDLGCTL, 1, 0); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    // A modal dialog's loop runs the dialog manager itself; a child dialog leaves the keyboard to
    // the dialog it is part of.
    if (m_modal || (GetStyle() & WS_CHILD) != 0 || pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST) {
        return FALSE;
    }
    // TRUE means that the dialog manager has consumed the key, and the message must not be
    // translated or dispatched again.
    return ::IsDialogMessageW(m_hWnd, pMsg);
}

// ---- Data exchange.

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd)
{}

HWND CDataExchange::PrepareCtrl(int nIDC)
{
    HWND control = nullptr;
    m_pDlgWnd->GetDlgItem(nIDC, &control);
    if (control == nullptr) {
        wren::mfc::Log(L"DDX: the dialog has no control " + std::to_wstring(nIDC));
        AfxThrowNotSupportedException();
    }
    // Recorded only once the control is found, so Fail acts on the control prepared last.
    m_idLastControl = control;
    m_bEditLastControl = FALSE;
    return control;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    HWND control = PrepareCtrl(nIDC);
    // Must follow PrepareCtrl, which resets the flag to FALSE.
    m_bEditLastControl = TRUE;
    return control;
}

void CDataExchange::Fail()
{
    // While loading there is no user entry to correct, so the focus stays where it is.
    if (!m_bSaveAndValidate) {
        AfxThrowUserException();
    }
    if (m_idLastControl != nullptr) {
        ::SetFocus(m_idLastControl);
        if (m_bEditLastControl) {
            ::SendMessageW(m_idLastControl, EM_SETSEL, 0, -1);
        }
    }
    AfxThrowUserException();
}

namespace {

CString TextOf(HWND control)
{
    CString text;
    CWnd::FromHandle(control)->GetWindowText(text);
    return text;
}

// The box comes before Fail, so that the focus Fail sets is not disturbed by the box opening and
// closing.
[[noreturn]] void FailConversion(CDataExchange* pDX, const wchar_t* prompt)
{
    ::MessageBoxW(pDX->m_pDlgWnd->m_hWnd, prompt, L"", MB_OK | MB_ICONEXCLAMATION);
    pDX->Fail();
}

// Reads a whole signed or unsigned integer (blanks around it allowed); false for anything else.
template <class T>
bool ParseInteger(const CString& text, T* value)
{
    CString trimmed(text);
    trimmed.Trim();
    // An empty text would otherwise pass as 0, since the conversion stops at once on the
    // terminator.
    if (trimmed.IsEmpty()) {
        return false;
    }
    wchar_t* end = nullptr;
    // The conversion functions set errno on overflow but do not clear it on success, so an old
    // value would look like a failure.
    errno = 0;
    if constexpr (std::is_signed_v<T>) {
        const long long parsed = std::wcstoll(trimmed, &end, 10);
        if (errno != 0 || *end != L'\0' || parsed < std::numeric_limits<T>::min() ||
            parsed > std::numeric_limits<T>::max()) {
            return false;
        }
        *value = static_cast<T>(parsed);
    } else {
        // wcstoull accepts a minus sign and negates the result: "-18446744073709551615" would come
        // out as 1 and pass the range check.
        if (trimmed[0] == L'-') {
            return false;
        }
        const unsigned long long parsed = std::wcstoull(trimmed, &end, 10);
        if (errno != 0 || *end != L'\0' || parsed > std::numeric_limits<T>::max()) {
            return false;
        }
        *value = static_cast<T>(parsed);
    }
    return true;
}

template <class T>
void ExchangeInteger(CDataExchange* pDX, int nIDC, T& value, const wchar_t* format)
{
    HWND control = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        T parsed{};
        if (!ParseInteger(TextOf(control), &parsed)) {
            FailConversion(pDX, std::is_signed_v<T> ? L"Enter an integer." : L"Enter a positive integer.");
        }
        // Reached only after a successful parse, as FailConversion does not return; a bad entry
        // leaves the variable unchanged.
        value = parsed;
    } else {
        CString text;
        text.Format(format, value);
        ::SetWindowTextW(control, text);
    }
}

// The class is checked as well as the style, because the low style bits mean something else in
// other window classes.
bool IsRadioButton(HWND hwnd)
{
    wchar_t className[16] = {};
    ::GetClassNameW(hwnd, className, 16);
    const DWORD type = static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_STYLE)) & BS_TYPEMASK;
    return ::wcscasecmp(className, L"Button") == 0 && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON);
}

}  // namespace

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // UpdateData runs many times in a dialog's life, in both directions, but the control is to be
    // subclassed only the first time.
    if (rControl.m_hWnd != nullptr) {
        return;
    }
    HWND control = pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassWindow(control)) {
        wren::mfc::Log(L"DDX_Control: control " + std::to_wstring(nIDC) + L" cannot be subclassed");
        AfxThrowNotSupportedException();
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND control = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = TextOf(control);
    } else {
        ::SetWindowTextW(control, value);
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) { ExchangeInteger(pDX, nIDC, value, L"%d"); }
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) { ExchangeInteger(pDX, nIDC, value, L"%u"); }
void DDX_Text(CDataExchange* pDX, int nIDC, long& value) { ExchangeInteger(pDX, nIDC, value, L"%ld"); }

void DDX_Text(CDataExchange* pDX, int nIDC, double& value)
{
    HWND control = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        CString text = TextOf(control);
        text.Trim();
        wchar_t* end = nullptr;
        errno = 0;
        const double parsed = std::wcstod(text, &end);
        // "12x" stops at the x, and a number too large for a double sets errno, so both are
        // refused.
        if (text.IsEmpty() || errno != 0 || *end != L'\0') {
            FailConversion(pDX, L"Enter a number.");
        }
        value = parsed;
    } else {
        CString text;
        // DBL_DIG is 15 significant digits, so 0.1 shows as 0.1 and not as 0.10000000000000001. A
        // value with more digits is saved back rounded.
        text.Format(L"%.*g", DBL_DIG, value);
        ::SetWindowTextW(control, text);
    }
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    HWND control = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = static_cast<int>(::SendMessageW(control, BM_GETCHECK, 0, 0));
    } else {
        ::SendMessageW(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
    }
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    HWND control = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = -1;
    }
    int index = 0;
    // The test comes last because the first button normally carries WS_GROUP itself; the next
    // control with that style starts another group and ends the walk.
    do {
        if (IsRadioButton(control)) {
            if (pDX->m_bSaveAndValidate) {
                if (::SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED) {
                    value = index;
                }
            } else {
                ::SendMessageW(control, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
            }
            // Only radio buttons count. With a button, a label and a second button in the group,
            // the second button has index 1, not 2.
            ++index;
        }
        control = ::GetWindow(control, GW_HWNDNEXT);
    } while (control != nullptr && (::GetWindowLongW(control, GWL_STYLE) & WS_GROUP) == 0);
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    HWND control = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        // With nothing selected the answer is LB_ERR, which is -1; loading -1 clears the selection
        // again. Combo boxes work the same way with CB_ERR.
        index = static_cast<int>(::SendMessageW(control, LB_GETCURSEL, 0, 0));
    } else {
        ::SendMessageW(control, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    HWND control = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        index = static_cast<int>(::SendMessageW(control, CB_GETCURSEL, 0, 0));
    } else {
        ::SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
}
