/*
 * Fills a shortcut bar from an XML navigation node: each menuGroup child becomes a bar group with
 * a tree view of its own, whose nodes take their key from the name attribute and their tag from
 * the action. Init comes before Load, because the icon folder, the translations and the includeIf
 * conditions come from the object it stores. Load then builds group by group, going down through
 * the XML recursively. A click on a tagged node or on a bar group ends in NavigationSelected,
 * which raises LoadDialog with the node's key, while ActivateMenu selects a node by key without
 * raising it. Steps pass HRESULTs along until Handled logs a failure and turns it into success, so
 * one bad group or element does not stop its siblings.
 */
#include "controls/navigation/DtmNavigation.h"

#include "controls/Log.h"
#include "controls/labels/ControlFrame.h"
#include "controls/labels/DataRecords.h"
#include "platform/runtime/MissingNames.h"
#include "platform/shortcutbar/ShortcutBar.h"
#include "platform/treeview/TreeView.h"
#include "platform/usercontrol/ErrObject.h"

using namespace wren::controls;

namespace {

constexpr wchar_t kNavigationLogger[] = L"DtmNavigation";
constexpr wchar_t kShortcutBarProgId[] = L"Sidestrip.ShortcutBar";
constexpr wchar_t kTreeViewProgId[] = L"MSComctlLib.TreeView";
// The string holds two backslashes on each side of images; in the middle of a path Windows reads
// repeated separators as one.
constexpr wchar_t kNavigationImages[] = L"\\\\images\\\\";
// The bar's mode after the groups are built, and the trees' line style (lines between roots too).
constexpr LONG kBarMode = 5;
constexpr LONG kTreeLineStyle = 1;
constexpr float kTreeIndentation = 1;

// The Automation form of an omitted optional argument. It keeps the later arguments of a
// positional call in their places.
CComVariant Missing()
{
    CComVariant missing;
    missing.vt = VT_ERROR;
    missing.scode = DISP_E_PARAMNOTFOUND;
    return missing;
}

// The text of a required attribute; a missing one is the run-time error 91, as reading the value
// of an absent attribute node is.
HRESULT RequiredAttribute(IXMLDOMNode* element, const wchar_t* name, std::wstring* value)
{
    return Attribute(element, name, value) ? S_OK : wren::Err().Raise(kErrObjectNotSet);
}

// An empty variant, a null object or a plain value becomes run-time error 91. Both accepted types
// can be read through punkVal, since IDispatch derives from IUnknown and the union shares the
// pointer. The object passed in must be empty, because its raw pointer is overwritten without a
// release.
HRESULT ObjectOf(const CComVariant& value, CComPtr<IDispatch>& object)
{
    if ((value.vt != VT_DISPATCH && value.vt != VT_UNKNOWN) || value.punkVal == nullptr) {
        return wren::Err().Raise(kErrObjectNotSet);
    }
    return value.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&object.p));
}

// The nodes of a tree in the order they were added.
HRESULT TreeNodesInOrder(IDispatch* tree, std::vector<CComPtr<IDispatch>>* nodes)
{
    CComVariant collection;
    HRESULT hr = CComDispatchDriver(tree).GetProperty(DISPID_TreeView_Nodes, &collection);
    CComPtr<IDispatch> nodesObject;
    if (SUCCEEDED(hr)) hr = ObjectOf(collection, nodesObject);
    CComVariant count;
    if (SUCCEEDED(hr)) hr = CComDispatchDriver(nodesObject).GetProperty(DISPID_Nodes_Count, &count);
    if (SUCCEEDED(hr)) hr = count.ChangeType(VT_I4);
    // The collection counts from 1. When an item fails, the loop ends and the nodes gathered so
    // far stay in the vector, so callers have to check the result before using them.
    for (LONG i = 1; SUCCEEDED(hr) && i <= count.lVal; ++i) {
        CComVariant index(i);
        CComVariant node;
        hr = CComDispatchDriver(nodesObject).Invoke1(DISPID_Nodes_Item, &index, &node);
        CComPtr<IDispatch> nodeObject;
        if (SUCCEEDED(hr)) hr = ObjectOf(node, nodeObject);
        if (SUCCEEDED(hr)) nodes->push_back(nodeObject);
    }
    return hr;
}

