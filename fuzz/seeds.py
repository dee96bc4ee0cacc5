#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (fuzz/corpus/<target>/seed-*) from the project's
fixtures and templates, in the input layout each target reads (see the comment at the top of each
*Fuzzer.cpp). Run it again after a template changes; fuzz/run.sh --merge adds what fuzzing found.

    fuzz/seeds.py [target ...]   the seeds and dictionaries of the targets named (default: all)"""

import atexit
import hashlib
import pathlib
import shutil
import struct
import sys
import tempfile
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
CORPUS = ROOT / "fuzz" / "corpus"
DATA = ROOT / "device" / "data"
ONLY = set(sys.argv[1:])

# The configuration files are generated from device/datasrc, as the build does.
sys.path.insert(0, str(ROOT / "tools" / "devicedata"))
import generate  # noqa: E402

GENERATED = pathlib.Path(tempfile.mkdtemp(prefix="wren-seeds-"))
atexit.register(shutil.rmtree, GENERATED, True)
generate.generate(ROOT / "device" / "datasrc", GENERATED)


def data_files():
    """The data folder's XML files as the build puts them together."""
    return sorted(list(DATA.glob("*.xml")) + list(GENERATED.glob("*.xml")), key=lambda path: path.name)


def write(target, data):
    if ONLY and target not in ONLY:
        return
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    (folder / ("seed-" + hashlib.sha1(data).hexdigest()[:16])).write_bytes(data)


def template(name):
    return (DATA / name).read_bytes()


# --- the variant stream: a limit byte, then variants in the stream form --------------------------
def string_record(text):
    if text is None:
        return struct.pack("<I", 0)
    body = text.encode("utf-16-le") + b"\0\0"
    return struct.pack("<I", len(body)) + body


def variant(vt, payload):
    return struct.pack("<H", vt) + payload


VT = dict(EMPTY=0, NULL=1, I2=2, I4=3, R4=4, R8=5, CY=6, DATE=7, BSTR=8, UNKNOWN=13, BOOL=11, DECIMAL=14,
          I1=16, UI1=17, UI2=18, UI4=19, I8=20, UI8=21, INT=22, UINT=23, ARRAY=0x2000, BYREF=0x4000)
pairs = [
    variant(VT["BSTR"], string_record("Address1")) + variant(VT["UI1"], b"\x05"),
    variant(VT["BSTR"], string_record("Tag")) + variant(VT["BSTR"], string_record("WREN TT01 \U0001F600")),
    variant(VT["BSTR"], string_record("Date")) + variant(VT["DATE"], struct.pack("<d", 45000.25)),
    variant(VT["BSTR"], string_record("Range")) + variant(VT["R4"], struct.pack("<f", -40.0)) +
    variant(VT["R8"], struct.pack("<d", 850.5)) + variant(VT["BOOL"], b"\xff\xff"),
    variant(VT["I8"], struct.pack("<q", -2)) + variant(VT["CY"], struct.pack("<q", 12345)) +
    variant(VT["EMPTY"], string_record("")) + variant(VT["NULL"], string_record("")),
    variant(VT["DECIMAL"], string_record("12.5")) + variant(VT["BSTR"], string_record(None)),
    variant(VT["UNKNOWN"], b"\0" * 16) + variant(VT["I4"] | VT["BYREF"], string_record("7")),
]
for body in pairs:
    write("variant_stream", b"\x80" + body)
write("variant_stream", b"\x08" + variant(VT["BSTR"], string_record("a longer text than the limit")))

# --- the property bag: operations (op, name choice, value) -------------------------------------
write("property_bag", bytes([0, 0, 0]) + "Tag\0".encode() + bytes([1, 0]) + bytes([2, 0, 5]))
write("property_bag", bytes([0, 1, 2, 3]) + struct.pack("<q", 42) + bytes([2, 1, 0]) + bytes([3, 2, 0]) + b"text\0")
write("property_bag", bytes([0, 3, 1, 4, 1, 2, 3, 4]) + bytes([1, 3]) + bytes([2, 4, 5]) + bytes([0, 5]) + b"Name\0\0")

# --- VariantChangeType: type, flags, locale, source, then the text -------------------------------
for type_index, text in [(6, "123"), (13, "-1.5E3"), (6, "&HFF"), (16, "True"), (15, "12/31/1999 11:59:59 PM"),
                         (15, "2024-01-02T03:04:05"), (13, "1,234.5"), (3, " 42 "), (14, "922337203685477.5807"),
                         (12, "3.4028235E+38"), (8, "-9223372036854775808"), (16, "#FALSE#"), (15, "13:45")]:
    write("variant_change_type", bytes([type_index, 0, 0, 0x20]) + text.encode())
