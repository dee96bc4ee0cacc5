#pragma once
// The data-control base: what every data control of the library (combo boxes, list, text boxes,
// check box, date/time) shares. A page binds a data control to one data item, hands it the item's
// definition (and its enumeration), feeds it device values and collects the values the user
// changed; the control shows the value in its inner Windows control, marks a change not yet
// written as "hot" (yellow, status 102) and tells its container of every user change.
//
// A data control is declared like any user control (platform/usercontrol/UserControl.h), with two
// differences: its default interface derives from _DTMDataControlMembers (the common members under
// their prefixed names), and it passes that interface to the user control wrapped in
// DataControlMembers, which implements the common members once, for late binding and for the
// vtable interfaces IDtmControl and IDTMDataControl alike:
//
//   struct _DTMDataThing : _DTMDataControlMembers { STDMETHOD(get_Extra)(BSTR*) PURE; ... };
//   class DTMDataThing
//       : public wren::UserControl<DTMDataThing, &CLSID_DTMDataThing,
//                                  wren::controls::DataControlMembers<DTMDataThing, _DTMDataThing>,
//                                  &DIID___DTMDataThing> {
//   public:
//       BEGIN_COM_MAP(DTMDataThing)
//           COM_INTERFACE_ENTRY(_DTMDataThing)
//           COM_INTERFACE_ENTRY2(IDispatch, _DTMDataThing)
//           DATA_CONTROL_COM_ENTRIES()
//           USER_CONTROL_COM_ENTRIES()
//       END_COM_MAP()
//       BEGIN_DISPATCH_MAP(DTMDataThing)
//           DATA_CONTROL_DISPATCH_ENTRIES(DTMDataThing)
//           DISP_PROPERTY_GET(L"Extra", 0x68030040, &DTMDataThing::get_Extra, VT_BSTR)
//       END_DISPATCH_MAP()
//       DTMDataThing() : UserControl(L"DTMDataThing") {}
//       HRESULT CreateConstituents() override
//       {
//           ... Text1 = Controls.Add<wren::TextBox>(L"Text1"); ...
//           return AddCommonConstituents(Text1, 0, 0, 375, 375);   // indicator and TooltipLabel
//       }
//       // The hooks below, where the control departs from the common behaviour.
//   };
//
// Common behaviour (DataControlCore, each member overridable by the control):
// - Init keeps the business object, makes it the thread's translator, creates the logger named
//   LoggerName() and initialises the status indicator. GenericDtm put keeps nothing, get gives null.
// - DtmContainer, DataMode, Name (one storage for IDtmControl_Name and IDTMDataControl_Name),
//   Source, Active, CanSubscribe and PreviousValue are kept and returned unchanged.
// - Access put keeps the access and puts Enable (False for ReadOnly, else True). Enable put sets the
//   inner control's Enabled; the get reads it back. Visible put shows or hides the inner control,
//   the indicator and TooltipLabel, then rebuilds the tooltip.
// - Every put of a plain property tells the container under its key (PropertyChanged), so that it
//   saves again; the three definitions and GenericDtm do not.
// - Value put keeps the value as value and PreviousValue, shows it (ShowValue) and tells
//   "IDTMDataControl_Value"; Value get reads the inner control back first (ReadValueBack).
// - Hot put True: inner background HotColor() (&HFFFF), indicator mode 102. Hot put False: mode
//   ClearedHotMode() (0) unless the indicator shows a read error (101), which only a value shown or
//   the host's SetMode clears; background NormalColor() (&H80000005), the committed text becomes
//   the text of Value get. Both then tell "IDTMDataControl_Hot" and "BackColor".
// - SetDeviceValue is ignored while hot; otherwise committed text := the value's text, Value put,
//   a read error mark cleared, Hot put False. SetUserValue: Value put, then the hot flag alone (no
//   colour, no status). Both log a failure (DeviceValueErrorText(), UserValueErrorText(), the
//   number, " ,Description = ", the description) and succeed.
// - SetMode sets the indicator's Mode, then its Text (also an empty one).
// - Validate, CanWrite, IsError answer False, ErrorString "" (controls that validate override).
// - DataItemDef putref keeps the node, reads the DeviceDataItem (DataControlRecords.h) and rebuilds
//   the tooltip; DeviceDataDef putref only keeps its node.
// - UserValueChanged(): the control's inner control reports a user change: Hot put by whether the
//   text of Value get differs from the committed text, then the container's UserValueChanged with
//   the control's IDtmControl.
// - The tooltip (RebuildTooltip): text := the translated Help (TooltipSource()); the old tooltip is
//   destroyed; while visible a new one on the control's window (400 wide, up TooltipVisibleTime(),
//   10 s by default, 500 ms delay) with TooltipWindows() as tools. Failures are logged ("Error in CreateTooltip of " TooltipOwnerName()
//   " <number>:<description>") and go no further.
// - Every other failure is the member's COM failure and is not logged.
//
// Persisted keys shared by the data controls: ReadCommonProperties and WriteCommonProperties.
//
// User-interface thread only.

