// The data combo box as a page drives it: made by its ProgID in a host window, bound, handed its
// enumeration, fed device values and chosen by the user; its owner-drawn list, its layout, its
// persisted keys and its pictures.

#include "controls/select/ComboOwnerDraw.h"
#include "controls/select/DTMDataComboBox.h"
#include "controls/select/tests/DataComboFixture.h"
#include "platform/persist/ControlPropertyStream.h"
#include "platform/persist/MemoryStream.h"
#include "platform/usercontrol/RuntimeFunctions.h"
#include "platform/windows/MessageWait.h"

#include <string>
#include <vector>

namespace wren::test {
namespace {

using controls::DTMDataComboBox;
using controls::GetComboSelectedIndex;

class DataComboBox : public DataComboFixture<DTMDataComboBox, _DTMDataComboBox, &IID__DTMDataComboBox,
                                             DISPID_DTMDataComboBox_HasEnumData> {
protected:
    DataComboBox() : DataComboFixture(L"WrenDataComboBoxTest") {}
};

TEST_F(DataComboBox, EnumerationFillsTheListWithTranslatedLabelsWithoutSelecting)
{
    Bind();
    wren::ComboBox* list = combo->ComboForTesting();
    ASSERT_EQ(list->ListCount(), 3);
    EXPECT_EQ(list->List(0), L"degC");
    EXPECT_EQ(list->List(1), L"degF");
    EXPECT_EQ(list->List(2), L"Kelvin");
    EXPECT_EQ(list->ListIndex(), -1);
    EXPECT_TRUE(HasEnumData());
}

// Values put, in order, with what the field then shows and what Value get answers. A value that is
// no entry kept the entry shown before it (and read back as that entry's code).
TEST_F(DataComboBox, ValueThatIsNoEntryShowsItselfUndefinedNotThePreviousEntry)
{
    Bind();
    struct Step {
        CComVariant put;
        const wchar_t* shown;
        CComVariant read;
    };
    const Step steps[] = {
        {CComVariant(L"99"), L"99 [Undefined]", CComVariant(L"99")},
        {CComVariant(LONG{33}), L"degF", CComVariant(L"33")},  // a number reads back as its code's text
        {CComVariant(L"77"), L"77 [Undefined]", CComVariant(L"77")},
        {CComVariant(L"78"), L"78 [Undefined]", CComVariant(L"78")},
        {CComVariant(L""), L"", CComVariant(L"")},
        {CComVariant(L"35"), L"Kelvin", CComVariant(L"35")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.shown);
        Put(step.put);
        wren::ComboBox* list = combo->ComboForTesting();
        EXPECT_EQ(list->Text(), step.shown);
        EXPECT_EQ(Value(), step.read);
        // The entries stay; one row at most after them shows the value that is none.
        const bool undefined = std::wstring(step.shown).find(L"[Undefined]") != std::wstring::npos;
        ASSERT_EQ(list->ListCount(), undefined ? 4 : 3);
        EXPECT_EQ(list->List(2), L"Kelvin");
    }
    CComVariant previous;
    ASSERT_OK(data->get_PreviousValue(&previous));
    EXPECT_EQ(previous, CComVariant(L"35"));
}

// A device value that is no entry, then the user's choice of an entry: hot against the device's
// value, and the value written is the entry's code.
TEST_F(DataComboBox, UserChoiceAfterAnUndefinedValueIsAChange)
{
    Bind();
    Device(CComVariant(L"77"));
    EXPECT_FALSE(Hot());
    combo->ChooseForTesting(0);
    EXPECT_TRUE(Hot());
    EXPECT_EQ(Value(), CComVariant(L"32"));
}

TEST_F(DataComboBox, DuplicateCodesSelectTheLaterDuplicateLabelsReadTheLater)
{
    Bind(
        L"<enumeration><i name='a' code='1' label='A'/><i name='b' code='1' label='B'/>"
        L"<i name='c' code='2' label='Same'/><i name='d' code='3' label='Same'/></enumeration>");
    Put(CComVariant(L"1"));
    EXPECT_EQ(combo->ComboForTesting()->ListIndex(), 1);
    Put(CComVariant(L"2"));
    EXPECT_EQ(Value(), CComVariant(L"3"));
}

TEST_F(DataComboBox, NewEnumerationLeavesNothingSelectedAndTheValueStays)
{
    Bind();
    Put(CComVariant(L"32"));
    Enumerate(kUnits);
    EXPECT_EQ(combo->ComboForTesting()->ListIndex(), -1);
    EXPECT_EQ(Value(), CComVariant(L"32"));
}

TEST_F(DataComboBox, HasEnumDataIsFalseBeforeAndWhenEveryChildIsLeftOut)
{
    Host();
    EXPECT_FALSE(HasEnumData());
    Bind(L"<enumeration><i name='a' code='1' includeIf='IsWired'/><i name='b'/></enumeration>");
    EXPECT_FALSE(HasEnumData());
}

// Device values, user choices and Hot puts, with the hot state and what the container saw.
TEST_F(DataComboBox, UserChoicesTurnHotAndBackEachTimeTellingTheContainer)
{
    Bind();
    Device(CComVariant(LONG{32}));
    // The device value's selection is a click too: the container hears of it, not hot.
    EXPECT_EQ(container->changes, std::vector<bool>{false});
    EXPECT_FALSE(Hot());
    combo->ChooseForTesting(2);
    EXPECT_TRUE(Hot());
    EXPECT_EQ(combo->ComboForTesting()->BackColor(), kHotColor);
    EXPECT_EQ(IndicatorMode(combo->StatusIndicator()->Control()), kStatusModeValueChanged);
    // A device value while hot is ignored.
    Device(CComVariant(LONG{33}));
    EXPECT_EQ(combo->ComboForTesting()->ListIndex(), 2);
    // Back to the committed entry: not hot, and the container still hears of it.
    combo->ChooseForTesting(0);
    EXPECT_FALSE(Hot());
    EXPECT_EQ(combo->ComboForTesting()->BackColor(), kOleWindow);
    EXPECT_EQ(container->changes, (std::vector<bool>{false, true, false}));
}

TEST_F(DataComboBox, ValueSetsRememberTheSelectedPositionForTheListButUserClicksDoNot)
{
    Bind();
    HWND window = combo->ComboForTesting()->hWnd();
    Device(CComVariant(L"33"));
    EXPECT_EQ(GetComboSelectedIndex(window), 1);
    combo->ChooseForTesting(2);
    EXPECT_EQ(GetComboSelectedIndex(window), 1);
    CComVariant user(L"35");
    ASSERT_OK(data->SetUserValue(&user));
    EXPECT_EQ(GetComboSelectedIndex(window), 2);
}

TEST_F(DataComboBox, EndedControlForgetsItsListPositionAndItsWindowProcedure)
{
    Bind();
    HWND window = combo->ComboForTesting()->hWnd();
    HWND own = combo->hWnd();
    EXPECT_EQ(GetWindowLongPtrW(own, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&controls::ComboOwnerDrawWndProc));
    Device(CComVariant(L"33"));
    ASSERT_EQ(GetComboSelectedIndex(window), 1);
    container->callers.clear();
    data.Release();
    driver = CComDispatchDriver();
    unknown.Release();
    combo = nullptr;
    DestroyWindow(host);
    PumpPendingMessages();
    EXPECT_EQ(GetComboSelectedIndex(window), -1);
}

// A control loaded from a template (no InitProperties) made its list owner-drawn without the
// painter, so the dropped list was empty.
TEST_F(DataComboBox, ControlLoadedFromATemplateDroppedAnEmptyList)
{
    const std::vector<BYTE> bytes = TemplateStream();
    Host(&bytes);
    EXPECT_EQ(GetWindowLongPtrW(combo->hWnd(), GWLP_WNDPROC),
              reinterpret_cast<LONG_PTR>(&controls::ComboOwnerDrawWndProc));
    CComBSTR name;
    CComPtr<IDtmControl> dtmControl;
    ASSERT_OK(unknown->QueryInterface(IID_IDtmControl, reinterpret_cast<void**>(&dtmControl)));
    ASSERT_OK(dtmControl->get_Name(&name));
    EXPECT_EQ(name.str(), L"sensor1_digital_units");
    EXPECT_EQ(Value(), CComVariant(L""));
    Bind();
    Device(CComVariant(L"35"));
    EXPECT_EQ(GetComboSelectedIndex(combo->ComboForTesting()->hWnd()), 2);
    SendMessageW(combo->ComboForTesting()->hWnd(), CB_SHOWDROPDOWN, TRUE, 0);
    ExpectLooks("combo-template-dropped", true);
    SendMessageW(combo->ComboForTesting()->hWnd(), CB_SHOWDROPDOWN, FALSE, 0);
}

TEST_F(DataComboBox, NewControlSavesItsEmptyValueAndTheFontBesideItsExtent)
{
    Host();
    ControlPropertySet saved;
    ASSERT_OK(ControlPropertySet::FromBytes(Save(), &saved));
    std::vector<std::wstring> names;
    for (const auto& property : saved.Properties()) names.push_back(property.name);
    // A new control's value is Combo1's empty text, not the default "Combo1".
    EXPECT_EQ(names, (std::vector<std::wstring>{L"_extentx", L"_extenty", L"idtmdatacontrol_value", L"font"}));
}

TEST_F(DataComboBox, ResizeKeepsAMinimumWidthAndPlacesTheListBesideTheIndicator)
{
    Host();
    combo->SetWidth(300);
    PumpPendingMessages();
    // Places are whole pixels of 15 twips.
    EXPECT_NEAR(combo->Width(), 500, 15);
    const float indicator = combo->StatusIndicator()->Width();
    const wren::ComboBox* list = combo->ComboForTesting();
    EXPECT_NEAR(list->Left(), indicator + 10, 15);
    EXPECT_NEAR(list->Left() + list->Width(), combo->Width(), 15);
    EXPECT_EQ(combo->Height(), list->Height());
}

TEST_F(DataComboBox, SelectionTextMembersDoNothing)
{
    Host();
    CComVariant text(L"abc");
    ASSERT_OK(driver.PutPropertyByName(L"SelText", &text));
    CComVariant read;
    ASSERT_OK(driver.GetPropertyByName(L"SelText", &read));
    EXPECT_EQ(read, CComVariant(L""));
    CComVariant name;
    ASSERT_OK(driver.GetPropertyByName(L"name", &name));
    EXPECT_EQ(name, CComVariant(L"Combo1"));
}

// Pictures of the control: normal, hot, disabled, with a status, and the dropped list whose entry
// of the value is white and the others yellow.
TEST_F(DataComboBox, LooksAsExpected)
{
    Bind();
    Device(CComVariant(L"33"));
    ExpectLooks("combo-normal");
    combo->ChooseForTesting(2);
    ExpectLooks("combo-hot");
    ASSERT_OK(data->put_Hot(VARIANT_FALSE));
    ASSERT_OK(data->SetMode(kStatusModeReadError, CComBSTR(L"")));
    ExpectLooks("combo-mode-101");
    ASSERT_OK(data->put_Access(kAccessReadOnly));
    ExpectLooks("combo-disabled");
    ASSERT_OK(data->put_Access(kAccessReadWrite));
    Device(CComVariant(L"33"));
    SendMessageW(combo->ComboForTesting()->hWnd(), CB_SHOWDROPDOWN, TRUE, 0);
    ExpectLooks("combo-dropped", true);
    SendMessageW(combo->ComboForTesting()->hWnd(), CB_SHOWDROPDOWN, FALSE, 0);
}

}  // namespace
}  // namespace wren::test
