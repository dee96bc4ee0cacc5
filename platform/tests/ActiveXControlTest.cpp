// A control on its own: connection points, property notifications, persistence, drawing into a
// DC, the OLE object's answers, the font object.

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Picture.h"
#include "platform/persist/MemoryPropertyBag.h"
#include "platform/persist/MemoryStream.h"
#include "platform/tests/ActiveXTestControls.h"
#include "testsupport/HResultChecks.h"

#include <functional>

namespace wren::test {
namespace {

// A sink of the Ticker's events that records them and may act while one is delivered.
class EventSink : public CComObjectRootEx<CComSingleThreadModel>, public IDispatch {
public:
    BEGIN_COM_MAP(EventSink)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY_IID(DIID_TickerEvents, IDispatch)
    END_COM_MAP()

    STDMETHOD(GetTypeInfoCount)(UINT* n) override
    {
        *n = 0;
        return S_OK;
    }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        // Each event becomes one text: the dispid, then a colon and the argument when there is
        // exactly one and it is a string. Tick(L"a") is recorded as "1:a"; an event that carries a
        // number is recorded by its dispid alone.
        std::wstring text = std::to_wstring(dispid);
        if (params->cArgs == 1 && params->rgvarg[0].vt == VT_BSTR) {
            text += L":" + std::wstring(params->rgvarg[0].bstrVal);
        }
        // Recorded before the handler runs: a handler may drop the last reference to this sink, so
        // nothing after onEvent() touches a member.
        events.push_back(text);
        if (onEvent) onEvent();
        return S_OK;
    }

    std::vector<std::wstring> events;
    std::function<void()> onEvent;
};

// A plain object that is no sink of anything.
class NotASink : public CComObjectRootEx<CComSingleThreadModel>, public IPersist {
public:
    BEGIN_COM_MAP(NotASink)
        COM_INTERFACE_ENTRY(IPersist)
    END_COM_MAP()
    STDMETHOD(GetClassID)(CLSID*) override { return E_NOTIMPL; }
};

// Reads a reference count from outside: Release returns what is left once the extra AddRef is
// taken back. With one holder the count goes 1, 2, 1 and the result is 1.
ULONG RefsOf(IUnknown* object)
{
    object->AddRef();
    return object->Release();
}

class ConnectionPointTest : public ::testing::Test {
protected:
    HRESULT Advise(IUnknown* sink, DWORD* cookie) { return point->Advise(sink, cookie); }

    CComPtr<CComObject<Ticker>> ticker = MakeComObject<Ticker>();
    // Initialised from ticker, so it must stay declared after it; members are built in declaration
    // order. The lambda reaches the container by QueryInterface and lets it go once it has the
    // point for DIID_TickerEvents.
    CComPtr<IConnectionPoint> point = [this] {
        CComPtr<IConnectionPointContainer> container;
        EXPECT_OK(ticker->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)));
        CComPtr<IConnectionPoint> p;
        EXPECT_OK(container->FindConnectionPoint(DIID_TickerEvents, &p));
        return p;
    }();
    CComPtr<CComObject<EventSink>> first = MakeComObject<EventSink>();
    CComPtr<CComObject<EventSink>> second = MakeComObject<EventSink>();
};

TEST_F(ConnectionPointTest, TwoSinksGetEachEventInAdviseOrderAndReferencesBalance)
{
    // Taken before the first Advise as the base for both later checks: a connection adds exactly
    // one reference, and Unadvise gives it back.
    const ULONG firstRefs = RefsOf(first->GetUnknown());
    DWORD a = 0;
    DWORD b = 0;
    ASSERT_OK(Advise(first->GetUnknown(), &a));
    ASSERT_OK(Advise(second->GetUnknown(), &b));
    EXPECT_NE(a, b);
    EXPECT_EQ(RefsOf(first->GetUnknown()), firstRefs + 1);

    std::vector<std::wstring> order;
    first->onEvent = [&] { order.push_back(L"first"); };
    second->onEvent = [&] { order.push_back(L"second"); };
    ticker->Tick(L"a");
    EXPECT_EQ(order, (std::vector<std::wstring>{L"first", L"second"}));
    EXPECT_EQ(first->events, std::vector<std::wstring>{L"1:a"});

    CComPtr<IEnumConnections> connections;
    ASSERT_OK(point->EnumConnections(&connections));
    CONNECTDATA data[3] = {};
    ULONG fetched = 0;
    // Three are asked for and two exist, so Next answers S_FALSE with fetched at 2. S_FALSE is a
    // success code, hence the exact comparison.
    EXPECT_HR(S_FALSE, connections->Next(3, data, &fetched));
    ASSERT_EQ(fetched, 2u);
    EXPECT_EQ(data[0].dwCookie, a);
    EXPECT_EQ(data[1].dwCookie, b);
    // Next hands out each pUnk with a reference the caller owns; left unreleased, it would spoil
    // the count compared at the end.
    data[0].pUnk->Release();
    data[1].pUnk->Release();
    connections = nullptr;

    ASSERT_OK(point->Unadvise(a));
    ASSERT_OK(point->Unadvise(b));
    EXPECT_EQ(RefsOf(first->GetUnknown()), firstRefs);
    EXPECT_HR(CONNECT_E_NOCONNECTION, point->Unadvise(a));
}

