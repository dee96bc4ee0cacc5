#pragma once
// The shortcut bar "Sidestrip.ShortcutBar", as far as a navigation pane needs it: groups with a
// key, a caption, an image key and a control (any windowed ActiveX control of the bar's container),
// shown as headers of which one is open at a time; the open group's control fills the room below
// its header, the headers of the groups after it sit at the bottom. Reached by DISPID:
//   Groups (0x68030023) the group collection: Add(key, [unused], caption, imageKey) appends a group,
//     Count, Item(1-based position or key);
//   CurrentGroup (0x68030002) the open group; Redraw (0x68030004) lays the bar out again when set
//     True; Mode (0x68030000) kept as set; LoadImageFromFile (0x60030075)(path, key) keeps an image
//     file's picture under the key and answers whether it could be read;
//   a group: Key, Caption, Control (the control object), Selected (a flag kept as set).
// A header shows, at its left end, the image loaded under its group's image key (when one is).
// A click on a header (or its image) opens its group and raises BarClick(group).
//
// User-interface thread only.

#include "platform/usercontrol/UserControl.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

DECLARE_CLSID(ShortcutBar, "0502CF1C-88E5-4D1B-A675-B5B4BEF6519F");
DECLARE_IID(IShortcutBar, "29A0B336-571C-48AB-B54C-20ECB1D8B89F");
inline constexpr IID DIID_IShortcutBarEvents = GuidFromLiteral("9145AA71-B750-4464-8C46-9F7E14D0571F");
DECLARE_IID(IShortcutGroups, "027252DD-77A1-4B4A-BE26-9A51E7E708FB");
DECLARE_IID(IShortcutGroup, "69A03FFD-44DE-4E6B-BB37-1B2D152B8089");

inline constexpr DISPID DISPID_ShortcutBar_Mode = 0x68030000;
inline constexpr DISPID DISPID_ShortcutBar_CurrentGroup = 0x68030002;
inline constexpr DISPID DISPID_ShortcutBar_Redraw = 0x68030004;
inline constexpr DISPID DISPID_ShortcutBar_Groups = 0x68030023;
inline constexpr DISPID DISPID_ShortcutBar_LoadImageFromFile = 0x60030075;
inline constexpr DISPID DISPID_ShortcutBarEvents_BarClick = 1;
inline constexpr DISPID DISPID_ShortcutGroups_Item = 0;
inline constexpr DISPID DISPID_ShortcutGroups_Add = 1;
inline constexpr DISPID DISPID_ShortcutGroups_Count = 2;
inline constexpr DISPID DISPID_ShortcutGroup_Key = 1;
inline constexpr DISPID DISPID_ShortcutGroup_Caption = 2;
inline constexpr DISPID DISPID_ShortcutGroup_Control = 3;
inline constexpr DISPID DISPID_ShortcutGroup_Selected = 4;
inline constexpr DISPID DISPID_ShortcutGroup_ImageKey = 5;

struct IShortcutBar : IDispatch {
protected:
    ~IShortcutBar() = default;
};
struct IShortcutGroups : IDispatch {
protected:
    ~IShortcutGroups() = default;
};
struct IShortcutGroup : IDispatch {
protected:
    ~IShortcutGroup() = default;
};

namespace wren {

// The groups of one bar, shared by the bar and the group objects it hands out.
struct ShortcutGroups {
    struct Group {
        std::wstring key;
        std::wstring caption;
        std::wstring imageKey;
        CComPtr<IDispatch> control;
        VARIANT_BOOL selected = VARIANT_FALSE;
        CommandButton* header = nullptr;
        // The image of imageKey, at the header's left end: a box with a window of its own, as a
        // windowless image would lie beneath the header's window.
        PictureBox* image = nullptr;
    };
    std::vector<Group> groups;
    int current = -1;
    std::function<void()> changed;  // lays the bar out (null once it is gone)
    std::function<CommandButton*(int)> makeHeader;

    int Find(std::wstring_view key) const;
};

class ShortcutBar : public UserControl<ShortcutBar, &CLSID_ShortcutBar, IShortcutBar, &DIID_IShortcutBarEvents> {
public:
    ShortcutBar() : UserControl(L"ShortcutBar") {}

    BEGIN_COM_MAP(ShortcutBar)
        COM_INTERFACE_ENTRY(IShortcutBar)
        COM_INTERFACE_ENTRY2(IDispatch, IShortcutBar)
        USER_CONTROL_COM_ENTRIES()
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(ShortcutBar)
        DISP_PROPERTY(L"Mode", DISPID_ShortcutBar_Mode, &ShortcutBar::get_Mode, &ShortcutBar::put_Mode, VT_I4)
        DISP_PROPERTY(L"CurrentGroup", DISPID_ShortcutBar_CurrentGroup, &ShortcutBar::get_CurrentGroup,
                      &ShortcutBar::putref_CurrentGroup, VT_DISPATCH)
        DISP_PROPERTY(L"Redraw", DISPID_ShortcutBar_Redraw, &ShortcutBar::get_Redraw, &ShortcutBar::put_Redraw, VT_BOOL)
        DISP_PROPERTY_GET(L"Groups", DISPID_ShortcutBar_Groups, &ShortcutBar::get_Groups, VT_DISPATCH)
        DISP_METHOD(L"LoadImageFromFile", DISPID_ShortcutBar_LoadImageFromFile, &ShortcutBar::LoadImageFromFile,
                    VT_BOOL, VT_BSTR, VT_BSTR)
    END_DISPATCH_MAP()

    BEGIN_MSG_MAP(ShortcutBar)
        CHAIN_MSG_MAP(UserControlMap)
    END_MSG_MAP()

    void UserControl_Initialize() override;
    void UserControl_Resize() override { Layout(); }
    void UserControl_Terminate() override;

    HRESULT get_Mode(LONG* mode);
    HRESULT put_Mode(LONG mode);
    HRESULT get_CurrentGroup(IDispatch** group);
    HRESULT putref_CurrentGroup(IDispatch* group);
    HRESULT get_Redraw(VARIANT_BOOL* redraw);
    HRESULT put_Redraw(VARIANT_BOOL redraw);
    HRESULT get_Groups(IDispatch** groups);
    HRESULT LoadImageFromFile(BSTR path, BSTR key, VARIANT_BOOL* loaded);

    // The position of the open group (-1: none), and its header (for tests).
    int CurrentForTesting() const { return m_groups->current; }
    CommandButton* HeaderForTesting(int position) const;
    PictureBox* HeaderImageForTesting(int position) const;

private:
    void Layout();
    // Places the group's image on its header, made on first need from the loaded images.
    void PlaceHeaderImage(int position, float top);
    void HeaderClicked(int position);

    std::shared_ptr<ShortcutGroups> m_groups = std::make_shared<ShortcutGroups>();
    std::map<std::wstring, CComPtr<IPictureDisp>> m_images;
    LONG m_mode = 0;
    VARIANT_BOOL m_redraw = VARIANT_FALSE;
};

// The group object of a group of a bar.
[[nodiscard]] HRESULT MakeShortcutGroup(std::shared_ptr<ShortcutGroups> groups, int position, IDispatch** group);

}  // namespace wren
