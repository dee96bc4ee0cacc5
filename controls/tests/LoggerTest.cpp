/*
 * Checks that the Logger object passes each message on to a business object under the logger's own
 * name. A table of its four message members drives the tests, which call them directly through the
 * interface and late-bound through IDispatch. A FakeGenericDtm stands at the other end, recording
 * the calls it gets and returning failures on request. A logger has to be given its business
 * object and name by Init, or by GetLogger, before messages arrive anywhere; until then they are
 * dropped with success.
 */
#include "controls/Log.h"
#include "controls/Logger.h"
#include "platform/activation/Activation.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/loader/Loader.h"
#include "testsupport/FakeGenericDtm.h"
#include "testsupport/HResultChecks.h"

#include <cstring>
#include <string>
#include <vector>
#include "testsupport/MainApartment.h"

// The tests create COM objects on the main thread, which has to be in an apartment first.
WREN_TEST_MAIN_APARTMENT(COINIT_APARTMENTTHREADED);

namespace {

using wren::test::FakeGenericDtm;
using wren::test::LogLevel;

using Member = HRESULT (STDMETHODCALLTYPE _Logger::*)(BSTR, VARIANT*);

// One row per message member. The member names DebugL and Fatel differ from the business object's
// Debug and Fatal, so the two names are kept apart. A new member needs a row here to be covered by
// the tests that loop over the table.
const struct MemberCase {
    const char* member;
    Member call;
    const wchar_t* method;  // what the business object is asked
    LogLevel level;
    DISPID dispid;
} kMembers[] = {
    {"DebugL", &_Logger::DebugL, L"IGenericDtm::Debug", LogLevel::Debug, 0x60030000},
    {"Info", &_Logger::Info, L"IGenericDtm::Info", LogLevel::Info, 0x60030001},
    {"Error", &_Logger::Error, L"IGenericDtm::Error", LogLevel::Error, 0x60030002},
    {"Fatel", &_Logger::Fatel, L"IGenericDtm::Fatal", LogLevel::Fatal, 0x60030003},
};
// Init comes directly after the four message members, whose numbers run from 0x60030000 to
// 0x60030003. Late-bound hosts may hold these numbers, so the order of the members matters.
constexpr DISPID kInitDispid = 0x60030004;

// A null dtm is allowed and gives a logger that drops its messages.
CComPtr<_Logger> LoggerFor(IGenericDtm* dtm, std::wstring_view name)
{
    CComPtr<_Logger> logger;
    EXPECT_OK(GetLogger(dtm, name, &logger));
    return logger;
}

// The temporary BSTR lives until the call has returned and is then freed. With the default result
// the member receives a null pointer and has to cope with it.
HRESULT Call(_Logger* logger, Member member, const wchar_t* text, VARIANT* result = nullptr)
{
    return (logger->*member)(CComBSTR(text), result);
}

TEST(Logger, EveryMemberReachesTheBusinessObjectUnderTheLoggersName)
{
    for (const MemberCase& c : kMembers) {
        SCOPED_TRACE(c.member);
        CComPtr<FakeGenericDtm> dtm = FakeGenericDtm::Create();
        CComPtr<_Logger> logger = LoggerFor(dtm, L"DTMDataComboBox");

        // Filled with 42 beforehand, so VT_EMPTY afterwards shows that the member itself cleared
        // the result.
        CComVariant result(42);
        EXPECT_OK(Call(logger, c.call, L"SetDeviceValue failed", &result));
        EXPECT_EQ(result.vt, VT_EMPTY);

        const auto calls = dtm->Recorder().Calls();
        // Asserted before indexing, as an empty list would make calls[0] invalid.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].method, c.method);
        EXPECT_EQ(calls[0].args, (std::vector<std::wstring>{L"DTMDataComboBox", L"SetDeviceValue failed"}));
        ASSERT_EQ(dtm->LogEntries().size(), 1u);
        EXPECT_EQ(dtm->LogEntries()[0].level, c.level);
    }
}

// A host that drives the logger late-bound: Init and each member by its DISPID and by its name.
TEST(Logger, LateBoundMembersReachTheBusinessObjectAsTheDirectOnes)
{
    for (const MemberCase& c : kMembers) {
        SCOPED_TRACE(c.member);
        CComPtr<FakeGenericDtm> dtm = FakeGenericDtm::Create();
        CComPtr<_Logger> logger;
        ASSERT_OK(Logger::CreateInstance(nullptr, IID__Logger, reinterpret_cast<void**>(&logger)));
        CComDispatchDriver driver(static_cast<IDispatch*>(logger.p));
        // Init takes the business object by reference, as a host passes its own variable.
        IDispatch* business = static_cast<IGenericDtm*>(dtm.p);
        // A plain VARIANT that points at the local variable business. It holds no reference to the
        // object, so there is nothing to release, but business must outlive the call.
        VARIANT businessRef;
        businessRef.vt = VT_BYREF | VT_DISPATCH;
        businessRef.ppdispVal = &business;
        CComVariant name(L"DTMDataTextBox");
        EXPECT_OK(driver.Invoke2(kInitDispid, &businessRef, &name));

        DISPID id = 0;
        // Widens the name character by character, which is enough because the member names are
        // ASCII.
        const std::wstring member(c.member, c.member + std::strlen(c.member));
        EXPECT_OK(driver.GetIDOfName(member.c_str(), &id));
        EXPECT_EQ(id, c.dispid);
        CComVariant text(L"late"), result(42);
        EXPECT_OK(driver.Invoke1(c.dispid, &text, &result));
        EXPECT_EQ(result.vt, VT_EMPTY);
        const auto calls = dtm->Recorder().Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].method, c.method);
        EXPECT_EQ(calls[0].args, (std::vector<std::wstring>{L"DTMDataTextBox", L"late"}));

