#!/usr/bin/env python3
"""Writes the dialog sources of the upload and download dialogs' pages.

    transfer_pages.py DIALOG_DIR

The communication page (5049), the three upload pages (5041, 5043, 5045: every data control
disabled and read-only) and the two download pages (9785, 9787: a "Download" auto check box per
download group). The upload and download pages are taller than the visible page and scroll.
Groups are laid out in two columns, a label and its field a row; a field whose longest choice
needs more room than the row leaves it stands below its label, as wide as the group. Ids that the
pages' code or the expected contents name are fixed, the others are numbered from 8000. The output is committed and
reviewed; run this again after a change here and look at the difference.
"""

import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import measurement_screens as ms  # noqa: E402

ROW = 16
STACKED_ROW = ROW + 12  # a label over its field
HEAD = 12  # from a group box's top to its first row
LABEL_W = 112  # room for "Number of Response Preambles"
FIELD_W = 90
COMBO_W = 118  # room for "Electronics Temperature" beside the status indicator and the drop button
UNIT_W = ms.UNIT_W  # room for "Unknown Units"
FIELD_BESIDE_UNIT_W = FIELD_W - (UNIT_W - 40)  # a field with a unit or suffix beside it keeps the row's width
COLUMN_W = 264  # a column of groups (the page's scroll bar takes 12 units at its right)


TB, CB, CB2, CHK = "DTMDataTextBox", "DTMDataComboBox", "DTMDataComboBox2", "DTMDataCheckBox"


class Page(ms.Dialog):
    """A tall page: no bound on the height; labels and fields placed by rows."""

    def __init__(self, dialog_id, caption, comment, width):
        super().__init__(dialog_id, caption, comment)
        self.width = width
        self.next_id = 8000
        self.data_controls = 0
        self.static_labels = 0

    def place(self, y, h):
        self.bottom = max(self.bottom, y + h)

    def new_id(self):
        self.next_id += 1
        return self.next_id

    def key(self, key, x, y, w=LABEL_W):
        self.static_labels += 1
        self.label(self.new_id(), key, x, y + 2, w)

    def check(self, control_id, x, y):
        self.place(y, 10)
        self.lines.append(f'  <control id="{control_id}" class="Button" text="Download" '
                          f'style="BS_AUTOCHECKBOX | WS_TABSTOP" x="{x}" y="{y}" width="50" height="10"/>')

    def button(self, control_id, text, x, y, tabstop=True):
        self.place(y, 14)
        style = "BS_PUSHBUTTON" + (" | WS_TABSTOP" if tabstop else "")
        self.lines.append(f'  <control id="{control_id}" class="Button" text="{text}" style="{style}" '
                          f'x="{x}" y="{y}" width="70" height="14"/>')

    def field(self, control_id, kind, item, x, y, w=FIELD_W, read_only=False, caption=None, text_type=0,
              align=True, access=None, subscribe=True, value0=False):
        """A data control; read_only: persisted disabled with access 0 (the upload pages)."""
        self.data_controls += 1
        props = [("text", "idtmdatacontrol_name", item)]
        if read_only:
            props += [("bool", "idtmcontrol_enable", "false"), ("long", "idtmdatacontrol_access", 0)]
        elif access is not None:
            props.append(("long", "idtmdatacontrol_access", access))
        if not subscribe:
            props.append(("bool", "idtmdatacontrol_cansubscribe", "false"))
        height = ms.FIELD_H
        if kind == "DTMDataTextBox":
            if align and text_type != 4:
                props.append(("long", "alignment", 1))
            if text_type is not None:
                props.append(("long", "texttype", text_type))
        elif kind == "DTMDataCheckBox":
            props.append(("text", "idtmdatacontrolcaption_text", caption))
            if value0:
                props.append(("short", "idtmdatacontrol_value", 0))
            height = 10
        self.activex(control_id, kind, x, y, w, height, props)

    def unit(self, item, x, y, control_id=None, read_only=False):
        """A data label of a unit; read_only: persisted with access 0."""
        self.data_controls += 1
        self.data_label(control_id or self.new_id(), item, x, y + 2, UNIT_W)
        if read_only:
            self.lines.insert(len(self.lines) - 1, '    <long name="idtmdatacontrol_access">0</long>')

    def rows(self, x, y, rows, read_only=False, width=COLUMN_W - 16):
        """rows: (label key or None, control id or None, kind, item, extra) with extra a dict:
        unit=item / unit_id, seconds=True, suffix=key, text_type, w (the field's width), stacked
        (the field below its label, `width` wide), ... Returns the y below."""
        for label, control_id, kind, item, extra in rows:
            extra = dict(extra or {})
            stacked = extra.pop("stacked", False)
            label_w = extra.pop("label_w", width if stacked else LABEL_W)
            if label:
                self.key(label, x, y, label_w)
            fx, fy = (x, y + STACKED_ROW - ROW) if stacked else (x + LABEL_W + 4, y)
            unit, unit_id = extra.pop("unit", None), extra.pop("unit_id", None)
            unit_read_only = extra.pop("unit_read_only", False)
            suffix = extra.pop("suffix", None)
            beside = FIELD_BESIDE_UNIT_W if unit or suffix else FIELD_W
            w = extra.pop("w", width if stacked else COMBO_W if kind in (CB, CB2) else beside)
            self.field(control_id or self.new_id(), kind, item, fx, fy, w=w, read_only=read_only, **extra)
            if unit:
                self.unit(unit, fx + w + 4, fy, unit_id, unit_read_only)
            if suffix:
                self.key(suffix, fx + w + 4, fy, UNIT_W)
            y += STACKED_ROW if stacked else ROW
        return y

    def group(self, box_id, title, x, y, w, rows, read_only=False, check=None, extra_height=0):
        """A group box around rows, with the "Download" check box at its lower right."""
        inner = self.rows(x + 8, y + HEAD, rows, read_only, w - 16) + extra_height
        if check:
            self.check(check, x + w - 58, inner)
            inner += 14
        self.box(box_id, title, x, y, w, inner - y + 4)
        return inner + 10


