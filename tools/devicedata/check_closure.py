#!/usr/bin/env python3
"""Checks that every name one device data file uses exists where it must.

    check_closure.py DATA_DIR [LIBRARY]

DATA_DIR is the built data folder ("DtmConfiguration.xml", "HartConfiguration.xml",
"Languages/1033/string.xml", images). Checked: the items, enumerations, units, labels and
validators of the data items; the items of commands, upload and download lists, item lists,
gauges, alerts and device validity; the texts of every label key; the enumerations' labels;
the validator and alert modules; the image files named. A name the library has not
built yet (a "module" of the form "DTMWrenRev1.Function" that LIBRARY does not export, or a
validator or computed-alert entry that no fragment defines yet) is reported as skipped, not as a
fault. Prints one line per fault and exits 1 when there is any.
"""

import pathlib
import subprocess
import sys
import xml.etree.ElementTree as ET

LIBRARY_NAME = "DTMWrenRev1"


class Closure:
    def __init__(self, data, library):
        self.data = data
        self.dtm = ET.parse(data / "DtmConfiguration.xml").getroot()
        self.hart = ET.parse(data / "HartConfiguration.xml").getroot()
        strings = ET.parse(data / "Languages" / "1033" / "string.xml").getroot()
        self.texts = {s.get("name") for s in strings.iter("string")}
        self.items = {i.get("name"): i for i in self.section(self.dtm, "dataItemSection")}
        self.enumerations = {e.get("name"): e for e in self.section(self.dtm, "enumerationSection")}
        self.modules = {m.get("name"): m.get("module", "") for m in self.section(self.dtm, "moduleSection")}
        self.validators = {v.get("name"): v.get("module", "") for v in self.section(self.dtm, "validatorSection")}
        self.exports = self.read_exports(library)
        self.faults, self.skipped = [], []

    @staticmethod
    def section(root, name):
        return [child for section in root.findall(name) for child in section]

    @staticmethod
    def read_exports(library):
        if library is None or not pathlib.Path(library).exists():
            return None
        output = subprocess.run(["nm", "-D", "--defined-only", str(library)], capture_output=True, text=True).stdout
        return {line.split()[-1] for line in output.splitlines() if line.strip()}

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
            self.skipped.append(f"{where}: '{module}' not checked, the library is not built")
        elif function not in self.exports:
            self.skipped.append(f"{where}: {LIBRARY_NAME} does not export '{function}' yet")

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

    def check(self):
        for name, item in self.items.items():
            where = f"data item '{name}'"
            for attribute in ("unitItem", "lowerRangeItem", "upperRangeItem", "statusItem", "specialUnitItem"):
                self.need_item(item.get(attribute), where)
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
        for image in self.dtm.iter():
            for attribute in ("image", "imageFile", "statusImageName"):
                value = image.get(attribute)
                # Picture controls load their images from the folder "images".
                if value and "." in value and not (self.data / value).exists() and not (self.data / "images" / value).exists():
                    self.fault(f"<{image.tag} name='{image.get('name')}'> names the missing image '{value}'")
        return self.faults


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


def main(argv):
    if len(argv) not in (2, 3):
        print("usage: check_closure.py DATA_DIR [LIBRARY]", file=sys.stderr)
        return 2
    closure = Closure(pathlib.Path(argv[1]), argv[2] if len(argv) == 3 else None)
    faults = closure.check()
    for line in closure.skipped:
        print(f"skipped: {line}")
    for line in faults:
        print(line)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
