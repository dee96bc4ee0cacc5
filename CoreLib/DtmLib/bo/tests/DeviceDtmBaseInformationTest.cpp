// The DTM information document as FDT 1.2 and FDT 1.2.1 frames receive it, and the functions
// document that fits the connection state.
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DeviceDtmTestSupport.h"
#include "testsupport/LogCapture.h"

#include "platform/gdi/Surface.h"
#include "platform/registry/RegKey.h"
#include "platform/resources/Resources.h"
#include "platform/text/Utf8.h"

#include <gtest/gtest.h>

using namespace DtmLib;
using namespace wren::test;

namespace {

// XPath 1.0 cannot select elements of a default namespace without a prefix, so the paths below use
// i and d for the two schemas, whatever prefixes the document itself uses.
constexpr wchar_t kInformationNamespaces[] =
    L"xmlns:i='x-schema:DTMInformationSchema.xml' xmlns:d='x-schema:FDTDataTypesSchema.xml'";
constexpr wchar_t kDeviceIcon[] = L"i:FDT/i:DtmInfo/d:DeviceIcon";
constexpr wchar_t kSchemaPath[] = L"i:FDT/i:DtmInfo/i:DtmSchemaPaths/i:DtmSchemaPath";
constexpr wchar_t kFdtVersion[] = L"i:FDT/i:DtmInfo/i:FDTVersion";
constexpr wchar_t kDeviceType[] = L"i:FDT/i:DtmInfo/i:DtmDeviceTypes/d:DtmDeviceType";
constexpr const wchar_t* kMissing = XmlReader::kMissing;

// The frame information of an FDT 1.2.1 frame.
constexpr wchar_t kFdt121Frame[] =
    L"<FDT xmlns=\"x-schema:DTMEnvironmentSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" "
    L"xmlns:info=\"x-schema:DTMInformationSchema.xml\"><FrameVersion>"
    L"<info:FDTVersion major=\"1\" minor=\"2\" release=\"1\" build=\"5\"/></FrameVersion></FDT>";

class Information : public InstalledObject {
protected:
    std::wstring GetInformation(HRESULT expected = S_OK)
    {
        CComBSTR information;
        EXPECT_HR(expected, As<IDtmInformation>()->GetInformation(&information));
        return information.str();
    }
    // An ASSERT in a void helper only leaves the helper; the test itself goes on. InitNew has to
    // come before Environment2, which is the call that carries the frame's version information.
    void TakeEnvironment2(const wchar_t* frameInformation)
    {
        ASSERT_OK(As<IPersistStreamInit>()->InitNew());
        VARIANT_BOOL taken = VARIANT_FALSE;
        ASSERT_OK(As<IDtm2>()->Environment2(tag, frame, CComBSTR(frameInformation), &taken));
        ASSERT_EQ(taken, VARIANT_TRUE);
    }
};

// The icon the information document and the method host name is shipped in the data folder and
// loads as an icon at both its sizes: a red thermometer bulb on a see-through background.
TEST(DeviceIcon, IsInstalledAndLoadsAtBothSizes)
{
    const std::wstring path = wren::utf8::ToWide(WREN_DEVICE_DATA "/") + kDeviceIconFile;
    for (int size : {16, 32}) {
        SCOPED_TRACE(size);
        HICON icon = static_cast<HICON>(LoadImageW(nullptr, path.c_str(), IMAGE_ICON, size, size, LR_LOADFROMFILE));
        ASSERT_NE(icon, nullptr) << wren::utf8::FromWide(path);
        const auto image = wren::IconImage(icon);
        // The icon is destroyed before the image is looked at, so the image must have its own copy
        // of the pixels.
        DestroyIcon(icon);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->Width(), size);
        EXPECT_EQ(image->Height(), size);
        EXPECT_TRUE(image->HasAlpha());
        image->Flush();
        // A pixel is 32 bits with alpha in the top byte, then red, then green. Index size - 1 in
        // the first row is the right corner.
        EXPECT_EQ(image->Row(0)[size - 1] >> 24, 0u) << "the top right corner is see-through";
        // The point lies 78 percent down and 30 percent across, cut to whole pixels: row 12,
        // column 4 at size 16 and row 24, column 9 at size 32.
        const std::uint32_t bulb = image->Row(size * 78 / 100)[size * 30 / 100];
        EXPECT_EQ(bulb >> 24, 0xFFu) << "the bulb is opaque";
        EXPECT_GT((bulb >> 16) & 0xFF, 150u) << "and red";
        EXPECT_LT((bulb >> 8) & 0xFF, 100u);
    }
}

