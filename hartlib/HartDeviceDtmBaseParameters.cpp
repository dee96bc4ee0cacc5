// CHartDeviceDtmBase: the DTM parameter document, built from the DTM's state, its channel
// configuration text and the offline values of the exported items, and taken back.
//
// An exported variable is named by the "id" of its "dtmItem"; a document handed back gives each
// variable to the item of that id, by name, whatever its position. A document of the test
// frame that an FDT 1.2 frame must not hand over is refused before anything is taken from it.
#include "hartlib/ChannelConfigurationText.h"
#include "hartlib/HartDeviceDtmBase.h"

#include "hartxml/HartXmlInterfaces.h"

#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/data/DataSource.h"
#include "DtmLib/data/ItemCollections.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/util.h"

#include "platform/automation/SafeArray.h"
#include "platform/fdt/FdtCategories.h"
#include "platform/xml/XmlDom.h"

#include <exception>
#include <map>
#include <string>
#include <vector>

namespace HartLib {

namespace {

constexpr wchar_t kChannelMode[] = L"processValue";
// HandleSetParameter searches the raw document text for this word, so a match anywhere in the text
// counts.
constexpr wchar_t kTestFrameDocument[] = L"probelarkParameter";
constexpr wchar_t kTransient[] = L"transient";
constexpr wchar_t kValidModified[] = L"validModified";
constexpr wchar_t kInvalidModified[] = L"invalidModified";
// The prefixes x and fdt are bound by the namespace string below. A prefix changed in only one of
// the two makes the query find nothing.
constexpr wchar_t kVariablesPath[] = L"x:FDT/x:DtmDevice/x:ExportedVariables/fdt:DtmVariables";
constexpr wchar_t kParameterNamespaces[] =
    L"xmlns:x='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'";

// Decides which AddDtmVariable call HandleGetParameter uses. None marks a type that is not
// exported.
enum class ValueForm { Number, String, Time, None };

// Maps an FDT type name to its form by exact, case-sensitive match: "packedAscii" gives String,
// while "ASCII" or an unlisted type gives None. The table is built on the first call and shared
// afterwards.
ValueForm FormOf(const std::wstring& fdtType)
{
    static const std::map<std::wstring, ValueForm> kForms = {
        {L"byte", ValueForm::Number},  {L"int", ValueForm::Number},         {L"float", ValueForm::Number},
        {L"ascii", ValueForm::String}, {L"packedAscii", ValueForm::String}, {L"time", ValueForm::Time},
        {L"date", ValueForm::Time},
    };
    const auto found = kForms.find(fdtType);
    return found != kForms.end() ? found->second : ValueForm::None;
}

// For values that a document must have: the error reaches the catch block of HandleSetParameter,
// which refuses the document. S_FALSE passes, as it is no failure code.
void ThrowIfFailed(HRESULT hr)
{
    if (FAILED(hr)) _com_issue_error(hr);
}

// For fields whose loss is tolerated: HandleGetParameter goes on and leaves the field out. Unlike
// ThrowIfFailed it also reports S_FALSE.
void LogIfFailed(HRESULT hr, const char* text)
{
    if (hr != S_OK) DTM_LOG_ERROR(std::string(text) + std::to_string(hr));
}

// The names of the exported variables of a parameter document, in document order, as the
// document object counts them (one entry per child node; "" for a node without a name).
std::vector<std::wstring> ExportedVariableNames(BSTR document)
{
    std::vector<std::wstring> names;
    CComPtr<IXMLDOMDocument2> dom;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // loadXML can return S_FALSE for text that is not well formed, which FAILED() lets through, so
    // the loaded flag is tested too.
    if (FAILED(CreateXmlDocument(&dom)) || FAILED(dom->loadXML(document, &loaded)) || loaded != VARIANT_TRUE) {
        return names;
    }
    (void)dom->setProperty(CComBSTR(L"SelectionNamespaces"), CComVariant(kParameterNamespaces));
    CComPtr<IXMLDOMNode> variables;
    CComPtr<IXMLDOMNodeList> children;
    long count = 0;
    // Compared with S_OK because a query without a match returns S_FALSE and a null node.
    if (dom->selectSingleNode(CComBSTR(kVariablesPath), &variables) != S_OK || !variables ||
        FAILED(variables->get_childNodes(&children)) || FAILED(children->get_length(&count))) {
        return names;
    }
    for (long k = 0; k < count; ++k) {
        CComPtr<IXMLDOMNode> variable;
        std::wstring name;
        if (SUCCEEDED(children->get_item(k, &variable)) && variable) {
            name = DtmLib::ConfigurationElementDefinition::GetNodeAttribute(variable, L"name");
        }
        // Added even when empty. Skipping a nameless node would shift all later names by one and
        // give their values to the wrong items.
        names.push_back(name);
    }
    return names;
}

}  // namespace

// Fills a template in this order: device data, one reference per channel section, one variable per
// exported item, and then builds the XML text. Where it returns S_FALSE before the build, the
// output is untouched, so a caller should test for S_OK and not just for success.
HRESULT CHartDeviceDtmBase::HandleGetParameter(BSTR, BSTR* parameters)
{
    DTM_SCOPE_TRACE("CHartDeviceDtmBase::HandleGetParameter");
    if (parameters == nullptr) return E_POINTER;
    // Chooses the template and also which fields are filled. The slave address, the
    // modified-in-device flag and the device type data are written only for an FDT 1.2.1 frame.
    const bool fdt121 = IsFdt121Frame();
    CComPtr<IXmlObject> object;
    if (FAILED(ParseHartTemplate(L"HartParameter",
                                 fdt121 ? L"DTMParameterInstance.xml" : L"DTMParameterInstance1_2.xml", object))) {
        DTM_LOG_ERROR("CHartDeviceDtmBase::HandleGetParameter failed to create pxmlObject");
        return S_FALSE;
    }
    CComQIPtr<_HartParameter> parameter(object.p);
    if (!parameter) {
        DTM_LOG_ERROR("CHartDeviceDtmBase::HandleGetParameter objParameter object is NULL");
        return S_FALSE;
    }
    try {
        if (fdt121) {
            LogIfFailed(parameter->put_SlaveAddress(_BusAddress),
                        "CHartDeviceDtmBase::HandleGetParameter objParameter PutSlaveAddress Failed hr = ");
        }
        LogIfFailed(parameter->put_DeviceTag(CComBSTR(_DeviceTag.c_str())),
                    "CHartDeviceDtmBase::HandleGetParameter objParameter PutDeviceTag Failed hr = ");
        LogIfFailed(parameter->put_StorageState(CComBSTR(_StorageState.c_str())),
                    "CHartDeviceDtmBase::HandleGetParameter objParameter PutStorageState Failed hr = ");
        LogIfFailed(parameter->put_DataSetState(CComBSTR(_DataState.c_str())),
                    "CHartDeviceDtmBase::HandleGetParameter objParameter PutDataSetState Failed hr = ");
        if (fdt121) {
            LogIfFailed(parameter->AddModifiedInDevice(_ModifiedInDevice),
                        "CHartDeviceDtmBase::HandleGetParameter raw_AddModifiedInDevice failed hr = ");
            LogIfFailed(parameter->AddDtmDevTypeIdandVersion(_DtmDeviceTypeId, _DtmDeviceTypeVersion),
                        "CHartDeviceDtmBase::HandleGetParameter raw_AddDtmDevTypeIdandVersion failed hr = ");
        }

        ChannelIni reader;
        LoadChannelIni(reader, _ChannelConfiguration);
        const CComBSTR busCategory(kFdtHartProtocolId);
        const CComBSTR channelMode(kChannelMode);
        for (const std::wstring& section : ChannelIniSections(reader)) {
            // CreateChannels names each section after its channel, apart from this one, which
            // lists modules and must not become a channel reference.
            if (section == kModulesSection) continue;
            const CComBSTR channel(section.c_str());
            LogIfFailed(fdt121 ? parameter->AddChannelReference(channel, busCategory, channelMode)
                               : parameter->AddChannelReference1_2(channel),
                        "CHartDeviceDtmBase::HandleGetParameter AddChannelReference failed hr = ");
        }

        if (DtmLib::ConfigurationElementList* items = _DtmConfigurationHelper.GetDtmItemListSection()) {
            for (DtmLib::ConfigurationElementDefinition* item : *items) {
                // The list item supplies the name and id; the data type comes from the definition
                // of the same name.
                DtmLib::DataItemDefinition* definition = _DtmConfigurationHelper.GetDataItemDefinition(item->GetName());
                if (definition == nullptr) {
                    DTM_LOG_ERROR(L"CHartDeviceDtmBase::HandleGetParameter no data item " + item->GetName());
                    continue;
                }
                const std::wstring fdtType = DtmLib::GetFdtDataType(definition->GetType());
                const ValueForm form = FormOf(fdtType);
                // Skipped before the offline store is read, and this also leaves only three forms
                // for the choice further down.
                if (form == ValueForm::None) continue;
                // Stays empty when there is no store, when the read is not a full success, or when
                // the value has no text form. The variable is still exported then, with an empty
                // value.
                std::wstring text;
                if (_OffLineDataStore) {
                    DtmLib::ItemCollection one;
                    one.Add(DtmLib::Item(item->GetName()));
                    DtmLib::ItemValueResultCollection results;
                    const DtmLib::StatusCode status = _OffLineDataStore->Read(one, results);
                    if (status.IsSuccess() && !results.empty()) {
                        try {
                            // Only one item was requested, so its result is the front one. The
                            // inner catch keeps one value that cannot be converted from ending the
                            // whole export.
                            text = results.GetList().front().GetStringValue();
                        } catch (const std::exception& error) {
                            DTM_LOG_ERROR(L"CHartDeviceDtmBase::HandleGetParameter no text for " + item->GetName());
                        }
                    }
                }
                // The variable is exported under the item's id while the store is read by its
                // name. HandleSetParameter reverses this: it matches the id and writes by the
                // name.
                const CComBSTR name(item->GetId().c_str());
                const CComBSTR type(fdtType.c_str());
                const CComBSTR value(text.c_str());
                // None was ruled out above, so the last branch is reached only for Time.
                const HRESULT hr =
                    form == ValueForm::Number   ? parameter->AddDtmVariableVariantNumberDataNode(name, type, value)
                    : form == ValueForm::String ? parameter->AddDtmVariableVariantStringDataNode(name, type, value)
                                                : parameter->AddDtmVariableVariantTimeDataNode(name, type, value);
                LogIfFailed(hr, "CHartDeviceDtmBase::HandleGetParameter AddDtmVariable failed hr = ");
            }
        }

        CComQIPtr<IXmlBuilder> builder(object.p);
        if (!builder) {
            DTM_LOG_ERROR(" XML Builder Null in CHartDeviceDtmBase::HandleGetParameter");
            return S_FALSE;
        }
        LogIfFailed(builder->Build(parameters), " XML Build failed in CHartDeviceDtmBase::HandleGetParameter hr = ");
        DTM_LOG_DEBUG(L"CHartDeviceDtmBase::HandleGetParameter XML data " + DtmLib::BstrText(*parameters));
        return S_OK;
    } catch (const _com_error& error) {
        DTM_LOG_ERROR(L"CHartDeviceDtmBase::HandleGetParameter catch block: hr = " + std::to_wstring(error.Error()) +
                      L", Description = " + DtmLib::BstrText(error.Description()));
        return S_FALSE;
    }
}

// Takes the bus address, the tag and the exported values from the document, writes the values to
// the offline store and asks for a save. A _com_error on the way marks the data set as invalid and
// refuses the document.
HRESULT CHartDeviceDtmBase::HandleSetParameter(BSTR, BSTR parameters, VARIANT_BOOL* accepted)
{
    DTM_SCOPE_TRACE("CHartDeviceDtmBase::HandleSetParameter");
    CComPtr<IXmlObject> object;
    if (FAILED(ParseHartDocument(L"HartParameter", parameters, object))) {
        DTM_LOG_ERROR("CHartDeviceDtmBase::HandleSetParameter Parse failed");
        return S_OK;
    }
    const std::wstring text = DtmLib::BstrText(parameters);
    DTM_LOG_DEBUG(L"CHartDeviceDtmBase::HandleSetParameter XML data " + text);
    const bool fdt121 = IsFdt121Frame();
    // Comes before any member is changed, so a refused test frame document leaves the address, tag
    // and states as they were.
    if (!fdt121 && text.find(kTestFrameDocument) != std::wstring::npos) {
        ReportErrorToFrame(L"Invalid xml file");
        return S_FALSE;
    }
    _DataState = kValidModified;
    try {
        CComQIPtr<_HartParameter> parameter(object.p);
        // Throws so that a missing interface takes the same path as a missing tag or address.
        if (!parameter) _com_issue_error(E_NOINTERFACE);
        // Only the FDT 1.2.1 document carries an address, as in HandleGetParameter; with other
        // frames _BusAddress keeps its value.
        if (fdt121) {
            short address = 0;
            ThrowIfFailed(parameter->get_SlaveAddress(&address));
            _BusAddress = address;
        }
        CComBSTR tag;
        ThrowIfFailed(parameter->get_DeviceTag(&tag));
        _DeviceTag = DtmLib::BstrText(tag);

        DtmLib::ItemValueCollection values;
        // The array belongs to this method once it is returned. It is destroyed after the loop,
        // and also before the throw for an element that cannot be read.
        SAFEARRAY* variables = nullptr;
        if (SUCCEEDED(parameter->GetExportedVariables(&variables)) && variables != nullptr) {
            // The array holds values without names. The names come from a second parse of the same
            // text and are paired with the values by position.
            const std::vector<std::wstring> names = ExportedVariableNames(parameters);
            LONG lower = 0;
            // With these starting bounds the loop does not run at all if the real bounds cannot be
            // read.
            LONG upper = -1;
            (void)SafeArrayGetLBound(variables, 1, &lower);
            (void)SafeArrayGetUBound(variables, 1, &upper);
            DtmLib::ConfigurationElementList* items = _DtmConfigurationHelper.GetDtmItemListSection();
            for (LONG k = lower; k <= upper; ++k) {
                // The array need not start at 0, but the names do. With a lower bound of 1,
                // element 3 belongs to names[2].
                const auto position = static_cast<std::size_t>(k - lower);
                // An element beyond the names gets an empty name, finds no item and is logged and
                // skipped instead of reading past the vector.
                const std::wstring name = position < names.size() ? names[position] : std::wstring();
                DtmLib::ConfigurationElementDefinition* target = nullptr;
                if (items != nullptr && !name.empty()) {
                    for (DtmLib::ConfigurationElementDefinition* item : *items) {
                        // The first item with this id wins. The position in the document plays no
                        // part, so reordered variables still reach their own items.
                        if (item->GetId() == name) {
                            target = item;
                            break;
                        }
                    }
                }
                if (target == nullptr) {
                    DTM_LOG_ERROR(L"CHartDeviceDtmBase::HandleSetParameter no item for the exported variable " + name);
                    continue;
                }
                // Declared inside the loop, so every element is read into an empty variant and its
                // content is freed at the end of the pass.
                CComVariant value;
                const HRESULT hr = SafeArrayGetElement(variables, &k, &value);
                if (FAILED(hr)) {
                    // The catch block cannot see this pointer, so the array has to be freed before
                    // the error is raised.
                    SafeArrayDestroy(variables);
                    _com_issue_error(hr);
                }
                values.Add(DtmLib::ItemValue(target->GetName(), value));
            }
            SafeArrayDestroy(variables);
        }
        // All values go to the store in one call, after the loop, so an element that cannot be
        // read stops the document before anything is written.
        if (!values.empty() && _OffLineDataStore) {
            DtmLib::ItemResultCollection results;
            if (!_OffLineDataStore->Write(values, results).IsSuccess()) {
                DTM_LOG_ERROR("CHartDeviceDtmBase::HandleSetParameter Exported Variable write failed");
            }
        } else if (values.empty()) {
            DTM_LOG_DEBUG("CHartDeviceDtmBase::HandleSetParameter Exported Variable count is zero");
        }

        // The states are set before SaveRequest, so they already describe the new data when the
        // save is asked for.
        _StorageState = kTransient;
        _DataState = kValidModified;
        if (accepted != nullptr) *accepted = VARIANT_TRUE;
        VARIANT_BOOL saved = VARIANT_FALSE;
        (void)SaveRequest(&saved);
        return S_OK;
    } catch (const _com_error& error) {
        // Replaces the validModified set at the start. The refusal is reported through this state,
        // the accepted flag and the message to the frame, while the return value stays S_OK; a
        // caller must look at the flag.
        _DataState = kInvalidModified;
        if (accepted != nullptr) *accepted = VARIANT_FALSE;
        DTM_LOG_ERROR(L"CHartDeviceDtmBase::HandleSetParameter catch block hr = " + std::to_wstring(error.Error()) +
                      L", Description = " + DtmLib::BstrText(error.Description()));
        ReportErrorToFrame(L"Invalid xml parameter");
        return S_OK;
    }
}

}  // namespace HartLib
