#include "frame/OpenCommand.h"

#include "frame/FrameCommands.h"
#include "frame/FrameFiles.h"
#include "frame/FrameText.h"
#include "frame/Interruption.h"
#include "frame/Session.h"
#include "frame/SessionCommands.h"
#include "frame/host/MethodHost.h"

#include "platform/atl/AtlHost.h"
#include "platform/automation/ComBstr.h"
#include "platform/com/Guid.h"
#include "platform/com/HResult.h"
#include "platform/controls/CommCtrl.h"
#include "platform/fdt/FdtDtm.h"
#include "platform/gendtm/ContainerControl.h"
#include "platform/mfc/PropertySheetRecords.h"
#include "platform/threading/Clock.h"
#include "platform/windows/MessageBox.h"
#include "platform/windows/MessageWait.h"
#include "platform/windows/UserInput.h"
#include "platform/windows/WindowDescription.h"
#include "platform/windows/WindowImage.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace wren::frame {

const char* const kOpenUsage =
    "  open ID [options]      open the DTM's user interface of function ID in a window of the frame\n"
    "                         against the simulated Wren (connected first), play an input script,\n"
    "                         write the window's image, release the user interface and the DTM\n"
    "    --offline            open it offline (the DTM is not connected): the user interface works\n"
    "                         on the offline data set (--load FILE starts from a saved one)\n"
    "    --save FILE          save the DTM's state to FILE after the user interface closed, unless a\n"
    "                         step failed\n"
    "    --data DIR           the DTM's data folder for this run instead of the registered one (the\n"
    "                         registry keeps the registered one)\n"
    "    --png FILE           write the window's image to FILE at the end\n"
    "    --whole-page         images (--png, png) show the whole page: the window grows for them\n"
    "                         until nothing in it scrolls\n"
    "    --describe FILE      write the window's description to FILE at the end (- for the\n"
    "                         output): a line per visible control, \"ID ROLE: TEXT\", in tab order;\n"
    "                         the last page shown when the user interface closed during the run\n"
    "    --device-report FILE write what the run did to the simulated device to FILE (- for the\n"
    "                         output): the last page's title, the other and the write commands\n"
    "                         received, and each item whose value changed\n"
    "    --input SCRIPT       play the steps of SCRIPT (a regular file of at most 1 MiB), one a line\n"
    "                         (# starts a comment):\n"
    "                           click X Y      a left click at X, Y of the window's client area\n"
    "                           key NAME       a key: TAB RETURN ESCAPE LEFT RIGHT UP DOWN HOME END\n"
    "                                          BACK DELETE SPACE\n"
    "                           type TEXT      the characters of TEXT by their keys\n"
    "                           wait           until the DTM's exchange with the device has come to rest\n"
    "                           settle [S]     until the page shown waits for the user: no request to\n"
    "                                          the device for 4 s (no repetition pending) and a push\n"
    "                                          button of the page enabled, or the window closed; at\n"
    "                                          most S seconds (default 240), else the step fails\n"
    "                           png FILE       write the window's image to FILE\n"
    "                           describe FILE  write the window's description to FILE (- for the output)\n"
    "                           page           print the title of the page shown\n"
    "                           scroll top | scroll bottom | scroll up N | scroll down N\n"
    "                           scroll pageup N | scroll pagedown N\n"
    "                                          scroll the page shown as its vertical scroll bar does\n"
    "                                          (WM_VSCROLL; N arrow or page clicks); without a scroll\n"
    "                                          bar on the page, the nearest window around the focus\n"
    "                                          that has one\n"
    "                           focus          print the window with the keyboard focus and its parents\n"
    "                           press TEXT     click the shown push button whose caption is TEXT\n"
    "                                          (Next, Cancel, Finish...) where it is, scrolled into\n"
    "                                          view first\n"
    "                           device ITEM    print the simulated device's value of ITEM\n"
    "                           device ITEM=VALUE\n"
    "                                          set the simulated device's ITEM (the DTM sees it when it\n"
    "                                          reads the item next)\n"
    "                           fault KIND [N] | fault CMD=KIND [N] | fault clear\n"
    "                                          the simulated device meets the next N requests (a\n"
    "                                          number or all, the default) of every command or of\n"
    "                                          command CMD (the extended number for command 31) with\n"
    "                                          KIND: busy, time-out, silent, delayed or a response\n"
    "                                          code; clear ends every fault, the command line's too\n"
    "                           busy click X Y | busy key NAME\n"
    "                                          give the click or key while the next page initialises\n"
    "                           answer BUTTON  press BUTTON (buttonYes, buttonNo, buttonCancel, ...) in\n"
    "                                          the next dialog of the DTM\n"
    "                           close          close the user interface as the user closes the window\n"
    "                                          (it may refuse); the run ends by closing it too\n"
    "                           close-request  the user interface asks the frame to close it\n"
    "                           upload | download\n"
    "                                          the frame asks the DTM for an upload or a download\n"
    "                                          and waits for its end (a failed one fails the step)\n"
    "                         A method started from the screen (a launch button) runs in the method\n"
    "                         host's window: the steps go to that window until the method ends, then\n"
    "                         to the screen again (answer presses a button of the host's message box;\n"
    "                         busy and close-request are for the frame's own screen)\n"
    "    --quiet, --device ITEM=VALUE, --busy N, --answers FILE, --user-level LEVEL and the other\n"
    "    options of the session and the simulated device: as for the session commands\n";

namespace {

constexpr wchar_t kScreenWindowClass[] = L"WrenFrameScreen";
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 400;
// The navigation container's window holds its menu beside a screen, the menu as tall as the
// container's template: room for both.
constexpr int kNavigationWidth = 860;
constexpr int kNavigationHeight = 660;
// How long the GUI object may take to show its first page once its exchange with the device rests.
constexpr std::chrono::seconds kPageWait{5};
// How long a method host may take to handle one step of the script.
constexpr std::chrono::seconds kHostStepLimit{30};
// A page has settled when no request went to the device for longer than the longest pause a
// method makes between the repetitions of a request (3 s) or the steps of its page timer.
constexpr std::chrono::seconds kSettleQuiet{4};
constexpr int kSettleDefaultSeconds = 240;

struct ScriptKeyName {
    const char* name;
    int vk;
};
constexpr ScriptKeyName kScriptKeyNames[] = {
    {"TAB", VK_TAB},     {"RETURN", VK_RETURN}, {"ESCAPE", VK_ESCAPE}, {"LEFT", VK_LEFT},
    {"RIGHT", VK_RIGHT}, {"UP", VK_UP},         {"DOWN", VK_DOWN},     {"HOME", VK_HOME},
    {"END", VK_END},     {"BACK", VK_BACK},     {"DELETE", VK_DELETE}, {"SPACE", VK_SPACE},
};

// One step of an input script.
struct ScriptStep {
    enum class Kind {
        Click,
        Key,
        Type,
        Wait,
        Png,
        Describe,
        Page,
        Focus,
        Device,
        Fault,
        Answer,
        Close,
        CloseRequest,
        Scroll,
        Upload,
        Download,
        Settle,
        Press
    };
    Kind kind = Kind::Wait;
    POINT point{};
    int vk = 0;
    int scrollCode = 0;                // SB_TOP, SB_BOTTOM, SB_LINEUP, ...
    int scrollTimes = 1;               // how often the scroll bar sends it
    int seconds = 0;                   // the time limit of a settle step
    std::wstring text;                 // typed text, file name, item name or button name
    std::optional<DeviceFault> fault;  // the fault a fault step sets; none: it clears them
    bool whileBusy = false;
    int line = 0;
};

struct OpenCommandLine {
    int functionId = 0;
    SessionOptions options;
    bool quiet = false;
    bool offline = false;  // opened without connecting
    std::optional<std::string> png;
    bool wholePage = false;                   // images of the whole page, not of the window
    std::optional<std::string> describe;      // the window's description at the end
    std::optional<std::string> deviceReport;  // what the run did to the simulated device
    std::optional<std::string> saveFile;      // the DTM's state after the user interface closed
    std::vector<ScriptStep> script;
};

std::optional<int> ParseScriptNumber(const std::string& text)
{
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || number < -100000 || number > 100000) return std::nullopt;
    return static_cast<int>(number);
}

