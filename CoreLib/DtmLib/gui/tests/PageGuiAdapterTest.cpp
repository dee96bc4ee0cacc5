// A page bound to the read/write service of a GUI object (its PageGuiAdapter), over a business
// object that completes the requests on its worker thread: the page reads and shows its items,
// writes a user's edit and handles the write result, its busy flag is the GUI object's, and the
// asynchronous callbacks it hands over are released whatever becomes of their request.
#include "DtmLib/gui/tests/GuiTestSupport.h"

#include "DtmLib/gui/PageGuiAdapter.h"
#include "DtmLib/page/DtmUIBase.h"
#include "DtmLib/worker/callback.h"

#include "platform/atl/AtlHost.h"
#include "platform/automation/Bstr.h"
#include "testsupport/HResultChecks.h"
#include "testsupport/TestDtmControls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace wren::test {
namespace {

using DtmLib::ItemResultCollection;
using DtmLib::ItemValueResultCollection;

// Use case 17 of the GUI tests' configuration, with two data items for the page.
constexpr wchar_t kAdapterConfiguration[] =
    LR"(<configuration>
  <useCaseSection>
    <useCase name="Overview" id="17" type="Tab" operationalMode="Online">
      <screenInfo name="WideScreen"/>
    </useCase>
  </useCaseSection>
  <screenSection>
    <screen name="WideScreen" type="Wide"/>
  </screenSection>
  <moduleSection>
    <module name="classProviderMethod" module="GuiTestProvider.GetDtmRuntimeClass"/>
  </moduleSection>
  <dataItemSection>
    <dataItem name="tag" type="String" storageType="NonVolatile"/>
    <dataItem name="descriptor" type="String" storageType="NonVolatile"/>
  </dataItemSection>
</configuration>)";

// The text a value holds, or its type when it is no text.
std::wstring Text(const VARIANT& value)
{
    if (value.vt != VT_BSTR) return L"<vt " + std::to_wstring(value.vt) + L">";
    return BstrToWString(value.bstrVal);
}

// A page that records the GUI object's busy state while it shows a read response.
class AdapterPage : public DtmLib::DtmUIBase {
public:
    explicit AdapterPage(DtmLib::DtmGuiControl& gui) : m_gui(gui) {}
    void StartSubscription() override {}
    void StopSubscription() override {}
    void PostProcessReadResponse(ItemValueResultCollection&) override
    {
        busyWhileShowing.push_back(m_gui.updateInProgress);
    }
    std::vector<bool> busyWhileShowing;

private:
    DtmLib::DtmGuiControl& m_gui;
};

class PageOverGuiObject : public GuiObjectTest {
protected:
    PageOverGuiObject()
    {
        EXPECT_OK(dtm->LoadConfiguration(kAdapterConfiguration));
        EXPECT_EQ(InitAndShow(17), VARIANT_TRUE);
        EXPECT_OK(unknown->QueryInterface(IID_IDtmContainerControl, reinterpret_cast<void**>(&container)));
        pageWindow = windowClass.Create(parent, WS_CHILD | WS_VISIBLE, RECT{0, 460, 600, 560});
        AddControl(L"tag", 0);
        AddControl(L"descriptor", 1);
        // Bound as the runtime container binds the pages it creates.
        DtmLib::CDtmWindow* window = control->_DtmWindow;
        EXPECT_NE(window, nullptr);
        page = std::make_unique<AdapterPage>(*control);
        page->SetGenericDtm(window->genericDtm);
        page->SetConfigurationHelper(window->configurationHelper);
        page->SetDtmContainer(container);
        page->SetUserLevel(window->userLevel);
        page->SetDtmGui(window->pageGui);
        page->SetWndHandleForTesting(pageWindow);
        page->InitializePage();
    }

    ~PageOverGuiObject() override
    {
        page->SetClosingWindow();
        PumpUntilIdle();
        page.reset();
        DestroyWindow(pageWindow);
        PumpPendingMessages();
    }

    void AddControl(const wchar_t* name, int index)
    {
        CComObject<TestDtmControl>* created = nullptr;
        EXPECT_OK(CComObject<TestDtmControl>::CreateInstance(&created));
        CComPtr<IUnknown> item(created->GetUnknown());
        created->SetName(name);
        CAxWindow axWindow;
        const HWND itemHost = axWindow.Create(pageWindow, RECT{10 + 150 * index, 10, 140 + 150 * index, 32}, nullptr,
                                              WS_CHILD | WS_VISIBLE, 0, 200 + index);
        EXPECT_OK(AtlAxAttachControl(item, itemHost, nullptr));
        controls.push_back(created);
    }

    bool GuiReportsBusy()
    {
        VARIANT_BOOL busy = VARIANT_FALSE;
        EXPECT_OK(container->IsBusy(&busy));
        return busy != VARIANT_FALSE;
    }

    TestDtmControlClasses classes;
    CComPtr<IDtmContainerControl> container;
    HWND pageWindow = nullptr;
    std::vector<TestDtmControl*> controls;
    std::unique_ptr<AdapterPage> page;
};

TEST_F(PageOverGuiObject, ContainerHandsItsPagesTheGuiObjectsService)
{
    EXPECT_EQ(control->_DtmWindow->pageGui, &control->PageGui());
    EXPECT_EQ(page->DataControlsForTesting().size(), 2u);
}

