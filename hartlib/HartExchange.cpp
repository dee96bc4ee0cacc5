/*
 * Runs one HART command as an exchange of two XML documents. RunExchange has HartDocuments fill a
 * request from the template, BuildRequest writes the command number, reference and bytes into it
 * and turns it into text, and the data source carries that text out and brings back the reply
 * text. The reply is parsed into a document, which ReadResponse copies into a HartResponse.
 * RunReadExchange puts the data source's kept transfer replies in front of that path.
 * HartDocuments is the state shared between calls: its lock covers the template and the class
 * objects, while documents are created and parsed outside it.
 */
#include "hartlib/HartExchange.h"

#include "hartlib/HartCommand.h"
#include "hartlib/HartDataSource.h"

#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/util.h"

#include "platform/activation/Activation.h"
#include "platform/apartment/Apartment.h"
#include "platform/automation/ComBstr.h"
#include "platform/gendtm/GenericDtm.h"

namespace HartLib {

namespace {

constexpr wchar_t kRequestTemplate[] = L"DataExchangeRequest.xml";

int Rank(DtmLib::StatusCode status)
{
    if (IsFailure(status)) return 2;
    return status.IsSuccess() ? 0 : 1;
}

// The request's XML text with the settings and bytes written into it; nothing (logged) when
// it cannot be built.
std::optional<std::wstring> BuildRequest(_DataExchangeRequest* request, const std::string& who,
                                         std::uint16_t commandNumber, const std::wstring& reference,
                                         const std::vector<unsigned char>* data)
{
    // The property is a signed short, so a number above 32767 is passed as a negative value with
    // the same 16 bits. Each later put runs only while hr is still a success, so hr ends up
    // holding the first failure.
    HRESULT hr = request->put_CommandNumber(static_cast<short>(commandNumber));
    if (SUCCEEDED(hr)) {
        hr = request->put_CommunicationReference(CComBSTR(reference.c_str()));
    }
    if (SUCCEEDED(hr) && data != nullptr) {
        SAFEARRAY* array = nullptr;
        if (!DtmLib::VectorToSafeArray(*data, &array)) {
            DTM_LOG_ERROR(who << " VectorToSafearray failed ");
            return std::nullopt;
        }
        hr = request->put_CommunicationData(&array);
        // The array still belongs to this function after the put, so it is destroyed whether the
        // put succeeded or not.
        SafeArrayDestroy(array);
    }
    if (FAILED(hr)) {
        DTM_LOG_ERROR(who << " setting the request failed hr = " << hr);
        return std::nullopt;
    }
    CComQIPtr<IXmlBuilder> builder(request);
    CComBSTR xml;
    hr = builder ? builder->Build(&xml) : E_NOINTERFACE;
    // A Build that succeeds but gives no text counts as a failure too, so the logged hr can be a
    // success code.
    if (FAILED(hr) || xml.m_str == nullptr) {
        DTM_LOG_ERROR(who << " xmlData Null or Build failed hr = " << hr);
        return std::nullopt;
    }
    return xml.str();
}

}  // namespace

DtmLib::StatusCode WorseStatus(DtmLib::StatusCode first, DtmLib::StatusCode second)
{
    // The strict comparison makes the first status win a tie: a warning followed by a failure
    // compares 2 > 1 and gives the second, two failures compare 2 > 2 and give the first.
    return Rank(second) > Rank(first) ? second : first;
}

CComPtr<_DataExchangeResponse> ParseDataExchangeResponse(IGenericDtm* genericDtm, const std::wstring& text)
{
    if (genericDtm == nullptr) {
        return nullptr;
    }
    CComPtr<IXmlObject> object;
    const HRESULT hr = genericDtm->Parse(CComBSTR(kProgIdDataExchangeResponse), CComBSTR(text.c_str()), &object);
    if (FAILED(hr) || !object) {
        return nullptr;
    }
    return CComQIPtr<_DataExchangeResponse>(object);
}

HartDocuments::HartDocuments() = default;

HartDocuments::~HartDocuments()
{
    // Balances the LockServer(TRUE) that MakeHere calls once for each class object it keeps.
    if (_RequestClass) (void)_RequestClass->LockServer(FALSE);
    if (_ResponseClass) (void)_ResponseClass->LockServer(FALSE);
}

// E_NOINTERFACE tells Make to fall back to the business object. A parse error is returned as it
// is, and *object is written only on success.
HRESULT HartDocuments::MakeHere(const wchar_t* progId, IGenericDtm* logger, BSTR text, IXmlObject** object)
{
    // Objects of other apartments would come back through the host apartment's proxies.
    if (wren::GetCurrentApartmentKind() != wren::ApartmentKind::SingleThreaded) return E_NOINTERFACE;
    CComPtr<IClassFactory> factory;
    {
        // The lock covers only finding the class. The factory is copied out, so threads can create
        // and parse their documents at the same time.
        std::lock_guard guard(_Lock);
        // This compares addresses, not text: callers must pass the kProgIdDataExchangeRequest
        // constant itself, because any other pointer selects the response class.
        CComPtr<IClassFactory>& kept = progId == kProgIdDataExchangeRequest ? _RequestClass : _ResponseClass;
        if (!kept) {
            CLSID clsid{};
            if (FAILED(CLSIDFromProgID(progId, &clsid)) ||
                FAILED(CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                        reinterpret_cast<void**>(&kept))) ||
                !kept) {
                // Leaves the slot empty after a failure, so the next call looks the class up
                // again.
                kept.Release();
                return E_NOINTERFACE;
            }
            // A class object kept for later keeps its library loaded.
            (void)kept->LockServer(TRUE);
        }
        factory = kept;
    }
    CComPtr<IXmlObject> made;
    HRESULT hr = factory->CreateInstance(nullptr, IID_IXmlObject, reinterpret_cast<void**>(&made));
    if (FAILED(hr) || !made) return E_NOINTERFACE;
    (void)made->Init(logger, nullptr);
    CComQIPtr<IXmlParser> parser(made);
    if (!parser) return E_NOINTERFACE;
    hr = parser->Parse(text);
    if (FAILED(hr)) return hr;
    *object = made.Detach();
    return S_OK;
}

