// HartCommand: what the writing commands share: request fields, response status, results.
#include "hartlib/HartCommand.h"

#include "hartlib/HartConfiguration.h"
#include "hartlib/HartDataSource.h"
#include "hartlib/HartDefinitions.h"

#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/data/DataSource.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/util.h"

#include "platform/automation/ComBstr.h"

#include <algorithm>

namespace HartLib {

namespace {

// The first entry of values with the name, in list order.
const DtmLib::ItemValue* FirstValue(const DtmLib::ItemValueCollection& values, const std::wstring& name)
{
    for (const DtmLib::ItemValue& value : values) {
        if (value.GetName() == name) {
            // The pointer leads into the collection itself, so it must not be used after that
            // collection has been changed.
            return &value;
        }
    }
    return nullptr;
}

// Matches elements of every kind by name and skips null entries; the list itself must not be null.
bool HasParameter(const DtmLib::ConfigurationElementList* parameters, const std::wstring& name)
{
    for (DtmLib::ConfigurationElementDefinition* element : *parameters) {
        if (element != nullptr && element->GetName() == name) {
            return true;
        }
    }
    return false;
}

// The converter of the parameter's type with the parameter's settings; null (logged) when the
// type has none.
DtmLib::HostToDeviceConverter* PreparedConverter(HartDataSource& source, const HartParameterDefinition& parameter,
                                                 const std::string& who)
{
    DtmLib::HostToDeviceConverter* converter = source.GetHostToDeviceConverter(parameter.GetType());
    if (converter == nullptr) {
        DTM_LOG_ERROR(Wide(who) << L" : HostToDeviceConverter not found for the item  " << parameter.GetName());
        return nullptr;
    }
    // The settings are stored on the converter object, so callers prepare it again for each field,
    // right before Convert.
    converter->_Length = parameter.GetLength();
    converter->_Format = parameter.GetFormat();
    converter->_BitPosition = static_cast<BYTE>(parameter.GetBitPosition());
    return converter;
}

}  // namespace

// Goes through the response's name: the code is looked up as a name, and the name decides the
// status, which can be a warning as well as a failure.
DtmLib::StatusCode HartCommand::StatusOfResponseCode(int responseCode) const
{
    return GetCommandSpecificStatusCode(GetResponseName(responseCode));
}

// Appends to values what could be read. A failed read as a whole adds nothing, but a successful
// one can still leave items out: with A read and B failed, the status is that of the whole read
// and only A is added. Callers therefore check that each name they need is present.
DtmLib::StatusCode HartCommand::ReadIntoValues(DtmLib::ItemCollection items, DtmLib::ItemValueCollection& values)
{
    DtmLib::ItemValueResultCollection read;
    const DtmLib::StatusCode status = _DataSource->Read(items, read);
    if (IsFailure(status)) {
        return status;
    }
    for (const DtmLib::ItemValueResult& result : read) {
        // An item without a value is left out like a failed one, so an empty variant is never
        // passed on as something the device holds.
        if (!IsFailure(result.GetStatus()) && result.GetValueRef().vt != VT_EMPTY) {
            values.Add(DtmLib::ItemValue(result.GetName(), result.GetValueRef()));
        }
    }
    return status;
}

namespace {

// "a", "a and b", "a, b and c".
std::wstring NameList(const std::vector<std::wstring>& names)
{
    std::wstring text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The test for the first name comes before the test for the last, so a single name gets no
        // " and " in front.
        text += (i == 0 ? L"" : (i + 1 == names.size() ? L" and " : L", ")) + names[i];
    }
    return text;
}

}  // namespace

