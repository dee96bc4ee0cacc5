/*
 * Decides which dialog template a page shows and which library it is loaded from, changing the
 * page's m_psp only when the page cannot find a template by itself.
 */
#include "DtmLib/page/ProviderTemplate.h"

#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/page/DtmPropertyPage.h"

#include "platform/loader/Loader.h"
#include "platform/mfc/ModuleState.h"
#include "platform/resources/Resources.h"

#include <string>

namespace DtmLib {

void UseProviderTemplate(DtmPropertyPage& page, const RuntimeClassRecord& record, RuntimeClassProvider provider)
{
    constexpr UINT kNoTemplate = static_cast<UINT>(-1);
    // With this flag the page holds a template in memory, in the same union as pszTemplate, so the
    // test must precede any reading of that field.
    if ((page.m_psp.dwFlags & PSP_DLGINDIRECT) != 0) return;
    const bool ownTemplate = page.m_psp.pszTemplate != nullptr;
    if (!ownTemplate && (record.dialogTemplateId == kNoTemplate || record.dialogTemplateId == 0)) return;
    // A page of a class with its own template finds it where it says, else in the provider's library.
    if (ownTemplate && (page.m_psp.hInstance != nullptr ||
                        FindResourceW(AfxGetResourceHandle(), page.m_psp.pszTemplate, RT_DIALOG) != nullptr)) {
        return;
    }
    HMODULE module = nullptr;
    // The provider function's own address identifies its library. The reference count is left
    // unchanged, so there is no handle to free.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(provider), &module)) {
        DTM_LOG_ERROR(L"UseProviderTemplate : no library for the template " + std::to_wstring(record.dialogTemplateId));
        return;
    }
    if (ownTemplate) {
        if (FindResourceW(module, page.m_psp.pszTemplate, RT_DIALOG) != nullptr) page.m_psp.hInstance = module;
        return;
    }
    page.Construct(record.dialogTemplateId);
    // Set after Construct, so that the provider's library is the one that stays in the field.
    page.m_psp.hInstance = module;
}

}  // namespace DtmLib
