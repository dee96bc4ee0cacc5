#pragma once
// User controls: ActiveX controls made of constituent controls (Constituents.h), with the life
// events, property bag, ambient and extender properties of a visual component runtime.
//
// A control class:
//
//   DECLARE_CLSID(Gauge, "...");                       // the class
//   DECLARE_IID(_Gauge, "...");                        // its default dual interface
//   inline constexpr IID DIID___Gauge = GuidFromLiteral("...");   // its event interface
//
//   class Gauge : public wren::UserControl<Gauge, &CLSID_Gauge, _Gauge, &DIID___Gauge> {
//   public:
//       BEGIN_COM_MAP(Gauge)
//           COM_INTERFACE_ENTRY(_Gauge)
//           COM_INTERFACE_ENTRY2(IDispatch, _Gauge)
//           USER_CONTROL_COM_ENTRIES()
//       END_COM_MAP()
//       BEGIN_DISPATCH_MAP(Gauge)
//           DISP_PROPERTY(L"Caption", 0x68030000, &Gauge::get_Caption, &Gauge::put_Caption, VT_BSTR)
//       END_DISPATCH_MAP()
//       BEGIN_MSG_MAP(Gauge)
//           CHAIN_MSG_MAP(UserControlMap)
//       END_MSG_MAP()
//
//       Gauge() : UserControl(L"Gauge") {}
//
//       // The designer's layout: constituents by name, places in twips.
//       HRESULT CreateConstituents() override
//       {
//           Label1 = Controls.Add<wren::Label>(L"Label1");
//           Label1->Move(0, 0, 1500, 255);
//           Combo1 = Controls.Add<wren::ComboBox>(L"Combo1", 2);   // style 2: drop-down list
//           Combo1->OnClick = [this] { RaiseEvent(1); };           // event 1 of __Gauge
//           return Label1 && Combo1 ? S_OK : Err().HResult();
//       }
//       void UserControl_Resize() override { Combo1->SetWidth(ScaleWidth() - Combo1->Left()); }
//       HRESULT UserControl_InitProperties() override { SetWidth(3000); return S_OK; }
//       HRESULT UserControl_ReadProperties(wren::PropertyBag& PropBag) override;
//       HRESULT UserControl_WriteProperties(wren::PropertyBag& PropBag) override;
//
//       STDMETHOD(put_Caption)(BSTR caption) override
//       {
//           Label1->SetCaption(caption ? caption : L"");
//           PropertyChanged(L"Caption");          // the container saves again
//           return S_OK;
//       }
//       ...
//   private:
//       wren::Label* Label1 = nullptr;           // owned by Controls
//       wren::ComboBox* Combo1 = nullptr;
//   };
//
// and, in the library's class table (ProgID "<library>.<class>", apartment-threaded, with the
// OLEMISC flags of a user control):
//
//   const ComClassEntry kClasses[] = {USER_CONTROL_CLASS_ENTRY(L"DTMControlsWrenR1", Gauge)};
//
// Life of a control, as the events arrive:
//   creation:  CreateConstituents, UserControl_Initialize (the window and constituents exist)
//   new:       UserControl_InitProperties (IPersistStreamInit::InitNew, IPersistPropertyBag::InitNew)
//   loaded:    the size from "_ExtentX"/"_ExtentY" (HIMETRIC), then UserControl_ReadProperties
//              (IPersistStreamInit::Load over the control-property stream, IPersistPropertyBag::Load)
//   then:      UserControl_Resize once the properties are there and whenever the size changes after;
//              UserControl_Show when the window is shown in the container, UserControl_Hide when
//              hidden or closed; UserControl_EnterFocus / UserControl_ExitFocus when the focus enters
//              the control (its window or a constituent's) from outside and leaves it;
//              UserControl_AmbientChanged when the container changes an ambient property
//   saved:     "_ExtentX"/"_ExtentY", then UserControl_WriteProperties (IPersistStreamInit::Save,
//              IPersistPropertyBag::Save)
//   end:       UserControl_Terminate, when the last reference goes (the window may be gone then)
// A failing InitProperties, ReadProperties or WriteProperties fails the COM call with its HRESULT.
//
// Sizes are twips (Twips.h); Width/Height put resizes the control's site in the container.
// RaiseEvent fires an event of the event interface to the container's sinks (dropped while the
// container freezes events); arguments by reference (VT_BYREF) let the sinks change them.
// PropertyChanged(key) marks the control dirty and tells the container's IPropertyNotifySink,
// with the DISPID of the member of that name (DISPID_UNKNOWN for a key that is no member).
// Errors: return Err().Raise(number, source) from a member (ErrObject.h).
//
// User-interface thread only (apartment-threaded).

