#pragma once
// The fixture of the data combo box tests: a combo box made from the test's own copy of its class in
// a host window (new, or loaded from saved bytes), bound as a page binds it to an item with the
// units enumeration, and the calls the tests make of it.

#include "controls/data/tests/DataControlTestSupport.h"
#include "platform/persist/ControlPropertyStream.h"
#include "platform/persist/MemoryStream.h"
#include "platform/tests/GoldenImage.h"
#include "platform/tests/PersistTestSupport.h"
#include "platform/windows/MessageWait.h"
#include "platform/windows/WindowImage.h"

#include <string>
#include <vector>

namespace wren::test {

inline constexpr wchar_t kUnits[] =
    L"<enumeration name='units'>"
    L"<item name='degC' code='32' label='Celsius'/>"
    L"<item name='degF' code='33' label='Fahrenheit'/>"
    L"<item name='K' code='35' label='Kelvin'/>"
    L"<item name='mV' code='36' label='Millivolt' includeIf='IsWired'/>"
    L"</enumeration>";

template <class Control, class Interface, const IID* iid, DISPID hasEnumData>
class DataComboFixture : public ControlLibraryFixture {
protected:
    explicit DataComboFixture(const wchar_t* windowClass) : ControlLibraryFixture(windowClass)
    {
        dtm->SetTranslation(L"Celsius", L"degC");
        dtm->SetTranslation(L"Fahrenheit", L"degF");
        dtm->SetExpressionResult(L"IsWired", false);
    }
    ~DataComboFixture() override
    {
        container->callers.clear();
        data.Release();
        unknown.Release();
        PumpPendingMessages();
    }

    void Host(const std::vector<BYTE>* saved = nullptr)
    {
        // Made from the test's own copy of the class, so that the test sees the module data it uses.
        host = HostWindow(RECT{4, 4, 204, 30});
        CComObject<Control>* object = nullptr;
        ASSERT_OK(CComObject<Control>::CreateInstance(&object));
        unknown = static_cast<IDtmControl*>(object);
        CComPtr<IPersistStreamInit> persist;
        ASSERT_OK(unknown->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)));
        if (saved != nullptr) {
            CComPtr<IStream> stream;
            ASSERT_OK(CreateStreamOnBytes(*saved, &stream));
            ASSERT_OK(persist->Load(stream));
        } else {
            ASSERT_OK(persist->InitNew());
        }
        ASSERT_OK(AtlAxAttachControl(unknown, host, nullptr));
        PumpPendingMessages();
        ASSERT_OK(unknown->QueryInterface(IID_IDTMDataControl, reinterpret_cast<void**>(&data)));
        CComPtr<Interface> own;
        ASSERT_OK(unknown->QueryInterface(*iid, reinterpret_cast<void**>(&own)));
        combo = static_cast<Control*>(own.p);
        driver = CComDispatchDriver(unknown);
    }
    // Init, container, the item and its enumeration, as a page binds the control.
    void Bind(const wchar_t* enumeration = kUnits)
    {
        if (!unknown) Host();
        CComVariant genericDtm(static_cast<IDispatch*>(static_cast<IGenericDtm*>(dtm.p)));
        ASSERT_OK(driver.InvokeN(L"IDTMControl_Init", {&genericDtm}));
        CComVariant site(static_cast<IDispatch*>(container.p));
        ASSERT_OK(driver.PutPropertyByName(L"IDtmControl_DtmContainer", &site));
        CComVariant item = Definition(L"<dataItem name='sensor1_digital_units' help='units_help'/>");
        ASSERT_OK(data->putref_DataItemDef(item.pdispVal));
        Enumerate(enumeration);
    }
    void Enumerate(const wchar_t* enumeration)
    {
        CComVariant definition = Definition(enumeration);
        ASSERT_OK(driver.PutPropertyRef(0x68030010, &definition));
    }
    void Put(const CComVariant& value) { ASSERT_OK(data->put_Value(value)); }
    void Device(const CComVariant& value) { GiveDeviceValue(data, value); }
    CComVariant Value() { return ValueOf(data); }
    bool Hot() { return IsHot(data); }
    bool HasEnumData()
    {
        CComVariant has;
        EXPECT_OK(driver.Invoke0(hasEnumData, &has));
        return has.vt == VT_BOOL && has.boolVal != VARIANT_FALSE;
    }
    std::vector<BYTE> Save() { return SavedStream(unknown); }
    // The stream a dialog template carries for a combo box placed on a device screen.
    static std::vector<BYTE> TemplateStream()
    {
        ControlPropertySet set;
        set.Set(L"_extentx", LONG{5292});
        set.Set(L"_extenty", LONG{556});
        set.Set(L"idtmdatacontrol_name", std::wstring(L"sensor1_digital_units"));
        set.Set(L"idtmdatacontrol_value", std::wstring());
        std::vector<BYTE> bytes;
        EXPECT_OK(set.ToBytes(&bytes));
        return bytes;
    }

    // The control against its golden image; dropped: the whole window with the dropped list.
    void ExpectLooks(const char* golden, bool dropped = false)
    {
        PumpPendingMessages();
        const auto image = dropped ? RenderWindowWithPopups(parent) : RenderWindow(host);
        ASSERT_TRUE(image);
        EXPECT_TRUE(MatchesGolden(*image, golden, 8, dropped ? 20 : 12));
    }

    HWND host = nullptr;
    CComPtr<IUnknown> unknown;
    CComPtr<IDTMDataControl> data;
    Control* combo = nullptr;
    CComDispatchDriver driver;
};

}  // namespace wren::test