TEST_F(ConnectionPointTest, UnadviseDuringAnEventHoldsForTheRestOfIt)
{
    DWORD a = 0;
    DWORD b = 0;
    ASSERT_OK(Advise(first->GetUnknown(), &a));
    ASSERT_OK(Advise(second->GetUnknown(), &b));

    // The first sink removes the second: the second gets nothing of this event.
    first->onEvent = [&] { point->Unadvise(b); };
    ticker->Tick(L"x");
    EXPECT_EQ(first->events.size(), 1u);
    EXPECT_TRUE(second->events.empty());

    // A sink that removes itself and advises the other again: the new one waits for the next event.
    DWORD again = 0;
    // The handler runs inside Tick(L"y"), so the connections change both ways while that event is
    // being delivered: one goes and one comes.
    first->onEvent = [&] {
        point->Unadvise(a);
        Advise(second->GetUnknown(), &again);
    };
    ticker->Tick(L"y");
    EXPECT_TRUE(second->events.empty());
    first->onEvent = nullptr;
    // first left during "y", so it stays at the two events x and y, while second, advised at that
    // moment, gets z as its first.
    ticker->Tick(L"z");
    EXPECT_EQ(first->events.size(), 2u);
    EXPECT_EQ(second->events, std::vector<std::wstring>{L"1:z"});
    ASSERT_OK(point->Unadvise(again));

    // A sink may drop the last reference anyone else holds on it while it is called.
    CComObject<EventSink>* lone = nullptr;
    ASSERT_OK(CComObject<EventSink>::CreateInstance(&lone));
    // CreateInstance returns an object with a count of zero, so this AddRef makes the test its
    // first owner. A raw pointer is used because the handler gives that reference up itself.
    lone->AddRef();
    DWORD c = 0;
    ASSERT_OK(Advise(lone->GetUnknown(), &c));
    lone->onEvent = [&] {
        point->Unadvise(c);
        lone->Release();  // the point's own reference keeps it alive to the end of the call
    };
    // The test's own reference is given up inside this call, so lone must not be used after it.
    ticker->Tick(L"gone");
}

TEST_F(ConnectionPointTest, ErrorsOfAdviseAndFind)
{
    // Not zero at the start, so that the zero checked below proves the failed Advise cleared the
    // cookie.
    DWORD cookie = 7;
    auto plain = MakeComObject<NotASink>();
    EXPECT_HR(CONNECT_E_CANNOTCONNECT, Advise(plain->GetUnknown(), &cookie));
    EXPECT_EQ(cookie, 0u);
    EXPECT_HR(E_POINTER, Advise(nullptr, &cookie));

    CComPtr<IConnectionPointContainer> container;
    ASSERT_OK(point->GetConnectionPointContainer(&container));
    CComPtr<IConnectionPoint> none;
    EXPECT_HR(CONNECT_E_NOCONNECTION, container->FindConnectionPoint(IID_ITicker, &none));
    CComPtr<IEnumConnectionPoints> points;
    ASSERT_OK(container->EnumConnectionPoints(&points));
    // Raw pointers, each returned with a reference that the two Release calls at the end give
    // back. Asking for three shows that there is no point beyond the two expected.
    IConnectionPoint* found[3] = {};
    ULONG fetched = 0;
    points->Next(3, found, &fetched);
    ASSERT_EQ(fetched, 2u);
    IID iid{};
    found[0]->GetConnectionInterface(&iid);
    EXPECT_EQ(iid, DIID_TickerEvents);
    found[1]->GetConnectionInterface(&iid);
    EXPECT_EQ(iid, IID_IPropertyNotifySink);
    found[0]->Release();
    found[1]->Release();
}

