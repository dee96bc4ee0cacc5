/*
 * Keeps a tree as a flat vector of nodes that refer to each other by position, and shows it as an
 * indented list box. Clients work on it through node and collection objects that share the same
 * TreeNodes; a change to what is drawn calls the `changed` callback, which rebuilds the list. A
 * click goes the other way: its row is mapped through m_shown to a node, which becomes the
 * selection and is raised as NodeClick. CreateConstituents must come before any drawing, because
 * it makes List1 and installs the callback that UserControl_Terminate takes away.
 */
#include "platform/treeview/TreeView.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/DispatchMap.h"
#include "platform/com/ComObject.h"

namespace wren {

namespace {

// Blanks before a node's text per level of depth.
constexpr std::size_t kIndentPerLevel = 4;

// One node of a tree, as the tree's clients see it.
class TreeNode : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<INode> {
public:
    BEGIN_COM_MAP(TreeNode)
        COM_INTERFACE_ENTRY(INode)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(TreeNode)
        DISP_PROPERTY_GET(L"Key", DISPID_Node_Key, &TreeNode::get_Key, VT_BSTR)
        DISP_PROPERTY(L"Text", DISPID_Node_Text, &TreeNode::get_Text, &TreeNode::put_Text, VT_BSTR)
        DISP_PROPERTY(L"Tag", DISPID_Node_Tag, &TreeNode::get_Tag, &TreeNode::put_Tag, VT_VARIANT)
        DISP_PROPERTY(L"Selected", DISPID_Node_Selected, &TreeNode::get_Selected, &TreeNode::put_Selected, VT_BOOL)
        DISP_PROPERTY(L"Expanded", DISPID_Node_Expanded, &TreeNode::get_Expanded, &TreeNode::put_Expanded, VT_BOOL)
        DISP_PROPERTY_GET(L"Index", DISPID_Node_Index, &TreeNode::get_Index, VT_I4)
    END_DISPATCH_MAP()

    void Attach(std::shared_ptr<TreeNodes> nodes, int index)
    {
        // Add only appends to the vector, so a position once handed out keeps naming the same
        // node.
        m_nodes = std::move(nodes);
        m_index = index;
    }

