#!/usr/bin/env python3
"""Writes the device's configuration files from their sources.

    generate.py SOURCE_DIR OUTPUT_DIR
    generate.py --state SOURCE_DIR OUTPUT_FILE
    generate.py --codes SOURCE_DIR OUTPUT_FILE

SOURCE_DIR holds
  catalogue/*.xml          the HART commands with their request and reply layouts and the data
                           items their fields carry (and the DTM-side items no command carries);
  DtmConfiguration/*.xml   hand-written sections of "DtmConfiguration.xml";
  HartConfiguration/*.xml  hand-written sections of "HartConfiguration.xml";
  Languages/<id>/*.xml     the texts of language <id> ("stringSection"), for "Languages/<id>/string.xml".
A fragment file has the root <configuration> holding any sections. Same-named sections of all
fragments (files in name order) are merged after the generated "dataItemSection" and
"commandSection"; two children of one section with the same name fail the run. A child marked
extends="true" defines nothing: once all fragments are merged, its children are added to the child
of its name in the same section (from the catalogue or any fragment), into a same-tagged child the
target already has; a target that does not exist fails the run. So a fragment adds a screen's
"screenPostProcessors" or an item's "postEditActions" to what another file defines.

The catalogue (root <catalogue>):
  <responseCodes name="every">            a named set of response codes
    <responseCode code="0" name="..."/>
  <command name type operation commandNumber responseCodes="every write" [carriesItems="false"]>
    <request>/<reply> with
      <field item="x" position="0" [length] [bitmask shiftRight format source reads="false" writes="false"]/>
                 a field that carries the data item x (type and, unless given, length from it);
                 in a request, writes="false" sends the value the device holds for x (read
                 first when the DTM does not know it) and does not make the command x's writer;
      <field name="n" type="T" position length/>   a field that is no data item;
      <constant name="n" type="T" position length value/>   a request field of fixed value;
    <extensionReply>...</extensionReply>  copied as it stands (parameter groups of command 33);
    <responseCode code name/>             codes of this command beside its named sets;
    <item name type access storageType label ...>   a data item (dataItem of the output), with
                                          its validators; "default" is the simulator's value;
                                          an item that a device command writes and whose values
                                          an enumeration names says invalidCode="n", the response
                                          code with which the device refuses a value the
                                          enumeration lacks, and takesAlso="a b" the codes the
                                          device takes beyond the enumeration's entries;
                                          openEnumeration="true" says that the enumeration names
                                          only some of the codes the device takes (the device
                                          alone judges the others);
                                          "cachable" marks values that never change while
                                          connected; "secret" marks a join key (written as
                                          secret="true": the DTM never logs, traces or keeps its
                                          value in the offline data set, and shows it masked).
  <item .../>                             a data item that no command carries.
  An item may be the DTM-side copy of a device item: copyOf="device_item" names the item it
  stands for while connected (read and written through that item's commands), with
  copyBit="n" the bit n of that item (a mask: the copy is 0 or 1). The device item must be read
  and written by a command and be no copy itself; a whole copy has its type, a bit copy an
  integer device item wide enough for the bit.

Every writable item with an enumeration (a device item, or the DTM-side copy of one) gets the
validator "enumValidation" after its own validators (with also="a b" for the codes it takes
beyond the entries): the DTM refuses a value the device does not take before it sends anything.

The DTM reads an item with the last read command in "HartConfiguration.xml" whose reply carries
it. Commands are written in command-number order, except that a command whose field says
reads="false" (or that says carriesItems="false": it reads by tag what command 0 reads) comes
before the command that reads the item.

Writes OUTPUT_DIR/DtmConfiguration.xml, OUTPUT_DIR/HartConfiguration.xml and the string files; with --state, the
simulated device's factory state (the items' "default" values) as rows of a C++ table
({L"item", value},) into OUTPUT_FILE, which the simulator compiles; with --codes, the codes each
enumerated item takes from the command that writes it and the response code of a value it does
not take ({L"item", command, {codes}, code},), which the simulator and its tests compile. A "default" is a number, a
text for text types, "nan", or for a "Time_Value" seconds as "60s". Any error is printed as
"file: message" and the exit status is 1; nothing is written then.
"""

import copy
import heapq
import pathlib
import sys
import xml.etree.ElementTree as ET

