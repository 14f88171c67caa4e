#!/usr/bin/env python3
"""Writes the key scripts of the replay tests.

Every game here is played on the fixture question set (every response RIGHT,
phrase key 1), with humans who always buzz in first (well before the earliest
moment a computer-played contestant can), so that nothing a computer decides
changes the course of the game.  The only things the scripts must know in
advance are the double-wager squares, which come from the game's random
generator: they are given below per scenario, as read from a run (the trace
shows "dd.dat" being read right after the value key of such a square).  After
a change that moves them, run the scenario, read them off and write the
scripts again:  python3 tests/replay/make_keys.py

With --fit BUILD_DIR the scenarios are run headless with that build, the
squares read off the traces (a game's turns are counted by their opening
sweep, and round two begins where "bd2.dat" is read), and the constants below
rewritten until the scripts play through.

A wait before each key lets the key arrive after the game has discarded the
keys typed ahead (a wait starts at the game's first look at the keyboard after
the previous key).
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
VALUES = [[100, 200, 300, 400, 500], [200, 400, 600, 800, 1000]]
BUZZERS = {1: [" "], 2: ["A", "L"], 3: ["A", " ", "L"]}


class Game:
    def __init__(self, players, comment):
        self.players = players
        self.lines = ["# " + line for line in comment.strip().splitlines()]
        self.scores = [0, 0, 0]
        self.round = 0
        self.in_control = 0
        self.used = None
        self.wanted = set()
        self.orders = []

    def want(self, name):
        """The shot's name the first time it is asked for, if this game takes
        it; None otherwise."""
        if name in self.wanted:
            self.wanted.discard(name)
            return name
        return None

    # -- script lines
    def key(self, name, wait=0.5, shot=None):
        if wait:
            self.lines.append(f"wait {wait}")
        if shot:
            self.shot(shot)
        if name == " ":
            name = "SPACE"
        self.lines.append(f"key {name}")

    def type(self, text, wait=0.5, shot=None):
        if wait:
            self.lines.append(f"wait {wait}")
        if shot:
            self.shot(shot)
        self.lines.append(f"type {text}")

    def shot(self, name):
        self.lines.append(f"shot {name}")

    def note(self, text):
        self.lines.append(f"# {text}")

    # -- setup
    def name_entry(self, name):
        self.type(name, shot=self.want("name-entry"))
        self.key("RETURN", wait=None)

    def figure(self, gender, new_characters=0):
        self.key(gender, shot=self.want("gender"))
        for _ in range(new_characters):
            self.key("Y", wait=0.3)
        self.key("N", wait=0.3, shot=self.want("new-character"))

    def start_round(self, which):
        self.round = which
        self.used = [[False] * 5 for _ in range(6)]

    def take(self, c, r):
        free = [row for row in range(5) if not self.used[c][row]]
        self.used[c][r] = True
        return len(free) > 1

    # -- turns
    def choose(self, c, r):
        self.key(str(c + 1), shot=self.want(f"board-round-{self.round + 1}"))
        if self.take(c, r):
            self.key(str(r + 1), shot=self.want("value-choice"))

    def respond(self, who, answer):
        """A buzz by `who`, the phrase key and the typed answer."""
        self.key(BUZZERS[self.players][who], wait=0.6, shot=self.want("clue-buzz-clock"))
        self.phrase_and_answer(answer)

    def phrase_and_answer(self, answer, final=False):
        self.key("1", wait=0.6, shot=self.want("final-private-turn" if final else "phrase-choice"))
        self.type(answer, wait=0.6)
        shot = self.want("final-typed" if final else "typed-response")
        if shot:
            self.lines.append("wait 0.5")
            self.shot(shot)
        self.key("RETURN", wait=None)

    def ordinary(self, c, r, responders):
        """responders: (contestant, right) in buzz order; the last one right
        or all three wrong."""
        self.choose(c, r)
        value = VALUES[self.round][r]
        for who, right in responders:
            self.respond(who, "RIGHT" if right else "WRONG")
            self.scores[who] += value if right else -value
            if right:
                self.in_control = who
                return

    def double(self, c, r, wager, right):
        self.choose(c, r)
        me = self.in_control
        if self.scores[me] < 5:
            self.key(str(VALUES[self.round].index(wager) + 1), shot=self.want("wager-value-choice"))
        else:
            self.type(str(wager), shot=self.want("wager-typed"))
            self.key("RETURN", wait=None)
        self.phrase_and_answer("RIGHT" if right else "WRONG")
        self.scores[me] += wager if right else -wager

    def between_rounds(self):
        self.key("SPACE", shot=self.want("round-two-title"))
        low = 1 if self.scores[0] > self.scores[1] else 0
        if self.scores[low] > self.scores[2]:
            low = 2
        self.in_control = low
        self.start_round(1)

    def write(self, name):
        with open(os.path.join(HERE, name), "w") as f:
            f.write("\n".join(self.lines) + "\n")


def round_order(keep_last=None):
    """The squares in the order they are chosen: column by column, one square
    (a square number) possibly kept for the end."""
    order = [(c, r) for c in range(6) for r in range(5)]
    if keep_last is not None:
        order.remove((keep_last % 6, keep_last // 6))
        order.append((keep_last % 6, keep_last // 6))
    return order


def play_round(game, doubles, answerers, last_double_wager=None):
    """All 30 squares in round order, the double-wager squares of the round
    (square numbers) where they fall."""
    game.orders.append(round_order(last_double_wager[0] if last_double_wager else None))
    order = game.orders[-1]
    for k, (c, r) in enumerate(order):
        square = r * 6 + c
        if square in doubles:
            if last_double_wager is not None and square == last_double_wager[0]:
                wager, right = game.scores[game.in_control], last_double_wager[1]
            elif game.scores[game.in_control] < 5:
                wager, right = VALUES[game.round][0], True
            else:
                wager, right = min(game.scores[game.in_control], VALUES[game.round][0]), True
            game.double(c, r, wager, right)
        else:
            game.ordinary(c, r, answerers(game, k))


def final_round(game, wagers, answers):
    game.key("X", shot=game.want("final-title"))
    game.key("X", shot=game.want("final-instructions"))
    for i in range(3):
        if i >= game.players:
            continue
        game.key("X", shot=game.want("final-can-begin"))
        if game.scores[i] <= 0:
            game.key("X", shot=game.want("final-not-enough"))
            continue
        game.type(str(wagers[i]), shot=game.want("final-wager"))
        game.key("RETURN", wait=None)
        game.phrase_and_answer(answers[i], final=True)


def game_end(game, again="N"):
    game.key("X", shot=game.want("day-champion"))
    game.key(again, shot=game.want("champions-after-game"))


def one_player():
    g = Game(1, """
