// The business object as a frame drives it against a misbehaving simulated device: nothing reaches
// a device that is not identified, one transfer runs at a time and keeps its data-set lock, a
// cancelled download stops, an upload from a device that cannot be reached ends soon, damaged or
// released instances are neither loaded nor saved as if all were well, and every session leaves
// no thread of the DTM behind.

#include "frame/FrameCommands.h"
#include "frame/FrameText.h"
#include "frame/Session.h"

#include "FrameTestSupport.h"

#include "testsupport/LogCapture.h"

#include "platform/automation/ComBstr.h"
#include "platform/fdt/FdtDtm.h"
#include "platform/persist/MemoryStream.h"
#include "platform/persist/Persist.h"
#include "platform/text/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using wren::frame::DeviceFault;
using wren::frame::Session;
using wren::frame::SessionOptions;

// The count given to a fault that must not wear out; such a fault lasts until ClearFaults, whereas
// a plain number such as 6 is used up.
constexpr int kEveryTime = DevSim::WrenSimulator::kEveryTime;
// The life-cycle state an instance must report once PrepareToRelease has completed, and must still
// report after a refused Save and Load.
constexpr long kZombieState = 11;

// Strips trailing spaces only, so a value padded to a fixed width compares equal to a plain
// literal: "CHANGED  " gives "CHANGED", and a text of nothing but spaces gives an empty one.
std::wstring Trimmed(std::wstring text)
{
    while (!text.empty() && text.back() == L' ') text.pop_back();
    return text;
}