TYPE_LENGTHS = {
    "UInt8": 1, "Int8": 1, "Bit": 1, "Bool": 1, "Byte": 1, "UInt16": 2, "Int16": 2, "UInt24": 3,
    "Int24": 3, "UInt32": 4, "Int32": 4, "Float": 4, "Time_Value": 4, "DATE": 3, "Double": 8,
}
VARIABLE_LENGTH_TYPES = {"PackedAscii", "String", "ByteArray"}
# Catalogue attributes that do not go into the output.
ITEM_ONLY_ATTRIBUTES = {"default", "invalidCode", "takesAlso", "openEnumeration"}
FIELD_ONLY_ATTRIBUTES = {"item", "reads"}
COMMAND_ONLY_ATTRIBUTES = {"responseCodes", "carriesItems"}


class DataError(Exception):
    pass


def parse(path):
    try:
        parser = ET.XMLParser(target=ET.TreeBuilder(insert_comments=False))
        return ET.parse(path, parser).getroot()
    except ET.ParseError as error:
        raise DataError(f"{path}: {error}") from None


class Catalogue:
    def __init__(self, files):
        self.items = {}          # name -> (element, file)
        self.item_order = []
        self.commands = []       # (element, file)
        self.code_sets = {}      # name -> [(code, name)]
        for path in files:
            root = parse(path)
            if root.tag != "catalogue":
                raise DataError(f"{path}: root element is <{root.tag}>, not <catalogue>")
            for child in root:
                if child.tag == "item":
                    self.add_item(child, path)
                elif child.tag == "command":
                    self.commands.append((child, path))
                    for item in child.findall("item"):
                        self.add_item(item, path)
                elif child.tag == "responseCodes":
                    name = child.get("name", "")
                    if name in self.code_sets:
                        raise DataError(f"{path}: response code set '{name}' defined twice")
                    self.code_sets[name] = [(int(c.get("code")), c.get("name")) for c in child]
                else:
                    raise DataError(f"{path}: unknown catalogue element <{child.tag}>")

    def add_item(self, element, path):
        name = element.get("name", "")
        if not name:
            raise DataError(f"{path}: an item without a name")
        if name in self.items:
            raise DataError(f"{path}: item '{name}' defined twice (also in {self.items[name][1]})")
        if element.get("type") is None:
            raise DataError(f"{path}: item '{name}' has no type")
        self.items[name] = (element, path)
        self.item_order.append(name)


def field_param(field, catalogue, command, path):
    """The <param> of a request or reply field."""
    attributes = {}
    if field.tag == "constant":
        attributes = {"name": field.get("name"), "type": field.get("type"), "position": field.get("position"),
                      "length": field.get("length"), "isConstantParam": "true", "value": field.get("value")}
    elif field.get("item") is not None:
        name = field.get("item")
        if name not in catalogue.items:
            raise DataError(f"{path}: command '{command}' carries the unknown item '{name}'")
        item_type = catalogue.items[name][0].get("type")
        if field.get("type") not in (None, item_type):
            raise DataError(f"{path}: command '{command}' field '{name}' is {field.get('type')}, the item {item_type}")
        length = field.get("length")
        if length is None:
            if item_type not in TYPE_LENGTHS:
                raise DataError(f"{path}: command '{command}' field '{name}' of type {item_type} needs a length")
            length = str(TYPE_LENGTHS[item_type])
        attributes = {"name": name, "type": item_type, "position": field.get("position"), "length": length}
        for key, value in field.attrib.items():
            if key not in FIELD_ONLY_ATTRIBUTES and key not in attributes and key != "type":
                attributes[key] = value
    else:
        attributes = dict(field.attrib)
    for key in ("name", "type", "position", "length"):
        if not attributes.get(key):
            raise DataError(f"{path}: command '{command}' has a field without '{key}'")
    return ET.Element("param", attributes)


