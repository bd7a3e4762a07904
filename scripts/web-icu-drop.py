#!/usr/bin/env python3
"""Reads the item names of ICU's data file (icupkg -l) on standard input and
prints those the web game does without: every locale but English, Spanish
and Portuguese, and the parts the game never reads (collation, break
iteration, transliteration, spelled-out numbers, character names, charset
converters, display names of other languages and regions, units)."""
import re
import sys

LANGUAGES = ("en", "es", "pt")
DROP_TREES = ("coll/", "brkitr/", "translit/", "rbnf/", "lang/", "region/", "unit/")
DROP_FILES = ("unames.icu", "confusables.cfu", "cfu.cfu", "ulayout.icu", "uts46.nrm")
LOCALE = re.compile(r"^[a-z]{2,3}(_[A-Za-z0-9]+)*$")
KEEP_NAMES = {"root", "pool", "res_index"}

for line in sys.stdin:
    item = line.strip()
    if not item:
        continue
    base = item.rsplit("/", 1)[-1]
    stem = base.rsplit(".", 1)[0]
    drop = (
        item.startswith(DROP_TREES)
        or base in DROP_FILES
        or base.endswith((".cnv", ".spp"))
        or (base.endswith(".res") and stem not in KEEP_NAMES and LOCALE.match(stem)
            and stem.split("_")[0] not in LANGUAGES)
    )
    if drop:
        print(item)