// The operands of a scroll step: "top", "bottom", or a direction and a count of scroll bar clicks;
// the fault otherwise.
std::optional<std::string> ParseScrollStep(const std::string& operands, ScriptStep& step)
{
    static const std::pair<const char*, int> kDirections[] = {
        {"top", SB_TOP},       {"bottom", SB_BOTTOM}, {"up", SB_LINEUP},
        {"down", SB_LINEDOWN}, {"pageup", SB_PAGEUP}, {"pagedown", SB_PAGEDOWN},
    };
    std::istringstream words(operands);
    std::string direction, count, extra;
    words >> direction >> count >> extra;
    const auto known = std::find_if(std::begin(kDirections), std::end(kDirections),
                                    [&](const auto& entry) { return direction == entry.first; });
    if (known == std::end(kDirections) || !extra.empty()) {
        return "scroll takes top, bottom, up N, down N, pageup N or pagedown N";
    }
    step.kind = ScriptStep::Kind::Scroll;
    step.scrollCode = known->second;
    if (known->second == SB_TOP || known->second == SB_BOTTOM) {
        if (count.empty()) return std::nullopt;
        return "scroll " + direction + " takes no count";
    }
    const auto times = ParseScriptNumber(count);
    if (!times || *times < 1 || *times > 1000) return "scroll " + direction + " takes a count from 1 to 1000";
    step.scrollTimes = *times;
    return std::nullopt;
}

// The operands of a fault step: "clear", or "KIND" or "CMD=KIND" and a count of requests (a number
// or all, the default); the fault otherwise.
std::optional<std::string> ParseFaultStep(const std::string& operands, ScriptStep& step)
{
    std::istringstream words(operands);
    std::string spec, count, extra;
    words >> spec >> count >> extra;
    step.kind = ScriptStep::Kind::Fault;
    if (spec == "clear") {
        if (count.empty()) return std::nullopt;
        return "fault clear takes nothing more";
    }
    if (spec.empty() || !extra.empty()) return "fault takes KIND or CMD=KIND and a number of requests, or clear";
    int times = DevSim::WrenSimulator::kEveryTime;
    if (!count.empty() && count != "all") {
        const auto number = ParseScriptNumber(count);
        if (!number || *number < 1) return "fault takes a number of requests from 1, or all";
        times = *number;
    }
    std::string error;
    step.fault = ParseDeviceFault(spec, times, error);
    if (!step.fault) return error;
    return std::nullopt;
}

// Reads a script (a regular file within its bound); an error names the file and line.
std::optional<std::vector<ScriptStep>> ReadScript(const std::string& path, std::string& error)
{
    const std::optional<std::string> text = ReadOptionFile("--input", path, kMaxScriptFileBytes, error);
    if (!text) return std::nullopt;
    std::istringstream file(*text);
    std::vector<ScriptStep> steps;
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word[0] == '#') continue;
        ScriptStep step;
        step.line = number;
        auto fail = [&](const std::string& text) {
            error = path + ":" + std::to_string(number) + ": " + text;
            return std::nullopt;
        };
        if (word == "busy") {
            step.whileBusy = true;
            if (!(words >> word) || (word != "click" && word != "key")) return fail("busy takes a click or a key");
        }
        std::string rest;
        std::getline(words >> std::ws, rest);
        if (word == "click") {
            std::istringstream operands(rest);
            std::string x, y, extra;
            operands >> x >> y;
            const auto px = ParseScriptNumber(x);
            const auto py = ParseScriptNumber(y);
            if (!px || !py || (operands >> extra)) return fail("click takes X Y");
            step.kind = ScriptStep::Kind::Click;
            step.point = POINT{*px, *py};
        } else if (word == "key") {
            step.kind = ScriptStep::Kind::Key;
            for (const ScriptKeyName& key : kScriptKeyNames) {
                if (rest == key.name) step.vk = key.vk;
            }
            if (step.vk == 0) return fail("unknown key " + rest);
        } else if (word == "type" || word == "png" || word == "describe" || word == "device" || word == "answer" ||
                   word == "press") {
            if (rest.empty()) return fail(word + " needs an operand");
            step.kind = word == "type"       ? ScriptStep::Kind::Type
                        : word == "png"      ? ScriptStep::Kind::Png
                        : word == "describe" ? ScriptStep::Kind::Describe
                        : word == "device"   ? ScriptStep::Kind::Device
                        : word == "press"    ? ScriptStep::Kind::Press
                                             : ScriptStep::Kind::Answer;
            // A step holds its operand as text: a file name that is no UTF-8 would name another file.
            if (!utf8::IsValid(rest)) return fail(NotUtf8Refusal("the operand", rest));
            step.text = Wide(rest);
            if (step.kind == ScriptStep::Kind::Answer && !IsDialogButton(step.text)) {
                return fail(rest + " is no button (" + kDialogButtonNames + ")");
            }
        } else if (word == "settle") {
            step.kind = ScriptStep::Kind::Settle;
            step.seconds = kSettleDefaultSeconds;
            if (!rest.empty()) {
                const auto seconds = ParseScriptNumber(rest);
                if (!seconds || *seconds < 1 || *seconds > 3600)
                    return fail("settle takes a number of seconds from 1 to 3600");
                step.seconds = *seconds;
            }
        } else if (word == "scroll") {
            if (const auto fault = ParseScrollStep(rest, step)) return fail(*fault);
        } else if (word == "fault") {
            if (const auto fault = ParseFaultStep(rest, step)) return fail(*fault);
        } else if (word == "upload" || word == "download") {
            if (!rest.empty()) return fail(word + " takes no operand");
            step.kind = word == "upload" ? ScriptStep::Kind::Upload : ScriptStep::Kind::Download;
        } else if (word == "wait" || word == "page" || word == "focus" || word == "close" || word == "close-request") {
            if (!rest.empty()) return fail(word + " takes no operand");
            step.kind = word == "wait"    ? ScriptStep::Kind::Wait
                        : word == "page"  ? ScriptStep::Kind::Page
                        : word == "focus" ? ScriptStep::Kind::Focus
                        : word == "close" ? ScriptStep::Kind::Close
                                          : ScriptStep::Kind::CloseRequest;
        } else {
            return fail("unknown step " + word);
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

std::optional<OpenCommandLine> ParseOpen(const std::vector<std::string>& args, std::FILE* err)
{
    auto usage = [&](const std::string& text) {
        std::fprintf(err, "wren-frame: %s\n%s", text.c_str(), kOpenUsage);
        return std::nullopt;
    };
    OpenCommandLine command;
    std::optional<int> functionId;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--quiet") {
            command.quiet = true;
            continue;
        }
        if (arg == "--offline") {
            command.offline = true;
            continue;
        }
        if (arg == "--whole-page") {
            command.wholePage = true;
            continue;
        }
        if (std::optional<std::string> error = TakeSessionOption(args, i, command.options)) {
            if (!error->empty()) return usage(*error);
            continue;
        }
        if (arg.rfind("--", 0) != 0) {
            if (functionId) return usage("open takes one function id");
            functionId = ParseScriptNumber(arg);
            if (!functionId || *functionId <= 0) return usage(arg + " is not a function id");
            continue;
        }
        if (i + 1 >= args.size()) return usage(arg + " needs a value");
        const std::string& value = args[++i];
        if (arg == "--data") {
            command.options.dataFolder = value;
        } else if (arg == "--png") {
            command.png = value;
        } else if (arg == "--describe") {
            command.describe = value;
        } else if (arg == "--device-report") {
            command.deviceReport = value;
        } else if (arg == "--save") {
            if (auto refusal = SaveTargetRefusal(arg, value)) return usage(*refusal);
            command.saveFile = value;
        } else if (arg == "--input") {
            std::string error;
            auto script = ReadScript(value, error);
            if (!script) return usage(error);
            command.script = std::move(*script);
        } else {
            return usage("unknown option " + arg);
        }
    }
    if (!functionId) return usage("open needs a function id");
    command.functionId = *functionId;
    return command;
}

