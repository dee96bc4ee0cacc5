// The life-cycle state machine: the whole (operation x state) table, written out here on its
// own so that a changed entry of the product's table fails.
#include "DtmLib/bo/DtmStateMachine.h"

#include "testsupport/LogCapture.h"

#include "testsupport/HResultChecks.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace DtmLib;

namespace {

using S = DtmState;
using Transitions = std::map<DtmState, DtmState>;

// Accepted in these states, staying there.
Transitions Stay(std::initializer_list<DtmState> states)
{
    // Each listed state becomes a key that maps to itself, so Stay({S::Zombie}) yields the single
    // entry Zombie -> Zombie. A state left out has no entry, and the table test reads that absence
    // as a refusal.
    Transitions transitions;
    for (DtmState state : states) transitions[state] = state;
    return transitions;
}
// Accepted in these states, leading to target.
Transitions To(DtmState target, std::initializer_list<DtmState> states)
{
    // Every listed state gets the same target: To(S::Loaded, {S::Created, S::Zombie}) yields
    // Created -> Loaded and Zombie -> Loaded. An operation whose target depends on the starting
    // state, such as Environment, needs its map written out in the row instead.
    Transitions transitions;
    for (DtmState state : states) transitions[state] = target;
    return transitions;
}

// What a refusal must leave in the log. Config is the one row that expects a warning and
// InitCompare the one that expects silence.
enum class Logged { Error, Warning, Nothing };

// The expectations for one operation. The fields refusal and logged apply only to states missing
// from accepted; an accepted state must log nothing and return no refusal.
struct Row {
    DtmOperation operation;
    // Start of the refusal text, not a unique key: PersistInitNew and InitNew share the same name,
    // so a failure trace alone does not tell these two rows apart.
    const char* logName;
    Transitions accepted;  // accepted state -> the state it leads to
    // Both values used here, S_OK and S_FALSE, are success codes, so FAILED() on a refusal is
    // false.
    HRESULT refusal;
    Logged logged;
};

// The order of the rows matters, because the first test compares the operations with the product
// table position by position. A new operation has to be inserted here at the same place as there.
const std::vector<Row>& ExpectedTable()
{
    using enum DtmOperation;
    // The three lists nest, each dropping the earliest state of the one before. They are read only
    // while rows is built on the first call; Stay copies the states into maps, so the static table
    // keeps no reference to these locals.
    const auto environmentOn = {S::EnvironmentSet, S::Initialized, S::Configured, S::CommunicationSet};
    const auto initializedOn = {S::Initialized, S::Configured, S::CommunicationSet};
    const auto configuredOn = {S::Configured, S::CommunicationSet};
    static const std::vector<Row> rows = {
        // Operations that change the state.
        {PersistInitNew, "CDeviceDtmBase::InitNew", To(S::InitializedNew, {S::Created}), S_FALSE, Logged::Error},
        {LoadPropertyBag, "CDeviceDtmBase::Load", To(S::Loaded, {S::Created, S::Zombie}), S_FALSE, Logged::Error},
        {LoadStream, "CDeviceDtmBase::Load(LPSTREAM)", To(S::Loaded, {S::Created, S::Zombie}), S_FALSE, Logged::Error},
        {Environment,
         "CDeviceDtmBase::Environment",
         {{S::InitializedNew, S::EnvironmentSet}, {S::Loaded, S::Initialized}},
         S_OK,
         Logged::Error},
        {InitNew, "CDeviceDtmBase::InitNew", To(S::Initialized, {S::EnvironmentSet}), S_OK, Logged::Error},
        {Config, "CDeviceDtmBase::Config", To(S::Configured, {S::Initialized}), S_OK, Logged::Warning},
        {SetCommunication, "CDeviceDtmBase::SetCommunication", To(S::CommunicationSet, {S::Configured}), S_OK,
         Logged::Error},
        {ReleaseCommunication, "CDeviceDtmBase::ReleaseCommunication", To(S::Configured, {S::CommunicationSet}), S_OK,
         Logged::Error},
        {OnAbort, "CDeviceDtmBase::OnAbort", To(S::CommunicationSet, {S::CommunicationSet}), S_OK, Logged::Error},
        {PrepareToDelete, "CDeviceDtmBase::PrepareToDelete", To(S::PreparedToDelete, {S::Configured}), S_OK,
         Logged::Error},
        {PrepareToRelease, "CDeviceDtmBase::PrepareToRelease",
         To(S::Zombie, {S::Created, S::InitializedNew, S::EnvironmentSet, S::Loaded, S::Initialized, S::Configured,
                        S::PreparedToDelete}),
         S_OK, Logged::Error},
        // Operations that only check it.
        {NotifyPreparedToRelease, "CDeviceDtmBase::NotifyPreparedToRelease", Stay({S::Zombie}), S_OK, Logged::Error},
        {SetLanguage, "CDeviceDtmBase::SetLanguage", Stay(environmentOn), S_OK, Logged::Error},
        {GetInformation, "CDeviceDtmBase::GetInformation", Stay(environmentOn), S_OK, Logged::Error},
        {GetDeviceIdentificationInformation, "IDtmInformation2::GetDeviceIdentificationInformation",
         Stay(environmentOn), S_OK, Logged::Error},
        {GetFunctions, "CDeviceDtmBase::GetFunctions", Stay(initializedOn), S_OK, Logged::Error},
        {GetChannels, "CDeviceDtmBase::GetChannels", Stay(initializedOn), S_FALSE, Logged::Error},
        {PrivateDialogEnabled, "CDeviceDtmBase::PrivateDialogEnabled", Stay(configuredOn), S_OK, Logged::Error},
        {GetParameters, "CDeviceDtmBase::GetParameters", Stay(configuredOn), S_OK, Logged::Error},
        {SetParameters, "CDeviceDtmBase::SetParameters", Stay(configuredOn), S_OK, Logged::Error},
        {GetDocumentation, "CDeviceDtmBase::GetDocumentation", Stay(configuredOn), S_FALSE, Logged::Error},
        {Import, "CDeviceDtmBase::Import", Stay({S::Configured}), S_OK, Logged::Error},
        {Export, "CDeviceDtmBase::Export", Stay({S::Configured}), S_OK, Logged::Error},
        {PrepareToReleaseCommunication, "CDeviceDtmBase::PrepareToReleaseCommunication", Stay({S::CommunicationSet}),
         S_OK, Logged::Error},
        {OnConnectResponse, "CDeviceDtmBase::OnConnectResponse", Stay({S::CommunicationSet}), S_OK, Logged::Error},
        {OnTransactionResponse, "CDeviceDtmBase::OnTransactionResponse", Stay({S::CommunicationSet}), S_OK,
         Logged::Error},
        {CancelAction, "CDeviceDtmBase::CancelAction", Stay({S::CommunicationSet}), S_OK, Logged::Error},
        {DownloadRequest, "CDeviceDtmBase::DownloadRequest", Stay({S::CommunicationSet}), S_OK, Logged::Error},
        {UploadRequest, "CDeviceDtmBase::UploadRequest", Stay({S::CommunicationSet}), S_OK, Logged::Error},
        {OnlineCompare, "IDtmOnlineDiagnosis::Compare", Stay({S::CommunicationSet}), S_FALSE, Logged::Error},
        {OnlineGetDeviceStatus, "IDtmOnlineDiagnosis::GetDeviceStatus", Stay({S::CommunicationSet}), S_FALSE,
         Logged::Error},
        {InitCompare, "CDeviceDtmBase::InitCompare",
         Stay({S::Created, S::InitializedNew, S::EnvironmentSet, S::Loaded, S::Initialized, S::Configured,
               S::CommunicationSet, S::Zombie}),
         S_OK, Logged::Nothing},
    };
    return rows;
}

// Gives the number, not a name, because the refusal text ends in the number: the state with value
// 10 becomes "10".
std::string StateName(DtmState state) { return std::to_string(static_cast<int>(state)); }

TEST(DtmStateMachine, EveryOperationOfTheProductTableIsInTheExpectedTable)
{
    // The table test walks only the expected rows, so an operation added to the product table
    // would go unnoticed there. Comparing the two sequences catches added, missing, repeated and
    // reordered operations.
    std::vector<DtmOperation> expected;
    for (const Row& row : ExpectedTable()) expected.push_back(row.operation);
    std::vector<DtmOperation> actual;
    for (const DtmOperationRule& rule : GetDtmOperationRules()) actual.push_back(rule.operation);
    EXPECT_EQ(actual, expected);
}

TEST(DtmStateMachine, AcceptsLeadsOnAndRefusesAsTheTableSays)
{
    for (const Row& row : ExpectedTable()) {
        for (DtmState state : kAllDtmStates) {
            SCOPED_TRACE(std::string(row.logName) + " in state " + StateName(state));
            // Created anew for each pair and before CheckDtmState, so the messages counted below
            // come from this one operation and state.
            wren::test::LogCapture capture;
            const auto accepted = row.accepted.find(state);
            // An empty optional means accepted. The HRESULT alone could not say so, since S_OK is
            // also the refusal value of many rows.
            const std::optional<HRESULT> refusal = CheckDtmState(row.operation, state);
            if (accepted != row.accepted.end()) {
                EXPECT_TRUE(IsDtmOperationAccepted(row.operation, state));
                EXPECT_FALSE(refusal.has_value());
                // The next state is checked for accepted pairs only; the table makes no statement
                // about what GetNextDtmState returns after a refusal.
                EXPECT_EQ(GetNextDtmState(row.operation, state), accepted->second);
                EXPECT_TRUE(capture.Messages().empty());
                continue;
            }
            EXPECT_FALSE(IsDtmOperationAccepted(row.operation, state));
            // ASSERT rather than EXPECT, because the next line dereferences the optional, which is
            // undefined when it is empty. A failure here ends the whole test, leaving the
            // remaining pairs unchecked.
            ASSERT_TRUE(refusal.has_value());
            EXPECT_HR(row.refusal, *refusal);
            // Config refused in a state numbered 6, for instance, must read
            // "CDeviceDtmBase::Config state machine failed, current state = 6".
            const std::string text =
                std::string(row.logName) + " state machine failed, current state = " + StateName(state);
            EXPECT_EQ(GetDtmStateRefusalText(row.operation, state), text);
            switch (row.logged) {
            case Logged::Error:
                EXPECT_EQ(capture.Messages(log4cxx::Level::getError()), std::vector<std::string>{text});
                // The filtered check above sees one level only; the total count also rules out a
                // further message at another level.
                EXPECT_EQ(capture.Messages().size(), 1u);
                break;
            case Logged::Warning:
                EXPECT_EQ(capture.Messages(log4cxx::Level::getWarn()), std::vector<std::string>{text});
                EXPECT_EQ(capture.Messages().size(), 1u);
                break;
            // Of the states named in the table, InitCompare is refused only in PreparedToDelete.
            // The refusal text is still expected above, though nothing may be logged.
            case Logged::Nothing: EXPECT_TRUE(capture.Messages().empty()); break;
            }
        }
    }
}

TEST(DtmStateMachine, StateNumbersAreFixed)
{
    // Pins both the values and the order of kAllDtmStates. The table test would not notice a
    // renumbering, because StateName casts the same enum, yet the numbers show up in the log text.
    std::vector<int> actual;
    for (DtmState state : kAllDtmStates) actual.push_back(static_cast<int>(state));
    EXPECT_EQ(actual, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 10, 11}));
}

