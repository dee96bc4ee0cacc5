/*
 * Keeps a stack of group headers and shows the open group's control in the room between them. The
 * list of groups and the open position live in one ShortcutGroups, shared by the bar, the
 * collection objects and the group objects, so a change made through one of them is seen by the
 * others. The group and collection objects reach the bar only through the callbacks changed and
 * makeHeader, which UserControl_Initialize sets and UserControl_Terminate clears. Clicks, a new
 * CurrentGroup, Redraw and a resize end in Layout, which works out the positions afresh from the
 * list.
 */
#include "platform/shortcutbar/ShortcutBar.h"

#include "platform/automation/DispatchMap.h"
#include "platform/com/ComObject.h"
#include "platform/gdi/Picture.h"
#include "platform/ole/OleControl.h"

namespace wren {

namespace {

// A header's height, and the size and inset of its image, in twips.
constexpr float kHeaderHeight = 330;
constexpr float kHeaderImageSize = 240;
constexpr float kHeaderImageInset = 60;

// The window that holds a control object in its container (its site's host window).
HWND HostWindowOf(IDispatch* control)
{
    // Null for a null control, for one without IOleInPlaceObject and for one that gives no window;
    // Layout then places the header alone.
    CComPtr<IOleInPlaceObject> window;
    HWND hwnd = nullptr;
    if (control == nullptr ||
        FAILED(control->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&window))) ||
        FAILED(window->GetWindow(&hwnd)) || hwnd == nullptr) {
        return nullptr;
    }
    // The host is moved and hidden rather than the control's own window, which follows as its
    // child.
    return GetParent(hwnd);
}

// A handle to one group: it holds the shared list and a position, no data of its own. Several
// objects for one group therefore agree, and one may outlive the bar. ShortcutGroupCollection::Add
// only appends, so positions handed out earlier stay right.
class ShortcutGroup : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<IShortcutGroup> {
public:
    BEGIN_COM_MAP(ShortcutGroup)
        COM_INTERFACE_ENTRY(IShortcutGroup)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(ShortcutGroup)
        DISP_PROPERTY_GET(L"Key", DISPID_ShortcutGroup_Key, &ShortcutGroup::get_Key, VT_BSTR)
        DISP_PROPERTY_GET(L"Caption", DISPID_ShortcutGroup_Caption, &ShortcutGroup::get_Caption, VT_BSTR)
        DISP_PROPERTY_GET(L"ImageKey", DISPID_ShortcutGroup_ImageKey, &ShortcutGroup::get_ImageKey, VT_BSTR)
        DISP_PROPERTY(L"Control", DISPID_ShortcutGroup_Control, &ShortcutGroup::get_Control,
                      &ShortcutGroup::putref_Control, VT_DISPATCH)
        DISP_PROPERTY(L"Selected", DISPID_ShortcutGroup_Selected, &ShortcutGroup::get_Selected,
                      &ShortcutGroup::put_Selected, VT_BOOL)
    END_DISPATCH_MAP()

    void Attach(std::shared_ptr<ShortcutGroups> groups, int position)
    {
        m_groups = std::move(groups);
        m_position = position;
    }
    int Position() const { return m_position; }

    HRESULT get_Key(BSTR* key) { return Copy(Group().key, key); }
    HRESULT get_Caption(BSTR* caption) { return Copy(Group().caption, caption); }
    HRESULT get_ImageKey(BSTR* key) { return Copy(Group().imageKey, key); }
    HRESULT get_Control(IDispatch** control)
    {
        *control = Group().control;
        // The caller gets a reference of its own and must release it.
        if (*control != nullptr) (*control)->AddRef();
        return S_OK;
    }
    HRESULT putref_Control(IDispatch* control)
    {
        Group().control = control;
        // Lays the bar out at once, so that the new control is shown or hidden to match the open
        // group. The callback is null once the bar has terminated.
        if (m_groups->changed) m_groups->changed();
        return S_OK;
    }
    HRESULT get_Selected(VARIANT_BOOL* selected)
    {
        *selected = Group().selected;
        return S_OK;
    }
    HRESULT put_Selected(VARIANT_BOOL selected)
    {
        // No layout follows, as Layout goes by the open position and not by this flag.
        Group().selected = selected;
        return S_OK;
    }

private:
    // Needs Attach first, and the index is not checked. The reference points into a vector that
    // Add may reallocate, so don't keep it beyond the current call.
    ShortcutGroups::Group& Group() { return m_groups->groups[static_cast<std::size_t>(m_position)]; }
    // The caller owns the new string and frees it with SysFreeString.
    static HRESULT Copy(const std::wstring& text, BSTR* out)
    {
        *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        return S_OK;
    }
    std::shared_ptr<ShortcutGroups> m_groups;
    int m_position = 0;
};

