/*
 * Implements the behaviour of a user control whose whole face is one command button. MakeButton
 * creates the button and has to come first, since many of the other methods reach through Command1
 * without a check. Properties then arrive from InitialState or ReadStandardKeys, and InitButton
 * connects the business object, the logger and the translated caption. Caption and tooltip are
 * each held twice, as put and as shown, so that translation starts from the original text. A click
 * runs through ClickHandler to the derived class, whose failure ends in the log. End drops the
 * logger and the tooltip.
 */
#pragma once
// What the launch and function buttons share: the inner command button Command1 that fills the
// control, the IDtmControl members as buttons implement them, the translated caption, the tooltip
// kept as a text and rebuilt on demand, and the click handler's logging. The button class T adds
// its own members, its persisted keys and what a click does (T::OnCommandClick), and tells:
//   static constexpr const wchar_t* kLoggerName, kTooltipMessage;
//   static constexpr bool kTooltipOnlyWhileVisible, kInitRebuildsTooltip;
//
// User-interface thread only.

#include "controls/Log.h"
#include "controls/ResourceManager.h"
#include "controls/labels/ControlFrame.h"
#include "controls/labels/ForwardedProperties.h"
#include "platform/gendtm/ControlInterfaces.h"
#include "platform/usercontrol/ErrObject.h"
#include "platform/usercontrol/UserControl.h"

#include <string>

namespace wren::controls {

// T derives from ButtonBase<T> and is reached through Self(), so calls to it are bound at compile
// time without virtual functions. Besides the constants and OnCommandClick, T has to offer
// PropertyChanged, Controls, Ambient, hWnd, and the Height and Width accessors used in Resize.
template <class T>
class ButtonBase : public ForwardedProperties<T> {
public:
    // Sizes in twips: the smallest button.
    static constexpr float kMinimumHeight = 150;
    // The threshold Resize tests, not a size it sets: a height of 100 or less becomes
    // kMinimumHeight, while 120 is left as it is.
    static constexpr float kLowestHeight = 100;
    static constexpr float kMinimumWidth = 500;

    wren::Constituent* Inner() const { return Command1; }
    wren::CommandButton* ButtonForTesting() const { return Command1; }
    _cTooltip* TooltipForTesting() const { return m_tooltip; }

    // ---- IDtmControl, as the default interface's members.
    HRESULT InitButton(IGenericDtm* genericDtm)
    {
        m_dtm = genericDtm;
        InitResourceManager(genericDtm);
        // Released before its address goes out as an out parameter, so that a repeated
        // initialisation does not overwrite a reference still held.
        m_logger.Release();
        HRESULT hr = GetLogger(genericDtm, T::kLoggerName, &m_logger);
        if (SUCCEEDED(hr)) hr = PutName(CComBSTR(m_name.c_str()));
        // The caption as it was put, not its translation: a caption translated already when it was
        // loaded would otherwise be looked up as a key of its own.
        if (SUCCEEDED(hr)) hr = PutCaption(CComBSTR(m_captionKey.c_str()));
        // Comes last, when m_logger has been fetched and can take tooltip errors. Where the
        // constant is false, the tooltip waits for another BuildTooltip call.
        if (SUCCEEDED(hr) && T::kInitRebuildsTooltip) BuildTooltip();
        return hr;
    }
    HRESULT GetGenericDtm(IGenericDtm** genericDtm) { return CopyObject<IGenericDtm>(m_dtm, genericDtm); }
    HRESULT PutGenericDtm(IGenericDtm* genericDtm)
    {
        // Swaps the object alone. The resource manager and the logger stay those of the last
        // InitButton call, so a change that should reach them has to go through InitButton.
        m_dtm = genericDtm;
        Self().PropertyChanged(L"IDtmControl_GenericDtm");
        return S_OK;
    }
    HRESULT GetContainer(IDtmContainerControl** container)
    {
        return CopyObject<IDtmContainerControl>(m_container, container);
    }
    HRESULT PutContainer(IDtmContainerControl* container)
    {
        m_container = container;
        Self().PropertyChanged(L"IDtmControl_DtmContainer");
        return S_OK;
    }
    HRESULT GetDataMode(LONG* dataMode) { return Out(dataMode, m_dataMode); }
    HRESULT PutDataMode(LONG dataMode)
    {
        m_dataMode = dataMode;
        Self().PropertyChanged(L"IDtmControl_DataMode");
        return S_OK;
    }
    HRESULT GetName(BSTR* name) { return wren::TextToBstr(m_name, name); }
    HRESULT PutName(BSTR name)
    {
        m_name = TextOf(name);
        Self().PropertyChanged(L"IDTMControl_Name");
        return S_OK;
    }
    HRESULT GetEnable(VARIANT_BOOL* enable)
    {
        // Read back from the inner button, so a state changed there directly is reported and
        // m_enable catches up.
        m_enable = Command1->Enabled();
        return Out(enable, Bool(m_enable));
    }
    HRESULT PutEnable(VARIANT_BOOL enable)
    {
        m_enable = enable != VARIANT_FALSE;
        Command1->SetEnabled(m_enable);
        Self().PropertyChanged(L"IDtmControl_Enable");
        return S_OK;
    }
    HRESULT GetVisible(VARIANT_BOOL* visible) { return Out(visible, Bool(m_visible)); }
    HRESULT PutVisible(VARIANT_BOOL visible)
    {
        // Anything but zero counts as visible: a put of 1 is stored as true and read back as
        // VARIANT_TRUE, which is -1.
        m_visible = visible != VARIANT_FALSE;
        Command1->SetVisible(m_visible);
        // Has to follow the assignment to m_visible, which BuildTooltip reads. With
        // T::kTooltipOnlyWhileVisible set, hiding thus destroys the tooltip window and showing
        // makes a new one.
        BuildTooltip();
        Self().PropertyChanged(L"IDtmControl_Visible");
        return S_OK;
    }

