// DtmMenu: the printable flag of a function of the DTM's functions documents.

#include "xmldocs/tests/XmlDocsTestSupport.h"

#include <string>
#include <vector>

namespace {

using wren::test::LogLines;
using wren::test::ReadTemplate;

constexpr wchar_t kDtmMenuClass[] = L"DtmMenu";

// Covers the states of the flag: set (12), cleared (13), missing (14), given twice with different
// values (15) and not a boolean (16). The functions are split over StandardFunctions and
// Functions, so a lookup has to reach into both groups.
constexpr wchar_t kFunctionSet[] =
    L"<FDT xmlns=\"x-schema:DTMFunctionsSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
    L"<DtmFunctions><StandardFunctions>"
    L"<Function functionId=\"12\" printable=\"1\"/>"
    L"<Function functionId=\"13\" printable=\"0\"/>"
    L"</StandardFunctions><Functions>"
    L"<Function functionId=\"14\"/>"
    L"<Function functionId=\"15\" printable=\"1\"/>"
    L"<Function functionId=\"15\" printable=\"0\"/>"
    L"<Function functionId=\"16\" printable=\"maybe\"/>"
    L"</Functions></DtmFunctions></FDT>";

class DtmMenu : public wren::test::RegisteredLibraryTest {
protected:
    // The call has to succeed even when the id is unknown or the flag unreadable; such cases are
    // answered with false and a log entry.
    bool IsPrintable(_DtmMenu* menu, const std::wstring& functionId)
    {
        // Starts as true, so a false answer must have been written by the call.
        VARIANT_BOOL printable = VARIANT_TRUE;
        EXPECT_OK(menu->IsPrintIsEnabled(CComBSTR(functionId), &printable));
        // VARIANT_TRUE is -1, so a result of 1 would be rejected here although C++ treats it as
        // true.
        EXPECT_TRUE(printable == VARIANT_TRUE || printable == VARIANT_FALSE);
        return printable == VARIANT_TRUE;
    }
};

TEST_F(DtmMenu, AnswersThePrintableFlagOfTheFirstFunctionWithTheId)
{
    struct Case {
        const wchar_t* id;
        bool printable;
        const wchar_t* entry;  // the start of the one error entry, or null for none
    };
    // The numbers in the entries are automation error codes, 0x800A0000 plus the runtime error:
    // -2146828197 is error 91 for the missing attribute of 14, and -2146828275 is error 13 for the
    // text "maybe" of 16.
    const Case cases[] = {
        {L"12", true, nullptr},
        {L"13", false, nullptr},
        {L"15", true, nullptr},  // the first of two decides
        {L"99", false, L"DtmMenu|Given function id 99 Not defined in the xml data"},
        {L"012", false, L"DtmMenu|Given function id 012 Not defined in the xml data"},  // compared as text
        {L"14", false, L"DtmMenu|Error in IsPrintIsEnabled: -2146828197  Object variable"},
        {L"16", false, L"DtmMenu|Error in IsPrintIsEnabled: -2146828275  Type mismatch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(L"id ") + c.id);
        // A new fake for each case starts with an empty log. It has to be replaced before the menu
        // is created, so that the menu reports to this one and the entry count belongs to this
        // case alone.
        dtm = wren::test::FakeGenericDtm::Create();
        CComPtr<_DtmMenu> menu = CreateLoaded<_DtmMenu>(kDtmMenuClass, kFunctionSet);
        ASSERT_TRUE(menu);
        EXPECT_EQ(IsPrintable(menu, c.id), c.printable);
        const auto lines = LogLines(*dtm);
        if (c.entry == nullptr) {
            EXPECT_TRUE(lines.empty());
        } else {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_TRUE(lines[0].starts_with(c.entry)) << lines[0];
        }
    }
}

// An id from outside must not change the query it is looked up with: each of these would, pasted
// in, select a printable function (12 or 15) or break the query.
TEST_F(DtmMenu, HostileIdIsNotPrintableAndNeverChangesTheQuery)
{
    // Pasted between the quotes, the first id would read @functionId="13" or @functionId="12" and
    // so match function 12. The later ids cover single characters that are refused, the empty id,
    // a non-ASCII letter, and a length of 65, one more than the 64 characters accepted in the next
    // test.
    const std::wstring hostileIds[] = {
        L"13\" or @functionId=\"12",
        L"99\"] | //x:Function[@printable=\"1",
        L"\" or \"1\"=\"1",
        L"x\"]|//*[@functionId=\"15",
        L"13'",
        L"12\"",
        L"1 2",
        L"",
        L"12]",
        L"\u00e912",
        std::wstring(65, L'1'),
    };
    for (const std::wstring& id : hostileIds) {
        SCOPED_TRACE(L"id " + id);
        dtm = wren::test::FakeGenericDtm::Create();
        CComPtr<_DtmMenu> menu = CreateLoaded<_DtmMenu>(kDtmMenuClass, kFunctionSet);
        ASSERT_TRUE(menu);
        EXPECT_FALSE(IsPrintable(menu, id));
        // -2147024809 is E_INVALIDARG (0x80070057). The entry differs from the "Not defined" one
        // of an unknown id, which shows that the id was refused for its form and not merely left
        // unfound.
        EXPECT_EQ(LogLines(*dtm), std::vector<std::wstring>{L"DtmMenu|Error in IsPrintIsEnabled: -2147024809  "
                                                            L"The function id is not well formed"});
    }
}

// Letters, digits, hyphen, underscore and dot are accepted, as is a leading minus, up to 64
// characters. The functions stand directly below the root here, so the lookup does not depend on
// the DtmFunctions element, and the flag may be written as "true" as well as "1".
TEST_F(DtmMenu, WellFormedIdsOfEveryShapeAreLookedUp)
{
    CComPtr<_DtmMenu> menu =
        CreateLoaded<_DtmMenu>(kDtmMenuClass,
                               L"<FDT xmlns=\"x-schema:DTMFunctionsSchema.xml\">"
                               L"<Function functionId=\"Online-Parameterize_2.1\" printable=\"true\"/>"
                               L"<Function functionId=\"-7\" printable=\"1\"/>"
                               L"<Function functionId=\"" +
                                   std::wstring(64, L'9') + L"\" printable=\"1\"/></FDT>");
    ASSERT_TRUE(menu);
    EXPECT_TRUE(IsPrintable(menu, L"Online-Parameterize_2.1"));
    EXPECT_TRUE(IsPrintable(menu, L"-7"));
    EXPECT_TRUE(IsPrintable(menu, std::wstring(64, L'9')));
    EXPECT_TRUE(dtm->LogEntries().empty());
}

// All cases share one fake because none of them may log anything; a single check after the loop
// covers them together.
TEST_F(DtmMenu, InstalledFunctionSetsMarkScreensPrintableAndMethodsNot)
{
    struct Case {
        const char* file;
        const wchar_t* id;
        bool printable;
    };
    const Case cases[] = {
        {"DTMFunctions.xml", L"1", true},
        {"DTMFunctions.xml", L"10", true},
        {"DTMFunctions.xml", L"125", false},
        {"DTMFunctionsOffLine.xml", L"2", true},
        {"DTMFunctionsInvalidDevice.xml", L"3", true},
        {"DTMFunctionsInvalidDevice.xml", L"11", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file));
        CComPtr<_DtmMenu> menu = CreateLoaded<_DtmMenu>(kDtmMenuClass, ReadTemplate(c.file));
        ASSERT_TRUE(menu);
        EXPECT_EQ(IsPrintable(menu, c.id), c.printable);
    }
    EXPECT_TRUE(dtm->LogEntries().empty());
}

TEST_F(DtmMenu, FunctionSetThatDoesNotLoadAnswersFalse)
{
    // The closing tags are missing, so the printable function 12 in the text never becomes
    // available. The object is created all the same and treats the id like any unknown one, which
    // adds the second entry.
    CComPtr<_DtmMenu> menu =
        CreateLoaded<_DtmMenu>(kDtmMenuClass, L"<FDT><Function functionId=\"12\" printable=\"1\">");
    ASSERT_TRUE(menu);
    EXPECT_FALSE(IsPrintable(menu, L"12"));
    const auto lines = LogLines(*dtm);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with(L"DtmMenu|::Parse Load Failed")) << lines[0];
    // The entry has to be longer than its fixed beginning, which means that a reason follows it.
    EXPECT_GT(lines[0].size(), std::wstring(L"DtmMenu|::Parse Load Failed").size()) << "no reason given";
    EXPECT_EQ(lines[1], L"DtmMenu|Given function id 12 Not defined in the xml data");
}

}  // namespace
