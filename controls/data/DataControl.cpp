/*
 * Keeps the state of a data control and moves values between the host, the inner control, the
 * status indicator and the container. A device value goes through PutValue to the ShowValue hook
 * and ends in PutHot(False), which sets the text that later edits are compared with. A user edit
 * comes back through UserValueChanged, which reads the inner control, decides the hot state and
 * then notifies the container. The hot flag joins both paths: while it is set, device values are
 * dropped. AddCommonConstituents supplies the inner control, the indicator and the label; until it
 * has run, null checks skip the steps that need them.
 */
#include "controls/data/DataControl.h"

#include "controls/DTMStatusControl.h"
#include "controls/Log.h"
#include "controls/ResourceManager.h"
#include "controls/Tooltip.h"
#include "platform/automation/ComBstr.h"
#include "platform/usercontrol/RuntimeFunctions.h"

namespace wren::controls {
namespace {

constexpr wchar_t kDataStatusProgId[] = L"DTMControlsWrenR1.DTMStatusControl";
constexpr LONG kDataTooltipMaxWidth = 400;
constexpr LONG kDataTooltipDelayTime = 500;

// Automation's True is -1, not 1, so a bool has to be mapped and not just cast.
VARIANT_BOOL DataBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }
// The tooltip takes window handles as LONG. Cutting one to 32 bits loses nothing, since Windows
// keeps only 32 significant bits in a handle, also in 64-bit processes.
LONG DataLongOf(HWND window) { return static_cast<LONG>(reinterpret_cast<LONG_PTR>(window)); }

// Hands out an interface pointer by the COM rule: the caller gets its own reference and must
// release it. A null object is a valid answer, giving null and S_OK.
template <class I>
HRESULT DataCopyObject(I* object, I** out)
{
    if (out == nullptr) return E_POINTER;
    *out = object;
    if (object != nullptr) object->AddRef();
    return S_OK;
}

// Reads one key and converts the result in place to type, so the caller can use the matching union
// member (boolVal, lVal, bstrVal) directly. VT_EMPTY means no conversion: the value keeps the type
// it was stored with.
[[nodiscard]] HRESULT DataReadAs(wren::PropertyBag& bag, const wchar_t* key, const VARIANT& defaultValue, VARTYPE type,
                                 CComVariant* value)
{
    HRESULT hr = bag.ReadProperty(key, defaultValue, value);
    if (SUCCEEDED(hr) && type != VT_EMPTY) hr = value->ChangeType(type);
    return hr;
}

}  // namespace

DataControlCore::~DataControlCore() = default;

// ---- IDtmControl.

HRESULT DataControlCore::InitControl(IGenericDtm* genericDtm)
{
    // The business object is kept and made the translator before the steps that can fail, so both
    // stay in place when the logger or the indicator fails. AfterInit runs only when everything
    // before it succeeded.
    m_dtm = genericDtm;
    InitResourceManager(genericDtm);
    // A second Init would otherwise pass the address of a filled CComPtr as an out parameter,
    // which asserts in debug builds and loses the old reference.
    m_logger.Release();
    HRESULT hr = GetLogger(genericDtm, LoggerName(), &m_logger);
    if (SUCCEEDED(hr)) hr = InitIndicator(genericDtm);
    if (SUCCEEDED(hr)) hr = AfterInit();
    return hr;
}

HRESULT DataControlCore::GetGenericDtm(IGenericDtm** genericDtm)
{
    // The interface is named explicitly because the template cannot deduce it from nullptr.
    return DataCopyObject<IGenericDtm>(nullptr, genericDtm);
}

HRESULT DataControlCore::PutGenericDtm(IGenericDtm*) { return S_OK; }

HRESULT DataControlCore::GetContainer(IDtmContainerControl** container)
{
    // The explicit type lets the CComPtr convert to a raw pointer, which template deduction would
    // not do.
    return DataCopyObject<IDtmContainerControl>(m_container, container);
}

