// The status indicator in a container, made by its ProgID from the registered library (its icons
// and texts are the library's resources) and driven by DISPID as the data controls drive it.

#include "controls/DTMStatusControl.h"
#include "controls/tests/BoundControls.h"
#include "platform/atl/AtlHost.h"
#include "platform/controls/CommCtrl.h"
#include "platform/loader/Loader.h"
#include "platform/tests/GoldenImage.h"
#include "platform/text/Utf8.h"
#include "platform/windows/MessageWait.h"
#include "platform/windows/WindowImage.h"
#include "testsupport/FakeGenericDtm.h"
#include "testsupport/HResultChecks.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using wren::test::FakeGenericDtm;

// A tooltip object that records its calls and refuses the ones named.
class RefusingTooltip : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<_cTooltip> {
public:
    // Only the tooltip interface and IDispatch are answered; a query for another interface fails.
    BEGIN_COM_MAP(RefusingTooltip)
        COM_INTERFACE_ENTRY(_cTooltip)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    std::vector<std::string> calls;
    // Entries must be spelled as the methods pass them to Step: a put is "MaxWidth", without a
    // prefix, while a get is "get_MaxWidth".
    std::set<std::string> refused;

    // Reads are recorded under a get_ name, so an unexpected read would appear in calls and break
    // the comparison with the expected sequence.
    STDMETHOD(get_MaxWidth)(LONG*) override { return Step("get_MaxWidth"); }
    STDMETHOD(put_MaxWidth)(LONG*) override { return Step("MaxWidth"); }
    STDMETHOD(get_VisibleTime)(LONG*) override { return Step("get_VisibleTime"); }
    STDMETHOD(put_VisibleTime)(LONG*) override { return Step("VisibleTime"); }
    STDMETHOD(get_DelayTime)(LONG*) override { return Step("get_DelayTime"); }
    STDMETHOD(put_DelayTime)(LONG*) override { return Step("DelayTime"); }
    STDMETHOD(Create)(LONG*) override { return Step("Create"); }
    STDMETHOD(Destroy)() override { return Step("Destroy"); }
    STDMETHOD(AddControl)(LONG*, BSTR*, VARIANT_BOOL*) override { return Step("AddControl"); }

private:
    // The call is recorded before the answer is chosen, so a refused step still appears in calls.
    // That is how a test can see that the steps after it were also tried.
    HRESULT Step(const char* name)
    {
        calls.push_back(name);
        return refused.count(name) ? E_ACCESSDENIED : S_OK;
    }
};