// The window with the keyboard focus on the calling thread and its parents: class, control id,
// visibility, size.
std::string FocusChain()
{
    std::string chain;
    for (HWND w = GetFocus(); w != nullptr; w = (GetWindowLongW(w, GWL_STYLE) & WS_CHILD) ? GetParent(w) : nullptr) {
        wchar_t name[128] = {};
        GetClassNameW(w, name, 128);
        RECT r{};
        GetWindowRect(w, &r);
        if (!chain.empty()) chain += " in ";
        chain += Narrow(name) + " #" + std::to_string(GetDlgCtrlID(w)) +
                 ((GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE) ? "" : " (hidden)") + " " +
                 std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
    }
    return chain.empty() ? "none" : chain;
}

// A value of the simulated device as text.
std::string DeviceValueText(const DevSim::Value& value)
{
    if (const auto* number = std::get_if<std::int64_t>(&value)) return std::to_string(*number);
    if (const auto* real = std::get_if<double>(&value)) {
        std::ostringstream text;
        text.precision(9);
        text << *real;
        return text.str();
    }
    return "\"" + Narrow(std::get<std::wstring>(value)) + "\"";
}

// What the run did to the simulated device: the write commands it received and every item whose
// value differs from `before`, a line each.
std::string DeviceReport(DevSim::WrenSimulator& device, const std::map<std::wstring, DevSim::Value>& before)
{
    std::string report;
    for (const bool writes : {false, true}) {
        report += writes ? "writes:" : "reads:";
        for (const std::uint16_t command : device.CommandsReceived(writes)) report += " " + std::to_string(command);
        report += "\n";
    }
    for (const auto& [item, value] : device.State()) {
        const auto old = before.find(item);
        // By their text: a value that is not a number equals itself.
        if (old != before.end() && DeviceValueText(old->second) == DeviceValueText(value)) continue;
        report += "changed: " + Narrow(item) + ": " +
                  (old != before.end() ? DeviceValueText(old->second) : std::string("none")) + " -> " +
                  DeviceValueText(value) + "\n";
    }
    return report;
}

// A click, key or typed text as a person gives it to `window` (client coordinates).
void GiveInput(HWND window, const ScriptStep& step)
{
    switch (step.kind) {
    case ScriptStep::Kind::Click: UserInput::Click(window, step.point); break;
    case ScriptStep::Kind::Key: UserInput::Key(step.vk); break;
    case ScriptStep::Kind::Type: UserInput::Type(step.text); break;
    default: break;
    }
}

