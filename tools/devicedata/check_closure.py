#!/usr/bin/env python3
"""Checks that every name one device data file uses exists where it must.

    check_closure.py [--sources DEVICE_DIR [--pending LIST] [--statuses TABLE]] DATA_DIR [LIBRARY [ALLOW_LIST]]

DATA_DIR is the built data folder ("DtmConfiguration.xml", "HartConfiguration.xml",
"Languages/1033/string.xml", images). Checked: the items, enumerations, units, labels and
validators of the data items, and the device items their copies ("copyOf") stand for, which a
command must read; the texts of the commands' response codes, which the DTM prints for the device's
answers; the items of commands, upload and download lists, item lists, gauges, alerts
and device validity; the texts of every label key; the enumerations' labels;
the validator and alert modules; the image files named. Every "module" of the form
"DTMWrenRev1.Function" must be exported by LIBRARY (given: it must exist), except the functions
that ALLOW_LIST names: one a line, "Function  reason" (the reason is required; # starts a
comment), each a function the library is known to lack for now; a name on the list that the
library does export is a fault too, so that the list only shrinks. Without LIBRARY the exports
are not checked (reported as skipped). A validator or computed-alert entry that no fragment
defines yet is reported as skipped. The items that screens subscribe to, that method pages
process and show the units of, and that alert panels show the units of must exist too.

With --sources, the device's sources in DEVICE_DIR are read for the item names they use on paths
that a run may not walk: the items that dialog templates bind ("idtmdatacontrol_name" of
resources/dialogs/*.xml; a control bound to an item that no command reads persists source 1, so
that no page asks the device for it, and an entry field's row is not labelled with the label of
another item of the page) and the string literals that the C++ sources (tests excepted) pass to
an item look-up (ITEM_CALLS); a literal that starts a name ("prefix_" + index) must start the
name of some item. In the methods, screens and handlings the same holds for named constants of a
name passed to a look-up (or given to a variable that a look-up takes a few lines on), and for the
names of brace lists ({L"a", kB}) that reach a look-up (see LITERAL_LIST); a device item that they read must be carried by a read command, one they write by a
write command. LIST names the items that may be missing for now, in the form of ALLOW_LIST
("item  reason"); it only shrinks as ALLOW_LIST does. Literals shaped like item names that are
no name of the data are printed as "unresolved" for a reader to judge (method values, control
names), not as faults.

With --statuses, TABLE is the HART layer's table of response names and their statuses
(hartlib/HartCommandStatusMap.cpp, rows {L"name", 0x...U}): every status of a device's answer that
the methods' sources accept or route (a warning from 0x04000007, an error from 0x800000A4, written
as a hexadecimal literal) must be the status of a response name that some command's response codes
give; a method that waits for an answer no command can give never sees it. Prints one line per
fault and exits 1 when there is any.
"""

import pathlib
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

LIBRARY_NAME = "DTMWrenRev1"

# The calls of the device's C++ code whose first argument is the name of a data item.
ITEM_CALLS = (
    "ItemValue", "Item", "WriteItem", "WriteOne", "WriteDataToCache", "GetDtmControlValue",
    "SetDtmControlValue", "ReadItemAndReportError", "WriteItemAndReportError", "CancellableWriteItem",
    "CancellableReadItem", "ReadInteger", "Plain", "Guarded", "Contains", "read", "unit", "MaskBits",
    "Indexed", "Suffixed", "Write", "ReadItem", "WriteItemAndShowError",
)
# Of those, the calls that read the item from the device and those that write it to the device: a
# device item that is read needs a read command whose reply carries it, one that is written a write
# command whose request carries it.
READ_CALLS = {"Item", "ReadItem", "ReadItemAndReportError", "CancellableReadItem", "ReadInteger", "Plain", "Guarded",
              "read"}
WRITE_CALLS = {"ItemValue", "WriteItem", "WriteOne", "WriteItemAndReportError", "CancellableWriteItem", "Write",
               "WriteItemAndShowError"}
