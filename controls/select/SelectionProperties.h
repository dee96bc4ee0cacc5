/*
 * Lends a user control a set of COM-style property accessors that work directly on a constituent
 * inside it, by way of a base class that takes the control's own type as a template argument.
 * Reads go through ForwardOut and are answered by the inner constituent alone; no value is cached
 * here. Writes mostly go through ForwardPut or ForwardPutLook, which set first and notify last,
 * while setters whose result matters are written out in full. The control must assign m_forwarded
 * before the first property call, and the macro at the end ties the accessors to consecutive
 * DISPIDs.
 */
#pragma once
// The standard properties a selection control (the data combo boxes, the data list) forwards to its
// inner list (Combo1 or List1): each get reads the property of the same name on the list, each put
// sets it there and then tells the container under the property's name. A control whose look is
// shared by a second constituent (the selection label of DTMDataComboBox2) names it in m_sameLook:
// the colours, the font and its parts, MousePointer, MouseIcon, RightToLeft, Tag and
// WhatsThisHelpID are set on it too, after the list and before the container hears of it.
//
//   class DTMDataThing : public wren::UserControl<DTMDataThing, ...>,
//                        public SelectionProperties<DTMDataThing> { ...
//       BEGIN_DISPATCH_MAP(DTMDataThing)
//           SELECTION_PROPERTY_DISPATCH_ENTRIES(DTMDataThing, 0x68030020)
//       ...
//       HRESULT CreateConstituents() override { List1 = ...; m_forwarded = List1; ... }
//
// The inner constituent is a list unless the control names another kind (the data check box
// forwards to its CheckBox: SelectionProperties<DTMDataCheckBox, wren::CheckBox>, with the entries
// that suit it in its own dispatch map).
//
// Index raises "Object not an array" (the list is no member of a control array); Container is the
// user control, and a put accepts only the user control itself. SelLength, SelStart and SelText
// read 0 and empty and their puts do nothing (no notification).
//
// User-interface thread only.

#include "platform/automation/Bstr.h"
#include "platform/automation/ComSupport.h"
#include "platform/usercontrol/UserControl.h"

#include <string>
#include <string_view>

namespace wren::controls {

inline constexpr LONG kErrObjectNotAnArray = 343;

// The persisted keys of a selection control's look, in their order, with their defaults: "BackColor",
// "Appearance", "ForeColor", "Font" (the ambient font), "MousePointer", "MouseIcon", "ToolTipText"
// (the control's own tooltip text), "OLEDropMode", "RightToLeft". Reading sets them on the list
// itself, without telling the container.
[[nodiscard]] HRESULT ReadListAppearance(wren::PropertyBag& bag, const wren::AmbientProperties& ambient,
                                         wren::ListConstituent& list, std::wstring* tooltip);
// Stops at the first failure, by which time the bag may already hold the earlier keys.
[[nodiscard]] HRESULT WriteListAppearance(wren::PropertyBag& bag, const wren::AmbientProperties& ambient,
                                          const wren::ListConstituent& list, const std::wstring& tooltip);

// T must derive from both this class and wren::UserControlBase, and Inner from wren::Constituent.
// Members of a class template are compiled only when used, so an Inner without, say, ListCount is
// fine as long as the control never names get_ListCount. SELECTION_PROPERTY_DISPATCH_ENTRIES names
// nearly all of them and therefore needs an Inner with the full list interface.
template <class T, class Inner = wren::ListConstituent>
class SelectionProperties {
public:
    // Appears as "name" in the dispatch map, where it is read-only.
    HRESULT get_ListName(BSTR* name) { return TextToBstr(m_forwarded->Name(), name); }

