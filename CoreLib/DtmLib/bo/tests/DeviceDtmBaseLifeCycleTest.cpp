// The life cycle as a frame drives it: a new instance and a restored one from their start to the
// worker's notice that they are prepared to release, the device type, the user, the language,
// deletion with open controls and method hosts, the FDT versions and labels the frame gives,
// and the device information that times the transactions.
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DeviceDtmTestSupport.h"
#include "platform/automation/DispatchDriver.h"
#include "testsupport/LogCapture.h"

#include "platform/gendtm/ActiveXHost.h"
#include "platform/gendtm/ContainerControl.h"
#include "platform/persist/MemoryStream.h"
#include "platform/text/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

using namespace DtmLib;
using namespace wren::test;

namespace {

using wren::test::ContainsPrefix;

// The numbers the tests compare State() with are reached in these steps: 1 after the stream's
// InitNew or 3 after its Load, 2 after the environment of a new instance, 4 once the device type
// is accepted, 5 after Config, 10 after PrepareToDelete and 11 after PrepareToRelease. A restored
// instance goes from 3 to 4 with its environment, without a device type call.
class LifeCycle : public InstalledObject {
protected:
    VARIANT_BOOL InitNewDevice(const std::wstring& deviceTypes)
    {
        // IDtm's InitNew, which takes the device type, is a different call from the InitNew of
        // IPersistStreamInit that has to come first. The answer starts as true, so a refusal is
        // seen only if the method writes it.
        VARIANT_BOOL answer = VARIANT_TRUE;
        EXPECT_OK(As<IDtm>()->InitNew(CComBSTR(deviceTypes), &answer));
        return answer;
    }
    // A new instance taken to Configured through the frame's calls.
    void Configure()
    {
        // The calls follow the states: the environment leads to 2, the device type to 4 and the
        // user to 5. An ASSERT here leaves only this helper, not the test that called it.
        TakeEnvironment();
        ASSERT_EQ(InitNewDevice(DeviceTypesDocument({kHartBusCategory})), VARIANT_TRUE);
        VARIANT_BOOL answer = VARIANT_FALSE;
        ASSERT_OK(As<IDtm>()->Config(CComBSTR(UserInformationDocument(L"Maintenance")), &answer));
        ASSERT_EQ(answer, VARIANT_TRUE);
    }
    // Pumps until the frame heard that the instance is prepared to release; that call's thread.
    std::thread::id AwaitPreparedToRelease()
    {
        // The notice starts on the worker and is delivered on the frame's thread, so waiting
        // without pumping messages would not see it. The count must be exactly one: a recorder
        // that still holds a notice of an earlier instance would make the wait fail.
        EXPECT_TRUE(PumpUntil([&] { return frame->Recorder().Count(L"IDtmEvents::OnPreparedToRelease") == 1; }));
        const auto call = frame->Recorder().Last(L"IDtmEvents::OnPreparedToRelease");
        // Without a notice the default thread id is returned, which equals no running thread, so
        // the callers' comparison fails as well.
        if (!call) return {};
        EXPECT_EQ(call->args, std::vector<std::wstring>{L"wren-1"});
        return call->thread;
    }
};

// --- The two roads --------------------------------------------------------------------------

TEST_F(LifeCycle, NewInstanceFromInitNewToTheWorkersNoticeOnTheFramesThread)
{
    CComQIPtr<IDtm> dtm = As<IDtm>();
    ASSERT_OK(As<IPersistStreamInit>()->InitNew());
    EXPECT_EQ(State(), 1);
    VARIANT_BOOL answer = VARIANT_FALSE;
    EXPECT_OK(dtm->Environment(tag, frame, &answer));
    EXPECT_EQ(answer, VARIANT_TRUE);
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(InitNewDevice(DeviceTypesDocument({L"036d1498-387B-11d4-86e1-00E0987270b9"})), VARIANT_TRUE)
        << "the bus category in another letter case";
    EXPECT_EQ(State(), 4);
    EXPECT_OK(dtm->Config(CComBSTR(UserInformationDocument(L"Maintenance")), &answer));
    EXPECT_EQ(answer, VARIANT_TRUE);
    EXPECT_EQ(State(), 5);
    EXPECT_EQ(Dtm()._UserLevel, L"Maintenance");
    EXPECT_OK(dtm->SetLanguage(1031, &answer));
    EXPECT_EQ(answer, VARIANT_TRUE);
    EXPECT_EQ(State(), 5);

    answer = VARIANT_FALSE;
    EXPECT_OK(dtm->PrepareToRelease(&answer));
    EXPECT_EQ(answer, VARIANT_TRUE);
    EXPECT_EQ(State(), 11);
    EXPECT_EQ(AwaitPreparedToRelease(), std::this_thread::get_id()) << "the worker's notice runs on the frame's thread";
    // What was taken down is judged only after the notice has arrived; straight after
    // PrepareToRelease the worker may still be busy.
    EXPECT_FALSE(Dtm().HasUser());
    EXPECT_EQ(Dtm().SchemaCache(), nullptr);
    EXPECT_TRUE(Dtm()._SchemaNamespaces.empty());
    EXPECT_FALSE(Dtm().HasConfiguration());
    EXPECT_EQ(Dtm().GenericDtmCookie(), 0u);
}

// A frame that drives the DTM through IDispatch alone: the same states, flags and documents.
TEST_F(LifeCycle, ALateBoundFrameRunsTheSameLifeCycle)
{
    ASSERT_OK(As<IPersistStreamInit>()->InitNew());
    CComDispatchDriver dtm(static_cast<IUnknown*>(As<IDtm>().p));  // IDispatch is IDtm
    // The double cast names the interface whose IDispatch is passed, the container's; a class with
    // several dispatch interfaces has no single conversion to IDispatch.
    CComVariant tagArg(tag), frameArg(static_cast<IDispatch*>(static_cast<IFdtContainer*>(frame.p))), answer;
    ASSERT_OK(dtm.InvokeN(L"Environment", {&tagArg, &frameArg}, &answer));
    EXPECT_EQ(answer, CComVariant(true));
    EXPECT_EQ(State(), 2);
    CComVariant deviceTypes(DeviceTypesDocument({kHartBusCategory}).c_str());
    ASSERT_OK(dtm.InvokeN(L"InitNew", {&deviceTypes}, &answer));
    EXPECT_EQ(answer, CComVariant(true));
    EXPECT_EQ(State(), 4);
    CComVariant user(UserInformationDocument(L"Maintenance").c_str());
    ASSERT_OK(dtm.InvokeN(L"Config", {&user}, &answer));
    EXPECT_EQ(answer, CComVariant(true));
    EXPECT_EQ(State(), 5);
    // Refused by the state machine: False, as the direct call answers.
    ASSERT_OK(dtm.InvokeN(L"Config", {&user}, &answer));
    EXPECT_EQ(answer, CComVariant(false));

    // GetInformation is asked for through the IDispatch of the interface that declares it, not
    // through the one of IDtm.
    CComDispatchDriver information(static_cast<IDispatch*>(As<IDtmInformation>().p));
    CComVariant document;
    ASSERT_OK(information.InvokeN(L"GetInformation", {}, &document));
    ASSERT_EQ(document.vt, VT_BSTR);
    EXPECT_NE(std::wstring(document.bstrVal).find(L"DeviceIcon"), std::wstring::npos);

    CComDispatchDriver generic(static_cast<IDispatch*>(As<IGenericDtm>().p));
    CComVariant key(L"DTM_STATE_MACHINE"), found;
    VARIANT value;
    VariantInit(&value);
    // An out parameter of type VARIANT travels as a reference: valueRef only points to value, and
    // the call fills value itself. valueRef owns nothing and needs no clearing, whereas value does
    // once it has been read.
    VARIANT valueRef;
    valueRef.vt = VT_BYREF | VT_VARIANT;
    valueRef.pvarVal = &value;
    ASSERT_OK(generic.InvokeN(L"GetApplicationData", {&key, &valueRef}, &found));
    EXPECT_EQ(found, CComVariant(true));
    CComVariant state;
    // Converted to a 32-bit integer first, so the check does not depend on the type in which the
    // state is handed out.
    ASSERT_OK(VariantChangeType(&state, &value, 0, VT_I4));
    EXPECT_EQ(state.lVal, 5) << "the state, written into the caller's VARIANT";
    VariantClear(&value);

    ASSERT_OK(dtm.InvokeN(L"PrepareToRelease", {}, &answer));
    EXPECT_EQ(answer, CComVariant(true));
    AwaitPreparedToRelease();
}

TEST_F(LifeCycle, RestoredInstanceFromLoadThroughDeletionToTheWorkersNotice)
{
    // The state a frame stored for an instance.
    Configure();
    VARIANT_BOOL answer = VARIANT_FALSE;
    // The language is set away from English so that the restored instance can show both that 1031
    // was stored and that its texts are English all the same.
    ASSERT_OK(As<IDtm>()->SetLanguage(1031, &answer));
    CComPtr<IStream> stored;
    ASSERT_OK(CreateStreamOnHGlobal(nullptr, TRUE, &stored));
    ASSERT_OK(As<IPersistStreamInit>()->Save(stored, TRUE));
    // The first instance has to be gone before the second one starts, and the recorder emptied
    // after that: AwaitPreparedToRelease waits for a count of exactly one, and a notice of the
    // first instance would spoil it.
    ReleaseObject(object);
    frame->Recorder().Clear();

    object = CreateObject();
    ASSERT_TRUE(object);
    // Save leaves the stream positioned behind the written data; a Load from there would find
    // nothing to read.
    ASSERT_OK(stored->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr));
    ASSERT_OK(As<IPersistStreamInit>()->Load(stored));
    EXPECT_EQ(State(), 3);
    EXPECT_EQ(Dtm().Language(), 1031u);
    CComQIPtr<IDtm> dtm = As<IDtm>();
    EXPECT_OK(dtm->Environment(tag, frame, &answer));
    EXPECT_EQ(answer, VARIANT_TRUE);
    EXPECT_EQ(State(), 4) << "a restored instance is initialised by its environment";
    CComBSTR text;
    EXPECT_OK(As<IGenericDtm>()->GetString(CComBSTR(L"Empty_value_not_allowed"), &text));
    EXPECT_EQ(text.str(), L"An empty value is not allowed") << "English, whatever language was stored";
    EXPECT_OK(dtm->Config(CComBSTR(UserInformationDocument(L"Observer")), &answer));
    EXPECT_EQ(State(), 5);

