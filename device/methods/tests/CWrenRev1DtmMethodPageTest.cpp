// The device method page base: a failed write or read ends the method on the abort page with the
// description of the status (warnings count as failures; a failed request or a missing result
// too), the next-page variant, and OK on finish and abort pages.
#include "device/methods/CWrenRev1DtmMethodPage.h"
#include "device/methods/common/AbortOnError.h"
#include "device/methods/tests/MethodFixture.h"

#include "platform/text/Utf8.h"
#include "testsupport/LogCapture.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

namespace wren::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// kWarning and kUnknown differ in a collection write: a kWarning followed by a success is passed
// over, while a leading kUnknown ends the method. In a single write both abort.
constexpr std::uint32_t kWarning = 0x04000010u;
constexpr std::uint32_t kUnknown = 0x80000999u;
// Stands in the place of a scripted status and makes the bench answer without a result for that
// item.
constexpr std::uint32_t kNoResult = MethodBench::kNoWriteResult;

class MethodPageBaseTest : public MethodFixture {
protected:
    // Starts every table row from a fresh method, because a failed row leaves the abort page
    // active. The descriptions are registered for two statuses only, so kUnknown shows the
    // fallback "Unknown Error". `edit` may change the method's screen text before the pages are
    // built from it.
    void OpenLock(std::function<void(std::wstring&)> edit = {})
    {
        Reset();
        dtm->SetProtocolErrorDescription(static_cast<LONG>(kStatusBusy), L"The device is busy.");
        dtm->SetProtocolErrorDescription(static_cast<LONG>(kWarning), L"Set to nearest possible value");
        Open(L"LockDevice", 139, std::move(edit));
    }
    // Looked up anew at each call, since a failed write or read changes the active page. The cast
    // gives null when the active page is of another type, so call it only while a device method
    // page is active.
    CWrenRev1DtmMethodPage* Base() const { return dynamic_cast<CWrenRev1DtmMethodPage*>(Active()); }
    // Finds the abort page by its name, whichever page is active. The placeholder makes a missing
    // page show up as a text mismatch instead of a null access.
    std::wstring AbortText() const
    {
        auto* page = dynamic_cast<AbortMessagePage*>(Page(kAbortOnErrorPage));
        return page != nullptr ? page->GetAbortText() : L"(no abort page)";
    }
};

