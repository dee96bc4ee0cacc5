#pragma once
// HartCommand: the base of every HART command object, and the table that turns the name of a
// command-specific response code into a status.

#include "hartlib/HartExchange.h"

#include "DtmLib/config/ConfigurationElementDefinition.h"
#include "DtmLib/data/DtmCommand.h"
#include "DtmLib/data/ItemCollections.h"
#include "DtmLib/data/Items.h"

#include "platform/automation/ComVariant.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

struct IGenericDtm;

namespace DtmLib {
class HostToDeviceConverter;
}

namespace HartLib {

class HartCommandDefinition;
class HartDataSource;
class HartParameterDefinition;

// Base of the HART commands. The data source creates one object per command for one read or
// write request (its name, definition, business object and configuration helper set by the
// generic command creation), adds itself, fills the status map, calls Read or Write with the
// command's items and deletes it. Used only on the thread that runs the request; no locks.
class HartCommand : public DtmLib::DtmCommand {
    DECLARE_DYNAMIC(HartCommand)

public:
    HartCommand();
    ~HartCommand() override;

    // Reads the items and appends their results. The base fails with 0x80000000 and appends
    // nothing; reading commands override it.
    [[nodiscard]] virtual DtmLib::StatusCode Read(const DtmLib::ItemCollection& items,
                                                  DtmLib::ItemValueResultCollection& results);
    // Writes the values and appends their results. The base fails with 0x80000000 and
    // appends nothing; writing commands override it.
    [[nodiscard]] virtual DtmLib::StatusCode Write(DtmLib::ItemValueCollection values,
                                                   DtmLib::ItemResultCollection& results);

    // Enters every response name with its status. The map is not emptied first; a name
    // entered again takes the new status. A command without its own entries looks names up in
    // the one table of the process (SharedCommandStatusMap) instead.
    void InitializeCommandStatusMap();
    static const std::map<std::wstring, DtmLib::StatusCode>& SharedCommandStatusMap();
    // The name of the first "responseCode" of the definition's "responseCodes" whose code
    // equals responseCode; empty when there is none. Codes outside 0 to 255 never match.
    std::wstring GetResponseName(int responseCode) const;
    // The status that CommandStatusMap (or else the shared table) holds for the response name,
    // compared exactly; 0x80000000, logged, when neither holds it.
    [[nodiscard]] DtmLib::StatusCode GetCommandSpecificStatusCode(const std::wstring& responseName) const;

    // Why the command cannot send value: the refusal of its field's converter (a number with a
    // fraction for an integer field, a text too long...). Empty when it can, and when no request
    // field of the command carries the item as such (a bit of a register, a constant). A command
    // that sends no converted fields answers empty.
    virtual std::wstring WriteValueRefusal(const DtmLib::ItemValue& value);

    // The definition as the HART command element it is; null when there is none.
    HartCommandDefinition* GetHartDefinition() const;
    // The data source that created the command; not owned.
    HartDataSource* GetDataSource() const { return _DataSource; }
    void SetDataSource(HartDataSource* dataSource) { _DataSource = dataSource; }

protected:
    // Edited registers of bit fields, by register item name.
    using RegisterValues = std::map<std::wstring, CComVariant>;