VARIABLE_KEYS = ["first", "second", "third", "fourth", "fifth", "sixth", "seventh", "eighth"]


def communication():
    page = Page(5049, "Dialog", "Communication parameters: the device tag the DTM keeps.", 435)
    page.key("device_tag_label", 14, 14)
    page.field(5011, TB, "DEVICE_TAG", 14 + LABEL_W + 4, 14, w=160, text_type=4)
    # The label's id is fixed; renumber it.
    page.lines = [line.replace('id="8001"', 'id="5000"') for line in page.lines]
    page.bottom = 271
    return page


# ---- Upload pages --------------------------------------------------------------------------------

def upload_one():
    p = Page(5041, "Dialog", "Upload parameters, page one: revisions, sensor, range, display, power, trend "
             "and radio settings, read only.", 565)
    L, R, W = 7, 278, COLUMN_W
    y = p.group(5032, "Revision Numbers", L, 7, W, [
        ("hardware_label", 5014, TB, "hardware_revision", None),
        ("software_label", 5013, TB, "software_revision", None),
        ("field_device_label", 5012, TB, "transmitter_revision", None),
        ("universal_label", 5011, TB, "universal_revision", None)], True)
    y = p.group(1050, "Sensor Setup", L, y, W, [
        ("type_label", 1076, CB, "sensor_1_type_offline", None),
        ("connection_label", 1028, CB, "sensor_1_connection_offline", None),
        ("units_label", 1036, CB, "sensor1_digital_units_offline", None),
        ("serial_number_label", 5018, TB, "sensor1_serial_number", None),
        ("rtd_2_wire_offset_label", 5019, TB, "sensor_1_two_wire_offset", {"suffix": "ohms_label_two_wire"})], True)
    y = p.group(1041, "Sensor Limits", L, y, W, [
        ("upper_sensor_limit_label", 1015, TB, "sensor1_upper_sensor_limit",
         {"unit": "sensor1_digital_units", "unit_id": 1042}),
        ("lower_sensor_limit_label", 1017, TB, "sensor1_lower_sensor_limit",
         {"unit": "sensor1_digital_units", "unit_id": 1043})], True)
    y = p.group(5052, "Sensor Configurations", L, y, W, [
        ("upper_range_value_label", 1021, TB, "upperRange_value", {"unit": "sensor1_digital_units", "unit_id": 1046}),
        ("lower_range_value_label", 1022, TB, "lowerRange_value", {"unit": "sensor1_digital_units", "unit_id": 1047})],
        True)
    y = p.group(5053, "Electronics Temperature", L, y, W, [("units_label", 1029, CB, "ambient_digital_units", None)],
                True)
    y = p.group(5054, "Terminal Temperature", L, y, W, [("Units_label", 6008, CB2, "cjc_digital_units", None)], True)
    y = p.rows(L + 8, y, [
        ("number_of_request_preambles", 5015, TB, "request_preambles", None),
        ("number_of_response_preambles", 5016, TB, "response_preambles", None),
        ("polling_address", 5017, TB, "polling_address", None)], True)
    # Right column.
    top = 7
    rows = p.rows(R + 8, top + HEAD, [
        ("display_mode_label", 1037, CB, "lcd_operating_mode", None),
        ("power_mode_label", 1048, CB, "power_mode", None),
        ("power_source_label", 1051, CB, "my_power_source", None),
        ("min_broadcast_update_period_label", 5056, TB, "min_broadcast_update_period", {"suffix": "Second_label"})],
        True)
    options_top = rows
    y2 = options_top + HEAD
    for control_id, bit, caption in ((1039, 0, "Sensor"), (5036, 1, "Percent of Range"),
                                     (1040, 2, "Terminal Temperature"), (1044, 3, "Electronics Temperature"),
                                     (1045, 4, "Supply Voltage")):
        p.field(control_id, CHK, f"lcd_display_items_bit{bit}", R + 16, y2, w=180, read_only=True, caption=caption)
        y2 += 14
    p.box(1049, "Display Options", R + 8, options_top, W - 16, y2 - options_top + 4)
    p.box(5062, "Transmitter Info", R, top, W, y2 + 10 - top)
    y = y2 + 20
    y = p.group(1038, "Write Protection", R, y, W, [("write_protect_label", 5022, CB, "write_protect", None)], True)
    y = p.group(5034, "Radio Upgrade", R, y, W, [("radio_upgrade_code_label", 5023, CB, "radio_upgrade_code", None)],
                True)
    y = p.group(5055, "Trend Configuration", R, y, W, [
        ("trend_control_label", 1031, CB, "trend_control", None),
        ("device_variable_label", 1032, CB, "trend_device_variable_code", None),
        ("sample_interval_label", 5029, TB, "trend_sample_interval", {"suffix": "SECOND_OVERVIEW_LABEL"})], True)
    y = p.group(5049, "Radio Information", R, y, W, [
        ("hardware_revision_label", 5043, TB, "wireless_module_hardware_revision", None),
        ("software_revision_label", 5045, TB, "wireless_module_software_revision", None),
        ("device_revision_label", 5047, TB, "wireless_module_transmitter_revision", None)], True)
    p.rows(R + 8, y, [
        ("measurement_and_status_log_label", 1033, CB, "logging_database_mode", None),
        ("accuracy_mode_label", 1034, CB, "sensor_accuracy_mode", None),
        ("ac_power_filter_label", 1035, CB, "a_to_d_conversion_info", None),
        ("join_mode_label", 1026, CB, "join_mode", {"stacked": True}),
        ("network_id_label", 5038, TB, "network_id", None),
        ("power_level_label", 5041, TB, "radio_power_output", {"suffix": "dBm_label"})], True)
    assert (p.data_controls, p.static_labels) == (45, 40), (p.data_controls, p.static_labels)
    return p


