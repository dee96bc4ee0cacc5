/*
 * Turns the values that read as 1 into a column of launch-button controls on the page. ShowAlerts
 * clears the old buttons, filters the values through the alert group, translates each label
 * through the business object and has CreateButton host and initialise one control. The caller's
 * list owns the buttons: CreateButton appends to it, and CleanAlerts must run on it before the
 * list is dropped, or the windows stay allocated.
 */
#include "DtmLib/alert/ActiveAlertBase.h"

#include "DtmLib/config/AlertDefinitions.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/automation/Bstr.h"
#include "platform/automation/ComBstr.h"
#include "platform/automation/ComSupport.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/ole/OleControl.h"

namespace DtmLib {

namespace {

// A positive height makes CreateFontW match the cell height, not the character height.
constexpr int kAlertFontHeight = 13;
constexpr int kHimetricPerInch = 2540;

// Pixels of the screen in HIMETRIC units.
SIZEL PixelsToHimetric(int width, int height)
{
    HDC screen = ::GetDC(nullptr);
    const int dpiX = ::GetDeviceCaps(screen, LOGPIXELSX);
    const int dpiY = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    // At 96 dpi, 48 pixels give 48 * 2540 / 96 = 1270 units; MulDiv keeps the product in 64 bits
    // and rounds the result.
    return SIZEL{::MulDiv(width, kHimetricPerInch, dpiX), ::MulDiv(height, kHimetricPerInch, dpiY)};
}

// The conversion does the filtering: the text "1" becomes 1, an empty value becomes 0, and 65537
// fails with an overflow instead of being cut down to 1.
bool IsActive(const VARIANT& value)
{
    CComVariant converted;
    return SUCCEEDED(::VariantChangeType(&converted, &value, 0, VT_I2)) && converted.iVal == 1;
}

}  // namespace

ActiveAlertBase::ActiveAlertBase(UINT templateId) : DtmPropertyPage(templateId)
{
    alertFont = ::CreateFontW(kAlertFontHeight, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_TT_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma");
}

ActiveAlertBase::~ActiveAlertBase()
{
    if (alertFont != nullptr) {
        ::DeleteObject(alertFont);
        alertFont = nullptr;
    }
}

void ActiveAlertBase::ShowAlerts(int x, int y, ItemValueResultCollection& values, AlertDefinition* alertGroup,
                                 std::list<CWnd*>* buttons)
{
    DTM_SCOPE_TRACE("ActiveAlertBase::ShowAlerts");
    // Runs before the filter, so a call without active alerts still removes the buttons of the
    // previous one.
    CleanAlerts(buttons);
    for (const ItemValueResult& value : values) {
        if (alertGroup == nullptr || !alertGroup->HasAlert(value.name)) continue;
        if (!IsActive(value.GetValueRef())) continue;
        Alert* alert = alertGroup->GetAlert(value.name);
        if (alert == nullptr) continue;
        // Tested only once an active alert needs its label, so a page with nothing to show works
        // without a business object.
        if (!_GenericDtmPtr) _com_issue_error(E_POINTER);
        CComBSTR label;
        static_cast<void>(_GenericDtmPtr->GetString(CComBSTR(alert->GetLabel().c_str()), &label));
        CreateButton(wren::BstrToWString(label), x, y, alert->GetFunctionId(), buttons);
        // Only values that reach this step use up a row: skipped ones leave no gap, and from y =
        // 10 the rows start at 10, 55 and 100.
        y += kAlertButtonPitch;
    }
    Customize();
    Invalidate(TRUE);
}

void ActiveAlertBase::CreateButton(const std::wstring& text, int x, int y, int functionId, std::list<CWnd*>* buttons)
{
    DTM_SCOPE_TRACE("ActiveAlertBase::CreateButton");
    if (buttons == nullptr) return;
    CRect client;
    GetClientRect(&client);
    const CRect place(x, client.top + y, x + kAlertButtonWidth, client.top + y + kAlertButtonHeight);

    auto* button = new CWnd;
    // The id is taken before the control is made, so a failed creation uses it up too.
    const UINT id = static_cast<UINT>(nextControlId++);
    if (!button->CreateControl(kLaunchButtonProgId, L"", WS_CHILD | WS_VISIBLE, place, this, id)) {
        DTM_LOG_ERROR("ActiveAlertBase::CreateButton CreateControl Failed");
        delete button;
        return;
    }
    // Listed before IDTMControl_Init, so that when the raise below leaves this method the list
    // already owns the button and CleanAlerts can free it.
    buttons->push_back(button);

    CComDispatchDriver control(button->GetControlUnknown());
    const CComVariant dtm(static_cast<IDispatch*>(_GenericDtmPtr.p));
    const HRESULT hr = control.InvokeN(L"IDTMControl_Init", {&dtm});
    if (FAILED(hr)) _com_issue_error(hr);
    static_cast<void>(control.PutPropertyByName(L"IDtmControl_GenericDtm", &dtm));
    const CComVariant caption(text.c_str());
    static_cast<void>(control.PutPropertyByName(L"IDTMControl_Caption", &caption));
    const CComVariant function(static_cast<int>(functionId), VT_I4);
    static_cast<void>(control.PutPropertyByName(L"IDTMControl_FunctionID", &function));
    const CComVariant launchType(static_cast<int>(kLaunchAsDialog), VT_I4);
    static_cast<void>(control.PutPropertyByName(L"IDtmControl_LaunchType", &launchType));

    CComPtr<IOleObject> ole;
    if (IUnknown* unknown = button->GetControlUnknown();
        unknown != nullptr && SUCCEEDED(unknown->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole))) &&
        ole) {
        SIZEL extent = PixelsToHimetric(client.Width(), client.Height());
        static_cast<void>(ole->SetExtent(DVASPECT_CONTENT, &extent));
        static_cast<void>(ole->Update());
    }
}

void ActiveAlertBase::CleanAlerts(std::list<CWnd*>* buttons)
{
    if (buttons == nullptr) return;
    for (CWnd* button : *buttons) {
        if (button == nullptr) continue;
        // A window that cannot be destroyed is only logged; its object is deleted all the same and
        // the loop goes on to the next button.
        if (!button->DestroyWindow()) DTM_LOG_ERROR("ActiveAlertBase::CleanAlerts DestroyWindow failed");
        delete button;
    }
    buttons->clear();
}

}  // namespace DtmLib