HRESULT DataControlCore::PutContainer(IDtmContainerControl* container)
{
    m_container = container;
    Changed(L"IDtmControl_DtmContainer");
    return S_OK;
}

HRESULT DataControlCore::GetDataMode(LONG* dataMode)
{
    if (dataMode == nullptr) return E_POINTER;
    *dataMode = m_dataMode;
    return S_OK;
}

HRESULT DataControlCore::PutDataMode(LONG dataMode)
{
    m_dataMode = dataMode;
    Changed(L"IDtmControl_DataMode");
    return S_OK;
}

HRESULT DataControlCore::GetName(BSTR* name) { return TextToBstr(m_name, name); }

HRESULT DataControlCore::PutName(BSTR name, const wchar_t* key)
{
    // A null BSTR is an empty string in automation, and SysStringLen gives 0 for it. Using the
    // BSTR's own length also keeps any null characters inside the name.
    m_name.assign(name != nullptr ? name : L"", SysStringLen(name));
    Changed(key);
    return S_OK;
}

HRESULT DataControlCore::GetEnable(VARIANT_BOOL* enable)
{
    if (enable == nullptr) return E_POINTER;
    // The inner control is the authority once it exists. The kept flag is refreshed here, so a
    // later save writes the state last read or put.
    if (m_inner != nullptr) m_enable = m_inner->Enabled();
    *enable = DataBool(m_enable);
    return S_OK;
}

HRESULT DataControlCore::PutEnable(VARIANT_BOOL enable)
{
    m_enable = enable != VARIANT_FALSE;
    if (m_inner != nullptr) m_inner->SetEnabled(m_enable);
    Changed(L"IDtmControl_Enable");
    return S_OK;
}

HRESULT DataControlCore::GetVisible(VARIANT_BOOL* visible)
{
    if (visible == nullptr) return E_POINTER;
    *visible = DataBool(m_visible);
    return S_OK;
}

HRESULT DataControlCore::PutVisible(VARIANT_BOOL visible)
{
    // The flag must be set before RebuildTooltip, which reads it: with False the old tooltip is
    // destroyed and, by default, no new one is built.
    m_visible = visible != VARIANT_FALSE;
    ApplyVisible(m_visible);
    RebuildTooltip();
    Changed(L"IDtmControl_Visible");
    return S_OK;
}

void DataControlCore::ApplyVisible(bool visible)
{
    // The casts give the list a single element type. Entries are null until the constituents have
    // been added.
    for (wren::Constituent* constituent :
         {m_inner, static_cast<wren::Constituent*>(m_status), static_cast<wren::Constituent*>(m_tooltipLabel)}) {
        if (constituent != nullptr) constituent->SetVisible(visible);
    }
}

// ---- IDTMDataControl.

HRESULT DataControlCore::GetHot(VARIANT_BOOL* hot)
{
    if (hot == nullptr) return E_POINTER;
    *hot = m_hot;
    return S_OK;
}

HRESULT DataControlCore::PutHot(VARIANT_BOOL hot)
{
    // The flag is stored before the steps that can fail, so it holds the new state even when this
    // put returns an error; the container is then not told.
    m_hot = hot;
    HRESULT hr = S_OK;
    if (hot != VARIANT_FALSE) {
        hr = ApplyBackColor(HotColor());
        if (SUCCEEDED(hr)) hr = SetIndicatorMode(kStatusModeValueChanged);
    } else {
        hr = ClearChangedMark(ClearedHotMode());
        if (SUCCEEDED(hr)) hr = ApplyBackColor(NormalColor());
        CComVariant shown;
        // The committed text is taken from what the control reads back, not from what was put,
        // because UserValueChanged compares text obtained the same way. If a control turns a put 5
        // into "5.00", the committed text is "5.00" and the untouched value does not count as a
        // change.
        if (SUCCEEDED(hr)) hr = GetValue(&shown);
        if (SUCCEEDED(hr)) hr = TextOf(shown, &m_committedText);
    }
    if (FAILED(hr)) return hr;
    Changed(L"IDTMDataControl_Hot");
    Changed(L"BackColor");
    return S_OK;
}