class ShortcutGroupCollection : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<IShortcutGroups> {
public:
    BEGIN_COM_MAP(ShortcutGroupCollection)
        COM_INTERFACE_ENTRY(IShortcutGroups)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(ShortcutGroupCollection)
        DISP_METHOD(L"Add", DISPID_ShortcutGroups_Add, &ShortcutGroupCollection::Add, VT_DISPATCH, VT_VARIANT,
                    VT_VARIANT, VT_BSTR, VT_BSTR)
        DISP_PROPERTY_GET(L"Count", DISPID_ShortcutGroups_Count, &ShortcutGroupCollection::get_Count, VT_I4)
        DISP_METHOD(L"Item", DISPID_ShortcutGroups_Item, &ShortcutGroupCollection::Item, VT_DISPATCH, VT_VARIANT)
    END_DISPATCH_MAP()

    void Attach(std::shared_ptr<ShortcutGroups> groups) { m_groups = std::move(groups); }

    HRESULT Add(VARIANT key, VARIANT, BSTR caption, BSTR imageKey, IDispatch** group)
    {
        // The group is completed here, header included, before it joins the list. No layout
        // follows: the header gets its place at the next one, for instance when Redraw is set to
        // True.
        ShortcutGroups::Group added;
        added.key = VariantDisplayText(key);
        // A null BSTR counts as empty text; assigning a null pointer to a wstring would be
        // undefined.
        added.caption = caption != nullptr ? caption : L"";
        added.imageKey = imageKey != nullptr ? imageKey : L"";
        // The size before appending is the new group's position: with two groups present the third
        // gets 2.
        const int position = static_cast<int>(m_groups->groups.size());
        // After the bar has terminated makeHeader is null, and the group is added without a
        // header.
        if (m_groups->makeHeader) added.header = m_groups->makeHeader(position);
        if (added.header != nullptr) added.header->SetCaption(added.caption);
        m_groups->groups.push_back(std::move(added));
        return MakeShortcutGroup(m_groups, position, group);
    }
    HRESULT get_Count(LONG* count)
    {
        *count = static_cast<LONG>(m_groups->groups.size());
        return S_OK;
    }
    HRESULT Item(VARIANT index, IDispatch** group)
    {
        // Stays -1 when the key is unknown or the index can't be converted, which the range check
        // turns into DISP_E_BADINDEX.
        int found = -1;
        // A string is taken as a key even when it looks like a number: "2" finds the group with
        // that key, not the second group.
        if (index.vt == VT_BSTR) {
            found = m_groups->Find(VariantDisplayText(index));
        } else {
            CComVariant number;
            // Callers count from 1: Item(1) gives position 0, and Item(0) gives -1 and so fails.
            if (SUCCEEDED(VariantChangeType(&number, &index, 0, VT_I4))) found = number.lVal - 1;
        }
        if (found < 0 || found >= static_cast<int>(m_groups->groups.size())) return DISP_E_BADINDEX;
        return MakeShortcutGroup(m_groups, found, group);
    }

private:
    std::shared_ptr<ShortcutGroups> m_groups;
};

}  // namespace

// Compares exactly, case included. Of several groups with the same key it gives the first; -1 when
// there is none.
int ShortcutGroups::Find(std::wstring_view key) const
{
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (groups[i].key == key) return static_cast<int>(i);
    }
    return -1;
}

