// CDeviceDtmBase: online compare of the offline data set with the device and the device status
// (FDT 1.2 documents), and the FDT 1.2.1 diagnosis calls (verify, the compare with another DTM
// instance the frame gives).
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/data/DataSource.h"
#include "DtmLib/data/ValueFormat.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/util.h"

#include "platform/fdt/FdtFrame.h"
#include "xmldocs/GenericDtmWrenR1.h"

#include <cwchar>
#include <exception>

namespace DtmLib {

namespace {

// The name is shared by ReleaseCompare, which writes the file, and Compare(VARIANT_BOOL*), which
// reads it; both look for it under _AppDataFolder.
constexpr wchar_t kDiagnosisMarkerFile[] = L"ProbelarkMainCompare.xml";
// Serves two cases: a connection state without a code of its own in Compare, and an item whose
// read failed in CompareWithDevice.
constexpr wchar_t kUnknownError[] = L"unknownError";

// The text of a value for the compare, white space around it removed; empty when it has none.
std::wstring CompareText(const VARIANT& value)
{
    // The conversion goes into a separate variant, so the caller's value keeps its type. A failed
    // conversion and a null string both give empty text, so two values without text count as
    // equal.
    CComVariant text;
    if (FAILED(text.ChangeType(VT_BSTR, &value)) || text.bstrVal == nullptr) return {};
    return Trim(text.bstrVal);
}

// The compare text of a Float item's value: "0" for what is not a number.
std::wstring FloatCompareText(const VARIANT& value)
{
    // This test comes before the conversion to a number. Both sides of the compare pass through
    // here, so two values that are not numbers both become "0" and match.
    const std::wstring text = CompareText(value);
    if (CDeviceDtmBase::IsNotANumber(text) != 0) return L"0";
    // The value arrives as a const reference, so the conversion works on a copy. If it fails, the
    // trimmed text is compared instead.
    CComVariant copy(value);
    CComVariant number;
    if (FAILED(VariantChangeTypeFloat(&number, &copy))) return text;
    // Taking the text from a single precision number gives both sides the same precision: 0.1 held
    // as a double and 0.1 held as a float must not differ in their last digits.
    return StoredFloatText(number.fltVal);
}

}  // namespace

// Loads OnlineCompare.xml as a template, lets CompareWithDevice enter the outcome and builds the
// document into compareResult. A missing connection is an outcome too: it becomes a
// communicationError in the document and the call returns S_OK, while an unreadable or unparsable
// template returns an error code.
HRESULT CDeviceDtmBase::Compare(BSTR* compareResult)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::Compare");
    // Cleared before the checks, so a refused call hands back null and not an old pointer. The
    // null check follows CheckState, so a refusal takes precedence over E_POINTER.
    if (compareResult != nullptr) *compareResult = nullptr;
    if (const auto refusal = CheckState(DtmOperation::OnlineCompare)) return *refusal;
    if (compareResult == nullptr) return E_POINTER;
    try {
        CComBSTR text;
        if (!GetFileContent(L"OnlineCompare.xml", &text)) {
            DTM_LOG_ERROR("IDtmOnlineDiagnosis::Compare OnlineCompare.xml file read failed");
            return E_FAIL;
        }
        CComPtr<IXmlObject> document;
        const HRESULT parsed = ParseDocument(L"OnlineCompare", text, document);
        // Another success code, such as S_FALSE, also ends the call and goes back to the caller
        // unchanged.
        if (parsed != S_OK) {
            DTM_LOG_ERROR("IDtmOnlineDiagnosis::Compare GENERICDTM_ONLINECOMPARE parse failed hr = " + Decimal(parsed));
            return parsed;
        }
        // This is another interface of the same object, so what is put through compare is part of
        // the document that the builder writes out below.
        CComQIPtr<_OnlineCompare> compare(document.p);
        if (!compare) {
            DTM_LOG_ERROR("IDtmOnlineDiagnosis::Compare xmlOnlineCompare is NULL");
            return E_FAIL;
        }
        DTM_LOG_DEBUG("Compare _Connection status = " + Decimal(_ConnectionStatus));
        if (!EstablishCommunication("CDeviceDtmBase::Compare", true)) {
            // The status is read after the attempt to connect, so the code describes the state the
            // attempt left behind.
            const wchar_t* code = _ConnectionStatus == kConnectionNotConnected ? L"noConnection"
                                  : _ConnectionStatus == kConnectionAborted    ? L"abort"
                                                                               : kUnknownError;
            (void)compare->put_communicationError(CComBSTR(code), _SystemTag);
        } else {
            CompareWithDevice(compare);
        }
        CComQIPtr<IXmlBuilder> builder(document.p);
        if (!builder) {
            DTM_LOG_ERROR("CDeviceDtmBase::Compare pXmlBuilder Null");
            return E_FAIL;
        }
        (void)builder->Build(compareResult);
        DTM_LOG_DEBUG(L"CDeviceDtmBase::Compare " + BstrText(*compareResult));
    } catch (const _com_error& error) {
        DTM_LOG_ERROR(L"Exception in CDeviceDtmBase::Compare hr = " + std::to_wstring(error.Error()) +
                      L", Description = " + BstrText(error.Description()));
    } catch (const std::exception& error) {
        DTM_LOG_ERROR(std::string("Exception in CDeviceDtmBase::Compare  ") + error.what());
    } catch (...) {
        DTM_LOG_ERROR("Exception in CDeviceDtmBase::Compare (unknown exp) ");
    }
    return S_OK;
}

