// CDeviceDtmBase: the DTM information document. Its template in the data folder tells the DTM
// the bus categories and languages it serves and who it is; the frame receives the template
// completed with the values of the installation and of the frame.
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DtmLib/config/ConfigurationElementDefinition.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/util.h"

#include "xmldocs/GenericDtmWrenR1.h"

#include <algorithm>
#include <cwctype>
#include <exception>
#include <memory>

namespace DtmLib {

namespace {

constexpr wchar_t kInformationTemplate[] = L"DtmInformation.xml";
constexpr wchar_t kInformationTemplateFdt12[] = L"DtmInformation1_2.xml";
// The folder of the DTM's own schemas below the data folder.
constexpr wchar_t kDtmSchemaFolder[] = L"Schemas/74D29D22-F752-40EF-A747-ACA72C791155";

}  // namespace

// Serves both the DTM's own template and the frame's device type in InitNew, so the two sides are
// compared in the same upper-case form. A getter that succeeds without an array yields E_FAIL, so
// callers need not test for null.
HRESULT CDeviceDtmBase::ReadDeviceTypeList(_DeviceType* deviceType, DeviceTypeList list,
                                           std::vector<std::wstring>& entries)
{
    SAFEARRAY* array = nullptr;
    const HRESULT hr =
        list == DeviceTypeList::BusCategories ? deviceType->get_BusCategory(&array) : deviceType->get_Language(&array);
    // Ownership is taken before the result is tested, so each return below destroys the array;
    // unique_ptr skips its deleter for a null pointer.
    const std::unique_ptr<SAFEARRAY, HRESULT (*)(SAFEARRAY*)> owned(array, SafeArrayDestroy);
    if (FAILED(hr)) return hr;
    if (array == nullptr) return E_FAIL;
    (void)SafeArrayToUpperStringVector(array, entries);
    return S_OK;
}

// Release 0 selects DtmInformation1_2.xml, any other release DtmInformation.xml. GetInformation
// repeats this test before it adds release data, so the two must change together.
const wchar_t* CDeviceDtmBase::InformationTemplateName() const
{
    return _FrameFdtVersion.release != 0 ? kInformationTemplate : kInformationTemplateFdt12;
}

// Fills the lists that later decide which bus categories are accepted. Errors are not returned:
// they are logged, and the lists stay empty or partly filled. InitNew reads an empty bus category
// list as a sign that this step failed.
void CDeviceDtmBase::InitializeDtmInformation()
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::InitializeDtmInformation");
    // Clearing first keeps a repeated call from mixing old entries with new ones, or from leaving
    // old ones behind after a failure.
    _SupportedLanguages.clear();
    _SupportedBusCategories.clear();
    try {
        CComBSTR text;
        (void)GetFileContent(InformationTemplateName(), &text);
        CComPtr<IXmlObject> document;
        HRESULT hr = ParseDocument(L"DeviceType", text, document);
        CComPtr<_DeviceType> deviceType;
        if (SUCCEEDED(hr)) hr = document.QueryInterface(&deviceType);
        if (FAILED(hr) || !deviceType) {
            DTM_LOG_ERROR("CDeviceDtmBase::InitializeDtmInformation the device types cannot be read, hr = " +
                          std::to_string(hr));
            return;
        }
        // The categories go straight into the member and are read before the languages, so a
        // failure with the languages still leaves the bus categories usable.
        hr = ReadDeviceTypeList(deviceType, DeviceTypeList::BusCategories, _SupportedBusCategories);
        if (FAILED(hr)) {
            DTM_LOG_ERROR("CDeviceDtmBase::InitializeDtmInformation get_BusCategory failed hr = " + std::to_string(hr));
            return;
        }
        std::vector<std::wstring> languages;
        hr = ReadDeviceTypeList(deviceType, DeviceTypeList::Languages, languages);
        if (FAILED(hr)) {
            DTM_LOG_ERROR("CDeviceDtmBase::InitializeDtmInformation get_Language failed hr = " + std::to_string(hr));
            return;
        }
        // The entries arrive as text and are stored as numbers, "1033" as 1033.
        for (const std::wstring& language : languages) _SupportedLanguages.push_back(ParseDecimalInt(language));
    } catch (const _com_error& error) {
        DTM_LOG_ERROR(L"CDeviceDtmBase::InitializeDtmInformation catch block hr = " + std::to_wstring(error.Error()) +
                      L", Description = " + BstrText(error.Description()));
    } catch (const std::exception& error) {
        DTM_LOG_ERROR(std::string("CDeviceDtmBase::InitializeDtmInformation Exception in Configuring ") + error.what());
    }
}

