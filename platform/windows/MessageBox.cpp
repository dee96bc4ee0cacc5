/*
 * Shows a modal message box made of a popup window with child button windows, and runs a message
 * loop on the calling thread until an answer is recorded. MessageBoxW computes the layout,
 * attaches a BoxState to the window, logs the box in the script's history and then pumps messages.
 * A completed click makes a button post WM_COMMAND to the box, whose procedure calls Finish; the
 * loop then sees the done flag. Keys and scripted answers go through a click on a button, while
 * closing the box calls Finish directly. Script is shared by all threads under its own mutex.
 */
#include "platform/windows/MessageBox.h"

#include "platform/gdi/SystemLook.h"
#include "platform/windows/MessageWait.h"
#include "platform/windows/UserInput.h"
#include "platform/windows/WindowObject.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <deque>
#include <memory>
#include <mutex>

namespace wren {
namespace {

constexpr wchar_t kBoxClass[] = L"WrenMessageBox";
constexpr wchar_t kButtonClass[] = L"WrenMessageBoxButton";
// The box's own messages and timers.
constexpr UINT kScriptedAnswerMessage = WM_USER + 0x100;
constexpr UINT_PTR kAnswerTimer = 1;
// Layout in pixels (dialog units of the message font: 6x13).
constexpr int kMargin = 11;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
constexpr int kIconSize = 32;
constexpr int kMaxTextWidth = 400;

struct ButtonKind {
    int id;
    const wchar_t* label;
    const wchar_t* name;
};
constexpr ButtonKind kButtonKinds[] = {
    {IDOK, L"OK", L"IDOK"},           {IDCANCEL, L"Cancel", L"IDCANCEL"},  {IDABORT, L"&Abort", L"IDABORT"},
    {IDRETRY, L"&Retry", L"IDRETRY"}, {IDIGNORE, L"&Ignore", L"IDIGNORE"}, {IDYES, L"&Yes", L"IDYES"},
    {IDNO, L"&No", L"IDNO"},
};

// The order here is the order on screen, and the default button index counts in it. An unknown
// type gets a single OK, so the list is never empty, which MessageBoxW relies on when it computes
// size() - 1.
std::vector<int> ButtonsOf(UINT style)
{
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

const ButtonKind* KindOf(int id)
{
    for (const ButtonKind& kind : kButtonKinds) {
        if (kind.id == id) {
            return &kind;
        }
    }
    return nullptr;
}

struct Answer {
    int button;
    DWORD delayMs;
};

struct Script {
    std::mutex mutex;
    std::deque<Answer> answers;
    std::function<int(const MessageBoxInfo&)> handler;
    std::vector<MessageBoxInfo> history;
    // Set once the environment variable has been looked at, so that its answers are queued once.
    // Reset clears it, and they are read again.
    bool environmentRead = false;
};

Script& TheScript()
{
    static auto* script = new Script;
    return *script;
}

// The state of an open box, attached to its window.
struct BoxState : WindowExtension {
    MessageBoxInfo info;            // the box's thread only
    std::atomic<bool> done{false};  // read by FindMessageBox on any thread
    std::size_t historyIndex = 0;
};

// Only the address matters: it is the key under which a BoxState is stored among a window's
// extensions.
const int kStateKey = 0;

// Null for a window that is gone or has no BoxState yet. BoxProc meets the second case itself:
// CreateWindowExW sends messages before MessageBoxW attaches the state, so the handlers test the
// result. The shared pointer keeps the state usable even if the window is destroyed meanwhile.
std::shared_ptr<BoxState> StateOf(HWND hwnd)
{
    const auto window = GetWindowObject(hwnd);
    return window ? window->Extension<BoxState>(&kStateKey) : nullptr;
}

// Records the answer that ends the box. The first one wins: later calls return at once, so a
// second click still in the queue cannot change the result. It sets state only; MessageBoxW
// destroys the window after its loop.
void Finish(HWND box, int button)
{
    auto state = StateOf(box);
    if (!state || state->done) {
        return;
    }
    state->done = true;
    state->info.answer = button;
    Script& s = TheScript();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Reset may have emptied the history while the box was open, so the index is checked before
    // use.
    if (state->historyIndex < s.history.size()) {
        s.history[state->historyIndex].answer = button;
    }
}

HWND ButtonWindow(HWND box, int id) { return GetDlgItem(box, id); }

// Presses a button the way a person does: a click on it.
void Press(HWND box, int id)
{
    HWND button = ButtonWindow(box, id);
    // A scripted answer may name a button this box does not have. It is dropped here and the box
    // stays open.
    if (button == nullptr) {
        return;
    }
    RECT r{};
    GetClientRect(button, &r);
    UserInput::Click(button, POINT{r.right / 2, r.bottom / 2});
}

// A push button that keeps its pressed state in GWLP_USERDATA: 1 from button down to button up,
// otherwise 0. It records no answer itself; it reports a completed click to the box and passes
// keys on to it, because the keyboard rules are in BoxProc.
LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
        // Capture brings the button-up here even when the mouse has left the button; without it
        // the pressed state could stick.
        SetCapture(hwnd);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 1);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_LBUTTONUP: {
        const bool pressed = GetWindowLongPtrW(hwnd, GWLP_USERDATA) != 0;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        ReleaseCapture();
        InvalidateRect(hwnd, nullptr, TRUE);
        RECT r{};
        GetClientRect(hwnd, &r);
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // A release counts only after a press on this button and inside its area, so dragging off
        // before letting go cancels the click.
        if (pressed && PtInRect(&r, p)) {
            PostMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), 0),
                         reinterpret_cast<LPARAM>(hwnd));
        }
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_KEYDOWN:
    case WM_CHAR: return SendMessageW(GetParent(hwnd), message, wParam, lParam);
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        RECT r{};
        GetClientRect(hwnd, &r);
        const bool pressed = GetWindowLongPtrW(hwnd, GWLP_USERDATA) != 0;
        const auto state = StateOf(GetParent(hwnd));
        const bool isDefault = state && state->info.defaultButton == GetDlgCtrlID(hwnd);
        if (isDefault) {
            FrameRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            InflateRect(&r, -1, -1);
        }
        DrawFrameControl(hdc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
        wchar_t text[32];
        GetWindowTextW(hwnd, text, 32);
        HFONT font = reinterpret_cast<HFONT>(SendMessageW(GetParent(hwnd), WM_GETFONT, 0, 0));
        HGDIOBJ old = SelectObject(hdc, font);
        SetBkMode(hdc, TRANSPARENT);
        SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
        RECT t = r;
        if (pressed) {
            OffsetRect(&t, 1, 1);
        }
        DrawTextW(hdc, text, -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (GetFocus() == hwnd) {
            InflateRect(&r, -4, -4);
            DrawFocusRect(hdc, &r);
        }
        SelectObject(hdc, old);
        EndPaint(hwnd, &ps);
        return 0;
    }
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// Draws a triangle for the exclamation mark and a circle otherwise. An icon value with no case of
// its own gets the white disc with a blue "i".
void DrawIcon(HDC hdc, int x, int y, UINT icon)
{
    COLORREF fill = RGB(255, 255, 255);
    COLORREF ring = RGB(0, 0, 128);
    const wchar_t* symbol = L"i";
    switch (icon) {
    case MB_ICONSTOP:
        fill = RGB(255, 0, 0);
        ring = RGB(128, 0, 0);
        symbol = L"X";
        break;
    case MB_ICONQUESTION: symbol = L"?"; break;
    case MB_ICONEXCLAMATION:
        fill = RGB(255, 255, 0);
        ring = RGB(0, 0, 0);
        symbol = L"!";
        break;
    default: break;
    }
    HBRUSH brush = CreateSolidBrush(fill);
    HPEN pen = CreatePen(PS_SOLID, 2, ring);
    HGDIOBJ oldBrush = SelectObject(hdc, brush);
    HGDIOBJ oldPen = SelectObject(hdc, pen);
    if (icon == MB_ICONEXCLAMATION) {
        const POINT triangle[] = {
            {x + kIconSize / 2, y + 1}, {x + kIconSize - 2, y + kIconSize - 3}, {x + 1, y + kIconSize - 3}};
        Polygon(hdc, triangle, 3);
    } else {
        Ellipse(hdc, x + 1, y + 1, x + kIconSize - 1, y + kIconSize - 1);
    }
    LOGFONTW lf = gdi::MessageFont();
    lf.lfHeight = -18;
    lf.lfWeight = FW_BOLD;
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ oldFont = SelectObject(hdc, font);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, icon == MB_ICONSTOP ? RGB(255, 255, 255) : icon == MB_ICONEXCLAMATION ? RGB(0, 0, 0) : ring);
    RECT r{x, y + 2, x + kIconSize, y + kIconSize};
    DrawTextW(hdc, symbol, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // A GDI object must not be deleted while it is selected, so the old objects go back before the
    // new ones are deleted.
    SelectObject(hdc, oldFont);
    SelectObject(hdc, oldPen);
    SelectObject(hdc, oldBrush);
    DeleteObject(font);
    DeleteObject(pen);
    DeleteObject(brush);
}

// Moves the default button (and the focus) by `step` among the buttons.
void MoveDefault(HWND box, BoxState& state, int step)
{
    const auto& buttons = state.info.buttons;
    std::size_t at = 0;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i] == state.info.defaultButton) {
            at = i;
        }
    }
    // Wraps in both directions. The count is added to step before the cast, so no negative number
    // reaches the unsigned arithmetic: with 3 buttons, index 0 and step -1 this is (0 + 3 + 2) % 3
    // = 2, the last button.
    at = (at + buttons.size() + static_cast<std::size_t>(step + static_cast<int>(buttons.size()))) % buttons.size();
    state.info.defaultButton = buttons[at];
    // Focus moves together with the default, so Return and Space can share one rule in BoxProc.
    SetFocus(ButtonWindow(box, buttons[at]));
    RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

