// The data list control: its entry table with empty rows, values to selections and back, clicks
// before and after a device value, and the owner-draw table it shares with the combo boxes.

#include "controls/data/tests/DataControlTestSupport.h"
#include "controls/select/ComboOwnerDraw.h"
#include "controls/select/DTMListControl.h"
#include "platform/windows/MessageWait.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace wren::test {
namespace {

using controls::DTMListControl;

// Default enumeration for Bind, with a different kind of child on each line: one with label and
// code, one without a label and one without a code. Only codes 0 and 3 can match a value, so the
// tests use others, such as 7 or 77, for a value that is no entry.
constexpr wchar_t kModes[] =
    L"<enumeration name='modes'>"
    L"<item name='off' code='0' label='Off'/>"
    L"<item name='on' code='3'/>"
    L"<item name='broken' label='Broken'/>"
    L"</enumeration>";

// Hosts a real list control in a window and drives it from two sides: through its COM interfaces,
// as a container would, and through the inner list box, where setting the index stands for the
// user's click. A test calls Bind first, since the pointers are null until then; Device, Value and
// Hot then act on the bound control. The translation of "on" is registered in the constructor, so
// it is there before an enumeration is read.
class DataListControl : public ControlLibraryFixture {
protected:
    DataListControl() : ControlLibraryFixture(L"WrenDataListTest") { dtm->SetTranslation(L"on", L"On"); }
    // Drops the container's callers and both interface pointers, then pumps messages. This body
    // runs before the base fixture is torn down, so the container and message handling it uses
    // still exist.
    ~DataListControl() override
    {
        container->callers.clear();
        data.Release();
        unknown.Release();
        PumpPendingMessages();
    }

    // Creates, initialises, hosts and connects a control, in that order. Passing nullptr leaves
    // out the enumeration, for tests that need the state before one is given.
    void Bind(const wchar_t* enumeration = kModes)
    {
        HWND host = HostWindow(RECT{4, 4, 204, 90});
        CComObject<DTMListControl>* object = nullptr;
        ASSERT_OK(CComObject<DTMListControl>::CreateInstance(&object));
        // CreateInstance returns an object with a reference count of zero, so this assignment
        // takes the first reference and keeps the object alive through the calls below. The cast
        // picks one interface as the path to IUnknown.
        unknown = static_cast<IDtmControl*>(object);
        list = object;
        CComPtr<IPersistStreamInit> persist;
        ASSERT_OK(unknown->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)));
        // IPersistStreamInit expects InitNew or a load before the control is otherwise used, so
        // this comes before the control is attached to its host window.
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
    // Hands the control a new enumeration, also after Bind. The local variant holds the
    // definition's reference until the put has returned.
    void Enumerate(const wchar_t* enumeration)
    {
        CComPtr<IDTMEnumeration> enumerationOf;
        ASSERT_OK(unknown->QueryInterface(IID_IDTMEnumeration, reinterpret_cast<void**>(&enumerationOf)));
        CComVariant definition = Definition(enumeration);
        ASSERT_OK(enumerationOf->putref_EnumDataDef(definition.pdispVal));
    }
    void Device(const CComVariant& value) { GiveDeviceValue(data, value); }
    CComVariant Value() { return ValueOf(data); }
    bool Hot() { return IsHot(data); }
    // Calls the member by its DISPID rather than by name, so a changed number fails here. A failed
    // call is recorded as a test failure and then reads as false, because the variant is still
    // empty.
    bool HasEnumData()
    {
        CComVariant has;
        EXPECT_OK(CComDispatchDriver(unknown).Invoke0(0x6003004C, &has));
        return has.vt == VT_BOOL && has.boolVal != VARIANT_FALSE;
    }

    CComPtr<IUnknown> unknown;
    CComPtr<IDTMDataControl> data;
    // Not a counted reference: it is valid only while the COM references to the control are held.
    DTMListControl* list = nullptr;
};

