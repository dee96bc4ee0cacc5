// The device screens' dialog templates as the built library holds them, against what each screen
// must contain. Each file of data/ describes one screen, one line per element ('#' starts a
// comment):
//
//   template ID "caption" [| scrolls to HEIGHT]      scrolls: a page taller than the visible 361
//                                                     units, which its page scrolls up to HEIGHT
//   group ID "caption" [| hidden]                     a group box; hidden: created without WS_VISIBLE
//   control ID CLASS NAME [| property, property...]   an ActiveX control of the control library
//   label ID TEXT_KEY [| property, ...]               a DtmStaticLabel (a key with spaces in quotes)
//   picture ID BITMAP_ID                              a static bitmap control
//   button ID "caption" [| no tab stop]               a push button
//   check ID "caption"                                a plain auto check box
//   list ID                                           a list view (a grid the page fills)
//
// Properties are written as the screens' descriptions word them: hidden, disabled, read-only,
// pop-up, no subscription, access N, source N, data mode N, text type N, function N, launch type N,
// caption key K, tooltip key K, caption "text", unit ITEM, range ITEM to ITEM, value "text",
// previous value "text", and outside: beyond the right edge of the page's content, to the right of
// every other control (the resource tool keeps all controls within the template). Each becomes
// the persisted property it stands for, which the control must persist with exactly that value.
// The template must hold every control the file lists, and nothing the file does not list.

#include "DtmLibrary.h"

#include "controls/labels/DataLabelTexts.h"

#include "platform/dialogs/DialogTemplate.h"
#include "platform/persist/ControlPropertyStream.h"
#include "platform/resources/Resources.h"
#include "platform/windows/StandardControls.h"
#include "platform/xml/XmlDom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr char kControlLibrary[] = "DTMControlsWrenR1.";
// The height the sheet shows of a page without scrolling, in dialog units.
constexpr short kVisibleHeight = 361;

struct ExpectedProperty {
    std::wstring key;   // persisted name, lower case
    std::string value;  // as ValueText gives it
};

struct ExpectedElement {
    std::string where;  // file:line
    std::string kind;   // group, control, label, picture
    int id = 0;
    std::string className;
    std::string name;  // item, text key, group caption or bitmap id
    std::vector<ExpectedProperty> properties;
    bool hidden = false;
    bool outside = false;
    bool noTabStop = false;
};

struct ExpectedScreen {
    std::string file;
    int templateId = 0;
    std::string caption;
    int pageHeight = kVisibleHeight;  // how high the template may be
    std::vector<ExpectedElement> elements;
};

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string Quoted(const std::string& text)
{
    const auto open = text.find('"');
    const auto close = text.rfind('"');
    return open != std::string::npos && close > open ? text.substr(open + 1, close - open - 1) : std::string();
}

bool IsNumber(const std::string& text)
{
    const std::size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
    return text.size() > digits && std::all_of(text.begin() + static_cast<std::ptrdiff_t>(digits), text.end(),
                                               [](char c) { return c >= '0' && c <= '9'; });
}

bool IsDataControl(const std::string& className)
{
    return className.rfind("DTMData", 0) == 0 || className == "DTMDateTimeControl";
}

// The persisted properties that one phrase stands for; an empty optional for a phrase that is none.
std::optional<std::vector<ExpectedProperty>> PropertiesOf(const std::string& phrase, const std::string& className,
                                                          ExpectedElement& element)
{
    using Properties = std::vector<ExpectedProperty>;
    if (phrase == "hidden") {
        element.hidden = true;
        return Properties{{L"idtmcontrol_visible", "false"}};
    }
    if (phrase == "disabled") return Properties{{L"idtmcontrol_enable", "false"}};
    if (phrase == "read-only") return Properties{{L"locked", "true"}};
    if (phrase == "pop-up") return Properties{{L"idtmcontrol_openpopup", "-1"}};
    if (phrase == "no subscription") return Properties{{L"idtmdatacontrol_cansubscribe", "false"}};
    if (phrase == "outside") {
        element.outside = true;
        return Properties{};
    }
    static const std::pair<const char*, const wchar_t*> numbers[] = {
        {"access ", L"idtmdatacontrol_access"},   {"source ", L"idtmdatacontrol_source"},
        {"data mode ", L"idtmcontrol_datamode"},  {"text type ", L"texttype"},
        {"function ", L"idtmcontrol_functionid"}, {"launch type ", L"idtmcontrol_launchtype"},
    };
    for (const auto& [prefix, key] : numbers) {
        const std::string start(prefix);
        if (phrase.rfind(start, 0) == 0 && IsNumber(phrase.substr(start.size()))) {
            return Properties{{key, phrase.substr(start.size())}};
        }
    }
    static const std::pair<const char*, const wchar_t*> words[] = {
        {"caption key ", L"idtmcontrol_caption"},
        {"tooltip key ", L"tooltiptext"},
        {"unit ", L"dtmdatagaugecontrol_unit"},
    };
    for (const auto& [prefix, key] : words) {
        const std::string start(prefix);
        if (phrase.rfind(start, 0) == 0 && phrase.find('"') == std::string::npos) {
            return Properties{{key, phrase.substr(start.size())}};
        }
    }
    if (phrase.rfind("range ", 0) == 0) {
        const auto to = phrase.find(" to ");
        if (to == std::string::npos) return std::nullopt;
        return Properties{{L"dtmdatagaugecontrol_lowerrange", phrase.substr(6, to - 6)},
                          {L"dtmdatagaugecontrol_upperrange", phrase.substr(to + 4)}};
    }
    if (phrase.rfind("caption \"", 0) == 0) {
        // A check box persists its caption text apart from the data control's caption.
        return Properties{{className == "DTMDataCheckBox" ? L"idtmdatacontrolcaption_text" : L"idtmdatacontrol_caption",
                           Quoted(phrase)}};
    }
    if (phrase.rfind("value \"", 0) == 0) return Properties{{L"idtmdatacontrol_value", Quoted(phrase)}};
    if (phrase.rfind("previous value \"", 0) == 0)
        return Properties{{L"idtmdatacontrol_previousvalue", Quoted(phrase)}};
    return std::nullopt;
}

