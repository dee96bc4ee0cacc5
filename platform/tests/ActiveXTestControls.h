/*
 * Gives container tests two real COM controls to host and records what happens to them. A test
 * keeps a TestControlClasses object alive, so that a container can create either control by CLSID
 * through the factories it registers. Panel needs both registrations, because its dialog, built
 * byte by byte with TemplateBuilder, names the Ticker by CLSID. Calling Tick or Count on that
 * Ticker sends an event through its connection point to Panel's sink map, whose handlers append
 * the argument to ticks or counts. Tests can read those public vectors, and Ticker's offered and
 * ambientChanges, to see what arrived.
 */
#pragma once
// Controls for the container tests: Ticker, a windowed control with a caption and a colour that
// raises events (dispid 1 "Tick" with a text, dispid 2 "Count" with a number) through its default
// event interface, and Panel, a composite control whose dialog holds a static text and a Ticker
// site (id kTickerId) whose events reach Panel through its sink map. Both are registered with
// CoRegisterClassObject for the life of a TestControlClasses object.

#include "platform/activation/Activation.h"
#include "platform/atl/AtlComposite.h"
#include "platform/atl/AtlConnection.h"
#include "platform/atl/AtlCtl.h"
#include "platform/atl/AtlHost.h"
#include "platform/automation/ComBstr.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/automation/DispatchMap.h"
#include "platform/gdi/SystemLook.h"
#include "platform/windows/StandardControls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wren::test {

DECLARE_CLSID(WrenTestTicker, "6E1B2C3D-4F5A-4B6C-9D7E-8F9011223344");
DECLARE_CLSID(WrenTestPanel, "6E1B2C3D-4F5A-4B6C-9D7E-8F9011223345");
inline constexpr IID DIID_TickerEvents = GuidFromLiteral("6E1B2C3D-4F5A-4B6C-9D7E-8F9011223346");
DECLARE_IID(ITicker, "6E1B2C3D-4F5A-4B6C-9D7E-8F9011223347");
DECLARE_IID(IPanel, "6E1B2C3D-4F5A-4B6C-9D7E-8F9011223348");

inline constexpr DISPID kTickDispid = 1;
inline constexpr DISPID kCountDispid = 2;
// This id ties three places together: the item in PanelTemplate, the IDispEventImpl base of Panel
// and its SINK_ENTRY lines. They must agree, or the Ticker's events do not reach OnTick and
// OnCount.
inline constexpr int kTickerId = 1203;
inline constexpr int kLabelId = 1204;

struct ITicker : IDispatch {
    STDMETHOD(get_Caption)(BSTR* caption) PURE;
    STDMETHOD(put_Caption)(BSTR caption) PURE;
    STDMETHOD(get_Color)(OLE_COLOR* color) PURE;
    STDMETHOD(put_Color)(OLE_COLOR color) PURE;

protected:
    ~ITicker() = default;
};

struct IPanel : IDispatch {
    // Asks the container for a new place, as a control that knows its size late does.
    STDMETHOD(RequestPlace)(LONG width, LONG height) PURE;

protected:
    ~IPanel() = default;
};