// A property that cannot be read gives an empty text, so a node whose tag fails to read is treated
// like one without an action.
std::wstring NodeText(IDispatch* node, DISPID dispid)
{
    CComVariant value;
    if (FAILED(CComDispatchDriver(node).GetProperty(dispid, &value))) return {};
    return wren::VariantDisplayText(value);
}

}  // namespace

// Has to succeed before the other methods run, since they use NavigationBar without a null check.
// Controls.Add reports a failure by a null result, and the reason is then taken from the error
// object.
HRESULT DtmNavigation::CreateConstituents()
{
    NavigationBar = Controls.Add(kShortcutBarProgId, L"NavigationBar");
    if (NavigationBar == nullptr) return wren::Err().HResult();
    NavigationBar->OnEvent = [this](DISPID dispid, DISPPARAMS* params) {
        if (dispid != DISPID_ShortcutBarEvents_BarClick || params == nullptr || params->cArgs < 1) return;
        // DISPPARAMS holds the arguments in reverse order, so the event's first argument is the
        // last element: index 0 with one argument, index 1 with two.
        const VARIANT& group = params->rgvarg[params->cArgs - 1];
        BarClicked(group.vt == VT_DISPATCH ? group.pdispVal : nullptr);
    };
    wren::ActiveXConstituent* first = Controls.Add(kTreeViewProgId, L"TreeViews(0)");
    if (first == nullptr) return wren::Err().HResult();
    first->SetVisible(false);
    // This hidden tree takes slot 0. BuildMenuTree numbers its groups from 1, so the slot, the
    // position and the number in the constituent's name agree.
    TreeViews.push_back(first);
    return S_OK;
}

HRESULT DtmNavigation::UserControl_ReadProperties(wren::PropertyBag& PropBag)
{
    return ReadShort(PropBag, L"Align", 0, &m_align);
}

HRESULT DtmNavigation::UserControl_WriteProperties(wren::PropertyBag& PropBag)
{
    // Always written: the default given is no 16-bit value.
    return PropBag.WriteProperty(L"Align", CComVariant(m_align), CComVariant());
}

// The bar alone follows the control's size here. A tree gets the bar's rectangle once, in
// BuildMenuSteps, and is then assigned to its group.
void DtmNavigation::UserControl_Resize()
{
    NavigationBar->SetHeight(ScaleHeight());
    NavigationBar->SetWidth(ScaleWidth());
}

void DtmNavigation::UserControl_Terminate()
{
    m_navigationNode.Release();
    m_dtm.Release();
    m_logger.Release();
    m_container.Release();
}

// Gives null for a position out of range and also for a slot whose group failed before its tree
// was created.
wren::ActiveXConstituent* DtmNavigation::TreeForTesting(int position) const
{
    return position >= 0 && position < static_cast<int>(TreeViews.size()) ? TreeViews[position] : nullptr;
}

STDMETHODIMP DtmNavigation::get_Name(BSTR* name) { return wren::TextToBstr(L"", name); }

STDMETHODIMP DtmNavigation::Init(IGenericDtm* genericDtm, IDtmContainerControl* container)
{
    m_dtm = genericDtm;
    m_container = container;
    // The logger of an earlier Init is released first, because GetLogger writes into the address
    // of this pointer.
    m_logger.Release();
    return GetLogger(genericDtm, kNavigationLogger, &m_logger);
}

// Fails when the argument gives no definition node. Problems met while building are handled inside
// BuildMenuTree and do not show in the result.
STDMETHODIMP DtmNavigation::Load(IDispatch* navigationNode)
{
    const HRESULT hr = DefinitionNode(navigationNode, m_navigationNode);
    if (FAILED(hr)) return hr;
    BuildMenuTree();
    return S_OK;
}

// Releasing the container switches off the clicks: NodeClicked and BarClicked return at once
// without it. The logger and m_dtm are kept until the control terminates.
STDMETHODIMP DtmNavigation::Uninitialize()
{
    m_container.Release();
    return S_OK;
}

// With a logger the error is logged and becomes S_OK, so with nested calls it is logged once,
// under the innermost message, and the outer steps carry on. Before Init has supplied a logger the
// error goes back to the caller unchanged.
HRESULT DtmNavigation::Handled(const wchar_t* message, HRESULT hr)
{
    if (SUCCEEDED(hr)) return S_OK;
    if (!m_logger) return hr;
    LogHandledError(m_logger, message, hr);
    return S_OK;
}

