// The data list control: its entry table with empty rows, values to selections and back, clicks
// before and after a device value, and the owner-draw table it shares with the combo boxes.

#include "controls/data/tests/DataControlTestSupport.h"
#include "controls/select/ComboOwnerDraw.h"
#include "controls/select/DTMListControl.h"
#include "platform/windows/MessageWait.h"

#include <string>
#include <vector>

namespace wren::test {
namespace {

using controls::DTMListControl;

constexpr wchar_t kModes[] =
    L"<enumeration name='modes'>"
    L"<item name='off' code='0' label='Off'/>"
    L"<item name='on' code='3'/>"
    L"<item name='broken' label='Broken'/>"
    L"</enumeration>";

class DataListControl : public ControlLibraryFixture {
protected:
    DataListControl() : ControlLibraryFixture(L"WrenDataListTest") { dtm->SetTranslation(L"on", L"On"); }
    ~DataListControl() override
    {
        container->callers.clear();
        data.Release();
        unknown.Release();
        PumpPendingMessages();
    }

    void Bind(const wchar_t* enumeration = kModes)
    {
        HWND host = HostWindow(RECT{4, 4, 204, 90});
        CComObject<DTMListControl>* object = nullptr;
        ASSERT_OK(CComObject<DTMListControl>::CreateInstance(&object));
        unknown = static_cast<IDtmControl*>(object);
        list = object;
        CComPtr<IPersistStreamInit> persist;
        ASSERT_OK(unknown->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)));
        ASSERT_OK(persist->InitNew());
        ASSERT_OK(AtlAxAttachControl(unknown, host, nullptr));
        ASSERT_OK(unknown->QueryInterface(IID_IDTMDataControl, reinterpret_cast<void**>(&data)));
        CComPtr<IDtmControl> control;
        ASSERT_OK(unknown->QueryInterface(IID_IDtmControl, reinterpret_cast<void**>(&control)));
        ASSERT_OK(control->Init(dtm));
        ASSERT_OK(control->put_DtmContainer(container));
        if (enumeration != nullptr) Enumerate(enumeration);
        PumpPendingMessages();
    }
    void Enumerate(const wchar_t* enumeration)
    {
        CComPtr<IDTMEnumeration> enumerationOf;
        ASSERT_OK(unknown->QueryInterface(IID_IDTMEnumeration, reinterpret_cast<void**>(&enumerationOf)));
        CComVariant definition = Definition(enumeration);
        ASSERT_OK(enumerationOf->putref_EnumDataDef(definition.pdispVal));
    }
    void Device(const CComVariant& value)
    {
        CComVariant copy(value);
        ASSERT_OK(data->SetDeviceValue(&copy));
    }
    CComVariant Value()
    {
        CComVariant value;
        EXPECT_OK(data->get_Value(&value));
        return value;
    }
    bool Hot()
    {
        VARIANT_BOOL hot = VARIANT_FALSE;
        EXPECT_OK(data->get_Hot(&hot));
        return hot != VARIANT_FALSE;
    }
    bool HasEnumData()
    {
        CComVariant has;
        EXPECT_OK(CComDispatchDriver(unknown).Invoke0(0x6003004C, &has));
        return has.vt == VT_BOOL && has.boolVal != VARIANT_FALSE;
    }

    CComPtr<IUnknown> unknown;
    CComPtr<IDTMDataControl> data;
    DTMListControl* list = nullptr;
};

TEST_F(DataListControl, ChildWithoutCodeLeavesAnEmptyLineAtTheEnd)
{
    Bind();
    wren::ListBox* box = list->ListForTesting();
    ASSERT_EQ(box->ListCount(), 3);
    EXPECT_EQ(box->List(0), L"Off");
    EXPECT_EQ(box->List(1), L"On");  // no label: the translated name
    EXPECT_EQ(box->List(2), L"");
    EXPECT_TRUE(HasEnumData());
}

