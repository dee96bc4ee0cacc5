#pragma once
// DtmUIBase: the part of every screen and method page that ties the page's ActiveX controls to
// the DTM's data items. It has no window of its own: it works on the page window through
// _WndHandle.
//
// Binding (InitializePage, once, when the page window is initialised): every descendant window
// of the page is asked for the ActiveX control its site hosts; each control is indexed by the
// interfaces it answers to, given the business object, the container and the XML of its
// configuration element, and its items are entered in the lists the page reads once
// (_ReadItems), reads periodically (_SubscriptionItems) or subscribes as a group (_StaticItems).
//
// Reading: a refresh reads every item asynchronously under the request id
// "REFRESH::<GUID>::<screen>"; the response comes back through ReadCallbackFunc on the page's
// window thread and is shown control by control (value display, DtmUIBaseDisplay.cpp), with the
// screen's post-processors and the items' post-read actions (DtmUIBaseActions.cpp), gauges and
// charts. Writing (DtmUIBaseWrite.cpp): the values of the hot controls go out synchronously; the
// results clear or mark the controls, raise one audit-trail event and refresh related items.
//
// Closing: once _ClosingWindow is set no read starts, no completion is shown and no configured
// code of the page runs; the flag is never cleared again.
//
// Control indexes hold plain pointers: a control lives as long as the page window hosts it.
//
// User-interface thread only (the page's window thread). Completions arrive as posted window
// messages, so they may run nested inside any operation that waits while pumping messages.

#include "DtmLib/data/IReadWrite.h"
#include "DtmLib/data/ItemCollections.h"
#include "DtmLib/data/Items.h"
#include "DtmLib/page/PageOwner.h"
#include "DtmLib/worker/ReadWriteCallbackInterface.h"

#include "platform/automation/ComBstr.h"
#include "platform/automation/ComSupport.h"
#include "platform/automation/RecordInfo.h"
#include "platform/com/ComPtr.h"
#include "platform/fdt/FdtFrame.h"
#include "platform/gendtm/ChartInterfaces.h"
#include "platform/gendtm/ContainerControl.h"
#include "platform/gendtm/ControlInterfaces.h"
#include "platform/gendtm/GenericDtm.h"
#include "platform/mfc/CString.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace DtmLib {

class DataItemDefinition;
class DtmConfigurationHelper;
class FeatureDefinition;
class ScreenDefinition;

// Keys of the status-mode texts the page gives its data controls (translated: a control shows
// the text it is given).
inline constexpr wchar_t kNotLoadedText[] = L"Insecure Value";
inline constexpr wchar_t kDynamicValueText[] = L"DYNAMIC_VALUE";
inline constexpr wchar_t kReadErrorText[] = L"Read Error";
// The "includeIf" markers of the enumeration entries a control gets (SetEnumDefinition).
inline constexpr wchar_t kIncludeTrue[] = L"$__TRUE__$";
inline constexpr wchar_t kIncludeFalse[] = L"$__FALSE__$";
// The user level that may not change values.
inline constexpr wchar_t kPageObserverLevel[] = L"observer";
// Request tags of the asynchronous reads.
inline constexpr wchar_t kRefreshTag[] = L"REFRESH";
inline constexpr wchar_t kRefreshRelationTag[] = L"REFRESHRELATION";

// What a wave-form chart's init function fills; the page destroys the two arrays after use.
struct WaveFormInitValues {
    std::int32_t xLower = 0;
    std::int32_t xUpper = 0;
    SAFEARRAY* xValues = nullptr;
    SAFEARRAY* yValues = nullptr;
};

class DtmUIBase;

// Signatures of the configured functions a page calls (module name, a point, function name).
using FeatureConditionFunction = int (*)(IReadWrite* page, FeatureDefinition* feature);
using FormatterFunction = BSTR (*)(ItemValueResultCollection* lastValues, DataItemDefinition* item, VARIANT value,
                                   std::wstring format);
