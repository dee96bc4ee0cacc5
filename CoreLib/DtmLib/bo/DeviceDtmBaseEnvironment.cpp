// CDeviceDtmBase: the frame's environment (IDtm::Environment, IDtm2::Environment2), the FDT
// versions of the frame, of the parent channel and of this DTM, the frame's label for the
// instance, and the device information of the configuration that times the transactions.
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DtmLib/config/DeviceInformationDefinitions.h"
#include "DtmLib/data/DataSetHandler.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/util.h"
#include "DtmLib/worker/TransactionManager.h"

#include "platform/threading/Threading.h"
#include "xmldocs/GenericDtmWrenR1.h"

#include <algorithm>
#include <cwctype>

namespace DtmLib {

namespace {

// The Windows prefix for kernel objects that are visible in all sessions, not just in the one that
// creates them.
constexpr wchar_t kMutexNamePrefix[] = L"Global\\";

// The four numbers of the FDT version that a frame or parent information document holds; a
// number that cannot be read keeps its value.
template <class Document>
void ReadFdtVersion(Document* document, FdtVersionNumbers& version, const std::string& operation)
{
    using Getter = HRESULT (STDMETHODCALLTYPE Document::*)(short*);
    // Pairs each getter with the number it fills, so that one loop serves both document classes.
    // The name is for the log only.
    const struct {
        Getter get;
        unsigned short* number;
        const char* name;
    } parts[] = {
        {&Document::get_MajorVersion, &version.major, "get_MajorVersion"},
        {&Document::get_MinorVersion, &version.minor, "get_MinorVersion"},
        {&Document::get_BuildVersion, &version.build, "get_BuildVersion"},
        {&Document::get_ReleaseVersion, &version.release, "get_ReleaseVersion"},
    };
    for (const auto& part : parts) {
        // The documents deliver signed numbers, the version holds unsigned ones of the same width:
        // 1 stays 1, and -1 would be stored as 65535.
        short value = 0;
        const HRESULT hr = (document->*part.get)(&value);
        if (FAILED(hr)) {
            DTM_LOG_ERROR(operation + " " + part.name + " Failed hr = " + std::to_string(hr));
            continue;
        }
        *part.number = static_cast<unsigned short>(value);
    }
}

}  // namespace

// Sets the instance up for its frame. Most failures return S_OK, so the HRESULT says little:
// VARIANT_TRUE is answered only when the end is reached. The container, its events interface, the
// configuration, the registration and the schema path are required; the dialog interface, the
// schema cache and the mutex are logged if they fail, and the set-up goes on.
HRESULT CDeviceDtmBase::Environment(BSTR systemTag, IFdtContainer* container, VARIANT_BOOL* result)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::Environment");
    // An empty value from CheckState lets the call go on; otherwise it holds the code to return,
    // and nothing of the instance has been touched yet.
    if (const auto refusal = CheckState(DtmOperation::Environment, result)) return *refusal;

    _SystemTag.Empty();
    // Copied by length, so a tag with embedded null characters stays whole. A null tag is allowed
    // and leaves _SystemTag empty.
    if (systemTag != nullptr) {
        _SystemTag.Attach(SysAllocStringLen(systemTag, SysStringLen(systemTag)));
        if (!_SystemTag) throw _com_error(E_OUTOFMEMORY);
    }
    DTM_LOG_INFO(L"System Tag: " + BstrText(_SystemTag));

