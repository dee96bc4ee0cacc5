// The data-control base on a small data control of the tests' own (a text box as inner control,
// the value shown as its text): the common members through IDtmControl, IDTMDataControl and late
// binding, the hot state with its colours and indicator, user changes reaching the container, the
// tooltip, failures logged by the value setters, and the common persisted keys.

#include "controls/DTMStatusControl.h"
#include "controls/Tooltip.h"
#include "controls/data/DataControl.h"
#include "controls/data/tests/DataControlTestSupport.h"
#include "platform/controls/CommCtrl.h"
#include "platform/ole/ConnectionPoints.h"
#include "platform/persist/ControlPropertyStream.h"
#include "platform/persist/MemoryStream.h"
#include "platform/tests/PersistTestSupport.h"
#include "platform/usercontrol/RuntimeFunctions.h"
#include "platform/windows/MessageWait.h"
#include "testsupport/MainApartment.h"

#include <functional>

// Drives a minimal data control the way a page does and checks what the base class does with
// values, user edits and stored keys. The fixture's Bind creates the control, loads or initialises
// it, places it in a window and gives it a business object and a container; the tests then act
// through its interfaces and look at the text box, the indicator and the recorded calls. A value
// given from outside reaches the text box through ShowValue, while TypeForTesting plays the user.
// Everything runs in one single-threaded apartment, so posted messages are handled only when the
// tests pump them.
WREN_TEST_MAIN_APARTMENT(COINIT_APARTMENTTHREADED);

DECLARE_CLSID(TestDataControl, "5C0B5E0E-1D7B-4B53-9A39-3E0F61D1A001");
DECLARE_IID(_TestDataControl, "5C0B5E0E-1D7B-4B53-9A39-3E0F61D1A002");
inline constexpr IID DIID___TestDataControl = GuidFromLiteral("5C0B5E0E-1D7B-4B53-9A39-3E0F61D1A003");

// The destructor is protected and not virtual, so nobody can delete a control through this
// interface; its life ends with its last reference.
struct _TestDataControl : _DTMDataControlMembers {
protected:
    ~_TestDataControl() = default;
};

// The value is shown as Text1's text; a value whose text is "fail" cannot be shown.
class TestDataControl : public wren::UserControl<TestDataControl, &CLSID_TestDataControl,
                                                 wren::controls::DataControlMembers<TestDataControl, _TestDataControl>,
                                                 &DIID___TestDataControl> {
public:
    // IDispatch is answered through _TestDataControl, because the class reaches IDispatch by more
    // than one base and the cast needs a named path.
    BEGIN_COM_MAP(TestDataControl)
        COM_INTERFACE_ENTRY(_TestDataControl)
        COM_INTERFACE_ENTRY2(IDispatch, _TestDataControl)
        DATA_CONTROL_COM_ENTRIES()
        USER_CONTROL_COM_ENTRIES()
    END_COM_MAP()
    BEGIN_DISPATCH_MAP(TestDataControl)
        DATA_CONTROL_DISPATCH_ENTRIES(TestDataControl)
    END_DISPATCH_MAP()
    BEGIN_MSG_MAP(TestDataControl)
        CHAIN_MSG_MAP(UserControlMap)
    END_MSG_MAP()

    TestDataControl() : UserControl(L"TestDataControl") {}

    HRESULT CreateConstituents() override
    {
        // The text box has to exist first, since AddCommonConstituents takes it as the inner
        // control, the one the tests later see coloured, disabled and hidden.
        Text1 = Controls.Add<wren::TextBox>(L"Text1");
        // A constituent that cannot be created comes back as null, with the reason left in Err.
        if (Text1 == nullptr) return wren::Err().HResult();
        Text1->Move(480, 0, 2500, 315);
        return AddCommonConstituents(Text1, 0, 0, 375, 375);
    }
    HRESULT UserControl_ReadProperties(wren::PropertyBag& bag) override
    {
        // "Text1" is the value used when the stream has no value key, which
        // StreamWithoutKeysGivesTheDefaults checks. UserControl_WriteProperties passes the same
        // default; keep the two equal, or a value left out when saving could load as another one.
        return ReadCommonProperties(bag, CComVariant(L"Text1"));
    }
    HRESULT UserControl_WriteProperties(wren::PropertyBag& bag) override
    {
        return WriteCommonProperties(bag, CComVariant(L"Text1"), wren::controls::PreviousValueKey::AfterAccess);
    }
    void UserControl_Terminate() override { ReleaseCommon(); }

    // The user types text.
    HRESULT TypeForTesting(const wchar_t* text)
    {
        // Setting the text does not by itself count as an edit: ShowValue does it as well without
        // turning the control hot. The call of UserValueChanged is what makes it the user's
        // change.
        Text1->SetText(text);
        return UserValueChanged();
    }
    // Null until CreateConstituents has run.
    wren::TextBox* Text1 = nullptr;

protected:
    const wchar_t* LoggerName() const override { return L"TestDataControl"; }
    const wchar_t* TooltipOwnerName() const override { return L"TestDataControl"; }
    const wchar_t* DeviceValueErrorText() const override { return L"Error on Test IDTMDataControl_SetDeviceValue"; }
    HRESULT ShowValue(const VARIANT& value) override
    {
        // The text box is written last, so a value that cannot be converted (Null, error 94) or
        // that reads "fail" (error 380) leaves the shown text as it was.
        std::wstring text;
        const HRESULT hr = TextOf(value, &text);
        if (FAILED(hr)) return hr;
        if (text == L"fail") return wren::Err().Raise(kErrInvalidPropertyValue);
        Text1->SetText(text);
        return S_OK;
    }
    HRESULT ReadValueBack() override
    {
        // The value is rebuilt from the shown text, so its type becomes a string: a number 5 that
        // was shown reads back as "5".
        const CComVariant text(Text1->Text().c_str());
        return m_value.Copy(&text);
    }
};

