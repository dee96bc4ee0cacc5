#pragma once
// DtmConfigurationHelper: typed, cached look-up of the definitions of "DtmConfiguration.xml"
// by section and element name.
//
// A look-up asks the business object (IGenericDtm::GetElementXml) for the XML text of the one
// element, parses it into a fresh document, creates the definition class that the root's
// element registry names for the element's tag and keeps the parsed definition in the cache
// of its kind, so that each element is built once per helper. Definitions stay owned by the
// helper and valid until ClearCaches empties their cache or the helper is destroyed. Elements
// that are not found are asked for again on every call. The three list sections (upload,
// download, DTM item list) are read from the tree of the helper's own root.
//
// Owners: a user-interface object sets the business object and calls Initialize (the helper
// loads its own root from the data folder); the device DTM hands over its loaded root with
// SetConfiguration instead (a root shared by the instances: SharedConfiguration.h). Either
// calls ClearCaches when it closes for good: that lets go of the root, empties eleven of the caches and releases the business object. The destructor
// deletes whatever is still held.
//
// Threads: the look-ups may run on the user-interface thread and a worker thread at the same
// time. The caches, the root and the business object pointer are guarded by one lock, which is
// never held while the business object is called; when two threads build the same definition
// at once, the first one cached is kept and handed to both. Initialize, SetConfiguration and
// ClearCaches are the owner's, on its own thread, while nothing else uses the helper's
// definitions.

#include "DtmLib/config/ConfigurationElementDefinition.h"
#include "DtmLib/data/ItemCollections.h"

#include "platform/com/ComPtr.h"
#include "platform/xml/XmlDom.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct IGenericDtm;

namespace DtmLib {

class AlertDefinition;
class ChannelDefinition;
class ChannelModuleDefinition;
class DataItemDefinition;
class DeviceInformationDefinition;
class DeviceValidityItemDefinition;
class DtmBarChartDefinition;
class DtmConfiguration;
class DtmDataGaugeDefinition;
class DtmItemDefinition;
class DtmTrendDefinition;
class DtmWaveFormTrendDefinition;
class EnumerationDefinition;
class FeatureDefinition;
class ModuleDefinition;
class PrintDefinition;
class ScreenDefinition;
class UseCaseDefinition;
class ValidatorDefinition;
// One getter of the family (DtmConfigurationHelper.cpp).
struct ConfigurationHelperRow;

class DtmConfigurationHelper {
public:
    DtmConfigurationHelper();
    virtual ~DtmConfigurationHelper();

    DtmConfigurationHelper(const DtmConfigurationHelper&) = delete;
    DtmConfigurationHelper& operator=(const DtmConfigurationHelper&) = delete;

    // The business object: one reference held, the previous one released.
    void SetGenericDtm(IGenericDtm* genericDtm);
    CComPtr<IGenericDtm> GetGenericDtm() const;
    // Takes ownership of a loaded root (the previous one is let go).
    void SetConfiguration(DtmConfiguration* configuration);
    // Holds a loaded root, perhaps shared with other instances (the previous one is let go).
    void SetConfiguration(std::shared_ptr<DtmConfiguration> configuration);
    DtmConfiguration* GetConfiguration() const;

    // Creates the helper's own root, registers its element classes and loads
    // "DtmConfiguration.xml" from the business object's data folder; a failed load is logged
    // and leaves the root with what was loaded. Throws _com_error(E_POINTER) without a
    // business object.
    void Initialize();

    // The document element of the XML the business object gives for one element of a
    // section, resp. for a whole section; null when there is no business object or the text
    // does not load.
    CComPtr<IXMLDOMNode> GetSectionElementXmlNode(const std::wstring& elementName, const std::wstring& sectionName);
    CComPtr<IXMLDOMNode> GetSectionXmlNode(const std::wstring& sectionName);
    // "navigationSection" while the business object's "DATA_MODE" is online, else
    // "offlineNavigationSection"; null without a business object.
    CComPtr<IXMLDOMNode> GetNavigation();
    // A new definition of the class registered for the node's tag, parsed from the node; the
    // caller owns it. Null without a root, for an unregistered tag or a class that is no
    // configuration element.
    ConfigurationElementDefinition* Create(CComPtr<IXMLDOMNode> node);

