#!/usr/bin/env python3
"""Side-by-side benchmark of pelkarc against the 7zz peer on the same archives.

Usage: bench/engine_bench.py [--work DIR] [--runs N] [--only TEXT]

Builds a deterministic corpus once (about 300 MB of mixed files and 100,000 small files) under
the work folder (default bench/corpus), makes the archives with 7zz, then times each pelkarc
command and its 7zz counterpart alternately, reporting the median wall time, the ratio and the
peak resident memory of each. Run it on an otherwise idle machine.
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PELKARC = os.path.join(ROOT, "build", "bin", "pelkarc")
WORDS = ("archive volume 压缩 文件 stream header codec 解压 block entry index folder "
         "window thread cancel progress 密码 engine format handler").split()


def make_mixed_corpus(folder):
    if os.path.exists(os.path.join(folder, ".done")):
        return
    shutil.rmtree(folder, ignore_errors=True)
    rng = random.Random(300)
    for i in range(60):  # compressible text, 2 MB each
        path = os.path.join(folder, "text", f"doc{i:03}.txt")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as out:
            written = 0
            while written < 2_000_000:
                line = " ".join(rng.choice(WORDS) for _ in range(12)) + f" {rng.randrange(10**6)}\n"
                out.write(line)
                written += len(line.encode())
    for i in range(20):  # incompressible, 5 MB each
        path = os.path.join(folder, "media", f"clip{i:02}.bin")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(rng.randbytes(5_000_000))
    for i in range(2000):  # medium files, half text half binary
        path = os.path.join(folder, "misc", f"d{i // 100:02}", f"f{i:04}.dat")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            if i % 2:
                out.write(rng.randbytes(40_000))
            else:
                out.write((" ".join(rng.choice(WORDS) for _ in range(4000))).encode()[:40_000])
    open(os.path.join(folder, ".done"), "w").close()


def make_small_files(folder, count=100_000):
    if os.path.exists(os.path.join(folder, ".done")):
        return
    shutil.rmtree(folder, ignore_errors=True)
    rng = random.Random(100)
    for i in range(count):
        sub = os.path.join(folder, f"g{i // 1000:03}")
        if i % 1000 == 0:
            os.makedirs(sub, exist_ok=True)
        with open(os.path.join(sub, f"s{i:06}.txt"), "wb") as out:
            out.write(rng.randbytes(rng.randrange(10, 201)))
    open(os.path.join(folder, ".done"), "w").close()


def run(argv, cwd=None):
    """Runs a command to completion; returns (seconds, peak RSS in MB)."""
    start = time.perf_counter()
    process = subprocess.Popen(argv, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        sys.exit(f"failed ({process.returncode}): {' '.join(argv)}\n{process.stderr.read().decode()}")
    return elapsed, usage.ru_maxrss / 1024


def make_archive(work, name, source_folder, switches):
    path = os.path.join(work, name)
    if not os.path.exists(path):
        print(f"making {name} ...", flush=True)
        run(["7zz", "a", "-bd", *switches, path, "."], cwd=source_folder)
    return path


ONLY = ""


def compare(label, ours, theirs, runs, prepare=None, limit=None, cwd=None):
    """Alternates the two commands `runs` times and prints medians and the ratio."""
    if ONLY not in label:
        return
    times = {"pelkarc": [], "7zz": []}
    memory = {"pelkarc": 0.0, "7zz": 0.0}
    for _ in range(runs):
        for who, argv in (("pelkarc", ours), ("7zz", theirs)):
            if prepare:
                prepare()
            seconds, peak = run(argv, cwd)
            times[who].append(seconds)
            memory[who] = max(memory[who], peak)
    ours_s, theirs_s = statistics.median(times["pelkarc"]), statistics.median(times["7zz"])
    ratio = ours_s / theirs_s
    verdict = "" if limit is None else ("  ok" if ratio <= limit else f"  OVER {limit:.2f}")
    print(f"{label:<34} pelkarc {ours_s:7.3f}s {memory['pelkarc']:7.1f}MB | 7zz {theirs_s:7.3f}s "
          f"{memory['7zz']:7.1f}MB | ratio {ratio:5.3f}{verdict}", flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", default=os.path.join(ROOT, "bench", "corpus"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--only", default="", help="run only the comparisons whose label contains this")
    args = parser.parse_args()
    global ONLY
    ONLY = args.only
    work = os.path.abspath(args.work)
    os.makedirs(work, exist_ok=True)
    mixed, small = os.path.join(work, "mixed"), os.path.join(work, "small")
    print("preparing corpus ...", flush=True)
    make_mixed_corpus(mixed)
    make_small_files(small)
    mixed7z = make_archive(work, "mixed.7z", mixed, ["-t7z", "-m0=LZMA2", "-mx5"])
    mixedzip = make_archive(work, "mixed.zip", mixed, ["-tzip", "-mm=Deflate", "-mx5"])
    small7z = make_archive(work, "small.7z", small, ["-t7z", "-mx5"])
    smallzip = make_archive(work, "small.zip", small, ["-tzip", "-mx5"])
    out = os.path.join(work, "out")

    def clear_out():
        shutil.rmtree(out, ignore_errors=True)

    print(f"\nmedian of {args.runs} alternating runs")
    for label, archive in (("7z LZMA2 level 5", mixed7z), ("zip Deflate level 5", mixedzip)):
        compare(f"extract {label}", [PELKARC, "extract", archive, out, "-o", "overwrite"],
                ["7zz", "x", "-bd", "-y", f"-o{out}", archive], args.runs, clear_out, 1.05)
        compare(f"test {label}", [PELKARC, "test", archive], ["7zz", "t", "-bd", archive], args.runs, None, 1.05)
    compare("list zip 100,000 entries", [PELKARC, "list", smallzip], ["7zz", "l", smallzip], args.runs, None, 1.05)
    def create_pair(label, kind, level, source, limit, durable_peer=False):
        archive = os.path.join(work, f"created.{kind}")

        def remove_archive():
            if os.path.exists(archive):
                os.remove(archive)

        method = ["-m0=LZMA2"] if kind == "7z" else ["-mm=Deflate"]
        if level == 0:
            method = ["-m0=Copy"] if kind == "7z" else ["-mm=Copy"]
        peer = ["7zz", "a", "-bd", f"-t{kind}", *method, f"-mx{level}", "-mmt2", archive, *sorted(os.listdir(source))]
        if durable_peer:
            # pelkarc syncs the archive to disk before it commits it; give the peer the same durability.
            peer = ["sh", "-c", '"$@" >/dev/null && sync "$0"', archive, *peer]
        compare(label, [PELKARC, "create", archive, *sorted(os.listdir(source)), "-t", kind, "-l", str(level),
                        "--threads", "2"], peer, args.runs, remove_archive, limit, cwd=source)
        remove_archive()

    create_pair("create 7z level 5", "7z", 5, mixed, 1.05)
    create_pair("create zip level 5", "zip", 5, mixed, 1.05)
    create_pair("create 7z level 0", "7z", 0, mixed, 1.10)
    create_pair("create zip level 0", "zip", 0, mixed, 1.10)
    create_pair("create 7z level 0, peer synced", "7z", 0, mixed, 1.10, durable_peer=True)
    create_pair("create zip level 0, peer synced", "zip", 0, mixed, 1.10, durable_peer=True)
    create_pair("create 7z 100,000 small files", "7z", 5, small, 1.10)
    create_pair("create zip 100,000 small files", "zip", 5, small, 1.10)
    compare("extract 7z 100,000 small files", [PELKARC, "extract", small7z, out, "-o", "overwrite"],
            ["7zz", "x", "-bd", "-y", f"-o{out}", small7z], args.runs, clear_out, 1.00)
    clear_out()


if __name__ == "__main__":
    main()
