#!/usr/bin/env python3
"""Writes the dialog sources of the measurement, alarm, calibration and maintenance screens.

    measurement_screens.py DIALOG_DIR

Each screen is a function that places its group boxes, labels and controls; twin screens share
one function and differ in their arguments. The output (DIALOG_DIR/<id>.xml) is committed and
reviewed; run this again after a change here and look at the difference. Sizes are dialog units;
pages are 360 wide (the variable screens with five gauges wider, within the screen container's 567)
and fit the sheet's visible height of 361. The gauges draw themselves at a fixed size, which their
sites take. Controls are written in tab
order: each group box before what it frames, labels before their fields.
"""

import pathlib
import sys
from xml.sax.saxutils import escape, quoteattr

PROGID = "DTMControlsWrenR1."
PAGE_WIDTH = 360
PAGE_HEIGHT = 361

# Row metrics: a label beside a field, the field's height and the distance between rows.
LABEL_H = 10
FIELD_H = 14
ROW = 20
PICTURE = 12  # status pictures (16 pixels)
BUTTON_H = 16
BUTTON_FACE = "0x8000000F"  # labels take the dialog's colour

GAUGE_W = 140
GAUGE_H = 104
# A data label of units: room for "Unknown Units", what it shows of a code the DTM has no label for.
UNIT_W = 50


class Dialog:
    def __init__(self, dialog_id, caption, comment):
        self.id = dialog_id
        self.caption = caption
        self.comment = comment
        self.bottom = 0
        self.width = PAGE_WIDTH
        self.lines = []

    def place(self, y, h):
        assert y + h <= PAGE_HEIGHT, f"dialog {self.id}: a control ends at {y + h}"
        self.bottom = max(self.bottom, y + h)

    def box(self, control_id, caption, x, y, w, h, visible=True):
        style = "BS_GROUPBOX" + ("" if visible else " | NOT WS_VISIBLE")
        self.place(y, h)
        self.lines.append(f'  <control id="{control_id}" class="Button" text={quoteattr(caption)} style="{style}" '
                          f'x="{x}" y="{y}" width="{w}" height="{h}"/>')

    def picture(self, control_id, bitmap, x, y, w, h):
        self.place(y, h)
        self.lines.append(f'  <control id="{control_id}" class="Static" style="SS_BITMAP" image="{bitmap}" '
                          f'x="{x}" y="{y}" width="{w}" height="{h}"/>')

    def activex(self, control_id, cls, x, y, w, h, properties, tabstop=True):
        style = ' style="WS_TABSTOP"' if tabstop else ""
        self.place(y, h)
        self.lines.append(f'  <control id="{control_id}" progid="{PROGID}{cls}"{style} x="{x}" y="{y}" '
                          f'width="{w}" height="{h}">')
        for kind, name, value in properties:
            self.lines.append(f'    <{kind} name="{name}">{escape(str(value))}</{kind}>')
        self.lines.append("  </control>")

    # ---- The controls of the library, with the persisted keys that their words stand for.
    def label(self, control_id, key, x, y, w, h=LABEL_H, hidden=False, data_mode=None):
        props = [("text", "idtmcontrol_name", key)]
        props += flags(hidden=hidden, data_mode=data_mode)
        props.append(("colour", "backcolor", BUTTON_FACE))
        self.activex(control_id, "DtmStaticLabel", x, y, w, h, props, tabstop=False)

    def data_label(self, control_id, item, x, y, w=40, hidden=False):
        props = [("text", "idtmdatacontrol_name", item)] + flags(hidden=hidden)
        self.activex(control_id, "DTMDataLabel", x, y, w, LABEL_H, props, tabstop=False)

    def text_box(self, control_id, item, x, y, w, read_only=False, hidden=False, disabled=None, text_type=0,
                 tabstop=True):
        disabled = read_only if disabled is None else disabled
        props = [("text", "idtmdatacontrol_name", item)]
        props += flags(hidden=hidden, disabled=disabled, access0=read_only)
        if text_type is not None:
            props.append(("long", "texttype", text_type))
        self.activex(control_id, "DTMDataTextBox", x, y, w, FIELD_H, props, tabstop=tabstop)

    def combo(self, control_id, item, x, y, w, read_only=False, hidden=False, subscribe=True):
        props = [("text", "idtmdatacontrol_name", item)]
        props += flags(hidden=hidden, disabled=read_only, access0=read_only, subscribe=subscribe)
        self.activex(control_id, "DTMDataComboBox", x, y, w, FIELD_H, props)

    def status(self, control_id, item, x, y, source1=True, data_mode0=True, hidden=False, popup=False):
        props = [("text", "idtmdatacontrol_name", item)]
        props += flags(hidden=hidden, disabled=True, access0=True, source1=source1,
                       data_mode=0 if data_mode0 else None)
        if popup:
            props.append(("short", "idtmcontrol_openpopup", -1))
        self.activex(control_id, "DTMDataPictureButton", x, y, PICTURE, PICTURE, props, tabstop=False)

    def gauge(self, control_id, item, unit, lower, upper, caption, x, y, w=GAUGE_W, h=GAUGE_H):
        props = [("text", "idtmdatacontrol_name", item), ("text", "dtmdatagaugecontrol_unit", unit),
                 ("text", "dtmdatagaugecontrol_lowerrange", lower), ("text", "dtmdatagaugecontrol_upperrange", upper),
                 ("text", "idtmdatacontrol_caption", caption)]
        self.activex(control_id, "DTMDataGuageControl", x, y, w, h, props, tabstop=False)

    def launch(self, control_id, name, function, x, y, w, caption=None, tooltip=None, hidden=False):
        props = [("text", "idtmcontrol_name", name)]
        props += flags(hidden=hidden, data_mode=0)
        props += [("long", "idtmcontrol_functionid", function), ("long", "idtmcontrol_launchtype", 2),
                  ("text", "idtmcontrol_caption", caption or name)]
        if tooltip:
            props.append(("text", "tooltiptext", tooltip))
        self.activex(control_id, "DTMLaunchButton", x, y, w, BUTTON_H, props)

    def text(self):
        head = ['<?xml version="1.0" encoding="utf-8"?>',
                f"<!-- {self.comment} Written by tools/dialogs/measurement_screens.py. -->",
                f'<dialog id="{self.id}" width="{self.width}" height="{self.bottom + 7}" '
                f'style="WS_CHILD | DS_SHELLFONT" exStyle="WS_EX_CONTROLPARENT"',
                f'        caption={quoteattr(self.caption)} font="MS Shell Dlg" size="8">']
        return "\n".join(head + self.lines + ["</dialog>", ""])


