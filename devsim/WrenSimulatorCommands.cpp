// The simulated device's command table, read from "HartConfiguration.xml", and how it carries a
// request out.

#include "devsim/WrenSimulator.h"

#include "devsim/HartCommandLayouts.h"
#include "devsim/WrenEvents.h"
#include "devsim/WrenRefusals.h"
#include "devsim/WrenSensor.h"

#include "hartlib/HartConfiguration.h"

#include "platform/threading/Clock.h"

#include <algorithm>
#include <memory>
#include <tuple>

namespace DevSim {

namespace {

// Command types that ReadCommands marks as extended. SelectLocked compares that mark together with
// the number, so a plain and an extended command may share a number.
constexpr const wchar_t* kExtendedCommandTypes[] = {L"TwoByteReadCommand", L"TwoByteWriteCommand"};

constexpr std::uint16_t kResetConfigurationChangedFlag = 38;
constexpr std::uint16_t kReadJoinStatus = 769;
constexpr std::uint16_t kForceJoinMode = 771;
constexpr std::int64_t kJoinNow = 1;
constexpr std::uint16_t kPerformDeviceReset = 42;
constexpr std::uint16_t kLockDevice = 71;
constexpr std::uint16_t kSquawk = 72;
// Three squawks in a row are carried out; the fourth is refused with code 9 and the count starts
// again.
constexpr int kSquawkRequests = 3;
constexpr std::uint8_t kResponseUnableToSquawk = 9;
constexpr const wchar_t* kLockStateItem = L"lock_device_status_code";
constexpr const wchar_t* kLockCodeItem = L"lock_device_code";

constexpr std::uint16_t kReadDeviceVariablesWithStatus = 9;
constexpr const wchar_t* kTimeValueType = L"Time_Value";
constexpr std::int64_t kTimeUnitsPerMs = 32;  // "Time_Value" counts 1/32 ms
constexpr std::uint64_t kMsPerDay = 24ull * 3600 * 1000;
// Command 9's reply: the extended device status, then eight bytes a slot.
constexpr std::size_t kFirstSlotAt = 1;
// Slot 0 therefore takes bytes 1 to 8, and a reply needs at least 9 bytes before
// StampReadingsLocked can read it.
constexpr std::size_t kSlotSize = 8;

constexpr const wchar_t* kWriteProtectItem = L"write_protect";
constexpr const wchar_t* kConfigurationChangeCounterItem = L"config_change_counter";

// Takes the array by reference so that N is deduced; comparing with a std::wstring compares the
// characters, not the pointers.
template <std::size_t N>
bool OneOf(const std::wstring& text, const wchar_t* const (&names)[N])
{
    return std::any_of(std::begin(names), std::end(names), [&](const wchar_t* name) { return text == name; });
}

// The number of bytes needed to hold all fields, given as position and size in any order, overlaps
// included: {0,2}, {2,4} and {1,1} give 6. No fields give 0.
std::size_t EndOf(const std::vector<std::pair<std::size_t, int>>& fields)
{
    std::size_t end = 0;
    for (const auto& [position, size] : fields) {
        end = std::max(end, position + static_cast<std::size_t>(size));
    }
    return end;
}

// The values of the constant request parameters of a transaction of the file, in order.
std::vector<std::wstring> RequestConstants(DtmLib::ConfigurationElementDefinition* transaction)
{
    std::vector<std::wstring> constants;
    if (DtmLib::ConfigurationElementList* request = DtmLib::TransactionDefinition::GetRequest(transaction)) {
        for (DtmLib::ConfigurationElementDefinition* element : *request) {
            const auto* parameter = DtmLib::DefinitionCast<HartLib::HartParameterDefinition>(element);
            if (parameter != nullptr && parameter->IsConstantParam()) constants.push_back(parameter->GetValue());
        }
    }
    return constants;
}

// A time stamp of HART: the time of day in 1/32 ms, of the device's clock (which started at 0
// when the device did).
std::int64_t TimeOfDay(std::uint64_t sinceStartMs)
{
    // The remainder makes the stamp wrap at 24 hours: 90,000,000 ms (25 h) leaves 3,600,000 ms,
    // which is 115,200,000 units. The last stamps of a day lie above the signed 32-bit range, so
    // the product is formed in 64 bits.
    return static_cast<std::int64_t>(sinceStartMs % kMsPerDay) * kTimeUnitsPerMs;
}

}  // namespace

// Brings a built-in layout into the same form that readParameter produces from the file, so that
// selecting, decoding and encoding need not know where a command came from. The bit position is 0
// here.
std::vector<WrenSimulator::Parameter> WrenSimulator::ParametersOf(const std::vector<LayoutField>& fields)
{
    std::vector<Parameter> parameters;
    for (const LayoutField& field : fields) {
        Parameter parameter;
        parameter.name = field.item;
        parameter.layout = {field.type, field.length, field.bitmask, field.shiftRight, 0};
        parameter.position = static_cast<std::size_t>(field.position);
        if (field.constant) parameter.constant = ParseConstant(field.type, *field.constant);
        parameters.push_back(std::move(parameter));
    }
    return parameters;
}

// Builds one Command for each usable transaction, so a number can appear several times and
// SelectLocked has to choose among them. A failed load or an absent section gives an empty table;
// a transaction that cannot be read is left out with its problem noted, and reading goes on.
std::vector<WrenSimulator::Command> WrenSimulator::ReadCommands(const std::wstring& path, HRESULT* result,
                                                                std::vector<std::wstring>* problems)
{
    auto configuration = std::make_unique<HartLib::HartConfiguration>();
    configuration->RegisterElementClasses();
    *result = configuration->LoadConfiguration(path);
    std::vector<Command> commands;
    if (FAILED(*result)) {
        problems->push_back(L"the file did not load: " + path);
        return commands;
    }
    const DtmLib::ConfigurationElementDefinition* section = configuration->GetChild(L"commandSection");
    if (section == nullptr) {
        problems->push_back(L"no commandSection");
        return commands;
    }

    // A parameter of the device's command table; false, with the problem noted, when the device
    // cannot encode it.
    auto readParameter = [&](const std::wstring& command, DtmLib::ConfigurationElementDefinition* element,
                             Parameter* parameter) {
        auto* definition = DtmLib::DefinitionCast<HartLib::HartParameterDefinition>(element);
        if (definition == nullptr) {
            return true;  // not a parameter: nothing to encode
        }
        // The name is set from here on, so an element that is not a parameter leaves it empty, and
        // readList uses that to drop it.
        parameter->name = definition->GetName();
        parameter->layout = {definition->GetType(), definition->GetLength(), definition->GetBitmask(),
                             definition->GetShiftRight(), definition->GetBitPosition()};
        // Must come before the cast to std::size_t below, which would turn a negative position
        // into a huge one.
        if (!IsKnownFieldType(parameter->layout.type) || definition->GetPosition() < 0 || definition->GetLength() < 0) {
            problems->push_back(command + L": parameter " + parameter->name + L" of type \"" + parameter->layout.type +
                                L"\" at " + std::to_wstring(definition->GetPosition()) + L" cannot be encoded");
            return false;
        }
        parameter->position = static_cast<std::size_t>(definition->GetPosition());
        if (definition->IsConstantParam()) {
            parameter->constant = ParseConstant(parameter->layout.type, definition->GetValue());
            // SelectLocked tells transactions of one number apart by their constants, so a
            // constant without a value fails the whole transaction instead of becoming an ordinary
            // item.
            if (!parameter->constant) {
                problems->push_back(command + L": constant " + parameter->name + L" has no value of its type");
                return false;
            }
        }
        return true;
    };
    auto readList = [&](const std::wstring& command, DtmLib::ConfigurationElementList* list,
                        std::vector<Parameter>* parameters) {
        // A transaction without a request or reply list is valid and simply has no parameters
        // there.
        if (list == nullptr) {
            return true;
        }
        for (DtmLib::ConfigurationElementDefinition* element : *list) {
            Parameter parameter;
            if (!readParameter(command, element, &parameter)) {
                return false;
            }
            if (!parameter.name.empty()) {
                parameters->push_back(std::move(parameter));
            }
        }
        return true;
    };

    for (DtmLib::ConfigurationElementDefinition* element : *section->GetChildren()) {
        auto* definition = DtmLib::DefinitionCast<HartLib::HartCommandDefinition>(element);
        if (definition == nullptr || IsDtmLocalCommandType(definition->GetType())) {
            continue;
        }
        // Transactions of one command share its name, number and kind, and differ in their
        // parameters and groups.
        for (DtmLib::ConfigurationElementDefinition* child : *definition->GetChildren()) {
            auto* transaction = DtmLib::DefinitionCast<HartLib::HartTransactionDefinition>(child);
            if (transaction == nullptr) {
                continue;
            }
            Command command;
            command.name = definition->GetName();
            command.number = definition->GetCommandNumber();
            command.extended = OneOf(definition->GetType(), kExtendedCommandTypes);
            // Decides the path in CarryOutLocked: a write passes the protection and lock checks
            // and stores its items, while a read has its request items compared with the state.
            command.writes = !definition->IsReadCommand();
            // The universal and common-practice commands are answered with the device's own
            // layouts; the file only says which of them the DTM uses.
            if (const CommandLayout* own =
                    FindHartLayout(command.number, command.extended, RequestConstants(transaction))) {
                command.request = ParametersOf(own->request);
                command.reply = ParametersOf(own->reply);
            } else if (!readList(command.name, DtmLib::TransactionDefinition::GetRequest(transaction),
                                 &command.request) ||
                       !readList(command.name, DtmLib::TransactionDefinition::GetReply(transaction), &command.reply)) {
                // Drops just this transaction; readParameter has already noted why.
                continue;
            }
            bool groupsRead = true;
            if (DtmLib::ConfigurationElementList* groups =
                    HartLib::HartTransactionDefinition::GetExtensionReply(transaction)) {
                for (DtmLib::ConfigurationElementDefinition* groupElement : *groups) {
                    auto* groupDefinition = DtmLib::DefinitionCast<HartLib::ParameterGroupDefinition>(groupElement);
                    if (groupDefinition == nullptr) {
                        continue;
                    }
                    Group group;
                    group.code = groupDefinition->GetCode();
                    for (DtmLib::ConfigurationElementDefinition* item : *groupDefinition->GetChildren()) {
                        const auto* parameter = DtmLib::DefinitionCast<HartLib::HartParameterDefinition>(item);
                        if (parameter == nullptr) {
                            continue;
                        }
                        // In a group item the type is not a field type but the name of the reply
                        // parameter that the item fills. An item named A with type B means that
                        // B's field carries A's value when this group is requested.
                        const bool known =
                            std::any_of(command.reply.begin(), command.reply.end(),
                                        [&](const Parameter& reply) { return reply.name == parameter->GetType(); });
                        if (!known) {
                            problems->push_back(command.name + L": group item " + parameter->GetName() +
                                                L" names no reply parameter \"" + parameter->GetType() + L"\"");
                            // The loop goes on so that each bad item of the transaction is
                            // reported; the transaction itself is dropped after the groups are
                            // read.
                            groupsRead = false;
                        }
                        group.items.emplace_back(parameter->GetName(), parameter->GetType());
                    }
                    command.groups.push_back(std::move(group));
                }
            }
            if (groupsRead) {
                commands.push_back(std::move(command));
            }
        }
    }
    return commands;
}

// Takes the first entry in table order whose number, constants, length and group code all fit. The
// result points into m_commands, so it holds just as long as that table is left unchanged.
WrenSimulator::Selection WrenSimulator::SelectLocked(std::uint16_t number, bool extended, const Bytes& data) const
{
    bool numberKnown = false;
    bool tooShort = false;
    for (const Command& command : m_commands) {
        if (command.number != number || command.extended != extended) {
            continue;
        }
        numberKnown = true;
        std::vector<std::pair<std::size_t, int>> fields;
        bool constantsMatch = true;
        for (const Parameter& parameter : command.request) {
            const int size = FieldSize(parameter.layout);
            fields.emplace_back(parameter.position, size);
            // A constant that lies beyond the data is no mismatch: the length check below then
            // reports too few bytes instead of an invalid selection.
            if (!parameter.constant || parameter.position + static_cast<std::size_t>(size) > data.size()) {
                continue;
            }
            // The constant is encoded into a blank buffer as long as the request, so that both can
            // be compared at the same position. A constant that cannot be encoded counts as a
            // mismatch.
            Bytes expected(data.size(), 0);
            if (!EncodeField(parameter.layout, *parameter.constant, expected, parameter.position) ||
                !std::equal(expected.begin() + static_cast<std::ptrdiff_t>(parameter.position),
                            expected.begin() + static_cast<std::ptrdiff_t>(parameter.position) + size,
                            data.begin() + static_cast<std::ptrdiff_t>(parameter.position))) {
                constantsMatch = false;
            }
        }
        // The group code is a single byte, at the start of the data or, for an extended command,
        // after the two bytes of the command number.
        const std::size_t groupCode = extended ? 2 : 0;
        if (!command.groups.empty()) {
            fields.emplace_back(groupCode, 1);
        }
        // Comes before the length check, so that an entry meant for other constants cannot make
        // the request look too short.
        if (!constantsMatch) {
            continue;
        }
        // Surplus bytes are accepted; just missing ones rule the entry out. The search goes on,
        // since a shorter entry of the same number may still fit.
        if (data.size() < EndOf(fields)) {
            tooShort = true;
            continue;
        }
        if (!command.groups.empty() &&
            std::none_of(command.groups.begin(), command.groups.end(),
                         [&](const Group& group) { return group.code == data[groupCode]; })) {
            continue;
        }
        return {&command, kResponseSuccess};
    }
    if (!numberKnown) {
        return {nullptr, kResponseCommandNotImplemented};
    }
    // One entry that fitted but for its length is enough to report too few bytes, even when others
    // failed on constants or group code.
    return {nullptr, tooShort ? kResponseTooFewDataBytes : kResponseInvalidSelection};
}

// Selects the command, applies the busy and address checks, carries out a write, then handles the
// special commands and builds the reply. The order matters because the reply is taken from
// m_state, which the earlier steps update. In the write branch, the refusals return before the
// sent values are stored.
HartReply WrenSimulator::CarryOutLocked(const HartRequest& request)
{
    const bool extended = request.command == kExtendedCommand;
    // The first two data bytes hold the number of an extended command, so they must be there
    // before the number is asked for.
    if (extended && request.data.size() < 2) {
        return StatusOnlyLocked(kResponseTooFewDataBytes);
    }
    const Selection selection = SelectLocked(EffectiveCommand(request), extended, request.data);
    if (selection.command == nullptr) {
        return StatusOnlyLocked(selection.responseCode);
    }
    const Command& command = *selection.command;
    std::uint8_t warning = kResponseSuccess;
    // Read once, so that the radio and maintenance steps of one request work with the same time.
    const std::uint64_t now = wren::Clock::NowMs();
    if (extended && command.number == kReadJoinStatus) {
        if (m_radio.Busy(now)) return StatusOnlyLocked(kResponseBusy);
        // Runs before the reply is built, so that the join status read from m_state is that of
        // this moment.
        m_radio.Apply(now, m_state);
    }
    if (!extended && m_maintenance.Busy(now, command.number)) return StatusOnlyLocked(kResponseBusy);
    // A read that names another device gets no answer at all, not an error code.
    if (!command.writes && !AddressedLocked(command, request.data)) {
        HartReply silent;
        silent.kind = HartReply::Kind::NoAnswer;
        return silent;
    }
    if (command.writes) {
        const auto protect = m_state.find(kWriteProtectItem);
        // Protection is on for the value 1; any other value, or no such item, lets the write
        // through.
        if (protect != m_state.end() && AsInteger(protect->second) == 1) {
            return StatusOnlyLocked(kResponseWriteProtected);
        }
        const auto lock = m_state.find(kLockStateItem);
        // Bit 0 is the locked bit. A lock taken through command 71 also sets m_lockedHere, and
        // writes then still pass.
        if (lock != m_state.end() && (AsInteger(lock->second) & 0x01) != 0 && !m_lockedHere) {
            return StatusOnlyLocked(kResponseAccessRestricted);
        }
        const std::map<std::wstring, Value> sent = SentItems(command, request.data);
        WriteCheck check = CheckWrite(command.number, extended, sent, m_state);
        // Consulted when the first check has neither a response code nor adjustments to give; its
        // result then replaces that of the first check.
        if (!extended && check.responseCode == 0 && check.adjusted.empty()) {
            check = WrenEvents::OnDemand(command.number, sent, m_state);
        }
        if (check.refused) {
            return StatusOnlyLocked(check.responseCode);
        }
        // The sent values go in first and the adjusted ones after them, so an adjustment replaces
        // the sent value of the same item. HoldSimulatedVariables then works on the final values.
        for (const auto& [item, value] : sent) m_state[item] = value;
        for (auto& [item, value] : check.adjusted) m_state[item] = std::move(value);
        HoldSimulatedVariables(m_state, m_heldMeasurements);
        // A write that was not refused can still carry a nonzero code; it is done and the code
        // goes out with the normal reply.
        warning = check.responseCode;
        const auto joinMode = sent.find(L"join_mode");
        // The join starts when this request itself sent the mode 1; a value left in the state by
        // an earlier write does not count.
        if (extended && command.number == kForceJoinMode && joinMode != sent.end() &&
            AsInteger(joinMode->second) == kJoinNow) {
            m_radio.StartJoin(now, m_state);
        }
        // These follow-ups read the items that the write has just stored, so they must stay behind
        // the storing above.
        if (!extended) m_trim.AfterWrite(command.number, m_state);
        if (!extended) WrenMaintenance::AfterWrite(command.number, m_state);
        if (!extended) FollowDeviceVariableUnits(command.number, sent, m_state);
        // A history search goes through the write path but is not a configuration change: neither
        // the counter nor the flag moves.
        if (!extended && WrenHistory::IsSearchCommand(command.number)) {
            m_history.Search(m_state);
        } else {
            // The mask keeps the counter within its two-byte reply field: 65535 + 1 becomes 0.
            Value& counter = m_state[kConfigurationChangeCounterItem];
            counter = Value((AsInteger(counter) + 1) & 0xFFFF);
            m_configurationChanged = true;
        }
    }
    if (!extended && !command.writes && command.number == WrenHistory::kReadRecord) {
        // Must come before ReplyDataLocked, which takes the record's items from the state. A
        // failure code ends the request without data.
        if (const std::uint8_t code = m_history.Fetch(m_state); code != kResponseSuccess) {
            return StatusOnlyLocked(code);
        }
    }

    if (!extended && command.number == kLockDevice) {
        const std::int64_t code = AsInteger(m_state[kLockCodeItem]);
        // Code 0 gives state 0, code 1 gives 0x01, and codes from 2 up give 0x03, so bit 0, which
        // the write check tests, is set for each nonzero code. The code is read from the state,
        // hence after the sent items are stored.
        m_state[kLockStateItem] = Value(std::int64_t{code == 0 ? 0 : (code >= 2 ? 0x03 : 0x01)});
        m_lockedHere = code != 0;
    }
    // The count is raised last in the condition, so that other commands leave it alone. Requests 1
    // to 3 pass, the fourth makes it 4, is refused and resets it to 0, and the fifth counts as 1
    // again.
    if (!extended && command.number == kSquawk && ++m_squawks > kSquawkRequests) {
        m_squawks = 0;
        return StatusOnlyLocked(kResponseUnableToSquawk);
    }

    HartReply reply;
    reply.responseCode = warning;
    // Stands after the write branch, which sets the flag, so that the flag ends up cleared. The
    // counter keeps its value and is returned in two bytes.
    if (!extended && command.number == kResetConfigurationChangedFlag) {
        m_configurationChanged = false;
        reply.data.assign(2, 0);
        EncodeField({L"UInt16", 2}, m_state[kConfigurationChangeCounterItem], reply.data, 0);
    } else if (!extended && command.number == kPerformDeviceReset) {
        // Taken before m_coldStart is set, so that this reply still shows the status from before
        // the restart.
        reply.deviceStatus = DeviceStatusLocked();
        m_coldStart = true;  // the device restarts after this reply and reports it in the next
        m_maintenance.StartReset(now);
        return reply;
    } else {
        // The stamp is set in a second step because it depends on the encoded bytes of slot 0.
        reply.data = ReplyDataLocked(command, request.data);
        StampReadingsLocked(command, request.data, reply.data);
    }
    reply.deviceStatus = DeviceStatusLocked();
    return reply;
}

// Shared by two methods that must agree: ReplyDataLocked leaves these fields at zero, and
// StampReadingsLocked fills them.
bool WrenSimulator::IsReadingsTimeStamp(const Command& command, const Parameter& parameter)
{
    return !command.extended && command.number == kReadDeviceVariablesWithStatus &&
           parameter.layout.type == kTimeValueType;
}

void WrenSimulator::StampReadingsLocked(const Command& command, const Bytes& requestData, Bytes& replyData)
{
    std::vector<const Parameter*> stamps;
    for (const Parameter& parameter : command.reply) {
        if (IsReadingsTimeStamp(command, parameter)) stamps.push_back(&parameter);
    }
    if (stamps.empty() || requestData.empty()) return;
    // The stamp is that of slot 0: its reading as it is now is taken anew when it differs from the
    // one the device last reported for that variable, else it keeps the time of that one.
    if (replyData.size() < kFirstSlotAt + kSlotSize) return;
    // All eight bytes are compared, so a change in any of them counts as a new reading.
    const Bytes reading(replyData.begin() + kFirstSlotAt, replyData.begin() + kFirstSlotAt + kSlotSize);
    // Kept per variable code, the first request byte. A code seen for the first time gets a new
    // entry whose reading is still unset, which the next test relies on.
    Acquisition& last = m_acquisitions[requestData.front()];
    if (!last.reading) {
        last.atMs = m_startMs;  // what the device has measured since its start
    } else if (*last.reading != reading) {
        last.atMs = wren::Clock::NowMs();
    }
    last.reading = reading;
    // With a start at 5000 ms and a change noticed at 8000 ms the stamp is 3000 * 32 = 96000; a
    // first report gives 0.
    for (const Parameter* stamp : stamps) {
        EncodeField(stamp->layout, Value(TimeOfDay(last.atMs - m_startMs)), replyData, stamp->position);
    }
}

// True when each request item that is not a constant equals the device's own value, so a request
// without such items is addressed to it. An item unknown to the state, or a field that does not
// decode, means no.
bool WrenSimulator::AddressedLocked(const Command& command, const Bytes& data) const
{
    // Texts compare without the blanks that fill their fields.
    auto trimmed = [](const Value& value) {
        std::wstring text = AsText(value);
        // For a text of blanks alone the search returns npos, and npos + 1 is 0, so the whole text
        // is erased.
        text.erase(text.find_last_not_of(L' ') + 1);
        return text;
    };
    for (const Parameter& parameter : command.request) {
        if (parameter.constant) {
            continue;
        }
        const auto own = m_state.find(parameter.name);
        const std::optional<Value> sent = DecodeField(parameter.layout, data, parameter.position);
        if (own == m_state.end() || !sent ||
            (std::holds_alternative<std::wstring>(*sent) ? trimmed(*sent) != trimmed(own->second)
                                                         : *sent != own->second)) {
            return false;
        }
    }
    return true;
}

// Constants are left out because they select the transaction and are no device items. A field that
// does not decode is left out too, so the state keeps its former value.
std::map<std::wstring, Value> WrenSimulator::SentItems(const Command& command, const Bytes& data)
{
    std::map<std::wstring, Value> sent;
    for (const Parameter& parameter : command.request) {
        if (parameter.constant) {
            continue;
        }
        if (std::optional<Value> value = DecodeField(parameter.layout, data, parameter.position)) {
            sent[parameter.name] = std::move(*value);
        }
    }
    return sent;
}

Bytes WrenSimulator::ReplyDataLocked(const Command& command, const Bytes& requestData) const
{
    // Which item fills each reply parameter: itself, or for a command with parameter groups the
    // item of the group that the request selects.
    std::map<std::wstring, std::wstring> source;
    if (command.groups.empty()) {
        for (const Parameter& parameter : command.reply) {
            source[parameter.name] = parameter.name;
        }
    } else {
        // SelectLocked made sure the request holds a known group code.
        const std::int64_t code = requestData[command.extended ? 2 : 0];
        // The result is used without a test for end(), which rests on SelectLocked having matched
        // the code first.
        const auto group = std::find_if(command.groups.begin(), command.groups.end(),
                                        [&](const Group& candidate) { return candidate.code == code; });
        // Reply parameters that the group does not name get no source and stay zero in the reply,
        // constants included.
        for (const auto& [item, replyParameter] : group->items) {
            source[replyParameter] = item;
        }
    }

    std::vector<std::pair<std::size_t, int>> fields;
    for (const Parameter& parameter : command.reply) {
        fields.emplace_back(parameter.position, FieldSize(parameter.layout));
    }
    // Zero-filled up to the end of the furthest field, so gaps and skipped parameters go out as 0.
    // An extended reply has room for its command number even without fields.
    Bytes data(std::max<std::size_t>(EndOf(fields), command.extended ? 2 : 0), 0);
    if (command.extended) {
        // High byte first: 769 is 0x0301 and goes out as 0x03, 0x01.
        data[0] = static_cast<std::uint8_t>(command.number >> 8);
        data[1] = static_cast<std::uint8_t>(command.number & 0xFFu);
    }
    auto shape = [](const Parameter& parameter) {
        return std::tuple<std::size_t, std::size_t, int>{
            parameter.position, static_cast<std::size_t>(FieldSize(parameter.layout)), parameter.layout.bitmask};
    };
    for (const Parameter& parameter : command.reply) {
        const auto item = source.find(parameter.name);
        if (item == source.end() || IsBitViewOfWholeField(command.reply, parameter, shape) ||
            IsReadingsTimeStamp(command, parameter)) {
            continue;
        }
        const auto value = m_state.find(item->second);
        // The state takes precedence over a constant of the layout; with neither, the field stays
        // zero.
        if (value == m_state.end()) {
            if (parameter.constant) EncodeField(parameter.layout, *parameter.constant, data, parameter.position);
        } else if (const std::uint8_t bits = ReportedConfigurationBits(item->second, m_state); bits != 0) {
            // The extra bits are added in the reply alone and the stored value stays as it is:
            // 0x10 with bits 0x01 goes out as 0x11.
            EncodeField(parameter.layout, Value(AsInteger(value->second) | bits), data, parameter.position);
        } else {
            EncodeField(parameter.layout, value->second, data, parameter.position);
        }
    }
    return data;
}

}  // namespace DevSim
