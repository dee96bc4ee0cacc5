/*
 * Lets a control expose its inner constituent's properties over COM without writing each accessor
 * itself. A dispatch call lands on a getter or setter here, which asks the derived control for its
 * constituent through Inner() or Label(); most getters answer through Out and most setters go
 * through Set, which applies the change and then notifies under the property's name. The mixin
 * holds no data, so the constituent is the only place a value lives. The macros at the end tie
 * names to dispatch ids and accessors, and ReadLabelKeys and WriteLabelKeys carry part of the
 * label state through a property bag. The constituent must exist before any accessor that uses it
 * runs.
 */
#pragma once
// The standard properties a label or button control forwards to its inner constituent: each get
// reads the constituent, each put sets it and tells the container under the property's name. An
// inner label draws Appearance, RightToLeft and UseMnemonic; MousePointer sets the pointer over any
// inner control; the rest the constituent keeps (OLEDropMode, CausesValidation, MouseIcon, the data
// binding names, DragMode and DragIcon, WhatsThisHelpID, the DDE link: the platform has no data
// binding, OLE drop, drag icon or DDE to give them to). Container is the user control (a put takes
// only the user control itself); Index raises "Object not an array".
//
// A control derives from ForwardedProperties<Control>, answers Inner() (its constituent) and lists
// FORWARDED_PROPERTIES(Control) in its dispatch map; labels add LABEL_PROPERTIES(Control).
//
// User-interface thread only.

#include "controls/labels/ControlFrame.h"
#include "controls/select/SelectionProperties.h"
#include "platform/automation/DispatchMap.h"
#include "platform/usercontrol/Constituents.h"

#include <string>

namespace wren::controls {

// T is the deriving control itself, which lets the base call T's Inner, PropertyChanged and
// GetUnknown without virtual functions. Members of a class template are compiled only when used,
// so a button that does not list the label properties never touches the Label() accessors. The
// accessors under "Labels" that go through Label() need a constituent that really is a
// wren::Label.
template <class T>
class ForwardedProperties {
public:
    // Every label and button.
    HRESULT get_BackColor(OLE_COLOR* c) { return Out(c, Inner()->BackColor()); }
    // The pattern for nearly every setter: the lambda holds the one change and Set does the rest.
    // Capturing by reference is enough, since Set runs the lambda before it returns and the
    // parameter is still alive. The text passed as key should be the name in the dispatch map,
    // because that is what the container is told.
    HRESULT put_BackColor(OLE_COLOR c)
    {
        return Set([&] { Inner()->SetBackColor(c); }, L"BackColor");
    }
    HRESULT get_Appearance(SHORT* v) { return Out(v, Inner()->Appearance()); }
    HRESULT put_Appearance(SHORT v)
    {
        return Set([&] { Inner()->SetAppearance(v); }, L"Appearance");
    }
    HRESULT get_MousePointer(SHORT* v) { return Out(v, Inner()->MousePointer()); }
    HRESULT put_MousePointer(SHORT v)
    {
        return Set([&] { Inner()->SetMousePointer(v); }, L"MousePointer");
    }
    HRESULT get_OLEDropMode(SHORT* v) { return Out(v, Inner()->OLEDropMode()); }
    HRESULT put_OLEDropMode(SHORT v)
    {
        return Set([&] { Inner()->SetOLEDropMode(v); }, L"OLEDropMode");
    }
    HRESULT get_RightToLeft(VARIANT_BOOL* v) { return Out(v, AsBool(Inner()->RightToLeft())); }
    // Any nonzero value counts as true, so a caller passing 1 instead of VARIANT_TRUE (-1) gets
    // the same result, and the getter then answers -1. The other Boolean setters compare with
    // VARIANT_FALSE in the same way.
    HRESULT put_RightToLeft(VARIANT_BOOL v)
    {
        return Set([&] { Inner()->SetRightToLeft(v != VARIANT_FALSE); }, L"RightToLeft");
    }
    // Listed in the dispatch map as "Font", not under its C++ name. The constituent hands out the
    // object and its HRESULT goes back unchanged.
    HRESULT get_InnerFont(IFontDisp** font) { return Inner()->get_Font(font); }
    // Does not use Set, which has no way to report a failure. Here the constituent's HRESULT
    // decides: the container hears of a new font only when it was accepted, and the caller gets
    // the error otherwise.
    HRESULT putref_InnerFont(IFontDisp* font)
    {
        const HRESULT hr = Inner()->putref_Font(font);
        if (SUCCEEDED(hr)) Self().PropertyChanged(L"Font");
        return hr;
    }
    HRESULT get_MouseIcon(IPictureDisp** icon) { return Inner()->get_MouseIcon(icon); }
    HRESULT putref_MouseIcon(IPictureDisp* icon)
    {
        return Set([&] { Inner()->putref_MouseIcon(icon); }, L"MouseIcon");
    }