// Completes a write that supplies only some of a command's fields: the others are read from the
// device and added to values, to be sent back as they were. It is all or nothing: on failure
// values stays untouched and results already holds an entry for each written item; on success no
// result is added.
DtmLib::StatusCode HartCommand::ReadOtherFields(const DtmLib::ItemCollection& missing,
                                                const std::vector<std::wstring>& written,
                                                DtmLib::ItemValueCollection& values, const std::string& who,
                                                DtmLib::ItemResultCollection& results)
{
    std::vector<std::wstring> unreadable;
    const HartConfiguration* configuration = _DataSource->GetProtocolConfiguration();
    for (const DtmLib::Item& item : missing) {
        // Without a configuration no read command can be looked up, so all the missing items count
        // as unreadable.
        if (configuration == nullptr || configuration->GetReadCommandDefinition(item.GetName()) == nullptr) {
            unreadable.push_back(item.GetName());
        }
    }
    if (!unreadable.empty()) {
        // No command reads them back (a join key): the device's value cannot be sent again.
        const std::wstring message = L"not written: " + CommandText() + L" also carries " + NameList(unreadable) +
                                     L", which cannot be read from the device: write " + NameList(written) +
                                     L" together with " + (unreadable.size() == 1 ? L"it" : L"them");
        DTM_LOG_ERROR(Wide(who) << L" : " << message);
        FailItems(written, kStatusConversionFailed, results, message);
        return kStatusConversionFailed;
    }
    // Read into a separate collection, so that a partial read does not reach values.
    DtmLib::ItemValueCollection read;
    DtmLib::StatusCode status = ReadIntoValues(missing, read);
    std::vector<std::wstring> unread;
    for (const DtmLib::Item& item : missing) {
        // Needed even when the status is good, since ReadIntoValues drops single items silently.
        // When the whole read failed, this lists all the missing items.
        if (!read.Contains(item.GetName())) unread.push_back(item.GetName());
    }
    if (IsFailure(status) || !unread.empty()) {
        // A read that succeeded but lacks a field must still stop the write, so its good status is
        // replaced by a failure before it is reported.
        status = IsFailure(status) ? status : DtmLib::kStatusFailure;
        const std::wstring reason = ResponseTextOfStatus(status);
        const std::wstring message = L"not written: " + CommandText() + L" also carries " + NameList(unread) +
                                     L", which could not be read from the device" +
                                     (reason.empty() ? L"" : L" (" + reason + L")") +
                                     L": their values would not go back as the device holds them";
        DTM_LOG_ERROR(Wide(who) << L" : " << message);
        FailItems(written, status, results, message);
        return status;
    }
    for (const DtmLib::ItemValue& value : read) values.Add(value);
    return status;
}

