// cTooltip on a small window: a user control (a Static) with its inner control (an Edit), as a
// data control registers them.

#include "controls/Tooltip.h"
#include "platform/activation/Activation.h"
#include "platform/automation/ComBstr.h"
#include "platform/automation/ComVariant.h"
#include "platform/controls/CommCtrl.h"
#include "platform/loader/Loader.h"
#include "platform/tests/GoldenImage.h"
#include "platform/threading/Clock.h"
#include "platform/windows/MessageWait.h"
#include "platform/windows/UserInput.h"
#include "platform/windows/WindowImage.h"
#include "testsupport/HResultChecks.h"

#include <string>
#include <vector>

namespace {

// Drives cTooltip through its COM interface and checks the outcome on the real tooltip window
// behind it. The fixture builds a popup with a child edit and one cTooltip, but no tip window: a
// tip exists only after Create, and until then the object can hold just the maximum width. Most
// checks therefore read both sides, the interface's answer and the window's own reply to a TTM_
// message, with WindowForTesting giving the handle. Late-bound calls go through IDispatch to the
// same object, and the last test makes one by ProgID without the fixture.
LONG LongOf(HWND hwnd) { return static_cast<LONG>(reinterpret_cast<LONG_PTR>(hwnd)); }

class Tooltip : public ::testing::Test {
protected:
    // Stops short of calling Create, so tests can look at the object while it has no window. The
    // check is an EXPECT because the ASSERT macros return, which a constructor does not allow.
    Tooltip()
    {
        control = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE | WS_BORDER, 40, 40, 240, 60, nullptr,
                                  nullptr, nullptr, nullptr);
        inner = CreateWindowExW(0, L"Edit", L"21.5", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 160, 24, control,
                                nullptr, nullptr, nullptr);
        EXPECT_OK(cTooltip::CreateInstance(nullptr, IID__cTooltip, reinterpret_cast<void**>(&tooltip)));
        // The concrete class is needed for WindowForTesting, which the interface lacks. This
        // pointer holds no reference and is valid only while tooltip keeps the object alive.
        object = static_cast<cTooltip*>(tooltip.p);
    }
    ~Tooltip() override
    {
        // The tip goes first, while its owner still exists. Destroying control then takes the
        // child edit with it.
        if (tooltip) tooltip->Destroy();
        DestroyWindow(control);
    }

    // Create takes the handle as a LONG by pointer, hence the local variable. The result is
    // returned unchecked so that a test can also pass a handle that is no window.
    HRESULT CreateOn(HWND parent)
    {
        LONG handle = LongOf(parent);
        return tooltip->Create(&handle);
    }
    // Always passes a centre flag, False by default; a test of the omitted flag has to call
    // AddControl itself. caption owns the string until the call is over.
    HRESULT Add(HWND tool, const wchar_t* text, VARIANT_BOOL centre = VARIANT_FALSE)
    {
        LONG handle = LongOf(tool);
        CComBSTR caption(text);
        return tooltip->AddControl(&handle, &caption.m_str, &centre);
    }
    // The tool as the window holds it, read back in the 40-byte ANSI record.
    bool ToolOf(HWND tool, TOOLINFOA* info, std::string* text) const
    {
        // The record has no field for the buffer's length, so a tool's text must fit here with its
        // terminator. It starts empty, so a tool that is not found gives an empty text.
        // info->lpszText still points here after the return, when the buffer is gone: callers read
        // *text instead.
        char buffer[256] = "";
        *info = TOOLINFOA{};
        info->cbSize = TTTOOLINFO_V1_SIZE_WIN32;
        info->hwnd = tool;
        // The tip looks a tool up by hwnd and uId together. Both are the tool's own window, so
        // this finds only tools that AddControl registered under the same pair.
        info->uId = reinterpret_cast<UINT_PTR>(tool);
        info->lpszText = buffer;
        const bool found =
            SendMessageW(object->WindowForTesting(), TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(info)) != FALSE;
        *text = buffer;
        return found;
    }

    HWND control = nullptr;
    HWND inner = nullptr;
    CComPtr<_cTooltip> tooltip;
    cTooltip* object = nullptr;
};