write("variant_change_type", bytes([13, 1, 3, 0x05]) + "1.234,5".encode())
write("variant_change_type", bytes([17, 1, 1, 0xE5]) + struct.pack("<d", 0.1))

# --- the wide formatter: a mode byte, then a format and arguments, or directives --------------
write("wide_format", b"\x00%s has %d items (%.1f%%)\0\x03\x04Wren\0\x00\x05\x00\x00\x00\x03" + struct.pack("<d", 12.5))
write("wide_format", b"\x00%.3f %-8S|%08X %I64d %c %p\0\x04\x03" + struct.pack("<d", 1.5) + b"\x05narrow\0\x01")
write("wide_format", b"\x00%S\0\x01\x04" + "ms".encode() + b"\0")
write("wide_format", b"\x01\x02value \x7f\x2a\x00\x03\x00\x00" + b"\x01" * 9)
write("wide_format", b"\x01\x03a%\x61\x05\x00\x02\x00\x07Wren\0b%\x00\x00\x00\x00\x00\x08")

# --- the registry file ---------------------------------------------------------------------
write("registry_text", """; Wren registry, format 2.
[HKEY_LOCAL_MACHINE\\SOFTWARE\\Pellimore\\DTMWrenRev1]
"AppPath"="/opt/wren/"
"EnableLog"=dword:00000001
"Big"=qword:000000000000002a
[HKEY_CLASSES_ROOT\\DTMWrenRev1.DtmBO\\CLSID]
@="{5B1F0100-0000-4000-8000-000000000001}"
"Path"=expand:"%HOME%\\tmp"
"List"=multi:"a\\0b\\0"
"Blob"=hex:01,ff
"Odd"=hex(0):
[HKEY_CURRENT_USER\\Software\\Wren\\a%25b]
"Quoted"="tab\\there \\"q\\" \\x01"
; end of the Wren registry
""")
write("registry_text", "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\"Old\"=\"format 1\"\n")

# --- the XML DOM: flags, an XPath, a zero byte, the document ------------------------------
queries = ["//*", "/*/*[1]/@*", "//fdt:*", "//text()", "count(//*)", "//*[@name='x']/..", "/fdt:FDT//*[last()]"]
for i, path in enumerate(data_files()):
    write("xml_dom", bytes([2 | (i & 1)]) + queries[i % len(queries)].encode() + b"\0" + path.read_bytes())
for name, path in [("x", "DeviceStatus.xml"), ("fdt:x", "DataExchangeRequest.xml"), ("y", "OnlineCompare.xml")]:
    write("xml_dom", b"\x06" + name.encode() + b"\0" + template(path))  # elements and attributes added
write("xml_dom", b"\x02//a\0<!DOCTYPE r [<!ENTITY e 'x&amp;y'>]><r xmlns='urn:a'><a>&e;</a><![CDATA[<b>]]><?pi d?><!--c--></r>")

# --- the document classes: class, changes, three arguments, the text -----------------------
XMLDOCS = ["DTMFunctionCall", "UserInformation", "DtmInformation", "DtmDocument", "DeviceType", "AuditTrial",
           "DeviceStatus", "OnlineCompare", "DtmFunctions", "FDTUserMessage", "DTMGetFunctions",
           "SingleDeviceData", "DtmMenu", "ParentInformation", "SystemGuiLabel", "FrameInformation",
           "SingleDevReadResponse", "BasicChannelParameters", "SingleDevReadRequest", "SingleDevWriteRequest",
           "SingleDevWriteResponse"]