class NotifySink : public CComObjectRootEx<CComSingleThreadModel>, public IPropertyNotifySink {
public:
    BEGIN_COM_MAP(NotifySink)
        COM_INTERFACE_ENTRY(IPropertyNotifySink)
    END_COM_MAP()
    STDMETHOD(OnChanged)(DISPID dispid) override
    {
        changed.push_back(dispid);
        return S_OK;
    }
    // S_FALSE is how a sink vetoes an edit under IPropertyNotifySink, so the control has to ask
    // before it stores the new value.
    STDMETHOD(OnRequestEdit)(DISPID) override { return refuse ? S_FALSE : S_OK; }
    std::vector<DISPID> changed;
    bool refuse = false;
};

TEST(ControlPropertyNotifications, ChangesAreToldAndARefusedEditChangesNothing)
{
    auto ticker = MakeComObject<Ticker>();
    auto sink = MakeComObject<NotifySink>();
    DWORD cookie = 0;
    ASSERT_OK(AtlAdvise(ticker->GetUnknown(), sink->GetUnknown(), IID_IPropertyNotifySink, &cookie));
    ASSERT_OK(ticker->put_Caption(CComBSTR(L"one")));
    EXPECT_EQ(sink->changed, std::vector<DISPID>{DISPID_CAPTION});
    sink->refuse = true;
    // The refusal comes back as S_FALSE, which SUCCEEDED would accept, so the kept caption and the
    // unchanged number of notifications are checked as well.
    EXPECT_HR(S_FALSE, ticker->put_Caption(CComBSTR(L"two")));
    EXPECT_STREQ(ticker->m_caption, L"one");
    EXPECT_EQ(sink->changed.size(), 1u);
    // Frozen events tell nothing.
    sink->refuse = false;
    // The sink allows edits again by now, so the freeze is the one reason left for it to hear
    // nothing. The thaw below pairs with this call.
    ticker->FreezeEvents(TRUE);
    ASSERT_OK(ticker->put_Caption(CComBSTR(L"three")));
    ticker->FreezeEvents(FALSE);
    EXPECT_EQ(sink->changed.size(), 1u);
    EXPECT_OK(AtlUnadvise(ticker->GetUnknown(), IID_IPropertyNotifySink, cookie));
}

TEST(ControlPersistence, StreamAndPropertyBagRoundTrip)
{
    auto ticker = MakeComObject<Ticker>();
    ticker->put_Caption(CComBSTR(L"Ünits"));
    ticker->put_Color(RGB(1, 2, 3));
    // Extents are in HIMETRIC, hundredths of a millimetre: 1000 by 500 is 10 by 5 mm.
    ticker->m_sizeExtent = SIZEL{1000, 500};
    EXPECT_HR(S_OK, ticker->IsDirty());

    CComPtr<IStream> stream;
    ASSERT_OK(CreateStreamOnHGlobal(nullptr, TRUE, &stream));
    // Two bases each have a Save and a Load, so the call names the one meant. TRUE asks Save to
    // clear the dirty flag, which the next line checks.
    ASSERT_OK(ticker->IPersistStreamInitImpl<Ticker>::Save(stream, TRUE));
    EXPECT_HR(S_FALSE, ticker->IsDirty());
    std::vector<BYTE> bytes;
    ASSERT_OK(GetStreamBytes(stream, &bytes));

    auto loaded = MakeComObject<Ticker>();
    CComPtr<IStream> in;
    ASSERT_OK(CreateStreamOnBytes(bytes, &in));
    ASSERT_OK(loaded->IPersistStreamInitImpl<Ticker>::Load(in));
    EXPECT_STREQ(loaded->m_caption, L"Ünits");
    EXPECT_EQ(loaded->m_color, RGB(1, 2, 3));
    EXPECT_EQ(loaded->m_sizeExtent.cx, 1000);
    EXPECT_EQ(loaded->m_sizeExtent.cy, 500);

    // A stream cut short is an error, not a half-read control reported as loaded.
    ASSERT_GT(bytes.size(), 3u);
    // Three bytes off the end leave the last value incomplete, so Load gets well into the data
    // before it runs short.
    bytes.resize(bytes.size() - 3);
    CComPtr<IStream> cut;
    ASSERT_OK(CreateStreamOnBytes(bytes, &cut));
    auto damaged = MakeComObject<Ticker>();
    EXPECT_TRUE(FAILED(damaged->IPersistStreamInitImpl<Ticker>::Load(cut)));

    // The property bag holds the same values by name; a missing name keeps the value.
    CComPtr<IPropertyBag> bag;
    ASSERT_OK(CreateMemoryPropertyBag(&bag));
    ASSERT_OK(ticker->IPersistPropertyBagImpl<Ticker>::Save(bag, TRUE, TRUE));
    CComVariant caption;
    ASSERT_OK(bag->Read(L"Caption", &caption, nullptr));
    EXPECT_STREQ(caption.bstrVal, L"Ünits");
    auto fromBag = MakeComObject<Ticker>();
    ASSERT_OK(fromBag->IPersistPropertyBagImpl<Ticker>::Load(bag, nullptr));
    EXPECT_EQ(fromBag->m_color, RGB(1, 2, 3));
    // An empty bag has none of the names, yet Load succeeds and the caption stays "tick", the one
    // a new Ticker starts with.
    CComPtr<IPropertyBag> sparse;
    ASSERT_OK(CreateMemoryPropertyBag(&sparse));
    auto defaults = MakeComObject<Ticker>();
    ASSERT_OK(defaults->IPersistPropertyBagImpl<Ticker>::Load(sparse, nullptr));
    EXPECT_STREQ(defaults->m_caption, L"tick");
}