std::vector<BYTE> FileBytes(const std::string& path)
{
    // Binary mode and stream-buffer iterators keep every byte, white space included. A file that
    // cannot be opened gives an empty vector, not an error, so callers notice it only by what they
    // do with the bytes.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Gives every test a thread balance: SetUp takes the count before a session exists, and TearDown
// waits until the count is back at or below it. Sessions must therefore be locals of the test
// body, destroyed before TearDown runs.
class BusinessObjectFaultTest : public wren::test::RegisteredFrameTest {
protected:
    void SetUp() override
    {
        // The base class goes first, so that threads it leaves running belong to the baseline and
        // are not taken for leaked ones.
        RegisteredFrameTest::SetUp();
        threadsBefore = ThreadsBeforeSession();
    }

    // The threads running now, the sanitizer's own among them: ThreadSanitizer starts its
    // background thread with the first thread a process creates and keeps it, so one is started
    // (and gone again) before the count.
    static std::size_t ThreadsBeforeSession()
    {
        pid_t tid = 0;
        // The thread writes its id through the reference; the join makes it safe to read
        // afterwards.
        std::thread([&tid] { tid = gettid(); }).join();
        // A joined thread leaves /proc/self/task a moment after the join returns.
        const std::string task = "/proc/self/task/" + std::to_string(tid);
        // Counted too early, the finished helper thread would raise the baseline by one and hide
        // one leaked thread. The limit keeps a lingering entry from hanging the test.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (access(task.c_str(), F_OK) == 0 && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return wren::frame::ProcessThreadCount();
    }

    // Every thread the session's DTM started has ended once it is released.
    void TearDown() override
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Messages are dispatched while waiting because this thread is an apartment: a thread that
        // needs a call served here before it can end would otherwise never finish.
        while (wren::frame::ProcessThreadCount() > threadsBefore && std::chrono::steady_clock::now() < end) {
            MSG message{};
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
            // With no handles to wait for, this returns on new input or after 20 ms, so the thread
            // count is looked at again even when no message arrives.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
        // At most, not equal: a thread counted in the baseline may have ended by itself during the
        // test.
        EXPECT_LE(wren::frame::ProcessThreadCount(), threadsBefore) << "threads of the DTM left running";
    }

    // Returns a session that is started but not connected. The check is an EXPECT because ASSERT
    // macros need a function returning void; after a failed start the test goes on with the
    // session it gets.
    std::unique_ptr<Session> Started(SessionOptions options = {})
    {
        auto session =
            std::make_unique<Session>(std::move(options), wren::frame::FrameConsole{sink.get(), sink.get(), true});
        EXPECT_TRUE(session->Start()) << Output();
        return session;
    }

    // Adds the connection to Started, so the device has already been identified when a test
    // injects its faults afterwards.
    std::unique_ptr<Session> Connected(SessionOptions options = {})
    {
        std::unique_ptr<Session> session = Started(std::move(options));
        EXPECT_TRUE(session->Connect()) << Output();
        return session;
    }

    // Asks the simulator itself, not the DTM, so it shows what really reached the device. The item
    // must exist there, since the result is dereferenced unchecked.
    std::wstring DeviceText(Session& session, const wchar_t* item)
    {
        return Trimmed(DevSim::AsText(*session.Device().Get(item)));
    }

    // Reads the data set, not the device. A failed or empty read gives "(unread)", which cannot be
    // mistaken for one of the marker texts the tests use.
    std::wstring OfflineText(Session& session, const wchar_t* item)
    {
        const auto readings = session.ReadOffline({item});
        return readings && !readings->empty() ? Trimmed(readings->front().value) : L"(unread)";
    }

    // Looks for the text as a part of any message the frame has collected so far; the list is not
    // cleared, so a message from an earlier step counts too.
    bool Reported(Session& session, const wchar_t* text)
    {
        for (const std::wstring& message : session.Frame().errorMessages) {
            if (message.find(text) != std::wstring::npos) return true;
        }
        return false;
    }

    // True only when the transfer ended within 120 seconds and the frame recorded it as
    // successful; a time-out and a failed transfer both give false. The map is held by reference,
    // so an entry added while pumping is seen, and at() runs only once the entry exists, as it
    // would throw otherwise.
    bool Finished(Session& session, const std::wstring& invokeId, bool upload)
    {
        const auto& finished = upload ? session.Frame().uploadsFinished : session.Frame().downloadsFinished;
        return session.PumpUntil([&] { return finished.count(invokeId) != 0; }, std::chrono::seconds(120)) &&
               finished.at(invokeId);
    }

    std::size_t threadsBefore = 0;
};

// --- A device that is not identified -------------------------------------------------------------

struct UnidentifiedCase {
    const char* name;
    bool wrongDevice;
    // Left empty for another maker's device: there the identity is answered, and it is the answer
    // that must be rejected.
    std::vector<DeviceFault> faults;
};

TEST_F(BusinessObjectFaultTest, NothingReachesADeviceThatIsNotIdentified)
{
    const UnidentifiedCase cases[] = {
        {"another maker's device", true, {}},
        {"identity read timed out", false, {{DeviceFault::Kind::TimeOut, kEveryTime}}},
        {"identity read busy", false, {{DeviceFault::Kind::Busy, kEveryTime}}},
    };
    for (const UnidentifiedCase& row : cases) {
        SCOPED_TRACE(row.name);
        SessionOptions options;
        options.wrongDevice = row.wrongDevice;
        options.faults = row.faults;
        // The marker works both ways: found in the data set it would show that an upload got
        // through, and gone from the device it would show that a write or download did.
        options.deviceValues = {{L"descriptor", L"FOREIGN"}};
        std::unique_ptr<Session> session = Started(options);
        EXPECT_FALSE(session->Connect());
        const std::wstring offline = OfflineText(*session, L"descriptor");
        // Were the data set to hold the marker already, the comparison after the upload would
        // prove nothing.
        ASSERT_NE(offline, L"FOREIGN");

        EXPECT_EQ(session->Upload(), Session::Transfer::Failed) << Output();
        EXPECT_EQ(OfflineText(*session, L"descriptor"), offline) << "the upload filled the data set";
        EXPECT_EQ(session->Download(), Session::Transfer::Failed) << Output();
        EXPECT_FALSE(session->Write({{L"descriptor", L"WRITTEN"}}));
        EXPECT_EQ(DeviceText(*session, L"descriptor"), L"FOREIGN") << "the device was written";
        const auto readings = session->Read({L"descriptor"});
        // Either the whole read is refused or its one value carries an error; the order of the
        // test keeps front() from being reached without readings.
        EXPECT_TRUE(!readings || !readings->front().ok()) << "read from a device that is not identified";
        EXPECT_FALSE(session->Frame().dataSetLocked);

        session->Device().ClearFaults();
        EXPECT_TRUE(session->Release()) << Output();
    }
}

TEST_F(BusinessObjectFaultTest, IdentityReadThatFailsOnceIsMadeAgainBeforeAnUpload)
{
    SessionOptions options;
    options.faults = {{DeviceFault::Kind::TimeOut, 6}};  // the first identity read and its resends
    std::unique_ptr<Session> session = Started(options);
    EXPECT_FALSE(session->Connect());
    // The frame must have been told explicitly that it is offline: with no notification at all,
    // value_or(true) makes this check fail.
    EXPECT_FALSE(session->Frame().online.value_or(true)) << "online with a device that is not identified";
    // The failed connect has used up the six time-outs, so this write is refused because the
    // device is not identified, not because of a fault still pending.
    EXPECT_FALSE(session->Write({{L"descriptor", L"WRITTEN"}}));
    EXPECT_NE(DeviceText(*session, L"descriptor"), L"WRITTEN");
    // The upload connects again, and this time the device answers who it is.
    EXPECT_EQ(session->Upload(), Session::Transfer::Done) << Output();
    EXPECT_TRUE(session->Write({{L"descriptor", L"WRITTEN"}})) << Output();
    EXPECT_EQ(DeviceText(*session, L"descriptor"), L"WRITTEN");
    EXPECT_TRUE(session->Release()) << Output();
}

// --- One transfer at a time ------------------------------------------------------------------------

TEST_F(BusinessObjectFaultTest, SecondTransferIsRefusedWhileAnUploadRunsAndItsLockStays)
{
    std::unique_ptr<Session> session = Connected();
    // True starts an upload, false a download. The call returns the invoke id while the transfer
    // still runs, or nothing when the transfer is refused.
    const std::optional<std::wstring> upload = session->StartTransfer(true);
    ASSERT_TRUE(upload) << Output();
    EXPECT_TRUE(session->Frame().dataSetLocked);

    EXPECT_FALSE(session->StartTransfer(false)) << "a download beside the upload";
    EXPECT_FALSE(session->StartTransfer(true)) << "a second upload";
    EXPECT_TRUE(Reported(*session, L"already running"));
    // Preset to the opposite of what is expected, so that the check holds only if the call really
    // stores its refusal, which comes with S_OK.
    VARIANT_BOOL released = VARIANT_TRUE;
    ASSERT_EQ(session->Dtm()->PrepareToReleaseCommunication(&released), S_OK);
    EXPECT_EQ(released, VARIANT_FALSE) << "the channel released under a running upload";
    // A write beside the upload leaves the upload's lock where it is.
    EXPECT_TRUE(session->Write({{L"descriptor", L"BESIDE"}})) << Output();
    // The upload may have ended while the write was being served, and then the lock is rightly
    // gone; it is checked only while no end has been reported.
    if (session->Frame().uploadsFinished.count(*upload) == 0) {
        EXPECT_TRUE(session->Frame().dataSetLocked);
    }

    EXPECT_TRUE(Finished(*session, *upload, true)) << Output();
    EXPECT_FALSE(session->Frame().dataSetLocked) << "the upload kept the data set locked";
    // The upload's own cancel event went with it.
    EXPECT_FALSE(session->CancelTransfer(*upload));
    // Shows that the refused transfers and the finished upload leave nothing behind that blocks
    // the next transfer.
    EXPECT_EQ(session->Download(), Session::Transfer::Done) << Output();
    EXPECT_TRUE(session->Release()) << Output();
}

TEST_F(BusinessObjectFaultTest, CancelOfADownloadIsAcknowledgedOnlyWhenItStopsTheDownload)
{
    std::unique_ptr<Session> session = Connected();
    ASSERT_EQ(session->Upload(), Session::Transfer::Done) << Output();
    // The cancel comes while the download reads the data set or once it writes: either it is
    // acknowledged and nothing is written, or it is refused and the download completes.
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        // Set anew for each attempt, since a download that completed in the previous one has
        // overwritten it. The data set keeps the uploaded value, so "CHANGED" survives on the
        // device only if nothing was written.
        session->Device().Set(L"descriptor", std::wstring(L"CHANGED"));
        const std::optional<std::wstring> download = session->StartTransfer(false);
        ASSERT_TRUE(download) << Output();
        const bool cancelled = session->CancelTransfer(*download);
        const bool succeeded = Finished(*session, *download, false);
        // Exactly one may be true. Both true would mean a cancel acknowledged for a download that
        // still completed; both false, a cancel refused for a download that failed anyway.
        EXPECT_NE(cancelled, succeeded) << "the download's outcome contradicts the answer to the cancel";
        EXPECT_EQ(DeviceText(*session, L"descriptor") == L"CHANGED", cancelled);
    }
    EXPECT_TRUE(session->Release()) << Output();
}