HRESULT DataControlCore::ApplyBackColor(OLE_COLOR color)
{
    if (m_inner != nullptr) m_inner->SetBackColor(color);
    return S_OK;
}

HRESULT DataControlCore::GetSource(LONG* source)
{
    if (source == nullptr) return E_POINTER;
    *source = m_source;
    return S_OK;
}

HRESULT DataControlCore::PutSource(LONG source)
{
    m_source = source;
    Changed(L"IDTMDataControl_Source");
    return S_OK;
}

HRESULT DataControlCore::GetAccess(LONG* access)
{
    if (access == nullptr) return E_POINTER;
    *access = m_access;
    return S_OK;
}

HRESULT DataControlCore::PutAccess(LONG access)
{
    m_access = access;
    // Any access other than read-only enables the control. The container hears of two changes,
    // first Enable and then Access.
    const HRESULT hr = PutEnable(DataBool(access != kAccessReadOnly));
    if (FAILED(hr)) return hr;
    Changed(L"IDTMDataControl_Access");
    return S_OK;
}

HRESULT DataControlCore::GetValue(VARIANT* value)
{
    if (value == nullptr) return E_POINTER;
    // The hook may update m_value from the inner control, so it must run before the copy.
    const HRESULT hr = ReadValueBack();
    if (FAILED(hr)) return hr;
    // VariantCopy clears the destination first, so the caller must pass an initialised VARIANT.
    return VariantCopy(value, &m_value);
}

HRESULT DataControlCore::PutValue(const VARIANT& value)
{
    // The value a reference points to, as for PreviousValue.
    HRESULT hr = VariantCopyInd(&m_value, &value);
    // Copied from m_value and not from the argument, so that PreviousValue holds no reference to
    // the caller's variable either.
    if (SUCCEEDED(hr)) hr = m_previousValue.Copy(&m_value);
    // The hook gets the caller's VARIANT, which may still be a by-reference one, unlike m_value.
    // If it fails, both kept values have already changed but the container is not told.
    if (SUCCEEDED(hr)) hr = ShowValue(value);
    if (FAILED(hr)) return hr;
    Changed(L"IDTMDataControl_Value");
    return S_OK;
}

HRESULT DataControlCore::GetPreviousValue(VARIANT* value)
{
    if (value == nullptr) return E_POINTER;
    return VariantCopy(value, &m_previousValue);
}

HRESULT DataControlCore::PutPreviousValue(const VARIANT& value)
{
    // The value a reference points to: the caller's variable may change or go.
    const HRESULT hr = VariantCopyInd(&m_previousValue, &value);
    if (FAILED(hr)) return hr;
    Changed(L"IDTMDataControl_PreviousValue");
    return S_OK;
}

HRESULT DataControlCore::GetActive(VARIANT_BOOL* active)
{
    if (active == nullptr) return E_POINTER;
    *active = DataBool(m_active);
    return S_OK;
}

HRESULT DataControlCore::PutActive(VARIANT_BOOL active)
{
    m_active = active != VARIANT_FALSE;
    Changed(L"IDTMDataControl_Active");
    return S_OK;
}

HRESULT DataControlCore::GetCanSubscribe(VARIANT_BOOL* canSubscribe)
{
    if (canSubscribe == nullptr) return E_POINTER;
    *canSubscribe = DataBool(m_canSubscribe);
    return S_OK;
}

HRESULT DataControlCore::PutCanSubscribe(VARIANT_BOOL canSubscribe)
{
    m_canSubscribe = canSubscribe != VARIANT_FALSE;
    Changed(L"IDTMDataControl_CanSubscribe");
    return S_OK;
}

