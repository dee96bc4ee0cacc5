/*
 * Draws a popup month calendar with GDI and lets the user pick one day between two limits. Days
 * are held as whole DATE serials, so stepping a day or a week is plain addition. Open measures the
 * font, places the window and takes the mouse capture; WindowProc then passes window messages to
 * Message, which hands them to the painting, mouse and key methods. Navigation goes through
 * MoveTo, which clamps m_current and repaints, and the grid on show is always worked out from
 * m_current. Choose ends the session: it closes the popup and then calls OnChosen.
 */
#include "platform/usercontrol/DropCalendar.h"

#include "platform/automation/VariantConvert.h"
#include "platform/gdi/SystemLook.h"
#include "platform/usercontrol/Constituents.h"
#include "platform/usercontrol/RuntimeFunctions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace wren {

// The month must be 1 to 12, as it indexes the table unchecked. Century years are leap only when
// divisible by 400: February has 29 days in 2000 but 28 in 1900.
int DaysInMonth(int year, int month)
{
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

namespace {

constexpr wchar_t kCalendarClass[] = L"WrenDropCalendar";
// Six rows hold any month: at most 6 days lead in from the month before, and 6 + 31 = 37 fits in
// the 42 cells.
constexpr int kWeeks = 6;
constexpr COLORREF kTodayFrame = RGB(255, 0, 0);

void RegisterCalendarClass(WNDPROC proc)
{
    WNDCLASSW cls{};
    // With this style the second press of a quick pair arrives as WM_LBUTTONDBLCLK, which Message
    // treats as an ordinary press, so fast clicks on the month buttons all count.
    cls.style = CS_DBLCLKS;
    cls.lpfnWndProc = proc;
    cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    cls.lpszClassName = kCalendarClass;
    RegisterClassW(&cls);  // a second registration fails harmlessly
}

SYSTEMTIME DayParts(long day)
{
    SYSTEMTIME t{};
    VariantTimeToSystemTime(static_cast<double>(day), &t);
    return t;
}

// The day serial of a valid year (100 to 9999), month and day.
long DayOf(int year, int month, int day)
{
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    double serial = 0;
    SystemTimeToVariantTime(&t, &serial);
    return static_cast<long>(serial);
}

long FirstOfMonth(long day)
{
    const SYSTEMTIME t = DayParts(day);
    return day - (t.wDay - 1);
}

long LastOfMonth(long day)
{
    const SYSTEMTIME t = DayParts(day);
    return day + (DaysInMonth(t.wYear, t.wMonth) - t.wDay);
}

// The whole day of a DATE (before 30 December 1899 the time counts away from zero).
long WholeDay(DATE value) { return static_cast<long>(std::trunc(value)); }

SIZE TextSize(HDC dc, const std::wstring& text)
{
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

void DrawCentred(HDC dc, const std::wstring& text, RECT place)
{
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &place,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

bool Inside(const RECT& r, POINT p) { return PtInRect(&r, p) != FALSE; }

}  // namespace

DropCalendar::~DropCalendar()
{
    if (m_hwnd != nullptr) {
        const HWND hwnd = m_hwnd;
        Close();
        // Unhooks this object first, so that the messages sent by DestroyWindow go to
        // DefWindowProcW and not to an object being destroyed.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        m_hwnd = nullptr;
        DestroyWindow(hwnd);
    }
    // Only the bold copy is owned here; m_font belongs to the caller and is never deleted.
    if (m_boldFont != nullptr) DeleteObject(m_boldFont);
}

// Returns false only when the window can't be created. While the calendar is already open the call
// changes nothing, and the new value, limits and font are ignored. A hidden window is reused as
// long as the owner stays the same.
bool DropCalendar::Open(HWND owner, DATE value, DATE minDate, DATE maxDate, HFONT font)
{
    if (m_open) return true;
    if (m_hwnd == nullptr || m_owner != owner) {
        // WindowProc sees the WM_NCDESTROY from this call and clears m_hwnd before the new window
        // is stored.
        if (m_hwnd != nullptr) DestroyWindow(m_hwnd);
        RegisterCalendarClass(&DropCalendar::WindowProc);
        m_hwnd = CreateWindowExW(WS_EX_TOOLWINDOW, kCalendarClass, L"", WS_POPUP | WS_BORDER, 0, 0, 10, 10, owner,
                                 nullptr, nullptr, nullptr);
        if (m_hwnd == nullptr) return false;
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        m_owner = owner;
    }
    // The bold font is derived from the caller's font and rebuilt only when that handle changes or
    // no bold font exists. If none can be made it stays null, and Paint uses m_font in its place.
    if (font != m_font || m_boldFont == nullptr) {
        m_font = font;
        LOGFONTW bold{};
        if (m_boldFont != nullptr) DeleteObject(m_boldFont);
        m_boldFont = nullptr;
        if (font != nullptr && GetObjectW(font, sizeof bold, &bold) != 0) {
            bold.lfWeight = FW_BOLD;
            m_boldFont = CreateFontIndirectW(&bold);
        }
    }
    // The limits may come in either order; sorting them here gives std::clamp the low-to-high pair
    // it requires, in this method and in MoveTo.
    m_min = WholeDay(std::min(minDate, maxDate));
    m_max = WholeDay(std::max(minDate, maxDate));
    m_current = std::clamp(WholeDay(value), m_min, m_max);
    m_today = WholeDay(rt::Date());
    m_pressed = false;

    HDC dc = GetDC(m_hwnd);
    // Must run before the size is worked out, since TodayRect and the width use the cell sizes set
    // here.
    Measure(dc);
    ReleaseDC(m_hwnd, dc);
    RECT box{};
    GetWindowRect(owner, &box);
    // Seven columns, a margin on each side and 2 pixels for the window border: 22-pixel cells with
    // a margin of 6 give 154 + 12 + 2 = 168.
    const int width = 7 * m_cellWidth + 2 * m_margin + 2;
    const int height = TodayRect().bottom + m_margin / 2 + 2;
    int top = box.bottom;
    // Drops below the owner unless that would pass the bottom of the screen and there is room
    // above. On a screen 1080 high, an owner spanning 1000 to 1020 and a height of 169 give 1189,
    // so the popup goes to 1000 - 169 = 831.
    if (top + height > GetSystemMetrics(SM_CYSCREEN) && box.top - height >= 0) top = box.top - height;
    // Pulled left to fit the screen's right edge, but never past 0, so the left side stays visible
    // if both can't be met.
    const int left = std::max(0, std::min<int>(box.left, GetSystemMetrics(SM_CXSCREEN) - width));
    SetWindowPos(m_hwnd, HWND_TOP, left, top, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    m_open = true;
    InvalidateRect(m_hwnd, nullptr, TRUE);
    // Capture brings in clicks made outside the popup too, which is how ButtonDown knows to close
    // it.
    SetCapture(m_hwnd);
    return true;
}

void DropCalendar::Close()
{
    if (!m_open) return;
    // Cleared before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED at once,
    // whose handler calls Close again, and that nested call must return at the test above.
    m_open = false;
    m_pressed = false;
    ShowWindow(m_hwnd, SW_HIDE);
    if (GetCapture() == m_hwnd) ReleaseCapture();
    // The owner's drop-down button comes up.
    if (m_owner != nullptr && IsWindow(m_owner)) InvalidateRect(m_owner, nullptr, TRUE);
}

// Days outside the limits are ignored and leave the calendar open. Since the handler may destroy
// this object, no member may be used after it is called, and callers must return straight away
// too.
void DropCalendar::Choose(long day)
{
    if (!m_open || !InRange(day)) return;
    Close();
    // A copy: the handler may end the picker and this calendar with it.
    const auto chosen = OnChosen;
    if (chosen) chosen(static_cast<DATE>(day));
}

void DropCalendar::ChooseCurrent() { Choose(m_current); }

void DropCalendar::MoveTo(long day)
{
    const long next = std::clamp(day, m_min, m_max);
    if (next == m_current) return;
    m_current = next;
    if (m_hwnd != nullptr) InvalidateRect(m_hwnd, nullptr, TRUE);
}

// Counts months from year 0 so that year ends need no special case, and shortens the day to fit
// the target month. From 31 January 2024, one month on is 2024 * 12 + 0 + 1 = 24289, which is year
// 2024, remainder 1, so February, and the day becomes 29. The original 31 is not remembered for
// the next step.
void DropCalendar::MoveMonths(int months)
{
    const SYSTEMTIME t = DayParts(m_current);
    const int index = t.wYear * 12 + (t.wMonth - 1) + months;
    const int year = index / 12;
    const int month = index % 12 + 1;
    if (year < 100 || year > 9999) return;
    MoveTo(DayOf(year, month, std::min<int>(t.wDay, DaysInMonth(year, month))));
}

// Returns true when the key was used. A closed calendar uses none, so the caller can handle the
// key itself.
bool DropCalendar::KeyDown(WPARAM key, bool control)
{
    if (!m_open) return false;
    switch (key) {
    case VK_LEFT: MoveTo(m_current - 1); return true;
    case VK_RIGHT: MoveTo(m_current + 1); return true;
    case VK_UP: MoveTo(m_current - 7); return true;
    case VK_DOWN: MoveTo(m_current + 7); return true;
    case VK_PRIOR: MoveMonths(control ? -12 : -1); return true;
    case VK_NEXT: MoveMonths(control ? 12 : 1); return true;
    case VK_HOME: MoveTo(FirstOfMonth(m_current)); return true;
    case VK_END: MoveTo(LastOfMonth(m_current)); return true;
    case VK_RETURN: ChooseCurrent(); return true;
    case VK_ESCAPE: Close(); return true;
    default: return false;
    }
}

// The top left cell is the Sunday on or before the first of the month, as wDayOfWeek counts from
// Sunday as 0. 1 May 2024 is a Wednesday (3), so the grid starts on 28 April.
long DropCalendar::FirstShown() const
{
    const long first = FirstOfMonth(m_current);
    return first - DayParts(first).wDayOfWeek;
}

RECT DropCalendar::PreviousButtonRect() const
{
    const int side = m_captionHeight - 8;
    return RECT{m_margin, 4, m_margin + side, 4 + side};
}

RECT DropCalendar::NextButtonRect() const
{
    const int side = m_captionHeight - 8;
    const int right = 7 * m_cellWidth + m_margin;
    return RECT{right - side, 4, right, 4 + side};
}

// Index 10 falls in column 3 of row 1. A day off the grid gets an empty rectangle, which no point
// can hit.
RECT DropCalendar::DayRect(DATE day) const
{
    const long index = WholeDay(day) - FirstShown();
    if (index < 0 || index >= 7 * kWeeks) return RECT{};
    const int column = static_cast<int>(index % 7);
    const int row = static_cast<int>(index / 7);
    const int top = m_captionHeight + 4 + m_cellHeight + 4 + row * m_cellHeight;
    const int left = m_margin + column * m_cellWidth;
    return RECT{left, top, left + m_cellWidth, top + m_cellHeight};
}

RECT DropCalendar::TodayRect() const
{
    const int top = m_captionHeight + 4 + m_cellHeight + 4 + kWeeks * m_cellHeight + 4;
    return RECT{m_margin, top, m_margin + 7 * m_cellWidth, top + m_cellHeight};
}

// Sets the sizes that painting and hit testing share, with minimums that keep cells usable in a
// tiny font. The caption is 8 pixels taller than a cell, which leaves the month buttons 4 pixels
// clear above and below.
void DropCalendar::Measure(HDC dc)
{
    HGDIOBJ old = SelectObject(dc, m_font != nullptr ? m_font : GetStockObject(DEFAULT_GUI_FONT));
    const SIZE heading = TextSize(dc, L"Wed");
    const SIZE digits = TextSize(dc, L"30");
    SelectObject(dc, old);
    m_cellWidth = std::max<int>(std::max(heading.cx, digits.cx) + 10, 22);
    m_cellHeight = std::max<int>(heading.cy + 4, 16);
    m_captionHeight = m_cellHeight + 8;
    m_margin = 6;
}

void DropCalendar::Paint(HDC dc)
{
    RECT client{};
    GetClientRect(m_hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    SetBkMode(dc, TRANSPARENT);

    // The caption: the month between its buttons.
    RECT caption{0, 0, client.right, m_captionHeight};
    FillRect(dc, &caption, GetSysColorBrush(COLOR_ACTIVECAPTION));
    const long firstOfMonth = FirstOfMonth(m_current);
    RECT previous = PreviousButtonRect();
    RECT next = NextButtonRect();
    // The inactive look is only drawn; a click still works and is clamped. With a minimum of 10
    // May and 20 May current, going back a month lands on 10 May.
    DrawFrameControl(dc, &previous, DFC_SCROLL, DFCS_SCROLLLEFT | (firstOfMonth - 1 < m_min ? DFCS_INACTIVE : 0));
    DrawFrameControl(dc, &next, DFC_SCROLL,
                     DFCS_SCROLLRIGHT | (LastOfMonth(m_current) + 1 > m_max ? DFCS_INACTIVE : 0));
    // Keeps the font the DC came with, so it can be put back at the end; the later SelectObject
    // results are dropped on purpose.
    HGDIOBJ old = SelectObject(dc, m_boldFont != nullptr ? m_boldFont : m_font);
    SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
    DrawCentred(dc, DTPicker::FormatPickerDate(static_cast<DATE>(m_current), L"MMMM yyyy"), caption);
    SelectObject(dc, m_font != nullptr ? m_font : GetStockObject(DEFAULT_GUI_FONT));

    // The weekday headings over a line.
    const int headingTop = m_captionHeight + 4;
    SetTextColor(dc, GetSysColor(COLOR_ACTIVECAPTION));
    for (int column = 0; column < 7; ++column) {
        const int left = m_margin + column * m_cellWidth;
        // Headings are formatted from the first seven dates shown, so they always agree with the
        // columns below them.
        DrawCentred(dc, DTPicker::FormatPickerDate(static_cast<DATE>(FirstShown() + column), L"ddd"),
                    RECT{left, headingTop, left + m_cellWidth, headingTop + m_cellHeight});
    }
    RECT line{m_margin, headingTop + m_cellHeight + 1, m_margin + 7 * m_cellWidth, headingTop + m_cellHeight + 2};
    FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));

    // The days.
    const int month = DayParts(m_current).wMonth;
    HBRUSH todayBrush = CreateSolidBrush(kTodayFrame);
    const long first = FirstShown();
    for (long day = first; day < first + 7 * kWeeks; ++day) {
        RECT cell = DayRect(static_cast<DATE>(day));
        const SYSTEMTIME t = DayParts(day);
        if (day == m_current) {
            RECT mark{cell.left + 1, cell.top, cell.right - 1, cell.bottom};
            FillRect(dc, &mark, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            // Days of the neighbouring months and days outside the limits are both grey.
            SetTextColor(dc, GetSysColor(t.wMonth == month && InRange(day) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        }
        DrawCentred(dc, std::to_wstring(t.wDay), cell);
        if (day == m_today) {
            RECT frame{cell.left + 1, cell.top, cell.right - 1, cell.bottom};
            FrameRect(dc, &frame, todayBrush);
        }
    }

    // "Today:" with today's date.
    RECT today = TodayRect();
    RECT box{today.left + 4, today.top + 3, today.left + 4 + m_cellHeight + 2, today.bottom - 3};
    FrameRect(dc, &box, todayBrush);
    DeleteObject(todayBrush);
    SelectObject(dc, m_boldFont != nullptr ? m_boldFont : m_font);
    SetTextColor(dc, GetSysColor(InRange(m_today) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    const std::wstring text = L"Today: " + rt::Format(CComVariant(static_cast<DATE>(m_today), VT_DATE), L"Short Date");
    RECT textPlace{box.right + 6, today.top, today.right, today.bottom};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textPlace,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
}

// A press on a day only moves the mark; the choice waits for the release. m_pressed records that
// the press began on a day within the limits or on the "Today" row, so ButtonUp ignores other
// releases.
void DropCalendar::ButtonDown(POINT p)
{
    RECT client{};
    GetClientRect(m_hwnd, &client);
    if (!Inside(client, p)) {
        Close();
        return;
    }
    if (Inside(PreviousButtonRect(), p)) {
        MoveMonths(-1);
        return;
    }
    if (Inside(NextButtonRect(), p)) {
        MoveMonths(1);
        return;
    }
    const long first = FirstShown();
    for (long day = first; day < first + 7 * kWeeks; ++day) {
        if (Inside(DayRect(static_cast<DATE>(day)), p)) {
            m_pressed = InRange(day);
            if (m_pressed) MoveTo(day);
            return;
        }
    }
    m_pressed = Inside(TodayRect(), p) && InRange(m_today);
}

void DropCalendar::ButtonUp(POINT p)
{
    if (!m_pressed) return;
    m_pressed = false;
    if (Inside(TodayRect(), p)) {
        Choose(m_today);
        return;
    }
    // A release over no day chooses nothing and leaves the calendar open.
    const long first = FirstShown();
    for (long day = first; day < first + 7 * kWeeks; ++day) {
        if (Inside(DayRect(static_cast<DATE>(day)), p)) {
            Choose(day);
            return;
        }
    }
}

LRESULT DropCalendar::Message(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(m_hwnd, &ps);
        Paint(dc);
        EndPaint(m_hwnd, &ps);
        return 0;
    }
    // Paint fills the whole client area itself, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    // A click must not take activation away from the window that has it.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_LBUTTONDOWN:
    // The signed macros matter: under capture, points left of or above the popup have negative
    // coordinates.
    case WM_LBUTTONDBLCLK: ButtonDown(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case WM_LBUTTONUP: ButtonUp(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case WM_RBUTTONDOWN: Close(); return 0;
    case WM_KEYDOWN:
        return KeyDown(wParam, GetKeyState(VK_CONTROL) < 0) ? 0 : DefWindowProcW(m_hwnd, message, wParam, lParam);
    case WM_CAPTURECHANGED:
        // Another window took the mouse (a message box, a menu): close as Escape does.
        if (reinterpret_cast<HWND>(lParam) != m_hwnd) Close();
        return 0;
    default: return DefWindowProcW(m_hwnd, message, wParam, lParam);
    }
}

LRESULT CALLBACK DropCalendar::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* calendar = reinterpret_cast<DropCalendar*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Covers messages sent during creation, before the pointer is stored, and those arriving after
    // it has been cleared.
    if (calendar == nullptr || calendar->m_hwnd != hwnd) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // Gone with its owner.
        calendar->m_open = false;
        // With the handle cleared, the next Open creates a new window, and the destructor won't
        // destroy this one again.
        calendar->m_hwnd = nullptr;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return calendar->Message(message, wParam, lParam);
}

}  // namespace wren