LRESULT CALLBACK BoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND: {
        const auto state = StateOf(hwnd);
        const int id = LOWORD(wParam);
        // WM_COMMAND can carry an arbitrary id, so only an id among the box's own buttons ends it.
        if (state &&
            std::find(state->info.buttons.begin(), state->info.buttons.end(), id) != state->info.buttons.end()) {
            Finish(hwnd, id);
        }
        return 0;
    }
    case WM_CLOSE: {
        // The close box answers Cancel where there is one (OK alone counts as cancel).
        const auto state = StateOf(hwnd);
        if (state) {
            const auto& b = state->info.buttons;
            // With neither Cancel nor a lone OK, as in a Yes/No box, closing does nothing and the
            // box stays open. Escape arrives here too and follows the same rule.
            if (std::find(b.begin(), b.end(), IDCANCEL) != b.end()) {
                Finish(hwnd, IDCANCEL);
            } else if (b.size() == 1 && b[0] == IDOK) {
                Finish(hwnd, IDOK);
            }
        }
        return 0;
    }
    case WM_KEYDOWN: {
        const auto state = StateOf(hwnd);
        if (!state) {
            return 0;
        }
        switch (static_cast<int>(wParam)) {
        case VK_RETURN:
        case VK_SPACE: Press(hwnd, state->info.defaultButton); break;
        case VK_ESCAPE: SendMessageW(hwnd, WM_CLOSE, 0, 0); break;
        case VK_TAB: MoveDefault(hwnd, *state, (GetKeyState(VK_SHIFT) & 0x8000) ? -1 : 1); break;
        case VK_LEFT:
        case VK_UP: MoveDefault(hwnd, *state, -1); break;
        case VK_RIGHT:
        case VK_DOWN: MoveDefault(hwnd, *state, 1); break;
        default:
            // Mnemonics: the underlined letter of a button.
            for (int id : state->info.buttons) {
                const ButtonKind* kind = KindOf(id);
                // For "&Yes" the letter after '&' is Y, which equals the virtual key code of the Y
                // key. OK and Cancel have no '&', so amp is null and they have no mnemonic.
                const wchar_t* amp = kind != nullptr ? std::wcschr(kind->label, L'&') : nullptr;
                if (amp != nullptr && std::towupper(static_cast<wint_t>(amp[1])) == static_cast<wint_t>(wParam)) {
                    Press(hwnd, id);
                }
            }
            break;
        }
        return 0;
    }
    case kScriptedAnswerMessage: Press(hwnd, static_cast<int>(wParam)); return 0;
    case WM_TIMER:
        if (wParam == kAnswerTimer) {
            // A timer repeats until it is killed, and this answer is to be given once.
            KillTimer(hwnd, kAnswerTimer);
            Press(hwnd, static_cast<int>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
        }
        return 0;
    // The box holds the font for itself and its buttons, which ask for it with this message when
    // they paint.
    case WM_GETFONT: return static_cast<LRESULT>(reinterpret_cast<LONG_PTR>(GetPropW(hwnd, L"Wren.MessageBox.Font")));
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        const auto state = StateOf(hwnd);
        if (state) {
            int x = kMargin;
            const UINT icon = state->info.style & MB_ICONMASK;
            if (icon != 0) {
                DrawIcon(hdc, kMargin, kMargin, icon);
                x += kIconSize + kMargin;
            }
            HGDIOBJ old = SelectObject(hdc, reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)));
            SetBkMode(hdc, TRANSPARENT);
            SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
            // The wrap width and the DrawTextW flags match the measuring call in MessageBoxW; if
            // they differed, lines could break elsewhere than the window was sized for. The bottom
            // edge is just a generous limit.
            RECT text{x, kMargin, x + kMaxTextWidth, kMargin + 1000};
            DrawTextW(hdc, state->info.text.c_str(), -1, &text, DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
            SelectObject(hdc, old);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_NCDESTROY: {
        // From SetPropW on, the property owns the font, and it is freed here when the window goes
        // away.
        HFONT font = static_cast<HFONT>(RemovePropW(hwnd, L"Wren.MessageBox.Font"));
        DeleteObject(font);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

void RegisterClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSEXW box{};
        box.cbSize = sizeof box;
        box.lpfnWndProc = BoxProc;
        box.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        // A class background may be a system colour index plus one in place of a brush.
        box.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
        box.lpszClassName = kBoxClass;
        box.style = CS_GLOBALCLASS;
        RegisterClassExW(&box);
        WNDCLASSEXW button = box;
        button.lpfnWndProc = ButtonProc;
        button.lpszClassName = kButtonClass;
        RegisterClassExW(&button);
    });
}

