#!/usr/bin/env python3
"""End-to-end tests of the control channel: the built program driven by tools/wingctl.py.

Usage: wingctl_e2e.py PATH/TO/wingfire [unittest options]
"""

import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))

import wingctl  # noqa: E402

EXE = None
CLOCK = "1700000000"
# The battle's wingman button (CGameManager::kWingmanButtonTag).
WINGMAN_BUTTON_TAG = 88


class ProgramTest(unittest.TestCase):
    """Each test gets its own writable directory, so no save or store leaks between them."""

    def setUp(self):
        self._data = tempfile.TemporaryDirectory(prefix="wingctl-e2e-")
        self.data_dir = self._data.name
        self.env = dict(os.environ, SDL_AUDIODRIVER="dummy")
        self._games = []

    def tearDown(self):
        for game in self._games:
            game.kill()
        self._data.cleanup()

    def start(self, *flags, data_dir=None):
        game = wingctl.Wingfire.start(EXE, "--data-dir", data_dir or self.data_dir, *flags,
                                      stderr=subprocess.DEVNULL, env=self.env)
        self._games.append(game)
        return game


class ProtocolTest(ProgramTest):
    def test_a_terminal_session_against_the_headless_demo(self):
        game = self.start("--headless", "--demo", "--clock", CLOCK)
        self.assertEqual(game.send_raw("step 120"), b'{"ok":true,"frame":120}')
        dump = game.dump()
        self.assertEqual(dump["frame"], 120)
        self.assertAlmostEqual(dump["time"], float(CLOCK) + 2.0, places=3)
        self.assertEqual(dump["window"]["w"], 640)
        self.assertEqual(dump["scene"]["class"], "Scene")
        self.assertEqual(dump["scene"]["children"][0]["class"], "DemoLayer")
        self.assertIsInstance(dump["store"], dict)
        self.assertEqual(dump["music"]["state"], "stopped")
        self.assertIsNone(dump["save"])
        # Bad input of every kind gets an error answer and the program carries on.
        for line in [b"fly", b"step -1", b"step 100000000000", b"tap 1e9 0", b"tap nan 0",
                     b"\x00\xff\xfe binary", b"x" * 10000, b"", b"find"]:
            answer = game.send(line)
            self.assertFalse(answer["ok"], line[:20])
            self.assertTrue(answer["error"])
        self.assertEqual(game.step(0), 120)
        self.assertFalse(game.send("screenshot /tmp/never.png")["ok"])
        self.assertEqual(game.quit(), 0)

    def test_the_end_of_input_ends_the_program_cleanly(self):
        result = subprocess.run([EXE, "--control", "--headless", "--demo", "--data-dir", self.data_dir],
                                input=b"step 3\nstep 2", stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, env=self.env, timeout=60)
        self.assertEqual(result.returncode, 0)
        # A last line without a line break is a command; the end of the input gets no answer.
        self.assertEqual(result.stdout, b'{"ok":true,"frame":3}\n{"ok":true,"frame":5}\n')

    def test_two_identical_sessions_answer_byte_for_byte_alike(self):
        script = ["step 60", "dump", "tap 200 300", "step 1", "dump", "find Sprite",
                  "down 10 10", "step 2", "move 600 900", "step 30", "dump"]
        runs = []
        for run in range(2):
            data_dir = os.path.join(self.data_dir, "run%d" % run)
            os.makedirs(data_dir)
            game = self.start("--headless", "--demo", "--clock", CLOCK, "--seed", "7",
                              data_dir=data_dir)
            runs.append([game.send_raw(line) for line in script])
            self.assertEqual(game.quit(), 0)
        self.assertEqual(runs[0], runs[1])
        self.assertNotEqual(runs[0][1], runs[0][4])

    def test_a_touch_reaches_the_scene(self):
        # The demo shows a ring under a finger that is down.
        game = self.start("--headless", "--demo")
        game.step(1)
        ring = lambda: [n for n in game.find("Sprite") if n["z"] == 1][0]
        self.assertFalse(ring()["visible"])
        game.down(200, 300)
        game.step(1)
        self.assertTrue(ring()["visible"])
        self.assertEqual(ring()["pos"], [200, 300])
        game.move(250, 350)
        game.step(1)
        self.assertEqual(ring()["pos"], [250, 350])
        game.up(250, 350)
        game.step(1)
        self.assertFalse(ring()["visible"])


