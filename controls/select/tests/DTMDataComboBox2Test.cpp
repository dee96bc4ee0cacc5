// The data combo box with its selection label: what the label shows for each value, its colours by
// hot state and focus, the click that drops the list, what follows on the label (Enable, Visible,
// TabIndex, the look), its layout over the combo box, its persisted keys and its pictures.

#include "controls/select/ComboOwnerDraw.h"
#include "controls/select/DTMDataComboBox2.h"
#include "controls/select/DTMListControl.h"
#include "controls/select/tests/DataComboFixture.h"
#include "platform/persist/ControlPropertyStream.h"

#include <algorithm>
#include <cwctype>
#include <map>
#include <string>
#include <vector>

namespace wren::test {
namespace {

using controls::DTMDataComboBox2;
using controls::GetComboSelectedIndex;

class DataComboBox2 : public DataComboFixture<DTMDataComboBox2, _DTMDataComboBox2, &IID__DTMDataComboBox2,
                                              DISPID_DTMDataComboBox2_HasEnumData> {
protected:
    DataComboBox2() : DataComboFixture(L"WrenDataComboBox2Test") {}

    std::wstring Caption() { return combo->LabelForTesting()->Caption(); }
    OLE_COLOR LabelColour() { return combo->LabelForTesting()->BackColor(); }
};

// Values put, in order, with the caption, the selection and Value get after each. A value that
// matched no entry kept the list's entry before it, which Value gave back in its place.
TEST_F(DataComboBox2, LabelShowsTheEntryOrTheValueAsUndefinedAndTheListFollows)
{
    Bind();
    struct Step {
        const char* what;
        CComVariant put;
        std::wstring caption;
        LONG selected;
        CComVariant read;
    };
    const Step steps[] = {
        {"no entry yet", CComVariant(L"99"), L"99 [Undefined]", 3, CComVariant(L"99")},
        {"an entry", CComVariant(LONG{33}), L"degF", 1, CComVariant(L"33")},
        {"no match selects the undefined row", CComVariant(L"77"), L"77 [Undefined]", 3, CComVariant(L"77")},
        {"empty text shows no entry", CComVariant(L""), L"", -1, CComVariant(L"")},
        {"another entry", CComVariant(L"35"), L"Kelvin", 2, CComVariant(L"35")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        Put(step.put);
        EXPECT_EQ(Caption(), step.caption);
        EXPECT_EQ(combo->ComboForTesting()->ListIndex(), step.selected);
        EXPECT_EQ(Value(), step.read);
    }
}

TEST_F(DataComboBox2, NullValueIsLoggedAndTheLabelKeepsItsCaption)
{
    Bind();
    Put(CComVariant(L"32"));
    const std::size_t before = dtm->LogEntries().size();
    CComVariant null;
    null.vt = VT_NULL;
    ASSERT_OK(data->put_Value(null));
    EXPECT_EQ(Caption(), L"degC");
    const std::vector<LogEntry> entries = dtm->LogEntries();
    ASSERT_EQ(entries.size(), before + 1);
    EXPECT_EQ(entries.back().source, L"DTMDataComboBox2");
    EXPECT_EQ(entries.back().text.rfind(L"Error on SetComboValue94 ,Description = ", 0), 0U) << entries.back().text;
}

TEST_F(DataComboBox2, EmptyEnumerationShowsEveryValueUndefinedDuplicateCodesShowTheLater)
{
    Bind(L"<enumeration/>");
    Put(CComVariant(L"32"));
    EXPECT_EQ(Caption(), L"32 [Undefined]");
    Enumerate(L"<enumeration><i name='a' code='1' label='A'/><i name='b' code='1' label='B'/></enumeration>");
    Put(CComVariant(L"1"));
    EXPECT_EQ(Caption(), L"B");
    EXPECT_EQ(GetComboSelectedIndex(combo->ComboForTesting()->hWnd()), 1);
}

// The label's colour through hot puts and the focus of the combo box.
TEST_F(DataComboBox2, LabelIsYellowWhileHotHighlightedWhileFocusedElseWindowColoured)
{
    Bind();
    Device(CComVariant(L"32"));
    EXPECT_EQ(LabelColour(), kOleWindow);
    ASSERT_OK(data->put_Hot(VARIANT_TRUE));
    EXPECT_EQ(LabelColour(), kHotColor);
    EXPECT_EQ(combo->ComboForTesting()->BackColor(), kHotColor);
    ASSERT_OK(data->put_Hot(VARIANT_FALSE));
    EXPECT_EQ(LabelColour(), kOleWindow);
    EXPECT_EQ(combo->ComboForTesting()->BackColor(), kOleWindow);

    SetFocus(combo->ComboForTesting()->hWnd());
    EXPECT_EQ(LabelColour(), kOleHighlight);
    SetFocus(parent);
    EXPECT_EQ(LabelColour(), kOleWindow);
    // A hot control keeps the label's colour when the focus leaves.
    SetFocus(combo->ComboForTesting()->hWnd());
    ASSERT_OK(data->put_Hot(VARIANT_TRUE));
    SetFocus(parent);
    EXPECT_EQ(LabelColour(), kHotColor);
}

// The focused label kept the button text colour on the highlight: grey on navy.
TEST_F(DataComboBox2, FocusedLabelShowedButtonTextOnTheHighlight)
{
    Bind();
    Device(CComVariant(L"32"));
    wren::Label* label = combo->LabelForTesting();
    const OLE_COLOR text = label->ForeColor();
    SetFocus(combo->ComboForTesting()->hWnd());
    EXPECT_EQ(label->BackColor(), kOleHighlight);
    EXPECT_EQ(label->ForeColor(), OLE_COLOR{0x8000000E});  // the highlight text colour
    SetFocus(parent);
    EXPECT_EQ(label->ForeColor(), text);
    // Turning hot while focused: yellow with the label's own text colour.
    SetFocus(combo->ComboForTesting()->hWnd());
    ASSERT_OK(data->put_Hot(VARIANT_TRUE));
    EXPECT_EQ(label->BackColor(), kHotColor);
    EXPECT_EQ(label->ForeColor(), text);
    SetFocus(parent);
    EXPECT_EQ(label->ForeColor(), text);
}

// A click on the label drops the list; the user's choice is in the label before the container hears.
TEST_F(DataComboBox2, ClickOnTheLabelDropsTheListAndAChoiceShowsBeforeTheContainerHears)
{
    Bind();
    Device(CComVariant(L"32"));
    HWND list = combo->ComboForTesting()->hWnd();
    UserInput::Click(combo->LabelForTesting()->hWnd(), POINT{10, 5});
    EXPECT_NE(SendMessageW(list, CB_GETDROPPEDSTATE, 0, 0), 0);
    SendMessageW(list, CB_SHOWDROPDOWN, FALSE, 0);
    std::wstring heard;
    container->onChange = [&] { heard = Caption(); };
    combo->ChooseForTesting(2);
    EXPECT_EQ(heard, L"Kelvin");
    EXPECT_TRUE(Hot());
    EXPECT_EQ(LabelColour(), kHotColor);
}

TEST_F(DataComboBox2, EnableVisibleAndTheLookFollowOnTheLabel)
{
    Bind();
    wren::Label* label = combo->LabelForTesting();
    ASSERT_OK(data->put_Access(kAccessReadOnly));
    EXPECT_FALSE(label->Enabled());
    ASSERT_OK(data->put_Access(kAccessReadWrite));
    EXPECT_TRUE(label->Enabled());

    CComPtr<IDtmControl> control;
    ASSERT_OK(unknown->QueryInterface(IID_IDtmControl, reinterpret_cast<void**>(&control)));
    ASSERT_OK(control->put_Visible(VARIANT_FALSE));
    for (const wchar_t* name : {L"Combo1", L"DTMStatusControl1", L"TooltipLabel", L"Frame1", L"Label1"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(combo->Controls.Item(name)->Visible());
    }
    ASSERT_OK(control->put_Visible(VARIANT_TRUE));

    CComVariant bold(true);
    ASSERT_OK(driver.PutPropertyByName(L"FontBold", &bold));
    CComVariant fore(LONG{0xFF});
    ASSERT_OK(driver.PutPropertyByName(L"ForeColor", &fore));
    EXPECT_TRUE(label->FontBold());
    EXPECT_TRUE(combo->ComboForTesting()->FontBold());
    EXPECT_EQ(label->ForeColor(), 0xFFU);
    // Properties that are no part of the look stay with the combo box.
    CComVariant help(LONG{7});
    ASSERT_OK(driver.PutPropertyByName(L"HelpContextID", &help));
    EXPECT_EQ(combo->ComboForTesting()->HelpContextID(), 7);
    EXPECT_EQ(label->HelpContextID(), 0);
    CComVariant font;
    ASSERT_OK(driver.GetPropertyByName(L"Font", &font));
    CComPtr<IFontDisp> comboFont;
    ASSERT_OK(combo->ComboForTesting()->get_Font(&comboFont));
    EXPECT_TRUE(CComPtr<IUnknown>(font.pdispVal).IsEqualObject(comboFont));
}

TEST_F(DataComboBox2, TabIndexNumbersTheInnerControlsAndOverflowsAfterTheFirst)
{
    Bind();
    CComVariant five(SHORT{5});
    EXPECT_OK(driver.PutPropertyByName(L"TabIndex", &five));
    // 32764 + 4 does not fit 16 bits: Combo1 to Frame1 are set, then the put fails.
    CComVariant high(SHORT{32764});
    EXPECT_HR(HResultFromErrorNumber(kErrOverflow), driver.PutPropertyByName(L"TabIndex", &high));
    CComVariant highest(SHORT{32763});
    EXPECT_OK(driver.PutPropertyByName(L"TabIndex", &highest));
}

TEST_F(DataComboBox2, FrameCoversTheSelectionFieldAndLeavesTheButtonFree)
{
    Host();
    combo->SetWidth(4000);
    PumpPendingMessages();
    const wren::ComboBox* list = combo->ComboForTesting();
    const wren::Frame* frame = combo->FrameForTesting();
    const wren::Label* label = combo->LabelForTesting();
    // Places are whole pixels of 15 twips.
    EXPECT_NEAR(frame->Left(), list->Left(), 15);
    EXPECT_NEAR(frame->Width(), list->Width() - 277, 15);
    EXPECT_NEAR(frame->Top(), 0, 15);
    EXPECT_EQ(label->Container(), frame);
    EXPECT_NEAR(label->Width(), frame->Width(), 15);
    EXPECT_NEAR(label->Height(), frame->Height(), 15);
    EXPECT_EQ(label->BorderStyle(), 1);
    EXPECT_EQ(label->Caption(), L"");
}

// The keys of DTMDataComboBox, in its order; the label's caption and colours are not among them
// (the caption comes from the value read).
TEST_F(DataComboBox2, StreamRoundTripKeepsTheComboKeysAndNotTheLabel)
{
    Bind();
    CComPtr<IDtmControl> control;
    ASSERT_OK(unknown->QueryInterface(IID_IDtmControl, reinterpret_cast<void**>(&control)));
    ASSERT_OK(control->put_Name(CComBSTR(L"sensor1_digital_units")));
    Device(CComVariant(L"35"));
    CComVariant tip(L"pick a unit");
    ASSERT_OK(driver.PutPropertyByName(L"ToolTipText", &tip));
    CComVariant drop(SHORT{1});
    ASSERT_OK(driver.PutPropertyByName(L"OLEDropMode", &drop));
    const std::vector<BYTE> bytes = Save();
    ControlPropertySet saved;
    ASSERT_OK(ControlPropertySet::FromBytes(bytes, &saved));
    std::vector<std::wstring> names;
    for (const auto& property : saved.Properties()) names.push_back(property.name);
    EXPECT_EQ(names,
              (std::vector<std::wstring>{L"_extentx", L"_extenty", L"idtmdatacontrol_name", L"idtmdatacontrol_value",
                                         L"idtmdatacontrol_previousvalue", L"font", L"tooltiptext", L"oledropmode"}));

    // A second control loads the keys and shows the value once its enumeration is there.
    container->callers.clear();
    data.Release();
    driver = CComDispatchDriver();
    unknown.Release();
    combo = nullptr;
    DestroyWindow(host);
    PumpPendingMessages();
    Host(&bytes);
    CComVariant read;
    ASSERT_OK(driver.GetPropertyByName(L"OLEDropMode", &read));
    EXPECT_EQ(read, CComVariant(SHORT{1}));
    ASSERT_OK(driver.GetPropertyByName(L"ToolTipText", &read));
    EXPECT_EQ(read, CComVariant(L"pick a unit"));
    EXPECT_EQ(Value(), CComVariant(L"35"));
    // The value read has no entry yet.
    EXPECT_EQ(Caption(), L"35 [Undefined]");
    EXPECT_EQ(Save(), bytes);
    Bind();
    Put(CComVariant(L"35"));
    EXPECT_EQ(Caption(), L"Kelvin");
}

// A control loaded from a template (no InitProperties) made its list owner-drawn without the
// painter, so the list dropped by a click on the label was empty.
TEST_F(DataComboBox2, ControlLoadedFromATemplateDroppedAnEmptyList)
{
    const std::vector<BYTE> bytes = TemplateStream();
    Host(&bytes);
    EXPECT_EQ(GetWindowLongPtrW(combo->hWnd(), GWLP_WNDPROC),
              reinterpret_cast<LONG_PTR>(&controls::ComboOwnerDrawWndProc));
    Bind();
    Device(CComVariant(L"32"));
    UserInput::Click(combo->LabelForTesting()->hWnd(), POINT{10, 5});
    ExpectLooks("combo2-template-dropped", true);
    SendMessageW(combo->ComboForTesting()->hWnd(), CB_SHOWDROPDOWN, FALSE, 0);
}

// Two members of one name or one DISPID would answer for each other: each name has one DISPID, used
// by no other name. The second combo box differs from the first only in HasEnumData's.
TEST(SelectionDispatchMaps, EachMemberHasItsOwnDispid)
{
    const auto check = [](const DispatchTable* table) {
        std::map<std::wstring, DISPID> byName;
        std::map<DISPID, std::wstring> byId;
        for (std::size_t i = 0; i < table->count; ++i) {
            const DispatchMember& member = table->members[i];
            std::wstring name(member.name);
            std::transform(name.begin(), name.end(), name.begin(), ::towlower);
            const auto [named, newName] = byName.emplace(name, member.dispid);
            EXPECT_EQ(named->second, member.dispid) << member.name;
            const auto [id, newId] = byId.emplace(member.dispid, name);
            EXPECT_EQ(id->second, name) << std::hex << member.dispid;
        }
        return byName;
    };
    const auto first = check(controls::DTMDataComboBox::_DispatchTableOfClass());
    auto second = check(DTMDataComboBox2::_DispatchTableOfClass());
    check(controls::DTMListControl::_DispatchTableOfClass());
    EXPECT_EQ(second.at(L"idtmenumeration_hasenumdata"), 0x6003004D);
    EXPECT_EQ(first.at(L"idtmenumeration_hasenumdata"), 0x6003004C);
    second[L"idtmenumeration_hasenumdata"] = 0x6003004C;
    EXPECT_EQ(first, second);
}

// Pictures: normal, a value that is no entry, hot, and the dropped list of a hot control (the
// value's entry white, the others yellow) under the label, highlighted while the list has the focus.
TEST_F(DataComboBox2, LooksAsExpected)
{
    Bind();
    Device(CComVariant(L"33"));
    ExpectLooks("combo2-normal");
    Device(CComVariant(L"77"));
    ExpectLooks("combo2-undefined");
    Device(CComVariant(L"33"));
    combo->ChooseForTesting(2);
    ExpectLooks("combo2-hot");
    UserInput::Click(combo->LabelForTesting()->hWnd(), POINT{10, 5});
    ExpectLooks("combo2-dropped", true);
    SendMessageW(combo->ComboForTesting()->hWnd(), CB_SHOWDROPDOWN, FALSE, 0);
}

}  // namespace
}  // namespace wren::test
