/*
 * Builds property pages from the screens of a use case, shows them in a child property sheet with
 * its own button row, and passes commands and notifications on to them. Initialize has to run
 * before the window is created, because OnInitDialog reads the apply flags it sets and shows the
 * pages it added. Apply and redraw commands share RunOperation, which drops a command while
 * another operation is in progress. The sheet owns its pages: PrepareToRelease only quietens them,
 * and ReleasePages deletes them, from OnDestroy or at the latest from the destructor.
 */
#include "DtmLib/sheet/DtmPropertySheet.h"

#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/config/FunctionDefinitions.h"
#include "DtmLib/config/ScreenDefinition.h"
#include "DtmLib/config/UseCaseDefinitions.h"
#include "DtmLib/gui/DtmGui.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/page/DtmPropertyPage.h"
#include "DtmLib/page/DtmUIBase.h"
#include "DtmLib/page/ProviderTemplate.h"
#include "DtmLib/util/util.h"

#include "platform/automation/Bstr.h"
#include "platform/automation/ComBstr.h"

namespace DtmLib {

namespace {

constexpr wchar_t kClassProviderModuleName[] = L"classProviderMethod";
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 30;
constexpr int kButtonRowGap = 10;
constexpr int kWheelNotch = 120;
constexpr int kWheelLinesPerStep = 3;

struct ButtonPlace {
    int rightOffset;  // the button's right edge is the sheet's right edge minus this
};
// The offsets lie 95 apart, an 80 wide button plus a gap of 15. With the sheet's right edge at
// 600, Apply All spans 323 to 403, Apply 418 to 498 and the close button 513 to 593.
constexpr ButtonPlace kApplyAllPlace{197};
constexpr ButtonPlace kApplyPlace{102};
constexpr ButtonPlace kClosePlace{7};

// Gives the loop in IncludeScreen a list to run over zero times when a feature names no inputs. It
// is static so that the reference outlives the call.
const ConfigurationElementList::List& NoElements()
{
    static const ConfigurationElementList::List none;
    return none;
}

// A missing genericDtm or a failed lookup gives an empty text, so a page may end up with an empty
// title but is still added.
std::wstring Translated(IGenericDtm* genericDtm, const std::wstring& key)
{
    CComBSTR text;
    if (genericDtm == nullptr || FAILED(genericDtm->GetString(CComBSTR(key.c_str()), &text))) return {};
    return wren::BstrToWString(text);
}

}  // namespace

IMPLEMENT_DYNCREATE(DtmPropertySheet, CPropertySheet)

BEGIN_MESSAGE_MAP(DtmPropertySheet, CPropertySheet)
    ON_COMMAND(kApplyAllButtonId, &DtmPropertySheet::OnButtonApplyAll)
    ON_COMMAND(kApplyButtonId, &DtmPropertySheet::OnButtonApply)
    ON_COMMAND(kCloseButtonId, &DtmPropertySheet::OnButtonClose)
    ON_WM_CTLCOLOR()
    ON_WM_DESTROY()
    ON_WM_MOUSEWHEEL()
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()

DtmPropertySheet::DtmPropertySheet() = default;

DtmPropertySheet::~DtmPropertySheet()
{
    // Pages of a sheet whose window was never made are still the sheet's.
    ReleasePages();
}

void DtmPropertySheet::ReleasePages()
{
    // The destructor comes here again after OnDestroy has done the work; the empty sheet makes the
    // second call harmless.
    if (GetPageCount() == 0) return;
    // Without a window no page is singled out, and the loop below releases them all.
    CPropertyPage* active = m_hWnd != nullptr ? GetActivePage() : nullptr;
    const auto release = [this](CPropertyPage* page) {
        // The cleanup comes first, while the page is still part of the sheet; the page leaves the
        // sheet before it is deleted, so that the sheet never holds a dangling pointer.
        if (auto* screen = dynamic_cast<DtmPropertyPage*>(page)) screen->CleanupUIBase();
        RemovePage(page);
        delete page;
    };
    // Counting down keeps the remaining indexes valid as pages are removed. The active page waits
    // until last, because removing it earlier would make the sheet activate, and so create, a
    // neighbour that is about to go. With three pages and page 1 active, the order is 2, 0, 1.
    for (int index = GetPageCount() - 1; index >= 0; --index) {
        CPropertyPage* page = GetPage(index);
        if (page != active) release(page);
    }
    if (active != nullptr) release(active);
}

// Null for a page of another class, so callers test the result. Most also test m_hWnd, since a
// property sheet creates a page's window only when the page is first shown.
DtmPropertyPage* DtmPropertySheet::ScreenPage(int index) const
{
    return dynamic_cast<DtmPropertyPage*>(GetPage(index));
}

BOOL DtmPropertySheet::PreCreateWindow(CREATESTRUCT& cs)
{
    DTM_SCOPE_TRACE("DtmPropertySheet::PreCreateWindow");
    return CPropertySheet::PreCreateWindow(cs);
}

// ---- Building the pages

void DtmPropertySheet::Initialize()
{
    DTM_SCOPE_TRACE("DtmPropertySheet::Initialize");
    if (releasing || useCase == nullptr) return;
    applyEnabled = useCase->GetApply() ? 1 : 0;
    applyAllEnabled = useCase->GetApplyAll() ? 1 : 0;
    ConfigurationElementList* screens = useCase->GetChildren();
    if (screens == nullptr || screens->empty()) {
        DTM_LOG_ERROR(" DtmPropertySheet::Initialize : screenInfoList Null ");
        return;
    }
    for (ConfigurationElementDefinition* child : *screens) {
        if (!genericDtm) {
            DTM_LOG_ERROR(" DtmPropertySheet::Initialize : GenericDtm Null ");
            return;
        }
        auto* info = dynamic_cast<ScreenInfo*>(child);
        if (info == nullptr) {
            DTM_LOG_ERROR(" DtmPropertySheet::Initialize : screenInfo Null ");
            continue;
        }
        // False ends the building, but pages added so far stay. An element that is not a
        // ScreenInfo is merely skipped.
        if (!AddScreen(info)) return;
    }
}

// The result says whether to go on with the next screen, not whether a page was added. A missing
// screen or module definition gives false; a screen left out by its feature, or one whose class
// cannot be found or created, gives true.
bool DtmPropertySheet::AddScreen(ScreenInfo* info)
{
    const std::wstring feature = info->GetIncludeIf();
    if (!feature.empty() && !IncludeScreen(feature)) return true;

    ScreenDefinition* screen =
        configurationHelper != nullptr ? configurationHelper->GetScreenDefinition(info->GetScreenName()) : nullptr;
    if (screen == nullptr) {
        DTM_LOG_ERROR(" DtmPropertySheet::Initialize : Screen Definition null");
        return false;
    }
    // configurationHelper needs no test here, since a screen was just obtained from it.
    ModuleDefinition* provider = configurationHelper->GetModuleDefinition(kClassProviderModuleName);
    if (provider == nullptr) {
        DTM_LOG_ERROR(" DtmPropertySheet::Initialize : Module Definition null");
        return false;
    }
    const RuntimeClassProvider factory = GetRuntimeClassIDInfo(appPath, provider->GetModule());
    const RuntimeClassRecord* record = factory != nullptr ? factory(screen->GetType()) : nullptr;
    if (record == nullptr || record->runtimeClass == nullptr) {
        DTM_LOG_ERROR(" DtmPropertySheet::Initialize : pFactory is null");
        return true;
    }
    CObject* object = record->runtimeClass->CreateObject();
    // The created object may be of another class. The cast then gives null and the object is
    // deleted, as nothing else would own it.
    auto* page = dynamic_cast<DtmPropertyPage*>(object);
    if (page == nullptr) {
        delete object;
        return true;
    }
    UseProviderTemplate(*page, *record, factory);

    // Everything is set before AddPage, because from then on the sheet can show the page and its
    // other methods can reach it. AddPage also passes ownership to the sheet.
    page->SetPageTitle(CString(Translated(genericDtm, screen->GetLabel()).c_str()));
    page->SetScreenDefinition(screen);
    page->SetSubscriptionSettings(info->GetSubscriptionInterval(), info->GetCanSubscriped() ? TRUE : FALSE,
                                  info->GetDynamicSubsription() ? TRUE : FALSE);
    page->SetConfigurationHelper(configurationHelper);
    page->SetGenericDtm(genericDtm);
    page->SetDtmEvents(dtmEvents);
    page->SetDtmContainer(containerControl);
    page->SetDtmGui(pageGui);
    page->SetDtmWindow(this);
    page->SetUserLevel(userLevel);
    AddPage(page);
    return true;
}

// Decides whether a screen tied to a feature is shown. An unknown path or an undefined feature
// leaves the screen out, while a feature without a condition function lets it in. Otherwise the
// inputs must have been readable and the condition must answer non-zero.
bool DtmPropertySheet::IncludeScreen(const std::wstring& feature)
{
    CComBSTR path;
    if (!genericDtm || genericDtm->GetAppPath(&path) != S_OK) {
        DTM_LOG_ERROR(" DtmPropertySheet::Initialize : Getting AppPath Failed ");
        return false;
    }
    FeatureDefinition* definition =
        configurationHelper != nullptr ? configurationHelper->GetFeatureDefinition(feature) : nullptr;
    if (definition == nullptr) {
        DTM_LOG_ERROR(L"DtmPropertySheet::Initialize : featureDef is NULL for item = " + feature);
        return false;
    }
    const auto condition =
        GetConfiguredFunction<FeatureConditionFunction>(wren::BstrToWString(path), definition->GetModule());
    if (condition == nullptr) return true;
    // The inputs are looked through only when some reads failed; one failed input of this feature
    // is enough to leave the screen out.
    if (readWrite != nullptr && !readWrite->unreadConditionItems.empty()) {
        // A condition whose inputs could not be read would decide on 0 as if it were the value.
        ConfigurationElementDefinition* relation = definition->GetChild(L"refreshRelation");
        const ConfigurationElementList* inputs = relation != nullptr ? relation->GetChildren() : nullptr;
        for (const ConfigurationElementDefinition* input : inputs != nullptr ? inputs->GetList() : NoElements()) {
            if (input != nullptr && readWrite->unreadConditionItems.count(input->GetName()) != 0) {
                DTM_LOG_ERROR(L"DtmPropertySheet::Initialize : " + feature + L" left out, " + input->GetName() +
                              L" could not be read");
                return false;
            }
        }
    }
    return condition(readWrite, definition) != 0;
}

// ---- The window

BOOL DtmPropertySheet::Create(CWnd* parent) { return CPropertySheet::Create(parent, WS_CHILD | WS_VISIBLE, 0); }

// Destroying the window also deletes the pages, by way of OnDestroy.
void DtmPropertySheet::Destroy() { DestroyWindow(); }

// The parameter right is the button's right edge, but bottom is its top edge: the button hangs
// down from there by kButtonHeight.
void DtmPropertySheet::CreateButton(CButton& button, const wchar_t* text, UINT id, int right, int bottom, CFont* font)
{
    const CRect rect(right - kButtonWidth, bottom, right, bottom + kButtonHeight);
    button.Create(text, WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, this, id);
    if (font != nullptr) button.SetFont(font, TRUE);
}

BOOL DtmPropertySheet::OnInitDialog()
{
    DTM_LOG_INFO("DtmPropertySheet::OnInitDialog start");
    // The base class has to go first: it readies the tab control and the first page that the steps
    // below work with.
    CPropertySheet::OnInitDialog();
    // A system colour brush belongs to Windows and must not be deleted.
    backgroundBrush = GetSysColorBrush(COLOR_BTNFACE);

    // The owner is set before subclassing, so that the first DrawItem can already look up the
    // pages.
    tabControl.SetSheet(this);
    if (const auto tab = reinterpret_cast<HWND>(SendMessage(PSM_GETTABCONTROL)); tab != nullptr) {
        tabControl.SubclassWindow(tab);
        // A click on a tab takes the focus to the tab row, so that the arrow keys move on from there
        // and nothing typed goes to a control of the page just hidden.
        tabControl.ModifyStyle(0, TCS_OWNERDRAWFIXED | TCS_FOCUSONBUTTONDOWN);
    }

    CRect rect;
    GetWindowRect(&rect);
    // The gap is added in screen coordinates, then the rectangle is converted, since child windows
    // are placed in client coordinates. The button row thus starts 10 pixels below the sheet's
    // lower window edge.
    rect.bottom += kButtonRowGap;
    ScreenToClient(&rect);
    const int right = rect.right;
    const int bottom = rect.bottom;
    CFont* font = GetFont();
    // Buttons not created here keep a null m_hWnd, which UpdateApplyButtons relies on to pass them
    // over.
    if (nonTabUseCase == 0) {
        if (applyAllEnabled != 0)
            CreateButton(applyAllButton, L"Apply All", kApplyAllButtonId, right - kApplyAllPlace.rightOffset, bottom,
                         font);
        CreateButton(applyButton, L"Apply", kApplyButtonId, right - kApplyPlace.rightOffset, bottom, font);
        CreateButton(closeButton, L"Cancel", kCloseButtonId, right - kClosePlace.rightOffset, bottom, font);
        UpdateApplyButtons();
    } else {
        CreateButton(closeButton, L"Close", kCloseButtonId, right - kClosePlace.rightOffset, bottom, font);
    }

    // Lets keyboard navigation in a surrounding dialog go into the sheet's child controls; the
    // sheet gives up its own tab stop in return.
    ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    ModifyStyle(0, WS_TABSTOP);
    UpdateWindow();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    DTM_LOG_INFO("DtmPropertySheet::OnInitDialog end");
    return TRUE;
}

// Apply follows the active page alone, Apply All follows every page. With edits only on a hidden
// page, Apply is grey and Apply All is enabled. The use case's apply flag governs both, while
// applyAllEnabled only decides whether the second button exists.
void DtmPropertySheet::UpdateApplyButtons()
{
    if (m_hWnd == nullptr) return;
    const auto* active = applyButton.m_hWnd != nullptr ? dynamic_cast<DtmPropertyPage*>(GetActivePage()) : nullptr;
    if (applyButton.m_hWnd != nullptr) {
        applyButton.EnableWindow(applyEnabled != 0 && active != nullptr && active->HasUnsavedChanges());
    }
    if (applyAllButton.m_hWnd != nullptr) applyAllButton.EnableWindow(applyEnabled != 0 && IsDirty());
}

// Answers for every control type without asking the base class, so all controls get the same
// background as the sheet.
HBRUSH DtmPropertySheet::OnCtlColor(CDC* /*dc*/, CWnd* /*window*/, UINT /*controlType*/) { return backgroundBrush; }

BOOL DtmPropertySheet::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    if (IsBusy() != 0) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        // TRUE ends the handling; otherwise the default processing would put the normal cursor
        // back over the wait cursor.
        return TRUE;
    }
    return CPropertySheet::OnSetCursor(window, hitTest, message);
}

