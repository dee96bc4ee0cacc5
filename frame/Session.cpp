/*
 * Drives one device DTM through its life in this process, as an FDT frame application would,
 * against a simulated HART device. Start builds the device, the frame and the channel, then
 * creates and configures the DTM; Connect hands it the channel; reads, writes, transfers and
 * single-device requests may follow; Release takes everything down again. Requests that the DTM
 * answers later carry an invoke id: PumpUntil runs the message loop until the frame's state holds
 * an entry under that id. The calls belong on the thread whose apartment Start entered, since
 * waiting means pumping that thread's messages. Errors are printed where they are found, so a
 * caller just gets false or an empty result.
 */
#include "frame/Session.h"
#include "frame/FrameFiles.h"
#include "frame/FrameText.h"
#include "frame/Interruption.h"
#include "frame/SecretTrace.h"
#include "frame/XmlElements.h"
#include "frame/host/MethodHost.h"

#include "DtmLib/data/ValueFormat.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "devsim/WrenDefaults.h"
#include "hartlib/ChannelComponents.h"
#include "hartlib/HartCommand.h"
#include "hartlib/HartConfiguration.h"

#include "platform/activation/Activation.h"
#include "platform/activation/ComModule.h"
#include "platform/apartment/Apartment.h"
#include "platform/automation/ComBstr.h"
#include "platform/automation/ComVariant.h"
#include "platform/automation/ErrorInfo.h"
#include "platform/automation/SafeArray.h"
#include "platform/gendtm/DataItemRecords.h"
#include "platform/loader/Loader.h"
#include "platform/persist/MemoryStream.h"
#include "platform/persist/Persist.h"
#include "platform/registry/RegKey.h"
#include "platform/text/Decimal.h"
#include "platform/text/FilePath.h"
#include "platform/text/Utf8.h"
#include "platform/threading/Clock.h"
#include "platform/windows/WinUser.h"
#include "platform/xml/XmlDom.h"

#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace wren::frame {

namespace {

constexpr wchar_t kHartProtocol[] = L"036D1498-387B-11D4-86E1-00E0987270B9";
// Under HKEY_LOCAL_MACHINE. The session takes the data folder (AppData) and the function log
// setting from this key, and treats a key that cannot be opened as a DTM that is not registered.
constexpr wchar_t kDtmSettingsPath[] = L"SOFTWARE\\Pellimore\\DTMWrenRev1";
// A connection status the DTM reports for a device that is not its own.
constexpr long kInvalidDeviceStatus = 3;
constexpr long kZombieState = 11;  // "DTM_STATE_MACHINE" of a released DTM
constexpr wchar_t kIdentityItem[] = L"manufacturer_id";
// A manufacturer that is not the Wren's.
constexpr std::int64_t kOtherManufacturer = 0x26;

// Bounds two waits of Connect one after the other, the connect answer and then the channel's
// quiet, so a connect may take up to twice this long before the identity is read.
constexpr auto kConnectLimit = std::chrono::seconds(30);
// Holds for a whole upload or download, and for each single-device request on its own.
constexpr auto kTransferLimit = std::chrono::seconds(300);
// Bounds each wind-down wait by itself: a cancelled transfer's end, the disconnect answer and the
// DTM's word that it is ready for release.
constexpr auto kReleaseLimit = std::chrono::seconds(20);
// How long the method hosts released while they ran may take to end.
constexpr DWORD kHostEndLimit = 20000;
// How long the channel must be quiet before PumpUntilChannelIdle looks at the threads: this span
// once a transaction went through during the wait, the longer one below while there was none.
constexpr auto kIdleTime = std::chrono::milliseconds(400);
constexpr auto kIdleWithoutExchange = std::chrono::seconds(5);

// What a session file holds after the DTM's last value (a second copy, zeros, another pair), which
// the DTM did not read; nothing when it read the whole file.
std::optional<std::string> UnreadRest(IStream* stream)
{
    // A seek by zero from the current position moves nothing and reports where the DTM stopped
    // reading.
    ULARGE_INTEGER position{};
    STATSTG status{};
    if (FAILED(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &position)) ||
        FAILED(stream->Stat(&status, STATFLAG_NONAME))) {
        // Start takes any text returned here as a failed load, so a stream that cannot be measured
        // is refused like one with bytes left over.
        return "the file cannot be measured";
    }
    // A 120-byte file whose last value ends at byte 100 gives "20 bytes after the last value",
    // "byte 100 of 120"; a position of 120 gives nothing.
    if (position.QuadPart >= status.cbSize.QuadPart) return std::nullopt;
    return "the file holds " + std::to_string(status.cbSize.QuadPart - position.QuadPart) +
           " bytes after the last value the DTM read (it ends at byte " + std::to_string(position.QuadPart) + " of " +
           std::to_string(status.cbSize.QuadPart) + "): it is not a state the DTM saved";
}

// The description of the calling thread's error object, which is taken; empty when there is none.
std::string TakeErrorDescription()
{
    // GetErrorInfo hands the thread's error object over and clears it, so a second call finds
    // none. It answers S_FALSE, a success code, when there is no object, hence the comparison with
    // S_OK.
    CComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) != S_OK || !info) return {};
    BSTR text = nullptr;
    std::string description;
    if (SUCCEEDED(info->GetDescription(&text))) description = Narrow(BstrText(text));
    SysFreeString(text);
    return description;
}

// Names the one bus category given to IDtm::InitNew. Start uses it for a new instance only; a
// loaded one skips that call.
std::wstring DeviceTypesDocument()
{
    return std::wstring(
               L"<FDT xmlns=\"x-schema:DTMDeviceTypeSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
               L"<fdt:BusCategories><fdt:BusCategory busCategory=\"") +
           kHartProtocol + L"\"/></fdt:BusCategories></FDT>";
}

// The frame's user information; the texts are set through the DOM, which escapes them.
std::wstring UserInformationDocument(const std::wstring& level)
{
    const char* user = std::getenv("USER");
    CComPtr<IXMLDOMDocument2> document;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    CComPtr<IXMLDOMElement> root;
    CComPtr<IXMLDOMNode> node;
    // loadXML answers S_FALSE for text that does not parse, and get_firstChild does so when there
    // is no child. Both are success codes, so the calls are compared with S_OK; FAILED alone would
    // let a null node through.
    if (FAILED(CreateXmlDocument(&document)) ||
        document->loadXML(CComBSTR(L"<FDT xmlns=\"x-schema:DTMUserInformationSchema.xml\" "
                                   L"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"><FDTUserInformation "
                                   L"projectName=\"wren-frame\" administrator=\"false\" oemService=\"false\"/></FDT>"),
                          &loaded) != S_OK ||
        document->get_documentElement(&root) != S_OK || root->get_firstChild(&node) != S_OK) {
        return {};
    }
    CComQIPtr<IXMLDOMElement> information(node.p);
    CComBSTR xml;
    if (!information ||
        FAILED(information->setAttribute(CComBSTR(L"userName"),
                                         CComVariant(Wide(user != nullptr ? user : "user").c_str()))) ||
        FAILED(information->setAttribute(CComBSTR(L"userLevel"), CComVariant(level.c_str()))) ||
        FAILED(document->get_xml(&xml))) {
        return {};
    }
    return BstrText(xml);
}

// A new GUID as text for each request. The frame's state files the ends of transfers and the
// single-device answers under this id, so a late answer to an earlier request cannot be taken for
// the present one.
std::wstring NewInvokeId()
{
    GUID guid{};
    (void)CoCreateGuid(&guid);
    return GuidToString(guid, false);
}

// Converts any value to display text without failing: an empty or null variant and one that has no
// string form each get a text in brackets, so the caller needs no error path.
std::wstring ValueText(const VARIANT& value)
{
    if (value.vt == VT_EMPTY || value.vt == VT_NULL) return L"(none)";
    CComVariant text;
    if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return L"(not shown)";
    return BstrText(text.bstrVal);
}

// A SAFEARRAY of item records, destroyed with its records.
struct RecordArray {
    RecordArray() = default;
    ~RecordArray()
    {
        if (array != nullptr) (void)SafeArrayDestroy(array);
    }
    // Two owners of one array would destroy it twice, so copying is barred.
    RecordArray(const RecordArray&) = delete;
    RecordArray& operator=(const RecordArray&) = delete;
    // Filled by MakeRecords for what is sent, or by the DTM through the address of this pointer
    // for what comes back; the destructor frees both kinds alike. Null means there is no array.
    SAFEARRAY* array = nullptr;
};

// A vector of records of the given type filled by fill(record, index).
template <class Record, class Fill>
HRESULT MakeRecords(const wchar_t* recordName, std::size_t count, Fill fill, RecordArray& made)
{
    // The record information tells the array how large a record is and how to clear its strings
    // and variants, so that destroying the array also frees what fill put into the records.
    CComPtr<IRecordInfo> info;
    HRESULT hr = GetItemRecordInfo(recordName, &info);
    if (FAILED(hr)) return hr;
    // The array goes into made at once, so the early returns below leave nothing to free: the
    // caller's RecordArray does it.
    made.array = SafeArrayCreateVectorEx(VT_RECORD, 0, static_cast<ULONG>(count), info);
    if (made.array == nullptr) return E_OUTOFMEMORY;
    Record* records = nullptr;
    hr = SafeArrayAccessData(made.array, reinterpret_cast<void**>(&records));
    if (FAILED(hr)) return hr;
    for (std::size_t i = 0; i < count; ++i) fill(records[i], i);
    return SafeArrayUnaccessData(made.array);
}

