/*
 * Runs a set of dialog pages in one sheet window, as tabs or as a wizard. DoModal or Create builds
 * an empty dialog template in memory, and OnInitDialog fills the window with the tab control, the
 * buttons and the start page; another page gets its window when it is first entered. The sheet
 * asks a page by WM_NOTIFY with a PSN_ code, which CPropertyPage::OnNotify turns into a virtual
 * call, and a page answers back with PSM_ messages to its parent. m_current is the index of the
 * active page, or -1, and m_changing blocks a page change inside another.
 */
#include "platform/mfc/PropertySheet.h"

#include "platform/dialogs/DialogTemplate.h"
#include "platform/mfc/DialogTemplateWriter.h"
#include "platform/mfc/HandleMaps.h"
#include "platform/mfc/ModuleState.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

namespace {

// The sheet's layout in pixels.
constexpr int kMargin = 7;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;

// What a page template loses and gains to become a child of the sheet.
constexpr DWORD kPageStylesRemoved = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX |
                                     WS_MAXIMIZEBOX | WS_DISABLED | WS_VISIBLE | DS_MODALFRAME | DS_SYSMODAL |
                                     DS_CENTER | DS_CENTERMOUSE | DS_ABSALIGN;
// DS_CONTROL and WS_CHILD make the page part of the sheet's dialog, so that Tab moves between the
// page's controls and the sheet's buttons.
constexpr DWORD kPageStylesAdded = WS_CHILD | WS_CLIPSIBLINGS | DS_CONTROL | DS_3DLOOK;

struct ButtonSpec {
    int id;
    const wchar_t* text;
};

// Goes through memcpy, so the offset needs no alignment. The caller makes sure that four bytes are
// there.
DWORD ReadDword(const std::vector<BYTE>& bytes, std::size_t offset)
{
    DWORD value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

void WriteDword(std::vector<BYTE>& bytes, std::size_t offset, DWORD value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// Null or empty data counts as unreadable. The parser's own message is dropped, as each caller
// reports or falls back in its own way.
bool ParseTemplate(const void* data, std::size_t size, wren::DialogTemplateInfo* info)
{
    std::wstring error;
    return data != nullptr && size != 0 && wren::ParseDialogTemplate(data, size, info, &error);
}

}  // namespace

// ---- CPropertyPage.

CPropertyPage::CPropertyPage() { m_psp.dwSize = sizeof(PROPSHEETPAGEW); }

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption, DWORD dwSize)
{
    m_psp.dwSize = dwSize;
    Construct(nIDTemplate, nIDCaption);
}

// Keeps the name as a pointer, so the caller's string must live as long as the page may look up
// its template.
CPropertyPage::CPropertyPage(LPCWSTR lpszTemplateName, UINT nIDCaption, DWORD dwSize)
{
    m_psp.dwSize = dwSize;
    m_psp.pszTemplate = lpszTemplateName;
    m_lpszTemplateName = lpszTemplateName;
    if (nIDCaption != 0 && m_strCaption.LoadString(nIDCaption)) {
        // The title points into the buffer of m_strCaption: whoever changes that string later must
        // set pszTitle again.
        m_psp.dwFlags |= PSP_USETITLE;
        m_psp.pszTitle = m_strCaption;
    }
}

// The numeric id travels inside the pszTemplate pointer, which is how WizardStep and
// PSM_SETCURSELID later recognise the page. Without a caption id, or when its string is not found,
// PSP_USETITLE is not set here and TabText turns to the template's caption.
void CPropertyPage::Construct(UINT nIDTemplate, UINT nIDCaption)
{
    m_psp.dwFlags &= ~PSP_DLGINDIRECT;
    m_psp.pszTemplate = MAKEINTRESOURCEW(nIDTemplate);
    m_lpszTemplateName = m_psp.pszTemplate;
    m_nIDHelp = nIDTemplate;
    if (nIDCaption != 0 && m_strCaption.LoadString(nIDCaption)) {
        m_psp.dwFlags |= PSP_USETITLE;
        m_psp.pszTitle = m_strCaption;
    }
}

// Switches the page from a resource to a template in memory. The bytes are not copied here; they
// are read again for the tab text, the sheet's font and size, and the page's window, so the caller
// keeps them until then.
void CPropertyPage::SetTemplate(const DLGTEMPLATE* pTemplate, std::size_t size)
{
    m_psp.dwFlags |= PSP_DLGINDIRECT;
    m_psp.pResource = pTemplate;
    m_templateSize = size;
    m_lpszTemplateName = nullptr;
}

// The page's own module wins over the one set for the whole process, which lets pages from several
// libraries share a sheet.
HINSTANCE CPropertyPage::TemplateInstance() const
{
    return m_psp.hInstance != nullptr ? m_psp.hInstance : AfxGetResourceHandle();
}

// Makes the private, patched copy of the template from which EnterPage creates the window; it must
// succeed before CreateFromTemplate is called. The source stays untouched, as a resource is
// read-only and may serve other dialogs. On failure it fills error and returns false.
bool CPropertyPage::PrepareTemplate(std::wstring* error)
{
    const void* data = nullptr;
    std::size_t size = 0;
    if (m_psp.dwFlags & PSP_DLGINDIRECT) {
        data = m_psp.pResource;
        size = m_templateSize;
    } else {
        HINSTANCE instance = TemplateInstance();
        HRSRC found = FindResourceW(instance, m_psp.pszTemplate, RT_DIALOG);
        HGLOBAL loaded = found != nullptr ? LoadResource(instance, found) : nullptr;
        data = loaded != nullptr ? LockResource(loaded) : nullptr;
        size = data != nullptr ? SizeofResource(instance, found) : 0;
        if (data == nullptr) {
            *error = wren::LastResourceFailure();
            return false;
        }
    }
    // Parsed before the patching below, since the header offsets depend on which of the two
    // template formats this is.
    wren::DialogTemplateInfo info;
    if (!ParseTemplate(data, size, &info)) {
        *error = L"the page's dialog template cannot be read";
        return false;
    }
    const auto* bytes = static_cast<const BYTE*>(data);
    m_childTemplate.assign(bytes, bytes + size);
    // A plain DLGTEMPLATE starts with style at 0 and exStyle at 4. The extended form begins with
    // version and signature (2 + 2 bytes) and the help id (4), so exStyle is at 8 and style at 12.
    const std::size_t styleOffset = info.extended ? 12 : 0;
    const std::size_t exStyleOffset = info.extended ? 8 : 4;
    WriteDword(m_childTemplate, styleOffset,
               (ReadDword(m_childTemplate, styleOffset) & ~kPageStylesRemoved) | kPageStylesAdded);
    // WS_EX_CONTROLPARENT lets the dialog manager step into the page when it looks for the next
    // tab stop.
    WriteDword(m_childTemplate, exStyleOffset, ReadDword(m_childTemplate, exStyleOffset) | WS_EX_CONTROLPARENT);
    // Points into m_childTemplate, so it holds only until that vector is assigned again.
    m_lpDialogTemplate = reinterpret_cast<LPCDLGTEMPLATE>(m_childTemplate.data());
    m_lpszTemplateName = (m_psp.dwFlags & PSP_DLGINDIRECT) ? nullptr : m_psp.pszTemplate;
    return true;
}

// Measures the page from its template, without a window, so Layout can size the sheet for pages
// that are not open yet. An unreadable template gives 0 by 0, which leaves the maximum in Layout
// unchanged.
SIZE CPropertyPage::TemplateSize() const
{
    wren::DialogTemplateInfo info;
    if (m_psp.dwFlags & PSP_DLGINDIRECT) {
        if (!ParseTemplate(m_psp.pResource, m_templateSize, &info)) {
            return SIZE{0, 0};
        }
    } else {
        HINSTANCE instance = TemplateInstance();
        HRSRC found = FindResourceW(instance, m_psp.pszTemplate, RT_DIALOG);
        HGLOBAL loaded = found != nullptr ? LoadResource(instance, found) : nullptr;
        const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
        if (!ParseTemplate(data, data != nullptr ? SizeofResource(instance, found) : 0, &info)) {
            return SIZE{0, 0};
        }
    }
    return wren::DialogTemplateSizeInPixels(info);
}

// Looks for the text in three places: the explicit title, then the caption in the template, then
// m_strCaption. A readable template ends the search even when its caption is empty.
CString CPropertyPage::TabText() const
{
    if ((m_psp.dwFlags & PSP_USETITLE) && m_psp.pszTitle != nullptr) {
        return CString(m_psp.pszTitle);
    }
    wren::DialogTemplateInfo info;
    if ((m_psp.dwFlags & PSP_DLGINDIRECT) && ParseTemplate(m_psp.pResource, m_templateSize, &info)) {
        return CString(info.caption);
    }
    if (!(m_psp.dwFlags & PSP_DLGINDIRECT)) {
        HINSTANCE instance = TemplateInstance();
        HRSRC found = FindResourceW(instance, m_psp.pszTemplate, RT_DIALOG);
        HGLOBAL loaded = found != nullptr ? LoadResource(instance, found) : nullptr;
        const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
        if (ParseTemplate(data, data != nullptr ? SizeofResource(instance, found) : 0, &info)) {
            return CString(info.caption);
        }
    }
    return m_strCaption;
}

// Null before the page has a window, and also when the parent window does not belong to a
// CPropertySheet object.
CPropertySheet* CPropertyPage::GetSheet() const
{
    CWnd* parent = m_hWnd != nullptr ? CWnd::FromHandlePermanent(::GetParent(m_hWnd)) : nullptr;
    return parent != nullptr && parent->IsKindOf(RUNTIME_CLASS(CPropertySheet)) ? static_cast<CPropertySheet*>(parent)
                                                                                : nullptr;
}

// Does nothing before the page has a window. The message goes to the parent handle and not through
// GetSheet, so the parent need not be a CPropertySheet object.
void CPropertyPage::SetModified(BOOL bChanged)
{
    if (m_hWnd != nullptr) {
        ::SendMessageW(::GetParent(m_hWnd), bChanged ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd),
                       0);
    }
}

