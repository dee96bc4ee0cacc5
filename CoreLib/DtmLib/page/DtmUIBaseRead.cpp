// DtmUIBase: reading, read responses, gauges and charts, and the write completion.

#include "DtmLib/page/DtmUIBase.h"

#include "DtmLib/config/ChartDefinitions.h"
#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/config/EnumerationDefinitions.h"
#include "DtmLib/config/FunctionDefinitions.h"
#include "DtmLib/config/ScreenDefinition.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/page/PageSupport.h"
#include "DtmLib/util/util.h"
#include "DtmLib/worker/callback.h"

#include "platform/mfc/Afxwin.h"

#include <memory>

namespace DtmLib {

void DtmUIBase::RefreshDataAsync()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    DTM_SCOPE_TRACE("DtmUIBase::RefreshDataAsync");
    // Works on a copy, since appending to _ReadItems itself would make it grow with each refresh.
    ItemCollection items = _ReadItems;
    items.Append(_SubscriptionItems);
    if (!items.empty()) AsyncReadItems(items);
}

void DtmUIBase::AsyncReadItems(ItemCollection& items)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    DTM_SCOPE_TRACE("DtmUIBase::AsyncReadItems");
    // With kRefreshTag in the request id, ReadCallbackFunc takes the answer as an ordinary refresh
    // and skips ProcessCustomReadResponse.
    AsyncReadItems(kRefreshTag, items);
}

// The request id is the only thing that tells ReadCallbackFunc what kind of read is answered. Its
// form is tag, GUID and screen name joined by "::": tag " Foo " on screen "Main" gives
// "Foo::<guid>::Main", and a blank tag gives "<guid>::Main". An empty item list or a closing
// window starts no request.
void DtmUIBase::AsyncReadItems(std::wstring tag, ItemCollection& items)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    DTM_SCOPE_TRACE("DtmUIBase::AsyncReadItems");
    if (_ClosingWindow || items.empty()) return;
    // The array belongs to this method and is destroyed at the end, whether or not the read could
    // be started.
    SAFEARRAY* array = ItemCollection::ToSafeArray(items, _DataItemRecordInfo);
    std::wstring requestId;
    tag = Trim(tag);
    if (!tag.empty()) requestId = tag + L"::";
    requestId += CreateGuidString();
    if (_ScreenDefinition != nullptr) requestId += L"::" + _ScreenDefinition->GetName();
    auto callback = std::make_unique<AsyncCallback>(this);
    if (_DtmGui != nullptr) {
        // release() gives the callback away with the call, so it is not freed here even when Read
        // fails. Without _DtmGui the unique_ptr still owns it and deletes it on return.
        const HRESULT hr = _DtmGui->Read(array, requestId, callback.release(), kAsyncReadPriority);
        if (FAILED(hr)) DTM_LOG_ERROR(L"DtmUIBase::AsyncReadItems Read failed; hr = " + HrText(hr));
        DTM_LOG_DEBUG(L"DtmUIBase::AsyncReadItems RequestId " + requestId);
    } else {
        DTM_LOG_ERROR(" DtmUIBase::AsyncReadItems DtmGui Null ");
    }
    if (array != nullptr) SafeArrayDestroy(array);
}

StatusCode DtmUIBase::ReadItems(ItemCollection& items, ItemValueResultCollection& results)
{
    if (_DtmGui == nullptr) {
        DTM_LOG_ERROR(" DtmUIBase::ReadItems DtmGui Null ");
        return kStatusFailure;
    }
    return StatusCode(static_cast<std::uint32_t>(_DtmGui->ReadItems(items, results)));
}

// Reads a single item and takes the first entry of the answer, without comparing its name. If
// nothing came back, only the status is set to failure; whatever value the caller's result held
// stays in it.
StatusCode DtmUIBase::ReadItem(const std::wstring& name, ItemValueResult& result)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    DTM_SCOPE_TRACE("DtmUIBase::ReadItem");
    ItemCollection items;
    items.Add(Item(name));
    ItemValueResultCollection results;
    const StatusCode status = ReadItems(items, results);
    if (!results.empty()) {
        result = results.GetList().front();
    } else {
        result.SetStatus(kStatusFailure);
    }
    return status;
}