    HRESULT get_Appearance(SHORT* value) { return ForwardOut(value, m_forwarded->Appearance()); }
    // Goes to the inner constituent alone, so one named in m_sameLook keeps its own appearance.
    HRESULT put_Appearance(SHORT value)
    {
        return ForwardPut(L"Appearance", [&](Constituent& c) { c.SetAppearance(value); });
    }
    // OLE_COLOR is unsigned while the property is a signed LONG, so the casts here and in the put
    // keep the bits and not the sign: the system colour 0x80000005 is read as -2147483643 and
    // turns back into 0x80000005 when it is set.
    HRESULT get_BackColor(LONG* value) { return ForwardOut(value, static_cast<LONG>(m_forwarded->BackColor())); }
    HRESULT put_BackColor(LONG value)
    {
        return ForwardPutLook(L"BackColor", [&](Constituent& c) { c.SetBackColor(static_cast<OLE_COLOR>(value)); });
    }
    HRESULT get_ForeColor(LONG* value) { return ForwardOut(value, static_cast<LONG>(m_forwarded->ForeColor())); }
    HRESULT put_ForeColor(LONG value)
    {
        return ForwardPutLook(L"ForeColor", [&](Constituent& c) { c.SetForeColor(static_cast<OLE_COLOR>(value)); });
    }
    // Detach moves the reference to the caller, who must release it; there is no extra AddRef to
    // balance.
    HRESULT get_Font(IDispatch** font)
    {
        if (font == nullptr) return E_POINTER;
        CComPtr<IFontDisp> object;
        const HRESULT hr = m_forwarded->get_Font(&object);
        *font = object.Detach();
        return hr;
    }
    // Written out instead of using ForwardPutLook because setting a font can fail, and that helper
    // discards results. An object that is no font is turned away before anything changes, while
    // null is passed on as a null font.
    HRESULT putref_Font(IDispatch* font)
    {
        CComPtr<IFontDisp> object;
        if (font != nullptr) {
            const HRESULT hr = font->QueryInterface(IID_IFontDisp, reinterpret_cast<void**>(&object));
            if (FAILED(hr)) return hr;
        }
        HRESULT hr = m_forwarded->putref_Font(object);
        // Both constituents are handed the same font object. If either refuses it, the error is
        // returned and the container is not notified.
        if (SUCCEEDED(hr) && m_sameLook != nullptr) hr = m_sameLook->putref_Font(object);
        if (FAILED(hr)) return hr;
        ForwardChanged(L"Font");
        return S_OK;
    }
    HRESULT get_FontBold(VARIANT_BOOL* value) { return ForwardOut(value, ForwardBool(m_forwarded->FontBold())); }
    // Any non-zero value counts as true, so 1 works as well as VARIANT_TRUE, which is -1. The same
    // holds for the other Boolean puts. The container is told of FontBold, not of Font, although
    // the font's look changes.
    HRESULT put_FontBold(VARIANT_BOOL value)
    {
        return ForwardPutLook(L"FontBold", [&](Constituent& c) { c.SetFontBold(value != VARIANT_FALSE); });
    }
    HRESULT get_FontItalic(VARIANT_BOOL* value) { return ForwardOut(value, ForwardBool(m_forwarded->FontItalic())); }
    HRESULT put_FontItalic(VARIANT_BOOL value)
    {
        return ForwardPutLook(L"FontItalic", [&](Constituent& c) { c.SetFontItalic(value != VARIANT_FALSE); });
    }
    HRESULT get_FontStrikethru(VARIANT_BOOL* value)
    {
        return ForwardOut(value, ForwardBool(m_forwarded->FontStrikethru()));
    }
    HRESULT put_FontStrikethru(VARIANT_BOOL value)
    {
        return ForwardPutLook(L"FontStrikethru", [&](Constituent& c) { c.SetFontStrikethru(value != VARIANT_FALSE); });
    }
    HRESULT get_FontUnderline(VARIANT_BOOL* value)
    {
        return ForwardOut(value, ForwardBool(m_forwarded->FontUnderline()));
    }
    HRESULT put_FontUnderline(VARIANT_BOOL value)
    {
        return ForwardPutLook(L"FontUnderline", [&](Constituent& c) { c.SetFontUnderline(value != VARIANT_FALSE); });
    }
    HRESULT get_FontName(BSTR* name) { return TextToBstr(m_forwarded->FontName(), name); }
    // The text is converted once, outside the lambda, because ForwardPutLook may run the lambda
    // twice, for the list and for the constituent that shares its look. put_Tag does the same.
    HRESULT put_FontName(BSTR name)
    {
        const std::wstring text = BstrToWString(name);
        return ForwardPutLook(L"FontName", [&](Constituent& c) { c.SetFontName(text); });
    }
    HRESULT get_FontSize(float* size) { return ForwardOut(size, m_forwarded->FontSize()); }
    HRESULT put_FontSize(float size)
    {
        return ForwardPutLook(L"FontSize", [&](Constituent& c) { c.SetFontSize(size); });
    }
    HRESULT get_MousePointer(SHORT* value) { return ForwardOut(value, m_forwarded->MousePointer()); }
    HRESULT put_MousePointer(SHORT value)
    {
        return ForwardPutLook(L"MousePointer", [&](Constituent& c) { c.SetMousePointer(value); });
    }
    // As with get_Font, the caller receives the reference and must release it.
    HRESULT get_MouseIcon(IDispatch** icon)
    {
        if (icon == nullptr) return E_POINTER;
        CComPtr<IPictureDisp> picture;
        const HRESULT hr = m_forwarded->get_MouseIcon(&picture);
        *icon = picture.Detach();
        return hr;
    }
    // The picture is obtained before anything is set, so an object that is no picture leaves both
    // constituents as they were and sends no notification. A null icon is accepted and passed on
    // as null.
    HRESULT putref_MouseIcon(IDispatch* icon)
    {
        CComPtr<IPictureDisp> picture;
        const HRESULT hr = ForwardPicture(icon, &picture);
        if (FAILED(hr)) return hr;
        return ForwardPutLook(L"MouseIcon", [&](Constituent& c) { c.putref_MouseIcon(picture); });
    }
    // DragIcon can be set but not read here. Neither it nor DragMode has an entry in
    // SELECTION_PROPERTY_DISPATCH_ENTRIES, so a control that exposes them to late binding needs
    // entries of its own.
    HRESULT putref_DragIcon(IDispatch* icon)
    {
        CComPtr<IPictureDisp> picture;
        const HRESULT hr = ForwardPicture(icon, &picture);
        if (FAILED(hr)) return hr;
        return ForwardPut(L"DragIcon", [&](Constituent& c) { c.putref_DragIcon(picture); });
    }
    HRESULT get_DragMode(SHORT* mode) { return ForwardOut(mode, m_forwarded->DragMode()); }
    HRESULT put_DragMode(SHORT mode)
    {
        return ForwardPut(L"DragMode", [&](Constituent& c) { c.SetDragMode(mode); });
    }
    HRESULT get_CausesValidation(VARIANT_BOOL* value)
    {
        return ForwardOut(value, ForwardBool(m_forwarded->CausesValidation()));
    }
    HRESULT put_CausesValidation(VARIANT_BOOL value)
    {
        return ForwardPut(L"CausesValidation", [&](Constituent& c) { c.SetCausesValidation(value != VARIANT_FALSE); });
    }
    HRESULT get_DataChanged(VARIANT_BOOL* value) { return ForwardOut(value, ForwardBool(m_forwarded->DataChanged())); }
    HRESULT put_DataChanged(VARIANT_BOOL value)
    {
        return ForwardPut(L"DataChanged", [&](Constituent& c) { c.SetDataChanged(value != VARIANT_FALSE); });
    }
    HRESULT get_RightToLeft(VARIANT_BOOL* value) { return ForwardOut(value, ForwardBool(m_forwarded->RightToLeft())); }
    HRESULT put_RightToLeft(VARIANT_BOOL value)
    {
        return ForwardPutLook(L"RightToLeft", [&](Constituent& c) { c.SetRightToLeft(value != VARIANT_FALSE); });
    }
    HRESULT get_Container(IDispatch** container)
    {
        // The result is cleared before the query, so a caller never sees a stale pointer when the
        // query fails. On success QueryInterface has added the reference that the caller must
        // release.
        if (container == nullptr) return E_POINTER;
        *container = nullptr;
        return ForwardSelf().GetUnknown()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(container));
    }
    // Nothing is moved or stored: an accepted value only leads to the notification. Null is
    // refused with kErrInvalidPropertyValue.
    HRESULT put_Container(IDispatch* container)
    {
        const CComPtr<IUnknown> given(container);
        if (!given || !(given == ForwardSelf().GetUnknown())) {
            return Err().Raise(kErrInvalidPropertyValue, m_forwarded->Name());
        }
        ForwardChanged(L"Container");
        return S_OK;
    }
    HRESULT get_DataField(BSTR* field) { return TextToBstr(m_forwarded->DataField(), field); }
    // The conversion can sit inside the lambda here and in put_DataMember, since ForwardPut runs
    // it exactly once.
    HRESULT put_DataField(BSTR field)
    {
        return ForwardPut(L"DataField", [&](Constituent& c) { c.SetDataField(BstrToWString(field)); });
    }
    HRESULT get_DataMember(BSTR* member) { return TextToBstr(m_forwarded->DataMember(), member); }
    HRESULT put_DataMember(BSTR member)
    {
        return ForwardPut(L"DataMember", [&](Constituent& c) { c.SetDataMember(BstrToWString(member)); });
    }
    HRESULT get_Tag(BSTR* tag) { return TextToBstr(m_forwarded->Tag(), tag); }
    HRESULT put_Tag(BSTR tag)
    {
        const std::wstring text = BstrToWString(tag);
        return ForwardPutLook(L"Tag", [&](Constituent& c) { c.SetTag(text); });
    }
    // Height and width are called ListHeight and ListWidth only as C++ members. The dispatch map
    // and the notifications use "Height" and "Width", and the two must agree, because the
    // container knows the property by that name.
    HRESULT get_ListHeight(float* height) { return ForwardOut(height, m_forwarded->Height()); }
    HRESULT put_ListHeight(float height)
    {
        return ForwardPut(L"Height", [&](Constituent& c) { c.SetHeight(height); });
    }
    HRESULT get_ListWidth(float* width) { return ForwardOut(width, m_forwarded->Width()); }
    HRESULT put_ListWidth(float width)
    {
        return ForwardPut(L"Width", [&](Constituent& c) { c.SetWidth(width); });
    }
    HRESULT get_HelpContextID(LONG* id) { return ForwardOut(id, m_forwarded->HelpContextID()); }
    HRESULT put_HelpContextID(LONG id)
    {
        return ForwardPut(L"HelpContextID", [&](Constituent& c) { c.SetHelpContextID(id); });
    }
    HRESULT get_WhatsThisHelpID(LONG* id) { return ForwardOut(id, m_forwarded->WhatsThisHelpID()); }
    HRESULT put_WhatsThisHelpID(LONG id)
    {
        return ForwardPutLook(L"WhatsThisHelpID", [&](Constituent& c) { c.SetWhatsThisHelpID(id); });
    }
    // Windows window handles have only 32 significant bits, even in 64-bit processes, so the value
    // fits a LONG.
    HRESULT get_hwnd(LONG* window)
    {
        return ForwardOut(window, static_cast<LONG>(reinterpret_cast<LONG_PTR>(m_forwarded->hWnd())));
    }
    // Raises on each call and leaves the out-parameter untouched, so callers must check the result
    // before using the value.
    HRESULT get_Index(SHORT*) { return Err().Raise(kErrObjectNotAnArray, m_forwarded->Name()); }
    // The cast narrows the count to the property's SHORT, which holds values up to 32767. The same
    // range applies to NewIndex, ListIndex and TopIndex.
    HRESULT get_ListCount(SHORT* count) { return ForwardOut(count, static_cast<SHORT>(m_forwarded->ListCount())); }
    HRESULT get_NewIndex(SHORT* index) { return ForwardOut(index, static_cast<SHORT>(m_forwarded->NewIndex())); }
    HRESULT get_Style(SHORT* style)
    {
        // Only a combo box is asked for its style. For another kind of inner constituent, such as
        // a plain list box, the cast gives null and the property reads 0.
        const auto* combo = dynamic_cast<const wren::ComboBox*>(m_forwarded);
        return ForwardOut(style, combo != nullptr ? combo->Style() : SHORT{0});
    }
    HRESULT get_IntegralHeight(VARIANT_BOOL* value)
    {
        return ForwardOut(value, ForwardBool(m_forwarded->IntegralHeight()));
    }
    HRESULT get_Sorted(VARIANT_BOOL* value) { return ForwardOut(value, ForwardBool(m_forwarded->Sorted())); }
    HRESULT get_ListIndex(SHORT* index) { return ForwardOut(index, static_cast<SHORT>(m_forwarded->ListIndex())); }
    // Written out because SetListIndex reports failure: a refused index is returned to the caller
    // and the container is not told of a change.
    HRESULT put_ListIndex(SHORT index)
    {
        const HRESULT hr = m_forwarded->SetListIndex(index);
        if (FAILED(hr)) return hr;
        ForwardChanged(L"ListIndex");
        return S_OK;
    }
    HRESULT get_TopIndex(SHORT* index) { return ForwardOut(index, static_cast<SHORT>(m_forwarded->TopIndex())); }
    HRESULT put_TopIndex(SHORT index)
    {
        // The lambda ignores its argument and uses m_forwarded, which has the Inner type, where
        // the argument is only a wren::Constituent. ForwardPut still supplies the notification
        // afterwards.
        return ForwardPut(L"TopIndex", [&](Constituent&) { m_forwarded->SetTopIndex(index); });
    }
    HRESULT get_TabIndex(SHORT* index) { return ForwardOut(index, m_forwarded->TabIndex()); }
    HRESULT put_TabIndex(SHORT index)
    {
        return ForwardPut(L"TabIndex", [&](Constituent& c) { c.SetTabIndex(index); });
    }
    HRESULT get_OLEDragMode(SHORT* mode) { return ForwardOut(mode, m_forwarded->OLEDragMode()); }
    HRESULT put_OLEDragMode(SHORT mode)
    {
        return ForwardPut(L"OLEDragMode", [&](Constituent& c) { c.SetOLEDragMode(mode); });
    }
    HRESULT get_OLEDropMode(SHORT* mode) { return ForwardOut(mode, m_forwarded->OLEDropMode()); }
    HRESULT put_OLEDropMode(SHORT mode)
    {
        return ForwardPut(L"OLEDropMode", [&](Constituent& c) { c.SetOLEDropMode(mode); });
    }

