// The response names of the HART commands and their statuses, as every command carries them.

#include "hartlib/HartCommand.h"

#include "platform/automation/Bstr.h"
#include "platform/automation/ComBstr.h"
#include "platform/gendtm/GenericDtm.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace HartLib {

namespace {

// One row of the table that both directions of lookup use. By name, the rows go into maps, where a
// later row with the same name would replace an earlier one; by status, ResponseTextOfStatus scans
// the rows from the top, where the earlier row is preferred. The place of a new row therefore
// matters when its status is already taken: put above device_variable_not_allowed with 0x800000C2,
// it would supply the fallback text for that status instead.
struct ResponseStatus {
    // Points to a string literal, so it stays valid for the whole run and nothing has to free it.
    // It doubles as the key into the DTM's string table, so a changed spelling loses both the
    // status of the configured response name and its text.
    const wchar_t* name;
    // A plain number, which keeps the table a compile-time constant; StatusCode objects are made
    // from it when a map is filled. Several rows may carry the same number: aux_do_indx_oor and
    // aux_do_polarity_oor both have 0x80000179, so a status cannot in general be turned back into
    // the name it came from.
    std::uint32_t status;
};

// Names as the "responseCode" elements of the HART configuration use them, compared exactly
// ("Command_Response_Truncated" and "command_response_truncated" are two entries).
constexpr ResponseStatus ResponseStatuses[] = {
    {L"no_command_specific_errors", 0x00000000U},
    {L"response_8_good_79", 0x00000008U},
    {L"warning_engineering_units_label", 0x04000007U},
    {L"update_failure", 0x04000008U},
    {L"write_burst_period_misc_warning_desc_label", 0x0400000BU},
    {L"burst_condition_conflict_label", 0x0400000CU},
    {L"Update_time_adjusted", 0x0400000DU},
    {L"Network_ID_change_pending", 0x0400000EU},
    {L"Update_period_increased", 0x0400000FU},
    {L"Dynamic_Variables_Returned_for_Device_Variables", 0x04000010U},
    {L"read_static_data_material_misc_warning_desc_label", 0x04000013U},
    {L"warning_Unknow_Responsecode_eleven_label", 0x04000014U},
    {L"set_to_nearest_possible_value", 0x04000015U},
    {L"device_family_status_label", 0x04000017U},
    {L"write_burst_period_misc_error_desc_label", 0x04000018U},
    {L"Undefined_response_code", 0x04000019U},
    {L"sensor_not_communicating", 0x0400001AU},
    {L"Trend_not_active_label", 0x0400001BU},
    {L"PV_TF_Linear", 0x0400001CU},
    {L"Update_period_or_debounce_interval_adjusted", 0x0400001DU},
    {L"Update_times_adjusted", 0x0400001EU},
    {L"Update_rate_uncertain", 0x0400001FU},
    {L"command_response_truncated", 0x04000020U},
    // Code 14 of commands 35 and 48: the values were applied, the status bytes were read.
    {L"span_too_small", 0x040000CBU},
    {L"Status_bytes_mismatch", 0x04000129U},
    {L"BadTimeOut", 0x80000016U},
    {L"invalid_selection", 0x800000A4U},
    {L"passed_parameter_too_large", 0x800000A5U},
    {L"passed_parameter_too_small", 0x800000A6U},
    {L"access_restricted", 0x800000B7U},
    {L"busy", 0x800000BAU},
    {L"too_few_data_bytes_recieved", 0x800000BCU},
    {L"xmtr_specific_command_error", 0x800000BDU},
    {L"in_write_protect_mode", 0x800000BEU},
    {L"invalid_write_device_variable", 0x800000BFU},
    {L"invalid_device_variable", 0x800000C0U},
    {L"invalid_units", 0x800000C1U},
    {L"device_variable_not_allowed", 0x800000C2U},
    {L"device_variable_not_allowed_label", 0x800000C2U},
    {L"delayed_response_initiated", 0x800000C3U},
    {L"delayed_response_running", 0x800000C4U},
    {L"delayed_response_dead", 0x800000C5U},
    {L"delayed_response_conflict", 0x800000C6U},
    {L"applied_process_too_high", 0x800000C7U},
    {L"applied_process_too_low", 0x800000C8U},
    {L"excess_correction_attempted", 0x800000C9U},
    {L"computational_error", 0x800000CAU},
    {L"failure_info_text_label", 0x800000CCU},
    {L"invalid_alert_num_info_text_label", 0x800000CDU},
    {L"invalid_alert_var_info_text_label", 0x800000CEU},
    {L"invalid_alert_mode_info_text_label", 0x800000CFU},
    {L"invalid_alert_units_info_text_label", 0x800000D0U},
    {L"invalid_alert_dead_band_info_text_label", 0x800000D1U},
    {L"alert_window_beyond_xmtr_var_limits_text_label", 0x800000D2U},
    {L"invalid_alert_direction_info_text_label", 0x800000D3U},
    {L"invalid_span", 0x800000D6U},
    {L"new_LRV_pushed_URV_over_USL", 0x800000D7U},
    {L"device_specific_status_0_DB_3_text_label", 0x800000D8U},
    {L"write_transmitter_info_data_entry_error_1_desc_label", 0x800000D9U},
    {L"write_transmitter_info_data_entry_error_2_desc_label", 0x800000DAU},
    {L"write_transmitter_info_data_entry_error_3_desc_label", 0x800000DBU},
    {L"write_transmitter_info_data_entry_error_4_desc_label", 0x800000DCU},
    {L"Invalid_burst_message", 0x800000DEU},
    {L"Burst_condition_conflict", 0x800000DFU},
    {L"Insufficient_bandwidth", 0x800000E1U},
    {L"Request_declined", 0x800000E3U},
    {L"Key_change_failed", 0x800000E4U},
    {L"Force_join_declined", 0x800000E6U},
    {L"lower_range_value_too_high", 0x800000E7U},
    {L"lower_range_value_too_low", 0x800000E8U},
    {L"upper_range_value_too_high", 0x800000E9U},
    {L"upper_range_value_too_low", 0x800000EAU},
    {L"URV_and_LRV_out_of_limits", 0x800000EBU},
    {L"command_response_truncated_label", 0x800000ECU},
    {L"dynamic_variables_returned_device_label", 0x800000EDU},
    {L"invalid_sensor_type_code", 0x800000F0U},
    {L"invalid_sensor_connection_code", 0x800000F1U},
    {L"invalid_alert_variable_label", 0x800000F2U},
    {L"alert_window_beyond_transmitter_label", 0x800000F3U},
    {L"invalid_alert_direction_label", 0x800000F4U},
    {L"warning_update_rate_set_nearest_label", 0x800000F5U},
    {L"battery_capacity_starting_current_label", 0x800000F6U},
    {L"battery_capacity_starting_current_label1", 0x800000F7U},
    {L"battery_capacity_knee_percentage_label", 0x800000F8U},
    {L"battery_capacity_knee_percentage_label1", 0x800000F9U},
    {L"battery_capacity_knee_temp_comp_label", 0x800000FAU},
    {L"battery_capacity_knee_temp_comp_label1", 0x800000FBU},
    {L"invalid_date_code_detected_desc", 0x800000FCU},
    {L"read_static_data_material_misc_error_help", 0x800000FDU},
    {L"Invalid_device_variable_classification", 0x800000FFU},
    {L"Invalid_burst_trigger_mode_selection_code", 0x80000100U},
    {L"Command_Response_Truncated", 0x80000102U},
    {L"rserved_enum_label", 0x80000103U},
    {L"invalid_sensor_trim_calibration_type_text_label", 0x80000104U},
    {L"Invalid_network_ID", 0x80000106U},
    {L"invalid_lock_code", 0x80000107U},
    {L"cannot_lock_device", 0x80000108U},
    {L"radio_communication_label", 0x80000109U},
    {L"Invalid_Power_Mode", 0x80000111U},
    {L"invalid_visual_indicator_mode_label", 0x80000113U},
    {L"read_database_elements_data_entry_error_1_desc_label", 0x80000121U},
    {L"read_database_elements_data_entry_error_2_desc_label", 0x80000122U},
    {L"read_database_elements_data_entry_error_3_desc_label", 0x80000123U},
    {L"read_database_elements_data_entry_error_4_desc_label", 0x80000124U},
    {L"unable_to_squawk", 0x80000125U},
    {L"write_failure_label", 0x80000126U},
    {L"read_failure_label", 0x80000127U},
    {L"update_in_progress", 0x80000128U},
    {L"NV_Write_Failure", 0x8000012AU},
    {L"Invalid_Variable_Assignment", 0x8000012BU},
    {L"Invalid_Alert_Units_Code", 0x8000012CU},
    {L"Alert_Window_Beyond_Var_Limits", 0x8000012DU},
    {L"Update_period_or_debounce_interval_adjust", 0x8000012EU},
    {L"all_elements_been_read_label", 0x8000012FU},
    {L"database_search_error_label", 0x80000130U},
    {L"database_read_error_label", 0x80000131U},
    {L"database_is_empty_label", 0x80000132U},
    {L"invalid_alert_number_label", 0x80000133U},
    {L"invalid_variable_label", 0x80000134U},
    {L"invalid_alert_mode_label", 0x80000135U},
    {L"invalid_alert_units_label", 0x80000136U},
    {L"invalid_alert_deadband_label", 0x80000137U},
    {L"alert_variable_beyond_limit_label", 0x80000138U},
    {L"invalid_discrete_input_type_label", 0x80000139U},
    {L"invalid_variable_repoting_label", 0x8000013AU},
    {L"invalid_lcd_mode_label", 0x8000013BU},
    {L"invalid_display_option_label", 0x8000013DU},
    {L"invalid_battery_capacity_voltage_label", 0x8000013EU},
    {L"battery_capacity_starting_voltage_label", 0x8000013FU},
    {L"battery_capacity_starting_voltage_label1", 0x80000140U},
    {L"battery_capacity_knee_voltage_label", 0x80000141U},
    {L"battery_capacity_knee_voltage_label1", 0x80000142U},
    {L"invalid_battery_capacity_current_label", 0x80000143U},
    {L"fault_time_low_high_label", 0x80000144U},
    {L"set_to_nearest_label", 0x80000145U},
    {L"invalid_discrete_variable_classification_label", 0x80000146U},
    {L"invalid_fault_mode_label", 0x80000147U},
    {L"invalid_fault_value_label", 0x80000148U},
    {L"invalid_override_mode_label", 0x80000149U},
    {L"invalid_override_value_label", 0x8000014AU},
    {L"invalid_transmitter_variable_label", 0x8000014BU},
    {L"dr_initiated_label", 0x8000014DU},
    {L"dr_running_label", 0x8000014EU},
    {L"dr_dead_label", 0x8000014FU},
    {L"dr_conflict_label", 0x80000150U},
    {L"invalid_power_mode_label", 0x80000151U},
    {L"BadSimulationFileAccessDenied_Label", 0x80000152U},
    {L"invalid_mode_selection", 0x80000153U},
    {L"invalid_poll_address_selection", 0x80000154U},
    {L"in_multidrop_mode", 0x80000155U},
    {L"invalid_analog_output_number_code", 0x80000156U},
    {L"not_in_proper_anlg_output_mode", 0x80000157U},
    {L"invalid_flange_type", 0x80000158U},
    {L"invalid_liner_material_code", 0x80000159U},
    {L"invalid_sensor_material_code", 0x8000015AU},
    {L"aux_invalid_sensor_type_code_label", 0x8000015BU},
    {L"aux_spcl_mass_conv_oor", 0x8000015CU},
    {L"invalid_base_mass_time_units", 0x8000015DU},
    {L"invalid_base_mass_flow_units", 0x8000015EU},
    {L"aux_frequency_oor", 0x8000015FU},
    {L"aux_flow_rate_factor_oor", 0x80000160U},
    {L"aux_pulses_per_unit_oor", 0x80000161U},
    {L"aux_units_per_pulse_oor", 0x80000162U},
    {L"aux_polarity_oor", 0x80000163U},
    {L"aux_fo_mode_oor", 0x80000164U},
    {L"aux_flow_switch_oor", 0x80000165U},
    {L"aux_spcl_vol_conv_oor", 0x80000166U},
    {L"invalid_base_volume_time_units", 0x80000167U},
    {L"invalid_base_volume_flow_units", 0x80000168U},
    {L"aux_fo_disabled_oor", 0x80000169U},
    {L"aux_di_disabled_oor", 0x8000016AU},
    {L"aux_density_high_limit_oor", 0x8000016BU},
    {L"aux_density_low_limit_oor", 0x8000016CU},
    {L"aux_slug_duration_oor", 0x8000016DU},
    {L"aux_density_cutoff_oor", 0x8000016EU},
    {L"aux_density_units_oor", 0x8000016FU},
    {L"aux_CoilorStartingRegisterOutofRange", 0x80000170U},
    {L"aux_IllegalCoilValue", 0x80000171U},
    {L"aux_dens_temp_grad_oor_label", 0x80000172U},
    {L"aux_dens_freq_const1_oor_label", 0x80000173U},
    {L"aux_dens_freq_const2_oor_label", 0x80000174U},
    {L"aux_flow_temp_const_oor_label", 0x80000175U},
    {L"aux_flow_freq_const_oor_label", 0x80000176U},
    {L"aux_maximum_zeroing_time_oor", 0x80000177U},
    {L"aux_maximum_pulse_width_oor", 0x80000178U},
    {L"aux_do_indx_oor", 0x80000179U},
    {L"aux_do_polarity_oor", 0x80000179U},
    {L"aux_FaultIndicationInvalid", 0x8000017AU},
    {L"aux_do_state_oor", 0x8000017BU},
    {L"aux_do_disabled", 0x8000017CU},
    {L"aux_analog_fault_level_oor", 0x8000017DU},
    {L"aux_fault_timeout_oor", 0x8000017EU},
    {L"aux_invalid_output_number_code", 0x8000017FU},
    {L"aux_alarm_severity_oor", 0x80000180U},
    {L"aux_alarm_integer_oor", 0x80000181U},
    {L"aux_fdcalval_oor", 0x80000182U},
    {L"aux_d3_oor", 0x80000183U},
    {L"aux_d4_oor", 0x80000184U},
    {L"aux_k3_oor", 0x80000185U},
    {L"aux_k4_oor", 0x80000186U},
    {L"aux_invalid_cutoff_type_code_label", 0x80000187U},
    {L"aux_low_cutoff_oor", 0x80000188U},
    {L"aux_d1_oor", 0x80000189U},
    {L"aux_d2_oor", 0x8000018AU},
    {L"aux_k1_oor", 0x8000018BU},
    {L"aux_k2_oor", 0x8000018CU},
    {L"aux_temp_comp_oor", 0x8000018DU},
    {L"aux_zero_pres_corr_resp_label", 0x8000018EU},
    {L"aux_dens_pres_corr_resp_label", 0x8000018FU},
    {L"aux_flow_pres_corr_resp_label", 0x80000190U},
    {L"aux_invalid_option_label", 0x80000191U},
    {L"aux_static_pres_resp_label", 0x80000192U},
    {L"aux_mass_fact_oor", 0x80000193U},
    {L"aux_dens_fact_oor", 0x80000194U},
    {L"aux_invalid_chan_a", 0x80000195U},
    {L"aux_invalid_chan_b", 0x80000196U},
    {L"aux_invalid_chan_c", 0x80000197U},
    {L"aux_invalid_chan_a_power", 0x80000198U},
    {L"aux_invalid_chan_b_power", 0x80000199U},
    {L"aux_invalid_chan_c_power", 0x8000019AU},
    {L"aux_pc_setpointA_oor", 0x8000019BU},
    {L"aux_pc_setpointB_oor", 0x8000019CU},
    {L"aux_MinimumAmplitudeOutofRange", 0x8000019DU},
    {L"aux_MaximumAmplitudeOutofRange", 0x8000019EU},
    {L"aux_ThresholdOutofRange", 0x8000019FU},
    {L"aux_TimeoutOutofRange", 0x800001A0U},
    {L"aux_SamplePositionOutofRange", 0x800001A1U},
    {L"aux_vol_fact_oor", 0x800001A2U},
    {L"aux_invalid_chan_b_c", 0x800001A3U},
    {L"aux_static_temp_resp_label", 0x800001A4U},
    {L"aux_pc_indx_oor", 0x800001A5U},
    {L"aux_pc_pv_code_oor", 0x800001A6U},
    {L"aux_pc_action_oor", 0x800001A7U},
    {L"aux_SimulationModeoutofrange", 0x800001A8U},
    {L"aux_FixedValueOutofRange", 0x800001A9U},
    {L"aux_PeriodOutofRange", 0x800001AAU},
    {L"aux_enable_fcf_out_of_range", 0x800001ACU},
    {L"aux_output_state_out_of_range", 0x800001ADU},
    {L"aux_stiffness_limit_set_point_out_of_range", 0x800001AEU},
    {L"aux_dataset_out_of_range", 0x800001AFU},
    {L"aux_di_indx_oor", 0x800001B0U},
    {L"aux_di_assign_oor", 0x800001B1U},
    {L"aux_di_action_oor", 0x800001B2U},
    {L"text_too_high", 0x800001B3U},
    {L"text_too_low", 0x800001B4U},
    {L"com_write_alert_info_rc_70", 0x800001B5U},
    {L"com_write_transmitter_info_10_label", 0x800001B6U},
    {L"com_write_transmitter_info_rc_9", 0x800001B7U},
    {L"invalid_simulation_value_label", 0x800001B8U},
    {L"invalid_discrete_varaible_index_label", 0x800001B9U},
    {L"invalid_discrete_variable_connection_label", 0x800001BAU},
    {L"invalid_device_variable_code", 0x800001BCU},
    {L"Offset_Value_too_large_label", 0x800001BDU},
    {L"Offset_Value_too_small_label", 0x800001BEU},
    {L"Low_Flow_Cut_off_Value_too_Large", 0x800001BFU},
    {L"Low_Flow_Cut_off_Value_too_Small", 0x800001C0U},
    {L"X_Value_too_large", 0x800001C1U},
    {L"X_Value_too_small", 0x800001C2U},
    {L"Y_Value_too_large", 0x800001C3U},
    {L"Y_Value_too_small", 0x800001C4U},
    {L"Sensor_Disabled_Not_Available", 0x800001D6U},
    {L"NV_Failure", 0x800001D7U},
    {L"Invalid_Value_Integer_Scaling_Method", 0x800001D8U},
    {L"Invalid_Value_RS485_Port_Baud_Rate", 0x800001D9U},
    {L"Out_of_Range_Command_Turn_Around_Delay", 0x800001DAU},
    {L"Invalid_Selection_Float_Format", 0x800001DBU},
    {L"Invalid_Value_BSAP_Address", 0x800001DCU},
    {L"Invalid_Value_BSAP_Group_Number", 0x800001DDU},
    {L"Invalid_Value_Modbus_Node_Address", 0x800001DEU},
    {L"InvalidSelectionRTDFail_to_Mode", 0x800001DFU},
    {L"Coefficients_Out_of_Range", 0x800001E0U},
    {L"Invalid_Selection_Primary_Variable_Selection", 0x800001E1U},
    {L"Invalid_Selection_Secondary_Variable_Selection", 0x800001E2U},
    {L"Invalid_Selection_Tertiary_Variable_Selection", 0x800001E3U},
    {L"Invalid_Selection_Quaternary_Variable_Selection", 0x800001E4U},
    {L"Invalid_Value_LCD_Scroll_Time", 0x800001E5U},
    {L"Invalid_Value_LCD_Display_Bit_Mask", 0x800001E6U},
    {L"Invalid_Value_Damping_Factor", 0x800001E7U},
    {L"SensorCommunicationsFailure", 0x800001E8U},
    {L"ConflictcommunicationNetworkPort", 0x800001E9U},
    {L"ShiftOutofRange", 0x800001EAU},
    {L"ProcessVariablehasBadStatus", 0x800001EBU},
    {L"CalibrationAlreadyinProgress", 0x800001ECU},
    {L"ProcessVariableinSimulationMode", 0x800001EDU},
    {L"InvalidValueScaleX1", 0x800001EEU},
    {L"InvalidValueScaleX2", 0x800001EFU},
    {L"InvalidValueScaleY1", 0x800001F0U},
    {L"InvalidValueScaleY2", 0x800001F1U},
    {L"IncorrectScalingMethod", 0x800001F2U},
    {L"InvalidValueScaleFactor", 0x800001F3U},
    {L"TrimPointValueTooLarge", 0x800001F4U},
    {L"TrimPointValueTooSmall", 0x800001F5U},
    {L"InvalidSelectionTrimType", 0x800001FAU},
    {L"InvalidSelectionSimulationEnabled", 0x800001FBU},
    {L"InvalidSelectionExecuteCalibration", 0x800001FCU},
    {L"InvalidSelectionCalType", 0x800001FDU},
    {L"WorngCommand", 0x800001FEU},
    {L"pressure_to_large", 0x800001FFU},
    {L"pressure_to_small", 0x80000200U},
    {L"scaled_variable_to_large", 0x80000201U},
    {L"scaled_variable_to_small", 0x80000202U},
    {L"Valuewastoohigh", 0x80000203U},
    {L"Valuewastoolow", 0x80000204U},
    {L"units_4_20_set_to_limits", 0x80000205U},
    {L"invalid_sensor_number_help", 0x80000206U},
    {L"cannot_change_string", 0x80000207U},
    {L"drift_alert_help", 0x80000208U},
    {L"write_drift_alert_options_10_help", 0x80000209U},
    {L"write_drift_alert_options_13_help", 0x8000020AU},
    {L"loi_menu_active_string", 0x8000020BU},
    {L"invalid_password", 0x8000020CU},
    {L"not_in_proper_current_mode", 0x8000020DU},
    {L"write_alarm_levels_10_help", 0x8000020EU},
    {L"write_alarm_levels_11_help", 0x8000020FU},
    {L"write_alarm_levels_12_help", 0x80000210U},
    {L"write_alarm_levels_13_help", 0x80000211U},
    {L"invalid_trim_point_units_code", 0x80000213U},
    {L"trim_location_not_set_to_user", 0x80000214U},
    {L"configuration_change_counter_mismatch", 0x80000215U},
    {L"TransmitterSpecificError", 0x80000216U},
    {L"failedEmptypipedetected_label", 0x80000217U},
    {L"InvalidSecurityCodeEntered", 0x80000218U},
    {L"FeatureNotLicensed", 0x80000219U},
    {L"FeatureNotAvailable", 0x8000021AU},
    {L"ECL1greaterthanECL2", 0x8000021BU},
    {L"ECLaboveEPtriggerlevel", 0x8000021CU},
    {L"invalid_config_calib", 0x8000021DU},
    {L"passed_parameter_too_small_desc_rtd", 0x80000228U},
    {L"passed_parameter_too_large_desc_rtd", 0x80000229U},
    {L"invalid_display_item_label", 0x8000022AU},
    {L"invalid_power_source_label", 0x8000022BU},
    {L"Invalid_trend_number_label", 0x8000022CU},
    // Code 64: the device did not execute the command.
    {L"Command_not_implemented", 0x8000022DU},
};

}  // namespace

