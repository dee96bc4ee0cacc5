#pragma once
// Test stand-ins for the controls of the control library, for tests of the pages that bind them.
// One windowed ActiveX class, TestDtmControl, answers for seven kinds of control, each with a
// ProgID and a CLSID of its own:
//
//   ProgID                   interfaces beside IDtmControl
//   "WrenTest.Label"         -
//   "WrenTest.DataControl"   IDTMDataControl
//   "WrenTest.EnumControl"   IDTMDataControl, IDTMEnumeration
//   "WrenTest.TextBox"       IDTMDataControl, IDTMControlFormatter
//   "WrenTest.Gauge"         IDTMDataControl, IDTMEnumeration, IDtmDataSubscriptionControl,
//                            IDtmDataSubscriptionControlRange
//   "WrenTest.Trend"         IDtmTrendControl
//   "WrenTest.WaveForm"      IDtmWaveFormControl
//
// Placed in dialog templates, a control reads its persisted properties in the control library's
// stream form (platform/persist/ControlPropertyStream.h): "name", "datamode", "source",
// "active", "cansubscribe" and "subscriptionitems" (item names joined by ","); other keys are
// ignored. Every call through the interfaces is recorded ("IDTMDataControl::SetMode" with its
// arguments as text); HRESULTs can be forced per method through the recorder.
//
// A control shows its name, value and status: the status mode colours it (hot yellow, write
// error red, read error orange with its text, dynamic value blue, not loaded grey with
// "DataNot Loaded"). Typed characters (WM_CHAR) edit its value as a user would: the value becomes
// the text typed so far (backspace takes one away, Delete empties it), the control turns hot and
// tells its container (IDtmContainerControl::UserValueChanged); while hot it ignores
// SetDeviceValue.
//
// TestDtmControlClasses registers the seven classes in the process and their ProgIDs in the
// registry. User-interface thread only.

#include "platform/atl/AtlCtl.h"
#include "platform/automation/ComBstr.h"
#include "platform/automation/ComVariant.h"
#include "platform/gendtm/ChartInterfaces.h"
#include "platform/gendtm/ContainerControl.h"
#include "platform/gendtm/ControlInterfaces.h"
#include "platform/gendtm/GenericDtm.h"
#include "platform/persist/Persist.h"
#include "testsupport/CallRecorder.h"

#include <string>
#include <vector>

