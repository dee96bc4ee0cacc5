// DtmUIBase: item definitions and enumerations handed to the controls, formatting and the
// display of one value in the data controls of its item.

#include "DtmLib/page/DtmUIBase.h"

#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/config/EnumerationDefinitions.h"
#include "DtmLib/config/FunctionDefinitions.h"
#include "DtmLib/data/ValueFormat.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/page/PageSupport.h"
#include "DtmLib/util/util.h"

#include "platform/automation/DispatchDriver.h"
#include "platform/automation/WideFormat.h"
#include "platform/mfc/Afxwin.h"

#include <optional>
#include <string>

namespace DtmLib {

namespace {

// The attribute's text, or nullopt when the element has no such attribute.
std::optional<std::wstring> Attribute(IXMLDOMElement* element, const wchar_t* name)
{
    CComVariant value;
    // For a missing attribute getAttribute returns a success code with a null variant, so the type
    // has to be tested besides the HRESULT.
    if (FAILED(element->getAttribute(CComBSTR(name), &value)) || value.vt != VT_BSTR) return std::nullopt;
    return PageText(value.bstrVal);
}

void SetAttribute(IXMLDOMElement* element, const wchar_t* name, const std::wstring& text)
{
    element->setAttribute(CComBSTR(name), CComVariant(text.c_str()));
}

}  // namespace

// Each failure is logged and ends the call without a result, so the caller cannot tell whether the
// control took the definition.
void DtmUIBase::SetDataItemDefinition(CComPtr<IDTMDataControl>& control, DataItemDefinition* definition)
{
    DTM_SCOPE_TRACE("DtmUIBase::SetDataItemDefinition");
    if (!control) {
        DTM_LOG_ERROR(" DtmUIBase::SetDataItemDefinition : dtmControl is Null");
        return;
    }
    if (definition == nullptr) {
        DTM_LOG_ERROR(" DtmUIBase::SetDataItemDefinition : DataItemDefinition is Null");
        return;
    }
    const CComPtr<IDispatch> node = NodeDispatch(definition);
    if (!node) {
        DTM_LOG_ERROR(" DtmUIBase::SetDataItemDefinition : dataItemXML is Null");
        return;
    }
    const HRESULT hr = control->putref_DataItemDef(node);
    if (FAILED(hr)) DTM_LOG_ERROR(L" DtmUIBase::SetDataItemDefinition putref_DataItemDef Failed; hr = " + HrText(hr));
}

// Goes from the item to its enumeration, copies the enumeration's XML, fills in labels and
// conditions for this page, and hands the copy to the control. It reads _LastValues for the
// labels, which is why ProcessReadResponse stores the response before it sets the enumerations.
void DtmUIBase::SetEnumDefinition(CComPtr<IDTMEnumeration> control, std::wstring itemName)
{
    DTM_SCOPE_TRACE("DtmUIBase::SetEnumDefinition");
    if (!control) {
        DTM_LOG_ERROR(" DtmUIBase::SetEnumDefinition : spEnumControl is Null");
        return;
    }
    if (itemName.empty()) {
        DTM_LOG_ERROR(" DtmUIBase::SetEnumDefinition : itemName is Empty");
        return;
    }
    DataItemDefinition* item =
        _ConfigurationHelper != nullptr ? _ConfigurationHelper->GetDataItemDefinition(itemName) : nullptr;
    // A control name that is no configured item is passed over without a log entry, unlike the
    // other early exits.
    if (item == nullptr) return;
    std::wstring enumerationName = item->GetEnumeration();
    // An item that names no enumeration uses the one called like itself: item "Mode" without a
    // setting looks for enumeration "Mode".
    if (enumerationName.empty()) enumerationName = itemName;
    EnumerationDefinition* enumeration = _ConfigurationHelper->GetEnumerationDefinition(enumerationName);
    if (enumeration == nullptr) {
        DTM_LOG_ERROR(" DtmUIBase::SetEnumDefinition : enumdefinition is Null");
        return;
    }
    const CComPtr<IXMLDOMNode> shared = enumeration->GetXmlNode();
    if (!shared) {
        DTM_LOG_ERROR(" DtmUIBase::SetEnumDefinition : enumXML is Null");
        return;
    }
    // The control gets a copy with the answers of this page: the definition is shared by every
    // page, the documentation and the business object, which read its conditions as configured.
    CComPtr<IXMLDOMNode> node;
    // VARIANT_TRUE asks for a deep copy; a shallow one would come without the child entries that
    // the loop below edits.
    if (FAILED(shared->cloneNode(VARIANT_TRUE, &node)) || !node) {
        DTM_LOG_ERROR(" DtmUIBase::SetEnumDefinition : enumXML copy failed");
        return;
    }
    CComPtr<IXMLDOMNode> child;
    node->get_firstChild(&child);
    while (child) {
        // Children that are not elements, such as comments or white space, fail this query and are
        // skipped.
        if (auto entry = QueryControl<IXMLDOMElement>(child.p)) {
            // Dynamic label: the label names an item whose current value is shown.
            const auto label = Attribute(entry, L"label");
            // The type attribute only has to be present; its value is not looked at. For an entry
            // with label "UnitText" and a last value of "bar" under that name, the control gets
            // the label "bar".
            if (Attribute(entry, L"type") && label && _LastValues.Contains(*label)) {
                const ItemValueResult& last = _LastValues[*label];
                // When the read of that item failed, the entry keeps its configured label.
                if ((last.GetStatus().GetCode() & StatusCode::kFailureBit) == 0) {
                    try {
                        // Getting the text can throw; catching it per entry leaves this label as
                        // it was and lets the remaining entries be handled.
                        SetAttribute(entry, L"label", last.GetStringValue());
                    } catch (const std::exception& e) {
                        DTM_LOG_ERROR(std::string("DtmUIBase::SetEnumDefinition label value: ") + e.what());
                    }
                }
            }
            // A missing and a blank includeIf are treated alike: the entry is left as it is.
            const std::wstring condition = Trim(Attribute(entry, L"includeIf").value_or(L""));
            if (!condition.empty()) {
                // The condition is replaced by its answer, so the control receives a ready marker
                // and not the name of a feature.
                SetAttribute(entry, L"includeIf", IncludeMarker(condition));
            }
        }
        // The sibling is fetched into a fresh pointer, because ATL asserts when the address of a
        // CComPtr that is not empty is taken. The assignment then releases the old child.
        CComPtr<IXMLDOMNode> next;
        child->get_nextSibling(&next);
        child = next;
    }
    CComPtr<IDispatch> dispatch;
    node->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    const HRESULT hr = control->putref_EnumDataDef(dispatch);
    if (FAILED(hr)) DTM_LOG_ERROR(L"DtmUIBase::SetDataItemDefinition putref_EnumDataDef Failed hr = " + HrText(hr));
}

// Turns a condition into the include marker, with _FeatureResults as a cache. An entry is hidden
// only on a definite NotMet. When the feature or its function cannot be found, the entry stays
// included, and that outcome is not cached, so the next entry with the same condition is evaluated
// and logged again.
const wchar_t* DtmUIBase::IncludeMarker(const std::wstring& feature)
{
    // Cached answers hold for a short time: SetAllEnumerations empties the map around its pass,
    // and ReadCallbackFunc empties it before showing a response.
    const auto cached = _FeatureResults.find(feature);
    if (cached != _FeatureResults.end()) {
        ++_FeatureCallsSaved;
        return cached->second ? kIncludeTrue : kIncludeFalse;
    }
    switch (EvaluateFeature(feature)) {
    case FeatureAnswer::NoFeature:
        DTM_LOG_ERROR(L"CDeviceDtmBase::GetDocumentation : featureDef is NULL for item = " + feature);
        break;
    case FeatureAnswer::NoFunction:
        DTM_LOG_ERROR("CDeviceDtmBase::GetDocumentation: featureCheck Function not found ");
        break;
    case FeatureAnswer::Met: _FeatureResults[feature] = true; break;
    case FeatureAnswer::NotMet: _FeatureResults[feature] = false; return kIncludeFalse;
    }
    return kIncludeTrue;
}

// Float items without a formatter are formatted here, items with one go through the configured
// function, and the rest come back unchanged. The value is also returned as it is when the DTM
// object, the definition or the function is missing, so a caller cannot count on getting a string.
_variant_t DtmUIBase::GetFormattedData(_variant_t value, DataItemDefinition* definition)
{
    DTM_SCOPE_TRACE("DtmUIBase::GetFormattedData");
    if (!_GenericDtmPtr) {
        DTM_LOG_ERROR("DtmUIBase::GetFormattedData: GenericDtm null");
        return value;
    }
    if (definition == nullptr) {
        DTM_LOG_ERROR(" DtmUIBase::GetFormattedData : DataItemDefinition null");
        return value;
    }
    if (definition->GetFormatter().empty()) {
        if (definition->GetDataType() != DataItemType::Float) return value;
        const std::wstring format =
            DisplayFormat(definition->GetFormatString(), [this](const std::wstring& key) { return Translate(key); });
        _variant_t text;
        // The type is set by hand so that the new BSTR can be stored without a copy; text then
        // owns the string and frees it.
        text.vt = VT_BSTR;
        text.bstrVal = FormatFloatValue(value, format);
        return text;
    }
    CComBSTR appPath;
    static_cast<void>(_GenericDtmPtr->GetAppPath(&appPath));
    const std::wstring key = definition->GetFormatString();
    // An empty key stays an empty format and is not sent to translation.
    const std::wstring format = key.empty() ? std::wstring() : Translate(key);
    const auto formatter = GetConfiguredFunction<FormatterFunction>(PageText(appPath), definition->GetFormatter());
    if (formatter == nullptr) {
        DTM_LOG_ERROR(L"DtmUIBase::GetFormattedData : Formatter function null for " + definition->GetName());
        return value;
    }
    // The formatter receives the whole last response besides the value, so its text can draw on
    // other items. A value set outside a read is therefore formatted against the response stored
    // before.
    BSTR formatted = formatter(&_LastValues, definition, value, format);
    // The constructor copies the text, and the formatter's string is then freed here, since
    // ownership came with the return. A null result is shown as empty text.
    _variant_t text(formatted != nullptr ? static_cast<const wchar_t*>(formatted) : L"");
    SysFreeString(formatted);
    return text;
}

// Returns a new string that the caller must free or hand on; GetFormattedData places it in a
// variant that does so.
BSTR DtmUIBase::FormatFloatValue(_variant_t value, std::wstring format)
{
    std::wstring text = FormatItemValue(value, DataItemType::Float, format);
    // Values of type VT_UNKNOWN keep the text exactly as FormatItemValue produced it.
    if (value.vt != VT_UNKNOWN) text = ToLocaleDecimalSeparator(text);
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

// Puts one value into one control: definition, text check, formatting, SetDeviceValue, then the
// mode. A result of 1 at the two closing checks means the window is going away. COM errors raised
// on the way are logged and do not reach the caller.
long DtmUIBase::SetControlValueAndStatus(CComPtr<IDTMDataControl>& control, ItemValueResult& result)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    DTM_SCOPE_TRACE("DtmUIBase::SetControlValueAndStatus");
    if (_ClosingWindow) return 1;
    try {
        DataItemDefinition* definition =
            _ConfigurationHelper != nullptr ? _ConfigurationHelper->GetDataItemDefinition(result.name) : nullptr;
        if (definition == nullptr) {
            DTM_LOG_ERROR(" DtmUIBase::SetControlValueAndStatus : dataItemDef Null ");
            return E_FAIL;
        }
        if (!control) {
            DTM_LOG_ERROR(" DtmUIBase::SetControlValueAndStatus : dataControl Null ");
            return E_FAIL;
        }
        std::wstring valueText;
        {
            // The conversion goes into a separate variant so that the result keeps its original
            // type for the formatting below.
            VARIANT converted;
            VariantInit(&converted);
            // A value that cannot be turned into text leaves valueText empty; that passes the
            // validity check, and the value goes on to formatting.
            if (SUCCEEDED(VariantChangeType(&converted, &result.GetValueRef(), 0, VT_BSTR))) {
                valueText = PageText(converted.bstrVal);
            }
            VariantClear(&converted);
        }
        _variant_t shown;
        // Both conditions are needed: a Float whose text is "1.#QNAN" is shown as "NaN", while a
        // text item holding "#12" goes through normal formatting.
        if (IsInvalidValueText(valueText) != 0 && definition->GetDataType() == DataItemType::Float) {
            shown = _variant_t(L"NaN");
        } else {
            shown = GetFormattedData(_variant_t(result.GetValueRef()), definition);
            ApplyEditFormat(definition, control);
        }
        // Tested a second time because formatting can run configured code, and the page may have
        // begun to close in the meantime.
        if (_ClosingWindow) return 1;
        HRESULT hr = control->SetDeviceValue(&shown);
        if (FAILED(hr)) {
            DTM_LOG_ERROR(L"SetDeviceValue Failed for dtmControl in DtmUIBase::SetControlValueAndStatus hr = " +
                          HrText(hr));
            return hr;
        }
        VARIANT_BOOL hot = VARIANT_FALSE;
        control->get_Hot(&hot);
        // A control with a pending edit is still given the new device value, but its mode stays as
        // it is, so the sign of the edit is not overwritten.
        if (hot == VARIANT_TRUE) return 0;
        if (definition->GetStorageType() == DataItemStorageType::Dynamic) {
            hr = control->SetMode(kStatusModeDynamicValue, CComBSTR(StatusModeText(kDynamicValueText).c_str()));
        } else {
            hr = control->SetMode(kStatusModeNormal, CComBSTR(L""));
        }
        // For the observer level read-only access is set again with each value shown in a control
        // that is not hot.
        if (_UserLevel == kPageObserverLevel) hr = control->put_Access(kAccessReadOnly);
        if (FAILED(hr)) {
            DTM_LOG_ERROR(L"SetMode Failed for dtmControl in DtmUIBase::SetControlValueAndStatus hr = " + HrText(hr));
            return E_FAIL;
        }
        return hr;
    } catch (const _com_error&) {
        DTM_LOG_ERROR("DtmUIBase::SetControlValueAndStatus : Set Device Value Catch block ");
        return 0;
    }
}

// Marks the controls of an item with the read error and its reason. Only the mode changes; no
// value is set. Data controls are called through their interface, gauges by member name.
void DtmUIBase::ShowReadFailure(const ItemValueResult& result)
{
    DTM_SCOPE_TRACE("DtmUIBase::ShowReadFailure");
    const auto [first, last] = _DataControls.equal_range(result.name);
    const auto [firstShown, lastShown] = _SubscriptionControls.equal_range(result.name);
    // Items with no control on this page are dropped before anything is logged.
    if (first == last && firstShown == lastShown) return;
    // A write-only item (a join key) gives no value to any read: nothing failed.
    const DataItemDefinition* definition =
        _ConfigurationHelper != nullptr ? _ConfigurationHelper->GetDataItemDefinition(result.name) : nullptr;
    if (definition != nullptr && definition->GetAccess() == DataItemAccess::Write) return;
    DTM_LOG_WARN(L"DtmUIBase::ShowReadFailure the read of " + result.name + L" failed with status " +
                 std::to_wstring(result.GetStatus().GetCode()));
    // The general text stands alone unless the DTM object has a description for the status code;
    // then the two are joined as "text: description".
    std::wstring text = StatusModeText(kReadErrorText);
    if (_GenericDtmPtr) {
        CComBSTR description;
        if (SUCCEEDED(_GenericDtmPtr->GetProtocolErrorDescription(static_cast<LONG>(result.GetStatus().GetCode()),
                                                                  &description)) &&
            description.Length() != 0) {
            text += L": " + PageText(description);
        }
    }
    // The controls are copied out first, so that a change to the map during a call into a control
    // cannot upset the iteration.
    std::list<IDTMDataControl*> controls;
    for (auto it = first; it != last; ++it) controls.push_back(it->second);
    for (IDTMDataControl* entry : controls) {
        if (entry == nullptr || _ClosingWindow) continue;
        CComPtr<IDTMDataControl> control(entry);
        VARIANT_BOOL hot = VARIANT_FALSE;
        // A control with a pending edit keeps its mode, and so does one whose Hot state cannot be
        // read.
        if (FAILED(control->get_Hot(&hot)) || hot == VARIANT_TRUE) continue;
        const HRESULT hr = control->SetMode(kStatusModeReadError, CComBSTR(text.c_str()));
        if (FAILED(hr)) DTM_LOG_ERROR(L"DtmUIBase::ShowReadFailure SetMode failed hr = " + HrText(hr));
    }
    // A gauge of the item (no data control) takes the same status by name, so that its dial tells
    // why it shows no value; a subscription control without that member (a trend) is left alone.
    std::list<CComPtr<IDtmDataSubscriptionControl>> shown;
    for (auto it = firstShown; it != lastShown; ++it) {
        if (it->second != nullptr) shown.emplace_back(it->second);
    }
    for (const CComPtr<IDtmDataSubscriptionControl>& control : shown) {
        if (_ClosingWindow) return;
        CComDispatchDriver driver(control.p);
        DISPID setMode = DISPID_UNKNOWN;
        if (!driver || FAILED(driver.GetIDOfName(L"IDTMDataControl_SetMode", &setMode))) continue;
        const CComVariant mode(static_cast<int>(kStatusModeReadError));
        const CComVariant reason(text.c_str());
        const HRESULT hr = driver.Invoke2(setMode, &mode, &reason);
        if (FAILED(hr)) DTM_LOG_ERROR(L"DtmUIBase::ShowReadFailure SetMode of a gauge failed hr = " + HrText(hr));
    }
}

// Shows one result in every data control of its item. A failure in one control does not hold up
// the others; 1 is returned only when the window is closing, and ProcessReadResponse stops on it.
long DtmUIBase::SetDeviceValue(ItemValueResult& result)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    DTM_SCOPE_TRACE("DtmUIBase::SetDeviceValue");
    const auto [first, last] = _DataControls.equal_range(result.name);
    std::list<IDTMDataControl*> controls;
    // The pointers are taken out of the map before any control is called, as
    // SetControlValueAndStatus can run configured code.
    for (auto it = first; it != last; ++it) controls.push_back(it->second);
    for (IDTMDataControl* entry : controls) {
        if (entry == nullptr) {
            DTM_LOG_ERROR(" DtmUIBase::SetDeviceValue : dataControl Null ");
            continue;
        }
        CComPtr<IDTMDataControl> control(entry);
        static_cast<void>(SetControlValueAndStatus(control, result));
        if (_ClosingWindow) return 1;
    }
    return 0;
}

}  // namespace DtmLib
