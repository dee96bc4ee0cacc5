// CDeviceDtmBase: the documentation of a printable function: its use case's screens name print
// groups, each printed item is read and shown as display text (enumeration labels, formatted
// floats) in an FDT documentation document, with the frame showing the progress.
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DtmLib/config/DataFileFault.h"
#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/config/DeviceInformationDefinitions.h"
#include "DtmLib/config/DtmConfiguration.h"
#include "DtmLib/config/EnumerationDefinitions.h"
#include "DtmLib/config/FunctionDefinitions.h"
#include "DtmLib/config/ItemListDefinitions.h"
#include "DtmLib/config/UseCaseDefinitions.h"
#include "DtmLib/data/ValueFormat.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/util.h"

#include "platform/automation/VariantConvert.h"
#include "platform/automation/WideFormat.h"
#include "xmldocs/GenericDtmWrenR1.h"

#include <exception>

namespace DtmLib {

namespace {

// Follows the raw value when its enumeration or code is unknown, so the print shows 7[Undefined]
// and not an empty field.
constexpr wchar_t kUndefinedSuffix[] = L"[Undefined]";
// The label of the item being read follows this text; for a screen left out by its condition it is
// shown alone.
constexpr wchar_t kReadingText[] = L"Print:Reading ";
// PrintScreens divides this among the screens, and SetDocumentVariables divides a screen's share
// among its items.
constexpr unsigned int kWholeProgress = 100;

// A condition function bound by name: the DTM and the feature; non-zero means true.
// Conditions take the reader as IReadWrite (the type every exported condition declares).
using DocumentConditionFunction = int (*)(IReadWrite* reader, FeatureDefinition* feature);

// The result is a temporary that frees its string at the end of the full expression. That is long
// enough for the call it is passed to, but its pointer must not be kept.
CComBSTR Bstr(const std::wstring& text) { return CComBSTR(text.c_str()); }

// The date part of an automation date as "2009-12-31".
std::wstring DateText(DATE date)
{
    SYSTEMTIME time{};
    // A date that cannot be converted gives empty text, and SetRootElement passes that on as the
    // date.
    if (!VariantTimeToSystemTime(date, &time)) return {};
    return FormatWide(L"%04u-%02u-%02u", time.wYear, time.wMonth, time.wDay);
}

// Only logs, so a refused header field does not stop the document. Success codes other than S_OK
// are logged as well.
void LogRejected(HRESULT hr, const char* method)
{
    if (hr != S_OK) DTM_LOG_DEBUG(std::string(method) + " failed in CDeviceDtmBase::SetRootElement");
}

}  // namespace

// The id stays 0 if the call document cannot be parsed or lacks the expected interface.
// GetDocumentation relies on that and treats "0" as no function.
std::wstring CDeviceDtmBase::GetFunctionCallID(BSTR functionCall)
{
    CComPtr<IXmlObject> document;
    short id = 0;
    if (ParseDocument(L"DTMFunctionCall", functionCall, document) == S_OK) {
        CComQIPtr<_DTMFunctionCall> call(document.p);
        if (call) (void)call->get_functionID(&id);
    }
    return std::to_wstring(id);
}

// Has three outcomes: true or false as the condition function answers, and no value if it could
// not be asked. Only real answers enter the cache, so a condition that could not be evaluated is
// tried and logged again at its next use.
std::optional<bool> CDeviceDtmBase::IncludeTest(const std::wstring& condition, std::map<std::wstring, bool>& cache)
{
    if (const auto known = cache.find(condition); known != cache.end()) return known->second;
    CComBSTR appPath;
    if (!m_genericDtm || m_genericDtm->GetAppPath(&appPath) != S_OK) {
        DTM_LOG_ERROR("CDeviceDtmBase::GetDocumentation : Getting AppPath Failed ");
        return std::nullopt;
    }
    FeatureDefinition* feature = _DtmConfigurationHelper.GetFeatureDefinition(condition);
    if (feature == nullptr) {
        DTM_LOG_ERROR(L"CDeviceDtmBase::GetDocumentation : featureDef is NULL for item = " + condition);
        return std::nullopt;
    }
    // The function is found by its name, which says nothing about its parameters. The type given
    // here must therefore match what the module exports.
    const auto function = GetConfiguredFunction<DocumentConditionFunction>(BstrText(appPath), feature->GetModule());
    if (function == nullptr) {
        DTM_LOG_ERROR(L"CDeviceDtmBase::GetDocumentation postProcessor Function not found " + feature->GetModule());
        return std::nullopt;
    }
    // Must come before the call, because the function is handed this same feature to judge by. The
    // answer then stays in the cache, so later uses of the condition do not refresh again.
    RefreshRelationItems(*feature);
    const bool included = function(this, feature) != 0;
    cache[condition] = included;
    return included;
}

// Turns the function call into an id, the id into a use case, and lets SetRootElement and
// PrintScreens fill the template before it is built to text. A function that is unknown or not
// printable, and a broken template, give S_FALSE with an empty string.
HRESULT CDeviceDtmBase::GetDocumentation(BSTR functionCall, BSTR* documentation)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::GetDocumentation");
    if (documentation == nullptr) return E_POINTER;
    *documentation = SysAllocString(L"");
    // The output is already an empty string at this point, so a refused caller still receives a
    // valid BSTR to free.
    if (const auto refusal = CheckState(DtmOperation::GetDocumentation)) return *refusal;
    CComPtr<IXmlObject> document;
    try {
        const std::wstring functionId = GetFunctionCallID(functionCall);
        if (functionId == L"0") {
            DTM_LOG_ERROR(L" CDeviceDtmBase::GetDocumentation function Id  not available = " + functionId);
            return S_FALSE;
        }
        if (!IsPrintEnabledForFunctionID(functionId)) {
            DTM_LOG_ERROR(L"CDeviceDtmBase::GetDocumentation Print not enabled for function id = " + functionId);
            return S_FALSE;
        }
        // The configuration maps the id to a name, and the definition is then looked up by that
        // name. Without a configuration the name is empty.
        const std::wstring useCaseName =
            _Configuration != nullptr ? _Configuration->GetUseCaseNameByID(functionId) : L"";
        UseCaseDefinition* useCase = _DtmConfigurationHelper.GetUseCaseDefinition(useCaseName);
        if (useCase == nullptr) {
            DTM_LOG_ERROR(L" CDeviceDtmBase::GetDocumentation : UseCaseDefinition null for FunctionId : " + functionId);
            return S_FALSE;
        }
        const std::wstring title = useCase->GetName();
        const std::wstring templateFile = _AppDataFolder + L"DocumentTemplate.xml";
        std::wstring templateText;
        (void)ReadFileToString(templateFile, templateText);
        // The parse result is not judged at once. DescribeXmlFile gets the first say, as it can
        // name what is wrong with the file; the parse result and the missing interface only supply
        // a reason when it has none.
        const HRESULT parsed = ParseDocument(L"DtmDocument", Bstr(templateText), document);
        CComQIPtr<IGenericDtmDocument> printed(document.p);
        // Without its template the document would be empty: no documentation, and the frame is told why.
        std::wstring why = DescribeXmlFile(templateFile);
        if (why.empty() && (parsed != S_OK || !printed)) why = L"it is no document template";
        if (!why.empty()) {
            const std::wstring text = L"cannot build the documentation from " + DataFileFault(templateFile, why);
            DTM_LOG_ERROR(L"CDeviceDtmBase::GetDocumentation " + text);
            if (_DtmEventsPtr) (void)_DtmEventsPtr->OnErrorMessage(_SystemTag, CComBSTR(text.c_str()));
            return S_FALSE;
        }
        // Opens the progress display; the call with VARIANT_FALSE at the end of the method closes
        // it.
        ShowProgress(0, L"Print:Setting Headers", VARIANT_TRUE);
        const HRESULT hr = SetRootElement(printed, title);
        if (FAILED(hr)) {
            DTM_LOG_ERROR("CDeviceDtmBase::GetDocumentation: SetRootElement failed hr = " + Decimal(hr));
            return hr;
        }
        PrintScreens(printed, *useCase);
        if (CComQIPtr<IXmlBuilder> builder(document.p); builder) {
            CComBSTR built;
            const HRESULT builtResult = builder->Build(&built);
            if (builtResult != S_OK) {
                DTM_LOG_ERROR("CDeviceDtmBase::GetDocumentation Build failed");
                return builtResult;
            }
            // The empty string set at the start is still owned here and would leak if it were
            // simply overwritten. Detach then passes ownership of the built text to the caller.
            SysFreeString(*documentation);
            *documentation = built.Detach();
            DTM_LOG_DEBUG(L"CDeviceDtmBase::GetDocumentation : Documentation to Print " + BstrText(*documentation));
        }
    } catch (const _com_error& error) {
        DTM_LOG_ERROR(L"CDeviceDtmBase::GetDocumentation catch block hr = " + std::to_wstring(error.Error()) +
                      L", Description = " + BstrText(error.Description()));
        // The exception may come after the built text was stored, so the string is freed and
        // replaced: S_FALSE goes with an empty document and never with a finished one.
        SysFreeString(*documentation);
        *documentation = SysAllocString(L"");
        return S_FALSE;
    } catch (const std::exception& error) {
        DTM_LOG_ERROR(std::string("CDeviceDtmBase::GetDocumentation in Configuring ") + error.what());
        SysFreeString(*documentation);
        *documentation = SysAllocString(L"");
        return S_FALSE;
    }
    ShowProgress(0, L"", VARIANT_FALSE);
    _PrintProgress = 0.0f;
    return S_OK;
}

