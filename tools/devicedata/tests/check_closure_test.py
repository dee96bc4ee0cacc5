#!/usr/bin/env python3
"""Tests of check_closure.py on small data folders of their own."""
import importlib.util
import os
import pathlib
import subprocess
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


def build_library(path, functions):
    """A shared library that exports the functions (a C compiler builds it)."""
    source = path.with_suffix(".c")
    source.write_text("".join(f"int {name}(void) {{ return 0; }}\n" for name in functions) or "int unused_symbol;\n")
    subprocess.run(["cc", "-shared", "-fPIC", "-o", str(path), str(source)], check=True)


def assert_faults(test, faults, message):
    """No fault when message is None, else a fault that holds message."""
    if message is None:
        test.assertEqual(faults, [])
    else:
        test.assertTrue(any(message in fault for fault in faults), faults)


class CheckClosureTest(unittest.TestCase):
    def check(self, dtm=DTM, hart=HART, texts=TEXTS, ini=INI, exports=None, allowed=None, images=()):
        with tempfile.TemporaryDirectory() as folder:
            data = pathlib.Path(folder)
            (data / "Languages" / "1033").mkdir(parents=True)
            (data / "images").mkdir()
            for image in images:
                (data / image).write_bytes(b"")
            (data / "DtmConfiguration.xml").write_text(dtm)
            (data / "HartConfiguration.xml").write_text(hart)
            (data / "Languages" / "1033" / "string.xml").write_text(texts)
            (data / "DefaultChannelConfiguration.ini").write_text(ini)
            library = None
            if exports is not None:
                library = data / "libDTMWrenRev1.so"
                build_library(library, exports)
            closure = check_closure.Closure(data, library, allowed)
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
        # The DTM prints a device's answer by the text of its response name, never the name.
        ("a response code's text", {"hart": HART.replace("</transaction>", '</transaction><responseCodes>'
                                                         '<responseCode code="8" name="burst_condition_conflict_label"/>'
                                                         '</responseCodes>')},
         "command 'Read' response code 8 names the text key 'burst_condition_conflict_label', which has no English text"),
        ("a gauge range", {"dtm": DTM.replace('lowerRange="value"', 'lowerRange="low"')}, "gauge 'value' names the unknown item 'low'"),
        ("an alert item", {"dtm": DTM.replace('itemName="status"', 'itemName="stat"')}, "alert 'BIT' of 'alertFailed'"),
        ("a computed alert's items", {"dtm": DTM.replace('<alertItem name="status"/>', '')}, "neither an item nor alert items"),
        ("an option's channel", {"dtm": DTM.replace('<channelElement name="value"/>', '<channelElement name="v"/>')},
         "unknown channel 'v'"),
        ("a channel module of the INI", {"ini": "[Modules]\nN = O\n"}, "unknown channel module 'N'"),
        ("an option of the INI", {"ini": "[Modules]\nM = P\n"}, "unknown option 'P' of 'M'"),
        ("a print item", {"dtm": DTM.replace("</configuration>", '<printSection><printGroup name="P"><printItem name="valu"/></printGroup></printSection></configuration>')},
         "print group 'P' names the unknown item 'valu'"),
        ("a print group", {"dtm": DTM.replace("</configuration>", '<useCaseSection><useCase name="U" id="9"><screenInfo name="S" printGroupName="Q"/></useCase></useCaseSection></configuration>')},
         "prints the unknown print group 'Q'"),
        ("a next page", {"dtm": DTM.replace("</configuration>", '<useCaseSection><useCase name="U" id="9" progId="DTMWrenRev1.DtmMethod"><screenInfo name="S" nextPage="T" finishButton="1"/></useCase></useCaseSection></configuration>')},
         "page 'S' nextPage names 'T', which is no page of the method"),
        ("the default cancel page", {"dtm": DTM.replace("</configuration>", '<useCaseSection><useCase name="U" id="9" progId="DTMWrenRev1.DtmMethod"><screenInfo name="S"/><screenInfo name="C" finishButton="1"/></useCase></useCaseSection></configuration>')},
         "page 'S' cancelPage names 'MethodCancelPage', which is no page of the method"),
        ("a module name", {"dtm": DTM.replace('module="DTMWrenRev1.RangeValidator"', 'module="RangeValidator"')},
         "not DTMWrenRev1.Function"),
        ("a copy's device item", {"dtm": DTM.replace('<dataItem name="status"', '<dataItem name="status" copyOf="unit"')},
         "data item 'status' names the unknown item 'unit'"),
        ("a copy of an item no command reads", {"dtm": DTM.replace('<dataItem name="status"', '<dataItem name="copy" copyOf="status"/><dataItem name="status"')},
         "data item 'copy' is a copy of 'status', which no command reads"),
    ]

    # (what, exports of the library, allow list, words of a fault or None when it passes)
    EXPORT_CASES = [
        ("every module exported", ["RangeValidator"], {}, None),
        ("a module the library lacks", ["Other"], {}, "'DTMWrenRev1.RangeValidator', which DTMWrenRev1 does not export"),
        ("a missing module on the allow list", ["Other"], {"RangeValidator": "comes with the validators"}, None),
        ("an allowed name the library exports", ["RangeValidator"], {"RangeValidator": "old"},
         "exports 'RangeValidator', which the allow list still names"),
        ("an allowed name no entry uses", ["RangeValidator"], {"Gone": "old"}, "'Gone', which no module entry uses"),
    ]

    def test_exports_the_library_lacks_fail_unless_allowed(self):
        for what, exports, allowed, message in self.EXPORT_CASES:
            with self.subTest(what):
                faults, _ = self.check(exports=exports, allowed=allowed)
                assert_faults(self, faults, message)

    def test_every_offered_function_opens_in_its_connection_state(self):
        use_cases = """<useCaseSection><useCase name="On" id="10" operationalMode="Online"/>
          <useCase name="Off" id="2" operationalMode="Offline"/><useCase name="Both" id="19"/></useCaseSection>"""
        dtm = DTM.replace("</configuration>", use_cases + "</configuration>")
        document = '<FDT xmlns="x-schema:DTMFunctionsSchema.xml"><DtmFunctions><Functions>{}</Functions></DtmFunctions></FDT>'
        # (what, online functions, offline functions, words of a fault or None when it passes)
        cases = [
            ("each in its state", [10, 19], [2, 19], None),
            ("no use case", [10, 11], [2], "DTMFunctions.xml function 11 ('f11') has no use case"),
            ("an online use case offline", [10], [2, 10], "DTMFunctionsOffLine.xml function 10 ('f10') opens only Online"),
            ("an offline use case online", [2, 10], [2], "DTMFunctions.xml function 2 ('f2') opens only Offline"),
        ]
        for what, online, offline, message in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                data = pathlib.Path(folder)
                (data / "Languages" / "1033").mkdir(parents=True)
                (data / "DtmConfiguration.xml").write_text(dtm)
                (data / "HartConfiguration.xml").write_text(HART)
                (data / "Languages" / "1033" / "string.xml").write_text(TEXTS)
                (data / "DefaultChannelConfiguration.ini").write_text(INI)
                for name, ids in (("DTMFunctions.xml", online), ("DTMFunctionsOffLine.xml", offline)):
                    functions = "".join(f'<Function functionId="{i}" label="f{i}"/>' for i in ids)
                    (data / name).write_text(document.format(functions))
                faults = check_closure.Closure(data, None).check()
                assert_faults(self, faults, message)

    def test_a_library_that_does_not_exist_is_a_fault(self):
        with tempfile.TemporaryDirectory() as folder:
            closure = check_closure.Closure.__new__(check_closure.Closure)
            closure.faults = []
            self.assertIsNone(closure.read_exports(pathlib.Path(folder) / "libnone.so"))
            self.assertTrue(any("does not exist" in fault for fault in closure.faults), closure.faults)

    def test_the_allow_list_needs_a_reason_per_name(self):
        with tempfile.TemporaryDirectory() as folder:
            path = pathlib.Path(folder) / "allow.txt"
            path.write_text("# comment\nRangeValidator  comes with the validators  # note\n")
            self.assertEqual(check_closure.read_allow_list(path), {"RangeValidator": "comes with the validators"})
            for text, words in (("Bare\n", "no reason"), ("A why\nA again\n", "twice")):
                path.write_text(text)
                with self.assertRaises(check_closure.AllowListError) as raised:
                    check_closure.read_allow_list(path)
                self.assertIn(words, str(raised.exception))
    def test_every_broken_name_is_a_fault(self):
        for what, changes, message in self.CASES:
            with self.subTest(what):
                faults, _ = self.check(**changes)
                self.assertTrue(any(message in fault for fault in faults), faults)

    # Picture buttons load the images of an enumeration from the data folder's images.
    def test_images_of_an_enumeration_are_looked_for_in_the_images_folder(self):
        pictures = DTM.replace('<enum name="c" code="32" label="units_degC"/>',
                               '<enum name="c" code="32" label="units_degC" image="c.png"/>').replace(
            '<enumeration name="units_enum">', '<enumeration name="units_enum" defaultImage="d.png">')
        cases = [  # (files of the data folder, the images reported missing)
            (("images/c.png", "images/d.png"), []),
            (("c.png", "d.png"), ["c.png", "d.png"]),
            (("images/c.png",), ["d.png"]),
        ]
        for files, missing in cases:
            with self.subTest(files=files):
                faults, _ = self.check(dtm=pictures, images=files)
                self.assertEqual(sorted(f for f in faults if "missing image" in f),
                                 sorted(f"<{tag} name='{name}'> names the missing image '{image}'" for tag, name, image in
                                  [("enum", "c", "c.png"), ("enumeration", "units_enum", "d.png")] if image in missing))