class Ticker : public CComObjectRootEx<CComSingleThreadModel>,
               public CComCoClass<Ticker, &CLSID_WrenTestTicker>,
               public CComControl<Ticker>,
               public IDispatchImpl<ITicker>,
               public IOleObjectImpl<Ticker>,
               public IOleInPlaceObjectWindowlessImpl<Ticker>,
               public IOleInPlaceActiveObjectImpl<Ticker>,
               public IOleControlImpl<Ticker>,
               public IViewObjectExImpl<Ticker>,
               public IPersistStreamInitImpl<Ticker>,
               public IPersistPropertyBagImpl<Ticker>,
               public IConnectionPointContainerImpl<Ticker>,
               public IConnectionPointImpl<Ticker, &DIID_TickerEvents>,
               public IPropertyNotifySinkCP<Ticker>,
               public IProvideClassInfo2Impl<&CLSID_WrenTestTicker, &DIID_TickerEvents> {
public:
    // The extent is kept in HIMETRIC, units of 0.01 mm, so the 60 x 20 pixels are converted before
    // a container can ask for the size. At 96 dots per inch that is about 1588 x 529.
    Ticker()
    {
        const SIZEL natural{60, 20};
        AtlPixelToHiMetric(&natural, &m_sizeExtent);
    }

    DECLARE_OLEMISC_STATUS(OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
                           OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST)

    BEGIN_COM_MAP(Ticker)
        COM_INTERFACE_ENTRY(ITicker)
        COM_INTERFACE_ENTRY2(IDispatch, ITicker)
        COM_INTERFACE_ENTRY(IOleObject)
        COM_INTERFACE_ENTRY(IOleInPlaceObjectWindowless)
        COM_INTERFACE_ENTRY(IOleInPlaceObject)
        COM_INTERFACE_ENTRY(IOleInPlaceActiveObject)
        COM_INTERFACE_ENTRY(IOleControl)
        COM_INTERFACE_ENTRY(IViewObjectEx)
        COM_INTERFACE_ENTRY(IViewObject2)
        COM_INTERFACE_ENTRY(IViewObject)
        COM_INTERFACE_ENTRY(IPersistStreamInit)
        COM_INTERFACE_ENTRY(IPersistPropertyBag)
        COM_INTERFACE_ENTRY(IConnectionPointContainer)
        COM_INTERFACE_ENTRY(IProvideClassInfo2)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(Ticker)
        DISP_PROPERTY(L"Caption", DISPID_CAPTION, &Ticker::get_Caption, &Ticker::put_Caption, VT_BSTR)
        DISP_PROPERTY(L"Color", DISPID_BACKCOLOR, &Ticker::get_Color, &Ticker::put_Color, VT_I4)
    END_DISPATCH_MAP()

    BEGIN_CONNECTION_POINT_MAP(Ticker)
        CONNECTION_POINT_ENTRY(DIID_TickerEvents)
        CONNECTION_POINT_ENTRY(IID_IPropertyNotifySink)
    END_CONNECTION_POINT_MAP()

    BEGIN_PROP_MAP(Ticker)
        PROP_ENTRY_TYPE("Caption", DISPID_CAPTION, VT_BSTR)
        PROP_ENTRY_TYPE("Color", DISPID_BACKCOLOR, VT_I4)
    END_PROP_MAP()

    BEGIN_MSG_MAP(Ticker)
        CHAIN_MSG_MAP(CComControl<Ticker>)
    END_MSG_MAP()

    STDMETHOD(get_Caption)(BSTR* caption) override { return m_caption.CopyTo(caption); }
    STDMETHOD(put_Caption)(BSTR caption) override
    {
        // A sink of the property notifications may refuse the change. The caption then stays as it
        // was and the caller gets S_FALSE, which is still a success code, so a FAILED check does
        // not show the refusal.
        if (FireOnRequestEdit(DISPID_CAPTION) == S_FALSE) return S_FALSE;
        // The new value is stored before the notifications go out, so a sink that reads the
        // caption back while it is being notified gets the new text.
        m_caption = caption;
        SetDirty(TRUE);
        FireOnChanged(DISPID_CAPTION);
        FireViewChange();
        return S_OK;
    }
    STDMETHOD(get_Color)(OLE_COLOR* color) override
    {
        *color = m_color;
        return S_OK;
    }
    STDMETHOD(put_Color)(OLE_COLOR color) override
    {
        m_color = color;
        SetDirty(TRUE);
        FireOnChanged(DISPID_BACKCOLOR);
        FireViewChange();
        return S_OK;
    }

    HRESULT OnDraw(ATL_DRAWINFO& di)
    {
        const RECT r = *di.prcBounds;
        COLORREF rgb = 0;
        OleTranslateColor(m_color, nullptr, &rgb);
        HBRUSH brush = CreateSolidBrush(rgb);
        FillRect(di.hdcDraw, &r, brush);
        DeleteObject(brush);
        SetBkMode(di.hdcDraw, TRANSPARENT);
        SetTextColor(di.hdcDraw, RGB(255, 255, 255));
        RECT text = r;
        DrawTextW(di.hdcDraw, m_caption ? static_cast<const wchar_t*>(m_caption) : L"", -1, &text,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        return S_OK;
    }

    // Every key message the container offers; Ctrl+K is taken.
    BOOL PreTranslateAccelerator(LPMSG msg, HRESULT& hr)
    {
        // The message is recorded before it is judged, so offered also holds the Ctrl+K that is
        // taken. For everything else FALSE goes back and hr is left untouched.
        offered.push_back(*msg);
        if (msg->message == WM_KEYDOWN && msg->wParam == 'K' && (GetKeyState(VK_CONTROL) & 0x8000) != 0) {
            hr = S_OK;
            return TRUE;
        }
        return FALSE;
    }

    using Events = IConnectionPointImpl<Ticker, &DIID_TickerEvents>;
    // Tick and Count are not part of ITicker, so firing needs the Ticker object itself. The
    // argument travels as a VARIANT, which Panel's sink map turns into the BSTR or LONG its
    // handler takes.
    void Tick(const wchar_t* key) { Events::FireDispatch(kTickDispid, {CComVariant(key)}); }
    void Count(LONG n) { Events::FireDispatch(kCountDispid, {CComVariant(static_cast<int>(n))}); }

    void OnAmbientChanged(DISPID dispid) override { ambientChanges.push_back(dispid); }

    CComBSTR m_caption{L"tick"};
    std::vector<DISPID> ambientChanges;
    OLE_COLOR m_color = RGB(0, 0, 128);
    std::vector<MSG> offered;
};

// The panel's dialog: a static text and the Ticker site, 120 x 40 dialog units in 8-point "MS Shell Dlg".
std::vector<BYTE> PanelTemplate();

class Panel : public CComObjectRootEx<CComSingleThreadModel>,
              public CComCoClass<Panel, &CLSID_WrenTestPanel>,
              public CComCompositeControl<Panel>,
              public IDispatchImpl<IPanel>,
              public IOleObjectImpl<Panel>,
              public IOleInPlaceObjectWindowlessImpl<Panel>,
              public IOleInPlaceActiveObjectImpl<Panel>,
              public IOleControlImpl<Panel>,
              public IViewObjectExImpl<Panel>,
              public IPersistStreamInitImpl<Panel>,
              public IDispEventImpl<kTickerId, Panel> {
public:
    enum { IDD = 4007 };
    Panel() { CalcExtent(m_sizeExtent); }

    DECLARE_OLEMISC_STATUS(OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
                           OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST)

    BEGIN_COM_MAP(Panel)
        COM_INTERFACE_ENTRY(IPanel)
        COM_INTERFACE_ENTRY2(IDispatch, IPanel)
        COM_INTERFACE_ENTRY(IOleObject)
        COM_INTERFACE_ENTRY(IOleInPlaceObjectWindowless)
        COM_INTERFACE_ENTRY(IOleInPlaceObject)
        COM_INTERFACE_ENTRY(IOleInPlaceActiveObject)
        COM_INTERFACE_ENTRY(IOleControl)
        COM_INTERFACE_ENTRY(IViewObjectEx)
        COM_INTERFACE_ENTRY(IViewObject2)
        COM_INTERFACE_ENTRY(IViewObject)
        COM_INTERFACE_ENTRY(IPersistStreamInit)
    END_COM_MAP()

    BEGIN_PROP_MAP(Panel)
    END_PROP_MAP()

    BEGIN_MSG_MAP(Panel)
        CHAIN_MSG_MAP(CComCompositeControl<Panel>)
    END_MSG_MAP()

    BEGIN_SINK_MAP(Panel)
        SINK_ENTRY(kTickerId, kTickDispid, &Panel::OnTick)
        SINK_ENTRY(kTickerId, kCountDispid, &Panel::OnCount)
    END_SINK_MAP()

    bool GetDialogTemplate(std::vector<BYTE>* dialog, std::vector<BYTE>* init) override
    {
        *dialog = PanelTemplate();
        init->clear();
        return true;
    }

    STDMETHOD(RequestPlace)(LONG width, LONG height) override
    {
        // Without an in-place site, as before activation, there is no one to ask.
        if (!m_spInPlaceSite) return E_UNEXPECTED;
        // Width and height become edges, with the left edge fixed at 10: a request for 200 x 50
        // gives {10, 0, 210, 50}. The panel does not move itself here; the container decides, and
        // its answer is returned as it is.
        const RECT place{10, 0, 10 + width, height};
        return m_spInPlaceSite->OnPosRectChange(&place);
    }

    // The argument belongs to the caller, so the text is copied. A null BSTR, which stands for an
    // empty string, is replaced by L"", since a std::wstring cannot be built from a null pointer.
    void OnTick(BSTR key) { ticks.emplace_back(key ? key : L""); }
    HRESULT OnCount(LONG n)
    {
        counts.push_back(n);
        return S_OK;
    }

    std::vector<std::wstring> ticks;
    std::vector<LONG> counts;
};

// Registers the two classes in the process while it lives (the calling thread must be in an apartment).
class TestControlClasses {
public:
    TestControlClasses();
    ~TestControlClasses();
    TestControlClasses(const TestControlClasses&) = delete;
    TestControlClasses& operator=(const TestControlClasses&) = delete;

private:
    std::vector<DWORD> m_cookies;
};

// Dialog initialisation data with one entry: the control id, the message and its data.
inline std::vector<BYTE> DialogInit(WORD id, WORD message, const std::vector<BYTE>& data)
{
    // Layout of the entry, low byte first: id (2 bytes), message (2), data length (4), then the
    // data. With id 1203, which is 0x04B3, the first bytes are B3 04; with 3 bytes of data the
    // length is 03 00 00 00 and the whole result has 13 bytes.
    std::vector<BYTE> init = {static_cast<BYTE>(id), static_cast<BYTE>(id >> 8), static_cast<BYTE>(message),
                              static_cast<BYTE>(message >> 8)};
    const auto n = static_cast<DWORD>(data.size());
    for (int i = 0; i < 4; ++i) init.push_back(static_cast<BYTE>(n >> (8 * i)));
    init.insert(init.end(), data.begin(), data.end());
    // A zero word where the next id would stand ends the list.
    init.push_back(0);
    init.push_back(0);
    return init;
}

// A classic dialog template in memory.
class TemplateBuilder {
public:
    TemplateBuilder(DWORD style, short cx, short cy, const wchar_t* font = L"MS Shell Dlg", WORD points = 8);
    // Class by name ("Button", "{CLSID}", a ProgID) or by atom (0x0080 a button, 0x0082 a static).
    void Item(DWORD style, short x, short y, short cx, short cy, WORD id, const std::wstring& className,
              const std::wstring& text = L"");
    void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD classAtom, const std::wstring& text);
    std::vector<BYTE> Bytes() const;

private:
    void Word(WORD w);
    void Text(const std::wstring& s);
    void Align();
    std::vector<BYTE> m_bytes;
    // Counted by both Item overloads and written into the header only by Bytes.
    WORD m_count = 0;
};

