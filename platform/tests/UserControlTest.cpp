// User controls in a container: life events, constituents and their events, sizes in twips,
// timers on the platform clock, property changes and events to the container, registration.

#include "platform/activation/Activation.h"
#include "platform/activation/ComModule.h"
#include "platform/apartment/Apartment.h"
#include "platform/atl/AtlHost.h"
#include "platform/persist/MemoryStream.h"
#include "platform/tests/GoldenImage.h"
#include "platform/tests/PersistTestSupport.h"
#include "platform/tests/TempRegistry.h"
#include "platform/tests/UiTestSupport.h"
#include "platform/threading/Clock.h"
#include "platform/usercontrol/UserControl.h"
#include "platform/windows/MessageWait.h"
#include "platform/windows/WindowImage.h"
#include "testsupport/HResultChecks.h"

#include <string>
#include <vector>

// Hosts a small user control in an ATL host window and checks what it does and what it tells its
// container. The fixture registers the class, and Host creates the control by ProgID, new or from
// saved bytes. The control's event handlers append to one log shared by all instances, which tests
// drain with TakeLog. Calls going out of the control are recorded by a ContainerSink connected
// through Advise. Much of the work arrives as window messages, so tests pump the queue before they
// look at results.
DECLARE_CLSID(UcTrio, "5A1C0E2B-7D4F-4E8A-9B3C-2D1E0F4A5B61");
DECLARE_IID(_UcTrio, "5A1C0E2B-7D4F-4E8A-9B3C-2D1E0F4A5B62");
// The event interface has no struct of its own: its events arrive through IDispatch::Invoke, so
// the IID is enough.
inline constexpr IID DIID___UcTrio = GuidFromLiteral("5A1C0E2B-7D4F-4E8A-9B3C-2D1E0F4A5B63");

struct _UcTrio : IDispatch {
    STDMETHOD(get_Caption)(BSTR* caption) PURE;
    STDMETHOD(put_Caption)(BSTR caption) PURE;
    STDMETHOD(get_Hot)(VARIANT_BOOL* hot) PURE;
    STDMETHOD(put_Hot)(VARIANT_BOOL hot) PURE;

protected:
    // Protected and not virtual, so nobody can delete through the interface; lifetime goes through
    // Release.
    ~_UcTrio() = default;
};

namespace wren::test {
namespace {

constexpr DISPID kTrioCaption = 0x68030000;
constexpr DISPID kTrioHot = 0x68030001;
constexpr DISPID kTrioUnitChosen = 1;  // event: the list's new index

// The log lives outside the control because Terminate has to be readable after the object is gone.
// Being static, it also outlasts a test, so the fixture clears it.
std::vector<std::wstring>& TrioLog()
{
    static std::vector<std::wstring> log;
    return log;
}

// A label, a list of units and an entry box; a timer counts its ticks. The entry takes digits and
// turns "," into "."; the control is at least 1500 twips wide and as high as its list and entry.
class UcTrio : public UserControl<UcTrio, &CLSID_UcTrio, _UcTrio, &DIID___UcTrio> {
public:
    UcTrio() : UserControl(L"UcTrio") {}

    BEGIN_COM_MAP(UcTrio)
        COM_INTERFACE_ENTRY(_UcTrio)
        COM_INTERFACE_ENTRY2(IDispatch, _UcTrio)
        USER_CONTROL_COM_ENTRIES()
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(UcTrio)
        DISP_PROPERTY(L"Caption", kTrioCaption, &UcTrio::get_Caption, &UcTrio::put_Caption, VT_BSTR)
        DISP_PROPERTY(L"Hot", kTrioHot, &UcTrio::get_Hot, &UcTrio::put_Hot, VT_BOOL)
    END_DISPATCH_MAP()

    BEGIN_MSG_MAP(UcTrio)
        CHAIN_MSG_MAP(UserControlMap)
    END_MSG_MAP()

