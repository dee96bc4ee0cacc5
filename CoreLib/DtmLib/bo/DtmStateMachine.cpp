/*
 * Answers from one constant table whether an operation may run in a given life-cycle state, what a
 * refusal returns and how it is logged. A caller hands its operation and current state to
 * CheckDtmState, which tests the state's bit in the rule's mask and, on a refusal, builds the
 * text, logs it and returns the rule's HRESULT. GetNextDtmState is a separate switch that does not
 * test acceptance, so its answer counts only for an operation that was accepted. The current state
 * is not kept here; the caller holds it and passes it in. Lookups index the table by the
 * operation's number, which is why two static_asserts tie the rows to the enumeration.
 */
#include "DtmLib/bo/DtmStateMachine.h"

#include "DtmLib/logging/DtmLogger.h"

#include <cassert>

namespace DtmLib {

namespace {

// The state's number is the bit position, so numbers must stay below 32: Configured (5) gives 0x20
// and Zombie (11) gives 0x800.
constexpr std::uint32_t Bit(DtmState state) { return 1u << static_cast<std::int32_t>(state); }

// Listed by hand: a state added to DtmState must be added here too, or PrepareToRelease and
// InitCompare, whose masks are cut from this one, will refuse it.
constexpr std::uint32_t kEveryState =
    Bit(DtmState::Created) | Bit(DtmState::InitializedNew) | Bit(DtmState::EnvironmentSet) | Bit(DtmState::Loaded) |
    Bit(DtmState::Initialized) | Bit(DtmState::Configured) | Bit(DtmState::CommunicationSet) |
    Bit(DtmState::PreparedToDelete) | Bit(DtmState::Zombie);
// The states in which the frame has given the environment and not yet taken the instance down.
constexpr std::uint32_t kEnvironmentTaken = Bit(DtmState::EnvironmentSet) | Bit(DtmState::Initialized) |
                                            Bit(DtmState::Configured) | Bit(DtmState::CommunicationSet);
// A new instance gets here through InitNew, a loaded one directly through Environment.
constexpr std::uint32_t kInitializedOn =
    Bit(DtmState::Initialized) | Bit(DtmState::Configured) | Bit(DtmState::CommunicationSet);
// These operations stay available while a channel is set, whereas Import, Export and
// PrepareToDelete take Configured alone.
constexpr std::uint32_t kConfiguredOn = Bit(DtmState::Configured) | Bit(DtmState::CommunicationSet);
constexpr std::uint32_t kOnline = Bit(DtmState::CommunicationSet);

using enum DtmOperation;
using enum RefusalLog;

// One row per operation, in the order of the enumeration.
constexpr DtmOperationRule kRules[] = {
    {PersistInitNew, "CDeviceDtmBase::InitNew", Bit(DtmState::Created), S_FALSE, Error},
    {LoadPropertyBag, "CDeviceDtmBase::Load", Bit(DtmState::Created) | Bit(DtmState::Zombie), S_FALSE, Error},
    {LoadStream, "CDeviceDtmBase::Load(LPSTREAM)", Bit(DtmState::Created) | Bit(DtmState::Zombie), S_FALSE, Error},
    {Environment, "CDeviceDtmBase::Environment", Bit(DtmState::InitializedNew) | Bit(DtmState::Loaded), S_OK, Error},
    {InitNew, "CDeviceDtmBase::InitNew", Bit(DtmState::EnvironmentSet), S_OK, Error},
    {Config, "CDeviceDtmBase::Config", Bit(DtmState::Initialized), S_OK, Warning},
    {SetCommunication, "CDeviceDtmBase::SetCommunication", Bit(DtmState::Configured), S_OK, Error},
    {ReleaseCommunication, "CDeviceDtmBase::ReleaseCommunication", kOnline, S_OK, Error},
    {OnAbort, "CDeviceDtmBase::OnAbort", kOnline, S_OK, Error},
    {PrepareToDelete, "CDeviceDtmBase::PrepareToDelete", Bit(DtmState::Configured), S_OK, Error},
    // Whatever the frame's earlier calls achieved (a failed load, a refused Environment, no use
    // at all), the instance can be released: only a set channel must go first.
    {PrepareToRelease, "CDeviceDtmBase::PrepareToRelease",
     kEveryState & ~(Bit(DtmState::CommunicationSet) | Bit(DtmState::Zombie)), S_OK, Error},
    {NotifyPreparedToRelease, "CDeviceDtmBase::NotifyPreparedToRelease", Bit(DtmState::Zombie), S_OK, Error},
    {SetLanguage, "CDeviceDtmBase::SetLanguage", kEnvironmentTaken, S_OK, Error},
    {GetInformation, "CDeviceDtmBase::GetInformation", kEnvironmentTaken, S_OK, Error},
    {GetDeviceIdentificationInformation, "IDtmInformation2::GetDeviceIdentificationInformation", kEnvironmentTaken,
     S_OK, Error},
    {GetFunctions, "CDeviceDtmBase::GetFunctions", kInitializedOn, S_OK, Error},
    {GetChannels, "CDeviceDtmBase::GetChannels", kInitializedOn, S_FALSE, Error},
    {PrivateDialogEnabled, "CDeviceDtmBase::PrivateDialogEnabled", kConfiguredOn, S_OK, Error},
    {GetParameters, "CDeviceDtmBase::GetParameters", kConfiguredOn, S_OK, Error},
    {SetParameters, "CDeviceDtmBase::SetParameters", kConfiguredOn, S_OK, Error},
    {GetDocumentation, "CDeviceDtmBase::GetDocumentation", kConfiguredOn, S_FALSE, Error},
    {Import, "CDeviceDtmBase::Import", Bit(DtmState::Configured), S_OK, Error},
    {Export, "CDeviceDtmBase::Export", Bit(DtmState::Configured), S_OK, Error},
    {PrepareToReleaseCommunication, "CDeviceDtmBase::PrepareToReleaseCommunication", kOnline, S_OK, Error},
    {OnConnectResponse, "CDeviceDtmBase::OnConnectResponse", kOnline, S_OK, Error},
    {OnTransactionResponse, "CDeviceDtmBase::OnTransactionResponse", kOnline, S_OK, Error},
    {CancelAction, "CDeviceDtmBase::CancelAction", kOnline, S_OK, Error},
    {DownloadRequest, "CDeviceDtmBase::DownloadRequest", kOnline, S_OK, Error},
    {UploadRequest, "CDeviceDtmBase::UploadRequest", kOnline, S_OK, Error},
    {OnlineCompare, "IDtmOnlineDiagnosis::Compare", kOnline, S_FALSE, Error},
    {OnlineGetDeviceStatus, "IDtmOnlineDiagnosis::GetDeviceStatus", kOnline, S_FALSE, Error},
    {InitCompare, "CDeviceDtmBase::InitCompare", kEveryState & ~Bit(DtmState::PreparedToDelete), S_OK, None},
};

// InitCompare stands for the last enumerator; an operation added after it has to take its place
// here.
static_assert(std::size(kRules) == static_cast<std::size_t>(InitCompare) + 1, "one rule per operation");

// The count alone would let two rows trade places, and each would then answer for the other's
// operation. Comparing every row with its index rules that out while compiling.
constexpr bool RulesFollowTheEnumeration()
{
    for (std::size_t i = 0; i < std::size(kRules); ++i) {
        if (static_cast<std::size_t>(kRules[i].operation) != i) return false;
    }
    return true;
}
static_assert(RulesFollowTheEnumeration(), "rows in the order of DtmOperation");

}  // namespace

// The span points into the constant table, so it stays valid for the whole run of the program.
std::span<const DtmOperationRule> GetDtmOperationRules() { return kRules; }

const DtmOperationRule& GetDtmOperationRule(DtmOperation operation)
{
    const auto index = static_cast<std::size_t>(operation);
    // The precondition is a real enumerator; with NDEBUG defined the assert is gone and keeping
    // the range is up to the caller alone.
    assert(index < std::size(kRules));
    return kRules[index];
}

bool IsDtmOperationAccepted(DtmOperation operation, DtmState state)
{
    const auto number = static_cast<std::int32_t>(state);
    // Shifting by a negative count or by 32 and more is undefined, so such numbers are refused
    // first. A number without a state, such as 7, passes here and is refused because no mask holds
    // its bit.
    if (number < 0 || number >= 32) return false;
    return (GetDtmOperationRule(operation).acceptedMask & (1u << number)) != 0;
}

DtmState GetNextDtmState(DtmOperation operation, DtmState from)
{
    switch (operation) {
    case PersistInitNew: return DtmState::InitializedNew;
    case LoadPropertyBag:
    case LoadStream: return DtmState::Loaded;
    // From Loaded (3) this skips EnvironmentSet and gives Initialized (4); from InitializedNew (1)
    // it gives EnvironmentSet (2), where InitNew is still to come.
    case Environment: return from == DtmState::Loaded ? DtmState::Initialized : DtmState::EnvironmentSet;
    case InitNew: return DtmState::Initialized;
    case Config:
    case ReleaseCommunication: return DtmState::Configured;
    case SetCommunication:
    // OnAbort stays in CommunicationSet, so ReleaseCommunication must still follow before
    // PrepareToRelease is accepted.
    case OnAbort: return DtmState::CommunicationSet;
    case PrepareToDelete: return DtmState::PreparedToDelete;
    case PrepareToRelease: return DtmState::Zombie;
    default: return from;
    }
}

std::string GetDtmStateRefusalText(DtmOperation operation, DtmState state)
{
    // GetFunctions in EnvironmentSet, for example, gives "CDeviceDtmBase::GetFunctions state
    // machine failed, current state = 2".
    return std::string(GetDtmOperationRule(operation).logName) +
           " state machine failed, current state = " + std::to_string(static_cast<std::int32_t>(state));
}

std::optional<HRESULT> CheckDtmState(DtmOperation operation, DtmState state)
{
    if (IsDtmOperationAccepted(operation, state)) return std::nullopt;
    const DtmOperationRule& rule = GetDtmOperationRule(operation);
    switch (rule.log) {
    case Error: DTM_LOG_ERROR(GetDtmStateRefusalText(operation, state)); break;
    case Warning: DTM_LOG_WARN(GetDtmStateRefusalText(operation, state)); break;
    case None: break;
    }
    // A refusal is often a success code. Config in CommunicationSet (6) tests bit 0x40 against the
    // mask 0x20, logs a warning and returns S_OK, so the caller must ask whether the optional
    // holds a value and not whether the HRESULT failed.
    return rule.refusal;
}

}  // namespace DtmLib