    // Deletion runs from state 5 and already drops the schema cache. PrepareToRelease still has to
    // follow, from state 10, before the worker's notice is awaited.
    EXPECT_OK(dtm->PrepareToDelete(&answer));
    EXPECT_EQ(answer, VARIANT_TRUE);
    EXPECT_EQ(State(), 10);
    EXPECT_EQ(Dtm().DataState(), L"zombie");
    EXPECT_EQ(Dtm().SchemaCache(), nullptr);
    EXPECT_OK(dtm->PrepareToRelease(&answer));
    EXPECT_EQ(answer, VARIANT_TRUE);
    EXPECT_EQ(State(), 11);
    EXPECT_EQ(AwaitPreparedToRelease(), std::this_thread::get_id());
}

TEST_F(LifeCycle, NotifyPreparedToReleaseBeforeReleaseIsRefusedAndTakesNothingDown)
{
    TakeEnvironment();
    wren::test::LogCapture capture(log4cxx::Level::getError());
    // The refused call answers S_OK as well, so the refusal is visible only in the log and in what
    // is still there: in state 2 the cookie keeps its value and the frame hears nothing.
    EXPECT_OK(As<IGenericDtm>()->NotifyPreparedToRelease());
    EXPECT_TRUE(ContainsPrefix(capture.Messages(), "CDeviceDtmBase::NotifyPreparedToRelease state machine failed"));
    EXPECT_NE(Dtm().GenericDtmCookie(), 0u) << "nothing taken down";
    EXPECT_EQ(frame->Recorder().Count(L"IDtmEvents::OnPreparedToRelease"), 0u);
}

