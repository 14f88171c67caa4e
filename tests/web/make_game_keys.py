#!/usr/bin/env python3
"""Writes tests/web/game.keys, the whole game the browser test plays in the
page's fast mode and compares with the headless run of the same script.

One player, ANN, sets up; then the same few keys go round and round, one every
0.3 s of game time: the digits pick categories and values whenever the game
asks, RETURN ends any entry, N declines, and the computer-played contestants
answer the clues.  On the game's own question sets this plays a whole game
(both rounds, the final round, the champions register written) and declines
another.  What exactly happens does not matter to the test, as the browser must
simply do what the headless game does; a change in the game may make it end
elsewhere (then it ends when the keys run out).
    python3 tests/web/make_game_keys.py
"""
import pathlib

OPENING = ["wait 0.5", "key 1", "wait 0.5", "type ANN", "key RETURN", "wait 0.5",
           "key F", "wait 0.3", "key N"]
CYCLE = ["1", "2", "3", "4", "5", "6", "RETURN", "N"]
KEYS = 1400

lines = ["# Written by make_game_keys.py: a whole one-player game for the fast mode."]
lines += OPENING
for i in range(KEYS):
    lines += ["wait 0.3", "key " + CYCLE[i % len(CYCLE)]]
path = pathlib.Path(__file__).with_name("game.keys")
path.write_text("\n".join(lines) + "\n")