    // The braces matter: ForwardOut needs a value of exactly the out-parameter's type, and a bare
    // 0 would be an int. A caller that sets one of these three properties gets S_OK and still
    // reads back 0 or empty text.
    HRESULT get_SelLength(LONG* value) { return ForwardOut(value, LONG{0}); }
    HRESULT put_SelLength(LONG) { return S_OK; }
    HRESULT get_SelStart(LONG* value) { return ForwardOut(value, LONG{0}); }
    HRESULT put_SelStart(LONG) { return S_OK; }
    HRESULT get_SelText(BSTR* text) { return TextToBstr(std::wstring_view(), text); }
    HRESULT put_SelText(BSTR) { return S_OK; }

protected:
    // Constructor and destructor are protected because the class is meant only as a base. The
    // destructor is not virtual, so a control cannot be deleted through a SelectionProperties
    // pointer, and the compiler rejects the attempt outside derived classes.
    SelectionProperties() = default;
    ~SelectionProperties() = default;

    // The inner list, and the constituent that shares its look (null: none). Set by the control.
    Inner* m_forwarded = nullptr;
    // Both are plain pointers that this class neither owns nor deletes, so the constituents must
    // outlive any property call. Only this one is checked for null; m_forwarded is used without a
    // check.
    wren::Label* m_sameLook = nullptr;

