/*
 * Drives one native tooltip window through messages, taking arguments by reference so that a
 * clamped time can flow back to the caller. Typed calls reach the property methods directly;
 * late-bound ones pass through Invoke, which picks out by-reference time puts and leaves the rest
 * to the dispatch map. Create has to come before the times and tools, because those are sent only
 * to an existing window and are not remembered here. SetUpTooltip runs the steps in that order.
 */
#include "controls/Tooltip.h"

#include "controls/LibraryModule.h"
#include "platform/automation/ComBstr.h"
#include "platform/automation/ComVariant.h"
#include "platform/controls/CommCtrl.h"
#include "platform/text/Utf8.h"

#include <algorithm>
#include <string>

namespace {

// Widens with the sign: on a 64-bit build, -2 becomes a handle with all upper bits set, which
// undoes the narrowing to LONG in SetUpTooltip.
HWND WindowFromLong(LONG handle) { return reinterpret_cast<HWND>(static_cast<LONG_PTR>(handle)); }

// The caller's 32-bit variable behind a property put's one argument, when it comes by reference.
LONG* ByReferenceLong(const DISPPARAMS* params)
{
    if (params == nullptr || params->cArgs != 1 || params->rgvarg == nullptr || params->cNamedArgs > 1) return nullptr;
    // A put normally names its value DISPID_PROPERTYPUT; an unnamed value is accepted too, but any
    // other name leaves the call to the dispatch map.
    if (params->cNamedArgs == 1 &&
        (params->rgdispidNamedArgs == nullptr || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)) {
        return nullptr;
    }
    VARIANT& value = params->rgvarg[0];
    if (value.vt == (VT_BYREF | VT_I4)) return value.plVal;
    // Follows one level of Variant, and only to an exact VT_I4. A Variant holding a VT_I2 gives
    // null, since there is no LONG to write back into.
    if (value.vt == (VT_BYREF | VT_VARIANT) && value.pvarVal != nullptr && value.pvarVal->vt == VT_I4) {
        return &value.pvarVal->lVal;
    }
    return nullptr;
}

}  // namespace

STDMETHODIMP cTooltip::get_MaxWidth(LONG* width)
{
    if (width == nullptr) return E_POINTER;
    *width = m_maxWidth;
    return S_OK;
}

STDMETHODIMP cTooltip::put_MaxWidth(LONG* width)
{
    if (width == nullptr) return E_POINTER;
    m_maxWidth = *width;
    // The width is stored first, so a put without a window still counts: the next Create sends it.
    if (m_window != nullptr) SendMessageW(m_window, TTM_SETMAXTIPWIDTH, 0, m_maxWidth);
    return S_OK;
}

STDMETHODIMP cTooltip::Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                              VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr)
{
    // The dispatch map's put forms take a LONG by value, so a clamped time would be lost there;
    // this branch hands SetTime the caller's own variable.
    if (riid == IID_NULL && (wFlags & DISPATCH_PROPERTYPUT) != 0 &&
        (dispIdMember == DISPID_cTooltip_VisibleTime || dispIdMember == DISPID_cTooltip_DelayTime)) {
        if (LONG* variable = ByReferenceLong(pDispParams)) {
            return SetTime(dispIdMember == DISPID_cTooltip_VisibleTime ? TTDT_AUTOPOP : TTDT_INITIAL, variable);
        }
    }
    return IDispatchImpl<_cTooltip>::Invoke(dispIdMember, riid, lcid, wFlags, pDispParams, pVarResult, pExcepInfo,
                                            puArgErr);
}

STDMETHODIMP cTooltip::get_VisibleTime(LONG* ms) { return GetTime(TTDT_AUTOPOP, ms); }

STDMETHODIMP cTooltip::put_VisibleTime(LONG* ms) { return SetTime(TTDT_AUTOPOP, ms); }

STDMETHODIMP cTooltip::get_DelayTime(LONG* ms) { return GetTime(TTDT_INITIAL, ms); }

STDMETHODIMP cTooltip::put_DelayTime(LONG* ms) { return SetTime(TTDT_INITIAL, ms); }

HRESULT cTooltip::GetTime(WPARAM which, LONG* ms) const
{
    if (ms == nullptr) return E_POINTER;
    *ms = m_window != nullptr ? static_cast<LONG>(SendMessageW(m_window, TTM_GETDELAYTIME, which, 0)) : 0;
    return S_OK;
}

