// The tooltip ("tooltips_class32"): a pop-up that shows the text of the tool under the pointer. Its
// owner relays mouse messages (TTM_RELAYEVENT); when the pointer rests on a tool for the initial
// delay the tip shows below the pointer (TTN_SHOW), and it hides after the auto-pop delay, when the
// pointer leaves the tool or on TTM_POP (TTN_POP). Tracking tools (TTF_TRACK) show only through
// TTM_TRACKACTIVATE, where TTM_TRACKPOSITION puts them. A tool's text is its own, a string of a
// module (hinst and an id) or asked of the tool's window (LPSTR_TEXTCALLBACK: TTN_GETDISPINFOW).
//
// Tools come in TOOLINFOW (W messages) and TOOLINFOA (A messages, UTF-8 text) records; cbSize
// tells the version (see CommCtrl.h): a record without lParam leaves it alone. A record too short
// for either version is refused (FALSE).

#include "platform/controls/ControlSupport.h"

#include "platform/gdi/SystemLook.h"
#include "platform/resources/Resources.h"

#include <algorithm>
#include <optional>
#include <type_traits>
#include <vector>

namespace wren::controls {
namespace {

// Keeps a list of tools for each tooltip window and turns relayed mouse messages, timers and
// direct requests into one bubble that is shown or hidden. TooltipProc looks up the window's
// TooltipState by the address of this key, handles window messages and timers, and passes the rest
// to TooltipMessage and ToolMessage. Relay picks a tool and starts the show timer, whose tick
// leads to Show; Show gets the text, sizes the window, tells the owner and starts the pop timer,
// which ends in Pop. These steps share `current`, an index into the tool list, so code that
// removes tools must keep it in step.
const int kKey = 0;
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
constexpr int kPointerGap = 20;  // below the pointer, clear of the cursor

// One registered tool, identified by the pair `hwnd` and `id`. Its text has one source: TextOf
// looks at `resource` first, then `callback`, then `text`, and ToolOf fills just one of them.
struct Tool {
    UINT flags = 0;
    HWND hwnd = nullptr;
    // With TTF_IDISHWND this is a window handle, and the tool's area is that whole window.
    UINT_PTR id = 0;
    // In client coordinates of `hwnd`; ToolAt does not read it for a TTF_IDISHWND tool.
    RECT rect{};
    HINSTANCE instance = nullptr;
    std::wstring text;
    bool callback = false;
    UINT_PTR resource = 0;  // a string id of `instance`
    LPARAM param = 0;
};

struct TooltipState : WindowExtension {
    HFONT font = nullptr;
    // The order counts: ToolAt answers the first match, and TTM_ENUMTOOLS takes a position in this
    // list.
    std::vector<Tool> tools;
    bool active = true;
    // -1 when there is none. It is set before the bubble is visible, so a pending tool counts as
    // well; check IsWindowVisible to tell the two apart.
    int current = -1;  // the tool shown or about to show
    int initial = 500;
    int autopop = 5000;
    int reshow = 100;
    // A positive width wraps the text at that many pixels; zero or less keeps it on a single line.
    int maxWidth = -1;
    // CLR_INVALID stands for the system colour, which is looked up at each paint or query and so
    // follows a change of the user's colours.
    COLORREF background = CLR_INVALID;
    COLORREF foreground = CLR_INVALID;
    RECT margin{2, 2, 2, 2};
    POINT trackAt{0, 0};
    // The text as Show last fetched it, so that Paint need not send a notification to the tool's
    // window while drawing.
    std::wstring shownText;
};

struct Versions {
    UINT v1;
    UINT v2;
};

template <class Info>
constexpr Versions VersionsOf()
{
    if constexpr (std::is_same_v<Info, TTTOOLINFOA>) {
        return Versions{TTTOOLINFOA_V1_SIZE, TTTOOLINFOA_V2_SIZE};
    } else {
        return Versions{TTTOOLINFOW_V1_SIZE, TTTOOLINFOW_V2_SIZE};
    }
}

// Accepts the two Win32 sizes by exact match and otherwise everything from the first version's
// size up, so larger records pass too. A null record is refused here, which lets ToolMessage use
// the pointer without another test.
template <class Info>
bool KnownSize(const Info* info)
{
    return info != nullptr && (info->cbSize == TTTOOLINFO_V1_SIZE_WIN32 || info->cbSize == TTTOOLINFO_V2_SIZE_WIN32 ||
                               info->cbSize >= VersionsOf<Info>().v1);
}

// Whether the record reaches as far as lParam. ToolOf and FillInfo ask this before they touch the
// field, since in a shorter record it would lie beyond the caller's memory.
template <class Info>
bool HasParam(const Info* info)
{
    return info->cbSize == TTTOOLINFO_V2_SIZE_WIN32 || info->cbSize >= VersionsOf<Info>().v2;
}

// Builds a tool from a caller's record and copies its string, so the caller may free the buffer
// afterwards. A null text pointer leaves all three text sources empty.
template <class Info>
Tool ToolOf(const Info* info)
{
    Tool tool;
    tool.flags = info->uFlags;
    tool.hwnd = info->hwnd;
    tool.id = info->uId;
    tool.rect = info->rect;
    tool.instance = info->hinst;
    if (HasParam(info)) tool.param = info->lParam;
    const auto text = reinterpret_cast<ULONG_PTR>(info->lpszText);
    // The callback mark is -1, not an address, so it must be caught before the last branch reads
    // the pointer as a string.
    if (text == static_cast<ULONG_PTR>(-1)) {
        tool.callback = true;
    } else if (info->lpszText != nullptr && IS_INTRESOURCE(info->lpszText)) {
        tool.resource = text;
    } else if (info->lpszText != nullptr) {
        if constexpr (std::is_same_v<Info, TTTOOLINFOA>) {
            tool.text = WideOf(info->lpszText);
        } else {
            tool.text = info->lpszText;
        }
    }
    return tool;
}

// The reverse of ToolOf. The caller must have set cbSize, which decides whether lParam is written,
// and lpszText, which is the buffer for a tool's own text. For a callback or a string id the
// pointer itself is replaced and the buffer stays untouched; with a null buffer the tool's own
// text is left out.
template <class Info>
void FillInfo(const Tool& tool, Info* info)
{
    info->uFlags = tool.flags;
    info->hwnd = tool.hwnd;
    info->uId = tool.id;
    info->rect = tool.rect;
    info->hinst = tool.instance;
    if (HasParam(info)) info->lParam = tool.param;
    if (tool.callback) {
        info->lpszText = reinterpret_cast<decltype(info->lpszText)>(static_cast<LONG_PTR>(-1));
    } else if (tool.resource != 0) {
        info->lpszText = reinterpret_cast<decltype(info->lpszText)>(tool.resource);
    } else if (info->lpszText != nullptr) {
        // The caller's buffer holds 80 characters, as Windows assumes.
        CopyText(tool.text, info->lpszText, 80);
    }
}

int Find(const TooltipState& s, HWND hwnd, UINT_PTR id)
{
    for (std::size_t i = 0; i < s.tools.size(); ++i) {
        if (s.tools[i].hwnd == hwnd && s.tools[i].id == id) return static_cast<int>(i);
    }
    return -1;
}

// The tool under a point of the screen.
int ToolAt(const TooltipState& s, HWND window, POINT screen)
{
    for (std::size_t i = 0; i < s.tools.size(); ++i) {
        const Tool& tool = s.tools[i];
        // Tracking tools are shown by request only, so the pointer must not find them.
        if (tool.flags & TTF_TRACK) continue;
        if (tool.flags & TTF_IDISHWND) {
            // Starts empty, so if the window is gone and GetWindowRect fails, no point lies
            // inside.
            RECT r{};
            GetWindowRect(reinterpret_cast<HWND>(tool.id), &r);
            if (PtInRect(&r, screen)) return static_cast<int>(i);
        } else if (tool.hwnd == window || window == nullptr) {
            POINT p = screen;
            ScreenToClient(tool.hwnd, &p);
            if (PtInRect(&tool.rect, p)) return static_cast<int>(i);
        }
    }
    return -1;
}

// Gets the text at the moment of use, so a callback tool can answer differently each time. An
// empty result means there is nothing to show, and Show then leaves the window hidden.
std::wstring TextOf(HWND hwnd, const Tool& tool)
{
    if (tool.resource != 0) {
        const wchar_t* text = nullptr;
        // With a buffer size of 0, LoadStringW stores a pointer to the resource's own characters
        // instead of copying them. They need not end in a null, so the returned length must set
        // the end of the string.
        const int length = LoadStringW(tool.instance, static_cast<UINT>(tool.resource), reinterpret_cast<LPWSTR>(&text), 0);
        return length > 0 ? std::wstring(text, static_cast<std::size_t>(length)) : std::wstring();
    }
    if (!tool.callback) {
        return tool.text;
    }
    // Zeroed, so an owner that does not answer leaves szText empty and the result is an empty
    // string.
    NMTTDISPINFOW info{};
    info.hdr = NMHDR{hwnd, tool.id, TTN_GETDISPINFOW};
    info.uFlags = tool.flags;
    info.lParam = tool.param;
    SendMessageW(tool.hwnd, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&info));
    // The owner may fill szText, point lpszText at its own string or put a string id there with
    // hinst. Null is tested first because IS_INTRESOURCE also holds for a null pointer.
    if (info.lpszText == nullptr || info.lpszText == info.szText) {
        return info.szText;
    }
    if (IS_INTRESOURCE(info.lpszText)) {
        const wchar_t* text = nullptr;
        const int length = LoadStringW(info.hinst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(info.lpszText)),
                                       reinterpret_cast<LPWSTR>(&text), 0);
        return length > 0 ? std::wstring(text, static_cast<std::size_t>(length)) : std::wstring();
    }
    return info.lpszText;
}

