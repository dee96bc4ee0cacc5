/*
 * Builds the pages of a device method from its use case and steers the user through them,
 * including the ways out on cancel, completion and a lost connection. Initialize comes first and
 * either runs a configured function or turns screen infos into pages, passing each through a
 * feature gate and a page class lookup. Pages then call back to move by name, order number or
 * sheet position; a page's name is its screen name. Abort steps wait in a list that is used up
 * from the front. The helper, GUI object, business object and application path must be set before
 * Initialize, because pages receive them while they are built.
 */
#include "DtmLib/method/DtmMethodWizard.h"

#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/config/FunctionDefinitions.h"
#include "DtmLib/config/RandomAccessList.h"
#include "DtmLib/config/ScreenDefinition.h"
#include "DtmLib/config/UseCaseDefinitions.h"
#include "DtmLib/gui/DtmGui.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/method/AbortDueToDeviceConnectionFailure.h"
#include "DtmLib/method/DtmMethodPage.h"
#include "DtmLib/page/DtmUIBase.h"
#include "DtmLib/page/PageOwner.h"
#include "DtmLib/page/ProviderTemplate.h"
#include "DtmLib/util/util.h"

#include "platform/automation/Bstr.h"
#include "platform/automation/ComBstr.h"
#include "platform/runtime/MissingNames.h"

#include <algorithm>
#include <memory>

