// The method wizard and its pages over the method bench: building the pages from the use case,
// the page flow driven by the pages' own buttons, page timers, abort methods, the method values,
// cancellable reads, and the decision after a lost device connection.
#include "DtmLib/config/DtmConfiguration.h"
#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/config/UseCaseDefinitions.h"
#include "DtmLib/method/DtmMethodPage.h"
#include "DtmLib/method/DtmMethodWizard.h"

#include "platform/loader/Loader.h"
#include "platform/mfc/ModuleState.h"
#include "platform/tests/GoldenImage.h"
#include "platform/tests/UiTestSupport.h"
#include "platform/text/Utf8.h"
#include "platform/threading/Clock.h"
#include "platform/windows/MessageWait.h"
#include "platform/windows/WindowImage.h"
#include "testsupport/FakeGenericDtm.h"
#include "testsupport/HResultChecks.h"
#include "testsupport/LogCapture.h"
#include "testsupport/MainApartment.h"
#include "testsupport/MethodBench.h"
#include "testsupport/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

// Asks for a single-threaded apartment, which fits a wizard that belongs to the user-interface
// thread: the tests create its windows and pump its messages on their own thread.
WREN_TEST_MAIN_APARTMENT(COINIT_APARTMENTTHREADED);

namespace wren::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Takes the file as UTF-8. A file that cannot be opened yields an empty text and no failure at
// this point.
std::wstring ReadText(const std::wstring& path)
{
    std::ifstream file(utf8::FromWide(path));
    std::stringstream text;
    text << file.rdbuf();
    return utf8::ToWide(text.str());
}

// A method page with its own template whose OK reads the item "PV" before it moves on, or, with
// a reaction set, does what the reaction does instead.
class ReadingMethodPage : public DtmLib::DtmMethodPage {
    DECLARE_DYNCREATE(ReadingMethodPage)

public:
    ReadingMethodPage() : DtmLib::DtmMethodPage(9001) {}
    // 1 lets the page move on, 0 keeps it where it is. The outcome of the read is ignored, so the
    // page moves on even when the bench has no value for it.
    int HandleOKBtnClick() override
    {
        if (okReaction) return okReaction(*this);
        DtmLib::ItemValueResult result;
        (void)CancellableReadItem(L"PV", result);
        return 1;
    }
    void SetCancel(bool enable) { EnableButton(DtmLib::kMethodCancelButton, enable); }

    // Static because the provider creates the pages, so a test has no instance to set it on before
    // the method opens. It outlives the test and has to be cleared at its end.
    static inline std::function<int(ReadingMethodPage&)> okReaction;
};
IMPLEMENT_DYNCREATE(ReadingMethodPage, DtmLib::DtmMethodPage)

