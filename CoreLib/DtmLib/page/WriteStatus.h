#pragma once
// How a page reads the status of a written item: a set failure bit (31) is an error whatever the
// warning bit says; otherwise the warning bit (26) makes a warning; otherwise it is a success.
// Any thread.

#include "DtmLib/data/Items.h"

namespace DtmLib {

enum class WriteStatusClass { Success, Warning, Error };

WriteStatusClass ClassifyWriteStatus(StatusCode status);

}  // namespace DtmLib
