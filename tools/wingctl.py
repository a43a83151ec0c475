#!/usr/bin/env python3
"""Drive a running Wingfire from outside through its control channel.

The program started with ``--control`` reads one command per line on standard input and answers
each with one line of JSON on standard output. This module starts it, sends commands, parses the
answers (skipping any other line the game prints) and offers the few helpers a script needs:
find a node by class or tag and tap the centre of its box, or step until one shows.

As a library::

    from wingctl import Wingfire
    with Wingfire.start("build/shell/desktop/wingfire", "--headless", "--clock", "1700000000") as game:
        game.step(120)
        game.tap_node("MenuItemImage")
        print(game.dump()["scene"]["class"])

From a shell (answers are printed one per line; without -c commands are read from stdin)::

    python3 tools/wingctl.py -c "step 120" -c "tap-node MenuItemImage" -c dump -- --headless

Besides the program's own commands the command line takes ``tap-node CLASS [TAG]`` and
``wait-for CLASS [TAG] [FRAMES]``, which this client carries out with find, tap and step.

Standard library only.
"""

import argparse
import json
import os
import queue
import subprocess
import sys
import threading

REPO_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_EXE = os.path.join(REPO_ROOT, "build", "shell", "desktop", "wingfire")

# Classes a finger can press; find_tappable looks for these.
TAPPABLE_CLASSES = ("MenuItemImage", "MenuItemSprite", "MenuItemToggle", "MenuItem", "Button")


class WingfireError(Exception):
    """The program ended, did not answer in time, or answered with an error."""