    // The picture object given (null: none); E_NOINTERFACE for an object that is no picture.
    static HRESULT ForwardPicture(IDispatch* given, IPictureDisp** picture)
    {
        *picture = nullptr;
        // Null counts as a valid choice of no picture, so it succeeds with a null result. The
        // caller owns the reference returned for a real picture.
        if (given == nullptr) return S_OK;
        return given->QueryInterface(IID_IPictureDisp, reinterpret_cast<void**>(picture));
    }

private:
    using Constituent = wren::Constituent;

    // The downcast is valid only because T is the class that derives from this one. Naming a
    // different class as T would make it undefined behaviour.
    T& ForwardSelf() { return static_cast<T&>(*this); }
    void ForwardChanged(std::wstring_view key)
    {
        // The cast to the base makes the lookup of PropertyChanged start in wren::UserControlBase,
        // so a member of that name in T does not hide it.
        static_cast<wren::UserControlBase&>(ForwardSelf()).PropertyChanged(key);
    }
    // VARIANT_TRUE is -1, with all bits set. Converting the bool directly would give 1, which
    // fails a comparison with VARIANT_TRUE.
    static VARIANT_BOOL ForwardBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }
    // V is deduced from both arguments and must come out the same, so a getter whose source has
    // another type has to cast, as get_ListCount does. A mismatch is a compile error, not a silent
    // conversion.
    template <class V>
    static HRESULT ForwardOut(V* out, V value)
    {
        // Guards the out-parameter only. The value has been computed by then, so the inner
        // constituent is read even when the caller passes null.
        if (out == nullptr) return E_POINTER;
        *out = value;
        return S_OK;
    }
    // For properties of the inner constituent alone. The result of set is not looked at and the
    // method returns S_OK, so a setter that can fail and must report it should not go through
    // here.
    template <class Set>
    HRESULT ForwardPut(std::wstring_view key, Set set)
    {
        set(*m_forwarded);
        // Comes after the set, so that a container reading the property in response finds the new
        // value.
        ForwardChanged(key);
        return S_OK;
    }
    // Like ForwardPut, but set may run twice, so it must give the same result each time and must
    // not move from what it captured.
    template <class Set>
    HRESULT ForwardPutLook(std::wstring_view key, Set set)
    {
        set(*m_forwarded);
        // Runs before the notification, so both constituents already agree when the container
        // hears of the change.
        if (m_sameLook != nullptr) set(*m_sameLook);
        ForwardChanged(key);
        return S_OK;
    }
};

}  // namespace wren::controls