namespace DtmLib {

namespace {

// Child ids of the buttons that the property sheet control creates for wizard mode; OnInitDialog
// looks them up to destroy them.
constexpr UINT kWizardNextButton = 0x3024;
constexpr UINT kWizardFinishButton = 0x3025;
constexpr UINT kWizardBackButton = 0x3023;
// Upper limit, in pixels, of the height OnInitDialog takes off the sheet; it is used in full when
// there is no page window to measure against.
constexpr int kSheetHeightCut = 100;

// Looks at the failure bit alone, so a warning passes: 0x04000001 is no failure, 0x84000000 is
// one.
bool IsFailure(StatusCode status) { return (status.GetCode() & StatusCode::kFailureBit) != 0; }

// Stops at the first failure and returns 0 with that status. Otherwise it returns 1 with the
// status of the last result, so the order counts: {0, 0x04000001} ends with the warning,
// {0x04000001, 0} ends with 0. An empty collection gives 1 and status 0. The status pointer is
// written at once and must not be null.
template <class Collection>
int CheckResults(Collection& results, StatusCode* status)
{
    *status = StatusCode(0);
    for (const auto& result : results) {
        *status = result.GetStatus();
        if (IsFailure(*status)) return 0;
    }
    return 1;
}

}  // namespace

IMPLEMENT_DYNCREATE(DtmMethodWizard, CPropertySheet)

DtmMethodWizard::DtmMethodWizard() = default;

// The sheet does not delete its pages, so each method page is cleaned up, removed and deleted
// here. Without a window there is no active page to spare and the loop takes them all.
DtmMethodWizard::~DtmMethodWizard()
{
    ClearAbortMethods();
    // Last page first, the active page at the very end.
    DtmMethodPage* active = m_hWnd != nullptr ? dynamic_cast<DtmMethodPage*>(GetActivePage()) : nullptr;
    // Counting down keeps the remaining indexes right, since removing a page shifts only those
    // behind it.
    for (int index = GetPageCount() - 1; index >= 0; --index) {
        DtmMethodPage* page = MethodPageAt(index);
        if (page == nullptr || page == active) continue;
        page->CleanupUIBase();
        RemovePage(page);
        delete page;
    }
    if (active != nullptr) {
        active->CleanupUIBase();
        RemovePage(active);
        delete active;
    }
    // The window goes while the object is still a DtmMethodWizard; in the base destructors virtual
    // calls would no longer reach this class.
    if (m_hWnd != nullptr) DestroyWindow();
}

// Null for a page that is not a DtmMethodPage, so callers test the result before they use it.
DtmMethodPage* DtmMethodWizard::MethodPageAt(int index) const { return dynamic_cast<DtmMethodPage*>(GetPage(index)); }

void DtmMethodWizard::SetInitializing(bool initializing) { SetBusy(initializing ? 1 : 0); }

UseCaseDefinition* DtmMethodWizard::GetUseCase() { return useCase; }

// A configured function wins over pages, but only when both module and method are named; with just
// one of them the screen infos are used. Nothing is returned on failure, so a caller has to look
// at the page count before it creates the sheet.
void DtmMethodWizard::Initialize()
{
    DTM_SCOPE_TRACE("DtmMethodWizard::Initialize");
    // The flag must be in the header structure before the sheet's window is created, because the
    // control reads it at creation.
    m_psh.dwFlags |= PSH_WIZARD;
    if (!genericDtm) {
        DTM_LOG_ERROR(" DtmMethodWizard::Initialize : GenericDtm Null ");
        return;
    }
    if (useCase == nullptr) return;
    const std::wstring module = useCase->GetModule();
    const std::wstring method = useCase->GetMethod();
    if (!module.empty() && !method.empty()) {
        ExecuteMethod(module, method);
        return;
    }
    auto* screenInfos = useCase->GetChildren();
    if (screenInfos == nullptr) {
        DTM_LOG_ERROR(" DtmMethodWizard::Initialize : screenInfoList Null ");
        return;
    }
    AddDtmMethodPages(screenInfos);
}

void DtmMethodWizard::Close()
{
    if (pageGui != nullptr) {
        pageGui->Close();
    } else {
        // The class name is needed: a plain Close() would call this method again.
        CDtmWindow::Close();
    }
}

// WS_CHILD puts the sheet inside the parent instead of opening a window of its own, and WS_VISIBLE
// shows it at once.
BOOL DtmMethodWizard::Create(CWnd* parent) { return CPropertySheet::Create(parent, WS_CHILD | WS_VISIBLE, 0); }

// Returns a translation key, not the text; AddDtmMethodPage translates it. For the first usable
// page the screen info's own label counts before that of its screen, so a method whose first page
// is labelled STEP1_LABEL gets that key unless the use case has a label.
std::wstring DtmMethodWizard::MethodTitleKey(
    RandomAccessList<std::wstring, ConfigurationElementDefinition*>* screenInfos)
{
    // An element built by code has no XML node, so the node is tested before an attribute is read.
    if (useCase != nullptr && useCase->GetXmlNode()) {
        std::wstring own = useCase->GetAttribute(L"label");
        if (!own.empty()) return own;
    }
    // Else the title of the method's first page that has one.
    for (ConfigurationElementDefinition* element : *screenInfos) {
        auto* screenInfo = dynamic_cast<ScreenInfo*>(element);
        // A page the method may leave out does not name it.
        if (screenInfo == nullptr || !screenInfo->GetIncludeIf().empty()) continue;
        std::wstring key = screenInfo->GetXmlNode() ? screenInfo->GetAttribute(L"label") : std::wstring();
        if (key.empty() && configurationHelper != nullptr) {
            if (ScreenDefinition* screen = configurationHelper->GetScreenDefinition(screenInfo->GetScreenName()))
                key = screen->GetLabel();
        }
        if (!key.empty()) return key;
    }
    return {};
}

// Adds the pages in list order, which is the order PressNext follows. An entry that cannot become
// a page is skipped and the rest are still built.
void DtmMethodWizard::AddDtmMethodPages(RandomAccessList<std::wstring, ConfigurationElementDefinition*>* screenInfos)
{
    DTM_SCOPE_TRACE("DtmMethodWizard::AddDtmMethodPages");
    // Must be set before the loop, since AddDtmMethodPage falls back on it for pages without a
    // label.
    methodTitleKey = MethodTitleKey(screenInfos);
    for (ConfigurationElementDefinition* element : *screenInfos) {
        auto* screenInfo = dynamic_cast<ScreenInfo*>(element);
        if (screenInfo == nullptr) {
            DTM_LOG_ERROR("DtmMethodWizard::AddDtmMethodPages : screenInfo Null ");
            continue;
        }
        const std::wstring includeIf = screenInfo->GetIncludeIf();
        // A page without a condition is always taken. IsFeatureEnabled also answers 0 when it
        // cannot evaluate the condition, so such a page is left out too.
        if (!includeIf.empty() && IsFeatureEnabled(includeIf) == 0) continue;
        ScreenDefinition* screen = configurationHelper != nullptr
                                       ? configurationHelper->GetScreenDefinition(screenInfo->GetScreenName())
                                       : nullptr;
        if (screen == nullptr) {
            DTM_LOG_ERROR(" DtmMethodWizard::Initialize : Screen Definition null");
            continue;
        }
        AddDtmMethodPage(screenInfo, screen);
    }
}

// Resolves the feature's module to a function under the application path and returns its answer
// unchanged. A missing business object, path, feature or function gives 0, which counts as not
// enabled.
int DtmMethodWizard::IsFeatureEnabled(const std::wstring& featureName)
{
    DTM_SCOPE_TRACE("DtmMethodWizard::IsFeatureEnabled");
    // CComBSTR frees the path on every return below.
    CComBSTR path;
    if (!genericDtm || genericDtm->GetAppPath(&path) != S_OK) {
        DTM_LOG_ERROR("DtmMethodWizard::IsFeatureEnabled : Getting AppPath Failed ");
        return 0;
    }
    FeatureDefinition* feature =
        configurationHelper != nullptr ? configurationHelper->GetFeatureDefinition(featureName) : nullptr;
    if (feature == nullptr) {
        DTM_LOG_ERROR(L"DtmMethodWizard::IsFeatureEnabled : featureDef is NULL for item = " + featureName);
        return 0;
    }
    const auto condition =
        GetConfiguredFunction<FeatureConditionFunction>(wren::BstrToWString(path), feature->GetModule());
    if (condition == nullptr) {
        DTM_LOG_ERROR("DtmMethodWizard::IsFeatureEnabled : postProcessor Function not found ");
        return 0;
    }
    return condition(readWrite, feature);
}

// Asks the provider module's factory for the class registered under the screen's type, creates a
// page from it, fills the page and adds it to the sheet. Each failure leaves the sheet as it was.
// AllowOrTerminateMethodExecution passes a ScreenInfo from its stack, so the pointer must not be
// kept beyond this call.
void DtmMethodWizard::AddDtmMethodPage(ScreenInfo* screenInfo, ScreenDefinition* screenDefinition)
{
    DTM_SCOPE_TRACE("DtmMethodWizard::AddDtmMethodPage");
    ModuleDefinition* provider =
        configurationHelper != nullptr ? configurationHelper->GetModuleDefinition(L"classProviderMethod") : nullptr;
    if (provider == nullptr) {
        DTM_LOG_ERROR(" DtmMethodWizard::AddDtmMethodPage ModuleDefinition null");
        return;
    }
    const RuntimeClassProvider factory = GetRuntimeClassIDInfo(appPath, provider->GetModule());
    const RuntimeClassRecord* record = factory != nullptr ? factory(screenDefinition->GetType()) : nullptr;
    if (record == nullptr || record->runtimeClass == nullptr) {
        DTM_LOG_ERROR(" DtmMethodWizard::AddDtmMethodPage : pFactory is null");
        return;
    }
    // Held by the smart pointer until the sheet has the page, so that a return before that deletes
    // it, for example when the class is no method page.
    std::unique_ptr<CObject> created(record->runtimeClass->CreateObject());
    auto* page = dynamic_cast<DtmMethodPage*>(created.get());
    if (page == nullptr) return;
    // Must come before AddPage: the page has to name the library that holds its dialog template
    // before a window is made from it.
    UseProviderTemplate(*page, *record, factory);

    // A screen that several methods share may carry, in one of them, a title of that method's own;
    // a shared screen without a title of its own takes the method's.
    std::wstring titleKey = screenInfo->GetXmlNode() ? screenInfo->GetAttribute(L"label") : std::wstring();
    if (titleKey.empty()) titleKey = screenDefinition->GetLabel();
    // Last step of the chain. A shared cancel page with no label in its screen info or screen ends
    // up with the method's key, for example STEP1_LABEL.
    if (titleKey.empty()) titleKey = methodTitleKey;
    CComBSTR title;
    if (genericDtm && !titleKey.empty()) (void)genericDtm->GetString(CComBSTR(titleKey.c_str()), &title);
    page->SetPageTitle(CString(wren::BstrToWString(title).c_str()));

    page->SetScreenDefinition(screenDefinition);
    page->SetSubscriptionSettings(screenInfo->GetSubscriptionInterval(), screenInfo->GetCanSubscriped() ? TRUE : FALSE,
                                  screenInfo->GetDynamicSubsription() ? TRUE : FALSE);
    // A screen info built by code has no element: a normal page.
    const bool finish = screenInfo->GetXmlNode() && screenInfo->GetAttribute(L"finishButton") == L"1";
    // Only the exact text 1 makes a final page; a missing attribute or a text such as "true" gives
    // an intermediate one.
    page->_PageKind = finish ? kFinalPage : kIntermediatePage;
    page->_IsAbortPage = screenInfo->GetIsAbortPage() ? 1 : 0;
    page->_EnableOK = screenInfo->GetEnableOK() ? 1 : 0;
    page->_EnableCancel = screenInfo->GetEnableCancel() ? 1 : 0;
    page->_PageTimerInterval = static_cast<UINT>(screenInfo->GetDelayInterval());
    page->_ProcessItem = screenInfo->GetProcessItem();
    page->_ProcessValue = screenInfo->GetProcessValue();
    page->_UnitItem = screenInfo->GetUnitItem();
    page->_PreviousPage = screenInfo->GetPreviousPage();
    // An empty next or cancel page leaves the page's own default in place, whereas the previous
    // page above is overwritten even with an empty text.
    if (!screenInfo->GetNextPage().empty()) page->_NextPage = screenInfo->GetNextPage();
    if (!screenInfo->GetCancelPage().empty()) page->_CancelPage = screenInfo->GetCancelPage();

    // The services are handed over before AddPage, because from then on a sheet that is already
    // showing may create and activate the page.
    page->SetConfigurationHelper(configurationHelper);
    page->SetGenericDtm(genericDtm);
    page->SetDtmEvents(dtmEvents);
    page->SetDtmGui(pageGui);
    page->SetDtmWindow(this);
    page->SetDtmContainer(containerControl);
    page->SetUserLevel(userLevel);
    // The screen name becomes the key that PageIndexByName compares, and the order below becomes
    // the id that SetActivePageById searches for.
    page->SetPageText(screenInfo->GetScreenName());
    page->SetPageId(screenInfo->GetOrder());
    AddPage(page);
    (void)created.release();  // the sheet's page now, deleted by the destructor
    page->SetLocalizedMessage(screenInfo->GetMessageKey());
}

// The base call comes first because it sets up the sheet's controls; after it the wizard buttons
// can be found, removed and their room taken back.
BOOL DtmMethodWizard::OnInitDialog()
{
    DTM_SCOPE_TRACE("DtmMethodWizard::OnInitDialog");
    CPropertySheet::OnInitDialog();
    for (const UINT id : {kWizardNextButton, kWizardFinishButton, kWizardBackButton, static_cast<UINT>(IDCANCEL)}) {
        if (const HWND button = ::GetDlgItem(m_hWnd, static_cast<int>(id))) ::DestroyWindow(button);
    }
    RECT rect{};
    ::GetWindowRect(m_hWnd, &rect);
    // The room of the removed buttons goes, never a part of the pages (their own buttons sit there).
    int cut = kSheetHeightCut;
    if (CPropertyPage* page = GetActivePage(); page != nullptr && page->m_hWnd != nullptr) {
        RECT pageRect{};
        ::GetWindowRect(page->m_hWnd, &pageRect);
        // Measures the strip below the page. With the sheet ending at 400 and the page at 340 the
        // cut is 60; a strip of 150 is limited to 100, and a page reaching below the sheet gives
        // 0.
        cut = std::clamp(static_cast<int>(rect.bottom - pageRect.bottom), 0, kSheetHeightCut);
    }
    rect.bottom -= cut;
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    ::ScreenToClient(m_hWnd, &corners[0]);
    ::ScreenToClient(m_hWnd, &corners[1]);
    ::MoveWindow(m_hWnd, corners[0].x, corners[0].y, corners[1].x - corners[0].x, corners[1].y - corners[0].y, TRUE);
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, ::GetWindowLongPtrW(m_hWnd, GWL_STYLE) | WS_TABSTOP);
    return TRUE;
}