// Without a string table the text comes from the names alone: 0x8000020C gives "invalid password",
// and 0x80000219 gives "FeatureNotLicensed", which has no underscore to replace.
std::wstring ResponseTextOfStatus(DtmLib::StatusCode status) { return ResponseTextOfStatus(status, nullptr); }

namespace {

// The text of the name in the string table; none when the table lacks it (it gives the key back).
std::optional<std::wstring> TableText(const std::wstring& name, IGenericDtm* strings)
{
    // Both callers pass their string table straight through, so null is an ordinary case and must
    // be stopped before the call below. An empty name has nothing to look up. Returning no value,
    // not an empty string, lets the callers tell that they have to fall back to the name.
    if (strings == nullptr || name.empty()) return std::nullopt;
    // Receives the string from GetString and releases it when the function returns, on each of the
    // return paths below.
    CComBSTR text;
    // Two checks are needed because FAILED is true only for negative results: a call that ends
    // with S_FALSE passes it and is caught by the length if it brought no text. The temporary
    // CComBSTR for the key lives until the end of this whole condition, so it outlasts the call.
    if (FAILED(strings->GetString(CComBSTR(name.c_str()), &text)) || text.Length() == 0) return std::nullopt;
    std::wstring found = wren::BstrToWString(text);
    // A table that answers with the key itself counts as having no entry, so that the caller can
    // make the name readable. Without this test invalid_password would reach the user with its
    // underscore, not as "invalid password". The comparison is exact, so an answer that differs
    // only in case is taken as a real text.
    if (found == name) return std::nullopt;
    return found;
}

}  // namespace

