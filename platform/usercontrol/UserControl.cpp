/*
 * Implements the base of a windowed user control that a container hosts through ATL, together with
 * its collection of constituent controls and its view of the container. Construct builds the
 * constituents and raises Initialize. Loading properties then holds back Resize until the values
 * are in, and Teardown raises Hide and Terminate before the constituents and the window go. Window
 * messages enter through HandleMessage, which raises the control's own events or passes a
 * notification to the constituent found by window or timer id. Size is kept twice, as the live
 * window in pixels and as the ATL extent in HIMETRIC, with twips at the public surface. The shown,
 * terminated and properties-ready flags are shared by these paths and decide which events may
 * still be raised.
 */
#include "platform/usercontrol/UserControl.h"

#include "platform/activation/Activation.h"
#include "platform/atl/AtlHost.h"
#include "platform/gdi/SystemLook.h"

#include <algorithm>
#include <cwctype>

namespace wren {

const ComControlEntry kUserControlRegistration{kUserControlMiscStatus, 0, nullptr, nullptr, nullptr};

namespace {

constexpr LONG kErrNameInUse = 727;
constexpr LONG kErrControlNotFound = 730;
constexpr wchar_t kSource[] = L"UserControl";
// Names under which the size is stored, in HIMETRIC. Reading and writing share them. With other
// names, sizes already saved would no longer be found.
constexpr wchar_t kExtentX[] = L"_ExtentX";
constexpr wchar_t kExtentY[] = L"_ExtentY";

// Compares without regard to case, one UTF-16 unit at a time. The length test comes first because
// std::equal takes its end from a alone and would read past a shorter b.
bool SameName(std::wstring_view a, std::wstring_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(x) == std::towlower(y);
           });
}

// The font a new user control starts with.
CComPtr<IFont> DefaultFont()
{
    FONTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    wchar_t name[] = L"MS Sans Serif";
    desc.lpstrName = name;
    // A CY counts ten-thousandths, so 82500 is 8.25 points.
    desc.cySize.int64 = 82500;
    desc.sWeight = FW_NORMAL;
    CComPtr<IFont> font;
    // On failure the pointer stays null, and AmbientProperties::get_Font turns that into
    // E_OUTOFMEMORY.
    OleCreateFontIndirect(&desc, IID_IFont, reinterpret_cast<void**>(&font));
    return font;
}

SIZE ClientSize(HWND hwnd)
{
    RECT client{};
    if (hwnd != nullptr) ::GetClientRect(hwnd, &client);
    return SIZE{client.right - client.left, client.bottom - client.top};
}

// The name that the AmbientChanged event receives. An id outside this list gives an empty text,
// the same text AmbientChanged passes for DISPID_UNKNOWN, so a handler has to take an empty name
// as "anything may have changed".
std::wstring AmbientName(DISPID dispid)
{
    switch (dispid) {
    case DISPID_AMBIENT_BACKCOLOR: return L"BackColor";
    case DISPID_AMBIENT_FORECOLOR: return L"ForeColor";
    case DISPID_AMBIENT_FONT: return L"Font";
    case DISPID_AMBIENT_USERMODE: return L"UserMode";
    case DISPID_AMBIENT_DISPLAYNAME: return L"DisplayName";
    case DISPID_AMBIENT_LOCALEID: return L"LocaleID";
    default: return std::wstring();
    }
}

}  // namespace

// ---- ControlCollection.

bool ControlCollection::CheckNewName(std::wstring_view name)
{
    // An empty name is refused as well, with the same error number as a duplicate. The comparison
    // ignores case, so "Text1" blocks "text1".
    if (Item(name) == nullptr && !name.empty()) return true;
    (void)Err().Raise(kErrNameInUse, kSource,
                      L"There is already a control with the name '" + std::wstring(name) + L"'");
    return false;
}

