#!/usr/bin/env python3
"""Drives one engine program over pipes, as an xboard-protocol interface would, and checks that it
answers: a game move, a search stopped by input waiting on the pipe, an empty line taken for no
command, quit and end of input in the middle of a search, and the line ends of its output.

usage: engine-dialogue.py [--windows] [--runner CMD] [--with FILE]... PROGRAM
       engine-dialogue.py --lf-filter

Every start of the program is from a fresh folder of its own, which is also its working folder:
a link to PROGRAM and a copy of each --with FILE (a parameter file, say), nothing else; so books,
score files or parameter files kept beside PROGRAM or in the current folder change no result.
--runner runs the program through another command (wine, qemu-arm). --windows expects the Windows
build: CR LF line ends, and input arriving on the pipe stops the engine's own search in xboard
mode too (elsewhere only an analysis or ponder search watches the pipe). Prints one line per check
and exits 1 when any fails. --lf-filter copies standard input to standard output as it comes,
CR LF turned into LF (for tests written for LF that drive the Windows program).
"""
import os
import queue
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import threading
import time

THINKING = re.compile(rb"^\s*\d+\s+-?\d+\s+\d+\s+\d+\s")
MOVE = re.compile(rb"^move \S+")


STARTED = []  # every engine of the running check, killed when it ends


class Program:
    """What to start: the program, the command that runs it, the files to put beside it."""

    def __init__(self, path, runner, files):
        self.path = os.path.abspath(path)
        self.runner = runner
        self.files = [os.path.abspath(f) for f in files]


class Engine:
    def __init__(self, program):
        STARTED.append(self)
        self.folder = tempfile.mkdtemp(prefix="corvane-dialogue-")
        link = os.path.join(self.folder, os.path.basename(program.path))
        os.symlink(program.path, link)
        for f in program.files:
            shutil.copy(f, self.folder)
        self.proc = subprocess.Popen(program.runner + [link], cwd=self.folder,
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, bufsize=0)
        self.raw = b""  # everything the engine wrote, untouched
        self.seen = 0   # how far the line-wise reads have got in raw
        self.chunks = queue.Queue()
        self.errors = b""  # what the engine (or its runner) wrote on standard error
        threading.Thread(target=self._pump, daemon=True).start()
        threading.Thread(target=self._pump_errors, daemon=True).start()

    def _pump(self):
        while True:
            data = os.read(self.proc.stdout.fileno(), 65536)
            self.chunks.put(data)
            if not data:
                return

    def _pump_errors(self):
        while True:
            data = os.read(self.proc.stderr.fileno(), 65536)
            if not data:
                return
            self.errors = (self.errors + data)[-4096:]

    def account(self):
        """How the engine stands, for a failed check: its exit status, and the end of what it
        wrote on standard error (a runner such as wine says there why a program did not start)."""
        status = self.proc.poll()
        text = "still running" if status is None else "ended with status %d" % status
        said = self.errors.decode(errors="replace").strip().splitlines()[-3:]
        return text + ("; standard error: " + " | ".join(said) if said else "")

    def send(self, line):
        try:
            self.proc.stdin.write(line.encode() + b"\n")
        except (BrokenPipeError, OSError):
            pass

    def close_input(self):
        try:
            self.proc.stdin.close()
        except OSError:
            pass

    def line_until(self, pattern, seconds):
        """Waits for an output line matching pattern (CR LF or LF ended); returns it or None."""
        deadline = time.monotonic() + seconds
        while True:
            while b"\n" in self.raw[self.seen:]:
                end = self.raw.index(b"\n", self.seen)
                line = self.raw[self.seen:end].rstrip(b"\r")
                self.seen = end + 1
                if pattern.search(line):
                    return line
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            try:
                data = self.chunks.get(timeout=left)
            except queue.Empty:
                return None
            if not data:
                return None
            self.raw += data

    def drain(self, seconds):
        """Collects the output up to its end (or for at most seconds)."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            try:
                data = self.chunks.get(timeout=deadline - time.monotonic())
            except queue.Empty:
                return
            if not data:
                return
            self.raw += data

    def exit_code(self, seconds):
        try:
            return self.proc.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            return None

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


RESTARTS = []  # accounts of the starts of the running check that were made again


def start_xboard(program):
    """Starts the engine and waits for its features. A start that ends without one byte of output
    is made once more: under wine it is the runner that did not get the program going (seen now
    and then on a busy machine, with nothing said); the check's line tells of it."""
    for attempt in (1, 2):
        e = Engine(program)
        e.send("xboard")
        e.send("protover 2")
        if e.line_until(re.compile(rb"feature done=1"), 60) is not None:
            return e
        if attempt == 1 and not e.raw and e.exit_code(5) is not None:
            RESTARTS.append(e.account())
            continue
        raise AssertionError("no \"feature done=1\" after protover 2")


def thinking_search(e, command="usermove e2e4", seconds=60):
    """Starts the engine's own search on a long target (one move in ten minutes, at most 60 s;
    no pondering afterwards) and waits for its first thinking line."""
    for line in ("new", "easy", "level 1 10 0", "time 60000", "otim 60000", "st 60", "post",
                 command):
        e.send(line)
    if e.line_until(THINKING, seconds) is None:
        raise AssertionError("no thinking line after " + command)