// Reads one screen file; faults name the file and line.
ExpectedScreen ReadScreen(const std::filesystem::path& path, std::vector<std::string>& faults)
{
    ExpectedScreen screen;
    screen.file = path.filename().string();
    std::ifstream in(path);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        const std::string where = screen.file + ":" + std::to_string(number);
        const auto bar = line.find('|');
        const std::string head = Trim(line.substr(0, bar));
        std::istringstream words(head);
        ExpectedElement element;
        element.where = where;
        words >> element.kind >> element.id;
        if (!words) {
            faults.push_back(where + ": no element kind and id");
            continue;
        }
        if (element.kind == "template") {
            screen.templateId = element.id;
            screen.caption = Quoted(head);
            if (bar != std::string::npos) {
                const std::string phrase = Trim(line.substr(bar + 1));
                const std::string start = "scrolls to ";
                if (phrase.rfind(start, 0) == 0 && IsNumber(phrase.substr(start.size())) &&
                    std::stoi(phrase.substr(start.size())) > kVisibleHeight) {
                    screen.pageHeight = std::stoi(phrase.substr(start.size()));
                } else {
                    faults.push_back(where + ": unknown template property '" + phrase + "'");
                }
            }
            continue;
        }
        if (element.kind == "group") {
            element.className = "Button";
            element.name = Quoted(head);
        } else if (element.kind == "control") {
            words >> element.className >> element.name;
        } else if (element.kind == "label") {
            // A text key with spaces stands in quotes.
            element.className = "DtmStaticLabel";
            if (head.find('"') != std::string::npos) {
                element.name = Quoted(head);
            } else {
                words >> element.name;
            }
        } else if (element.kind == "picture") {
            element.className = "Static";
            words >> element.name;
        } else if (element.kind == "list") {
            element.className = "SysListView32";
            screen.elements.push_back(std::move(element));
            continue;
        } else if (element.kind == "button" || element.kind == "check") {
            element.className = "Button";
            element.name = Quoted(head);
            if (bar != std::string::npos) {
                const std::string phrase = Trim(line.substr(bar + 1));
                if (element.kind == "button" && phrase == "no tab stop") {
                    element.noTabStop = true;
                } else {
                    faults.push_back(where + ": unknown property '" + phrase + "'");
                }
            }
            screen.elements.push_back(std::move(element));
            continue;
        } else {
            faults.push_back(where + ": unknown element kind " + element.kind);
            continue;
        }
        if (element.kind == "control" || element.kind == "label") {
            const bool data = element.kind == "control" && IsDataControl(element.className);
            element.properties.push_back({data ? L"idtmdatacontrol_name" : L"idtmcontrol_name", element.name});
        }
        if (bar != std::string::npos) {
            std::istringstream phrases(line.substr(bar + 1));
            std::string phrase;
            while (std::getline(phrases, phrase, ',')) {
                phrase = Trim(phrase);
                if (phrase.empty()) continue;
                const auto properties = PropertiesOf(phrase, element.className, element);
                if (!properties) {
                    faults.push_back(where + ": unknown property '" + phrase + "'");
                    continue;
                }
                element.properties.insert(element.properties.end(), properties->begin(), properties->end());
            }
        }
        screen.elements.push_back(std::move(element));
    }
    if (screen.templateId == 0) faults.push_back(screen.file + ": no template line");
    return screen;
}

