/*
 * Implements a label that shows a fixed text, translated once a DTM is available. The untranslated
 * text lives in m_name, and the caption is derived from it by put_IDtmControl_Name: the name
 * itself without a DTM, the DTM's translation with one. CreateConstituents has to come first,
 * because the other methods use Label1 without testing it. Properties may be read before
 * IDTMControl_Init, which sets the name again to bring the caption into the DTM's language. The
 * enabled state, colours, font and tooltip are held by Label1 alone, so saving reads them back
 * from there.
 */
#include "controls/labels/DtmStaticLabel.h"

#include "controls/Log.h"
#include "controls/labels/ControlFrame.h"

using namespace wren::controls;

namespace {

constexpr wchar_t kStaticLabelLogger[] = L"DtmStaticLabel";
// Sizes in twips: the smallest label, and the designer's default height that becomes one line.
constexpr float kLabelMinimumHeight = 150;
constexpr float kLabelMinimumWidth = 750;
// Heights are compared with this value exactly, which works because 615 has an exact float
// representation.
constexpr float kDesignerHeight = 615;
constexpr float kOneLineHeight = 250;

}  // namespace

// If the label cannot be added, the error held by Err() is returned and Label1 is null.
HRESULT DtmStaticLabel::CreateConstituents()
{
    Label1 = Controls.Add<wren::Label>(L"Label1");
    if (Label1 == nullptr) return wren::Err().HResult();
    Label1->Move(0, 0, 1215, 255);
    return S_OK;
}

void DtmStaticLabel::UserControl_Initialize()
{
    // Start-up state, set before any saved properties are read. The name and data mode go through
    // their put methods, whose results are ignored because this method has no way to return them.
    m_visible = true;
    m_name.clear();
    Label1->SetCaption(L"");
    Label1->SetVisible(true);
    (void)put_IDtmControl_Name(nullptr);
    (void)put_IDtmControl_DataMode(kDataModeOnlineOffline);
}

// Applies the saved properties one by one. After the first failure nothing more is read or
// applied, and that error is returned; what was applied before stays. Name, enable, visible and
// data mode go through the put methods, so the fields, Label1 and the change notifications stay in
// step.
HRESULT DtmStaticLabel::UserControl_ReadProperties(wren::PropertyBag& PropBag)
{
    std::wstring name;
    VARIANT_BOOL enable = VARIANT_TRUE;
    VARIANT_BOOL visible = VARIANT_TRUE;
    LONG dataMode = kDataModeOnlineOffline;
    LONG backColor = static_cast<LONG>(wren::kOleWindow);
    SHORT appearance = 1;
    CComVariant font;
    SHORT mousePointer = 0;
    std::wstring toolTip;
    SHORT oleDropMode = 0;
    VARIANT_BOOL rightToLeft = VARIANT_FALSE;
    SHORT alignment = 0;
    HRESULT hr = ReadText(PropBag, L"IDTMControl_Name", L"", &name);
    // Without a DTM this shows the saved name untranslated, and a failed translation would end the
    // reading here.
    if (SUCCEEDED(hr)) hr = put_IDtmControl_Name(CComBSTR(name.c_str()));
    if (SUCCEEDED(hr)) hr = ReadBool(PropBag, L"IDtmControl_Enable", true, &enable);
    if (SUCCEEDED(hr)) hr = put_IDtmControl_Enable(enable);
    if (SUCCEEDED(hr)) hr = ReadBool(PropBag, L"IDtmControl_Visible", true, &visible);
    if (SUCCEEDED(hr)) hr = put_IDtmControl_Visible(visible);
    if (SUCCEEDED(hr)) hr = ReadLong(PropBag, L"IDtmControl_DataMode", kDataModeOnlineOffline, &dataMode);
    if (SUCCEEDED(hr)) hr = put_IDtmControl_DataMode(dataMode);
    if (SUCCEEDED(hr)) hr = ReadLong(PropBag, L"BackColor", static_cast<LONG>(wren::kOleWindow), &backColor);
    if (SUCCEEDED(hr)) Label1->SetBackColor(static_cast<OLE_COLOR>(backColor));
    if (SUCCEEDED(hr)) hr = ReadShort(PropBag, L"Appearance", 1, &appearance);
    if (SUCCEEDED(hr)) Label1->SetAppearance(appearance);
    if (SUCCEEDED(hr)) {
        CComPtr<IFontDisp> ambient;
        (void)Ambient.get_Font(&ambient);
        // A control saved without a font of its own takes the container's. If the ambient font is
        // not available, the default is a null object and Label1 keeps its present font.
        hr = PropBag.ReadProperty(L"Font", CComVariant(static_cast<IDispatch*>(ambient.p)), &font);
    }
    if (SUCCEEDED(hr) && (font.vt == VT_DISPATCH || font.vt == VT_UNKNOWN) && font.punkVal != nullptr) {
        CComPtr<IFontDisp> fontDisp;
        if (SUCCEEDED(font.punkVal->QueryInterface(IID_IFontDisp, reinterpret_cast<void**>(&fontDisp)))) {
            hr = Label1->putref_Font(fontDisp);
        }
    }
    if (SUCCEEDED(hr)) hr = ReadShort(PropBag, L"MousePointer", 0, &mousePointer);
    if (SUCCEEDED(hr)) Label1->SetMousePointer(mousePointer);
    CComPtr<IPictureDisp> icon;
    if (SUCCEEDED(hr)) hr = ReadPicture(PropBag, L"MouseIcon", &icon);
    if (SUCCEEDED(hr)) Label1->putref_MouseIcon(icon);
    if (SUCCEEDED(hr)) hr = ReadText(PropBag, L"ToolTipText", L"", &toolTip);
    if (SUCCEEDED(hr)) Label1->SetToolTipText(toolTip);
    if (SUCCEEDED(hr)) hr = ReadShort(PropBag, L"OLEDropMode", 0, &oleDropMode);
    if (SUCCEEDED(hr)) Label1->SetOLEDropMode(oleDropMode);
    if (SUCCEEDED(hr)) hr = ReadBool(PropBag, L"RightToLeft", false, &rightToLeft);
    if (SUCCEEDED(hr)) Label1->SetRightToLeft(rightToLeft != VARIANT_FALSE);
    if (SUCCEEDED(hr)) hr = ReadShort(PropBag, L"Alignment", 0, &alignment);
    if (SUCCEEDED(hr)) Label1->SetAlignment(alignment);
    if (SUCCEEDED(hr)) hr = ReadLabelKeys(PropBag);
    return hr;
}

