#pragma once
// DTMStatusControl: the status icon at the left edge of every data control. Its mode picks the icon
// and the help text from the library's resources (icon and string of the same id, 101 to 106);
// 0 clears the text, other modes up to 100 only remove the icon. The text is shown as a tooltip
// over the control: a mode's own text translated through the business object (it is a key of the
// business object's texts), a text put through Text as it is given (the caller's message, already
// in the user's language). The data controls drive it by DISPID.
//
// - A mode from 107 up (no icon) or beyond the 16-bit range fails the put with the mode stored and
//   the icon removed.
// - Stretch follows the visible flag, not the value put: the data controls set it while visible,
//   so the icon shows scaled into the 16x16-pixel image.
// - Errors while the tooltip is rebuilt are logged and ignored.
//
// User-interface thread only.

#include "controls/DTMControlsWrenR1.h"
#include "controls/DtmControlOverDefault.h"
#include "controls/Logger.h"
#include "controls/Tooltip.h"
#include "platform/gendtm/ContainerControl.h"
#include "platform/gendtm/ControlInterfaces.h"
#include "platform/gendtm/GenericDtm.h"
#include "platform/usercontrol/UserControl.h"

#include <string>

DECLARE_CLSID(DTMStatusControl, "52E26A71-6B5D-411F-A751-928A4B510C23");
DECLARE_IID(_DTMStatusControl, "9EFA3147-2436-4106-8BD0-2881AFFC42DB");
inline constexpr IID DIID___DTMStatusControl = GuidFromLiteral("8A40792E-F67D-48CF-824A-F9BF84E02686");

inline constexpr DISPID DISPID_DTMStatusControl_Stretch = 0x68030000;
inline constexpr DISPID DISPID_DTMStatusControl_Visible = 0x68030001;
inline constexpr DISPID DISPID_DTMStatusControl_Text = 0x68030002;
inline constexpr DISPID DISPID_DTMStatusControl_Mode = 0x68030003;
inline constexpr DISPID DISPID_DTMStatusControl_DtmVisible = 0x68030004;
inline constexpr DISPID DISPID_DTMStatusControl_Name = 0x68030005;
inline constexpr DISPID DISPID_DTMStatusControl_DataMode = 0x68030006;
inline constexpr DISPID DISPID_DTMStatusControl_GenericDtm = 0x68030007;
inline constexpr DISPID DISPID_DTMStatusControl_Enable = 0x68030008;
inline constexpr DISPID DISPID_DTMStatusControl_DtmContainer = 0x68030009;
inline constexpr DISPID DISPID_DTMStatusControl_Init = 0x6003000A;

// The default interface. The IDtmControl members other than DataMode and Init are stubs: puts are
// ignored, gets answer False, "" or null.
struct _DTMStatusControl : IDispatch {
    STDMETHOD(get_IDTMStatusControl_Stretch)(VARIANT_BOOL* stretch) PURE;
    STDMETHOD(put_IDTMStatusControl_Stretch)(VARIANT_BOOL stretch) PURE;
    STDMETHOD(get_IDTMStatusControl_Visible)(VARIANT_BOOL* visible) PURE;
    STDMETHOD(put_IDTMStatusControl_Visible)(VARIANT_BOOL visible) PURE;
    STDMETHOD(get_IDTMStatusControl_Text)(BSTR* text) PURE;
    STDMETHOD(put_IDTMStatusControl_Text)(BSTR text) PURE;
    STDMETHOD(get_IDTMStatusControl_Mode)(LONG* mode) PURE;
    STDMETHOD(put_IDTMStatusControl_Mode)(LONG mode) PURE;
    STDMETHOD(get_IDtmControl_Visible)(VARIANT_BOOL* visible) PURE;
    STDMETHOD(put_IDtmControl_Visible)(VARIANT_BOOL visible) PURE;
    STDMETHOD(get_IDtmControl_Name)(BSTR* name) PURE;
    STDMETHOD(put_IDtmControl_Name)(BSTR name) PURE;
    STDMETHOD(get_IDtmControl_DataMode)(LONG* dataMode) PURE;
    STDMETHOD(put_IDtmControl_DataMode)(LONG dataMode) PURE;
    STDMETHOD(get_IDtmControl_GenericDtm)(IGenericDtm** genericDtm) PURE;
    STDMETHOD(put_IDtmControl_GenericDtm)(IGenericDtm* genericDtm) PURE;
    STDMETHOD(get_IDtmControl_Enable)(VARIANT_BOOL* enable) PURE;
    STDMETHOD(put_IDtmControl_Enable)(VARIANT_BOOL enable) PURE;
    STDMETHOD(get_IDtmControl_DtmContainer)(IDtmContainerControl** container) PURE;
    STDMETHOD(put_IDtmControl_DtmContainer)(IDtmContainerControl* container) PURE;
    // Keeps the business object, makes it the thread's translator and creates the logger.
    STDMETHOD(IDTMControl_Init)(IGenericDtm* genericDtm) PURE;

protected:
    ~_DTMStatusControl() = default;
};

