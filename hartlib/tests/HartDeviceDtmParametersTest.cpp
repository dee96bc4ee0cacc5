// The HART device DTM base's DTM parameter document and device identification document.
#include "HartDtmFixture.h"

#include "DtmLib/data/OffLineDataSource.h"

#include "platform/text/Utf8.h"

using namespace HartDtmTest;

namespace {

// Reads a single item back through the offline data store, so a test sees what was stored rather
// than what a document claims. "(none)" stands for no result or a failed status, which keeps it
// apart from an item whose value is empty text.
std::wstring OfflineValue(TestHartDtm& dtm, const wchar_t* item)
{
    DtmLib::ItemCollection items;
    items.Add(DtmLib::Item(item));
    DtmLib::ItemValueResultCollection results;
    (void)dtm._OffLineDataStore->Read(items, results);
    // The empty check has to come first, because taking the front of an empty list is undefined.
    if (results.empty() || !results.GetList().front().GetStatus().IsSuccess()) return L"(none)";
    return results.GetList().front().GetStringValue();
}

// Changes the first match only, so the order of several calls matters. When the text is not found,
// the assertion leaves this helper but not the calling test, which goes on with the document
// unchanged.
void Replace(std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    const size_t at = text.find(from);
    ASSERT_NE(at, std::wstring::npos) << wren::utf8::FromWide(from);
    text.replace(at, from.size(), to);
}

class Parameters : public HartDtmTest {
protected:
    void SetUp() override { Create(); }