// Goes through the children twice: first to count the screens, because each one's share of the
// progress must be known beforehand, then to print them.
void CDeviceDtmBase::PrintScreens(IGenericDtmDocument* document, UseCaseDefinition& useCase)
{
    ConfigurationElementList* screens = useCase.GetChildren();
    std::size_t count = 0;
    if (screens != nullptr) {
        for (ConfigurationElementDefinition* entry : *screens) {
            // The second loop uses the same cast, so children of other types neither take a share
            // of the progress nor get printed.
            if (dynamic_cast<ScreenInfo*>(entry) != nullptr) ++count;
        }
    }
    // A null list also leaves the count at 0, so this check protects both the division and the
    // loop below.
    if (count == 0) {
        // Nothing to print, and no share of the progress to divide among screens.
        DTM_LOG_ERROR("CDeviceDtmBase::GetDocumentation: ScreenInfo list Null");
        return;
    }
    // Whole number division: three screens get 33 each, so the progress ends at 99 and cannot pass
    // 100.
    _PrintScreenStep = kWholeProgress / static_cast<unsigned long>(count);
    _PrintProgress = 0.0f;
    // Shared by the screens, print items and enumeration entries of this one print, so a condition
    // that was answered keeps its answer throughout. The next print starts with an empty map and
    // tests again.
    std::map<std::wstring, bool> conditions;
    for (ConfigurationElementDefinition* entry : *screens) {
        auto* screen = dynamic_cast<ScreenInfo*>(entry);
        if (screen == nullptr) continue;
        const std::wstring condition = Trim(screen->GetIncludeIf());
        std::optional<bool> included = true;
        if (!condition.empty()) included = IncludeTest(condition, conditions);
        // No value means the condition could not be evaluated: the screen is left out and the
        // progress stays put. A condition that answered false moves the progress on by the
        // screen's whole share below.
        if (!included) continue;
        if (*included) {
            (void)SetDocumentVariables(document, screen->GetPrintGroupName(), conditions);
        } else {
            _PrintProgress += static_cast<float>(_PrintScreenStep);
            ShowProgress(static_cast<unsigned int>(_PrintProgress), kReadingText, VARIANT_TRUE);
        }
    }
}

