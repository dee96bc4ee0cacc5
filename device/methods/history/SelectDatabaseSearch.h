#pragma once
// SelectDatabaseSearch: the first page of the measurement history, the choice of search. "Oldest
// Record" and "Newest Record" write the search and fetch the record at once; "Search for specific
// time stamp" writes a time stamp search for time 0, reads the time of the record it finds as
// the reference and opens "EnterYear", whose pages offer the reference's fields. A search the
// device refuses (either write) ends on "AbortOnError" with the description; the previous record
// is never shown as found. A reference time that cannot be read offers no time.
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"

class MeasurementHistoryWizard;

class SelectDatabaseSearch : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(SelectDatabaseSearch)

public:
    static constexpr UINT kDialogId = 9759;
    static constexpr int kNewest = 1394;
    static constexpr int kTimeStamp = 1395;
    static constexpr int kOldest = 1396;

    SelectDatabaseSearch();

    BOOL OnInitDialog() override;
    int HandleOKBtnClick() override;

    // Writes the time stamp search and reads the reference time (busy read again), then opens the
    // time stamp entry; a time that cannot be read ends on "AbortOnError" naming the read and the
    // search that stays written.
    void ReadReferenceTime();
    void StartTimeStampEntry();

    int SearchType() const { return m_searchType; }
    std::int32_t ReferenceTime() const { return m_referenceTime; }

private:
    MeasurementHistoryWizard* HistoryWizard() const;
    // Writes the search of the type for time 0 (one request when together); false after the
    // failure was reported.
    bool WriteSearch(bool together);

    std::int32_t m_searchType = 0;
    std::int32_t m_referenceTime = 0;
};