// Tells the active page alone and then has the tab control repainted. Returns 1 when there is no
// window yet, otherwise 0, even if no page took the change.
long DtmMethodWizard::UserValueChanged(IDtmControl* control)
{
    DTM_SCOPE_TRACE("DtmMethodWizard::UserValueChanged");
    if (m_hWnd == nullptr) return 1;
    auto* page = dynamic_cast<DtmMethodPage*>(GetActivePage());
    if (page != nullptr && page->m_hWnd != nullptr) page->UserValueChanged(control);
    if (const auto tab = reinterpret_cast<HWND>(SendMessage(PSM_GETTABCONTROL))) ::InvalidateRect(tab, nullptr, TRUE);
    return 0;
}

// The flag works for one call: when it was set to 0 this answers 3, the page of GetTargetPageName,
// and the call after that answers 1 again.
int DtmMethodWizard::GetNextPageAction(int, int)
{
    const int action = advanceByDefault != 0 ? 1 : 3;
    advanceByDefault = 1;
    return action;
}

int DtmMethodWizard::ProcessAbort()
{
    DTM_SCOPE_TRACE("DtmMethodWizard::ProcessAbort");
    return ExecuteAbortMethods();
}

// Exact, case-sensitive comparison; with two pages of the same name the first in the sheet wins.
// Returns -1 when there is none and records nothing, which suits callers that expect a miss.
int DtmMethodWizard::PageIndexByName(const std::wstring& name) const
{
    for (int index = 0; index < GetPageCount(); ++index) {
        const DtmMethodPage* page = MethodPageAt(index);
        if (page != nullptr && page->GetPageText() == name) return index;
    }
    return -1;
}