#include "controls/DtmControlOverDefault.h"
#include "controls/Logger.h"
#include "controls/data/DataControlRecords.h"
#include "platform/automation/ComVariant.h"
#include "platform/gendtm/ContainerControl.h"
#include "platform/gendtm/ControlInterfaces.h"
#include "platform/gendtm/GenericDtm.h"
#include "platform/usercontrol/UserControl.h"

#include <string>
#include <string_view>

// Colours of the data controls: a value changed and not yet written, and the window colour.
inline constexpr OLE_COLOR kHotColor = 0x0000FFFF;

// The common members of a data control's default interface, under their prefixed names.
struct _DTMDataControlMembers : IDispatch {
    STDMETHOD(IDTMControl_Init)(IGenericDtm* genericDtm) PURE;
    STDMETHOD(get_IDtmControl_GenericDtm)(IGenericDtm** genericDtm) PURE;
    STDMETHOD(put_IDtmControl_GenericDtm)(IGenericDtm* genericDtm) PURE;
    STDMETHOD(get_IDtmControl_DtmContainer)(IDtmContainerControl** container) PURE;
    STDMETHOD(put_IDtmControl_DtmContainer)(IDtmContainerControl* container) PURE;
    STDMETHOD(get_IDtmControl_DataMode)(LONG* dataMode) PURE;
    STDMETHOD(put_IDtmControl_DataMode)(LONG dataMode) PURE;
    STDMETHOD(get_IDtmControl_Name)(BSTR* name) PURE;
    STDMETHOD(put_IDtmControl_Name)(BSTR name) PURE;
    STDMETHOD(get_IDtmControl_Enable)(VARIANT_BOOL* enable) PURE;
    STDMETHOD(put_IDtmControl_Enable)(VARIANT_BOOL enable) PURE;
    STDMETHOD(get_IDtmControl_Visible)(VARIANT_BOOL* visible) PURE;
    STDMETHOD(put_IDtmControl_Visible)(VARIANT_BOOL visible) PURE;

    STDMETHOD(get_IDTMDataControl_Hot)(VARIANT_BOOL* hot) PURE;
    STDMETHOD(put_IDTMDataControl_Hot)(VARIANT_BOOL hot) PURE;
    STDMETHOD(get_IDTMDataControl_Source)(LONG* source) PURE;
    STDMETHOD(put_IDTMDataControl_Source)(LONG source) PURE;
    STDMETHOD(get_IDTMDataControl_Access)(LONG* access) PURE;
    STDMETHOD(put_IDTMDataControl_Access)(LONG access) PURE;
    STDMETHOD(get_IDTMDataControl_Value)(VARIANT* value) PURE;
    STDMETHOD(put_IDTMDataControl_Value)(VARIANT value) PURE;
    STDMETHOD(get_IDTMDataControl_PreviousValue)(VARIANT* value) PURE;
    STDMETHOD(put_IDTMDataControl_PreviousValue)(VARIANT value) PURE;
    STDMETHOD(get_IDTMDataControl_Active)(VARIANT_BOOL* active) PURE;
    STDMETHOD(put_IDTMDataControl_Active)(VARIANT_BOOL active) PURE;
    STDMETHOD(get_IDTMDataControl_CanSubscribe)(VARIANT_BOOL* canSubscribe) PURE;
    STDMETHOD(put_IDTMDataControl_CanSubscribe)(VARIANT_BOOL canSubscribe) PURE;
    STDMETHOD(get_IDTMDataControl_DataItemDef)(IDispatch** node) PURE;
    STDMETHOD(putref_IDTMDataControl_DataItemDef)(IDispatch* node) PURE;
    STDMETHOD(get_IDTMDataControl_DeviceDataDef)(IDispatch** node) PURE;
    STDMETHOD(putref_IDTMDataControl_DeviceDataDef)(IDispatch* node) PURE;
    STDMETHOD(IDTMDataControl_SetMode)(LONG mode, BSTR text) PURE;
    STDMETHOD(IDTMDataControl_Validate)(VARIANT_BOOL* valid) PURE;
    STDMETHOD(IDTMDataControl_CanWrite)(VARIANT_BOOL* canWrite) PURE;
    STDMETHOD(IDTMDataControl_IsError)(VARIANT_BOOL* isError) PURE;
    STDMETHOD(IDTMDataControl_ErrorString)(BSTR* text) PURE;
    STDMETHOD(IDTMDataControl_SetUserValue)(VARIANT* value) PURE;
    STDMETHOD(IDTMDataControl_SetDeviceValue)(VARIANT* value) PURE;
    // Shares its storage with IDtmControl_Name.
    STDMETHOD(get_IDTMDataControl_Name)(BSTR* name) PURE;
    STDMETHOD(put_IDTMDataControl_Name)(BSTR name) PURE;

protected:
    ~_DTMDataControlMembers() = default;
};

