/*
 * Implements a text box control, in a single-line and a multi-line form, that shows a data item's
 * value and follows the user's edits. A value from the host or device goes through PutValue and
 * ShowValue into Text1, and GetValue reads it back from there. A key runs through Text1_KeyPress,
 * Text1_Change and Text1_KeyUp: filtered, undone if the edit format refuses the text, then
 * validated, compared with the committed text and told to the container. The committed text, the
 * last text taken as clean, decides whether the control is hot. CreateConstituents must run before
 * the other methods, since most of them use Text1 without a test.
 */
#include "controls/text/DataTextBox.h"

#include "controls/DTMStatusControl.h"
#include "controls/Log.h"
#include "controls/ResourceManager.h"
#include "controls/data/DataControlRecords.h"
#include "platform/automation/ComBstr.h"
#include "platform/usercontrol/Clipboard.h"
#include "platform/usercontrol/RuntimeFunctions.h"

#include <cmath>
#include <cwchar>
#include <cwctype>
#include <utility>

namespace {

using wren::Err;
using wren::PropertyBag;

// The indicator is created from this name at run time. If that gives no control,
// CreateConstituents fails and the text box is not built.
constexpr wchar_t kTextBoxStatusProgId[] = L"DTMControlsWrenR1.DTMStatusControl";
constexpr LONG kTextBoxSingleLineTooltipTime = 8000;
constexpr LONG kTextBoxMultiLineTooltipTime = 10000;
constexpr float kTextBoxStatusSize = 375;
constexpr float kTextBoxGap = 10;
constexpr float kTextBoxSmallestHeight = 100;
constexpr float kTextBoxShortHeight = 150;
constexpr float kTextBoxNarrowestWidth = 500;
// Key-down events carry key codes, not characters. The code of a letter key is that of the
// capital, 67 for C, whether or not Shift is held.
constexpr SHORT kTextBoxKeyC = 67;
constexpr SHORT kTextBoxKeyV = 86;

// VARIANT_TRUE is -1, not 1, so a C++ bool must be translated before it goes into a VARIANT_BOOL
// that others may compare.
VARIANT_BOOL TextBoxBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }
constexpr SHORT kTextBoxKeyX = 88;
// Keeps the three low bits of the shift state, so that comparing the rest with kCtrlMask asks for
// Ctrl and no other of these keys.
constexpr SHORT kTextBoxShiftKeys = 7;
// 32 is the space. Codes below it are control characters, such as 8 for Backspace, and are not put
// back when the filter refuses them.
constexpr SHORT kTextBoxFirstPrintable = 32;

// One kept property. vt is the type PutStoredAt converts a new value to, which lets ApplyStored
// read the matching VARIANT field without testing the type.
struct TextBoxStoredRow {
    const wchar_t* key;
    VARTYPE vt;
    CComVariant initial;
};

// The kept properties: key, type and value at creation (also the persisted default).
const TextBoxStoredRow& TextBoxStoredInfo(text_box::Stored which)
{
    // A row is found by the enumerator's number, so the rows must stand in the order of
    // text_box::Stored. A new enumerator needs its row at the same place, or the properties after
    // it take each other's key and type.
    static const TextBoxStoredRow rows[] = {
        {L"Appearance", VT_I4, CComVariant(1)},         {L"BorderStyle", VT_I4, CComVariant(1)},
        {L"DataMember", VT_BSTR, CComVariant(L"")},     {L"MousePointer", VT_I2, CComVariant(SHORT{0})},
        {L"MouseIcon", VT_DISPATCH, CComVariant()},     {L"CausesValidation", VT_BOOL, CComVariant(true)},
        {L"OLEDropMode", VT_I2, CComVariant(SHORT{0})}, {L"OLEDragMode", VT_I2, CComVariant(SHORT{0})},
        {L"RightToLeft", VT_BOOL, CComVariant(false)},  {L"PasswordChar", VT_BSTR, CComVariant(L"")},
        {L"LinkTopic", VT_BSTR, CComVariant(L"")},      {L"LinkTimeout", VT_I2, CComVariant(SHORT{50})},
        {L"LinkMode", VT_I2, CComVariant(SHORT{0})},    {L"LinkItem", VT_BSTR, CComVariant(L"")},
    };
    // The index is not checked: only real enumerators of Stored may be passed.
    return rows[static_cast<std::size_t>(which)];
}

// Cuts spaces only; tabs and line breaks at the end stay, which matters for multi-line text.
std::wstring TextBoxTrimEnd(std::wstring text)
{
    while (!text.empty() && text.back() == L' ') text.pop_back();
    return text;
}

// Cuts spaces at both ends. For "  60 " the first other character is at 2 and the last at 3, so 3
// - 2 + 1 = 2 characters are taken: "60".
std::wstring TextBoxTrim(const std::wstring& text)
{
    const std::size_t first = text.find_first_not_of(L' ');
    // A text that is empty or all spaces has no first position, and substr would throw when given
    // npos.
    if (first == std::wstring::npos) return {};
    return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

// A value that the Numbers box shows as "NaN": a double that is no finite number, or a text (a
// number as a plain general number) holding "#", "$" or "nan".
HRESULT TextBoxIsNotANumber(const VARIANT& value, bool* notNumber)
{
    *notNumber = false;
    // Looks through one level of reference, so that a VARIANT passed by reference is judged by
    // what it points to.
    const VARIANT& v = (value.vt == (VT_VARIANT | VT_BYREF) && value.pvarVal != nullptr) ? *value.pvarVal : value;
    // Infinities and NaN are recognised by the number itself, so the answer does not hang on how
    // they are spelled as text.
    if ((v.vt == VT_R8 && !std::isfinite(v.dblVal)) || (v.vt == VT_R4 && !std::isfinite(v.fltVal))) {
        *notNumber = true;
        return S_OK;
    }
    std::wstring text;
    double number = 0;
    // A text skips the conversion to a number and is searched as it was given. Anything else that
    // will not convert to a number is searched as its plain text.
    if (v.vt != VT_BSTR && SUCCEEDED(wren::rt::CDbl(v, &number))) {
        text = wren::rt::Format(number, L"General Number");
    } else {
        const HRESULT hr = wren::rt::CStr(v, &text);
        if (FAILED(hr)) return hr;
    }
    // Lower case makes one search enough for "NaN", "NAN" and "nan". "1.#QNAN" is caught by its
    // "#" as well, and "$12" by its "$".
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    *notNumber = text.find_first_of(L"#$") != std::wstring::npos || text.find(L"nan") != std::wstring::npos;
    return S_OK;
}

// The most characters the item's length rule takes (its "max"); 0 when it has none that is a count.
LONG TextBoxLengthLimit(IXMLDOMNode* dataItem)
{
    // An item that is not set has no limit, the same answer as for an item without the rule.
    if (dataItem == nullptr) return 0;
    CComPtr<IXMLDOMNode> max;
    // selectSingleNode succeeds with a null node when nothing matches, so the pointer is tested
    // beside the HRESULT.
    if (FAILED(dataItem->selectSingleNode(CComBSTR(L"validators/validator[@name='lengthValidation']/@max"), &max)) ||
        !max)
        return 0;
    CComBSTR text;
    if (FAILED(max->get_text(&text)) || text.Length() == 0) return 0;
    wchar_t* end = nullptr;
    // The whole text must be a number above zero: "40" gives 40, while "40 characters" stops at
    // the space and gives 0, as do "0" and "-1".
    const long limit = std::wcstol(text, &end, 10);
    return *end == L'\0' && limit > 0 ? static_cast<LONG>(limit) : 0;
}

}  // namespace