def check_layout(params, command, part, path):
    """Whole fields do not overlap, nor do bit fields; a bit field may lie in a byte that a whole
    field, or a bit field of the whole byte, also carries (a bit of a status byte that decides an
    alert). Each length fits its type."""
    whole, bits = set(), {}
    for param in params:
        name, kind = param.get("name"), param.get("type")
        try:
            position, length = int(param.get("position")), int(param.get("length"))
            mask = int(param.get("bitmask", "0"))
        except ValueError:
            raise DataError(f"{path}: command '{command}' {part} field '{name}': position, length and bitmask must be numbers") from None
        if kind in TYPE_LENGTHS and length != TYPE_LENGTHS[kind]:
            raise DataError(f"{path}: command '{command}' {part} field '{name}' of type {kind} has length {length}")
        if length <= 0 or position < 0:
            raise DataError(f"{path}: command '{command}' {part} field '{name}' has no room")
        if mask >= 1 << (8 * length):
            raise DataError(f"{path}: command '{command}' {part} field '{name}' has a bitmask wider than the field")
        for byte in range(position, position + length):
            if mask == 0:
                if byte in whole:
                    raise DataError(f"{path}: command '{command}' {part} field '{name}' overlaps another at byte {byte}")
                whole.add(byte)
            else:
                shift = 8 * (position + length - 1 - byte)
                byte_mask = (mask >> shift) & 0xFF
                if byte_mask == 0xFF:
                    continue  # a copy of the whole byte, as a whole field is
                if bits.get(byte, 0) & byte_mask:
                    raise DataError(f"{path}: command '{command}' {part} field '{name}' shares a bit of byte {byte} with another")
                bits[byte] = bits.get(byte, 0) | byte_mask


def build_command(element, path, catalogue):
    name = element.get("name", "")
    if not name:
        raise DataError(f"{path}: a command without a name")
    out = ET.Element("command", {k: v for k, v in element.attrib.items() if k not in COMMAND_ONLY_ATTRIBUTES})
    transaction = ET.SubElement(out, "transaction")
    for part in ("request", "reply"):
        source = element.find(part)
        params = [field_param(f, catalogue, name, path) for f in (source if source is not None else [])]
        check_layout(params, name, part, path)
        target = ET.SubElement(transaction, part)
        target.extend(params)
    extension = element.find("extensionReply")
    if extension is not None:
        transaction.append(copy.deepcopy(extension))
        for param in extension.iter("param"):
            if param.get("name") not in catalogue.items:
                raise DataError(f"{path}: command '{name}' groups the unknown item '{param.get('name')}'")
    codes = command_codes(element, path, catalogue)
    if codes:
        section = ET.SubElement(out, "responseCodes")
        for number in sorted(codes):
            ET.SubElement(section, "responseCode", {"name": codes[number], "code": str(number)})
    return out


def command_codes(element, path, catalogue):
    """{response code: name} of a command: its named sets, then its own codes."""
    name = element.get("name", "")
    codes = {}
    for set_name in element.get("responseCodes", "").split():
        if set_name not in catalogue.code_sets:
            raise DataError(f"{path}: command '{name}' names the unknown response code set '{set_name}'")
        for code, text in catalogue.code_sets[set_name]:
            codes[code] = text
    for code in element.findall("responseCode"):
        number = int(code.get("code"))
        if number in codes:
            raise DataError(f"{path}: command '{name}' has response code {number} twice")
        codes[number] = code.get("name")
    return codes


def carried_reads(element):
    """(items the command's reply gives the DTM, items it carries but leaves to another command)."""
    reads, leaves = set(), set()
    if element.get("operation") != "read":
        return reads, leaves
    everything_left = element.get("carriesItems") == "false"
    reply = element.find("reply")
    for field in (reply if reply is not None else []):
        if field.get("item") is None:
            continue
        (leaves if everything_left or field.get("reads") == "false" else reads).add(field.get("item"))
    extension = element.find("extensionReply")
    if extension is not None:
        for param in extension.iter("param"):
            reads.add(param.get("name"))
    return reads, leaves


def command_order(catalogue):
    """Command-number order, with every command that leaves an item to another before that one."""
    entries = catalogue.commands
    def key(index):
        number = entries[index][0].get("commandNumber")
        return (int(number) if number else 1 << 20, index)
    carried = [carried_reads(element) for element, _ in entries]
    after = {i: set() for i in range(len(entries))}  # i must come after these
    for i, (reads_i, _) in enumerate(carried):
        for j, (reads_j, leaves_j) in enumerate(carried):
            if i != j and reads_i & leaves_j:
                after[i].add(j)
    # Among several commands that read an item, the last by number reads it; one that leaves an
    # item must precede all readers of it, which the constraints above say.
    waiting = {i: set(a) for i, a in after.items()}
    ready = [key(i) for i in waiting if not waiting[i]]
    heapq.heapify(ready)
    order = []
    while ready:
        _, i = heapq.heappop(ready)
        order.append(i)
        for j, blockers in waiting.items():
            if i in blockers:
                blockers.discard(i)
                if not blockers:
                    heapq.heappush(ready, key(j))
    if len(order) != len(entries):
        raise DataError("catalogue: the reads=\"false\" marks of the commands contradict each other")
    return [entries[i] for i in order]