namespace wren::test {
namespace {

class DataControlBase : public ControlLibraryFixture {
protected:
    DataControlBase() : ControlLibraryFixture(L"WrenDataControlTest") {}
    // The container's callers hold references to the control just as the three pointers do, so
    // they are emptied first; otherwise the control would outlive this body. The pump then lets
    // messages still waiting be handled while the fixture's base is intact.
    ~DataControlBase() override
    {
        container->callers.clear();
        data.Release();
        dtmControl.Release();
        unknown.Release();
        PumpPendingMessages();
    }

    // A new control (InitNew) in a host window, bound as a page binds it; a control bound before is
    // let go first.
    void Bind(const std::vector<BYTE>* saved = nullptr)
    {
        // These are the fixture's own references. A control that has reported a user change is
        // also held by container->callers, which is not emptied here.
        data.Release();
        dtmControl.Release();
        unknown.Release();
        CComObject<TestDataControl>* object = nullptr;
        ASSERT_OK(CComObject<TestDataControl>::CreateInstance(&object));
        // CreateInstance returns an object with a reference count of zero, and this assignment
        // takes the first reference. The cast chooses one of the several bases that lead to
        // IUnknown.
        unknown = static_cast<IDtmControl*>(object);
        // A plain pointer without a reference, for looking at members no interface offers; it is
        // valid as long as unknown holds the object.
        control = object;
        CComPtr<IPersistStreamInit> persist;
        ASSERT_OK(unknown->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)));
        // A control gets either Load or InitNew, not both, and gets it before it is attached to
        // its window.
        if (saved != nullptr) {
            CComPtr<IStream> stream;
            ASSERT_OK(CreateStreamOnBytes(*saved, &stream));
            ASSERT_OK(persist->Load(stream));
        } else {
            ASSERT_OK(persist->InitNew());
        }
        ASSERT_OK(AtlAxAttachControl(unknown, HostWindow(RECT{4, 4, 300, 40}), nullptr));
        ASSERT_OK(unknown->QueryInterface(IID_IDtmControl, reinterpret_cast<void**>(&dtmControl)));
        ASSERT_OK(unknown->QueryInterface(IID_IDTMDataControl, reinterpret_cast<void**>(&data)));
        // Init is the call that hands over the business object;
        // StoredMembersComeBackUnchangedAndOneNameServesBoth shows that putting GenericDtm does
        // not store one.
        ASSERT_OK(dtmControl->Init(dtm));
        ASSERT_OK(dtmControl->put_DtmContainer(container));
        PumpPendingMessages();
    }

    std::vector<BYTE> Save() { return SavedStream(unknown); }