TEST_F(DataListControl, HasEnumDataIsFalseBeforeAndForAnEmptyEnumeration)
{
    Bind(nullptr);
    EXPECT_FALSE(HasEnumData());
    Enumerate(L"<enumeration name='none'></enumeration>");
    EXPECT_FALSE(HasEnumData());
    EXPECT_EQ(list->ListForTesting()->ListCount(), 0);
}

TEST_F(DataListControl, ValuesSelectRowsAndReadBackAsCodes)
{
    Bind(L"<enumeration><i name='a' code='1' label='A'/><i name='b' code='3' label='B'/></enumeration>");
    EXPECT_EQ(Value(), CComVariant(L""));
    data->put_Value(CComVariant(L"9"));
    EXPECT_EQ(Value(), CComVariant(L"9"));  // nothing selected: the value set
    data->put_Value(CComVariant(LONG{3}));
    EXPECT_EQ(list->ListForTesting()->ListIndex(), 1);
    EXPECT_EQ(Value(), CComVariant(L"3"));
    data->put_Value(CComVariant(L"9"));
    EXPECT_EQ(Value(), CComVariant(L"3"));  // the row still selected
    CComVariant previous;
    ASSERT_OK(data->get_PreviousValue(&previous));
    EXPECT_EQ(previous, CComVariant(L"3"));  // the value held before the set
}

TEST_F(DataListControl, DuplicateCodesSelectTheLater)
{
    Bind(L"<enumeration><i name='a' code='1'/><i name='b' code='1'/></enumeration>");
    data->put_Value(CComVariant(L"1"));
    EXPECT_EQ(list->ListForTesting()->ListIndex(), 1);
    EXPECT_EQ(controls::GetComboSelectedIndex(list->ListForTesting()->hWnd()), 1);
}

TEST_F(DataListControl, ClicksBeforeADeviceValueOnlyTellTheContainer)
{
    Bind();
    ASSERT_OK(list->ListForTesting()->SetListIndex(1));
    EXPECT_FALSE(Hot());
    EXPECT_EQ(container->changes.size(), 1u);
}

TEST_F(DataListControl, SelectingAnotherRowTurnsHotAndBackAfterADeviceValue)
{
    Bind();
    Device(CComVariant(L"0"));
    container->changes.clear();
    ASSERT_OK(list->ListForTesting()->SetListIndex(1));
    EXPECT_TRUE(Hot());
    EXPECT_EQ(list->ListForTesting()->BackColor(), kHotColor);
    EXPECT_EQ(IndicatorMode(list->StatusIndicator()->Control()), kStatusModeValueChanged);
    // A device value while hot is ignored.
    Device(CComVariant(L"0"));
    EXPECT_EQ(list->ListForTesting()->ListIndex(), 1);
    ASSERT_OK(list->ListForTesting()->SetListIndex(0));
    EXPECT_FALSE(Hot());
    EXPECT_EQ(list->ListForTesting()->BackColor(), kOleWindow);
    EXPECT_EQ(IndicatorMode(list->StatusIndicator()->Control()), kStatusModeNormal);
    EXPECT_EQ(container->changes, (std::vector<bool>{true, false}));
}

TEST_F(DataListControl, UserValueThatIsNoCodeTurnsHotWithoutColour)
{
    Bind();
    CComVariant value(L"77");
    ASSERT_OK(data->SetUserValue(&value));
    EXPECT_TRUE(Hot());
    EXPECT_EQ(list->ListForTesting()->BackColor(), kOleWindow);
}

TEST_F(DataListControl, ResizeKeepsAMinimumWidth)
{
    Bind();
    list->SetWidth(400);
    PumpPendingMessages();
    EXPECT_NEAR(list->Width(), 500, 15);
    const wren::ListBox* box = list->ListForTesting();
    EXPECT_NEAR(box->Left() + box->Width(), list->Width(), 15);
}

}  // namespace
}  // namespace wren::test