// The roads a frame takes, each step accepted where the one before left the state.
TEST(DtmStateMachine, TheFramesRoadsRunThroughAndRefuseTheirShortCuts)
{
    using enum DtmOperation;
    // A sequence of operations starting from Created, with the state it must end in.
    struct Road {
        const char* name;
        std::vector<DtmOperation> steps;
        DtmState end;
    };
    // The new instance, traced: Created -> InitializedNew -> EnvironmentSet -> Initialized ->
    // Configured. A restored one goes Created -> Loaded -> Initialized -> Configured, because
    // Environment leads from Loaded straight to Initialized and InitNew drops out.
    const Road roads[] = {
        {"new instance", {PersistInitNew, Environment, InitNew, Config}, S::Configured},
        {"restored instance", {LoadStream, Environment, Config}, S::Configured},
        {"online and back twice",
         {PersistInitNew, Environment, InitNew, Config, SetCommunication, PrepareToReleaseCommunication,
          ReleaseCommunication, SetCommunication, ReleaseCommunication},
         S::Configured},
        {"deletion", {LoadPropertyBag, Environment, Config, PrepareToDelete, PrepareToRelease}, S::Zombie},
        {"release before the device type", {PersistInitNew, Environment, PrepareToRelease}, S::Zombie},
        {"loaded again after release", {PersistInitNew, Environment, PrepareToRelease, LoadStream}, S::Loaded},
        {"restored instance given up before Config", {LoadStream, Environment, PrepareToRelease}, S::Zombie},
        {"restored instance given up before Environment", {LoadStream, PrepareToRelease}, S::Zombie},
        {"never used", {PrepareToRelease}, S::Zombie},
        {"given up before its environment", {PersistInitNew, PrepareToRelease}, S::Zombie},
    };
    wren::test::LogCapture capture;
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        // Reset for each road, so no road depends on where the previous one ended.
        DtmState state = DtmState::Created;
        for (DtmOperation step : road.steps) {
            // Stops at the first refused step, since going on from there would only produce
            // follow-up failures.
            ASSERT_TRUE(IsDtmOperationAccepted(step, state)) << GetDtmOperationRule(step).logName;
            state = GetNextDtmState(step, state);
        }
        EXPECT_EQ(state, road.end);
    }
    // The short cuts the frame must not take.
    EXPECT_FALSE(IsDtmOperationAccepted(InitNew, S::Loaded)) << "a restored instance takes no device type";
    // Covers both a repeated InitNew and one attempted by a restored instance after Environment,
    // as each is in Initialized by then.
    EXPECT_FALSE(IsDtmOperationAccepted(InitNew, S::Initialized));
    EXPECT_FALSE(IsDtmOperationAccepted(Environment, S::EnvironmentSet)) << "a second environment";
    // ReleaseCommunication has to come first; it leads back to Configured, where both
    // PrepareToDelete and PrepareToRelease are accepted.
    EXPECT_FALSE(IsDtmOperationAccepted(PrepareToDelete, S::CommunicationSet)) << "online";
    EXPECT_FALSE(IsDtmOperationAccepted(PrepareToRelease, S::CommunicationSet)) << "online";
    // PersistInitNew is accepted in Created alone, so an instance that has loaded its data cannot
    // be started as new.
    EXPECT_FALSE(IsDtmOperationAccepted(PersistInitNew, S::Loaded));
}

}  // namespace