XMLDOC_TEMPLATES = {
    "DTMFunctionCall": "FunctionCallTemplate.xml", "DtmInformation": "DtmInformation.xml",
    "DtmDocument": "DocumentTemplate.xml", "AuditTrial": "AuditTrial.xml", "DeviceStatus": "DeviceStatus.xml",
    "OnlineCompare": "OnlineCompare.xml", "DtmFunctions": "DTMFunctions.xml",
    "FDTUserMessage": "FDtUserMessageTemplate.xml", "SingleDeviceData": "SingleDeviceItemListInstance.xml",
    "SingleDevReadResponse": "SingleDeviceReadResponse.xml", "BasicChannelParameters": "BasicChannelParameter.xml",
    "SingleDevWriteResponse": "SingleDeviceWriteResponse.xml", "DtmMenu": "DTMFunctionsOffLine.xml",
}
FDT = "xmlns='x-schema:FDTApplicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'"
XMLDOC_TEXTS = {
    "UserInformation": f"<FDT {FDT}><fdt:UserInformation projectName='P' userName='U' userLevel='Administrator' "
                       "loginLocation='L' sessionDescription='S' administrator='1' oemService='0'/></FDT>",
    "DeviceType": f"<FDT {FDT}><fdt:DtmDeviceType><fdt:BusCategories><fdt:BusCategory busCategory='HART'/>"
                  "</fdt:BusCategories><fdt:Languages><fdt:Language langId='en'/></fdt:Languages>"
                  "</fdt:DtmDeviceType></FDT>",
    "DTMGetFunctions": f"<FDT {FDT}><fdt:OperationPhase operationPhase='engineering'/></FDT>",
    "ParentInformation": f"<FDT {FDT}><fdt:FDTVersion major='1' minor='2' release='1' build='7'/></FDT>",
    "FrameInformation": f"<FDT {FDT}><fdt:FDTVersion major='1' minor='2' release='0' build='0'/></FDT>",
    "SystemGuiLabel": f"<FDT {FDT}><fdt:SystemGuiLabel guiLabel='Wren'/></FDT>",
    "SingleDevReadRequest": f"<FDT {FDT}><fdt:DtmItemSelectionList><fdt:DtmItemSelection id='1'/>"
                            "<fdt:DtmItemSelection id='7'/></fdt:DtmItemSelectionList></FDT>",
    "SingleDevWriteRequest": f"<FDT {FDT}><fdt:DtmItemList><fdt:DtmItem id='3'><fdt:Variant dataType='float'>"
                             "<fdt:NumberData number='1.5'/></fdt:Variant></fdt:DtmItem><fdt:DtmItem id='4'>"
                             "<fdt:Variant dataType='string'><fdt:StringData string='TAG'/></fdt:Variant>"
                             "</fdt:DtmItem></fdt:DtmItemList></FDT>",
}
for index, name in enumerate(XMLDOCS):
    text = template(XMLDOC_TEMPLATES[name]) if name in XMLDOC_TEMPLATES else XMLDOC_TEXTS[name].encode()
    write("xml_documents", bytes([index, 0]) + b"\0\0\0" + text)
    write("xml_documents", bytes([index, 0xFF]) + b"Group\0Value 1\x002024-01-02\0" + text)

HARTDOCS = ["HartParameter", "ConnectRequest", "ConnectResponse", "DisconnectRequest", "DisconnectResponse",
            "DataExchangeRequest", "DataExchangeResponse", "ChannelParameters", "HartDeviceIdentification"]
HART = "xmlns='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'"
HARTDOC_TEXTS = {
    "HartParameter": template("DTMParameterInstance.xml"),
    "ConnectRequest": template("ConnectRequest.xml"),
    "DisconnectRequest": template("DisconnectRequest.xml"),
    "DataExchangeRequest": template("DataExchangeRequest.xml"),
    "ChannelParameters": template("ChannelParameter.xml"),
    "HartDeviceIdentification": template("DTMDeviceIdentificationInstance.xml"),
    "ConnectResponse": f"<FDT {HART}><ConnectResponse communicationReference='ref-1' preambleCount='5' "
                       "primaryMaster='1' tag='WREN'><LongAddress manufacturerId='38' deviceTypeId='91' "
                       "address1='1' address2='2' address3='3'/><ShortAddress address='0'/></ConnectResponse></FDT>",
    "DisconnectResponse": f"<FDT {HART}><DisconnectResponse communicationReference='ref-1'/></FDT>",
    "DataExchangeResponse": f"<FDT {HART}><DataExchangeResponse commandNumber='1' communicationReference='ref-1'>"
                            "<fdt:CommunicationData byteArray='203F800000544147'/><Status deviceStatus='64'>"
                            "<CommandResponse value='0'/></Status></DataExchangeResponse></FDT>",
}
for index, name in enumerate(HARTDOCS):
    text = HARTDOC_TEXTS[name]
    text = text if isinstance(text, bytes) else text.encode()
    write("hart_documents", bytes([index, 0]) + b"\0\0\0" + text)
    write("hart_documents", bytes([index, 0xFF]) + b"Channel\0HART\0" + b"\x20\x3f" + b"\0" + text)
write("hart_documents", bytes([6, 0]) + b"\0\0\0" + f"<FDT {HART}><fdt:CommunicationError "
      "communicationError='abort' tag='T' descriptor='D' byteArray='00'/></FDT>".encode())

