#pragma once
// Session: one DTM driven by the reference frame against the simulated Wren in this process.
// The calling thread becomes the frame's user-interface thread (a single-threaded apartment
// whose messages the session pumps while it waits); the DTM, the frame's interfaces and the
// HART channel all live there.
//
//   Session session(options, console);
//   if (!session.Start()) return kExitFailed;     // create, InitNew or Load, Environment, InitNew, Config
//   session.Connect();                             // SetCommunication, connect, device check
//   session.Upload();
//   session.Disconnect();
//   session.Save("wren.dtm");
//   session.Release();
//
// Every step answers whether it succeeded and reports what went wrong on the console's error
// stream; the destructor takes down whatever is still up.

#include "frame/HartChannel.h"
#include "frame/ReferenceFrame.h"

#include "DtmLib/config/DataItemDefinition.h"
#include "devsim/DeviceChannel.h"
#include "devsim/WrenSimulator.h"

#include "platform/fdt/FdtDtm.h"
#include "platform/gendtm/GenericDtm.h"
#include "platform/xml/XmlDom.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace HartLib {
class HartConfiguration;
}

namespace wren::frame {

// Sets the simulated device's item from its text (a number for a numeric item); the error text,
// empty when it was set.
std::string SetDeviceItem(DevSim::WrenSimulator& device, const std::wstring& item, const std::wstring& text);

// A misbehaviour of the simulated device, for a number of requests (kEveryTime: all of them) of
// one command (the extended number for command 31) or of every command.
struct DeviceFault {
    enum class Kind { Busy, Delayed, TimeOut, Silent, ResponseCode };
    DeviceFault() = default;
    DeviceFault(Kind kind_, int times_, std::optional<std::uint16_t> command_ = std::nullopt, int code_ = 0)
        : kind(kind_), times(times_), command(command_), code(code_)
    {}

    Kind kind = Kind::Busy;
    int times = 1;
    std::optional<std::uint16_t> command;  // none: every command
    int code = 0;                          // ResponseCode: the code (a warning carries the request out)
};

// Parses a fault as the command line and the script give it: "KIND" (every command) or "CMD=KIND"
// (command CMD, 0 to 65535), KIND being busy, time-out, silent, delayed or a response code from 1
// to 127, for `times` requests; none and the error text otherwise.
std::optional<DeviceFault> ParseDeviceFault(const std::string& text, int times, std::string& error);
// Switches the fault on in the simulated device.
void InjectDeviceFault(DevSim::WrenSimulator& device, const DeviceFault& fault);

struct SessionOptions {
    std::wstring progId = L"DTMWrenRev1.DtmBO";
    std::wstring systemTag = L"wren-1";
    std::wstring userLevel = L"Maintenance";
    std::optional<std::string> loadFile;  // persisted state to start from instead of a new instance
    // The DTM's data folder for this session instead of the registered one (a complete folder:
    // configuration, documents, HART commands). Only this process reads it: the registry keeps the
    // registered one. The folder's name as the file system has it (bytes).
    std::optional<std::string> dataFolder;
    DialogAnswers answers = DialogAnswers::Defaults();
    // The simulated device's faults: those of every command first, then those of one command,
    // each group in its order.
    std::vector<DeviceFault> faults;
    bool wrongDevice = false;                                         // another manufacturer's device
    std::vector<std::pair<std::wstring, std::wstring>> deviceValues;  // item, value set before connecting
    unsigned channelTimeOutMilliseconds = 2000;                       // how long the channel waits for a silent device
    bool traceChannel = false;                                        // show every request and answer
};

// One item as read from the device or the offline data set.
struct ItemReading {
    std::wstring name;
    std::wstring value;  // as text
    long status = 0;     // the DTM's status code: negative for a failure
    std::wstring shown;  // as its item formats it
    std::wstring why;    // why it was not read, when the DTM said (a single-device answer's quality and error)
    bool ok() const { return status >= 0; }
};

// One item the DTM offers for single-device access.
struct SingleDeviceItem {
    int id = 0;
    std::wstring name;
    std::wstring dataType;  // the FDT data type ("float", "int", "ascii", ...)
    std::wstring label;
};

class Session {
public:
    Session(SessionOptions options, FrameConsole console);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The frame's apartment, the simulated device, the DTM created by ProgID and its life cycle
    // up to Config.
    bool Start();
    // SetCommunication with the frame's HART channel; waits for the connect response and the
    // DTM's check of the device. False when the device cannot be reached or is not the DTM's.
    bool Connect();
    bool IsInvalidDevice() const { return m_invalidDevice; }

