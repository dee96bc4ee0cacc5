/*
 * Keeps a private copy of a dialog template together with the facts parsed from it. Loading from a
 * resource ends in SetTemplate, which parses first and copies second, and the size and font
 * queries answer from the parsed facts. The memory handle alone decides whether the object counts
 * as empty, so it is set only when the copy is complete.
 */
#include "platform/mfc/CDialogTemplate.h"

#include "platform/mfc/HandleMaps.h"
#include "platform/mfc/ModuleState.h"
#include "platform/resources/Resources.h"

#include <cstring>

CDialogTemplate::~CDialogTemplate() { Clear(); }

void CDialogTemplate::Clear()
{
    if (m_hTemplate != nullptr) {
        GlobalFree(m_hTemplate);
    }
    m_hTemplate = nullptr;
    m_dwTemplateSize = 0;
    m_bSystemFont = TRUE;
    m_info = wren::DialogTemplateInfo{};
}

BOOL CDialogTemplate::SetTemplate(const DLGTEMPLATE* pTemplate, UINT cb)
{
    // Done first, so that each failing return below leaves the object empty.
    Clear();
    wren::DialogTemplateInfo info;
    std::wstring error;
    if (pTemplate == nullptr || cb == 0 || !wren::ParseDialogTemplate(pTemplate, cb, &info, &error)) {
        wren::mfc::Log(L"CDialogTemplate::SetTemplate: " + (error.empty() ? std::wstring(L"no template") : error));
        return FALSE;
    }
    // A movable block has no fixed address, so it must be locked to be written and unlocked
    // afterwards.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, cb);
    void* bytes = block != nullptr ? GlobalLock(block) : nullptr;
    if (bytes == nullptr) {
        if (block != nullptr) {
            GlobalFree(block);
        }
        return FALSE;
    }
    std::memcpy(bytes, pTemplate, cb);
    GlobalUnlock(block);
    m_hTemplate = block;
    m_dwTemplateSize = cb;
    m_bSystemFont = info.hasFont ? FALSE : TRUE;
    m_info = std::move(info);
    return TRUE;
}

BOOL CDialogTemplate::Load(LPCWSTR lpDialogTemplateID) { return Load(AfxGetResourceHandle(), lpDialogTemplateID); }

BOOL CDialogTemplate::Load(HINSTANCE instance, LPCWSTR lpDialogTemplateID)
{
    HRSRC resource = FindResourceW(instance, lpDialogTemplateID, RT_DIALOG);
    HGLOBAL loaded = resource != nullptr ? LoadResource(instance, resource) : nullptr;
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    // A null from any step above ends up here. Clear drops the earlier template, as a refused
    // SetTemplate does.
    if (data == nullptr) {
        Clear();
        return FALSE;
    }
    // The size comes from the resource and bounds the parsing; a size of 0 is refused.
    return SetTemplate(static_cast<const DLGTEMPLATE*>(data), SizeofResource(instance, resource));
}

void CDialogTemplate::GetSizeInDialogUnits(SIZE* pSize) const
{
    *pSize = IsEmpty() ? SIZE{0, 0} : SIZE{m_info.cx, m_info.cy};
}

void CDialogTemplate::GetSizeInPixels(SIZE* pSize) const
{
    *pSize = IsEmpty() ? SIZE{0, 0} : wren::DialogTemplateSizeInPixels(m_info);
}

BOOL CDialogTemplate::GetFont(CString& strFaceName, WORD& nFontSize) const
{
    // On FALSE both outputs keep their values.
    if (IsEmpty() || !m_info.hasFont) {
        return FALSE;
    }
    strFaceName = CString(m_info.face);
    nFontSize = m_info.pointSize;
    return TRUE;
}

HGLOBAL CDialogTemplate::Detach()
{
    HGLOBAL block = m_hTemplate;
    // Must come before Clear, which would otherwise free the block being handed over.
    m_hTemplate = nullptr;
    Clear();
    return block;
}