std::string ValueText(const ControlPropertyValue& value)
{
    if (const auto* s = std::get_if<SHORT>(&value)) return std::to_string(*s);
    if (const auto* l = std::get_if<LONG>(&value)) return std::to_string(*l);
    if (const auto* t = std::get_if<std::wstring>(&value)) return wren::utf8::FromWide(*t);
    if (const auto* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
    return "<object>";
}

struct CompiledTemplate {
    wren::DialogTemplateInfo info;
    std::map<int, ControlPropertySet> properties;  // by control id
};

std::optional<CompiledTemplate> LoadTemplate(HMODULE module, int id, std::string& fault)
{
    HRSRC found = FindResource(module, MAKEINTRESOURCEW(id), RT_DIALOG);
    if (found == nullptr) {
        fault = "no dialog template " + std::to_string(id) + " in the library";
        return std::nullopt;
    }
    const void* data = LockResource(LoadResource(module, found));
    CompiledTemplate compiled;
    std::wstring error;
    if (!wren::ParseDialogTemplate(data, SizeofResource(module, found), &compiled.info, &error)) {
        fault = "template " + std::to_string(id) + " does not parse: " + wren::utf8::FromWide(error);
        return std::nullopt;
    }
    for (const wren::DialogInitRecord& record : wren::DialogInitOf(module, MAKEINTRESOURCEW(id))) {
        if (record.message != wren::kDialogInitLoadFromStream) continue;
        ControlPropertySet set;
        if (FAILED(ControlPropertySet::FromBytes(record.data, &set, &error))) {
            fault = "control " + std::to_string(record.id) + " has a corrupt property stream";
            return std::nullopt;
        }
        compiled.properties[record.id] = std::move(set);
    }
    return compiled;
}

// What of the screen's file the compiled template lacks or holds otherwise.
std::vector<std::string> Lint(HMODULE module, const ExpectedScreen& screen)
{
    std::vector<std::string> faults;
    std::string fault;
    const auto compiled = LoadTemplate(module, screen.templateId, fault);
    if (!compiled) return {screen.file + ": " + fault};
    const wren::DialogTemplateInfo& info = compiled->info;
    if (wren::utf8::FromWide(info.caption) != screen.caption) {
        faults.push_back(screen.file + ": caption '" + wren::utf8::FromWide(info.caption) + "', expected '" +
                         screen.caption + "'");
    }
    if (info.cy > screen.pageHeight) {
        faults.push_back(screen.file + (screen.pageHeight > kVisibleHeight
                                            ? ": taller than its page height " + std::to_string(screen.pageHeight)
                                            : std::string(": taller than the visible page")));
    }
    // The right edge of the page's content: of every control not meant to lie beyond it (the
    // resource tool keeps every control within the template, so those lie in a strip of their own).
    std::set<int> beyond;
    for (const ExpectedElement& element : screen.elements) {
        if (element.outside) beyond.insert(element.id);
    }
    int contentRight = 0;
    for (const wren::DialogItemInfo& item : info.items) {
        if (beyond.count(static_cast<int>(item.id)) == 0) contentRight = std::max(contentRight, item.x + item.cx);
    }
    std::set<int> listed;
    for (const ExpectedElement& element : screen.elements) {
        const std::string at = element.where + ": " + std::to_string(element.id) + " ";
        listed.insert(element.id);
        // Two group boxes or a group box and a control never share an id on one template, but a
        // label may repeat a text key under two ids: the id decides.
        const auto item = std::find_if(info.items.begin(), info.items.end(), [&](const wren::DialogItemInfo& i) {
            return static_cast<int>(i.id) == element.id;
        });
        if (item == info.items.end()) {
            faults.push_back(at + "is not in the template");
            continue;
        }
        const std::string className = wren::utf8::FromWide(item->ClassName());
        const std::string wanted = element.kind == "control" || element.kind == "label"
                                       ? std::string(kControlLibrary) + element.className
                                       : element.className;
        if (className != wanted) {
            faults.push_back(at + "is a " + className + ", expected " + wanted);
            continue;
        }
        const bool inside =
            item->x >= 0 && item->y >= 0 && item->x + item->cx <= info.cx && item->y + item->cy <= info.cy;
        if (!inside) faults.push_back(at + "does not lie within the template");
        if (element.outside && item->x < contentRight) {
            faults.push_back(at + "lies on the page, expected beyond its right edge");
        }
        if (element.kind == "group") {
            if ((item->style & BS_TYPEMASK) != BS_GROUPBOX) faults.push_back(at + "is no group box");
            if (wren::utf8::FromWide(item->title) != element.name) {
                faults.push_back(at + "has the caption '" + wren::utf8::FromWide(item->title) + "', expected '" +
                                 element.name + "'");
            }
            if (element.hidden == ((item->style & WS_VISIBLE) != 0)) {
                faults.push_back(at + (element.hidden ? "is visible at start" : "is hidden at start"));
            }
            continue;
        }
        if (element.kind == "button" || element.kind == "check") {
            const DWORD type = element.kind == "button" ? BS_PUSHBUTTON : BS_AUTOCHECKBOX;
            if ((item->style & BS_TYPEMASK) != type) {
                faults.push_back(at + (element.kind == "button" ? "is no push button" : "is no auto check box"));
            }
            if (wren::utf8::FromWide(item->title) != element.name) {
                faults.push_back(at + "has the caption '" + wren::utf8::FromWide(item->title) + "', expected '" +
                                 element.name + "'");
            }
            if (element.noTabStop == ((item->style & WS_TABSTOP) != 0)) {
                faults.push_back(at + (element.noTabStop ? "is a tab stop" : "is no tab stop"));
            }
            continue;
        }
        if (element.kind == "list") continue;
        if (element.kind == "picture") {
            if ((item->style & SS_TYPEMASK) != SS_BITMAP || std::to_string(item->titleOrdinal) != element.name) {
                faults.push_back(at + "does not show bitmap " + element.name);
            }
            if (FindResource(module, MAKEINTRESOURCEW(std::stoi(element.name)), RT_BITMAP) == nullptr) {
                faults.push_back(at + "shows bitmap " + element.name + ", which the library lacks");
            }
            continue;
        }
        const auto stream = compiled->properties.find(element.id);
        if (stream == compiled->properties.end()) {
            faults.push_back(at + "persists no properties");
            continue;
        }
        for (const ExpectedProperty& property : element.properties) {
            const ControlPropertyValue* value = stream->second.Find(property.key);
            const std::string key = wren::utf8::FromWide(property.key);
            if (value == nullptr) {
                faults.push_back(at + "does not persist " + key);
            } else if (ValueText(*value) != property.value) {
                faults.push_back(at + key + " is '" + ValueText(*value) + "', expected '" + property.value + "'");
            }
        }
    }
    for (const wren::DialogItemInfo& item : info.items) {
        if (listed.count(static_cast<int>(item.id)) == 0) {
            faults.push_back(screen.file + ": control " + std::to_string(item.id) + " (" +
                             wren::utf8::FromWide(item.ClassName()) + ") is not listed");
        }
    }
    return faults;
}

std::vector<std::filesystem::path> ScreenFiles()
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(WREN_SCREEN_TEMPLATE_DATA)) {
        if (entry.path().extension() == ".txt") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace

TEST(ScreenTemplates, HoldEveryControlAsTheirScreenFileLists)
{
    ASSERT_NE(wren::test::Dtm().module, nullptr);
    const auto files = ScreenFiles();
    ASSERT_FALSE(files.empty());
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        std::vector<std::string> faults;
        const ExpectedScreen screen = ReadScreen(path, faults);
        const auto found = Lint(wren::test::Dtm().module, screen);
        faults.insert(faults.end(), found.begin(), found.end());
        EXPECT_TRUE(faults.empty()) << Joined(faults);
    }
}

