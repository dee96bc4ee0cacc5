/*
 * Runs the activation, ambient property, painting and focus work of a windowed ActiveX control,
 * and moves its extent and mapped properties to and from a stream or property bag. Activation goes
 * from client site to in-place site to window to UI-active state, and deactivation undoes this in
 * reverse; m_bInPlaceActive and m_bUIActive record how far the control has come. Window messages
 * feed the same path, since focus or a click can ask for UI activation. The persistence functions
 * walk a property map up to its null name and reach a property through its data accessor or,
 * without one, through IDispatch.
 */
#include "platform/atl/AtlCtl.h"

#include "platform/automation/DispatchDriver.h"
#include "platform/automation/Locale.h"
#include "platform/persist/VariantStream.h"

#include <cstring>

CComControlBase::~CComControlBase() = default;

HRESULT CComControlBase::FireViewChange()
{
    // A live in-place window repaints through WM_PAINT, so the view sink is told only when there
    // is no such window. The -1 passed to it stands for the whole object.
    if (m_bInPlaceActive && m_hWndCD != nullptr && ::IsWindow(m_hWndCD)) {
        ::InvalidateRect(m_hWndCD, nullptr, TRUE);
        return S_OK;
    }
    if (m_spAdviseSink) {
        m_spAdviseSink->OnViewChange(DVASPECT_CONTENT, -1);
    }
    return S_OK;
}

HRESULT CComControlBase::GetAmbientProperty(DISPID dispid, VARIANT& value)
{
    if (!m_spClientSite) {
        return E_FAIL;
    }
    CComPtr<IDispatch> ambient;
    HRESULT hr = m_spClientSite->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&ambient));
    if (FAILED(hr)) {
        return hr;
    }
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // Old contents are released here because Invoke overwrites the result without freeing it. The
    // earlier failures return with value untouched, and the caller must pass an initialised
    // VARIANT.
    VariantClear(&value);
    return ambient->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &value, nullptr,
                           nullptr);
}

namespace {

// Converts the ambient to vt and copies out the one union field given, so vt and field must name
// the same type. out is written only on success, which lets a caller preset a default.
template <class T>
HRESULT AmbientAs(CComControlBase& control, DISPID dispid, VARTYPE vt, T& out, T VARIANT::*field)
{
    CComVariant value;
    HRESULT hr = control.GetAmbientProperty(dispid, value);
    if (FAILED(hr)) {
        return hr;
    }
    hr = value.ChangeType(vt);
    if (FAILED(hr)) {
        return hr;
    }
    out = value.*field;
    return S_OK;
}

// Tells the site's frame and document window which object is the UI-active one (or none).
void SetActiveObjectOf(IOleInPlaceSite* site, IOleInPlaceActiveObject* active)
{
    CComPtr<IOleInPlaceFrame> frame;
    CComPtr<IOleInPlaceUIWindow> document;
    RECT pos{};
    RECT clip{};
    OLEINPLACEFRAMEINFO info{};
    // The size must be set before the call. Both pointers start null, and the document one also
    // stays null when the site has no separate document window, so each is tested on its own.
    info.cb = sizeof info;
    site->GetWindowContext(&frame, &document, &pos, &clip, &info);
    if (frame) {
        frame->SetActiveObject(active, nullptr);
    }
    if (document) {
        document->SetActiveObject(active, nullptr);
    }
}

}  // namespace

namespace {

// An OLE colour travels as VT_I4 (system colours are negative there) or VT_UI4: its bits count.
HRESULT AmbientColor(CComControlBase& control, DISPID dispid, OLE_COLOR& color)
{
    CComVariant value;
    HRESULT hr = control.GetAmbientProperty(dispid, value);
    if (FAILED(hr)) {
        return hr;
    }
    // Unsigned values are taken as they are because large ones do not fit a LONG: 0x8000000F is
    // 2147483663, which a change to VT_I4 would reject as overflow. The same colour sent as VT_I4
    // is -2147483633, and the cast below gives back 0x8000000F.
    if (value.vt == VT_UI4) {
        color = value.ulVal;
        return S_OK;
    }
    hr = value.ChangeType(VT_I4);
    if (FAILED(hr)) {
        return hr;
    }
    color = static_cast<OLE_COLOR>(value.lVal);
    return S_OK;
}

}  // namespace