    void Device(const CComVariant& value) { GiveDeviceValue(data, value); }
    std::wstring ValueText()
    {
        // The value is converted to text, so tests that use this helper do not check its type;
        // those that care compare the variant itself.
        CComVariant value;
        EXPECT_OK(data->get_Value(&value));
        std::wstring text;
        EXPECT_OK(rt::CStr(value, &text));
        return text;
    }
    bool Hot() { return IsHot(data); }
    // The answer is -1 when the indicator does not return a Long.
    LONG Mode() { return IndicatorMode(control->StatusIndicator()->Control()); }
    std::wstring IndicatorText()
    {
        CComVariant text;
        EXPECT_OK(control->StatusIndicator()->Object().GetPropertyByName(L"IDTMStatusControl_Text", &text));
        return text.vt == VT_BSTR ? std::wstring(text.bstrVal) : L"<none>";
    }

    CComPtr<IUnknown> unknown;
    TestDataControl* control = nullptr;
    CComPtr<IDtmControl> dtmControl;
    CComPtr<IDTMDataControl> data;
};

TEST_F(DataControlBase, DeviceValueIsShownCommittedAndNotHot)
{
    Bind();
    // A number is given on purpose: the text box and the committed text hold "42", while
    // PreviousValue must still be the Long 42 and not its text.
    Device(CComVariant(LONG{42}));
    EXPECT_EQ(control->Text1->Text(), L"42");
    EXPECT_EQ(control->CommittedText(), L"42");
    EXPECT_FALSE(Hot());
    EXPECT_EQ(control->Text1->BackColor(), kOleWindow);
    CComVariant previous;
    ASSERT_OK(data->get_PreviousValue(&previous));
    EXPECT_EQ(previous, CComVariant(LONG{42}));
}

// A by-reference value put as PreviousValue is stored as the value it refers to: the caller's
// variable may change or go.
TEST_F(DataControlBase, PreviousValueKeepsTheValueOfAReferenceNotTheReference)
{
    Bind();
    LONG callers = 5;
    ASSERT_OK(data->put_PreviousValue(ReferenceTo(&callers)));
    // PreviousValue must read 5 afterwards; a 6 would mean that the reference had been stored.
    callers = 6;
    CComVariant previous;
    ASSERT_OK(data->get_PreviousValue(&previous));
    EXPECT_EQ(previous, CComVariant(LONG{5}));
}

// Value put kept the reference, so both read the caller's variable as it was later.
TEST_F(DataControlBase, ValueByReferenceReadTheCallersLaterVariable)
{
    Bind();
    // The variable holds 5 when it is put and 6 when the values are read. Both reads give 5: Value
    // as the string that ReadValueBack builds from the text box, PreviousValue still as a Long.
    const ReadAfterReference read = PutValueByReference(data, 5, 6);
    EXPECT_EQ(read.value, CComVariant(L"5"));
    EXPECT_EQ(read.previous, CComVariant(LONG{5}));
}

// The user's edits against the committed value: the table lists the typed texts in order and, for
// each, the hot state, the background, the indicator's mode and what the container saw.
TEST_F(DataControlBase, UserEditsTurnHotUntilTheCommittedTextReturns)
{
    Bind();
    // "7" becomes the committed text against which the steps below are judged.
    Device(CComVariant(L"7"));
    struct Step {
        const wchar_t* typed;
        bool hot;
        OLE_COLOR back;
        LONG mode;
    };
    // Hot depends on comparing the text with the committed one, not on the number of edits: "8"
    // and "9" differ from "7", and typing "7" again undoes colour and mode as well.
    const Step steps[] = {
        {L"8", true, kHotColor, kStatusModeValueChanged},
        {L"9", true, kHotColor, kStatusModeValueChanged},
        {L"7", false, kOleWindow, kStatusModeNone},
    };
    std::vector<bool> expected;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.typed);
        ASSERT_OK(control->TypeForTesting(step.typed));
        EXPECT_EQ(Hot(), step.hot);
        EXPECT_EQ(control->Text1->BackColor(), step.back);
        EXPECT_EQ(Mode(), step.mode);
        // The container reads Hot inside the call it receives. Expecting True, True, False
        // therefore also checks that the control has settled its hot state before it reports the
        // change.
        expected.push_back(step.hot);
    }
    // Every change reaches the container, also the one back to the committed text.
    EXPECT_EQ(container->changes, expected);
    ASSERT_EQ(container->callers.size(), 3u);
    // The container is given the control itself, so it can tell which of its controls changed.
    EXPECT_TRUE(container->callers[0].IsEqualObject(dtmControl));
}

