// CHartDeviceDtmBase: the channel collection and the channel parameter documents, built from and
// written back to the channel configuration text.
//
// A channel id without a section in the text is refused (E_INVALIDARG). A document handed back
// without its channel element is refused: nothing in the text changes.
#include "hartlib/ChannelConfigurationText.h"
#include "hartlib/HartDeviceDtmBase.h"

#include "hartxml/HartXmlInterfaces.h"
#include "xmldocs/GenericDtmWrenR1.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/util.h"

#include "platform/automation/SafeArray.h"

#include <list>
#include <string>

namespace HartLib {

namespace {

constexpr wchar_t kReadOperation[] = L"read";
constexpr wchar_t kWriteOperation[] = L"write";
constexpr wchar_t kHartApplicationDomain[] = L"FDT_HART";

// A SAFEARRAY of BSTR that is destroyed with its holder.
class StringArray {
public:
    // A failed conversion leaves a null array, so the destructor has nothing to free and Address()
    // still returns a valid pointer, to a null array.
    explicit StringArray(const std::list<std::wstring>& texts)
    {
        if (FAILED(DtmLib::StringListToSafeArray(texts, &m_array))) m_array = nullptr;
    }
    ~StringArray()
    {
        if (m_array != nullptr) SafeArrayDestroy(m_array);
    }
    // Copying is barred because two holders of one array would both destroy it.
    StringArray(const StringArray&) = delete;
    StringArray& operator=(const StringArray&) = delete;
    // The holder keeps ownership: the pointer may be used only while this object lives, and the
    // callee must not keep it.
    SAFEARRAY** Address() { return &m_array; }

private:
    SAFEARRAY* m_array = nullptr;
};

// Logs and lets the caller carry on, so one failed setter does not stop the rest of the document
// from being built. The test is against S_OK, so a success code such as S_FALSE (1) is logged too.
void LogIfFailed(HRESULT hr, const char* text)
{
    if (hr != S_OK) DTM_LOG_ERROR(std::string(text) + " hr = " + std::to_string(hr));
}

bool HasSection(const ChannelIni& reader, const std::wstring& section)
{
    return reader.GetSection(section.c_str()) != nullptr;
}

}  // namespace

// Parses the configuration text anew on each call, so a protection flag stored by
// HandleSetChannelData shows up in the next document. The channel is checked before the protocol,
// so an unknown id is refused for both kinds of document.
HRESULT CHartDeviceDtmBase::HandleGetChannelData(BSTR context, BSTR protocolId, BSTR channelId, BSTR* document)
{
    DTM_SCOPE_TRACE("CHartDeviceDtmBase::HandleGetChannelData");
    if (document == nullptr) return E_POINTER;
    const std::wstring id = DtmLib::BstrText(channelId);
    DTM_LOG_DEBUG(DtmLib::BstrText(context));
    DTM_LOG_DEBUG(id);
    DTM_LOG_DEBUG(DtmLib::BstrText(protocolId));

    ChannelIni reader;
    LoadChannelIni(reader, _ChannelConfiguration);
    // Must come before the reads below: they fall back to defaults such as "byte" and "input",
    // which would otherwise describe a channel that does not exist.
    if (!HasSection(reader, id)) {
        DTM_LOG_ERROR(L"CHartDeviceDtmBase::HandleGetChannelData no channel " + id);
        return E_INVALIDARG;
    }
    const std::wstring name = ChannelIniText(reader, id, L"name");
    // The name stands in for a missing label, and whichever is found then goes through the string
    // lookup.
    const CComBSTR label(GetLocalizedString(ChannelIniText(reader, id, L"label", name)).c_str());
    const CComBSTR channel(id.c_str());
    const CComBSTR vendor(_VendorName.c_str());
    const CComBSTR version(_DtmVersion.c_str());

    // The basic document carries just version information, label and channel id; commands, data
    // type and protection are left to the HART branch.
    if (!IsFdtDeviceTypeSupported(DtmLib::BstrText(protocolId))) {
        CComBSTR text;
        CComPtr<IXmlObject> object;
        if (GetFileContent(L"BasicChannelParameter.xml", &text)) {
            (void)ParseDocument(L"BasicChannelParameters", text, object);
        }
        // The one check for all earlier failures: an unreadable template, a failed parse or an
        // object of another class each leave this pointer null.
        CComQIPtr<_BasicChannelParameters> basic(object.p);
        if (!basic) {
            DTM_LOG_ERROR("CHartDeviceDtmBase::HandleGetChannelData(BasicChannelParameter) objChannel is NULL");
            return E_POINTER;
        }
        (void)basic->SetVersionInformation(CComBSTR(_DtmName.c_str()), vendor, version, _DtmDate);
        (void)basic->SetBasicChannel(label, channel);
        // A second interface of the same object, so Build writes out what was set through the
        // first one.
        CComQIPtr<IXmlBuilder> builder(object.p);
        if (!builder) return E_POINTER;
        (void)builder->Build(document);
        return S_OK;
    }

    // The frame version picks the template here and decides again below whether semantic
    // information is set; the two choices have to stay in step.
    CComPtr<IXmlObject> object;
    (void)ParseHartTemplate(L"ChannelParameters",
                            IsFdt121Frame() ? L"ChannelParameter.xml" : L"ChannelParameter1_2.xml", object);
    CComQIPtr<_ChannelParameters> parameters(object.p);
    if (!parameters) {
        DTM_LOG_ERROR("CHartDeviceDtmBase::HandleGetChannelData objChannel(ChannelParameters) is NULL");
        return E_POINTER;
    }
    const CComBSTR dataType(ChannelIniText(reader, id, L"dataType", L"byte").c_str());
    const CComBSTR channelType(ChannelIniText(reader, id, L"channelType", L"input").c_str());
    // Narrowed to short for the document interface: 40000 in the text would arrive as -25536.
    const auto commandNumber = static_cast<short>(reader.GetLongValue(id.c_str(), L"commandNumber", 0));
    const auto byteLength = static_cast<short>(8 * reader.GetLongValue(id.c_str(), L"bitLength", 0));
    const bool isProtected = reader.GetBoolValue(id.c_str(), L"protected", false);
    const std::wstring operation = ChannelIniText(reader, id, L"operation");

    // The HART document is identified by the device tag, whereas the basic one above uses the DTM
    // name.
    LogIfFailed(parameters->SetVersionInformation(CComBSTR(_DeviceTag.c_str()), vendor, version, _DtmDate),
                "CHartDeviceDtmBase::HandleGetChannelData raw_SetVersionInformation Failed");
    LogIfFailed(parameters->SetFDTChannel(label, channel, isProtected ? VARIANT_TRUE : VARIANT_FALSE, dataType,
                                          byteLength, channelType),
                "CHartDeviceDtmBase::HandleGetChannelData SetFdtChannel Failed");
    if (IsFdt121Frame()) {
        LogIfFailed(parameters->SetSemanticInformation(CComBSTR(kHartApplicationDomain), channel),
                    "CHartDeviceDtmBase::HandleGetChannelData raw_SetSemanticInformation Failed");
    }
    // The comparison is exact, so "Read" or a missing operation matches neither branch and the
    // document is returned without command data set here.
    if (operation == kReadOperation) {
        // Count and array come from the same list: three "response" entries pass 3 and a
        // three-element array.
        const std::list<std::wstring> responses = ChannelIniValues(reader, id, L"response");
        StringArray array(responses);
        LogIfFailed(parameters->SetReadCommand(commandNumber, static_cast<short>(responses.size()), array.Address()),
                    "CHartDeviceDtmBase::HandleGetChannelData raw_SetReadCommand Failed");
    } else if (operation == kWriteOperation) {
        const std::list<std::wstring> responses = ChannelIniValues(reader, id, L"response");
        const std::list<std::wstring> requests = ChannelIniValues(reader, id, L"request");
        // Both arrays are named locals so that they outlive the call and are freed at the end of
        // the block. The call takes requests before responses; as both pairs have the same types,
        // swapping them would still compile.
        StringArray responseArray(responses);
        StringArray requestArray(requests);
        LogIfFailed(
            parameters->SetWriteCommand(commandNumber, static_cast<short>(requests.size()), requestArray.Address(),
                                        static_cast<short>(responses.size()), responseArray.Address()),
            "CHartDeviceDtmBase::HandleGetChannelData raw_SetWriteCommand Failed");
    }
    CComQIPtr<IXmlBuilder> builder(object.p);
    if (!builder) {
        DTM_LOG_ERROR("CHartDeviceDtmBase::HandleGetChannelData pXmlBuilder NULL");
        return S_OK;
    }
    (void)builder->Build(document);
    DTM_LOG_DEBUG(DtmLib::BstrText(*document));
    return S_OK;
}

// Refusals are reported through the accepted flag with S_OK; only a null accepted pointer returns
// an error code. Of the fields read from the document, just the protection flag is stored.
HRESULT CHartDeviceDtmBase::HandleSetChannelData(BSTR, BSTR protocolId, BSTR channelId, BSTR document,
                                                 VARIANT_BOOL* accepted)
{
    DTM_SCOPE_TRACE("CHartDeviceDtmBase::HandleSetChannelData");
    if (accepted == nullptr) return E_POINTER;
    *accepted = VARIANT_FALSE;
    if (!IsFdtDeviceTypeSupported(DtmLib::BstrText(protocolId))) {
        DTM_LOG_ERROR(
            L"CHartDeviceDtmBase::HandleSetChannelData return false since DTM not support given protocol "
            L"id, = " +
            DtmLib::BstrText(protocolId));
        return S_OK;
    }
    CComPtr<IXmlObject> object;
    const HRESULT hr = ParseHartDocument(L"ChannelParameters", document, object);
    if (FAILED(hr)) {
        DTM_LOG_ERROR("HandleSetChannelData Parse failed" + std::to_string(hr));
        return S_OK;
    }
    // A successful parse guarantees an object, but not that it offers this interface, hence the
    // separate check.
    CComQIPtr<_ChannelParameters> parameters(object.p);
    if (!parameters) {
        DTM_LOG_ERROR("CHartDeviceDtmBase::HandleSetChannelData objChannel(ChannelParameters) is NULL");
        return S_OK;
    }
    CComBSTR tag;
    CComBSTR id;
    CComBSTR dataType;
    CComBSTR signalType;
    // This default never reaches the stored text when the document has no channel: the empty id
    // ends the method first, so a stored "true" is not overwritten with "false".
    VARIANT_BOOL isProtected = VARIANT_FALSE;
    short byteLength = 0;
    (void)parameters->GetFDTChannel(&tag, &id, &isProtected, &dataType, &byteLength, &signalType);
    // The document object hides its failures: a channel element always names its channel.
    if (id.Length() == 0) {
        DTM_LOG_ERROR("CHartDeviceDtmBase::HandleSetChannelData the document has no channel");
        return S_OK;
    }
    // The whole text is loaded, one key changed and everything written back, so the other
    // channels' settings survive. The key goes under the caller's channelId, not the id read from
    // the document. The final true argument makes SetValue replace the existing entry; keys such
    // as "response" may repeat, and a second "protected" must not appear beside the first.
    ChannelIni reader;
    LoadChannelIni(reader, _ChannelConfiguration);
    (void)reader.SetValue(DtmLib::BstrText(channelId).c_str(), L"protected",
                          isProtected == VARIANT_TRUE ? L"true" : L"false", nullptr, true);
    // Stored before acceptance is reported, so a caller told "accepted" finds the new flag in its
    // next HandleGetChannelData.
    _ChannelConfiguration = SaveChannelIni(reader);
    *accepted = VARIANT_TRUE;
    return S_OK;
}

}  // namespace HartLib
