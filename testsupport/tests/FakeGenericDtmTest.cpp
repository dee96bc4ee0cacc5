/*
 * Exercises the business-object double directly, on the test's own thread and without proxies. The
 * fixture loads one shared configuration before each test, so a body starts with a double that
 * already answers section, element and use-case queries. A test then gives the double answers,
 * handlers or stored data where it needs them, calls the COM methods and compares the HRESULT and
 * the out parameters, and in places the log or the recorded call. Several out variables are preset
 * to something other than the expected value, so that a call which writes nothing cannot pass for
 * one that answered.
 */
#include "testsupport/FakeFrame.h"
#include "testsupport/FakeGenericDtm.h"

#include "platform/automation/ComBstr.h"
#include "testsupport/HResultChecks.h"

namespace wren::test {
namespace {

// The duplicates are deliberate: two sections named dataItemSection and two use cases with id 13
// let the tests pin down which one wins. The XML declaration starts right after the opening
// parenthesis because XML allows no character before it.
constexpr wchar_t kConfiguration[] =
    LR"(<?xml version="1.0"?>
<configuration>
  <dataItemSection>
    <dataItem name="pv_value" type="Float" label="PV"/>
    <dataItem name="tag" type="Ascii" label="Tag"/>
  </dataItemSection>
  <useCaseSection>
    <useCase id="12" name="Overview" progId="DTMWrenRev1.DtmGuiContainer"/>
    <useCase id="13" name="Trim"/>
    <useCase id="13" name="SecondTrim"/>
  </useCaseSection>
  <navigationSection/>
  <dataItemSection>
    <dataItem name="pv_unit" type="Enum"/>
  </dataItemSection>
</configuration>)";

// The member initialiser creates a new double for each test, so answers, log lines and
// registrations do not carry over from one test to the next.
class FakeGenericDtmTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a double
    // whose configuration did not load.
    void SetUp() override { ASSERT_OK(dtm->LoadConfiguration(kConfiguration)); }

    // Wraps the plain literals as BSTRs for the call. The method writes a raw BSTR through the out
    // pointer, so xml should hold no string on entry.
    HRESULT ElementXml(const wchar_t* section, const wchar_t* element, CComBSTR& xml)
    {
        return dtm->GetElementXml(CComBSTR(section), CComBSTR(element), &xml);
    }

    CComPtr<FakeGenericDtm> dtm = FakeGenericDtm::Create();
};

TEST_F(FakeGenericDtmTest, KeepsLogLinesWithTheirLevelAndSource)
{
    EXPECT_OK(dtm->Error(CComBSTR(L"DtmInformation"), CComBSTR(L"IXmlParser_Parse::bad")));
    EXPECT_OK(dtm->Debug(CComBSTR(L"SingleDeviceData"), CComBSTR(L"read")));
    // A null source and text are accepted and still produce an entry; its source reads back as an
    // empty string below.
    EXPECT_OK(dtm->Info(nullptr, nullptr));
    EXPECT_OK(dtm->Fatal(CComBSTR(L"x"), CComBSTR(L"y")));

    const std::vector<LogEntry> log = dtm->LogEntries();
    // Fatal on purpose, because the lines below index into the vector.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].level, LogLevel::Error);
    EXPECT_EQ(log[0].source, L"DtmInformation");
    EXPECT_EQ(log[0].text, L"IXmlParser_Parse::bad");
    EXPECT_EQ(log[2].level, LogLevel::Info);
    EXPECT_EQ(log[2].source, L"");
    EXPECT_EQ(dtm->LogCount(LogLevel::Error), 1u);
    EXPECT_EQ(dtm->LogCount(LogLevel::Debug), 1u);
}

