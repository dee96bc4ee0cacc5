#pragma once
// The month calendar a date picker drops down: a pop-up window below the picker's box, owned by it,
// that holds the mouse while it is open.
//
// - It shows one month: the caption with the month and year between the previous and next month
//   buttons, the weekday headings (weeks start on Sunday), six weeks of days (the neighbouring
//   months' days in grey), the current day selected, today framed in red, and "Today:" with
//   today's date at the bottom.
// - Left and Right move the current day by one, Up and Down by a week, PageUp and PageDown by a
//   month (with Ctrl by a year; a day the month lacks becomes its last), Home and End to the
//   month's first and last day. The month buttons move it by a month.
// - Return, a click on a day or on the "Today:" line chooses the day: the calendar closes, then
//   OnChosen gets the day. Escape, a click outside and a lost mouse capture close it without a
//   choice. Days outside the range given to Open are grey and cannot be reached or chosen.
//
// User-interface thread only.

#include "platform/automation/ComVariant.h"
#include "platform/gdi/WinGdi.h"
#include "platform/windows/WinUser.h"

#include <functional>

namespace wren {

// The days of a month (1 to 12) of the Gregorian calendar.
int DaysInMonth(int year, int month);

class DropCalendar {
public:
    DropCalendar() = default;
    ~DropCalendar();
    DropCalendar(const DropCalendar&) = delete;
    DropCalendar& operator=(const DropCalendar&) = delete;

    // Opens below `owner` (above it when the screen has no room below) on the day of `value`,
    // kept inside [minDate, maxDate], drawn in `font`. False when the window cannot be made.
    bool Open(HWND owner, DATE value, DATE minDate, DATE maxDate, HFONT font);
    // Closes without a choice.
    void Close();
    bool IsOpen() const { return m_open; }
    HWND hWnd() const { return m_hwnd; }

    // A key while open (the owner passes its keys on): true when the calendar used it.
    bool KeyDown(WPARAM key, bool control);
    // Chooses the current day (Return).
    void ChooseCurrent();

    // The current day (a whole DATE) and the month shown.
    DATE Current() const { return static_cast<DATE>(m_current); }
    // Where a day of the shown weeks lies, in the calendar's client coordinates; empty for a day
    // not shown.
    RECT DayRect(DATE day) const;
    RECT PreviousButtonRect() const;
    RECT NextButtonRect() const;
    RECT TodayRect() const;

    std::function<void(DATE day)> OnChosen;

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam);
    void Measure(HDC dc);
    void Paint(HDC dc);
    // Moves the current day (kept in the range) and redraws.
    void MoveTo(long day);
    void MoveMonths(int months);
    void Choose(long day);
    void ButtonDown(POINT p);
    void ButtonUp(POINT p);
    // The first day of the six weeks shown.
    long FirstShown() const;
    bool InRange(long day) const { return day >= m_min && day <= m_max; }

    HWND m_hwnd = nullptr;
    HWND m_owner = nullptr;
    HFONT m_font = nullptr;
    HFONT m_boldFont = nullptr;  // the caption's and the "Today:" line's
    bool m_open = false;
    long m_current = 0;
    long m_min = 0;
    long m_max = 0;
    long m_today = 0;
    bool m_pressed = false;  // a button went down inside; its release may choose
    // Pixels of the layout, from the font.
    int m_cellWidth = 28;
    int m_cellHeight = 18;
    int m_captionHeight = 24;
    int m_margin = 6;
};

}  // namespace wren