// BubbleSize and Paint both take their flags from here; with differing flags the text would be
// measured one way and drawn another, and could miss its box.
UINT Format(HWND hwnd, const TooltipState& s)
{
    UINT format = DT_NOCLIP | DT_EXPANDTABS | (s.maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE);
    if (GetWindowLongW(hwnd, GWL_STYLE) & TTS_NOPREFIX) format |= DT_NOPREFIX;
    return format;
}

// Measures the text and adds the margins and the inset that Paint uses: 3 pixels on the left and
// right, 2 at the top and bottom. A text of 100 by 16 with margins of 2 gives 100 + 2 + 2 + 6 =
// 110 by 16 + 2 + 2 + 4 = 24. Change these numbers together with those in Paint.
SIZE BubbleSize(HWND hwnd, const TooltipState& s, const std::wstring& text)
{
    MeasureDc dc(s.font);
    RECT r{0, 0, s.maxWidth > 0 ? s.maxWidth : 10000, 0};
    DrawTextW(dc.Dc(), text.c_str(), static_cast<int>(text.size()), &r, Format(hwnd, s) | DT_CALCRECT);
    return SIZE{r.right + s.margin.left + s.margin.right + 6, r.bottom + s.margin.top + s.margin.bottom + 4};
}

// Ends a shown tip or a pending one. Both timers stop in either case, but TTN_POP goes out only if
// the bubble was visible, so it pairs with a tip the user could see. `current` is cleared last
// because the notification still needs the tool.
void Pop(HWND hwnd, TooltipState& s)
{
    KillTimer(hwnd, kShowTimer);
    KillTimer(hwnd, kPopTimer);
    if (IsWindowVisible(hwnd)) {
        ShowWindow(hwnd, SW_HIDE);
        if (s.current >= 0 && s.current < static_cast<int>(s.tools.size())) {
            NMHDR header{hwnd, s.tools[static_cast<std::size_t>(s.current)].id, TTN_POP};
            SendMessageW(s.tools[static_cast<std::size_t>(s.current)].hwnd, WM_NOTIFY, header.idFrom,
                         reinterpret_cast<LPARAM>(&header));
        }
    }
    s.current = -1;
}