// The readings in the order of the names asked for (the DTM answers in the order of its commands).
void OrderAsAsked(std::vector<ItemReading>& readings, const std::vector<std::wstring>& names)
{
    // The place of a reading is the index of its name in names; a name that was not asked for gets
    // names.size() and goes last. Asked for A, B and answered B, X, A, the places are 1, 2, 0 and
    // the result is A, B, X. The stable sort keeps readings of equal place in the order they came.
    auto position = [&](const ItemReading& reading) {
        return std::find(names.begin(), names.end(), reading.name) - names.begin();
    };
    std::stable_sort(readings.begin(), readings.end(),
                     [&](const ItemReading& a, const ItemReading& b) { return position(a) < position(b); });
}

// The records of a result array, one callback each.
template <class Record, class Visit>
void ForEachRecord(SAFEARRAY* array, Visit visit)
{
    // A null array is an ordinary case here: a call may succeed and give no results, and then
    // nothing is visited.
    if (array == nullptr) return;
    LONG lower = 0;
    LONG upper = -1;
    if (FAILED(SafeArrayGetLBound(array, 1, &lower)) || FAILED(SafeArrayGetUBound(array, 1, &upper))) return;
    Record* records = nullptr;
    if (FAILED(SafeArrayAccessData(array, reinterpret_cast<void**>(&records)))) return;
    // The data pointer starts at the first record whatever the lower bound is, so the index counts
    // from zero: bounds 1 and 3 visit records 0, 1 and 2. The records stay the array's own, so a
    // visitor must copy what it wants to keep.
    for (LONG i = 0; i <= upper - lower; ++i) visit(records[i]);
    (void)SafeArrayUnaccessData(array);
}

}  // namespace

Session::Session(SessionOptions options, FrameConsole console) : m_options(std::move(options)), m_console(console) {}

// Covers a caller that left early, for instance after a failed Start. After an explicit Release
// the DTM pointer, the class cookies and the apartment flag are already cleared, so those steps
// are not done twice.
Session::~Session() { (void)Release(); }

// Needs a Start that got as far as making the frame object. It may still be used after Release,
// which keeps the frame.
const FrameState& Session::Frame() const { return m_frame->State(); }

// As for Frame, the channel must have been made by Start; its counts can still be read after
// Release.
const HartChannel::Counts& Session::ChannelCounts() const { return m_channel->GetCounts(); }

// The type of the value the device holds now decides how the text is read: as it is, as a
// floating-point number or as a whole number. Returns the error text, empty on success; a text
// that does not parse leaves the device unchanged.
std::string SetDeviceItem(DevSim::WrenSimulator& device, const std::wstring& item, const std::wstring& text)
{
    const std::optional<DevSim::Value> current = device.Get(item);
    if (!current) return "the simulated device has no item " + Narrow(item);
    wchar_t* end = nullptr;
    if (std::holds_alternative<std::wstring>(*current)) {
        device.Set(item, text);
    } else if (std::holds_alternative<double>(*current)) {
        // The number must use up the whole text: "12.5x" stops at the x and is refused. An empty
        // text has to be tested by itself, because it gives 0 with end already at the terminator.
        const double number = std::wcstod(text.c_str(), &end);
        if (text.empty() || *end != L'\0') return Narrow(item) + " takes a number";
        device.Set(item, number);
    } else {
        // Base 0 takes the prefixes of C: "26", "0x1A" and "032" all set 26, so a leading zero
        // means octal.
        const long long number = std::wcstoll(text.c_str(), &end, 0);
        if (text.empty() || *end != L'\0') return Narrow(item) + " takes a whole number";
        device.Set(item, static_cast<std::int64_t>(number));
    }
    return {};
}

// Reads "kind" or "command=kind", where the kind is a name or a response code. "3=busy" is a busy
// answer to command 3, "3=17" is response code 17 to command 3, and "busy" alone leaves
// fault.command empty, which stands for every command. On failure error is set and nothing is
// returned.
std::optional<DeviceFault> ParseDeviceFault(const std::string& text, int times, std::string& error)
{
    static const std::pair<const char*, DeviceFault::Kind> kKinds[] = {
        {"busy", DeviceFault::Kind::Busy},
        {"time-out", DeviceFault::Kind::TimeOut},
        {"silent", DeviceFault::Kind::Silent},
        {"delayed", DeviceFault::Kind::Delayed},
    };
    // Takes plain decimal digits from 0 to high. strtol would also accept leading blanks and a
    // sign, so the first character must be a digit; that is why no lower limit is tested. errno is
    // cleared first because strtol sets it on overflow but never resets it.
    auto number = [](const std::string& digits, long high) -> std::optional<int> {
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(digits.c_str(), &end, 10);
        if (digits.empty() || !std::isdigit(static_cast<unsigned char>(digits[0])) || *end != '\0' || errno != 0 ||
            value > high) {
            return std::nullopt;
        }
        return static_cast<int>(value);
    };
    DeviceFault fault;
    fault.times = times;
    std::string kind = text;
    // Only the first equals sign separates; a second one stays in the kind, which then matches no
    // name and is no number.
    if (const std::size_t equals = text.find('='); equals != std::string::npos) {
        const std::optional<int> command = number(text.substr(0, equals), 0xFFFF);
        if (!command) {
            error = "a fault names a command number from 0 to 65535: " + text;
            return std::nullopt;
        }
        fault.command = static_cast<std::uint16_t>(*command);
        kind = text.substr(equals + 1);
    }
    const auto named =
        std::find_if(std::begin(kKinds), std::end(kKinds), [&](const auto& entry) { return kind == entry.first; });
    if (named != std::end(kKinds)) {
        fault.kind = named->second;
        return fault;
    }
    // Tried after the names. "128" fails inside number because it is above 0x7F, while "0" parses
    // and has to be turned away here.
    const std::optional<int> code = number(kind, 0x7F);
    if (!code || *code == 0) {
        error = "a fault is busy, time-out, silent, delayed or a response code from 1 to 127: " + text;
        return std::nullopt;
    }
    fault.kind = DeviceFault::Kind::ResponseCode;
    fault.code = *code;
    return fault;
}

void InjectDeviceFault(DevSim::WrenSimulator& device, const DeviceFault& fault)
{
    // Every kind of fault shares the repeat count and the optional command; the cases below only
    // choose what is injected.
    const auto hit = [&](const DevSim::Fault& what) { device.Inject(what, fault.times, fault.command); };
    switch (fault.kind) {
    case DeviceFault::Kind::Busy: hit(DevSim::Fault::Busy()); break;
    case DeviceFault::Kind::Delayed:
        // "all": the delayed response never ends, so the DTM's own limit ends the exchange.
        hit(DevSim::Fault::DelayedResponse(
            fault.times == DevSim::WrenSimulator::kEveryTime ? DevSim::WrenSimulator::kEveryTime : 2));
        break;
    case DeviceFault::Kind::TimeOut: hit(DevSim::Fault::TimeOut()); break;
    case DeviceFault::Kind::Silent: hit(DevSim::Fault::NoAnswer()); break;
    case DeviceFault::Kind::ResponseCode:
        hit(DevSim::Fault::HartResponseCode(static_cast<std::uint8_t>(fault.code)));
        break;
    }
}

// Prints even in quiet mode and returns false in every case, so a caller can report and leave in
// one statement. Methods that return an optional or a Transfer use the comma form, "return
// Fail(...), std::nullopt", which drops the false.
bool Session::Fail(const std::string& text)
{
    std::fprintf(m_console.err, "wren-frame: %s\n", text.c_str());
    std::fflush(m_console.err);
    return false;
}

// A DTM call can turn a request down in two ways: by its HRESULT, or by a success code with a
// false result. Both end the step here with their own message. Calls that have no such result pass
// VARIANT_TRUE.
bool Session::Step(const char* name, HRESULT hr, VARIANT_BOOL result)
{
    if (FAILED(hr)) return Fail(std::string(name) + " failed: " + HResultName(hr));
    if (result == VARIANT_FALSE) return Fail(std::string(name) + " was refused by the DTM");
    if (!m_console.quiet) std::fprintf(m_console.out, "%s: done\n", name);
    return true;
}

