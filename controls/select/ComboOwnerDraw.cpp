/*
 * Draws the entries of owner-drawn combo boxes, with one remembered entry per combo in white and
 * the others in yellow. A parent window is subclassed so that its WM_DRAWITEM messages reach the
 * painting code, which looks up the remembered index by the combo's handle. While a
 * ComboListHookScope exists, a hook gives each newly created combo list the owner-draw style. All
 * state is per thread, so every call must be made on the thread that owns the windows.
 */
#include "controls/select/ComboOwnerDraw.h"

#include "controls/LibraryModule.h"
#include "platform/gdi/WinGdi.h"
#include "platform/threading/Thread.h"
#include "platform/windows/StandardControls.h"
#include "platform/windows/WindowMessages.h"

#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace wren::controls {
namespace {

constexpr COLORREF kSelectedEntryColour = RGB(255, 255, 255);
constexpr COLORREF kOtherEntryColour = RGB(255, 255, 0);
// Positions in the table are passed as SHORT. With at most 32767 entries the last position is
// 32766, which still fits.
constexpr std::size_t kMostRemembered = std::numeric_limits<SHORT>::max();
constexpr wchar_t kComboListClass[] = L"ComboLBox";

struct OwnerDrawState {
    // Combo handle and remembered index, in order of insertion and with one entry per handle.
    std::vector<std::pair<HWND, SHORT>> selected;
    // The procedure each subclassed parent had before; being in this map is what marks a parent as
    // installed.
    std::unordered_map<HWND, WNDPROC> previousParentProcs;
    HHOOK hook = nullptr;
    // Number of living hook scopes on this thread. The hook is set on the change from 0 to 1 and
    // removed on the change back to 0.
    int hookDepth = 0;
    // Carries the list's original procedure from the hook to ComboListWndProc, which puts it back
    // during WM_CREATE.
    WNDPROC previousListProc = nullptr;
};

OwnerDrawState& State()
{
    thread_local OwnerDrawState state;
    return state;
}

void PaintComboItem(const DRAWITEMSTRUCT& item)
{
    // A combo without an entry gives -1, which equals no index from 0 to 32767, so those rows take
    // the other colour.
    const SHORT remembered = GetComboSelectedIndex(item.hwndItem);
    RECT place = item.rcItem;
    // Windows sends an item of -1 when the combo has nothing to show, for instance when it is
    // empty. Then there is no text to fetch, but the focus rectangle below is still drawn.
    if (item.itemID != static_cast<UINT>(-1)) {
        const LRESULT length = SendMessageW(item.hwndItem, CB_GETLBTEXTLEN, item.itemID, 0);
        // One extra zero character leaves room for the terminator and ensures that the find below
        // succeeds. A length of 5 gives 6 characters, cut back to 5; an error length of -1 gives
        // one, cut back to an empty text.
        std::wstring text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
        if (length > 0) {
            SendMessageW(item.hwndItem, CB_GETLBTEXT, item.itemID, reinterpret_cast<LPARAM>(text.data()));
        }
        text.resize(text.find(L'\0'));
        const COLORREF colour =
            static_cast<SHORT>(item.itemID) == remembered ? kSelectedEntryColour : kOtherEntryColour;
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(item.hDC, &place, brush);
        DeleteObject(brush);
        // TextOutW fills the background of the characters with this colour, so it has to match the
        // brush.
        SetBkColor(item.hDC, colour);
        TextOutW(item.hDC, 1, place.top + 1, text.c_str(), static_cast<int>(text.size()));
    }
    if (item.itemState & ODS_FOCUS) DrawFocusRect(item.hDC, &place);
}

// Sits on a list window only for its WM_CREATE. It adds the style both to the creation data, which
// the original procedure is about to read, and to the window itself, then restores that procedure
// and forwards the message to it.
LRESULT CALLBACK ComboListWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    OwnerDrawState& state = State();
    WNDPROC previous = state.previousListProc;
    if (message == WM_CREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        create->style |= LBS_OWNERDRAWVARIABLE;
        SetWindowLongPtrW(hwnd, GWL_STYLE, static_cast<LONG_PTR>(create->style));
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    }
    return previous != nullptr ? CallWindowProcW(previous, hwnd, message, wParam, lParam)
                               : DefWindowProcW(hwnd, message, wParam, lParam);
}

