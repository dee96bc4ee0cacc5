#pragma once
// The standard properties a label or button control forwards to its inner constituent: each get
// reads the constituent, each put sets it and tells the container under the property's name.
// Appearance, MousePointer, OLEDropMode, RightToLeft, CausesValidation and MouseIcon are kept here
// for the inner control; an inner label shows Appearance, MousePointer and RightToLeft
// (ApplyToLabel), the others no constituent takes.
//
// A control derives from ForwardedProperties<Control>, answers Inner() (its constituent) and lists
// FORWARDED_PROPERTIES(Control) in its dispatch map; labels add LABEL_PROPERTIES(Control).
//
// User-interface thread only.

#include "platform/automation/DispatchMap.h"
#include "platform/usercontrol/Constituents.h"

#include <string>

namespace wren::controls {

template <class T>
class ForwardedProperties {
public:
    // Every label and button.
    HRESULT get_BackColor(OLE_COLOR* c) { return Out(c, Inner()->BackColor()); }
    HRESULT put_BackColor(OLE_COLOR c)
    {
        return Set([&] { Inner()->SetBackColor(c); }, L"BackColor");
    }
    HRESULT get_Appearance(SHORT* v) { return Out(v, m_appearance); }
    HRESULT put_Appearance(SHORT v)
    {
        return Set(
            [&] {
                m_appearance = v;
                ApplyToLabel();
            },
            L"Appearance");
    }
    HRESULT get_MousePointer(SHORT* v) { return Out(v, m_mousePointer); }
    HRESULT put_MousePointer(SHORT v)
    {
        return Set(
            [&] {
                m_mousePointer = v;
                ApplyToLabel();
            },
            L"MousePointer");
    }
    HRESULT get_OLEDropMode(SHORT* v) { return Out(v, m_oleDropMode); }
    HRESULT put_OLEDropMode(SHORT v)
    {
        return Set([&] { m_oleDropMode = v; }, L"OLEDropMode");
    }
    HRESULT get_RightToLeft(VARIANT_BOOL* v) { return Out(v, m_rightToLeft); }
    HRESULT put_RightToLeft(VARIANT_BOOL v)
    {
        return Set(
            [&] {
                m_rightToLeft = v;
                ApplyToLabel();
            },
            L"RightToLeft");
    }
    HRESULT get_InnerFont(IFontDisp** font) { return Inner()->get_Font(font); }
    HRESULT putref_InnerFont(IFontDisp* font)
    {
        const HRESULT hr = Inner()->putref_Font(font);
        if (SUCCEEDED(hr)) Self().PropertyChanged(L"Font");
        return hr;
    }
    HRESULT get_MouseIcon(IPictureDisp** icon) { return CopyOut(m_mouseIcon, icon); }
    HRESULT putref_MouseIcon(IPictureDisp* icon)
    {
        return Set([&] { m_mouseIcon = icon; }, L"MouseIcon");
    }

    // Buttons.
    HRESULT get_CausesValidation(VARIANT_BOOL* v) { return Out(v, m_causesValidation); }
    HRESULT put_CausesValidation(VARIANT_BOOL v)
    {
        return Set([&] { m_causesValidation = v; }, L"CausesValidation");
    }

