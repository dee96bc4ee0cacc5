// DtmUIBase: control lookup, values, enabling and visibility of controls, the unsaved-changes
// flag, translations, enumerations and the value cache.

#include "DtmLib/page/DtmUIBase.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/page/PageSupport.h"

#include "platform/mfc/Afxwin.h"

#include <algorithm>
#include <cwctype>

namespace DtmLib {

namespace {

// A query that fails with anything but E_NOINTERFACE raises; a null source raises E_POINTER.
template <class I, class From>
CComPtr<I> QueryStrict(From* from)
{
    // Raising here keeps a lookup that came back empty from being passed along a chain of queries
    // unnoticed.
    if (from == nullptr) _com_issue_error(E_POINTER);
    CComPtr<I> result;
    const HRESULT hr = from->QueryInterface(__uuidof(I), reinterpret_cast<void**>(&result));
    // E_NOINTERFACE is let through as an empty pointer, so a caller has to test the result before
    // using it. EnableControls and ShowControls turn that case into E_POINTER themselves.
    if (FAILED(hr) && hr != E_NOINTERFACE) _com_issue_error(hr);
    return result;
}

// The identity of a COM object (its IUnknown), for comparing two pointers to one control.
CComPtr<IUnknown> ComIdentity(IUnknown* object)
{
    CComPtr<IUnknown> identity;
    // COM guarantees one fixed pointer per object only for a query for IID_IUnknown. Pointers to
    // other interfaces of the same object may differ, so comparing those directly could miss a
    // match.
    if (object != nullptr) (void)object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
    return identity;
}

// Carries the search through EnumChildWindows: control goes in, and host comes out, staying null
// when no child window holds the control.
struct ControlHostSearch {
    // Borrowed without a reference; the caller's CComPtr has to outlive the enumeration.
    IUnknown* control;  // an identity
    HWND host;
};

// Returning TRUE moves on to the next window and FALSE ends the enumeration, so the first window
// that holds the control wins.
BOOL CALLBACK FindControlHost(HWND window, LPARAM search)
{
    auto* wanted = reinterpret_cast<ControlHostSearch*>(search);
    const CComPtr<IUnknown> hosted = HostedControl(window);
    // Only the hosted side is reduced to its identity here, so wanted->control must already be one
    // or the comparison would not match.
    if (!hosted || ComIdentity(hosted.p).p != wanted->control) return TRUE;
    wanted->host = window;
    return FALSE;
}

}  // namespace

// Goes through MFC's handle map, which belongs to the current module state; GetDtmControlFromID
// and the ShowControls overloads switch that state before they get here. A window that hosts no
// control gives an empty pointer. GetControlUnknown adds no reference of its own, so the CComPtr
// built from it takes the one that the caller holds.
CComPtr<IUnknown> HostedControl(HWND window)
{
    CWnd* wrapper = window != nullptr ? CWnd::FromHandle(window) : nullptr;
    return CComPtr<IUnknown>(wrapper != nullptr ? wrapper->GetControlUnknown() : nullptr);
}

// Two steps: the child window's control is found as IDtmControl, then asked for IDTMDataControl.
// The result is empty both when the id has no control and when the control has no such interface;
// other query errors raise.
CComPtr<IDTMDataControl> DtmUIBase::GetDtmDataControlFromID(int id)
{
    DTM_SCOPE_TRACE("DtmUIBase::GetDtmDataControlFromID");
    const CComPtr<IDtmControl> control = GetDtmControlFromID(id);
    return control ? QueryStrict<IDTMDataControl>(control.p) : CComPtr<IDTMDataControl>();
}

CComPtr<IDtmControl> DtmUIBase::GetDtmControlFromID(int id)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    DTM_SCOPE_TRACE("DtmUIBase::GetDtmControlFromID");
    // The handle can outlast its window, so it is tested with IsWindow as well as for null.
    if (_WndHandle == nullptr || !IsWindow(_WndHandle)) return {};
    const HWND item = ::GetDlgItem(_WndHandle, id);
    if (item == nullptr) return {};
    const CComPtr<IUnknown> control = HostedControl(item);
    return control ? QueryStrict<IDtmControl>(control.p) : CComPtr<IDtmControl>();
}