    _FdtContainer.Release();
    HRESULT hr = container != nullptr
                     ? container->QueryInterface(IID_IFdtContainer, reinterpret_cast<void**>(&_FdtContainer))
                     : E_POINTER;
    if (FAILED(hr) || !_FdtContainer) {
        DTM_LOG_ERROR("CDeviceDtmBase::Environment : _FdtContainer is Null hr = " + std::to_string(hr));
        return S_OK;
    }
    // Fetched ahead of the configuration check, which needs it to tell the frame why the DTM is
    // refused.
    _DtmEventsPtr.Release();
    hr = _FdtContainer.QueryInterface(&_DtmEventsPtr);
    if (FAILED(hr) || !_DtmEventsPtr) {
        DTM_LOG_ERROR("CDeviceDtmBase::Environment: Query Interface failed for is DtmEvents hr = " +
                      std::to_string(hr));
        return S_OK;
    }
    ReportDataFileFault(L"");  // those found before the frame was there
    if (_Configuration == nullptr) {
        // Nothing of the DTM works without its configuration: refused here, where the frame
        // can be told why, rather than by a later step that cannot say.
        const std::wstring text =
            L"cannot load the configuration " +
            (_ConfigurationFault.empty() ? std::wstring(L"DtmConfiguration.xml") : _ConfigurationFault);
        DTM_LOG_ERROR(L"CDeviceDtmBase::Environment " + text);
        (void)_DtmEventsPtr->OnErrorMessage(_SystemTag, CComBSTR(text.c_str()));
        return S_OK;
    }
    _FdtDialog.Release();
    hr = _FdtContainer.QueryInterface(&_FdtDialog);
    if (FAILED(hr) || !_FdtDialog) {
        DTM_LOG_ERROR("CDeviceDtmBase::Environment: Query Interface failed for is IFdtDialog hr = " +
                      std::to_string(hr));
    }
    // An earlier call that stopped after registering left its entry: replace it.
    if (_FdtContainerCookie != 0) (void)RevokeInterfaceFromGlobal(_FdtContainerCookie);
    // The global interface table lets other threads obtain the container for their own apartment.
    // That is why the data set handler below is given the cookie and not the pointer.
    hr = _GIT ? _GIT->RegisterInterfaceInGlobal(_FdtContainer, IID_IFdtContainer, &_FdtContainerCookie) : E_POINTER;
    if (FAILED(hr)) {
        DTM_LOG_ERROR("CDeviceDtmBase::Environment RegisterInterfaceInGlobal fialed for FdtContainer, hr = " +
                      std::to_string(hr));
        return S_OK;
    }
    CComBSTR schemaPath;
    hr = _FdtContainer->GetXmlSchemaPath(&schemaPath);
    if (FAILED(hr)) {
        DTM_LOG_ERROR("CDeviceDtmBase::Environment : Could not get Schema path from frame. Error Code: " +
                      std::to_string(hr));
        return S_OK;
    }
    _FrameSchemaPath = schemaPath.str();
    if (!_FrameSchemaPath.empty() && _FrameSchemaPath.back() == L'\\') _FrameSchemaPath.pop_back();
    DTM_LOG_INFO(L"XmlSchema Path: " + _FrameSchemaPath);

    // The cache has to exist before files can be added to it. If it cannot be created, the set-up
    // goes on and documents are parsed without schemas.
    hr = CreateSchemaCache();
    if (SUCCEEDED(hr)) {
        InitializeSchemaCache(_FrameSchemaPath);
    } else {
        DTM_LOG_ERROR("CDeviceDtmBase::Environment: _pSchemaCache creation failed hr = " + std::to_string(hr));
    }
    // Built only now because it takes the cookie and the system tag, both of which are set above.
    _DataSetHandler = std::make_unique<DataSetHandler>(_GIT, _FdtContainerCookie, m_genericDtm, _SystemTag);
    (void)GetHiddenWindow();  // on this thread, before a worker may post to it
    // No step from here on ends the call early, so the state moves on only after the required
    // parts are in place.
    SetDtmState(GetNextDtmState(DtmOperation::Environment, _DtmState));
    InitializeDtmInformation();
    StartTransactionManager();
    m_dataSourceStatus = kSwitchToOffline;  // the cache read is the offline one until a connect
    LoadDtmInformation();
    // Comes after StartTransactionManager, since it hands the configured times to the running
    // manager; without one they would reach the members alone.
    ApplyDeviceInformation();
    (void)LoadLocalizationStrings(kDefaultLanguageId);
    _MutexName = kMutexNamePrefix + CreateGuidString();
    // TRUE makes the calling thread the owner from the start.
    _Mutex = CreateMutex(nullptr, TRUE, _MutexName.c_str());
    if (_Mutex == nullptr) {
        DTM_LOG_ERROR(L"CDeviceDtmBase::Environment CreateMutex failed for " + _MutexName + L", error = " +
                      std::to_wstring(GetLastError()));
    }
    UpdateFDTVersion();
    SetAnswer(result, VARIANT_TRUE);
    ReadDeviceFeatures();
    return S_OK;
}

