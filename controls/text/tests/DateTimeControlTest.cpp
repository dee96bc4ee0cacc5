// The date/time control in a container: values to the picker and back to text, bad values, user
// changes by message, the hot state and its colours, device and user values, the stored property
// sets of the dialogs, geometry and pictures.

#include "controls/text/DTMDateTimeControl.h"
#include "controls/text/tests/ControlHost.h"
#include "platform/persist/MemoryPropertyBag.h"
#include "platform/tests/GoldenImage.h"
#include "platform/windows/UserInput.h"

namespace wren::test {
namespace {

constexpr DATE kNewYear1970 = 25569;  // 1 January 1970

class DateTimeFixture : public ControlHost {
protected:
    void MakeControl()
    {
        Make(L"DTMControlsWrenR1.DTMDateTimeControl", 160, 25);
        CComPtr<_DTMDateTimeControl> own;
        if (unknown && SUCCEEDED(unknown->QueryInterface(IID__DTMDateTimeControl, reinterpret_cast<void**>(&own)))) {
            control = static_cast<DTMDateTimeControl*>(own.p);
        }
    }
    void TearDown() override
    {
        control = nullptr;
        ControlHost::TearDown();
    }
    std::wstring ValueText()
    {
        CComVariant value;
        EXPECT_OK(dataControl->get_Value(&value));
        EXPECT_EQ(value.vt, VT_BSTR);
        return Text(value);
    }
    DTPicker* Picker() const { return control->PickerForTesting(); }

