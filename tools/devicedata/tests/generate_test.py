#!/usr/bin/env python3
"""Tests of generate.py on small source folders of their own."""
import importlib.util
import os
import pathlib
import tempfile
import unittest
import xml.etree.ElementTree as ET

spec = importlib.util.spec_from_file_location("generate", os.path.join(os.path.dirname(__file__), "..", "generate.py"))
generate = importlib.util.module_from_spec(spec)
spec.loader.exec_module(generate)

CODES = """<responseCodes name="every"><responseCode code="0" name="ok"/><responseCode code="64" name="ni"/></responseCodes>"""

# Reads a UInt8 and a Float; the item definitions sit in the command that carries them first.
GOOD = """
  <command name="Read_A" type="ReadCommand" operation="read" commandNumber="1" responseCodes="every">
    <reply>
      <field item="a_units" position="0"/>
      <field item="a_value" position="1"/>
    </reply>
    <responseCode code="8" name="update_failure"/>
    <item name="a_units" type="UInt8" access="Read" storageType="Static" label="a_units_label" default="32"/>
    <item name="a_value" type="Float" access="Read" storageType="Dynamic" label="a_value_label" default="21.5"/>
  </command>"""


class GenerateTest(unittest.TestCase):
    def run_generator(self, catalogue, dtm_fragments=(), hart_fragments=()):
        """The generated DtmConfiguration and HartConfiguration roots, or the DataError raised."""
        with tempfile.TemporaryDirectory() as folder:
            source = pathlib.Path(folder) / "src"
            for sub, files in (("catalogue", [f"<catalogue>{CODES}{catalogue}</catalogue>"]),
                               ("DtmConfiguration", dtm_fragments), ("HartConfiguration", hart_fragments)):
                (source / sub).mkdir(parents=True)
                for index, text in enumerate(files):
                    (source / sub / f"{index:02}.xml").write_text(text, encoding="utf-8")
            output = pathlib.Path(folder) / "out"
            generate.generate(source, output)
            generate.generate_state(source, output / "state.inc")
            return (ET.parse(output / "DtmConfiguration.xml").getroot(), ET.parse(output / "HartConfiguration.xml").getroot(),
                    (output / "state.inc").read_text())

    def test_items_commands_and_codes_are_written(self):
        dtm, hart, state = self.run_generator(GOOD)
        items = dtm.find("dataItemSection")
        self.assertEqual([i.get("name") for i in items], ["a_units", "a_value"])
        self.assertIsNone(items[0].get("default"))  # the simulator's value stays in the catalogue
        params = hart.find("commandSection/command/transaction/reply")
        self.assertEqual([(p.get("name"), p.get("type"), p.get("position"), p.get("length")) for p in params],
                         [("a_units", "UInt8", "0", "1"), ("a_value", "Float", "1", "4")])
        codes = hart.find("commandSection/command/responseCodes")
        self.assertEqual([c.get("code") for c in codes], ["0", "8", "64"])
        self.assertIn('{L"a_units", std::int64_t{32}},', state)
        self.assertIn('{L"a_value", 21.5},', state)

    def test_a_secret_item_keeps_its_flag_for_the_dtm(self):
        dtm, _, _ = self.run_generator(GOOD.replace('label="a_value_label"', 'label="a_value_label" secret="true"'))
        items = {i.get("name"): i for i in dtm.find("dataItemSection")}
        self.assertEqual(items["a_value"].get("secret"), "true")
        self.assertIsNone(items["a_units"].get("secret"))
    def test_extension_adds_children_to_a_child_defined_elsewhere(self):
        screens = """<configuration><screenSection><screen name="Overview" type="Tab">
          <screenPostProcessors><screenPostProcessor name="First"/></screenPostProcessors>
        </screen></screenSection></configuration>"""
        extension = """<configuration>
          <screenSection><screen name="Overview" extends="true">
            <screenPostProcessors><screenPostProcessor name="Second"/></screenPostProcessors>
          </screen></screenSection>
          <dataItemSection><dataItem name="a_units" extends="true">
            <postEditActions><postEditAction name="Warn"/></postEditActions>
          </dataItem></dataItemSection></configuration>"""
        # the extending fragment comes first in name order
        dtm, _, _ = self.run_generator(GOOD, [extension, screens])
        screen = dtm.find("screenSection/screen")
        self.assertEqual([s.get("name") for s in dtm.find("screenSection")], ["Overview"])
        self.assertIsNone(screen.get("extends"))
        self.assertEqual([p.get("name") for p in screen.find("screenPostProcessors")], ["First", "Second"])
        item = dtm.find("dataItemSection/dataItem[@name='a_units']")
        self.assertEqual([a.get("name") for a in item.find("postEditActions")], ["Warn"])

    def test_extension_of_a_missing_child_fails(self):
        extension = """<configuration><screenSection><screen name="Nowhere" extends="true">
          <screenPostProcessors/></screen></screenSection></configuration>"""
        with self.assertRaisesRegex(generate.DataError, 'name="Nowhere"> extends nothing in <screenSection>'):
            self.run_generator(GOOD, [extension])

    def test_fragments_merge_after_the_generated_sections(self):
        dtm, hart, _ = self.run_generator(
            GOOD,
            ["<configuration><enumerationSection><enumeration name='e1'/></enumerationSection></configuration>",
             "<configuration><enumerationSection><enumeration name='e2'/></enumerationSection>"
             "<dataItemSection><dataItem name='local_x' type='Float'/></dataItemSection></configuration>"],
            ["<configuration><commandSection><command name='Computed' type='ReadCommand'/></commandSection></configuration>"])
        self.assertEqual([e.get("name") for e in dtm.find("enumerationSection")], ["e1", "e2"])
        self.assertEqual([i.get("name") for i in dtm.find("dataItemSection")], ["a_units", "a_value", "local_x"])
        self.assertEqual([c.get("name") for c in hart.find("commandSection")], ["Read_A", "Computed"])

    def test_a_command_that_leaves_an_item_comes_before_its_reader(self):
        catalogue = GOOD + """
  <command name="Read_A_By_Tag" type="ReadCommand" operation="read" commandNumber="11" carriesItems="false">
    <reply><field item="a_units" position="0"/></reply>
  </command>
  <command name="Read_A_Info" type="ReadCommand" operation="read" commandNumber="54">
    <reply><field item="a_units" position="0" reads="false"/></reply>
  </command>"""
        _, hart, _ = self.run_generator(catalogue)
        self.assertEqual([c.get("name") for c in hart.find("commandSection")], ["Read_A_By_Tag", "Read_A_Info", "Read_A"])

    def test_bit_fields_may_view_a_whole_byte(self):
        catalogue = GOOD.replace('<field item="a_value" position="1"/>',
                                 '<field item="a_value" position="1"/><field item="a_bit" position="0" bitmask="4" shiftRight="2"/>')
        catalogue = catalogue.replace("</command>", '<item name="a_bit" type="UInt8" access="Read"/></command>')
        _, hart, _ = self.run_generator(catalogue)
        self.assertEqual(len(hart.find("commandSection/command/transaction/reply")), 3)

    def test_a_bit_field_may_lie_in_a_whole_byte_copy(self):
        # A second copy of a status byte (bitmask 255) beside a bit of the same byte.
        catalogue = GOOD.replace('<field item="a_value" position="1"/>',
                                 '<field item="a_value" position="1"/><field item="a_copy" position="0" bitmask="255"/>'
                                 '<field item="a_bit" position="0" bitmask="4" shiftRight="2"/>')
        catalogue = catalogue.replace("</command>", '<item name="a_copy" type="UInt8" access="Read"/>'
                                      '<item name="a_bit" type="UInt8" access="Read"/></command>')
        _, hart, _ = self.run_generator(catalogue)
        self.assertEqual(len(hart.find("commandSection/command/transaction/reply")), 4)

    # (what is wrong, catalogue, fragments of DtmConfiguration, words of the message)
    FAULTS = [
        ("an unknown item", GOOD.replace('item="a_value"', 'item="nothing"'), [], "unknown item 'nothing'"),
        ("an item twice", GOOD + '<item name="a_units" type="UInt8"/>', [], "'a_units' defined twice"),
        ("overlapping fields", GOOD.replace('item="a_value" position="1"', 'item="a_value" position="0"'), [], "overlaps"),
        ("bits shared", GOOD.replace('<field item="a_units" position="0"/>',
                                     '<field item="a_units" position="0" bitmask="3"/><field item="a_bit" position="0" bitmask="2"/>')
         .replace("</command>", '<item name="a_bit" type="UInt8"/></command>'), [], "shares a bit of byte 0"),
        ("a length that does not fit the type", GOOD.replace('item="a_value" position="1"', 'item="a_value" position="1" length="2"'),
         [], "has length 2"),
        ("a text without a length", GOOD.replace('type="Float"', 'type="PackedAscii"'), [], "needs a length"),
        ("an unknown response code set", GOOD.replace('responseCodes="every"', 'responseCodes="every write"'), [],
         "unknown response code set 'write'"),
        ("a code in a set and in the command", GOOD.replace('code="8"', 'code="64"'), [], "response code 64 twice"),
        ("a default of the wrong type", GOOD.replace('default="32"', 'default="deg"'), [], "no UInt8"),
        ("a name twice in merged sections", GOOD,
         ["<configuration><enumerationSection><enumeration name='e'/></enumerationSection></configuration>",
          "<configuration><enumerationSection><enumeration name='e'/></enumerationSection></configuration>"],
         "'e' stands twice in <enumerationSection>"),
        ("a fragment item named like a catalogue item", GOOD,
         ["<configuration><dataItemSection><dataItem name='a_value'/></dataItemSection></configuration>"],
         "'a_value' stands twice in <dataItemSection>"),
        ("a malformed fragment", GOOD, ["<configuration><enumerationSection></configuration>"], "mismatched tag"),
    ]

    # A device item that one command reads and another writes, and its DTM-side copies.
    COPIES = GOOD.replace('access="Read" storageType="Static"', 'access="ReadWrite" storageType="Static"') + """
  <command name="Write_A" type="WriteCommand" operation="write" commandNumber="2" responseCodes="every">
    <request><field item="a_units" position="0"/></request>
  </command>
  <item name="a_units_copy" type="UInt8" access="ReadWrite" storageType="Static" source="DTM" copyOf="a_units"/>
  <item name="a_units_bit_7" type="UInt8" access="ReadWrite" storageType="Static" source="DTM" copyOf="a_units" copyBit="7"/>"""

    def test_copies_keep_the_relation_to_their_device_item(self):
        dtm, _, _ = self.run_generator(self.COPIES)
        items = {i.get("name"): i for i in dtm.find("dataItemSection")}
        self.assertEqual(items["a_units_copy"].get("copyOf"), "a_units")
        self.assertEqual((items["a_units_bit_7"].get("copyOf"), items["a_units_bit_7"].get("copyBit")), ("a_units", "7"))

    COPY_FAULTS = [
        ("an unknown device item", ('copyOf="a_units"/>', 'copyOf="a_unit"/>'), "copy of the unknown item 'a_unit'"),
        ("a device item no command writes", ('copyOf="a_units"/>', 'copyOf="a_value"/>'),
         "'a_value', which no command reads and writes"),
        ("a copy of a copy", ('copyOf="a_units"/>', 'copyOf="a_units_bit_7"/>'), "copy of the copy 'a_units_bit_7'"),
        ("a whole copy of another type", ('type="UInt8" access="ReadWrite" storageType="Static" source="DTM" copyOf="a_units"/>',
                                          'type="Int16" access="ReadWrite" storageType="Static" source="DTM" copyOf="a_units"/>'),
         "is Int16, its device item 'a_units' UInt8"),
        ("a bit past the device item", ('copyBit="7"', 'copyBit="8"'), "copies bit 8 of 'a_units' (UInt8)"),
        ("a bit that is no number", ('copyBit="7"', 'copyBit="x"'), "copies bit x"),
        ("a bit without a device item", ('copyOf="a_units" copyBit="7"', 'copyBit="7"'), "has a copyBit but no copyOf"),
    ]

    def test_a_wrong_copy_relation_stops_the_generator(self):
        for what, (old, new), message in self.COPY_FAULTS:
            with self.subTest(what):
                self.assertIn(old, self.COPIES)
                with self.assertRaises(generate.DataError) as raised:
                    self.run_generator(self.COPIES.replace(old, new))
                self.assertIn(message, str(raised.exception))

    # An enumerated item a command writes, its DTM-side copy, and an item the DTM alone keeps.
    ENUMERATED = GOOD + """
  <command name="Write_Mode" type="WriteCommand" commandNumber="151" responseCodes="every">
    <request><field item="mode" position="0"/></request>
    <responseCode code="65" name="invalid_mode"/>
  </command>
  <item name="mode" type="UInt8" access="ReadWrite" storageType="Static" enumeration="modes" default="0"
        invalidCode="65" takesAlso="7 9"/>
  <item name="mode_offline" type="UInt8" access="ReadWrite" storageType="Static" source="DTM" copyOf="mode"
        enumeration="modes"/>
  <item name="mode_local" type="UInt8" access="ReadWrite" storageType="Dynamic" source="DTM" enumeration="modes"/>
  <command name="Read_Mode" type="ReadCommand" operation="read" commandNumber="150" responseCodes="every">
    <reply><field item="mode" position="0"/></reply>
  </command>"""
    MODES = ["<configuration><enumerationSection><enumeration name='modes'><enum name='a' code='0'/>"
             "<enum name='b' code='2'/></enumeration></enumerationSection></configuration>"]

    def test_enumerated_writable_items_get_the_enumeration_validator(self):
        dtm, _, _ = self.run_generator(self.ENUMERATED, self.MODES)
        items = {i.get("name"): i for i in dtm.find("dataItemSection")}
        validators = {name: [(v.get("name"), v.get("also")) for v in item.iter("validator")] for name, item in items.items()}
        self.assertEqual(validators["mode"], [("enumValidation", "7 9")])
        self.assertEqual(validators["mode_offline"], [("enumValidation", "7 9")])  # the device item's codes
        self.assertEqual(validators["mode_local"], [])  # a method's own value
        self.assertIsNone(items["mode"].get("invalidCode"))
        self.assertIsNone(items["mode"].get("takesAlso"))

    def test_the_codes_table_names_what_the_device_takes_and_its_refusal(self):
        with tempfile.TemporaryDirectory() as folder:
            source = pathlib.Path(folder)
            (source / "catalogue").mkdir()
            (source / "catalogue" / "00.xml").write_text(f"<catalogue>{CODES}{self.ENUMERATED}</catalogue>")
            (source / "DtmConfiguration").mkdir()
            (source / "DtmConfiguration" / "00.xml").write_text(self.MODES[0])
            generate.generate_codes(source, source / "codes.inc")
            self.assertIn('{L"mode", 151, {0, 2, 7, 9}, 65},', (source / "codes.inc").read_text())

    ENUMERATION_FAULTS = [
        ("no refusal code", (' invalidCode="65"', ''), "needs invalidCode"),
        ("a refusal code the command lacks", ('invalidCode="65"', 'invalidCode="66"'),
         "response code 66, which command 'Write_Mode' does not define"),
        ("an unknown enumeration", ('enumeration="modes" default="0"', 'enumeration="moods" default="0"'),
         "unknown enumeration 'moods'"),
        ("codes beyond that are no numbers", ('takesAlso="7 9"', 'takesAlso="7 x"'), "no list of numbers"),
    ]

    def test_an_enumerated_item_must_say_how_the_device_refuses_other_codes(self):
        for what, (old, new), message in self.ENUMERATION_FAULTS:
            with self.subTest(what):
                self.assertIn(old, self.ENUMERATED)
                with self.assertRaises(generate.DataError) as raised:
                    self.run_generator(self.ENUMERATED.replace(old, new), self.MODES)
                self.assertIn(message, str(raised.exception))

    def test_faults_stop_the_generator_with_the_file_and_name(self):
        for what, catalogue, fragments, message in self.FAULTS:
            with self.subTest(what):
                with self.assertRaises(generate.DataError) as raised:
                    self.run_generator(catalogue, fragments)
                self.assertIn(message, str(raised.exception))


if __name__ == "__main__":
    unittest.main()