using ItemActionFunction = int (*)(IGenericDtm* genericDtm, DtmUIBase* page);
using PreWriteActionFunction = int (*)(IGenericDtm* genericDtm, DtmUIBase* page, ItemValueCollection* values);
using ScreenPreWriteActionFunction = int (*)(ItemValueCollection* values, IGenericDtm* genericDtm, DtmUIBase* page);
using PostProcessorFunction = int (*)(ItemValueResultCollection* results, DtmUIBase* page);
using EditFormatterFunction = std::wstring (*)(ItemValueResultCollection* lastValues);
using WaveFormInitFunction = int (*)(IGenericDtm* genericDtm, WaveFormInitValues* values,
                                     ItemValueResultCollection* results);

class DtmUIBase : public ReadWriteCallbackInterface, public IReadWrite {
public:
    using DataControlIndex = std::multimap<std::wstring, IDTMDataControl*>;
    using ControlIndex = std::multimap<std::wstring, IDtmControl*>;

    DtmUIBase();
    ~DtmUIBase() override;
    DtmUIBase(const DtmUIBase&) = delete;
    DtmUIBase& operator=(const DtmUIBase&) = delete;

    // ---- ReadWriteCallbackInterface (DtmUIBaseRead.cpp)
    void ReadCallbackFunc(ItemValueResultCollection& results, std::wstring& requestId, StatusCode status) override;
    void WriteCallbackFunc(ItemResultCollection& results, std::wstring requestId, StatusCode status) override;

    // ---- Virtual operations of the page
    virtual void StartSubscription() = 0;
    virtual void StopSubscription() = 0;
    // Hook for device pages that set up their own subscription; runs at binding when the
    // screen may subscribe.
    virtual void Subscribe();
    virtual BOOL RefreshPage() { return TRUE; }
    virtual void ProcessWriteResult(ItemResultCollection& results);
    virtual void ProcessReadResponse(ItemValueResultCollection& results);
    virtual void PreProcessReadResponse(ItemValueResultCollection&) {}
    virtual void PostProcessReadResponse(ItemValueResultCollection&) {}
    // Each collected hot value passes here before it is written; the hook may change it.
    virtual void OnHotValueCollected(VARIANT&, std::wstring) {}
    virtual void ShowWriteWarning(ItemResult result);
    virtual void RefreshDataAsync();
    virtual void AsyncReadItems(ItemCollection& items);
    virtual void AsyncReadItems(std::wstring tag, ItemCollection& items);
    virtual void CollectionHotItems(ItemValueCollection& values);
    virtual void ClearAllHot();
    virtual long WriteHotItems(ItemResultCollection& results);
    virtual long WriteItems(ItemValueCollection& values, ItemResultCollection& results);
    virtual void RefreshRelationItems(ItemCollection& written);
    virtual void FindDataControlList(const std::wstring& itemName, std::list<IDTMDataControl*>& controls);
    virtual void FindControlList(const std::wstring& controlName, std::list<IDtmControl*>& controls);
    virtual void EnableItem(const std::wstring& itemName);
    virtual void DisableItem(const std::wstring& itemName);
    virtual void ShowItem(const std::wstring& itemName);
    virtual void HideItem(const std::wstring& itemName);
    virtual int GetDtmControlValue(const std::wstring& itemName, _variant_t& value);
    virtual int SetDtmControlValue(const std::wstring& itemName, const _variant_t& value);
    virtual void RefreshContainerWindow();
    virtual void SetPageText(const std::wstring& text) { _PageText = text; }
    virtual void SetPageId(int id) { _PageId = id; }
    virtual void ProcessCustomReadResponse(std::wstring, ItemValueResultCollection&) {}
    virtual void InitializePage();
    virtual void SetClosingWindow() { _ClosingWindow = true; }

    // ---- IReadWrite
    StatusCode ReadItems(ItemCollection& items, ItemValueResultCollection& results) override;
    StatusCode ReadDataFromCache(ItemCollection& items, ItemValueResultCollection& results) override;
    long WriteDataToCache(ItemValueCollection values) override;
    using IReadWrite::ReadDataFromCache;
    using IReadWrite::ReadItem;
    using IReadWrite::WriteDataToCache;