// Hosts one indicator per test and reaches it in two ways: through IDispatch by DISPID, as a
// container would, and through a borrowed pointer to the C++ object for its image, tooltip and
// window. Put, Get and the small readers below keep the dispatch plumbing out of the tests.
class StatusIndicator : public ::testing::Test {
protected:
    // The fatal ASSERT macros cannot be used in a constructor, so a failed step is only recorded
    // and the later ones are guarded by hand. Each test that uses control therefore begins by
    // asserting that it is not null.
    StatusIndicator()
    {
        HMODULE module = LoadLibrary(L"" WREN_CONTROLS_LIBRARY);
        EXPECT_NE(module, nullptr);
        const auto registerServer = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer"));
        EXPECT_NE(registerServer, nullptr);
        if (registerServer != nullptr) {
            EXPECT_OK(registerServer());
        }
        // The ATL host window class must be registered before the CAxWindow below can be created.
        EXPECT_TRUE(AtlAxWinInit());
        // A data control's place for its indicator: 375 x 375 twips, at the container's left edge.
        parent = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 40, 40, 33, 33, nullptr, nullptr, nullptr,
                                 nullptr);
        CAxWindow window;
        // 375 twips are 25 pixels at 96 dpi (15 twips each), and 29 - 4 = 25. The 33-pixel parent
        // leaves a margin of 4 pixels on each side, which is part of the rendered image.
        host = window.Create(parent, RECT{4, 4, 29, 29}, nullptr, WS_CHILD | WS_VISIBLE, 0, 100);
        // The null stream makes a new control instead of loading a saved one.
        EXPECT_OK(AtlAxCreateControlEx(L"DTMControlsWrenR1.DTMStatusControl", host, nullptr, nullptr, &unknown));
        if (unknown) unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
        CComPtr<_DTMStatusControl> own;
        if (unknown) unknown->QueryInterface(IID__DTMStatusControl, reinterpret_cast<void**>(&own));
        // Borrowed: unknown keeps the object alive. If the interface was not obtained, own is null
        // and so is the result of the cast.
        control = static_cast<DTMStatusControl*>(own.p);
        wren::PumpPendingMessages();
    }
    // The references go before the window does. Destroying the parent also destroys the host
    // window, which is its child.
    ~StatusIndicator() override
    {
        control = nullptr;
        dispatch.Release();
        unknown.Release();
        DestroyWindow(parent);
        wren::PumpPendingMessages();
    }

    HRESULT Put(DISPID dispid, const CComVariant& value)
    {
        // A shallow copy: arg shares any string or object with value, which still owns it, so arg
        // must not be cleared here.
        VARIANT arg = value;
        // Automation requires the new value of a property put to be passed as a named argument
        // with this id; hence the count of one named argument in params.
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params{&arg, &named, 1, 1};
        return dispatch->Invoke(dispid, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
    }
    CComVariant Get(DISPID dispid)
    {
        CComVariant result;
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        EXPECT_OK(dispatch->Invoke(dispid, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr));
        return result;
    }
    HRESULT SetMode(LONG mode) { return Put(DISPID_DTMStatusControl_Mode, CComVariant(mode)); }
    // A property that does not answer with a string gives a marker text, so the comparison fails
    // readably instead of reading the wrong member of the variant.
    std::wstring Text()
    {
        CComVariant text = Get(DISPID_DTMStatusControl_Text);
        return text.vt == VT_BSTR ? std::wstring(text.bstrVal, SysStringLen(text.bstrVal)) : L"<not a text>";
    }
    bool HasPicture() const
    {
        CComPtr<IPictureDisp> picture;
        control->ImageForTesting()->get_Picture(&picture);
        return picture != nullptr;
    }
    // The tooltip's text over the indicator's window; nullopt when no tooltip is shown.
    std::optional<std::string> TooltipText() const
    {
        // No tooltip object and a tooltip object without a window both count as no tooltip shown.
        cTooltip* tooltip = control->TooltipForTesting();
        if (tooltip == nullptr || tooltip->WindowForTesting() == nullptr) return std::nullopt;
        char buffer[256] = "";
        TOOLINFOA info{};
        // The tooltip control checks this size to tell which version of the structure it was
        // given; the V1 size leaves out the fields added later.
        info.cbSize = TTTOOLINFO_V1_SIZE_WIN32;
        // A tool is identified by the pair of hwnd and uId. Both are the indicator's own window
        // here, so a tooltip registered for another window is not found and the message returns
        // FALSE.
        info.hwnd = control->hWnd();
        info.uId = reinterpret_cast<UINT_PTR>(control->hWnd());
        // The message copies the text into this buffer, so a text expected by a test has to fit in
        // 256 characters including the terminator.
        info.lpszText = buffer;
        if (!SendMessageW(tooltip->WindowForTesting(), TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&info))) {
            return std::nullopt;
        }
        return std::string(buffer);
    }

    HWND parent = nullptr;
    HWND host = nullptr;
    CComPtr<IUnknown> unknown;
    CComPtr<IDispatch> dispatch;
    DTMStatusControl* control = nullptr;
};

// One step of the mode table. The rows run against the same indicator, so before puts it into a
// known mode first; with 0 the row starts from whatever the previous row left. In the tooltip
// column, nullopt means that none may be shown.
struct ModeCase {
    LONG before;  // 0: none
    LONG mode;
    bool succeeds;
    bool icon;
    const wchar_t* text;
    std::optional<std::string> tooltip;
    const char* golden;  // nullptr: none
};