TEST_F(Tooltip, CreateMakesABalloonTipOwnedByTheControlWithTheRememberedWidth)
{
    LONG width = 0;
    ASSERT_OK(tooltip->get_MaxWidth(&width));
    EXPECT_EQ(width, 300);
    width = 400;
    ASSERT_OK(tooltip->put_MaxWidth(&width));
    // Reset so that the 400 read next must come from the object and not from the earlier
    // assignment.
    width = 0;
    ASSERT_OK(tooltip->get_MaxWidth(&width));
    EXPECT_EQ(width, 400) << "remembered without a window";

    ASSERT_OK(CreateOn(control));
    const HWND tip = object->WindowForTesting();
    ASSERT_NE(tip, nullptr);
    wchar_t className[64] = L"";
    GetClassNameW(tip, className, 64);
    EXPECT_STREQ(className, L"tooltips_class32");
    EXPECT_EQ(GetWindow(tip, GW_OWNER), control);
    // Both bits of 0x41 must be set; the mask leaves the other style bits free.
    EXPECT_EQ(GetWindowLongW(tip, GWL_STYLE) & 0x41, 0x41);
    EXPECT_EQ(SendMessageW(tip, TTM_GETMAXTIPWIDTH, 0, 0), 400) << "the width put before Create";

    width = 250;
    ASSERT_OK(tooltip->put_MaxWidth(&width));
    EXPECT_EQ(SendMessageW(tip, TTM_GETMAXTIPWIDTH, 0, 0), 250);
}

// Both times: clamped into 0 to 32,767, the clamped value left in the caller's variable.
TEST_F(Tooltip, TimesAreClampedAndLiveOnlyInTheWindow)
{
    using Get = HRESULT (STDMETHODCALLTYPE _cTooltip::*)(LONG*);
    // get and put share one signature, so a single member pointer type serves both. The last
    // column is the selector with which TTM_GETDELAYTIME reads the same time from the window.
    const struct {
        const char* name;
        Get get;
        Get put;
        WPARAM which;
    } kTimes[] = {
        {"VisibleTime", &_cTooltip::get_VisibleTime, &_cTooltip::put_VisibleTime, TTDT_AUTOPOP},
        {"DelayTime", &_cTooltip::get_DelayTime, &_cTooltip::put_DelayTime, TTDT_INITIAL},
    };
    // Values on and beyond both ends: 40000 comes down to 32767 and -1 goes up to 0, while 32767,
    // 0 and 8000 pass unchanged.
    const struct {
        LONG given;
        LONG set;
    } kValues[] = {{8000, 8000}, {40000, 32767}, {32767, 32767}, {-1, 0}, {0, 0}};

    ASSERT_OK(CreateOn(control));
    const HWND tip = object->WindowForTesting();
    for (const auto& time : kTimes) {
        for (const auto& value : kValues) {
            SCOPED_TRACE(std::string(time.name) + " " + std::to_string(value.given));
            LONG ms = value.given;
            ASSERT_OK((tooltip->*time.put)(&ms));
            EXPECT_EQ(ms, value.set) << "the caller's variable";
            EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, time.which, 0), value.set);
            // -7 lies outside the clamped range, so a getter that succeeds without writing its
            // result is caught.
            LONG back = -7;
            ASSERT_OK((tooltip->*time.get)(&back));
            EXPECT_EQ(back, value.set);
        }
    }

    // Without a window: a put is lost (but still clamped), a get answers 0.
    ASSERT_OK(tooltip->Destroy());
    for (const auto& time : kTimes) {
        SCOPED_TRACE(time.name);
        LONG ms = 40000;
        ASSERT_OK((tooltip->*time.put)(&ms));
        EXPECT_EQ(ms, 32767);
        LONG back = -7;
        ASSERT_OK((tooltip->*time.get)(&back));
        EXPECT_EQ(back, 0);
    }
    ASSERT_OK(CreateOn(control));
    // The window's own default is not pinned down; the test rules out only 32767, the value just
    // put while there was no window.
    LONG visible = 0;
    ASSERT_OK(tooltip->get_VisibleTime(&visible));
    EXPECT_NE(visible, 32767) << "a new window does not inherit a time";
}

