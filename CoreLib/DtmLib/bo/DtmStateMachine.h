#pragma once
// The FDT life cycle of a DTM instance: its numbered states, the frame's operations that are
// checked against them, and one table that says for each operation in which states it is
// accepted, where it leads and how it is refused.
//
// Every checked operation of the device DTM base starts with CheckDtmState: a refusal is
// logged there, in one place ("<log name> state machine failed, current state = <number>"),
// and the operation returns the refusal's HRESULT without doing anything else. An accepted
// operation does its work and moves to GetNextDtmState at the point its work says.
//
// The data-access operations (synchronous and asynchronous reads and writes, the waits) are
// refused only in Zombie, with texts of their own; they are not in this table.
//
// Any thread (the table is constant; logging is thread-safe).

#include "platform/com/HResult.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace DtmLib {

// The numbers are fixed: they are logged and handed out as application data.
enum class DtmState : std::int32_t {
    Created = 0,
    InitializedNew = 1,
    EnvironmentSet = 2,
    Loaded = 3,
    Initialized = 4,
    Configured = 5,
    CommunicationSet = 6,
    PreparedToDelete = 10,
    Zombie = 11,
};

// Every state, in the order of their numbers.
inline constexpr DtmState kAllDtmStates[] = {
    DtmState::Created,          DtmState::InitializedNew,   DtmState::EnvironmentSet,
    DtmState::Loaded,           DtmState::Initialized,      DtmState::Configured,
    DtmState::CommunicationSet, DtmState::PreparedToDelete, DtmState::Zombie,
};

// The operations the table knows.
enum class DtmOperation {
    PersistInitNew,  // IPersistPropertyBag::InitNew and IPersistStreamInit::InitNew
    LoadPropertyBag,
    LoadStream,
    Environment,  // also inside IDtm2::Environment2
    InitNew,      // IDtm::InitNew
    Config,
    SetCommunication,  // with a channel
    ReleaseCommunication,
    OnAbort,
    PrepareToDelete,
    PrepareToRelease,
    NotifyPreparedToRelease,
    SetLanguage,
    GetInformation,
    GetDeviceIdentificationInformation,
    GetFunctions,
    GetChannels,
    PrivateDialogEnabled,
    GetParameters,
    SetParameters,
    GetDocumentation,
    Import,
    Export,
    PrepareToReleaseCommunication,
    OnConnectResponse,
    OnTransactionResponse,
    CancelAction,
    DownloadRequest,
    UploadRequest,
    OnlineCompare,          // IDtmOnlineDiagnosis::Compare
    OnlineGetDeviceStatus,  // IDtmOnlineDiagnosis::GetDeviceStatus
    InitCompare,
};

// How a refusal is logged.
enum class RefusalLog { Error, Warning, None };

struct DtmOperationRule {
    DtmOperation operation;
    const char* logName;         // the refusal text begins with it
    std::uint32_t acceptedMask;  // bit n set: accepted in the state numbered n
    HRESULT refusal;             // what the refused operation returns (its answer flag stays FALSE)
    RefusalLog log;
};

// Every rule, one per operation.
std::span<const DtmOperationRule> GetDtmOperationRules();
const DtmOperationRule& GetDtmOperationRule(DtmOperation operation);

bool IsDtmOperationAccepted(DtmOperation operation, DtmState state);
// The state an accepted operation leads to; the state itself for the operations that only check.
DtmState GetNextDtmState(DtmOperation operation, DtmState from);
// "<log name> state machine failed, current state = <number>".
std::string GetDtmStateRefusalText(DtmOperation operation, DtmState state);

// Empty when the operation is accepted in the state; otherwise logs the refusal (at the
// rule's level) and gives the refusal's HRESULT.
[[nodiscard]] std::optional<HRESULT> CheckDtmState(DtmOperation operation, DtmState state);

}  // namespace DtmLib
