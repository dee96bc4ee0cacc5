#include "controls/labels/DTMDataLabel.h"

namespace {

// The smallest data label, and the size below which it applies, in twips.
constexpr float kDataLabelMinimum = 150;
constexpr float kDataLabelLowest = 100;

}  // namespace

void DTMDataLabel::UserControl_Initialize() { InitialState(false, false); }

// The text of the last entry whose code is the value's text; "Unknown Units" for another value that
// is not empty.
HRESULT DTMDataLabel::ShowValue(const VARIANT&)
{
    bool matched = false;
    if (m_tableBuilt && m_value.vt != VT_NULL) {
        std::wstring text;
        const HRESULT hr = wren::rt::CStr(m_value, &text);
        if (FAILED(hr)) return hr;
        for (std::size_t i = 0; i < Visited(); ++i) {
            if (m_table[i].code == text) {
                Label1->SetCaption(m_table[i].Local);
                matched = true;
            }
        }
    }
    if (matched) return S_OK;
    std::wstring text;
    const HRESULT hr = wren::rt::CStr(m_value, &text);
    if (FAILED(hr)) return hr;
    if (!text.empty()) Label1->SetCaption(wren::controls::kDataLabelUnknownUnits);
    return S_OK;
}

void DTMDataLabel::UserControl_Resize()
{
    if (Height() > kDataLabelLowest) {
        Label1->SetHeight(Height());
    } else {
        SetHeight(kDataLabelMinimum);
        Label1->SetHeight(kDataLabelMinimum);
    }
    if (Width() > kDataLabelLowest) {
        Label1->SetWidth(Width());
    } else {
        SetWidth(kDataLabelMinimum);
        Label1->SetWidth(kDataLabelMinimum);
    }
    Label1->Move(0, 0);
}
