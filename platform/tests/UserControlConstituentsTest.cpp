// The constituent controls of a user control, each over its platform window: values and the
// events they raise, colours, pictures, the date picker, an ActiveX control as a constituent, and
// what the container tells the control (ambient properties).

#include "platform/apartment/Apartment.h"
#include "platform/atl/AtlHost.h"
#include "platform/automation/VariantConvert.h"
#include "platform/dialogs/DialogTemplate.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Picture.h"
#include "platform/gdi/Surface.h"
#include "platform/persist/MemoryPropertyBag.h"
#include "platform/persist/MemoryStream.h"
#include "platform/resources/Resources.h"
#include "platform/tests/ActiveXTestControls.h"
#include "platform/tests/UiTestSupport.h"
#include "platform/usercontrol/UserControl.h"
#include "platform/windows/MessageWait.h"
#include "platform/windows/UserInput.h"
#include "platform/windows/WindowImage.h"
#include "testsupport/HResultChecks.h"

#include <string>
#include <vector>

DECLARE_CLSID(UcParts, "5A1C0E2B-7D4F-4E8A-9B3C-2D1E0F4A5B71");
DECLARE_IID(_UcParts, "5A1C0E2B-7D4F-4E8A-9B3C-2D1E0F4A5B72");
inline constexpr IID DIID___UcParts = GuidFromLiteral("5A1C0E2B-7D4F-4E8A-9B3C-2D1E0F4A5B73");

struct _UcParts : IDispatch {
    STDMETHOD(get_Caption)(BSTR* caption) PURE;
    STDMETHOD(put_Caption)(BSTR caption) PURE;

protected:
    // Not public, so deleting through the interface does not compile; the object's life is ruled
    // by AddRef and Release.
    ~_UcParts() = default;
};

namespace wren::test {
namespace {

constexpr DISPID kPartsCaption = 0x68030000;
constexpr DISPID kPartsCaptionChanged = 1;  // event with the new caption

// One constituent of every kind; the handlers count what they hear.
class UcParts : public UserControl<UcParts, &CLSID_UcParts, _UcParts, &DIID___UcParts> {
public:
    UcParts() : UserControl(L"UcParts") {}

    BEGIN_COM_MAP(UcParts)
        COM_INTERFACE_ENTRY(_UcParts)
        COM_INTERFACE_ENTRY2(IDispatch, _UcParts)
        USER_CONTROL_COM_ENTRIES()
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(UcParts)
        DISP_PROPERTY(L"Caption", kPartsCaption, &UcParts::get_Caption, &UcParts::put_Caption, VT_BSTR)
    END_DISPATCH_MAP()

    BEGIN_MSG_MAP(UcParts)
        CHAIN_MSG_MAP(UserControlMap)
    END_MSG_MAP()

    HRESULT CreateConstituents() override
    {
        Check1 = Controls.Add<CheckBox>(L"Check1");
        Option1 = Controls.Add<OptionButton>(L"Option1");
        // The extra argument makes this the graphical option: the tests find BS_PUSHLIKE on it and
        // give it a picture.
        Option2 = Controls.Add<OptionButton>(L"Option2", SHORT{1});
        Command1 = Controls.Add<CommandButton>(L"Command1");
        Frame1 = Controls.Add<Frame>(L"Frame1");
        Image1 = Controls.Add<Image>(L"Image1");
        Picture1 = Controls.Add<PictureBox>(L"Picture1");
        HScroll1 = Controls.Add<ScrollBar>(L"HScroll1");
        DTPicker1 = Controls.Add<DTPicker>(L"DTPicker1");
        List1 = Controls.Add<ListBox>(L"List1");
        Label1 = Controls.Add<Label>(L"Label1");
        for (Constituent* c :
             std::initializer_list<Constituent*>{Check1, Option1, Option2, Command1, HScroll1, DTPicker1, List1}) {
            // The pointer is captured by value because c changes with each turn of the loop.
            // Frame1, Image1, Picture1 and Label1 get no handler here; the frame test gives Label1
            // its own.
            c->OnClick = [this, c] { clicks.push_back(c->Name()); };
        }
        // The scroll bar and the date picker have a click handler as well, so their changes are
        // recorded under a longer name that the expected lists can tell apart.
        HScroll1->OnChange = [this] { clicks.push_back(L"HScroll1_Change"); };
        DTPicker1->OnChange = [this] { clicks.push_back(L"DTPicker1_Change"); };
        return S_OK;
    }
    // The name comes as a view, so it is copied into a string that outlives the call.
    void UserControl_AmbientChanged(std::wstring_view name) override { ambientChanges.emplace_back(name); }

