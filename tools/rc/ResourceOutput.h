#pragma once
// The resource tool's output: the sources encoded in the layouts Windows gives resources, and the
// C++ source that holds them as a module's resource table (platform/resources/ResourceTable.h).

#include "tools/rc/ResourceSources.h"

#include <string>
#include <vector>

namespace wren::rc {

struct EncodedResource {
    WORD typeId = 0;
    std::wstring typeName;
    WORD id = 0;
    WORD language = 0;
    std::vector<BYTE> bytes;
};

// RT_DIALOG in the extended template layout (DLGTEMPLATEEX, DLGITEMTEMPLATEEX).
std::vector<BYTE> EncodeDialog(const DialogSource& dialog);
// RT_DLGINIT: for each control with items or a stream, records of (control id, message, length,
// data): 0x0403 (combo box) or 0x0401 (list box) with a UTF-8 item and its terminator, 0x0376 with
// the persisted stream; a 0 word ends the list. Empty when no control has any.
std::vector<BYTE> EncodeDialogInit(const DialogSource& dialog);

// Every resource of the sources, sorted by type, name and language.
std::vector<EncodedResource> Encode(const Sources& sources);
// The C++ source of the table.
std::string TableSource(const std::vector<EncodedResource>& resources, const std::string& manifest);

}  // namespace wren::rc