// Reads the same template as InitializeDtmInformation, through another interface, for the DTM's
// identity. Each value is taken on its own, so one missing value does not cost the others.
void CDeviceDtmBase::LoadDtmInformation()
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::LoadDtmInformation");
    CComBSTR text;
    if (!GetFileContent(InformationTemplateName(), &text)) {
        DTM_LOG_ERROR("CDeviceDtmBase::LoadDtmInformation GetFileContent of DtmInformation.xml failed");
        return;
    }
    CComPtr<IXmlObject> document;
    HRESULT hr = ParseDocument(L"DtmInformation", text, document);
    CComPtr<_DtmInformation> information;
    if (SUCCEEDED(hr)) hr = document.QueryInterface(&information);
    if (FAILED(hr) || !information) {
        DTM_LOG_ERROR("CDeviceDtmBase::LoadDtmInformation the DTM information cannot be read, hr = " +
                      std::to_string(hr));
        return;
    }
    // Takes a pointer to a COM getter, whose type has to carry the calling convention. Only
    // exactly S_OK overwrites the member; with S_FALSE or a failure it keeps its earlier value.
    const auto readText = [&](HRESULT (STDMETHODCALLTYPE _DtmInformation::*get)(BSTR*), std::wstring& member) {
        CComBSTR value;
        if ((information->*get)(&value) == S_OK) member = BstrText(value);
    };
    readText(&_DtmInformation::get_dtmname, _DtmName);
    DATE date = 0;
    if (information->get_dtmdate(&date) == S_OK) _DtmDate = date;
    readText(&_DtmInformation::get_dtmversion, _DtmVersion);
    readText(&_DtmInformation::get_vendorname, _VendorName);
    hr = information->get_deviceTypeId(&_DeviceTypeId);
    if (hr != S_OK)
        DTM_LOG_ERROR("CDeviceDtmBase::LoadDtmInformation get_deviceTypeId failed hr = " + std::to_string(hr));
    hr = information->get_ManufacturerId(&_ManufacturerId);
    if (hr != S_OK)
        DTM_LOG_ERROR("CDeviceDtmBase::LoadDtmInformation get_ManufacturerId failed hr = " + std::to_string(hr));
    readText(&_DtmInformation::get_ClassificationId, _ClassificationId);
}