class GameTest(ProgramTest):
    def test_a_menu_press_changes_the_game(self):
        """Steps the real game until it shows something pressable, presses it, and compares with
        the same session left alone: the sessions are deterministic, so only the press can make
        the difference. Not every item need do something yet, so each is tried in turn."""
        flags = ("--headless", "--clock", CLOCK, "--seed", "1")

        def session(name, press_index):
            data_dir = os.path.join(self.data_dir, name)
            os.makedirs(data_dir)
            game = self.start(*flags, data_dir=data_dir)
            targets = []
            for _ in range(60):
                targets = game.find_tappables()
                if targets:
                    break
                game.step(10)
            target = None
            if press_index is not None and press_index < len(targets):
                target = targets[press_index]
                x, y = wingctl.centre(target)
                game.tap(x, y)
            else:
                game.step(1)
            game.step(90)
            dump = game.dump()
            self.assertEqual(game.quit(), 0)
            for key in ("time", "elapsed"):
                dump.pop(key)
            return len(targets), target, json.dumps(dump, sort_keys=True)

        count, _, idle = session("idle", None)
        if count == 0:
            self.skipTest("the game shows nothing pressable yet")
        tried = []
        for index in range(count):
            _, target, pressed = session("press%d" % index, index)
            if pressed != idle:
                return
            tried.append("%s %s" % (target["class"], target["box"]))
        self.fail("no press changed the game: " + "; ".join(tried))

    def test_sprites_made_from_picture_files_name_them(self):
        """The level map's buttons show their pictures through frames made from image files;
        the dump names those files."""
        game = self.start("--headless", "--clock", CLOCK, "--seed", "1")

        def items_showing(picture):
            found = []

            def walk(node, parent):
                if node.get("frame") == picture and parent and parent["class"] == "MenuItemImage":
                    found.append(parent)
                for child in node.get("children", []):
                    walk(child, node)

            walk(game.dump()["scene"], None)
            return found

        for screen, button in (("StartMenu", "start_1.png"), ("PlaneLayer", "start_1.png")):
            self.assertIsNotNone(game.wait_for(screen), screen)
            game.step(40)
            x, y = wingctl.centre(items_showing(button)[0])
            game.tap(x, y)
            game.step(1)
        self.assertIsNotNone(game.wait_for("GameMapLayer"))
        game.step(40)
        buttons = game.find("Button")
        self.assertTrue(buttons)
        frames = []

        def collect(node):
            if node["class"] == "Button":
                # The normal and the pressed look; the map's buttons have no disabled one.
                looks = [child["frame"] for child in node.get("children", [])
                         if child["class"] == "Sprite"]
                frames.extend(looks[:2])
            for child in node.get("children", []):
                collect(child)

        collect(game.dump()["scene"])
        self.assertTrue(frames)
        for frame in frames:
            self.assertTrue(frame.endswith(".png"), frames)
        self.assertEqual(game.quit(), 0)


class OffscreenTest(ProgramTest):
    def test_a_screenshot_of_the_drawn_frame(self):
        game = self.start("--offscreen", "--demo", "--frame", "360x640")
        shot = os.path.join(self.data_dir, "shot.png")
        try:
            game.step(2)
        except wingctl.WingfireError:
            self.skipTest("no offscreen video on this machine")
        self.assertEqual(game.command("screenshot " + shot)["file"], shot)
        with open(shot, "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
        self.assertEqual(game.quit(), 0)



class WingmanCallTest(ProgramTest):
    def test_the_wingman_call_leaves_the_answers_alone(self):
        # Its debug line goes to the log (standard error); standard output carries answers only.
        log_path = os.path.join(self.data_dir, "stderr.log")
        with open(log_path, "w") as log:
            game = wingctl.Wingfire.start(EXE, "--data-dir", self.data_dir, "--headless",
                                          "--clock", CLOCK, "--seed", "1", stderr=log,
                                          env=self.env)
            self._games.append(game)
            game.step(120)
            # The start menu's start button, the hangar's, then level 0 on the map.
            for x, y in [(320, 672.9), (320, 52), (100, 200)]:
                game.tap(x, y)
                game.step(120)
            self.assertEqual(game.dump()["scene"]["children"][0]["class"], "CGameManager")
            buttons = [node for node in game.send("find-tag %d" % WINGMAN_BUTTON_TAG)["nodes"]
                       if node["class"] == "MenuItemImage"]
            self.assertEqual(len(buttons), 1)
            for _ in range(2):
                x, y = wingctl.centre(buttons[0])
                game.tap(x, y)
                game.step(2)
            self.assertEqual(game.dump()["store"].get("smallplane"), 2)
            self.assertEqual(game.quit(), 0)
        self.assertEqual(game.other_lines, [])
        with open(log_path) as log:
            self.assertEqual([line for line in log.read().splitlines() if line.startswith("cout==")],
                             ["cout==3", "cout==2"])


class ClientTest(unittest.TestCase):
    """The client against a stand-in program that prints lines of its own between answers."""

    FAKE = r"""
import sys
for line in sys.stdin:
    print("cout==3")
    print("")
    if line.strip() == "quit":
        print('{"ok":true}', flush=True)
        break
    print('{"ok":true,"frame":7,"nodes":[{"class":"Button","tag":4,"visible":true,"box":[10,20,100,40]}]}', flush=True)
"""

    def test_lines_that_are_not_answers_are_skipped(self):
        process = subprocess.Popen([sys.executable, "-c", self.FAKE], stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE)
        game = wingctl.Wingfire(process, timeout=20)
        node = game.find_node("Button")
        self.assertEqual(wingctl.centre(node), (60.0, 40.0))
        self.assertEqual(game.step(1), 7)
        self.assertEqual(game.quit(), 0)
        self.assertEqual(game.other_lines, ["cout==3", ""] * 3)

    def test_a_program_that_ends_raises(self):
        process = subprocess.Popen([sys.executable, "-c", "pass"], stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE)
        game = wingctl.Wingfire(process, timeout=20)
        with self.assertRaises(wingctl.WingfireError):
            game.step(1)
        game.kill()


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    EXE = sys.argv.pop(1)
    unittest.main()