HRESULT HartDocuments::Make(const wchar_t* progId, IGenericDtm* genericDtm, BSTR text, IXmlObject** object)
{
    *object = nullptr;
    const HRESULT hr = MakeHere(progId, genericDtm, text, object);
    // Any other result is final, a parse error included, so text that was rejected here is not
    // parsed a second time by the business object.
    if (hr != E_NOINTERFACE) return hr;
    if (genericDtm == nullptr) return E_POINTER;
    return genericDtm->Parse(CComBSTR(progId), text, object);
}

// genericDtm must not be null while no template is kept, because the file is then read through it.
// RunExchange checks this before calling.
CComPtr<_DataExchangeRequest> HartDocuments::MakeRequest(IGenericDtm* genericDtm, const std::string& who)
{
    CComBSTR templateText;
    {
        std::lock_guard guard(_Lock);
        // Copied under the lock, so that parsing can use the text after the lock is released.
        if (_Template) templateText = *_Template;
    }
    if (templateText.m_str == nullptr) {
        // A file that could not be read is asked for again next time, as the business object's cache does.
        HRESULT hr = genericDtm->GetFileContentAsBSTR(CComBSTR(kRequestTemplate), &templateText, VARIANT_TRUE);
        if (FAILED(hr)) {
            DTM_LOG_ERROR(who << " failed to read "
                              << "DataExchangeRequest.xml hr = " << hr);
            return nullptr;
        }
        // Empty text is not kept, so the next request reads the file again. Two threads may both
        // read it the first time; the later one just replaces the kept text.
        if (templateText.Length() > 0) {
            std::lock_guard guard(_Lock);
            _Template = templateText;
        }
    }
    CComPtr<IXmlObject> object;
    const HRESULT hr = Make(kProgIdDataExchangeRequest, genericDtm, templateText, &object);
    if (!object) {
        DTM_LOG_ERROR(who << " failed to create HartXml DataExchangeRequest hr = " << hr);
        return nullptr;
    }
    CComQIPtr<_DataExchangeRequest> request(object);
    if (!request) {
        DTM_LOG_ERROR(who << " query interface is failed, dataObj is NULL");
    }
    return request;
}

CComPtr<_DataExchangeResponse> HartDocuments::ParseResponse(IGenericDtm* genericDtm, const std::wstring& text)
{
    CComPtr<IXmlObject> object;
    const HRESULT hr = Make(kProgIdDataExchangeResponse, genericDtm, CComBSTR(text.c_str()), &object);
    if (FAILED(hr) || !object) return nullptr;
    return CComQIPtr<_DataExchangeResponse>(object);
}