// The fields are set independently of each other, so one refused value costs only that field.
// Title, vendor and ids come from the DTM itself, while protocol, device name and picture come
// from the device information.
HRESULT CDeviceDtmBase::SetRootElement(IGenericDtmDocument* document, const std::wstring& title)
{
    LogRejected(document->SetTitle(Bstr(title)), "SetTitle");
    LogRejected(document->SetDeviceDescriptor(Bstr(_DtmName)), "SetDeviceDescriptor");
    LogRejected(document->SetDate(Bstr(DateText(_DtmDate))), "SetDate");
    LogRejected(document->SetVendorName(Bstr(_VendorName)), "SetVendorName");
    LogRejected(document->SetManufacturerId(Bstr(std::to_wstring(_ManufacturerId))), "SetManufacturerId");
    LogRejected(document->SetClassificationId(Bstr(_ClassificationId)), "SetClassificationId");
    LogRejected(document->SetDeviceTypeId(Bstr(std::to_wstring(_DeviceTypeId))), "SetDeviceTypeId");
    LogRejected(document->SetVersion(Bstr(_DtmVersion)), "SetVersion");
    // Looked up by the DTM's name. If there is no entry, the three device fields are left out and
    // the rest of the header stands.
    if (DeviceInformationDefinition* info = _DtmConfigurationHelper.GetDeviceInformationDefinition(_DtmName)) {
        LogRejected(document->SetDeviceTypeInformation(Bstr(info->GetAttribute(L"protocol"))),
                    "SetDeviceTypeInformation");
        LogRejected(document->SetDeviceName(Bstr(info->GetAttribute(L"deviceName"))), "SetDeviceName");
        // An absolute folder brings its own leading slash: file:///data/..., not file:////data/...
        const std::wstring folder = BstrText(_AppDataPath);
        const std::wstring scheme = !folder.empty() && folder.front() == L'/' ? L"file://" : L"file:///";
        (void)document->SetMainGroupImage(Bstr(title), Bstr(scheme + folder + info->GetAttribute(L"deviceImage")));
    } else {
        DTM_LOG_ERROR("CDeviceDtmBase::SetRootElement deviceInfoDef is NULL ");
    }
    (void)document->SetMainGroupTitle(Bstr(title));
    return S_OK;
}

