#pragma once
// Controls of the library bound to the simulated Wren as a screen binds them. A control is made by
// its ProgID from the stream a dialog stores for it, in a host window; it is bound in the order of
// the screen pages (Init, the screen container, data mode and name, "Insecure Value", the
// dataItem element of its item, then the enumeration of the item); its values are read from the
// simulator through the DTM's HART data source over a channel that the simulator answers, shown
// as the page shows them (SetDeviceValue, then SetMode unless the control is hot), and the
// control's changed (hot) value is written back through the same source before Hot is cleared.
//
//   BoundControlTest fixture:
//     BoundControl& box = Place(L"DTMControlsWrenR1.DTMDataComboBox", stream, RECT{...});
//     Bind(box);
//     Refresh(box);                 // the device's value into the control
//     ... user input as messages ...
//     EXPECT_TRUE(WriteHot(box));   // the hot value to the device, Hot False
//     wren.Device().Get(L"sensor1_digital_units");
//
// The configuration is the device's own "DtmConfiguration.xml" with the test's enumerations
// added to its enumeration section. User-interface thread only.

#include "controls/tests/ControlHost.h"
#include "devsim/WrenSimulator.h"
#include "platform/automation/ComBstr.h"
#include "platform/automation/ComVariant.h"
#include "platform/com/ComObject.h"
#include "platform/gendtm/ContainerControl.h"
#include "platform/gendtm/ControlInterfaces.h"
#include "platform/tests/TempRegistry.h"
#include "platform/tests/UiTestSupport.h"
#include "platform/xml/XmlDom.h"
#include "testsupport/CallRecorder.h"
#include "testsupport/FakeGenericDtm.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wren::test {

// The simulated Wren behind the DTM's HART data source: the device answers a scripted channel
// that is connected to it, the HART transaction manager runs each transaction on the calling
// thread, and the data source reads and writes items by the device's "HartConfiguration.xml".
// dtm plays the business object: it makes the HART documents and serves the configuration.
class SimulatedWren {
public:
    struct Reading {
        std::wstring name;
        std::uint32_t status = 0;  // the DTM's status code; bit 31 set for a failure
        CComVariant value;
        bool ok() const { return (status & 0x80000000u) == 0; }
    };

    explicit SimulatedWren(FakeGenericDtm* dtm);
    ~SimulatedWren();
    SimulatedWren(const SimulatedWren&) = delete;
    SimulatedWren& operator=(const SimulatedWren&) = delete;

    // The device itself, to script its state.
    DevSim::WrenSimulator& Device();
    // The items in one read request of the data source, a reading per item in their order.
    std::vector<Reading> Read(const std::vector<std::wstring>& names);
    // One item written through the data source; its result status.
    std::uint32_t Write(const std::wstring& name, const VARIANT& value);

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

// The screen container as the controls see it: records UserValueChanged (with the control's Hot
// at that moment) and LaunchUI.
class RecordingScreenContainer : public CComObjectRootEx<CComSingleThreadModel>,
                                 public IDispatchImpl<IDtmContainerControl> {
public:
    BEGIN_COM_MAP(RecordingScreenContainer)
        COM_INTERFACE_ENTRY(IDtmContainerControl)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    static CComPtr<RecordingScreenContainer> Create();

    // "IDtmContainerControl::UserValueChanged" with the control's name and "hot" or "cold";
    // "IDtmContainerControl::LaunchUI" with the function id.
    CallRecorder& Recorder() { return m_recorder; }

    STDMETHOD(UserValueChanged)(IDtmControl* control) override;
    STDMETHOD(GetInvokeID)(BSTR* invokeId) override;
    STDMETHOD(Notify)(int) override { return S_OK; }
    STDMETHOD(NotifyPage)(int, LPWSTR, int) override { return S_OK; }
    STDMETHOD(GetFunctionId)(LONG* functionId) override;
    STDMETHOD(RefreshWindow)() override { return S_OK; }
    STDMETHOD(RefreshItems)(SAFEARRAY**) override { return S_OK; }
    STDMETHOD(LaunchUI)(int functionId) override;
    STDMETHOD(IsBusy)(VARIANT_BOOL* busy) override;

private:
    CallRecorder m_recorder;
};

// A file of the device's data folder (name relative to it), as bytes.
std::string BoundDataFile(const char* name);
// The device's English texts, as the business object translates labels.
void LoadDeviceTranslations(FakeGenericDtm& dtm);
// The device's configuration with the test's enumerations (whole "enumeration" elements) added.
CComPtr<IXMLDOMDocument2> DeviceConfiguration(const std::wstring& extraEnumerations = {});
// The configuration's text as DeviceConfiguration reads it.
std::wstring DeviceConfigurationText(const std::wstring& extraEnumerations = {});

// A control of the library placed on the test's window and the interfaces a screen uses.
struct BoundControl {
    HWND host = nullptr;
    CComPtr<IUnknown> unknown;
    CComPtr<IDtmControl> control;
    CComPtr<IDTMDataControl> data;  // null for controls that show no data
    std::wstring item;              // the name it was bound under
};

class BoundControlTest : public UiFixture {
protected:
    explicit BoundControlTest(const wchar_t* windowClass, const std::wstring& extraEnumerations = {});
    ~BoundControlTest() override;

    // The control of progId made from its stored stream (none: new) in a host window at place.
    BoundControl& Place(const wchar_t* progId, const std::vector<BYTE>* stream, RECT place);
    // The screen's binding: Init, container, data mode and name, the data controls' first status,
    // their dataItem element and the enumeration of their item (its "enumeration" attribute, else
    // the enumeration named as the item, when the configuration has one).
    void Bind(BoundControl& control);
    // Reads the control's item from the device and shows it as the screen does; the reading.
    SimulatedWren::Reading Refresh(BoundControl& control);
    // Writes a hot control's value to the device as the screen does and clears Hot after a good
    // write; false when the control was not hot or the write failed (the control stays hot).
    bool WriteHot(BoundControl& control);

    bool Hot(BoundControl& control);
    CComVariant Value(BoundControl& control);
    CComVariant Get(BoundControl& control, const wchar_t* property);
    void Put(BoundControl& control, const wchar_t* property, const CComVariant& value);
    // The first child window of the control of that class ("ComboBox", "Edit", ...).
    static HWND Inner(const BoundControl& control, const wchar_t* className);
    // UserValueChanged calls so far, as "name hot" / "name cold".
    std::vector<std::wstring> Changes() const;
    // The text the data item's value is shown with: a float by its format string, else as text.
    std::wstring DisplayText(const std::wstring& item, const VARIANT& value);
    CComPtr<IXMLDOMNode> Select(const std::wstring& path);

    TempRegistry registry;
    CComPtr<FakeGenericDtm> dtm = FakeGenericDtm::Create();
    CComPtr<RecordingScreenContainer> container = RecordingScreenContainer::Create();
    CComPtr<IXMLDOMDocument2> configuration;
    std::unique_ptr<SimulatedWren> wren;
    HWND parent = nullptr;
    std::vector<std::unique_ptr<BoundControl>> controls;
};

// A stream as the dialogs store a control: extent, name in both keys and the given other keys.
std::vector<BYTE> StoredStream(SIZE extentHimetric, const std::wstring& name,
                               const std::vector<std::pair<std::wstring, ControlPropertyValue>>& keys = {});

}  // namespace wren::test
