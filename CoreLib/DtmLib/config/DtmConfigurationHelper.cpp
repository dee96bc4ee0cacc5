/*
 * Looks up configuration definitions by name, builds them on first use and keeps them in one cache
 * per kind. A named getter passes its row and cache to LookUp, which fetches the element's XML
 * text from the business object, parses it and creates the object through the root's class
 * registry. Initialize needs SetGenericDtm before it, and supplies the root that holds this
 * registry and the upload, download and item lists. m_lock guards the root, the business object
 * pointer and the caches, but is not held during calls into the business object. Pointers from the
 * getters belong to a cache or the root and last no longer than their owner.
 */
#include "DtmLib/config/DtmConfigurationHelper.h"

#include "DtmLib/config/AlertDefinitions.h"
#include "DtmLib/config/ChannelDefinitions.h"
#include "DtmLib/config/ChartDefinitions.h"
#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/config/DeviceInformationDefinitions.h"
#include "DtmLib/config/DtmConfiguration.h"
#include "DtmLib/config/DtmDataGaugeDefinition.h"
#include "DtmLib/config/EnumerationDefinitions.h"
#include "DtmLib/config/FunctionDefinitions.h"
#include "DtmLib/config/ItemListDefinitions.h"
#include "DtmLib/config/ScreenDefinition.h"
#include "DtmLib/config/UseCaseDefinitions.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/automation/ComSupport.h"
#include "platform/gendtm/GenericDtm.h"
#include "platform/runtime/MissingNames.h"

#include <thread>
#include <utility>

