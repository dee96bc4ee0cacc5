/*
 * Supplies the parts of the three controls that depend on this library: the module their dialog
 * templates are loaded from, their creation functions and the device's post-processors, where each
 * control passes its own set to one shared registration function.
 */
#include "device/GuiObjects.h"

#include "device/handlings/CWrenRev1Handlings.h"

#include "platform/loader/Loader.h"

HINSTANCE GuiObjectsResourceInstance()
{
    HMODULE module = nullptr;
    // Looks the module up by the address of this very function, so the answer is right whether the
    // code is linked into the library or into a test program. The reference count is left alone,
    // so callers have nothing to free.
    GetModuleHandleEx(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                      reinterpret_cast<LPCWSTR>(&GuiObjectsResourceInstance), &module);
    return module;
}

HRESULT CDtmGuiContainer::CreateForFactory(IUnknown* outer, REFIID riid, void** ppv)
{
    return CreateInstance(outer, riid, ppv);
}

HRESULT CDtmMethod::CreateForFactory(IUnknown* outer, REFIID riid, void** ppv)
{
    return CreateInstance(outer, riid, ppv);
}

HRESULT CNavigationContainer::CreateForFactory(IUnknown* outer, REFIID riid, void** ppv)
{
    return CreateInstance(outer, riid, ppv);
}

LRESULT CNavigationContainer::OnSetCursorMessage(UINT, WPARAM, LPARAM, BOOL&)
{
    SetCursor(LoadCursorW(nullptr, updateInProgress ? IDC_WAIT : IDC_ARROW));
    return 0;
}

void CDtmGuiContainer::RegisterPostProcessors()
{
    RegisterWrenRev1PostProcessors(*this, DtmLib::PostProcessorSet::Screen);
}

void CDtmMethod::RegisterPostProcessors() { RegisterWrenRev1PostProcessors(*this, DtmLib::PostProcessorSet::Method); }

void CNavigationContainer::RegisterPostProcessors()
{
    RegisterWrenRev1PostProcessors(*this, DtmLib::PostProcessorSet::Navigation);
}