// Saves the state in the same chained manner as the reading. Each default has to equal the one
// used when reading, such as True for enable and 1 for Appearance, so that a property omitted as a
// default is restored to the same value.
HRESULT DtmStaticLabel::UserControl_WriteProperties(wren::PropertyBag& PropBag)
{
    CComPtr<IFontDisp> font;
    (void)Label1->get_Font(&font);
    CComPtr<IFontDisp> ambient;
    (void)Ambient.get_Font(&ambient);
    // m_name is saved rather than the caption, so the stored text does not depend on the language
    // shown at the time.
    HRESULT hr = WriteText(PropBag, L"IDTMControl_Name", m_name, L"");
    if (SUCCEEDED(hr)) hr = WriteBool(PropBag, L"IDTMControl_Enable", Bool(Label1->Enabled()), true);
    if (SUCCEEDED(hr)) hr = WriteBool(PropBag, L"IDtmControl_Visible", Bool(m_visible), true);
    if (SUCCEEDED(hr)) hr = WriteLong(PropBag, L"IDtmControl_DataMode", m_dataMode, kDataModeOnlineOffline);
    if (SUCCEEDED(hr)) {
        hr = WriteLong(PropBag, L"BackColor", static_cast<LONG>(Label1->BackColor()),
                       static_cast<LONG>(wren::kOleWindow));
    }
    if (SUCCEEDED(hr)) hr = WriteShort(PropBag, L"Appearance", Label1->Appearance(), 1);
    if (SUCCEEDED(hr)) {
        hr = PropBag.WriteProperty(L"Font", CComVariant(static_cast<IDispatch*>(font.p)),
                                   CComVariant(static_cast<IDispatch*>(ambient.p)));
    }
    if (SUCCEEDED(hr)) {
        CComPtr<IPictureDisp> icon;
        (void)Label1->get_MouseIcon(&icon);
        hr = WritePicture(PropBag, L"MouseIcon", icon);
    }
    if (SUCCEEDED(hr)) hr = WriteText(PropBag, L"ToolTipText", Label1->ToolTipText(), L"");
    if (SUCCEEDED(hr)) hr = WriteShort(PropBag, L"OLEDropMode", Label1->OLEDropMode(), 0);
    if (SUCCEEDED(hr)) hr = WriteBool(PropBag, L"RightToLeft", Bool(Label1->RightToLeft()), false);
    if (SUCCEEDED(hr)) hr = WriteShort(PropBag, L"Alignment", Label1->Alignment(), 0);
    if (SUCCEEDED(hr)) hr = WriteLabelKeys(PropBag);
    return hr;
}

// Keeps the control and Label1 the same size and at or above the minimum. A height of 615 becomes
// 250 and, being above 150, stays so; a height of 100 becomes 150. A width of 750 or less becomes
// 750.
void DtmStaticLabel::UserControl_Resize()
{
    // This has to come before the minimum check, which then works with the reduced height.
    if (Height() == kDesignerHeight) {
        SetHeight(kOneLineHeight);
        Label1->SetHeight(kOneLineHeight);
    }
    if (Height() > kLabelMinimumHeight) {
        Label1->SetHeight(Height());
    } else {
        SetHeight(kLabelMinimumHeight);
        Label1->SetHeight(kLabelMinimumHeight);
    }
    if (Width() > kLabelMinimumWidth) {
        Label1->SetWidth(Width());
    } else {
        SetWidth(kLabelMinimumWidth);
        Label1->SetWidth(kLabelMinimumWidth);
    }
    // Puts the label back at the top left corner, so that it covers the control from its origin.
    Label1->Move(0, 0);
}

