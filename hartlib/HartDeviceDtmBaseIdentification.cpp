// CHartDeviceDtmBase: the device identification document installed with the DTM, checked against
// the identification schemas before it is handed out. A document that fails the check is not
// handed out and the call fails; the schema cache stays, as every other document still needs it.
#include "hartlib/HartDeviceDtmBase.h"

#include "hartxml/HartXmlInterfaces.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include <cerrno>
#include <string>

namespace HartLib {

namespace {

constexpr wchar_t kIdentificationTemplate[] = L"DTMDeviceIdentificationInstance.xml";
constexpr wchar_t kErrorMessage[] = L"Error";
// A template that does not load or does not validate against the identification schemas.
constexpr HRESULT kIdentificationNotValid = HRESULT_FROM_WIN32(ERROR_INVALID_DATA);

void SetEmpty(BSTR* text)
{
    SysFreeString(*text);
    *text = SysAllocString(L"");
}

}  // namespace

HRESULT CHartDeviceDtmBase::HandleDeviceIdentificationInformation(BSTR, BSTR, BSTR* identification)
{
    DTM_SCOPE_TRACE("CHartDeviceDtmBase::HandleDeviceIdentificationInformation");
    if (identification == nullptr) return E_POINTER;
    CComBSTR text;
    if (!GetFileContent(kIdentificationTemplate, &text)) {
        DTM_LOG_ERROR("CHartDeviceDtmBase::HandleDeviceIdentificationInformation GetFileContent failed ");
        return S_FALSE;
    }
    CComPtr<IXmlObject> object;
    const HRESULT hr = ParseHartDocument(L"HartDeviceIdentification", text, object);
    DTM_LOG_INFO("CHartDeviceDtmBase::HandleDeviceIdentificationInformation hr = " + std::to_string(hr));
    if (FAILED(hr) || !object) {
        DTM_LOG_ERROR("CHartDeviceDtmBase::HandleDeviceIdentificationInformation failed to create pxmlObject hr = " +
                      std::to_string(hr));
        DTM_LOG_ERROR("CHartDeviceDtmBase::HandleDeviceIdentificationInformation Error is, " + std::to_string(errno));
        SetEmpty(identification);
        ReportErrorToFrame(kErrorMessage);
        return hr;
    }
    CComQIPtr<_HartDeviceIdentification> document(object.p);
    if (!document) return E_POINTER;
    VARIANT_BOOL parseError = VARIANT_FALSE;
    const HRESULT checked = document->IsParseError(&parseError);
    if (FAILED(checked)) return checked;
    if (parseError == VARIANT_TRUE) {
        DTM_LOG_ERROR("CHartDeviceDtmBase::HandleDeviceIdentificationInformation the document does not validate");
        SetEmpty(identification);
        ReportErrorToFrame(kErrorMessage);
        return kIdentificationNotValid;  // no document is not a success
    }
    CComQIPtr<IXmlBuilder> builder(object.p);
    if (!builder) {
        DTM_LOG_ERROR("CHartDeviceDtmBase::HandleDeviceIdentificationInformation pXmlBuilder Null");
        SetEmpty(identification);
        return E_FAIL;
    }
    DTM_LOG_INFO("CHartDeviceDtmBase::HandleDeviceIdentificationInformation Calling Buid");
    SysFreeString(*identification);
    *identification = nullptr;
    const HRESULT built = builder->Build(identification);
    DTM_LOG_INFO("CHartDeviceDtmBase::HandleDeviceIdentificationInformation hr2 = " + std::to_string(built));
    if (built != S_OK) {
        DTM_LOG_ERROR("CHartDeviceDtmBase::HandleDeviceIdentificationInformation failed to create pxmlObject hr = " +
                      std::to_string(built));
        SetEmpty(identification);
        ReportErrorToFrame(kErrorMessage);
        return built;
    }
    return S_OK;
}

}  // namespace HartLib