HRESULT DataControlCore::GetDataItemDef(IDispatch** node)
{
    if (node == nullptr) return E_POINTER;
    *node = nullptr;
    // QueryInterface adds the caller's reference. Without a definition the answer is null and
    // success.
    return m_dataItemNode ? m_dataItemNode->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(node)) : S_OK;
}

HRESULT DataControlCore::PutDataItemDef(IDispatch* node)
{
    m_dataItemNode = DefinitionNode(node);
    // The record must be read before the tooltip is rebuilt, because TooltipSource takes its Help
    // text from it. On failure the new node is kept and the tooltip stays as it was.
    const HRESULT hr = ReadDeviceDataItem(m_dataItemNode, &m_record);
    if (FAILED(hr)) return hr;
    RebuildTooltip();
    return S_OK;
}

HRESULT DataControlCore::GetDeviceDataDef(IDispatch** node)
{
    return DataCopyObject<IDispatch>(m_deviceDataNode, node);
}

HRESULT DataControlCore::PutDeviceDataDef(IDispatch* node)
{
    m_deviceDataNode = node;
    return S_OK;
}

HRESULT DataControlCore::SetStatusMode(LONG mode, BSTR text)
{
    // Holds the mode the host asked for. SetIndicatorMode does not touch it, so marks set by the
    // hot state never show up here; ReadIndicatorMode falls back on it when there is no indicator.
    m_statusMode = mode;
    HRESULT hr = SetIndicatorMode(mode);
    if (SUCCEEDED(hr)) hr = SetIndicatorText(text);
    return hr;
}

HRESULT DataControlCore::ValidateValue(VARIANT_BOOL* valid)
{
    if (valid == nullptr) return E_POINTER;
    *valid = VARIANT_FALSE;
    return S_OK;
}

// ValidateValue is virtual, so a control that overrides it changes this answer and that of
// HasError as well, unless it overrides those too.
HRESULT DataControlCore::CanWriteValue(VARIANT_BOOL* canWrite) { return ValidateValue(canWrite); }

HRESULT DataControlCore::HasError(VARIANT_BOOL* isError) { return ValidateValue(isError); }

HRESULT DataControlCore::ErrorText(BSTR* text) { return TextToBstr(std::wstring(), text); }

HRESULT DataControlCore::TakeUserValue(VARIANT* value)
{
    HRESULT hr = value != nullptr ? PutValue(*value) : E_POINTER;
    if (SUCCEEDED(hr)) {
        // Set directly and not through PutHot, so the committed text stays the last one taken
        // over. From here on TakeDeviceValue ignores device values until the hot state is cleared.
        m_hot = VARIANT_TRUE;
    } else {
        LogFailure(UserValueErrorText(), hr);
    }
    return S_OK;
}

HRESULT DataControlCore::TakeDeviceValue(VARIANT* value)
{
    if (m_hot != VARIANT_FALSE) return S_OK;
    // The text comes first: a value that has none, such as Null, fails here before the kept value
    // or the display changes. It also means that a UserValueChanged running while the value is
    // being shown already compares with the new text.
    HRESULT hr = value != nullptr ? TextOf(*value, &m_committedText) : E_POINTER;
    if (SUCCEEDED(hr)) hr = PutValue(*value);
    // Must come before PutHot, whose ClearChangedMark leaves a read error alone. Once the error is
    // gone, PutHot can set the mode the control wants for a cleared hot state.
    if (SUCCEEDED(hr)) hr = ClearReadError();
    // Replaces the committed text from above with the text read back from the control.
    if (SUCCEEDED(hr)) hr = PutHot(VARIANT_FALSE);
    if (FAILED(hr)) LogFailure(DeviceValueErrorText(), hr);
    return S_OK;
}

// ---- Building blocks.