    // ---- Set-up by the owner, before the page window exists (DtmUIBaseBinding.cpp)
    void SetGenericDtm(CComPtr<IGenericDtm> genericDtm);
    void SetDtmEvents(CComPtr<IDtmEvents> events);
    void SetScreenDefinition(ScreenDefinition* screen) { _ScreenDefinition = screen; }
    ScreenDefinition* GetScreenDefinition() const { return _ScreenDefinition; }
    void SetSubscriptionSettings(int intervalMs, BOOL canSubscribe, BOOL dynamicSubscription);
    void SetConfigurationHelper(DtmConfigurationHelper* helper) { _ConfigurationHelper = helper; }
    void SetDtmContainer(IDtmContainerControl* container) { _DtmContainer = container; }
    void SetDtmGui(IPageGui* gui) { _DtmGui = gui; }
    void SetDtmWindow(IPageWindow* window) { _DtmWindow = window; }
    void SetUserLevel(const std::wstring& level) { _UserLevel = level; }
    void CleanupUIBase();
    void InitializeTypenfo();

    // ---- Binding
    void InitializeScreen();
    static BOOL CALLBACK EnumDtmControls(HWND window, LPARAM page);
    void EnumControl(HWND window);
    void AddDtmControl(CComPtr<IDtmControl> control);
    void AddDtmDataControl(CComPtr<IDTMDataControl> control);
    void AddSubscriptionControl(CComPtr<IDtmDataSubscriptionControl> control);
    void SetDtmDataGaugeDefinition(CComPtr<IDtmDataSubscriptionControlRange> control, std::wstring name);
    void AddTrendControl(CComPtr<IDtmTrendControl> control, std::wstring name);
    void AddWaveFormControl(CComPtr<IDtmWaveFormControl> control, std::wstring name);
    void AddBarChartControl(CComPtr<IDtmBarChartControl> control, std::wstring name);
    static CComPtr<IDtmControl> GetDtmControlFromWindow(HWND window);
    void AddScreenSubscriptionItems();
    void AddStaticItemsToSubscribtion();
    void RemoveStaticItemsFromSubscribtion();

    // ---- Definitions, enumerations and value display (DtmUIBaseDisplay.cpp)
    void SetDataItemDefinition(CComPtr<IDTMDataControl>& control, DataItemDefinition* definition);
    void SetEnumDefinition(CComPtr<IDTMEnumeration> control, std::wstring itemName);
    _variant_t GetFormattedData(_variant_t value, DataItemDefinition* definition);
    BSTR FormatFloatValue(_variant_t value, std::wstring format);
    long SetControlValueAndStatus(CComPtr<IDTMDataControl>& control, ItemValueResult& result);
    long SetDeviceValue(ItemValueResult& result);
    // The controls bound to a result whose read failed show the read error and why (a control the
    // user is editing keeps its state, a write-only item none); the value they show stays. A gauge
    // subscribed to the item is told the same through its IDTMDataControl_SetMode, by name.
    void ShowReadFailure(const ItemValueResult& result);

    // ---- Reading (DtmUIBaseRead.cpp)
    StatusCode ReadItem(const std::wstring& name, ItemValueResult& result) override;
    void SetSubscriptionControlValue(ItemValueResult result);
    void SetDtmTrendControlValue(ItemValueResultCollection values);
    void SetDtmWaveFormTrendControlValue(ItemValueResultCollection values);
    BSTR GetItemDisplayText(ItemValueResultCollection values, std::wstring name);

    // ---- Writing (DtmUIBaseWrite.cpp)
    StatusCode WriteItem(const std::wstring& name, const _variant_t& value, ItemResult& result);
    void WriteHotItemsAndProcessResult();
    int ValidateAllEmptyData();
    int ValidateEmptyDataAndShowWarning(CComPtr<IDTMDataControl> control);
    // The business object's verdict on a hot value; a refused one is named to the user.
    bool HotValueIsValid(const std::wstring& itemName, const VARIANT& value);
    void ShowWarning(const std::wstring& message);
    // True when the control's change went into the audit document.
    bool ProcessWrittenControl(CComPtr<IDTMDataControl> control, std::wstring itemName, CComPtr<IDispatch> audit);
    // Of an item's controls, the one whose change is audited: the first hot one, else the first
    // entry (not read-only); null when only labels show the item.
    // The Write Error message: the first failure's cause and every item that was not written.
    std::wstring WriteFailureText(const std::list<ItemResult>& results);
    // "Not written: " and the items' labels.
    std::wstring NotWrittenText(const std::vector<std::wstring>& items);
    // The item's translated label; its name when it has none.
    std::wstring ItemLabelText(const std::wstring& name);
    static IDTMDataControl* AuditedControl(const std::list<IDTMDataControl*>& controls);
    // A value of the item as its entry shows it: an enumerated code with its label.
    std::wstring AuditText(const DataItemDefinition& definition, const std::wstring& value);
    void ReadRelationItems(ItemCollection& items);