void DtmNavigation::LogError(const std::wstring& text)
{
    if (!m_logger) return;
    CComVariant ignored;
    (void)m_logger->Error(CComBSTR(text.c_str()), &ignored);
}

void DtmNavigation::LogDebug(const std::wstring& text)
{
    if (!m_logger) return;
    CComVariant ignored;
    (void)m_logger->DebugL(CComBSTR(text.c_str()), &ignored);
}

// Callers pass the same string as input and output, so text must not be read once localized has
// been written; the CComBSTR copy for GetString is made before that. Without m_dtm the text stays
// as it is. When the lookup fails the result is empty, and once that is logged the menu is still
// built, with an empty label.
HRESULT DtmNavigation::GetLocalized(const std::wstring& text, std::wstring* localized)
{
    if (!m_dtm) {
        *localized = text;
        return S_OK;
    }
    CComBSTR translated;
    const HRESULT hr = m_dtm->GetString(CComBSTR(text.c_str()), &translated);
    if (FAILED(hr)) {
        localized->clear();
        return Handled(L"Error on Naviation Control GetLocalizedFailed", hr);
    }
    *localized = TextOf(translated);
    return S_OK;
}

HRESULT DtmNavigation::Redraw()
{
    CComVariant on(true);
    return NavigationBar->Object().PutProperty(DISPID_ShortcutBar_Redraw, &on);
}

void DtmNavigation::BuildMenuTree()
{
    ClearErrorState();
    CComPtr<IXMLDOMNodeList> children;
    long count = 0;
    HRESULT hr = m_navigationNode ? m_navigationNode->get_childNodes(&children) : wren::Err().Raise(kErrObjectNotSet);
    if (SUCCEEDED(hr)) hr = children->get_length(&count);
    SHORT position = 0;
    for (long i = 0; SUCCEEDED(hr) && i < count; ++i) {
        CComPtr<IXMLDOMNode> child;
        hr = children->get_item(i, &child);
        // The result is dropped so that a failed group does not stop the next ones. The position
        // is counted up even then: if group 2 fails early, group 3 still uses slot 3. The
        // temporary variant holds a reference to the node until the call returns.
        if (SUCCEEDED(hr) && NodeName(child) == L"menuGroup") {
            (void)BuildMenu(CComVariant(child.p).pdispVal, ++position);
        }
    }
    CComVariant groups;
    if (SUCCEEDED(hr)) hr = NavigationBar->Object().GetProperty(DISPID_ShortcutBar_Groups, &groups);
    CComPtr<IDispatch> groupsObject;
    if (SUCCEEDED(hr)) hr = ObjectOf(groups, groupsObject);
    CComVariant first;
    CComVariant one(1);
    if (SUCCEEDED(hr)) hr = CComDispatchDriver(groupsObject).Invoke1(DISPID_ShortcutGroups_Item, &one, &first);
    // Makes the first group current by reference, as an object. From here on each step runs only
    // if the one before it succeeded, so a failure also leaves the bar's mode unset.
    if (SUCCEEDED(hr)) hr = NavigationBar->Object().PutPropertyRef(DISPID_ShortcutBar_CurrentGroup, &first);
    if (SUCCEEDED(hr)) hr = Redraw();
    CComVariant mode(kBarMode);
    if (SUCCEEDED(hr)) hr = NavigationBar->Object().PutProperty(DISPID_ShortcutBar_Mode, &mode);
    (void)Handled(L"Error on Naviation Control BuildMenuTree", hr);
}

STDMETHODIMP DtmNavigation::BuildMenu(IDispatch* menuGroupNode, SHORT position)
{
    CComPtr<IXMLDOMNode> group;
    HRESULT hr = DefinitionNode(menuGroupNode, group);
    if (SUCCEEDED(hr)) hr = BuildMenuSteps(group, position);
    return Handled(L"Error on Naviation Control BuildMenu", hr);
}

