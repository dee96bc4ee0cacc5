#pragma once
// LocalValueReadCommand, LocalValueWriteCommand: the commands of items whose value the device
// DTM keeps for the user-interface (the choices of the update-rate methods). Each serves one
// item, whose name is also the business object's application-data key of its value; nothing is
// sent to the device. The classes that the configuration names derive from these and give the
// key.
//
// One request, one thread (the data source's); no locks. The business object guards what it
// keeps.

#include "hartlib/ReadCommand.h"
#include "hartlib/WriteCommand.h"

// The business object keeps no value under the key.
inline constexpr DtmLib::StatusCode kStatusNoApplicationData{0x8000002Eu};

class LocalValueReadCommand : public HartLib::ReadCommand {
    DECLARE_DYNAMIC(LocalValueReadCommand)

public:
    // Nothing, 0x80000000 (logged) when items do not ask for the key; else one result with the
    // value the business object keeps, status 0, or an empty value with 0x8000002E when it keeps
    // none (0x80000000 without a business object). Returns the result's status.
    [[nodiscard]] DtmLib::StatusCode Read(const DtmLib::ItemCollection& items,
                                          DtmLib::ItemValueResultCollection& results) override;

protected:
    virtual const wchar_t* Key() const = 0;
};

class LocalValueWriteCommand : public HartLib::WriteCommand {
    DECLARE_DYNAMIC(LocalValueWriteCommand)

public:
    // Hands each value of the key to the business object: a value it took (S_OK and handled) gets
    // status 0, one it did not 0x80000000 (logged). Values of other names are skipped. Returns 0
    // when a value was taken, else 0x80000000.
    [[nodiscard]] DtmLib::StatusCode Write(DtmLib::ItemValueCollection values,
                                           DtmLib::ItemResultCollection& results) override;
    // The business object takes the value as it is: nothing is refused here.
    std::wstring WriteValueRefusal(const DtmLib::ItemValue&) override { return {}; }

protected:
    virtual const wchar_t* Key() const = 0;
};