// Mode to icon, text and tooltip; the indicator stretched, as every data control has it.
TEST_F(StatusIndicator, ModeChoosesIconTextAndTooltip)
{
    // The rows that start from 102 show that an icon already on display is taken away. The last
    // two start from 101 and fail: the picture goes, but the text and tooltip "Read Error" stay
    // from the mode before. 40000 lies above the signed 16-bit limit of 32767 and must still be
    // read back whole.
    const ModeCase cases[] = {
        {102, 0, true, false, L"", std::nullopt, "status-mode-0"},
        {102, 50, true, false, L"Value Changed", "Value Changed", nullptr},
        {102, 100, true, false, L"Value Changed", "Value Changed", nullptr},
        {0, 101, true, true, L"Read Error", "Read Error", "status-mode-101"},
        {0, 102, true, true, L"Value Changed", "Value Changed", "status-mode-102"},
        {0, 103, true, true, L"Write Error", "Write Error", "status-mode-103"},
        {0, 104, true, true, L"InValide Value", "InValide Value", "status-mode-104"},
        {0, 105, true, true, L"DataNot Loaded", "DataNot Loaded", "status-mode-105"},
        {0, 106, true, true, L"Dynamic Value", "Dynamic Value", "status-mode-106"},
        {101, 107, false, false, L"Read Error", "Read Error", nullptr},
        {101, 40000, false, false, L"Read Error", "Read Error", nullptr},
    };
    ASSERT_NE(control, nullptr);
    ASSERT_OK(Put(DISPID_DTMStatusControl_Stretch, CComVariant(true)));
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.mode);
        if (c.before != 0) {
            ASSERT_OK(SetMode(c.before));
        }
        // Only success or failure is compared, so the particular error code of an unknown mode is
        // left open.
        EXPECT_EQ(SUCCEEDED(SetMode(c.mode)), c.succeeds);
        EXPECT_EQ(Get(DISPID_DTMStatusControl_Mode).lVal, c.mode) << "the mode is kept, also when it fails";
        EXPECT_EQ(HasPicture(), c.icon);
        EXPECT_EQ(Text(), c.text);
        EXPECT_EQ(TooltipText(), c.tooltip);
        // A screen reader hears the status of the icon shown, nothing without one.
        EXPECT_EQ(wren::DescribeWindow(control->hWnd()).text, c.icon ? std::wstring(c.text) : std::wstring());
        if (c.golden != nullptr) {
            // Lets pending paint messages run first, so that the image shows the new mode and not
            // the one before it.
            wren::PumpPendingMessages();
            const auto image = wren::RenderWindow(parent, true);
            ASSERT_TRUE(image);
            EXPECT_TRUE(wren::test::MatchesGolden(*image, c.golden, 8, 4));
        }
    }
}

// The value put to Stretch is not what is stored: False reads back as True while the indicator is
// visible, and True reads back as False once it is hidden. Only the act of putting triggers the
// update, which is why a new indicator still reads False.
TEST_F(StatusIndicator, StretchFollowsTheVisibleFlagNotTheValuePut)
{
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(Get(DISPID_DTMStatusControl_Stretch).boolVal, VARIANT_FALSE) << "a new indicator";
    ASSERT_OK(Put(DISPID_DTMStatusControl_Stretch, CComVariant(false)));
    EXPECT_EQ(Get(DISPID_DTMStatusControl_Stretch).boolVal, VARIANT_TRUE) << "visible: scaled anyway";
    ASSERT_OK(Put(DISPID_DTMStatusControl_Visible, CComVariant(false)));
    // Visible hides the window of the image inside the indicator, not the indicator's own window.
    EXPECT_FALSE(IsWindowVisible(control->ImageForTesting()->hWnd()));
    EXPECT_TRUE(IsWindowVisible(control->hWnd())) << "the indicator's window stays";
    ASSERT_OK(Put(DISPID_DTMStatusControl_Stretch, CComVariant(true)));
    EXPECT_EQ(Get(DISPID_DTMStatusControl_Stretch).boolVal, VARIANT_FALSE) << "hidden: not scaled";
}

