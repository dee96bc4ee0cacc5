// DtmUIBase: construction, set-up by the owner and the binding of the page's controls.

#include "DtmLib/page/DtmUIBase.h"

#include "DtmLib/config/ChartDefinitions.h"
#include "DtmLib/config/DataItemChildDefinitions.h"
#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/config/DtmDataGaugeDefinition.h"
#include "DtmLib/config/EnumerationDefinitions.h"
#include "DtmLib/config/FunctionDefinitions.h"
#include "DtmLib/config/ScreenDefinition.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/page/PageSupport.h"
#include "DtmLib/util/util.h"

#include "platform/automation/SafeArray.h"
#include "platform/mfc/Afxwin.h"

#include <cstdio>
#include <memory>

namespace DtmLib {

namespace {

// Adds the item when the configuration has a data item of that name.
void AddWhenDataItem(DtmConfigurationHelper* helper, const std::wstring& name, ItemCollection& first,
                     ItemCollection& second)
{
    // Chart attributes need not name an item: an upper range of "100" is added only if the
    // configuration has a data item called "100".
    if (name.empty() || helper == nullptr || helper->FindDataItemDefinition(name) == nullptr) return;
    first.Add(Item(name));
    second.Add(Item(name));
}

// Unlike AddWhenDataItem, this does not consult the configuration, so any non-empty name is taken
// as an item.
void AddWhenNotEmpty(const std::wstring& name, ItemCollection& items)
{
    if (!name.empty()) items.Add(Item(name));
}

}  // namespace

// Pads to eight digits, so 5 gives "0x00000005". That is ten characters and a terminator, which
// fits the buffer for every 32-bit value.
std::string HexStatus(std::uint32_t code)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
    return text;
}

DtmUIBase::DtmUIBase() = default;

DtmUIBase::~DtmUIBase() { _BarChartControls.clear(); }

void DtmUIBase::CleanupUIBase()
{
    // Set first, so that the loops over configured functions stop at their next check. The screen
    // definition is then only let go of, not deleted.
    _ClosingWindow = true;
    _ScreenSubscriptionValues.Clear();
    _ScreenDefinition = nullptr;
}

// Accepts null, which leaves both paths empty. Call it before InitializePage, because EnumControl
// registers no control without this pointer.
void DtmUIBase::SetGenericDtm(CComPtr<IGenericDtm> genericDtm)
{
    _GenericDtmPtr = genericDtm;
    // The getters write a new string straight into these members, so the old ones are freed first;
    // otherwise they would leak.
    _AppPath.Empty();
    _AppDataPath.Empty();
    if (_GenericDtmPtr) {
        static_cast<void>(_GenericDtmPtr->GetAppPath(&_AppPath));
        static_cast<void>(_GenericDtmPtr->GetAppDataPath(&_AppDataPath));
    }
    InitializeTypenfo();
}

void DtmUIBase::SetDtmEvents(CComPtr<IDtmEvents> events) { _DtmEventsPtr = events; }

void DtmUIBase::SetSubscriptionSettings(int intervalMs, BOOL canSubscribe, BOOL dynamicSubscription)
{
    _SubscriptionInterval = intervalMs;
    _CanSubscribe = canSubscribe;
    _DynamicSubscription = dynamicSubscription;
}

// Fetches the record descriptions from the owner's type info provider. Without a provider it
// returns early, and the descriptions already held stay in place.
void DtmUIBase::InitializeTypenfo()
{
    DTM_SCOPE_TRACE("DtmUIBase::InitializeTypenfo");
    CComPtr<ITypeInfoProvider> provider;
    if (!_GenericDtmPtr ||
        FAILED(_GenericDtmPtr->QueryInterface(IID_ITypeInfoProvider, reinterpret_cast<void**>(&provider))) ||
        !provider) {
        DTM_LOG_ERROR(" DtmUIBase::InitializeTypenfo : typeInfoProvider is Null");
        return;
    }
    // CComPtr overloads the address operator to give the inner pointer, so std::addressof is
    // needed to point at the CComPtr itself.
    const std::pair<const wchar_t*, CComPtr<IRecordInfo>*> records[] = {
        {L"DataItem", std::addressof(_DataItemRecordInfo)},
        {L"DataItemValueResult", std::addressof(_DataItemValueResultRecordInfo)},
        {L"DataItemValue", std::addressof(_DataItemValueRecordInfo)},
        {L"DataItemResult", std::addressof(_DataItemResultRecordInfo)},
    };
    for (const auto& [name, member] : records) {
        // The provider writes to the raw pointer below, so an earlier reference has to be released
        // here or it would leak when the method runs a second time.
        member->Release();
        CComBSTR recordName(name);
        static_cast<void>(provider->GetRecordInfo(recordName, &member->p));
    }
}