// DISPIDs of the common members on every data control's default interface.
namespace data_control_dispid {
inline constexpr DISPID kInit = 0x60030000;
inline constexpr DISPID kSetMode = 0x60030001;
inline constexpr DISPID kValidate = 0x60030002;
inline constexpr DISPID kCanWrite = 0x60030003;
inline constexpr DISPID kIsError = 0x60030004;
inline constexpr DISPID kErrorString = 0x60030005;
inline constexpr DISPID kSetUserValue = 0x60030006;
inline constexpr DISPID kSetDeviceValue = 0x60030007;
inline constexpr DISPID kGenericDtm = 0x68030000;
inline constexpr DISPID kDtmContainer = 0x68030001;
inline constexpr DISPID kDataMode = 0x68030002;
inline constexpr DISPID kName = 0x68030003;
inline constexpr DISPID kEnable = 0x68030004;
inline constexpr DISPID kVisible = 0x68030005;
inline constexpr DISPID kHot = 0x68030006;
inline constexpr DISPID kSource = 0x68030007;
inline constexpr DISPID kAccess = 0x68030008;
inline constexpr DISPID kValue = 0x68030009;
inline constexpr DISPID kPreviousValue = 0x6803000A;
inline constexpr DISPID kActive = 0x6803000B;
inline constexpr DISPID kCanSubscribe = 0x6803000C;
inline constexpr DISPID kDataItemDef = 0x6803000D;
inline constexpr DISPID kDeviceDataDef = 0x6803000E;
inline constexpr DISPID kDataName = 0x6803000F;
// A control's own members take DISPIDs from these on.
inline constexpr DISPID kFirstOwnProperty = 0x68030020;
inline constexpr DISPID kFirstOwnMethod = 0x60030020;
}  // namespace data_control_dispid

namespace wren::controls {

// Where "IDTMDataControl_PreviousValue" stands among the written keys.
enum class PreviousValueKey { AfterAccess, AfterDataMode, AfterValue };

// The state and common behaviour of a data control. The control supplies the hooks.
class DataControlCore {
public:
    DataControlCore(const DataControlCore&) = delete;
    DataControlCore& operator=(const DataControlCore&) = delete;

    // ---- The common members (see the header comment); the control may override each.
    virtual HRESULT InitControl(IGenericDtm* genericDtm);
    virtual HRESULT GetGenericDtm(IGenericDtm** genericDtm);
    virtual HRESULT PutGenericDtm(IGenericDtm* genericDtm);
    virtual HRESULT GetContainer(IDtmContainerControl** container);
    virtual HRESULT PutContainer(IDtmContainerControl* container);
    virtual HRESULT GetDataMode(LONG* dataMode);
    virtual HRESULT PutDataMode(LONG dataMode);
    virtual HRESULT GetName(BSTR* name);
    // key: the property key told to the container ("IDtmControl_Name" or "IDTMDataControl_Name").
    virtual HRESULT PutName(BSTR name, const wchar_t* key);
    virtual HRESULT GetEnable(VARIANT_BOOL* enable);
    virtual HRESULT PutEnable(VARIANT_BOOL enable);
    virtual HRESULT GetVisible(VARIANT_BOOL* visible);
    virtual HRESULT PutVisible(VARIANT_BOOL visible);
    virtual HRESULT GetHot(VARIANT_BOOL* hot);
    virtual HRESULT PutHot(VARIANT_BOOL hot);
    virtual HRESULT GetSource(LONG* source);
    virtual HRESULT PutSource(LONG source);
    virtual HRESULT GetAccess(LONG* access);
    virtual HRESULT PutAccess(LONG access);
    virtual HRESULT GetValue(VARIANT* value);
    virtual HRESULT PutValue(const VARIANT& value);
    virtual HRESULT GetPreviousValue(VARIANT* value);
    virtual HRESULT PutPreviousValue(const VARIANT& value);
    virtual HRESULT GetActive(VARIANT_BOOL* active);
    virtual HRESULT PutActive(VARIANT_BOOL active);
    virtual HRESULT GetCanSubscribe(VARIANT_BOOL* canSubscribe);
    virtual HRESULT PutCanSubscribe(VARIANT_BOOL canSubscribe);
    virtual HRESULT GetDataItemDef(IDispatch** node);
    virtual HRESULT PutDataItemDef(IDispatch* node);
    virtual HRESULT GetDeviceDataDef(IDispatch** node);
    virtual HRESULT PutDeviceDataDef(IDispatch* node);
    virtual HRESULT SetStatusMode(LONG mode, BSTR text);
    virtual HRESULT ValidateValue(VARIANT_BOOL* valid);
    virtual HRESULT CanWriteValue(VARIANT_BOOL* canWrite);
    virtual HRESULT HasError(VARIANT_BOOL* isError);
    virtual HRESULT ErrorText(BSTR* text);
    virtual HRESULT TakeUserValue(VARIANT* value);
    virtual HRESULT TakeDeviceValue(VARIANT* value);

