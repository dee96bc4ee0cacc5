/*
 * Turns one wren-frame command line into a finished session run and an exit code.
 * RunSessionCommand has Parse collect the options and operands, builds a Session from them and
 * hands both to Run, which starts, connects where the command needs the device, does the command's
 * work, then disconnects, saves and releases in that order. TakeSessionOption handles the options
 * that shape the session and the simulated device, and Parse asks it first before trying its own.
 * Values and documents go to out while complaints go to err, and a failed step is carried in one
 * flag to the end so that the closing steps still run after it.
 */
#include "frame/SessionCommands.h"

#include "frame/FrameCommands.h"
#include "frame/FrameFiles.h"
#include "frame/FrameText.h"
#include "frame/Session.h"

#include "hartlib/HartCommand.h"

#include "platform/text/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace wren::frame {

// The header's extern declaration gives this constant external linkage; a const object at
// namespace scope would otherwise be private to this file. The text repeats defaults held
// elsewhere, such as function 2 in Command, so change both together.
const char* const kSessionUsage =
    "Commands that drive the DTM against the simulated Wren in this process:\n"
    "  session [options]                the whole session: create, InitNew, Environment, Config,\n"
    "                                   SetCommunication, connect, upload, print the values,\n"
    "                                   disconnect, save, release\n"
    "  read [options] ITEM...           read items from the device\n"
    "  write [options] ITEM=VALUE...    write items to the device and read them back\n"
    "  upload [options]                 upload the device's parameters and print them\n"
    "  download [options]               download the offline data set into the device\n"
    "  offline [options]                print the offline data set\n"
    "  items [options]                  list the items the DTM offers for single-device access\n"
    "  info | functions | documentation [options]\n"
    "                                   print the DTM's information, functions or documentation\n"
    "Options:\n"
    "  --load FILE            start from the DTM state saved in FILE instead of a new instance (a\n"
    "                         regular file of at most 129 MiB)\n"
    "  --save FILE            save the DTM state to FILE at the end, unless the command failed (the\n"
    "                         file replaced whole; a link written through; no special file)\n"
    "  --function ID          the function whose documentation to print (default 2)\n"
    "  --single-device        read and write through the DTM's single-device access\n"
    "  --online               connect before printing a document or the offline data set\n"
    "  --answers FILE         answer the DTM's dialogs from FILE (a button name a line, e.g. buttonYes;\n"
    "                         a regular file of at most 1 MiB)\n"
    "  --interactive          answer the DTM's dialogs on the terminal (default: their default button)\n"
    "  --user-level LEVEL     the frame user's level (default Maintenance)\n"
    "  --tag TAG              the DTM's system tag (default wren-1)\n"
    "  --quiet                no step, progress and event lines\n"
    "  --trace                show every document on the HART channel (secret items as **)\n"
    "The simulated device:\n"
    "  --device ITEM=VALUE    set a device item before connecting (e.g. --device tag=TT-101); a\n"
    "                         sensor_1_type brings that sensor's limits unless they are set too\n"
    "  --busy N               answer the next N requests busy (N a number or all)\n"
    "  --delayed N            answer the next N requests with a delayed response (all: one that\n"
    "                         never ends, until the DTM gives up)\n"
    "  --time-out N           the channel reports a time-out for the next N requests\n"
    "  --silent N             the device does not answer the next N requests\n"
    "  --device-code CMD=CODE the device answers command CMD (the extended number for command 31)\n"
    "                         with response code CODE every time (a warning code carries the\n"
    "                         command out, an error code does not), or CODE is busy, time-out,\n"
    "                         silent or delayed: that fault meets every request of CMD\n"
    "  --wrong-device         the device is another manufacturer's\n"
    "  --channel-time-out MS  how long the channel waits for a silent device (default 2000)\n"
    "Exit codes: 0 done, 1 a step failed (reported on stderr), 2 wrong command line, 130, 143 or 129\n"
    "ended by SIGINT, SIGTERM or SIGHUP (in order: nothing saved, the DTM released).\n";

