#pragma once
// One HART data exchange as the commands run it: a request document made from the template
// "DataExchangeRequest.xml" through the business object, sent through the data source's
// transaction manager, and the response document read into a HartResponse. Also the HART
// layer's status codes.
//
// Runs on the thread of the command that calls it; no locks.

#include "DtmLib/data/Items.h"

#include "hartxml/HartXmlInterfaces.h"
#include "platform/com/ComPtr.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct IGenericDtm;

namespace HartLib {

class HartCommand;

// Statuses of the HART layer besides success and the generic failure.
inline constexpr DtmLib::StatusCode kStatusCommunicationError{0x80000002u};  // the response reports one
inline constexpr DtmLib::StatusCode kStatusNoResponse{0x80000004u};          // no usable response
inline constexpr DtmLib::StatusCode kStatusNoCommandResponse{0x8000000Bu};   // or success without data
inline constexpr DtmLib::StatusCode kStatusReplyTooShort{0x80000012u};
inline constexpr DtmLib::StatusCode kStatusCommunicationTimeout{0x80000016u};  // item after a communication error
inline constexpr DtmLib::StatusCode kStatusResponseUnreadable{0x8000001Fu};
inline constexpr DtmLib::StatusCode kStatusConversionFailed{0x80000022u};
inline constexpr DtmLib::StatusCode kStatusNoDefinition{0x80000024u};  // no definition, or no command
inline constexpr DtmLib::StatusCode kStatusNoConverter{0x04000003u};   // a warning

// The worse of two statuses: an error before a warning before a success; of two of a kind,
// the first.
DtmLib::StatusCode WorseStatus(DtmLib::StatusCode first, DtmLib::StatusCode second);
inline bool IsFailure(DtmLib::StatusCode status) { return (status.GetCode() & DtmLib::StatusCode::kFailureBit) != 0; }

inline constexpr wchar_t kHartDeviceStatusItem[] = L"HART_DEVICE_STATUS";

// A log prefix as wide text (the prefixes are ASCII), so that wide names can follow it.
inline std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// What one response document says.
struct HartResponse {
    std::optional<std::wstring> communicationError;  // present when the response carries one
    HartStatusResponseType statusType = HartUnkownResponse;
    std::uint16_t deviceStatus = 0;
    std::int16_t responseCode = 0;
    std::optional<std::vector<unsigned char>> data;  // the reply bytes of a command response
};

// The response text as a document object through the business object; null (logged by the
// caller) when it does not parse.
CComPtr<_DataExchangeResponse> ParseDataExchangeResponse(IGenericDtm* genericDtm, const std::wstring& text);

// The exchange documents of one DTM, made on the thread that asks for them: the request from the
// template "DataExchangeRequest.xml" (read through the business object once, as its file cache
// would give it every time) and the response from its text. The classes registered for the
// documents' ProgIDs are found once; their objects are made in the caller's single-threaded
// apartment and parsed there as the business object's Parse parses them (the logger given, no
// schemas: exchange documents are not validated), so a transaction does not call the business
// object. On a thread of no single-threaded apartment, or while a class cannot be found, the
// business object's Parse makes them.
//
// Any thread (the caller's apartment makes the objects); one lock guards the template and classes.
class HartDocuments {
public:
    HartDocuments();
    ~HartDocuments();
    HartDocuments(const HartDocuments&) = delete;
    HartDocuments& operator=(const HartDocuments&) = delete;

    // A new request document from the template; null (logged with the prefix) when the template
    // cannot be read or parsed.
    CComPtr<_DataExchangeRequest> MakeRequest(IGenericDtm* genericDtm, const std::string& who);
    // The response text as a document; null when it cannot be made (as ParseDataExchangeResponse).
    CComPtr<_DataExchangeResponse> ParseResponse(IGenericDtm* genericDtm, const std::wstring& text);

private:
    // The object of the class, parsed from text on the calling thread; E_NOINTERFACE when it must be
    // made by the business object instead.
    HRESULT MakeHere(const wchar_t* progId, IGenericDtm* logger, BSTR text, IXmlObject** object);
    HRESULT Make(const wchar_t* progId, IGenericDtm* genericDtm, BSTR text, IXmlObject** object);

    std::mutex _Lock;
    std::optional<CComBSTR> _Template;      // guarded by _Lock
    CComPtr<IClassFactory> _RequestClass;   // guarded by _Lock
    CComPtr<IClassFactory> _ResponseClass;  // guarded by _Lock
};

// Reads a response document: a failing status-type read leaves the type unknown (logged with
// the prefix).
void ReadResponse(_DataExchangeResponse* document, const std::string& who, HartResponse* response);

// Sends one command for the command object (its documents made by the data source's
// HartDocuments): commandNumber, the data source's communication
// reference and, when data is given, the request bytes (an empty vector sends an empty data
// element; null sends none). 0 with *response filled; otherwise the failure is logged with the
// prefix who and returned: kStatusFailure (request document not made), the transaction
// manager's status, kStatusNoResponse (no response text), kStatusResponseUnreadable.
[[nodiscard]] DtmLib::StatusCode RunExchange(HartCommand& command, const std::string& who, std::uint16_t commandNumber,
                                             const std::vector<unsigned char>* data, HartResponse* response);

// RunExchange for a read of the items: during a transfer of the data source, answered from the
// reply of the same command and request bytes that the transfer received before, when none of
// the items was taken from it (HartDataSource::TakeTransferReply); a reply sent for is kept.
[[nodiscard]] DtmLib::StatusCode RunReadExchange(HartCommand& command, const std::string& who,
                                                 std::uint16_t commandNumber, const std::vector<unsigned char>* data,
                                                 const std::vector<std::wstring>& items, HartResponse* response);

}  // namespace HartLib
