// libWrenNoEntryLib.so: a library without COM entry points, for the activation tests.
#include "platform/com/WinTypes.h"

extern "C" WREN_EXPORT int WrenNoEntryLibMarker() { return 1; }