TEST_F(BusinessObjectFaultTest, UploadCancelledForAReleaseLetsTheDtmGo)
{
    std::unique_ptr<Session> session = Connected();
    const std::optional<std::wstring> upload = session->StartTransfer(true);
    ASSERT_TRUE(upload) << Output();
    EXPECT_TRUE(session->CancelTransfer(*upload));
    // Follows the cancel at once, without waiting for the upload's end to be reported, so the
    // release has to cope with a transfer that may still be winding down.
    EXPECT_TRUE(session->Release()) << Output();
    EXPECT_FALSE(session->Frame().dataSetLocked);
}

// --- A device that cannot be reached ---------------------------------------------------------------

TEST_F(BusinessObjectFaultTest, UploadFromAnUnreachableDeviceEndsWithinAMinute)
{
    const struct {
        const char* name;
        DevSim::Fault fault;
    } cases[] = {
        {"timing out", DevSim::Fault::TimeOut()},
        {"always busy", DevSim::Fault::Busy()},
        {"silent", DevSim::Fault::NoAnswer()},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        SessionOptions options;
        options.channelTimeOutMilliseconds = 500;
        std::unique_ptr<Session> session = Connected(options);
        // Injected after the connect, so the device is identified and the upload fails on its own
        // requests, not on the identity check.
        session->Device().Inject(row.fault, kEveryTime);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(session->Upload(), Session::Transfer::Failed);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
        session->Device().ClearFaults();
        EXPECT_TRUE(session->Release()) << Output();
    }
}