    HRESULT CreateConstituents() override
    {
        Label1 = Controls.Add<Label>(L"Label1");
        Combo1 = Controls.Add<ComboBox>(L"Combo1", SHORT{2});
        Text1 = Controls.Add<TextBox>(L"Text1");
        Timer1 = Controls.Add<Timer>(L"Timer1");
        // Add returns null when it fails, for instance on a name already in use. Stopping here
        // keeps the lines below from using a null pointer.
        if (!Label1 || !Combo1 || !Text1 || !Timer1) return E_FAIL;
        // The label's width follows its caption, and the resize handler places the list and the
        // entry from the label's right edge.
        Label1->SetAutoSize(true);
        Label1->Move(60, 60);
        // Gives the indexes 0 to 2, so 3 is the first one out of range.
        for (const wchar_t* unit : {L"Celsius", L"Fahrenheit", L"Kelvin"}) Combo1->AddItem(unit);
        // Runs for a choice made by code as well as by the user. The cast to LONG makes the
        // event's argument a VT_I4, which the container reads as lVal.
        Combo1->OnClick = [this] {
            ++clicks;
            RaiseEvent(kTrioUnitChosen, {CComVariant(static_cast<LONG>(Combo1->ListIndex()))});
        };
        // The handler edits the key in place, and 0 cancels it. The range from A to z also takes
        // in the six signs between Z and a. The point that replaces a comma lies outside it and
        // survives the second test.
        Text1->OnKeyPress = [](SHORT& key) {
            if (key == L',') key = L'.';
            if (key >= L'A' && key <= L'z') key = 0;
        };
        Timer1->SetInterval(500);
        Timer1->OnTimer = [this] { ++ticks; };
        return S_OK;
    }

    void UserControl_Initialize() override { TrioLog().push_back(L"Initialize"); }
    // Runs for a new control only; a loaded one gets ReadProperties instead. Setting the width
    // here causes the first Resize entry in the log.
    HRESULT UserControl_InitProperties() override
    {
        TrioLog().push_back(L"InitProperties");
        Label1->SetCaption(L"Units");
        SetWidth(3000);
        return S_OK;
    }
    // Reads and converts all three values before it touches the control, so a failed read or
    // conversion leaves the constituents as they were.
    HRESULT UserControl_ReadProperties(PropertyBag& PropBag) override
    {
        TrioLog().push_back(L"ReadProperties");
        CComVariant caption;
        CComVariant hot;
        CComVariant index;
        // These defaults must match the ones in UserControl_WriteProperties. A value equal to its
        // default is not stored, so a differing default here would change it on loading.
        HRESULT hr = PropBag.ReadProperty(L"Caption", CComVariant(L"Units"), &caption);
        if (SUCCEEDED(hr)) hr = PropBag.ReadProperty(L"Hot", CComVariant(false), &hot);
        if (SUCCEEDED(hr)) hr = PropBag.ReadProperty(L"ListIndex", CComVariant(-1), &index);
        // A container may return another type than the one written; after these conversions the
        // bstrVal, boolVal and lVal below are valid.
        if (SUCCEEDED(hr)) hr = VariantChangeType(&caption, &caption, 0, VT_BSTR);
        if (SUCCEEDED(hr)) hr = VariantChangeType(&hot, &hot, 0, VT_BOOL);
        if (SUCCEEDED(hr)) hr = VariantChangeType(&index, &index, 0, VT_I4);
        if (FAILED(hr)) return hr;
        Label1->SetCaption(caption.bstrVal);
        // Goes through the setter because that also sets the entry's back colour.
        put_Hot(hot.boolVal);
        // An index outside the list makes the whole load fail.
        return Combo1->SetListIndex(index.lVal);
    }
    HRESULT UserControl_WriteProperties(PropertyBag& PropBag) override
    {
        TrioLog().push_back(L"WriteProperties");
        HRESULT hr = PropBag.WriteProperty(L"Caption", CComVariant(Label1->Caption().c_str()), CComVariant(L"Units"));
        if (SUCCEEDED(hr)) hr = PropBag.WriteProperty(L"Hot", CComVariant(m_hot), CComVariant(false));
        if (SUCCEEDED(hr)) {
            // The cast gives a VT_I4 like the default; -1 means that nothing is selected.
            hr = PropBag.WriteProperty(L"ListIndex", CComVariant(static_cast<LONG>(Combo1->ListIndex())),
                                       CComVariant(-1));
        }
        return hr;
    }
    // Corrects the size first and lays out second. A width under 1500 or a wrong height leads to
    // Size, which brings another Resize with the corrected size, and that pass does the layout. It
    // ends there because the corrected size passes both tests. A site of 3600x900, for example,
    // logs 3600x900 and then 3600 by the computed height.
    void UserControl_Resize() override
    {
        TrioLog().push_back(L"Resize " + std::to_wstring(static_cast<int>(Width())) + L"x" +
                            std::to_wstring(static_cast<int>(Height())));
        // The 90 twips are three gaps of 30: above the list, between list and entry, and below the
        // entry.
        const float height = Combo1->Height() + Text1->Height() + 90;
        if (Width() < 1500 || Height() != height) {
            Size(std::max(Width(), 1500.0f), height);
            // Laying out here would repeat what the Resize caused by Size has done.
            return;
        }
        const float left = Label1->Left() + Label1->Width() + 60;
        Combo1->Move(left, 30, ScaleWidth() - left - 30);
        Text1->Move(left, Combo1->Top() + Combo1->Height() + 30, ScaleWidth() - left - 30, Text1->Height());
    }
    void UserControl_Show() override { TrioLog().push_back(L"Show"); }
    void UserControl_Hide() override { TrioLog().push_back(L"Hide"); }
    void UserControl_EnterFocus() override { TrioLog().push_back(L"EnterFocus"); }
    void UserControl_ExitFocus() override { TrioLog().push_back(L"ExitFocus"); }
    void UserControl_Terminate() override { TrioLog().push_back(L"Terminate"); }

