#include "controls/select/DTMDataComboBox2.h"

#include "platform/automation/AutomationError.h"

#include <algorithm>

namespace wren::controls {
namespace {

// The part of Combo1 on the right that the frame leaves free: its drop-down button.
constexpr float kComboButtonWidth = 277;
constexpr OLE_COLOR kOleHighlightText = 0x8000000E;

}  // namespace

HRESULT DTMDataComboBox2::AddBeforeCombo()
{
    Frame1 = Controls.Add<wren::Frame>(L"Frame1");
    if (Frame1 == nullptr) return wren::Err().HResult();
    Frame1->Move(600, 0, 2618, 315);
    return S_OK;
}

void DTMDataComboBox2::UserControl_Initialize()
{
    DataComboBoxBase::UserControl_Initialize();
    // The frame lies over Combo1's selection field.
    Frame1->ZOrder(0);
    Label1 = Controls.Add<wren::Label>(L"Label1");
    if (Label1 == nullptr) return;
    (void)Label1->SetContainer(Frame1);
    Label1->Move(0, 0, Frame1->Width(), Frame1->Height());
    Label1->SetCaption(L"");
    Label1->SetVisible(true);
    Label1->SetBackColor(kOleWindow);
    Label1->SetForeColor(kOleButtonText);
    Label1->SetBorderStyle(1);
    Label1->OnClick = [this] { ::SendMessageW(Combo1->hWnd(), CB_SHOWDROPDOWN, TRUE, 0); };
    Combo1->OnGotFocus = [this] { FocusEntered(); };
    Combo1->OnLostFocus = [this] { FocusLeft(); };
    m_sameLook = Label1;
}

void DTMDataComboBox2::UserControl_Resize()
{
    DataComboBoxBase::UserControl_Resize();
    Frame1->SetTop(0);
    if (Label1 != nullptr) Label1->SetTop(0);
    Frame1->SetWidth(std::max(0.0F, Combo1->Width() - kComboButtonWidth));
    Frame1->SetLeft(Combo1->Left());
    if (Label1 != nullptr) Label1->Move(Label1->Left(), Label1->Top(), Frame1->Width(), Frame1->Height());
}

void DTMDataComboBox2::UserControl_Terminate()
{
    DataComboBoxBase::UserControl_Terminate();
    m_sameLook = nullptr;
    if (Label1 == nullptr) return;
    Label1 = nullptr;
    // The logger is gone by now: a failure here has nowhere to go.
    (void)Controls.Remove(L"Label1");
}

HRESULT DTMDataComboBox2::ShowValue(const VARIANT& value)
{
    // A Null value has no text: the failure is logged and the label keeps its caption.
    std::wstring text;
    HRESULT hr = TextOf(value, &text);
    if (SUCCEEDED(hr) && m_entries.empty()) {
        // Before its entries (a value read from a stream) only the label shows the value, as itself;
        // the list selects nothing, so that no choice makes the control hot.
        if (!text.empty() && Label1 != nullptr) Label1->SetCaption(text + kUndefinedSuffix);
    } else if (SUCCEEDED(hr)) {
        hr = SelectValue(value);
        if (SUCCEEDED(hr)) ShowChoice();
    }
    if (FAILED(hr)) LogFailure(L"Error on SetComboValue", hr);
    return S_OK;
}

HRESULT DTMDataComboBox2::ApplyBackColor(OLE_COLOR color)
{
    const HRESULT hr = DataComboBoxBase::ApplyBackColor(color);
    EndHighlight();
    if (Label1 != nullptr) Label1->SetBackColor(color);
    return hr;
}

HRESULT DTMDataComboBox2::PutEnable(VARIANT_BOOL enable)
{
    const HRESULT hr = DataComboBoxBase::PutEnable(enable);
    if (Label1 != nullptr) Label1->SetEnabled(enable != VARIANT_FALSE);
    return hr;
}

void DTMDataComboBox2::ApplyVisible(bool visible)
{
    DataComboBoxBase::ApplyVisible(visible);
    Frame1->SetVisible(visible);
    if (Label1 != nullptr) Label1->SetVisible(visible);
}

HRESULT DTMDataComboBox2::put_TabIndex(SHORT index)
{
    wren::Constituent* const order[] = {Combo1, Label1, m_status, Frame1, m_tooltipLabel};
    for (std::size_t i = 0; i < std::size(order); ++i) {
        const int position = index + static_cast<int>(i);
        if (position > SHRT_MAX) return wren::Err().Raise(kErrOverflow, L"DTMDataComboBox2");
        if (order[i] != nullptr) order[i]->SetTabIndex(static_cast<SHORT>(position));
    }
    Changed(L"TabIndex");
    return S_OK;
}

std::vector<HWND> DTMDataComboBox2::TooltipWindows()
{
    return {Frame1->hWnd(), m_tooltipLabel != nullptr ? ::GetParent(m_tooltipLabel->hWnd()) : hWnd()};
}

void DTMDataComboBox2::ShowChoice()
{
    if (Label1 != nullptr) Label1->SetCaption(Combo1->Text());
}

void DTMDataComboBox2::FocusEntered()
{
    if (Label1 == nullptr) return;
    if (!m_textBeforeFocus) m_textBeforeFocus = Label1->ForeColor();
    Label1->SetBackColor(kOleHighlight);
    Label1->SetForeColor(kOleHighlightText);
}

void DTMDataComboBox2::FocusLeft()
{
    EndHighlight();
    if (Label1 != nullptr && m_hot != VARIANT_TRUE) Label1->SetBackColor(kOleWindow);
}

void DTMDataComboBox2::EndHighlight()
{
    if (Label1 != nullptr && m_textBeforeFocus) Label1->SetForeColor(*m_textBeforeFocus);
    m_textBeforeFocus.reset();
}

}  // namespace wren::controls
