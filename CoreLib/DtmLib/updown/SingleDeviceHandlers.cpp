/*
 * Answers the frame's single-device requests for the item list, for reads and for writes. Each Run
 * loads a template, queries it for its typed interface, adds entries for the items, builds the
 * text and sends it with the invoke id. When the template cannot be used, an empty text is sent so
 * that the request still ends. Read and write look for a cancel once, after the document is filled
 * and before the text is sent. An item whose id cannot be resolved is left out of the answer.
 */
#include "DtmLib/updown/SingleDeviceHandlers.h"

#include "DtmLib/bo/DeviceDtmBase.h"
#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/config/ItemListDefinitions.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/util.h"

#include "xmldocs/GenericDtmWrenR1.h"

#include <exception>

namespace DtmLib {

namespace {

// The value as text; empty when it has none.
bool AnswerValueText(const ItemValue& value, std::wstring& text)
{
    // An exception is turned into false here, so one value without a text makes one bad answer and
    // the loop over the items goes on.
    try {
        text = value.GetStringValue();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

CComBSTR AnswerText(const std::wstring& text) { return CComBSTR(text.c_str()); }

}  // namespace

// --- Item list ------------------------------------------------------------------------------------

void SingleDeviceItemListHandler::Run()
{
    DTM_SCOPE_TRACE("SingleDeviceItemListHandler::Run");
    const CComPtr<IXmlObject> document =
        LoadAnswerDocument(L"SingleDeviceItemListInstance.xml", L"GenericDtmWrenR1.SingleDeviceData",
                           "SingleDeviceItemListHandler::Run GetFileContent Failed",
                           "SingleDeviceItemListHandler::Run Parse Failed for GENERICDTM_SINGLEDEVICEDATA");
    // Null both when the load failed and when the document lacks the typed interface, so one
    // branch ends the request in either case.
    CComQIPtr<_SingleDeviceData> list(document.p);
    if (!list) {
        // Answered all the same (empty), so that the request ends; the frame was told why.
        if (const auto answers = AnswerInterface()) (void)answers->OnItemListResponse(_InvokeId, AnswerText({}));
        return;
    }
    BuildSingleDeviceItemList(list);
    // The list and the document are two interfaces of one object, so the entries added through the
    // first are in the text built from the second.
    const std::wstring text = BuildText(document);
    DTM_LOG_DEBUG(L"SingleDeviceItemListHandler::Run Response :  " + text);
    if (const auto answers = AnswerInterface()) (void)answers->OnItemListResponse(_InvokeId, AnswerText(text));
}

void SingleDeviceItemListHandler::BuildSingleDeviceItemList(_SingleDeviceData* document)
{
    ConfigurationElementList* section = _DtmConfigurationHelper.GetDtmItemListSection();
    // Without the section the document keeps what the template holds and is still sent.
    if (section == nullptr) return;
    for (ConfigurationElementDefinition* entry : *section) {
        if (entry == nullptr) continue;
        // The id is text in the configuration and has to fit a short: "12" gives 12, a text
        // without a leading number gives 0, and "70000" would wrap to 4464.
        const short id = static_cast<short>(std::wcstol(entry->GetId().c_str(), nullptr, 10));
        const std::wstring name = entry->GetName();
        DataItemDefinition* item = _DtmConfigurationHelper.GetDataItemDefinition(name);
        if (item == nullptr) {
            DTM_LOG_ERROR(L"SingleDeviceItemListHandler::BuildSingleDeviceItemList dataItemDefinition null for item " +
                          name);
            continue;
        }
        // Only pure read access gives 0; an item with any other access is offered as writable.
        const short writeAccess = item->GetAccess() == DataItemAccess::Read ? 0 : 1;
        (void)document->AddDtmItemInfo(id, AnswerText(name), AnswerText(GetFdtDataType(item->GetDataTypeName())),
                                       CComBSTR(L"specific"), AnswerText(item->GetLabel()), 1, writeAccess,
                                       CComBSTR(L"DTMMaster"), AnswerText(name), CComBSTR(L"diagnostic"));
    }
}

// --- Read ---------------------------------------------------------------------------------------

void SingleDeviceReadRequestHandler::Run()
{
    DTM_SCOPE_TRACE("SingleDeviceReadRequestHandler::Run");
    const CComPtr<IXmlObject> document =
        LoadAnswerDocument(L"SingleDeviceReadResponse.xml", L"GenericDtmWrenR1.SingleDevReadResponse",
                           "SingleDeviceReadRequestHandler::GetSingleDeviceReadResponseXMLObject GetFileContent Failed",
                           "SingleDeviceReadRequestHandler::GetSingleDeviceReadResponseXMLObject Parse Failed for "
                           "GENERICDTM_SINGLEDEVICEDATA");
    CComQIPtr<_SingleDevReadResponse> response(document.p);
    if (!response) {
        if (const auto answers = AnswerInterface()) (void)answers->OnReadResponse(_InvokeId, AnswerText({}));
        return;
    }
    BuildSingleDeviceReadResponse(response);
    const std::wstring text = BuildText(document);
    // The loop over the items does not look at the cancel, so one that comes during the reads is
    // noticed here and drops the finished text.
    if (IsCancelled()) {
        DTM_LOG_DEBUG("SingleDeviceReadRequestHandler::Run Event Canceled by User");
        return;
    }
    if (const auto answers = AnswerInterface()) (void)answers->OnReadResponse(_InvokeId, AnswerText(text));
}

void SingleDeviceReadRequestHandler::BuildSingleDeviceReadResponse(_SingleDevReadResponse* document)
{
    // Entries follow the order of the requested ids, and an id given twice is read and answered
    // twice.
    for (const short id : _ItemIds) {
        DataItemDefinition* item =
            FindListedItem(id, "SingleDeviceReadRequestHandler::BuildSingleDeviceReadResponse DtmItemDefinition null",
                           "SingleDeviceReadRequestHandler::BuildSingleDeviceReadResponse DataItemDefinition null");
        if (item == nullptr) continue;
        // Asked again for each item, so a connection lost halfway shows in the items after it. An
        // unknown state adds no entry, whereas a known offline state adds one with kNoConnection
        // and leaves the device unasked.
        const std::optional<bool> online = IsOnline();
        if (!online) continue;
        if (!*online) {
            (void)document->AddDtmItemInfoWithComError(id, AnswerText(TimeStamp()), CComBSTR(kQualityGood),
                                                       CComBSTR(kNoConnection), _SystemTag);
            continue;
        }
        ItemValueResult result;
        // Two statuses come back, one for the call and one for the item in the result. Both have
        // to be a success, since the call can go through while its item failed, and only then is
        // the text made.
        const StatusCode status = _Dtm->ReadItemWithoutMessageQueue(Item(item->GetName()), result);
        std::wstring text;
        // A read the device answered with a warning (code 8 of command 33: update failure) gives no
        // value the frame may take as healthy: it is answered bad, as a failed one.
        if (status.IsSuccess() && result.GetStatus().IsSuccess() && AnswerValueText(result, text)) {
            (void)document->AddDtmItemInfo(id, AnswerText(TimeStamp()), CComBSTR(kQualityGood),
                                           AnswerText(GetFdtDataType(item->GetDataTypeName())), AnswerText(text));
        } else {
            (void)document->AddDtmItemInfoWithError(id, AnswerText(TimeStamp()), CComBSTR(kQualityBad),
                                                    CComBSTR(kInvalidValue));
        }
    }
}

// --- Write --------------------------------------------------------------------------------------

void SingleDeviceWriteRequestHandler::Run()
{
    DTM_SCOPE_TRACE("SingleDeviceWriteRequestHandler::Run");
    const CComPtr<IXmlObject> document = LoadAnswerDocument(
        L"SingleDeviceWriteResponse.xml", L"GenericDtmWrenR1.SingleDevWriteResponse",
        "SingleDeviceWriteRequestHandler::GetSingleDeviceWriteResponseXMLObject GetFileContent Failed",
        "SingleDeviceWriteRequestHandler::GetSingleDeviceWriteResponseXMLObject Parse Failed");
    CComQIPtr<_SingleDevWriteResponse> response(document.p);
    if (!response) {
        if (const auto answers = AnswerInterface()) (void)answers->OnWriteResponse(_InvokeId, AnswerText({}));
        return;
    }
    // An empty text goes out only when the request did not parse or the document could not be
    // built; a parsed request without items is answered with a document without entries.
    const std::wstring text = BuildSingleDeviceWriteResponse(response) ? BuildText(document) : std::wstring();
    // The writes are over by now: a cancel withholds the answer but takes no written value back.
    if (IsCancelled()) {
        DTM_LOG_DEBUG("SingleDeviceWriteRequestHandler::Run Event Canceled by User");
        return;
    }
    if (const auto answers = AnswerInterface()) (void)answers->OnWriteResponse(_InvokeId, AnswerText(text));
}

// Works through the request one item at a time, and each write is finished before the next item is
// looked up. A failed item therefore leaves the earlier ones written and the later ones still
// tried.
bool SingleDeviceWriteRequestHandler::BuildSingleDeviceWriteResponse(_SingleDevWriteResponse* document)
{
    CComPtr<IXmlObject> parsed;
    if (_GenericDtmPtr->Parse(CComBSTR(L"GenericDtmWrenR1.SingleDevWriteRequest"), AnswerText(_Request), &parsed) !=
        S_OK) {
        DTM_LOG_ERROR(
            "SingleDeviceWriteRequestHandler::BuildSingleDeviceWriteResponse SingleDeviceWriteRequest Parse failed");
        return false;
    }
    CComQIPtr<_SingleDevWriteRequest> request(parsed.p);
    short count = 0;
    if (!request || FAILED(request->GetItemListSize(&count))) return true;
    for (short index = 0; index < count; ++index) {
        short id = 0;
        CComVariant value;
        // Indexes start at 0, so a count of 3 asks for 0, 1 and 2. An item whose id or value
        // cannot be read gets no entry.
        if (FAILED(request->GetItemID(&index, &id)) || FAILED(request->GetItemValue(&index, &value))) continue;
        DataItemDefinition* item =
            FindListedItem(id, "SingleDeviceWriteRequestHandler::BuildSingleDeviceWriteResponse DtmItemDefinition null",
                           "SingleDeviceWriteRequestHandler::BuildSingleDeviceWriteResponse DataItemDefinition null");
        if (item == nullptr) continue;
        const std::optional<bool> online = IsOnline();
        if (!online) continue;
        if (!*online) {
            (void)document->AddDtmItemInfoWithComError(id, AnswerText(TimeStamp()), CComBSTR(kQualityGood),
                                                       CComBSTR(kNoConnection), _SystemTag);
            continue;
        }
        // Holds the value as the frame sent it; the text of a good answer is made from this and
        // not from a value read back.
        const ItemValue written(item->GetName(), value);
        // Starts out as not written: when _Refused is set, neither the validation nor the write
        // below runs, and the item is answered bad with the bare kInvalidValue.
        bool good = false;
        std::wstring text;
        std::wstring error = kInvalidValue;
        // A value the item's validators refuse is not sent, as on a page; the answer says why.
        CComBSTR refusal;
        // Only a Validate call that succeeds and sets VARIANT_FALSE stops the write. If the call
        // itself fails, the value counts as not refused and is still sent.
        VARIANT_BOOL accepted = VARIANT_TRUE;
        const bool refusedValue =
            !_Refused &&
            SUCCEEDED(_GenericDtmPtr->Validate(CComBSTR(item->GetName().c_str()), value, &refusal, &accepted)) &&
            accepted == VARIANT_FALSE;
        // A refusal "too high" gives the error "invalidValue: too high"; without a text the bare
        // error name stays.
        if (refusedValue && refusal.Length() != 0) error += L": " + wren::BstrToWString(refusal);
        if (!_Refused && !refusedValue) {
            // The collection holds just this value, which is why only the front result is looked
            // at. The test for empty results has to come before each use of front().
            ItemValueCollection values;
            values.Add(written);
            ItemResultCollection results;
            const StatusCode status = WriteThroughBusinessObject(values, results);
            // A warning (code 14 of command 35: span too small) still wrote the value.
            good = !HasFailureBit(status) && !results.empty() &&
                   !HasFailureBit(results.GetList().front().GetStatus()) && AnswerValueText(written, text);
            // Why it was not written, after the error's name.
            if (!results.empty() && SysStringLen(results.GetList().front().GetMessageRef()) != 0) {
                // A message that comes with a good write is appended too, but has no effect, as
                // only the bad answer carries the error.
                error += L": " + wren::BstrToWString(results.GetList().front().GetMessageRef());
            }
        }
        if (good) {
            (void)document->AddDtmItemInfo(id, AnswerText(TimeStamp()), CComBSTR(kQualityGood),
                                           AnswerText(GetFdtDataType(item->GetDataTypeName())), AnswerText(text));
        } else {
            (void)document->AddDtmItemInfoWithError(id, AnswerText(TimeStamp()), CComBSTR(kQualityBad),
                                                    AnswerText(error));
        }
    }
    // True even if items were skipped or failed; it says only that the request was parsed.
    return true;
}

}  // namespace DtmLib
