/*
 * Checks the setters of a device status document by changing it, building its text and querying
 * that with XPath. The two attribute setters need their attribute to exist and fail otherwise.
 * Status entries are added as new elements under a single StatusInformation, and an entry that
 * finds no device status is logged while the call still succeeds.
 */
#include "xmldocs/tests/XmlDocsTestSupport.h"

namespace {

using namespace wren::test;

// The prefixes s and d serve the XPath queries alone. The documents themselves use no prefix and
// fdt for the same two namespaces, and attribute names are given in that form.
constexpr wchar_t kDeviceStatusNamespaces[] =
    L"xmlns:s='x-schema:DTMDeviceStatusSchema.xml' xmlns:d='x-schema:FDTDataTypesSchema.xml'";
constexpr wchar_t kStatus[] = L"s:FDT/s:DtmDeviceStatus";
constexpr wchar_t kInformation[] = L"s:FDT/s:DtmDeviceStatus/d:StatusInformation";

class DeviceStatusDocument : public RegisteredLibraryTest {
protected:
    CComPtr<_DeviceStatus> Load(const std::wstring& xml) { return CreateLoaded<_DeviceStatus>(L"DeviceStatus", xml); }
    CComPtr<_DeviceStatus> LoadTemplate() { return Load(ReadTemplate("DeviceStatus.xml")); }
};

TEST_F(DeviceStatusDocument, SetsFlagAndInitiator)
{
    auto status = LoadTemplate();
    EXPECT_OK(status->put_StatusFlag(CComBSTR(L"maintenanceRequired")));
    EXPECT_OK(status->put_DeviceInitiatedCommunication(CComBSTR(L"1")));
    XmlView view(BuildText(status), kDeviceStatusNamespaces);
    EXPECT_EQ(view.Attribute(kStatus, L"fdt:statusFlag"), L"maintenanceRequired");
    EXPECT_EQ(view.Attribute(kStatus, L"deviceInitiatedCommunication"), L"1");
}

// Entries are appended in call order and never merged: index 3 is used twice and stays as two
// elements. Negative indexes are accepted as well.
TEST_F(DeviceStatusDocument, SecondEntryMakesNoSecondStatusInformation)
{
    auto status = LoadTemplate();
    EXPECT_OK(status->put_StatusEntry(3, CComBSTR(L"sensor_failure"), CComBSTR(L"Sensor failure")));
    EXPECT_OK(status->put_StatusEntry(3, CComBSTR(L"loop_current"), CComBSTR(L"Loop current fixed")));
    EXPECT_OK(status->put_StatusEntry(-1, CComBSTR(L"other"), CComBSTR(L"Other")));
    XmlView view(BuildText(status), kDeviceStatusNamespaces);
    EXPECT_EQ(view.Count(kInformation), 1);
    const std::wstring entries = std::wstring(kInformation) + L"/d:EnumeratorEntry";
    EXPECT_EQ(view.Count(entries), 3);
    // The list also fixes the order in which the attributes are written.
    EXPECT_EQ(view.AttributeNames(entries), (std::vector<std::wstring>{L"index", L"name", L"descriptor"}));
    EXPECT_EQ(view.Attribute(entries + L"[1]", L"index"), L"3");
    EXPECT_EQ(view.Attribute(entries + L"[2]", L"index"), L"3");
    EXPECT_EQ(view.Attribute(entries + L"[2]", L"descriptor"), L"Loop current fixed");
    EXPECT_EQ(view.Attribute(entries + L"[3]", L"index"), L"-1");
    EXPECT_TRUE(dtm->LogEntries().empty());
}

// The document already has an empty StatusInformation, which must be reused. Both counts go
// through the d prefix, so an entry made in the default namespace would not be found.
TEST_F(DeviceStatusDocument, EntriesGoIntoTheTemplatesStatusInformationInTheDataTypesNamespace)
{
    auto status = Load(
        L"<FDT xmlns=\"x-schema:DTMDeviceStatusSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
        L"<DtmDeviceStatus fdt:statusFlag=\"ok\"><fdt:StatusInformation/></DtmDeviceStatus></FDT>");
    EXPECT_OK(status->put_StatusEntry(1, CComBSTR(L"a"), CComBSTR(L"A")));
    XmlView view(BuildText(status), kDeviceStatusNamespaces);
    EXPECT_EQ(view.Count(kInformation), 1);
    EXPECT_EQ(view.Count(std::wstring(kInformation) + L"/d:EnumeratorEntry"), 1);
}

TEST_F(DeviceStatusDocument, EntryWithoutDeviceStatusIsLoggedAndAddsNothing)
{
    auto status = Load(L"<FDT xmlns=\"x-schema:DTMDeviceStatusSchema.xml\"/>");
    const std::wstring before = BuildText(status);
    // The put returns success although nothing was added, so a caller learns of the failure from
    // the log.
    EXPECT_OK(status->put_StatusEntry(1, CComBSTR(L"a"), CComBSTR(L"A")));
    EXPECT_EQ(BuildText(status), before);
    // One failure leaves two lines: first the bare procedure name, then the error with its number
    // and description.
    EXPECT_EQ(LogLines(*dtm), (std::vector<std::wstring>{L"DeviceStatus|StatusEntry::",
                                                         L"DeviceStatus|StatusEntry::StatusEntry::ErroCode = "
                                                         L"-2146828197 ,Description = Object variable or With block "
                                                         L"variable not set"}));
}

// Here the device status element exists but has neither attribute. The setters report that through
// their result and do not create the attribute, in contrast to put_StatusEntry, which logs and
// succeeds.
TEST_F(DeviceStatusDocument, SetterFailsWithoutItsAttribute)
{
    auto status = Load(L"<FDT xmlns=\"x-schema:DTMDeviceStatusSchema.xml\"><DtmDeviceStatus/></FDT>");
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, status->put_StatusFlag(CComBSTR(L"ok")));
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, status->put_DeviceInitiatedCommunication(CComBSTR(L"0")));
}

}  // namespace