// Runs this thread's message loop until done() holds, and returns false if the limit passes first.
// A single-threaded apartment receives calls from other threads as messages, so sleeping here
// instead would hold up the very answers being waited for. done() runs on this thread, between
// messages.
bool Session::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    bool shortened = false;
    for (;;) {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Tested after the queue is empty and before the time, so even a limit of zero handles
        // what is queued, and a condition met at the last moment still counts as met.
        if (done()) return true;
        const auto now = std::chrono::steady_clock::now();
        // An interrupted run waits a little for what it asked to end, then goes on to its end.
        if (Interrupted() && !shortened) {
            end = std::min(end, now + kInterruptedWaitLimit);
            shortened = true;
        }
        if (now >= end) return false;
        // Wakes for a message or after 20 ms, whichever comes first, because done() may depend on
        // something that posts no message to this thread.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

void Session::PumpUntilChannelIdle()
{
    // The DTM's own reads start from its worker, which may be slow to come under load: quiet counts
    // once a transaction went through, and only a long quiet without any ends the wait otherwise
    // (a DTM that checks nothing). A quiet channel is not yet rest: on a loaded machine the worker
    // may still be reading the last answer or starting the next request, or be about to hand the
    // result to a page, long after the channel fell silent. Rest is also every other thread asleep,
    // at two checks in a row (an idle worker's poll wakes it for a moment).
    // The spans are measured on the platform clock, as the DTM's pauses are (fast in a test run,
    // WREN_CLOCK_SPEED), so that a wait ends at the same point of an exchange at any speed; the
    // limit holds in real time as well.
    const std::size_t transactionsBefore = m_channel->GetCounts().transactions;
    const auto start = wren::Clock::Now();
    auto quietSince = start;
    // Starting from 0 makes the first check see any earlier request as a change, which merely
    // starts the quiet span at that check.
    std::size_t seen = 0;
    int asleepChecks = 0;
    (void)PumpUntil(
        [&] {
            const HartChannel::Counts& counts = m_channel->GetCounts();
            const std::size_t requests = counts.connects + counts.disconnects + counts.transactions;
            const auto now = wren::Clock::Now();
            if (now - start >= kConnectLimit) return true;
            // An answer that is still due restarts the quiet span at every check, so a slow device
            // is never mistaken for a quiet channel.
            if (requests != seen || m_channel->AnswersDue() != 0) {
                seen = requests;
                quietSince = now;
            }
            const bool exchanged = counts.transactions > transactionsBefore;
            // With the last change seen at 1.0 s, the threads are looked at from 1.4 s on if a
            // transaction went through during this wait, and from 6.0 s on if none did.
            if (now - quietSince < (exchanged ? kIdleTime : kIdleWithoutExchange)) return false;
            asleepChecks = OtherThreadsAsleep() ? asleepChecks + 1 : 0;
            return asleepChecks >= 2;
        },
        kConnectLimit);
}

// Gives the folder with a slash at its end, so callers append file names directly. Empty means
// that the key or the value cannot be read or holds nothing, which Start reports as a DTM that is
// not registered. Start calls this after UseDataFolder, so that a folder chosen for the run is the
// one found.
std::wstring Session::DataFolder() const
{
    CRegKey settings;
    wchar_t folder[4096] = {};
    ULONG length = 4096;
    if (settings.Open(HKEY_LOCAL_MACHINE, kDtmSettingsPath, KEY_READ) == ERROR_SUCCESS &&
        settings.QueryStringValue(L"AppData", folder, &length) == ERROR_SUCCESS && folder[0] != L'\0') {
        std::wstring text(folder);
        if (text.back() != L'/') text += L'/';
        return text;
    }
    return {};
}

namespace {

// This program links its own copy of the framework library (the channel components, the value
// formats), whose scope traces reach the DTM's log: they follow the DTM's EnableFunctionLog
// setting, on only for the value 1.
void FollowFunctionLogSetting()
{
    // All three conditions are needed for on, so a key or value that cannot be read switches the
    // log off explicitly instead of leaving it as it was.
    CRegKey settings;
    wchar_t text[64] = {};
    ULONG length = 64;
    const bool on = settings.Open(HKEY_LOCAL_MACHINE, kDtmSettingsPath, KEY_READ) == ERROR_SUCCESS &&
                    settings.QueryStringValue(L"EnableFunctionLog", text, &length) == ERROR_SUCCESS &&
                    wren::ParseDecimalInt(text) == 1;
    DtmLib::SetFunctionLogEnabled(on);
}

}  // namespace

// Points the DTM at another data folder for this run. All checks come before the value is set, so
// a refused folder leaves the setting as it was.
bool Session::UseDataFolder(const std::string& folder)
{
    // The DTM takes its folder as text: a name that is no UTF-8 would reach it as another name.
    if (!utf8::IsValid(folder)) return Fail(NotUtf8Refusal("the data folder", folder));
    // With an error code the file system calls do not throw; a folder that cannot be reached is
    // reported as holding no configuration file.
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::path(folder) / "DtmConfiguration.xml", error)) {
        return Fail("the data folder " + folder + " holds no DtmConfiguration.xml");
    }
    CRegKey settings;
    if (settings.Open(HKEY_LOCAL_MACHINE, kDtmSettingsPath, KEY_READ) != ERROR_SUCCESS) {
        return Fail("the DTM is not registered (run wren-frame register first)");
    }
    // The DTM gets only this text, so a relative name is resolved here against the current
    // directory. If that yields no text, the name goes in as it was given.
    std::wstring text = WidePath(std::filesystem::absolute(folder, error));
    if (text.empty()) text = utf8::ToWide(folder);
    if (text.back() != L'/') text += L'/';
    // The DTM of this process reads it; the registry file, and every other process, keep theirs.
    if (SetProcessRegistryString(HKEY_LOCAL_MACHINE, kDtmSettingsPath, L"AppData", text) != ERROR_SUCCESS) {
        return Fail("cannot point the DTM at the data folder " + folder);
    }
    // Set only once the value is in place, so RestoreDataFolder clears nothing that this session
    // did not set.
    m_dataFolderOfRun = true;
    return true;
}

// Does nothing unless UseDataFolder succeeded, and clears its flag, so it may be called again
// without effect.
void Session::RestoreDataFolder()
{
    if (!m_dataFolderOfRun) return;
    ClearProcessRegistryValue(HKEY_LOCAL_MACHINE, kDtmSettingsPath, L"AppData");
    m_dataFolderOfRun = false;
}

