// CDeviceDtmBase: validation of a value a user typed by the validators the configuration
// attaches to its data item, and the accessors of what the frame gave the DTM.
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/config/FunctionDefinitions.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/util.h"

#include "platform/fdt/FdtCommunication.h"

namespace DtmLib {

// The first validator that refuses decides, and its message is the caller's.
HRESULT CDeviceDtmBase::Validate(BSTR itemName, VARIANT value, BSTR* message, VARIANT_BOOL* accepted)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::Validate");
    if (accepted == nullptr) return E_POINTER;
    *accepted = VARIANT_TRUE;
    const std::wstring name = BstrText(itemName);
    const DataItemDefinition* item = _DtmConfigurationHelper.GetDataItemDefinition(name);
    if (item == nullptr) return S_OK;
    const ConfigurationElementList* validators = item->GetValidatorList();
    if (validators == nullptr) return S_OK;
    BSTR unwantedMessage = nullptr;  // for a caller that wants none
    BSTR* target = message != nullptr ? message : &unwantedMessage;
    HRESULT result = S_OK;
    for (const ConfigurationElementDefinition* validator : *validators) {
        const ValidatorDefinition* definition = _DtmConfigurationHelper.GetValidatorDefinition(validator->GetName());
        if (definition == nullptr) continue;
        const auto function = GetConfiguredFunction<ValidatorFunction>(m_appPath.str(), definition->GetModule());
        if (function == nullptr) {
            DTM_LOG_ERROR(L"CDeviceDtmBase::Validate Validator Function not found " + definition->GetModule());
            result = S_FALSE;
            break;
        }
        // The validator owns its copy of the value and clears it.
        VARIANT copy;
        VariantInit(&copy);
        const HRESULT copied = VariantCopy(&copy, &value);
        if (FAILED(copied)) {
            result = copied;
            break;
        }
        *accepted = function(name.c_str(), m_genericDtm, copy, target, &_DtmConfigurationHelper);
        if (*accepted != VARIANT_TRUE) break;
    }
    SysFreeString(unwantedMessage);
    return result;
}

// --- What the frame gave --------------------------------------------------------------------

HRESULT CDeviceDtmBase::GetFrameApplication(IUnknown** frame)
{
    if (frame == nullptr) return E_POINTER;
    if (!_FdtContainer) {
        DTM_LOG_ERROR("CDeviceDtmBase::GetFrameApplication _FdtContainer Null");
        return S_OK;
    }
    if (FAILED(_FdtContainer->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(frame)))) {
        DTM_LOG_ERROR("CDeviceDtmBase::GetFrameApplication Query interface failed");
        return S_FALSE;
    }
    return S_OK;
}

// The pointer comes from the Global Interface Table, so it serves the calling thread.
HRESULT CDeviceDtmBase::GetCommunicationDtm(IUnknown** communication)
{
    if (communication == nullptr) return E_POINTER;
    if (!_GIT) {
        DTM_LOG_ERROR("CDeviceDtmBase::GetCommunicationDtm _GIT Null");
        return S_OK;
    }
    const HRESULT hr = _GIT->GetInterfaceFromGlobal(_CommunicationCookie, IID_IFdtCommunication,
                                                    reinterpret_cast<void**>(communication));
    if (hr != S_OK) {
        DTM_LOG_ERROR("CDeviceDtmBase::GetCommunicationDtm Query interface failed");
        return S_FALSE;
    }
    DTM_LOG_DEBUG("CDeviceDtmBase::GetCommunicationDtm Query interface Success");
    return S_OK;
}

HRESULT CDeviceDtmBase::GetDtmInstanceManager(IUnknown**)
{
    DTM_LOG_ERROR("CDeviceDtmBase::GetDtmInstanceManager function is obsolute please remove this function defenition");
    return S_FALSE;
}

HRESULT CDeviceDtmBase::GetSystemTag(BSTR* systemTag)
{
    if (systemTag == nullptr) return E_POINTER;
    *systemTag = _SystemTag.Copy();
    return S_OK;
}

}  // namespace DtmLib