ActiveXConstituent* ControlCollection::Add(std::wstring_view classId, std::wstring_view name)
{
    // The control joins the collection before it is created, under the name check of the
    // collection. A null result means that nothing was added.
    ActiveXConstituent* control = Add<ActiveXConstituent>(name);
    if (control == nullptr) return nullptr;
    const HRESULT hr = control->Create(classId);
    if (FAILED(hr)) {
        // Takes out the control just added, which is the last item as long as nothing was appended
        // during Create. The pointer is dead from here on.
        m_items.pop_back();
        Err().Catch(hr);
        return nullptr;
    }
    return control;
}

HRESULT ControlCollection::Remove(std::wstring_view name)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (SameName((*it)->Name(), name)) {
            // Out of the collection before it goes: a frame looks at the others as it goes.
            const std::unique_ptr<Constituent> gone = std::move(*it);
            // The iterator is invalid after this, so the loop ends at once. The constituent itself
            // is destroyed when "gone" leaves its scope, after the erase.
            m_items.erase(it);
            return S_OK;
        }
    }
    return Err().Raise(kErrControlNotFound, kSource, L"Control '" + std::wstring(name) + L"' not found");
}

// The collection keeps ownership: the pointer is good until Remove or Clear takes the item out.
// Null means that no item has this name.
Constituent* ControlCollection::Item(std::wstring_view name) const
{
    for (const auto& item : m_items) {
        if (SameName(item->Name(), name)) return item.get();
    }
    return nullptr;
}

Constituent* ControlCollection::FromWindow(HWND hwnd) const
{
    // A constituent without a window has a null handle and would otherwise match a null argument
    // in the first loop.
    if (hwnd == nullptr) return nullptr;
    // The window's own constituent first: a frame's window holds those inside it.
    for (const auto& item : m_items) {
        if (item->hWnd() == hwnd) return item.get();
    }
    // Reached for a window deeper inside a constituent. If several constituents contain it, the
    // first in collection order wins.
    for (const auto& item : m_items) {
        const HWND own = item->hWnd();
        if (own != nullptr && ::IsChild(own, hwnd)) return item.get();
    }
    return nullptr;
}

Constituent* ControlCollection::FromTimer(UINT_PTR id) const
{
    for (const auto& item : m_items) {
        if (auto* timer = dynamic_cast<Timer*>(item.get()); timer != nullptr && timer->TimerId() == id) return timer;
    }
    return nullptr;
}

void ControlCollection::Clear()
{
    // Out of the collection before they go (see Remove).
    std::vector<std::unique_ptr<Constituent>> gone = std::move(m_items);
    // A destructor that looks into the collection during the release of "gone" finds it empty.
    m_items.clear();
}

// ---- AmbientProperties.

OLE_COLOR AmbientProperties::BackColor() const
{
    OLE_COLOR color = kOleButtonFace;
    // The fallback is the constant and not the variable, so whatever a failed call left in the
    // variable has no effect.
    return SUCCEEDED(m_owner.m_control.GetAmbientBackColor(color)) ? color : kOleButtonFace;
}

OLE_COLOR AmbientProperties::ForeColor() const
{
    OLE_COLOR color = kOleButtonText;
    return SUCCEEDED(m_owner.m_control.GetAmbientForeColor(color)) ? color : kOleButtonText;
}

HRESULT AmbientProperties::get_Font(IFontDisp** font) const
{
    if (font == nullptr) return E_POINTER;
    *font = nullptr;
    // A container may report success and still hand out no font, so both are tested before falling
    // back to the default font. The caller owns the returned reference.
    if (SUCCEEDED(m_owner.m_control.GetAmbientFontDisp(font)) && *font != nullptr) return S_OK;
    CComPtr<IFont> standard = DefaultFont();
    if (!standard) return E_OUTOFMEMORY;
    return standard->QueryInterface(IID_IFontDisp, reinterpret_cast<void**>(font));
}

