#pragma once
// SingleDeviceAccess: the base of the handlers that answer the frame's single-device requests
// (SingleDeviceHandlers.h). A handler builds its answer document from a template of the data
// folder, parsed by the business object, and hands it with the request's invoke id to the
// frame's single-device answer interface; a request whose document cannot be made gets no
// answer.
//
// Handler thread only (HandlerThread.h).

#include "DtmLib/updown/HandlerThread.h"

#include "platform/gendtm/XmlDocument.h"

#include <optional>
#include <string>

namespace DtmLib {

class DataItemDefinition;

// Quality and error texts of the read and write answers.
inline constexpr wchar_t kQualityGood[] = L"good";
inline constexpr wchar_t kQualityBad[] = L"bad";
inline constexpr wchar_t kInvalidValue[] = L"invalidValue";
inline constexpr wchar_t kNoConnection[] = L"noConnection";

class SingleDeviceAccess : public HandlerThread {
public:
    SingleDeviceAccess();
    ~SingleDeviceAccess() override;

protected:
    // The answer document of the template, created by ProgID; null (logged with the handler's
    // texts, and the frame told why) when the file cannot be read or does not parse.
    CComPtr<IXmlObject> LoadAnswerDocument(const wchar_t* templateName, const wchar_t* progId, const char* fileFailure,
                                           const char* parseFailure);
    // Tells the frame which template did not load and what is wrong with it.
    void ReportTemplateFault(const wchar_t* templateName);
    // The built text of a document; empty when it cannot be built.
    static std::wstring BuildText(IXmlObject* document);
    // The frame's answer interface; null when the frame has none.
    CComPtr<IDtmSingleDeviceDataAccessEvents> AnswerInterface();
    // Whether the DTM works online with the device; none when it cannot be asked.
    std::optional<bool> IsOnline();
    // The data item definition of the item-list entry with this id; null (logged with the
    // texts) when the id is not listed or its data item is missing.
    DataItemDefinition* FindListedItem(short id, const char* notListed, const char* noDataItem);
    // The moment of an answer: local time as "2009-12-31T23:59:58".
    static std::wstring TimeStamp();
};

}  // namespace DtmLib