namespace DtmLib {

namespace {

constexpr wchar_t kConfigurationFileName[] = L"DtmConfiguration.xml";
constexpr wchar_t kDataModeKey[] = L"DATA_MODE";

// A 16-bit VARIANT_TRUE in a flag or short value.
bool IsTrueFlag(const VARIANT& value)
{
    switch (value.vt) {
    case VT_BOOL: return value.boolVal == VARIANT_TRUE;
    // VARIANT_TRUE is -1 in 16 bits. The unsigned case reads the same bits through iVal, so 65535
    // counts as true, while 1 does not. Other types, such as a 32-bit -1 or a text, fall to the
    // default and count as false.
    case VT_I2:
    case VT_UI2: return value.iVal == VARIANT_TRUE;
    default: return false;
    }
}

}  // namespace

// One getter of the family: its trace, section, element class and log texts.
struct ConfigurationHelperRow {
    const char* traceName;
    // Used for the request to the business object and also, with its ending cut off, as the kind
    // under which MissingKind has a missing name recorded.
    const wchar_t* sectionName;
    // LookUp calls this to check the class of a freshly built element. Storing the function's
    // address leaves the row a plain constant that needs no code run at start-up.
    CRuntimeClass* (*elementClass)();
    const char* emptyNameMessage;
    // Wide, unlike the other texts, because the wide element name is appended to it.
    const wchar_t* notFoundMessage;  // the name follows
};

// The class given here has to be the one the getter passes to GetDefinition as T. LookUp checks
// against this class and GetDefinition casts to T without a further check.
#define DTM_HELPER_ROW(name, trace, section, cls, emptyText, notFoundText) \
    const ConfigurationHelperRow name = {trace, section, &cls::GetThisClass, emptyText, notFoundText};

namespace {

// clang-format off
DTM_HELPER_ROW(kDataItemRow, "DtmConfigurationHelper::GetDataItemDefinition", L"dataItemSection", DataItemDefinition,
    "DtmConfigurationHelper::GetDataItemDefinition itemName is empty",
    L"DtmConfigurationHelper::GetDataItemDefinition datanode is null for item =  ")
DTM_HELPER_ROW(kDataGaugeRow, "DtmConfigurationHelper::GetDtmDataGaugeDefinition", L"dtmDataGaugeSection", DtmDataGaugeDefinition,
    "DtmConfigurationHelper::GetDtmDataGaugeDefinition itemName is empty",
    L"DtmConfigurationHelper::GetDtmDataGaugeDefinition datanode is null for item =  ")
DTM_HELPER_ROW(kEnumerationRow, "DtmConfigurationHelper::GetEnumerationDefinition", L"enumerationSection", EnumerationDefinition,
    "DtmConfigurationHelper::GetEnumerationDefinition enumName is empty",
    L"DtmConfigurationHelper::GetEnumerationDefinition enumerationNode is null for item =  ")
DTM_HELPER_ROW(kScreenRow, "DtmConfigurationHelper::GetScreenDefinition", L"screenSection", ScreenDefinition,
    "DtmConfigurationHelper::GetScreenDefinition itemName is empty",
    L"DtmConfigurationHelper::GetScreenDefinition screenNode is null for item =  ")
DTM_HELPER_ROW(kUseCaseRow, "DtmConfigurationHelper::GetUseCaseDefinition", L"useCaseSection", UseCaseDefinition,
    "DtmConfigurationHelper::GetUseCaseDefinition itemName is empty",
    L"DtmConfigurationHelper::GetUseCaseDefinition enumerationNode is null for item =  ")
DTM_HELPER_ROW(kValidatorRow, "DtmConfigurationHelper::GetValidatorDefinition", L"validatorSection", ValidatorDefinition,
    "DtmConfigurationHelper::GetValidatorDefinition validatorName is empty",
    L"DtmConfigurationHelper::GetValidatorDefinition validatorNode is null for item =  ")
DTM_HELPER_ROW(kFeatureRow, "DtmConfigurationHelper::GetFeatureDefinition", L"featureSection", FeatureDefinition,
    "DtmConfigurationHelper::GetFeatureDefinition itemName is empty",
    L"DtmConfigurationHelper::GetFeatureDefinition featureNode is null for item =  ")
DTM_HELPER_ROW(kPrintRow, "DtmConfigurationHelper::GetPrintDefinition", L"printSection", PrintDefinition,
    "DtmConfiguration::GetPrintDefinition groupName is empty",
    L"DtmConfiguration::GetPrintDefinition printNode is null for item =  ")
DTM_HELPER_ROW(kModuleRow, "DtmConfigurationHelper::GetModuleDefinition", L"moduleSection", ModuleDefinition,
    "DtmConfigurationHelper::GetModuleDefinition itemName is empty",
    L"DtmConfigurationHelper::GetModuleDefinition xmlNode is null for item =  ")
DTM_HELPER_ROW(kDeviceInformationRow, "DtmConfigurationHelper::GetDeviceInformationDefinition", L"deviceInformationSection", DeviceInformationDefinition,
    "DtmConfigurationHelper::GetDeviceInformationDefinition itemName is empty",
    L"DtmConfigurationHelper::GetDeviceInformationDefinition xmlNode is null for item =  ")
DTM_HELPER_ROW(kAlertRow, "DtmConfigurationHelper::GetAlertDefinition", L"alertSection", AlertDefinition,
    "DtmConfigurationHelper::GetAlertDefinition itemName is empty",
    L"DtmConfigurationHelper::GetAlertDefinition xmlNode is null for item =  ")
DTM_HELPER_ROW(kChannelModuleRow, "DtmConfigurationHelper::GetChannelModuleDefinition", L"channelModuleSection", ChannelModuleDefinition,
    "DtmConfigurationHelper::GetChannelModuleDefinition itemName is empty",
    L"DtmConfigurationHelper::GetChannelModuleDefinition xmlNode is null for item =  ")
DTM_HELPER_ROW(kChannelRow, "DtmConfigurationHelper::GetChannelDefinition", L"channelSection", ChannelDefinition,
    "DtmConfigurationHelper::GetChannelDefinition itemName is empty",
    L"DtmConfigurationHelper::GetChannelDefinition xmlNode is null for item =  ")
DTM_HELPER_ROW(kTrendRow, "DtmConfigurationHelper::GetDtmTrendDefinition", L"dtmTrendSection", DtmTrendDefinition,
    "DtmConfigurationHelper::GetDtmTrendDefinition itemName is empty",
    L"DtmConfigurationHelper::GetDtmTrendDefinition datanode is null for item =  ")
DTM_HELPER_ROW(kWaveFormTrendRow, "DtmConfigurationHelper::GetDtmWaveFormTrendDefinition", L"dtmWaveFormTrendSection", DtmWaveFormTrendDefinition,
    "DtmConfigurationHelper::GetDtmWaveFormTrendDefinition itemName is empty",
    L"DtmConfigurationHelper::GetDtmWaveFormTrendDefinition datanode is null for item =  ")
DTM_HELPER_ROW(kBarChartRow, "DtmConfigurationHelper::GetDtmBarChartDefinition", L"dtmBarChartSection", DtmBarChartDefinition,
    "DtmConfigurationHelper::GetDtmBarChartDefinition itemName is empty",
    L"DtmConfigurationHelper::GetDtmBarChartDefinition datanode is null for item =  ")
DTM_HELPER_ROW(kDeviceValidityItemRow, "DtmConfigurationHelper::GetDeviceValidityDefinition", L"deviceValidityItemSection", DeviceValidityItemDefinition,
    "DtmConfigurationHelper::GetDeviceValidityDefinition itemName is empty",
    L"DtmConfigurationHelper::GetDeviceValidityDefinition datanode is null for item =  ")
// clang-format on

}  // namespace

#undef DTM_HELPER_ROW

namespace {

// The kind a missing element is recorded as: its section's name without "Section" ("dataItem").
std::wstring MissingKind(const ConfigurationHelperRow& row)
{
    std::wstring kind = row.sectionName;
    const std::wstring suffix = L"Section";
    // The size test comes first so that the subtraction cannot wrap round on a short name.
    // "dataItemSection" has 15 characters and the ending 7, so the compare starts at 8 and the
    // name is cut to the 8 characters of "dataItem". A name without the ending, or consisting of
    // nothing else, is returned whole.
    if (kind.size() > suffix.size() && kind.compare(kind.size() - suffix.size(), suffix.size(), suffix) == 0) {
        kind.resize(kind.size() - suffix.size());
    }
    return kind;
}

}  // namespace

DtmConfigurationHelper::DtmConfigurationHelper() = default;

DtmConfigurationHelper::~DtmConfigurationHelper()
{
    DTM_SCOPE_TRACE("DtmConfigurationHelper::~DtmConfigurationHelper");
}

void DtmConfigurationHelper::SetGenericDtm(IGenericDtm* genericDtm)
{
    // Declared before the guard and so destroyed after it: the old object's last Release, which
    // may run foreign code, happens with the lock already free.
    CComPtr<IGenericDtm> previous;
    const std::lock_guard<std::mutex> guard(m_lock);
    previous = std::exchange(_GenericDtmPtr, CComPtr<IGenericDtm>(genericDtm));
}

// Returns a counted copy, so the object survives the caller's use of it even when another thread
// calls SetGenericDtm or ClearCaches in the meantime.
CComPtr<IGenericDtm> DtmConfigurationHelper::GetGenericDtm() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return _GenericDtmPtr;
}