// The head repeated before each member defined outside the class. It must keep the same parameters
// in the same order as the class template's declaration.
#define TEXT_BOX_TEMPLATE \
    template <class T, const CLSID* pclsid, class Interface, const IID* piidEvents, bool kMultiLine>
#define TEXT_BOX DataTextBox<T, pclsid, Interface, piidEvents, kMultiLine>

// ---- Life of the user control.

TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::CreateConstituents()
{
    // Controls depends on the template's parameters, so the word template is needed for the
    // compiler to read the "<" as the start of a type argument.
    TooltipLabel = this->Controls.template Add<wren::Label>(L"TooltipLabel");
    if (TooltipLabel == nullptr) return Err().HResult();
    TooltipLabel->Move(480, 0, 3015, 375);
    // The indicator comes from its registered name rather than from a C++ type. A null result is
    // turned into the HRESULT of the run-time error recorded for it.
    DTMStatusControl1 = this->Controls.Add(kTextBoxStatusProgId, L"DTMStatusControl1");
    if (DTMStatusControl1 == nullptr) return Err().HResult();
    DTMStatusControl1->Move(0, 0, kTextBoxStatusSize, kTextBoxStatusSize);
    DTMStatusControl1->SetTabStop(false);  // an indicator: Tab goes from one text to the next
    // kMultiLine decides here which kind of edit box is made; the rest of the class branches on
    // the same constant.
    Text1 = this->Controls.template Add<wren::TextBox>(L"Text1", kMultiLine, SHORT{0});
    if (Text1 == nullptr) return Err().HResult();
    Text1->Move(480, 0, 3000, 375);
    // The handlers hold a bare this, so Text1 must raise no event once the control is gone.
    Text1->OnKeyPress = [this](SHORT& key) { Text1_KeyPress(key); };
    Text1->OnChange = [this] { Text1_Change(); };
    Text1->OnKeyDown = [this](SHORT& key, SHORT shift) { Text1_KeyDown(key, shift); };
    Text1->OnKeyUp = [this](SHORT&, SHORT) { Text1_KeyUp(); };
    // Focus and click both take the text before an edit as the committed one. CaptureCommittedText
    // works once, so it does not matter which comes first.
    Text1->OnGotFocus = [this] { CaptureCommittedText(); };
    Text1->OnClick = [this] { CaptureCommittedText(); };
    TooltipLabel->ZOrder(1);  // under the other constituents
    // These are the base's own pointers to the constituents, and they are filled before anything
    // calls the base's common members.
    this->m_inner = Text1;
    this->m_status = DTMStatusControl1;
    this->m_tooltipLabel = TooltipLabel;
    // The initial values go straight into the store without ApplyStored, so Text1 keeps the look
    // it was created with until a property is put.
    for (std::size_t i = 0; i < m_stored.size(); ++i) m_stored[i] = TextBoxStoredInfo(static_cast<Stored>(i)).initial;
    // Sizing comes last: UserControl_Resize uses both Text1 and the indicator without a test.
    this->Size(3480, 360);
    return S_OK;
}

// PutValue logs a failure and still answers S_OK, so its result would tell nothing here.
TEXT_BOX_TEMPLATE
void TEXT_BOX::UserControl_Initialize()
{
    // The state at creation; the value through its put, so that PreviousValue starts empty too.
    (void)PutValue(CComVariant(L""));
    (void)this->SetIndicatorStretch(false);
}

// Keeps the control from getting too small, then gives the text box the room right of the
// indicator. With a width of 3480 and an indicator of 375, Text1 starts at 385 and is 3480 - 375 -
// 10 = 3095 wide.
TEXT_BOX_TEMPLATE
void TEXT_BOX::UserControl_Resize()
{
    if (this->Height() > kTextBoxSmallestHeight) {
        Text1->SetHeight(this->Height());
    } else {
        // A height of 100 or less becomes 150. As 150 is over the limit, a resize raised by this
        // call takes the other branch and does not go round again.
        this->SetHeight(kTextBoxShortHeight);
        Text1->SetHeight(kTextBoxShortHeight);
    }
    // The width is corrected before it is read below, so that the text box is laid out in the
    // final width.
    if (this->Width() < kTextBoxNarrowestWidth) this->SetWidth(kTextBoxNarrowestWidth);
    const float statusWidth = DTMStatusControl1->Width();
    // The lower bound of 0 keeps a wide indicator from giving the text box a negative width.
    Text1->Move(statusWidth + kTextBoxGap, 0, std::max<float>(0, this->Width() - statusWidth - kTextBoxGap));
}

TEXT_BOX_TEMPLATE
void TEXT_BOX::UserControl_EnterFocus() { this->RebuildTooltip(); }

// The multi-line box renews its tooltip on entering and on leaving, the single-line box on
// entering only.
TEXT_BOX_TEMPLATE
void TEXT_BOX::UserControl_ExitFocus()
{
    if (kMultiLine) this->RebuildTooltip();
}

// The type controller is let go here, so pointers handed out by Controller are not to be used
// after this.
TEXT_BOX_TEMPLATE
void TEXT_BOX::UserControl_Terminate()
{
    m_typeController.Release();
    this->ReleaseCommon();
}

// ---- The common members where the box departs from the base.

TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::AfterInit()
{
    // Format and pattern are cleared together, so a new start does not check text against a
    // pattern left from before. An edit format put before this runs is lost and must be put again.
    m_editFormat.clear();
    m_pattern.clear();
    return S_OK;
}

// The caller gets its own reference and must release it. With no object set the answer is null and
// still S_OK.
TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::GetGenericDtm(IGenericDtm** genericDtm)
{
    if (genericDtm == nullptr) return E_POINTER;
    *genericDtm = this->m_dtm;
    if (*genericDtm != nullptr) (*genericDtm)->AddRef();
    return S_OK;
}

// Null is accepted: ValidateUserValue then asks no business object and leaves only the number
// check.
TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::PutGenericDtm(IGenericDtm* genericDtm)
{
    this->m_dtm = genericDtm;
    this->Changed(L"IDtmControl_GenericDtm");
    return S_OK;
}

TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::PutVisible(VARIANT_BOOL visible)
{
    // The single-line box leaves the whole step to the base; the lines below serve the multi-line
    // box.
    if (!kMultiLine) return Base::PutVisible(visible);
    // The multi-line box rebuilds its tooltip on focus changes only.
    this->m_visible = visible != VARIANT_FALSE;
    this->ApplyVisible(this->m_visible);
    this->Changed(L"IDtmControl_Visible");
    return S_OK;
}