// Walks the table itself, since the maps are keyed by name and cannot be searched by status. The
// one pass has two possible results: the text of the first matching name that the string table
// knows, or, when it knows none, the first matching name with its underscores replaced. For
// 0x800000C2, if the string table has an entry for device_variable_not_allowed_label only, that
// entry's text is returned; if it has neither name, the answer is "device variable not allowed".
std::wstring ResponseTextOfStatus(DtmLib::StatusCode status, IGenericDtm* strings)
{
    // Several names share a status: the first that the string table has speaks for it.
    const wchar_t* first = nullptr;
    for (const ResponseStatus& entry : ResponseStatuses) {
        // The whole number has to match: 0x0400000C finds burst_condition_conflict_label and never
        // Burst_condition_conflict, which stands under 0x800000DF.
        if (entry.status != status.GetCode()) continue;
        // Returning inside the loop lets table order decide among names that have a text. A match
        // without a text does not end the search, because a later name with the same status may
        // still have one.
        if (std::optional<std::wstring> text = TableText(entry.name, strings)) return *text;
        // Set once, at the first match. Without the null test 0x80000179 would fall back to "aux
        // do polarity oor", the last of its names, and not to "aux do indx oor".
        if (first == nullptr) first = entry.name;
    }
    // Null is enough here, because the string table has already been tried for every name with
    // this status, including the first, and gave no text. A status that stands in no row, such as
    // 0x80000000, leaves first null and gives an empty string, which callers can test.
    return first != nullptr ? ResponseNameText(first, nullptr) : std::wstring();
}

