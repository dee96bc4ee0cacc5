/*
 * Runs a control the way a real container does: registered, created by ProgID in an ATL host
 * window and driven through IDispatch by property name. ControlHost owns the control, its windows
 * and two recording partners, the fake business object and the screen container. A test calls Host
 * first, then Init if the control needs the business object, then uses Put, Get and clicks and
 * reads the effect from Launches, ErrorLines or a saved stream. StreamOf and SetOf turn a property
 * set into stream bytes and back, so a test can load a hand-made set or look into a saved one.
 */
#pragma once
// A host for the label and button controls: the registered library, a window to place a control
// in by ProgID (new or from stream bytes), the fake business object, a recording screen container
// and helpers for dispatch, streams and clicks.

#include "controls/labels/ControlFrame.h"
#include "platform/atl/AtlHost.h"
#include "platform/automation/ComBstr.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/com/ComObject.h"
#include "platform/gendtm/ControlInterfaces.h"
#include "platform/loader/Loader.h"
#include "platform/persist/ControlPropertyStream.h"
#include "platform/persist/MemoryStream.h"
#include "platform/tests/PersistTestSupport.h"
#include "platform/tests/TempRegistry.h"
#include "platform/tests/UiTestSupport.h"
#include "platform/tests/XmlText.h"
#include "platform/xml/XmlDom.h"
#include "testsupport/CallRecorder.h"
#include "testsupport/FakeGenericDtm.h"
#include "testsupport/HResultChecks.h"

#include <string>
#include <vector>

namespace wren::test {

// A screen container that records LaunchUI.
class RecordingContainer : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<IDtmContainerControl> {
public:
    BEGIN_COM_MAP(RecordingContainer)
        COM_INTERFACE_ENTRY(IDtmContainerControl)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
    static CComPtr<RecordingContainer> Create()
    {
        // CreateInstance hands out the object with no reference counted yet; the CComPtr returned
        // below takes the first one and so owns it.
        CComObject<RecordingContainer>* made = nullptr;
        EXPECT_OK(CComObject<RecordingContainer>::CreateInstance(&made));
        return CComPtr<RecordingContainer>(made);
    }
    CallRecorder& Recorder() { return m_recorder; }
    // Apart from LaunchUI, the methods only answer with success and a neutral result, such as no
    // invoke id, function id 0 or not busy, and leave no trace in the recorder.
    STDMETHOD(UserValueChanged)(IDtmControl*) override { return S_OK; }
    STDMETHOD(GetInvokeID)(BSTR* invokeId) override
    {
        *invokeId = nullptr;
        return S_OK;
    }
    STDMETHOD(Notify)(int) override { return S_OK; }
    STDMETHOD(NotifyPage)(int, LPWSTR, int) override { return S_OK; }
    STDMETHOD(GetFunctionId)(LONG* functionId) override
    {
        *functionId = 0;
        return S_OK;
    }
    STDMETHOD(RefreshWindow)() override { return S_OK; }
    STDMETHOD(RefreshItems)(SAFEARRAY**) override { return S_OK; }
    STDMETHOD(LaunchUI)(int functionId) override
    {
        m_recorder.Record(L"IDtmContainerControl::LaunchUI", {ArgText(functionId)});
        // S_OK unless a test has set another result in the recorder, which lets it play a failing
        // launch.
        return m_recorder.ResultFor(L"IDtmContainerControl::LaunchUI", S_OK);
    }
    STDMETHOD(IsBusy)(VARIANT_BOOL* busy) override
    {
        *busy = VARIANT_FALSE;
        return S_OK;
    }

private:
    CallRecorder m_recorder;
};

inline CComPtr<IXMLDOMNode> XmlRoot(const wchar_t* xml) { return wren::test::RootNode(xml); }

// Null gives a variant of type VT_DISPATCH holding a null pointer, not an empty variant. The
// variant takes its own reference, so a pdispVal read from a temporary is good only until the end
// of that statement.
inline CComVariant AsObject(IUnknown* object)
{
    CComPtr<IDispatch> dispatch;
    if (object != nullptr) {
        EXPECT_OK(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)));
    }
    return CComVariant(dispatch.p);
}

inline std::vector<BYTE> StreamOf(const ControlPropertySet& set)
{
    CComPtr<IStream> stream;
    EXPECT_OK(CreateStreamOnBytes({}, &stream));
    EXPECT_OK(SaveControlProperties(stream, set));
    std::vector<BYTE> bytes;
    EXPECT_OK(GetStreamBytes(stream, &bytes));
    return bytes;
}

inline ControlPropertySet SetOf(const std::vector<BYTE>& bytes)
{
    CComPtr<IStream> stream;
    EXPECT_OK(CreateStreamOnBytes(bytes, &stream));
    ControlPropertySet set;
    EXPECT_OK(LoadControlProperties(stream, &set));
    return set;
}