// The static items can only be added after InitializeScreen, since its walk over the controls is
// what collects them. With dynamic subscription they are left out here.
void DtmUIBase::InitializePage()
{
    InitializeScreen();
    if (_CanSubscribe && !_DynamicSubscription) AddStaticItemsToSubscribtion();
}

void DtmUIBase::InitializeScreen()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    DTM_SCOPE_TRACE("DtmUIBase::InitializeScreen");
    SetGuiBusy(true);
    // A second attempt for the case where SetGenericDtm got no path. It comes before the screen
    // items because their feature conditions are looked up through this path.
    if (_AppPath.Length() == 0 && _GenericDtmPtr) {
        _AppPath.Empty();
        static_cast<void>(_GenericDtmPtr->GetAppPath(&_AppPath));
    }
    if (_WndHandle == nullptr) {
        DTM_LOG_DEBUG("DtmUIBase::InitializeScreen : _WndHandle is NULL");
    } else {
        // The enumeration is synchronous and also reaches windows nested inside child windows, so
        // the page pointer passed along stays valid for each callback.
        EnumChildWindows(_WndHandle, &DtmUIBase::EnumDtmControls, reinterpret_cast<LPARAM>(this));
    }
    AddScreenSubscriptionItems();
    if (_CanSubscribe) Subscribe();
    SetGuiBusy(false);
    DTM_LOG_INFO("DtmUIBase::InitializeScreen end");
}

// Returns TRUE even when a control could not be registered, because FALSE would end the
// enumeration and lose the remaining windows.
BOOL CALLBACK DtmUIBase::EnumDtmControls(HWND window, LPARAM page)
{
    DTM_SCOPE_TRACE("EnumDtmControls Callback");
    if (page != 0) reinterpret_cast<DtmUIBase*>(page)->EnumControl(window);
    return TRUE;
}

// One control may offer several of these interfaces, so each is queried on its own rather than as
// alternatives, and the same control can land in several collections.
void DtmUIBase::EnumControl(HWND window)
{
    DTM_SCOPE_TRACE("DtmUIBase::EnumControl");
    if (!_GenericDtmPtr) {
        DTM_LOG_ERROR(" DtmUIBase::EnumControl GenericDtm Null");
        return;
    }
    const CComPtr<IUnknown> control = HostedControl(window);
    if (!control) return;
    std::wstring name;
    // Comes first, so that Init has been called before the later steps use the control. The name
    // read here also keys the chart collections; it stays empty for a control without this
    // interface.
    if (auto dtmControl = QueryControl<IDtmControl>(control.p)) {
        CComBSTR text;
        if (SUCCEEDED(dtmControl->get_Name(&text)) && text) name = static_cast<const wchar_t*>(text);
        AddDtmControl(dtmControl);
    }
    if (auto dataControl = QueryControl<IDTMDataControl>(control.p)) AddDtmDataControl(dataControl);
    if (auto trend = QueryControl<IDtmTrendControl>(control.p)) AddTrendControl(trend, name);
    if (auto waveForm = QueryControl<IDtmWaveFormControl>(control.p)) AddWaveFormControl(waveForm, name);
    if (auto barChart = QueryControl<IDtmBarChartControl>(control.p)) AddBarChartControl(barChart, name);
    if (auto range = QueryControl<IDtmDataSubscriptionControlRange>(control.p)) SetDtmDataGaugeDefinition(range, name);
    if (auto subscription = QueryControl<IDtmDataSubscriptionControl>(control.p)) AddSubscriptionControl(subscription);
}

CComPtr<IDtmControl> DtmUIBase::GetDtmControlFromWindow(HWND window)
{
    if (window == nullptr) return {};
    return QueryControl<IDtmControl>(HostedControl(window).p);
}