TEST_F(Tooltip, DestroyTwiceOrWithoutCreateDoesNothing)
{
    EXPECT_OK(tooltip->Destroy());
    ASSERT_OK(CreateOn(control));
    const HWND tip = object->WindowForTesting();
    ASSERT_TRUE(IsWindow(tip));
    EXPECT_OK(tooltip->Destroy());
    EXPECT_FALSE(IsWindow(tip));
    // The handle is cleared together with the window, so the next Destroy has nothing to act on.
    EXPECT_EQ(object->WindowForTesting(), nullptr);
    EXPECT_OK(tooltip->Destroy());
    EXPECT_TRUE(IsWindow(control)) << "only the tip goes";
}

TEST_F(Tooltip, CreateAgainReplacesTheHandleAndLeavesTheOldWindow)
{
    ASSERT_OK(CreateOn(control));
    // Both tips are alive at once, so their handles must differ. The object now knows only the
    // second, which is why the test destroys the first itself.
    const HWND first = object->WindowForTesting();
    ASSERT_OK(CreateOn(control));
    EXPECT_NE(object->WindowForTesting(), first);
    EXPECT_TRUE(IsWindow(first));
    DestroyWindow(first);
}

TEST_F(Tooltip, CreateOnNoWindowLeavesNoneAndLaterCallsHaveNoEffect)
{
    // Create reports success even though no tip comes of it; the null handle is the only sign of
    // the failure.
    ASSERT_OK(CreateOn(reinterpret_cast<HWND>(static_cast<LONG_PTR>(0x7ffffff0))));
    ASSERT_EQ(object->WindowForTesting(), nullptr) << "an owner that is no window";
    EXPECT_OK(Add(inner, L"lost"));
    // The same variable is put and then read, so the final 0 shows that the getter overwrote the
    // 500.
    LONG ms = 500;
    EXPECT_OK(tooltip->put_DelayTime(&ms));
    EXPECT_OK(tooltip->get_DelayTime(&ms));
    EXPECT_EQ(ms, 0);
}

// Each tool is its whole window, subclassed, with its text in the ANSI record.
TEST_F(Tooltip, AddControlRegistersTheWholeWindowAsATool)
{
    // Centring adds the bit 0x02: 0x11 becomes 0x13. The accented letter is expected as the two
    // UTF-8 bytes C3 A9, so the 11 characters become 12 bytes in the ANSI record.
    const struct {
        const char* name;
        bool inner;
        const wchar_t* text;
        VARIANT_BOOL centre;
        UINT flags;
        const char* ansi;
    } kCases[] = {
        {"inner control", true, L"Process temperature", VARIANT_FALSE, 0x11, "Process temperature"},
        {"user control, centred", false, L"Temp\u00e9rature", VARIANT_TRUE, 0x13, "Temp\xc3\xa9rature"},
    };
    ASSERT_OK(CreateOn(control));
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const HWND tool = c.inner ? inner : control;
        ASSERT_OK(Add(tool, c.text, c.centre));
        TOOLINFOA info{};
        std::string text;
        ASSERT_TRUE(ToolOf(tool, &info, &text));
        EXPECT_EQ(info.uFlags, c.flags);
        EXPECT_EQ(text, c.ansi);
        // The tool's rectangle is in its own client coordinates, so the window's border is not
        // part of it.
        RECT client{};
        GetClientRect(tool, &client);
        EXPECT_TRUE(EqualRect(&info.rect, &client));
    }
    EXPECT_EQ(SendMessageW(object->WindowForTesting(), TTM_GETTOOLCOUNT, 0, 0), 2);

    // The centre flag is optional: none means False.
    ASSERT_OK(tooltip->Destroy());
    // A fresh tip is needed: the loop had already registered inner with flags 0x11, so on the old
    // window the check below would pass even if this AddControl did nothing.
    ASSERT_OK(CreateOn(control));
    LONG handle = LongOf(inner);
    CComBSTR caption(L"Help");
    ASSERT_OK(tooltip->AddControl(&handle, &caption.m_str, nullptr));
    TOOLINFOA info{};
    std::string text;
    ASSERT_TRUE(ToolOf(inner, &info, &text));
    EXPECT_EQ(info.uFlags, 0x11u);
}

