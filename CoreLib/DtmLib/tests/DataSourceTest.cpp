/*
 * Tests what DataSource and IReadWrite do around the reads and writes that their subclasses
 * implement. Two fakes stand in for those subclasses: a test sets the statuses and results they
 * answer with, calls a base method such as Process, ReadItem or WriteItem, then checks what
 * reached the override and what came back to the caller. Further tests cover the creation of
 * commands from registered classes, the converter look-ups, the reference held on the business
 * object and the communication reference shared between threads.
 */
#include "DtmLib/data/DataSource.h"

#include "ConfigTestSupport.h"
#include "DataSourceTestSupport.h"
#include "testsupport/LogCapture.h"

#include "DtmLib/config/CommandDefinition.h"
#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/config/Section.h"
#include "DtmLib/data/IReadWrite.h"

#include "platform/gendtm/GenericDtm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace DtmLib;
using ::testing::ElementsAre;
using wren::test::LogCapture;

namespace DtmLib {

// A command class the tests register with their data source.
class DataSourceTestCommand : public DtmCommand {
    // Gives the class the run-time information through which CreateCommand can build it from a
    // CRuntimeClass. This needs a constructor without arguments.
    DECLARE_DYNCREATE(DataSourceTestCommand)
};
IMPLEMENT_DYNCREATE(DataSourceTestCommand, DtmCommand)

}  // namespace DtmLib

namespace {

// Not zero, but with bit 31 clear. ReadItem therefore accepts it as a read, while WriteItem, which
// wants plain success, does not.
constexpr StatusCode kWarning{0x04000006u};

// Both calls return the count they leave behind, so the pair reports it without changing it: an
// object with 1 reference goes to 2 and back, and 1 is returned.
ULONG References(IUnknown* object)
{
    object->AddRef();
    return object->Release();
}

// A data source whose reads and writes answer what the test sets, recording the calls.
class TestDataSource : public DataSource {
public:
    using DataSource::Read;
    using DataSource::Write;

    void Initialize() override {}
    StatusCode Read(DtmReadRequest* request) override
    {
        calls.push_back("Read(request)");
        // The results are handed over whatever readStatus says, so a test can pair a failing
        // status with a filled collection and see which of the two the caller obeys.
        request->results = readResults;
        return readStatus;
    }
    StatusCode Read(ItemCollection& items, ItemValueResultCollection& results) override
    {
        calls.push_back("Read");
        // Kept as a copy, so that a test can look at the items after the call has returned.
        readItems = items;
        results = readResults;
        return readStatus;
    }
    StatusCode Write(DtmWriteRequest* request) override
    {
        calls.push_back("Write(request)");
        request->results = writeResults;
        return writeStatus;
    }
    StatusCode Write(ItemValueCollection& values, ItemResultCollection& results) override
    {
        calls.push_back("Write");
        writtenValues = values;
        results = writeResults;
        return writeStatus;
    }

    // Fills the base class's table directly. The name is the one a command definition gives as its
    // type, and CreateCommand looks it up there.
    void RegisterCommandClass(const std::wstring& name, CRuntimeClass* runtimeClass)
    {
        _CommandClasses[name] = runtimeClass;
    }
    // The tables hold plain pointers, and the test relies on the source neither using nor deleting
    // them.
    void AddConverters(const std::wstring& typeName, DeviceToHostConverter* in, HostToDeviceConverter* out)
    {
        _DeviceToHostConverters[typeName] = in;
        _HostToDeviceConverters[typeName] = out;
    }

    std::vector<std::string> calls;
    StatusCode readStatus = kStatusSuccess;
    StatusCode writeStatus = kStatusSuccess;
    ItemValueResultCollection readResults;
    ItemResultCollection writeResults;
    ItemCollection readItems;
    ItemValueCollection writtenValues;
};

// An IReadWrite implementer answering from settings.
class TestReadWrite : public IReadWrite {
public:
    using IReadWrite::ReadDataFromCache;
    using IReadWrite::WriteDataToCache;

