// FDTUserMessage: the message box shown through the frame and the frame's answer.

#include "xmldocs/tests/XmlDocsTestSupport.h"

#include <vector>

namespace {

using wren::test::BuildText;
using wren::test::LogLines;
using wren::test::ReadTemplate;
using wren::test::XmlView;

constexpr wchar_t kFDTUserMessageClass[] = L"FDTUserMessage";
// Binds m to the message schema for the paths below. The documents use that schema as their
// default namespace, which an XPath without a prefix would not match.
constexpr wchar_t kFDTUserMessageNamespaces[] =
    L"xmlns:m='x-schema:FDTUserMessageSchema.xml' xmlns:d='x-schema:FDTDataTypesSchema.xml'";
constexpr wchar_t kMessage[] = L"m:FDT/m:FDTUserMessage";
// The tail shared by the log entries for a missing node. The spelling ErroCode is part of the
// logged text and has to match it; the number is 0x800A0000 plus runtime error 91.
constexpr wchar_t kObjectNotSet[] =
    L"ErroCode = -2146828197 ,Description = Object variable or With block variable not set";

// Declares the message schema as default namespace and the prefix fdt for the data types, so the
// fragment passed in can use fdt:string without declaring it.
std::wstring MessageDocument(const std::wstring& message)
{
    return L"<FDT xmlns=\"x-schema:FDTUserMessageSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">" +
           message + L"</FDT>";
}

class FDTUserMessage : public wren::test::RegisteredLibraryTest {
protected:
    CComPtr<_FDTUserMessage> LoadTemplate()
    {
        return CreateLoaded<_FDTUserMessage>(kFDTUserMessageClass, ReadTemplate("FDtUserMessageTemplate.xml"));
    }
    // Expects success from each getter, including those whose attribute is missing: such a getter
    // returns an empty text and no error code.
    static std::wstring Get(_FDTUserMessage* message, HRESULT (STDMETHODCALLTYPE _FDTUserMessage::*getter)(BSTR*))
    {
        CComBSTR value;
        EXPECT_OK((message->*getter)(&value));
        return value.str();
    }
};

TEST_F(FDTUserMessage, LetsSetTheTemplatesAttributesAndGettersReadThemBack)
{
    CComPtr<_FDTUserMessage> message = LoadTemplate();
    ASSERT_TRUE(message);
    ASSERT_OK(message->put_Title(CComBSTR(L"Master reset")));
    ASSERT_OK(message->put_MessageType(CComBSTR(L"question")));
    ASSERT_OK(message->put_MessageButtons(CComBSTR(L"yesNo")));
    ASSERT_OK(message->put_MessageDefault(CComBSTR(L"no")));
    EXPECT_EQ(Get(message, &_FDTUserMessage::get_Title), L"Master reset");
    EXPECT_EQ(Get(message, &_FDTUserMessage::get_MessageType), L"question");
    EXPECT_EQ(Get(message, &_FDTUserMessage::get_MessageButtons), L"yesNo");
    EXPECT_EQ(Get(message, &_FDTUserMessage::get_MessageDefault), L"no");
    // The rebuilt XML is checked as well, since the getters alone could agree with the setters
    // without the document having changed.
    XmlView view(BuildText(message), kFDTUserMessageNamespaces);
    EXPECT_EQ(view.Attribute(kMessage, L"title"), L"Master reset");
    EXPECT_EQ(view.Attribute(kMessage, L"messageButtons"), L"yesNo");
    EXPECT_TRUE(dtm->LogEntries().empty());
}

// The one existing line and the three added ones make four. An empty text still adds a line of its
// own, and the existing line keeps the first place.
TEST_F(FDTUserMessage, TextLinesAreAppendedInCallOrderAfterExistingChildren)
{
    CComPtr<_FDTUserMessage> message = CreateLoaded<_FDTUserMessage>(
        kFDTUserMessageClass,
        MessageDocument(L"<FDTUserMessage title=\"t\"><TextLine fdt:string=\"existing\"/></FDTUserMessage>"));
    ASSERT_TRUE(message);
    for (const wchar_t* line : {L"first", L"second", L""}) {
        ASSERT_OK(message->AddTextLine(CComBSTR(line)));
    }
    XmlView view(BuildText(message), kFDTUserMessageNamespaces);
    const std::wstring lines = std::wstring(kMessage) + L"/m:TextLine";
    ASSERT_EQ(view.Count(lines), 4);
    EXPECT_EQ(view.Attribute(lines + L"[1]", L"fdt:string"), L"existing");
    EXPECT_EQ(view.Attribute(lines + L"[2]", L"fdt:string"), L"first");
    EXPECT_EQ(view.Attribute(lines + L"[3]", L"fdt:string"), L"second");
    EXPECT_EQ(view.Attribute(lines + L"[4]", L"fdt:string"), L"");
    // New lines have to be created in the message schema's namespace, as the existing line is; an
    // element without it would not belong to the message.
    EXPECT_EQ(view.NamespaceOf(lines + L"[2]"), L"x-schema:FDTUserMessageSchema.xml");
    EXPECT_TRUE(dtm->LogEntries().empty());
}

TEST_F(FDTUserMessage, AnswerGivesTheResultMessage)
{
    // Stands for the frame's reply, in which the button chosen by the user is given by the
    // resultMessage attribute.
    CComPtr<_FDTUserMessage> answer = CreateLoaded<_FDTUserMessage>(
        kFDTUserMessageClass, MessageDocument(L"<FDTUserMessage resultMessage=\"yes\"/>"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(Get(answer, &_FDTUserMessage::get_ResultMessage), L"yes");
    EXPECT_TRUE(dtm->LogEntries().empty());
}

// The document has a message but neither a resultMessage nor a title. Reading gives an empty text,
// and writing does not create the attribute; each of the two calls succeeds and leaves one entry
// in the log.
TEST_F(FDTUserMessage, MissingAttributeGivesAnEmptyTextOrChangesNothingWithOneEntry)
{
    CComPtr<_FDTUserMessage> message = CreateLoaded<_FDTUserMessage>(
        kFDTUserMessageClass, MessageDocument(L"<FDTUserMessage messageType=\"information\"/>"));
    ASSERT_TRUE(message);
    const std::wstring before = BuildText(message);
    EXPECT_EQ(Get(message, &_FDTUserMessage::get_ResultMessage), L"");
    EXPECT_OK(message->put_Title(CComBSTR(L"never written")));
    EXPECT_EQ(BuildText(message), before);
    // Copied into a std::wstring because a wide literal and a character array cannot be joined
    // with +.
    const std::wstring objectNotSet(kObjectNotSet);
    EXPECT_EQ(LogLines(*dtm),
              (std::vector<std::wstring>{L"FDTUserMessage|GetAttributeText::GetAttributeText::" + objectNotSet,
                                         L"FDTUserMessage|SetAttributeText::SetAttributeText::" + objectNotSet}));
}

// The message element itself is missing, so even AddTextLine has nothing to append to. The three
// calls return success and leave the text as it was, which makes the log the one place where the
// loss can be seen.
TEST_F(FDTUserMessage, DocumentWithoutMessageFailsNoMember)
{
    CComPtr<_FDTUserMessage> message =
        CreateLoaded<_FDTUserMessage>(kFDTUserMessageClass, MessageDocument(L"<Other/>"));
    ASSERT_TRUE(message);
    const std::wstring before = BuildText(message);
    EXPECT_EQ(Get(message, &_FDTUserMessage::get_Title), L"");
    EXPECT_OK(message->put_MessageType(CComBSTR(L"error")));
    EXPECT_OK(message->AddTextLine(CComBSTR(L"lost")));
    EXPECT_EQ(BuildText(message), before);
    const auto lines = LogLines(*dtm);
    // One entry for each of the three calls, in call order, so index 2 is the entry of
    // AddTextLine.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], L"FDTUserMessage|AddTextLine::AddTextLine::" + std::wstring(kObjectNotSet));
}

TEST_F(FDTUserMessage, MalformedTextFailsParseWithOneEntry)
{
    // FDTUserMessage is still open when FDT is closed. In contrast to a missing message or
    // attribute, this does fail the call, with the result given as last argument.
    CreateLoaded<_FDTUserMessage>(kFDTUserMessageClass, L"<FDT><FDTUserMessage></FDT>", XMLOBJ_E_OBJECTNOTSET);
    const auto lines = LogLines(*dtm);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with(L"FDTUserMessage|IXmlParser_Parse::")) << lines[0];
}

}  // namespace