TEST(ControlDrawing, DrawsIntoAnyDeviceContext)
{
    auto ticker = MakeComObject<Ticker>();
    ticker->put_Color(RGB(0, 128, 0));
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen DC, not from dc: a new memory DC holds a one-pixel monochrome bitmap,
    // and a bitmap compatible with it would be monochrome too.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 80, 30);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const RECTL bounds{10, 5, 70, 25};
    CComPtr<IViewObject> view;
    ASSERT_OK(ticker->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view)));
    ASSERT_OK(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0));
    EXPECT_HR(DV_E_DVASPECT,
              view->Draw(DVASPECT_ICON, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0));
    // Without bounds only an active control knows where it is.
    EXPECT_HR(E_INVALIDARG,
              view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, nullptr, nullptr, nullptr, 0));
    // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back in
    // first.
    SelectObject(dc, old);
    DeleteDC(dc);
    auto image = gdi::FindBitmap(bitmap)->surface;
    // Two pixels in from the corner of the bounds at (10, 5). The last point below, x = 72, lies
    // two past the right edge at 70 but at a height within the bounds.
    EXPECT_EQ(image->Pixel(12, 7), RGB(0, 128, 0));
    EXPECT_EQ(image->Pixel(5, 5), RGB(0, 0, 0));  // outside the bounds
    EXPECT_EQ(image->Pixel(72, 20), RGB(0, 0, 0));
    DeleteObject(bitmap);
}