// Turns the wheel into line scrolling of the parent window, since the sheet does not scroll
// itself. FALSE, for no parent or an empty scroll range, leaves the message to default handling.
BOOL DtmPropertySheet::OnMouseWheel(UINT /*flags*/, short delta, CPoint /*point*/)
{
    DTM_SCOPE_TRACE("DtmPropertySheet::OnMouseWheel");
    const HWND parent = ::GetParent(m_hWnd);
    if (parent == nullptr) return FALSE;
    int minimum = 0;
    int maximum = 0;
    ::GetScrollRange(parent, SB_VERT, &minimum, &maximum);
    if (minimum == maximum) return FALSE;
    const int notches = std::abs(static_cast<int>(delta)) / kWheelNotch;
    UINT lines = 0;
    ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    // At least one step is made. With 3 lines per notch, a delta of -240 is 2 notches and 3 * 2 /
    // 3 = 2 steps down; a delta of 60 is 0 notches and still gives 1 step up. A failed settings
    // query leaves lines at 0 and also gives one step.
    const int count = std::max(1, static_cast<int>(lines) * notches / kWheelLinesPerStep);
    const WPARAM step = delta > 0 ? SB_LINEUP : SB_LINEDOWN;
    // Posted rather than sent, so the parent scrolls after this handler has returned.
    for (int i = 0; i < count; ++i) ::PostMessageW(parent, WM_VSCROLL, step, 0);
    return TRUE;
}

