#pragma once
// What the data picture button and the data picture function button share: a read-only data
// control over the inner image ImgIcon whose picture follows the value of its item. The item's
// enumeration names an image per code; a value loads the image of every entry whose code equals
// its text (the last decides), or the enumeration's default image when none does. Images are
// loaded from the business object's data folder, "\\images\\" and the file name.
//
// - The control is transparent: the image is drawn over its container's background.
// - The enable flag is only kept: a disabled picture button still reacts to clicks.
// - Value let logs its failures ("Error on IDTMDataControl_Value ...") and reports success; the
//   value is stored by then.
// - The buttons stand on DataDisplayControl (the data-control base). The class T provides
//   ParseEntry(child, entry), ApplyEntry(entry), OnImageClick(), its keys in their order and its
//   dispatch map.
//
// User-interface thread only.

#include "controls/labels/DataDisplayControl.h"
#include "platform/automation/ErrorInfo.h"
#include "platform/gdi/Picture.h"
#include "platform/gendtm/ControlInterfaces.h"
#include "platform/runtime/MissingNames.h"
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

template <class T, class Interface>
class PictureButtonBase : public DataDisplayControl<T, Interface>, public IDispatchImpl<IDTMEnumeration> {
public:
    static constexpr const wchar_t* kLoggerName = kPictureLoggerName;
    static constexpr bool kTooltipFollowsDataItem = false;
    static constexpr bool KeepsReferences() { return true; }

    wren::Image* ImageForTesting() const { return ImgIcon; }

    // What the picture stands for, after the user control's own description (its status
    // indicator): "<item>: <label of the entry its value chose>", the value and the default
    // picture shown when no entry has it, or "no image"; after a failed read "not read" and the
    // reason. The class's Describe calls it.
    void DescribePicture(wren::WindowDescription& description)
    {
        std::wstring value;
        const bool hasValue =
            this->m_value.vt != VT_NULL && this->m_value.vt != VT_EMPTY && SUCCEEDED(rt::CStr(this->m_value, &value));
        CComPtr<IPictureDisp> picture;
        if (ImgIcon != nullptr) ImgIcon->get_Picture(&picture);
        std::wstring meaning;
        for (const EnumDataPicFnBtn& entry : m_table) {
            if (!hasValue || entry.code != value) continue;
            meaning = Translated(entry.Label.empty() ? entry.name : entry.Label);
        }
        if (!picture) {
            meaning = L"no image" + (hasValue ? L" (value \"" + value + L"\")" : std::wstring()) +
                      (m_imageFault.empty() ? std::wstring() : L": " + m_imageFault);
        } else if (meaning.empty()) {
            meaning = (hasValue ? L"value \"" + value + L"\" not listed" : std::wstring(L"no value")) +
                      L", default image " + m_shownImage;
        }
        if (!m_readError.empty()) meaning = m_readError;
        const std::wstring& label = this->m_record.Label;
        const std::wstring subject = label.empty() ? this->m_name : Translated(label);
        description.text = wren::JoinDescription(
            {subject + L": " + meaning, description.text == L"image" ? std::wstring() : description.text});
    }
    const std::wstring& TooltipTextForTesting() const { return this->TooltipText(); }