void DtmStaticLabel::UserControl_Terminate() { m_logger.Release(); }

STDMETHODIMP DtmStaticLabel::get_IDtmControl_Name(BSTR* name) { return wren::TextToBstr(m_name, name); }

// Keeps the name and derives the caption from it. This is the one place that translates, so
// IDTMControl_Init calls it again after storing the DTM.
STDMETHODIMP DtmStaticLabel::put_IDtmControl_Name(BSTR name)
{
    m_name = TextOf(name);
    if (!m_dtm) {
        Label1->SetCaption(m_name);
    } else {
        CComBSTR translated;
        const HRESULT hr = m_dtm->GetString(CComBSTR(m_name.c_str()), &translated);
        // On a failed translation the new name is already stored, while the caption stays as it
        // was and no change is announced.
        if (FAILED(hr)) return hr;
        Label1->SetCaption(TextOf(translated));
    }
    PropertyChanged(L"IDtmControl_Name");
    return S_OK;
}

STDMETHODIMP DtmStaticLabel::get_IDtmControl_Enable(VARIANT_BOOL* enable)
{
    // There is no field for the enabled state; Label1 is asked directly, so a change made on the
    // label itself shows up here too.
    if (enable == nullptr) return E_POINTER;
    *enable = Bool(Label1->Enabled());
    return S_OK;
}

STDMETHODIMP DtmStaticLabel::put_IDtmControl_Enable(VARIANT_BOOL enable)
{
    Label1->SetEnabled(enable != VARIANT_FALSE);
    PropertyChanged(L"IDtmControl_Enable");
    return S_OK;
}

STDMETHODIMP DtmStaticLabel::get_IDtmControl_Visible(VARIANT_BOOL* visible)
{
    if (visible == nullptr) return E_POINTER;
    *visible = Bool(m_visible);
    return S_OK;
}

STDMETHODIMP DtmStaticLabel::put_IDtmControl_Visible(VARIANT_BOOL visible)
{
    // Visibility is kept in m_visible as well as in Label1; the getter and the saving use the
    // field, so both have to be set together.
    m_visible = visible != VARIANT_FALSE;
    Label1->SetVisible(m_visible);
    PropertyChanged(L"IDtmControl_Visible");
    return S_OK;
}

STDMETHODIMP DtmStaticLabel::get_IDtmControl_DataMode(LONG* dataMode)
{
    if (dataMode == nullptr) return E_POINTER;
    *dataMode = m_dataMode;
    return S_OK;
}

STDMETHODIMP DtmStaticLabel::put_IDtmControl_DataMode(LONG dataMode)
{
    // The mode is stored and announced only; neither the caption nor Label1 changes with it.
    m_dataMode = dataMode;
    PropertyChanged(L"IDtmControl_DataMode");
    return S_OK;
}

STDMETHODIMP DtmStaticLabel::get_IDtmControl_GenericDtm(IGenericDtm** genericDtm)
{
    // The null object is passed here even after IDTMControl_Init has stored a DTM in m_dtm.
    return CopyObject<IGenericDtm>(nullptr, genericDtm);
}

STDMETHODIMP DtmStaticLabel::get_IDtmControl_DtmContainer(IDtmContainerControl** container)
{
    return CopyObject<IDtmContainerControl>(nullptr, container);
}

STDMETHODIMP DtmStaticLabel::IDTMControl_Init(IGenericDtm* genericDtm)
{
    // m_dtm has to be set before the name is put again below, or the caption would not be
    // translated with the new DTM.
    m_dtm = genericDtm;
    // Init may run more than once; the old logger is released before the pointer's address is
    // handed out to be filled.
    m_logger.Release();
    HRESULT hr = GetLogger(genericDtm, kStaticLabelLogger, &m_logger);
    // The name is passed as a copy, since the put method assigns to m_name while it reads its
    // argument. If no logger was obtained, this step is skipped and the caption stays as it was.
    if (SUCCEEDED(hr)) hr = put_IDtmControl_Name(CComBSTR(m_name.c_str()));
    return hr;
}

HRESULT DtmStaticLabel::get_ToolTipText(BSTR* text) { return wren::TextToBstr(Label1->ToolTipText(), text); }

HRESULT DtmStaticLabel::put_ToolTipText(BSTR text)
{
    Label1->SetToolTipText(TextOf(text));
    PropertyChanged(L"ToolTipText");
    return S_OK;
}
