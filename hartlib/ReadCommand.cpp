/*
 * Turns a list of asked items into HART exchanges and per-item results. Read picks the
 * transactions whose reply names an asked item and hands each to ProcessTransaction, which builds
 * the request bytes, runs the exchange and checks the kind of answer before DecodeReply cuts the
 * reply into fields. Results collect by name in a working collection that Read then filters down
 * to the asked items. A failure before decoding is written to the asked items of that transaction
 * only, while DecodeReply reports on the reply's parameters whether asked or not.
 */
#include "hartlib/ReadCommand.h"

#include "hartlib/HartDataSource.h"
#include "hartlib/HartDefinitions.h"

#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/util.h"

#include <map>

namespace HartLib {

IMPLEMENT_DYNCREATE(ReadCommand, HartCommand)

namespace {

// The requested items that the transaction's reply carries.
std::vector<std::wstring> ServedItems(const DtmLib::ItemCollection& items,
                                      const DtmLib::ConfigurationElementList* reply)
{
    std::vector<std::wstring> served;
    for (const DtmLib::Item& item : items) {
        // A null reply gives an empty list, which lets ProcessTransaction call this ahead of its
        // own null check.
        if (reply != nullptr && reply->Contains(item.GetName())) {
            served.push_back(item.GetName());
        }
    }
    return served;
}

// Used for the exits before decoding: each name gets the same status and no value, so Read finds a
// specific failure there instead of falling back to its general one.
void FailReadItems(const std::vector<std::wstring>& names, DtmLib::StatusCode status,
                   DtmLib::ItemValueResultCollection& results)
{
    for (const std::wstring& name : names) {
        results.Add(DtmLib::ItemValueResult(name, status));
    }
}

}  // namespace

ReadCommand::ReadCommand() = default;
ReadCommand::~ReadCommand() = default;

std::uint16_t ReadCommand::GetCommandNumber()
{
    // A missing definition gives 0, the same as a configured command number 0, so the value alone
    // does not tell the two apart.
    const HartCommandDefinition* definition = GetHartDefinition();
    return definition != nullptr ? definition->GetCommandNumber() : 0;
}

DtmLib::StatusCode ReadCommand::Read(const DtmLib::ItemCollection& items, DtmLib::ItemValueResultCollection& results)
{
    DTM_SCOPE_TRACE("ReadCommand::Read");
    const DtmLib::ConfigurationElementDefinition* definition = GetDefinition();
    if (definition == nullptr) {
        return DtmLib::kStatusFailure;
    }
    // Transactions by name; of two with the same name the first met counts.
    std::map<std::wstring, DtmLib::ConfigurationElementDefinition*> selected;
    // An item may select several transactions, and a transaction is kept once however many items
    // select it. With items a and b both in the reply of T, the second emplace changes nothing and
    // T is sent once. The map also gives the name order of the exchanges.
    for (const DtmLib::Item& item : items) {
        for (DtmLib::ConfigurationElementDefinition* transaction : *definition->GetChildren()) {
            const DtmLib::ConfigurationElementList* reply = DtmLib::TransactionDefinition::GetReply(transaction);
            if (reply != nullptr && reply->Contains(item.GetName())) {
                selected.emplace(transaction->GetName(), transaction);
            }
        }
    }
    DtmLib::StatusCode status = DtmLib::kStatusSuccess;
    // Kept apart from results because DecodeReply also adds reply parameters nobody asked for; the
    // loop over items below passes on the asked ones.
    DtmLib::ItemValueResultCollection working;
    for (const auto& [name, transaction] : selected) {
        status = WorseStatus(status, ProcessTransaction(transaction, items, working));
    }
    for (const DtmLib::Item& item : items) {
        if (working.Contains(item.GetName())) {
            const DtmLib::ItemValueResult& result = working[item.GetName()];
            results.Add(result);
            // ProcessTransaction reports the response code's status, not the failure of a single
            // field. With a good response code and one field beyond the reply's end, status is
            // still success here and turns to the field's failure only through this line.
            status = WorseStatus(status, result.GetStatus());
        } else {
            // An item without a row takes the worst failure met so far, which may explain its
            // absence, or kStatusFailure when nothing has failed yet. Because status is updated
            // next, later items without a row inherit this failure too.
            const DtmLib::StatusCode missing = IsFailure(status) ? status : DtmLib::kStatusFailure;
            results.Add(DtmLib::ItemValueResult(item.GetName(), missing));
            status = WorseStatus(status, missing);
        }
    }
    results.deviceStatus = working.deviceStatus;
    return status;
}

DtmLib::StatusCode ReadCommand::ProcessTransaction(DtmLib::ConfigurationElementDefinition* transaction,
                                                   const DtmLib::ItemCollection& items,
                                                   DtmLib::ItemValueResultCollection& results)
{
    DTM_SCOPE_TRACE("ReadCommand::ProcessTransaction");
    const DtmLib::ConfigurationElementList* reply = DtmLib::TransactionDefinition::GetReply(transaction);
    const DtmLib::ConfigurationElementList* request = DtmLib::TransactionDefinition::GetRequest(transaction);
    // Worked out before any check, since every early return below needs these names to report its
    // failure.
    const std::vector<std::wstring> served = ServedItems(items, reply);
    if (reply == nullptr || request == nullptr) {
        FailReadItems(served, DtmLib::kStatusFailure, results);
        return DtmLib::kStatusFailure;
    }
    // Set again for each transaction through the virtual call, so an override's number is the one
    // that is sent.
    _CommandNumber = GetCommandNumber();
    std::vector<unsigned char> bytes;
    const DtmLib::StatusCode built = CalculateDataToWrite(request, &bytes);
    if (IsFailure(built)) {
        // A shortened request would shift the fields the device reads: nothing is sent.
        FailReadItems(served, built, results);
        return built;
    }
    HartResponse response;
    // A request that produced no bytes passes null rather than a pointer to an empty buffer.
    const DtmLib::StatusCode exchanged = RunReadExchange(*this, "ReadCommand::SendRequestAndParseData", _CommandNumber,
                                                         bytes.empty() ? nullptr : &bytes, served, &response);
    // Compared with plain success, not tested with IsFailure: any other status, even one that is
    // no failure, ends the transaction here and becomes the status of its items.
    if (!(exchanged == DtmLib::kStatusSuccess)) {
        FailReadItems(served, exchanged, results);
        return exchanged;
    }
    // Tested ahead of statusType, so a response with a communication error is reported as such
    // whatever its statusType holds.
    if (response.communicationError) {
        DTM_LOG_ERROR(L"ReadCommand::SendRequestAndParseData Communication Error =  " << *response.communicationError);
        FailReadItems(served, kStatusCommunicationError, results);
        return kStatusCommunicationError;
    }
    if (response.statusType != HartCommandResponse) {
        DTM_LOG_ERROR("ReadCommand::Read responseType is not HartCommandResponse ");
        FailReadItems(served, kStatusNoCommandResponse, results);
        return kStatusNoCommandResponse;
    }
    return DecodeReply(response, *reply, results);
}

DtmLib::StatusCode ReadCommand::DecodeReply(const HartResponse& response, const DtmLib::ConfigurationElementList& reply,
                                            DtmLib::ItemValueResultCollection& results)
{
    // The device status is cached before the response code is judged, so a refused command
    // refreshes it as well.
    const auto deviceStatus = static_cast<std::int16_t>(response.deviceStatus);
    CComVariant deviceStatusValue;
    deviceStatusValue.vt = VT_I2;
    deviceStatusValue.iVal = deviceStatus;
    _DataSource->UpdateCacheValue(kHartDeviceStatusItem, _DataSource->CurrentTime(), deviceStatusValue);

    const DtmLib::StatusCode codeStatus = StatusOfResponseCode(response.responseCode);
    // A refused command carries no data of its items: what follows its status bytes (the command
    // number of an extended command) is never read as values.
    if (!response.data || IsFailure(codeStatus)) {
        // Response code 0 without data claims success but brings no values, so its parameters get
        // kStatusNoCommandResponse. With another code the parameters take that code's own status;
        // a code that maps to a warning also ends here when there is no data.
        if (response.responseCode == 0) {
            DTM_LOG_ERROR("ReadCommand::SendRequestAndParseData Empty Data");
            for (DtmLib::ConfigurationElementDefinition* parameter : reply) {
                results.Add(DtmLib::ItemValueResult(parameter->GetName(), kStatusNoCommandResponse));
            }
            return kStatusNoCommandResponse;
        }
        for (DtmLib::ConfigurationElementDefinition* parameter : reply) {
            results.Add(DtmLib::ItemValueResult(parameter->GetName(), codeStatus));
        }
        results.deviceStatus = deviceStatus;
        return codeStatus;
    }
    const std::vector<unsigned char>& bytes = *response.data;
    for (DtmLib::ConfigurationElementDefinition* element : reply) {
        const auto* parameter = DtmLib::DefinitionCast<DtmLib::ParameterDefinition>(element);
        // A skipped element gets no row, so Read reports it as missing if it was asked for.
        if (parameter == nullptr) {
            continue;
        }
        const std::wstring name = parameter->GetName();
        const int position = parameter->GetPosition();
        const int length = parameter->GetLength();
        // The sign tests come first because a negative int turned into size_t would become huge.
        // Position 4 with length 4 needs 8 bytes: a reply of 8 passes, one of 7 fails. Only this
        // parameter fails; the remaining ones are still decoded.
        if (position < 0 || length < 0 || static_cast<std::size_t>(position) + length > bytes.size()) {
            DTM_LOG_ERROR(L"ReadCommand::SendRequestAndParseData data range invalid for item "
                          << name << L", response size = " << bytes.size() << L", position = " << position
                          << L", length = " << length);
            results.Add(DtmLib::ItemValueResult(name, CComVariant(), kStatusReplyTooShort, deviceStatus));
            continue;
        }
        const std::vector<unsigned char> field(bytes.begin() + position, bytes.begin() + position + length);
        CComVariant value;
        // Starts from the response code's status, so a warning stays on each value that converts;
        // the failures below replace it.
        DtmLib::StatusCode status = codeStatus;
        DtmLib::DeviceToHostConverter* converter = _DataSource->GetDeviceToHostConverter(parameter->GetType());
        if (converter == nullptr) {
            DTM_LOG_ERROR(L"ReadCommand::Read : DeviceToHostConverter not found for the item " << name);
            status = kStatusNoConverter;
        } else {
            // The converter is looked up by type alone, so the settings of this parameter must be
            // applied before each Convert.
            converter->TakeFieldSettings(*parameter);
            if (converter->Convert(field, &value, parameter->GetBitPosition()) == 0) {
                DTM_LOG_ERROR(L"ReadCommand::Read Convert operation failed for item " << name);
                status = kStatusConversionFailed;
                // Drops whatever a refused conversion may have left, so the failure goes out with
                // an empty value.
                value.Clear();
            }
        }
        // A value that came with a warning passes this test, while the cache update further down
        // asks for full success and a Static item.
        if (!IsFailure(status)) {
            _DataSource->KeepHeldField(*parameter, field, value);
        }
        results.Add(DtmLib::ItemValueResult(name, value, status, deviceStatus));
        results.deviceStatus = deviceStatus;
        const DtmLib::DataItemDefinition* item =
            GetConfigurationHelper() != nullptr ? GetConfigurationHelper()->GetDataItemDefinition(name) : nullptr;
        if (status.IsSuccess() && item != nullptr && item->GetStorageType() == DtmLib::DataItemStorageType::Static) {
            _DataSource->UpdateCacheValue(name, _DataSource->CurrentTime(), value);
        }
    }
    // Failures of single fields are left to their rows; Read adds them to its own status.
    return codeStatus;
}

DtmLib::StatusCode ReadCommand::CalculateDataToWrite(const DtmLib::ConfigurationElementList* parameters,
                                                     std::vector<unsigned char>* data)
{
    DTM_SCOPE_TRACE("ReadCommand::CalculateDataToWrite");
    // A null list counts as a request without parameters: success, with data unchanged.
    if (parameters == nullptr) {
        return DtmLib::kStatusSuccess;
    }
    for (DtmLib::ConfigurationElementDefinition* element : *parameters) {
        const auto* parameter = DtmLib::DefinitionCast<HartParameterDefinition>(element);
        if (parameter == nullptr) {
            continue;
        }
        const std::wstring name = parameter->GetName();
        CComVariant value;
        // A constant is taken before the cache is looked at. For the others nothing is read from
        // the device here, so their value must be cached before this call.
        if (parameter->IsConstantParam()) {
            value = parameter->GetValue().c_str();
        } else if (_DataSource->IsInCache(name)) {
            value = _DataSource->GetCachedValue(name);
        } else {
            DTM_LOG_ERROR(L"ReadCommand::CalculateDataToWrite : no value for the request parameter " << name);
            return kStatusConversionFailed;
        }
        DtmLib::HostToDeviceConverter* converter = _DataSource->GetHostToDeviceConverter(parameter->GetType());
        if (converter == nullptr) {
            DTM_LOG_ERROR(L"ReadCommand::CalculateDataToWrite : HostToDeviceConverter not found for the item  "
                          << name);
            return kStatusConversionFailed;
        }
        // These three fields are overwritten for every parameter, since parameters of the same
        // type ask for the converter by the same key.
        converter->_Format = parameter->GetFormat();
        converter->_Length = parameter->GetLength();
        converter->_BitPosition = static_cast<BYTE>(parameter->GetBitPosition());
        std::vector<unsigned char> field;
        if (converter->Convert(value, &field) == 0) {
            DTM_LOG_ERROR(L"ReadCommand::CalculateDataToWrite : Convert operation failed for the item " << name);
            return kStatusConversionFailed;
        }
        // Fields are laid end to end in list order, and the parameter's position is not consulted.
        // A one-byte field followed by a four-byte field makes five bytes, the second starting at
        // offset 1.
        DtmLib::AppendBytes(*data, field);
    }
    return DtmLib::kStatusSuccess;
}

}  // namespace HartLib