HRESULT CComControlBase::GetAmbientBackColor(OLE_COLOR& color)
{
    return AmbientColor(*this, DISPID_AMBIENT_BACKCOLOR, color);
}

HRESULT CComControlBase::GetAmbientForeColor(OLE_COLOR& color)
{
    return AmbientColor(*this, DISPID_AMBIENT_FORECOLOR, color);
}

HRESULT CComControlBase::GetAmbientUserMode(BOOL& userMode)
{
    // AmbientAs leaves value alone on failure, so userMode is then TRUE although the failure code
    // is still returned. The comparison turns VARIANT_TRUE, which is -1, into 1.
    VARIANT_BOOL value = VARIANT_TRUE;
    const HRESULT hr = AmbientAs<VARIANT_BOOL>(*this, DISPID_AMBIENT_USERMODE, VT_BOOL, value, &VARIANT::boolVal);
    userMode = value != VARIANT_FALSE;
    return hr;
}

HRESULT CComControlBase::GetAmbientLocaleID(LCID& lcid)
{
    return AmbientAs<ULONG>(*this, DISPID_AMBIENT_LOCALEID, VT_UI4, lcid, &VARIANT::ulVal);
}

HRESULT CComControlBase::GetAmbientFont(IFont** font)
{
    if (font == nullptr) {
        return E_POINTER;
    }
    *font = nullptr;
    CComVariant value;
    const HRESULT hr = GetAmbientProperty(DISPID_AMBIENT_FONT, value);
    if (FAILED(hr)) {
        return hr;
    }
    // Both variant types keep their pointer in the same union slot, and an IDispatch is also an
    // IUnknown, so punkVal serves for either.
    if ((value.vt != VT_DISPATCH && value.vt != VT_UNKNOWN) || value.punkVal == nullptr) {
        return E_FAIL;
    }
    // The variant drops its own reference on return; QueryInterface gives the caller a separate
    // one to release.
    return value.punkVal->QueryInterface(IID_IFont, reinterpret_cast<void**>(font));
}

HRESULT CComControlBase::GetAmbientFontDisp(IFontDisp** font)
{
    if (font == nullptr) {
        return E_POINTER;
    }
    *font = nullptr;
    CComPtr<IFont> ambient;
    const HRESULT hr = GetAmbientFont(&ambient);
    return FAILED(hr) ? hr : ambient->QueryInterface(IID_IFontDisp, reinterpret_cast<void**>(font));
}

HRESULT CComControlBase::SetClientSiteImpl(IOleClientSite* site)
{
    // Deactivation must come before the site is replaced: destroying the window can send
    // WM_KILLFOCUS, and OnKillFocus reports to the site still held in m_spClientSite.
    if (site == nullptr) {
        DoInPlaceDeactivate();
    }
    m_spClientSite = site;
    return S_OK;
}

HRESULT CComControlBase::InPlaceActivate(LONG verb, const RECT*)
{
    if (!m_spClientSite) {
        return S_OK;
    }
    if (!m_bInPlaceActive) {
        // The in-place site is fetched once and kept until DoInPlaceDeactivate, after which the
        // next activation asks the client site again.
        if (!m_spInPlaceSite) {
            m_spClientSite->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&m_spInPlaceSite));
        }
        if (!m_spInPlaceSite) {
            return E_FAIL;
        }
        if (m_spInPlaceSite->CanInPlaceActivate() != S_OK) {
            return E_FAIL;
        }
        // The flag goes up before the window is made, so messages sent during creation already
        // find the control in-place active.
        m_bInPlaceActive = true;
        m_spInPlaceSite->OnInPlaceActivate();

        CComPtr<IOleInPlaceFrame> frame;
        CComPtr<IOleInPlaceUIWindow> document;
        RECT pos{};
        RECT clip{};
        OLEINPLACEFRAMEINFO info{};
        info.cb = sizeof info;
        m_spInPlaceSite->GetWindowContext(&frame, &document, &pos, &clip, &info);
        HWND parent = nullptr;
        m_spInPlaceSite->GetWindow(&parent);
        m_rcPos = pos;
        // A live window is moved to the new parent and rectangle, not created a second time. If
        // creation fails, the flag is lowered and the site gets OnInPlaceDeactivate to match the
        // OnInPlaceActivate it has already had.
        if (m_hWndCD == nullptr || !::IsWindow(m_hWndCD)) {
            if (CreateControlWindow(parent, pos) == nullptr) {
                m_bInPlaceActive = false;
                m_spInPlaceSite->OnInPlaceDeactivate();
                return E_FAIL;
            }
        } else {
            ::SetParent(m_hWndCD, parent);
            ::MoveWindow(m_hWndCD, pos.left, pos.top, pos.right - pos.left, pos.bottom - pos.top, TRUE);
        }
        ::ShowWindow(m_hWndCD, SW_SHOW);
    }
    if (verb == OLEIVERB_UIACTIVATE && !m_bUIActive) {
        // Set before SetFocus, which sends WM_SETFOCUS at once: OnSetFocus then sees the control
        // as UI-active and does not start a second activation.
        m_bUIActive = true;
        m_spInPlaceSite->OnUIActivate();
        HWND focus = ::GetFocus();
        // Focus already in the window or one of its children stays there, so a click into a child
        // edit box does not lose it to the outer window.
        if (focus != m_hWndCD && !::IsChild(m_hWndCD, focus)) {
            ::SetFocus(m_hWndCD);
        }
        SetActiveObjectOf(m_spInPlaceSite, ActiveObjectInterface());
    }
    return S_OK;
}

