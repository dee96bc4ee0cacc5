// Online compare of the offline data set with the device, the device status, and the FDT 1.2.1
// diagnosis calls.
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DeviceDtmTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace DtmLib;
using namespace wren::test;

namespace {

// The values AnswerAsStored repeats; change both together. "damping" is stored with twenty
// decimals on purpose, since a comparison of text would find it different from the device's 0.5.
constexpr wchar_t kCompareDataSet[] =
    L"<configuration><dataSection>"
    L"<dataItem name=\"tag\" isValueModified=\"false\">TT-101</dataItem>"
    L"<dataItem name=\"descriptor\" isValueModified=\"false\">boiler</dataItem>"
    L"<dataItem name=\"units\" isValueModified=\"false\">32</dataItem>"
    L"<dataItem name=\"damping\" isValueModified=\"false\">0.50000000000000000000</dataItem>"
    L"</dataSection></configuration>";

class Diagnosis : public OnlineObject {
protected:
    void SetUp() override
    {
        // The base class comes first, because the copies go to the installation it provides.
        OnlineObject::SetUp();
        for (const char* name : {"OnlineCompare.xml", "DeviceStatus.xml"}) {
            // copy_file throws if the target exists or the source is missing, so a test never runs
            // against a leftover or absent document.
            std::filesystem::copy_file(std::filesystem::path(WREN_DEVICE_DATA) / name, installed.DataPath(name));
        }
    }
    // The device as the offline data set has it.
    void AnswerAsStored()
    {
        device->SetAnswer(L"tag", CComVariant(L"TT-101 "));  // white space around a value does not count
        device->SetAnswer(L"descriptor", CComVariant(L"boiler"));
        device->SetAnswer(L"units", CComVariant(32));
        device->SetAnswer(L"damping", CComVariant(0.5f));
    }
    std::wstring CompareDocument()
    {
        CComBSTR document;
        EXPECT_OK(As<IDtmOnlineDiagnosis>()->Compare(&document));
        // A null document becomes an empty string, in which no text is found. Checks for absent
        // text then hold by themselves, and the EXPECT_OK above has to report the failed call.
        return document ? std::wstring(document, document.Length()) : L"";
    }
    static bool Has(const std::wstring& document, const wchar_t* text)
    {
        return document.find(text) != std::wstring::npos;
    }
};

TEST_F(Diagnosis, CompareAnswersEqualDifferentUnreadableAndOffline)
{
    // One row changes the device's answers after AnswerAsStored and lists the texts the compare
    // document must and must not contain.
    struct Case {
        const char* what;
        std::function<void(ScriptedSource&)> arrange;
        std::vector<const wchar_t*> present;
        // The quotation marks in "\"equal\"" matter: with them the text does not match inside
        // "notEqual".
        std::vector<const wchar_t*> absent;
    };
    const Case cases[] = {
        {"equal", [](ScriptedSource&) {}, {L"\"equal\""}, {L"Dtm value", L"communicationError="}},
        {"different",
         [](ScriptedSource& source) { source.SetAnswer(L"descriptor", CComVariant(L"furnace")); },
         {L"Dtm value = boiler, Device value = furnace", L"statusFlag=\"notEqual\""},
         {L"\"equal\""}},
        // Floats as the item shows them (they showed the stored form, 0.50000000000000000000), and
        // as they read back where the item's format would show no difference.
        {"different float",
         [](ScriptedSource& source) { source.SetAnswer(L"damping", CComVariant(0.75f)); },
         {L"Dtm value = 0.500, Device value = 0.750"},
         {L"\"equal\""}},
        {"float different beyond its format",
         [](ScriptedSource& source) { source.SetAnswer(L"damping", CComVariant(0.5001f)); },
         {L"Dtm value = 0.5, Device value = 0.5001"},
         {L"\"equal\""}},
        {"unreadable",
         [](ScriptedSource& source) { source.SetAnswer(L"units", CComVariant(), kStatusFailure); },
         {L"unknownError", L"communication error data exchange not possible"},
         {L"\"equal\""}},
        // A value read with a warning is compared (it made the comparison impossible).
        {"different, read with a warning",
         [](ScriptedSource& source) {
             // Unlike the unreadable row, this answer carries a value along with its status, so
             // there is something to compare.
             source.SetAnswer(L"descriptor", CComVariant(L"furnace"), StatusCode(0x04000008u));
         },
         {L"Dtm value = boiler, Device value = furnace"},
         {L"\"equal\"", L"communicationError="}},
    };
    // All rows share one connection and one data set; only the device's answers change between
    // them.
    GoOnlineWith(kCompareDataSet);
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        // Undoes the change of the row before, so a row differs from the data set only by its own
        // arrange step.
        AnswerAsStored();
        row.arrange(*device);
        const std::wstring document = CompareDocument();
        for (const wchar_t* text : row.present) EXPECT_TRUE(Has(document, text)) << ToUtf8(text);
        for (const wchar_t* text : row.absent) EXPECT_FALSE(Has(document, text)) << ToUtf8(text);
    }
}