    HRESULT get_Key(BSTR* key) { return TextToBstr(Node().key, key); }
    HRESULT get_Text(BSTR* text) { return TextToBstr(Node().text, text); }
    HRESULT put_Text(BSTR text)
    {
        // A null BSTR is an empty string in Automation; assigning the null pointer to the wstring
        // would be undefined.
        Node().text = text != nullptr ? text : L"";
        Changed();
        return S_OK;
    }
    // VariantCopy clears the target first, so the caller must pass an initialised VARIANT.
    HRESULT get_Tag(VARIANT* tag) { return VariantCopy(tag, &Node().tag); }
    // The tag is not drawn, so this put needs no redraw.
    HRESULT put_Tag(VARIANT tag) { return Node().tag.Copy(&tag); }
    HRESULT get_Selected(VARIANT_BOOL* selected)
    {
        *selected = m_nodes->selected == m_index ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT put_Selected(VARIANT_BOOL selected)
    {
        // A tree has one selection. Putting False clears it only if this node holds it; on another
        // node it leaves the selection alone.
        if (selected != VARIANT_FALSE) {
            m_nodes->selected = m_index;
        } else if (m_nodes->selected == m_index) {
            m_nodes->selected = -1;
        }
        Changed();
        return S_OK;
    }
    HRESULT get_Expanded(VARIANT_BOOL* expanded)
    {
        *expanded = Node().expanded ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT put_Expanded(VARIANT_BOOL expanded)
    {
        Node().expanded = expanded != VARIANT_FALSE;
        Changed();
        return S_OK;
    }
    HRESULT get_Index(LONG* index)
    {
        *index = m_index + 1;
        return S_OK;
    }

private:
    // The reference must not be kept across an Add, whose push_back may move the nodes in memory.
    TreeNodes::Node& Node() { return m_nodes->nodes[static_cast<std::size_t>(m_index)]; }
    void Changed()
    {
        // The callback is null once the control has ended; a node object still held by a client
        // can then be changed without a redraw.
        if (m_nodes->changed) m_nodes->changed();
    }
    std::shared_ptr<TreeNodes> m_nodes;
    int m_index = 0;
};

// The node collection of a tree.
class TreeNodeCollection : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<INodes> {
public:
    BEGIN_COM_MAP(TreeNodeCollection)
        COM_INTERFACE_ENTRY(INodes)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(TreeNodeCollection)
        DISP_METHOD(L"Add", DISPID_Nodes_Add, &TreeNodeCollection::Add, VT_DISPATCH, VT_VARIANT, VT_VARIANT, VT_VARIANT,
                    VT_VARIANT)
        DISP_PROPERTY_GET(L"Count", DISPID_Nodes_Count, &TreeNodeCollection::get_Count, VT_I4)
        DISP_METHOD(L"Item", DISPID_Nodes_Item, &TreeNodeCollection::Item, VT_DISPATCH, VT_VARIANT)
    END_DISPATCH_MAP()

    void Attach(std::shared_ptr<TreeNodes> nodes) { m_nodes = std::move(nodes); }

    // relative: empty or missing for a root node, else the key or the node of the parent.
    HRESULT Add(VARIANT relative, VARIANT relationship, VARIANT key, VARIANT text, IDispatch** node)
    {
        (void)relationship;  // every node is added as the last of its level
        int parent = -1;
        // An optional argument left out arrives as VT_ERROR, so it counts as empty. Other values
        // must lead to a node in the tree.
        if (relative.vt != VT_EMPTY && relative.vt != VT_ERROR) {
            std::wstring parentKey;
            // The parent's key is asked for through IDispatch, so the argument need not be cast to
            // this file's own node class.
            if (relative.vt == VT_DISPATCH && relative.pdispVal != nullptr) {
                CComVariant value;
                DISPPARAMS none{nullptr, nullptr, 0, 0};
                HRESULT hr = relative.pdispVal->Invoke(DISPID_Node_Key, IID_NULL, 0, DISPATCH_PROPERTYGET, &none,
                                                       &value, nullptr, nullptr);
                if (FAILED(hr)) return hr;
                parentKey = VariantDisplayText(value);
            } else {
                parentKey = VariantDisplayText(relative);
            }
            parent = m_nodes->Find(parentKey);
            // Refusals come before the first change, so a failed Add leaves the tree as it was.
            if (parent < 0) return DISP_E_BADINDEX;
        }
        TreeNodes::Node added;
        added.key = VariantDisplayText(key);
        added.text = VariantDisplayText(text);
        added.parent = parent;
        // Nodes without a key are exempt, so several of them can exist side by side.
        if (!added.key.empty() && m_nodes->Find(added.key) >= 0) {
            return RaiseAutomationError(kErrKeyNotUnique, L"TreeView", L"Key is not unique in collection");
        }
        // The position is taken before the push: with three nodes in the tree the new one gets 3,
        // and its Index reads 4.
        const int index = static_cast<int>(m_nodes->nodes.size());
        m_nodes->nodes.push_back(std::move(added));
        if (parent < 0) {
            m_nodes->roots.push_back(index);
        } else {
            // The parent is looked up after the push_back, since a reference taken earlier could
            // point into storage the vector has given up.
            m_nodes->nodes[static_cast<std::size_t>(parent)].children.push_back(index);
        }
        if (m_nodes->changed) m_nodes->changed();
        return MakeTreeNode(m_nodes, index, node);
    }
    // Counts the nodes of every level, shown or not.
    HRESULT get_Count(LONG* count)
    {
        *count = static_cast<LONG>(m_nodes->nodes.size());
        return S_OK;
    }
    // A 1-based position or a key.
    HRESULT Item(VARIANT index, IDispatch** node)
    {
        int found = -1;
        // A string is taken as a key even if it holds digits: "2" looks for the key 2, while the
        // number 2 gives the second node, at position 1.
        if (index.vt == VT_BSTR) {
            found = m_nodes->Find(VariantDisplayText(index));
        } else {
            CComVariant number;
            if (SUCCEEDED(VariantChangeType(&number, &index, 0, VT_I4))) found = number.lVal - 1;
        }
        // Catches an unknown key and a failed conversion, which both leave -1, as well as a number
        // outside 1 to Count.
        if (found < 0 || found >= static_cast<int>(m_nodes->nodes.size())) return DISP_E_BADINDEX;
        return MakeTreeNode(m_nodes, found, node);
    }

private:
    std::shared_ptr<TreeNodes> m_nodes;
};

}  // namespace

// A linear search that compares case-sensitively and gives the first match, or -1.
int TreeNodes::Find(std::wstring_view key) const
{
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].key == key) return static_cast<int>(i);
    }
    return -1;
}

// Makes a new object per call. Two objects for one node show the same data, but they are different
// COM objects.
HRESULT MakeTreeNode(std::shared_ptr<TreeNodes> nodes, int index, IDispatch** node)
{
    if (node == nullptr) return E_POINTER;
    CComObject<TreeNode>* made = nullptr;
    HRESULT hr = CComObject<TreeNode>::CreateInstance(&made);
    if (FAILED(hr)) return hr;
    made->Attach(std::move(nodes), index);
    // CreateInstance returns the object with a reference count of zero; this reference is the one
    // the caller receives.
    made->AddRef();
    *node = static_cast<IDispatch*>(made);
    return S_OK;
}