// The hook runs before the window procedure gets the message, so a procedure swapped in here
// already receives this same WM_CREATE. Negative codes must be passed on untouched, as the hook
// contract requires.
LRESULT CALLBACK ComboListCreateHook(int code, WPARAM wParam, LPARAM lParam)
{
    OwnerDrawState& state = State();
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code >= 0 && call != nullptr && call->message == WM_CREATE) {
        wchar_t className[128] = {};
        const int length = GetClassNameW(call->hwnd, className, 128);
        if (std::wstring(className, static_cast<std::size_t>(length > 0 ? length : 0)) == kComboListClass) {
            state.previousListProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(call->hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ComboListWndProc)));
        }
    }
    return CallNextHookEx(state.hook, code, wParam, lParam);
}

}  // namespace

LRESULT CALLBACK ComboOwnerDrawWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    OwnerDrawState& state = State();
    const auto found = state.previousParentProcs.find(hwnd);
    // Copied out of the map now, because the removal on WM_NCDESTROY erases the entry while the
    // message still has to be forwarded.
    const WNDPROC previous = found != state.previousParentProcs.end() ? found->second : nullptr;
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item != nullptr && item->CtlType == ODT_COMBOBOX) {
            PaintComboItem(*item);
            return 0;
        }
    }
    // Windows can reuse a handle after its window is gone. A stale entry would make
    // InstallComboOwnerDraw refuse the new window.
    if (message == WM_NCDESTROY) RemoveComboOwnerDraw(hwnd);
    return previous != nullptr ? CallWindowProcW(previous, hwnd, message, wParam, lParam)
                               : DefWindowProcW(hwnd, message, wParam, lParam);
}

// Updates an existing entry even when the table is full; only a new combo is then ignored, and it
// reads back as -1.
void SetComboSelectedIndex(HWND hwnd, SHORT index)
{
    auto& table = State().selected;
    const SHORT position = FindComboEntry(hwnd);
    if (position >= 0) {
        table[static_cast<std::size_t>(position)].second = index;
    } else if (table.size() < kMostRemembered) {
        table.emplace_back(hwnd, index);
    }
}

SHORT FindComboEntry(HWND hwnd)
{
    const auto& table = State().selected;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].first == hwnd) return static_cast<SHORT>(i);
    }
    return -1;
}

SHORT GetComboSelectedIndex(HWND hwnd)
{
    const SHORT position = FindComboEntry(hwnd);
    return position >= 0 ? State().selected[static_cast<std::size_t>(position)].second : SHORT{-1};
}

// Erasing moves later entries down: after the first of three goes, position 2 becomes 1. Positions
// from FindComboEntry are therefore valid only until the next removal.
void ForgetComboEntry(HWND hwnd)
{
    const SHORT position = FindComboEntry(hwnd);
    if (position >= 0) State().selected.erase(State().selected.begin() + position);
}

bool InstallComboOwnerDraw(HWND parent)
{
    auto& procs = State().previousParentProcs;
    // A second installation would store ComboOwnerDrawWndProc as its own predecessor, and
    // forwarding would then call itself without end.
    if (parent == nullptr || procs.contains(parent)) return false;
    procs[parent] = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ComboOwnerDrawWndProc)));
    return true;
}

bool RemoveComboOwnerDraw(HWND parent)
{
    auto& procs = State().previousParentProcs;
    const auto found = procs.find(parent);
    if (found == procs.end()) return false;
    // The procedure is restored only on a window that still exists, but the entry is dropped in
    // both cases.
    if (IsWindow(parent)) SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(found->second));
    procs.erase(found);
    return true;
}

ComboListHookScope::ComboListHookScope()
{
    OwnerDrawState& state = State();
    // Nested scopes share one hook: depth 1 installs it, 2 only counts, and the inner destructor
    // leaves it in place for the outer one.
    if (state.hookDepth++ == 0) {
        state.hook =
            SetWindowsHookExW(WH_CALLWNDPROC, &ComboListCreateHook, ControlsLibraryInstance(), GetCurrentThreadId());
    }
}

ComboListHookScope::~ComboListHookScope()
{
    OwnerDrawState& state = State();
    // The depth falls even if the hook could not be set; the null check then skips the unhooking.
    // The scope must end on the thread where it began, since the count is per thread.
    if (--state.hookDepth == 0 && state.hook != nullptr) {
        UnhookWindowsHookEx(state.hook);
        state.hook = nullptr;
    }
}

bool ComboListHookScope::ActiveForTesting() { return State().hook != nullptr; }

std::size_t ComboEntryCountForTesting() { return State().selected.size(); }

// Clears the remembered indexes only; subclassed parents and a running hook stay as they are.
void ResetComboTableForTesting() { State().selected.clear(); }

}  // namespace wren::controls