// Takes ownership of a raw root; the caller must not delete it afterwards.
void DtmConfigurationHelper::SetConfiguration(DtmConfiguration* configuration)
{
    // Wrapping the pointer that is already held would create a second, independent owner, and the
    // root would be deleted twice.
    if (configuration == GetConfiguration()) return;
    SetConfiguration(std::shared_ptr<DtmConfiguration>(configuration));
}

void DtmConfigurationHelper::SetConfiguration(std::shared_ptr<DtmConfiguration> configuration)
{
    // The previous root goes after the lock is released.
    std::shared_ptr<DtmConfiguration> previous;
    const std::lock_guard<std::mutex> guard(m_lock);
    if (configuration != _DtmConfiguration) {
        previous = std::exchange(_DtmConfiguration, std::move(configuration));
        // The tree has no locks of its own, so the thread that installs the root is remembered as
        // the one allowed to read it directly. FindLoadedDataItemDefinition compares against this.
        // Setting the same root again keeps the first thread.
        m_rootThread = std::this_thread::get_id();
    }
}

// The raw pointer does not share in the ownership, so it is good only while the helper, or another
// holder, keeps this root.
DtmConfiguration* DtmConfigurationHelper::GetConfiguration() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return _DtmConfiguration.get();
}

// Creates and installs a new root, then loads the configuration file from the folder the business
// object names. The calling thread becomes the root's thread through SetConfiguration.
void DtmConfigurationHelper::Initialize()
{
    DTM_SCOPE_TRACE("DtmConfigurationHelper::Initialize");
    auto configuration = std::make_unique<DtmConfiguration>();
    // Done before the root is installed, so that Create finds a filled registry as soon as it can
    // see the root.
    configuration->RegisterElementClasses();
    // The plain pointer is kept for the load below, because release empties the unique_ptr when
    // the helper takes over.
    DtmConfiguration* root = configuration.get();
    SetConfiguration(configuration.release());

    CComPtr<IGenericDtm> dtm = GetGenericDtm();
    if (!dtm) {
        // Throws a _com_error to the caller. By then the new root is already in place, with its
        // classes registered but without sections.
        _com_issue_error(E_POINTER);
    }
    CComBSTR folder;
    dtm->GetAppDataPath(&folder);
    // The file name is appended without a separator, so the folder has to end in one: "D:\App\"
    // gives "D:\App\DtmConfiguration.xml".
    const HRESULT hr = root->LoadConfiguration(wren::BstrToWString(folder) + kConfigurationFileName);
    // A failed load is logged and not reported to the caller. The root stays with its registry, so
    // named look-ups through the business object still work, while sections that were not loaded
    // come back as null.
    if (hr != S_OK) {
        DTM_LOG_ERROR(" DtmConfigurationHelper::Initialize DtmConfiguration Load failed: hResult =" +
                      std::to_string(static_cast<long>(hr)));
    }
}