TEST_F(DataControlBase, UserEditWithoutContainerOnlyTurnsHot)
{
    Bind();
    // Bind has already set a container, so it is taken away again before the edit.
    ASSERT_OK(dtmControl->put_DtmContainer(nullptr));
    Device(CComVariant(L"1"));
    ASSERT_OK(control->TypeForTesting(L"2"));
    EXPECT_TRUE(Hot());
    EXPECT_TRUE(container->changes.empty());
}

TEST_F(DataControlBase, DeviceValueWhileHotChangesNothingNotEvenTheCommittedText)
{
    Bind();
    Device(CComVariant(L"1"));
    ASSERT_OK(control->TypeForTesting(L"2"));
    // The call succeeds although the value is ignored, because GiveDeviceValue expects success.
    // The user's "2" is not overwritten, and "1" remains the text that edits are compared with.
    Device(CComVariant(L"3"));
    EXPECT_EQ(control->Text1->Text(), L"2");
    EXPECT_EQ(control->CommittedText(), L"1");
    EXPECT_TRUE(Hot());
    // Hot put False commits what is shown; the next device value is taken.
    ASSERT_OK(data->put_Hot(VARIANT_FALSE));
    // The committed text moves from "1" to the shown "2" without any value being put, and the
    // control accepts device values again.
    EXPECT_EQ(control->CommittedText(), L"2");
    Device(CComVariant(L"3"));
    EXPECT_EQ(control->Text1->Text(), L"3");
}

TEST_F(DataControlBase, UserValueTurnsHotWithoutColourOrStatus)
{
    Bind();
    // The indicator gets a mode of its own first, so that the last check can tell a mode left
    // alone from one that was reset. A typed edit would have changed it to
    // kStatusModeValueChanged.
    ASSERT_OK(data->SetMode(kStatusModeNormal, CComBSTR(L"")));
    CComVariant value(L"5");
    ASSERT_OK(data->SetUserValue(&value));
    EXPECT_TRUE(Hot());
    EXPECT_EQ(control->Text1->Text(), L"5");
    EXPECT_EQ(control->Text1->BackColor(), kOleWindow);
    EXPECT_EQ(Mode(), kStatusModeNormal);
}

TEST_F(DataControlBase, HotPutColoursTheInnerControlAndSetsTheIndicator)
{
    Bind();
    // No value changes here: the put alone has to bring the same colour and mode as a typed edit,
    // and the put of False has to take both back.
    ASSERT_OK(data->put_Hot(VARIANT_TRUE));
    EXPECT_EQ(control->Text1->BackColor(), kHotColor);
    EXPECT_EQ(Mode(), kStatusModeValueChanged);
    ASSERT_OK(data->put_Hot(VARIANT_FALSE));
    EXPECT_EQ(control->Text1->BackColor(), kOleWindow);
    EXPECT_EQ(Mode(), kStatusModeNone);
}