// Registers a class factory for every channel component with COM in this process. The module is
// static: it is made on the first call, shared by later sessions and kept until the process ends,
// so the factories outlast any one session.
bool Session::ServeChannelComponents()
{
    // The channel components are the frame's: served from this process under their ProgIDs.
    static ComModule module(L"wren-frame", HartLib::ChannelComponentClasses());
    for (const ComClassEntry& entry : HartLib::ChannelComponentClasses()) {
        CComPtr<IUnknown> factory;
        DWORD cookie = 0;
        HRESULT hr = module.GetClassObject(*entry.clsid, IID_IUnknown, reinterpret_cast<void**>(&factory));
        if (SUCCEEDED(hr))
            hr = CoRegisterClassObject(*entry.clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
        if (FAILED(hr)) return Fail("cannot serve " + Narrow(entry.progId) + ": " + HResultName(hr));
        // Kept class by class, so that if a later one fails, Release still revokes those
        // registered before it.
        m_classCookies.push_back(cookie);
        CLSID known{};
        // The DTM can find a component by name only if its ProgID leads to a class. The first
        // ProgID that does not resolve has the entries of all components written, not just its
        // own.
        if (FAILED(CLSIDFromProgID(entry.progId, &known))) (void)RegisterChannelComponentProgIds(true);
    }
    return true;
}

// The order matters: the apartment comes before any COM call, the data folder before the files
// read from it, and the channel components before the DTM that may ask for them. A failure returns
// at once and leaves what was made so far to Release, which the destructor also calls.
bool Session::Start()
{
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return Fail("cannot enter an apartment");
    // Set after any success, S_FALSE for an apartment entered already included, because each
    // successful CoInitializeEx needs its own CoUninitialize.
    m_apartment = true;
    FollowFunctionLogSetting();
    if (!ServeChannelComponents()) return false;
    // A session starts even when the method host cannot be served; its cookie is kept only if
    // there is something to revoke.
    if (DWORD cookie = 0; SUCCEEDED(ServeMethodHost(&cookie))) m_classCookies.push_back(cookie);
    if (m_options.dataFolder && !UseDataFolder(*m_options.dataFolder)) return false;

    const std::wstring data = DataFolder();
    if (data.empty()) return Fail("the DTM is not registered (run wren-frame register first)");

    // The simulated device.
    m_device = std::make_shared<DevSim::WrenSimulator>();
    const HRESULT loaded = m_device->LoadCommands(data + L"HartConfiguration.xml");
    if (FAILED(loaded)) return Fail("the simulated device cannot read " + Narrow(data) + "HartConfiguration.xml");
    for (const auto& [item, text] : m_options.deviceValues) {
        const std::string error = SetDeviceItem(*m_device, item, text);
        if (!error.empty()) return Fail(error);
    }
    // A sensor type set from outside comes with its limits, unless they are set as well.
    const auto set = [this](const wchar_t* item) {
        // Asks whether the options name the item at all, not whether its value changed: an item
        // set to the value it already had counts as set.
        return std::any_of(m_options.deviceValues.begin(), m_options.deviceValues.end(),
                           [item](const auto& value) { return value.first == item; });
    };
    // One limit given from outside stops the fitting altogether: with sensor_1_type and
    // sensor1_minimum_span set, FitSensorLimits is not called and the other three keep the values
    // they had.
    if (set(L"sensor_1_type") && !(set(L"sensor1_upper_sensor_limit") || set(L"sensor1_lower_sensor_limit") ||
                                   set(L"sensor1_minimum_span") || set(L"sensor1_limits_units")))
        m_device->FitSensorLimits();
    // Comes after the option values, so it overrides a manufacturer_id given among them.
    if (m_options.wrongDevice) m_device->Set(L"manufacturer_id", kOtherManufacturer);
    // Faults of every command come first, so that "--busy 2" meets the first two requests whatever
    // their command.
    std::vector<DeviceFault> faults = m_options.faults;
    // The stable form keeps the given order inside both groups: "3=busy", "silent", "48=busy",
    // "time-out" are injected as "silent", "time-out", "3=busy", "48=busy".
    std::stable_partition(faults.begin(), faults.end(), [](const DeviceFault& fault) { return !fault.command; });
    for (const DeviceFault& fault : faults) InjectDeviceFault(*m_device, fault);

    m_frame = MakeComObject<ReferenceFrame>();
    m_channel = MakeComObject<HartChannel>();
    if (!m_frame || !m_channel) return Fail("out of memory");
    m_frame->SetConsole(m_console);
    m_frame->SetDialogAnswers(m_options.answers);
    m_frame->SetSchemaPath(data + L"schemas/");
    if (!m_channel->Open(std::make_shared<DevSim::DeviceChannel>(m_device), m_options.channelTimeOutMilliseconds)) {
        return Fail("cannot open the HART channel");
    }
    // The mask has to be loaded before the observer is set. If the secret items cannot be read,
    // the start fails rather than trace documents that would show them.
    if (m_options.traceChannel) {
        std::FILE* trace = m_console.err;
        auto mask = std::make_shared<SecretTraceMask>();
        if (!mask->Load(data)) return Fail("cannot read the secret items of " + Narrow(data) + " for the trace");
        // The observer is called long after this block has ended, so it captures the stream and
        // the mask by value; the shared pointer keeps the mask alive as long as the observer
        // exists.
        m_channel->SetObserver([trace, mask](HartChannel::RequestKind, bool answer, const std::wstring& document) {
            std::fprintf(trace, "channel %s %s\n", answer ? "<-" : "->", Narrow(mask->Mask(document)).c_str());
        });
    }

    // Create.
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(m_options.progId.c_str(), &clsid);
    if (FAILED(hr)) return Fail("unknown ProgID " + Narrow(m_options.progId) + " (run wren-frame register first)");
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDtm, reinterpret_cast<void**>(&m_dtm));
    if (FAILED(hr)) return Fail("cannot create " + Narrow(m_options.progId) + ": " + HResultName(hr));
    if (!m_console.quiet) std::fprintf(m_console.out, "create %s: done\n", Narrow(m_options.progId).c_str());

    // A new instance, or the persisted one.
    CComQIPtr<IPersistStreamInit> persist(m_dtm.p);
    if (!persist) return Fail("the DTM cannot be persisted through a stream");
    if (m_options.loadFile) {
        // Read as the DTM asks for it: a file whose first field is wrong is refused once that field
        // is read.
        CComPtr<IStream> stream;
        std::string refusal;
        if (FAILED(OpenOptionFile("--load", *m_options.loadFile, kMaxSessionFileBytes, &stream, refusal))) {
            return Fail("cannot read the session file: " + refusal);
        }
        (void)SetErrorInfo(0, nullptr);
        // The thread's error object is cleared just before this call, so a description found after
        // a failure cannot stem from an earlier one.
        hr = persist->Load(stream);
        if (FAILED(hr)) {
            // The DTM says what was wrong with the file through the thread's error object.
            const std::string reason = TakeErrorDescription();
            return Fail("load failed: " + HResultName(hr) + (reason.empty() ? "" : ": " + reason));
        }
        if (const std::optional<std::string> rest = UnreadRest(stream)) return Fail("load failed: " + *rest);
        if (!Step("load", hr, VARIANT_TRUE)) return false;
    } else if (!Step("InitNew", persist->InitNew(), VARIANT_TRUE)) {
        return false;
    }

    // Each call below starts from a false result, so a DTM that returns success without setting it
    // counts as refusing, not as repeating its last answer.
    VARIANT_BOOL result = VARIANT_FALSE;
    // Set before the call and not after its success: once Environment has been called, Release
    // waits for the DTM's word that it is ready.
    m_environmentGiven = true;
    hr = m_dtm->Environment(CComBSTR(m_options.systemTag.c_str()), static_cast<IFdtContainer*>(m_frame.p), &result);
    if (!Step("Environment", hr, result)) return false;
    // A loaded instance brings its state from the file, so only a new one is told its device type.
    // Either way Environment comes first and Config last.
    if (!m_options.loadFile) {
        result = VARIANT_FALSE;
        hr = m_dtm->InitNew(CComBSTR(DeviceTypesDocument().c_str()), &result);
        if (!Step("IDtm::InitNew", hr, result)) return false;
    }
    result = VARIANT_FALSE;
    hr = m_dtm->Config(CComBSTR(UserInformationDocument(m_options.userLevel).c_str()), &result);
    return Step("Config", hr, result);
}

// Needs a successful Start. It hands over the channel, waits for the connect answer, lets the
// DTM's own reads come to rest and only then judges the device. A false return may leave the
// communication set; Release then takes it back.
bool Session::Connect()
{
    if (!m_dtm) return Fail("no DTM");
    VARIANT_BOOL result = VARIANT_FALSE;
    const HRESULT hr = m_dtm->SetCommunication(m_channel, &result);
    if (!Step("SetCommunication", hr, result)) return false;
    // From here on Release goes through Disconnect first. A refused SetCommunication returns
    // above, and there is then nothing to take back.
    m_communicationSet = true;
    // The connect response, then the DTM's reads of the device's identity.
    if (!PumpUntil([&] { return m_channel->GetCounts().connects > 0 && m_channel->Outstanding() == 0; },
                   kConnectLimit)) {
        return Fail(Interrupted() ? "the run was interrupted before the channel answered the connect request"
                                  : "the channel never answered the connect request");
    }
    PumpUntilChannelIdle();
    // A read waits for the DTM's check of the device (it may still be resending) and is refused
    // unless the device passed it; the identity it reads is kept from the check.
    const bool online = m_frame->State().online.value_or(false);
    const auto identity = online ? ReadItems({kIdentityItem}, true) : std::nullopt;
    // A read that returned is not enough: its only item must also carry a good status of its own.
    const bool identified = identity && !identity->empty() && identity->front().ok();
    // The connection status is asked for before the general failure below, so that a device of
    // another kind gets its own message and leaves m_invalidDevice set.
    CComQIPtr<IGenericDtm> generic(m_dtm.p);
    CComVariant status;
    VARIANT_BOOL found = VARIANT_FALSE;
    if (generic && SUCCEEDED(generic->GetApplicationData(CComBSTR(L"PARAM_GET_CONNECTION_STATUS"), &status, &found)) &&
        SUCCEEDED(VariantChangeType(&status, &status, 0, VT_I4)) && status.lVal == kInvalidDeviceStatus) {
        m_invalidDevice = true;
        return Fail("the connected device is invalid: it is not the device this DTM serves");
    }
    if (!m_frame->State().online.value_or(false) || !identified) return Fail("cannot connect to the device");
    if (!m_console.quiet) std::fprintf(m_console.out, "connect: done\n");
    return true;
}

// Sends one record per name and turns the answer into at least one reading per name, in the order
// asked for. online chooses between a read from the device and the DTM's offline values. Nothing
// is returned only when the call as a whole fails; the failure of a single item is in its
// reading's status.
std::optional<std::vector<ItemReading>> Session::ReadItems(const std::vector<std::wstring>& names, bool online)
{
    CComQIPtr<IGenericDtm> generic(m_dtm.p);
    if (!generic) return Fail("the DTM offers no item access"), std::nullopt;
    RecordArray items;
    HRESULT hr = MakeRecords<DataItem>(
        kDataItemRecordName, names.size(),
        [&](DataItem& item, std::size_t i) { item.name = SysAllocString(names[i].c_str()); }, items);
    if (FAILED(hr)) return Fail("cannot make the item list: " + HResultName(hr)), std::nullopt;
    RecordArray results;
    ULONG status = 0;
    hr = online ? generic->ReadSync(items.array, &results.array, &status)
                : generic->ReadOffLineItems(items.array, &results.array);
    if (FAILED(hr))
        return Fail(std::string(online ? "the read" : "the offline read") + " failed: " + HResultName(hr)),
               std::nullopt;
    // A read that failed in part (S_FALSE) still gives the items it read, each with its status;
    // an item without a result has the read's status.
    std::vector<ItemReading> readings;
    // The result records are freed with their array when this method returns, so names and values
    // are copied out as text here, both plain and in display form.
    ForEachRecord<DataItemValueResult>(results.array, [&](const DataItemValueResult& result) {
        const std::wstring name = BstrText(result.name);
        readings.push_back(
            {name, ValueText(result.value), static_cast<long>(result.status), Shown(name, result.value), {}});
    });
    for (const std::wstring& name : names) {
        const bool answered = std::any_of(readings.begin(), readings.end(),
                                          [&](const ItemReading& reading) { return reading.name == name; });
        // Asked for A and B, with only A answered: after S_FALSE, B is added with the read's
        // status; after S_OK that status would tell of no failure, so B gets E_FAIL.
        if (!answered) {
            readings.push_back({name,
                                std::wstring(),
                                static_cast<long>(hr == S_OK ? E_FAIL : static_cast<LONG>(status)),
                                std::wstring(),
                                {}});
        }
    }
    // The unanswered names were appended at the end, so the sort has to come after they are added.
    OrderAsAsked(readings, names);
    return readings;
}

std::optional<std::vector<ItemReading>> Session::Read(const std::vector<std::wstring>& names)
{
    return ReadItems(names, true);
}