// --- Device type and user -------------------------------------------------------------------

TEST_F(LifeCycle, TheFirstBusCategoryOfTheDeviceTypeDecides)
{
    TakeEnvironment();
    // With PROFIBUS first and HART second the DTM refuses, although it serves HART: the later
    // entry does not help. One environment serves all rows, because a refused device type leaves
    // the state at 2 and the next document can be tried.
    const struct {
        const char* what;
        std::wstring document;
        const char* logged;
    } rows[] = {
        {"no bus category", DeviceTypesDocument({}),
         "CDeviceDtmBase::InitNew protocol id not given by frame application. invalid configuration"},
        {"only the second served", DeviceTypesDocument({L"PROFIBUS", kHartBusCategory}),
         "CDeviceDtmBase::InitNew Porotocol id PROFIBUS Not supported by this DTM"},
        {"not XML", L"<FDT>", "CDeviceDtmBase::InitNew failed to create pxmlObject hr = "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        wren::test::LogCapture capture(log4cxx::Level::getError());
        EXPECT_EQ(InitNewDevice(row.document), VARIANT_FALSE);
        EXPECT_EQ(State(), 2);
        EXPECT_TRUE(ContainsPrefix(capture.Messages(), row.logged));
    }
}

TEST_F(LifeCycle, ConfigWithoutReadableUserInformationKeepsTheState)
{
    TakeEnvironment();
    // State 4 is reached first, so that the refusal comes from the unreadable text and not from a
    // call in the wrong state.
    ASSERT_EQ(InitNewDevice(DeviceTypesDocument({kHartBusCategory})), VARIANT_TRUE);
    wren::test::LogCapture capture(log4cxx::Level::getError());
    VARIANT_BOOL answer = VARIANT_TRUE;
    EXPECT_OK(As<IDtm>()->Config(CComBSTR(L"not a user"), &answer));
    EXPECT_EQ(answer, VARIANT_FALSE);
    EXPECT_EQ(State(), 4);
    EXPECT_FALSE(Dtm().HasUser());
    EXPECT_TRUE(ContainsPrefix(capture.Messages(), "CDeviceDtmBase::Config Failed to get user information"));
}

// --- Deletion -------------------------------------------------------------------------------

// A method host that closes when forced, and when asked only if told so.
class FakeMethodHost : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<IActiveXHost> {
public:
    BEGIN_COM_MAP(FakeMethodHost)
        COM_INTERFACE_ENTRY(IActiveXHost)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    bool closesWhenAsked = false;
    std::vector<VARIANT_BOOL> closeRequests;

    STDMETHOD(Init)(BSTR, BSTR, BSTR, IDtm*, VARIANT_BOOL*) override { return S_OK; }
    STDMETHOD(CloseActiveXHostWindow)(VARIANT_BOOL force, VARIANT_BOOL* closed) override
    {
        closeRequests.push_back(force);
        *closed = force == VARIANT_TRUE || closesWhenAsked ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    STDMETHOD(Activate)() override { return S_OK; }
    STDMETHOD(GetProcessId)(LONG* processId) override { return *processId = 4711, S_OK; }
};

TEST_F(LifeCycle, PrepareToDeleteIsRefusedWhileAControlIsOpen)
{
    Configure();
    auto control = MakeComObject<FakeGuiObject>();
    // Registers the control under its id as an open one. The instance is in state 5, where
    // PrepareToDelete is otherwise accepted, so this entry alone causes the refusal.
    Dtm()._ContainerMap[L"gui-1"] = control.p;
    wren::test::LogCapture capture(log4cxx::Level::getError());
    VARIANT_BOOL answer = VARIANT_TRUE;
    EXPECT_OK(As<IDtm>()->PrepareToDelete(&answer));
    EXPECT_EQ(answer, VARIANT_FALSE);
    EXPECT_EQ(State(), 5);
    EXPECT_NE(Dtm().SchemaCache(), nullptr) << "nothing taken down";
    EXPECT_TRUE(
        ContainsPrefix(capture.Messages(), "CDeviceDtmBase::PrepareToDelete dtm activex control(s) currently opened"));

    // The control hears the business object's notices while it is registered.
    Dtm().NotifyActiveX(L"gui-1", 222);
    Dtm().NotifyActiveX(L"gui-2", 111);
    EXPECT_EQ(control->notified, std::vector<int>{222});
    Dtm()._ContainerMap.clear();
}

TEST_F(LifeCycle, AMethodHostThatRefusesToCloseIsForcedOnlyWhenTheUserSaysYes)
{
    // With no, the host is asked once without force and stays open; with yes, a second request
    // follows with force. Deletion is answered with true in both rows: a method host left open
    // does not hold it up, unlike an open control.
    const struct {
        const wchar_t* button;
        std::vector<VARIANT_BOOL> closeRequests;
    } rows[] = {
        {L"buttonNo", {VARIANT_FALSE}},
        {L"buttonYes", {VARIANT_FALSE, VARIANT_TRUE}},
    };
    Configure();
    for (const auto& row : rows) {
        SCOPED_TRACE(wren::test::ToUtf8(row.button));
        auto host = MakeComObject<FakeMethodHost>();
        Dtm()._DtmExternalHostMap[L"host-1"] = std::make_unique<MethodHostRecord>(MethodHostRecord{host.p, 30});
        frame->SetUserDialogAnswer(DialogAnswer(row.button));
        // Last must find the question of this row, and the state must be put back: the
        // PrepareToDelete of the row before has moved it on.
        frame->Recorder().Clear();
        Dtm().SetDtmState(DtmState::Configured);
        VARIANT_BOOL answer = VARIANT_FALSE;
        EXPECT_OK(As<IDtm>()->PrepareToDelete(&answer));
        EXPECT_EQ(answer, VARIANT_TRUE) << "no GUI object is open";
        EXPECT_EQ(host->closeRequests, row.closeRequests);
        // The user was asked in the translated texts.
        const auto asked = frame->Recorder().Last(L"IFdtDialog::UserDialog");
        ASSERT_TRUE(asked.has_value());
        const XmlReader question(asked->args[1], L"xmlns:m='x-schema:FDTUserMessageSchema.xml'");
        EXPECT_EQ(question.Attribute(L"m:FDT/m:FDTUserMessage", L"title"), L"Abort the method");
        EXPECT_EQ(question.Attribute(L"m:FDT/m:FDTUserMessage", L"messageType"), L"messageQuestion");
        Dtm()._DtmExternalHostMap.clear();
    }
}

// --- What the frame gives -------------------------------------------------------------------

TEST_F(LifeCycle, ConfiguredTransactionTimeOutNeverReachedTheTransactionManager)
{
    TakeEnvironment();
    // The values have two stations: first the members of the business object, filled from the
    // fixture's configuration, then the transaction manager. Both are checked, because a value
    // that was read but not handed on would show only in the manager.
    EXPECT_EQ(Dtm()._TransactionTimeOut, 4321u);
    EXPECT_EQ(Dtm()._DelayedResponseWaitTime, 250);
    EXPECT_EQ(Dtm()._MaxDelayedResponseTries, 7);
    TransactionManager* manager = Dtm().GetTransactionManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetTransactionTimeout(), 4321u);
    EXPECT_EQ(manager->m_delayedResponseWaitMs, 250);
    EXPECT_EQ(manager->m_delayedResponseTries, 7);
}

TEST_F(LifeCycle, WithoutDeviceInformationTheDefaultTimingsStay)
{
    // Overwritten before the new object is created, because a business object loads its
    // configuration while it is set up; the fixture's own object already holds the earlier one.
    // The file is well-formed and merely lacks the device information, which is why the
    // environment is accepted with the default of 15000.
    std::ofstream(installed.DataPath("DtmConfiguration.xml")) << "<configuration/>";
    BusinessObject other = CreateObject();
    ASSERT_OK(CComQIPtr<IPersistStreamInit>(static_cast<IDtm*>(other.p))->InitNew());
    wren::test::LogCapture capture(log4cxx::Level::getError());
    VARIANT_BOOL answer = VARIANT_FALSE;
    ASSERT_OK(CComQIPtr<IDtm>(static_cast<IDtm*>(other.p))->Environment(tag, frame, &answer));
    EXPECT_EQ(answer, VARIANT_TRUE);
    EXPECT_EQ(other->Device()._TransactionTimeOut, 15000u);
    EXPECT_EQ(other->Device().GetTransactionManager()->GetTransactionTimeout(), 15000u);
    EXPECT_TRUE(ContainsPrefix(capture.Messages(), "CDeviceDtmBase::UpdateFDTVersion deviceInfo  Null; "));
    ReleaseObject(other);
}

TEST_F(LifeCycle, AConfigurationThatDidNotLoadRefusesTheEnvironmentNamingTheFile)
{
    // A file that cannot be loaded refuses the environment, whereas one that is well-formed but
    // has no sections is accepted. The truncated file and the plain text share a reason, as both
    // fail in the parser.
    const struct {
        const char* name;
        std::optional<std::string> content;  // none: no file
        const char* reason;
    } cases[] = {
        {"missing", std::nullopt, "the file is missing"},
        {"empty", "", "the file is empty"},
        {"truncated", "<configuration><dataItemSection><dataItem name=\"tag\"", "it is not well-formed XML: "},
        {"not XML", "DtmConfiguration", "it is not well-formed XML: "},
    };
    const std::filesystem::path path = installed.DataPath("DtmConfiguration.xml");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path);
        if (c.content) std::ofstream(path, std::ios::binary) << *c.content;
        // Each case needs an object of its own that loads the configuration in its damaged form.
        // It is created after the file was written and released at the end of the round.
        BusinessObject other = CreateObject();
        ASSERT_OK(CComQIPtr<IPersistStreamInit>(static_cast<IDtm*>(other.p))->InitNew());
        frame->Recorder().Clear();
        VARIANT_BOOL answer = VARIANT_TRUE;
        ASSERT_OK(CComQIPtr<IDtm>(static_cast<IDtm*>(other.p))->Environment(tag, frame, &answer));
        EXPECT_EQ(answer, VARIANT_FALSE);
        EXPECT_EQ(StateOf(CComQIPtr<IGenericDtm>(static_cast<IDtm*>(other.p))), 1)
            << "still waiting for its environment";
        const auto told = frame->Recorder().Last(L"IDtmEvents::OnErrorMessage");
        ASSERT_TRUE(told);
        ASSERT_EQ(told->args.size(), 2u);
        const std::string message = wren::utf8::FromWide(told->args[1]);
        EXPECT_NE(message.find(path.string()), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        ReleaseObject(other);
    }
}

