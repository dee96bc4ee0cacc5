// Single-device data access against the scripted device: the item list, reads and writes
// answered per invoke id, offline answers, cancel, and the user check of writes.
#include "TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

using namespace DtmLib;
using namespace wren::test;

namespace {

// XPath has no default namespace, so the elements that the documents leave unprefixed are reached
// through the prefix i, bound here to the same schema. A path without i: would match nothing.
constexpr wchar_t kNamespaces[] =
    L"xmlns:i='x-schema:DTMItemListSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'";
constexpr wchar_t kInfos[] = L"i:FDT/i:DtmItemInfoList/i:DtmItemInfo";
constexpr wchar_t kItems[] = L"i:FDT/i:DtmItemList/i:DtmItem";
constexpr wchar_t kReadAnswer[] = L"IDtmSingleDeviceDataAccessEvents::OnReadResponse";
constexpr wchar_t kWriteAnswer[] = L"IDtmSingleDeviceDataAccessEvents::OnWriteResponse";
constexpr wchar_t kListAnswer[] = L"IDtmSingleDeviceDataAccessEvents::OnItemListResponse";

// Keeps the ids in the order given and keeps ids that the device does not list, so a test can
// check both the order of the answer and what is left out of it.
std::wstring Selection(std::initializer_list<int> ids)
{
    std::wstring xml =
        L"<FDT xmlns=\"x-schema:DTMItemListSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
        L"<DtmItemSelectionList>";
    for (const int id : ids) xml += L"<DtmItemSelection fdt:id=\"" + std::to_wstring(id) + L"\"/>";
    return xml + L"</DtmItemSelectionList></FDT>";
}

// Each value goes in as string data, whatever the type of the item: damping is written as the text
// 1.5. The text is not escaped, so it must not hold a quote, an ampersand or an opening angle
// bracket. An id given twice gives two items.
std::wstring WriteDocument(std::initializer_list<std::pair<int, const wchar_t*>> items)
{
    std::wstring xml =
        L"<FDT xmlns=\"x-schema:DTMItemListSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
        L"<DtmItemList>";
    for (const auto& [id, text] : items) {
        xml += L"<DtmItem fdt:id=\"" + std::to_wstring(id) +
               L"\"><TimeStamp fdt:time=\"2014-05-06T10:11:12\"/><Quality qualityBits=\"good\"/>"
               L"<fdt:Variant dataType=\"string\"><fdt:StringData string=\"" +
               text + L"\"/></fdt:Variant></DtmItem>";
    }
    return xml + L"</DtmItemList></FDT>";
}

class SingleDevice : public TransferFixture {
protected:
    // Each test gets its own copies of the answer templates, which is why a test may delete or
    // shorten them. With its default options copy_file reports an error when the target exists, so
    // the data folder must not hold these names yet.
    void SetUp() override
    {
        TransferFixture::SetUp();
        for (const char* name :
             {"SingleDeviceItemListInstance.xml", "SingleDeviceReadResponse.xml", "SingleDeviceWriteResponse.xml"}) {
            std::filesystem::copy_file(std::filesystem::path(WREN_DEVICE_DATA) / name, installed.DataPath(name));
        }
    }
    IDtmSingleDeviceDataAccess* Access()
    {
        // Queried on first use and then kept. The caller gets a borrowed pointer: the reference
        // stays with m_access until TearDown.
        if (!m_access) m_access = As<IDtmSingleDeviceDataAccess>();
        return m_access;
    }
    void TearDown() override
    {
        // Released before the base class takes its part down, so that this reference does not
        // outlast the fixture it came from.
        m_access.Release();
        TransferFixture::TearDown();
    }
    // The answer the frame got for the invoke id, as a document; fails when it got none or more.
    XmlReader Answer(const wchar_t* method, const wchar_t* invokeId)
    {
        // The recorded arguments are the invoke id first, then the document. Filtering by id lets
        // one test send several requests and still read each answer alone.
        std::vector<std::wstring> answers;
        for (const RecordedCall& call : frame->Recorder().CallsTo(method)) {
            if (call.args.at(0) == invokeId) answers.push_back(call.args.at(1));
        }
        // An EXPECT, because the ASSERT macros cannot be used in a function that returns a value.
        // The test therefore goes on after a miss, with a reader of an empty text.
        EXPECT_EQ(answers.size(), 1u) << "answers for " << ToUtf8(invokeId);
        return XmlReader(answers.empty() ? L"" : answers.front(), kNamespaces);
    }
    std::wstring Item(const XmlReader& answer, int position, const wchar_t* path, const wchar_t* attribute)
    {
        // Positions count from 1, as in XPath. Position 2 with the path /i:Quality gives
        // i:FDT/i:DtmItemList/i:DtmItem[2]/i:Quality; an empty path gives the item element itself.
        const std::wstring xpath = std::wstring(kItems) + L"[" + std::to_wstring(position) + L"]" + path;
        return answer.Attribute(xpath.c_str(), attribute);
    }

private:
    CComPtr<IDtmSingleDeviceDataAccess> m_access;
};

TEST_F(SingleDevice, TheItemListNamesTheListedItemsThatHaveADefinition)
{
    GoOnline();
    ASSERT_OK(Access()->ItemListRequest(CComBSTR(L"list-1")));
    // Sent before the first request is awaited, so both may be under way together; each id must
    // still get exactly one complete list.
    ASSERT_OK(Access()->ItemListRequest(CComBSTR(L"list-2")));
    AwaitHandlers();
    for (const wchar_t* invokeId : {L"list-1", L"list-2"}) {
        const XmlReader list = Answer(kListAnswer, invokeId);
        ASSERT_EQ(list.Count(kInfos), 3) << "no_definition is left out";
        struct Row {
            int position;
            const wchar_t* id;
            const wchar_t* name;
            const wchar_t* writeAccess;
        };
        // The rows stand in the order of the answer, which is not sorted by id: 5, 12, 7. The
        // descriptor is the one item that can be read but not written.
        for (const Row& row :
             {Row{1, L"5", L"tag", L"1"}, Row{2, L"12", L"descriptor", L"0"}, Row{3, L"7", L"damping", L"1"}}) {
            const std::wstring info = std::wstring(kInfos) + L"[" + std::to_wstring(row.position) + L"]";
            EXPECT_EQ(list.Attribute(info.c_str(), L"fdt:id"), row.id);
            EXPECT_EQ(list.Attribute(info.c_str(), L"fdt:name"), row.name);
            EXPECT_EQ(list.Attribute(info.c_str(), L"fdt:readAccess"), L"1");
            EXPECT_EQ(list.Attribute(info.c_str(), L"fdt:writeAccess"), row.writeAccess);
        }
    }
}

TEST_F(SingleDevice, AReadAnswersEachListedIdInSelectionOrder)
{
    GoOnline();
    AnswerAll();
    device->SetAnswer(L"descriptor", CComVariant(), 0x84000000u);  // a failure, warning bit or not, is no value
    // The order differs from that of the item list (5, 12, 7), so an answer in list order would
    // fail. With 99 dropped, positions 1 to 3 hold 7, 5 and 12.
    ASSERT_OK(Access()->ReadRequest(CComBSTR(L"read-1"), CComBSTR(Selection({7, 99, 5, 12}).c_str())));
    AwaitHandlers();
    const XmlReader answer = Answer(kReadAnswer, L"read-1");
    ASSERT_EQ(answer.Count(kItems), 3) << "99 is not listed";
    EXPECT_EQ(Item(answer, 1, L"", L"fdt:id"), L"7");
    EXPECT_EQ(Item(answer, 1, L"/i:Quality", L"qualityBits"), L"good");
    EXPECT_EQ(Item(answer, 2, L"", L"fdt:id"), L"5");
    EXPECT_EQ(Item(answer, 2, L"/i:Quality", L"qualityBits"), L"good");
    EXPECT_EQ(Item(answer, 3, L"", L"fdt:id"), L"12");
    EXPECT_EQ(Item(answer, 3, L"/i:Quality", L"qualityBits"), L"bad");
    // Only the form is checked, since the time itself varies: 10 characters of date, the T and 8
    // of time make 19, which leaves no room for a fraction or a zone.
    EXPECT_EQ(Item(answer, 2, L"/i:TimeStamp", L"fdt:time").size(), 19u) << "2009-12-31T23:59:58";
}

TEST_F(SingleDevice, OfflineItemsAreAnsweredWithoutTheDevice)
{
    GoOnline();
    // The device is gone: the connect the requests try is never answered.
    frame->Channel()->SetConnectReply(TransactionReply::TimeOut());
    Dtm()._ConnectionStatus = kConnectionNotConnected;
    Dtm().waitClockStepMs = 1000;
    // Compared with the count after the requests, so that reads made while going online do not
    // matter.
    const int readsBefore = device->reads.load();
    ASSERT_OK(Access()->ReadRequest(CComBSTR(L"read-off"), CComBSTR(Selection({5}).c_str())));
    ASSERT_OK(Access()->WriteRequest(CComBSTR(L"write-off"), CComBSTR(WriteDocument({{5, L"TT-9"}}).c_str())));
    AwaitHandlers();
    std::wstring answerTag;
    for (const wchar_t* method : {kReadAnswer, kWriteAnswer}) {
        const XmlReader answer = Answer(method, std::wstring(method) == kReadAnswer ? L"read-off" : L"write-off");
        ASSERT_EQ(answer.Count(kItems), 1);
        // An item answered offline still has good quality. What marks it is the CommunicationError
        // element, looked for at any depth below the item, whose tag names the device.
        EXPECT_EQ(Item(answer, 1, L"/i:Quality", L"qualityBits"), L"good");
        answerTag = Item(answer, 1, L"//fdt:CommunicationError", L"tag");
    }
    EXPECT_EQ(device->reads.load(), readsBefore);
    EXPECT_EQ(device->writes.load(), 0);
    EXPECT_EQ(answerTag, L"wren-1");
    Dtm().waitClockStepMs = 0;
}

TEST_F(SingleDevice, AWriteWritesEachItemInRequestOrder)
{
    GoOnline();
    // Item 5 comes twice with different values. The two are not merged: each is written and
    // answered in its own right, which with 99 left out makes two answers and two device writes.
    ASSERT_OK(Access()->WriteRequest(CComBSTR(L"write-1"),
                                     CComBSTR(WriteDocument({{5, L"TT-9"}, {99, L"x"}, {5, L"TT-10"}}).c_str())));
    // Checked before the handlers are awaited: the modified mark must be set by the time the
    // request returns.
    EXPECT_EQ(Dtm()._ModifiedInDevice, VARIANT_TRUE);
    AwaitHandlers();
    const XmlReader answer = Answer(kWriteAnswer, L"write-1");
    ASSERT_EQ(answer.Count(kItems), 2) << "99 is not listed";
    EXPECT_EQ(Item(answer, 1, L"/i:Quality", L"qualityBits"), L"good");
    EXPECT_EQ(Item(answer, 2, L"/i:Quality", L"qualityBits"), L"good");
    EXPECT_EQ(device->writes.load(), 2);
}

// A write the device refused is answered bad; one it carried out with a warning (code 14 of
// command 35: span too small, the values applied) was answered bad as well and is now good.
TEST_F(SingleDevice, AWriteTheDeviceCarriedOutWithAWarningWasAnsweredBad)
{
    GoOnline();
    // The highest bit decides: the two statuses that have it set are answered bad, while
    // 0x040000CB has it clear and counts as written.
    const struct {
        std::uint32_t status;
        const wchar_t* quality;
    } cases[] = {{0x80000000u, L"bad"}, {0x8000022Du, L"bad"}, {0x040000CBu, L"good"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        device->requestStatus = c.status;
        // The recorder still holds the answers of the earlier passes and Answer expects exactly
        // one per id, so each status gets its own, such as write-2147483648 for 0x80000000.
        const std::wstring id = L"write-" + std::to_wstring(c.status);
        ASSERT_OK(Access()->WriteRequest(CComBSTR(id.c_str()), CComBSTR(WriteDocument({{7, L"1.5"}}).c_str())));
        AwaitHandlers();
        const XmlReader answer = Answer(kWriteAnswer, id.c_str());
        ASSERT_EQ(answer.Count(kItems), 1);
        EXPECT_EQ(Item(answer, 1, L"/i:Quality", L"qualityBits"), c.quality);
    }
}

// A read the device carried out with a warning (code 8 of command 33: update failure) is answered
// bad: its value may be stale, and a single-device answer has no room for the warning.
TEST_F(SingleDevice, AReadTheDeviceCarriedOutWithAWarningIsAnsweredBad)
{
    GoOnline();
    AnswerAll();
    // The status of the request and that of the item vary independently. Either one alone, with
    // the other at 0, is enough for a bad answer; only 0 for both gives a good one.
    const struct {
        std::uint32_t request;
        std::uint32_t item;
        const wchar_t* quality;
    } cases[] = {
        {0x80000000u, 0, L"bad"}, {0x80000000u, 0x80000000u, L"bad"}, {0x04000008u, 0x04000008u, L"bad"},
        {0x04000008u, 0, L"bad"}, {0, 0x04000008u, L"bad"},           {0, 0, L"good"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.request) + " " + std::to_string(c.item));
        device->SetAnswer(L"damping", CComVariant(2.5f), c.item);
        device->requestStatus = c.request;
        // Both statuses go into the id because request statuses repeat: 0x80000000 comes twice,
        // and an id made from it alone would find two answers.
        const std::wstring id = L"read-" + std::to_wstring(c.request) + L"-" + std::to_wstring(c.item);
        ASSERT_OK(Access()->ReadRequest(CComBSTR(id.c_str()), CComBSTR(Selection({7}).c_str())));
        AwaitHandlers();
        const XmlReader answer = Answer(kReadAnswer, id.c_str());
        ASSERT_EQ(answer.Count(kItems), 1);
        EXPECT_EQ(Item(answer, 1, L"/i:Quality", L"qualityBits"), c.quality);
    }
}

TEST_F(SingleDevice, AWriteByAnObserverChangesNothingInTheDevice)
{
    GoOnline(L"observer");
    // The call itself succeeds even though the user may not write. The refusal reaches the frame
    // as an answer of bad quality and as an error message.
    ASSERT_OK(Access()->WriteRequest(CComBSTR(L"write-1"), CComBSTR(WriteDocument({{5, L"TT-9"}}).c_str())));
    AwaitHandlers();
    EXPECT_EQ(device->writes.load(), 0);
    EXPECT_EQ(Dtm()._ModifiedInDevice, VARIANT_FALSE);
    const XmlReader answer = Answer(kWriteAnswer, L"write-1");
    ASSERT_EQ(answer.Count(kItems), 1);
    EXPECT_EQ(Item(answer, 1, L"/i:Quality", L"qualityBits"), L"bad");
    EXPECT_EQ(Args(L"IDtmEvents::OnErrorMessage"),
              std::vector<std::wstring>{L"wren-1| Dtm User Level is observer data exchange impossible!!!"});
}

TEST_F(SingleDevice, AWriteRequestThatDoesNotParseIsAnsweredEmpty)
{
    GoOnline();
    // The request is accepted and a document that cannot be parsed is still answered, once and
    // with an empty text, so the frame is not left waiting for this id.
    ASSERT_OK(Access()->WriteRequest(CComBSTR(L"write-bad"), CComBSTR(L"<FDT><unclosed>")));
    AwaitHandlers();
    ASSERT_EQ(frame->Recorder().Count(kWriteAnswer), 1u);
    EXPECT_EQ(frame->Recorder().Last(kWriteAnswer)->args.at(1), L"");
}

// An answer template that did not load left the request unanswered: the frame waited for ever.
TEST_F(SingleDevice, AnAnswerTemplateThatDoesNotLoadEndsTheRequestNamingTheFile)
{
    GoOnline();
    const struct {
        const char* file;
        bool remove;  // else cut short
        const wchar_t* answer;
        // Held as a function so that the request goes out only after its template has been
        // spoiled.
        std::function<HRESULT()> request;
        const char* reason;
    } cases[] = {
        {"SingleDeviceItemListInstance.xml", true, kListAnswer,
         [&] { return Access()->ItemListRequest(CComBSTR(L"call")); }, "the file is missing"},
        {"SingleDeviceReadResponse.xml", false, kReadAnswer,
         [&] { return Access()->ReadRequest(CComBSTR(L"call"), CComBSTR(Selection({5}).c_str())); },
         "it is not well-formed XML"},
        {"SingleDeviceWriteResponse.xml", true, kWriteAnswer,
         [&] {
             return Access()->WriteRequest(CComBSTR(L"call"), CComBSTR(WriteDocument({{5, L"TT-1"}}).c_str()));
         },
         "the file is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::filesystem::path path = installed.DataPath(c.file);
        if (c.remove) {
            std::filesystem::remove(path);
        } else {
            // Keeps the first 40 bytes, so the file is still found but its XML breaks off; this
            // tells the parse error from the missing file.
            std::filesystem::resize_file(path, 40);
        }
        // All the cases use the invoke id "call", so without clearing, the count and the last
        // message could come from an earlier pass.
        frame->Recorder().Clear();
        ASSERT_OK(c.request());
        AwaitHandlers();
        ASSERT_EQ(frame->Recorder().Count(c.answer), 1u) << "the request ends";
        EXPECT_EQ(frame->Recorder().Last(c.answer)->args.at(1), L"");
        const auto told = frame->Recorder().Last(L"IDtmEvents::OnErrorMessage");
        ASSERT_TRUE(told);
        const std::string message = ToUtf8(told->args.at(1));
        EXPECT_NE(message.find(path.string()), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
}

TEST_F(SingleDevice, ACancelledReadIsNotAnswered)
{
    GoOnline();
    AnswerAll();
    device->Hold();
    ASSERT_OK(Access()->ReadRequest(CComBSTR(L"read-1"), CComBSTR(Selection({5}).c_str())));
    // The cancel must meet a read that has already reached the device. Without this wait it could
    // come before the read began, and the check that the read went on would depend on timing.
    ASSERT_TRUE(PumpUntil([&] { return device->holding.load(); }));
    VARIANT_BOOL cancelled = VARIANT_FALSE;
    ASSERT_OK(Access()->CancelRequest(CComBSTR(L"read-1"), &cancelled));
    EXPECT_EQ(cancelled, VARIANT_TRUE);
    ASSERT_OK(Access()->CancelRequest(CComBSTR(L"read-1"), &cancelled));
    EXPECT_EQ(cancelled, VARIANT_TRUE) << "a second cancel of the same id";
    // An id that no request used is no error: the call succeeds and reports that nothing was
    // cancelled.
    ASSERT_OK(Access()->CancelRequest(CComBSTR(L"never-used"), &cancelled));
    EXPECT_EQ(cancelled, VARIANT_FALSE);
    // Must come before the wait for the handlers, because the held read keeps its handler running.
    device->Release();
    AwaitHandlers();
    EXPECT_EQ(device->reads.load() > 0, true) << "the read itself went on";
    EXPECT_EQ(frame->Recorder().Count(kReadAnswer), 0u);
}

TEST_F(SingleDevice, ASelectionOfNothingStartsNoHandler)
{
    GoOnline();
    // Well-formed but without any selection, unlike the write document that does not parse: here
    // no handler starts and the frame gets no answer at all, not even an empty one.
    ASSERT_OK(Access()->ReadRequest(CComBSTR(L"read-1"), CComBSTR(L"<FDT/>")));
    EXPECT_EQ(Dtm().RunningHandlers(), 0);
    AwaitHandlers();
    EXPECT_EQ(frame->Recorder().Count(kReadAnswer), 0u);
}

}  // namespace
