#pragma once
// The five date entry pages of the time stamp search: EnterYear, EnterMonth, EnterDay, EnterHour
// and EnterMinute, one field each (year since 2000, month, day, hour, minute). Each opens with the
// wizard's converter field (the reference time), checks the number typed (a whole number) against
// the field's range and either stores it ("Year_value", ...) and opens the next page with its date
// message, or shows the formatted error on "AcknowledgeAndActivatePage", which returns to the page. The
// minute page completes the time, writes it as "search_timestamp" (VT_I4) and fetches the record;
// a refused write ends on "AbortOnError" with the description. A text that is no whole number as
// typed ("1.5", "1e1", "1,0", letters) is refused naming the rule and the field's range; the box
// shows its previous value again and nothing is stored.
//
// The range of a field depends on the fields entered before it, so that the date exists (no
// 31 February, 29 February only in leap years) and lies no later than 2038-01-19 03:14, the last
// minute a record time (signed 32-bit Unix seconds) can hold.
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"

class MeasurementHistoryWizard;

class DateEntryPage : public CWrenRev1DtmMethodPage {
    DECLARE_DYNAMIC(DateEntryPage)

public:
    static constexpr UINT kDialogId = 9784;
    static constexpr int kEntryBox = 2221;

    enum class Field { Year, Month, Day, Hour, Minute };

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnBtnOk() override;
    int HandleOKBtnClick() override;

    // The page's valid values, after the fields entered before it.
    int LowestValue() const;
    int HighestValue();

protected:
    explicit DateEntryPage(Field field);

    // Stores the field and goes on (the minute page: completes the time and searches).
    virtual void AcceptValue(int value);
    void RejectValue(int value);

    MeasurementHistoryWizard* HistoryWizard() const;
    int EnteredValue(const wchar_t* name);

private:
    int ConverterField();

    Field m_field;
};

class EnterYear : public DateEntryPage {
    DECLARE_DYNCREATE(EnterYear)

public:
    EnterYear() : DateEntryPage(Field::Year) {}
};

class EnterMonth : public DateEntryPage {
    DECLARE_DYNCREATE(EnterMonth)

public:
    EnterMonth() : DateEntryPage(Field::Month) {}
};

class EnterDay : public DateEntryPage {
    DECLARE_DYNCREATE(EnterDay)

public:
    EnterDay() : DateEntryPage(Field::Day) {}
};

class EnterHour : public DateEntryPage {
    DECLARE_DYNCREATE(EnterHour)

public:
    EnterHour() : DateEntryPage(Field::Hour) {}
};

class EnterMinute : public DateEntryPage {
    DECLARE_DYNCREATE(EnterMinute)

public:
    EnterMinute() : DateEntryPage(Field::Minute) {}

    void SearchByTimeStamp(int minute);

protected:
    void AcceptValue(int value) override { SearchByTimeStamp(value); }
};