// The indicator took every text it was handed for a key: a validator's message and a device's
// refusal were looked up in the texts (and reported missing by strict mode). Its own mode texts are
// keys and are translated; a text handed in is shown as it is.
TEST_F(StatusIndicator, ModeTextsAreTranslatedAndTextsHandedInShownAsGiven)
{
    ASSERT_NE(control, nullptr);
    CComPtr<FakeGenericDtm> dtm = FakeGenericDtm::Create();
    dtm->SetTranslation(L"Insecure Value", L"Unsicherer Wert");
    dtm->SetTranslation(L"Read Error", L"Lesefehler");
    // The cast goes through IGenericDtm so that the variant carries the IDispatch belonging to
    // that interface.
    CComVariant argument(static_cast<IDispatch*>(static_cast<IGenericDtm*>(dtm.p)));
    DISPPARAMS params{&argument, nullptr, 1, 0};
    ASSERT_OK(dispatch->Invoke(DISPID_DTMStatusControl_Init, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr,
                               nullptr));

    ASSERT_OK(SetMode(101));
    EXPECT_EQ(Text(), L"Lesefehler") << "the mode's own text";
    // What a data control's SetMode(104, message) does: the mode, then the caller's text.
    ASSERT_OK(SetMode(104));
    // The icon of mode 104 stays while its text is replaced, so the order matters: setting the
    // mode afterwards would put the mode's own text back.
    ASSERT_OK(Put(DISPID_DTMStatusControl_Text, CComVariant(L"The tag holds at most 8 characters.")));
    EXPECT_TRUE(HasPicture());
    EXPECT_EQ(TooltipText(), "The tag holds at most 8 characters.");
    // This text has a translation in the fake, so a lookup would show up at once as "Unsicherer
    // Wert".
    ASSERT_OK(Put(DISPID_DTMStatusControl_Text, CComVariant(L"Insecure Value")));
    EXPECT_EQ(Text(), L"Insecure Value") << "a text handed in, even one that is also a key, is not looked up";
    // The texts shown cannot reveal a lookup that found nothing, so the recorded calls are
    // searched as well. The args check guards the access to the first element.
    for (const wren::test::RecordedCall& call : dtm->Recorder().CallsTo(L"IGenericDtm::GetString")) {
        ASSERT_FALSE(call.args.empty());
        EXPECT_NE(call.args[0], L"The tag holds at most 8 characters.");
        EXPECT_NE(call.args[0], L"Insecure Value");
    }
    ASSERT_OK(SetMode(100));
    // Mode 100 has no icon but still has a text and a tooltip; the empty text is what removes the
    // tooltip.
    ASSERT_OK(Put(DISPID_DTMStatusControl_Text, CComVariant(L"")));
    EXPECT_FALSE(HasPicture());
    EXPECT_EQ(TooltipText(), std::nullopt);
}

// The tooltip is built step by step: a refused step is logged and the next ones still run.
TEST_F(StatusIndicator, ATooltipStepThatFailsIsLoggedAndTheRestStillRun)
{
    ASSERT_NE(control, nullptr);
    CComPtr<FakeGenericDtm> dtm = FakeGenericDtm::Create();
    CComVariant argument(static_cast<IDispatch*>(static_cast<IGenericDtm*>(dtm.p)));
    DISPPARAMS params{&argument, nullptr, 1, 0};
    ASSERT_OK(dispatch->Invoke(DISPID_DTMStatusControl_Init, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr,
                               nullptr));
    ASSERT_OK(Put(DISPID_DTMStatusControl_Text, CComVariant(L"Read Error")));  // a tooltip to destroy next
    CComPtr<CComObject<RefusingTooltip>> tooltip = MakeComObject<RefusingTooltip>();
    // The refused steps include the first, the second and a later one, so a sequence that stopped
    // at any failure would leave a shorter call list.
    tooltip->refused = {"Destroy", "Create", "DelayTime"};
    // Swapped in after the first text was put, so the indicator already believes it has a tooltip
    // and begins the next one with Destroy.
    control->SetTooltipForTesting(tooltip);
    // Drops whatever was logged during the setup, so that the count below covers the one put that
    // follows.
    dtm->ClearLog();

    ASSERT_OK(Put(DISPID_DTMStatusControl_Text, CComVariant(L"Value Changed")));
    // The whole sequence is compared in order: the old tooltip is destroyed, a new one is created
    // and configured, and the control is added last.
    EXPECT_EQ(tooltip->calls,
              (std::vector<std::string>{"Destroy", "Create", "MaxWidth", "VisibleTime", "DelayTime", "AddControl"}));
    const auto errors = dtm->LogEntries();
    ASSERT_EQ(errors.size(), 3u) << "one line for each refused step";
    for (const auto& entry : errors) {
        EXPECT_EQ(entry.source, L"DTMStatusControl");
        EXPECT_EQ(entry.text.rfind(L"Error in CreateTooltip of DtmStatusControl ", 0), 0u)
            << wren::utf8::FromWide(entry.text);
    }
    // Takes the fake out before the local reference to it ends, so that the fixture's teardown
    // does not run against it.
    control->SetTooltipForTesting(nullptr);
}