TEST_F(Tooltip, LateBindingByNameAndDispid)
{
    CComPtr<IDispatch> dispatch;
    ASSERT_OK(tooltip->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)));
    // The mixed case of the names checks that the lookup ignores case.
    const struct {
        const wchar_t* name;
        DISPID dispid;
    } kNames[] = {
        {L"maxwidth", 0x68030002}, {L"VisibleTime", 0x68030001}, {L"DELAYTIME", 0x68030000},
        {L"Create", 0x60030003},   {L"Destroy", 0x60030004},     {L"AddControl", 0x60030005},
    };
    for (const auto& n : kNames) {
        DISPID id = 0;
        LPOLESTR name = const_cast<LPOLESTR>(n.name);
        ASSERT_OK(dispatch->GetIDsOfNames(IID_NULL, &name, 1, 0, &id));
        // The message is the name's length, which differs for each of the six names and so
        // identifies the failing row.
        EXPECT_EQ(id, n.dispid) << std::wstring(n.name).size();
    }

    auto invoke = [&](DISPID id, WORD flags, std::vector<CComVariant> args, VARIANT* result = nullptr) {
        // These are shallow copies: args still owns the strings and must outlive the call, and the
        // copies must not be cleared. For handle, text and flag, the flag ends up at index 0.
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());  // Invoke takes them last to first
        // Automation requires the new value of a property put to be a named argument with this id;
        // methods and gets pass none.
        DISPID put = DISPID_PROPERTYPUT;
        DISPPARAMS params{reversed.data(), flags == DISPATCH_PROPERTYPUT ? &put : nullptr,
                          static_cast<UINT>(reversed.size()), flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
        return dispatch->Invoke(id, IID_NULL, 0, flags, &params, result, nullptr, nullptr);
    };
    ASSERT_OK(invoke(0x60030003, DISPATCH_METHOD, {CComVariant(LongOf(control))}));
    ASSERT_NE(object->WindowForTesting(), nullptr);
    ASSERT_OK(invoke(0x68030001, DISPATCH_PROPERTYPUT, {CComVariant(static_cast<LONG>(40000))}));
    CComVariant visible;
    ASSERT_OK(invoke(0x68030001, DISPATCH_PROPERTYGET, {}, &visible));
    EXPECT_EQ(visible.vt, VT_I4);
    EXPECT_EQ(visible.lVal, 32767);

    // This is how Automation marks an omitted optional argument. It must act like the null pointer
    // of a direct call, giving inner the flags 0x11.
    CComVariant missing;
    missing.vt = VT_ERROR;
    missing.scode = DISP_E_PARAMNOTFOUND;
    ASSERT_OK(invoke(0x60030005, DISPATCH_METHOD, {CComVariant(LongOf(inner)), CComVariant(L"Help"), missing}));
    ASSERT_OK(
        invoke(0x60030005, DISPATCH_METHOD, {CComVariant(LongOf(control)), CComVariant(L"Help"), CComVariant(true)}));
    TOOLINFOA info{};
    std::string text;
    ASSERT_TRUE(ToolOf(inner, &info, &text));
    EXPECT_EQ(info.uFlags, 0x11u);
    ASSERT_TRUE(ToolOf(control, &info, &text));
    EXPECT_EQ(info.uFlags, 0x13u);
    // The text cannot be converted to a Boolean, so the call fails instead of falling back to
    // False.
    EXPECT_HR(DISP_E_TYPEMISMATCH, invoke(0x60030005, DISPATCH_METHOD,
                                          {CComVariant(LongOf(inner)), CComVariant(L"Help"), CComVariant(L"maybe")}));

    ASSERT_OK(invoke(0x60030004, DISPATCH_METHOD, {}));
    EXPECT_EQ(object->WindowForTesting(), nullptr);
}