// Names match case-sensitively: "overview" and "dataitemsection" find nothing. pv_value stands
// only in the first dataItemSection, so it is not found, while pv_unit from the second one is. An
// empty section such as navigationSection is still a hit and comes back as its own markup.
TEST_F(FakeGenericDtmTest, ServesElementsAndSectionsOfTheConfiguration)
{
    struct Case {
        const wchar_t* section;
        const wchar_t* element;  // null: the whole section
        HRESULT hr;
        const wchar_t* xml;  // null: no text
    };
    const Case cases[] = {
        // The later of two sections of one name counts.
        {L"dataItemSection", L"pv_unit", S_OK, L"<dataItem name=\"pv_unit\" type=\"Enum\"/>"},
        {L"dataItemSection", L"pv_value", E_FAIL, nullptr},
        {L"useCaseSection", L"Overview", S_OK,
         L"<useCase id=\"12\" name=\"Overview\" progId=\"DTMWrenRev1.DtmGuiContainer\"/>"},
        {L"useCaseSection", L"overview", E_FAIL, nullptr},
        {L"noSuchSection", L"pv_unit", E_FAIL, nullptr},
        {L"navigationSection", nullptr, S_OK, L"<navigationSection/>"},
        {L"dataitemsection", nullptr, E_FAIL, nullptr},
        {L"", nullptr, E_FAIL, nullptr},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that each case starts with a null string; text left from an
        // earlier case would spoil the null check for a failing one.
        CComBSTR xml;
        const HRESULT hr =
            c.element ? ElementXml(c.section, c.element, xml) : dtm->GetSectionXml(CComBSTR(c.section), &xml);
        EXPECT_HR(c.hr, hr) << c.section;
        if (c.xml) {
            EXPECT_EQ(xml, c.xml) << c.section;
        } else {
            EXPECT_TRUE(!xml) << c.section;
        }
    }
}

TEST_F(FakeGenericDtmTest, NullNamesFindNothing)
{
    CComBSTR xml;
    EXPECT_HR(E_FAIL, dtm->GetElementXml(nullptr, nullptr, &xml));
    EXPECT_HR(E_FAIL, dtm->GetSectionXml(nullptr, &xml));
    // The section exists, so the E_POINTER comes from the null out pointer and not from a failed
    // search.
    EXPECT_HR(E_POINTER, dtm->GetSectionXml(CComBSTR(L"navigationSection"), nullptr));
}

// Ids are compared as text, not as numbers, so "012" does not find "12". Of the two use cases with
// id 13 the first, Trim, is returned. An id that matches nothing is no error: the call gives S_OK
// and an empty name.
TEST_F(FakeGenericDtmTest, UseCaseNameByIdIsTheFirstExactMatch)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"12", L"Overview"}, {L"13", L"Trim"}, {L"99", L""}, {L"012", L""}, {L"", L""}};
    for (const auto& [id, name] : cases) {
        CComBSTR found;
        EXPECT_OK(dtm->GetUseCaseNameByID(CComBSTR(id), &found)) << id;
        // Separates an empty BSTR from a null one: even for an unknown id the method has to
        // allocate a string.
        ASSERT_FALSE(!found) << id;
        EXPECT_EQ(found, name) << id;
    }
}

TEST_F(FakeGenericDtmTest, ConfigurationIsFoundBelowAnotherDocumentElement)
{
    // This replaces the configuration from SetUp. A section is found by its tag, here a, and an
    // element inside it by its name attribute, whatever its own tag is.
    ASSERT_OK(dtm->LoadConfiguration(L"<wrapper><configuration><a><b name=\"x\"/></a></configuration></wrapper>"));
    CComBSTR xml;
    EXPECT_OK(ElementXml(L"a", L"x", xml));
    EXPECT_EQ(xml, L"<b name=\"x\"/>");
}

TEST_F(FakeGenericDtmTest, MalformedConfigurationIsRefusedAndThePreviousOneStays)
{
    // Covers empty text, an unclosed element, mismatched tags and text without markup. The query
    // after the loop is answered from the SetUp configuration, so a refused load must not clear
    // what was there.
    for (const wchar_t* bad : {L"", L"<configuration>", L"<configuration><a></b></configuration>", L"not xml"}) {
        EXPECT_HR(E_INVALIDARG, dtm->LoadConfiguration(bad)) << bad;
    }
    CComBSTR xml;
    EXPECT_OK(ElementXml(L"dataItemSection", L"pv_unit", xml));
}

