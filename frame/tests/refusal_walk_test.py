#!/usr/bin/env python3
"""The refusal walk's reading of an end page's words: which phrases count as a claim that the
change was made (refusal_walk.success_claims) and which deny it."""

import pathlib
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import refusal_walk  # noqa: E402


class SuccessClaims(unittest.TestCase):
    def test_claims_and_denials(self):
        cases = [
            # Claims.
            ("The trim has been written.", ["has been written"]),
            ("The event notification has been configured. | Next", ["has been configured"]),
            ("Sensor 1 was successfully trimmed.", ["successfully"]),
            ("The value was written and the method has been completed.",
             ["has been completed", "was written"]),
            # A denial in another clause or sentence denies nothing here.
            ("Nothing else is needed; the trim has been written.", ["has been written"]),
            ("The device did not answer. The trim has been written.", ["has been written"]),
            ("No alarm was raised, and the units have been changed.", ["have been changed"]),
            ("Not read: Trim Units | The lower trim has been written.", ["has been written"]),
            # Denied claims.
            ("Nothing has been written.", []),
            ("The value is not a number. Nothing was written.", []),
            ("No value has been written to the device.", []),
            ("None of the settings have been changed.", []),
            ("The trim was not written successfully.", []),
            ("The write wasn't successful.", []),
            ("Neither the masks nor the timing have been written.", []),
            ("The settings have never been changed.", []),
            ("The trim has not been changed.", []),
            ("The change was unsuccessful.", []),
        ]
        for words, claims in cases:
            with self.subTest(words=words):
                self.assertEqual(refusal_walk.success_claims(words), sorted(claims))


if __name__ == "__main__":
    unittest.main()