    // ---- The button's own members.
    HRESULT GetCaption(BSTR* caption) { return wren::TextToBstr(m_caption, caption); }
    HRESULT PutCaption(BSTR caption)
    {
        std::wstring translated;
        // Translation comes before any assignment, so a failed lookup leaves the key, the shown
        // caption and the button as they were.
        const HRESULT hr = GetLocalizedString(TextOf(caption), &translated);
        if (FAILED(hr)) return hr;
        m_captionKey = TextOf(caption);
        m_caption = std::move(translated);
        Command1->SetCaption(m_caption);
        Self().PropertyChanged(L"IDTMControl_Caption");
        return S_OK;
    }
    HRESULT GetToolTipText(BSTR* text) { return wren::TextToBstr(m_toolTipText, text); }
    HRESULT PutToolTipText(BSTR text)
    {
        // Neither translates nor touches the tooltip window: GetToolTipText returns the raw text,
        // and an open tooltip keeps its old one until BuildTooltip next runs.
        m_toolTipKey = TextOf(text);
        m_toolTipText = m_toolTipKey;
        Self().PropertyChanged(L"ToolTipText");
        return S_OK;
    }
    HRESULT ErrorString(BSTR* text) { return wren::TextToBstr(L"", text); }
    // Logs the thread's pending run-time error ("number : description") and clears it.
    HRESULT IsError(VARIANT_BOOL* isError)
    {
        // Composed before Clear, which wipes the number and description it is made from. A pending
        // error 91 gives a line that starts with "91 : ".
        const std::wstring line = std::to_wstring(Err().Number()) + L" : " + Err().Description();
        Err().Clear();
        if (m_logger) {
            CComVariant ignored;
            (void)m_logger->Error(CComBSTR(line.c_str()), &ignored);
        }
        return Out(isError, VARIANT_BOOL{VARIANT_FALSE});
    }