// Turns a response name, such as GetResponseName returns, into words for the user. Unlike
// ResponseTextOfStatus it does not need the name to be in ResponseStatuses, so a configured name
// without a status still gets a text.
std::wstring ResponseNameText(const std::wstring& name, IGenericDtm* strings)
{
    // The unchanged name is the key into the string table, so the underscores must not be replaced
    // before this lookup.
    if (std::optional<std::wstring> text = TableText(name, strings)) return *text;
    std::wstring text = name;
    // Each underscore becomes one space and nothing else changes. Capitals, spelling and endings
    // remain, so Trend_not_active_label reads "Trend not active label" and WorngCommand, which has
    // no underscore, comes out as it is. An empty name, for which TableText gives nothing, stays
    // empty.
    std::replace(text.begin(), text.end(), L'_', L' ');
    return text;
}

// Fills this command's own map from the table. GetCommandSpecificStatusCode looks there first and
// then in the shared map, and both are built from the same rows, so a command that skips this call
// gets the same statuses for these names. The call costs a copy of every row per command object.
void HartCommand::InitializeCommandStatusMap()
{
    for (const ResponseStatus& entry : ResponseStatuses) {
        // Where insert would keep what is there, insert_or_assign replaces it: a command that has
        // given busy another status before this call gets 0x800000BA back. Statuses of its own
        // therefore have to be entered after this call to last. Names that the table lacks are
        // left untouched.
        CommandStatusMap.insert_or_assign(entry.name, DtmLib::StatusCode(entry.status));
    }
}

// The one map that all commands in the process can look in without filling their own. It is handed
// out as a const reference, so a lookup copies nothing and cannot change it.
const std::map<std::wstring, DtmLib::StatusCode>& HartCommand::SharedCommandStatusMap()
{
    // A function-local static is built at the first call, and the language makes a second thread
    // wait until it is complete. After that the map is const and never changes, so lookups from
    // several threads need no lock. The lambda lets the map be filled in a loop and still be
    // declared const.
    static const std::map<std::wstring, DtmLib::StatusCode> shared = [] {
        std::map<std::wstring, DtmLib::StatusCode> map;
        for (const ResponseStatus& entry : ResponseStatuses) {
            // Same rule as in InitializeCommandStatusMap, so that a name listed twice would give
            // the same status from either map, that of its last row.
            map.insert_or_assign(entry.name, DtmLib::StatusCode(entry.status));
        }
        return map;
    }();
    // The reference stays valid until statics are destroyed at the end of the process, so callers
    // may hold on to it while they run.
    return shared;
}

}  // namespace HartLib