HRESULT CComControlBase::DoUIDeactivate()
{
    if (!m_bUIActive) {
        return S_OK;
    }
    // Lowering the flag first makes a nested call from the site return at once. The frame then
    // gives up its active object before the site hears that UI activation has ended.
    m_bUIActive = false;
    if (m_spInPlaceSite) {
        SetActiveObjectOf(m_spInPlaceSite, nullptr);
        m_spInPlaceSite->OnUIDeactivate(FALSE);
    }
    return S_OK;
}

HRESULT CComControlBase::DoInPlaceDeactivate()
{
    // UI deactivation comes first because it still needs m_spInPlaceSite, which is released
    // further down. It does nothing if the control was not UI-active.
    DoUIDeactivate();
    if (!m_bInPlaceActive) {
        return S_OK;
    }
    m_bInPlaceActive = false;
    if (m_hWndCD != nullptr && ::IsWindow(m_hWndCD)) {
        ::DestroyWindow(m_hWndCD);
    }
    if (m_spInPlaceSite) {
        // Moving the pointer to a local empties the member before the site is called, while the
        // local keeps the site alive until the call returns.
        CComPtr<IOleInPlaceSite> site = std::move(m_spInPlaceSite);
        site->OnInPlaceDeactivate();
    }
    return S_OK;
}

