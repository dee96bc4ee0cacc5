#include "testsupport/TestNavigationControls.h"

#include "platform/activation/Activation.h"
#include "platform/automation/Bstr.h"
#include "platform/gendtm/ContainerControl.h"
#include "platform/registry/RegKey.h"
#include "platform/xml/XmlDom.h"

#include <algorithm>

namespace wren::test {

namespace {

// In pixels. OnDraw and OnClick both divide the menu by this height, so a click lands on the row
// that was painted there.
constexpr int kMenuRowHeight = 20;

// Creates controls of class T for CoCreateInstance.
template <class T>
class StandInFactory : public CComObjectRootEx<CComSingleThreadModel>, public IClassFactory {
public:
    BEGIN_COM_MAP(StandInFactory)
        COM_INTERFACE_ENTRY(IClassFactory)
    END_COM_MAP()
    STDMETHOD(CreateInstance)(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (ppv == nullptr) return E_POINTER;
        *ppv = nullptr;
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        // A new CComObject starts with a count of zero. The temporary reference keeps it alive
        // through QueryInterface; the Release afterwards leaves the caller as sole owner, or
        // destroys the control if riid was refused.
        auto* control = new CComObject<T>();
        control->AddRef();
        const HRESULT hr = control->QueryInterface(riid, ppv);
        control->Release();
        return hr;
    }
    // Locks are accepted but not counted: the class stays available until its cookie is revoked.
    STDMETHOD(LockServer)(BOOL) override { return S_OK; }
};

template <class T>
void Register(const CLSID& clsid, const wchar_t* progId, std::vector<DWORD>& cookies)
{
    auto* factory = new CComObject<StandInFactory<T>>();
    factory->AddRef();
    DWORD cookie = 0;
    // On success COM holds its own reference to the factory, so the local one can go below. Only
    // successful cookies are kept, since the destructor revokes each one in the list.
    if (SUCCEEDED(
            CoRegisterClassObject(clsid, factory->GetUnknown(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie))) {
        cookies.push_back(cookie);
    }
    factory->Release();
    CRegKey key;
    if (key.Create(HKEY_CLASSES_ROOT, (std::wstring(progId) + L"\\CLSID").c_str()) == ERROR_SUCCESS) {
        // The default value of the CLSID subkey is what resolves a ProgID to its class.
        key.SetStringValue(nullptr, GuidToString(clsid).c_str());
    }
}

// Answers an empty string for a node that is not an element and for a missing attribute, where
// getAttribute returns S_FALSE rather than an error.
std::wstring Attribute(IXMLDOMNode* node, const wchar_t* name)
{
    CComPtr<IXMLDOMElement> element;
    if (FAILED(node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element))) || !element) return {};
    CComVariant value;
    if (element->getAttribute(CComBSTR(name), &value) != S_OK || value.vt != VT_BSTR) return {};
    return BstrToWString(value.bstrVal);
}

// The keys of the "menuItem" elements under node, in document order.
void CollectKeys(IXMLDOMNode* node, std::vector<std::wstring>& keys)
{
    CComPtr<IXMLDOMNode> child;
    node->get_firstChild(&child);
    while (child) {
        CComBSTR name;
        child->get_nodeName(&name);
        if (BstrToWString(name) == L"menuItem") {
            std::wstring key = Attribute(child, L"key");
            // An item without a key is known by its name. With neither it still adds an empty
            // entry, and so takes up a row.
            keys.push_back(key.empty() ? Attribute(child, L"name") : key);
        }
        // Descends into every child, not just menu items, so items nested at any depth are found;
        // a parent comes before its own sub-items.
        CollectKeys(child, keys);
        CComPtr<IXMLDOMNode> next;
        child->get_nextSibling(&next);
        child = next;
    }
}

// Holds plain pointers without references: the constructor adds an entry and the destructor must
// remove it, or Current would return a dead menu.
std::vector<TestNavigationControl*>& LiveMenus()
{
    static std::vector<TestNavigationControl*> live;
    return live;
}

std::vector<TestLaunchButton*>& LiveButtonList()
{
    static std::vector<TestLaunchButton*> live;
    return live;
}

// The caller sets the text colour. The background is transparent so that a highlight already
// painted shows through, and rect is a copy, so the inset stays local.
void DrawText(HDC hdc, RECT rect, const std::wstring& text)
{
    SetBkMode(hdc, TRANSPARENT);
    InflateRect(&rect, -3, 0);
    DrawTextW(hdc, text.c_str(), -1, &rect, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
}

}  // namespace

// ---- Navigation menu

TestNavigationControl::TestNavigationControl()
{
    m_bWindowOnly = true;
    const SIZEL natural{160, 200};
    // The extent is kept in HIMETRIC units, 2540 to the inch: at 96 dpi the 160 pixels become
    // 4233.
    AtlPixelToHiMetric(&natural, &m_sizeExtent);
    LiveMenus().push_back(this);
}

TestNavigationControl::~TestNavigationControl() { std::erase(LiveMenus(), this); }

// The newest live menu, or null if there is none. When the newest is destroyed, the one created
// before it takes its place.
TestNavigationControl* TestNavigationControl::Current() { return LiveMenus().empty() ? nullptr : LiveMenus().back(); }

// Only raises the event: the key is not checked against the loaded ones, and the highlight stays
// put until ActivateMenu is called.
void TestNavigationControl::Pick(const std::wstring& key)
{
    CComVariant argument(key.c_str());
    FireDispatch(DISPID_LoadDialog, {argument});
}

HRESULT TestNavigationControl::OnDraw(ATL_DRAWINFO& di)
{
    const RECT bounds = *di.prcBounds;
    FillRect(di.hdcDraw, &bounds, GetSysColorBrush(COLOR_WINDOW));
    for (std::size_t row = 0; row < m_keys.size(); ++row) {
        RECT rect{bounds.left, bounds.top + static_cast<LONG>(row) * kMenuRowHeight, bounds.right,
                  bounds.top + static_cast<LONG>(row + 1) * kMenuRowHeight};
        const bool active = m_keys[row] == m_active;
        if (active) FillRect(di.hdcDraw, &rect, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(di.hdcDraw, GetSysColor(active ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        DrawText(di.hdcDraw, rect, m_keys[row]);
    }
    // This brush is created here and must be deleted, unlike the system colour brushes above,
    // which belong to the system.
    HBRUSH frame = CreateSolidBrush(RGB(0, 0, 0));
    FrameRect(di.hdcDraw, &bounds, frame);
    DeleteObject(frame);
    return S_OK;
}

LRESULT TestNavigationControl::OnClick(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    // With rows of 20, y = 45 gives row 2, painted from 40 to 59. Clicks below the last row do
    // nothing.
    const int row = GET_Y_LPARAM(lParam) / kMenuRowHeight;
    if (row >= 0 && row < static_cast<int>(m_keys.size())) Pick(m_keys[static_cast<std::size_t>(row)]);
    return 0;
}

STDMETHODIMP TestNavigationControl::get_Name(BSTR* name)
{
    if (name == nullptr) return E_POINTER;
    *name = SysAllocString(m_name.c_str());
    return S_OK;
}

STDMETHODIMP TestNavigationControl::put_Name(BSTR name)
{
    m_name = BstrToWString(name);
    return S_OK;
}

STDMETHODIMP TestNavigationControl::Init(IGenericDtm* genericDtm, IDtmContainerControl* container)
{
    m_recorder.Record(L"IDtmNavigation::Init");
    m_genericDtm = genericDtm;
    m_container = container;
    // A forced failure is reported only after both pointers are stored, unlike in the launch
    // button's Init.
    return m_recorder.ResultFor(L"IDtmNavigation::Init", S_OK);
}

STDMETHODIMP TestNavigationControl::Load(IDispatch* navigationNode)
{
    m_recorder.Record(L"IDtmNavigation::Load");
    // A forced failure or an unsuitable node returns before the keys are cleared, so the previous
    // menu stays. The active key outlives a reload too, and is highlighted again if the new tree
    // contains it.
    const HRESULT hr = m_recorder.ResultFor(L"IDtmNavigation::Load", S_OK);
    if (FAILED(hr)) return hr;
    CComPtr<IXMLDOMNode> node;
    if (navigationNode == nullptr ||
        FAILED(navigationNode->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(&node))) || !node) {
        return E_INVALIDARG;
    }
    m_keys.clear();
    CollectKeys(node, m_keys);
    FireViewChange();
    return S_OK;
}

STDMETHODIMP TestNavigationControl::ActivateMenu(BSTR tabName, VARIANT_BOOL* found)
{
    const std::wstring name = BstrToWString(tabName);
    m_recorder.Record(L"IDtmNavigation::ActivateMenu", {name});
    const bool known = std::find(m_keys.begin(), m_keys.end(), name) != m_keys.end();
    // An unknown name leaves the earlier highlight in place; the caller learns of it through
    // found, which may be null, and not through the HRESULT.
    if (known) m_active = name;
    if (found != nullptr) *found = known ? VARIANT_TRUE : VARIANT_FALSE;
    FireViewChange();
    return S_OK;
}

STDMETHODIMP TestNavigationControl::Uninitialize()
{
    m_recorder.Record(L"IDtmNavigation::Uninitialize");
    // Gives up what Init stored, so that the menu no longer keeps its host alive.
    m_genericDtm.Release();
    m_container.Release();
    return S_OK;
}

// ---- Launch button

TestLaunchButton::TestLaunchButton()
{
    m_bWindowOnly = true;
    const SIZEL natural{238, 35};
    AtlPixelToHiMetric(&natural, &m_sizeExtent);
    LiveButtonList().push_back(this);
}

TestLaunchButton::~TestLaunchButton() { std::erase(LiveButtonList(), this); }

// Returns a copy of the list, so a caller can loop over it while buttons come and go, but the
// pointers do not keep the buttons alive.
std::vector<TestLaunchButton*> TestLaunchButton::LiveButtons() { return LiveButtonList(); }

// One result shared by all buttons, returned by reference so that a test can set a failure before
// the button exists. It stays in force until set back to S_OK.
HRESULT& TestLaunchButton::InitResult()
{
    static HRESULT result = S_OK;
    return result;
}

HRESULT TestLaunchButton::OnDraw(ATL_DRAWINFO& di)
{
    RECT bounds = *di.prcBounds;
    FillRect(di.hdcDraw, &bounds, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(di.hdcDraw, &bounds, EDGE_RAISED, BF_RECT);
    SetTextColor(di.hdcDraw, GetSysColor(COLOR_BTNTEXT));
    DrawText(di.hdcDraw, bounds, m_caption);
    return S_OK;
}

LRESULT TestLaunchButton::OnClick(UINT, WPARAM, LPARAM, BOOL&)
{
    m_recorder.Record(L"Click");
    // Only launch type 1 with a host set opens anything, and the outcome is ignored; the click is
    // recorded in every case.
    if (m_launchType == 1 && m_genericDtm) static_cast<void>(m_genericDtm->OpenDialogActiveXControl(m_functionId));
    return 0;
}

HRESULT TestLaunchButton::Init(IGenericDtm* genericDtm)
{
    m_recorder.Record(L"IDTMControl_Init");
    // Returns before the host is stored, so a failed Init leaves the previous pointer unchanged.
    if (FAILED(InitResult())) return InitResult();
    m_genericDtm = genericDtm;
    return S_OK;
}

HRESULT TestLaunchButton::get_GenericDtm(IGenericDtm** genericDtm)
{
    if (genericDtm == nullptr) return E_POINTER;
    *genericDtm = m_genericDtm;
    // The caller receives its own reference and must release it; with no host set it gets null and
    // S_OK.
    if (*genericDtm != nullptr) (*genericDtm)->AddRef();
    return S_OK;
}

HRESULT TestLaunchButton::put_GenericDtm(IGenericDtm* genericDtm)
{
    m_recorder.Record(L"IDtmControl_GenericDtm");
    m_genericDtm = genericDtm;
    return S_OK;
}

HRESULT TestLaunchButton::get_Caption(BSTR* caption)
{
    if (caption == nullptr) return E_POINTER;
    *caption = SysAllocString(m_caption.c_str());
    return S_OK;
}

HRESULT TestLaunchButton::put_Caption(BSTR caption)
{
    m_caption = BstrToWString(caption);
    m_recorder.Record(L"IDTMControl_Caption", {m_caption});
    FireViewChange();
    return S_OK;
}

HRESULT TestLaunchButton::get_FunctionID(LONG* functionId)
{
    if (functionId == nullptr) return E_POINTER;
    *functionId = m_functionId;
    return S_OK;
}

HRESULT TestLaunchButton::put_FunctionID(LONG functionId)
{
    m_functionId = functionId;
    m_recorder.Record(L"IDTMControl_FunctionID", {std::to_wstring(functionId)});
    return S_OK;
}

HRESULT TestLaunchButton::get_LaunchType(LONG* launchType)
{
    if (launchType == nullptr) return E_POINTER;
    *launchType = m_launchType;
    return S_OK;
}

HRESULT TestLaunchButton::put_LaunchType(LONG launchType)
{
    m_launchType = launchType;
    m_recorder.Record(L"IDtmControl_LaunchType", {std::to_wstring(launchType)});
    return S_OK;
}

// ---- Registration

TestNavigationControlClasses::TestNavigationControlClasses()
{
    Register<TestNavigationControl>(CLSID_TestDtmNavigation, kNavigationProgId, m_cookies);
    Register<TestLaunchButton>(CLSID_TestDtmLaunchButton, kLaunchButtonProgId, m_cookies);
}

TestNavigationControlClasses::~TestNavigationControlClasses()
{
    // Must run in the apartment that registered the classes. Revoking ends creation of new
    // controls, while the ProgID keys remain in the registry.
    for (DWORD cookie : m_cookies) CoRevokeClassObject(cookie);
}

}  // namespace wren::test