HRESULT DtmNavigation::BuildMenuSteps(IXMLDOMNode* group, SHORT position)
{
    std::wstring label, name, treeName, icon;
    // The attributes and the data path are read before a tree is created, so a group that lacks
    // label, name, treename or icon leaves no constituent behind.
    HRESULT hr = RequiredAttribute(group, L"label", &label);
    if (SUCCEEDED(hr)) hr = GetLocalized(label, &label);
    if (SUCCEEDED(hr)) hr = RequiredAttribute(group, L"name", &name);
    if (SUCCEEDED(hr)) hr = RequiredAttribute(group, L"treename", &treeName);
    if (SUCCEEDED(hr)) hr = RequiredAttribute(group, L"icon", &icon);
    if (FAILED(hr)) return hr;
    CComBSTR folder;
    // GetLocalized gets by without m_dtm, but the icon path does not, so no group can be built
    // before Init.
    if (!m_dtm) return wren::Err().Raise(kErrObjectNotSet);
    hr = m_dtm->GetAppDataPath(&folder);
    if (FAILED(hr)) return hr;
    const std::wstring path = TextOf(folder) + kNavigationImages + icon;

    wren::ActiveXConstituent* tree = Controls.Add(kTreeViewProgId, L"TreeViews(" + std::to_wstring(position) + L")");
    if (tree == nullptr) return wren::Err().HResult();
    tree->SetVisible(false);
    // The handler captures this object and uses the same reversed argument order as the bar's
    // click handler. One is attached to each group's tree.
    tree->OnEvent = [this](DISPID dispid, DISPPARAMS* params) {
        if (dispid != DISPID_TreeViewEvents_NodeClick || params == nullptr || params->cArgs < 1) return;
        const VARIANT& node = params->rgvarg[params->cArgs - 1];
        NodeClicked(node.vt == VT_DISPATCH ? node.pdispVal : nullptr);
    };
    // Growing the list fills skipped slots with null: with slot 0 alone present, position 3 gives
    // size 4 and leaves slots 1 and 2 null until their groups are built.
    if (static_cast<int>(TreeViews.size()) <= position) TreeViews.resize(static_cast<std::size_t>(position) + 1);
    TreeViews[static_cast<std::size_t>(position)] = tree;
    tree->Move(NavigationBar->Left(), NavigationBar->Top(), NavigationBar->Width(), NavigationBar->Height());

    CComVariant pathArg(path.c_str());
    CComVariant keyArg(name.c_str());
    CComVariant loaded;
    // The image is stored under the group's name, and the same key goes to the Add call below, so
    // the group and its icon share it.
    hr = NavigationBar->Object().InvokeN(DISPID_ShortcutBar_LoadImageFromFile, {&pathArg, &keyArg}, &loaded);
    if (FAILED(hr)) return hr;
    // A result other than True means the icon could not be loaded. That is logged and recorded but
    // the group is still added, whereas a failed call above ends the group.
    if (loaded.vt != VT_BOOL || loaded.boolVal == VARIANT_FALSE) {
        LogError(L"BuildMenu LoadIconImageFromFile " + name + L" Failed");
        wren::RecordMissingName(L"image", icon);
    }

    CComVariant groups;
    hr = NavigationBar->Object().GetProperty(DISPID_ShortcutBar_Groups, &groups);
    CComPtr<IDispatch> groupsObject;
    if (SUCCEEDED(hr)) hr = ObjectOf(groups, groupsObject);
    CComVariant missing = Missing();
    CComVariant caption(label.c_str());
    CComVariant added;
    if (SUCCEEDED(hr)) {
        hr = CComDispatchDriver(groupsObject)
                 .InvokeN(DISPID_ShortcutGroups_Add, {&keyArg, &missing, &caption, &keyArg}, &added);
    }
    CComPtr<IDispatch> addedGroup;
    if (SUCCEEDED(hr)) hr = ObjectOf(added, addedGroup);
    CComVariant treeObject(tree->Object().p.p);
    // Ties the tree to its group. BarClicked and ActivateMenu read this property back to get from
    // a group to its tree, so they depend on it rather than on the positions in TreeViews.
    if (SUCCEEDED(hr)) hr = CComDispatchDriver(addedGroup).PutPropertyRef(DISPID_ShortcutGroup_Control, &treeObject);
    if (FAILED(hr)) return hr;
    // CreateTree handles its own errors, so the tree is shown even when it is filled only in part.
    CreateTree(tree->Object(), group, name, label);
    tree->SetVisible(true);
    return S_OK;
}