// A cut string file showed every screen's keys, a cut schema or logging configuration went
// without a word: each damaged file the DTM goes on without is named to the frame with its reason,
// once, and the environment is taken all the same.
TEST_F(LifeCycle, DamagedFilesTheDtmGoesOnWithoutAreNamedToTheFrame)
{
    // The frame's schemas are copied into the test's own folder, so the damage and the restoring
    // do not touch the files they came from.
    const std::filesystem::path schemas = installed.DataPath("schemas");
    std::filesystem::copy(std::filesystem::path(WREN_FRAME_SCHEMAS_W), schemas,
                          std::filesystem::copy_options::recursive);
    // Keeps the first bytes of a file and drops the rest. The text is read completely before the
    // stream is opened, since opening truncates the file; the size check makes sure something is
    // really cut off, or the case would run with a whole file.
    const auto cut = [](const std::filesystem::path& file, std::size_t keep) {
        std::string text = InstalledDtm::ReadFile(file);
        ASSERT_GT(text.size(), keep) << file;
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text.substr(0, keep);
    };
    const struct {
        const char* name;
        std::filesystem::path file;
        std::function<void()> damage;
        const char* told;
        const char* reason;
    } cases[] = {
        {"the texts cut short", installed.DataPath("Languages/1033/string.xml"),
         [&] { cut(installed.DataPath("Languages/1033/string.xml"), 200); },
         "cannot read the texts of language 1033 from ", "it is not well-formed XML"},
        {"the texts missing", installed.DataPath("Languages/1033/string.xml"),
         [&] { std::filesystem::remove(installed.DataPath("Languages/1033/string.xml")); },
         "cannot read the texts of language 1033 from ", "string.xml: the file is missing"},
        {"a schema cut short", schemas / "FDTDataTypesSchema.xml",
         [&] { cut(schemas / "FDTDataTypesSchema.xml", 300); }, "cannot use the schema ", "it is not well-formed XML"},
        {"the logging configuration cut short", installed.DataPath("log4cxx_config.xml"),
         [&] {
             cut(installed.DataPath("log4cxx_config.xml"), 100);
             // This case also switches the log on, so that its configuration is needed at all;
             // every completed round removes the setting again at its end.
             installed.SetSetting(L"EnableLog", L"1");
         },
         "cannot start the log from ", "it is not well-formed XML"},
    };
    frame->SetXmlSchemaPath(schemas.wstring());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Saved before the damage and written back at the end of the round, so exactly one file is
        // damaged at a time and a count of one message is the right one.
        const std::string before = InstalledDtm::ReadFile(c.file);
        c.damage();
        BusinessObject other = CreateObject();
        ASSERT_OK(CComQIPtr<IPersistStreamInit>(static_cast<IDtm*>(other.p))->InitNew());
        frame->Recorder().Clear();
        VARIANT_BOOL answer = VARIANT_FALSE;
        ASSERT_OK(CComQIPtr<IDtm>(static_cast<IDtm*>(other.p))->Environment(tag, frame, &answer));
        EXPECT_EQ(answer, VARIANT_TRUE) << "the DTM goes on without the file";
        ASSERT_EQ(frame->Recorder().Count(L"IDtmEvents::OnErrorMessage"), 1u);
        const std::string message =
            wren::utf8::FromWide(frame->Recorder().Last(L"IDtmEvents::OnErrorMessage")->args[1]);
        EXPECT_NE(message.find(c.told), std::string::npos) << message;
        EXPECT_NE(message.find(c.file.string()), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        // Told once: a second load of the texts does not repeat it.
        VARIANT_BOOL set = VARIANT_FALSE;
        ASSERT_OK(CComQIPtr<IDtm>(static_cast<IDtm*>(other.p))->SetLanguage(1033, &set));
        EXPECT_EQ(frame->Recorder().Count(L"IDtmEvents::OnErrorMessage"), 1u);
        ReleaseObject(other);
        std::ofstream(c.file, std::ios::binary | std::ios::trunc) << before;
        installed.RemoveSetting(L"EnableLog");
    }
}