# --- the HART converters: direction, type, settings, bytes or value -------------------------
TYPES = ["UInt8", "Byte", "Int16", "UInt16", "Int24", "UInt24", "Int32", "UInt32", "Int64", "UInt64", "Float",
         "HexString", "String", "PackedAscii", "Bool", "Bit", "ProgVarStatus", "DATE", "Time_Value"]
samples = {"Float": b"\x3f\x80\x00\x00", "String": b"TAG\0xx", "PackedAscii": b"\x5d\x48\x4e\x82\x08\x20",
           "DATE": b"\x1f\x0c\x7c", "Time_Value": b"\x00\x1b\x77\x40", "Int64": b"\x80" + b"\0" * 7}
for index, name in enumerate(TYPES):
    write("hart_converters", bytes([1, index, 1, 0]) + samples.get(name, b"\x81\x02\x03\x04"))
    write("hart_converters", bytes([1, index, 0]) + struct.pack("<IIII", 0xF0, 1, 2, 3) + bytes([4, 1, 2, 3, 4]))
    write("hart_converters", bytes([0, index]) + struct.pack("<h", 4) + bytes([4, 3, 15]) + b"1.5\0" + bytes([18]) +
          "01:02:03".encode() + b"\0")
    write("hart_converters", bytes([0, index]) + struct.pack("<h", 6) + bytes([0, 0, 4]) + struct.pack("<q", 3) +
          bytes([5]) + struct.pack("<q", -7))

# --- the configuration loaders --------------------------------------------------------------
for path in [GENERATED / "DtmConfiguration.xml", ROOT / "CoreLib/DtmLib/tests/data/DtmConfiguration.xml",
             ROOT / "CoreLib/DtmLib/tests/data/DataSourceConfiguration.xml"]:
    write("configuration", b"\x00" + path.read_bytes())
for path in [GENERATED / "HartConfiguration.xml", ROOT / "hartlib/tests/data/HartConfiguration.xml",
             ROOT / "hartlib/tests/data/HartProtocol.xml", ROOT / "hartlib/tests/data/NoCommandSection.xml"]:
    write("configuration", b"\x01" + path.read_bytes())

# --- the HART layer's responses: items, read or write, then responses (the same inputs for the end-to-end
# target and the one without threads) ---
def hart_responses(data):
    write("hart_responses", data)
    write("hart_replies", data)


hart_responses(struct.pack("<H", 0x0007) + b"\x00" + b"\x40\x00\x40\x01" + b"\x08" +
               b"\x20\x3f\x80\x00\x00TAG")
hart_responses(struct.pack("<H", 0x0C10) + b"\x00" + b"\x41\x00\x00\x30\x03\x01\x02\x03" + b"\x40\x20\x00\x01")
hart_responses(struct.pack("<H", 0x0301) + b"\x00" + b"\x42\x88\x00\x00" + b"\x41\x10\x00\x01\x02\x00\x01")
hart_responses(struct.pack("<H", 0x001F) + b"\x01" + b"\x41\x00\x00\x2c\x01\x20" + b"\x41\x02\x00\x34\x00")
hart_responses(struct.pack("<H", 0x03C0) + b"\x01" + b"\x41\x00\x00\x1f\x04\x00\x10\x00\x05" + b"\x7c")
# The alert items with the status computed from them: each answered once, nothing else.
hart_responses(bytes.fromhex("101c0041 00 00 01 64 00 00 00"))
hart_responses(struct.pack("<H", 0x0001) + b"\x00" + b"\x00" + f"<FDT {HART}><DataExchangeResponse "
               "commandNumber='1'><fdt:CommunicationData byteArray='20'/><Status deviceStatus='0'><CommandResponse "
               "value='0'/></Status></DataExchangeResponse></FDT>".encode() + b"\0")

# --- the control-property stream: the stream's bytes ----------------------------------------
def property_hash(name):
    h = 0
    for unit in struct.unpack("<%dH" % len(name), name.lower().encode("utf-16-le")):
        h = (((h << 13) | (h >> 19)) & 0xFFFFFFFF) ^ unit
    return h


def font_stream(name, size=82500, weight=400, charset=0, style=0):
    raw = name.encode("utf-8")
    return struct.pack("<BHBHIB", 1, charset, style, weight, size, len(raw)) + raw


STDFONT = struct.pack("<IHH", 0x0BE35203, 0x8F91, 0x11CE) + bytes([0x9D, 0xE3, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51])