// A method of the configuration in a wizard inside a parent window, over the bench.
class MethodWizardTest : public ::testing::Test {
protected:
    // Makes the provider's library the resource handle and gives the fake the answers that
    // building the pages asks for. Tests about finding templates put the old handle back before
    // they open a method.
    MethodWizardTest()
    {
        provider = LoadLibraryW(
            (std::wstring(WREN_METHOD_PROVIDER_DIR) + MapModuleFileName(L"MethodTestProvider.dll")).c_str());
        // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used in a
        // constructor.
        EXPECT_NE(provider, nullptr);
        previousResources = AfxGetResourceHandle();
        AfxSetResourceHandle(provider);
        // IsFeatureEnabled asks the business object for this path, while the page factory uses the
        // one that Open passes to SetAppPath; both must lead to the provider's folder.
        dtm->SetTextAnswer(L"IGenericDtm::GetAppPath", WREN_METHOD_PROVIDER_DIR);
        dtm->SetTranslation(L"STEP1_TEXT", L"Connect the reference sensor.");
        // The label of the first page of Trim, hence also the title of that method's pages without
        // a label of their own.
        dtm->SetTranslation(L"STEP1_LABEL", L"Step one");
        // The sheet is created as a child of this window, so it must exist before Open is called.
        parent = windowClass.Create(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 520, 360}, 0, L"", 0);
    }
    // The wizard goes before the parent, since its sheet is a child window that would otherwise be
    // destroyed under it. The helper and the bench are members and outlive this body, so the
    // wizard can still reach them while it cleans up its pages.
    ~MethodWizardTest() override
    {
        delete wizard;
        PumpPendingMessages();
        if (IsWindow(parent)) DestroyWindow(parent);
        PumpPendingMessages();
        AfxSetResourceHandle(previousResources);
    }

    // Loads the configuration (the file's text with `edit` applied) and opens the use case.
    void Open(const std::wstring& useCase, std::function<void(std::wstring&)> edit = {})
    {
        // The edit is applied before either reader sees the text, so the fake business object and
        // the configuration helper work on the same configuration.
        std::wstring text = ReadText(std::wstring(WREN_METHOD_DATA_DIR) + L"MethodConfiguration.xml");
        if (edit) edit(text);
        const std::wstring path = folder.WidePath() + L"/MethodConfiguration.xml";
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete when LoadConfiguration reads it below.
        std::ofstream(utf8::FromWide(path)) << utf8::FromWide(text);
        // A failing ASSERT leaves Open alone; the test that called it runs on.
        ASSERT_OK(dtm->LoadConfiguration(text));
        helper.SetGenericDtm(dtm);
        auto root = std::make_unique<DtmLib::DtmConfiguration>();
        root->RegisterElementClasses();
        ASSERT_OK(root->LoadConfiguration(path));
        helper.SetConfiguration(root.release());

        wizard = new DtmLib::DtmMethodWizard();
        wizard->useCase = helper.GetUseCaseDefinition(useCase);
        ASSERT_NE(wizard->useCase, nullptr);
        wizard->SetGenericDtm(CComPtr<IGenericDtm>(dtm.p));
        wizard->configurationHelper = &helper;
        wizard->pageGui = &bench;
        wizard->SetAppPath(WREN_METHOD_PROVIDER_DIR);
        // Comes after all the setters: pages are given the services while they are built, and one
        // assigned later would not be passed on to them.
        wizard->Initialize();
        // A use case that runs a function has no pages, and then no sheet is created.
        if (wizard->GetPageCount() > 0) {
            ASSERT_TRUE(wizard->Create(CWnd::FromHandle(parent)));
        }
        PumpPendingMessages();
    }

    DtmLib::DtmMethodPage* Active() const { return dynamic_cast<DtmLib::DtmMethodPage*>(wizard->GetActivePage()); }
    // The placeholder makes a failed comparison readable and avoids a null page.
    std::wstring ActiveName() const { return Active() != nullptr ? Active()->GetPageText() : L"(none)"; }
    // In sheet order. The cast is not tested, so this relies on the sheet holding method pages
    // only.
    std::vector<std::wstring> PageNames() const
    {
        std::vector<std::wstring> names;
        for (int index = 0; index < wizard->GetPageCount(); ++index)
            names.push_back(dynamic_cast<DtmLib::DtmMethodPage*>(wizard->GetPage(index))->GetPageText());
        return names;
    }
    HWND Button(int id) const { return Active() != nullptr ? ::GetDlgItem(Active()->m_hWnd, id) : nullptr; }
    std::wstring ButtonText(int id) const
    {
        // Holds up to 31 characters, and stays empty when the button does not exist.
        wchar_t text[32] = {};
        GetWindowTextW(Button(id), text, 32);
        return text;
    }
    // A missing button reads as disabled, because IsWindowEnabled answers FALSE for it.
    bool Enabled(int id) const { return IsWindowEnabled(Button(id)) != FALSE; }
    // A click on a button of the active page, as the button reports it.
    void Click(int id)
    {
        const HWND button = Button(id);
        ASSERT_NE(button, nullptr);
        // Sent straight to the page's window, past the button, so a disabled button does not hold
        // the click back; the page has to deal with it. The call returns after the page has
        // handled the click, and the pump then delivers what was posted meanwhile.
        SendMessageW(Active()->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
        PumpPendingMessages();
    }
    // The provider's test functions leave their own name as application data, so an existing key
    // shows that the function ran.
    bool Marked(const wchar_t* key) const { return dtm->ApplicationData(key).has_value(); }

    CComPtr<FakeGenericDtm> dtm = FakeGenericDtm::Create();
    DtmLib::DtmConfigurationHelper helper;
    MethodBench bench;
    UiWindowClass windowClass{L"WrenMethodWizardTest"};
    HWND parent = nullptr;
    HINSTANCE provider = nullptr;
    HINSTANCE previousResources = nullptr;
    TempFolder folder;
    // A plain pointer because table tests delete and reopen the wizard for each row. They set it
    // to null in between, so the destructor does not delete it twice if Open stops early.
    DtmLib::DtmMethodWizard* wizard = nullptr;
};

// ---- Building the method

TEST_F(MethodWizardTest, BuildsOnePagePerIncludedScreenInfoWithItsSettings)
{
    // Must be in place before Open, since the expected error is logged while the pages are built.
    LogCapture log(log4cxx::Level::getError());
    Open(L"Trim");
    // The configuration also names a screen that has no definition; it is missing here and the
    // pages after it are still built. Step2 depends on a feature, so its presence shows that the
    // condition was evaluated and held.
    EXPECT_THAT(PageNames(), ElementsAre(L"Step1", L"Step2", L"Step3", L"ConfirmCancel", L"UndoPage",
                                         L"MethodCancelPage", L"MethodCompletePage"));
    EXPECT_THAT(log.Errors(), Contains(" DtmMethodWizard::Initialize : Screen Definition null"));
    DtmLib::DtmMethodPage* step1 = wizard->GetPageByName(L"Step1");
    ASSERT_NE(step1, nullptr);
    // The id is the order given in the screen info.
    EXPECT_EQ(step1->GetPageId(), 1);
    EXPECT_EQ(step1->GetMessage(), L"Connect the reference sensor.");
    EXPECT_EQ(step1->GetPageKind(), DtmLib::kIntermediatePage);
    // Step3 differs from Step1 by its finish button setting, which makes it final.
    EXPECT_EQ(wizard->GetPageByName(L"Step3")->GetPageKind(), DtmLib::kFinalPage);
    EXPECT_EQ(wizard->GetPageByName(L"NoSuchPage"), nullptr);
    // The sheet's own wizard buttons are gone; the pages carry theirs.
    for (const int id : {0x3023, 0x3024, 0x3025, IDCANCEL}) EXPECT_EQ(::GetDlgItem(wizard->m_hWnd, id), nullptr);
}

