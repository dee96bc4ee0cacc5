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
// The label class T provides kLoggerName, RefreshCaption(), ResizeLabel(), SetDeviceValueSteps(),
// AfterInit(), ReadOwnKeys()/WriteOwnKeys() (the keys after IDTMDataControl_CanSubscribe),
// KeepsReferences() and the references' notifications.
//
// User-interface thread only.

#include "controls/Log.h"
#include "controls/ResourceManager.h"
#include "controls/labels/ControlFrame.h"
#include "controls/labels/DataRecords.h"
#include "controls/labels/ForwardedProperties.h"
#include "platform/gendtm/ControlInterfaces.h"
#include "platform/usercontrol/ErrObject.h"
#include "platform/usercontrol/RuntimeFunctions.h"
#include "platform/usercontrol/UserControl.h"

#include <string>
#include <vector>

namespace wren::controls {

inline constexpr wchar_t kDataLabelUnknownUnits[] = L"Unknown Units";

template <class T>
class DataLabelBase : public ForwardedProperties<T>,
                      public IDispatchImpl<IDTMDataControl>,
                      public IDispatchImpl<IDTMEnumeration>,
                      public IDispatchImpl<IDTMEnumeration1> {
public:
    wren::Constituent* Inner() const { return Label1; }
    wren::Label* LabelForTesting() const { return Label1; }
    _cTooltip* TooltipForTesting() const { return m_tooltip; }
    const std::wstring& TooltipTextForTesting() const { return m_toolTipText; }

    // ---- IDtmControl, as the default interface's members.
    HRESULT InitLabel(IGenericDtm* genericDtm)
    {
        m_dtm = genericDtm;
        InitResourceManager(genericDtm);
        m_logger.Release();
        HRESULT hr = GetLogger(genericDtm, T::kLoggerName, &m_logger);
        if (SUCCEEDED(hr)) hr = Self().AfterInit();
        return hr;
    }
    HRESULT GetGenericDtm(IGenericDtm** dtm)
    {
        return CopyObject<IGenericDtm>(T::KeepsReferences() ? m_dtm : nullptr, dtm);
    }
    HRESULT PutGenericDtm(IGenericDtm* dtm)
    {
        if (!T::KeepsReferences()) return S_OK;
        m_dtm = dtm;
        Self().PropertyChanged(L"IDtmControl_GenericDtm");
        return S_OK;
    }
    HRESULT GetContainer(IDtmContainerControl** container)
    {
        return CopyObject<IDtmContainerControl>(T::KeepsReferences() ? m_container : nullptr, container);
    }
    HRESULT PutContainer(IDtmContainerControl* container)
    {
        if (!T::KeepsReferences()) return S_OK;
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
    HRESULT GetName(BSTR* name) { return CopyText(m_name, name); }
    HRESULT PutName(BSTR name, const wchar_t* key = L"IDtmControl_Name")
    {
        m_name = TextOf(name);
        Self().PropertyChanged(key);
        return S_OK;
    }
    HRESULT PutDataName(BSTR name) { return PutName(name, L"IDTMDataControl_Name"); }
    HRESULT GetEnable(VARIANT_BOOL* enable)
    {
        m_enable = Label1->Enabled();
        return Out(enable, Bool(m_enable));
    }
    HRESULT PutEnable(VARIANT_BOOL enable)
    {
        m_enable = enable != VARIANT_FALSE;
        Label1->SetEnabled(true);
        Self().PropertyChanged(L"IDtmControl_Enable");
        return S_OK;
    }
    HRESULT GetVisible(VARIANT_BOOL* visible) { return Out(visible, Bool(m_visible)); }
    HRESULT PutVisible(VARIANT_BOOL visible)
    {
        m_visible = visible != VARIANT_FALSE;
        Label1->SetVisible(m_visible);
        BuildTooltip();
        Self().PropertyChanged(L"IDtmControl_Visible");
        return S_OK;
    }

    // ---- IDTMDataControl.
    STDMETHOD(get_Hot)(VARIANT_BOOL* hot) override { return Out(hot, VARIANT_BOOL{VARIANT_FALSE}); }
    STDMETHOD(put_Hot)(VARIANT_BOOL) override { return S_OK; }
    STDMETHOD(get_Source)(LONG* source) override { return Out(source, m_source); }
    STDMETHOD(put_Source)(LONG source) override
    {
        m_source = source;
        Self().PropertyChanged(L"IDTMDataControl_Source");
        return S_OK;
    }
    STDMETHOD(get_Access)(LONG* access) override { return Out(access, m_access); }
    STDMETHOD(put_Access)(LONG access) override
    {
        m_access = access;
        (void)PutEnable(Bool(access != kAccessReadOnly));
        Self().PropertyChanged(L"IDTMDataControl_Access");
        return S_OK;
    }
    STDMETHOD(get_Value)(VARIANT* value) override
    {
        if (value == nullptr) return E_POINTER;
        m_previousValue.Clear();
        if (m_tableBuilt) {
            const std::wstring caption = Label1->Caption();
            for (std::size_t i = 0; i + 1 < m_table.size(); ++i) {
                if (m_table[i].Local == caption) m_value = CComVariant(m_table[i].code.c_str());
            }
        }
        return VariantCopy(value, &m_value);
    }
    STDMETHOD(put_Value)(VARIANT value) override
    {
        HRESULT hr = m_previousValue.Copy(&value);
        if (SUCCEEDED(hr)) hr = m_value.Copy(&value);
        if (SUCCEEDED(hr)) hr = Self().RefreshCaption();
        if (FAILED(hr)) return hr;
        Self().PropertyChanged(L"IDTMDataControl_Value");
        return S_OK;
    }
    STDMETHOD(get_PreviousValue)(VARIANT* value) override
    {
        if (value == nullptr) return E_POINTER;
        return VariantCopy(value, &m_previousValue);
    }
    STDMETHOD(put_PreviousValue)(VARIANT value) override
    {
        const HRESULT hr = m_previousValue.Copy(&value);
        if (SUCCEEDED(hr)) Self().PropertyChanged(L"IDTMDataControl_PreviousValue");
        return hr;
    }
    STDMETHOD(get_Active)(VARIANT_BOOL* active) override { return Out(active, m_active); }
    STDMETHOD(put_Active)(VARIANT_BOOL active) override
    {
        m_active = active;
        Self().PropertyChanged(L"IDTMDataControl_Active");
        return S_OK;
    }
    STDMETHOD(get_CanSubscribe)(VARIANT_BOOL* canSubscribe) override { return Out(canSubscribe, m_canSubscribe); }
    STDMETHOD(put_CanSubscribe)(VARIANT_BOOL canSubscribe) override
    {
        m_canSubscribe = canSubscribe;
        Self().PropertyChanged(L"IDTMDataControl_CanSubscribe");
        return S_OK;
    }
    STDMETHOD(get_DataItemDef)(IDispatch** node) override { return CopyObject<IDispatch>(m_dataItemDef, node); }
    STDMETHOD(putref_DataItemDef)(IDispatch* node) override
    {
        const HRESULT hr = DefinitionNode(node, m_dataItemDef);
        if (FAILED(hr)) return hr;
        ReadDataItem(m_dataItemDef, &m_item);
        BuildTooltip();
        Self().PropertyChanged(L"IDTMDataControl_DataItemDef");
        return S_OK;
    }
    STDMETHOD(get_DeviceDataDef)(IDispatch** node) override { return CopyObject<IDispatch>(m_deviceDataDef, node); }
    STDMETHOD(putref_DeviceDataDef)(IDispatch* node) override
    {
        const HRESULT hr = DefinitionNode(node, m_deviceDataDef);
        if (SUCCEEDED(hr)) Self().PropertyChanged(L"IDTMDataControl_DeviceDataDef");
        return hr;
    }
    STDMETHOD(SetMode)(LONG, BSTR) override { return S_OK; }
    STDMETHOD(Validate)(VARIANT_BOOL* valid) override { return Out(valid, VARIANT_BOOL{VARIANT_FALSE}); }
    STDMETHOD(CanWrite)(VARIANT_BOOL* canWrite) override { return Out(canWrite, VARIANT_BOOL{VARIANT_FALSE}); }
    STDMETHOD(IsError)(VARIANT_BOOL* isError) override { return Out(isError, VARIANT_BOOL{VARIANT_FALSE}); }
    STDMETHOD(ErrorString)(BSTR* text) override { return CopyText(L"", text); }
    STDMETHOD(SetUserValue)(VARIANT*) override { return S_OK; }
    STDMETHOD(SetDeviceValue)(VARIANT* value) override
    {
        ClearErrorState();
        const HRESULT hr = value != nullptr ? Self().SetDeviceValueSteps(*value) : E_POINTER;
        if (FAILED(hr)) LogHandledError(m_logger, L"Error on DataLabel IDTMDataControl_SetDeviceValue", hr);
        return S_OK;
    }

    // ---- IDTMEnumeration, IDTMEnumeration1.
    STDMETHOD(get_EnumDataDef)(IDispatch** node) override { return CopyObject<IDispatch>(m_enumDataDef, node); }
    STDMETHOD(putref_EnumDataDef)(IDispatch* node) override
    {
        HRESULT hr = DefinitionNode(node, m_enumDataDef);
        if (FAILED(hr) || NodeName(m_enumDataDef) != L"enumeration") return hr;
        CComPtr<IXMLDOMNodeList> children;
        long count = 0;
        hr = m_enumDataDef->get_childNodes(&children);
        if (SUCCEEDED(hr)) hr = children->get_length(&count);
        if (FAILED(hr)) return hr;
        m_table.assign(static_cast<std::size_t>(count) + 1, EnumData{});
        m_tableBuilt = true;
        m_hasEnumData = m_hasEnumData || count > 0;
        std::size_t position = 0;
        for (long i = 0; i < count; ++i) {
            CComPtr<IXMLDOMNode> child;
            if (FAILED(children->get_item(i, &child)) || !child) continue;
            EnumData entry;
            if (!Attribute(child, L"name", &entry.name) || !Attribute(child, L"code", &entry.code)) continue;
            if (!Attribute(child, L"label", &entry.Label)) entry.Label = entry.name;
            hr = GetLocalizedString(entry.Label, &entry.Local);
            if (FAILED(hr)) return hr;
            m_table[position++] = std::move(entry);
        }
        return S_OK;
    }
    STDMETHOD(UpdateEnumString)(BSTR code, BSTR label) override
    {
        if (!m_tableBuilt) return Err().Raise(kErrSubscriptOutOfRange);
        const std::wstring wanted = TextOf(code);
        for (EnumData& entry : m_table) {
            if (entry.code == wanted) entry.Local = TextOf(label);
        }
        return S_OK;
    }
    HRESULT HasEnumData(VARIANT_BOOL* has) { return Out(has, Bool(m_hasEnumData)); }

    // ---- ToolTipText is the control's own.
    HRESULT GetToolTipText(BSTR* text) { return CopyText(m_toolTipText, text); }
    HRESULT PutToolTipText(BSTR text)
    {
        m_toolTipText = TextOf(text);
        Self().PropertyChanged(L"ToolTipText");
        return S_OK;
    }

    // The tooltip: the translated description over the control.
    void BuildTooltip()
    {
        if (FAILED(GetLocalizedString(m_item.Description, &m_toolTipText))) m_toolTipText = m_item.Description;
        RebuildTooltip(m_tooltip, Self().hWnd(), Self().hWnd(), m_toolTipText, true, m_logger,
                       L"Error in CreateTooltip of DataLabel ");
    }

protected:
    static constexpr LONG kErrSubscriptOutOfRange = 9;

    HRESULT MakeLabel()
    {
        Label1 = Self().Controls.template Add<wren::Label>(L"Label1");
        if (Label1 == nullptr) return Err().HResult();
        Label1->Move(0, 0, 1215, 255);
        return S_OK;
    }
    // Start-up state common to both labels (T's own differences follow).
    void InitialState(bool active, bool canSubscribe)
    {
        m_active = Bool(active);
        m_enable = true;
        m_visible = true;
        m_name.clear();
        m_value = CComVariant(L"");
        m_canSubscribe = Bool(canSubscribe);
        Label1->SetCaption(L"");
        Label1->SetVisible(true);
        (void)put_Value(CComVariant(Label1->Caption().c_str()));
        (void)put_Source(0);
        (void)PutDataMode(kDataModeOnlineOffline);
    }
    // Visiting positions 0 to n-1 of the table.
    std::size_t Visited() const { return m_table.empty() ? 0 : m_table.size() - 1; }

    HRESULT ReadKeys(wren::PropertyBag& bag)
    {
        VARIANT_BOOL active = VARIANT_TRUE, enable = VARIANT_TRUE, hot = VARIANT_FALSE, visible = VARIANT_TRUE;
        VARIANT_BOOL canSubscribe = VARIANT_TRUE, rightToLeft = VARIANT_FALSE;
        std::wstring dataName, name, toolTip;
        CComVariant value, previous, font;
        LONG access = kAccessReadWrite, source = 0, dataMode = kDataModeOnlineOffline;
        LONG foreColor = static_cast<LONG>(wren::kOleWindowText);
        SHORT appearance = 1, alignment = 0, mousePointer = 0, oleDropMode = 0;
        HRESULT hr = ReadBool(bag, L"IDTMDataControl_Active", true, &active);
        if (SUCCEEDED(hr)) hr = put_Active(active);
        if (SUCCEEDED(hr)) hr = ReadBool(bag, L"IDtmControl_Enable", true, &enable);
        if (SUCCEEDED(hr)) hr = PutEnable(enable);
        if (SUCCEEDED(hr)) hr = ReadBool(bag, L"IDTMDataControl_Hot", false, &hot);
        if (SUCCEEDED(hr)) hr = put_Hot(hot);
        if (SUCCEEDED(hr)) hr = ReadBool(bag, L"IDtmControl_Visible", true, &visible);
        if (SUCCEEDED(hr)) hr = PutVisible(visible);
        if (SUCCEEDED(hr)) hr = ReadText(bag, L"IDTMDataControl_Name", L"", &dataName);
        if (SUCCEEDED(hr)) hr = PutDataName(CComBSTR(dataName.c_str()));
        if (SUCCEEDED(hr)) hr = ReadText(bag, L"IDtmControl_Name", m_name, &name);
        if (SUCCEEDED(hr)) hr = PutName(CComBSTR(name.c_str()));
        if (SUCCEEDED(hr)) hr = bag.ReadProperty(L"IDTMDataControl_Value", CComVariant(L"Label1"), &value);
        if (SUCCEEDED(hr)) hr = put_Value(value);
        if (SUCCEEDED(hr)) hr = bag.ReadProperty(L"IDTMDataControl_PreviousValue", CComVariant(L""), &previous);
        if (SUCCEEDED(hr)) hr = put_PreviousValue(previous);
        if (SUCCEEDED(hr)) hr = ReadLong(bag, L"IDTMDataControl_Access", kAccessReadWrite, &access);
        if (SUCCEEDED(hr)) hr = put_Access(access);
        if (SUCCEEDED(hr)) hr = ReadLong(bag, L"IDTMDataControl_Source", 0, &source);
        if (SUCCEEDED(hr)) hr = put_Source(source);
        if (SUCCEEDED(hr)) hr = ReadLong(bag, L"IDtmControl_DataMode", kDataModeOnlineOffline, &dataMode);
        if (SUCCEEDED(hr)) hr = PutDataMode(dataMode);
        if (SUCCEEDED(hr)) hr = ReadBool(bag, L"IDTMDataControl_CanSubscribe", true, &canSubscribe);
        if (SUCCEEDED(hr)) hr = put_CanSubscribe(canSubscribe);
        if (SUCCEEDED(hr)) hr = Self().ReadOwnKeys(bag);
        if (SUCCEEDED(hr)) hr = ReadShort(bag, L"Appearance", 1, &appearance);
        if (SUCCEEDED(hr)) this->m_appearance = appearance;
        if (SUCCEEDED(hr)) hr = ReadShort(bag, L"Alignment", 0, &alignment);
        if (SUCCEEDED(hr)) Label1->SetAlignment(alignment);
        if (SUCCEEDED(hr)) hr = ReadLong(bag, L"ForeColor", static_cast<LONG>(wren::kOleWindowText), &foreColor);
        if (SUCCEEDED(hr)) Label1->SetForeColor(static_cast<OLE_COLOR>(foreColor));
        if (SUCCEEDED(hr)) {
            CComPtr<IFontDisp> ambient;
            (void)Self().Ambient.get_Font(&ambient);
            hr = bag.ReadProperty(L"Font", CComVariant(static_cast<IDispatch*>(ambient.p)), &font);
        }
        if (SUCCEEDED(hr) && (font.vt == VT_DISPATCH || font.vt == VT_UNKNOWN) && font.punkVal != nullptr) {
            CComPtr<IFontDisp> fontDisp;
            if (SUCCEEDED(font.punkVal->QueryInterface(IID_IFontDisp, reinterpret_cast<void**>(&fontDisp)))) {
                hr = Label1->putref_Font(fontDisp);
            }
        }
        if (SUCCEEDED(hr)) hr = ReadShort(bag, L"MousePointer", 0, &mousePointer);
        if (SUCCEEDED(hr)) this->m_mousePointer = mousePointer;
        if (SUCCEEDED(hr)) hr = ReadText(bag, L"ToolTipText", L"", &toolTip);
        if (SUCCEEDED(hr)) Label1->SetToolTipText(toolTip);
        if (SUCCEEDED(hr)) hr = ReadShort(bag, L"OLEDropMode", 0, &oleDropMode);
        if (SUCCEEDED(hr)) this->m_oleDropMode = oleDropMode;
        if (SUCCEEDED(hr)) hr = ReadBool(bag, L"RightToLeft", false, &rightToLeft);
        if (SUCCEEDED(hr)) this->m_rightToLeft = rightToLeft;
        return hr;
    }
    HRESULT WriteKeys(wren::PropertyBag& bag)
    {
        CComPtr<IFontDisp> font;
        (void)Label1->get_Font(&font);
        CComPtr<IFontDisp> ambient;
        (void)Self().Ambient.get_Font(&ambient);
        HRESULT hr = WriteBool(bag, L"IDTMDataControl_Active", m_active, true);
        if (SUCCEEDED(hr)) hr = WriteBool(bag, L"IDtmControl_Enable", Bool(Label1->Enabled()), true);
        if (SUCCEEDED(hr)) hr = WriteBool(bag, L"IDtmControl_Visible", Bool(m_visible), true);
        if (SUCCEEDED(hr)) hr = WriteText(bag, L"IDTMDataControl_Name", m_name, L"");
        if (SUCCEEDED(hr)) hr = bag.WriteProperty(L"IDTMDataControl_Value", m_value, CComVariant(L"Label1"));
        if (SUCCEEDED(hr)) hr = bag.WriteProperty(L"IDTMDataControl_PreviousValue", m_previousValue, CComVariant(L""));
        if (SUCCEEDED(hr)) hr = WriteLong(bag, L"IDTMDataControl_Access", m_access, kAccessReadWrite);
        if (SUCCEEDED(hr)) hr = WriteLong(bag, L"IDtmControl_DataMode", m_dataMode, kDataModeOnlineOffline);
        if (SUCCEEDED(hr)) hr = WriteLong(bag, L"IDTMDataControl_Source", m_source, 0);
        if (SUCCEEDED(hr)) hr = WriteBool(bag, L"IDTMDataControl_CanSubscribe", m_canSubscribe, true);
        if (SUCCEEDED(hr)) hr = Self().WriteOwnKeys(bag);
        if (SUCCEEDED(hr)) hr = WriteShort(bag, L"Appearance", this->m_appearance, 1);
        if (SUCCEEDED(hr)) hr = WriteShort(bag, L"Alignment", Label1->Alignment(), 0);
        if (SUCCEEDED(hr)) {
            hr = WriteLong(bag, L"ForeColor", static_cast<LONG>(Label1->ForeColor()),
                           static_cast<LONG>(wren::kOleWindowText));
        }
        if (SUCCEEDED(hr)) {
            hr = bag.WriteProperty(L"Font", CComVariant(static_cast<IDispatch*>(font.p)),
                                   CComVariant(static_cast<IDispatch*>(ambient.p)));
        }
        if (SUCCEEDED(hr)) hr = WriteShort(bag, L"MousePointer", this->m_mousePointer, 0);
        if (SUCCEEDED(hr)) hr = WriteText(bag, L"ToolTipText", Label1->ToolTipText(), L"");
        if (SUCCEEDED(hr)) hr = WriteShort(bag, L"OLEDropMode", this->m_oleDropMode, 0);
        if (SUCCEEDED(hr)) hr = WriteBool(bag, L"RightToLeft", this->m_rightToLeft, false);
        return hr;
    }
    void End()
    {
        m_logger.Release();
        m_enumDataDef.Release();
        m_dataItemDef.Release();
        m_deviceDataDef.Release();
        EndTooltip(m_tooltip);
    }

    wren::Label* Label1 = nullptr;
    std::wstring m_name;
    bool m_enable = true;
    bool m_visible = true;
    LONG m_dataMode = kDataModeOnlineOffline;
    CComVariant m_value;
    CComVariant m_previousValue;
    VARIANT_BOOL m_active = VARIANT_FALSE;
    VARIANT_BOOL m_canSubscribe = VARIANT_FALSE;
    LONG m_source = 0;
    LONG m_access = 0;
    CComPtr<IXMLDOMNode> m_dataItemDef;
    CComPtr<IXMLDOMNode> m_deviceDataDef;
    CComPtr<IXMLDOMNode> m_enumDataDef;
    DeviceDataItem m_item;
    std::vector<EnumData> m_table;
    bool m_tableBuilt = false;
    bool m_hasEnumData = false;
    std::wstring m_toolTipText;
    CComPtr<_cTooltip> m_tooltip;
    CComPtr<IGenericDtm> m_dtm;
    CComPtr<IDtmContainerControl> m_container;
    CComPtr<_Logger> m_logger;

private:
    T& Self() { return *static_cast<T*>(this); }
    template <class V>
    static HRESULT Out(V* out, V value)
    {
        if (out == nullptr) return E_POINTER;
        *out = value;
        return S_OK;
    }
};

}  // namespace wren::controls

// The dispatch members both data labels carry, in the order of their default interfaces.
#define DATA_LABEL_MEMBERS(Class)                                                                                     \
    DISP_PROPERTY(L"IDtmControl_DtmContainer", 0x68030000, &Class::get_IDtmControl_DtmContainer,                      \
                  &Class::put_IDtmControl_DtmContainer, VT_DISPATCH)                                                  \
    DISP_PROPERTY(L"IDtmControl_GenericDtm", 0x68030001, &Class::get_IDtmControl_GenericDtm,                          \
                  &Class::put_IDtmControl_GenericDtm, VT_DISPATCH)                                                    \
    DISP_PROPERTY(L"IDtmControl_DataMode", 0x68030002, &Class::get_IDtmControl_DataMode,                              \
                  &Class::put_IDtmControl_DataMode, VT_I4)                                                            \
    DISP_METHOD(L"IDTMControl_Init", 0x60030003, &Class::IDTMControl_Init, VT_EMPTY, VT_DISPATCH)                     \
    DISP_PROPERTY(L"IDTMDataControl_PreviousValue", 0x68030004, &Class::get_PreviousValue, &Class::put_PreviousValue, \
                  VT_VARIANT)                                                                                         \
    DISP_PROPERTY(L"IDtmControl_Name", 0x68030005, &Class::get_IDtmControl_Name, &Class::put_IDtmControl_Name,        \
                  VT_BSTR)                                                                                            \
    DISP_PROPERTY(L"IDTMDataControl_Source", 0x68030006, &Class::get_Source, &Class::put_Source, VT_I4)               \
    DISP_PROPERTY(L"IDTMDataControl_Access", 0x68030007, &Class::get_Access, &Class::put_Access, VT_I4)               \
    DISP_PROPERTY(L"IDTMDataControl_Active", 0x68030008, &Class::get_Active, &Class::put_Active, VT_BOOL)             \
    DISP_PROPERTY(L"IDTMDataControl_CanSubscribe", 0x68030009, &Class::get_CanSubscribe, &Class::put_CanSubscribe,    \
                  VT_BOOL)                                                                                            \
    DISP_METHOD(L"IDTMDataControl_CanWrite", 0x6003000A, &Class::CanWrite, VT_BOOL)                                   \
    DISP_PROPERTY(L"IDTMDataControl_DataItemDef", 0x6803000B, &Class::get_DataItemDef, &Class::putref_DataItemDef,    \
                  VT_DISPATCH)                                                                                        \
    DISP_PROPERTY(L"IDTMDataControl_DeviceDataDef", 0x6803000C, &Class::get_DeviceDataDef,                            \
                  &Class::putref_DeviceDataDef, VT_DISPATCH)                                                          \
    DISP_PROPERTY(L"IDtmControl_Enable", 0x6803000D, &Class::get_IDtmControl_Enable, &Class::put_IDtmControl_Enable,  \
                  VT_BOOL)                                                                                            \
    DISP_METHOD(L"IDTMDataControl_ErrorString", 0x6003000E, &Class::ErrorString, VT_BSTR)                             \
    DISP_PROPERTY(L"IDTMDataControl_Hot", 0x6803000F, &Class::get_Hot, &Class::put_Hot, VT_BOOL)                      \
    DISP_METHOD(L"IDTMDataControl_IsError", 0x60030010, &Class::IsError, VT_BOOL)                                     \
    DISP_PROPERTY(L"IDTMDataControl_Name", 0x68030011, &Class::get_IDtmControl_Name, &Class::PutDataName, VT_BSTR)    \
    DISP_METHOD(L"IDTMDataControl_Validate", 0x60030012, &Class::Validate, VT_BOOL)                                   \
    DISP_PROPERTY(L"IDTMDataControl_Value", 0x68030013, &Class::get_Value, &Class::put_Value, VT_VARIANT)             \
    DISP_PROPERTY(L"IDtmControl_Visible", 0x68030014, &Class::get_IDtmControl_Visible,                                \
                  &Class::put_IDtmControl_Visible, VT_BOOL)                                                           \
    DISP_METHOD(L"IDTMDataControl_SetDeviceValue", 0x60030015, &Class::SetDeviceValue, VT_EMPTY, VT_VARIANT)          \
    DISP_METHOD(L"IDTMDataControl_SetUserValue", 0x60030016, &Class::SetUserValue, VT_EMPTY, VT_VARIANT)              \
    DISP_PROPERTY(L"ToolTipText", 0x68030017, &Class::GetToolTipText, &Class::PutToolTipText, VT_BSTR)                \
    DISP_PROPERTY(L"IDTMEnumeration_EnumDataDef", 0x68030018, &Class::get_EnumDataDef, &Class::putref_EnumDataDef,    \
                  VT_DISPATCH)                                                                                        \
    DISP_PROPERTY_GET(L"IDTMEnumeration_HasEnumData", 0x68030019, &Class::HasEnumData, VT_BOOL)                       \
    FORWARDED_PROPERTIES(Class)                                                                                       \
    LABEL_PROPERTIES(Class)                                                                                           \
    DATA_LABEL_PROPERTIES(Class)

// The IDtmControl members of the default interface, answered by DataLabelBase.
#define DATA_LABEL_FRAME_MEMBERS()                                                                          \
    STDMETHOD(IDTMControl_Init)(IGenericDtm * genericDtm) override { return InitLabel(genericDtm); }        \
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
    STDMETHOD(put_IDtmControl_Visible)(VARIANT_BOOL visible) override { return PutVisible(visible); }
