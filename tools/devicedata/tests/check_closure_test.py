#!/usr/bin/env python3
"""Tests of check_closure.py on small data folders of their own."""
import importlib.util
import os
import pathlib
import tempfile
import unittest

spec = importlib.util.spec_from_file_location("check_closure",
                                              os.path.join(os.path.dirname(__file__), "..", "check_closure.py"))
check_closure = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check_closure)

DTM = """<configuration>
  <dataItemSection>
    <dataItem name="units" type="UInt8" label="units_label" enumeration="units_enum"/>
    <dataItem name="value" type="Float" label="value_label" unitItem="units">
      <validators><validator name="rangeValidation" min="0" max="1" errorString="x"/></validators>
    </dataItem>
    <dataItem name="status" type="UInt8" label="status_label"/>
  </dataItemSection>
  <enumerationSection><enumeration name="units_enum"><enum name="c" code="32" label="units_degC"/></enumeration></enumerationSection>
  <validatorSection><validatorModule name="rangeValidation" module="DTMWrenRev1.RangeValidator"/></validatorSection>
  <alertSection><alertGroup name="alertFailed">
    <alert name="BIT" itemName="status" label="units_label"/>
    <alert name="COMPUTED" itemName="" label="units_label"><alertItems><alertItem name="status"/></alertItems></alert>
  </alertGroup></alertSection>
  <dtmDataGaugeSection><dtmDataGauge name="value" lowerRange="value" upperRange="value"/></dtmDataGaugeSection>
  <channelSection><channel name="value" label="value_label"/></channelSection>
  <channelModuleSection><channelModule name="M"><option name="O"><channelElement name="value"/></option></channelModule></channelModuleSection>
</configuration>"""
HART = """<configuration><commandSection><command name="Read" commandNumber="1"><transaction><reply>
  <param name="units" type="UInt8" position="0" length="1"/><param name="value" type="Float" position="1" length="4"/>
</reply></transaction></command></commandSection></configuration>"""
TEXTS = """<configuration><stringSection><string name="units_label">U</string><string name="value_label">V</string>
  <string name="status_label">S</string><string name="units_degC">C</string></stringSection></configuration>"""
INI = "[Modules]\nM = O\n"


class CheckClosureTest(unittest.TestCase):
    def check(self, dtm=DTM, hart=HART, texts=TEXTS, ini=INI, images=()):
        with tempfile.TemporaryDirectory() as folder:
            data = pathlib.Path(folder)
            (data / "Languages" / "1033").mkdir(parents=True)
            (data / "images").mkdir()
            for image in images:
                (data / "images" / image).write_bytes(b"")
            (data / "DtmConfiguration.xml").write_text(dtm)
            (data / "HartConfiguration.xml").write_text(hart)
            (data / "Languages" / "1033" / "string.xml").write_text(texts)
            (data / "DefaultChannelConfiguration.ini").write_text(ini)
            closure = check_closure.Closure(data, None)
            return closure.check(), closure.skipped

    def test_a_closed_folder_passes_and_names_what_the_library_must_still_export(self):
        faults, skipped = self.check()
        self.assertEqual(faults, [])
        self.assertTrue(any("'DTMWrenRev1.RangeValidator' not checked" in line for line in skipped), skipped)
        self.assertTrue(any("alert 'COMPUTED'" in line and "no module entry" in line for line in skipped), skipped)

    # (what is broken, the changed files, words of the fault)
    CASES = [
        ("a unit item", {"dtm": DTM.replace('unitItem="units"', 'unitItem="unit"')}, "unknown item 'unit'"),
        ("an enumeration", {"dtm": DTM.replace('enumeration="units_enum"', 'enumeration="enum"')}, "unknown enumeration 'enum'"),
        ("a label text", {"texts": TEXTS.replace("value_label", "other")}, "'value_label', which has no English text"),
        ("an enumeration text", {"texts": TEXTS.replace("units_degC", "other")}, "'units_degC'"),
        ("a command item", {"hart": HART.replace('name="value"', 'name="valu"')}, "command 'Read' names the unknown item 'valu'"),
        ("a gauge range", {"dtm": DTM.replace('lowerRange="value"', 'lowerRange="low"')}, "gauge 'value' names the unknown item 'low'"),
        ("an alert item", {"dtm": DTM.replace('itemName="status"', 'itemName="stat"')}, "alert 'BIT' of 'alertFailed'"),
        ("a computed alert's items", {"dtm": DTM.replace('<alertItem name="status"/>', '')}, "neither an item nor alert items"),
        ("an option's channel", {"dtm": DTM.replace('<channelElement name="value"/>', '<channelElement name="v"/>')},
         "unknown channel 'v'"),
        ("a channel module of the INI", {"ini": "[Modules]\nN = O\n"}, "unknown channel module 'N'"),
        ("an option of the INI", {"ini": "[Modules]\nM = P\n"}, "unknown option 'P' of 'M'"),
        ("a module name", {"dtm": DTM.replace('module="DTMWrenRev1.RangeValidator"', 'module="RangeValidator"')},
         "not DTMWrenRev1.Function"),
    ]

    def test_picture_images_are_found_in_the_images_folder(self):
        pictured = DTM.replace('label="units_degC"/>', 'label="units_degC" image="good.png"/>')
        self.assertEqual(self.check(dtm=pictured, images=["good.png"])[0], [])
        faults, _ = self.check(dtm=pictured)
        self.assertTrue(any("names the missing image 'good.png'" in fault for fault in faults), faults)

    def test_every_broken_name_is_a_fault(self):
        for what, changes, message in self.CASES:
            with self.subTest(what):
                faults, _ = self.check(**changes)
                self.assertTrue(any(message in fault for fault in faults), faults)


if __name__ == "__main__":
    unittest.main()