// Prepares a control and registers it by name. A failed Init, an unknown application mode or a
// missing name ends the registration; a failed container or data mode call is only logged.
void DtmUIBase::AddDtmControl(CComPtr<IDtmControl> control)
{
    if (!control) {
        DTM_LOG_ERROR(" DtmUIBase::AddDtmControl spDtmControl Null ");
        return;
    }
    HRESULT hr = control->Init(_GenericDtmPtr);
    // Compares with S_OK rather than using FAILED, so S_FALSE also counts as a failure.
    if (hr != S_OK) {
        DTM_LOG_ERROR(L" DtmUIBase::AddDtmControl Init Failed; hr = " + HrText(hr));
        return;
    }
    hr = control->put_DtmContainer(_DtmContainer);
    if (hr != S_OK) DTM_LOG_ERROR(L" DtmUIBase::AddDtmControl put_DtmContainer Failed; hr = " + HrText(hr));

    bool isOnline = false;
    hr = GetOnlineDataMode(&isOnline);
    if (hr != S_OK) {
        DTM_LOG_ERROR(L" DtmUIBase::AddDtmControl GetApplicationData Failed; hr = " + HrText(hr));
        return;
    }
    // This start value belongs to neither exclusive mode, so a control whose mode cannot be read
    // is not disabled below.
    LONG dataMode = kDataModeOnlineOffline;
    hr = control->get_DataMode(&dataMode);
    if (hr != S_OK) DTM_LOG_ERROR(L"DtmUIBase::AddDtmControl get_DataMode Failed; hr = " + HrText(hr));
    CComBSTR name;
    hr = control->get_Name(&name);
    if (FAILED(hr) || !name) {
        DTM_LOG_ERROR(L"GetName Failed for dtmControl in DtmUIBase::AddDtmControl hr = " + HrText(hr));
        return;
    }
    if (IsOutOfDataMode(dataMode, isOnline)) control->put_Enable(VARIANT_FALSE);
    _DtmControls.emplace(std::wstring(name), control.p);
}

// Writes the output only when it returns S_OK. A stored value that is not a VT_BOOL counts as
// offline rather than as an error.
HRESULT DtmUIBase::GetOnlineDataMode(bool* online) const
{
    if (!_GenericDtmPtr) return E_POINTER;
    CComVariant mode;
    VARIANT_BOOL found = VARIANT_FALSE;
    CComBSTR key(L"DATA_MODE");
    const HRESULT hr = _GenericDtmPtr->GetApplicationData(key, &mode, &found);
    // Turns success codes such as S_FALSE into E_FAIL, so that a caller never gets a success
    // status without a value.
    if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;
    if (found != VARIANT_TRUE) return E_FAIL;
    *online = mode.vt == VT_BOOL && mode.boolVal == VARIANT_TRUE;
    return S_OK;
}

// Online, only an offline control is out of mode; offline, only an online one. A control for both
// modes therefore never is.
bool DtmUIBase::IsOutOfDataMode(LONG controlDataMode, bool online)
{
    return online ? controlDataMode == kDataModeOffline : controlDataMode == kDataModeOnline;
}

