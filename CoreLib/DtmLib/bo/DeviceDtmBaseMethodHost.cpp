// CDeviceDtmBase: the side of the outside method host: the function-call document and the INI
// text that describes the host's window, the private-dialog permission, and the registry of
// running method hosts with the removal of those whose process has ended.
//
// User-interface thread only.
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DtmLib/config/DeviceInformationDefinitions.h"
#include "DtmLib/config/UseCaseDefinitions.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/gendtm/ActiveXHost.h"

#include <utility>

namespace DtmLib {

namespace {

// Builds the text that describes an outside method host and tracks such hosts in
// _DtmExternalHostMap, which maps an invoke id to a host's interface and function id.
// RegisterMethodHost fills the map, and a lookup first polls it so that ended hosts are gone
// before the search. DropFailedMethodHost only queues an id under a lock and posts a message,
// while RemoveFailedMethodHosts drains that queue. Both the poll and the drain remove a host
// through RemoveActiveXHostReferences, which clears the three maps together.
constexpr wchar_t kHostSection[] = L"DtmHostGui";

}  // namespace

HRESULT CDeviceDtmBase::GetFunctionCallDocument(int functionId, BSTR* functionCall)
{
    if (functionCall == nullptr) return E_POINTER;
    *functionCall = BuildFunctionCallDocument(functionId);
    return S_OK;
}

std::wstring CDeviceDtmBase::MethodHostIni(int functionId)
{
    std::wstring method;
    if (UseCaseDefinition* useCase = FindUseCase(std::to_wstring(functionId))) {
        const std::wstring label = useCase->GetLabel();
        if (!label.empty()) method = GetString(label);
        // Covers both a use case without a label and a label whose string lookup gives nothing. An
        // unknown function id leaves the method name empty.
        if (method.empty()) method = useCase->GetName();
    }
    std::wstring title = method;
    const std::wstring guiLabel(_SystemGuiLabel.View());
    // The host's GUI label wins over the configured device name. With method "Trend" and label
    // "LT-101" the title becomes "Trend-LT-101-Method"; with neither label nor device information
    // it is "Trend-Method".
    if (!guiLabel.empty()) {
        title += L"-" + guiLabel;
    } else if (DeviceInformationDefinition* info = _DtmConfigurationHelper.GetDeviceInformationDefinition(_DtmName)) {
        title += L"-" + info->GetAttribute(L"deviceName");
    }
    title += L"-Method";

    // One section of "key = value" lines, each ending with CR LF, as the host reads INI text.
    std::wstring text = std::wstring(L"[") + kHostSection + L"]\r\n";
    const std::pair<const wchar_t*, std::wstring> keys[] = {
        {L"Version", L"1"},
        {L"WindowTitle", title},
        {L"IconPath", BstrText(_AppDataPath) + kDeviceIconFile},
        {L"DtmMutexName", _MutexName},
        {L"MethodName", method},
    };
    for (const auto& [key, value] : keys) text += std::wstring(key) + L" = " + value + L"\r\n";
    return text;
}

HRESULT CDeviceDtmBase::GetMeta(int functionId, BSTR* meta)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::GetMeta");
    if (meta == nullptr) return E_POINTER;
    *meta = SysAllocString(MethodHostIni(functionId).c_str());
    return S_OK;
}

// Any nonzero setting is answered as VARIANT_TRUE, which is -1, so a stored 1 does not reach the
// caller as an irregular VARIANT_BOOL.
HRESULT CDeviceDtmBase::IsPrivateDialogEnabled(VARIANT_BOOL* enabled)
{
    if (enabled == nullptr) return E_POINTER;
    *enabled = _PrivateDialogEnabled != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CDeviceDtmBase::RegisterMethodHost(IUnknown* host, BSTR invokeId, int functionId)
{
    const std::wstring id = BstrText(invokeId);
    // The first registration of an id wins, and a second one leaves the map as it is. S_FALSE is a
    // success code, so a caller has to compare with S_OK to notice the refusal.
    if (host == nullptr || _DtmExternalHostMap.count(id) != 0) return S_FALSE;
    auto record = std::make_unique<MethodHostRecord>();
    record->m_pInterface = host;
    record->m_functionId = functionId;
    _DtmExternalHostMap[id] = std::move(record);
    return S_OK;
}

HRESULT CDeviceDtmBase::UnRegisterMethodHost(BSTR invokeId)
{
    // Removes the registry entry only; the container and frame control maps keep theirs, unlike in
    // RemoveActiveXHostReferences.
    return _DtmExternalHostMap.erase(BstrText(invokeId)) != 0 ? S_OK : S_FALSE;
}

// The search goes by function id, not by invoke id, and takes the first match in map order.
// Without a match the answer is S_OK with a null host, so the caller must test the pointer, and it
// must release the reference when there is one.
HRESULT CDeviceDtmBase::GetMethodHostByInvokeId(int functionId, IUnknown** host)
{
    if (host == nullptr) return E_POINTER;
    PollDtmMethodHostAndRemove();
    *host = nullptr;
    for (const auto& [invokeId, record] : _DtmExternalHostMap) {
        if (record && record->m_functionId == functionId && record->m_pInterface) {
            (void)record->m_pInterface->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(host));
            break;
        }
    }
    return S_OK;
}