TEST_F(Information, AnFdt12FrameGetsTheFdt12TemplateWithTheIconPathOnly)
{
    TakeEnvironment();
    const XmlReader document(GetInformation(), kInformationNamespaces);
    ASSERT_TRUE(document.Loaded());
    EXPECT_EQ(document.Attribute(kDeviceIcon, L"path"), installed.DataFolder() + L"images/devicesmall.ico");
    EXPECT_EQ(document.Count(kSchemaPath), 0) << "the FDT 1.2 template has none";
    EXPECT_EQ(document.Attribute(kFdtVersion, L"release"), kMissing);
    EXPECT_EQ(document.Attribute(kFdtVersion, L"build"), kMissing);
    EXPECT_EQ(document.Attribute(kDeviceType, L"dtmDevTypeID"), kMissing);
    EXPECT_EQ(document.Attribute(kDeviceType, L"manufacturerId"), L"38");
    EXPECT_EQ(Dtm().hooks.back(), "ExtendInformationDocument");
}

TEST_F(Information, AnFdt121FrameGetsTheFdt121TemplateCompleted)
{
    TakeEnvironment2(kFdt121Frame);
    // The version parts come from the frame's own document, 1.2.1 build 5, and are compared as
    // numbers. They describe the frame; the release and build in the answer below are those of the
    // DTM, 1 and 17.
    EXPECT_EQ(Dtm()._FrameFdtVersion.major, 1);
    EXPECT_EQ(Dtm()._FrameFdtVersion.minor, 2);
    EXPECT_EQ(Dtm()._FrameFdtVersion.release, 1);
    EXPECT_EQ(Dtm()._FrameFdtVersion.build, 5);
    const XmlReader document(GetInformation(), kInformationNamespaces);
    ASSERT_TRUE(document.Loaded());
    EXPECT_EQ(document.Attribute(kDeviceIcon, L"path"), installed.DataFolder() + L"images/devicesmall.ico");
    EXPECT_EQ(document.Attribute(kSchemaPath, L"fdt:path"),
              installed.DataFolder() + L"Schemas/74D29D22-F752-40EF-A747-ACA72C791155");
    // The FDT version of the configuration's last fdtVersion.
    EXPECT_EQ(document.Attribute(kFdtVersion, L"release"), L"1");
    EXPECT_EQ(document.Attribute(kFdtVersion, L"build"), L"17");
    EXPECT_EQ(document.Attribute(kDeviceType, L"dtmDevTypeID"), L"4FEB710B-DFB4-40C9-B285-4EBDE59FB998");
    EXPECT_EQ(document.Attribute(kDeviceType, L"dtmDevTypeIDVersion"), L"1");
}

TEST_F(Information, TheEnvironmentReadsWhoTheDtmIsAndWhatItServes)
{
    TakeEnvironment();
    TestDeviceDtm& dtm = Dtm();
    EXPECT_EQ(dtm._DtmName, kFixtureDtmName);
    EXPECT_EQ(dtm._VendorName, L"Pellimore");
    EXPECT_EQ(dtm._DtmVersion, L"2.1.0.0");
    // An OLE date, in days since 30 December 1899: 1 January 2024 is day 45292, and 59 days later
    // is 29 February.
    EXPECT_EQ(dtm._DtmDate, 45351) << "2024-02-29";
    EXPECT_EQ(dtm._DeviceTypeId, 31);
    EXPECT_EQ(dtm._ManufacturerId, 38);
    EXPECT_EQ(dtm._SupportedBusCategories, std::vector<std::wstring>{kHartBusCategory}) << "upper-cased";
    EXPECT_EQ(dtm._DtmFdtVersion.release, _bstr_t(L"1")) << "the last fdtVersion decides";
    EXPECT_EQ(dtm._DtmFdtVersion.build, _bstr_t(L"17"));
}