TEST_F(MethodPageBaseTest, WriteOfOneItemAbortsOnEveryFailure)
{
    const struct {
        const char* name;
        // `status` is the answer for the item, `request` the result of the whole write call. The
        // row with status 0 and request -1 shows that a good item status does not save a failed
        // request.
        std::uint32_t status;
        long request;
        int result;
        const wchar_t* text;
    } cases[] = {
        {"success", 0, 0, 1, L""},
        {"a warning aborts", kWarning, 0, 0, L"Set to nearest possible value"},
        {"busy", kStatusBusy, 0, 0, L"The device is busy."},
        {"a status without description", kUnknown, 0, 0, L"Unknown Error"},
        {"a failed request is no success", 0, -1, 0, L"Unknown Error"},
        {"a missing result is no success", kNoResult, 0, 0, L"Unknown Error"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        OpenLock();
        bench.ScriptWrite(L"tag", {row.status});
        // Set after OpenLock, whose Reset comes first, so that the value belongs to this row's
        // write.
        bench.writeRequestResult = row.request;
        DtmLib::ItemResult result;
        // Must exist before the write, as it collects what is logged during its lifetime. Being
        // local to the loop body, it holds no errors of earlier rows.
        LogCapture log(log4cxx::Level::getError());
        EXPECT_EQ(Base()->WriteItemAndReportError(L"tag", _variant_t(L"TT-1"), result), row.result);
        // A success leaves the method on its first page, so the abort checks below do not apply to
        // it.
        if (row.result == 1) {
            EXPECT_EQ(ActiveName(), L"DisplayLockDeviceCode");
            continue;
        }
        EXPECT_EQ(ActiveName(), kAbortOnErrorPage);
        // The words are checked twice: as the abort page keeps them, and as the message control of
        // the active page shows them.
        EXPECT_EQ(AbortText(), row.text);
        EXPECT_EQ(ControlName(kMethodMessageControl), row.text);
        // The result handed back must not read as a success either, even when the item's scripted
        // status was 0 and the request failed.
        EXPECT_FALSE(result.GetStatus().IsSuccess());
        EXPECT_THAT(log.Errors(), Contains(HasSubstr("CWrenRev1DtmMethodPage::WriteItemAndReportError falied")));
    }
}

// How two statuses become one: the first error wins, otherwise the last status counts. With
// kWarning then 0 the outcome is 0 and the warning is dropped; with 0 then kWarning the last
// status is the warning and the method aborts; with kUnknown then kWarning the outcome is
// kUnknown. A failed request or a missing result gives 0x80000000 although no item reported an
// error.
TEST_F(MethodPageBaseTest, WriteOfACollectionTakesTheFirstErrorElseTheLastStatus)
{
    const struct {
        const char* name;
        std::uint32_t first;
        std::uint32_t second;
        long request;
        int result;
        std::uint32_t status;
    } cases[] = {
        {"both succeed", 0, 0, 0, 1, 0},
        {"a warning followed by a success", kWarning, 0, 0, 1, 0},
        {"a last warning aborts", 0, kWarning, 0, 0, kWarning},
        {"an error first", kUnknown, kWarning, 0, 0, kUnknown},
        {"a failed request", 0, 0, -1, 0, 0x80000000u},
        {"a result missing", 0, kNoResult, 0, 0, 0x80000000u},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        OpenLock();
        bench.ScriptWrite(L"tag", {row.first});
        bench.ScriptWrite(L"descriptor", {row.second});
        bench.writeRequestResult = row.request;
        DtmLib::ItemValueCollection values;
        // The order of these two calls matters: "tag" carries the row's first status and
        // "descriptor" its second.
        values.Add(DtmLib::ItemValue(L"tag", CComVariant(L"TT-1")));
        values.Add(DtmLib::ItemValue(L"descriptor", CComVariant(L"PUMP")));
        DtmLib::ItemResultCollection results;
        DtmLib::StatusCode status;
        EXPECT_EQ(Base()->WriteItemsAndReportError(values, results, status), row.result);
        EXPECT_EQ(status.GetCode(), row.status);
        EXPECT_EQ(ActiveName(), row.result == 1 ? L"DisplayLockDeviceCode" : kAbortOnErrorPage);
    }
}

// The read counterpart of the single write: a warning is refused even though it comes with a
// usable value.
TEST_F(MethodPageBaseTest, ReadAbortsOnAFailedOrMissingAnswer)
{
    const struct {
        const char* name;
        // A list, so that an empty one can stand for a device that returned nothing for the item.
        std::vector<DtmLib::ItemValueResult> answer;
        int result;
    } cases[] = {
        {"read", {MethodBench::Value(L"tag", CComVariant(L"TT-1"))}, 1},
        {"warning", {DtmLib::ItemValueResult(L"tag", CComVariant(L"TT-1"), DtmLib::StatusCode(kWarning))}, 0},
        {"busy", {MethodBench::Failure(L"tag", kStatusBusy)}, 0},
        {"no answer", {}, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        OpenLock();
        bench.ScriptRead(L"tag", row.answer);
        DtmLib::ItemValueResult result;
        EXPECT_EQ(Base()->ReadItemAndReportError(L"tag", result), row.result);
        EXPECT_EQ(ActiveName(), row.result == 1 ? L"DisplayLockDeviceCode" : kAbortOnErrorPage);
    }
}

// The abort page as a Next page (no finish flag) leading on to the given page.
void AbortPageWithNext(std::wstring& text)
{
    const std::wstring from = L"<screenInfo name=\"AbortOnError\" order=\"8\" finishButton=\"1\"/>";
    const std::size_t at = text.find(from);
    // Fails here when the method's text no longer holds this entry, instead of letting the replace
    // run at npos. It leaves this helper only, not the calling test, and needs the helper to
    // return void.
    ASSERT_NE(at, std::wstring::npos);
    text.replace(at, from.size(), L"<screenInfo name=\"AbortOnError\" order=\"8\"/>");
}

// The next page is given by the call, as the edited entry names none. The finish flag has to go
// first: on a finish page OK ends the method instead of leading on.
TEST_F(MethodPageBaseTest, AbortWithANextPageLeadsThere)
{
    OpenLock(AbortPageWithNext);
    Base()->AbortOnErrorWithNextPage(DtmLib::StatusCode(kStatusBusy), L"Unlock3");
    ASSERT_EQ(ActiveName(), kAbortOnErrorPage);
    EXPECT_EQ(ControlName(kMethodMessageControl), L"The device is busy.");
    Click(DtmLib::kMethodOkButton);
    EXPECT_EQ(ActiveName(), L"Unlock3");
}

// A request the device had not finished when the waiting ended was told as the device's words
// "Delayed response running" (a refusal to the user): whether it took it is not known.
TEST_F(MethodPageBaseTest, UnfinishedRequestIsToldAsNotKnownNotAsARefusal)
{
    OpenLock(AbortPageWithNext);
    for (const std::uint32_t delayed : {kStatusDelayedInitiated, kStatusDelayedRunning}) {
        SCOPED_TRACE(delayed);
        EXPECT_TRUE(CWrenRev1DtmMethodPage::NoAnswer(DtmLib::StatusCode(delayed)));
        // The text is the sentence of the given key followed by the one saying the outcome is not
        // known; the device's own words for the status do not appear.
        EXPECT_EQ(Base()->RefusalText(L"method_nothing_changed_text", DtmLib::StatusCode(delayed)),
                  L"Nothing has been changed in the device. The device had not finished the request when the DTM "
                  L"stopped waiting for it, so whether the device took it is not known.");
    }
    // A busy device did answer, so this status stays a plain refusal.
    EXPECT_FALSE(CWrenRev1DtmMethodPage::NoAnswer(DtmLib::StatusCode(kStatusBusy)));
}

// A full stop is added only where the first part lacks an ending: "Unknown Error" gets one, while
// a part ending in "." or ":" gets just the blank. When one side is empty the other comes back
// unchanged, so "Only this" gains neither stop nor blank.
TEST(MethodPageSentences, JoinedSentencesAreSeparated)
{
    const struct {
        const wchar_t* first;
        const wchar_t* second;
        const wchar_t* joined;
    } cases[] = {
        {L"Unknown Error", L"The fast update interval could not be set back.",
         L"Unknown Error. The fast update interval could not be set back."},
        {L"The simulation has ended.", L"Fast update is off.", L"The simulation has ended. Fast update is off."},
        {L"The device now holds:", L"Sensor Type.", L"The device now holds: Sensor Type."},
        {L"", L"Only this.", L"Only this."},
        {L"Only this", L"", L"Only this"},
    };
    for (const auto& row : cases) EXPECT_EQ(Wren::JoinSentences(row.first, row.second), row.joined) << row.first;
}

TEST_F(MethodPageBaseTest, AbortWithoutTheAbortPageShowsNothing)
{
    OpenLock([](std::wstring& text) {
        const std::wstring from = L"<screenInfo name=\"AbortOnError\" order=\"8\" finishButton=\"1\"/>";
        // When the entry is not found, erase at npos throws std::out_of_range, so the test cannot
        // pass with the abort page still in place.
        text.erase(text.find(from), from.size());
    });
    bench.ScriptWrite(L"tag", {kUnknown});
    DtmLib::ItemResult result;
    // The write still reports 0 with no page to go to, so a caller stops on the return value and
    // not on the page change.
    EXPECT_EQ(Base()->WriteItemAndReportError(L"tag", _variant_t(L"TT-1"), result), 0);
    EXPECT_EQ(ActiveName(), L"DisplayLockDeviceCode");
    // The same holds when the abort is asked for directly and not by way of a failed write.
    Base()->AbortOnErrorBroadCast(DtmLib::StatusCode(kUnknown));
    EXPECT_EQ(ActiveName(), L"DisplayLockDeviceCode");
}

TEST_F(MethodPageBaseTest, OkOnAFinishPageEndsTheMethod)
{
    OpenLock();
    wizard->SetActivePageByName(L"MethodCompletePage");
    EXPECT_EQ(ButtonText(DtmLib::kMethodOkButton), L"Finish");
    Click(DtmLib::kMethodOkButton);
    EXPECT_EQ(bench.closes, 1);
}

// Unlock1 as an abort page (its first OK runs the abort methods) leading to Unlock2.
void Unlock1AsAbortPage(std::wstring& text)
{
    // Ends before the closing of the element, so whatever attributes follow in the entry are kept.
    const std::wstring from = L"<screenInfo name=\"Unlock1\" order=\"2\" finishButton=\"1\"";
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::wstring::npos);
    text.replace(at, from.size(),
                 L"<screenInfo name=\"Unlock1\" order=\"2\" isAbortPage=\"true\" nextPage=\"Unlock2\"");
}

// The abort method goes before the page's own nextPage: the first OK leads to Unlock4 although
// Unlock2 is named. The second OK goes on to Unlock2 even though the page was left and made active
// again in between.
TEST_F(MethodPageBaseTest, FirstOkOnAnAbortPageRunsTheAbortMethodsTheSecondGoesOn)
{
    OpenLock(Unlock1AsAbortPage);
    wizard->SetActivePageByName(L"Unlock1");
    wizard->AddAbortMethod(L"Unlock4", true);
    Click(DtmLib::kMethodOkButton);
    EXPECT_EQ(ActiveName(), L"Unlock4");
    wizard->SetActivePageByName(L"Unlock1");
    Click(DtmLib::kMethodOkButton);
    EXPECT_EQ(ActiveName(), L"Unlock2");
}

TEST_F(MethodPageBaseTest, InvalidDataWarningNamesTheItemsLabel)
{
    OpenLock();
    Base()->ShowInvalidDataWarning(1027);
    // Asserted, not just expected, because the lines below index into the list.
    ASSERT_EQ(bench.messages.size(), 1u);
    EXPECT_EQ(bench.messages[0].title, L"Warning");
    EXPECT_EQ(bench.messages[0].kind, L"messageExclamation");
    EXPECT_EQ(bench.messages[0].text, L"Please enter valid data for HART Lock");
    // A control that is no data control: no label, the blank stays.
    Base()->ShowInvalidDataWarning(4711);
    EXPECT_EQ(bench.messages[1].text, L"Please enter valid data for ");
}

// The rule each entry value breaks, typed text and values the page put itself alike: a value the
// page put is taken as the number it is, an empty one is no number (it used to count as 0).
TEST(MethodPageEntryFault, TypedTextAndPutValuesAreTakenAsTheyAreOrRefused)
{
    // The range rows sit on the rounding edge of a 4-byte float.
    // 340282356779733661637539395458142568448 lies halfway between the largest float and 2^128 and
    // rounds up to infinity, so it is refused; 340282356779733000000000000000000000000 lies just
    // below and rounds down to the largest float, so it is taken. At the small end 1.1754944e-38
    // passes as a normal float, while 1e-38 would be denormal and is "tiny".
    const struct {
        // A wide string makes a VT_BSTR, as typed text does; the numbers make numeric variants,
        // and the default one is VT_EMPTY, which counts as empty just like "".
        CComVariant value;
        bool wholeNumber;
        const wchar_t* fault;  // empty: taken as `number`
        double number = 0.0;
    } cases[] = {
        {CComVariant(L"12.5"), false, L"", 12.5},
        {CComVariant(L"-3"), true, L"", -3.0},
        {CComVariant(L"12,5"), false, L"entry_fault_thousands"},
        {CComVariant(L"1e9"), false, L"entry_fault_exponent"},
        {CComVariant(L"60.5"), true, L"entry_fault_fraction"},
        {CComVariant(L"1.2.3"), false, L"entry_fault_separator"},
        {CComVariant(L"abc"), false, L"entry_fault_character"},
        {CComVariant(L""), false, L"entry_fault_empty"},
        {CComVariant(), false, L"entry_fault_empty"},
        {CComVariant(7), true, L"", 7.0},
        {CComVariant(2.5), false, L"", 2.5},
        {CComVariant(2.5), true, L"entry_fault_fraction"},
        {CComVariant(std::numeric_limits<double>::infinity()), false, L"entry_fault_character"},
        // A number with a fraction goes to the device as a 4-byte float: what rounds to infinity
        // there is refused (it was written as "inf"), so is what keeps fewer digits than a float.
        {CComVariant(L"99999999999999999999999999999999999999999"), false, L"entry_fault_range"},
        {CComVariant(L"350000000000000000000000000000000000000"), false, L"entry_fault_range"},
        {CComVariant(L"340282356779733661637539395458142568448"), false, L"entry_fault_range"},
        {CComVariant(L"-340282356779733661637539395458142568448"), false, L"entry_fault_range"},
        {CComVariant(L"340282356779733000000000000000000000000"), false, L"", 3.40282356779733e38},
        {CComVariant(L"340282346638528859811704183484516925440"), false, L"", 3.4028234663852886e38},
        {CComVariant(L"0.00000000000000000000000000000000000001"), false, L"entry_fault_tiny"},
        {CComVariant(L"-0.00000000000000000000000000000000000000000000001"), false, L"entry_fault_tiny"},
        {CComVariant(L"0.000000000000000000000000000000000000011754944"), false, L"", 1.1754944e-38},
        {CComVariant(1e39), false, L"entry_fault_range"},
        {CComVariant(std::numeric_limits<float>::max()), false, L"", std::numeric_limits<float>::max()},
        {CComVariant(std::numeric_limits<float>::denorm_min()), false, L"entry_fault_tiny"},
        // A whole number goes as an integer: its range is the caller's.
        {CComVariant(L"99999999999999999999999999999999999999999"), true, L"", 1e41},
        {CComVariant(L"-0"), false, L"", 0.0},
        {CComVariant(L"-0.000"), false, L"", 0.0},
        {CComVariant(L"-0"), true, L"", 0.0},
        {CComVariant(-0.0), false, L"", 0.0},
        // An exponent only as a large value shows: an entry left as shown gives the value back.
        {CComVariant(L"3.4028235e+38"), false, L"", 3.4028235e38},
        {CComVariant(L"-1e+16"), false, L"", -1e16},
        {CComVariant(L"1e39"), false, L"entry_fault_range"},
        {CComVariant(L"1e14"), false, L"entry_fault_exponent"},
        {CComVariant(L"1e-3"), false, L"entry_fault_exponent"},
        {CComVariant(L"1e+16"), true, L"entry_fault_exponent"},
        {CComVariant(L"e16"), false, L"entry_fault_exponent"},
        {CComVariant(L"1e"), false, L"entry_fault_exponent"},
        {CComVariant(L"1e16x"), false, L"entry_fault_exponent"},
        {CComVariant(L"1e99999"), false, L"entry_fault_range"},
        {CComVariant(L"1e-99999"), false, L"entry_fault_exponent"},
    };
    for (const auto& row : cases) {
        // bstrVal is read for VT_BSTR alone: in the other variants the same bytes hold a number
        // and are no pointer.
        SCOPED_TRACE(testing::PrintToString(row.value.vt) + " " + testing::PrintToString(row.fault) + " " +
                     (row.value.vt == VT_BSTR ? utf8::FromWide(row.value.bstrVal) : std::string()));
        // No row expects -1, so a call that reports no fault but leaves the number unset fails,
        // also in the rows that expect 0.
        double number = -1.0;
        EXPECT_EQ(CWrenRev1DtmMethodPage::EntryFault(row.value, row.wholeNumber, &number), row.fault);
        if (std::wstring(row.fault).empty()) {
            // This comparison takes 0.0 and -0.0 as equal, which is why the sign needs its own
            // check below.
            EXPECT_DOUBLE_EQ(number, row.number);
            // "-0" is 0: the device gets no negative zero.
            if (row.number == 0.0) {
                EXPECT_FALSE(std::signbit(number));
            }
            // The float the callers write is finite.
            EXPECT_TRUE(row.wholeNumber || std::isfinite(static_cast<float>(number)));
        }
    }
}

}  // namespace
}  // namespace wren::test