    // The caller gets a fresh BSTR and must free it.
    STDMETHOD(get_Caption)(BSTR* caption) override
    {
        *caption = SysAllocString(m_caption.c_str());
        return S_OK;
    }
    STDMETHOD(put_Caption)(BSTR caption) override
    {
        // A null BSTR stands for an empty string, and assigning a null pointer to a wstring is
        // undefined, so null is mapped first.
        m_caption = caption != nullptr ? caption : L"";
        // The new text is stored before the event goes out, so a listener that reads Caption from
        // its handler gets the new value and not the old one.
        RaiseEvent(kPartsCaptionChanged, {CComVariant(m_caption.c_str())});
        PropertyChanged(L"Caption");
        return S_OK;
    }
    // A missing Caption reads as "none". The value is turned into a BSTR first, since a bag may
    // hold another type, and m_caption changes only when both the read and the conversion succeed.
    HRESULT UserControl_ReadProperties(PropertyBag& PropBag) override
    {
        CComVariant caption;
        HRESULT hr = PropBag.ReadProperty(L"Caption", CComVariant(L"none"), &caption);
        if (SUCCEEDED(hr)) hr = VariantChangeType(&caption, &caption, 0, VT_BSTR);
        if (SUCCEEDED(hr)) m_caption = caption.bstrVal;
        return hr;
    }
    HRESULT UserControl_WriteProperties(PropertyBag& PropBag) override
    {
        // The default passed here lets the bag leave an unchanged caption out. It must match the
        // default in UserControl_ReadProperties and the initial m_caption, or a saved control
        // would come back with a different caption.
        return PropBag.WriteProperty(L"Caption", CComVariant(m_caption.c_str()), CComVariant(L"none"));
    }

    // Plain pointers to what Controls.Add returned, null until CreateConstituents has run. They
    // are not cleared when a constituent is removed, so a test that removes one sets its pointer
    // to null itself.
    CheckBox* Check1 = nullptr;
    OptionButton* Option1 = nullptr;
    OptionButton* Option2 = nullptr;
    CommandButton* Command1 = nullptr;
    Frame* Frame1 = nullptr;
    Image* Image1 = nullptr;
    PictureBox* Picture1 = nullptr;
    ScrollBar* HScroll1 = nullptr;
    DTPicker* DTPicker1 = nullptr;
    ListBox* List1 = nullptr;
    Label* Label1 = nullptr;
    // Names in the order the events were heard. The tests compare the whole list, so an extra
    // event fails them just as a lost one does.
    std::vector<std::wstring> clicks;
    std::vector<std::wstring> ambientChanges;
    std::wstring m_caption = L"none";
};

// Holds the COM apartment for the length of a test. S_OK is demanded rather than mere success,
// because S_FALSE would mean that the thread was already initialised, for example by an apartment
// an earlier test left open.
class PartsApartment {
public:
    PartsApartment() { EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK); }
    ~PartsApartment() { CoUninitialize(); }
};

// Hosts one UcParts in an ATL host window inside a top-level window, and reaches it both through
// COM and as the C++ object. The tests change constituents through the object, then check the
// platform windows and the recorded events.
class UserControlConstituents : public UiFixture {
protected:
    UserControlConstituents() : UiFixture(L"WrenUserControlParts")
    {
        // Registers the host window class; without it the window.Create below has no class to use.
        EXPECT_TRUE(AtlAxWinInit());
        // Registers the class object by hand, so the CLSID string given to AtlAxCreateControlEx
        // can be resolved. The cookie is needed to revoke it at the end.
        m_cookie = detail::Register<UcParts>(CLSID_UcParts);
        CAxWindow window;
        // The host is 320 by 220 pixels, the size the saved-extent test expects back.
        host = window.Create(parent, RECT{10, 10, 330, 230}, nullptr, WS_CHILD | WS_VISIBLE, 0, 100);
        EXPECT_OK(AtlAxCreateControlEx(GuidToString(CLSID_UcParts).c_str(), host, nullptr, nullptr, &control));
        CComPtr<_UcParts> parts;
        // A cast from IUnknown straight to the class could give a wrong address, as the class has
        // several bases; asking for _UcParts first makes the cast below valid.
        if (control) control->QueryInterface(IID__UcParts, reinterpret_cast<void**>(&parts));
        // Not counted: parts lets go at the end of the constructor, and control keeps the object
        // alive. If creation failed uc stays null, which is why the tests that use it assert it
        // first.
        uc = static_cast<UcParts*>(parts.p);
        PumpPendingMessages();
    }
    ~UserControlConstituents() override
    {
        // The order matters: the fixture's own reference goes first, then the window that hosts
        // the control, then the messages this left behind, and last the class object. It all
        // happens in the destructor body, while the apartment member is still open; the base
        // destructor runs after the apartment has closed.
        control.Release();
        if (IsWindow(parent)) DestroyWindow(parent);
        PumpPendingMessages();
        CoRevokeClassObject(m_cookie);
    }

    // What the control's window answers for a constituent's colours.
    std::pair<COLORREF, COLORREF> Colours(Constituent* c, UINT message)
    {
        HDC dc = GetDC(c->hWnd());
        // A control's colour request goes to its parent, so it is sent to the user control's
        // window with the constituent's handle in lParam. The answer is read from the device
        // context; the returned brush is ignored. The pair is text colour, then background colour.
        SendMessageW(uc->hWnd(), message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(c->hWnd()));
        const std::pair<COLORREF, COLORREF> colours{GetTextColor(dc), GetBkColor(dc)};
        ReleaseDC(c->hWnd(), dc);
        return colours;
    }