// Environment with the frame's version document added. The answer is set to false first, so that a
// missing container already counts as refused.
HRESULT CDeviceDtmBase::Environment2(BSTR systemTag, IFdtContainer* container, BSTR frameInformation,
                                     VARIANT_BOOL* result)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::Environment2");
    SetAnswer(result, VARIANT_FALSE);
    if (container == nullptr) {
        DTM_LOG_DEBUG("Environment2 container is NULL pointer");
        return S_OK;
    }
    // Starts as false because Environment can return S_OK without having accepted; its answer, not
    // its HRESULT, decides whether the frame information is read at all.
    VARIANT_BOOL taken = VARIANT_FALSE;
    const HRESULT hr = Environment(systemTag, container, &taken);
    if (taken == VARIANT_TRUE) taken = HandleFrameInfo(frameInformation) == 1 ? VARIANT_FALSE : VARIANT_TRUE;
    SetAnswer(result, taken);
    return hr;
}

// Reads the frame's FDT version. Returns 1 if Environment2 has to refuse the frame and 0 if it may
// go on, which includes an unreadable document from an ordinary frame; the version then keeps its
// values.
long CDeviceDtmBase::HandleFrameInfo(BSTR frameInformation)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::HandleFrameInfo");
    DTM_LOG_INFO(L"CDeviceDtmBase::HandleFrameInfo XML :" + BstrText(frameInformation));
    CComPtr<IXmlObject> document;
    const HRESULT hr = ParseDocument(L"FrameInformation", frameInformation, document);
    if (FAILED(hr)) {
        // Tolerated from every frame but the test frame.
        DTM_LOG_ERROR(" CDeviceDtmBase::HandleFrameInfo failed to create pxmlObject hr = " + std::to_string(hr));
        // The member itself is lower-cased, not a copy, so the path stays that way afterwards. The
        // search can succeed only if kTestFrameName is lower-case too.
        std::transform(_FrameSchemaPath.begin(), _FrameSchemaPath.end(), _FrameSchemaPath.begin(),
                       [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
        return _FrameSchemaPath.find(kTestFrameName) != std::wstring::npos ? 1 : 0;
    }
    CComPtr<_FrameInformation> frame;
    // A document that was parsed but lacks the expected interface is refused for every frame,
    // unlike the unreadable one above.
    if (FAILED(document.QueryInterface(&frame)) || !frame) {
        DTM_LOG_ERROR(" CDeviceDtmBase::HandleFrameInfo pFrameInfo Null");
        return 1;
    }
    ReadFdtVersion(frame.p, _FrameFdtVersion, "CDeviceDtmBase::HandleFrameInfo");
    return 0;
}

// Does for the parent channel what HandleFrameInfo does for the frame, but without any refusal:
// each failure is logged, S_OK is returned and _ParentFdtVersion stays as it was.
HRESULT CDeviceDtmBase::HandleParentInformation(BSTR parentInformation)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::HandleParentInformation");
    CComPtr<IXmlObject> document;
    const HRESULT hr = ParseDocument(L"ParentInformation", parentInformation, document);
    if (FAILED(hr)) {
        DTM_LOG_ERROR(" CDeviceDtmBase::HandleParentInformation failed to create pxmlObject hr = " +
                      std::to_string(hr));
        return S_OK;
    }
    CComPtr<_ParentInformation> parent;
    if (FAILED(document.QueryInterface(&parent)) || !parent) {
        DTM_LOG_ERROR(" CDeviceDtmBase::HandleParentInformation pFrameInfo Null");
        return S_OK;
    }
    ReadFdtVersion(parent.p, _ParentFdtVersion, "CDeviceDtmBase::HandleParentInformation");
    return S_OK;
}

