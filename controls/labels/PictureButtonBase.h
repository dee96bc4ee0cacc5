#pragma once
// What the data picture button and the data picture function button share: a read-only data
// control over the inner image ImgIcon whose picture follows the value of its item. The item's
// enumeration names an image per code; a value loads the image of every entry whose code equals
// its text (the last decides), or the enumeration's default image when none does. Images are
// loaded from the business object's data folder, "\\images\\" and the file name.
//
// - The enable flag is only kept: a disabled picture button still reacts to clicks.
// - Value let logs its failures ("Error on IDTMDataControl_Value ...") and reports success; the
//   value is stored by then.
// - The class T provides kButtonClass..., ParseEntry(child, entry), ApplyEntry(entry),
//   OnImageClick(), ReadOwnKeys/WriteOwnKeys, the key orders, and its dispatch map.
//
// User-interface thread only.

#include "controls/Log.h"
#include "controls/ResourceManager.h"
#include "controls/labels/ControlFrame.h"
#include "controls/labels/DataRecords.h"
#include "platform/gdi/Picture.h"
#include "platform/gendtm/ControlInterfaces.h"
#include "platform/usercontrol/ErrObject.h"
#include "platform/usercontrol/RuntimeFunctions.h"
#include "platform/usercontrol/UserControl.h"

#include <string>
#include <vector>

namespace wren::controls {

// An entry of a picture button's enumeration: EnumData and, for the function variant, the names
// of the function a click calls.
struct EnumDataPicFnBtn : EnumData {
    std::wstring FunctionName;
    std::wstring ModuleName;
};

inline constexpr wchar_t kImagesFolder[] = L"\\\\images\\\\";
inline constexpr wchar_t kPictureLoggerName[] = L"DTMDataPicture";

template <class T>
class PictureButtonBase : public IDispatchImpl<IDTMDataControl>, public IDispatchImpl<IDTMEnumeration> {
public:
    wren::Image* ImageForTesting() const { return ImgIcon; }
    const std::wstring& TooltipTextForTesting() const { return m_toolTipText; }

    // ---- IDtmControl, as the default interface's members.
    HRESULT InitPicture(IGenericDtm* genericDtm)
    {
        m_dtm = genericDtm;
        InitResourceManager(genericDtm);
        m_logger.Release();
        return GetLogger(genericDtm, kPictureLoggerName, &m_logger);
    }
    HRESULT GetGenericDtm(IGenericDtm** dtm) { return CopyObject<IGenericDtm>(m_dtm, dtm); }
    HRESULT PutGenericDtm(IGenericDtm* dtm) { return Keep(m_dtm, dtm, L"IDtmControl_GenericDtm"); }
    HRESULT GetContainer(IDtmContainerControl** container)
    {
        return CopyObject<IDtmContainerControl>(m_container, container);
    }
    HRESULT PutContainer(IDtmContainerControl* container)
    {
        return Keep(m_container, container, L"IDtmControl_DtmContainer");
    }
    HRESULT GetDataMode(LONG* dataMode) { return Out(dataMode, m_dataMode); }
    HRESULT PutDataMode(LONG dataMode) { return Keep(m_dataMode, dataMode, L"IDtmControl_DataMode"); }
    HRESULT GetName(BSTR* name) { return CopyText(m_name, name); }
    HRESULT PutName(BSTR name) { return Keep(m_name, TextOf(name), L"IDtmControl_Name"); }
    HRESULT PutDataName(BSTR name) { return Keep(m_name, TextOf(name), L"IDTMDataControl_Name"); }
    HRESULT GetEnable(VARIANT_BOOL* enable) { return Out(enable, Bool(m_enable)); }
    HRESULT PutEnable(VARIANT_BOOL enable) { return Keep(m_enable, enable != VARIANT_FALSE, L"IDtmControl_Enable"); }
    HRESULT GetVisible(VARIANT_BOOL* visible) { return Out(visible, Bool(m_visible)); }
    HRESULT PutVisible(VARIANT_BOOL visible)
    {
        ImgIcon->SetVisible(visible != VARIANT_FALSE);
        return Keep(m_visible, visible != VARIANT_FALSE, L"IDtmControl_Visible");
    }

