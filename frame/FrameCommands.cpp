/*
 * Runs one wren-frame command line and turns its outcome into an exit code. RunCommand checks the
 * registry file's name and passes the arguments through RunUninterrupted to RunOneCommand, which
 * picks a handler by the first word. On the way back an interruption replaces the handler's code,
 * and strict mode reports the names that were looked up and not found. The registry handlers share
 * ParseKeyName, ReadValue and Display, and they record what they wrote through NoteWrittenToDisk,
 * so that an interrupted run can tell what it had already saved.
 */
#include "frame/FrameCommands.h"
#include "frame/FrameText.h"
#include "frame/Interruption.h"
#include "frame/OpenCommand.h"
#include "frame/host/MethodHost.h"

#include "frame/Session.h"
#include "frame/SessionCommands.h"

#include "platform/loader/Loader.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/MissingNames.h"
#include "platform/text/Utf8.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace wren::frame {

namespace {

using EntryPoint = HRESULT (*)();

// The DTM's libraries, by their module names.
constexpr const wchar_t* kLibraries[] = {L"DTMWrenRev1", L"DTMControlsWrenR1", L"GenericDtmWrenR1", L"HartXMLWrenR1"};
// List both prints this name and parses it with ParseKeyName, without checking the result, so it
// must begin with a root that ParseKeyName knows.
constexpr const wchar_t* kSettingsKey = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Pellimore\\DTMWrenRev1";

constexpr const char* kUsage =
    "usage: wren-frame <command>\n"
    "  register [dir]       register the DTM's four libraries found in dir (default: beside wren-frame)\n"
    "  unregister [dir]     unregister them\n"
    "  list                 list the registered classes and the DTM's settings\n"
    "  get <key> <value>    print a registry value\n"
    "  set <key> <value> <data> [--dword]\n"
    "                       write a registry value (text, or a 32-bit number with --dword)\n"
    "  help, --help         this text\n"
    "A key starts with its root: HKEY_LOCAL_MACHINE (HKLM), HKEY_CLASSES_ROOT (HKCR) or\n"
    "HKEY_CURRENT_USER (HKCU), as in HKLM\\SOFTWARE\\Pellimore\\DTMWrenRev1. The value name @\n"
    "stands for a key's default value. Settings of the DTM: AppPath, AppData, EnableLog,\n"
    "LogDirectory, LogLife, EnableFunctionLog, IgnoreDeviceValidity, SimulateIOInProgress; the DTM\n"
    "reads them as text, so set them without --dword (set HKLM\\SOFTWARE\\Pellimore\\DTMWrenRev1 EnableLog 1).\n"
    "The registry file is $WREN_REGISTRY (default ~/.config/wren/registry).\n"
    "Registering also names the channel components this frame serves to the DTM.\n"
    "With WREN_STRICT=1 in the environment, every name the DTM looked up and did not find (data\n"
    "items, enumerations, features, modules, screens, use cases, texts, images, method pages,\n"
    "functions, screen classes) is printed at the end as \"missing <kind>: <name>\", and a command\n"
    "that found any exits with 3 unless it failed otherwise.\n";

// The text ends a message after a colon. A code without a case keeps its number, so 5000 becomes
// "error 5000".
std::string RegistryErrorText(LONG code)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND: return "not found";
    case ERROR_ACCESS_DENIED: return "access denied";
    case ERROR_REGISTRY_CORRUPT: return "the registry file cannot be read (see above); mend or remove it";
    case ERROR_CANTREAD: return "the registry file cannot be read";
    case ERROR_CANTWRITE: return "the registry file cannot be written";
    case ERROR_INVALID_PARAMETER: return "invalid argument";
    default: return "error " + std::to_string(code);
    }
}

// A key given on the command line: its root and the path below it.
struct KeyName {
    // One of the predefined root handles; nothing here opens it, so nothing closes it.
    HKEY root;
    std::wstring path;
};