A one-player game on the fixture set: ANN answers every clue right, keeps the
round-one double-wager square for the end and loses everything on it, so she
starts round two in control; she wins round two and the final round and enters
the empty champions register.
""")
    g.wanted = {"name-entry", "gender", "new-character", "board-round-1", "value-choice",
                "clue-buzz-clock", "phrase-choice", "typed-response", "wager-typed",
                "round-two-title", "board-round-2", "final-title", "final-instructions",
                "final-can-begin", "final-wager", "final-private-turn", "final-typed",
                "day-champion", "champions-after-game"}
    g.key("1", shot="number-of-players")
    g.name_entry("ANN")
    g.figure("F", new_characters=1)
    g.start_round(0)
    play_round(g, ROUND_ONE[1], lambda game, k: [(0, True)], last_double_wager=(ROUND_ONE[1][0], False))
    g.between_rounds()
    play_round(g, ROUND_TWO[1], lambda game, k: [(0, True)])
    final_round(g, [1000, 0, 0], ["RIGHT", "", ""])
    game_end(g)
    g.write("one-player.keys")
    return g


def two_players():
    g = Game(2, """
A two-player game with double-wager squares: BEN misses the first three clues
and ANN takes them; ANN misses the fourth and BEN takes it, so he is in control
with a score below $5 when he lands on the round-one double-wager square and
picks a value to wager.  Then ANN answers everything; BEN, lowest, starts
round two and ANN takes control back on the first clue.  BEN did not earn
enough for the final round; ANN plays it and wins.
""")
    g.wanted = {"wager-value-choice", "final-not-enough"}
    g.key("2")
    g.name_entry("ANN")
    g.figure("F")
    g.name_entry("BEN")
    g.figure("M", new_characters=1)
    g.start_round(0)

    def round_one(game, k):
        if k < 3:
            return [(1, False), (0, True)]
        return [(0, False), (1, True)] if k == 3 else [(0, True)]

    play_round(g, ROUND_ONE[2], round_one)
    g.between_rounds()
    play_round(g, ROUND_TWO[2], lambda game, k: [(0, True)])
    final_round(g, [500, 0, 0], ["RIGHT", "WRONG", ""])
    game_end(g)
    g.write("two-players.keys")
    return g


def three_players():
    g = Game(3, """
A three-player game with a returning champion: the register holds CHAMP; the
first contestant comes back as CHAMP, BEN picks CHAMP too (NAME TAKEN), leaves
the list with ESC and types his name; CAROL types CHAMP (NAME TAKEN) and then
her own name.  The clues go round the three contestants; the double-wager
squares are played where they fall.  The returning champion wins and her
register total grows by the day's score.
""")
    g.key("3")
    g.key("Y", shot="returning-champion-question")
    g.key("RETURN", shot="champions-list-to-choose")
    g.key("Y")           # BEN: returning champion?
    g.key("RETURN", wait=0.5)  # CHAMP is taken
    g.key("ESC", wait=2.5)
    g.name_entry("BEN")
    g.figure("M")
    g.key("N")           # CAROL: not a returning champion
    g.name_entry("CHAMP")
    g.name_entry("CAROL")
    g.figure("F", new_characters=2)
    g.start_round(0)
    play_round(g, ROUND_ONE[3], lambda game, k: [(k % 3, True)])
    g.between_rounds()
    play_round(g, ROUND_TWO[3], lambda game, k: [((k + 1) % 3, True)] if k % 4 else [(0, True)])
    final_round(g, [1000, 0, 0], ["RIGHT", "RIGHT", "WRONG"])
    game_end(g)
    g.write("three-players.keys")
    return g


def quit_mid_clue():
    g = Game(1, """