TEST_F(Information, RefusedOutsideTheEnvironmentWithTheOutParameterAsItWas)
{
    ASSERT_OK(As<IPersistStreamInit>()->InitNew());
    // A pointer that is no BSTR serves as a marker. The call answers S_OK and leaves it alone, so
    // S_OK does not promise a document and a caller must set its variable beforehand. The variable
    // is a plain BSTR because a CComBSTR would free the marker.
    BSTR information = reinterpret_cast<BSTR>(this);
    EXPECT_OK(As<IDtmInformation>()->GetInformation(&information));
    EXPECT_EQ(information, reinterpret_cast<BSTR>(this));
}

TEST_F(Information, MissingTemplateWasServedAsAnEmptyDocumentAfterItsFirstRead)
{
    std::filesystem::remove(installed.DataPath("DtmInformation1_2.xml"));
    TakeEnvironment();
    EXPECT_TRUE(Dtm()._SupportedBusCategories.empty());
    EXPECT_EQ(Dtm()._DtmName, L"");
    // Two calls, because a failed read must not leave an entry behind that the second would take
    // for an empty document; both give S_FALSE and a null pointer.
    for (int call = 1; call <= 2; ++call) {
        SCOPED_TRACE(call);
        BSTR information = nullptr;
        EXPECT_HR(S_FALSE, As<IDtmInformation>()->GetInformation(&information));
        EXPECT_EQ(information, nullptr);
    }
}

TEST_F(Information, WithoutTheDocumentLibraryTheTemplateReachesTheFrameUnchanged)
{
    TakeEnvironment();
    // The key object takes over a predefined handle, which it should not close; Detach gives it up
    // before the destructor runs. Without its ProgID the information document cannot be created,
    // and the template text goes out as it was read.
    CRegKey classes(HKEY_CLASSES_ROOT);
    ASSERT_EQ(classes.RecurseDeleteKey(L"GenericDtmWrenR1.DtmInformation"), ERROR_SUCCESS);
    (void)classes.Detach();
    EXPECT_EQ(GetInformation(),
              wren::test::FromUtf8(InstalledDtm::ReadFile(installed.DataPath("DtmInformation1_2.xml"))));
}

// --- Functions ------------------------------------------------------------------------------

constexpr wchar_t kFunctionsNamespaces[] = L"xmlns:f='x-schema:DTMFunctionsSchema.xml'";
constexpr wchar_t kOperationPhase[] =
    L"<FDT xmlns=\"x-schema:DTMOperationPhaseSchema.xml\" operationPhase=\"engineering\"/>";

class Functions : public InstalledObject {
protected:
    void SetUp() override
    {
        InstalledObject::SetUp();
        TakeEnvironment();
        Dtm().SetDtmState(DtmState::Configured);
    }
    // The label of the first standard function of the functions document handed out.
    std::wstring FunctionsLabel(const wchar_t* operationPhase = kOperationPhase)
    {
        // A plain BSTR keeps null apart from an empty document: null becomes (none). Otherwise
        // Attach takes the string over and frees it at the end.
        BSTR functions = nullptr;
        EXPECT_OK(As<IDtm>()->GetFunctions(CComBSTR(operationPhase), &functions));
        if (functions == nullptr) return L"(none)";
        CComBSTR owned;
        owned.Attach(functions);
        return XmlReader(owned.str(), kFunctionsNamespaces)
            .Attribute(L"f:FDT/f:DtmFunctions/f:StandardFunctions/f:Function", L"label");
    }
};

TEST_F(Functions, TheConnectionStateChoosesTheDocument)
{
    // Of these values only 1 gives the online document; 0 and 2 both count as offline, and 3 and 7
    // give the invalid one. The same object answers all rows, so the choice is made anew for each
    // request.
    const std::pair<long, const wchar_t*> rows[] = {
        {0, L"offline parameterize"}, {1, L"online parameterize"},  {2, L"offline parameterize"},
        {3, L"invalid parameterize"}, {7, L"invalid parameterize"},
    };
    for (const auto& [status, label] : rows) {
        SCOPED_TRACE(status);
        Dtm()._ConnectionStatus = status;
        EXPECT_EQ(FunctionsLabel(), label);
    }
}