def data_item(element):
    out = ET.Element("dataItem", {k: v for k, v in element.attrib.items() if k not in ITEM_ONLY_ATTRIBUTES})
    for child in element:
        out.append(copy.deepcopy(child))
    return out


def merge_fragments(files, generated, root_comment):
    """The <configuration> of the generated sections followed by the fragments' sections."""
    root = ET.Element("configuration")
    sections = {}
    names = {}
    for section_name, children in generated:
        section = ET.SubElement(root, section_name)
        sections[section_name] = section
        names[section_name] = {}
        for child in children:
            add_child(section, child, names[section_name], "catalogue")
    extensions = []
    for path in files:
        fragment = parse(path)
        if fragment.tag != "configuration":
            raise DataError(f"{path}: root element is <{fragment.tag}>, not <configuration>")
        for section in fragment:
            if section.tag not in sections:
                sections[section.tag] = ET.SubElement(root, section.tag, dict(section.attrib))
                names[section.tag] = {}
            for child in section:
                if child.get("extends") == "true":
                    extensions.append((section.tag, child, path))
                else:
                    add_child(sections[section.tag], child, names[section.tag], path)
    for section_name, extension, path in extensions:
        extend(sections[section_name], extension, path)
    return root


def extend(section, extension, origin):
    """Adds the extension's children to the child of its name in the section."""
    name = extension.get("name")
    target = next((child for child in section if child.tag == extension.tag and child.get("name") == name), None)
    if name is None or target is None:
        raise DataError(f"{origin}: <{extension.tag} name=\"{name}\"> extends nothing in <{section.tag}>")
    for child in extension:
        existing = target.find(child.tag)
        if existing is not None and len(child) > 0:
            existing.extend(copy.deepcopy(grandchild) for grandchild in child)
        else:
            target.append(copy.deepcopy(child))


def add_child(section, child, seen, origin):
    name = child.get("name")
    if name is not None:
        if name in seen:
            raise DataError(f"{origin}: '{name}' stands twice in <{section.tag}> (also in {seen[name]})")
        seen[name] = origin
    section.append(copy.deepcopy(child))


def write(root, path, comment):
    ET.indent(root, space="  ")
    text = ET.tostring(root, encoding="unicode").replace(" />", "/>")
    path.write_text(f'<?xml version="1.0" encoding="utf-8"?>\n<!-- {comment} -->\n{text}\n', encoding="utf-8")


TIME_VALUE_PER_SECOND = 32000  # "Time_Value" counts 1/32 ms
TEXT_TYPES = {"PackedAscii", "String", "DATE"}
REAL_TYPES = {"Float", "Double"}


def state_value(name, kind, text, path):
    """The C++ DevSim::Value of a "default" attribute."""
    if kind in TEXT_TYPES:
        escaped = text.replace("\\", "\\\\").replace('"', '\\"')
        return f'std::wstring(L"{escaped}")'
    try:
        if kind in REAL_TYPES:
            if text == "nan":
                return "std::numeric_limits<double>::quiet_NaN()"
            return repr(float(text))
        if kind == "Time_Value" and text.endswith("s"):
            return f"std::int64_t{{{int(text[:-1]) * TIME_VALUE_PER_SECOND}}}"
        return f"std::int64_t{{{int(text, 0)}}}"
    except ValueError:
        raise DataError(f"{path}: item '{name}' has the default '{text}', which is no {kind}") from None


def state_table(catalogue):
    """The rows of the simulated device's factory state, as C++ initialisers."""
    rows = []
    for name in catalogue.item_order:
        element, path = catalogue.items[name]
        text = element.get("default")
        if text is not None:
            rows.append(f'{{L"{name}", {state_value(name, element.get("type"), text, path)}}},')
    return "// Generated by tools/devicedata/generate.py from the catalogue's \"default\" values.\n" + "\n".join(rows) + "\n"