// Unlike PageIndexByName this records a miss, so it is meant for names that should exist. The
// result is null for an unknown name.
DtmMethodPage* DtmMethodWizard::GetPageByName(const std::wstring& name)
{
    const int index = PageIndexByName(name);
    if (index < 0) wren::RecordMissingName(L"method page", name);
    return index >= 0 ? MethodPageAt(index) : nullptr;
}

// An unknown name is recorded and the current page stays active.
void DtmMethodWizard::SetActivePageByName(const std::wstring& name)
{
    const int index = PageIndexByName(name);
    if (index >= 0) {
        SetActivePage(index);
    } else {
        wren::RecordMissingName(L"method page", name);
    }
}

// The button exists only once the page has a window, so a page that was never shown is left
// unchanged. ExecuteAbortMethods therefore activates the page first.
void DtmMethodWizard::DisableCancelOnPage(const std::wstring& name)
{
    DtmMethodPage* page = GetPageByName(name);
    if (page != nullptr && page->m_hWnd != nullptr) {
        if (const HWND cancel = ::GetDlgItem(page->m_hWnd, kMethodCancelButton)) ::EnableWindow(cancel, FALSE);
    }
}

// Does nothing on the last page.
void DtmMethodWizard::PressNext()
{
    const int next = GetActiveIndex() + 1;
    if (next < GetPageCount()) SetActivePage(next);
}