    std::optional<std::vector<ItemReading>> Read(const std::vector<std::wstring>& names);
    // Why a read of the item failed without a status of its own (the DTM's plain failure): the
    // device's last answer to the item's read command, when that command does not define its
    // response code ("command 13 (Read_Tag_Descriptor_Date) answered response code 14, which the
    // command does not define"); empty otherwise.
    std::wstring UndefinedAnswer(const std::wstring& item);
    // The text of the device's answer that gave the status, from the DTM's string table
    // ("Burst condition conflict"); empty when no response name has the status.
    std::wstring AnswerText(std::uint32_t status);
    // Writes item=value pairs to the device; false when one is refused. The values pass the items'
    // validators first, as a page's do, and a refused one stops the write before anything is sent.
    bool Write(const std::vector<std::pair<std::wstring, std::wstring>>& values);
    // Upload and download; NotAvailable when the DTM does not offer them (E_NOTIMPL).
    enum class Transfer { Done, Failed, NotAvailable };
    Transfer Upload();
    Transfer Download();
    // Asks for an upload or download and returns at once: the request's invoke id when the DTM took
    // it (its end shows in Frame().uploadsFinished or downloadsFinished), none when it refused.
    std::optional<std::wstring> StartTransfer(bool upload);
    // CancelAction for a running transfer: true when the DTM acknowledged the cancel.
    bool CancelTransfer(const std::wstring& invokeId);
    std::optional<std::vector<ItemReading>> ReadOffline(const std::vector<std::wstring>& names);

    // Single-device access: the item list, and reads and writes of items by name, each answered by
    // the DTM later under the request's invoke id.
    std::optional<std::vector<SingleDeviceItem>> SingleDeviceItems();
    std::optional<std::vector<ItemReading>> SingleDeviceRead(const std::vector<std::wstring>& names);
    // As Write, through the single-device access (the validators run here too).
    bool SingleDeviceWrite(const std::vector<std::pair<std::wstring, std::wstring>>& values);

    // The items of the configuration's upload list, and every data item.
    std::vector<std::wstring> UploadList();
    std::vector<std::wstring> AllItems();
    // The data items the device only takes (access "Write"): they cannot be read back.
    std::vector<std::wstring> WriteOnlyItems();

    // Documents of the DTM.
    std::optional<std::wstring> Information();
    std::optional<std::wstring> Functions();
    // The documentation of the function with that id (a printable one of the functions document).
    std::optional<std::wstring> Documentation(int functionId);

    // Saves the DTM's state through a stream, into the file when one is given.
    bool Save(const std::optional<std::string>& path);
    // The save at the end of a command: after the command failed, the file is left as it was and
    // the frame says so. True when the command succeeded and the save too.
    bool SaveAfter(bool succeeded, const std::optional<std::string>& path, const std::string& command);
    bool Disconnect();
    // Disconnects, PrepareToRelease (unless the DTM is released already) and lets the DTM go.
    bool Release();
    // The DTM's life-cycle state ("DTM_STATE_MACHINE"); none when it cannot be read.
    std::optional<long> LifeCycleState();