void DtmNavigation::CreateTree(CComDispatchDriver tree, IXMLDOMNode* group, const std::wstring& name,
                               const std::wstring& label)
{
    CComVariant nodes;
    HRESULT hr = tree.GetProperty(DISPID_TreeView_Nodes, &nodes);
    CComPtr<IDispatch> nodesObject;
    if (SUCCEEDED(hr)) hr = ObjectOf(nodes, nodesObject);
    CComVariant missing = Missing();
    CComVariant key(name.c_str());
    CComVariant text(label.c_str());
    CComVariant top;
    if (SUCCEEDED(hr))
        hr = CComDispatchDriver(nodesObject).InvokeN(DISPID_Nodes_Add, {&missing, &missing, &key, &text}, &top);
    CComPtr<IDispatch> topNode;
    if (SUCCEEDED(hr)) hr = ObjectOf(top, topNode);
    CComPtr<IXMLDOMNodeList> children;
    long count = 0;
    if (SUCCEEDED(hr)) hr = group->get_childNodes(&children);
    if (SUCCEEDED(hr)) hr = children->get_length(&count);
    for (long i = 0; SUCCEEDED(hr) && i < count; ++i) {
        CComPtr<IXMLDOMNode> child;
        hr = children->get_item(i, &child);
        // CreateMenu deals with its own failures, so a bad element costs itself and its children
        // but not its siblings.
        if (SUCCEEDED(hr)) CreateMenu(tree, child, topNode);
    }
    CComVariant lineStyle(kTreeLineStyle);
    CComVariant hideSelection(false);
    CComVariant expanded(true);
    if (SUCCEEDED(hr)) hr = tree.PutProperty(DISPID_TreeView_LineStyle, &lineStyle);
    // Keeps the selected node marked while the tree does not have the focus.
    if (SUCCEEDED(hr)) hr = tree.PutProperty(DISPID_TreeView_HideSelection, &hideSelection);
    if (SUCCEEDED(hr)) hr = CComDispatchDriver(topNode).PutProperty(DISPID_Node_Expanded, &expanded);
    (void)Handled(L"Error on NavigationControl CreateTree", hr);
}

// The point where a failure below one element stops. It is called for the children of a group and,
// from CreateMenuSteps, for those of each element, so the recursion is as deep as the XML.
void DtmNavigation::CreateMenu(CComDispatchDriver tree, IXMLDOMNode* element, IDispatch* parent)
{
    (void)Handled(L"Error on NavigationControl CreateMenu", CreateMenuSteps(tree, element, parent));
}

HRESULT DtmNavigation::CreateMenuSteps(CComDispatchDriver tree, IXMLDOMNode* element, IDispatch* parent)
{
    // A node without attributes (a comment, a text) fails here like an absent attribute.
    CComPtr<IXMLDOMNamedNodeMap> attributes;
    if (FAILED(element->get_attributes(&attributes)) || !attributes) return wren::Err().Raise(kErrObjectNotSet);
    std::wstring includeIf;
    if (Attribute(element, L"includeIf", &includeIf)) {
        const auto first = includeIf.find_first_not_of(L' ');
        const auto last = includeIf.find_last_not_of(L' ');
        // Blanks around the expression are cut off: in two blanks, a b and one blank, first is 2
        // and last is 4, which leaves 3 characters. A text of blanks alone becomes empty.
        includeIf = first == std::wstring::npos ? std::wstring() : includeIf.substr(first, last - first + 1);
        VARIANT_BOOL included = VARIANT_TRUE;
        if (!m_dtm) return wren::Err().Raise(kErrObjectNotSet);
        const HRESULT hr = m_dtm->EvaluateExpression(CComBSTR(includeIf.c_str()), &included);
        if (FAILED(hr)) return hr;
        // An empty condition includes the element whatever the evaluation gave, although a failed
        // evaluation has already dropped it above. An excluded element returns success, so nothing
        // is logged, and its children are not visited.
        if (!includeIf.empty() && included == VARIANT_FALSE) return S_OK;
    }
    std::wstring label, name;
    HRESULT hr = RequiredAttribute(element, L"label", &label);
    if (SUCCEEDED(hr)) hr = GetLocalized(label, &label);
    if (SUCCEEDED(hr)) hr = RequiredAttribute(element, L"name", &name);
    CComVariant indentation(kTreeIndentation);
    if (SUCCEEDED(hr)) hr = tree.PutProperty(DISPID_TreeView_Indentation, &indentation);
    CComVariant nodes;
    if (SUCCEEDED(hr)) hr = tree.GetProperty(DISPID_TreeView_Nodes, &nodes);
    CComPtr<IDispatch> nodesObject;
    if (SUCCEEDED(hr)) hr = ObjectOf(nodes, nodesObject);
    // The parent node as relative, together with the child relationship, puts the new node beneath
    // it. The key is what a click later hands to LoadDialog.
    CComVariant relative(parent);
    CComVariant child(kTreeViewChild);
    CComVariant key(name.c_str());
    CComVariant text(label.c_str());
    CComVariant added;
    if (SUCCEEDED(hr))
        hr = CComDispatchDriver(nodesObject).InvokeN(DISPID_Nodes_Add, {&relative, &child, &key, &text}, &added);
    CComPtr<IDispatch> node;
    if (SUCCEEDED(hr)) hr = ObjectOf(added, node);
    // Elements other than menuItem keep this empty tag, which makes them headings: NodeClicked and
    // ActivateFirst pass over them.
    CComVariant emptyTag(L"");
    if (SUCCEEDED(hr)) hr = CComDispatchDriver(node).PutProperty(DISPID_Node_Tag, &emptyTag);
    if (FAILED(hr)) return hr;
    if (NodeName(element) == L"menuItem") {
        std::wstring action;
        hr = RequiredAttribute(element, L"action", &action);
        // The node is already in the tree at this point. A menuItem without an action therefore
        // stays visible with its empty tag, does nothing when clicked, and its children are not
        // added.
        if (FAILED(hr)) return hr;
        // The tag only has to be non-empty for the node to count as a launching one; the event
        // carries the node's key, not this action.
        CComVariant tag(action.c_str());
        hr = CComDispatchDriver(node).PutProperty(DISPID_Node_Tag, &tag);
        if (FAILED(hr)) return hr;
    }
    CComPtr<IXMLDOMNodeList> children;
    long count = 0;
    hr = element->get_childNodes(&children);
    if (SUCCEEDED(hr)) hr = children->get_length(&count);
    for (long i = 0; SUCCEEDED(hr) && i < count; ++i) {
        CComPtr<IXMLDOMNode> grandChild;
        hr = children->get_item(i, &grandChild);
        if (SUCCEEDED(hr)) CreateMenu(tree, grandChild, node);
    }
    CComVariant expanded(true);
    if (SUCCEEDED(hr)) hr = CComDispatchDriver(node).PutProperty(DISPID_Node_Expanded, &expanded);
    return hr;
}

