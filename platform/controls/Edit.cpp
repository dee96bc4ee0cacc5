// The "Edit" class: single-line and multi-line text (lines end at "\r\n"; without ES_AUTOHSCROLL a
// multi-line edit wraps its words at the right edge), alignment, scrolling (ES_AUTOHSCROLL,
// ES_AUTOVSCROLL and a vertical scroll bar), the selection by mouse and keys, one level of undo (a
// run of typed characters undoes at once, undo of an undo redoes), the clipboard, ES_NUMBER,
// ES_PASSWORD, ES_READONLY, ES_UPPERCASE and ES_LOWERCASE, and characters from an input method
// (WM_IME_CHAR). The parent hears EN_UPDATE then EN_CHANGE after every change of the text but a
// WM_SETTEXT to a multi-line edit, EN_MAXTEXT when the limit or the width refuses one, EN_SETFOCUS
// and EN_KILLFOCUS. In a dialog a multi-line edit leaves Tab, Escape and (without ES_WANTRETURN)
// Enter to the dialog manager; Ctrl+Tab types a tab.

#include "platform/controls/ControlSupport.h"

#include "platform/gdi/SystemLook.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <vector>

namespace wren::controls::edit {
namespace {

// Only the address matters: it is the key under which StateOf finds the EditState of a window.
const int kKey = 0;
// One below the largest int, so that text positions can be held in int throughout.
constexpr int kDefaultLimit = 0x7FFFFFFE;
constexpr int kMargin = 1;

// Ctrl with a letter arrives in WM_CHAR as the letter's place in the alphabet: A is 1, C is 3, V
// is 22 (0x16), X is 24 and Z is 26.
constexpr wchar_t kCtrlA = 0x01;
constexpr wchar_t kCtrlC = 0x03;
constexpr wchar_t kCtrlV = 0x16;
constexpr wchar_t kCtrlX = 0x18;
constexpr wchar_t kCtrlZ = 0x1A;

// Everything one edit window remembers. The text here is the master copy, and Changed hands a copy
// to the window. Positions count wchar_t units from 0 to text.size(), both included; anchor and
// caret must stay in that range, since the helpers use them as string indexes unchecked.
struct EditState : WindowExtension {
    // Null means the system font, chosen by FontOr. The control uses the font but never deletes
    // it.
    HFONT font = nullptr;
    std::wstring text;
    int anchor = 0;  // the end of the selection that stays
    int caret = 0;   // the end that moves
    int limit = kDefaultLimit;
    bool modified = false;
    bool canUndo = false;
    bool typing = false;  // a run of typed characters shares one undo step
    // The snapshot for undo: text, anchor and caret belong together and count only while canUndo
    // is set.
    std::wstring undoText;
    int undoAnchor = 0;
    int undoCaret = 0;
    // Zero shows the text itself.
    wchar_t password = 0;
    // An index into LineStarts, so it counts wrapped lines and not paragraphs.
    int firstLine = 0;
    // Pixels the text is shifted to the left; ScrollToCaret moves it, and only with
    // ES_AUTOHSCROLL.
    int xOffset = 0;
    int leftMargin = kMargin;
    int rightMargin = kMargin;
    // True from the button press until the capture is gone.
    bool selecting = false;
    bool scrollBar = false;  // WS_VSCROLL at creation
};

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }
bool Multiline(HWND hwnd) { return (StyleOf(hwnd) & ES_MULTILINE) != 0; }
// The anchor may lie behind the caret, so code that needs an ordered range asks SelStart and
// SelEnd.
int SelStart(const EditState& s) { return std::min(s.anchor, s.caret); }
int SelEnd(const EditState& s) { return std::max(s.anchor, s.caret); }

// What the control shows of a piece of text (the password character for every character).
std::wstring Shown(const EditState& s, int from, int to)
{
    // Needs 0 <= from <= to <= text.size(). Measuring goes through here as well as drawing, so a
    // click in a password field is matched against the widths of the password characters and not
    // of the hidden text.
    if (s.password != 0) {
        return std::wstring(static_cast<std::size_t>(to - from), s.password);
    }
    return s.text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

RECT FormatRect(HWND hwnd, const EditState& s)
{
    RECT r{};
    GetClientRect(hwnd, &r);
    r.left += s.leftMargin;
    // A control narrower than its margins gets an empty rectangle, never a negative width.
    r.right = std::max(r.left, r.right - s.rightMargin);
    return r;
}

// Whether a line break "\r\n" of a multi-line edit ends just before (or starts at) index.
bool BreakBefore(HWND hwnd, const EditState& s, int index)
{
    // In "ab\r\ncd" this holds for index 4 only. Caret moves and deletions use it to step over
    // both characters, so the caret does not stop between them.
    return Multiline(hwnd) && index >= 2 && s.text.compare(static_cast<std::size_t>(index) - 2, 2, L"\r\n") == 0;
}
bool BreakAt(HWND hwnd, const EditState& s, int index)
{
    // At the end of the text the compared piece is empty, which simply does not match.
    return Multiline(hwnd) && s.text.compare(static_cast<std::size_t>(index), 2, L"\r\n") == 0;
}

// Adds the starts of the wrapped lines of the text [from, end): a line ends after the last space
// that fits the width (the spaces stay at its end), or inside a word longer than the width.
void WrapLine(const EditState& s, const MeasureDc& dc, int from, int end, int width, std::vector<int>& starts)
{
    // Example with characters one unit wide and a width of 6: in "one two three" the first pass
    // fits "one tw", goes back to the start of "two" and adds 4. The second fits "two th" and adds
    // 8. "three" then fits and the loop ends, leaving lines at 0, 4 and 8.
    while (from < end && dc.Width(Shown(s, from, end)) > width) {
        // This minimum also guarantees progress: with a width of 0 the loop would otherwise never
        // end.
        int fit = from + 1;  // at least one character a line
        while (fit < end && dc.Width(Shown(s, from, fit + 1)) <= width) ++fit;
        // Spaces behind the last fitting character stay on this line even when they stick out, so
        // the next line starts with a word.
        int next = fit;
        while (next < end && s.text[static_cast<std::size_t>(next)] == L' ') ++next;
        // No space follows, so the break fell inside a word. Go back to the start of that word; if
        // it is the first thing on the line there is nowhere to go back to, and next stays at fit,
        // splitting the word.
        if (next == fit) {
            int word = fit;
            while (word > from && s.text[static_cast<std::size_t>(word) - 1] != L' ') --word;
            if (word > from) next = word;
        }
        // Only trailing spaces overflowed. Adding a start here would make an empty line at the
        // end.
        if (next >= end) {
            return;
        }
        starts.push_back(next);
        from = next;
    }
}

// The starts of the lines of the text: a multi-line edit breaks at "\r\n" and, without
// ES_AUTOHSCROLL, wraps at its right edge.
std::vector<int> LineStarts(HWND hwnd, const EditState& s)
{
    std::vector<int> starts{0};
    if (!Multiline(hwnd)) {
        return starts;
    }
    const bool wrap = !(StyleOf(hwnd) & ES_AUTOHSCROLL);
    const RECT r = FormatRect(hwnd, s);
    const MeasureDc dc(s.font);
    const int size = static_cast<int>(s.text.size());
    // One round for each paragraph. WrapLine adds the starts inside it, then the start behind its
    // break is added, which keeps the list ascending as LineOf requires. "ab\r\n" gives 0 and 4: a
    // break at the end opens an empty last line.
    for (int start = 0;;) {
        const std::size_t br = s.text.find(L"\r\n", static_cast<std::size_t>(start));
        const int end = br == std::wstring::npos ? size : static_cast<int>(br);
        if (wrap) {
            WrapLine(s, dc, start, end, r.right - r.left, starts);
        }
        if (br == std::wstring::npos) {
            break;
        }
        start = end + 2;
        starts.push_back(start);
    }
    return starts;
}

int LineOf(const std::vector<int>& starts, int index)
{
    const auto it = std::upper_bound(starts.begin(), starts.end(), index);
    return static_cast<int>(it - starts.begin()) - 1;
}

// The end of a line: before its "\r\n", or where the next wrapped line starts.
int LineEnd(const EditState& s, const std::vector<int>& starts, int line)
{
    if (line + 1 >= static_cast<int>(starts.size())) {
        return static_cast<int>(s.text.size());
    }
    // A wrapped line has no break to leave out, so its end equals the next start and its trailing
    // spaces count as part of it.
    const int next = starts[static_cast<std::size_t>(line) + 1];
    return next >= 2 && s.text.compare(static_cast<std::size_t>(next) - 2, 2, L"\r\n") == 0 ? next - 2 : next;
}

int LineHeight(const EditState& s) { return FontCell(s.font).cy; }

int VisibleLines(HWND hwnd, const EditState& s)
{
    const RECT r = FormatRect(hwnd, s);
    // At least 1, even for a control lower than one line, so that paging and scrolling always have
    // a step.
    return std::max(1, static_cast<int>((r.bottom - r.top) / std::max(1, LineHeight(s))));
}

// Where line `line` starts on the x axis (alignment, horizontal scroll).
int LineX(HWND hwnd, const EditState& s, const MeasureDc& dc, int from, int to)
{
    const RECT r = FormatRect(hwnd, s);
    const DWORD align = StyleOf(hwnd) & (ES_CENTER | ES_RIGHT);
    const int width = dc.Width(Shown(s, from, to));
    if (align == ES_RIGHT) {
        return std::max(r.left, r.right - width) - s.xOffset;
    }
    if (align == ES_CENTER) {
        return std::max(r.left, (r.left + r.right - width) / 2) - s.xOffset;
    }
    return r.left - s.xOffset;
}

// Client coordinates of the left edge of a character, or of the end of the text when index is its
// size. Lines scrolled out above get a y above the rectangle, and x can lie outside it too;
// ScrollToCaret uses that to see how far to scroll.
POINT PosFromChar(HWND hwnd, const EditState& s, int index)
{
    const auto starts = LineStarts(hwnd, s);
    const int line = LineOf(starts, index);
    const int start = starts[static_cast<std::size_t>(line)];
    const MeasureDc dc(s.font);
    const int x = LineX(hwnd, s, dc, start, LineEnd(s, starts, line)) + dc.Width(Shown(s, start, index));
    const RECT r = FormatRect(hwnd, s);
    return POINT{x, r.top + (line - s.firstLine) * LineHeight(s)};
}

// The reverse of PosFromChar, accepting points outside the control: lines are clamped to the first
// and last of the text, which lets a drag beyond the edge select lines out of view.
int CharFromPos(HWND hwnd, const EditState& s, POINT p)
{
    const auto starts = LineStarts(hwnd, s);
    const RECT r = FormatRect(hwnd, s);
    const int line =
        std::clamp(s.firstLine + (p.y - r.top) / std::max(1, LineHeight(s)), 0, static_cast<int>(starts.size()) - 1);
    const int start = starts[static_cast<std::size_t>(line)];
    const int end = LineEnd(s, starts, line);
    const MeasureDc dc(s.font);
    const int x0 = LineX(hwnd, s, dc, start, end);
    for (int i = start; i < end; ++i) {
        const int left = x0 + dc.Width(Shown(s, start, i));
        const int right = x0 + dc.Width(Shown(s, start, i + 1));
        // The middle of a character decides on which side the caret lands. For a character from 10
        // to 17 the limit is 14: x 13 gives the position before it, x 14 moves on to the next.
        if (p.x < (left + right + 1) / 2) {
            return i;
        }
    }
    // Right of the last character, or on an empty line: the end before any "\r\n".
    return end;
}

void UpdateScrollBar(HWND hwnd, const EditState& s)
{
    if (!Multiline(hwnd) || !s.scrollBar) {
        return;
    }
    // SIF_DISABLENOSCROLL keeps the bar in place, greyed, when all lines fit, so the text width
    // does not jump.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, 0, 0, 0, 0};
    // Together with the page this makes lines - page the last position, the same bound VScroll
    // uses: 10 lines with 4 visible give nMax 9 and a last position of 6.
    si.nMax = static_cast<int>(LineStarts(hwnd, s).size()) - 1;
    si.nPage = static_cast<UINT>(VisibleLines(hwnd, s));
    si.nPos = s.firstLine;
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

// Scrolls so that the caret shows.
void ScrollToCaret(HWND hwnd, EditState& s)
{
    const DWORD style = StyleOf(hwnd);
    const auto starts = LineStarts(hwnd, s);
    const int line = LineOf(starts, s.caret);
    const int visible = VisibleLines(hwnd, s);
    if (Multiline(hwnd)) {
        if (line < s.firstLine) {
            s.firstLine = line;
        } else if (line >= s.firstLine + visible) {
            s.firstLine = line - visible + 1;
        }
    }
    // Moves a quarter of the width further than needed, so typing at the edge does not scroll on
    // every character. With a rectangle from 1 to 101 and the caret at 110, xOffset grows by 110 -
    // 101 + 1 + 25 = 35 and the caret lands at 75.
    if (style & ES_AUTOHSCROLL) {
        const RECT r = FormatRect(hwnd, s);
        const POINT p = PosFromChar(hwnd, s, s.caret);
        const int width = r.right - r.left;
        if (p.x < r.left) {
            s.xOffset = std::max(0, s.xOffset - (r.left - p.x) - width / 4);
        } else if (p.x >= r.right) {
            s.xOffset += p.x - r.right + 1 + width / 4;
        }
    }
    UpdateScrollBar(hwnd, s);
}

// The common last step after the text changes; s.text, anchor and caret must already be final,
// because scrolling reads them and the parent may query the control from within the notifications.
void Changed(HWND hwnd, EditState& s, bool notify)
{
    // Nothing here answers WM_GETTEXT, so it falls to DefWindowProc, which reads the window's own
    // text; without this copy it would return the old one. Sending WM_SETTEXT to the control
    // instead would run its own handler and reset caret and undo.
    DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.text.c_str()));
    ScrollToCaret(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
    if (notify) {
        NotifyCommand(hwnd, EN_UPDATE);
        NotifyCommand(hwnd, EN_CHANGE);
    }
}

// Clamps both ends, so callers may pass positions out of range. The anchor may be larger than the
// caret, as when selecting backwards.
void SetSelection(HWND hwnd, EditState& s, int anchor, int caret)
{
    const int size = static_cast<int>(s.text.size());
    anchor = std::clamp(anchor, 0, size);
    caret = std::clamp(caret, 0, size);
    if (anchor != s.anchor || caret != s.caret) {
        s.anchor = anchor;
        s.caret = caret;
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    // Moving the caret ends the run of typing: the next character starts a new undo step.
    s.typing = false;
    ScrollToCaret(hwnd, s);
}

// Must run before the text or selection is touched. There is one level, so a new snapshot replaces
// the last.
void SaveUndo(EditState& s)
{
    s.undoText = s.text;
    s.undoAnchor = s.anchor;
    s.undoCaret = s.caret;
    s.canUndo = true;
}

// Replaces the selection with text (filtered as the style asks); false when nothing could change.
bool Replace(HWND hwnd, EditState& s, std::wstring text, bool canUndo, bool typed)
{
    const DWORD style = StyleOf(hwnd);
    if (style & ES_UPPERCASE) {
        std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towupper(c); });
    } else if (style & ES_LOWERCASE) {
        std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    }
    // A pasted "one\r\ntwo" puts just "one" into a single-line edit.
    if (!Multiline(hwnd)) {
        // One line: the text up to its first line break.
        const std::size_t br = text.find_first_of(L"\r\n");
        if (br != std::wstring::npos) {
            text.resize(br);
        }
    }
    const int start = SelStart(s);
    const int end = SelEnd(s);
    // The selected characters are about to go, so they count as free. With limit 10, 8 characters
    // and 3 selected there is room for 5; pasting 7 inserts 5 and reports EN_MAXTEXT.
    const int room = s.limit - (static_cast<int>(s.text.size()) - (end - start));
    bool refused = false;
    if (static_cast<int>(text.size()) > room) {
        // The room can be negative, since WM_SETTEXT may store more than the limit or the limit
        // may be lowered later.
        text.resize(static_cast<std::size_t>(std::max(room, 0)));
        refused = true;
    }
    // Built aside, so that a refusal below leaves text, selection and undo as they were.
    std::wstring next = s.text;
    next.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), text);
    if (!Multiline(hwnd) && !(style & ES_AUTOHSCROLL)) {
        // Without horizontal scrolling the text must fit the control.
        EditState probe;
        probe.font = s.font;
        probe.password = s.password;
        probe.text = next;
        const RECT r = FormatRect(hwnd, s);
        // Only a growing text is refused; one already too wide can still be shortened.
        if (MeasureDc(s.font).Width(Shown(probe, 0, static_cast<int>(next.size()))) > r.right - r.left &&
            next.size() > s.text.size()) {
            NotifyCommand(hwnd, EN_MAXTEXT);
            return false;
        }
    }
    if (refused) {
        NotifyCommand(hwnd, EN_MAXTEXT);
    }
    // With a selection the call goes on even if the text comes out the same, since the selection
    // still has to collapse behind the inserted text.
    if (next == s.text && start == end) {
        return false;
    }
    // Later characters of a run keep the snapshot taken before its first. Typing "abc" after "x"
    // saves "x" once, so one undo removes all three.
    if (canUndo && !(typed && s.typing)) {
        SaveUndo(s);
    }
    s.text = std::move(next);
    s.anchor = s.caret = start + static_cast<int>(text.size());
    s.modified = true;
    Changed(hwnd, s, true);
    s.typing = typed;
    return true;
}