    STDMETHOD(get_Caption)(BSTR* caption) override
    {
        if (caption == nullptr) return E_POINTER;
        // The BSTR made from this copy belongs to the caller, who frees it.
        const std::wstring text = Label1->Caption();
        *caption = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        return S_OK;
    }
    STDMETHOD(put_Caption)(BSTR caption) override
    {
        // A null BSTR stands for the empty string in COM.
        Label1->SetCaption(caption != nullptr ? caption : L"");
        PropertyChanged(L"Caption");
        return S_OK;
    }
    STDMETHOD(get_Hot)(VARIANT_BOOL* hot) override
    {
        if (hot == nullptr) return E_POINTER;
        *hot = m_hot ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    STDMETHOD(put_Hot)(VARIANT_BOOL hot) override
    {
        // Any non-zero value counts as true, and the getter turns it back into VARIANT_TRUE.
        m_hot = hot != VARIANT_FALSE;
        Text1->SetBackColor(m_hot ? 0x0000FFFF : kOleWindow);
        PropertyChanged(L"Hot");
        return S_OK;
    }

    // Null until CreateConstituents has run. The handlers and property methods use these without a
    // check, so they depend on its success.
    Label* Label1 = nullptr;
    ComboBox* Combo1 = nullptr;
    TextBox* Text1 = nullptr;
    Timer* Timer1 = nullptr;
    int clicks = 0;
    int ticks = 0;

private:
    bool m_hot = false;
};

const ComClassEntry kTrioClasses[] = {USER_CONTROL_CLASS_ENTRY(L"DTMControlsWrenR1", UcTrio)};
ComModule g_trioModule(L"DTMControlsWrenR1", kTrioClasses);

// What reaches the container: events of the control's event interface and property changes.
class ContainerSink : public CComObjectRootEx<CComSingleThreadModel>, public IDispatch, public IPropertyNotifySink {
public:
    // The sink also answers to the event interface's IID, so a connection point asking for that
    // interface gets the IDispatch whose Invoke records the events.
    BEGIN_COM_MAP(ContainerSink)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY_IID(DIID___UcTrio, IDispatch)
        COM_INTERFACE_ENTRY(IPropertyNotifySink)
    END_COM_MAP()