def burst_rows(n, ids, upload):
    """The rows of burst message n; ids: mode, command, variables 0-7, trigger mode, class, units,
    level, update period, maximum update period, units label (None: numbered)."""
    ids = ids or [None] * 17
    level = f"compat_trig_level_{n}" if n == 0 else f"compat_burst_trig_level_{n}"
    suffix = "" if upload else "_offline"
    combo = CB2 if upload else CB
    cmd_label = "burst_command_number_label" if upload and n == 0 else f"compat_burst_cmd_{n}_label"
    # The commands' and modes' names are long: their fields stand below their labels.
    rows = [(cmd_label, ids[1], combo, f"compat_burst_cmd_{n}", {"stacked": True}),
            (f"compat_burst_mode_{n}_label", ids[0], combo, f"compat_burst_mode_{n}", {"stacked": True})]
    for slot in range(8):
        rows.append((f"{VARIABLE_KEYS[slot]}_variable_label", ids[2 + slot], CB2, f"compat_burst_vars_{slot}_{n}", None))
    rows += [("triggered_update_rate_label", ids[15], TB, f"compat_update_per_{n}", {"suffix": "SECOND_OVERVIEW_LABEL"}),
             ("default_update_rate_label", ids[16], TB, f"compat_max_update_per_{n}",
              {"suffix": "SECOND_OVERVIEW_LABEL"}),
             ("trigger_mode_label", ids[10], combo, f"compat_burst_trig_mode_{n}_offline", None),
             ("burst_trigger_classification_label", ids[11], combo, f"compat_burst_trig_class_{n}{suffix}", None),
             ("burst_trigger_units_label", ids[12], combo, f"compat_burst_trig_units_{n}{suffix}", None),
             ("trigger_level_label", ids[13], TB, level + suffix,
              {"unit": f"compat_burst_trig_units_{n}", "unit_id": ids[17] if len(ids) > 17 else None,
               "unit_read_only": not upload})]
    return rows


