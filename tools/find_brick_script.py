#!/usr/bin/python3
"""Finds a key script that drops every one of a game's 500 bricks into the well, none thrown
away, none bounced off, and never fills the well: the benchmarks' game (bench/game500.keys).

It plays the game headless, one brick at a time. For each new brick it reads the times of the
carrier's steps from the sound log (each step clicks), takes screenshots at two steps to see
where the carrier is and which way it goes, and presses SPACE in the middle of the step that
stands over the lowest column of the well. The next run shows whether the brick landed (its
landing rumble); if it did not (it bounced off a troublemaker), the next lowest column is tried.

    tools/find_brick_script.py BUILD_DIR [OUTPUT]     (a build with palvek and its data files)
"""
import os
import shutil
import subprocess
import sys
import tempfile

from indexed_png import read_png

SEED = 20240611
BRICKS = 500
START = "wait 500 F2"
# After the last brick: a name for the top ten, the table, and Y to leave.
ENDING = 'wait 3000 "BENCH" ENTER wait 1000 SPACE wait 1000 y'
CLICK_HZ, CLICK_MS = 100, 5
RUMBLE_HZ = range(50, 150)
RUMBLE_TONES = 30
RUMBLE_STEP_MS = 3
COLUMNS, WELL_ROWS = 16, 14
# The well's cells: x = 111 + 13 column, y = 12 row, 13 x 12 pixels (row 0: the carrier).
CELL_X0, CELL_PITCH, ROW_PITCH, CELL_W, CELL_H = 111, 13, 12, 13, 12
# Long enough after the last SPACE for the drop to end and the carrier to sweep the well twice.
LINGER_MS = 12000


def cell(picture, row, column):
    x, y = CELL_X0 + CELL_PITCH * column, ROW_PITCH * row
    return b"".join(picture[y + dy][x:x + CELL_W] for dy in range(CELL_H))


class Game:
    def __init__(self, build):
        self.palvek = os.path.join(build, "palvek")
        self.dir = tempfile.mkdtemp(prefix="palvek-find-")
        for name in os.listdir(os.path.join(build, "data")):
            shutil.copy(os.path.join(build, "data", name), self.dir)
        self.empty = None

    def run(self, lines):
        """Plays the script; returns the sound log as (ms, hz) pairs, hz 0 for off."""
        for name in ("PALVEK.TOP", "sound.log"):
            if os.path.exists(os.path.join(self.dir, name)):
                os.remove(os.path.join(self.dir, name))
        with open(os.path.join(self.dir, "game.keys"), "w") as keys:
            keys.write("\n".join(lines) + "\n")
        subprocess.run([self.palvek, "--headless", "--dir", self.dir, "--keys", "game.keys",
                        "--sound-log", "sound.log", "--linger", str(LINGER_MS), "V"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        log = []
        with open(os.path.join(self.dir, "sound.log")) as sound:
            for line in sound:
                ms, hz = line.split()
                log.append((int(ms), 0 if hz == "off" else int(hz)))
        return log

    def pictures(self, lines, times):
        """Screenshots at the given game-clock times."""
        shots = [f"at {t} shot shot{i}.png" for i, t in enumerate(times)]
        self.run(lines + shots)
        return [read_png(os.path.join(self.dir, f"shot{i}.png")) for i in range(len(times))]


def landings(log, since):
    """How many landing rumbles begin after the game-clock time since."""
    count, run, last = 0, 0, None
    for ms, hz in log:
        if hz == 0:
            continue
        if hz in RUMBLE_HZ and last is not None and ms - last == RUMBLE_STEP_MS:
            run += 1
        else:
            run = 1 if hz in RUMBLE_HZ else 0
        last = ms if hz in RUMBLE_HZ else None
        if run == RUMBLE_TONES and ms - (RUMBLE_TONES - 1) * RUMBLE_STEP_MS > since:
            count += 1
    return count


def carrier_steps(log):
    """The times of the last brick's carrier steps: the clicks (a tone of CLICK_HZ, off
    CLICK_MS later) after its last other tone."""
    clicks = []
    for i in range(len(log) - 1, -1, -1):
        ms, hz = log[i]
        if hz == 0:
            continue
        # The run may end within the last click.
        if hz != CLICK_HZ or (i + 1 < len(log) and log[i + 1] != (ms + CLICK_MS, 0)):
            break
        clicks.append(ms)
    return clicks[::-1]


def heights(picture, empty):
    result = []
    for column in range(COLUMNS):
        filled = [r for r in range(1, WELL_ROWS + 1) if cell(picture, r, column) != empty]
        result.append(WELL_ROWS + 1 - min(filled) if filled else 0)
    return result


def carrier_column(picture, empty):
    held = [c for c in range(COLUMNS) if cell(picture, 0, c) != empty]
    if len(held) != 1:
        raise RuntimeError(f"the carrier is not in one column: {held}")
    return held[0]


def columns_by_step(first, second, steps):
    """The carrier's column at each step, from its first two (it turns at either wall)."""
    columns, direction = [first, second], second - first
    while len(columns) < steps:
        if columns[-1] in (0, COLUMNS - 1):
            direction = -direction
        columns.append(columns[-1] + direction)
    return columns


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    game = Game(sys.argv[1])
    output = sys.argv[2] if len(sys.argv) > 2 else "game500.keys"
    lines = [f"seed {SEED}", START]
    log = game.run(lines)
    for brick in range(1, BRICKS + 1):
        steps = carrier_steps(log)
        # A step lasts from its click to the next; the middle of it is safe for a key.
        middles = [(a + b) // 2 for a, b in zip(steps, steps[1:])]
        first, second = game.pictures(lines, middles[:2])
        if game.empty is None:
            game.empty = cell(first, 1, 0)  # the first brick finds the well empty
        well = heights(first, game.empty)
        columns = columns_by_step(carrier_column(first, game.empty),
                                  carrier_column(second, game.empty), len(middles))
        # The lowest columns first, the earliest step over each.
        choices = sorted(range(len(middles)), key=lambda j: (well[columns[j]], j))
        for j in choices:
            if well[columns[j]] >= WELL_ROWS:
                raise RuntimeError(f"brick {brick}: the well is full ({well})")
            trial = lines + [f"at {middles[j]} SPACE"]
            log = game.run(trial)
            if landings(log, middles[j]) == 1:
                lines = trial
                break
        else:
            raise RuntimeError(f"brick {brick} lands in no column")
        print(f"brick {brick}: column {columns[j]} at {middles[j]} ms, well {well}",
              file=sys.stderr)
    with open(output, "w") as out:
        out.write("# A 500-brick game that drops every brick into the well (seed, then a SPACE\n"
                  "# for each brick over the lowest column), found by tools/find_brick_script.py.\n")
        out.write("\n".join(lines) + "\n" + ENDING + "\n")
    shutil.rmtree(game.dir)


if __name__ == "__main__":
    main()