// Adds the reason when a read met a response code without a meaning of its own. It finds the
// command that reads the item, asks the simulated device which code it last gave to that command,
// and returns a text only if the code is not 0 and the command has no name for it. Empty also
// covers a configuration that cannot be loaded.
std::wstring Session::UndefinedAnswer(const std::wstring& item)
{
    if (!m_device) return {};
    // Loaded on the first call and kept. The member is set only after loading succeeded, so a
    // failed load is tried again at the next call.
    if (!m_hartCommands) {
        auto commands = std::make_unique<HartLib::HartConfiguration>();
        commands->RegisterElementClasses();
        if (FAILED(commands->LoadConfiguration(DataFolder() + L"HartConfiguration.xml"))) return {};
        commands->Initialize();
        m_hartCommands = std::move(commands);
    }
    const HartLib::HartCommandDefinition* command = m_hartCommands->GetReadCommandDefinition(item);
    if (command == nullptr) return {};
    const std::optional<std::uint8_t> code = m_device->LastResponseCode(command->GetCommandNumber());
    if (!code || *code == 0 || !HartLib::ResponseNameOf(command, *code).empty()) return {};
    return L"command " + std::to_wstring(command->GetCommandNumber()) + L" (" + command->GetName() +
           L") answered response code " + std::to_wstring(*code) + L", which the command does not define";
}

std::wstring Session::AnswerText(std::uint32_t status)
{
    CComQIPtr<IGenericDtm> generic(m_dtm.p);
    return HartLib::ResponseTextOfStatus(status, generic);
}

// Goes through all values even after a refusal, so that one run reports each value that needs
// correcting. Nothing is sent to the device for writing here.
bool Session::ValuesAreValid(const std::vector<std::pair<std::wstring, std::wstring>>& values)
{
    CComQIPtr<IGenericDtm> generic(m_dtm.p);
    if (!generic) return Fail("the DTM offers no item access");
    bool valid = true;
    for (const auto& [name, text] : values) {
        CComBSTR refusal;
        // Starts as accepted, unlike the results in Start: a DTM that answers with success and
        // leaves the flag alone does not refuse the value.
        VARIANT_BOOL accepted = VARIANT_TRUE;
        const HRESULT hr = generic->Validate(CComBSTR(name.c_str()), CComVariant(text.c_str()), &refusal, &accepted);
        if (FAILED(hr)) {
            // As on a page: a value that cannot be checked is not refused; the device has the last word.
            std::fprintf(m_console.err, "wren-frame: %s could not be checked: %s\n", Narrow(name).c_str(),
                         HResultName(hr).c_str());
            continue;
        }
        if (accepted != VARIANT_FALSE) continue;
        // Fail gives false, and no later value sets it back to true.
        valid = Fail("cannot write " + Narrow(name) + ": " +
                     (refusal.Length() != 0 ? Narrow(BstrText(refusal)) : std::string("the value is not valid")));
    }
    return valid;
}

// All or nothing before sending: one refused value stops the whole write. After that the values go
// out in a single WriteSync call, and the items may fare differently; true means that none failed,
// though some may have been written with a warning.
bool Session::Write(const std::vector<std::pair<std::wstring, std::wstring>>& values)
{
    CComQIPtr<IGenericDtm> generic(m_dtm.p);
    if (!generic) return Fail("the DTM offers no item access");
    if (!ValuesAreValid(values)) return Fail("nothing was written");
    RecordArray items;
    HRESULT hr = MakeRecords<DataItemValue>(
        kDataItemValueRecordName, values.size(),
        [&](DataItemValue& item, std::size_t i) {
            // The strings belong to the record and are freed when RecordArray destroys the array;
            // freeing them here as well would free them twice.
            item.name = SysAllocString(values[i].first.c_str());
            VariantInit(&item.value);
            // Each value travels as text whatever the item's type, the same form in which
            // ValuesAreValid had it checked.
            item.value.vt = VT_BSTR;
            item.value.bstrVal = SysAllocString(values[i].second.c_str());
        },
        items);
    if (FAILED(hr)) return Fail("cannot make the value list: " + HResultName(hr));
    RecordArray results;
    ULONG status = 0;
    hr = generic->WriteSync(items.array, &results.array, &status);
    if (FAILED(hr)) return Fail("the write failed: " + HResultName(hr));
    // The status arrives unsigned. Read as a signed number, its top bit marks a failure:
    // 0x80004005 is negative, while 0 and warning codes without that bit are not.
    bool allWritten = static_cast<LONG>(status) >= 0;
    ForEachRecord<DataItemResult>(results.array, [&](const DataItemResult& result) {
        const std::string said = result.message != nullptr && SysStringLen(result.message) != 0
                                     ? Narrow(BstrText(result.message))
                                     : std::string();
        // The order of the cases matters: failure by sign first, then the warning bit, and last a
        // plain success that has something to say. A plain success without a message prints
        // nothing.
        if (result.status < 0) {
            allWritten = false;
            Fail("cannot write " + Narrow(BstrText(result.name)) + (said.empty() ? std::string() : ": " + said));
        } else if ((static_cast<std::uint32_t>(result.status) & DtmLib::StatusCode::kWarningBit) != 0) {
            // Written, with the device's warning (the value it kept may differ from the one sent).
            std::string text = said;
            // The DTM's own message is preferred; without one the status is turned into text, and
            // if that gives nothing either, the line just says "warning" next to the code.
            if (text.empty()) {
                text = Narrow(AnswerText(static_cast<std::uint32_t>(result.status)));
            }
            std::fprintf(m_console.err, "wren-frame: %s: written with a warning: %s (status 0x%08lX)\n",
                         Narrow(BstrText(result.name)).c_str(), text.empty() ? "warning" : text.c_str(),
                         static_cast<unsigned long>(static_cast<std::uint32_t>(result.status)));
        } else if (!said.empty()) {
            // Written, with what the DTM did to carry it (range values converted into new units).
            std::fprintf(m_console.err, "wren-frame: %s: written: %s\n", Narrow(BstrText(result.name)).c_str(),
                         said.c_str());
        }
    });
    if (!allWritten) return Fail("the write failed");
    return true;
}

// Answers E_NOTIMPL when the DTM has no online parameter interface. RequestTransfer takes that
// code to mean that transfers are not available, also when the DTM returns it itself;
// StartTransfer reports it as a failure.
HRESULT Session::SendTransferRequest(bool upload, const std::wstring& invokeId, VARIANT_BOOL* taken)
{
    *taken = VARIANT_FALSE;
    CComQIPtr<IDtmOnlineParameter> online(m_dtm.p);
    if (!online) return E_NOTIMPL;
    const CComBSTR id(invokeId.c_str());
    return upload ? online->UploadRequest(id, CComBSTR(L""), taken) : online->DownloadRequest(id, CComBSTR(L""), taken);
}

// Only starts the transfer and returns its invoke id without waiting. The caller can look for the
// end under this id in the frame's state, or pass the id to CancelTransfer.
std::optional<std::wstring> Session::StartTransfer(bool upload)
{
    const char* what = upload ? "upload" : "download";
    const std::wstring invokeId = NewInvokeId();
    VARIANT_BOOL result = VARIANT_FALSE;
    const HRESULT hr = SendTransferRequest(upload, invokeId, &result);
    if (FAILED(hr)) return Fail(std::string(what) + " failed: " + HResultName(hr)), std::nullopt;
    if (result == VARIANT_FALSE) return Fail(std::string("the DTM refused the ") + what), std::nullopt;
    return invokeId;
}

// True means the DTM accepted the cancellation, not that the transfer has ended; RequestTransfer
// therefore goes on pumping for the end afterwards.
bool Session::CancelTransfer(const std::wstring& invokeId)
{
    CComQIPtr<IDtmOnlineParameter> online(m_dtm.p);
    VARIANT_BOOL result = VARIANT_FALSE;
    if (!online || FAILED(online->CancelAction(CComBSTR(invokeId.c_str()), &result))) return false;
    return result != VARIANT_FALSE;
}

// Starts a transfer and pumps until the frame has recorded its end. Three outcomes are kept apart:
// a DTM that cannot transfer, which prints nothing, a transfer that failed, and one that is done.
Session::Transfer Session::RequestTransfer(bool upload)
{
    const char* what = upload ? "upload" : "download";
    const std::wstring invokeId = NewInvokeId();
    VARIANT_BOOL result = VARIANT_FALSE;
    const HRESULT hr = SendTransferRequest(upload, invokeId, &result);
    // Has to come before the general test, since E_NOTIMPL is a failure code as well.
    if (hr == E_NOTIMPL) return Transfer::NotAvailable;
    if (FAILED(hr)) return Fail(std::string(what) + " failed: " + HResultName(hr)), Transfer::Failed;
    if (result == VARIANT_FALSE) return Fail(std::string("the DTM refused the ") + what), Transfer::Failed;
    // Must be a reference: the entry is added to the frame's state while PumpUntil runs, and a
    // copy made here would never show it.
    const auto& finished = upload ? m_frame->State().uploadsFinished : m_frame->State().downloadsFinished;
    if (!PumpUntil([&] { return finished.count(invokeId) != 0; }, kTransferLimit)) {
        // Cancelled, and given the wind-down's wait to end: a DTM still transferring refuses to let
        // the device and itself go.
        if (CancelTransfer(invokeId)) (void)PumpUntil([&] { return finished.count(invokeId) != 0; }, kReleaseLimit);
        return Fail(std::string(what) +
                    (Interrupted() ? " had not finished when the run was interrupted" : " never finished")),
               Transfer::Failed;
    }
    // An entry under the id says that the transfer ended; its value says whether it succeeded.
    if (!finished.at(invokeId)) return Fail(std::string(what) + " failed"), Transfer::Failed;
    if (!m_console.quiet) std::fprintf(m_console.out, "%s: done\n", what);
    return Transfer::Done;
}