void DtmPropertySheet::OnDestroy()
{
    DTM_SCOPE_TRACE("DtmPropertySheet::OnDestroy");
    // Done while the sheet's window still exists, since ReleasePages needs it to find the active
    // page.
    ReleasePages();
    CPropertySheet::OnDestroy();
}

// ---- Commands

template <class Work>
void DtmPropertySheet::RunOperation(Work work)
{
    // Without shared read/write state there is nothing to guard, and the work runs directly.
    if (readWrite == nullptr) {
        work();
        return;
    }
    // The command is dropped, not queued: a second Apply during a running one has no later effect.
    if (readWrite->operationInProgress) return;
    readWrite->BeginOperation();
    // Set for exactly as long as the work runs. The work is called synchronously, so its lambda
    // may capture this and use the pages directly.
    readWrite->updateInProgress = true;
    work();
    readWrite->EndOperation();
    readWrite->updateInProgress = false;
}

void DtmPropertySheet::OnButtonApplyAll()
{
    DTM_SCOPE_TRACE("DtmPropertySheet::OnButtonApplyAll");
    RunOperation([this] {
        for (int index = 0; index < GetPageCount(); ++index) {
            DtmPropertyPage* page = ScreenPage(index);
            // A page never shown has no window and is passed over.
            if (page != nullptr && page->m_hWnd != nullptr) page->OnApply();
        }
        // The yellow labels depend on unsaved edits, which OnApply may have changed, so the whole
        // tab row is repainted. The windows are tested first because page code has run in between.
        if (m_hWnd != nullptr && tabControl.m_hWnd != nullptr) tabControl.Invalidate(TRUE);
    });
}

