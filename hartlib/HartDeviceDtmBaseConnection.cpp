// CHartDeviceDtmBase: the connect and disconnect documents, the connect response, the switch to
// the HART data source, transaction responses and the device status.
//
// A connect response that reports no communication reference cannot be used for any transaction:
// it is taken as a failed connect, so that the DTM goes offline and the waiting connect ends.
#include "hartlib/HartDeviceDtmBase.h"

#include "hartlib/HartExchange.h"

#include "hartxml/HartXmlInterfaces.h"

#include "DtmLib/data/DataSource.h"
#include "DtmLib/data/ItemCollections.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/worker/TransactionManager.h"

#include <exception>
#include <ios>
#include <string>

namespace HartLib {

namespace {

// The error string of the response is appended directly, followed by the tag and descriptor when
// they are present.
constexpr wchar_t kConnectFailedText[] =
    L"Could not connect to the device. Please verify the network and wire setup.\r\nError String = ";
constexpr wchar_t kNoReferenceText[] = L"Could not connect to the device. No communication reference was given.";
constexpr wchar_t kDeviceStatusItem[] = L"DEVICE_STATUS";
// A positive value, so FAILED() does not see it as an error. A caller has to compare the result
// with 0 to tell a refused connect from a good one.
constexpr long kNotConnected = 1;

std::wstring Text(const CComBSTR& text) { return DtmLib::BstrText(text.m_str); }

}  // namespace

// Fills the connect template with the device tag and the bus address. The caller owns the returned
// object and must release it; null means that the template could not be parsed. A field that
// cannot be set is logged and the document is returned without it.
IXmlObject* CHartDeviceDtmBase::PrepareConnectRequest()
{
    DTM_SCOPE_TRACE("CHartDeviceDtmBase::PrepareConnectRequest(");
    CComPtr<IXmlObject> document;
    if (FAILED(ParseHartTemplate(L"ConnectRequest", L"ConnectRequest.xml", document))) {
        DTM_LOG_ERROR("Parse failed in CHartDeviceDtmBase::PrepareConnectRequest");
        return nullptr;
    }
    CComQIPtr<_ConnectRequest> request(document.p);
    if (!request) {
        DTM_LOG_ERROR("CHartDeviceDtmBase::PrepareConnectRequest _ConnectRequest XML Object Null");
        // Detach hands over the reference without releasing it. Returning the plain pointer
        // instead would let the CComPtr free the object on the way out.
        return document.Detach();
    }
    HRESULT hr = request->put_tag(CComBSTR(_DeviceTag.c_str()));
    if (hr != S_OK) DTM_LOG_ERROR("CHartDeviceDtmBase::PrepareConnectRequest Puttag Failed hr = " + std::to_string(hr));
    // The same member that HandleSetParameter fills from a parameter document, so an address taken
    // there is used from the next connect on.
    hr = request->put_ShortAddress(static_cast<LONG>(_BusAddress));
    if (hr != S_OK) {
        DTM_LOG_ERROR("CHartDeviceDtmBase::PrepareConnectRequest PutShortAddress Failed hr = " + std::to_string(hr));
    }
    return document.Detach();
}

// Fills the disconnect template with the reference stored by HandleConnectResponse, so it names
// the right connection only after a successful connect. Ownership and the null result are as in
// PrepareConnectRequest.
IXmlObject* CHartDeviceDtmBase::PrepareDisConnectRequest()
{
    DTM_SCOPE_TRACE("CHartDeviceDtmBase::PrepareDisConnectRequest");
    CComPtr<IXmlObject> document;
    if (FAILED(ParseHartTemplate(L"DisconnectRequest", L"DisconnectRequest.xml", document))) {
        DTM_LOG_ERROR("Parse failed in CHartDeviceDtmBase::PrepareDisConnectRequest");
        return nullptr;
    }
    CComQIPtr<_DisconnectRequest> request(document.p);
    if (!request) {
        DTM_LOG_ERROR("CHartDeviceDtmBase::PrepareDisConnectRequest objConnect NULL");
        return document.Detach();
    }
    const HRESULT hr = request->put_CommunicationReference(_CommunicationReference);
    if (FAILED(hr)) {
        DTM_LOG_ERROR("CHartDeviceDtmBase::PrepareDisConnectRequest put_CommunicationReference Failed hr = " +
                      std::to_string(hr));
    }
    return document.Detach();
}

// Sorts the response into three outcomes: unreadable, refused, or connected. A refusal runs
// through goOffline; a connect stores the reference, tells the transaction manager and the frame,
// switches the data source, and only then signals the online event.
HRESULT CHartDeviceDtmBase::HandleConnectResponse(BSTR, BSTR response)
{
    DTM_SCOPE_TRACE("CHartDeviceDtmBase::HandleConnectResponse");
    CComPtr<IXmlObject> document;
    HRESULT hr = ParseHartDocument(L"ConnectResponse", response, document);
    // Stricter than FAILED(): S_FALSE from the parser also counts as no usable response.
    if (hr != S_OK || !document) {
        DTM_LOG_ERROR("CHartDeviceDtmBase::HandleConnectResponse Parse failed hr =" + std::to_string(hr));
        return kNotConnected;
    }
    CComQIPtr<_ConnectResponse> connect(document.p);
    if (!connect) {
        DTM_LOG_ERROR("CHartDeviceDtmBase::HandleConnectResponse objConnect Null");
        return kNotConnected;
    }

    // Tells the frame that the DTM is offline and why.
    auto goOffline = [this](const std::wstring& userText) {
        DTM_LOG_ERROR(L"CHartDeviceDtmBase::HandleConnectResponse Connect request failed: " + userText);
        if (_DtmEventsPtr) {
            (void)_DtmEventsPtr->OnOnlineStateChanged(_SystemTag, VARIANT_FALSE);
            (void)_DtmEventsPtr->OnFunctionChanged(_SystemTag);
        }
        // Transaction manager and m_dataSourceStatus are set to the same value, as
        // OnCommunicationSet does for online, so that the two agree.
        if (_TransactionManager != nullptr) _TransactionManager->SwitchDatasource(DtmLib::kSwitchToOffline);
        m_dataSourceStatus = DtmLib::kSwitchToOffline;
        _ConnectionStatus = 0;
        ReportErrorToFrame(userText);
        // Returned from the lambda so that each failing path can end with a single return
        // statement.
        return kNotConnected;
    };

    VARIANT_BOOL communicationError = VARIANT_FALSE;
    hr = connect->get_IsCommunicationError(&communicationError);
    if (FAILED(hr)) DTM_LOG_ERROR("CHartDeviceDtmBase::HandleConnectResponse objConnect Null");
    // A response that cannot say whether it carries an error is treated as one that does.
    if (FAILED(hr) || communicationError == VARIANT_TRUE) {
        DTM_LOG_ERROR("CHartDeviceDtmBase::HandleConnectResponse comError TRUE");
        // The three texts are optional and the results of reading them are ignored; one that is
        // not filled stays null and has length 0.
        CComBSTR errorString;
        CComBSTR errorTag;
        CComBSTR errorDescriptor;
        (void)connect->get_CommunicationErrorString(&errorString);
        (void)connect->get_CommunicationErrorTag(&errorTag);
        (void)connect->get_CommunicationErrorDescriptor(&errorDescriptor);
        std::wstring userText = kConnectFailedText + Text(errorString);
        // Empty parts are left out. With the tag "T1" and no descriptor the message ends in ",
        // Error Tag = T1".
        if (errorTag.Length() != 0) userText += L", Error Tag = " + Text(errorTag);
        if (errorDescriptor.Length() != 0) userText += L", Error description = " + Text(errorDescriptor);
        return goOffline(userText);
    }

    DTM_LOG_DEBUG("CHartDeviceDtmBase::HandleConnectResponse No Comm Error");
    CComBSTR reference;
    hr = connect->get_CommunicationReference(&reference);
    // An empty reference is refused even when the call itself succeeds, since later requests have
    // to name the connection by it.
    if (FAILED(hr) || reference.Length() == 0) {
        DTM_LOG_ERROR("CHartDeviceDtmBase::HandleConnectResponse get_CommunicationReference failed hr = " +
                      std::to_string(hr));
        return goOffline(kNoReferenceText);
    }
    _ConnectionStatus = 1;
    // Must be stored before OnCommunicationSet, which passes this member on to the data source.
    _CommunicationReference = reference;
    if (_TransactionManager != nullptr) {
        _TransactionManager->SetCommunicationCookie(_CommunicationCookie);
        _TransactionManager->SetCommunicationStatus(DtmLib::kConnected);
        DTM_LOG_DEBUG(
            "CHartDeviceDtmBase::HandleConnectResponse : _TransactionManager SetCommunicationStatus Set to Connected ");
    }
    if (_DtmEventsPtr) {
        DTM_LOG_DEBUG(" CHartDeviceDtmBase::HandleConnectResponse Changing online status");
        // A frame that fails to take either event is only logged; the connection stands.
        hr = _DtmEventsPtr->OnOnlineStateChanged(_SystemTag, VARIANT_TRUE);
        if (FAILED(hr)) {
            DTM_LOG_DEBUG("CHartDeviceDtmBase::HandleConnectResponse OnOnlineStateChanged Failed hr = " +
                          std::to_string(hr));
        }
        hr = _DtmEventsPtr->OnFunctionChanged(_SystemTag);
        if (FAILED(hr)) {
            DTM_LOG_DEBUG("CHartDeviceDtmBase::HandleConnectResponse OnFunctionChanged Failed hr = " +
                          std::to_string(hr));
        }
    }
    DTM_LOG_DEBUG(L"CHartDeviceDtmBase::HandleConnectResponse System Tag: " + Text(_SystemTag));
    // Comes before the event is set, so a thread waiting for the connect is not released until the
    // switch to the online source has been tried.
    OnCommunicationSet();
    if (_EventOnline != nullptr) SetEvent(_EventOnline);
    // Runs after the event is set, so the waiting thread is not held up by the identification.
    IdentifyConnectedDevice();
    return 0;
}

// Creates the HART data source on the first connect and reuses it on later ones, which only switch
// to it and give it the new reference. Exceptions end here, so HandleConnectResponse goes on to
// set its event either way.
void CHartDeviceDtmBase::OnCommunicationSet()
{
    DTM_SCOPE_TRACE("CHartDeviceDtmBase::OnCommunicationSet");
    try {
        if (!_HartDataSourceCreated) {
            InitializeHartDataSource();
            // Set only after the initialization has returned. If that throws, the flag stays false
            // and the next connect tries again.
            _HartDataSourceCreated = true;
            // The manager gets a plain pointer while _DataSource keeps the ownership, so the data
            // source must not be replaced or destroyed while the manager may still use it.
            if (_TransactionManager != nullptr) _TransactionManager->SetOnlineDataSource(_DataSource.get());
        }
        if (_TransactionManager != nullptr) _TransactionManager->SwitchDatasource(DtmLib::kSwitchToOnline);
        m_dataSourceStatus = DtmLib::kSwitchToOnline;
        // Outside the creation branch because each connect response brings its own reference; a
        // reused data source would otherwise keep the previous one.
        if (_DataSource) _DataSource->SetCommunicationReference(Text(_CommunicationReference));
    } catch (const _com_error& error) {
        DTM_LOG_ERROR(L"CHartDeviceDtmBase::OnCommunicationSet catch block hr = " + std::to_wstring(error.Error()) +
                      L", Description = " + DtmLib::BstrText(error.Description()));
    } catch (const std::exception& error) {
        DTM_LOG_ERROR(std::string("Exception in CHartDeviceDtmBase::OnCommunicationSet ") + error.what());
    }
}

// Passes the response to the transaction manager, which gets the invoke id to go with it. The
// frame is answered with S_OK in both cases; a response that arrives without a manager is only
// logged.
HRESULT CHartDeviceDtmBase::HandleTransactionResponse(BSTR invokeId, BSTR response)
{
    if (_TransactionManager != nullptr) {
        (void)_TransactionManager->OnTransactionResponse(invokeId, response);
        return S_OK;
    }
    DTM_LOG_ERROR("CHartDeviceDtmBase::HandleTransactionResponse TransactionManager  null");
    DTM_LOG_ERROR(DtmLib::BstrText(invokeId));
    DTM_LOG_ERROR(DtmLib::BstrText(response));
    return S_OK;
}

// Reads the single item DEVICE_STATUS and turns it into a success or failure code. A failed read
// gives its own status back, a missing item gives failure, and otherwise the value decides: 0 is
// success, any other number such as 4 is failure.
DtmLib::StatusCode CHartDeviceDtmBase::GetDeviceStatus()
{
    DTM_SCOPE_TRACE("CHartDeviceDtmBase::GetDeviceStatus");
    DtmLib::ItemCollection items;
    items.Add(DtmLib::Item(kDeviceStatusItem));
    DtmLib::ItemValueResultCollection results;
    const DtmLib::StatusCode status = ReadItems(items, results);
    DTM_LOG_DEBUG("CHartDeviceDtmBase::GetDeviceStatus after reading ReadItem statuscode = " +
                  std::to_string(status.GetCode()));
    // A warning keeps the status it came with.
    if (IsFailure(status)) return status;
    if (!results.Contains(kDeviceStatusItem)) return DtmLib::kStatusFailure;
    const DtmLib::ItemValueResult& result = results[kDeviceStatusItem];
    DTM_LOG_DEBUG("CHartDeviceDtmBase::GetDeviceStatus inside if condition statuscode = " +
                  std::to_string(result.GetStatus().GetCode()));
    if (IsFailure(result.GetStatus())) return result.GetStatus();
    // Failures have already returned, so a status that is not a success here is a warning. It is
    // logged and the value is still used.
    if (!status.IsSuccess() || !result.GetStatus().IsSuccess()) {
        // The item's own warning is preferred; that of the whole read is logged only when the item
        // has none.
        const DtmLib::StatusCode warning = result.GetStatus().IsSuccess() ? status : result.GetStatus();
        DTM_LOG_WARN("CHartDeviceDtmBase::GetDeviceStatus DEVICE_STATUS read with the warning 0x" << std::hex
                                                                                                  << warning.GetCode());
    }
    try {
        // GetIntValue can throw for a value that is no number; the handler below turns that into a
        // failure status.
        return result.GetIntValue() == 0 ? DtmLib::kStatusSuccess : DtmLib::kStatusFailure;
    } catch (const std::exception& error) {
        DTM_LOG_ERROR(std::string("CHartDeviceDtmBase::GetDeviceStatus DEVICE_STATUS ") + error.what());
        return DtmLib::kStatusFailure;
    }
}

}  // namespace HartLib