    // Buttons.
    HRESULT get_CausesValidation(VARIANT_BOOL* v) { return Out(v, AsBool(Inner()->CausesValidation())); }
    HRESULT put_CausesValidation(VARIANT_BOOL v)
    {
        return Set([&] { Inner()->SetCausesValidation(v != VARIANT_FALSE); }, L"CausesValidation");
    }

    // Labels.
    HRESULT get_Alignment(SHORT* v) { return Out(v, Label()->Alignment()); }
    // Alignment belongs to labels alone, hence Label() and not Inner(). Members that a plain
    // constituent also has, such as ForeColor or TabIndex, stay on Inner() even though only
    // LABEL_PROPERTIES lists them.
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
    // The notification goes out as "Enabled". A control that offers the same flag under a second
    // name, as DtmStaticLabel does with IDtmControl_Enable, gets no notification for that other
    // name from here.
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
    // By COM convention a null BSTR means the empty string, so it is turned into L"" before it
    // reaches the constituent. put_Tag does the same.
    HRESULT put_FontName(BSTR name)
    {
        return Set([&] { Inner()->SetFontName(name != nullptr ? name : L""); }, L"FontName");
    }
    HRESULT get_FontSize(float* points) { return Out(points, Inner()->FontSize()); }
    // Font sizes are in points, while Width and Height below are in twips, 1440 to the inch: a
    // size of 72 points and a width of 1440 twips are both one inch.
    HRESULT put_FontSize(float points)
    {
        return Set([&] { Inner()->SetFontSize(points); }, L"FontSize");
    }
    HRESULT get_TabIndex(SHORT* v) { return Out(v, Inner()->TabIndex()); }
    HRESULT put_TabIndex(SHORT v)
    {
        return Set([&] { Inner()->SetTabIndex(v); }, L"TabIndex");
    }
    // The BSTR is built from the length, not from a terminator: a tag "abc" gives a string of 3
    // characters, and an empty tag gives an empty string. The caller owns the copy and frees it
    // with SysFreeString. The pointer is tested here because Out is not used on this path.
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
    // This is the constituent's own name, a different thing from IDtmControl_Name, which in
    // DtmStaticLabel is the string key. It has no setter and is listed as get only. The caller
    // frees the string.
    HRESULT get_name(BSTR* name)
    {
        if (name == nullptr) return E_POINTER;
        *name = SysAllocStringLen(Inner()->Name().data(), static_cast<UINT>(Inner()->Name().size()));
        return S_OK;
    }
    HRESULT get_UseMnemonic(VARIANT_BOOL* v) { return Out(v, AsBool(Label()->UseMnemonic())); }
    HRESULT put_UseMnemonic(VARIANT_BOOL v)
    {
        return Set([&] { Label()->SetUseMnemonic(v != VARIANT_FALSE); }, L"UseMnemonic");
    }
    HRESULT get_DataChanged(VARIANT_BOOL* v) { return Out(v, AsBool(Inner()->DataChanged())); }
    // Lives only in the running control: neither ReadLabelKeys nor WriteLabelKeys has a key for
    // it.
    HRESULT put_DataChanged(VARIANT_BOOL v)
    {
        return Set([&] { Inner()->SetDataChanged(v != VARIANT_FALSE); }, L"DataChanged");
    }
    HRESULT get_DataField(BSTR* field) { return wren::TextToBstr(Inner()->DataField(), field); }
    HRESULT put_DataField(BSTR field)
    {
        return Set([&] { Inner()->SetDataField(wren::BstrToWString(field)); }, L"DataField");
    }
    HRESULT get_DataMember(BSTR* member) { return wren::TextToBstr(Inner()->DataMember(), member); }
    HRESULT put_DataMember(BSTR member)
    {
        return Set([&] { Inner()->SetDataMember(wren::BstrToWString(member)); }, L"DataMember");
    }
    HRESULT get_DragMode(SHORT* v) { return Out(v, Inner()->DragMode()); }
    HRESULT put_DragMode(SHORT v)
    {
        return Set([&] { Inner()->SetDragMode(v); }, L"DragMode");
    }
    // Can only be set: there is no getter, the dispatch map lists it as put only, and the label
    // keys below do not store it.
    HRESULT putref_DragIcon(IPictureDisp* icon)
    {
        return Set([&] { Inner()->putref_DragIcon(icon); }, L"DragIcon");
    }
    HRESULT get_WhatsThisHelpID(LONG* v) { return Out(v, Inner()->WhatsThisHelpID()); }
    HRESULT put_WhatsThisHelpID(LONG v)
    {
        return Set([&] { Inner()->SetWhatsThisHelpID(v); }, L"WhatsThisHelpID");
    }
    HRESULT get_LinkItem(BSTR* item) { return wren::TextToBstr(Label()->LinkItem(), item); }
    HRESULT put_LinkItem(BSTR item)
    {
        return Set([&] { Label()->SetLinkItem(wren::BstrToWString(item)); }, L"LinkItem");
    }
    HRESULT get_LinkTopic(BSTR* topic) { return wren::TextToBstr(Label()->LinkTopic(), topic); }
    HRESULT put_LinkTopic(BSTR topic)
    {
        return Set([&] { Label()->SetLinkTopic(wren::BstrToWString(topic)); }, L"LinkTopic");
    }
    HRESULT get_LinkMode(SHORT* v) { return Out(v, Label()->LinkMode()); }
    HRESULT put_LinkMode(SHORT v)
    {
        return Set([&] { Label()->SetLinkMode(v); }, L"LinkMode");
    }
    HRESULT get_LinkTimeout(SHORT* v) { return Out(v, Label()->LinkTimeout()); }
    // Starts from kDefaultLinkTimeout when a stored control has no such key; see WriteLabelKeys
    // for why both sides must use that constant.
    HRESULT put_LinkTimeout(SHORT v)
    {
        return Set([&] { Label()->SetLinkTimeout(v); }, L"LinkTimeout");
    }
    // The error is raised without looking at the pointer, so a null one gets this error too and
    // not E_POINTER, and the caller's variable is left as it was. The SHORT parameter is there to
    // fit the VT_I2 entry in the map.
    HRESULT get_Index(SHORT*) { return wren::Err().Raise(kErrObjectNotAnArray, Inner()->Name()); }
    // The result is cleared before QueryInterface, so a failure leaves null and no stale pointer.
    // On success the caller holds a reference of its own and must release it.
    HRESULT get_Container(IDispatch** container)
    {
        if (container == nullptr) return E_POINTER;
        *container = nullptr;
        return Self().GetUnknown()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(container));
    }
    HRESULT put_Container(IDispatch* container)
    {
        // Holds a reference for the length of the call. A null argument fails the first half of
        // the test below and is refused like a foreign object.
        const CComPtr<IUnknown> given(container);
        if (!given || !(given == Self().GetUnknown())) {
            return wren::Err().Raise(kErrInvalidPropertyValue, Inner()->Name());
        }
        // Nothing is stored, since the accepted object is already the container; the notification
        // still goes out, and a refused put never gets this far.
        Self().PropertyChanged(L"Container");
        return S_OK;
    }

protected:
    // The keys of the label properties the platform only keeps, read and written after a label's
    // own keys; each is written only when it differs from its default ("UseMnemonic" True,
    // "LinkTimeout" 50, the others 0 or empty), so stored controls without them read the same.
    HRESULT ReadLabelKeys(wren::PropertyBag& bag)
    {
        // Each local starts at its property's default, the same one handed to the matching read
        // below.
        VARIANT_BOOL useMnemonic = VARIANT_TRUE;
        std::wstring dataField, dataMember, linkItem, linkTopic;
        SHORT dragMode = 0, linkMode = 0, linkTimeout = kDefaultLinkTimeout;
        LONG whatsThisHelpId = 0;
        // One hr runs through the whole chain: the first failure skips every later read and setter
        // and is returned. What was applied before it stays. If "DragMode" cannot be read,
        // UseMnemonic, DataField and DataMember are already set, while DragMode and everything
        // after it keep their former values. Each setter stands directly after its read, so it
        // never runs on a value whose read failed.
        HRESULT hr = ReadBool(bag, L"UseMnemonic", true, &useMnemonic);
        // The constituent's setter is called directly, not put_UseMnemonic, so loading sends no
        // PropertyChanged from here. The same holds for the other keys.
        if (SUCCEEDED(hr)) Label()->SetUseMnemonic(useMnemonic != VARIANT_FALSE);
        if (SUCCEEDED(hr)) hr = ReadText(bag, L"DataField", L"", &dataField);
        if (SUCCEEDED(hr)) Inner()->SetDataField(dataField);
        if (SUCCEEDED(hr)) hr = ReadText(bag, L"DataMember", L"", &dataMember);
        if (SUCCEEDED(hr)) Inner()->SetDataMember(dataMember);
        if (SUCCEEDED(hr)) hr = ReadShort(bag, L"DragMode", 0, &dragMode);
        if (SUCCEEDED(hr)) Inner()->SetDragMode(dragMode);
        if (SUCCEEDED(hr)) hr = ReadLong(bag, L"WhatsThisHelpID", 0, &whatsThisHelpId);
        if (SUCCEEDED(hr)) Inner()->SetWhatsThisHelpID(whatsThisHelpId);
        if (SUCCEEDED(hr)) hr = ReadText(bag, L"LinkItem", L"", &linkItem);
        if (SUCCEEDED(hr)) Label()->SetLinkItem(linkItem);
        if (SUCCEEDED(hr)) hr = ReadShort(bag, L"LinkMode", 0, &linkMode);
        if (SUCCEEDED(hr)) Label()->SetLinkMode(linkMode);
        // A missing key gives 50, which is right because WriteLabelKeys leaves the key out at
        // exactly that value. A timeout of 80 is written and read back as 80.
        if (SUCCEEDED(hr)) hr = ReadShort(bag, L"LinkTimeout", kDefaultLinkTimeout, &linkTimeout);
        if (SUCCEEDED(hr)) Label()->SetLinkTimeout(linkTimeout);
        if (SUCCEEDED(hr)) hr = ReadText(bag, L"LinkTopic", L"", &linkTopic);
        if (SUCCEEDED(hr)) Label()->SetLinkTopic(linkTopic);
        return hr;
    }
    // Mirrors ReadLabelKeys key for key, with the same types and order. The defaults must match
    // too: if the reader assumed 60 for "LinkTimeout" while this method still left out 50, a
    // control holding 50 would be stored without the key and come back as 60. A new property
    // therefore needs a line in both methods. The first failed write ends the chain and is
    // returned, with the earlier keys already in the bag.
    HRESULT WriteLabelKeys(wren::PropertyBag& bag)
    {
        HRESULT hr = WriteBool(bag, L"UseMnemonic", AsBool(Label()->UseMnemonic()), true);
        if (SUCCEEDED(hr)) hr = WriteText(bag, L"DataField", Inner()->DataField(), L"");
        if (SUCCEEDED(hr)) hr = WriteText(bag, L"DataMember", Inner()->DataMember(), L"");
        if (SUCCEEDED(hr)) hr = WriteShort(bag, L"DragMode", Inner()->DragMode(), 0);
        if (SUCCEEDED(hr)) hr = WriteLong(bag, L"WhatsThisHelpID", Inner()->WhatsThisHelpID(), 0);
        if (SUCCEEDED(hr)) hr = WriteText(bag, L"LinkItem", Label()->LinkItem(), L"");
        if (SUCCEEDED(hr)) hr = WriteShort(bag, L"LinkMode", Label()->LinkMode(), 0);
        if (SUCCEEDED(hr)) hr = WriteShort(bag, L"LinkTimeout", Label()->LinkTimeout(), kDefaultLinkTimeout);
        if (SUCCEEDED(hr)) hr = WriteText(bag, L"LinkTopic", Label()->LinkTopic(), L"");
        return hr;
    }

private:
    // Shared by the local in ReadLabelKeys, the read default and the write default, so one edit
    // changes all three. The other defaults are literals repeated in both methods and have to be
    // kept equal by hand.
    static constexpr SHORT kDefaultLinkTimeout = 50;
    // VARIANT_TRUE is -1 with all bits set, while a plain conversion of true would give 1; callers
    // that compare with VARIANT_TRUE or negate bitwise depend on the difference.
    static VARIANT_BOOL AsBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }
    // Valid only when T derives from ForwardedProperties<T>. The static_cast also adjusts the
    // address where this base does not lie at the start of T, as may happen in DtmStaticLabel,
    // which lists it last of three bases.
    T& Self() { return *static_cast<T*>(this); }
    // Calls T's function of the same name, which hides this one. A control that forgot to declare
    // its own could end up here again and recurse without end.
    Constituent* Inner() { return Self().Inner(); }
    // The cast is unchecked, so it is only for controls whose constituent is a label. The type is
    // written wren::Label because inside this class plain Label means this function.
    wren::Label* Label() { return static_cast<wren::Label*>(Self().Inner()); }
    // V is deduced from both arguments and they must agree exactly. A VARIANT_BOOL* with a bool
    // value would not compile, which is why the Boolean getters pass through AsBool. The value is
    // an argument, so the constituent is read before the pointer is tested.
    template <class V>
    static HRESULT Out(V* out, V value)
    {
        if (out == nullptr) return E_POINTER;
        *out = value;
        return S_OK;
    }
    // Runs the change and reports success whatever the constituent did, so a setter whose failure
    // must reach the caller goes its own way, as putref_InnerFont does. Old and new values are not
    // compared: setting the same value again notifies again.
    template <class F>
    HRESULT Set(F&& change, const wchar_t* key)
    {
        // The change comes first, so whoever reads the property in answer to the notification
        // finds the new value.
        change();
        Self().PropertyChanged(key);
        return S_OK;
    }
};