def flags(hidden=False, disabled=False, access0=False, source1=False, data_mode=None, subscribe=True):
    """The persisted keys of the words hidden, disabled, access 0, source 1, data mode N and no
    subscription, in the order the controls read them."""
    props = []
    if hidden:
        props.append(("bool", "idtmcontrol_visible", "false"))
    if disabled:
        props.append(("bool", "idtmcontrol_enable", "false"))
    if data_mode is not None:
        props.append(("long", "idtmcontrol_datamode", data_mode))
    if access0:
        props.append(("long", "idtmdatacontrol_access", 0))
    if source1:
        props.append(("long", "idtmdatacontrol_source", 1))
    if not subscribe:
        props.append(("bool", "idtmdatacontrol_cansubscribe", "false"))
    return props


# ---- Device temperature: the electronics half on the left, the terminal half on the right (shown
# for thermocouples); each half is a frame around setup, limits and measurement.
def device_temperature():
    d = Dialog(5021, "Dialog", "Device temperature: electronics temperature, and the terminal temperature of thermocouples.")
    halves = [
        # frame, caption, boxes (setup, limits, measurement), labels, controls, visible
        dict(x=7, frame=(1055, "Electronics Temperature"), boxes=(1048, 1041, 1044), visible=True,
             units_label=(5003, "Units_label"), combo=(1028, "ambient_digital_units"),
             upper=(1010, "maximum_label_elect_temp", 1015, "ambient_upper_sensor_limit", 1042),
             lower=(1011, "minimum_label_elect_temp", 1017, "ambient_lower_sensor_limit", 1043),
             value=(1022, "electronics_temperature_label", 1021, "ambient_digital_value", 1047),
             units="ambient_digital_units", picture=(1049, "imgSensorStatus1")),
        dict(x=183, frame=(1053, "Terminal Temperature"), boxes=(1054, 1050, 1052), visible=False,
             units_label=(5005, "units_label"), combo=(1030, "cjc_digital_units"),
             upper=(1020, "maximum_label", 1019, "cjc_upper_sensor_limit", 1045),
             lower=(1024, "minimum_label", 1023, "cjc_lower_sensor_limit", 1046),
             value=(1027, "terminal_temperature_label", 1026, "cjc_digital_value", 1056),
             units="cjc_digital_units", picture=(5004, "imgSensorStatus3")),
    ]
    for h in halves:
        x, hidden = h["x"], not h["visible"]
        d.box(h["frame"][0], h["frame"][1], x, 7, 170, 176, visible=h["visible"])
        setup, limits, measurement = h["boxes"]
        bx, bw = x + 6, 158
        lx, fx = bx + 7, bx + 54
        d.box(setup, "Setup", bx, 19, bw, 36, visible=h["visible"])
        d.label(h["units_label"][0], h["units_label"][1], lx, 35, 44, hidden=hidden)
        d.combo(h["combo"][0], h["combo"][1], fx, 33, 80, hidden=hidden)
        d.box(limits, "Sensor Limits", bx, 60, bw, 56, visible=h["visible"])
        for row, (label_id, key, box_id, item, unit_id) in enumerate((h["upper"], h["lower"])):
            y = 74 + row * 18
            d.label(label_id, key, lx, y + 2, 44, hidden=hidden)
            d.text_box(box_id, item, fx, y, 50, read_only=True, hidden=hidden)
            d.data_label(unit_id, h["units"], fx + 52, y + 2, UNIT_W, hidden=hidden)
        d.box(measurement, "Measurement", bx, 121, bw, 56, visible=h["visible"])
        label_id, key, box_id, item, unit_id = h["value"]
        d.label(label_id, key, lx, 135, bw - 14, hidden=hidden)
        d.text_box(box_id, item, lx, 149, 60, read_only=True, hidden=hidden)
        d.data_label(unit_id, h["units"], lx + 62, 151, UNIT_W, hidden=hidden)
        # The terminal half's status picture starts visible; the screen's post-processor hides it
        # with the rest of the half after the first read.
        d.status(h["picture"][0], h["picture"][1], lx + 114, 150, data_mode0=False)
    return [d]


