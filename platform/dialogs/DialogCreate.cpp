// Creating dialogs from templates: the dialog class, the template's font and base units, the
// controls and ActiveX sites, WM_INITDIALOG; MapDialogRect and GetDialogBaseUnits.

#include "platform/dialogs/DialogInternal.h"

#include "platform/dialogs/ActiveXSite.h"
#include "platform/gdi/SystemLook.h"
#include "platform/loader/Loader.h"
#include "platform/text/Utf8.h"

#include <cstdio>
#include <cwchar>
#include <mutex>
#include <set>
#include <utility>

namespace wren::dialogs {
namespace {

// Builds a dialog window and its controls from a parsed template. The public functions go through
// CreateFromResource or CreateFromMemory, which parse the template and hand it to
// CreateFromTemplate; that function works out the font and base units, creates the window, has
// CreateControls fill it, then sends WM_INITDIALOG and settles focus and visibility. The
// DialogState is passed to the window through a thread-local pointer during WM_NCCREATE, so it
// must be set around the CreateWindowExW call. Failures return null with the last error kept, and
// each distinct message is logged once.
constexpr wchar_t kDialogClass[] = L"#32770";
// Its address is the key of the DialogState extension on a window; the value is not used.
const int kStateKey = 0;

// The process-wide factory; hold `mutex` to read or replace it, but not while calling it.
struct FactoryHolder {
    std::mutex mutex;
    ActiveXSiteFactory factory;
};

// Made on first use and never destroyed, so it can be used during static initialisation and still
// be reached while the process exits.
FactoryHolder& Factory()
{
    static auto* holder = new FactoryHolder;
    return *holder;
}

// Draws a plain face with a frame, to mark the place of a control that has no container. Since
// painting covers the whole client area, WM_ERASEBKGND just reports that it is done.
LRESULT CALLBACK EmptySiteProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        RECT r{};
        GetClientRect(hwnd, &r);
        FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
        FrameRect(hdc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
        EndPaint(hwnd, &ps);
        return 0;
    }
    if (message == WM_ERASEBKGND) {
        return 1;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The dialog manager's window classes, registered with the platform library.
const bool kClassesRegistered = [] {
    WNDCLASSEXW dialog{};
    dialog.cbSize = sizeof dialog;
    // CS_GLOBALCLASS lets the class be found whatever module handle is passed at creation;
    // CreateFromTemplate passes the caller's.
    dialog.style = CS_DBLCLKS | CS_GLOBALCLASS;
    dialog.lpfnWndProc = DefDlgProcW;
    // Room for the DWLP_ values, among them the dialog procedure stored at DWLP_DLGPROC.
    dialog.cbWndExtra = DLGWINDOWEXTRA;
    dialog.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    dialog.lpszClassName = kDialogClass;
    RegisterClassExW(&dialog);
    // Starts as a copy, so the site class has the same style and cursor; its windows hold no
    // dialog values and need no extra bytes.
    WNDCLASSEXW site = dialog;
    site.lpfnWndProc = EmptySiteProc;
    site.cbWndExtra = 0;
    site.lpszClassName = kEmptyActiveXSiteClass;
    RegisterClassExW(&site);
    return true;
}();

// The dialog being created on this thread: DefDlgProc attaches its state at WM_NCCREATE, so that
// the dialog procedure sees the dialog's first messages.
struct Creation {
    std::shared_ptr<DialogState> state;
    DLGPROC proc = nullptr;
};
// Points to a local of CreateFromTemplate and is set only while its CreateWindowExW runs. Being
// per thread, it lets dialogs be created on several threads at once.
thread_local Creation* t_creating = nullptr;

// Names the template for log messages; a null name means that it came from memory, not from a
// resource.
std::wstring TemplateText(HINSTANCE instance, LPCWSTR name)
{
    if (name == nullptr) {
        return L"the dialog template in memory";
    }
    std::wstring module = ModuleFilePath(instance);
    return L"dialog " + ResourceNameText(name) + L" of " + (module.empty() ? L"an unknown module" : module);
}

// The site of an ActiveX control: the container's window, or an empty one.
HWND CreateSite(const ActiveXSiteRequest& request, const DialogItemInfo& item, const std::wstring& where)
{
    // The factory is copied under the lock and called after it is released. It is foreign code
    // that may create another dialog or replace the factory, and either would block on a mutex
    // this thread still held.
    ActiveXSiteFactory factory;
    {
        FactoryHolder& holder = Factory();
        std::lock_guard<std::mutex> lock(holder.mutex);
        factory = holder.factory;
    }
    if (factory) {
        if (HWND site = factory(request)) {
            return site;
        }
    }
    LogOnce(L"no ActiveX container hosts " + request.classText + L" (control " + std::to_wstring(item.id) + L" of " +
            where + L"): the site stays empty");
    return CreateWindowExW(request.exStyle, kEmptyActiveXSiteClass, request.text.c_str(), request.style,
                           request.rect.left, request.rect.top, request.rect.right - request.rect.left,
                           request.rect.bottom - request.rect.top, request.dialog,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), request.instance, nullptr);
}

// Converts dialog units to pixels: 4 horizontal units make one base width, 8 vertical ones a base
// height. The edges are converted, not the size, so controls that touch in the template also touch
// on screen. With a base width of 7, x = 2 and cx = 49 give left 4 and right 89, a width of 85,
// where converting 49 alone would give 86.
RECT MapRect(SIZE units, short x, short y, short cx, short cy)
{
    return RECT{MulDiv(x, units.cx, 4), MulDiv(y, units.cy, 8), MulDiv(x + cx, units.cx, 4),
                MulDiv(y + cy, units.cy, 8)};
}

// Creates the controls; false when one that must exist could not be made.
bool CreateControls(HWND dialog, const DialogTemplateInfo& t, DialogState& state,
                    const std::vector<DialogInitRecord>& init, const std::wstring& where)
{
    // Creation follows the template's order, which sets the z-order of the controls and with it
    // the tab order.
    for (const DialogItemInfo& item : t.items) {
        const RECT r = MapRect(state.baseUnits, item.x, item.y, item.cx, item.cy);
        DWORD style = item.style | WS_CHILD;
        DWORD exStyle = item.exStyle | WS_EX_NOPARENTNOTIFY;
        // A plain border in the template is turned into the sunken client edge.
        if (style & WS_BORDER) {
            style &= ~WS_BORDER;
            exStyle |= WS_EX_CLIENTEDGE;
        }
        // Child windows pass their id in the menu argument. It is cut to 16 bits, so an id of
        // 0xFFFFFFFF becomes 0xFFFF.
        const auto menu = reinterpret_cast<HMENU>(static_cast<INT_PTR>(static_cast<WORD>(item.id)));
        HWND control = nullptr;
        if (item.IsActiveXSite()) {
            ActiveXSiteRequest request;
            request.dialog = dialog;
            request.instance = state.instance;
            request.id = static_cast<int>(item.id);
            request.classText = item.className;
            request.text = item.title;
            request.style = style;
            request.exStyle = exStyle;
            request.rect = r;
            request.font = state.font;
            // Takes the record with this control's 16-bit id whose message lies in the stream
            // range; if several match, the last one overwrites the others.
            for (const DialogInitRecord& record : init) {
                if (record.id == static_cast<WORD>(item.id) && record.message >= kDialogInitLoadFromStream &&
                    record.message <= kDialogInitLoadFromStreamEx) {
                    request.hasInitData = true;
                    request.initMessage = record.message;
                    request.initData.assign(record.data.begin(), record.data.end());
                }
            }
            control = CreateSite(request, item, where);
        } else {
            // Held in a local because CreateWindowExW gets a pointer into it.
            const std::wstring className = item.ClassName();
            // A resource id in place of the title (SS_ICON, SS_BITMAP) reaches the control as such.
            LPCWSTR title = item.titleOrdinal != 0 ? MAKEINTRESOURCEW(item.titleOrdinal) : item.title.c_str();
            // The control gets its creation data behind a 16-bit count of the bytes that follow,
            // low byte first: 300 bytes make a buffer of 302 that begins with 0x2C 0x01. Without
            // creation data the parameter is null.
            std::vector<BYTE> data;
            if (!item.creationData.empty()) {
                data.resize(2 + item.creationData.size());
                const auto count = static_cast<WORD>(item.creationData.size());
                data[0] = static_cast<BYTE>(count);
                data[1] = static_cast<BYTE>(count >> 8);
                std::copy(item.creationData.begin(), item.creationData.end(), data.begin() + 2);
            }
            control =
                CreateWindowExW(exStyle, className.c_str(), title, style, r.left, r.top, r.right - r.left,
                                r.bottom - r.top, dialog, menu, state.instance, data.empty() ? nullptr : data.data());
            if (control == nullptr) {
                // Read at once, because logging may change the last error; it is put back below
                // for the caller.
                const DWORD error = GetLastError();
                LogOnce(L"control " + std::to_wstring(item.id) + L" of " + where + L" cannot be created: " +
                        (error == ERROR_CANNOT_FIND_WND_CLASS ? L"no window class \"" + className + L"\""
                                                              : L"error " + std::to_wstring(error)));
                // Without DS_NOFAILCREATE one missing control fails the whole dialog; with it the
                // control is skipped and the rest are still made.
                if (!(t.style & DS_NOFAILCREATE)) {
                    SetLastError(error);
                    return false;
                }
                continue;
            }
        }
        // A site may be null even here, as CreateSite's result is not treated as a failure. No
        // redraw is asked for, since the dialog is not shown yet.
        if (control != nullptr && state.font != nullptr) {
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
        }
        // The first default push button wins; 0 means that none has been found so far.
        if (state.defaultId == 0 && item.classOrdinal == kDialogClassButton &&
            (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
            state.defaultId = static_cast<WORD>(item.id);
        }
    }
    return true;
}

}  // namespace

// Deletes only the font made from the template. The state is shared, so this runs when its last
// holder lets go, and controls using the font rely on the window keeping the state that long.
DialogState::~DialogState()
{
    if (ownFont != nullptr) {
        DeleteObject(ownFont);
    }
}

// Null when the handle is no window or the window has no dialog state, so callers can use it to
// test for a dialog.
std::shared_ptr<DialogState> StateOf(HWND dialog)
{
    const auto window = GetWindowObject(dialog);
    return window ? window->Extension<DialogState>(&kStateKey) : nullptr;
}

// Called by DefDlgProc at WM_NCCREATE.
void AttachCreatingState(HWND dialog, const CREATESTRUCTW* create)
{
    // The creation parameter must be this very record. Another dialog-class window created
    // meanwhile on the thread, for example by a procedure handling an early message, must not take
    // over this state.
    if (t_creating == nullptr || create == nullptr || create->lpCreateParams != t_creating) {
        return;
    }
    if (auto window = GetWindowObject(dialog)) {
        window->SetExtension(&kStateKey, t_creating->state);
        SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(t_creating->proc));
    }
}

// Returns a font that the caller owns, or null when the template names none.
HFONT CreateTemplateFont(const DialogTemplateInfo& info)
{
    if (!info.hasFont) {
        return nullptr;
    }
    LOGFONTW lf{};
    // Points to pixels at 96 per inch: 8 points give 10.67, rounded to 11. The negative sign asks
    // for the height of the characters and not of the whole line cell.
    lf.lfHeight = -MulDiv(info.pointSize, 96, 72);
    lf.lfWeight = info.weight;
    lf.lfItalic = info.italic;
    lf.lfCharSet = info.charset;
    // Copies at most 31 characters; the zeroed structure supplies the terminator.
    info.face.copy(lf.lfFaceName, LF_FACESIZE - 1);
    return CreateFontIndirectW(&lf);
}

// Returns the average letter width and the line height of a font, the base for dialog units.
SIZE BaseUnitsOfFont(HFONT font)
{
    static constexpr wchar_t kAlphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32W(dc, kAlphabet, 52, &extent);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    // The font must be out of the device context before that is deleted; it still belongs to the
    // caller.
    SelectObject(dc, old);
    DeleteDC(dc);
    // Averages the 52 letters with rounding: an extent of 338 gives 338 / 26 = 13 and (13 + 1) / 2
    // = 7, for a true average of 6.5.
    return SIZE{(extent.cx / 26 + 1) / 2, tm.tmHeight};
}

// Remembers each text for the life of the process and prints it only the first time. The whole
// text is the key, so messages that differ in a control id or module are separate. The lock makes
// it usable from several threads.
void LogOnce(const std::wstring& text)
{
    static std::mutex mutex;
    static std::set<std::wstring> logged;
    std::lock_guard<std::mutex> lock(mutex);
    if (logged.insert(text).second) {
        std::fprintf(stderr, "wren dialogs: %s\n", utf8::FromWide(text).c_str());
    }
}

// Returns the finished dialog, or null when the window or a required control cannot be made or
// when the dialog's own procedure destroys it. A modal dialog is returned still hidden, and
// showing it is left to the caller.
HWND CreateFromTemplate(HINSTANCE instance, const DialogTemplateInfo& t, LPCWSTR templateName,
                        std::span<const BYTE> initData, HWND parent, DLGPROC proc, LPARAM param, bool modal)
{
    (void)kClassesRegistered;
    const std::wstring where = TemplateText(instance, templateName);
    auto state = std::make_shared<DialogState>();
    state->instance = instance;
    state->modal = modal;
    state->ownFont = CreateTemplateFont(t);
    state->font = state->ownFont;
    // Needed before anything is placed, as sizes and positions below are in dialog units of this
    // font. Without a template font the system font sets the units, and no WM_SETFONT is sent.
    state->baseUnits =
        BaseUnitsOfFont(state->font != nullptr ? state->font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
    DWORD style = t.style;
    DWORD exStyle = t.exStyle;
    if (style & DS_MODALFRAME) {
        exStyle |= WS_EX_DLGMODALFRAME;
    }
    // A dialog meant to sit inside another loses its caption, and WS_EX_CONTROLPARENT lets the Tab
    // key move into its controls.
    if (style & DS_CONTROL) {
        style &= ~(WS_CAPTION | WS_SYSMENU);
        exStyle |= WS_EX_CONTROLPARENT;
    }
    const bool visible = (style & WS_VISIBLE) != 0;
    // Created hidden, so the user does not see it fill up; the template's wish is kept in
    // `visible` for the end.
    style &= ~WS_VISIBLE;
    // The client area has the template's size; the frame goes around it.
    RECT frame = MapRect(state->baseUnits, 0, 0, t.cx, t.cy);
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    POINT at{MulDiv(t.x, state->baseUnits.cx, 4), MulDiv(t.y, state->baseUnits.cy, 8)};
    // AdjustWindowRectEx moves the left and top edges to below zero, so the full size is the
    // difference of the edges and not `right` and `bottom`.
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // A child's position is already relative to its parent's client area and needs no conversion.
    if (!(style & WS_CHILD)) {
        // Centres over the parent's window, or over the screen without a parent: a width of 400 on
        // 1920 pixels starts at 760.
        if (style & DS_CENTER) {
            RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
            if (parent != nullptr) {
                GetWindowRect(parent, &area);
            }
            at = POINT{area.left + (area.right - area.left - width) / 2,
                       area.top + (area.bottom - area.top - height) / 2};
        } else if (parent != nullptr && !(style & DS_ABSALIGN)) {
            // An owned dialog's position counts from the owner's client area, unless DS_ABSALIGN
            // says that it is a screen position.
            ClientToScreen(parent, &at);
        }
    }
    std::vector<DialogInitRecord> init;
    std::wstring error;
    if (!initData.empty() && !ParseDialogInit(initData, &init, &error)) {
        LogOnce(L"the initialisation data of " + where + L" is corrupt: " + error);
        // Bad initialisation data does not stop the dialog. Records read before the error are
        // dropped too, so no site gets part of a damaged set.
        init.clear();
    }
    // Must outlive the CreateWindowExW call, because `dialogClass` may point into it. An ordinal
    // takes precedence over a name, and with neither the standard dialog class is used.
    std::wstring className = t.classOrdinal != 0 ? L"" : t.className;
    LPCWSTR dialogClass = t.classOrdinal != 0 ? MAKEINTATOM(t.classOrdinal)
                          : className.empty() ? kDialogClass
                                              : className.c_str();
    Creation creation{state, proc};
    // A procedure may create another dialog during this call, so the outer record is saved and put
    // back right afterwards. It must not stay set, as `creation` ends with this function.
    Creation* outer = std::exchange(t_creating, &creation);
    HWND dialog = CreateWindowExW(exStyle, dialogClass, t.caption.c_str(), style, at.x, at.y, width, height, parent,
                                  nullptr, instance, &creation);
    t_creating = outer;
    if (dialog == nullptr) {
        const DWORD failure = GetLastError();
        LogOnce(where + L" cannot be created: error " + std::to_wstring(failure));
        SetLastError(failure);
        return nullptr;
    }
    if (!StateOf(dialog)) {
        // A class of the template's own whose procedure did not pass WM_NCCREATE to DefDlgProc.
        GetWindowObject(dialog)->SetExtension(&kStateKey, state);
        SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    }
    if (state->font != nullptr) {
        SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(state->font), FALSE);
    }
    if (!CreateControls(dialog, t, *state, init, where)) {
        // Saved because destroying the window may change the last error that CreateControls left
        // for the caller.
        const DWORD failure = GetLastError();
        DestroyWindow(dialog);
        SetLastError(failure);
        return nullptr;
    }
    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    // A nonzero answer asks for the focus to go to the first tab stop; zero means that the
    // procedure has dealt with it. The procedure may also have destroyed the dialog or that
    // control, hence the IsWindow tests.
    if (SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) != 0 && IsWindow(dialog)) {
        if (first != nullptr && IsWindow(first)) {
            if (visible || modal) {
                SetDialogFocus(dialog, first);
            } else {
                // A hidden modeless dialog must not take the focus from the active window, so the
                // control is only remembered.
                state->savedFocus = first;
            }
        }
    }
    if (!IsWindow(dialog)) {
        return nullptr;  // destroyed by its own procedure
    }
    CheckDefaultButton(dialog, GetFocus());
    // Only now are the controls made and initialised, so the first display is complete.
    if (visible && !modal) {
        ShowWindow(dialog, SW_SHOWNORMAL);
    }
    return dialog;
}