// The forwarded properties in a selection control's dispatch map, with DISPIDs from first on.
#define SELECTION_PROPERTY_DISPATCH_ENTRIES(Class, first)                                                            \
    DISP_PROPERTY_GET(L"name", (first) + 0, &Class::get_ListName, VT_BSTR)                                           \
    DISP_PROPERTY(L"SelLength", (first) + 1, &Class::get_SelLength, &Class::put_SelLength, VT_I4)                    \
    DISP_PROPERTY(L"SelStart", (first) + 2, &Class::get_SelStart, &Class::put_SelStart, VT_I4)                       \
    DISP_PROPERTY(L"SelText", (first) + 3, &Class::get_SelText, &Class::put_SelText, VT_BSTR)                        \
    DISP_PROPERTY(L"Appearance", (first) + 4, &Class::get_Appearance, &Class::put_Appearance, VT_I2)                 \
    DISP_PROPERTY(L"BackColor", (first) + 5, &Class::get_BackColor, &Class::put_BackColor, VT_I4)                    \
    DISP_PROPERTY(L"ForeColor", (first) + 6, &Class::get_ForeColor, &Class::put_ForeColor, VT_I4)                    \
    DISP_PROPERTY(L"Font", (first) + 7, &Class::get_Font, &Class::putref_Font, VT_DISPATCH)                          \
    DISP_PROPERTY(L"FontBold", (first) + 8, &Class::get_FontBold, &Class::put_FontBold, VT_BOOL)                     \
    DISP_PROPERTY(L"FontItalic", (first) + 9, &Class::get_FontItalic, &Class::put_FontItalic, VT_BOOL)               \
    DISP_PROPERTY(L"FontStrikethru", (first) + 10, &Class::get_FontStrikethru, &Class::put_FontStrikethru, VT_BOOL)  \
    DISP_PROPERTY(L"FontUnderline", (first) + 11, &Class::get_FontUnderline, &Class::put_FontUnderline, VT_BOOL)     \
    DISP_PROPERTY(L"FontName", (first) + 12, &Class::get_FontName, &Class::put_FontName, VT_BSTR)                    \
    DISP_PROPERTY(L"FontSize", (first) + 13, &Class::get_FontSize, &Class::put_FontSize, VT_R4)                      \
    DISP_PROPERTY(L"MousePointer", (first) + 14, &Class::get_MousePointer, &Class::put_MousePointer, VT_I2)          \
    DISP_PROPERTY(L"MouseIcon", (first) + 15, &Class::get_MouseIcon, &Class::putref_MouseIcon, VT_DISPATCH)          \
    DISP_PROPERTY(L"CausesValidation", (first) + 16, &Class::get_CausesValidation, &Class::put_CausesValidation,     \
                  VT_BOOL)                                                                                           \
    DISP_PROPERTY(L"DataChanged", (first) + 17, &Class::get_DataChanged, &Class::put_DataChanged, VT_BOOL)           \
    DISP_PROPERTY(L"RightToLeft", (first) + 18, &Class::get_RightToLeft, &Class::put_RightToLeft, VT_BOOL)           \
    DISP_PROPERTY(L"Container", (first) + 19, &Class::get_Container, &Class::put_Container, VT_DISPATCH)             \
    DISP_PROPERTY(L"DataField", (first) + 20, &Class::get_DataField, &Class::put_DataField, VT_BSTR)                 \
    DISP_PROPERTY(L"DataMember", (first) + 21, &Class::get_DataMember, &Class::put_DataMember, VT_BSTR)              \
    DISP_PROPERTY(L"Tag", (first) + 22, &Class::get_Tag, &Class::put_Tag, VT_BSTR)                                   \
    DISP_PROPERTY(L"Height", (first) + 23, &Class::get_ListHeight, &Class::put_ListHeight, VT_R4)                    \
    DISP_PROPERTY(L"Width", (first) + 24, &Class::get_ListWidth, &Class::put_ListWidth, VT_R4)                       \
    DISP_PROPERTY(L"HelpContextID", (first) + 25, &Class::get_HelpContextID, &Class::put_HelpContextID, VT_I4)       \
    DISP_PROPERTY(L"WhatsThisHelpID", (first) + 26, &Class::get_WhatsThisHelpID, &Class::put_WhatsThisHelpID, VT_I4) \
    DISP_PROPERTY_GET(L"hwnd", (first) + 27, &Class::get_hwnd, VT_I4)                                                \
    DISP_PROPERTY_GET(L"Index", (first) + 28, &Class::get_Index, VT_I2)                                              \
    DISP_PROPERTY_GET(L"ListCount", (first) + 29, &Class::get_ListCount, VT_I2)                                      \
    DISP_PROPERTY_GET(L"NewIndex", (first) + 30, &Class::get_NewIndex, VT_I2)                                        \
    DISP_PROPERTY_GET(L"Style", (first) + 31, &Class::get_Style, VT_I2)                                              \
    DISP_PROPERTY_GET(L"IntegralHeight", (first) + 32, &Class::get_IntegralHeight, VT_BOOL)                          \
    DISP_PROPERTY_GET(L"Sorted", (first) + 33, &Class::get_Sorted, VT_BOOL)                                          \
    DISP_PROPERTY(L"ListIndex", (first) + 34, &Class::get_ListIndex, &Class::put_ListIndex, VT_I2)                   \
    DISP_PROPERTY(L"TopIndex", (first) + 35, &Class::get_TopIndex, &Class::put_TopIndex, VT_I2)                      \
    DISP_PROPERTY(L"TabIndex", (first) + 36, &Class::get_TabIndex, &Class::put_TabIndex, VT_I2)                      \
    DISP_PROPERTY(L"OLEDragMode", (first) + 37, &Class::get_OLEDragMode, &Class::put_OLEDragMode, VT_I2)             \
    DISP_PROPERTY(L"OLEDropMode", (first) + 38, &Class::get_OLEDropMode, &Class::put_OLEDropMode, VT_I2)