    STDMETHOD(GetTypeInfoCount)(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    STDMETHOD(Invoke)(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        events.push_back(dispid);
        // rgvarg holds arguments in reverse order, so index 0 is the last one; the control's event
        // has just one. It is copied because the caller's array is valid only during the call.
        if (params != nullptr && params->cArgs > 0) arguments.push_back(CComVariant(params->rgvarg[0]));
        return S_OK;
    }
    STDMETHOD(OnChanged)(DISPID dispid) override
    {
        changed.push_back(dispid);
        return S_OK;
    }
    // S_OK allows the change to go ahead.
    STDMETHOD(OnRequestEdit)(DISPID) override { return S_OK; }

    std::vector<DISPID> events;
    std::vector<CComVariant> arguments;
    std::vector<DISPID> changed;
};

class TrioApartment {
public:
    // S_OK is demanded because S_FALSE would mean that the thread was already initialised, for
    // example by an earlier test that did not clean up.
    TrioApartment() { EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK); }
    ~TrioApartment() { CoUninitialize(); }
};

class UserControlTest : public UiFixture {
protected:
    UserControlTest() : UiFixture(L"WrenUserControlTest")
    {
        // Registers the window class of the ATL host, which must exist before Host creates its
        // window.
        EXPECT_TRUE(AtlAxWinInit());
        TrioLog().clear();
        EXPECT_OK(g_trioModule.RegisterServer());
        CComPtr<IUnknown> factory;
        EXPECT_OK(g_trioModule.GetClassObject(CLSID_UcTrio, IID_IUnknown, reinterpret_cast<void**>(&factory)));
        // Gives COM the factory directly under the control's CLSID; the cookie is needed to
        // withdraw it in the destructor.
        EXPECT_OK(CoRegisterClassObject(CLSID_UcTrio, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_cookie));
    }
    ~UserControlTest() override
    {
        // The window goes first and its messages are handled while the class is still registered.
        // The apartment is a member and so ends after this body.
        if (parent != nullptr && IsWindow(parent)) DestroyWindow(parent);
        PumpPendingMessages();
        CoRevokeClassObject(m_cookie);
    }

    // A host window in the parent with a control made by its ProgID, new or loaded from bytes.
    UcTrio* Host(RECT rect, const std::vector<BYTE>* saved = nullptr)
    {
        // CAxWindow only wraps the handle and does not destroy the window when it goes out of
        // scope; Close or the parent's end does that.
        CAxWindow window;
        host = window.Create(parent, rect, nullptr, WS_CHILD | WS_VISIBLE, 0, 100);
        // A null stream asks for a new control, a filled one for a loaded control.
        CComPtr<IStream> stream;
        if (saved != nullptr) {
            EXPECT_OK(CreateStreamOnBytes(*saved, &stream));
        }
        // The address-of operator of CComPtr expects an empty pointer, so an earlier control is
        // let go first.
        control.Release();
        EXPECT_OK(AtlAxCreateControlEx(L"DTMControlsWrenR1.UcTrio", host, stream, nullptr, &control));
        PumpPendingMessages();
        CComPtr<_UcTrio> trio;
        if (control) control->QueryInterface(IID__UcTrio, reinterpret_cast<void**>(&trio));
        // The cast to the class works because the control lives in this apartment, with no proxy
        // between. The pointer returned holds no reference and is valid only while the control or
        // its host is.
        return trio ? static_cast<UcTrio*>(trio.p) : nullptr;
    }

    // Saving has effects of its own: it logs WriteProperties and clears the dirty state.
    std::vector<BYTE> Save() { return SavedStream(control); }

    void Close()
    {
        // The test's reference goes before the window; held any longer, it would keep the control
        // alive and Terminate would be missing from the log.
        control.Release();
        DestroyWindow(host);
        PumpPendingMessages();
    }

    // The log since the last call.
    std::vector<std::wstring> TakeLog()
    {
        std::vector<std::wstring> log = std::move(TrioLog());
        // A moved-from vector is in an unspecified state, so it is emptied explicitly.
        TrioLog().clear();
        return log;
    }

    CComPtr<CComObject<ContainerSink>> Advise(const IID& iid)
    {
        auto sink = MakeComObject<ContainerSink>();
        CComPtr<IConnectionPointContainer> container;
        EXPECT_OK(control->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)));
        CComPtr<IConnectionPoint> point;
        EXPECT_OK(container->FindConnectionPoint(iid, &point));
        // The cookie is not kept, as no test disconnects its sink.
        DWORD cookie = 0;
        // The sink inherits IUnknown twice, so a direct cast would be ambiguous; the branch that
        // belongs to the requested interface is taken.
        EXPECT_OK(point->Advise(iid == IID_IPropertyNotifySink
                                    ? static_cast<IUnknown*>(static_cast<IPropertyNotifySink*>(sink.p))
                                    : static_cast<IUnknown*>(static_cast<IDispatch*>(sink.p)),
                                &cookie));
        return sink;
    }

