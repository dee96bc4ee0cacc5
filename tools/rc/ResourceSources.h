#pragma once
// The resource tool's model of a library's resource sources, read from its manifest and the files
// the manifest names, and checked by the lint.
//
// Manifest ("resources.xml"; files are relative to it, `language` defaults to 1033 and may be given
// on the root or on any entry):
//   <resources language="1033">
//     <dialog file="dialogs/4004.xml"/>
//     <strings file="strings/en.xml"/>
//     <bitmap id="5034" file="images/alerts.png" background="#D4D0C8"/>   PNG or BMP
//     <icon id="101" file="icons/error.png"/>                             or several <image file=".."/>
//     <data type="REGISTRY" id="5006" file="DtmGuiContainer.rgs"/>        any other type, raw bytes
//   </resources>
//
// A dialog, one file each (sizes in dialog units; style expressions are names and numbers joined by
// "|", a name may be preceded by NOT to take it away; controls get WS_CHILD | WS_VISIBLE unless
// taken away, a dialog with a font gets DS_SETFONT):
//   <dialog id="4004" x="0" y="0" width="567" height="417" style="WS_CHILD | DS_SHELLFONT"
//           exStyle="WS_EX_CONTROLPARENT" caption="" font="MS Shell Dlg" size="8"
//           weight="400" italic="false" charset="1" class="" menu="" helpId="0">
//     <control id="1" class="Button" text="OK" style="BS_DEFPUSHBUTTON | WS_TABSTOP"
//              x="10" y="10" width="50" height="14" exStyle="" helpId="0"/>
//     <control id="1000" class="ComboBox" ...><item>First</item><item>Second</item></control>
//     <control id="5043" class="Static" style="SS_BITMAP" image="5034" .../>
//     <control id="1201" progid="DTMControlsWrenR1.DTMDataTextBox" ...>      or clsid="{...}"
//       <text name="IDTMDataControl_Name">tag</text>                           named, typed properties
//       <bool name="IDtmControl_Visible">false</bool>                          (README.md), or
//     </control>
//     <control id="1203" clsid="{AFBDBCC1-1C51-4D59-BD25-B59D895A83D3}" ...>
//       <stream file="navigation.bin"/>                                        a stream, or hex="00 01 ..."
//     </control>
//   </dialog>
// The standard classes (Button, Edit, Static, ListBox, ScrollBar, ComboBox) are written as the
// ordinals of the template layout, others by name, ActiveX sites by their CLSID or ProgID text.
// Items of combo and list boxes and the persisted streams of ActiveX sites go into the dialog's
// RT_DLGINIT resource.
//
// The properties a control library's controls persist, for the lint of named properties (manifest
// entry <properties file="..."/>; the library's tests keep the file true to its controls):
//   <properties>
//     <control progid="DTMControlsWrenR1.DTMDataTextBox">
//       <long name="_extentx"/> <text name="idtmdatacontrol_name"/> <bool name="idtmcontrol_visible"/>
//     </control>
//   </properties>
//
// A string table:
//   <strings language="1033"><string id="101">Read Error</string></strings>

#include "platform/com/WinTypes.h"
#include "platform/persist/ControlPropertyStream.h"

#include <map>
#include <string>
#include <vector>

namespace wren::rc {

struct Location {
    std::string file;
    long line = 0;
    std::string Text() const { return file + ":" + std::to_string(line); }
};

// The types of named properties: each element name, the type a control persists, and how the
// stream holds it (colour is a long, an OLE colour; font the standard font object).
enum class PropertyType { Short, Long, Text, Bool, Font };

// The element name of a type ("short", "long", "text", "bool", "font"); "colour" reads as long.
const char* PropertyTypeName(PropertyType type);
// The type of an element name; false when the name is none.
bool PropertyTypeOfElement(const std::string& element, PropertyType* type);

struct PropertySource {
    Location at;
    std::wstring name;  // lower case
    PropertyType type = PropertyType::Text;
};

struct ControlSource {
    Location at;
    int id = 0;
    WORD classOrdinal = 0;   // a standard class, else 0
    std::wstring className;  // the class name, CLSID or ProgID text when classOrdinal is 0
    bool activeX = false;
    std::wstring text;
    int image = -1;  // the title is this ordinal (SS_BITMAP, SS_ICON), -1 for text
    DWORD style = 0;
    DWORD exStyle = 0;
    DWORD helpId = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::vector<std::string> items;  // combo and list box strings (UTF-8)
    bool hasStream = false;
    std::vector<BYTE> stream;                // given, or encoded from the named properties
    std::vector<PropertySource> properties;  // the named properties, for the lint
};

struct DialogSource {
    Location at;
    WORD id = 0;
    WORD language = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    DWORD helpId = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::wstring caption;
    std::wstring className;
    std::wstring menu;
    bool hasFont = false;
    std::wstring face;
    WORD pointSize = 8;
    WORD weight = 400;
    BYTE italic = 0;
    BYTE charset = 1;
    std::vector<ControlSource> controls;
};

struct StringSource {
    Location at;
    std::wstring text;
};

struct StringTableSource {
    Location at;
    WORD language = 0;
    std::map<WORD, StringSource> strings;
};

struct BitmapSource {
    Location at;
    WORD id = 0;
    WORD language = 0;
    std::vector<BYTE> dib;  // BITMAPINFOHEADER, colours, bits
};

struct IconImage {
    int width = 0;
    int height = 0;
    int bits = 32;
    std::vector<BYTE> bytes;  // PNG, or a DIB with its mask
};

struct IconSource {
    Location at;
    WORD id = 0;
    WORD language = 0;
    std::vector<IconImage> images;
};

struct DataSource {
    Location at;
    WORD typeId = 0;
    std::wstring typeName;  // upper case, when the type is a name
    WORD id = 0;
    WORD language = 0;
    std::vector<BYTE> bytes;
};

// What one control class persists.
struct PersistedProperties {
    Location at;
    std::wstring progId;
    std::wstring clsid;                          // upper case with braces, or empty
    std::map<std::wstring, PropertyType> names;  // lower case
};

struct Sources {
    std::vector<DialogSource> dialogs;
    std::vector<StringTableSource> stringTables;
    std::vector<BitmapSource> bitmaps;
    std::vector<IconSource> icons;
    std::vector<DataSource> data;
    std::vector<PersistedProperties> persisted;
    std::vector<std::string> inputs;  // every file read, for the build's dependencies
    std::vector<std::string> errors;  // "file:line: message"
};

// Reads a manifest and everything it names; problems are added to sources.errors.
Sources ReadSources(const std::string& manifest);
// The lint: unique ids, controls inside their template, every string id in every language,
// images that statics name present, named properties that their control persists in that type. Problems are added to sources.errors.
void Lint(Sources& sources);

// The value of a style expression; false (with *error set) for an unknown name or bad number.
bool ParseStyle(const std::string& expression, DWORD* value, std::string* error);

}  // namespace wren::rc