HRESULT TreeView::CreateConstituents()
{
    List1 = Controls.Add<ListBox>(L"List1");
    if (List1 == nullptr) return Err().HResult();
    List1->OnClick = [this] { ListClicked(); };
    // The lambda holds a plain `this`, while TreeNodes can outlive the control through client
    // objects; hence the reset in UserControl_Terminate.
    m_nodes->changed = [this] { Redraw(); };
    return S_OK;
}

void TreeView::UserControl_Resize() { List1->Move(0, 0, ScaleWidth(), ScaleHeight()); }

void TreeView::UserControl_Terminate() { m_nodes->changed = nullptr; }

HRESULT TreeView::get_Nodes(IDispatch** nodes)
{
    if (nodes == nullptr) return E_POINTER;
    CComObject<TreeNodeCollection>* made = nullptr;
    const HRESULT hr = CComObject<TreeNodeCollection>::CreateInstance(&made);
    if (FAILED(hr)) return hr;
    made->Attach(m_nodes);
    made->AddRef();
    *nodes = static_cast<IDispatch*>(made);
    return S_OK;
}

HRESULT TreeView::get_HideSelection(VARIANT_BOOL* hide)
{
    *hide = m_hideSelection;
    return S_OK;
}

HRESULT TreeView::put_HideSelection(VARIANT_BOOL hide)
{
    m_hideSelection = hide;
    return S_OK;
}

HRESULT TreeView::get_Indentation(float* indentation)
{
    *indentation = m_indentation;
    return S_OK;
}

HRESULT TreeView::put_Indentation(float indentation)
{
    m_indentation = indentation;
    return S_OK;
}

HRESULT TreeView::get_LineStyle(LONG* style)
{
    *style = m_lineStyle;
    return S_OK;
}

HRESULT TreeView::put_LineStyle(LONG style)
{
    m_lineStyle = style;
    return S_OK;
}

HRESULT TreeView::get_SelectedItem(IDispatch** node)
{
    if (node == nullptr) return E_POINTER;
    *node = nullptr;
    // With nothing selected the call succeeds and the result stays null.
    return m_nodes->selected < 0 ? S_OK : MakeTreeNode(m_nodes, m_nodes->selected, node);
}

// Walks the nodes depth first and pushes a row and its node index together, so row r shows node
// m_shown[r]. An expanded root A (node 0) with child B (node 2), then root C (node 1), gives the
// rows A, indented B, C and m_shown {0, 2, 1}.
void TreeView::Redraw()
{
    m_shown.clear();
    std::vector<std::wstring> rows;
    std::function<void(int, std::size_t)> walk = [&](int index, std::size_t depth) {
        const TreeNodes::Node& node = m_nodes->nodes[static_cast<std::size_t>(index)];
        m_shown.push_back(index);
        rows.push_back(std::wstring(depth * kIndentPerLevel, L' ') + node.text);
        // A collapsed node gets its own row, but its children are passed over.
        if (!node.expanded) return;
        for (const int child : node.children) walk(child, depth + 1);
    };
    for (const int root : m_nodes->roots) walk(root, 0);
    List1->Clear();
    for (const auto& row : rows) List1->AddItem(row);
    // Stays -1 if the selected node lies below a collapsed parent: the list then shows no
    // selection, while the tree keeps its own.
    LONG selection = -1;
    for (std::size_t row = 0; row < m_shown.size(); ++row) {
        if (m_shown[row] == m_nodes->selected) selection = static_cast<LONG>(row);
    }
    // Must be stored before SetListIndex, which calls the list's OnClick when the row changes.
    // ListClicked then finds the row equal to m_lastSelection and raises no NodeClick for a
    // selection the user did not make.
    m_lastSelection = selection;
    (void)List1->SetListIndex(selection);
}

void TreeView::ListClicked()
{
    const LONG row = List1->ListIndex();
    if (row < 0 || row >= static_cast<LONG>(m_shown.size()) || row == m_lastSelection) return;
    m_lastSelection = row;
    // Stored before the event, so a handler that reads SelectedItem gets the clicked node.
    m_nodes->selected = m_shown[static_cast<std::size_t>(row)];
    CComPtr<IDispatch> node;
    if (FAILED(MakeTreeNode(m_nodes, m_nodes->selected, &node))) return;
    RaiseEvent(DISPID_TreeViewEvents_NodeClick, {CComVariant(node.p)});
}

std::vector<std::wstring> TreeView::ShownForTesting() const
{
    std::vector<std::wstring> shown;
    for (LONG i = 0; i < List1->ListCount(); ++i) shown.push_back(List1->List(i));
    return shown;
}

}  // namespace wren