// A read error stays until a value is shown: clearing the hot state (as a page's Next does) reads
// nothing. Each row runs its steps on a new control and ends with the indicator's mode and text.
TEST_F(DataControlBase, ReadErrorMarkStaysUntilAValueIsShown)
{
    // The calls a page or a user can make, as named steps, so that a row reads as a sequence.
    enum class Step { ReadError, HotOff, DeviceValue, Type, Shown };
    struct Row {
        const char* what;
        std::vector<Step> steps;
        LONG mode;
        const wchar_t* text;
    };
    const wchar_t* const refused = L"Read Error: The device does not implement the command";
    // The first two rows and the last differ only in whether an edit came between. Without one,
    // putting Hot False leaves the error mark alone. With one, the edit has already replaced the
    // mark by the mode for a changed value, and that is what Hot False clears.
    const Row rows[] = {
        {"read error, then hot off", {Step::ReadError, Step::HotOff}, kStatusModeReadError, refused},
        {"read error, hot off twice", {Step::ReadError, Step::HotOff, Step::HotOff}, kStatusModeReadError, refused},
        {"read error, then a value read", {Step::ReadError, Step::HotOff, Step::DeviceValue}, kStatusModeNone, L""},
        {"read error, then the page's mode for a value",
         {Step::ReadError, Step::HotOff, Step::Shown},
         kStatusModeNormal,
         L""},
        {"a value read, then edited and cleared", {Step::DeviceValue, Step::Type, Step::HotOff}, kStatusModeNone, L""},
        {"read error, then edited and cleared", {Step::ReadError, Step::Type, Step::HotOff}, kStatusModeNone, L""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row needs a new control, because the mark and the committed text would otherwise
        // carry over from the row before.
        Bind();
        for (const Step step : row.steps) {
            switch (step) {
            case Step::ReadError: ASSERT_OK(data->SetMode(kStatusModeReadError, CComBSTR(refused))); break;
            case Step::HotOff: ASSERT_OK(data->put_Hot(VARIANT_FALSE)); break;
            case Step::DeviceValue: Device(CComVariant(L"7")); break;
            case Step::Type: ASSERT_OK(control->TypeForTesting(L"8")); break;
            case Step::Shown: ASSERT_OK(data->SetMode(kStatusModeNormal, CComBSTR(L""))); break;
            }
        }
        EXPECT_EQ(Mode(), row.mode);
        // The text is checked along with the mode, since a cleared mark must not leave the old
        // error message behind.
        EXPECT_EQ(IndicatorText(), row.text);
        EXPECT_FALSE(Hot());
    }
}

TEST_F(DataControlBase, AccessDrivesEnable)
{
    Bind();
    // Read-only comes first and last, so disabling is tested both on a new control and on one that
    // had been enabled.
    const std::pair<LONG, bool> rows[] = {
        {kAccessReadOnly, false}, {kAccessWriteOnly, true}, {kAccessReadWrite, true}, {kAccessReadOnly, false}};
    for (const auto& [access, enabled] : rows) {
        SCOPED_TRACE(access);
        ASSERT_OK(data->put_Access(access));
        EXPECT_EQ(control->Text1->Enabled(), enabled);
        VARIANT_BOOL enable = VARIANT_FALSE;
        ASSERT_OK(dtmControl->get_Enable(&enable));
        EXPECT_EQ(enable != VARIANT_FALSE, enabled);
        // -1 is not among the values put, so a getter that wrote nothing would be noticed.
        LONG stored = -1;
        ASSERT_OK(data->get_Access(&stored));
        EXPECT_EQ(stored, access);
    }
}

TEST_F(DataControlBase, StoredMembersComeBackUnchangedAndOneNameServesBoth)
{
    Bind();
    ASSERT_OK(dtmControl->put_DataMode(kDataModeOffline));
    ASSERT_OK(data->put_Source(77));
    ASSERT_OK(data->put_Active(VARIANT_FALSE));
    ASSERT_OK(data->put_CanSubscribe(VARIANT_FALSE));
    CComDispatchDriver driver(unknown);
    CComVariant name(L"sensor1_digital_units");
    // The name is put late bound under the data interface's member name and read through
    // IDtmControl below; both interfaces share one stored name.
    ASSERT_OK(driver.PutPropertyByName(L"IDTMDataControl_Name", &name));
    CComBSTR read;
    ASSERT_OK(dtmControl->get_Name(&read));
    EXPECT_EQ(read.str(), L"sensor1_digital_units");
    LONG value = 0;
    ASSERT_OK(dtmControl->get_DataMode(&value));
    EXPECT_EQ(value, kDataModeOffline);
    ASSERT_OK(data->get_Source(&value));
    EXPECT_EQ(value, 77);
    // The flag starts True so that the False read back must come from the control.
    VARIANT_BOOL flag = VARIANT_TRUE;
    ASSERT_OK(data->get_Active(&flag));
    EXPECT_EQ(flag, VARIANT_FALSE);
    ASSERT_OK(data->get_CanSubscribe(&flag));
    EXPECT_EQ(flag, VARIANT_FALSE);
    // The business object is taken from Init alone.
    ASSERT_OK(dtmControl->put_GenericDtm(dtm));
    // The put above succeeds but stores nothing, so the getter answers null even though Bind
    // passed the same object to Init.
    CComPtr<IGenericDtm> none;
    ASSERT_OK(dtmControl->get_GenericDtm(&none));
    EXPECT_EQ(none, nullptr);
    CComPtr<IDtmContainerControl> kept;
    ASSERT_OK(dtmControl->get_DtmContainer(&kept));
    EXPECT_TRUE(kept.IsEqualObject(container));
}

// Puts of plain properties tell the container (by the member's DISPID, DISPID_UNKNOWN for keys that
// are no member of the control, such as "BackColor"); the definitions and GenericDtm do not.
TEST_F(DataControlBase, PlainPutsTellTheContainerDefinitionsDoNot)
{
    Bind();
    // The sink is advised only after Bind, so the changes made while the control is set up are not
    // heard.
    CComPtr<PropertySink> sink = PropertySink::AdviseTo(unknown);
    ASSERT_TRUE(sink);
    struct Row {
        const char* what;
        std::function<HRESULT()> put;
        std::vector<DISPID> heard;
    };
    // The rows keep a reference to this variable and pass on its borrowed pointer, so it must live
    // until the loop has ended.
    CComVariant item = Definition(L"<dataItem name='x'/>");
    // The order of the ids counts. Access announces Enable first, because putting the access also
    // sets whether the control is enabled, and then itself. Hot is followed by DISPID_UNKNOWN for
    // the changed background colour.
    const Row rows[] = {
        {"Hot", [&] { return data->put_Hot(VARIANT_TRUE); }, {data_control_dispid::kHot, DISPID_UNKNOWN}},
        {"Access",
         [&] { return data->put_Access(kAccessReadOnly); },
         {data_control_dispid::kEnable, data_control_dispid::kAccess}},
        {"Source", [&] { return data->put_Source(3); }, {data_control_dispid::kSource}},
        {"Value", [&] { return data->put_Value(CComVariant(L"4")); }, {data_control_dispid::kValue}},
        {"Name", [&] { return dtmControl->put_Name(CComBSTR(L"n")); }, {data_control_dispid::kName}},
        {"DataItemDef", [&] { return data->putref_DataItemDef(item.pdispVal); }, {}},
        {"GenericDtm", [&] { return dtmControl->put_GenericDtm(dtm); }, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // All rows use the same control and sink, so what the row before announced is dropped
        // here. The control's state is not reset: the Access row already runs on a control whose
        // Hot was put True.
        sink->changed.clear();
        ASSERT_OK(row.put());
        EXPECT_EQ(sink->changed, row.heard);
    }
}

// The text is the caller's, shown as given (the page translates its keys; a validator's message
// is no key).
TEST_F(DataControlBase, SetModeSetsTheIndicatorsModeAndText)
{
    Bind();
    // A translation is registered for exactly the text that is set, so a lookup in the control
    // would show up as the translated text.
    dtm->SetTranslation(L"Insecure Value", L"Insecure value (translated)");
    ASSERT_OK(data->SetMode(kStatusModeInvalidValue, CComBSTR(L"Insecure Value")));
    EXPECT_EQ(IndicatorText(), L"Insecure Value") << "not looked up";
    ASSERT_OK(data->SetMode(kStatusModeNotLoaded, CComBSTR(L"Insecure value (translated)")));
    EXPECT_EQ(Mode(), kStatusModeNotLoaded);
    EXPECT_EQ(IndicatorText(), L"Insecure value (translated)");
    // The control's own record of the mode must agree with what the indicator reports.
    EXPECT_EQ(control->StatusMode(), kStatusModeNotLoaded);
    ASSERT_OK(data->SetMode(kStatusModeNormal, CComBSTR(L"")));
    EXPECT_EQ(IndicatorText(), L"");
}

TEST_F(DataControlBase, ValueCheckersAnswerFalse)
{
    Bind();
    // Each answer is set to True before its call, so the False has to be written by the control.
    VARIANT_BOOL answer = VARIANT_TRUE;
    ASSERT_OK(data->Validate(&answer));
    EXPECT_EQ(answer, VARIANT_FALSE);
    answer = VARIANT_TRUE;
    ASSERT_OK(data->CanWrite(&answer));
    EXPECT_EQ(answer, VARIANT_FALSE);
    answer = VARIANT_TRUE;
    ASSERT_OK(data->IsError(&answer));
    EXPECT_EQ(answer, VARIANT_FALSE);
    CComBSTR text;
    ASSERT_OK(data->ErrorString(&text));
    // The null check stands apart because a null string also has length 0; the control must return
    // a real empty string.
    ASSERT_NE(text.m_str, nullptr);
    EXPECT_EQ(text.Length(), 0u);
}

TEST_F(DataControlBase, ASecondDataItemDefinitionWithoutHelpKeepsTheFirstHelp)
{
    Bind();
    dtm->SetTranslation(L"help_key", L"The sensor's units");
    CComVariant first = Definition(L"<dataItem name='units' label='l1' help='help_key'/>");
    // The help attribute is a key: the record keeps "help_key", and the tooltip shows its
    // translation.
    ASSERT_OK(data->putref_DataItemDef(first.pdispVal));
    EXPECT_EQ(control->TooltipText(), L"The sensor's units");
    CComVariant second = Definition(L"<dataItem name='units2' label='l2'/>");
    ASSERT_OK(data->putref_DataItemDef(second.pdispVal));
    // The definition reader leaves fields of absent attributes as they were, so the name changes
    // to "units2" while the help key of the first definition stays, and the tooltip with it.
    EXPECT_EQ(control->ItemRecord().Help, L"help_key");
    EXPECT_EQ(control->ItemRecord().name, L"units2");
    EXPECT_EQ(control->TooltipText(), L"The sensor's units");
    CComPtr<IDispatch> kept;
    ASSERT_OK(data->get_DataItemDef(&kept));
    // The definition object itself is replaced in full, unlike the record read from it.
    EXPECT_TRUE(kept.IsEqualObject(second.pdispVal));
}

TEST_F(DataControlBase, TooltipGoesWithVisible)
{
    Bind();
    dtm->SetTranslation(L"help_key", L"Help");
    CComVariant item = Definition(L"<dataItem name='units' help='help_key'/>");
    ASSERT_OK(data->putref_DataItemDef(item.pdispVal));
    // TooltipObject is cast in two steps, first to the interface it stands for and then to the
    // class, whose window only the class can show.
    auto* tooltip = static_cast<cTooltip*>(static_cast<_cTooltip*>(control->TooltipObject()));
    ASSERT_NE(tooltip, nullptr);
    EXPECT_NE(tooltip->WindowForTesting(), nullptr);
    // The Windows tooltip control is asked how many tools are registered with it, which proves
    // more than that a window exists.
    EXPECT_EQ(SendMessageW(tooltip->WindowForTesting(), TTM_GETTOOLCOUNT, 0, 0), 2);
    // Hiding the control hides the text box and the indicator and also gives up the tooltip
    // window; the object remains and answers null for it.
    ASSERT_OK(dtmControl->put_Visible(VARIANT_FALSE));
    EXPECT_FALSE(control->Text1->Visible());
    EXPECT_FALSE(control->StatusIndicator()->Visible());
    EXPECT_EQ(tooltip->WindowForTesting(), nullptr);
}

TEST_F(DataControlBase, ValueSettersLogTheirFailuresAndSucceed)
{
    Bind();
    struct Row {
        const wchar_t* what;
        bool device;
        const wchar_t* prefix;
    };
    // The error number follows the text without a space: 380 is what ShowValue raises for "fail".
    // The device row begins with the text this class returns from DeviceValueErrorText; the user
    // row does not use it.
    const Row rows[] = {
        {L"device", true, L"Error on Test IDTMDataControl_SetDeviceValue380 ,Description = "},
        {L"user", false, L"Error on IDTMDataControl_SetUserValue380 ,Description = "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::size_t before = dtm->LogCount(LogLevel::Error);
        CComVariant value(L"fail");
        // Both setters must return success although the value could not be shown; the log is the
        // only place where the failure appears.
        EXPECT_OK(row.device ? data->SetDeviceValue(&value) : data->SetUserValue(&value));
        ASSERT_EQ(dtm->LogCount(LogLevel::Error), before + 1);
        const LogEntry entry = dtm->LogEntries().back();
        EXPECT_EQ(entry.source, L"TestDataControl");
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; the wording of the description is left open.
        EXPECT_EQ(entry.text.rfind(row.prefix, 0), 0u) << entry.text;
    }
    // A user value that cannot be shown leaves the control not hot.
    EXPECT_FALSE(Hot());
    CComVariant null;
    // Null has no text form, so this fails in the conversion, before ShowValue compares the text,
    // and is logged with error 94 instead of 380.
    null.vt = VT_NULL;
    EXPECT_OK(data->SetDeviceValue(&null));
    EXPECT_EQ(dtm->LogEntries().back().text.rfind(L"Error on Test IDTMDataControl_SetDeviceValue94 ,", 0), 0u);
}

TEST_F(DataControlBase, LateBindingReachesTheSameMembers)
{
    Bind();
    // The driver works through IDispatch, so the names are looked up at run time; the results are
    // then read through the interfaces to show that both reach the same state.
    CComDispatchDriver driver(unknown);
    CComVariant value(L"12");
    ASSERT_OK(driver.InvokeN(L"IDTMDataControl_SetDeviceValue", {&value}));
    EXPECT_EQ(ValueText(), L"12");
    CComVariant hot(true);
    ASSERT_OK(driver.PutPropertyByName(L"IDTMDataControl_Hot", &hot));
    EXPECT_TRUE(Hot());
    // 0 is the read-only access, hence the disabled text box.
    CComVariant access(LONG{0});
    ASSERT_OK(driver.PutPropertyByName(L"IDTMDataControl_Access", &access));
    EXPECT_FALSE(control->Text1->Enabled());
}

// The common keys as a template stream holds them, read through the puts and written back.
TEST_F(DataControlBase, CommonKeysLoadThroughThePutsAndSaveOnlyWhatDiffers)
{
    ControlPropertySet set;
    set.Set(L"_extentx", LONG{6350});
    set.Set(L"_extenty", LONG{661});
    set.Set(L"idtmdatacontrol_name", std::wstring(L"alert_5_mode"));
    // An empty value is stored on purpose: a key that is present but empty must give "", not the
    // default "Text1" used when it is missing.
    set.Set(L"idtmdatacontrol_value", std::wstring());
    set.Set(L"idtmdatacontrol_access", LONG{0});
    set.Set(L"idtmdatacontrol_hot", true);
    CComPtr<IStream> stream;
    // The property set is written to an empty stream and taken out as bytes, because Bind makes
    // its own stream from them.
    ASSERT_OK(CreateStreamOnBytes({}, &stream));
    ASSERT_OK(SaveControlProperties(stream, set));
    std::vector<BYTE> bytes;
    ASSERT_OK(GetStreamBytes(stream, &bytes));
    // With bytes given, Bind calls Load instead of InitNew.
    Bind(&bytes);

    CComBSTR name;
    ASSERT_OK(dtmControl->get_Name(&name));
    EXPECT_EQ(name.str(), L"alert_5_mode");
    EXPECT_FALSE(control->Text1->Enabled());  // access 0
    EXPECT_TRUE(Hot());
    // The colour shows that the stored hot key went through the put and did not merely set a flag.
    EXPECT_EQ(control->Text1->BackColor(), kHotColor);
    EXPECT_EQ(ValueText(), L"");
    LONG value = 0;
    ASSERT_OK(dtmControl->get_DataMode(&value));
    // The stream has no data mode, so this is the default, which is also why no such key is
    // expected in the saved set.
    EXPECT_EQ(value, kDataModeOnlineOffline);

    // The saved stream is read back into a set of its own, so the checks below see which keys were
    // written and not only what the control would answer.
    ControlPropertySet saved;
    CComPtr<IStream> back;
    ASSERT_OK(CreateStreamOnBytes(Save(), &back));
    ASSERT_OK(LoadControlProperties(back, &saved));
    EXPECT_TRUE(saved.Find(L"idtmdatacontrol_name") != nullptr);
    EXPECT_TRUE(saved.Find(L"idtmcontrol_name") == nullptr);  // equal to the data name
    EXPECT_TRUE(saved.Find(L"idtmdatacontrol_access") != nullptr);
    EXPECT_TRUE(saved.Find(L"idtmdatacontrol_hot") != nullptr);
    // The loaded stream had no enable key. It is written now because access 0 disabled the
    // control, so its state differs from the default.
    EXPECT_TRUE(saved.Find(L"idtmcontrol_enable") != nullptr);
    EXPECT_TRUE(saved.Find(L"idtmdatacontrol_active") == nullptr);
    EXPECT_TRUE(saved.Find(L"idtmcontrol_datamode") == nullptr);
}

TEST_F(DataControlBase, StreamWithoutKeysGivesTheDefaults)
{
    // Only the two extent keys are stored, so each value checked below is a default.
    ControlPropertySet set;
    set.Set(L"_extentx", LONG{6350});
    set.Set(L"_extenty", LONG{661});
    CComPtr<IStream> stream;
    ASSERT_OK(CreateStreamOnBytes({}, &stream));
    ASSERT_OK(SaveControlProperties(stream, set));
    std::vector<BYTE> bytes;
    ASSERT_OK(GetStreamBytes(stream, &bytes));
    Bind(&bytes);
    EXPECT_EQ(ValueText(), L"Text1");
    EXPECT_FALSE(Hot());
    EXPECT_TRUE(control->Text1->Enabled());
    // Starting at 0, the read-only access, makes sure that a getter that wrote nothing cannot pass
    // for the expected read-write.
    LONG access = 0;
    ASSERT_OK(data->get_Access(&access));
    EXPECT_EQ(access, kAccessReadWrite);
    VARIANT_BOOL flag = VARIANT_FALSE;
    ASSERT_OK(data->get_CanSubscribe(&flag));
    EXPECT_EQ(flag, VARIANT_TRUE);
}

}  // namespace
}  // namespace wren::test