# ---- Sensor: setup (two frames at one place: with and without the two-wire offset row),
# configuration of the primary variable's range, the sensor's limits, and the measurement.
def sensor():
    d = Dialog(9753, "Dialog", "Sensor: type, connection, units and serial number; range, limits and measurement.")
    # Wider than the other pages: the sensor types' and the device variables' names fit their combo boxes.
    d.width = 410
    x, lx, fx = 7, 14, 90
    d.box(1050, "Setup", x, 7, 194, 136)
    d.box(1049, "Setup", x, 7, 194, 167, visible=False)
    rows = [(5002, "type_label", 1077, "sensor_1_type"), (5004, "connection_label", 5118, "sensor_1_connection"),
            (5003, "units_label", 5117, "sensor1_digital_units")]
    for row, (label_id, key, combo_id, item) in enumerate(rows):
        y = 24 + row * 28
        d.label(label_id, key, lx, y + 2, 74)
        d.combo(combo_id, item, fx, y, 106, subscribe=False)
    d.label(5006, "serial_number_label", lx, 110, 74)
    d.text_box(5014, "sensor1_serial_number", fx, 108, 80)
    d.label(1014, "rtd_2_wire_offset_label", lx, 146, 74, hidden=True)
    d.text_box(5015, "sensor_1_two_wire_offset", fx, 144, 50, hidden=True, tabstop=False)
    d.label(1023, "ohms_label_two_wire", fx + 54, 146, 26, hidden=True)

    rx, rlx, rfx = 207, 214, 282
    d.box(5052, "Configurations", rx, 7, 196, 74)
    d.label(5005, "primary_variable_label", rlx, 23, 66)
    d.combo(1029, "primary_variable_code", rfx, 21, 114, read_only=True)
    for row, (label_id, key, box_id, item, unit_id) in enumerate(
            ((1024, "upper_range_value_label", 1021, "upperRange_value", 1042),
             (1025, "lower_range_value_label", 1022, "lowerRange_value", 1043))):
        y = 41 + row * 18
        d.label(label_id, key, rlx, y + 2, 66)
        d.text_box(box_id, item, rfx, y, 50)
        d.data_label(unit_id, "sensor1_digital_units", rfx + 54, y + 2, UNIT_W)
    d.box(1041, "Sensor Limits", rx, 87, 196, 52)
    for row, (label_id, key, box_id, item, unit_id) in enumerate(
            ((1016, "upper_sensor_limit_label", 1015, "sensor1_upper_sensor_limit", 1045),
             (1018, "lower_sensor_limit_label", 1017, "sensor1_lower_sensor_limit", 1046))):
        y = 101 + row * 18
        d.label(label_id, key, rlx, y + 2, 66)
        d.text_box(box_id, item, rfx, y, 50, read_only=True)
        d.data_label(unit_id, "sensor1_digital_units", rfx + 54, y + 2, UNIT_W)

    d.box(1044, "Measurement", rx, 145, 196, 54)
    d.label(1020, "sensor_label", rlx, 161, 66)
    d.text_box(1019, "sensor1_digital_value", rfx - 4, 159, 50, read_only=True)
    d.data_label(1047, "sensor1_digital_units", rfx + 50, 161, UNIT_W)
    d.status(5009, "imgSensorStatus2", rfx + 102, 160, data_mode0=False)
    d.label(1030, "percent_of_range_label", rlx, 179, 66)
    d.text_box(1026, "percentRange", rfx - 4, 177, 50, read_only=True)
    d.label(1032, "Percentage_Label", rfx + 50, 179, UNIT_W)
    d.status(5027, "imgSensorStatus4", rfx + 102, 178, data_mode0=False)
    return [d]


