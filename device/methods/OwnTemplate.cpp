/*
 * Decides which module a property page loads its dialog template from: the current resource handle
 * if it holds the template, otherwise the module that contains this code.
 */
#include "device/methods/OwnTemplate.h"

#include "DtmLib/logging/DtmLogger.h"

#include "platform/loader/Loader.h"
#include "platform/mfc/ModuleState.h"
#include "platform/resources/Resources.h"

namespace Wren {

void UseOwnTemplate(CPropertyPage& page, UINT templateId)
{
    const LPCWSTR name = MAKEINTRESOURCEW(templateId);
    if (FindResourceW(AfxGetResourceHandle(), name, RT_DIALOG) != nullptr) return;
    HMODULE module = nullptr;
    // The address of this function identifies the module it was linked into. The
    // unchanged-refcount flag means that no module reference has to be released later.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&UseOwnTemplate), &module) ||
        FindResourceW(module, name, RT_DIALOG) == nullptr) {
        DTM_LOG_ERROR(L"UseOwnTemplate : no library holds the template " + std::to_wstring(templateId));
        return;
    }
    page.m_psp.hInstance = module;
}

}  // namespace Wren