// Custom reads get their own handler first and then go on to be displayed like a refresh, unless
// they carry the relation tag. The handler runs before the closing check, so an override can be
// called while the page is closing.
void DtmUIBase::ReadCallbackFunc(ItemValueResultCollection& results, std::wstring& requestId, StatusCode)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    DTM_SCOPE_TRACE("DtmUIBase::ReadCallbackFunc");
    DTM_LOG_INFO(L"DtmUIBase::ReadCallbackFunc" + requestId);
    if (!Contains(requestId, std::wstring(kRefreshTag) + L"::")) ProcessCustomReadResponse(requestId, results);
    if (Contains(requestId, kRefreshRelationTag)) {
        // A relation read only makes the business object fetch those items again; the page then
        // shows them through a read of all its items, so that its post-processors see complete
        // results and nothing waits for the next periodic read.
        if (!_ClosingWindow) RefreshDataAsync();
        return;
    }
    // Answers cached under the previous values are dropped before the new ones are processed.
    _FeatureResults.clear();
    if (_ClosingWindow) {
        DTM_LOG_ERROR("_ClosingWindow DtmUIBase::ReadCallbackFunc returning");
        return;
    }
    ProcessReadResponse(results);
    // Comes after the response has been displayed, so the page has values before subscription
    // starts.
    StartSubscription();
}

void DtmUIBase::WriteCallbackFunc(ItemResultCollection& results, std::wstring requestId, StatusCode)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    DTM_SCOPE_TRACE("DtmUIBase::WriteCallbackFunc");
    DTM_LOG_INFO(L"DtmUIBase::WriteCallbackFunc" + requestId);
    if (_ClosingWindow) {
        DTM_LOG_ERROR("_ClosingWindow DtmUIBase::WriteCallbackFunc returning");
        return;
    }
    // The order matters: the write results are processed first, then the unsaved-changes flag is
    // recomputed from the controls, and only then is the page refreshed.
    ProcessWriteResult(results);
    ValidatePageSanity();
    RefreshPage();
}

// Displays one response: stores it, sets enumerations once, runs the processors, fills the
// controls item by item, then the charts, and redraws. Configured code runs in between, so the
// closing flag is tested again at several points.
void DtmUIBase::ProcessReadResponse(ItemValueResultCollection& results)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    DTM_SCOPE_TRACE("DtmUIBase::ProcessReadResponse");
    if (_ClosingWindow) {
        DTM_LOG_ERROR("_ClosingWindow DtmUIBase::ProcessReadResponse returning");
        return;
    }
    // Must come first, because enumeration labels and configured formatters read their values from
    // _LastValues.
    _LastValues = results;
    // Done with the first response and not earlier, as dynamic labels need values. The flag is set
    // after the call, so an exception makes the next response try again.
    if (!_EnumerationsSet) {
        SetAllEnumerations();
        _EnumerationsSet = true;
    }
    PreProcessReadResponse(results);
    SetGuiBusy(true);
    _ProcessingReadResponse = 1;
    // Every way out clears the busy state again.
    struct BusyScope {
        // Covers the early returns and exceptions from here on; without it a page that stopped
        // midway would stay marked busy.
        DtmUIBase* page;
        ~BusyScope()
        {
            page->_ProcessingReadResponse = 0;
            page->SetGuiBusy(false);
        }
    } busy{this};

    if (results.empty()) DTM_LOG_ERROR("DtmUIBase::ProcessReadResponse : Value Collection is 0");
    DTM_LOG_DEBUG("DtmUIBase::ProcessReadResponse valueCollection size = " + std::to_string(results.size()));
    // Taken before ApplyPostProcessors, so these values are as they were after
    // PreProcessReadResponse. The device status is carried over separately.
    if (!_ScreenSubscriptionItems.empty()) {
        _ScreenSubscriptionValues = results.GetSubCollection(_ScreenSubscriptionItems);
        _ScreenSubscriptionValues.deviceStatus = results.deviceStatus;
    }
    ApplyPostProcessors(results);
    // A copy: configured code run in between may change the caller's collection.
    const std::list<ItemValueResult> shown(results.GetList().begin(), results.GetList().end());
    for (const ItemValueResult& entry : shown) {
        if (_ClosingWindow) return;
        // A failed item only gets its status shown; its value is not displayed and its post-read
        // action does not run.
        if ((entry.GetStatus().GetCode() & StatusCode::kFailureBit) != 0) {
            ShowReadFailure(entry);
            continue;
        }
        // SetDeviceValue takes a reference that is not const, so each entry is handed on as a copy
        // of its own.
        ItemValueResult result = entry;
        if (SetDeviceValue(result) == 1) return;
        SetSubscriptionControlValue(result);
        ApplyPostReadAction(result.name);
    }
    if (_ClosingWindow) return;
    // The charts combine several items, so they are served after the loop and receive the whole
    // collection.
    SetDtmTrendControlValue(results);
    SetDtmWaveFormTrendControlValue(results);
    PostProcessReadResponse(results);
    // Cleared ahead of the redraw, so that the page is painted in its idle state. BusyScope makes
    // the same two calls again on leaving.
    _ProcessingReadResponse = 0;
    SetGuiBusy(false);
    RedrawPageNow();
}