// The scripted answer for a new box: the handler's, else the queue's, else the environment's.
bool ScriptedAnswer(const MessageBoxInfo& info, Answer* answer)
{
    Script& s = TheScript();
    std::function<int(const MessageBoxInfo&)> handler;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // A copy is taken so that the handler runs without the mutex. It may call MessageBoxScript
        // itself, whose functions lock this same non-recursive mutex.
        handler = s.handler;
    }
    if (handler) {
        const int button = handler(info);
        if (button != 0) {
            *answer = Answer{button, 0};
            return true;
        }
    }
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.answers.empty() && !s.environmentRead) {
        s.environmentRead = true;
        if (const char* env = std::getenv("WREN_MESSAGEBOX_ANSWERS")) {
            const std::string list(env);
            std::size_t start = 0;
            while (start <= list.size()) {
                // Without a further comma find returns npos, and min turns that into the end of
                // the list. For "IDYES,IDNO" the first turn takes 0 to 5 and sets start to 6; the
                // second takes 6 to 10 and sets start to 11, past the length of 10, which ends the
                // loop.
                const std::size_t comma = std::min(list.find(',', start), list.size());
                const std::string name = list.substr(start, comma - start);
                const int button = MessageBoxButtonOfName(std::wstring(name.begin(), name.end()));
                // An unknown name is skipped and uses up no box.
                if (button != 0) {
                    s.answers.push_back(Answer{button, 0});
                }
                start = comma + 1;
            }
        }
    }
    if (s.answers.empty()) {
        return false;
    }
    *answer = s.answers.front();
    s.answers.pop_front();
    return true;
}

}  // namespace

