#pragma once
// What the read-only data controls of this folder (the data labels and the picture buttons) share
// over the data-control base (controls/data/DataControl.h): they show a value and never take one
// from the user, so they depart from the base where an editing control differs.
//
// - Hot is never set (its put is ignored, its get False); SetUserValue is the control's own.
// - DataItemDef and DeviceDataDef refuse an object that is no XML DOM node (type mismatch) and tell
//   the container under their keys; the data item's record is read, its failures not reported.
// - The tooltip shows the item's translated description over the control's own window, whether
//   the control is visible or not.
// - Value get empties the previous value first.
// - SetDeviceValue runs T::SetDeviceValueSteps and logs a failure (DeviceValueErrorText(), the
//   number, " ,Description = ", the description) and succeeds.
// - GenericDtm and DtmContainer: a control whose T::KeepsReferences() is true keeps both and tells
//   the container; the others drop both and give back null.
// - The persisted keys: read through the base's ReadCommonProperties; written by WriteLeadingKeys
//   (Active to IDTMDataControl_Name) and WriteTrailingKeys (Value to CanSubscribe), so that a
//   control may write its own keys between them. IDTMDataControl_Hot and IDtmControl_Name are
//   never written (Hot is always False, the name is its own default).
//
// T provides kLoggerName, KeepsReferences(), ShowValue(value) (the base's hook),
// SetDeviceValueSteps(value), and the enable behaviour of its inner control.
//
// User-interface thread only.

#include "controls/Log.h"
#include "controls/ResourceManager.h"
#include "controls/data/DataControl.h"
#include "controls/labels/ControlFrame.h"
#include "controls/labels/DataRecords.h"

#include <vector>

namespace wren::controls {

template <class T, class Interface>
class DataDisplayControl : public DataControlMembers<T, Interface> {
    using Core = DataControlCore;

public:
    HRESULT GetGenericDtm(IGenericDtm** genericDtm) override
    {
        return CopyObject<IGenericDtm>(T::KeepsReferences() ? this->m_dtm.p : nullptr, genericDtm);
    }
    HRESULT PutGenericDtm(IGenericDtm* genericDtm) override
    {
        if (!T::KeepsReferences()) return S_OK;
        this->m_dtm = genericDtm;
        this->Changed(L"IDtmControl_GenericDtm");
        return S_OK;
    }
    HRESULT GetContainer(IDtmContainerControl** container) override
    {
        return CopyObject<IDtmContainerControl>(T::KeepsReferences() ? this->m_container.p : nullptr, container);
    }
    HRESULT PutContainer(IDtmContainerControl* container) override
    {
        return T::KeepsReferences() ? Core::PutContainer(container) : S_OK;
    }
    HRESULT PutHot(VARIANT_BOOL) override { return S_OK; }
    HRESULT PutDataItemDef(IDispatch* node) override
    {
        CComPtr<IXMLDOMNode> checked;
        const HRESULT hr = DefinitionNode(node, checked);
        if (FAILED(hr)) return hr;
        this->m_dataItemNode = checked;
        ReadDataItem(checked, &this->m_record);
        if (T::kTooltipFollowsDataItem) this->RebuildTooltip();
        this->Changed(L"IDTMDataControl_DataItemDef");
        return S_OK;
    }
    HRESULT PutDeviceDataDef(IDispatch* node) override
    {
        CComPtr<IXMLDOMNode> checked;
        HRESULT hr = DefinitionNode(node, checked);
        if (SUCCEEDED(hr)) hr = Core::PutDeviceDataDef(node);
        if (FAILED(hr)) return hr;
        this->Changed(L"IDTMDataControl_DeviceDataDef");
        return S_OK;
    }
    HRESULT TakeDeviceValue(VARIANT* value) override
    {
        ClearErrorState();
        const HRESULT hr = value != nullptr ? Self().SetDeviceValueSteps(*value) : E_POINTER;
        if (FAILED(hr)) this->LogFailure(this->DeviceValueErrorText(), hr);
        return S_OK;
    }

protected:
    const wchar_t* LoggerName() const override { return T::kLoggerName; }
    HRESULT ReadValueBack() override
    {
        this->m_previousValue.Clear();
        return S_OK;
    }
    std::wstring TooltipSource() const override { return this->m_record.Description; }
    std::vector<HWND> TooltipWindows() override { return {this->Host().hWnd()}; }
    bool TooltipNeedsVisible() const override { return false; }