// The pages that methods share (the write-protect, lock and cancel pages) were titled "Method": a
// page without a title of its own takes the method's, the use case's own or its first page's.
struct MethodTitleCase {
    // Becomes part of the test's name, so it may contain only letters, digits and underscores.
    const char* name;
    const wchar_t* from;  // replaced in the configuration by `to` (nothing when null)
    const wchar_t* to;
    // The translated title expected on the pages that have no label.
    const wchar_t* methodTitle;
};

class MethodTitleTest : public MethodWizardTest, public ::testing::WithParamInterface<MethodTitleCase> {
protected:
    // Reads the title from the structure that the sheet control uses, and tells a missing page or
    // title apart from a wrong one by the placeholder.
    std::wstring Title(const wchar_t* page) const
    {
        const DtmLib::DtmMethodPage* found = wizard->GetPageByName(page);
        return found != nullptr && found->m_psp.pszTitle != nullptr ? std::wstring(found->m_psp.pszTitle)
                                                                    : std::wstring(L"(none)");
    }
};

TEST_P(MethodTitleTest, PageWithoutATitleOfItsOwnTakesTheMethodsTitle)
{
    const MethodTitleCase& row = GetParam();
    // Set before Open because titles are translated while the pages are built.
    dtm->SetTranslation(L"STEP2_LABEL", L"Step two");
    dtm->SetTranslation(L"STEP3_LABEL", L"Step three");
    dtm->SetTranslation(L"TRIM_LABEL", L"Sensor Trim");
    Open(L"Trim", [&row](std::wstring& text) {
        if (row.from == nullptr) return;
        // Only the first occurrence is replaced. The search is asserted, so a changed
        // configuration file fails here instead of silently testing the unedited method.
        const std::size_t at = text.find(row.from);
        ASSERT_NE(at, std::wstring::npos);
        text.replace(at, std::wcslen(row.from), row.to);
    });
    // Neither page has a label of its own. In FirstPageWithoutOne the search passes Step1, now
    // without a label, and the conditional Step2, and stops at Step3. In UseCasesOwn it ends at
    // the use case before looking at a page.
    EXPECT_EQ(Title(L"MethodCancelPage"), row.methodTitle);
    EXPECT_EQ(Title(L"ConfirmCancel"), row.methodTitle);
    // A page's own title stays.
    EXPECT_EQ(Title(L"Step2"), L"Step two");
}

INSTANTIATE_TEST_SUITE_P(
    MethodWizardTest, MethodTitleTest,
    ::testing::Values(MethodTitleCase{"FirstPage", nullptr, nullptr, L"Step one"},
                      // Step2 is passed over too: the method may leave it out.
                      MethodTitleCase{"FirstPageWithoutOne", L"name=\"Step1\" type=\"Step\" label=\"STEP1_LABEL\"",
                                      L"name=\"Step1\" type=\"Step\"", L"Step three"},
                      MethodTitleCase{"UseCasesOwn", L"name=\"Trim\" id=\"40\"",
                                      L"name=\"Trim\" label=\"TRIM_LABEL\" id=\"40\"", L"Sensor Trim"}),
    [](const ::testing::TestParamInfo<MethodTitleCase>& info) { return std::string(info.param.name); });

// A plain method page looked for the provider's template among the resources of the process's
// resource handle, where a provider's library is not: no page could be made.
TEST_F(MethodWizardTest, PlainPageShowsTheTemplateOfTheProvidersLibrary)
{
    // Undoes what the constructor set up, so the template can be found only through the library
    // that the page itself names.
    AfxSetResourceHandle(previousResources);
    Open(L"Trim");
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(Active()->m_psp.hInstance, provider);
    EXPECT_NE(Active()->m_hWnd, nullptr);
    EXPECT_EQ(ButtonText(DtmLib::kMethodOkButton), L"Next");
}

// A page class with its own template, made by a provider whose library holds that template while
// the process's resource handle does not.
TEST_F(MethodWizardTest, PageWithItsOwnTemplateFindsItInTheProvidersLibrary)
{
    AfxSetResourceHandle(previousResources);
    Open(L"Reading");
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(Active()->m_psp.hInstance, provider);
    EXPECT_NE(Active()->m_hWnd, nullptr);
}

TEST_F(MethodWizardTest, ModuleAndMethodUseCaseRunsTheFunctionAndBuildsNoPages)
{
    // This use case names both a module and a method, so Initialize calls the function and never
    // reads screen infos.
    Open(L"WholeMethod");
    EXPECT_EQ(wizard->GetPageCount(), 0);
    EXPECT_TRUE(Marked(L"RunWholeMethod"));
}

// ---- The page flow