# ---- The four process alarms: one frame of the alert's settings and its configuration method.
def process_alarm(dialog_id, box_id, box_caption, alert, button_id, function, caption, units_id, picture_source1):
    d = Dialog(dialog_id, "Initial Setup", f"Process alarm {box_caption}: the settings of alert {alert}.")
    item = lambda what: f"alert_{alert}_{what}"
    x, lx, fx = 7, 16, 100
    d.box(box_id, box_caption, x, 7, 250, 176)
    d.label(1005, "mode_label", lx, 26, 80)
    d.combo(1026, item("mode"), fx, 24, 120)
    d.label(1006, "variable_label", lx, 48, 80)
    d.combo(1027, item("var_assign"), fx, 46, 120, read_only=True)
    d.label(1008, "alarm_direction_label", lx, 70, 80)
    d.combo(1028, item("direction"), fx, 68, 120, read_only=True)
    d.status(1048, item("direction"), fx + 124, 69, source1=picture_source1)
    d.label(1011, "units_label", lx, 92, 80)
    d.combo(units_id, item("units"), fx, 90, 120, read_only=True)
    d.label(1014, "alarm_limit_label", lx, 114, 80)
    d.text_box(1013, item("setpoint"), fx, 112, 70, read_only=True)
    d.data_label(1043, item("units"), fx + 74, 114, 56)
    d.label(1016, "dead_band_label", lx, 136, 80)
    d.text_box(1015, item("deadband"), fx, 134, 70, read_only=True)
    d.data_label(1044, item("units"), fx + 74, 136, 56)
    d.launch(button_id, f"alert{alert}_config", function, lx, 158, 120, caption=caption,
             tooltip="change_user_alerts_settings_help")
    return d