    DTMDateTimeControl* control = nullptr;
};

struct DateRow {
    const char* what;
    const wchar_t* formatString;  // null: the data item has none
    CComVariant value;
    DATE picked;
    const wchar_t* text;
};

TEST_F(DateTimeFixture, ValueToPickerToText)
{
    const DateRow rows[] = {
        {"text in the general form", nullptr, CComVariant(L"1/1/1970"), kNewYear1970, L"1/1/1970"},
        {"text with a time", nullptr, CComVariant(L"1/1/1970 12:00:00 PM"), kNewYear1970 + 0.5,
         L"1/1/1970 12:00:00 PM"},
        {"days as a number", nullptr, CComVariant(kNewYear1970 + 1), kNewYear1970 + 1, L"1/2/1970"},
        {"text with a month name", nullptr, CComVariant(L"01-Jan-70"), kNewYear1970, L"1/1/1970"},
        {"pattern of the data item", L"MM-dd-yy hh:mm:ss tt", CComVariant(L"3/7/2026 2:05:09 PM"),
         46088 + (14 * 3600 + 5 * 60 + 9) / 86400.0, L"03-07-26 02:05:09 PM"},
        {"pattern with names", L"dddd d MMMM yyyy, HH:mm", CComVariant(kNewYear1970, VT_DATE), kNewYear1970,
         L"Thursday 1 January 1970, 00:00"},
    };
    for (const DateRow& row : rows) {
        SCOPED_TRACE(row.what);
        MakeControl();
        ASSERT_NE(control, nullptr);
        Bind(nullptr);
        if (row.formatString != nullptr) {
            ASSERT_OK(dataControl->putref_DataItemDef(
                Node((L"<dataItem name='date' formatString='" + std::wstring(row.formatString) + L"'/>").c_str())));
        }
        ASSERT_OK(dataControl->put_Value(row.value));
        EXPECT_NEAR(Picker()->Value(), row.picked, 1e-6);
        EXPECT_EQ(ValueText(), row.text);
        if (row.formatString != nullptr) {
            EXPECT_EQ(Picker()->DisplayText(), row.text) << "one pattern serves display and text";
        }
        EXPECT_EQ(ErrorLines(), 0u);
        TearDown();
    }
}

TEST_F(DateTimeFixture, TextThatIsNoDateIsLoggedOnce)
{
    MakeControl();
    Bind(nullptr);
    ASSERT_OK(dataControl->put_Value(CComVariant(L"1/1/1970")));
    ASSERT_OK(dataControl->put_Value(CComVariant(L"not a date")));
    EXPECT_EQ(ErrorLines(), 1u);
    EXPECT_EQ(LastErrorLine(), L"Error on IDTMDataControl_Value13 ,Description = Type mismatch");
    EXPECT_DOUBLE_EQ(Picker()->Value(), kNewYear1970) << "the picker keeps its date";
    CComVariant previous;
    ASSERT_OK(dataControl->get_PreviousValue(&previous));
    EXPECT_EQ(Text(previous), L"not a date");
    EXPECT_EQ(ValueText(), L"1/1/1970") << "reading Value replaces the bad text";
}

TEST_F(DateTimeFixture, DatePickedByMessageTurnsHotAndNotifies)
{
    MakeControl();
    Bind(L"<dataItem name='date' formatString='MM/dd/yyyy' help='Date of the last calibration'/>");
    ASSERT_OK(dataControl->put_Value(CComVariant(L"1/1/1970")));
    ASSERT_OK(dataControl->put_Hot(VARIANT_FALSE));  // the host's clean state: the clean date is the shown one
    SendMessageW(Picker()->hWnd(), WM_KEYDOWN, VK_UP, 1);
    EXPECT_TRUE(Hot());
    EXPECT_EQ(Picker()->BackColor(), kYellow);
    EXPECT_EQ(control->StatusModeForTesting(), kStatusModeValueChanged);
    EXPECT_EQ(container->changes, 1);
    EXPECT_EQ(ValueText(), L"01/02/1970");
    PumpPendingMessages();
    auto image = RenderWindow(parent, true);
    ASSERT_TRUE(image);
    EXPECT_TRUE(MatchesGolden(*image, "date-time-hot", 8, 4));

    // Back to the clean date by the arrows: not hot any more.
    SendMessageW(Picker()->hWnd(), WM_KEYDOWN, VK_DOWN, 1);
    EXPECT_FALSE(Hot());
    EXPECT_EQ(control->StatusModeForTesting(), kStatusModeNone);
    EXPECT_EQ(container->changes, 2);

    // A click compares with the date last set.
    SendMessageW(Picker()->hWnd(), WM_KEYDOWN, VK_UP, 1);
    ASSERT_TRUE(Hot());
    ASSERT_OK(dataControl->put_Value(CComVariant(L"1/2/1970")));
    SendMessageW(Picker()->hWnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(Picker()->hWnd(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_FALSE(Hot());
    EXPECT_EQ(Picker()->BackColor(), kOleWindow);
    EXPECT_EQ(container->changes, 4);
}

TEST_F(DateTimeFixture, HotStateAndValuesFromTheHost)
{
    MakeControl();
    Bind(nullptr);
    ASSERT_OK(dataControl->SetMode(kStatusModeInvalidValue, CComBSTR(L"bad")));
    ASSERT_OK(dataControl->put_Hot(VARIANT_TRUE));
    EXPECT_EQ(control->StatusModeForTesting(), kStatusModeInvalidValue) << "an invalid value stays marked";
    CComVariant value(L"1/1/1970");
    const DATE before = Picker()->Value();
    ASSERT_OK(dataControl->SetDeviceValue(&value));
    EXPECT_DOUBLE_EQ(Picker()->Value(), before) << "a device value while hot changes nothing";
    ASSERT_OK(dataControl->SetUserValue(&value));
    EXPECT_DOUBLE_EQ(Picker()->Value(), before) << "a user value never changes anything";
    ASSERT_OK(dataControl->put_Hot(VARIANT_FALSE));
    ASSERT_OK(dataControl->SetDeviceValue(&value));
    EXPECT_DOUBLE_EQ(Picker()->Value(), kNewYear1970);
    CComVariant previous;
    ASSERT_OK(dataControl->get_PreviousValue(&previous));
    EXPECT_EQ(Text(previous), L"1/1/1970") << "PreviousValue is the value just set";
    // Access is only kept.
    ASSERT_OK(dataControl->put_Access(kAccessReadOnly));
    EXPECT_TRUE(Picker()->Enabled());
}

TEST_F(DateTimeFixture, DeviceValueThatIsNoDateIsLoggedAsTheDeviceValues)
{
    MakeControl();
    Bind(nullptr);
    CComVariant value(L"1/1/1970");
    ASSERT_OK(dataControl->SetDeviceValue(&value));
    value = CComVariant(L"not a date");
    ASSERT_OK(dataControl->SetDeviceValue(&value));
    EXPECT_EQ(ErrorLines(), 1u);
    EXPECT_EQ(LastErrorLine(),
              L"Error on DateTime Control IDTMDataControl_SetDeviceValue13 ,Description = Type mismatch");
    EXPECT_DOUBLE_EQ(Picker()->Value(), kNewYear1970);
    EXPECT_FALSE(Hot()) << "a device value leaves the hot state alone";
}

TEST_F(DateTimeFixture, LateBoundMembersReachTheCommonState)
{
    MakeControl();
    Bind(nullptr);
    ASSERT_OK(Put(L"IDTMDataControl_Name", CComVariant(L"date")));
    CComBSTR name;
    ASSERT_OK(dtmControl->get_Name(&name));
    EXPECT_EQ(name.str(), L"date") << "one name for both interfaces";
    ASSERT_OK(Put(L"IDTMDataControl_Value", CComVariant(L"1/1/1970")));
    EXPECT_EQ(Text(Get(L"IDTMDataControl_Value")), L"1/1/1970");
    ASSERT_OK(Put(L"IDtmControl_GenericDtm", CComVariant(static_cast<IDispatch*>(static_cast<IGenericDtm*>(dtm.p)))));
    CComPtr<IGenericDtm> kept;
    ASSERT_OK(dtmControl->get_GenericDtm(&kept));
    EXPECT_TRUE(kept) << "the control keeps the business object it is given";
    ASSERT_OK(Put(L"IDTMDataControl_Hot", CComVariant(true)));
    EXPECT_EQ(control->StatusModeForTesting(), kStatusModeValueChanged);
    EXPECT_EQ(Picker()->BackColor(), kYellow);
}

TEST_F(DateTimeFixture, DataItemWithoutPatternKeepsThePreviousOne)
{
    MakeControl();
    Bind(L"<dataItem name='date' formatString='yyyy'/>");
    ASSERT_OK(dataControl->putref_DataItemDef(Node(L"<dataItem name='date'/>")));
    ASSERT_OK(dataControl->put_Value(CComVariant(L"1/1/1970")));
    EXPECT_EQ(ValueText(), L"1970");
    ASSERT_OK(dataControl->putref_DataItemDef(Node(L"<other formatString='MM'/>")));
    EXPECT_EQ(control->FormatTextForTesting(), L"yyyy");
}

TEST_F(DateTimeFixture, TooltipFollowsHelpAndVisibility)
{
    MakeControl();
    Bind(nullptr);
    EXPECT_EQ(Text(Get(L"ToolTipText")), L"");
    ASSERT_OK(dtmControl->put_Visible(VARIANT_FALSE));
    ASSERT_OK(dataControl->putref_DataItemDef(Node(L"<dataItem name='date' help='Calibration date'/>")));
    EXPECT_EQ(control->TooltipWindowForTesting(), nullptr) << "an invisible control gets no tooltip";
    EXPECT_EQ(Text(Get(L"ToolTipText")), L"Calibration date");
    ASSERT_OK(dtmControl->put_Visible(VARIANT_TRUE));
    EXPECT_NE(control->TooltipWindowForTesting(), nullptr);
}

TEST_F(DateTimeFixture, GeometryKeepsTheSmallestSize)
{
    MakeControl();
    control->Size(400, 90);
    PumpPendingMessages();
    EXPECT_NEAR(control->Width(), 500, 15);
    EXPECT_NEAR(control->Height(), 150, 15);
    EXPECT_NEAR(Picker()->Height(), 150, 15);
}

struct StoredSet {
    const char* what;
    const wchar_t* name;
    const wchar_t* value;
    std::optional<LONG> access;
    bool enabled;
};

// The three property sets the dialogs store for the control.
TEST_F(DateTimeFixture, LoadsTheDialogsPropertySets)
{
    const StoredSet sets[] = {
        {"trend date stamp", L"trend_0_date_stamp", L"01-Jan-70", std::nullopt, true},
        {"date, disabled", L"date", L"1/1/1970", 0, false},
        {"date, read only", L"date", L"01-Jan-70", 0, false},
    };
    for (const StoredSet& set : sets) {
        SCOPED_TRACE(set.what);
        MakeControl();
        CComPtr<IPropertyBag> bag;
        ASSERT_OK(CreateMemoryPropertyBag(&bag));
        CComVariant name(set.name);
        CComVariant value(set.value);
        ASSERT_OK(bag->Write(L"IDTMDataControl_Name", &name));
        ASSERT_OK(bag->Write(L"IDTMDataControl_Value", &value));
        if (set.access) {
            CComVariant access(*set.access);
            CComVariant disabled(false);
            ASSERT_OK(bag->Write(L"IDTMDataControl_Access", &access));
            ASSERT_OK(bag->Write(L"IDtmControl_Enable", &disabled));
        }
        CComPtr<IPersistPropertyBag> persist;
        ASSERT_OK(unknown->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&persist)));
        ASSERT_OK(persist->Load(bag, nullptr));
        CComBSTR read;
        ASSERT_OK(dtmControl->get_Name(&read));
        EXPECT_EQ(read.str(), set.name);
        EXPECT_DOUBLE_EQ(Picker()->Value(), kNewYear1970);
        EXPECT_EQ(Picker()->Enabled(), set.enabled);
        LONG access = -1;
        ASSERT_OK(dataControl->get_Access(&access));
        EXPECT_EQ(access, set.access.value_or(2));
        EXPECT_EQ(ErrorLines(), 0u);

        // Saved again: the value as text, the names once.
        CComPtr<IPropertyBag> saved;
        ASSERT_OK(CreateMemoryPropertyBag(&saved));
        ASSERT_OK(persist->Save(saved, TRUE, FALSE));
        CComVariant savedValue;
        ASSERT_OK(saved->Read(L"IDTMDataControl_Value", &savedValue, nullptr));
        EXPECT_EQ(Text(savedValue), L"1/1/1970");
        CComVariant controlName;
        EXPECT_TRUE(FAILED(saved->Read(L"IDtmControl_Name", &controlName, nullptr)));
        TearDown();
    }
}

TEST_F(DateTimeFixture, StoredValueThatIsNoDateIsLogged)
{
    MakeControl();
    Bind(nullptr);
    CComPtr<IPropertyBag> bag;
    ASSERT_OK(CreateMemoryPropertyBag(&bag));
    CComPtr<IPersistPropertyBag> persist;
    ASSERT_OK(unknown->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&persist)));
    ASSERT_OK(persist->Load(bag, nullptr));  // no value stored: "test"
    EXPECT_EQ(ErrorLines(), 1u);
    EXPECT_EQ(LastErrorLine().rfind(L"Error on IDTMDataControl_Value13", 0), 0u) << Narrow(LastErrorLine());
}

TEST_F(DateTimeFixture, PictureNormal)
{
    MakeControl();
    Bind(L"<dataItem name='date' formatString='MM/dd/yyyy'/>");
    CComVariant value(L"3/7/2026");
    ASSERT_OK(dataControl->SetDeviceValue(&value));
    PumpPendingMessages();
    auto image = RenderWindow(parent, true);
    ASSERT_TRUE(image);
    EXPECT_TRUE(MatchesGolden(*image, "date-time-normal", 8, 4));
}

}  // namespace
}  // namespace wren::test