        // The same logger that just succeeded is now made to fail, so an error must travel from
        // the business object through Invoke to the caller.
        dtm->Recorder().SetResult(c.method, E_ACCESSDENIED);
        EXPECT_HR(E_ACCESSDENIED, driver.Invoke1(c.dispid, &text, &result)) << "the failure reaches the caller";
    }
}

TEST(Logger, FailureOfTheBusinessObjectIsTheMembersFailure)
{
    for (const MemberCase& c : kMembers) {
        SCOPED_TRACE(c.member);
        CComPtr<FakeGenericDtm> dtm = FakeGenericDtm::Create();
        // The failure is set for just the one method the member should reach; a call that went to
        // another method would succeed and fail the check.
        dtm->Recorder().SetResult(c.method, E_ACCESSDENIED);
        CComPtr<_Logger> logger = LoggerFor(dtm, L"DTMDataTextBox");
        EXPECT_HR(E_ACCESSDENIED, Call(logger, c.call, L"text"));
    }
}

TEST(Logger, WithoutBusinessObjectDropsEveryMessage)
{
    // Two ways to have no business object are tried: a logger on which Init was not called, and
    // one initialised with null. Both must report success and still clear the result.
    CComPtr<_Logger> notInitialised;
    ASSERT_OK(Logger::CreateInstance(nullptr, IID__Logger, reinterpret_cast<void**>(&notInitialised)));
    CComPtr<_Logger> initialisedWithNone = LoggerFor(nullptr, L"DTMDataCheckBox");
    for (_Logger* logger : {notInitialised.p, initialisedWithNone.p}) {
        for (const MemberCase& c : kMembers) {
            SCOPED_TRACE(c.member);
            CComVariant result(1);
            EXPECT_OK(Call(logger, c.call, L"dropped", &result));
            EXPECT_EQ(result.vt, VT_EMPTY);
        }
    }
}

TEST(Logger, EveryGetLoggerGivesANewLoggerWithItsOwnName)
{
    CComPtr<FakeGenericDtm> dtm = FakeGenericDtm::Create();
    CComPtr<_Logger> combo = LoggerFor(dtm, L"DTMDataComboBox");
    CComPtr<_Logger> list = LoggerFor(dtm, L"DTMDataList");
    // Both loggers share one business object, so the names seen there show whether one logger's
    // name leaks into the other.
    EXPECT_NE(combo.p, list.p);
    EXPECT_OK(Call(combo, &_Logger::Error, L"one"));
    EXPECT_OK(Call(list, &_Logger::Error, L"two"));
    ASSERT_EQ(dtm->LogEntries().size(), 2u);
    EXPECT_EQ(dtm->LogEntries()[0].source, L"DTMDataComboBox");
    EXPECT_EQ(dtm->LogEntries()[1].source, L"DTMDataList");
}

TEST(Logger, InitReplacesBusinessObjectAndName)
{
    CComPtr<FakeGenericDtm> first = FakeGenericDtm::Create();
    CComPtr<FakeGenericDtm> second = FakeGenericDtm::Create();
    CComPtr<_Logger> logger = LoggerFor(first, L"Before");
    ASSERT_OK(logger->Init(second, CComBSTR(L"After")));
    EXPECT_OK(Call(logger, &_Logger::Fatel, L"text"));
    // The object from the first Init must hear nothing more; a logger that kept both would write
    // the message twice.
    EXPECT_TRUE(first->LogEntries().empty());
    ASSERT_EQ(second->LogEntries().size(), 1u);
    EXPECT_EQ(second->LogEntries()[0].source, L"After");
}

TEST(Logger, IsCreatedByProgIdFromTheRegisteredLibrary)
{
    HMODULE module = LoadLibrary(L"" WREN_CONTROLS_LIBRARY);
    ASSERT_NE(module, nullptr);
    const auto registerServer = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer"));
    ASSERT_NE(registerServer, nullptr);
    // Registration has to come before the lookup, since CLSIDFromProgID and CoCreateInstance find
    // the class through the entries it writes.
    ASSERT_OK(registerServer());

    CLSID clsid{};
    ASSERT_OK(CLSIDFromProgID(L"DTMControlsWrenR1.Logger", &clsid));
    EXPECT_EQ(clsid, CLSID_Logger);
    CComPtr<_Logger> logger;
    ASSERT_OK(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID__Logger, reinterpret_cast<void**>(&logger)));
    CComPtr<FakeGenericDtm> dtm = FakeGenericDtm::Create();
    ASSERT_OK(logger->Init(dtm, CComBSTR(L"Created")));
    EXPECT_OK(Call(logger, &_Logger::Error, L"text"));
    ASSERT_EQ(dtm->LogEntries().size(), 1u);
    EXPECT_EQ(dtm->LogEntries()[0].source, L"Created");
}

}  // namespace