    // ---- Configured actions and post-processors (DtmUIBaseActions.cpp)
    void ApplyPostEditAction(std::wstring itemName);
    void ApplyPostReadAction(std::wstring itemName);
    void ApplyPostWriteAction(std::wstring itemName);
    int ApplyPreWriteAction(std::wstring itemName, ItemValueCollection& values);
    void ApplyItemPreWriteActions(ItemValueCollection& values);
    void ApplyScreenPreWriteActions(ItemValueCollection& values);
    void ApplyEditFormat(DataItemDefinition* definition, CComPtr<IDTMDataControl> control);
    void ApplyPostProcessors(ItemValueResultCollection& results);

    // ---- Control services (DtmUIBaseControls.cpp)
    CComPtr<IDTMDataControl> GetDtmDataControlFromID(int id);
    CComPtr<IDtmControl> GetDtmControlFromID(int id);
    int SetDtmDataControlName(int id, const std::wstring& name);
    void EnableControls(std::list<IDTMDataControl*> controls, short enable);
    void EnableControls(std::list<IDtmControl*> controls, short enable);
    void EnableControls(std::wstring name, short enable);
    void ShowControls(std::list<IDtmControl*> controls, short visible);
    void ShowControls(std::list<IDTMDataControl*> controls, short visible);
    void ShowControls(std::wstring name, short visible);
    // The window that hosts the control on the page follows what the page asks of the control: a
    // control placed hidden (its site without WS_VISIBLE) appears when it is shown, and one that
    // is hidden leaves nothing drawn over what lies beneath it.
    void ShowHostWindow(IUnknown* control, short visible);
    HRESULT ClearHot(int id);
    void ValidatePageSanity();
    CString GetLocalizedString(const std::wstring& key);
    void SetAllEnumerations();
    static int IsInvalidValueText(std::wstring text);

    // ---- State read by the owner
    bool HasUnsavedChanges() const { return _UnsavedChanges; }
    // A choice of the page's own, beside its data controls, that Apply has not stored yet: it
    // counts as an unsaved change (ValidatePageSanity).
    virtual bool HoldsUnstoredChoice() const { return false; }
    // Whether the page shows the offline data set (the DTM offline, or a page made for the data
    // set), so that it reads again when the data set changes; not when the data mode cannot be had.
    virtual bool ShowsOfflineDataSet() const
    {
        bool online = true;
        return SUCCEEDED(GetOnlineDataMode(&online)) && !online;
    }
    // Whether the page's Apply writes its edits to the device, rather than keeping them in the
    // DTM's data set (the offline data set, the DTM's own parameters); the device when the data
    // mode cannot be had.
    virtual bool AppliesToDevice() const
    {
        bool online = true;
        return FAILED(GetOnlineDataMode(&online)) || online;
    }
    int IsWritten() const { return _Written; }
    bool IsClosingWindow() const { return _ClosingWindow; }
    // The GUI object that owns the page (null until the owner set it), for configured callbacks
    // that show a user message over it.
    IPageGui* GetDtmGui() const { return _DtmGui; }

    // ---- Test access
    const ItemCollection& ReadItemsForTesting() const { return _ReadItems; }
    const ItemCollection& SubscriptionItemsForTesting() const { return _SubscriptionItems; }
    const ItemCollection& StaticItemsForTesting() const { return _StaticItems; }
    const ItemCollection& ScreenSubscriptionItemsForTesting() const { return _ScreenSubscriptionItems; }
    const ItemValueResultCollection& ScreenSubscriptionValuesForTesting() const { return _ScreenSubscriptionValues; }
    const DataControlIndex& DataControlsForTesting() const { return _DataControls; }
    const ControlIndex& DtmControlsForTesting() const { return _DtmControls; }
    const std::multimap<std::wstring, IDtmDataSubscriptionControl*>& SubscriptionControlsForTesting() const
    {
        return _SubscriptionControls;
    }
    const std::multimap<std::wstring, IDtmTrendControl*>& TrendControlsForTesting() const { return _TrendControls; }
    const std::map<std::wstring, bool>& FeatureResultsForTesting() const { return _FeatureResults; }
    void SetWndHandleForTesting(HWND window) { _WndHandle = window; }