// Splits at the first backslash: "hklm\SOFTWARE\X" gives HKEY_LOCAL_MACHINE and the path
// "SOFTWARE\X". A root alone, such as "HKCU", gives an empty path, which means the root key
// itself. An unknown root gives nullopt, which Get and Set report as a usage error.
std::optional<KeyName> ParseKeyName(const std::string& text)
{
    const std::wstring full = Wide(text);
    const std::size_t slash = full.find(L'\\');
    // Without a backslash slash is npos, and substr then takes the whole text as the root.
    std::wstring root = full.substr(0, slash);
    // Only the letters a to z are raised, so the match does not depend on the locale. The path
    // keeps its case.
    for (wchar_t& c : root) {
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    const std::wstring path = slash == std::wstring::npos ? std::wstring() : full.substr(slash + 1);
    if (root == L"HKEY_LOCAL_MACHINE" || root == L"HKLM") return KeyName{HKEY_LOCAL_MACHINE, path};
    if (root == L"HKEY_CLASSES_ROOT" || root == L"HKCR") return KeyName{HKEY_CLASSES_ROOT, path};
    if (root == L"HKEY_CURRENT_USER" || root == L"HKCU") return KeyName{HKEY_CURRENT_USER, path};
    return std::nullopt;
}

// The registry functions take an empty name as the key's default value. A value whose real name is
// "@" therefore cannot be reached from the command line.
std::wstring ValueNameOf(const std::string& text) { return text == "@" ? std::wstring() : Wide(text); }

// An open key, closed when it goes.
class OpenKey {
public:
    OpenKey() = default;
    ~OpenKey()
    {
        // Null means that no key was opened, so there is nothing to close.
        if (key != nullptr) RegCloseKey(key);
    }
    // A copy would hold the same handle, and it would be closed twice.
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    // Public so that the open calls can write the handle straight into it. Use an object for one
    // open only: a second handle would overwrite the first, which would then stay open.
    HKEY key = nullptr;
};

// A value read whole: its type and data.
struct ValueData {
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
};

// Asks twice: the first call has no buffer and yields the size, the second fills the buffer. A
// null name reads the default value. Callers must check the result before they use the value,
// since the type and size may be set although the data was not read.
[[nodiscard]] LONG ReadValue(HKEY key, const wchar_t* name, ValueData& value)
{
    DWORD size = 0;
    LONG result = RegQueryValueEx(key, name, nullptr, &value.type, nullptr, &size);
    if (result != ERROR_SUCCESS) return result;
    value.bytes.resize(size);
    result = RegQueryValueEx(key, name, nullptr, &value.type, value.bytes.data(), &size);
    // The second call writes back the number of bytes it stored, so the vector is cut to what was
    // really read.
    value.bytes.resize(size);
    return result;
}

// The division drops an incomplete last character: where wchar_t has 4 bytes, 14 bytes give 3
// characters. All null characters at the end go, however many were stored, but those inside stay,
// and Display needs them to separate the strings of a REG_MULTI_SZ.
std::wstring TextOf(const ValueData& value)
{
    std::wstring text(value.bytes.size() / sizeof(wchar_t), L'\0');
    // The bytes are copied because a BYTE buffer may not be read as wchar_t objects. Empty data is
    // left out, as its pointer may be null.
    if (!text.empty()) std::memcpy(text.data(), value.bytes.data(), text.size() * sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
}

// A value as the user reads it: text as it is, numbers in decimal, other data in hexadecimal.
std::string Display(const ValueData& value, bool showType)
{
    if (value.type == REG_SZ || value.type == REG_EXPAND_SZ) {
        return Narrow(TextOf(value));
    }
    if (value.type == REG_MULTI_SZ) {
        std::string text;
        // The strings are stored with a null after each and one more at the end. TextOf removes
        // the last ones, so "a", "b" is shown as "a; b" with no separator behind it.
        for (wchar_t c : TextOf(value)) {
            text += c == L'\0' ? std::string("; ") : Narrow(std::wstring(1, c));
        }
        return text;
    }
    // The size is checked as well as the type, since a registry value can carry a type that does
    // not fit its data. A REG_DWORD of 3 bytes falls through to the hexadecimal form.
    if (value.type == REG_DWORD && value.bytes.size() == sizeof(DWORD)) {
        DWORD number = 0;
        std::memcpy(&number, value.bytes.data(), sizeof number);
        return std::to_string(number) + (showType ? " (dword)" : "");
    }
    if (value.type == REG_QWORD && value.bytes.size() == sizeof(ULONGLONG)) {
        ULONGLONG number = 0;
        std::memcpy(&number, value.bytes.data(), sizeof number);
        return std::to_string(number) + (showType ? " (qword)" : "");
    }
    std::string text = "hex:";
    // Room for a comma, two digits and the terminating null.
    char byte[4];
    for (std::size_t i = 0; i < value.bytes.size(); ++i) {
        // The bytes 01 and FF come out as "hex:01,ff", and empty data as "hex:" alone.
        std::snprintf(byte, sizeof byte, "%s%02x", i == 0 ? "" : ",", value.bytes[i]);
        text += byte;
    }
    return text;
}

// A missing key, a missing value and data that is not text all give an empty string, which List
// shows as "-". Use ReadValue where the caller has to tell these apart.
std::wstring ReadText(HKEY root, const std::wstring& path, const wchar_t* name)
{
    OpenKey key;
    ValueData value;
    // The order matters: ReadValue runs only if the key was opened.
    if (RegOpenKeyEx(root, path.c_str(), 0, KEY_READ, &key.key) != ERROR_SUCCESS ||
        ReadValue(key.key, name, value) != ERROR_SUCCESS) {
        return {};
    }
    return (value.type == REG_SZ || value.type == REG_EXPAND_SZ) ? TextOf(value) : std::wstring();
}

std::wstring ProgramFolder()
{
    wchar_t path[4096];
    const DWORD length = GetModuleFileName(nullptr, path, 4096);
    // Zero is a failure, and a length that fills the buffer means the path may have been cut off.
    // Both fall back to the current folder.
    if (length == 0 || length >= 4096) return L".";
    std::wstring text(path, length);
    const std::size_t slash = text.rfind(L'/');
    // A program directly in the root folder gives an empty text, which still works because the
    // caller adds "/" before the file name.
    return slash == std::wstring::npos ? L"." : text.substr(0, slash);
}

// Registers and unregisters by the same path; only the entry point's name and the messages differ.
// A failure does not stop the run: the remaining libraries, the method host and the channel
// components still get their turn, and nothing already done is undone. One failure is enough for
// kExitFailed, because no later step sets the code back.
int RunServerEntryPoints(const std::vector<std::string>& args, bool registering, std::FILE* out, std::FILE* err)
{
    if (args.size() > 2) {
        std::fprintf(err, "wren-frame: %s takes at most one folder\n%s", args[0].c_str(), kUsage);
        return kExitUsage;
    }
    // Checked before Wide converts the folder, so a name that is not UTF-8 is refused before any
    // library is loaded.
    if (args.size() == 2 && !utf8::IsValid(args[1])) {
        std::fprintf(err, "wren-frame: %s\n", NotUtf8Refusal("the folder", args[1]).c_str());
        return kExitFailed;
    }
    const std::wstring folder = args.size() == 2 ? Wide(args[1]) : ProgramFolder();
    const char* entryName = registering ? "DllRegisterServer" : "DllUnregisterServer";
    int exitCode = kExitOk;
    for (const wchar_t* library : kLibraries) {
        const std::wstring path = folder + L"/" + MapModuleFileName(std::wstring(library) + L".dll");
        HMODULE module = LoadLibrary(path.c_str());
        if (module == nullptr) {
            std::fprintf(err, "wren-frame: cannot load %s\n", Narrow(path).c_str());
            exitCode = kExitFailed;
            continue;
        }
        // The cast must match the real signature of the export, which takes no arguments and
        // returns an HRESULT.
        const auto entry = reinterpret_cast<EntryPoint>(GetProcAddress(module, entryName));
        if (entry == nullptr) {
            std::fprintf(err, "wren-frame: %s exports no %s\n", Narrow(path).c_str(), entryName);
            exitCode = kExitFailed;
            continue;
        }
        const HRESULT hr = entry();
        if (FAILED(hr)) {
            std::fprintf(err, "wren-frame: %s of %s failed: %s\n", entryName, Narrow(path).c_str(),
                         HResultName(hr).c_str());
            exitCode = kExitFailed;
            continue;
        }
        std::fprintf(out, "%s %s (%s)\n", registering ? "registered" : "unregistered", Narrow(library).c_str(),
                     Narrow(ModuleFilePath(module)).c_str());
    }
    if (const LONG host = RegisterMethodHostProgId(registering); host != ERROR_SUCCESS) {
        std::fprintf(err, "wren-frame: cannot %s the method host: %s\n", registering ? "register" : "unregister",
                     RegistryErrorText(host).c_str());
        exitCode = kExitFailed;
    }
    const LONG channels = RegisterChannelComponentProgIds(registering);
    if (channels != ERROR_SUCCESS) {
        std::fprintf(err, "wren-frame: cannot %s the channel components: %s\n", registering ? "register" : "unregister",
                     RegistryErrorText(channels).c_str());
        exitCode = kExitFailed;
    }
    std::fprintf(out, "registry: %s\n", RegistryFileName().c_str());
    // Reached after failures too, as some of the steps may have written before or after the one
    // that failed.
    NoteWrittenToDisk("the registry " + RegistryFileName() + " holds what was " +
                      (registering ? "registered" : "unregistered") + " above");
    return exitCode;
}

int List(const std::vector<std::string>& args, std::FILE* out, std::FILE* err)
{
    if (args.size() != 1) {
        std::fprintf(err, "wren-frame: list takes no arguments\n%s", kUsage);
        return kExitUsage;
    }
    std::fprintf(out, "registry: %s\n", Narrow(RegistryFilePath()).c_str());
    std::fprintf(out, "classes:\n");
    OpenKey classes;
    LONG result = RegOpenKeyEx(HKEY_CLASSES_ROOT, L"CLSID", 0, KEY_READ, &classes.key);
    int listed = 0;
    if (result == ERROR_SUCCESS) {
        // A CLSID in braces takes 38 characters, so a key name that does not fit here cannot be
        // one.
        wchar_t name[256];
        for (DWORD index = 0;; ++index) {
            // The call replaces the buffer size with the length of the name, so it has to be set
            // again for each key.
            DWORD length = 256;
            result = RegEnumKeyEx(classes.key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
            if (result == ERROR_MORE_DATA) continue;  // not a CLSID
            if (result != ERROR_SUCCESS) break;
            const std::wstring clsid = std::wstring(L"CLSID\\") + name;
            auto field = [](const std::wstring& text) { return text.empty() ? std::string("-") : Narrow(text); };
            std::fprintf(out, "  %s  %s  %s  %s\n", Narrow(name).c_str(),
                         field(ReadText(HKEY_CLASSES_ROOT, clsid + L"\\ProgID", nullptr)).c_str(),
                         field(ReadText(HKEY_CLASSES_ROOT, clsid + L"\\InprocServer32", L"ThreadingModel")).c_str(),
                         field(ReadText(HKEY_CLASSES_ROOT, clsid + L"\\InprocServer32", nullptr)).c_str());
            ++listed;
        }
        // Running out of items is the normal end of the loop; any other code that stopped it is
        // reported below as an error.
        if (result == ERROR_NO_MORE_ITEMS) result = ERROR_SUCCESS;
    } else if (result == ERROR_FILE_NOT_FOUND) {
        // A registry without the CLSID key has no classes yet, which is an empty list and not a
        // failure.
        result = ERROR_SUCCESS;
    }
    if (result != ERROR_SUCCESS) {
        std::fprintf(err, "wren-frame: cannot list the classes: %s\n", RegistryErrorText(result).c_str());
        return kExitFailed;
    }
    if (listed == 0) std::fprintf(out, "  (none)\n");

    std::fprintf(out, "settings (%s):\n", Narrow(kSettingsKey).c_str());
    const KeyName settings = *ParseKeyName(Narrow(kSettingsKey));
    OpenKey key;
    result = RegOpenKeyEx(settings.root, settings.path.c_str(), 0, KEY_READ, &key.key);
    int shown = 0;
    if (result == ERROR_SUCCESS) {
        wchar_t name[1024];
        for (DWORD index = 0;; ++index) {
            // In and out again: the size of the buffer before the call, the length of the name
            // after it.
            DWORD length = 1024;
            result = RegEnumValue(key.key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
            if (result != ERROR_SUCCESS) break;
            ValueData value;
            // A value that cannot be read is passed over and not counted, so the rest of the
            // settings still appear.
            if (ReadValue(key.key, name, value) == ERROR_SUCCESS) {
                // A length of 0 is the default value, shown by the same "@" that get and set
                // accept.
                std::fprintf(out, "  %s = %s\n", length == 0 ? "@" : Narrow(name).c_str(),
                             Display(value, true).c_str());
                ++shown;
            }
        }
        if (result == ERROR_NO_MORE_ITEMS) result = ERROR_SUCCESS;
    } else if (result == ERROR_FILE_NOT_FOUND) {
        result = ERROR_SUCCESS;
    }
    if (result != ERROR_SUCCESS) {
        std::fprintf(err, "wren-frame: cannot list the settings: %s\n", RegistryErrorText(result).c_str());
        return kExitFailed;
    }
    if (shown == 0) std::fprintf(out, "  (none)\n");
    return kExitOk;
}

int Get(const std::vector<std::string>& args, std::FILE* out, std::FILE* err)
{
    if (args.size() != 3) {
        std::fprintf(err, "wren-frame: get needs a key and a value name\n%s", kUsage);
        return kExitUsage;
    }
    const std::optional<KeyName> name = ParseKeyName(args[1]);
    if (!name) {
        std::fprintf(err, "wren-frame: unknown root key in %s\n", args[1].c_str());
        return kExitUsage;
    }
    OpenKey key;
    ValueData value;
    const std::wstring valueName = ValueNameOf(args[2]);
    LONG result = RegOpenKeyEx(name->root, name->path.c_str(), 0, KEY_READ, &key.key);
    // The value is read only if the key was opened, so result holds the code of the first step
    // that failed.
    if (result == ERROR_SUCCESS) result = ReadValue(key.key, valueName.c_str(), value);
    if (result != ERROR_SUCCESS) {
        std::fprintf(err, "wren-frame: %s %s: %s\n", args[1].c_str(), args[2].c_str(),
                     RegistryErrorText(result).c_str());
        return kExitFailed;
    }
    // Prints the data without its type: a REG_DWORD of 1 gives "1" here, but "1 (dword)" in the
    // list.
    std::fprintf(out, "%s\n", Display(value, false).c_str());
    return kExitOk;
}

// The arguments are all checked before the key is created, so a refused command leaves no empty
// key behind.
int Set(const std::vector<std::string>& args, std::FILE* out, std::FILE* err)
{
    std::vector<std::string> operands;
    bool dword = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        // The flag may stand anywhere after the command, even before the key. For that reason
        // "--dword" itself cannot be given as a name or as data.
        if (args[i] == "--dword") {
            dword = true;
        } else {
            operands.push_back(args[i]);
        }
    }
    if (operands.size() != 3) {
        std::fprintf(err, "wren-frame: set needs a key, a value name and the data\n%s", kUsage);
        return kExitUsage;
    }
    const std::optional<KeyName> name = ParseKeyName(operands[0]);
    if (!name) {
        std::fprintf(err, "wren-frame: unknown root key in %s\n", operands[0].c_str());
        return kExitUsage;
    }
    DWORD number = 0;
    if (!dword && !utf8::IsValid(operands[2])) {
        std::fprintf(err, "wren-frame: %s\n", NotUtf8Refusal("the value", operands[2]).c_str());
        return kExitFailed;
    }
    const std::wstring text = Wide(operands[2]);
    if (dword) {
        const std::string& data = operands[2];
        char* end = nullptr;
        // strtoull sets errno on overflow but does not clear it on success, so an older error
        // would look like a bad number.
        errno = 0;
        // Base 0 lets the prefix choose: "16" and "0x10" both give 16, while "010" is octal and
        // gives 8.
        const unsigned long long parsed = std::strtoull(data.c_str(), &end, 0);
        // Empty text needs its own test because end then points at the terminating null, as after
        // a good number. The minus needs one because strtoull accepts it and wraps around: with 64
        // bits "-18446744073709551615" would come back as 1. Trailing characters, as in "12x",
        // leave end short of the null.
        if (data.empty() || data[0] == '-' || *end != '\0' || errno != 0 || parsed > 0xFFFFFFFFull) {
            std::fprintf(err, "wren-frame: %s is not a 32-bit unsigned number\n", data.c_str());
            return kExitUsage;
        }
        number = static_cast<DWORD>(parsed);
    }
    OpenKey key;
    // Opens the key, or creates it if it does not exist.
    LONG result = RegCreateKeyEx(name->root, name->path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                                 nullptr, &key.key, nullptr);
    const std::wstring valueName = ValueNameOf(operands[1]);
    if (result == ERROR_SUCCESS) {
        // The size of a REG_SZ counts bytes and includes the terminating null, so the text "1" is
        // stored as two wide characters.
        result = dword
                     ? RegSetValueEx(key.key, valueName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                                     sizeof number)
                     : RegSetValueEx(key.key, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                     static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    if (result != ERROR_SUCCESS) {
        std::fprintf(err, "wren-frame: cannot set %s %s: %s\n", operands[0].c_str(), operands[1].c_str(),
                     RegistryErrorText(result).c_str());
        return kExitFailed;
    }
    // Noted only once the value is set, so that a failed write is not reported as saved.
    NoteWrittenToDisk("the registry " + RegistryFileName() + " holds " + operands[0] + " " + operands[1]);
    // The temporary string behind c_str lives until the fprintf call has ended, so the pointer
    // stays valid for it.
    std::fprintf(out, "%s %s = %s\n", operands[0].c_str(), operands[1].c_str(),
                 dword ? (std::to_string(number) + " (dword)").c_str() : operands[2].c_str());
    return kExitOk;
}

// The first match wins, so a session command with the name of one tested above it would not be
// reached. No command at all is a usage error with the help on err, whereas asking for help prints
// it on out and succeeds.
int RunOneCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err)
{
    if (args.empty()) {
        std::fputs(kUsage, err);
        std::fputs(kSessionUsage, err);
        return kExitUsage;
    }
    const std::string& command = args[0];
    if (command == "register" || command == "unregister") {
        return RunServerEntryPoints(args, command == "register", out, err);
    }
    if (command == "list") return List(args, out, err);
    if (command == "get") return Get(args, out, err);
    if (command == "set") return Set(args, out, err);
    // Of the commands here, only the session commands are handed stdin.
    if (IsSessionCommand(command)) return RunSessionCommand(args, out, err, stdin);
    if (command == "open") return RunOpenCommand(args, out, err);
    if (command == "help" || command == "--help" || command == "-h") {
        std::fputs(kUsage, out);
        std::fputs(kSessionUsage, out);
        std::fputs(kOpenUsage, out);
        return kExitOk;
    }
    std::fprintf(err, "wren-frame: unknown command %s\n%s", command.c_str(), kUsage);
    return kExitUsage;
}

}  // namespace

namespace {

// The command's exit code, or an interrupted run's.
int RunUninterrupted(const std::vector<std::string>& args, std::FILE* out, std::FILE* err)
{
    const int exitCode = RunOneCommand(args, out, err);
    // Asked after the command has returned, so an interruption overrides its code even if that was
    // kExitOk.
    if (!Interrupted()) return exitCode;
    std::string written;
    // Each entry brings its own "; " in front, so that the message reads "had written to disk; the
    // registry ... holds ...".
    for (const std::string& what : WrittenToDisk()) written += "; " + what;
    std::fprintf(err, "wren-frame: interrupted by %s: the run ended early %s\n", InterruptingSignalName(),
                 written.empty() ? "and saved nothing" : ("but had written to disk" + written).c_str());
    return InterruptedExitCode();
}

}  // namespace

int RunCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err)
{
    // The platform names its registry file as text.
    if (const std::string registry = RegistryFileName(); !utf8::IsValid(registry)) {
        std::fprintf(err, "wren-frame: %s\n", NotUtf8Refusal("the registry file", registry).c_str());
        return kExitFailed;
    }
    // Outside strict mode the record of missing names is neither cleared nor printed.
    if (!StrictModeRequested()) return RunUninterrupted(args, out, err);
    // Must come before the command, or names recorded earlier in the same process would count
    // against this one.
    ClearMissingNames();
    const int exitCode = RunUninterrupted(args, out, err);
    const std::vector<MissingName> missing = RecordedMissingNames();
    for (const MissingName& name : missing) {
        std::fprintf(err, "missing %s: %s\n", Narrow(name.kind).c_str(), Narrow(name.name).c_str());
    }
    // The record is limited in size, so the number left out is given too; otherwise the list would
    // look complete.
    if (const std::size_t dropped = DroppedMissingNames(); dropped != 0) {
        std::fprintf(err, "missing names: %zu more not listed (the record keeps the first %zu)\n", dropped,
                     kMaxMissingNames);
    }
    // Missing names change only a successful result. A command that failed or was interrupted
    // keeps its own code, although the names are still printed.
    return missing.empty() || exitCode != kExitOk ? exitCode : kExitMissingNames;
}

}  // namespace wren::frame
