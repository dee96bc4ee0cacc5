/*
 * Puts one registered control into a real window so that tests can drive it through its interfaces
 * and its messages. A test calls Make first, which registers the library, creates the windows and
 * fetches the control's interfaces, and then Bind, which connects the fake business object, the
 * container and an item definition. The fake's log and the container's counter are what the tests
 * read back afterwards. TearDown takes the connections down in the opposite direction, the
 * interfaces before the window.
 */
#pragma once
// A data control of the library in a container window, made by its ProgID from the registered
// library, with a fake business object and a container that counts the user changes it hears.

#include "controls/data/tests/DataControlTestSupport.h"
#include "platform/atl/AtlHost.h"
#include "platform/automation/ComVariant.h"
#include "platform/gendtm/ContainerControl.h"
#include "platform/gendtm/ControlInterfaces.h"
#include "platform/loader/Loader.h"
#include "platform/tests/UiTestSupport.h"
#include "platform/windows/MessageWait.h"
#include "platform/windows/WindowImage.h"
#include "testsupport/FakeGenericDtm.h"
#include "testsupport/HResultChecks.h"

#include <string>

namespace wren::test {

// An OLE_COLOR holds red in its lowest byte and green in the next; both full and blue at 0 make
// yellow.
inline constexpr OLE_COLOR kYellow = 0x0000FFFF;

// A wide text for a test's trace (ASCII).
inline std::string Narrow(std::wstring_view text) { return std::string(text.begin(), text.end()); }

// Counts UserValueChanged; every other member answers E_NOTIMPL.
class CountingContainer : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<IDtmContainerControl> {
public:
    BEGIN_COM_MAP(CountingContainer)
        COM_INTERFACE_ENTRY(IDtmContainerControl)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
    STDMETHOD(UserValueChanged)(IDtmControl* control) override
    {
        // Counted before the pointer is checked, so a call with a null control shows up in the
        // count as well.
        ++changes;
        return control != nullptr ? S_OK : E_POINTER;
    }
    STDMETHOD(GetInvokeID)(BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(Notify)(int) override { return E_NOTIMPL; }
    STDMETHOD(NotifyPage)(int, LPWSTR, int) override { return E_NOTIMPL; }
    STDMETHOD(GetFunctionId)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(RefreshWindow)() override { return E_NOTIMPL; }
    STDMETHOD(RefreshItems)(SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHOD(LaunchUI)(int) override { return E_NOTIMPL; }
    STDMETHOD(IsBusy)(VARIANT_BOOL*) override { return E_NOTIMPL; }
    int changes = 0;
};

class ControlHost : public UiFixture {
protected:
    // Makes the control in a host of width x height pixels.
    void Make(const wchar_t* progId, int width = 140, int height = 25)
    {
        // Joining the empty wide literal to the macro's narrow one makes the whole path a wide
        // string.
        HMODULE module = LoadLibrary(L"" WREN_CONTROLS_LIBRARY);
        ASSERT_NE(module, nullptr);
        const auto registerServer = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer"));
        ASSERT_NE(registerServer, nullptr);
        // Must run before the control is created, since AtlAxCreateControlEx finds the class
        // through its registered ProgID.
        ASSERT_OK(registerServer());
        ASSERT_TRUE(AtlAxWinInit());
        // The parent is 8 pixels larger than the host at (4, 4), which leaves a margin of 4 on
        // each side: 148 x 33 around a control of 140 x 25.
        parent = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 40, 40, width + 8, height + 8, nullptr,
                                 nullptr, nullptr, nullptr);
        CAxWindow window;
        host = window.Create(parent, RECT{4, 4, 4 + width, 4 + height}, nullptr, WS_CHILD | WS_VISIBLE, 0, 100);
        ASSERT_OK(AtlAxCreateControlEx(progId, host, nullptr, nullptr, &unknown));
        ASSERT_OK(unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)));
        ASSERT_OK(unknown->QueryInterface(IID_IDtmControl, reinterpret_cast<void**>(&dtmControl)));
        ASSERT_OK(unknown->QueryInterface(IID_IDTMDataControl, reinterpret_cast<void**>(&dataControl)));
        PumpPendingMessages();
    }
    // Init with the fake business object, the counting container and a data item definition.
    void Bind(const wchar_t* dataItemXml)
    {
        // Init comes first, and it empties the edit format; a test that needs a format puts it
        // after Bind.
        ASSERT_OK(dtmControl->Init(dtm));
        ASSERT_OK(dtmControl->put_DtmContainer(container));
        if (dataItemXml != nullptr) {
            ASSERT_OK(dataControl->putref_DataItemDef(Node(dataItemXml)));
        }
    }
    void TearDown() override
    {
        // The control's references go while its window still exists; destroying the parent then
        // takes the host, its child, along.
        dataControl.Release();
        dtmControl.Release();
        dispatch.Release();
        unknown.Release();
        if (parent != nullptr) DestroyWindow(parent);
        parent = nullptr;
        PumpPendingMessages();
        UiFixture::TearDown();
    }

    // Gives the result back unchecked, so that a test can also expect a refusal; Get, in contrast,
    // expects success itself.
    HRESULT Put(const wchar_t* name, const CComVariant& value)
    {
        CComDispatchDriver driver(dispatch);
        return driver.PutPropertyByName(name, &value);
    }
    CComVariant Get(const wchar_t* name)
    {
        CComDispatchDriver driver(dispatch);
        CComVariant value;
        EXPECT_OK(driver.GetPropertyByName(name, &value));
        return value;
    }
    std::wstring Text(const CComVariant& value)
    {
        CComVariant text;
        // A value that has no text, such as Null, gets a mark of its own, so it cannot pass for an
        // empty text.
        if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return L"<no text>";
        return std::wstring(text.bstrVal, SysStringLen(text.bstrVal));
    }
    bool Hot() { return IsHot(dataControl); }
    static CComPtr<IDispatch> Node(const wchar_t* xml)
    {
        CComPtr<IXMLDOMDocument2> document;
        EXPECT_OK(CreateXmlDocument(&document));
        VARIANT_BOOL loaded = VARIANT_FALSE;
        EXPECT_OK(document->loadXML(CComBSTR(xml), &loaded));
        CComPtr<IXMLDOMElement> element;
        EXPECT_OK(document->get_documentElement(&element));
        CComPtr<IDispatch> node;
        // Text that does not parse leaves no root element, and the returned pointer is then null.
        if (element) element->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&node));
        return node;
    }
    std::size_t ErrorLines() const { return dtm->LogCount(LogLevel::Error); }
    std::wstring LastErrorLine() const
    {
        const auto entries = dtm->LogEntries();
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            if (it->level == LogLevel::Error) return it->text;
        }
        return L"";
    }

    HWND parent = nullptr;
    HWND host = nullptr;
    CComPtr<IUnknown> unknown;
    CComPtr<IDispatch> dispatch;
    CComPtr<IDtmControl> dtmControl;
    CComPtr<IDTMDataControl> dataControl;
    // Made together with the fixture, so a test can set answers on the fake before Make or Bind
    // runs.
    CComPtr<FakeGenericDtm> dtm = FakeGenericDtm::Create();
    CComPtr<CComObject<CountingContainer>> container = MakeComObject<CountingContainer>();
};

}  // namespace wren::test