#include "platform/activation/ComModule.h"
#include "platform/atl/AtlConnection.h"
#include "platform/atl/AtlCtl.h"
#include "platform/automation/Locale.h"
#include "platform/usercontrol/Constituents.h"
#include "platform/usercontrol/ErrObject.h"
#include "platform/usercontrol/PropertyBag.h"
#include "platform/windows/WindowDescription.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wren {

// The OLEMISC flags of a user control.
inline constexpr DWORD kUserControlMiscStatus = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
                                                OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST;
// What registration writes for a user control beside its class (UserControl.cpp).
extern const ComControlEntry kUserControlRegistration;

// The constituents of a user control, in the order they were added (the tab order).
// User-interface thread only.
class ControlCollection {
public:
    explicit ControlCollection(UserControlBase& owner) : m_owner(owner) {}

    // A new constituent of kind C named `name`, made with the further arguments (a ComboBox's
    // style...). A name already used (without regard to case) gives null and the run-time error
    // 727 in Err.
    template <class C, class... Args>
    C* Add(std::wstring_view name, Args&&... args)
    {
        if (!CheckNewName(name)) return nullptr;
        auto constituent = std::make_unique<C>(m_owner, name, std::forward<Args>(args)...);
        C* raw = constituent.get();
        m_items.push_back(std::move(constituent));
        return raw;
    }
    // An ActiveX control (a ProgID or "{CLSID}") as a constituent; null and Err when it cannot be made.
    ActiveXConstituent* Add(std::wstring_view classId, std::wstring_view name);
    // Removes and destroys the constituent; the run-time error 730 ("Control ... not found") for an
    // unknown name.
    HRESULT Remove(std::wstring_view name);
    Constituent* Item(std::wstring_view name) const;
    std::size_t Count() const { return m_items.size(); }
    Constituent* Item(std::size_t index) const { return index < m_items.size() ? m_items[index].get() : nullptr; }

    // The constituent that owns a window (a combo box's edit included); null: none.
    Constituent* FromWindow(HWND hwnd) const;
    Constituent* FromTimer(UINT_PTR id) const;
    void Clear();

private:
    bool CheckNewName(std::wstring_view name);
    UserControlBase& m_owner;
    std::vector<std::unique_ptr<Constituent>> m_items;
};

// What the container tells the control (its site's ambient properties); the control's own
// defaults where the container has none: BackColor &H8000000F, ForeColor &H80000012, the font
// 8.25-point "MS Sans Serif", UserMode True, DisplayName the class name, LocaleID the user's.
class AmbientProperties {
public:
    explicit AmbientProperties(UserControlBase& owner) : m_owner(owner) {}
    OLE_COLOR BackColor() const;
    OLE_COLOR ForeColor() const;
    // A reference the caller releases.
    HRESULT get_Font(IFontDisp** font) const;
    bool UserMode() const;
    std::wstring DisplayName() const;
    LCID LocaleID() const;

private:
    UserControlBase& m_owner;
};

// The properties the container keeps for the control's site: its name and place in the
// container (twips, in the host window's parent), visibility and the free Tag.
class ExtenderProperties {
public:
    explicit ExtenderProperties(UserControlBase& owner) : m_owner(owner) {}
    std::wstring Name() const;
    void SetName(std::wstring_view name) { m_name = name; }
    bool Visible() const;
    void SetVisible(bool visible);
    float Left() const;
    float Top() const;
    float Width() const;
    float Height() const;
    void Move(float left, float top);
    // The container's window (the host window's parent); null before the control is sited.
    HWND Parent() const;
    const std::wstring& Tag() const { return m_tag; }
    void SetTag(std::wstring_view tag) { m_tag = tag; }

private:
    HWND Site() const;
    UserControlBase& m_owner;
    std::wstring m_name;
    std::wstring m_tag;
};

// What every user control has, apart from its COM class (UserControl below).
// User-interface thread only.
class UserControlBase {
public:
    UserControlBase(const UserControlBase&) = delete;
    UserControlBase& operator=(const UserControlBase&) = delete;
    virtual ~UserControlBase();

