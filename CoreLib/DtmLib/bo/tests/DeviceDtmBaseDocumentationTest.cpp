// The documentation of a printable function: the screens and print groups of its use case, the
// progress, and item values as display texts.
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DeviceDtmTestSupport.h"

#include "DtmLib/config/UseCaseDefinitions.h"
#include "platform/text/Utf8.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

using namespace DtmLib;
using namespace wren::test;

namespace {

// No item has a value in this data set, so the values the tests expect have to come from the
// answers set on the device.
constexpr wchar_t kEmptyDataSet[] = L"<configuration><dataSection/></configuration>";

// Records the calls that fill a documentation document, one text per call.
class RecordingDocument : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<IGenericDtmDocument> {
public:
    BEGIN_COM_MAP(RecordingDocument)
        COM_INTERFACE_ENTRY(IGenericDtmDocument)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    std::vector<std::wstring> calls;

    // Each override hands its arguments to Record in the order of its own parameters, so an
    // expected text in a test is read against the parameter list of the method named at its start.
    // All of them answer S_OK, so this document does not stop a print with an error.
    STDMETHOD(AddGroup)(BSTR group) override { return Record(L"AddGroup", {group}); }
    STDMETHOD(AddVariable)(BSTR group, BSTR name, BSTR value, BSTR description, BSTR status) override
    {
        return Record(L"AddVariable", {group, name, value, description, status});
    }
    STDMETHOD(AddVariableWithRange)
    (BSTR group, BSTR name, BSTR value, BSTR description, BSTR lower, BSTR upper, BSTR status) override
    {
        return Record(L"AddVariableWithRange", {group, name, value, description, lower, upper, status});
    }
    STDMETHOD(AddVariableWithUnit)
    (BSTR group, BSTR name, BSTR value, BSTR description, BSTR unit, BSTR unitDescription, BSTR status) override
    {
        return Record(L"AddVariableWithUnit", {group, name, value, description, unit, unitDescription, status});
    }
    STDMETHOD(AddVariableWithUnitAndRange)
    (BSTR group, BSTR name, BSTR value, BSTR description, BSTR unit, BSTR unitDescription, BSTR lower, BSTR upper,
     BSTR status) override
    {
        return Record(L"AddVariableWithUnitAndRange",
                      {group, name, value, description, unit, unitDescription, lower, upper, status});
    }
    STDMETHOD(SetDate)(BSTR text) override { return Record(L"SetDate", {text}); }
    STDMETHOD(SetDeviceDate)(BSTR text) override { return Record(L"SetDeviceDate", {text}); }
    STDMETHOD(SetDeviceDescriptor)(BSTR text) override { return Record(L"SetDeviceDescriptor", {text}); }
    STDMETHOD(SetDeviceName)(BSTR text) override { return Record(L"SetDeviceName", {text}); }
    STDMETHOD(SetDeviceTypeId)(BSTR text) override { return Record(L"SetDeviceTypeId", {text}); }
    STDMETHOD(SetDeviceTypeInformation)(BSTR text) override { return Record(L"SetDeviceTypeInformation", {text}); }
    STDMETHOD(SetMainGroupImage)(BSTR title, BSTR path) override { return Record(L"SetMainGroupImage", {title, path}); }
    STDMETHOD(SetMainGroupTitle)(BSTR text) override { return Record(L"SetMainGroupTitle", {text}); }
    STDMETHOD(SetManufacturerId)(BSTR text) override { return Record(L"SetManufacturerId", {text}); }
    STDMETHOD(SetClassificationId)(BSTR text) override { return Record(L"SetClassificationId", {text}); }
    STDMETHOD(SetTitle)(BSTR text) override { return Record(L"SetTitle", {text}); }
    STDMETHOD(SetVendorName)(BSTR text) override { return Record(L"SetVendorName", {text}); }
    STDMETHOD(SetVersion)(BSTR text) override { return Record(L"SetVersion", {text}); }

private:
    // Joins the method name and the arguments with a bar before each argument. An empty argument
    // leaves nothing between its two bars: group identity, name Tag, value TT-202, no description
    // and status ok give AddVariable|identity|Tag|TT-202||ok. The text is copied into the record,
    // so the caller may free its BSTRs once the call is over.
    HRESULT Record(const wchar_t* method, std::initializer_list<BSTR> args)
    {
        std::wstring call = method;
        for (BSTR arg : args) call += L"|" + DtmLib::BstrText(arg);
        calls.push_back(call);
        return S_OK;
    }
};

class Documentation : public OnlineObject {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the copy goes into the installed data folder.
        // copy_file without options throws when the target exists, so the base must not have put a
        // DocumentTemplate.xml there.
        OnlineObject::SetUp();
        std::filesystem::copy_file(std::filesystem::path(WREN_DEVICE_DATA) / "DocumentTemplate.xml",
                                   installed.DataPath("DocumentTemplate.xml"));
    }
    // Sets the device's answers that the printed screens show: units 33 appears as degF, damping
    // 2.5 as 2.500, level 3 as 3.0 with the answer of level_units as its unit, span 7.5 as 7.5. It
    // has to run before the print, which reads the items.
    void AnswerPrintedItems()
    {
        device->SetAnswer(L"tag", CComVariant(L"TT-202"));
        device->SetAnswer(L"damping", CComVariant(2.5f));
        device->SetAnswer(L"units", CComVariant(33));
        device->SetAnswer(L"level", CComVariant(3.0f));
        device->SetAnswer(L"level_units", CComVariant(32));
        device->SetAnswer(L"span", CComVariant(7.5f));
    }
    std::wstring Display(const wchar_t* name, bool full, StatusCode* status = nullptr)
    {
        // The cache starts empty in each call, so a value from an earlier call cannot answer this
        // one. That is what lets a test change the device's answer for the same item and see the
        // new text.
        std::map<std::wstring, bool> cache;
        StatusCode read;
        std::wstring text = Dtm().GetItemValue(name, cache, read, full);
        if (status != nullptr) *status = read;
        return text;
    }
};

