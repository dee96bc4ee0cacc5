/*
 * Shows a status as an icon whose text appears as a tooltip. Setting the mode drives the rest: a
 * mode above kLastPlainMode selects an icon and a string of the same number in the library's
 * resources, the string is translated and goes through the text setter, and that setter rebuilds
 * the tooltip. Stored properties come back through the same setters that clients use, so their
 * order matters. CreateConstituents has to run first, as the setters use Image1 unchecked; until
 * IDTMControl_Init supplies a logger, tooltip failures pass silently.
 */
#include "controls/DTMStatusControl.h"

#include "controls/LibraryModule.h"
#include "controls/Log.h"
#include "controls/ResourceManager.h"
#include "platform/gdi/Picture.h"
#include "platform/gdi/Surface.h"
#include "platform/ole/OleControl.h"
#include "platform/persist/MemoryStream.h"
#include "platform/resources/Resources.h"

#include <cstdint>
#include <limits>

namespace {

constexpr wchar_t kLoggerName[] = L"DTMStatusControl";
// Modes above this one have an icon and a text.
constexpr LONG kLastPlainMode = 100;
constexpr LONG kErrorOverflow = 6;
constexpr LONG kErrorResourceNotFound = 326;
constexpr TooltipTimes kTooltipTimes{400, 15000, 500};

VARIANT_BOOL Bool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// The icon drawn over an opaque background: the pixels of the picture.
std::shared_ptr<wren::gdi::Surface> Flattened(const wren::gdi::Surface& icon, COLORREF background)
{
    auto out = wren::gdi::Surface::Create(icon.Width(), icon.Height(), background);
    icon.Flush();
    out->Flush();
    const std::uint32_t back[3] = {GetRValue(background), GetGValue(background), GetBValue(background)};
    for (int y = 0; y < icon.Height(); ++y) {
        const std::uint32_t* from = icon.Row(y);
        std::uint32_t* to = out->Row(y);
        for (int x = 0; x < icon.Width(); ++x) {
            // Premultiplied ARGB over the background.
            const std::uint32_t pixel = icon.HasAlpha() ? from[x] : (from[x] | 0xFF000000u);
            const std::uint32_t alpha = pixel >> 24;
            std::uint32_t result = 0;
            for (int c = 0; c < 3; ++c) {
                const std::uint32_t channel = (pixel >> (16 - 8 * c)) & 0xFFu;
                // The colour is already multiplied by its alpha, so only the background is
                // weighted; adding 127 rounds to the nearest value. Channel 64 with alpha 128 over
                // a background of 200 gives 64 + (200 * 127 + 127) / 255 = 164.
                const std::uint32_t mixed = channel + (back[c] * (255 - alpha) + 127) / 255;
                // Without the cap, a channel larger than its alpha allows could carry into the
                // neighbouring one.
                result |= std::min<std::uint32_t>(mixed, 255) << (16 - 8 * c);
            }
            to[x] = result;
        }
    }
    out->MarkDirty();
    return out;
}

}  // namespace

HRESULT DTMStatusControl::CreateConstituents()
{
    Image1 = Controls.Add<wren::Image>(L"Image1");
    if (Image1 == nullptr) return wren::Err().HResult();
    Image1->Move(0, 0, 240, 240);
    return S_OK;
}

void DTMStatusControl::UserControl_Initialize()
{
    SetWidth(255);
    SetHeight(210);
    m_visible = true;
    m_text.clear();
    m_stretch = false;
    Image1->SetStretch(false);
    (void)put_IDTMStatusControl_Mode(0);
    m_dataMode = kDataModeOnlineOffline;
    // The mode setter above has already run CreateTooltip, which sets this flag; clearing it makes
    // the next call skip Destroy.
    m_tooltipBuilt = false;
}