namespace {

// A decimal number from low to high.
std::optional<int> ParseNumber(const std::string& text, long low, long high)
{
    // strtol sets errno only on failure, so it is cleared first; otherwise an old error would
    // condemn a good number.
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(text.c_str(), &end, 10);
    // The whole text must be the number: for "12x" end stops at the x and the text is refused. An
    // empty text needs its own test, because strtol then leaves end on the terminating null and
    // reports 0. The range test comes before the narrowing to int, so the bounds passed in must
    // fit an int.
    if (text.empty() || *end != '\0' || errno != 0 || number < low || number > high) return std::nullopt;
    return static_cast<int>(number);
}

// A count of requests: a positive number or "all".
std::optional<int> ParseCount(const std::string& text)
{
    // The word is turned into the simulator's own marker for no limit, so callers that want a real
    // number must check for it themselves.
    if (text == "all") return DevSim::WrenSimulator::kEveryTime;
    return ParseNumber(text, 1, 1000000);
}

// Splits at the first equals sign, so "tag=A=B" gives the item "tag" and the value "A=B". "tag="
// is accepted with an empty value, while "=5" and "tag" are refused.
std::optional<std::pair<std::wstring, std::wstring>> ParseAssignment(const std::string& text)
{
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0) return std::nullopt;
    return std::make_pair(utf8::ToWide(text.substr(0, equals)), utf8::ToWide(text.substr(equals + 1)));
}

}  // namespace

// The result has three states: no value leaves the argument to the caller, an empty string means
// taken, and other text is a usage error. The index moves only when a value is consumed, and then
// rests on that value, so the caller's own loop increment reaches the next argument.
std::optional<std::string> TakeSessionOption(const std::vector<std::string>& args, std::size_t& i,
                                             SessionOptions& options)
{
    // This reference keeps naming the option after i has moved to its value, which the comparisons
    // and error texts below rely on.
    const std::string& arg = args[i];
    if (arg == "--trace") {
        options.traceChannel = true;
        return std::string();
    }
    if (arg == "--wrong-device") {
        options.wrongDevice = true;
        return std::string();
    }
    // Each name listed here needs a branch below. One without a branch would land in the last
    // else, match no row of the fault table, and be accepted with its value dropped.
    constexpr const char* kValued[] = {"--load",     "--answers",          "--user-level", "--tag",
                                       "--device",   "--channel-time-out", "--busy",       "--delayed",
                                       "--time-out", "--silent",           "--device-code"};
    if (std::find(std::begin(kValued), std::end(kValued), arg) == std::end(kValued)) return std::nullopt;
    if (i + 1 >= args.size()) return arg + " needs a value";
    // The next argument is taken whatever it looks like, so "--tag --trace" sets the tag to
    // "--trace" and does not turn tracing on.
    const std::string& given = args[++i];
    if (arg == "--load") {
        // Read when the session starts; what cannot be a session file is refused now.
        if (auto refusal = OptionFileRefusal(arg, given, kMaxSessionFileBytes)) return refusal;
        options.loadFile = given;
    } else if (arg == "--answers") {
        std::string error;
        // The answers are read and parsed while the command line is still being checked, so an
        // unusable file ends in a usage error before a session exists. A repeated option replaces
        // the earlier answers.
        const std::optional<std::string> text = ReadOptionFile(arg, given, kMaxAnswersFileBytes, error);
        if (!text) return error;
        std::optional<DialogAnswers> answers = DialogAnswers::FromText(*text, error);
        if (!answers) return arg + ": " + given + ": " + error;
        options.answers = std::move(*answers);
    } else if (arg == "--user-level") {
        options.userLevel = utf8::ToWide(given);
    } else if (arg == "--tag") {
        options.systemTag = utf8::ToWide(given);
    } else if (arg == "--device") {
        const auto assignment = ParseAssignment(given);
        if (!assignment) return std::string("--device takes ITEM=VALUE");
        // Repeated options add up in the order given, unlike --tag or --user-level, where the last
        // one wins.
        options.deviceValues.push_back(*assignment);
    } else if (arg == "--device-code") {
        // The command's every request: CODE is a response code or busy, time-out, silent, delayed.
        std::string error;
        // Text without an equals sign never reaches the parser. The fault is made with the
        // unlimited count because it has to meet every request of its command, not just the next
        // few.
        const std::optional<DeviceFault> fault = given.find('=') != std::string::npos
                                                     ? ParseDeviceFault(given, DevSim::WrenSimulator::kEveryTime, error)
                                                     : std::nullopt;
        if (!fault) {
            return std::string(
                "--device-code takes COMMAND=CODE (a command number; a response code 1 to 127, "
                "busy, time-out, silent or delayed)");
        }
        options.faults.push_back(*fault);
    } else if (arg == "--channel-time-out") {
        const std::optional<int> ms = ParseCount(given);
        // ParseNumber yields at least 1 here, so a negative count could only be the marker for
        // "all", which is no duration.
        if (!ms || *ms < 0) return std::string("--channel-time-out takes milliseconds");
        options.channelTimeOutMilliseconds = static_cast<unsigned>(*ms);
    } else {
        // Only the four counted faults arrive here. "--busy 3" picks the first row and appends a
        // Busy fault for three requests; further fault options append after it, in command line
        // order.
        const std::pair<const char*, DeviceFault::Kind> faults[] = {
            {"--busy", DeviceFault::Kind::Busy},
            {"--delayed", DeviceFault::Kind::Delayed},
            {"--time-out", DeviceFault::Kind::TimeOut},
            {"--silent", DeviceFault::Kind::Silent},
        };
        for (const auto& [name, kind] : faults) {
            if (arg != name) continue;
            const std::optional<int> times = ParseCount(given);
            if (!times) return arg + " takes a number of requests or all";
            options.faults.emplace_back(kind, *times);
        }
    }
    return std::string();
}