// Appends to the list without clearing it, so a caller can gather several names in one list. The
// pointers carry no extra reference and are good only while the page's controls live.
void DtmUIBase::FindDataControlList(const std::wstring& itemName, std::list<IDTMDataControl*>& controls)
{
    DTM_SCOPE_TRACE("DtmUIBase::FindDataControlList");
    // The map can hold several controls under one item name, and equal_range yields them all; an
    // unknown name gives an empty range and adds nothing.
    const auto [first, last] = _DataControls.equal_range(itemName);
    for (auto it = first; it != last; ++it) controls.push_back(it->second);
}

void DtmUIBase::FindControlList(const std::wstring& controlName, std::list<IDtmControl*>& controls)
{
    DTM_SCOPE_TRACE("DtmUIBase::FindControlList");
    const auto [first, last] = _DtmControls.equal_range(controlName);
    for (auto it = first; it != last; ++it) controls.push_back(it->second);
}

// The first control under the name that is not null supplies the value. A result of 1 says that
// such a control was found, not that get_Value succeeded; with 0 the caller's value is left as it
// was.
int DtmUIBase::GetDtmControlValue(const std::wstring& itemName, _variant_t& value)
{
    const auto [first, last] = _DataControls.equal_range(itemName);
    for (auto it = first; it != last; ++it) {
        if (it->second == nullptr) continue;
        // get_Value writes into the variant as an output, so old content has to be released first
        // or a string held there would leak.
        value.Clear();
        const HRESULT hr = it->second->get_Value(&value);
        if (FAILED(hr)) DTM_LOG_ERROR(L" DtmUIBase::GetDtmControlValue get_Value failed hr = " + HrText(hr));
        return 1;
    }
    return 0;
}

// Shows a value as if it had been read successfully: it is wrapped in a result with kStatusSuccess
// and sent through SetControlValueAndStatus, so it gets the same formatting and mode as device
// data. The status of each control is dropped; 1 means at least one control was tried.
int DtmUIBase::SetDtmControlValue(const std::wstring& itemName, const _variant_t& value)
{
    int result = 0;
    try {
        std::list<IDTMDataControl*> controls;
        FindDataControlList(itemName, controls);
        for (IDTMDataControl* entry : controls) {
            if (entry == nullptr) continue;
            CComPtr<IDTMDataControl> control(entry);
            ItemValueResult shown(itemName, value, kStatusSuccess);
            static_cast<void>(SetControlValueAndStatus(control, shown));
            result = 1;
        }
    } catch (const _com_error& e) {
        // An empty _bstr_t can convert to a null pointer, from which std::wstring cannot be built,
        // hence the length test.
        DTM_LOG_ERROR(L" DtmUIBase::SetDtmControlValue Configuring catch block hr = " + HrText(e.Error()) +
                      L", Description = " + std::wstring(e.Description().length() > 0 ? e.Description() : L""));
    } catch (const std::exception& e) {
        DTM_LOG_ERROR(std::string("DtmUIBase::SetDtmControlValue Exception in Configuring ") + e.what());
    }
    return result;
}

// Here 0 is success and 1 means no control, the reverse of SetDtmControlValue. Only the control's
// own name is set; the name maps of the page are not touched here, so lookups by name go on using
// their existing keys.
int DtmUIBase::SetDtmDataControlName(int id, const std::wstring& name)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    DTM_SCOPE_TRACE("DtmUIBase::SetDtmDataControlName");
    const CComPtr<IDtmControl> control = GetDtmControlFromID(id);
    if (!control) return 1;
    control->put_Name(CComBSTR(name.c_str()));
    return 0;
}