HRESULT DTMStatusControl::UserControl_ReadProperties(wren::PropertyBag& PropBag)
{
    CComVariant value;
    // Each value is read, converted and passed to its setter; the first failure skips the rest and
    // is returned, while values already set stay.
    HRESULT hr = PropBag.ReadProperty(L"IDTMStatusControl_Visible", CComVariant(true), &value);
    if (SUCCEEDED(hr)) hr = value.ChangeType(VT_BOOL);
    if (SUCCEEDED(hr)) hr = put_IDTMStatusControl_Visible(value.boolVal);
    if (SUCCEEDED(hr)) hr = PropBag.ReadProperty(L"IDTMStatusControl_Text", CComVariant(L""), &value);
    if (SUCCEEDED(hr)) hr = value.ChangeType(VT_BSTR);
    if (SUCCEEDED(hr)) hr = put_IDTMStatusControl_Text(value.bstrVal);
    // Has to follow the text: mode 0 clears the text and a mode above 100 replaces it with its
    // own, while the default of 100 leaves the text just read in place.
    if (SUCCEEDED(hr)) hr = PropBag.ReadProperty(L"IDTMStatusControl_Mode", CComVariant(kLastPlainMode), &value);
    if (SUCCEEDED(hr)) hr = value.ChangeType(VT_I4);
    if (SUCCEEDED(hr)) hr = put_IDTMStatusControl_Mode(value.lVal);
    if (SUCCEEDED(hr)) hr = PropBag.ReadProperty(L"IDTMStatusControl_Stretch", CComVariant(false), &value);
    if (SUCCEEDED(hr)) hr = value.ChangeType(VT_BOOL);
    // Has to follow Visible, since the setter hands m_visible to the image.
    if (SUCCEEDED(hr)) hr = put_IDTMStatusControl_Stretch(value.boolVal);
    if (SUCCEEDED(hr)) hr = PropBag.ReadProperty(L"IDtmControl_DataMode", CComVariant(kDataModeOnlineOffline), &value);
    if (SUCCEEDED(hr)) hr = value.ChangeType(VT_I4);
    if (SUCCEEDED(hr)) hr = put_IDtmControl_DataMode(value.lVal);
    return hr;
}

HRESULT DTMStatusControl::UserControl_WriteProperties(wren::PropertyBag& PropBag)
{
    // Asked through the getter, which reads the image's own flag, so the value stored is the
    // image's and not the last argument of the setter.
    VARIANT_BOOL stretch = VARIANT_FALSE;
    (void)get_IDTMStatusControl_Stretch(&stretch);
    // Names and defaults must match those in UserControl_ReadProperties, where a property absent
    // from the bag takes its default.
    HRESULT hr = PropBag.WriteProperty(L"IDTMStatusControl_Visible", CComVariant(m_visible), CComVariant(true));
    if (SUCCEEDED(hr))
        hr = PropBag.WriteProperty(L"IDTMStatusControl_Text", CComVariant(m_text.c_str()), CComVariant(L""));
    if (SUCCEEDED(hr)) {
        hr = PropBag.WriteProperty(L"IDTMStatusControl_Mode", CComVariant(m_mode), CComVariant(kLastPlainMode));
    }
    if (SUCCEEDED(hr)) {
        hr = PropBag.WriteProperty(L"IDTMStatusControl_Stretch", CComVariant(stretch != VARIANT_FALSE),
                                   CComVariant(false));
    }
    if (SUCCEEDED(hr)) {
        hr = PropBag.WriteProperty(L"IDtmControl_DataMode", CComVariant(m_dataMode),
                                   CComVariant(kDataModeOnlineOffline));
    }
    return hr;
}

void DTMStatusControl::UserControl_Terminate()
{
    m_logger.Release();
    if (!m_tooltip) (void)cTooltip::CreateInstance(nullptr, IID__cTooltip, reinterpret_cast<void**>(&m_tooltip));
    if (m_tooltip) m_tooltip->Destroy();
    m_tooltip.Release();
    m_dtm.Release();
}

STDMETHODIMP DTMStatusControl::get_IDTMStatusControl_Stretch(VARIANT_BOOL* stretch)
{
    if (stretch == nullptr) return E_POINTER;
    // The image holds the value that counts: after True is put while m_visible is False, the image
    // does not stretch and this returns False.
    m_stretch = Image1->Stretch();
    *stretch = Bool(m_stretch);
    return S_OK;
}

STDMETHODIMP DTMStatusControl::put_IDTMStatusControl_Stretch(VARIANT_BOOL stretch)
{
    m_stretch = stretch != VARIANT_FALSE;
    // The image follows the visible flag: the data controls set Stretch only while it is True.
    Image1->SetStretch(m_visible);
    return S_OK;
}

