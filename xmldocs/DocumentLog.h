#pragma once
// Log helpers of the document classes that write under a source other than their own, or
// describe a caught failure in the form the log readers expect.

#include "platform/com/HResult.h"
#include "platform/com/WinTypes.h"

#include <string>
#include <string_view>

struct IGenericDtm;

// The logger's Error or Debug with the given source; XMLOBJ_E_OBJECTNOTSET without a logger,
// else the logger's own result.
[[nodiscard]] HRESULT LogErrorAs(IGenericDtm* logger, std::wstring_view source, std::wstring_view text);
[[nodiscard]] HRESULT LogDebugAs(IGenericDtm* logger, std::wstring_view source, std::wstring_view text);

// "ErroCode = <number> ,Description = <description>" of a failure.
std::wstring ErrorCodeText(HRESULT failure);