HRESULT DataControlCore::AddCommonConstituents(wren::Constituent* inner, float left, float top, float width,
                                               float height)
{
    // The three constituents are kept as plain pointers that this class never releases.
    m_inner = inner;
    m_status = Host().Controls.Add(kDataStatusProgId, L"DTMStatusControl1");
    // Controls.Add reports failure by a null result; the reason is taken from the error object.
    if (m_status == nullptr) return wren::Err().HResult();
    m_status->Move(left, top, width, height);
    m_tooltipLabel = Host().Controls.Add<wren::Label>(L"TooltipLabel");
    if (m_tooltipLabel == nullptr) return wren::Err().HResult();
    m_tooltipLabel->ZOrder(1);
    return S_OK;
}

HRESULT DataControlCore::UserValueChanged()
{
    CComVariant value;
    std::wstring text;
    HRESULT hr = GetValue(&value);
    if (SUCCEEDED(hr)) hr = TextOf(value, &text);
    // Compares with the last committed text, not with the previous keystroke. With "10" committed,
    // typing "12" sets the hot state and typing "10" again clears it; the container is told both
    // times.
    if (SUCCEEDED(hr)) hr = PutHot(DataBool(text != m_committedText));
    if (SUCCEEDED(hr)) BeforeContainerHears();
    if (SUCCEEDED(hr)) hr = NotifyContainer();
    return hr;
}

HRESULT DataControlCore::NotifyContainer()
{
    if (!m_container) return S_OK;
    // The container may release this control while it handles the change.
    CComPtr<IDtmContainerControl> container = m_container;
    return container->UserValueChanged(SelfAsDtmControl());
}

HRESULT DataControlCore::TextOf(const VARIANT& value, std::wstring* text) { return wren::rt::CStr(value, text); }

std::vector<HWND> DataControlCore::TooltipWindows()
{
    std::vector<HWND> windows;
    if (m_inner != nullptr) windows.push_back(m_inner->hWnd());
    // There is always at least this one window. Until the label exists, the control's own window
    // stands in for the label's parent.
    windows.push_back(m_tooltipLabel != nullptr ? ::GetParent(m_tooltipLabel->hWnd()) : Host().hWnd());
    return windows;
}

void DataControlCore::RebuildTooltip()
{
    std::wstring translated;
    HRESULT hr = GetLocalizedString(TooltipSource(), &translated);
    // Replaced only when the translation succeeded. If it failed, every step up to the logging is
    // skipped, so both the old text and the old tooltip remain.
    if (SUCCEEDED(hr)) m_tooltipText = std::move(translated);
    // The tooltip object is created once and reused; later rebuilds only destroy and create its
    // window.
    if (SUCCEEDED(hr) && !m_tooltip) {
        hr = cTooltip::CreateInstance(nullptr, IID__cTooltip, reinterpret_cast<void**>(&m_tooltip));
    }
    if (SUCCEEDED(hr)) hr = m_tooltip->Destroy();
    if (SUCCEEDED(hr) && (m_visible || !TooltipNeedsVisible())) {
        // Held in local variables because the tooltip's members take their arguments by address.
        LONG parent = DataLongOf(Host().hWnd());
        LONG width = kDataTooltipMaxWidth;
        LONG visibleTime = TooltipVisibleTime();
        LONG delay = kDataTooltipDelayTime;
        hr = m_tooltip->Create(&parent);
        if (SUCCEEDED(hr)) hr = m_tooltip->put_MaxWidth(&width);
        if (SUCCEEDED(hr)) hr = m_tooltip->put_VisibleTime(&visibleTime);
        if (SUCCEEDED(hr)) hr = m_tooltip->put_DelayTime(&delay);
        for (HWND window : TooltipWindows()) {
            // The first window that cannot be added ends the loop, and its failure is the one
            // logged below.
            if (FAILED(hr)) break;
            LONG tool = DataLongOf(window);
            CComBSTR text(static_cast<int>(m_tooltipText.size()), m_tooltipText.data());
            VARIANT_BOOL centre = VARIANT_FALSE;
            hr = m_tooltip->AddControl(&tool, &text.m_str, &centre);
        }
    }
    if (FAILED(hr)) {
        // Catch fills the error object from the HRESULT, so the description must be read before
        // Clear.
        const LONG number = wren::Err().Catch(hr);
        LogLine(std::wstring(L"Error in CreateTooltip of ") + TooltipOwnerName() + L" " + std::to_wstring(number) +
                L":" + wren::Err().Description());
        wren::Err().Clear();
    }
}

