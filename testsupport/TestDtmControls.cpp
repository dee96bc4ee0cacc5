/*
 * Implements one scriptable control class for page tests; its kind decides which interfaces it
 * answers to, how it draws and under which CLSID it is registered. TestDtmControlClasses registers
 * a factory per table row, so code under test creates the controls through normal COM activation.
 * Most interface calls go through Call, which records them and returns the scripted result, and a
 * setter usually stores its value only if that result is a success. Keystrokes change the value
 * and notify the container as a user's edit would. A shared list of live controls lets a test find
 * the instances the page created.
 */
#include "testsupport/TestDtmControls.h"

#include "platform/activation/Activation.h"
#include "platform/automation/SafeArray.h"
#include "platform/persist/ControlPropertyStream.h"
#include "platform/registry/RegKey.h"

#include <algorithm>

namespace wren::test {

namespace {

// Holds every constructed control in creation order, as plain pointers without a reference. The
// constructor adds and the destructor removes, with no lock, so controls must be created, searched
// and destroyed on one thread.
std::vector<TestDtmControl*>& Live()
{
    static std::vector<TestDtmControl*> controls;
    return controls;
}

// A null BSTR counts as an empty string. Taking the length from SysStringLen keeps characters that
// follow an embedded null.
std::wstring Text(BSTR text) { return text != nullptr ? std::wstring(text, SysStringLen(text)) : std::wstring(); }

// Gives the text used both in the call records and in the drawing. An empty variant becomes an
// empty text; one that cannot be converted to a string shows its type number instead, so a VT_NULL
// value reads "(vt 1)".
std::wstring ValueText(const VARIANT& value)
{
    CComVariant text;
    if (value.vt == VT_EMPTY) return L"";
    if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return L"(vt " + std::to_wstring(value.vt) + L")";
    return Text(text.bstrVal);
}

template <class I>
bool Is(REFIID iid)
{
    return iid == __uuidof(I);
}

const wchar_t* const kChartNames[] = {L"ItemValue",     L"RangeHighValue", L"RangeLowValue", L"AlertHighValue",
                                      L"AlertLowValue", L"LimitHighValue", L"LimitLowValue"};

// Makes controls of one kind. SetKind must run before the factory is registered, because
// CreateInstance passes the stored kind to each new control and would otherwise make data
// controls.
class ControlFactory : public CComObjectRootEx<CComSingleThreadModel>, public IClassFactory {
public:
    BEGIN_COM_MAP(ControlFactory)
        COM_INTERFACE_ENTRY(IClassFactory)
    END_COM_MAP()
    void SetKind(TestControlKind kind) { m_kind = kind; }
    STDMETHOD(CreateInstance)(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (ppv == nullptr) return E_POINTER;
        *ppv = nullptr;
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        auto* control = new CComObject<TestDtmControlOfKind>(m_kind);
        // A new CComObject starts with a count of zero, so this reference keeps it alive during
        // QueryInterface. The Release below then either leaves the caller's reference as the only
        // one or, when the interface was refused, destroys the control.
        control->AddRef();
        const HRESULT hr = control->QueryInterface(riid, ppv);
        control->Release();
        return hr;
    }
    STDMETHOD(LockServer)(BOOL) override { return S_OK; }

private:
    TestControlKind m_kind = TestControlKind::Data;
};

}  // namespace

// The rows must stay in the order of the TestControlKind values: GetClassID uses the kind as an
// index into this table, and GetObjectCLSID takes row 1 as the data control. A new kind needs its
// row at the matching position.
const std::vector<TestControlClass>& TestControlClassTable()
{
    static const std::vector<TestControlClass> table = {
        {TestControlKind::Label, L"WrenTest.Label", GuidFromLiteral("7A5E0C10-3B1D-4E2F-9A61-5C4B3D2E1F01")},
        {TestControlKind::Data, L"WrenTest.DataControl", GuidFromLiteral("7A5E0C10-3B1D-4E2F-9A61-5C4B3D2E1F02")},
        {TestControlKind::Enumeration, L"WrenTest.EnumControl",
         GuidFromLiteral("7A5E0C10-3B1D-4E2F-9A61-5C4B3D2E1F03")},
        {TestControlKind::TextBox, L"WrenTest.TextBox", GuidFromLiteral("7A5E0C10-3B1D-4E2F-9A61-5C4B3D2E1F04")},
        {TestControlKind::Gauge, L"WrenTest.Gauge", GuidFromLiteral("7A5E0C10-3B1D-4E2F-9A61-5C4B3D2E1F05")},
        {TestControlKind::Trend, L"WrenTest.Trend", GuidFromLiteral("7A5E0C10-3B1D-4E2F-9A61-5C4B3D2E1F06")},
        {TestControlKind::WaveForm, L"WrenTest.WaveForm", GuidFromLiteral("7A5E0C10-3B1D-4E2F-9A61-5C4B3D2E1F07")},
    };
    return table;
}

TestDtmControl::TestDtmControl(TestControlKind kind) : m_kind(kind)
{
    // The natural size is given in pixels but the extent is kept in HIMETRIC units; at 96 dpi, 120
    // by 22 pixels become 3175 by 582.
    const SIZEL natural{120, 22};
    AtlPixelToHiMetric(&natural, &m_sizeExtent);
    Live().push_back(this);
}

// Without this the shared list would keep a dangling pointer that Find would follow.
TestDtmControl::~TestDtmControl() { std::erase(Live(), this); }

// Gives the data control's class whatever the kind of the instance; GetClassID is the one that
// follows the kind.
const CLSID& TestDtmControl::GetObjectCLSID() { return TestControlClassTable()[1].clsid; }

// Returns a copy of the list, so a caller can loop over it while controls come and go. The
// pointers hold no reference and may outlive their controls.
std::vector<TestDtmControl*> TestDtmControl::LiveControls() { return Live(); }

// Searches in creation order, and index picks among controls of the same name. It is only
// decremented on a name match: with two controls named PV, index 1 skips the first (1 becomes 0)
// and returns the second. Too few matches give null.
TestDtmControl* TestDtmControl::Find(const std::wstring& name, std::size_t index)
{
    for (TestDtmControl* control : Live()) {
        if (control->m_name == name && index-- == 0) return control;
    }
    return nullptr;
}

// Tells which interfaces the kind may expose, so that one class can pass for several controls. A
// gauge passes as a data, enumeration and subscription control at once, while a label is refused
// all the interfaces listed here. An interface not listed is not restricted by kind.
bool TestDtmControl::AnswersTo(REFIID iid) const
{
    const bool data = m_kind == TestControlKind::Data || m_kind == TestControlKind::Enumeration ||
                      m_kind == TestControlKind::TextBox || m_kind == TestControlKind::Gauge;
    if (Is<IDTMDataControl>(iid)) return data;
    if (Is<IDTMEnumeration>(iid)) return m_kind == TestControlKind::Enumeration || m_kind == TestControlKind::Gauge;
    if (Is<IDTMControlFormatter>(iid)) return m_kind == TestControlKind::TextBox;
    if (Is<IDtmDataSubscriptionControl>(iid) || Is<IDtmDataSubscriptionControlRange>(iid)) {
        return m_kind == TestControlKind::Gauge;
    }
    if (Is<IDtmTrendControl>(iid)) return m_kind == TestControlKind::Trend;
    if (Is<IDtmWaveFormControl>(iid)) return m_kind == TestControlKind::WaveForm;
    return true;
}

// Records the call before looking up its result, so a call scripted to fail still appears in the
// record. The method text is the key for both, so a test must use exactly the same string; usual
// is the result handed to the recorder as the default.
HRESULT TestDtmControl::Call(const wchar_t* method, std::vector<std::wstring> args, HRESULT usual)
{
    m_recorder.Record(method, std::move(args));
    return m_recorder.ResultFor(method, usual);
}

// Shared by the value setters. A scripted failure leaves the member and the drawing as they were,
// though the attempted value is recorded.
HRESULT TestDtmControl::PutValue(const wchar_t* method, CComVariant& member, const VARIANT& value)
{
    const HRESULT hr = Call(method, {ValueText(value)});
    if (SUCCEEDED(hr)) {
        member = value;
        Redraw();
    }
    return hr;
}

HRESULT TestDtmControl::GetValue(const wchar_t* method, const CComVariant& member, VARIANT* value)
{
    if (value == nullptr) return E_POINTER;
    const HRESULT hr = Call(method);
    if (FAILED(hr)) return hr;
    // VariantCopy clears its destination first, and the caller's variant may be uninitialised;
    // without VariantInit it could free a garbage pointer.
    VariantInit(value);
    return VariantCopy(value, &member);
}

// A control that has no window yet has nothing to repaint; its state is simply drawn later.
void TestDtmControl::Redraw()
{
    if (m_hWnd != nullptr) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// SendMessage returns only after OnChar has run, so the container is told of each character before
// the next arrives. Typing "12" gives two notifications, with the values "1" and "12". The window
// must already exist.
void TestDtmControl::TypeText(const std::wstring& text)
{
    for (wchar_t c : text) SendMessageW(m_hWnd, WM_CHAR, c, 0);
}

// The first character of an edit saves the current value as the previous one and starts an empty
// text, so typing replaces the value instead of extending it. With a value of 5, typing "12"
// leaves the value "12" and the previous value 5. The value becomes a string whatever its type was
// before.
LRESULT TestDtmControl::OnChar(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    if (!m_hot) {
        m_previousValue = m_value;
        m_typed.clear();
    }
    // Backspace as the first key of an edit finds the typed text just cleared, so it leaves an
    // empty value rather than shortening the old one.
    if (wParam == VK_BACK) {
        if (!m_typed.empty()) m_typed.pop_back();
    } else {
        m_typed.push_back(static_cast<wchar_t>(wParam));
    }
    m_value = m_typed.c_str();
    m_hot = true;
    m_mode = kStatusModeValueChanged;
    Redraw();
    // The container is told last, so whatever it reads back from the control already shows the new
    // value, the hot flag and the changed mode.
    if (m_container) m_container->UserValueChanged(this);
    return 0;
}

LRESULT TestDtmControl::OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    // Only Delete is an edit here. Clearing handled passes other keys on to the default
    // processing.
    if (wParam != VK_DELETE) {
        handled = FALSE;
        return 0;
    }
    // During a running edit the value saved at its start must survive: after 5 was replaced by the
    // typed "12", Delete empties the value but the previous value stays 5.
    if (!m_hot) m_previousValue = m_value;
    m_typed.clear();
    m_value = L"";
    m_hot = true;
    m_mode = kStatusModeValueChanged;
    Redraw();
    if (m_container) m_container->UserValueChanged(this);
    return 0;
}

HRESULT TestDtmControl::OnDraw(ATL_DRAWINFO& di)
{
    const RECT r = *di.prcBounds;
    COLORREF background = RGB(255, 255, 255);
    // Stays empty unless the mode chosen below brings a text. A non-empty status replaces the
    // value in the drawing of labels, data, enumeration and text box controls; gauges, trends and
    // wave forms show a mode by its colour only.
    std::wstring status;
    // A failed write shows as such although the control stays hot.
    switch (m_mode == kStatusModeWriteError || !m_hot ? m_mode : kStatusModeValueChanged) {
    case kStatusModeValueChanged: background = RGB(255, 255, 0); break;
    case kStatusModeWriteError:
        background = RGB(255, 160, 160);
        status = m_modeText;
        break;
    case kStatusModeDynamicValue: background = RGB(170, 210, 255); break;
    case kStatusModeReadError:
        background = RGB(255, 200, 140);
        status = m_modeText;
        break;
    case kStatusModeNotLoaded:
        background = RGB(200, 200, 200);
        status = L"DataNot Loaded";
        break;
    default: break;
    }
    // Comes after the mode's colour on purpose: a disabled control is grey in every mode.
    if (!m_enabled) background = RGB(224, 224, 224);
    HBRUSH brush = CreateSolidBrush(background);
    FillRect(di.hdcDraw, &r, brush);
    DeleteObject(brush);
    HBRUSH frame = CreateSolidBrush(RGB(0, 0, 0));
    FrameRect(di.hdcDraw, &r, frame);
    DeleteObject(frame);
    std::wstring text;
    // Trends draw only the item value out of their seven chart values, and wave forms the number
    // of points. A gauge lists its values in the order their names first arrived, for example "G1
    // 1.5 20 " for a gauge named G1.
    switch (m_kind) {
    case TestControlKind::Trend: text = m_yLabel + L" / " + m_xLabel + L": " + ValueText(m_chartValues[0]); break;
    case TestControlKind::WaveForm: text = m_title + L" " + std::to_wstring(m_points) + L" points"; break;
    case TestControlKind::Gauge:
        text = m_name + L" ";
        for (const auto& [name, value] : m_subscriptionValues) text += ValueText(value) + L" ";
        break;
    default: text = status.empty() ? ValueText(m_value) : status; break;
    }
    SetBkMode(di.hdcDraw, TRANSPARENT);
    SetTextColor(di.hdcDraw, m_enabled ? RGB(0, 0, 0) : RGB(128, 128, 128));
    RECT inner{r.left + 3, r.top, r.right - 3, r.bottom};
    DrawTextW(di.hdcDraw, text.c_str(), -1, &inner, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    return S_OK;
}

// ---- IDtmControl

STDMETHODIMP TestDtmControl::Init(IGenericDtm* genericDtm)
{
    const HRESULT hr = Call(L"IDtmControl::Init", {ArgText(genericDtm)});
    if (SUCCEEDED(hr)) m_genericDtm = genericDtm;
    return hr;
}
STDMETHODIMP TestDtmControl::get_GenericDtm(IGenericDtm** genericDtm) { return m_genericDtm.CopyTo(genericDtm); }
// Setters like this one, which assign without going through Call, leave no record and cannot be
// scripted to fail.
STDMETHODIMP TestDtmControl::put_GenericDtm(IGenericDtm* genericDtm)
{
    m_genericDtm = genericDtm;
    return S_OK;
}
STDMETHODIMP TestDtmControl::get_DtmContainer(IDtmContainerControl** container)
{
    return m_container.CopyTo(container);
}
// OnChar and OnKeyDown report edits to the container stored here; until one is set, edits change
// the control without telling anyone.
STDMETHODIMP TestDtmControl::put_DtmContainer(IDtmContainerControl* container)
{
    const HRESULT hr = Call(L"IDtmControl::put_DtmContainer", {ArgText(container)});
    if (SUCCEEDED(hr)) m_container = container;
    return hr;
}
STDMETHODIMP TestDtmControl::get_DataMode(LONG* dataMode)
{
    const HRESULT hr = Call(L"IDtmControl::get_DataMode");
    if (SUCCEEDED(hr) && dataMode != nullptr) *dataMode = m_dataMode;
    return hr;
}
STDMETHODIMP TestDtmControl::put_DataMode(LONG dataMode)
{
    m_dataMode = dataMode;
    return S_OK;
}
STDMETHODIMP TestDtmControl::get_Name(BSTR* name)
{
    if (name == nullptr) return E_POINTER;
    *name = nullptr;
    // The output was set to null above, so a scripted failure hands out no string. On success the
    // caller owns the new BSTR and must free it.
    const HRESULT hr = Call(L"IDtmControl::get_Name");
    if (SUCCEEDED(hr)) *name = SysAllocString(m_name.c_str());
    return hr;
}
STDMETHODIMP TestDtmControl::put_Name(BSTR name)
{
    const HRESULT hr = Call(L"IDtmControl::put_Name", {ArgText(name)});
    if (SUCCEEDED(hr)) m_name = Text(name);
    return hr;
}
STDMETHODIMP TestDtmControl::get_Enable(VARIANT_BOOL* enable)
{
    if (enable == nullptr) return E_POINTER;
    *enable = m_enabled ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}
// Changes the flag and the drawing only; the window itself is not disabled.
STDMETHODIMP TestDtmControl::put_Enable(VARIANT_BOOL enable)
{
    const HRESULT hr = Call(L"IDtmControl::put_Enable", {FlagText(enable)});
    if (SUCCEEDED(hr)) {
        m_enabled = enable != VARIANT_FALSE;
        Redraw();
    }
    return hr;
}
STDMETHODIMP TestDtmControl::get_Visible(VARIANT_BOOL* visible)
{
    if (visible == nullptr) return E_POINTER;
    *visible = m_visible ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}
STDMETHODIMP TestDtmControl::put_Visible(VARIANT_BOOL visible)
{
    const HRESULT hr = Call(L"IDtmControl::put_Visible", {FlagText(visible)});
    if (SUCCEEDED(hr)) {
        m_visible = visible != VARIANT_FALSE;
        // Before the window exists only the flag changes.
        if (m_hWnd != nullptr) ::ShowWindow(m_hWnd, m_visible ? SW_SHOW : SW_HIDE);
    }
    return hr;
}

// ---- IDTMDataControl

STDMETHODIMP TestDtmControl::get_Hot(VARIANT_BOOL* hot)
{
    if (hot == nullptr) return E_POINTER;
    // Asks the recorder for the result without recording the call, so reads of the hot flag do not
    // show up in a test's list of calls. The flag is handed out even with a failing result.
    const HRESULT hr = m_recorder.ResultFor(L"IDTMDataControl::get_Hot", S_OK);
    *hot = m_hot ? VARIANT_TRUE : VARIANT_FALSE;
    return hr;
}
// Clearing the flag ends the edit but leaves the mode alone, so the control keeps the changed
// colour until SetMode is called. The next typed character then starts a new text and saves the
// value again.
STDMETHODIMP TestDtmControl::put_Hot(VARIANT_BOOL hot)
{
    const HRESULT hr = Call(L"IDTMDataControl::put_Hot", {FlagText(hot)});
    if (SUCCEEDED(hr)) {
        m_hot = hot != VARIANT_FALSE;
        Redraw();
    }
    return hr;
}
STDMETHODIMP TestDtmControl::get_Source(LONG* source)
{
    // The value is written whatever the scripted result is, unlike in get_DataMode, which leaves
    // the output alone on failure.
    const HRESULT hr = Call(L"IDTMDataControl::get_Source");
    if (source != nullptr) *source = m_source;
    return hr;
}
STDMETHODIMP TestDtmControl::put_Source(LONG source)
{
    m_source = source;
    return S_OK;
}
STDMETHODIMP TestDtmControl::get_Access(LONG* access)
{
    if (access == nullptr) return E_POINTER;
    *access = m_access;
    return S_OK;
}
STDMETHODIMP TestDtmControl::put_Access(LONG access)
{
    const HRESULT hr = Call(L"IDTMDataControl::put_Access", {ArgText(static_cast<long long>(access))});
    if (SUCCEEDED(hr)) m_access = access;
    return hr;
}
STDMETHODIMP TestDtmControl::get_Value(VARIANT* value)
{
    return GetValue(L"IDTMDataControl::get_Value", m_value, value);
}
STDMETHODIMP TestDtmControl::put_Value(VARIANT value)
{
    return PutValue(L"IDTMDataControl::put_Value", m_value, value);
}
STDMETHODIMP TestDtmControl::get_PreviousValue(VARIANT* value)
{
    return GetValue(L"IDTMDataControl::get_PreviousValue", m_previousValue, value);
}
STDMETHODIMP TestDtmControl::put_PreviousValue(VARIANT value)
{
    return PutValue(L"IDTMDataControl::put_PreviousValue", m_previousValue, value);
}
STDMETHODIMP TestDtmControl::get_Active(VARIANT_BOOL* active)
{
    const HRESULT hr = Call(L"IDTMDataControl::get_Active");
    if (active != nullptr) *active = m_active ? VARIANT_TRUE : VARIANT_FALSE;
    return hr;
}
STDMETHODIMP TestDtmControl::put_Active(VARIANT_BOOL active)
{
    m_active = active != VARIANT_FALSE;
    return S_OK;
}
STDMETHODIMP TestDtmControl::get_CanSubscribe(VARIANT_BOOL* canSubscribe)
{
    const HRESULT hr = Call(L"IDTMDataControl::get_CanSubscribe");
    if (canSubscribe != nullptr) *canSubscribe = m_canSubscribe ? VARIANT_TRUE : VARIANT_FALSE;
    return hr;
}
STDMETHODIMP TestDtmControl::put_CanSubscribe(VARIANT_BOOL canSubscribe)
{
    m_canSubscribe = canSubscribe != VARIANT_FALSE;
    return S_OK;
}
STDMETHODIMP TestDtmControl::get_DataItemDef(IDispatch** node) { return m_dataItemDef.CopyTo(node); }
STDMETHODIMP TestDtmControl::putref_DataItemDef(IDispatch* node)
{
    const HRESULT hr = Call(L"IDTMDataControl::putref_DataItemDef", {ArgText(node)});
    if (SUCCEEDED(hr)) m_dataItemDef = node;
    return hr;
}
STDMETHODIMP TestDtmControl::get_DeviceDataDef(IDispatch** node) { return m_deviceDataDef.CopyTo(node); }
STDMETHODIMP TestDtmControl::putref_DeviceDataDef(IDispatch* node)
{
    m_deviceDataDef = node;
    return S_OK;
}
// The mode is stored even during an edit, but a hot control goes on drawing as changed unless the
// mode is a write error. A dynamic mode set on a hot control therefore becomes visible only once
// the hot flag is cleared.
STDMETHODIMP TestDtmControl::SetMode(LONG mode, BSTR text)
{
    const HRESULT hr = Call(L"IDTMDataControl::SetMode", {ArgText(static_cast<long long>(mode)), ArgText(text)});
    if (SUCCEEDED(hr)) {
        m_mode = mode;
        m_modeText = Text(text);
        Redraw();
    }
    return hr;
}
// This and the next three methods give fixed answers without recording: valid, writable, no error
// and a null text, which as a BSTR means an empty string.
STDMETHODIMP TestDtmControl::Validate(VARIANT_BOOL* valid)
{
    if (valid != nullptr) *valid = VARIANT_TRUE;
    return S_OK;
}
STDMETHODIMP TestDtmControl::CanWrite(VARIANT_BOOL* canWrite)
{
    if (canWrite != nullptr) *canWrite = VARIANT_TRUE;
    return S_OK;
}
STDMETHODIMP TestDtmControl::IsError(VARIANT_BOOL* isError)
{
    if (isError != nullptr) *isError = VARIANT_FALSE;
    return S_OK;
}
STDMETHODIMP TestDtmControl::ErrorString(BSTR* text)
{
    if (text != nullptr) *text = nullptr;
    return S_OK;
}
// Replaces the value only. Unlike typing, it does not set the hot flag, save the previous value or
// notify the container.
STDMETHODIMP TestDtmControl::SetUserValue(VARIANT* value)
{
    return value != nullptr ? PutValue(L"IDTMDataControl::SetUserValue", m_value, *value) : E_POINTER;
}
STDMETHODIMP TestDtmControl::SetDeviceValue(VARIANT* value)
{
    if (value == nullptr) return E_POINTER;
    const HRESULT hr = Call(L"IDTMDataControl::SetDeviceValue", {ValueText(*value)});
    // A device value must not overwrite what the user is typing. If 7 arrives while the control is
    // hot with "12", the call is recorded and succeeds but both values stay; otherwise value and
    // previous value both become 7.
    if (SUCCEEDED(hr) && !m_hot) {
        m_value = *value;
        m_previousValue = *value;
        Redraw();
    }
    return hr;
}

// ---- IDTMEnumeration, IDTMControlFormatter

STDMETHODIMP TestDtmControl::get_EnumDataDef(IDispatch** node) { return m_enumDataDef.CopyTo(node); }
STDMETHODIMP TestDtmControl::putref_EnumDataDef(IDispatch* node)
{
    const HRESULT hr = Call(L"IDTMEnumeration::putref_EnumDataDef", {ArgText(node)});
    if (SUCCEEDED(hr)) m_enumDataDef = node;
    return hr;
}
STDMETHODIMP TestDtmControl::get_EditFormat(BSTR* format)
{
    if (format == nullptr) return E_POINTER;
    *format = SysAllocString(m_editFormat.c_str());
    return S_OK;
}
STDMETHODIMP TestDtmControl::put_EditFormat(BSTR format)
{
    const HRESULT hr = Call(L"IDTMControlFormatter::put_EditFormat", {ArgText(format)});
    if (SUCCEEDED(hr)) m_editFormat = Text(format);
    return hr;
}

// ---- Subscription, gauge, trend and wave form

STDMETHODIMP TestDtmControl::get_SubscriptionItems(SAFEARRAY** items)
{
    if (items == nullptr) return E_POINTER;
    *items = nullptr;
    const HRESULT hr = Call(L"IDtmDataSubscriptionControl::get_SubscriptionItems");
    if (FAILED(hr)) return hr;
    *items = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(m_subscriptionItems.size()));
    for (LONG i = 0; i < static_cast<LONG>(m_subscriptionItems.size()); ++i) {
        BSTR name = SysAllocString(m_subscriptionItems[static_cast<std::size_t>(i)].c_str());
        // SafeArrayPutElement stores its own copy of the string, so the local one has to be freed
        // in each round.
        SafeArrayPutElement(*items, &i, name);
        SysFreeString(name);
    }
    return hr;
}
STDMETHODIMP TestDtmControl::put_SubscriptionItems(SAFEARRAY*) { return E_NOTIMPL; }
// Keeps one entry per name, compared case-sensitively, in order of first arrival. After PV=1, SV=2
// and PV=3 the list holds PV=3, then SV=2. Names are not checked against the subscription items.
STDMETHODIMP TestDtmControl::UpdateSubscriptionValues(BSTR name, VARIANT value)
{
    const HRESULT hr =
        Call(L"IDtmDataSubscriptionControl::UpdateSubscriptionValues", {ArgText(name), ValueText(value)});
    if (SUCCEEDED(hr)) {
        auto found = std::find_if(m_subscriptionValues.begin(), m_subscriptionValues.end(),
                                  [&](const auto& entry) { return entry.first == Text(name); });
        if (found == m_subscriptionValues.end()) {
            m_subscriptionValues.emplace_back(Text(name), CComVariant(value));
        } else {
            found->second = value;
        }
        Redraw();
    }
    return hr;
}
STDMETHODIMP TestDtmControl::get_GaugeDataDef(IDispatch** node) { return m_gaugeDataDef.CopyTo(node); }
STDMETHODIMP TestDtmControl::putref_GaugeDataDef(IDispatch* node)
{
    const HRESULT hr = Call(L"IDtmDataSubscriptionControlRange::putref_GaugeDataDef", {ArgText(node)});
    if (SUCCEEDED(hr)) m_gaugeDataDef = node;
    return hr;
}
STDMETHODIMP TestDtmControl::get_TrendDataDef(IDispatch** node) { return m_trendDataDef.CopyTo(node); }
STDMETHODIMP TestDtmControl::putref_TrendDataDef(IDispatch* node)
{
    // Recorded without an interface prefix, as are put_XLabel and put_YLabel below; scripts and
    // lookups must use this short text.
    const HRESULT hr = Call(L"putref_TrendDataDef", {ArgText(node)});
    if (SUCCEEDED(hr)) m_trendDataDef = node;
    return hr;
}

// Defines the getter and setter of one chart value. The name is also turned into text for the
// record, so ItemValue with index 0 is recorded as "IDtmTrendControl::put_ItemValue" and stored in
// m_chartValues[0]. Each name needs an index of its own.
#define WREN_TEST_CHART_VALUE(Name, index)                                             \
    STDMETHODIMP TestDtmControl::get_##Name(VARIANT* value)                            \
    {                                                                                  \
        return GetValue(L"IDtmTrendControl::get_" #Name, m_chartValues[index], value); \
    }                                                                                  \
    STDMETHODIMP TestDtmControl::put_##Name(VARIANT value)                             \
    {                                                                                  \
        return PutValue(L"IDtmTrendControl::put_" #Name, m_chartValues[index], value); \
    }
WREN_TEST_CHART_VALUE(ItemValue, 0)
WREN_TEST_CHART_VALUE(RangeHighValue, 1)
WREN_TEST_CHART_VALUE(RangeLowValue, 2)
WREN_TEST_CHART_VALUE(AlertHighValue, 3)
WREN_TEST_CHART_VALUE(AlertLowValue, 4)
WREN_TEST_CHART_VALUE(LimitHighValue, 5)
WREN_TEST_CHART_VALUE(LimitLowValue, 6)
#undef WREN_TEST_CHART_VALUE

STDMETHODIMP TestDtmControl::get_XLabel(BSTR* label)
{
    if (label == nullptr) return E_POINTER;
    *label = SysAllocString(m_xLabel.c_str());
    return S_OK;
}
STDMETHODIMP TestDtmControl::put_XLabel(BSTR label)
{
    const HRESULT hr = Call(L"put_XLabel", {ArgText(label)});
    if (SUCCEEDED(hr)) m_xLabel = Text(label);
    return hr;
}
STDMETHODIMP TestDtmControl::get_YLabel(BSTR* label)
{
    if (label == nullptr) return E_POINTER;
    *label = SysAllocString(m_yLabel.c_str());
    return S_OK;
}
STDMETHODIMP TestDtmControl::put_YLabel(BSTR label)
{
    const HRESULT hr = Call(L"put_YLabel", {ArgText(label)});
    if (SUCCEEDED(hr)) m_yLabel = Text(label);
    return hr;
}
// The units and axis limits are only recorded; nothing is stored, and the drawing does not depend
// on them.
STDMETHODIMP TestDtmControl::put_SetXUnit(VARIANT unit)
{
    return Call(L"IDtmWaveFormControl::put_SetXUnit", {ValueText(unit)});
}
STDMETHODIMP TestDtmControl::put_SetYUnit(VARIANT unit)
{
    return Call(L"IDtmWaveFormControl::put_SetYUnit", {ValueText(unit)});
}
STDMETHODIMP TestDtmControl::put_SetXUpperValue(VARIANT value)
{
    return Call(L"IDtmWaveFormControl::put_SetXUpperValue", {ValueText(value)});
}
STDMETHODIMP TestDtmControl::put_SetXLowerValue(VARIANT value)
{
    return Call(L"IDtmWaveFormControl::put_SetXLowerValue", {ValueText(value)});
}
STDMETHODIMP TestDtmControl::put_SetXAxisValues(SAFEARRAY** values)
{
    const HRESULT hr =
        Call(L"IDtmWaveFormControl::put_SetXAxisValues", {ArgText(values != nullptr ? *values : nullptr)});
    if (values != nullptr && *values != nullptr) {
        LONG upper = -1;
        SafeArrayGetUBound(*values, 1, &upper);
        // Takes a lower bound of 0: five points have the upper bound 4 and count as 5, an empty
        // array has -1 and counts as 0. The count is updated even when the scripted result is a
        // failure.
        m_points = static_cast<std::size_t>(upper + 1);
    }
    return hr;
}
STDMETHODIMP TestDtmControl::put_SetYAxisValues(SAFEARRAY** values)
{
    return Call(L"IDtmWaveFormControl::put_SetYAxisValues", {ArgText(values != nullptr ? *values : nullptr)});
}
STDMETHODIMP TestDtmControl::DrawChart()
{
    // Counts and repaints before asking for the result, so a drawing scripted to fail is still
    // counted.
    ++m_drawn;
    Redraw();
    return Call(L"IDtmWaveFormControl::DrawChart");
}
STDMETHODIMP TestDtmControl::get_title(BSTR* title)
{
    if (title == nullptr) return E_POINTER;
    *title = SysAllocString(m_title.c_str());
    return S_OK;
}
STDMETHODIMP TestDtmControl::put_title(BSTR title)
{
    const HRESULT hr = Call(L"IDtmWaveFormControl::put_title", {ArgText(title)});
    if (SUCCEEDED(hr)) m_title = Text(title);
    return hr;
}

// ---- Persistence

STDMETHODIMP TestDtmControl::GetClassID(CLSID* clsid)
{
    if (clsid == nullptr) return E_POINTER;
    *clsid = TestControlClassTable()[static_cast<std::size_t>(m_kind)].clsid;
    return S_OK;
}

// Restores the persisted settings. A stream that cannot be read changes nothing, and a property
// that is absent or of another type leaves its member as it was.
STDMETHODIMP TestDtmControl::Load(IStream* stream)
{
    ControlPropertySet set;
    const HRESULT hr = LoadControlProperties(stream, &set);
    if (FAILED(hr)) return hr;
    if (const auto* name = set.Find(L"name"); name != nullptr && std::holds_alternative<std::wstring>(*name)) {
        m_name = std::get<std::wstring>(*name);
    }
    const auto number = [&](const wchar_t* key, LONG& member) {
        if (const auto* value = set.Find(key); value != nullptr && std::holds_alternative<LONG>(*value)) {
            member = std::get<LONG>(*value);
        }
    };
    const auto flag = [&](const wchar_t* key, bool& member) {
        if (const auto* value = set.Find(key); value != nullptr && std::holds_alternative<bool>(*value)) {
            member = std::get<bool>(*value);
        }
    };
    number(L"datamode", m_dataMode);
    number(L"source", m_source);
    flag(L"active", m_active);
    flag(L"cansubscribe", m_canSubscribe);
    if (const auto* items = set.Find(L"subscriptionitems");
        items != nullptr && std::holds_alternative<std::wstring>(*items)) {
        m_subscriptionItems.clear();
        std::wstring rest = std::get<std::wstring>(*items);
        // Cuts off one name per round; what is left after the last comma is added below. "PV,SV"
        // gives PV and SV, a text without a comma gives one name, and "PV," gives PV and an empty
        // name. Blanks are kept.
        for (std::size_t comma; (comma = rest.find(L',')) != std::wstring::npos; rest.erase(0, comma + 1)) {
            m_subscriptionItems.push_back(rest.substr(0, comma));
        }
        m_subscriptionItems.push_back(rest);
    }
    return S_OK;
}

// ---- Registration

TestDtmControlClasses::TestDtmControlClasses()
{
    // Must run before a page creates its controls. Registration takes its own reference to the
    // factory, so the local one is released in every case; a class that fails to register leaves
    // no cookie to revoke.
    for (const TestControlClass& entry : TestControlClassTable()) {
        auto* factory = new CComObject<ControlFactory>();
        factory->SetKind(entry.kind);
        factory->AddRef();
        DWORD cookie = 0;
        if (SUCCEEDED(CoRegisterClassObject(entry.clsid, factory->GetUnknown(), CLSCTX_INPROC_SERVER,
                                            REGCLS_MULTIPLEUSE, &cookie))) {
            m_cookies.push_back(cookie);
        }
        factory->Release();
        // The ProgID key maps the readable name to the CLSID, for code that looks a control up by
        // name.
        CRegKey key;
        if (key.Create(HKEY_CLASSES_ROOT, (std::wstring(entry.progId) + L"\\CLSID").c_str()) == ERROR_SUCCESS) {
            key.SetStringValue(nullptr, GuidToString(entry.clsid).c_str());
        }
    }
}

// Ends the creation of new controls; those already handed out live on until their last reference
// is released.
TestDtmControlClasses::~TestDtmControlClasses()
{
    // The ProgID keys stay: suites of one test program run in processes of their own at the same
    // time and share the program's registry file.
    for (DWORD cookie : m_cookies) CoRevokeClassObject(cookie);
}

}  // namespace wren::test