// Hot True colours the box and marks the change; Hot False takes both back and makes the shown
// text the clean one. If setting or clearing the mark fails, the method returns with m_hot already
// changed and the container not told.
TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::PutHot(VARIANT_BOOL hot)
{
    // Any value but 0 counts as true and is kept as VARIANT_TRUE.
    this->m_hot = hot != VARIANT_FALSE ? VARIANT_TRUE : VARIANT_FALSE;
    HRESULT hr = S_OK;
    if (this->m_hot != VARIANT_FALSE) {
        (void)this->ApplyBackColor(this->HotColor());
        // A mark of an invalid value is left standing, so the user still sees why the text was
        // refused. This is why Text1_KeyUp validates before it decides on hot.
        if (FAILED(hr = this->MarkChangedUnlessInvalid())) return hr;
    } else {
        if (FAILED(hr = this->ClearChangedMark(kStatusModeNone))) return hr;
        (void)this->ApplyBackColor(this->NormalColor());
        // This is the text DecideHot compares with. m_committedCaptured stays as it is, so until a
        // focus, a click or a device value sets it, no edit makes the control hot.
        this->m_committedText = InnerText();
    }
    this->Changed(L"IDTMDataControl_Hot");
    this->Changed(L"BackColor");
    return S_OK;
}

// Only write-only and read-write access enable the box; any other number, known or not, disables
// it. The access is kept even if enabling fails.
TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::PutAccess(LONG access)
{
    this->m_access = access;
    const HRESULT hr = this->PutEnable(TextBoxBool(access == kAccessWriteOnly || access == kAccessReadWrite));
    if (FAILED(hr)) return hr;
    this->Changed(L"IDTMDataControl_Access");
    return S_OK;
}

// Reading the value changes state: m_value is overwritten with the text in the box, so typed text
// becomes the value without a put. Conversion therefore starts from text, even when the host put a
// number.
TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::GetValue(VARIANT* value)
{
    if (value == nullptr) return E_POINTER;
    this->m_value = CComVariant(InnerText().c_str());
    DataTypeController* controller = nullptr;
    const HRESULT hr = Controller(&controller);
    if (FAILED(hr)) return hr;
    return DataTypeController::Convert(this->m_value, L"", value);
}

// Shows a value from the host. In the single-line box of the Numbers type a value that is no
// number is replaced by the text "NaN" before the base takes it. A failure goes to the log and the
// caller gets S_OK, so one bad value does not stop the host's loop over its items.
TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::PutValue(const VARIANT& given)
{
    CComVariant value;
    // The copy also resolves a VARIANT passed by reference, so the value kept does not depend on
    // the caller's variable.
    HRESULT hr = VariantCopyInd(&value, &given);
    if (SUCCEEDED(hr) && !kMultiLine && m_textType == static_cast<LONG>(TextDataType::Numbers)) {
        bool notNumber = false;
        hr = TextBoxIsNotANumber(value, &notNumber);
        if (notNumber) value = CComVariant(L"NaN");
    }
    if (SUCCEEDED(hr)) hr = Base::PutValue(value);
    if (FAILED(hr)) this->LogFailure(L"Error on IDTMDataControl_Value", hr);
    return S_OK;
}

// Spaces at the end are cut, so "60  " is shown as "60". A value that has no text form fails
// before the box is touched.
TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::ShowValue(const VARIANT& value)
{
    std::wstring text;
    const HRESULT hr = wren::rt::CStr(value, &text);
    if (FAILED(hr)) return hr;
    // A value from the host replaces what a swallowed key left pending: it is shown, not undone.
    m_keyPending = false;
    Text1->SetText(TextBoxTrimEnd(text));
    return S_OK;
}

TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::PutDataItemDef(IDispatch* node)
{
    // The base goes first: the type, the length limit and the secrecy read below must be those of
    // the new item.
    HRESULT hr = Base::PutDataItemDef(node);
    if (FAILED(hr)) return hr;
    DataTypeController* controller = nullptr;
    if (FAILED(hr = Controller(&controller))) return hr;
    if (FAILED(hr = controller->put_DataType(CComVariant(this->ItemRecord().Type.c_str())))) return hr;
    // Typing stops at the item's length, as a Windows edit box with a text limit does; a longer
    // value from the device is still shown whole.
    Text1->SetMaxLength(TextBoxLengthLimit(this->m_dataItemNode));
    // The mask is set again because the new item may be secret where the last was not, or the
    // other way round. The kept PasswordChar applies if it is not.
    ShowMask(PasswordCharOf(m_stored[static_cast<std::size_t>(Stored::PasswordChar)]));
    this->Changed(L"IDTMDataControl_DataItemDef");
    return S_OK;
}

TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::PutDeviceDataDef(IDispatch* node)
{
    const HRESULT hr = Base::PutDeviceDataDef(node);
    if (FAILED(hr)) return hr;
    this->Changed(L"IDTMDataControl_DeviceDataDef");
    return S_OK;
}

// Answers true for whatever is in the box. The check of typed text is ValidateUserValue's, which
// shows its verdict on the indicator.
TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::ValidateValue(VARIANT_BOOL* valid)
{
    if (valid == nullptr) return E_POINTER;
    *valid = VARIANT_TRUE;
    return S_OK;
}

// Answers false whatever m_access holds; callers learn nothing about the access from it.
TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::CanWriteValue(VARIANT_BOOL* canWrite)
{
    if (canWrite == nullptr) return E_POINTER;
    *canWrite = VARIANT_FALSE;
    return S_OK;
}

// The answer is false even when an error was recorded. The call's effect is to move that error
// into the log.
TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::HasError(VARIANT_BOOL* isError)
{
    if (isError == nullptr) return E_POINTER;
    // The library's last recorded run-time error goes to the log and is cleared.
    this->LogLine(std::to_wstring(Err().Number()) + L" : " + Err().Description());
    // Clearing comes after the log line, which still needs the number and description.
    Err().Clear();
    *isError = VARIANT_FALSE;
    return S_OK;
}

// A user value is taken like a value put, even while the control is hot. Only a null pointer gives
// an error, since PutValue answers S_OK.
TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::TakeUserValue(VARIANT* value)
{
    if (value == nullptr) return E_POINTER;
    return PutValue(*value);
}

// A device value never overwrites an edit in progress: while hot it only becomes the committed
// text. If the user typed "7" over "5" and the device then sends "7", the next key release finds
// both equal and clears hot.
TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::TakeDeviceValue(VARIANT* value)
{
    if (value == nullptr) return E_POINTER;
    HRESULT hr = S_OK;
    std::wstring text;
    const bool hot = this->m_hot != VARIANT_FALSE;
    if (kMultiLine) {
        if (hot) {
            hr = wren::rt::CStr(*value, &text);
            if (SUCCEEDED(hr)) {
                this->m_committedText = text;
                m_committedCaptured = true;
            }
        } else {
            // With no edit pending the multi-line box shows the value and leaves the committed
            // text alone.
            hr = PutValue(*value);
            if (SUCCEEDED(hr)) hr = this->ClearReadError();
        }
    } else {
        if (!hot) hr = PutValue(*value);
        if (SUCCEEDED(hr) && !hot) hr = this->ClearReadError();
        if (SUCCEEDED(hr)) hr = wren::rt::CStr(*value, &text);
        if (SUCCEEDED(hr)) {
            // The single-line box takes the device's text as committed whether hot or not, and
            // from then on DecideHot has something to compare with.
            this->m_committedText = text;
            m_committedCaptured = true;
        }
    }
    // A failure in any step ends here in the log; the device's update loop sees S_OK.
    if (FAILED(hr)) this->LogFailure(this->DeviceValueErrorText(), hr);
    return S_OK;
}

