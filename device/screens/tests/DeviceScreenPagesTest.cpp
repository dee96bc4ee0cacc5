// The device's screen pages as the frame gets them: made by name through the library's screen
// factory, on their templates, derived from the page base their kind needs; their windows bind the
// templates' group boxes without changing whether they show; a page whose group boxes cannot be
// bound still reports its initialisation as done.

#include "DtmLibrary.h"

#include "DtmLib/page/DtmPropertyPage.h"

#include "platform/dialogs/DialogTemplate.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/PropertySheet.h"
#include "platform/resources/Resources.h"
#include "platform/runtime/RuntimeClass.h"
#include "platform/windows/MessageBox.h"
#include "platform/windows/MessageWait.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using wren::test::Dtm;

struct PageRow {
    const wchar_t* name;
    int templateId;
    const char* base;
    std::vector<int> groupBoxes;
};

constexpr char kDeviceBase[] = "CWrenRev1DtmPropertyPage";

const std::vector<PageRow>& Pages()
{
    static const std::vector<PageRow> rows = {
        {L"About", 5076, "DtmPropertyPage", {}},
        {L"Overview", 5004, kDeviceBase, {5028, 5029, 5030}},
        {L"Identification", 5006, kDeviceBase, {1025}},
        {L"Revisions", 5007, kDeviceBase, {5032}},
        {L"Radio", 5008, kDeviceBase, {5031}},
        {L"SecurityDeviceInfo", 5009, kDeviceBase, {1038, 5033, 5034}},
        {L"GuidedSetup", 5014, kDeviceBase, {5048, 5049, 5050, 5051}},
        {L"Wireless", 5016, kDeviceBase, {5040, 1041, 1042, 1043, 1044}},
        {L"Display", 5019, kDeviceBase, {1051}},
        {L"HART", 5020, kDeviceBase, {1051, 1052}},
        {L"DeviceTemperature", 5021, kDeviceBase, {1048, 1041, 1044, 1055, 1054, 1050, 1052, 1053}},
        {L"Security", 5022, kDeviceBase, {1038, 1058, 1032, 1057}},
        {L"DeviceInformation", 5023, kDeviceBase, {1025}},
        {L"Power", 5024, kDeviceBase, {1056, 1028}},
        {L"Sensor", 9753, kDeviceBase, {1050, 1041, 5052, 1044}},
        {L"HiAlarm", 1033, kDeviceBase, {1060}},
        {L"HiHiAlarm", 1034, kDeviceBase, {1059}},
        {L"LoAlarm", 1035, kDeviceBase, {1060}},
        {L"LoLoAlarm", 1036, kDeviceBase, {1060}},
        {L"MappedVariables", 5033, kDeviceBase, {5044, 5047, 5045, 5046}},
        {L"MappedVariableSecVarNotUsed", 5035, kDeviceBase, {5044, 5047, 5045, 5046}},
        {L"Variable", 4044, kDeviceBase, {4294, 4238}},
        {L"VariableDrilled", 4093, kDeviceBase, {4295, 4238}},
        {L"VariableTemperature", 4095, kDeviceBase, {4299, 4238}},
        {L"VariableTemperatureDrilled", 4097, kDeviceBase, {4298, 4238}},
        {L"VariableSensorTemperature", 4099, kDeviceBase, {4296, 4238}},
        {L"VariableSensorTemperatureDrilled", 4101, kDeviceBase, {4297, 4238}},
        {L"Calibrate", 5034, kDeviceBase, {4253, 4254, 4255}},
        {L"Calibration", 4030, kDeviceBase, {4253, 4254, 4255}},
        {L"CommunicationOverview", 5038, kDeviceBase, {4260, 4261}},
        {L"Communications", 4042, kDeviceBase, {4260, 4261}},
        {L"Reset", 4102, kDeviceBase, {4253}},
        {L"RoutineMaintenance", 4032, kDeviceBase, {4257, 4258, 4259}},
        {L"Simulate", 4034, kDeviceBase, {4293}},
    };
    return rows;
}

CRuntimeClass* LibraryClass(const char* name)
{
    return CRuntimeClass::FromNameNear(name, reinterpret_cast<const void*>(Dtm().provider));
}

// A page of the library, made by name; null when the factory has no class for it.
std::unique_ptr<DtmLib::DtmPropertyPage> MakePage(const wchar_t* name)
{
    const DtmLib::RuntimeClassRecord* record = Dtm().provider(name);
    if (record == nullptr || record->runtimeClass == nullptr) return nullptr;
    return std::unique_ptr<DtmLib::DtmPropertyPage>(
        static_cast<DtmLib::DtmPropertyPage*>(record->runtimeClass->CreateObject()));
}

bool HasTemplate(int id) { return FindResource(Dtm().module, MAKEINTRESOURCEW(id), RT_DIALOG) != nullptr; }

