/*
 * Carries command numbers that do not fit in one byte through command 31, for reads and for
 * writes. Both put the real number into the request first and then let inherited code add the
 * parameter bytes. The read leaves the rest to ReadCommand, while the write runs the whole
 * sequence itself: find the request fields the caller left out, read them, build the bytes,
 * exchange, and report a result for the caller's items.
 */
#include "hartlib/ExtendedCommands.h"

#include "hartlib/HartDataSource.h"
#include "hartlib/HartDefinitions.h"
#include "hartlib/HartHostToDeviceConverter.h"

#include "DtmLib/logging/DtmLogger.h"

namespace HartLib {

IMPLEMENT_DYNCREATE(TwoByteReadCommand, ReadCommand)
IMPLEMENT_DYNCREATE(TwoByteWriteCommand, HartCommand)

namespace {

constexpr char kTwoByteWriteWho[] = "TwoByteWriteCommand::Write";

// The extended command number as the first two request bytes (the vector is replaced).
bool PutExtendedNumber(const HartCommandDefinition* definition, std::vector<unsigned char>* data)
{
    CComVariant number;
    number.vt = VT_UI2;
    // A command without a definition gets the number 0 here. A number of 600 is 0x0258 and goes
    // out as the bytes 0x02 and 0x58.
    number.uiVal = definition != nullptr ? definition->GetCommandNumber() : 0;
    HostToDeviceUInt16Converter converter;
    return converter.Convert(number, data) != 0;
}

std::vector<std::wstring> Names(const DtmLib::ItemValueCollection& values)
{
    std::vector<std::wstring> names;
    for (const DtmLib::ItemValue& value : values) names.push_back(value.GetName());
    return names;
}

}  // namespace

TwoByteReadCommand::TwoByteReadCommand() { _CommandNumber = kExtendedCommand; }
TwoByteReadCommand::~TwoByteReadCommand() = default;

std::uint16_t TwoByteReadCommand::GetCommandNumber() { return kExtendedCommand; }

DtmLib::StatusCode TwoByteReadCommand::CalculateDataToWrite(const DtmLib::ConfigurationElementList* parameters,
                                                            std::vector<unsigned char>* data)
{
    // This has to come before the base call, because the conversion replaces the vector and would
    // drop parameter bytes already in it.
    if (!PutExtendedNumber(GetHartDefinition(), data)) {
        return kStatusConversionFailed;
    }
    return ReadCommand::CalculateDataToWrite(parameters, data);
}

TwoByteWriteCommand::TwoByteWriteCommand() = default;
TwoByteWriteCommand::~TwoByteWriteCommand() = default;

DtmLib::StatusCode TwoByteWriteCommand::Write(DtmLib::ItemValueCollection values, DtmLib::ItemResultCollection& results)
{
    const HartCommandDefinition* definition = GetHartDefinition();
    if (definition == nullptr) {
        return DtmLib::kStatusFailure;
    }
    const DtmLib::ConfigurationElementList* parameters = definition->GetRequestParameters();
    // The names are copied now because ReadOtherFields adds further values, and only the items the
    // caller gave are to be reported.
    const std::vector<std::wstring> asked = Names(values);
    bool given = false;
    DtmLib::ItemCollection missing;
    if (parameters != nullptr) {
        for (DtmLib::ConfigurationElementDefinition* element : *parameters) {
            const auto* parameter = DtmLib::DefinitionCast<HartParameterDefinition>(element);
            if (parameter == nullptr) continue;
            if (values.Contains(parameter->GetName())) {
                given = true;
            } else if (!parameter->IsConstantParam() && parameter->GetProcessItemName().empty() &&
                       !_DataSource->IsInCache(parameter->GetName())) {
                missing.Add(DtmLib::Item(parameter->GetName()));
            }
        }
    }
    // Fields are completed only when the caller wrote at least one request parameter; otherwise
    // the request is built from the values and the cache as they are.
    if (given && !missing.empty()) {
        const DtmLib::StatusCode read = ReadOtherFields(missing, asked, values, kTwoByteWriteWho, results);
        if (IsFailure(read)) {
            return read;
        }
    }
    std::vector<unsigned char> bytes;
    if (!PutExtendedNumber(definition, &bytes)) {
        DTM_LOG_ERROR("TwoByteWriteCommand::Write hostToDevUInt16Convertor Convert failed");
        FailItems(asked, kStatusConversionFailed, results);
        return kStatusConversionFailed;
    }
    RegisterValues registers;
    const DtmLib::StatusCode built = BuildWriteRequest(parameters, values, true, kTwoByteWriteWho, &bytes, &registers);
    if (IsFailure(built)) {
        FailItems(asked, built, results, _WriteRefusal);
        return built;
    }
    HartResponse response;
    const DtmLib::StatusCode exchanged =
        RunExchange(*this, kTwoByteWriteWho, TwoByteReadCommand::kExtendedCommand, &bytes, &response);
    // Only plain success goes on to the response; a warning from the exchange also ends the write
    // here, with that status for every asked item.
    if (!(exchanged == DtmLib::kStatusSuccess)) {
        FailItems(asked, exchanged, results);
        return exchanged;
    }
    const DtmLib::StatusCode answered = WriteResponseStatus(response, kTwoByteWriteWho);
    CompleteWrite(values, asked, response, answered, registers, kTwoByteWriteWho, results);
    return answered;
}

}  // namespace HartLib