    // The order of these members matters. They are destroyed from the bottom up, so the control is
    // released before the apartment closes, and the registry goes last.
    TempRegistry registry;
    TrioApartment apartment;
    HWND parent = Make(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 360, 160});
    HWND host = nullptr;
    CComPtr<IUnknown> control;

private:
    DWORD m_cookie = 0;
};

TEST_F(UserControlTest, RegistrationNamesTheClassInTheLibrary)
{
    EXPECT_STREQ(kTrioClasses[0].progId, L"DTMControlsWrenR1.UcTrio");
    CLSID clsid{};
    EXPECT_OK(CLSIDFromProgID(L"DTMControlsWrenR1.UcTrio", &clsid));
    EXPECT_EQ(clsid, CLSID_UcTrio);
    ASSERT_NE(kTrioClasses[0].control, nullptr);
    EXPECT_EQ(kTrioClasses[0].control->miscStatus, kUserControlMiscStatus);
}

// Resize entries name the size in twips; the control's own handler then sets its height (h).
TEST_F(UserControlTest, LifeEventsOfANewControlALoadedOneAndTheirEnd)
{
    UcTrio* trio = Host(RECT{10, 10, 250, 70});
    ASSERT_NE(trio, nullptr);
    // Cut to a whole number in the same way as the log entries, so that the texts can be compared.
    const std::wstring h = std::to_wstring(static_cast<int>(trio->Combo1->Height() + trio->Text1->Height() + 90));
    EXPECT_EQ(trio->Height(), std::stof(h));
    // New: sized by InitProperties (3000 wide), then by the site (240 x 60 pixels).
    EXPECT_EQ(TakeLog(),
              (std::vector<std::wstring>{L"Initialize", L"InitProperties", L"Resize 3000x3600", L"Resize 3000x" + h,
                                         L"Resize 3600x900", L"Resize 3600x" + h, L"Show"}));

    CComPtr<_UcTrio> face;
    ASSERT_OK(control->QueryInterface(IID__UcTrio, reinterpret_cast<void**>(&face)));
    ASSERT_OK(face->put_Caption(CComBSTR(L"Unit")));
    // This reference has to go before Close, or the control would outlive its host and not log
    // Terminate.
    face.Release();
    ASSERT_OK(trio->Combo1->SetListIndex(2));
    const std::vector<BYTE> saved = Save();
    EXPECT_EQ(TakeLog(), std::vector<std::wstring>{L"WriteProperties"});

    Close();
    EXPECT_EQ(TakeLog(), (std::vector<std::wstring>{L"Hide", L"Terminate"}));

    // Loaded: sized by its saved extent before ReadProperties, then by the site (140 x 60 pixels).
    trio = Host(RECT{10, 10, 150, 70}, &saved);
    ASSERT_NE(trio, nullptr);
    // The saved size of 3600 by h already satisfies the handler, so it is logged once. The site's
    // 140 x 60 pixels are 2100x900 twips and need a correction, hence two entries.
    EXPECT_EQ(TakeLog(), (std::vector<std::wstring>{L"Initialize", L"ReadProperties", L"Resize 3600x" + h,
                                                    L"Resize 2100x900", L"Resize 2100x" + h, L"Show"}));
    EXPECT_EQ(trio->Label1->Caption(), L"Unit");
    EXPECT_EQ(trio->Combo1->ListIndex(), 2);

    // At 15 twips to the pixel, 200 x 47 pixels are 3000x705; the width is kept and the height
    // corrected.
    SetWindowPos(host, nullptr, 0, 0, 200, 47, SWP_NOMOVE | SWP_NOZORDER);
    PumpPendingMessages();
    EXPECT_EQ(TakeLog(), (std::vector<std::wstring>{L"Resize 3000x705", L"Resize 3000x" + h}));
    Close();
    EXPECT_EQ(TakeLog(), (std::vector<std::wstring>{L"Hide", L"Terminate"}));
}

