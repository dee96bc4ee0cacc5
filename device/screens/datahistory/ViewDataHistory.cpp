/*
 * Rebuilds the history grid from read responses, using a mark in the value cache to remember that
 * a rebuild is due. Opening the view and the refresh button set the mark. Each response first
 * settles whether history is shown at all, and only then, if the mark stands, replaces the rows;
 * the mark is cleared once all rows are there. Responses always go on to the base class, whether
 * or not the grid was rebuilt.
 */
#include "device/screens/datahistory/ViewDataHistory.h"

#include "device/screens/datahistory/TrendRows.h"

#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/config/EnumerationDefinitions.h"
#include "DtmLib/logging/DtmLogger.h"

#include <list>
#include <stdexcept>

namespace Wren {

namespace {

// The enumeration of row 0's quality serves the status texts of all rows.
constexpr wchar_t kTrendQualityEnumeration[] = L"trend_value_0_data_quality";
constexpr wchar_t kTrendUpdateChartItem[] = L"trend_value_0_update_chart";
constexpr wchar_t kTrendControlItem[] = L"trend_control";
// What the view shows of the history the device records, beside the grid: the trend's settings
// and the stamp of its first sample, with their labels.
constexpr const wchar_t* kHistoryControls[] = {
    L"device_variable_label", L"trend_device_variable_code", L"trend_digital_units_label", L"trend_digital_units",
    L"sample_interval_label", L"trend_sample_interval",      L"SECOND_OVERVIEW_LABEL",     L"trend_0_date_stamp_label",
    L"trend_0_date_stamp",    L"trend_0_time_stamp_label",   L"trend_0_time_stamp",        L"hh_mm_ss_label"};

}  // namespace

IMPLEMENT_DYNCREATE(ViewDataHistory, CWrenRev1DtmPropertyPage)

BEGIN_MESSAGE_MAP(ViewDataHistory, CWrenRev1DtmPropertyPage)
    ON_BN_CLICKED(kDataHistoryRefresh, &ViewDataHistory::OnRefresh)
END_MESSAGE_MAP()

ViewDataHistory::ViewDataHistory() : CWrenRev1DtmPropertyPage(kViewDataHistoryTemplate) {}

ViewDataHistory::~ViewDataHistory() = default;

// Ties m_grid to the dialog's list control. Before the first exchange the grid has no window,
// which is why other methods test GetSafeHwnd() first.
void ViewDataHistory::DoDataExchange(CDataExchange* dx) { DDX_Control(dx, kDataHistoryGrid, m_grid); }

void ViewDataHistory::SetRefreshMark(int value)
{
    DtmLib::ItemValueCollection values;
    values.Add(DtmLib::ItemValue(kRefreshTrendMark, CComVariant(value, VT_INT)));
    static_cast<void>(WriteDataToCache(values));
}

bool ViewDataHistory::RefreshPending()
{
    DtmLib::ItemCollection items;
    items.Add(DtmLib::Item(kRefreshTrendMark));
    DtmLib::ItemValueResultCollection results;
    static_cast<void>(ReadDataFromCache(items, results));
    if (!results.Contains(kRefreshTrendMark)) return false;
    const DtmLib::ItemValueResult& mark = results[kRefreshTrendMark];
    // A mark that is absent, empty or not a number counts as no refresh due.
    try {
        return !mark.GetStringValue().empty() && mark.GetIntValue() == 1;
    } catch (const std::exception&) {
        return false;
    }
}

BOOL ViewDataHistory::OnInitDialog()
{
    // Set before the base class initialises the page, so the mark already stands for any response
    // that follows from that.
    SetRefreshMark(1);
    static_cast<void>(CWrenRev1DtmPropertyPage::OnInitDialog());
    // Needs the grid's window, which exists only after the data exchange in the base class's
    // OnInitDialog.
    InitializeGrid();
    return TRUE;
}

void ViewDataHistory::InitializeGrid()
{
    // Cleared first so that a second call does not double the names. The value name is pushed
    // before the quality name, which is derived from it.
    m_qualityItems.clear();
    m_valueItems.clear();
    for (int i = 0; i < kTrendRowCount; ++i) {
        m_valueItems.push_back(L"trend_value_" + std::to_wstring(i));
        m_qualityItems.push_back(m_valueItems.back() + L"_data_quality");
    }
    static_cast<void>(m_grid.InsertColumns({L"Status", L"Value"}));
}

void ViewDataHistory::OnRefresh()
{
    // Asks for one item only; the mark set below is what makes a later response rebuild the rows.
    DtmLib::ItemCollection items;
    items.Add(DtmLib::Item(kTrendUpdateChartItem));
    AsyncReadItems(DtmLib::kRefreshRelationTag, items);
    SetRefreshMark(1);
}

void ViewDataHistory::ShowHistoryState(const DtmLib::ItemValueResultCollection& results)
{
    const auto found = results.GetIndex().find(kTrendControlItem);
    if (found == results.GetIndex().end()) return;
    const DtmLib::ItemValueResult& control = found->second;
    const bool failed = (control.GetStatus().GetCode() & DtmLib::StatusCode::kFailureBit) != 0;
    try {
        // The status is tested first, so the value of a failed entry is never converted.
        m_recording = !failed && control.GetIntValue() != 0;
    } catch (const std::exception&) {
        m_recording = false;
    }
    if (!m_recording) {
        // No sample stays on the page: none is history now.
        if (m_grid.GetSafeHwnd() != nullptr) m_grid.DeleteAllItems();
        m_row = 0;
    }
    // The note's name is the key of its text.
    if (const CComPtr<IDtmControl> note = GetDtmControlFromID(kDataHistoryNote)) {
        if (!m_recording) {
            note->put_Name(CComBSTR(failed ? L"data_history_not_read_label" : L"data_history_not_configured_label"));
        }
        // The list borrows the pointer; the reference stays with note until the end of this block.
        // The note is visible exactly when the history controls are not.
        ShowControls(std::list<IDtmControl*>{note.p}, m_recording ? VARIANT_FALSE : VARIANT_TRUE);
    }
    for (const wchar_t* name : kHistoryControls)
        ShowControls(std::wstring(name), m_recording ? VARIANT_TRUE : VARIANT_FALSE);
    // The grid and the button are reached by control id rather than by name; an id without a
    // window is skipped.
    for (const int id : {kDataHistoryGrid, kDataHistoryRefresh}) {
        if (const HWND item = ::GetDlgItem(GetSafeHwnd(), id)) ::ShowWindow(item, m_recording ? SW_SHOW : SW_HIDE);
    }
}

void ViewDataHistory::ProcessReadResponse(DtmLib::ItemValueResultCollection& results)
{
    // Must run first: it sets m_recording, which the next condition tests.
    ShowHistoryState(results);
    if (m_recording && RefreshPending() && m_grid.GetSafeHwnd() != nullptr) {
        // The old rows go before the new ones are known, so a response without samples leaves the
        // grid empty and the mark at 1.
        m_grid.DeleteAllItems();
        m_row = 0;
        DtmLib::EnumerationDefinition* qualities =
            _ConfigurationHelper != nullptr ? _ConfigurationHelper->GetEnumerationDefinition(kTrendQualityEnumeration)
                                            : nullptr;
        const TrendRows built = BuildTrendRows(results, [&](const std::wstring& code) -> std::optional<std::wstring> {
            // No enumeration means no text, and the row builder then keeps the status it had.
            if (qualities == nullptr) return std::nullopt;
            return std::wstring(GetLocalizedString(qualities->GetEnumLabel(code)).GetString());
        });
        for (const auto& row : built.rows) {
            // A row is added only while the grid holds at most 11, so it never exceeds 12. m_row
            // started at 0, so each row lands at its own index.
            if (m_grid.GetItemCount() <= kTrendRowCount - 1) static_cast<void>(m_grid.AddRow(m_row, row));
            ++m_row;
        }
        if (built.complete) {
            SetRefreshMark(0);
            m_row = 0;
        }
    }
    // Comes last because the results are passed by non-const reference: the grid has read them
    // before the base class can alter them.
    CWrenRev1DtmPropertyPage::ProcessReadResponse(results);
}

}  // namespace Wren
