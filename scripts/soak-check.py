#!/usr/bin/env python3
"""Reads the folders written by scripts/soak.sh and reports, for each match, the score of the
engine under test (xboard's first engine) and of its opponent, and every fault seen: games that
ended on an illegal move, on time, on a false claim, on a crash or not at all; moves the engine
refused; sanitizer reports; a stalled match; fewer games than asked for.

usage: soak-check.py [--games N] DIR...    (exit status 0 only when no fault was found)
"""
import argparse
import os
import re
import sys

# Termination comments of games that ended the way games should end.
NORMAL = re.compile(r"checkmate|mates|mated|stalemate|repetition|3-rep|50-move|50 moves|fifty|insufficient|"
                    r"resign|draw agreed|agreed to a draw|mutual agreement|trivial draw|"
                    r"perpetual|bare king|long game", re.I)
# Termination comments that are a fault of the side that lost (or of the game itself).
BAD = re.compile(r"illegal|false|forfeit|on time|flag|exited|crash|disconnect|abort|error|"
                 r"stall|unexpected", re.I)


def read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def parse_pgn(text):
    """Yields one dict per game: its tags, its half-move count and its termination comment."""
    games = []
    for chunk in re.split(r"\n(?=\[Event )", text.strip()):
        if not chunk.strip():
            continue
        tags = dict(re.findall(r'^\[(\w+) "(.*)"\]$', chunk, re.M))
        moves = "\n".join(l for l in chunk.splitlines() if not l.startswith("["))
        comments = re.findall(r"\{([^}]*)\}", moves)
        bare = re.sub(r"\{[^}]*\}", " ", moves)
        bare = re.sub(r"\d+\.(\.\.)?", " ", bare)
        plies = [w for w in bare.split() if not re.fullmatch(r"1-0|0-1|1/2-1/2|\*", w)]
        ending = ""
        tail = moves.rstrip()
        m = re.search(r"\{([^}]*)\}\s*(1-0|0-1|1/2-1/2|\*)\s*$", tail)
        if m:
            ending = m.group(1)
        games.append({"tags": tags, "plies": len(plies), "ending": ending,
                      "comments": comments})
    return games


def check_match(folder, want):
    match_def = read(os.path.join(folder, "match")).strip() or os.path.basename(folder.rstrip("/"))
    pgn = read(os.path.join(folder, "games.pgn"))
    debug = read(os.path.join(folder, "debug.log"))
    xblog = read(os.path.join(folder, "xboard.log"))
    stalled = read(os.path.join(folder, "stalled")).strip()
    memory = read(os.path.join(folder, "memory")).strip()
    games = parse_pgn(pgn) if pgn.strip() else []

    faults, opponent_faults, notes = [], [], []
    score = {"w": 0, "l": 0, "d": 0}
    names = {"engine": set(), "opponent": set()}
    total_plies = 0
    for i, g in enumerate(games, 1):
        tags = g["tags"]
        rnd = int(tags.get("Round", i) or i)
        engine_white = rnd % 2 == 1
        white, black = tags.get("White", "?"), tags.get("Black", "?")
        names["engine"].add(white if engine_white else black)
        names["opponent"].add(black if engine_white else white)
        result = tags.get("Result", "*")
        total_plies += g["plies"]
        engine_won = (result == "1-0") == engine_white
        if result == "1/2-1/2":
            score["d"] += 1
        elif result in ("1-0", "0-1"):
            score["w" if engine_won else "l"] += 1
        ending = g["ending"]
        where = f"game {rnd} ({white} - {black}, {result}, {g['plies']} plies): {{{ending}}}"
        if result not in ("1-0", "0-1", "1/2-1/2"):
            faults.append("unfinished " + where)
        elif BAD.search(ending) or not NORMAL.search(ending):
            if result == "1/2-1/2" and not BAD.search(ending):
                notes.append("unusual draw " + where)
            elif result != "1/2-1/2" and engine_won:
                opponent_faults.append(where)
            else:
                faults.append(where)

    # What the dialogue shows: the engine refusing moves, error lines, engines that died.
    for line in debug.splitlines():
        m = re.match(r"^\d+ <first : (.*)$", line)
        if m:
            text = m.group(1)
            if text.startswith("Illegal move") or "please reset" in text or \
                    text.startswith("tellusererror") or "runtime error" in text:
                faults.append("engine said: " + text.strip())
        if "exited unexpectedly" in line or "Segmentation" in line:
            faults.append("debug file: " + line.strip())
    for line in xblog.splitlines():
        if re.search(r"AddressSanitizer|runtime error:|LeakSanitizer|exited unexpectedly|"
                     r"Segmentation fault|core dumped", line):
            faults.append("xboard output: " + line.strip())
    if stalled:
        faults.append("stalled: " + stalled)
    if len(games) < want:
        faults.append(f"only {len(games)} of {want} games were played")
    unknown = sorted(set(re.findall(r"<first : Error \(unknown command\): (\S+)", debug)))

    n = len(games)
    points = score["w"] + score["d"] / 2
    print(f"== {match_def}: {n} games, engine {' / '.join(sorted(names['engine'])) or '?'} "
          f"vs {' / '.join(sorted(names['opponent'])) or '?'}")
    print(f"   engine   {points:g}/{n}  (+{score['w']} -{score['l']} ={score['d']})")
    print(f"   opponent {n - points:g}/{n}  (+{score['l']} -{score['w']} ={score['d']})")
    print(f"   mean game length {total_plies / n if n else 0:.0f} plies; "
          f"engine peak memory {int(memory) // 1024 if memory.isdigit() else '?'} MB (VmHWM)")
    if unknown:
        print("   words the engine answered as unknown commands: " + " ".join(unknown))
    for f in faults:
        print("   FAULT " + f)
    for f in opponent_faults:
        print("   opponent fault " + f)
    for f in notes:
        print("   note " + f)
    if not faults:
        print("   no engine fault")
    return n, points, score, len(faults)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--games", type=int, default=0, help="games each match should have")
    ap.add_argument("folders", nargs="+")
    args = ap.parse_args()
    total_games = total_faults = 0
    total_points = 0.0
    for folder in args.folders:
        n, points, _, faults = check_match(folder, args.games)
        total_games += n
        total_points += points
        total_faults += faults
    print(f"soak: {total_games} games, engine scored {total_points:g}, "
          f"{total_faults} engine fault(s)")
    return 1 if total_faults else 0


if __name__ == "__main__":
    sys.exit(main())