TEST_F(Functions, EveryAllowedRequestLeavesTheCompareMarker)
{
    const auto marker = installed.DataPath("ProbelarkMainCompare.xml");
    EXPECT_EQ(FunctionsLabel(L"<FDT xmlns=\"x-schema:DTMOperationPhaseSchema.xml\"/>"), L"(none)")
        << "no operation phase, no document";
    // The marker is UTF-16 text with the low byte first, so TR is the four bytes T, 0, R, 0. The
    // length 4 is given because the string would otherwise end at its first zero; rfind with
    // position 0 tests the beginning only.
    EXPECT_EQ(InstalledDtm::ReadFile(marker).rfind(std::string("T\0R\0", 4), 0), 0u) << "the marker text";
    std::filesystem::remove(marker);
    EXPECT_EQ(FunctionsLabel(L"not XML"), L"(none)");
    EXPECT_TRUE(std::filesystem::exists(marker));
}

TEST_F(Functions, OutsideItsStatesTheFrameGetsAnEmptyDocument)
{
    Dtm().SetDtmState(DtmState::EnvironmentSet);
    BSTR functions = nullptr;
    EXPECT_OK(As<IDtm>()->GetFunctions(CComBSTR(kOperationPhase), &functions));
    // In this state the answer is an allocated BSTR of length 0 that the caller frees, whereas an
    // allowed request without an operation phase gives null. No marker is written either.
    ASSERT_NE(functions, nullptr);
    EXPECT_EQ(SysStringLen(functions), 0u);
    SysFreeString(functions);
    EXPECT_FALSE(std::filesystem::exists(installed.DataPath("ProbelarkMainCompare.xml")));
}

TEST_F(Functions, PrintableOnlyWhenTheDocumentOfTheStateSaysSo)
{
    const std::pair<const wchar_t*, bool> rows[] = {{L"1", true}, {L"30", false}, {L"40", false}, {L"99", false}};
    for (const auto& [id, printable] : rows) {
        EXPECT_EQ(Dtm().IsPrintEnabledForFunctionID(id), printable) << wren::test::ToUtf8(id);
    }
    // A document that cannot be read makes every function printable.
    std::filesystem::remove(installed.DataPath("DTMFunctions.xml"));
    Dtm()._ConnectionStatus = 1;
    // Function 30 was not printable above; with the document gone the answer turns to true.
    EXPECT_TRUE(Dtm().IsPrintEnabledForFunctionID(L"30"));
}

TEST_F(Functions, PrivateDialogPermissionAndDeclinedFunctionRequests)
{
    CComQIPtr<IDtm> dtm = As<IDtm>();
    // Only VARIANT_TRUE, which is -1, is stored as permission; a plain 1 is accepted with the same
    // answer and stored as 0.
    const std::pair<VARIANT_BOOL, long> rows[] = {{VARIANT_TRUE, 1}, {1, 0}, {VARIANT_FALSE, 0}};
    for (const auto& [given, stored] : rows) {
        VARIANT_BOOL answer = VARIANT_FALSE;
        EXPECT_OK(dtm->PrivateDialogEnabled(given, &answer));
        EXPECT_EQ(answer, VARIANT_TRUE);
        EXPECT_EQ(Dtm()._PrivateDialogEnabled, stored) << given;
    }
    Dtm().SetDtmState(DtmState::Initialized);
    VARIANT_BOOL answer = VARIANT_TRUE;
    // The refused call passes VARIANT_TRUE, which would have stored 1; the 0 left by the last row
    // shows that it changed nothing.
    EXPECT_OK(dtm->PrivateDialogEnabled(VARIANT_TRUE, &answer));
    EXPECT_EQ(answer, VARIANT_FALSE);
    EXPECT_EQ(Dtm()._PrivateDialogEnabled, 0) << "kept";
    answer = VARIANT_TRUE;
    EXPECT_OK(dtm->InvokeFunctionRequest(CComBSTR(L"id"), CComBSTR(L"<FDT/>"), &answer));
    EXPECT_EQ(answer, VARIANT_FALSE);
}

}  // namespace
