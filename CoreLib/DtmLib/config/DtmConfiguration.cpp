/*
 * Parses a configuration file into a DOM document, builds a tree of definition objects from it,
 * and answers look-ups on that tree by section and element name. RegisterElementClasses has to run
 * before LoadConfiguration, because the load takes the class of each new object from the registry
 * filled there. The node and use case look-ups all start from GetSection, and the two XML getters
 * turn the node they are given into text through GetNodeXml. A failed load leaves a readable
 * reason in m_loadError next to its HRESULT, while look-ups report only by HRESULT, null or an
 * empty string.
 */
#include "DtmLib/config/DtmConfiguration.h"

#include "DtmLib/config/AlertDefinitions.h"
#include "DtmLib/config/ChannelDefinitions.h"
#include "DtmLib/config/ChartDefinitions.h"
#include "DtmLib/config/DataFileFault.h"
#include "DtmLib/config/DataItemChildDefinitions.h"
#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/config/DeviceInformationDefinitions.h"
#include "DtmLib/config/DtmDataGaugeDefinition.h"
#include "DtmLib/config/EnumerationDefinitions.h"
#include "DtmLib/config/FunctionDefinitions.h"
#include "DtmLib/config/ItemListDefinitions.h"
#include "DtmLib/config/MenuDefinitions.h"
#include "DtmLib/config/ScreenDefinition.h"
#include "DtmLib/config/ScreenItemDefinitions.h"
#include "DtmLib/config/Section.h"
#include "DtmLib/config/UseCaseDefinitions.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "platform/automation/ComSupport.h"
#include "platform/com/HResult.h"
#include "platform/text/Utf8.h"

#include <new>
#include <utility>
#include <vector>

