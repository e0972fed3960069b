#!/usr/bin/env python3
"""What reading GBK names costs a listing of 100,000 of them.

Usage: bench/names_bench.py [--work DIR] [--runs N]   (after ./pelk build)

Writes two ZIPs once into the work folder (default bench/corpus), with the same 100,000 random
Chinese names: one as a Chinese Windows writes them (GBK bytes, no UTF-8 flag), one as UTF-8 with
the flag. For each, build/bin/names_bench times the open and the recovery of the names within it.
"""
import argparse
import os
import random
import struct
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CHARACTERS = ("的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说"
              "产种面而方后多定行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机当使点"
              "从业本去把性好应开它合还因由其些然前外天政四日那社义事平形相全表间样与关各重新线内数正心反你明看原")


def write_zip(path, names, flags):
    """Empty stored entries; ZIP64 end records, since 100,000 entries do not fit the classic ones."""
    body, central = bytearray(), bytearray()
    for name in names:
        offset = len(body)
        body += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, flags, 0, 0, 0x21, 0, 0, 0, len(name), 0) + name
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, flags, 0, 0, 0x21, 0, 0, 0,
                               len(name), 0, 0, 0, 0, 0, offset) + name
    start = len(body)
    body += central
    end64 = len(body)
    body += struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, len(names), len(names), len(central), start)
    body += struct.pack("<IIQI", 0x07064B50, 0, end64, 1)
    body += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 0xFFFF, 0xFFFF, len(central), start, 0)
    with open(path, "wb") as out:
        out.write(body)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", default=os.path.join(ROOT, "bench", "corpus"))
    parser.add_argument("--runs", type=int, default=9)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    archives = {"gbk": os.path.join(args.work, "names100k-gbk.zip"),
                "utf-8": os.path.join(args.work, "names100k-utf8.zip")}
    if not all(os.path.exists(path) for path in archives.values()):
        rng = random.Random(14)
        names = []
        for i in range(100_000):
            folder = "".join(rng.choice(CHARACTERS) for _ in range(3))
            leaf = "".join(rng.choice(CHARACTERS) for _ in range(rng.randint(2, 6)))
            names.append(f"{folder}/{leaf}{i}.txt")
        write_zip(archives["gbk"], [name.encode("gbk") for name in names], 0)
        write_zip(archives["utf-8"], [name.encode("utf-8") for name in names], 0x800)
    program = os.path.join(ROOT, "build", "bin", "names_bench")
    for label, path in archives.items():
        print(f"{label:6}", end=" ", flush=True)
        subprocess.run([program, path, str(args.runs)], check=True, env=dict(os.environ, LANG="C.UTF-8"))


if __name__ == "__main__":
    main()
