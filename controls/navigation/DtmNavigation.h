#pragma once
// DtmNavigation: the navigation pane of the navigation container. Load builds, from the navigation
// section, one shortcut-bar group per "menuGroup" element and in each group a tree of its entries
// (elements with "label" and "name", left out with their subtree when their "includeIf" evaluates
// False; "menuItem" elements carry the "action" that makes them actionable). Clicking an
// actionable entry, or a group header (its first actionable entry), raises LoadDialog(key);
// ActivateMenu marks the entry of a key without raising it. Every step logs its failure in the
// controls' form ("Error on ..." number " ,Description = " description) and goes on.
//
// User-interface thread only.

#include "controls/Logger.h"
#include "platform/gendtm/ContainerControl.h"
#include "platform/gendtm/ControlInterfaces.h"
#include "platform/gendtm/GenericDtm.h"
#include "platform/usercontrol/UserControl.h"
#include "platform/xml/XmlDom.h"

#include <string>
#include <vector>

DECLARE_CLSID(DtmNavigation, "AFBDBCC1-1C51-4D59-BD25-B59D895A83D3");
DECLARE_IID(_DtmNavigation, "852A3D48-0841-435B-8224-B6341ABDD11E");
inline constexpr IID DIID___DtmNavigation = GuidFromLiteral("04A0C86D-91A1-4DB5-9B78-1DDC60F02C9B");

inline constexpr DISPID DISPID_DtmNavigation_Name = 0x68030000;
inline constexpr DISPID DISPID_DtmNavigation_Load = 0x60030001;
inline constexpr DISPID DISPID_DtmNavigation_ActivateMenu = 0x60030002;
inline constexpr DISPID DISPID_DtmNavigation_BuildMenu = 0x60030003;
inline constexpr DISPID DISPID_DtmNavigation_NavigationSelected = 0x60030004;
// The event of __DtmNavigation: LoadDialog(key).
inline constexpr DISPID DISPID_DtmNavigation_LoadDialog = 1;

struct _DtmNavigation : IDispatch {
    STDMETHOD(get_IDtmNavigation_Name)(BSTR* name) PURE;
    STDMETHOD(put_IDtmNavigation_Name)(BSTR name) PURE;
    STDMETHOD(IDtmNavigation_Load)(IDispatch* navigationNode) PURE;
    STDMETHOD(IDtmNavigation_ActivateMenu)(BSTR tabName, VARIANT_BOOL* found) PURE;
    STDMETHOD(BuildMenu)(IDispatch* menuGroupNode, SHORT position) PURE;
    STDMETHOD(NavigationSelected)(BSTR key) PURE;

protected:
    ~_DtmNavigation() = default;
};