    // The DTM's data mode ("DATA_MODE", online true) into *online; a failure when it cannot be had.
    [[nodiscard]] HRESULT GetOnlineDataMode(bool* online) const;
    // A control made for the other data mode: online only while offline, offline only while online.
    static bool IsOutOfDataMode(LONG controlDataMode, bool online);

protected:
    // The condition of a "feature", bound in _AppPath and called with the page; a missing
    // feature or function is told apart so that each caller logs it with its own text.
    enum class FeatureAnswer { Met, NotMet, NoFeature, NoFunction };
    FeatureAnswer EvaluateFeature(const std::wstring& featureName);
    // The marker that stands for an enumeration entry's condition in the copy a control gets:
    // kIncludeFalse when the feature answers 0, else kIncludeTrue (a feature or function that is
    // missing is logged and keeps the entry). The answers are kept until the next read response.
    const wchar_t* IncludeMarker(const std::wstring& feature);
    // The page's post-edit/read/write actions of one child list (ApplyPost*Action).
    struct ActionTexts;
    void ApplyItemActions(const std::wstring& itemName, const ActionTexts& texts);
    // The text of a translated key, as a wide string.
    std::wstring Translate(const std::wstring& key);
    // A status text key translated; the key itself while the page has no business object.
    std::wstring StatusModeText(const wchar_t* key);
    // Redraws the page window with its children (invalidate, redraw at once).
    void RedrawPageNow();
    void SetGuiBusy(bool busy);

    std::map<std::wstring, bool> _FeatureResults;
    bool _EnumerationsSet = false;
    ItemValueResultCollection _LastValues;
    ItemCollection _ReadItems;
    ItemCollection _SubscriptionItems;
    ItemCollection _StaticItems;
    ItemCollection _ScreenSubscriptionItems;
    ItemValueResultCollection _ScreenSubscriptionValues;
    DataControlIndex _DataControls;
    ControlIndex _DtmControls;
    std::multimap<std::wstring, IDtmDataSubscriptionControl*> _SubscriptionControls;
    std::multimap<std::wstring, IDtmTrendControl*> _TrendControls;
    std::multimap<std::wstring, IDtmWaveFormControl*> _WaveFormControls;
    std::multimap<std::wstring, IDtmBarChartControl*> _BarChartControls;
    HWND _WndHandle = nullptr;
    CComPtr<IGenericDtm> _GenericDtmPtr;
    CComPtr<IDtmEvents> _DtmEventsPtr;
    int _SubscriptionInterval = 0;
    BOOL _CanSubscribe = FALSE;
    BOOL _DynamicSubscription = FALSE;
    ScreenDefinition* _ScreenDefinition = nullptr;
    bool _UnsavedChanges = false;
    IDtmContainerControl* _DtmContainer = nullptr;
    CComPtr<IRecordInfo> _DataItemRecordInfo;
    CComPtr<IRecordInfo> _DataItemValueResultRecordInfo;
    CComPtr<IRecordInfo> _DataItemValueRecordInfo;
    CComPtr<IRecordInfo> _DataItemResultRecordInfo;
    IPageGui* _DtmGui = nullptr;
    IPageWindow* _DtmWindow = nullptr;
    std::wstring _UserLevel;
    int _FeatureCallsSaved = 0;
    int _Written = 0;
    int _ProcessingReadResponse = 0;
    bool _ClosingWindow = false;
    CString _PageTitle;
    CComBSTR _AppPath;
    CComBSTR _AppDataPath;
    DtmConfigurationHelper* _ConfigurationHelper = nullptr;
    int _PageId = 0;
    std::wstring _PageText;
    UINT_PTR _SubscriptionTimerId = 0;
    BOOL _SubscriptionStopped = TRUE;
};

// The text of a status in hexadecimal ("0x80000000"), for log texts.
std::string HexStatus(std::uint32_t code);

}  // namespace DtmLib