namespace {

// What Parse hands to Run. The options member is moved into the Session before Run starts, so Run
// must use only the other members.
struct Command {
    std::string name;
    SessionOptions options;
    // Left without a value when no --save was given, which Run uses to decide whether commands
    // other than "session" save at all.
    std::optional<std::string> saveFile;
    bool online = false;
    bool quiet = false;
    bool interactive = false;
    bool singleDevice = false;
    int function = 2;
    std::vector<std::string> operands;
};

// Parses the command line; a usage error is reported on err.
std::optional<Command> Parse(const std::vector<std::string>& args, std::FILE* err)
{
    Command command;
    // args must hold at least the command name. The name is not checked here; IsSessionCommand is
    // the test for that.
    command.name = args[0];
    // Returns nullopt itself rather than an optional, so that each "return usage(...)" converts to
    // an empty Command result.
    auto usage = [&](const std::string& text) {
        std::fprintf(err, "wren-frame: %s\n%s", text.c_str(), kSessionUsage);
        return std::nullopt;
    };
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Moves i on to the value, or answers null and leaves i alone when the option is the last
        // argument.
        auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
        // Only a leading double dash marks an option, so "-5" counts as an operand. Operands and
        // options may be mixed in any order.
        if (arg.rfind("--", 0) != 0) {
            command.operands.push_back(arg);
            continue;
        }
        // The condition asks whether there is a result, not whether its text is empty: an empty
        // text means the option was taken and the loop goes on.
        if (std::optional<std::string> error = TakeSessionOption(args, i, command.options)) {
            if (!error->empty()) return usage(*error);
            continue;
        }
        if (arg == "--online") {
            command.online = true;
        } else if (arg == "--quiet") {
            command.quiet = true;
        } else if (arg == "--interactive") {
            command.interactive = true;
        } else if (arg == "--single-device") {
            command.singleDevice = true;
        } else if (arg == "--save" || arg == "--function") {
            const std::string* given = value();
            if (given == nullptr) return usage(arg + " needs a value");
            if (arg == "--save") {
                // An unsuitable target is refused here, before the DTM is started, rather than
                // after the work is done.
                if (auto refusal = SaveTargetRefusal(arg, *given)) return usage(*refusal);
                command.saveFile = *given;
            } else {
                const std::optional<int> id = ParseCount(*given);
                // As with the channel time-out, a negative number can only stem from the word
                // "all", which names no function.
                if (!id || *id < 0) return usage("--function takes a function id");
                command.function = *id;
            }
        } else {
            return usage("unknown option " + arg);
        }
    }
    // Operands can be judged only after the loop, since they may follow the options. Whether a
    // write operand really has the form ITEM=VALUE is left to Run.
    if (command.name == "read" && command.operands.empty()) return usage("read needs the names of items");
    if (command.name == "write" && command.operands.empty()) return usage("write needs ITEM=VALUE pairs");
    if (command.name != "read" && command.name != "write" && !command.operands.empty()) {
        return usage(command.name + " takes no operands");
    }
    return command;
}

// The text of the device's answer, in the DTM's words when a session is given.
std::wstring AnswerText(Session* session, std::uint32_t status)
{
    return session != nullptr ? session->AnswerText(status) : HartLib::ResponseTextOfStatus(status);
}