// For a page that has made a change which Cancel can no longer undo: the sheet renames OK to Close
// and disables Cancel.
void CPropertyPage::CancelToClose()
{
    if (m_hWnd != nullptr) {
        ::SendMessageW(::GetParent(m_hWnd), PSM_CANCELTOCLOSE, 0, 0);
    }
}

// The sheet passes the question to its open pages in order, this one included, and returns the
// first answer that is not zero.
LRESULT CPropertyPage::QuerySiblings(WPARAM wParam, LPARAM lParam)
{
    return m_hWnd != nullptr ? ::SendMessageW(::GetParent(m_hWnd), PSM_QUERYSIBLINGS, wParam, lParam) : 0;
}

// Later activations refresh the controls from the members, which another page may have changed
// meanwhile. The first one only clears the flag. Returning FALSE makes a wizard pass over the
// page.
BOOL CPropertyPage::OnSetActive()
{
    if (m_bFirstSetActive) {
        m_bFirstSetActive = FALSE;
    } else {
        UpdateData(FALSE);
    }
    return TRUE;
}

// Reads the controls into the members; when that validation fails, FALSE travels through OnNotify
// to LeaveCurrentPage and the page stays active.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

// Does not read the controls itself: Apply has already sent PSN_KILLACTIVE to the active page, and
// the others got theirs when they were left.
BOOL CPropertyPage::OnApply()
{
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset() { OnCancel(); }
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }
// For Back and Next, 0 means the neighbouring page, -1 means stay, and another value is the
// template id of the page to go to.
LRESULT CPropertyPage::OnWizardBack() { return 0; }
LRESULT CPropertyPage::OnWizardNext() { return 0; }
BOOL CPropertyPage::OnWizardFinish() { return TRUE; }

// The sheet runs the keyboard of its pages.
BOOL CPropertyPage::PreTranslateMessage(MSG*) { return FALSE; }

// Turns a notification from the sheet into the matching virtual call and puts the answer in
// *pResult, in the form that code expects. Other notifications, such as those of the page's
// controls, go to CDialog.
BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // The codes are negative numbers held in an unsigned type and count down: PSN_FIRST is 0U-200U
    // and PSN_LAST is 0U-299U. PSN_LAST is therefore the lower bound.
    if (header->code < PSN_LAST || header->code > PSN_FIRST) {
        return CDialog::OnNotify(wParam, lParam, pResult);
    }
    switch (header->code) {
    // The sense of the answer changes with the code: -1 refuses an activation, while for
    // PSN_KILLACTIVE, PSN_QUERYCANCEL and PSN_WIZFINISH TRUE refuses and FALSE agrees.
    case PSN_SETACTIVE: *pResult = OnSetActive() ? 0 : -1; break;
    case PSN_KILLACTIVE: *pResult = OnKillActive() ? FALSE : TRUE; break;
    // A refused OnApply keeps the sheet on the page it shows, as this is the answer for which
    // Apply does not change pages.
    case PSN_APPLY: *pResult = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE; break;
    case PSN_RESET: OnReset(); break;
    case PSN_QUERYCANCEL: *pResult = OnQueryCancel() ? FALSE : TRUE; break;
    // Passed on unchanged, because the value may be a template id and not just yes or no.
    case PSN_WIZBACK: *pResult = OnWizardBack(); break;
    case PSN_WIZNEXT: *pResult = OnWizardNext(); break;
    case PSN_WIZFINISH: *pResult = OnWizardFinish() ? FALSE : TRUE; break;
    default: return CDialog::OnNotify(wParam, lParam, pResult);
    }
    return TRUE;
}