TEST_F(FakeGenericDtmTest, WithoutConfigurationElementQueriesFail)
{
    // Without a configuration the queries differ: a section query fails, whereas the use-case
    // lookup succeeds with an empty name.
    CComPtr<FakeGenericDtm> empty = FakeGenericDtm::Create();
    CComBSTR xml, name;
    EXPECT_HR(E_FAIL, empty->GetSectionXml(CComBSTR(L"dataItemSection"), &xml));
    EXPECT_OK(empty->GetUseCaseNameByID(CComBSTR(L"12"), &name));
    EXPECT_EQ(name, L"");

    // Well-formed XML is accepted even without a configuration element, but its dataItemSection is
    // not served, since sections count only below configuration.
    ASSERT_OK(empty->LoadConfiguration(L"<other><dataItemSection/></other>"));
    EXPECT_HR(E_FAIL, empty->GetSectionXml(CComBSTR(L"dataItemSection"), &xml));
}

TEST_F(FakeGenericDtmTest, TranslatesKeysAndKeepsApplicationData)
{
    dtm->SetTranslation(L"INFORMATION", L"Information");
    CComBSTR text, untranslated;
    EXPECT_OK(dtm->GetString(CComBSTR(L"INFORMATION"), &text));
    EXPECT_EQ(text, L"Information");
    // A key without a translation comes back unchanged, so the caller gets a text either way.
    EXPECT_OK(dtm->GetString(CComBSTR(L"Write Error"), &untranslated));
    EXPECT_EQ(untranslated, L"Write Error");

    CComVariant handle(L"{invoke}");
    VARIANT_BOOL found = VARIANT_FALSE;
    EXPECT_OK(dtm->SetApplicationData(CComBSTR(L"ONLINE_UI_HANDLE"), handle, &found));
    EXPECT_EQ(found, VARIANT_TRUE);
    CComVariant value;
    // Reset so that the VARIANT_TRUE checked next must come from the read and not from the
    // preceding write.
    found = VARIANT_FALSE;
    EXPECT_OK(dtm->GetApplicationData(CComBSTR(L"ONLINE_UI_HANDLE"), &value, &found));
    EXPECT_EQ(found, VARIANT_TRUE);
    EXPECT_TRUE(value == handle);

    // An unknown key leaves value and flag as the caller set them.
    CComVariant preset(-1);
    found = VARIANT_FALSE;
    EXPECT_OK(dtm->GetApplicationData(CComBSTR(L"PARAM_GET_CONNECTION_STATUS"), &preset, &found));
    EXPECT_EQ(found, VARIANT_FALSE);
    EXPECT_EQ(preset.lVal, -1);
}

TEST_F(FakeGenericDtmTest, AnswersComeFromSettingsAndOverrides)
{
    CComBSTR path;
    EXPECT_OK(dtm->GetAppDataPath(&path));
    EXPECT_TRUE(!path);
    path.Empty();
    dtm->SetTextAnswer(L"IGenericDtm::GetAppDataPath", L"/opt/wren/data/");
    EXPECT_OK(dtm->GetAppDataPath(&path));
    EXPECT_EQ(path, L"/opt/wren/data/");

    VARIANT_BOOL flag = VARIANT_FALSE;
    // The defaults are checked in a chain: flag starts false and must turn true here, then must
    // turn false again in the next call, so each answer is seen to be written.
    EXPECT_OK(dtm->SaveRequest(&flag));
    EXPECT_EQ(flag, VARIANT_TRUE);
    EXPECT_OK(dtm->IsDataSetLocked(&flag));
    EXPECT_EQ(flag, VARIANT_FALSE);
    dtm->SetFlagAnswer(L"IGenericDtm::SaveRequest", VARIANT_FALSE);
    flag = VARIANT_TRUE;
    EXPECT_OK(dtm->SaveRequest(&flag));
    EXPECT_EQ(flag, VARIANT_FALSE);

    // A result set on the recorder under the method's full name becomes the HRESULT of the call.
    dtm->Recorder().SetResult(L"IGenericDtm::GetAppPath", E_ACCESSDENIED);
    CComBSTR app;
    EXPECT_HR(E_ACCESSDENIED, dtm->GetAppPath(&app));

    CComBSTR description;
    dtm->SetProtocolErrorDescription(0x80000016, L"Time-out");
    EXPECT_OK(dtm->GetProtocolErrorDescription(0x80000016, &description));
    EXPECT_EQ(description, L"Time-out");
    // Frees the first description before the address is handed out again, as the call would
    // otherwise overwrite the pointer and leak the string.
    description.Empty();
    EXPECT_OK(dtm->GetProtocolErrorDescription(5, &description));
    EXPECT_EQ(description, L"Unknown Error");
}