    // ---- Life events, overridden by the control.
    virtual HRESULT CreateConstituents() { return S_OK; }
    virtual void UserControl_Initialize() {}
    virtual HRESULT UserControl_InitProperties() { return S_OK; }
    virtual HRESULT UserControl_ReadProperties(PropertyBag&) { return S_OK; }
    virtual HRESULT UserControl_WriteProperties(PropertyBag&) { return S_OK; }
    virtual void UserControl_Resize() {}
    virtual void UserControl_Show() {}
    virtual void UserControl_Hide() {}
    virtual void UserControl_EnterFocus() {}
    virtual void UserControl_ExitFocus() {}
    virtual void UserControl_AmbientChanged(std::wstring_view) {}
    virtual void UserControl_Terminate() {}

    // What a screen reader tells of the control (WM_GETDESCRIPTION): its ProgID and the texts of
    // its visible constituents, which are parts of it. A control whose pixels say more than its
    // constituents' texts (an image's meaning, a gauge's value) tells it in words here.
    virtual void Describe(WindowDescription& description);
    // The ProgID the control is registered under; its class name when it is not registered.
    std::wstring ProgId() const;

    ControlCollection Controls{*this};
    AmbientProperties Ambient{*this};
    ExtenderProperties Extender{*this};

    // The property changed: the control is dirty and the container hears of it.
    void PropertyChanged(std::wstring_view key);

    HWND hWnd() const { return m_window; }
    const std::wstring& ClassName() const { return m_className; }
    float Width() const;
    float Height() const;
    void SetWidth(float twips);
    void SetHeight(float twips);
    void Size(float width, float height);
    // The inside of the control, in twips (the whole control: user controls have no border).
    float ScaleWidth() const { return Width(); }
    float ScaleHeight() const { return Height(); }
    OLE_COLOR BackColor() const { return m_backColor; }
    void SetBackColor(OLE_COLOR color);
    // 1 opaque (the BackColor fills the control), 0 transparent (the container's background shows
    // where no constituent draws).
    SHORT BackStyle() const { return m_backStyle; }
    void SetBackStyle(SHORT style);
    OLE_COLOR ForeColor() const { return m_foreColor; }
    void SetForeColor(OLE_COLOR color) { m_foreColor = color; }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    HRESULT get_Font(IFontDisp** font);
    HRESULT putref_Font(IFontDisp* font);
    // The size of a text in the control's font, in twips: the widest line, and the lines' height.
    float TextWidth(std::wstring_view text);
    float TextHeight(std::wstring_view text);
    void Refresh();

    // ---- For constituents and the COM class.
    // The brush of the background (the control's BackColor).
    HBRUSH BackgroundBrush();
    // A constituent's window got or lost the focus (lost: `next` has it now).
    void FocusArrived();
    void FocusLeft(HWND next);
    // Option buttons: the one chosen clears the others.
    void OptionChosen(const Constituent* chosen);
    // A new timer id of this control's window.
    UINT_PTR NewTimerId() { return ++m_lastTimerId; }
    // The hidden window of the thread that holds controls until a container sites them.
    static HWND ParkingWindow();

protected:
    friend class AmbientProperties;
    UserControlBase(CComControlBase& control, HWND& window, std::wstring className);

    // Implemented by UserControl<T>: the member's DISPID and the container's notification.
    virtual DISPID DispidOfMember(std::wstring_view name) = 0;
    virtual void FirePropertyChanged(DISPID dispid) = 0;
    virtual const CLSID& ClassId() const = 0;

    // The machinery behind the COM interfaces of UserControl<T>.
    HRESULT Construct(HWND window);
    void Teardown();
    HRESULT InitNewProperties();
    HRESULT LoadProperties(ControlPropertySet& set);
    HRESULT LoadProperties(IPropertyBag* bag);
    HRESULT SaveProperties(ControlPropertySet& set);
    HRESULT SaveProperties(IPropertyBag* bag, bool saveAll);
    BOOL HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    void AmbientChanged(DISPID dispid);
    // The control is no longer shown (closed, hidden, its window gone): Hide, once.
    void Hidden();
    HRESULT DrawBackground(const ATL_DRAWINFO& di);
    CComControlBase& m_control;

private:
    HRESULT ReadExtent(PropertyBag& bag, const wchar_t* x, const wchar_t* y);
    HRESULT WriteExtent(PropertyBag& bag, const wchar_t* x, const wchar_t* y);
    void ResizeTo(SIZE pixels);
    void PropertiesReady();
    void RaiseResizeIfChanged();
    SIZE TextExtent(std::wstring_view text);