TEST_F(DataListControl, ChildWithoutCodeLeavesAnEmptyLineAtTheEnd)
{
    // Codes 0 and 3 fill rows 0 and 1. The third child has no code, so its label "Broken" appears
    // nowhere, but its row is still counted and stays blank.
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
    // An enumeration that was given but has no children must answer the same as none at all.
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
    // The number 3 matches the code text "3" and selects row 1. Value then gives the code of the
    // row, so it reads back as text and not as a LONG.
    data->put_Value(CComVariant(LONG{3}));
    EXPECT_EQ(list->ListForTesting()->ListIndex(), 1);
    EXPECT_EQ(Value(), CComVariant(L"3"));
    // A value that is no code kept the row before selected, which Value gave back in its place.
    data->put_Value(CComVariant(L"9"));
    wren::ListBox* box = list->ListForTesting();
    ASSERT_EQ(box->ListCount(), 3);
    EXPECT_EQ(box->List(2), L"9 [Undefined]");
    EXPECT_EQ(box->ListIndex(), 2);
    EXPECT_EQ(Value(), CComVariant(L"9"));
    CComVariant previous;
    ASSERT_OK(data->get_PreviousValue(&previous));
    EXPECT_EQ(previous, CComVariant(L"3"));  // the value held before the set
    data->put_Value(CComVariant(L"1"));
    EXPECT_EQ(box->ListCount(), 2) << "the undefined row goes with its value";
}

// A device value that is no code, the user's choice of a row and then of the undefined row again:
// the device's value comes back, not hot.
TEST_F(DataListControl, UndefinedRowChosenAgainGivesTheDeviceValueBack)
{
    Bind();
    // 7 is neither 0 nor 3, so the control adds a row for it. Value keeps the LONG it was given,
    // whereas a chosen entry reads back as its code's text.
    Device(CComVariant(LONG{7}));
    wren::ListBox* box = list->ListForTesting();
    EXPECT_EQ(box->List(box->ListIndex()), L"7 [Undefined]");
    EXPECT_EQ(Value(), CComVariant(LONG{7}));
    EXPECT_FALSE(Hot());
    ASSERT_OK(box->SetListIndex(0));
    EXPECT_EQ(Value(), CComVariant(L"0"));
    EXPECT_TRUE(Hot());
    // The undefined row outlives the user's choice of another row, so it can be chosen again. It
    // is found as the last row, whatever number of rows the enumeration gave.
    ASSERT_OK(box->SetListIndex(box->ListCount() - 1));
    EXPECT_EQ(Value(), CComVariant(LONG{7}));
    EXPECT_FALSE(Hot());
}

// Value put kept the reference: a value that selects no row read as the caller's variable later.
TEST_F(DataListControl, ValueByReferenceReadTheCallersLaterVariable)
{
    Bind(L"<enumeration><i name='a' code='1' label='A'/></enumeration>");
    // 9 is no code here, so Value can't take its answer from an entry and must return what the
    // control holds. It has to be the 9 that was put, not the 7.
    EXPECT_EQ(PutValueByReference(data, 9, 7).value, CComVariant(LONG{9}));
    data->put_Value(CComVariant(L"1"));
    CComVariant previous;
    ASSERT_OK(data->get_PreviousValue(&previous));
    // The held 9 also has to survive as the previous value once "1" replaces it.
    EXPECT_EQ(previous, CComVariant(LONG{9}));
}

TEST_F(DataListControl, DuplicateCodesSelectTheLater)
{
    Bind(L"<enumeration><i name='a' code='1'/><i name='b' code='1'/></enumeration>");
    data->put_Value(CComVariant(L"1"));
    EXPECT_EQ(list->ListForTesting()->ListIndex(), 1);
    // The table used for owner drawing is looked up by window handle and must name the same row as
    // the list's own selection, here 1.
    EXPECT_EQ(controls::GetComboSelectedIndex(list->ListForTesting()->hWnd()), 1);
}

TEST_F(DataListControl, ClicksBeforeADeviceValueOnlyTellTheContainer)
{
    Bind();
    // Setting the index raises the same click as a user's choice. With no device value to differ
    // from, the control isn't hot, yet the container is told once.
    ASSERT_OK(list->ListForTesting()->SetListIndex(1));
    EXPECT_FALSE(Hot());
    EXPECT_EQ(container->changes.size(), 1u);
}