// Sorts a data control into the read, static and subscription lists. An inactive control, or one
// without a name or a data item definition, joins none of them.
void DtmUIBase::AddDtmDataControl(CComPtr<IDTMDataControl> control)
{
    DTM_SCOPE_TRACE("DtmUIBase::AddDtmDataControl");
    if (!control) return;
    const CComPtr<IDtmControl> dtmControl = QueryControl<IDtmControl>(control.p);
    // An empty user level is treated like the observer level: the control is disabled.
    if ((_UserLevel.empty() || _UserLevel == kPageObserverLevel) && dtmControl) dtmControl->put_Enable(VARIANT_FALSE);
    // Done before the checks below, so a control that one of them turns away has still been given
    // the not-loaded status.
    static_cast<void>(control->SetMode(kStatusModeNotLoaded, CComBSTR(StatusModeText(kNotLoadedText).c_str())));

    CComBSTR name;
    HRESULT hr = dtmControl ? dtmControl->get_Name(&name) : E_NOINTERFACE;
    if (FAILED(hr) || !name) {
        DTM_LOG_ERROR(L"GetName Failed for dtmControl in DtmUIBase::AddDtmDataControl hr = " + HrText(hr));
        return;
    }
    VARIANT_BOOL active = VARIANT_TRUE;
    LONG source = 0;
    VARIANT_BOOL canSubscribe = VARIANT_TRUE;
    if (FAILED(hr = control->get_Active(&active))) {
        DTM_LOG_ERROR(L"GetActive status Failed for dtmControl in DtmUIBase::AddDtmDataControl hr = " + HrText(hr));
        return;
    }
    if (FAILED(hr = control->get_Source(&source))) {
        DTM_LOG_ERROR(L"GetSource Failed for dtmControl in DtmUIBase::AddDtmDataControl hr = " + HrText(hr));
        return;
    }
    if (FAILED(hr = control->get_CanSubscribe(&canSubscribe))) {
        DTM_LOG_ERROR(L"GetCanSubscribe Failed for dtmControl in DtmUIBase::AddDtmDataControl hr = " + HrText(hr));
        return;
    }
    const std::wstring itemName(name);
    DataItemDefinition* definition =
        _ConfigurationHelper != nullptr ? _ConfigurationHelper->GetDataItemDefinition(itemName) : nullptr;
    if (definition == nullptr) {
        DTM_LOG_ERROR(L"DtmUIBase::AddDtmDataControl : DataItemDefinition null for an item : " + itemName);
        return;
    }
    if (active != VARIANT_TRUE) return;
    // Only source 0 is read, but active controls of any source are entered in _DataControls.
    if (source == 0) _ReadItems.Add(Item(itemName));
    _DataControls.emplace(itemName, control.p);
    // Reading and subscribing are separate: source 0 with canSubscribe false puts the item on the
    // read list only.
    const bool subscribable = source == 0 && canSubscribe == VARIANT_TRUE;
    switch (definition->GetStorageType()) {
    case DataItemStorageType::Static:
        // Static items are kept apart, so that they can be added to and removed from the
        // subscription as a group.
        if (subscribable) _StaticItems.Add(Item(itemName));
        break;
    case DataItemStorageType::Dynamic:
    case DataItemStorageType::ApplicationRequest:
        if (subscribable) _SubscriptionItems.Add(Item(itemName));
        break;
    default: break;
    }
    SetDataItemDefinition(control, definition);
}

// Registers one control under each item name it lists, so a control naming three items gets three
// entries.
void DtmUIBase::AddSubscriptionControl(CComPtr<IDtmDataSubscriptionControl> control)
{
    if (!control) return;
    SAFEARRAY* names = nullptr;
    if (control->get_SubscriptionItems(&names) != S_OK || names == nullptr) return;
    LONG lower = 0;
    // Together with lower at 0 this describes an empty range, so the loop does not run if the
    // bounds cannot be read.
    LONG upper = -1;
    SafeArrayGetLBound(names, 1, &lower);
    SafeArrayGetUBound(names, 1, &upper);
    for (LONG index = lower; index <= upper; ++index) {
        BSTR text = nullptr;
        // For string arrays this call hands out a copy that the caller must free, which happens
        // once the text is in itemName.
        if (FAILED(SafeArrayGetElement(names, &index, &text)) || text == nullptr) continue;
        const std::wstring itemName(text);
        SysFreeString(text);
        if (itemName.empty()) continue;
        _ReadItems.Add(Item(itemName));
        _SubscriptionControls.emplace(itemName, control.p);
        // Only the first name can supply the enumeration definition. If that element is empty or
        // unreadable the loop has already moved on, and no later name takes its place.
        if (index == lower && _ConfigurationHelper != nullptr) {
            if (auto enumeration = QueryControl<IDTMEnumeration>(control.p)) {
                if (EnumerationDefinition* definition = _ConfigurationHelper->FindEnumerationDefinition(itemName)) {
                    if (CComPtr<IXMLDOMNode> node = definition->GetXmlNode()) {
                        CComPtr<IDispatch> dispatch;
                        node->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
                        enumeration->putref_EnumDataDef(dispatch);
                    }
                }
            }
        }
        _SubscriptionItems.Add(Item(itemName));
    }
    // The array belongs to the caller of the getter. Destroying it also frees the strings still
    // inside, which are separate from the copies freed above.
    SafeArrayDestroy(names);
}

