#include "device/DtmBO.h"

#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/util.h"
#include "device/DTMWrenRev1Module.h"
#include "device/WrenRev1DeviceDtm.h"

#include "platform/activation/ComModule.h"

#include <new>

namespace {

// The device type version the business object gives its device DTM.
constexpr wchar_t kDtmDeviceTypeVersion[] = L"1";

}  // namespace

CDtmBO::CDtmBO()
{
    GetDTMWrenRev1Module().Lock();
    _Dtm = new (std::nothrow) CWrenRev1DeviceDtm();
}

CDtmBO::~CDtmBO()
{
    delete _Dtm;
    _Dtm = nullptr;
    GetDTMWrenRev1Module().Unlock();
}

HRESULT CDtmBO::FinalConstruct()
{
    try {
        DtmLib::SetUserInterfaceThreadId(GetCurrentThreadId());
        if (_Dtm == nullptr) {
            DTM_LOG_ERROR("CDtmBO::FinalConstruct the device DTM could not be created");
            return E_OUTOFMEMORY;
        }
        _Dtm->SetGenericDtm(static_cast<IDtm*>(this));
        _Dtm->DtmFinalConstruct(kDtmRegistryKey);
        _Dtm->UpdateDtmDeviceTypeID(CComBSTR(DtmLib::GuidToString(CLSID_DtmBO)), CComBSTR(kDtmDeviceTypeVersion));
        return S_OK;
    } catch (...) {
        // The object is deleted on this failure: nothing may hold it then.
        if (_Dtm != nullptr) _Dtm->ReleaseGenericDtm();
        return DtmLib::HResultFromCurrentException("CDtmBO::FinalConstruct");
    }
}

void CDtmBO::FinalRelease()
{
    if (_Dtm != nullptr) _Dtm->DtmFinalRelease();
}

HRESULT CDtmBO::CreateForFactory(IUnknown* outer, REFIID riid, void** ppv)
{
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    // Final construction hands the object to the Global Interface Table, which keeps it: an
    // object made for an interface it then refuses could never be destroyed.
    if (!AnswersInterface(riid)) return E_NOINTERFACE;
    return CreateInstance(outer, riid, ppv);
}