// The style a template gives one of its controls, 0 when it has no such control.
DWORD TemplateStyle(int templateId, int controlId)
{
    HRSRC found = FindResource(Dtm().module, MAKEINTRESOURCEW(templateId), RT_DIALOG);
    wren::DialogTemplateInfo info;
    std::wstring error;
    if (found == nullptr || !wren::ParseDialogTemplate(LockResource(LoadResource(Dtm().module, found)),
                                                       SizeofResource(Dtm().module, found), &info, &error)) {
        return 0;
    }
    for (const wren::DialogItemInfo& item : info.items) {
        if (static_cast<int>(item.id) == controlId) return item.style;
    }
    return 0;
}

// Holds a page in a sheet whose templates come from the library.
class LibrarySheet {
public:
    explicit LibrarySheet(DtmLib::DtmPropertyPage* page) : m_previous(AfxGetResourceHandle())
    {
        AfxSetResourceHandle(Dtm().module);
        m_sheet.AddPage(page);
        created = m_sheet.Create(nullptr, WS_POPUP | WS_CAPTION) != FALSE;
        wren::PumpPendingMessages();
    }
    ~LibrarySheet()
    {
        if (created) m_sheet.DestroyWindow();
        wren::PumpPendingMessages();
        AfxSetResourceHandle(m_previous);
    }
    LibrarySheet(const LibrarySheet&) = delete;
    LibrarySheet& operator=(const LibrarySheet&) = delete;

    bool created = false;

private:
    HINSTANCE m_previous;
    CPropertySheet m_sheet{L"Screens"};
};

}  // namespace

TEST(DeviceScreenPages, MadeByNameOnTheirTemplateFromTheirBase)
{
    ASSERT_NE(Dtm().provider, nullptr);
    for (const PageRow& row : Pages()) {
        SCOPED_TRACE(wren::utf8::FromWide(row.name));
        const DtmLib::RuntimeClassRecord* record = Dtm().provider(row.name);
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->runtimeClass, nullptr);
        EXPECT_EQ(record->dialogTemplateId, static_cast<UINT>(row.templateId));
        EXPECT_STREQ(record->runtimeClass->m_lpszClassName, wren::utf8::FromWide(row.name).c_str());
        // The record names the page base as its direct base.
        ASSERT_NE(record->runtimeClass->m_pfnGetBaseClass, nullptr);
        EXPECT_EQ(record->runtimeClass->m_pfnGetBaseClass(), LibraryClass(row.base));
        const auto page = MakePage(row.name);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->m_psp.pszTemplate, MAKEINTRESOURCEW(row.templateId));
    }
    // The page base itself has no template.
    const DtmLib::RuntimeClassRecord* base = Dtm().provider(L"CWrenRev1DtmPropertyPage");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->dialogTemplateId, static_cast<UINT>(-1));
    EXPECT_EQ(base->runtimeClass->m_pfnGetBaseClass(), LibraryClass("DtmPropertyPage"));
}

// Binding a group box subclasses it with DtmGroupBox and leaves its visibility as the template
// has it (some start hidden until the screen's code shows one of them).
TEST(DeviceScreenPages, WindowsBindTheirGroupBoxesWithoutShowingThem)
{
    ASSERT_NE(Dtm().provider, nullptr);
    CRuntimeClass* groupBox = LibraryClass("DtmGroupBox");
    ASSERT_NE(groupBox, nullptr);
    for (const PageRow& row : Pages()) {
        if (row.groupBoxes.empty() || !HasTemplate(row.templateId)) continue;  // another screen's template
        SCOPED_TRACE(wren::utf8::FromWide(row.name));
        auto page = MakePage(row.name);
        ASSERT_NE(page, nullptr);
        LibrarySheet sheet(page.get());
        ASSERT_TRUE(sheet.created);
        ASSERT_NE(page->m_hWnd, nullptr);
        for (int id : row.groupBoxes) {
            SCOPED_TRACE(id);
            HWND window = GetDlgItem(page->m_hWnd, id);
            ASSERT_NE(window, nullptr);
            CWnd* bound = CWnd::FromHandlePermanent(window);
            ASSERT_NE(bound, nullptr);
            EXPECT_TRUE(bound->IsKindOf(groupBox));
            const bool visibleInTemplate = (TemplateStyle(row.templateId, id) & WS_VISIBLE) != 0;
            EXPECT_EQ((GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0, visibleInTemplate);
        }
    }
}

// A page whose template lacks its group boxes fails its data exchange: the framework's page
// initialisation answers FALSE, the screen's own TRUE.
TEST(DeviceScreenPages, InitialisationAnswersTrueWhenTheBaseAnswersFalse)
{
    ASSERT_NE(Dtm().provider, nullptr);
    if (!HasTemplate(5076)) GTEST_SKIP() << "no About template";
    auto page = MakePage(L"Overview");
    ASSERT_NE(page, nullptr);
    page->m_psp.pszTemplate = MAKEINTRESOURCEW(5076);  // About's: no group box of Overview
    wren::MessageBoxScript::SetHandler([](const wren::MessageBoxInfo&) { return IDOK; });
    {
        LibrarySheet sheet(page.get());
        ASSERT_TRUE(sheet.created);
        ASSERT_NE(page->m_hWnd, nullptr);
        EXPECT_FALSE(page->DtmLib::DtmPropertyPage::OnInitDialog());
        EXPECT_TRUE(page->OnInitDialog());
    }
    wren::MessageBoxScript::SetHandler(nullptr);
}