// ---- CPropertySheet.

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
    ON_MESSAGE(WM_INITDIALOG, &CPropertySheet::HandleInitDialog)
    ON_WM_NCDESTROY()
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet() { Construct(nullptr); }

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
{
    CString caption;
    caption.LoadString(nIDCaption);
    Construct(caption, pParentWnd, iSelectPage);
}

CPropertySheet::CPropertySheet(LPCWSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
{
    Construct(pszCaption, pParentWnd, iSelectPage);
}

// The start page is stored unchecked, as pages are usually added later; OnInitDialog limits it to
// the pages present by then.
void CPropertySheet::Construct(LPCWSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
{
    m_psh.dwSize = sizeof(PROPSHEETHEADERW);
    m_psh.dwFlags = PSH_PROPSHEETPAGE;
    m_strCaption = pszCaption;
    m_pParentWnd = pParentWnd;
    m_psh.nStartPage = iSelectPage;
}

// Builds a template with no controls and a zero rectangle: OnInitDialog creates the children and
// Layout sets the real size. What it does take from the pages is the font, with 8 point MS Shell
// Dlg when there is no page, no readable template or no font in it.
std::vector<BYTE> CPropertySheet::SheetTemplate(DWORD style, DWORD exStyle) const
{
    // The sheet takes the font of its first page, as its tabs and buttons should match the pages.
    std::wstring face = L"MS Shell Dlg";
    WORD points = 8;
    if (!m_pages.empty()) {
        wren::DialogTemplateInfo info;
        const CPropertyPage* first = m_pages.front();
        bool read = false;
        if (first->m_psp.dwFlags & PSP_DLGINDIRECT) {
            read = ParseTemplate(first->m_psp.pResource, first->m_templateSize, &info);
        } else {
            HINSTANCE instance = first->TemplateInstance();
            HRSRC found = FindResourceW(instance, first->m_psp.pszTemplate, RT_DIALOG);
            HGLOBAL loaded = found != nullptr ? LoadResource(instance, found) : nullptr;
            const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
            read = ParseTemplate(data, data != nullptr ? SizeofResource(instance, found) : 0, &info);
        }
        if (read && info.hasFont) {
            face = info.face;
            points = info.pointSize;
        }
    }
    wren::mfc::DialogTemplateWriter writer(style | DS_3DLOOK, {0, 0, 0, 0}, m_strCaption.Str(), face, points, exStyle);
    return writer.Bytes();
}

// Opens the sheet without a loop of its own and returns at once. It fails when the sheet already
// has a window.
BOOL CPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle)
{
    if (m_hWnd != nullptr) {
        return FALSE;
    }
    // The value -1 stands for the usual frame and caption; another style is used as given, so it
    // must contain WS_VISIBLE if the sheet should appear.
    if (dwStyle == static_cast<DWORD>(-1)) {
        dwStyle = DS_MODALFRAME | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU;
    }
    if (pParentWnd != nullptr) {
        m_pParentWnd = pParentWnd;
    }
    m_psh.dwFlags |= PSH_MODELESS;
    // Set before the window is made, because OnInitDialog runs inside the creation call and
    // chooses the buttons by m_modal.
    m_modal = false;
    m_closed = false;
    const std::vector<BYTE> bytes = SheetTemplate(dwStyle, dwExStyle);
    HWND hwnd = nullptr;
    {
        // The guard covers just the creation call. The comparison with m_hWnd below then tells
        // whether the new window really became the window of this object.
        wren::mfc::PendingCreation pending(this);
        hwnd = ::CreateDialogIndirectParamW(AfxGetResourceHandle(), reinterpret_cast<LPCDLGTEMPLATE>(bytes.data()),
                                            m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr, &AfxDlgProc, 0);
    }
    return hwnd != nullptr && hwnd == m_hWnd;
}

// Blocks until Close ends the dialog and returns the id given there, such as IDOK, IDCANCEL or
// ID_WIZFINISH. It returns -1 when the sheet already has a window.
INT_PTR CPropertySheet::DoModal()
{
    if (m_hWnd != nullptr) {
        return -1;
    }
    // Clears what an earlier Create or DoModal left behind, so one sheet object can be shown
    // again.
    m_psh.dwFlags &= ~PSH_MODELESS;
    m_modal = true;
    m_closed = false;
    m_result = 0;
    // The vector must stay alive through the call below, which reads the template from it.
    const std::vector<BYTE> bytes = SheetTemplate(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0);
    INT_PTR result = -1;
    {
        wren::mfc::PendingCreation pending(this);
        // Without a parent the active window becomes the owner, so that it is disabled while the
        // sheet is open.
        result = ::DialogBoxIndirectParamW(AfxGetResourceHandle(), reinterpret_cast<LPCDLGTEMPLATE>(bytes.data()),
                                           m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : ::GetActiveWindow(),
                                           &AfxDlgProc, 0);
    }
    m_modal = false;
    return result;
}

// The default handling runs first, so an override of OnInitDialog finds it done. Its result tells
// the dialog manager whether to set the focus.
LRESULT CPropertySheet::HandleInitDialog(WPARAM, LPARAM)
{
    Default();
    return OnInitDialog();
}

// The order matters: tabs and buttons must exist before Layout measures them, and Layout must have
// placed the tab control before EnterPage asks PageRect where the page goes. An override has to
// call this one before it touches tabs or buttons.
BOOL CPropertySheet::OnInitDialog()
{
    // A wizard gets the tab control too, but hidden: there it only marks the area that PageRect
    // returns.
    const DWORD tabStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | (IsWizard() ? 0 : WS_VISIBLE);
    m_tab = ::CreateWindowExW(0, WC_TABCONTROLW, L"", tabStyle, kMargin, kMargin, 0, 0, m_hWnd,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(AFX_IDC_TAB_CONTROL)),
                              AfxGetInstanceHandle(), nullptr);
    if (m_tab == nullptr) {
        wren::mfc::Log(L"CPropertySheet: the tab control cannot be made");
    }
    // Child windows do not inherit a font, so the one the dialog got from its template is handed
    // to each of them.
    const auto font = static_cast<WPARAM>(SendMessage(WM_GETFONT));
    if (m_tab != nullptr) {
        ::SendMessageW(m_tab, WM_SETFONT, font, FALSE);
        for (int i = 0; i < GetPageCount(); ++i) {
            AddTab(i);
        }
    }
    std::vector<ButtonSpec> buttons;
    // A wizard gets four buttons and a modal tabbed sheet two or three. A modeless tabbed sheet
    // gets none, and Layout then leaves out the button row.
    if (IsWizard()) {
        buttons = {
            {ID_WIZBACK, L"< &Back"}, {ID_WIZNEXT, L"&Next >"}, {ID_WIZFINISH, L"Finish"}, {IDCANCEL, L"Cancel"}};
    } else if (m_modal) {
        buttons = {{IDOK, L"OK"}, {IDCANCEL, L"Cancel"}};
        if (!(m_psh.dwFlags & PSH_NOAPPLYNOW)) {
            buttons.push_back({ID_APPLY_NOW, L"&Apply"});
        }
    }
    for (const ButtonSpec& button : buttons) {
        // Only OK starts as the default button; in a wizard SetWizardButtonState chooses the
        // default.
        const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (button.id == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        HWND hwnd = ::CreateWindowExW(0, L"Button", button.text, style, 0, 0, kButtonWidth, kButtonHeight, m_hWnd,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(button.id)), AfxGetInstanceHandle(),
                                      nullptr);
        if (hwnd != nullptr) {
            ::SendMessageW(hwnd, WM_SETFONT, font, FALSE);
        }
    }
    // Apply stays disabled until a page reports a change with PSM_CHANGED.
    if (HWND apply = ::GetDlgItem(m_hWnd, ID_APPLY_NOW)) {
        ::EnableWindow(apply, FALSE);
    }
    Layout();
    if (IsWizard()) {
        // Comes before the first page is entered, so that the page can choose other buttons while
        // it is activated.
        SetWizardButtonState(PSWIZB_BACK | PSWIZB_NEXT);
    }
    m_current = -1;
    if (!m_pages.empty()) {
        // A start page past the end becomes the last one: 5 of 3 pages gives index 2. A wizard
        // goes on to the next page when one cannot be entered, while a tabbed sheet tries only
        // this one.
        int start = std::min(static_cast<int>(m_psh.nStartPage), GetPageCount() - 1);
        while (start < GetPageCount() && !EnterPage(start) && IsWizard()) {
            ++start;
        }
    }
    return TRUE;
}