// Gives an empty pointer when there is no definition, no XML node or no IDispatch on the node.
// Otherwise the returned CComPtr holds its own reference.
CComPtr<IDispatch> NodeDispatch(ConfigurationElementDefinition* definition)
{
    CComPtr<IDispatch> dispatch;
    if (definition != nullptr) {
        if (CComPtr<IXMLDOMNode> node = definition->GetXmlNode()) {
            node->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
        }
    }
    return dispatch;
}

void DtmUIBase::SetDtmDataGaugeDefinition(CComPtr<IDtmDataSubscriptionControlRange> control, std::wstring name)
{
    if (!control || _ConfigurationHelper == nullptr || name.empty()) return;
    // Without a node the property is not touched, so the gauge keeps whatever definition it had.
    if (auto dispatch = NodeDispatch(_ConfigurationHelper->GetDtmDataGaugeDefinition(name))) {
        control->putref_GaugeDataDef(dispatch);
    }
}

// The control is registered even if the configuration has no trend of this name; only the
// definition and its items are then left out.
void DtmUIBase::AddTrendControl(CComPtr<IDtmTrendControl> control, std::wstring name)
{
    _TrendControls.emplace(name, control.p);
    DtmTrendDefinition* trend =
        _ConfigurationHelper != nullptr && !name.empty() ? _ConfigurationHelper->GetDtmTrendDefinition(name) : nullptr;
    if (trend == nullptr || !control) return;
    control->putref_TrendDataDef(NodeDispatch(trend));
    // These attributes may hold plain text or numbers as well as item names, so they go through
    // the check against the configuration.
    for (const std::wstring& attribute :
         {trend->GetXLabel(), trend->GetYLabel(), trend->GetUpperRange(), trend->GetLowerRange()}) {
        AddWhenDataItem(_ConfigurationHelper, attribute, _ReadItems, _SubscriptionItems);
    }
    if (TrendSourceDefinition* source = trend->GetTrendSource()) {
        _ReadItems.Add(Item(source->GetItemName()));
        _SubscriptionItems.Add(Item(source->GetItemName()));
    }
    // Each of the three bands is optional, and so is each end of a band: one with only a high item
    // adds a single name to both lists.
    const TrendBandSourceDefinition* bands[] = {trend->GetTrendRangeSource(), trend->GetTrendLimitSource(),
                                                trend->GetTrendAlertSource()};
    for (const TrendBandSourceDefinition* band : bands) {
        if (band == nullptr) continue;
        AddWhenNotEmpty(band->GetItemNameHi(), _ReadItems);
        AddWhenNotEmpty(band->GetItemNameLow(), _ReadItems);
        AddWhenNotEmpty(band->GetItemNameHi(), _SubscriptionItems);
        AddWhenNotEmpty(band->GetItemNameLow(), _SubscriptionItems);
    }
}

// Contributes nothing to the read or subscription lists; it only registers the control and hands
// over its definition.
void DtmUIBase::AddWaveFormControl(CComPtr<IDtmWaveFormControl> control, std::wstring name)
{
    _WaveFormControls.emplace(name, control.p);
    if (!control || _ConfigurationHelper == nullptr || name.empty()) return;
    if (auto dispatch = NodeDispatch(_ConfigurationHelper->GetDtmWaveFormTrendDefinition(name))) {
        control->putref_TrendDataDef(dispatch);
    }
}

// Follows the pattern of AddTrendControl: register first, then pass the definition and collect the
// items of the ranges, the unit label and up to two bars.
void DtmUIBase::AddBarChartControl(CComPtr<IDtmBarChartControl> control, std::wstring name)
{
    _BarChartControls.emplace(name, control.p);
    DtmBarChartDefinition* chart = _ConfigurationHelper != nullptr && !name.empty()
                                       ? _ConfigurationHelper->GetDtmBarChartDefinition(name)
                                       : nullptr;
    if (chart == nullptr || !control) return;
    control->putref_BarChartDataDef(NodeDispatch(chart));
    for (const std::wstring& attribute : {chart->GetUpperRange(), chart->GetLowerRange(), chart->GetYLabelUnit()}) {
        AddWhenDataItem(_ConfigurationHelper, attribute, _ReadItems, _SubscriptionItems);
    }
    const BarSourceDefinition* bars[] = {chart->GetBarOneSource(), chart->GetBarTwoSource()};
    for (const BarSourceDefinition* bar : bars) {
        if (bar == nullptr) continue;
        _ReadItems.Add(Item(bar->GetItemName()));
        _SubscriptionItems.Add(Item(bar->GetItemName()));
    }
}