// Walks the stored values of the upload items and reads each from the device. It stops at the
// first failed read or first difference; "equal" is set only after the loop has run to its end.
// The outcome is reported only through the document.
void CDeviceDtmBase::CompareWithDevice(_OnlineCompare* compare)
{
    // Must come before the reads below, which could otherwise be answered with values cached
    // before this call.
    if (_DataSource) _DataSource->ExpireAllCache();
    ItemCollection items = _DtmConfigurationHelper.GetUploadItems();
    ItemValueResultCollection offline;
    if (_OffLineDataStore) (void)_OffLineDataStore->Read(items, offline);
    for (const ItemValueResult& stored : offline) {
        DataItemDefinition* definition = _DtmConfigurationHelper.GetDataItemDefinition(stored.name);
        if (definition == nullptr) {
            DTM_LOG_ERROR(L"IDtmOnlineDiagnosis::Compare DataItemDefinition Null for ItemName = " + stored.name);
            continue;
        }
        // A skipped item is logged and has no part in the result: it makes the data sets neither
        // equal nor unequal.
        if (definition->GetStorageType() != DataItemStorageType::Static) {
            DTM_LOG_ERROR("IDtmOnlineDiagnosis::Compare StorageType Not Static");
            continue;
        }
        ItemValueResult read;
        // There are two codes to look at, one for the call and one for the item. They are combined
        // bitwise below, so a failure bit in either is enough, for instance when the call succeeds
        // but the item carries a failure.
        const StatusCode status = ReadItem(Item(stored.name), read);
        // A warning keeps the value it came with; what could not be read is not known to be equal.
        if (((status.GetCode() | read.GetStatus().GetCode()) & StatusCode::kFailureBit) != 0) {
            (void)compare->put_communicationError(CComBSTR(kUnknownError),
                                                  CComBSTR(L"communication error data exchange not possible"));
            // Leaves without setting a status flag, so the document carries the communication
            // error and no verdict from this compare.
            return;
        }
        const bool isFloat = definition->GetDataType() == DataItemType::Float;
        const std::wstring deviceText =
            isFloat ? FloatCompareText(read.GetValueRef()) : CompareText(read.GetValueRef());
        const std::wstring dtmText =
            isFloat ? FloatCompareText(stored.GetValueRef()) : CompareText(stored.GetValueRef());
        DTM_LOG_DEBUG(L".........ItemName ... " + stored.name + L"........ Device Value .. " + deviceText);
        DTM_LOG_DEBUG(L".........ItemName ... " + stored.name + L"........ DTM Value .. " + dtmText);
        // The compare is one of texts. For an item that is not a Float, "5 " equals "5" after
        // trimming, but "5.0" and "5" differ.
        if (deviceText != dtmText) {
            std::wstring dtmShown = dtmText;
            std::wstring deviceShown = deviceText;
            if (isFloat) {
                // As the item shows them; where its format hides the difference, as they read back.
                auto show = [&](const std::wstring& format) {
                    dtmShown = FormatItemValue(stored.GetValueRef(), DataItemType::Float, format);
                    deviceShown = FormatItemValue(read.GetValueRef(), DataItemType::Float, format);
                };
                show(DisplayFormat(definition->GetFormatString(),
                                   [this](const std::wstring& key) { return GetLocalizedString(key); }));
                // With a format of two decimals, 1.001 and 1.002 would both be shown as 1.00
                // although they were found unequal. Formatting again with an empty format brings
                // the difference out.
                if (dtmShown == deviceShown) show(std::wstring());
            }
            const std::wstring descriptor = L"Dtm value = " + dtmShown + L", Device value = " + deviceShown;
            (void)compare->put_StatusEntry(0, CComBSTR(stored.name.c_str()), CComBSTR(descriptor.c_str()));
            (void)compare->put_StatusFlag(CComBSTR(L"notEqual"));
            DTM_LOG_DEBUG("CDeviceDtmBase::Compare values are not equal");
            return;
        }
    }
    (void)compare->put_StatusFlag(CComBSTR(L"equal"));
    DTM_LOG_DEBUG("CDeviceDtmBase::Compare values are equal");
}

