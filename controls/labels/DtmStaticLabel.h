/*
 * Wraps one wren::Label in a COM user control and offers it in two ways: through the slots of
 * _DtmStaticLabel and by name through a dispatch map whose entries call the same functions. The
 * control's own members handle name, enable state, visibility, data mode and business object,
 * while the look of the label comes from the ForwardedProperties mixin, which reaches Label1
 * through Inner(). Label1 starts null and the forwarded accessors use it untested, so the
 * constituent has to exist before one of them is called.
 */
#pragma once
// DtmStaticLabel: one fixed text on a screen. Its name is a string key; the inner label shows the
// key itself until the business object is known (Init), then the business object's translation of
// it. The label keeps no enable flag of its own (the inner label's Enabled is it), has no tooltip
// window of its own (ToolTipText goes to the inner label) and drops GenericDtm and DtmContainer.
//
// User-interface thread only.

#include "controls/DtmControlOverDefault.h"
#include "controls/Logger.h"
#include "controls/labels/ForwardedProperties.h"
#include "platform/usercontrol/UserControl.h"

#include <string>

DECLARE_CLSID(DtmStaticLabel, "427999CD-79A9-42F3-9636-35F25C350905");
// Clients bind to the class and its interfaces by these identifiers, so a changed digit cuts off
// whoever was built with the old one. The next two differ only in their first group, 6B0F1E53
// against 6B0F1E54.
DECLARE_IID(_DtmStaticLabel, "6B0F1E53-2A47-4C8E-9D3B-1F6A2E4C7D10");
inline constexpr IID DIID___DtmStaticLabel = GuidFromLiteral("6B0F1E54-2A47-4C8E-9D3B-1F6A2E4C7D10");

inline constexpr DISPID DISPID_DtmStaticLabel_Name = 0x68030000;
inline constexpr DISPID DISPID_DtmStaticLabel_Enable = 0x68030001;
inline constexpr DISPID DISPID_DtmStaticLabel_Visible = 0x68030002;
inline constexpr DISPID DISPID_DtmStaticLabel_DataMode = 0x68030003;
inline constexpr DISPID DISPID_DtmStaticLabel_GenericDtm = 0x68030004;
inline constexpr DISPID DISPID_DtmStaticLabel_DtmContainer = 0x68030005;
// The one method among properties: its high word is 0x6003 where theirs is 0x6803, while the low
// word 6 keeps its place in the row between DtmContainer (5) and ToolTipText (7).
inline constexpr DISPID DISPID_DtmStaticLabel_Init = 0x60030006;
inline constexpr DISPID DISPID_DtmStaticLabel_ToolTipText = 0x68030007;

// The order of these members is the order of the v-table slots, so a caller compiled against it
// breaks when one is moved or inserted. The protected destructor stops a delete through an
// interface pointer; a COM object ends by Release.
struct _DtmStaticLabel : IDispatch {
    STDMETHOD(get_IDtmControl_Name)(BSTR* name) PURE;
    STDMETHOD(put_IDtmControl_Name)(BSTR name) PURE;
    STDMETHOD(get_IDtmControl_Enable)(VARIANT_BOOL* enable) PURE;
    STDMETHOD(put_IDtmControl_Enable)(VARIANT_BOOL enable) PURE;
    STDMETHOD(get_IDtmControl_Visible)(VARIANT_BOOL* visible) PURE;
    STDMETHOD(put_IDtmControl_Visible)(VARIANT_BOOL visible) PURE;
    STDMETHOD(get_IDtmControl_DataMode)(LONG* dataMode) PURE;
    STDMETHOD(put_IDtmControl_DataMode)(LONG dataMode) PURE;
    STDMETHOD(get_IDtmControl_GenericDtm)(IGenericDtm** genericDtm) PURE;
    STDMETHOD(put_IDtmControl_GenericDtm)(IGenericDtm* genericDtm) PURE;
    STDMETHOD(get_IDtmControl_DtmContainer)(IDtmContainerControl** container) PURE;
    STDMETHOD(put_IDtmControl_DtmContainer)(IDtmContainerControl* container) PURE;
    STDMETHOD(IDTMControl_Init)(IGenericDtm* genericDtm) PURE;

protected:
    ~_DtmStaticLabel() = default;
};