bool AmbientProperties::UserMode() const
{
    // A container that does not supply the property counts as running, not as designing.
    BOOL userMode = TRUE;
    return SUCCEEDED(m_owner.m_control.GetAmbientUserMode(userMode)) ? userMode != FALSE : true;
}

std::wstring AmbientProperties::DisplayName() const
{
    CComVariant name;
    if (SUCCEEDED(m_owner.m_control.GetAmbientProperty(DISPID_AMBIENT_DISPLAYNAME, name)) && name.vt == VT_BSTR) {
        // The length comes from the BSTR itself, so embedded null characters survive and a null
        // BSTR, which stands for an empty text, has length 0.
        return std::wstring(name.bstrVal, SysStringLen(name.bstrVal));
    }
    return m_owner.ClassName();
}

LCID AmbientProperties::LocaleID() const
{
    LCID lcid = GetUserDefaultLCID();
    return SUCCEEDED(m_owner.m_control.GetAmbientLocaleID(lcid)) ? lcid : GetUserDefaultLCID();
}

// ---- ExtenderProperties.

HWND ExtenderProperties::Site() const
{
    const HWND window = m_owner.hWnd();
    const HWND parent = window != nullptr ? ::GetParent(window) : nullptr;
    // The parking window is not a site. While the control is parked or has no parent, Visible
    // gives false, Left and Top give 0, and Move and SetVisible do nothing.
    return parent != nullptr && parent != UserControlBase::ParkingWindow() ? parent : nullptr;
}

std::wstring ExtenderProperties::Name() const { return m_name.empty() ? m_owner.Ambient.DisplayName() : m_name; }

bool ExtenderProperties::Visible() const
{
    const HWND site = Site();
    // Reads the site's own style bit instead of IsWindowVisible, which also looks at the parents.
    // A control on a form that is still hidden therefore reports its own setting.
    return site != nullptr ? (::GetWindowLongW(site, GWL_STYLE) & WS_VISIBLE) != 0 : false;
}

void ExtenderProperties::SetVisible(bool visible)
{
    if (const HWND site = Site()) ::ShowWindow(site, visible ? SW_SHOW : SW_HIDE);
}

namespace {
RECT SitePlace(HWND site)
{
    RECT r{};
    if (site == nullptr) return r;
    ::GetWindowRect(site, &r);
    // Both corners go from screen coordinates to those of the site's parent. With the parent's
    // client area starting at (100, 200), a site at screen (110, 220) gets (10, 20), which Left
    // and Top report as 150 and 300 twips.
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ::MapWindowPoints(nullptr, ::GetParent(site), corners, 2);
    return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}
}  // namespace

float ExtenderProperties::Left() const { return TwipsFromPixels(SitePlace(Site()).left); }
float ExtenderProperties::Top() const { return TwipsFromPixels(SitePlace(Site()).top); }
float ExtenderProperties::Width() const { return m_owner.Width(); }
float ExtenderProperties::Height() const { return m_owner.Height(); }