    // The keys from IDTMDataControl_Active to IDTMDataControl_Name; enable: the flag as written.
    [[nodiscard]] HRESULT WriteLeadingKeys(wren::PropertyBag& bag, bool enable)
    {
        HRESULT hr = WriteBool(bag, L"IDTMDataControl_Active", Bool(this->m_active), true);
        if (SUCCEEDED(hr)) hr = WriteBool(bag, L"IDtmControl_Enable", Bool(enable), true);
        if (SUCCEEDED(hr)) hr = WriteBool(bag, L"IDtmControl_Visible", Bool(this->m_visible), true);
        if (SUCCEEDED(hr)) hr = WriteText(bag, L"IDTMDataControl_Name", this->m_name, L"");
        return hr;
    }
    // The keys from IDTMDataControl_Value to IDTMDataControl_CanSubscribe.
    [[nodiscard]] HRESULT WriteTrailingKeys(wren::PropertyBag& bag, const wchar_t* valueDefault)
    {
        HRESULT hr = bag.WriteProperty(L"IDTMDataControl_Value", this->m_value, CComVariant(valueDefault));
        if (SUCCEEDED(hr)) {
            hr = bag.WriteProperty(L"IDTMDataControl_PreviousValue", this->m_previousValue, CComVariant(L""));
        }
        if (SUCCEEDED(hr)) hr = WriteLong(bag, L"IDTMDataControl_Access", this->m_access, kAccessReadWrite);
        if (SUCCEEDED(hr)) hr = WriteLong(bag, L"IDtmControl_DataMode", this->m_dataMode, kDataModeOnlineOffline);
        if (SUCCEEDED(hr)) hr = WriteLong(bag, L"IDTMDataControl_Source", this->m_source, 0);
        if (SUCCEEDED(hr)) hr = WriteBool(bag, L"IDTMDataControl_CanSubscribe", Bool(this->m_canSubscribe), true);
        return hr;
    }

private:
    T& Self() { return static_cast<T&>(*this); }
};

}  // namespace wren::controls

// The first members of every data label's and picture button's default interface.
#define DATA_DISPLAY_LEADING_MEMBERS(Class)                                                                         \
    DISP_PROPERTY(L"IDtmControl_DtmContainer", ::wren::controls::PropertySlot(0),                                   \
                  &Class::get_IDtmControl_DtmContainer, &Class::put_IDtmControl_DtmContainer, VT_DISPATCH)          \
    DISP_PROPERTY(L"IDtmControl_GenericDtm", ::wren::controls::PropertySlot(1), &Class::get_IDtmControl_GenericDtm, \
                  &Class::put_IDtmControl_GenericDtm, VT_DISPATCH)                                                  \
    DISP_PROPERTY(L"IDtmControl_DataMode", ::wren::controls::PropertySlot(2), &Class::get_IDtmControl_DataMode,     \
                  &Class::put_IDtmControl_DataMode, VT_I4)                                                          \
    DISP_METHOD(L"IDTMControl_Init", ::wren::controls::MethodSlot(3), &Class::IDTMControl_Init, VT_EMPTY, VT_DISPATCH)

#define DATA_DISPLAY_NAME(Class, slot)                                                                     \
    DISP_PROPERTY(L"IDtmControl_Name", ::wren::controls::PropertySlot(slot), &Class::get_IDtmControl_Name, \
                  &Class::put_IDtmControl_Name, VT_BSTR)
#define DATA_DISPLAY_PREVIOUS_VALUE(Class, slot)                                          \
    DISP_PROPERTY(L"IDTMDataControl_PreviousValue", ::wren::controls::PropertySlot(slot), \
                  &Class::get_IDTMDataControl_PreviousValue, &Class::put_IDTMDataControl_PreviousValue, VT_VARIANT)