PREFIX_CALLS = ("Indexed", "Suffixed")  # these take the start of a name and add the index
ITEM_CALL = re.compile(r"\b(" + "|".join(ITEM_CALLS) + r')\(\s*L"([A-Za-z_][A-Za-z0-9_]*)"\s*([,)+])')
# A wizard's own values (SetMethodValue(ItemValue(L"name", ...))) need no data item; a name only
# read back as one (GetMethodValue(L"name")) is no unresolved name either.
METHOD_VALUE = re.compile(r'\bSetMethodValue\(\s*(?:DtmLib::)?ItemValue\(\s*L"([A-Za-z0-9_]+)"')
METHOD_VALUE_READ = re.compile(r'\bGetMethodValue\(\s*L"([A-Za-z0-9_]+)"')
# GetEnumLabel(L"name", code) names an enumeration.
ENUM_CALL = re.compile(r'\bGetEnumLabel\(\s*L"([A-Za-z0-9_]+)"')
# SetDtmDataControlName(control, L"name") binds a data control to an item (also in a ?: choice)
# or names a static label by its text key.
CONTROL_NAME = re.compile(r"\bSetDtmDataControlName\(\s*[^,;]+,([^;]*?)\);")
# A brace list of string literals ({L"a", L"b"}): its names are item names where the list reaches an
# item call, as the range of a for loop whose variable the loop body passes to one, as the value of
# a variable that does so (directly, indexed or through a further loop: a list of lists), or as the
# argument of a call that takes a list of items ("...Items"). Only the sources of LIST_FOLDERS.
# A list's entries may also be named constants of a name (constexpr wchar_t kName[] = L"name";
# anywhere in LIST_FOLDERS; a constant name given two names is left out), and so may the first
# argument of an item call.
LIST_ENTRY = r'(?:L"[^"\n]*"|(?:\w+::)*k[A-Z]\w*)'
LITERAL_LIST = re.compile(r"\{\s*(" + LIST_ENTRY + r"(?:\s*,\s*" + LIST_ENTRY + r")*)\s*,?\s*\}")
NAME_CONSTANT = re.compile(r'\b(?:constexpr|const)\s+(?:const\s+)?wchar_t\s*(?:\*\s*(?:const\s+)?)?(k\w+)\s*(?:\[\])?\s*=\s*'
                           r'L"([A-Za-z_][A-Za-z0-9_]*)"\s*;')
# A variable given a name constant (item = kName;) and passed to a look-up in the lines that follow.
CONSTANT_ASSIGNED = re.compile(r"\b([a-z_]\w*)\s*=\s*(?:\w+::)*(k[A-Z]\w*)\s*;")
ASSIGNED_REACH = 30  # lines
CONSTANT_CALL = re.compile(r"\b(" + "|".join(ITEM_CALLS) + r")\(\s*(?:\w+::)*(k[A-Z]\w*)\s*[,)]")
LIST_FOLDERS = ("methods", "screens", "handlings")
RANGE_FOR_HEAD = re.compile(r"\bfor\s*\(\s*[^;(){}]*?\b(\w+)\s*:\s*$")
DECLARED_NAME = re.compile(r"\b([A-Za-z_]\w*)\s*(?:\[[^\]]*\]\s*)*=?\s*$")
ITEMS_ARGUMENT = re.compile(r"\b(\w*Items)\(\s*(?:std::array\s*)?$")
NOT_A_VARIABLE = {"return", "case", "else", "do"}
# A literal shaped like an item name: lower-case words joined by "_", or lowerCamel.
NAME_LITERAL = re.compile(r'L"([a-z][A-Za-z0-9]*_[A-Za-z0-9_]*[A-Za-z0-9]|[a-z]+[A-Z][A-Za-z0-9_]*)"')


def statement_after(text, at):
    """The statement that starts at `at` (after a for loop's head): a braced block or up to ";"."""
    rest = text[at:]
    stripped = rest.lstrip()
    if not stripped.startswith("{"):
        return rest.split(";", 1)[0]
    start = at + len(rest) - len(stripped)
    depth = 0
    for index in range(start, len(text)):
        depth += {"{": 1, "}": -1}.get(text[index], 0)
        if depth == 0:
            return text[start:index + 1]
    return text[start:]


def sets_method_value(text, at):
    """Whether the call at `at` is inside a SetMethodValue(...) of the same statement."""
    start = max(text.rfind(";", 0, at), text.rfind("{", 0, at), text.rfind("}", 0, at)) + 1
    return "SetMethodValue(" in text[start:at]


def name_constants(device):
    """{constant: name} of the name constants in the sources of LIST_FOLDERS (tests excepted)."""
    found = {}
    for folder in LIST_FOLDERS:
        for path in sorted((device / folder).rglob("*")):
            if path.suffix in (".cpp", ".h") and "tests" not in path.relative_to(device).parts:
                for constant, name in NAME_CONSTANT.findall(path.read_text(encoding="utf-8")):
                    found.setdefault(constant, set()).add(name)
    return {constant: next(iter(names)) for constant, names in found.items() if len(names) == 1}