TEST_F(FakeGenericDtmTest, ValidationRefusalCarriesTheMessage)
{
    dtm->SetFlagAnswer(L"IGenericDtm::Validate", VARIANT_FALSE);
    dtm->SetValidationMessage(L"Value out of range");
    CComBSTR message;
    VARIANT_BOOL accepted = VARIANT_TRUE;
    // A refusal is not a COM error: the call returns S_OK, and the verdict and the message travel
    // in the two out parameters.
    EXPECT_OK(dtm->Validate(CComBSTR(L"upper_range"), CComVariant(2000.0), &message, &accepted));
    EXPECT_EQ(accepted, VARIANT_FALSE);
    EXPECT_EQ(message, L"Value out of range");
    const auto call = dtm->Recorder().Last(L"IGenericDtm::Validate");
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(call->args[0], L"upper_range");
}

TEST_F(FakeGenericDtmTest, ExpressionsHonourTheFixedMarkers)
{
    // An expression that is neither empty nor a marker is looked up among the set results; one
    // that was not set, such as IsWireless, evaluates to false.
    dtm->SetExpressionResult(L"IsWired", true);
    const std::pair<const wchar_t*, VARIANT_BOOL> cases[] = {
        {L"", VARIANT_TRUE},        {L"$__TRUE__$", VARIANT_TRUE},  {L"$__FALSE__$", VARIANT_FALSE},
        {L"IsWired", VARIANT_TRUE}, {L"IsWireless", VARIANT_FALSE},
    };
    for (const auto& [expression, expected] : cases) {
        // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a result left unwritten fails
        // both kinds of case.
        VARIANT_BOOL result = 7;
        EXPECT_OK(dtm->EvaluateExpression(CComBSTR(expression), &result)) << expression;
        EXPECT_EQ(result, expected) << expression;
    }
}

TEST_F(FakeGenericDtmTest, RegistersControlsAndMethodHosts)
{
    // The frame double serves here merely as some COM object with an IDispatch; none of its frame
    // methods is called.
    CComPtr<FakeFrame> object = FakeFrame::Create();
    CComPtr<IDispatch> control;
    ASSERT_OK(CComPtr<IFdtContainer>(object).QueryInterface(&control));
    EXPECT_OK(dtm->RegisterActiveX(control, CComBSTR(L"invoke-1")));
    // IsEqualObject compares COM identity, so it holds even if the two pointers belong to
    // different interfaces of one object.
    EXPECT_TRUE(dtm->RegisteredControl(L"invoke-1").IsEqualObject(control));
    // The object offers no IDtmContainerControl.
    CComPtr<IDtmContainerControl> container;
    EXPECT_HR(S_FALSE, dtm->GetDtmContainerControl(CComBSTR(L"invoke-1"), &container));
    EXPECT_OK(dtm->ReleaseActiveX(CComBSTR(L"invoke-1")));
    EXPECT_FALSE(dtm->RegisteredControl(L"invoke-1"));

    CComPtr<IUnknown> host(control);
    EXPECT_OK(dtm->RegisterMethodHost(host, CComBSTR(L"{85858585-1}"), 40));
    // An id that is already taken is refused with S_FALSE and nothing changes: function 41 still
    // has no host further down. A null host is refused in the same way.
    EXPECT_HR(S_FALSE, dtm->RegisterMethodHost(host, CComBSTR(L"{85858585-1}"), 41));
    EXPECT_HR(S_FALSE, dtm->RegisterMethodHost(nullptr, CComBSTR(L"{85858585-2}"), 41));
    CComPtr<IUnknown> found;
    EXPECT_OK(dtm->GetMethodHostByFunctionId(40, &found));
    EXPECT_TRUE(found.IsEqualObject(host));
    CComPtr<IUnknown> none;
    // A function id without a host is reported by a null pointer, not by the HRESULT, so a caller
    // has to check both.
    EXPECT_OK(dtm->GetMethodHostByFunctionId(41, &none));
    EXPECT_FALSE(none);
    EXPECT_OK(dtm->UnRegisterMethodHost(CComBSTR(L"{85858585-1}")));
    EXPECT_HR(S_FALSE, dtm->UnRegisterMethodHost(CComBSTR(L"{85858585-1}")));
}