TEST_F(DataListControl, SelectingAnotherRowTurnsHotAndBackAfterADeviceValue)
{
    Bind();
    Device(CComVariant(L"0"));
    // Forgets whatever was reported so far, so that the list compared at the end holds just the
    // two choices made below: true for row 1, false for the return to row 0.
    container->changes.clear();
    ASSERT_OK(list->ListForTesting()->SetListIndex(1));
    EXPECT_TRUE(Hot());
    EXPECT_EQ(list->ListForTesting()->BackColor(), kHotColor);
    EXPECT_EQ(IndicatorMode(list->StatusIndicator()->Control()), kStatusModeValueChanged);
    // A device value while hot is ignored.
    Device(CComVariant(L"0"));
    // Had the device's "0" been taken, row 0 would be selected; row 1 shows that the user's
    // pending choice was kept.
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
    // The hot state and the colour are separate: Hot answers true here while the list keeps its
    // window colour, unlike after the choice of another row.
    EXPECT_EQ(list->ListForTesting()->BackColor(), kOleWindow);
}

TEST_F(DataListControl, ResizeKeepsAMinimumWidth)
{
    Bind();
    list->SetWidth(400);
    PumpPendingMessages();
    // 400 is below the minimum, so the control widens itself to 500. Sizes are in twips and land
    // on whole pixels, hence the tolerance of 15, one pixel.
    EXPECT_NEAR(list->Width(), 500, 15);
    const wren::ListBox* box = list->ListForTesting();
    EXPECT_NEAR(box->Left() + box->Width(), list->Width(), 15);
}

// The control is as high as its list, and the list shows whole rows.
TEST_F(DataListControl, HeightIsWholeRowsOfTheList)
{
    Bind();
    list->SetHeight(1000);
    PumpPendingMessages();
    const wren::ListBox* box = list->ListForTesting();
    EXPECT_TRUE(box->IntegralHeight());
    const auto row = static_cast<int>(SendMessageW(box->hWnd(), LB_GETITEMHEIGHT, 0, 0));
    // Guards the remainder below against division by zero, and also catches the -1 that a list box
    // returns on error.
    ASSERT_GT(row, 0);
    RECT client{};
    GetClientRect(box->hWnd(), &client);
    // The client area leaves out the border, so it must be an exact multiple of the row height:
    // with rows of 16 pixels, 64 passes and 70 leaves 6.
    EXPECT_EQ(client.bottom % row, 0);
    EXPECT_NEAR(list->Height(), box->Height(), 15);
    CComVariant integral;
    ASSERT_OK(CComDispatchDriver(unknown).GetPropertyByName(L"IntegralHeight", &integral));
    EXPECT_EQ(integral, CComVariant(true));
}

