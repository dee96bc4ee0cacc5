// The container-control interface of a GUI object: forwarding to the hosted window, and what it
// answers without one.
#include "DtmLib/gui/tests/GuiTestSupport.h"

#include "DtmLib/data/ItemCollections.h"

#include "platform/automation/DispatchDriver.h"
#include "platform/gendtm/DataItemRecords.h"
#include "testsupport/HResultChecks.h"
#include "testsupport/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace wren::test {
namespace {

// Checks what a GUI object answers through its container interfaces, first with no hosted window
// and then with a scripted one that records the calls reaching it. The constructor queries the
// interface from the object the base fixture made, so a test can use that interface and the
// control behind it side by side. Tests that expect forwarded calls launch a use case first and
// then clear the recorded calls. Item arguments travel as safe arrays of records, which the tests
// destroy themselves.
class GuiContainer : public GuiObjectTest {
protected:
    GuiContainer()
    {
        EXPECT_OK(unknown->QueryInterface(IID_IDtmContainerControl, reinterpret_cast<void**>(&container)));
    }

    // Converts the named items with the record description of DataItem as the element type. The
    // caller owns the returned array and must be ready for null when the list is empty.
    static SAFEARRAY* ItemArray(std::initializer_list<const wchar_t*> names)
    {
        DtmLib::ItemCollection items;
        for (const wchar_t* name : names) items.Add(DtmLib::Item(name));
        CComPtr<IRecordInfo> record;
        GetItemRecordInfo(L"DataItem", &record);
        return DtmLib::ItemCollection::ToSafeArray(items, record);
    }

    CComPtr<IDtmContainerControl> container;
};

TEST_F(GuiContainer, WithoutAWindowNotificationsAreRefusedAndTheRestIsQuiet)
{
    LogCapture log(log4cxx::Level::getError());
    EXPECT_HR(S_FALSE, container->Notify(5));
    std::wstring page = L"Overview";
    EXPECT_HR(S_FALSE, container->NotifyPage(1, page.data(), 0));
    EXPECT_THAT(log.Errors(), ::testing::ElementsAre("IDtmActiveXControl::Notify Sheet Null",
                                                     "IDtmActiveXControl::NotifyPage Sheet Null"));
    EXPECT_OK(container->UserValueChanged(nullptr));
    SAFEARRAY* items = ItemArray({L"pv"});
    EXPECT_OK(container->RefreshItems(&items));
    SafeArrayDestroy(items);
    // A junk pointer that is not null proves that GetInvokeID writes null itself instead of
    // leaving the output alone.
    BSTR invokeId = reinterpret_cast<BSTR>(1);
    EXPECT_OK(container->GetInvokeID(&invokeId));
    EXPECT_EQ(invokeId, nullptr);
    VARIANT_BOOL busy = VARIANT_TRUE;
    EXPECT_OK(container->IsBusy(&busy));
    EXPECT_EQ(busy, VARIANT_FALSE);
    EXPECT_OK(container->RefreshWindow());
}

TEST_F(GuiContainer, CallsReachTheHostedWindow)
{
    ASSERT_EQ(InitAndShow(17), VARIANT_TRUE);
    // Creating the view records calls of its own, which would otherwise stand in front of the ones
    // made below.
    WindowScript::Current().calls.clear();
    EXPECT_OK(container->Notify(333));
    std::wstring page = L"Overview";
    EXPECT_OK(container->NotifyPage(4, page.data(), 0));
    EXPECT_OK(container->UserValueChanged(nullptr));
    SAFEARRAY* items = ItemArray({L"pv", L"tag"});
    EXPECT_OK(container->RefreshItems(&items));
    SafeArrayDestroy(items);
    // An empty array, a null array and a null pointer are each accepted with S_OK but not passed
    // on, so the list below holds a single RefreshItems.
    SAFEARRAY* empty = ItemArray({});
    EXPECT_OK(container->RefreshItems(&empty));
    if (empty != nullptr) SafeArrayDestroy(empty);
    SAFEARRAY* none = nullptr;
    EXPECT_OK(container->RefreshItems(&none));
    EXPECT_OK(container->RefreshItems(nullptr));
    // The 8 matches the length of "Overview", and the 2 matches the items pv and tag.
    EXPECT_THAT(WindowScript::Current().calls,
                ::testing::ElementsAre("Notify 333", "NotifyPage 4 8 0", "UserValueChanged", "RefreshItems 2"));
}

// A frame that drives the GUI object late-bound reaches the same members, each interface its own.
TEST_F(GuiContainer, DualInterfacesAnswerLateBoundCalls)
{
    ASSERT_EQ(InitAndShow(17), VARIANT_TRUE);
    // Casting keeps the driver on this interface's own names; querying for IDispatch would give
    // whichever one the object answers with by default.
    CComDispatchDriver driver(static_cast<IDispatch*>(container.p));
    CComVariant result;
    EXPECT_OK(driver.InvokeN(L"GetFunctionId", {}, &result));
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 17);
    EXPECT_OK(driver.InvokeN(L"GetInvokeID", {}, &result));
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(std::wstring(result.bstrVal), L"{11111111-2222-3333-4444-555555555555}");
    WindowScript::Current().calls.clear();
    CComVariant code(333);
    EXPECT_OK(driver.InvokeN(L"Notify", {&code}));
    SAFEARRAY* items = ItemArray({L"pv", L"tag"});
    // The variant only points at the local array, so it is not cleared and the array is destroyed
    // once, through items.
    VARIANT itemsRef;
    itemsRef.vt = VT_BYREF | VT_ARRAY | VT_RECORD;
    itemsRef.pparray = &items;
    EXPECT_OK(driver.InvokeN(L"RefreshItems", {&itemsRef}));
    SafeArrayDestroy(items);
    EXPECT_THAT(WindowScript::Current().calls, ::testing::ElementsAre("Notify 333", "RefreshItems 2"));