void DtmUIBase::EnableControls(std::list<IDTMDataControl*> controls, short enable)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    DTM_SCOPE_TRACE("DtmUIBase::EnableControls 2 argument");
    for (IDTMDataControl* control : controls) {
        if (control == nullptr) continue;
        // Disabling a control gives up its pending edit. Hot has to be cleared before
        // ValidatePageSanity runs, because that method reads Hot from the controls to work out the
        // unsaved-changes flag.
        if (enable == VARIANT_FALSE) {
            VARIANT_BOOL hot = VARIANT_FALSE;
            control->get_Hot(&hot);
            if (hot == VARIANT_TRUE) {
                control->put_Hot(VARIANT_FALSE);
                ValidatePageSanity();
            }
        }
        const CComPtr<IDtmControl> dtmControl = QueryStrict<IDtmControl>(control);
        // Raises out of the loop, so the controls behind this one in the list keep their state.
        // The overload that takes a name catches and logs it.
        if (!dtmControl) _com_issue_error(E_POINTER);
        if (FAILED(dtmControl->put_Enable(enable))) DTM_LOG_DEBUG("DtmUIBase::EnableControls PutEnable failed ");
    }
}

void DtmUIBase::EnableControls(std::list<IDtmControl*> controls, short enable)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    DTM_SCOPE_TRACE("DtmUIBase::EnableControls 2 argument");
    for (IDtmControl* control : controls) {
        if (control != nullptr && FAILED(control->put_Enable(enable))) {
            DTM_LOG_DEBUG("DtmUIBase::EnableControls PutEnable failed ");
        }
    }
}

// Control names take precedence: data controls are looked up by item name only when _DtmControls
// has nothing under this name. Exceptions from the list overloads end in the catch block, so the
// caller sees neither an unknown name nor a failure.
void DtmUIBase::EnableControls(std::wstring name, short enable)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    DTM_SCOPE_TRACE("DtmUIBase::EnableControls 3 argument");
    try {
        std::list<IDtmControl*> controls;
        FindControlList(name, controls);
        if (!controls.empty()) {
            EnableControls(controls, enable);
            return;
        }
        std::list<IDTMDataControl*> dataControls;
        FindDataControlList(name, dataControls);
        if (!dataControls.empty()) {
            EnableControls(dataControls, enable);
            return;
        }
        DTM_LOG_ERROR("DtmUIBase::EnableControls dataControlList Null ");
    } catch (...) {
        DTM_LOG_DEBUG("DtmUIBase::EnableControls Catch block ");
    }
}

void DtmUIBase::ShowControls(std::list<IDtmControl*> controls, short visible)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    DTM_SCOPE_TRACE("DtmUIBase::ShowDtmControls 2 argument controlList & isVisible ");
    for (IDtmControl* control : controls) {
        if (control == nullptr) continue;
        if (FAILED(control->put_Visible(visible))) DTM_LOG_DEBUG("DtmUIBase::ShowDtmControls put_Visible failed ");
        // The window that hosts the control has a visibility of its own, so it is brought in line
        // after the control's property, even when put_Visible failed.
        ShowHostWindow(control, visible);
    }
}

void DtmUIBase::ShowControls(std::list<IDTMDataControl*> controls, short visible)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    DTM_SCOPE_TRACE("DtmUIBase::ShowControls 2 argument");
    for (IDTMDataControl* control : controls) {
        if (control == nullptr) continue;
        // Enable and Visible are set through IDtmControl, which a data control has to offer
        // besides IDTMDataControl.
        const CComPtr<IDtmControl> dtmControl = QueryStrict<IDtmControl>(control);
        if (!dtmControl) _com_issue_error(E_POINTER);
        if (FAILED(dtmControl->put_Visible(visible))) DTM_LOG_DEBUG("DtmUIBase::ShowControls PutEnable failed ");
        ShowHostWindow(dtmControl.p, visible);
    }
}