void DataControlCore::LogFailure(std::wstring_view context, HRESULT hr)
{
    // The number follows the context with no space between them. For error 94 with the default
    // user value text, the line starts "Error on IDTMDataControl_SetUserValue94 ,Description = ".
    const LONG number = wren::Err().Catch(hr);
    LogLine(std::wstring(context) + std::to_wstring(number) + L" ,Description = " + wren::Err().Description());
    wren::Err().Clear();
}

void DataControlCore::LogLine(const std::wstring& line)
{
    // A control without a logger yet logs through an empty one, which drops the line.
    if (!m_logger) return;
    // Receives the logger's answer, which is dropped along with its HRESULT, so a failing logger
    // does not disturb the caller.
    CComVariant ignored;
    (void)m_logger->Error(CComBSTR(line.c_str()), &ignored);
}

HRESULT DataControlCore::SetIndicatorMode(LONG mode)
{
    // A control without an indicator counts as success, so the hot state works without one. The
    // other indicator setters follow the same rule.
    if (m_status == nullptr) return S_OK;
    const CComVariant value(mode);
    return m_status->Object().PutProperty(DISPID_DTMStatusControl_Mode, &value);
}

HRESULT DataControlCore::ReadIndicatorMode(LONG* mode)
{
    if (m_status == nullptr) {
        *mode = m_statusMode;
        return S_OK;
    }
    CComVariant value;
    const HRESULT hr = m_status->Object().GetProperty(DISPID_DTMStatusControl_Mode, &value);
    // The caller's variable is left untouched here, which is why callers give it a start value:
    // StatusModeForTesting relies on its -1 to report an unreadable mode.
    if (FAILED(hr)) return hr;
    return wren::rt::CLng(value, mode);
}

HRESULT DataControlCore::MarkChangedUnlessInvalid()
{
    LONG mode = kStatusModeNone;
    const HRESULT hr = ReadIndicatorMode(&mode);
    // One return covers two cases: a failed read is passed on, while an invalid value returns the
    // successful hr and keeps its mark.
    if (FAILED(hr) || mode == kStatusModeInvalidValue) return hr;
    return SetIndicatorMode(kStatusModeValueChanged);
}

HRESULT DataControlCore::ClearChangedMark(LONG mode)
{
    LONG shown = kStatusModeNone;
    // Unlike the two neighbouring methods, a failed read is not passed on here: the mode is then
    // set as if no read error were shown.
    if (SUCCEEDED(ReadIndicatorMode(&shown)) && shown == kStatusModeReadError) return S_OK;
    return SetIndicatorMode(mode);
}

HRESULT DataControlCore::ClearReadError()
{
    LONG shown = kStatusModeNone;
    const HRESULT hr = ReadIndicatorMode(&shown);
    if (FAILED(hr) || shown != kStatusModeReadError) return hr;
    return SetIndicatorMode(kStatusModeNone);
}

LONG DataControlCore::StatusModeForTesting()
{
    LONG mode = -1;
    (void)ReadIndicatorMode(&mode);
    return mode;
}

HWND DataControlCore::TooltipWindowForTesting() const
{
    // The cast to the concrete class holds because RebuildTooltip and ReleaseCommon create the
    // object through cTooltip itself.
    return m_tooltip ? static_cast<cTooltip*>(m_tooltip.p)->WindowForTesting() : nullptr;
}

HRESULT DataControlCore::SetIndicatorText(BSTR text)
{
    if (m_status == nullptr) return S_OK;
    // A null BSTR is sent as an empty string.
    CComVariant value(text != nullptr ? text : L"");
    return m_status->Object().PutProperty(DISPID_DTMStatusControl_Text, &value);
}