// --- Online diagnosis ------------------------------------------------------------------------------

// The value of an attribute of a document's text; none when the document has no such attribute.
std::optional<std::wstring> AttributeIn(const std::wstring& document, const std::wstring& attribute)
{
    // A plain text search, not an XML parse: the first match wins, and asking for statusFlag also
    // finds fdt:statusFlag.
    const std::wstring opening = attribute + L"=\"";
    const std::size_t start = document.find(opening);
    if (start == std::wstring::npos) return std::nullopt;
    const std::size_t end = document.find(L'"', start + opening.size());
    if (end == std::wstring::npos) return std::nullopt;
    // For name="descriptor" found at position 10, the opening is 6 characters long and the closing
    // quote stands at 26, so 26 - 10 - 6 = 10 characters are taken from position 16.
    return document.substr(start + opening.size(), end - start - opening.size());
}

TEST_F(BusinessObjectFaultTest, DeviceStatusIsOkOnlyWhenTheDeviceAnswered)
{
    const struct {
        const char* name;
        bool silent;
        const wchar_t* flag;
        const wchar_t* deviceInitiated;
    } cases[] = {
        {"healthy device", false, L"ok", L"1"},
        {"silent device", true, L"error", L"0"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        SessionOptions options;
        options.channelTimeOutMilliseconds = 500;
        std::unique_ptr<Session> session = Connected(options);
        if (row.silent) session->Device().Inject(DevSim::Fault::NoAnswer(), kEveryTime);
        CComQIPtr<IDtmOnlineDiagnosis> diagnosis(session->Dtm());
        ASSERT_TRUE(diagnosis);
        CComBSTR document;
        // The call succeeds for the silent device as well; the failure shows only in the
        // document's attributes.
        ASSERT_EQ(diagnosis->GetDeviceStatus(&document), S_OK);
        // A null BSTR stands for an empty string, but a wstring must not be built from a null
        // pointer.
        const std::wstring text(document ? document.m_str : L"");
        EXPECT_EQ(AttributeIn(text, L"fdt:statusFlag").value_or(L"(none)"), row.flag) << wren::utf8::FromWide(text);
        EXPECT_EQ(AttributeIn(text, L"deviceInitiatedCommunication").value_or(L"(none)"), row.deviceInitiated);
        session->Device().ClearFaults();
        EXPECT_TRUE(session->Release()) << Output();
    }
}

TEST_F(BusinessObjectFaultTest, UploadFindsADefinitionForEveryValueItKeeps)
{
    std::unique_ptr<Session> session = Connected();
    // Begins after the connect, so only errors logged from the upload onwards are examined.
    wren::test::LogCapture capture(log4cxx::Level::getError());
    ASSERT_EQ(session->Upload(), Session::Transfer::Done) << Output();
    for (const std::string& message : capture.Errors()) {
        EXPECT_EQ(message.find("datanode is null"), std::string::npos) << message;
    }
    EXPECT_TRUE(session->Release()) << Output();
}

TEST_F(BusinessObjectFaultTest, OnlineCompareTellsEqualFromNotEqual)
{
    std::unique_ptr<Session> session = Connected();
    session->Device().Set(L"descriptor", std::wstring(L"UPLOADED"));
    ASSERT_EQ(session->Upload(), Session::Transfer::Done) << Output();
    CComQIPtr<IDtmOnlineDiagnosis> diagnosis(session->Dtm());
    ASSERT_TRUE(diagnosis);
    // Fetches a new document on each call, so the second comparison reflects the device as it is
    // by then.
    const auto compare = [&] {
        CComBSTR document;
        EXPECT_EQ(diagnosis->Compare(&document), S_OK);
        return std::wstring(document ? document.m_str : L"");
    };
    EXPECT_EQ(AttributeIn(compare(), L"statusFlag").value_or(L"(none)"), L"equal");

    // Changes the device alone; the data set still holds "UPLOADED", which makes descriptor the
    // item that differs.
    session->Device().Set(L"descriptor", std::wstring(L"CHANGED"));
    const std::wstring changed = compare();
    EXPECT_EQ(AttributeIn(changed, L"statusFlag").value_or(L"(none)"), L"notEqual") << wren::utf8::FromWide(changed);
    EXPECT_EQ(AttributeIn(changed, L"name").value_or(L"(none)"), L"descriptor");
    EXPECT_TRUE(session->Release()) << Output();
}

// --- Persistence -----------------------------------------------------------------------------------

TEST_F(BusinessObjectFaultTest, DamagedOfflineDataIsRefusedOnLoadAndTheInstanceKeepsItsState)
{
    const std::string saved = (folder.Path() / "wren.dtm").string();
    {
        std::unique_ptr<Session> session = Connected();
        session->Device().Set(L"descriptor", std::wstring(L"UPLOADED"));
        ASSERT_EQ(session->Upload(), Session::Transfer::Done) << Output();
        ASSERT_TRUE(session->Save(saved)) << Output();
        EXPECT_TRUE(session->Release()) << Output();
    }
    // The offline data set's document element, in the stream's UTF-16 text, made no element.
    std::vector<BYTE> damaged = FileBytes(saved);
    const std::string root = "<configuration";
    std::vector<BYTE> wide;
    // Each ASCII character becomes its code followed by a zero byte, low byte first, so the 14
    // characters give a 28-byte pattern.
    for (char c : root) wide.insert(wide.end(), {static_cast<BYTE>(c), 0});
    // The match begins at the low byte of "<". Overwriting that single byte keeps the stream's
    // length and everything around it, so only the XML is damaged.
    const auto found = std::search(damaged.begin(), damaged.end(), wide.begin(), wide.end());
    ASSERT_NE(found, damaged.end());
    *found = '!';

    SessionOptions options;
    const std::string damagedPath = (folder.Path() / "damaged.dtm").string();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // session loads it.
    std::ofstream(damagedPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(damaged.data()), static_cast<std::streamsize>(damaged.size()));
    options.loadFile = damagedPath;
    // Built directly and not through Started, which would report the expected failure to start as
    // an error.
    Session broken(options, {sink.get(), sink.get(), true});
    EXPECT_FALSE(broken.Start());
    // With what was wrong: it said only STG_E_READFAULT.
    EXPECT_NE(
        Output().find("load failed: STG_E_READFAULT: the value OffLineData is not an offline data set: not XML: "),
        std::string::npos)
        << Output();
    EXPECT_EQ(broken.LifeCycleState().value_or(-1), 0) << "the failed load left the instance loaded";
    // The instance takes the good project after all, and can be let go before its environment.
    CComQIPtr<IPersistStreamInit> retry(broken.Dtm());
    ASSERT_TRUE(retry);
    CComPtr<IStream> good;
    ASSERT_EQ(CreateStreamOnBytes(FileBytes(saved), &good), S_OK);
    // Loads into the same instance that refused the damaged data, which shows that the failure
    // left it usable.
    EXPECT_EQ(retry->Load(good), S_OK);
    EXPECT_EQ(OfflineText(broken, L"descriptor"), L"UPLOADED");
    VARIANT_BOOL released = VARIANT_FALSE;
    EXPECT_EQ(broken.Dtm()->PrepareToRelease(&released), S_OK);
    EXPECT_EQ(released, VARIANT_TRUE) << "a loaded instance cannot be released";
    EXPECT_TRUE(broken.Release()) << Output();
}

TEST_F(BusinessObjectFaultTest, ReleasedInstanceIsNeitherLoadedNorSaved)
{
    const std::string saved = (folder.Path() / "wren.dtm").string();
    std::unique_ptr<Session> session = Connected();
    ASSERT_EQ(session->Upload(), Session::Transfer::Done) << Output();
    ASSERT_TRUE(session->Save(saved)) << Output();
    ASSERT_TRUE(session->Disconnect()) << Output();
    VARIANT_BOOL released = VARIANT_FALSE;
    ASSERT_EQ(session->Dtm()->PrepareToRelease(&released), S_OK);
    ASSERT_EQ(released, VARIANT_TRUE);
    // PrepareToRelease only accepts the request; its completion reaches the frame later, as a
    // notification that needs messages pumped.
    ASSERT_TRUE(session->PumpUntil([&] { return session->Frame().preparedToRelease; }, std::chrono::seconds(30)));
    EXPECT_EQ(session->LifeCycleState().value_or(-1), kZombieState);

    CComQIPtr<IPersistStreamInit> persist(session->Dtm());
    ASSERT_TRUE(persist);
    CComPtr<IStream> target;
    // With no memory handle given, the stream allocates its own block, and TRUE has it freed with
    // the last reference.
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &target), S_OK);
    EXPECT_TRUE(FAILED(persist->Save(target, TRUE))) << "saved with its data set gone";
    std::vector<BYTE> written;
    ASSERT_EQ(GetStreamBytes(target, &written), S_OK);
    // Save must fail before it writes anything, so that no partial project is left in the stream.
    EXPECT_TRUE(written.empty());
    CComPtr<IStream> source;
    // These bytes come from a good save, so the refusal can only be due to the instance's state.
    ASSERT_EQ(CreateStreamOnBytes(FileBytes(saved), &source), S_OK);
    EXPECT_TRUE(FAILED(persist->Load(source))) << "loaded with nothing to load into";
    EXPECT_EQ(session->LifeCycleState().value_or(-1), kZombieState);
    EXPECT_TRUE(session->Release()) << Output();
}

}  // namespace