TEST_F(UserControlTest, ControlWithThreeConstituentsInItsHostLooksAsDrawn)
{
    UcTrio* trio = Host(RECT{10, 10, 250, 70});
    ASSERT_NE(trio, nullptr);
    // List, entry and back colour are all moved off their initial state so that each shows in the
    // image.
    ASSERT_OK(trio->Combo1->SetListIndex(1));
    trio->Text1->SetText(L"21.5");
    CComPtr<_UcTrio> face;
    ASSERT_OK(control->QueryInterface(IID__UcTrio, reinterpret_cast<void**>(&face)));
    ASSERT_OK(face->put_Hot(VARIANT_TRUE));
    PumpPendingMessages();
    const auto image = RenderWindow(parent, true);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(MatchesGolden(*image, "usercontrol-trio", 8, 40));
}

TEST_F(UserControlTest, SizesAreTwipsAndTheResizeHandlerKeepsItsMinimum)
{
    UcTrio* trio = Host(RECT{10, 10, 250, 70});
    ASSERT_NE(trio, nullptr);
    EXPECT_EQ(trio->Width(), 240 * 15);
    EXPECT_EQ(trio->Combo1->Left(), trio->Label1->Left() + trio->Label1->Width() + 60);
    EXPECT_EQ(trio->Combo1->Left() + trio->Combo1->Width(), trio->ScaleWidth() - 30);

    trio->SetWidth(900);  // below the minimum
    PumpPendingMessages();
    EXPECT_EQ(trio->Width(), 1500);
    RECT site{};
    GetClientRect(host, &site);
    // The minimum of 1500 twips is 100 pixels.
    EXPECT_EQ(site.right, 100);  // the site follows the control
    EXPECT_EQ(trio->Extender.Width(), 1500);
    // The host's left edge at 10 pixels, in twips.
    EXPECT_EQ(trio->Extender.Left(), 150);
    EXPECT_EQ(trio->Text1->Width(), trio->Combo1->Width());

    // AutoSize: the label is as wide as its caption by the font's metrics.
    trio->Label1->SetCaption(L"Temperature units");
    EXPECT_EQ(trio->Label1->Width(), trio->TextWidth(L"Temperature units"));
    EXPECT_GT(trio->TextWidth(L"Temperature units"), trio->TextWidth(L"Units"));
    EXPECT_EQ(trio->TextHeight(L"a\nb"), 2 * trio->TextHeight(L"a"));
}

TEST_F(UserControlTest, ListIndexPutRaisesClickOnceAndTheContainerHearsIt)
{
    UcTrio* trio = Host(RECT{10, 10, 250, 70});
    ASSERT_NE(trio, nullptr);
    auto sink = Advise(DIID___UcTrio);
    ASSERT_OK(trio->Combo1->SetListIndex(1));
    EXPECT_EQ(trio->clicks, 1);
    ASSERT_OK(trio->Combo1->SetListIndex(1));  // no change, no click
    EXPECT_EQ(trio->clicks, 1);
    // Two puts of the same index gave one event, as only the first changed the selection.
    EXPECT_EQ(sink->events, std::vector<DISPID>{kTrioUnitChosen});
    ASSERT_EQ(sink->arguments.size(), 1u);
    EXPECT_EQ(sink->arguments[0].lVal, 1);

    // Out of the list: the run-time error 380, nothing selected or raised.
    EXPECT_HR(HResultFromErrorNumber(kErrInvalidPropertyValue), trio->Combo1->SetListIndex(3));
    // The failure is reported twice, as the HRESULT and in Err.
    EXPECT_EQ(Err().Number(), kErrInvalidPropertyValue);
    EXPECT_EQ(trio->Combo1->ListIndex(), 1);
    EXPECT_EQ(trio->clicks, 1);

    // The user's choice is a click too.
    SendMessageW(trio->Combo1->hWnd(), WM_KEYDOWN, VK_DOWN, 0);
    PumpPendingMessages();
    EXPECT_EQ(trio->Combo1->ListIndex(), 2);
    EXPECT_EQ(trio->clicks, 2);
}

TEST_F(UserControlTest, KeyPressReplacesOneKeyAndCancelsAnother)
{
    UcTrio* trio = Host(RECT{10, 10, 250, 70});
    ASSERT_NE(trio, nullptr);
    trio->Text1->SetFocus();
    // Sent as WM_CHAR, one character at a time: 2, 1 and 5 pass, a is cancelled and the comma
    // becomes a point, which gives 21.5.
    for (const wchar_t key : std::wstring(L"2a1,5")) SendMessageW(trio->Text1->hWnd(), WM_CHAR, key, 0);
    EXPECT_EQ(trio->Text1->Text(), L"21.5");
}

