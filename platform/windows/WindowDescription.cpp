/*
 * Builds a spoken description of a window, or of the visible windows below a root. The tree walk
 * goes depth first through the child and sibling links and asks DescribeWindow about each shown
 * child; the answer decides whether the child is listed and whether the walk goes into it.
 * DescribeWindow sets defaults from class name and text, then lets the window change them through
 * WM_GETDESCRIPTION.
 */
#include "platform/windows/WindowDescription.h"

#include "platform/windows/WindowMessages.h"

namespace wren {
namespace {

// Tests the window's own style bit only, so the children of a hidden root are still described.
bool IsShown(HWND hwnd) { return (GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0; }

bool HasVisibleChild(HWND hwnd)
{
    for (HWND child = GetWindow(hwnd, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsShown(child)) return true;
    }
    return false;
}

// `id`: the control id of the nearest unlisted window around the children (a control's host),
// which a child without an id of its own takes.
void DescribeChildren(HWND parent, int id, int depth, std::vector<DescribedWindow>& found)
{
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsShown(child)) continue;
        DescribedWindow entry;
        entry.hwnd = child;
        const int own = GetDlgCtrlID(child);
        entry.id = own != 0 ? own : id;
        entry.depth = depth;
        entry.description = DescribeWindow(child);
        // Read before entry is moved into the list.
        const bool parts = entry.description.childrenAreParts;
        const bool listed = entry.description.listed;
        const int inherited = entry.id;
        if (listed) found.push_back(std::move(entry));
        // Depth also grows below unlisted windows. Under an unlisted host with id 5, a child
        // without an id gets 5; under a listed window it gets 0.
        if (!parts) DescribeChildren(child, listed ? 0 : inherited, depth + 1, found);
    }
}

}  // namespace

WindowDescription DescribeWindow(HWND hwnd)
{
    WindowDescription description;
    wchar_t name[256] = {};
    GetClassNameW(hwnd, name, 256);
    description.role = name;
    const int length = GetWindowTextLengthW(hwnd);
    if (length > 0) {
        // One extra character for the terminator; the resize then cuts the text to the length
        // really copied.
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), length + 1)));
        description.text = std::move(text);
    }
    // Blank text counts as none, and must be cleared before listed is worked out from it.
    if (description.text.find_first_not_of(L" \t\r\n") == std::wstring::npos) description.text.clear();
    description.listed = !description.text.empty() || !HasVisibleChild(hwnd);
    SendMessageW(hwnd, WM_GETDESCRIPTION, 0, reinterpret_cast<LPARAM>(&description));
    return description;
}

std::vector<DescribedWindow> DescribeWindowTree(HWND root)
{
    std::vector<DescribedWindow> found;
    DescribeChildren(root, 0, 0, found);
    return found;
}

std::wstring JoinDescription(std::initializer_list<std::wstring> parts)
{
    std::wstring joined;
    for (const std::wstring& whole : parts) {
        // Blanks around a part (a tree row's indentation) are not read out.
        const std::size_t first = whole.find_first_not_of(L" \t");
        // Blank parts add no separator: " Next", "" and "button" give "Next, button".
        if (first == std::wstring::npos) continue;
        const std::wstring_view part(whole.data() + first, whole.find_last_not_of(L" \t") + 1 - first);
        if (!joined.empty()) joined += L", ";
        joined += part;
    }
    return joined;
}

}  // namespace wren
