#!/usr/bin/env python3
"""Archives of a million entries: the main window and `pelkarc list` side by side with `7zz l`.

Three ZIPs are made once with Python's zipfile (stored, empty files, a few name extensions) and kept
in a cache folder, so that a run again starts at once:
  flat100k  100,000 entries, all but a folder of ten files in the root
  flat1m    1,000,000 entries the same way
  tree1m    1,000,000 files in 1,000 folders of 1,000 (the folders are not stored as entries)
  shuffled1m  the entries of flat1m in a random order (the same each time), so that a level is
            really sorted
Every measurement is a process of its own, its wall time and peak resident memory taken from the
system when it ends; the commands alternate and the median of the runs is reported:
  7zz l       the peer listing the archive (output thrown away), in the environment as it is (TZ
              unset on a usual desktop)
  7zz l TZ    the same with TZ naming the zone file, as pelkarc and the program set it for themselves
              (see platform/system/localzone.h): for reference only
  list        pelkarc list (output thrown away)
  window      OpenArchive to the listed rows (the main window's own timer; offscreen), and in the same
              process entering a folder, going up, filtering and listing the level again

Usage: bench/million_bench.py [--runs N] [--only flat100k,flat1m,tree1m,shuffled1m] [--build DIR] [--cache DIR]
                              [--open-only]
(after ./pelk build)
"""
import argparse
import os
import random
import re
import shutil
import statistics
import subprocess
import tempfile
import time
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXTENSIONS = (".txt", ".jpg", ".c", ".json", ".png", ".html", ".md", ".so")
WINDOW_STEPS = ("OpenArchive", "enter folder", "up", "filter", "filter cleared", "listed again (refresh)")


def write_archive(path, names):
    partial = path + ".partial"
    with zipfile.ZipFile(partial, "w", zipfile.ZIP_STORED) as archive:
        for number, name in enumerate(names):
            info = zipfile.ZipInfo(name, date_time=(2020 + number % 5, 1 + number % 12, 1 + number % 28,
                                                    number % 24, number % 60, 0))
            archive.writestr(info, b"")
    os.replace(partial, path)


def flat_names(count):
    for number in range(count - 11):
        yield f"file{number:07}{EXTENSIONS[number % len(EXTENSIONS)]}"
    yield "sub/"
    for number in range(10):
        yield f"sub/inner{number}.txt"


def tree_names(folders, files):
    for folder in range(folders):
        for number in range(files):
            yield f"folder{folder:04}/file{number:04}{EXTENSIONS[number % len(EXTENSIONS)]}"


def shuffled(names):
    names = list(names)
    random.Random(21).shuffle(names)
    return names


ARCHIVES = {
    "flat100k": lambda: flat_names(100_000),
    "flat1m": lambda: flat_names(1_000_000),
    "tree1m": lambda: tree_names(1_000, 1_000),
    "shuffled1m": lambda: shuffled(flat_names(1_000_000)),
}


def run(command, env=None, keep_output=False):
    """Wall seconds, peak resident MB, standard output and processor seconds of one process.

    A listing's output is thrown away unread: the peak a child reports starts from this process's
    own size when it was started, which must stay small."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.PIPE if keep_output else subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, env=env)
    output = process.stdout.read() if keep_output else b""
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        raise SystemExit(f"{command[0]} failed with {process.returncode}")
    return (wall, usage.ru_maxrss / 1024.0, output.decode("utf-8", "replace"),
            usage.ru_utime + usage.ru_stime)


def window_steps(output):
    steps = {}
    for line in output.splitlines():
        match = re.match(r"(.+?)\s+([0-9.]+) s\s+(\d+) rows.*?(?:cpu\s+([0-9.]+) s)?$", line)
        if match:
            cpu = float(match.group(4)) if match.group(4) else float("nan")
            steps[match.group(1).strip()] = (float(match.group(2)), int(match.group(3)), cpu)
    return steps


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--only", default=",".join(ARCHIVES))
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--cache", default=os.path.join(tempfile.gettempdir(), "pelk-million-bench"))
    parser.add_argument("--open-only", action="store_true",
                        help="time only OpenArchive (for builds whose mainwindow_bench has no browse case)")
    args = parser.parse_args()
    os.makedirs(args.cache, exist_ok=True)
    binaries = os.path.join(args.build, "bin")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LANG="C.UTF-8",
               LOCALAPPDATA=os.path.join(args.cache, "settings"))
    env.pop("TZ", None)
    pinned_zone = dict(env, TZ=":/etc/localtime")
    print(f"load average before: {os.getloadavg()[0]:.2f}; {args.runs} runs each, medians")
    for name in args.only.split(","):
        archive = os.path.join(args.cache, name + ".zip")
        if not os.path.exists(archive):
            print(f"making {archive} ...", flush=True)
            write_archive(archive, ARCHIVES[name]())
        commands = {
            "7zz l": ["7zz", "l", archive],
            "7zz l TZ": ["7zz", "l", archive],
            "list": [os.path.join(binaries, "pelkarc"), "list", archive],
            "window": [os.path.join(binaries, "mainwindow_bench"), "archive" if args.open_only else "browse",
                       archive],
        }
        results = {label: [] for label in commands}
        for _ in range(args.runs):
            for label, command in commands.items():
                shutil.rmtree(env["LOCALAPPDATA"], ignore_errors=True)
                results[label].append(run(command, pinned_zone if label == "7zz l TZ" else env,
                                          keep_output=label == "window"))
        def median(label, field):
            return statistics.median(r[field] for r in results[label])

        peer_wall, peer_peak, peer_cpu = median("7zz l", 0), median("7zz l", 1), median("7zz l", 3)
        list_wall, list_peak, list_cpu = median("list", 0), median("list", 1), median("list", 3)
        window_peak = median("window", 1)
        steps = [window_steps(r[2]) for r in results["window"]]
        print(f"\n{name}: load average {os.getloadavg()[0]:.2f}  (wall s, peak MB, processor s; ratios to 7zz l)")
        print(f"  7zz l                   {peer_wall:7.3f} s  {peer_peak:7.1f} MB  cpu {peer_cpu:7.3f} s")
        print(f"  7zz l, TZ set           {median('7zz l TZ', 0):7.3f} s  {median('7zz l TZ', 1):7.1f} MB"
              f"  cpu {median('7zz l TZ', 3):7.3f} s")
        print(f"  pelkarc list            {list_wall:7.3f} s  {list_peak:7.1f} MB  cpu {list_cpu:7.3f} s"
              f"   ratio {list_wall / peer_wall:.3f}, memory {list_peak / peer_peak:.2f}, cpu {list_cpu / peer_cpu:.3f}")
        for step in WINDOW_STEPS:
            times = [s[step] for s in steps if step in s]
            if not times:
                continue
            wall = statistics.median(t[0] for t in times)
            cpu = statistics.median(t[2] for t in times)
            line = f"  window {step:<24}{wall:7.3f} s  {times[0][1]:8} rows  cpu {cpu:7.3f} s"
            if step == "OpenArchive":
                line += (f"  peak {window_peak:7.1f} MB   ratio {wall / peer_wall:.3f},"
                         f" memory {window_peak / peer_peak:.2f}, cpu {cpu / peer_cpu:.3f}")
            print(line)

if __name__ == "__main__":
    main()