def item_calls_of(variable, text, depth=2):
    """The item calls (ITEM_CALLS) to which `text` passes `variable` (also indexed, variable[i]), or
    the variable of a range-for over it, down to `depth` nested loops. A wizard's own value
    (SetMethodValue(ItemValue(variable, ...))) is no item."""
    calls = set()
    name = re.escape(variable)
    for match in re.finditer(r"\b(" + "|".join(ITEM_CALLS) + r")\(\s*" + name + r"\b(?:\s*\[[^\]]*\])?\s*[,)]", text):
        if not sets_method_value(text, match.start()):
            calls.add(match.group(1))
    if depth > 0:
        for loop in re.finditer(r"\bfor\s*\(\s*[^;(){}]*?\b(\w+)\s*:\s*" + name + r"\s*\)", text):
            calls |= item_calls_of(loop.group(1), statement_after(text, loop.end()), depth - 1)
    return calls


def list_item_calls(text, start, end):
    """The item calls that the brace list text[start:end] reaches (empty when it reaches none)."""
    before = text[:start]
    head = RANGE_FOR_HEAD.search(before)
    if head:
        closing = text.find(")", end)
        return item_calls_of(head.group(1), statement_after(text, closing + 1)) if closing >= 0 else set()
    argument = ITEMS_ARGUMENT.search(before)
    if argument:
        return {"Item"}
    # A list inside a list: the variable of the outermost one.
    stripped = before.rstrip()
    while stripped.endswith(("{", ",")):
        depth, index = 0, len(stripped) - 1
        while index >= 0:
            depth += {"}": 1, "{": -1}.get(stripped[index], 0)
            if depth < 0:
                break
            index -= 1
        if index < 0:
            return set()
        stripped = stripped[:index].rstrip()
    declared = DECLARED_NAME.search(stripped)
    if not declared or declared.group(1) in NOT_A_VARIABLE:
        return set()
    return item_calls_of(declared.group(1), text[end:])


