// The codes the Wren takes for its enumerated items, row by row of the table generated from the
// catalogue: a request that carries a code the item does not take (sent as the DTM would send it,
// the DTM's own check left out) is refused with the response code the catalogue names for its
// command and changes nothing; the code the device holds goes back unchanged.
#include "devsim/WrenCodes.h"
#include "devsim/WrenSimulator.h"

#include "DevSimTestSupport.h"

#include "hartlib/HartConfiguration.h"
#include "testsupport/HResultChecks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using DevSim::Bytes;
using DevSim::Value;
using wren::test::ToUtf8;

constexpr std::uint16_t kExtendedCommand = 31;
constexpr std::size_t kExtendedNumberBytes = 2;

class WrenCodesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_OK(device.LoadCommands(wren::test::DataPath(L"HartConfiguration.xml")));
        commands->RegisterElementClasses();
        ASSERT_OK(commands->LoadConfiguration(wren::test::DataPath(L"HartConfiguration.xml")));
        commands->Initialize();
    }

    // The request of the command that writes the item, as the DTM builds it from the file: the
    // other fields as the device holds them, the item with the value given.
    DevSim::HartReply Write(const std::wstring& item, const Value& value)
    {
        HartLib::HartCommandDefinition* command = commands->GetWriteCommandDefinition(item);
        EXPECT_NE(command, nullptr);
        if (command == nullptr) return {};
        const bool extended = command->GetType() == L"TwoByteWriteCommand";
        Bytes data(extended ? kExtendedNumberBytes : 0, 0);
        if (extended) {
            data[0] = static_cast<std::uint8_t>(command->GetCommandNumber() >> 8);
            data[1] = static_cast<std::uint8_t>(command->GetCommandNumber() & 0xFF);
        }
        DtmLib::ConfigurationElementDefinition* transaction = command->GetChild(L"transaction");
        for (HartLib::HartParameterDefinition* field :
             wren::test::Parameters(DtmLib::TransactionDefinition::GetRequest(transaction))) {
            const DevSim::FieldLayout layout{field->GetType(), field->GetLength(), field->GetBitmask(),
                                             field->GetShiftRight(), field->GetBitPosition()};
            const std::size_t end = static_cast<std::size_t>(field->GetPosition() + DevSim::FieldSize(layout));
            if (data.size() < end) data.resize(end, 0);
            std::optional<Value> sent =
                field->GetName() == item ? std::optional<Value>(value) : device.Get(field->GetName());
            if (field->IsConstantParam()) sent = DevSim::ParseConstant(field->GetType(), field->GetValue());
            EXPECT_TRUE(sent &&
                        DevSim::EncodeField(layout, *sent, data, static_cast<std::size_t>(field->GetPosition())))
                << ToUtf8(field->GetName());
        }
        return device.Exchange({extended ? kExtendedCommand : command->GetCommandNumber(), data});
    }

    DevSim::WrenSimulator device;
    std::unique_ptr<HartLib::HartConfiguration> commands = std::make_unique<HartLib::HartConfiguration>();
};

TEST_F(WrenCodesTest, ACodeTheItemDoesNotTakeIsRefusedWithTheCodeOfItsCommand)
{
    ASSERT_FALSE(DevSim::EnumeratedItems().empty());
    for (const DevSim::EnumeratedItem& row : DevSim::EnumeratedItems()) {
        SCOPED_TRACE(ToUtf8(row.item));
        const Value held = *device.Get(row.item);
        const std::int64_t code = DevSim::FirstCodeNotTakenForTesting(row, DevSim::AsInteger(held));
        const DevSim::HartReply reply = Write(row.item, Value(code));
        EXPECT_EQ(reply.responseCode, row.refusal) << "code " << code;
        EXPECT_EQ(*device.Get(row.item), held) << "nothing stored";
    }
}

// A value the device holds is its own, whether the enumeration names it or not: the DTM writes
// the fields of a command that the user did not change as the device has them.
TEST_F(WrenCodesTest, TheCodeTheDeviceHoldsGoesBackUnchanged)
{
    const struct {
        const wchar_t* item;
        std::int64_t held;
    } cases[] = {
        {L"compat_burst_vars_6_0", 246},  // the primary variable: a code the enumeration does not name
        {L"power_mode", 7},               // a mode the device was given elsewhere
        {L"cjc_digital_units", 250},      // the terminal temperature not used
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.item));
        device.Set(c.item, Value(c.held));
        EXPECT_EQ(Write(c.item, Value(c.held)).responseCode, 0);
        EXPECT_EQ(DevSim::AsInteger(*device.Get(c.item)), c.held);
    }
}

}  // namespace
