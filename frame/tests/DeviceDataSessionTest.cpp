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
        {"loop_current_mode=5", "cannot write loop_current_mode: The loop current mode is 0 (disabled) or 1"},
        {"pv_damping=33", "cannot write pv_damping: The damping must be between 0 and 32 seconds."},
        {"pv_damping=-5", "cannot write pv_damping: The damping must be between 0 and 32 seconds."},
        {"pv_damping=fast", "cannot write pv_damping: the value is not valid"},
        {"pv_range_units=7", "cannot write pv_range_units: The range units are a temperature"},  // a pressure unit
        {"sensor1_digital_units=7", "cannot write sensor1_digital_units: The sensor units are a temperature"},
        {"lowerRange_value=900", "cannot write lowerRange_value: The lower range value must lie within"},
        {"lowerRange_value=-300", "cannot write lowerRange_value: The lower range value must lie within"},
        {"upperRange_value=900", "cannot write upperRange_value: The upper range value must lie within"},
        {"join_mode=7", "cannot write join_mode: The join mode is 0, 1 or 2."},
        {"tag=TAG-LONGER", "cannot write tag: The tag holds at most 8 characters."},
        {"alert_7_name=LOW-ALARM", "cannot write alert_7_name: The alarm name holds at most 8 characters."},
        // Past the validators: the DTM cannot send it, or the device's answer.
        {"date=13/1/2011", "date: '13/1/2011' is no date from 1/1/1900 to 12/31/2155"},
        {"date=yesterday", "date: 'yesterday' is not a date written month/day/year"},
        {"date=2/30/2011", "date: '2/30/2011' is not a calendar date: February 2011 has 28 days"},
        {"upperRange_value=-1", "refused with response code 9"},  // below the lower range value
        {"compat_burst_trig_mode_0=9", "refused with response code 13"},
        {"compat_burst_trig_class_1=3", "refused with response code 11"},
        {"compat_burst_trig_units_2=7", "refused with response code 12"},
        {"compat_burst_vars_1_0=17", "refused with response code 2"},
        {"compat_burst_cmd_0=13", "refused with response code 2"},
        {"compat_burst_mode_1=9", "refused with response code 2"},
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
