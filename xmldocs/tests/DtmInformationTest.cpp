/*
 * Loads a DTM information document from a template or from altered text, calls its accessors, and
 * checks the outcome through the object's own getters and through an XmlView of the rebuilt text.
 * Load creates the object and Text reads a string property from it. The object works on the
 * document it was given: put_DtmSchemaPath and SetAttribueValue need their target to exist
 * already, and fail with XMLOBJ_E_OBJECTNOTSET without changing the text when it does not. A
 * document that could not be parsed shows up the same way, at the first accessor call rather than
 * at loading.
 */
#include "xmldocs/tests/XmlDocsTestSupport.h"

namespace {

using namespace wren::test;

// The elements come from two schemas, so each step of the paths below needs the right prefix: i
// for the DTM information schema, d for the FDT data types.
constexpr wchar_t kDtmInformationNamespaces[] =
    L"xmlns:i='x-schema:DTMInformationSchema.xml' xmlns:d='x-schema:FDTDataTypesSchema.xml'";
// This is the version element directly below DtmInfo. The device type has a VersionInformation
// child of its own, which this path does not select.
constexpr wchar_t kDtmVersion[] = L"i:FDT/i:DtmInfo/d:VersionInformation";
constexpr wchar_t kDeviceType[] = L"i:FDT/i:DtmInfo/i:DtmDeviceTypes/d:DtmDeviceType";
constexpr wchar_t kFdtVersion[] = L"i:FDT/i:DtmInfo/i:FDTVersion";
// An automation DATE counts days from 1899-12-30, so whole numbers such as this one mean midnight.
constexpr DATE kJune2011 = 40695;     // 2011-06-01
constexpr DATE kLeapDay2024 = 45351;  // 2024-02-29

class DtmInformationDocument : public RegisteredLibraryTest {
protected:
    CComPtr<_DtmInformation> Load(const char* fileName = "DtmInformation.xml")
    {
        return CreateLoaded<_DtmInformation>(L"DtmInformation", ReadTemplate(fileName));
    }
    // Takes the getter as a pointer to member, so one helper serves all string properties of the
    // interface. A failing getter is recorded as a test failure and the text read so far is still
    // returned.
    static std::wstring Text(_DtmInformation* info, HRESULT (STDMETHODCALLTYPE _DtmInformation::*get)(BSTR*))
    {
        CComBSTR text;
        EXPECT_OK((info->*get)(&text));
        return text.str();
    }
};

TEST_F(DtmInformationDocument, ReadsTheIdentityOfTheTemplate)
{
    // Both templates have to describe the same identity, so the expectations are written once and
    // the trace names the file that breaks them.
    for (const char* fileName : {"DtmInformation.xml", "DtmInformation1_2.xml"}) {
        SCOPED_TRACE(fileName);
        auto info = Load(fileName);
        EXPECT_EQ(Text(info, &_DtmInformation::get_dtmname), L"Wren V01 Wireless DTM 5B1F01h");
        EXPECT_EQ(Text(info, &_DtmInformation::get_vendorname), L"Pellimore");
        EXPECT_EQ(Text(info, &_DtmInformation::get_dtmversion), L"1.0.0.0");
        EXPECT_EQ(Text(info, &_DtmInformation::get_DeviceTypeInformation), L"Wren");
        EXPECT_EQ(Text(info, &_DtmInformation::get_ClassificationId), L"temperature");
        DATE date = 0;
        EXPECT_OK(info->get_dtmdate(&date));
        EXPECT_EQ(date, kJune2011);
        short major = 0, minor = 0;
        EXPECT_OK(info->get_FdtVersionMajor(&major));
        EXPECT_OK(info->get_FdtVersionMinor(&minor));
        // Major 1 and minor 2 combine to 1 * 10 + 2 = 12.
        EXPECT_EQ(major * 10 + minor, 12);
        LONG manufacturer = 0, deviceType = 0;
        EXPECT_OK(info->get_ManufacturerId(&manufacturer));
        EXPECT_OK(info->get_deviceTypeId(&deviceType));
        EXPECT_EQ(manufacturer, 91);
        EXPECT_EQ(deviceType, 31);
        // Both flags start as false, so a true result must have been written by the getter.
        VARIANT_BOOL read = VARIANT_FALSE, write = VARIANT_FALSE;
        EXPECT_OK(info->get_readAccess(&read));
        EXPECT_OK(info->get_writeAccess(&write));
        EXPECT_EQ(read, VARIANT_TRUE);
        EXPECT_EQ(write, VARIANT_TRUE);
    }
    EXPECT_TRUE(dtm->LogEntries().empty());
}

TEST_F(DtmInformationDocument, FillsTheTemplateThroughItsSetters)
{
    auto info = Load();
    // The mixed slashes are deliberate input: the path has to arrive in the XML exactly as given,
    // without being normalized.
    EXPECT_OK(info->put_ImagePath(CComBSTR(L"/opt/wren/data/images\\devicesmall.ico")));
    EXPECT_OK(info->put_DtmSchemaPath(CComBSTR(L"/opt/wren/data/\\Schemas\\74D29D22")));
    EXPECT_OK(info->put_DeviceTypeInformationPath(CComBSTR(L"info.xml")));
    EXPECT_OK(info->put_dtmname(CComBSTR(L"Renamed")));
    EXPECT_OK(info->put_vendorname(CComBSTR(L"Vendor")));
    EXPECT_OK(info->put_dtmversion(CComBSTR(L"2.0")));
    EXPECT_OK(info->put_dtmdate(kLeapDay2024));
    EXPECT_OK(info->put_FdtVersionMajor(1));
    EXPECT_OK(info->put_FdtVersionMinor(21));
    EXPECT_OK(info->put_DeviceTypeInformation(CComBSTR(L"Wren R2")));
    // A negative number shows that the identifier is signed, and 65536 on the next line does not
    // fit into 16 bits, so a narrower conversion would be noticed.
    EXPECT_OK(info->put_ManufacturerId(-7));
    EXPECT_OK(info->put_deviceTypeId(65536));
    EXPECT_OK(info->put_ClassificationId(CComBSTR(L"universal")));
    EXPECT_OK(info->put_readAccess(VARIANT_FALSE));
    EXPECT_OK(info->put_writeAccess(VARIANT_TRUE));

    XmlView view(BuildText(info), kDtmInformationNamespaces);
    EXPECT_EQ(view.Attribute(L"i:FDT/i:DtmInfo/d:DeviceIcon", L"path"), L"/opt/wren/data/images\\devicesmall.ico");
    // The attribute is looked up by its qualified name, prefix included, because it carries the
    // fdt prefix in the document.
    EXPECT_EQ(view.Attribute(L"i:FDT/i:DtmInfo/i:DtmSchemaPaths/i:DtmSchemaPath", L"fdt:path"),
              L"/opt/wren/data/\\Schemas\\74D29D22");
    EXPECT_EQ(view.Attribute(kDeviceType, L"deviceTypeInformationPath"), L"info.xml");
    EXPECT_EQ(view.Attribute(kDtmVersion, L"name"), L"Renamed");
    EXPECT_EQ(view.Attribute(kDtmVersion, L"vendor"), L"Vendor");
    EXPECT_EQ(view.Attribute(kDtmVersion, L"version"), L"2.0");
    EXPECT_EQ(view.Attribute(kFdtVersion, L"minor"), L"21");
    EXPECT_EQ(view.Attribute(kDeviceType, L"deviceTypeInformation"), L"Wren R2");
    EXPECT_EQ(view.Attribute(kDeviceType, L"manufacturerId"), L"-7");
    EXPECT_EQ(view.Attribute(kDeviceType, L"deviceTypeId"), L"65536");
    EXPECT_EQ(view.Attribute(kDeviceType, L"classificationId"), L"universal");
    EXPECT_EQ(view.Attribute(kDeviceType + std::wstring(L"/d:VersionInformation"), L"name"), L"Wren")
        << "only the first version information changes";

    DATE date = 0;
    EXPECT_OK(info->get_dtmdate(&date));
    EXPECT_EQ(date, kLeapDay2024);
    // Starts as true, the opposite of the value set above, so that an untouched variable cannot
    // pass for the stored false.
    VARIANT_BOOL read = VARIANT_TRUE;
    EXPECT_OK(info->get_readAccess(&read));
    EXPECT_EQ(read, VARIANT_FALSE);
    LONG deviceType = 0;
    EXPECT_OK(info->get_deviceTypeId(&deviceType));
    EXPECT_EQ(deviceType, 65536);
}

// The second call has to overwrite 0 and 9 with 1 and 55. The list of attribute names shows that
// release and build each occur once and come after major and minor.
TEST_F(DtmInformationDocument, AddedReleaseAndBuildReplaceEarlierOnes)
{
    auto info = Load();
    EXPECT_OK(info->AddReleaseAndBuildInfo(CComBSTR(L"0"), CComBSTR(L"9")));
    EXPECT_OK(info->AddReleaseAndBuildInfo(CComBSTR(L"1"), CComBSTR(L"55")));
    EXPECT_OK(info->AddDtmDevTypeIdandVersion(CComBSTR(L"4FEB710B-DFB4-40C9-B285-4EBDE59FB998"), CComBSTR(L"1")));
    XmlView view(BuildText(info), kDtmInformationNamespaces);
    EXPECT_EQ(view.AttributeNames(kFdtVersion), (std::vector<std::wstring>{L"major", L"minor", L"release", L"build"}));
    EXPECT_EQ(view.Attribute(kFdtVersion, L"release"), L"1");
    EXPECT_EQ(view.Attribute(kFdtVersion, L"build"), L"55");
    EXPECT_EQ(view.Attribute(kDeviceType, L"dtmDevTypeID"), L"4FEB710B-DFB4-40C9-B285-4EBDE59FB998");
    EXPECT_EQ(view.Attribute(kDeviceType, L"dtmDevTypeIDVersion"), L"1");
}

// The same setter succeeds on the default template. Here its target element is absent, and the
// setter reports that instead of creating the element.
TEST_F(DtmInformationDocument, SchemaPathNeedsTheLaterTemplate)
{
    auto info = Load("DtmInformation1_2.xml");
    const std::wstring before = BuildText(info);
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, info->put_DtmSchemaPath(CComBSTR(L"x")));
    EXPECT_EQ(BuildText(info), before);
}