void MessageBoxScript::Answer(int button, DWORD delayMs)
{
    Script& s = TheScript();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.answers.push_back(wren::Answer{button, delayMs});
}

void MessageBoxScript::SetHandler(std::function<int(const MessageBoxInfo&)> handler)
{
    Script& s = TheScript();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.handler = std::move(handler);
}

std::vector<MessageBoxInfo> MessageBoxScript::History()
{
    Script& s = TheScript();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.history;
}

void MessageBoxScript::Reset()
{
    Script& s = TheScript();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.answers.clear();
    s.handler = nullptr;
    s.history.clear();
    s.environmentRead = false;
}

// Compares without case, spaces and '&' against both the constant's name and the label, so
// "idyes", "Yes" and "&yes" give IDYES. Failing that, the whole string must be the decimal number
// of a known button: "6" gives IDYES, while "6x" and "99" give 0.
int MessageBoxButtonOfName(const std::wstring& name)
{
    std::wstring plain;
    for (wchar_t c : name) {
        if (c != L'&' && c != L' ') {
            plain.push_back(static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c))));
        }
    }
    for (const ButtonKind& kind : kButtonKinds) {
        std::wstring label;
        for (const wchar_t* p = kind.label; *p != L'\0'; ++p) {
            if (*p != L'&') {
                label.push_back(static_cast<wchar_t>(std::towupper(static_cast<wint_t>(*p))));
            }
        }
        if (plain == kind.name || plain == label) {
            return kind.id;
        }
    }
    wchar_t* end = nullptr;
    const long number = std::wcstol(name.c_str(), &end, 10);
    return end != name.c_str() && *end == L'\0' && KindOf(static_cast<int>(number)) != nullptr
               ? static_cast<int>(number)
               : 0;
}