// IDtmControl and IDTMStatusControl both have Visible, with answers of their own: each base routes
// it to the default interface's member of its family (DtmControlOverDefault for IDtmControl).
struct StatusIndicatorBase : IDispatchImpl<IDTMStatusControl> {
    STDMETHOD(get_Visible)(VARIANT_BOOL* visible) override { return get_IDTMStatusControl_Visible(visible); }
    STDMETHOD(put_Visible)(VARIANT_BOOL visible) override { return put_IDTMStatusControl_Visible(visible); }
    STDMETHOD(get_IDTMStatusControl_Visible)(VARIANT_BOOL* visible) PURE;
    STDMETHOD(put_IDTMStatusControl_Visible)(VARIANT_BOOL visible) PURE;
};

class DTMStatusControl
    : public wren::UserControl<DTMStatusControl, &CLSID_DTMStatusControl, _DTMStatusControl, &DIID___DTMStatusControl>,
      public DtmControlOverDefault,
      public StatusIndicatorBase {
public:
    DTMStatusControl() : UserControl(L"DTMStatusControl") {}

    BEGIN_COM_MAP(DTMStatusControl)
        COM_INTERFACE_ENTRY(_DTMStatusControl)
        COM_INTERFACE_ENTRY2(IDispatch, _DTMStatusControl)
        COM_INTERFACE_ENTRY(IDtmControl)
        COM_INTERFACE_ENTRY(IDTMStatusControl)
        USER_CONTROL_COM_ENTRIES()
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(DTMStatusControl)
        DISP_PROPERTY(L"IDTMStatusControl_Stretch", DISPID_DTMStatusControl_Stretch,
                      &DTMStatusControl::get_IDTMStatusControl_Stretch,
                      &DTMStatusControl::put_IDTMStatusControl_Stretch, VT_BOOL)
        DISP_PROPERTY(L"IDTMStatusControl_Visible", DISPID_DTMStatusControl_Visible,
                      &DTMStatusControl::get_IDTMStatusControl_Visible,
                      &DTMStatusControl::put_IDTMStatusControl_Visible, VT_BOOL)
        DISP_PROPERTY(L"IDTMStatusControl_Text", DISPID_DTMStatusControl_Text,
                      &DTMStatusControl::get_IDTMStatusControl_Text, &DTMStatusControl::put_IDTMStatusControl_Text,
                      VT_BSTR)
        DISP_PROPERTY(L"IDTMStatusControl_Mode", DISPID_DTMStatusControl_Mode,
                      &DTMStatusControl::get_IDTMStatusControl_Mode, &DTMStatusControl::put_IDTMStatusControl_Mode,
                      VT_I4)
        DISP_PROPERTY(L"IDtmControl_Visible", DISPID_DTMStatusControl_DtmVisible,
                      &DTMStatusControl::get_IDtmControl_Visible, &DTMStatusControl::put_IDtmControl_Visible, VT_BOOL)
        DISP_PROPERTY(L"IDtmControl_Name", DISPID_DTMStatusControl_Name, &DTMStatusControl::get_IDtmControl_Name,
                      &DTMStatusControl::put_IDtmControl_Name, VT_BSTR)
        DISP_PROPERTY(L"IDtmControl_DataMode", DISPID_DTMStatusControl_DataMode,
                      &DTMStatusControl::get_IDtmControl_DataMode, &DTMStatusControl::put_IDtmControl_DataMode, VT_I4)
        DISP_PROPERTY(L"IDtmControl_GenericDtm", DISPID_DTMStatusControl_GenericDtm,
                      &DTMStatusControl::get_IDtmControl_GenericDtm, &DTMStatusControl::put_IDtmControl_GenericDtm,
                      VT_DISPATCH)
        DISP_PROPERTY(L"IDtmControl_Enable", DISPID_DTMStatusControl_Enable, &DTMStatusControl::get_IDtmControl_Enable,
                      &DTMStatusControl::put_IDtmControl_Enable, VT_BOOL)
        DISP_PROPERTY(L"IDtmControl_DtmContainer", DISPID_DTMStatusControl_DtmContainer,
                      &DTMStatusControl::get_IDtmControl_DtmContainer, &DTMStatusControl::put_IDtmControl_DtmContainer,
                      VT_DISPATCH)
        DISP_METHOD(L"IDTMControl_Init", DISPID_DTMStatusControl_Init, &DTMStatusControl::IDTMControl_Init, VT_EMPTY,
                    VT_DISPATCH)
    END_DISPATCH_MAP()

    BEGIN_MSG_MAP(DTMStatusControl)
        CHAIN_MSG_MAP(UserControlMap)
    END_MSG_MAP()

    HRESULT CreateConstituents() override;
    void UserControl_Initialize() override;
    HRESULT UserControl_ReadProperties(wren::PropertyBag& PropBag) override;
    HRESULT UserControl_WriteProperties(wren::PropertyBag& PropBag) override;
    void UserControl_Terminate() override;
    // The status its icon stands for ("Read Error"); nothing to read without an icon.
    void Describe(wren::WindowDescription& description) override;

    // _DTMStatusControl
    STDMETHOD(get_IDTMStatusControl_Stretch)(VARIANT_BOOL* stretch) override;
    STDMETHOD(put_IDTMStatusControl_Stretch)(VARIANT_BOOL stretch) override;
    STDMETHOD(get_IDTMStatusControl_Visible)(VARIANT_BOOL* visible) override;
    STDMETHOD(put_IDTMStatusControl_Visible)(VARIANT_BOOL visible) override;
    STDMETHOD(get_IDTMStatusControl_Text)(BSTR* text) override;
    STDMETHOD(put_IDTMStatusControl_Text)(BSTR text) override;
    STDMETHOD(get_IDTMStatusControl_Mode)(LONG* mode) override;
    STDMETHOD(put_IDTMStatusControl_Mode)(LONG mode) override;
    STDMETHOD(get_IDtmControl_Visible)(VARIANT_BOOL* visible) override;
    STDMETHOD(put_IDtmControl_Visible)(VARIANT_BOOL) override { return S_OK; }
    STDMETHOD(get_IDtmControl_Name)(BSTR* name) override;
    STDMETHOD(put_IDtmControl_Name)(BSTR) override { return S_OK; }
    STDMETHOD(get_IDtmControl_DataMode)(LONG* dataMode) override;
    STDMETHOD(put_IDtmControl_DataMode)(LONG dataMode) override;
    STDMETHOD(get_IDtmControl_GenericDtm)(IGenericDtm** genericDtm) override;
    STDMETHOD(put_IDtmControl_GenericDtm)(IGenericDtm*) override { return S_OK; }
    STDMETHOD(get_IDtmControl_Enable)(VARIANT_BOOL* enable) override;
    STDMETHOD(put_IDtmControl_Enable)(VARIANT_BOOL) override { return S_OK; }
    STDMETHOD(get_IDtmControl_DtmContainer)(IDtmContainerControl** container) override;
    STDMETHOD(put_IDtmControl_DtmContainer)(IDtmContainerControl*) override { return S_OK; }
    STDMETHOD(IDTMControl_Init)(IGenericDtm* genericDtm) override;

    // IDTMStatusControl (Visible: StatusIndicatorBase)
    STDMETHOD(get_Text)(BSTR* text) override { return get_IDTMStatusControl_Text(text); }
    STDMETHOD(put_Text)(BSTR text) override { return put_IDTMStatusControl_Text(text); }
    STDMETHOD(get_Mode)(LONG* mode) override { return get_IDTMStatusControl_Mode(mode); }
    STDMETHOD(put_Mode)(LONG mode) override { return put_IDTMStatusControl_Mode(mode); }

    // The image that shows the icon (owned by Controls).
    wren::Image* ImageForTesting() const { return Image1; }
    // The tooltip object (null before the first rebuild).
    cTooltip* TooltipForTesting() const { return static_cast<cTooltip*>(m_tooltip.p); }
    // Puts another tooltip object in place of the indicator's own (a test's recording one).
    void SetTooltipForTesting(_cTooltip* tooltip) { m_tooltip = tooltip; }

private:
    // Destroys the tooltip and, for a text, makes a new one over window; every step runs and each
    // failure is logged.
    void CreateTooltip(HWND window);
    // The icon resource id of this library as a picture over the control's background.
    HRESULT LoadIconPicture(LONG id, IPictureDisp** picture);

    wren::Image* Image1 = nullptr;
    LONG m_mode = 0;
    bool m_visible = true;
    bool m_stretch = false;
    std::wstring m_text;
    LONG m_dataMode = kDataModeOnlineOffline;
    CComPtr<IGenericDtm> m_dtm;
    CComPtr<_Logger> m_logger;
    CComPtr<_cTooltip> m_tooltip;
    bool m_tooltipBuilt = false;
};