    HWND& m_window;
    std::wstring m_className;
    OLE_COLOR m_backColor = kOleButtonFace;
    SHORT m_backStyle = 1;
    OLE_COLOR m_foreColor = kOleButtonText;
    bool m_enabled = true;
    CComPtr<IFont> m_font;
    HBRUSH m_brush = nullptr;
    OLE_COLOR m_brushColor = 0;
    bool m_propertiesReady = false;
    bool m_shown = false;
    bool m_hasFocus = false;
    bool m_terminated = false;
    SIZE m_lastResize{-1, -1};
    int m_resizeDepth = 0;
    UINT_PTR m_lastTimerId = 0x7000;
};

template <class T, const CLSID* pclsid, class Interface, const IID* piidEvents>
class UserControl : public CComObjectRootEx<CComSingleThreadModel>,
                    public CComCoClass<T, pclsid>,
                    public CComControl<T>,
                    public IDispatchImpl<Interface>,
                    public IOleObjectImpl<T>,
                    public IOleInPlaceObjectWindowlessImpl<T>,
                    public IOleInPlaceActiveObjectImpl<T>,
                    public IOleControlImpl<T>,
                    public IViewObjectExImpl<T>,
                    public IPersistStreamInit,
                    public IPersistPropertyBag,
                    public IConnectionPointContainerImpl<T>,
                    public IConnectionPointImpl<T, piidEvents>,
                    public IPropertyNotifySinkCP<T>,
                    public IProvideClassInfo2Impl<pclsid, piidEvents>,
                    public UserControlBase {
public:
    using UserControlMap = UserControl;
    using Events = IConnectionPointImpl<T, piidEvents>;

    static DWORD _GetMiscStatus() { return kUserControlMiscStatus; }

    static const _ATL_CONNMAP_ENTRY* GetConnMap()
    {
        static const _ATL_CONNMAP_ENTRY entries[] = {
            {piidEvents,
             [](void* self) -> ConnectionPoint* { return &static_cast<Events*>(static_cast<T*>(self))->Point(); }},
            {&IID_IPropertyNotifySink,
             [](void* self) -> ConnectionPoint* {
                 return &static_cast<IPropertyNotifySinkCP<T>*>(static_cast<T*>(self))->Point();
             }},
            {nullptr, nullptr}};
        return entries;
    }

    HRESULT FinalConstruct()
    {
        RECT place{0, 0, 0, 0};
        SIZEL pixels{};
        AtlHiMetricToPixel(&this->m_sizeExtent, &pixels);
        place.right = pixels.cx;
        place.bottom = pixels.cy;
        HWND window =
            CWindowImpl<T>::Create(ParkingWindow(), place, nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
        return Construct(window);
    }
    void FinalRelease() { Teardown(); }

    // Fires event `dispid` of the event interface with its arguments in declaration order.
    void RaiseEvent(DISPID dispid, std::initializer_list<VARIANT> args = {})
    {
        if (this->m_nFreezeEvents == 0) Events::FireDispatch(dispid, args);
    }

    // ---- IPersistStreamInit, IPersistPropertyBag.
    STDMETHOD(GetClassID)(CLSID* pClassID) override
    {
        if (pClassID == nullptr) return E_POINTER;
        *pClassID = *pclsid;
        return S_OK;
    }
    STDMETHOD(IsDirty)() override { return this->m_bRequiresSave ? S_OK : S_FALSE; }
    STDMETHOD(InitNew)() override { return InitNewProperties(); }
    STDMETHOD(Load)(IStream* pStm) override
    {
        if (pStm == nullptr) return E_POINTER;
        ControlPropertySet set;
        const HRESULT hr = LoadControlProperties(pStm, &set);
        return FAILED(hr) ? hr : LoadProperties(set);
    }
    STDMETHOD(Save)(IStream* pStm, BOOL fClearDirty) override
    {
        if (pStm == nullptr) return E_POINTER;
        ControlPropertySet set;
        HRESULT hr = SaveProperties(set);
        if (SUCCEEDED(hr)) hr = SaveControlProperties(pStm, set);
        if (SUCCEEDED(hr) && fClearDirty) this->SetDirty(FALSE);
        return hr;
    }
    STDMETHOD(GetSizeMax)(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    STDMETHOD(Load)(IPropertyBag* pPropBag, IErrorLog*) override
    {
        return pPropBag == nullptr ? E_POINTER : LoadProperties(pPropBag);
    }
    STDMETHOD(Save)(IPropertyBag* pPropBag, BOOL fClearDirty, BOOL fSaveAllProperties) override
    {
        if (pPropBag == nullptr) return E_POINTER;
        const HRESULT hr = SaveProperties(pPropBag, fSaveAllProperties != FALSE);
        if (SUCCEEDED(hr) && fClearDirty) this->SetDirty(FALSE);
        return hr;
    }

    // ---- IOleObject: closing hides the control before its window goes.
    STDMETHOD(Close)(DWORD dwSaveOption) override
    {
        Hidden();
        return IOleObjectImpl<T>::Close(dwSaveOption);
    }

    // ---- The control's window and drawing.
    void OnAmbientChanged(DISPID dispid) override { AmbientChanged(dispid); }
    HRESULT OnDraw(ATL_DRAWINFO& di) { return DrawBackground(di); }

    BEGIN_MSG_MAP(UserControl)
        MESSAGE_RANGE_HANDLER(WM_NULL + 1, 0xFFFF, OnUserControlMessage)
        CHAIN_MSG_MAP(CComControl<T>)
    END_MSG_MAP()

protected:
    explicit UserControl(std::wstring className) : UserControlBase(*this, this->m_hWnd, std::move(className))
    {
        const SIZEL natural{240, 240};
        AtlPixelToHiMetric(&natural, &this->m_sizeExtent);
        this->m_sizeNatural = this->m_sizeExtent;
    }
    ~UserControl() override = default;

    DISPID DispidOfMember(std::wstring_view name) override
    {
        std::wstring text(name);
        LPOLESTR names[] = {text.data()};
        DISPID dispid = DISPID_UNKNOWN;
        IDispatchImpl<Interface>* dispatch = this;
        if (FAILED(dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &dispid))) {
            return DISPID_UNKNOWN;
        }
        return dispid;
    }
    void FirePropertyChanged(DISPID dispid) override
    {
        static_cast<CComControl<T>*>(this)->SetDirty(TRUE);
        this->FireOnChanged(dispid);
    }
    const CLSID& ClassId() const override { return *pclsid; }

private:
    LRESULT OnUserControlMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled)
    {
        LRESULT result = 0;
        handled = HandleMessage(message, wParam, lParam, result);
        return result;
    }
};

}  // namespace wren

