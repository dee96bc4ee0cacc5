// The device DTM base's services that turn files and text into objects: the set-up of a new
// business object from its registry settings and data folder, documents of the FDT document
// library, files of the data folder, the frame's schemas and the item record types.
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DeviceDtmTestSupport.h"
#include "testsupport/LogCapture.h"

#include "DtmLib/util/util.h"

#include "platform/gendtm/DataItemRecords.h"
#include "platform/text/Utf8.h"
#include "xmldocs/GenericDtmWrenR1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

using namespace DtmLib;
using namespace wren::test;

namespace {

// --- Set-up of a new business object --------------------------------------------------------

TEST_F(InstalledObject, InitializeReadsTheSettingsLoadsConfigurationAndRecordTypesThenSetsUpTheProtocolLayer)
{
    TestDeviceDtm& dtm = Dtm();
    EXPECT_EQ(dtm._AppDataFolder, installed.DataFolder());
    EXPECT_EQ(dtm.hooks, (std::vector<std::string>{"InitializeDataSource", "InitializeProtocolConfiguration",
                                                   "InitializeProtocolErrorDescription"}));
    // The configuration, through the business object as the configuration helper reads it.
    CComBSTR xml;
    EXPECT_OK(As<IGenericDtm>()->GetElementXml(CComBSTR(L"deviceInformationSection"), CComBSTR(kFixtureDtmName), &xml));
    EXPECT_NE(xml.str().find(L"transactionTimeOut=\"4321\""), std::wstring::npos);
    EXPECT_EQ(dtm.GetUnitItemName(L"level"), L"level_units");
    EXPECT_EQ(dtm.GetUnitItemName(L"no_such_item"), L"");
    // The four record types, as the GUI objects ask for them.
    CComQIPtr<ITypeInfoProvider> types(object.p);
    for (const ItemRecordType& type : kItemRecordTypes) {
        SCOPED_TRACE(wren::utf8::FromWide(type.name));
        CComPtr<IRecordInfo> record;
        ASSERT_OK(types->GetRecordInfo(CComBSTR(type.name), &record));
        // Starts as the zero GUID, so a GetGuid that failed could not leave a matching value
        // behind.
        GUID guid{};
        EXPECT_OK(record->GetGuid(&guid));
        EXPECT_EQ(guid, type.guid);
    }
    CComPtr<IRecordInfo> none;
    EXPECT_HR(E_FAIL, types->GetRecordInfo(CComBSTR(L"DataItemValues"), &none));
}

// --- Documents ------------------------------------------------------------------------------

constexpr wchar_t kDeviceTypes[] =
    L"<FDT xmlns=\"x-schema:DTMDeviceTypeSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
    L"<fdt:BusCategories><fdt:BusCategory busCategory=\"hart\"/></fdt:BusCategories></FDT>";

TEST_F(InstalledObject, ParseCreatesTheDocumentByProgIdAndParsesTheText)
{
    // Parse gives out a reference the caller owns. Attach below takes it over without another
    // AddRef, so it is released exactly once when owned goes out of scope.
    IXmlObject* document = nullptr;
    ASSERT_OK(As<IGenericDtm>()->Parse(CComBSTR(L"GenericDtmWrenR1.DeviceType"), CComBSTR(kDeviceTypes), &document));
    ASSERT_NE(document, nullptr);
    CComPtr<IXmlObject> owned;
    owned.Attach(document);
    CComPtr<_DeviceType> types;
    ASSERT_OK(owned.QueryInterface(&types));
    std::vector<std::wstring> categories;
    SAFEARRAY* array = nullptr;
    ASSERT_OK(types->get_BusCategory(&array));
    // The categories are copied into the vector in upper case, hart as HART, so the array can be
    // destroyed straight afterwards. Destroying it is the caller's duty, since get_BusCategory
    // hands it out.
    SafeArrayToUpperStringVector(array, categories);
    SafeArrayDestroy(array);
    EXPECT_EQ(categories, std::vector<std::wstring>{L"HART"});
}

TEST_F(InstalledObject, ParseFailures)
{
    // The document library logs to this logger of its own, so its reports are counted apart from
    // those of the business object. Loggers outlive the test: the appender has to be removed at
    // the end or later tests would go on writing into it.
    const auto documentLog = log4cxx::Logger::getLogger("DeviceType");
    auto libraryLog = std::make_shared<wren::test::CaptureAppender>();
    documentLog->addAppender(libraryLog);
    struct Row {
        const char* what;
        const wchar_t* progId;
        const wchar_t* xml;
        bool objectGiven;
        const char* logged;
    };
    const Row rows[] = {
        {"unregistered ProgID", L"GenericDtmWrenR1.NoSuchDocument", kDeviceTypes, false,
         "CDeviceDtmBase::Parse CLSIDFromProgID failed for GenericDtmWrenR1.NoSuchDocument, hr = "},
        {"text that is not XML", L"GenericDtmWrenR1.DeviceType", L"<FDT><unclosed></FDT>", true,
         "CDeviceDtmBase::Parse XmlParse method failed hr = "},
        {"no ProgID", nullptr, kDeviceTypes, false, "CDeviceDtmBase::Parse xmlContent or progID Null"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        libraryLog->Clear();
        wren::test::LogCapture capture(log4cxx::Level::getError());
        // A non-null start value shows that Parse itself sets the pointer to null when it creates
        // no object. The value is no document: if Parse left it alone, the Release below would be
        // called on it.
        IXmlObject* document = reinterpret_cast<IXmlObject*>(&capture);
        const HRESULT hr = Dtm().Parse(row.progId ? CComBSTR(row.progId) : CComBSTR(), CComBSTR(row.xml), &document);
        EXPECT_TRUE(FAILED(hr));
        EXPECT_EQ(document != nullptr, row.objectGiven);
        // Text that is not XML fails and still hands out the created document, so the caller has
        // to release it in spite of the failed HRESULT. The two other rows fail before an object
        // exists.
        if (document != nullptr) document->Release();
        EXPECT_TRUE(ContainsPrefix(capture.Messages(), row.logged));
        EXPECT_EQ(libraryLog->Events().size(), row.objectGiven ? 1u : 0u) << "the library reports what it cannot load";
    }
    documentLog->removeAppender(libraryLog);
}

// --- Files of the data folder ---------------------------------------------------------------

// A file of the data folder through the cached road: whether it was found, and its text.
std::pair<bool, std::wstring> CachedFile(TestDeviceDtm& dtm, const wchar_t* name)
{
    CComBSTR text;
    const bool found = dtm.GetFileContent(name, &text);
    return {found, text.str()};
}

std::wstring FileAsBstr(IGenericDtm* dtm, const wchar_t* name, VARIANT_BOOL useCache)
{
    CComBSTR text;
    EXPECT_OK(dtm->GetFileContentAsBSTR(CComBSTR(name), &text, useCache));
    // A missing file has to give an allocated empty BSTR here, not a null one; comparing the text
    // alone would not tell the two apart.
    EXPECT_NE(text.m_str, nullptr);
    return text.str();
}

TEST_F(InstalledObject, MissingDataFileWasCachedAsFoundForever)
{
    using Read = std::pair<bool, std::wstring>;
    // A miss is not kept: the name is looked up again on each call, so a file that is installed
    // later is found without a new business object.
    EXPECT_EQ(CachedFile(Dtm(), L"Installed later.xml"), Read(false, L""));
    EXPECT_EQ(CachedFile(Dtm(), L"Installed later.xml"), Read(false, L"")) << "still missing, not found";
    std::ofstream(installed.DataPath("Installed later.xml")) << "<late/>";
    EXPECT_EQ(CachedFile(Dtm(), L"Installed later.xml"), Read(true, L"<late/>")) << "tried again";
}

TEST_F(InstalledObject, DataFilesAreReadOnceUnlessTheCallerAsksAfresh)
{
    const auto file = installed.DataPath("Changing.xml");
    std::ofstream(file) << "first";
    CComQIPtr<IGenericDtm> generic = As<IGenericDtm>();
    EXPECT_EQ(FileAsBstr(generic, L"Changing.xml", VARIANT_TRUE), L"first");
    std::ofstream(file) << "second";
    EXPECT_EQ(FileAsBstr(generic, L"Changing.xml", VARIANT_TRUE), L"first") << "from the cache";
    EXPECT_EQ(FileAsBstr(generic, L"Changing.xml", VARIANT_FALSE), L"second") << "read afresh";
    // The read without cache finds no file, and the cached read after the file was written finds
    // its text; an empty entry stored by the first would have hidden it.
    EXPECT_EQ(FileAsBstr(generic, L"Missing.xml", 0), L"");
    std::ofstream(installed.DataPath("Missing.xml")) << "here";
    EXPECT_EQ(CachedFile(Dtm(), L"Missing.xml"), std::make_pair(true, std::wstring(L"here")))
        << "a fresh read did not fill the cache";
}

TEST_F(InstalledObject, DataFilesReadFromSeveralThreadsAtOnceGiveEachItsOwnText)
{
    // The HART worker reads its templates through the business object while the business object's
    // thread reads other files: the cache is filled from both at once.
    constexpr int kFiles = 24;
    for (int file = 0; file < kFiles; ++file) {
        std::ofstream(installed.DataPath("Shared" + std::to_string(file) + ".xml")) << "<file" << file << "/>";
    }
    // The threads call through the same plain pointer, without marshalling, so each call runs on
    // the thread that makes it and several readers can be in the cache at the same time.
    CComQIPtr<IGenericDtm> generic = As<IGenericDtm>();
    std::atomic<int> wrong{0};
    // Reads all 24 files three times, starting at first and wrapping round: a start of 21 gives
    // 21, 22, 23, 0, 1 and so on. The four readers start at 0, 7, 14 and 21, so they begin by
    // filling the cache with different files.
    auto readAll = [&](int first) {
        for (int round = 0; round < 3; ++round) {
            for (int step = 0; step < kFiles; ++step) {
                const int file = (first + step) % kFiles;
                const std::wstring name = L"Shared" + std::to_wstring(file) + L".xml";
                CComBSTR text;
                if (FAILED(generic->GetFileContentAsBSTR(CComBSTR(name.c_str()), &text, VARIANT_TRUE)) ||
                    text.str() != L"<file" + std::to_wstring(file) + L"/>") {
                    ++wrong;
                }
            }
        }
    };
    std::vector<std::thread> readers;
    for (int reader = 1; reader < 4; ++reader) readers.emplace_back(readAll, reader * 7);
    readAll(0);
    // The lambda holds references to locals of this test, so the threads must have ended before
    // the count is judged and the locals go.
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(wrong.load(), 0);
}

// --- The frame's schemas --------------------------------------------------------------------

TEST_F(InstalledObject, SchemaFolderIsWalkedOnceWithEveryFileNamedByItsBareName)
{
    TestDeviceDtm& dtm = Dtm();
    // The cache object is created before the walk in both halves of the test, since the walk puts
    // the schemas into it.
    ASSERT_OK(dtm.CreateSchemaCache());
    EXPECT_EQ(dtm.InitializeSchemaCache(WREN_BO_TESTSCHEMAS_W), 1);
    // "readme.txt" is no schema: the collection refuses it, the walk logs that and goes on.
    EXPECT_EQ(dtm._SchemaNamespaces,
              (std::vector<std::wstring>{L"x-schema:DTMInformationSchema.xml", L"x-schema:FDTDataTypesSchema.xml"}));
    long length = 0;
    EXPECT_OK(dtm.SchemaCache()->get_length(&length));
    EXPECT_EQ(length, 2);
    // After one walk the method answers 1 without minding the folder it is given, so a second
    // folder is not taken in. The new object below, which has not walked yet, reports the same
    // path as a failure.
    EXPECT_EQ(dtm.InitializeSchemaCache(L"/no/such/folder"), 1) << "walked before";

    TestDeviceDtm fresh;
    ASSERT_OK(fresh.CreateSchemaCache());
    wren::test::LogCapture capture(log4cxx::Level::getError());
    EXPECT_EQ(fresh.InitializeSchemaCache(L"/no/such/folder"), 0);
    EXPECT_TRUE(
        ContainsPrefix(capture.Messages(), "CDeviceDtmBase::InitializeSchemaCache Invalid file handle. Error is, "));
}

}  // namespace