void DtmUIBase::RedrawPageNow()
{
    if (_WndHandle == nullptr || !IsWindow(_WndHandle)) return;
    // Marks the background for erasing, which the RedrawWindow flags below do not ask for.
    // RDW_UPDATENOW then paints the page and its children before returning, without waiting for
    // the message loop.
    InvalidateRect(_WndHandle, nullptr, TRUE);
    RedrawWindow(_WndHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// Subscription controls get the same formatted value as data controls, but together with the item
// name, so one control can tell several items apart.
void DtmUIBase::SetSubscriptionControlValue(ItemValueResult result)
{
    DTM_SCOPE_TRACE("DtmUIBase::SetSubscriptionControlValue");
    const auto [first, last] = _SubscriptionControls.equal_range(result.name);
    std::list<IDtmDataSubscriptionControl*> controls;
    for (auto it = first; it != last; ++it) controls.push_back(it->second);
    for (IDtmDataSubscriptionControl* control : controls) {
        if (control == nullptr) continue;
        DataItemDefinition* definition =
            _ConfigurationHelper != nullptr ? _ConfigurationHelper->GetDataItemDefinition(result.name) : nullptr;
        if (definition == nullptr) {
            DTM_LOG_ERROR(" DtmUIBase::SetSubscriptionControlValue : dataItemDef Null ");
            // All controls in this list share the item name, so a missing definition ends the work
            // for the rest as well.
            return;
        }
        const _variant_t value = GetFormattedData(_variant_t(result.GetValueRef()), definition);
        if (FAILED(control->UpdateSubscriptionValues(CComBSTR(result.name.c_str()), value))) {
            DTM_LOG_ERROR("DtmUIBase::SetSubscriptionControlValue : UpdateSubscriptionValues Failed for dtmControl");
        }
    }
}

// The name may be an item or plain text. If the response has the item, its value is used, an
// enumeration found under the name turns it into a label, and the result is translated. With item
// "Unit" at "3" and the label "bar" for 3, the translation of "bar" is returned; a name found
// nowhere is itself translated. The caller owns the string.
BSTR DtmUIBase::GetItemDisplayText(ItemValueResultCollection values, std::wstring name)
{
    std::wstring text = name;
    if (values.Contains(name)) {
        try {
            // If the value has no string form the exception is logged, and the text stays the
            // name.
            text = values[name].GetStringValue();
        } catch (const std::exception& e) {
            DTM_LOG_ERROR(std::string("DtmUIBase::GetItemDisplayText ") + e.what());
        }
    }
    if (_ConfigurationHelper != nullptr && !name.empty()) {
        if (EnumerationDefinition* enumeration = _ConfigurationHelper->FindEnumerationDefinition(name)) {
            text = enumeration->GetEnumLabel(text);
        }
    }
    return SysAllocString(Translate(text).c_str());
}

namespace {

// The value of the item in the response, empty when it lacks it.
CComVariant ValueOf(ItemValueResultCollection& values, const std::wstring& name)
{
    return values.Contains(name) ? values[name].GetValue() : CComVariant();
}

}  // namespace

void DtmUIBase::SetDtmTrendControlValue(ItemValueResultCollection values)
{
    for (const auto& [name, control] : _TrendControls) {
        if (control == nullptr || _ConfigurationHelper == nullptr || name.empty()) continue;
        DtmTrendDefinition* trend = _ConfigurationHelper->GetDtmTrendDefinition(name);
        if (trend == nullptr) continue;
        CComBSTR xLabel;
        // Attach takes over the string that was just allocated; assigning it would make a copy and
        // leak the original.
        xLabel.Attach(GetItemDisplayText(values, trend->GetXLabel()));
        control->put_XLabel(xLabel);
        CComBSTR yLabel;
        yLabel.Attach(GetItemDisplayText(values, trend->GetYLabel()));
        control->put_YLabel(yLabel);
        // Each source is optional, and without one the control's properties for it are left alone.
        // If the source exists but the response lacks its item, an empty value is set over the
        // previous one.
        if (TrendSourceDefinition* source = trend->GetTrendSource()) {
            control->put_ItemValue(ValueOf(values, source->GetItemName()));
        }
        if (TrendBandSourceDefinition* range = trend->GetTrendRangeSource()) {
            control->put_RangeHighValue(ValueOf(values, range->GetItemNameHi()));
            control->put_RangeLowValue(ValueOf(values, range->GetItemNameLow()));
        }
        if (TrendBandSourceDefinition* limit = trend->GetTrendLimitSource()) {
            control->put_LimitHighValue(ValueOf(values, limit->GetItemNameHi()));
            control->put_LimitLowValue(ValueOf(values, limit->GetItemNameLow()));
        }
        if (TrendBandSourceDefinition* alert = trend->GetTrendAlertSource()) {
            control->put_AlertHighValue(ValueOf(values, alert->GetItemNameHi()));
            control->put_AlertLowValue(ValueOf(values, alert->GetItemNameLow()));
        }
    }
}

void DtmUIBase::SetDtmWaveFormTrendControlValue(ItemValueResultCollection values)
{
    for (const auto& [name, control] : _WaveFormControls) {
        if (control == nullptr || _ConfigurationHelper == nullptr || name.empty()) continue;
        DtmWaveFormTrendDefinition* chart = _ConfigurationHelper->GetDtmWaveFormTrendDefinition(name);
        if (chart == nullptr) continue;
        CComBSTR xUnit;
        xUnit.Attach(GetItemDisplayText(values, chart->GetXLabelUnit()));
        CComBSTR yUnit;
        yUnit.Attach(GetItemDisplayText(values, chart->GetYLabelUnit()));
        // The label and its unit are joined by a space: "Time" with unit "ms" gives "Time ms".
        control->put_XLabel(CComBSTR((Translate(chart->GetXLabel()) + L" " + PageText(xUnit)).c_str()));
        control->put_YLabel(CComBSTR((Translate(chart->GetYLabel()) + L" " + PageText(yUnit)).c_str()));
        control->put_title(CComBSTR(Translate(chart->GetTitle()).c_str()));
        TrendWaveFormInitActionsDefinition* init = chart->GetWaveFormInitActions();
        // A chart without init actions has its labels and title set but gets no points from here.
        if (init == nullptr) continue;
        ModuleDefinition* module = _ConfigurationHelper->GetModuleDefinition(init->GetFuncName());
        if (module == nullptr) {
            DTM_LOG_ERROR(" DtmUIBase::SetDtmWaveFormTrendControlValue : Module Definition null");
            return;
        }
        const auto function = GetConfiguredFunction<WaveFormInitFunction>(PageText(_AppPath), module->GetModule());
        if (function == nullptr || _ClosingWindow) continue;
        WaveFormInitValues points;
        // The configured function works out limits and points from the response and allocates the
        // two arrays, which this method then has to free.
        function(_GenericDtmPtr, &points, &values);
        // The type is named explicitly because CComVariant would store an int as VT_I4.
        control->put_SetXLowerValue(CComVariant(points.xLower, VT_INT));
        control->put_SetXUpperValue(CComVariant(points.xUpper, VT_INT));
        control->put_SetXAxisValues(&points.xValues);
        control->put_SetYAxisValues(&points.yValues);
        control->DrawChart();
        // Freed only after DrawChart has run; a control that needs the points later must hold its
        // own copy. An array the function did not supply is null and is skipped.
        if (points.xValues != nullptr) SafeArrayDestroy(points.xValues);
        if (points.yValues != nullptr) SafeArrayDestroy(points.yValues);
    }
}

void DtmUIBase::RefreshContainerWindow()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (_DtmContainer != nullptr) _DtmContainer->RefreshWindow();
}

}  // namespace DtmLib