    // ---- For the control and its tests.
    const DeviceDataItem& ItemRecord() const { return m_record; }
    const std::wstring& CommittedText() const { return m_committedText; }
    LONG StatusMode() const { return m_statusMode; }
    const std::wstring& TooltipText() const { return m_tooltipText; }
    void SetTooltipText(std::wstring text) { m_tooltipText = std::move(text); }
    IUnknown* TooltipObject() const { return m_tooltip; }
    wren::ActiveXConstituent* StatusIndicator() const { return m_status; }
    // The indicator's mode as it shows it (-1 when it cannot be read), and the tooltip's window
    // (null: none), for tests.
    LONG StatusModeForTesting();
    HWND TooltipWindowForTesting() const;

protected:
    DataControlCore() = default;
    virtual ~DataControlCore();

    // ---- Hooks.
    // The user control and the control as IDtmControl (given by DataControlMembers).
    virtual wren::UserControlBase& Host() = 0;
    virtual IDtmControl* SelfAsDtmControl() = 0;
    // The logger's name (the control's class name).
    virtual const wchar_t* LoggerName() const = 0;
    // Shows a value put in the inner control.
    virtual HRESULT ShowValue(const VARIANT& value) = 0;
    // Reads the inner control back into the value (Value get); the default keeps the value.
    virtual HRESULT ReadValueBack() { return S_OK; }
    // The inner control's background.
    virtual HRESULT ApplyBackColor(OLE_COLOR color);
    virtual OLE_COLOR HotColor() const { return kHotColor; }
    virtual OLE_COLOR NormalColor() const { return wren::kOleWindow; }
    // The indicator's mode when the hot state is cleared.
    virtual LONG ClearedHotMode() const { return kStatusModeNone; }
    // Visible put: the constituents that follow the flag.
    virtual void ApplyVisible(bool visible);
    // The tooltip's text before translation, and its tool windows.
    virtual std::wstring TooltipSource() const { return m_record.Help; }
    virtual std::vector<HWND> TooltipWindows();
    // The tooltip is built only while visible (the list control builds it always).
    virtual bool TooltipNeedsVisible() const { return true; }
    // How long the tooltip stays up, in milliseconds.
    virtual LONG TooltipVisibleTime() const { return 10000; }
    // "DtmDataCombo" in "Error in CreateTooltip of DtmDataCombo ".
    virtual const wchar_t* TooltipOwnerName() const = 0;
    virtual const wchar_t* DeviceValueErrorText() const = 0;
    virtual const wchar_t* UserValueErrorText() const { return L"Error on IDTMDataControl_SetUserValue"; }
    // After Init succeeded.
    virtual HRESULT AfterInit() { return S_OK; }
    // A user change: after the hot state is put, before the container is told.
    virtual void BeforeContainerHears() {}

    // ---- Building blocks.
    // Adds the status indicator ("DTMControlsWrenR1.DTMStatusControl" as DTMStatusControl1, at the
    // place given in twips) and the label TooltipLabel, and remembers the inner control.
    [[nodiscard]] HRESULT AddCommonConstituents(wren::Constituent* inner, float left, float top, float width,
                                                float height);
    // Tells the container that the property of key changed.
    void Changed(std::wstring_view key) { Host().PropertyChanged(key); }
    // The inner control's report of a user change (see the header comment).
    [[nodiscard]] HRESULT UserValueChanged();
    // Tells the container, if there is one, that the user changed the value.
    [[nodiscard]] HRESULT NotifyContainer();
    // The value's text by the automation rules (Null is the error 94).
    [[nodiscard]] static HRESULT TextOf(const VARIANT& value, std::wstring* text);
    void RebuildTooltip();
    // Logs "<context><number> ,Description = <description>" for the failure hr at error level.
    void LogFailure(std::wstring_view context, HRESULT hr);
    void LogLine(const std::wstring& line);
    // The indicator's members.
    [[nodiscard]] HRESULT SetIndicatorMode(LONG mode);
    [[nodiscard]] HRESULT ReadIndicatorMode(LONG* mode);
    // Indicator mode 102 unless it shows 104: an invalid value keeps its mark.
    [[nodiscard]] HRESULT MarkChangedUnlessInvalid();
    // Hot put False: indicator mode `mode` unless it shows a read error, which stays until a value
    // is shown (ClearReadError) or the host sets another mode: clearing the hot state reads nothing.
    [[nodiscard]] HRESULT ClearChangedMark(LONG mode);
    // A device value shown: a read error shown before goes (mode 0); any other mode stays.
    [[nodiscard]] HRESULT ClearReadError();
    [[nodiscard]] HRESULT SetIndicatorText(BSTR text);
    [[nodiscard]] HRESULT SetIndicatorStretch(bool stretch);
    [[nodiscard]] HRESULT InitIndicator(IGenericDtm* genericDtm);
    // Releases the logger and the definitions and destroys the tooltip (UserControl_Terminate).
    void ReleaseCommon();