TEST_F(MethodWizardTest, ThreePageMethodDrivenByNextBackAndFinish)
{
    Open(L"Trim");
    EXPECT_EQ(ActiveName(), L"Step1");
    EXPECT_EQ(ButtonText(DtmLib::kMethodOkButton), L"Next");
    EXPECT_TRUE(Enabled(DtmLib::kMethodCancelButton));
    Click(DtmLib::kMethodOkButton);
    EXPECT_EQ(ActiveName(), L"Step2");
    Click(DtmLib::kMethodBackButton);
    EXPECT_EQ(ActiveName(), L"Step1");
    // Back on Step1, the first click leads to Step2 and the second to Step3.
    Click(DtmLib::kMethodOkButton);
    Click(DtmLib::kMethodOkButton);
    EXPECT_EQ(ActiveName(), L"Step3");
    EXPECT_EQ(ButtonText(DtmLib::kMethodOkButton), L"Finish");
    // With no abort method waiting, the final page offers no Cancel.
    EXPECT_FALSE(Enabled(DtmLib::kMethodCancelButton));
    EXPECT_EQ(bench.closes, 0);
    Click(DtmLib::kMethodOkButton);
    EXPECT_EQ(bench.closes, 1);
    // The bench stays connected, so none of the clicks may raise the question about the
    // connection.
    EXPECT_TRUE(bench.messages.empty());
}

TEST_F(MethodWizardTest, EachPageAsDrawn)
{
    Open(L"Trim");
    // Pumps first, so that pending paint messages are handled before the window is drawn into the
    // image.
    const auto image = [&] {
        PumpPendingMessages();
        return RenderWindow(wizard->m_hWnd);
    };
    EXPECT_TRUE(MatchesGolden(*image(), "method-step1", 8, 40));
    Click(DtmLib::kMethodOkButton);
    EXPECT_TRUE(MatchesGolden(*image(), "method-step2", 8, 40));
    Click(DtmLib::kMethodOkButton);
    EXPECT_TRUE(MatchesGolden(*image(), "method-step3-finish", 8, 40));
    bench.connected = false;
    bench.messageAnswers = {L"buttonNo"};
    // Back is used because Finish on a final page acts without asking about the connection; the No
    // answer then brings up the abort page.
    Click(DtmLib::kMethodBackButton);
    ASSERT_EQ(ActiveName(), DtmLib::kAbortDueToConnectionFailure);
    EXPECT_TRUE(MatchesGolden(*image(), "method-connection-abort", 8, 40));
}

// A final page became a Next page for good once an abort method had waited, and its Next went to
// the next page in the sheet's order. It stays final: while an abort method waits it offers Next
// (which runs the abort method) and Cancel, afterwards Finish again, which ends the method. The
// undo steps it runs end on the cancel page: a method with undo steps left did not complete.
TEST_F(MethodWizardTest, FinalPageStaysFinalWhileAnAbortMethodWaits)
{
    Open(L"Trim");
    // Waits in the list when Step3 is shown, which is what turns its Finish into Next and enables
    // Cancel.
    wizard->AddAbortMethod(L"UndoPage", true);
    wizard->SetActivePageByName(L"Step3");
    EXPECT_EQ(ButtonText(DtmLib::kMethodOkButton), L"Next");
    EXPECT_TRUE(Enabled(DtmLib::kMethodCancelButton));
    EXPECT_EQ(Active()->GetPageKind(), DtmLib::kFinalPage);
    Click(DtmLib::kMethodOkButton);
    EXPECT_EQ(ActiveName(), L"UndoPage");
    // The entry leaves the list as soon as its page is shown, not when the page is finished.
    EXPECT_EQ(wizard->AbortMethodCount(), 0u);
    // UndoPage was the last entry, so its next page has been set to an end page.
    Click(DtmLib::kMethodOkButton);
    EXPECT_EQ(ActiveName(), L"MethodCancelPage");
    EXPECT_EQ(bench.closes, 0);

    // The list is empty by now, so the same page comes back with Finish.
    wizard->SetActivePageByName(L"Step3");
    EXPECT_EQ(ButtonText(DtmLib::kMethodOkButton), L"Finish");
    EXPECT_FALSE(Enabled(DtmLib::kMethodCancelButton));
    Click(DtmLib::kMethodOkButton);
    EXPECT_EQ(bench.closes, 1);
}