Session::Transfer Session::Upload() { return RequestTransfer(true); }

Session::Transfer Session::Download() { return RequestTransfer(false); }

std::optional<std::vector<ItemReading>> Session::ReadOffline(const std::vector<std::wstring>& names)
{
    return ReadItems(names, false);
}

// --- Single-device access -------------------------------------------------------------------

namespace {

// XPath cannot name elements of a default namespace without a prefix. The queries therefore write
// l:DtmItem for what the documents write as plain DtmItem; both mean the same namespace.
constexpr wchar_t kItemListNamespaces[] =
    L"xmlns:l='x-schema:DTMItemListSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'";
// Opens a request whose root has the item list namespace as its default. SingleDeviceRead and
// SingleDeviceWrite add their list and the closing tag.
constexpr wchar_t kItemListHead[] =
    L"<FDT xmlns=\"x-schema:DTMItemListSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">";

// The elements an XPath selects in a single-device document; nothing when it does not load.
std::optional<std::vector<CComPtr<IXMLDOMElement>>> SelectItemElements(const std::wstring& xml, const wchar_t* xpath)
{
    CComPtr<IXMLDOMDocument2> document;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    if (FAILED(CreateXmlDocument(&document)) || document->loadXML(CComBSTR(xml.c_str()), &loaded) != S_OK ||
        loaded != VARIANT_TRUE) {
        return std::nullopt;
    }
    (void)document->setProperty(CComBSTR(L"SelectionNamespaces"), CComVariant(kItemListNamespaces));
    return SelectElements(document, xpath);
}

// Gives empty text for a node that is no element, for an absent attribute and for a value that is
// not text, so a caller cannot tell absent from empty. getAttribute answers S_FALSE for an absent
// attribute, hence the comparison with S_OK.
std::wstring AttributeText(IXMLDOMNode* node, const wchar_t* name)
{
    CComQIPtr<IXMLDOMElement> element(node);
    CComVariant value;
    if (!element || element->getAttribute(CComBSTR(name), &value) != S_OK || value.vt != VT_BSTR) return {};
    return BstrText(value.bstrVal);
}

// Takes the attribute from the first node that matches below the element. No match is S_FALSE and
// gives empty text, so callers can try one form after another.
std::wstring ChildAttribute(IXMLDOMElement* element, const wchar_t* xpath, const wchar_t* name)
{
    CComPtr<IXMLDOMNode> child;
    if (element->selectSingleNode(CComBSTR(xpath), &child) != S_OK) return {};
    return AttributeText(child, name);
}

// Decides the form in which a value is written: a listed type goes into NumberData with the
// attribute "number", any other into StringData with "string". SingleDeviceWrite asks it twice per
// item, and the element and the attribute fit together only because both answers are the same.
bool IsNumberType(const std::wstring& dataType)
{
    for (const wchar_t* number : {L"byte", L"int", L"float", L"double", L"bitString", L"unsigned"}) {
        if (dataType == number) return true;
    }
    return false;
}

}  // namespace

// The common path of the single-device requests. send makes only the call itself, with the id it
// is given; the answer comes later and is taken from the frame's state under that id. what names
// the request in the error texts.
std::optional<std::wstring> Session::SingleDeviceRequest(
    const char* what, const std::function<HRESULT(IDtmSingleDeviceDataAccess*, BSTR)>& send)
{
    CComQIPtr<IDtmSingleDeviceDataAccess> access(m_dtm.p);
    if (!access) return Fail("the DTM offers no single-device access"), std::nullopt;
    const std::wstring invokeId = NewInvokeId();
    CComBSTR id(invokeId.c_str());
    const HRESULT hr = send(access, id);
    if (FAILED(hr)) return Fail(std::string(what) + " failed: " + HResultName(hr)), std::nullopt;
    // A reference again, since the answer is put into this map while the wait below pumps
    // messages.
    const auto& answers = m_frame->State().singleDeviceResponses;
    if (!PumpUntil([&] { return answers.count(invokeId) != 0; }, kTransferLimit)) {
        return Fail(std::string(what) + " was never answered"), std::nullopt;
    }
    return answers.at(invokeId);
}

std::optional<std::vector<SingleDeviceItem>> Session::SingleDeviceItems()
{
    const std::optional<std::wstring> answer =
        SingleDeviceRequest("the item list request",
                            [](IDtmSingleDeviceDataAccess* access, BSTR id) { return access->ItemListRequest(id); });
    if (!answer) return std::nullopt;
    const auto elements = SelectItemElements(*answer, L"/l:FDT/l:DtmItemInfoList/l:DtmItemInfo");
    if (!elements) return Fail("the DTM's item list cannot be read"), std::nullopt;
    std::vector<SingleDeviceItem> items;
    for (const CComPtr<IXMLDOMElement>& element : *elements) {
        items.push_back({static_cast<int>(std::wcstol(AttributeText(element, L"fdt:id").c_str(), nullptr, 10)),
                         AttributeText(element, L"fdt:name"), AttributeText(element, L"fdt:dataType"),
                         AttributeText(element, L"label")});
    }
    return items;
}

// Gives exactly one item per name, in the order of the names and with repeated names repeated;
// SingleDeviceWrite relies on this to pair items with values by index. A single unknown name fails
// the whole request.
std::optional<std::vector<SingleDeviceItem>> Session::SingleDeviceItemsNamed(const std::vector<std::wstring>& names)
{
    const auto items = SingleDeviceItems();
    if (!items) return std::nullopt;
    std::vector<SingleDeviceItem> named;
    for (const std::wstring& name : names) {
        const auto found =
            std::find_if(items->begin(), items->end(), [&](const SingleDeviceItem& item) { return item.name == name; });
        if (found == items->end()) return Fail("the DTM offers no item " + Narrow(name)), std::nullopt;
        named.push_back(*found);
    }
    return named;
}

namespace {

// The values of a single-device answer by item id: the value's text and whether its quality is good.
std::optional<std::vector<ItemReading>> ReadingsOf(const std::wstring& answer,
                                                   const std::vector<SingleDeviceItem>& items)
{
    const auto elements = SelectItemElements(answer, L"/l:FDT/l:DtmItemList/l:DtmItem");
    if (!elements) return std::nullopt;
    std::vector<ItemReading> readings;
    // Goes by the items asked for and not by the elements answered, so the result has one reading
    // per item in the same order, whatever order the DTM answered in.
    for (const SingleDeviceItem& item : items) {
        // Starts out as a failure, which stands if no element of the answer carries the item's id.
        ItemReading reading{item.name, L"(no answer)", static_cast<long>(E_FAIL), std::wstring(), {}};
        for (const CComPtr<IXMLDOMElement>& element : *elements) {
            if (std::wcstol(AttributeText(element, L"fdt:id").c_str(), nullptr, 10) != item.id) continue;
            // The kind of value is not looked up: a number is tried first, and if there is none
            // the string form is taken.
            const std::wstring number = ChildAttribute(element, L"fdt:Variant/fdt:NumberData", L"number");
            reading.value =
                !number.empty() ? number : ChildAttribute(element, L"fdt:Variant/fdt:StringData", L"string");
            const std::wstring quality = ChildAttribute(element, L"l:Quality", L"qualityBits");
            // Only the quality "good" counts as success; an answer without any quality gives empty
            // text here and is a failure too.
            reading.status = quality == L"good" ? 0 : static_cast<long>(E_FAIL);
            if (reading.status != 0) {
                std::wstring error =
                    ChildAttribute(element, L"l:ItemError/l:ItemErrorDescription", L"itemErrorDescription");
                // The description is the more specific text, so the communication error is looked
                // for only without one. A quality of "bad" with the error "x" becomes "answered
                // bad: x", and without an error just "answered bad".
                if (error.empty()) {
                    error = ChildAttribute(element, L"l:ItemError/fdt:CommunicationError", L"communicationError");
                }
                reading.why = L"answered " + quality + (error.empty() ? std::wstring() : L": " + error);
            }
        }
        readings.push_back(reading);
    }
    return readings;
}

}  // namespace

// Takes two exchanges with the DTM: the item list, which turns the names into ids, and then the
// read itself. A name the DTM does not offer ends it before anything is read.
std::optional<std::vector<ItemReading>> Session::SingleDeviceRead(const std::vector<std::wstring>& names)
{
    const auto items = SingleDeviceItemsNamed(names);
    if (!items) return std::nullopt;
    // Only numeric ids go into this document, so it can be put together as text without any
    // escaping.
    std::wstring selection = std::wstring(kItemListHead) + L"<DtmItemSelectionList>";
    for (const SingleDeviceItem& item : *items) {
        selection += L"<DtmItemSelection fdt:id=\"" + std::to_wstring(item.id) + L"\"/>";
    }
    selection += L"</DtmItemSelectionList></FDT>";
    const std::optional<std::wstring> answer =
        SingleDeviceRequest("the single-device read", [&](IDtmSingleDeviceDataAccess* access, BSTR id) {
            return access->ReadRequest(id, CComBSTR(selection.c_str()));
        });
    if (!answer) return std::nullopt;
    auto readings = ReadingsOf(*answer, *items);
    if (!readings) return Fail("the DTM's read answer cannot be read"), std::nullopt;
    for (ItemReading& reading : *readings) {
        // Only a good reading gets a display form; a failed one keeps the reason in why. The value
        // is text in this answer, so Shown is given a string whatever the item's type.
        if (reading.ok()) reading.shown = Shown(reading.name, CComVariant(reading.value.c_str()));
    }
    return readings;
}