// ---- Edit format.

TEXT_BOX_TEMPLATE
STDMETHODIMP TEXT_BOX::get_IDTMControlFormatter_EditFormat(BSTR* format)
{
    return CComBSTR(m_editFormat).CopyTo(format);
}

// Keeps the format and builds its pattern. If the pattern cannot be built, the new format stays
// beside the old pattern and the error is returned.
TEXT_BOX_TEMPLATE
STDMETHODIMP TEXT_BOX::put_IDTMControlFormatter_EditFormat(BSTR format)
{
    m_editFormat = wren::BstrToWString(format);
    HRESULT hr = S_OK;
    // An empty format builds nothing and leaves m_pattern as it was; ValidateInput looks at the
    // format first and lets keys through.
    if (!m_editFormat.empty()) {
        std::wstring pattern;
        hr = wren::controls::BuildEntryPattern(Rules(), m_editFormat, &pattern);
        // The pattern is built in a local and moved only on success, so a failed build cannot
        // leave half a pattern.
        if (SUCCEEDED(hr)) m_pattern = std::move(pattern);
    }
    this->PropertyChanged(L"IDTMControlFormatter_EditFormat");
    return hr;
}

// ---- The box's own members.

TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::get_TextType(LONG* type)
{
    if (type == nullptr) return E_POINTER;
    *type = m_textType;
    return S_OK;
}

// The number is taken unchecked and the text in the box is not looked at again: the type counts
// from the next key or the next value.
TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::put_TextType(LONG type)
{
    m_textType = type;
    this->PropertyChanged(L"TextType");
    return S_OK;
}

TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::get_text(BSTR* text) { return CComBSTR(InnerText()).CopyTo(text); }

// Goes straight to the box, past PutValue: the "NaN" rule does not apply and spaces at the end
// stay. Dropping the pending key keeps Text1_Change from undoing this text.
TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::put_text(BSTR text)
{
    m_keyPending = false;
    Text1->SetText(wren::BstrToWString(text));
    this->PropertyChanged(L"Text");
    return S_OK;
}

TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::get_ToolTipText(BSTR* text) { return CComBSTR(this->TooltipText()).CopyTo(text); }

TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::put_ToolTipText(BSTR text)
{
    std::wstring translated;
    // The text is translated before anything is set, so a failure leaves the old tooltip in place.
    const HRESULT hr = GetLocalizedString(wren::BstrToWString(text), &translated);
    if (FAILED(hr)) return hr;
    this->SetTooltipText(std::move(translated));
    this->PropertyChanged(L"ToolTipText");
    return S_OK;
}

// Judges a key before it is typed: the result is the key itself, or 0 to drop it. The key is tried
// at the end of the text, wherever the caret is: with "12" in the box and key 51, "123" is
// checked.
TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::ValidateInput(SHORT keyAscii, SHORT* result)
{
    if (result == nullptr) return E_POINTER;
    *result = keyAscii;
    // Backspace (8) passes unchecked, because as a character added to the text it would fail
    // patterns that the shortened text may well meet.
    if (m_editFormat.empty() || keyAscii == 8) return S_OK;
    const std::wstring candidate = InnerText() + static_cast<wchar_t>(static_cast<USHORT>(keyAscii));
    if (!wren::controls::CandidatePasses(Rules(), m_editFormat, m_pattern, candidate)) *result = 0;
    return S_OK;
}

// Checks the whole text as it stands and only reports; undoing a refused edit is the work of
// Text1_Change.
TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::ValidateInputOnChange(VARIANT_BOOL* valid)
{
    if (valid == nullptr) return E_POINTER;
    *valid = TextBoxBool(wren::controls::CandidatePasses(Rules(), m_editFormat, m_pattern, InnerText()));
    return S_OK;
}

TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::TestRegExpMember(BSTR pattern, BSTR text, VARIANT_BOOL* matches)
{
    if (matches == nullptr) return E_POINTER;
    *matches = TextBoxBool(wren::controls::TestRegExp(wren::BstrToWString(pattern), wren::BstrToWString(text)));
    return S_OK;
}

// ---- Properties of Text1.

TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::get_BackColor(LONG* color)
{
    if (color == nullptr) return E_POINTER;
    *color = static_cast<LONG>(Text1->BackColor());
    return S_OK;
}

TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::put_BackColor(LONG color)
{
    // System colours have the top bit set, 0x80000005 for the window background, and are negative
    // as a LONG. The cast keeps the bits.
    Text1->SetBackColor(static_cast<OLE_COLOR>(color));
    this->PropertyChanged(L"BackColor");
    return S_OK;
}

TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::get_ForeColor(LONG* color)
{
    if (color == nullptr) return E_POINTER;
    *color = static_cast<LONG>(Text1->ForeColor());
    return S_OK;
}

TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::put_ForeColor(LONG color)
{
    Text1->SetForeColor(static_cast<OLE_COLOR>(color));
    this->PropertyChanged(L"ForeColor");
    return S_OK;
}

TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::get_Alignment(LONG* alignment)
{
    if (alignment == nullptr) return E_POINTER;
    *alignment = Text1->Alignment();
    return S_OK;
}

TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::put_Alignment(LONG alignment)
{
    Text1->SetAlignment(static_cast<SHORT>(alignment));
    this->PropertyChanged(L"Alignment");
    return S_OK;
}

TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::get_Font(IFontDisp** font) { return Text1->get_Font(font); }

TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::putref_Font(IFontDisp* font)
{
    const HRESULT hr = Text1->putref_Font(font);
    if (FAILED(hr)) return hr;
    this->PropertyChanged(L"Font");
    return S_OK;
}

TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::get_Locked(VARIANT_BOOL* locked)
{
    if (locked == nullptr) return E_POINTER;
    *locked = TextBoxBool(Text1->Locked());
    return S_OK;
}

TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::put_Locked(VARIANT_BOOL locked)
{
    Text1->SetLocked(locked != VARIANT_FALSE);
    this->PropertyChanged(L"Locked");
    return S_OK;
}

TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::get_HideSelection(VARIANT_BOOL* hide)
{
    if (hide == nullptr) return E_POINTER;
    *hide = VARIANT_TRUE;
    return S_OK;
}

TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::get_MultiLine(VARIANT_BOOL* multiLine)
{
    if (multiLine == nullptr) return E_POINTER;
    *multiLine = TextBoxBool(Text1->MultiLine());
    return S_OK;
}

TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::get_ScrollBars(SHORT* scrollBars)
{
    if (scrollBars == nullptr) return E_POINTER;
    *scrollBars = 0;
    return S_OK;
}

TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::get_SelText(VARIANT* text)
{
    if (text == nullptr) return E_POINTER;
    // The caller's VARIANT may hold anything, so it is initialised without being cleared. Detach
    // then hands the text over, and the caller frees it.
    VariantInit(text);
    return CComVariant(Text1->SelText().c_str()).Detach(text);
}

TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::put_SelText(VARIANT text)
{
    std::wstring selected;
    const HRESULT hr = wren::rt::CStr(text, &selected);
    if (FAILED(hr)) return hr;
    Text1->SetSelText(selected);
    this->PropertyChanged(L"SelText");
    return S_OK;
}

TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::get_SelStart(LONG* start)
{
    if (start == nullptr) return E_POINTER;
    *start = Text1->SelStart();
    return S_OK;
}

TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::put_SelStart(LONG start)
{
    Text1->SetSelStart(start);
    this->PropertyChanged(L"SelStart");
    return S_OK;
}

TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::get_SelLength(LONG* length)
{
    if (length == nullptr) return E_POINTER;
    *length = Text1->SelLength();
    return S_OK;
}

TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::put_SelLength(LONG length)
{
    Text1->SetSelLength(length);
    this->PropertyChanged(L"SelLength");
    return S_OK;
}

// Gives out a copy: the caller owns its text or object reference and cannot change the kept value
// through it.
TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::GetStoredAt(Stored which, VARIANT* value)
{
    if (value == nullptr) return E_POINTER;
    VariantInit(value);
    return VariantCopy(value, &m_stored[static_cast<std::size_t>(which)]);
}

// Converts, applies and only then keeps the value. One that cannot be converted or is refused by
// ApplyStored leaves the store and the box as they were, and the container is not told.
TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::PutStoredAt(Stored which, VARIANT value)
{
    const TextBoxStoredRow& row = TextBoxStoredInfo(which);
    CComVariant converted;
    // An object is copied without a conversion, so MouseIcon may arrive as empty, null or an
    // object, and ApplyStored tests which. The others are converted by the user's locale: the text
    // "1" for BorderStyle becomes the number 1.
    HRESULT hr = row.vt == VT_DISPATCH ? VariantCopyInd(&converted, &value)
                                       : VariantChangeTypeEx(&converted, &value, LOCALE_USER_DEFAULT, 0, row.vt);
    if (FAILED(hr)) return hr;
    hr = ApplyStored(which, converted);
    if (FAILED(hr)) return hr;
    m_stored[static_cast<std::size_t>(which)] = converted;
    this->PropertyChanged(row.key);
    return S_OK;
}

// Gives 0, no mask, for an empty text, a longer one or a value that is no text.
TEXT_BOX_TEMPLATE
wchar_t TEXT_BOX::PasswordCharOf(const VARIANT& stored)
{
    return stored.vt == VT_BSTR && SysStringLen(stored.bstrVal) == 1 ? stored.bstrVal[0] : wchar_t{0};
}

// PutDataItemDef and ApplyStored both set the mask through here, so the rule for secret items
// holds whichever of them comes last.
TEXT_BOX_TEMPLATE
void TEXT_BOX::ShowMask(wchar_t passwordChar)
{
    // A secret item stays masked whatever PasswordChar says.
    const bool secret = wren::controls::IsSecretItem(this->ItemRecord());
    if (Text1 != nullptr) Text1->SetPasswordChar(secret ? wren::controls::kSecretMask : passwordChar);
}

// Passes a kept property on to Text1, or refuses it. Apart from MouseIcon the value must already
// have the type in its table row, since the fields are read without a test.
TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::ApplyStored(Stored which, const VARIANT& value)
{
    // Without a text box there is nothing to apply, and the value is accepted unchecked.
    if (Text1 == nullptr) return S_OK;
    const HRESULT invalid = HResultFromErrorNumber(kErrInvalidPropertyValue);
    switch (which) {
    case Stored::PasswordChar:
        // One character masks the text, none shows it; a longer text is no mask character.
        if (SysStringLen(value.bstrVal) > 1) return invalid;
        ShowMask(PasswordCharOf(value));
        return S_OK;
    case Stored::BorderStyle:
        if (value.lVal != 0 && value.lVal != 1) return invalid;
        Text1->SetBorderStyle(static_cast<SHORT>(value.lVal));
        return S_OK;
    case Stored::Appearance:
        if (value.lVal != 0 && value.lVal != 1) return invalid;
        Text1->SetAppearance(static_cast<SHORT>(value.lVal));
        return S_OK;
    case Stored::RightToLeft: Text1->SetRightToLeft(value.boolVal != VARIANT_FALSE); return S_OK;
    case Stored::MousePointer:
        // Pointers from 0 to kLastStandardPointer are taken, and kCustomPointer, which lies apart
        // from that range and is tested on its own.
        if ((value.iVal < 0 || value.iVal > kLastStandardPointer) && value.iVal != kCustomPointer) return invalid;
        Text1->SetMousePointer(value.iVal);
        return S_OK;
    case Stored::MouseIcon: {
        CComPtr<IPictureDisp> picture;
        if (value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN) {
            // punkVal serves both types, as IDispatch derives from IUnknown and they share the
            // union. A null object is allowed and means no picture.
            if (value.punkVal != nullptr &&
                FAILED(value.punkVal->QueryInterface(IID_IPictureDisp, reinterpret_cast<void**>(&picture)))) {
                return HResultFromErrorNumber(kErrTypeMismatch);
            }
        } else if (value.vt != VT_EMPTY && value.vt != VT_NULL) {
            return HResultFromErrorNumber(kErrTypeMismatch);
        }
        // For an empty or null value the picture is still null here, which takes away the icon set
        // before.
        Text1->putref_MouseIcon(picture);
        return S_OK;
    }
    // The remaining properties are kept and persisted but have no effect on Text1.
    default: return S_OK;
    }
}

// ---- Text1's events.

TEXT_BOX_TEMPLATE
std::wstring TEXT_BOX::InnerText() const { return Text1 != nullptr ? Text1->Text() : std::wstring(); }

// First step of a key: remembers the text so that Text1_Change can undo the edit, filters the key,
// then lets the container see it. A keyAscii of 0 at the end means that the key is dropped.
TEXT_BOX_TEMPLATE
void TEXT_BOX::Text1_KeyPress(SHORT& keyAscii)
{
    m_keyPending = true;
    m_textBeforeKey = InnerText();
    bool emptyText = false;
    // The filter's answer overwrites keyAscii, so the key as typed is needed afterwards to put it
    // back or to name it.
    const SHORT typed = keyAscii;
    keyAscii = wren::controls::FilterKey(Rules(), m_textType, keyAscii, m_textBeforeKey, Text1->SelStart(), &emptyText);
    if (emptyText) Text1->SetText(L"");
    // A number box keeps a printable key its filter refuses: dropped, it would alter the number
    // ("60.5" read as 605); kept, the key release marks the value invalid and says why.
    if (keyAscii == 0 && typed >= kTextBoxFirstPrintable && NumberBox()) keyAscii = typed;
    // Any other box says at the key release why a character key went nowhere.
    m_droppedKeyText = keyAscii == 0 ? wren::controls::DroppedKeyText(Rules(), m_textType, typed) : std::wstring();
    VARIANT key;
    // The event carries the key by reference: a handler in the container can change it or set it
    // to 0, and that is what Text1 gets.
    key.vt = VT_I2 | VT_BYREF;
    key.piVal = &keyAscii;
    this->RaiseEvent(text_box::kKeyPressEvent, {key});
}

