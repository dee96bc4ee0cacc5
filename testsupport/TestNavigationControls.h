#pragma once
// Test stand-ins for two controls of the control library, registered under the library's ProgIDs
// in the test registry only (TestNavigationControlClasses), so that code that creates them by
// ProgID or CLSID runs against them until the real controls are built:
//
// - "DTMControlsWrenR1.DtmNavigation" (the library's CLSID): the navigation menu. IDtmNavigation
//   (Init, Load, ActivateMenu, Uninitialize are recorded); Load takes the "menuItem" elements of
//   the navigation section (their "key", else their "name"); ActivateMenu marks an entry. It
//   draws its entries one per 20-pixel row, the marked one highlighted; a click on a row, or
//   Pick(key), raises LoadDialog (dispatch id 1 of its default source interface) with the key.
// - "DTMControlsWrenR1.DTMLaunchButton": the launch button, a dispatch-only control whose members
//   are IDTMControl_Init, IDtmControl_GenericDtm, IDTMControl_Caption, IDTMControl_FunctionID and
//   IDtmControl_LaunchType. It draws its caption; a click with launch type 1 calls
//   IGenericDtm::OpenDialogActiveXControl with the function id.
//
// User-interface thread only.

#include "platform/atl/AtlConnection.h"
#include "platform/atl/AtlCtl.h"
#include "platform/automation/ComBstr.h"
#include "platform/automation/DispatchMap.h"
#include "platform/gendtm/ControlInterfaces.h"
#include "platform/gendtm/GenericDtm.h"
#include "testsupport/CallRecorder.h"

#include <string>
#include <vector>