TEST_F(FakeGenericDtmTest, ItemCallsGoToTheItemHandler)
{
    SAFEARRAY* items = SafeArrayCreateVector(VT_BSTR, 0, 2);
    ASSERT_NE(items, nullptr);
    // A bogus non-null pointer, never dereferenced; it shows that the call itself sets results to
    // null when no handler is installed.
    SAFEARRAY* results = reinterpret_cast<SAFEARRAY*>(1);
    ULONG status = 7;
    EXPECT_OK(dtm->ReadSync(items, &results, &status));
    EXPECT_EQ(results, nullptr);
    EXPECT_EQ(status, 0u);

    std::wstring seen;
    // The handler receives the full method name, and its HRESULT and status go back to the caller
    // unchanged, as S_FALSE and 0x80000016 show below.
    dtm->SetItemHandler([&](const std::wstring& method, SAFEARRAY*, SAFEARRAY**, ULONG* s) {
        seen = method;
        if (s) *s = 0x80000016;
        return S_FALSE;
    });
    EXPECT_HR(S_FALSE, dtm->ReadDataFromCache(items, &results, &status));
    EXPECT_EQ(seen, L"IGenericDtm1::ReadDataFromCache");
    EXPECT_EQ(status, 0x80000016u);
    const auto call = dtm->Recorder().Last(L"IGenericDtm1::ReadDataFromCache");
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(call->args[0], L"(2 elements)");
    // The item array stays the caller's property through both calls, so the test destroys it.
    SafeArrayDestroy(items);
}

TEST_F(FakeGenericDtmTest, ParseWithoutHandlerFailsAndGivesNoObject)
{
    IXmlObject* object = reinterpret_cast<IXmlObject*>(1);
    EXPECT_HR(E_NOTIMPL, dtm->Parse(CComBSTR(L"GenericDtmWrenR1.DtmInformation"), CComBSTR(L"<FDT/>"), &object));
    EXPECT_EQ(object, nullptr);
    // With a handler installed its HRESULT replaces E_NOTIMPL. This one accepts a single program
    // id, so the call below with another id gets REGDB_E_CLASSNOTREG.
    dtm->SetParseHandler([](const std::wstring& progId, const std::wstring&, IXmlObject**) {
        return progId == L"HartXMLWrenR1.ConnectRequest" ? S_OK : REGDB_E_CLASSNOTREG;
    });
    EXPECT_HR(REGDB_E_CLASSNOTREG, dtm->Parse(CComBSTR(L"Nope.Nothing"), CComBSTR(L"<FDT/>"), &object));
}

TEST_F(FakeGenericDtmTest, HandsOutTheItemRecordsUnlessToldOtherwise)
{
    CComPtr<IRecordInfo> info;
    ASSERT_OK(dtm->GetRecordInfo(CComBSTR(L"DataItemValue"), &info));
    CComBSTR name;
    EXPECT_OK(info->GetName(&name));
    EXPECT_EQ(name, L"DataItemValue");

    CComPtr<IRecordInfo> unknown;
    EXPECT_HR(E_FAIL, dtm->GetRecordInfo(CComBSTR(L"EnumData"), &unknown));
    // A null override takes away a record that is served by default, so the lookup then fails like
    // that of an unknown name.
    dtm->SetRecordInfo(L"DataItemValue", nullptr);
    CComPtr<IRecordInfo> withdrawn;
    EXPECT_HR(E_FAIL, dtm->GetRecordInfo(CComBSTR(L"DataItemValue"), &withdrawn));
}

}  // namespace
}  // namespace wren::test