// Prints readings as "name = value"; false when one failed. A failure read from the device
// (session given) without a status text of its own names the device's answer the DTM had no
// status for.
bool Print(const std::vector<ItemReading>& readings, std::FILE* out, std::FILE* err, Session* session = nullptr)
{
    bool all = true;
    for (const ItemReading& reading : readings) {
        if (reading.ok()) {
            std::fprintf(out, "%s = %s\n", utf8::FromWide(reading.name).c_str(), utf8::FromWide(reading.shown).c_str());
            // A reading can be ok and still carry the warning bit. Its value is printed as usual,
            // the warning goes to err, and the result stays true.
            if ((static_cast<std::uint32_t>(reading.status) & DtmLib::StatusCode::kWarningBit) != 0) {
                // The device gave the value with a warning.
                const std::wstring text = AnswerText(session, static_cast<std::uint32_t>(reading.status));
                std::fprintf(err, "wren-frame: %s: read with a warning: %s (status 0x%08lX)\n",
                             utf8::FromWide(reading.name).c_str(),
                             text.empty() ? "warning" : utf8::FromWide(text).c_str(),
                             static_cast<unsigned long>(reading.status) & 0xFFFFFFFFul);
            }
        } else {
            // The most specific reason wins: the reading's own text, then the text for its status,
            // then what the session recorded for this item, and finally plain "failed". The last
            // lookup needs a session, so offline readings skip it.
            std::wstring text = reading.why;
            if (text.empty()) text = AnswerText(session, static_cast<std::uint32_t>(reading.status));
            if (text.empty() && session != nullptr) text = session->UndefinedAnswer(reading.name);
            std::fprintf(err, "wren-frame: %s: not read: %s (status 0x%08lX)\n", utf8::FromWide(reading.name).c_str(),
                         text.empty() ? "failed" : utf8::FromWide(text).c_str(),
                         static_cast<unsigned long>(reading.status) & 0xFFFFFFFFul);
            // The loop goes on after a failure, so the remaining items are still printed.
            all = false;
        }
    }
    return all;
}

// Upload, with the uploaded values printed from the offline data set.
bool UploadAndPrint(Session& session, std::FILE* out, std::FILE* err)
{
    // Fetched before the transfer because both outcomes below use it: it picks the offline values
    // after an upload, or the items to read directly.
    const std::vector<std::wstring> list = session.UploadList();
    switch (session.Upload()) {
    case Session::Transfer::Failed: return false;
    case Session::Transfer::Done: {
        const auto values = session.ReadOffline(list);
        // No session is passed, as these values come from the offline data set and not from a
        // device answer.
        return values && Print(*values, out, err);
    }
    case Session::Transfer::NotAvailable: break;
    }
    std::fprintf(err, "wren-frame: this DTM offers no upload; reading the upload list from the device instead\n");
    const auto values = session.Read(list);
    return values && Print(*values, out, err, &session);
}

// A missing document fails without a message here. One made up only of blanks, tabs and line ends
// counts as empty and fails too, so a caller never gets a blank page reported as success.
bool PrintDocument(const std::optional<std::wstring>& document, const char* what, std::FILE* out, std::FILE* err)
{
    if (!document) return false;
    if (document->find_first_not_of(L" \t\r\n") == std::wstring::npos) {
        std::fprintf(err, "wren-frame: the DTM gave an empty %s\n", what);
        return false;
    }
    std::fprintf(out, "%s\n", utf8::FromWide(*document).c_str());
    return true;
}

