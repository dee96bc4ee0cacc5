#pragma once
// What the text and date controls share beside their interfaces: the error lines of their logger
// and the rebuilding of their tooltip.
//
// User-interface thread only.

#include "controls/Logger.h"
#include "controls/Tooltip.h"
#include "platform/windows/WinUser.h"
#include "platform/xml/XmlDom.h"

#include <string>
#include <string_view>

namespace wren::controls {

inline constexpr wchar_t kDescriptionSeparator[] = L" ,Description = ";

// Small conversions of the controls' members.
[[nodiscard]] HRESULT CopyText(std::wstring_view text, BSTR* out);
std::wstring TextOfBstr(BSTR text);
inline VARIANT_BOOL AsVariantBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }
// The node's IDispatch (null for none).
[[nodiscard]] HRESULT CopyNode(IXMLDOMNode* node, IDispatch** out);
// A window handle as the 32-bit value the tooltip object takes.
inline LONG WindowValue(HWND window) { return static_cast<LONG>(reinterpret_cast<LONG_PTR>(window)); }

// Logs one line at error level; a logger not made yet is made without business object (it drops
// the line).
void LogErrorLine(CComPtr<_Logger>& logger, std::wstring_view loggerName, const std::wstring& line);

// Logs context, the failure's run-time number, the separator and its description.
void LogFailure(CComPtr<_Logger>& logger, std::wstring_view loggerName, std::wstring_view context, HRESULT failure,
                std::wstring_view separator = kDescriptionSeparator);

struct TooltipSettings {
    LONG maxWidth = 400;
    LONG visibleTime = 10000;
    LONG delay = 500;
    // The start of the logged line for a failure ("Error in CreateTooltip of DtmTextBox ").
    const wchar_t* errorContext = L"";
};

// The tooltip text becomes the help text translated; the tooltip window made before is destroyed
// and, when visible, made anew over the control's window with the inner control's window and the
// control's own registered. A failure is logged (context, number, ":" and description) and ends
// the rebuild.
void RebuildTooltip(CComPtr<_cTooltip>& tooltip, const TooltipSettings& settings, const std::wstring& help,
                    bool visible, HWND control, HWND inner, std::wstring* toolTipText, CComPtr<_Logger>& logger,
                    std::wstring_view loggerName);

// The window of a tooltip object (null: none), for tests.
HWND TooltipWindowOf(_cTooltip* tooltip);

}  // namespace wren::controls