class Closure:
    def __init__(self, data, library, allowed=None):
        self.data = data
        self.dtm = ET.parse(data / "DtmConfiguration.xml").getroot()
        self.hart = ET.parse(data / "HartConfiguration.xml").getroot()
        strings = ET.parse(data / "Languages" / "1033" / "string.xml").getroot()
        self.texts = {s.get("name") for s in strings.iter("string")}
        self.items = {i.get("name"): i for i in self.section(self.dtm, "dataItemSection")}
        self.read_items = {p.get("name") for c in self.section(self.hart, "commandSection")
                           if c.get("operation", "read") == "read" for p in c.findall("transaction/reply/param")}
        self.enumerations = {e.get("name"): e for e in self.section(self.dtm, "enumerationSection")}
        self.modules = {m.get("name"): m.get("module", "") for m in self.section(self.dtm, "moduleSection")}
        self.validators = {v.get("name"): v.get("module", "") for v in self.section(self.dtm, "validatorSection")}
        self.faults, self.skipped = [], []
        self.library = library
        self.exports = self.read_exports(library)
        self.allowed = dict(allowed or {})  # function -> reason
        self.allowed_used = set()
        self.pending_used = {}  # pending item -> where a source uses it
        self.unresolved = []

    @staticmethod
    def section(root, name):
        return [child for section in root.findall(name) for child in section]

    def read_exports(self, library):
        if library is None:
            return None
        if not pathlib.Path(library).exists():
            self.fault(f"the library {library} does not exist")
            return None
        result = subprocess.run(["nm", "-D", "--defined-only", str(library)], capture_output=True, text=True)
        if result.returncode != 0:
            self.fault(f"cannot read the exports of {library}: {result.stderr.strip()}")
            return None
        return {line.split()[-1] for line in result.stdout.splitlines() if line.strip()}

    def fault(self, text):
        self.faults.append(text)

    def need_item(self, name, where):
        if name and name not in self.items:
            self.fault(f"{where} names the unknown item '{name}'")

    def need_text(self, key, where):
        if key and key not in self.texts:
            self.fault(f"{where} names the text key '{key}', which has no English text")

    def need_module(self, module, where):
        """A "Library.Function" the built library must export."""
        library, _, function = module.partition(".")
        if library != LIBRARY_NAME or not function:
            self.fault(f"{where} names the module '{module}', not {LIBRARY_NAME}.Function")
        elif self.exports is None:
            if self.library is None:
                self.skipped.append(f"{where}: '{module}' not checked, no library given")
        elif function in self.allowed:
            self.allowed_used.add(function)
            if function in self.exports:
                self.fault(f"{where}: {LIBRARY_NAME} exports '{function}', which the allow list still names")
            else:
                self.skipped.append(f"{where}: {LIBRARY_NAME} does not export '{function}' (allowed: {self.allowed[function]})")
        elif function not in self.exports:
            self.fault(f"{where} names '{module}', which {LIBRARY_NAME} does not export")

    def check_channel_ini(self, modules):
        ini = self.data / "DefaultChannelConfiguration.ini"
        if not ini.exists():
            if modules:
                self.fault("channel modules but no DefaultChannelConfiguration.ini")
            return
        for module, option in read_ini_modules(ini).items():
            if module not in modules:
                self.fault(f"DefaultChannelConfiguration.ini names the unknown channel module '{module}'")
            elif option not in {o.get("name") for o in modules[module]}:
                self.fault(f"DefaultChannelConfiguration.ini names the unknown option '{option}' of '{module}'")

    # The frame offers the functions of each document in one connection state; each needs a use
    # case that opens in that state ("Online", "Offline"; no mode or "OfflineOnline" opens in both).
    FUNCTION_DOCUMENTS = (("DTMFunctions.xml", "Online"), ("DTMFunctionsOffLine.xml", "Offline"),
                          ("DTMFunctionsInvalidDevice.xml", None))

    def check_functions(self):
        modes = {u.get("id"): u.get("operationalMode") or "OfflineOnline"
                 for u in self.section(self.dtm, "useCaseSection") if u.get("id")}
        for document, state in self.FUNCTION_DOCUMENTS:
            path = self.data / document
            if not path.exists():
                continue
            for function in ET.parse(path).getroot().iter():
                if not function.tag.endswith("Function") or function.get("functionId") is None:
                    continue
                where = f"{document} function {function.get('functionId')} ('{function.get('label')}')"
                mode = modes.get(function.get("functionId"))
                if mode is None:
                    self.fault(f"{where} has no use case")
                elif state is not None and mode not in (state, "OfflineOnline"):
                    self.fault(f"{where} opens only {mode}")

    def check(self):
        for name, item in self.items.items():
            where = f"data item '{name}'"
            for attribute in ("unitItem", "lowerRangeItem", "upperRangeItem", "statusItem", "specialUnitItem", "copyOf"):
                self.need_item(item.get(attribute), where)
            # A copy stands for its device item while connected: the item must be read by a command.
            if item.get("copyOf") in self.items and item.get("copyOf") not in self.read_items:
                self.fault(f"{where} is a copy of '{item.get('copyOf')}', which no command reads")
            if item.get("enumeration") and item.get("enumeration") not in self.enumerations:
                self.fault(f"{where} names the unknown enumeration '{item.get('enumeration')}'")
            self.need_text(item.get("label"), where)
            for validator in item.iter("validator"):
                if validator.get("name") not in self.validators:
                    self.skipped.append(f"{where}: no validatorModule '{validator.get('name')}' yet")
        for name, enumeration in self.enumerations.items():
            for entry in enumeration:
                self.need_text(entry.get("label"), f"enumeration '{name}'")
        for name, module in self.validators.items():
            self.need_module(module, f"validatorModule '{name}'")
        for name, module in self.modules.items():
            self.need_module(module, f"module '{name}'")
        for command in self.section(self.hart, "commandSection"):
            where = f"command '{command.get('name')}'"
            # The device's answers are printed in the DTM's words, never by their names.
            for code in command.iter("responseCode"):
                self.need_text(code.get("name"), f"{where} response code {code.get('code')}")
            for param in command.iter("param"):
                if param.get("isConstantParam") != "true" and not param.get("name", "").endswith("_33"):
                    self.need_item(param.get("name"), where)
        for section, element in (("uploadSection", "uploadDataItem"), ("downloadSection", "downloadDataItem"),
                                 ("dtmItemListSection", "dtmItem")):
            for entry in self.section(self.dtm, section):
                self.need_item(entry.get("name"), section)
        for validity in self.section(self.dtm, "deviceValidityItemSection"):
            for attribute, value in validity.attrib.items():
                if attribute.endswith("Item"):
                    self.need_item(value, f"device validity {attribute}")
        for gauge in self.section(self.dtm, "dtmDataGaugeSection"):
            where = f"gauge '{gauge.get('name')}'"
            for name in (gauge.get("name"), gauge.get("lowerRange"), gauge.get("upperRange")):
                self.need_item(name, where)
            for limit in gauge.iter("limitItem"):
                self.need_item(limit.get("name"), where)
        for group in self.section(self.dtm, "alertSection"):
            for alert in group:
                where = f"alert '{alert.get('name')}' of '{group.get('name')}'"
                for key in ("label", "description", "recommendedAction"):
                    self.need_text(alert.get(key), where)
                if alert.get("itemName"):
                    self.need_item(alert.get("itemName"), where)
                    continue
                items = alert.find("alertItems")
                if items is None or len(items) == 0:
                    self.fault(f"{where} has neither an item nor alert items")
                for item in (items if items is not None else []):
                    self.need_item(item.get("name"), where)
                if alert.get("name") not in self.modules:
                    self.skipped.append(f"{where}: no module entry computes it yet")
        for screen in self.section(self.dtm, "screenSection"):
            for subscription in screen.iter("subscriptionItem"):
                self.need_item(subscription.get("name"), f"screen '{screen.get('name')}' subscription")
        for feature in self.section(self.dtm, "featureSection"):
            for refresh in feature.iter("refreshItem"):
                self.need_item(refresh.get("name"), f"feature '{feature.get('name')}' refresh relation")
        print_groups = {g.get("name"): g for g in self.section(self.dtm, "printSection")}
        for name, group in print_groups.items():
            for item in group.iter("printItem"):
                self.need_item(item.get("name"), f"print group '{name}'")
        for use_case in self.section(self.dtm, "useCaseSection"):
            pages = {info.get("name") for info in use_case.iter("screenInfo")}
            method = use_case.get("progId") == f"{LIBRARY_NAME}.DtmMethod"
            for info in use_case.iter("screenInfo"):
                where = f"use case '{use_case.get('name')}' page '{info.get('name')}'"
                self.need_text(info.get("label"), f"{where} title")
                # The pages a method's page leads to are pages of the method; Cancel on a page that
                # is not final leads to its cancel page, "MethodCancelPage" unless it names another.
                links = [("nextPage", info.get("nextPage"))] if method else []
                if method and info.get("finishButton") != "1":
                    links.append(("cancelPage", info.get("cancelPage") or "MethodCancelPage"))
                for attribute, page in links:
                    if page and page not in pages:
                        self.fault(f"{where} {attribute} names '{page}', which is no page of the method")
                if info.get("printGroupName") and info.get("printGroupName") not in print_groups:
                    self.fault(f"{where} prints the unknown print group '{info.get('printGroupName')}'")
                # "Command<number>" selects a notice page's reaction to Next rather than naming an item.
                process = info.get("processItem")
                if not re.fullmatch(r"Command\d+", process or ""):
                    self.need_item(process, f"{where} processItem")
                # A page binds its unit control to the unit item, or labels the units by the enumeration.
                if info.get("unitItem") not in self.enumerations:
                    self.need_item(info.get("unitItem"), f"{where} unitItem")
        for group in self.section(self.dtm, "alertSection"):
            for alert in group:
                self.need_item(alert.get("controlUnitItem"), f"alert '{alert.get('name')}' controlUnitItem")
        channels = {c.get("name"): c for c in self.section(self.dtm, "channelSection")}
        for name, channel in channels.items():
            self.need_item(name, f"channel '{name}'")
            self.need_text(channel.get("label"), f"channel '{name}'")
        modules = {m.get("name"): m for m in self.section(self.dtm, "channelModuleSection")}
        for module in modules.values():
            for option in module:
                for element in option:
                    if element.get("name") not in channels:
                        self.fault(f"channel module '{module.get('name')}' option '{option.get('name')}' names the unknown channel '{element.get('name')}'")
        self.check_channel_ini(modules)
        self.check_functions()
        if self.exports is not None:
            for function in sorted(set(self.allowed) - self.allowed_used):
                self.fault(f"the allow list names '{function}', which no module entry uses")
        # Pictures and icons load from the data folder's images.
        for image in self.dtm.iter():
            for attribute in ("image", "defaultImage", "imageFile", "statusImageName"):
                value = image.get(attribute)
                if value and "." in value and not (self.data / "images" / value).exists():
                    self.fault(f"<{image.tag} name='{image.get('name')}'> names the missing image '{value}'")
        return self.faults

    def check_sources(self, device, pending=None):
        """The item names that the dialog templates and the C++ sources of DEVICE_DIR use. A name
        on the pending list ({item: reason}) may be missing; one the data defines is a fault."""
        device = pathlib.Path(device)
        pending = dict(pending or {})
        used, unresolved = [], []  # (name, where)
        accesses = []  # (name, where, item calls)
        for path in sorted((device / "resources" / "dialogs").glob("*.xml")):
            template = ET.parse(path).getroot()
            for control in template.iter("control"):
                for binding in control.findall("text[@name='idtmdatacontrol_name']"):
                    where = f"{path.relative_to(device)} control {control.get('id')}"
                    used.append(((binding.text or "").strip(), where))
                    self.check_read_source((binding.text or "").strip(), control, where)
                # A gauge shows its unit through the enumeration named after its unit item.
                for unit in control.findall("text[@name='dtmdatagaugecontrol_unit']"):
                    name = (unit.text or "").strip()
                    if name and name not in self.enumerations:
                        self.fault(f"{path.relative_to(device)} control {control.get('id')} shows the unit of '{name}', "
                                   "which names no enumeration")
            self.check_row_labels(template, path.relative_to(device))
        names = self.known_names()
        constants = name_constants(device)
        for path in sorted(device.rglob("*")):
            if path.suffix not in (".cpp", ".h") or "tests" in path.relative_to(device).parts:
                continue
            text = path.read_text(encoding="utf-8")
            line = lambda match: f"{path.relative_to(device)}:{text.count(chr(10), 0, match.start()) + 1}"
            method_values = set(METHOD_VALUE.findall(text))
            for match in ENUM_CALL.finditer(text):
                if match.group(1) not in self.enumerations:
                    self.fault(f"{line(match)} names the unknown enumeration '{match.group(1)}'")
            for match in ITEM_CALL.finditer(text):
                call, name, follows = match.groups()
                if call == "ItemValue" and name in method_values:
                    continue
                if follows == "+" or call in PREFIX_CALLS or name.endswith("_") and name not in self.items:
                    if not any(item.startswith(name) for item in self.items):
                        self.fault(f"{line(match)} names items starting '{name}', and there is none")
                else:
                    used.append((name, line(match)))
                    accesses.append((name, line(match), {call}))
            if path.relative_to(device).parts[0] in LIST_FOLDERS:
                method_values |= {constants.get(c) for c in re.findall(r"\bSetMethodValue\(\s*(?:DtmLib::)?ItemValue\("
                                                                        r"\s*(?:\w+::)*(k[A-Z]\w*)", text)}
                for match in CONSTANT_CALL.finditer(text):
                    call, name = match.group(1), constants.get(match.group(2))
                    if name and call not in PREFIX_CALLS and not (call == "ItemValue" and (
                            name in method_values or sets_method_value(text, match.start()))):
                        used.append((name, line(match)))
                        accesses.append((name, line(match), {call}))
                for match in CONSTANT_ASSIGNED.finditer(text):
                    name = constants.get(match.group(2))
                    following = "\n".join(text[match.end():].split("\n", ASSIGNED_REACH)[:ASSIGNED_REACH])
                    calls = item_calls_of(match.group(1), following, 0) if name else set()
                    if calls:
                        used.append((name, line(match)))
                        accesses.append((name, line(match), calls))
                for match in LITERAL_LIST.finditer(text):
                    calls = list_item_calls(text, match.start(), match.end())
                    for entry in re.findall(LIST_ENTRY, match.group(1)) if calls else []:
                        name = entry[2:-1] if entry.startswith('L"') else constants.get(entry.split("::")[-1])
                        if name and not (calls == {"ItemValue"} and name in method_values):
                            used.append((name, line(match)))
                            accesses.append((name, line(match), calls))
            for match in CONTROL_NAME.finditer(text):
                # A static label's control takes a text key by the same call.
                used.extend((name, line(match)) for name in re.findall(r'L"([A-Za-z0-9_]+)"', match.group(1))
                            if name not in self.texts)
            # Names of no kind the data knows, met outside the look-ups above: for a reader to judge.
            read_back = set(METHOD_VALUE_READ.findall(text))
            for match in NAME_LITERAL.finditer(text):
                if match.group(1) not in names and match.group(1) not in method_values | read_back:
                    unresolved.append((match.group(1), line(match)))
        looked_up = {name for name, _ in used}
        self.unresolved += [f"{where} '{name}'" for name, where in unresolved if name not in looked_up]
        for name, where in used:
            if name in pending:
                self.pending_used.setdefault(name, where)
            else:
                self.need_item(name, where)
        self.check_access(accesses)
        for name in sorted(pending):
            if name in self.items:
                self.fault(f"the pending list names '{name}', which the data now defines")
            elif name not in self.pending_used:
                self.fault(f"the pending list names '{name}', which no source uses")
            else:
                self.skipped.append(f"{self.pending_used[name]}: item '{name}' pending ({pending[name]})")
        return self.faults

    def check_statuses(self, device, table):
        """Every device answer a method's source names is one that some command can give."""
        given = {name for command in self.section(self.hart, "commandSection")
                 for name in (code.get("name") for code in command.iter("responseCode"))}
        for folder in STATUS_FOLDERS:
            for path in sorted((pathlib.Path(device) / folder).rglob("*")):
                if path.suffix not in (".cpp", ".h") or "tests" in path.relative_to(device).parts:
                    continue
                text = path.read_text(encoding="utf-8")
                for match in STATUS_LITERAL.finditer(text):
                    status = int(match.group(1) + match.group(2), 16)
                    if not is_device_answer(status):
                        continue
                    names = table.get(status, [])
                    if not set(names) & given:
                        line = text.count("\n", 0, match.start()) + 1
                        known = f" ({', '.join(names)})" if names else " (no response name has it)"
                        self.fault(f"{path.relative_to(device)}:{line} takes the answer 0x{status:08X}{known}, "
                                   "which no command's response codes give")
        return self.faults

    def check_read_source(self, name, control, where):
        """A data control whose item no command reads (a picture a post-processor sets, a value the
        DTM computes) must say so with source 1: a page reads the items of its other controls, and
        a read of such an item fails with "Read Command Not found"."""
        item = self.items.get(name)
        if item is None or name in self.read_items or item.get("copyOf") in self.read_items:
            return
        if item.get("storageType") == "ApplicationRequest":
            return
        source = control.find("long[@name='idtmdatacontrol_source']")
        if source is None or (source.text or "").strip() != "1":
            self.fault(f"{where} binds '{name}', which no command reads, without source 1")

    # How far left of an entry field its row's label may end, in dialog units.
    ROW_LABEL_REACH = 40

    def check_row_labels(self, template, name):
        """An entry field (text or combo box) whose row is labelled with the label key of another
        item of the same template, not its own: the item's label, which warnings and audit texts
        name, would say something else than the row the user edits."""
        def box(control):
            return tuple(int(control.get(k, 0)) for k in ("x", "y", "width", "height"))
        labels, fields = [], []
        for control in template.iter("control"):
            progid = control.get("progid", "")
            if progid.endswith(".DtmStaticLabel"):
                key = control.find("text[@name='idtmcontrol_name']")
                if key is not None:
                    labels.append((box(control), (key.text or "").strip()))
            binding = control.find("text[@name='idtmdatacontrol_name']")
            if binding is not None and (binding.text or "").strip() in self.items and (
                    progid.endswith(".DTMDataTextBox") or "ComboBox" in progid):
                fields.append((box(control), (binding.text or "").strip(), control.get("id")))
        keys = {self.items[item].get("label") for _, item, _ in fields}
        for (x, y, _, height), item, control_id in fields:
            middle = y + height / 2
            row = [(lx, key) for (lx, ly, lw, lh), key in labels
                   if lx + lw <= x + 2 and x - (lx + lw) <= self.ROW_LABEL_REACH and abs(ly + lh / 2 - middle) <= height / 2 + 1]
            if not row:
                continue
            key = max(row)[1]
            own = self.items[item].get("label")
            if key != own and key in keys:
                self.fault(f"{name} control {control_id}: the row of '{item}' reads '{key}', the label of another item "
                           f"of the page; the item's own label is '{own}'")

    def check_access(self, accesses):
        """A device item that a source reads must be carried by the reply of a read command, one it
        writes by the request of a write command (checked where the other kind of command carries
        the item: an item of neither kind is answered otherwise)."""
        readable, writable = set(), set()
        for command in self.section(self.hart, "commandSection"):
            kind = command.get("type", "")
            for part, target, word in (("reply", readable, "Read"), ("request", writable, "Write")):
                if word in kind:
                    for field in command.iter(part):
                        target.update(param.get("name") for param in field.iter("param")
                                      if part == "reply" or param.get("writes") != "false")
        for name, where, calls in accesses:
            item = self.items.get(name)
            if item is None or item.get("source") == "DTM":
                continue
            if calls & READ_CALLS and name not in readable and name in writable:
                self.fault(f"{where} reads '{name}', which no read command carries (write-only)")
            if calls & WRITE_CALLS and name not in writable and name in readable:
                self.fault(f"{where} writes '{name}', which no write command carries (read-only)")

    def known_names(self):
        """Every name the data folder defines, of any kind (items, texts, enumerations and their
        entries, features, modules, screens, use cases and their pages, commands)."""
        names = set(self.texts)
        for root in (self.dtm, self.hart):
            for element in root.iter():
                names.update(element.get(key) for key in ("name", "type") if element.get(key))
        return names