// Tab and page share one index, so m_pages must already hold the page at this place.
void CPropertySheet::AddTab(int index)
{
    if (m_tab == nullptr) {
        return;
    }
    CString text = m_pages[static_cast<std::size_t>(index)]->TabText();
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    // The structure wants a writable pointer. The control copies the text while the message is
    // sent, so the local string may go afterwards.
    item.pszText = text.GetBuffer();
    ::SendMessageW(m_tab, TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

// Sizes the sheet for its largest page and puts the buttons in a row at the lower right. For a
// wizard with a largest page of 300 by 200, four buttons need 4*75 + 3*6 + 2*7 = 332 pixels, so
// the client area is 332 wide and 200 + 7 + 23 + 7 = 237 high.
void CPropertySheet::Layout()
{
    SIZE page{0, 0};
    for (CPropertyPage* p : m_pages) {
        const SIZE size = p->TemplateSize();
        page.cx = std::max(page.cx, size.cx);
        page.cy = std::max(page.cy, size.cy);
    }
    int right = 0;
    int bottom = 0;
    if (IsWizard()) {
        right = page.cx;
        bottom = page.cy;
        if (m_tab != nullptr) {
            ::MoveWindow(m_tab, 0, 0, page.cx, page.cy, FALSE);
        }
    } else {
        // Starts as the display area the pages need; TCM_ADJUSTRECT with TRUE grows it to the
        // window, tabs and borders included, that offers such an area.
        RECT tab{kMargin, kMargin, kMargin + page.cx, kMargin + page.cy};
        if (m_tab != nullptr) {
            ::SendMessageW(m_tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&tab));
            // The display area starts where the margin is.
            ::OffsetRect(&tab, kMargin - tab.left, kMargin - tab.top);
            ::MoveWindow(m_tab, tab.left, tab.top, tab.right - tab.left, tab.bottom - tab.top, FALSE);
        }
        right = tab.right + kMargin;
        bottom = tab.bottom;
    }
    std::vector<HWND> buttons;
    // This order is the order on screen, from left to right. Next has to come before Finish,
    // because Finish reads the place Next has already been given.
    for (int id : {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDOK, IDCANCEL, ID_APPLY_NOW}) {
        if (HWND button = ::GetDlgItem(m_hWnd, id)) {
            buttons.push_back(button);
        }
    }
    if (!buttons.empty()) {
        const int y = bottom + kMargin;
        const int count = static_cast<int>(buttons.size());
        // The sheet grows when the button row is wider than the pages.
        right = std::max(right, count * kButtonWidth + (count - 1) * kButtonGap + 2 * kMargin);
        // Aligns the row to the right. With right = 400 and three buttons, x is 400 - 7 - 225 - 12
        // = 156, and the last button ends at 393, one margin from the edge.
        int x = right - kMargin - count * kButtonWidth - (count - 1) * kButtonGap;
        for (HWND button : buttons) {
            // Next and Finish share one place.
            if (::GetDlgCtrlID(button) == ID_WIZFINISH && ::GetDlgItem(m_hWnd, ID_WIZNEXT) != nullptr &&
                !(m_psh.dwFlags & PSH_WIZARDHASFINISH)) {
                // Read in screen coordinates and mapped to the sheet. As x does not advance here,
                // the button after Finish takes the next place in the row.
                RECT next{};
                ::GetWindowRect(::GetDlgItem(m_hWnd, ID_WIZNEXT), &next);
                ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(&next), 2);
                ::MoveWindow(button, next.left, y, kButtonWidth, kButtonHeight, FALSE);
                continue;
            }
            ::MoveWindow(button, x, y, kButtonWidth, kButtonHeight, FALSE);
            x += kButtonWidth + kButtonGap;
        }
        bottom = y + kButtonHeight;
    }
    bottom += kMargin;
    // Without buttons the wizard page fills the client area, so the margin added above is dropped
    // again.
    if (IsWizard() && buttons.empty()) {
        bottom = page.cy;
    }
    // So far the numbers describe the client area; the window also needs its caption and borders.
    RECT frame{0, 0, right, bottom};
    ::AdjustWindowRectEx(&frame, GetStyle(), FALSE, GetExStyle());
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Returns the place of a page in client coordinates of the sheet. In a wizard that is the whole
// hidden tab control, in a tabbed sheet just the display area below the tabs.
CRect CPropertySheet::PageRect() const
{
    CRect area;
    if (m_tab == nullptr) {
        return area;
    }
    ::GetWindowRect(m_tab, &area);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(&area), 2);
    if (!IsWizard()) {
        ::SendMessageW(m_tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(static_cast<RECT*>(&area)));
    }
    return area;
}

