// The date/time control in a container: values to the picker and back to text, bad values, user
// changes by message, the hot state and its colours, device and user values, the stored property
// sets of the dialogs, geometry and pictures.

#include "controls/DTMStatusControl.h"
#include "controls/text/DTMDateTimeControl.h"
#include "controls/text/tests/ControlHost.h"
#include "platform/persist/MemoryPropertyBag.h"
#include "platform/tests/GoldenImage.h"
#include "platform/threading/WallClock.h"
#include "platform/usercontrol/DropCalendar.h"
#include "platform/windows/UserInput.h"

#include <cstdlib>
#include <vector>

namespace wren::test {
namespace {

// Drives one ActiveX date control inside a test container and checks it from three sides: its COM
// interfaces, real or posted-like key and mouse input, and rendered pictures. Values enter as
// text, numbers or dates, are held by an inner picker, and come back as text in the pattern of the
// bound data item. A change by the user marks the control hot, sets its status indicator and
// raises the container's change count, while a clean state is set by putting Hot to False after
// the value. Tests therefore put the value first, then clear Hot, then reset the count. Loops that
// need an untouched control make and tear one down for each row.
constexpr DATE kNewYear1970 = 25569;  // 1 January 1970
// Dates are counted in days, so the tests reach other dates by adding whole numbers: adding 13
// gives 20 March, and subtracting 6 gives 1 March.
constexpr DATE kSaturday7March2026 = 46088;
// The time is the fraction of a day: 14 hours, 5 minutes and 9 seconds are 50709 seconds, about
// 0.587 of 86400. Added to a whole date after 1899 it gives that day at that time.
constexpr DATE kTwoPm = (14 * 3600 + 5 * 60 + 9) / 86400.0;  // 2:05:09 PM
// The third member is the day of the week and the fourth the day of the month, so this is Monday
// 16 March 2026 at 9:00.
constexpr SYSTEMTIME kMidMarch2026{2026, 3, 1, 16, 9, 0, 0, 0};

// Adds to the container host a typed pointer to the control and the steps shared by the tests.
// Tests that loop over rows call TearDown themselves and the test framework calls it once more at
// the end, so it must bear being called twice.
class DateTimeFixture : public ControlHost {
protected:
    void MakeControl()
    {
        Make(L"DTMControlsWrenR1.DTMDateTimeControl", 160, 25);
        CComPtr<_DTMDateTimeControl> own;
        // Asking for the class's own interface first makes sure the object is of the expected kind
        // before the cast below. When it is missing, control stays null and the tests that assert
        // on it stop.
        if (unknown && SUCCEEDED(unknown->QueryInterface(IID__DTMDateTimeControl, reinterpret_cast<void**>(&own)))) {
            // The cast reaches the test accessors that no COM interface offers. The local
            // reference is released at the end of the block, so this pointer does not keep the
            // object alive; the host does.
            control = static_cast<DTMDateTimeControl*>(own.p);
        }
    }
    void TearDown() override
    {
        // Cleared before the host lets the control go, so no pointer to a destroyed object remains
        // for the next row or a second TearDown.
        control = nullptr;
        ControlHost::TearDown();
    }
    // Value must come back as a string whatever type was put in, be it a number, a date or text,
    // so the type is checked along with each reading.
    std::wstring ValueText()
    {
        CComVariant value;
        EXPECT_OK(dataControl->get_Value(&value));
        EXPECT_EQ(value.vt, VT_BSTR);
        return Text(value);
    }
    // Asked for anew at each use and not stored, so it follows the control of the current row. It
    // must not be called before MakeControl.
    DTPicker* Picker() const { return control->PickerForTesting(); }
    // Gives null as long as the picker has no calendar object, which lets the tests pass the
    // result on without checking first.
    HWND CalendarWindow() const { return Picker()->Calendar() != nullptr ? Picker()->Calendar()->hWnd() : nullptr; }
    // The control bound to an item shown in `pattern`, on `value`, clean.
    void MakeOnDate(DATE value, const std::wstring& pattern = L"MM/dd/yyyy hh:mm:ss tt")
    {
        MakeControl();
        ASSERT_NE(control, nullptr);
        // The pattern has to be bound before the value, so that both the picker and the text use
        // it from the start.
        Bind((L"<dataItem name='date' formatString='" + pattern + L"'/>").c_str());
        ASSERT_OK(dataControl->put_Value(CComVariant(value, VT_DATE)));
        // Clearing Hot after the value makes the shown date the clean one, against which later
        // changes are judged.
        ASSERT_OK(dataControl->put_Hot(VARIANT_FALSE));
        // Setting the value may itself have been counted, so the count starts again here and the
        // tests see their own changes alone.
        container->changes = 0;
    }
    // A click on the picker's drop-down button, as a user gives it.
    void ClickDropButton()
    {
        // Client coordinates start at 0, so four pixels in from the right edge at half the height
        // lies on the button whatever width the container gave the picker.
        RECT box{};
        GetClientRect(Picker()->hWnd(), &box);
        UserInput::Click(Picker()->hWnd(), POINT{box.right - 4, box.bottom / 2});
    }
    void ClickOnCalendar(const RECT& place)
    {
        // Clicks the middle of the rectangle. The rectangles come from the calendar itself, so the
        // tests need no knowledge of its layout.
        UserInput::Click(CalendarWindow(), POINT{(place.left + place.right) / 2, (place.top + place.bottom) / 2});
    }