// Clamps before checking for a window, so the caller's variable changes even when none exists:
// 40000 becomes 32767 and -5 becomes 0.
HRESULT cTooltip::SetTime(WPARAM which, LONG* ms) const
{
    if (ms == nullptr) return E_POINTER;
    *ms = std::clamp<LONG>(*ms, 0, kLongestTime);
    if (m_window != nullptr) SendMessageW(m_window, TTM_SETDELAYTIME, which, *ms);
    return S_OK;
}

STDMETHODIMP cTooltip::Create(LONG* lngHwndParent)
{
    if (lngHwndParent == nullptr) return E_POINTER;
    m_window = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP | TTS_BALLOON, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, WindowFromLong(*lngHwndParent), nullptr,
                               ControlsLibraryInstance(), nullptr);
    // A new window knows nothing of an earlier put_MaxWidth, so the stored width is sent each
    // time; having a maximum width also lets long texts wrap.
    if (m_window != nullptr) SendMessageW(m_window, TTM_SETMAXTIPWIDTH, 0, m_maxWidth);
    return S_OK;
}

STDMETHODIMP cTooltip::Destroy()
{
    if (m_window != nullptr) {
        DestroyWindow(m_window);
        // Clearing the handle turns a second Destroy and later messages into no-ops.
        m_window = nullptr;
    }
    return S_OK;
}

STDMETHODIMP cTooltip::AddControl(LONG* ohWnd, BSTR* strCaption, VARIANT_BOOL* blnCenterTip)
{
    // The centre flag may be null, meaning not centred. A null BSTR inside strCaption is also
    // accepted: its length is 0, giving an empty text.
    if (ohWnd == nullptr || strCaption == nullptr) return E_POINTER;
    const HWND tool = WindowFromLong(*ohWnd);
    const bool centre = blnCenterTip != nullptr && *blnCenterTip != VARIANT_FALSE;
    // The ANSI code page is UTF-8 here.
    std::string text = wren::utf8::FromWide(std::wstring_view(*strCaption, SysStringLen(*strCaption)));

    TOOLINFOA info{};
    info.cbSize = TTTOOLINFO_V1_SIZE_WIN32;
    // TTF_IDISHWND makes uId a window handle, and TTF_SUBCLASS lets the tooltip watch that
    // window's mouse messages itself, so the control need not relay them.
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS | (centre ? TTF_CENTERTIP : 0);
    info.hwnd = tool;
    info.uId = reinterpret_cast<UINT_PTR>(tool);
    GetClientRect(tool, &info.rect);
    info.hinst = nullptr;
    // Points into the local string, which outlives the synchronous SendMessageW below.
    info.lpszText = text.data();
    if (m_window != nullptr) SendMessageW(m_window, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
    return S_OK;
}

HRESULT cTooltip::AddTool(LONG window, BSTR caption, VARIANT centre)
{
    VARIANT_BOOL flag = VARIANT_FALSE;
    if (centre.vt != VT_EMPTY && centre.vt != VT_ERROR) {
        CComVariant converted;
        // Other types are converted, so an integer 5 means centred; a text that is no Boolean
        // returns the error before any tool is added.
        const HRESULT hr = VariantChangeType(&converted, &centre, 0, VT_BOOL);
        if (FAILED(hr)) return hr;
        flag = converted.boolVal;
    }
    // Copied by length, so embedded null characters survive this step.
    CComBSTR text(static_cast<int>(SysStringLen(caption)), caption);
    return AddControl(&window, &text.m_str, &flag);
}

// With two tools, report runs six times: once each for Create, width, visible time and delay, then
// once per tool.
void SetUpTooltip(_cTooltip& tooltip, HWND owner, const TooltipTimes& times, std::initializer_list<HWND> tools,
                  const std::wstring& text, const std::function<void(HRESULT)>& report)
{
    // Each step gets its own arguments: the tooltip may write a clamped value back.
    const auto handle = [](HWND window) { return static_cast<LONG>(reinterpret_cast<LONG_PTR>(window)); };
    LONG parent = handle(owner);
    report(tooltip.Create(&parent));
    LONG width = times.maxWidth;
    report(tooltip.put_MaxWidth(&width));
    LONG visible = times.visibleTime;
    report(tooltip.put_VisibleTime(&visible));
    LONG delay = times.delayTime;
    report(tooltip.put_DelayTime(&delay));
    CComBSTR caption(static_cast<int>(text.size()), text.data());
    for (HWND window : tools) {
        LONG tool = handle(window);
        VARIANT_BOOL centre = VARIANT_FALSE;
        report(tooltip.AddControl(&tool, &caption.m_str, &centre));
    }
}