// Each forwarded put reaches List1 and tells the container under the property's own DISPID; the
// selection-text members do neither.
TEST_F(DataListControl, ForwardedPropertiesReachTheListAndTellTheContainer)
{
    Bind();
    CComPtr<PropertySink> sink = PropertySink::AdviseTo(unknown);
    ASSERT_TRUE(sink);
    CComDispatchDriver driver(unknown);
    const wren::ListBox* box = list->ListForTesting();
    // One property put: its name, the value, a check made directly on the inner list, and whether
    // the container must be notified.
    struct Row {
        const wchar_t* name;
        CComVariant put;
        std::function<bool()> reached;
        bool told;
    };
    // A check that just returns true means that only the notification is tested for that row. All
    // rows act on the same control, one after another, so earlier puts stay in effect. Width is
    // compared within 15 twips because it is rounded to pixels.
    const Row rows[] = {
        {L"Appearance", CComVariant(SHORT{0}), [&] { return box->Appearance() == 0; }, true},
        {L"BackColor", CComVariant(LONG{0xFF}), [&] { return box->BackColor() == 0xFFU; }, true},
        {L"FontItalic", CComVariant(true), [&] { return box->FontItalic(); }, true},
        {L"FontUnderline", CComVariant(true), [&] { return box->FontUnderline(); }, true},
        {L"FontStrikethru", CComVariant(true), [&] { return box->FontStrikethru(); }, true},
        {L"FontName", CComVariant(L"DejaVu Sans Mono"), [&] { return box->FontName() == L"DejaVu Sans Mono"; }, true},
        {L"MousePointer", CComVariant(SHORT{11}), [&] { return box->MousePointer() == 11; }, true},
        {L"CausesValidation", CComVariant(false), [&] { return !box->CausesValidation(); }, true},
        {L"DataChanged", CComVariant(true), [&] { return box->DataChanged(); }, true},
        {L"RightToLeft", CComVariant(true), [&] { return box->RightToLeft(); }, true},
        {L"DataField", CComVariant(L"field"), [&] { return box->DataField() == L"field"; }, true},
        {L"DataMember", CComVariant(L"member"), [&] { return box->DataMember() == L"member"; }, true},
        {L"Tag", CComVariant(L"tag"), [&] { return box->Tag() == L"tag"; }, true},
        {L"HelpContextID", CComVariant(LONG{12}), [&] { return box->HelpContextID() == 12; }, true},
        {L"WhatsThisHelpID", CComVariant(LONG{13}), [&] { return box->WhatsThisHelpID() == 13; }, true},
        {L"OLEDragMode", CComVariant(SHORT{1}), [&] { return box->OLEDragMode() == 1; }, true},
        {L"OLEDropMode", CComVariant(SHORT{1}), [&] { return box->OLEDropMode() == 1; }, true},
        {L"Width", CComVariant(1500.0F), [&] { return std::abs(box->Width() - 1500) < 15; }, true},
        {L"TopIndex", CComVariant(SHORT{1}), [&] { return true; }, true},
        {L"Locked", CComVariant(true), [&] { return true; }, true},
        {L"SelStart", CComVariant(LONG{2}), [&] { return true; }, false},
        {L"SelText", CComVariant(L"x"), [&] { return true; }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sink->changed.clear();
        // The row is const, and the put takes a pointer to a variant it may change, so it gets a
        // copy.
        CComVariant put(row.put);
        ASSERT_OK(driver.PutPropertyByName(row.name, &put));
        EXPECT_TRUE(row.reached());
        DISPID dispid = DISPID_UNKNOWN;
        ASSERT_OK(driver.GetIDOfName(row.name, &dispid));
        // Compares the whole list, so a second notification or one under another DISPID fails as
        // well as a missing one.
        EXPECT_EQ(sink->changed, row.told ? std::vector<DISPID>{dispid} : std::vector<DISPID>{});
    }
    // Read back through the control.
    CComVariant field, locked, selText, name, self;
    ASSERT_OK(driver.GetPropertyByName(L"DataField", &field));
    EXPECT_EQ(field, CComVariant(L"field"));
    ASSERT_OK(driver.GetPropertyByName(L"Locked", &locked));
    // Locked was put as true above and the container was told, but it still reads back false: the
    // put is accepted without being kept.
    EXPECT_EQ(locked, CComVariant(false));
    ASSERT_OK(driver.GetPropertyByName(L"SelText", &selText));
    EXPECT_EQ(selText, CComVariant(L""));
    ASSERT_OK(driver.GetPropertyByName(L"name", &name));
    EXPECT_EQ(name, CComVariant(L"List1"));
    // The list is the control's own: its container is the control, and it is no control array.
    ASSERT_OK(driver.GetPropertyByName(L"Container", &self));
    // Compares COM identity, since two interface pointers to one object may differ in address.
    EXPECT_TRUE(CComPtr<IUnknown>(self.pdispVal).IsEqualObject(unknown));
    // Putting the container it already has is accepted; any other object, such as the test's
    // container below, is refused as an invalid property value.
    EXPECT_OK(driver.PutPropertyByName(L"Container", &self));
    CComVariant other(static_cast<IDispatch*>(container.p));
    EXPECT_HR(HResultFromErrorNumber(kErrInvalidPropertyValue), driver.PutPropertyByName(L"Container", &other));
    CComVariant index;
    EXPECT_HR(HResultFromErrorNumber(controls::kErrObjectNotAnArray), driver.GetPropertyByName(L"Index", &index));
}

}  // namespace
}  // namespace wren::test