def alarm_rows(alert, ids, upload):
    """ids: mode, variable, direction, units, set point, dead band, name, two unit labels."""
    ids = ids or [None] * 9
    a = f"alert_{alert}_"
    mode_extra = {"access": 1} if alert == 6 and not upload else None
    return [("mode_label", ids[0], CB2, a + "mode", mode_extra),
            ("variable_label", ids[1], CB2, a + "var_assign", None),
            ("alarm_direction_label", ids[2], CB2, a + "direction", None),
            ("units_label", ids[3], CB2, a + "units", None),
            ("alarm_limit_label", ids[4], TB, a + "setpoint", {"unit": a + "units", "unit_id": ids[7]}),
            ("dead_band_label", ids[5], TB, a + "deadband", {"unit": a + "units", "unit_id": ids[8]}),
            ("name_label", ids[6], TB, a + "name", {"text_type": 4})]


def upload_two():
    p = Page(5043, "/", "Upload parameters, page two: the burst messages and the process alarms, read only.", 565)
    L, R, W = 7, 278, COLUMN_W
    bursts = {0: (1272, "Burst Message 1", [5022, 1065, *range(5091, 5099), 1037, 1036, 1032, 1149, 1212, 1146, 7085]),
              1: (1273, "Burst Message 2", [1027, 1161, *range(5107, 5115), 1031, 1029, 1034, 1011, 1208, 1144, 7084]),
              2: (1274, "Burst Message 3", [1028, 1158, *range(5099, 5107), 1033, 1030, 1035, 5014, 1210, 1206, 7083])}
    # ids: mode, cmd, vars0-7, trig mode, class, units, level, update, max update, units label.
    y_left = y_right = 7
    for n in (0, 1, 2):
        box, title, ids = bursts[n]
        rows = burst_rows(n, ids[:14] + [None] + ids[14:], True)
        if n == 1:
            y_right = p.group(box, title, R, y_right, W, rows, True)
        else:
            y_left = p.group(box, title, L, y_left, W, rows, True)
    alarms = [(5064, "Hi-Hi Alarm", 5, [6005, 6007, 6004, 5061, 1015, 1013, 1014, 1258, 1259]),
              (1060, "Hi Alarm", 6, [6009, 6011, 6008, 5060, 1018, 1016, 1017, 1260, 1261]),
              (6055, "Lo Alarm", 7, [6013, 6015, 6012, 5059, 1021, 1019, 1020, 1262, 1263]),
              (5063, "Lo-Lo Alarm", 8, [6017, 6019, 6016, 5058, 1024, 1022, 1023, 1264, 1265])]
    for index, (box, title, alert, ids) in enumerate(alarms):
        if index % 2 == 0:
            y_right = p.group(box, title, R, y_right, W, alarm_rows(alert, ids, True), True)
        else:
            y_left = p.group(box, title, L, y_left, W, alarm_rows(alert, ids, True), True)
    assert p.data_controls == 87, p.data_controls
    return p