    DTMDateTimeControl* control = nullptr;
};

// One value put, with the date the picker must hold and the text that must come back. The two are
// given apart because the text depends on the pattern and the date does not.
struct DateRow {
    const char* what;
    const wchar_t* formatString;  // null: the data item has none
    CComVariant value;
    DATE picked;
    const wchar_t* text;
};

TEST_F(DateTimeFixture, ValueToPickerToText)
{
    // The same instant appears in several forms: the text with 12:00:00 PM is half a day more than
    // midnight, hence 25569.5, and the number 25570 reads as 2 January. Where no pattern is given,
    // the text drops a time of midnight and shows any other.
    const DateRow rows[] = {
        {"text in the general form", nullptr, CComVariant(L"1/1/1970"), kNewYear1970, L"1/1/1970"},
        {"text with a time", nullptr, CComVariant(L"1/1/1970 12:00:00 PM"), kNewYear1970 + 0.5,
         L"1/1/1970 12:00:00 PM"},
        {"days as a number", nullptr, CComVariant(kNewYear1970 + 1), kNewYear1970 + 1, L"1/2/1970"},
        {"text with a month name", nullptr, CComVariant(L"01-Jan-70"), kNewYear1970, L"1/1/1970"},
        {"pattern of the data item", L"MM-dd-yy hh:mm:ss tt", CComVariant(L"3/7/2026 2:05:09 PM"),
         46088 + (14 * 3600 + 5 * 60 + 9) / 86400.0, L"03-07-26 02:05:09 PM"},
        {"pattern with names", L"dddd d MMMM yyyy, HH:mm", CComVariant(kNewYear1970, VT_DATE), kNewYear1970,
         L"Thursday 1 January 1970, 00:00"},
    };
    for (const DateRow& row : rows) {
        SCOPED_TRACE(row.what);
        MakeControl();
        ASSERT_NE(control, nullptr);
        Bind(nullptr);
        // Applied after a binding without an item and before the value, so the pattern is in place
        // when the value is turned into text.
        if (row.formatString != nullptr) {
            ASSERT_OK(dataControl->putref_DataItemDef(
                Node((L"<dataItem name='date' formatString='" + std::wstring(row.formatString) + L"'/>").c_str())));
        }
        ASSERT_OK(dataControl->put_Value(row.value));
        // A second is about 0.0000116 of a day, so this tolerance absorbs rounding in the
        // conversion but still catches an error of one second.
        EXPECT_NEAR(Picker()->Value(), row.picked, 1e-6);
        EXPECT_EQ(ValueText(), row.text);
        if (row.formatString != nullptr) {
            EXPECT_EQ(Picker()->DisplayText(), row.text) << "one pattern serves display and text";
        }
        EXPECT_EQ(ErrorLines(), 0u);
        // The next row makes another control, so this one has to be gone first.
        TearDown();
    }
}

TEST_F(DateTimeFixture, TextThatIsNoDateIsLoggedOnce)
{
    MakeControl();
    Bind(nullptr);
    ASSERT_OK(dataControl->put_Value(CComVariant(L"1/1/1970")));
    // The call succeeds even though the text is no date: the failure goes to the error log and not
    // to the caller. The good value before it gives the picker a known date that it must keep.
    ASSERT_OK(dataControl->put_Value(CComVariant(L"not a date")));
    EXPECT_EQ(ErrorLines(), 1u);
    EXPECT_EQ(LastErrorLine(), L"Error on IDTMDataControl_Value13 ,Description = Type mismatch");
    EXPECT_DOUBLE_EQ(Picker()->Value(), kNewYear1970) << "the picker keeps its date";
    CComVariant previous;
    ASSERT_OK(dataControl->get_PreviousValue(&previous));
    // The previous value is the text just put, also when the picker could not take it.
    EXPECT_EQ(Text(previous), L"not a date");
    EXPECT_EQ(ValueText(), L"not a date") << "given back while the picker shows no date of its own";
}

// A date the device holds that cannot exist showed as the date the picker held before ("1/1/1970"
// of the dialog), unmarked, and Value gave that date back. Each value as a device value, then a Hot
// put False and the page's SetMode of a good state: what the picker shows, the indicator, Value and
// what the control tells a screen reader.
TEST_F(DateTimeFixture, DateThatCannotExistShowsAsTheDevicesValueMarkedInvalid)
{
    const struct {
        const char* what;
        const wchar_t* value;
        const wchar_t* shown;
        LONG mode;
        const wchar_t* told;
    } rows[] = {
        {"no 31 February", L"2/31/2011", L"2/31/2011", kStatusModeInvalidValue,
         L"\"2/31/2011\" is no date; 2/31/2011, date picker"},
        {"day and month 0", L"0/0/1900", L"0/0/1900", kStatusModeInvalidValue,
         L"\"0/0/1900\" is no date; 0/0/1900, date picker"},
        {"a date again", L"3/7/2026", L"03/07/2026", kStatusModeNormal, L"03/07/2026, date picker"},
        {"month 13", L"13/1/2020", L"13/1/2020", kStatusModeInvalidValue,
         L"\"13/1/2020\" is no date; 13/1/2020, date picker"},
    };
    // One control goes through all rows in turn, so their order is part of the test: two
    // impossible dates, then a real one that must clear the mark, then an impossible one that must
    // set it again.
    MakeControl();
    Bind(L"<dataItem name='date' formatString='MM/dd/yyyy'/>");
    ASSERT_OK(dataControl->put_Value(CComVariant(L"01-Jan-70")));  // as the dialog stores it
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CComVariant value(row.value);
        ASSERT_OK(dataControl->SetDeviceValue(&value));
        // Neither this nor the normal mode set next may remove the mark of an impossible date,
        // since both say something about the host's state and nothing about the value.
        ASSERT_OK(dataControl->put_Hot(VARIANT_FALSE));
        ASSERT_OK(dataControl->SetMode(kStatusModeNormal, CComBSTR(L"")));
        EXPECT_EQ(Picker()->DisplayText(), row.shown);
        EXPECT_EQ(control->StatusModeForTesting(), row.mode);
        EXPECT_FALSE(Hot());
        const bool date = row.mode == kStatusModeNormal;
        // A real date comes back in the item's pattern, so 3/7/2026 reads 03/07/2026, while an
        // impossible one cannot be formatted and comes back letter for letter.
        EXPECT_EQ(ValueText(), date ? row.shown : row.value) << "the device's value given back unchanged";
        const std::vector<DescribedWindow> told = DescribeWindowTree(host);
        // Stops the test on an empty list, because front on an empty vector is undefined.
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.front().description.text, row.told);
    }
    // Puts the control back on an impossible date for the picture, whichever row the table ends
    // with.
    CComVariant impossible(L"2/31/2011");
    ASSERT_OK(dataControl->SetDeviceValue(&impossible));
    // Lets waiting paint messages run first, so the picture shows the final state.
    PumpPendingMessages();
    auto image = RenderWindow(parent, true);
    ASSERT_TRUE(image);
    EXPECT_TRUE(MatchesGolden(*image, "date-time-no-date", 8, 4));
}