    // Translates the tooltip text as it was put and shows it over Command1 (while visible, for the
    // buttons that hide their tooltip with themselves). The key is translated every time, never a
    // translation of an earlier rebuild.
    void BuildTooltip()
    {
        std::wstring translated;
        // A failed lookup falls back to the key itself, so the tooltip shows the untranslated text
        // instead of none.
        m_toolTipText = SUCCEEDED(GetLocalizedString(m_toolTipKey, &translated)) ? std::move(translated) : m_toolTipKey;
        const bool build = m_visible || !T::kTooltipOnlyWhileVisible;
        // Called even when build is false, because RebuildTooltip is also what destroys the
        // previous window.
        RebuildTooltip(m_tooltip, Self().hWnd(), Command1->hWnd(), m_toolTipText, build, m_logger, T::kTooltipMessage);
    }

protected:
    HRESULT MakeButton()
    {
        Command1 = Self().Controls.template Add<wren::CommandButton>(L"Command1");
        if (Command1 == nullptr) return Err().HResult();
        // The handler captures this, so the button must not raise clicks after this object is
        // gone.
        Command1->OnClick = [this] { ClickHandler(); };
        return S_OK;
    }
    // Corrects the control's own size first and fits the button to it. A height of 100 becomes 150
    // and a width of 400 becomes 500, while a height of 120 passes unchanged. The corrected sizes
    // pass their own tests, so a further Resize caused by setting them would not correct the same
    // side again.
    void Resize()
    {
        T& self = Self();
        if (self.Height() > kLowestHeight) {
            Command1->SetHeight(self.Height());
        } else {
            self.SetHeight(kMinimumHeight);
            Command1->SetHeight(kMinimumHeight);
        }
        if (self.Width() < kMinimumWidth) self.SetWidth(kMinimumWidth);
        Command1->SetWidth(self.Width());
        Command1->Move(0, 0);
    }
    // The trailing keys of both buttons: BackColor to RightToLeft.
    HRESULT ReadStandardKeys(wren::PropertyBag& bag)
    {
        // Keys are applied one at a time, and the first failure skips the rest: keys read before
        // it stay in effect and its result is returned.
        LONG backColor = static_cast<LONG>(wren::kOleWindow);
        SHORT appearance = 1;
        SHORT mousePointer = 0;
        SHORT oleDropMode = 0;
        VARIANT_BOOL causesValidation = VARIANT_TRUE;
        VARIANT_BOOL rightToLeft = VARIANT_FALSE;
        CComVariant font;
        CComPtr<IPictureDisp> icon;
        std::wstring toolTip;
        CComPtr<IFontDisp> ambient;
        (void)Self().Ambient.get_Font(&ambient);
        HRESULT hr = ReadLong(bag, L"BackColor", static_cast<LONG>(wren::kOleWindow), &backColor);
        if (SUCCEEDED(hr)) Command1->SetBackColor(static_cast<OLE_COLOR>(backColor));
        if (SUCCEEDED(hr)) hr = ReadShort(bag, L"Appearance", 1, &appearance);
        if (SUCCEEDED(hr)) Command1->SetAppearance(appearance);
        // The ambient font is the default, so a control saved without a font of its own follows
        // its surroundings.
        if (SUCCEEDED(hr)) hr = bag.ReadProperty(L"Font", CComVariant(static_cast<IDispatch*>(ambient.p)), &font);
        if (SUCCEEDED(hr) && (font.vt == VT_DISPATCH || font.vt == VT_UNKNOWN) && font.punkVal != nullptr) {
            CComPtr<IFontDisp> fontDisp;
            // An object that is no font is passed over without an error, and hr keeps its success;
            // a failing putref_Font does stop the remaining reads.
            if (SUCCEEDED(font.punkVal->QueryInterface(IID_IFontDisp, reinterpret_cast<void**>(&fontDisp)))) {
                hr = Command1->putref_Font(fontDisp);
            }
        }
        if (SUCCEEDED(hr)) hr = ReadShort(bag, L"MousePointer", 0, &mousePointer);
        if (SUCCEEDED(hr)) Command1->SetMousePointer(mousePointer);
        if (SUCCEEDED(hr)) hr = ReadPicture(bag, L"MouseIcon", &icon);
        if (SUCCEEDED(hr)) Command1->putref_MouseIcon(icon);
        if (SUCCEEDED(hr)) hr = ReadText(bag, L"ToolTipText", L"", &toolTip);
        // Both hold the raw text for now; the translation is made when BuildTooltip runs, which
        // this method does not call.
        if (SUCCEEDED(hr)) m_toolTipKey = m_toolTipText = toolTip;
        if (SUCCEEDED(hr)) hr = ReadBool(bag, L"CausesValidation", true, &causesValidation);
        if (SUCCEEDED(hr)) Command1->SetCausesValidation(causesValidation != VARIANT_FALSE);
        if (SUCCEEDED(hr)) hr = ReadShort(bag, L"OLEDropMode", 0, &oleDropMode);
        if (SUCCEEDED(hr)) Command1->SetOLEDropMode(oleDropMode);
        if (SUCCEEDED(hr)) hr = ReadBool(bag, L"RightToLeft", false, &rightToLeft);
        if (SUCCEEDED(hr)) Command1->SetRightToLeft(rightToLeft != VARIANT_FALSE);
        return hr;
    }
    HRESULT WriteStandardKeys(wren::PropertyBag& bag)
    {
        CComPtr<IFontDisp> font;
        (void)Command1->get_Font(&font);
        CComPtr<IFontDisp> ambient;
        (void)Self().Ambient.get_Font(&ambient);
        // Each default repeats the one ReadStandardKeys uses, because a value equal to its default
        // is not stored. An Appearance of 1, for example, leaves no key and is read back as 1; a
        // default changed on one side alone would alter such controls on their next load.
        HRESULT hr =
            WriteLong(bag, L"BackColor", static_cast<LONG>(Command1->BackColor()), static_cast<LONG>(wren::kOleWindow));
        if (SUCCEEDED(hr)) hr = WriteShort(bag, L"Appearance", Command1->Appearance(), 1);
        if (SUCCEEDED(hr)) {
            hr = bag.WriteProperty(L"Font", CComVariant(static_cast<IDispatch*>(font.p)),
                                   CComVariant(static_cast<IDispatch*>(ambient.p)));
        }
        if (SUCCEEDED(hr)) hr = WriteShort(bag, L"MousePointer", Command1->MousePointer(), 0);
        if (SUCCEEDED(hr)) {
            CComPtr<IPictureDisp> icon;
            (void)Command1->get_MouseIcon(&icon);
            hr = WritePicture(bag, L"MouseIcon", icon);
        }
        // Saves the key, not m_toolTipText: a stored translation would be looked up as a key after
        // the next load.
        if (SUCCEEDED(hr)) hr = WriteText(bag, L"ToolTipText", m_toolTipKey, L"");
        if (SUCCEEDED(hr)) hr = WriteBool(bag, L"CausesValidation", Bool(Command1->CausesValidation()), true);
        if (SUCCEEDED(hr)) hr = WriteShort(bag, L"OLEDropMode", Command1->OLEDropMode(), 0);
        if (SUCCEEDED(hr)) hr = WriteBool(bag, L"RightToLeft", Bool(Command1->RightToLeft()), false);
        return hr;
    }
    // Start-up defaults of both buttons.
    void InitialState()
    {
        // The fields are set directly, so no change notices go out for them; PutDataMode below
        // does send one. Command1 must exist already.
        m_enable = true;
        m_name.clear();
        m_caption.clear();
        m_captionKey.clear();
        Command1->SetCaption(L"");
        Command1->SetEnabled(true);
        Command1->SetVisible(true);
        m_visible = true;
        Command1->SetBackColor(wren::kOleWindow);
        (void)PutDataMode(kDataModeOnlineOffline);
        (void)this->putref_MouseIcon(nullptr);
        m_toolTipText.clear();
        m_toolTipKey.clear();
    }

