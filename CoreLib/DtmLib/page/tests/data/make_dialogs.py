#!/usr/bin/env python3
"""Writes dialogs/*.xml, the page templates of the page tests, with each test control's persisted
properties in the control library's stream form. Run it after changing the tables below."""
import struct

def name_hash(name):
    h = 0
    for unit in name.lower():
        h = ((h << 13) | (h >> 19)) & 0xFFFFFFFF
        h ^= ord(unit)
    return h

def record(name, value):
    lname = name.lower()
    encoded = lname.encode('utf-16-le')
    if isinstance(value, bool):
        vt, body = 11, (b'\xff\xff' if value else b'\x00\x00')
    elif isinstance(value, int):
        vt, body = 3, struct.pack('<i', value)
    else:
        text = value.encode('utf-16-le')
        vt, body = 8, struct.pack('<I', len(text) // 2) + text
    payload = encoded + body
    size = 12 + len(payload)
    size += (-size) % 4
    return vt, len(lname), name_hash(lname), payload, size

def stream(props):
    records = [record(n, v) for n, v in props]
    offsets, at = [], 0
    for r in records:
        offsets.append(at)
        at += r[4]
    out = b''
    for i, (vt, length, h, payload, size) in enumerate(records):
        nxt = size if i + 1 < len(records) else (-offsets[i] if len(records) > 1 else 0)
        rec = struct.pack('<HHIi', vt, length, h, nxt) + payload
        out += rec + b'\x00' * (size - len(rec))
    n = 8 + len(out)
    return struct.pack('<IIi', 0, 0xB293, n) + out

def control(cid, progid, x, y, w, h, props):
    hexed = ' '.join('%02X' % b for b in stream(props))
    return ('  <control id="%d" progid="%s" style="WS_TABSTOP" x="%d" y="%d" width="%d" height="%d">\n'
            '    <stream hex="%s"/>\n  </control>\n') % (cid, progid, x, y, w, h, hexed)

def column(i):
    return (7, 7 + 14 * i) if i < 13 else (117, 7 + 14 * (i - 13))

# id, ProgID, persisted properties; placed in two columns of 13 rows.
PAGE = [
    (1001, 'WrenTest.DataControl', [('Name', 'device_temperature')]),
    (1002, 'WrenTest.TextBox', [('Name', 'upper_range')]),
    (1003, 'WrenTest.TextBox', [('Name', 'lower_range')]),
    (1004, 'WrenTest.DataControl', [('Name', 'tag')]),
    (1005, 'WrenTest.TextBox', [('Name', 'poll_address')]),
    (1006, 'WrenTest.EnumControl', [('Name', 'units')]),
    (1007, 'WrenTest.EnumControl', [('Name', 'alarm_mode')]),
    (1008, 'WrenTest.DataControl', [('Name', 'poll_address')]),
    (1009, 'WrenTest.DataControl', [('Name', 'sensor_count')]),
    (1010, 'WrenTest.DataControl', [('Name', 'post_status')]),
    (1011, 'WrenTest.DataControl', [('Name', 'online_only'), ('DataMode', 0)]),
    (1012, 'WrenTest.DataControl', [('Name', 'offline_only'), ('DataMode', 1)]),
    (1013, 'WrenTest.DataControl', [('Name', 'unit_label_item')]),
    (1014, 'WrenTest.DataControl', [('Name', 'limit_high'), ('Active', False)]),
    (1015, 'WrenTest.DataControl', [('Name', 'remote_value'), ('Source', 1)]),
    (1016, 'WrenTest.Gauge', [('Name', 'TestGauge'), ('SubscriptionItems', 'units,,device_temperature')]),
    (1017, 'WrenTest.Trend', [('Name', 'TestTrend')]),
    (1018, 'WrenTest.WaveForm', [('Name', 'TestWave')]),
    (1019, 'WrenTest.Label', [('Name', 'caption_label')]),
    (1021, 'WrenTest.DataControl', [('Name', 'not_configured')]),
    (1022, 'WrenTest.DataControl', [('Name', 'limit_low'), ('CanSubscribe', False)]),
    (1023, 'WrenTest.DataControl', [('Name', 'message_count')]),
    (1024, 'WrenTest.DataControl', [('Name', 'bad_format')]),
    (1025, 'WrenTest.DataControl', [('Name', 'missing_formatter')]),
]

with open('dialogs/2001.xml', 'w') as f:
    f.write('<?xml version="1.0" encoding="utf-8"?>\n'
            '<!-- A screen page with one test control of every kind; written by make_dialogs.py. -->\n'
            '<dialog id="2001" width="230" height="190" style="WS_CHILD | DS_SHELLFONT" caption="Test page"'
            ' font="MS Shell Dlg" size="8">\n')
    for i, (cid, progid, props) in enumerate(PAGE):
        x, y = column(i)
        f.write(control(cid, progid, x, y, 104, 12, props))
    f.write('  <control id="1020" class="Button" text="Plain" style="WS_TABSTOP" x="117" y="175" width="50" height="12"/>\n')
    f.write('</dialog>\n')

with open('dialogs/2002.xml', 'w') as f:
    f.write('<?xml version="1.0" encoding="utf-8"?>\n'
            '<!-- A screen page of two data controls; written by make_dialogs.py. -->\n'
            '<dialog id="2002" width="230" height="60" style="WS_CHILD | DS_SHELLFONT" caption="Small page"'
            ' font="MS Shell Dlg" size="8">\n')
    f.write(control(1101, 'WrenTest.DataControl', 7, 7, 104, 12, [('Name', 'device_temperature')]))
    f.write(control(1102, 'WrenTest.TextBox', 7, 21, 104, 12, [('Name', 'tag')]))
    f.write('</dialog>\n')
