// Writing: edits typed into the controls, Apply, write results, the audit trail, empty values,
// pre-write actions, related items, the online/offline guard and the page image.

#include "PageTestSupport.h"

#include "DtmLib/config/UseCaseDefinitions.h"
#include "platform/tests/GoldenImage.h"
#include "platform/windows/WindowImage.h"
#include "platform/xml/XmlDom.h"
#include "testsupport/LogCapture.h"

#include <gmock/gmock.h>

#include <regex>

namespace wren::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The top bit marks a failure and 0x04000000 a warning. kErrorWithWarningBit carries both
// (0x80000002 | 0x04000000), so the tests can pin down which of the two decides.
constexpr DtmLib::StatusCode kWarning{0x04000001u};
constexpr DtmLib::StatusCode kError{0x80000002u};
constexpr DtmLib::StatusCode kErrorWithWarningBit{0x84000002u};

// Seeds the device values and error descriptions in the constructor, before a test calls OpenPage,
// because the first activation already reads from the fake GUI. The default read responder answers
// from Values(), so an item not listed there reads as failed.
class PageWrite : public PageFixture {
protected:
    PageWrite()
    {
        // The "old" side of the audit expectations comes from these values: 20.5f is displayed as
        // "20.50", and the polling address starts at 3.
        gui.Values() = {{L"device_temperature", CComVariant(20.5f)},
                        {L"tag", CComVariant(L"TT-1")},
                        {L"poll_address", CComVariant(3)}};
        // Each description is registered under its complete code, not under the severity bits, so
        // the three statuses give three different texts and a message shows which code was looked
        // up.
        dtm->SetProtocolErrorDescription(static_cast<LONG>(kWarning.GetCode()), L"Value rounded");
        dtm->SetProtocolErrorDescription(static_cast<LONG>(kError.GetCode()), L"Communication lost");
        dtm->SetProtocolErrorDescription(static_cast<LONG>(kErrorWithWarningBit.GetCode()), L"Device busy");
    }

    // Every write of the item gets the status; the others succeed.
    void WriteStatusOf(const std::wstring& item, DtmLib::StatusCode status)
    {
        // Item and status are captured by value because the responder is kept by the fake GUI and
        // runs on its worker thread, after this function has returned. Only writes are replaced;
        // reads still come from Values().
        gui.SetWriteResponder([item, status](const DtmLib::ItemValueCollection& values) {
            DtmLib::ItemResultCollection results;
            for (const DtmLib::ItemValue& value : values) {
                results.Add(DtmLib::ItemResult(value.name, value.name == item ? status : DtmLib::kStatusSuccess));
            }
            return results;
        });
    }

    // The first recorded argument of each call is the audit document as XML text. The recorder
    // gathers calls across pages, so a test that opens several pages must clear it to see only the
    // latest ones.
    std::vector<std::wstring> AuditEvents() const
    {
        std::vector<std::wstring> events;
        for (const RecordedCall& call : dtm->Recorder().CallsTo(L"IGenericAuditTrail::AuditTrailEvent")) {
            events.push_back(call.args.at(0));
        }
        return events;
    }

    // "label: from -> to" of every variable event of every audit document, in order.
    std::vector<std::string> AuditChanges() const
    {
        // The lazy ".*?" ties a name to the nearest following ChangedFrom and ChangedTo, so two
        // events in one document stay apart. "." does not match a line break, so an event is found
        // only if it stands on one line.
        static const std::wregex event(
            L"fdt:name=\"([^\"]*)\".*?<ChangedFrom.*?fdt:display=\"([^\"]*)\""
            L".*?<ChangedTo.*?fdt:display=\"([^\"]*)\"");
        std::vector<std::string> changes;
        for (const std::wstring& document : AuditEvents()) {
            // The iterator refers into the document text, which stays alive because the range-for
            // keeps the returned vector until the loop ends. Each match continues after the
            // previous one and gives a line such as "Polling address: 3 -> 5".
            for (std::wsregex_iterator it(document.begin(), document.end(), event), end; it != end; ++it) {
                changes.push_back(utf8::FromWide((*it)[1].str() + L": " + (*it)[2].str() + L" -> " + (*it)[3].str()));
            }
        }
        return changes;
    }

