#!/usr/bin/env python3
"""The refusal walk's reading of what a run showed and did: which phrases of a page count as a claim
that the change was made (and which deny it), the writes a traced run carried out, where the passes
change a path's script, and the passes, states and buttons it chooses."""

import pathlib
import sys
import tempfile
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
            # The method's own end is no change of the device; what it ended is.
            ("The connection to the device was lost and the method has been ended.", []),
            ("The simulation has been ended.", ["has been ended"]),
        ]
        for words, claims in cases:
            with self.subTest(words=words):
                self.assertEqual(refusal_walk.success_claims(words), sorted(claims))


    def test_what_stays_is_told_when_only_unreadable_items_stayed(self):
        cases = [
            # (words, the run left changed only items nothing reads back, claims)
            ("The settings entered in this method have been written and stay in the device: Join Key Part 1.",
             True, []),
            ("The settings entered in this method have been written and stay in the device: Join Key Part 1.",
             False, ["have been written"]),
            # The sentence after the claim must say so; another sentence does not.
            ("The join has been started. The keys stay in the device.", True, ["has been started"]),
            ("The keys have been written | They stay in the device.", True, ["have been written"]),
        ]
        for words, stays_told, claims in cases:
            with self.subTest(words=words, stays_told=stays_told):
                self.assertEqual(refusal_walk.success_claims(words, stays_told), sorted(claims))


class UnreadableItems(unittest.TestCase):
    """Items a write takes that no other command answers with cannot be read back."""

    def test_write_only_items(self):
        configuration = """<HartConfiguration>
          <command commandNumber="768" type="TwoByteWriteCommand">
            <request><param name="join_key_1"/></request><reply><param name="join_key_1"/></reply></command>
          <command commandNumber="773" type="TwoByteWriteCommand">
            <request><param name="network_id"/></request><reply><param name="network_id"/></reply></command>
          <command commandNumber="774" type="TwoByteReadCommand">
            <request/><reply><param name="network_id"/></reply></command>
          <command commandNumber="42" type="OperationReadCommand"><request/><reply/></command>
        </HartConfiguration>"""
        with tempfile.TemporaryDirectory() as folder:
            (pathlib.Path(folder) / "HartConfiguration.xml").write_text(configuration, encoding="utf-8")
            answered, operations, unreadable = refusal_walk.device_commands(folder)
        self.assertEqual(unreadable, {"join_key_1"})
        self.assertEqual(operations, {"42"})
        self.assertEqual(answered["774"], {"network_id"})