class ControlHost : public UiFixture {
protected:
    // The members, registry among them, are constructed before this body runs, so the registration
    // finds the temporary registry in place. A failure here is only recorded, since ASSERT macros
    // can't be used in a constructor; Host would then fail in turn.
    ControlHost() : UiFixture(L"WrenLabelsTest")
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
    ~ControlHost() override
    {
        // The fixture's own references go before the windows, so that destroying the host can let
        // go of the last one. The final pump handles messages the teardown has left behind.
        driver = CComDispatchDriver();
        control.Release();
        if (IsWindow(parent)) DestroyWindow(parent);
        PumpPendingMessages();
    }

    // A control made by ProgID in a host window of size (pixels), new or loaded from bytes.
    void Host(const wchar_t* progId, const std::vector<BYTE>* saved = nullptr, SIZE size = {160, 40})
    {
        // Takes down the control of an earlier call in the same order as the destructor. Interface
        // pointers a test fetched from that control still refer to the old object and must be
        // fetched again.
        driver = CComDispatchDriver();
        control.Release();
        if (host != nullptr) DestroyWindow(host);
        CAxWindow window;
        host = window.Create(parent, RECT{8, 8, 8 + size.cx, 8 + size.cy}, nullptr, WS_CHILD | WS_VISIBLE, 0, 100);
        // Stays null for a new control. With a stream, AtlAxCreateControlEx loads the control from
        // it instead of initializing it as new.
        CComPtr<IStream> stream;
        if (saved != nullptr) {
            EXPECT_OK(CreateStreamOnBytes(*saved, &stream));
        }
        ASSERT_OK(AtlAxCreateControlEx(progId, host, stream, nullptr, &control));
        // Lets the control finish its pending window messages before a test looks at it.
        PumpPendingMessages();
        CComPtr<IDispatch> dispatch;
        ASSERT_OK(control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)));
        driver = CComDispatchDriver(dispatch.p);
    }
    std::vector<BYTE> Save() { return SavedStream(control); }
    // The saved keys other than the extent.
    std::vector<std::wstring> SavedKeys()
    {
        std::vector<std::wstring> keys;
        const ControlPropertySet saved = SetOf(Save());
        for (const auto& property : saved.Properties()) {
            if (property.name != L"_extentx" && property.name != L"_extenty") keys.push_back(property.name);
        }
        return keys;
    }
    CComPtr<IDtmControl> Frame()
    {
        CComPtr<IDtmControl> frame;
        EXPECT_OK(control->QueryInterface(IID_IDtmControl, reinterpret_cast<void**>(&frame)));
        return frame;
    }
    void Init() { ASSERT_OK(Frame()->Init(dtm)); }
    // The value is taken as a copy because the driver wants a pointer to a variant it can use. A
    // failed ASSERT leaves only this helper; the test itself runs on.
    void Put(const wchar_t* name, CComVariant value) { ASSERT_OK(driver.PutPropertyByName(name, &value)); }
    // If the property can't be read, the failure is recorded and the variant comes back empty.
    CComVariant Get(const wchar_t* name)
    {
        CComVariant value;
        EXPECT_OK(driver.GetPropertyByName(name, &value));
        return value;
    }
    // Lines have the form "source: text" and come from the error level only. They add up over the
    // whole test, so a later check sees the earlier errors too.
    std::vector<std::wstring> ErrorLines() const
    {
        std::vector<std::wstring> lines;
        for (const auto& entry : dtm->LogEntries()) {
            if (entry.level == LogLevel::Error) lines.push_back(entry.source + L": " + entry.text);
        }
        return lines;
    }
    // The calls that start functions, on the business object and the container, as "Method(args)".
    std::vector<std::wstring> Launches() const
    {
        std::vector<std::wstring> calls;
        for (const auto& call : dtm->Recorder().Calls()) {
            // Other calls on the business object are passed over, so a test can compare the whole
            // list without naming them.
            if (call.method == L"IGenericDtm::OpenActiveXControl" ||
                call.method == L"IGenericDtm::OpenDialogActiveXControl" ||
                call.method == L"IGenericDtm::DtmFunctionCall") {
                std::wstring text = call.method + L"(";
                // Arguments are joined by a comma without a blank, as in
                // "IGenericDtm::OpenActiveXControl(1400)".
                for (std::size_t i = 0; i < call.args.size(); ++i) text += (i ? L"," : L"") + call.args[i];
                calls.push_back(text + L")");
            }
        }
        // The container's calls come after those of the business object, whatever their order in
        // time. LaunchUI is the one call it records, so its single argument is enough.
        for (const auto& call : container->Recorder().Calls()) {
            calls.push_back(call.method + L"(" + (call.args.empty() ? L"" : call.args[0]) + L")");
        }
        return calls;
    }

    // Must stay ahead of the other members: it is then constructed before them and destroyed after
    // them.
    TempRegistry registry;
    CComPtr<FakeGenericDtm> dtm = FakeGenericDtm::Create();
    CComPtr<RecordingContainer> container = RecordingContainer::Create();
    HWND parent = Make(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 260, 120});
    HWND host = nullptr;
    CComPtr<IUnknown> control;
    CComDispatchDriver driver;
};

}  // namespace wren::test
