/*
 * Asks for a date and time one field per page, from year to minute, and then searches the history
 * by the resulting time stamp. A page shows its field from the wizard's converter, checks what was
 * typed, and either stores it as a method value and moves on, or sends the user to the acknowledge
 * page, which leads back. The upper bound of a field is computed from the method values of the
 * fields before it, so the pages have to run in order. The minute step gathers these values into
 * the converter and writes the search time stamp.
 */
#include "device/methods/history/DateEntryPages.h"

#include "device/methods/history/HistoryNames.h"
#include "device/methods/history/MeasurementHistoryWizard.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/automation/WideFormat.h"

#include <climits>

namespace MH = Wren::History;

IMPLEMENT_DYNAMIC(DateEntryPage, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(EnterYear, DateEntryPage)
IMPLEMENT_DYNCREATE(EnterMonth, DateEntryPage)
IMPLEMENT_DYNCREATE(EnterDay, DateEntryPage)
IMPLEMENT_DYNCREATE(EnterHour, DateEntryPage)
IMPLEMENT_DYNCREATE(EnterMinute, DateEntryPage)

namespace {

// One row per entry page. The next members say where an accepted value leads and with which
// message; page and errorKey serve a rejected one, as the page to return to and the text to show.
struct FieldPage {
    const wchar_t* page;
    const wchar_t* dateItem;
    const wchar_t* methodValue;  // none for the minute
    const wchar_t* nextPage;
    const wchar_t* nextMessage;
    const wchar_t* errorKey;
};

// The field's number is the index, so the rows must keep the order of the Field enumerators. The
// table is static, which keeps the returned reference valid.
const FieldPage& PageOf(DateEntryPage::Field field)
{
    static const FieldPage kPages[] = {
        {MH::kEnterYear, L"dd_mm_yy_year", MH::kYearValue, MH::kEnterMonth, L"enter_month_label",
         L"incorrect_year_label"},
        {MH::kEnterMonth, L"dd_mm_yy_month", MH::kMonthValue, MH::kEnterDay, L"enter_day_label",
         L"incorrect_month_label"},
        {MH::kEnterDay, L"dd_mm_yy_day", MH::kDayValue, MH::kEnterHour, L"enter_hour_label", L"incorrect_day_label"},
        {MH::kEnterHour, L"dd_mm_yy_hour", MH::kHourValue, MH::kEnterMinute, L"enter_min_label",
         L"incorrect_hour_label"},
        {MH::kEnterMinute, L"dd_mm_yy_minute", nullptr, nullptr, nullptr, L"incorrect_min_label"},
    };
    return kPages[static_cast<int>(field)];
}

}  // namespace

DateEntryPage::DateEntryPage(Field field) : CWrenRev1DtmMethodPage(kDialogId), m_field(field) {}

// Null when the page sits in a different kind of wizard; callers have to check before use.
MeasurementHistoryWizard* DateEntryPage::HistoryWizard() const
{
    return dynamic_cast<MeasurementHistoryWizard*>(GetWizard());
}

int DateEntryPage::EnteredValue(const wchar_t* name)
{
    MeasurementHistoryWizard* wizard = HistoryWizard();
    return wizard != nullptr ? AsInteger(wizard->GetMethodValue(name).GetValueRef()) : 0;
}

int DateEntryPage::ConverterField()
{
    MeasurementHistoryWizard* wizard = HistoryWizard();
    if (wizard == nullptr) return 0;
    const MeasurementDateConverter& date = wizard->Converter();
    switch (m_field) {
    case Field::Year: return date.year;
    case Field::Month: return date.month;
    case Field::Day: return date.day;
    case Field::Hour: return date.hour;
    case Field::Minute: return date.minute;
    }
    return 0;
}

// Months and days count from 1, while year, hour and minute may be 0.
int DateEntryPage::LowestValue() const { return (m_field == Field::Month || m_field == Field::Day) ? 1 : 0; }

// Every earlier field is read up front, but each case passes on only those that rank above its
// own: the day limit uses year and month and ignores the hour.
int DateEntryPage::HighestValue()
{
    const int year = EnteredValue(MH::kYearValue);
    const int month = EnteredValue(MH::kMonthValue);
    const int day = EnteredValue(MH::kDayValue);
    const int hour = EnteredValue(MH::kHourValue);
    switch (m_field) {
    case Field::Year: return MeasurementDateConverter::MaxYear();
    case Field::Month: return MeasurementDateConverter::MaxMonth(year);
    case Field::Day: return MeasurementDateConverter::MaxDay(year, month);
    case Field::Hour: return MeasurementDateConverter::MaxHour(year, month, day);
    case Field::Minute: return MeasurementDateConverter::MaxMinute(year, month, day, hour);
    }
    return 0;
}

// Goes straight to DtmPropertyPage, so any OnInitDialog of the classes in between is passed over;
// a change made there does not reach these pages.
BOOL DateEntryPage::OnInitDialog()
{
    DTM_SCOPE_TRACE("DateEntryPage::OnInitDialog");
    _WndHandle = m_hWnd;
    (void)SetDtmDataControlName(kEntryBox, _ProcessItem);
    (void)DtmLib::DtmPropertyPage::OnInitDialog();
    return TRUE;
}

BOOL DateEntryPage::OnSetActive()
{
    DTM_SCOPE_TRACE("DateEntryPage::OnSetActive");
    UpdateButtons();
    StartPageTimer();
    (void)DtmLib::DtmPropertyPage::OnSetActive();
    ShowMessageText(_Message);
    // The box is filled from the converter, not from the last entry, so a user who returns from
    // the acknowledge page does not find the rejected number again.
    const int value = ConverterField();
    (void)SetDtmDataControlName(kEntryBox, _ProcessItem);
    // The result of the write is not looked at: the page opens and shows the value even if the
    // date item could not be written.
    DtmLib::ItemResult result;
    (void)WriteItem(PageOf(m_field).dateItem, IntValue(value), result);
    (void)SetDtmControlValue(_ProcessItem, IntValue(value));
    return TRUE;
}

void DateEntryPage::OnBtnOk()
{
    (void)ClearHot(kEntryBox);
    DtmLib::DtmMethodPage::OnBtnOk();
}

int DateEntryPage::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("DateEntryPage::HandleOKBtnClick");
    _variant_t shown = IntValue(0);
    if (GetDtmControlValue(_ProcessItem, shown) == 0) return 0;
    // Whole numbers as typed: "1.5" is no year and is not rounded, "1e1" or "1,0" not read as another.
    double typed = 0.0;
    const std::wstring fault = EntryFault(shown, true, &typed);
    // The limits are tested while the number is still a double, because casting one outside the
    // int range is undefined. 3000000000, for instance, exceeds INT_MAX (2147483647) and is
    // refused here.
    if (!fault.empty() || typed < INT_MIN || typed > INT_MAX) {
        ShowRefusedEntry(_ProcessItem, EntryRefusal(fault, RangeText(true, LowestValue(), HighestValue())));
        PutPreviousValue(kEntryBox);
        return 0;
    }
    const int value = static_cast<int>(typed);
    // Only whole numbers get this far. A 0 is rejected on the month page, whose lowest value is 1,
    // but passes the lower limit on the hour page.
    if (value >= LowestValue() && value <= HighestValue()) {
        AcceptValue(value);
    } else {
        RejectValue(value);
    }
    return 0;
}

