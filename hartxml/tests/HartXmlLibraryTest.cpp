// The registered library: every class created by ProgID, with the behaviour all classes share.
#include "HartXmlTestSupport.h"
#include "platform/activation/Activation.h"
#include "platform/loader/Loader.h"
#include "platform/registry/RegKey.h"
#include "platform/tests/TempRegistry.h"

#include <cstring>

namespace {

using namespace wren::test;

// Widened one char at a time, which keeps an ASCII path unchanged.
const std::wstring kLibrary = [] {
    const char* path = WREN_HARTXML_LIBRARY;
    return std::wstring(path, path + std::strlen(path));
}();

// Two results tell the failures apart: CO_E_DLLNOTFOUND when the library does not load,
// CO_E_ERRORINDLL when it loads but does not export the name. Otherwise the entry point's own
// result is returned.
HRESULT CallEntryPoint(const char* name)
{
    HMODULE module = LoadLibrary(kLibrary.c_str());
    if (module == nullptr) return CO_E_DLLNOTFOUND;
    const auto entry = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, name));
    return entry != nullptr ? entry() : CO_E_ERRORINDLL;
}

struct ClassRow {
    const wchar_t* progId;
    const CLSID* clsid;
    const IID* defaultInterface;
    // Compared exactly, case included: the disconnect request logs as "DisConnectRequest", unlike
    // the spelling of its interface.
    const wchar_t* loadFailureSource;
    HRESULT buildOfEmptyDocument;  // the data exchange request has no data element to remove then
};

// The tests that loop over the classes take their expectations from these rows, so a new class
// needs a row here to be covered.
const ClassRow kClasses[] = {
    {kProgIdHartParameter, &CLSID_HartParameter, &IID__HartParameter, L"HartParameter", S_OK},
    {kProgIdConnectRequest, &CLSID_ConnectRequest, &IID__ConnectRequest, L"ConnectRequest", S_OK},
    {kProgIdConnectResponse, &CLSID_ConnectResponse, &IID__ConnectResponse, L"ConnectResponse", S_OK},
    {kProgIdDisconnectRequest, &CLSID_DisconnectRequest, &IID__DisconnectRequest, L"DisConnectRequest", S_OK},
    {kProgIdDisconnectResponse, &CLSID_DisconnectResponse, &IID__DisconnectResponse, L"DisconnectResponse", S_OK},
    {kProgIdDataExchangeRequest, &CLSID_DataExchangeRequest, &IID__DataExchangeRequest, L"DataExchangeRequest",
     XMLOBJ_E_OBJECTNOTSET},
    {kProgIdDataExchangeResponse, &CLSID_DataExchangeResponse, &IID__DataExchangeResponse, L"DataExchangeResponse",
     S_OK},
    {kProgIdChannelParameters, &CLSID_ChannelParameters, &IID__ChannelParameters, L"ChannelParameters", S_OK},
    {kProgIdHartDeviceIdentification, &CLSID_HartDeviceIdentification, &IID__HartDeviceIdentification,
     L"HartDeviceIdentification", S_OK},
};

std::string Name(const wchar_t* text) { return std::string(text, text + std::wcslen(text)); }

class HartXmlLibrary : public HartXmlTest {
protected:
    // A fatal failure here makes GoogleTest skip the test body, but TearDown still runs.
    void SetUp() override { ASSERT_OK(CallEntryPoint("DllRegisterServer")); }
    void TearDown() override { EXPECT_OK(CallEntryPoint("DllUnregisterServer")); }

    // A new object of the row's class by its ProgID, through its default interface.
    CComPtr<IUnknown> Create(const ClassRow& row)
    {
        // Zeroed first, so that a failed lookup is compared as the null CLSID and not as an
        // indeterminate value.
        CLSID clsid{};
        EXPECT_OK(CLSIDFromProgID(row.progId, &clsid));
        EXPECT_EQ(clsid, *row.clsid);
        CComPtr<IUnknown> object;
        // The default interface pointer can be stored as IUnknown because every COM interface
        // starts with IUnknown's methods. On failure the object stays null, which callers check
        // before use.
        EXPECT_OK(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, *row.defaultInterface,
                                   reinterpret_cast<void**>(&object)));
        return object;
    }

    // As a member it is constructed before SetUp registers the library and destroyed after
    // TearDown unregisters it, so it spans both calls.
    TempRegistry registry;
};

TEST_F(HartXmlLibrary, EveryClassIsCreatedByProgIdWithItsInterfaces)
{
    for (const ClassRow& row : kClasses) {
        SCOPED_TRACE(Name(row.progId));
        CComPtr<IUnknown> object = Create(row);
        ASSERT_TRUE(object);
        for (const IID* iid : {&IID_IDispatch, &IID_IXmlObject, &IID_IXmlParser, &IID_IXmlBuilder}) {
            CComPtr<IUnknown> other;
            EXPECT_OK(object->QueryInterface(*iid, reinterpret_cast<void**>(&other)));
        }
        // The mapping is checked backwards too, from CLSID to ProgID. COM allocates the returned
        // string and the caller must free it with CoTaskMemFree.
        LPOLESTR progId = nullptr;
        ASSERT_OK(ProgIDFromCLSID(*row.clsid, &progId));
        EXPECT_STREQ(progId, row.progId);
        CoTaskMemFree(progId);
    }
}