    // Item names of the last write only, in the order they were sent. The result is empty both
    // when nothing was written and when the last write held no items; earlier writes have to be
    // looked up in gui.writes.
    std::vector<std::wstring> Written() const
    {
        std::vector<std::wstring> names;
        if (!gui.writes.empty()) {
            for (const DtmLib::ItemValue& value : gui.writes.back()) names.push_back(value.name);
        }
        return names;
    }
};

// One row of the status table. hotAfter also fixes the expected result of Apply, HasUnsavedChanges
// and IsWritten, since all of them depend on whether the value reached the device. messageText is
// used only when messageKind is not null.
struct WriteCase {
    const char* name;
    DtmLib::StatusCode status;
    bool hotAfter;
    LONG modeAfter;
    bool postWriteAction;
    const wchar_t* messageKind;  // null for none
    const wchar_t* messageText;
    std::size_t auditEvents;
};

class PageWriteResult : public PageWrite, public ::testing::WithParamInterface<WriteCase> {};

// Edits one item, applies, and follows the status of that item through every visible effect: the
// control's state, the page's state, the actions run, the message and the audit trail.
TEST_P(PageWriteResult, ControlAuditAndMessageFollowTheStatus)
{
    const WriteCase& row = GetParam();
    WriteStatusOf(L"device_temperature", row.status);
    OpenPage(kSmallPageTemplate);
    Control(L"device_temperature").TypeText(L"25");
    // Opening the page and typing may already have recorded calls, so the record is emptied here
    // to count only those made by Apply.
    ModuleCalls().clear();
    // A value that did not reach the device leaves the page unapplied.
    EXPECT_EQ(Apply(), row.hotAfter ? FALSE : TRUE);
    // Only the edited item is sent, although the small page also holds the tag.
    EXPECT_THAT(Written(), ElementsAre(L"device_temperature"));
    // The value travels as the typed text. Comparing CComVariants also compares their types, so a
    // number 25 would not match here.
    EXPECT_EQ(gui.writes.back().GetList().front().GetValue(), CComVariant(L"25"));
    TestDtmControl& control = Control(L"device_temperature");
    EXPECT_EQ(control.IsHot(), row.hotAfter);
    EXPECT_EQ(control.Mode(), row.modeAfter);
    EXPECT_EQ(page->HasUnsavedChanges(), row.hotAfter);
    EXPECT_EQ(page->IsWritten(), row.hotAfter ? 0 : 1);
    // The post-write action runs once after a success or a warning and not at all after a failure.
    EXPECT_EQ(std::count(ModuleCalls().begin(), ModuleCalls().end(), "ActionB"), row.postWriteAction ? 1 : 0);
    // The screen's pre-write action runs whatever the status turns out to be, because the device
    // has not answered yet at that point.
    EXPECT_THAT(ModuleCalls(), Contains("ScreenPreWrite:1"));
    if (row.messageKind == nullptr) {
        EXPECT_THAT(gui.messages, IsEmpty());
    } else {
        ASSERT_EQ(gui.messages.size(), 1u);
        EXPECT_EQ(gui.messages[0].kind, row.messageKind);
        EXPECT_EQ(gui.messages[0].text, row.messageText);
    }
    // This counts documents, not changed values: one Apply with several written items still gives
    // one document.
    EXPECT_EQ(AuditEvents().size(), row.auditEvents);
}

// The first member of each row becomes part of the test name, so it must be unique and made of
// letters, digits or underscores. A warning counts as written: the control is no longer hot and
// the change is audited, but the user is still informed.
INSTANTIATE_TEST_SUITE_P(
    Table, PageWriteResult,
    ::testing::Values(WriteCase{"success", DtmLib::kStatusSuccess, false, 106, true, nullptr, nullptr, 1},
                      WriteCase{"warning", kWarning, false, 102, true, L"messageInformation",
                                L"Warning writing Temperature:\nValue rounded", 1},
                      WriteCase{"error", kError, true, 103, false, L"messageStop",
                                L"Writing data to the device failed!!\nError: Communication lost\n"
                                L"Not written: Temperature",
                                0},
                      // Both bits: the failure bit wins; the value was not written.
                      WriteCase{"both", kErrorWithWarningBit, true, 103, false, L"messageStop",
                                L"Writing data to the device failed!!\nError: Device busy\nNot written: Temperature",
                                0}),
    [](const auto& info) { return std::string(info.param.name); });