HRESULT DataControlCore::SetIndicatorStretch(bool stretch)
{
    if (m_status == nullptr) return S_OK;
    // The bool constructor makes a VT_BOOL variant.
    const CComVariant value(stretch);
    return m_status->Object().PutProperty(DISPID_DTMStatusControl_Stretch, &value);
}

HRESULT DataControlCore::InitIndicator(IGenericDtm* genericDtm)
{
    if (m_status == nullptr) return S_OK;
    // The cast selects the IDispatch form of the variant, which holds its own reference during the
    // call.
    CComVariant argument(static_cast<IDispatch*>(genericDtm));
    return m_status->Object().Invoke1(DISPID_DTMStatusControl_Init, &argument);
}

void DataControlCore::ReleaseCommon()
{
    // Afterwards LogLine drops its lines and NotifyContainer succeeds without calling anyone,
    // since both check for null. The constituent pointers are not reset here.
    m_logger.Release();
    m_dataItemNode.Release();
    m_deviceDataNode.Release();
    if (!m_tooltip) (void)cTooltip::CreateInstance(nullptr, IID__cTooltip, reinterpret_cast<void**>(&m_tooltip));
    // Destroy must come before Release, which gives up the pointer needed for the call.
    if (m_tooltip) (void)m_tooltip->Destroy();
    m_tooltip.Release();
    m_container.Release();
    m_dtm.Release();
}

// ---- Persisted keys.

HRESULT DataControlCore::ReadCommonProperties(wren::PropertyBag& bag, const VARIANT& valueDefault)
{
    // Each value goes through its virtual put, so a control's overrides and the side effects of
    // the puts apply during loading too. The first failure skips all the remaining keys.
    CComVariant value;
    HRESULT hr = DataReadAs(bag, L"IDTMDataControl_Active", CComVariant(true), VT_BOOL, &value);
    if (SUCCEEDED(hr)) hr = PutActive(value.boolVal);
    if (SUCCEEDED(hr)) hr = DataReadAs(bag, L"IDtmControl_Enable", CComVariant(true), VT_BOOL, &value);
    if (SUCCEEDED(hr)) hr = PutEnable(value.boolVal);
    if (SUCCEEDED(hr)) hr = DataReadAs(bag, L"IDTMDataControl_Hot", CComVariant(false), VT_BOOL, &value);
    if (SUCCEEDED(hr)) hr = PutHot(value.boolVal);
    if (SUCCEEDED(hr)) hr = DataReadAs(bag, L"IDtmControl_Visible", CComVariant(true), VT_BOOL, &value);
    if (SUCCEEDED(hr)) hr = PutVisible(value.boolVal);
    if (SUCCEEDED(hr)) hr = DataReadAs(bag, L"IDTMDataControl_Name", CComVariant(L""), VT_BSTR, &value);
    if (SUCCEEDED(hr)) hr = PutName(value.bstrVal, L"IDTMDataControl_Name");
    // The default is the name just read under the other key, so a bag without this key keeps that
    // name. When both are present, this one wins, as they share one storage.
    if (SUCCEEDED(hr)) hr = DataReadAs(bag, L"IDtmControl_Name", CComVariant(m_name.c_str()), VT_BSTR, &value);
    if (SUCCEEDED(hr)) hr = PutName(value.bstrVal, L"IDtmControl_Name");
    if (SUCCEEDED(hr)) hr = DataReadAs(bag, L"IDTMDataControl_Value", valueDefault, VT_EMPTY, &value);
    // Must run before PreviousValue is read, because PutValue overwrites the previous value with
    // the new one.
    if (SUCCEEDED(hr)) hr = PutValue(value);
    if (SUCCEEDED(hr)) hr = DataReadAs(bag, L"IDTMDataControl_PreviousValue", CComVariant(L""), VT_EMPTY, &value);
    if (SUCCEEDED(hr)) hr = PutPreviousValue(value);
    if (SUCCEEDED(hr)) hr = DataReadAs(bag, L"IDTMDataControl_Access", CComVariant(kAccessReadWrite), VT_I4, &value);
    // PutAccess also puts Enable, so the access read here decides the final enabled state, not the
    // Enable key read earlier.
    if (SUCCEEDED(hr)) hr = PutAccess(value.lVal);
    if (SUCCEEDED(hr))
        hr = DataReadAs(bag, L"IDtmControl_DataMode", CComVariant(kDataModeOnlineOffline), VT_I4, &value);
    if (SUCCEEDED(hr)) hr = PutDataMode(value.lVal);
    if (SUCCEEDED(hr)) hr = DataReadAs(bag, L"IDTMDataControl_Source", CComVariant(LONG{0}), VT_I4, &value);
    if (SUCCEEDED(hr)) hr = PutSource(value.lVal);
    if (SUCCEEDED(hr)) hr = DataReadAs(bag, L"IDTMDataControl_CanSubscribe", CComVariant(true), VT_BOOL, &value);
    if (SUCCEEDED(hr)) hr = PutCanSubscribe(value.boolVal);
    return hr;
}