INTEGER_TYPES = {"UInt8", "Int8", "Byte", "UInt16", "Int16", "UInt24", "Int24", "UInt32", "Int32"}


def check_copies(catalogue, commands):
    """Every copyOf names a device item that a command reads and writes, of a fitting type."""
    read, written = set(), set()
    for element, _ in commands:
        part = "reply" if element.get("operation") == "read" else "request"
        fields = element.find(part)
        carried = {f.get("item") for f in (fields if fields is not None else []) if f.get("item")}
        (read if part == "reply" else written).update(carried)
    for name in catalogue.item_order:
        element, path = catalogue.items[name]
        target, bit = element.get("copyOf"), element.get("copyBit")
        if target is None:
            if bit is not None:
                raise DataError(f"{path}: item '{name}' has a copyBit but no copyOf")
            continue
        if target not in catalogue.items:
            raise DataError(f"{path}: item '{name}' is a copy of the unknown item '{target}'")
        device = catalogue.items[target][0]
        if device.get("copyOf") is not None:
            raise DataError(f"{path}: item '{name}' is a copy of the copy '{target}'")
        if target not in read or target not in written:
            raise DataError(f"{path}: item '{name}' is a copy of '{target}', which no command reads and writes")
        device_type = device.get("type")
        if bit is None:
            if element.get("type") != device_type:
                raise DataError(f"{path}: item '{name}' is {element.get('type')}, its device item '{target}' {device_type}")
            continue
        if device_type not in INTEGER_TYPES or not bit.isdigit() or int(bit) >= 8 * TYPE_LENGTHS[device_type]:
            raise DataError(f"{path}: item '{name}' copies bit {bit} of '{target}' ({device_type}), which has no such bit")


WRITABLE = {"ReadWrite", "Write"}


def enumeration_codes(files):
    """{enumeration: [codes]} of the enumerations the fragments define."""
    enumerations = {}
    for path in files:
        for section in parse(path).iter("enumerationSection"):
            for enumeration in section.findall("enumeration"):
                codes = []
                for entry in enumeration.findall("enum"):
                    try:
                        codes.append(int(entry.get("code", ""), 0))
                    except ValueError:
                        raise DataError(f"{path}: enumeration '{enumeration.get('name')}' has the code "
                                        f"'{entry.get('code')}', which is no number") from None
                enumerations[enumeration.get("name")] = codes
    return enumerations


def also_codes(element, path):
    """The codes of an item's takesAlso."""
    try:
        return [int(code, 0) for code in element.get("takesAlso", "").split()]
    except ValueError:
        raise DataError(f"{path}: item '{element.get('name')}' has a takesAlso that is no list of numbers") from None


def enumerated_writes(catalogue, enumerations):
    """Rows (item, command number, codes it takes, response code of another value, command name) of the
    items with an enumeration that a device command writes. Each such item must say with which of
    its command's response codes the device refuses a value it does not take."""
    rows = []
    for element, path in catalogue.commands:
        if element.get("operation") == "read" or element.get("commandNumber") is None:
            continue
        request = element.find("request")
        codes = command_codes(element, path, catalogue)
        for field in (request if request is not None else []):
            name = field.get("item")
            if name is None or field.get("writes") == "false":
                continue
            item, item_path = catalogue.items[name]
            enumeration = item.get("enumeration")
            if not enumeration or item.get("access") not in WRITABLE or item.get("openEnumeration") == "true":
                continue
            if enumeration not in enumerations:
                raise DataError(f"{item_path}: item '{name}' names the unknown enumeration '{enumeration}'")
            code = item.get("invalidCode")
            if code is None or not code.isdigit():
                raise DataError(f"{item_path}: item '{name}' (enumeration '{enumeration}') needs invalidCode, the "
                                f"response code with which command '{element.get('name')}' refuses another value")
            if int(code) not in codes:
                raise DataError(f"{item_path}: item '{name}' is refused with response code {code}, which command "
                                f"'{element.get('name')}' does not define")
            taken = sorted(set(enumerations[enumeration]) | set(also_codes(item, item_path)))
            rows.append((name, int(element.get("commandNumber")), taken, int(code), element.get("name")))
    return rows


