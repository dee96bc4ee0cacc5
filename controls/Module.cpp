// The COM server module of DTMControlsWrenR1: its class table and its exported entry points.
#include "platform/activation/ComModule.h"

namespace {

// The classes of the library (the controls), in registration order.
ComModule g_module(L"DTMControlsWrenR1", std::span<const ComClassEntry>{});

}  // namespace

WREN_COM_MODULE_ENTRY_POINTS(g_module);