    // The twelve common keys in their reading order, each through its put; valueDefault: the
    // default of "IDTMDataControl_Value".
    [[nodiscard]] HRESULT ReadCommonProperties(wren::PropertyBag& bag, const VARIANT& valueDefault);
    // The same keys written, with "IDTMDataControl_Value" from Value get.
    [[nodiscard]] HRESULT WriteCommonProperties(wren::PropertyBag& bag, const VARIANT& valueDefault,
                                                PreviousValueKey previousValue);

    CComPtr<IGenericDtm> m_dtm;
    CComPtr<_Logger> m_logger;
    CComPtr<IDtmContainerControl> m_container;
    std::wstring m_name;
    LONG m_dataMode = kDataModeOnlineOffline;
    LONG m_access = kAccessReadWrite;
    LONG m_source = 0;
    bool m_active = true;
    bool m_canSubscribe = true;
    bool m_enable = true;
    bool m_visible = true;
    VARIANT_BOOL m_hot = VARIANT_FALSE;
    CComVariant m_value;
    CComVariant m_previousValue;
    std::wstring m_committedText;
    LONG m_statusMode = kStatusModeNone;
    CComPtr<IXMLDOMNode> m_dataItemNode;
    CComPtr<IDispatch> m_deviceDataNode;
    DeviceDataItem m_record;
    std::wstring m_tooltipText;
    CComPtr<_cTooltip> m_tooltip;

    wren::Constituent* m_inner = nullptr;
    wren::ActiveXConstituent* m_status = nullptr;
    wren::Label* m_tooltipLabel = nullptr;
};

// Routes IDTMDataControl's slots to the prefixed members of the default interface.
struct DataControlOverDefault : IDispatchImpl<IDTMDataControl> {
    STDMETHOD(get_Hot)(VARIANT_BOOL* hot) override { return get_IDTMDataControl_Hot(hot); }
    STDMETHOD(put_Hot)(VARIANT_BOOL hot) override { return put_IDTMDataControl_Hot(hot); }
    STDMETHOD(get_Source)(LONG* source) override { return get_IDTMDataControl_Source(source); }
    STDMETHOD(put_Source)(LONG source) override { return put_IDTMDataControl_Source(source); }
    STDMETHOD(get_Access)(LONG* access) override { return get_IDTMDataControl_Access(access); }
    STDMETHOD(put_Access)(LONG access) override { return put_IDTMDataControl_Access(access); }
    STDMETHOD(get_Value)(VARIANT* value) override { return get_IDTMDataControl_Value(value); }
    STDMETHOD(put_Value)(VARIANT value) override { return put_IDTMDataControl_Value(value); }
    STDMETHOD(get_PreviousValue)(VARIANT* value) override { return get_IDTMDataControl_PreviousValue(value); }
    STDMETHOD(put_PreviousValue)(VARIANT value) override { return put_IDTMDataControl_PreviousValue(value); }
    STDMETHOD(get_Active)(VARIANT_BOOL* active) override { return get_IDTMDataControl_Active(active); }
    STDMETHOD(put_Active)(VARIANT_BOOL active) override { return put_IDTMDataControl_Active(active); }
    STDMETHOD(get_CanSubscribe)(VARIANT_BOOL* can) override { return get_IDTMDataControl_CanSubscribe(can); }
    STDMETHOD(put_CanSubscribe)(VARIANT_BOOL can) override { return put_IDTMDataControl_CanSubscribe(can); }
    STDMETHOD(get_DataItemDef)(IDispatch** node) override { return get_IDTMDataControl_DataItemDef(node); }
    STDMETHOD(putref_DataItemDef)(IDispatch* node) override { return putref_IDTMDataControl_DataItemDef(node); }
    STDMETHOD(get_DeviceDataDef)(IDispatch** node) override { return get_IDTMDataControl_DeviceDataDef(node); }
    STDMETHOD(putref_DeviceDataDef)(IDispatch* node) override { return putref_IDTMDataControl_DeviceDataDef(node); }
    STDMETHOD(SetMode)(LONG mode, BSTR text) override { return IDTMDataControl_SetMode(mode, text); }
    STDMETHOD(Validate)(VARIANT_BOOL* valid) override { return IDTMDataControl_Validate(valid); }
    STDMETHOD(CanWrite)(VARIANT_BOOL* canWrite) override { return IDTMDataControl_CanWrite(canWrite); }
    STDMETHOD(IsError)(VARIANT_BOOL* isError) override { return IDTMDataControl_IsError(isError); }
    STDMETHOD(ErrorString)(BSTR* text) override { return IDTMDataControl_ErrorString(text); }
    STDMETHOD(SetUserValue)(VARIANT* value) override { return IDTMDataControl_SetUserValue(value); }
    STDMETHOD(SetDeviceValue)(VARIANT* value) override { return IDTMDataControl_SetDeviceValue(value); }