TEST_F(Documentation, TheUseCaseScreensPrintTheirGroups)
{
    GoOnlineWith(kEmptyDataSet);
    AnswerPrintedItems();
    auto* useCase = Dtm()._DtmConfigurationHelper.GetUseCaseDefinition(L"Configuration Report");
    ASSERT_NE(useCase, nullptr);
    auto document = MakeComObject<RecordingDocument>();
    Dtm().PrintScreens(document, *useCase);

    // Labels may be empty: the last two variables have no name and are still printed. The unit of
    // level comes out as the bare code 32, whereas the item units shows its enumeration text degF
    // for 33. Span has a lower limit of 2.5 and an empty upper one, so it takes the call with a
    // range.
    EXPECT_EQ(document->calls, (std::vector<std::wstring>{
                                   L"AddGroup|identity",
                                   L"AddVariable|identity|Tag|TT-202||ok",
                                   L"AddGroup|process",
                                   L"AddVariableWithUnit|process|Damping|2.500|Time constant of the output|SECONDS||ok",
                                   L"AddVariable|process|UNITS_LABEL|degF||ok",
                                   L"AddVariableWithUnit|process||3.0||32||ok",
                                   L"AddVariableWithRange|process||7.5||2.5||ok",
                               }));
    // Four screens: a step of 25; the hidden screen moves the progress by its step.
    std::vector<std::wstring> progress;
    for (const RecordedCall& call : frame->Recorder().CallsTo(L"IDtmEvents::OnProgress")) {
        progress.push_back(call.args.at(1) + L"|" + call.args.at(2));
    }
    // Going from 12 to 37 is a whole screen step of 25, while the following notices are 5 apart:
    // 37, 42, 47, 52, 57. There are six notices for five printed variables, so an item can be
    // announced without adding anything to the document.
    EXPECT_EQ(progress,
              (std::vector<std::wstring>{L"Print:Reading Tag|12", L"Print:Reading |37", L"Print:Reading Damping|42",
                                         L"Print:Reading UNITS_LABEL|47", L"Print:Reading |52", L"Print:Reading |57"}));
}

TEST_F(Documentation, AUseCaseWithoutScreensPrintsNothingAndDoesNotDivideByZero)
{
    GoOnlineWith(kEmptyDataSet);
    auto* useCase = Dtm()._DtmConfigurationHelper.GetUseCaseDefinition(L"Screen Without Print");
    // The definition must exist: with a null one the test would say nothing about a use case that
    // has no screens.
    ASSERT_NE(useCase, nullptr);
    auto document = MakeComObject<RecordingDocument>();
    Dtm().PrintScreens(document, *useCase);
    EXPECT_TRUE(document->calls.empty());
}