// Does nothing without a container, for a null node or for one with an empty tag. Otherwise the
// node's key goes to NavigationSelected.
void DtmNavigation::NodeClicked(IDispatch* node)
{
    ClearErrorState();
    if (!m_container || node == nullptr) return;
    if (NodeText(node, DISPID_Node_Tag).empty()) return;
    (void)Handled(L"Error on TreeViews_NodeClick",
                  NavigationSelected(CComBSTR(NodeText(node, DISPID_Node_Key).c_str())));
}

void DtmNavigation::BarClicked(IDispatch* group)
{
    ClearErrorState();
    if (!m_container) return;
    CComVariant control;
    HRESULT hr = group != nullptr ? CComDispatchDriver(group).GetProperty(DISPID_ShortcutGroup_Control, &control)
                                  : wren::Err().Raise(kErrObjectNotSet);
    CComPtr<IDispatch> tree;
    if (SUCCEEDED(hr)) hr = ObjectOf(control, tree);
    // The outcome of ActivateFirst does not enter hr, so the bar is redrawn even when the
    // activation failed.
    if (SUCCEEDED(hr)) (void)Handled(L"Error on Naviation Control ActivateGroup", ActivateFirst(tree));
    if (SUCCEEDED(hr)) hr = Redraw();
    (void)Handled(L"Error on Naviation Control NavigationBar_BarClick", hr);
}

// Selects and launches the first node that has a tag, in the order the nodes were added. For a top
// node, a heading and then an item with an action, that is the item. A tree without tagged nodes
// is left alone and the result is success.
HRESULT DtmNavigation::ActivateFirst(IDispatch* tree)
{
    std::vector<CComPtr<IDispatch>> nodes;
    HRESULT hr = TreeNodesInOrder(tree, &nodes);
    for (const auto& node : nodes) {
        if (FAILED(hr) || NodeText(node, DISPID_Node_Tag).empty()) continue;
        CComVariant selected(true);
        hr = CComDispatchDriver(node.p).PutProperty(DISPID_Node_Selected, &selected);
        if (SUCCEEDED(hr)) hr = NavigationSelected(CComBSTR(NodeText(node, DISPID_Node_Key).c_str()));
        break;
    }
    return Handled(L"Error on NavigationControl ActivateFirst", hr);
}