MASKS = [
    (1262, "Device Status Mask", "device_status_mask", [
        (1217, 0, "PV_out_of_limits"), (1218, 1, "Non_PV_out_of_limits"), (1219, 2, "PV_analog_output_saturated"),
        (1220, 3, "PV_analog_output_fixed"), (1221, 4, "more_status_available"), (1222, 5, "cold_start"),
        (1223, 6, "configuration_changed"), (1224, 7, "device_malfunction")]),
    (1254, "Device Specific Status 0 Mask", "device_specific_status_0_mask", [
        (1098, 7, "nv_non_correctable_error_label7"), (1105, 6, "nv_correctable_error_label1"),
        (1124, 5, "nv_non_correctable_warning_label"), (1149, 4, "nv_correctable_warning_label"),
        (1150, 3, "nv_write_error_label"), (1151, 2, "database_storage_error_label"), (1152, 1, "ram_error_label"),
        (1153, 0, "rom_error_label")]),
    (1255, "Device Specific Status 1 Mask", "device_specific_status_1_mask", [
        (1154, 7, "radio_internal_communication_label"), (1155, 6, "supply_voltage_low_label"),
        (1156, 5, "stuck_button_label"), (1157, 4, "supply_voltage_failure_label"),
        (1158, 3, "ambient_temperature_beyond_label"), (1159, 2, "ambient_temp_out_limits_label"),
        (1160, 1, "radio_malfunction_label")]),
    (1256, "Device Specific Status 2 Mask", "device_specific_status_2_mask", [
        (1178, 7, "high_power_active_label"), (1179, 6, "configuration_error_label"),
        (1185, 0, "wireless_publish_failure_label")]),
    (1257, "Device Specific Status 3 Mask", "device_specific_status_3_mask", [
        (1186, 7, "sensor_1_failure_label"), (1187, 6, "no_sensor_1_updates_label"),
        (1188, 5, "sensor_1_out_limits_label"), (1189, 4, "sensor_1_saturated_label"),
        (1190, 3, "terminal_temperature_failure_label"), (1191, 2, "no_terminal_temperature_label"),
        (1192, 1, "terminal_temperature_out_label"), (1241, 0, "terminal_temperature_saturated_label")]),
    (1261, "Device Specific Status 5 Mask", "device_specific_status_5_mask", [
        (1201, 7, "lo_lo_lim_label"), (1202, 6, "lo_lim_label"), (1203, 5, "hi_lim_label"), (1204, 4, "hi_hi_lim_label")]),
    (1263, "Extended Fld Device Status Mask", "extended_fld_device_status_mask", [
        (1225, 0, "maintenance_required"), (1226, 1, "device_variable_alert"), (1227, 2, "Critical_Power_Failure")]),
    (1253, "Device Operating Mode Mask", "dev_operating_mode_mask", [(1084, 0, "Not_Defined")]),
    (1264, "Standardized Status 0 Mask", "standardized_status_0_mask", [
        (1228, 0, "simulation_active_label"), (1229, 1, "Non_Volatile_memory_failure"),
        (1230, 2, "Volatile_memory_error"), (1231, 3, "Watchdog_reset_executed"),
        (1232, 4, "Voltage_conditions_out_of_range"), (1233, 5, "Environmental_conditions_out_of_range"),
        (1234, 6, "Electronic_failure")]),
    (1265, "Standardized Status 1 Mask", "standardized_status_1_mask", [(1235, 0, "reserved_label")]),
    (1266, "Standardized Status 2 Mask", "standardized_status_2_mask", [
        (1236, 0, "subdevice_list_changed_label"), (1237, 1, "duplicate_master_detected_label")]),
    (1267, "Standardized Status 3 Mask", "standardized_status_3_mask", [
        (1238, 0, "capacity_denied_label"), (1239, 2, "bandwidth_allocation_pending_label"),
        (1240, 3, "block_transfer_pending_label")]),
    (1252, "Analog Channel Saturated1 Mask", "analog_channel_saturated1_mask", [
        (5036, 0, "Secondary_Analog_Channel_Saturated_label"), (1040, 1, "Tertiary_Analog_Channel_Saturated_label"),
        (1044, 2, "Quaternary_Analog_Channel_Saturated_label"), (1045, 3, "Quinary_Analog_Channel_Saturated_label")]),
]


def mask_group(p, box, title, mask, bits, x, y, w, read_only, check=None, value0=False):
    y2 = y + HEAD
    for control_id, bit, caption in bits:
        p.field(control_id or p.new_id(), CHK, f"{mask}_bit_{bit}_offline", x + 8, y2, w=w - 16, read_only=read_only,
                caption=caption, value0=value0)
        y2 += 12
    if check:
        p.check(check, x + w - 58, y2)
        y2 += 12
    p.box(box, title, x, y, w, y2 - y + 4)
    return y2 + 10


