// The library as its clients use it: every class registered, created by ProgID, initialised with
// the logger, and each Parse form's answer to a text that is not XML.

#include "platform/registry/RegKey.h"
#include "xmldocs/tests/XmlDocsTestSupport.h"

#include <iterator>
#include <optional>

namespace {

using namespace wren::test;

// One row drives the tests below. The name serves twice, as the ProgID suffix after
// "GenericDtmWrenR1." and as the source expected at the start of a log line, so it must match both
// spellings exactly.
struct DocumentClass {
    const wchar_t* name;
    const CLSID* clsid;
    const IID* defaultInterface;
    // What Parse answers for a text that does not load, for the classes that log it under their
    // class name; nothing for the others (their Parts give them sources of their own).
    std::optional<HRESULT> malformedParse;
};

// Every class of the library.
const DocumentClass kClasses[] = {
    {L"DTMFunctionCall", &CLSID_DTMFunctionCall, &IID__DTMFunctionCall, XMLOBJ_E_OBJECTNOTSET},
    {L"UserInformation", &CLSID_UserInformation, &IID__UserInformation, XMLOBJ_E_OBJECTNOTSET},
    {L"DtmInformation", &CLSID_DtmInformation, &IID__DtmInformation, S_OK},
    {L"DtmDocument", &CLSID_DtmDocument, &IID__DtmDocument, S_OK},
    {L"DeviceType", &CLSID_DeviceType, &IID__DeviceType, XMLOBJ_E_OBJECTNOTSET},
    {L"AuditTrial", &CLSID_AuditTrial, &IID__AuditTrial, XMLOBJ_E_OBJECTNOTSET},
    {L"DeviceStatus", &CLSID_DeviceStatus, &IID__DeviceStatus, XMLOBJ_E_OBJECTNOTSET},
    {L"OnlineCompare", &CLSID_OnlineCompare, &IID__OnlineCompare, XMLOBJ_E_OBJECTNOTSET},
    {L"DtmFunctions", &CLSID_DtmFunctions, &IID__DtmFunctions, std::nullopt},
    {L"FDTUserMessage", &CLSID_FDTUserMessage, &IID__FDTUserMessage, std::nullopt},
    {L"DTMGetFunctions", &CLSID_DTMGetFunctions, &IID__DTMGetFunctions, std::nullopt},
    {L"SingleDeviceData", &CLSID_SingleDeviceData, &IID__SingleDeviceData, std::nullopt},
    {L"DtmMenu", &CLSID_DtmMenu, &IID__DtmMenu, std::nullopt},
    {L"ParentInformation", &CLSID_ParentInformation, &IID__ParentInformation, std::nullopt},
    {L"SystemGuiLabel", &CLSID_SystemGuiLabel, &IID__SystemGuiLabel, std::nullopt},
    {L"FrameInformation", &CLSID_FrameInformation, &IID__FrameInformation, std::nullopt},
    {L"SingleDevReadResponse", &CLSID_SingleDevReadResponse, &IID__SingleDevReadResponse, std::nullopt},
    {L"BasicChannelParameters", &CLSID_BasicChannelParameters, &IID__BasicChannelParameters, std::nullopt},
    {L"SingleDevReadRequest", &CLSID_SingleDevReadRequest, &IID__SingleDevReadRequest, std::nullopt},
    {L"SingleDevWriteRequest", &CLSID_SingleDevWriteRequest, &IID__SingleDevWriteRequest, std::nullopt},
    {L"SingleDevWriteResponse", &CLSID_SingleDevWriteResponse, &IID__SingleDevWriteResponse, std::nullopt},
};
// A class added to or dropped from the table stops the build until this count is changed too.
// Without it the loops below would go on passing while covering fewer classes.
static_assert(std::size(kClasses) == 21);

// Copies each wide character into a char, which keeps ASCII names intact but loses the upper bits
// of anything else. It is meant for trace messages, and the text must end with a zero.
std::string Narrow(const wchar_t* text) { return std::string(text, text + std::wcslen(text)); }

class GenericDtmWrenR1Library : public RegisteredLibraryTest {};

TEST_F(GenericDtmWrenR1Library, RegistersEveryClassApartmentThreadedUnderItsProgId)
{
    for (const DocumentClass& c : kClasses) {
        SCOPED_TRACE(Narrow(c.name));
        const std::wstring progId = L"GenericDtmWrenR1." + std::wstring(c.name);
        // Zeroed so that a failed lookup compares an empty GUID with the expected one and not
        // leftover memory.
        CLSID clsid{};
        EXPECT_OK(CLSIDFromProgID(progId.c_str(), &clsid));
        EXPECT_EQ(clsid, *c.clsid);
        CRegKey key;
        const std::wstring server = L"CLSID\\" + GuidToString(*c.clsid) + L"\\InprocServer32";
        // An ASSERT, because the value query below needs an open key. It ends the whole test, so
        // the classes after a missing one are not checked in that run.
        ASSERT_EQ(key.Open(HKEY_CLASSES_ROOT, server.c_str(), KEY_READ), ERROR_SUCCESS);
        wchar_t model[32] = {};
        // Counted in characters, not bytes, and set afresh for each class because the query may
        // change it.
        ULONG chars = 32;
        EXPECT_EQ(key.QueryStringValue(L"ThreadingModel", model, &chars), ERROR_SUCCESS);
        EXPECT_STREQ(model, L"Apartment");
    }
}

TEST_F(GenericDtmWrenR1Library, EveryClassGivesItsDefaultAndTheCommonInterfaces)
{
    for (const DocumentClass& c : kClasses) {
        SCOPED_TRACE(Narrow(c.name));
        CComPtr<IUnknown> object = Create<IUnknown>(c.name);
        ASSERT_TRUE(object);
        for (const IID* iid :
             {c.defaultInterface, &IID_IDispatch, &IID_IXmlObject, &IID_IXmlParser, &IID_IXmlBuilder}) {
            // Declared inside the loop, so each query starts from a null pointer and its reference
            // is released before the next interface is asked for.
            CComPtr<IUnknown> itf;
            EXPECT_OK(object->QueryInterface(*iid, reinterpret_cast<void**>(&itf))) << GuidToString(*iid).c_str();
        }
    }
    // This interface belongs to DtmDocument in addition to its default one, so it is tried apart
    // from the table.
    CComPtr<IGenericDtmDocument> documentation = Create<IGenericDtmDocument>(L"DtmDocument");
    EXPECT_TRUE(documentation);
}

TEST_F(GenericDtmWrenR1Library, EveryClassFailsBeforeInitAndLogsNothing)
{
    for (const DocumentClass& c : kClasses) {
        SCOPED_TRACE(Narrow(c.name));
        CComPtr<IXmlParser> parser = Create<IXmlParser>(c.name);
        ASSERT_TRUE(parser);
        // The text is well-formed on purpose: the failure can then come only from the missing
        // Init, not from the XML.
        EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, parser->Parse(CComBSTR(L"<FDT/>")));
        CComQIPtr<IXmlBuilder> builder(parser.p);
        CComBSTR xml;
        EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, builder->Build(&xml));
    }
    // One check after the loop covers the whole table, since the logger is not replaced between
    // classes here.
    EXPECT_TRUE(dtm->LogEntries().empty());
}

