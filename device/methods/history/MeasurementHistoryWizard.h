#pragma once
// MeasurementHistoryWizard: the wizard of the measurement history. A write-protected or locked
// device takes no search (a write): the method then stops before its first page, on
// "HistoryWriteProtected" or "HistoryLocked" (a failed read of either on "AbortOnErrorBroadCast").
// It owns the date converter
// and the status bytes of the last record read, and fetches records: after a page has written the
// search (oldest, newest, next, or a time stamp), FetchRecord reads the record, stores it in the
// method values, classifies its status and shows it on "MHFoundRecordPage" (no status condition)
// or "MHFoundRecordAdditionalSignalPage". The end of the store and an empty store show their
// description on "DisplayResponseMessage", whose Next returns to the page named by the method
// value "PreviousPage"; any other failure ends on "AbortOnErrorBroadCast".
//
// Record texts are translated formats: the date and time text takes month, day, year (integer,
// years since 2000), hour and minute; the record text adds sensor 1 value and unit, CJC value and
// unit (left out when the record has no CJC, units code 250), ambient value and unit and the
// battery value. Every argument but the year is a text; a format that does not fit is shown
// unformatted (checked formatter).
//
// User-interface thread only.

#include "device/methods/history/MeasurementDateConverter.h"

#include "DtmLib/method/DtmMethodWizard.h"

#include <memory>
#include <string>

class MeasurementHistoryWizard : public DtmLib::DtmMethodWizard {
    DECLARE_DYNCREATE(MeasurementHistoryWizard)

public:
    MeasurementHistoryWizard() = default;
    ~MeasurementHistoryWizard() override;

    BOOL OnInitDialog() override;

    void FetchRecord();
    std::wstring GetDateTimeText(const std::wstring& key);
    std::wstring FormatRecordText(const std::wstring& key);
    std::wstring GetUnitLabel(const std::wstring& enumeration, const std::wstring& code);
    void StoreRecordValues(DtmLib::ItemValueResultCollection results);
    void ClassifyRecordStatus();
    void ShowFoundRecord(const std::wstring& key);
    void ShowFoundRecordWithStatus(const std::wstring& key);

    // The converter (created on demand when OnInitDialog has not run, as in a bare test).
    MeasurementDateConverter& Converter();
    int RecordStatusClass() const { return m_statusClass; }
    // The text key of the stored record (by status class, CJC units and time status).
    std::wstring RecordTextKey();

    // The translated text of the key (the key itself when there is none).
    std::wstring Translate(const std::wstring& key);

    // Two-digit text of a date part: 7 gives "07", 12 stays "12".
    static std::wstring TwoDigits(int value);
    // The text of a record value: printf format of the value as a float, or "NaN".
    static std::wstring ValueText(const VARIANT& value, const wchar_t* format);

private:
    void ShowRecordOn(const wchar_t* pageName, const std::wstring& key);
    int MethodInteger(const wchar_t* name);

    std::unique_ptr<MeasurementDateConverter> m_converter;
    std::int32_t m_deviceStatus = 0;
    std::int32_t m_specificStatus1 = 0;
    std::int32_t m_specificStatus0 = 0;
    std::int32_t m_specificStatus2 = 0;
    std::int32_t m_specificStatus3 = 0;
    std::int32_t m_timeStatus = 0;
    std::int32_t m_statusClass = 0;
};