TEST(ControlOleObject, ExtentVerbsAndMiscStatus)
{
    auto ticker = MakeComObject<Ticker>();
    CComPtr<IOleObject> object;
    ASSERT_OK(ticker->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object)));
    DWORD misc = 0;
    ASSERT_OK(object->GetMiscStatus(DVASPECT_CONTENT, &misc));
    // The sum of the flags in the order named: 1 + 16 + 128 + 256 + 131072 = 131473.
    EXPECT_EQ(misc, 131473u);  // recompose on resize, can't link inside, inside-out, activate when visible,
                               // set client site first
    SIZEL size{2000, 1000};
    ASSERT_OK(object->SetExtent(DVASPECT_CONTENT, &size));
    SIZEL back{};
    ASSERT_OK(object->GetExtent(DVASPECT_CONTENT, &back));
    EXPECT_EQ(back.cx, 2000);
    EXPECT_HR(DV_E_DVASPECT, object->SetExtent(DVASPECT_ICON, &size));
    CLSID clsid{};
    ASSERT_OK(object->GetUserClassID(&clsid));
    EXPECT_EQ(clsid, CLSID_WrenTestTicker);
    // Without a site there is nowhere to activate; an unknown positive verb is no error.
    EXPECT_OK(object->DoVerb(OLEIVERB_SHOW, nullptr, nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(ticker->m_hWnd, nullptr);
    EXPECT_HR(OLEOBJ_S_INVALIDVERB, object->DoVerb(42, nullptr, nullptr, 0, nullptr, nullptr));
    EXPECT_OK(object->Close(OLECLOSE_NOSAVE));
}

TEST(OleFont, PropertiesDispatchAndNotifications)
{
    CComPtr<IFont> font;
    FONTDESC desc{
        sizeof(FONTDESC), const_cast<LPOLESTR>(L"Tahoma"), {}, FW_NORMAL, DEFAULT_CHARSET, FALSE, FALSE, FALSE};
    // A CY counts ten-thousandths, so 10 points are stored as 100000.
    desc.cySize.int64 = 10 * 10000;
    ASSERT_OK(OleCreateFontIndirect(&desc, IID_IFont, reinterpret_cast<void**>(&font)));
    auto sink = MakeComObject<NotifySink>();
    DWORD cookie = 0;
    ASSERT_OK(AtlAdvise(font, sink->GetUnknown(), IID_IPropertyNotifySink, &cookie));

    HFONT hfont = nullptr;
    ASSERT_OK(font->get_hFont(&hfont));
    LOGFONTW lf{};
    GetObjectW(hfont, sizeof lf, &lf);
    // 10 * 96 / 72 = 13.33, rounded to 13; the minus sign means character height rather than cell
    // height.
    EXPECT_EQ(lf.lfHeight, -13);  // 10 points at 96 DPI
    EXPECT_STREQ(lf.lfFaceName, L"Tahoma");

    // IFont does not derive from IDispatch, so the driver is given an IUnknown and queries for the
    // dispatch interface itself.
    CComDispatchDriver disp(static_cast<IUnknown*>(font.p));
    CComVariant bold(true);
    ASSERT_OK(disp.PutPropertyByName(L"Bold", &bold));
    SHORT weight = 0;
    font->get_Weight(&weight);
    EXPECT_EQ(weight, FW_BOLD);
    CComVariant size;
    ASSERT_OK(disp.GetProperty(DISPID_FONT_SIZE, &size));
    EXPECT_EQ(size.vt, VT_R8);
    EXPECT_DOUBLE_EQ(size.dblVal, 10.0);
    EXPECT_EQ(sink->changed, std::vector<DISPID>{DISPID_FONT_BOLD});

    CComPtr<IFont> clone;
    ASSERT_OK(font->Clone(&clone));
    EXPECT_HR(S_OK, font->IsEqual(clone));
    // Only the clone is changed; if it shared its state with the font, the two would still compare
    // equal.
    clone->put_Italic(TRUE);
    EXPECT_HR(S_FALSE, font->IsEqual(clone));
    EXPECT_OK(AtlUnadvise(font, IID_IPropertyNotifySink, cookie));
}

TEST(OlePicture, PropertiesByDispatch)
{
    auto image = gdi::Surface::Create(96, 48, RGB(10, 20, 30));
    CComPtr<IStream> stream;
    ASSERT_OK(CreateStreamOnBytes(image->EncodePng(), &stream));
    CComPtr<IPictureDisp> picture;
    ASSERT_OK(OleLoadPicture(stream, 0, TRUE, IID_IPictureDisp, reinterpret_cast<void**>(&picture)));
    CComDispatchDriver driver(static_cast<IDispatch*>(picture.p));
    CComVariant width;
    ASSERT_OK(driver.GetPropertyByName(L"Width", &width));
    EXPECT_EQ(width.vt, VT_I4);
    EXPECT_EQ(width.lVal, 2540);  // an inch at 96 DPI
    CComVariant type;
    ASSERT_OK(driver.GetProperty(DISPID_PICT_TYPE, &type));
    EXPECT_EQ(type.iVal, PICTYPE_BITMAP);
    CComVariant put(1);
    // Width can be read but not set, so the put is answered as if there were no such member.
    EXPECT_HR(DISP_E_MEMBERNOTFOUND, driver.PutProperty(DISPID_PICT_WIDTH, &put));
    CComPtr<IPicture> same;
    EXPECT_OK(picture->QueryInterface(IID_IPicture, reinterpret_cast<void**>(&same)));
}

}  // namespace
}  // namespace wren::test