// An id that no page carries leaves the active page as it is and is not recorded.
void DtmMethodWizard::SetActivePageById(int pageId)
{
    for (int index = 0; index < GetPageCount(); ++index) {
        const DtmMethodPage* page = MethodPageAt(index);
        if (page != nullptr && page->GetPageId() == pageId) {
            SetActivePage(index);
            return;
        }
    }
}

// Stored under the value's own name; a later value of the same name replaces the earlier one.
void DtmMethodWizard::SetMethodValue(const ItemValue& value) { methodValues[value.GetName()] = value; }

// Asking for a name that was never set inserts an empty value and returns a reference to it, so
// the caller can also write through the result.
ItemValue& DtmMethodWizard::GetMethodValue(std::wstring name) { return methodValues[name]; }

// Duplicates are kept and run again; the order of adding is the order of running.
void DtmMethodWizard::AddAbortMethod(const std::wstring& name, const bool& isPage)
{
    abortMethods.push_back({name, isPage});
}

bool DtmMethodWizard::IsAbortMethodAdded(const std::wstring& name)
{
    for (const AbortMethodEntry& entry : abortMethods) {
        if (entry.name == name) return true;
    }
    return false;
}

// Removes every entry of that name, page or function. Taking the name by value keeps it intact
// even when a caller passes the name stored in an entry that is being removed.
void DtmMethodWizard::RemoveAbortMethod(std::wstring name)
{
    abortMethods.remove_if([&](const AbortMethodEntry& entry) { return entry.name == name; });
}