    // The status of a response code: the configured name's entry in CommandStatusMap.
    [[nodiscard]] DtmLib::StatusCode StatusOfResponseCode(int responseCode) const;
    // Reads the items through the data source and appends to values those read without
    // failure. The read's status.
    [[nodiscard]] DtmLib::StatusCode ReadIntoValues(DtmLib::ItemCollection items, DtmLib::ItemValueCollection& values);
    // The request bytes of a write, in parameter order. Bit fields (parameters with a
    // "processItemName") that are written are merged first into their register, which comes
    // from an earlier merge, values, a fresh cache entry or a read of the device, in this
    // order; the edited register replaces the register's entry in values (so that its own
    // parameter sends it) and goes to *registers; a bit field adds no bytes itself. Every other
    // parameter adds its converter's bytes: a constant its "value" text, others their first
    // entry in values or, with cacheFallback, their cached value; a value the device holds adds
    // the bytes the device gave for it (ReadHeldField), which no converter may alter or refuse. A field that cannot be built
    // (no value, no converter, a refused conversion, an unknown register) fails the request:
    // logged with who, a failure status returned, *bytes to be dropped.
    [[nodiscard]] DtmLib::StatusCode BuildWriteRequest(const DtmLib::ConfigurationElementList* parameters,
                                                       DtmLib::ItemValueCollection& values, bool cacheFallback,
                                                       const std::string& who, std::vector<unsigned char>* bytes,
                                                       RegisterValues* registers);
    // Reads into values the request's fields that the caller did not give (missing), so that they
    // go back as the device holds them. When one of them no command reads (a join key), or the
    // read fails, nothing is sent: each written item fails with a message naming the items it
    // must be written with, or those that could not be read; the failure status is returned.
    [[nodiscard]] DtmLib::StatusCode ReadOtherFields(const DtmLib::ItemCollection& missing,
                                                     const std::vector<std::wstring>& written,
                                                     DtmLib::ItemValueCollection& values, const std::string& who,
                                                     DtmLib::ItemResultCollection& results);
    // "command 34 (Write_Primary_Variable_Damping_Value)".
    std::wstring CommandText() const;
    // The bytes the device holds for the parameter when value is the value they read as: those
    // kept from the last read, or, when the item has not been read, those of a read of it now.
    // Nothing when the device holds another value or cannot be read. The refusal converter gave
    // for value stays as it was.
    std::optional<std::vector<unsigned char>> ReadHeldField(const HartParameterDefinition& parameter,
                                                            const VARIANT& value,
                                                            DtmLib::HostToDeviceConverter& converter);
    // The status every written item gets from a write response: a communication error gives
    // 0x80000016, a communication status 0x80000002, a response of neither kind 0x8000000B, a
    // command response its code's status (0 for code 0).
    [[nodiscard]] DtmLib::StatusCode WriteResponseStatus(const HartResponse& response, const std::string& who) const;
    // After a write exchange: one result with status per item the caller gave (reported), not for
    // the fields the command read to complete its request; a refusal carries the message of
    // RefusalMessage, a warning the device's answer (ResponseText). Cachable items of values are expired; edited registers are cached only when
    // the write did not fail.
    void CompleteWrite(const DtmLib::ItemValueCollection& values, const std::vector<std::wstring>& reported,
                       const HartResponse& response, DtmLib::StatusCode status, const RegisterValues& registers,
                       const std::string& who, DtmLib::ItemResultCollection& results);
    // The command and its answer: "command 34 (Write_Primary_Variable_Damping_Value) <verb> response
    // code 64, Command not implemented" (", which the command does not define" for a code it has no
    // name for).
    std::wstring ResponseText(const HartResponse& response, const wchar_t* verb) const;
    // What the device refused: "command 34 (Write_Primary_Variable_Damping_Value) refused with
    // response code 64, Command not implemented; it carried pv_damping".
    std::wstring RefusalMessage(const HartResponse& response, const std::vector<std::wstring>& items) const;
    // One result per named item with status (no value) and the message, if any.
    static void FailItems(const std::vector<std::wstring>& names, DtmLib::StatusCode status,
                          DtmLib::ItemResultCollection& results, const std::wstring& message = {});

    HartDataSource* _DataSource = nullptr;
    // Why the last BuildWriteRequest refused a field, for the user ("message: the character ...");
    // empty when its converter gave no reason.
    std::wstring _WriteRefusal;
    // Response name to status; case-sensitive.
    std::map<std::wstring, DtmLib::StatusCode> CommandStatusMap;
};

// The name of the first "responseCode" of the command definition's "responseCodes" whose code
// equals responseCode; empty when there is none (or no definition). Codes outside 0 to 255 never
// match.
std::wstring ResponseNameOf(const DtmLib::ConfigurationElementDefinition* command, int responseCode);

// The text of a status that a command-specific response gives ("busy" gives "busy",
// "Command_not_implemented" "Command not implemented"): the first response name with that status,
// underscores as spaces; empty when no response name has it.
std::wstring ResponseTextOfStatus(DtmLib::StatusCode status);
// The same, the text of that response name in the DTM's string table (strings may be null).
std::wstring ResponseTextOfStatus(DtmLib::StatusCode status, IGenericDtm* strings);

// The text of a response name for the user: its text in the DTM's string table
// ("burst_condition_conflict_label" gives "Burst condition conflict"); without strings or an entry,
// the name with underscores as spaces.
std::wstring ResponseNameText(const std::wstring& name, IGenericDtm* strings);

}  // namespace HartLib
