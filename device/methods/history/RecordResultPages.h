#pragma once
// The pages that show what the measurement history found:
// - MHFoundRecordPage: a record without status conditions; read the next record or exit.
// - MHFoundRecordAdditionalSignalPage: a record with status conditions; read the next record,
//   list the conditions, or exit.
// - MHShowingAdditionalRecordPage: the status conditions active when the record was taken, one
//   label each, with the choice buttons moved below the list; read the next record or exit.
// Before reading the next record each page leaves its number in the method value "PreviousPage"
// (10, 5, 15), so that the end-of-store message returns to it. Each activation enables the
// choices and shows the current text again, also when the next record lands on the page shown.
// The next record's search (search type 3) is checked: a refused write ends on "AbortOnError".
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"

#include <string>
#include <vector>

class MeasurementHistoryWizard;

class RecordResultPage : public CWrenRev1DtmMethodPage {
    DECLARE_DYNAMIC(RecordResultPage)

public:
    static constexpr int kReadNext = 1384;
    static constexpr int kShowStatus = 1385;
    static constexpr int kExit = 1386;

    BOOL OnInitDialog() override;

    // Writes search type 3 and fetches the record; the page number goes to "PreviousPage" first.
    void FetchNextRecord(int previousPage);

protected:
    RecordResultPage(UINT dialogId, std::vector<int> choices);

    MeasurementHistoryWizard* HistoryWizard() const;
    void EnableChoices(bool enable);
    // The checked choice, 0 when none.
    int CheckedChoice() const;

    std::vector<int> m_choices;
};

class MHFoundRecordPage : public RecordResultPage {
    DECLARE_DYNCREATE(MHFoundRecordPage)

public:
    static constexpr UINT kDialogId = 9783;

    MHFoundRecordPage();

    BOOL OnSetActive() override;
    int HandleOKBtnClick() override;
};

class MHFoundRecordAdditionalSignalPage : public RecordResultPage {
    DECLARE_DYNCREATE(MHFoundRecordAdditionalSignalPage)

public:
    static constexpr UINT kDialogId = 9782;

    MHFoundRecordAdditionalSignalPage();

    BOOL OnSetActive() override;
    int HandleOKBtnClick() override;

    // The translated labels of the status conditions of the stored record, in table order; the
    // blank text when none is set.
    std::vector<std::wstring> StatusLabels();
    void ShowAdditionalStatus();
};

class MHShowingAdditionalRecordPage : public RecordResultPage {
    DECLARE_DYNCREATE(MHShowingAdditionalRecordPage)

public:
    static constexpr UINT kDialogId = 9780;
    static constexpr int kHeaderLabel = 6083;
    static constexpr int kListLabel = 1389;
    static constexpr int kChoiceX = 70;
    // Pixels between the end of the list and the first choice.
    static constexpr int kListGap = 6;

    MHShowingAdditionalRecordPage();
    ~MHShowingAdditionalRecordPage() override;

    BOOL OnSetActive() override;
    int HandleOKBtnClick() override;

    void SetStatusLabels(std::vector<std::wstring> labels);
    void ShowStatusText();
    const std::vector<std::wstring>& StatusLabels() const { return m_labels; }

    // The client y of "Read next record" for a list of count labels ("Exit" 30 below it).
    static int ChoiceTop(int count) { return (count / 4 - 1) * 50 + 170; }

private:
    // Sizes the list to end above the choices placed at choiceTop.
    void FitListAbove(int choiceTop);

    std::vector<std::wstring> m_labels;
    int m_labelCount = 0;
};