// A late-bound put of a time by reference clamps the caller's own variable, as the vtable does.
TEST_F(Tooltip, LateBoundTimePutWritesTheClampedTimeBackToTheCallersVariable)
{
    CComPtr<IDispatch> dispatch;
    ASSERT_OK(tooltip->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)));
    ASSERT_OK(CreateOn(control));
    const struct {
        DISPID dispid;
        bool inVariant;  // a Variant variable holding a 32-bit integer, else a 32-bit variable
        LONG given;
        LONG clamped;
    } kCases[] = {
        {0x68030001, false, 40000, 32767}, {0x68030001, true, -5, 0},       {0x68030000, false, -1, 0},
        {0x68030000, true, 70000, 32767},  {0x68030001, false, 1200, 1200},
    };
    for (const auto& c : kCases) {
        LONG variable = c.given;
        // Hides the fixture's edit window of the same name. Both this and variable start at the
        // given value, but argument refers to only one of them, and that is the one checked after
        // the put.
        VARIANT inner;
        VariantInit(&inner);
        inner.vt = VT_I4;
        inner.lVal = c.given;
        VARIANT argument;
        VariantInit(&argument);
        if (c.inVariant) {
            argument.vt = VT_BYREF | VT_VARIANT;
            argument.pvarVal = &inner;
        } else {
            argument.vt = VT_BYREF | VT_I4;
            argument.plVal = &variable;
        }
        DISPID put = DISPID_PROPERTYPUT;
        DISPPARAMS params{&argument, &put, 1, 1};
        ASSERT_OK(dispatch->Invoke(c.dispid, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr));
        EXPECT_EQ(c.inVariant ? inner.lVal : variable, c.clamped) << c.dispid << " " << c.given;
        // The clamped value is stored in place, so the caller's Variant keeps its integer type.
        EXPECT_EQ(inner.vt, VT_I4);
        CComVariant read;
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        ASSERT_OK(dispatch->Invoke(c.dispid, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &read, nullptr, nullptr));
        // Reading back shows that the clamped value also reached the tip, not just the caller:
        // 70000 is read as 32767.
        EXPECT_EQ(read.lVal, c.clamped) << c.dispid << " " << c.given;
    }
}

// As a data control sets it up; the pointer rests on the inner control for the delay.
TEST_F(Tooltip, ShowsTheTextOverTheInnerControlAfterTheDelay)
{
    // The delay runs on this clock, so the test moves time by hand and does not wait.
    wren::ManualClockForTesting clock;
    ASSERT_OK(tooltip->Destroy());
    ASSERT_OK(CreateOn(control));
    LONG width = 400;
    LONG visible = 10000;
    LONG delay = 500;
    ASSERT_OK(tooltip->put_MaxWidth(&width));
    ASSERT_OK(tooltip->put_VisibleTime(&visible));
    ASSERT_OK(tooltip->put_DelayTime(&delay));
    ASSERT_OK(Add(inner, L"Process temperature at the sensor tip"));
    ASSERT_OK(Add(control, L"Process temperature at the sensor tip"));

    const HWND tip = object->WindowForTesting();
    const POINT at{40, 12};
    wren::UserInput::MoveTo(inner, at);
    // The tip is told of the movement by a relayed message carrying the same client point of inner
    // as the pointer position set above.
    MSG move{inner, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y), 0, {}};
    SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
    // One millisecond short of the 500 delay, so the tip must still be hidden. The next step of 2
    // brings the total to 501. Messages are pumped after each step so that a due timer can take
    // effect.
    clock.Advance(499);
    wren::PumpPendingMessages();
    EXPECT_FALSE(IsWindowVisible(tip));
    clock.Advance(2);
    wren::PumpPendingMessages();
    ASSERT_TRUE(IsWindowVisible(tip));
    // The tip is a top-level window of its own, so the picture has to include popups to show it
    // over the control.
    const auto image = wren::RenderWindowWithPopups(control);
    ASSERT_TRUE(image);
    EXPECT_TRUE(wren::test::MatchesGolden(*image, "tooltip-inner-control", 8, 40));
}

TEST(TooltipClass, IsCreatedByProgIdFromTheRegisteredLibrary)
{
    // The empty wide literal joins with the macro's text and makes the whole library name a wide
    // string.
    HMODULE module = LoadLibrary(L"" WREN_CONTROLS_LIBRARY);
    ASSERT_NE(module, nullptr);
    const auto registerServer = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer"));
    ASSERT_NE(registerServer, nullptr);
    // Registration has to come first: both the ProgID lookup and CoCreateInstance depend on the
    // entries it writes.
    ASSERT_OK(registerServer());
    CLSID clsid{};
    ASSERT_OK(CLSIDFromProgID(L"DTMControlsWrenR1.cTooltip", &clsid));
    EXPECT_EQ(clsid, CLSID_cTooltip);
    CComPtr<_cTooltip> tooltip;
    ASSERT_OK(
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID__cTooltip, reinterpret_cast<void**>(&tooltip)));
    // Reading the default width, 300, shows that the created object answers calls through its
    // interface.
    LONG width = 0;
    ASSERT_OK(tooltip->get_MaxWidth(&width));
    EXPECT_EQ(width, 300);
}

}  // namespace