    // Labels.
    HRESULT get_Alignment(SHORT* v) { return Out(v, Label()->Alignment()); }
    HRESULT put_Alignment(SHORT v)
    {
        return Set([&] { Label()->SetAlignment(v); }, L"Alignment");
    }
    HRESULT get_AutoSize(VARIANT_BOOL* v) { return Out(v, AsBool(Label()->AutoSize())); }
    HRESULT put_AutoSize(VARIANT_BOOL v)
    {
        return Set([&] { Label()->SetAutoSize(v != VARIANT_FALSE); }, L"AutoSize");
    }
    HRESULT get_BackStyle(SHORT* v) { return Out(v, Label()->BackStyle()); }
    HRESULT put_BackStyle(SHORT v)
    {
        return Set([&] { Label()->SetBackStyle(v); }, L"BackStyle");
    }
    HRESULT get_BorderStyle(SHORT* v) { return Out(v, Label()->BorderStyle()); }
    HRESULT put_BorderStyle(SHORT v)
    {
        return Set([&] { Label()->SetBorderStyle(v); }, L"BorderStyle");
    }
    HRESULT get_Enabled(VARIANT_BOOL* v) { return Out(v, AsBool(Inner()->Enabled())); }
    HRESULT put_Enabled(VARIANT_BOOL v)
    {
        return Set([&] { Inner()->SetEnabled(v != VARIANT_FALSE); }, L"Enabled");
    }
    HRESULT get_ForeColor(OLE_COLOR* c) { return Out(c, Inner()->ForeColor()); }
    HRESULT put_ForeColor(OLE_COLOR c)
    {
        return Set([&] { Inner()->SetForeColor(c); }, L"ForeColor");
    }
    HRESULT get_FontBold(VARIANT_BOOL* v) { return Out(v, AsBool(Inner()->FontBold())); }
    HRESULT put_FontBold(VARIANT_BOOL v)
    {
        return Set([&] { Inner()->SetFontBold(v != VARIANT_FALSE); }, L"FontBold");
    }
    HRESULT get_FontItalic(VARIANT_BOOL* v) { return Out(v, AsBool(Inner()->FontItalic())); }
    HRESULT put_FontItalic(VARIANT_BOOL v)
    {
        return Set([&] { Inner()->SetFontItalic(v != VARIANT_FALSE); }, L"FontItalic");
    }
    HRESULT get_FontUnderline(VARIANT_BOOL* v) { return Out(v, AsBool(Inner()->FontUnderline())); }
    HRESULT put_FontUnderline(VARIANT_BOOL v)
    {
        return Set([&] { Inner()->SetFontUnderline(v != VARIANT_FALSE); }, L"FontUnderline");
    }
    HRESULT get_FontStrikethru(VARIANT_BOOL* v) { return Out(v, AsBool(Inner()->FontStrikethru())); }
    HRESULT put_FontStrikethru(VARIANT_BOOL v)
    {
        return Set([&] { Inner()->SetFontStrikethru(v != VARIANT_FALSE); }, L"FontStrikethru");
    }
    HRESULT get_FontName(BSTR* name) { return wren::TextToBstr(Inner()->FontName(), name); }
    HRESULT put_FontName(BSTR name)
    {
        return Set([&] { Inner()->SetFontName(name != nullptr ? name : L""); }, L"FontName");
    }
    HRESULT get_FontSize(float* points) { return Out(points, Inner()->FontSize()); }
    HRESULT put_FontSize(float points)
    {
        return Set([&] { Inner()->SetFontSize(points); }, L"FontSize");
    }
    HRESULT get_TabIndex(SHORT* v) { return Out(v, Inner()->TabIndex()); }
    HRESULT put_TabIndex(SHORT v)
    {
        return Set([&] { Inner()->SetTabIndex(v); }, L"TabIndex");
    }
    HRESULT get_Tag(BSTR* tag)
    {
        if (tag == nullptr) return E_POINTER;
        *tag = SysAllocStringLen(Inner()->Tag().data(), static_cast<UINT>(Inner()->Tag().size()));
        return S_OK;
    }
    HRESULT put_Tag(BSTR tag)
    {
        return Set([&] { Inner()->SetTag(tag != nullptr ? tag : L""); }, L"Tag");
    }
    HRESULT get_WordWrap(VARIANT_BOOL* v) { return Out(v, AsBool(Label()->WordWrap())); }
    HRESULT put_WordWrap(VARIANT_BOOL v)
    {
        return Set([&] { Label()->SetWordWrap(v != VARIANT_FALSE); }, L"WordWrap");
    }
    HRESULT get_Width(float* twips) { return Out(twips, Inner()->Width()); }
    HRESULT put_Width(float twips)
    {
        return Set([&] { Inner()->SetWidth(twips); }, L"Width");
    }
    HRESULT get_Height(float* twips) { return Out(twips, Inner()->Height()); }
    HRESULT put_Height(float twips)
    {
        return Set([&] { Inner()->SetHeight(twips); }, L"Height");
    }
    HRESULT get_name(BSTR* name)
    {
        if (name == nullptr) return E_POINTER;
        *name = SysAllocStringLen(Inner()->Name().data(), static_cast<UINT>(Inner()->Name().size()));
        return S_OK;
    }

protected:
    // Hands the kept properties an inner label shows to it (after they were read).
    void ApplyToLabel()
    {
        if (auto* label = dynamic_cast<wren::Label*>(Inner())) {
            label->SetAppearance(m_appearance);
            label->SetMousePointer(m_mousePointer);
            label->SetRightToLeft(m_rightToLeft != VARIANT_FALSE);
        }
    }