// Tells the container of the change, then takes back a typed edit that the edit format refuses. A
// change without a pending key, such as a text set by the host, is left as it is.
TEXT_BOX_TEMPLATE
void TEXT_BOX::Text1_Change()
{
    this->RaiseEvent(text_box::kChangeEvent);
    if (!m_keyPending) return;
    // Cleared before the text is put back, so that a change raised by SetText ends at the test
    // above instead of starting another undo.
    m_keyPending = false;
    if (!wren::controls::CandidatePasses(Rules(), m_editFormat, m_pattern, InnerText())) {
        Text1->SetText(m_textBeforeKey);
        // The caret goes to the end of the restored text: if "123" is refused after "12", it
        // stands at 2.
        Text1->SetSelStart(static_cast<LONG>(m_textBeforeKey.size()));
    }
}

// Lets the container see the key, then carries out Ctrl+C, Ctrl+X and Ctrl+V itself. Both
// arguments go by reference, so a handler that changes the key or shift state changes what happens
// below.
TEXT_BOX_TEMPLATE
void TEXT_BOX::Text1_KeyDown(SHORT& keyCode, SHORT shift)
{
    VARIANT code;
    code.vt = VT_I2 | VT_BYREF;
    code.piVal = &keyCode;
    VARIANT shiftArg;
    shiftArg.vt = VT_I2 | VT_BYREF;
    shiftArg.piVal = &shift;
    this->RaiseEvent(text_box::kKeyDownEvent, {code, shiftArg});
    if ((shift & kTextBoxShiftKeys) != wren::kCtrlMask) return;
    // A secret's text (masked on the screen) never goes to the clipboard.
    const bool secret = Text1->PasswordChar() != 0;
    // Only copying and cutting stop here; pasting into a masked box still works.
    if (secret && (keyCode == kTextBoxKeyC || keyCode == kTextBoxKeyX)) return;
    switch (keyCode) {
    case kTextBoxKeyC:
        wren::clipboard::Clear();
        wren::clipboard::SetText(Text1->SelText());
        break;
    case kTextBoxKeyX:
        wren::clipboard::Clear();
        wren::clipboard::SetText(Text1->SelText());
        // In a locked box Ctrl+X copies the selection and leaves the text.
        if (!Text1->Locked()) Text1->SetSelText(L"");
        break;
    case kTextBoxKeyV:
        // A locked box is read-only: its text is copied, never cut or replaced.
        if (!Text1->Locked()) Text1->SetSelText(wren::clipboard::GetText());
        break;
    default: break;
    }
}

// Last step of a key. The order counts: validation sets the mark, hot respects an invalid one, the
// note on a dropped key then covers both, and the container is told when all is settled. A step
// that fails is logged and the next still runs.
TEXT_BOX_TEMPLATE
void TEXT_BOX::Text1_KeyUp()
{
    // The keys of a locked box move the caret or copy: no edit to check or tell.
    if (Text1->Locked()) return;
    HRESULT hr = ValidateUserValue();
    if (FAILED(hr)) this->LogFailure(L"Error on Text1_KeyUp ", hr);
    if (FAILED(hr = DecideHot())) this->LogFailure(L"Error on Text1_KeyUp ", hr);
    if (!m_droppedKeyText.empty()) {
        // Until the next key release: the text is as it was, the value's own verdict stands then.
        hr = this->SetStatusMode(kStatusModeInvalidValue, CComBSTR(m_droppedKeyText.c_str()));
        if (FAILED(hr)) this->LogFailure(L"Error on Text1_KeyUp ", hr);
        m_droppedKeyText.clear();
        // Remembers that the indicator shows these words, so that the next validation can remove
        // them even when no business object sets the mark anew.
        m_droppedKeyShown = true;
    }
    if (FAILED(hr = this->NotifyContainer())) this->LogFailure(L"Error on Text1_KeyUp ", hr);
}

// Puts the verdict on the typed text on the indicator. A fault found in a number box ends the
// check, so the business object is not asked about a text that is no number.
TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::ValidateUserValue()
{
    if (NumberBox()) {
        const std::wstring fault = wren::controls::NumberTextFault(Rules(), InnerText());
        if (!fault.empty()) return this->SetStatusMode(kStatusModeInvalidValue, CComBSTR(fault.c_str()));
    }
    // Without a business object nothing else clears the words of a key dropped before.
    if (!this->m_dtm) {
        // Reads the flag and resets it in one step: the mark is cleared once after a dropped key,
        // and otherwise left for its owner.
        return std::exchange(m_droppedKeyShown, false) ? this->SetStatusMode(kStatusModeNone, nullptr) : S_OK;
    }
    // The business object's verdict below sets the indicator in either case, so the words of a
    // dropped key need no clearing of their own.
    m_droppedKeyShown = false;
    CComVariant value;
    HRESULT hr = GetValue(&value);
    if (FAILED(hr)) return hr;
    CComBSTR message;
    VARIANT_BOOL ok = VARIANT_TRUE;
    if (FAILED(hr = this->m_dtm->Validate(CComBSTR(this->m_name.c_str()), value, &message, &ok))) return hr;
    // The object's message goes along with both verdicts, so it can also say something about a
    // good value.
    return this->SetStatusMode(ok == VARIANT_FALSE ? kStatusModeInvalidValue : kStatusModeNone, message);
}

// Sets hot by comparing the box with the committed text. With "60" committed, typing "605" makes
// it hot and deleting the 5 clears it again. If both are empty, hot stays as it was.
TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::DecideHot()
{
    // Without a committed text there is nothing to compare, and an edit must not be judged against
    // an empty string.
    if (!m_committedCaptured) return S_OK;
    // In the single-line box spaces around the committed text do not count as a difference; in the
    // multi-line box they do.
    if (!kMultiLine) this->m_committedText = TextBoxTrim(this->m_committedText);
    const std::wstring text = InnerText();
    if (text != this->m_committedText) return PutHot(VARIANT_TRUE);
    if (!text.empty()) return PutHot(VARIANT_FALSE);
    return S_OK;
}

// Works once: a click in the middle of an edit would otherwise take the half-typed text as the
// clean one, and the edit would no longer count as a change.
TEXT_BOX_TEMPLATE
void TEXT_BOX::CaptureCommittedText()
{
    if (m_committedCaptured) return;
    this->m_committedText = InnerText();
    m_committedCaptured = true;
}

// ---- Helpers.

TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::Controller(DataTypeController** controller)
{
    if (!m_typeController) {
        m_typeController = MakeComObject<DataTypeController>();
        if (!m_typeController) return E_OUTOFMEMORY;
    }
    *controller = m_typeController;
    return S_OK;
}

// ---- Persistence.

TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::UserControl_ReadProperties(PropertyBag& PropBag)
{
    // One VARIANT and a few locals serve all properties in turn. Each property needs its read,
    // conversion and put in that order, and the first failure ends the load with the rest unread.
    CComVariant v;
    auto read = [&](const wchar_t* key, const CComVariant& fallback) {
        // Empties the last property's value first, so that nothing of it can pass for the next
        // one.
        v.Clear();
        return PropBag.ReadProperty(key, fallback, &v);
    };
    auto flag = [&](VARIANT_BOOL* out) {
        bool b = false;
        const HRESULT hr = wren::rt::CBool(v, &b);
        *out = TextBoxBool(b);
        return hr;
    };
    auto number = [&](LONG* out) { return wren::rt::CLng(v, out); };
    auto text = [&](std::wstring* out) { return wren::rt::CStr(v, out); };
    VARIANT_BOOL b = VARIANT_FALSE;
    LONG n = 0;
    std::wstring s;
    HRESULT hr = S_OK;
    // clang-format off
    if (FAILED(hr = read(L"IDTMDataControl_Active", CComVariant(true))) || FAILED(hr = flag(&b)) || FAILED(hr = this->put_IDTMDataControl_Active(b))) return hr;
    if (FAILED(hr = read(L"IDtmControl_Enable", CComVariant(true))) || FAILED(hr = flag(&b)) || FAILED(hr = this->put_IDtmControl_Enable(b))) return hr;
    if (FAILED(hr = read(L"IDTMDataControl_Hot", CComVariant(false))) || FAILED(hr = flag(&b)) || FAILED(hr = this->put_IDTMDataControl_Hot(b))) return hr;
    if (FAILED(hr = read(L"IDtmControl_Visible", CComVariant(true))) || FAILED(hr = flag(&b)) || FAILED(hr = this->put_IDtmControl_Visible(b))) return hr;
    if (FAILED(hr = read(L"IDTMDataControl_Name", CComVariant(L""))) || FAILED(hr = text(&s)) || FAILED(hr = this->put_IDtmControl_Name(CComBSTR(s.c_str())))) return hr;
    // The name just read is the fallback for this key, so a bag that holds only
    // IDTMDataControl_Name still names the control.
    if (FAILED(hr = read(L"IDtmControl_Name", CComVariant(s.c_str()))) || FAILED(hr = text(&s)) || FAILED(hr = this->put_IDtmControl_Name(CComBSTR(s.c_str())))) return hr;
    if (FAILED(hr = read(L"IDTMControlFormatter_EditFormat", CComVariant(m_editFormat.c_str()))) || FAILED(hr = text(&s))) return hr;
    (void)this->put_IDTMControlFormatter_EditFormat(CComBSTR(s.c_str()));  // a format without pattern keeps the old one
    if (FAILED(hr = read(L"IDTMDataControl_CanSubscribe", CComVariant(true))) || FAILED(hr = flag(&b)) || FAILED(hr = this->put_IDTMDataControl_CanSubscribe(b))) return hr;
    // The fallback "Text1" must match the one used in writing: a bag leaves out values equal to
    // their default, and they come back only through this line.
    if (FAILED(hr = read(L"IDTMDataControl_Value", CComVariant(L"Text1"))) || FAILED(hr = this->put_IDTMDataControl_Value(v))) return hr;
    if (FAILED(hr = read(L"IDTMDataControl_PreviousValue", CComVariant(L""))) || FAILED(hr = this->put_IDTMDataControl_PreviousValue(v))) return hr;
    if (FAILED(hr = read(L"IDTMDataControl_Access", CComVariant(2))) || FAILED(hr = number(&n)) || FAILED(hr = this->put_IDTMDataControl_Access(n))) return hr;
    if (FAILED(hr = read(L"IDtmControl_DataMode", CComVariant(2))) || FAILED(hr = number(&n)) || FAILED(hr = this->put_IDtmControl_DataMode(n))) return hr;
    if (FAILED(hr = read(L"IDTMDataControl_Source", CComVariant(0))) || FAILED(hr = number(&n)) || FAILED(hr = this->put_IDTMDataControl_Source(n))) return hr;
    if (FAILED(hr = read(L"DataMember", CComVariant(L""))) || FAILED(hr = PutStored<Stored::DataMember>(v))) return hr;
    if (FAILED(hr = read(L"BackColor", CComVariant(static_cast<LONG>(wren::kOleWindow)))) || FAILED(hr = number(&n))) return hr;
    Text1->SetBackColor(static_cast<OLE_COLOR>(n));
    if (FAILED(hr = read(L"BorderStyle", CComVariant(1))) || FAILED(hr = PutStored<Stored::BorderStyle>(v))) return hr;
    if (FAILED(hr = read(L"Appearance", CComVariant(1))) || FAILED(hr = PutStored<Stored::Appearance>(v))) return hr;
    if (FAILED(hr = read(L"Alignment", CComVariant(0))) || FAILED(hr = number(&n))) return hr;
    Text1->SetAlignment(static_cast<SHORT>(n));
    if (FAILED(hr = read(L"ForeColor", CComVariant(static_cast<LONG>(wren::kOleWindowText)))) || FAILED(hr = number(&n))) return hr;
    Text1->SetForeColor(static_cast<OLE_COLOR>(n));
    // clang-format on
    {
        // The container's font is the fallback, so a control without a stored font looks like the
        // form around it.
        CComPtr<IFontDisp> ambient;
        if (FAILED(hr = this->Ambient.get_Font(&ambient))) return hr;
        if (FAILED(hr = read(L"Font", CComVariant(static_cast<IDispatch*>(ambient))))) return hr;
        CComPtr<IFontDisp> font;
        // A value that is no object leaves font null, and the box keeps the font it has instead of
        // failing the load.
        if ((v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN) && v.punkVal != nullptr) {
            v.punkVal->QueryInterface(IID_IFontDisp, reinterpret_cast<void**>(&font));
        }
        if (font && FAILED(hr = Text1->putref_Font(font))) return hr;
    }
    // clang-format off
    if (FAILED(hr = read(L"MousePointer", CComVariant(SHORT{0}))) || FAILED(hr = PutStored<Stored::MousePointer>(v))) return hr;
    if (FAILED(hr = read(L"MouseIcon", CComVariant())) || FAILED(hr = PutStored<Stored::MouseIcon>(v))) return hr;
    if (FAILED(hr = read(L"Locked", CComVariant(false))) || FAILED(hr = flag(&b))) return hr;
    Text1->SetLocked(b != VARIANT_FALSE);
    if (FAILED(hr = read(L"ToolTipText", CComVariant(L""))) || FAILED(hr = text(&s))) return hr;
    // The stored text goes to the label as it is, without the translation that put_ToolTipText
    // makes.
    TooltipLabel->SetToolTipText(s);
    if (FAILED(hr = read(L"TextType", CComVariant(SHORT{1}))) || FAILED(hr = number(&n)) || FAILED(hr = put_TextType(n))) return hr;
    if (FAILED(hr = read(L"Text", CComVariant(L""))) || FAILED(hr = text(&s))) return hr;
    // Comes after the value and sets the box directly, so this text is what is shown in the end.
    // Without the key the box is emptied, even though the value's fallback is "Text1".
    Text1->SetText(s);
    if (FAILED(hr = read(L"CausesValidation", CComVariant(true))) || FAILED(hr = PutStored<Stored::CausesValidation>(v))) return hr;
    if (FAILED(hr = read(L"LinkMode", CComVariant(SHORT{0}))) || FAILED(hr = PutStored<Stored::LinkMode>(v))) return hr;
    if (FAILED(hr = read(L"LinkItem", CComVariant(L""))) || FAILED(hr = PutStored<Stored::LinkItem>(v))) return hr;
    if (FAILED(hr = read(L"LinkTopic", CComVariant(L""))) || FAILED(hr = PutStored<Stored::LinkTopic>(v))) return hr;
    if (FAILED(hr = read(L"LinkTimeout", CComVariant(SHORT{50}))) || FAILED(hr = PutStored<Stored::LinkTimeout>(v))) return hr;
    if (FAILED(hr = read(L"SelText", CComVariant(L""))) || FAILED(hr = put_SelText(v))) return hr;
    if (FAILED(hr = read(L"SelStart", CComVariant(SHORT{0}))) || FAILED(hr = number(&n))) return hr;
    Text1->SetSelStart(n);
    if (FAILED(hr = read(L"SelLength", CComVariant(SHORT{0}))) || FAILED(hr = number(&n))) return hr;
    Text1->SetSelLength(n);
    // Goes through ApplyStored and ShowMask, so a persisted PasswordChar cannot unmask a secret
    // item.
    if (FAILED(hr = read(L"PasswordChar", CComVariant(L""))) || FAILED(hr = PutStored<Stored::PasswordChar>(v))) return hr;
    if (FAILED(hr = read(L"OLEDropMode", CComVariant(SHORT{0}))) || FAILED(hr = PutStored<Stored::OLEDropMode>(v))) return hr;
    if (FAILED(hr = read(L"OLEDragMode", CComVariant(SHORT{0}))) || FAILED(hr = PutStored<Stored::OLEDragMode>(v))) return hr;
    if (FAILED(hr = read(L"RightToLeft", CComVariant(false))) || FAILED(hr = PutStored<Stored::RightToLeft>(v))) return hr;
    // clang-format on
    return S_OK;
}