class CheckSourcesTest(unittest.TestCase):
    """The item names of dialog templates and C++ look-ups, checked against a small data folder."""
    DIALOG = """<dialog id="1"><control id="2" progid="DTMControlsWrenR1.DTMDataTextBox">
  <text name="idtmdatacontrol_name">{name}</text></control></dialog>"""

    def check(self, source, dialog_item="value", pending=None, tests_source="", hart=HART, dialog=None):
        with tempfile.TemporaryDirectory() as folder:
            data = pathlib.Path(folder) / "data"
            (data / "Languages" / "1033").mkdir(parents=True)
            (data / "DtmConfiguration.xml").write_text(DTM)
            (data / "HartConfiguration.xml").write_text(hart)
            (data / "Languages" / "1033" / "string.xml").write_text(TEXTS)
            device = pathlib.Path(folder) / "device"
            (device / "resources" / "dialogs").mkdir(parents=True)
            (device / "resources" / "dialogs" / "1.xml").write_text(dialog or self.DIALOG.format(name=dialog_item))
            (device / "screens" / "tests").mkdir(parents=True)
            (device / "screens" / "Page.cpp").write_text(source)
            (device / "screens" / "tests" / "PageTest.cpp").write_text(tests_source)
            closure = check_closure.Closure(data, None)
            return closure.check_sources(device, pending), closure

    # (what, C++ source, words of the fault or None when it passes)
    CASES = [
        ("a read of a known item", 'run.Plain(L"status");', None),
        ("a read of an unknown item", 'run.Plain(L"stats");', "Page.cpp:1 names the unknown item 'stats'"),
        ("a write of an unknown item", 'values.Add(DtmLib::ItemValue(L"valu", v));', "unknown item 'valu'"),
        ("a wizard's own value", 'SetMethodValue(DtmLib::ItemValue(L"step4", v));\nGetMethodValue(L"step4");', None),
        ("a prefix of known items", 'Indexed(L"val", 1); run.Plain(L"valu" + index);', None),
        ("a prefix of no item", 'run.Plain(L"gauge_" + index);', "names items starting 'gauge_'"),
        ("an unknown enumeration", 'GetEnumLabel(L"units", code);', "unknown enumeration 'units'"),
        ("a known enumeration", 'GetEnumLabel(L"units_enum", code);', None),
        ("a control bound to an item or a text", 'SetDtmDataControlName(9, on ? L"value" : L"value_label");', None),
        ("a control bound to an unknown item", 'SetDtmDataControlName(9, on ? L"value" : L"valve");', "unknown item 'valve'"),
    ]

    def test_every_looked_up_item_must_exist(self):
        for what, source, message in self.CASES:
            with self.subTest(what):
                faults, _ = self.check(source)
                assert_faults(self, faults, message)

    # (what, C++ source, words of the fault or None when it passes): lists of names in braces
    LIST_CASES = [
        ("a loop over a list reads each name",
         'for (const wchar_t* n : {L"status", L"stats"}) items.Add(DtmLib::Item(n));', "unknown item 'stats'"),
        ("a loop over a list that reads known items",
         'for (const wchar_t* n : {L"status", L"value"}) {\n  (void)ReadItem(n, result);\n}', None),
        ("a loop over page names", 'for (const wchar_t* p : {L"PageOne", L"page_two"}) ActivatePage(p);', None),
        ("a loop over a wizard's own values",
         'for (const wchar_t* n : {L"stepFour", L"step_five"}) SetMethodValue(DtmLib::ItemValue(n, v));', None),
        ("a loop that only joins the names to a prefix",
         'for (const wchar_t* f : {L"mode", L"var_assign"}) items.push_back(prefix + f);', None),
        ("an array whose names a later loop writes",
         'constexpr const wchar_t* kNames[] = {L"units", L"valve"};\n'
         'void F() { for (const wchar_t* n : kNames) WriteItem(n, v); }', "Page.cpp:1 names the unknown item 'valve'"),
        ("an array read by index", 'static constexpr std::array<const wchar_t*, 2> kModes = {L"units", L"unit"};\n'
         'void F(int i) { items.Add(DtmLib::Item(kModes[i])); }', "unknown item 'unit'"),
        ("a list of lists read list by list",
         'const std::initializer_list<const wchar_t*> reads[] = {\n  {L"units"},\n  {L"value", L"valve"},\n};\n'
         'for (const auto& names : reads) {\n  for (const wchar_t* n : names) items.Add(DtmLib::Item(n));\n}',
         "Page.cpp:3 names the unknown item 'valve'"),
        ("a list handed to a call that takes items", 'auto c = RateItems({L"value", L"valve"});', "unknown item 'valve'"),
        ("labels and items shown together", 'run.Show(std::array{L"value_label", L"value", L"odd_text"}, x);', None),
        ("texts of a table", 'const wchar_t* labels[] = {L"Bad", L"Good"}; Show(labels[q]);', None),
        ("a named constant read", 'inline constexpr wchar_t kName[] = L"valve";\nvoid F() { (void)ReadItem(kName, r); }',
         "Page.cpp:2 names the unknown item 'valve'"),
        ("a named constant kept as a wizard's value",
         'constexpr wchar_t kStep[] = L"stepFour";\nvoid F() {\n  SetMethodValue(DtmLib::ItemValue(\n      kStep, v));\n}',
         None),
        ("a variable given a named constant, then read",
         'constexpr wchar_t kA[] = L"valve";\nint F() {\n  const wchar_t* item = nullptr;\n  if (x) item = kA;\n'
         '  (void)ReadItem(item, r);\n}', "Page.cpp:4 names the unknown item 'valve'"),
        ("a list of named constants",
         'constexpr wchar_t kA[] = L"units";\nconstexpr wchar_t kB[] = L"valve";\n'
         'void F() { for (const wchar_t* n : {kA, Ns::kB}) items.Add(DtmLib::Item(n)); }', "unknown item 'valve'"),
    ]

    def test_names_in_brace_lists_that_reach_item_calls_must_be_items(self):
        for what, source, message in self.LIST_CASES:
            with self.subTest(what):
                faults, _ = self.check(source)
                assert_faults(self, faults, message)

    def test_a_device_item_is_read_and_written_only_as_its_commands_allow(self):
        # "status" is only written (command 2's request), "value" only read (command 1's reply).
        hart = HART.replace("</commandSection>", """<command name="Write" type="WriteCommand" commandNumber="2">
  <transaction><request><param name="status" type="UInt8" position="0" length="1"/></request>
  <reply><param name="status" type="UInt8" position="0" length="1"/></reply></transaction></command>
  </commandSection>""").replace('<command name="Read" ', '<command name="Read" type="ReadCommand" ')
        cases = [  # (C++ source, the fault or None)
            ('(void)ReadItem(L"status", r);', "screens/Page.cpp:1 reads 'status', which no read command carries (write-only)"),
            ('for (const wchar_t* n : {L"value", L"status"}) items.Add(DtmLib::Item(n));',
             "screens/Page.cpp:1 reads 'status', which no read command carries (write-only)"),
            ('(void)CancellableWriteItem(L"value", v);',
             "screens/Page.cpp:1 writes 'value', which no write command carries (read-only)"),
            ('(void)WriteItem(L"status", v); (void)ReadItem(L"value", r); (void)ReadItem(L"units", r);', None),
        ]
        for source, message in cases:
            with self.subTest(source):
                faults, _ = self.check(source, hart=hart)
                self.assertEqual(faults, [message] if message else [])

    def test_dialog_bindings_must_name_items_and_tests_are_not_read(self):
        faults, _ = self.check("", dialog_item="valve", tests_source='run.Plain(L"nothing");')
        self.assertEqual(faults, ["resources/dialogs/1.xml control 2 names the unknown item 'valve'"])

    def test_a_control_of_an_item_no_command_reads_is_not_read(self):
        picture = """<dialog id="1"><control id="3" progid="DTMControlsWrenR1.DTMDataPictureButton">
  <text name="idtmdatacontrol_name">status</text>{source}</control></dialog>"""
        cases = [  # (persisted source, the fault or None)
            ("", "resources/dialogs/1.xml control 3 binds 'status', which no command reads, without source 1"),
            ('<long name="idtmdatacontrol_source">0</long>', "binds 'status', which no command reads"),
            ('<long name="idtmdatacontrol_source">1</long>', None),
        ]
        for source, message in cases:
            with self.subTest(source=source):
                faults, _ = self.check("", dialog=picture.format(source=source))
                assert_faults(self, faults, message)

    def test_an_entry_row_labelled_with_another_items_label_is_a_fault(self):
        # Two rows, each a label and the field beside it; a swap labels each field with the other's key.
        rows = """<dialog id="1">
  <control id="10" progid="DTMControlsWrenR1.DtmStaticLabel" x="10" y="10" width="80" height="10">
    <text name="idtmcontrol_name">{first}</text></control>
  <control id="11" progid="DTMControlsWrenR1.DTMDataTextBox" x="100" y="8" width="60" height="14">
    <text name="idtmdatacontrol_name">value</text></control>
  <control id="12" progid="DTMControlsWrenR1.DtmStaticLabel" x="10" y="30" width="80" height="10">
    <text name="idtmcontrol_name">{second}</text></control>
  <control id="13" progid="DTMControlsWrenR1.DTMDataComboBox" x="100" y="28" width="60" height="14">
    <text name="idtmdatacontrol_name">units</text></control>
</dialog>"""
        cases = [  # (label of row 1, label of row 2, the faults)
            ("value_label", "units_label", []),
            ("units_label", "value_label",
             ["resources/dialogs/1.xml control 11: the row of 'value' reads 'units_label', the label of another item "
              "of the page; the item's own label is 'value_label'",
              "resources/dialogs/1.xml control 13: the row of 'units' reads 'value_label', the label of another item "
              "of the page; the item's own label is 'units_label'"]),
            # A label of its own for the row, no item's: the row may say it otherwise.
            ("status_label", "units_label", []),
        ]
        for first, second, expected in cases:
            with self.subTest(first=first, second=second):
                faults, _ = self.check("", dialog=rows.format(first=first, second=second))
                self.assertEqual(faults, expected)

    def test_a_gauge_unit_needs_the_enumeration_named_after_it(self):
        gauge = """<dialog id="1"><control id="3" progid="DTMControlsWrenR1.DTMDataGuageControl">
  <text name="idtmdatacontrol_name">value</text><text name="dtmdatagaugecontrol_unit">{unit}</text></control></dialog>"""
        # "units" is an item whose own enumeration has another name: the gauge would show "Unknown Units".
        for unit, message in [("units_enum", None), ("units", "control 3 shows the unit of 'units', which names no "
                                                               "enumeration")]:
            with self.subTest(unit):
                faults, _ = self.check("", dialog=gauge.format(unit=unit))
                assert_faults(self, faults, message)

    def test_the_pending_list_only_shrinks(self):
        cases = [  # (pending list, words of the fault or None)
            ({"valve": "comes later"}, None),
            ({"valve": "comes later", "value": "old"}, "'value', which the data now defines"),
            ({"valve": "comes later", "gone": "old"}, "'gone', which no source uses"),
        ]
        for pending, message in cases:
            with self.subTest(pending=pending):
                faults, closure = self.check('run.Plain(L"valve");', pending=pending)
                if message is None:
                    self.assertEqual(faults, [])
                    self.assertTrue(any("'valve' pending (comes later)" in line for line in closure.skipped))
                else:
                    self.assertTrue(any(message in fault for fault in faults), faults)

    def test_names_of_no_kind_are_listed_for_a_reader(self):
        _, closure = self.check('const wchar_t* name = L"odd_name"; const wchar_t* key = L"value_label";')
        self.assertEqual(closure.unresolved, ["screens/Page.cpp:1 'odd_name'"])