// Swaps the present with the snapshot, and canUndo stays set, so the next call swaps them back.
// Text and both positions move together, which keeps the positions valid for their text.
void Undo(HWND hwnd, EditState& s)
{
    if (!s.canUndo) {
        return;
    }
    std::swap(s.text, s.undoText);
    std::swap(s.anchor, s.undoAnchor);
    std::swap(s.caret, s.undoCaret);
    s.typing = false;
    s.modified = true;
    Changed(hwnd, s, true);
}

void Copy(HWND hwnd, const EditState& s)
{
    // The clipboard is opened last, after the checks, so an early return never leaves it open.
    // Password text is not copied.
    if (SelStart(s) == SelEnd(s) || s.password != 0 || !OpenClipboard(hwnd)) {
        return;
    }
    EmptyClipboard();
    const std::wstring selected =
        s.text.substr(static_cast<std::size_t>(SelStart(s)), static_cast<std::size_t>(SelEnd(s) - SelStart(s)));
    // The clipboard wants movable global memory with a terminator, hence the extra character.
    HANDLE memory = GlobalAlloc(GMEM_MOVEABLE, (selected.size() + 1) * sizeof(wchar_t));
    if (auto* buffer = static_cast<wchar_t*>(GlobalLock(memory))) {
        std::memcpy(buffer, selected.c_str(), (selected.size() + 1) * sizeof(wchar_t));
        GlobalUnlock(memory);
        // Unlocked first, then handed over: from here the memory belongs to the clipboard, so it
        // is not freed.
        SetClipboardData(CF_UNICODETEXT, memory);
    }
    CloseClipboard();
}