TEST_F(Documentation, TheFrameGetsTheDocumentOfAPrintableFunctionOnly)
{
    GoOnlineWith(kEmptyDataSet);
    AnswerPrintedItems();
    const auto call = [](int id) {
        return CComBSTR(
            (L"<FDT xmlns=\"x-schema:DTMFunctionCallSchema.xml\" "
             L"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" xmlns:func=\"x-schema:DTMFunctionsSchema.xml\">"
             L"<FDTFunctionCall func:functionId=\"" +
             std::to_wstring(id) + L"\"/></FDT>")
                .c_str());
    };
    CComBSTR document;
    // S_FALSE is a success code, so a caller that tests only with FAILED would take this for a
    // document; the length has to be looked at too.
    EXPECT_EQ(As<IDtmDocumentation>()->GetDocumentation(call(40), &document), S_FALSE) << "not printable";
    EXPECT_EQ(document.Length(), 0u);
    // CComBSTR's address operator hands out the raw pointer and frees nothing, so a string still
    // held here would leak when the next call writes over it.
    document.Empty();
    ASSERT_OK(As<IDtmDocumentation>()->GetDocumentation(call(1), &document));
    const std::wstring text(document, document.Length());
    for (const wchar_t* part : {L"Configuration Report", L"identity", L"TT-202", L"degF"}) {
        EXPECT_NE(text.find(part), std::wstring::npos) << ToUtf8(part) << " in " << ToUtf8(text);
    }
    EXPECT_EQ(text.find(L"hidden"), std::wstring::npos);
}

// Without its template the document would be empty: the frame gets no document and is told which
// file and why.
TEST_F(Documentation, ATemplateThatDoesNotLoadGivesNoDocumentNamingTheFile)
{
    GoOnlineWith(kEmptyDataSet);
    AnswerPrintedItems();
    const CComBSTR call(
        L"<FDT xmlns=\"x-schema:DTMFunctionCallSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" "
        L"xmlns:func=\"x-schema:DTMFunctionsSchema.xml\"><FDTFunctionCall func:functionId=\"1\"/></FDT>");
    // The optional separates a file that is not there from one of length zero: nullopt writes
    // nothing, an empty string creates an empty file. Each state has its own reason in the
    // message.
    const struct {
        const char* name;
        std::optional<std::string> content;
        const char* reason;
    } cases[] = {
        {"missing", std::nullopt, "the file is missing"},
        {"cut short", std::string("<?xml version=\"1.0\"?><FDT><Doc"), "not well-formed XML"},
        {"empty", std::string(), "the file is empty"},
    };
    const std::filesystem::path path = installed.DataPath("DocumentTemplate.xml");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case without the file; remove on a missing file is no error. The cases share
        // one business object, so each reason shows that the template was looked at again for this
        // call and no earlier failure was remembered.
        std::filesystem::remove(path);
        if (c.content) std::ofstream(path, std::ios::binary) << *c.content;
        frame->Recorder().Clear();
        CComBSTR document;
        EXPECT_EQ(As<IDtmDocumentation>()->GetDocumentation(call, &document), S_FALSE);
        EXPECT_EQ(document.Length(), 0u);
        const auto told = frame->Recorder().Last(L"IDtmEvents::OnErrorMessage");
        ASSERT_TRUE(told);
        ASSERT_EQ(told->args.size(), 2u);
        const std::string message = wren::utf8::FromWide(told->args[1]);
        EXPECT_NE(message.find(path.string()), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
}

TEST_F(Documentation, ValuesAreShownAsDisplayTexts)
{
    struct Row {
        const char* what;
        const wchar_t* item;
        CComVariant value;
        bool full;
        const wchar_t* shown;
    };
    // 3.25 is exact in binary, so one decimal is a tie and goes to the even digit, 3.2 and not
    // 3.3. Damping has a format with three decimals, which the short form does not apply: 12.5
    // becomes 12.500 in full and 12.5 in short. A code without a matching entry is shown as the
    // number followed by [Undefined].
    const Row rows[] = {
        {"enumeration entry", L"units", CComVariant(32), true, L"degC"},
        {"entry behind a false condition", L"units", CComVariant(33), true, L"degF"},
        {"no entry", L"units", CComVariant(7), true, L"7[Undefined]"},
        {"code with a blank never matches", L"units", CComVariant(34), true, L"34[Undefined]"},
        {"float with its format", L"damping", CComVariant(12.5f), true, L"12.500"},
        {"float with the default format", L"level", CComVariant(3.25f), true, L"3.2"},
        {"not a number", L"damping", CComVariant(L"1.#QNAN"), true, L"NaN"},
        {"bit ignores its enumeration", L"bit_item", CComVariant(32), true, L"32"},
        {"short form leaves floats alone", L"damping", CComVariant(12.5f), false, L"12.5"},
        {"short form keeps enumerations", L"units", CComVariant(32), false, L"degC"},
    };
    GoOnlineWith(kEmptyDataSet);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        device->SetAnswer(row.item, row.value);
        EXPECT_EQ(Display(row.item, row.full), row.shown);
    }
    StatusCode status;
    device->SetAnswer(L"tag", CComVariant(), kStatusFailure);
    EXPECT_EQ(Display(L"tag", true, &status), L"") << "a failed read shows nothing";
    // The status reaches the caller together with the empty text, which is how a failed read
    // differs from a value that is really empty.
    EXPECT_EQ(status, kStatusFailure);
}

}  // namespace
