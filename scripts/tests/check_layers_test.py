#!/usr/bin/env python3
"""Tests of check-layers.py on a small tree of its own."""
import importlib.util
import os
import subprocess
import tempfile
import unittest

spec = importlib.util.spec_from_file_location(
    "check_layers", os.path.join(os.path.dirname(__file__), "..", "check-layers.py"))
check_layers = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check_layers)

TABLE = """
[platform]
text:
com:
automation: com text
[libraries]
CoreLib/DtmLib: platform
lib: platform CoreLib/DtmLib
top: lib
testsupport: platform
"""

HEADERS = ("platform/text/T.h", "platform/com/A.h", "platform/automation/B.h", "platform/tests/Helper.h",
           "CoreLib/DtmLib/D.h", "lib/L.h", "lib/tests/LibTestHelper.h", "top/U.h", "testsupport/S.h")

# (including file, include line, whether the check lets it pass)
CASES = [
    ("platform/automation/X.cpp", '#include "platform/com/A.h"', True),
    ("platform/com/X.cpp", '#include "platform/automation/B.h"', False),
    ("platform/com/X.h", '#include "lib/L.h"', False),
    ("platform/text/X.cpp", '#include <platform/com/A.h>', False),
    ("lib/X.cpp", '#include "DtmLib/D.h"', True),
    ("platform/com/X.cpp", '#include "DtmLib/D.h"', False),
    ("lib/X.cpp", '#include <platform/text/T.h>', True),
    ("lib/X.cpp", '#include "L.h"', True),
    ("lib/X.cpp", '#include <gtest/gtest.h>', True),
    ("lib/X.cpp", '#include "top/U.h"', False),
    ("lib/X.cpp", '#include "testsupport/S.h"', False),
    ("lib/X.cpp", '#include "platform/tests/Helper.h"', False),
    ("lib/X.cpp", '#include "lib/tests/LibTestHelper.h"', False),
    ("lib/sub/X.cpp", '#include "../../top/U.h"', False),
    # Code names the folders it includes; its tests may use everything below it.
    ("top/X.cpp", '#include "platform/com/A.h"', False),
    ("top/tests/XTest.cpp", '#include "platform/com/A.h"', True),
    ("top/tests/XTest.cpp", '#include "DtmLib/D.h"', True),
    ("top/tests/XTest.cpp", '#include "testsupport/S.h"', True),
    ("top/tests/XTest.cpp", '#include "platform/tests/Helper.h"', True),
    ("lib/tests/XTest.cpp", '#include "lib/tests/LibTestHelper.h"', True),
    ("lib/tests/XTest.cpp", '#include "top/U.h"', False),
    ("platform/tests/XTest.cpp", '#include "platform/automation/B.h"', True),
    ("platform/tests/XTest.cpp", '#include "lib/L.h"', False),
]


class LayerCheck(unittest.TestCase):
    def run_check(self, files, table=TABLE):
        with tempfile.TemporaryDirectory() as root:
            for path, text in files.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                    f.write(text)
            with open(os.path.join(root, "layers.txt"), "w", encoding="utf-8") as f:
                f.write(table)
            return check_layers.check(root, check_layers.read_table(os.path.join(root, "layers.txt")))

    def tree(self, extra=None):
        files = {h: "" for h in HEADERS}
        files.update(extra or {})
        return files

    def test_the_fixture_tree_passes(self):
        self.assertEqual(self.run_check(self.tree()), [])

    def test_includes_follow_the_table(self):
        for path, line, passes in CASES:
            with self.subTest(path=path, line=line):
                faults = self.run_check(self.tree({path: "// first\n" + line + "\n"}))
                if passes:
                    self.assertEqual(faults, [])
                else:
                    self.assertEqual(len(faults), 1, faults)
                    self.assertTrue(faults[0].startswith(path + ":2: "), faults[0])

    def test_a_tests_exception_lets_the_test_include_upwards(self):
        files = self.tree({"lib/tests/XTest.cpp": '#include "top/U.h"\n'})
        self.assertEqual(self.run_check(files, TABLE + "lib/tests: top\n"), [])

    def test_an_undeclared_platform_folder_fails(self):
        faults = self.run_check(self.tree({"platform/ui/W.cpp": '#include "platform/com/A.h"\n'}))
        self.assertEqual(faults, ["platform/ui/: not in the layer table"])

    def test_a_cycle_in_the_table_fails(self):
        faults = self.run_check(self.tree(), TABLE.replace("com:\n", "com: automation\n"))
        self.assertIn("layer table: cycle platform/automation -> platform/com -> platform/automation", faults)

    def test_a_malformed_table_is_an_error(self):
        with self.assertRaises(check_layers.TableError):
            self.run_check(self.tree(), "lib platform\n")


BUILD_PROJECT = """cmake_minimum_required(VERSION 3.20)
project(LayerBuild NONE)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
include({cmake}/WrenLayers.cmake)
wren_layer_check(LayerCheck ${{CMAKE_SOURCE_DIR}})
"""


class LayerCheckInTheBuild(unittest.TestCase):
    """The build runs the check: an include against the table breaks it, and mending it mends the build."""

    def write(self, root, path, text):
        os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(root, path), "w", encoding="utf-8") as f:
            f.write(text)

    def build(self, root):
        return subprocess.run(["cmake", "--build", os.path.join(root, "build")],
                              capture_output=True, text=True)

    def test_an_upward_include_fails_the_build(self):
        cmake = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", "cmake"))
        with tempfile.TemporaryDirectory() as root:
            for path in HEADERS:
                self.write(root, path, "")
            self.write(root, "platform/layers.txt", TABLE)
            self.write(root, "CMakeLists.txt", BUILD_PROJECT.format(cmake=cmake))
            configured = subprocess.run(["cmake", "-S", root, "-B", os.path.join(root, "build")],
                                        capture_output=True, text=True)
            self.assertEqual(configured.returncode, 0, configured.stderr)
            built = self.build(root)
            self.assertEqual(built.returncode, 0, built.stdout + built.stderr)

            self.write(root, "platform/com/Upward.cpp", '#include "platform/automation/B.h"\n')
            failed = self.build(root)
            self.assertNotEqual(failed.returncode, 0)
            self.assertIn("platform/com/Upward.cpp:1: includes platform/automation/B.h", failed.stderr)

            self.write(root, "platform/com/Upward.cpp", '#include "platform/com/A.h"\n')
            built = self.build(root)
            self.assertEqual(built.returncode, 0, built.stdout + built.stderr)

            self.write(root, "platform/text/T.h", '#include "lib/L.h"\n')
            self.assertNotEqual(self.build(root).returncode, 0)


if __name__ == "__main__":
    unittest.main()