HRESULT DataControlCore::WriteCommonProperties(wren::PropertyBag& bag, const VARIANT& valueDefault,
                                               PreviousValueKey previousValue)
{
    CComVariant value;
    // Value get comes first because it brings m_value up to date from the inner control. If it
    // fails, no key is written.
    HRESULT hr = GetValue(&value);
    // Captures hr by reference, so after the first failed write the later calls do nothing and
    // that failure is returned. The defaults must match those in ReadCommonProperties; otherwise a
    // key left out because it equals its default would load as something else.
    auto write = [&](const wchar_t* key, const VARIANT& current, const VARIANT& defaultValue) {
        if (SUCCEEDED(hr)) hr = bag.WriteProperty(key, current, defaultValue);
    };
    // Called at three places, one for each enum value, so the key is written once. With
    // AfterAccess the order is Value, Access, PreviousValue, DataMode.
    auto writePrevious = [&](PreviousValueKey at) {
        if (at == previousValue) write(L"IDTMDataControl_PreviousValue", m_previousValue, CComVariant(L""));
    };
    write(L"IDTMDataControl_Active", CComVariant(m_active), CComVariant(true));
    write(L"IDtmControl_Enable", CComVariant(m_enable), CComVariant(true));
    // VARIANT_BOOL is a short, so passing m_hot itself would make a VT_I2 variant; the comparison
    // gives a real Boolean.
    write(L"IDTMDataControl_Hot", CComVariant(m_hot != VARIANT_FALSE), CComVariant(false));
    write(L"IDtmControl_Visible", CComVariant(m_visible), CComVariant(true));
    write(L"IDTMDataControl_Name", CComVariant(m_name.c_str()), CComVariant(L""));
    // Value and default are the same here. Loading works whether or not the bag stores the key,
    // since the reader falls back on IDTMDataControl_Name.
    write(L"IDtmControl_Name", CComVariant(m_name.c_str()), CComVariant(m_name.c_str()));
    write(L"IDTMDataControl_Value", value, valueDefault);
    writePrevious(PreviousValueKey::AfterValue);
    write(L"IDTMDataControl_Access", CComVariant(m_access), CComVariant(kAccessReadWrite));
    writePrevious(PreviousValueKey::AfterAccess);
    write(L"IDtmControl_DataMode", CComVariant(m_dataMode), CComVariant(kDataModeOnlineOffline));
    writePrevious(PreviousValueKey::AfterDataMode);
    write(L"IDTMDataControl_Source", CComVariant(m_source), CComVariant(LONG{0}));
    write(L"IDTMDataControl_CanSubscribe", CComVariant(m_canSubscribe), CComVariant(true));
    return hr;
}

}  // namespace wren::controls