// Unlike Compare, this makes no attempt to connect and only looks at the present
// _ConnectionStatus. Results of loading and parsing are not checked one by one, since a failure
// shows up as a missing _DeviceStatus interface and ends in S_FALSE.
HRESULT CDeviceDtmBase::GetDeviceStatus(BSTR* deviceStatus)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::GetDeviceStatus");
    if (deviceStatus != nullptr) *deviceStatus = nullptr;
    if (const auto refusal = CheckState(DtmOperation::OnlineGetDeviceStatus)) return *refusal;
    if (deviceStatus == nullptr) return E_POINTER;
    CComBSTR text;
    (void)GetFileContent(L"DeviceStatus.xml", &text);
    CComPtr<IXmlObject> document;
    (void)ParseDocument(L"DeviceStatus", text, document);
    CComQIPtr<_DeviceStatus> status(document.p);
    if (!status) {
        DTM_LOG_ERROR("IDtmOnlineDiagnosis::GetDeviceStatus xmlDeviceStatus is NULL");
        return S_FALSE;
    }
    // These defaults hold without a connection. When connected, success gives "ok" and "1",
    // failure gives "error" and "1", and another code keeps "error" and "0".
    const wchar_t* flag = L"error";
    const wchar_t* initiated = L"0";
    if (_ConnectionStatus == kConnectionConnected) {
        const StatusCode device = GetDeviceStatus();
        if (device == kStatusSuccess) {
            flag = L"ok";
            initiated = L"1";
        } else if (device == kStatusFailure) {
            initiated = L"1";
        }
    }
    (void)status->put_StatusFlag(CComBSTR(flag));
    (void)status->put_DeviceInitiatedCommunication(CComBSTR(initiated));
    CComQIPtr<IXmlBuilder> builder(document.p);
    if (builder) (void)builder->Build(deviceStatus);
    return S_OK;
}

HRESULT CDeviceDtmBase::Verify(VARIANT_BOOL* result)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::Verify");
    // Nothing is verified, whatever frame asks.
    if (result != nullptr) *result = VARIANT_FALSE;
    CComBSTR answer;
    // A dialog that fails is only logged; the caller gets S_OK and VARIANT_FALSE either way.
    const HRESULT hr =
        ShowUserDialog(CComBSTR(L"messageInformation"), CComBSTR(L"buttonsOk"), CComBSTR(L"buttonOk"),
                       CComBSTR(L"Information"), CComBSTR(L"DTM does not implement this feature."), &answer);
    if (FAILED(hr)) DTM_LOG_ERROR("CDeviceDtmBase::Verify Something went wrong with the dialog");
    return S_OK;
}

// First step of the compare with another instance; ReleaseCompare later relies on the tag stored
// here. Once the state check has passed, the return value is S_OK even if no DTM was found, so the
// caller must look at result.
HRESULT CDeviceDtmBase::InitCompare(BSTR systemTag, VARIANT_BOOL* result)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::InitCompare");
    if (const auto refusal = CheckState(DtmOperation::InitCompare, result)) return *refusal;
    CComQIPtr<IFdtTopology> topology(_FdtContainer.p);
    CComPtr<IUnknown> other;
    if (!topology || FAILED(topology->GetDtmForSystemTag(systemTag, &other)) || !other) return S_OK;
    // Stored as soon as the frame has handed out the other DTM and before its parameters are
    // requested, so ReleaseCompare can give it back even if that request fails.
    _CompareSystemTag = systemTag;
    CComQIPtr<IDtmParameter> parameters(other.p);
    CComBSTR document;
    // Only the presence of a parameter document counts; its content is not looked at or kept.
    if (parameters && SUCCEEDED(parameters->GetParameters(CComBSTR(L"FDT"), &document)) && document) {
        _CompareInitialized = true;
        if (result != nullptr) *result = VARIANT_TRUE;
    }
    return S_OK;
}

HRESULT CDeviceDtmBase::Compare(VARIANT_BOOL* result)
{
    DTM_SCOPE_TRACE("IDtmDiagnosis::Compare");
    if (result == nullptr) return E_POINTER;
    *result = VARIANT_TRUE;
    std::wstring marker;
    (void)ReadFileToString(_AppDataFolder + kDiagnosisMarkerFile, marker);
    // The marker must be exactly "T" to count, so the "FALSE" that ReleaseCompare writes has no
    // effect here. Without a successful InitCompare the answer is VARIANT_FALSE whatever the file
    // holds.
    if (marker == L"T" || !_CompareInitialized) *result = VARIANT_FALSE;
    return S_OK;
}

HRESULT CDeviceDtmBase::ReleaseCompare(VARIANT_BOOL* result)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::ReleaseCompare");
    CComQIPtr<IFdtTopology> topology(_FdtContainer.p);
    // Uses the tag from InitCompare. If the frame does not release the DTM, the marker file is
    // left as it was.
    if (!topology || FAILED(topology->ReleaseDtmForSystemTag(_CompareSystemTag, result))) {
        if (result != nullptr) *result = VARIANT_FALSE;
        return S_OK;
    }
    (void)WriteStringToFile(_AppDataFolder + kDiagnosisMarkerFile, L"FALSE");
    // Replaces whatever the frame stored in result: a call that did not fail counts as released.
    if (result != nullptr) *result = VARIANT_TRUE;
    return S_OK;
}

}  // namespace DtmLib