// Only an unreadable document is answered with false, and it leaves the old label in place.
HRESULT CDeviceDtmBase::SetSystemGuiLabel(BSTR systemGuiLabel, VARIANT_BOOL* result)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::SetSystemGuiLabel");
    SetAnswer(result, VARIANT_FALSE);
    CComPtr<IXmlObject> document;
    HRESULT hr = ParseDocument(L"SystemGuiLabel", systemGuiLabel, document);
    if (FAILED(hr)) {
        DTM_LOG_ERROR(" IDtm2::SetSystemGuiLabel failed to create pxmlObject hr = " + std::to_string(hr));
        return S_OK;
    }
    CComPtr<::_SystemGuiLabel> label;  // the member shares the interface's name
    CComBSTR text;
    hr = document.QueryInterface(&label);
    if (SUCCEEDED(hr)) hr = label->get_GuiLabel(&text);
    if (FAILED(hr)) {
        DTM_LOG_ERROR("IDtm2::SetSystemGuiLabel get_GuiLabel Failed hr = " + std::to_string(hr));
        // A document without a readable label is still accepted: the text is emptied, so the old
        // label is replaced by an empty one.
        text.Empty();
    }
    // Stores a copy, because text frees its string when the function ends.
    _SystemGuiLabel = text.m_str != nullptr ? _bstr_t(text.m_str) : _bstr_t();
    SetAnswer(result, VARIANT_TRUE);
    return S_OK;
}

// Takes the times and the number of tries from the configuration entry that bears this DTM's name,
// first into the members, then into the transaction manager if there is one.
void CDeviceDtmBase::ApplyDeviceInformation()
{
    const DeviceInformationDefinition* information = _DtmConfigurationHelper.GetDeviceInformationDefinition(_DtmName);
    if (information == nullptr) return;  // the defaults stay
    _DelayedResponseWaitTime = information->GetDelayedResponseWaitTime();
    _TransactionTimeOut = static_cast<DWORD>(information->GetTransactionTimeOut());
    _MaxDelayedResponseTries = information->GetMaxDRTries();
    if (_TransactionManager == nullptr) return;
    _TransactionManager->m_delayedResponseWaitMs = _DelayedResponseWaitTime;
    _TransactionManager->m_delayedResponseTries = _MaxDelayedResponseTries;
    // The manager was started with the default time-out, before the configuration was read.
    _TransactionManager->SetTransactionTimeout(_TransactionTimeOut);
}

// Takes this DTM's own FDT version from the same configuration entry. Without the entry or its
// list of versions, _DtmFdtVersion is left unchanged.
void CDeviceDtmBase::UpdateFDTVersion()
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::UpdateFDTVersion");
    const DeviceInformationDefinition* information = _DtmConfigurationHelper.GetDeviceInformationDefinition(_DtmName);
    if (information == nullptr) {
        DTM_LOG_ERROR(
            "CDeviceDtmBase::UpdateFDTVersion deviceInfo  Null; Please verify the DtmName in DtmInformation.xml and "
            "the name of the DTM information in DtmConfiguration.xml are the same");
        return;
    }
    const ConfigurationElementList* versions = information->GetFDTversions();
    if (versions == nullptr) {
        DTM_LOG_ERROR("CDeviceDtmBase::UpdateFDTVersion fdtVersions NULL");
        return;
    }
    // There is no break, so the last version in the list wins: with 1.2 followed by 1.2.1, the
    // numbers of the second entry remain.
    for (const ConfigurationElementDefinition* element : *versions) {
        const auto* version = dynamic_cast<const FdtVersionDefinition*>(element);
        // The list holds general configuration elements; those of another kind are passed over.
        if (version == nullptr) continue;
        _DtmFdtVersion.major = version->GetMajor().c_str();
        _DtmFdtVersion.minor = version->GetMinor().c_str();
        _DtmFdtVersion.release = version->GetRelease().c_str();
        _DtmFdtVersion.build = version->GetBuild().c_str();
    }
}

}  // namespace DtmLib