END in the middle of a clue: ANN has buzzed in and is typing; the quit box is
confirmed with END and the run ends without writing the champions register.
""")
    g.key("1")
    g.name_entry("ANN")
    g.figure("F")
    g.start_round(0)
    g.choose(0, 0)
    g.key(" ", wait=0.6)
    g.key("1", wait=0.6)
    g.type("RIG", wait=0.6)
    g.shot("typing")
    g.key("END", wait=None)
    g.key("END", wait=0.5)
    g.write("quit-mid-clue.keys")
    return g


# The double-wager squares each scenario meets, by number of players: round
# one's single square, round two's two squares.
ROUND_ONE = {1: [7], 2: [7], 3: [7]}
ROUND_TWO = {1: [14, 3], 2: [24, 11], 3: [21, 22]}

SCENARIOS = {"one-player": one_player, "two-players": two_players,
             "three-players": three_players, "quit-mid-clue": quit_mid_clue}


def champions_fixture():
    """The register the three-player game starts with: CHAMP, $5,000, the
    fourth female figure."""
    return b"CHAMP\0\0\0" + struct.pack("<ihh", 5000, 3, 1) + bytes(16 * 9)


def run(name, build):
    """Runs a scenario headless; gives its exit status and trace lines."""
    with tempfile.TemporaryDirectory() as d:
        game = os.path.join(build, "game")
        for f in os.listdir(game):
            if f.endswith((".dat", ".esi")):
                shutil.copy(os.path.join(game, f), d)
        subprocess.run([os.path.join(build, "trivoram-tool"), "pack",
                        os.path.join(HERE, "fixture-set.txt"), "-o", os.path.join(d, "k1.kvq")],
                       check=True, stdout=subprocess.DEVNULL)
        for i in range(2, 39):
            shutil.copy(os.path.join(d, "k1.kvq"), os.path.join(d, f"k{i}.kvq"))
        if name == "three-players":
            with open(os.path.join(d, "champs.kv"), "wb") as f:
                f.write(champions_fixture())
        trace = os.path.join(d, "run.trace")
        status = subprocess.run([os.path.join(build, "trivoram"), "--headless", "--dir", d,
                                 "--keys", os.path.join(HERE, name + ".keys"), "--trace", trace],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
        with open(trace) as f:
            return status, f.read().splitlines()


def doubles_met(lines, orders):
    """The squares on which the double-wager title came, per round."""
    met = [[], []]
    which, turn = 0, -1
    for line in lines:
        if "bd2.dat" in line and "file-open" in line:
            which, turn = 1, -1
        elif line.endswith("tune TUNE_CLUE_SWEEP"):
            turn += 1
        elif "file-open dd.dat" in line and 0 <= turn < 30 and which < len(orders):
            c, r = orders[which][turn]
            met[which].append(r * 6 + c)
    return met


def fit(build):
    global ROUND_ONE, ROUND_TWO
    for players, name in ((1, "one-player"), (2, "two-players"), (3, "three-players")):
        for attempt in range(6):
            g = SCENARIOS[name]()
            status, lines = run(name, build)
            met = doubles_met(lines, g.orders)
            print(f"{name}: status {status}, double-wager squares met {met}")
            if status == 0 and met[0] == ROUND_ONE[players] and sorted(met[1]) == sorted(ROUND_TWO[players]):
                break
            # What the first rounds met is right up to the first square the
            # script did not expect; keep that much and try again.
            if met[0][:1]:
                ROUND_ONE[players] = met[0][:1]
            known = [sq for sq in met[1] if sq in ROUND_TWO[players]]
            fresh = [sq for sq in met[1] if sq not in ROUND_TWO[players]][:1]
            ROUND_TWO[players] = (known + fresh + [-1, -1])[:2]
        else:
            sys.exit(f"{name}: the scripts do not settle")
    with open(__file__) as f:
        text = f.read()
    text = re.sub(r"^ROUND_ONE = .*$", f"ROUND_ONE = {ROUND_ONE}", text, flags=re.M)
    text = re.sub(r"^ROUND_TWO = .*$", f"ROUND_TWO = {ROUND_TWO}", text, flags=re.M)
    with open(__file__, "w") as f:
        f.write(text)


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--fit":
        fit(sys.argv[2])
    for make in SCENARIOS.values():
        make()