// Parses a piece of XML text in a document of its own and returns its top element. The node is
// therefore a copy, and changing it does not touch the loaded configuration.
CComPtr<IXMLDOMNode> DtmConfigurationHelper::LoadDocumentElement(BSTR xml, const char* failureText)
{
    // Nothing found: no document is made for it (a file naming many unknown things asks often).
    if (SysStringLen(xml) == 0) return nullptr;
    CComPtr<IXMLDOMDocument2> document;
    const HRESULT hr = CreateXmlDocument(&document);
    if (FAILED(hr) || !document) {
        DTM_LOG_ERROR(failureText + std::to_string(static_cast<long>(hr)));
        return nullptr;
    }
    VARIANT_BOOL loaded = VARIANT_FALSE;
    CComBSTR text(xml != nullptr ? xml : L"");
    // Any code but S_OK counts as failure, since loadXML answers S_FALSE for text it cannot parse.
    // Such text gives null without a log line here, and LookUp then treats the element as not
    // found.
    if (document->loadXML(text, &loaded) != S_OK || loaded != VARIANT_TRUE) {
        return nullptr;
    }
    CComPtr<IXMLDOMElement> element;
    if (document->get_documentElement(&element) != S_OK || !element) {
        return nullptr;
    }
    // IXMLDOMElement derives from IXMLDOMNode, so a plain upcast is enough. The new pointer takes
    // its own reference before element gives up the first.
    return CComPtr<IXMLDOMNode>(static_cast<IXMLDOMNode*>(element.p));
}

CComPtr<IXMLDOMNode> DtmConfigurationHelper::GetSectionElementXmlNode(const std::wstring& elementName,
                                                                      const std::wstring& sectionName)
{
    DTM_SCOPE_TRACE("DtmConfigurationHelper::GetSectionElementXmlNode");
    CComPtr<IGenericDtm> dtm = GetGenericDtm();
    if (!dtm) {
        DTM_LOG_ERROR(L"DtmConfigurationHelper::GetSectionElementXmlNode _GenericDtmPtr is NULL sectionName = " +
                      sectionName);
        return nullptr;
    }
    CComBSTR xml;
    // The result code is not examined: xml starts out empty, and an empty text is answered with
    // null by LoadDocumentElement.
    dtm->GetElementXml(CComBSTR(sectionName), CComBSTR(elementName), &xml);
    return LoadDocumentElement(xml, "DtmConfigurationHelper::GetSectionElementXmlNode Faled to get XML text hr =  ");
}