// Makes a new object on each call, so two objects for the same group are not the same pointer.
HRESULT MakeShortcutGroup(std::shared_ptr<ShortcutGroups> groups, int position, IDispatch** group)
{
    if (group == nullptr) return E_POINTER;
    CComObject<ShortcutGroup>* made = nullptr;
    const HRESULT hr = CComObject<ShortcutGroup>::CreateInstance(&made);
    if (FAILED(hr)) return hr;
    made->Attach(std::move(groups), position);
    // CreateInstance hands the object over with a count of zero; this reference is the caller's.
    made->AddRef();
    *group = static_cast<IDispatch*>(made);
    return S_OK;
}

void ShortcutBar::UserControl_Initialize()
{
    // The callbacks hold a plain pointer to the bar, so they must be cleared before it goes.
    m_groups->changed = [this] { Layout(); };
    m_groups->makeHeader = [this](int position) {
        CommandButton* header = Controls.Add<CommandButton>(L"Header" + std::to_wstring(position + 1));
        // The position is captured by value and stays right because groups are only appended.
        if (header != nullptr) header->OnClick = [this, position] { HeaderClicked(position); };
        return header;
    };
}

void ShortcutBar::UserControl_Terminate()
{
    // Group and collection objects may still be held by clients and share this list; without the
    // callbacks they can no longer call into the bar.
    m_groups->changed = nullptr;
    m_groups->makeHeader = nullptr;
    for (auto& group : m_groups->groups) {
        // Header and image are plain pointers to the bar's own controls and would dangle in the
        // surviving list.
        group.header = nullptr;
        group.image = nullptr;
        // Otherwise a group object still held by a client would keep the control alive.
        group.control.Release();
    }
}

CommandButton* ShortcutBar::HeaderForTesting(int position) const
{
    return m_groups->groups.at(static_cast<std::size_t>(position)).header;
}

PictureBox* ShortcutBar::HeaderImageForTesting(int position) const
{
    // Null until a layout has found a picture loaded under the group's image key.
    return m_groups->groups.at(static_cast<std::size_t>(position)).image;
}

HRESULT ShortcutBar::get_Mode(LONG* mode)
{
    *mode = m_mode;
    return S_OK;
}

HRESULT ShortcutBar::put_Mode(LONG mode)
{
    m_mode = mode;
    return S_OK;
}

HRESULT ShortcutBar::get_CurrentGroup(IDispatch** group)
{
    if (group == nullptr) return E_POINTER;
    *group = nullptr;
    // With no group open the answer is S_OK and a null object, not an error.
    return m_groups->current < 0 ? S_OK : MakeShortcutGroup(m_groups, m_groups->current, group);
}

HRESULT ShortcutBar::putref_CurrentGroup(IDispatch* group)
{
    if (group == nullptr) return E_INVALIDARG;
    // The key is read through IDispatch, so the object need not be one of this file's own. An
    // unknown key leaves the open group as it was, and no BarClick is raised here.
    CComVariant key;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    HRESULT hr =
        group->Invoke(DISPID_ShortcutGroup_Key, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &key, nullptr, nullptr);
    if (FAILED(hr)) return hr;
    const int position = m_groups->Find(VariantDisplayText(key));
    if (position < 0) return DISP_E_BADINDEX;
    m_groups->current = position;
    Layout();
    return S_OK;
}

HRESULT ShortcutBar::get_Redraw(VARIANT_BOOL* redraw)
{
    *redraw = m_redraw;
    return S_OK;
}

HRESULT ShortcutBar::put_Redraw(VARIANT_BOOL redraw)
{
    m_redraw = redraw;
    // Setting True lays out each time, even when it was True already. Layout itself does not read
    // the flag.
    if (redraw != VARIANT_FALSE) Layout();
    return S_OK;
}

HRESULT ShortcutBar::get_Groups(IDispatch** groups)
{
    if (groups == nullptr) return E_POINTER;
    CComObject<ShortcutGroupCollection>* made = nullptr;
    const HRESULT hr = CComObject<ShortcutGroupCollection>::CreateInstance(&made);
    if (FAILED(hr)) return hr;
    made->Attach(m_groups);
    made->AddRef();
    *groups = static_cast<IDispatch*>(made);
    return S_OK;
}