void DtmPropertySheet::OnButtonApply()
{
    DTM_SCOPE_TRACE("DtmPropertySheet::OnButtonApply");
    RunOperation([this] {
        auto* page = dynamic_cast<DtmPropertyPage*>(GetActivePage());
        if (page == nullptr) {
            DTM_LOG_ERROR("dtmPage Page is null in  DtmPropertySheet:: OnButtonApply");
            // Leaves only the lambda; RunOperation still ends the operation and resets its flag.
            return;
        }
        page->OnApply();
    });
}

// Counts as an operation too, so a redraw requested during an apply is dropped.
void DtmPropertySheet::ReDrawUI()
{
    DTM_SCOPE_TRACE("DtmPropertySheet::ReDrawUI");
    RunOperation([this] {
        for (int index = 0; index < GetPageCount(); ++index) {
            DtmPropertyPage* page = ScreenPage(index);
            if (page != nullptr && page->m_hWnd != nullptr) page->ReDrawPage();
        }
    });
}

void DtmPropertySheet::OnButtonClose()
{
    // Once PrepareToRelease has set releasing, a click on the button has no effect.
    if (!releasing) CDtmWindow::Close();
}

// ---- CDtmWindow

long DtmPropertySheet::Notify(int code)
{
    DTM_SCOPE_TRACE("DtmPropertySheet::Notify");
    switch (code) {
    case kNotifyRefresh:
        for (int index = 0; index < GetPageCount(); ++index) {
            DtmPropertyPage* page = ScreenPage(index);
            if (page != nullptr && page->m_hWnd != nullptr) page->RefreshDataAsync();
        }
        break;
    case kNotifyOfflineDataChanged:
        for (int index = 0; index < GetPageCount(); ++index) {
            DtmPropertyPage* page = ScreenPage(index);
            // Narrower than kNotifyRefresh: pages that do not show the offline data set keep their
            // values.
            if (page != nullptr && page->m_hWnd != nullptr && page->ShowsOfflineDataSet()) page->RefreshDataAsync();
        }
        break;
    // Takes the same path as the button and is likewise dropped while an operation is in progress.
    case kNotifyApplyAll: OnButtonApplyAll(); break;
    case kNotifyRedraw: ReDrawUI(); break;
    case kNotifyPublishDirty:
        if (genericDtm) {
            CComVariant dirty;
            dirty.vt = VT_BOOL;
            // The variant is typed by hand as VT_BOOL, whose true value is VARIANT_TRUE (-1), not
            // 1.
            dirty.boolVal = IsDirty() ? VARIANT_TRUE : VARIANT_FALSE;
            VARIANT_BOOL found = VARIANT_FALSE;
            static_cast<void>(genericDtm->SetApplicationData(CComBSTR(kCheckIsDirtyKey), dirty, &found));
            // The target is published only when there are unsaved edits. Otherwise the earlier
            // target stays in place, so it means something only together with a true dirty value.
            if (dirty.boolVal == VARIANT_TRUE) {
                const CComVariant target(DirtyEditsGoToDevice() ? kDirtyEditsToDevice : kDirtyEditsToDataSet);
                static_cast<void>(genericDtm->SetApplicationData(CComBSTR(kDirtyEditsTargetKey), target, &found));
            }
        }
        break;
    default: break;
    }
    return 0;
}

