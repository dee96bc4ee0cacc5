#pragma once
// WrenSimulator: a HART field device that plays the Wren for the DTM when no real device is at
// hand. It answers the commands of "HartConfiguration.xml" from its state, a value per data item
// (the Wren's defaults, WrenDefaults.h): a read command's reply is its reply parameters encoded
// from the state, a write command stores its request parameters into the state first. The
// universal and common-practice commands are laid out by the device's own table
// (HartCommandLayouts.h), so a layout error of the file shows instead of confirming itself; the
// device-specific ones take their layouts from the file. The encoding is the device's own
// (FieldCodec.h), not the DTM's converters.
//
//   auto device = std::make_shared<DevSim::WrenSimulator>();
//   device->LoadCommands(dataFolder + L"/HartConfiguration.xml");
//   device->Inject(DevSim::Fault::Busy(), 2);          // the next two requests get "busy"
//   DevSim::HartReply reply = device->Exchange({13, {}});
//
// How a request is answered:
// - Command 31 carries an extended command: its first two data bytes are the command number,
//   and the reply data starts with them again. Fewer than two bytes give response code 5.
// - Of the commands with the request's number, the first whose constant request parameters
//   match the data is served; too few data bytes for it give 5, no match 2, no command 64.
//   A command with parameter groups (read per device variable) takes the group whose code is
//   its first data byte. A read command whose request carries items (commands 11 and 21: a tag)
//   is answered only when they hold the device's own values; otherwise the device stays silent.
// - A write command is refused with 7 while "write_protect" is 1, and with the code the public
//   command specifications give for a bad value (WrenRefusals.h); a value the device adjusts is
//   stored with a warning code (8, 14). After a write the
//   configuration change counter counts up and the status byte reports the change until
//   command 38. Command 42 restarts the device (cold start reported in the next reply); while it
//   restarts its status read (command 48) answers busy (WrenMaintenance.h).
// - Command 71 locks (any code but 0) or unlocks the device: the lock state that command 76
//   reads follows (bit 0 locked; code 2 and 3 also set bit 1, permanent). A lock that command 71
//   did not set (one set with Set, as a locking master elsewhere) refuses every write with 16
//   (access restricted). Command 72 squawks:
//   the display shows the pattern for three requests, the fourth answers 9 "unable to squawk"
//   (the pattern has been shown) and the next starts again.
// - Two settings make the device adjust a period it is sent, with a warning (WrenEvents.h).
// - The join commands drive the radio (WrenRadio.h): a join request restarts it and command 769
//   reports the join over time.
// - The trim commands drive sensor 1 (WrenTrim.h): a trim point written with 82 corrects the
//   reading, 164 with code 2 returns to the factory trim; the calibrator mode written with 159
//   is the one 161 reports. SetSensorInput applies an input to the sensor.
// - The record search commands (230, 231) choose a record of the measurement store and the record
//   read (232) answers it, or the end or emptiness of the store (WrenHistory.h); a search is no
//   configuration change.
// - Command 9 ends its reply with the time stamp of slot 0's reading: the device's clock (time of
//   day, 0 at the device's start) when that variable's reading last changed.
// - Faults switched on with Inject come first (Fault.h).
// - Every request is counted, also those a fault answers.
// - With an answer delay set, each request holds its caller that long before it is answered (a
//   device on a slow line); the time spent answering is summed up (BusyTime).
//
// Any thread: one lock guards state, faults and counters; nothing is called out under it.

#include "devsim/Fault.h"
#include "devsim/HartCommandLayouts.h"
#include "devsim/HartExchange.h"
#include "devsim/Value.h"
#include "devsim/WrenHistory.h"
#include "devsim/WrenMaintenance.h"
#include "devsim/WrenRadio.h"
#include "devsim/WrenTrim.h"

#include "platform/com/HResult.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace DevSim {

class WrenSimulator {
public:
    static constexpr int kEveryTime = -1;

    // The Wren with its default state; it knows no command until LoadCommands.
    WrenSimulator();
    explicit WrenSimulator(std::map<std::wstring, Value> state);

    WrenSimulator(const WrenSimulator&) = delete;
    WrenSimulator& operator=(const WrenSimulator&) = delete;

    // Learns the commands of a "HartConfiguration.xml", read with the HART layer's loader, in
    // place of those it knew. S_OK when the file loaded, else the loader's error (the device then
    // knows no command). Commands it cannot serve (unknown data types, bad constants, parameter
    // groups that name no reply parameter) are left out and listed by Problems().
    HRESULT LoadCommands(const std::wstring& path);
    std::vector<std::wstring> Problems() const;
    // The data items that the known commands carry, and those of them the state has no value
    // for (their bytes are sent as zero).
    std::set<std::wstring> CarriedItems() const;
    std::vector<std::wstring> ItemsWithoutValue() const;

    // Answers one request.
    HartReply Exchange(const HartRequest& request);

    std::optional<Value> Get(const std::wstring& item) const;
    void Set(const std::wstring& item, Value value);
    // The sensor limits and minimum span made those of the sensor type held (after the type was
    // set from outside), as the device reports them for that sensor.
    void FitSensorLimits();
    std::map<std::wstring, Value> State() const;

    // Bits OR-ed into the status byte of every reply (device malfunction 0x80, ...).
    void SetDeviceStatusBits(std::uint8_t bits);
    // The input applied to sensor 1: its readings follow, corrected by the trim (WrenTrim.h).
    void SetSensorInput(double input);

    // The next `times` requests (kEveryTime: all) of `command` (any command when none; for
    // command 31 the extended number) meet the fault. Faults are tried in the order injected.
    void Inject(const Fault& fault, int times = 1, std::optional<std::uint16_t> command = std::nullopt);
    void ClearFaults();