    STDMETHOD(get_IDTMDataControl_Hot)(VARIANT_BOOL* hot) PURE;
    STDMETHOD(put_IDTMDataControl_Hot)(VARIANT_BOOL hot) PURE;
    STDMETHOD(get_IDTMDataControl_Source)(LONG* source) PURE;
    STDMETHOD(put_IDTMDataControl_Source)(LONG source) PURE;
    STDMETHOD(get_IDTMDataControl_Access)(LONG* access) PURE;
    STDMETHOD(put_IDTMDataControl_Access)(LONG access) PURE;
    STDMETHOD(get_IDTMDataControl_Value)(VARIANT* value) PURE;
    STDMETHOD(put_IDTMDataControl_Value)(VARIANT value) PURE;
    STDMETHOD(get_IDTMDataControl_PreviousValue)(VARIANT* value) PURE;
    STDMETHOD(put_IDTMDataControl_PreviousValue)(VARIANT value) PURE;
    STDMETHOD(get_IDTMDataControl_Active)(VARIANT_BOOL* active) PURE;
    STDMETHOD(put_IDTMDataControl_Active)(VARIANT_BOOL active) PURE;
    STDMETHOD(get_IDTMDataControl_CanSubscribe)(VARIANT_BOOL* canSubscribe) PURE;
    STDMETHOD(put_IDTMDataControl_CanSubscribe)(VARIANT_BOOL canSubscribe) PURE;
    STDMETHOD(get_IDTMDataControl_DataItemDef)(IDispatch** node) PURE;
    STDMETHOD(putref_IDTMDataControl_DataItemDef)(IDispatch* node) PURE;
    STDMETHOD(get_IDTMDataControl_DeviceDataDef)(IDispatch** node) PURE;
    STDMETHOD(putref_IDTMDataControl_DeviceDataDef)(IDispatch* node) PURE;
    STDMETHOD(IDTMDataControl_SetMode)(LONG mode, BSTR text) PURE;
    STDMETHOD(IDTMDataControl_Validate)(VARIANT_BOOL* valid) PURE;
    STDMETHOD(IDTMDataControl_CanWrite)(VARIANT_BOOL* canWrite) PURE;
    STDMETHOD(IDTMDataControl_IsError)(VARIANT_BOOL* isError) PURE;
    STDMETHOD(IDTMDataControl_ErrorString)(BSTR* text) PURE;
    STDMETHOD(IDTMDataControl_SetUserValue)(VARIANT* value) PURE;
    STDMETHOD(IDTMDataControl_SetDeviceValue)(VARIANT* value) PURE;
};

// The common members of the default interface Interface (derived from _DTMDataControlMembers),
// of IDtmControl and of IDTMDataControl, over DataControlCore. T is the control class.
template <class T, class Interface>
class DataControlMembers : public Interface,
                           public DtmControlOverDefault,
                           public DataControlOverDefault,
                           public DataControlCore {
public:
    STDMETHOD(IDTMControl_Init)(IGenericDtm* genericDtm) override { return InitControl(genericDtm); }
    STDMETHOD(get_IDtmControl_GenericDtm)(IGenericDtm** genericDtm) override { return GetGenericDtm(genericDtm); }
    STDMETHOD(put_IDtmControl_GenericDtm)(IGenericDtm* genericDtm) override { return PutGenericDtm(genericDtm); }
    STDMETHOD(get_IDtmControl_DtmContainer)(IDtmContainerControl** container) override
    {
        return GetContainer(container);
    }
    STDMETHOD(put_IDtmControl_DtmContainer)(IDtmContainerControl* container) override
    {
        return PutContainer(container);
    }
    STDMETHOD(get_IDtmControl_DataMode)(LONG* dataMode) override { return GetDataMode(dataMode); }
    STDMETHOD(put_IDtmControl_DataMode)(LONG dataMode) override { return PutDataMode(dataMode); }
    STDMETHOD(get_IDtmControl_Name)(BSTR* name) override { return GetName(name); }
    STDMETHOD(put_IDtmControl_Name)(BSTR name) override { return PutName(name, L"IDtmControl_Name"); }
    STDMETHOD(get_IDtmControl_Enable)(VARIANT_BOOL* enable) override { return GetEnable(enable); }
    STDMETHOD(put_IDtmControl_Enable)(VARIANT_BOOL enable) override { return PutEnable(enable); }
    STDMETHOD(get_IDtmControl_Visible)(VARIANT_BOOL* visible) override { return GetVisible(visible); }
    STDMETHOD(put_IDtmControl_Visible)(VARIANT_BOOL visible) override { return PutVisible(visible); }

    STDMETHOD(get_IDTMDataControl_Hot)(VARIANT_BOOL* hot) override { return GetHot(hot); }
    STDMETHOD(put_IDTMDataControl_Hot)(VARIANT_BOOL hot) override { return PutHot(hot); }
    STDMETHOD(get_IDTMDataControl_Source)(LONG* source) override { return GetSource(source); }
    STDMETHOD(put_IDTMDataControl_Source)(LONG source) override { return PutSource(source); }
    STDMETHOD(get_IDTMDataControl_Access)(LONG* access) override { return GetAccess(access); }
    STDMETHOD(put_IDTMDataControl_Access)(LONG access) override { return PutAccess(access); }
    STDMETHOD(get_IDTMDataControl_Value)(VARIANT* value) override { return GetValue(value); }
    STDMETHOD(put_IDTMDataControl_Value)(VARIANT value) override { return PutValue(value); }
    STDMETHOD(get_IDTMDataControl_PreviousValue)(VARIANT* value) override { return GetPreviousValue(value); }
    STDMETHOD(put_IDTMDataControl_PreviousValue)(VARIANT value) override { return PutPreviousValue(value); }
    STDMETHOD(get_IDTMDataControl_Active)(VARIANT_BOOL* active) override { return GetActive(active); }
    STDMETHOD(put_IDTMDataControl_Active)(VARIANT_BOOL active) override { return PutActive(active); }
    STDMETHOD(get_IDTMDataControl_CanSubscribe)(VARIANT_BOOL* can) override { return GetCanSubscribe(can); }
    STDMETHOD(put_IDTMDataControl_CanSubscribe)(VARIANT_BOOL can) override { return PutCanSubscribe(can); }
    STDMETHOD(get_IDTMDataControl_DataItemDef)(IDispatch** node) override { return GetDataItemDef(node); }
    STDMETHOD(putref_IDTMDataControl_DataItemDef)(IDispatch* node) override { return PutDataItemDef(node); }
    STDMETHOD(get_IDTMDataControl_DeviceDataDef)(IDispatch** node) override { return GetDeviceDataDef(node); }
    STDMETHOD(putref_IDTMDataControl_DeviceDataDef)(IDispatch* node) override { return PutDeviceDataDef(node); }
    STDMETHOD(IDTMDataControl_SetMode)(LONG mode, BSTR text) override { return SetStatusMode(mode, text); }
    STDMETHOD(IDTMDataControl_Validate)(VARIANT_BOOL* valid) override { return ValidateValue(valid); }
    STDMETHOD(IDTMDataControl_CanWrite)(VARIANT_BOOL* canWrite) override { return CanWriteValue(canWrite); }
    STDMETHOD(IDTMDataControl_IsError)(VARIANT_BOOL* isError) override { return HasError(isError); }
    STDMETHOD(IDTMDataControl_ErrorString)(BSTR* text) override { return ErrorText(text); }
    STDMETHOD(IDTMDataControl_SetUserValue)(VARIANT* value) override { return TakeUserValue(value); }
    STDMETHOD(IDTMDataControl_SetDeviceValue)(VARIANT* value) override { return TakeDeviceValue(value); }
    STDMETHOD(get_IDTMDataControl_Name)(BSTR* name) override { return GetName(name); }
    STDMETHOD(put_IDTMDataControl_Name)(BSTR name) override { return PutName(name, L"IDTMDataControl_Name"); }

    // By-value forms for late binding (SetUserValue and SetDeviceValue take the value by reference).
    HRESULT SetUserValueByValue(VARIANT value) { return TakeUserValue(&value); }
    HRESULT SetDeviceValueByValue(VARIANT value) { return TakeDeviceValue(&value); }

protected:
    wren::UserControlBase& Host() override { return static_cast<T&>(*this); }
    IDtmControl* SelfAsDtmControl() override
    {
        return static_cast<IDtmControl*>(static_cast<DtmControlOverDefault*>(this));
    }
};

}  // namespace wren::controls