// The tab row of a sheet inside `root`, if there is one.
HWND TabRowIn(HWND root)
{
    struct Search {
        HWND found = nullptr;
    } search;
    EnumChildWindows(
        root,
        [](HWND child, LPARAM data) -> BOOL {
            wchar_t name[64] = {};
            GetClassNameW(child, name, 64);
            if (std::wstring(name) != WC_TABCONTROLW) return TRUE;
            reinterpret_cast<Search*>(data)->found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The property sheet or wizard inside `root`, if one was made.
HWND SheetIn(HWND root)
{
    // A tab control whose parent answers it as its own is a sheet's (hidden in a wizard).
    const HWND tabs = TabRowIn(root);
    const HWND sheet = tabs != nullptr ? GetParent(tabs) : nullptr;
    if (sheet == nullptr || reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0)) != tabs) {
        return nullptr;
    }
    return sheet;
}

// Whether the sheet or wizard inside `root` has made its current page.
bool HasPageIn(HWND root)
{
    const HWND sheet = SheetIn(root);
    if (sheet == nullptr) return false;
    const auto page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    return page != nullptr && IsWindow(page);
}

// The title of the page the sheet inside `root` shows; none when it shows no page.
std::optional<std::string> PageTitleIn(HWND root)
{
    const HWND tabs = TabRowIn(root);
    const int index = tabs != nullptr ? static_cast<int>(SendMessageW(tabs, TCM_GETCURSEL, 0, 0)) : -1;
    wchar_t text[256] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 256;
    if (index < 0 || SendMessageW(tabs, TCM_GETITEMW, index, reinterpret_cast<LPARAM>(&item)) == 0) {
        return std::nullopt;
    }
    return Narrow(text);
}

// How far the scroll bar of `bar` (SB_HORZ, SB_VERT) of `window` can move: its range less its
// page; 0 when the bar is not shown (a range kept without a bar does not scroll).
int ScrollReach(HWND window, int bar)
{
    const DWORD shown = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    if (!IsWindowVisible(window) || (static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & shown) == 0) return 0;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    if (!GetScrollInfo(window, bar, &info)) return 0;
    return std::max(info.nMax - std::max(static_cast<int>(info.nPage) - 1, 0) - info.nMin, 0);
}

// Whether `window` shows a vertical scroll bar with somewhere to go.
bool ScrollsVertically(HWND window) { return ScrollReach(window, SB_VERT) > 0; }

// The windows inside `root`, each before its children.
std::vector<HWND> WindowsIn(HWND root)
{
    std::vector<HWND> found;
    EnumChildWindows(
        root,
        [](HWND child, LPARAM data) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(data)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// The push buttons shown inside `root` (Next, Cancel, Finish...), each with its caption as the
// user reads it (without the mnemonic's "&").
std::vector<std::pair<HWND, std::wstring>> PushButtonsIn(HWND root)
{
    std::vector<std::pair<HWND, std::wstring>> buttons;
    for (const HWND w : WindowsIn(root)) {
        wchar_t name[16] = {};
        GetClassNameW(w, name, 16);
        const DWORD type = static_cast<DWORD>(GetWindowLongW(w, GWL_STYLE)) & BS_TYPEMASK;
        if (std::wstring(name) != L"Button" || (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) ||
            !IsWindowVisible(w)) {
            continue;
        }
        wchar_t text[128] = {};
        GetWindowTextW(w, text, 128);
        std::wstring caption = text;
        std::erase(caption, L'&');
        buttons.emplace_back(w, std::move(caption));
    }
    return buttons;
}

// Whether the page shown inside `root` waits for the user: one of its push buttons is enabled.
bool OffersButtonIn(HWND root)
{
    const auto buttons = PushButtonsIn(root);
    return std::any_of(buttons.begin(), buttons.end(),
                       [](const auto& button) { return IsWindowEnabled(button.first); });
}

// The client area of `window` in screen coordinates.
RECT ClientAreaOnScreen(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return client;
}

// The middle of `window` in screen coordinates, when it shows through every window around it up to
// `root`'s client area; none when one of them cuts it off.
std::optional<POINT> ShownMiddle(HWND window, HWND root)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    const POINT middle{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    for (HWND around = GetParent(window); around != nullptr; around = GetParent(around)) {
        const RECT client = ClientAreaOnScreen(around);
        if (middle.x < client.left || middle.x >= client.right || middle.y < client.top || middle.y >= client.bottom) {
            return std::nullopt;
        }
        if (around == root) break;
    }
    return middle;
}

// Scrolls the windows around `window` up to `root` that show a scroll bar, by its arrows as a user
// would, until the middle of `window` lies in each one's client area or the bar goes no further.
void ScrollIntoView(HWND window, HWND root)
{
    constexpr int kMostSteps = 1000;
    for (HWND around = GetParent(window); around != nullptr; around = GetParent(around)) {
        for (const int bar : {SB_VERT, SB_HORZ}) {
            if (ScrollReach(around, bar) == 0) continue;
            const UINT message = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
            // Where the middle lies against the client area along the bar: < 0 before it, > 0 after.
            auto side = [&] {
                RECT rect{};
                GetWindowRect(window, &rect);
                const RECT client = ClientAreaOnScreen(around);
                const LONG middle = bar == SB_VERT ? (rect.top + rect.bottom) / 2 : (rect.left + rect.right) / 2;
                const LONG first = bar == SB_VERT ? client.top : client.left;
                const LONG end = bar == SB_VERT ? client.bottom : client.right;
                return middle < first ? -1 : middle >= end ? 1 : 0;
            };
            bool scrolled = false;
            for (int step = 0, where = side(); where != 0 && step < kMostSteps; ++step, where = side()) {
                const int before = GetScrollPos(around, bar);
                SendMessageW(around, message, MAKEWPARAM(static_cast<WORD>(where < 0 ? SB_LINEUP : SB_LINEDOWN), 0), 0);
                PumpPendingMessages();  // the content moves to the new position
                scrolled = true;
                if (GetScrollPos(around, bar) == before) break;
            }
            if (scrolled) SendMessageW(around, message, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
        }
        if (around == root) break;
    }
    PumpPendingMessages();
}

// A click on the middle of the shown, enabled push button captioned `caption` inside `root`,
// scrolled into view first as a user would; the reason when there is no such button, it is
// disabled or it cannot be brought into view (a click outside the window reached nothing). On the
// window's own thread.
std::optional<std::string> PressButtonIn(HWND root, const std::wstring& caption)
{
    bool disabled = false;
    for (const auto& [button, text] : PushButtonsIn(root)) {
        if (text != caption) continue;
        // A click on a disabled button does nothing: the step would pass and press nothing.
        if (!IsWindowEnabled(button)) {
            disabled = true;
            continue;
        }
        if (!ShownMiddle(button, root)) ScrollIntoView(button, root);
        std::optional<POINT> middle = ShownMiddle(button, root);
        if (!middle) {
            RECT rect{};
            GetWindowRect(button, &rect);
            POINT corner{rect.left, rect.top};
            ScreenToClient(root, &corner);
            RECT client{};
            GetClientRect(root, &client);
            return "the button " + Narrow(caption) + " lies outside the window (at " + std::to_string(corner.x) + ", " +
                   std::to_string(corner.y) + " of its " + std::to_string(client.right) + " by " +
                   std::to_string(client.bottom) + " client area) and nothing scrolls it into view";
        }
        ScreenToClient(root, &*middle);
        UserInput::Click(root, *middle);
        return std::nullopt;
    }
    if (disabled) return "the button " + Narrow(caption) + " is disabled";
    return "no button " + Narrow(caption) + " is shown";
}

// The window a scroll step scrolls inside `root`: the page the sheet shows when it scrolls, else
// the nearest window around the focus that does, else the outermost window that does (a GUI
// object's window around a sheet larger than it).
HWND ScrollTargetIn(HWND root)
{
    const HWND sheet = SheetIn(root);
    const auto page =
        sheet != nullptr ? reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)) : nullptr;
    if (page != nullptr && IsWindow(page) && ScrollsVertically(page)) return page;
    for (HWND w = GetFocus(); w != nullptr && (w == root || IsChild(root, w)); w = GetParent(w)) {
        if (ScrollsVertically(w)) return w;
    }
    for (const HWND w : WindowsIn(root)) {
        if (ScrollsVertically(w)) return w;
    }
    return nullptr;
}

// The test's look at a grown window (SetWholePageProbeForTesting).
std::function<void(HWND)>& WholePageProbe()
{
    static std::function<void(HWND)> probe;
    return probe;
}

// Where a window stands in its parent's client area (on the screen for a top-level one).
RECT PlaceInParent(HWND window)
{
    RECT place{};
    GetWindowRect(window, &place);
    const bool child = (static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & WS_CHILD) != 0;
    if (const HWND parent = GetParent(window); child && parent != nullptr) {
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
    }
    return place;
}

// Grows windows inside a frame's window for an image of the whole page, and puts each back where
// and as large as it was. On the window's own thread.
class WholePageGrowth {
public:
    explicit WholePageGrowth(HWND root) : m_root(root) {}
    WholePageGrowth(const WholePageGrowth&) = delete;
    WholePageGrowth& operator=(const WholePageGrowth&) = delete;
    ~WholePageGrowth() { Restore(); }

    // Grows the windows that scroll what they hold, outermost first, until none shows a scroll bar
    // or the frame's window reaches kLargest. A window's scroll range need not count pixels (a
    // page scrolls by 5): its room is found by trial, the least room that takes its bar away.
    void Grow()
    {
        constexpr int kRounds = 8;
        for (int round = 0; round < kRounds; ++round) {
            bool grew = false;
            for (const HWND w : WindowsIn(m_root)) {
                if (m_stuck.contains(w) || GetWindow(w, GW_CHILD) == nullptr) continue;
                for (const int bar : {SB_VERT, SB_HORZ}) {
                    if (ScrollReach(w, bar) > 0) grew = GrowUntilShown(w, bar) || grew;
                }
                if (grew) break;  // the windows inside have laid out anew
            }
            if (!grew) return;
        }
    }

    // Every window back as it was, the innermost last grown first.
    void Restore()
    {
        for (auto at = m_changed.rbegin(); at != m_changed.rend(); ++at) {
            SetWindowPos(at->first, nullptr, at->second.left, at->second.top, at->second.right - at->second.left,
                         at->second.bottom - at->second.top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
        if (!m_changed.empty()) PumpPendingMessages();
        m_changed.clear();
    }

private:
    static constexpr int kLargest = 4000;  // the desktop's limit of a window's side

    // Gives `window` as much room along `bar` as takes its scroll bar away: false when no room the
    // frame's window can take does (a bar that does not scroll the window's size; it is left
    // as it was).
    bool GrowUntilShown(HWND window, int bar)
    {
        RECT frame{};
        GetWindowRect(m_root, &frame);
        const int most = kLargest - (bar == SB_VERT ? frame.bottom - frame.top : frame.right - frame.left);
        int given = 0;
        const auto give = [&](int room) {
            MakeRoom(window, bar, room - given);
            given = room;
            return ScrollReach(window, bar) == 0;
        };
        // Doubled until the bar goes, then halved back to the least room that takes it away.
        int tooLittle = 0;
        int enough = std::min(std::max(ScrollReach(window, bar), 1), most);
        while (enough <= 0 || !give(enough)) {
            tooLittle = enough;
            if (enough >= most) {
                give(0);
                m_stuck.insert(window);
                return false;
            }
            enough = std::min(enough * 2, most);
        }
        while (enough - tooLittle > 1) {
            const int middle = tooLittle + (enough - tooLittle) / 2;
            (give(middle) ? enough : tooLittle) = middle;
        }
        give(enough);
        return true;
    }

    // Makes `room` pixels (fewer when negative) at the bottom (SB_VERT) or right edge of `window`
    // and of each window around it: a window beside one of them that lies wholly beyond its edge
    // moves with the edge (a sheet's buttons below its page), one that reaches across it grows (the
    // tab control behind the page).
    void MakeRoom(HWND window, int bar, int room)
    {
        if (room == 0) return;
        const bool vertical = bar == SB_VERT;
        for (HWND w = window; w != nullptr; w = GetParent(w)) {
            const RECT place = PlaceInParent(w);
            const LONG edge = vertical ? place.bottom : place.right;
            if (w != m_root) {
                for (HWND beside = GetWindow(GetParent(w), GW_CHILD); beside != nullptr;
                     beside = GetWindow(beside, GW_HWNDNEXT)) {
                    if (beside == w) continue;
                    const RECT other = PlaceInParent(beside);
                    const LONG start = vertical ? other.top : other.left;
                    const LONG end = vertical ? other.bottom : other.right;
                    if (start >= edge) {
                        Move(beside, other, vertical ? 0 : room, vertical ? room : 0, 0, 0);
                    } else if (end >= edge) {
                        Move(beside, other, 0, 0, vertical ? 0 : room, vertical ? room : 0);
                    }
                }
            }
            Move(w, place, 0, 0, vertical ? 0 : room, vertical ? room : 0);
            if (w == m_root) break;
        }
        PumpPendingMessages();
    }

    // Moves and sizes a window, noting first where it was.
    void Move(HWND window, const RECT& place, int dx, int dy, int dw, int dh)
    {
        if (std::none_of(m_changed.begin(), m_changed.end(), [window](const auto& c) { return c.first == window; })) {
            m_changed.emplace_back(window, place);
        }
        SetWindowPos(window, nullptr, place.left + dx, place.top + dy, place.right - place.left + dw,
                     place.bottom - place.top + dh, SWP_NOZORDER | SWP_NOACTIVATE);
    }

    HWND m_root;
    std::vector<std::pair<HWND, RECT>> m_changed;
    std::set<HWND> m_stuck;
};

// Scrolls as the vertical scroll bar of the target does: the step's code as often as it says, then
// SB_ENDSCROLL, as the bar sends when the button comes up. The position reached out of the
// largest; none when nothing inside `root` scrolls. On the window's own thread.
std::optional<std::pair<int, int>> ScrollIn(HWND root, const ScriptStep& step)
{
    const HWND target = ScrollTargetIn(root);
    if (target == nullptr) return std::nullopt;
    for (int i = 0; i < step.scrollTimes; ++i) {
        SendMessageW(target, WM_VSCROLL, MAKEWPARAM(static_cast<WORD>(step.scrollCode), 0), 0);
    }
    SendMessageW(target, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
    PumpPendingMessages();
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(target, SB_VERT, &info);
    return std::make_pair(info.nPos, info.nMax - std::max(static_cast<int>(info.nPage) - 1, 0));
}

// Draws a window with the popups its controls hold open (a dropped list, a calendar) and writes
// its image; on the window's own thread.
bool RenderToPng(HWND window, const std::string& path)
{
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return RenderWindowWithPopupsToPng(window, path, true);
}

// The visible controls inside a window as a screen reader tells them, a line each: the control id,
// its class or ProgID and what it shows ("1002 Button: Next, button, enabled"). On the window's
// own thread.
std::string DescribeControls(HWND root)
{
    std::string lines;
    for (const DescribedWindow& control : DescribeWindowTree(root)) {
        std::wstring text = control.description.text;
        for (std::size_t at = 0; (at = text.find_first_of(L"\r\n", at)) != std::wstring::npos;) {
            const std::size_t end = text.find_first_not_of(L"\r\n", at);
            text.replace(at, (end == std::wstring::npos ? text.size() : end) - at, L" / ");
            at += 3;
        }
        lines += std::to_string(control.id) + " " + Narrow(control.description.role) + ":" +
                 (text.empty() ? "" : " " + Narrow(text)) + "\n";
    }
    return lines;
}

LRESULT CALLBACK ScreenWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The GUI object fills the frame's window, as in a frame's docked pane: the size it asks for
    // is refused (it scrolls what does not fit).
    if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == AXN_POSRECTCHANGE) return 1;
    if (message == WM_SIZE) {
        if (const HWND holder = GetWindow(hwnd, GW_CHILD)) {
            SetWindowPos(holder, nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam), SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The frame's window of one user interface: a top-level window whose client area is an ActiveX
// host holding the GUI object. The view closes when the GUI object agrees (PrepareToRelease), at
// the frame's wish or when the DTM asks the frame; a refusal leaves it as it is.
// A method that the user interface starts in the method host takes the view over: the script's
// steps go to the host's window (on the host's thread) until the method ends.
class ScreenView {
public:
    ScreenView(Session& session, FrameConsole console) : m_session(session), m_console(console) {}
    ~ScreenView() { TearDown(); }
    ScreenView(const ScreenView&) = delete;
    ScreenView& operator=(const ScreenView&) = delete;

    bool Open(int functionId);
    bool Play(const std::vector<ScriptStep>& script);
    bool WritePng(const std::string& path);
    // The images show the whole page: the window grows until nothing inside it scrolls for the
    // image, and takes its size again after it.
    void RenderWholePages() { m_wholePage = true; }
    // Writes the description of the window shown (the method host's while a method runs) to the
    // file, or to the output for "-".
    bool WriteDescription(const std::string& path);
    // Writes the text to the file, or to the output for "-".
    bool WriteText(const std::string& path, const std::string& lines);
    // Keeps the description and title of the page shown after each step, for the end of a run in
    // which the user interface closed.
    void RememberLastPage() { m_remember = true; }
    // The end of the run: the description (or the title) of the window shown, or of the last page
    // shown before it closed.
    std::string EndDescription();
    std::string EndPage();
    // Closes the view at the end of the run; false when the GUI object refused (its edits were
    // not written). The window and the GUI object go either way.
    bool Close();

private:
    // PrepareToRelease; true when the GUI object agreed to close.
    bool PrepareToRelease();
    // The DTM's request to close the user interface of an invoke id.
    bool OnCloseRequest(const std::wstring& invokeId);
    // The window and the GUI object go (after PrepareToRelease, or at the end whatever it said).
    void TearDown();
    bool IsOpen() const { return m_control && !m_closeAccepted; }
    bool Fail(const std::string& text)
    {
        std::fprintf(m_console.err, "wren-frame: %s\n", text.c_str());
        return false;
    }
    bool Run(const ScriptStep& step);
    // "device ITEM=VALUE": sets the simulated device's item.
    bool SetDevice(const std::wstring& assignment);
    bool RunOnHost(const RunningMethodHost& host, const ScriptStep& step);
    // "settle": pumps until the page shown waits for the user (see the usage), or the step's limit.
    bool SettlePage(const ScriptStep& step);
    // Whether the window shown (the method host's while a method runs) offers an enabled push
    // button; true when it is closed.
    bool OffersButton();
    // Takes the view to a method host that started and back from those that ended; false when a
    // new host shows no page.
    bool FollowMethodHosts();
    // Closes the method hosts still running as the user closes their windows; false when one
    // refused.
    bool CloseMethodHosts();
    const RunningMethodHost* ActiveHost() const { return m_hosts.empty() ? nullptr : &m_hosts.back(); }
    // Pumps this thread's messages until done (or the host step limit).
    void PumpUntil(const std::function<bool()>& done) { (void)m_session.PumpUntil(done, kHostStepLimit); }
    // Runs fn on the host thread, then lets the host handle what it caused.
    bool OnHost(const RunningMethodHost& host, std::function<void()> fn);
    std::string Line(const ScriptStep& step) const { return "line " + std::to_string(step.line) + ": "; }
    // Whether the screen shows the wait cursor: a page initialises, or an operation runs.
    bool ShowsWaitCursor() const;
    static LRESULT CALLBACK SentMessageHook(int code, WPARAM wParam, LPARAM lParam);
    void OnSentMessage();

    Session& m_session;
    FrameConsole m_console;
    int m_functionId = 0;
    std::wstring m_invokeId;
    bool m_closeAccepted = false;  // the GUI object agreed to close while a step ran
    HWND m_window = nullptr;
    HWND m_holder = nullptr;
    CComPtr<IDtmActiveXControl> m_control;
    std::vector<ScriptStep> m_busyInput;  // given while the next page initialises
    HHOOK m_hook = nullptr;
    bool m_inHook = false;
    std::vector<RunningMethodHost> m_hosts;  // the method hosts the view follows, newest last
    // The description and title of the window shown (the method host's while a method runs);
    // none when it is closed.
    std::optional<std::string> CurrentDescription();
    std::optional<std::string> CurrentPage();
    void Remember();

    // Grows the window until nothing inside it scrolls, writes its image, and gives it back its size.
    bool RenderWholePage(const std::string& path);

    bool m_wholePage = false;
    bool m_remember = false;
    std::string m_lastDescription;
    std::string m_lastPage;
    static ScreenView* s_hooked;
};

ScreenView* ScreenView::s_hooked = nullptr;

bool ScreenView::Open(int functionId)
{
    const std::wstring functionCall =
        L"<FDT xmlns=\"x-schema:DTMFunctionCallSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" "
        L"xmlns:func=\"x-schema:DTMFunctionsSchema.xml\"><FDTFunctionCall func:functionId=\"" +
        std::to_wstring(functionId) + L"\"/></FDT>";
    CComQIPtr<IDtmActiveXInformation> information(m_session.Dtm());
    CComBSTR progId;
    if (!information || FAILED(information->GetActiveXProgId(CComBSTR(functionCall.c_str()), &progId)) ||
        progId.Length() == 0) {
        return Fail("the DTM offers no user interface for function " + std::to_string(functionId));
    }
    if (!m_console.quiet) std::fprintf(m_console.out, "open %d: %s\n", functionId, Narrow(BstrText(progId)).c_str());

    AtlAxWinInit();
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &ScreenWindowProc;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    windowClass.lpszClassName = kScreenWindowClass;
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (!GetClassInfoExW(nullptr, kScreenWindowClass, &existing) && RegisterClassExW(&windowClass) == 0) {
        return Fail("cannot register the frame's window class");
    }
    const std::wstring title = L"wren-frame: function " + std::to_wstring(functionId);
    const bool navigation = BstrText(progId).find(L"NavigationContainer") != std::wstring::npos;
    m_window = CreateWindowExW(0, kScreenWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                               navigation ? kNavigationWidth : kScreenWidth,
                               navigation ? kNavigationHeight : kScreenHeight, nullptr, nullptr, nullptr, nullptr);
    if (m_window == nullptr) return Fail("cannot create the frame's window");
    RECT client{};
    GetClientRect(m_window, &client);
    m_holder = CreateWindowExW(0, CAxWindowClassName, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom,
                               m_window, nullptr, nullptr, nullptr);
    CComPtr<IUnknown> created;
    HRESULT hr = m_holder != nullptr ? AtlAxCreateControl(progId, m_holder, nullptr, nullptr) : E_FAIL;
    if (SUCCEEDED(hr)) hr = AtlAxGetControl(m_holder, &created);
    if (SUCCEEDED(hr)) hr = created->QueryInterface(IID_IDtmActiveXControl, reinterpret_cast<void**>(&m_control));
    if (FAILED(hr)) return Fail("cannot create " + Narrow(BstrText(progId)) + ": " + HResultName(hr));

    GUID guid{};
    (void)CoCreateGuid(&guid);
    std::wstring invokeId = GuidToString(guid, false);
    m_functionId = functionId;
    m_invokeId = invokeId;
    m_session.FrameObject().SetViewCloser([this](const std::wstring& id) { return OnCloseRequest(id); });
    std::wstring call = functionCall;
    VARIANT_BOOL initialised = VARIANT_FALSE;
    hr = m_control->Init(invokeId.data(), call.data(), m_session.Dtm(), &initialised);
    if (FAILED(hr) || initialised == VARIANT_FALSE) {
        return Fail("the user interface of function " + std::to_string(functionId) + " did not initialise" +
                    (FAILED(hr) ? ": " + HResultName(hr) : std::string()));
    }
    m_hook = SetWindowsHookExW(WH_CALLWNDPROC, &ScreenView::SentMessageHook, nullptr, GetCurrentThreadId());
    s_hooked = this;
    // The screen opens once the reads that prepare it have been answered; the channel can rest
    // before the first of them goes out.
    m_session.Settle();
    if (!m_session.PumpUntil([this] { return HasPageIn(m_window) || !IsOpen(); }, kPageWait)) {
        const std::string what = "the user interface of function " + std::to_string(functionId);
        if (Interrupted()) return Fail(what + " showed no page before the run was interrupted");
        return Fail(SheetIn(m_window) == nullptr ? what + " showed no screen: the DTM made no sheet or wizard for it"
                                                 : what + " showed no page: none of its pages could be made");
    }
    if (!IsOpen()) return Fail("the user interface of function " + std::to_string(functionId) + " was closed");
    m_session.Settle();
    Remember();
    return true;
}

bool ScreenView::Play(const std::vector<ScriptStep>& script)
{
    for (const ScriptStep& step : script) {
        if (Interrupted()) return Fail(Line(step) + "not played: the run was interrupted");
        const RunningMethodHost* host = ActiveHost();
        const bool done = host != nullptr ? RunOnHost(*host, step) : Run(step);
        Remember();
        // A close the GUI object agreed to, at the DTM's request, while the step ran.
        if (m_closeAccepted) TearDown();
        if (!done || !FollowMethodHosts()) return false;
        Remember();
    }
    return true;
}

std::optional<std::string> ScreenView::CurrentDescription()
{
    if (const RunningMethodHost* host = ActiveHost()) {
        if (host->HasEnded()) return std::nullopt;
        const HWND window = host->Window();
        const auto described = std::make_shared<std::string>();
        if (!OnHost(*host, [window, described] { *described = DescribeControls(window); })) return std::nullopt;
        return *described;
    }
    if (m_window == nullptr) return std::nullopt;
    return DescribeControls(m_window);
}

std::optional<std::string> ScreenView::CurrentPage()
{
    if (const RunningMethodHost* host = ActiveHost()) {
        if (host->HasEnded()) return std::nullopt;
        const HWND window = host->Window();
        const auto title = std::make_shared<std::optional<std::string>>();
        if (!OnHost(*host, [window, title] { *title = PageTitleIn(window); })) return std::nullopt;
        return *title;
    }
    if (m_window == nullptr) return std::nullopt;
    return PageTitleIn(m_window);
}

void ScreenView::Remember()
{
    if (!m_remember) return;
    // A user interface on its way out shows nothing more: the page before stays the last one.
    auto description = CurrentDescription();
    auto title = CurrentPage();
    if (!description || description->empty() || !title) return;
    m_lastDescription = std::move(*description);
    m_lastPage = std::move(*title);
}

std::string ScreenView::EndDescription()
{
    auto description = CurrentDescription();
    return description && !description->empty() ? *description : m_lastDescription;
}

std::string ScreenView::EndPage()
{
    auto title = CurrentPage();
    return title && !title->empty() ? *title : m_lastPage;
}

bool ScreenView::Run(const ScriptStep& step)
{
    const bool needsView = step.kind == ScriptStep::Kind::Click || step.kind == ScriptStep::Kind::Key ||
                           step.kind == ScriptStep::Kind::Type || step.kind == ScriptStep::Kind::Png ||
                           step.kind == ScriptStep::Kind::Describe || step.kind == ScriptStep::Kind::Page ||
                           step.kind == ScriptStep::Kind::CloseRequest || step.kind == ScriptStep::Kind::Scroll;
    if (needsView && !IsOpen()) {
        return Fail("line " + std::to_string(step.line) + ": the user interface of function " +
                    std::to_string(m_functionId) + " is closed");
    }
    if (step.whileBusy) {
        m_busyInput.push_back(step);
        return true;
    }
    switch (step.kind) {
    case ScriptStep::Kind::Click:
    case ScriptStep::Kind::Key:
    case ScriptStep::Kind::Type: GiveInput(m_window, step); return true;
    case ScriptStep::Kind::Wait: m_session.Settle(); return true;
    case ScriptStep::Kind::Upload:
    case ScriptStep::Kind::Download: {
        // The frame's own request, as its menu makes it beside the open window; the DTM's
        // messages go to stderr, the end to stdout.
        const bool upload = step.kind == ScriptStep::Kind::Upload;
        const Session::Transfer transfer = upload ? m_session.Upload() : m_session.Download();
        const bool done = transfer == Session::Transfer::Done;
        std::fprintf(m_console.out, "%s: %s\n", upload ? "upload" : "download", done ? "done" : "failed");
        m_session.Settle();
        return done;
    }
    case ScriptStep::Kind::Settle: return SettlePage(step);
    case ScriptStep::Kind::Press:
        if (const std::optional<std::string> refusal = PressButtonIn(m_window, step.text)) {
            return Fail(Line(step) + *refusal);
        }
        return true;
    case ScriptStep::Kind::Png: return WritePng(Narrow(step.text));
    case ScriptStep::Kind::Describe: return WriteDescription(Narrow(step.text));
    case ScriptStep::Kind::Answer: m_session.FrameObject().AnswerNextDialog(step.text); return true;
    case ScriptStep::Kind::Close:
        if (!IsOpen()) return true;
        if (PrepareToRelease()) {
            TearDown();
            std::fprintf(m_console.out, "closed: function %d\n", m_functionId);
        } else {
            std::fprintf(m_console.out, "close refused: function %d stays open\n", m_functionId);
        }
        return true;
    case ScriptStep::Kind::CloseRequest: {
        CComQIPtr<IDtmContainerControl1> container(m_control);
        const HRESULT hr = container ? container->CloseContainerControl() : E_NOINTERFACE;
        if (FAILED(hr)) return Fail("the user interface cannot ask to be closed: " + HResultName(hr));
        std::fprintf(m_console.out, "close request: function %d %s\n", m_functionId,
                     m_closeAccepted ? "closed" : "stays open");
        return true;
    }
    case ScriptStep::Kind::Page: {
        const std::optional<std::string> title = PageTitleIn(m_window);
        if (!title) return Fail("the screen shows no page");
        std::fprintf(m_console.out, "page: %s\n", title->c_str());
        return true;
    }
    case ScriptStep::Kind::Focus: std::fprintf(m_console.out, "focus: %s\n", FocusChain().c_str()); return true;
    case ScriptStep::Kind::Scroll: {
        const auto reached = ScrollIn(m_window, step);
        if (!reached) return Fail(Line(step) + "nothing on the screen scrolls");
        if (!m_console.quiet) std::fprintf(m_console.out, "scroll: %d of %d\n", reached->first, reached->second);
        return true;
    }
    case ScriptStep::Kind::Fault:
        if (step.fault) {
            InjectDeviceFault(m_session.Device(), *step.fault);
        } else {
            m_session.Device().ClearFaults();
        }
        return true;
    case ScriptStep::Kind::Device: {
        if (step.text.find(L'=') != std::wstring::npos) return SetDevice(step.text);
        const std::optional<DevSim::Value> value = m_session.Device().Get(step.text);
        if (!value) return Fail("the simulated device has no item " + Narrow(step.text));
        std::wstring text;
        if (const auto* number = std::get_if<std::int64_t>(&*value)) {
            text = std::to_wstring(*number);
        } else if (const auto* real = std::get_if<double>(&*value)) {
            text = std::to_wstring(*real);
        } else {
            text = std::get<std::wstring>(*value);
        }
        std::fprintf(m_console.out, "device %s = %s\n", Narrow(step.text).c_str(), Narrow(text).c_str());
        return true;
    }
    }
    return true;
}

bool ScreenView::OnHost(const RunningMethodHost& host, std::function<void()> fn)
{
    return host.Run(
        [call = std::move(fn)] {
            call();
            PumpPendingMessages();
        },
        [this](const std::function<bool()>& done) { PumpUntil(done); });
}

bool ScreenView::RunOnHost(const RunningMethodHost& host, const ScriptStep& step)
{
    const HWND window = host.Window();
    if (step.whileBusy || step.kind == ScriptStep::Kind::CloseRequest) {
        return Fail(Line(step) + (step.whileBusy ? "busy input" : std::string("close-request")) +
                    " is for the frame's own screen, not the method host");
    }
    if (step.kind == ScriptStep::Kind::Upload || step.kind == ScriptStep::Kind::Download) {
        return Fail(Line(step) + "a transfer waits until the method has ended");
    }
    const std::string gone = Line(step) + "the method host ended before the step ran";
    switch (step.kind) {
    case ScriptStep::Kind::Click:
    case ScriptStep::Kind::Key:
    case ScriptStep::Kind::Type:
        // The input goes to the host's window as if the user gave it there; the host reacts on its
        // own thread while this one serves the business object.
        return OnHost(host, [window, step] { GiveInput(window, step); }) || Fail(gone);
    case ScriptStep::Kind::Wait:
        m_session.Settle();
        (void)OnHost(host, [] {});
        return true;
    case ScriptStep::Kind::Settle: return SettlePage(step);
    case ScriptStep::Kind::Press: {
        const auto refusal = std::make_shared<std::optional<std::string>>();
        const std::wstring caption = step.text;
        if (!OnHost(host, [window, caption, refusal] { *refusal = PressButtonIn(window, caption); })) {
            return Fail(gone);
        }
        if (*refusal) return Fail(Line(step) + **refusal + " in the method host");
        return true;
    }
    case ScriptStep::Kind::Png: {
        const auto written = std::make_shared<bool>(false);
        const std::string path = Narrow(step.text);
        if (!OnHost(host, [window, path, written] { *written = RenderToPng(window, path); }) || !*written) {
            return Fail("cannot write " + path);
        }
        if (!m_console.quiet) std::fprintf(m_console.out, "png: %s\n", path.c_str());
        return true;
    }
    case ScriptStep::Kind::Describe: return WriteDescription(Narrow(step.text));
    case ScriptStep::Kind::Page: {
        const auto title = std::make_shared<std::optional<std::string>>();
        if (!OnHost(host, [window, title] { *title = PageTitleIn(window); })) return Fail(gone);
        if (!*title) return Fail("the method host shows no page");
        std::fprintf(m_console.out, "page: %s\n", (*title)->c_str());
        return true;
    }
    case ScriptStep::Kind::Focus: {
        const auto chain = std::make_shared<std::string>();
        if (!OnHost(host, [chain] { *chain = FocusChain(); })) return Fail(gone);
        std::fprintf(m_console.out, "focus: %s\n", chain->c_str());
        return true;
    }
    case ScriptStep::Kind::Scroll: {
        const auto reached = std::make_shared<std::optional<std::pair<int, int>>>();
        if (!OnHost(host, [window, step, reached] { *reached = ScrollIn(window, step); })) return Fail(gone);
        if (!*reached) return Fail(Line(step) + "nothing in the method host scrolls");
        if (!m_console.quiet) std::fprintf(m_console.out, "scroll: %d of %d\n", (*reached)->first, (*reached)->second);
        return true;
    }
    case ScriptStep::Kind::Answer: {
        // The GUI object of a method host asks in message boxes of its own.
        std::wstring name = step.text;
        if (name.rfind(L"button", 0) == 0) name.erase(0, 6);
        const int button = MessageBoxButtonOfName(name);
        if (button == 0) return Fail(Line(step) + "no message box has a button " + Narrow(step.text));
        MessageBoxScript::Answer(button);
        return true;
    }
    case ScriptStep::Kind::Close:
        if (host.Close([this](const std::function<bool()>& done) { PumpUntil(done); })) {
            PumpUntil([&host] { return host.HasEnded(); });
            std::fprintf(m_console.out, "closed: method %s\n", Narrow(host.Title()).c_str());
        } else {
            std::fprintf(m_console.out, "close refused: method %s stays open\n", Narrow(host.Title()).c_str());
        }
        return true;
    case ScriptStep::Kind::Device:
    case ScriptStep::Kind::Fault:
    case ScriptStep::Kind::CloseRequest:
    case ScriptStep::Kind::Upload:
    case ScriptStep::Kind::Download: break;
    }
    return Run(step);
}

bool ScreenView::OffersButton()
{
    if (const RunningMethodHost* host = ActiveHost()) {
        if (host->HasEnded()) return true;
        const HWND window = host->Window();
        const auto offers = std::make_shared<bool>(false);
        if (!OnHost(*host, [window, offers] { *offers = OffersButtonIn(window); })) return true;
        return *offers;
    }
    return !IsOpen() || OffersButtonIn(m_window);
}

bool ScreenView::SettlePage(const ScriptStep& step)
{
    // The quiet and the limit are measured on the platform clock, as the pauses between the
    // repetitions are (fast in a test run, WREN_CLOCK_SPEED), so that a page settles, or fails to,
    // alike at any speed; the limit holds in real time as well. The quiet counts from the last
    // request the device received (its repetition included).
    const auto limit = std::chrono::seconds(step.seconds);
    const auto start = wren::Clock::Now();
    std::size_t seen = static_cast<std::size_t>(-1);
    auto quietSince = start;
    bool late = false;
    const bool ended = m_session.PumpUntil(
        [&] {
            const HartChannel::Counts& counts = m_session.ChannelCounts();
            const std::size_t requests = counts.connects + counts.disconnects + counts.transactions;
            const auto now = wren::Clock::Now();
            if (requests != seen || m_session.Channel()->AnswersDue() != 0) {
                seen = requests;
                quietSince = now;
            }
            if (now - quietSince >= kSettleQuiet && OffersButton()) return true;
            late = now - start >= limit;
            return late;
        },
        limit);
    const bool settled = ended && !late;
    if (settled) return true;
    if (Interrupted()) return Fail(Line(step) + "the page had not settled when the run was interrupted");
    return Fail(Line(step) + "the page did not settle within " + std::to_string(step.seconds) +
                " s: it still works with the device or offers no button");
}

bool ScreenView::SetDevice(const std::wstring& assignment)
{
    const std::size_t equals = assignment.find(L'=');
    const std::string error =
        SetDeviceItem(m_session.Device(), assignment.substr(0, equals), assignment.substr(equals + 1));
    if (!error.empty()) return Fail(error);
    std::fprintf(m_console.out, "device %s\n", Narrow(assignment).c_str());
    return true;
}

bool ScreenView::FollowMethodHosts()
{
    bool back = false;
    while (!m_hosts.empty() && m_hosts.back().HasEnded()) {
        std::fprintf(m_console.out, "method ended: %s\n", Narrow(m_hosts.back().Title()).c_str());
        m_hosts.pop_back();
        back = true;
    }
    // The window under the ended method comes to the front again, for the keys that follow.
    if (back && m_hosts.empty() && m_window != nullptr) SetForegroundWindow(m_window);
    const std::optional<RunningMethodHost> newest = NewestRunningMethodHost();
    if (!newest ||
        std::any_of(m_hosts.begin(), m_hosts.end(), [&](const RunningMethodHost& host) { return host.Is(*newest); })) {
        return true;
    }
    m_hosts.push_back(*newest);
    const RunningMethodHost& host = m_hosts.back();
    std::fprintf(m_console.out, "method host: %s\n", Narrow(host.Title()).c_str());
    // The method's first page comes once the reads that prepare it have been answered.
    m_session.Settle();
    const HWND window = host.Window();
    if (!m_session.PumpUntil([&] { return host.HasEnded() || HasPageIn(window); }, kPageWait)) {
        return Fail("the method host " + Narrow(host.Title()) + " showed no page");
    }
    (void)OnHost(host, [] {});
    return FollowMethodHosts();
}

bool ScreenView::CloseMethodHosts()
{
    bool closed = true;
    while (!m_hosts.empty()) {
        const RunningMethodHost host = m_hosts.back();
        m_hosts.pop_back();
        if (host.HasEnded()) continue;
        if (host.Close([this](const std::function<bool()>& done) { PumpUntil(done); })) {
            PumpUntil([&host] { return host.HasEnded(); });
            std::fprintf(m_console.out, "closed: method %s\n", Narrow(host.Title()).c_str());
        } else {
            closed = Fail("the method " + Narrow(host.Title()) + " refused to close");
        }
    }
    return closed;
}

bool ScreenView::ShowsWaitCursor() const
{
    const HWND tabs = TabRowIn(m_window);
    const HWND sheet = tabs != nullptr ? GetParent(tabs) : nullptr;
    if (sheet == nullptr) return false;
    const HCURSOR before = GetCursor();
    SetCursor(nullptr);
    SendMessageW(sheet, WM_SETCURSOR, reinterpret_cast<WPARAM>(sheet), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    const bool waiting = GetCursor() == LoadCursorW(nullptr, IDC_WAIT);
    SetCursor(before);
    return waiting;
}

LRESULT CALLBACK ScreenView::SentMessageHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && s_hooked != nullptr) s_hooked->OnSentMessage();
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// A page initialises inside the sheet's handling of a tab change, where no input is looked at
// unless the page waits for something; the input held for that moment is given at the first
// message sent while the sheet shows it is busy.
void ScreenView::OnSentMessage()
{
    if (m_inHook || m_busyInput.empty()) return;
    m_inHook = true;
    if (ShowsWaitCursor()) {
        const std::vector<ScriptStep> input = std::move(m_busyInput);
        m_busyInput.clear();
        for (const ScriptStep& step : input) GiveInput(m_window, step);
    }
    m_inHook = false;
}

bool ScreenView::WritePng(const std::string& path)
{
    if (const RunningMethodHost* host = ActiveHost()) {
        // The step carries its file as text.
        if (!utf8::IsValid(path)) return Fail(NotUtf8Refusal("the picture", path));
        ScriptStep step;
        step.kind = ScriptStep::Kind::Png;
        step.text = Wide(path);
        return RunOnHost(*host, step);
    }
    if (m_window == nullptr || !(m_wholePage ? RenderWholePage(path) : RenderToPng(m_window, path))) {
        return Fail("cannot write " + path);
    }
    NoteWrittenToDisk("the picture " + path + " was written");
    if (!m_console.quiet) std::fprintf(m_console.out, "png: %s\n", path.c_str());
    return true;
}

bool ScreenView::WriteDescription(const std::string& path)
{
    const std::optional<std::string> described = CurrentDescription();
    if (!described) return Fail("the user interface is closed: nothing to describe");
    return WriteText(path, *described);
}

bool ScreenView::WriteText(const std::string& path, const std::string& lines)
{
    if (path == "-") {
        std::fputs(lines.c_str(), m_console.out);
        return true;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!(file << lines) || !file.flush()) return Fail("cannot write " + path);
    NoteWrittenToDisk(path + " was written");
    if (!m_console.quiet) std::fprintf(m_console.out, "describe: %s\n", path.c_str());
    return true;
}

bool ScreenView::RenderWholePage(const std::string& path)
{
    // A resize lays out by messages alone: the pump takes them, with no wait for the device's
    // exchange to rest.
    WholePageGrowth growth(m_window);
    growth.Grow();
    if (WholePageProbe()) WholePageProbe()(m_window);
    const bool written = RenderToPng(m_window, path);
    growth.Restore();
    return written;
}

bool ScreenView::PrepareToRelease()
{
    VARIANT_BOOL released = VARIANT_FALSE;
    const HRESULT hr = m_control->PrepareToRelease(&released);
    return SUCCEEDED(hr) && released != VARIANT_FALSE;
}

bool ScreenView::OnCloseRequest(const std::wstring& invokeId)
{
    if (!IsOpen() || invokeId != m_invokeId) return false;
    // The GUI object may be inside the call that asked: it goes once the step is over.
    m_closeAccepted = PrepareToRelease();
    return m_closeAccepted;
}

bool ScreenView::Close()
{
    bool closed = CloseMethodHosts();
    if (IsOpen() && !PrepareToRelease()) {
        closed = Fail("the user interface of function " + std::to_string(m_functionId) +
                      " refused to close: its edits were not written");
        // The run ends all the same: the edits are discarded so that the user interface can go
        // with everything it holds.
        m_session.FrameObject().AnswerNextDialog(L"buttonNo");
        (void)PrepareToRelease();
        m_session.FrameObject().ForgetNextAnswers();
    }
    TearDown();
    return closed;
}

void ScreenView::TearDown()
{
    m_session.FrameObject().SetViewCloser(nullptr);
    m_closeAccepted = false;
    if (m_hook != nullptr) {
        UnhookWindowsHookEx(m_hook);
        m_hook = nullptr;
        s_hooked = nullptr;
    }
    m_control.Release();
    if (m_window != nullptr) {
        DestroyWindow(m_window);
        m_window = nullptr;
        m_holder = nullptr;
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

}  // namespace

void SetWholePageProbeForTesting(std::function<void(HWND)> probe) { WholePageProbe() = std::move(probe); }

int RunOpenCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err)
{
    std::optional<OpenCommandLine> command = ParseOpen(args, err);
    if (!command) return kExitUsage;
    const FrameConsole console{out, err, command->quiet};
    Session session(std::move(command->options), console);
    const bool started = session.Start();
    const std::map<std::wstring, DevSim::Value> before =
        started ? session.Device().State() : std::map<std::wstring, DevSim::Value>();
    bool ok = started && (command->offline || session.Connect());
    if (ok) {
        ScreenView view(session, console);
        if (command->describe || command->deviceReport) view.RememberLastPage();
        if (command->wholePage) view.RenderWholePages();
        ok = view.Open(command->functionId) && view.Play(command->script);
        if (command->png && ok) ok = view.WritePng(*command->png);
        // The end of the run is told also when a step failed: it is what the user saw.
        if (command->describe && !view.WriteText(*command->describe, view.EndDescription())) ok = false;
        const std::string endPage = view.EndPage();
        if (!view.Close()) ok = false;
        if (command->deviceReport &&
            !view.WriteText(*command->deviceReport,
                            "page: " + endPage + "\n" + DeviceReport(session.Device(), before))) {
            ok = false;
        }
    }
    if (!session.Disconnect()) ok = false;
    // A run with a failed step keeps the file as it was.
    if (command->saveFile) ok = session.SaveAfter(ok, command->saveFile, "open");
    return session.Release() && ok ? kExitOk : kExitFailed;
}

}  // namespace wren::frame
