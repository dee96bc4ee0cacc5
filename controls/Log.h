#pragma once
// The module Log of the control library: creation of loggers.

#include "controls/Logger.h"

#include <string_view>

// A new logger, initialised with genericDtm (may be null: the logger then drops every message)
// and the name. Every call gives a new logger; nothing is shared or cached.
[[nodiscard]] HRESULT GetLogger(IGenericDtm* genericDtm, std::wstring_view name, _Logger** logger);
