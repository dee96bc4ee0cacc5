#pragma once
// The control library's own module (the one that holds this code): the owner of its windows and
// of its resources (status icons and texts).

#include "platform/loader/Loader.h"

HINSTANCE ControlsLibraryInstance();