void DtmMethodWizard::ClearAbortMethods() { abortMethods.clear(); }

// Runs waiting functions up to the first page entry, shows that page and returns; the next call
// goes on from there. With a function followed by a page, the function runs and the page shows in
// one call. Returns 1 only when the list was empty on entry, which tells the caller that the
// method may close.
int DtmMethodWizard::ExecuteAbortMethods()
{
    DTM_SCOPE_TRACE("DtmMethodWizard::ExecuteAbortMethods");
    if (abortMethods.empty()) return 1;
    while (!abortMethods.empty()) {
        // Copied and taken off the list before it runs, because the function receives the wizard
        // and may change the list itself.
        const AbortMethodEntry entry = abortMethods.front();
        abortMethods.pop_front();
        if (entry.isPage) {
            SetActivePageByName(entry.name);
            if (abortMethods.empty()) {
                // Nothing waits behind this page, so its next page becomes the end page that fits
                // the cancelled flag.
                if (DtmMethodPage* page = GetPageByName(entry.name))
                    page->SetNextPage(cancelled != 0 ? kMethodCancelPage : kMethodCompletePage);
            } else {
                // More steps wait behind this page, so its Cancel is turned off while it shows.
                DisableCancelOnPage(entry.name);
            }
            return 0;
        }
        ModuleDefinition* module =
            configurationHelper != nullptr ? configurationHelper->GetModuleDefinition(entry.name) : nullptr;
        if (module == nullptr) {
            // An entry that can never run is dropped, so that the undo steps after it still run.
            DTM_LOG_ERROR(L"DtmMethodWizard::ExecuteAbortMethods moduleDef NULL, entry dropped: " + entry.name);
            continue;
        }
        const auto function = GetConfiguredFunction<AbortMethodFunction>(appPath, module->GetModule());
        if (function == nullptr) {
            DTM_LOG_ERROR("DtmMethodWizard::ExecuteAbortMethods abortMethodFunc NULL");
        } else {
            (void)function(genericDtm, this);
        }
    }
    // Reached when the list ran out without a page to show. The result is still 0, so the method
    // stays open on its end page.
    SetActivePageByName(cancelled != 0 ? kMethodCancelPage : kMethodCompletePage);
    return 0;
}