def process_alarms():
    return [
        process_alarm(1033, 1060, "Hi Alarm", 6, 500, 332, "configure_hi_alarm_label", 1029, True),
        process_alarm(1034, 1059, "Hi-Hi Alarm", 5, 1010, 325, "configure_hi_hi_alarm_label", 1030, True),
        process_alarm(1035, 1060, "Lo Alarm", 7, 1010, 333, "configure_lo_alarm_label", 1029, False),
        process_alarm(1036, 1060, "Lo-Lo Alarm", 8, 1010, 340, "configure_lo_lo_alarm_label", 1029, False),
    ]


# ---- Mapped variables: the four device variables in a two-by-two grid, each a gauge with its
# status picture; the secondary variable's place shows a picture when it is not used.
def mapped_variables(dialog_id, secondary_used):
    what = "the four mapped variables" if secondary_used else "the mapped variables, the secondary one not used"
    d = Dialog(dialog_id, "Dialog", f"Mapped variables: {what}.")
    cells = [((5044, "Primary Variable"), 7, 7), ((5047, "Secondary Variable"), 183, 7),
             ((5045, "Third Variable"), 7, 135), ((5046, "Fourth Variable"), 183, 135)]
    gauges = {
        5044: ((5008, "sensor1_digital_value", "sensor1_digital_units", "lowerRange_value", "upperRange_value", "Sensor"),
               (5009, "imgSensorStatus2", False)),
        5047: ((9087, "cjc_digital_value", "cjc_digital_units", "cjc_lower_sensor_limit", "cjc_upper_sensor_limit",
                "terminal_temperature_label"), (1408, "imgSensorStatus3", True)),
        5045: ((4050, "ambient_digital_value", "ambient_digital_units", "ambient_lower_sensor_limit",
                "ambient_upper_sensor_limit", "electronics_temperature_label"), (1409, "imgSensorStatus1", True)),
        5046: ((4002, "battery_digital_value", "battery_digital_units", "battery_lower_sensor_limit",
                "battery_upper_sensor_limit", "supply_voltage_label"), (1410, "imgSensorStatus0", True)),
    }
    for (box_id, caption), x, y in cells:
        d.box(box_id, caption, x, y, 170, 122)
        gx, gy = x + 7, y + 13
        if box_id == 5047 and not secondary_used:
            d.picture(65535, 5036, gx, gy, GAUGE_W, GAUGE_H)
            continue
        (gauge_id, item, unit, lower, upper, gauge_caption), (picture_id, status_item, full) = gauges[box_id]
        d.gauge(gauge_id, item, unit, lower, upper, gauge_caption, gx, gy)
        d.status(picture_id, status_item, gx + GAUGE_W + 2, gy + 2, data_mode0=full)
    return d


# ---- The variable screens: gauges of the device variables with their status pictures, and the
# fast-update area (hidden until the connection is a fast one).
VARIABLES = {
    "sensor": (4088, "sensor1_digital_value", "sensor1_digital_units", "lowerRange_value", "upperRange_value",
               "sensor_label", 1407, "imgSensorStatus2"),
    "ambient": (4050, "ambient_digital_value", "ambient_digital_units", "ambient_lower_sensor_limit",
                "ambient_upper_sensor_limit", "electronics_temperature_label", 1409, "imgSensorStatus1"),
    "percent": (4045, "percentRange", "local_percentage_unit", "local_percentage_lower_range_value",
                "local_percentage_upper_range_value", "percent_of_range_label", 1406, "imgSensorStatus4"),
    "cjc": (9087, "cjc_digital_value", "cjc_digital_units", "cjc_lower_sensor_limit", "cjc_upper_sensor_limit",
            "terminal_temperature_label", 1408, "imgSensorStatus3"),
    "battery": (4002, "battery_digital_value", "battery_digital_units", "local_battery_lower_sensor_limit",
                "battery_upper_sensor_limit", "supply_voltage_label", 1410, "imgSensorStatus0"),
}
DRILLED = {
    "sensor1_digital_value": "sensor1Drilled_value", "sensor1_digital_units": "sensor1Drilled_units",
    "ambient_digital_value": "ambientDrilled_value", "ambient_digital_units": "ambientDrilled_units",
    "percentRange": "percentDrilledRange", "cjc_digital_value": "cjcDrilled_value",
    "battery_digital_value": "batteryDrilled_value",
}