// "InValide Value" and "DataNot Loaded" had no English text in the device's string table, so the
// indicator showed the keys.
TEST_F(StatusIndicator, TwoStatusTextsHadNoEnglishTextAndShowedTheirKeys)
{
    ASSERT_NE(control, nullptr);
    CComPtr<FakeGenericDtm> dtm = FakeGenericDtm::Create();
    // With the device's texts loaded, the keys of modes 104 and 105 give "Invalid Value" and "Data
    // Not Loaded". Without Init, as in the mode table test, the same modes show the raw keys
    // "InValide Value" and "DataNot Loaded".
    wren::test::LoadDeviceTranslations(*dtm);
    CComVariant argument(static_cast<IDispatch*>(static_cast<IGenericDtm*>(dtm.p)));
    DISPPARAMS params{&argument, nullptr, 1, 0};
    ASSERT_OK(dispatch->Invoke(DISPID_DTMStatusControl_Init, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr,
                               nullptr));
    const std::pair<LONG, const wchar_t*> texts[] = {
        {101, L"Read Error"},    {102, L"Value Changed"},   {103, L"Write Error"},
        {104, L"Invalid Value"}, {105, L"Data Not Loaded"}, {106, L"Dynamic Value"},
    };
    for (const auto& [mode, text] : texts) {
        ASSERT_OK(SetMode(mode));
        EXPECT_EQ(Text(), text) << mode;
    }
}

// The GenericDtm interfaces reach the same state as the default interface; their Visible members
// answer apart (the indicator's flag, and the fixed False of a control that is no data control).
TEST_F(StatusIndicator, GenericDtmInterfacesShareTheStateOfTheDefaultInterface)
{
    // CComQIPtr queries for the interface and stays null when the object does not have it, hence
    // the two assertions before first use.
    CComQIPtr<IDTMStatusControl> indicator(unknown);
    CComQIPtr<IDtmControl> dtmControl(unknown);
    ASSERT_TRUE(indicator);
    ASSERT_TRUE(dtmControl);

    // Each value is written through one interface and read through another, so a second copy of
    // the state would show up as a mismatch.
    EXPECT_OK(indicator->put_Mode(104));
    EXPECT_EQ(Get(DISPID_DTMStatusControl_Mode), CComVariant(LONG{104}));
    EXPECT_TRUE(HasPicture());
    EXPECT_OK(indicator->put_Text(CComBSTR(L"Out of range")));
    CComBSTR text;
    EXPECT_OK(indicator->get_Text(&text));
    EXPECT_EQ(std::wstring(text, text.Length()), Text());

    VARIANT_BOOL visible = VARIANT_FALSE;
    EXPECT_OK(indicator->get_Visible(&visible));
    EXPECT_EQ(visible, VARIANT_TRUE);
    EXPECT_OK(dtmControl->get_Visible(&visible));
    // Both calls ask the same object at the same moment, yet the indicator interface answers True
    // and IDtmControl answers False.
    EXPECT_EQ(visible, VARIANT_FALSE);
    EXPECT_OK(indicator->put_Visible(VARIANT_FALSE));
    EXPECT_EQ(Get(DISPID_DTMStatusControl_Visible), CComVariant(false));

    // Unlike Visible, DataMode is shared: the 1 put through IDtmControl is also what the default
    // interface reads.
    EXPECT_OK(dtmControl->put_DataMode(1));
    LONG dataMode = 0;
    EXPECT_OK(dtmControl->get_DataMode(&dataMode));
    EXPECT_EQ(dataMode, 1);
    EXPECT_EQ(Get(DISPID_DTMStatusControl_DataMode), CComVariant(LONG{1}));
}

}  // namespace