// Adds one print group and its items. For each item it tests the condition, reads the value,
// derives the status word, moves the progress, and picks one of four Add calls depending on
// whether a unit and range limits are configured. An item without a definition is skipped and the
// rest still print.
HRESULT CDeviceDtmBase::SetDocumentVariables(IGenericDtmDocument* document, std::wstring groupName,
                                             std::map<std::wstring, bool>& cache)
{
    if (document == nullptr) {
        DTM_LOG_ERROR("CDeviceDtmBase::SetDocumentVariables : XML DocumentPtr Null");
        return S_FALSE;
    }
    PrintDefinition* group = _DtmConfigurationHelper.GetPrintDefinition(groupName);
    if (group == nullptr) {
        DTM_LOG_ERROR(L"CDeviceDtmBase::SetDocumentVariables printGroup not found " + groupName);
        return S_FALSE;
    }
    ConfigurationElementList* items = group->GetPrintItemCollection();
    // Returns before AddGroup, so an empty group leaves no bare heading, and the division by the
    // number of items below cannot be by zero.
    if (items == nullptr || items->empty()) return S_OK;
    if (document->AddGroup(Bstr(groupName)) != S_OK) {
        DTM_LOG_ERROR("AddGroup Failed in CDeviceDtmBase::SetDocumentVariables");
        return S_OK;
    }
    // Kept as a float because the steps can be small: a share of 50 over 60 items is about 0.83,
    // which as a whole number would be 0 and never move the progress.
    const float itemStep = static_cast<float>(_PrintScreenStep) / static_cast<float>(items->size());
    for (ConfigurationElementDefinition* entry : *items) {
        auto* printItem = dynamic_cast<PrintItemDefinition*>(entry);
        if (printItem == nullptr) {
            DTM_LOG_ERROR("CDeviceDtmBase::SetDocumentVariables print item Null");
            continue;
        }
        const std::wstring condition = Trim(printItem->GetIncludeIf());
        // The result is an optional, so this skips the item both when the condition is false and
        // when it could not be evaluated.
        if (!condition.empty() && IncludeTest(condition, cache) != true) continue;
        const std::wstring name = printItem->GetName();
        DataItemDefinition* item = _DtmConfigurationHelper.GetDataItemDefinition(name);
        if (item == nullptr) {
            DTM_LOG_ERROR(L"CDeviceDtmBase::SetDocumentVariables DataItemDefinition Not found for an item" + name);
            continue;
        }
        StatusCode status;
        const std::wstring value = GetItemValue(name, cache, status, true);
        // The failure bit is tested before the warning bit, so a status with both is printed as
        // "error".
        std::wstring word = L"ok";
        if ((status.GetCode() & StatusCode::kFailureBit) != 0) {
            word = L"error";
        } else if ((status.GetCode() & StatusCode::kWarningBit) != 0) {
            word = L"warning";
        }
        // A Bit item without text has nothing to show, so it is marked as an error even if its
        // read succeeded.
        if (item->GetType() == L"Bit" && value.empty()) word = L"error";
        // The print label takes precedence; the ordinary label steps in when the first has no
        // localized text.
        std::wstring variable = GetLocalizedString(item->GetPrintLabel());
        if (variable.empty()) variable = GetLocalizedString(item->GetLabel());
        const std::wstring description = GetLocalizedString(item->GetHelp());
        _PrintProgress += itemStep;
        // The cast drops the fraction for display only. With steps of 8.25 the frame sees 8, 16,
        // 24 and 33 while the sum stays exact.
        ShowProgress(static_cast<unsigned int>(_PrintProgress), kReadingText + variable, VARIANT_TRUE);

        // A unit can come from another item, which has to be read, or from a fixed label. If both
        // are configured, the item wins.
        const std::wstring unitItem = GetUnitItemName(name);
        const std::wstring unitLabel = item->GetUnitLabel();
        const std::wstring lowerItem = item->GetLowerRangeItem();
        const std::wstring upperItem = item->GetUpperRangeItem();
        if (unitItem.empty() && unitLabel.empty() && lowerItem.empty() && upperItem.empty()) {
            (void)document->AddVariable(Bstr(groupName), Bstr(variable), Bstr(value), Bstr(description), Bstr(word));
            continue;
        }
        std::wstring unitValue;
        std::wstring unitDescription;
        if (!unitItem.empty()) {
            // A unit that cannot be read does not change the status word of the printed item;
            // GetItemValue returns empty text and the unit stays blank.
            StatusCode ignored;
            unitValue = GetItemValue(unitItem, cache, ignored, false);
            if (DataItemDefinition* unit = _DtmConfigurationHelper.GetDataItemDefinition(unitItem)) {
                unitDescription = GetLocalizedString(unit->GetDescription());
            }
        } else {
            unitValue = GetLocalizedString(unitLabel);
        }
        // Past the check above there is a unit or at least one limit, so without limits there must
        // be a unit.
        if (lowerItem.empty() && upperItem.empty()) {
            DTM_LOG_DEBUG("Adding Variables WITH UNIT to print document");
            (void)document->AddVariableWithUnit(Bstr(groupName), Bstr(variable), Bstr(value), Bstr(description),
                                                Bstr(unitValue), Bstr(unitDescription), Bstr(word));
            continue;
        }
        StatusCode ignored;
        // One limit may be configured without the other; the missing one is printed as empty text.
        // As with the unit, a failed read of a limit does not affect the status word.
        const std::wstring lower = lowerItem.empty() ? L"" : GetItemValue(lowerItem, cache, ignored, false);
        const std::wstring upper = upperItem.empty() ? L"" : GetItemValue(upperItem, cache, ignored, false);
        if (unitItem.empty() && unitLabel.empty()) {
            (void)document->AddVariableWithRange(Bstr(groupName), Bstr(variable), Bstr(value), Bstr(description),
                                                 Bstr(lower), Bstr(upper), Bstr(word));
        } else {
            (void)document->AddVariableWithUnitAndRange(Bstr(groupName), Bstr(variable), Bstr(value), Bstr(description),
                                                        Bstr(unitValue), Bstr(unitDescription), Bstr(lower),
                                                        Bstr(upper), Bstr(word));
        }
    }
    return S_OK;
}