// Works in two passes. The first merges the written bit fields into their registers; the second
// converts the remaining parameters in list order and appends their bytes. The edited registers
// are handed back for CompleteWrite. On failure bytes may already hold the fields before the
// failing one, and values may have been changed, so bytes is usable only after success.
DtmLib::StatusCode HartCommand::BuildWriteRequest(const DtmLib::ConfigurationElementList* parameters,
                                                  DtmLib::ItemValueCollection& values, bool cacheFallback,
                                                  const std::string& who, std::vector<unsigned char>* bytes,
                                                  RegisterValues* registers)
{
    // Cleared at the start so that a refusal text left by an earlier request is not taken for this
    // one's.
    _WriteRefusal.clear();
    if (parameters == nullptr) {
        return DtmLib::kStatusSuccess;
    }
    // Bit fields first, so that their register's own parameter sends the edited register
    // wherever it stands.
    for (DtmLib::ConfigurationElementDefinition* element : *parameters) {
        const auto* parameter = DtmLib::DefinitionCast<HartParameterDefinition>(element);
        // A process item name marks a parameter as a bit field: the name is that of the register
        // holding its bits.
        if (parameter == nullptr || parameter->GetProcessItemName().empty()) {
            continue;
        }
        const DtmLib::ItemValue* written = FirstValue(values, parameter->GetName());
        // A bit field that is not being written needs no edit: its bits stay as they are in the
        // register.
        if (written == nullptr) {
            continue;
        }
        const std::wstring registerName = parameter->GetProcessItemName();
        // Bit fields send no bytes of their own. If the request has no parameter for the register,
        // the edit would be lost without notice, so the build stops.
        if (!HasParameter(parameters, registerName)) {
            DTM_LOG_ERROR(Wide(who) << L" : register " << registerName << L" of the bit field " << parameter->GetName()
                                    << L" is not sent by the request");
            return kStatusConversionFailed;
        }
        CComVariant registerValue;
        // The register as already edited in this request comes first. When F1 and F2 both lie in
        // register R, F2 must start from R as F1 left it; starting again from the given, cached or
        // device value would drop F1's bits. After that come the caller's value, an unexpired
        // cache entry and last a read.
        if (registers->count(registerName) != 0) {
            registerValue = (*registers)[registerName];
        } else if (const DtmLib::ItemValue* given = FirstValue(values, registerName)) {
            registerValue = given->GetValueRef();
        } else if (_DataSource->IsInCache(registerName) && !_DataSource->IsItemCacheExpired(registerName)) {
            registerValue = _DataSource->GetCachedValue(registerName);
        } else {
            DtmLib::ItemValueCollection read;
            DtmLib::ItemCollection items;
            items.Add(DtmLib::Item(registerName));
            const DtmLib::StatusCode status = ReadIntoValues(items, read);
            const DtmLib::ItemValue* current = FirstValue(read, registerName);
            // The register's other bits must be known before it is sent, so a read that succeeds
            // without delivering the value is a failure too.
            if (IsFailure(status) || current == nullptr) {
                DTM_LOG_ERROR(Wide(who) << L" : the value of register " << registerName << L" is unknown, status "
                                        << status.GetCode());
                return IsFailure(status) ? status : DtmLib::kStatusFailure;
            }
            registerValue = current->GetValueRef();
        }
        DtmLib::HostToDeviceConverter* converter = PreparedConverter(*_DataSource, *parameter, who);
        if (converter == nullptr) {
            return kStatusConversionFailed;
        }
        // For a bit field the converter takes the register's current value here and gives the
        // edited one back through GetProcessItemValue. The bytes it produces are not used, because
        // the register's own parameter sends them.
        converter->_ProcessItemValue = registerValue;
        std::vector<unsigned char> dropped;
        (void)converter->Convert(written->GetValueRef(), &dropped);
        CComVariant edited = converter->GetProcessItemValue();
        // Brings each edited register to an unsigned 32-bit number, whatever variant type the
        // caller, cache or read supplied.
        if (FAILED(VariantChangeType(&edited, &edited, 0, VT_UI4))) {
            DTM_LOG_ERROR(Wide(who) << L" : register " << registerName << L" is not a number");
            return kStatusConversionFailed;
        }
        (*registers)[registerName] = edited;
    }
    for (const auto& [name, value] : *registers) {
        // Removed before adding, because FirstValue takes the first entry: an older value of the
        // register would otherwise be sent in place of the edited one.
        values.Remove(name);
        values.Add(DtmLib::ItemValue(name, value));
    }

    for (DtmLib::ConfigurationElementDefinition* element : *parameters) {
        const auto* parameter = DtmLib::DefinitionCast<HartParameterDefinition>(element);
        // Bit fields are skipped here, as their bits are already in the register's value.
        if (parameter == nullptr || !parameter->GetProcessItemName().empty()) {
            continue;
        }
        DtmLib::HostToDeviceConverter* converter = PreparedConverter(*_DataSource, *parameter, who);
        if (converter == nullptr) {
            return kStatusConversionFailed;
        }
        CComVariant value;
        // A constant comes from the definition and wins over a value supplied under the same name.
        if (parameter->IsConstantParam()) {
            value = parameter->GetValue().c_str();
        } else if (const DtmLib::ItemValue* given = FirstValue(values, parameter->GetName())) {
            value = given->GetValueRef();
        } else if (cacheFallback && _DataSource->IsInCache(parameter->GetName())) {
            value = _DataSource->GetCachedValue(parameter->GetName());
        } else {
            // A field without a value cannot be left out, as the following bytes would move up
            // into its place.
            DTM_LOG_ERROR(Wide(who) << L" value missing for item = " << parameter->GetName());
            return kStatusConversionFailed;
        }
        if (!parameter->IsConstantParam()) {
            // A value the device holds goes back as the device's bytes.
            if (const auto held = _DataSource->HeldField(*parameter, value)) {
                DtmLib::AppendBytes(*bytes, *held);
                continue;
            }
        }
        std::vector<unsigned char> field;
        // Zero means that the value could not be converted. It may still be one the device itself
        // holds, so ReadHeldField gets a last try before the build fails.
        if (converter->Convert(value, &field) == 0) {
            if (const auto held = ReadHeldField(*parameter, value, *converter)) {
                DtmLib::AppendBytes(*bytes, *held);
                continue;
            }
            DTM_LOG_ERROR(Wide(who) << L" Convert operation failed for item " << parameter->GetName());
            if (!converter->_Refusal.empty()) {
                // Kept with the parameter's name in front, since a request can carry several
                // fields.
                _WriteRefusal = parameter->GetName() + L": " + converter->_Refusal;
            }
            return kStatusConversionFailed;
        }
        DtmLib::AppendBytes(*bytes, field);
    }
    return DtmLib::kStatusSuccess;
}