def check_line_ends(program, windows):
    e = start_xboard(program)
    e.send("quit")
    e.drain(30)
    if windows:
        bare = re.search(rb"(?<!\r)\n", e.raw)
        assert bare is None and b"\r\r" not in e.raw, "line ends other than CR LF"
    else:
        assert b"\r" not in e.raw, "a CR in the output"


def check_game_move(program, windows):
    e = start_xboard(program)
    for line in ("new", "sd 4", "post", "usermove e2e4"):
        e.send(line)
    assert e.line_until(MOVE, 120) is not None, "no move after usermove e2e4"
    e.send("quit")
    assert e.exit_code(30) == 0, "quit did not end the program with 0"


def check_analysis_stops_on_input(program, windows):
    e = start_xboard(program)
    e.send("post")
    e.send("analyze")
    assert e.line_until(THINKING, 60) is not None, "no thinking line in analysis"
    e.send("exit")
    e.send("quit")
    assert e.exit_code(30) == 0, "exit and quit did not stop the analysis and end the program"


def check_end_of_input_in_analysis(program, windows):
    e = start_xboard(program)
    e.send("post")
    e.send("analyze")
    assert e.line_until(THINKING, 60) is not None, "no thinking line in analysis"
    e.close_input()
    assert e.exit_code(30) == 0, "end of input did not stop the analysis and end the program"


def check_move_now(program, windows):
    e = start_xboard(program)
    thinking_search(e)
    e.send("?")  # the search would run for 60 s
    assert e.line_until(MOVE, 30) is not None, "\"?\" did not stop the search"
    e.send("quit")
    assert e.exit_code(30) == 0, "quit did not end the program with 0"


def check_bare_line_end(program, windows):
    # A line end alone is no command: the move must come when the search's two seconds are up,
    # without the engine waiting for a word.
    e = start_xboard(program)
    for line in ("new", "easy", "level 1 10 0", "time 60000", "otim 60000", "st 2", "post",
                 "usermove e2e4"):
        e.send(line)
    assert e.line_until(THINKING, 60) is not None, "no thinking line after usermove e2e4"
    e.send("")
    assert e.line_until(MOVE, 60) is not None, "no move after an empty line"


def check_quit_in_search(program, windows):
    e = start_xboard(program)
    thinking_search(e)
    e.send("quit")
    assert e.exit_code(30) == 0, "quit during a search did not end the program with 0"


def check_end_of_input_in_search(program, windows):
    e = start_xboard(program)
    thinking_search(e)
    e.close_input()
    assert e.exit_code(30) == 0, "end of input during a search did not end the program with 0"


CHECKS = [
    ("line ends", check_line_ends, False),
    ("game move", check_game_move, False),
    ("analysis stopped by input", check_analysis_stops_on_input, False),
    ("end of input in analysis", check_end_of_input_in_analysis, False),
    ("an empty line is no command", check_bare_line_end, False),
    # The engine's own search in xboard mode is stopped by input on the pipe only on Windows.
    ("? stops the search", check_move_now, True),
    ("quit during a search", check_quit_in_search, True),
    ("end of input during a search", check_end_of_input_in_search, True),
]


def lf_filter():
    held = b""  # a CR at the end of a chunk waits for the next one
    while True:
        data = os.read(0, 65536)
        if not data:
            if held:
                os.write(1, held)
            return 0
        data = held + data
        held = b""
        if data.endswith(b"\r"):
            data, held = data[:-1], b"\r"
        os.write(1, data.replace(b"\r\n", b"\n"))


def main():
    args = sys.argv[1:]
    if args == ["--lf-filter"]:
        return lf_filter()
    windows = False
    runner = []
    files = []
    while args and args[0].startswith("--"):
        if args[0] == "--windows":
            windows = True
            args = args[1:]
        elif args[0] == "--runner" and len(args) > 1:
            runner = shlex.split(args[1])
            args = args[2:]
        elif args[0] == "--with" and len(args) > 1:
            files.append(args[1])
            args = args[2:]
        else:
            break
    if len(args) != 1:
        print("usage: engine-dialogue.py [--windows] [--runner CMD] [--with FILE]... PROGRAM",
              file=sys.stderr)
        return 2
    missing = [f for f in files + args if not os.path.isfile(f)]
    if missing:
        print("engine-dialogue.py: no such file: " + ", ".join(missing), file=sys.stderr)
        return 2
    program = Program(args[0], runner, files)
    failed = 0
    for name, check, windows_only in CHECKS:
        if windows_only and not windows:
            continue
        began = time.monotonic()
        try:
            check(program, windows)
            verdict = "ok"
        except AssertionError as err:
            verdict = "FAILED: " + str(err)
            if STARTED:
                verdict += " [engine " + STARTED[-1].account() + "]"
            failed += 1
        finally:
            # Also when another error ends the run: no program keeps running, no folder stays.
            for e in STARTED:
                e.kill()
            STARTED.clear()
        for account in RESTARTS:
            verdict += " (started again: the first start printed nothing and " + account + ")"
        RESTARTS.clear()
        print("  %-32s %s (%.1f s)" % (name, verdict, time.monotonic() - began), flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