TEST_F(GenericDtmWrenR1Library, TextThatIsNotXmlIsLoggedOnceUnderTheClassAndAnsweredByItsParseForm)
{
    for (const DocumentClass& c : kClasses) {
        // Tests whether a value is present, not whether it signals success. S_OK is a value, so
        // DtmInformation and DtmDocument are run and must answer S_OK, while the nullopt rows are
        // skipped.
        if (!c.malformedParse) continue;
        SCOPED_TRACE(Narrow(c.name));
        // A new logger for each class keeps the count of one below from including entries of the
        // classes before it.
        dtm = wren::test::FakeGenericDtm::Create();
        // The open element is closed by the end tag of FDT, so the text is not well-formed. The
        // last argument is the answer expected from Parse, which for two classes is success in
        // spite of the text.
        CComPtr<IUnknown> object = CreateLoaded<IUnknown>(c.name, L"<FDT><open></FDT>", *c.malformedParse);
        ASSERT_TRUE(object);
        const auto lines = LogLines(*dtm);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].starts_with(std::wstring(c.name) + L"|IXmlParser_Parse::")) << Narrow(lines[0].c_str());
        // The failed text leaves no partial document behind: building afterwards gives an empty
        // string.
        EXPECT_EQ(BuildText(object), L"");
    }
}

}  // namespace
