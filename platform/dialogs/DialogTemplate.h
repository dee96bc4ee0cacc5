#pragma once
// Dialog templates read into a model, for the dialog manager and for code that looks at templates
// itself (sizing a dialog before creating it, the dialog-template class of the MFC layer): both
// layouts (DLGTEMPLATE and DLGTEMPLATEEX), their size in pixels from their own font, and the
// dialog-initialisation data (RT_DLGINIT) that goes with a template.
//
// Any thread.

#include "platform/dialogs/Dialogs.h"

#include <span>
#include <string>
#include <vector>

namespace wren {

struct DialogItemInfo {
    DWORD helpId = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    WORD classOrdinal = 0;  // 0x0080 Button ... 0x0085 ComboBox, else 0
    std::wstring className;
    WORD titleOrdinal = 0;  // a resource id in place of a text (SS_ICON, SS_BITMAP), else 0
    std::wstring title;
    std::vector<BYTE> creationData;

    // The class name, the standard ordinals written out ("Button"...).
    std::wstring ClassName() const;
    // A CLSID text or a ProgID: the site of an ActiveX control.
    bool IsActiveXSite() const;
};

struct DialogTemplateInfo {
    bool extended = false;
    DWORD helpId = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    WORD menuOrdinal = 0;
    std::wstring menu;
    WORD classOrdinal = 0;
    std::wstring className;
    std::wstring caption;
    bool hasFont = false;
    WORD pointSize = 0;
    WORD weight = FW_NORMAL;
    BYTE italic = 0;
    BYTE charset = DEFAULT_CHARSET;
    std::wstring face;
    std::vector<DialogItemInfo> items;
};

// Reads a template of at most `size` bytes; false with *error saying where it breaks.
bool ParseDialogTemplate(const void* data, std::size_t size, DialogTemplateInfo* info, std::wstring* error);

// The base units (average character width, character height) of a template's font, or of the
// system font when it has none.
SIZE DialogBaseUnits(const DialogTemplateInfo& info);
// The font a dialog made from the template draws with, owned by the caller; null when the template
// names none (the dialog takes the system font).
HFONT CreateDialogTemplateFont(const DialogTemplateInfo& info);
// The size of the template's client area in pixels.
SIZE DialogTemplateSizeInPixels(const DialogTemplateInfo& info);

// One record of dialog-initialisation data: a control id, a message (0x0376 and the other OLE
// messages 0x0377-0x037A load ActiveX sites; 0x0401 / 0x0180 add a list-box string and 0x0403 /
// 0x0143 a combo-box string, UTF-8 and terminated) and its bytes.
struct DialogInitRecord {
    WORD id = 0;
    WORD message = 0;
    std::span<const BYTE> data;
};
inline constexpr WORD kDialogInitLoadFromStream = 0x0376;
inline constexpr WORD kDialogInitLoadFromStorage = 0x0377;
inline constexpr WORD kDialogInitInitNew = 0x0378;
inline constexpr WORD kDialogInitLoadFromStreamEx = 0x037A;
inline constexpr WORD kDialogInitListAddString = 0x0401;
inline constexpr WORD kDialogInitComboAddString = 0x0403;

// Reads the records up to the closing 0 word; false with *error when a record leaves the data.
bool ParseDialogInit(std::span<const BYTE> data, std::vector<DialogInitRecord>* records, std::wstring* error);
// The RT_DLGINIT records of a dialog template of a module (none when it has no such resource).
std::vector<DialogInitRecord> DialogInitOf(HINSTANCE instance, LPCWSTR templateName);
// Sends the list-box and combo-box strings of a dialog's initialisation data to its controls (what
// MFC's dialogs do when they initialise); FALSE when a record names a missing control or the data is
// corrupt. Records for ActiveX sites are left to the sites.
BOOL ApplyDialogInit(HWND dialog, HINSTANCE instance, LPCWSTR templateName);

// CreateDialogIndirectParam with initialisation data for the template's ActiveX sites (what a
// dialog made from a template in memory has in place of its RT_DLGINIT resource).
HWND CreateDialogIndirectWithInit(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, std::span<const BYTE> dialogInit,
                                  HWND parent, DLGPROC proc, LPARAM param);

}  // namespace wren
