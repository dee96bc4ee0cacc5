/*
 * Fixes one spelling for the page names, method values and data items that the history code looks
 * up by string, and one value for the codes it compares. The record list drives reading and
 * storing alike: what it names is read by FetchRecord, required in the answer and stored as a
 * method value under the same name. The "PreviousPage" numbers decide where Next leads after one
 * of the two device answers at the end.
 */
#pragma once
// The names the measurement history's wizard and pages share: pages, method values, data items.

namespace Wren::History {

// Pages.
inline constexpr wchar_t kSelectDatabaseSearch[] = L"SelectDatabaseSearch";
inline constexpr wchar_t kEnterYear[] = L"EnterYear";
inline constexpr wchar_t kEnterMonth[] = L"EnterMonth";
inline constexpr wchar_t kEnterDay[] = L"EnterDay";
inline constexpr wchar_t kEnterHour[] = L"EnterHour";
inline constexpr wchar_t kEnterMinute[] = L"EnterMinute";
inline constexpr wchar_t kFoundRecordPage[] = L"MHFoundRecordPage";
inline constexpr wchar_t kFoundRecordWithStatusPage[] = L"MHFoundRecordAdditionalSignalPage";
inline constexpr wchar_t kStatusListPage[] = L"MHShowingAdditionalRecordPage";
inline constexpr wchar_t kAcknowledgePage[] = L"AcknowledgeAndActivatePage";
inline constexpr wchar_t kResponsePage[] = L"DisplayResponseMessage";
inline constexpr wchar_t kCompletePage[] = L"MethodCompletePageBroadCast";
inline constexpr wchar_t kCancelPage[] = L"MethodCancelPageBroadCast";
inline constexpr wchar_t kWriteProtectedPage[] = L"HistoryWriteProtected";
inline constexpr wchar_t kLockedPage[] = L"HistoryLocked";

// Method values.
inline constexpr wchar_t kPreviousPage[] = L"PreviousPage";
// Holds 0 for a record without a status condition, otherwise 1 to 3, as ClassifyRecordStatus sets
// it.
inline constexpr wchar_t kStatusClass[] = L"status";
inline constexpr wchar_t kYearValue[] = L"Year_value";
inline constexpr wchar_t kMonthValue[] = L"Month_value";
inline constexpr wchar_t kDayValue[] = L"Day_value";
// The minute has no such value, because EnterMinute hands it straight to SearchByTimeStamp.
inline constexpr wchar_t kHourValue[] = L"Hour_value";
// "PreviousPage" of each result page.
inline constexpr int kFromStatusPage = 5;
// FetchRecord turns 10 into kFoundRecordPage, 5 into kFoundRecordWithStatusPage and 15 into
// kStatusListPage; another number leads to kCompletePage.
inline constexpr int kFromFoundPage = 10;
inline constexpr int kFromStatusListPage = 15;

// Data items of the search.
inline constexpr wchar_t kSearchType[] = L"search_type";
inline constexpr wchar_t kSearchTimestamp[] = L"search_timestamp";
inline constexpr wchar_t kReadTime[] = L"read_time";
// Read by itself ahead of the record and its result dropped. It is not in kRecordItems, so a
// missing result for it does not make the record fail.
inline constexpr wchar_t kBatteryNotMapped[] = L"battery_digital_value_DB_DNM";
inline constexpr int kSearchAtTimestamp = 0;
inline constexpr int kSearchOldest = 1;
inline constexpr int kSearchNewest = 2;
inline constexpr int kSearchNext = 3;

// Record items, in the order they are read.
inline constexpr wchar_t kDeviceStatus[] = L"device_status_DB";
inline constexpr wchar_t kSpecificStatus0[] = L"device_specific_status_0_DB";
inline constexpr wchar_t kSpecificStatus1[] = L"device_specific_status_1_DB";
inline constexpr wchar_t kSpecificStatus2[] = L"device_specific_status_2_DB";
inline constexpr wchar_t kSpecificStatus3[] = L"device_specific_status_3_DB";
inline constexpr wchar_t kSpecificStatus5[] = L"device_specific_status_5_DB";
inline constexpr wchar_t kSensorValue[] = L"sensor1_digital_value_DB";
inline constexpr wchar_t kSensorUnits[] = L"sensor1_digital_units_DB";
inline constexpr wchar_t kCjcValue[] = L"cjc_digital_value_DB";
inline constexpr wchar_t kCjcUnits[] = L"cjc_digital_units_DB";
inline constexpr wchar_t kAmbientValue[] = L"ambient_digital_value_DB";
inline constexpr wchar_t kAmbientUnits[] = L"ambient_digital_units_DB";
inline constexpr wchar_t kBatteryValue[] = L"battery_digital_value_DB";
// The value 1 selects the "network" record texts, any other value the "uncertain" ones.
inline constexpr wchar_t kTimeStatus[] = L"time_status";
inline constexpr wchar_t kStandardizedStatus3[] = L"standardized_status_3_DB";
// An item added here is read, must be present in the answer and is stored without further code. It
// enters the status class only if StoreRecordValues also copies it to a member that
// ClassifyRecordStatus tests.
inline constexpr const wchar_t* kRecordItems[] = {
    kReadTime,        kDeviceStatus, kSpecificStatus1, kSpecificStatus0,    kSpecificStatus2, kSpecificStatus3,
    kSpecificStatus5, kSensorValue,  kSensorUnits,     kCjcValue,           kCjcUnits,        kAmbientValue,
    kAmbientUnits,    kBatteryValue, kTimeStatus,      kStandardizedStatus3};

// The CJC units code of a record without a CJC value.
inline constexpr int kNoCjcUnits = 250;
// Device answers of the record read.
inline constexpr unsigned kStatusAllRead = 0x8000012Fu;
// FetchRecord compares both answers as whole codes and shows them on kResponsePage instead of the
// abort page.
inline constexpr unsigned kStatusStoreEmpty = 0x80000132u;

}  // namespace Wren::History