    SHORT m_appearance = 1;
    SHORT m_mousePointer = 0;
    SHORT m_oleDropMode = 0;
    VARIANT_BOOL m_rightToLeft = VARIANT_FALSE;
    VARIANT_BOOL m_causesValidation = VARIANT_TRUE;
    CComPtr<IPictureDisp> m_mouseIcon;

private:
    static VARIANT_BOOL AsBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }
    T& Self() { return *static_cast<T*>(this); }
    Constituent* Inner() { return Self().Inner(); }
    wren::Label* Label() { return static_cast<wren::Label*>(Self().Inner()); }
    template <class V>
    static HRESULT Out(V* out, V value)
    {
        if (out == nullptr) return E_POINTER;
        *out = value;
        return S_OK;
    }
    static HRESULT CopyOut(IPictureDisp* picture, IPictureDisp** out)
    {
        if (out == nullptr) return E_POINTER;
        *out = picture;
        if (picture != nullptr) picture->AddRef();
        return S_OK;
    }
    template <class F>
    HRESULT Set(F&& change, const wchar_t* key)
    {
        change();
        Self().PropertyChanged(key);
        return S_OK;
    }
};

// Dispatch ids of the forwarded properties (after a control's own members).
inline constexpr DISPID kDispidForwardedBase = 0x68030100;

}  // namespace wren::controls

#define FORWARDED_PROPERTIES(Class)                                                                      \
    DISP_PROPERTY(L"BackColor", ::wren::controls::kDispidForwardedBase + 0, &Class::get_BackColor,       \
                  &Class::put_BackColor, VT_I4)                                                          \
    DISP_PROPERTY(L"Appearance", ::wren::controls::kDispidForwardedBase + 1, &Class::get_Appearance,     \
                  &Class::put_Appearance, VT_I2)                                                         \
    DISP_PROPERTY(L"MousePointer", ::wren::controls::kDispidForwardedBase + 2, &Class::get_MousePointer, \
                  &Class::put_MousePointer, VT_I2)                                                       \
    DISP_PROPERTY(L"OLEDropMode", ::wren::controls::kDispidForwardedBase + 3, &Class::get_OLEDropMode,   \
                  &Class::put_OLEDropMode, VT_I2)                                                        \
    DISP_PROPERTY(L"RightToLeft", ::wren::controls::kDispidForwardedBase + 4, &Class::get_RightToLeft,   \
                  &Class::put_RightToLeft, VT_BOOL)                                                      \
    DISP_PROPERTY(L"Font", ::wren::controls::kDispidForwardedBase + 5, &Class::get_InnerFont,            \
                  &Class::putref_InnerFont, VT_DISPATCH)                                                 \
    DISP_PROPERTY(L"MouseIcon", ::wren::controls::kDispidForwardedBase + 6, &Class::get_MouseIcon,       \
                  &Class::putref_MouseIcon, VT_DISPATCH)

