#pragma once
// Support of the sheet tests: the page classes the test provider names, a GUI service that counts
// close requests, a container that hands a user's edit to the sheet, and a fixture that builds a
// DtmPropertySheet for a use case of data/DtmConfiguration.xml inside a parent window, bound to a
// fake business object with the English texts of data/Languages and the test controls.

#include "DtmLib/alert/ActiveAlertBase.h"
#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/gui/DtmGui.h"
#include "DtmLib/page/tests/PageTestSupport.h"
#include "DtmLib/sheet/DtmPropertySheet.h"

#include "platform/tests/UiTestSupport.h"
#include "testsupport/TestNavigationControls.h"

#include <memory>
#include <string>
#include <vector>

// The titles of the test pages in the order they were deleted.
std::vector<std::wstring>& SheetDestroyed();

class SheetSetupPage : public DtmLib::DtmPropertyPage {
    DECLARE_DYNCREATE(SheetSetupPage)
public:
    SheetSetupPage() : DtmLib::DtmPropertyPage(3001) {}
    ~SheetSetupPage() override { SheetDestroyed().emplace_back(_PageTitle.GetString()); }
    // While set, every setup page refuses to be left.
    static bool& RefuseLeave()
    {
        static bool refuse = false;
        return refuse;
    }
    BOOL OnKillActive() override { return RefuseLeave() ? FALSE : DtmLib::DtmPropertyPage::OnKillActive(); }
};

class SheetMessagePage : public DtmLib::DtmPropertyPage {
    DECLARE_DYNCREATE(SheetMessagePage)
public:
    SheetMessagePage() : DtmLib::DtmPropertyPage(3002) {}
    ~SheetMessagePage() override { SheetDestroyed().emplace_back(_PageTitle.GetString()); }
};

// An alert page: counts its Customize calls.
class SheetAlertPage : public DtmLib::ActiveAlertBase {
    DECLARE_DYNCREATE(SheetAlertPage)
public:
    SheetAlertPage() : DtmLib::ActiveAlertBase(3003) { nextControlId = 2000; }
    void Customize() override { ++customized; }
    int customized = 0;
};

class SheetNotAPage : public CObject {
    DECLARE_DYNCREATE(SheetNotAPage)
};

namespace wren::test {

// The GUI object's service as the sheet sees it: flags, and the close requests counted.
class RecordingGui : public DtmLib::DtmGui {
public:
    void Close() override { ++closes; }
    int closes = 0;
};

// Hands a control's edit to the sheet, as the GUI object does.
class SheetContainer : public FakeContainer {
public:
    STDMETHOD(UserValueChanged)(IDtmControl* control) override
    {
        if (sheet != nullptr) sheet->UserValueChanged(control);
        return S_OK;
    }
    DtmLib::DtmPropertySheet* sheet = nullptr;
};

// The path of a file of the sheet tests' data folder.
std::wstring SheetDataPath(const std::wstring& fileName);
// Loads the English texts of a data folder's Languages/1033/string.xml as translations of dtm.
void LoadTranslations(FakeGenericDtm& dtm, const std::wstring& stringFile);

class SheetFixture : public UiFixture {
public:
    SheetFixture();
    ~SheetFixture() override;

    // A sheet for the use case, its members filled as the GUI object fills them, Initialize run.
    DtmLib::DtmPropertySheet& Build(const std::wstring& useCaseName);
    // Build, then Create inside the parent window; the first page's reads have been answered.
    DtmLib::DtmPropertySheet& Open(const std::wstring& useCaseName);
    // Release as the GUI object does: PrepareToRelease, Destroy, delete.
    void Release();
    std::vector<std::wstring> PageTitles() const;
    // The tab texts the tab row shows.
    std::vector<std::wstring> TabTexts();
    // The button of the id, or null.
    HWND Button(UINT id) const;
    // The client point in the middle of a tab.
    POINT TabCentre(int index);
    TestDtmControl& Control(const std::wstring& name);

    TestDtmControlClasses classes;
    TestNavigationControlClasses navigationClasses;
    CComPtr<FakeGenericDtm> dtm;
    DtmLib::DtmConfigurationHelper helper;
    FakePageGui pageGui;
    RecordingGui gui;
    CComObject<SheetContainer>* container = nullptr;
    HWND parent = nullptr;
    // The sheet's window rectangle as Create made it, in the sheet's client coordinates.
    RECT createdRect{};
    std::unique_ptr<DtmLib::DtmPropertySheet> sheet;
};

}  // namespace wren::test
