/*
 * Sets up what a property sheet needs to run in a test: a fake business object, a real
 * configuration tree read from the test data, a container control and a parent window. The
 * constructor prepares these once per test. Build then makes a sheet and its pages, Open also
 * gives it a window and the space for its buttons, and Release tears it down in the order the
 * sheet requires. The remaining methods look up titles, buttons, tab positions and test controls
 * on the current sheet, so they need a preceding Build or Open.
 */
#include "SheetTestSupport.h"

#include "DtmLib/config/DtmConfiguration.h"
#include "DtmLib/config/ScreenDefinition.h"
#include "DtmLib/config/UseCaseDefinitions.h"
#include "testsupport/HResultChecks.h"

#include "platform/atl/AtlHost.h"
#include "platform/text/Utf8.h"

#include <fstream>
#include <sstream>

// Run-time class data lets these objects be created without naming their C++ type. SheetNotAPage
// derives from CObject alone, so it can be created but is no property page.
IMPLEMENT_DYNCREATE(SheetSetupPage, DtmLib::DtmPropertyPage)
IMPLEMENT_DYNCREATE(SheetMessagePage, DtmLib::DtmPropertyPage)
IMPLEMENT_DYNCREATE(SheetNotAPage, CObject)
IMPLEMENT_DYNCREATE(SheetAlertPage, DtmLib::ActiveAlertBase)

std::vector<std::wstring>& SheetDestroyed()
{
    // One list for the whole process, created on first use and kept between tests; a test that
    // compares it clears it first.
    static std::vector<std::wstring> titles;
    return titles;
}

