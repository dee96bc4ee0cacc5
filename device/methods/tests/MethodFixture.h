#pragma once
// A device method as the frame runs it, over the method bench: the device's generated
// configuration (its screens and use cases), the wizard of the use case and one page per screen
// info, made from this program's classes through the provider library's copy of the device's
// screen table, on the device's dialog templates with the real controls, inside a parent
// window. The GUI object's data access of the wizard (BenchGui) answers from the same bench as
// the pages, and the write-protect and lock conditions are the device's own: they look at the
// bench's value cache, which only reads of the device fill (the items the configuration relates to
// the features). The device starts writable and unlocked (SetDeviceState changes it).
//
//   Open(L"LockDevice", 139);
//   bench.ScriptRead(L"lock_device_status_code", {MethodBench::Value(L"lock_device_status_code", 3)});
//   Click(DtmLib::kMethodOkButton);
//   EXPECT_EQ(ActiveName(), L"MethodCompletePage");

#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/gui/DtmGui.h"
#include "DtmLib/method/DtmMethodPage.h"
#include "DtmLib/method/DtmMethodWizard.h"

#include "platform/tests/UiTestSupport.h"
#include "testsupport/FakeGenericDtm.h"
#include "testsupport/MethodBench.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wren::test {

// The wizard's data access (the GUI object's DtmGui) over the bench.
class BenchGui : public DtmLib::DtmGui {
public:
    explicit BenchGui(MethodBench& bench) : m_bench(bench) {}

    using DtmLib::DtmGui::ReadItem;
    using DtmLib::DtmGui::ReadItems;
    DtmLib::StatusCode ReadItems(DtmLib::ItemCollection& items, DtmLib::ItemValueResultCollection& results) override;
    long ReadItems(std::wstring requestId, DtmLib::ItemCollection& items,
                   DtmLib::ItemValueResultCollection& results) override;
    long WriteItem(DtmLib::ItemValue& value, DtmLib::ItemResult& result) override;
    long WriteItems(DtmLib::ItemValueCollection& values, DtmLib::ItemResultCollection& results) override;
    DtmLib::StatusCode ReadDataFromCache(DtmLib::ItemCollection& items,
                                         DtmLib::ItemValueResultCollection& results) override;
    long WriteDataToCache(DtmLib::ItemValueCollection values) override;
    DtmLib::ItemCollection GetFeatureListItems(std::wstring list) override;
    void Close() override { m_bench.Close(); }

    // The feature lists read, in order.
    std::vector<std::wstring> featureLists;
    // The configuration whose features' refresh relations name the items.
    DtmLib::DtmConfigurationHelper* configuration = nullptr;

private:
    MethodBench& m_bench;
};

class MethodFixture : public ::testing::Test {
protected:
    MethodFixture();
    ~MethodFixture() override;

    // Opens the use case as method functionId. `edit` changes the configuration's text first.
    void Open(const std::wstring& useCase, int functionId, std::function<void(std::wstring&)> edit = {});
    // Closes the method (wizard and pages) and starts again with a fresh bench and business object.
    void Reset();

    DtmLib::DtmMethodPage* Active() const;
    std::wstring ActiveName() const;
    DtmLib::DtmMethodPage* Page(const std::wstring& name) const;
    HWND Button(int id) const;
    bool Enabled(int id) const;
    std::wstring ButtonText(int id) const;
    void Click(int id);
    // The name of the control (the text key or item it shows) of the active page.
    std::wstring ControlName(int id) const;
    // The write-protect and lock state the device reports when they are read.
    void SetDeviceState(int writeProtect, int lockStatus);

    CComPtr<FakeGenericDtm> dtm;
    // Made anew by Reset: it keeps the definitions it has looked up.
    std::unique_ptr<DtmLib::DtmConfigurationHelper> helper = std::make_unique<DtmLib::DtmConfigurationHelper>();
    MethodBench bench;
    BenchGui gui{bench};
    UiWindowClass windowClass{L"WrenDeviceMethodTest"};
    HWND parent = nullptr;
    HINSTANCE provider = nullptr;
    HINSTANCE previousResources = nullptr;
    TempFolder folder;
    DtmLib::DtmMethodWizard* wizard = nullptr;
    BOOL initResult = FALSE;
};

// The sensor limits the device reports (lower, upper, in `units`) and its digital units (`units`
// too unless given): what an alarm's setpoint and deadband are checked against.
void ScriptSensorLimits(MethodBench& bench, double lower, double upper, int units, int digitalUnits = -1);

}  // namespace wren::test
