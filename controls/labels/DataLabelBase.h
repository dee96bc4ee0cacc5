/*
 * Builds the behaviour two labels have in common as a template over the concrete class T.
 * MakeLabel creates the inner label that the other methods dereference, so it has to run before
 * InitialState, ReadKeys and WriteKeys. putref_EnumDataDef turns an XML enumeration into m_table,
 * UpdateEnumString replaces shown texts in it, and ReadValueBack searches it to turn the caption
 * back into a code. The macros at the end lay out the dispatch slots: with own = 2, the
 * data-control members start at slot 8 and the standard properties fill slots 25 to 63.
 */
#pragma once
// What the data label and the data launch label share: a read-only data control over the inner
// label Label1 that shows the enumeration text of its value, with the data item's translated
// description as its tooltip. It is never hot, never valid for writing and shows no status.
//
// - The enumeration table has positions 0 to n for an element of n children; the children with
//   both "name" and "code" fill the first positions in document order, the rest stay empty, and
//   lookups visit positions 0 to n-1 (so empty positions match an empty code).
// - Value get takes the value back from the caption: the code of the last entry whose shown text
//   equals the caption.
// - Enable keeps Label1 enabled whatever it is given; Access 0 sets Enable False.
//
// The labels stand on DataDisplayControl (the data-control base). The label class T provides
// kLoggerName, KeepsReferences(), ShowValue() (the caption from the value), SetDeviceValueSteps(),
// AfterInit() and ReadOwnKeys()/WriteOwnKeys() (the keys after IDTMDataControl_CanSubscribe). The
// standard properties take the 39 slots after IDTMDataControl_SetUserValue; the enumeration's
// members follow them.
//
// User-interface thread only.

#include "controls/labels/DataDisplayControl.h"
#include "controls/labels/DataLabelTexts.h"
#include "controls/labels/ForwardedProperties.h"
#include "platform/gendtm/ControlInterfaces.h"
#include "platform/usercontrol/ErrObject.h"
#include "platform/usercontrol/RuntimeFunctions.h"
#include "platform/usercontrol/UserControl.h"

#include <string>
#include <vector>