// A refused date read, or one still waiting for a busy device, showed the dialog's stored
// "1/1/1970" beside its mark, a date nobody read: the picker shows no date until a date is read,
// and Value stays the value put.
TEST_F(DateTimeFixture, ReadErrorShowsNoDate)
{
    MakeControl();
    Bind(L"<dataItem name='date' formatString='MM/dd/yyyy'/>");
    // Gives the picker a date of its own, so that an empty display below is the work of the mode
    // and not of a picker that had nothing to show.
    ASSERT_OK(dataControl->put_Value(CComVariant(L"1/1/1970")));
    ASSERT_OK(dataControl->SetMode(kStatusModeNotLoaded, CComBSTR(L"Insecure Value")));
    // The display is emptied already while the value is not loaded, and the read error that
    // follows keeps it so.
    EXPECT_EQ(Picker()->DisplayText(), L"");
    ASSERT_OK(dataControl->SetMode(kStatusModeReadError, CComBSTR(L"Read Error: Access restricted")));
    EXPECT_EQ(Picker()->DisplayText(), L"");
    EXPECT_EQ(control->StatusModeForTesting(), kStatusModeReadError);
    std::vector<DescribedWindow> told = DescribeWindowTree(host);
    ASSERT_FALSE(told.empty());
    // The reason comes first and no date follows it, so a listener is not told a date that was not
    // read.
    EXPECT_EQ(told.front().description.text, L"Read Error: Access restricted; date picker");
    // Display and value part here: the picker shows nothing, but the value put earlier is still
    // there for the host.
    EXPECT_EQ(ValueText(), L"1/1/1970");
    // A click picks nothing: still no date, not hot.
    UserInput::Click(Picker()->hWnd(), POINT{10, 5});
    // Clicking selects a field but changes no date, so it must neither bring the hidden date back
    // nor mark the control hot.
    EXPECT_EQ(Picker()->DisplayText(), L"");
    EXPECT_FALSE(Hot());
    PumpPendingMessages();
    auto image = RenderWindow(parent, true);
    ASSERT_TRUE(image);
    EXPECT_TRUE(MatchesGolden(*image, "date-time-read-error", 8, 4));

    CComVariant value(L"3/7/2026");
    // A date read afterwards ends the error without a further call to SetMode.
    ASSERT_OK(dataControl->SetDeviceValue(&value));
    EXPECT_EQ(Picker()->DisplayText(), L"03/07/2026");
    EXPECT_NE(control->StatusModeForTesting(), kStatusModeReadError);
}

// A date the user picks in place of none shows and is a change, whichever day it is: the day the
// picker held hidden is not the device's.
TEST_F(DateTimeFixture, DatePickedInPlaceOfNoneIsAChange)
{
    // The two ways by which the picker comes to show no date. The checks after them are the same,
    // so both must lead to the same state.
    for (const bool readError : {false, true}) {
        SCOPED_TRACE(readError ? "after a read error" : "after a value that is no date");
        MakeControl();
        Bind(L"<dataItem name='date' formatString='MM/dd/yyyy'/>");
        ASSERT_OK(dataControl->put_Value(CComVariant(L"1/1/1970")));
        ASSERT_OK(dataControl->put_Hot(VARIANT_FALSE));
        if (readError) {
            ASSERT_OK(dataControl->SetMode(kStatusModeReadError, CComBSTR(L"Read Error")));
        } else {
            CComVariant value(L"2/31/2011");
            ASSERT_OK(dataControl->SetDeviceValue(&value));
        }
        // Reset after the preparation, so that the two key presses below account for the whole
        // count.
        container->changes = 0;
        // Simulated keys go to the window with the focus, so this has to come before them.
        SetFocus(Picker()->hWnd());
        // The month is the selected field at first, so Up goes to February and Down returns to
        // January. The date ends where the hidden one was, and still counts as changed because
        // that hidden date was not on show.
        UserInput::Key(VK_UP);
        UserInput::Key(VK_DOWN);  // back to the hidden day: still a change
        EXPECT_EQ(Picker()->DisplayText(), L"01/01/1970");
        EXPECT_TRUE(Hot());
        EXPECT_EQ(control->StatusModeForTesting(), kStatusModeValueChanged);
        EXPECT_EQ(ValueText(), L"01/01/1970");
        // One notification for each key, although the second one restores the day the picker held
        // at first.
        EXPECT_EQ(container->changes, 2);
        TearDown();
    }
}