    // ---- IDTMDataControl.
    STDMETHOD(get_Hot)(VARIANT_BOOL* hot) override { return Out(hot, VARIANT_BOOL{VARIANT_FALSE}); }
    STDMETHOD(put_Hot)(VARIANT_BOOL) override { return S_OK; }
    STDMETHOD(get_Source)(LONG* source) override { return Out(source, m_source); }
    STDMETHOD(put_Source)(LONG source) override { return Keep(m_source, source, L"IDTMDataControl_Source"); }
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
        return VariantCopy(value, &m_value);
    }
    STDMETHOD(put_Value)(VARIANT value) override
    {
        ClearErrorState();
        HRESULT hr = m_previousValue.Copy(&value);
        if (SUCCEEDED(hr)) hr = m_value.Copy(&value);
        if (SUCCEEDED(hr)) hr = ChoosePicture();
        if (FAILED(hr)) {
            LogHandledError(m_logger, L"Error on IDTMDataControl_Value ", hr);
            return S_OK;
        }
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
    STDMETHOD(put_Active)(VARIANT_BOOL active) override { return Keep(m_active, active, L"IDTMDataControl_Active"); }
    STDMETHOD(get_CanSubscribe)(VARIANT_BOOL* canSubscribe) override { return Out(canSubscribe, m_canSubscribe); }
    STDMETHOD(put_CanSubscribe)(VARIANT_BOOL canSubscribe) override
    {
        return Keep(m_canSubscribe, canSubscribe, L"IDTMDataControl_CanSubscribe");
    }
    STDMETHOD(get_DataItemDef)(IDispatch** node) override
    {
        BuildTooltip();
        return CopyObject<IDispatch>(m_dataItemDef, node);
    }
    STDMETHOD(putref_DataItemDef)(IDispatch* node) override
    {
        const HRESULT hr = DefinitionNode(node, m_dataItemDef);
        if (FAILED(hr)) return hr;
        ReadDataItem(m_dataItemDef, &m_item);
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
    STDMETHOD(SetMode)(LONG mode, BSTR) override
    {
        m_mode = mode;
        return S_OK;
    }
    STDMETHOD(Validate)(VARIANT_BOOL* valid) override { return Out(valid, VARIANT_BOOL{VARIANT_FALSE}); }
    STDMETHOD(CanWrite)(VARIANT_BOOL* canWrite) override { return Out(canWrite, VARIANT_BOOL{VARIANT_FALSE}); }
    STDMETHOD(IsError)(VARIANT_BOOL* isError) override { return Out(isError, VARIANT_BOOL{VARIANT_FALSE}); }
    STDMETHOD(ErrorString)(BSTR* text) override { return CopyText(L"", text); }
    STDMETHOD(SetUserValue)(VARIANT* value) override { return value != nullptr ? put_Value(*value) : E_POINTER; }
    STDMETHOD(SetDeviceValue)(VARIANT* value) override
    {
        const HRESULT hr = value != nullptr ? put_Value(*value) : E_POINTER;
        if (FAILED(hr)) LogHandledError(m_logger, L"Error on DataPicture Button IDTMDataControl_SetDeviceValue", hr);
        return S_OK;
    }

    // ---- IDTMEnumeration.
    STDMETHOD(get_EnumDataDef)(IDispatch** node) override { return CopyObject<IDispatch>(m_enumDataDef, node); }
    STDMETHOD(putref_EnumDataDef)(IDispatch* node) override
    {
        HRESULT hr = DefinitionNode(node, m_enumDataDef);
        if (FAILED(hr) || !m_enumDataDef) return hr;
        if (!Attribute(m_enumDataDef, L"defaultImage", &m_defaultImage)) m_defaultImage.clear();
        if (NodeName(m_enumDataDef) != L"enumeration") return S_OK;
        CComPtr<IXMLDOMNodeList> children;
        long count = 0;
        hr = m_enumDataDef->get_childNodes(&children);
        if (SUCCEEDED(hr)) hr = children->get_length(&count);
        if (FAILED(hr)) return hr;
        m_table.clear();
        m_tableBuilt = true;
        for (long i = 0; i < count; ++i) {
            CComPtr<IXMLDOMNode> child;
            hr = children->get_item(i, &child);
            if (FAILED(hr)) return hr;
            // A child without attributes (a comment) ends the parse with the entries so far.
            CComPtr<IXMLDOMNamedNodeMap> attributes;
            if (FAILED(child->get_attributes(&attributes)) || !attributes) return Err().Raise(kErrObjectNotSet);
            EnumDataPicFnBtn entry;
            std::wstring code, name;
            if (Attribute(child, L"code", &code) && Attribute(child, L"name", &name)) {
                entry.code = code;
                entry.name = name;
            }
            if (!Attribute(child, L"image", &entry.Image)) entry.Image.clear();
            Self().ParseEntry(child, &entry);
            m_table.push_back(std::move(entry));
        }
        return S_OK;
    }
    HRESULT HasEnumData(VARIANT_BOOL* has) { return Out(has, Bool(!m_table.empty())); }

    // The tooltip: the translated description over the control.
    void BuildTooltip()
    {
        if (FAILED(GetLocalizedString(m_item.Description, &m_toolTipText))) m_toolTipText = m_item.Description;
        RebuildTooltip(m_tooltip, Self().hWnd(), Self().hWnd(), m_toolTipText, true, m_logger,
                       L"Error in CreateTooltip of DtmPictureButton ");
    }

protected:
    HRESULT MakeImage()
    {
        ImgIcon = Self().Controls.template Add<wren::Image>(L"ImgIcon");
        if (ImgIcon == nullptr) return Err().HResult();
        ImgIcon->Move(0, 0, 270, 270);
        ImgIcon->OnClick = [this] { Self().OnImageClick(); };
        return S_OK;
    }
    void InitialState()
    {
        m_active = VARIANT_FALSE;
        m_enable = true;
        m_visible = true;
        m_name.clear();
        m_value = CComVariant(L"0");
        m_canSubscribe = VARIANT_TRUE;
        m_mode = 0;
        m_item.Label.clear();
        (void)put_Source(0);
        (void)PutDataMode(kDataModeOnlineOffline);
    }
    void End()
    {
        m_enumDataDef.Release();
        m_dataItemDef.Release();
        EndTooltip(m_tooltip);
        m_logger.Release();
    }
    // The image file of the data folder.
    HRESULT LoadImage(const std::wstring& file, bool clearFirst)
    {
        if (!m_dtm) return Err().Raise(kErrObjectNotSet);
        CComBSTR folder;
        HRESULT hr = m_dtm->GetAppDataPath(&folder);
        if (FAILED(hr)) return hr;
        const std::wstring path = TextOf(folder) + kImagesFolder + file;
        if (clearFirst) ImgIcon->putref_Picture(nullptr);
        CComPtr<IPictureDisp> picture;
        hr = OleLoadPicturePath(path.c_str(), nullptr, 0, 0, IID_IPictureDisp, reinterpret_cast<void**>(&picture));
        if (FAILED(hr)) return hr;
        ImgIcon->putref_Picture(picture);
        return S_OK;
    }
    HRESULT ChoosePicture()
    {
        if (!m_tableBuilt || m_value.vt == VT_NULL) return S_OK;
        std::wstring text;
        HRESULT hr = rt::CStr(m_value, &text);
        if (FAILED(hr)) return hr;
        bool matched = false;
        for (const EnumDataPicFnBtn& entry : m_table) {
            if (entry.code != text) continue;
            matched = true;
            hr = LoadImage(entry.Image, true);
            if (SUCCEEDED(hr)) hr = Self().ApplyEntry(entry);
            if (FAILED(hr)) return hr;
        }
        return matched ? S_OK : LoadImage(m_defaultImage, false);
    }
    // Reads the common keys in the order both buttons share (after T's leading ones).
    HRESULT ReadDataKeys(wren::PropertyBag& bag)
    {
        VARIANT_BOOL active = VARIANT_TRUE, enable = VARIANT_TRUE, hot = VARIANT_FALSE, visible = VARIANT_TRUE;
        VARIANT_BOOL canSubscribe = VARIANT_TRUE;
        std::wstring dataName, name;
        CComVariant value, previous;
        LONG access = kAccessReadWrite, dataMode = kDataModeOnlineOffline, source = 0;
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
        if (SUCCEEDED(hr)) hr = bag.ReadProperty(L"IDTMDataControl_Value", CComVariant(L"101"), &value);
        if (SUCCEEDED(hr)) hr = put_Value(value);
        if (SUCCEEDED(hr)) hr = bag.ReadProperty(L"IDTMDataControl_PreviousValue", CComVariant(L""), &previous);
        if (SUCCEEDED(hr)) hr = put_PreviousValue(previous);
        if (SUCCEEDED(hr)) hr = ReadLong(bag, L"IDTMDataControl_Access", kAccessReadWrite, &access);
        if (SUCCEEDED(hr)) hr = put_Access(access);
        if (SUCCEEDED(hr)) hr = ReadLong(bag, L"IDtmControl_DataMode", kDataModeOnlineOffline, &dataMode);
        if (SUCCEEDED(hr)) hr = PutDataMode(dataMode);
        if (SUCCEEDED(hr)) hr = ReadLong(bag, L"IDTMDataControl_Source", 0, &source);
        if (SUCCEEDED(hr)) hr = put_Source(source);
        if (SUCCEEDED(hr)) hr = ReadBool(bag, L"IDTMDataControl_CanSubscribe", true, &canSubscribe);
        if (SUCCEEDED(hr)) hr = put_CanSubscribe(canSubscribe);
        return hr;
    }
    // The keys before IDtmControl_LaunchType's place: Active to the name.
    HRESULT WriteLeadingKeys(wren::PropertyBag& bag)
    {
        HRESULT hr = WriteBool(bag, L"IDTMDataControl_Active", m_active, true);
        if (SUCCEEDED(hr)) hr = WriteBool(bag, L"IDtmControl_Enable", Bool(m_enable), true);
        if (SUCCEEDED(hr)) hr = WriteBool(bag, L"IDtmControl_Visible", Bool(m_visible), true);
        if (SUCCEEDED(hr)) hr = WriteText(bag, L"IDTMDataControl_Name", m_name, L"");
        return hr;
    }
    // The keys after it: the value to the can-subscribe flag.
    HRESULT WriteTrailingKeys(wren::PropertyBag& bag)
    {
        HRESULT hr = bag.WriteProperty(L"IDTMDataControl_Value", m_value, CComVariant(L"101"));
        if (SUCCEEDED(hr)) hr = bag.WriteProperty(L"IDTMDataControl_PreviousValue", m_previousValue, CComVariant(L""));
        if (SUCCEEDED(hr)) hr = WriteLong(bag, L"IDTMDataControl_Access", m_access, kAccessReadWrite);
        if (SUCCEEDED(hr)) hr = WriteLong(bag, L"IDtmControl_DataMode", m_dataMode, kDataModeOnlineOffline);
        if (SUCCEEDED(hr)) hr = WriteLong(bag, L"IDTMDataControl_Source", m_source, 0);
        if (SUCCEEDED(hr)) hr = WriteBool(bag, L"IDTMDataControl_CanSubscribe", m_canSubscribe, true);
        return hr;
    }

    wren::Image* ImgIcon = nullptr;
    std::wstring m_name;
    bool m_enable = true;
    bool m_visible = true;
    LONG m_dataMode = kDataModeOnlineOffline;
    CComVariant m_value;
    CComVariant m_previousValue;
    VARIANT_BOOL m_active = VARIANT_FALSE;
    VARIANT_BOOL m_canSubscribe = VARIANT_TRUE;
    LONG m_source = 0;
    LONG m_access = 0;
    LONG m_mode = 0;
    CComPtr<IXMLDOMNode> m_dataItemDef;
    CComPtr<IXMLDOMNode> m_deviceDataDef;
    CComPtr<IXMLDOMNode> m_enumDataDef;
    DeviceDataItem m_item;
    std::vector<EnumDataPicFnBtn> m_table;
    bool m_tableBuilt = false;
    std::wstring m_defaultImage;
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
    template <class V, class W>
    HRESULT Keep(V& field, W&& value, const wchar_t* key)
    {
        field = std::forward<W>(value);
        Self().PropertyChanged(key);
        return S_OK;
    }
};

}  // namespace wren::controls

// The dispatch members both picture buttons carry after their own leading ones.
#define PICTURE_BUTTON_MEMBERS(Class)                                                                                 \
    DISP_PROPERTY(L"IDtmControl_DtmContainer", 0x68030000, &Class::get_IDtmControl_DtmContainer,                      \
                  &Class::put_IDtmControl_DtmContainer, VT_DISPATCH)                                                  \
    DISP_PROPERTY(L"IDtmControl_GenericDtm", 0x68030001, &Class::get_IDtmControl_GenericDtm,                          \
                  &Class::put_IDtmControl_GenericDtm, VT_DISPATCH)                                                    \
    DISP_PROPERTY(L"IDtmControl_DataMode", 0x68030002, &Class::get_IDtmControl_DataMode,                              \
                  &Class::put_IDtmControl_DataMode, VT_I4)                                                            \
    DISP_METHOD(L"IDTMControl_Init", 0x60030003, &Class::IDTMControl_Init, VT_EMPTY, VT_DISPATCH)                     \
    DISP_PROPERTY(L"IDtmControl_Name", 0x68030004, &Class::get_IDtmControl_Name, &Class::put_IDtmControl_Name,        \
                  VT_BSTR)                                                                                            \
    DISP_PROPERTY(L"IDTMDataControl_PreviousValue", 0x68030010, &Class::get_PreviousValue, &Class::put_PreviousValue, \
                  VT_VARIANT)                                                                                         \
    DISP_PROPERTY(L"IDTMDataControl_Source", 0x68030011, &Class::get_Source, &Class::put_Source, VT_I4)               \
    DISP_PROPERTY(L"IDTMDataControl_Access", 0x68030012, &Class::get_Access, &Class::put_Access, VT_I4)               \
    DISP_PROPERTY(L"IDTMDataControl_Active", 0x68030013, &Class::get_Active, &Class::put_Active, VT_BOOL)             \
    DISP_PROPERTY(L"IDTMDataControl_CanSubscribe", 0x68030014, &Class::get_CanSubscribe, &Class::put_CanSubscribe,    \
                  VT_BOOL)                                                                                            \
    DISP_METHOD(L"IDTMDataControl_CanWrite", 0x60030015, &Class::CanWrite, VT_BOOL)                                   \
    DISP_PROPERTY(L"IDTMDataControl_DataItemDef", 0x68030016, &Class::get_DataItemDef, &Class::putref_DataItemDef,    \
                  VT_DISPATCH)                                                                                        \
    DISP_PROPERTY(L"IDTMDataControl_DeviceDataDef", 0x68030017, &Class::get_DeviceDataDef,                            \
                  &Class::putref_DeviceDataDef, VT_DISPATCH)                                                          \
    DISP_PROPERTY(L"IDtmControl_Enable", 0x68030018, &Class::get_IDtmControl_Enable, &Class::put_IDtmControl_Enable,  \
                  VT_BOOL)                                                                                            \
    DISP_METHOD(L"IDTMDataControl_ErrorString", 0x60030019, &Class::ErrorString, VT_BSTR)                             \
    DISP_PROPERTY(L"IDTMDataControl_Hot", 0x6803001A, &Class::get_Hot, &Class::put_Hot, VT_BOOL)                      \
    DISP_METHOD(L"IDTMDataControl_IsError", 0x6003001B, &Class::IsError, VT_BOOL)                                     \
    DISP_PROPERTY(L"IDTMDataControl_Name", 0x6803001C, &Class::get_IDtmControl_Name, &Class::PutDataName, VT_BSTR)    \
    DISP_METHOD(L"IDTMDataControl_Validate", 0x6003001D, &Class::Validate, VT_BOOL)                                   \
    DISP_PROPERTY(L"IDTMDataControl_Value", 0x6803001E, &Class::get_Value, &Class::put_Value, VT_VARIANT)             \
    DISP_PROPERTY(L"IDtmControl_Visible", 0x6803001F, &Class::get_IDtmControl_Visible,                                \
                  &Class::put_IDtmControl_Visible, VT_BOOL)                                                           \
    DISP_METHOD(L"IDTMDataControl_SetDeviceValue", 0x60030020, &Class::SetDeviceValue, VT_EMPTY, VT_VARIANT)          \
    DISP_METHOD(L"IDTMDataControl_SetUserValue", 0x60030021, &Class::SetUserValue, VT_EMPTY, VT_VARIANT)              \
    DISP_PROPERTY(L"IDTMEnumeration_EnumDataDef", 0x68030022, &Class::get_EnumDataDef, &Class::putref_EnumDataDef,    \
                  VT_DISPATCH)                                                                                        \
    DISP_PROPERTY_GET(L"IDTMEnumeration_HasEnumData", 0x68030023, &Class::HasEnumData, VT_BOOL)

// The IDtmControl members of the default interface, answered by PictureButtonBase.
#define PICTURE_BUTTON_FRAME_MEMBERS()                                                                      \
    STDMETHOD(IDTMControl_Init)(IGenericDtm * genericDtm) override { return InitPicture(genericDtm); }      \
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