class StatusClosureTest(unittest.TestCase):
    """The answers the methods wait for against the response codes of the commands."""

    TABLE = """constexpr ResponseStatus ResponseStatuses[] = {
    {L"no_command_specific_errors", 0x00000000U},
    {L"burst_condition_conflict_label", 0x0400000CU},
    {L"Update_time_adjusted", 0x0400000DU},
    {L"busy", 0x800000BAU},
    {L"access_restricted", 0x800000B7U},
};"""
    HART = """<configuration><commandSection>
  <command name="Write_Burst_Command" commandNumber="108"><responseCodes>
    <responseCode name="busy" code="32"/><responseCode name="burst_condition_conflict_label" code="8"/>
  </responseCodes></command>
  <command name="Write_Burst_Period" commandNumber="103"><responseCodes>
    <responseCode name="Update_time_adjusted" code="8"/></responseCodes></command>
</commandSection></configuration>"""

    def check(self, source):
        with tempfile.TemporaryDirectory() as folder:
            data = pathlib.Path(folder) / "data"
            (data / "Languages" / "1033").mkdir(parents=True)
            (data / "DtmConfiguration.xml").write_text(DTM)
            (data / "HartConfiguration.xml").write_text(self.HART)
            (data / "Languages" / "1033" / "string.xml").write_text(TEXTS)
            device = pathlib.Path(folder) / "device"
            (device / "methods" / "tests").mkdir(parents=True)
            (device / "methods" / "Page.cpp").write_text(source)
            (device / "methods" / "tests" / "PageTest.cpp").write_text("constexpr std::uint32_t kX = 0x80000107u;")
            table = pathlib.Path(folder) / "Table.cpp"
            table.write_text(self.TABLE)
            closure = check_closure.Closure(data, None)
            return closure.check_statuses(device, check_closure.read_status_table(table))

    # (what, C++ source, words of the fault or None when it passes)
    CASES = [
        ("warnings and errors some command gives",
         "constexpr std::uint32_t kConflict = 0x0400000Cu;\nconst StatusCode kBusy{0x800000BAu};", None),
        ("the DTM's own statuses", "if (s == 0x80000016u || s == 0x8000002B || s == 0x04000003u) {}", None),
        ("a warning no command gives", "\nconstexpr std::uint32_t kNone = 0x0400000Fu;",
         "methods/Page.cpp:2 takes the answer 0x0400000F (no response name has it)"),
        ("a named answer no command gives", "const std::uint32_t kLocked = 0x800000B7u;",
         "takes the answer 0x800000B7 (access_restricted), which no command's response codes give"),
    ]

    def test_every_answer_a_method_takes_is_one_some_command_gives(self):
        for what, source, message in self.CASES:
            with self.subTest(what):
                assert_faults(self, self.check(source), message)


if __name__ == "__main__":
    unittest.main()
