/*
 * Builds DtmLib::DtmUser objects from loaded user information documents and checks what the
 * constructor copies out of them. UserDocument wraps a list of attributes into a document, and the
 * fixture's Document loads one in which just the user level varies. Construction ends in one of
 * three ways: a filled user, an empty user when the object is null or of another kind, or a thrown
 * _com_error when a needed property cannot be read. IsUserLevel then works on the copied level.
 */
#include "DtmLib/util/DtmUser.h"

#include "platform/automation/ComSupport.h"
#include "xmldocs/tests/XmlDocsTestSupport.h"

namespace {

using namespace wren::test;

// The attributes are inserted as they are, so a caller must pass well-formed and already escaped
// XML.
std::wstring UserDocument(std::wstring_view attributes)
{
    return L"<FDT xmlns=\"x-schema:DTMUserInformationSchema.xml\"><FDTUserInformation " + std::wstring(attributes) +
           L"/></FDT>";
}

class DtmUserInformation : public RegisteredLibraryTest {
protected:
    CComPtr<IXmlObject> Document(std::wstring_view level)
    {
        return CreateLoaded<IXmlObject>(
            L"UserInformation",
            UserDocument(L"projectName=\"P\" userName=\"ana\" userLevel=\"" + std::wstring(level) + L"\""));
    }
};

TEST_F(DtmUserInformation, CopiesTheDocumentsProperties)
{
    auto document = CreateLoaded<IXmlObject>(
        L"UserInformation", UserDocument(L"projectName=\"Plant\" userName=\"ana\" userLevel=\"Planning Engineer\" "
                                         L"loginLocation=\"site\" sessionDescription=\"s\" administrator=\"1\""));
    DtmLib::DtmUser user(document);
    EXPECT_EQ(user.GetProjectName(), L"Plant");
    EXPECT_EQ(user.GetUserName(), L"ana");
    EXPECT_EQ(user.GetUserLevel(), L"Planning Engineer");
    EXPECT_EQ(user.GetLoginLocation(), L"site");
    EXPECT_EQ(user.GetSessionDescription(), L"s");
    EXPECT_TRUE(user.IsAdministrator());
    EXPECT_FALSE(user.IsOEMService()) << "a missing flag is false";
}

TEST_F(DtmUserInformation, LevelTable)
{
    struct Case {
        const wchar_t* userLevel;
        const wchar_t* asked;
        bool agrees;
    };
    // The rows fit one rule: the answer is true when the asked text begins with the user's level,
    // ignoring case. "Operator" therefore agrees with "Operators" but not with "Op", and an empty
    // level agrees with everything asked here.
    const Case cases[] = {
        {L"Observer", L"observer", true},  {L"Observer", L"Operator", false},
        {L"Operator", L"observer", false}, {L"Operator", L"Operator", true},
        {L"Operator", L"OPERATOR", true},  {L"", L"observer", true},
        {L"", L"Operator", true},          {L"Operator", L"Op", false},
        {L"Operator", L"Operators", true}, {L"Maintenance", L"observer", false},
    };
    for (const Case& c : cases) {
        DtmLib::DtmUser user(Document(c.userLevel));
        EXPECT_EQ(user.IsUserLevel(c.asked), c.agrees)
            << "user level '" << std::string(c.userLevel, c.userLevel + std::wcslen(c.userLevel)) << "'";
    }
}

TEST_F(DtmUserInformation, ObjectThatIsNoUserInformationLeavesTheUserEmpty)
{
    // A device status document is a valid IXmlObject but has no user properties. The constructor
    // accepts it without throwing, just as it accepts the null pointer below.
    auto other = CreateLoaded<IXmlObject>(L"DeviceStatus", ReadTemplate("DeviceStatus.xml"));
    DtmLib::DtmUser user(other);
    EXPECT_EQ(user.GetUserLevel(), L"");
    EXPECT_EQ(user.GetUserName(), L"");
    EXPECT_TRUE(user.IsUserLevel(L"observer")) << "an empty user is treated as restricted";
    DtmLib::DtmUser none(nullptr);
    EXPECT_EQ(none.GetUserLevel(), L"");
}

// The document has no userLevel. Unlike a missing flag, which reads as false, this stops the
// construction.
TEST_F(DtmUserInformation, UnreadablePropertyThrowsItsError)
{
    auto document = CreateLoaded<IXmlObject>(L"UserInformation", UserDocument(L"projectName=\"P\" userName=\"u\""));
    try {
        DtmLib::DtmUser user(document);
        // Reached when the constructor returns normally, so a missing exception fails the test.
        ADD_FAILURE() << "a document without userLevel builds no user";
    } catch (const _com_error& error) {
        EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, error.Error());
    }
}

}  // namespace
