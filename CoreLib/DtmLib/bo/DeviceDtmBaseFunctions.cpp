// CDeviceDtmBase: the functions document the frame builds its menus from (one installed
// document per connection state), the small IDtm calls around functions, and the printable
// test of a function.
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/util.h"

#include "xmldocs/GenericDtmWrenR1.h"

namespace DtmLib {

namespace {

// The connection states that choose the document (_ConnectionStatus).
constexpr long kConnectionNotConnected = 0;
constexpr long kConnectionConnected = 1;
constexpr long kConnectionAborted = 2;

constexpr wchar_t kFunctionsOnline[] = L"DTMFunctions.xml";
constexpr wchar_t kFunctionsOffline[] = L"DTMFunctionsOffLine.xml";
constexpr wchar_t kFunctionsInvalidDevice[] = L"DTMFunctionsInvalidDevice.xml";
// Written on every request for the functions; the online compare reads it.
constexpr wchar_t kCompareMarkerFile[] = L"ProbelarkMainCompare.xml";
constexpr wchar_t kCompareMarkerText[] = L"TRUE";
// Upper limit in milliseconds for holding the frame's request for functions while a connect is
// pending.
constexpr DWORD kConnectResponseWaitMs = 20000;

}  // namespace

// GetFunctions and IsPrintEnabledForFunctionID both choose their file here, so the menu and the
// print test cannot disagree for one status. A status of 3 or -1, like any value without a case,
// falls to the invalid-device document.
const wchar_t* CDeviceDtmBase::FunctionsDocumentName() const
{
    switch (_ConnectionStatus) {
    case kConnectionConnected: return kFunctionsOnline;
    case kConnectionNotConnected:
    case kConnectionAborted: return kFunctionsOffline;
    default: return kFunctionsInvalidDevice;
    }
}

// Checks and parses the request, then hands out the installed document for the current status with
// the help document added. Past the state check, failures are logged and answered with S_OK while
// *functions stays as the caller set it, so the string, not the HRESULT, shows whether a document
// came.
HRESULT CDeviceDtmBase::GetFunctions(BSTR operationPhase, BSTR* functions)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::GetFunctions");
    if (functions == nullptr) return E_POINTER;
    // The wait comes before the state check and the file choice, so both see the status the
    // connect response left. A timeout is not an error: the wait's result is dropped and the
    // request is served for the status of that moment.
    if (_ConnectPending) {
        DTM_LOG_INFO("CDeviceDtmBase::GetFunctions Waiting for connectResponse ...");
        (void)WaitWithMessageLoop(_EventOnline, kConnectResponseWaitMs);
    }
    if (const auto refusal = CheckState(DtmOperation::GetFunctions)) {
        *functions = SysAllocString(L"");
        return *refusal;
    }
    (void)WriteStringToFile(_AppDataFolder + kCompareMarkerFile, kCompareMarkerText);

    CComPtr<IXmlObject> document;
    HRESULT hr = ParseDocument(L"DTMGetFunctions", operationPhase, document);
    CComPtr<_DTMGetFunctions> request;
    if (SUCCEEDED(hr)) hr = document.QueryInterface(&request);
    if (FAILED(hr) || !request) {
        DTM_LOG_ERROR("CDeviceDtmBase::GetFunctions failed to create pxmlObject hr = " + std::to_string(hr));
        return S_OK;
    }
    CComBSTR phase;
    // The phase must be present, but its value has no influence on which document is chosen.
    if (request->get_OperationPhase(&phase) != S_OK || phase.Length() == 0) {
        DTM_LOG_ERROR("CDeviceDtmBase::GetFunctions operationID is not provided by frame application");
        return S_OK;
    }
    CComBSTR text;
    if (!GetFileContent(FunctionsDocumentName(), &text)) {
        DTM_LOG_ERROR("CDeviceDtmBase::GetFunctions GetFileContent Failed");
        return S_OK;
    }
    // Zero means success. The string goes in by address, so whatever text holds afterwards is what
    // Detach hands over to the caller, who then has to free it.
    if (AddHelpDocument(&text.m_str) != 0) {
        DTM_LOG_ERROR("CDeviceDtmBase::GetFunctions AddHelpDocument Failed");
        return S_OK;
    }
    *functions = text.Detach();
    return S_OK;
}

HRESULT CDeviceDtmBase::InvokeFunctionRequest(BSTR, BSTR, VARIANT_BOOL* result)
{
    // Functions are reached through their user interfaces and documentation only.
    if (result != nullptr) *result = VARIANT_FALSE;
    return S_OK;
}

HRESULT CDeviceDtmBase::PrivateDialogEnabled(VARIANT_BOOL enabled, VARIANT_BOOL* result)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::PrivateDialogEnabled");
    if (const auto refusal = CheckState(DtmOperation::PrivateDialogEnabled, result)) return *refusal;
    // Only VARIANT_TRUE, which is -1, switches this on; a caller passing 1 gets 0 stored.
    _PrivateDialogEnabled = enabled == VARIANT_TRUE ? 1 : 0;
    if (result != nullptr) *result = VARIANT_TRUE;
    return S_OK;
}

// For an aborted connection and the statuses beyond the four, the test asks the document that
// GetFunctions hands out in that state.
bool CDeviceDtmBase::IsPrintEnabledForFunctionID(const std::wstring& functionId)
{
    // Printing is denied only by a clear answer from the document: an unreadable file, a failed
    // parse, a failed call or an exception leaves this true.
    bool printable = true;
    try {
        CComBSTR text;
        if (!GetFileContent(FunctionsDocumentName(), &text)) {
            DTM_LOG_ERROR("CDeviceDtmBase::IsPrintEnabledForFunctionID GetFileContent Failed");
            return printable;
        }
        CComPtr<IXmlObject> document;
        HRESULT hr = ParseDocument(L"DtmMenu", text, document);
        CComPtr<_DtmMenu> menu;
        if (SUCCEEDED(hr)) hr = document.QueryInterface(&menu);
        if (FAILED(hr) || !menu) {
            DTM_LOG_ERROR("CDeviceDtmBase::IsPrintEnabledForFunctionID the functions document cannot be read, hr = " +
                          std::to_string(hr));
            return printable;
        }
        VARIANT_BOOL answer = VARIANT_FALSE;
        if (SUCCEEDED(menu->IsPrintIsEnabled(CComBSTR(functionId), &answer))) printable = answer == VARIANT_TRUE;
    } catch (...) {
        DTM_LOG_ERROR("Unknown exception in CDeviceDtmBase::IsPrintEnabledForFunctionID");
    }
    return printable;
}

}  // namespace DtmLib