// Needs a row with a method value and a next page. The minute row has null for both, so a minute
// must not be passed through here.
void DateEntryPage::AcceptValue(int value)
{
    const FieldPage& page = PageOf(m_field);
    MeasurementHistoryWizard* wizard = HistoryWizard();
    if (wizard == nullptr) return;
    wizard->SetMethodValue(DtmLib::ItemValue(page.methodValue, IntValue(value)));
    const std::wstring message = wizard->GetDateTimeText(page.nextMessage);
    DtmLib::DtmMethodPage* next = GetPageByName(page.nextPage);
    if (next == nullptr) return;
    // Set before the activation, since an entry page shows its message from OnSetActive.
    next->SetMessage(message);
    ActivatePage(page.nextPage);
}

void DateEntryPage::RejectValue(int value)
{
    const FieldPage& page = PageOf(m_field);
    // The localized text is itself the format string, so its placeholder has to fit an int.
    const std::wstring message = FormatWide(std::wstring(GetLocalizedString(page.errorKey).GetString()), value);
    DtmLib::DtmMethodPage* acknowledge = GetPageByName(MH::kAcknowledgePage);
    if (acknowledge == nullptr) return;
    // All the entry pages share the acknowledge page, so the way back is set on each rejection;
    // after a wrong hour it leads to the hour page.
    acknowledge->SetNextPage(page.page);
    acknowledge->SetMessage(message);
    ActivatePage(MH::kAcknowledgePage);
}

void EnterMinute::SearchByTimeStamp(int minute)
{
    DTM_SCOPE_TRACE("EnterMinute::SearchByTimeStamp");
    MeasurementHistoryWizard* wizard = HistoryWizard();
    if (wizard == nullptr) return;
    MeasurementDateConverter& date = wizard->Converter();
    date.minute = minute;
    date.year = EnteredValue(MH::kYearValue);
    date.month = EnteredValue(MH::kMonthValue);
    date.day = EnteredValue(MH::kDayValue);
    date.hour = EnteredValue(MH::kHourValue);
    // Must follow all five assignments and precede the read of date.seconds below, or the search
    // would use a time that does not match the entry.
    date.ToSeconds();
    _variant_t seconds;
    seconds.vt = VT_I4;
    seconds.lVal = date.seconds;
    DtmLib::ItemResult result;
    // Any result other than 1 ends the search here, so a record is fetched only after the time
    // stamp was written. The converter keeps the entered date either way.
    if (WriteItemAndReportError(MH::kSearchTimestamp, seconds, result) != 1) return;
    wizard->FetchRecord();
}