// Refreshes the first page with a window whose screen has the given name. A non-zero mode or a
// null name does nothing, and the result is 0 whether or not a page was found.
long DtmPropertySheet::NotifyPage(int /*unused*/, wchar_t* pageName, int mode)
{
    if (mode != 0 || pageName == nullptr) return 0;
    for (int index = 0; index < GetPageCount(); ++index) {
        DtmPropertyPage* page = ScreenPage(index);
        if (page == nullptr || page->m_hWnd == nullptr) continue;
        ScreenDefinition* screen = page->GetScreenDefinition();
        if (screen != nullptr && screen->GetName() == pageName) {
            page->RefreshDataAsync();
            break;
        }
    }
    return 0;
}

// Unlike PrepareToRelease, this touches only pages that have a window and leaves releasing alone,
// so the sheet can still be closed by its button.
void DtmPropertySheet::StopSubscription()
{
    for (int index = 0; index < GetPageCount(); ++index) {
        DtmPropertyPage* page = ScreenPage(index);
        if (page == nullptr || page->m_hWnd == nullptr) continue;
        page->StopSubscription();
        page->MarkStopped();
    }
}

bool DtmPropertySheet::PrepareToRelease()
{
    DTM_LOG_INFO("DtmPropertySheet::PrepareToRelease start");
    // Set before the pages are touched, so that from here on Initialize adds no pages and the
    // close button is ignored.
    releasing = true;
    for (int index = GetPageCount() - 1; index >= 0; --index) {
        DtmPropertyPage* page = ScreenPage(index);
        if (page == nullptr) continue;
        page->StopSubscription();
        // Pages without a window are marked as well. None is deleted here; that is left to
        // ReleasePages.
        page->MarkReleased();
    }
    DTM_LOG_INFO("DtmPropertySheet::PrepareToRelease End");
    return true;
}

