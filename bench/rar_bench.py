#!/usr/bin/env python3
"""Side-by-side benchmark of RAR extraction: `pelkarc extract` against `bsdtar -xf`.

Usage: bench/rar_bench.py [--runs N] [--repeat K] [--bin FOLDER]

pelkarc opens and lists a RAR archive with the engine library and decodes it through libarchive;
bsdtar (libarchive's own tool) decodes it directly. The test archives in tests/data/rar are small,
so each measurement extracts the same archive K times in a row, into a fresh folder each time
(made and removed outside the timing). The two commands alternate, N measurements each; the
report gives the median wall time and the processor time (user + system) of the children. The
volume set goes to bsdtar as its parts joined into one file, which it reads as one stream.

A second table measures the same extractions inside one process each (build/bin/rarextract_bench):
the engine library is loaded once, so it shows the extraction path without the start of a program,
which for archives of a few hundred bytes is most of a command's time.
"""
import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BIN = os.path.join(ROOT, "build", "bin")
DATA = os.path.join(ROOT, "tests", "data", "rar")
VOLUMES = [f"test_read_format_rar5_multiarchive.part0{n}.rar" for n in range(1, 9)]
CASES = [
    ("RAR 4 compressed", ["test_read_format_rar_compress_normal.rar"]),
    ("RAR 4 filters", ["test_read_format_rar_filter.rar"]),
    ("RAR 5 compressed", ["test_read_format_rar5_compressed.rar"]),
    ("RAR 5 solid", ["test_read_format_rar5_solid.rar"]),
    ("RAR 5 volume set (8 parts)", VOLUMES),
]


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def measure(command_for, work, repeat):
    """Wall and processor seconds of `repeat` runs of command_for(destination)."""
    destinations = [os.path.join(work, f"out{i}") for i in range(repeat)]
    for destination in destinations:
        shutil.rmtree(destination, ignore_errors=True)
        os.makedirs(destination)
    cpu = children_cpu()
    start = time.perf_counter()
    for destination in destinations:
        subprocess.run(command_for(destination), check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    cpu = children_cpu() - cpu
    for destination in destinations:
        shutil.rmtree(destination)
    return wall, cpu


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--repeat", type=int, default=100)
    parser.add_argument("--bin", default=BIN)
    args = parser.parse_args()
    pelkarc = os.path.join(args.bin, "pelkarc")
    in_process = os.path.join(args.bin, "rarextract_bench")
    if not os.path.exists(pelkarc) or not os.path.exists(in_process) or not shutil.which("bsdtar"):
        sys.exit("needs build/bin/pelkarc and rarextract_bench (./pelk build) and bsdtar (libarchive-tools)")
    work = tempfile.mkdtemp(prefix="rarbench")
    try:
        print(f"One process per extraction, {args.repeat} extractions per measurement:\n")
        print("| Archive | pelkarc wall | bsdtar wall | ratio | pelkarc CPU | bsdtar CPU | ratio |")
        print("|---|---|---|---|---|---|---|")
        for label, files in CASES:
            first = os.path.join(DATA, files[0])
            joined = first
            if len(files) > 1:
                joined = os.path.join(work, "joined.rar")
                with open(joined, "wb") as out:
                    for name in files:
                        with open(os.path.join(DATA, name), "rb") as part:
                            out.write(part.read())
            ours = lambda destination: [pelkarc, "extract", first, destination, "-o", "overwrite"]
            theirs = lambda destination: ["bsdtar", "-xf", joined, "-C", destination]
            results = {"ours": [], "theirs": []}
            for run in range(args.runs):
                order = [("ours", ours), ("theirs", theirs)]
                if run % 2:
                    order.reverse()
                for key, command in order:
                    results[key].append(measure(command, work, args.repeat))
            wall = {key: statistics.median(w for w, _ in values) for key, values in results.items()}
            cpu = {key: statistics.median(c for _, c in values) for key, values in results.items()}
            print(f"| {label} | {wall['ours']:.3f} s | {wall['theirs']:.3f} s | "
                  f"{wall['ours'] / wall['theirs']:.3f} | {cpu['ours']:.3f} s | {cpu['theirs']:.3f} s | "
                  f"{cpu['ours'] / cpu['theirs']:.3f} |", flush=True)
        print(f"\nOne process per archive, engine loaded once, {args.repeat} extractions per measurement:\n")
        print("| Archive | engine path | bsdtar's loop | ratio |")
        print("|---|---|---|---|")
        for label, files in CASES:
            output = subprocess.run([in_process, str(args.runs), str(args.repeat), work] +
                                    [os.path.join(DATA, name) for name in files],
                                    check=True, capture_output=True, text=True).stdout
            ours, theirs = (float(value) for value in output.split())
            print(f"| {label} | {ours:.3f} s | {theirs:.3f} s | {ours / theirs:.3f} |", flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