CComPtr<IXMLDOMNode> DtmConfigurationHelper::GetSectionXmlNode(const std::wstring& sectionName)
{
    DTM_SCOPE_TRACE("DtmConfigurationHelper::GetSectionXmlNode");
    CComPtr<IGenericDtm> dtm = GetGenericDtm();
    if (!dtm) {
        return nullptr;
    }
    CComBSTR xml;
    dtm->GetSectionXml(CComBSTR(sectionName), &xml);
    return LoadDocumentElement(xml, "DtmConfigurationHelper::GetSectionXmlNode Failed to get XML text hr =  ");
}

// Picks the online section only when the business object returns S_OK, reports the key as found
// and holds a 16-bit true value. A failed query, a missing key or another value type leads to the
// offline section.
CComPtr<IXMLDOMNode> DtmConfigurationHelper::GetNavigation()
{
    DTM_SCOPE_TRACE("DtmConfigurationHelper::GetNavigation");
    CComPtr<IGenericDtm> dtm = GetGenericDtm();
    if (!dtm) {
        return nullptr;
    }
    CComVariant value;
    VARIANT_BOOL found = VARIANT_FALSE;
    const HRESULT hr = dtm->GetApplicationData(CComBSTR(kDataModeKey), &value, &found);
    if (hr == S_OK && found == VARIANT_TRUE && IsTrueFlag(value)) {
        DTM_LOG_DEBUG("DtmConfigurationHelper::GetNavigation PARAM_DATA_MODE true ... Getting online navigation");
        return GetSectionXmlNode(L"navigationSection");
    }
    DTM_LOG_DEBUG(
        "DtmConfigurationHelper::GetNavigation PARAM_DATA_MODE false \t\t\t\t\t\t  ... Getting offline navigation");
    return GetSectionXmlNode(L"offlineNavigationSection");
}

// Builds a definition from a node without putting it in a cache, so the caller owns the result and
// has to delete it. The lock stays held while the node is parsed, and as it is not recursive,
// parsing must not call back into a method that takes it.
ConfigurationElementDefinition* DtmConfigurationHelper::Create(CComPtr<IXMLDOMNode> node)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return CreateLocked(node);
}

// The caller must hold m_lock, because the root is read here. The result is null without a root,
// for a null node, for an element name that yields no definition, and when parsing throws.
ConfigurationElementDefinition* DtmConfigurationHelper::CreateLocked(IXMLDOMNode* node)
{
    ElementClassProvider* provider = _DtmConfiguration ? _DtmConfiguration->GetRuntimeClassProvider() : nullptr;
    if (provider == nullptr) {
        DTM_LOG_ERROR("DtmConfigurationHelper::Create GetRuntimeClassProvider Failed");
        return nullptr;
    }
    if (node == nullptr) {
        return nullptr;
    }
    // Two handlers are needed because _com_error does not derive from std::exception. The
    // unique_ptr deletes a half-parsed definition when either is thrown.
    try {
        std::unique_ptr<ConfigurationElementDefinition> definition(
            CreateElementDefinition(provider, ConfigurationElementDefinition::GetNodeName(node)));
        if (!definition) {
            return nullptr;
        }
        definition->ParseXML(node);
        return definition.release();
    } catch (const _com_error& error) {
        DTM_LOG_ERROR("DtmConfigurationHelper::Create ParseXML failed hr = " +
                      std::to_string(static_cast<long>(error.Error())));
    } catch (const std::exception& error) {
        DTM_LOG_ERROR(std::string("DtmConfigurationHelper::Create ParseXML failed ") + error.what());
    }
    return nullptr;
}