// Raises LoadDialog before the bar is redrawn. Clicks on nodes and on bar groups both come through
// here, so this is the one place that announces a selection.
STDMETHODIMP DtmNavigation::NavigationSelected(BSTR key)
{
    if (m_logger) {
        CComVariant ignored;
        (void)m_logger->Info(CComBSTR((L"Launching " + TextOf(key)).c_str()), &ignored);
    }
    RaiseEvent(DISPID_DtmNavigation_LoadDialog, {CComVariant(TextOf(key).c_str())});
    return Handled(L"Error on Naviation Control NavigationSelected", Redraw());
}

STDMETHODIMP DtmNavigation::ActivateMenu(BSTR tabName, VARIANT_BOOL* found)
{
    if (found == nullptr) return E_POINTER;
    *found = VARIANT_FALSE;
    ClearErrorState();
    const std::wstring key = TextOf(tabName);
    CComVariant groups;
    HRESULT hr = NavigationBar->Object().GetProperty(DISPID_ShortcutBar_Groups, &groups);
    CComPtr<IDispatch> groupsObject;
    if (SUCCEEDED(hr)) hr = ObjectOf(groups, groupsObject);
    CComVariant count;
    if (SUCCEEDED(hr)) hr = CComDispatchDriver(groupsObject).GetProperty(DISPID_ShortcutGroups_Count, &count);
    if (SUCCEEDED(hr)) hr = count.ChangeType(VT_I2);
    // Goes through the groups from 1 and stops at the first whose tree has the key, so a key found
    // in two groups selects the one in the earlier group. A failure that ActivateMenuInTree has
    // logged counts as not found, and the search goes on.
    for (SHORT i = 1; SUCCEEDED(hr) && i <= count.iVal; ++i) {
        CComVariant index(i);
        CComVariant group;
        hr = CComDispatchDriver(groupsObject).Invoke1(DISPID_ShortcutGroups_Item, &index, &group);
        CComPtr<IDispatch> groupObject;
        if (SUCCEEDED(hr)) hr = ObjectOf(group, groupObject);
        CComVariant control;
        if (SUCCEEDED(hr)) hr = CComDispatchDriver(groupObject).GetProperty(DISPID_ShortcutGroup_Control, &control);
        CComPtr<IDispatch> tree;
        if (SUCCEEDED(hr)) hr = ObjectOf(control, tree);
        bool inTree = false;
        if (SUCCEEDED(hr)) hr = ActivateMenuInTree(tree, key, groupObject, &inTree);
        if (SUCCEEDED(hr) && inTree) {
            *found = VARIANT_TRUE;
            return S_OK;
        }
    }
    return Handled(L"Error on Naviation Control IDtmNavigation_ActivateMenu", hr);
}

// Compares keys exactly, including case. The top node takes part too, and its key is the group's
// name, so asking for a group's name selects that group's top node.
HRESULT DtmNavigation::ActivateMenuInTree(IDispatch* tree, const std::wstring& key, IDispatch* group, bool* found)
{
    *found = false;
    std::vector<CComPtr<IDispatch>> nodes;
    HRESULT hr = TreeNodesInOrder(tree, &nodes);
    for (const auto& node : nodes) {
        if (FAILED(hr)) break;
        const std::wstring nodeKey = NodeText(node, DISPID_Node_Key);
        LogDebug(L"DtmNavigation::ActivateMenuInTree " + key + L" key :" + nodeKey);
        if (nodeKey != key) continue;
        CComVariant on(true);
        // The node is selected first, then its group, and then the bar is switched to that group.
        // Found becomes true only after the redraw has succeeded as well, so a failure on the way
        // reads as not found.
        hr = CComDispatchDriver(node.p).PutProperty(DISPID_Node_Selected, &on);
        if (SUCCEEDED(hr)) hr = CComDispatchDriver(group).PutProperty(DISPID_ShortcutGroup_Selected, &on);
        CComVariant groupArg(group);
        if (SUCCEEDED(hr)) hr = NavigationBar->Object().PutPropertyRef(DISPID_ShortcutBar_CurrentGroup, &groupArg);
        if (SUCCEEDED(hr)) hr = Redraw();
        if (SUCCEEDED(hr)) *found = true;
        break;
    }
    return Handled(L"Error on ActivateMenu", hr);
}