// An unreadable template gives S_FALSE, one that does not parse goes out unchanged, and otherwise
// the completed document is built into *information. A caught _com_error is logged and answered
// with S_OK.
HRESULT CDeviceDtmBase::GetInformation(BSTR* information)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::GetInformation");
    if (information == nullptr) return E_POINTER;
    if (const auto refusal = CheckState(DtmOperation::GetInformation)) return *refusal;
    try {
        CComBSTR text;
        if (!GetFileContent(InformationTemplateName(), &text)) {
            DTM_LOG_ERROR("CDeviceDtmBase::GetInformation GetFileData failed ");
            return S_FALSE;
        }
        CComPtr<IXmlObject> document;
        HRESULT hr = ParseDocument(L"DtmInformation", text, document);
        if (FAILED(hr)) {
            // The frame gets the template as it is.
            DTM_LOG_ERROR("CDeviceDtmBase::GetInformation failed to create pxmlObject hr = " + std::to_string(hr));
            *information = text.Detach();
            return S_OK;
        }
        // From here on the answer can only come from the builder at the end, so the raw text is
        // dropped.
        text.Empty();
        CComPtr<_DtmInformation> dtmInformation;
        if (FAILED(document.QueryInterface(&dtmInformation)) || !dtmInformation) {
            DTM_LOG_ERROR("CDeviceDtmBase::GetInformation pDtmInformation Null");
            return S_OK;
        }
        // Folder and name are joined without a separator, so _AppDataFolder must already end in
        // one.
        hr = dtmInformation->put_ImagePath(CComBSTR(_AppDataFolder + kDeviceIconFile));
        if (hr != S_OK) {
            DTM_LOG_ERROR("CDeviceDtmBase::GetInformation put_ImagePath failed hr = " + std::to_string(hr));
            return hr;
        }
        // The release, build and device type entries go with the template chosen for a non-zero
        // release. A failure to set the schema path is tolerated, while a result other than S_OK
        // from either of the two calls after it ends the request with that code.
        if (_FrameFdtVersion.release != 0) {
            hr = dtmInformation->put_DtmSchemaPath(CComBSTR(_AppDataFolder + kDtmSchemaFolder));
            if (FAILED(hr))
                DTM_LOG_ERROR("CDeviceDtmBase::GetInformation put_DtmSchemaPath failed hr = " + std::to_string(hr));
            hr = dtmInformation->AddReleaseAndBuildInfo(_DtmFdtVersion.release, _DtmFdtVersion.build);
            if (hr != S_OK) {
                DTM_LOG_ERROR("CDeviceDtmBase::GetInformation AddReleaseAndBuildInfo failed hr = " +
                              std::to_string(hr));
                return hr;
            }
            hr = dtmInformation->AddDtmDevTypeIdandVersion(_DtmDeviceTypeId, _DtmDeviceTypeVersion);
            if (hr != S_OK) {
                DTM_LOG_ERROR("CDeviceDtmBase::GetInformation AddDtmDevTypeIdandVersion failed hr = " +
                              std::to_string(hr));
                return hr;
            }
        }
        (void)ExtendInformationDocument(document);
        // Building comes last, since the string must include what the setters and
        // ExtendInformationDocument changed.
        CComPtr<IXmlBuilder> builder;
        if (FAILED(document.QueryInterface(&builder)) || !builder) {
            DTM_LOG_ERROR("CDeviceDtmBase::GetInformation pXmlBuilder Null");
            return S_OK;
        }
        (void)builder->Build(information);
        return S_OK;
    } catch (const _com_error& error) {
        DTM_LOG_ERROR(L"CDeviceDtmBase::GetInformation catch block hr = " + std::to_wstring(error.Error()) +
                      L", Description = " + BstrText(error.Description()));
        return S_OK;
    }
}

// The stored categories are upper case, so the argument is converted too: "Bus-a" is looked up as
// "BUS-A". With an empty list nothing is supported.
bool CDeviceDtmBase::IsFdtDeviceTypeSupported(const std::wstring& busCategory) const
{
    std::wstring upper = busCategory;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
    return std::find(_SupportedBusCategories.begin(), _SupportedBusCategories.end(), upper) !=
           _SupportedBusCategories.end();
}

HRESULT CDeviceDtmBase::FdtDeviceTypeSupported(BSTR busCategory, VARIANT_BOOL* result)
{
    if (result == nullptr) return E_POINTER;
    *result = VARIANT_FALSE;
    // SysStringLen gives 0 for a null BSTR as well as for an empty one, so one test covers both.
    // An empty or unsupported category is answered with VARIANT_FALSE, not with an error code.
    if (SysStringLen(busCategory) == 0) {
        DTM_LOG_ERROR("CDeviceDtmBase::FdtDeviceTypeSupported parameter fdtDeviceTypeID is NULL or empty");
        return S_OK;
    }
    if (IsFdtDeviceTypeSupported(BstrText(busCategory))) *result = VARIANT_TRUE;
    return S_OK;
}

}  // namespace DtmLib