def upload_three():
    p = Page(5045, "Dialog", "Upload parameters, page three: event notification and the status masks, read only.",
             557)
    L, R, W = 15, 284, 258
    y = p.rows(L + 8, 20, [
        ("event_notification_control_n_label", 1033, CB, "event_notification_control_n", None),
        ("max_update_time_event_label", 5044, TB, "max_update_time_event", {"suffix": "SECOND_OVERVIEW_LABEL"}),
        ("event_notification_retry_time_event_label", 5043, TB, "event_notification_retry_time_event",
         {"suffix": "SECOND_OVERVIEW_LABEL"}),
        ("event_debounce_interval_event_label", 5038, TB, "event_debounce_interval_event",
         {"suffix": "SECOND_OVERVIEW_LABEL"})], True)
    y_left = y_right = y + 4
    for index, (box, title, mask, bits) in enumerate(MASKS):
        if index < 7:
            y_left = mask_group(p, box, title, mask, bits, L, y_left, W, True)
        else:
            y_right = mask_group(p, box, title, mask, bits, R, y_right, W, True)
    p.box(1259, "Event Notification", 7, 7, 543, max(y_left, y_right) - 7)
    # The frame first: it is drawn below the groups.
    frame = p.lines.pop()
    p.lines.insert(0, frame)
    assert (p.data_controls, p.static_labels) == (63, 7), (p.data_controls, p.static_labels)
    return p


# ---- Download pages ------------------------------------------------------------------------------

def download_one():
    p = Page(9785, "Dialog", "Download parameters, page one: eighteen download groups.", 569)
    L, R, W = 7, 290, 272
    p.button(1281, "Download All", L, 7)
    p.button(1282, "Download None", L + 78, 7)
    y_left = y_right = 28
    for n, box, check in ((0, 6051, 6029), (1, 6052, 6030), (2, 6053, 6031)):
        rows = burst_rows(n, None, False)
        if n == 1:
            y_right = p.group(box, f"Burst Message {n + 1}", R, y_right, W, rows, check=check)
        else:
            y_left = p.group(box, f"Burst Message {n + 1}", L, y_left, W, rows, check=check)
    y_left = p.group(1280, "Range Value", L, y_left, W, [
        ("upper_range_value_label", None, TB, "upperRange_value", {"unit": "sensor1_digital_units"}),
        ("lower_range_value_label", None, TB, "lowerRange_value", {"unit": "sensor1_digital_units"})], check=6032)
    y_left = p.group(1327, "Digital units", L, y_left, W, [
        ("Sensor Units", None, CB, "sensor1_digital_units_offline", None),
        ("Electronics Temperature Units", None, CB, "ambient_digital_units", None),
        ("Terminal Temperature Units", None, CB2, "cjc_digital_units", None)], check=6038)
    y_left = p.group(6054, "Sensor", L, y_left, W, [
        ("type_label", None, CB, "sensor_1_type_offline", {"subscribe": False}),
        ("connection_label", None, CB, "sensor_1_connection_offline", None)], check=6039)
    # Display mode with its options inside.
    top = y_right
    y = p.rows(R + 8, top + HEAD, [("display_mode_label", None, CB, "lcd_operating_mode", None),
                                   ("power_mode_label", None, CB, "power_mode", None)])
    y2 = y + HEAD
    for bit in range(5):
        p.field(p.new_id(), CHK, f"lcd_display_items_bit{bit}", R + 16, y2, w=200,
                caption=f"lcd_display_items_enum_label_{bit + 1}")
        y2 += 12
    p.box(65535, "Display Options", R + 8, y, W - 16, y2 - y + 4)
    p.check(6037, R + W - 58, y2 + 6)
    p.box(1326, "Display Mode", R, top, W, y2 + 20 - top)
    y_right = y2 + 30
    y_right = p.group(1325, "Join Keys", R, y_right, W, [
        (f"join_key_{k}_label", None, TB, f"join_key_{k}", {"align": False}) for k in range(1, 5)],
        check=6040)
    # A row's field ends before the row's check box; one whose choices need more room stands below
    # its label, the check box beside the label. The write protection (a hardware setting) and the
    # number of response preambles have no write command: shown only.
    shown_only = {"write_protect", "response_preambles"}
    beside = (R + W - 58 - 4) - (R + 8 + LABEL_W + 4)
    for label, kind, item, check, stacked in (
            ("accuracy_mode_label", CB, "sensor_accuracy_mode", 6033, False),
            ("ac_power_filter_label", CB, "a_to_d_conversion_info", 6034, False),
            ("measurement_and_status_log_label", CB, "logging_database_mode", 6035, False),
            ("write_protect_label", CB, "write_protect", 6036, False),
            ("network_id_label", TB, "network_id", 6041, False),
            ("polling_address", TB, "polling_address", 6042, False),
            ("number_of_response_preambles", TB, "response_preambles", 6043, False),
            ("radio_upgrade_code_label", CB, "radio_upgrade_code", 6044, False),
            ("join_mode_label", CB, "join_mode", 6045, True),
            ("power_source_label", CB, "my_power_source", 6046, True)):
        p.check(check, R + W - 58, y_right + 2)
        extra = {"stacked": True, "label_w": LABEL_W} if stacked else {"w": beside}
        y_right = p.rows(R + 8, y_right, [(label, None, kind, item, extra)], item in shown_only, W - 16)
    return p