TEST_F(UserControlTest, FocusEntersOnceAndLeavesWhenItGoesOutside)
{
    UcTrio* trio = Host(RECT{10, 10, 250, 70});
    ASSERT_NE(trio, nullptr);
    // A sibling of the host under the same parent, so focus there is outside the control.
    HWND outside = Make(parent, WS_CHILD | WS_VISIBLE, RECT{10, 100, 60, 120});
    // Drops the entries from creation so that only the focus events remain.
    TakeLog();
    trio->Combo1->SetFocus();
    trio->Text1->SetFocus();  // inside: no new event
    SetFocus(outside);
    EXPECT_EQ(TakeLog(), (std::vector<std::wstring>{L"EnterFocus", L"ExitFocus"}));
}

TEST_F(UserControlTest, TimerTicksOnThePlatformClock)
{
    // Set up before the control exists, so that its timer runs on this clock from the start.
    ManualClockForTesting clock;
    UcTrio* trio = Host(RECT{10, 10, 250, 70});
    ASSERT_NE(trio, nullptr);
    // One millisecond short of the interval of 500, so no tick may come yet.
    clock.Advance(499);
    PumpPendingMessages();
    EXPECT_EQ(trio->ticks, 0);
    clock.Advance(1);
    PumpPendingMessages();
    EXPECT_EQ(trio->ticks, 1);
    clock.Advance(500);
    PumpPendingMessages();
    EXPECT_EQ(trio->ticks, 2);
    trio->Timer1->SetEnabled(false);
    // Time enough for four ticks if the timer were still enabled.
    clock.Advance(2000);
    PumpPendingMessages();
    EXPECT_EQ(trio->ticks, 2);
}

TEST_F(UserControlTest, PropertyChangedReachesTheContainerByDispid)
{
    UcTrio* trio = Host(RECT{10, 10, 250, 70});
    ASSERT_NE(trio, nullptr);
    auto sink = Advise(IID_IPropertyNotifySink);
    CComPtr<IPersistStreamInit> persist;
    ASSERT_OK(control->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)));
    Save();  // clears the dirty state that the site's size left
    // IsDirty answers S_FALSE for an unchanged object.
    EXPECT_HR(S_FALSE, persist->IsDirty());

    CComDispatchDriver driver(control.p);
    CComVariant caption(L"Range");
    // Goes by name through IDispatch, so the dispatch map is exercised on the way to put_Caption.
    ASSERT_OK(driver.PutPropertyByName(L"Caption", &caption));
    trio->PropertyChanged(L"NoSuchMember");
    // The name is turned into its DISPID; one that the control doesn't have is still reported, as
    // DISPID_UNKNOWN.
    EXPECT_EQ(sink->changed, (std::vector<DISPID>{kTrioCaption, DISPID_UNKNOWN}));
    EXPECT_OK(persist->IsDirty());
}

TEST_F(UserControlTest, ConstituentNamesAreUniqueAndRemoveDestroysTheWindow)
{
    UcTrio* trio = Host(RECT{10, 10, 250, 70});
    ASSERT_NE(trio, nullptr);
    // Differs from the existing Label1 in case only, which is enough to collide.
    EXPECT_EQ(trio->Controls.Add<Label>(L"label1"), nullptr);
    EXPECT_EQ(Err().Number(), 727);
    auto* extra = trio->Controls.Add<CheckBox>(L"Check1");
    ASSERT_NE(extra, nullptr);
    // The handle is taken now because the constituent must not be used after Remove.
    HWND window = extra->hWnd();
    EXPECT_EQ(GetParent(window), trio->hWnd());
    EXPECT_EQ(trio->Controls.Item(L"CHECK1"), extra);
    EXPECT_OK(trio->Controls.Remove(L"Check1"));
    EXPECT_FALSE(IsWindow(window));
    // The name is gone after the first removal, so a second one fails.
    EXPECT_HR(HResultFromErrorNumber(730), trio->Controls.Remove(L"Check1"));
}

}  // namespace
}  // namespace wren::test