namespace wren::controls {

// T has to be the class that derives from this template, because Self() casts to it.
// DataDisplayControl and ForwardedProperties depend on T as well, so their members are reached
// through this->; without it the compiler does not look into those bases.
template <class T, class Interface>
class DataLabelBase : public DataDisplayControl<T, Interface>,
                      public ForwardedProperties<T>,
                      public IDispatchImpl<IDTMEnumeration>,
                      public IDispatchImpl<IDTMEnumeration1> {
public:
    static constexpr bool kTooltipFollowsDataItem = true;

    wren::Constituent* Inner() const { return Label1; }
    wren::Label* LabelForTesting() const { return Label1; }
    _cTooltip* TooltipForTesting() const { return this->m_tooltip; }
    const std::wstring& TooltipTextForTesting() const { return this->TooltipText(); }

    // ---- The data-control members where the labels depart from the base.
    HRESULT PutEnable(VARIANT_BOOL enable) override
    {
        // Two states are kept apart here: m_enable records what the caller asked for, while Label1
        // is enabled in both cases. After a put of False, m_enable is false and Label1->Enabled()
        // is true, and the latter is what WriteKeys passes to the bag.
        this->m_enable = enable != VARIANT_FALSE;
        Label1->SetEnabled(true);
        this->Changed(L"IDtmControl_Enable");
        return S_OK;
    }
    // Reports success without looking at the argument: a read-only label has no edit to take over,
    // and m_value stays as it is.
    HRESULT TakeUserValue(VARIANT*) override { return S_OK; }

    // ---- IDTMEnumeration, IDTMEnumeration1.
    STDMETHOD(get_EnumDataDef)(IDispatch** node) override { return CopyObject<IDispatch>(m_enumDataDef, node); }
    // Stores the definition and rebuilds m_table from its children. The table is replaced only
    // once the node has proved to be an enumeration and its children could be counted; on the
    // earlier exits the previous table stays in use.
    STDMETHOD(putref_EnumDataDef)(IDispatch* node) override
    {
        // The node goes straight into the member, so the earlier definition is released even when
        // the new object is refused with a type mismatch.
        HRESULT hr = DefinitionNode(node, m_enumDataDef);
        // A null object or an element of another name ends here with S_OK: NodeName gives "" for
        // null, which differs from "enumeration". m_enumDataDef has changed by then, but m_table
        // and its flags have not.
        if (FAILED(hr) || NodeName(m_enumDataDef) != L"enumeration") return hr;
        CComPtr<IXMLDOMNodeList> children;
        long count = 0;
        hr = m_enumDataDef->get_childNodes(&children);
        if (SUCCEEDED(hr)) hr = children->get_length(&count);
        if (FAILED(hr)) return hr;
        // One position more than there are children, each starting empty. For three children of
        // which two carry both attributes, the table has four positions: 0 and 1 filled, 2 and 3
        // empty. The assignment also discards texts that UpdateEnumString put into the former
        // table.
        m_table.assign(static_cast<std::size_t>(count) + 1, EnumData{});
        m_tableBuilt = true;
        // Once set, the flag stays set, even if a later definition has no children. It counts
        // child nodes of every kind, not just those that become entries.
        m_hasEnumData = m_hasEnumData || count > 0;
        std::size_t position = 0;
        for (long i = 0; i < count; ++i) {
            CComPtr<IXMLDOMNode> child;
            if (FAILED(children->get_item(i, &child)) || !child) continue;
            EnumData entry;
            // Attribute also fails for nodes that carry no attributes, such as comments and text,
            // so they are passed over here. position does not advance for a skipped child, which
            // keeps the filled entries together at the front.
            if (!Attribute(child, L"name", &entry.name) || !Attribute(child, L"code", &entry.code)) continue;
            // The name stands in for a missing label, so there is a text to translate either way.
            // Local receives the translation and is the text that ReadValueBack compares with the
            // caption.
            if (!Attribute(child, L"label", &entry.Label)) entry.Label = entry.name;
            hr = GetLocalizedString(entry.Label, &entry.Local);
            // A failed translation ends the build at this child: the entries stored before it
            // remain, the positions after them are empty, and m_tableBuilt is already true.
            if (FAILED(hr)) return hr;
            // position is at most i, so it never passes count - 1 and the extra last position
            // stays empty.
            m_table[position++] = std::move(entry);
        }
        return S_OK;
    }
    // Replaces the shown text of a code in the table. The caption of Label1 is not touched here.
    STDMETHOD(UpdateEnumString)(BSTR code, BSTR label) override
    {
        // Without a table there is nothing to index, which is raised as an error. An enumeration
        // without children does count as built, so for it the call goes on and succeeds.
        if (!m_tableBuilt) return Err().Raise(kErrSubscriptOutOfRange);
        const std::wstring wanted = wren::controls::TextOf(code);
        // This loop covers the whole table, including the last position that Visited() leaves out,
        // and does not stop at a match: entries sharing a code all get the new text, and an empty
        // code reaches the empty positions. A code that is not found changes nothing and still
        // gives S_OK.
        for (EnumData& entry : m_table) {
            if (entry.code == wanted) entry.Local = wren::controls::TextOf(label);
        }
        return S_OK;
    }
    HRESULT HasEnumData(VARIANT_BOOL* has)
    {
        if (has == nullptr) return E_POINTER;
        *has = Bool(m_hasEnumData);
        return S_OK;
    }

    // ---- ToolTipText is the control's own: the text of its tooltip.
    HRESULT GetToolTipText(BSTR* text) { return wren::TextToBstr(this->TooltipText(), text); }
    HRESULT PutToolTipText(BSTR text)
    {
        // The text is set before the change is announced, so a listener that reads the property in
        // response gets the new text.
        this->SetTooltipText(wren::controls::TextOf(text));
        this->Changed(L"ToolTipText");
        return S_OK;
    }

protected:
    static constexpr LONG kErrSubscriptOutOfRange = 9;

    const wchar_t* TooltipOwnerName() const override { return L"DataLabel"; }
    const wchar_t* DeviceValueErrorText() const override
    {
        return L"Error on DataLabel IDTMDataControl_SetDeviceValue";
    }
    // Value get: the code of the last entry whose shown text is the caption.
    HRESULT ReadValueBack() override
    {
        // The previous value is dropped on every read, whether or not a table exists or an entry
        // matches.
        this->m_previousValue.Clear();
        // Without a table, m_value keeps what was last stored in it, and the read still succeeds.
        if (!m_tableBuilt) return S_OK;
        const std::wstring caption = Label1->Caption();
        // There is no break, so a later match overwrites an earlier one: with codes 1 and 2 both
        // shown as "Off", the caption "Off" gives "2". An empty caption matches an empty position
        // and gives an empty code. If nothing matches, m_value is left alone.
        for (std::size_t i = 0; i < Visited(); ++i) {
            if (m_table[i].Local == caption) this->m_value = CComVariant(m_table[i].code.c_str());
        }
        return S_OK;
    }

    // Creates Label1 and makes it known to the base through m_inner. If the label cannot be added,
    // the error held by Err() is returned and both pointers keep their former values. The word
    // template in the call is needed because the type of Controls depends on T.
    HRESULT MakeLabel()
    {
        Label1 = Self().Controls.template Add<wren::Label>(L"Label1");
        if (Label1 == nullptr) return Err().HResult();
        Label1->Move(0, 0, 1215, 255);
        this->m_inner = Label1;
        return S_OK;
    }
    // Start-up state common to both labels (T's own differences follow).
    void InitialState(bool active, bool canSubscribe)
    {
        // The fields are set directly, without change notifications; the calls at the end then go
        // through the regular put methods, whose results are ignored so that start-up does not
        // stop on them.
        this->m_active = active;
        this->m_enable = true;
        this->m_visible = true;
        this->m_name.clear();
        this->m_value = CComVariant(L"");
        this->m_canSubscribe = canSubscribe;
        this->m_access = 0;
        // The caption has to be emptied before PutValue below, which is given the caption's text
        // as the starting value.
        Label1->SetCaption(L"");
        Label1->SetVisible(true);
        (void)this->PutValue(CComVariant(Label1->Caption().c_str()));
        (void)this->PutSource(0);
        (void)this->PutDataMode(kDataModeOnlineOffline);
    }
    // Visiting positions 0 to n-1 of the table.
    std::size_t Visited() const { return m_table.empty() ? 0 : m_table.size() - 1; }

    // Restores the saved state. Each step runs only while hr is a success, so the first failure
    // skips the rest and is returned, while properties applied before it stay applied. The
    // defaults here have to match those in WriteKeys, for example 1 for Appearance and 0 for
    // Alignment; otherwise a property left out of the bag as a default would come back with
    // another value.
    HRESULT ReadKeys(wren::PropertyBag& bag)
    {
        VARIANT_BOOL rightToLeft = VARIANT_FALSE;
        std::wstring toolTip;
        CComVariant font;
        LONG foreColor = static_cast<LONG>(wren::kOleWindowText);
        SHORT appearance = 1, alignment = 0, mousePointer = 0, oleDropMode = 0;
        // The common and own keys come first, since their put methods may act on Label1; the
        // label's plain appearance properties follow.
        HRESULT hr = this->ReadCommonProperties(bag, CComVariant(L"Label1"));
        if (SUCCEEDED(hr)) hr = Self().ReadOwnKeys(bag);
        if (SUCCEEDED(hr)) hr = ReadShort(bag, L"Appearance", 1, &appearance);
        if (SUCCEEDED(hr)) Label1->SetAppearance(appearance);
        if (SUCCEEDED(hr)) hr = ReadShort(bag, L"Alignment", 0, &alignment);
        if (SUCCEEDED(hr)) Label1->SetAlignment(alignment);
        if (SUCCEEDED(hr)) hr = ReadLong(bag, L"ForeColor", static_cast<LONG>(wren::kOleWindowText), &foreColor);
        if (SUCCEEDED(hr)) Label1->SetForeColor(static_cast<OLE_COLOR>(foreColor));
        if (SUCCEEDED(hr)) {
            // The container's ambient font is the default for a missing key. If it cannot be had,
            // ambient stays null and the default is a null object, which the test below passes
            // over.
            CComPtr<IFontDisp> ambient;
            (void)Self().Ambient.get_Font(&ambient);
            hr = bag.ReadProperty(L"Font", CComVariant(static_cast<IDispatch*>(ambient.p)), &font);
        }
        // VT_DISPATCH and VT_UNKNOWN share the same storage in a VARIANT, and IDispatch derives
        // from IUnknown, so punkVal can be queried in both cases. An object without IFontDisp is
        // no error: Label1 keeps the font it has.
        if (SUCCEEDED(hr) && (font.vt == VT_DISPATCH || font.vt == VT_UNKNOWN) && font.punkVal != nullptr) {
            CComPtr<IFontDisp> fontDisp;
            if (SUCCEEDED(font.punkVal->QueryInterface(IID_IFontDisp, reinterpret_cast<void**>(&fontDisp)))) {
                hr = Label1->putref_Font(fontDisp);
            }
        }
        if (SUCCEEDED(hr)) hr = ReadShort(bag, L"MousePointer", 0, &mousePointer);
        if (SUCCEEDED(hr)) Label1->SetMousePointer(mousePointer);
        CComPtr<IPictureDisp> icon;
        if (SUCCEEDED(hr)) hr = ReadPicture(bag, L"MouseIcon", &icon);
        if (SUCCEEDED(hr)) Label1->putref_MouseIcon(icon);
        if (SUCCEEDED(hr)) hr = ReadText(bag, L"ToolTipText", L"", &toolTip);
        // This key sets the tooltip text held by Label1 itself, whereas the control's ToolTipText
        // property goes through SetTooltipText. WriteKeys takes the key from Label1 as well, so
        // the two sides agree.
        if (SUCCEEDED(hr)) Label1->SetToolTipText(toolTip);
        if (SUCCEEDED(hr)) hr = ReadShort(bag, L"OLEDropMode", 0, &oleDropMode);
        if (SUCCEEDED(hr)) Label1->SetOLEDropMode(oleDropMode);
        if (SUCCEEDED(hr)) hr = ReadBool(bag, L"RightToLeft", false, &rightToLeft);
        if (SUCCEEDED(hr)) Label1->SetRightToLeft(rightToLeft != VARIANT_FALSE);
        // The remaining label keys are handled last here and in WriteKeys.
        if (SUCCEEDED(hr)) hr = this->ReadLabelKeys(bag);
        return hr;
    }
    // The counterpart of ReadKeys, with the same rule that the first failure skips the later
    // writes. Appearance values are taken from Label1, which holds them; no copy is kept in this
    // class.
    HRESULT WriteKeys(wren::PropertyBag& bag)
    {
        // Both fonts are fetched up front because the write needs the pair: the label's font as
        // the value and the ambient font as its default. A failed get leaves a null pointer, which
        // is passed on as a null object.
        CComPtr<IFontDisp> font;
        (void)Label1->get_Font(&font);
        CComPtr<IFontDisp> ambient;
        (void)Self().Ambient.get_Font(&ambient);
        // The enabled state handed over is that of Label1, not m_enable, so a False given to
        // PutEnable does not reach the bag through this argument.
        HRESULT hr = this->WriteLeadingKeys(bag, Label1->Enabled());
        // The text "Label1" is also what ReadKeys passes to ReadCommonProperties; change both
        // together.
        if (SUCCEEDED(hr)) hr = this->WriteTrailingKeys(bag, L"Label1");
        if (SUCCEEDED(hr)) hr = Self().WriteOwnKeys(bag);
        if (SUCCEEDED(hr)) hr = WriteShort(bag, L"Appearance", Label1->Appearance(), 1);
        if (SUCCEEDED(hr)) hr = WriteShort(bag, L"Alignment", Label1->Alignment(), 0);
        if (SUCCEEDED(hr)) {
            hr = WriteLong(bag, L"ForeColor", static_cast<LONG>(Label1->ForeColor()),
                           static_cast<LONG>(wren::kOleWindowText));
        }
        if (SUCCEEDED(hr)) {
            hr = bag.WriteProperty(L"Font", CComVariant(static_cast<IDispatch*>(font.p)),
                                   CComVariant(static_cast<IDispatch*>(ambient.p)));
        }
        if (SUCCEEDED(hr)) hr = WriteShort(bag, L"MousePointer", Label1->MousePointer(), 0);
        if (SUCCEEDED(hr)) {
            CComPtr<IPictureDisp> icon;
            (void)Label1->get_MouseIcon(&icon);
            hr = WritePicture(bag, L"MouseIcon", icon);
        }
        if (SUCCEEDED(hr)) hr = WriteText(bag, L"ToolTipText", Label1->ToolTipText(), L"");
        if (SUCCEEDED(hr)) hr = WriteShort(bag, L"OLEDropMode", Label1->OLEDropMode(), 0);
        if (SUCCEEDED(hr)) hr = WriteBool(bag, L"RightToLeft", Bool(Label1->RightToLeft()), false);
        if (SUCCEEDED(hr)) hr = this->WriteLabelKeys(bag);
        return hr;
    }
    // Lets go of the XML definition first and then of what the base holds. m_table and Label1 are
    // not reset, so the entries remain readable after this call.
    void End()
    {
        m_enumDataDef.Release();
        this->ReleaseCommon();
    }

    // Null until MakeLabel has succeeded. It is a plain pointer to a label created through
    // Controls and is not deleted here; the methods that use it do not test it.
    wren::Label* Label1 = nullptr;
    // The last object accepted as a node, which need not be an enumeration and so need not be the
    // source of m_table.
    CComPtr<IXMLDOMNode> m_enumDataDef;
    // Empty before the first enumeration; afterwards it has one position more than the element had
    // children, and Visited() subtracts that one again.
    std::vector<EnumData> m_table;
    // Tells "no enumeration so far" from "an enumeration without entries", and is never set back
    // to false here.
    bool m_tableBuilt = false;
    // True once an enumeration with at least one child node was given; HasEnumData reports it.
    bool m_hasEnumData = false;

private:
    // The cast is resolved at compile time and is valid only because the object really is a T. It
    // gives access to T's Controls, Ambient and key methods.
    T& Self() { return *static_cast<T*>(this); }
};

}  // namespace wren::controls