void ReadResponse(_DataExchangeResponse* document, const std::string& who, HartResponse* response)
{
    // Read before the status type, because the early return below would otherwise drop the error
    // of a response that is no command response.
    CComBSTR error;
    if (SUCCEEDED(document->get_CommunicationError(&error)) && error.m_str != nullptr) {
        response->communicationError = error.str();
    }
    HartStatusResponseType type = HartUnkownResponse;
    if (FAILED(document->get_DeviceStatusType(&type))) {
        DTM_LOG_ERROR(who << " get_DeviceStatusType failed");
        // Set again because the failed call may have written to type.
        type = HartUnkownResponse;
    }
    response->statusType = type;
    if (type != HartCommandResponse) {
        return;
    }
    short deviceStatus = 0;
    short code = 0;
    if (SUCCEEDED(document->get_DeviceStatus(&deviceStatus))) {
        // Keeps the 16 bits while dropping the sign: a short of -16384 becomes 0xC000.
        response->deviceStatus = static_cast<std::uint16_t>(deviceStatus);
    }
    if (SUCCEEDED(document->get_CommandResponse(&code))) {
        response->responseCode = code;
    }
    SAFEARRAY* array = nullptr;
    if (SUCCEEDED(document->get_CommunicationData(&array)) && array != nullptr) {
        std::vector<unsigned char> bytes;
        // data is set only after a successful conversion, so a caller can tell missing data (no
        // value) from an empty reply (an empty vector).
        if (DtmLib::SafeArrayToVector(array, bytes)) {
            response->data = std::move(bytes);
        }
        SafeArrayDestroy(array);
    }
}

DtmLib::StatusCode RunExchange(HartCommand& command, const std::string& who, std::uint16_t commandNumber,
                               const std::vector<unsigned char>* data, HartResponse* response)
{
    IGenericDtm* genericDtm = command.GetGenericDtm();
    HartDataSource* source = command.GetDataSource();
    if (genericDtm == nullptr || source == nullptr) {
        DTM_LOG_ERROR(who << " no business object or data source");
        return DtmLib::kStatusFailure;
    }
    CComPtr<_DataExchangeRequest> request = source->Documents().MakeRequest(genericDtm, who);
    if (!request) {
        return DtmLib::kStatusFailure;
    }
    const std::optional<std::wstring> xml =
        BuildRequest(request, who, commandNumber, source->GetCommunicationReference(), data);
    if (!xml) {
        return DtmLib::kStatusFailure;
    }
    std::optional<std::wstring> responseText;
    const DtmLib::StatusCode status = source->ExecuteCommand(DtmLib::CreateGuidString(), *xml, &responseText);
    // Anything but kStatusSuccess ends the exchange here and goes back unchanged, with *response
    // untouched.
    if (!(status == DtmLib::kStatusSuccess)) {
        DTM_LOG_ERROR(who << " ExecuteCommand returns negative, status code = " << status.GetCode());
        return status;
    }
    if (!responseText) {
        DTM_LOG_ERROR(who << " no response");
        return kStatusNoResponse;
    }
    CComPtr<_DataExchangeResponse> document = source->Documents().ParseResponse(genericDtm, *responseText);
    if (!document) {
        DTM_LOG_ERROR(who << " Parse Failed");
        return kStatusResponseUnreadable;
    }
    // A communication error inside the document does not change the returned status: the caller
    // gets success and must check response->communicationError itself.
    ReadResponse(document, who, response);
    return DtmLib::kStatusSuccess;
}

DtmLib::StatusCode RunReadExchange(HartCommand& command, const std::string& who, std::uint16_t commandNumber,
                                   const std::vector<unsigned char>* data, const std::vector<std::wstring>& items,
                                   HartResponse* response)
{
    HartDataSource* source = command.GetDataSource();
    // Without a data source there are no kept replies; RunExchange logs the missing source and
    // returns kStatusFailure.
    if (source == nullptr) {
        return RunExchange(command, who, commandNumber, data, response);
    }
    // Null and empty data give the same empty key for the kept replies, while RunExchange still
    // receives the original pointer and tells them apart.
    const std::vector<unsigned char> request = data != nullptr ? *data : std::vector<unsigned char>();
    if (std::optional<HartDataSource::TransferReply> kept = source->TakeTransferReply(commandNumber, request, items)) {
        *response = kept->response;
        // The caller gets the status of the exchange that first brought this reply, not a fresh
        // success.
        return kept->exchanged;
    }
    const DtmLib::StatusCode exchanged = RunExchange(command, who, commandNumber, data, response);
    // The status is handed over together with a copy of the response, after failed exchanges as
    // well as successful ones.
    source->KeepTransferReply(commandNumber, request, {exchanged, *response}, items);
    return exchanged;
}

}  // namespace HartLib