STDMETHODIMP DTMStatusControl::get_IDTMStatusControl_Visible(VARIANT_BOOL* visible)
{
    if (visible == nullptr) return E_POINTER;
    *visible = Bool(m_visible);
    return S_OK;
}

STDMETHODIMP DTMStatusControl::put_IDTMStatusControl_Visible(VARIANT_BOOL visible)
{
    m_visible = visible != VARIANT_FALSE;
    Image1->SetVisible(m_visible);
    return S_OK;
}

STDMETHODIMP DTMStatusControl::get_IDTMStatusControl_Text(BSTR* text)
{
    // The caller frees the string. An empty text gives an empty string, not null, so a null result
    // can only mean that memory ran out.
    if (text == nullptr) return E_POINTER;
    *text = SysAllocStringLen(m_text.data(), static_cast<UINT>(m_text.size()));
    return *text != nullptr ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP DTMStatusControl::put_IDTMStatusControl_Text(BSTR text)
{
    // A text handed in is shown as it is: it may be a validator's message or a device's refusal,
    // which are no keys. Callers translate their own keys.
    m_text.assign(text != nullptr ? text : L"", SysStringLen(text));
    CreateTooltip(hWnd());
    return S_OK;
}

void DTMStatusControl::Describe(wren::WindowDescription& description)
{
    description.role = ProgId();
    // A text counts only beside a picture: in modes 1 to 100 there is none, so a text set there is
    // neither described nor listed.
    CComPtr<IPictureDisp> icon;
    Image1->get_Picture(&icon);
    description.text = icon && m_visible ? m_text : std::wstring();
    description.listed = !description.text.empty();
    description.childrenAreParts = true;
}

STDMETHODIMP DTMStatusControl::get_IDTMStatusControl_Mode(LONG* mode)
{
    if (mode == nullptr) return E_POINTER;
    *mode = m_mode;
    return S_OK;
}

STDMETHODIMP DTMStatusControl::put_IDTMStatusControl_Mode(LONG mode)
{
    // Mode and picture change before any check and are not rolled back; a failure below also skips
    // PropertyChanged.
    m_mode = mode;
    Image1->putref_Picture(nullptr);
    if (mode == 0) {
        const HRESULT hr = put_IDTMStatusControl_Text(nullptr);
        if (FAILED(hr)) return hr;
    } else {
        // 40000 overflows, while -5 passes and, like 1 to 100, just leaves the picture empty and
        // the text as it was. The limit also keeps the number within what MAKEINTRESOURCEW can
        // carry.
        if (mode < std::numeric_limits<SHORT>::min() || mode > std::numeric_limits<SHORT>::max()) {
            return wren::Err().Raise(kErrorOverflow);
        }
        if (mode > kLastPlainMode) {
            CComPtr<IPictureDisp> picture;
            HRESULT hr = LoadIconPicture(mode, &picture);
            if (FAILED(hr)) return hr;
            Image1->putref_Picture(picture);
            // With a buffer size of 0, LoadStringW points text at the resource itself, which is
            // read-only and need not be terminated, so only the returned length tells where it
            // ends.
            const wchar_t* text = nullptr;
            const int length =
                LoadStringW(ControlsLibraryInstance(), static_cast<UINT>(mode), reinterpret_cast<LPWSTR>(&text), 0);
            if (length <= 0) return wren::Err().Raise(kErrorResourceNotFound);
            // The library's own text of the mode is a key of the business object's texts.
            std::wstring translated;
            hr = GetLocalizedString(std::wstring(text, static_cast<std::size_t>(length)), &translated);
            if (FAILED(hr)) return hr;
            hr = put_IDTMStatusControl_Text(CComBSTR(translated.c_str()));
            if (FAILED(hr)) return hr;
        }
    }
    CreateTooltip(hWnd());
    PropertyChanged(L"IDTMStatusControl_Mode");
    return S_OK;
}

HRESULT DTMStatusControl::LoadIconPicture(LONG id, IPictureDisp** picture)
{
    HICON icon = static_cast<HICON>(
        LoadImageW(ControlsLibraryInstance(), MAKEINTRESOURCEW(id), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    if (icon == nullptr) return wren::Err().Raise(kErrorResourceNotFound);
    const auto image = wren::IconImage(icon);
    // The icon was loaded unshared, so it is destroyed here; doing it before the test of image
    // covers the failing path too.
    DestroyIcon(icon);
    if (!image) return wren::Err().Raise(kErrorResourceNotFound);
    // BackColor may name a system colour, hence the translation. The colour is baked into the
    // picture, which keeps it until the mode is set again.
    COLORREF background = 0;
    if (FAILED(OleTranslateColor(BackColor(), nullptr, &background))) background = GetSysColor(COLOR_BTNFACE);
    CComPtr<IStream> stream;
    HRESULT hr = CreateStreamOnBytes(Flattened(*image, background)->EncodePng(), &stream);
    if (SUCCEEDED(hr)) hr = OleLoadPicture(stream, 0, TRUE, IID_IPictureDisp, reinterpret_cast<void**>(picture));
    return hr;
}

void DTMStatusControl::CreateTooltip(HWND window)
{
    // Every step runs whatever the one before gave; each failure is logged on its own.
    const auto step = [this](HRESULT hr) {
        if (SUCCEEDED(hr) || !m_logger) return;
        const LONG number = wren::Err().Catch(hr);
        const std::wstring message =
            L"Error in CreateTooltip of DtmStatusControl " + std::to_wstring(number) + L":" + wren::Err().Description();
        CComVariant ignored;
        (void)m_logger->Error(CComBSTR(message.c_str()), &ignored);
        wren::Err().Clear();
    };
    if (m_tooltipBuilt && m_tooltip) step(m_tooltip->Destroy());
    m_tooltipBuilt = true;
    if (!m_tooltip) step(cTooltip::CreateInstance(nullptr, IID__cTooltip, reinterpret_cast<void**>(&m_tooltip)));
    if (!m_tooltip) return;
    if (!m_text.empty()) {
        SetUpTooltip(*m_tooltip, hWnd(), kTooltipTimes, {window}, m_text, step);
    } else {
        // The setter takes a pointer and writes the clamped time back, so it needs a variable. An
        // empty text gets a time of 0 instead of a tool.
        LONG never = 0;
        step(m_tooltip->put_VisibleTime(&never));
    }
}

// Visible, Name, GenericDtm, Enable and DtmContainer give fixed answers here; of these IDtmControl
// getters only DataMode returns stored state.
STDMETHODIMP DTMStatusControl::get_IDtmControl_Visible(VARIANT_BOOL* visible)
{
    if (visible == nullptr) return E_POINTER;
    *visible = VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP DTMStatusControl::get_IDtmControl_Name(BSTR* name)
{
    if (name == nullptr) return E_POINTER;
    *name = SysAllocString(L"");
    return S_OK;
}

STDMETHODIMP DTMStatusControl::get_IDtmControl_DataMode(LONG* dataMode)
{
    if (dataMode == nullptr) return E_POINTER;
    *dataMode = m_dataMode;
    return S_OK;
}

STDMETHODIMP DTMStatusControl::put_IDtmControl_DataMode(LONG dataMode)
{
    m_dataMode = dataMode;
    PropertyChanged(L"IDtmControl_DataMode");
    return S_OK;
}

STDMETHODIMP DTMStatusControl::get_IDtmControl_GenericDtm(IGenericDtm** genericDtm)
{
    // m_dtm is held but not handed out: the call succeeds with null, so callers have to test the
    // pointer.
    if (genericDtm == nullptr) return E_POINTER;
    *genericDtm = nullptr;
    return S_OK;
}

STDMETHODIMP DTMStatusControl::get_IDtmControl_Enable(VARIANT_BOOL* enable)
{
    if (enable == nullptr) return E_POINTER;
    *enable = VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP DTMStatusControl::get_IDtmControl_DtmContainer(IDtmContainerControl** container)
{
    if (container == nullptr) return E_POINTER;
    *container = nullptr;
    return S_OK;
}

STDMETHODIMP DTMStatusControl::IDTMControl_Init(IGenericDtm* genericDtm)
{
    m_dtm = genericDtm;
    InitResourceManager(genericDtm);
    // A second Init would otherwise hand GetLogger the address of a pointer still holding a
    // reference, which would be lost.
    m_logger.Release();
    return GetLogger(genericDtm, kLoggerName, &m_logger);
}
