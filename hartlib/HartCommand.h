#pragma once
// HartCommand: the base of every HART command object, and the table that turns the name of a
// command-specific response code into a status.

#include "DtmLib/data/DtmCommand.h"
#include "DtmLib/data/ItemCollections.h"
#include "DtmLib/data/Items.h"

#include <map>
#include <string>

namespace HartLib {

class HartCommandDefinition;
class HartDataSource;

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
    // entered again takes the new status.
    void InitializeCommandStatusMap();
    // The name of the first "responseCode" of the definition's "responseCodes" whose code
    // equals responseCode; empty when there is none. Codes outside 0 to 255 never match.
    std::wstring GetResponseName(int responseCode) const;
    // The status that CommandStatusMap holds for the response name, compared exactly;
    // 0x80000000, logged, when it holds none.
    [[nodiscard]] DtmLib::StatusCode GetCommandSpecificStatusCode(const std::wstring& responseName) const;

    // The definition as the HART command element it is; null when there is none.
    HartCommandDefinition* GetHartDefinition() const;
    // The data source that created the command; not owned.
    HartDataSource* GetDataSource() const { return _DataSource; }
    void SetDataSource(HartDataSource* dataSource) { _DataSource = dataSource; }

protected:
    HartDataSource* _DataSource = nullptr;
    // Response name to status; case-sensitive.
    std::map<std::wstring, DtmLib::StatusCode> CommandStatusMap;
};

}  // namespace HartLib