    // Declared first so that COM is up before the members below are made and closes after they are
    // gone.
    PartsApartment apartment;
    // Made through Make, so the base fixture also has it on its list; its IsWindow check skips it
    // once this fixture has destroyed it.
    HWND parent = Make(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 360, 260});
    HWND host = nullptr;
    CComPtr<IUnknown> control;
    UcParts* uc = nullptr;

private:
    DWORD m_cookie = 0;
};

TEST_F(UserControlConstituents, ValuePutsAndUserClicksRaiseClickWhenTheValueChanges)
{
    ASSERT_NE(uc, nullptr);
    EXPECT_OK(uc->Check1->SetValue(1));
    // Putting the value it already has raises nothing. The list at the end has Check1 twice: once
    // for the first put and once for the BM_CLICK.
    EXPECT_OK(uc->Check1->SetValue(1));
    EXPECT_EQ(SendMessageW(uc->Check1->hWnd(), BM_GETCHECK, 0, 0), BST_CHECKED);
    SendMessageW(uc->Check1->hWnd(), BM_CLICK, 0, 0);  // the user unchecks it
    EXPECT_EQ(uc->Check1->Value(), 0);
    // A refused value raises no event either, as the list at the end shows.
    EXPECT_HR(HResultFromErrorNumber(kErrInvalidPropertyValue), uc->Check1->SetValue(3));

    uc->Option1->SetValue(true);
    // Choosing Option2 clears Option1 silently: Option1 is in the list once, for the put above,
    // and not again for losing its value.
    SendMessageW(uc->Option2->hWnd(), BM_CLICK, 0, 0);
    EXPECT_FALSE(uc->Option1->Value());
    EXPECT_TRUE(uc->Option2->Value());
    EXPECT_EQ(SendMessageW(uc->Option1->hWnd(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // The graphical option is a button that stays pushed.
    EXPECT_NE(GetWindowLongW(uc->Option2->hWnd(), GWL_STYLE) & BS_PUSHLIKE, 0);

    SendMessageW(uc->Command1->hWnd(), BM_CLICK, 0, 0);
    uc->List1->AddItem(L"one");
    uc->List1->AddItem(L"two");
    // Selecting an item from code counts as a click on the list, while adding the two items did
    // not.
    EXPECT_OK(uc->List1->SetListIndex(1));
    EXPECT_EQ(uc->List1->List(1), L"two");
    // The index of the item added last: "two" went in at 1.
    EXPECT_EQ(uc->List1->NewIndex(), 1);
    EXPECT_EQ(uc->clicks,
              (std::vector<std::wstring>{L"Check1", L"Check1", L"Option1", L"Option2", L"Command1", L"List1"}));
}

TEST_F(UserControlConstituents, GraphicalOptionShowsItsPictureAndClicksAgainWhenChosen)
{
    ASSERT_NE(uc, nullptr);
    // The picture is encoded and loaded in memory, so the test needs no file.
    const std::vector<BYTE> png = gdi::Surface::Create(16, 16, RGB(0, 0, 128))->EncodePng();
    CComPtr<IStream> stream;
    ASSERT_OK(CreateStreamOnBytes(png, &stream));
    CComPtr<IPictureDisp> picture;
    ASSERT_OK(OleLoadPicture(stream, 0, FALSE, IID_IPictureDisp, reinterpret_cast<void**>(&picture)));
    ASSERT_OK(uc->Option2->putref_Picture(picture));
    // The put must reach the platform button, which then answers with an image and carries
    // BS_BITMAP.
    EXPECT_NE(SendMessageW(uc->Option2->hWnd(), BM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    EXPECT_NE(GetWindowLongW(uc->Option2->hWnd(), GWL_STYLE) & BS_BITMAP, 0);
    CComPtr<IPictureDisp> back;
    ASSERT_OK(uc->Option2->get_Picture(&back));
    // The same object comes back, not a copy of it.
    EXPECT_EQ(back.p, picture.p);
    ASSERT_OK(uc->Option2->putref_Picture(nullptr));
    EXPECT_EQ(SendMessageW(uc->Option2->hWnd(), BM_GETIMAGE, IMAGE_BITMAP, 0), 0);

    // A tool button clicked twice acts twice; putting the value it has does nothing.
    SendMessageW(uc->Option2->hWnd(), BM_CLICK, 0, 0);
    SendMessageW(uc->Option2->hWnd(), BM_CLICK, 0, 0);
    // The two clicks already left the value true, so this put adds no third entry to the list.
    uc->Option2->SetValue(true);
    EXPECT_TRUE(uc->Option2->Value());
    EXPECT_EQ(SendMessageW(uc->Option2->hWnd(), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(uc->clicks, (std::vector<std::wstring>{L"Option2", L"Option2"}));
}

TEST_F(UserControlConstituents, ScrollBarKeepsItsValueInRangeAndReportsChanges)
{
    ASSERT_NE(uc, nullptr);
    uc->HScroll1->SetMax(10);
    uc->HScroll1->SetLargeChange(4);
    EXPECT_OK(uc->HScroll1->SetValue(5));
    // A scroll bar control reports to its parent, so the message goes to the user control with the
    // bar's handle in lParam. A page is LargeChange: 5 + 4 = 9.
    SendMessageW(uc->hWnd(), WM_HSCROLL, SB_PAGEDOWN, reinterpret_cast<LPARAM>(uc->HScroll1->hWnd()));
    EXPECT_EQ(uc->HScroll1->Value(), 9);
    // 9 + 4 = 13 is past the maximum, so scrolling stops at 10.
    SendMessageW(uc->hWnd(), WM_HSCROLL, SB_PAGEDOWN, reinterpret_cast<LPARAM>(uc->HScroll1->hWnd()));
    EXPECT_EQ(uc->HScroll1->Value(), 10);
    // A put from code is refused when out of range, where scrolling is cut to the range; the value
    // and the platform's position stay at 10.
    EXPECT_HR(HResultFromErrorNumber(kErrInvalidPropertyValue), uc->HScroll1->SetValue(11));
    EXPECT_EQ(GetScrollPos(uc->HScroll1->hWnd(), SB_CTL), 10);
    // Three changes: the put of 5, then the pages to 9 and to 10. The refused 11 adds none.
    EXPECT_EQ(uc->clicks, (std::vector<std::wstring>(3, L"HScroll1_Change")));
}

TEST_F(UserControlConstituents, ColoursAreOleColoursSystemColoursIncluded)
{
    ASSERT_NE(uc, nullptr);
    // The high bit marks a system colour and the low byte is its index: 0x0F is 15, COLOR_BTNFACE.
    uc->Label1->SetBackColor(0x8000000F);  // button face
    // Plain colours hold red in the lowest byte, then green, then blue, so 0x000000FF is red and
    // the 0x0000FFFF below is yellow.
    uc->Label1->SetForeColor(0x000000FF);  // red
    const auto label = Colours(uc->Label1, WM_CTLCOLORSTATIC);
    EXPECT_EQ(label.first, RGB(255, 0, 0));
    EXPECT_EQ(label.second, GetSysColor(COLOR_BTNFACE));
    uc->List1->SetBackColor(0x0000FFFF);
    EXPECT_EQ(Colours(uc->List1, WM_CTLCOLORLISTBOX).second, RGB(255, 255, 0));
    // No foreground was put on the list, so it answers the system's window text colour.
    EXPECT_EQ(Colours(uc->List1, WM_CTLCOLORLISTBOX).first, GetSysColor(COLOR_WINDOWTEXT));
}

// A label put inside the frame lies in the frame's window, keeps its place, takes its colours and
// reports its clicks to the user control as before; the frame that goes puts it back.
TEST_F(UserControlConstituents, LabelInsideAFrameTalksToTheControlAndComesBackWhenTheFrameGoes)
{
    ASSERT_NE(uc, nullptr);
    uc->Frame1->Move(300, 300, 3000, 900);
    uc->Label1->Move(150, 150, 1500, 300);
    uc->Label1->SetBackColor(0x0000FFFF);
    // The fixture leaves Label1 without a handler, so the test installs one that records into the
    // same list.
    uc->Label1->OnClick = [this] { uc->clicks.push_back(L"Label1"); };
    ASSERT_OK(uc->Label1->SetContainer(uc->Frame1));
    EXPECT_EQ(uc->Label1->Container(), uc->Frame1);
    EXPECT_EQ(GetParent(uc->Label1->hWnd()), uc->Frame1->hWnd());
    // Left and Top count from the container, so the label keeps its 150 although it now lies in
    // the frame. The tolerance of 15 twips is one pixel, as positions are rounded to whole pixels.
    EXPECT_NEAR(uc->Label1->Left(), 150, 15);
    EXPECT_NEAR(uc->Label1->Top(), 150, 15);
    // The lookup must still find a constituent whose window is no longer a direct child of the
    // control's window.
    EXPECT_EQ(uc->Controls.FromWindow(uc->Label1->hWnd()), uc->Label1);

    // The frame hands the label's colour request and its click on to the control.
    HDC dc = GetDC(uc->Label1->hWnd());
    SendMessageW(uc->Frame1->hWnd(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(uc->Label1->hWnd()));
    EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 0));
    ReleaseDC(uc->Label1->hWnd(), dc);
    UserInput::Click(uc->Label1->hWnd(), POINT{5, 5});
    EXPECT_EQ(uc->clicks, std::vector<std::wstring>{L"Label1"});

    // A frame cannot go inside what it holds, nor inside itself.
    EXPECT_HR(HResultFromErrorNumber(kErrInvalidPropertyValue), uc->Frame1->SetContainer(uc->Frame1));

    // The handle is kept to show that this very window survives, not one made anew.
    HWND label = uc->Label1->hWnd();
    // Cleared before the removal so that the member does not point at a constituent that is gone.
    uc->Frame1 = nullptr;
    ASSERT_OK(uc->Controls.Remove(L"Frame1"));
    // Destroying a window destroys its children, so the label has to be moved out before the
    // frame's window goes.
    EXPECT_TRUE(IsWindow(label));
    EXPECT_EQ(GetParent(label), uc->hWnd());
    EXPECT_EQ(uc->Label1->Container(), nullptr);
}

// Labels and images lie beneath the windowed constituents whatever the order they were added in,
// and ZOrder moves a constituent only within its own layer.
TEST_F(UserControlConstituents, LabelUnderAnOverlappingListDoesNotPaintOverIt)
{
    ASSERT_NE(uc, nullptr);
    Label* label = uc->Controls.Add<Label>(L"Label2");
    ListBox* list = uc->Controls.Add<ListBox>(L"List2");
    ASSERT_NE(label, nullptr);
    ASSERT_NE(list, nullptr);
    // Clear of the fixture's constituents, which lie at the control's top left.
    label->Move(2400, 1500, 1500, 1500);
    label->SetBackColor(0x0000FFFF);  // yellow
    // At 15 twips to the pixel the label covers x 160 to 260 and y 100 to 200, and the list x 210
    // to 310 and y 150 to 210. The point (230, 170) lies in both; (180, 120) lies in the label
    // alone.
    list->Move(3150, 2250, 1500, 900);
    list->SetBackColor(0x00FFFFFF);
    PumpPendingMessages();

    const POINT overlap{230, 170};  // pixels, in the control's client area
    // The image is of the top-level window, so a point in the control is taken through screen
    // coordinates to that window's client area.
    const auto onScreen = [this](POINT p) {
        ClientToScreen(uc->hWnd(), &p);
        ScreenToClient(parent, &p);
        return p;
    };
    const auto colourAt = [&](POINT p) {
        const auto image = RenderWindow(parent, true);
        const POINT at = onScreen(p);
        // Without an image this gives CLR_INVALID, which matches neither expected colour, so the
        // check fails instead of using a null image.
        return image ? image->Pixel(at.x, at.y) : CLR_INVALID;
    };
    EXPECT_EQ(ChildWindowFromPoint(uc->hWnd(), overlap), list->hWnd());
    EXPECT_EQ(colourAt(overlap), RGB(255, 255, 255)) << "the list is drawn over the label";
    EXPECT_EQ(colourAt(POINT{180, 120}), RGB(255, 255, 0)) << "the label shows where nothing covers it";

    // Asks for the opposite order, label to the front and list to the back. The overlap must look
    // the same afterwards, as neither leaves its layer.
    label->ZOrder(0);
    list->ZOrder(1);
    PumpPendingMessages();
    EXPECT_EQ(ChildWindowFromPoint(uc->hWnd(), overlap), list->hWnd());
    EXPECT_EQ(colourAt(overlap), RGB(255, 255, 255));
    // The window just above the label is the list: the lowest of the windowed layer sits right on
    // the highest of the label layer.
    EXPECT_EQ(GetWindow(label->hWnd(), GW_HWNDPREV), list->hWnd()) << "the fronts and backs of the two layers meet";
}

// A list box of integral height shows whole rows (at least one) at every size it is given.
TEST_F(UserControlConstituents, IntegralHeightListCutsItsHeightToWholeRows)
{
    ASSERT_NE(uc, nullptr);
    ListBox* whole = uc->Controls.Add<ListBox>(L"List2", false, true);
    ASSERT_NE(whole, nullptr);
    EXPECT_TRUE(whole->IntegralHeight());
    EXPECT_FALSE(uc->List1->IntegralHeight());
    const auto row = static_cast<int>(SendMessageW(whole->hWnd(), LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(row, 0);
    RECT window{};
    RECT inside{};
    GetWindowRect(whole->hWnd(), &window);
    GetClientRect(whole->hWnd(), &inside);
    // The height taken by the border. Adding it to a height asked for makes that height the client
    // height before rows are cut.
    const int edges = (window.bottom - window.top) - inside.bottom;
    // Less than a row, just over one, just short of four, and an exact multiple. With rows of 13
    // pixels these are 5, 16, 51 and 130, giving client heights of 13, 13, 39 and 130; the first
    // is raised to one row by the max below.
    for (const int asked : {5, row + 3, 3 * row + row - 1, 10 * row}) {
        SCOPED_TRACE(asked);
        whole->Move(0, 0, 1500, TwipsFromPixels(asked + edges));
        RECT client{};
        GetClientRect(whole->hWnd(), &client);
        EXPECT_EQ(client.bottom % row, 0);
        EXPECT_EQ(client.bottom, std::max(1, asked / row) * row);
    }
    // The counterpart: a list without integral height keeps the three pixels beyond its row.
    uc->List1->Move(0, 0, 1500, TwipsFromPixels(row + 3 + edges));
    RECT client{};
    GetClientRect(uc->List1->hWnd(), &client);
    EXPECT_NE(client.bottom % row, 0);
}

TEST_F(UserControlConstituents, PictureSizesTheImageUnlessItStretches)
{
    ASSERT_NE(uc, nullptr);
    const std::vector<BYTE> png = gdi::Surface::Create(20, 12, RGB(0, 128, 0))->EncodePng();
    CComPtr<IStream> stream;
    ASSERT_OK(CreateStreamOnBytes(png, &stream));
    CComPtr<IPictureDisp> picture;
    ASSERT_OK(OleLoadPicture(stream, 0, FALSE, IID_IPictureDisp, reinterpret_cast<void**>(&picture)));
    ASSERT_OK(uc->Image1->putref_Picture(picture));
    // Sizes are in twips, 15 to the pixel, so the 20 by 12 picture makes the image 300 by 180.
    EXPECT_EQ(uc->Image1->Width(), 20 * 15);
    EXPECT_EQ(uc->Image1->Height(), 12 * 15);
    uc->Image1->SetStretch(true);
    uc->Image1->Move(0, 0, 1500, 600);
    // With Stretch on, the image keeps the size it was given and does not return to the picture's
    // 300.
    EXPECT_EQ(uc->Image1->Width(), 1500);

    // Set before the picture so that the put of the picture does the sizing.
    uc->Picture1->SetAutoSize(true);
    ASSERT_OK(uc->Picture1->putref_Picture(picture));
    // One border pixel on either side: 22 pixels, or 330 twips.
    EXPECT_EQ(uc->Picture1->Width(), (20 + 2) * 15);  // with its border
}

// MousePointer 99 shows a pointer made from MouseIcon's picture while the pointer is over the
// constituent (before, the platform had only its stock pointers and showed the window's own).
TEST_F(UserControlConstituents, CustomMousePointerShowsTheMouseIconPictureOverTheConstituent)
{
    ASSERT_NE(uc, nullptr);
    auto pictureOf = [](int width, int height, COLORREF colour) {
        CComPtr<IStream> stream;
        // These are EXPECT and not ASSERT because an ASSERT returns without a value, which a
        // function that returns a picture cannot do.
        EXPECT_OK(CreateStreamOnBytes(gdi::Surface::Create(width, height, colour)->EncodePng(), &stream));
        CComPtr<IPictureDisp> picture;
        EXPECT_OK(OleLoadPicture(stream, 0, FALSE, IID_IPictureDisp, reinterpret_cast<void**>(&picture)));
        return picture;
    };
    // The cursor shown with the pointer at `client` of `window`: its hot spot and one pixel.
    struct Shown {
        std::wstring name;
        POINT hotspot{};
        COLORREF pixel = CLR_INVALID;
    };
    auto pointAt = [](HWND window, POINT client) {
        // The cursor is chosen when the pointer moves, so the move has to come before GetCursor.
        UserInput::MoveTo(window, client);
        Shown shown{CursorName(GetCursor())};
        ICONINFO info{};
        // Stock cursors are left unopened; their name is enough, and the pixel stays CLR_INVALID.
        if (shown.name == L"custom" && GetIconInfo(GetCursor(), &info)) {
            shown.hotspot = POINT{static_cast<LONG>(info.xHotspot), static_cast<LONG>(info.yHotspot)};
            shown.pixel = gdi::SurfaceOfBitmap(info.hbmColor)->Pixel(1, 1);
            // GetIconInfo makes new bitmaps that belong to the caller, so both are deleted after
            // the pixel is read.
            DeleteObject(info.hbmColor);
            DeleteObject(info.hbmMask);
        }
        return shown;
    };
    const HWND box = uc->Check1->hWnd();
    uc->Check1->SetMousePointer(99);
    uc->Check1->putref_MouseIcon(pictureOf(16, 12, RGB(200, 0, 0)));
    Shown shown = pointAt(box, POINT{4, 4});
    EXPECT_EQ(shown.name, L"custom");
    // The hot spot is the middle of the picture: 16 / 2 = 8 and 12 / 2 = 6.
    EXPECT_EQ(shown.hotspot.x, 8);
    EXPECT_EQ(shown.hotspot.y, 6);
    EXPECT_EQ(shown.pixel, RGB(200, 0, 0));
    // A point close to the far corner of the 320 by 220 control, away from the check box.
    EXPECT_NE(pointAt(uc->hWnd(), POINT{318, 218}).name, L"custom") << "off the box";

    // A new picture gives a new pointer.
    uc->Check1->putref_MouseIcon(pictureOf(10, 10, RGB(0, 0, 160)));
    shown = pointAt(box, POINT{4, 4});
    EXPECT_EQ(shown.name, L"custom");
    // The new hot spot, 10 / 2 = 5, and the new colour show that the earlier cursor was not kept.
    EXPECT_EQ(shown.hotspot.x, 5);
    EXPECT_EQ(shown.pixel, RGB(0, 0, 160));

    // Without a picture, or with another MousePointer, the pointer is no longer the picture.
    uc->Check1->putref_MouseIcon(nullptr);
    EXPECT_NE(pointAt(box, POINT{4, 4}).name, L"custom");
    uc->Check1->putref_MouseIcon(pictureOf(16, 12, RGB(200, 0, 0)));
    // The picture is still set here, yet the stock pointer wins: MouseIcon counts only with
    // MousePointer 99.
    uc->Check1->SetMousePointer(11);
    EXPECT_EQ(pointAt(box, POINT{4, 4}).name, L"IDC_WAIT");
}

TEST_F(UserControlConstituents, DatePickerShowsItsValueInItsFormatAndArrowsChangeIt)
{
    ASSERT_NE(uc, nullptr);
    // The fields run year, month, day of week, day, hour, minute, second. The day of week is left
    // at 0 and ignored by the conversion; Saturday below is worked out from the date.
    SYSTEMTIME t{2026, 3, 0, 7, 14, 5, 9, 0};
    DATE when = 0;
    SystemTimeToVariantTime(&t, &when);
    uc->DTPicker1->SetValue(when);
    // Format 3 makes the picker use the custom format put next.
    uc->DTPicker1->SetFormat(3);
    uc->DTPicker1->SetCustomFormat(L"MM-dd-yy hh:mm:ss tt");
    // A small hh is the twelve-hour clock, so 14 shows as 02 with PM. In the next check HH keeps
    // 14, and the h in quotes is printed as it stands.
    EXPECT_EQ(uc->DTPicker1->DisplayText(), L"03-07-26 02:05:09 PM");
    EXPECT_EQ(DTPicker::FormatPickerDate(when, L"dddd d MMMM yyyy, HH:mm 'h'"), L"Saturday 7 March 2026, 14:05 h");
    uc->DTPicker1->SetFormat(1);
    EXPECT_EQ(uc->DTPicker1->DisplayText(), L"3/7/2026");
    // Up steps the selected field: Right selects the day after the month.
    SendMessageW(uc->DTPicker1->hWnd(), WM_KEYDOWN, VK_RIGHT, 0);
    SendMessageW(uc->DTPicker1->hWnd(), WM_KEYDOWN, VK_UP, 0);
    // A DATE counts days, so stepping the day adds exactly 1 and the time of day stays.
    EXPECT_DOUBLE_EQ(uc->DTPicker1->Value(), when + 1);
    // The value was set twice, by the put and by the Up key, yet a single change is expected; the
    // format puts add none.
    EXPECT_EQ(uc->clicks, std::vector<std::wstring>{L"DTPicker1_Change"});
}

TEST_F(UserControlConstituents, ActiveXConstituentIsReachedLateBoundAndItsEventsArrive)
{
    ASSERT_NE(uc, nullptr);
    // The inner control is a second UcParts, so the class object the fixture registered serves it
    // too.
    ActiveXConstituent* inner = uc->Controls.Add(GuidToString(CLSID_UcParts), L"Inner1");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(GetParent(inner->hWnd()), uc->hWnd());
    std::vector<std::wstring> heard;
    inner->OnEvent = [&](DISPID dispid, DISPPARAMS* params) {
        // The id and the argument count are checked before the first argument is read, so other
        // events are passed over.
        if (dispid == kPartsCaptionChanged && params->cArgs == 1) heard.emplace_back(params->rgvarg[0].bstrVal);
    };
    CComVariant caption(L"inside");
    // Goes by name through IDispatch to put_Caption, which raises the event that OnEvent hears
    // before the call returns.
    ASSERT_OK(inner->Object().PutPropertyByName(L"Caption", &caption));
    CComVariant read;
    ASSERT_OK(inner->Object().GetPropertyByName(L"Caption", &read));
    EXPECT_EQ(std::wstring(read.bstrVal), L"inside");
    EXPECT_EQ(heard, std::vector<std::wstring>{L"inside"});

    // An unknown program id gives null and leaves an error in Err, and no half-made Inner2 stays
    // in the collection.
    EXPECT_EQ(uc->Controls.Add(L"NoSuch.Control", L"Inner2"), nullptr);
    EXPECT_NE(Err().Number(), 0);
    EXPECT_EQ(uc->Controls.Item(L"Inner2"), nullptr);
    // Cleared so that the expected error is not left behind.
    Err().Clear();
}

// A system colour is negative as the VT_I4 the site answers; it once read as an overflow and the
// control fell back to its default.
TEST_F(UserControlConstituents, AmbientPropertiesComeFromTheSiteAndTheirChangesArrive)
{
    ASSERT_NE(uc, nullptr);
    EXPECT_TRUE(uc->Ambient.UserMode());
    EXPECT_EQ(uc->Ambient.DisplayName(), L"UcParts");
    CComPtr<IAxWinAmbientDispatch> ambient;
    // The host's ambient interface is where a container sets what the control reads through
    // Ambient.
    ASSERT_OK(CAxWindow(host).QueryHost(&ambient));
    ASSERT_OK(ambient->put_BackColor(0x80000005));
    ASSERT_OK(ambient->put_UserMode(VARIANT_FALSE));
    // As a VT_I4 0x80000005 is -2147483643; it must come back with the same bits, so the
    // comparison is unsigned.
    EXPECT_EQ(uc->Ambient.BackColor(), 0x80000005u);
    EXPECT_FALSE(uc->Ambient.UserMode());
    // One notice per put, in the order of the puts, with the property's name.
    EXPECT_EQ(uc->ambientChanges, (std::vector<std::wstring>{L"BackColor", L"UserMode"}));
    CComPtr<IFontDisp> font;
    ASSERT_OK(uc->Ambient.get_Font(&font));
    EXPECT_NE(font, nullptr);
}

TEST_F(UserControlConstituents, ContainerPropertyBagLoadsAndSavesTheControl)
{
    ASSERT_NE(uc, nullptr);
    CComPtr<IPersistPropertyBag> persist;
    ASSERT_OK(control->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&persist)));
    CComPtr<IPropertyBag> bag;
    ASSERT_OK(CreateMemoryPropertyBag(&bag));
    CComVariant caption(L"from the bag");
    ASSERT_OK(bag->Write(L"Caption", &caption));
    // Load ends in UserControl_ReadProperties, which takes the caption from the bag.
    ASSERT_OK(persist->Load(bag, nullptr));
    EXPECT_EQ(uc->m_caption, L"from the bag");

    CComPtr<IPropertyBag> saved;
    ASSERT_OK(CreateMemoryPropertyBag(&saved));
    ASSERT_OK(persist->Save(saved, TRUE, TRUE));
    // Valid because CreateMemoryPropertyBag made the object; the cast gives access to the names,
    // which IPropertyBag cannot list.
    auto* memory = static_cast<MemoryPropertyBag*>(saved.p);
    // The caption differs from its default and so is written, ahead of the extent.
    EXPECT_EQ(memory->Names(), (std::vector<std::wstring>{L"Caption", L"_ExtentX", L"_ExtentY"}));
}

TEST_F(UserControlConstituents, SavedStreamStartsWithTheExtentAndLeavesDefaultsOut)
{
    ASSERT_NE(uc, nullptr);
    CComPtr<IPersistStreamInit> persist;
    ASSERT_OK(control->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)));
    CComPtr<IStream> stream;
    ASSERT_OK(CreateStreamOnBytes({}, &stream));
    ASSERT_OK(persist->Save(stream, TRUE));
    std::vector<BYTE> bytes;
    ASSERT_OK(GetStreamBytes(stream, &bytes));
    ControlPropertySet set;
    ASSERT_OK(ControlPropertySet::FromBytes(bytes, &set));
    ASSERT_EQ(set.Properties().size(), 2u);  // the caption is at its default
    // In the stream the names are in lower case, unlike the _ExtentX and _ExtentY of the property
    // bag.
    EXPECT_EQ(set.Properties()[0].name, L"_extentx");
    EXPECT_EQ(set.Properties()[1].name, L"_extenty");
    // The size of the host window from the fixture, 330 - 10 by 230 - 10; the stream holds it in
    // HIMETRIC units.
    const SIZEL pixels{320, 220};
    SIZEL himetric{};
    AtlPixelToHiMetric(&pixels, &himetric);
    EXPECT_EQ(std::get<LONG>(set.Properties()[0].value), himetric.cx);
    EXPECT_EQ(std::get<LONG>(set.Properties()[1].value), himetric.cy);

    // A corrupt stream fails the load and changes nothing.
    bytes[4] ^= 0xFF;
    CComPtr<IStream> corrupt;
    ASSERT_OK(CreateStreamOnBytes(bytes, &corrupt));
    EXPECT_HR(kControlPropertiesCorrupt, persist->Load(corrupt));
    EXPECT_EQ(uc->m_caption, L"none");
}

// Uses a second control, made by the dialog, so uc is not needed; the fixture supplies the
// apartment, the registered class and the parent window.
TEST_F(UserControlConstituents, DialogTemplateSiteLoadsTheControlFromItsStream)
{
    ControlPropertySet saved;
    saved.Set(L"_extentx", LONG{2646});  // 100 x 20 pixels
    saved.Set(L"_extenty", LONG{529});
    saved.Set(L"caption", std::wstring(L"from the dialog"));
    std::vector<BYTE> stream;
    ASSERT_OK(saved.ToBytes(&stream));
    TemplateBuilder t(WS_CHILD | WS_VISIBLE | DS_SETFONT | DS_CONTROL, 200, 80);
    // The item's class is the CLSID string, which makes the dialog create the control, and its id
    // must be the one DialogInit names below, or the stream would not find its control.
    t.Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 100, 20, 1001, GuidToString(CLSID_UcParts));
    const std::vector<BYTE> dialogTemplate = t.Bytes();
    HWND dialog = CreateDialogIndirectWithInit(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(dialogTemplate.data()),
                                               DialogInit(1001, kDialogInitLoadFromStream, stream), parent, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    CComPtr<IUnknown> placed;
    // The dialog item is the host window; the control has to be asked for from it.
    ASSERT_OK(AtlAxGetControl(GetDlgItem(dialog, 1001), &placed));
    CComPtr<_UcParts> parts;
    ASSERT_OK(placed->QueryInterface(IID__UcParts, reinterpret_cast<void**>(&parts)));
    EXPECT_EQ(static_cast<UcParts*>(parts.p)->m_caption, L"from the dialog");
    // The dialog was not made through Make, so the test destroys it. The pointers placed and parts
    // still hold the control and let go at the end of the test, before the apartment closes.
    DestroyWindow(dialog);
}

}  // namespace
}  // namespace wren::test