// Returns the device's own bytes for the value, or nothing if the device does not hold that value.
// It may cause a read from the device, so both callers use it only after Convert has failed.
std::optional<std::vector<unsigned char>> HartCommand::ReadHeldField(const HartParameterDefinition& parameter,
                                                                     const VARIANT& value,
                                                                     DtmLib::HostToDeviceConverter& converter)
{
    if (const auto held = _DataSource->HeldField(parameter, value)) {
        return held;
    }
    if (_DataSource->HasHeldField(parameter.GetName())) {
        return std::nullopt;  // the device gave other bytes
    }
    // Not read since the DTM knew it: the device is asked, not the cache.
    DtmLib::ItemCollection items;
    items.Add(DtmLib::Item(parameter.GetName()));
    _DataSource->ExpireCache(parameter.GetName());
    DtmLib::ItemValueCollection read;
    // The read's answer may go through this same converter: the refusal stays the write's.
    const std::wstring refusal = converter._Refusal;
    (void)ReadIntoValues(items, read);
    converter._Refusal = refusal;
    // The values read are not looked at: what counts is whether the read left a held field that
    // matches. A failed read therefore needs no handling of its own.
    return _DataSource->HeldField(parameter, value);
}

// Tries the conversion for a single value without writing it; an empty text means no objection.
// The first request parameter with the item's name decides, over all transactions. Constants and
// bit fields are passed over.
std::wstring HartCommand::WriteValueRefusal(const DtmLib::ItemValue& value)
{
    const HartCommandDefinition* definition = GetHartDefinition();
    if (definition == nullptr || definition->GetChildren() == nullptr) {
        return {};
    }
    for (DtmLib::ConfigurationElementDefinition* transaction : *definition->GetChildren()) {
        const DtmLib::ConfigurationElementList* request = DtmLib::TransactionDefinition::GetRequest(transaction);
        if (request == nullptr) {
            continue;
        }
        for (DtmLib::ConfigurationElementDefinition* element : *request) {
            const auto* parameter = DtmLib::DefinitionCast<HartParameterDefinition>(element);
            if (parameter == nullptr || parameter->GetName() != value.GetName() || parameter->IsConstantParam() ||
                !parameter->GetProcessItemName().empty()) {
                continue;
            }
            DtmLib::HostToDeviceConverter* converter =
                PreparedConverter(*_DataSource, *parameter, "HartCommand::WriteValueRefusal");
            if (converter == nullptr) {
                return L"the item has no conversion for its type " + parameter->GetType();
            }
            std::vector<unsigned char> field;
            if (converter->Convert(value.GetValueRef(), &field) != 0) {
                return {};
            }
            if (ReadHeldField(*parameter, value.GetValueRef(), *converter)) {
                return {};  // the device's own value, which goes back as its bytes
            }
            // The converter's own reason is still the one from the Convert above, because
            // ReadHeldField restores it after its read.
            return !converter->_Refusal.empty() ? converter->_Refusal
                                                : L"the value cannot be sent as " + parameter->GetType();
        }
    }
    // No request carries the item as a plain field, so there is nothing to refuse here.
    return {};
}

DtmLib::StatusCode HartCommand::WriteResponseStatus(const HartResponse& response, const std::string& who) const
{
    // Tested first, because the response code means something only when an answer arrived.
    if (response.communicationError) {
        DTM_LOG_ERROR(Wide(who) << L" Communication Error =  " << *response.communicationError);
        return kStatusCommunicationTimeout;
    }
    switch (response.statusType) {
    case HartCommandResponse:
        // Code 0 is plain success; other codes get the status their name has for this command.
        return response.responseCode == 0 ? DtmLib::kStatusSuccess : StatusOfResponseCode(response.responseCode);
    case HartCommunicationStatus:
        DTM_LOG_ERROR(who << " responseType is HartCommunicationStatus");
        return kStatusCommunicationError;
    default: DTM_LOG_ERROR(who << " response is neither a command response nor a communication status");
    }
    return kStatusNoCommandResponse;
}

