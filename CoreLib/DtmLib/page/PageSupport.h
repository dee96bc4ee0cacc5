#pragma once
// Small helpers the sources of the page share. User-interface thread only.

#include "DtmLib/config/ConfigurationElementDefinition.h"

#include "platform/automation/Bstr.h"
#include "platform/automation/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/windows/WinUser.h"

#include <string>

namespace DtmLib {

// An HRESULT as the page's log texts write it: signed decimal.
inline std::wstring HrText(HRESULT hr) { return std::to_wstring(static_cast<long>(hr)); }

// The ActiveX control that the site window hosts, or null.
CComPtr<IUnknown> HostedControl(HWND window);

// The control's interface I, or null (any query failure counts as E_NOINTERFACE).
template <class I, class From>
CComPtr<I> QueryControl(From* control)
{
    CComPtr<I> result;
    if (control != nullptr) control->QueryInterface(__uuidof(I), reinterpret_cast<void**>(&result));
    return result;
}

// The definition's XML node as the IDispatch the controls take; null without one.
CComPtr<IDispatch> NodeDispatch(ConfigurationElementDefinition* definition);

// The text of a BSTR, "" for null.
inline std::wstring PageText(BSTR text) { return wren::BstrToWString(text); }

}  // namespace DtmLib