// Keeps a missing feature and a missing function apart from a condition that is not met, so
// callers can log the first two and skip the third silently. It does not look at _ClosingWindow;
// ApplyPostProcessors checks that around the call.
DtmUIBase::FeatureAnswer DtmUIBase::EvaluateFeature(const std::wstring& featureName)
{
    FeatureDefinition* feature =
        _ConfigurationHelper != nullptr ? _ConfigurationHelper->GetFeatureDefinition(featureName) : nullptr;
    if (feature == nullptr) return FeatureAnswer::NoFeature;
    // An empty CComBSTR holds a null pointer, from which a std::wstring must not be built, hence
    // the empty text instead.
    const auto condition = GetConfiguredFunction<FeatureConditionFunction>(
        std::wstring(_AppPath ? _AppPath.m_str : L""), feature->GetModule());
    if (condition == nullptr) return FeatureAnswer::NoFunction;
    // Any non-zero result counts as met, so a condition returning 2 is treated like one returning
    // 1.
    return condition(this, feature) != 0 ? FeatureAnswer::Met : FeatureAnswer::NotMet;
}

// Adds the items that the screen itself lists, whether or not a control shows them. An entry with
// includeIf is taken only if its feature is met.
void DtmUIBase::AddScreenSubscriptionItems()
{
    if (_ScreenDefinition == nullptr) {
        DTM_LOG_ERROR("DtmUIBase::AddScreenSubscriptionItems ScreenDefinition Null");
        return;
    }
    if (ConfigurationElementList* entries = _ScreenDefinition->GetSubscriptionItems()) {
        for (ConfigurationElementDefinition* entry : *entries) {
            if (entry == nullptr) continue;
            const std::wstring feature = entry->GetAttribute(L"includeIf");
            if (!feature.empty()) {
                const FeatureAnswer answer = EvaluateFeature(feature);
                if (answer == FeatureAnswer::NoFeature) {
                    DTM_LOG_ERROR(L"DtmUIBase::AddScreenSubscriptionItems : featureDef is NULL for item = " + feature);
                    continue;
                }
                if (answer == FeatureAnswer::NoFunction) {
                    DTM_LOG_ERROR("DtmUIBase::AddScreenSubscriptionItems: postProcessor Function not found ");
                    continue;
                }
                if (answer == FeatureAnswer::NotMet) continue;
            }
            _ScreenSubscriptionItems.Add(Item(entry->GetAttribute(L"name")));
        }
    }
    // The accepted items go to both lists in one step, after the filtering, so they are read as
    // well as subscribed.
    if (!_ScreenSubscriptionItems.empty()) {
        _ReadItems.Append(_ScreenSubscriptionItems);
        _SubscriptionItems.Append(_ScreenSubscriptionItems);
    }
}

void DtmUIBase::Subscribe() { DTM_SCOPE_TRACE("DtmUIBase::Subscribe"); }

void DtmUIBase::AddStaticItemsToSubscribtion()
{
    for (const Item& item : _StaticItems) _SubscriptionItems.Add(item);
}

// Undoes AddStaticItemsToSubscribtion by name. _StaticItems itself is unchanged, so the items can
// be added again later.
void DtmUIBase::RemoveStaticItemsFromSubscribtion()
{
    for (const Item& item : _StaticItems) _SubscriptionItems.Remove(item.name);
}

void DtmUIBase::SetGuiBusy(bool busy)
{
    // A page without an owning GUI has nowhere to show the busy state, so the call does nothing.
    if (_DtmGui != nullptr) _DtmGui->SetBusy(busy);
}

}  // namespace DtmLib
