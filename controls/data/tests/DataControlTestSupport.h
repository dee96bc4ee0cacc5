#pragma once
// What the tests of data controls share: the control library registered in a registry of the test's
// own (its status indicator is made by ProgID), definitions as XML nodes, a container that records
// the controls' user changes, and a host window for a control.

#include "platform/activation/Activation.h"
#include "platform/atl/AtlHost.h"
#include "platform/automation/ComBstr.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/com/ComObject.h"
#include "platform/gendtm/ContainerControl.h"
#include "platform/gendtm/ControlInterfaces.h"
#include "platform/loader/Loader.h"
#include "platform/ole/ConnectionPoints.h"
#include "platform/tests/TempRegistry.h"
#include "platform/tests/UiTestSupport.h"
#include "platform/tests/XmlText.h"
#include "platform/xml/XmlDom.h"
#include "testsupport/FakeGenericDtm.h"
#include "testsupport/HResultChecks.h"
#include "testsupport/VariantReference.h"

#include <functional>
#include <string>
#include <vector>

namespace wren::test {

// The element of an XML text, as the host hands definitions over (IDispatch of the node).
inline CComVariant Definition(const wchar_t* xml)
{
    CComPtr<IDispatch> dispatch;
    if (const CComPtr<IXMLDOMNode> node = RootNode(xml)) {
        EXPECT_OK(node->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)));
    }
    return CComVariant(dispatch.p);
}

inline CComPtr<IXMLDOMNode> DefinitionElement(const wchar_t* xml) { return RootNode(xml); }

// A data control's Hot and Value, and a value from the device, as the tests read and give them.
inline bool IsHot(IDTMDataControl* data)
{
    VARIANT_BOOL hot = VARIANT_FALSE;
    EXPECT_OK(data->get_Hot(&hot));
    return hot != VARIANT_FALSE;
}

inline CComVariant ValueOf(IDTMDataControl* data)
{
    CComVariant value;
    EXPECT_OK(data->get_Value(&value));
    return value;
}

// Value put as a reference to the caller's variable, which changes afterwards: Value and
// PreviousValue as they read then.
struct ReadAfterReference {
    CComVariant value;
    CComVariant previous;
};
inline ReadAfterReference PutValueByReference(IDTMDataControl* data, LONG given, LONG later)
{
    LONG variable = given;
    EXPECT_OK(data->put_Value(ReferenceTo(&variable)));
    variable = later;
    ReadAfterReference read;
    EXPECT_OK(data->get_Value(&read.value));
    EXPECT_OK(data->get_PreviousValue(&read.previous));
    return read;
}

inline void GiveDeviceValue(IDTMDataControl* data, const CComVariant& value)
{
    CComVariant copy(value);
    EXPECT_OK(data->SetDeviceValue(&copy));
}

// A screen container that records which controls reported a user change, with their Hot state at
// that moment; onChange runs inside the call.
class RecordingContainer : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<IDtmContainerControl> {
public:
    BEGIN_COM_MAP(RecordingContainer)
        COM_INTERFACE_ENTRY(IDtmContainerControl)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    static CComPtr<RecordingContainer> Create()
    {
        CComObject<RecordingContainer>* object = nullptr;
        EXPECT_OK(CComObject<RecordingContainer>::CreateInstance(&object));
        return CComPtr<RecordingContainer>(object);
    }

    STDMETHOD(UserValueChanged)(IDtmControl* control) override
    {
        VARIANT_BOOL hot = VARIANT_FALSE;
        CComPtr<IDTMDataControl> data;
        if (control != nullptr &&
            SUCCEEDED(control->QueryInterface(IID_IDTMDataControl, reinterpret_cast<void**>(&data)))) {
            data->get_Hot(&hot);
        }
        changes.push_back(hot != VARIANT_FALSE);
        callers.emplace_back(control);
        if (onChange) onChange();
        return S_OK;
    }
    STDMETHOD(GetInvokeID)(BSTR* invokeId) override
    {
        *invokeId = nullptr;
        return S_OK;
    }
    STDMETHOD(Notify)(int) override { return S_OK; }
    STDMETHOD(NotifyPage)(int, LPWSTR, int) override { return S_OK; }
    STDMETHOD(GetFunctionId)(LONG* id) override
    {
        *id = 0;
        return S_OK;
    }
    STDMETHOD(RefreshWindow)() override { return S_OK; }
    STDMETHOD(RefreshItems)(SAFEARRAY**) override { return S_OK; }
    STDMETHOD(LaunchUI)(int) override { return S_OK; }
    STDMETHOD(IsBusy)(VARIANT_BOOL* busy) override
    {
        *busy = VARIANT_FALSE;
        return S_OK;
    }

    // Hot as each call saw it, in order.
    std::vector<bool> changes;
    std::vector<CComPtr<IDtmControl>> callers;
    std::function<void()> onChange;
};

// The property changes a container hears of (by DISPID), from the control it is advised to.
class PropertySink : public CComObjectRootEx<CComSingleThreadModel>, public IPropertyNotifySink {
public:
    BEGIN_COM_MAP(PropertySink)
        COM_INTERFACE_ENTRY(IPropertyNotifySink)
    END_COM_MAP()

    static CComPtr<PropertySink> AdviseTo(IUnknown* control)
    {
        CComObject<PropertySink>* object = nullptr;
        EXPECT_OK(CComObject<PropertySink>::CreateInstance(&object));
        CComPtr<PropertySink> sink(object);
        CComPtr<IConnectionPointContainer> points;
        EXPECT_OK(control->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points)));
        CComPtr<IConnectionPoint> point;
        if (points) {
            EXPECT_OK(points->FindConnectionPoint(IID_IPropertyNotifySink, &point));
        }
        DWORD cookie = 0;
        if (!point || FAILED(point->Advise(static_cast<IPropertyNotifySink*>(sink.p), &cookie))) return nullptr;
        return sink;
    }
    STDMETHOD(OnChanged)(DISPID dispid) override
    {
        changed.push_back(dispid);
        return S_OK;
    }
    STDMETHOD(OnRequestEdit)(DISPID) override { return S_OK; }
    std::vector<DISPID> changed;
};

// Registers the control library (its classes by ProgID) in the test's own registry.
class ControlLibraryFixture : public UiFixture {
protected:
    explicit ControlLibraryFixture(const wchar_t* windowClass) : UiFixture(windowClass)
    {
        EXPECT_TRUE(AtlAxWinInit());
        HMODULE module = LoadLibrary(L"" WREN_CONTROLS_LIBRARY);
        EXPECT_NE(module, nullptr);
        const auto registerServer = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer"));
        EXPECT_NE(registerServer, nullptr);
        if (registerServer != nullptr) {
            EXPECT_OK(registerServer());
        }
    }

    // A host window for one control inside parent (pixels).
    HWND HostWindow(RECT place)
    {
        CAxWindow window;
        return window.Create(parent, place, nullptr, WS_CHILD | WS_VISIBLE, 0, 100);
    }

    // The status indicator's mode and text of a control's DTMStatusControl1 (found below window).
    static LONG IndicatorMode(IUnknown* indicator)
    {
        CComDispatchDriver driver(indicator);
        CComVariant mode;
        EXPECT_OK(driver.GetPropertyByName(L"IDTMStatusControl_Mode", &mode));
        return mode.vt == VT_I4 ? mode.lVal : -1;
    }

    TempRegistry registry;
    CComPtr<FakeGenericDtm> dtm = FakeGenericDtm::Create();
    CComPtr<RecordingContainer> container = RecordingContainer::Create();
    HWND parent = Make(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 320, 200});
};

}  // namespace wren::test