TEST_F(HartXmlLibrary, RegistersEveryClassApartmentThreaded)
{
    // Stops the build when a row is added or dropped without changing the number here, so a class
    // cannot silently leave the loops.
    static_assert(std::size(kClasses) == 9);
    for (const ClassRow& row : kClasses) {
        SCOPED_TRACE(Name(row.progId));
        CRegKey key;
        const std::wstring server = L"CLSID\\" + GuidToString(*row.clsid) + L"\\InprocServer32";
        ASSERT_EQ(key.Open(HKEY_CLASSES_ROOT, server.c_str(), KEY_READ), ERROR_SUCCESS);
        wchar_t model[32] = {};
        // Passed in as the buffer's capacity in characters. "Apartment" needs 10 with its
        // terminator.
        ULONG chars = 32;
        EXPECT_EQ(key.QueryStringValue(L"ThreadingModel", model, &chars), ERROR_SUCCESS);
        EXPECT_STREQ(model, L"Apartment");
    }
}

TEST_F(HartXmlLibrary, TextThatIsNotXmlIsLoggedUnderTheClassSourceAndLeavesAnEmptyDocument)
{
    CComPtr<IXMLDOMSchemaCollection> schemas;
    ASSERT_OK(CreateXmlSchemaCollection(&schemas));
    for (const ClassRow& row : kClasses) {
        SCOPED_TRACE(Name(row.progId));
        CComPtr<IUnknown> object = Create(row);
        ASSERT_TRUE(object);
        // The logger is shared by all rows, so its errors pile up; only the growth by exactly one
        // belongs to this row.
        const std::size_t before = Errors().size();
        CComQIPtr<IXmlObject> xmlObject(object);
        ASSERT_OK(xmlObject->Init(logger, CComQIPtr<IDispatch>(schemas)));
        CComQIPtr<IXmlParser> parser(object);
        // The open element is not closed, so the text is not well-formed. Parse still returns
        // success, and the log entry is what tells of the failure.
        EXPECT_OK(parser->Parse(CComBSTR(L"<FDT><open></FDT>")));
        const auto errors = Errors();
        ASSERT_EQ(errors.size(), before + 1);
        EXPECT_EQ(errors.back().source, row.loadFailureSource);
        // rfind with position 0 can match only at the start, so a result of 0 means the text
        // begins with this prefix.
        EXPECT_EQ(errors.back().text.rfind(L"IXmlParser_Parse::", 0), 0u);
        // BuildText assigns its output even when Build fails, so the data exchange request also
        // has to replace this value with an empty text.
        std::wstring text = L"unchanged";
        EXPECT_HR(row.buildOfEmptyDocument, BuildText(object, &text));
        EXPECT_EQ(text, L"");
    }
}

// Init has to come before Parse and Build. Both report its absence through their result.
TEST_F(HartXmlLibrary, ParseAndBuildFailBeforeInit)
{
    for (const ClassRow& row : kClasses) {
        SCOPED_TRACE(Name(row.progId));
        CComPtr<IUnknown> object = Create(row);
        ASSERT_TRUE(object);
        CComQIPtr<IXmlParser> parser(object);
        EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, parser->Parse(CComBSTR(L"<FDT/>")));
        std::wstring text;
        EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, BuildText(object, &text));
    }
    EXPECT_TRUE(logger->LogEntries().empty());
}

TEST_F(HartXmlLibrary, OneReadTravelsAsRequestAndResponseDocuments)
{
    CComPtr<_DataExchangeRequest> request;
    ASSERT_OK(request.CoCreateInstance(kProgIdDataExchangeRequest));
    // The temporary smart pointer holds its reference until the end of the full expression, so it
    // outlives the call made through it.
    ASSERT_OK(CComQIPtr<IXmlObject>(request)->Init(logger, nullptr));
    ASSERT_OK(CComQIPtr<IXmlParser>(request)->Parse(CComBSTR(Template("DataExchangeRequest.xml"))));
    ASSERT_OK(request->put_CommandNumber(1));
    ASSERT_OK(request->put_CommunicationReference(CComBSTR(L"ref-1")));
    std::wstring sent;
    ASSERT_OK(BuildText(request, &sent));
    EXPECT_EQ(Checked(sent).Text(L"/x:FDT/x:DataExchangeRequest/@commandNumber"), L"1");

    CComPtr<_DataExchangeResponse> response;
    ASSERT_OK(response.CoCreateInstance(kProgIdDataExchangeResponse));
    ASSERT_OK(CComQIPtr<IXmlObject>(response)->Init(logger, nullptr));
    ASSERT_OK(CComQIPtr<IXmlParser>(response)->Parse(
        CComBSTR(L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
                 L"<DataExchangeResponse commandNumber='1' communicationReference='ref-1'>"
                 L"<fdt:CommunicationData byteArray='0C42C80000'/>"
                 L"<Status deviceStatus='0'><CommandResponse value='0'/></Status></DataExchangeResponse></FDT>")));
    // Starts at -1 because the expected code is 0; a getter that wrote nothing would otherwise
    // pass.
    short code = -1;
    EXPECT_OK(response->get_CommandResponse(&code));
    EXPECT_EQ(code, 0);
    SAFEARRAY* data = nullptr;
    EXPECT_OK(response->get_CommunicationData(&data));
    // The hex text is read in pairs: "0C42C80000" has ten digits and gives five bytes, the
    // trailing zeros included.
    EXPECT_EQ(Bytes(data), (std::vector<BYTE>{0x0C, 0x42, 0xC8, 0x00, 0x00}));
    SafeArrayDestroy(data);
}

}  // namespace
