#pragma once
// DataTypeController: converts a value to the type a data item's definition names, and an access
// name to its AccessType.
//
// - MatchType: the type name, lower-cased, picks the result: "int16" VT_I2, "int32" VT_I4, "float"
//   VT_R8, "bool"/"boolean" VT_BOOL, "byte" VT_UI1; "string", an empty or absent name and every
//   other name give the value's text. Conversions are those of the user's locale
//   (VariantChangeTypeEx); a failed one (DISP_E_TYPEMISMATCH, DISP_E_OVERFLOW) is the call's
//   failure. DataType plays no part in it.
// - DataType is stored and given back, except that a stored number 1 reads back as "String".
// - GetAccessType: "Read" 0, "Write" 1, "ReadWrite" 2, compared exactly; any other text 0.
//
// User-interface thread only.

#include "controls/DTMControlsWrenR1.h"
#include "controls/text/TextLibrary.h"
#include "platform/automation/ComVariant.h"
#include "platform/automation/DispatchMap.h"
#include "platform/com/ComObject.h"

#include <string_view>

class DataTypeController : public CComObjectRootEx<CComSingleThreadModel>,
                           public IDispatchImpl<_DataTypeController>,
                           public CComCoClass<DataTypeController, &CLSID_DataTypeController> {
public:
    BEGIN_COM_MAP(DataTypeController)
        COM_INTERFACE_ENTRY(_DataTypeController)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(DataTypeController)
        DISP_PROPERTY(L"DataType", DISPID_DataTypeController_DataType, &DataTypeController::get_DataType,
                      &DataTypeController::put_DataType, VT_VARIANT)
        DISP_METHOD(L"MatchType", DISPID_DataTypeController_MatchType, &DataTypeController::MatchTypeLate, VT_VARIANT,
                    VT_VARIANT, VT_VARIANT)
        DISP_METHOD(L"GetAccessType", DISPID_DataTypeController_GetAccessType, &DataTypeController::GetAccessTypeLate,
                    VT_I4, VT_BSTR)
    END_DISPATCH_MAP()

    // The conversion itself, for the library's own callers.
    [[nodiscard]] static HRESULT Convert(const VARIANT& value, std::wstring_view typeName, VARIANT* result);
    static AccessType AccessTypeOf(std::wstring_view name);

    // _DataTypeController
    STDMETHOD(get_DataType)(VARIANT* dataType) override;
    STDMETHOD(put_DataType)(VARIANT dataType) override;
    STDMETHOD(MatchType)(VARIANT* newValue, BSTR* strType, VARIANT* result) override;
    STDMETHOD(GetAccessType)(BSTR* strAccessType, LONG* result) override;

protected:
    DataTypeController() = default;
    ~DataTypeController() = default;

private:
    // Late-bound forms: the type name may be missing (VT_ERROR) or empty.
    HRESULT MatchTypeLate(VARIANT newValue, VARIANT strType, VARIANT* result);
    HRESULT GetAccessTypeLate(BSTR strAccessType, LONG* result);

    CComVariant m_dataType;
};