TEST_F(LifeCycle, ParentVersionAndGuiLabel)
{
    VARIANT_BOOL answer = VARIANT_FALSE;
    EXPECT_OK(As<IDtm2>()->SetSystemGuiLabel(
        CComBSTR(L"<FDT xmlns=\"x-schema:DTMSystemGuiLabelSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
                 L"<SystemGuiLabel fdt:systemGuiLabel=\"TT-101 Wren\"/></FDT>"),
        &answer));
    EXPECT_EQ(answer, VARIANT_TRUE) << "accepted before the environment";
    EXPECT_EQ(Dtm().SystemGuiLabel(), L"TT-101 Wren");
    // A label document that is not well-formed is answered with false while the HRESULT stays
    // S_OK.
    EXPECT_OK(As<IDtm2>()->SetSystemGuiLabel(CComBSTR(L"<label"), &answer));
    EXPECT_EQ(answer, VARIANT_FALSE);

    EXPECT_OK(Dtm().HandleParentInformation(
        CComBSTR(L"<FDT xmlns=\"x-schema:FDTConnectResponseSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" "
                 L"xmlns:info=\"x-schema:DTMInformationSchema.xml\"><ParentVersion>"
                 L"<info:FDTVersion major=\"1\" minor=\"2\" release=\"1\" build=\"9\"/></ParentVersion></FDT>")));
    // Read from the ParentVersion of the connect response and kept apart from the frame's version,
    // which comes with Environment2.
    EXPECT_EQ(Dtm()._ParentFdtVersion.release, 1);
    EXPECT_EQ(Dtm()._ParentFdtVersion.build, 9);
}

TEST(CDeviceDtmBase, IsNotANumberKnowsTheTextsOfInfinitiesAndUndefinedValues)
{
    // Infinities count as not a number too, and letter case does not matter: NaN and nan are both
    // known. Na is too short to match, and the empty text is no match either.
    const std::pair<const wchar_t*, int> rows[] = {
        {L"1.#QNAN", 1},   {L"-1.#IND", 1}, {L"1.#INF", 1}, {L"NaN", 1},  {L"nan", 1},
        {L"-nan(ind)", 1}, {L"12.5", 0},    {L"", 0},       {L"-3e7", 0}, {L"Na", 0},
    };
    for (const auto& [text, expected] : rows)
        EXPECT_EQ(CDeviceDtmBase::IsNotANumber(text), expected) << wren::test::ToUtf8(text);
}

}  // namespace