def variables(dialog_id, box_id, names, drilled, comment, popup_hidden=True, captions=None):
    d = Dialog(dialog_id, "Dialog", comment)
    columns = 3 if len(names) > 4 else 2
    rows = (len(names) + columns - 1) // columns
    cell_w = GAUGE_W + PICTURE + 8
    box_w = max(346, 12 + columns * cell_w)
    d.width = box_w + 14
    box_h = 16 + rows * (GAUGE_H + 6)
    d.box(box_id, "Variables", 7, 7, box_w, box_h)
    for n, name in enumerate(names):
        gauge_id, item, unit, lower, upper, caption, picture_id, status_item = VARIABLES[name]
        caption = (captions or {}).get(name, caption)
        if drilled:
            item, unit, status_item = DRILLED[item], DRILLED.get(unit, unit), status_item + "_drilled"
        column, row = n % columns, n // columns
        x = 13 + column * cell_w
        y = 20 + row * (GAUGE_H + 6)
        d.gauge(gauge_id, item, unit, lower, upper, caption, x, y)
        d.status(picture_id, status_item, x + GAUGE_W + 2, y + 2)
    fy = 7 + box_h + 6
    d.box(4238, "Fast Updates", 7, fy, box_w, 44, visible=False)
    d.label(9161, "last_update_time_label", 16, fy + 17, 70, hidden=True, data_mode=0)
    d.text_box(9003, "time_stamp", 90, fy + 15, 90, read_only=True, hidden=True, text_type=None)
    d.status(1128, "device_specific_status_2_drilled_0X80", 186, fy + 16, source1=False, data_mode0=False,
             hidden=popup_hidden, popup=True)
    d.launch(6096, "enter_fast_update_mode_label", 127, 206, fy + 14, 138, hidden=True)
    return d


def variable_screens():
    five = ["sensor", "ambient", "percent", "cjc", "battery"]
    four = ["sensor", "ambient", "percent", "battery"]
    two = ["ambient", "battery"]
    return [
        variables(4044, 4294, five, False, "Variables: the five device variables."),
        variables(4093, 4295, five, True, "Variables, drilled down: the five device variables."),
        variables(4095, 4299, four, False, "Variables of a sensor without terminal temperature.",
                  captions={"ambient": "ambient_axiselectronics_temperature_label"}),
        variables(4097, 4298, four, True, "Variables, drilled down, of a sensor without terminal temperature."),
        variables(4099, 4296, two, False, "Variables of the device without a sensor: electronics and supply.",
                  popup_hidden=False),
        variables(4101, 4297, two, True, "Variables, drilled down, of the device without a sensor.",
                  popup_hidden=False),
    ]


