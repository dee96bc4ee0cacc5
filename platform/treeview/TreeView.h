#pragma once
// The tree view control "MSComctlLib.TreeView", as far as a navigation pane needs it: a node
// collection (Nodes, DISPID 9) whose Add(relative, relationship, key, text) appends a root node or
// the last child of a node and refuses a key the tree holds already (run-time error 35602); nodes
// with Key, Text, Tag, Selected and Expanded; LineStyle (6), HideSelection (2) and Indentation
// (4) kept as set; and the event NodeClick(node) when the user clicks a node.
//
// The tree is drawn as a list of the nodes that are shown (below expanded parents), indented by
// depth; the selected node is the list's selection.
//
// User-interface thread only.

#include "platform/usercontrol/UserControl.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

DECLARE_CLSID(TreeView, "305B958D-2A3E-4E75-BF2A-B2BA1644FB70");
DECLARE_IID(ITreeView, "E7F2A3B4-5C6D-4E8F-9A0B-1C2D3E4F5A61");
inline constexpr IID DIID_ITreeViewEvents = GuidFromLiteral("E7F2A3B4-5C6D-4E8F-9A0B-1C2D3E4F5A62");
DECLARE_IID(INodes, "E7F2A3B4-5C6D-4E8F-9A0B-1C2D3E4F5A63");
DECLARE_IID(INode, "E7F2A3B4-5C6D-4E8F-9A0B-1C2D3E4F5A64");

inline constexpr DISPID DISPID_TreeView_Nodes = 9;
inline constexpr DISPID DISPID_TreeView_HideSelection = 2;
inline constexpr DISPID DISPID_TreeView_Indentation = 4;
inline constexpr DISPID DISPID_TreeView_LineStyle = 6;
inline constexpr DISPID DISPID_TreeView_SelectedItem = 7;
inline constexpr DISPID DISPID_TreeViewEvents_NodeClick = 1;
inline constexpr DISPID DISPID_Nodes_Add = 1;
inline constexpr DISPID DISPID_Nodes_Count = 2;
inline constexpr DISPID DISPID_Nodes_Item = 0;
inline constexpr DISPID DISPID_Node_Key = 1;
inline constexpr DISPID DISPID_Node_Text = 2;
inline constexpr DISPID DISPID_Node_Tag = 3;
inline constexpr DISPID DISPID_Node_Selected = 4;
inline constexpr DISPID DISPID_Node_Expanded = 5;
inline constexpr DISPID DISPID_Node_Index = 6;

// Node.Add's relationship that makes the new node the last child of the relative.
inline constexpr LONG kTreeViewChild = 4;
// The run-time error of a key used twice.
inline constexpr LONG kErrKeyNotUnique = 35602;

struct ITreeView : IDispatch {
protected:
    ~ITreeView() = default;
};
struct INodes : IDispatch {
protected:
    ~INodes() = default;
};
struct INode : IDispatch {
protected:
    ~INode() = default;
};

namespace wren {

// The nodes of one tree, shared by the control and the node objects it hands out.
struct TreeNodes {
    struct Node {
        std::wstring key;
        std::wstring text;
        CComVariant tag;
        int parent = -1;
        std::vector<int> children;
        bool expanded = false;
    };
    std::vector<Node> nodes;  // in the order added; Index is the position + 1
    std::vector<int> roots;
    int selected = -1;
    // Redraws the control (null once it is gone).
    std::function<void()> changed;

    int Find(std::wstring_view key) const;
};

class TreeView : public UserControl<TreeView, &CLSID_TreeView, ITreeView, &DIID_ITreeViewEvents> {
public:
    TreeView() : UserControl(L"TreeView") {}

    BEGIN_COM_MAP(TreeView)
        COM_INTERFACE_ENTRY(ITreeView)
        COM_INTERFACE_ENTRY2(IDispatch, ITreeView)
        USER_CONTROL_COM_ENTRIES()
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(TreeView)
        DISP_PROPERTY_GET(L"Nodes", DISPID_TreeView_Nodes, &TreeView::get_Nodes, VT_DISPATCH)
        DISP_PROPERTY(L"HideSelection", DISPID_TreeView_HideSelection, &TreeView::get_HideSelection,
                      &TreeView::put_HideSelection, VT_BOOL)
        DISP_PROPERTY(L"Indentation", DISPID_TreeView_Indentation, &TreeView::get_Indentation,
                      &TreeView::put_Indentation, VT_R4)
        DISP_PROPERTY(L"LineStyle", DISPID_TreeView_LineStyle, &TreeView::get_LineStyle, &TreeView::put_LineStyle,
                      VT_I4)
        DISP_PROPERTY_GET(L"SelectedItem", DISPID_TreeView_SelectedItem, &TreeView::get_SelectedItem, VT_DISPATCH)
    END_DISPATCH_MAP()

    BEGIN_MSG_MAP(TreeView)
        CHAIN_MSG_MAP(UserControlMap)
    END_MSG_MAP()

    HRESULT CreateConstituents() override;
    void UserControl_Resize() override;
    void UserControl_Terminate() override;

    HRESULT get_Nodes(IDispatch** nodes);
    HRESULT get_HideSelection(VARIANT_BOOL* hide);
    HRESULT put_HideSelection(VARIANT_BOOL hide);
    HRESULT get_Indentation(float* indentation);
    HRESULT put_Indentation(float indentation);
    HRESULT get_LineStyle(LONG* style);
    HRESULT put_LineStyle(LONG style);
    HRESULT get_SelectedItem(IDispatch** node);

    // The texts shown, in order (for tests).
    std::vector<std::wstring> ShownForTesting() const;
    ListBox* ListForTesting() const { return List1; }

private:
    void Redraw();
    void ListClicked();

    ListBox* List1 = nullptr;
    std::shared_ptr<TreeNodes> m_nodes = std::make_shared<TreeNodes>();
    std::vector<int> m_shown;   // node of each list row
    LONG m_lastSelection = -1;  // the row selected by the tree itself (no click)
    VARIANT_BOOL m_hideSelection = VARIANT_TRUE;
    float m_indentation = 0;
    LONG m_lineStyle = 0;
};

// The node object of a node of a tree.
[[nodiscard]] HRESULT MakeTreeNode(std::shared_ptr<TreeNodes> nodes, int index, IDispatch** node);

}  // namespace wren
