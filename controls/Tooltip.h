#pragma once
// cTooltip: the control library's wrapper around one tooltip window ("tooltips_class32"). A control
// that shows a help text over itself owns one: Destroy, then (when visible) Create on its own
// window, MaxWidth 400, VisibleTime, DelayTime 500, and AddControl for its inner window and its
// own window with the same text.
//
// - The object remembers only the window it made and the maximum width (300 at first), which
//   Create applies to every window it makes; visible time and delay live in the window alone.
// - Nothing is reported: a window that cannot be made leaves the handle 0, and messages to 0 have
//   no effect (the time getters then answer 0). Create while a window is held replaces the handle
//   without destroying the window; Destroy without a window does nothing.
// - Late binding by name and DISPID writes a clamped time back as the vtable does when the caller
//   passes its variable by reference (a 32-bit integer, or a Variant holding one); a value passed
//   by value is clamped in a copy. AddControl's third argument may be missing (Empty or the
//   "missing" error value) for False.
//
// User-interface thread only, as the windows it makes.

#include "controls/DTMControlsWrenR1.h"
#include "platform/automation/DispatchMap.h"
#include "platform/com/ComObject.h"
#include "platform/windows/WinUser.h"

#include <functional>
#include <initializer_list>
#include <string>

class cTooltip : public CComObjectRootEx<CComSingleThreadModel>,
                 public IDispatchImpl<_cTooltip>,
                 public CComCoClass<cTooltip, &CLSID_cTooltip> {
public:
    BEGIN_COM_MAP(cTooltip)
        COM_INTERFACE_ENTRY(_cTooltip)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(cTooltip)
        DISP_PROPERTY(L"MaxWidth", DISPID_cTooltip_MaxWidth, &cTooltip::get_MaxWidth, &cTooltip::PutMaxWidth, VT_I4)
        DISP_PROPERTY(L"VisibleTime", DISPID_cTooltip_VisibleTime, &cTooltip::get_VisibleTime,
                      &cTooltip::PutVisibleTime, VT_I4)
        DISP_PROPERTY(L"DelayTime", DISPID_cTooltip_DelayTime, &cTooltip::get_DelayTime, &cTooltip::PutDelayTime, VT_I4)
        DISP_METHOD(L"Create", DISPID_cTooltip_Create, &cTooltip::CreateFor, VT_EMPTY, VT_I4)
        DISP_METHOD(L"Destroy", DISPID_cTooltip_Destroy, &cTooltip::Destroy, VT_EMPTY)
        DISP_METHOD(L"AddControl", DISPID_cTooltip_AddControl, &cTooltip::AddTool, VT_EMPTY, VT_I4, VT_BSTR, VT_VARIANT)
    END_DISPATCH_MAP()

    static constexpr LONG kDefaultMaxWidth = 300;
    static constexpr LONG kLongestTime = 32767;

    // _cTooltip
    STDMETHOD(get_MaxWidth)(LONG* width) override;
    STDMETHOD(put_MaxWidth)(LONG* width) override;
    STDMETHOD(get_VisibleTime)(LONG* ms) override;
    STDMETHOD(put_VisibleTime)(LONG* ms) override;
    STDMETHOD(get_DelayTime)(LONG* ms) override;
    STDMETHOD(put_DelayTime)(LONG* ms) override;
    STDMETHOD(Create)(LONG* lngHwndParent) override;
    STDMETHOD(Destroy)() override;
    STDMETHOD(AddControl)(LONG* ohWnd, BSTR* strCaption, VARIANT_BOOL* blnCenterTip) override;

    // IDispatch: time puts with a by-reference argument write the clamped time back.
    STDMETHOD(Invoke)
    (DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
     EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

    // The window held (null: none).
    HWND WindowForTesting() const { return m_window; }

protected:
    cTooltip() = default;
    ~cTooltip() = default;

private:
    // By-value forms for late binding.
    HRESULT PutMaxWidth(LONG width) { return put_MaxWidth(&width); }
    HRESULT PutVisibleTime(LONG ms) { return put_VisibleTime(&ms); }
    HRESULT PutDelayTime(LONG ms) { return put_DelayTime(&ms); }
    HRESULT CreateFor(LONG parent) { return Create(&parent); }
    HRESULT AddTool(LONG window, BSTR caption, VARIANT centre);

    HRESULT GetTime(WPARAM which, LONG* ms) const;
    HRESULT SetTime(WPARAM which, LONG* ms) const;

    HWND m_window = nullptr;
    LONG m_maxWidth = kDefaultMaxWidth;
};

// How long and how wide a control's help tooltip shows.
struct TooltipTimes {
    LONG maxWidth;
    LONG visibleTime;  // milliseconds
    LONG delayTime;    // milliseconds
};

// The set-up of a control's help tooltip on a tooltip object: Create on the owner window, the maximum
// width, the visible time and the delay, then AddControl for each tool window with the text (not
// centred). Every step runs whatever the one before gave; report receives each step's result.
void SetUpTooltip(_cTooltip& tooltip, HWND owner, const TooltipTimes& times, std::initializer_list<HWND> tools,
                  const std::wstring& text, const std::function<void(HRESULT)>& report);