class DtmStaticLabel
    : public wren::UserControl<DtmStaticLabel, &CLSID_DtmStaticLabel, _DtmStaticLabel, &DIID___DtmStaticLabel>,
      public DtmControlOverDefault,
      public wren::controls::ForwardedProperties<DtmStaticLabel> {
public:
    DtmStaticLabel() : UserControl(L"DtmStaticLabel") {}

    // IDispatch is answered through the _DtmStaticLabel branch, named explicitly because a class
    // with several dispatch interfaces has more than one IDispatch base to choose from.
    BEGIN_COM_MAP(DtmStaticLabel)
        COM_INTERFACE_ENTRY(_DtmStaticLabel)
        COM_INTERFACE_ENTRY2(IDispatch, _DtmStaticLabel)
        COM_INTERFACE_ENTRY(IDtmControl)
        USER_CONTROL_COM_ENTRIES()
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(DtmStaticLabel)
        DISP_PROPERTY(L"IDtmControl_Name", DISPID_DtmStaticLabel_Name, &DtmStaticLabel::get_IDtmControl_Name,
                      &DtmStaticLabel::put_IDtmControl_Name, VT_BSTR)
        DISP_PROPERTY(L"IDtmControl_Enable", DISPID_DtmStaticLabel_Enable, &DtmStaticLabel::get_IDtmControl_Enable,
                      &DtmStaticLabel::put_IDtmControl_Enable, VT_BOOL)
        DISP_PROPERTY(L"IDtmControl_Visible", DISPID_DtmStaticLabel_Visible, &DtmStaticLabel::get_IDtmControl_Visible,
                      &DtmStaticLabel::put_IDtmControl_Visible, VT_BOOL)
        DISP_PROPERTY(L"IDtmControl_DataMode", DISPID_DtmStaticLabel_DataMode,
                      &DtmStaticLabel::get_IDtmControl_DataMode, &DtmStaticLabel::put_IDtmControl_DataMode, VT_I4)
        DISP_PROPERTY(L"IDtmControl_GenericDtm", DISPID_DtmStaticLabel_GenericDtm,
                      &DtmStaticLabel::get_IDtmControl_GenericDtm, &DtmStaticLabel::put_IDtmControl_GenericDtm,
                      VT_DISPATCH)
        DISP_PROPERTY(L"IDtmControl_DtmContainer", DISPID_DtmStaticLabel_DtmContainer,
                      &DtmStaticLabel::get_IDtmControl_DtmContainer, &DtmStaticLabel::put_IDtmControl_DtmContainer,
                      VT_DISPATCH)
        DISP_METHOD(L"IDTMControl_Init", DISPID_DtmStaticLabel_Init, &DtmStaticLabel::IDTMControl_Init, VT_EMPTY,
                    VT_DISPATCH)
        DISP_PROPERTY(L"ToolTipText", DISPID_DtmStaticLabel_ToolTipText, &DtmStaticLabel::get_ToolTipText,
                      &DtmStaticLabel::put_ToolTipText, VT_BSTR)
        FORWARDED_PROPERTIES(DtmStaticLabel)
        LABEL_PROPERTIES(DtmStaticLabel)
    END_DISPATCH_MAP()

    BEGIN_MSG_MAP(DtmStaticLabel)
        CHAIN_MSG_MAP(UserControlMap)
    END_MSG_MAP()

    HRESULT CreateConstituents() override;
    void UserControl_Initialize() override;
    // Reading and writing have to agree on each key and its default: a key left out because it
    // held its default comes back as whatever default the reader assumes.
    HRESULT UserControl_ReadProperties(wren::PropertyBag& PropBag) override;
    HRESULT UserControl_WriteProperties(wren::PropertyBag& PropBag) override;
    void UserControl_Resize() override;
    void UserControl_Terminate() override;

    STDMETHOD(get_IDtmControl_Name)(BSTR* name) override;
    STDMETHOD(put_IDtmControl_Name)(BSTR name) override;
    // The same state is also offered as "Enabled" by LABEL_PROPERTIES, so a change under either
    // name shows under both.
    STDMETHOD(get_IDtmControl_Enable)(VARIANT_BOOL* enable) override;
    STDMETHOD(put_IDtmControl_Enable)(VARIANT_BOOL enable) override;
    STDMETHOD(get_IDtmControl_Visible)(VARIANT_BOOL* visible) override;
    STDMETHOD(put_IDtmControl_Visible)(VARIANT_BOOL visible) override;
    STDMETHOD(get_IDtmControl_DataMode)(LONG* dataMode) override;
    STDMETHOD(put_IDtmControl_DataMode)(LONG dataMode) override;
    STDMETHOD(get_IDtmControl_GenericDtm)(IGenericDtm** genericDtm) override;
    // m_dtm is left as it is, so setting this property does not bring the translation;
    // IDTMControl_Init is the member that takes the object.
    STDMETHOD(put_IDtmControl_GenericDtm)(IGenericDtm*) override { return S_OK; }
    STDMETHOD(get_IDtmControl_DtmContainer)(IDtmContainerControl** container) override;
    STDMETHOD(put_IDtmControl_DtmContainer)(IDtmContainerControl*) override { return S_OK; }
    STDMETHOD(IDTMControl_Init)(IGenericDtm* genericDtm) override;
    // The tooltip pair has no slot in _DtmStaticLabel; automation callers reach it by the dispatch
    // map, as "ToolTipText".
    HRESULT get_ToolTipText(BSTR* text);
    HRESULT put_ToolTipText(BSTR text);

    // The hook the mixin calls as Self().Inner(). It must stay public, since the mixin is a base
    // class and no friend, and must return a wren::Label, because the mixin casts the result to
    // one.
    wren::Constituent* Inner() const { return Label1; }
    wren::Label* LabelForTesting() const { return Label1; }

private:
    // A plain pointer: this class does not delete the label through it.
    wren::Label* Label1 = nullptr;
    std::wstring m_name;
    bool m_visible = true;
    LONG m_dataMode = kDataModeOnlineOffline;
    // Empty until a business object is given; CComPtr releases its reference when replaced or
    // destroyed.
    CComPtr<IGenericDtm> m_dtm;
    CComPtr<_Logger> m_logger;
};