class Wingfire:
    """One running program with its control channel on stdin and stdout."""

    def __init__(self, process, timeout=60.0):
        self.process = process
        self.timeout = timeout
        # Lines the game printed that are not answers, in order.
        self.other_lines = []
        self._lines = queue.Queue()
        self._reader = threading.Thread(target=self._read_lines, daemon=True)
        self._reader.start()

    @classmethod
    def start(cls, exe=None, *flags, stderr=None, env=None, timeout=60.0):
        """Starts ``exe --control FLAGS...``; stderr goes where given (inherited by default)."""
        exe = exe or os.environ.get("WINGFIRE_EXE") or DEFAULT_EXE
        process = subprocess.Popen(
            [exe, "--control", *flags],
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            stderr=stderr,
            env=env,
        )
        return cls(process, timeout=timeout)

    def _read_lines(self):
        for raw in self.process.stdout:
            self._lines.put(raw)
        self._lines.put(None)

    def send_raw(self, line):
        """Sends one line (str or bytes) and returns the answer line as it came, as bytes."""
        data = line if isinstance(line, bytes) else line.encode("utf-8")
        try:
            self.process.stdin.write(data + b"\n")
            self.process.stdin.flush()
        except (BrokenPipeError, ValueError) as error:
            raise WingfireError("the program has ended (exit %s)" % self.process.poll()) from error
        while True:
            try:
                raw = self._lines.get(timeout=self.timeout)
            except queue.Empty:
                raise WingfireError("no answer within %.0f s to %r" % (self.timeout, line)) from None
            if raw is None:
                self.process.wait()
                raise WingfireError("the program ended (exit %s) before answering %r"
                                    % (self.process.returncode, line))
            if raw.startswith(b"{"):
                return raw.rstrip(b"\r\n")
            self.other_lines.append(raw.decode("utf-8", "replace").rstrip("\r\n"))

    def send(self, line):
        """Sends one command and returns its answer as a dict, error answers included."""
        return json.loads(self.send_raw(line).decode("utf-8"))

    def command(self, line):
        """Sends one command and returns its answer; an error answer raises WingfireError."""
        answer = self.send(line)
        if not answer.get("ok"):
            raise WingfireError("%s: %s" % (line, answer.get("error")))
        return answer

    def step(self, frames=1):
        """Runs frames; returns the frame count since start."""
        return self.command("step %d" % frames)["frame"]

    def down(self, x, y):
        return self.command("down %r %r" % (float(x), float(y)))

    def move(self, x, y):
        return self.command("move %r %r" % (float(x), float(y)))

    def up(self, x, y):
        return self.command("up %r %r" % (float(x), float(y)))

    def tap(self, x, y):
        """Presses, runs a frame and queues the release (it goes out with the next frame)."""
        return self.command("tap %r %r" % (float(x), float(y)))

    def dump(self):
        return self.command("dump")

    def find(self, class_name):
        """The nodes of that class, in drawing order (without children)."""
        return self.command("find %s" % class_name)["nodes"]

    def find_tag(self, tag):
        """The nodes with that tag, in drawing order (without children)."""
        return self.command("find-tag %d" % tag)["nodes"]

    def screenshot(self, path):
        return self.command("screenshot %s" % path)

    def quit(self):
        """Asks the program to flush and end; returns its exit status."""
        self.command("quit")
        return self.wait()

    def wait(self):
        """Closes the program's input and waits for it to end; returns its exit status."""
        if self.process.stdin and not self.process.stdin.closed:
            try:
                self.process.stdin.close()
            except BrokenPipeError:
                pass
        try:
            return self.process.wait(timeout=self.timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise WingfireError("the program did not end within %.0f s" % self.timeout) from None
        finally:
            self._release_pipes()

    def kill(self):
        """Ends the program at once, without a flush."""
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self._release_pipes()

    def _release_pipes(self):
        if self.process.stdin and not self.process.stdin.closed:
            try:
                self.process.stdin.close()
            except BrokenPipeError:
                pass
        # The reader stops at the end of the output, which an ended program has given.
        if self.process.poll() is not None:
            self._reader.join(timeout=self.timeout)
            if not self._reader.is_alive() and self.process.stdout:
                self.process.stdout.close()

    def close(self):
        if self.process.poll() is None:
            self.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # --- helpers built on the commands -------------------------------------------------

    def find_node(self, class_name=None, tag=None, visible=True):
        """The first node in drawing order of the class and/or tag, shown if `visible`, or None."""
        if class_name is None and tag is None:
            raise ValueError("give a class name, a tag or both")
        nodes = self.find(class_name) if class_name is not None else self.find_tag(tag)
        for node in nodes:
            if tag is not None and node["tag"] != tag:
                continue
            if visible and not node["visible"]:
                continue
            return node
        return None

    def wait_for(self, class_name=None, tag=None, max_frames=600, chunk=10):
        """Steps `chunk` frames at a time until the node shows; returns it, or None."""
        waited = 0
        while True:
            node = self.find_node(class_name, tag)
            if node is not None or waited >= max_frames:
                return node
            self.step(chunk)
            waited += chunk

    def tap_node(self, class_name=None, tag=None):
        """Taps the centre of the first shown node of the class and/or tag and runs the frame
        that delivers the release; returns the node tapped. Raises when there is none."""
        node = self.find_node(class_name, tag)
        if node is None:
            raise WingfireError("no shown node of class %s tag %s" % (class_name, tag))
        x, y = centre(node)
        self.tap(x, y)
        self.step(1)
        return node

    def find_tappable(self, classes=TAPPABLE_CLASSES):
        """The front-most node a finger can press (of `classes`, enabled, shown with all its
        ancestors), from a fresh dump; None when the screen has none."""
        found = self.find_tappables(classes)
        return found[0] if found else None

    def find_tappables(self, classes=TAPPABLE_CLASSES):
        """Every node a finger can press (of `classes`, enabled, shown with all its ancestors),
        front-most first, from a fresh dump. None while scenes cross-fade: touches are off then."""
        found = []

        def walk(node, shown):
            shown = shown and node["visible"]
            if shown and node["class"] in classes and node.get("enabled", True):
                found.append(node)
            for child in node.get("children", []):
                walk(child, shown)

        scene = self.dump()["scene"]
        if scene and scene["class"] != "TransitionCrossFade":
            walk(scene, True)
        # The walk meets nodes about in drawing order (children below z 0 aside), so the last
        # one drawn, on top, comes last.
        found.reverse()
        return found


def centre(node):
    """The centre of a node's box, in design units."""
    x, y, w, h = node["box"]
    return x + w / 2.0, y + h / 2.0


def _run_client_command(game, line):
    """Carries out one command line; the client's own commands are done here."""
    words = line.split()
    if words and words[0] == "tap-node" and len(words) in (2, 3):
        tag = int(words[2]) if len(words) == 3 else None
        node = game.tap_node(words[1], tag)
        return json.dumps({"ok": True, "frame": game.step(0), "tapped": node}, ensure_ascii=False,
                          separators=(",", ":"))
    if words and words[0] == "wait-for" and 2 <= len(words) <= 4:
        tag = int(words[2]) if len(words) >= 3 else None
        frames = int(words[3]) if len(words) == 4 else 600
        node = game.wait_for(words[1], tag, max_frames=frames)
        return json.dumps({"ok": node is not None, "frame": game.step(0), "node": node}, separators=(",", ":"),
                          ensure_ascii=False)
    return game.send_raw(line).decode("utf-8")


def main(argv=None):
    parser = argparse.ArgumentParser(
        description="Send commands to wingfire --control and print the answers.",
        epilog="Flags after -- go to the program, e.g. -- --headless --clock 1700000000 --seed 1")
    parser.add_argument("--exe", help="the program (default: $WINGFIRE_EXE or build/shell/desktop/wingfire)")
    parser.add_argument("-c", "--command", action="append", default=[],
                        help="a command to send (repeatable); without any, commands are read from stdin")
    parser.add_argument("flags", nargs="*", help="flags for the program")
    args = parser.parse_args(argv)

    game = Wingfire.start(args.exe, *args.flags)
    commands = args.command if args.command else (line.rstrip("\n") for line in sys.stdin)
    status = 0
    try:
        for line in commands:
            if not line.strip():
                continue
            try:
                print(_run_client_command(game, line), flush=True)
            except (WingfireError, ValueError) as error:
                print(json.dumps({"ok": False, "error": str(error)}), flush=True)
                status = 1
                if game.process.poll() is not None:
                    break
            if line.strip() == "quit":
                break
    finally:
        code = game.wait()
    for other in game.other_lines:
        print(other, file=sys.stderr)
    return status or code


if __name__ == "__main__":
    sys.exit(main())