class NamedItems(unittest.TestCase):
    """The items a cancelled or unanswered run left changed must each be named on its end page."""

    def test_limits_follow_the_units_they_are_reported_in(self):
        labels = {"sensor1_digital_units": "Sensor Units", "sensor1_upper_sensor_limit": "Upper Sensor Limit"}
        cases = [
            # (items changed, the end page's words, those not named)
            (["sensor1_digital_units", "sensor1_upper_sensor_limit"], "The units written stay: Sensor Units.", []),
            # Limits changed without their units are a change of their own.
            (["sensor1_upper_sensor_limit"], "The units written stay: Sensor Units.", ["sensor1_upper_sensor_limit"]),
            (["sensor1_digital_units", "sensor1_upper_sensor_limit"], "The method has been cancelled.",
             ["sensor1_digital_units", "sensor1_upper_sensor_limit"]),
        ]
        for changed, words, unnamed in cases:
            with self.subTest(changed=changed, words=words):
                run = refusal_walk.Run("open 891", "cancel at 3", "named")
                run.changed = [f"{item}: 1 -> 2" for item in changed]
                run.words = words
                self.assertEqual(refusal_walk.judge_named(run, labels, None).unnamed, unnamed)

    def test_a_setting_left_on_is_told_only_after_a_write_without_an_answer(self):
        labels = {"calibrator_mode": "Calibrator Mode", "time_interval_setup": "High Power Refresh"}
        told = "Warning: calibrator mode and fast update may still be on."
        cases = [
            # (fault, the end's words, settings that fail the run)
            ("82=time-out", told, []),
            ("82=time-out then onward", told, []),
            ("82=time-out", "The connection to the device was lost.", ["calibrator_mode", "time_interval_setup"]),
            # A device that answered could have been asked to switch them off.
            ("82=64", told, ["calibrator_mode", "time_interval_setup"]),
            ("cancel at 2", told, ["calibrator_mode", "time_interval_setup"]),
        ]
        for fault, words, failing in cases:
            with self.subTest(fault=fault, words=words):
                run = refusal_walk.Run("open 860", fault, "named")
                run.changed = ["calibrator_mode: 0 -> 1", "time_interval_setup: 0 -> 600"]
                left_on = refusal_walk.left_on_unexcused(run, labels, words)
                self.assertEqual([change.split(":")[0] for change in left_on], failing)

    def test_a_setting_the_plain_run_leaves_on_is_the_methods_purpose(self):
        labels = {"time_interval_setup": "High Power Refresh"}
        for plain_changes, left_on in [(["time_interval_setup: 0 -> 600"], []),
                                       ([], ["time_interval_setup: 0 -> 600"])]:
            with self.subTest(plain=plain_changes):
                run = refusal_walk.Run("open 127", "read 0=64", "reads")
                run.changed = ["time_interval_setup: 0 -> 600"]
                run.words = "The method has been completed."
                self.assertEqual(refusal_walk.judge_named(run, labels, ("Method Complete", plain_changes)).left_on,
                                 left_on)

    def test_a_setting_switched_off_is_not_left_on(self):
        cases = [("calibrator_mode: 0 -> 1", True), ("time_interval_setup: 0 -> 600", True),
                 ("sensor_write_dev_var_code: 0 -> 1", True), ("sensor_write_dev_var_code: 1 -> 0", False),
                 ("sensor1_digital_units: 32 -> 33", False)]
        for change, on in cases:
            with self.subTest(change=change):
                self.assertEqual(refusal_walk.switched_on(change), on)

    def test_a_simulated_status_follows_its_simulation(self):
        labels = {"sensor_write_dev_var_code": "Simulation", "sensor1PDQ_LS_DFS": "Simulated status"}
        run = refusal_walk.Run("open 3000", "read 9=64", "reads")
        run.changed = ["sensor_write_dev_var_code: 1 -> 0", "sensor1PDQ_LS_DFS: 192 -> 0"]
        run.words = "Electronics Temperature: The simulation has not ended."
        judged = refusal_walk.judge_named(run, labels, None)
        self.assertEqual((judged.unnamed, judged.left_on), ([], []))


class FailureWords(unittest.TestCase):
    def test_pages_that_tell_of_a_failure(self):
        cases = [
            ("Method Aborted | The device is write-protected.", True),
            ("Process Alarms | The device does not implement the command", True),
            ("Join | The device did not answer.", True),
            ("Process Alarms | Select the alarm to configure.", False),
            ("Method Complete | The alert has been configured.", False),
        ]
        for words, failure in cases:
            with self.subTest(words=words):
                self.assertEqual(bool(refusal_walk.FAILURE.search(words)), failure)


class CommandsCarriedOut(unittest.TestCase):
    """The back pass counts the writes a run carried out from the frame's trace."""

    @staticmethod
    def trace(*documents):
        lines = []
        for direction, body in documents:
            lines += [f"channel {direction} <?xml version=\"1.0\"?>", f"<FDT>{body}</FDT>"]
        return "\n".join(lines)

    def test_counts_answers_that_carry_the_command_out(self):
        request = '<DataExchangeRequest commandNumber="{0}"><fdt:CommunicationData byteArray="{1}"/></DataExchangeRequest>'
        answer = ('<DataExchangeResponse commandNumber="{0}"><fdt:CommunicationData byteArray="{1}"/>'
                  '<Status deviceStatus="0"><CommandResponse value="{2}"/></Status></DataExchangeResponse>')
        cases = [
            # (what the channel carried, the commands counted, the counts)
            ("taken once", [("->", request.format(92, "01")), ("<-", answer.format(92, "01", 0))], {"92": 1}),
            ("a warning carries it out", [("<-", answer.format(92, "01", 14))], {"92": 1}),
            ("busy, then taken", [("<-", answer.format(92, "01", 32)), ("<-", answer.format(92, "01", 0))],
             {"92": 1}),
            ("refused", [("<-", answer.format(92, "01", 16))], {}),
            ("no answer", [("->", request.format(92, "01"))], {}),
            ("not a write of the run", [("<-", answer.format(48, "00", 0))], {}),
            # An extended command is named by the first two bytes of command 31's data (secret bytes
            # after them are masked).
            ("extended", [("<-", answer.format(31, "0300****", 0))], {"768": 1}),
        ]
        for name, documents, counts in cases:
            with self.subTest(name):
                stderr = "dialog (x): shown\n" + self.trace(*documents) + "\nmissing text: y"
                self.assertEqual(dict(refusal_walk.carried_out(stderr, {"92", "768"})), counts)