# The statuses of device answers: the warnings and errors the response names give, above the DTM's
# own statuses (0x80000000 to 0x8000002F, 0x04000003: communication, conversion, the data set lock).
STATUS_LITERAL = re.compile(r"\b0[xX](04|80)([0-9A-Fa-f]{6})[uU]?\b")
FIRST_ANSWER_WARNING = 0x04000007
FIRST_ANSWER_ERROR = 0x800000A4
STATUS_ROW = re.compile(r'\{L"([^"]+)",\s*(0x[0-9A-Fa-f]+)[uU]?\}')
STATUS_FOLDERS = ("methods",)


def is_device_answer(status):
    return FIRST_ANSWER_WARNING <= status < 0x05000000 or FIRST_ANSWER_ERROR <= status < 0x81000000


def read_status_table(path):
    """{status: [response names]} of the HART layer's table."""
    table = {}
    for name, code in STATUS_ROW.findall(pathlib.Path(path).read_text(encoding="utf-8")):
        table.setdefault(int(code, 16), []).append(name)
    return table


def read_ini_modules(path):
    """The key = value lines of the "Modules" section of an INI file."""
    modules, section = {}, None
    for line in path.read_text(encoding="utf-8").splitlines():
        line = line.strip()
        if not line or line.startswith(";"):
            continue
        if line.startswith("["):
            section = line.strip("[]").lower()
        elif section == "modules" and "=" in line:
            key, _, value = line.partition("=")
            modules[key.strip()] = value.strip()
    return modules