// Loads and parses the template resource, and adds the RT_DLGINIT resource of the same name when
// the module has one; its absence is normal and leaves the span empty.
HWND CreateFromResource(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param, bool modal)
{
    HRSRC resource = FindResourceW(instance, name, RT_DIALOG);
    if (resource == nullptr) {
        // Kept across the logging, so that the caller sees why the lookup failed.
        const DWORD error = GetLastError();
        LogOnce(L"no dialog template: " + LastResourceFailure());
        SetLastError(error);
        return nullptr;
    }
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(instance, resource)));
    DialogTemplateInfo info;
    std::wstring error;
    if (!ParseDialogTemplate(bytes, SizeofResource(instance, resource), &info, &error)) {
        LogOnce(TemplateText(instance, name) + L" is corrupt: " + error);
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    std::span<const BYTE> init;
    if (HRSRC initResource = FindResourceW(instance, name, RT_DLGINIT)) {
        init = std::span<const BYTE>(static_cast<const BYTE*>(LockResource(LoadResource(instance, initResource))),
                                     SizeofResource(instance, initResource));
    }
    return CreateFromTemplate(instance, info, name, init, parent, proc, param, modal);
}

// Like CreateFromResource but for a template the caller holds, which has no name to look up
// RT_DLGINIT by; the initialisation bytes must therefore be passed in.
HWND CreateFromMemory(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, std::span<const BYTE> init, HWND parent,
                      DLGPROC proc, LPARAM param, bool modal)
{
    DialogTemplateInfo info;
    std::wstring error;
    // A template in memory comes with no size: the parse stops at its end.
    if (!ParseDialogTemplate(dialogTemplate, SIZE_MAX / 2, &info, &error)) {
        LogOnce(L"the dialog template in memory is corrupt: " + error);
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return CreateFromTemplate(instance, info, nullptr, init, parent, proc, param, modal);
}

}  // namespace wren::dialogs

