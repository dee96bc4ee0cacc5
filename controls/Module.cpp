// The COM server module of DTMControlsWrenR1: its class table and its exported entry points.
#include "controls/DTMStatusControl.h"
#include "controls/Logger.h"
#include "controls/Tooltip.h"
#include "platform/activation/ComModule.h"

namespace {

constexpr wchar_t kApartment[] = L"Apartment";

// The classes of the library that clients create, in registration order. Each is registered
// under the ProgID "DTMControlsWrenR1." followed by its class name.
const ComClassEntry kClasses[] = {
    {&CLSID_Logger, L"DTMControlsWrenR1.Logger", nullptr, L"Logger", kApartment, &Logger::CreateInstance, nullptr},
    {&CLSID_cTooltip, L"DTMControlsWrenR1.cTooltip", nullptr, L"cTooltip", kApartment, &cTooltip::CreateInstance,
     nullptr},
    USER_CONTROL_CLASS_ENTRY(L"DTMControlsWrenR1", DTMStatusControl),
};

ComModule g_module(kDtmControlsLibrary, kClasses);

}  // namespace

WREN_COM_MODULE_ENTRY_POINTS(g_module);