TEST_F(MethodWizardTest, CancelPaths)
{
    const struct {
        const char* name;
        const wchar_t* from;
        // Name and whether it is a page, in the order in which they are added and run.
        std::vector<std::pair<std::wstring, bool>> aborts;
        const wchar_t* shown;
        int closes;
        // Whether the function UndoStep left its mark.
        bool undone;
    } cases[] = {
        {"no abort method: the page's cancel page", L"Step1", {}, L"ConfirmCancel", 0, false},
        {"no abort method, no cancel page: MethodCancelPage", L"Step2", {}, L"MethodCancelPage", 0, false},
        {"an abort page is shown", L"Step2", {{L"UndoPage", true}}, L"UndoPage", 0, false},
        {"a function, then a page", L"Step2", {{L"UndoStep", false}, {L"UndoPage", true}}, L"UndoPage", 0, true},
        {"functions only: the cancel page", L"Step2", {{L"UndoStep", false}}, L"MethodCancelPage", 0, true},
        {"an unbound function is dropped", L"Step2", {{L"UnboundStep", false}}, L"MethodCancelPage", 0, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The old wizard goes first, as it still uses the business object and the bench. Both are
        // then replaced, so that no mark or message of one row shows up in the next.
        delete wizard;
        wizard = nullptr;
        dtm = FakeGenericDtm::Create();
        bench = MethodBench();
        Open(L"Trim");
        wizard->SetActivePageByName(row.from);
        for (const auto& [name, isPage] : row.aborts) wizard->AddAbortMethod(name, isPage);
        // For the row with a function and a page, one click runs UndoStep, which leaves its mark,
        // and then shows UndoPage.
        Click(DtmLib::kMethodCancelButton);
        EXPECT_EQ(ActiveName(), row.shown);
        EXPECT_EQ(bench.closes, row.closes);
        EXPECT_EQ(Marked(L"UndoStep"), row.undone);
        // Holds for every row: an entry is taken off whether it ran, was shown or was dropped.
        EXPECT_EQ(wizard->AbortMethodCount(), 0u);
    }
}

TEST_F(MethodWizardTest, AbortPageOkRunsTheNextAbortMethodThenTheEndPage)
{
    Open(L"Trim");
    wizard->SetActivePageByName(L"Step2");
    wizard->AddAbortMethod(L"UndoPage", true);
    Click(DtmLib::kMethodCancelButton);
    ASSERT_EQ(ActiveName(), L"UndoPage");
    // The flag decides the end page: because it is 1, the OK below leads to MethodCancelPage and
    // not to MethodCompletePage.
    EXPECT_EQ(wizard->IsCancelled(), 1);
    Click(DtmLib::kMethodOkButton);
    EXPECT_EQ(ActiveName(), L"MethodCancelPage");
    // The cancel path ran on Step2: it activates nothing any more.
    LogCapture log(log4cxx::Level::getError());
    wizard->GetPageByName(L"Step2")->ActivatePage(L"Step1");
    EXPECT_EQ(ActiveName(), L"MethodCancelPage");
    EXPECT_THAT(log.Errors(),
                ElementsAre("DtmMethodPage::ActivatePage<=========> _IsPageCancelCalled is TRUE for the page Step1"));
    Click(DtmLib::kMethodOkButton);  // Finish of the end page
    EXPECT_EQ(bench.closes, 1);
}

TEST_F(MethodWizardTest, MissingModuleAbortEntryNoLongerBlocksTheLaterUndoSteps)
{
    Open(L"Trim");
    // No module has this name. The entry is dropped inside the call, and the same call goes on to
    // UndoStep.
    wizard->AddAbortMethod(L"NoSuchModule", false);
    wizard->AddAbortMethod(L"UndoStep", false);
    LogCapture log(log4cxx::Level::getError());
    // 0 although the list is empty afterwards: this call found entries and switched to an end
    // page. The second call finds nothing and gives 1.
    EXPECT_EQ(wizard->ExecuteAbortMethods(), 0);
    EXPECT_EQ(wizard->ExecuteAbortMethods(), 1);  // nothing left
    EXPECT_TRUE(Marked(L"UndoStep"));
    EXPECT_EQ(wizard->AbortMethodCount(), 0u);
    // The list was run directly and not through Cancel, so the cancelled flag is still 0 and the
    // completion page is chosen.
    EXPECT_EQ(ActiveName(), L"MethodCompletePage");
    EXPECT_THAT(log.Errors(), Contains(HasSubstr("DtmMethodWizard::ExecuteAbortMethods moduleDef NULL")));
}

TEST_F(MethodWizardTest, AbortPagesOneAfterTheOther)
{
    Open(L"Trim");
    wizard->AddAbortMethod(L"UndoPage", true);
    wizard->AddAbortMethod(L"ConfirmCancel", true);
    EXPECT_EQ(wizard->ExecuteAbortMethods(), 0);
    EXPECT_EQ(ActiveName(), L"UndoPage");
    // ConfirmCancel still waits behind this page, so Cancel is off here.
    EXPECT_FALSE(Enabled(DtmLib::kMethodCancelButton));
    // Takes the last entry, which gives ConfirmCancel an end page as its next page.
    EXPECT_EQ(wizard->ExecuteAbortMethods(), 0);
    EXPECT_EQ(ActiveName(), L"ConfirmCancel");
    Click(DtmLib::kMethodOkButton);  // its next page now is the end page
    EXPECT_EQ(ActiveName(), L"MethodCompletePage");
}

TEST_F(MethodWizardTest, AbortListServices)
{
    Open(L"Trim");
    // The same name goes in as a page and as a function; one removal takes both and leaves B
    // alone.
    wizard->AddAbortMethod(L"A", true);
    wizard->AddAbortMethod(L"B", false);
    wizard->AddAbortMethod(L"A", false);
    EXPECT_TRUE(wizard->IsAbortMethodAdded(L"A"));
    wizard->RemoveAbortMethod(L"A");
    EXPECT_FALSE(wizard->IsAbortMethodAdded(L"A"));
    ASSERT_EQ(wizard->AbortMethodCount(), 1u);
    EXPECT_EQ(wizard->AbortMethods().front().name, L"B");
    wizard->ClearAbortMethods();
    // Cleared entries are not run, and the empty list answers that the method may close.
    EXPECT_EQ(wizard->ExecuteAbortMethods(), 1);
}

TEST_F(MethodWizardTest, TwoQuickClicksOnOkHandleTheFirstOnly)
{
    Open(L"Reading");
    ASSERT_EQ(ActiveName(), L"Read1");
    // The provider names the page class, which the test program registered by that name.
    ASSERT_NE(Active(), nullptr);
    EXPECT_TRUE(Active()->IsKindOf(ReadingMethodPage::GetThisClass()));
    // The second click arrives while the first waits for its read (a nested message loop).
    int nested = 0;
    // Runs inside the bench's read. The counter lets only the first read click again; otherwise a
    // handled click would start another read and nest without end.
    bench.duringRead = [&] {
        if (nested++ == 0) Click(DtmLib::kMethodOkButton);
    };
    Click(DtmLib::kMethodOkButton);
    // Read2 and not Read3: the second click moved nothing, and the single read shows that it did
    // not reach the handler's work either.
    EXPECT_EQ(ActiveName(), L"Read2");
    EXPECT_EQ(bench.ReadCount(L"PV"), 1);
}

// A Next that the page refuses (HandleOKBtnClick 0: a typed value refused, a step that goes on
// later) leaves the page with Next and with Cancel as before the click, so that the engineer may
// leave instead of correcting; a step that sets Cancel itself, or moves to another page, keeps
// what it did.
TEST_F(MethodWizardTest, RefusedNextGivesCancelBack)
{
    const struct {
        const char* name;
        // Forced on the button right before the click, whatever the page had set itself.
        bool cancelBefore;
        std::function<int(ReadingMethodPage&)> reaction;
        const wchar_t* shown;
        bool cancelAfter;
    } cases[] = {
        {"refused: Cancel back", true, [](ReadingMethodPage&) { return 0; }, L"Read1", true},
        {"refused on a page without Cancel: still off", false, [](ReadingMethodPage&) { return 0; }, L"Read1", false},
        {"the step turns Cancel off: off", true,
         [](ReadingMethodPage& page) {
             page.SetCancel(false);
             return 0;
         },
         L"Read1", false},
        {"the step turns Cancel on: on", false,
         [](ReadingMethodPage& page) {
             page.SetCancel(true);
             return 0;
         },
         L"Read1", true},
        {"the step moves on by name", true,
         [](ReadingMethodPage& page) {
             page.ActivatePage(L"Read3");
             return 0;
         },
         L"Read3", true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Deleted before the bench is replaced, because the wizard's pages still use it while they
        // are cleaned up. The business object is kept, as this test looks at none of its marks.
        delete wizard;
        wizard = nullptr;
        bench = MethodBench();
        // Set before Open so that every page of this row, made later by the provider, finds it.
        ReadingMethodPage::okReaction = row.reaction;
        Open(L"Reading", [](std::wstring& text) {
            // Adds a cancel page to the method, both as a screen info and as a screen, so that
            // Cancel has somewhere to go. A text that is not found makes replace throw, so the
            // test cannot pass on an unedited configuration.
            const std::wstring read3 = L"<screenInfo name=\"Read3\" order=\"3\"/>";
            text.replace(text.find(read3), read3.size(),
                         read3 + L"<screenInfo name=\"MethodCancelPage\" order=\"4\" finishButton=\"1\"/>");
            const std::wstring screen = L"<screen name=\"Read3\" type=\"Reading\"/>";
            text.replace(text.find(screen), screen.size(),
                         screen + L"<screen name=\"MethodCancelPage\" type=\"Step\"/>");
        });
        ASSERT_EQ(ActiveName(), L"Read1");
        ::EnableWindow(Button(DtmLib::kMethodCancelButton), row.cancelBefore ? TRUE : FALSE);
        Click(DtmLib::kMethodOkButton);
        EXPECT_EQ(ActiveName(), row.shown);
        // OK has to be usable again after a refusal too, or the user could not try a second time.
        EXPECT_TRUE(Enabled(DtmLib::kMethodOkButton));
        EXPECT_EQ(Enabled(DtmLib::kMethodCancelButton), row.cancelAfter);
        if (row.cancelAfter) {
            // Cancel then acts: the method goes to its cancel page.
            Click(DtmLib::kMethodCancelButton);
            EXPECT_EQ(ActiveName(), L"MethodCancelPage");
        }
    }
    // The reaction is static and would otherwise act in later tests that open this page class.
    ReadingMethodPage::okReaction = nullptr;
}

// ---- Page timers

TEST_F(MethodWizardTest, PageTimerPressesOkTwoSecondsAfterActivationUnlessThePageWasLeft)
{
    // Created before the wizard, so that the page timers run on test time and the test need not
    // wait.
    ManualClockForTesting clock;
    Open(L"Trim");
    Click(DtmLib::kMethodOkButton);
    ASSERT_EQ(ActiveName(), L"Step2");
    Active()->SetPageTimer(2000, DtmLib::kMethodOkButton);
    // Leaves and comes back, because the delay counts from the activation of the page.
    wizard->SetActivePageByName(L"Step1");
    wizard->SetActivePageByName(L"Step2");
    // 1990 ms are short of the 2000 set above; the next 20 make 2010, and the timer presses OK.
    AdvanceAndPump(clock, 1990);
    EXPECT_EQ(ActiveName(), L"Step2");
    AdvanceAndPump(clock, 20);
    EXPECT_EQ(ActiveName(), L"Step3");

    wizard->SetActivePageByName(L"Step2");
    // Half of the delay passes before Back leaves the page. Its timer must be gone then: 4000 ms
    // after the activation, Step1 still shows.
    AdvanceAndPump(clock, 1000);
    Click(DtmLib::kMethodBackButton);
    EXPECT_EQ(ActiveName(), L"Step1");
    EXPECT_TRUE(wizard->GetPageByName(L"Step2")->PageTimerIdsForTesting().empty());
    AdvanceAndPump(clock, 3000);
    EXPECT_EQ(ActiveName(), L"Step1");
}

TEST_F(MethodWizardTest, PageTimerIdsStayDistinctPastTheMessageNameTable)
{
    Open(L"Trim");
    wizard->SetActivePageByName(L"Step2");
    DtmLib::DtmMethodPage* page = Active();
    constexpr int kStarts = 16400;  // more than the 16,384 names of the message-name table
    for (int start = 0; start < kStarts; ++start) page->StartPageTimer();
    const auto& ids = page->PageTimerIdsForTesting();
    // One more than was started here, for the timer already running since Step2 was activated.
    ASSERT_EQ(ids.size(), static_cast<std::size_t>(kStarts + 1));
    // A set drops repeated values, so an equal size means that no id occurs twice.
    EXPECT_EQ(std::set<UINT_PTR>(ids.begin(), ids.end()).size(), ids.size());
    // Windows uses 0 as the failure result of SetTimer, so it must not appear among running
    // timers.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0u), 0);
    wizard->SetActivePageByName(L"Step1");
    EXPECT_TRUE(page->PageTimerIdsForTesting().empty());
}

// ---- Values and reads

TEST_F(MethodWizardTest, MethodValuesAreSharedByThePages)
{
    Open(L"Trim");
    // Set through Step1 and read back through Step3: the value lives in the wizard's map, not in
    // the page.
    Active()->SetMethodValue(DtmLib::ItemValue(L"Offset", CComVariant(2.5)));
    wizard->SetActivePageByName(L"Step3");
    EXPECT_EQ(Active()->GetMethodValue(L"Offset").GetValue(), CComVariant(2.5));
    // Asking for an unknown name gives an empty value whose name is empty as well, since the map
    // creates it without one.
    const DtmLib::ItemValue unset = Active()->GetMethodValue(L"NeverSet");
    EXPECT_EQ(unset.GetValueRef().vt, VT_EMPTY);
    EXPECT_EQ(unset.GetName(), L"");
}

TEST_F(MethodWizardTest, CancellableReadsAreCancelledWhenThePageIsLeft)
{
    Open(L"Trim");
    // Only PV is scripted; the read of NoAnswer further down therefore ends with a failure status
    // in its result.
    bench.ScriptRead(L"PV", {MethodBench::Value(L"PV", CComVariant(21.5))});
    DtmLib::DtmMethodPage* page = Active();
    DtmLib::ItemValueResult result;
    EXPECT_EQ(page->CancellableReadItem(L"PV", result), DtmLib::StatusCode(0));
    EXPECT_EQ(result.GetValue(), CComVariant(21.5));
    EXPECT_EQ(result.GetStatus(), DtmLib::StatusCode(0));
    DtmLib::ItemValueResult missing;
    (void)page->CancellableReadItem(L"NoAnswer", missing);
    EXPECT_EQ(missing.GetStatus(), DtmLib::kStatusFailure);
    EXPECT_EQ(page->CancellableWriteItem(L"Offset", CComVariant(1.25)), DtmLib::StatusCode(0));
    EXPECT_THAT(bench.writes, ElementsAre(L"Offset=1.25"));
    const std::vector<std::wstring> pending = page->PendingRequestsForTesting();
    // Two reads and one write. The read that failed counts as well, since its request stays listed
    // until the page is left.
    ASSERT_EQ(pending.size(), 3u);
    Click(DtmLib::kMethodOkButton);
    // Compared as a whole, so the requests must be cancelled completely and in the order they were
    // made.
    EXPECT_EQ(bench.cancelledRequests, pending);
    EXPECT_TRUE(page->PendingRequestsForTesting().empty());
}

TEST_F(MethodWizardTest, ReadAndWriteResultsAreClassified)
{
    using DtmLib::DtmMethodWizard;
    const struct {
        const char* name;
        // Fed to a read and a write collection alike, since both checks must classify in the same
        // way. In the row with a failure first, the later 0 must not overwrite the reported code.
        std::vector<std::uint32_t> statuses;
        int ok;
        std::uint32_t status;
    } cases[] = {
        {"empty", {}, 1, 0},
        {"success then warning", {0, 0x04000001}, 1, 0x04000001},
        {"failure then success", {0x80000002, 0}, 0, 0x80000002},
        {"failure with the warning bit", {0x84000000}, 0, 0x84000000},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        DtmLib::ItemValueResultCollection reads;
        DtmLib::ItemResultCollection writes;
        int index = 0;
        for (const std::uint32_t code : row.statuses) {
            // A name of its own for each result keeps them separate entries in the collections.
            const std::wstring name = L"item" + std::to_wstring(index++);
            reads.Add(DtmLib::ItemValueResult(name, DtmLib::StatusCode(code)));
            writes.Add(DtmLib::ItemResult(name, DtmLib::StatusCode(code)));
        }
        // Starts with all bits set, so the empty row shows that the check itself writes 0.
        DtmLib::StatusCode status(0xFFFFFFFF);
        EXPECT_EQ(DtmMethodWizard::CheckReadResults(reads, &status), row.ok);
        EXPECT_EQ(status.GetCode(), row.status);
        EXPECT_EQ(DtmMethodWizard::CheckWriteResults(writes, &status), row.ok);
        EXPECT_EQ(status.GetCode(), row.status);
    }
}

// ---- Connection loss

TEST_F(MethodWizardTest, ConnectionLossAsksWhetherToGoOn)
{
    const struct {
        const char* name;
        // One answer for each time the wizard asks; {false, true} is used up by the two questions
        // of a single check and raises no message.
        std::deque<bool> connection;
        std::deque<std::wstring> answers;
        const wchar_t* shown;  // after a click on Next on Step1
        std::size_t questions;
    } cases[] = {
        {"connected", {true}, {}, L"Step2", 0},
        {"back between the two questions", {false, true}, {}, L"Step2", 0},
        {"Yes goes on", {false, false}, {L"buttonYes"}, L"Step2", 1},
        {"No shows the abort page", {false, false}, {L"buttonNo"}, DtmLib::kAbortDueToConnectionFailure, 1},
        {"no answer counts as No", {false, false}, {}, DtmLib::kAbortDueToConnectionFailure, 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        delete wizard;
        wizard = nullptr;
        bench = MethodBench();
        Open(L"Trim");
        // Scripted after Open, so that opening the method cannot use up answers meant for the
        // click.
        bench.connectionAnswers = row.connection;
        bench.messageAnswers = row.answers;
        Click(DtmLib::kMethodOkButton);
        EXPECT_EQ(ActiveName(), row.shown);
        // An ASSERT, because the first message is indexed below.
        ASSERT_EQ(bench.messages.size(), row.questions);
        if (row.questions != 0) {
            const BenchMessage& question = bench.messages[0];
            EXPECT_EQ(question.kind, L"messageStop");
            EXPECT_EQ(question.buttons, L"buttonsYesNo");
            EXPECT_EQ(question.defaultButton, L"buttonNo");
            EXPECT_EQ(question.title, L"Communication Failure");
            EXPECT_EQ(question.text, L"Device disconnected. Do you want to continue the method execution?");
        }
    }
}

TEST_F(MethodWizardTest, FurtherNoReusesTheOneAbortPage)
{
    Open(L"Trim");
    bench.connected = false;
    bench.messageAnswers = {L"buttonNo"};
    Click(DtmLib::kMethodOkButton);
    ASSERT_EQ(ActiveName(), DtmLib::kAbortDueToConnectionFailure);
    EXPECT_EQ(ButtonText(DtmLib::kMethodOkButton), L"Finish");
    EXPECT_FALSE(Enabled(DtmLib::kMethodCancelButton));
    // Counted with the abort page already added, so an equal count at the end means that no second
    // one was made.
    const int pages = wizard->GetPageCount();

    wizard->SetActivePageByName(L"Step2");
    // The first No has been used up; the next question needs an answer of its own.
    bench.messageAnswers = {L"buttonNo"};
    Click(DtmLib::kMethodBackButton);
    EXPECT_EQ(ActiveName(), DtmLib::kAbortDueToConnectionFailure);
    EXPECT_EQ(wizard->GetPageCount(), pages);

    // Finish on the abort page closes the method, though the device is still disconnected and no
    // answer is left.
    Click(DtmLib::kMethodOkButton);
    EXPECT_EQ(bench.closes, 1);
}

TEST_F(MethodWizardTest, FinalPageActsWithoutAskingButBackStillAsks)
{
    Open(L"Trim");
    wizard->SetActivePageByName(L"Step3");
    bench.connected = false;
    // One answer for the one expected question, raised by Back. The unchanged message count after
    // Finish shows that the final page did not ask.
    bench.messageAnswers = {L"buttonYes"};
    Click(DtmLib::kMethodBackButton);
    EXPECT_EQ(bench.messages.size(), 1u);
    EXPECT_EQ(ActiveName(), L"Step2");
    wizard->SetActivePageByName(L"Step3");
    Click(DtmLib::kMethodOkButton);
    EXPECT_EQ(bench.messages.size(), 1u);
    EXPECT_EQ(bench.closes, 1);
}

TEST_F(MethodWizardTest, MissingAbortScreenLetsTheButtonAct)
{
    Open(L"Trim", [](std::wstring& text) {
        const std::wstring line = L"<screen name=\"AbortDueToDeviceConnectionFailure\"";
        const std::size_t at = text.find(line);
        // Renames the screen definition, so the wizard finds none under the name it looks for.
        text.replace(at, line.size(), L"<screen name=\"SomethingElse\"");
    });
    bench.connected = false;
    bench.messageAnswers = {L"buttonNo"};
    LogCapture log(log4cxx::Level::getError());
    // The answer is No, yet Next leads to Step2: with no abort page to show, the check lets the
    // button act.
    Click(DtmLib::kMethodOkButton);
    EXPECT_EQ(ActiveName(), L"Step2");
    EXPECT_THAT(log.Errors(), Contains(" DtmMethodWizard::TerminateMethodExecution : Screen Definition null"));
}

}  // namespace
}  // namespace wren::test