namespace DtmLib {

// Gives the class the runtime-class record that IsKindOf and creation by class need. Creation goes
// through the default constructor, so the root must keep one.
IMPLEMENT_DYNCREATE(DtmConfiguration, ConfigurationElementDefinition)

namespace {

// The first element named "configuration" anywhere in the document, or null.
CComPtr<IXMLDOMNode> FindConfigurationElement(IXMLDOMDocument2* document)
{
    CComPtr<IXMLDOMNodeList> found;
    // The search covers the whole document in document order, so the element may sit at any depth
    // and need not be the document element.
    wren::ThrowIfFailed(document->getElementsByTagName(CComBSTR(L"configuration"), &found));
    CComPtr<IXMLDOMNode> root;
    if (found) {
        long count = 0;
        wren::ThrowIfFailed(found->get_length(&count));
        // With no match root stays null, and LoadConfiguration then adds no sections but still
        // succeeds. With two matches item 0 is used and the other is ignored.
        if (count > 0) {
            wren::ThrowIfFailed(found->get_item(0, &root));
        }
    }
    return root;
}

}  // namespace

// The base class works with the plain pointer m_provider, while m_ownProvider holds the registry's
// lifetime. Both must name the same object, since RegisterElementClasses and the load reach the
// registry through m_provider.
DtmConfiguration::DtmConfiguration() : m_ownProvider(std::make_unique<ElementClassProvider>())
{
    m_provider = m_ownProvider.get();
}

// m_ownProvider is destroyed after this body but before the base class destructor runs. Clearing
// m_provider keeps the base from seeing a pointer to a registry that is already gone.
DtmConfiguration::~DtmConfiguration() { m_provider = nullptr; }

void DtmConfiguration::Initialize() {}

// Without this call no element name is known, so a load skips each element and still returns S_OK
// with nothing added. Many grouping names share Section, and uploadDataItem and downloadDataItem
// share one class, so an object's class does not always tell its element name.
void DtmConfiguration::RegisterElementClasses()
{
    // The element table of "DtmConfiguration.xml", in this order; a later entry for a name
    // replaces an earlier one ("moduleSection" stands twice with the same class).
    const std::pair<const wchar_t*, CRuntimeClass*> table[] = {
        {L"moduleSection", RUNTIME_CLASS(Section)},
        {L"alertSection", RUNTIME_CLASS(Section)},
        {L"alertGroup", RUNTIME_CLASS(AlertDefinition)},
        {L"alert", RUNTIME_CLASS(Alert)},
        {L"alertItems", RUNTIME_CLASS(Section)},
        {L"alertItem", RUNTIME_CLASS(ConfigurationElementDefinition)},
        {L"screenItems", RUNTIME_CLASS(ScreenItemsDefinition)},
        {L"screenItem", RUNTIME_CLASS(ScreenItemDefinition)},
        {L"dataItemSection", RUNTIME_CLASS(Section)},
        {L"dataItem", RUNTIME_CLASS(DataItemDefinition)},
        {L"enumerationSection", RUNTIME_CLASS(Section)},
        {L"enumeration", RUNTIME_CLASS(EnumerationDefinition)},
        {L"enum", RUNTIME_CLASS(EnumItem)},
        {L"validatorSection", RUNTIME_CLASS(Section)},
        {L"validatorModule", RUNTIME_CLASS(ValidatorDefinition)},
        {L"channelSection", RUNTIME_CLASS(Section)},
        {L"channel", RUNTIME_CLASS(ChannelDefinition)},
        {L"channelModuleSection", RUNTIME_CLASS(Section)},
        {L"channelModule", RUNTIME_CLASS(ChannelModuleDefinition)},
        {L"option", RUNTIME_CLASS(ChannelModuleOptionDefinition)},
        {L"channelElement", RUNTIME_CLASS(ChannelElementDefinition)},
        {L"featureSection", RUNTIME_CLASS(Section)},
        {L"feature", RUNTIME_CLASS(FeatureDefinition)},
        {L"offlineNavigationSection", RUNTIME_CLASS(Section)},
        {L"navigationSection", RUNTIME_CLASS(Section)},
        {L"menuGroup", RUNTIME_CLASS(MenuGroupDefinition)},
        {L"menuItem", RUNTIME_CLASS(MenuItem)},
        {L"moduleSection", RUNTIME_CLASS(Section)},
        {L"module", RUNTIME_CLASS(ModuleDefinition)},
        {L"printSection", RUNTIME_CLASS(Section)},
        {L"printGroup", RUNTIME_CLASS(PrintDefinition)},
        {L"printItem", RUNTIME_CLASS(PrintItemDefinition)},
        {L"blockSection", RUNTIME_CLASS(Section)},
        {L"blockGroup", RUNTIME_CLASS(BlockDefinition)},
        {L"blockItem", RUNTIME_CLASS(BlockItemDefinition)},
        {L"taskSection", RUNTIME_CLASS(Section)},
        {L"task", RUNTIME_CLASS(TaskDefinition)},
        {L"screenSection", RUNTIME_CLASS(Section)},
        {L"screen", RUNTIME_CLASS(ScreenDefinition)},
        {L"useCaseSection", RUNTIME_CLASS(Section)},
        {L"useCase", RUNTIME_CLASS(UseCaseDefinition)},
        {L"screenInfo", RUNTIME_CLASS(ScreenInfo)},
        {L"postReadActions", RUNTIME_CLASS(Section)},
        {L"postReadAction", RUNTIME_CLASS(PostReadActionElementDefinition)},
        {L"deviceValidityItemSection", RUNTIME_CLASS(Section)},
        {L"deviceValidityItems", RUNTIME_CLASS(DeviceValidityItemDefinition)},
        {L"deviceInformationSection", RUNTIME_CLASS(Section)},
        {L"deviceInformation", RUNTIME_CLASS(DeviceInformationDefinition)},
        {L"vendorInformationSection", RUNTIME_CLASS(Section)},
        {L"vendorInformation", RUNTIME_CLASS(VendorInformationDefinition)},
        {L"softwareRevisions", RUNTIME_CLASS(Section)},
        {L"softwareRevision", RUNTIME_CLASS(SoftwareRevisionDefinition)},
        {L"hardwareRevisions", RUNTIME_CLASS(Section)},
        {L"hardwareRevision", RUNTIME_CLASS(HardwareRevisionDefinition)},
        {L"fdtVersions", RUNTIME_CLASS(Section)},
        {L"fdtVersion", RUNTIME_CLASS(FdtVersionDefinition)},
        {L"uploadSection", RUNTIME_CLASS(Section)},
        {L"downloadSection", RUNTIME_CLASS(Section)},
        {L"uploadDataItem", RUNTIME_CLASS(UploadDownloadItemDefinition)},
        {L"downloadDataItem", RUNTIME_CLASS(UploadDownloadItemDefinition)},
        {L"dtmItemListSection", RUNTIME_CLASS(Section)},
        {L"dtmItem", RUNTIME_CLASS(DtmItemDefinition)},
        {L"refreshRelation", RUNTIME_CLASS(Section)},
        {L"refreshItem", RUNTIME_CLASS(RefreshItemDefinition)},
        {L"subscriptionItems", RUNTIME_CLASS(Section)},
        {L"subscriptionItem", RUNTIME_CLASS(SubscriptionItemDefinition)},
        {L"screenPostProcessors", RUNTIME_CLASS(Section)},
        {L"screenPostProcessor", RUNTIME_CLASS(ScreenPostprocessorDefinition)},
        {L"postEditActions", RUNTIME_CLASS(Section)},
        {L"postEditAction", RUNTIME_CLASS(PostEditActionElementDefinition)},
        {L"preWriteActions", RUNTIME_CLASS(Section)},
        {L"preWriteAction", RUNTIME_CLASS(PreWriteActionElementDefinition)},
        {L"postWriteActions", RUNTIME_CLASS(Section)},
        {L"postWriteAction", RUNTIME_CLASS(PostWriteActionElementDefinition)},
        {L"screenPreWriteActions", RUNTIME_CLASS(Section)},
        {L"screenPreWriteAction", RUNTIME_CLASS(ScreenPreWriteActionDefinition)},
        {L"validators", RUNTIME_CLASS(Section)},
        {L"validator", RUNTIME_CLASS(ValidatorElementDefinition)},
        {L"dtmDataGaugeSection", RUNTIME_CLASS(Section)},
        {L"dtmDataGauge", RUNTIME_CLASS(DtmDataGaugeDefinition)},
        {L"dtmTrendSection", RUNTIME_CLASS(Section)},
        {L"dtmWaveFormTrendSection", RUNTIME_CLASS(Section)},
        {L"dtmBarChartSection", RUNTIME_CLASS(Section)},
        {L"dtmTrend", RUNTIME_CLASS(DtmTrendDefinition)},
        {L"dtmWaveFormTrend", RUNTIME_CLASS(DtmWaveFormTrendDefinition)},
        {L"dtmBarChart", RUNTIME_CLASS(DtmBarChartDefinition)},
        {L"barOneSource", RUNTIME_CLASS(BarOneSourceDefinition)},
        {L"barTwoSource", RUNTIME_CLASS(BarTwoSourceDefinition)},
        {L"trendSource", RUNTIME_CLASS(TrendSourceDefinition)},
        {L"rangeSource", RUNTIME_CLASS(TrendRangeSourceDefinition)},
        {L"limitSource", RUNTIME_CLASS(TrendLimitSourceDefinition)},
        {L"alertSource", RUNTIME_CLASS(TrendAlertSourceDefinition)},
        {L"waveFormInitActions", RUNTIME_CLASS(TrendWaveFormInitActionsDefinition)},
    };
    // The table has 93 rows for 92 distinct names, since moduleSection is entered twice. The check
    // stops the build when a row is added or dropped without changing the number here.
    static_assert(std::size(table) == 93);
    for (const auto& [elementName, runtimeClass] : table) {
        m_provider->Register(elementName, runtimeClass);
    }
}

// Works in three stages: parse the file into a fresh document, build the sections under a staging
// object, then move them into this tree and keep the document. m_loadError is emptied first and
// filled on each failing exit, and the handlers at the end turn exceptions into an HRESULT.
HRESULT DtmConfiguration::LoadConfiguration(std::wstring path)
{
    DTM_SCOPE_TRACE("DtmConfiguration::LoadConfiguration");
    m_loadError.clear();
    try {
        // Set before the file is opened, so after a failed load GetFilePath names the file that
        // failed, while the document may still come from an earlier load.
        m_filePath = path;
        DTM_LOG_DEBUG("DtmConfiguration::LoadConfiguration ... Creating Document Instance");
        CComPtr<IXMLDOMDocument2> document;
        HRESULT hr = CreateXmlDocument(&document);
        // A success code without a document would lead to a call through null below, so it is
        // turned into E_FAIL.
        if (SUCCEEDED(hr) && !document) {
            hr = E_FAIL;
        }
        if (FAILED(hr)) {
            DTM_LOG_ERROR("DtmConfiguration::LoadConfiguration Faled to create com hr =  " + std::to_string(hr));
            m_loadError = L"no XML document can be created";
            return hr;
        }

        VARIANT_BOOL loaded = VARIANT_FALSE;
        hr = document->load(CComVariant(std::wstring_view(path)), &loaded);
        // MSXML can report a file it could not load with S_FALSE, which passes FAILED, so the
        // loaded flag has to be tested as well. The caller gets E_FAIL either way; the details go
        // to m_loadError and the log.
        if (FAILED(hr) || loaded != VARIANT_TRUE) {
            m_loadError = DescribeXmlFileFailure(path, document);
            DTM_LOG_ERROR(L"DtmConfiguration::LoadConfiguration Failed to Load Configuration " +
                          DataFileFault(path, m_loadError));
            return E_FAIL;
        }

        // The new sections are built aside and join the tree only when all of them were
        // built, so that a failure leaves the tree as it was.
        Section staging;
        staging.SetRuntimeClassProvider(m_provider);
        if (CComPtr<IXMLDOMNode> root = FindConfigurationElement(document)) {
            CComPtr<IXMLDOMNodeList> childNodes;
            wren::ThrowIfFailed(root->get_childNodes(&childNodes));
            long count = 0;
            if (childNodes) {
                wren::ThrowIfFailed(childNodes->get_length(&count));
            }
            for (long i = 0; i < count; ++i) {
                CComPtr<IXMLDOMNode> childNode;
                wren::ThrowIfFailed(childNodes->get_item(i, &childNode));
                CreateChild(&staging, childNode);
            }
        }

        std::vector<std::unique_ptr<ConfigurationElementDefinition>> sections;
        for (ConfigurationElementDefinition* section : *staging.GetChildren()) {
            sections.emplace_back(section);
        }
        // Empties the list while the objects live on in the vector; otherwise the staging section
        // would still refer to them when it goes out of scope.
        staging.GetChildren()->Clear();
        for (auto& section : sections) {
            // The unique_ptr lets go only after AddChild has returned, since until then the
            // section has no other owner.
            AddChild(section.get());
            static_cast<void>(section.release());
        }
        // Replaced last, so a load that fails earlier keeps the previous document. A file without
        // a configuration element also gets here and becomes the current document.
        m_document = document;
        return S_OK;
    } catch (const _com_error& error) {
        // The exception may carry a success code; passing that on would make a failed load look
        // like a good one.
        const HRESULT hr = FAILED(error.Error()) ? error.Error() : E_FAIL;
        DTM_LOG_ERROR("DtmConfiguration::LoadConfiguration Error Caught hr = " + std::to_string(hr));
        m_loadError = L"its content cannot be read (error " + wren::utf8::ToWide(HResultName(hr)) + L")";
        return hr;
    } catch (const std::bad_alloc&) {
        DTM_LOG_ERROR("DtmConfiguration::LoadConfiguration Error Caught hr = " + std::to_string(E_OUTOFMEMORY));
        m_loadError = L"it is too large to load (out of memory)";
        return E_OUTOFMEMORY;
    } catch (...) {
        DTM_LOG_ERROR("DtmConfiguration::LoadConfiguration Error Caught hr = " + std::to_string(E_FAIL));
        m_loadError = L"its content cannot be read";
        return E_FAIL;
    }
}

ConfigurationElementDefinition* DtmConfiguration::GetSection(const std::wstring& sectionName) const
{
    return GetChild(sectionName);
}

// A missing section and a section without a node both give E_FAIL, with the output already cleared
// to null. On success the caller receives a counted reference and has to release it.
HRESULT DtmConfiguration::GetSectionNode(const std::wstring& sectionName, IXMLDOMNode** node) const
{
    if (node == nullptr) {
        return E_POINTER;
    }
    *node = nullptr;
    const ConfigurationElementDefinition* section = GetSection(sectionName);
    if (section == nullptr) {
        return E_FAIL;
    }
    CComPtr<IXMLDOMNode> sectionNode = section->GetXmlNode();
    if (!sectionNode) {
        return E_FAIL;
    }
    *node = sectionNode.Detach();
    return S_OK;
}

// Finds the node with GetSectionNode, turns it into text with GetNodeXml and hands that over as a
// new BSTR, which the caller has to free. COM errors and exhausted memory are caught here and
// returned as codes.
HRESULT DtmConfiguration::GetSectionXml(BSTR sectionName, BSTR* xml) const
{
    if (xml == nullptr) {
        return E_POINTER;
    }
    *xml = nullptr;
    try {
        CComPtr<IXMLDOMNode> node;
        const HRESULT hr = GetSectionNode(wren::BstrToWString(sectionName), &node);
        if (FAILED(hr)) {
            return hr;
        }
        return wren::TextToBstr(GetNodeXml(node), xml);
    } catch (const _com_error& error) {
        return FAILED(error.Error()) ? error.Error() : E_FAIL;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// Goes down two levels, first to the section and then to the element in it, so an element of the
// same name in another section does not matter.
HRESULT DtmConfiguration::GetElementNode(const std::wstring& sectionName, const std::wstring& elementName,
                                         IXMLDOMNode** node) const
{
    if (node == nullptr) {
        return E_POINTER;
    }
    *node = nullptr;
    const ConfigurationElementDefinition* section = GetSection(sectionName);
    if (section == nullptr) {
        return E_FAIL;
    }
    const ConfigurationElementDefinition* element = section->GetChild(elementName);
    if (element == nullptr) {
        return E_FAIL;
    }
    CComPtr<IXMLDOMNode> elementNode = element->GetXmlNode();
    if (!elementNode) {
        return E_FAIL;
    }
    // QueryInterface adds a reference for the caller while elementNode releases its own on return,
    // so the counts balance. GetSectionNode reaches the same result with Detach.
    return elementNode->QueryInterface(node);
}

HRESULT DtmConfiguration::GetElementXml(BSTR sectionName, BSTR elementName, BSTR* xml) const
{
    if (xml == nullptr) {
        return E_POINTER;
    }
    *xml = nullptr;
    try {
        CComPtr<IXMLDOMNode> node;
        const HRESULT hr = GetElementNode(wren::BstrToWString(sectionName), wren::BstrToWString(elementName), &node);
        if (FAILED(hr)) {
            return hr;
        }
        return wren::TextToBstr(GetNodeXml(node), xml);
    } catch (const _com_error& error) {
        return FAILED(error.Error()) ? error.Error() : E_FAIL;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// Walks the use cases and compares ids, because GetChild finds elements by name only. An unknown
// id and a missing section both give an empty string, but only the missing section or list is
// logged.
std::wstring DtmConfiguration::GetUseCaseNameByID(const std::wstring& id) const
{
    DTM_SCOPE_TRACE(" DtmConfiguration::GetUseCaseNameById ");
    const ConfigurationElementDefinition* section = GetSection(L"useCaseSection");
    if (section == nullptr) {
        DTM_LOG_ERROR("DtmConfiguration::GetUseCaseNameByID useCaseSection null");
        return {};
    }
    const ConfigurationElementList* useCases = section->GetChildren();
    if (useCases == nullptr) {
        DTM_LOG_ERROR("DtmConfiguration::GetUseCaseNameByID configElementList null");
        return {};
    }
    for (const ConfigurationElementDefinition* useCase : *useCases) {
        if (useCase->GetId() == id) {
            return useCase->GetName();
        }
    }
    return {};
}

HRESULT DtmConfiguration::GetMenuItem(BSTR /*menuItemName*/) const
{
    DTM_SCOPE_TRACE(" DtmConfiguration::GetMenuItem ");
    return E_FAIL;
}

// Serves both XML getters. A failing get_xml is thrown and not returned, which is why those
// callers have handlers of their own.
std::wstring DtmConfiguration::GetNodeXml(IXMLDOMNode* node)
{
    if (node == nullptr) {
        return {};
    }
    CComBSTR xml;
    wren::ThrowIfFailed(node->get_xml(&xml));
    return wren::BstrToWString(xml);
}

}  // namespace DtmLib