// Tries the cache, fetches the XML unlocked, then tries the cache again before building and
// storing. Failures are not cached, so a name that was missing is asked for again next time. The
// returned object belongs to the cache.
ConfigurationElementDefinition* DtmConfigurationHelper::LookUp(const Row& row, Cache& cache, const std::wstring& name,
                                                               bool required)
{
    DTM_SCOPE_TRACE(row.traceName);
    if (name.empty()) {
        DTM_LOG_ERROR(row.emptyNameMessage);
        return nullptr;
    }
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        const auto found = cache.find(name);
        if (found != cache.end()) {
            return found->second.get();
        }
    }
    // The business object is called without the lock held: it may call back into this thread.
    CComPtr<IXMLDOMNode> node = GetSectionElementXmlNode(name, row.sectionName);
    if (!node) {
        // Optional look-ups treat a missing name as a normal answer, so only required ones log it
        // and record it, for example as kind "dataItem".
        if (required) {
            DTM_LOG_ERROR(row.notFoundMessage + name);
            wren::RecordMissingName(MissingKind(row), name);
        }
        return nullptr;
    }
    const std::lock_guard<std::mutex> guard(m_lock);
    // The lock was free during the fetch, so two threads may both have missed the cache. The first
    // stored object wins, which keeps pointers already handed out valid and gives callers the same
    // object.
    const auto found = cache.find(name);
    if (found != cache.end()) {
        return found->second.get();  // another thread built it meanwhile
    }
    std::unique_ptr<ConfigurationElementDefinition> definition(CreateLocked(node));
    if (!definition) {
        return nullptr;
    }
    // The class was chosen by the element's tag, not by the section asked for, so it may differ
    // from what the getter promises. This check is what makes the cast in GetDefinition valid.
    if (!definition->IsKindOf(row.elementClass())) {
        DTM_LOG_ERROR(L"DtmConfigurationHelper::LookUp element is of another kind for item = " + name);
        return nullptr;
    }
    // Taken before the move, which leaves definition empty. The object itself does not move, so
    // the pointer still holds once the cache owns it.
    ConfigurationElementDefinition* result = definition.get();
    cache.emplace(name, std::move(definition));
    return result;
}

template <class T>
T* DtmConfigurationHelper::GetDefinition(const Row& row, Cache& cache, const std::wstring& name, bool required)
{
    return static_cast<T*>(LookUp(row, cache, name, required));
}

DataItemDefinition* DtmConfigurationHelper::FindDataItemDefinition(const std::wstring& name)
{
    // With false for required, an absent item gives null without a log line or a missing-name
    // record. The cache is the one GetDataItemDefinition uses, so both return the same object for
    // a name.
    return GetDefinition<DataItemDefinition>(kDataItemRow, m_dataItemCache, name, false);
}

EnumerationDefinition* DtmConfigurationHelper::FindEnumerationDefinition(const std::wstring& name)
{
    return GetDefinition<EnumerationDefinition>(kEnumerationRow, m_enumerationCache, name, false);
}

// On the root's own thread the loaded tree is searched first, which avoids fetching and parsing
// XML again. Other threads, and names the tree does not hold, go through the cache. One name can
// thus lead to two different objects, one owned by the root and one by the cache.
const DataItemDefinition* DtmConfigurationHelper::FindLoadedDataItemDefinition(const std::wstring& name)
{
    // This share keeps the root alive during the search after the lock is released.
    std::shared_ptr<const DtmConfiguration> root;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        if (m_rootThread == std::this_thread::get_id()) root = _DtmConfiguration;
    }
    if (root) {
        if (const ConfigurationElementDefinition* section = root->GetSection(kDataItemRow.sectionName)) {
            // A missing child and a child of another class both give null here and fall through to
            // the cached look-up.
            if (const auto* item = dynamic_cast<const DataItemDefinition*>(section->GetChild(name))) {
                return item;
            }
        }
    }
    return FindDataItemDefinition(name);
}

// A name without a definition counts as not secret, so false does not prove that the item exists.
bool DtmConfigurationHelper::IsDataItemSecret(const std::wstring& name)
{
    const DataItemDefinition* definition = FindLoadedDataItemDefinition(name);
    return definition != nullptr && definition->IsSecret();
}