def control_stream(properties, leading=0):
    records = []
    for name, vt, value in properties:
        if vt == 2:
            body = struct.pack("<h", value)
        elif vt == 3:
            body = struct.pack("<i", value)
        elif vt == 11:
            body = b"\xff\xff" if value else b"\0\0"
        elif vt == 8:
            body = struct.pack("<I", len(value.encode("utf-16-le")) // 2) + value.encode("utf-16-le")
        else:
            body = value
        units = name.encode("utf-16-le")
        record = struct.pack("<HHIi", vt, len(units) // 2, property_hash(name), 0) + units + body
        records.append(record + b"\0" * (-len(record) % 4))
    out, offsets = b"", []
    for record in records:
        offsets.append(len(out))
        out += record
    patched = bytearray(out)
    for i, at in enumerate(offsets):
        following = offsets[i + 1] - at if i + 1 < len(offsets) else -at
        struct.pack_into("<i", patched, at + 8, following)
    return struct.pack("<IIi", leading, 0xB293, len(patched) + 8) + bytes(patched)


write("control_property_stream", control_stream([("caption", 8, "Lower range value"), ("font", 13,
      STDFONT + font_stream("DejaVu Sans", weight=700, style=2)), ("enabled", 11, True), ("left", 2, -12),
      ("width", 3, 1200)]))
write("control_property_stream", control_stream([("text", 8, "\u00b0C \U0001F600"), ("visible", 11, False)], 7))
write("control_property_stream", control_stream([("font", 13, STDFONT + font_stream("Segoe UI", 90000, 400, 1, 12))]))
write("control_property_stream", control_stream([("picture", 13, bytes(range(16)) + b"\x01\x02\x03")]))
write("control_property_stream", control_stream([]))


# --- pictures: PNG and BMP bytes -------------------------------------------------------------
def png(width, height, colour_type, depth, rows, palette=None):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0))
    if palette:
        out += chunk(b"PLTE", palette)
    return out + chunk(b"IDAT", zlib.compress(b"".join(b"\0" + row for row in rows))) + chunk(b"IEND", b"")


write("picture", png(2, 2, 2, 8, [b"\xff\0\0\0\xff\0", b"\0\0\xff\xff\xff\xff"]))
write("picture", png(2, 1, 6, 8, [b"\xff\0\0\x80\0\0\0\0"]))
write("picture", png(3, 1, 0, 8, [b"\0\x80\xff"]))
write("picture", png(4, 1, 3, 2, [b"\x1b"], palette=b"\0\0\0\xff\0\0\0\xff\0\0\0\xff"))
write("picture", png(1, 1, 2, 16, [b"\x12\x34\x56\x78\x9a\xbc"]))


def bmp(width, height, bits, pixels, palette=b"", compression=0, masks=b""):
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, len(pixels), 3780, 3780,
                         len(palette) // 4, 0)
    offset = 14 + len(header) + len(masks) + len(palette)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + header + masks + palette + pixels


write("picture", bmp(2, 2, 24, b"\0\0\xff\xff\xff\xff\0\0" + b"\0\0\xff\0\xff\0\0\0"))
write("picture", bmp(3, -2, 32, bytes(range(24))))
write("picture", bmp(4, 1, 16, b"\x1f\x00\xe0\x03\x00\x7c\xff\x7f"))
write("picture", bmp(2, 1, 16, b"\x1f\x00\xe0\x07", compression=3, masks=struct.pack("<III", 0xF800, 0x07E0, 0x001F)))
write("picture", bmp(9, 2, 1, b"\xaa\x80\0\0\x55\0\0\0", palette=b"\0\0\0\0\xff\xff\xff\0"))
write("picture", bmp(3, 1, 4, b"\x01\x20\0\0", palette=b"\0\0\xff\0\0\xff\0\0\xff\0\0\0"))
write("picture", bmp(2, 1, 8, b"\x00\x01\0\0", palette=b"\x10\x20\x30\0\x40\x50\x60\0"))


# --- pictures: enhanced metafiles (drawn by LoadPictureFromBytes's decoder) ----------------------
def emf_record(kind, body=b""):
    return struct.pack("<II", kind, 8 + len(body)) + body


def emf(width, height, records):
    """A metafile of `records` with a 108-byte header: bounds and frame of width x height pixels at
    96 dots an inch, on a reference device of 96 dots an inch."""
    body = b"".join(records) + emf_record(14, struct.pack("<III", 0, 16, 20))  # EMR_EOF
    frame = (0, 0, round(width * 2540 / 96) - 1, round(height * 2540 / 96) - 1)
    header = struct.pack("<II4i4iIIIIHHIIIiiii", 1, 108, 0, 0, width - 1, height - 1, *frame, 0x464D4520, 0x10000,
                         108 + len(body), len(records) + 2, 4, 0, 0, 0, 0, 1024, 768, 271, 203)
    return header + struct.pack("<IIIii", 0, 0, 0, 270933, 203200) + body


