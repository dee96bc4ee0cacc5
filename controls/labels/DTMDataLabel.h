#pragma once
// DTMDataLabel: the read-only data control that shows the enumeration text of its item's value
// (the DTM's unit labels): the text of the entry whose code equals the value, "Unknown Units" for
// a value the enumeration lacks. GenericDtm and DtmContainer are dropped.
//
// User-interface thread only.

#include "controls/DtmControlOverDefault.h"
#include "controls/labels/DataLabelBase.h"

DECLARE_CLSID(DTMDataLabel, "DB3ED53B-15BE-4774-83AD-AF8594D52983");
DECLARE_IID(_DTMDataLabel, "E75845F0-E1A9-416D-8D8E-36546974E149");
inline constexpr IID DIID___DTMDataLabel = GuidFromLiteral("C1B26287-724D-40EF-8DBD-32B468102816");

// The default interface: the common data-control members; the rest is reached by dispatch.
struct _DTMDataLabel : _DTMDataControlMembers {
protected:
    ~_DTMDataLabel() = default;
};

class DTMDataLabel
    : public wren::UserControl<DTMDataLabel, &CLSID_DTMDataLabel,
                               wren::controls::DataLabelBase<DTMDataLabel, _DTMDataLabel>, &DIID___DTMDataLabel> {
public:
    static constexpr const wchar_t* kLoggerName = L"DTMDataLabel";
    static constexpr bool KeepsReferences() { return false; }

    DTMDataLabel() : UserControl(L"DTMDataLabel") {}

    BEGIN_COM_MAP(DTMDataLabel)
        COM_INTERFACE_ENTRY(_DTMDataLabel)
        COM_INTERFACE_ENTRY2(IDispatch, _DTMDataLabel)
        DATA_CONTROL_COM_ENTRIES()
        COM_INTERFACE_ENTRY(IDTMEnumeration)
        COM_INTERFACE_ENTRY(IDTMEnumeration1)
        USER_CONTROL_COM_ENTRIES()
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(DTMDataLabel)
        DATA_LABEL_MEMBERS(DTMDataLabel, 0)
        DATA_DISPLAY_ENUM_DATA_DEF(DTMDataLabel, 62)
        DATA_DISPLAY_HAS_ENUM_DATA(DTMDataLabel, 63)
    END_DISPATCH_MAP()

    BEGIN_MSG_MAP(DTMDataLabel)
        CHAIN_MSG_MAP(UserControlMap)
    END_MSG_MAP()

    HRESULT CreateConstituents() override { return MakeLabel(); }
    void UserControl_Initialize() override;
    HRESULT UserControl_ReadProperties(wren::PropertyBag& PropBag) override { return ReadKeys(PropBag); }
    HRESULT UserControl_WriteProperties(wren::PropertyBag& PropBag) override { return WriteKeys(PropBag); }
    void UserControl_Resize() override;
    void UserControl_EnterFocus() override { RebuildTooltip(); }
    void UserControl_Terminate() override { End(); }

    // The hooks of DataLabelBase.
    HRESULT ShowValue(const VARIANT& value) override;
    HRESULT SetDeviceValueSteps(const VARIANT& value) { return PutValue(value); }
    HRESULT ReadOwnKeys(wren::PropertyBag&) { return S_OK; }
    HRESULT WriteOwnKeys(wren::PropertyBag&) { return S_OK; }
};