// Shows the tool at `index` with its corner at `at`, in screen coordinates. A bad index, such as
// -1 from ToolAt or Find, or an empty text ends the call with just the show timer stopped.
void Show(HWND hwnd, TooltipState& s, int index, POINT at)
{
    // A window timer repeats until it is killed; without this the tip would be shown again at each
    // interval.
    KillTimer(hwnd, kShowTimer);
    if (index < 0 || index >= static_cast<int>(s.tools.size())) {
        return;
    }
    const Tool& tool = s.tools[static_cast<std::size_t>(index)];
    s.shownText = TextOf(hwnd, tool);
    if (s.shownText.empty()) {
        return;
    }
    s.current = index;
    // The size is worked out before TTN_SHOW, but the window takes it only after the owner has
    // answered.
    const SIZE size = BubbleSize(hwnd, s, s.shownText);
    NMHDR header{hwnd, tool.id, TTN_SHOW};
    // A nonzero answer means that the owner has placed the window itself, so only the size is set
    // and its position stays.
    const bool placed = SendMessageW(tool.hwnd, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&header)) != 0;
    if (placed) {
        SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    } else {
        SetWindowPos(hwnd, HWND_TOPMOST, at.x, at.y, size.cx, size.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    // A tracking tip has no time limit; it stays until a message takes it down.
    if (!(tool.flags & TTF_TRACK)) {
        SetTimer(hwnd, kPopTimer, static_cast<UINT>(s.autopop), nullptr);
    }
}

// Follows the mouse through messages that the owner passes on. It does nothing while the tooltip
// is inactive or when the message is null.
void Relay(HWND hwnd, TooltipState& s, const MSG* msg)
{
    if (msg == nullptr || !s.active) {
        return;
    }
    switch (msg->message) {
    case WM_MOUSEMOVE: {
        POINT screen{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
        // Mouse positions are relative to the client area of the window that got the message,
        // while ToolAt expects a screen point.
        ClientToScreen(msg->hwnd, &screen);
        const int tool = ToolAt(s, msg->hwnd, screen);
        // Moves within the current tool change nothing, so the delay runs from the first move onto
        // the tool and is not restarted by later ones. Once the auto-pop has reset `current` to
        // -1, the next move over the same tool starts a new delay.
        if (tool != s.current || tool < 0) {
            // Read before Pop hides the window. Going straight from a visible tip to another tool
            // uses the shorter reshow delay, for example 100 ms instead of 500.
            const bool wasShown = IsWindowVisible(hwnd) != FALSE;
            Pop(hwnd, s);
            if (tool >= 0) {
                s.current = tool;
                SetTimer(hwnd, kShowTimer, static_cast<UINT>(wasShown ? s.reshow : s.initial), nullptr);
            }
        }
        break;
    }
    // Pressing or releasing a button takes the tip down, or cancels the one that is pending.
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: Pop(hwnd, s); break;
    default: break;
    }
}

void Paint(HWND hwnd, const TooltipState& s)
{
    PaintScope paint(hwnd, s.font);
    HDC hdc = paint.Dc();
    if (hdc == nullptr) {
        return;
    }
    RECT r{};
    GetClientRect(hwnd, &r);
    HBRUSH brush = CreateSolidBrush(s.background != CLR_INVALID ? s.background : GetSysColor(COLOR_INFOBK));
    FillRect(hdc, &r, brush);
    // The solid brush was made for this paint and must be freed here; the brush from
    // GetSysColorBrush below belongs to the system and must not be.
    DeleteObject(brush);
    FrameRect(hdc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, s.foreground != CLR_INVALID ? s.foreground : GetSysColor(COLOR_INFOTEXT));
    RECT text{r.left + 3 + s.margin.left, r.top + 2 + s.margin.top, r.right - 3 - s.margin.right,
              r.bottom - 2 - s.margin.bottom};
    DrawTextW(hdc, s.shownText.c_str(), static_cast<int>(s.shownText.size()), &text, Format(hwnd, s));
}

// Handles the messages that name one tool, for both record layouts. `kind` is the W message even
// when the record is an A one, since WideForm has translated it.
template <class Info>
LRESULT ToolMessage(HWND hwnd, TooltipState& s, UINT kind, Info* info)
{
    if (!KnownSize(info)) {
        return FALSE;
    }
    const int index = Find(s, info->hwnd, info->uId);
    switch (kind) {
    case TTM_ADDTOOLW:
        // Adding a tool that is already there replaces it in place, so a pair of window and id
        // occurs once and other indices stay valid.
        if (index >= 0) s.tools[static_cast<std::size_t>(index)] = ToolOf(info);
        else s.tools.push_back(ToolOf(info));
        return TRUE;
    case TTM_DELTOOLW:
        if (index < 0) return FALSE;
        // Pop must run before the erase, because it reads the tool to send TTN_POP.
        if (index == s.current) Pop(hwnd, s);
        s.tools.erase(s.tools.begin() + index);
        // The later tools have moved down by one: with tool 3 current, removing tool 1 makes it
        // tool 2.
        if (s.current > index) --s.current;
        return TRUE;
    case TTM_GETTOOLINFOW:
        if (index < 0) return FALSE;
        FillInfo(s.tools[static_cast<std::size_t>(index)], info);
        return TRUE;
    case TTM_SETTOOLINFOW:
        if (index < 0) return FALSE;
        s.tools[static_cast<std::size_t>(index)] = ToolOf(info);
        return TRUE;
    case TTM_NEWTOOLRECTW:
        if (index < 0) return FALSE;
        s.tools[static_cast<std::size_t>(index)].rect = info->rect;
        return TRUE;
    case TTM_UPDATETIPTEXTW: {
        if (index < 0) return FALSE;
        Tool updated = ToolOf(info);
        Tool& tool = s.tools[static_cast<std::size_t>(index)];
        // The text sources and the module are replaced together, because TextOf looks at
        // `resource` first and an old id left there would win over a new string. Flags, rectangle
        // and lParam stay as they were.
        tool.text = updated.text;
        tool.callback = updated.callback;
        tool.resource = updated.resource;
        tool.instance = updated.instance;
        if (index == s.current && IsWindowVisible(hwnd)) {
            s.shownText = TextOf(hwnd, tool);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return TRUE;
    }
    case TTM_GETTEXTW:
        if (index >= 0 && info->lpszText != nullptr) {
            CopyText(TextOf(hwnd, s.tools[static_cast<std::size_t>(index)]), info->lpszText, 80);
        }
        return index >= 0;
    default: return FALSE;
    }
}

// The W and A forms of the tool messages.
std::optional<UINT> WideForm(UINT message)
{
    switch (message) {
    case TTM_ADDTOOLA: return TTM_ADDTOOLW;
    case TTM_DELTOOLA: return TTM_DELTOOLW;
    case TTM_GETTOOLINFOA: return TTM_GETTOOLINFOW;
    case TTM_SETTOOLINFOA: return TTM_SETTOOLINFOW;
    case TTM_NEWTOOLRECTA: return TTM_NEWTOOLRECTW;
    case TTM_UPDATETIPTEXTA: return TTM_UPDATETIPTEXTW;
    case TTM_GETTEXTA: return TTM_GETTEXTW;
    default: return std::nullopt;
    }
}

LRESULT TooltipMessage(HWND hwnd, TooltipState& s, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The A messages are taken out first, as their records hold narrow text and need the other
    // instantiation of ToolMessage.
    if (const auto wide = WideForm(message)) {
        return ToolMessage(hwnd, s, *wide, reinterpret_cast<TTTOOLINFOA*>(lParam));
    }
    switch (message) {
    case TTM_ADDTOOLW:
    case TTM_DELTOOLW:
    case TTM_GETTOOLINFOW:
    case TTM_SETTOOLINFOW:
    case TTM_NEWTOOLRECTW:
    case TTM_UPDATETIPTEXTW:
    case TTM_GETTEXTW: return ToolMessage(hwnd, s, message, reinterpret_cast<TTTOOLINFOW*>(lParam));
    case TTM_ACTIVATE:
        s.active = wParam != 0;
        if (!s.active) Pop(hwnd, s);
        return 0;
    case TTM_SETDELAYTIME: {
        // The delay is the signed low word, in milliseconds. A negative value restores that
        // delay's default, and so does a word above 32767, which reads as negative.
        const int value = static_cast<short>(LOWORD(lParam));
        switch (wParam) {
        case TTDT_INITIAL: s.initial = value < 0 ? 500 : value; break;
        case TTDT_AUTOPOP: s.autopop = value < 0 ? 5000 : value; break;
        case TTDT_RESHOW: s.reshow = value < 0 ? 100 : value; break;
        default:
            // TTDT_AUTOMATIC: the others follow the initial delay.
            s.initial = value < 0 ? 500 : value;
            // An initial delay of 300 gives an auto-pop of 3000 and a reshow of 60.
            s.autopop = 10 * s.initial;
            s.reshow = s.initial / 5;
            break;
        }
        return 0;
    }
    case TTM_GETDELAYTIME:
        switch (wParam) {
        case TTDT_AUTOPOP: return s.autopop;
        case TTDT_RESHOW: return s.reshow;
        default: return s.initial;
        }
    case TTM_SETMAXTIPWIDTH: {
        const int old = s.maxWidth;
        s.maxWidth = static_cast<int>(lParam);
        return old;
    }
    case TTM_GETMAXTIPWIDTH: return s.maxWidth;
    case TTM_SETTIPBKCOLOR: s.background = static_cast<COLORREF>(wParam); return 0;
    case TTM_SETTIPTEXTCOLOR: s.foreground = static_cast<COLORREF>(wParam); return 0;
    case TTM_GETTIPBKCOLOR: return s.background != CLR_INVALID ? s.background : GetSysColor(COLOR_INFOBK);
    case TTM_GETTIPTEXTCOLOR: return s.foreground != CLR_INVALID ? s.foreground : GetSysColor(COLOR_INFOTEXT);
    case TTM_SETMARGIN:
        if (lParam != 0) s.margin = *reinterpret_cast<const RECT*>(lParam);
        return 0;
    case TTM_GETMARGIN:
        if (lParam != 0) *reinterpret_cast<RECT*>(lParam) = s.margin;
        return 0;
    case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(s.tools.size());
    case TTM_ENUMTOOLSW:
        if (wParam >= s.tools.size() || lParam == 0) return FALSE;
        FillInfo(s.tools[wParam], reinterpret_cast<TTTOOLINFOW*>(lParam));
        return TRUE;
    case TTM_ENUMTOOLSA:
        if (wParam >= s.tools.size() || lParam == 0) return FALSE;
        FillInfo(s.tools[wParam], reinterpret_cast<TTTOOLINFOA*>(lParam));
        return TRUE;
    case TTM_GETCURRENTTOOLW:
        // A tool still waiting for its delay is not reported. With a null lParam the caller just
        // learns whether a tip is up.
        if (s.current < 0 || !IsWindowVisible(hwnd)) return FALSE;
        if (lParam != 0) FillInfo(s.tools[static_cast<std::size_t>(s.current)], reinterpret_cast<TTTOOLINFOW*>(lParam));
        return TRUE;
    case TTM_HITTESTW: {
        auto* info = reinterpret_cast<TTHITTESTINFOW*>(lParam);
        if (info == nullptr) return FALSE;
        POINT screen = info->pt;
        ClientToScreen(info->hwnd, &screen);
        const int tool = ToolAt(s, info->hwnd, screen);
        if (tool < 0) return FALSE;
        // A cbSize of 0 says that the caller wants the hit result without the tool's record.
        if (info->ti.cbSize != 0) FillInfo(s.tools[static_cast<std::size_t>(tool)], &info->ti);
        return TRUE;
    }
    case TTM_RELAYEVENT: Relay(hwnd, s, reinterpret_cast<const MSG*>(lParam)); return 0;
    case TTM_POP: Pop(hwnd, s); return 0;
    case TTM_POPUP: {
        POINT p{};
        GetCursorPos(&p);
        // Shows at once, without the initial delay; with no tool under the pointer, Show gets -1
        // and returns.
        Show(hwnd, s, ToolAt(s, nullptr, p), POINT{p.x, p.y + kPointerGap});
        return 0;
    }
    case TTM_TRACKPOSITION:
        // Kept even while the tip is hidden, since the next TTM_TRACKACTIVATE shows it at this
        // place. The coordinates are signed, as a screen left of or above the main one has
        // negative positions.
        s.trackAt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (IsWindowVisible(hwnd)) {
            SetWindowPos(hwnd, nullptr, s.trackAt.x, s.trackAt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return 0;
    case TTM_TRACKACTIVATE: {
        const auto* info = reinterpret_cast<const TTTOOLINFOW*>(lParam);
        if (!wParam) {
            Pop(hwnd, s);
            return 0;
        }
        if (KnownSize(info)) Show(hwnd, s, Find(s, info->hwnd, info->uId), s.trackAt);
        return 0;
    }
    case TTM_UPDATE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TTM_WINDOWFROMPOINT: {
        const auto* p = reinterpret_cast<const POINT*>(lParam);
        return p != nullptr ? reinterpret_cast<LRESULT>(WindowFromPoint(*p)) : 0;
    }
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

LRESULT CALLBACK TooltipProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The last argument is true only for WM_NCCREATE. Messages that arrive when the window has no
    // state go to the default handling.
    const auto state = StateOf<TooltipState>(hwnd, &kKey, message == WM_NCCREATE);
    if (!state) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    TooltipState& s = *state;
    switch (message) {
    case WM_NCCREATE: {
        // The delays derive from the user's double-click time and replace the initialisers in
        // TooltipState: 500 ms gives 500, 5000 and 100.
        const UINT doubleClick = GetDoubleClickTime();
        s.initial = static_cast<int>(doubleClick);
        s.autopop = 10 * s.initial;
        s.reshow = s.initial / 5;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    // Lets mouse messages through to the window beneath, so a bubble that covers its own tool does
    // not cut off the mouse moves that keep it up.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_SETFONT:
        s.font = reinterpret_cast<HFONT>(wParam);
        if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s.font);
    // Paint fills the whole client area, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(hwnd, s); return 0;
    case WM_TIMER:
        if (wParam == kShowTimer) {
            POINT p{};
            GetCursorPos(&p);
            // The pointer may have moved away without a relayed message, so the tool is looked up
            // again and must still be the one the delay was started for.
            const int tool = ToolAt(s, nullptr, p);
            if (tool >= 0 && tool == s.current) Show(hwnd, s, tool, POINT{p.x, p.y + kPointerGap});
            else KillTimer(hwnd, kShowTimer);
        } else if (wParam == kPopTimer) {
            Pop(hwnd, s);
        }
        return 0;
    default: return TooltipMessage(hwnd, s, message, wParam, lParam);
    }
}

// The comma expression registers the class while static objects are initialised, before a window
// of it can be created; the constant itself carries no information.
[[maybe_unused]] const bool kRegistered = (RegisterControlClass(TOOLTIPS_CLASSW, TooltipProc, CS_DBLCLKS), true);

}  // namespace
}  // namespace wren::controls