    DevSim::WrenSimulator& Device() { return *m_device; }
    // The DTM and the frame's channel, for callers that drive them directly (the benchmarks).
    IDtm* Dtm() const { return m_dtm; }
    HartChannel* Channel() const { return m_channel; }
    const FrameState& Frame() const;
    // The frame's own object (after Start), for a view the frame shows.
    ReferenceFrame& FrameObject() { return *m_frame; }
    const HartChannel::Counts& ChannelCounts() const;
    // Dispatches the thread's messages until the DTM's exchange with the device has come to rest.
    void Settle() { PumpUntilChannelIdle(); }
    // Dispatches the thread's messages until done() holds or the limit passes.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

private:
    bool Fail(const std::string& text);
    bool Step(const char* name, HRESULT hr, VARIANT_BOOL result);
    // Runs each value through its item's validators (the DTM's Validate, which a page calls before
    // it writes a user's value) and reports every refusal with the validator's message.
    bool ValuesAreValid(const std::vector<std::pair<std::wstring, std::wstring>>& values);
    // Pumps until the channel has had no request outstanding for a while.
    void PumpUntilChannelIdle();
    bool ServeChannelComponents();
    std::optional<std::vector<ItemReading>> ReadItems(const std::vector<std::wstring>& names, bool online);
    // Sends a single-device request and waits for its answer document.
    std::optional<std::wstring> SingleDeviceRequest(
        const char* what, const std::function<HRESULT(IDtmSingleDeviceDataAccess*, BSTR)>& send);
    // The single-device items of these names, in their order; reports unknown names.
    std::optional<std::vector<SingleDeviceItem>> SingleDeviceItemsNamed(const std::vector<std::wstring>& names);
    std::wstring DataFolder() const;
    // The elements of a configuration section that the path below it selects.
    std::vector<CComPtr<IXMLDOMElement>> ConfigurationElements(const wchar_t* section, const wchar_t* element);
    std::vector<std::wstring> ItemNamesOf(const wchar_t* section, const wchar_t* element);
    // The text of an item's value as the item formats it.
    std::wstring Shown(const std::wstring& name, const VARIANT& value);
    Transfer RequestTransfer(bool upload);
    // Sends the upload or download request under the invoke id: its HRESULT, the DTM's answer in
    // *taken (E_NOTIMPL when the DTM offers no transfers).
    HRESULT SendTransferRequest(bool upload, const std::wstring& invokeId, VARIANT_BOOL* taken);
    // Points the DTM of this process at the session's own data folder for the session's length.
    bool UseDataFolder(const std::string& folder);
    void RestoreDataFolder();

    SessionOptions m_options;
    FrameConsole m_console;
    bool m_apartment = false;
    std::vector<DWORD> m_classCookies;
    std::shared_ptr<DevSim::WrenSimulator> m_device;
    CComPtr<CComObject<ReferenceFrame>> m_frame;
    CComPtr<CComObject<HartChannel>> m_channel;
    CComPtr<IDtm> m_dtm;
    bool m_communicationSet = false;
    bool m_environmentGiven = false;  // the DTM has the frame's container and events
    bool m_invalidDevice = false;
    bool m_dataFolderOfRun = false;  // the DTM reads the session's own data folder
    struct ItemDisplay {
        DtmLib::DataItemType type;
        std::wstring format;
    };
    std::optional<std::map<std::wstring, ItemDisplay>> m_itemDisplays;  // by item name, read once
    std::unique_ptr<HartLib::HartConfiguration> m_hartCommands;         // the DTM's, read when needed
};

// The threads the process runs now (the entries of /proc/self/task): what a DTM leaves running
// shows as the difference after its release.
std::size_t ProcessThreadCount();
// Whether every thread of the process but the calling one sleeps now: none runs, waits for a
// processor or for the disk (the states of /proc/self/task).
bool OtherThreadsAsleep();

// Writes (add) or removes the ProgIDs of the channel components that the frame serves from its
// own process while a session runs; a registry error code.
LONG RegisterChannelComponentProgIds(bool add);

}  // namespace wren::frame