// Sends the notification and waits for the page's answer. A page without a window answers 0, which
// every caller takes as consent, so pages that were never opened do not hold up Apply or Cancel.
LRESULT CPropertySheet::NotifyPage(CPropertyPage* page, UINT code, LPARAM lParam)
{
    if (page == nullptr || page->m_hWnd == nullptr) {
        return 0;
    }
    // May live on the stack, as SendMessageW returns only after the page has handled it.
    PSHNOTIFY notify{{m_hWnd, 0, code}, lParam};
    return ::SendMessageW(page->m_hWnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
}

// Asks the active page whether it lets go, which by default validates its fields. It neither hides
// the page nor changes m_current; EnterPage does both. With no active page there is nothing to
// ask.
bool CPropertySheet::LeaveCurrentPage()
{
    if (m_current < 0 || m_current >= GetPageCount()) {
        return true;
    }
    return NotifyPage(m_pages[static_cast<std::size_t>(m_current)], PSN_KILLACTIVE) == FALSE;
}

// Makes the page active, creating its window on the first visit. The caller asks the old page
// through LeaveCurrentPage beforehand, as this method does not. False means that the page was not
// entered; when its window could not be made, m_current and the visible page are as before.
bool CPropertySheet::EnterPage(int index)
{
    if (index < 0 || index >= GetPageCount()) {
        return false;
    }
    CPropertyPage* page = m_pages[static_cast<std::size_t>(index)];
    if (page->m_hWnd == nullptr) {
        std::wstring error;
        if (!page->PrepareTemplate(&error)) {
            wren::mfc::Log(L"CPropertySheet: page " + std::to_wstring(index) + L" cannot be made: " + error);
            return false;
        }
        // The sheet becomes the parent before the window exists, so code that runs during creation
        // can already reach it.
        page->m_pParentWnd = this;
        if (page->CreateFromTemplate(m_hWnd) == nullptr || page->m_hWnd == nullptr) {
            wren::mfc::Log(L"CPropertySheet: the window of page " + std::to_wstring(index) + L" cannot be made");
            return false;
        }
        const CRect area = PageRect();
        // Above the tab control, whose window takes the display area too.
        ::SetWindowPos(page->m_hWnd, HWND_TOP, area.left, area.top, area.Width(), area.Height(), SWP_NOACTIVATE);
    }
    // m_current changes before PSN_SETACTIVE goes out, so a page that asks for the active index in
    // OnSetActive finds its own. The old value is kept for a refusal.
    const int previous = m_current;
    m_current = index;
    if (m_tab != nullptr) {
        ::SendMessageW(m_tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
    // Only a wizard heeds the refusal and puts the old index back; a tabbed sheet shows the page
    // all the same.
    if (NotifyPage(page, PSN_SETACTIVE) == -1 && IsWizard()) {
        m_current = previous;
        if (m_tab != nullptr) {
            ::SendMessageW(m_tab, TCM_SETCURSEL, static_cast<WPARAM>(previous), 0);
        }
        return false;
    }
    if (page->m_hWnd == nullptr || m_hWnd == nullptr) {
        return false;  // the page or the sheet went away while it was activated
    }
    // The old page is hidden, not destroyed, so its controls keep their content for the next
    // visit. The range is tested again because the activation handler may have removed pages.
    if (previous >= 0 && previous != index && previous < GetPageCount()) {
        if (HWND old = m_pages[static_cast<std::size_t>(previous)]->m_hWnd) {
            ::ShowWindow(old, SW_HIDE);
        }
    }
    ::ShowWindow(page->m_hWnd, SW_SHOW);
    if (IsWizard()) {
        // A wizard page opens with the focus on its first tab stop, else on the default button,
        // so that the keyboard works at once and Enter leads on.
        FocusWizardPage();
    }
    return true;
}

// Common way for code and keyboard to change pages: the old page must agree and the new one must
// open. A call from inside another change, such as from a page's OnKillActive, returns false at
// once.
bool CPropertySheet::ChangePage(int index)
{
    if (m_changing || index < 0 || index >= GetPageCount()) {
        return false;
    }
    m_changing = true;
    const bool changed = LeaveCurrentPage() && EnterPage(index);
    m_changing = false;
    // The tab control may already show the wanted tab, so its selection goes back to the page that
    // is still active.
    if (!changed && m_tab != nullptr && m_current >= 0) {
        ::SendMessageW(m_tab, TCM_SETCURSEL, static_cast<WPARAM>(m_current), 0);
    }
    return changed;
}

// Handles Back (-1) and Next (+1). On page 1, Next with the answer 0 leads to page 2, while an
// answer of 130 leads to the page whose template id is 130.
void CPropertySheet::WizardStep(int direction)
{
    if (m_current < 0 || m_changing) {
        return;
    }
    CPropertyPage* page = m_pages[static_cast<std::size_t>(m_current)];
    const LRESULT answer = NotifyPage(page, direction > 0 ? PSN_WIZNEXT : PSN_WIZBACK);
    if (answer == -1) {
        return;
    }
    int target = m_current + direction;
    if (answer != 0) {
        target = -1;
        for (int i = 0; i < GetPageCount(); ++i) {
            LPCWSTR name = m_pages[static_cast<std::size_t>(i)]->m_psp.pszTemplate;
            // Only a page with a numeric template id can be found this way; pages from memory or
            // with a named template are passed over.
            if (!(m_pages[static_cast<std::size_t>(i)]->m_psp.dwFlags & PSP_DLGINDIRECT) && IS_INTRESOURCE(name) &&
                static_cast<LRESULT>(reinterpret_cast<ULONG_PTR>(name)) == answer) {
                target = i;
                break;
            }
        }
    }
    // Covers Back on the first page, Next on the last and an id that no page has: the wizard stays
    // where it is.
    if (target < 0 || target >= GetPageCount()) {
        return;
    }
    m_changing = true;
    // A refusal restores m_current, so if the loop runs past the end the old page is still active
    // and visible.
    if (LeaveCurrentPage()) {
        // A page that refuses its activation is passed over in the same direction.
        while (target >= 0 && target < GetPageCount() && !EnterPage(target)) {
            target += direction;
        }
    }
    m_changing = false;
}

// Only the active page is asked; an answer other than 0 keeps the wizard open.
void CPropertySheet::Finish()
{
    if (m_current >= 0 && NotifyPage(m_pages[static_cast<std::size_t>(m_current)], PSN_WIZFINISH) != 0) {
        return;
    }
    Close(ID_WIZFINISH);
}

// Used by OK (closing is true), by the Apply button and by PSM_APPLY. The active page must first
// validate, then each page with a window gets PSN_APPLY in order. The first refusal ends the
// round, but the pages before it have already applied their changes.
bool CPropertySheet::Apply(bool closing)
{
    if (!LeaveCurrentPage()) {
        return false;
    }
    for (int i = 0; i < GetPageCount(); ++i) {
        const LRESULT answer = NotifyPage(m_pages[static_cast<std::size_t>(i)], PSN_APPLY, closing ? TRUE : FALSE);
        if (answer == PSNRET_INVALID || answer == PSNRET_INVALID_NOCHANGEPAGE) {
            // PSNRET_INVALID asks the sheet to bring up the refusing page; the other refusal
            // leaves the visible page alone.
            if (answer == PSNRET_INVALID) {
                ChangePage(i);
            }
            return false;
        }
    }
    // Everything is stored now, so Apply waits for the next PSM_CHANGED.
    if (HWND apply = ::GetDlgItem(m_hWnd, ID_APPLY_NOW)) {
        ::EnableWindow(apply, FALSE);
    }
    return true;
}

// Only the active page can stop the cancelling. After its consent each page with a window gets
// PSN_RESET, and this happens before Close, while those windows still exist.
void CPropertySheet::Cancel()
{
    if (m_current >= 0 && NotifyPage(m_pages[static_cast<std::size_t>(m_current)], PSN_QUERYCANCEL) != 0) {
        return;
    }
    for (CPropertyPage* page : m_pages) {
        NotifyPage(page, PSN_RESET);
    }
    Close(IDCANCEL);
}

// Ends a modal sheet's loop, which makes DoModal return result. A modeless sheet is only marked as
// closed: its window stays until the owner destroys it, and the owner notices when
// PSM_GETCURRENTPAGEHWND returns 0.
void CPropertySheet::Close(int result)
{
    m_result = result;
    m_closed = true;
    if (m_modal) {
        ::EndDialog(m_hWnd, result);
    }
}

void CPropertySheet::EndDialog(int nEndID) { Close(nEndID); }

// Sets which wizard buttons are enabled, shown and default. Without PSH_WIZARDHASFINISH, Next and
// Finish replace each other: PSWIZB_BACK | PSWIZB_FINISH enables Back, hides Next, and shows
// Finish as the default. With that flag both stay visible.
void CPropertySheet::SetWizardButtonState(DWORD flags)
{
    const bool hasFinish = (m_psh.dwFlags & PSH_WIZARDHASFINISH) != 0;
    const bool finish = (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
    if (HWND back = ::GetDlgItem(m_hWnd, ID_WIZBACK)) {
        ::EnableWindow(back, (flags & PSWIZB_BACK) != 0);
    }
    if (HWND next = ::GetDlgItem(m_hWnd, ID_WIZNEXT)) {
        ::EnableWindow(next, (flags & PSWIZB_NEXT) != 0);
        ::ShowWindow(next, finish && !hasFinish ? SW_HIDE : SW_SHOW);
    }
    if (HWND done = ::GetDlgItem(m_hWnd, ID_WIZFINISH)) {
        ::EnableWindow(done, hasFinish || (flags & PSWIZB_FINISH) != 0);
        ::ShowWindow(done, finish || hasFinish ? SW_SHOW : SW_HIDE);
    }
    // Enter presses the button that leads on: Finish, else Next, else Back, else Cancel.
    int defaultId = IDCANCEL;
    if ((flags & PSWIZB_FINISH) || (hasFinish && !(flags & PSWIZB_DISABLEDFINISH))) {
        defaultId = ID_WIZFINISH;
    } else if (flags & PSWIZB_NEXT) {
        defaultId = ID_WIZNEXT;
    } else if (flags & PSWIZB_BACK) {
        defaultId = ID_WIZBACK;
    }
    // A default id without a button would leave Enter with nothing to press, so the id is set only
    // when the button exists.
    if (::GetDlgItem(m_hWnd, defaultId) != nullptr) {
        ::SendMessageW(m_hWnd, DM_SETDEFID, static_cast<WPARAM>(defaultId), 0);
    }
    // The focus does not stay on a button that is now disabled or hidden.
    HWND focus = ::GetFocus();
    if (focus != nullptr && ::GetParent(focus) == m_hWnd && ::GetDlgCtrlID(focus) != AFX_IDC_TAB_CONTROL &&
        (!::IsWindowVisible(focus) || !::IsWindowEnabled(focus))) {
        FocusWizardPage();
    }
}

// Chooses the control that gets the focus on a wizard page: the first field, else a default button
// of the page, else that of the wizard.
void CPropertySheet::FocusWizardPage()
{
    HWND page =
        m_current >= 0 && m_current < GetPageCount() ? m_pages[static_cast<std::size_t>(m_current)]->m_hWnd : nullptr;
    // With no control to start from this gives the first tab stop. It can also return a control
    // that is not one, so the result is checked below.
    HWND target = page != nullptr ? ::GetNextDlgTabItem(page, nullptr, FALSE) : nullptr;
    // Shown and enabled itself (the wizard may not be shown yet while its first page opens).
    const auto usable = [](HWND hwnd) {
        // Tests the control's own style bit, since IsWindowVisible would also say no while a
        // parent is hidden.
        return hwnd != nullptr && (::GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE) && ::IsWindowEnabled(hwnd);
    };
    const auto defaultOf = [&](HWND dialog) -> HWND {
        // The answer carries the id in its low word and DC_HASDEFID in its high word when the
        // dialog has a default button.
        const LRESULT defId = dialog != nullptr ? ::SendMessageW(dialog, DM_GETDEFID, 0, 0) : 0;
        HWND button = HIWORD(defId) == DC_HASDEFID ? ::GetDlgItem(dialog, LOWORD(defId)) : nullptr;
        return usable(button) ? button : nullptr;
    };
    // A field of the page; when the page holds only buttons (a page with its own Back and Next),
    // its default button, else the wizard's.
    const LRESULT code = target != nullptr ? ::SendMessageW(target, WM_GETDLGCODE, 0, 0) : 0;
    // Push buttons report one of these two codes; check boxes and radio buttons do not, so they
    // count as fields.
    if (target == nullptr || !::IsChild(page, target) || !(::GetWindowLongW(target, GWL_STYLE) & WS_TABSTOP) ||
        (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
        HWND button = defaultOf(page);
        target = button != nullptr ? button : defaultOf(m_hWnd);
    }
    // WM_NEXTDLGCTL moves the default button border along with the focus, which a bare SetFocus
    // would not do. TRUE says that the first parameter is a window handle.
    if (target != nullptr) {
        ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(target), TRUE);
    }
}

// Translates the PSBTN_ numbers of PSM_PRESSBUTTON into control ids, with 0 for an unknown number.
// The sheet makes no help button, yet IDHELP is still posted as a command that a derived class can
// handle.
int CPropertySheet::ButtonOf(int pressButton) const
{
    switch (pressButton) {
    case PSBTN_BACK: return ID_WIZBACK;
    case PSBTN_NEXT: return ID_WIZNEXT;
    case PSBTN_FINISH: return ID_WIZFINISH;
    case PSBTN_OK: return IDOK;
    case PSBTN_APPLYNOW: return ID_APPLY_NOW;
    case PSBTN_CANCEL: return IDCANCEL;
    case PSBTN_HELP: return IDHELP;
    default: return 0;
    }
}

// Answers the PSM_ messages that pages and owners send, before the message map sees them;
// everything else goes on to CWnd.
LRESULT CPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        m_destroying = true;  // pages removed from now on make no other page
        return CWnd::WindowProc(message, wParam, lParam);
    case PSM_GETTABCONTROL: return reinterpret_cast<LRESULT>(m_tab);
    // Returns 0 once the sheet is closed, which tells the message loop of a modeless sheet's owner
    // to destroy the window.
    case PSM_GETCURRENTPAGEHWND:
        return m_closed || m_current < 0
                   ? 0
                   : reinterpret_cast<LRESULT>(m_pages[static_cast<std::size_t>(m_current)]->m_hWnd);
    case PSM_SETCURSEL: return ChangePage(static_cast<int>(wParam)) ? TRUE : FALSE;
    case PSM_SETCURSELID:
        for (int i = 0; i < GetPageCount(); ++i) {
            // Compares pointers, which works because a numeric id is stored in the pointer itself.
            if (m_pages[static_cast<std::size_t>(i)]->m_psp.pszTemplate == MAKEINTRESOURCEW(lParam)) {
                return ChangePage(i) ? TRUE : FALSE;
            }
        }
        return FALSE;
    case PSM_PRESSBUTTON: {
        const int id = ButtonOf(static_cast<int>(wParam));
        HWND button = id != 0 ? ::GetDlgItem(m_hWnd, id) : nullptr;
        // A disabled button cannot be pressed by message either. A button that does not exist is
        // no obstacle, and its command is still posted.
        if (id == 0 || (button != nullptr && !::IsWindowEnabled(button))) {
            return 0;
        }
        ::PostMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
        return 0;
    }
    case PSM_SETWIZBUTTONS: SetWizardButtonState(static_cast<DWORD>(lParam)); return 0;
    // Leaves Finish as the only way on: it gets the new text and is enabled, while Back and Next
    // disappear.
    case PSM_SETFINISHTEXTW:
        if (HWND done = ::GetDlgItem(m_hWnd, ID_WIZFINISH)) {
            ::SetWindowTextW(done, reinterpret_cast<LPCWSTR>(lParam));
            ::EnableWindow(done, TRUE);
            ::ShowWindow(done, SW_SHOW);
        }
        for (int id : {ID_WIZBACK, ID_WIZNEXT}) {
            if (HWND button = ::GetDlgItem(m_hWnd, id)) {
                ::ShowWindow(button, SW_HIDE);
            }
        }
        return 0;
    case PSM_CHANGED:
        if (HWND apply = ::GetDlgItem(m_hWnd, ID_APPLY_NOW)) {
            ::EnableWindow(apply, TRUE);
        }
        return 0;
    case PSM_UNCHANGED:
        if (HWND apply = ::GetDlgItem(m_hWnd, ID_APPLY_NOW)) {
            ::EnableWindow(apply, FALSE);
        }
        return 0;
    case PSM_CANCELTOCLOSE:
        if (HWND ok = ::GetDlgItem(m_hWnd, IDOK)) {
            ::SetWindowTextW(ok, L"Close");
        }
        if (HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL)) {
            ::EnableWindow(cancel, FALSE);
        }
        return 0;
    // Only pages with a window are asked, and the first answer other than 0 ends the search.
    case PSM_QUERYSIBLINGS:
        for (CPropertyPage* page : m_pages) {
            if (page->m_hWnd != nullptr) {
                if (const LRESULT answer = ::SendMessageW(page->m_hWnd, PSM_QUERYSIBLINGS, wParam, lParam)) {
                    return answer;
                }
            }
        }
        return 0;
    case PSM_SETTITLEW: ::SetWindowTextW(m_hWnd, reinterpret_cast<LPCWSTR>(lParam)); return 0;
    case PSM_ISDIALOGMESSAGE: return ::IsDialogMessageW(m_hWnd, reinterpret_cast<LPMSG>(lParam));
    case PSM_APPLY: return Apply(false) ? TRUE : FALSE;
    case PSM_GETRESULT: return m_result;
    // Gives 0 for an index past the end, and null for a page that has not been opened yet.
    case PSM_INDEXTOHWND:
        return static_cast<int>(wParam) < GetPageCount()
                   ? reinterpret_cast<LRESULT>(m_pages[static_cast<std::size_t>(wParam)]->m_hWnd)
                   : 0;
    case PSM_HWNDTOINDEX:
        for (int i = 0; i < GetPageCount(); ++i) {
            if (m_pages[static_cast<std::size_t>(i)]->m_hWnd == reinterpret_cast<HWND>(wParam)) {
                return i;
            }
        }
        return -1;
    default: return CWnd::WindowProc(message, wParam, lParam);
    }
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The derived class's map first, then the sheet's own buttons.
    if (CWnd::OnCommand(wParam, lParam)) {
        return TRUE;
    }
    // BN_CLICKED is 0, so this also lets through the IDOK and IDCANCEL that the dialog manager
    // sends for Enter and Escape.
    if (HIWORD(wParam) != BN_CLICKED) {
        return FALSE;
    }
    const int id = LOWORD(wParam);
    if (!IsWizard() && !m_modal && (id == IDOK || id == IDCANCEL || id == ID_APPLY_NOW)) {
        return FALSE;  // a modeless sheet has no such buttons: Enter and Escape do not close it
    }
    switch (id) {
    case IDOK:
        // The sheet closes only when every page asked has accepted; otherwise it stays open for
        // the user to correct the input.
        if (Apply(true)) {
            Close(IDOK);
        }
        return TRUE;
    case IDCANCEL: Cancel(); return TRUE;
    case ID_APPLY_NOW: Apply(false); return TRUE;
    case ID_WIZBACK: WizardStep(-1); return TRUE;
    case ID_WIZNEXT: WizardStep(+1); return TRUE;
    case ID_WIZFINISH: Finish(); return TRUE;
    default: return FALSE;
    }
}

// Follows the clicks on the tabs in two steps: TCN_SELCHANGING asks the old page, TCN_SELCHANGE
// enters the new one. Notifications from other controls go to CWnd.
BOOL CPropertySheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (m_tab == nullptr || header->hwndFrom != m_tab) {
        return CWnd::OnNotify(wParam, lParam, pResult);
    }
    // A subclassed tab control sees its notifications first.
    if (ReflectLastMsg(m_tab, pResult)) {
        return TRUE;
    }
    // Here TRUE forbids the change, so the tab control keeps its selection when the active page
    // fails to validate.
    if (header->code == TCN_SELCHANGING) {
        *pResult = m_changing || !LeaveCurrentPage() ? TRUE : FALSE;
        return TRUE;
    }
    // The old page has already agreed in TCN_SELCHANGING, so it is not asked again. Setting the
    // selection back by message raises no new notifications.
    if (header->code == TCN_SELCHANGE) {
        const int selected = static_cast<int>(::SendMessageW(m_tab, TCM_GETCURSEL, 0, 0));
        m_changing = true;
        if (!EnterPage(selected) && m_current >= 0) {
            ::SendMessageW(m_tab, TCM_SETCURSEL, static_cast<WPARAM>(m_current), 0);
        }
        m_changing = false;
        *pResult = 0;
        return TRUE;
    }
    return CWnd::OnNotify(wParam, lParam, pResult);
}

