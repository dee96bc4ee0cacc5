/*
 * Implements the unit choice once, in CalibrationUnitPage; the concrete pages only supply a dialog
 * template, a table of radio buttons and codes, and whether to ask the device. The table drives
 * both directions: Preselect turns a unit code into a checked button, and HandleOKBtnClick turns
 * the checked button back into a code. The choice lives in the dialog's buttons until OK stores it
 * as a method value.
 */
#include "device/methods/trim/CalibrationUnitPages.h"

#include "device/methods/trim/TrimGraph.h"

#include "DtmLib/logging/BlockEntryLog.h"

namespace Wren::Trim {

// Type information only: the constructor is protected and takes arguments, so just the concrete
// pages below can be created dynamically.
IMPLEMENT_DYNAMIC(CalibrationUnitPage, TrimMethodPage)

namespace {

// Order matters in these tables: the first entry is the fallback for a code not listed. The pages
// keep a span, not a copy, so the arrays must outlive them, as these static ones do.
constexpr UnitChoice kMaxOhmUnits[] = {
    {kRadioDegC, 32}, {kRadioDegF, 33}, {kRadioDegR, 34}, {kRadioKelvin, 35}, {kRadioMillivolt, 36}};
constexpr UnitChoice kMinOhmUnits[] = {
    {kRadioDegC, 32}, {kRadioDegF, 33}, {kRadioDegR, 34}, {kRadioKelvin, 35}, {kRadioOhm, 37}};
constexpr UnitChoice kMillivoltUnits[] = {{kRadioMillivolt, 36}};
constexpr UnitChoice kOhmUnits[] = {{kRadioOhm, 37}};
constexpr UnitChoice kNotUsedUnits[] = {{kRadioNotUsed, 250}};

}  // namespace

CalibrationUnitPage::CalibrationUnitPage(UINT dialogTemplateId, std::span<const UnitChoice> choices, bool readsDevice,
                                         const char* trace)
    : TrimMethodPage(dialogTemplateId), _Choices(choices), _ReadsDevice(readsDevice), _Trace(trace)
{}

// With kMaxOhmUnits, code 33 gives button 1098, while 37 (ohm) is not listed and falls back to
// 1103, degC. An empty table gives 0.
int CalibrationUnitPage::PreselectedRadio(std::span<const UnitChoice> choices, int code)
{
    for (const UnitChoice& choice : choices) {
        if (choice.code == code) return choice.radio;
    }
    return choices.empty() ? 0 : choices.front().radio;
}

int CalibrationUnitPage::CodeOfRadio(std::span<const UnitChoice> choices, int radio)
{
    for (const UnitChoice& choice : choices) {
        if (choice.radio == radio) return choice.code;
    }
    return 0;
}

std::optional<int> CalibrationUnitPage::CurrentUnit()
{
    const wchar_t* item = HeldUnitItem();
    // 0 is in none of the tables, so a page without a unit item preselects its first choice; a
    // failed read returns no value instead and preselects nothing.
    if (item == nullptr) return 0;
    DtmLib::ItemValueResult result;
    // The read can succeed as a call while the item itself carries a failure, so both statuses are
    // tested before the value is used.
    if (!ReadItem(item, result).IsSuccess() || (result.GetStatus().GetCode() & DtmLib::StatusCode::kFailureBit) != 0)
        return std::nullopt;
    return AsInteger(result.GetValueRef());
}

void CalibrationUnitPage::Preselect()
{
    // Pages that do not ask the device pass 0 and so get their first entry, which checks the only
    // button of the single-unit pages.
    const std::optional<int> held = _ReadsDevice ? CurrentUnit() : 0;
    // A unit not read preselects nothing: the user chooses.
    const int radio = held ? PreselectedRadio(_Choices, *held) : 0;
    if (m_hWnd == nullptr) return;
    // Each button is set explicitly, so an earlier selection is cleared; radio 0 matches no button
    // and leaves them all unchecked.
    for (const UnitChoice& choice : _Choices)
        ::CheckDlgButton(m_hWnd, choice.radio, choice.radio == radio ? BST_CHECKED : BST_UNCHECKED);
}

BOOL CalibrationUnitPage::OnInitDialog()
{
    if (_ReadsDevice && !_ProcessItem.empty()) _ReadItems.Add(DtmLib::Item(_ProcessItem));
    DtmLib::DtmPropertyPage::OnInitDialog();
    Preselect();
    return TRUE;
}

BOOL CalibrationUnitPage::OnSetActive()
{
    UpdateButtons();
    StartPageTimer();
    DtmLib::DtmPropertyPage::OnSetActive();
    // Only pages that read the device are preselected again; the others keep the selection made at
    // initialisation.
    if (_ReadsDevice) Preselect();
    ShowMessageText(_Message);
    return TRUE;
}

int CalibrationUnitPage::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE(_Trace);
    int checked = 0;
    if (m_hWnd != nullptr) {
        for (const UnitChoice& choice : _Choices) {
            if (::IsDlgButtonChecked(m_hWnd, choice.radio) == BST_CHECKED) checked = choice.radio;
        }
    }
    if (checked == 0) {
        // Nothing preselected (the unit the device holds was not read) and nothing chosen.
        AbortOnRefusal(kTrimUnitNotReadText, DtmLib::kStatusFailure);
        return 0;
    }
    // Stored before the page change so that the entry page finds the unit: Kelvin, button 1100, is
    // stored as 35.
    SetMethodValue(DtmLib::ItemValue(kTrimUnits, IntValue(CodeOfRadio(_Choices, checked))));
    ActivatePage(kEnterAppliedCalibration);
    return 0;
}

}  // namespace Wren::Trim

using Wren::Trim::CalibrationUnitPage;

IMPLEMENT_DYNCREATE(SelectCalibrationUnitMaxOhm, Wren::Trim::CalibrationUnitPage)
IMPLEMENT_DYNCREATE(SelectCalibrationUnitMinOhm, Wren::Trim::CalibrationUnitPage)
IMPLEMENT_DYNCREATE(SelectCalibrationUnitMV, Wren::Trim::CalibrationUnitPage)
IMPLEMENT_DYNCREATE(SelectCalibrationUnitOhm, Wren::Trim::CalibrationUnitPage)
IMPLEMENT_DYNCREATE(SelectCalibrationUnitNotUsed, Wren::Trim::CalibrationUnitPage)

SelectCalibrationUnitMaxOhm::SelectCalibrationUnitMaxOhm()
    : CalibrationUnitPage(8259, Wren::Trim::kMaxOhmUnits, true, "SelectCalibrationUnitMaxOhm::HandleOKBtnClick")
{}

SelectCalibrationUnitMinOhm::SelectCalibrationUnitMinOhm()
    : CalibrationUnitPage(8260, Wren::Trim::kMinOhmUnits, true, "SelectCalibrationUnitMinOhm::HandleOKBtnClick")
{}

SelectCalibrationUnitMV::SelectCalibrationUnitMV()
    : CalibrationUnitPage(8261, Wren::Trim::kMillivoltUnits, false, "SelectCalibrationUnitMV::HandleOKBtnClick")
{}

SelectCalibrationUnitOhm::SelectCalibrationUnitOhm()
    : CalibrationUnitPage(8255, Wren::Trim::kOhmUnits, false, "SelectCalibrationUnitOhm::HandleOKBtnClick")
{}

SelectCalibrationUnitNotUsed::SelectCalibrationUnitNotUsed()
    : CalibrationUnitPage(8262, Wren::Trim::kNotUsedUnits, false, "SelectCalibrationUnitNotUsed::HandleOKBtnClick")
{}