void CDeviceDtmBase::PollDtmMethodHostAndRemove()
{
    // Hosts already reported as failed go first, so the loop below makes no call to them.
    RemoveFailedMethodHosts();
    for (auto entry = _DtmExternalHostMap.begin(); entry != _DtmExternalHostMap.end();) {
        // Copied because the entry that holds this key is removed below.
        const std::wstring invokeId = entry->first;
        if (!entry->second || !entry->second->m_pInterface) {
            RemoveActiveXHostReferences(invokeId);
            entry = _DtmExternalHostMap.begin();
            continue;
        }
        CComQIPtr<IActiveXHost> host(entry->second->m_pInterface.p);
        // A host without IActiveXHost cannot be asked for its process, so it stays registered.
        if (!host) {
            ++entry;
            continue;
        }
        DTM_LOG_DEBUG("DtmGuiImpl:LaunchUI Calling pAactiveX->GetProcessId...");
        LONG processId = 0;
        // Only the success of the call matters; the process id itself is not used.
        if (FAILED(host->GetProcessId(&processId))) {
            // The host's process has ended.
            host.Release();
            RemoveActiveXHostReferences(invokeId);
            // The removal invalidates the iterator, so the walk starts over. With hosts A, B and C
            // and B ended, the calls go to A, B, A, C. The loop still ends, since each restart
            // follows the removal of an entry.
            entry = _DtmExternalHostMap.begin();
            continue;
        }
        ++entry;
    }
}

void CDeviceDtmBase::DropFailedMethodHost(const std::wstring& invokeId)
{
    {
        // The id is queued before the message is posted, so that whoever handles the message finds
        // it. The lock ends with this block and is not held during the post.
        std::lock_guard guard(_FailedMethodHostsLock);
        _FailedMethodHosts.push_back(invokeId);
    }
    // The maps belong to the user-interface thread.
    const HWND window = _HiddenWindowHandle.load();
    // PostMessageW does not wait for the window's thread. Without a window, or when the post
    // fails, the id stays queued until the next PollDtmMethodHostAndRemove.
    if (window == nullptr || !PostMessageW(window, WM_DTM_DROP_METHOD_HOSTS, 0, 0)) {
        DTM_LOG_WARN(L"CDeviceDtmBase::DropFailedMethodHost the method host " + invokeId +
                     L" is dropped before the next delivery");
    }
}

void CDeviceDtmBase::RemoveFailedMethodHosts()
{
    std::vector<std::wstring> failed;
    {
        // The list is taken over in one swap, so the lock is not held while hosts are released. An
        // id queued in the meantime waits for the next call.
        std::lock_guard guard(_FailedMethodHostsLock);
        failed.swap(_FailedMethodHosts);
    }
    for (const std::wstring& invokeId : failed) {
        DTM_LOG_WARN(L"CDeviceDtmBase::RemoveFailedMethodHosts the method host " + invokeId +
                     L" took no delivery and is dropped");
        RemoveActiveXHostReferences(invokeId);
    }
}

void CDeviceDtmBase::RemoveActiveXHostReferences(const std::wstring& invokeId)
{
    // The host's process is gone: its proxies are released without a call reaching it, after the
    // maps are in order.
    const auto host = _DtmExternalHostMap.extract(invokeId);
    // The extracted record lives until the function returns, which puts its release after both of
    // these erasures.
    _ContainerMap.erase(invokeId);
    _FrameControlMap.erase(invokeId);
}

}  // namespace DtmLib
