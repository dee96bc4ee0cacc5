// The device data against the simulated Wren through the command line: every writable item goes
// to the device and reads back equal, bad values are refused with the codes a Wren gives, and
// "DEVICE_STATUS" follows the device's status bytes through the alert groups.

#include "frame/FrameCommands.h"

#include "FrameTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DeviceDataSessionTest : public wren::test::RegisteredFrameTest {
protected:
    // The exit code and what the command printed.
    std::pair<int, std::string> Run(std::vector<std::string> args)
    {
        wren::test::File out{std::tmpfile()};
        args.push_back("--quiet");
        const int exit = wren::frame::RunCommand(args, out.get(), out.get());
        return {exit, wren::test::Contents(out.get())};
    }
};

// One write per item, read back through the same command line; the printed value is the item
// formatted as its configuration says.
TEST_F(DeviceDataSessionTest, EveryWritableItemReadsBackAsWritten)
{
    struct Case {
        const char* assignment;
        const char* shown;  // what "write" prints when it reads the item back
    };
    const Case cases[] = {
        {"tag=TT-101", "tag = TT-101"},
        {"longTag=Boiler feed temperature", "longTag = Boiler feed temperature"},
        {"descriptor=BOILER INLET", "descriptor = BOILER INLET"},
        {"message=CHECKED 2026", "message = CHECKED 2026"},
        {"date=2/28/2024", "date = 2/28/2024"},
        {"final_assembly_number=4242", "final_assembly_number = 4242"},
        {"polling_address=15", "polling_address = 15"},
        {"pv_damping=2.5", "pv_damping = 2.5"},
        {"sensor1_digital_units=33", "sensor1_digital_units = "},
        {"upperRange_value=150", "upperRange_value = 150"},
        {"lowerRange_value=-10", "lowerRange_value = -10"},
        {"compat_update_per_1=3840000", "compat_update_per_1 = 3840000"},  // 120 s in units of 1/32 ms
        // No validator (the pages take seconds): the device keeps its shortest period, 1 s.
        {"compat_update_per_0=0", "compat_update_per_0 = 32000"},
        {"compat_burst_cmd_2=48", "compat_burst_cmd_2 = "},
        {"compat_burst_vars_0_2=3", "compat_burst_vars_0_2 = "},
        {"compat_burst_trig_mode_0=1", "compat_burst_trig_mode_0 = "},
        {"compat_burst_mode_2=1", "compat_burst_mode_2 = "},
        {"join_mode=1", "join_mode = "},
        {"network_id=4321", "network_id = 4321"},
        {"sensor_1_type=2", "sensor_1_type = "},  // a resistance type: it takes the connection the device has
        {"sensor_1_connection=2", "sensor_1_connection = "},
        {"sensor_1_special_snsr_coeff_0=100.5", "sensor_1_special_snsr_coeff_0 = 100.5000"},
        {"sensor_1_special_snsr_coeff_1=0.00385", "sensor_1_special_snsr_coeff_1 = 3.850000e-03"},
        {"alert_7_name=LO TEMP", "alert_7_name = LO TEMP"},
        {"device_status_mask=3", "device_status_mask = 3"},
        {"standardized_status_3_mask=13", "standardized_status_3_mask = 13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignment);
        const auto [exit, text] = Run({"write", c.assignment});
        EXPECT_EQ(exit, wren::frame::kExitOk) << text;
        EXPECT_NE(text.find(c.shown), std::string::npos) << text;
    }
}

// A value that one of its item's validators refuses is refused as on a page, with the validator's
// message, and nothing is sent; a value that passes them and that the Wren does not take is
// refused with the code of the public command specifications. (The device's codes for the values
// the validators stop are checked on the simulator itself.)
TEST_F(DeviceDataSessionTest, BadValuesAreRefusedAsTheDtmAndAWrenRefuseThem)
{
    struct Case {
        const char* assignment;
        const char* refusal;
    };
    const Case cases[] = {
        {"polling_address=64", "cannot write polling_address: The polling address must be between 0 and 63."},
        {"loop_current_mode=5", "cannot write loop_current_mode: 5 is no code Loop Current Mode takes; it takes 0 ("},
        {"pv_damping=33", "cannot write pv_damping: The damping must be between 0 and 32 seconds."},
        {"pv_damping=-5", "cannot write pv_damping: The damping must be between 0 and 32 seconds."},
        {"pv_damping=fast", "cannot write pv_damping: the value is not valid"},
        {"pv_range_units=7", "cannot write pv_range_units: 7 is no code"},  // a pressure unit
        {"sensor1_digital_units=7", "cannot write sensor1_digital_units: 7 is no code"},
        {"join_mode=7", "cannot write join_mode: 7 is no code Join Mode takes; it takes 0 ("},
        {"compat_burst_trig_mode_0=9", "cannot write compat_burst_trig_mode_0: 9 is no code"},
        {"compat_burst_trig_class_1=3", "cannot write compat_burst_trig_class_1: 3 is no code"},
        {"compat_burst_trig_units_2=7", "cannot write compat_burst_trig_units_2: 7 is no code"},
        {"compat_burst_vars_1_0=17", "cannot write compat_burst_vars_1_0: 17 is no code"},
        {"compat_burst_cmd_0=13", "cannot write compat_burst_cmd_0: 13 is no code"},
        {"compat_burst_mode_1=9", "cannot write compat_burst_mode_1: 9 is no code"},
        {"power_mode=9", "cannot write power_mode: 9 is no code"},
        {"trend_device_variable_code=7", "cannot write trend_device_variable_code: 7 is no code"},
        {"lock_device_code=4", "cannot write lock_device_code: 4 is no code"},
        {"tag=TAG-LONGER", "cannot write tag: The tag holds at most 8 characters."},
        {"alert_7_name=LOW-ALARM", "cannot write alert_7_name: The alarm name holds at most 8 characters."},
        // Past the validators: the DTM cannot send it, or the device's answer.
        {"date=13/1/2011", "date: '13/1/2011' is no date from 1/1/1900 to 12/31/2155"},
        {"date=yesterday", "date: 'yesterday' is not a date written month/day/year"},
        {"date=2/30/2011", "date: '2/30/2011' is not a calendar date: February 2011 has 28 days"},
        {"upperRange_value=-1", "refused with response code 9"},  // below the lower range value
        // Range values: judged by the range write in the units it sends, before sending.
        {"lowerRange_value=900",
         "lowerRange_value: The lower range value must lie within the sensor limits, -200 to 850 degC."},
        {"lowerRange_value=-300", "lowerRange_value: The lower range value must lie within"},
        {"upperRange_value=900", "upperRange_value: The upper range value must lie within"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignment);
        const auto [exit, text] = Run({"write", c.assignment});
        EXPECT_EQ(exit, wren::frame::kExitFailed) << text;
        EXPECT_NE(text.find(c.refusal), std::string::npos) << text;
        // A value a validator refused is not sent.
        const bool validated = std::string(c.refusal).rfind("cannot write", 0) == 0;
        EXPECT_EQ(text.find("nothing was written") != std::string::npos, validated) << text;
    }
}

// What the device said besides the value: a write it carried out with a warning is told as a read
// with a warning is (the exit code stays 0), and a response code the command does not define is
// named with the command, not left as a plain failure.
TEST_F(DeviceDataSessionTest, AnswersOfTheDeviceAreTold)
{
    struct Case {
        std::vector<std::string> args;
        int exit;
        const char* told;
    };
    const Case cases[] = {
        {{"write", "compat_update_per_0=1000"},
         wren::frame::kExitOk,
         "compat_update_per_0: written with a warning: command 103 (Write_Burst_Period_0) answered with response code "
         "8, Update time adjusted (status 0x0400000D)"},
        {{"write", "pv_damping=1.3", "--device-code", "34=8"},
         wren::frame::kExitOk,
         "pv_damping: written with a warning: command 34 (Write_Primary_Variable_Damping_Value) answered with response "
         "code 8, Set to the nearest possible value"},
        // The answer in the DTM's words, not its response name ("burst condition conflict label").
        {{"write", "compat_burst_trig_mode_0=0", "--device-code", "104=8"},
         wren::frame::kExitOk,
         "compat_burst_trig_mode_0: written with a warning: command 104 (Write_Burst_Trigger_0) answered with response "
         "code 8, Burst condition conflict (status 0x0400000C)"},
        {{"write", "network_id=4321", "--device-code", "773=8"},
         wren::frame::kExitOk,
         "network_id: written with a warning: command 773 (Write_Network_Id) answered with response code 8, Network ID "
         "change pending"},
        {{"write", "lowerRange_value=95"},
         wren::frame::kExitOk,
         "lowerRange_value: written with a warning: command 35 (Write_Primary_Variable_Range_Values) answered with "
         "response code 14, span too small"},
        {{"read", "tag", "--device-code", "13=14"},
         wren::frame::kExitFailed,
         "tag: not read: command 13 (Read_Tag_Descriptor_Date) answered response code 14, which the command does not "
         "define (status 0x80000000)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const auto [exit, text] = Run(c.args);
        EXPECT_EQ(exit, c.exit) << text;
        EXPECT_NE(text.find(c.told), std::string::npos) << text;
    }
}

TEST_F(DeviceDataSessionTest, DeviceStatusIsTheMostSevereAlertGroupTheStatusBytesSet)
{
    struct Case {
        std::vector<std::string> device;  // --device settings
        const char* status;
    };
    const Case cases[] = {
        {{}, "DEVICE_STATUS = 0"},
        {{"device_specific_status_3=128"}, "DEVICE_STATUS = 1"},  // sensor failure
        {{"standardized_status_0=16"}, "DEVICE_STATUS = 2"},      // supply voltage out of range
        {{"standardized_status_0=1"}, "DEVICE_STATUS = 3"},       // simulation active
        {{"extended_fld_device_status=4", "standardized_status_0=1"}, "DEVICE_STATUS = 1"},
        {{"standardized_status_0=16", "device_specific_status_5=16"}, "DEVICE_STATUS = 2"},
        {{"device_specific_status_5=2"}, "DEVICE_STATUS = 0"},  // a bit no alert reads
        {{"device_specific_status_0=1"}, "DEVICE_STATUS = 0"},  // ROM error: no alert, as on the Overview
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"read", "DEVICE_STATUS"};
        for (const std::string& setting : c.device) {
            args.push_back("--device");
            args.push_back(setting);
        }
        SCOPED_TRACE(c.status);
        const auto [exit, text] = Run(args);
        EXPECT_EQ(exit, wren::frame::kExitOk) << text;
        EXPECT_NE(text.find(c.status), std::string::npos) << text;
    }
}

}  // namespace
