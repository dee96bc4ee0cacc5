/*
 * Supplies the non-template half of a composite control: fetching a dialog template with its
 * initialisation data, measuring it, making the background brush and picking the keys the dialog
 * handles. The functions keep no state of their own; CComCompositeControl passes in its vectors,
 * brush and window, and stores what comes back.
 */
#include "platform/atl/AtlComposite.h"

#include "platform/dialogs/DialogTemplate.h"
#include "platform/gdi/SystemLook.h"
#include "platform/resources/Resources.h"

namespace wren::atl {

bool LoadDialogResource(HINSTANCE instance, UINT id, std::vector<BYTE>* dialog, std::vector<BYTE>* init)
{
    HRSRC resource = FindResourceW(instance, MAKEINTRESOURCEW(id), RT_DIALOG);
    if (resource == nullptr) {
        return false;
    }
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(instance, resource)));
    if (bytes == nullptr) {
        return false;
    }
    dialog->assign(bytes, bytes + SizeofResource(instance, resource));
    // A missing RT_DLGINIT is not a failure: init stays empty and the result is still true.
    init->clear();
    if (HRSRC initResource = FindResourceW(instance, MAKEINTRESOURCEW(id), RT_DLGINIT)) {
        const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(instance, initResource)));
        if (data != nullptr) {
            init->assign(data, data + SizeofResource(instance, initResource));
        }
    }
    return true;
}

bool DialogExtent(const std::vector<BYTE>& dialog, SIZEL* himetric)
{
    DialogTemplateInfo info;
    std::wstring error;
    if (!ParseDialogTemplate(dialog.data(), dialog.size(), &info, &error)) {
        return false;
    }
    const SIZE pixels = DialogTemplateSizeInPixels(info);
    AtlPixelToHiMetric(&pixels, himetric);
    return true;
}

HBRUSH AmbientBackgroundBrush(CComControlBase& control, HBRUSH old, COLORREF* color)
{
    OLE_COLOR ambient = kOleColorSystemFlag | COLOR_BTNFACE;
    if (FAILED(control.GetAmbientBackColor(ambient))) {
        ambient = control.m_clrBackColor;
    }
    // The result of OleTranslateColor is not checked, so rgb starts out as the button face colour.
    COLORREF rgb = GetSysColor(COLOR_BTNFACE);
    OleTranslateColor(ambient, nullptr, &rgb);
    // Kept so that the last colour is used again if a later ambient query fails.
    control.m_clrBackColor = ambient;
    if (old != nullptr) {
        DeleteObject(old);
    }
    *color = rgb;
    return CreateSolidBrush(rgb);
}

bool IsCompositeNavigationKey(const MSG& msg, HWND dialog)
{
    if (msg.message != WM_KEYDOWN && msg.message != WM_KEYUP && msg.message != WM_CHAR) {
        return false;
    }
    // IsChild is false for the dialog itself, so its own handle is compared separately.
    if (msg.hwnd != dialog && !IsChild(dialog, msg.hwnd)) {
        return false;
    }
    switch (msg.wParam) {
    case VK_TAB:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: return true;
    default: return false;
    }
}

}  // namespace wren::atl