def download_two():
    p = Page(9787, "Dialog", "Download parameters, page two: nineteen download groups.", 575)
    L, R, W = 15, 292, 262
    p.button(1281, "Download All", 7, 7)
    p.button(1092, "Download None", 85, 7, tabstop=False)
    order = ["analog_channel_saturated1_mask", "dev_operating_mode_mask", "device_specific_status_0_mask",
             "device_specific_status_1_mask", "device_specific_status_2_mask", "device_specific_status_3_mask",
             "device_specific_status_5_mask", "device_status_mask", "extended_fld_device_status_mask",
             "standardized_status_0_mask", "standardized_status_1_mask", "standardized_status_2_mask",
             "standardized_status_3_mask"]
    boxes = [1307, 1308, 1309, 1310, 1311, 1312, 1314, 1315, 1316, 1317, 1318, 1319, 1320]
    by_mask = {mask: (title, bits) for _, title, mask, bits in MASKS}
    y_left = y_right = 42
    for index, mask in enumerate(order):
        title, bits = by_mask[mask]
        bits = [(None, bit, caption) for _, bit, caption in bits]
        if mask == "device_status_mask" or mask.startswith("standardized") or mask == "extended_fld_device_status_mask":
            bits.sort(key=lambda b: b[1])
        if index < 6:
            y_left = mask_group(p, boxes[index], title, mask, bits, L, y_left, W, False, check=5070 + index, value0=True)
        else:
            y_right = mask_group(p, boxes[index], title, mask, bits, R, y_right, W, False, check=5070 + index,
                                 value0=True)
    bottom = max(y_left, y_right)
    p.box(65535, "Event Notification", 7, 28, 553, bottom - 28)
    frame = p.lines.pop()
    p.lines.insert(2, frame)
    y = bottom + 10
    L, R, W = 7, 292, COLUMN_W
    yl = p.group(1060, "Hi Alarm", L, y, W, alarm_rows(6, None, False), check=5083)
    yr = p.group(6055, "Lo Alarm", R, y, W, alarm_rows(7, None, False), check=5086)
    y = max(yl, yr)
    yl = p.group(1329, "Hi-Hi Alarm", L, y, W, alarm_rows(5, None, False), check=5084)
    yr = p.group(1330, "Lo-Lo Alarm", R, y, W, alarm_rows(8, None, False), check=5087)
    y = max(yl, yr)
    p.group(1323, "Event Number", L, y, W, [
        ("event_debounce_interval_event_label", None, TB, "event_debounce_interval_event",
         {"suffix": "SECOND_OVERVIEW_LABEL"}),
        ("event_notification_control_n_label", None, CB2, "event_notification_control_n", None),
        ("event_notification_retry_time_event_label", None, TB, "event_notification_retry_time_event",
         {"suffix": "SECOND_OVERVIEW_LABEL"}),
        ("max_update_time_event_label", None, TB, "max_update_time_event", {"suffix": "SECOND_OVERVIEW_LABEL"})],
        check=5085)
    p.group(1271, "Trend", R, y, W, [
        ("trend_control_label", None, CB2, "trend_control", None),
        ("device_variable_label", None, CB2, "trend_device_variable_code", None),
        ("sample_interval_label", None, TB, "trend_sample_interval", {"suffix": "SECOND_OVERVIEW_LABEL"})],
        check=5088)
    return p


def all_dialogs():
    return [communication(), upload_one(), upload_two(), upload_three(), download_one(), download_two()]


def main(argv):
    if len(argv) != 2:
        print("usage: transfer_pages.py DIALOG_DIR", file=sys.stderr)
        return 2
    folder = pathlib.Path(argv[1])
    for dialog in all_dialogs():
        text = dialog.text().replace("measurement_screens.py", "transfer_pages.py")
        (folder / f"{dialog.id}.xml").write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