    // A null document becomes empty text, so a test can compare the no-document case with "".
    std::wstring Get(HRESULT expected = S_OK)
    {
        CComBSTR document;
        EXPECT_HR(expected, Dtm().HandleGetParameter(nullptr, &document));
        return document.m_str != nullptr ? std::wstring(document.m_str) : std::wstring();
    }
    // The flag starts as false, so a true seen by the test can only have been set by the handler.
    HRESULT Set(const std::wstring& document, VARIANT_BOOL& accepted)
    {
        accepted = VARIANT_FALSE;
        return Dtm().HandleSetParameter(nullptr, CComBSTR(document.c_str()), &accepted);
    }
    // The name is the id of the exported item, not its item name. For name 2 and form NumberData
    // the path is //fdt:DtmVariable[@name='2']//fdt:NumberData. An absent element gives
    // "(missing)", an empty attribute gives "".
    static std::wstring Variable(const Xml& xml, const wchar_t* name, const wchar_t* form, const wchar_t* attribute)
    {
        return xml.Attribute((std::wstring(L"//fdt:DtmVariable[@name='") + name + L"']//fdt:" + form).c_str(),
                             attribute);
    }
};

// --- Get ------------------------------------------------------------------------------------

TEST_F(Parameters, FdtOneTwoOneDocumentCarriesTheStateTheChannelsAndTheExportedItems)
{
    Dtm()._FrameFdtVersion.release = 1;
    Dtm()._BusAddress = 5;
    Dtm()._DeviceTag = L"TT-5";
    const Xml xml(Get());
    ASSERT_TRUE(xml.Loaded());
    EXPECT_EQ(xml.Attribute(L"//p:SlaveAddress", L"slaveAddress"), L"5");
    EXPECT_EQ(xml.Attribute(L"//p:DtmDevice", L"fdt:tag"), L"TT-5");
    EXPECT_EQ(xml.Attribute(L"/p:FDT", L"fdt:storageState"), L"transient");
    // The fixture's default channel file picks option single (pv, sv) and option relay (relay1),
    // hence three references in that order.
    EXPECT_EQ(xml.Count(L"//fdt:ChannelReference"), 3);
    EXPECT_EQ(xml.Attribute(L"(//fdt:ChannelReference)[1]", L"idref"), L"pv");
    EXPECT_EQ(xml.Attribute(L"(//fdt:ChannelReference)[3]", L"idref"), L"relay1");
    EXPECT_EQ(xml.Attribute(L"//*[@dtmDevTypeID]", L"dtmDevTypeID"), L"4FEB710B-DFB4-40C9-B285-4EBDE59FB998");

    // The fixture exports ids 0 to 5, and id 1 is the BitString8 item, so five variables remain.
    EXPECT_EQ(xml.Count(L"//fdt:DtmVariable"), 5) << "the bit string item is not exported";
    EXPECT_EQ(xml.Count(L"//fdt:DtmVariable[@name='1']"), 0);
    EXPECT_EQ(Variable(xml, L"0", L"StringData", L"string"), L"WREN0001");
    EXPECT_EQ(Variable(xml, L"2", L"NumberData", L"number"), L"123456");
    EXPECT_EQ(Variable(xml, L"3", L"TimeData", L"time"), L"6/1/2011");
    // The variable is still written, with an empty number. A variable left out would read
    // "(missing)".
    EXPECT_EQ(Variable(xml, L"5", L"NumberData", L"number"), L"") << "an item the data set does not hold";
}

TEST_F(Parameters, FdtOneTwoDocumentLeavesOutTheNewerFields)
{
    Dtm()._FrameFdtVersion.release = 0;
    // The address is set so that the missing SlaveAddress element below comes from the frame
    // version and not from an unset address.
    Dtm()._BusAddress = 5;
    const Xml xml(Get());
    ASSERT_TRUE(xml.Loaded());
    EXPECT_EQ(xml.Count(L"//p:SlaveAddress"), 0);
    EXPECT_EQ(xml.Count(L"//*[@dtmDevTypeID]"), 0);
    EXPECT_EQ(xml.Count(L"//fdt:ChannelReference"), 3);
    EXPECT_EQ(xml.Count(L"//fdt:ChannelReference[@busCategory]"), 0);
}

TEST_F(Parameters, MissingTemplateGivesNoDocument)
{
    // SetUp has already created the device, so this also shows that the template is needed at the
    // time of the call.
    installation.RemoveFile("DTMParameterInstance1_2.xml");
    Dtm()._FrameFdtVersion.release = 0;
    EXPECT_EQ(Get(S_FALSE), L"");
}

// --- Set ------------------------------------------------------------------------------------

TEST_F(Parameters, ExportedVariablesAreTakenByNameNotByPosition)
{
    // The later release is chosen because only its document carries the slaveAddress attribute
    // replaced below.
    Dtm()._FrameFdtVersion.release = 1;
    std::wstring document = Get();
    // The variables of the final assembly number (2) and of the polling address (4) change
    // names, and one variable names no item.
    Replace(document, L"number=\"123456\"", L"number=\"7\"");
    // The temporary name is needed because Replace takes the first match: renaming 4 to 2 straight
    // away would leave two variables named 2. After the swap the element holding 7 is named 4 and
    // the one holding 0 is named 2.
    Replace(document, L"name=\"2\"", L"name=\"swap\"");
    Replace(document, L"name=\"4\"", L"name=\"2\"");
    Replace(document, L"name=\"swap\"", L"name=\"4\"");
    // No exported item has id 99. The variable must be passed over without failing the call, and
    // device_flags stays unset.
    Replace(document, L"name=\"5\"", L"name=\"99\"");
    Replace(document, L"slaveAddress=\"0\"", L"slaveAddress=\"9\"");
    Replace(document, L"fdt:tag=\"\"", L"fdt:tag=\"NEW\"");
    VARIANT_BOOL accepted = VARIANT_FALSE;
    EXPECT_OK(Set(document, accepted));
    EXPECT_EQ(accepted, VARIANT_TRUE);
    EXPECT_EQ(OfflineValue(Dtm(), L"final_assembly_number"), L"0");
    EXPECT_EQ(OfflineValue(Dtm(), L"polling_address"), L"7");
    EXPECT_EQ(OfflineValue(Dtm(), L"tag"), L"WREN0001");
    EXPECT_EQ(OfflineValue(Dtm(), L"device_flags"), L"(none)");
    EXPECT_EQ(Dtm()._BusAddress, 9);
    EXPECT_EQ(Dtm()._DeviceTag, L"NEW");
    // One request covers the whole document, however many variables it changes.
    EXPECT_EQ(Dtm().saveRequests, 1);

    const Xml after(Get());
    EXPECT_EQ(after.Attribute(L"/p:FDT", L"fdt:storageState"), L"transient");
    EXPECT_EQ(after.Attribute(L"/p:FDT", L"fdt:dataSetState"), L"validModified");
}

TEST_F(Parameters, FdtOneTwoFrameKeepsTheBusAddress)
{
    // The document is fetched as the later release so that it holds an address at all. The release
    // is then lowered before Set, which must take the document but ignore the address.
    Dtm()._FrameFdtVersion.release = 1;
    std::wstring document = Get();
    Replace(document, L"slaveAddress=\"0\"", L"slaveAddress=\"9\"");
    Dtm()._FrameFdtVersion.release = 0;
    VARIANT_BOOL accepted = VARIANT_FALSE;
    EXPECT_OK(Set(document, accepted));
    EXPECT_EQ(accepted, VARIANT_TRUE);
    EXPECT_EQ(Dtm()._BusAddress, 0);
}

TEST_F(Parameters, TestFrameDocumentIsRefusedBeforeAnythingIsTaken)
{
    Dtm()._FrameFdtVersion.release = 0;
    std::wstring document = Get();
    // This tag value is what makes the handler refuse the document. The changed string in the next
    // step would show up in the offline store if any variable were taken before the refusal.
    Replace(document, L"fdt:tag=\"\"", L"fdt:tag=\"probelarkParameter\"");
    Replace(document, L"string=\"WREN0001\"", L"string=\"FOREIGN\"");
    VARIANT_BOOL accepted = VARIANT_FALSE;
    EXPECT_HR(S_FALSE, Set(document, accepted));
    EXPECT_EQ(accepted, VARIANT_FALSE);
    EXPECT_EQ(Dtm()._DeviceTag, L"");
    EXPECT_EQ(OfflineValue(Dtm(), L"tag"), L"WREN0001");
    EXPECT_EQ(frame->Recorder().Last(L"IDtmEvents::OnErrorMessage")->args.at(1), L"Invalid xml file");
}

TEST_F(Parameters, UnreadableDocumentIsNotTaken)
{
    VARIANT_BOOL accepted = VARIANT_FALSE;
    // The tag is never closed, so the text cannot be parsed. Unlike the refused document above,
    // this gives S_OK, and only the accepted flag tells the caller that nothing was taken.
    EXPECT_OK(Set(L"<FDT", accepted));
    EXPECT_EQ(accepted, VARIANT_FALSE);
    EXPECT_EQ(Dtm().saveRequests, 0);
}

// --- Device identification ------------------------------------------------------------------

class Identification : public HartDtmTest {
protected:
    HRESULT Identify(std::wstring& text)
    {
        // The caller has set the text empty.
        BSTR identification = SysAllocString(L"");
        const HRESULT hr =
            Dtm().HandleDeviceIdentificationInformation(CComBSTR(L"x"), CComBSTR(kHartProtocol), &identification);
        // Null and empty text are kept apart here. The copy must be made before the string is
        // freed, and SysFreeString accepts null.
        text = identification != nullptr ? identification : L"(null)";
        SysFreeString(identification);
        return hr;
    }
    // The tests call this before Create, so the frame already has its schema path when it is
    // handed to the device.
    void UseSchemas() { frame->SetXmlSchemaPath(installation.DataPath("schemas").wstring()); }
};

TEST_F(Identification, ValidTemplateIsHandedOut)
{
    UseSchemas();
    Create();
    std::wstring text;
    EXPECT_OK(Identify(text));
    EXPECT_NE(text.find(L"dtmDevTypeID=\"4FEB710B-DFB4-40C9-B285-4EBDE59FB998\""), std::wstring::npos);
    EXPECT_EQ(FrameCalls(L"IDtmEvents::OnErrorMessage"), 0u);
}

// A template that failed the check gave S_OK with an empty text: a failure reported as success.
TEST_F(Identification, FailedIdentificationCheckFailsTheCallAndKeepsTheSchemaCache)
{
    // The first content cannot be parsed at all. The second parses but holds an element the schema
    // does not know, so it takes the validation path.
    const struct {
        const char* name;
        const char* content;
    } templates[] = {
        {"not well-formed", "<FDT><not-closed></FDT>"},
        {"not valid", "<FDT xmlns=\"x-schema:FDTHARTDeviceTypeIdentSchema.xml\"><Unknown/></FDT>"},
    };
    for (const auto& row : templates) {
        SCOPED_TRACE(row.name);
        installation.WriteFile("DTMDeviceIdentificationInstance.xml", row.content);
        UseSchemas();
        Create();
        // Without a cache at this point, the comparison after the failures would prove nothing.
        ASSERT_TRUE(Dtm()._pSchemaCache);
        const size_t namespaces = Dtm()._SchemaNamespaces.size();
        // Calls recorded during creation and by the previous row are dropped, so the count of 2
        // below belongs to the two attempts alone.
        frame->Recorder().Clear();
        // The second attempt shows that a failed check leaves the device able to check again with
        // the same outcome.
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::wstring text;
            EXPECT_HR(HRESULT_FROM_WIN32(ERROR_INVALID_DATA), Identify(text));
            EXPECT_EQ(text, L"");
        }
        EXPECT_EQ(FrameCalls(L"IDtmEvents::OnErrorMessage"), 2u);
        EXPECT_EQ(frame->Recorder().Last(L"IDtmEvents::OnErrorMessage")->args.at(1), L"Error");
        EXPECT_TRUE(Dtm()._pSchemaCache);
        EXPECT_EQ(Dtm()._SchemaNamespaces.size(), namespaces);
    }
}

// A missing file gives S_FALSE and stays silent, whereas a file that is present but bad gives an
// error code and a message.
TEST_F(Identification, MissingTemplateIsNoMessageToTheUser)
{
    installation.RemoveFile("DTMDeviceIdentificationInstance.xml");
    Create();
    std::wstring text;
    EXPECT_HR(S_FALSE, Identify(text));
    EXPECT_EQ(text, L"");
    EXPECT_EQ(FrameCalls(L"IDtmEvents::OnErrorMessage"), 0u);
}

}  // namespace
