#!/usr/bin/env python3
"""Random command sequences against corvane or corvane-learn, over the xboard protocol or at the
console, with every move checked by an independent oracle.

Each sequence mixes moves (legal and not, coordinate and SAN, with and without usermove) with
the commands that change the game or the modes: new, setboard, edit, force, go, playother,
white, black, undo, remove, analyze, exit, hint, easy, hard, post, result, the clocks and limits,
"?" and ".", and at the console list, clist, takeback, testsuite and build too. A ping (xboard)
or an unknown word (console) follows every command, and everything the engine prints up to its
answer is checked against the game as the script tracks it from the moves both sides made:

- every move the engine plays is one legal move of the position, played only when the engine is
  to move (not in force mode, analysis or an ended game, nor after a refused set-up);
- every hint, and the first move of every thinking line, is a move of the position searched;
- every move sent is taken or refused as the game state says ("Illegal move", "Illegal move
  (game over)", "Illegal move (illegal position)"), and mates, stalemates and the draws the
  engine claims are announced when they happen and only then;
- list shows exactly the legal moves, clist only legal captures and promotions, the test suite
  only legal moves;
- no hang, no end of the program, no sanitizer report or position CHECK on standard error.

Stockfish (/usr/games/stockfish, Debian's package) is the oracle of legal moves: "go perft 1"
lists them and "d" gives the position after a move. A small board of the script's own keeps
positions with the side not to move in check away from it and reads SAN.

usage: protocol-fuzz.py BINARY [--console] [--seconds N] [--seed S] [--log FILE]

The exit status is 1 when a fault was found; the log holds the last commands and lines of each
fault, and FILE.faultN the whole exchange of the program's run that met it.
"""
import argparse
import os
import queue
import random
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import traceback

# Every engine runs in a folder of its own under this one, which goes at the end of the run.
SCRATCH = None

FILES = "abcdefgh"