bool Run(Command& command, Session& session, std::FILE* out, std::FILE* err)
{
    const std::string& name = command.name;
    // The remaining commands work on the DTM alone and connect only when --online asks for it.
    const bool connects = name == "session" || name == "read" || name == "write" || name == "upload" ||
                          name == "download" || command.online;
    if (!session.Start() || (connects && !session.Connect())) {
        // The file named by --save stays as it was, and the user is told so.
        (void)session.SaveAfter(false, command.saveFile, name);
        return false;
    }

    bool ok = true;
    if (name == "session" || name == "upload") {
        ok = UploadAndPrint(session, out, err);
    } else if (name == "read") {
        std::vector<std::wstring> names;
        for (const std::string& operand : command.operands) names.push_back(utf8::ToWide(operand));
        const auto values = command.singleDevice ? session.SingleDeviceRead(names) : session.Read(names);
        // A missing result fails the command at once; otherwise Print decides, and a single unread
        // item is enough to make it false.
        ok = values && Print(*values, out, err, &session);
    } else if (name == "write") {
        // Every operand is split before the first write, so a malformed third pair does not leave
        // the first two already written.
        std::vector<std::pair<std::wstring, std::wstring>> values;
        for (const std::string& operand : command.operands) {
            const auto assignment = ParseAssignment(operand);
            if (!assignment) {
                std::fprintf(err, "wren-frame: %s is not ITEM=VALUE\n", operand.c_str());
                return false;
            }
            values.push_back(*assignment);
        }
        ok = command.singleDevice ? session.SingleDeviceWrite(values) : session.Write(values);
        if (ok) {
            // What was written is read back, but for write-only items, which the device never gives.
            const std::vector<std::wstring> writeOnly = session.WriteOnlyItems();
            std::vector<std::wstring> names;
            for (const auto& [item, value] : values) {
                if (std::find(writeOnly.begin(), writeOnly.end(), item) == writeOnly.end()) {
                    names.push_back(item);
                } else {
                    std::fprintf(out, "%s: written (write-only, not read back)\n", utf8::FromWide(item).c_str());
                }
            }
            // When all the written items are write-only there is nothing to read, and the
            // successful write alone decides the result.
            if (!names.empty()) {
                const auto readBack = command.singleDevice ? session.SingleDeviceRead(names) : session.Read(names);
                ok = readBack && Print(*readBack, out, err, &session);
            }
        }
    } else if (name == "download") {
        const Session::Transfer transfer = session.Download();
        if (transfer == Session::Transfer::NotAvailable) {
            std::fprintf(err, "wren-frame: this DTM offers no download\n");
        }
        // A DTM without download fails the command, whereas a missing upload can be replaced by
        // direct reads.
        ok = transfer == Session::Transfer::Done;
    } else if (name == "offline") {
        const auto values = session.ReadOffline(session.AllItems());
        if (!values) return false;
        // Items without a usable offline value are dropped before printing, so they neither
        // produce error lines nor fail the command.
        std::vector<ItemReading> held;
        for (const ItemReading& reading : *values) {
            if (reading.ok()) held.push_back(reading);
        }
        ok = Print(held, out, err);
    } else if (name == "items") {
        const auto items = session.SingleDeviceItems();
        if (!items) return false;
        for (const SingleDeviceItem& item : *items) {
            std::fprintf(out, "%d %s (%s) %s\n", item.id, Narrow(item.name).c_str(), Narrow(item.dataType).c_str(),
                         Narrow(item.label).c_str());
        }
    } else if (name == "info") {
        ok = PrintDocument(session.Information(), "information", out, err);
    } else if (name == "functions") {
        ok = PrintDocument(session.Functions(), "function list", out, err);
    } else if (name == "documentation") {
        ok = PrintDocument(session.Documentation(command.function), "documentation", out, err);
    }
    // Runs for every command that gets this far, connected or not. It comes before the save so
    // that a failed disconnect is already in ok when SaveAfter receives it.
    if (!session.Disconnect()) ok = false;
    // The session always saves; without a file the state is only measured.
    if (command.saveFile || name == "session") ok = session.SaveAfter(ok, command.saveFile, name);
    // Release stands first because && would skip it after a failed step if ok were tested before
    // it.
    return session.Release() && ok;
}

}  // namespace

// Exact, case-sensitive match. The names must agree with the branches in Run: one listed only here
// would start and release a session, do nothing between, and report success.
bool IsSessionCommand(const std::string& command)
{
    for (const char* name :
         {"session", "read", "write", "upload", "download", "offline", "items", "info", "functions", "documentation"}) {
        if (command == name) return true;
    }
    return false;
}

int RunSessionCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err, std::FILE* in)
{
    std::optional<Command> command = Parse(args, err);
    if (!command) return kExitUsage;
    // Must come before the options are moved into the Session. Terminal answers replace any that
    // --answers supplied, wherever the two options stood on the command line.
    if (command->interactive) command->options.answers = DialogAnswers::FromTerminal(in);
    FrameConsole console{out, err, command->quiet};
    Session session(std::move(command->options), console);
    return Run(*command, session, out, err) ? kExitOk : kExitFailed;
}

}  // namespace wren::frame