// The combined status again, on a text item this time. The control itself must show the
// description of the failure, not only the message box.
TEST_F(PageWrite, FailedWriteWithWarningBitStaysHotAndIsNotAudited)
{
    WriteStatusOf(L"tag", kErrorWithWarningBit);
    OpenPage(kSmallPageTemplate);
    Control(L"tag").TypeText(L"X");
    Apply();
    EXPECT_TRUE(Control(L"tag").IsHot());
    EXPECT_EQ(Control(L"tag").ModeText(), L"Device busy");
    EXPECT_THAT(AuditEvents(), IsEmpty());
    ASSERT_EQ(gui.messages.size(), 1u);
    EXPECT_EQ(gui.messages[0].title, L"Write Error");
}

// The write as a whole fails here, not single items of it. Every edited control must then show the
// common text, keep its edit, and be named in one shared message.
TEST_F(PageWrite, WriteThatFailedAsAWholeShowsEveryItemFailed)
{
    struct Row {
        const char* what;
        long code;
        const wchar_t* text;
    };
    const Row rows[] = {
        {"not handed over", static_cast<long>(E_FAIL), L"The write could not be sent."},
        {"timed out", static_cast<long>(HRESULT_FROM_WIN32(ERROR_TIMEOUT)),
         L"The device did not answer the write in time."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Any non-zero code makes the fake fail the complete write. Both settings are replaced by
        // the next row.
        gui.writeFailure = row.code;
        gui.writeFailureText = row.text;
        // Messages pile up in the fake across pages, so they are cleared to let each row expect
        // exactly one.
        gui.messages.clear();
        OpenPage(kSmallPageTemplate);
        Control(L"tag").TypeText(L"X");
        Control(L"device_temperature").TypeText(L"25");
        EXPECT_FALSE(Apply());
        for (const wchar_t* item : {L"tag", L"device_temperature"}) {
            SCOPED_TRACE(utf8::FromWide(item));
            EXPECT_TRUE(Control(item).IsHot());
            EXPECT_EQ(Control(item).Mode(), 103);
            EXPECT_EQ(Control(item).ModeText(), row.text);
        }
        EXPECT_TRUE(page->HasUnsavedChanges());
        EXPECT_THAT(AuditEvents(), IsEmpty());
        ASSERT_EQ(gui.messages.size(), 1u);
        EXPECT_EQ(gui.messages[0].kind, L"messageStop");
        EXPECT_EQ(gui.messages[0].title, L"Write Error");
        // The names do not follow the order of typing: the tag was typed first and is named last.
        EXPECT_EQ(gui.messages[0].text, std::wstring(L"Writing data to the device failed!!\nError: ") + row.text +
                                            L"\nNot written: Temperature, Tag");
        ClosePage();
    }
}

TEST_F(PageWrite, AuditEventNamesTheItemWithOldAndNewValue)
{
    OpenPage(kSmallPageTemplate);
    Control(L"device_temperature").TypeText(L"25");
    Control(L"tag").TypeText(L"NEw");  // packed ASCII: written "NEW", and recorded so
    Apply();
    // Both edits of one Apply share a single document, which holds one variable event for each of
    // them.
    ASSERT_EQ(AuditEvents().size(), 1u);
    CComPtr<IXMLDOMDocument2> document;
    ASSERT_TRUE(SUCCEEDED(CreateXmlDocument(&document)));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_TRUE(SUCCEEDED(document->loadXML(CComBSTR(AuditEvents()[0].c_str()), &loaded)));
    ASSERT_EQ(loaded, VARIANT_TRUE);
    document->setProperty(CComBSTR(L"SelectionLanguage"), CComVariant(L"XPath"));
    // In XPath a name without a prefix matches only elements without a namespace, so the
    // document's default namespace needs the prefix "a" here. The prefixes belong to the queries
    // and need not occur in the document.
    document->setProperty(CComBSTR(L"SelectionNamespaces"),
                          CComVariant(L"xmlns:a='x-schema:DTMAuditTrailSchema.xml' "
                                      L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'"));
    CComPtr<IXMLDOMNodeList> events;
    ASSERT_TRUE(
        SUCCEEDED(document->selectNodes(CComBSTR(L"/a:FDT/a:AuditTrailEvent/a:AuditTrailVariableEvent"), &events)));
    long count = 0;
    events->get_length(&count);
    EXPECT_EQ(count, 2);
    // A missing node gives "(none)" instead of a null string, so the comparison fails with a
    // readable text.
    const auto attribute = [&](const wchar_t* xpath) {
        CComPtr<IXMLDOMNode> node;
        document->selectSingleNode(CComBSTR(xpath), &node);
        CComBSTR text;
        if (node) node->get_text(&text);
        return std::wstring(text ? static_cast<const wchar_t*>(text) : L"(none)");
    };
    // The old value appears in the control's display format, 20.5 as "20.50", while the new one
    // below is recorded as it was typed, "25".
    EXPECT_EQ(
        attribute(
            L"//a:AuditTrailVariableEvent[@fdt:name='Temperature']/a:ChangedFrom/a:AuditTrailVariable/@fdt:display"),
        L"20.50");
    EXPECT_EQ(
        attribute(
            L"//a:AuditTrailVariableEvent[@fdt:name='Temperature']/a:ChangedTo/a:AuditTrailVariable/@fdt:display"),
        L"25");
    EXPECT_EQ(
        attribute(L"//a:AuditTrailVariableEvent[@fdt:name='Tag']/a:ChangedFrom/a:AuditTrailVariable/@fdt:display"),
        L"TT-1");
    EXPECT_EQ(attribute(L"//a:AuditTrailVariableEvent[@fdt:name='Tag']/a:ChangedTo/a:AuditTrailVariable/@fdt:display"),
              L"NEW");
}

// One command writes the tag with the temperature here: the tag came back as the device pads it,
// and the audit trail recorded a change of the tag that nobody made.
TEST_F(PageWrite, AuditTrailLeavesOutValuesTheDeviceHoldsUnchanged)
{
    // Set before the page opens, so the tag is loaded with its four trailing blanks and the blanks
    // are part of the old value.
    gui.Values()[L"tag"] = CComVariant(L"TT-1    ");
    // Answers with one result more than was asked for: the tag is reported as written although
    // only the temperature was sent.
    gui.SetWriteResponder([](const DtmLib::ItemValueCollection& values) {
        DtmLib::ItemResultCollection results;
        for (const DtmLib::ItemValue& value : values)
            results.Add(DtmLib::ItemResult(value.name, DtmLib::kStatusSuccess));
        results.Add(DtmLib::ItemResult(L"tag", DtmLib::kStatusSuccess));
        return results;
    });
    OpenPage(kSmallPageTemplate);
    // Changed only after the page has loaded 20.5. Set earlier, the typed 25 would equal the old
    // value and there would be no change to audit.
    gui.Values()[L"device_temperature"] = CComVariant(25.0f);  // what the device holds after the write
    // The text box shows the text without the blanks.
    ASSERT_TRUE(SUCCEEDED(Control(L"tag").put_Value(CComVariant(L"TT-1"))));
    Control(L"device_temperature").TypeText(L"25");
    Apply();
    ASSERT_EQ(AuditEvents().size(), 1u);
    EXPECT_NE(AuditEvents()[0].find(L"Temperature"), std::wstring::npos);
    EXPECT_EQ(AuditEvents()[0].find(L"Tag"), std::wstring::npos) << utf8::FromWide(AuditEvents()[0]);

    // "25.0" is the temperature the device holds already, and "tt-1" the tag.
    ASSERT_TRUE(gui.Settle());
    Control(L"device_temperature").TypeText(L"25.0");
    Control(L"tag").TypeText(L"tt-1");
    Apply();
    // The recorder was not cleared, so a count still at one means the second Apply added no
    // document: "25.0" equals 25 as a number, and "tt-1" becomes "TT-1" once written in capitals.
    EXPECT_EQ(AuditEvents().size(), 1u);
}

// The field kept the typed "07" where the device holds 7.
TEST_F(PageWrite, WrittenValueIsShownAsTheDeviceHoldsIt)
{
    OpenPage();
    Control(L"poll_address").TypeText(L"07");
    // The page has loaded 3 by now; only the read that follows the write sees the 7.
    gui.Values()[L"poll_address"] = CComVariant(7);
    EXPECT_TRUE(Apply());
    ASSERT_TRUE(gui.Settle());
    // The control holds the number 7 from the device, no longer the text "07".
    EXPECT_EQ(Control(L"poll_address").Value(), CComVariant(7));

    // The last read asks for the written item alone, not for the whole page again.
    EXPECT_THAT(gui.reads.back().items, ElementsAre(L"poll_address"));
}

// Every control bound to a written item gave an event: the unit labels beside a unit entry
// recorded "'' -> 32" each. One event per item, from the control the user changed, with an
// enumerated value as its entry shows it.
TEST_F(PageWrite, AuditTrailHasOneEventPerItemFromTheChangedControl)
{
    struct Row {
        const char* what;
        const wchar_t* item;
        LONG otherAccess;  // of the item's second control, which the user did not change
        const wchar_t* typed;
        const char* change;
    };
    const Row rows[] = {
        {"a label shows the item too", L"poll_address", kAccessReadOnly, L"5", "Polling address: 3 -> 5"},
        {"a second entry shows the item too", L"poll_address", kAccessReadWrite, L"5", "Polling address: 3 -> 5"},
        {"an enumerated code with its label", L"units", kAccessReadOnly, L"33", "UNITS_LABEL: degC (32) -> degF (33)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // AuditChanges walks every recorded document, so those of the previous row must go first.
        dtm->Recorder().Clear();
        gui.Values()[L"units"] = CComVariant(32);
        OpenPage();
        // poll_address has a text box and a data control; units only its list.
        if (row.item == std::wstring(L"poll_address")) {
            ASSERT_TRUE(SUCCEEDED(Control(row.item, 1).put_Access(row.otherAccess)));
        }
        Control(row.item).TypeText(row.typed);
        EXPECT_TRUE(Apply());
        // ElementsAre with one element also checks the number of events, so a further event from
        // the item's second control fails the row.
        EXPECT_THAT(AuditChanges(), ElementsAre(row.change));
        ClosePage();
    }
}

// A write-protected device refused the first command; the message named only what the items of
// the later command were told ("an earlier command of the write failed").
TEST_F(PageWrite, WriteErrorNamesTheFirstFailureAndEveryItemNotWritten)
{
    // No description is registered for this code, so the expected text can only come from the
    // result itself.
    constexpr DtmLib::StatusCode kWriteProtected{0x800000BEu};
    // The tag's failure comes first in the answer even though the temperature is typed first. The
    // message takes its error text from that first failure, but lists every item that was not
    // written.
    gui.SetWriteResponder([](const DtmLib::ItemValueCollection& values) {
        DtmLib::ItemResultCollection results;
        results.Add(DtmLib::ItemResult(L"tag", kWriteProtected,
                                       CComBSTR(L"command 22 refused with response code 7, in write protect mode")));
        for (const DtmLib::ItemValue& value : values) {
            if (value.name != L"tag") {
                results.Add(DtmLib::ItemResult(value.name, DtmLib::kStatusFailure,
                                               CComBSTR(L"not written: an earlier command of the write failed")));
            }
        }
        return results;
    });
    OpenPage(kSmallPageTemplate);
    Control(L"device_temperature").TypeText(L"25");
    Control(L"tag").TypeText(L"NEW");
    EXPECT_FALSE(Apply());
    ASSERT_EQ(gui.messages.size(), 1u);
    EXPECT_EQ(gui.messages[0].text,
              L"Writing data to the device failed!!\n"
              L"Error: command 22 refused with response code 7, in write protect mode\n"
              L"Not written: Tag, Temperature");
    EXPECT_EQ(Control(L"tag").ModeText(), L"command 22 refused with response code 7, in write protect mode");
}

// The items of one write are judged separately: the failed one stays hot and is reported, the
// other is settled and audited.
TEST_F(PageWrite, OneFailureAndOneSuccessGiveOneMessageAndAuditTheWrittenValue)
{
    WriteStatusOf(L"device_temperature", kError);
    OpenPage(kSmallPageTemplate);
    Control(L"device_temperature").TypeText(L"25");
    Control(L"tag").TypeText(L"NEW");
    Apply();
    EXPECT_TRUE(Control(L"device_temperature").IsHot());
    EXPECT_FALSE(Control(L"tag").IsHot());
    ASSERT_EQ(AuditEvents().size(), 1u);
    // The single document must not mention the failed item, because the device still holds its old
    // value.
    EXPECT_EQ(AuditEvents()[0].find(L"Temperature"), std::wstring::npos);
    ASSERT_EQ(gui.messages.size(), 1u);
    EXPECT_EQ(gui.messages[0].title, L"Write Error");
}

TEST_F(PageWrite, EmptyValueOfANumberIsRefusedAndRestored)
{
    OpenPage();
    TestDtmControl& poll = Control(L"poll_address");
    // SendMessageW returns only after the control has handled the key, so both boxes are empty
    // before Apply runs.
    SendMessageW(poll.m_hWnd, WM_KEYDOWN, VK_DELETE, 0);  // the user empties the box
    TestDtmControl& tag = Control(L"tag");
    SendMessageW(tag.m_hWnd, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_TRUE(page->HasUnsavedChanges());
    Apply();
    ASSERT_GE(gui.messages.size(), 1u);
    EXPECT_EQ(gui.messages[0].kind, L"messageExclamation");
    EXPECT_EQ(gui.messages[0].title, L"Warning");
    // The field first, as every other refusal of an entry says it (it came last: "... is not allowed. Sensor").
    EXPECT_EQ(gui.messages[0].text, L"Polling address: An empty value is not allowed.");
    // A refused empty number is dropped and the old value returns, whereas a failed write keeps
    // the edit hot.
    EXPECT_FALSE(poll.IsHot());
    EXPECT_EQ(poll.Value(), CComVariant(3));      // the previous value is back
    EXPECT_THAT(Written(), ElementsAre(L"tag"));  // a text may be empty
    // The empty text is sent as an empty string, which differs in type from an empty VARIANT.
    EXPECT_EQ(gui.writes.back().GetList().front().GetValue(), CComVariant(L""));
}

// Apply collected every hot value without asking, so a value the control showed invalid was
// written: it stays hot and unwritten, and the user hears which field holds it.
TEST_F(PageWrite, ValueShownInvalidWasWrittenByApply)
{
    OpenPage();
    Control(L"poll_address").TypeText(L"99");
    // The device logic starts to refuse only after the value was typed, so Apply has to ask for
    // validation itself and cannot rely on the answer given at the edit.
    dtm->SetFlagAnswer(L"IGenericDtm::Validate", VARIANT_FALSE);
    dtm->SetValidationMessage(L"0 to 63");
    Apply();
    EXPECT_THAT(Written(), IsEmpty());
    ASSERT_EQ(gui.messages.size(), 1u);
    EXPECT_EQ(gui.messages[0].kind, L"messageExclamation");
    EXPECT_EQ(gui.messages[0].text, page->GetLocalizedString(L"InValide Value").Str() + L": Polling address\n0 to 63");
    EXPECT_TRUE(Control(L"poll_address").IsHot());
    EXPECT_TRUE(page->HasUnsavedChanges());

    // The edit was kept, so the same value goes out on the next Apply without being typed again.
    dtm->SetFlagAnswer(L"IGenericDtm::Validate", VARIANT_TRUE);
    Apply();
    EXPECT_THAT(Written(), ElementsAre(L"poll_address"));
}

// Two actions guard the polling address and the later answer counts: 0 then 1 writes it, 1 then 0
// holds it back. A refusal affects its own item only; the message count is written either way.
TEST_F(PageWrite, PreWriteActionsDecideWithTheirLastAnswer)
{
    struct Row {
        int first, second;
        bool written;
    };
    for (const Row row : {Row{0, 1, true}, Row{1, 0, false}}) {
        SCOPED_TRACE(row.first);
        ModuleAnswers()["PreWriteA"] = row.first;
        ModuleAnswers()["PreWriteB"] = row.second;
        OpenPage();
        Control(L"poll_address").TypeText(L"9");
        Control(L"message_count").TypeText(L"4");  // its first action names no module: written
        Apply();
        if (row.written) {
            // ElementsAre checks the order too: the message count comes first although it was
            // typed second.
            EXPECT_THAT(Written(), ElementsAre(L"message_count", L"poll_address"));
        } else {
            EXPECT_THAT(Written(), ElementsAre(L"message_count"));
        }
        ClosePage();
    }
}

TEST_F(PageWrite, RelatedItemsAreRefreshedAfterEveryWriteAndReadAgainByThePages)
{
    WriteStatusOf(L"poll_address", kError);
    OpenPage();
    Control(L"poll_address").TypeText(L"9");
    Apply();
    // Even the failed write asks for its related items ("tag" and "units").
    ASSERT_EQ(dtm->Recorder().Count(L"IGenericDtm::RefreshItems"), 1u);
    // The recorder notes an array argument by its size, so this checks how many items were asked
    // for, not which ones.
    EXPECT_THAT(dtm->Recorder().Last(L"IGenericDtm::RefreshItems")->args, ElementsAre(L"(2 elements)"));
    // The sheet hands related items to its pages, which read each once under the relation tag.
    DtmLib::ItemCollection related;
    // The tag is listed twice on purpose; the read below must ask for it once.
    for (const wchar_t* name : {L"tag", L"units", L"tag"}) related.Add(DtmLib::Item(name));
    // The index of the first read that follows. Further reads may come after it, so the checks
    // look at this position and not at the last entry.
    const std::size_t before = gui.reads.size();
    page->ReadRelationItems(related);
    gui.Settle();
    ASSERT_GT(gui.reads.size(), before);
    EXPECT_THAT(gui.reads[before].requestId, ::testing::StartsWith(L"REFRESHRELATION::"));
    EXPECT_THAT(gui.reads[before].items, ElementsAre(L"tag", L"units"));
}

// Having nothing to write counts as success, so the sheet can close, and neither a write nor a
// refresh of related items is started.
TEST_F(PageWrite, ApplyWithoutEditsWritesNothing)
{
    OpenPage(kSmallPageTemplate);
    LogCapture log(log4cxx::Level::getDebug());
    EXPECT_TRUE(Apply());
    EXPECT_THAT(gui.writes, IsEmpty());
    EXPECT_EQ(dtm->Recorder().Count(L"IGenericDtm::RefreshItems"), 0u);
    EXPECT_THAT(log.Messages(), Contains("DtmUIBase::WriteHotItemsAndProcessResult No items to write"));
}

// Checks the use case of the screen against the connection. An offline screen writes only while
// disconnected, an online one only while connected. The refusal comes before the fake GUI is
// asked, so no write is recorded at all.
TEST_F(PageWrite, OperationalModeGuardRefusesTheWrite)
{
    struct Row {
        const wchar_t* useCase;
        bool connected;
        const wchar_t* refusal;  // null: written
    };
    const Row rows[] = {
        {L"OfflineCase", true, L"The DTM is online: offline data cannot be written."},
        // The device of an online screen went away: the user hears what was not written.
        {L"OnlineCase", false, L"The connection to the device was lost.\nNot written: Tag"},
        {L"OfflineCase", false, nullptr},
        {L"OnlineCase", true, nullptr},
        {L"BothCase", true, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(utf8::FromWide(row.useCase) + (row.connected ? " connected" : " disconnected"));
        // The GUI only borrows this pointer. The helper is declared before the GUI in the fixture,
        // so it is destroyed after it.
        gui.useCase = helper.GetUseCaseDefinition(row.useCase);
        gui.connected = row.connected;
        gui.messages.clear();
        gui.writes.clear();
        OpenPage(kSmallPageTemplate);
        Control(L"tag").TypeText(L"X");
        const BOOL applied = Apply();
        if (row.refusal != nullptr) {
            EXPECT_FALSE(applied);
            EXPECT_THAT(gui.writes, IsEmpty());
            // A refused edit is kept, so it can be applied once the mode fits.
            EXPECT_TRUE(Control(L"tag").IsHot());
            ASSERT_EQ(gui.messages.size(), 1u);
            EXPECT_EQ(gui.messages[0].title, L"Write Error");
            EXPECT_EQ(gui.messages[0].text, row.refusal);
        } else {
            EXPECT_TRUE(applied);
            EXPECT_EQ(gui.writes.size(), 1u);
        }
        ClosePage();
    }
}

// A write that gets no result for its item must not pass as a success. The caller's result is left
// untouched, which the name "unchanged" makes visible.
TEST_F(PageWrite, WriteItemOfAnItemWithoutResultFails)
{
    gui.SetWriteResponder([](const DtmLib::ItemValueCollection&) { return DtmLib::ItemResultCollection(); });
    OpenPage(kSmallPageTemplate);
    DtmLib::ItemResult result(L"unchanged", DtmLib::kStatusSuccess);
    EXPECT_EQ(page->WriteItem(L"tag", _variant_t(L"x"), result).GetCode(), 0x80000000u);
    EXPECT_EQ(result.name, L"unchanged");
}

// Calls the completion directly, without a write under way. The write as a whole reports success,
// yet each item's own status decides what its control shows.
TEST_F(PageWrite, AsynchronousWriteCompletionMarksTheFailedControl)
{
    OpenPage(kSmallPageTemplate);
    Control(L"tag").TypeText(L"X");
    DtmLib::ItemResultCollection results;
    results.Add(DtmLib::ItemResult(L"tag", kError));
    results.Add(DtmLib::ItemResult(L"not_on_this_page", kError));
    page->WriteCallbackFunc(results, L"write-id", DtmLib::kStatusSuccess);
    EXPECT_TRUE(Control(L"tag").IsHot());
    EXPECT_EQ(Control(L"tag").Mode(), 103);
    EXPECT_TRUE(page->HasUnsavedChanges());
    EXPECT_EQ(gui.messages.size(), 1u);  // the item no control shows adds nothing
}

// The edits are dropped before the page applies, so the Apply finds nothing hot and the typed "X"
// never reaches the device.
TEST_F(PageWrite, RedrawDiscardsTheEditsThenApplies)
{
    OpenPage(kSmallPageTemplate);
    Control(L"tag").TypeText(L"X");
    EXPECT_TRUE(page->ReDrawPage());
    EXPECT_FALSE(Control(L"tag").IsHot());
    EXPECT_THAT(gui.writes, IsEmpty());
    EXPECT_FALSE(page->HasUnsavedChanges());
}

TEST_F(PageWrite, EditRunsPostEditActionsUntilAMissingModule)
{
    OpenPage();
    ModuleCalls().clear();
    LogCapture log(log4cxx::Level::getError());
    // Typing alone starts the actions, through the container's UserValueChanged; no Apply is
    // needed.
    Control(L"poll_address").TypeText(L"7");
    // ActionA, then "NoSuchModule" stops the list: ActionC does not run.
    EXPECT_THAT(ModuleCalls(), ElementsAre("ActionA"));
    EXPECT_THAT(log.Messages(), Contains(" DtmUIBase::ApplyPostEditAction : Module Definition null"));
    // The broken action list does not cost the user the edit.
    EXPECT_TRUE(page->HasUnsavedChanges());
    // A control that is no data control only makes the page check its edits.
    ModuleCalls().clear();
    page->UserValueChanged(&Control(L"caption_label"));
    EXPECT_THAT(ModuleCalls(), IsEmpty());
}

// Puts controls into different states on one page and compares the picture. Items left out of
// Values() fail their read, which gives the controls that are not loaded.
TEST_F(PageWrite, PageShowsHotFailedDynamicAndNotLoadedControls)
{
    gui.Values()[L"units"] = CComVariant(32);
    gui.Values()[L"upper_range"] = CComVariant(100.0f);
    gui.Values()[L"lower_range"] = CComVariant(-20.0f);
    gui.Values()[L"unit_label_item"] = CComVariant(L"mbar");
    WriteStatusOf(L"poll_address", kError);
    OpenPage();
    Control(L"poll_address").TypeText(L"77");
    Apply();                            // poll_address: write error, still hot
    // Typed after the Apply. Before it, the tag would have been written along with the polling
    // address and would no longer be hot.
    Control(L"tag").TypeText(L"TT-2");  // tag: hot
    gui.messages.clear();
    // RDW_UPDATENOW paints the page and its children before the call returns, so the picture does
    // not depend on paint messages still waiting in the queue.
    page->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const auto image = RenderWindow(sheet->GetSafeHwnd(), true);
    ASSERT_TRUE(image);
    EXPECT_TRUE(MatchesGolden(*image, "page-states", 8, 40));
}

}  // namespace
}  // namespace wren::test
