#pragma once
// The extended-command classes: HART command numbers above 255 travel as command 31, whose
// request data begins with the real 16-bit command number, most significant byte first,
// followed by the request parameters' bytes.
//
// One request, one thread (the data source's); no locks.

#include "hartlib/ReadCommand.h"

namespace HartLib {

// Reads like ReadCommand, sending command 31 with the definition's "commandNumber" in front of
// the request bytes.
class TwoByteReadCommand : public ReadCommand {
    DECLARE_DYNCREATE(TwoByteReadCommand)

public:
    static constexpr std::uint16_t kExtendedCommand = 31;

    TwoByteReadCommand();
    ~TwoByteReadCommand() override;

    // The extended command number, then the base's bytes.
    [[nodiscard]] DtmLib::StatusCode CalculateDataToWrite(const DtmLib::ConfigurationElementList* parameters,
                                                          std::vector<unsigned char>* data) override;
    // Always 31.
    std::uint16_t GetCommandNumber() override;
};

// Writes the values with one command 31 exchange built from the parameters of the command's
// "transaction": parameters neither written, constant nor cached are read first; a parameter
// takes its written value, else its cached value. A field that cannot be built fails every
// value and nothing is sent. Every entry of the values gets the response's status; cachable
// items are expired.
class TwoByteWriteCommand : public HartCommand {
    DECLARE_DYNCREATE(TwoByteWriteCommand)

public:
    TwoByteWriteCommand();
    ~TwoByteWriteCommand() override;

    [[nodiscard]] DtmLib::StatusCode Write(DtmLib::ItemValueCollection values,
                                           DtmLib::ItemResultCollection& results) override;
};

}  // namespace HartLib