    StatusCode ReadItems(ItemCollection& items, ItemValueResultCollection& results) override
    {
        asked = items;
        results = answer;
        return status;
    }
    // Notes that the cache was asked, then answers as ReadItems does, so a test can tell the two
    // paths apart by the flag alone.
    StatusCode ReadDataFromCache(ItemCollection& items, ItemValueResultCollection& results) override
    {
        fromCache = true;
        return ReadItems(items, results);
    }
    long WriteDataToCache(ItemValueCollection values) override
    {
        written = values;
        // A value other than zero, so the test can see that the overload for one value passes this
        // return value on.
        return 5;
    }

    ItemValueResultCollection answer;
    StatusCode status = kStatusSuccess;
    ItemCollection asked;
    ItemValueCollection written;
    bool fromCache = false;
};

ItemValueResult Result(const wchar_t* name, int value, StatusCode status, std::int16_t deviceStatus = 0)
{
    return ItemValueResult(name, CComVariant(value), status, deviceStatus);
}

}  // namespace

TEST(DataSource, NewSourceHasItsDefaults)
{
    TestDataSource source;
    EXPECT_EQ(source.GetDelayedResponseWaitTime(), 1000);
    EXPECT_EQ(source.GetDelayedResponseTries(), 50);
    EXPECT_EQ(source.GetGenericDtm(), nullptr);
    EXPECT_EQ(source.GetFrameEvents(), nullptr);
    EXPECT_EQ(source.GetConfigurationHelper(), nullptr);
    EXPECT_EQ(source.GetTransactionManager(), nullptr);
    EXPECT_EQ(source.GetCommunicationReference(), L"");
    // The base class gives 0 for zero and for a negative code alike.
    EXPECT_EQ(source.LookupStatusCode(0), 0);
    EXPECT_EQ(source.LookupStatusCode(-5), 0);
}