// The members from IDTMDataControl_Source to IDTMDataControl_SetUserValue, from slot first on.
#define DATA_DISPLAY_MEMBERS(Class, first)                                                                            \
    DISP_PROPERTY(L"IDTMDataControl_Source", ::wren::controls::PropertySlot((first) + 0),                             \
                  &Class::get_IDTMDataControl_Source, &Class::put_IDTMDataControl_Source, VT_I4)                      \
    DISP_PROPERTY(L"IDTMDataControl_Access", ::wren::controls::PropertySlot((first) + 1),                             \
                  &Class::get_IDTMDataControl_Access, &Class::put_IDTMDataControl_Access, VT_I4)                      \
    DISP_PROPERTY(L"IDTMDataControl_Active", ::wren::controls::PropertySlot((first) + 2),                             \
                  &Class::get_IDTMDataControl_Active, &Class::put_IDTMDataControl_Active, VT_BOOL)                    \
    DISP_PROPERTY(L"IDTMDataControl_CanSubscribe", ::wren::controls::PropertySlot((first) + 3),                       \
                  &Class::get_IDTMDataControl_CanSubscribe, &Class::put_IDTMDataControl_CanSubscribe, VT_BOOL)        \
    DISP_METHOD(L"IDTMDataControl_CanWrite", ::wren::controls::MethodSlot((first) + 4),                               \
                &Class::IDTMDataControl_CanWrite, VT_BOOL)                                                            \
    DISP_PROPERTY(L"IDTMDataControl_DataItemDef", ::wren::controls::PropertySlot((first) + 5),                        \
                  &Class::get_IDTMDataControl_DataItemDef, &Class::putref_IDTMDataControl_DataItemDef, VT_DISPATCH)   \
    DISP_PROPERTY(L"IDTMDataControl_DeviceDataDef", ::wren::controls::PropertySlot((first) + 6),                      \
                  &Class::get_IDTMDataControl_DeviceDataDef, &Class::putref_IDTMDataControl_DeviceDataDef,            \
                  VT_DISPATCH)                                                                                        \
    DISP_PROPERTY(L"IDtmControl_Enable", ::wren::controls::PropertySlot((first) + 7), &Class::get_IDtmControl_Enable, \
                  &Class::put_IDtmControl_Enable, VT_BOOL)                                                            \
    DISP_METHOD(L"IDTMDataControl_ErrorString", ::wren::controls::MethodSlot((first) + 8),                            \
                &Class::IDTMDataControl_ErrorString, VT_BSTR)                                                         \
    DISP_PROPERTY(L"IDTMDataControl_Hot", ::wren::controls::PropertySlot((first) + 9),                                \
                  &Class::get_IDTMDataControl_Hot, &Class::put_IDTMDataControl_Hot, VT_BOOL)                          \
    DISP_METHOD(L"IDTMDataControl_IsError", ::wren::controls::MethodSlot((first) + 10),                               \
                &Class::IDTMDataControl_IsError, VT_BOOL)                                                             \
    DISP_PROPERTY(L"IDTMDataControl_Name", ::wren::controls::PropertySlot((first) + 11),                              \
                  &Class::get_IDTMDataControl_Name, &Class::put_IDTMDataControl_Name, VT_BSTR)                        \
    DISP_METHOD(L"IDTMDataControl_Validate", ::wren::controls::MethodSlot((first) + 12),                              \
                &Class::IDTMDataControl_Validate, VT_BOOL)                                                            \
    DISP_PROPERTY(L"IDTMDataControl_Value", ::wren::controls::PropertySlot((first) + 13),                             \
                  &Class::get_IDTMDataControl_Value, &Class::put_IDTMDataControl_Value, VT_VARIANT)                   \
    DISP_PROPERTY(L"IDtmControl_Visible", ::wren::controls::PropertySlot((first) + 14),                               \
                  &Class::get_IDtmControl_Visible, &Class::put_IDtmControl_Visible, VT_BOOL)                          \
    DISP_METHOD(L"IDTMDataControl_SetDeviceValue", ::wren::controls::MethodSlot((first) + 15),                        \
                &Class::SetDeviceValueByValue, VT_EMPTY, VT_VARIANT)                                                  \
    DISP_METHOD(L"IDTMDataControl_SetUserValue", ::wren::controls::MethodSlot((first) + 16),                          \
                &Class::SetUserValueByValue, VT_EMPTY, VT_VARIANT)

#define DATA_DISPLAY_ENUM_DATA_DEF(Class, slot)                                                                  \
    DISP_PROPERTY(L"IDTMEnumeration_EnumDataDef", ::wren::controls::PropertySlot(slot), &Class::get_EnumDataDef, \
                  &Class::putref_EnumDataDef, VT_DISPATCH)
#define DATA_DISPLAY_HAS_ENUM_DATA(Class, slot)                                                                  \
    DISP_PROPERTY_GET(L"IDTMEnumeration_HasEnumData", ::wren::controls::PropertySlot(slot), &Class::HasEnumData, \
                      VT_BOOL)