namespace wren::test {

enum class TestControlKind { Label, Data, Enumeration, TextBox, Gauge, Trend, WaveForm };

struct TestControlClass {
    TestControlKind kind;
    const wchar_t* progId;
    CLSID clsid;
};
// The seven classes, in the order of TestControlKind.
const std::vector<TestControlClass>& TestControlClassTable();

class TestDtmControl : public CComObjectRootEx<CComSingleThreadModel>,
                       public CComControl<TestDtmControl>,
                       public IDispatchImpl<IDtmControl>,
                       public IDispatchImpl<IDTMDataControl>,
                       public IDispatchImpl<IDTMEnumeration>,
                       public IDispatchImpl<IDTMControlFormatter>,
                       public IDispatchImpl<IDtmDataSubscriptionControl>,
                       public IDispatchImpl<IDtmDataSubscriptionControlRange>,
                       public IDispatchImpl<IDtmTrendControl>,
                       public IDispatchImpl<IDtmWaveFormControl>,
                       public IOleObjectImpl<TestDtmControl>,
                       public IOleInPlaceObjectWindowlessImpl<TestDtmControl>,
                       public IOleInPlaceActiveObjectImpl<TestDtmControl>,
                       public IOleControlImpl<TestDtmControl>,
                       public IViewObjectExImpl<TestDtmControl>,
                       public IPersistStreamInit {
public:
    DECLARE_OLEMISC_STATUS(OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
                           OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST)

    BEGIN_COM_MAP(TestDtmControl)
        COM_INTERFACE_ENTRY(IDtmControl)
        COM_INTERFACE_ENTRY2(IDispatch, IDtmControl)
        COM_INTERFACE_ENTRY(IDTMDataControl)
        COM_INTERFACE_ENTRY(IDTMEnumeration)
        COM_INTERFACE_ENTRY(IDTMControlFormatter)
        COM_INTERFACE_ENTRY(IDtmDataSubscriptionControl)
        COM_INTERFACE_ENTRY(IDtmDataSubscriptionControlRange)
        COM_INTERFACE_ENTRY(IDtmTrendControl)
        COM_INTERFACE_ENTRY(IDtmWaveFormControl)
        COM_INTERFACE_ENTRY(IOleObject)
        COM_INTERFACE_ENTRY(IOleInPlaceObjectWindowless)
        COM_INTERFACE_ENTRY(IOleInPlaceObject)
        COM_INTERFACE_ENTRY(IOleInPlaceActiveObject)
        COM_INTERFACE_ENTRY(IOleControl)
        COM_INTERFACE_ENTRY(IViewObjectEx)
        COM_INTERFACE_ENTRY(IViewObject2)
        COM_INTERFACE_ENTRY(IViewObject)
        COM_INTERFACE_ENTRY(IPersistStreamInit)
        COM_INTERFACE_ENTRY_IID(IID_IPersist, IPersistStreamInit)
    END_COM_MAP()
    // Whether the control of its kind answers to iid (the class factory's objects ask).
    bool AnswersTo(REFIID iid) const;

    BEGIN_MSG_MAP(TestDtmControl)
        MESSAGE_HANDLER(WM_CHAR, OnChar)
        MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
        CHAIN_MSG_MAP(CComControl<TestDtmControl>)
    END_MSG_MAP()

    explicit TestDtmControl(TestControlKind kind = TestControlKind::Data);
    ~TestDtmControl() override;
    static const CLSID& GetObjectCLSID();

    // The live controls of the process, in creation order; the one of that name, or null.
    static std::vector<TestDtmControl*> LiveControls();
    static TestDtmControl* Find(const std::wstring& name, std::size_t index = 0);

    TestControlKind Kind() const { return m_kind; }
    CallRecorder& Recorder() { return m_recorder; }
    // The last calls' arguments: the status mode and its text, the value shown, the labels.
    LONG Mode() const { return m_mode; }
    const std::wstring& ModeText() const { return m_modeText; }
    const CComVariant& Value() const { return m_value; }
    bool IsHot() const { return m_hot; }
    bool IsEnabled() const { return m_enabled; }
    bool IsVisibleFlag() const { return m_visible; }
    const std::wstring& EditFormat() const { return m_editFormat; }
    IDispatch* DataItemDef() const { return m_dataItemDef; }
    IDispatch* EnumDataDef() const { return m_enumDataDef; }
    IDispatch* TrendDataDef() const { return m_trendDataDef; }
    IDispatch* GaugeDataDef() const { return m_gaugeDataDef; }
    // Test set-up: properties as a template would persist them, and a user's edit.
    void SetName(const std::wstring& name) { m_name = name; }
    void SetSubscriptionItems(std::vector<std::wstring> items) { m_subscriptionItems = std::move(items); }
    void TypeText(const std::wstring& text);

    HRESULT OnDraw(ATL_DRAWINFO& di);
    LRESULT OnChar(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& handled);

    // IDtmControl
    STDMETHOD(Init)(IGenericDtm* genericDtm) override;
    STDMETHOD(get_GenericDtm)(IGenericDtm** genericDtm) override;
    STDMETHOD(put_GenericDtm)(IGenericDtm* genericDtm) override;
    STDMETHOD(get_DtmContainer)(IDtmContainerControl** container) override;
    STDMETHOD(put_DtmContainer)(IDtmContainerControl* container) override;
    STDMETHOD(get_DataMode)(LONG* dataMode) override;
    STDMETHOD(put_DataMode)(LONG dataMode) override;
    STDMETHOD(get_Name)(BSTR* name) override;
    STDMETHOD(put_Name)(BSTR name) override;
    STDMETHOD(get_Enable)(VARIANT_BOOL* enable) override;
    STDMETHOD(put_Enable)(VARIANT_BOOL enable) override;
    STDMETHOD(get_Visible)(VARIANT_BOOL* visible) override;
    STDMETHOD(put_Visible)(VARIANT_BOOL visible) override;
    // IDTMDataControl
    STDMETHOD(get_Hot)(VARIANT_BOOL* hot) override;
    STDMETHOD(put_Hot)(VARIANT_BOOL hot) override;
    STDMETHOD(get_Source)(LONG* source) override;
    STDMETHOD(put_Source)(LONG source) override;
    STDMETHOD(get_Access)(LONG* access) override;
    STDMETHOD(put_Access)(LONG access) override;
    STDMETHOD(get_Value)(VARIANT* value) override;
    STDMETHOD(put_Value)(VARIANT value) override;
    STDMETHOD(get_PreviousValue)(VARIANT* value) override;
    STDMETHOD(put_PreviousValue)(VARIANT value) override;
    STDMETHOD(get_Active)(VARIANT_BOOL* active) override;
    STDMETHOD(put_Active)(VARIANT_BOOL active) override;
    STDMETHOD(get_CanSubscribe)(VARIANT_BOOL* canSubscribe) override;
    STDMETHOD(put_CanSubscribe)(VARIANT_BOOL canSubscribe) override;
    STDMETHOD(get_DataItemDef)(IDispatch** node) override;
    STDMETHOD(putref_DataItemDef)(IDispatch* node) override;
    STDMETHOD(get_DeviceDataDef)(IDispatch** node) override;
    STDMETHOD(putref_DeviceDataDef)(IDispatch* node) override;
    STDMETHOD(SetMode)(LONG mode, BSTR text) override;
    STDMETHOD(Validate)(VARIANT_BOOL* valid) override;
    STDMETHOD(CanWrite)(VARIANT_BOOL* canWrite) override;
    STDMETHOD(IsError)(VARIANT_BOOL* isError) override;
    STDMETHOD(ErrorString)(BSTR* text) override;
    STDMETHOD(SetUserValue)(VARIANT* value) override;
    STDMETHOD(SetDeviceValue)(VARIANT* value) override;
    // IDTMEnumeration
    STDMETHOD(get_EnumDataDef)(IDispatch** node) override;
    STDMETHOD(putref_EnumDataDef)(IDispatch* node) override;
    // IDTMControlFormatter
    STDMETHOD(get_EditFormat)(BSTR* format) override;
    STDMETHOD(put_EditFormat)(BSTR format) override;
    // IDtmDataSubscriptionControl
    STDMETHOD(get_SubscriptionItems)(SAFEARRAY** items) override;
    STDMETHOD(put_SubscriptionItems)(SAFEARRAY* items) override;
    STDMETHOD(UpdateSubscriptionValues)(BSTR name, VARIANT value) override;
    // IDtmDataSubscriptionControlRange
    STDMETHOD(get_GaugeDataDef)(IDispatch** node) override;
    STDMETHOD(putref_GaugeDataDef)(IDispatch* node) override;
    // IDtmTrendControl
    STDMETHOD(get_TrendDataDef)(IDispatch** node) override;
    STDMETHOD(putref_TrendDataDef)(IDispatch* node) override;
    STDMETHOD(get_ItemValue)(VARIANT* value) override;
    STDMETHOD(put_ItemValue)(VARIANT value) override;
    STDMETHOD(get_RangeHighValue)(VARIANT* value) override;
    STDMETHOD(put_RangeHighValue)(VARIANT value) override;
    STDMETHOD(get_RangeLowValue)(VARIANT* value) override;
    STDMETHOD(put_RangeLowValue)(VARIANT value) override;
    STDMETHOD(get_AlertHighValue)(VARIANT* value) override;
    STDMETHOD(put_AlertHighValue)(VARIANT value) override;
    STDMETHOD(get_AlertLowValue)(VARIANT* value) override;
    STDMETHOD(put_AlertLowValue)(VARIANT value) override;
    STDMETHOD(get_LimitHighValue)(VARIANT* value) override;
    STDMETHOD(put_LimitHighValue)(VARIANT value) override;
    STDMETHOD(get_LimitLowValue)(VARIANT* value) override;
    STDMETHOD(put_LimitLowValue)(VARIANT value) override;
    STDMETHOD(get_XLabel)(BSTR* label) override;
    STDMETHOD(put_XLabel)(BSTR label) override;
    STDMETHOD(get_YLabel)(BSTR* label) override;
    STDMETHOD(put_YLabel)(BSTR label) override;
    // IDtmWaveFormControl (XLabel, YLabel and TrendDataDef are shared with the trend)
    STDMETHOD(put_SetXUnit)(VARIANT unit) override;
    STDMETHOD(put_SetYUnit)(VARIANT unit) override;
    STDMETHOD(put_SetXUpperValue)(VARIANT value) override;
    STDMETHOD(put_SetXLowerValue)(VARIANT value) override;
    STDMETHOD(put_SetXAxisValues)(SAFEARRAY** values) override;
    STDMETHOD(put_SetYAxisValues)(SAFEARRAY** values) override;
    STDMETHOD(DrawChart)() override;
    STDMETHOD(get_title)(BSTR* title) override;
    STDMETHOD(put_title)(BSTR title) override;
    // IPersistStreamInit
    STDMETHOD(GetClassID)(CLSID* clsid) override;
    STDMETHOD(IsDirty)() override { return S_FALSE; }
    STDMETHOD(Load)(IStream* stream) override;
    STDMETHOD(Save)(IStream*, BOOL) override { return E_NOTIMPL; }
    STDMETHOD(GetSizeMax)(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    STDMETHOD(InitNew)() override { return S_OK; }

private:
    // Records the call and answers the HRESULT the recorder holds for it, else usual.
    HRESULT Call(const wchar_t* method, std::vector<std::wstring> args = {}, HRESULT usual = S_OK);
    HRESULT PutValue(const wchar_t* method, CComVariant& member, const VARIANT& value);
    HRESULT GetValue(const wchar_t* method, const CComVariant& member, VARIANT* value);
    void Redraw();

    TestControlKind m_kind;
    CallRecorder m_recorder;
    CComPtr<IGenericDtm> m_genericDtm;
    CComPtr<IDtmContainerControl> m_container;
    LONG m_dataMode = kDataModeOnlineOffline;
    std::wstring m_name;
    bool m_enabled = true;
    bool m_visible = true;
    bool m_hot = false;
    LONG m_source = 0;
    LONG m_access = kAccessReadWrite;
    CComVariant m_value;
    CComVariant m_previousValue;
    bool m_active = true;
    bool m_canSubscribe = true;
    CComPtr<IDispatch> m_dataItemDef;
    CComPtr<IDispatch> m_deviceDataDef;
    CComPtr<IDispatch> m_enumDataDef;
    CComPtr<IDispatch> m_gaugeDataDef;
    CComPtr<IDispatch> m_trendDataDef;
    LONG m_mode = kStatusModeNone;
    std::wstring m_modeText;
    std::wstring m_editFormat;
    std::wstring m_typed;
    std::vector<std::wstring> m_subscriptionItems;
    std::vector<std::pair<std::wstring, CComVariant>> m_subscriptionValues;
    CComVariant m_chartValues[7];  // item, range high/low, alert high/low, limit high/low
    std::wstring m_xLabel;
    std::wstring m_yLabel;
    std::wstring m_title;
    std::size_t m_points = 0;
    int m_drawn = 0;
};

// The object the class factory makes: a control that answers only the interfaces of its kind.
class TestDtmControlOfKind : public TestDtmControl {
public:
    explicit TestDtmControlOfKind(TestControlKind kind) : TestDtmControl(kind) {}
    HRESULT _InternalQueryInterface(REFIID iid, void** ppv)
    {
        if (ppv != nullptr && !AnswersTo(iid)) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        return TestDtmControl::_InternalQueryInterface(iid, ppv);
    }
};

// Registers the seven classes (CoRegisterClassObject) while it lives, and writes their ProgIDs
// into the registry (HKEY_CLASSES_ROOT\<ProgID>\CLSID; the keys stay, so that processes sharing
// the registry file do not take them from each other). The calling thread must be in an apartment.
class TestDtmControlClasses {
public:
    TestDtmControlClasses();
    ~TestDtmControlClasses();
    TestDtmControlClasses(const TestDtmControlClasses&) = delete;
    TestDtmControlClasses& operator=(const TestDtmControlClasses&) = delete;

private:
    std::vector<DWORD> m_cookies;
};

}  // namespace wren::test