def add_enumeration_validators(items, catalogue):
    """Appends "enumValidation" to every writable item with an enumeration that is a device item or
    the DTM-side copy of one."""
    for out in items:
        name = out.get("name")
        element, path = catalogue.items[name]
        if not out.get("enumeration") or out.get("access") not in WRITABLE:
            continue
        if out.get("source") == "DTM" and out.get("copyOf") is None:
            continue
        device = catalogue.items[out.get("copyOf")] if out.get("copyOf") else (element, path)
        if device[0].get("openEnumeration") == "true":
            continue
        validators = out.find("validators")
        if validators is None:
            validators = ET.SubElement(out, "validators")
        validator = ET.SubElement(validators, "validator", {"name": "enumValidation"})
        also = also_codes(*device)
        if also:
            validator.set("also", " ".join(str(code) for code in also))


def codes_table(rows):
    """The rows of the simulated device's table of enumerated writes, as C++ initialisers."""
    lines = [f'{{L"{item}", {command}, {{{", ".join(str(c) for c in codes)}}}, {code}}},'
             for item, command, codes, code, _ in rows]
    return ("// Generated by tools/devicedata/generate.py from the catalogue's enumerated items.\n" + "\n".join(lines) +
            "\n")


def generate_codes(source, output_file):
    catalogue = Catalogue(sorted((source / "catalogue").glob("*.xml")))
    enumerations = enumeration_codes(sorted((source / "DtmConfiguration").glob("*.xml")))
    text = codes_table(enumerated_writes(catalogue, enumerations))
    output_file.parent.mkdir(parents=True, exist_ok=True)
    if not output_file.exists() or output_file.read_text(encoding="utf-8") != text:
        output_file.write_text(text, encoding="utf-8")


def generate_state(source, output_file):
    catalogue = Catalogue(sorted((source / "catalogue").glob("*.xml")))
    text = state_table(catalogue)
    output_file.parent.mkdir(parents=True, exist_ok=True)
    if not output_file.exists() or output_file.read_text(encoding="utf-8") != text:
        output_file.write_text(text, encoding="utf-8")


def generate(source, output):
    catalogue = Catalogue(sorted((source / "catalogue").glob("*.xml")))
    state_table(catalogue)  # the defaults are checked with the configuration
    ordered = command_order(catalogue)
    check_copies(catalogue, ordered)
    commands = [build_command(element, path, catalogue) for element, path in ordered]
    dtm_fragments = sorted((source / "DtmConfiguration").glob("*.xml"))
    enumerated_writes(catalogue, enumeration_codes(dtm_fragments))  # every such item says how it is refused
    items = [data_item(catalogue.items[name][0]) for name in catalogue.item_order]
    add_enumeration_validators(items, catalogue)
    dtm = merge_fragments(dtm_fragments, [("dataItemSection", items)], None)
    hart = merge_fragments(sorted((source / "HartConfiguration").glob("*.xml")), [("commandSection", commands)], None)
    output.mkdir(parents=True, exist_ok=True)
    note = "Generated from device/datasrc by tools/devicedata/generate.py; edit the sources, not this file."
    write(dtm, output / "DtmConfiguration.xml", note)
    write(hart, output / "HartConfiguration.xml", note)
    for language in sorted(p for p in (source / "Languages").glob("*") if p.is_dir()):
        texts = merge_fragments(sorted(language.glob("*.xml")), [], None)
        (output / "Languages" / language.name).mkdir(parents=True, exist_ok=True)
        write(texts, output / "Languages" / language.name / "string.xml", note)


def main(argv):
    try:
        if len(argv) == 4 and argv[1] == "--state":
            generate_state(pathlib.Path(argv[2]), pathlib.Path(argv[3]))
        elif len(argv) == 4 and argv[1] == "--codes":
            generate_codes(pathlib.Path(argv[2]), pathlib.Path(argv[3]))
        elif len(argv) == 3:
            generate(pathlib.Path(argv[1]), pathlib.Path(argv[2]))
        else:
            print("usage: generate.py SOURCE_DIR OUTPUT_DIR | generate.py --state|--codes SOURCE_DIR OUTPUT_FILE",
                  file=sys.stderr)
            return 2
    except DataError as error:
        print(f"generate.py: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