    // ---- The data-control members where the picture buttons depart from the base.
    // The enable flag is only kept.
    HRESULT GetEnable(VARIANT_BOOL* enable) override
    {
        if (enable == nullptr) return E_POINTER;
        *enable = Bool(this->m_enable);
        return S_OK;
    }
    HRESULT PutEnable(VARIANT_BOOL enable) override
    {
        this->m_enable = enable != VARIANT_FALSE;
        this->Changed(L"IDtmControl_Enable");
        return S_OK;
    }
    // Visible shows or hides the image; the tooltip stays.
    HRESULT PutVisible(VARIANT_BOOL visible) override
    {
        this->m_visible = visible != VARIANT_FALSE;
        this->ApplyVisible(this->m_visible);
        this->Changed(L"IDtmControl_Visible");
        return S_OK;
    }
    // A failed read of the item (the page's read error), or none yet (not loaded, as the page binds
    // it): the picture shows the enumeration's default image, whatever value it held (the
    // template's), and tells that it was not read, until a value or another status comes (which
    // shows the picture of the value held again). An enumeration without a not-read entry (one a
    // choice list shares) still shows a not-read state so.
    HRESULT SetStatusMode(LONG mode, BSTR text) override
    {
        HRESULT hr = DataDisplayControl<T, Interface>::SetStatusMode(mode, text);
        const bool hadReadError = !m_readError.empty();
        m_readError.clear();
        if (mode != kStatusModeReadError && mode != kStatusModeNotLoaded) {
            // The picture of the value held again.
            if (hadReadError && ImgIcon != nullptr) {
                const HRESULT shown = ChoosePicture();
                Self().Refresh();
                if (SUCCEEDED(hr)) hr = shown;
            }
            return hr;
        }
        if (mode == kStatusModeNotLoaded) {
            m_readError = L"not read yet";
        } else {
            m_readError =
                L"not read; " + (text != nullptr && SysStringLen(text) != 0 ? std::wstring(text, SysStringLen(text))
                                                                            : std::wstring(L"Read Error"));
        }
        if (ImgIcon != nullptr) {
            if (m_defaultImage.empty() || FAILED(LoadImage(m_defaultImage, true))) {
                ImgIcon->putref_Picture(nullptr);
                m_shownImage.clear();
            }
            Self().Refresh();
        }
        return hr;
    }
    // A failure of the picture is logged; the value is stored by then.
    HRESULT PutValue(const VARIANT& value) override
    {
        m_readError.clear();
        ClearErrorState();
        const HRESULT hr = DataDisplayControl<T, Interface>::PutValue(value);
        if (FAILED(hr)) this->LogFailure(L"Error on IDTMDataControl_Value ", hr);
        return S_OK;
    }
    // The tooltip is built again on every read of the definition.
    HRESULT GetDataItemDef(IDispatch** node) override
    {
        this->RebuildTooltip();
        return DataDisplayControl<T, Interface>::GetDataItemDef(node);
    }
    HRESULT TakeUserValue(VARIANT* value) override { return value != nullptr ? PutValue(*value) : E_POINTER; }
    HRESULT SetDeviceValueSteps(const VARIANT& value) { return PutValue(value); }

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
            if (!Attribute(child, L"label", &entry.Label)) entry.Label.clear();
            Self().ParseEntry(child, &entry);
            m_table.push_back(std::move(entry));
        }
        return S_OK;
    }
    HRESULT HasEnumData(VARIANT_BOOL* has)
    {
        if (has == nullptr) return E_POINTER;
        *has = Bool(!m_table.empty());
        return S_OK;
    }

