/*
 * Checks how the user information object reads texts and flags from the attributes of one element.
 * A test writes the attributes it wants, the fixture wraps them in a document and loads it, and
 * two helpers call a getter through a member pointer and check its result. Texts and flags treat
 * absence differently: a required text fails, an optional one is empty as long as the element
 * exists, and a flag reads false.
 */
#include "xmldocs/tests/XmlDocsTestSupport.h"

namespace {

using namespace wren::test;

// The attributes are inserted unchanged, so values must already be escaped for XML. They carry no
// prefix, unlike the label attribute of other documents.
std::wstring UserInformationXml(std::wstring_view attributes)
{
    return L"<FDT xmlns=\"x-schema:DTMUserInformationSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
           L"<FDTUserInformation " +
           std::wstring(attributes) + L"/></FDT>";
}

// Writes one flag as a word and the other as a digit, so both spellings are read in one test.
constexpr wchar_t kFullUser[] =
    L"projectName=\"Plant 4\" userName=\"ana\" userLevel=\"Maintenance\" loginLocation=\"control room\" "
    L"sessionDescription=\"night shift\" administrator=\"true\" oemService=\"0\"";

class UserInformationDocument : public RegisteredLibraryTest {
protected:
    CComPtr<_UserInformation> Load(std::wstring_view attributes)
    {
        return CreateLoaded<_UserInformation>(L"UserInformation", UserInformationXml(attributes));
    }
    // Takes the getter as a member pointer so that one helper serves each text property. The text
    // is returned even when the call fails, which lets a test check that a failing getter leaves
    // it empty.
    static std::wstring Text(HRESULT (STDMETHODCALLTYPE _UserInformation::*get)(BSTR*), _UserInformation* user,
                             HRESULT expected = S_OK)
    {
        CComBSTR text;
        EXPECT_HR(expected, (user->*get)(&text));
        return text.str();
    }
    // Starts with VARIANT_TRUE, so a false result proves that the getter wrote the flag.
    static VARIANT_BOOL Flag(HRESULT (STDMETHODCALLTYPE _UserInformation::*get)(VARIANT_BOOL*), _UserInformation* user)
    {
        VARIANT_BOOL flag = VARIANT_TRUE;
        EXPECT_OK((user->*get)(&flag));
        return flag;
    }
};

TEST_F(UserInformationDocument, ReadsEveryProperty)
{
    auto user = Load(kFullUser);
    EXPECT_EQ(Text(&_UserInformation::get_ProjectName, user), L"Plant 4");
    EXPECT_EQ(Text(&_UserInformation::get_UserName, user), L"ana");
    EXPECT_EQ(Text(&_UserInformation::get_UserLevel, user), L"Maintenance");
    EXPECT_EQ(Text(&_UserInformation::get_LoginLocation, user), L"control room");
    EXPECT_EQ(Text(&_UserInformation::get_SessionDescription, user), L"night shift");
    EXPECT_EQ(Flag(&_UserInformation::get_Administrator, user), VARIANT_TRUE);
    EXPECT_EQ(Flag(&_UserInformation::get_OEMService, user), VARIANT_FALSE);
}

// Leaves out the two optional texts and both flags. The getters still succeed: Text and Flag
// expect S_OK here.
TEST_F(UserInformationDocument, OptionalTextsAreEmptyAndFlagsFalseWhenMissing)
{
    auto user = Load(L"projectName=\"P\" userName=\"u\" userLevel=\"Operator\"");
    EXPECT_EQ(Text(&_UserInformation::get_LoginLocation, user), L"");
    EXPECT_EQ(Text(&_UserInformation::get_SessionDescription, user), L"");
    EXPECT_EQ(Text(&_UserInformation::get_ProjectName, user), L"P");
    EXPECT_EQ(Flag(&_UserInformation::get_Administrator, user), VARIANT_FALSE);
    EXPECT_EQ(Flag(&_UserInformation::get_OEMService, user), VARIANT_FALSE);
}

// Text that cannot be read as a boolean gives false with a successful result, not an error.
// Numbers follow the Automation rule: 0 is false, and any other number, such as the -1 here, is
// true.
TEST_F(UserInformationDocument, FlagThatIsNoBooleanReadsFalse)
{
    for (const wchar_t* text : {L"maybe", L"", L"yes"}) {
        auto user = Load(L"administrator=\"" + std::wstring(text) + L"\" oemService=\"-1\"");
        EXPECT_EQ(Flag(&_UserInformation::get_Administrator, user), VARIANT_FALSE);
        EXPECT_EQ(Flag(&_UserInformation::get_OEMService, user), VARIANT_TRUE) << "a number other than 0 is true";
    }
}

// The element exists but lacks userLevel. That getter fails, while userName beside it can still be
// read.
TEST_F(UserInformationDocument, RequiredTextsFailWithoutTheirAttribute)
{
    auto user = Load(L"projectName=\"P\" userName=\"u\"");
    EXPECT_EQ(Text(&_UserInformation::get_UserLevel, user, XMLOBJ_E_OBJECTNOTSET), L"");
    EXPECT_EQ(Text(&_UserInformation::get_UserName, user), L"u");
}

// The Other element carries a userLevel, which must not be picked up. Without the proper element
// the optional texts fail as well, unlike the case where just their attributes are missing.
TEST_F(UserInformationDocument, WithoutTheElementTextsFailAndFlagsReadFalse)
{
    auto user = CreateLoaded<_UserInformation>(
        L"UserInformation", L"<FDT xmlns=\"x-schema:DTMUserInformationSchema.xml\"><Other userLevel=\"x\"/></FDT>");
    // The five text getters share one signature, so their member pointers fit in one list.
    for (auto get :
         {&_UserInformation::get_ProjectName, &_UserInformation::get_UserName, &_UserInformation::get_UserLevel,
          &_UserInformation::get_LoginLocation, &_UserInformation::get_SessionDescription}) {
        EXPECT_EQ(Text(get, user, XMLOBJ_E_OBJECTNOTSET), L"");
    }
    EXPECT_EQ(Flag(&_UserInformation::get_Administrator, user), VARIANT_FALSE);
    EXPECT_EQ(Flag(&_UserInformation::get_OEMService, user), VARIANT_FALSE);
    EXPECT_TRUE(dtm->LogEntries().empty());
}

// Before Init a flag getter does fail, in contrast to the missing element above, but it still sets
// the flag to false.
TEST_F(UserInformationDocument, FlagsFailBeforeInit)
{
    auto user = Create<_UserInformation>(L"UserInformation");
    VARIANT_BOOL flag = VARIANT_TRUE;
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, user->get_Administrator(&flag));
    EXPECT_EQ(flag, VARIANT_FALSE);
}

}  // namespace
