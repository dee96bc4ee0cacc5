#include "device/screens/transfer/DownloadParametersPage.h"

#include "device/screens/CWrenRev1DtmPropertyPage.h"

#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/util.h"

#include "platform/com/HResult.h"
#include "platform/text/Utf8.h"

#include "platform/automation/ComBstr.h"

namespace Wren {

IMPLEMENT_DYNAMIC(DownloadParametersPage, DtmLib::DtmPropertyPage)

namespace {

std::wstring PageHrName(HRESULT hr) { return wren::utf8::ToWide(HResultName(hr)); }

}  // namespace

HRESULT GenericDtmApplicationData::Get(const std::wstring& key, VARIANT* value, VARIANT_BOOL* found)
{
    if (m_dtm == nullptr) return E_POINTER;
    CComBSTR name(key.c_str());
    if (!name) return E_OUTOFMEMORY;
    return m_dtm->GetApplicationData(name, value, found);
}

HRESULT GenericDtmApplicationData::Set(const std::wstring& key, const VARIANT& value, VARIANT_BOOL* handled)
{
    if (m_dtm == nullptr) return E_POINTER;
    CComBSTR name(key.c_str());
    if (!name) return E_OUTOFMEMORY;
    return m_dtm->SetApplicationData(name, value, handled);
}

DownloadParametersPage::DownloadParametersPage(UINT templateId, std::span<const DownloadGroup> groups,
                                               unsigned short pageHeight)
    : DtmLib::DtmPropertyPage(templateId), m_selection(groups, static_cast<int>(templateId))
{
    m_psp.hInstance = DeviceResourceModule();
    _PageHeight = pageHeight;
}

std::vector<bool> DownloadParametersPage::CheckStates() const
{
    std::vector<bool> checked;
    for (const DownloadGroup& group : m_selection.Groups()) {
        const HWND box = m_hWnd != nullptr ? ::GetDlgItem(m_hWnd, group.checkBox) : nullptr;
        checked.push_back(box != nullptr && ::SendMessageW(box, BM_GETCHECK, 0, 0) != BST_UNCHECKED);
    }
    return checked;
}

void DownloadParametersPage::SetCheckStates(const std::vector<bool>& checked)
{
    const auto groups = m_selection.Groups();
    for (std::size_t index = 0; index < groups.size() && index < checked.size(); ++index) {
        const HWND box = m_hWnd != nullptr ? ::GetDlgItem(m_hWnd, groups[index].checkBox) : nullptr;
        if (box != nullptr) ::SendMessageW(box, BM_SETCHECK, checked[index] ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

void DownloadParametersPage::StoreDownloadSelection()
{
    GenericDtmApplicationData data(_GenericDtmPtr);
    const HRESULT hr = m_selection.Store(data, CheckStates());
    if (FAILED(hr)) DTM_LOG_ERROR(L"DownloadParametersPage::StoreDownloadSelection failed hr = " + PageHrName(hr));
}

BOOL DownloadParametersPage::OnInitDialog()
{
    static_cast<void>(DtmLib::DtmPropertyPage::OnInitDialog());
    GenericDtmApplicationData data(_GenericDtmPtr);
    std::vector<bool> checked;
    const HRESULT hr = m_selection.StartingStates(data, checked);
    if (FAILED(hr)) DTM_LOG_ERROR(L"DownloadParametersPage::OnInitDialog StartingStates failed hr = " + PageHrName(hr));
    SetCheckStates(checked);
    StoreDownloadSelection();
    return TRUE;
}

BOOL DownloadParametersPage::OnApply()
{
    StoreDownloadSelection();
    GenericDtmApplicationData data(_GenericDtmPtr);
    const HRESULT hr = m_selection.MarkApplied(data);
    if (FAILED(hr)) DTM_LOG_ERROR(L"DownloadParametersPage::OnApply MarkApplied failed hr = " + PageHrName(hr));
    return DtmLib::DtmPropertyPage::OnApply();
}

}  // namespace Wren