namespace detail {

template <class T>
class Factory : public CComObjectRootEx<CComSingleThreadModel>, public IClassFactory {
public:
    BEGIN_COM_MAP(Factory)
        COM_INTERFACE_ENTRY(IClassFactory)
    END_COM_MAP()
    STDMETHOD(CreateInstance)(IUnknown* outer, REFIID riid, void** ppv) override
    {
        return T::CreateInstance(outer, riid, ppv);
    }
    STDMETHOD(LockServer)(BOOL) override { return S_OK; }
};

template <class T>
DWORD Register(const CLSID& clsid)
{
    // COM takes its own reference to the factory, so the local one may go at the end of the
    // function. A failed registration marks the test as failed but does not stop it.
    auto factory = MakeComObject<Factory<T>>();
    DWORD cookie = 0;
    EXPECT_EQ(CoRegisterClassObject(clsid, factory->GetUnknown(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
    return cookie;
}

}  // namespace detail

// A static text of the test's own (the standard controls live elsewhere): it paints its text on
// the brush its parent gives for WM_CTLCOLORSTATIC, and takes the focus when asked.
inline LRESULT CALLBACK TestLabelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(hwnd, &ps);
        // The parent answers with the brush for the background and may also set colours in the
        // device context. If it returns none, the button face colour is used.
        auto brush = reinterpret_cast<HBRUSH>(SendMessageW(
            GetParent(hwnd), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
        RECT r{};
        GetClientRect(hwnd, &r);
        FillRect(dc, &r, brush != nullptr ? brush : GetSysColorBrush(COLOR_BTNFACE));
        wchar_t text[64] = {};
        GetWindowTextW(hwnd, text, 64);
        SetBkMode(dc, TRANSPARENT);
        DrawTextW(dc, text, -1, &r, DT_LEFT | DT_TOP | DT_SINGLELINE);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
inline constexpr wchar_t kTestLabelClass[] = L"WrenTestLabel";

inline TestControlClasses::TestControlClasses()
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &TestLabelProc;
    wc.lpszClassName = kTestLabelClass;
    RegisterClassExW(&wc);
    m_cookies.push_back(detail::Register<Ticker>(CLSID_WrenTestTicker));
    m_cookies.push_back(detail::Register<Panel>(CLSID_WrenTestPanel));
}

// Must run in the apartment that registered the class objects, since they are revoked from there.
// Windows of the label class must be gone by then: UnregisterClassW fails while one exists.
inline TestControlClasses::~TestControlClasses()
{
    for (DWORD cookie : m_cookies) {
        CoRevokeClassObject(cookie);
    }
    UnregisterClassW(kTestLabelClass, nullptr);
}

inline std::vector<BYTE> PanelTemplate()
{
    TemplateBuilder t(WS_CHILD | DS_CONTROL | DS_SETFONT, 120, 40);
    t.Item(WS_CHILD | WS_VISIBLE, 4, 4, 40, 10, kLabelId, kTestLabelClass, L"Wren");
    // The class name here is a CLSID as text, so the dialog's host creates the control at this
    // place instead of a window of a named class. The item spans 50 to 110 across and 4 to 24
    // down, inside the 120 x 40 dialog.
    t.Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP, 50, 4, 60, 20, kTickerId, GuidToString(CLSID_WrenTestTicker));
    return t.Bytes();
}

inline TemplateBuilder::TemplateBuilder(DWORD style, short cx, short cy, const wchar_t* font, WORD points)
{
    // The item count starts at 0 and is filled in by Bytes. With the default font this first part
    // takes 52 bytes: 18 for the structure, 6 for the three zero words, 2 for the point size and
    // 26 for the 12 characters of the font name and their terminator.
    const DLGTEMPLATE head{style, 0, 0, 0, 0, cx, cy};
    const auto* p = reinterpret_cast<const BYTE*>(&head);
    m_bytes.assign(p, p + sizeof head);
    Word(0);  // no menu
    Word(0);  // the standard class
    Word(0);  // no title
    // A reader of the template expects size and font name only under this style; written without
    // it, they would be taken for the start of the items.
    if (style & DS_SETFONT) {
        Word(points);
        Text(font);
    }
}

inline void TemplateBuilder::Item(DWORD style, short x, short y, short cx, short cy, WORD id,
                                  const std::wstring& className, const std::wstring& text)
{
    // Each item must start on a 4-byte boundary. In PanelTemplate the label starts at 52 and takes
    // 18 + 28 + 10 + 2 bytes, which ends at 110, so the Ticker's item begins at 112 after two
    // bytes of padding.
    Align();
    const DLGITEMTEMPLATE item{style, 0, x, y, cx, cy, id};
    const auto* p = reinterpret_cast<const BYTE*>(&item);
    m_bytes.insert(m_bytes.end(), p, p + sizeof item);
    Text(className);
    Text(text);
    Word(0);
    ++m_count;
}

inline void TemplateBuilder::Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD classAtom,
                                  const std::wstring& text)
{
    Align();
    const DLGITEMTEMPLATE item{style, 0, x, y, cx, cy, id};
    const auto* p = reinterpret_cast<const BYTE*>(&item);
    m_bytes.insert(m_bytes.end(), p, p + sizeof item);
    // 0xFFFF in place of the first character says that an atom follows instead of a name, so the
    // class takes no terminator.
    Word(0xFFFF);
    Word(classAtom);
    Text(text);
    Word(0);
    ++m_count;
}

inline std::vector<BYTE> TemplateBuilder::Bytes() const
{
    // The count goes into a copy, so the builder itself stays unchanged and can take more items
    // after a call.
    std::vector<BYTE> bytes = m_bytes;
    auto* head = reinterpret_cast<DLGTEMPLATE*>(bytes.data());
    head->cdit = m_count;
    return bytes;
}

inline void TemplateBuilder::Word(WORD w)
{
    m_bytes.push_back(static_cast<BYTE>(w & 0xFF));
    m_bytes.push_back(static_cast<BYTE>(w >> 8));
}

inline void TemplateBuilder::Text(const std::wstring& s)
{
    for (wchar_t c : s) {
        // The format stores 16-bit characters; where wchar_t is wider, the upper bits are dropped.
        Word(static_cast<WORD>(c));
    }
    Word(0);
}

inline void TemplateBuilder::Align()
{
    while (m_bytes.size() % 4 != 0) {
        m_bytes.push_back(0);
    }
}

}  // namespace wren::test