# ---- Calibration: the trim methods, the last trim points, and the measured value.
def calibration(dialog_id, offset_editable, comment):
    d = Dialog(dialog_id, "```````", comment)
    d.box(4253, "Sensor Trim", 7, 7, 346, 42)
    buttons = [(6088, "lower_sensor_trim_label", 860, "temp_sensor_lower_trim_help"),
               (6089, "upper_sensor_trim_label", 880, "temp_sensor_upper_trim_help"),
               (6090, "recall_factory_trim_label", 890, "device_variable_trim_reset_help")]
    for n, (button_id, name, function, tooltip) in enumerate(buttons):
        d.launch(button_id, name, function, 15 + n * 112, 23, 106, tooltip=tooltip)
    d.box(4254, "Last Trim Point", 7, 55, 346, 62)
    for row, (label_id, key, box_id, item, unit_id) in enumerate(
            ((9272, "current_upper_trim_label", 4071, "sensor_1_upper_trim_point_value", 9049),
             (9273, "current_lower_trim_label", 4072, "sensor_1_lower_trim_point_value", 9050))):
        y = 71 + row * ROW
        d.label(label_id, key, 16, y + 2, 110)
        d.text_box(box_id, item, 130, y, 60, read_only=True)
        d.data_label(unit_id, "sensor_1_trim_units", 194, y + 2, 56)
    d.box(4255, "Measurement Value", 7, 123, 346, 62)
    d.label(9442, "sensor_label", 16, 141, 110)
    d.text_box(1019, "sensor1_digital_value", 130, 139, 60, read_only=True)
    d.data_label(4012, "sensor1_digital_units", 194, 141, UNIT_W)
    d.status(4244, "imgSensorStatus2", 248, 140)
    d.label(4004, "rtd_2_wire_offset_label", 16, 163, 110, hidden=True)
    d.text_box(4003, "sensor_1_two_wire_offset", 130, 161, 60, read_only=not offset_editable, hidden=True)
    d.label(1464, "ohms_label_two_wire", 194, 163, 40, hidden=True)
    return d


def calibration_screens():
    return [
        calibration(5034, False, "Calibrate: sensor trim, last trim points and the measured value."),
        calibration(4030, True, "Calibration: as Calibrate, with the two-wire offset editable."),
    ]


# ---- Maintenance: frames of a help text and the button that starts its method.
def help_and_buttons(dialog_id, comment, boxes):
    d = Dialog(dialog_id, "Dialog", comment)
    y = 7
    for box_id, caption, rows in boxes:
        height = 12 + len(rows) * 44
        d.box(box_id, caption, 7, y, 346, height)
        for n, (label_id, key, button_id, name, function, tooltip) in enumerate(rows):
            ry = y + 13 + n * 44
            d.label(label_id, key, 16, ry, 328, h=20)
            d.launch(button_id, name, function, 16, ry + 22, 150, tooltip=tooltip)
        y += height + 6
    return d


def maintenance_screens():
    reset = help_and_buttons(4102, "Reset: master reset and the restore of the default settings.", [
        (4253, "Master Reset", [
            (1067, "master_reset_help", 6088, "perform_master_reset_label", 138, "device_master_reset_help"),
            (1068, "restore_help", 900, "method_reset_to_default_setting_label", 1900,
             "method_reset_to_default_setting_help")])])
    routine = help_and_buttons(4032, "Routine maintenance: measurement log, finding the device, the power module.", [
        (4257, "Measurement and Status Log",
         [(1067, "measurement_status_log_help", 11025, "read_measurement_label", 146, "read_measurement_help")]),
        (4258, "Find This Device",
         [(1068, "find_device_help", 1012, "method_find_device_label", 520, "method_find_device_help")]),
        (4259, "Power",
         [(1069, "install_new_power_help", 1122, "replace_power_module_method_label", 126, "reset_battery_life_help")]),
    ])
    simulate = Dialog(4034, "Dialog", "Simulate: fixed values of the device variables.")
    simulate.box(4293, "Simulate Device Variables", 7, 7, 346, 42)
    for n, (button_id, name, function, tooltip) in enumerate(
            ((6088, "sensor_label", 144, "configure_fixed_sensor_help"),
             (6089, "electronics_temperature_label", 145, "configure_fixed_ambient_temp_help"),
             (6090, "supply_voltage_label", 142, "configure_fixed_supply_voltage_help"))):
        simulate.launch(button_id, name, function, 15 + n * 112, 23, 106, tooltip=tooltip)
    return [reset, routine, simulate]


def all_dialogs():
    return (device_temperature() + sensor() + process_alarms()
            + [mapped_variables(5033, True), mapped_variables(5035, False)]
            + variable_screens() + calibration_screens() + maintenance_screens())


def main(argv):
    if len(argv) != 2:
        print("usage: measurement_screens.py DIALOG_DIR", file=sys.stderr)
        return 2
    folder = pathlib.Path(argv[1])
    for dialog in all_dialogs():
        (folder / f"{dialog.id}.xml").write_text(dialog.text(), encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