TEST_F(Diagnosis, AnUnreadableItemIsNeverReportedEqual)
{
    GoOnlineWith(kCompareDataSet);
    AnswerAsStored();
    // The other three items still match. One unreadable item is enough to keep the whole document
    // from saying equal.
    device->SetAnswer(L"tag", CComVariant(), kStatusFailure);
    EXPECT_FALSE(Has(CompareDocument(), L"\"equal\""));
}

TEST_F(Diagnosis, CompareWithoutAConnectionNamesWhy)
{
    GoOnlineWith(kCompareDataSet);
    // An attempt to connect gets no answer, so the comparison cannot bring itself online. The
    // stepped clock below lets such a wait run out without a real delay.
    frame->Channel()->SetConnectReply(TransactionReply::TimeOut());
    Dtm().waitClockStepMs = 1000;
    for (const auto& [status, code] :
         {std::pair{kConnectionNotConnected, L"noConnection"}, std::pair{kConnectionAborted, L"abort"}}) {
        // Set directly, so that the two reasons for having no connection can be told apart: each
        // must give its own code in the document.
        Dtm()._ConnectionStatus = status;
        const std::wstring document = CompareDocument();
        EXPECT_TRUE(Has(document, code)) << ToUtf8(document);
        EXPECT_TRUE(Has(document, L"wren-1"));
        EXPECT_FALSE(Has(document, L"\"equal\""));
    }
    Dtm().waitClockStepMs = 0;
}

TEST_F(Diagnosis, DeviceStatusAsksTheDeviceOnlyWhileConnected)
{
    GoOnlineWith(kCompareDataSet);
    CComBSTR document;
    ASSERT_OK(As<IDtmOnlineDiagnosis>()->GetDeviceStatus(&document));
    EXPECT_EQ(Dtm().hooks.back(), "GetDeviceStatus");
    EXPECT_TRUE(Has(std::wstring(document), L"error")) << "the test device reads as failed";
    // Cleared so that the empty check below speaks only of the second call.
    Dtm().hooks.clear();
    Dtm()._ConnectionStatus = kConnectionNotConnected;
    // The call overwrites the pointer without freeing it, so the first string has to be released
    // before the variable is passed again.
    document.Empty();
    ASSERT_OK(As<IDtmOnlineDiagnosis>()->GetDeviceStatus(&document));
    EXPECT_TRUE(Dtm().hooks.empty()) << "no device traffic";
    EXPECT_TRUE(Has(std::wstring(document), L"error"));
    // Puts back the status this test overwrote; the connection itself was never closed.
    Dtm()._ConnectionStatus = kConnectionConnected;
}

TEST_F(Diagnosis, CompareOfAnotherInstanceNeedsInitCompare)
{
    GoOnlineWith(kCompareDataSet);
    // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a call that leaves the answer
    // unwritten fails the check.
    VARIANT_BOOL answer = 7;
    ASSERT_OK(As<IDtmDiagnosis>()->Compare(&answer));
    EXPECT_EQ(answer, VARIANT_FALSE) << "before InitCompare";
    answer = 7;
    // An unknown tag is an answer, not an error: the call succeeds and says VARIANT_FALSE, so
    // callers must look at both.
    ASSERT_OK(As<IDtmDiagnosis>()->InitCompare(CComBSTR(L"other"), &answer));
    EXPECT_EQ(answer, VARIANT_FALSE) << "the frame has no DTM of that tag";
}

}  // namespace