namespace wren::test {

DECLARE_CLSID(TestDtmNavigation, "AFBDBCC1-1C51-4D59-BD25-B59D895A83D3");
DECLARE_CLSID(TestDtmLaunchButton, "5C1E7A90-2B44-4D8E-9F31-6A0D2C7B8E52");
inline constexpr IID DIID_TestDtmNavigationEvents = GuidFromLiteral("5C1E7A90-2B44-4D8E-9F31-6A0D2C7B8E53");
inline constexpr wchar_t kNavigationProgId[] = L"DTMControlsWrenR1.DtmNavigation";
inline constexpr wchar_t kLaunchButtonProgId[] = L"DTMControlsWrenR1.DTMLaunchButton";
inline constexpr DISPID DISPID_LoadDialog = 1;

struct _TestDTMLaunchButton : IDispatch {
protected:
    ~_TestDTMLaunchButton() = default;
};
DECLARE_IID(_TestDTMLaunchButton, "5C1E7A90-2B44-4D8E-9F31-6A0D2C7B8E54");

class TestNavigationControl : public CComObjectRootEx<CComSingleThreadModel>,
                              public CComControl<TestNavigationControl>,
                              public IDispatchImpl<IDtmNavigation>,
                              public IOleObjectImpl<TestNavigationControl>,
                              public IOleInPlaceObjectWindowlessImpl<TestNavigationControl>,
                              public IOleInPlaceActiveObjectImpl<TestNavigationControl>,
                              public IOleControlImpl<TestNavigationControl>,
                              public IViewObjectExImpl<TestNavigationControl>,
                              public IConnectionPointContainerImpl<TestNavigationControl>,
                              public IConnectionPointImpl<TestNavigationControl, &DIID_TestDtmNavigationEvents>,
                              public IProvideClassInfo2Impl<&CLSID_TestDtmNavigation, &DIID_TestDtmNavigationEvents> {
public:
    DECLARE_OLEMISC_STATUS(OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
                           OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST)
    BEGIN_COM_MAP(TestNavigationControl)
        COM_INTERFACE_ENTRY(IDtmNavigation)
        COM_INTERFACE_ENTRY2(IDispatch, IDtmNavigation)
        COM_INTERFACE_ENTRY(IOleObject)
        COM_INTERFACE_ENTRY(IOleInPlaceObjectWindowless)
        COM_INTERFACE_ENTRY(IOleInPlaceObject)
        COM_INTERFACE_ENTRY(IOleInPlaceActiveObject)
        COM_INTERFACE_ENTRY(IOleControl)
        COM_INTERFACE_ENTRY(IViewObjectEx)
        COM_INTERFACE_ENTRY(IViewObject2)
        COM_INTERFACE_ENTRY(IViewObject)
        COM_INTERFACE_ENTRY(IConnectionPointContainer)
        COM_INTERFACE_ENTRY(IProvideClassInfo2)
        COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()
    BEGIN_CONNECTION_POINT_MAP(TestNavigationControl)
        CONNECTION_POINT_ENTRY(DIID_TestDtmNavigationEvents)
    END_CONNECTION_POINT_MAP()
    BEGIN_MSG_MAP(TestNavigationControl)
        MESSAGE_HANDLER(WM_LBUTTONUP, OnClick)
        CHAIN_MSG_MAP(CComControl<TestNavigationControl>)
    END_MSG_MAP()

    TestNavigationControl();
    ~TestNavigationControl() override;
    static const CLSID& GetObjectCLSID() { return CLSID_TestDtmNavigation; }
    // The live menu of the process (the last one made), or null.
    static TestNavigationControl* Current();

    CallRecorder& Recorder() { return m_recorder; }
    const std::vector<std::wstring>& Keys() const { return m_keys; }
    const std::wstring& Active() const { return m_active; }
    // A user's pick of the entry of key: LoadDialog(key).
    void Pick(const std::wstring& key);

    HRESULT OnDraw(ATL_DRAWINFO& di);
    LRESULT OnClick(UINT, WPARAM, LPARAM lParam, BOOL&);

    STDMETHOD(get_Name)(BSTR* name) override;
    STDMETHOD(put_Name)(BSTR name) override;
    STDMETHOD(Init)(IGenericDtm* genericDtm, IDtmContainerControl* container) override;
    STDMETHOD(Load)(IDispatch* navigationNode) override;
    STDMETHOD(ActivateMenu)(BSTR tabName, VARIANT_BOOL* found) override;
    STDMETHOD(Uninitialize)() override;

private:
    CallRecorder m_recorder;
    std::wstring m_name;
    std::vector<std::wstring> m_keys;
    std::wstring m_active;
    CComPtr<IGenericDtm> m_genericDtm;
    CComPtr<IDtmContainerControl> m_container;
};

class TestLaunchButton : public CComObjectRootEx<CComSingleThreadModel>,
                         public CComControl<TestLaunchButton>,
                         public IDispatchImpl<_TestDTMLaunchButton>,
                         public IOleObjectImpl<TestLaunchButton>,
                         public IOleInPlaceObjectWindowlessImpl<TestLaunchButton>,
                         public IOleInPlaceActiveObjectImpl<TestLaunchButton>,
                         public IOleControlImpl<TestLaunchButton>,
                         public IViewObjectExImpl<TestLaunchButton> {
public:
    DECLARE_OLEMISC_STATUS(OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
                           OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST)
    BEGIN_COM_MAP(TestLaunchButton)
        COM_INTERFACE_ENTRY(_TestDTMLaunchButton)
        COM_INTERFACE_ENTRY2(IDispatch, _TestDTMLaunchButton)
        COM_INTERFACE_ENTRY(IOleObject)
        COM_INTERFACE_ENTRY(IOleInPlaceObjectWindowless)
        COM_INTERFACE_ENTRY(IOleInPlaceObject)
        COM_INTERFACE_ENTRY(IOleInPlaceActiveObject)
        COM_INTERFACE_ENTRY(IOleControl)
        COM_INTERFACE_ENTRY(IViewObjectEx)
        COM_INTERFACE_ENTRY(IViewObject2)
        COM_INTERFACE_ENTRY(IViewObject)
    END_COM_MAP()
    BEGIN_DISPATCH_MAP(TestLaunchButton)
        DISP_METHOD(L"IDTMControl_Init", 1, &TestLaunchButton::Init, VT_EMPTY, VT_DISPATCH)
        DISP_PROPERTY(L"IDtmControl_GenericDtm", 2, &TestLaunchButton::get_GenericDtm,
                      &TestLaunchButton::put_GenericDtm, VT_DISPATCH)
        DISP_PROPERTY(L"IDTMControl_Caption", 3, &TestLaunchButton::get_Caption, &TestLaunchButton::put_Caption,
                      VT_BSTR)
        DISP_PROPERTY(L"IDTMControl_FunctionID", 4, &TestLaunchButton::get_FunctionID,
                      &TestLaunchButton::put_FunctionID, VT_I4)
        DISP_PROPERTY(L"IDtmControl_LaunchType", 5, &TestLaunchButton::get_LaunchType,
                      &TestLaunchButton::put_LaunchType, VT_I4)
    END_DISPATCH_MAP()
    BEGIN_MSG_MAP(TestLaunchButton)
        MESSAGE_HANDLER(WM_LBUTTONUP, OnClick)
        CHAIN_MSG_MAP(CComControl<TestLaunchButton>)
    END_MSG_MAP()

    TestLaunchButton();
    ~TestLaunchButton() override;
    static const CLSID& GetObjectCLSID() { return CLSID_TestDtmLaunchButton; }
    // The live buttons of the process, in creation order.
    static std::vector<TestLaunchButton*> LiveButtons();

    CallRecorder& Recorder() { return m_recorder; }
    const std::wstring& Caption() const { return m_caption; }
    LONG FunctionId() const { return m_functionId; }
    LONG LaunchType() const { return m_launchType; }
    IGenericDtm* GenericDtm() const { return m_genericDtm; }
    // Init fails with this when set.
    static HRESULT& InitResult();

    HRESULT OnDraw(ATL_DRAWINFO& di);
    LRESULT OnClick(UINT, WPARAM, LPARAM, BOOL&);

    HRESULT Init(IGenericDtm* genericDtm);
    HRESULT get_GenericDtm(IGenericDtm** genericDtm);
    HRESULT put_GenericDtm(IGenericDtm* genericDtm);
    HRESULT get_Caption(BSTR* caption);
    HRESULT put_Caption(BSTR caption);
    HRESULT get_FunctionID(LONG* functionId);
    HRESULT put_FunctionID(LONG functionId);
    HRESULT get_LaunchType(LONG* launchType);
    HRESULT put_LaunchType(LONG launchType);

private:
    CallRecorder m_recorder;
    CComPtr<IGenericDtm> m_genericDtm;
    std::wstring m_caption;
    LONG m_functionId = 0;
    LONG m_launchType = 0;
};

// Registers both classes in the process and their ProgIDs in the (test) registry.
class TestNavigationControlClasses {
public:
    TestNavigationControlClasses();
    ~TestNavigationControlClasses();
    TestNavigationControlClasses(const TestNavigationControlClasses&) = delete;
    TestNavigationControlClasses& operator=(const TestNavigationControlClasses&) = delete;

private:
    std::vector<DWORD> m_cookies;
};

}  // namespace wren::test