HRESULT CComControlBase::SetObjectRectsImpl(LPCRECT prcPos, LPCRECT)
{
    if (prcPos == nullptr) {
        return E_POINTER;
    }
    // Only a change of size touches the extent, so a plain move causes no rounding drift. Going
    // from (0,0,96,96) to (10,10,106,106) keeps it, while a width of 192 pixels at 96 dpi becomes
    // 5080 HIMETRIC.
    const bool resized = (prcPos->right - prcPos->left) != (m_rcPos.right - m_rcPos.left) ||
                         (prcPos->bottom - prcPos->top) != (m_rcPos.bottom - m_rcPos.top);
    m_rcPos = *prcPos;
    if (resized) {
        const SIZEL pixels{prcPos->right - prcPos->left, prcPos->bottom - prcPos->top};
        AtlPixelToHiMetric(&pixels, &m_sizeExtent);
    }
    if (m_hWndCD != nullptr && ::IsWindow(m_hWndCD)) {
        ::SetWindowPos(m_hWndCD, nullptr, prcPos->left, prcPos->top, prcPos->right - prcPos->left,
                       prcPos->bottom - prcPos->top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return S_OK;
}

HRESULT CComControlBase::SendOnClose()
{
    // The loop runs over a copy, so a sink that calls Unadvise from OnClose cannot disturb it.
    // Slots emptied by Unadvise are null and skipped.
    std::vector<CComPtr<IAdviseSink>> sinks = m_oleAdviseSinks;
    for (auto& sink : sinks) {
        if (sink) {
            sink->OnClose();
        }
    }
    m_oleAdviseSinks.clear();
    return S_OK;
}

LRESULT CComControlBase::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT ps{};
    HDC dc = ::BeginPaint(m_hWndCD, &ps);
    if (dc == nullptr) {
        return 0;
    }
    RECT client{};
    ::GetClientRect(m_hWndCD, &client);
    const RECTL bounds = client;
    ATL_DRAWINFO di;
    di.hdcDraw = dc;
    di.prcBounds = &bounds;
    di.bOptimize = TRUE;
    OnDrawAdvanced(di);
    ::EndPaint(m_hWndCD, &ps);
    return 0;
}

LRESULT CComControlBase::OnSetFocus(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    // Focus can arrive without a verb from the container, so it is turned into UI activation here.
    // It is ignored unless the control is already in-place active.
    if (m_bInPlaceActive && !m_bUIActive) {
        InPlaceActivate(OLEIVERB_UIACTIVATE);
    }
    CComPtr<IOleControlSite> site;
    if (m_spClientSite &&
        SUCCEEDED(m_spClientSite->QueryInterface(IID_IOleControlSite, reinterpret_cast<void**>(&site)))) {
        site->OnFocus(TRUE);
    }
    // Left unhandled so that later map entries and default processing still see the message.
    bHandled = FALSE;
    return 0;
}

LRESULT CComControlBase::OnKillFocus(UINT, WPARAM wParam, LPARAM, BOOL& bHandled)
{
    HWND next = reinterpret_cast<HWND>(wParam);
    // Focus moving to a child window is no loss: the site is told only when the next window is
    // null or outside the control.
    if (next == nullptr || (next != m_hWndCD && !::IsChild(m_hWndCD, next))) {
        CComPtr<IOleControlSite> site;
        if (m_spClientSite &&
            SUCCEEDED(m_spClientSite->QueryInterface(IID_IOleControlSite, reinterpret_cast<void**>(&site)))) {
            site->OnFocus(FALSE);
        }
    }
    bHandled = FALSE;
    return 0;
}

LRESULT CComControlBase::OnMouseActivate(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    if (m_bInPlaceActive && !m_bUIActive) {
        InPlaceActivate(OLEIVERB_UIACTIVATE);
    }
    // Being unhandled, the message gets its activation code from later processing and not from the
    // 0 returned here.
    bHandled = FALSE;
    return 0;
}

// ---------------------------------------------------------------------------------------------
namespace wren::atl {
namespace {

// A data entry's member as a variant of the entry's type, and back.
HRESULT ReadMember(const ATL_PROPMAP_ENTRY& e, void* self, VARIANT* value)
{
    VariantInit(value);
    // The bytes go into the variant's 8-byte value area, so a larger member is refused.
    if (e.dwSizeData > sizeof(ULONGLONG)) {
        return E_INVALIDARG;
    }
    std::memcpy(&value->ullVal, e.data(self), e.dwSizeData);
    value->vt = e.vt;
    return S_OK;
}

HRESULT WriteMember(const ATL_PROPMAP_ENTRY& e, void* self, const VARIANT& given)
{
    CComVariant value;
    // Conversion comes first, so a value that cannot become e.vt leaves the member unchanged. The
    // string "12" for a VT_I4 entry is stored as the number 12.
    HRESULT hr = VariantChangeType(&value, &given, 0, e.vt);
    if (FAILED(hr)) {
        return hr;
    }
    if (e.dwSizeData > sizeof(ULONGLONG)) {
        return E_INVALIDARG;
    }
    std::memcpy(e.data(self), &value.ullVal, e.dwSizeData);
    return S_OK;
}

// value must arrive empty, since VariantInit marks it empty without freeing what it held.
HRESULT GetEntry(const ATL_PROPMAP_ENTRY& e, void* self, IDispatch* dispatch, VARIANT* value)
{
    if (e.data != nullptr) {
        return ReadMember(e, self, value);
    }
    VariantInit(value);
    return CComDispatchDriver(dispatch).GetProperty(e.dispid, value);
}

HRESULT PutEntry(const ATL_PROPMAP_ENTRY& e, void* self, IDispatch* dispatch, const VARIANT& value)
{
    if (e.data != nullptr) {
        return WriteMember(e, self, value);
    }
    CComDispatchDriver driver(dispatch);
    // Objects are set by reference, other values by an ordinary property put. e.vt is not applied
    // on this path.
    if (value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN) {
        return driver.PutPropertyRef(e.dispid, &value);
    }
    return driver.PutProperty(e.dispid, &value);
}

// Index 0 is cx and index 1 is cy, matching the extent arrays in both bag functions. Bags already
// saved hold these names.
constexpr const wchar_t* kExtentNames[] = {L"_cx", L"_cy"};

}  // namespace

HRESULT LoadProperties(const ATL_PROPMAP_ENTRY* map, void* self, CComControlBase* control, IDispatch* dispatch,
                       IStream* stream)
{
    // The stream holds values without names or a count, so this order must match SaveProperties
    // exactly. Inserting, removing or reordering map entries makes older streams load into the
    // wrong properties.
    LONG* extent[] = {&control->m_sizeExtent.cx, &control->m_sizeExtent.cy};
    for (LONG* part : extent) {
        CComVariant value;
        HRESULT hr = ReadVariantFromStream(stream, &value);
        if (SUCCEEDED(hr)) {
            hr = value.ChangeType(VT_I4);
        }
        if (FAILED(hr)) {
            return hr;
        }
        *part = value.lVal;
    }
    // The first failure ends the load, and properties set before it keep their new values.
    for (const ATL_PROPMAP_ENTRY* e = map; e->szDesc != nullptr; ++e) {
        CComVariant value;
        HRESULT hr = ReadVariantFromStream(stream, &value);
        if (SUCCEEDED(hr)) {
            hr = PutEntry(*e, self, dispatch, value);
        }
        if (FAILED(hr)) {
            return hr;
        }
    }
    return S_OK;
}

HRESULT SaveProperties(const ATL_PROPMAP_ENTRY* map, void* self, CComControlBase* control, IDispatch* dispatch,
                       IStream* stream)
{
    for (const LONG part : {control->m_sizeExtent.cx, control->m_sizeExtent.cy}) {
        const CComVariant value(static_cast<int>(part));
        const HRESULT hr = WriteVariantToStream(stream, value);
        if (FAILED(hr)) {
            return hr;
        }
    }
    for (const ATL_PROPMAP_ENTRY* e = map; e->szDesc != nullptr; ++e) {
        CComVariant value;
        HRESULT hr = GetEntry(*e, self, dispatch, &value);
        if (SUCCEEDED(hr)) {
            hr = WriteVariantToStream(stream, value);
        }
        if (FAILED(hr)) {
            return hr;
        }
    }
    return S_OK;
}

HRESULT LoadPropertyBag(const ATL_PROPMAP_ENTRY* map, void* self, CComControlBase* control, IDispatch* dispatch,
                        IPropertyBag* bag, IErrorLog* log)
{
    LONG* extent[] = {&control->m_sizeExtent.cx, &control->m_sizeExtent.cy};
    for (int i = 0; i < 2; ++i) {
        CComVariant value;
        // The type set before Read tells the bag which type is wanted. A missing or unconvertible
        // extent keeps its present value, unlike in LoadProperties, where it ends the load.
        value.vt = VT_I4;
        if (SUCCEEDED(bag->Read(kExtentNames[i], &value, log)) && SUCCEEDED(value.ChangeType(VT_I4))) {
            *extent[i] = value.lVal;
        }
    }
    // A property the bag does not hold keeps its value.
    for (const ATL_PROPMAP_ENTRY* e = map; e->szDesc != nullptr; ++e) {
        CComVariant value;
        value.vt = e->vt;
        // Every failed read is taken as an absent property, but a value that was read and cannot
        // be set ends the load.
        if (FAILED(bag->Read(e->szDesc, &value, log))) {
            continue;
        }
        const HRESULT hr = PutEntry(*e, self, dispatch, value);
        if (FAILED(hr)) {
            return hr;
        }
    }
    return S_OK;
}

HRESULT SavePropertyBag(const ATL_PROPMAP_ENTRY* map, void* self, CComControlBase* control, IDispatch* dispatch,
                        IPropertyBag* bag)
{
    const LONG extent[] = {control->m_sizeExtent.cx, control->m_sizeExtent.cy};
    for (int i = 0; i < 2; ++i) {
        CComVariant value(static_cast<int>(extent[i]));
        const HRESULT hr = bag->Write(kExtentNames[i], &value);
        if (FAILED(hr)) {
            return hr;
        }
    }
    for (const ATL_PROPMAP_ENTRY* e = map; e->szDesc != nullptr; ++e) {
        CComVariant value;
        HRESULT hr = GetEntry(*e, self, dispatch, &value);
        if (SUCCEEDED(hr)) {
            // A failure stops here and leaves the earlier values in the bag.
            hr = bag->Write(e->szDesc, &value);
        }
        if (FAILED(hr)) {
            return hr;
        }
    }
    return S_OK;
}

}  // namespace wren::atl