void DtmUIBase::ShowHostWindow(IUnknown* control, short visible)
{
    if (_WndHandle == nullptr || !IsWindow(_WndHandle)) return;
    // Held in a local for the whole method, because the search structure keeps just the bare
    // pointer.
    const CComPtr<IUnknown> identity = ComIdentity(control);
    if (!identity) return;
    ControlHostSearch search{identity.p, nullptr};
    // The enumeration also reaches windows nested deeper than direct children. It finishes before
    // returning, so a structure on the stack is enough.
    EnumChildWindows(_WndHandle, &FindControlHost, reinterpret_cast<LPARAM>(&search));
    if (search.host == nullptr) return;
    // The window's own style bit is read because IsWindowVisible would also report false when only
    // a parent is hidden.
    const bool shown = (::GetWindowLongW(search.host, GWL_STYLE) & WS_VISIBLE) != 0;
    // ShowWindow is called only on a difference, and SW_SHOWNA shows the window without activating
    // it, so the focus stays put. With visible = VARIANT_TRUE (-1) and a hidden host, shown is
    // false, the wanted state is true, and the window is shown.
    if (shown != (visible != VARIANT_FALSE)) ::ShowWindow(search.host, visible != VARIANT_FALSE ? SW_SHOWNA : SW_HIDE);
}

// Resolves the name in the same order as EnableControls, control names before item names, and
// likewise keeps exceptions from the caller.
void DtmUIBase::ShowControls(std::wstring name, short visible)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    DTM_SCOPE_TRACE("DtmUIBase::ShowDtmControls 2 argument itemName & isVisible ");
    try {
        std::list<IDtmControl*> controls;
        FindControlList(name, controls);
        if (!controls.empty()) {
            ShowControls(controls, visible);
            return;
        }
        std::list<IDTMDataControl*> dataControls;
        FindDataControlList(name, dataControls);
        if (!dataControls.empty()) {
            ShowControls(dataControls, visible);
            return;
        }
        DTM_LOG_ERROR("DtmUIBase::EnableControls dataControlList Null ");
    } catch (...) {
        DTM_LOG_DEBUG("DtmUIBase::ShowDtmControls Catch block ");
    }
}

// These four fix the flag for the overloads that take a name. Despite the parameter's name, a
// control registered under that name in _DtmControls is preferred to the data controls of the
// item.
void DtmUIBase::EnableItem(const std::wstring& itemName) { EnableControls(itemName, VARIANT_TRUE); }
void DtmUIBase::DisableItem(const std::wstring& itemName) { EnableControls(itemName, VARIANT_FALSE); }
void DtmUIBase::ShowItem(const std::wstring& itemName) { ShowControls(itemName, VARIANT_TRUE); }
void DtmUIBase::HideItem(const std::wstring& itemName) { ShowControls(itemName, VARIANT_FALSE); }

// Clears the mark on one control without recomputing the page's unsaved-changes flag; that takes a
// ValidatePageSanity call. E_FAIL means the id gave no data control.
HRESULT DtmUIBase::ClearHot(int id)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    DTM_SCOPE_TRACE("DtmUIBase::ClearHot");
    const CComPtr<IDTMDataControl> control = GetDtmDataControlFromID(id);
    if (!control) return E_FAIL;
    control->put_Hot(VARIANT_FALSE);
    return S_OK;
}

// Works the unsaved-changes flag out afresh instead of adjusting it, so it has to run after a
// change to a control's Hot state. Without a live window the flag ends up false and _DtmWindow is
// not notified.
void DtmUIBase::ValidatePageSanity()
{
    DTM_SCOPE_TRACE("DtmUIBase::ValidatePageSanity");
    _UnsavedChanges = false;
    if (_WndHandle == nullptr || !IsWindow(_WndHandle)) return;
    // An unstored choice already makes the page changed; the loop below can raise the flag but not
    // lower it.
    _UnsavedChanges = HoldsUnstoredChoice();
    for (const auto& [name, control] : _DataControls) {
        if (control == nullptr) _com_issue_error(E_POINTER);
        // Starting from VARIANT_FALSE makes a control whose get_Hot fails without writing count as
        // unedited.
        VARIANT_BOOL hot = VARIANT_FALSE;
        control->get_Hot(&hot);
        if (hot == VARIANT_TRUE) {
            _UnsavedChanges = true;
            break;
        }
    }
    if (_DtmWindow != nullptr) _DtmWindow->EditStateChanged();
}