#define BUTTON_PROPERTIES(Class)                                                                                 \
    DISP_PROPERTY(L"CausesValidation", ::wren::controls::kDispidForwardedBase + 7, &Class::get_CausesValidation, \
                  &Class::put_CausesValidation, VT_BOOL)

#define LABEL_PROPERTIES(Class)                                                                                        \
    DISP_PROPERTY(L"Alignment", ::wren::controls::kDispidForwardedBase + 8, &Class::get_Alignment,                     \
                  &Class::put_Alignment, VT_I2)                                                                        \
    DISP_PROPERTY(L"AutoSize", ::wren::controls::kDispidForwardedBase + 9, &Class::get_AutoSize, &Class::put_AutoSize, \
                  VT_BOOL)                                                                                             \
    DISP_PROPERTY(L"BackStyle", ::wren::controls::kDispidForwardedBase + 10, &Class::get_BackStyle,                    \
                  &Class::put_BackStyle, VT_I2)                                                                        \
    DISP_PROPERTY(L"BorderStyle", ::wren::controls::kDispidForwardedBase + 11, &Class::get_BorderStyle,                \
                  &Class::put_BorderStyle, VT_I2)                                                                      \
    DISP_PROPERTY(L"Enabled", ::wren::controls::kDispidForwardedBase + 12, &Class::get_Enabled, &Class::put_Enabled,   \
                  VT_BOOL)                                                                                             \
    DISP_PROPERTY(L"ForeColor", ::wren::controls::kDispidForwardedBase + 13, &Class::get_ForeColor,                    \
                  &Class::put_ForeColor, VT_I4)                                                                        \
    DISP_PROPERTY(L"FontBold", ::wren::controls::kDispidForwardedBase + 14, &Class::get_FontBold,                      \
                  &Class::put_FontBold, VT_BOOL)                                                                       \
    DISP_PROPERTY(L"FontItalic", ::wren::controls::kDispidForwardedBase + 15, &Class::get_FontItalic,                  \
                  &Class::put_FontItalic, VT_BOOL)                                                                     \
    DISP_PROPERTY(L"FontName", ::wren::controls::kDispidForwardedBase + 16, &Class::get_FontName,                      \
                  &Class::put_FontName, VT_BSTR)                                                                       \
    DISP_PROPERTY(L"FontSize", ::wren::controls::kDispidForwardedBase + 17, &Class::get_FontSize,                      \
                  &Class::put_FontSize, VT_R4)                                                                         \
    DISP_PROPERTY(L"FontStrikethru", ::wren::controls::kDispidForwardedBase + 18, &Class::get_FontStrikethru,          \
                  &Class::put_FontStrikethru, VT_BOOL)                                                                 \
    DISP_PROPERTY(L"FontUnderline", ::wren::controls::kDispidForwardedBase + 19, &Class::get_FontUnderline,            \
                  &Class::put_FontUnderline, VT_BOOL)                                                                  \
    DISP_PROPERTY(L"TabIndex", ::wren::controls::kDispidForwardedBase + 20, &Class::get_TabIndex,                      \
                  &Class::put_TabIndex, VT_I2)                                                                         \
    DISP_PROPERTY(L"Tag", ::wren::controls::kDispidForwardedBase + 21, &Class::get_Tag, &Class::put_Tag, VT_BSTR)      \
    DISP_PROPERTY(L"WordWrap", ::wren::controls::kDispidForwardedBase + 22, &Class::get_WordWrap,                      \
                  &Class::put_WordWrap, VT_BOOL)                                                                       \
    DISP_PROPERTY(L"Width", ::wren::controls::kDispidForwardedBase + 23, &Class::get_Width, &Class::put_Width, VT_R4)  \
    DISP_PROPERTY_GET(L"name", ::wren::controls::kDispidForwardedBase + 24, &Class::get_name, VT_BSTR)

#define DATA_LABEL_PROPERTIES(Class) \
    DISP_PROPERTY(L"Height", ::wren::controls::kDispidForwardedBase + 25, &Class::get_Height, &Class::put_Height, VT_R4)