// Handles the keys that change tabs: Ctrl+Tab and Ctrl+Page Down go forward, Ctrl+Shift+Tab and
// Ctrl+Page Up go back. The key is used up even when the page refuses to change.
BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && !IsWizard() && GetPageCount() > 1 && ::GetKeyState(VK_CONTROL) < 0 &&
        (pMsg->wParam == VK_TAB || pMsg->wParam == VK_PRIOR || pMsg->wParam == VK_NEXT)) {
        const bool back = pMsg->wParam == VK_PRIOR || (pMsg->wParam == VK_TAB && ::GetKeyState(VK_SHIFT) < 0);
        const int count = GetPageCount();
        // Adding count - 1 steps back without a negative number: with 4 pages, back from 0 gives
        // (0 + 3) % 4 = 3, and forward from 3 gives 0. With no active page the count starts from
        // 0.
        ChangePage((std::max(m_current, 0) + (back ? count - 1 : 1)) % count);
        return TRUE;
    }
    // A modal sheet gets its dialog keys from the loop of DialogBoxIndirectParamW; a modeless one
    // has to ask for them here.
    if (!m_modal && pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
        return ::IsDialogMessageW(m_hWnd, pMsg);
    }
    return FALSE;
}

// Resets the window state but keeps the pages, so the sheet can be opened again. The base call
// comes last, because a derived class may delete the object during it.
void CPropertySheet::OnNcDestroy()
{
    m_current = -1;
    m_tab = nullptr;
    m_destroying = false;
    CWnd::OnNcDestroy();
}