HRESULT ShortcutBar::LoadImageFromFile(BSTR path, BSTR key, VARIANT_BOOL* loaded)
{
    if (loaded == nullptr) return E_POINTER;
    CComPtr<IPictureDisp> picture;
    const HRESULT hr = OleLoadPicturePath(path != nullptr ? path : L"", nullptr, 0, 0, IID_IPictureDisp,
                                          reinterpret_cast<void**>(&picture));
    *loaded = SUCCEEDED(hr) ? VARIANT_TRUE : VARIANT_FALSE;
    // A file that can't be read is reported through loaded, with S_OK, and leaves an earlier
    // picture under the key in place. A new picture reaches only header images made afterwards.
    if (SUCCEEDED(hr)) m_images[key != nullptr ? key : L""] = picture;
    return S_OK;
}

// Headers up to the open one stack from the top, the later ones from the bottom. With five groups,
// position 1 open and a height of 6000, below is 660 and bottom 6000 - 3 * 330 = 5010; the headers
// sit at 0, 330, 5010, 5340 and 5670, and the control gets 4350 twips. With none open all headers
// stack from the top and no control is shown.
void ShortcutBar::Layout()
{
    const auto count = static_cast<int>(m_groups->groups.size());
    const int current = m_groups->current;
    const float width = ScaleWidth();
    const float below = (current < 0 ? count : current + 1) * kHeaderHeight;
    const float bottom = ScaleHeight() - (current < 0 ? 0 : count - current - 1) * kHeaderHeight;
    for (int i = 0; i < count; ++i) {
        ShortcutGroups::Group& group = m_groups->groups[static_cast<std::size_t>(i)];
        const float top = i <= current || current < 0 ? i * kHeaderHeight : bottom + (i - current - 1) * kHeaderHeight;
        if (group.header != nullptr) group.header->Move(0, top, width, kHeaderHeight);
        PlaceHeaderImage(i, top);
        HWND host = HostWindowOf(group.control);
        if (host == nullptr) continue;
        if (i != current) {
            ::ShowWindow(host, SW_HIDE);
            continue;
        }
        // The host need not be a child of the bar, so the point is converted from the bar's window
        // to that of the host's parent.
        POINT origin{0, static_cast<LONG>(below / kTwipsPerPixel)};
        ::MapWindowPoints(hWnd(), ::GetParent(host), &origin, 1);
        const int pixelsWide = static_cast<int>(width / kTwipsPerPixel);
        // In a bar too low for its headers bottom lies above below; the height is then 0 instead
        // of negative.
        const int pixelsHigh = std::max(0, static_cast<int>((bottom - below) / kTwipsPerPixel));
        ::SetWindowPos(host, HWND_TOP, origin.x, origin.y, pixelsWide, pixelsHigh, SWP_SHOWWINDOW);
    }
}

void ShortcutBar::PlaceHeaderImage(int position, float top)
{
    ShortcutGroups::Group& group = m_groups->groups[static_cast<std::size_t>(position)];
    if (group.image == nullptr) {
        const auto picture = m_images.find(group.imageKey);
        // Not an error: the next layout tries again, so an image loaded later still appears.
        if (picture == m_images.end() || group.header == nullptr) return;
        group.image = Controls.Add<PictureBox>(L"HeaderImage" + std::to_wstring(position + 1));
        if (group.image == nullptr) return;
        group.image->SetBorderStyle(0);
        group.image->SetBackColor(kOleButtonFace);
        group.image->putref_Picture(picture->second);
        // The image covers part of the header and takes the clicks there, so it needs the same
        // handler.
        group.image->OnClick = [this, position] { HeaderClicked(position); };
    }
    // Centred in the header's height: (330 - 240) / 2 = 45 twips below its top.
    group.image->Move(kHeaderImageInset, top + (kHeaderHeight - kHeaderImageSize) / 2, kHeaderImageSize,
                      kHeaderImageSize);
    // The image must lie over the header's window to be seen.
    group.image->ZOrder(0);
}

void ShortcutBar::HeaderClicked(int position)
{
    // The group is opened and laid out before the event, so a BarClick handler already sees it as
    // CurrentGroup. A click on the open header raises the event again and closes nothing.
    m_groups->current = position;
    Layout();
    CComPtr<IDispatch> group;
    if (FAILED(MakeShortcutGroup(m_groups, position, &group))) return;
    RaiseEvent(DISPID_ShortcutBarEvents_BarClick, {CComVariant(group.p)});
}

}  // namespace wren