// The OLE interfaces of a user control, for the control's COM map (after its own interfaces).
#define USER_CONTROL_COM_ENTRIES()                     \
    COM_INTERFACE_ENTRY(IOleObject)                    \
    COM_INTERFACE_ENTRY(IOleInPlaceObjectWindowless)   \
    COM_INTERFACE_ENTRY(IOleInPlaceObject)             \
    COM_INTERFACE_ENTRY(IOleInPlaceActiveObject)       \
    COM_INTERFACE_ENTRY(IOleControl)                   \
    COM_INTERFACE_ENTRY(IViewObjectEx)                 \
    COM_INTERFACE_ENTRY(IViewObject2)                  \
    COM_INTERFACE_ENTRY(IViewObject)                   \
    COM_INTERFACE_ENTRY(IPersistStreamInit)            \
    COM_INTERFACE_ENTRY(IPersistPropertyBag)           \
    COM_INTERFACE_ENTRY2(IPersist, IPersistStreamInit) \
    COM_INTERFACE_ENTRY(IConnectionPointContainer)     \
    COM_INTERFACE_ENTRY(IProvideClassInfo2)            \
    COM_INTERFACE_ENTRY(IProvideClassInfo)

// A row of a library's class table for the user control `Class` (CLSID_<Class>), registered under
// the ProgID "<library>.<Class>" (library a wide string literal).
#define USER_CONTROL_CLASS_ENTRY(library, Class)                                                              \
    ComClassEntry                                                                                             \
    {                                                                                                         \
        &CLSID_##Class, library L"." L"" #Class, nullptr, L"" #Class, L"Apartment", &Class::CreateInstance, \
            nullptr, &::wren::kUserControlRegistration \
    }