// Type 0 goes to the read override and kWriteRequest to the write override; types 2 and -1 are
// refused before either is called. The read and write statuses differ, so an answer taken from the
// wrong override would show.
TEST(DataSource, ProcessDispatchesByRequestType)
{
    struct Case {
        const char* what;
        std::function<std::unique_ptr<Request>()> make;
        std::vector<std::string> calls;
        StatusCode expected;
    };
    const Case cases[] = {
        {"read", [] { return std::make_unique<DtmReadRequest>(); }, {"Read(request)"}, kWarning},
        {"write",
         [] {
             auto request = std::make_unique<DtmWriteRequest>();
             request->SetRequestType(kWriteRequest);
             return request;
         },
         {"Write(request)"},
         StatusCode(0x00000007u)},
        {"type 2",
         [] {
             auto request = std::make_unique<DtmReadRequest>();
             request->SetRequestType(2);
             return request;
         },
         {},
         kStatusBadRequest},
        {"negative type",
         [] {
             auto request = std::make_unique<DtmWriteRequest>();
             request->SetRequestType(-1);
             return request;
         },
         {},
         kStatusBadRequest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDataSource source;
        source.readStatus = kWarning;
        source.writeStatus = StatusCode(0x00000007u);
        std::unique_ptr<Request> request = c.make();
        EXPECT_EQ(source.Process(request.get()), c.expected);
        EXPECT_EQ(source.calls, c.calls);
    }
}

// The refusal comes before the request is touched, and it is logged because the caller otherwise
// gets only a status.
TEST(DataSource, ProcessRefusesANullRequest)
{
    TestDataSource source;
    LogCapture log;
    EXPECT_EQ(source.Process(nullptr), kStatusBadRequest);
    EXPECT_THAT(log.Errors(), ElementsAre("DataSource::Process request null "));
    EXPECT_TRUE(source.calls.empty());
}

TEST(DataSource, ProcessRefusesARequestWhoseTypeDoesNotMatchItsClass)
{
    // A write request marked as a read would otherwise be processed as a read request.
    TestDataSource source;
    DtmWriteRequest write;  // type left at 0
    DtmReadRequest read;
    read.SetRequestType(kWriteRequest);
    LogCapture log;
    // The type says how the request would be handled and the class says what it is, so both must
    // agree. Each refusal logs one error, which makes two, and neither override runs.
    EXPECT_EQ(source.Process(&write), kStatusBadRequest);
    EXPECT_EQ(source.Process(&read), kStatusBadRequest);
    EXPECT_TRUE(source.calls.empty());
    EXPECT_EQ(log.Errors().size(), 2u);
}

// Only bit 31 marks a failed read: kWarning, 0x04000006, has it clear, so its result is copied,
// while kStatusFailure leaves the caller's result alone. ReadItem returns the status of the read
// unchanged, so with an empty collection it reports success although nothing was copied.
TEST(DataSource, ReadItemCopiesTheFirstResultUnlessBit31IsSet)
{
    struct Case {
        const char* what;
        StatusCode status;
        bool withResult;
        bool copied;
    };
    const Case cases[] = {
        {"success", kStatusSuccess, true, true},
        {"warning counts as read", kWarning, true, true},
        {"failure", kStatusFailure, true, false},
        {"no result", kStatusSuccess, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDataSource source;
        source.readStatus = c.status;
        if (c.withResult) {
            source.readResults.Add(Result(L"units", 32, kStatusSuccess, 0x40));
            // A second result shows that the first one is taken, not the last.
            source.readResults.Add(Result(L"second", 1, kStatusSuccess));
        }
        // These values differ from all those in the answer, so a copy of only some of the fields
        // would be noticed.
        ItemValueResult result(L"before", CComVariant(-1), StatusCode(0x80000099u));
        EXPECT_EQ(source.ReadItem(Item(L"units"), result), c.status);
        ASSERT_EQ(source.readItems.size(), 1u);
        EXPECT_EQ(source.readItems.GetList()[0].GetName(), L"units");
        if (c.copied) {
            EXPECT_EQ(result.GetName(), L"units");
            EXPECT_EQ(result.GetIntValue(), 32);
            EXPECT_EQ(result.GetStatus(), kStatusSuccess);
            EXPECT_EQ(result.deviceStatus, 0x40);
        } else {
            EXPECT_EQ(result.GetName(), L"before");
            EXPECT_EQ(result.GetIntValue(), -1);
            EXPECT_EQ(result.GetStatus(), StatusCode(0x80000099u));
        }
    }
}

// The result is copied only when the status is plain success and there is one to copy. In the
// other cases just the status of the caller's result becomes kStatusFailure, even where the write
// itself returned another code: for 0x8000001B the caller gets that code back, but the result
// holds kStatusFailure.
TEST(DataSource, WriteItemMarksTheResultFailedUnlessTheWriteSucceeded)
{
    struct Case {
        const char* what;
        StatusCode status;
        bool withResult;
        StatusCode expectedResultStatus;
    };
    const Case cases[] = {
        {"success", kStatusSuccess, true, StatusCode(0x00000003u)},
        {"warning is no success", kWarning, true, kStatusFailure},
        {"failure", StatusCode(0x8000001Bu), true, kStatusFailure},
        {"no result", kStatusSuccess, false, kStatusFailure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDataSource source;
        source.writeStatus = c.status;
        if (c.withResult) {
            // Differs from writeStatus, so the test can tell that the result's status comes from
            // the collection and not from the return value.
            source.writeResults.Add(ItemResult(L"units", StatusCode(0x00000003u)));
        }
        ItemResult result(L"mine", kStatusSuccess, CComBSTR(L"note"));
        EXPECT_EQ(source.WriteItem(ItemValue(L"units", CComVariant(33)), result), c.status);
        ASSERT_EQ(source.writtenValues.size(), 1u);
        EXPECT_EQ(source.writtenValues.GetList()[0].GetIntValue(), 33);
        EXPECT_EQ(result.GetStatus(), c.expectedResultStatus);
        // On failure the caller's name and message survive. On success the whole result is
        // replaced, so the message set before the call is gone as well.
        if (c.expectedResultStatus == kStatusFailure) {
            EXPECT_EQ(result.GetName(), L"mine");
            EXPECT_EQ(std::wstring(result.GetMessageRef()), L"note");
        } else {
            EXPECT_EQ(result.GetName(), L"units");
            EXPECT_EQ(result.GetMessageRef(), nullptr);
        }
    }
}

// Unlike ReadItem of DataSource, this one does not look at the status before copying: the read
// fails, yet the value 32 and its own status 0x8000002D still reach the caller.
TEST(DataSource, InterfaceReadItemCopiesTheFirstResultEvenOnFailure)
{
    TestReadWrite readWrite;
    readWrite.status = kStatusFailure;
    readWrite.answer.Add(Result(L"units", 32, StatusCode(0x8000002Du), 0x10));
    ItemValueResult result;
    EXPECT_EQ(readWrite.ReadItem(L"units", result), kStatusFailure);
    ASSERT_EQ(readWrite.asked.size(), 1u);
    EXPECT_EQ(readWrite.asked.GetList()[0].GetName(), L"units");
    EXPECT_EQ(result.GetName(), L"units");
    EXPECT_EQ(result.GetIntValue(), 32);
    EXPECT_EQ(result.GetStatus(), StatusCode(0x8000002Du));
    EXPECT_EQ(result.deviceStatus, 0x10);

    // Without a result, the caller's result stays.
    readWrite.answer.Clear();
    ItemValueResult untouched(L"keep", CComVariant(1), kStatusSuccess);
    // The overload for one name wraps it in a collection and calls the override, which is what
    // sets fromCache. The failing status is returned even though there is no result to copy.
    EXPECT_EQ(readWrite.ReadDataFromCache(L"units", untouched), kStatusFailure);
    EXPECT_TRUE(readWrite.fromCache);
    EXPECT_EQ(untouched.GetName(), L"keep");
}

// The name and value travel as a collection of one, and the override's return value comes back
// unchanged.
TEST(DataSource, InterfaceWriteDataToCacheWrapsOneValue)
{
    TestReadWrite readWrite;
    EXPECT_EQ(readWrite.WriteDataToCache(L"tag", CComVariant(L"WREN")), 5);
    ASSERT_EQ(readWrite.written.size(), 1u);
    EXPECT_EQ(readWrite.written.GetList()[0].GetName(), L"tag");
    EXPECT_EQ(readWrite.written.GetList()[0].GetStringValue(), L"WREN");
}

TEST(DataSource, CreateCommandMakesTheRegisteredClassAndPreparesIt)
{
    wren::test::ElementParser parser;
    // The command hands back this same pointer later, so the definition has to outlive it. Being
    // declared first, it is destroyed last.
    auto definition = parser.Parse<CommandDefinition>(L"<command name=\"cmd48\" type=\"TestCommand\"/>");
    CComPtr<wren::test::FakeGenericDtm> dtm = wren::test::FakeGenericDtm::Create();
    DtmConfigurationHelper helper;

    TestDataSource source;
    source.SetGenericDtm(dtm);
    source.SetConfigurationHelper(&helper);
    source.RegisterCommandClass(L"TestCommand", RUNTIME_CLASS(DataSourceTestCommand));
    EXPECT_EQ(source.GetCommandClass(L"TestCommand"), RUNTIME_CLASS(DataSourceTestCommand));

    // The caller owns the new command. Its class comes from the definition's type and its name
    // from the definition's name, while the business object and the helper are those set on the
    // source, so both must be set before this call.
    std::unique_ptr<DtmCommand> command(source.CreateCommand(definition.get()));
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->IsKindOf(RUNTIME_CLASS(DataSourceTestCommand)));
    EXPECT_EQ(command->GetName(), L"cmd48");
    EXPECT_EQ(command->GetDefinition(), definition.get());
    EXPECT_EQ(command->GetGenericDtm(), static_cast<IGenericDtm*>(dtm.p));
    EXPECT_EQ(command->GetConfigurationHelper(), &helper);
}

TEST(DataSource, CreateCommandGivesNullForWhatItCannotMake)
{
    wren::test::ElementParser parser;
    struct Case {
        const char* what;
        const wchar_t* type;
    };
    const Case cases[] = {
        {"unregistered", L"NoSuchCommand"},
        {"abstract", L"Abstract"},
        {"no command", L"Section"},
        {"empty type", L""},
    };
    TestDataSource source;
    // Being registered is not enough. The first class cannot be instantiated, and the second is no
    // command, so it has to be refused by its kind and must not be returned as a DtmCommand.
    source.RegisterCommandClass(L"Abstract", RUNTIME_CLASS(DtmCommand));
    source.RegisterCommandClass(L"Section", RUNTIME_CLASS(Section));
    EXPECT_EQ(source.CreateCommand(nullptr), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto definition =
            parser.Parse<CommandDefinition>(std::wstring(L"<command name=\"c\" type=\"") + c.type + L"\"/>");
        EXPECT_EQ(source.CreateCommand(definition.get()), nullptr);
    }
}

TEST(DataSource, LookUpsOfUnregisteredNamesGiveNull)
{
    TestDataSource source;
    EXPECT_EQ(source.GetCommandClass(L"ReadCommand"), nullptr);
    EXPECT_EQ(source.GetDeviceToHostConverter(L"Float"), nullptr);
    EXPECT_EQ(source.GetHostToDeviceConverter(L"Float"), nullptr);

    // The addresses are made up, which works because they are only stored and compared. They are
    // still in the tables when the source is destroyed, so its destructor must not delete them.
    auto* in = reinterpret_cast<DeviceToHostConverter*>(0x10);
    auto* out = reinterpret_cast<HostToDeviceConverter*>(0x20);
    source.AddConverters(L"Float", in, out);
    EXPECT_EQ(source.GetDeviceToHostConverter(L"Float"), in);
    EXPECT_EQ(source.GetHostToDeviceConverter(L"Float"), out);
    // Type names are matched by case, so this one finds nothing.
    EXPECT_EQ(source.GetDeviceToHostConverter(L"float"), nullptr);
}

TEST(DataSource, HoldsOneReferenceOfTheBusinessObject)
{
    CComPtr<wren::test::FakeGenericDtm> first = wren::test::FakeGenericDtm::Create();
    CComPtr<wren::test::FakeGenericDtm> second = wren::test::FakeGenericDtm::Create();
    IGenericDtm* firstDtm = first;
    // Counts are compared with this value and not with fixed numbers. It serves for the second
    // object too, as both are made the same way and held by one smart pointer.
    const ULONG before = References(firstDtm);
    {
        TestDataSource source;
        source.SetGenericDtm(first);
        EXPECT_EQ(References(firstDtm), before + 1);
        // Replacing the object must release the old one at once, or the first would stay
        // referenced for as long as the source lives.
        source.SetGenericDtm(second);
        EXPECT_EQ(References(firstDtm), before);
        EXPECT_EQ(source.GetGenericDtm(), static_cast<IGenericDtm*>(second.p));
    }
    // The source has gone out of scope here, so its destructor must have given back the reference
    // to the second object.
    EXPECT_EQ(References(static_cast<IGenericDtm*>(second)), before);
}

TEST(DataSource, CommunicationReferenceIsSharedBetweenThreads)
{
    TestDataSource source;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done) {
            const std::wstring reference = source.GetCommunicationReference();
            // The reader may see the empty start value or a full text of 40 characters, but no
            // length in between. This holds only if setting and copying the text exclude each
            // other.
            EXPECT_TRUE(reference.empty() || reference.size() == 40u);
        }
    });
    for (int i = 0; i < 200; ++i) {
        source.SetCommunicationReference(std::wstring(40, static_cast<wchar_t>(L'a' + i % 26)));
    }
    // Ends the reader's loop; joining without it would wait forever.
    done = true;
    reader.join();
    EXPECT_EQ(source.GetCommunicationReference().size(), 40u);
}