std::wstring HartCommand::CommandText() const
{
    const HartCommandDefinition* definition = GetHartDefinition();
    // Gives for example "command 35 (Name)", or "command ? (Name)" without a definition.
    return L"command " + (definition != nullptr ? std::to_wstring(definition->GetCommandNumber()) : L"?") + L" (" +
           GetName() + L")";
}

std::wstring HartCommand::ResponseText(const HartResponse& response, const wchar_t* verb) const
{
    // With the verb "refused with" and code 5 this begins "command 35 (Name) refused with response
    // code 5".
    std::wstring text = CommandText() + L" " + verb + L" response code " + std::to_wstring(response.responseCode);
    const std::wstring name = GetResponseName(response.responseCode);
    if (name.empty()) return text + L", which the command does not define";
    return text + L", " + ResponseNameText(name, _DataSource != nullptr ? _DataSource->GetGenericDtm() : nullptr);
}

std::wstring HartCommand::RefusalMessage(const HartResponse& response, const std::vector<std::wstring>& items) const
{
    std::wstring text = ResponseText(response, L"refused with") + L"; it carried";
    for (std::size_t i = 0; i < items.size(); ++i) text += (i == 0 ? L" " : L", ") + items[i];
    return text;
}

// Finishes a write, successful or not. The items in reported each get a result with the same
// status and message, while values decides which cache entries expire.
void HartCommand::CompleteWrite(const DtmLib::ItemValueCollection& values, const std::vector<std::wstring>& reported,
                                const HartResponse& response, DtmLib::StatusCode status,
                                const RegisterValues& registers, const std::string& who,
                                DtmLib::ItemResultCollection& results)
{
    // A warning is not a failure: the device carried the write out, so the register values and
    // held fields are brought up to date as well.
    if (!IsFailure(status)) {
        for (const auto& [name, value] : registers) {
            _DataSource->UpdateCacheValue(name, _DataSource->CurrentTime(), value);
            _DataSource->ForgetHeldField(name);
        }
        for (const std::wstring& name : reported) {
            // The held bytes date from before the write; if kept, they could be sent later as the
            // device's present ones.
            _DataSource->ForgetHeldField(name);
        }
    }
    // The texts quote a response code, so they are built only if the device answered. After a
    // communication error the results carry the status without a message.
    const bool answered = response.statusType == HartCommandResponse && !response.communicationError;
    const bool warned = !IsFailure(status) && (status.GetCode() & DtmLib::StatusCode::kWarningBit) != 0;
    std::wstring text;
    if (answered && IsFailure(status)) {
        text = RefusalMessage(response, reported);
    } else if (answered && warned) {
        text = ResponseText(response, L"answered with");  // carried out, with the device's warning
    }
    const CComBSTR message(text.empty() ? nullptr : text.c_str());
    for (const std::wstring& name : reported) {
        results.Add(DtmLib::ItemResult(name, status, message));
    }
    // Also runs after a failed write, so that cachable items are not served from the cache as if
    // still current.
    for (const DtmLib::ItemValue& value : values) {
        const DtmLib::DataItemDefinition* definition =
            GetConfigurationHelper() != nullptr ? GetConfigurationHelper()->GetDataItemDefinition(value.GetName())
                                                : nullptr;
        if (definition == nullptr) {
            // A missing definition is only logged; the remaining values are still handled.
            DTM_LOG_ERROR(Wide(who) << L" : dataItemDefinition null for item " << value.GetName());
        } else if (definition->IsCachable()) {
            _DataSource->ExpireCache(value.GetName());
        }
    }
}

// Adds one result per name, all with the same status and text; an empty message is passed as a
// null string.
void HartCommand::FailItems(const std::vector<std::wstring>& names, DtmLib::StatusCode status,
                            DtmLib::ItemResultCollection& results, const std::wstring& message)
{
    const CComBSTR text(message.empty() ? nullptr : message.c_str());
    for (const std::wstring& name : names) {
        results.Add(DtmLib::ItemResult(name, status, text));
    }
}

}  // namespace HartLib