DataItemDefinition* DtmConfigurationHelper::GetDataItemDefinition(const std::wstring& name)
{
    return GetDefinition<DataItemDefinition>(kDataItemRow, m_dataItemCache, name);
}

DtmDataGaugeDefinition* DtmConfigurationHelper::GetDtmDataGaugeDefinition(const std::wstring& name)
{
    return GetDefinition<DtmDataGaugeDefinition>(kDataGaugeRow, m_dataGaugeCache, name);
}

// Unlike FindEnumerationDefinition this leaves required at its declared default; both work on the
// same row and cache.
EnumerationDefinition* DtmConfigurationHelper::GetEnumerationDefinition(const std::wstring& name)
{
    return GetDefinition<EnumerationDefinition>(kEnumerationRow, m_enumerationCache, name);
}

ScreenDefinition* DtmConfigurationHelper::GetScreenDefinition(const std::wstring& name)
{
    return GetDefinition<ScreenDefinition>(kScreenRow, m_screenCache, name);
}

UseCaseDefinition* DtmConfigurationHelper::GetUseCaseDefinition(const std::wstring& name)
{
    return GetDefinition<UseCaseDefinition>(kUseCaseRow, m_useCaseCache, name);
}

ValidatorDefinition* DtmConfigurationHelper::GetValidatorDefinition(const std::wstring& name)
{
    return GetDefinition<ValidatorDefinition>(kValidatorRow, m_validatorCache, name);
}

FeatureDefinition* DtmConfigurationHelper::GetFeatureDefinition(const std::wstring& name)
{
    return GetDefinition<FeatureDefinition>(kFeatureRow, m_featureCache, name);
}

PrintDefinition* DtmConfigurationHelper::GetPrintDefinition(const std::wstring& name)
{
    return GetDefinition<PrintDefinition>(kPrintRow, m_printCache, name);
}

ModuleDefinition* DtmConfigurationHelper::GetModuleDefinition(const std::wstring& name)
{
    return GetDefinition<ModuleDefinition>(kModuleRow, m_moduleCache, name);
}

DeviceInformationDefinition* DtmConfigurationHelper::GetDeviceInformationDefinition(const std::wstring& name)
{
    return GetDefinition<DeviceInformationDefinition>(kDeviceInformationRow, m_deviceInformationCache, name);
}

AlertDefinition* DtmConfigurationHelper::GetAlertDefinition(const std::wstring& name)
{
    return GetDefinition<AlertDefinition>(kAlertRow, m_alertCache, name);
}

ChannelModuleDefinition* DtmConfigurationHelper::GetChannelModuleDefinition(const std::wstring& name)
{
    return GetDefinition<ChannelModuleDefinition>(kChannelModuleRow, m_channelModuleCache, name);
}

ChannelDefinition* DtmConfigurationHelper::GetChannelDefinition(const std::wstring& name)
{
    return GetDefinition<ChannelDefinition>(kChannelRow, m_channelCache, name);
}

DtmTrendDefinition* DtmConfigurationHelper::GetDtmTrendDefinition(const std::wstring& name)
{
    return GetDefinition<DtmTrendDefinition>(kTrendRow, m_trendCache, name);
}

// Trends, wave form trends and bar charts each have their own section and cache, so one name may
// stand in several of them without one hiding the other.
DtmWaveFormTrendDefinition* DtmConfigurationHelper::GetDtmWaveFormTrendDefinition(const std::wstring& name)
{
    return GetDefinition<DtmWaveFormTrendDefinition>(kWaveFormTrendRow, m_waveFormTrendCache, name);
}

DtmBarChartDefinition* DtmConfigurationHelper::GetDtmBarChartDefinition(const std::wstring& name)
{
    return GetDefinition<DtmBarChartDefinition>(kBarChartRow, m_barChartCache, name);
}

DeviceValidityItemDefinition* DtmConfigurationHelper::GetDeviceValidityItemDefinition(const std::wstring& name)
{
    return GetDefinition<DeviceValidityItemDefinition>(kDeviceValidityItemRow, m_deviceValidityItemCache, name);
}