// Typed digits were ignored while the calendar was closed, Up changed only the day and Right did not
// move on. As a Windows date picker: Left and Right select a field (the month first), Up and Down
// step it, digits type it; a typed number that gives no date is refused with its reason. Keys: "<"
// Left, ">" Right, "^" Up, "v" Down, anything else typed. Each row starts on 03/07/2026.
TEST_F(DateTimeFixture, KeysEditTheSelectedField)
{
    // Each key string can be followed step by step. With the keys for a leap day, the year becomes
    // 2028, two steps left the month becomes 2, the day becomes 29, and Down on the year gives
    // 2027, whose February ends on the 28th. A digit that completes a field does not move on by
    // itself, which is why a Right or a slash stands between the fields.
    const struct {
        const char* what;
        const wchar_t* keys;
        const wchar_t* shown;
        const wchar_t* refusal;  // the indicator's words, or null: no refusal
    } rows[] = {
        // Moving and stepping.
        {"Up steps the month, the first field", L"^", L"04/07/2026", nullptr},
        {"Right selects the day", L">^", L"03/08/2026", nullptr},
        {"Down on the year", L">>v", L"03/07/2025", nullptr},
        {"Left at the first field stays there", L"<<^", L"04/07/2026", nullptr},
        {"Right at the last field stays there", L">>>>^", L"03/07/2027", nullptr},
        {"the month wraps within the year", L"vvv", L"12/07/2026", nullptr},
        {"the day wraps within its month", L">31^", L"03/01/2026", nullptr},
        {"a month without the day ends on its last day", L">31<^", L"04/30/2026", nullptr},
        {"a leap day stepped to a plain year", L">>2028<<2>29>v", L"02/28/2027", nullptr},
        // Typing.
        {"two digits type the month", L"12", L"12/07/2026", nullptr},
        {"a digit no other can follow completes the field", L"4>5", L"04/05/2026", nullptr},
        {"a separator moves on", L"1/9", L"01/09/2026", nullptr},
        {"a year takes four digits", L">>1999", L"03/07/1999", nullptr},
        {"a leading zero waits for the second digit", L"09", L"09/07/2026", nullptr},
        // Refused with the reason; the value stays.
        {"a day the month lacks", L"2>30", L"02/07/2026", L"February 2026 has no day 30: \"30\" is not taken"},
        {"a month that lacks the day", L">31<4", L"03/31/2026", L"April 2026 has no day 31: \"4\" is not taken"},
        {"a year left half typed", L">>20<", L"03/07/2026", L"A year takes four digits: \"20\" is not taken"},
        {"a month of 0", L"0>", L"03/07/2026", L"\"0\" is no month: \"0\" is not taken"},
        {"the next change clears the refusal", L">31<4^", L"04/30/2026", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A new control for each row, because the selected field and half-typed digits would
        // otherwise carry over from the row before.
        MakeOnDate(kSaturday7March2026, L"MM/dd/yyyy");
        SetFocus(Picker()->hWnd());
        for (const wchar_t key : std::wstring_view(row.keys)) {
            switch (key) {
            case L'<': UserInput::Key(VK_LEFT); break;
            case L'>': UserInput::Key(VK_RIGHT); break;
            case L'^': UserInput::Key(VK_UP); break;
            case L'v': UserInput::Key(VK_DOWN); break;
            // Typed as a character and not as a key, so digits and the separator take the route of
            // real text input.
            default: UserInput::Type(std::wstring(1, key)); break;
            }
        }
        EXPECT_EQ(Picker()->DisplayText(), row.shown);
        // Derived from the shown date: a row that ends on the start date must be clean, and any
        // other must be hot.
        const bool changed = std::wstring_view(row.shown) != L"03/07/2026";
        EXPECT_EQ(Hot(), changed);
        if (changed) {
            EXPECT_EQ(ValueText(), row.shown);
        }
        // A refusal and a change can occur together. With the keys for 30 February the month is
        // taken first, giving 02/07/2026, and then the day is refused, so the control is hot while
        // its indicator shows the invalid value.
        if (row.refusal != nullptr) {
            EXPECT_EQ(control->StatusModeForTesting(), kStatusModeInvalidValue);
            CComVariant words;
            // The reason is read from the indicator as the user would see it, by the dispatch id
            // of its text property.
            ASSERT_OK(control->StatusIndicator()->Object().GetProperty(DISPID_DTMStatusControl_Text, &words));
            EXPECT_EQ(Text(words), row.refusal);
        } else {
            EXPECT_EQ(control->StatusModeForTesting(), changed ? kStatusModeValueChanged : kStatusModeNone);
        }
        TearDown();
    }
}

// Manual Setup's date (an item without a pattern: the short date) showed no field highlighted
// while the box had the focus, so a user could not tell which field digits would go to. Focused,
// the selected field shows in the selection colours, one field at a time, moving with Right;
// without the focus nothing does.
TEST_F(DateTimeFixture, FocusedBoxHighlightsTheSelectedField)
{
    // What one scan of the rendered box found. The defaults describe a box without any highlight,
    // which is also what a failed rendering returns.
    struct Span {
        int first = -1;  // the first and last column showing the selection colour; -1: none
        int last = -1;
        // Counted apart from first and last so that a gap can be seen: with a single block, the
        // count equals last minus first plus one, and two separate blocks give fewer.
        int columns = 0;
        bool ink = false;  // digits in the selection's text colour within it
    };
    // Nearer the first colour than the second, channel by channel (the text is antialiased).
    auto nearer = [](COLORREF pixel, COLORREF to, COLORREF than) {
        // The sum of the differences in red, green and blue. Edge pixels of antialiased digits are
        // mixtures, so an exact comparison with the text colour could miss thin strokes.
        auto distance = [pixel](COLORREF c) {
            return std::abs(GetRValue(pixel) - GetRValue(c)) + std::abs(GetGValue(pixel) - GetGValue(c)) +
                   std::abs(GetBValue(pixel) - GetBValue(c));
        };
        return distance(to) < distance(than);
    };
    // Measures the highlight from a rendering of the picker window alone, so the columns are in
    // its own coordinates and can be reused as click positions.
    auto highlighted = [this, nearer] {
        // A key or focus change leaves a repaint waiting, and without this the scan would see the
        // state before it.
        PumpPendingMessages();
        const auto image = RenderWindow(Picker()->hWnd(), true);
        Span span;
        if (!image) return span;
        const COLORREF back = GetSysColor(COLOR_HIGHLIGHT);
        const COLORREF text = GetSysColor(COLOR_HIGHLIGHTTEXT);
        for (int x = 0; x < image->Width(); ++x) {
            bool selected = false;
            // One pixel of exactly the selection colour is enough to count the column, since
            // digits cover part of the background.
            for (int y = 0; y < image->Height(); ++y) selected = selected || image->Pixel(x, y) == back;
            if (!selected) continue;
            // Keeps the first column found; last is overwritten by each later one.
            span.first = span.first < 0 ? x : span.first;
            span.last = x;
            ++span.columns;
            // Looked for only within selected columns, so digits outside the highlight cannot
            // count as its text.
            for (int y = 0; y < image->Height(); ++y) span.ink = span.ink || nearer(image->Pixel(x, y), text, back);
        }
        return span;
    };
    const struct {
        const char* what;
        const wchar_t* item;
        const wchar_t* shown;
    } rows[] = {
        {"the short date of an item without a pattern", L"<dataItem name='date'/>", L"3/7/2026"},
        {"the item's pattern", L"<dataItem name='date' formatString='MM/dd/yyyy'/>", L"03/07/2026"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        MakeControl();
        ASSERT_NE(control, nullptr);
        Bind(row.item);
        ASSERT_OK(dataControl->put_Value(CComVariant(kSaturday7March2026, VT_DATE)));
        ASSERT_EQ(Picker()->DisplayText(), row.shown);
        // Proves that the scan finds nothing by itself, so the columns found later come from the
        // focus.
        EXPECT_EQ(highlighted().columns, 0) << "not focused";

        SetFocus(Picker()->hWnd());
        // Taken before any key, so it is the field the box selects when it gets the focus.
        const Span month = highlighted();
        UserInput::Key(VK_RIGHT);
        const Span day = highlighted();
        UserInput::Key(VK_RIGHT);
        const Span year = highlighted();
        // The three fields are measured at different times, so each must be a single block in its
        // own picture; the order from left to right is compared afterwards.
        for (const Span& field : {month, day, year}) {
            EXPECT_GT(field.columns, 0);
            EXPECT_EQ(field.columns, field.last - field.first + 1) << "one field";
            EXPECT_TRUE(field.ink) << "its digits in the selection's text colour";
        }
        EXPECT_LT(month.last, day.first);
        EXPECT_LT(day.last, year.first);
        // The year has four digits and the day one or two, so the width confirms that the
        // highlight follows the field's text.
        EXPECT_GT(year.columns, day.columns) << "four digits";

        // A click selects the field under the pointer, as Right and Left do; the arrows then step it.
        const auto middle = [](const Span& field) { return POINT{(field.first + field.last) / 2, 8}; };
        // The click position comes from the highlight measured before, so it lies on the day
        // whichever pattern is in use.
        UserInput::Click(Picker()->hWnd(), middle(day));
        const Span clickedDay = highlighted();
        EXPECT_EQ(clickedDay.first, day.first);
        EXPECT_EQ(clickedDay.last, day.last);
        UserInput::Click(Picker()->hWnd(), middle(month));
        EXPECT_EQ(highlighted().first, month.first);
        UserInput::Key(VK_UP);
        // The two rows differ in the leading zero, and the expected text follows the pattern of
        // the row.
        EXPECT_EQ(Picker()->DisplayText(),
                  std::wstring_view(row.shown).starts_with(L"0") ? L"04/07/2026" : L"4/7/2026");
        // Undoes the step, so the remaining checks can compare with the date the row started from.
        UserInput::Key(VK_DOWN);
        ASSERT_EQ(Picker()->DisplayText(), row.shown);
        // Clicks near the right edge of the year and not in its middle, so the whole field must
        // answer and not just its centre.
        UserInput::Click(Picker()->hWnd(), POINT{year.last - 1, 8});
        EXPECT_EQ(highlighted().first, year.first);

        // Taking the focus away must hide the highlight without changing the date.
        SetFocus(nullptr);
        EXPECT_EQ(highlighted().columns, 0) << "the focus gone";
        EXPECT_EQ(Picker()->DisplayText(), row.shown);
        TearDown();
    }
}

TEST_F(DateTimeFixture, DatePickedByMessageTurnsHotAndNotifies)
{
    MakeControl();
    Bind(L"<dataItem name='date' formatString='MM/dd/yyyy' help='Date of the last calibration'/>");
    ASSERT_OK(dataControl->put_Value(CComVariant(L"1/1/1970")));
    ASSERT_OK(dataControl->put_Hot(VARIANT_FALSE));           // the host's clean state: the clean date is the shown one
    // These messages go straight to the picker's window, so no focus is needed, unlike with
    // simulated input. Right selects the day, so the Up that follows gives 2 January and not 1
    // February.
    SendMessageW(Picker()->hWnd(), WM_KEYDOWN, VK_RIGHT, 1);  // the day
    EXPECT_FALSE(Hot()) << "selecting a field changes nothing";
    SendMessageW(Picker()->hWnd(), WM_KEYDOWN, VK_UP, 1);
    EXPECT_TRUE(Hot());
    // Hot shows in three places that must agree: the property, the background colour and the
    // indicator.
    EXPECT_EQ(Picker()->BackColor(), kYellow);
    EXPECT_EQ(control->StatusModeForTesting(), kStatusModeValueChanged);
    EXPECT_EQ(container->changes, 1);
    EXPECT_EQ(ValueText(), L"01/02/1970");
    PumpPendingMessages();
    auto image = RenderWindow(parent, true);
    ASSERT_TRUE(image);
    EXPECT_TRUE(MatchesGolden(*image, "date-time-hot", 8, 4));

    // Back to the clean date by the arrows: not hot any more.
    SendMessageW(Picker()->hWnd(), WM_KEYDOWN, VK_DOWN, 1);
    EXPECT_FALSE(Hot());
    // The indicator returns to none as well, since the picker shows the clean date again.
    EXPECT_EQ(control->StatusModeForTesting(), kStatusModeNone);
    // Going back is a change of its own, so the count rises although the control is no longer hot.
    EXPECT_EQ(container->changes, 2);

    // A click compares with the date last set.
    SendMessageW(Picker()->hWnd(), WM_KEYDOWN, VK_UP, 1);
    // The control must be hot here, or the click below would have nothing to clear.
    ASSERT_TRUE(Hot());
    // Puts the very date the picker has just been stepped to, so the click finds no difference
    // from the date last set.
    ASSERT_OK(dataControl->put_Value(CComVariant(L"1/2/1970")));
    SendMessageW(Picker()->hWnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(Picker()->hWnd(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_FALSE(Hot());
    EXPECT_EQ(Picker()->BackColor(), kOleWindow);
    // The count stood at two. The Up adds the third, and the put and the click together add one
    // more.
    EXPECT_EQ(container->changes, 4);
}

// How the calendar was dropped.
enum class Drop { Button, F4, AltDown };

// One way through the open calendar: how it is opened, which keys follow and which value must
// result. The key list of each row ends with one that closes the calendar.
struct CalendarKeys {
    const char* what;
    DATE value;
    Drop drop;
    std::vector<int> keys;  // VK_CONTROL stays down for the key after it; VK_MENU: Alt+Up
    DATE expected;          // the value after the keys; equal to value: nothing written
    DATE maxDate = 0;       // 0: the picker's own limit
};

TEST_F(DateTimeFixture, CalendarChoosesByKeysAndWritesThroughTheControl)
{
    const DATE saturday = kSaturday7March2026 + kTwoPm;
    // The offsets follow from 7 March 2026: two Downs and a Left are 14 minus 1, so 13 days; End
    // goes to the 31st, 24 days on; Home goes to the 1st, 6 days back. For the date before 1899
    // the fraction .25 still means six in the morning, so a day earlier than -1.25 is -2.25. With
    // the limit two days ahead, four Rights stop at 9 March.
    const CalendarKeys rows[] = {
        {"next day by Return", saturday, Drop::Button, {VK_RIGHT, VK_RETURN}, saturday + 1},
        {"two weeks on and a day back", saturday, Drop::F4, {VK_DOWN, VK_DOWN, VK_LEFT, VK_RETURN}, saturday + 13},
        {"a week back, chosen by Alt+Up", saturday, Drop::AltDown, {VK_UP, VK_MENU}, saturday - 7},
        {"F4 chooses too", saturday, Drop::Button, {VK_END, VK_F4}, saturday + 24},
        {"a month on from the 31st ends on the month's last day",
         46053 + kTwoPm,
         Drop::Button,
         {VK_NEXT, VK_RETURN},
         46081 + kTwoPm},  // 31 January 2026 to 28 February 2026
        {"a year back from 29 February",
         45351,
         Drop::Button,
         {VK_CONTROL, VK_PRIOR, VK_RETURN},
         44985},  // 29 February 2024 to 28 February 2023
        {"first of the month", saturday, Drop::F4, {VK_HOME, VK_RETURN}, saturday - 6},
        {"a day before 1899 keeps its time", -1.25, Drop::F4, {VK_LEFT, VK_RETURN}, -2.25},
        {"the latest day is kept",
         saturday,
         Drop::F4,
         {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RETURN},
         saturday + 2,
         kSaturday7March2026 + 2},
        {"Escape leaves the value", saturday, Drop::Button, {VK_RIGHT, VK_RIGHT, VK_ESCAPE}, saturday},
        {"the same day chosen changes nothing", saturday, Drop::F4, {VK_RIGHT, VK_LEFT, VK_RETURN}, saturday},
    };
    for (const CalendarKeys& row : rows) {
        SCOPED_TRACE(row.what);
        MakeOnDate(row.value);
        // Set after the control has its date and before the calendar opens, so the keys run
        // against the limit.
        if (row.maxDate != 0) Picker()->SetMaxDate(row.maxDate);
        // Kept as text, because the rows without a change must leave Value exactly as it was.
        const std::wstring before = ValueText();
        // F4 and Alt+Down reach the picker only when it has the focus.
        Picker()->SetFocus();
        switch (row.drop) {
        case Drop::Button: ClickDropButton(); break;
        case Drop::F4: UserInput::Key(VK_F4); break;
        case Drop::AltDown:
            // Alt stays down around the arrow; without it, Down would step the selected field
            // instead of opening the calendar.
            UserInput::KeyDown(VK_MENU);
            UserInput::Key(VK_DOWN);
            UserInput::KeyUp(VK_MENU);
            break;
        }
        ASSERT_TRUE(Picker()->DroppedDown());
        EXPECT_TRUE(IsWindowVisible(CalendarWindow()));
        EXPECT_EQ(GetCapture(), CalendarWindow()) << "the open calendar holds the mouse";
        EXPECT_EQ(GetFocus(), Picker()->hWnd()) << "the box keeps the focus";
        // Inside this loop the name hides the fixture's pointer of the same name, so the control
        // itself is reached through Picker and the interfaces here.
        bool control = false;
        for (const int key : row.keys) {
            if (key == VK_CONTROL) {
                UserInput::KeyDown(VK_CONTROL);
                control = true;
                // The key is left down and the loop goes on, so that the next key arrives together
                // with Ctrl.
                continue;
            }
            if (key == VK_MENU) {  // Alt+Up
                UserInput::KeyDown(VK_MENU);
                UserInput::Key(VK_UP);
                UserInput::KeyUp(VK_MENU);
                continue;
            }
            UserInput::Key(key);
            // Released after the one key it was meant for, so the Return that follows a Ctrl+Page
            // Up is a plain Return.
            if (control) UserInput::KeyUp(VK_CONTROL);
            control = false;
        }
        EXPECT_FALSE(Picker()->DroppedDown());
        EXPECT_FALSE(IsWindowVisible(CalendarWindow()));
        // A mouse capture left behind would send later clicks to the hidden calendar.
        EXPECT_EQ(GetCapture(), nullptr);
        // Compared as the full value with its time, since choosing a day must leave the time of
        // day alone.
        EXPECT_DOUBLE_EQ(Picker()->Value(), row.expected);
        const bool changed = row.expected != row.value;
        EXPECT_EQ(Hot(), changed);
        // Moving about in the calendar must not notify: three moves before a Return still make a
        // single change, and Escape makes none.
        EXPECT_EQ(container->changes, changed ? 1 : 0) << "one change notification for a day chosen, none else";
        if (changed) {
            EXPECT_EQ(ValueText(), DTPicker::FormatPickerDate(row.expected, L"MM/dd/yyyy hh:mm:ss tt"));
        } else {
            EXPECT_EQ(ValueText(), before);
        }
        TearDown();
    }
}

TEST_F(DateTimeFixture, CalendarChoosesByClicks)
{
    const DATE saturday = kSaturday7March2026 + kTwoPm;
    MakeOnDate(saturday);
    ClickDropButton();
    ASSERT_TRUE(Picker()->DroppedDown());
    RECT box{};
    RECT calendar{};
    // Screen coordinates for both windows, because the calendar is not laid out inside the picker
    // and its client coordinates could not be compared with the box.
    GetWindowRect(Picker()->hWnd(), &box);
    GetWindowRect(CalendarWindow(), &calendar);
    EXPECT_EQ(calendar.top, box.bottom) << "it drops below the box";
    EXPECT_EQ(calendar.left, box.left);

    // A day of the month shown.
    ClickOnCalendar(Picker()->Calendar()->DayRect(kSaturday7March2026 + 13));
    // A click on a day both chooses it and closes the calendar, while a click on a month button,
    // further down, leaves it open.
    EXPECT_FALSE(Picker()->DroppedDown());
    EXPECT_DOUBLE_EQ(Picker()->Value(), saturday + 13);
    EXPECT_EQ(ValueText(), L"03/20/2026 02:05:09 PM");
    EXPECT_TRUE(Hot());
    EXPECT_EQ(container->changes, 1);

    // The next month's button, then a day of April.
    ClickDropButton();
    ClickOnCalendar(Picker()->Calendar()->NextButtonRect());
    ASSERT_TRUE(Picker()->DroppedDown()) << "the month buttons keep it open";
    // The calendar's current day moves a month on, from 20 March to 20 April, which is 31 days.
    // The picker's value has not changed yet.
    EXPECT_DOUBLE_EQ(Picker()->Calendar()->Current(), kSaturday7March2026 + 13 + 31);
    ClickOnCalendar(Picker()->Calendar()->DayRect(kSaturday7March2026 + 26));  // 2 April
    // The time of the first value is still there after two choices.
    EXPECT_EQ(ValueText(), L"04/02/2026 02:05:09 PM");
    EXPECT_EQ(container->changes, 2);

    // A click outside closes it and changes nothing; so does the button again.
    ClickDropButton();
    RECT client{};
    GetClientRect(CalendarWindow(), &client);
    // The point lies 20 pixels to the right of the calendar. It is sent in the calendar's
    // coordinates, since the open calendar holds the mouse and gets clicks outside it as well.
    UserInput::Click(CalendarWindow(), POINT{client.right + 20, client.bottom / 2});
    EXPECT_FALSE(Picker()->DroppedDown());
    ClickDropButton();
    // The first click on the button opens the calendar and this one closes it again without a
    // choice.
    ClickDropButton();
    EXPECT_FALSE(Picker()->DroppedDown());
    EXPECT_EQ(ValueText(), L"04/02/2026 02:05:09 PM");
    EXPECT_EQ(container->changes, 2);

    // Days past the latest one are shown grey and cannot be chosen.
    Picker()->SetMaxDate(kSaturday7March2026 + 26);
    ClickDropButton();
    // One day past the limit, 3 April: the click must neither choose the day nor close the
    // calendar.
    ClickOnCalendar(Picker()->Calendar()->DayRect(kSaturday7March2026 + 27));
    ClickOnCalendar(Picker()->Calendar()->NextButtonRect());
    EXPECT_TRUE(Picker()->DroppedDown());
    // Neither the click on the late day nor the button for May moves the current day past the
    // limit of 2 April.
    EXPECT_DOUBLE_EQ(Picker()->Calendar()->Current(), kSaturday7March2026 + 26);
    // Closes the calendar without a choice, so the count must still be two.
    UserInput::Key(VK_ESCAPE);
    EXPECT_EQ(container->changes, 2);
}

TEST_F(DateTimeFixture, CalendarClosesWithoutChoiceWhenTheBoxGoesAway)
{
    MakeOnDate(kSaturday7March2026);
    ClickDropButton();
    ASSERT_TRUE(Picker()->DroppedDown());
    // Disabling has to close the calendar itself, because the box can no longer receive the key or
    // click that would do so.
    ASSERT_OK(dtmControl->put_Enable(VARIANT_FALSE));
    EXPECT_FALSE(Picker()->DroppedDown());
    // The capture must go along with the calendar, or the mouse would stay tied to a window that
    // no longer shows.
    EXPECT_EQ(GetCapture(), nullptr);
    ClickDropButton();
    EXPECT_FALSE(Picker()->DroppedDown()) << "a disabled box does not drop";
    ASSERT_OK(dtmControl->put_Enable(VARIANT_TRUE));
    // Dropping works again after enabling, which also opens the calendar for the last step.
    ClickDropButton();
    ASSERT_TRUE(Picker()->DroppedDown());
    // Nothing is checked after it: the test passes when the control can be destroyed with an open
    // calendar that holds the mouse.
    TearDown();  // the control goes while its calendar is open
}

TEST_F(DateTimeFixture, PictureCalendarOpen)
{
    // Fixes the clock before the calendar is made and until the picture is compared, so the result
    // does not depend on the day the test runs.
    WallClockForTesting wall{kMidMarch2026};
    MakeOnDate(kSaturday7March2026 + kTwoPm, L"MM/dd/yyyy");
    ClickDropButton();
    // Moves the calendar's day to 8 March while the box still shows 7 March, so the picture has
    // the two apart.
    UserInput::Key(VK_RIGHT);
    ASSERT_TRUE(Picker()->DroppedDown());
    PumpPendingMessages();
    // The calendar is a window of its own, so rendering the parent alone would leave it out.
    auto image = RenderWindowWithPopups(parent);
    ASSERT_TRUE(image);
    EXPECT_TRUE(MatchesGolden(*image, "date-time-calendar", 8, 6));
}

TEST_F(DateTimeFixture, HotStateAndValuesFromTheHost)
{
    MakeControl();
    Bind(nullptr);
    ASSERT_OK(dataControl->SetMode(kStatusModeInvalidValue, CComBSTR(L"bad")));
    // Turning hot normally sets the changed mark, but an invalid value outranks it and keeps its
    // own.
    ASSERT_OK(dataControl->put_Hot(VARIANT_TRUE));
    EXPECT_EQ(control->StatusModeForTesting(), kStatusModeInvalidValue) << "an invalid value stays marked";
    CComVariant value(L"1/1/1970");
    const DATE before = Picker()->Value();
    ASSERT_OK(dataControl->SetDeviceValue(&value));
    // The date is compared with the one taken just before, since no value has been put yet and the
    // starting date is not given here.
    EXPECT_DOUBLE_EQ(Picker()->Value(), before) << "a device value while hot changes nothing";
    ASSERT_OK(dataControl->SetUserValue(&value));
    EXPECT_DOUBLE_EQ(Picker()->Value(), before) << "a user value never changes anything";
    // The device value that was ignored a moment ago is put again after this, so the only
    // difference between the two calls is the hot state.
    ASSERT_OK(dataControl->put_Hot(VARIANT_FALSE));
    ASSERT_OK(dataControl->SetDeviceValue(&value));
    EXPECT_DOUBLE_EQ(Picker()->Value(), kNewYear1970);
    CComVariant previous;
    ASSERT_OK(dataControl->get_PreviousValue(&previous));
    EXPECT_EQ(Text(previous), L"1/1/1970") << "PreviousValue is the value just set";
    // Access is only kept.
    ASSERT_OK(dataControl->put_Access(kAccessReadOnly));
    // Read-only access does not disable the picker; that is done by the separate Enable property.
    EXPECT_TRUE(Picker()->Enabled());
}

TEST_F(DateTimeFixture, DeviceValueThatIsNoDateIsLoggedAsTheDeviceValues)
{
    MakeControl();
    Bind(nullptr);
    CComVariant value(L"1/1/1970");
    ASSERT_OK(dataControl->SetDeviceValue(&value));
    // The same variable is reused, and the good date before it shows what the picker must keep.
    value = CComVariant(L"not a date");
    ASSERT_OK(dataControl->SetDeviceValue(&value));
    EXPECT_EQ(ErrorLines(), 1u);
    // The text differs from the one logged for Value, so the log tells whether a bad date came
    // from the device or from a put.
    EXPECT_EQ(LastErrorLine(),
              L"Error on DateTime Control IDTMDataControl_SetDeviceValue13 ,Description = Type mismatch");
    EXPECT_DOUBLE_EQ(Picker()->Value(), kNewYear1970);
    EXPECT_FALSE(Hot()) << "a device value leaves the hot state alone";
}

TEST_F(DateTimeFixture, LateBoundMembersReachTheCommonState)
{
    MakeControl();
    Bind(nullptr);
    // A late-bound name carries its interface as a prefix, because a single dispatch interface
    // serves the members of both.
    ASSERT_OK(Put(L"IDTMDataControl_Name", CComVariant(L"date")));
    CComBSTR name;
    ASSERT_OK(dtmControl->get_Name(&name));
    EXPECT_EQ(name.str(), L"date") << "one name for both interfaces";
    ASSERT_OK(Put(L"IDTMDataControl_Value", CComVariant(L"1/1/1970")));
    EXPECT_EQ(Text(Get(L"IDTMDataControl_Value")), L"1/1/1970");
    // The cast in two steps picks the one interface through which the object is handed over as a
    // dispatch pointer.
    ASSERT_OK(Put(L"IDtmControl_GenericDtm", CComVariant(static_cast<IDispatch*>(static_cast<IGenericDtm*>(dtm.p)))));
    CComPtr<IGenericDtm> kept;
    ASSERT_OK(dtmControl->get_GenericDtm(&kept));
    EXPECT_TRUE(kept) << "the control keeps the business object it is given";
    // True put late bound must have the same effects as the typed call, on the indicator and on
    // the colour.
    ASSERT_OK(Put(L"IDTMDataControl_Hot", CComVariant(true)));
    EXPECT_EQ(control->StatusModeForTesting(), kStatusModeValueChanged);
    EXPECT_EQ(Picker()->BackColor(), kYellow);
}

TEST_F(DateTimeFixture, DataItemWithoutPatternKeepsThePreviousOne)
{
    MakeControl();
    Bind(L"<dataItem name='date' formatString='yyyy'/>");
    // An item without a format leaves the pattern yyyy in force, so 1 January 1970 is still given
    // back as 1970.
    ASSERT_OK(dataControl->putref_DataItemDef(Node(L"<dataItem name='date'/>")));
    ASSERT_OK(dataControl->put_Value(CComVariant(L"1/1/1970")));
    EXPECT_EQ(ValueText(), L"1970");
    // An element of another name is passed over entirely, even though it carries a format of its
    // own.
    ASSERT_OK(dataControl->putref_DataItemDef(Node(L"<other formatString='MM'/>")));
    EXPECT_EQ(control->FormatTextForTesting(), L"yyyy");
}

TEST_F(DateTimeFixture, TooltipFollowsHelpAndVisibility)
{
    MakeControl();
    Bind(nullptr);
    EXPECT_EQ(Text(Get(L"ToolTipText")), L"");
    // Hidden before the help text arrives, so the text must be stored without a tooltip window
    // being made for it.
    ASSERT_OK(dtmControl->put_Visible(VARIANT_FALSE));
    ASSERT_OK(dataControl->putref_DataItemDef(Node(L"<dataItem name='date' help='Calibration date'/>")));
    EXPECT_EQ(control->TooltipWindowForTesting(), nullptr) << "an invisible control gets no tooltip";
    EXPECT_EQ(Text(Get(L"ToolTipText")), L"Calibration date");
    ASSERT_OK(dtmControl->put_Visible(VARIANT_TRUE));
    // Showing the control makes the window from the text stored earlier; the help is not put a
    // second time.
    EXPECT_NE(control->TooltipWindowForTesting(), nullptr);
}

TEST_F(DateTimeFixture, GeometryKeepsTheSmallestSize)
{
    MakeControl();
    // Both numbers lie below the smallest size, so the control settles near 500 by 150 and the
    // picker takes the full height.
    control->Size(400, 90);
    PumpPendingMessages();
    EXPECT_NEAR(control->Width(), 500, 15);
    EXPECT_NEAR(control->Height(), 150, 15);
    EXPECT_NEAR(Picker()->Height(), 150, 15);
}

// The contents of one stored set and what must be true after loading it.
struct StoredSet {
    const char* what;
    const wchar_t* name;
    const wchar_t* value;
    // When empty, neither Access nor Enable is written to the bag, so the control has to fall back
    // on its own defaults.
    std::optional<LONG> access;
    bool enabled;
};

// The three property sets the dialogs store for the control.
TEST_F(DateTimeFixture, LoadsTheDialogsPropertySets)
{
    const StoredSet sets[] = {
        {"trend date stamp", L"trend_0_date_stamp", L"01-Jan-70", std::nullopt, true},
        {"date, disabled", L"date", L"1/1/1970", 0, false},
        {"date, read only", L"date", L"01-Jan-70", 0, false},
    };
    for (const StoredSet& set : sets) {
        SCOPED_TRACE(set.what);
        MakeControl();
        CComPtr<IPropertyBag> bag;
        // The control loads without having been bound first, so name and value must be taken
        // without a data item.
        ASSERT_OK(CreateMemoryPropertyBag(&bag));
        CComVariant name(set.name);
        CComVariant value(set.value);
        ASSERT_OK(bag->Write(L"IDTMDataControl_Name", &name));
        ASSERT_OK(bag->Write(L"IDTMDataControl_Value", &value));
        if (set.access) {
            CComVariant access(*set.access);
            // Access and Enable are written together here, so a set with an access value is also a
            // disabled one.
            CComVariant disabled(false);
            ASSERT_OK(bag->Write(L"IDTMDataControl_Access", &access));
            ASSERT_OK(bag->Write(L"IDtmControl_Enable", &disabled));
        }
        CComPtr<IPersistPropertyBag> persist;
        ASSERT_OK(unknown->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&persist)));
        ASSERT_OK(persist->Load(bag, nullptr));
        CComBSTR read;
        ASSERT_OK(dtmControl->get_Name(&read));
        EXPECT_EQ(read.str(), set.name);
        // Both spellings, 01-Jan-70 and 1/1/1970, must give the same day.
        EXPECT_DOUBLE_EQ(Picker()->Value(), kNewYear1970);
        EXPECT_EQ(Picker()->Enabled(), set.enabled);
        LONG access = -1;
        ASSERT_OK(dataControl->get_Access(&access));
        // Without a stored access the property reads 2.
        EXPECT_EQ(access, set.access.value_or(2));
        EXPECT_EQ(ErrorLines(), 0u);

        // Saved again: the value as text, the names once.
        CComPtr<IPropertyBag> saved;
        ASSERT_OK(CreateMemoryPropertyBag(&saved));
        // The first flag clears the changed state after saving, and the second asks not to force
        // out properties that hold their defaults.
        ASSERT_OK(persist->Save(saved, TRUE, FALSE));
        CComVariant savedValue;
        ASSERT_OK(saved->Read(L"IDTMDataControl_Value", &savedValue, nullptr));
        // The spelling that was loaded is not kept: 01-Jan-70 is saved as 1/1/1970 too, in the
        // general form.
        EXPECT_EQ(Text(savedValue), L"1/1/1970");
        CComVariant controlName;
        // The name belongs to both interfaces but is written under the data interface alone, so
        // reading it under the other must fail.
        EXPECT_TRUE(FAILED(saved->Read(L"IDtmControl_Name", &controlName, nullptr)));
        TearDown();
    }
}

TEST_F(DateTimeFixture, StoredValueThatIsNoDateIsLogged)
{
    MakeControl();
    Bind(nullptr);
    CComPtr<IPropertyBag> bag;
    ASSERT_OK(CreateMemoryPropertyBag(&bag));
    CComPtr<IPersistPropertyBag> persist;
    ASSERT_OK(unknown->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&persist)));
    // Loading succeeds even so: a stored value that is no date is logged like one that is put, and
    // does not stop the container from loading the control.
    ASSERT_OK(persist->Load(bag, nullptr));  // no value stored: "test"
    EXPECT_EQ(ErrorLines(), 1u);
    // Searching backwards from position 0 can match only at the start, so this checks the
    // beginning of the line and leaves its description open.
    EXPECT_EQ(LastErrorLine().rfind(L"Error on IDTMDataControl_Value13", 0), 0u) << Narrow(LastErrorLine());
}

TEST_F(DateTimeFixture, PictureNormal)
{
    MakeControl();
    Bind(L"<dataItem name='date' formatString='MM/dd/yyyy'/>");
    CComVariant value(L"3/7/2026");
    // Given as a device value, so the picture shows the control clean, without the hot colour.
    ASSERT_OK(dataControl->SetDeviceValue(&value));
    PumpPendingMessages();
    auto image = RenderWindow(parent, true);
    ASSERT_TRUE(image);
    EXPECT_TRUE(MatchesGolden(*image, "date-time-normal", 8, 4));
}

// The control told a screen reader nothing ("DTMDateTimeControl:"), and a disabled one drew its
// date in black where the other data controls grey theirs.
TEST_F(DateTimeFixture, DescribedByItsDateAndStateGreyWhenDisabled)
{
    MakeControl();
    Bind(L"<dataItem name='date' formatString='MM/dd/yyyy'/>");
    CComVariant value(L"3/15/2024");
    ASSERT_OK(dataControl->SetDeviceValue(&value));
    // The enabled row comes first and the disabled one last, so the control is still disabled when
    // the picture is taken after the loop.
    const struct {
        bool enable;
        const wchar_t* text;
    } rows[] = {
        {true, L"03/15/2024, date picker"},
        {false, L"03/15/2024, date picker, disabled"},
    };
    CComDispatchDriver driver(unknown);
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.enable);
        CComVariant enable(row.enable);
        // Put by its late-bound name, as a script in the page would do it.
        ASSERT_OK(driver.PutPropertyByName(L"IDtmControl_Enable", &enable));
        const std::vector<DescribedWindow> told = DescribeWindowTree(host);
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.front().description.role, L"DTMControlsWrenR1.DTMDateTimeControl");
        EXPECT_EQ(told.front().description.text, row.text);
        // A single entry means that the picker's window is not announced a second time beside the
        // control.
        EXPECT_EQ(told.size(), 1u);  // the picker is a part of the control
    }
    // The change to disabled has left a repaint waiting, and the picture must show the greyed
    // date.
    PumpPendingMessages();
    auto image = RenderWindow(parent, true);
    ASSERT_TRUE(image);
    EXPECT_TRUE(MatchesGolden(*image, "date-time-disabled", 8, 4));
}

}  // namespace
}  // namespace wren::test