// The lint itself: a description that differs from the template in one respect each is caught,
// and a phrase it does not know is reported rather than skipped.
TEST(ScreenTemplates, LintReportsEveryDifference)
{
    ASSERT_NE(wren::test::Dtm().module, nullptr);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "wren-screen-lint";
    std::filesystem::create_directories(folder);
    struct Case {
        const char* what;
        const char* lines;
        const char* fault;
    };
    // Display (5019) as it is: its group box and check boxes hidden, the combo box shown.
    const std::string display =
        "template 5019 \"Dialog\"\ngroup 1051 \"Display Options\" | hidden\n"
        "control 5025 DTMDataCheckBox lcd_display_items_bit1 | hidden, caption \"Percent of Range\"\n"
        "control 5123 DTMDataCheckBox lcd_display_items_bit0 | hidden, caption \"Sensor\"\n"
        "control 1041 DTMDataCheckBox lcd_display_items_bit2 | hidden, caption \"Terminal Temperature\"\n"
        "control 1042 DTMDataCheckBox lcd_display_items_bit3 | hidden, caption \"Electronics Temperature\"\n"
        "control 1043 DTMDataCheckBox lcd_display_items_bit4 | hidden, caption \"Supply Voltage\"\n"
        "label 5005 manual_setup_display_page_help | hidden\nlabel 5003 display_mode_label\n";
    const Case cases[] = {
        {"as it is", "control 1028 DTMDataComboBox lcd_operating_mode\n", nullptr},
        {"another item", "control 1028 DTMDataComboBox lcd_display_items\n",
         "idtmdatacontrol_name is 'lcd_operating_mode'"},
        {"another class", "control 1028 DTMDataTextBox lcd_operating_mode\n",
         "expected DTMControlsWrenR1.DTMDataTextBox"},
        {"read only", "control 1028 DTMDataComboBox lcd_operating_mode | access 0\n",
         "does not persist idtmdatacontrol_access"},
        {"beyond the edge", "control 1028 DTMDataComboBox lcd_operating_mode | outside\n",
         "expected beyond its right edge"},
        {"unknown phrase", "control 1028 DTMDataComboBox lcd_operating_mode | shiny\n", "unknown property 'shiny'"},
        {"control missing", "control 1028 DTMDataComboBox lcd_operating_mode\ncontrol 4711 DTMDataComboBox x\n",
         "4711 is not in the template"},
        {"control not listed", "", "control 1028 (DTMControlsWrenR1.DTMDataComboBox) is not listed"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        const std::filesystem::path file = folder / "Display.txt";
        std::ofstream(file) << display << row.lines;
        std::vector<std::string> faults;
        const ExpectedScreen screen = ReadScreen(file, faults);
        const auto found = Lint(wren::test::Dtm().module, screen);
        faults.insert(faults.end(), found.begin(), found.end());
        if (row.fault == nullptr) {
            EXPECT_TRUE(faults.empty()) << Joined(faults);
        } else {
            EXPECT_NE(Joined(faults).find(row.fault), std::string::npos) << Joined(faults);
        }
    }
    // A group box shown where the screen wants it hidden.
    std::string shown = display;
    shown.replace(shown.find("\"Display Options\" | hidden"), 26, "\"Display Options\"");
    std::ofstream(folder / "Display.txt") << shown << "control 1028 DTMDataComboBox lcd_operating_mode\n";
    std::vector<std::string> faults;
    const auto found = Lint(wren::test::Dtm().module, ReadScreen(folder / "Display.txt", faults));
    EXPECT_NE(Joined(found).find("1051 is hidden at start"), std::string::npos) << Joined(found);
    std::filesystem::remove_all(folder);
}

// A template taller than the visible page passes only in a file that lets it scroll that far.
TEST(ScreenTemplates, LintTakesATallTemplateOnlyUpToItsPageHeight)
{
    ASSERT_NE(wren::test::Dtm().module, nullptr);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "wren-screen-lint-tall";
    std::filesystem::create_directories(folder);
    struct Case {
        const char* templateLine;
        const char* fault;  // null: the height passes
    };
    // The first upload page (5041) is taller than the visible page.
    const Case cases[] = {
        {"template 5041 \"Dialog\"\n", "taller than the visible page"},
        {"template 5041 \"Dialog\" | scrolls to 900\n", nullptr},
        {"template 5041 \"Dialog\" | scrolls to 400\n", "taller than its page height 400"},
        {"template 5041 \"Dialog\" | scrolls to 300\n", "unknown template property 'scrolls to 300'"},
        {"template 5041 \"Dialog\" | scrolls far\n", "unknown template property 'scrolls far'"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.templateLine);
        const std::filesystem::path file = folder / "Tall.txt";
        std::ofstream(file) << row.templateLine;
        std::vector<std::string> faults;
        const ExpectedScreen screen = ReadScreen(file, faults);
        const auto found = Lint(wren::test::Dtm().module, screen);
        faults.insert(faults.end(), found.begin(), found.end());
        const std::string text = Joined(faults);
        if (row.fault == nullptr) {
            EXPECT_EQ(text.find("taller"), std::string::npos) << text;
            EXPECT_EQ(text.find("template property"), std::string::npos) << text;
        } else {
            EXPECT_NE(text.find(row.fault), std::string::npos) << text;
        }
    }
    std::filesystem::remove_all(folder);
}

// Push buttons and plain check boxes: their kind, caption and tab stop.
TEST(ScreenTemplates, LintChecksButtonsAndCheckBoxes)
{
    ASSERT_NE(wren::test::Dtm().module, nullptr);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "wren-screen-lint-buttons";
    std::filesystem::create_directories(folder);
    struct Case {
        const char* line;
        const char* fault;  // null: the line holds
    };
    // The second download page (9787): "Download None" without tab stop, a check box per group.
    const Case cases[] = {
        {"button 1092 \"Download None\" | no tab stop\n", nullptr},
        {"button 1092 \"Download None\"\n", "1092 is no tab stop"},
        {"button 1281 \"Download All\" | no tab stop\n", "1281 is a tab stop"},
        {"button 1281 \"Download Everything\"\n", "has the caption 'Download All', expected 'Download Everything'"},
        {"check 5070 \"Download\"\n", nullptr},
        {"button 5070 \"Download\"\n", "5070 is no push button"},
        {"check 1281 \"Download All\"\n", "1281 is no auto check box"},
        {"check 5070 \"Download\" | no tab stop\n", "unknown property 'no tab stop'"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.line);
        const std::filesystem::path file = folder / "Buttons.txt";
        std::ofstream(file) << "template 9787 \"Dialog\" | scrolls to 1100\n" << row.line;
        std::vector<std::string> faults;
        const ExpectedScreen screen = ReadScreen(file, faults);
        auto found = Lint(wren::test::Dtm().module, screen);
        // Everything else of the template is not listed here.
        std::erase_if(found, [](const std::string& fault) { return fault.find("is not listed") != std::string::npos; });
        faults.insert(faults.end(), found.begin(), found.end());
        if (row.fault == nullptr) {
            EXPECT_TRUE(faults.empty()) << Joined(faults);
        } else {
            EXPECT_NE(Joined(faults).find(row.fault), std::string::npos) << Joined(faults);
        }
    }
    std::filesystem::remove_all(folder);
}

// The Wireless screen's four broadcast frames were all 108 units high: with fewer rows shown the
// frame ran on empty below them, with three the last row touched its edge. Each frame now ends
// below the rows it holds (the help row and n burst rows, laid out from the top as the screen moves
// the active ones there) and above the next row.
TEST(ScreenTemplates, WirelessBroadcastFramesFitTheRowsTheyShow)
{
    ASSERT_NE(wren::test::Dtm().module, nullptr);
    std::string fault;
    const auto compiled = LoadTemplate(wren::test::Dtm().module, 5016, fault);
    ASSERT_TRUE(compiled) << fault;
    const auto item = [&](int id) -> const wren::DialogItemInfo& {
        const auto found = std::find_if(compiled->info.items.begin(), compiled->info.items.end(),
                                        [&](const wren::DialogItemInfo& i) { return static_cast<int>(i.id) == id; });
        EXPECT_NE(found, compiled->info.items.end()) << id;
        return found != compiled->info.items.end() ? *found : compiled->info.items.front();
    };
    // The rows as their slots lie from the top: label, combo box, launch button; first the help row.
    const std::vector<std::vector<int>> rows = {
        {5000, 5015}, {5035, 5037, 5041}, {5036, 5038, 5042}, {5039, 5024, 5018}};
    const auto top = [&](const std::vector<int>& row) {
        int y = SHRT_MAX;
        for (int id : row) y = std::min<int>(y, item(id).y);
        return y;
    };
    const auto bottom = [&](const std::vector<int>& row) {
        int y = 0;
        for (int id : row) y = std::max<int>(y, item(id).y + item(id).cy);
        return y;
    };
    // (frame, rows it shows, its height)
    const std::tuple<int, std::size_t, short> frames[] = {{1044, 0, 51}, {1042, 1, 86}, {1043, 2, 122}, {1041, 3, 158}};
    for (const auto& [id, shown, height] : frames) {
        SCOPED_TRACE("frame " + std::to_string(id));
        const wren::DialogItemInfo& frame = item(id);
        EXPECT_EQ(frame.cy, height);
        EXPECT_EQ(frame.y, item(1041).y);
        const int end = frame.y + frame.cy;
        EXPECT_LT(bottom(rows[shown]), end - 2) << "the last row shown crosses the frame's edge";
        if (shown + 1 < rows.size()) {
            EXPECT_GT(top(rows[shown + 1]), end) << "a hidden row lies inside the frame";
        }
    }
}

namespace {

// ---- Texts that fit: every text a screen's template shows, measured in the font its controls draw
// with (the template's own, which the ActiveX controls take as their ambient font), against the
// room its control gives it. The room of a control is its rectangle in pixels less the parts its
// class draws beside the text (the controls' own layouts, in pixels at 96 dots per inch).

constexpr int kStatusIndicator = 26;  // data controls: the status indicator left of the field
constexpr int kDropButton = 18;       // combo boxes: the drop-down button
constexpr int kFieldInset = 3;        // a combo box's field, a push button's face: the text's margins
constexpr int kCheckMark = 18;        // a check box's box and the gap after it
constexpr int kGroupCaptionInset = 16;

// The translated texts and the configuration's enumerations, as the build writes them.
struct DeviceTexts {
    std::map<std::wstring, std::wstring> strings;                  // key: text
    std::map<std::wstring, std::wstring> itemEnumerations;         // data item: its enumeration
    std::map<std::wstring, std::vector<std::wstring>> enumLabels;  // enumeration: the keys of its entries

    std::wstring Text(const std::wstring& key) const
    {
        const auto found = strings.find(key);
        return found != strings.end() ? found->second : key;
    }
};

CComPtr<IXMLDOMDocument2> LoadData(const std::string& file)
{
    CComPtr<IXMLDOMDocument2> document;
    if (FAILED(CreateXmlDocument(&document))) return nullptr;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    const std::wstring path = wren::utf8::ToWide(std::string(WREN_DEVICE_DATA_DIR) + "/" + file);
    if (FAILED(document->load(CComVariant(path.c_str()), &loaded)) || loaded != VARIANT_TRUE) return nullptr;
    return document;
}

// Calls `each` with the element of every node that the path selects.
template <class Each>
void ForEachNode(IXMLDOMDocument2* document, const wchar_t* path, Each each)
{
    CComPtr<IXMLDOMNodeList> nodes;
    if (document == nullptr || FAILED(document->selectNodes(CComBSTR(path), &nodes))) return;
    long count = 0;
    nodes->get_length(&count);
    for (long i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> node;
        nodes->get_item(i, &node);
        CComQIPtr<IXMLDOMElement> element(node);
        if (element) each(element.p);
    }
}

std::wstring Attribute(IXMLDOMElement* element, const wchar_t* name)
{
    CComVariant value;
    if (FAILED(element->getAttribute(CComBSTR(name), &value)) || value.vt != VT_BSTR) return {};
    return value.bstrVal;
}

const DeviceTexts& Texts()
{
    static const DeviceTexts texts = [] {
        DeviceTexts loaded;
        const auto strings = LoadData("Languages/1033/string.xml");
        ForEachNode(strings, L"//string", [&](IXMLDOMElement* e) {
            CComBSTR text;
            e->get_text(&text);
            loaded.strings[Attribute(e, L"name")] = text.m_str != nullptr ? std::wstring(text.m_str) : L"";
        });
        const auto configuration = LoadData("DtmConfiguration.xml");
        ForEachNode(configuration, L"/configuration/dataItemSection/dataItem", [&](IXMLDOMElement* e) {
            loaded.itemEnumerations[Attribute(e, L"name")] = Attribute(e, L"enumeration");
        });
        ForEachNode(configuration, L"/configuration/enumerationSection/enumeration/enum", [&](IXMLDOMElement* e) {
            CComPtr<IXMLDOMNode> parent;
            e->get_parentNode(&parent);
            CComQIPtr<IXMLDOMElement> enumeration(parent);
            if (enumeration) loaded.enumLabels[Attribute(enumeration, L"name")].push_back(Attribute(e, L"label"));
        });
        return loaded;
    }();
    return texts;
}

// Texts the screens' code puts into a template's label in place of the one it persists (by the
// label's new name, the key of its text): each must fit as the persisted one does.
struct RunTimeText {
    int templateId;
    int controlId;
    const wchar_t* key;
};
constexpr RunTimeText kRunTimeTexts[] = {
    {5004, 5010, L"update_rate_label"},                  // the Overview's update rate: published
    {5004, 5010, L"update_rate_unknown_label"},          // not published
    {5004, 5010, L"update_rate_not_read_label"},         // not read
    {4104, 5047, L"data_history_not_configured_label"},  // Trends: the device records no history
    {4104, 5047, L"data_history_not_read_label"},        // or that could not be read
    {4105, 1021, L"data_history_not_read_label"},        // the data history view's note
};

std::wstring PersistedText(const ControlPropertySet& set, const wchar_t* key)
{
    const ControlPropertyValue* value = set.Find(key);
    const auto* text = value != nullptr ? std::get_if<std::wstring>(value) : nullptr;
    return text != nullptr ? *text : std::wstring();
}

// The size a text takes in the font: on one line, or broken into lines of at most `width`.
SIZE TextSize(HDC dc, const std::wstring& text, int width, bool wrap)
{
    RECT r{0, 0, wrap ? width : 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
              DT_CALCRECT | DT_EXPANDTABS | DT_NOPREFIX | (wrap ? DT_WORDBREAK : DT_SINGLELINE));
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// The texts of one template that do not fit their controls; those beyond the page's right edge,
// out of sight, are left out.
std::vector<std::string> CutTexts(HMODULE module, int templateId, const std::set<int>& beyond)
{
    std::string fault;
    const auto compiled = LoadTemplate(module, templateId, fault);
    if (!compiled) return {fault};
    const wren::DialogTemplateInfo& info = compiled->info;
    HFONT font = wren::CreateDialogTemplateFont(info);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font != nullptr ? font : GetStockObject(SYSTEM_FONT));
    const SIZE units = wren::DialogBaseUnits(info);
    const DeviceTexts& texts = Texts();

    std::vector<std::string> faults;
    // One text in a room of w by h pixels, on one line or wrapped within w.
    const auto check = [&](const wren::DialogItemInfo& item, const std::wstring& text, int w, int h, bool wrap) {
        if (text.empty()) return;
        const SIZE size = TextSize(dc, text, w, wrap);
        if (size.cx <= w && size.cy <= h) return;
        faults.push_back(std::to_string(templateId) + " control " + std::to_string(item.id) + ": '" +
                         wren::utf8::FromWide(text) + "' needs " + std::to_string(size.cx) + "x" +
                         std::to_string(size.cy) + " px, has " + std::to_string(w) + "x" + std::to_string(h));
    };
    for (const wren::DialogItemInfo& item : info.items) {
        if (beyond.count(static_cast<int>(item.id)) != 0) continue;
        const int w = MulDiv(item.cx, units.cx, 4);
        const int h = MulDiv(item.cy, units.cy, 8);
        const int line = TextSize(dc, L"Xg", 0, false).cy;
        const std::wstring className = item.ClassName();
        if (className == L"Button") {
            const DWORD type = item.style & BS_TYPEMASK;
            if (type == BS_GROUPBOX) {
                check(item, item.title, w - kGroupCaptionInset, line, false);
            } else if (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX) {
                check(item, item.title, w - kCheckMark, h, false);
            } else {
                check(item, item.title, w - 2 * kFieldInset, h, (item.style & BS_MULTILINE) != 0);
            }
            continue;
        }
        const auto stream = compiled->properties.find(static_cast<int>(item.id));
        if (stream == compiled->properties.end()) continue;
        const ControlPropertySet& set = stream->second;
        const std::string progId = wren::utf8::FromWide(className);
        const std::string kind =
            progId.rfind(kControlLibrary, 0) == 0 ? progId.substr(sizeof(kControlLibrary) - 1) : "";
        if (kind == "DtmStaticLabel") {
            // A label breaks its text into lines at the spaces; a line that does not fit is cut.
            std::vector<std::wstring> keys{PersistedText(set, L"idtmcontrol_name")};
            for (const RunTimeText& shown : kRunTimeTexts) {
                if (shown.templateId == templateId && shown.controlId == static_cast<int>(item.id))
                    keys.emplace_back(shown.key);
            }
            for (const std::wstring& key : keys) check(item, texts.Text(key), w, std::max(h, line), true);
        } else if (kind == "DTMLaunchButton") {
            check(item, texts.Text(PersistedText(set, L"idtmcontrol_caption")), w - 2 * kFieldInset, h, false);
        } else if (kind == "DTMDataCheckBox") {
            check(item, texts.Text(PersistedText(set, L"idtmdatacontrolcaption_text")),
                  w - kStatusIndicator - kCheckMark, std::max(h, line), false);
        } else if (kind == "DTMDataComboBox" || kind == "DTMDataComboBox2" || kind == "DTMDataLabel") {
            // Every entry of the item's choice list may be the one the field or the label shows, and
            // a data label shows a text of its own for a value the list lacks.
            const int room = kind == "DTMDataLabel" ? w : w - kStatusIndicator - kDropButton - 2 * kFieldInset;
            if (kind == "DTMDataLabel") check(item, wren::controls::kDataLabelUnknownUnits, room, line, false);
            const auto enumeration = texts.itemEnumerations.find(PersistedText(set, L"idtmdatacontrol_name"));
            if (enumeration == texts.itemEnumerations.end()) continue;
            const auto labels = texts.enumLabels.find(enumeration->second);
            if (labels == texts.enumLabels.end()) continue;
            for (const std::wstring& label : labels->second) check(item, texts.Text(label), room, line, false);
        }
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    if (font != nullptr) DeleteObject(font);
    return faults;
}

// A control's rectangle in pixels as it shows on the page: a static label is 50 by 10 pixels at the
// least (its own minimum), however small its template makes it.
RECT PixelRect(const wren::DialogItemInfo& item, SIZE units)
{
    RECT r{MulDiv(item.x, units.cx, 4), MulDiv(item.y, units.cy, 8), MulDiv(item.x + item.cx, units.cx, 4),
           MulDiv(item.y + item.cy, units.cy, 8)};
    if (item.ClassName() == std::wstring(L"DTMControlsWrenR1.DtmStaticLabel")) {
        r.right = std::max<LONG>(r.right, r.left + 50);
        r.bottom = std::max<LONG>(r.bottom, r.top + 10);
    }
    return r;
}

// The controls of one template that lie across the edge of a group box: each paints its
// background over the frame's line.
std::vector<std::string> CrossedFrames(HMODULE module, int templateId)
{
    std::string fault;
    const auto compiled = LoadTemplate(module, templateId, fault);
    if (!compiled) return {fault};
    const SIZE units = wren::DialogBaseUnits(compiled->info);
    std::vector<std::string> faults;
    for (const wren::DialogItemInfo& box : compiled->info.items) {
        if (box.ClassName() != L"Button" || (box.style & BS_TYPEMASK) != BS_GROUPBOX) continue;
        const RECT frame = PixelRect(box, units);
        for (const wren::DialogItemInfo& item : compiled->info.items) {
            if (&item == &box || (item.ClassName() == L"Button" && (item.style & BS_TYPEMASK) == BS_GROUPBOX)) continue;
            const RECT r = PixelRect(item, units);
            const bool meets =
                r.left < frame.right && r.right > frame.left && r.top < frame.bottom && r.bottom > frame.top;
            const bool inside =
                r.left > frame.left && r.right < frame.right - 1 && r.top > frame.top && r.bottom < frame.bottom - 1;
            if (meets && !inside) {
                faults.push_back(std::to_string(templateId) + " control " + std::to_string(item.id) +
                                 " lies across the edge of group box " + std::to_string(box.id));
            }
        }
    }
    return faults;
}

}  // namespace

// A label of Guided Setup ran over the bottom line of its frame, and the Overview's hidden seconds
// label (50 pixels wide at the least) over the lines of two frames.
TEST(ScreenTemplates, NoControlLiesAcrossAFrame)
{
    ASSERT_NE(wren::test::Dtm().module, nullptr);
    std::vector<std::string> faults;
    for (const auto& path : ScreenFiles()) {
        std::vector<std::string> ignored;
        const auto crossed = CrossedFrames(wren::test::Dtm().module, ReadScreen(path, ignored).templateId);
        faults.insert(faults.end(), crossed.begin(), crossed.end());
    }
    EXPECT_TRUE(faults.empty()) << Joined(faults);
}

// Texts were cut on the screens: "Update rate: not published" on the Overview, the sensor types in
// their combo box, "Number of Response Preambles" on the upload and download pages, the entries of
// their second combo boxes.
TEST(ScreenTemplates, EveryTextFitsItsControl)
{
    ASSERT_NE(wren::test::Dtm().module, nullptr);
    ASSERT_FALSE(Texts().strings.empty());
    ASSERT_FALSE(Texts().enumLabels.empty());
    std::vector<std::string> faults;
    for (const auto& path : ScreenFiles()) {
        std::vector<std::string> ignored;
        const ExpectedScreen screen = ReadScreen(path, ignored);
        std::set<int> beyond;
        for (const ExpectedElement& element : screen.elements) {
            if (element.outside) beyond.insert(element.id);
        }
        const auto cut = CutTexts(wren::test::Dtm().module, screen.templateId, beyond);
        faults.insert(faults.end(), cut.begin(), cut.end());
    }
    EXPECT_TRUE(faults.empty()) << faults.size() << " cut texts:\n" << Joined(faults);
}