class ScriptSteps(unittest.TestCase):
    SCRIPT = "\n".join([
        "page",            # page 0
        "click 280 227",   # its Next
        "wait",
        "click 60 98",     # page 1: an entry, then Next
        "type 25",
        "press Next",
        "wait",
        "wait",
        "click 402 333",   # page 2: Next of the larger window
        "settle",
        "click 27 139",    # page 3: a choice, no Next
        "wait",
    ]) + "\n"

    def test_next_steps_number_pages_as_the_cancel_pass_does(self):
        self.assertEqual(refusal_walk.next_steps(self.SCRIPT), [(0, 1), (1, 5), (2, 8)])
        self.assertEqual([number for number, _ in refusal_walk.page_cuts(self.SCRIPT)], [0, 1, 2, 3, 4])

    def test_back_and_next_go_just_before_the_pages_next(self):
        lines = refusal_walk.back_and_next(self.SCRIPT, 5, "run").splitlines()
        self.assertEqual(lines[4:11], ["type 25", "describe run-before.describe", "press Back", "settle 120",
                                       "press Next", "settle 120", "describe run-after.describe"])
        self.assertEqual(lines[11], "press Next")

    def test_learning_script_describes_each_page_before_its_next(self):
        lines = refusal_walk.learning_script(self.SCRIPT, "p").splitlines()
        described = [index for index, line in enumerate(lines) if line.startswith("describe ")]
        self.assertEqual([lines[i] for i in described],
                         ["describe p-next0.describe", "describe p-next1.describe", "describe p-next2.describe"])
        self.assertTrue(all(refusal_walk.is_next(lines[i + 1]) for i in described))
        self.assertEqual([line for line in lines if not line.startswith("describe ")], self.SCRIPT.splitlines())


class Choices(unittest.TestCase):
    def test_a_state_that_sets_what_the_path_sets_is_left_out(self):
        cases = [
            ("open 860 --input x.script", None, refusal_walk.SENSOR_STATES),
            # A thermocouple and a millivolt sensor take 2 wires: their states set the connection too.
            ("open 860 --device sensor_1_connection=2 --input x.script", None, ["ohm", "degF", "K"]),
            ("open 860 --input x.script", ["K", "optimized burst"], ["K"]),
            ("open 860 --input x.script", [], []),
            ("open 9461 --input x.script", None, []),
        ]
        for path, chosen, states in cases:
            with self.subTest(path=path, chosen=chosen):
                self.assertEqual(refusal_walk.states_of(path, chosen), states)

    def test_passes_and_states_of_the_command_line(self):
        cases = [
            ([], ["writes"], None),
            (["--pass", "onward"], ["writes", "onward"], None),
            (["--pass", "plain", "--states", "K"], ["plain"], ["K"]),
            (["--pass=reads,onward", "--states", "none"], ["reads", "onward"], []),
            (["--pass", "all", "--states=K,mV"], refusal_walk.PASSES, ["K", "mV"]),
        ]
        for arguments, passes, states in cases:
            with self.subTest(arguments=arguments):
                self.assertEqual(refusal_walk.chosen_passes(["walk", "x"] + arguments), (passes, states, ["walk", "x"]))
        for wrong in (["--pass", "sideways"], ["--states", "purple"]):
            with self.subTest(wrong=wrong), self.assertRaises(SystemExit):
                refusal_walk.chosen_passes(wrong)

    def test_the_button_that_leads_on(self):
        cases = [
            ("1 Button: Next, button, enabled\n2 Button: Cancel, button, enabled", "Next"),
            ("1 Button: Next, button, disabled\n2 Button: Cancel, button, enabled", None),
            ("1 Button: Finish, button, enabled\n2 Button: Cancel, button, disabled", "Finish"),
            ("5 Button: Yes - Continue, radio button, checked\n1 Button: OK, button, enabled", "OK"),
            ("8082 DTMControlsWrenR1.DtmStaticLabel: Next", None),
            # A hub: its Next starts the configuration chosen, not the run's own.
            ("4182 Button: Configure Message 1, radio button, checked\n"
             "2129 Button: Exit, radio button, not checked\n1 Button: Next, button, enabled", None),
        ]
        for describe, button in cases:
            with self.subTest(describe=describe):
                self.assertEqual(refusal_walk.onward_button(describe), button)


if __name__ == "__main__":
    unittest.main()