HWND FindMessageBox()
{
    HWND found = nullptr;
    // The callback captures nothing and hands its result back through the LPARAM. It goes on after
    // a match, so of several open boxes the last one enumerated is returned.
    EnumWindows(
        [](HWND hwnd, LPARAM data) -> BOOL {
            wchar_t name[32];
            GetClassNameW(hwnd, name, 32);
            if (std::wcscmp(name, kBoxClass) != 0) return TRUE;
            // One reading: a box can end on its own thread between two.
            const auto state = StateOf(hwnd);
            if (state && !state->done) {
                *reinterpret_cast<HWND*>(data) = hwnd;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

bool GetMessageBoxInfo(HWND box, MessageBoxInfo* info)
{
    const auto state = StateOf(box);
    if (!state || info == nullptr) {
        return false;
    }
    *info = state->info;
    return true;
}

}  // namespace wren

using namespace wren;

// Returns the button pressed, or 0 when the window cannot be created or WM_QUIT ends the loop
// first. The order matters: the state is attached before the buttons are created, and the history
// entry is made before an answer is asked for, because Finish writes into it.
int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType)
{
    RegisterClasses();
    auto state = std::make_shared<BoxState>();
    MessageBoxInfo& info = state->info;
    info.owner = hWnd;
    info.text = lpText != nullptr ? lpText : L"";
    info.caption = lpCaption != nullptr ? lpCaption : L"Error";
    info.style = uType;
    info.buttons = ButtonsOf(uType);
    // MB_DEFBUTTON2 is 0x100, so the shift gives index 1. The clamp covers a style that asks for a
    // button that is not there: MB_DEFBUTTON3 on an OK box gives 2, cut to 0.
    const std::size_t defaultIndex = std::min<std::size_t>((uType & MB_DEFMASK) >> 8, info.buttons.size() - 1);
    info.defaultButton = info.buttons[defaultIndex];

    // Size: the text wrapped at kMaxTextWidth, the icon beside it, the buttons centred below.
    LOGFONTW lf = gdi::MessageFont();
    HFONT font = CreateFontIndirectW(&lf);
    HDC screen = GetDC(nullptr);
    HGDIOBJ oldFont = SelectObject(screen, font);
    RECT text{0, 0, kMaxTextWidth, 0};
    DrawTextW(screen, info.text.c_str(), -1, &text, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(screen, oldFont);
    ReleaseDC(nullptr, screen);
    const bool icon = (uType & MB_ICONMASK) != 0;
    const int contentWidth = (icon ? kIconSize + kMargin : 0) + text.right;
    const int contentHeight = std::max<int>(icon ? kIconSize : 0, text.bottom);
    // Each button brings a gap and the last gap is taken off: three buttons need 3 * 81 - 6 = 237
    // pixels.
    const int buttonsWidth = static_cast<int>(info.buttons.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
    const int clientWidth = std::max(contentWidth, buttonsWidth) + 2 * kMargin;
    const int clientHeight = kMargin + contentHeight + kMargin + kButtonHeight + kMargin;
    RECT frame{0, 0, clientWidth, clientHeight};
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
    int x = 100;
    int y = 100;
    if (hWnd != nullptr) {
        RECT owner{};
        GetWindowRect(hWnd, &owner);
        // Centred on the owner: an owner from 200 to 800 and a box 300 wide give 200 + (600 - 300)
        // / 2 = 350.
        x = owner.left + ((owner.right - owner.left) - (frame.right - frame.left)) / 2;
        y = owner.top + ((owner.bottom - owner.top) - (frame.bottom - frame.top)) / 2;
    }
    HWND box = CreateWindowExW(WS_EX_DLGMODALFRAME, kBoxClass, info.caption.c_str(), style, x, y,
                               frame.right - frame.left, frame.bottom - frame.top, hWnd, nullptr, nullptr, nullptr);
    if (box == nullptr) {
        // The box frees the font in WM_NCDESTROY through its property, which is not set yet, so it
        // is freed here.
        DeleteObject(font);
        return 0;
    }
    info.hwnd = box;
    SetPropW(box, L"Wren.MessageBox.Font", font);
    GetWindowObject(box)->SetExtension(&kStateKey, state);
    int bx = (clientWidth - buttonsWidth) / 2;
    for (int id : info.buttons) {
        CreateWindowExW(0, kButtonClass, KindOf(id)->label, WS_CHILD | WS_VISIBLE | WS_TABSTOP, bx,
                        clientHeight - kMargin - kButtonHeight, kButtonWidth, kButtonHeight, box,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        bx += kButtonWidth + kButtonGap;
    }
    // Without Cancel the close box is greyed, as Windows does for Yes/No and Abort/Retry/Ignore.
    const auto& b = info.buttons;
    if (std::find(b.begin(), b.end(), IDCANCEL) == b.end() && !(b.size() == 1 && b[0] == IDOK)) {
        EnableMenuItem(GetSystemMenu(box, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    }
    {
        Script& s = TheScript();
        std::lock_guard<std::mutex> lock(s.mutex);
        // Taken under the same lock as the push, so boxes opening on two threads cannot get the
        // same index.
        state->historyIndex = s.history.size();
        s.history.push_back(info);
    }
    // An owner that something else had already disabled, such as an outer box, is left alone here
    // and is not enabled at the end.
    const bool ownerWasEnabled = hWnd != nullptr && IsWindowEnabled(hWnd);
    if (ownerWasEnabled) {
        EnableWindow(hWnd, FALSE);
    }
    ShowWindow(box, SW_SHOW);
    SetFocus(GetDlgItem(box, info.defaultButton));
    wren::Answer answer{};
    if (ScriptedAnswer(info, &answer)) {
        if (answer.delayMs == 0) {
            // Posted, not pressed here, so the answer is handled by the loop below like other
            // input.
            PostMessageW(box, kScriptedAnswerMessage, static_cast<WPARAM>(answer.button), 0);
        } else {
            SetWindowLongPtrW(box, GWLP_USERDATA, answer.button);
            SetTimer(box, kAnswerTimer, answer.delayMs, nullptr);
        }
    }
    // The box's own loop: everything keeps running until a button is pressed.
    int result = 0;
    MSG msg{};
    while (!state->done) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            // When GetMessageW returns 0 it has consumed a WM_QUIT that was meant for the outer
            // loop, so it is posted again with its exit code. The box then returns 0.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // Keys for the box or its buttons go straight to BoxProc and are not translated, so they
        // yield no WM_CHAR. WM_SYSKEYDOWN arrives there as WM_KEYDOWN, which makes Alt+Y press Yes
        // just as Y does.
        if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) &&
            (msg.hwnd == box || IsChild(box, msg.hwnd))) {
            SendMessageW(box, WM_KEYDOWN, msg.wParam, msg.lParam);
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    result = state->done ? state->info.answer : 0;
    if (ownerWasEnabled) {
        // This comes before DestroyWindow because a disabled window does not get the activation;
        // destroying the box first could hand it to some other window.
        EnableWindow(hWnd, TRUE);
    }
    DestroyWindow(box);
    if (hWnd != nullptr && IsWindow(hWnd)) {
        HWND root = hWnd;
        // GetParent gives the owner for a popup, so the WS_CHILD test stops the climb at the
        // top-level window instead of going on to its owner.
        while (GetParent(root) != nullptr && (GetWindowLongW(root, GWL_STYLE) & WS_CHILD)) {
            root = GetParent(root);
        }
        // SetActiveWindow works on windows of the calling thread.
        if (GetWindowThreadProcessId(root, nullptr) == GetCurrentThreadId()) {
            SetActiveWindow(root);
        }
    }
    return result;
}

BOOL MessageBeep(UINT) { return TRUE; }