// Asks about values already written, whereas IsDirty asks about edits still waiting to be written.
int DtmPropertySheet::IsParameterChanged()
{
    for (int index = GetPageCount() - 1; index >= 0; --index) {
        DtmPropertyPage* page = ScreenPage(index);
        if (page != nullptr && page->IsWritten() != 0) return 1;
    }
    return 0;
}

bool DtmPropertySheet::IsDirty()
{
    // Without a window the sheet counts as having no unsaved edits, whatever its pages would
    // answer.
    if (m_hWnd == nullptr) return false;
    for (int index = GetPageCount() - 1; index >= 0; --index) {
        DtmPropertyPage* page = ScreenPage(index);
        if (page != nullptr && page->HasUnsavedChanges()) return true;
    }
    return false;
}

// One unsaved page that applies to the device decides for the whole sheet: with one such page and
// two that apply to the data set, the answer is true.
bool DtmPropertySheet::DirtyEditsGoToDevice()
{
    for (int index = GetPageCount() - 1; index >= 0; --index) {
        DtmPropertyPage* page = ScreenPage(index);
        if (page != nullptr && page->HasUnsavedChanges() && page->AppliesToDevice()) return true;
    }
    return false;
}

long DtmPropertySheet::UserValueChanged(IDtmControl* control)
{
    if (m_hWnd == nullptr) return 0;
    // The change is passed to the active page, the one the user can edit, without searching for
    // the page that holds the control.
    auto* page = dynamic_cast<DtmPropertyPage*>(GetActivePage());
    if (page != nullptr && page->m_hWnd != nullptr) page->UserValueChanged(control);
    // Repaints the tab row so that the label can turn yellow at the first edit.
    if (tabControl.m_hWnd != nullptr) tabControl.Invalidate(TRUE);
    return 0;
}

// The same collection is handed by reference to each page that has a window, in page order.
void DtmPropertySheet::RefreshItems(ItemCollection& items)
{
    for (int index = 0; index < GetPageCount(); ++index) {
        DtmPropertyPage* page = ScreenPage(index);
        if (page != nullptr && page->m_hWnd != nullptr) page->RefreshBoundItems(items);
    }
}

// Needs no page window, so it also finds screens that were built but never shown.
bool DtmPropertySheet::HasPage(const std::wstring& screenName)
{
    for (int index = 0; index < GetPageCount(); ++index) {
        DtmPropertyPage* page = ScreenPage(index);
        if (page != nullptr && page->GetScreenDefinition() != nullptr &&
            page->GetScreenDefinition()->GetName() == screenName) {
            return true;
        }
    }
    return false;
}

// The first page with the name is activated; if none matches, the active page stays as it is.
void DtmPropertySheet::ActivatePageByName(const std::wstring& screenName)
{
    for (int index = 0; index < GetPageCount(); ++index) {
        DtmPropertyPage* page = ScreenPage(index);
        if (page != nullptr && page->GetScreenDefinition() != nullptr &&
            page->GetScreenDefinition()->GetName() == screenName) {
            SetActivePage(index);
            return;
        }
    }
}

// Keeps the tab row's copy in step with the sheet's, so that tabs are blocked for the same time.
// The value is set, not counted: after two calls with 1, a single call with 0 ends the busy state.
int DtmPropertySheet::SetBusy(int value)
{
    busy = value;
    tabControl.busy = value;
    return value;
}

}  // namespace DtmLib
