#pragma once
// DtmMethodWizard: the runtime container in which a device method runs: a property sheet in wizard
// mode whose pages are method pages (DtmMethodPage), shown one at a time inside the method's GUI
// object. Initialize either calls the use case's configured module function or builds one page for
// every screen info of the use case (made by the module's page factory, gated by its includeIf
// feature). The wizard keeps what the pages of one method share: the method values, the abort
// methods that run when the method is cancelled or completed, and the cancelled flag; it asks the
// user what to do when the device connection is lost. The pages carry their own buttons; the
// sheet's wizard buttons are removed.
//
// Owns every page it added and deletes them in its destructor. The device's wizards derive from it
// and override the page flow (GetNextPageAction, GetTargetPageName, GetTargetPageId).
//
// User-interface thread only.

#include "DtmLib/data/ItemCollections.h"
#include "DtmLib/data/Items.h"
#include "DtmLib/gui/DtmWindow.h"
#include "DtmLib/page/PageOwner.h"

#include "platform/mfc/Afxwin.h"

#include <list>
#include <map>
#include <string>

namespace DtmLib {

class ConfigurationElementDefinition;
class DtmMethodPage;
class DtmMethodWizard;
class ScreenDefinition;
class ScreenInfo;
template <class Key, class Value>
class RandomAccessList;

// The screen of the page that ends a method after the device connection was lost.
inline constexpr wchar_t kAbortDueToConnectionFailure[] = L"AbortDueToDeviceConnectionFailure";

struct AbortMethodEntry {
    std::wstring name;
    bool isPage = false;
};

// A configured method function: (unused result, the wizard, the business object, an empty text).
using MethodFunction = void (*)(int* result, DtmMethodWizard* wizard, IGenericDtm* dtm, const wchar_t* text);
// A configured abort function: (the business object, the wizard); its result is not used.
using AbortMethodFunction = int (*)(IGenericDtm* dtm, DtmMethodWizard* wizard);

class DtmMethodWizard : public CPropertySheet, public CDtmWindow, public IPageWindow {
    DECLARE_DYNCREATE(DtmMethodWizard)

public:
    DtmMethodWizard();
    ~DtmMethodWizard() override;

    // ---- CDtmWindow
    void Initialize() override;
    BOOL Create(CWnd* parent) override;
    bool PrepareToRelease() override { return true; }
    // Ends the method: the GUI object closes.
    void Close() override;
    long UserValueChanged(IDtmControl* control) override;
    // IPageWindow: the pages' initialising flag is the window's busy flag.
    void SetInitializing(bool initializing) override;
    UseCaseDefinition* GetUseCase() override;

    BOOL OnInitDialog() override;

    // ---- Page flow (the device's wizards override these)
    virtual std::wstring GetTargetPageName() { return targetPageName; }
    virtual int GetTargetPageId() { return targetPageId; }
    // 1 the next page, 2 the page of GetTargetPageId, 3 the page of GetTargetPageName, else the end.
    virtual int GetNextPageAction(int pageOrder, int pageValue);
    // Non-zero when the method may close now (the abort methods ran).
    virtual int ProcessAbort();

    // ---- Building
    void AddDtmMethodPages(RandomAccessList<std::wstring, ConfigurationElementDefinition*>* screenInfos);
    int IsFeatureEnabled(const std::wstring& featureName);
    void AddDtmMethodPage(ScreenInfo* screenInfo, ScreenDefinition* screenDefinition);

    // ---- Services of the pages
    DtmMethodPage* GetPageByName(const std::wstring& name);
    void SetActivePageByName(const std::wstring& name);
    void DisableCancelOnPage(const std::wstring& name);
    // The next page in sheet order; the first page whose order is pageId.
    void PressNext();
    void SetActivePageById(int pageId);
    void SetMethodValue(const ItemValue& value);
    ItemValue& GetMethodValue(std::wstring name);
    void AddAbortMethod(const std::wstring& name, const bool& isPage);
    bool IsAbortMethodAdded(const std::wstring& name);
    void RemoveAbortMethod(std::wstring name);
    void ClearAbortMethods();
    std::size_t AbortMethodCount() const { return abortMethods.size(); }
    const std::list<AbortMethodEntry>& AbortMethods() const { return abortMethods; }
    int ExecuteAbortMethods();
    void ExecuteMethod(const std::wstring& module, const std::wstring& method);
    static int CheckWriteResults(ItemResultCollection& results, StatusCode* status);
    static int CheckReadResults(ItemValueResultCollection& results, StatusCode* status);
    // Reads from the device the items the named features' conditions look at (their refresh
    // relations), so that the conditions decide on the device's values. The status of the first
    // item that did not read (an error or a warning, 0x80000000 for a missing result); success
    // when all read or the features name no item.
    StatusCode ReadItemList(std::wstring featureList);
    void SetCancelled(int value) { cancelled = value; }
    int IsCancelled() const { return cancelled; }
    // Go on after a lost device connection (the user's choice), else switch to the abort page.
    bool AllowOrTerminateMethodExecution();

protected:
    std::wstring targetPageName;
    int targetPageId = 0;
    int advanceByDefault = 1;
    std::map<std::wstring, ItemValue> methodValues;
    std::list<AbortMethodEntry> abortMethods;
    int cancelled = 0;

private:
    int PageIndexByName(const std::wstring& name) const;
    DtmMethodPage* MethodPageAt(int index) const;
    // The title of the method: the use case's own ("label"), else that of its first page with one.
    std::wstring MethodTitleKey(RandomAccessList<std::wstring, ConfigurationElementDefinition*>* screenInfos);

    // The title of the pages whose screens have none of their own (the pages methods share).
    std::wstring methodTitleKey;
};

}  // namespace DtmLib