// ---- Pages.

void CPropertySheet::AddPage(CPropertyPage* pPage)
{
    if (pPage == nullptr) {
        return;
    }
    // The list holds the bare pointer, so the page object must live for as long as it is in the
    // sheet.
    m_pages.push_back(pPage);
    // A sheet that is already open gets the tab at once, and the page is entered if no other is
    // active.
    if (m_hWnd != nullptr) {
        AddTab(GetPageCount() - 1);
        if (m_current < 0) {
            EnterPage(GetPageCount() - 1);
        }
    }
}

void CPropertySheet::RemovePage(CPropertyPage* pPage)
{
    const int index = GetPageIndex(pPage);
    if (index >= 0) {
        RemovePage(index);
    }
}

// Removes a page, also while the sheet is open. With pages 0 to 3 and page 1 active, page 2 is
// entered first; after the erase m_current goes from 2 to 1, which is the same page.
void CPropertySheet::RemovePage(int nPage)
{
    if (nPage < 0 || nPage >= GetPageCount()) {
        return;
    }
    CPropertyPage* page = m_pages[static_cast<std::size_t>(nPage)];
    if (m_hWnd != nullptr) {
        if (nPage == m_current) {
            // Show a neighbour first (the page leaves without being asked, as it is removed).
            const int neighbour = nPage + 1 < GetPageCount() ? nPage + 1 : nPage - 1;
            // With no active index EnterPage sees no previous page, so it does not hide the one
            // that is about to be destroyed.
            m_current = -1;
            if (neighbour >= 0 && !m_destroying) {
                EnterPage(neighbour);
            }
        }
        // The tab goes only after the neighbour was entered, as until then the indexes of tabs and
        // pages must match.
        if (m_tab != nullptr) {
            ::SendMessageW(m_tab, TCM_DELETEITEM, static_cast<WPARAM>(nPage), 0);
        }
        if (page->m_hWnd != nullptr) {
            page->DestroyWindow();
        }
    }
    m_pages.erase(m_pages.begin() + nPage);
    if (m_current > nPage) {
        --m_current;
    }
    // The tab indexes have moved, so the selection is set again from the corrected m_current.
    if (m_hWnd != nullptr && m_tab != nullptr && m_current >= 0) {
        ::SendMessageW(m_tab, TCM_SETCURSEL, static_cast<WPARAM>(m_current), 0);
    }
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const
{
    return nPage >= 0 && nPage < GetPageCount() ? m_pages[static_cast<std::size_t>(nPage)] : nullptr;
}

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) const
{
    const auto found = std::find(m_pages.begin(), m_pages.end(), pPage);
    return found != m_pages.end() ? static_cast<int>(found - m_pages.begin()) : -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(GetActiveIndex()); }