void Paste(HWND hwnd, EditState& s)
{
    if ((StyleOf(hwnd) & ES_READONLY) || !OpenClipboard(hwnd)) {
        return;
    }
    std::wstring text;
    if (HANDLE memory = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* buffer = static_cast<const wchar_t*>(GlobalLock(memory))) {
            // The handle stays the clipboard's, so its text is copied out before closing.
            text = buffer;
            GlobalUnlock(memory);
        }
    }
    // Closed before Replace, whose notifications run code of the parent that may want the
    // clipboard itself.
    CloseClipboard();
    // With no text on the clipboard the selection stays, where Replace with an empty text would
    // delete it. ES_NUMBER is checked only in Character and does not filter pasted text.
    if (!text.empty()) {
        s.typing = false;
        Replace(hwnd, s, text, true, false);
    }
}

// Takes characters already translated from keys. Commands come first, because Ctrl+A and Ctrl+C
// must work in a read-only edit too; the checks that follow apply to editing.
void Character(HWND hwnd, EditState& s, wchar_t c)
{
    const DWORD style = StyleOf(hwnd);
    switch (c) {
    case kCtrlA: SetSelection(hwnd, s, 0, static_cast<int>(s.text.size())); return;
    case kCtrlC: Copy(hwnd, s); return;
    case kCtrlX:
        if (!(style & ES_READONLY)) SendMessageW(hwnd, WM_CUT, 0, 0);
        return;
    // Sent as a message instead of calling Paste, so a procedure that subclasses the control sees
    // it, as with cut and undo.
    case kCtrlV: SendMessageW(hwnd, WM_PASTE, 0, 0); return;
    case kCtrlZ: SendMessageW(hwnd, WM_UNDO, 0, 0); return;
    default: break;
    }
    if (style & ES_READONLY) {
        return;
    }
    if (c == VK_BACK) {
        if (SelStart(s) == SelEnd(s)) {
            if (s.caret == 0) return;
            // Deleting is replacing a selection with nothing, so without one the anchor is moved
            // back over one character, or over a whole break: behind "ab\r\n" it goes from 4 to 2.
            s.anchor = BreakBefore(hwnd, s, s.caret) ? s.caret - 2 : s.caret - 1;
        }
        s.typing = false;
        Replace(hwnd, s, L"", true, false);
        return;
    }
    // Either character enters the full pair, since "\r\n" is the only break LineStarts knows. A
    // single-line edit ignores it.
    if (c == L'\r' || c == L'\n') {
        if (Multiline(hwnd)) {
            s.typing = false;
            Replace(hwnd, s, L"\r\n", true, false);
        }
        return;
    }
    if (c < L' ' && c != L'\t') {
        return;
    }
    if ((style & ES_NUMBER) && !(c >= L'0' && c <= L'9')) {
        MessageBeep(0);
        return;
    }
    // Marked as typed, which lets it join the current undo run.
    Replace(hwnd, s, std::wstring(1, c), true, true);
}