// --- Display texts ------------------------------------------------------------------------------

std::wstring CDeviceDtmBase::GetItemValue(const std::wstring& name, std::map<std::wstring, bool>& cache,
                                          StatusCode& status, bool full)
{
    // With full set, the text is made for a printed value, with enumeration label and float
    // format. Without it, as for units and limits, only an enumeration label is applied. The
    // status is handed back so that the caller can tell an empty value from a failed read.
    ItemValueResult read;
    status = ReadItem(Item(name), read);
    // A read that went through for an item that failed is a failed read.
    if (status.IsSuccess() && HasFailureBit(read.GetStatus())) status = read.GetStatus();
    // Only a failure drops the value. One that came with a warning goes on to be formatted, and
    // the caller marks it "warning".
    if ((status.GetCode() & StatusCode::kFailureBit) != 0) return {};
    DataItemDefinition* item = _DtmConfigurationHelper.GetDataItemDefinition(name);
    const std::wstring valueText = read.GetStringValue();
    // Without a definition neither enumeration nor format is known, so the raw text is returned.
    if (item == nullptr) return valueText;
    // A limit of type Float therefore keeps the text it was read with and is not put through the
    // display format.
    if (!full) {
        return item->GetEnumeration().empty() ? valueText
                                              : GetEnumerationString(item->GetEnumeration(), valueText, cache);
    }
    std::wstring text = valueText;
    // Bit items keep their raw text even with an enumeration, so the caller's test for an empty
    // Bit value sees what was read and not a label.
    if (item->GetType() != L"Bit" && !item->GetEnumeration().empty()) {
        text = GetEnumerationString(item->GetEnumeration(), valueText, cache);
    }
    // Formats from the value itself and not from its text, and replaces a label the step above may
    // have set.
    if (item->GetType() == L"Float") {
        const std::wstring format =
            DisplayFormat(item->GetFormatString(), [this](const std::wstring& key) { return GetLocalizedString(key); });
        text = FormatItemValue(read.GetValueRef(), DataItemType::Float, format);
    }
    return text;
}