TEXT_BOX_TEMPLATE
HRESULT TEXT_BOX::UserControl_WriteProperties(PropertyBag& PropBag)
{
    HRESULT hr = S_OK;
    // After a failure the later calls do nothing, so the steps can be listed without tests and the
    // first error is the one returned.
    auto write = [&](const wchar_t* key, const CComVariant& value, const CComVariant& fallback) {
        if (SUCCEEDED(hr)) hr = PropBag.WriteProperty(key, value, fallback);
    };
    auto stored = [&](Stored which) {
        const TextBoxStoredRow& row = TextBoxStoredInfo(which);
        // The default written is the value at creation from the same table; the fallbacks in
        // UserControl_ReadProperties have to agree with it.
        write(row.key, m_stored[static_cast<std::size_t>(which)], row.initial);
    };
    CComVariant value;
    // The get takes what is in the box into m_value, so text typed but not yet committed is saved
    // too.
    if (FAILED(hr = this->get_IDTMDataControl_Value(&value))) return hr;
    write(L"IDTMDataControl_Active", CComVariant(this->m_active), CComVariant(true));
    write(L"IDtmControl_Enable", CComVariant(Text1->Enabled()), CComVariant(true));
    write(L"IDTMDataControl_Hot", CComVariant(this->m_hot != VARIANT_FALSE), CComVariant(false));
    write(L"IDtmControl_Visible", CComVariant(this->m_visible), CComVariant(true));
    write(L"IDTMDataControl_Name", CComVariant(this->m_name.c_str()), CComVariant(L""));
    // Value and default are the same, so a bag that leaves out defaults does not store this key,
    // and reading falls back to IDTMDataControl_Name.
    write(L"IDtmControl_Name", CComVariant(this->m_name.c_str()), CComVariant(this->m_name.c_str()));
    write(L"IDTMControlFormatter_EditFormat", CComVariant(m_editFormat.c_str()), CComVariant(m_editFormat.c_str()));
    write(L"IDTMDataControl_Value", value, CComVariant(L"Text1"));
    write(L"IDTMDataControl_PreviousValue", this->m_previousValue, CComVariant(L""));
    write(L"IDTMDataControl_CanSubscribe", CComVariant(this->m_canSubscribe), CComVariant(true));
    write(L"IDTMDataControl_Access", CComVariant(this->m_access), CComVariant(2));
    write(L"IDtmControl_DataMode", CComVariant(this->m_dataMode), CComVariant(2));
    write(L"IDTMDataControl_Source", CComVariant(this->m_source), CComVariant(0));
    stored(Stored::DataMember);
    write(L"BackColor", CComVariant(static_cast<LONG>(Text1->BackColor())),
          CComVariant(static_cast<LONG>(wren::kOleWindow)));
    stored(Stored::BorderStyle);
    stored(Stored::Appearance);
    write(L"Alignment", CComVariant(static_cast<LONG>(Text1->Alignment())), CComVariant(0));
    write(L"ForeColor", CComVariant(static_cast<LONG>(Text1->ForeColor())),
          CComVariant(static_cast<LONG>(wren::kOleWindowText)));
    // The block calls the fonts' getters itself, so it needs its own test to keep an earlier error
    // from being overwritten.
    if (SUCCEEDED(hr)) {
        CComPtr<IFontDisp> font;
        CComPtr<IFontDisp> ambient;
        if (SUCCEEDED(hr = Text1->get_Font(&font)) && SUCCEEDED(hr = this->Ambient.get_Font(&ambient))) {
            // The font is compared with the container's present one, the same fallback that
            // reading uses.
            write(L"Font", CComVariant(static_cast<IDispatch*>(font)), CComVariant(static_cast<IDispatch*>(ambient)));
        }
    }
    stored(Stored::MousePointer);
    stored(Stored::MouseIcon);
    write(L"Locked", CComVariant(Text1->Locked()), CComVariant(false));
    write(L"ToolTipText", CComVariant(TooltipLabel->ToolTipText().c_str()), CComVariant(L""));
    write(L"TextType", CComVariant(m_textType), CComVariant(1));
    write(L"Text", CComVariant(InnerText().c_str()), CComVariant(L""));
    stored(Stored::CausesValidation);
    stored(Stored::LinkMode);
    stored(Stored::LinkItem);
    stored(Stored::LinkTopic);
    stored(Stored::LinkTimeout);
    write(L"SelText", CComVariant(Text1->SelText().c_str()), CComVariant(L""));
    write(L"SelStart", CComVariant(Text1->SelStart()), CComVariant(SHORT{0}));
    write(L"SelLength", CComVariant(Text1->SelLength()), CComVariant(SHORT{0}));
    stored(Stored::PasswordChar);
    stored(Stored::OLEDropMode);
    stored(Stored::OLEDragMode);
    stored(Stored::RightToLeft);
    return hr;
}

// The member bodies are in this source file, so the two controls are instantiated here for others
// to link to. A further kind of text box needs its own line.
template class DataTextBox<DTMDataTextBox, &CLSID_DTMDataTextBox, _DTMDataTextBox, &DIID___DTMDataTextBox, false>;
template class DataTextBox<DTMDataMultiLnTextBox, &CLSID_DTMDataMultiLnTextBox, _DTMDataMultiLnTextBox,
                           &DIID___DTMDataMultiLnTextBox, true>;
