/*
 * Gives the single-device handlers the steps they share: loading an answer template, building its
 * text, and finding the answer interface, the online state, a listed item and the time. A handler
 * loads the document first, fills it, builds the text and then asks for the interface to send it.
 * Failures come back as null, an empty text or no value, and the caller decides how its request
 * ends.
 */
#include "DtmLib/updown/SingleDeviceAccess.h"

#include "DtmLib/config/DataFileFault.h"
#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/config/ItemListDefinitions.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/automation/Bstr.h"

#include <ctime>

namespace DtmLib {

namespace {

constexpr wchar_t kSingleDeviceDataModeKey[] = L"DATA_MODE";

}  // namespace

SingleDeviceAccess::SingleDeviceAccess() : HandlerThread("SingleDeviceAccess") {}

SingleDeviceAccess::~SingleDeviceAccess() = default;

CComPtr<IXmlObject> SingleDeviceAccess::LoadAnswerDocument(const wchar_t* templateName, const wchar_t* progId,
                                                           const char* fileFailure, const char* parseFailure)
{
    // The file, the parser and the data folder all come from the business object, so without it
    // nothing is reported; ReportTemplateFault relies on this test and uses the pointer unchecked.
    if (!_GenericDtmPtr) return nullptr;
    CComBSTR text;
    if (_GenericDtmPtr->GetFileContentAsBSTR(CComBSTR(templateName), &text, VARIANT_TRUE) != S_OK) {
        DTM_LOG_ERROR(fileFailure);
        ReportTemplateFault(templateName);
        return nullptr;
    }
    CComPtr<IXmlObject> document;
    if (_GenericDtmPtr->Parse(CComBSTR(progId), text, &document) != S_OK || !document) {
        DTM_LOG_ERROR(parseFailure);
        ReportTemplateFault(templateName);
        return nullptr;
    }
    return document;
}

void SingleDeviceAccess::ReportTemplateFault(const wchar_t* templateName)
{
    CComBSTR folder;
    if (!_DtmEventsPtr || FAILED(_GenericDtmPtr->GetAppDataPath(&folder))) return;
    const std::wstring path = wren::BstrToWString(folder) + templateName;
    std::wstring why = DescribeXmlFile(path);
    // The description found nothing to say, yet the load failed, so a general reason is given.
    if (why.empty()) why = L"it is not the answer document the DTM expects";
    const std::wstring text = L"cannot answer the request: " + DataFileFault(path, why);
    (void)_DtmEventsPtr->OnErrorMessage(_SystemTag, CComBSTR(text.c_str()));
}

std::wstring SingleDeviceAccess::BuildText(IXmlObject* document)
{
    CComQIPtr<IXmlBuilder> builder(document);
    CComBSTR text;
    if (!builder || FAILED(builder->Build(&text)) || !text) return {};
    return std::wstring(text, text.Length());
}

CComPtr<IDtmSingleDeviceDataAccessEvents> SingleDeviceAccess::AnswerInterface()
{
    CComPtr<IDtmSingleDeviceDataAccessEvents> answers;
    if (_DtmEventsPtr) (void)_DtmEventsPtr.QueryInterface(&answers);
    return answers;
}

std::optional<bool> SingleDeviceAccess::IsOnline()
{
    CComVariant mode;
    if (!GetApplicationData(kSingleDeviceDataModeKey, mode)) return std::nullopt;
    // A value of another type counts as offline: VT_I4 with 1 gives false, not nullopt.
    return mode.vt == VT_BOOL && mode.boolVal != VARIANT_FALSE;
}

DataItemDefinition* SingleDeviceAccess::FindListedItem(short id, const char* notListed, const char* noDataItem)
{
    // Two lookups: the id gives the list entry, whose name then gives the data item.
    DtmItemDefinition* entry = _DtmConfigurationHelper.GetDataItemDefinition(static_cast<int>(id));
    if (entry == nullptr) {
        DTM_LOG_ERROR(notListed);
        return nullptr;
    }
    DataItemDefinition* definition = _DtmConfigurationHelper.GetDataItemDefinition(entry->GetName());
    if (definition == nullptr) DTM_LOG_ERROR(noDataItem);
    return definition;
}

std::wstring SingleDeviceAccess::TimeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32] = {};
    // A four-digit year gives 19 ASCII characters, which fit the buffer and widen one by one.
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return std::wstring(text, text + length);
}

}  // namespace DtmLib