protected:
    const wchar_t* TooltipOwnerName() const override { return L"DtmPictureButton"; }
    const wchar_t* DeviceValueErrorText() const override
    {
        return L"Error on DataPicture Button IDTMDataControl_SetDeviceValue";
    }
    // The picture of the value, drawn again over what lies beneath the control.
    HRESULT ShowValue(const VARIANT&) override
    {
        const HRESULT hr = ChoosePicture();
        Self().Refresh();
        return hr;
    }

    // The text of a key, or the key when it has none.
    static std::wstring Translated(const std::wstring& key)
    {
        std::wstring text;
        return SUCCEEDED(GetLocalizedString(key, &text)) && !text.empty() ? text : key;
    }

    HRESULT MakeImage()
    {
        ImgIcon = Self().Controls.template Add<wren::Image>(L"ImgIcon");
        if (ImgIcon == nullptr) return Err().HResult();
        ImgIcon->Move(0, 0, 270, 270);
        ImgIcon->OnClick = [this] { Self().OnImageClick(); };
        this->m_inner = ImgIcon;
        return S_OK;
    }
    void InitialState()
    {
        this->m_active = false;
        this->m_enable = true;
        this->m_visible = true;
        this->m_name.clear();
        this->m_value = CComVariant(L"0");
        this->m_canSubscribe = true;
        this->m_access = 0;
        this->m_statusMode = 0;
        this->m_record.Label.clear();
        (void)this->PutSource(0);
        (void)this->PutDataMode(kDataModeOnlineOffline);
        Self().SetBackStyle(0);
    }
    void End()
    {
        m_enumDataDef.Release();
        this->ReleaseCommon();
    }
    // The image file of the data folder.
    HRESULT LoadImage(const std::wstring& file, bool clearFirst)
    {
        if (!this->m_dtm) return Err().Raise(kErrObjectNotSet);
        CComBSTR folder;
        HRESULT hr = this->m_dtm->GetAppDataPath(&folder);
        if (FAILED(hr)) return hr;
        const std::wstring path = wren::controls::TextOf(folder) + kImagesFolder + file;
        if (clearFirst) {
            ImgIcon->putref_Picture(nullptr);
            m_shownImage.clear();
        }
        CComPtr<IPictureDisp> picture;
        hr = OleLoadPicturePath(path.c_str(), nullptr, 0, 0, IID_IPictureDisp, reinterpret_cast<void**>(&picture));
        if (FAILED(hr)) {
            wren::RecordMissingName(L"image", file);
            // The loader's reason (a picture too large, a file missing), told with "no image".
            CComPtr<IErrorInfo> info;
            CComBSTR why;
            m_imageFault = L"images/" + file;
            if (GetErrorInfo(0, &info) == S_OK && info && SUCCEEDED(info->GetDescription(&why)) && why.Length() > 0) {
                m_imageFault += L": " + wren::controls::TextOf(why);
            }
            return hr;
        }
        ImgIcon->putref_Picture(picture);
        m_shownImage = file;
        m_imageFault.clear();
        return S_OK;
    }
    HRESULT ChoosePicture()
    {
        if (!m_tableBuilt || this->m_value.vt == VT_NULL) return S_OK;
        std::wstring text;
        HRESULT hr = rt::CStr(this->m_value, &text);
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
    // The common keys after T's leading ones, in the order both buttons read them.
    HRESULT ReadDataKeys(wren::PropertyBag& bag) { return this->ReadCommonProperties(bag, CComVariant(L"101")); }
    // The keys before IDtmControl_LaunchType's place: Active to the name.
    HRESULT WriteLeadingKeys(wren::PropertyBag& bag)
    {
        return DataDisplayControl<T, Interface>::WriteLeadingKeys(bag, this->m_enable);
    }
    // The keys after it: the value to the can-subscribe flag.
    HRESULT WriteTrailingKeys(wren::PropertyBag& bag)
    {
        return DataDisplayControl<T, Interface>::WriteTrailingKeys(bag, L"101");
    }

    // What the picture tells while its item was not read ("not read yet", "not read; " and the
    // reason of the failed read); empty once a value or another status came.
    std::wstring m_readError;
    wren::Image* ImgIcon = nullptr;
    CComPtr<IXMLDOMNode> m_enumDataDef;
    std::vector<EnumDataPicFnBtn> m_table;
    bool m_tableBuilt = false;
    std::wstring m_defaultImage;
    std::wstring m_shownImage;  // the file of the picture shown
    std::wstring m_imageFault;  // the picture that did not load, and why

private:
    T& Self() { return *static_cast<T*>(this); }
};

}  // namespace wren::controls

// The members both picture buttons' default interfaces carry: the leading ones, then the
// control's own (own of them, from slot 5 on), then the data members.
#define PICTURE_BUTTON_LEADING_MEMBERS(Class) \
    DATA_DISPLAY_LEADING_MEMBERS(Class)       \
    DATA_DISPLAY_NAME(Class, 4)
#define PICTURE_BUTTON_DATA_MEMBERS(Class, own)   \
    DATA_DISPLAY_PREVIOUS_VALUE(Class, 5 + (own)) \
    DATA_DISPLAY_MEMBERS(Class, 6 + (own))        \
    DATA_DISPLAY_ENUM_DATA_DEF(Class, 23 + (own)) \
    DATA_DISPLAY_HAS_ENUM_DATA(Class, 24 + (own))