    // Requests received, in all and of one command (extended number for command 31), and the
    // number of different requests (command number and data) among them.
    std::size_t RequestCount() const;
    std::size_t RequestCount(std::uint16_t command) const;
    std::size_t DistinctRequestCount() const;
    std::size_t DistinctRequestCount(std::uint16_t command) const;
    // The numbers of the write commands (those that store what they carry), or of the others,
    // among the requests received, also those a fault answered, in ascending order.
    std::vector<std::uint16_t> WriteCommandsReceived() const { return CommandsReceived(true); }
    std::vector<std::uint16_t> CommandsReceived(bool writes) const;
    // The response code of the last reply to command `command` (the extended number for command
    // 31); none when no request of it was answered with a response.
    std::optional<std::uint8_t> LastResponseCode(std::uint16_t command) const;
    // The time spent in Exchange since the last reset, the answer delays included.
    std::chrono::nanoseconds BusyTime() const;
    void ResetCounters();

    // Each request is answered this long after it arrived (zero, the default: at once). The wait
    // holds the calling thread, as a device on a slow line holds its master.
    void SetAnswerDelay(std::chrono::microseconds delay);

private:
    struct Parameter {
        std::wstring name;
        FieldLayout layout;
        std::size_t position = 0;
        std::optional<Value> constant;
    };
    struct Group {
        std::int64_t code = 0;
        std::vector<std::pair<std::wstring, std::wstring>> items;  // item, reply parameter it fills
    };
    struct Command {
        std::wstring name;
        std::uint16_t number = 0;
        bool extended = false;  // served through command 31
        bool writes = false;
        std::vector<Parameter> request;
        std::vector<Parameter> reply;
        std::vector<Group> groups;
    };
    struct FaultRule {
        Fault fault;
        int remaining = 1;
        std::optional<std::uint16_t> command;
    };
    struct Acquisition {
        std::optional<Bytes> reading;  // a variable's slot as command 9 last answered it
        std::uint64_t atMs = 0;        // when it was taken (platform clock)
    };
    struct DelayedRequest {
        HartRequest request;
        int running = 0;
        std::uint16_t command = 0;  // an extended command by its own number
    };
    // Outcome of choosing the command for a request: the command, or the response code.
    struct Selection {
        const Command* command = nullptr;
        std::uint8_t responseCode = kResponseSuccess;
    };

    // WrenSimulatorCommands.cpp: the command table and carrying a request out.
    static std::vector<Command> ReadCommands(const std::wstring& path, HRESULT* result,
                                             std::vector<std::wstring>* problems);
    static std::vector<Parameter> ParametersOf(const std::vector<LayoutField>& fields);
    Selection SelectLocked(std::uint16_t number, bool extended, const Bytes& data) const;
    HartReply CarryOutLocked(const HartRequest& request);
    Bytes ReplyDataLocked(const Command& command, const Bytes& requestData) const;
    // The items a write's request carries, decoded (its constants left out).
    static std::map<std::wstring, Value> SentItems(const Command& command, const Bytes& data);
    // Whether the items a read command sends (a tag, for commands 11 and 21) are the device's own.
    bool AddressedLocked(const Command& command, const Bytes& data) const;
    // Command 9's time stamp: when the device took the reading of slot 0, the time it last changed
    // for the variable the request names there (the device's start for one unchanged since).
    static bool IsReadingsTimeStamp(const Command& command, const Parameter& parameter);
    void StampReadingsLocked(const Command& command, const Bytes& requestData, Bytes& replyData);

    // Counts and answers a request (Exchange without the delay).
    HartReply AnswerRequest(const HartRequest& request);
    // Faults first, then the command itself.
    HartReply AnswerLocked(const HartRequest& request, std::uint16_t command);
    // The command number that faults and counters see: the extended one for command 31.
    static std::uint16_t EffectiveCommand(const HartRequest& request);
    HartReply StatusOnlyLocked(std::uint8_t responseCode);
    // Whether a status byte of command 48 is set: the status byte then has "more status available".
    bool MoreStatusAvailableLocked() const;
    std::uint8_t DeviceStatusLocked();
    // The first fault that applies to the command, using it up once.
    std::optional<Fault> TakeFaultLocked(std::uint16_t command);

    mutable std::mutex m_lock;
    std::map<std::wstring, Value> m_state;
    std::vector<Command> m_commands;
    std::vector<std::wstring> m_problems;
    std::vector<FaultRule> m_faults;
    std::optional<DelayedRequest> m_delayed;
    WrenRadio m_radio;
    WrenTrim m_trim;
    WrenMaintenance m_maintenance;
    WrenHistory m_history;
    // What the variables held at a simulated value reported before (WrenSensor.h).
    std::map<std::wstring, Value> m_heldMeasurements;
    std::uint8_t m_statusBits = 0;
    bool m_configurationChanged = false;
    bool m_coldStart = false;
    // Squawk requests answered since the display last finished its squawk.
    int m_squawks = 0;
    // The lock (command 76's state) was set by a request of this master (command 71); a lock set
    // otherwise is another master's.
    bool m_lockedHere = false;
    std::size_t m_requests = 0;
    std::map<std::uint16_t, std::size_t> m_requestsByCommand;
    std::map<std::uint16_t, std::uint8_t> m_lastResponseCodes;
    // Command 9's readings by the device variable of slot 0, and the device's start.
    std::map<std::uint8_t, Acquisition> m_acquisitions;
    const std::uint64_t m_startMs;
    std::set<std::pair<std::uint16_t, Bytes>> m_distinctRequests;
    std::chrono::microseconds m_answerDelay{0};
    std::chrono::nanoseconds m_busy{0};
};

}  // namespace DevSim