// Searches the enumeration's XML entries in document order and returns the label of the first
// whose condition holds and whose code matches. The same code may therefore appear several times
// with different conditions, and the order of entries decides if more than one holds.
std::wstring CDeviceDtmBase::GetEnumerationString(const std::wstring& enumeration, const std::wstring& valueText,
                                                  std::map<std::wstring, bool>& cache)
{
    EnumerationDefinition* definition = _DtmConfigurationHelper.GetEnumerationDefinition(enumeration);
    if (definition == nullptr) return valueText + kUndefinedSuffix;
    const CComPtr<IXMLDOMNode> element = definition->GetXmlNode();
    if (!element) {
        DTM_LOG_ERROR(L"CDeviceDtmBase::GetEnumerationString no element for " + enumeration);
        return {};
    }
    CComPtr<IXMLDOMNode> entry;
    (void)element->get_firstChild(&entry);
    while (entry) {
        CComPtr<IXMLDOMNamedNodeMap> attributes;
        long count = 0;
        // Child nodes can also be comments or text, which have no attributes; the checks pass over
        // them before an attribute is asked for.
        if (entry->get_attributes(&attributes) == S_OK && attributes && SUCCEEDED(attributes->get_length(&count)) &&
            count > 0) {
            const std::wstring condition = Trim(ConfigurationElementDefinition::GetNodeAttribute(entry, L"includeIf"));
            // The condition is tested before the code is compared, so conditions of entries ahead
            // of the match are evaluated too; the cache saves repeating those already answered.
            // One that could not be evaluated excludes its entry.
            const bool included = condition.empty() || IncludeTest(condition, cache) == true;
            // Codes are compared as text, so "01" in the configuration does not match a value read
            // as "1".
            if (included && ConfigurationElementDefinition::GetNodeAttribute(entry, L"code") == valueText) {
                return GetLocalizedString(ConfigurationElementDefinition::GetNodeAttribute(entry, L"label"));
            }
        }
        // A new pointer for each round, since taking the address of a CComPtr expects it to be
        // empty. The assignment below then releases the old entry.
        CComPtr<IXMLDOMNode> next;
        (void)entry->get_nextSibling(&next);
        entry = next;
    }
    // Reached when no entry matched, or when the matching ones were excluded by their conditions:
    // a value of 9 prints as 9[Undefined].
    return valueText + kUndefinedSuffix;
}

}  // namespace DtmLib