// Validates all values, looks up the ids, builds one request for all items and sends it. From the
// names to the results, everything stays in the order of values, so an index means the same item
// throughout.
bool Session::SingleDeviceWrite(const std::vector<std::pair<std::wstring, std::wstring>>& values)
{
    if (!ValuesAreValid(values)) return Fail("nothing was written");
    std::vector<std::wstring> names;
    for (const auto& value : values) names.push_back(value.first);
    const auto items = SingleDeviceItemsNamed(names);
    if (!items) return false;
    // The request with an empty value holder per item; the values go in through the DOM, which
    // escapes them.
    std::wstring text = std::wstring(kItemListHead) + L"<DtmItemList>";
    for (const SingleDeviceItem& item : *items) {
        text += L"<DtmItem fdt:id=\"" + std::to_wstring(item.id) +
                L"\"><TimeStamp fdt:time=\"2000-01-01T00:00:00\"/><Quality qualityBits=\"good\"/><fdt:Variant>" +
                (IsNumberType(item.dataType) ? L"<fdt:NumberData/>" : L"<fdt:StringData/>") +
                L"</fdt:Variant></DtmItem>";
    }
    text += L"</DtmItemList></FDT>";
    CComPtr<IXMLDOMDocument2> document;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    CComPtr<IXMLDOMNodeList> variants;
    long count = 0;
    // The number of holders must equal the number of items, because the loop below pairs them by
    // position alone; a difference would put a value into another item's holder.
    if (FAILED(CreateXmlDocument(&document)) || document->loadXML(CComBSTR(text.c_str()), &loaded) != S_OK ||
        FAILED(document->setProperty(CComBSTR(L"SelectionNamespaces"), CComVariant(kItemListNamespaces))) ||
        document->selectNodes(CComBSTR(L"/l:FDT/l:DtmItemList/l:DtmItem/fdt:Variant"), &variants) != S_OK ||
        FAILED(variants->get_length(&count)) || count != static_cast<long>(items->size())) {
        return Fail("cannot make the write request");
    }
    for (long i = 0; i < count; ++i) {
        const SingleDeviceItem& item = (*items)[static_cast<std::size_t>(i)];
        CComPtr<IXMLDOMNode> variant;
        CComPtr<IXMLDOMNode> data;
        if (variants->get_item(i, &variant) != S_OK || variant->get_firstChild(&data) != S_OK) {
            return Fail("cannot make the write request");
        }
        CComQIPtr<IXMLDOMElement> variantElement(variant.p);
        CComQIPtr<IXMLDOMElement> dataElement(data.p);
        if (!variantElement || !dataElement ||
            FAILED(variantElement->setAttribute(CComBSTR(L"dataType"), CComVariant(item.dataType.c_str()))) ||
            FAILED(dataElement->setAttribute(CComBSTR(IsNumberType(item.dataType) ? L"number" : L"string"),
                                             CComVariant(values[static_cast<std::size_t>(i)].second.c_str())))) {
            return Fail("cannot make the write request");
        }
    }
    CComBSTR request;
    if (FAILED(document->get_xml(&request))) return Fail("cannot make the write request");
    const std::optional<std::wstring> answer = SingleDeviceRequest(
        "the single-device write",
        [&](IDtmSingleDeviceDataAccess* access, BSTR id) { return access->WriteRequest(id, request); });
    if (!answer) return false;
    // ReadingsOf keeps the order of the items, so the result at i and the item at i below are the
    // same one. Only the status is used here; the values in the answer are ignored.
    const auto results = ReadingsOf(*answer, *items);
    const auto elements = SelectItemElements(*answer, L"/l:FDT/l:DtmItemList/l:DtmItem");
    if (!results || !elements) return Fail("the DTM's write answer cannot be read");
    bool written = true;
    for (std::size_t i = 0; i < results->size(); ++i) {
        const ItemReading& result = (*results)[i];
        if (result.ok()) continue;
        // The item's error description says why ("invalidValue: ..."), when the DTM gives one.
        std::wstring why;
        for (const CComPtr<IXMLDOMElement>& element : *elements) {
            if (std::wcstol(AttributeText(element, L"fdt:id").c_str(), nullptr, 10) != (*items)[i].id) continue;
            why = ChildAttribute(element, L"l:ItemError/l:ItemErrorDescription", L"itemErrorDescription");
        }
        // Carries on after a failure so that each item that was not written is named.
        written = Fail("cannot write " + Narrow(result.name) + (why.empty() ? std::string() : ": " + Narrow(why)));
    }
    return written;
}

// Fetches a configuration section from the DTM and selects elements in it at any depth. element
// goes into an XPath after "//", so it may carry a condition, as WriteOnlyItems uses. Every
// failure gives an empty list, which looks the same as a section without such elements.
std::vector<CComPtr<IXMLDOMElement>> Session::ConfigurationElements(const wchar_t* section, const wchar_t* element)
{
    std::vector<CComPtr<IXMLDOMElement>> elements;
    CComQIPtr<IGenericDtm> generic(m_dtm.p);
    CComBSTR xml;
    if (!generic || FAILED(generic->GetSectionXml(CComBSTR(section), &xml)) || !xml) return elements;
    CComPtr<IXMLDOMDocument2> document;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    if (FAILED(CreateXmlDocument(&document)) || document->loadXML(xml, &loaded) != S_OK || loaded != VARIANT_TRUE) {
        return elements;
    }
    return SelectElements(document, (std::wstring(L"//") + element).c_str());
}

// Elements without a name are left out, so each text in the result can be used as an item name.
std::vector<std::wstring> Session::ItemNamesOf(const wchar_t* section, const wchar_t* element)
{
    std::vector<std::wstring> names;
    for (const CComPtr<IXMLDOMElement>& item : ConfigurationElements(section, element)) {
        if (std::wstring name = AttributeText(item, L"name"); !name.empty()) names.push_back(std::move(name));
    }
    return names;
}

// Formats a value as the configuration describes the item. An item the configuration does not
// list, and an empty or null value, get the plain conversion of ValueText instead.
std::wstring Session::Shown(const std::wstring& name, const VARIANT& value)
{
    // The table is built once, on first use, and exists from then on even if the DTM gave no
    // section. In that case it stays empty, the fetch is not repeated and every value is shown
    // plain.
    if (!m_itemDisplays) {
        // The type and display format of every item, the format keys translated by the DTM.
        m_itemDisplays.emplace();
        CComQIPtr<IGenericDtm> generic(m_dtm.p);
        // Falls back to the key itself when the DTM has no text for it, so a format that is no key
        // goes through unchanged.
        auto translate = [&](const std::wstring& key) {
            CComBSTR text;
            if (!generic || FAILED(generic->GetString(CComBSTR(key.c_str()), &text)) || !text) return key;
            return BstrText(text);
        };
        for (const CComPtr<IXMLDOMElement>& item : ConfigurationElements(L"dataItemSection", L"dataItem")) {
            const DtmLib::DataItemType type = DtmLib::DataItemTypeFromName(AttributeText(item, L"type"));
            const std::wstring format = type == DtmLib::DataItemType::Float
                                            ? DtmLib::DisplayFormat(AttributeText(item, L"formatString"), translate)
                                            : std::wstring();
            // emplace keeps the first entry, so if a name occurs twice the first element decides
            // how it is shown.
            m_itemDisplays->emplace(AttributeText(item, L"name"), ItemDisplay{type, format});
        }
    }
    const auto found = m_itemDisplays->find(name);
    if (found == m_itemDisplays->end() || value.vt == VT_EMPTY || value.vt == VT_NULL) return ValueText(value);
    return DtmLib::FormatItemValue(value, found->second.type, found->second.format);
}

std::vector<std::wstring> Session::UploadList() { return ItemNamesOf(L"uploadSection", L"uploadDataItem"); }

std::vector<std::wstring> Session::AllItems() { return ItemNamesOf(L"dataItemSection", L"dataItem"); }

std::vector<std::wstring> Session::WriteOnlyItems()
{
    return ItemNamesOf(L"dataItemSection", L"dataItem[@access='Write']");
}

std::optional<std::wstring> Session::Information()
{
    CComQIPtr<IDtmInformation> information(m_dtm.p);
    CComBSTR document;
    // A DTM without this interface is reported like a call that failed, with E_NOINTERFACE as the
    // reason.
    const HRESULT hr = information ? information->GetInformation(&document) : E_NOINTERFACE;
    if (FAILED(hr)) return Fail("GetInformation failed: " + HResultName(hr)), std::nullopt;
    return BstrText(document);
}

std::optional<std::wstring> Session::Functions()
{
    CComBSTR document;
    const CComBSTR phase(L"<FDT xmlns=\"x-schema:DTMOperationPhaseSchema.xml\" operationPhase=\"engineering\"/>");
    const HRESULT hr = m_dtm ? m_dtm->GetFunctions(phase, &document) : E_POINTER;
    if (FAILED(hr)) return Fail("GetFunctions failed: " + HResultName(hr)), std::nullopt;
    // A successful call can still leave the document empty, which would otherwise pass as an
    // answer.
    if (document.Length() == 0) return Fail("the DTM gave no functions"), std::nullopt;
    return BstrText(document);
}