class DtmNavigation
    : public wren::UserControl<DtmNavigation, &CLSID_DtmNavigation, _DtmNavigation, &DIID___DtmNavigation>,
      public IDispatchImpl<IDtmNavigation> {
public:
    DtmNavigation() : UserControl(L"DtmNavigation") {}

    BEGIN_COM_MAP(DtmNavigation)
        COM_INTERFACE_ENTRY(_DtmNavigation)
        COM_INTERFACE_ENTRY2(IDispatch, _DtmNavigation)
        COM_INTERFACE_ENTRY(IDtmNavigation)
        USER_CONTROL_COM_ENTRIES()
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(DtmNavigation)
        DISP_PROPERTY(L"IDtmNavigation_Name", DISPID_DtmNavigation_Name, &DtmNavigation::get_IDtmNavigation_Name,
                      &DtmNavigation::put_IDtmNavigation_Name, VT_BSTR)
        DISP_METHOD(L"IDtmNavigation_Load", DISPID_DtmNavigation_Load, &DtmNavigation::IDtmNavigation_Load, VT_EMPTY,
                    VT_DISPATCH)
        DISP_METHOD(L"IDtmNavigation_ActivateMenu", DISPID_DtmNavigation_ActivateMenu,
                    &DtmNavigation::IDtmNavigation_ActivateMenu, VT_BOOL, VT_BSTR)
        DISP_METHOD(L"BuildMenu", DISPID_DtmNavigation_BuildMenu, &DtmNavigation::BuildMenu, VT_EMPTY, VT_DISPATCH,
                    VT_I2)
        DISP_METHOD(L"NavigationSelected", DISPID_DtmNavigation_NavigationSelected, &DtmNavigation::NavigationSelected,
                    VT_EMPTY, VT_BSTR)
    END_DISPATCH_MAP()

    BEGIN_MSG_MAP(DtmNavigation)
        CHAIN_MSG_MAP(UserControlMap)
    END_MSG_MAP()

    HRESULT CreateConstituents() override;
    HRESULT UserControl_ReadProperties(wren::PropertyBag& PropBag) override;
    HRESULT UserControl_WriteProperties(wren::PropertyBag& PropBag) override;
    void UserControl_Resize() override;
    void UserControl_Terminate() override;

    // _DtmNavigation
    STDMETHOD(get_IDtmNavigation_Name)(BSTR* name) override { return get_Name(name); }
    STDMETHOD(put_IDtmNavigation_Name)(BSTR name) override { return put_Name(name); }
    STDMETHOD(IDtmNavigation_Load)(IDispatch* navigationNode) override { return Load(navigationNode); }
    STDMETHOD(IDtmNavigation_ActivateMenu)(BSTR tabName, VARIANT_BOOL* found) override
    {
        return ActivateMenu(tabName, found);
    }
    STDMETHOD(BuildMenu)(IDispatch* menuGroupNode, SHORT position) override;
    STDMETHOD(NavigationSelected)(BSTR key) override;
    // IDtmNavigation
    STDMETHOD(get_Name)(BSTR* name) override;
    STDMETHOD(put_Name)(BSTR) override { return S_OK; }
    STDMETHOD(Init)(IGenericDtm* genericDtm, IDtmContainerControl* container) override;
    STDMETHOD(Load)(IDispatch* navigationNode) override;
    STDMETHOD(ActivateMenu)(BSTR tabName, VARIANT_BOOL* found) override;
    STDMETHOD(Uninitialize)() override;

    // The bar and the tree view elements (index p for group p), for tests.
    wren::ActiveXConstituent* BarForTesting() const { return NavigationBar; }
    wren::ActiveXConstituent* TreeForTesting(int position) const;

private:
    // The steps, each logging its own failure.
    void BuildMenuTree();
    [[nodiscard]] HRESULT BuildMenuSteps(IXMLDOMNode* group, SHORT position);
    void CreateTree(CComDispatchDriver tree, IXMLDOMNode* group, const std::wstring& name, const std::wstring& label);
    void CreateMenu(CComDispatchDriver tree, IXMLDOMNode* element, IDispatch* parent);
    [[nodiscard]] HRESULT CreateMenuSteps(CComDispatchDriver tree, IXMLDOMNode* element, IDispatch* parent);
    [[nodiscard]] HRESULT GetLocalized(const std::wstring& text, std::wstring* localized);
    void NodeClicked(IDispatch* node);
    void BarClicked(IDispatch* group);
    [[nodiscard]] HRESULT ActivateFirst(IDispatch* tree);
    [[nodiscard]] HRESULT ActivateMenuInTree(IDispatch* tree, const std::wstring& key, IDispatch* group, bool* found);
    [[nodiscard]] HRESULT Redraw();
    // Logs message in the handlers' form; without a logger the failure stays the caller's.
    HRESULT Handled(const wchar_t* message, HRESULT hr);
    void LogError(const std::wstring& text);
    void LogDebug(const std::wstring& text);

    wren::ActiveXConstituent* NavigationBar = nullptr;
    std::vector<wren::ActiveXConstituent*> TreeViews;  // element 0 from design, unused
    CComPtr<IGenericDtm> m_dtm;
    CComPtr<IDtmContainerControl> m_container;
    CComPtr<IXMLDOMNode> m_navigationNode;
    CComPtr<_Logger> m_logger;
    SHORT m_align = 0;
};