// The vtable interfaces of a data control, for its COM map.
#define DATA_CONTROL_COM_ENTRIES()   \
    COM_INTERFACE_ENTRY(IDtmControl) \
    COM_INTERFACE_ENTRY(IDTMDataControl)

// The common members in a data control's dispatch map.
#define DATA_CONTROL_DISPATCH_ENTRIES(Class)                                                                          \
    DISP_METHOD(L"IDTMControl_Init", data_control_dispid::kInit, &Class::IDTMControl_Init, VT_EMPTY, VT_DISPATCH)     \
    DISP_PROPERTY(L"IDtmControl_GenericDtm", data_control_dispid::kGenericDtm, &Class::get_IDtmControl_GenericDtm,    \
                  &Class::put_IDtmControl_GenericDtm, VT_DISPATCH)                                                    \
    DISP_PROPERTY(L"IDtmControl_DtmContainer", data_control_dispid::kDtmContainer,                                    \
                  &Class::get_IDtmControl_DtmContainer, &Class::put_IDtmControl_DtmContainer, VT_DISPATCH)            \
    DISP_PROPERTY(L"IDtmControl_DataMode", data_control_dispid::kDataMode, &Class::get_IDtmControl_DataMode,          \
                  &Class::put_IDtmControl_DataMode, VT_I4)                                                            \
    DISP_PROPERTY(L"IDtmControl_Name", data_control_dispid::kName, &Class::get_IDtmControl_Name,                      \
                  &Class::put_IDtmControl_Name, VT_BSTR)                                                              \
    DISP_PROPERTY(L"IDtmControl_Enable", data_control_dispid::kEnable, &Class::get_IDtmControl_Enable,                \
                  &Class::put_IDtmControl_Enable, VT_BOOL)                                                            \
    DISP_PROPERTY(L"IDtmControl_Visible", data_control_dispid::kVisible, &Class::get_IDtmControl_Visible,             \
                  &Class::put_IDtmControl_Visible, VT_BOOL)                                                           \
    DISP_PROPERTY(L"IDTMDataControl_Hot", data_control_dispid::kHot, &Class::get_IDTMDataControl_Hot,                 \
                  &Class::put_IDTMDataControl_Hot, VT_BOOL)                                                           \
    DISP_PROPERTY(L"IDTMDataControl_Source", data_control_dispid::kSource, &Class::get_IDTMDataControl_Source,        \
                  &Class::put_IDTMDataControl_Source, VT_I4)                                                          \
    DISP_PROPERTY(L"IDTMDataControl_Access", data_control_dispid::kAccess, &Class::get_IDTMDataControl_Access,        \
                  &Class::put_IDTMDataControl_Access, VT_I4)                                                          \
    DISP_PROPERTY(L"IDTMDataControl_Value", data_control_dispid::kValue, &Class::get_IDTMDataControl_Value,           \
                  &Class::put_IDTMDataControl_Value, VT_VARIANT)                                                      \
    DISP_PROPERTY(L"IDTMDataControl_PreviousValue", data_control_dispid::kPreviousValue,                              \
                  &Class::get_IDTMDataControl_PreviousValue, &Class::put_IDTMDataControl_PreviousValue, VT_VARIANT)   \
    DISP_PROPERTY(L"IDTMDataControl_Active", data_control_dispid::kActive, &Class::get_IDTMDataControl_Active,        \
                  &Class::put_IDTMDataControl_Active, VT_BOOL)                                                        \
    DISP_PROPERTY(L"IDTMDataControl_CanSubscribe", data_control_dispid::kCanSubscribe,                                \
                  &Class::get_IDTMDataControl_CanSubscribe, &Class::put_IDTMDataControl_CanSubscribe, VT_BOOL)        \
    DISP_PROPERTY(L"IDTMDataControl_DataItemDef", data_control_dispid::kDataItemDef,                                  \
                  &Class::get_IDTMDataControl_DataItemDef, &Class::putref_IDTMDataControl_DataItemDef, VT_DISPATCH)   \
    DISP_PROPERTY(L"IDTMDataControl_DeviceDataDef", data_control_dispid::kDeviceDataDef,                              \
                  &Class::get_IDTMDataControl_DeviceDataDef, &Class::putref_IDTMDataControl_DeviceDataDef,            \
                  VT_DISPATCH)                                                                                        \
    DISP_PROPERTY(L"IDTMDataControl_Name", data_control_dispid::kDataName, &Class::get_IDTMDataControl_Name,          \
                  &Class::put_IDTMDataControl_Name, VT_BSTR)                                                          \
    DISP_METHOD(L"IDTMDataControl_SetMode", data_control_dispid::kSetMode, &Class::IDTMDataControl_SetMode, VT_EMPTY, \
                VT_I4, VT_BSTR)                                                                                       \
    DISP_METHOD(L"IDTMDataControl_Validate", data_control_dispid::kValidate, &Class::IDTMDataControl_Validate,        \
                VT_BOOL)                                                                                              \
    DISP_METHOD(L"IDTMDataControl_CanWrite", data_control_dispid::kCanWrite, &Class::IDTMDataControl_CanWrite,        \
                VT_BOOL)                                                                                              \
    DISP_METHOD(L"IDTMDataControl_IsError", data_control_dispid::kIsError, &Class::IDTMDataControl_IsError, VT_BOOL)  \
    DISP_METHOD(L"IDTMDataControl_ErrorString", data_control_dispid::kErrorString,                                    \
                &Class::IDTMDataControl_ErrorString, VT_BSTR)                                                         \
    DISP_METHOD(L"IDTMDataControl_SetUserValue", data_control_dispid::kSetUserValue, &Class::SetUserValueByValue,     \
                VT_EMPTY, VT_VARIANT)                                                                                 \
    DISP_METHOD(L"IDTMDataControl_SetDeviceValue", data_control_dispid::kSetDeviceValue,                              \
                &Class::SetDeviceValueByValue, VT_EMPTY, VT_VARIANT)