TEST_F(DtmInformationDocument, IdentifierBeyond32BitsFails)
{
    std::wstring text = ReadTemplate("DtmInformation.xml");
    const std::wstring from = L"manufacturerId=\"91\"";
    // The template must contain exactly this text: if find returned npos, replace would throw
    // std::out_of_range. The new value 4294967296 is 2 to the power of 32, one more than the
    // largest unsigned 32-bit number.
    text.replace(text.find(from), from.size(), L"manufacturerId=\"4294967296\"");
    auto info = CreateLoaded<_DtmInformation>(L"DtmInformation", text);
    // Starts at 5 so that the final 0 proves that the getter resets its output even when it fails.
    LONG id = 5;
    EXPECT_TRUE(FAILED(info->get_ManufacturerId(&id)));
    EXPECT_EQ(id, 0);
}

TEST_F(DtmInformationDocument, AttributeByCallersPath)
{
    auto info = Load();
    // The caller's path uses the prefix fdt for the elements that the view in the other tests
    // reaches with i.
    CComBSTR path(L"fdt:FDT/fdt:DtmInfo/fdt:FDTVersion"), major(L"major");
    CComVariant result;
    EXPECT_OK(info->SetAttribueValue(path, major, CComVariant(L"3"), &result));
    // Setting a value hands nothing back; the result variant stays empty.
    EXPECT_EQ(result.vt, VT_EMPTY);
    CComBSTR value;
    EXPECT_OK(info->GetAttribueValue(path, major, &value));
    EXPECT_EQ(value.str(), L"3");

    const std::wstring before = BuildText(info);
    CComVariant ignored;
    // An unknown element and an unknown attribute give the same error. Neither is created, which
    // the unchanged text confirms.
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET,
              info->SetAttribueValue(CComBSTR(L"fdt:FDT/fdt:Nothing"), major, CComVariant(L"4"), &ignored));
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, info->SetAttribueValue(path, CComBSTR(L"patch"), CComVariant(L"4"), &ignored));
    EXPECT_EQ(BuildText(info), before);
    CComBSTR missing;
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, info->GetAttribueValue(path, CComBSTR(L"patch"), &missing));
}

TEST_F(DtmInformationDocument, FailedLoadSucceedsAndLeavesEveryAccessorFailing)
{
    // The text breaks off inside the root tag, yet the parse is expected to return S_OK. The log
    // entry is the sign of the failure at this point; callers who ignore it meet the error in each
    // accessor called below.
    auto info = CreateLoaded<_DtmInformation>(L"DtmInformation", L"<FDT", S_OK);
    EXPECT_EQ(LogLines(*dtm).size(), 1u);
    CComBSTR name;
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, info->get_dtmname(&name));
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, info->put_ImagePath(CComBSTR(L"x")));
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, info->AddReleaseAndBuildInfo(CComBSTR(L"1"), CComBSTR(L"2")));
}

}  // namespace