// The members of both data labels' default interfaces up to the standard properties; own: the
// number of the control's own members after IDtmControl_Name (they take slots 6 on).
#define DATA_LABEL_MEMBERS(Class, own)     \
    DATA_DISPLAY_LEADING_MEMBERS(Class)    \
    DATA_DISPLAY_PREVIOUS_VALUE(Class, 4)  \
    DATA_DISPLAY_NAME(Class, 5)            \
    DATA_DISPLAY_MEMBERS(Class, 6 + (own)) \
    DATA_LABEL_STANDARD_PROPERTIES(Class, 23 + (own))

// The standard properties forwarded to Label1 in their slots from first on.
#define DATA_LABEL_STANDARD_PROPERTIES(Class, first)                                                                   \
    DISP_PROPERTY(L"UseMnemonic", ::wren::controls::PropertySlot((first) + 35), &Class::get_UseMnemonic,               \
                  &Class::put_UseMnemonic, VT_BOOL)                                                                    \
    DISP_PROPERTY(L"DataChanged", ::wren::controls::PropertySlot((first) + 7), &Class::get_DataChanged,                \
                  &Class::put_DataChanged, VT_BOOL)                                                                    \
    DISP_PROPERTY(L"DataField", ::wren::controls::PropertySlot((first) + 8), &Class::get_DataField,                    \
                  &Class::put_DataField, VT_BSTR)                                                                      \
    DISP_PROPERTY(L"DataMember", ::wren::controls::PropertySlot((first) + 9), &Class::get_DataMember,                  \
                  &Class::put_DataMember, VT_BSTR)                                                                     \
    DISP_PROPERTY(L"DragMode", ::wren::controls::PropertySlot((first) + 11), &Class::get_DragMode,                     \
                  &Class::put_DragMode, VT_I2)                                                                         \
    DISP_PROPERTY_PUT(L"DragIcon", ::wren::controls::PropertySlot((first) + 10), &Class::putref_DragIcon, VT_DISPATCH) \
    DISP_PROPERTY(L"WhatsThisHelpID", ::wren::controls::PropertySlot((first) + 36), &Class::get_WhatsThisHelpID,       \
                  &Class::put_WhatsThisHelpID, VT_I4)                                                                  \
    DISP_PROPERTY(L"LinkItem", ::wren::controls::PropertySlot((first) + 23), &Class::get_LinkItem,                     \
                  &Class::put_LinkItem, VT_BSTR)                                                                       \
    DISP_PROPERTY(L"LinkMode", ::wren::controls::PropertySlot((first) + 24), &Class::get_LinkMode,                     \
                  &Class::put_LinkMode, VT_I2)                                                                         \
    DISP_PROPERTY(L"LinkTimeout", ::wren::controls::PropertySlot((first) + 25), &Class::get_LinkTimeout,               \
                  &Class::put_LinkTimeout, VT_I2)                                                                      \
    DISP_PROPERTY(L"LinkTopic", ::wren::controls::PropertySlot((first) + 26), &Class::get_LinkTopic,                   \
                  &Class::put_LinkTopic, VT_BSTR)                                                                      \
    DISP_PROPERTY_GET(L"Index", ::wren::controls::PropertySlot((first) + 22), &Class::get_Index, VT_I2)                \
    DISP_PROPERTY(L"Container", ::wren::controls::PropertySlot((first) + 6), &Class::get_Container,                    \
                  &Class::put_Container, VT_DISPATCH)                                                                  \
    DISP_PROPERTY(L"Alignment", ::wren::controls::PropertySlot((first) + 0), &Class::get_Alignment,                    \
                  &Class::put_Alignment, VT_I2)                                                                        \
    DISP_PROPERTY(L"Appearance", ::wren::controls::PropertySlot((first) + 1), &Class::get_Appearance,                  \
                  &Class::put_Appearance, VT_I2)                                                                       \
    DISP_PROPERTY(L"AutoSize", ::wren::controls::PropertySlot((first) + 2), &Class::get_AutoSize,                      \
                  &Class::put_AutoSize, VT_BOOL)                                                                       \
    DISP_PROPERTY(L"BackColor", ::wren::controls::PropertySlot((first) + 3), &Class::get_BackColor,                    \
                  &Class::put_BackColor, VT_I4)                                                                        \
    DISP_PROPERTY(L"BackStyle", ::wren::controls::PropertySlot((first) + 4), &Class::get_BackStyle,                    \
                  &Class::put_BackStyle, VT_I2)                                                                        \
    DISP_PROPERTY(L"BorderStyle", ::wren::controls::PropertySlot((first) + 5), &Class::get_BorderStyle,                \
                  &Class::put_BorderStyle, VT_I2)                                                                      \
    DISP_PROPERTY(L"Enabled", ::wren::controls::PropertySlot((first) + 12), &Class::get_Enabled, &Class::put_Enabled,  \
                  VT_BOOL)                                                                                             \
    DISP_PROPERTY(L"Font", ::wren::controls::PropertySlot((first) + 13), &Class::get_InnerFont,                        \
                  &Class::putref_InnerFont, VT_DISPATCH)                                                               \
    DISP_PROPERTY(L"FontBold", ::wren::controls::PropertySlot((first) + 14), &Class::get_FontBold,                     \
                  &Class::put_FontBold, VT_BOOL)                                                                       \
    DISP_PROPERTY(L"FontItalic", ::wren::controls::PropertySlot((first) + 15), &Class::get_FontItalic,                 \
                  &Class::put_FontItalic, VT_BOOL)                                                                     \
    DISP_PROPERTY(L"FontName", ::wren::controls::PropertySlot((first) + 16), &Class::get_FontName,                     \
                  &Class::put_FontName, VT_BSTR)                                                                       \
    DISP_PROPERTY(L"FontSize", ::wren::controls::PropertySlot((first) + 17), &Class::get_FontSize,                     \
                  &Class::put_FontSize, VT_R4)                                                                         \
    DISP_PROPERTY(L"FontStrikethru", ::wren::controls::PropertySlot((first) + 18), &Class::get_FontStrikethru,         \
                  &Class::put_FontStrikethru, VT_BOOL)                                                                 \
    DISP_PROPERTY(L"FontUnderline", ::wren::controls::PropertySlot((first) + 19), &Class::get_FontUnderline,           \
                  &Class::put_FontUnderline, VT_BOOL)                                                                  \
    DISP_PROPERTY(L"ForeColor", ::wren::controls::PropertySlot((first) + 20), &Class::get_ForeColor,                   \
                  &Class::put_ForeColor, VT_I4)                                                                        \
    DISP_PROPERTY(L"Height", ::wren::controls::PropertySlot((first) + 21), &Class::get_Height, &Class::put_Height,     \
                  VT_R4)                                                                                               \
    DISP_PROPERTY(L"MouseIcon", ::wren::controls::PropertySlot((first) + 27), &Class::get_MouseIcon,                   \
                  &Class::putref_MouseIcon, VT_DISPATCH)                                                               \
    DISP_PROPERTY(L"MousePointer", ::wren::controls::PropertySlot((first) + 28), &Class::get_MousePointer,             \
                  &Class::put_MousePointer, VT_I2)                                                                     \
    DISP_PROPERTY_GET(L"name", ::wren::controls::PropertySlot((first) + 29), &Class::get_name, VT_BSTR)                \
    DISP_PROPERTY(L"OLEDropMode", ::wren::controls::PropertySlot((first) + 30), &Class::get_OLEDropMode,               \
                  &Class::put_OLEDropMode, VT_I2)                                                                      \
    DISP_PROPERTY(L"RightToLeft", ::wren::controls::PropertySlot((first) + 31), &Class::get_RightToLeft,               \
                  &Class::put_RightToLeft, VT_BOOL)                                                                    \
    DISP_PROPERTY(L"TabIndex", ::wren::controls::PropertySlot((first) + 32), &Class::get_TabIndex,                     \
                  &Class::put_TabIndex, VT_I2)                                                                         \
    DISP_PROPERTY(L"Tag", ::wren::controls::PropertySlot((first) + 33), &Class::get_Tag, &Class::put_Tag, VT_BSTR)     \
    DISP_PROPERTY(L"ToolTipText", ::wren::controls::PropertySlot((first) + 34), &Class::GetToolTipText,                \
                  &Class::PutToolTipText, VT_BSTR)                                                                     \
    DISP_PROPERTY(L"Width", ::wren::controls::PropertySlot((first) + 37), &Class::get_Width, &Class::put_Width, VT_R4) \
    DISP_PROPERTY(L"WordWrap", ::wren::controls::PropertySlot((first) + 38), &Class::get_WordWrap,                     \
                  &Class::put_WordWrap, VT_BOOL)