// Before the window exists this is the page the sheet will start with; afterwards it can be -1
// while no page is active.
int CPropertySheet::GetActiveIndex() const
{
    if (m_hWnd == nullptr) {
        return static_cast<int>(m_psh.nStartPage);
    }
    return m_current;
}

// Before the window exists the index is just noted, and TRUE does not mean that such a page is
// there. Afterwards the change goes through ChangePage and can be refused.
BOOL CPropertySheet::SetActivePage(int nPage)
{
    if (m_hWnd == nullptr) {
        m_psh.nStartPage = static_cast<UINT>(nPage);
        return TRUE;
    }
    return static_cast<BOOL>(SendMessage(PSM_SETCURSEL, static_cast<WPARAM>(nPage)));
}

// A null page or one from another sheet is not in the list and gives FALSE.
BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage)
{
    const int index = GetPageIndex(pPage);
    return index >= 0 && SetActivePage(index);
}

// The caption is kept as well, because SheetTemplate uses it when the window is made. Of nStyle
// only the PSH_PROPTITLE bit is taken over, so other header flags cannot be changed this way.
void CPropertySheet::SetTitle(LPCWSTR lpszText, UINT nStyle)
{
    m_strCaption = lpszText;
    m_psh.dwFlags = (m_psh.dwFlags & ~PSH_PROPTITLE) | (nStyle & PSH_PROPTITLE);
    if (m_hWnd != nullptr) {
        ::SetWindowTextW(m_hWnd, lpszText);
    }
}

CTabCtrl* CPropertySheet::GetTabControl() const { return wren::WindowAs<CTabCtrl>(m_tab); }