// Runs the method to its end before returning. The application path must be set, since the
// function is looked up under it by module and method name.
void DtmMethodWizard::ExecuteMethod(const std::wstring& module, const std::wstring& method)
{
    const auto function = GetModuleFunction<MethodFunction>(appPath, module, method);
    if (function == nullptr) {
        DTM_LOG_ERROR("DtmMethodWizard::ExecuteMethod DtmFunction Null");
        return;
    }
    int result = 0;
    function(&result, this, genericDtm, L"");
}

int DtmMethodWizard::CheckWriteResults(ItemResultCollection& results, StatusCode* status)
{
    return CheckResults(results, status);
}

int DtmMethodWizard::CheckReadResults(ItemValueResultCollection& results, StatusCode* status)
{
    return CheckResults(results, status);
}

// Succeeds without asking the device when the features name no items. The request's own status is
// checked first, then that of each item in turn.
StatusCode DtmMethodWizard::ReadItemList(std::wstring featureList)
{
    if (readWrite == nullptr) return kStatusFailure;
    ItemCollection items = readWrite->GetFeatureListItems(std::move(featureList));
    if (items.empty()) return kStatusSuccess;
    ItemValueResultCollection results;
    const StatusCode request = readWrite->ReadItems(items, results);
    if (!request.IsSuccess()) return request;
    for (const Item& item : items) {
        // An item the device gave no result for is a failure, even though the request as a whole
        // succeeded.
        if (!results.Contains(item.GetName())) return kStatusFailure;
        const StatusCode status = results[item.GetName()].GetStatus();
        if (!status.IsSuccess()) return status;
    }
    return kStatusSuccess;
}

// True lets the pressed button act; false means that the abort page has already been shown and the
// caller must not move on.
bool DtmMethodWizard::AllowOrTerminateMethodExecution()
{
    // Asked twice, so that a connection which is back at the second question goes on without
    // bothering the user.
    if (pageGui == nullptr || pageGui->IsConnected() || pageGui->IsConnected()) return true;
    std::wstring answer;
    (void)pageGui->ShowUserMessage(L"messageStop", L"buttonsYesNo", L"buttonNo", L"Communication Failure",
                                   L"Device disconnected. Do you want to continue the method execution?", answer);
    // Only Yes goes on; a dialog that ends without an answer counts as No.
    if (answer == L"buttonYes") return true;
    ScreenDefinition* screen = configurationHelper != nullptr
                                   ? configurationHelper->GetScreenDefinition(kAbortDueToConnectionFailure)
                                   : nullptr;
    // Without the abort screen there is no page to switch to, so the button acts as if the user
    // had said Yes.
    if (screen == nullptr) {
        DTM_LOG_ERROR(" DtmMethodWizard::TerminateMethodExecution : Screen Definition null");
        return true;
    }
    // What the page left had told stays in the device is told on the abort page as well.
    const auto* left = dynamic_cast<DtmMethodPage*>(GetActivePage());
    // Must be read before the switch below, after which the active page is the abort page.
    const std::wstring stays = left != nullptr ? left->WhatStays() : std::wstring();
    // One abort page, reused by every later answer.
    if (PageIndexByName(kAbortDueToConnectionFailure) < 0) {  // added once, on the first failure
        // Has no XML element, so AddDtmMethodPage takes the title from the screen or the method
        // and makes it an intermediate page.
        ScreenInfo screenInfo;
        screenInfo.SetScreenName(kAbortDueToConnectionFailure);
        AddDtmMethodPage(&screenInfo, screen);
    }
    // The cast gives null when the screen's type produces another page class; the page is then
    // shown without this text.
    if (auto* lost = dynamic_cast<AbortDueToDeviceConnectionFailure*>(GetPageByName(kAbortDueToConnectionFailure)))
        if (!stays.empty()) lost->SetStays(stays);
    SetActivePageByName(kAbortDueToConnectionFailure);
    return false;
}

}  // namespace DtmLib
