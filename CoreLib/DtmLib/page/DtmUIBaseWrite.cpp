// DtmUIBase: writing, hot items, empty-value checks, write results and related-item refresh.

#include "DtmLib/page/DtmUIBase.h"

#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/config/EnumerationDefinitions.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/page/PageSupport.h"
#include "DtmLib/page/WriteStatus.h"
#include "DtmLib/util/util.h"

#include "platform/automation/WideFormat.h"
#include "platform/gendtm/XmlDocument.h"
#include "platform/mfc/Afxwin.h"
#include "xmldocs/GenericDtmWrenR1.h"

#include <cwctype>

namespace DtmLib {

namespace {

// Both strings go unchanged to GetFileContentAsBSTR and Parse in ProcessWriteResult. They are
// lookup names rather than display text, so their spelling has to stay in step with the file and
// the class they name.
constexpr wchar_t kAuditTemplate[] = L"AuditTrial.xml";
constexpr wchar_t kAuditProgId[] = L"GenericDtmWrenR1.AuditTrial";
constexpr wchar_t kWriteFailedFormat[] = L"Writing data to the device failed!!\nError: %s";
constexpr wchar_t kNotWrittenFormat[] = L"Not written: %s";

// Converts a copy, so the caller's VARIANT keeps its type and content. A failed conversion gives
// the same empty text as a blank value; a caller that must tell the two apart passes hr.
std::wstring ValueText(const VARIANT& value, HRESULT* hr = nullptr)
{
    VARIANT in;
    VariantInit(&in);
    VariantCopy(&in, &value);
    VARIANT out;
    VariantInit(&out);
    const HRESULT result = VariantChangeTypeString(&in, &out);
    // bstrVal is read only once vt says that the union holds a string.
    std::wstring text = SUCCEEDED(result) && out.vt == VT_BSTR ? PageText(out.bstrVal) : std::wstring();
    VariantClear(&in);
    VariantClear(&out);
    if (hr != nullptr) *hr = result;
    return text;
}

// Whether two texts of an item's value stand for the same value in the device: a device pads its
// texts with blanks, and "07" is the number 7.
// A text as the device takes it: packed ASCII knows upper case only, so "ABx" is written "ABX".
std::wstring AsInDevice(std::wstring text, DataItemType type)
{
    if (type == DataItemType::PackedAscii) {
        for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    }
    // Other types keep their case, so "ab" and "AB" remain different values for a String item.
    return text;
}

// The exact match comes first and settles the simple case for each type. Only types that can spell
// one value in several ways get a looser comparison: "ab " and "AB" are equal as PackedAscii, "07"
// and "7" are equal as UInt8, but neither pair is equal as String. ProcessWrittenControl relies on
// this to keep unchanged items out of the audit.
bool SameInDevice(const std::wstring& typedA, const std::wstring& typedB, DataItemType type)
{
    const std::wstring a = AsInDevice(typedA, type);
    const std::wstring b = AsInDevice(typedB, type);
    if (a == b) return true;
    switch (type) {
    case DataItemType::String:
    case DataItemType::PackedAscii: {
        const auto trimmed = [](std::wstring text) {
            // For "AB  " the last non-blank is at 1, so the erase starts at 2. For an empty or
            // all-blank text the search returns npos, and npos + 1 wraps to 0, which erases the
            // whole text.
            text.erase(text.find_last_not_of(L' ') + 1);
            return text;
        };
        return trimmed(a) == trimmed(b);
    }
    case DataItemType::Byte:
    case DataItemType::UInt8:
    case DataItemType::Int16:
    case DataItemType::UInt16:
    case DataItemType::Int24:
    case DataItemType::UInt24:
    case DataItemType::Int32:
    case DataItemType::UInt32:
    case DataItemType::Float: {
        // A double holds each 32-bit integer exactly, so two different integers cannot compare
        // equal here. A text that is not a number, an empty one included, fails the conversion and
        // counts as different.
        CComVariant left(a.c_str());
        CComVariant right(b.c_str());
        return SUCCEEDED(left.ChangeType(VT_R8)) && SUCCEEDED(right.ChangeType(VT_R8)) && left.dblVal == right.dblVal;
    }
    // The types not listed, such as Bool and DATE, are the same only if their texts matched
    // exactly above.
    default: return false;
    }
}

// Raises a COM error with E_POINTER when the control offers no IDtmControl, so callers get no
// special return value for that case.
std::wstring ControlName(IDTMDataControl* control)
{
    CComPtr<IDtmControl> dtmControl = QueryControl<IDtmControl>(control);
    if (!dtmControl) _com_issue_error(E_POINTER);
    CComBSTR name;
    dtmControl->get_Name(&name);
    return PageText(name);
}

}  // namespace

// The failure bit is tested first, so a code that carries both bits counts as an error and not as
// a warning.
WriteStatusClass ClassifyWriteStatus(StatusCode status)
{
    if ((status.GetCode() & StatusCode::kFailureBit) != 0) return WriteStatusClass::Error;
    if ((status.GetCode() & StatusCode::kWarningBit) != 0) return WriteStatusClass::Warning;
    return WriteStatusClass::Success;
}

// The refresh of related items works from the names that were asked for, not from the results, and
// runs whatever the write returned. Without a _DtmGui the result is E_FAIL and the results
// collection is left as it came in.
long DtmUIBase::WriteItems(ItemValueCollection& values, ItemResultCollection& results)
{
    const long result = _DtmGui != nullptr ? _DtmGui->WriteItems(values, results) : static_cast<long>(E_FAIL);
    ItemCollection written;
    for (const ItemValue& value : values) written.Add(Item(value.name));
    RefreshRelationItems(written);
    return result;
}

// Wraps one value in a collection and goes through WriteItems, so related items are refreshed here
// too. When the write returns a negative code or gives no answer for this name, the caller's
// result stays untouched and only the returned kStatusFailure tells of it.
StatusCode DtmUIBase::WriteItem(const std::wstring& name, const _variant_t& value, ItemResult& result)
{
    ItemValueCollection values;
    values.Add(ItemValue(name, value));
    ItemResultCollection results;
    if (WriteItems(values, results) < 0 || !results.Contains(name)) return kStatusFailure;
    result = results[name];
    return result.GetStatus();
}

// Builds the list of values to write from the controls marked hot. A hot control is left out when
// its entry is blank where a value is needed, when its name cannot be read, or when the value is
// refused as invalid; the other hot controls are still collected.
void DtmUIBase::CollectionHotItems(ItemValueCollection& values)
{
    // The loop runs over a copy of the pointers, so a change to _DataControls during the calls
    // below, some of which show messages, cannot invalidate the iterator. The copy holds no
    // references to the controls.
    std::list<IDTMDataControl*> controls;
    for (const auto& [name, control] : _DataControls) controls.push_back(control);
    for (IDTMDataControl* control : controls) {
        if (control == nullptr) _com_issue_error(E_POINTER);
        VARIANT_BOOL hot = VARIANT_FALSE;
        control->get_Hot(&hot);
        if (hot != VARIANT_TRUE) continue;
        // On 0 the control already has its previous value back and is no longer hot, so there is
        // nothing left to write for it.
        if (ValidateEmptyDataAndShowWarning(CComPtr<IDTMDataControl>(control)) == 0) continue;
        CComVariant value;
        if (FAILED(control->get_Value(&value))) {
            DTM_LOG_ERROR("DtmUIBase::CollectionHotItems get_Value Failed");
            value.Clear();
        }
        CComPtr<IDtmControl> dtmControl = QueryControl<IDtmControl>(control);
        if (!dtmControl) _com_issue_error(E_POINTER);
        CComBSTR name;
        if (FAILED(dtmControl->get_Name(&name)) || !name) {
            DTM_LOG_ERROR("DtmUIBase::CollectionHotItems get_Name Failed");
            continue;  // a value that no item name keys cannot be written
        }
        // A value the control shows invalid is not written; the user hears which one.
        if (!HotValueIsValid(PageText(name), value)) continue;
        // The hook sees only values that passed both checks, and it runs before the value joins
        // the collection.
        OnHotValueCollected(value, PageText(name));
        values.Add(ItemValue(PageText(name), value));
    }
}

// Collects the hot values, runs the screen's and then the items' pre-write actions on them, and
// writes what remains. A return of 0 with empty results means that there was nothing to write;
// WriteHotItemsAndProcessResult depends on that.
long DtmUIBase::WriteHotItems(ItemResultCollection& results)
{
    // Switches MFC to this module's state until the function returns, so it has to come before the
    // work that may use MFC resources.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    ItemValueCollection values;
    CollectionHotItems(values);
    ApplyScreenPreWriteActions(values);
    ApplyItemPreWriteActions(values);
    // Tested after both pre-write steps, so the decision rests on the collection as they leave it.
    if (values.empty()) return 0;
    return WriteItems(values, results);
}

// The return code and the results are judged separately. An error code is logged, yet any results
// that came with it are still processed; an error without results leaves only the log line.
void DtmUIBase::WriteHotItemsAndProcessResult()
{
    ItemResultCollection results;
    const long result = WriteHotItems(results);
    if (result != 0) DTM_LOG_ERROR("DtmUIBase::WriteHotItemsAndProcessResult Failed  hr = " + std::to_string(result));
    // A write that failed as a whole still answers every item (failed): the user sees them.
    if (!results.empty()) {
        ProcessWriteResult(results);
    } else if (result == 0) {
        DTM_LOG_DEBUG("DtmUIBase::WriteHotItemsAndProcessResult No items to write");
    }
}

// Returns 0 only when a blank entry was refused, and 1 in all other cases, including those that
// cannot be judged: no control, a value that does not convert to text, or an item without a
// definition. A blank UInt8 entry, for example, brings up a warning, gets its previous value back,
// loses its hot flag and returns 0.
int DtmUIBase::ValidateEmptyDataAndShowWarning(CComPtr<IDTMDataControl> control)
{
    if (!control) return 1;
    CComVariant value;
    control->get_Value(&value);
    const std::wstring name = ControlName(control);
    HRESULT hr = S_OK;
    const std::wstring text = ValueText(value, &hr);
    if (FAILED(hr)) {
        DTM_LOG_ERROR(L"DtmUIBase::CollectionHotItems Variant Change type failed hr = " + HrText(hr));
        return 1;
    }
    DataItemDefinition* definition =
        _ConfigurationHelper != nullptr && !name.empty() ? _ConfigurationHelper->GetDataItemDefinition(name) : nullptr;
    if (definition == nullptr) return 1;
    // For these types a blank value is let through here, whatever the text is; for the remaining
    // types an empty text is refused.
    switch (definition->GetDataType()) {
    case DataItemType::Bool:
    case DataItemType::String:
    case DataItemType::PackedAscii:
    case DataItemType::DATE: return 1;
    default: break;
    }
    if (!text.empty()) return 1;

    std::wstring message;
    {
        BSTR translated = nullptr;
        hr = _GenericDtmPtr ? _GenericDtmPtr->GetString(CComBSTR(L"Empty_value_not_allowed"), &translated) : E_POINTER;
        if (FAILED(hr))
            DTM_LOG_ERROR(L"DtmUIBase::ValidateEmptyDataAndShowWarning  GetString Failed hr = " + HrText(hr));
        message = PageText(translated);
        // SysFreeString accepts null, so a lookup that returned no string needs no branch of its
        // own.
        SysFreeString(translated);
    }
    // The field first, as the other refusals of an entry name it.
    if (!definition->GetLabel().empty()) message = Translate(definition->GetLabel()) + L": " + message;
    ShowWarning(message);
    // Each of the following steps only logs its failure and the next one still runs. The answer is
    // 0 either way, because the blank entry must not be written.
    CComVariant previous;
    if (FAILED(hr = control->get_PreviousValue(&previous))) {
        DTM_LOG_ERROR(L"DtmUIBase::ValidateEmptyDataAndShowWarning  get_PreviousValue Failed hr = " + HrText(hr));
    }
    if (FAILED(hr = control->put_Value(previous))) {
        DTM_LOG_ERROR(L"DtmUIBase::ValidateEmptyDataAndShowWarning  SetDeviceValue Failed hr = " + HrText(hr));
    }
    // CollectionHotItems takes hot controls only, so clearing the flag keeps the restored value
    // out of the next write.
    if (FAILED(hr = control->put_Hot(VARIANT_FALSE))) {
        DTM_LOG_ERROR(L"DtmUIBase::ValidateEmptyDataAndShowWarning  put_Hot Failed hr = " + HrText(hr));
    }
    ValidatePageSanity();
    return 0;
}

// Unlike the check for blank entries, a refusal here leaves the typed value and the hot flag
// alone, so the user can correct the entry and the next write collects it again.
bool DtmUIBase::HotValueIsValid(const std::wstring& itemName, const VARIANT& value)
{
    if (!_GenericDtmPtr) return true;
    CComBSTR refusal;
    // Starts as true, so a Validate call that succeeds without setting it does not refuse the
    // value.
    VARIANT_BOOL valid = VARIANT_TRUE;
    const HRESULT hr = _GenericDtmPtr->Validate(CComBSTR(itemName.c_str()), value, &refusal, &valid);
    if (FAILED(hr)) {
        // Unchecked, not refused: the device has the last word.
        DTM_LOG_ERROR(L"DtmUIBase::HotValueIsValid Validate Failed hr = " + HrText(hr));
        return true;
    }
    if (valid != VARIANT_FALSE) return true;
    // This text is the key handed to Translate, so correcting its spelling here alone would ask
    // for a different entry.
    std::wstring message = Translate(L"InValide Value") + L": " + ItemLabelText(itemName);
    if (refusal.Length() > 0) message += L"\n" + PageText(refusal);
    ShowWarning(message);
    return false;
}

// Informs only: there is a single OK button and the answer is dropped. Without a _DtmGui the
// warning is not shown, the failure is logged as E_POINTER, and the caller carries on.
void DtmUIBase::ShowWarning(const std::wstring& message)
{
    std::wstring answer;
    const HRESULT hr = _DtmGui != nullptr ? _DtmGui->ShowUserMessage(L"messageExclamation", L"buttonsOk", L"buttonOk",
                                                                     L"Warning", message, answer)
                                          : E_POINTER;
    if (FAILED(hr)) DTM_LOG_ERROR(L"DtmUIBase::ShowWarning ShowUserDialog Failed hr = " + HrText(hr));
}

// Checks the controls whether hot or not and stops at the first refused blank, so one call shows
// at most one warning. Later blanks come up only when it is called again. Null entries are skipped
// here, while CollectionHotItems raises an error for them.
int DtmUIBase::ValidateAllEmptyData()
{
    std::list<IDTMDataControl*> controls;
    for (const auto& [name, control] : _DataControls) controls.push_back(control);
    for (IDTMDataControl* control : controls) {
        if (control != nullptr && ValidateEmptyDataAndShowWarning(CComPtr<IDTMDataControl>(control)) == 0) return 0;
    }
    return 1;
}

void DtmUIBase::ClearAllHot()
{
    std::list<IDTMDataControl*> controls;
    for (const auto& [name, control] : _DataControls) controls.push_back(control);
    for (IDTMDataControl* control : controls) {
        if (control == nullptr) _com_issue_error(E_POINTER);
        VARIANT_BOOL hot = VARIANT_FALSE;
        control->get_Hot(&hot);
        // Only a 1 needs the flag cleared here, since the check clears it itself when it refuses a
        // blank. The value of an accepted entry stays in the control, although it was not written.
        if (hot == VARIANT_TRUE && ValidateEmptyDataAndShowWarning(CComPtr<IDTMDataControl>(control)) == 1) {
            control->put_Hot(VARIANT_FALSE);
        }
    }
}

// Goes through each control of each answered item: written ones are marked clean and reported to
// the audit, failed ones get the error text. The audit event, the new read of written items and
// the failure message follow after the loop, once for the whole batch.
void DtmUIBase::ProcessWriteResult(ItemResultCollection& results)
{
    DTM_SCOPE_TRACE("DtmUIBase::ProcessWriteResult");
    if (!_GenericDtmPtr) _com_issue_error(E_POINTER);
    CComPtr<IGenericAuditTrail> auditTrail;
    _GenericDtmPtr->QueryInterface(IID_IGenericAuditTrail, reinterpret_cast<void**>(&auditTrail));
    CComPtr<IDispatch> audit;
    {
        CComBSTR xml;
        // The audit document is optional. If the file, the parser or one of the interfaces is not
        // available, audit stays null, no change is recorded, and the rest of the processing goes
        // on as usual.
        if (SUCCEEDED(_GenericDtmPtr->GetFileContentAsBSTR(CComBSTR(kAuditTemplate), &xml, VARIANT_TRUE)) &&
            auditTrail) {
            CComPtr<IXmlObject> document;
            if (SUCCEEDED(_GenericDtmPtr->Parse(CComBSTR(kAuditProgId), xml, &document)) && document) {
                CComPtr<_AuditTrial> trail;
                if (SUCCEEDED(document->QueryInterface(IID__AuditTrial, reinterpret_cast<void**>(&trail))) && trail) {
                    audit = trail.p;
                }
            }
        }
    }
    bool written = false;
    bool audited = false;
    ItemCollection readAgain;  // written items, shown next as the device holds them
    bool failed = false;
    // A separate copy, so the loop and the failure text at the end work on the same list even if
    // the caller's collection changes while messages are shown.
    const std::list<ItemResult> list(results.GetList().begin(), results.GetList().end());
    for (const ItemResult& result : list) {
        std::list<IDTMDataControl*> controls;
        FindDataControlList(result.name, controls);
        // One audit event per item, from the control the user changed; controls that only show
        // the item (its labels) report nothing.
        const IDTMDataControl* const reporter = AuditedControl(controls);
        // The reporter has to be chosen before this loop, because ProcessWrittenControl clears the
        // hot flags by which AuditedControl finds it.
        for (IDTMDataControl* entry : controls) {
            // Tested before each control and not just once, since the messages and actions below
            // run while the page may be closing. Leaving here also skips the audit event, the new
            // read and the failure message.
            if (_WndHandle == nullptr || !IsWindow(_WndHandle)) return;
            if (entry == nullptr) _com_issue_error(E_POINTER);
            CComPtr<IDTMDataControl> control(entry);
            VARIANT_BOOL hot = VARIANT_FALSE;
            HRESULT hr = control->get_Hot(&hot);
            if (FAILED(hr)) DTM_LOG_ERROR(L"DtmUIBase::ProcessWriteResult get_Hot failed hr = " + HrText(hr));
            switch (ClassifyWriteStatus(result.GetStatus())) {
            case WriteStatusClass::Warning:
                written = true;
                // hot was read before ProcessWrittenControl clears it, so a control that merely
                // shows the item does not repeat the warning.
                if (hot == VARIANT_TRUE) ShowWriteWarning(result);
                // The call stands left of the || on purpose: with audited first, short-circuiting
                // would skip it after the first recorded change, and the later controls would keep
                // their hot flags.
                audited = ProcessWrittenControl(control, result.name, entry == reporter ? audit : nullptr) || audited;
                ApplyPostWriteAction(result.name);
                break;
            case WriteStatusClass::Error: {
                std::wstring text = PageText(result.GetMessageRef());
                // A message that came with the result takes precedence; the protocol's description
                // of the status code is only the fallback.
                if (text.empty()) {
                    CComBSTR description;
                    _GenericDtmPtr->GetProtocolErrorDescription(static_cast<LONG>(result.GetStatus().GetCode()),
                                                                &description);
                    text = PageText(description);
                }
                hot = VARIANT_FALSE;
                hr = control->get_Hot(&hot);
                if (FAILED(hr)) {
                    DTM_LOG_ERROR(L"DtmUIBase::ProcessWriteResult get_Hot failed hr = " + HrText(hr));
                } else if (hot == VARIANT_TRUE) {
                    // The hot flag is not cleared on an error, so the control keeps counting as
                    // changed and the next write tries its value again.
                    hr = control->SetMode(kStatusModeWriteError, CComBSTR(text.c_str()));
                    if (FAILED(hr)) DTM_LOG_ERROR(L"DtmUIBase::ProcessWriteResult SetMode failed hr = " + HrText(hr));
                }
                failed = true;
                break;
            }
            case WriteStatusClass::Success: {
                written = true;
                // Several controls can show one item, so the check keeps it from being asked for
                // once per control.
                if (!readAgain.Contains(result.name)) readAgain.Add(Item(result.name));
                if (hot == VARIANT_TRUE) ApplyPostWriteAction(result.name);
                audited = ProcessWrittenControl(control, result.name, entry == reporter ? audit : nullptr) || audited;
                DataItemDefinition* definition = _ConfigurationHelper != nullptr
                                                     ? _ConfigurationHelper->GetDataItemDefinition(result.name)
                                                     : nullptr;
                if (definition != nullptr && definition->GetStorageType() == DataItemStorageType::Dynamic) {
                    hr = control->SetMode(kStatusModeDynamicValue, CComBSTR(StatusModeText(kDynamicValueText).c_str()));
                    if (FAILED(hr)) DTM_LOG_ERROR(L"DtmUIBase::ProcessWriteResult SetMode failed hr = " + HrText(hr));
                }
                break;
            }
            }
        }
    }
    // The changes recorded by ProcessWrittenControl all sit in the one trail document, so a batch
    // with three changed items sends one event holding three entries. A batch in which no value
    // changed sends none.
    if (audit && written && audited && auditTrail) {
        CComPtr<IXmlBuilder> builder;
        audit->QueryInterface(IID_IXmlBuilder, reinterpret_cast<void**>(&builder));
        CComBSTR xml;
        if (builder && SUCCEEDED(builder->Build(&xml))) {
            static_cast<void>(auditTrail->AuditTrailEvent(xml));
            DTM_LOG_DEBUG("DtmUIBase::ProcessWriteResult AuditTrailEvent called ");
        }
    }
    ValidatePageSanity();
    // The device's value in the item's format replaces what was typed ("07" is 7 in the device).
    if (!readAgain.empty()) AsyncReadItems(readAgain);
    // One message covers the batch, so five failed items do not bring up five dialogs.
    if (failed) {
        std::wstring answer;
        if (_DtmGui != nullptr) {
            static_cast<void>(_DtmGui->ShowUserMessage(L"messageStop", L"buttonsOk", L"buttonOk", L"Write Error",
                                                       WriteFailureText(list), answer));
        }
    }
}

// Picks one result as the cause and lists all failed items. If A and C have the bare failure
// status and B has its own, A is taken first, B replaces it, and C changes nothing: the text gives
// B's error, then names A, B and C.
std::wstring DtmUIBase::WriteFailureText(const std::list<ItemResult>& results)
{
    // The first failure with a status of its own caused the others: an item that only shared the
    // write has the bare failure status.
    const ItemResult* cause = nullptr;
    std::vector<std::wstring> notWritten;
    for (const ItemResult& result : results) {
        if (ClassifyWriteStatus(result.GetStatus()) != WriteStatusClass::Error) continue;
        // A cause with a status of its own is never replaced, so the first such failure wins. If
        // all have the bare status, the first failure stays.
        if (cause == nullptr || (cause->GetStatus() == kStatusFailure && result.GetStatus() != kStatusFailure)) {
            cause = &result;
        }
        notWritten.push_back(result.name);
    }
    // Without a failed result there is no cause and nothing to list, so only the general sentence
    // with an empty error text is returned.
    if (cause == nullptr) return FormatWide(kWriteFailedFormat, std::wstring());
    std::wstring text = PageText(cause->GetMessageRef());
    if (text.empty() && _GenericDtmPtr) {
        CComBSTR description;
        _GenericDtmPtr->GetProtocolErrorDescription(static_cast<LONG>(cause->GetStatus().GetCode()), &description);
        text = PageText(description);
    }
    return FormatWide(kWriteFailedFormat, text) + L"\n" + NotWrittenText(notWritten);
}

std::wstring DtmUIBase::NotWrittenText(const std::vector<std::wstring>& items)
{
    std::wstring labels;
    // The separator goes in front of each label but the first, so two items labelled Unit and
    // Damping give "Unit, Damping".
    for (const std::wstring& name : items) labels += (labels.empty() ? L"" : L", ") + ItemLabelText(name);
    return FormatWide(kNotWrittenFormat, labels);
}

// Falls back to the item's own name when there is no definition or no label, so messages can still
// tell the user which item is meant.
std::wstring DtmUIBase::ItemLabelText(const std::wstring& name)
{
    DataItemDefinition* definition =
        _ConfigurationHelper != nullptr ? _ConfigurationHelper->GetDataItemDefinition(name) : nullptr;
    return definition != nullptr && !definition->GetLabel().empty() ? Translate(definition->GetLabel()) : name;
}

// Returns true only if a change was recorded in the audit document. The hot flag is cleared before
// any of the early returns, so that part also happens for controls called with a null audit.
bool DtmUIBase::ProcessWrittenControl(CComPtr<IDTMDataControl> control, std::wstring itemName, CComPtr<IDispatch> audit)
{
    _Written = 1;
    control->put_Hot(VARIANT_FALSE);
    CComVariant newValue;
    control->get_Value(&newValue);
    CComVariant oldValue;
    // The old and new values are taken now, before ProcessWriteResult asks for the written items
    // again and the device's answer can replace what the control holds.
    control->get_PreviousValue(&oldValue);
    HRESULT oldConverted = S_OK;
    const std::wstring newText = ValueText(newValue);
    const std::wstring oldText = ValueText(oldValue, &oldConverted);
    // An old value that cannot be turned into text is not audited, since its empty text would be
    // recorded as if the item had been blank.
    if (!audit || FAILED(oldConverted) || _ConfigurationHelper == nullptr) return false;
    DataItemDefinition* definition = _ConfigurationHelper->GetDataItemDefinition(itemName);
    if (definition == nullptr) return false;
    // An item that came back with a written one (one command writes both) changed nothing.
    if (SameInDevice(oldText, newText, definition->GetDataType())) return false;
    CComPtr<_AuditTrial> trail;
    audit->QueryInterface(IID__AuditTrial, reinterpret_cast<void**>(&trail));
    if (!trail) return false;
    // A secret's change is audited, its values are not; the new value is the one written.
    const std::wstring secretText = L"****";
    const std::wstring writtenText = AsInDevice(newText, definition->GetDataType());
    trail->VariableEvent(CComBSTR(Translate(definition->GetLabel()).c_str()),
                         CComBSTR((definition->IsSecret() ? secretText : AuditText(*definition, oldText)).c_str()),
                         CComBSTR((definition->IsSecret() ? secretText : AuditText(*definition, writtenText)).c_str()));
    return true;
}

// The first hot control wins at once. Failing that, the first control that is not read-only is
// returned, and null if there is none; no control then matches the reporter, and the item is
// written without an audit entry.
IDTMDataControl* DtmUIBase::AuditedControl(const std::list<IDTMDataControl*>& controls)
{
    IDTMDataControl* entry = nullptr;
    for (IDTMDataControl* control : controls) {
        if (control == nullptr) continue;
        VARIANT_BOOL hot = VARIANT_FALSE;
        if (SUCCEEDED(control->get_Hot(&hot)) && hot == VARIANT_TRUE) return control;
        LONG access = kAccessReadOnly;
        if (entry == nullptr && SUCCEEDED(control->get_Access(&access)) && access != kAccessReadOnly) entry = control;
    }
    // Written by the page itself (no control was changed): the item's first entry tells it.
    return entry;
}

std::wstring DtmUIBase::AuditText(const DataItemDefinition& definition, const std::wstring& value)
{
    // A code as the entry showed it, with the code the device holds: "degF (33)".
    if (definition.GetEnumeration().empty() || _ConfigurationHelper == nullptr || value.empty()) return value;
    // An unknown enumeration or a code without a label yields the bare code, so the audit still
    // shows what was written.
    EnumerationDefinition* enumeration = _ConfigurationHelper->FindEnumerationDefinition(definition.GetEnumeration());
    const std::wstring label = enumeration != nullptr ? enumeration->GetEnumLabel(value) : std::wstring();
    return label.empty() ? value : Translate(label) + L" (" + value + L")";
}

// A title or description that cannot be fetched is logged and the message is shown regardless, so
// the user still learns that the write ended with a warning.
void DtmUIBase::ShowWriteWarning(ItemResult result)
{
    std::wstring title;
    {
        BSTR text = nullptr;
        if (!_GenericDtmPtr || FAILED(_GenericDtmPtr->GetString(CComBSTR(L"WARNING"), &text))) {
            DTM_LOG_ERROR("DtmUIBase::ShowWriteWarning : ProcessWriteResult Failed to Get messageTitle String");
        }
        title = PageText(text);
        SysFreeString(text);
    }
    std::wstring description;
    {
        BSTR text = nullptr;
        if (!_GenericDtmPtr || FAILED(_GenericDtmPtr->GetProtocolErrorDescription(
                                   static_cast<LONG>(result.GetStatus().GetCode()), &text))) {
            DTM_LOG_ERROR("DtmUIBase::ShowWriteWarning : ProcessWriteResult Failed to GetErrorCodeDescription");
        }
        description = PageText(text);
        SysFreeString(text);
    }
    DataItemDefinition* definition =
        _ConfigurationHelper != nullptr ? _ConfigurationHelper->GetDataItemDefinition(result.name) : nullptr;
    const std::wstring text = definition != nullptr
                                  ? L"Warning writing " + Translate(definition->GetLabel()) + L":\n" + description
                                  : description;
    std::wstring answer;
    if (_DtmGui != nullptr) {
        static_cast<void>(
            _DtmGui->ShowUserMessage(L"messageInformation", L"buttonsOk", L"buttonOk", title, text, answer));
    }
}

// Follows the relation one step only: if A lists B and C, writing A refreshes B and C, but not the
// items that B or C list themselves.
void DtmUIBase::RefreshRelationItems(ItemCollection& written)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    DTM_SCOPE_TRACE("DtmUIBase::RefreshRelationItems");
    ItemCollection related;
    for (const Item& item : written) {
        DataItemDefinition* definition =
            _ConfigurationHelper != nullptr ? _ConfigurationHelper->GetDataItemDefinition(item.name) : nullptr;
        if (definition == nullptr) continue;
        if (ConfigurationElementList* refresh = definition->GetRefreshItems()) {
            for (ConfigurationElementDefinition* entry : *refresh) {
                if (entry != nullptr) related.Add(Item(entry->GetAttribute(L"name")));
            }
        }
    }
    // Leaving before the pointer check means that items without relations can be written without a
    // _GenericDtmPtr.
    if (related.empty()) return;
    if (!_GenericDtmPtr) _com_issue_error(E_POINTER);
    SAFEARRAY* array = ItemCollection::ToSafeArray(related, _DataItemRecordInfo);
    // The outcome is dropped on purpose, so a failed refresh does not alter the result that
    // WriteItems returns for the write itself.
    static_cast<void>(_GenericDtmPtr->RefreshItems(array));
    // The array belongs to this function and is released once the call has returned.
    if (array != nullptr) SafeArrayDestroy(array);
}

void DtmUIBase::ReadRelationItems(ItemCollection& items)
{
    // Every given item once: the response is not shown, the read only makes the business object
    // fetch the items again.
    ItemCollection unique;
    for (const Item& item : items) {
        // Keeps the first occurrence, so the order of the request follows the order of the given
        // items.
        if (!unique.Contains(item.name)) unique.Add(item);
    }
    // The tag sets this read apart from the one in ProcessWriteResult, which passes none because
    // its values are meant to be shown.
    AsyncReadItems(kRefreshRelationTag, unique);
}

}  // namespace DtmLib