    // Definitions by element name; null for an empty name (logged), an element that is not
    // found (logged, and recorded as a missing name: platform/runtime/MissingNames.h) or cannot
    // be built. Owned by the helper.
    DataItemDefinition* GetDataItemDefinition(const std::wstring& name);
    DtmDataGaugeDefinition* GetDtmDataGaugeDefinition(const std::wstring& name);
    EnumerationDefinition* GetEnumerationDefinition(const std::wstring& name);
    ScreenDefinition* GetScreenDefinition(const std::wstring& name);
    UseCaseDefinition* GetUseCaseDefinition(const std::wstring& name);
    ValidatorDefinition* GetValidatorDefinition(const std::wstring& name);
    FeatureDefinition* GetFeatureDefinition(const std::wstring& name);
    PrintDefinition* GetPrintDefinition(const std::wstring& name);
    ModuleDefinition* GetModuleDefinition(const std::wstring& name);
    DeviceInformationDefinition* GetDeviceInformationDefinition(const std::wstring& name);
    AlertDefinition* GetAlertDefinition(const std::wstring& name);
    ChannelModuleDefinition* GetChannelModuleDefinition(const std::wstring& name);
    ChannelDefinition* GetChannelDefinition(const std::wstring& name);
    DtmTrendDefinition* GetDtmTrendDefinition(const std::wstring& name);
    DtmWaveFormTrendDefinition* GetDtmWaveFormTrendDefinition(const std::wstring& name);
    DtmBarChartDefinition* GetDtmBarChartDefinition(const std::wstring& name);
    DeviceValidityItemDefinition* GetDeviceValidityItemDefinition(const std::wstring& name);
    // The same for a name that may or may not exist (a probe): a miss is not recorded.
    DataItemDefinition* FindDataItemDefinition(const std::wstring& name);
    // The item's definition as the loaded root holds it, on the thread the root serves; elsewhere,
    // or when the root has none, as FindDataItemDefinition finds it (a probe). The root's
    // definitions are made from the same nodes, by the same classes, as those
    // FindDataItemDefinition makes from their text: asking the root spares a text, a parse and a
    // definition of the helper's own per item, which a data set of a few hundred items paid in
    // every instance.
    const DataItemDefinition* FindLoadedDataItemDefinition(const std::wstring& name);
    // The "secret" flag of the item's definition as FindLoadedDataItemDefinition finds it; false
    // without one.
    bool IsDataItemSecret(const std::wstring& name);
    EnumerationDefinition* FindEnumerationDefinition(const std::wstring& name);

    // The use-case name the business object gives for the id; "" when the call fails.
    // Throws _com_error(E_POINTER) without a business object.
    std::wstring GetUseCaseNameByID(const std::wstring& id);

    // The children of the root's "uploadSection", "downloadSection", "dtmItemListSection" in
    // document order; null without the section or the root.
    ConfigurationElementList* GetUploadSection();
    ConfigurationElementList* GetDownloadSection();
    ConfigurationElementList* GetDtmItemListSection();
    // One item per child of "uploadSection", in document order; empty without it.
    ItemCollection GetUploadItems();
    // The first "dtmItem" whose "id", read as a decimal number, equals id (a missing or
    // non-numeric id counts as 0); null when none does. Not cached.
    DtmItemDefinition* GetDataItemDefinition(const int& id);

    // Deletes the root, empties the caches of data items, enumerations, screens, use cases,
    // validators, features, print groups, modules, device information, alerts and channel
    // modules, and releases the business object. The caches of gauges, channels, trends,
    // waveform trends, bar charts and device validity items keep their definitions.
    void ClearCaches();

private:
    using Cache = std::map<std::wstring, std::unique_ptr<ConfigurationElementDefinition>>;
    using Row = ConfigurationHelperRow;

    // The cached or newly built definition of the row's element, as T.
    template <class T>
    T* GetDefinition(const Row& row, Cache& cache, const std::wstring& name, bool required = true);
    ConfigurationElementDefinition* LookUp(const Row& row, Cache& cache, const std::wstring& name, bool required);
    ConfigurationElementDefinition* CreateLocked(IXMLDOMNode* node);
    ConfigurationElementList* GetSectionChildren(const wchar_t* sectionName);
    // A new document holding the text, or its document element; null when it does not load.
    static CComPtr<IXMLDOMNode> LoadDocumentElement(BSTR xml, const char* failureText);

    mutable std::mutex m_lock;
    CComPtr<IGenericDtm> _GenericDtmPtr;
    Cache m_dataItemCache;
    Cache m_dataGaugeCache;
    Cache m_enumerationCache;
    Cache m_screenCache;
    Cache m_useCaseCache;
    Cache m_validatorCache;
    Cache m_featureCache;
    Cache m_printCache;
    Cache m_moduleCache;
    Cache m_deviceInformationCache;
    Cache m_alertCache;
    Cache m_channelModuleCache;
    Cache m_channelCache;
    std::shared_ptr<DtmConfiguration> _DtmConfiguration;
    std::thread::id m_rootThread;  // the thread that handed the root over, which its nodes serve
    Cache m_trendCache;
    Cache m_waveFormTrendCache;
    Cache m_barChartCache;
    Cache m_deviceValidityItemCache;
};

}  // namespace DtmLib