TEST_F(PageOverGuiObject, PageReadsItsItemsAndShowsThem)
{
    dtm->SetReadValue(L"tag", CComVariant(L"TT-101"));
    dtm->SetReadValue(L"descriptor", CComVariant(L"Boiler feed"));
    page->RefreshDataAsync();
    PumpUntilIdle();

    const auto read = dtm->Recorder().Last(L"IGenericDtm2::ReadAsync2");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->args.at(2).rfind(L"REFRESH::", 0), 0u) << read->args.at(2);
    EXPECT_EQ(read->args.at(3), std::to_wstring(DtmLib::kAsyncReadPriority));
    EXPECT_EQ(Text(controls[0]->Value()), L"TT-101");
    EXPECT_EQ(Text(controls[1]->Value()), L"Boiler feed");
    EXPECT_EQ(control->PendingCallbackCountForTesting(), 0u);
    EXPECT_EQ(control->PostedCallbackCountForTesting(), 0u);
}

TEST_F(PageOverGuiObject, PageWritesAnEditAndGetsTheWriteResult)
{
    dtm->SetReadValue(L"tag", CComVariant(L"TT-101"));
    page->RefreshDataAsync();
    PumpUntilIdle();

    controls[0]->TypeText(L"TT-202");
    ASSERT_TRUE(controls[0]->IsHot());
    EXPECT_NE(std::find(WindowScript::Current().calls.begin(), WindowScript::Current().calls.end(), "UserValueChanged"),
              WindowScript::Current().calls.end());

    ItemResultCollection results;
    EXPECT_EQ(page->WriteHotItems(results), 0);
    EXPECT_EQ(dtm->Recorder().Count(L"IGenericDtm2::WriteAsync2"), 1u);
    ASSERT_TRUE(results.Contains(L"tag"));
    EXPECT_EQ(results[L"tag"].GetStatus().GetCode(), 0u);
    page->ProcessWriteResult(results);
    EXPECT_FALSE(controls[0]->IsHot());
    PumpUntilIdle();
    EXPECT_EQ(control->PendingCallbackCountForTesting(), 0u);
}

TEST_F(PageOverGuiObject, BusyFlagOfThePageIsTheGuiObjectsUpdateInProgress)
{
    EXPECT_FALSE(GuiReportsBusy());
    page->RefreshDataAsync();
    PumpUntilIdle();
    EXPECT_EQ(page->busyWhileShowing, std::vector<bool>{true});
    EXPECT_FALSE(control->updateInProgress);
    EXPECT_FALSE(GuiReportsBusy());

    control->PageGui().SetBusy(true);
    EXPECT_TRUE(GuiReportsBusy());
    control->PageGui().SetBusy(false);
    EXPECT_FALSE(GuiReportsBusy());
}

TEST_F(PageOverGuiObject, ReadTheBusinessObjectRefusesReleasesTheCallback)
{
    dtm->Recorder().SetResult(L"IGenericDtm2::ReadAsync2", E_FAIL);
    page->RefreshDataAsync();
    PumpUntilIdle();
    // The page's callback is gone (the leak check sees it) and nothing was shown.
    EXPECT_EQ(control->PendingCallbackCountForTesting(), 0u);
    EXPECT_EQ(controls[0]->Value().vt, VT_EMPTY);
}

TEST_F(PageOverGuiObject, ReadLeavesAWaitingCallbackToItsOwner)
{
    const std::size_t readsBefore = dtm->Recorder().Count(L"IGenericDtm2::ReadAsync2");
    DtmLib::SyncCallback waiting;
    EXPECT_EQ(control->PageGui().Read(nullptr, L"R1", &waiting, DtmLib::kSyncRequestPriority), E_INVALIDARG);
    EXPECT_EQ(control->PageGui().Read(nullptr, L"R2", nullptr, DtmLib::kAsyncReadPriority), E_POINTER);
    EXPECT_EQ(control->PendingCallbackCountForTesting(), 0u);
    EXPECT_EQ(dtm->Recorder().Count(L"IGenericDtm2::ReadAsync2"), readsBefore);
}

TEST_F(PageOverGuiObject, SynchronousReadAndUserMessageGoThroughTheGuiObject)
{
    dtm->SetReadValue(L"descriptor", CComVariant(L"Boiler feed"));
    DtmLib::ItemValueResult result;
    EXPECT_EQ(page->ReadItem(L"descriptor", result).GetCode(), 0u);
    EXPECT_EQ(Text(result.GetValueRef()), L"Boiler feed");
    EXPECT_EQ(dtm->Recorder().Last(L"IGenericDtm2::ReadAsync2")->args.at(3),
              std::to_wstring(DtmLib::kSyncRequestPriority));

    dtm->SetTextAnswer(L"IGenericDtm::ShowUserDialog", L"buttonYes");
    std::wstring answer;
    EXPECT_OK(control->PageGui().ShowUserMessage(L"messageQuestion", L"buttonsYesNo", L"buttonNo", L"Title", L"Text",
                                                 answer));
    EXPECT_EQ(answer, L"buttonYes");
    EXPECT_EQ(dtm->Recorder().Last(L"IGenericDtm::ShowUserDialog")->args,
              (std::vector<std::wstring>{L"messageQuestion", L"buttonsYesNo", L"buttonNo", L"Title", L"Text"}));
}

TEST_F(PageOverGuiObject, PostProcessorsComeFromTheGuiObjectsRegistry)
{
    EXPECT_EQ(control->PageGui().FindPostProcessor(L"RecordingWindow"), nullptr);
    control->RegisterPostProcessor(L"RecordingWindow", RUNTIME_CLASS(RecordingWindow));
    EXPECT_EQ(control->PageGui().FindPostProcessor(L"RecordingWindow"), RUNTIME_CLASS(RecordingWindow));
}

}  // namespace
}  // namespace wren::test