CString DtmUIBase::GetLocalizedString(const std::wstring& key)
{
    DTM_SCOPE_TRACE("DtmUIBase::GetLocalizedString");
    // Without the DTM object there is nothing to translate with, so this raises, and Translate
    // with it. StatusModeText avoids that by testing the pointer first.
    if (!_GenericDtmPtr) _com_issue_error(E_POINTER);
    BSTR text = nullptr;
    static_cast<void>(_GenericDtmPtr->GetString(CComBSTR(key.c_str()), &text));
    CString result(PageText(text));
    // The string returned by GetString belongs to this method; it is released once its text has
    // been copied into result.
    SysFreeString(text);
    return result;
}

std::wstring DtmUIBase::Translate(const std::wstring& key) { return GetLocalizedString(key).Str(); }

// Falls back to the untranslated key, so a status text can be set even without a DTM object.
std::wstring DtmUIBase::StatusModeText(const wchar_t* key) { return _GenericDtmPtr ? Translate(key) : key; }

// Gives every enumeration control of the page its entries. Feature answers are shared across the
// pass through _FeatureResults: if three entries carry the same condition, and its feature and
// function exist, it is evaluated once and _FeatureCallsSaved ends at 2. The cache is emptied
// before and after, so answers do not carry over between passes.
void DtmUIBase::SetAllEnumerations()
{
    _FeatureCallsSaved = 0;
    _FeatureResults.clear();
    std::list<IDTMDataControl*> controls;
    for (const auto& [name, control] : _DataControls) controls.push_back(control);
    for (IDTMDataControl* control : controls) {
        // A null map entry, or a control without IDtmControl or IDTMDataControl, raises E_POINTER
        // at the next query and ends the pass. Lacking IDTMEnumeration is normal and just skips
        // the control.
        const CComPtr<IDtmControl> dtmControl = QueryStrict<IDtmControl>(control);
        const CComPtr<IDTMDataControl> dataControl = QueryStrict<IDTMDataControl>(dtmControl.p);
        const CComPtr<IDTMEnumeration> enumeration = QueryStrict<IDTMEnumeration>(dataControl.p);
        if (!enumeration) continue;
        CComBSTR name;
        dtmControl->get_Name(&name);
        if (!name) continue;
        // The control's own name, not its key in the map, is taken as the item name.
        SetEnumDefinition(enumeration, PageText(name));
    }
    DTM_LOG_INFO(L"Total feature calls saved " + std::to_wstring(_FeatureCallsSaved));
    _FeatureCallsSaved = 0;
    _FeatureResults.clear();
}

StatusCode DtmUIBase::ReadDataFromCache(ItemCollection& items, ItemValueResultCollection& results)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    DTM_SCOPE_TRACE("DtmLib::ReadDataFromCache");
    if (_DtmGui == nullptr) return kStatusFailure;
    return _DtmGui->ReadDataFromCache(items, results);
}

// Reports a missing _DtmGui as the numeric code of the same kStatusFailure that ReadDataFromCache
// returns as an object.
long DtmUIBase::WriteDataToCache(ItemValueCollection values)
{
    if (_DtmGui == nullptr) return static_cast<long>(kStatusFailure.GetCode());
    return _DtmGui->WriteDataToCache(values);
}

// A plain substring test: "1.#QNAN" gives 1 through '#', "-NaN" gives 1 after lowering, "12.5"
// gives 0. Ordinary words such as "banana" also give 1, which is why SetControlValueAndStatus
// applies the answer to Float items only.
int DtmUIBase::IsInvalidValueText(std::wstring text)
{
    if (text.find(L'#') != std::wstring::npos || text.find(L'$') != std::wstring::npos) return 1;
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text.find(L"nan") != std::wstring::npos ? 1 : 0;
}

}  // namespace DtmLib