    DISPID id = 0;
    // PrepareToRelease belongs to the interface behind activeX, so the container's dispatch must
    // not know the name.
    EXPECT_HR(DISP_E_UNKNOWNNAME, driver.GetIDOfName(L"PrepareToRelease", &id));
    CComDispatchDriver control(static_cast<IDispatch*>(activeX.p));
    EXPECT_OK(control.GetIDOfName(L"PrepareToRelease", &id));
    EXPECT_EQ(id, 2);
    CComPtr<IDtmContainerControl1> container1;
    ASSERT_OK(unknown->QueryInterface(IID_IDtmContainerControl1, reinterpret_cast<void**>(&container1)));
    EXPECT_OK(CComDispatchDriver(static_cast<IDispatch*>(container1.p)).GetIDOfName(L"CloseContainerControl", &id));
    EXPECT_EQ(id, 1);
}

TEST_F(GuiContainer, IdentityAndBusyFlag)
{
    ASSERT_EQ(Init(17), VARIANT_TRUE);
    CComBSTR invokeId;
    EXPECT_OK(container->GetInvokeID(&invokeId));
    EXPECT_EQ(std::wstring(invokeId.m_str), L"{11111111-2222-3333-4444-555555555555}");
    LONG functionId = 0;
    EXPECT_OK(container->GetFunctionId(&functionId));
    EXPECT_EQ(functionId, 17);
    // As a short, 0xFFFF is -1, and widening it to LONG keeps the sign: the answer is -1, not
    // 65535.
    control->_FunctionId = static_cast<short>(0xFFFF);
    EXPECT_OK(container->GetFunctionId(&functionId));
    EXPECT_EQ(functionId, -1);
    VARIANT_BOOL busy = VARIANT_FALSE;
    control->updateInProgress = true;
    EXPECT_OK(container->IsBusy(&busy));
    EXPECT_EQ(busy, VARIANT_TRUE);
    control->updateInProgress = false;
    EXPECT_OK(container->IsBusy(&busy));
    EXPECT_EQ(busy, VARIANT_FALSE);
}

TEST_F(GuiContainer, DialogBackgroundIsTheButtonFaceBrushAndScrollingWithoutAScrollerOnlyRepaints)
{
    // The system keeps one shared brush per system colour, so comparing handles is enough.
    EXPECT_EQ(SendMessageW(control->m_hWnd, WM_CTLCOLORDLG, 0, 0),
              reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE)));
    EXPECT_EQ(SendMessageW(control->m_hWnd, WM_HSCROLL, SB_LINERIGHT, 0), 0);
    EXPECT_EQ(control->_ScrollHelper, nullptr);
}

}  // namespace
}  // namespace wren::test