// Returns true when the key is dealt with, false to pass it to DefWindowProc. The movement keys
// only compute a new caret and leave the switch for the shared SetSelection at the end; the
// editing keys return on their own.
bool KeyDown(HWND hwnd, EditState& s, WPARAM key)
{
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    const auto starts = LineStarts(hwnd, s);
    const int line = LineOf(starts, s.caret);
    const int size = static_cast<int>(s.text.size());
    int caret = s.caret;
    switch (key) {
    case VK_LEFT:
        // Without Shift, an existing selection collapses to its left end and the caret moves no
        // further; VK_RIGHT does the same at the right end.
        if (!shift && SelStart(s) != SelEnd(s)) {
            caret = SelStart(s);
        } else if (caret > 0) {
            caret -= BreakBefore(hwnd, s, caret) ? 2 : 1;
        }
        break;
    case VK_RIGHT:
        if (!shift && SelStart(s) != SelEnd(s)) {
            caret = SelEnd(s);
        } else if (caret < size) {
            caret += BreakAt(hwnd, s, caret) ? 2 : 1;
        }
        break;
    case VK_HOME: caret = control ? 0 : starts[static_cast<std::size_t>(line)]; break;
    case VK_END: caret = control ? size : LineEnd(s, starts, line); break;
    case VK_UP:
    case VK_DOWN: {
        if (!Multiline(hwnd)) {
            return false;
        }
        POINT p = PosFromChar(hwnd, s, caret);
        p.y += (key == VK_UP ? -1 : 1) * LineHeight(s) + LineHeight(s) / 2;
        const int target = line + (key == VK_UP ? -1 : 1);
        // On the first or last line the key is used up and the caret stays.
        if (target < 0 || target >= static_cast<int>(starts.size())) return true;
        // The target line is scrolled into view first, because the y computed below depends on
        // firstLine.
        if (target < s.firstLine) s.firstLine = target;
        if (target >= s.firstLine + VisibleLines(hwnd, s)) s.firstLine = target - VisibleLines(hwnd, s) + 1;
        // Keeps the caret's present x and looks up the character under it on the target line. No
        // column is remembered, so passing through a short line leaves the caret at the shorter x.
        p = PosFromChar(hwnd, s, s.caret);
        // Half a line down aims at the middle of the row. With top 0, height 16, firstLine 2 and
        // target 4 this is 40, and CharFromPos gets 2 + 40 / 16 = 4 back.
        p.y = FormatRect(hwnd, s).top + (target - s.firstLine) * LineHeight(s) + LineHeight(s) / 2;
        caret = CharFromPos(hwnd, s, p);
        break;
    }
    case VK_DELETE:
        if (StyleOf(hwnd) & ES_READONLY) return true;
        if (shift) {
            SendMessageW(hwnd, WM_CUT, 0, 0);
            return true;
        }
        if (SelStart(s) == SelEnd(s)) {
            if (caret >= size) return true;
            // The anchor goes forward over the character or break to delete, the mirror image of
            // backspace.
            s.anchor = caret + (BreakAt(hwnd, s, caret) ? 2 : 1);
        }
        s.typing = false;
        Replace(hwnd, s, L"", true, false);
        return true;
    case VK_TAB:
        // Ctrl+Tab gives no character; in a multi-line edit it is how a dialog's user types a tab.
        if (!control || !Multiline(hwnd) || (StyleOf(hwnd) & ES_READONLY)) return false;
        Replace(hwnd, s, L"\t", true, true);
        return true;
    case VK_INSERT:
        if (control) Copy(hwnd, s);
        if (shift) SendMessageW(hwnd, WM_PASTE, 0, 0);
        return true;
    default: return false;
    }
    // Shift keeps the anchor and so extends the selection; otherwise both ends meet at the new
    // caret.
    SetSelection(hwnd, s, shift ? s.anchor : caret, caret);
    return true;
}