    // Leaves Command1, m_dtm and m_container as they are. A BuildTooltip after this would create a
    // fresh tooltip object and log nothing, since m_logger is null.
    void End()
    {
        m_logger.Release();
        EndTooltip(m_tooltip);
    }
    void ClickHandler()
    {
        ClearErrorState();
        const HRESULT hr = Self().OnCommandClick();
        // The failure stops here: it is logged, or just cleared when there is no logger, and
        // nothing is returned to the button that raised the click.
        if (FAILED(hr)) LogHandledError(m_logger, L"Error on Command1_Click", hr);
    }

    // Null until MakeButton; a plain pointer that this class does not release.
    wren::CommandButton* Command1 = nullptr;
    std::wstring m_name;
    std::wstring m_caption;      // translated, as shown
    std::wstring m_captionKey;   // as put
    std::wstring m_toolTipText;  // translated once the tooltip was built
    std::wstring m_toolTipKey;   // as put
    bool m_enable = true;
    bool m_visible = true;
    LONG m_dataMode = kDataModeOnlineOffline;
    CComPtr<IGenericDtm> m_dtm;
    CComPtr<IDtmContainerControl> m_container;
    CComPtr<_Logger> m_logger;
    // Created by the first BuildTooltip and reused by later ones, which replace only its window.
    CComPtr<_cTooltip> m_tooltip;

private:
    T& Self() { return *static_cast<T*>(this); }
    // V is deduced from both arguments, so they have to agree exactly: a bool has to go through
    // Bool() before it can fill a VARIANT_BOOL. A null out pointer gives E_POINTER.
    template <class V>
    static HRESULT Out(V* out, V value)
    {
        if (out == nullptr) return E_POINTER;
        *out = value;
        return S_OK;
    }
};

}  // namespace wren::controls

