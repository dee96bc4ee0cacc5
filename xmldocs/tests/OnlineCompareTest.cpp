/*
 * Checks how an OnlineCompare object edits a comparison result: a test loads XML into it, calls
 * its setters, builds the text and looks at that text through XPath. The setters report trouble in
 * two ways, which the tests keep apart: setting a status flag with no result present returns an
 * error, while adding a status entry there succeeds and leaves the error in the log. The order of
 * calls matters, since a communication error takes the place of the result that the flag is set
 * on. The fixture adds only loading; registration and the logger come from its base class.
 */
#include "xmldocs/tests/XmlDocsTestSupport.h"

namespace {

using namespace wren::test;

// XPath 1.0 has no default namespace, so even the elements written without a prefix in the
// documents need one here. The prefixes c and d are local to the queries; only the URIs have to
// match those in the XML.
constexpr wchar_t kOnlineCompareNamespaces[] =
    L"xmlns:c='x-schema:DTMOnlineCompareSchema.xml' xmlns:d='x-schema:FDTDataTypesSchema.xml'";
constexpr wchar_t kResult[] = L"c:FDT/c:CompareResult";
constexpr wchar_t kOnlineCompareInformation[] = L"c:FDT/c:CompareResult/d:StatusInformation";

class OnlineCompareDocument : public RegisteredLibraryTest {
protected:
    CComPtr<_OnlineCompare> Load(const std::wstring& xml)
    {
        return CreateLoaded<_OnlineCompare>(L"OnlineCompare", xml);
    }
    CComPtr<_OnlineCompare> LoadTemplate() { return Load(ReadTemplate("OnlineCompare.xml")); }
};

TEST_F(OnlineCompareDocument, SetsTheResultAndCollectsEntriesInOneStatusInformation)
{
    auto compare = LoadTemplate();
    EXPECT_OK(compare->put_StatusFlag(CComBSTR(L"notEqual")));
    EXPECT_OK(compare->put_StatusEntry(4, CComBSTR(L"damping"), CComBSTR(L"Damping differs")));
    EXPECT_OK(compare->put_StatusEntry(5, CComBSTR(L"units"), CComBSTR(L"Units differ")));
    XmlView view(BuildText(compare), kOnlineCompareNamespaces);
    EXPECT_EQ(view.Attribute(kResult, L"statusFlag"), L"notEqual");
    // Two entries were added but there is one container: the second call reuses the one made by
    // the first.
    EXPECT_EQ(view.Count(kOnlineCompareInformation), 1);
    // The number in brackets is the XPath position, which starts at 1 and has nothing to do with
    // the index attribute. The first entry sits at position 1 and carries index 4, the second at
    // position 2 with index 5.
    EXPECT_EQ(view.Attribute(std::wstring(kOnlineCompareInformation) + L"/d:EnumeratorEntry[2]", L"name"), L"units");
    EXPECT_EQ(view.Attribute(std::wstring(kOnlineCompareInformation) + L"/d:EnumeratorEntry[1]", L"index"), L"4");
}

TEST_F(OnlineCompareDocument, StatusInformationOfTheTemplateIsNotUsed)
{
    auto compare = Load(
        L"<FDT xmlns=\"x-schema:DTMOnlineCompareSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
        L"<CompareResult statusFlag=\"equal\"><fdt:StatusInformation/></CompareResult></FDT>");
    // The object does not search the loaded document for a container. It appends its own, so the
    // loaded one stays empty at position 1 and the new entry lands in position 2.
    EXPECT_OK(compare->put_StatusEntry(1, CComBSTR(L"a"), CComBSTR(L"A")));
    XmlView view(BuildText(compare), kOnlineCompareNamespaces);
    EXPECT_EQ(view.Count(kOnlineCompareInformation), 2);
    EXPECT_EQ(view.Count(std::wstring(kOnlineCompareInformation) + L"[1]/d:EnumeratorEntry"), 0);
    EXPECT_EQ(view.Count(std::wstring(kOnlineCompareInformation) + L"[2]/d:EnumeratorEntry"), 1);
}

TEST_F(OnlineCompareDocument, CommunicationErrorReplacesTheResult)
{
    auto compare = LoadTemplate();
    EXPECT_OK(compare->put_communicationError(CComBSTR(L"noConnection"), CComBSTR(L"TT-101")));
    XmlView view(BuildText(compare), kOnlineCompareNamespaces);
    EXPECT_EQ(view.Count(kResult), 0);
    EXPECT_EQ(view.AttributeNames(L"c:FDT/d:CommunicationError"),
              (std::vector<std::wstring>{L"communicationError", L"tag"}));
    EXPECT_EQ(view.Attribute(L"c:FDT/d:CommunicationError", L"communicationError"), L"noConnection");
    EXPECT_EQ(view.Attribute(L"c:FDT/d:CommunicationError", L"tag"), L"TT-101");
    // The result element is gone after the communication error, so there is nothing left to carry
    // the flag. This failure is returned to the caller and, as the next check shows, not logged.
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, compare->put_StatusFlag(CComBSTR(L"equal")));
    EXPECT_TRUE(dtm->LogEntries().empty());
}

TEST_F(OnlineCompareDocument, DeviceInitiatedCommunicationHasNoPlaceInACompareResult)
{
    auto compare = LoadTemplate();
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, compare->put_DeviceInitiatedCommunication(CComBSTR(L"1")));
}

TEST_F(OnlineCompareDocument, EntryWithoutCompareResultIsLoggedUnderTheClass)
{
    auto compare = Load(L"<FDT xmlns=\"x-schema:DTMOnlineCompareSchema.xml\"/>");
    // The call succeeds although no entry could be added, so a caller learns of the failure only
    // from the log.
    EXPECT_OK(compare->put_StatusEntry(1, CComBSTR(L"a"), CComBSTR(L"A")));
    // The first line names the member and the second carries the error. Its number is 0x800A005B
    // read as a signed value: -2146828288 + 91, where 91 is the Visual Basic runtime error
    // described by the text after it.
    EXPECT_EQ(
        LogLines(*dtm),
        (std::vector<std::wstring>{
            L"OnlineCompare|StatusEntry::",
            L"OnlineCompare|StatusEntry::StatusEntry::ErroCode = -2146828197 ,Description = Object variable or With "
            L"block variable not set"}));
}

}  // namespace