namespace wren::test {

namespace {

std::string ReadText(const std::wstring& path)
{
    // Binary mode keeps the UTF-8 bytes as stored. A file that cannot be opened gives an empty
    // string, not an error.
    std::ifstream in(wren::utf8::FromWide(path), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::wstring SheetDataPath(const std::wstring& fileName) { return std::wstring(WREN_SHEET_TESTDATA) + L"/" + fileName; }

// Scans the text for string elements instead of parsing XML, so entities stay as written and name
// must be the last attribute. For <string name="OK">Fine</string> at offset 0, the name starts at
// 14 and ends at 16, and the text runs from 18 to 22.
void LoadTranslations(FakeGenericDtm& dtm, const std::wstring& stringFile)
{
    const std::string texts = ReadText(stringFile);
    const std::string open = "<string name=\"";
    for (std::size_t at = texts.find(open); at != std::string::npos; at = texts.find(open, at + 1)) {
        const std::size_t nameEnd = texts.find("\">", at + open.size());
        const std::size_t textEnd = texts.find("</string>", nameEnd);
        // An incomplete entry ends the loading; those before it are kept.
        if (nameEnd == std::string::npos || textEnd == std::string::npos) break;
        dtm.SetTranslation(wren::utf8::ToWide(texts.substr(at + open.size(), nameEnd - at - open.size())),
                           wren::utf8::ToWide(texts.substr(nameEnd + 2, textEnd - nameEnd - 2)));
    }
}

SheetFixture::SheetFixture() : UiFixture(L"WrenSheetTest"), dtm(FakeGenericDtm::Create())
{
    // Registers ATL's control host window class, which must exist before a page hosts an ActiveX
    // control.
    EXPECT_TRUE(AtlAxWinInit());
    wren::SetCreateControlFactory(&wren::CreateActiveXSite);
    const std::wstring configurationPath = SheetDataPath(L"DtmConfiguration.xml");
    EXPECT_OK(dtm->LoadConfiguration(wren::utf8::ToWide(ReadText(configurationPath))));
    LoadTranslations(*dtm, SheetDataPath(L"Languages/1033/string.xml"));
    dtm->SetTextAnswer(L"IGenericDtm::GetAppPath", WREN_SHEET_PROVIDER_DIR);
    dtm->SetTextAnswer(L"IGenericDtm::GetUserLevel", L"engineer");
    dtm->PutApplicationData(L"DATA_MODE", CComVariant(true));
    helper.SetGenericDtm(dtm);
    auto root = std::make_unique<DtmLib::DtmConfiguration>();
    // The element classes must be known before the file is loaded, since the tree is built from
    // them.
    root->RegisterElementClasses();
    EXPECT_OK(root->LoadConfiguration(configurationPath));
    helper.SetConfiguration(root.release());
    CComObject<SheetContainer>::CreateInstance(&container);
    // CreateInstance leaves the reference count at 0. This reference keeps the container alive
    // until the destructor gives it back.
    container->AddRef();
    parent = Make(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 520, 420});
}

SheetFixture::~SheetFixture()
{
    // The sheet goes first, while the container and the parent window it uses still exist.
    Release();
    pageGui.Settle();
    container->Release();
}

DtmLib::DtmPropertySheet& SheetFixture::Build(const std::wstring& useCaseName)
{
    // Assigning deletes a sheet still held without destroying it in order, so call Release before
    // building the next one.
    sheet = std::make_unique<DtmLib::DtmPropertySheet>();
    DtmLib::UseCaseDefinition* useCase = helper.GetUseCaseDefinition(useCaseName);
    EXPECT_NE(useCase, nullptr) << wren::utf8::FromWide(useCaseName);
    sheet->useCase = useCase;
    sheet->configurationHelper = &helper;
    sheet->readWrite = &gui;
    sheet->pageGui = &pageGui;
    sheet->SetContainerControl(CComPtr<IDtmContainerControl>(container));
    // The comparison binds before the conditional: type Tab gives 0, while another type or a null
    // use case gives 1.
    sheet->nonTabUseCase = useCase != nullptr && useCase->GetType() == L"Tab" ? 0 : 1;
    sheet->SetGenericDtm(CComPtr<IGenericDtm>(dtm.p));
    sheet->userLevel = L"engineer";
    sheet->SetAppPath(WREN_SHEET_PROVIDER_DIR);
    container->sheet = sheet.get();
    // Comes last because Initialize creates the pages from the use case, helper and business
    // object set above.
    sheet->Initialize();
    return *sheet;
}

DtmLib::DtmPropertySheet& SheetFixture::Open(const std::wstring& useCaseName)
{
    Build(useCaseName);
    EXPECT_TRUE(sheet->Create(CWnd::FromHandle(parent)));
    // The GUI object lays its window out around the sheet, 100 pixels taller for the button row.
    RECT rect{};
    sheet->GetWindowRect(&rect);
    // Kept from before the enlargement and mapped before the move, as the mapping depends on where
    // the sheet stands. A 400 by 300 sheet becomes 400 by 400, while createdRect stays 300 high.
    createdRect = rect;
    ::MapWindowPoints(nullptr, sheet->GetSafeHwnd(), reinterpret_cast<POINT*>(&createdRect), 2);
    sheet->MoveWindow(0, 0, rect.right - rect.left, rect.bottom - rect.top + 100, TRUE);
    pageGui.Settle();
    return *sheet;
}

void SheetFixture::Release()
{
    if (!sheet) return;
    // The fake delivers answers to the page objects themselves: none may be left for deleted pages.
    pageGui.Settle();
    // Pages must be marked as closing before their windows go, so that late results are ignored.
    sheet->PrepareToRelease();
    sheet->Destroy();
    PumpPendingMessages();
    // The container holds a plain pointer, cleared before the sheet it points to is deleted.
    container->sheet = nullptr;
    sheet.reset();
}

// Reads the titles from the page headers, so it also works before the sheet has a window, unlike
// TabTexts.
std::vector<std::wstring> SheetFixture::PageTitles() const
{
    std::vector<std::wstring> titles;
    for (int index = 0; index < sheet->GetPageCount(); ++index) {
        const CPropertyPage* page = sheet->GetPage(index);
        titles.emplace_back(page->m_psp.pszTitle != nullptr ? page->m_psp.pszTitle : L"");
    }
    return titles;
}

std::vector<std::wstring> SheetFixture::TabTexts()
{
    std::vector<std::wstring> texts;
    for (int index = 0; index < sheet->TabControl().GetItemCount(); ++index) {
        texts.push_back(sheet->TabControl().ItemText(index));
    }
    return texts;
}

// Null when the use case has no such button, which the tests rely on.
HWND SheetFixture::Button(UINT id) const { return ::GetDlgItem(sheet->GetSafeHwnd(), static_cast<int>(id)); }

// In client coordinates of the tab row: a tab from (60, 2) to (120, 22) gives (90, 12).
POINT SheetFixture::TabCentre(int index)
{
    RECT rect{};
    sheet->TabControl().GetItemRect(index, &rect);
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

TestDtmControl& SheetFixture::Control(const std::wstring& name)
{
    TestDtmControl* control = TestDtmControl::Find(name);
    // Throwing fails the test with the control's name instead of handing out a null reference, for
    // instance when its page was never activated.
    if (control == nullptr) throw std::runtime_error("no test control " + wren::utf8::FromWide(name));
    return *control;
}

}  // namespace wren::test