namespace wren {

// A site being created at this moment works with the copy it took and may still use the old
// factory after this returns.
ActiveXSiteFactory SetActiveXSiteFactory(ActiveXSiteFactory factory)
{
    dialogs::FactoryHolder& holder = dialogs::Factory();
    std::lock_guard<std::mutex> lock(holder.mutex);
    return std::exchange(holder.factory, std::move(factory));
}

HWND CreateDialogIndirectWithInit(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, std::span<const BYTE> dialogInit,
                                  HWND parent, DLGPROC proc, LPARAM param)
{
    return dialogs::CreateFromMemory(instance, dialogTemplate, dialogInit, parent, proc, param, false);
}

}  // namespace wren

using namespace wren::dialogs;

HWND CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam)
{
    return CreateFromResource(hInstance, lpTemplateName, hWndParent, lpDialogFunc, dwInitParam, false);
}

// Passes no initialisation data, so ActiveX sites of the template are requested with hasInitData
// false; CreateDialogIndirectWithInit is the form that takes it.
HWND CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate, HWND hWndParent, DLGPROC lpDialogFunc,
                                LPARAM dwInitParam)
{
    return CreateFromMemory(hInstance, lpTemplate, {}, hWndParent, lpDialogFunc, dwInitParam, false);
}

// Converts in place with the units of the dialog's own font. A window that is no dialog gets the
// system font's units, and an invalid handle fails with the rectangle unchanged. With units of 6
// by 13, left 10 becomes 15 and top 10 becomes 16.
BOOL MapDialogRect(HWND hDlg, LPRECT lpRect)
{
    if (lpRect == nullptr) {
        return FALSE;
    }
    SIZE units{};
    if (const auto state = StateOf(hDlg)) {
        units = state->baseUnits;
    } else if (IsWindow(hDlg)) {
        const LONG system = GetDialogBaseUnits();
        units = SIZE{LOWORD(system), HIWORD(system)};
    } else {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    lpRect->left = MulDiv(lpRect->left, units.cx, 4);
    lpRect->right = MulDiv(lpRect->right, units.cx, 4);
    lpRect->top = MulDiv(lpRect->top, units.cy, 8);
    lpRect->bottom = MulDiv(lpRect->bottom, units.cy, 8);
    return TRUE;
}

// Packs the system font's width in the low word and its height in the high word, which is how
// MapDialogRect takes them apart.
LONG GetDialogBaseUnits()
{
    const SIZE units = BaseUnitsOfFont(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
    return static_cast<LONG>(MAKELONG(units.cx, units.cy));
}
