#pragma once
// The dialog template of a device method page: from the process's resource handle when it holds
// it (a test's provider library), else from the DTM's own library. The resource handle belongs to
// whoever hosts the DTM (the frame, the method host), which holds none of the device's templates.
//
// User-interface thread only.

#include "platform/mfc/Afxwin.h"

namespace Wren {

// Points the page's template at the library that holds it (call in the page's constructor).
void UseOwnTemplate(CPropertyPage& page, UINT templateId);

}  // namespace Wren