// The default interface's members both buttons answer through ButtonBase: the IDtmControl ones,
// the error members and the translated caption.
#define BUTTON_FRAME_MEMBERS()                                                                              \
    STDMETHOD(IDTMControl_Init)(IGenericDtm * genericDtm) override { return InitButton(genericDtm); }       \
    STDMETHOD(get_IDtmControl_GenericDtm)(IGenericDtm * *dtm) override { return GetGenericDtm(dtm); }       \
    STDMETHOD(put_IDtmControl_GenericDtm)(IGenericDtm * dtm) override { return PutGenericDtm(dtm); }        \
    STDMETHOD(get_IDtmControl_DtmContainer)(IDtmContainerControl * *c) override { return GetContainer(c); } \
    STDMETHOD(put_IDtmControl_DtmContainer)(IDtmContainerControl * c) override { return PutContainer(c); }  \
    STDMETHOD(get_IDtmControl_DataMode)(LONG * dataMode) override { return GetDataMode(dataMode); }         \
    STDMETHOD(put_IDtmControl_DataMode)(LONG dataMode) override { return PutDataMode(dataMode); }           \
    STDMETHOD(get_IDtmControl_Name)(BSTR * name) override { return GetName(name); }                         \
    STDMETHOD(put_IDtmControl_Name)(BSTR name) override { return PutName(name); }                           \
    STDMETHOD(get_IDtmControl_Enable)(VARIANT_BOOL * enable) override { return GetEnable(enable); }         \
    STDMETHOD(put_IDtmControl_Enable)(VARIANT_BOOL enable) override { return PutEnable(enable); }           \
    STDMETHOD(get_IDtmControl_Visible)(VARIANT_BOOL * visible) override { return GetVisible(visible); }     \
    STDMETHOD(put_IDtmControl_Visible)(VARIANT_BOOL visible) override { return PutVisible(visible); }       \
    STDMETHOD(IDTMControl_ErrorString)(BSTR * text) override { return ErrorString(text); }                  \
    STDMETHOD(IDTMControl_IsError)(VARIANT_BOOL * isError) override { return IsError(isError); }            \
    STDMETHOD(get_IDTMControl_Caption)(BSTR * caption) override { return GetCaption(caption); }             \
    STDMETHOD(put_IDTMControl_Caption)(BSTR caption) override { return PutCaption(caption); }

// The first twelve members of both buttons' default interfaces, in their slots.
#define BUTTON_LEADING_MEMBERS(Class)                                                                                  \
    DISP_PROPERTY(L"IDtmControl_DataMode", ::wren::controls::PropertySlot(0), &Class::get_IDtmControl_DataMode,        \
                  &Class::put_IDtmControl_DataMode, VT_I4)                                                             \
    DISP_PROPERTY(L"IDtmControl_DtmContainer", ::wren::controls::PropertySlot(1),                                      \
                  &Class::get_IDtmControl_DtmContainer, &Class::put_IDtmControl_DtmContainer, VT_DISPATCH)             \
    DISP_PROPERTY(L"IDtmControl_Enable", ::wren::controls::PropertySlot(2), &Class::get_IDtmControl_Enable,            \
                  &Class::put_IDtmControl_Enable, VT_BOOL)                                                             \
    DISP_METHOD(L"IDTMControl_ErrorString", ::wren::controls::MethodSlot(3), &Class::IDTMControl_ErrorString, VT_BSTR) \
    DISP_METHOD(L"IDTMControl_Init", ::wren::controls::MethodSlot(4), &Class::IDTMControl_Init, VT_EMPTY, VT_DISPATCH) \
    DISP_METHOD(L"IDTMControl_IsError", ::wren::controls::MethodSlot(5), &Class::IDTMControl_IsError, VT_BOOL)         \
    DISP_PROPERTY(L"BackColor", ::wren::controls::PropertySlot(6), &Class::get_BackColor, &Class::put_BackColor,       \
                  VT_I4)                                                                                               \
    DISP_PROPERTY(L"Appearance", ::wren::controls::PropertySlot(7), &Class::get_Appearance, &Class::put_Appearance,    \
                  VT_I2)                                                                                               \
    DISP_PROPERTY(L"Font", ::wren::controls::PropertySlot(8), &Class::get_InnerFont, &Class::putref_InnerFont,         \
                  VT_DISPATCH)                                                                                         \
    DISP_PROPERTY(L"MousePointer", ::wren::controls::PropertySlot(9), &Class::get_MousePointer,                        \
                  &Class::put_MousePointer, VT_I2)                                                                     \
    DISP_PROPERTY(L"MouseIcon", ::wren::controls::PropertySlot(10), &Class::get_MouseIcon, &Class::putref_MouseIcon,   \
                  VT_DISPATCH)                                                                                         \
    DISP_PROPERTY(L"ToolTipText", ::wren::controls::PropertySlot(11), &Class::GetToolTipText, &Class::PutToolTipText,  \
                  VT_BSTR)