// What the dialog manager leaves to the edit: a multi-line edit takes every key but Tab (Ctrl+Tab
// it takes), Escape, and Enter unless ES_WANTRETURN.
LRESULT DialogCode(HWND hwnd, const MSG* msg)
{
    // DLGC_HASSETSEL lets the dialog manager select the whole text when the focus arrives by Tab.
    const LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    if (!Multiline(hwnd)) {
        return code;
    }
    // Asked in general, without a particular key, the answer is that it wants them all; the
    // exceptions are made key by key below.
    if (msg == nullptr || (msg->message != WM_KEYDOWN && msg->message != WM_CHAR)) {
        return code | DLGC_WANTALLKEYS;
    }
    // The same key is asked about twice, as a virtual key in WM_KEYDOWN and as a character in
    // WM_CHAR, and both need the same answer. Returning the plain code leaves the key to the
    // dialog manager.
    const bool isKey = msg->message == WM_KEYDOWN;
    const WPARAM key = msg->wParam;
    if (key == (isKey ? VK_TAB : L'\t')) {
        return GetKeyState(VK_CONTROL) < 0 ? code | DLGC_WANTTAB | DLGC_WANTALLKEYS : code;
    }
    if (key == (isKey ? VK_RETURN : L'\r')) {
        return (StyleOf(hwnd) & ES_WANTRETURN) ? code | DLGC_WANTALLKEYS : code;
    }
    if (key == (isKey ? VK_ESCAPE : 27)) {
        return code;
    }
    return code | DLGC_WANTALLKEYS;
}