class AllowListError(Exception):
    pass


def read_allow_list(path):
    """{function: reason} of an allow list file; a line without a reason or a name twice is an error."""
    allowed = {}
    for number, line in enumerate(pathlib.Path(path).read_text(encoding="utf-8").splitlines(), 1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        name, _, reason = line.partition(" ")
        if not reason.strip():
            raise AllowListError(f"{path}:{number}: '{name}' has no reason")
        if name in allowed:
            raise AllowListError(f"{path}:{number}: '{name}' stands twice")
        allowed[name] = reason.strip()
    return allowed


def main(argv):
    options, argv = {}, list(argv)
    while len(argv) >= 3 and argv[1] in ("--sources", "--pending", "--statuses"):
        options[argv[1]] = argv[2]
        del argv[1:3]
    if len(argv) not in (2, 3, 4):
        print("usage: check_closure.py [--sources DEVICE_DIR [--pending LIST] [--statuses TABLE]] DATA_DIR "
              "[LIBRARY [ALLOW_LIST]]", file=sys.stderr)
        return 2
    try:
        allowed = read_allow_list(argv[3]) if len(argv) == 4 else {}
        pending = read_allow_list(options["--pending"]) if "--pending" in options else {}
    except (AllowListError, OSError) as error:
        print(error)
        return 1
    closure = Closure(pathlib.Path(argv[1]), argv[2] if len(argv) >= 3 else None, allowed)
    faults = closure.check()
    if "--sources" in options:
        faults = closure.check_sources(options["--sources"], pending)
        if "--statuses" in options:
            try:
                table = read_status_table(options["--statuses"])
            except OSError as error:
                print(error)
                return 1
            faults = closure.check_statuses(options["--sources"], table)
    for line in closure.skipped:
        print(f"skipped: {line}")
    for line in closure.unresolved:
        print(f"unresolved: {line}")
    for line in faults:
        print(line)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