// Positions snap to whole pixels: a left of 100 twips is 6.67 pixels, becomes 7, and reads back as
// 105.
void ExtenderProperties::Move(float left, float top)
{
    if (const HWND site = Site()) {
        ::SetWindowPos(site, nullptr, PixelsFromTwips(left), PixelsFromTwips(top), 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// The window that holds the site, which is two levels above the control's own window.
HWND ExtenderProperties::Parent() const
{
    const HWND site = Site();
    return site != nullptr ? ::GetParent(site) : nullptr;
}

// ---- UserControlBase.

UserControlBase::UserControlBase(CComControlBase& control, HWND& window, std::wstring className)
    : m_control(control), m_window(window), m_className(std::move(className))
{}

UserControlBase::~UserControlBase()
{
    if (m_brush != nullptr) DeleteObject(m_brush);
}

HWND UserControlBase::ParkingWindow()
{
    // One per thread, because a window belongs to the thread that creates it. It is created
    // without WS_VISIBLE and made anew if it has been destroyed meanwhile.
    thread_local HWND parking = nullptr;
    if (parking == nullptr || !::IsWindow(parking)) {
        parking = ::CreateWindowExW(0, L"Static", L"UserControlParking", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                    nullptr, nullptr);
    }
    return parking;
}

HRESULT UserControlBase::Construct(HWND window)
{
    if (window == nullptr) return E_FAIL;
    m_control.m_clrBackColor = m_backColor;
    // The constituents exist before Initialize is raised, so its handler can use them. If creating
    // them fails, the event is not raised.
    HRESULT hr = CreateConstituents();
    if (FAILED(hr)) return hr;
    UserControl_Initialize();
    return S_OK;
}

void UserControlBase::Teardown()
{
    if (!m_terminated) {
        // Has to run before the flag is set, since Hidden does nothing once the control is
        // terminated. The flag in turn is set before the event, so a nested or second Teardown
        // does not raise Terminate again.
        Hidden();
        m_terminated = true;
        UserControl_Terminate();
    }
    // The constituents go while their parent window still exists. The WM_DESTROY that follows then
    // finds an empty collection.
    Controls.Clear();
    if (m_window != nullptr && ::IsWindow(m_window)) ::DestroyWindow(m_window);
}

void UserControlBase::Hidden()
{
    if (!m_shown || m_terminated) return;
    m_shown = false;
    UserControl_Hide();
}

void UserControlBase::PropertiesReady()
{
    // From here on size changes raise Resize. The call below makes up for changes held back during
    // loading, as a single event for the final size.
    m_propertiesReady = true;
    RaiseResizeIfChanged();
}

HRESULT UserControlBase::InitNewProperties()
{
    m_propertiesReady = false;
    const HRESULT hr = UserControl_InitProperties();
    PropertiesReady();
    // Comes after PropertiesReady, so changes marked by a Resize handler are cleared too: initial
    // values are not an edit to be saved.
    m_control.SetDirty(FALSE);
    return hr;
}

HRESULT UserControlBase::ReadExtent(PropertyBag& bag, const wchar_t* x, const wchar_t* y)
{
    CComVariant width;
    CComVariant height;
    // The current extent is the default, so a source without a stored size leaves the size as it
    // is.
    HRESULT hr = bag.ReadProperty(x, CComVariant(static_cast<LONG>(m_control.m_sizeExtent.cx)), &width);
    if (SUCCEEDED(hr)) hr = bag.ReadProperty(y, CComVariant(static_cast<LONG>(m_control.m_sizeExtent.cy)), &height);
    // Converts in place, as a source may deliver the number in another type: the text "2540"
    // becomes the LONG 2540.
    if (SUCCEEDED(hr)) hr = VariantChangeType(&width, &width, 0, VT_I4);
    if (SUCCEEDED(hr)) hr = VariantChangeType(&height, &height, 0, VT_I4);
    if (FAILED(hr)) return hr;
    if (width.lVal < 0 || height.lVal < 0) return E_INVALIDARG;
    // Stored only once both numbers have passed, so a failure leaves the old extent whole. At 96
    // DPI, 2540 HIMETRIC (one inch) becomes 96 pixels.
    m_control.m_sizeExtent = SIZEL{width.lVal, height.lVal};
    SIZEL pixels{};
    AtlHiMetricToPixel(&m_control.m_sizeExtent, &pixels);
    ResizeTo(pixels);
    return S_OK;
}

HRESULT UserControlBase::WriteExtent(PropertyBag& bag, const wchar_t* x, const wchar_t* y)
{
    // Always written: an empty default never equals a number.
    HRESULT hr = bag.WriteProperty(x, CComVariant(static_cast<LONG>(m_control.m_sizeExtent.cx)));
    if (SUCCEEDED(hr)) hr = bag.WriteProperty(y, CComVariant(static_cast<LONG>(m_control.m_sizeExtent.cy)));
    return hr;
}

HRESULT UserControlBase::LoadProperties(ControlPropertySet& set)
{
    PropertyBag bag(set);
    // ReadExtent resizes the window, and that WM_SIZE must not reach the Resize handler before the
    // properties are read.
    m_propertiesReady = false;
    HRESULT hr = ReadExtent(bag, kExtentX, kExtentY);
    if (SUCCEEDED(hr)) hr = UserControl_ReadProperties(bag);
    // Called after a failure too; otherwise Resize would stay blocked. The dirty flag, by
    // contrast, is cleared only on success.
    PropertiesReady();
    if (SUCCEEDED(hr)) m_control.SetDirty(FALSE);
    return hr;
}

HRESULT UserControlBase::LoadProperties(IPropertyBag* source)
{
    PropertyBag bag(source);
    m_propertiesReady = false;
    HRESULT hr = ReadExtent(bag, kExtentX, kExtentY);
    if (SUCCEEDED(hr)) hr = UserControl_ReadProperties(bag);
    PropertiesReady();
    if (SUCCEEDED(hr)) m_control.SetDirty(FALSE);
    return hr;
}

HRESULT UserControlBase::SaveProperties(ControlPropertySet& set)
{
    PropertyBag bag(set);
    // The extent goes first, as in loading. The dirty flag is left as it is here.
    HRESULT hr = WriteExtent(bag, kExtentX, kExtentY);
    return FAILED(hr) ? hr : UserControl_WriteProperties(bag);
}

HRESULT UserControlBase::SaveProperties(IPropertyBag* target, bool saveAll)
{
    PropertyBag bag(target, saveAll);
    HRESULT hr = WriteExtent(bag, kExtentX, kExtentY);
    return FAILED(hr) ? hr : UserControl_WriteProperties(bag);
}

void UserControlBase::PropertyChanged(std::wstring_view key) { FirePropertyChanged(DispidOfMember(key)); }

// ---- Size.

float UserControlBase::Width() const
{
    // The live window decides while there is one; before that, the stored extent is converted.
    if (m_window != nullptr && ::IsWindow(m_window)) return TwipsFromPixels(ClientSize(m_window).cx);
    SIZEL pixels{};
    AtlHiMetricToPixel(&m_control.m_sizeExtent, &pixels);
    return TwipsFromPixels(pixels.cx);
}

float UserControlBase::Height() const
{
    if (m_window != nullptr && ::IsWindow(m_window)) return TwipsFromPixels(ClientSize(m_window).cy);
    SIZEL pixels{};
    AtlHiMetricToPixel(&m_control.m_sizeExtent, &pixels);
    return TwipsFromPixels(pixels.cy);
}

void UserControlBase::SetWidth(float twips) { Size(twips, Height()); }
void UserControlBase::SetHeight(float twips) { Size(Width(), twips); }

void UserControlBase::Size(float width, float height)
{
    // Negative sizes become 0. Sizes snap to whole pixels: 1000 twips are 66.67 pixels, become 67,
    // and Width then gives 1005. At 96 DPI the extent for 67 pixels is 1773 HIMETRIC.
    const SIZE pixels{std::max(0, PixelsFromTwips(width)), std::max(0, PixelsFromTwips(height))};
    const SIZEL asPixels{pixels.cx, pixels.cy};
    AtlPixelToHiMetric(&asPixels, &m_control.m_sizeExtent);
    ResizeTo(pixels);
}

void UserControlBase::ResizeTo(SIZE pixels)
{
    // Without a window the extent alone carries the size.
    if (m_window == nullptr || !::IsWindow(m_window)) return;
    // A sited control resizes its site (the host window), which gives the control its new place.
    const HWND parent = ::GetParent(m_window);
    CComPtr<IUnknown> host;
    // AtlAxGetHost succeeds only for an ATL host window, so the window of some other container is
    // not resized here.
    if (parent != nullptr && parent != ParkingWindow() && SUCCEEDED(AtlAxGetHost(parent, &host))) {
        ::SetWindowPos(parent, nullptr, 0, 0, pixels.cx, pixels.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Measured again, because the host may already have given the control its new size. Otherwise,
    // or without a host, the control's window is resized directly.
    const SIZE now = ClientSize(m_window);
    if (now.cx != pixels.cx || now.cy != pixels.cy) {
        ::SetWindowPos(m_window, nullptr, 0, 0, pixels.cx, pixels.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void UserControlBase::RaiseResizeIfChanged()
{
    if (!m_propertiesReady || m_terminated || m_window == nullptr) return;
    const SIZE now = ClientSize(m_window);
    if (now.cx == m_lastResize.cx && now.cy == m_lastResize.cy) return;
    // Recorded before the event, since a resize inside the handler sends WM_SIZE at once and comes
    // back here. Nesting ends after five events: at the sixth entry the depth is 5, and the size
    // is recorded without an event.
    m_lastResize = now;
    // A handler that resizes the control gets one more Resize for the new size, not an endless chain.
    if (m_resizeDepth > 4) return;
    ++m_resizeDepth;
    UserControl_Resize();
    --m_resizeDepth;
}

// ---- Appearance.

void UserControlBase::SetBackColor(OLE_COLOR color)
{
    m_backColor = color;
    m_control.m_clrBackColor = color;
    Refresh();
}

// The control owns the brush and callers must not delete it. It is cached, and a handle given out
// earlier ends with the first call after the colour has changed.
HBRUSH UserControlBase::BackgroundBrush()
{
    if (m_brush == nullptr || m_brushColor != m_backColor) {
        if (m_brush != nullptr) DeleteObject(m_brush);
        COLORREF rgb = 0;
        // An OLE_COLOR may name a system colour instead of an RGB value, and CreateSolidBrush
        // needs the RGB.
        OleTranslateColor(m_backColor, nullptr, &rgb);
        m_brush = CreateSolidBrush(rgb);
        m_brushColor = m_backColor;
    }
    return m_brush;
}

void UserControlBase::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    if (m_window != nullptr) ::EnableWindow(m_window, enabled ? TRUE : FALSE);
}

HRESULT UserControlBase::get_Font(IFontDisp** font)
{
    if (font == nullptr) return E_POINTER;
    *font = nullptr;
    if (!m_font) {
        CComPtr<IFontDisp> ambient;
        HRESULT hr = Ambient.get_Font(&ambient);
        if (FAILED(hr)) return hr;
        CComPtr<IFont> source;
        hr = ambient->QueryInterface(IID_IFont, reinterpret_cast<void**>(&source));
        if (FAILED(hr)) return hr;
        // A clone, so changes to the control's font do not reach the container's. Once made, it
        // stays until putref_Font replaces it, whatever the ambient font does later.
        hr = source->Clone(&m_font);
        if (FAILED(hr)) return hr;
    }
    return m_font->QueryInterface(IID_IFontDisp, reinterpret_cast<void**>(font));
}

HRESULT UserControlBase::putref_Font(IFontDisp* font)
{
    if (font == nullptr) return E_POINTER;
    CComPtr<IFont> object;
    const HRESULT hr = font->QueryInterface(IID_IFont, reinterpret_cast<void**>(&object));
    if (FAILED(hr)) return hr;
    // Keeps a reference to the caller's font object, not a copy, so later changes to that object
    // show here too.
    m_font = object;
    return S_OK;
}

// Measures the text as lines split at "\n": the width of the widest and the height of all.
// "ab\r\ncd" is two lines. An empty text counts as one line, and a final "\n" adds another.
SIZE UserControlBase::TextExtent(std::wstring_view text)
{
    CComPtr<IFontDisp> fontDisp;
    HFONT font = nullptr;
    CComPtr<IFont> object;
    if (SUCCEEDED(get_Font(&fontDisp)) &&
        SUCCEEDED(fontDisp->QueryInterface(IID_IFont, reinterpret_cast<void**>(&object)))) {
        // The font object owns this handle, so it has to outlive the measuring; the two smart
        // pointers hold it until the method returns.
        object->get_hFont(&font);
    }
    SIZE extent{0, 0};
    HDC dc = ::GetDC(m_window);
    HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    std::size_t start = 0;
    int lines = 0;
    while (true) {
        const std::size_t end = text.find(L'\n', start);
        std::wstring_view line =
            text.substr(start, end == std::wstring_view::npos ? std::wstring_view::npos : end - start);
        if (!line.empty() && line.back() == L'\r') line.remove_suffix(1);
        SIZE size{};
        GetTextExtentPoint32W(dc, line.data(), static_cast<int>(line.size()), &size);
        extent.cx = std::max(extent.cx, size.cx);
        ++lines;
        if (end == std::wstring_view::npos) break;
        start = end + 1;
    }
    extent.cy = metrics.tmHeight * lines;
    if (old != nullptr) SelectObject(dc, old);
    ::ReleaseDC(m_window, dc);
    return extent;
}

float UserControlBase::TextWidth(std::wstring_view text) { return TwipsFromPixels(TextExtent(text).cx); }
float UserControlBase::TextHeight(std::wstring_view text) { return TwipsFromPixels(TextExtent(text).cy); }

void UserControlBase::SetBackStyle(SHORT style)
{
    m_backStyle = style;
    Refresh();
}

// Marks the window and its children for repainting and leaves the painting to the message loop.
// The children are included because their background may come from this control's brush.
void UserControlBase::Refresh()
{
    if (m_window != nullptr && ::IsWindow(m_window)) {
        ::RedrawWindow(m_window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
}

HRESULT UserControlBase::DrawBackground(const ATL_DRAWINFO& di)
{
    const RECT bounds = *di.prcBounds;
    FillRect(di.hdcDraw, &bounds, BackgroundBrush());
    return S_OK;
}

// ---- Focus.

void UserControlBase::FocusArrived()
{
    if (m_hasFocus) return;
    m_hasFocus = true;
    UserControl_EnterFocus();
}

void UserControlBase::FocusLeft(HWND next)
{
    if (!m_hasFocus) return;
    // Focus moving between the control and its constituents is not an exit. A null next window, as
    // when another application takes the focus, is one.
    if (next != nullptr && m_window != nullptr && (next == m_window || ::IsChild(m_window, next))) return;
    m_hasFocus = false;
    UserControl_ExitFocus();
}

// Treats the option buttons of the whole collection as one group. Those already off are left
// alone, and a null argument switches off whichever is on.
void UserControlBase::OptionChosen(const Constituent* chosen)
{
    for (std::size_t i = 0; i < Controls.Count(); ++i) {
        auto* option = dynamic_cast<OptionButton*>(Controls.Item(i));
        if (option != nullptr && option != chosen && option->Value()) option->SetValue(false);
    }
}

void UserControlBase::AmbientChanged(DISPID dispid)
{
    if (dispid == DISPID_UNKNOWN) {
        UserControl_AmbientChanged(L"");
        return;
    }
    UserControl_AmbientChanged(AmbientName(dispid));
}

// ---- Messages of the control's window.

void UserControlBase::Describe(WindowDescription& description)
{
    description.role = ProgId();
    std::wstring parts;
    for (const DescribedWindow& part : DescribeWindowTree(m_window)) {
        if (part.description.text.empty()) continue;
        parts += (parts.empty() ? L"" : L"; ") + part.description.text;
    }
    description.text = std::move(parts);
    description.listed = true;
    description.childrenAreParts = true;
}

// The registered ProgID, or the class name if the class has none in the registry. COM allocates
// the text and the caller frees it, hence the copy before CoTaskMemFree.
std::wstring UserControlBase::ProgId() const
{
    LPOLESTR progId = nullptr;
    if (FAILED(ProgIDFromCLSID(ClassId(), &progId)) || progId == nullptr) return m_className;
    std::wstring text = progId;
    CoTaskMemFree(progId);
    return text;
}

// TRUE means that the message is answered with result; FALSE lets the caller go on with it. Size,
// show, destroy and focus messages raise events here and still return FALSE.
BOOL UserControlBase::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_GETDESCRIPTION:
        Describe(*reinterpret_cast<WindowDescription*>(lParam));
        result = 0;
        return TRUE;
    case WM_SIZE: RaiseResizeIfChanged(); return FALSE;
    case WM_SHOWWINDOW:
        // The flag keeps Show and Hide in pairs: a repeated message for the same state raises
        // nothing.
        if (wParam != FALSE && !m_shown) {
            m_shown = true;
            UserControl_Show();
        } else if (wParam == FALSE && m_shown) {
            m_shown = false;
            UserControl_Hide();
        }
        return FALSE;
    case WM_DESTROY:
        // A window can be destroyed without being hidden first, so the missing Hide is raised
        // here. A parent gets WM_DESTROY before its children are destroyed, so the constituents
        // hear of it while their windows still exist.
        if (m_shown) {
            m_shown = false;
            UserControl_Hide();
        }
        for (std::size_t i = 0; i < Controls.Count(); ++i) Controls.Item(i)->WindowGone();
        return FALSE;
    case WM_SETFOCUS: {
        // The focus goes on to the first constituent that takes it.
        for (std::size_t i = 0; i < Controls.Count(); ++i) {
            Constituent* c = Controls.Item(i);
            if (c->CanTakeFocus() && c->hWnd() != nullptr && ::IsWindowVisible(c->hWnd()) &&
                ::IsWindowEnabled(c->hWnd())) {
                ::SetFocus(c->hWnd());
                // Moving the focus on sends this window WM_KILLFOCUS with the constituent as the
                // next window, which FocusLeft does not count as an exit.
                return FALSE;
            }
        }
        FocusArrived();
        return FALSE;
    }
    case WM_KILLFOCUS: FocusLeft(reinterpret_cast<HWND>(wParam)); return FALSE;
    case WM_ERASEBKGND: {
        // Back style 0 lets the parent's background show through; other values fill with the back
        // colour. The result 1 tells Windows that the background is done.
        if (m_backStyle == 0) {
            DrawParentBackground(m_window, reinterpret_cast<HDC>(wParam));
        } else {
            RECT client{};
            ::GetClientRect(m_window, &client);
            FillRect(reinterpret_cast<HDC>(wParam), &client, BackgroundBrush());
        }
        result = 1;
        return TRUE;
    }
    case WM_COMMAND:
        // A zero lParam means a menu or an accelerator, which has no constituent to go to.
        if (lParam != 0) {
            if (Constituent* c = Controls.FromWindow(reinterpret_cast<HWND>(lParam))) {
                c->CommandMessage(HIWORD(wParam));
                result = 0;
                return TRUE;
            }
        }
        return FALSE;
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (Constituent* c = Controls.FromWindow(reinterpret_cast<HWND>(lParam))) {
            // The position is signed 16 bits: 0xFFFF arrives as -1.
            c->ScrollMessage(LOWORD(wParam), static_cast<SHORT>(HIWORD(wParam)));
            result = 0;
            return TRUE;
        }
        return FALSE;
    case WM_TIMER:
        if (Constituent* c = Controls.FromTimer(wParam)) {
            c->TimerMessage();
            result = 0;
            return TRUE;
        }
        return FALSE;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
        if (Constituent* c = Controls.FromWindow(reinterpret_cast<HWND>(lParam))) {
            HBRUSH brush = c->ControlColor(reinterpret_cast<HDC>(wParam));
            // A constituent without a brush of its own gets the control's background. Windows does
            // not delete the returned brush, so the cached one can be handed out repeatedly.
            result = reinterpret_cast<LRESULT>(brush != nullptr ? brush : BackgroundBrush());
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace wren