std::optional<std::wstring> Session::Documentation(int functionId)
{
    CComQIPtr<IDtmDocumentation> documentation(m_dtm.p);
    CComBSTR document;
    const std::wstring call =
        L"<FDT xmlns=\"x-schema:DTMFunctionCallSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" "
        L"xmlns:func=\"x-schema:DTMFunctionsSchema.xml\"><FDTFunctionCall func:functionId=\"" +
        std::to_wstring(functionId) + L"\"/></FDT>";
    const HRESULT hr =
        documentation ? documentation->GetDocumentation(CComBSTR(call.c_str()), &document) : E_NOINTERFACE;
    if (FAILED(hr)) return Fail("GetDocumentation failed: " + HResultName(hr)), std::nullopt;
    // Any success code other than S_OK, such as S_FALSE, means that there is no documentation, so
    // it gets its own message and the document is not used.
    if (hr != S_OK)
        return Fail("the DTM gave no documentation of function " + std::to_string(functionId)), std::nullopt;
    return BstrText(document);
}

// Has the DTM write its state into memory first and touches the file only when that has succeeded,
// so a save that fails in the DTM leaves an existing file alone. Without a file the DTM still goes
// through the whole save, and only the size is reported.
bool Session::Save(const std::optional<std::string>& file)
{
    CComQIPtr<IPersistStreamInit> persist(m_dtm.p);
    if (!persist) return Fail("the DTM cannot be persisted through a stream");
    CComPtr<IStream> stream;
    // With TRUE the memory belongs to the stream and is freed when the stream is released.
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    if (SUCCEEDED(hr)) hr = persist->Save(stream, TRUE);
    std::vector<BYTE> bytes;
    if (SUCCEEDED(hr)) hr = GetStreamBytes(stream, &bytes);
    if (FAILED(hr)) return Fail("save failed: " + HResultName(hr));
    if (!file) {
        if (!m_console.quiet) std::fprintf(m_console.out, "save: done (%zu bytes, kept in memory)\n", bytes.size());
        return true;
    }
    const std::string& path = *file;
    if (std::string error; !ReplaceFile(path, bytes, error)) return Fail(error);
    NoteWrittenToDisk(path + " was saved");
    if (!m_console.quiet) std::fprintf(m_console.out, "save %s: done (%zu bytes)\n", path.c_str(), bytes.size());
    return true;
}

// Saves only after a command that succeeded and was not interrupted, and returns true only if that
// save worked. Without a path a failed command adds no message here.
bool Session::SaveAfter(bool succeeded, const std::optional<std::string>& path, const std::string& command)
{
    if (succeeded && !Interrupted()) return Save(path);
    // A state the user did not get would replace the file.
    if (path) Fail(*path + " was not saved: the " + command + (Interrupted() ? " was interrupted" : " failed"));
    return false;
}

// Having nothing to disconnect counts as success, so it may be called at any time.
bool Session::Disconnect()
{
    if (!m_dtm || !m_communicationSet) return true;
    // Cleared before the first call, so that after a failed attempt Release does not try to
    // disconnect a second time.
    m_communicationSet = false;
    m_frame->MutableState().preparedToReleaseCommunication = false;
    VARIANT_BOOL result = VARIANT_FALSE;
    HRESULT hr = m_dtm->PrepareToReleaseCommunication(&result);
    if (!Step("PrepareToReleaseCommunication", hr, result)) return false;
    // The disconnect answer.
    (void)PumpUntil([&] { return m_channel->AnswersDue() == 0; }, kReleaseLimit);
    // Reached even if the disconnect answer did not come within the limit: the communication is
    // released either way.
    result = VARIANT_FALSE;
    hr = m_dtm->ReleaseCommunication(&result);
    if (!Step("ReleaseCommunication", hr, result)) return false;
    if (!m_console.quiet) std::fprintf(m_console.out, "disconnect: done\n");
    return true;
}

// Goes on after a failed step and only remembers the failure in its result, so that the registry
// value, the class registrations and the apartment are given back in any case. The order runs from
// the DTM's communication to the DTM itself, then to what served it, with the apartment last.
bool Session::Release()
{
    bool released = true;
    if (m_dtm) {
        if (m_communicationSet) released = Disconnect();
        // A DTM prepared already (by a caller that drove it directly) is only let go.
        if (LifeCycleState() != kZombieState) {
            // Reset before the call, because the DTM may report its readiness while the call is
            // still running; a reset afterwards could wipe that out and let the wait below run to
            // its limit.
            m_frame->MutableState().preparedToRelease = false;
            VARIANT_BOOL result = VARIANT_FALSE;
            const HRESULT hr = m_dtm->PrepareToRelease(&result);
            if (!Step("PrepareToRelease", hr, result)) {
                released = false;
            } else if (m_environmentGiven &&  // else the DTM has no one to tell
                       !PumpUntil([&] { return m_frame->State().preparedToRelease; }, kReleaseLimit)) {
                released = Fail("the DTM never became ready for release");
            }
        }
        // The session's pointer has to go before the waits below, which are for what the DTM
        // leaves behind when it is let go.
        m_dtm.Release();
        // Method hosts the DTM let go while they ran end on their own threads.
        if (!WaitForReleasedMethodHosts(kHostEndLimit)) released = Fail("a method host did not end");
        // Let what the DTM's workers posted on their way out arrive.
        (void)PumpUntil([] { return false; }, std::chrono::milliseconds(50));
        if (released && !m_console.quiet) std::fprintf(m_console.out, "release: done\n");
    }
    // The frame and the channel stay for what they recorded; the channel answers nothing more.
    if (m_channel) m_channel->Close();
    RestoreDataFolder();
    // Revoked while the apartment is still entered; CoUninitialize must not come before it.
    for (DWORD cookie : m_classCookies) (void)CoRevokeClassObject(cookie);
    m_classCookies.clear();
    // The flag pairs this with the one successful CoInitializeEx of Start and keeps a second
    // Release from leaving an apartment it never entered.
    if (m_apartment) {
        CoUninitialize();
        m_apartment = false;
    }
    return released;
}

// Gives nothing when the DTM is gone, cannot be asked or answers with something that is no number.
// Release compares the result with kZombieState, and an empty optional differs from it, so an
// unknown state counts as not yet prepared.
std::optional<long> Session::LifeCycleState()
{
    CComQIPtr<IGenericDtm> generic(m_dtm.p);
    CComVariant state;
    VARIANT_BOOL found = VARIANT_FALSE;
    if (!generic || FAILED(generic->GetApplicationData(CComBSTR(L"DTM_STATE_MACHINE"), &state, &found)) ||
        FAILED(VariantChangeType(&state, &state, 0, VT_I4))) {
        return std::nullopt;
    }
    return state.lVal;
}

// Reads the state of each thread of the process from the kernel. R (running) and D
// (uninterruptible wait) count as awake, all other states as asleep. It is a snapshot: a thread
// may wake right after it was read, so one true answer alone proves little.
bool OtherThreadsAsleep()
{
    // The entries of the task folder are named by kernel thread ids. The calling thread is left
    // out, since it is always running while it looks.
    const std::string self = std::to_string(static_cast<long>(syscall(SYS_gettid)));
    DIR* tasks = opendir("/proc/self/task");
    // Without the task folder nothing can be learnt; true keeps the caller's wait from hanging on
    // it, and the quiet of the channel decides alone.
    if (tasks == nullptr) return true;
    bool asleep = true;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.' || self == entry->d_name) continue;
        std::ifstream stat(std::string("/proc/self/task/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;  // the thread has ended
        // "tid (name) S ...": the state follows the name, which may hold blanks and parentheses.
        const std::size_t close = line.rfind(')');
        // Counted from the last closing parenthesis, as the name may hold some itself: in "4711
        // (pool (a)) S 1" that is the one after "(a)", and two characters on stands the S. A line
        // too short for this counts as asleep.
        const char state = close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 'S';
        if (state == 'R' || state == 'D') {
            asleep = false;
            break;
        }
    }
    closedir(tasks);
    return asleep;
}

// Includes the calling thread, so a readable folder gives at least 1; 0 means that the folder
// could not be opened.
std::size_t ProcessThreadCount()
{
    std::size_t count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] != '.') ++count;
        }
        closedir(tasks);
    }
    return count;
}

// Writes or removes the ProgID entries of all channel components. An error does not stop the loop;
// the last one is returned, so the other entries are still handled. Removing an entry that is not
// there is no error, so removal can be repeated.
LONG RegisterChannelComponentProgIds(bool add)
{
    LONG result = ERROR_SUCCESS;
    for (const ComClassEntry& entry : HartLib::ChannelComponentClasses()) {
        if (!add) {
            const LONG removed = RegDeleteTree(HKEY_CLASSES_ROOT, entry.progId);
            if (removed != ERROR_SUCCESS && removed != ERROR_FILE_NOT_FOUND) result = removed;
            continue;
        }
        CRegKey key;
        // The default value of the key "ProgID\\CLSID" is where CLSIDFromProgID looks for the
        // class of a name.
        LONG written = key.Create(HKEY_CLASSES_ROOT, (std::wstring(entry.progId) + L"\\CLSID").c_str());
        if (written == ERROR_SUCCESS) written = key.SetStringValue(nullptr, GuidToString(*entry.clsid).c_str());
        if (written != ERROR_SUCCESS) result = written;
    }
    return result;
}

}  // namespace wren::frame