// Grows outwards from at while letters or digits continue. In "foo bar" position 5 selects 4 to 7,
// and position 3, just behind "foo", selects 0 to 3. Between two other characters the selection is
// empty.
void SelectWord(HWND hwnd, EditState& s, int at)
{
    auto isWord = [&](int i) {
        return i >= 0 && i < static_cast<int>(s.text.size()) && std::iswalnum(s.text[static_cast<std::size_t>(i)]);
    };
    int start = at;
    int end = at;
    while (isWord(start - 1)) --start;
    while (isWord(end)) ++end;
    SetSelection(hwnd, s, start, end);
}

// Repaints the whole client area from the state: background, visible lines, selection over them,
// then the caret.
void Paint(HWND hwnd, const EditState& s)
{
    PaintScope paint(hwnd, s.font);
    HDC hdc = paint.Dc();
    if (hdc == nullptr) {
        return;
    }
    const DWORD style = StyleOf(hwnd);
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    RECT client{};
    GetClientRect(hwnd, &client);
    // Disabled and read-only edits ask for the colours of static text.
    const UINT colour = (!enabled || (style & ES_READONLY)) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    HBRUSH background = SendControlColor(hwnd, hdc, colour);
    FillRect(hdc, &client, background);
    // Read after SendControlColor was given the DC, so a text colour set there is respected.
    const COLORREF textColour = enabled ? GetTextColor(hdc) : GetSysColor(COLOR_GRAYTEXT);
    const bool focused = GetFocus() == hwnd;
    const bool showSelection = focused || (style & ES_NOHIDESEL);
    const RECT r = FormatRect(hwnd, s);
    const int height = LineHeight(s);
    const auto starts = LineStarts(hwnd, s);
    const MeasureDc measure(s.font);
    SetBkMode(hdc, TRANSPARENT);
    // Set after the fill, so the margins get the background but no text scrolled sideways.
    IntersectClipRect(hdc, r.left, r.top, r.right, r.bottom);
    for (int line = s.firstLine; line < static_cast<int>(starts.size()); ++line) {
        const int y = r.top + (line - s.firstLine) * height;
        if (y >= r.bottom) {
            break;
        }
        const int start = starts[static_cast<std::size_t>(line)];
        const int end = LineEnd(s, starts, line);
        const int x = LineX(hwnd, s, measure, start, end);
        const std::wstring shown = Shown(s, start, end);
        SetTextColor(hdc, textColour);
        TextOutW(hdc, x, y, shown.c_str(), static_cast<int>(shown.size()));
        // Cuts the selection down to this line. With 3 to 8 selected, a line from 4 to 6 gives
        // just 4 to 6, and a line outside the selection gives from equal to to.
        const int from = std::clamp(SelStart(s), start, end);
        const int to = std::clamp(SelEnd(s), start, end);
        if (showSelection && from < to) {
            // The selected part is drawn a second time over its band, at the offset measured from
            // the start of the line.
            const std::wstring selected = Shown(s, from, to);
            const int left = x + measure.Width(Shown(s, start, from));
            RECT band{left, y, left + measure.Width(selected), y + height};
            FillRect(hdc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            TextOutW(hdc, left, y, selected.c_str(), static_cast<int>(selected.size()));
        }
    }
    // The caret is a bar one pixel wide painted here, not a system caret, so moving it or changing
    // the focus needs a repaint.
    if (focused) {
        const POINT p = PosFromChar(hwnd, s, s.caret);
        RECT caret{p.x, p.y, p.x + 1, p.y + height};
        FillRect(hdc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
    }
}

void VScroll(HWND hwnd, EditState& s, WORD code, int thumb)
{
    const int lines = static_cast<int>(LineStarts(hwnd, s).size());
    const int page = VisibleLines(hwnd, s);
    const int first = ScrolledTop(code, thumb, s.firstLine, page, lines);
    // The last line stops at the bottom: with 10 lines and a page of 4, SB_BOTTOM asks for 10 and
    // gets 6. If all lines fit, the result is 0.
    const int clamped = std::clamp(first, 0, std::max(0, lines - page));
    // The parent hears EN_VSCROLL only when the view really moved. The caret stays where it is in
    // the text and may leave the view.
    if (clamped != s.firstLine) {
        s.firstLine = clamped;
        UpdateScrollBar(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
        NotifyCommand(hwnd, EN_VSCROLL);
    }
}

LRESULT GetLine(HWND hwnd, const EditState& s, int line, LPWSTR buffer)
{
    const auto starts = LineStarts(hwnd, s);
    if (buffer == nullptr || line < 0 || line >= static_cast<int>(starts.size())) {
        return 0;
    }
    // The first WORD of the buffer holds its size; the line is copied without terminator.
    const int size = static_cast<int>(static_cast<WORD>(buffer[0]));
    const int start = starts[static_cast<std::size_t>(line)];
    // The size was read above before the copy overwrites it; a longer line is cut to that size.
    const int count = std::min(size, LineEnd(s, starts, line) - start);
    s.text.copy(buffer, static_cast<std::size_t>(count), static_cast<std::size_t>(start));
    return count;
}

// The EM_ messages, plus everything EditProc does not handle itself. Line numbers in and out are
// those of LineStarts, so they count wrapped lines.
LRESULT EditMessage(HWND hwnd, EditState& s, UINT message, WPARAM wParam, LPARAM lParam)
{
    const int size = static_cast<int>(s.text.size());
    switch (message) {
    case EM_GETSEL:
        if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(SelStart(s));
        if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(SelEnd(s));
        // The packed result caps each position at 65535, while the pointers get the full values.
        return MAKELONG(std::min(SelStart(s), 0xFFFF), std::min(SelEnd(s), 0xFFFF));
    case EM_SETSEL: {
        // Start becomes the anchor and end the caret. The pair 0 and -1 selects everything; a
        // start of -1 drops the selection where the caret is.
        const int start = static_cast<int>(wParam);
        const int end = static_cast<int>(lParam);
        if (start == -1) {
            SetSelection(hwnd, s, s.caret, s.caret);
        } else {
            SetSelection(hwnd, s, start, end < 0 ? size : end);
        }
        return 0;
    }
    case EM_REPLACESEL:
        s.typing = false;
        Replace(hwnd, s, lParam != 0 ? reinterpret_cast<LPCWSTR>(lParam) : L"", wParam != 0, false);
        return 0;
    case EM_CANUNDO: return s.canUndo;
    case EM_UNDO:
    // Still true after an undo, since the next one redoes; false if there was nothing to undo.
    case WM_UNDO: Undo(hwnd, s); return s.canUndo;
    case EM_EMPTYUNDOBUFFER:
        s.canUndo = false;
        s.typing = false;
        return 0;
    case EM_GETMODIFY: return s.modified;
    case EM_SETMODIFY: s.modified = wParam != 0; return 0;
    case EM_LIMITTEXT:
        // Zero restores the default. Existing text is not shortened.
        s.limit = wParam == 0 ? kDefaultLimit : static_cast<int>(std::min<WPARAM>(wParam, kDefaultLimit));
        return 0;
    case EM_GETLIMITTEXT: return s.limit;
    case EM_SETREADONLY: {
        const DWORD style = StyleOf(hwnd);
        // Read-only lives in the window style alone, so the handlers that read the style follow at
        // once.
        SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(wParam ? (style | ES_READONLY) : (style & ~ES_READONLY)));
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case EM_SETPASSWORDCHAR:
        s.password = static_cast<wchar_t>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case EM_GETPASSWORDCHAR: return s.password;
    case EM_GETLINECOUNT: return static_cast<LRESULT>(LineStarts(hwnd, s).size());
    case EM_LINEINDEX: {
        const auto starts = LineStarts(hwnd, s);
        // A line of -1 means the one with the caret; other lines that do not exist give -1 back.
        const int line = static_cast<int>(wParam) == -1 ? LineOf(starts, s.caret) : static_cast<int>(wParam);
        return line >= 0 && line < static_cast<int>(starts.size()) ? starts[static_cast<std::size_t>(line)] : -1;
    }
    case EM_LINEFROMCHAR: {
        const int index = static_cast<int>(wParam) == -1 ? s.caret : std::clamp(static_cast<int>(wParam), 0, size);
        return LineOf(LineStarts(hwnd, s), index);
    }
    case EM_LINELENGTH: {
        const auto starts = LineStarts(hwnd, s);
        // The argument is a character position and not a line number; the length is that of the
        // line containing it.
        const int index = static_cast<int>(wParam) == -1 ? s.caret : std::clamp(static_cast<int>(wParam), 0, size);
        const int line = LineOf(starts, index);
        return LineEnd(s, starts, line) - starts[static_cast<std::size_t>(line)];
    }
    case EM_GETLINE: return GetLine(hwnd, s, static_cast<int>(wParam), reinterpret_cast<LPWSTR>(lParam));
    case EM_GETFIRSTVISIBLELINE: return Multiline(hwnd) ? s.firstLine : 0;
    case EM_LINESCROLL:
        if (!Multiline(hwnd)) return FALSE;
        // The relative distance becomes an absolute position, which VScroll then clamps. Only the
        // vertical distance in lParam is used.
        VScroll(hwnd, s, SB_THUMBPOSITION, s.firstLine + static_cast<int>(lParam));
        return TRUE;
    case EM_SCROLL: VScroll(hwnd, s, LOWORD(wParam), 0); return TRUE;
    case EM_SCROLLCARET:
        ScrollToCaret(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case EM_SETMARGINS:
        if (wParam & EC_LEFTMARGIN) s.leftMargin = LOWORD(lParam) == EC_USEFONTINFO ? kMargin : LOWORD(lParam);
        if (wParam & EC_RIGHTMARGIN) s.rightMargin = HIWORD(lParam) == EC_USEFONTINFO ? kMargin : HIWORD(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case EM_GETMARGINS: return MAKELONG(s.leftMargin, s.rightMargin);
    case EM_GETRECT:
        if (lParam != 0) *reinterpret_cast<RECT*>(lParam) = FormatRect(hwnd, s);
        return 0;
    case EM_POSFROMCHAR: {
        // The position just behind the last character is still valid.
        if (static_cast<int>(wParam) > size) return -1;
        const POINT p = PosFromChar(hwnd, s, static_cast<int>(wParam));
        return MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
    }
    case EM_CHARFROMPOS: {
        const int index = CharFromPos(hwnd, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        // Position in the low word, line in the high word.
        return MAKELONG(static_cast<WORD>(index), static_cast<WORD>(LineOf(LineStarts(hwnd, s), index)));
    }
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// The text it holds (a password by its length only), and whether it takes text.
void Describe(HWND hwnd, const EditState& s, WindowDescription& description)
{
    // Tells the number of characters of a password, so the text itself never reaches the
    // description.
    const std::wstring text = s.password != 0 ? std::to_wstring(s.text.size()) + L" characters hidden" : s.text;
    const bool readOnly = (StyleOf(hwnd) & ES_READONLY) != 0;
    description.text = JoinDescription({text, L"edit", readOnly ? L"read-only" : L"", DisabledState(hwnd)});
    description.listed = true;
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The state is made at WM_NCCREATE and only looked up afterwards. Holding the shared pointer
    // for the whole call keeps s valid even if the parent destroys the window during a
    // notification.
    const auto state = StateOf<EditState>(hwnd, &kKey, message == WM_NCCREATE);
    if (!state) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    EditState& s = *state;
    switch (message) {
    case WM_GETDESCRIPTION: Describe(hwnd, s, *reinterpret_cast<WindowDescription*>(lParam)); return 0;
    case WM_NCCREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // The name may be a resource number in place of a pointer, which must not be read as text.
        if (create->lpszName != nullptr && !IS_INTRESOURCE(create->lpszName)) {
            s.text = create->lpszName;
        }
        s.scrollBar = (create->style & WS_VSCROLL) != 0;
        if (create->style & ES_PASSWORD) {
            s.password = L'*';
        }
        // DefWindowProc still has to see the message: its result lets creation go on.
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    case WM_GETDLGCODE: return DialogCode(hwnd, reinterpret_cast<const MSG*>(lParam));
    case WM_SETTEXT:
        // The limit bounds what the user enters, not a text set.
        s.text = lParam != 0 ? reinterpret_cast<LPCWSTR>(lParam) : L"";
        // Positions are reset before Changed, which scrolls to the caret and would index the new,
        // perhaps shorter, text with the old one. The undo snapshot belongs to the replaced text
        // and is dropped.
        s.anchor = s.caret = 0;
        s.firstLine = 0;
        s.xOffset = 0;
        s.canUndo = false;
        s.typing = false;
        s.modified = false;
        Changed(hwnd, s, !Multiline(hwnd));
        return TRUE;
    case WM_SETFONT:
        s.font = reinterpret_cast<HFONT>(wParam);
        // A new font changes line height and wrapping, so the caret may have left the view.
        ScrollToCaret(hwnd, s);
        if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s.font);
    case WM_SIZE:
        UpdateScrollBar(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);  // the words wrap at the new width
        return 0;
    // Claims the background as erased, because Paint fills the whole client area; erasing first
    // would flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(hwnd, s); return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // Typing after the focus was away starts a new undo step. The repaint shows or hides the
        // caret and the selection.
        s.typing = false;
        InvalidateRect(hwnd, nullptr, TRUE);
        NotifyCommand(hwnd, message == WM_SETFOCUS ? EN_SETFOCUS : EN_KILLFOCUS);
        return 0;
    case WM_CHAR:
    case WM_IME_CHAR: Character(hwnd, s, static_cast<wchar_t>(wParam)); return 0;
    case WM_KEYDOWN: return KeyDown(hwnd, s, wParam) ? 0 : DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_LBUTTONDOWN: {
        if (GetFocus() != hwnd) SetFocus(hwnd);
        const int at = CharFromPos(hwnd, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        // Shift+click extends from the old anchor; a plain click puts both ends at the point.
        SetSelection(hwnd, s, (wParam & MK_SHIFT) ? s.anchor : at, at);
        s.selecting = true;
        // The capture keeps mouse moves coming while the drag is outside the window.
        SetCapture(hwnd);
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        SelectWord(hwnd, s, CharFromPos(hwnd, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
        return 0;
    case WM_MOUSEMOVE:
        if (s.selecting) {
            SetSelection(hwnd, s, s.anchor, CharFromPos(hwnd, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
        }
        return 0;
    case WM_LBUTTONUP:
        // Releasing brings WM_CAPTURECHANGED, which clears selecting, so a capture lost in another
        // way ends the drag just the same.
        if (s.selecting) ReleaseCapture();
        return 0;
    case WM_CAPTURECHANGED: s.selecting = false; return 0;
    case WM_VSCROLL: VScroll(hwnd, s, LOWORD(wParam), static_cast<short>(HIWORD(wParam))); return 0;
    case WM_COPY: Copy(hwnd, s); return 0;
    case WM_CUT:
        if (StyleOf(hwnd) & ES_READONLY) return 0;
        Copy(hwnd, s);
        // Cutting is copying, then the deletion of WM_CLEAR.
        [[fallthrough]];
    case WM_CLEAR:
        if (!(StyleOf(hwnd) & ES_READONLY) && SelStart(s) != SelEnd(s)) {
            s.typing = false;
            Replace(hwnd, s, L"", true, false);
        }
        return 0;
    case WM_PASTE: Paste(hwnd, s); return 0;
    default: return EditMessage(hwnd, s, message, wParam, lParam);
    }
}

// Registers the class as a side effect of static initialization; the value is not used. CS_DBLCLKS
// is needed for WM_LBUTTONDBLCLK, which selects a word.
[[maybe_unused]] const bool kRegistered = (RegisterControlClass(L"Edit", EditProc, CS_DBLCLKS, IDC_IBEAM), true);

}  // namespace
}  // namespace wren::controls::edit
