/*
 * Takes each request from arrival to reply and keeps the books about it. Exchange waits out the
 * answer delay and measures the time, AnswerRequest counts the request, and AnswerLocked lets a
 * pending delayed request or an injected fault decide before CarryOutLocked does the command's own
 * work. State, faults, counters and the command table share m_lock. It is not recursive: a method
 * whose name ends in Locked expects it held and must not call the public methods that take it.
 */
#include "devsim/WrenSimulator.h"

#include "devsim/WrenDefaults.h"
#include "devsim/WrenEvents.h"
#include "devsim/WrenSensor.h"

#include "platform/threading/Clock.h"

#include <algorithm>
#include <thread>

namespace DevSim {

WrenSimulator::WrenSimulator() : WrenSimulator(WrenDefaultState()) {}

WrenSimulator::WrenSimulator(std::map<std::wstring, Value> state)
    : m_state(std::move(state)), m_startMs(wren::Clock::NowMs())
{
    // The default constructor delegates here, so the default state and a state handed in both get
    // these settings.
    WrenEvents::AddSettings(m_state);
}

HRESULT WrenSimulator::LoadCommands(const std::wstring& path)
{
    HRESULT result = S_OK;
    std::vector<std::wstring> problems;
    // Read before the lock is taken, so requests are still answered from the old table meanwhile;
    // the new table and its problems then take effect together.
    std::vector<Command> commands = ReadCommands(path, &result, &problems);
    std::lock_guard guard(m_lock);
    m_commands = std::move(commands);
    m_problems = std::move(problems);
    // A request still pending was accepted under the replaced table; once dropped, its next repeat
    // counts as a new request.
    m_delayed.reset();
    return result;
}

std::vector<std::wstring> WrenSimulator::Problems() const
{
    std::lock_guard guard(m_lock);
    return m_problems;
}

std::set<std::wstring> WrenSimulator::CarriedItems() const
{
    std::lock_guard guard(m_lock);
    std::set<std::wstring> items;
    for (const Command& command : m_commands) {
        for (const Parameter& parameter : command.request) {
            if (!parameter.constant) {
                items.insert(parameter.name);
            }
        }
        // With groups, the reply parameters are only places that a group's items fill, so the
        // items are collected from the groups below instead.
        if (command.groups.empty()) {
            for (const Parameter& parameter : command.reply) {
                items.insert(parameter.name);
            }
        }
        for (const Group& group : command.groups) {
            for (const auto& [item, replyParameter] : group.items) {
                items.insert(item);
            }
        }
    }
    return items;
}

std::vector<std::wstring> WrenSimulator::ItemsWithoutValue() const
{
    // Called before the guard because CarriedItems takes the same lock itself.
    const std::set<std::wstring> carried = CarriedItems();
    std::lock_guard guard(m_lock);
    std::vector<std::wstring> missing;
    for (const std::wstring& item : carried) {
        if (m_state.find(item) == m_state.end()) {
            missing.push_back(item);
        }
    }
    return missing;
}

std::uint16_t WrenSimulator::EffectiveCommand(const HartRequest& request)
{
    if (request.command == kExtendedCommand && request.data.size() >= 2) {
        // High byte first: data bytes 3 and 1 give 3 * 256 + 1 = 769. With fewer than two bytes
        // the request keeps the number 31 for faults and counters.
        return static_cast<std::uint16_t>(request.data[0] << 8 | request.data[1]);
    }
    return request.command;
}

HartReply WrenSimulator::Exchange(const HartRequest& request)
{
    const auto start = std::chrono::steady_clock::now();
    std::chrono::microseconds delay{0};
    {
        std::lock_guard guard(m_lock);
        delay = m_answerDelay;
    }
    // Outside the lock: the counters and the state stay readable meanwhile.
    if (delay.count() > 0) std::this_thread::sleep_until(start + delay);
    // No lock is held here, since AnswerRequest takes it; the time spent waiting for it counts as
    // busy time too.
    HartReply reply = AnswerRequest(request);
    std::lock_guard guard(m_lock);
    m_busy += std::chrono::steady_clock::now() - start;
    return reply;
}

HartReply WrenSimulator::AnswerRequest(const HartRequest& request)
{
    std::lock_guard guard(m_lock);
    const std::uint16_t command = EffectiveCommand(request);
    ++m_requests;
    ++m_requestsByCommand[command];
    m_distinctRequests.emplace(request.command, request.data);

    HartReply reply = AnswerLocked(request, command);
    // Every reply to an extended command starts with its number, error replies too.
    if (request.command == kExtendedCommand && request.data.size() >= 2 && reply.kind == HartReply::Kind::Response &&
        reply.data.empty()) {
        reply.data.assign(request.data.begin(), request.data.begin() + 2);
    }
    // Replies of the other kinds leave the code of an earlier response in place.
    if (reply.kind == HartReply::Kind::Response) m_lastResponseCodes[command] = reply.responseCode;
    return reply;
}

HartReply WrenSimulator::AnswerLocked(const HartRequest& request, std::uint16_t command)
{
    // The one delayed request the device works on holds its command: that command with other data
    // conflicts with it; other commands are answered as usual.
    if (m_delayed && m_delayed->command == command) {
        if (m_delayed->request.data != request.data) {
            return StatusOnlyLocked(kResponseDelayedResponseConflict);
        }
        // With running at 2, the first two repeats are answered as running (2 to 1, 1 to 0) and
        // the third carries the command out; at 0 the first repeat already does.
        if (m_delayed->running != 0) {
            if (m_delayed->running > 0) --m_delayed->running;  // a negative count never ends
            return StatusOnlyLocked(kResponseDelayedResponseRunning);
        }
        m_delayed.reset();
        return CarryOutLocked(request);
    }

    // Taken only after the check above, so repeats of the pending command use up no fault.
    const std::optional<Fault> fault = TakeFaultLocked(command);
    if (!fault) {
        return CarryOutLocked(request);
    }
    switch (fault->kind) {
    case Fault::Kind::Busy: return StatusOnlyLocked(kResponseBusy);
    case Fault::Kind::DelayedResponse:
        // A second delayed request while the device works on one: it has room for one only.
        if (m_delayed) return StatusOnlyLocked(kResponseDelayedResponseConflict);
        // Stored under the effective number, so that two different extended commands, both sent as
        // 31, are not taken for the same one.
        m_delayed = DelayedRequest{request, fault->running, command};
        return StatusOnlyLocked(kResponseDelayedResponseInitiated);
    case Fault::Kind::ResponseCode: {
        if (!fault->withData) {
            return StatusOnlyLocked(fault->code);
        }
        // The command really runs, a write's changes included; only a success code is replaced, so
        // a refusal by the command itself keeps its own code.
        HartReply reply = CarryOutLocked(request);
        if (reply.kind == HartReply::Kind::Response && reply.responseCode == kResponseSuccess) {
            reply.responseCode = fault->code;
        }
        return reply;
    }
    // This fault and the two below return without CarryOutLocked, so a write that meets one of
    // them stores nothing.
    case Fault::Kind::CommunicationStatus: {
        HartReply reply;
        reply.kind = HartReply::Kind::CommunicationStatus;
        reply.responseCode = fault->code;
        return reply;
    }
    case Fault::Kind::CommunicationError: {
        HartReply reply;
        reply.kind = HartReply::Kind::CommunicationError;
        reply.communicationError = fault->communicationError;
        return reply;
    }
    case Fault::Kind::NoAnswer: {
        HartReply reply;
        reply.kind = HartReply::Kind::NoAnswer;
        return reply;
    }
    }
    return CarryOutLocked(request);
}

HartReply WrenSimulator::StatusOnlyLocked(std::uint8_t responseCode)
{
    HartReply reply;
    reply.responseCode = responseCode;
    reply.deviceStatus = DeviceStatusLocked();
    return reply;
}

// Building the byte clears the cold start flag, so call this once per reply and only for a reply
// that goes out; a second call would no longer report the cold start.
std::uint8_t WrenSimulator::DeviceStatusLocked()
{
    std::uint8_t status = m_statusBits;
    if (m_configurationChanged) {
        status |= kStatusConfigurationChanged;
    }
    if (m_coldStart) {
        status |= kStatusColdStart;
        m_coldStart = false;  // reported once
    }
    if (MoreStatusAvailableLocked()) {
        status |= kStatusMoreStatusAvailable;
    }
    return status;
}

bool WrenSimulator::MoreStatusAvailableLocked() const
{
    // Any status byte of command 48 that is not zero; the operating mode is no status.
    static const CommandLayout* const additionalStatus = FindHartLayout(kReadAdditionalDeviceStatus, false, {});
    if (additionalStatus == nullptr) return false;
    for (const LayoutField& field : additionalStatus->reply) {
        if (field.item == L"dev_operating_mode") continue;
        const auto found = m_state.find(field.item);
        if (found != m_state.end() && AsInteger(found->second) != 0) return true;
    }
    // The configuration error is worked out from the state and not stored in a status item, so the
    // loop above does not see it.
    return ConfigurationStatusBits(m_state) != 0;
}

std::optional<Fault> WrenSimulator::TakeFaultLocked(std::uint16_t command)
{
    for (auto rule = m_faults.begin(); rule != m_faults.end(); ++rule) {
        if (rule->command && *rule->command != command) {
            continue;
        }
        // Copied first, because erasing the rule destroys the fault it holds. A rule injected for
        // two requests goes from 2 to 1 and stays, then from 1 to 0 and is erased.
        Fault fault = rule->fault;
        if (rule->remaining != kEveryTime && --rule->remaining == 0) {
            m_faults.erase(rule);
        }
        return fault;
    }
    return std::nullopt;
}

std::optional<Value> WrenSimulator::Get(const std::wstring& item) const
{
    std::lock_guard guard(m_lock);
    const auto found = m_state.find(item);
    return found != m_state.end() ? std::optional<Value>(found->second) : std::nullopt;
}

// Stores the value directly: no write protection or value check applies, and the configuration
// change flag stays as it is.
void WrenSimulator::Set(const std::wstring& item, Value value)
{
    std::lock_guard guard(m_lock);
    m_state[item] = std::move(value);
}

void WrenSimulator::FitSensorLimits()
{
    std::lock_guard guard(m_lock);
    // Qualified because the member of the same name hides the free function.
    DevSim::FitSensorLimits(m_state);
}

void WrenSimulator::SetSensorInput(double input)
{
    std::lock_guard guard(m_lock);
    m_trim.SetSensorInput(input, m_state);
}

std::map<std::wstring, Value> WrenSimulator::State() const
{
    std::lock_guard guard(m_lock);
    return m_state;
}

void WrenSimulator::SetDeviceStatusBits(std::uint8_t bits)
{
    std::lock_guard guard(m_lock);
    m_statusBits = bits;
}

void WrenSimulator::Inject(const Fault& fault, int times, std::optional<std::uint16_t> command)
{
    // A count of 0 must not get in: the first match would lower it to -1, which is kEveryTime, and
    // the fault would never end.
    if (times == 0 || times < kEveryTime) {
        return;
    }
    std::lock_guard guard(m_lock);
    m_faults.push_back({fault, times, command});
}

void WrenSimulator::ClearFaults()
{
    std::lock_guard guard(m_lock);
    m_faults.clear();
    // A pending delayed request came from a fault, so it goes too; its next repeat is answered as
    // a new request.
    m_delayed.reset();
}

std::size_t WrenSimulator::RequestCount() const
{
    std::lock_guard guard(m_lock);
    return m_requests;
}

std::size_t WrenSimulator::RequestCount(std::uint16_t command) const
{
    std::lock_guard guard(m_lock);
    const auto found = m_requestsByCommand.find(command);
    return found != m_requestsByCommand.end() ? found->second : 0;
}

std::optional<std::uint8_t> WrenSimulator::LastResponseCode(std::uint16_t command) const
{
    std::lock_guard guard(m_lock);
    const auto found = m_lastResponseCodes.find(command);
    return found != m_lastResponseCodes.end() ? std::optional<std::uint8_t>(found->second) : std::nullopt;
}

std::vector<std::uint16_t> WrenSimulator::CommandsReceived(bool writes) const
{
    std::lock_guard guard(m_lock);
    std::vector<std::uint16_t> received;
    for (const auto& [number, count] : m_requestsByCommand) {
        // Judged by the table loaded now, not the one in use when the request came; a number the
        // table does not know counts as no write.
        const bool write = std::any_of(m_commands.begin(), m_commands.end(),
                                       [number = number](const Command& c) { return c.number == number && c.writes; });
        if (write == writes) received.push_back(number);
    }
    return received;
}

std::size_t WrenSimulator::DistinctRequestCount() const
{
    std::lock_guard guard(m_lock);
    return m_distinctRequests.size();
}

std::size_t WrenSimulator::DistinctRequestCount(std::uint16_t command) const
{
    std::lock_guard guard(m_lock);
    return static_cast<std::size_t>(
        std::count_if(m_distinctRequests.begin(), m_distinctRequests.end(),
                      [command](const std::pair<std::uint16_t, Bytes>& request) {
                          // The set holds numbers as sent, 31 for an extended command, so the
                          // effective number is worked out again from the stored data.
                          return EffectiveCommand({request.first, request.second}) == command;
                      }));
}

// Resets the bookkeeping only; state, injected faults and a pending delayed request stay. An
// Exchange under way during the reset still adds its whole time afterwards.
void WrenSimulator::ResetCounters()
{
    std::lock_guard guard(m_lock);
    m_requests = 0;
    m_requestsByCommand.clear();
    m_lastResponseCodes.clear();
    m_distinctRequests.clear();
    m_busy = std::chrono::nanoseconds{0};
}

std::chrono::nanoseconds WrenSimulator::BusyTime() const
{
    std::lock_guard guard(m_lock);
    return m_busy;
}

void WrenSimulator::SetAnswerDelay(std::chrono::microseconds delay)
{
    std::lock_guard guard(m_lock);
    // Applies from the next Exchange on, as one already waiting uses its own copy; a negative
    // delay acts like zero.
    m_answerDelay = delay;
}

}  // namespace DevSim