// Dispatch ids of the forwarded properties (after a control's own members).
inline constexpr DISPID kDispidForwardedBase = 0x68030100;

}  // namespace wren::controls

// Ids are the base plus a fixed offset, so "MouseIcon" is 0x68030106, well clear of a control's
// own ids such as 0x68030007 in DtmStaticLabel. An offset must keep its property, because
// early-bound clients store the number. The VT code must fit the accessor's type: VT_I2 for SHORT,
// VT_I4 for OLE_COLOR and LONG, VT_R4 for float. Accessors are named through Class, so a control
// that declares its own get_BackColor replaces the forwarded one.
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

// Offset 7 stays reserved for this property in controls that do not list it, so the ids of the
// label properties are the same everywhere. DtmStaticLabel leaves this macro out and thus has no
// "CausesValidation" entry.
#define BUTTON_PROPERTIES(Class)                                                                                 \
    DISP_PROPERTY(L"CausesValidation", ::wren::controls::kDispidForwardedBase + 7, &Class::get_CausesValidation, \
                  &Class::put_CausesValidation, VT_BOOL)

// Runs from offset 8 to 38 and skips 25, which belongs to DATA_LABEL_PROPERTIES. The _GET and _PUT
// forms mark the one-way members: "name" and "Index" can only be read, "DragIcon" only set. A new
// property takes an offset after 38, never one from the middle.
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
    DISP_PROPERTY_GET(L"name", ::wren::controls::kDispidForwardedBase + 24, &Class::get_name, VT_BSTR)                 \
    DISP_PROPERTY(L"UseMnemonic", ::wren::controls::kDispidForwardedBase + 26, &Class::get_UseMnemonic,                \
                  &Class::put_UseMnemonic, VT_BOOL)                                                                    \
    DISP_PROPERTY(L"DataChanged", ::wren::controls::kDispidForwardedBase + 27, &Class::get_DataChanged,                \
                  &Class::put_DataChanged, VT_BOOL)                                                                    \
    DISP_PROPERTY(L"DataField", ::wren::controls::kDispidForwardedBase + 28, &Class::get_DataField,                    \
                  &Class::put_DataField, VT_BSTR)                                                                      \
    DISP_PROPERTY(L"DataMember", ::wren::controls::kDispidForwardedBase + 29, &Class::get_DataMember,                  \
                  &Class::put_DataMember, VT_BSTR)                                                                     \
    DISP_PROPERTY(L"DragMode", ::wren::controls::kDispidForwardedBase + 30, &Class::get_DragMode,                      \
                  &Class::put_DragMode, VT_I2)                                                                         \
    DISP_PROPERTY_PUT(L"DragIcon", ::wren::controls::kDispidForwardedBase + 31, &Class::putref_DragIcon, VT_DISPATCH)  \
    DISP_PROPERTY(L"WhatsThisHelpID", ::wren::controls::kDispidForwardedBase + 32, &Class::get_WhatsThisHelpID,        \
                  &Class::put_WhatsThisHelpID, VT_I4)                                                                  \
    DISP_PROPERTY(L"LinkItem", ::wren::controls::kDispidForwardedBase + 33, &Class::get_LinkItem,                      \
                  &Class::put_LinkItem, VT_BSTR)                                                                       \
    DISP_PROPERTY(L"LinkMode", ::wren::controls::kDispidForwardedBase + 34, &Class::get_LinkMode,                      \
                  &Class::put_LinkMode, VT_I2)                                                                         \
    DISP_PROPERTY(L"LinkTimeout", ::wren::controls::kDispidForwardedBase + 35, &Class::get_LinkTimeout,                \
                  &Class::put_LinkTimeout, VT_I2)                                                                      \
    DISP_PROPERTY(L"LinkTopic", ::wren::controls::kDispidForwardedBase + 36, &Class::get_LinkTopic,                    \
                  &Class::put_LinkTopic, VT_BSTR)                                                                      \
    DISP_PROPERTY_GET(L"Index", ::wren::controls::kDispidForwardedBase + 37, &Class::get_Index, VT_I2)                 \
    DISP_PROPERTY(L"Container", ::wren::controls::kDispidForwardedBase + 38, &Class::get_Container,                    \
                  &Class::put_Container, VT_DISPATCH)

// Fills the gap at offset 25, which makes "Height" 0x68030119. A control that lists
// LABEL_PROPERTIES without this one, as DtmStaticLabel does, has a "Width" entry but none for
// "Height", although the C++ accessors are inherited.
#define DATA_LABEL_PROPERTIES(Class) \
    DISP_PROPERTY(L"Height", ::wren::controls::kDispidForwardedBase + 25, &Class::get_Height, &Class::put_Height, VT_R4)