def sq_name(s):
    return FILES[s % 8] + str(s // 8 + 1)


def sq_index(name):
    return FILES.index(name[0]) + 8 * (int(name[1]) - 1)


def parse_board(placement):
    """{square: piece letter} of a FEN placement, or None when it is malformed."""
    board = {}
    ranks = placement.split("/")
    if len(ranks) != 8:
        return None
    for r, text in enumerate(ranks):
        f = 0
        for c in text:
            if c.isdigit():
                f += int(c)
            elif c in "pnbrqkPNBRQK":
                if f > 7:
                    return None
                board[(7 - r) * 8 + f] = c
                f += 1
            else:
                return None
        if f != 8:
            return None
    return board


def board_text(board):
    rows = []
    for r in range(7, -1, -1):
        row, empty = "", 0
        for f in range(8):
            p = board.get(r * 8 + f)
            if p:
                if empty:
                    row += str(empty)
                    empty = 0
                row += p
            else:
                empty += 1
        if empty:
            row += str(empty)
        rows.append(row)
    return "/".join(rows)


def attacked(board, s, by_white):
    """True when square s is attacked by a piece of the side by_white."""
    f, r = s % 8, s // 8
    own = (lambda p: p.isupper()) if by_white else (lambda p: p.islower())

    def at(ff, rr):
        if 0 <= ff < 8 and 0 <= rr < 8:
            return board.get(rr * 8 + ff)
        return None

    pr = r - 1 if by_white else r + 1
    for df in (-1, 1):
        p = at(f + df, pr)
        if p and own(p) and p.lower() == "p":
            return True
    for df, dr in ((1, 2), (2, 1), (-1, 2), (-2, 1), (1, -2), (2, -1), (-1, -2), (-2, -1)):
        p = at(f + df, r + dr)
        if p and own(p) and p.lower() == "n":
            return True
    for df in (-1, 0, 1):
        for dr in (-1, 0, 1):
            if df or dr:
                p = at(f + df, r + dr)
                if p and own(p) and p.lower() == "k":
                    return True
    for dirs, kinds in ((((1, 0), (-1, 0), (0, 1), (0, -1)), "rq"),
                        (((1, 1), (1, -1), (-1, 1), (-1, -1)), "bq")):
        for df, dr in dirs:
            ff, rr = f + df, r + dr
            while 0 <= ff < 8 and 0 <= rr < 8:
                p = board.get(rr * 8 + ff)
                if p:
                    if own(p) and p.lower() in kinds:
                        return True
                    break
                ff += df
                rr += dr
    return False


def king_square(board, white):
    k = "K" if white else "k"
    for s, p in board.items():
        if p == k:
            return s
    return None


def fen_is_sound(fen):
    """True when the FEN is a position Stockfish can take: one king each, no pawn on the first
    or last rank, the side not to move not in check, castling rights with king and rook at home,
    an en-passant square that fits a double step."""
    parts = fen.split()
    if len(parts) < 4:
        return False
    board = parse_board(parts[0])
    if board is None or parts[1] not in ("w", "b"):
        return False
    if list(board.values()).count("K") != 1 or list(board.values()).count("k") != 1:
        return False
    for s, p in board.items():
        if p in "pP" and s // 8 in (0, 7):
            return False
    pieces = list(board.values())
    if pieces.count("P") > 8 or pieces.count("p") > 8:
        return False
    white = parts[1] == "w"
    if attacked(board, king_square(board, not white), white):
        return False
    cast = parts[2]
    if cast != "-":
        need = {"K": (4, "K", 7, "R"), "Q": (4, "K", 0, "R"),
                "k": (60, "k", 63, "r"), "q": (60, "k", 56, "r")}
        for c in cast:
            if c not in need:
                return False
            ks, kp, rs, rp = need[c]
            if board.get(ks) != kp or board.get(rs) != rp:
                return False
    ep = parts[3]
    if ep != "-":
        if not re.fullmatch(r"[a-h][36]", ep):
            return False
        s = sq_index(ep)
        if white:
            if ep[1] != "6" or board.get(s - 8) != "p" or s in board or (s + 8) in board:
                return False
        else:
            if ep[1] != "3" or board.get(s + 8) != "P" or s in board or (s - 8) in board:
                return False
    return True


def side_switched(fen, white):
    """The FEN with white (True) or black to move and no en-passant square."""
    parts = fen.split()
    parts[1] = "w" if white else "b"
    parts[3] = "-"
    return " ".join(parts)


def key_of(fen):
    return " ".join(fen.split()[:4])


SAN_RE = re.compile(r"^([NBRQK])?([a-h])?([1-8])?(x)?([a-h][1-8])(?:=?([NBRQnbrq]))?$")


def san_to_uci(fen, san, legal):
    """The moves of legal (UCI texts of fen's legal moves) that san can name: a list, empty when it
    names none. A SAN with a from-square hint narrows by it; check marks are ignored."""
    board = parse_board(fen.split()[0])
    white = fen.split()[1] == "w"
    text = san.rstrip("+#!?")
    if text in ("O-O", "0-0", "O-O-O", "0-0-0"):
        long = text.count("-") == 2
        out = []
        for u in legal:
            fs, ts = sq_index(u[:2]), sq_index(u[2:4])
            if board.get(fs) == ("K" if white else "k") and abs(fs % 8 - ts % 8) == 2:
                if (ts % 8 == 2) == long:
                    out.append(u)
        return out
    m = SAN_RE.match(text)
    if not m:
        return []
    piece, ffile, frank, capture, to, promo = m.groups()
    piece = piece or "P"
    out = []
    for u in legal:
        if u[2:4] != to:
            continue
        fs = sq_index(u[:2])
        p = board.get(fs)
        if p is None or p.upper() != piece:
            continue
        if ffile and u[0] != ffile:
            continue
        if frank and u[1] != frank:
            continue
        if (promo or "").lower() != (u[4:] if len(u) > 4 else ""):
            continue
        out.append(u)
    return out


def is_capture(fen, uci):
    board = parse_board(fen.split()[0])
    to = sq_index(uci[2:4])
    if to in board:
        return True
    p = board.get(sq_index(uci[:2]))
    return p in ("P", "p") and uci[0] != uci[2]


def uci_to_san(fen, uci, legal):
    """A plain SAN (no check mark) for uci in fen, unambiguous among legal."""
    board = parse_board(fen.split()[0])
    fs, ts = sq_index(uci[:2]), sq_index(uci[2:4])
    p = board[fs].upper()
    if p == "K" and abs(fs % 8 - ts % 8) == 2:
        return "O-O-O" if ts % 8 == 2 else "O-O"
    cap = is_capture(fen, uci)
    promo = ("=" + uci[4].upper()) if len(uci) > 4 else ""
    if p == "P":
        return (uci[0] + "x" if cap else "") + uci[2:4] + promo
    others = [u for u in legal if u != uci and u[2:4] == uci[2:4]
              and board.get(sq_index(u[:2]), "").upper() == p]
    hint = ""
    if others:
        if all(u[0] != uci[0] for u in others):
            hint = uci[0]
        elif all(u[1] != uci[1] for u in others):
            hint = uci[1]
        else:
            hint = uci[:2]
    return p + hint + ("x" if cap else "") + uci[2:4] + promo


class Oracle:
    """Stockfish over UCI, asked only about sound positions."""

    def __init__(self, path="/usr/games/stockfish"):
        self.p = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  text=True, bufsize=1)
        self._send("uci")
        self._until(lambda l: l == "uciok")
        self.legal_cache = {}
        self.after_cache = {}
        self.check_cache = {}

    def _send(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def _until(self, pred):
        lines = []
        while True:
            l = self.p.stdout.readline()
            if not l:
                raise RuntimeError("stockfish ended")
            l = l.rstrip("\n")
            lines.append(l)
            if pred(l):
                return lines

    def legal(self, fen):
        if fen in self.legal_cache:
            return self.legal_cache[fen]
        if not fen_is_sound(fen):
            raise ValueError("unsound position for the oracle: " + fen)
        self._send("position fen " + fen)
        self._send("go perft 1")
        lines = self._until(lambda l: l.startswith("Nodes searched"))
        moves = [l.split(":")[0] for l in lines if re.match(r"^[a-h][1-8][a-h][1-8][nbrq]?: ", l)]
        self.legal_cache[fen] = moves
        return moves

    def after(self, fen, uci):
        k = (fen, uci)
        if k in self.after_cache:
            return self.after_cache[k]
        self._send("position fen %s moves %s" % (fen, uci))
        self._send("d")
        lines = self._until(lambda l: l.startswith("Checkers:"))
        new = [l[5:] for l in lines if l.startswith("Fen: ")][0]
        self.after_cache[k] = new
        return new

    def in_check(self, fen):
        board = parse_board(fen.split()[0])
        white = fen.split()[1] == "w"
        return attacked(board, king_square(board, white), not white)

    def close(self):
        try:
            self._send("quit")
            self.p.wait(timeout=5)
        except Exception:
            self.p.kill()


class Engine:
    """One run of the program, driven one line at a time: a thread collects its output lines,
    another its standard error, so that a sanitizer report or a CHECK failure is never missed."""

    def __init__(self, binary, args=(), workdir=None, files=None):
        # A fresh folder of its own, with a link to the binary, as the test driver does: no
        # parameter file, book or score file of the build's folder is seen.
        self.dir = tempfile.mkdtemp(prefix="engine-", dir=SCRATCH)
        link = os.path.join(self.dir, os.path.basename(binary))
        os.symlink(os.path.abspath(binary), link)
        for name, text in (files or {}).items():
            with open(os.path.join(self.dir, name), "wb" if isinstance(text, bytes) else "w") as f:
                f.write(text)
        env = dict(os.environ)
        env.pop("NALIMOV_PATH", None)
        env["ASAN_OPTIONS"] = "detect_leaks=1:abort_on_error=0"
        env["UBSAN_OPTIONS"] = "print_stacktrace=1"
        self.p = subprocess.Popen([link] + list(args), stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  cwd=workdir or self.dir, env=env)
        self.lines = queue.Queue()
        self.err = []
        self.t1 = threading.Thread(target=self._read_out, daemon=True)
        self.t2 = threading.Thread(target=self._read_err, daemon=True)
        self.t1.start()
        self.t2.start()

    def _read_out(self):
        buf = b""
        while True:
            chunk = os.read(self.p.stdout.fileno(), 65536)
            if not chunk:
                if buf:
                    self.lines.put(buf.decode("latin-1"))
                self.lines.put(None)
                return
            buf += chunk
            while b"\n" in buf:
                line, buf = buf.split(b"\n", 1)
                self.lines.put(line.decode("latin-1"))
            # A prompt waits without a line end: hand it on as it stands.
            if buf.endswith(b": ") and (b"To-Move[" in buf or b"for remaining commands" in buf):
                self.lines.put(buf.decode("latin-1"))
                buf = b""

    def _read_err(self):
        for line in self.p.stderr:
            self.err.append(line.decode("latin-1"))

    def send(self, text):
        """Writes text (bytes or str) as it is."""
        if isinstance(text, str):
            text = text.encode("latin-1")
        try:
            self.p.stdin.write(text)
            self.p.stdin.flush()
            return True
        except (BrokenPipeError, OSError):
            return False

    def close_input(self):
        try:
            self.p.stdin.close()
        except OSError:
            pass

    def get(self, timeout):
        """The next output line, None at the end of output; raises queue.Empty on timeout."""
        return self.lines.get(timeout=timeout)

    def stderr_text(self):
        return "".join(self.err)

    def stop(self):
        try:
            self.p.stdin.close()
        except OSError:
            pass
        try:
            self.p.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.p.kill()
            self.p.wait()
        self.t2.join(timeout=5)
        shutil.rmtree(self.dir, ignore_errors=True)
        return self.p.returncode

    def kill(self):
        if self.p.poll() is None:
            self.p.kill()
            self.p.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"

SPECIAL_FENS = [
    "8/8/1K6/6k1/8/8/8/7r w - - 99 1",
    "8/8/1K6/6k1/8/8/8/7r b - - 99 1",
    "8/8/8/4k3/8/8/2K5/R7 w - - 98 70",
    "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/r5K1 b - - 0 1",
    "k7/8/1K6/8/8/8/8/7Q w - - 0 1",
    "k7/8/1K6/8/8/8/8/2Q5 w - - 0 1",
    "k7/2Q5/1K6/8/8/8/8/8 b - - 0 1",
    "k7/1Q6/1K6/8/8/8/8/8 b - - 0 1",
    "4r2k/8/8/8/2n5/3P4/8/4K3 w - - 0 1",
    "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1",
    "4r1k1/8/8/8/8/2p5/8/1N2K3 w - - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 3",
    "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",
    "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1",
    "8/P6k/8/8/8/8/6Kp/8 w - - 0 1",
    "8/P6k/8/8/8/8/6Kp/8 b - - 0 1",
    "8/8/4k3/8/8/4K3/8/8 w - - 0 1",
    "8/8/4k3/8/8/4K3/8/5N2 b - - 0 1",
    "3k4/8/8/8/8/8/4R3/4K2r w - - 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",
    "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",
    "7k/8/8/8/8/8/8/K6R b - - 0 1",
    "8/8/8/8/8/2k5/1q6/K7 w - - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/8/8/3k4/8/8/8/R3K2R w KQ - 90 60",
    "k7/8/8/8/8/8/8/K7 w - - 0 1",
    "4k3/4P3/4K3/8/8/8/8/8 b - - 0 1",
    "8/8/8/8/8/5k2/5p2/5K2 w - - 0 1",
]

BAD_FENS = [
    "8/8/8/8/8/8/8/8 w - -",
    "4k3/8/8/8/8/8/4R3/4K2r w - - 0 1",
    "4k3/8/8/8/8/8/8/4K2P w - - 0 1",
    "4kk2/8/8/8/8/8/8/4K3 w - - 0 1",
    "4k3/8/8/8/8/8/8/4K3 x - - 0 1",
    "4k3/8/8/8/8/8/8/4K3/8 w - - 0 1",
    "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
]

RESULTS = {"1-0 {White Mates}", "0-1 {Black Mates}", "1/2-1/2 {Stalemate}",
           "1/2-1/2 {50 moves}", "1/2-1/2 {3-rep}"}

THINK_RE = re.compile(r"^\s*(\d+)\s+(-?\d+)\s+(\d+)\s+(\d+)\s+(.*)$")
CONSOLE_THINK_RE = re.compile(r"^(\s*<[-+]+>)?\s*\d+\.\s+-?\d+\.\d+\s+\d+\s+\d+\s")


class Fault(Exception):
    pass


class Model:
    """The game as the engine should hold it."""

    def __init__(self, oracle, xboard):
        self.o = oracle
        self.xboard = xboard
        self.ponder = True
        self.post = False
        self.analysis = False
        self.force = False
        self.set_up(START)

    def set_up(self, fen):
        self.fen = fen
        self.hist = []  # fens before each half-move since the set-up
        self.keys = [key_of(fen)]
        self.human_white = fen.split()[1] == "w"
        self.over = False
        self.refused = False
        # After a refused white/black: the side it named (True for White); None after a refused
        # set-up, whose board the engine does not have.
        self.refused_side = None
        self.held = None  # (ep, key, count)

    def stm_white(self):
        return self.fen.split()[1] == "w"

    def legal(self):
        return self.o.legal(self.fen)

    def engine_to_move(self):
        return (not self.over and not self.refused and not self.force and not self.analysis
                and self.human_white != self.stm_white())

    def play(self, uci, claims):
        """Plays uci; returns the result line the engine must print, or None."""
        before = self.fen
        self.hist.append(before)
        self.fen = self.o.after(before, uci)
        self.keys.append(key_of(self.fen))
        legal = self.o.legal(self.fen)
        if not legal:
            self.over = True
            if self.o.in_check(self.fen):
                return "0-1 {Black Mates}" if self.stm_white() else "1-0 {White Mates}"
            return "1/2-1/2 {Stalemate}"
        if not claims:
            return None
        fifty = int(self.fen.split()[4])
        out = None
        if fifty >= 100:
            self.over = True
            out = "1/2-1/2 {50 moves}"
        j = len(self.keys) - 1
        lowest = max(j - fifty, 0)
        seen = 0
        i = j - 2
        while i >= lowest:
            if self.keys[i] == self.keys[j]:
                seen += 1
                if seen == 2:
                    self.over = True
                    out = (out + "|" if out else "") + "1/2-1/2 {3-rep}"
                    break
            i -= 2
        return out

    def takeback(self, n):
        if len(self.hist) < n:
            return False
        white_before = self.stm_white()
        self.over = False
        if not white_before:
            self.human_white = False
        if not self.human_white and n == 1:
            self.human_white = True
        self.fen = self.hist[-n]
        self.hist = self.hist[:-n]
        self.keys = self.keys[:len(self.hist) + 1]
        self.keys[-1] = key_of(self.fen)
        # The position taken back to is the interface's: a refused switch before it is forgotten.
        if self.refused_side is not None:
            self.refused = False
            self.refused_side = None
        return True

    def interface_white(self):
        """The side the interface has to move: a refused switch's, else the game's."""
        return self.refused_side if self.refused_side is not None else self.stm_white()

    def switch(self, white):
        """white/black; returns False when the switch is refused."""
        # The switch back ends a refused switch: the interface means the game's position again.
        if self.refused_side is not None and white == self.stm_white():
            self.refused = False
            self.refused_side = None
        parts = self.fen.split()
        switched = parts[:]
        switched[1] = "w" if white else "b"
        board = parse_board(parts[0])
        if attacked(board, king_square(board, not white), white):
            return False
        switching = self.stm_white() != white
        ep = parts[3]
        held_now = False
        if switching:
            new_ep = "-"
            if ep != "-":
                self.held = (ep, None, len(self.hist))
                held_now = True
            elif self.held and self.held[1] == key_of(self.fen) and self.held[2] == len(self.hist) \
                    and self.held[0][1] == ("6" if white else "3"):
                new_ep = self.held[0]
                self.held = None
            switched[3] = new_ep
        self.fen = " ".join(switched)
        self.human_white = white
        if not self.analysis:
            self.force = False
        if held_now:
            self.held = (self.held[0], key_of(self.fen), len(self.hist))
        if switching:
            self.keys[-1] = key_of(self.fen)
        return True


def gen_pool(oracle, rng, n):
    pool = []
    for _ in range(n):
        fen = START
        for _ in range(rng.randint(0, 80)):
            legal = oracle.legal(fen)
            if not legal:
                break
            fen = oracle.after(fen, rng.choice(legal))
        if oracle.legal(fen):
            pool.append(fen)
    return pool


class Fuzzer:
    """The sequences against one program, each run of it checked line by line."""

    def __init__(self, binary, console, rng, log):
        self.binary = binary
        self.console = console
        self.learning = "learn" in os.path.basename(binary)
        self.rng = rng
        self.log = log
        self.o = Oracle()
        self.pool = [f for f in SPECIAL_FENS if fen_is_sound(f)] + gen_pool(self.o, rng, 60)
        self.commands = 0
        self.sequences = 0
        self.faults = []
        self.warnings = []
        self.eng = None
        self.tag = 0
        self.prepare()

    def prepare(self):
        """A small book built by the program itself from the openings beside this script, and
        the learning form's score file as the program writes it with its defaults."""
        self.book = None
        self.own_files = {}
        folder = tempfile.mkdtemp(prefix="prepare-", dir=SCRATCH)
        program = os.path.join(folder, os.path.basename(self.binary))
        os.symlink(self.binary, program)
        with open(os.path.join(folder, "search.par"), "w") as f:
            f.write("# defaults\n")
        pgn = os.path.join(os.path.dirname(os.path.abspath(__file__)), "soak-openings.pgn")
        answers = "build\n%s\nn\n12\n1\nmain_bk.dat\nquit\n" % pgn
        subprocess.run([program], input=answers.encode(), cwd=folder, capture_output=True,
                       timeout=600)
        book = os.path.join(folder, "main_bk.dat")
        if os.path.exists(book) and os.path.getsize(book) > 0:
            with open(book, "rb") as f:
                self.book = f.read()
        scores = os.path.join(folder, "score.par")
        if os.path.exists(scores):
            with open(scores, "rb") as f:
                self.own_files["score.par"] = f.read()
        shutil.rmtree(folder, ignore_errors=True)

    # -- engine ------------------------------------------------------------------------------
    def start(self):
        files = {"search.par": "# defaults\n"}
        self.transcript = []
        self.suite = [self.rng.choice([f for f in self.pool if self.o.legal(f)]) for _ in range(2)]
        epd = ""
        for i, f in enumerate(self.suite):
            legal = self.o.legal(f)
            epd += "%s bm %s; id \"s%d\";\n" % (" ".join(f.split()[:4]),
                                                 uci_to_san(f, legal[0], legal), i)
        files["t.epd"] = epd
        files.update(self.own_files)
        # Half the runs have an opening book: its moves, hints and pondered replies come from it.
        if self.book and self.rng.random() < 0.5:
            files["main_bk.dat"] = self.book
        self.eng = Engine(self.binary, files=files)
        self.transcript = []
        self.m = Model(self.o, not self.console)
        self.prev_fen = self.m.fen
        self.ponder_fen = None
        self.recent = []
        self.expect = []
        self.pending_result = None
        self.allow_bad = False
        if not self.console:
            self.raw("xboard\n")
            self.raw("protover 2\n")
            self.sync()
        else:
            self.sync()
        self.raw("sd %d\n" % self.rng.randint(1, 4))
        self.sync()

    def raw(self, text):
        self.transcript.append(text)
        if not self.eng.send(text):
            raise Fault("engine input closed")

    def fault(self, what):
        raise Fault(what)

    def sync(self, delay=0.0, before=""):
        """Ends the window of the commands sent: a ping (xboard) or an unknown word (console)
        and every line up to its answer, each line checked in the model's state. before is
        sent in the same write as the marker (a search then sees the marker waiting)."""
        if delay:
            time.sleep(delay)
        self.tag += 1
        if self.console:
            word = "zsync%d" % self.tag
            self.raw(before + word + "\n")
            want = "Error (unknown command): " + word
        else:
            self.raw(before + "ping %d\n" % self.tag)
            want = "pong %d" % self.tag
        deadline = time.time() + 300
        while True:
            try:
                line = self.eng.get(timeout=max(1.0, deadline - time.time()))
            except queue.Empty:
                self.fault("hang: no answer to the marker %s" % want)
            if line is None:
                self.fault("engine ended")
            self.transcript.append("<< " + line + "\n")
            # A prompt may precede the marker's answer on the same line.
            text = re.sub(r"^((White|Black)-To-Move\[\d+\]: )+", "", line)
            if text == want:
                break
            self.check_line(text)
        self.check_stderr()
        self.window_end()
        self.settle()

    def blocked_in_read(self):
        try:
            with open("/proc/%d/syscall" % self.eng.p.pid) as f:
                return f.read().startswith("0 0x0 ")
        except OSError:
            return False

    def settle(self):
        """Takes the lines that still belong to this state: a ponder search's hint follows the
        marker's answer. Waits until the engine blocks on its input, or, while it searches (a
        ponder or analysis search), until the search has shown a thinking line."""
        deadline = time.time() + 5
        quiet_since = time.time()
        thinking = False
        while time.time() < deadline:
            try:
                line = self.eng.get(timeout=0.005)
            except queue.Empty:
                line = False
            if line is None:
                self.fault("engine ended")
            if line is not False:
                self.transcript.append("<< " + line + "\n")
                text = re.sub(r"^((White|Black)-To-Move\[\d+\]: )+", "", line)
                self.check_line(text)
                if THINK_RE.match(text) or CONSOLE_THINK_RE.match(text) or "nodes =" in text:
                    thinking = True
                continue
            if self.blocked_in_read():
                # Everything printed before the block is here once the pipe is drained.
                time.sleep(0.002)
                while True:
                    try:
                        line = self.eng.get(timeout=0.01)
                    except queue.Empty:
                        return
                    if line is None:
                        self.fault("engine ended")
                    self.transcript.append("<< " + line + "\n")
                    self.check_line(re.sub(r"^((White|Black)-To-Move\[\d+\]: )+", "", line))
            if thinking or (not self.m.post and time.time() - quiet_since > 0.02):
                return

    def check_stderr(self):
        e = self.eng.stderr_text()
        if "runtime error" in e or "AddressSanitizer" in e or "CHECK" in e or "LeakSanitizer" in e:
            self.fault("sanitizer or CHECK report:\n" + e[-3000:])

    # -- expectations ------------------------------------------------------------------------
    def expect_reply(self, kind, text=None):
        """The answer the command just sent must give within its window."""
        self.expect.append((kind, text))

    def window_end(self):
        for kind, text in self.expect:
            self.fault("missing answer: %s %s" % (kind, text or ""))
        self.expect = []
        if self.m.engine_to_move() and self.m.legal():
            self.warn("engine to move but made no move (fen %s)" % self.m.fen)
            # Follow the engine: it may have a reason we do not model.
        if self.pending_result:
            self.fault("missing result line %s" % self.pending_result)

    def warn(self, what):
        self.warnings.append(what)
        self.log.write("WARN %s\n" % what)

    def san_in(self, fen, san):
        if not fen_is_sound(fen):
            return []
        return san_to_uci(fen, san, self.o.legal(fen))

    def check_line(self, line):
        m = self.m
        s = line.strip()
        if not s:
            return
        for i, (kind, text) in enumerate(self.expect):
            if (kind == "line" and s == text) or (kind == "prefix" and s.startswith(text)):
                del self.expect[i]
                return
        # The engine's own move.
        mv = None
        if not self.console and s.startswith("move "):
            mv = s[5:].strip()
        elif self.console:
            cm = re.match(r"^(\d+)\. (\.\.\. )?(\S+)$", s)
            if cm:
                mv = cm.group(3)
        if mv is not None:
            if not m.engine_to_move():
                self.fault("engine moved %s when it was not to move (force %s analysis %s over %s "
                           "refused %s human_white %s fen %s)" % (mv, m.force, m.analysis, m.over,
                                                                  m.refused, m.human_white, m.fen))
            ucis = san_to_uci(m.fen, mv, m.legal())
            if len(ucis) != 1:
                self.fault("engine move %s is not one legal move of %s (%s)" % (mv, m.fen, ucis))
            self.prev_fen = m.fen
            res = m.play(ucis[0], claims=True)
            self.ponder_fen = None
            if res:
                self.pending_result = res
            return
        if s in RESULTS:
            if self.pending_result and s in self.pending_result.split("|"):
                rest = [r for r in self.pending_result.split("|") if r != s]
                self.pending_result = "|".join(rest) if rest else None
                return
            # A finished position the engine is to move in is announced by the move maker.
            if m.engine_to_move() and not m.legal():
                want = ("0-1 {Black Mates}" if m.stm_white() else "1-0 {White Mates}") \
                    if self.o.in_check(m.fen) else "1/2-1/2 {Stalemate}"
                if s == want:
                    m.over = True
                    return
            self.fault("unexpected result line %r (pending %r, fen %s)"
                       % (s, self.pending_result, m.fen))
        if s.startswith("Hint: "):
            h = s[6:].strip()
            if m.refused:
                self.fault("hint %s after a refused set-up" % h)
            if len(self.san_in(m.fen, h)) != 1:
                self.fault("hint %s is not a legal move of %s" % (h, m.fen))
            self.ponder_fen = self.o.after(m.fen, self.san_in(m.fen, h)[0])
            return
        if "Error - please reset" in s:
            self.fault("engine says %r" % s)
        if s.startswith("Illegal move") or s.startswith("Error"):
            for i, (kind, text) in enumerate(self.expect):
                if kind == "line" and s == text:
                    del self.expect[i]
                    return
                if kind == "prefix" and s.startswith(text):
                    del self.expect[i]
                    return
            if s.startswith(("Error (bad argument)", "Error (command not legal now)")):
                if self.allow_bad:
                    return
            self.fault("unexpected error line %r (fen %s)" % (s, m.fen))
        tm = THINK_RE.match(s)
        if tm and not self.console:
            words = [w for w in tm.group(5).split()
                     if not re.fullmatch(r"\d+\.|\.\.\.|<.*>|\(.*\)|[-+]?\d+", w)]
            if words:
                first = words[0]
                where = [f for f in [m.fen, self.prev_fen, self.ponder_fen] + self.recent if f]
                if not any(len(self.san_in(f, first)) == 1 for f in where):
                    self.fault("thinking line's first move %s is legal in none of %s"
                               % (first, where))
            return

    # -- commands ----------------------------------------------------------------------------
    def remember(self):
        self.recent = (self.recent + [self.m.fen, self.ponder_fen])[-8:]

    def do(self, text, delay=0.0):
        """Sends one command line and ends its window."""
        m = self.m
        self.transcript.append(
            "## %s force=%s analysis=%s over=%s refused=%s human_white=%s hist=%d\n"
            % (m.fen, m.force, m.analysis, m.over, m.refused, m.human_white, len(m.hist)))
        try:
            self.do1(text, delay)
        finally:
            self.allow_bad = False

    def do1(self, text, delay=0.0):
        self.commands += 1
        # Mostly in one write with the marker, so that a search sees input waiting at once;
        # else alone, the marker after a pause in which a search, a ponder search or an
        # analysis runs on.
        if delay == 0.0 and self.rng.random() < 0.8:
            self.sync(0.0, text + "\n")
        else:
            self.raw(text + "\n")
            self.sync(delay)

    def send_move(self, uci=None, illegal=False):
        m = self.m
        self.remember()
        legal = m.legal()
        r = self.rng.random()
        if illegal or not legal:
            # (texts that name two moves are refused as ambiguous below)
            text = self.rng.choice(["e9e4", "a1a1", "Kz4", "O-O-O-O", "h8h9", "e2e5", "Qxx4",
                                    "b1b3", "0000", "a7a8k", "e1g1", "e8c8", "Nf3+", "e4"])
            if re.fullmatch(r"[a-h][1-8][a-h][1-8][nbrq]?", text):
                ucis = [u for u in legal if u == text]
            else:
                ucis = self.san_in(m.fen, text)
        else:
            u = uci or self.rng.choice(legal)
            text = u if r < 0.5 else uci_to_san(m.fen, u, legal)
            ucis = [u]
        bare = self.rng.random() < 0.25
        line = text if bare else "usermove " + text
        # An ambiguous text names no move.
        if len(ucis) > 1:
            ucis = []
        if not ucis:
            refusal = "Error (unknown command): " if bare else "Illegal move: "
            self.expect = [("line", refusal + text)]
            if m.refused and not bare:
                self.expect = [("line", "Illegal move (illegal position): " + text)]
        elif m.refused:
            self.expect = [("line", "Illegal move (illegal position): " + text)]
        elif m.over:
            self.expect = [("line", "Illegal move (game over): " + text)]
        else:
            m.human_white = m.stm_white()
            self.prev_fen = m.fen
            res = m.play(ucis[0], claims=not m.force and not m.analysis)
            if res:
                self.pending_result = res
        self.do(line, self.delay())

    def move_then(self, after):
        """A legal move and, in the same write, `after`: a result the interface sends while the
        engine searches its reply ends the game before the reply is played; "?" only makes it
        move at once."""
        m = self.m
        legal = m.legal()
        if not legal or m.refused or m.over:
            return
        self.remember()
        u = self.rng.choice(legal)
        m.human_white = m.stm_white()
        self.prev_fen = m.fen
        res = m.play(u, claims=not m.force and not m.analysis)
        if res:
            self.pending_result = res
        if after.startswith("result"):
            m.over = True
        elif after == "?" and not self.learning:
            self.expect = [("line", "Error (unknown command): ?")]
        self.commands += 2
        self.sync(0.0, "usermove %s\n%s\n" % (u, after))

    def delay(self):
        r = self.rng.random()
        if r < 0.85:
            return 0.0
        if r < 0.98:
            return self.rng.uniform(0.0, 0.1)
        return self.rng.uniform(0.1, 0.5)

    def cmd(self, word):
        m = self.m
        self.remember()
        if word == "new":
            keep_force = m.analysis
            m.set_up(START)
            if not keep_force:
                m.force = False
            self.do("new")
            # A new game lifts the depth limit; the console's search would take its whole clock.
            if self.console or self.rng.random() < 0.5:
                self.do("sd %d" % self.rng.randint(1, 5))
        elif word == "force":
            m.force = True
            self.do("force")
        elif word in ("go", "playother"):
            if m.refused and not self.console:
                self.expect = [("line", "Error (illegal position): %s" % word)]
            else:
                m.force = False
                m.analysis = False
                m.human_white = (not m.stm_white()) if word == "go" else m.stm_white()
            self.do(word, self.delay())
        elif word in ("white", "black"):
            ok = m.switch(word == "white")
            if not ok:
                self.expect = [("line",
                                "Error (illegal position): the side not to move is in check")]
                # The refusal changes nothing else; under a refused set-up it stays the set-up's.
                if not self.console and not m.refused:
                    m.refused = True
                    m.refused_side = word == "white"
            self.do(word, self.delay())
        elif word in ("undo", "remove", "takeback"):
            n = 1 if word == "undo" else 2
            if not m.takeback(n):
                self.expect = [("line", "Error (command not legal now): %s" % word)]
            self.do(word, self.delay())
        elif word == "analyze":
            if m.refused and not self.console:
                self.expect = [("line", "Error (illegal position): analysis")]
            m.analysis = True
            m.force = True
            m.post = True
            self.do("analyze", self.delay())
        elif word == "exit":
            m.analysis = False
            self.expect = [("line", "Analysis mode: off")]
            self.do("exit", self.delay())
        elif word == "result":
            m.over = True
            self.do(self.rng.choice(["result 1-0 {x}", "result 1/2-1/2 {agreed}", "result *",
                                     "result 0-1 {White resigns}"]))
        elif word == "setboard":
            r = self.rng.random()
            if r < 0.1:
                fen = self.rng.choice(BAD_FENS)
                self.expect = [("prefix", "Error (illegal position)")]
                if not self.console:
                    m.refused = True
                    m.refused_side = None
                    m.held = None
                self.do("setboard " + fen)
                return
            fen = self.rng.choice(self.pool)
            text = fen if self.rng.random() < 0.7 else " ".join(fen.split()[:4])
            m.set_up(fen if len(text.split()) == 6 else " ".join(fen.split()[:4]) + " 0 1")
            self.do("setboard " + text, self.delay())
        elif word == "edit":
            self.edit()
        elif word == "hint":
            self.do("hint", self.delay())
        elif word in ("easy", "hard"):
            m.ponder = word == "hard"
            self.do(word, self.delay())
        elif word in ("post", "nopost"):
            m.post = word == "post"
            self.do(word)
        elif word in ("bk", "book"):
            self.do(word)
        elif word == "sd":
            self.do("sd %d" % self.rng.randint(1, 6))
        elif word == "st":
            self.do("st %d" % self.rng.randint(1, 2))
        elif word == "level":
            self.do(self.rng.choice(["level 0 0:10 0", "level 40 1 0", "level 0 1 1",
                                     "level 5 0:30 0",
                                     "level 0 0:05 2"]))
        elif word in ("time", "otim"):
            self.do("%s %d" % (word, self.rng.choice([0, 1, 50, 300, 1000, 3000])))
        elif word == "?":
            if not self.learning:
                self.expect = [("line", "Error (unknown command): ?")]
            self.do("?", self.delay())
        elif word == ".":
            if not self.learning:
                self.expect = [("line", "Error (unknown command): .")]
            self.do(".", self.delay())
        elif word == "memory":
            if self.learning and not self.console:
                return
            name = "hash" if self.learning or self.rng.random() < 0.5 else "memory"
            self.do("%s %d" % (name, self.rng.randint(1, 8)))
        elif word == "option":
            self.do("option Playing Strength=%d" % self.rng.randint(1, 100))
        elif word == "list":
            self.check_list("list")
        elif word == "clist":
            self.check_list("clist")
        elif word in ("score", "display", "probe", "nodisplay"):
            self.do(word)
        elif word == "swap":
            self.allow_bad = True
            self.do("swap %d %d" % (self.rng.randint(0, 63), self.rng.randint(0, 63)))
        elif word == "testsuite":
            self.test_suite()
        elif word == "build":
            keep = m.force
            m.set_up(START)
            m.force = keep
            self.allow_bad = True
            self.do("build\nnone.pgn\nn\n2\n1\nout.dat")
        elif word == "ponder":
            m.ponder = not m.ponder
            self.do("ponder")
        else:
            raise ValueError(word)

    def check_list(self, word):
        """Console list and clist: the moves printed are exactly the legal (capturing) moves."""
        m = self.m
        self.commands += 1
        self.raw(word + "\n")
        self.tag += 1
        marker = "zsync%d" % self.tag
        self.raw(marker + "\n")
        got = []
        deadline = time.time() + 300
        while True:
            try:
                line = self.eng.get(timeout=max(1.0, deadline - time.time()))
            except queue.Empty:
                self.fault("hang in " + word)
            if line is None:
                self.fault("engine ended")
            self.transcript.append("<< " + line + "\n")
            text = re.sub(r"^((White|Black)-To-Move\[\d+\]: )+", "", line)
            if text == "Error (unknown command): " + marker:
                break
            got.append(text)
        self.check_stderr()
        # Lines that belong to the state before the word (a ponder search's) are checked as
        # usual; the listing is the rest.
        items = []
        for t in got:
            its = [x.strip() for x in t.split(",")]
            san = r"(O-O(-O)?|[NBRQK]?[a-h]?[1-8]?x?[a-h][1-8](=[NBRQ])?)[+#]?"
            if t.strip() and all(re.fullmatch(san, x) for x in its):
                items += [x.strip() for x in t.split(",") if x.strip()]
            else:
                self.check_line(t)
        legal = m.legal() if fen_is_sound(m.fen) else []
        if word == "list":
            want = set(legal)
        else:
            want = {u for u in legal if is_capture(m.fen, u) or len(u) > 4}
        seen = set()
        for it in items:
            u = san_to_uci(m.fen, it, legal)
            if len(u) != 1:
                self.fault("%s shows %s, no legal move of %s" % (word, it, m.fen))
            seen.add(u[0])
        if word == "list" and seen != want:
            self.fault("list shows %s, legal are %s (%s)" % (sorted(seen), sorted(want), m.fen))
        if word == "clist" and not seen <= want:
            self.fault("clist shows %s, legal captures are %s (%s)"
                       % (sorted(seen), sorted(want), m.fen))

        self.window_end()

    def test_suite(self):
        """Console testsuite: every searched move is a legal move of its record, and the game is
        the last record's position afterwards, the user to move."""
        m = self.m
        self.commands += 1
        self.raw("testsuite\nt.epd\nt.ans\nn\n0.05\n")
        self.tag += 1
        marker = "zsync%d" % self.tag
        self.raw(marker + "\n")
        deadline = time.time() + 300
        current = None
        while True:
            try:
                line = self.eng.get(timeout=max(1.0, deadline - time.time()))
            except queue.Empty:
                self.fault("hang in testsuite")
            if line is None:
                self.fault("engine ended")
            self.transcript.append("<< " + line + "\n")
            if line.endswith("Error (unknown command): " + marker):
                break
            t = re.search(r"Test Position:\s+\"?s(\d)", line)
            if t:
                current = self.suite[int(t.group(1))]
            t = re.search(r"Searched Move: (\S*)", line)
            if t:
                named = san_to_uci(current, t.group(1), self.o.legal(current)) if current else []
                if len(named) != 1:
                    self.fault("test suite searched move %r is no legal move of %s"
                               % (t.group(1), current))
        self.check_stderr()
        keep_force, keep_analysis = m.force, m.analysis
        m.set_up(" ".join(self.suite[-1].split()[:4]) + " 0 1")
        m.force, m.analysis = keep_force, keep_analysis
        self.expect = []
        self.pending_result = None

    def edit(self):
        m = self.m
        fen = self.rng.choice(self.pool)
        board = parse_board(fen.split()[0])
        words = ["#"]
        whites = [(s, p) for s, p in board.items() if p.isupper()]
        blacks = [(s, p) for s, p in board.items() if p.islower()]
        for s, p in whites:
            words.append(p + sq_name(s))
        if self.rng.random() < 0.2:
            words.append(self.rng.choice(["Zd4", "Xe4", "P", "Pz9", "Q", "x"]))
        words.append("c")
        for s, p in blacks:
            words.append(p.upper() + sq_name(s))
        words.append(".")
        # What the engine sets up: the interface's side to move, rights from the pieces, no en
        # passant.
        board = {}
        white = True
        for w in words:
            if w == "#":
                board = {}
            elif w == "c":
                white = not white
            elif len(w) >= 3 and w[1] in "abcdefgh" and w[2] in "12345678":
                s = sq_index(w[1:3])
                board.pop(s, None)
                if w[0] in "PNBRQK":
                    board[s] = w[0] if white else w[0].lower()
        cast = ""
        if board.get(4) == "K" and board.get(7) == "R":
            cast += "K"
        if board.get(4) == "K" and board.get(0) == "R":
            cast += "Q"
        if board.get(60) == "k" and board.get(63) == "r":
            cast += "k"
        if board.get(60) == "k" and board.get(56) == "r":
            cast += "q"
        side = "w" if m.interface_white() else "b"
        new = "%s %s %s - 0 1" % (board_text(board), side, cast or "-")
        one = " " if self.rng.random() < 0.5 else "\n"
        text = "edit\n" + one.join(words)
        if fen_is_sound(new):
            human = m.human_white
            m.set_up(new)
            m.human_white = human
        else:
            self.expect = [("prefix", "Error (illegal position)")]
            if not self.console:
                m.refused = True
                m.refused_side = None
                m.held = None
        self.do(text)

    # -- sequences ---------------------------------------------------------------------------
    WORDS = [("move", 34), ("new", 4), ("setboard", 5), ("edit", 1.5), ("force", 4), ("go", 4),
             ("playother", 3), ("white", 3), ("black", 3), ("undo", 4), ("remove", 4),
             ("analyze", 3), ("exit", 3), ("hint", 4), ("easy", 2), ("hard", 2), ("post", 2),
             ("nopost", 1), ("bk", 1), ("result", 1.5), ("?", 2), (".", 1), ("sd", 2), ("st", 0.5),
             ("level", 1), ("time", 1.5), ("otim", 1.5), ("memory", 0.3), ("option", 0.5),
             ("illegal", 2), ("move+result", 1), ("move+?", 1.5)]
    CONSOLE_WORDS = [("list", 3), ("clist", 3), ("score", 1), ("display", 0.5), ("nodisplay", 0.5),
                     ("probe", 0.3), ("swap", 1), ("ponder", 1), ("takeback", 2),
                     ("testsuite", 0.4), ("build", 0.3)]

    def macro(self):
        """The doors named in the faults: fixed openings that reach a claim, a repetition, a
        result, analysis and a side switch."""
        r = self.rng.randrange(6)
        if r == 0:
            self.setboard_fen("8/8/1K6/6k1/8/8/8/7r w - - 99 1")
            self.send_move("b6b7")
        elif r == 1:
            self.cmd("new")
            self.cmd("force")
            for u in ["g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"]:
                self.send_move(u)
            self.cmd("playother")
            self.send_move("f6g8")
        elif r == 2:
            self.cmd("new")
            self.send_move("e2e4")
            self.cmd("result")
        elif r == 3:
            self.cmd("analyze")
            if self.m.legal():
                self.send_move()
            self.cmd(self.rng.choice(["white", "black"]))
        elif r == 4:
            self.cmd("new")
            self.cmd("force")
            for u in ["c2c4", "c7c5", "h2h4", "e7e5", "h4h5", "b7b5", "h1h2", "d8c7", "h5h6",
                      "c7d8"]:
                self.send_move(u)
            self.cmd("easy")
            self.do("sd 4")
            self.cmd("go")
            self.cmd("remove")
            self.cmd("post")
            self.cmd("hard")
        else:
            self.cmd("new")
            self.cmd("force")
            self.send_move("e2e4")
            self.cmd("white")
            self.cmd("force")
            for u in ["d2d4", "e7e5", "g1f3"]:
                self.send_move(u)
            self.cmd("undo")
            self.send_move("g1f3")

    def setboard_fen(self, fen):
        self.remember()
        self.m.set_up(fen)
        self.do("setboard " + fen)

    def step(self):
        words = self.WORDS + (self.CONSOLE_WORDS if self.console else [])
        total = sum(w for _, w in words)
        x = self.rng.uniform(0, total)
        for word, w in words:
            x -= w
            if x <= 0:
                break
        if word == "move":
            self.send_move()
        elif word == "move+result":
            self.move_then("result 1-0 {White wins}")
        elif word == "move+?":
            self.move_then("?")
        elif word == "illegal":
            self.send_move(illegal=True)
        else:
            self.cmd(word)

    def run(self, seconds, per_process=15, length=(20, 80)):
        end = time.time() + seconds
        while time.time() < end:
            try:
                self.start()
                for _ in range(per_process):
                    if time.time() >= end:
                        break
                    self.sequences += 1
                    if self.rng.random() < 0.3:
                        self.macro()
                    for _ in range(self.rng.randint(*length)):
                        self.step()
                self.raw("quit\n")
                rc = self.eng.stop()
                self.check_stderr()
                if rc != 0:
                    self.fault("exit status %s" % rc)
            except Fault as f:
                self.report(str(f))
                self.eng.kill()
            except Exception as e:  # a fault of the script itself
                self.report("FUZZER ERROR %s\n%s" % (e, traceback.format_exc()))
                self.eng.kill()

    def report(self, what):
        self.faults.append(what)
        self.log.write("FAULT %s\n--- transcript (last 120) ---\n" % what)
        for t in self.transcript[-120:]:
            self.log.write(t if t.endswith("\n") else t + "\n")
        self.log.write("--- stderr ---\n%s\n" % self.eng.stderr_text()[-4000:])
        if self.log.name != "<stdout>":
            with open("%s.fault%d" % (self.log.name, len(self.faults)), "w") as f:
                f.write("".join(t if t.endswith("\n") else t + "\n" for t in self.transcript))
        self.log.flush()


def main():
    global SCRATCH
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("--console", action="store_true")
    ap.add_argument("--seconds", type=float, default=60)
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--log", default=None)
    a = ap.parse_args()
    seed = a.seed if a.seed is not None else random.randrange(1 << 30)
    log = open(a.log, "w") if a.log else sys.stdout
    log.write("seed %d\n" % seed)
    SCRATCH = tempfile.mkdtemp(prefix="corvane-protocol-fuzz-")
    try:
        f = Fuzzer(os.path.abspath(a.binary), a.console, random.Random(seed), log)
        f.run(a.seconds)
        f.o.close()
    finally:
        shutil.rmtree(SCRATCH, ignore_errors=True)
    print("%s%s: %d sequences, %d commands, %d faults, %d warnings (seed %d)" % (
        a.binary, " console" if a.console else "", f.sequences, f.commands, len(f.faults),
        len(f.warnings), seed))
    if a.log:
        log.close()
    return 1 if f.faults else 0


if __name__ == "__main__":
    sys.exit(main())