// Asks the business object, not the helper's own root. A missing business object throws here,
// whereas the XML look-ups answer it with null; a failed call gives an empty string.
std::wstring DtmConfigurationHelper::GetUseCaseNameByID(const std::wstring& id)
{
    CComPtr<IGenericDtm> dtm = GetGenericDtm();
    if (!dtm) {
        _com_issue_error(E_POINTER);
    }
    CComBSTR name;
    if (FAILED(dtm->GetUseCaseNameByID(CComBSTR(id), &name))) {
        return std::wstring();
    }
    return wren::BstrToWString(name);
}

// The lock covers finding the list but not the caller's walk through it. The list belongs to the
// section, so the root has to stay in place while it is read. Null means that there is no root or
// no such section.
ConfigurationElementList* DtmConfigurationHelper::GetSectionChildren(const wchar_t* sectionName)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    if (!_DtmConfiguration) {
        return nullptr;
    }
    const ConfigurationElementDefinition* section = _DtmConfiguration->GetSection(sectionName);
    return section != nullptr ? section->GetChildren() : nullptr;
}

ConfigurationElementList* DtmConfigurationHelper::GetUploadSection() { return GetSectionChildren(L"uploadSection"); }

ConfigurationElementList* DtmConfigurationHelper::GetDownloadSection()
{
    return GetSectionChildren(L"downloadSection");
}

ConfigurationElementList* DtmConfigurationHelper::GetDtmItemListSection()
{
    return GetSectionChildren(L"dtmItemListSection");
}

// Copies the names out in list order, so the result stays usable after the root is gone. A missing
// section gives an empty collection.
ItemCollection DtmConfigurationHelper::GetUploadItems()
{
    ItemCollection items;
    if (const ConfigurationElementList* children = GetUploadSection()) {
        for (const ConfigurationElementDefinition* child : *children) {
            if (child != nullptr) {
                items.Add(Item(child->GetName()));
            }
        }
    }
    return items;
}

// Searches the item list by number, unlike the overload that takes a name and reads another
// section. The id attribute is parsed for each child, and the first match ends the search whatever
// the cast gives.
DtmItemDefinition* DtmConfigurationHelper::GetDataItemDefinition(const int& id)
{
    DTM_SCOPE_TRACE("DtmConfigurationHelper::GetDataItemDefinition");
    const ConfigurationElementList* children = GetDtmItemListSection();
    if (children == nullptr) {
        return nullptr;
    }
    for (ConfigurationElementDefinition* child : *children) {
        if (child != nullptr && ParseDecimalInt(child->GetAttribute(L"id")) == id) {
            return DefinitionCast<DtmItemDefinition>(child);
        }
    }
    return nullptr;
}

// Moves the root, the business object and the listed caches into locals under the lock and
// destroys them after it. Pointers handed out from these are invalid afterwards, and new
// definitions need SetGenericDtm and Initialize again.
void DtmConfigurationHelper::ClearCaches()
{
    std::shared_ptr<DtmConfiguration> root;
    CComPtr<IGenericDtm> dtm;
    // One slot for each entry of the caches list below. The loop runs by the length of that list,
    // so a cache added there needs a slot here too.
    Cache cleared[11];
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        root = std::move(_DtmConfiguration);
        Cache* caches[] = {&m_dataItemCache,          &m_enumerationCache, &m_screenCache,       &m_useCaseCache,
                           &m_validatorCache,         &m_featureCache,     &m_printCache,        &m_moduleCache,
                           &m_deviceInformationCache, &m_alertCache,       &m_channelModuleCache};
        for (std::size_t i = 0; i < std::size(caches); ++i) {
            // Swapping only exchanges the contents, so no definition is deleted while the lock is
            // held.
            cleared[i].swap(*caches[i]);
        }
        dtm = std::move(_GenericDtmPtr);
    }
    // Deleted (and released) outside the lock, in the order root, caches, business object.
    root.reset();
    for (Cache& cache : cleared) {
        cache.clear();
    }
    dtm.Release();
}

}  // namespace DtmLib