def emf_brush(index, colour):
    return emf_record(39, struct.pack("<IIII", index, 0, colour, 0))  # EMR_CREATEBRUSHINDIRECT, solid


def emf_select(index):
    return emf_record(37, struct.pack("<I", index))  # EMR_SELECTOBJECT


write("picture", emf(4, 3, [emf_brush(1, 0x0000C0), emf_select(1), emf_record(43, struct.pack("<iiii", 0, 0, 4, 3))]))
write("picture", emf(6, 6, [
    emf_record(38, struct.pack("<IIiiI", 2, 0, 1, 0, 0x008000)),  # EMR_CREATEPEN, solid, 1 wide: object 2
    emf_select(2), emf_brush(1, 0xC00000), emf_select(1),
    emf_record(42, struct.pack("<iiii", 0, 0, 5, 5)),  # EMR_ELLIPSE
    emf_record(87, struct.pack("<iiiiIhhhhhh", 0, 0, 5, 5, 3, 0, 5, 5, 0, 2, 2)),  # EMR_POLYLINE16
    emf_record(40, struct.pack("<I", 1)),  # EMR_DELETEOBJECT
]))
# EMR_EXTTEXTOUTW: "Wr" at 1, 1, no clipping, no spacing array.
text = "Wr".encode("utf-16-le")
write("picture", emf(16, 8, [
    emf_record(17, struct.pack("<I", 8)),  # EMR_SETMAPMODE MM_ANISOTROPIC
    emf_record(9, struct.pack("<ii", 16, 8)), emf_record(11, struct.pack("<ii", 16, 8)),
    emf_record(84, struct.pack("<iiiiIff", 0, 0, 15, 7, 1, 1.0, 1.0) +
               struct.pack("<iiIIIiiiiI", 1, 1, len(text) // 2, 76, 0, 0, 0, -1, -1, 0) + text),
]))


# --- XDR schemas: a namespace choice, the schema, a zero byte, the document --------------------
SCHEMAS = ["Fuzz.xml", "FDTDataTypesSchema.xml", "DTMParameterSchema.xml", "DTMIdentSchema.xml",
           "FDTHARTIdentSchema.xml", "FDTHARTDeviceTypeIdentSchema.xml"]
XDR_TESTS = ROOT / "platform" / "tests" / "xmldata"
station = ("<Station xmlns='x-schema:Fuzz.xml' xmlns:t='x-schema:FDTDataTypesSchema.xml' id='7' mode='online'>"
           "<Name>North</Name><Sensor range='1.5e2' installed='2024-01-02'/><Note>n <Count>-12</Count></Note>"
           "</Station>")
write("xdr_schema", b"\x00" + (XDR_TESTS / "XdrStation.xml").read_bytes().replace(b"XdrTypes.xml", b"Fuzz.xml") +
      b"\0" + station.encode())
for path in data_files():
    text = path.read_bytes()
    for index, name in enumerate(SCHEMAS[1:], start=1):
        if ("x-schema:" + name).encode() in text and index != 1:
            write("xdr_schema", bytes([index]) + (DATA / "schemas" / name).read_bytes() + b"\0" + text)
write("xdr_schema", b"\x01" + (DATA / "schemas" / "FDTDataTypesSchema.xml").read_bytes() + b"\0" +
      template("DTMParameterInstance.xml"))
write("xdr_schema", b"\x00<Schema xmlns='urn:schemas-microsoft-com:xml-data' "
      b"xmlns:dt='urn:schemas-microsoft-com:datatypes'><ElementType name='a' content='eltOnly' order='many'>"
      b"<AttributeType name='n' dt:type='enumeration' dt:values='x y' default='x'/><attribute type='n'/>"
      b"<group order='one' minOccurs='0' maxOccurs='*'><element type='b'/><element type='c'/></group></ElementType>"
      b"<ElementType name='b' content='textOnly' dt:type='fixed.14.4'/><ElementType name='c' content='empty'>"
      b"<AttributeType name='u' dt:type='uuid' required='yes'/><attribute type='u'/></ElementType></Schema>\0"
      b"<a xmlns='x-schema:Fuzz.xml' n='y'><b>12.5</b><c u='{5B1F0100-0000-4000-8000-000000000001}'/><b>-1</b></a>")

# --- the HART fields, read by the DTM and by the simulated device: type, text length, bytes ---
FIELD_TYPES = ["UInt8", "Byte", "Int16", "UInt16", "Int24", "UInt24", "Int32", "UInt32", "Int64", "UInt64", "Float",
               "DATE", "Bool", "String", "PackedAscii", "Time_Value"]
for index, name in enumerate(FIELD_TYPES):
    write("hart_fields", bytes([index, 6]) + samples.get(name, b"\x81\x02\x03\x04\x05\x06\x07\x08"))
write("hart_fields", bytes([FIELD_TYPES.index("String"), 8]) + b"TT01\0\xe9xy")
# NaNs: signalling (positive and negative, with payloads), quiet with a payload; infinity.
for real in (b"\x7f\xa0\x00\x00", b"\xff\x80\x00\x01", b"\x7f\xc1\x23\x45", b"\x7f\x80\x00\x00"):
    write("hart_fields", bytes([FIELD_TYPES.index("Float"), 0]) + real)
# After the bytes: bit mask, right and left shift (UInt8, Byte), format (Time_Value).
write("hart_fields", bytes([FIELD_TYPES.index("UInt8"), 0, 0xB6, 0x3C, 2, 1]))
write("hart_fields", bytes([FIELD_TYPES.index("Byte"), 0, 0x5A, 0xF0, 4, 0]))
for format_index in range(6):
    write("hart_fields", bytes([FIELD_TYPES.index("Time_Value"), 0]) + b"\x06\x2e\x4f\x80" + bytes([format_index]))

# --- the dictionaries: one per format -------------------------------------------------------
import re

DICT = ROOT / "fuzz" / "dict"
DICT.mkdir(exist_ok=True)


def escape(token):
    out = ""
    for byte in token.encode("utf-8") if isinstance(token, str) else token:
        out += chr(byte) if 0x20 <= byte < 0x7F and chr(byte) not in '"\\' else "\\x%02X" % byte
    return '"' + out + '"'


def write_dict(name, tokens, targets=None):
    if ONLY and not ONLY & set(targets or [name.removesuffix(".dict")]):
        return
    lines = sorted(set(escape(t) for t in tokens if t))
    (DICT / name).write_text("# Tokens of the format, for libFuzzer's -dict (written by fuzz/seeds.py).\n" +
                             "\n".join(lines) + "\n")


def xml_names(paths):
    names = set()
    for path in paths:
        text = path.read_text(encoding="utf-8", errors="replace")
        names.update(re.findall(r"<([A-Za-z_][\w:.-]*)", text))
        names.update(a + "=" for a in re.findall(r"\s([A-Za-z_][\w:.-]*)=", text))
        names.update(re.findall(r"x-schema:[\w.]+", text))
    return names


XML_SYNTAX = ["<?xml version=\"1.0\"?>", "<!DOCTYPE a [", "<!ENTITY e \"", "&e;", "&#x", "&amp;", "<![CDATA[", "]]>",
              "<!--", "-->", "<?", "?>", "</", "/>", "xmlns=", "xmlns:fdt=", "encoding=\"UTF-16\"", " xml:space=\"preserve\""]
templates = data_files()
write_dict("xml.dict", xml_names(templates) | set(XML_SYNTAX) |
           {"//", "/@", "[1]", "[last()]", "text()", "node()", "count(", "..", "|", "*", "fdt:", "ancestor::",
            "following-sibling::", "bin.hex", "dateTime"})
config_files = [GENERATED / "DtmConfiguration.xml", GENERATED / "HartConfiguration.xml",
                ROOT / "hartlib/tests/data/HartProtocol.xml", ROOT / "CoreLib/DtmLib/tests/data/DtmConfiguration.xml"]
write_dict("configuration.dict", xml_names(config_files) | set(XML_SYNTAX) |
           {"true", "false", "Static", "Dynamic", "ApplicationRequest", "UInt8", "Float", "PackedAscii", "Bit"})
write_dict("registry.dict", ["; Wren registry, format 2.\n", "; end of the Wren registry\n", "[HKEY_LOCAL_MACHINE\\",
                             "[HKEY_CLASSES_ROOT\\", "[HKEY_CURRENT_USER\\", "]\n", "\"=\"", "@=", "=dword:",
                             "=qword:", "=hex:", "=hex(7):", "=expand:\"", "=multi:\"", "\\0", "\\x", "%25", "\\\"",
                             "\\\\"])
write_dict("variant.dict", [struct.pack("<H", vt) for vt in VT.values()] +
           [struct.pack("<H", VT["BYREF"] | VT["I4"]), struct.pack("<H", VT["ARRAY"] | VT["UI1"]),
            struct.pack("<I", 0), struct.pack("<I", 2), struct.pack("<I", 0x04000000), b"\x00\xd8", b"\x00\xdc"])
write_dict("text.dict", ["&H", "&O", "E+", "E-", "1.#INF", "1.#QNAN", "#TRUE#", "#FALSE#", "True", "False", " AM",
                         " PM", "/", ":", "-", "T", ",", ".", "12/31/9999", "1/1/100", "1899-12-30", "2958465",
                         "922337203685477.5807", "4294967295", "18446744073709551616", "1E308", "1E-324"])
write_dict("format.dict", ["%%", "%d", "%i", "%u", "%x", "%X", "%o", "%c", "%C", "%s", "%S", "%ls", "%hs", "%p",
                           "%f", "%e", "%g", "%a", "%n", "%*d", "%.*s", "%I64d", "%I32u", "%lld", "%hhd", "%zd", "%jd",
                           "%td", "%Lf", "%wc", "%-08.3f", "%+ #0", "%4096d", "%4097d", "%S:%M:%H"])
write_dict("hart.dict", ["%S", "%M", "%H", "%H:%M:%S", "\x7f\xa0\x00\x00", "\x7f\x80\x00\x00", "\xff\xff\xff\xff",
                         "1.#INF", "-1.#INF", "NAN", "12/31/2155", "01/01/1900", "\x00\x00\x00\x00"])
write_dict("hart_responses.dict", xml_names([DATA / "DataExchangeRequest.xml"]) |
           {"<DataExchangeResponse", "<Status deviceStatus='", "<CommandResponse value='", "<CommunicationStatus value='",
            "<fdt:CommunicationData byteArray='", "<fdt:CommunicationError communicationError='", "burst='1'",
            "x-schema:FDTHARTCommunicationSchema.xml", "</DataExchangeResponse></FDT>"},
           targets=["hart_responses", "hart_replies"])
write_dict("control_property_stream.dict", [struct.pack("<I", 0xB293), struct.pack("<H", 2), struct.pack("<H", 3),
           struct.pack("<H", 8), struct.pack("<H", 11), struct.pack("<H", 13), b"\xff\xff", STDFONT,
           struct.pack("<I", property_hash("font")), "font".encode("utf-16-le"), "caption".encode("utf-16-le"),
           b"\x01\x00\x00\x00\x90\x01", b"\x00\xd8", b"\x00\xdc", struct.pack("<i", -12)])
write_dict("picture.dict", [b"\x89PNG\r\n\x1a\n", b"IHDR", b"IDAT", b"IEND", b"PLTE", b"tRNS", b"gAMA", b"BM",
                            struct.pack("<I", 40), struct.pack("<I", 108), struct.pack("<I", 124),
                            struct.pack("<I", 3), struct.pack("<H", 1), struct.pack("<H", 4), struct.pack("<H", 8),
                            struct.pack("<H", 16), struct.pack("<H", 24), struct.pack("<H", 32), b"\xff\xff\xff\xff",
                            struct.pack("<i", 16384), struct.pack("<i", -1),
                            struct.pack("<I", 0x464D4520), struct.pack("<II", 1, 108), struct.pack("<II", 14, 20),
                            struct.pack("<II", 37, 12), struct.pack("<II", 39, 24), struct.pack("<II", 43, 24),
                            struct.pack("<I", 0x80000008)])
write_dict("xdr_schema.dict", {"<Schema xmlns='urn:schemas-microsoft-com:xml-data' "
                               "xmlns:dt='urn:schemas-microsoft-com:datatypes'>", "</Schema>", "<ElementType name='",
                               "</ElementType>", "<AttributeType name='", "<attribute type='", "<element type='",
                               "<group order='", "<datatype dt:type='", "<description>", " content='", "empty",
                               "textOnly", "eltOnly", "mixed", " order='", "one", "seq", "many", " model='", "open",
                               "closed", " dt:type='", " dt:values='", " required='yes'", " default='",
                               " minOccurs='0'", " maxOccurs='*'", " type='", "fdt:", "x-schema:Fuzz.xml",
                               "x-schema:FDTDataTypesSchema.xml", "bin.hex", "boolean", "date", "dateTime", "i1",
                               "i2", "i4", "i8", "ui1", "ui2", "ui4", "ui8", "int", "number", "r4", "r8", "float",
                               "fixed.14.4", "uuid", "char", "enumeration", "string", "id", "idref", "nmtoken"} |
           xml_names(sorted((DATA / "schemas").glob("*.xml"))))
