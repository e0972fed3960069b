#!/usr/bin/env python3
"""Listing speed of the main window: a folder of 100,000 files and an archive level of 100,000
entries, from NavigateToFolder and OpenArchive to listed rows, with the peak memory.

Usage: bench/mainwindow_bench.py [--work DIR]   (after ./pelk build)
"""
import argparse
import os
import shutil
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", default=os.path.join(ROOT, "bench", "corpus"))
    args = parser.parse_args()
    flat = os.path.join(args.work, "flat100k")
    archive = os.path.join(args.work, "flat100k.zip")
    if not os.path.exists(os.path.join(flat, ".done")):
        os.makedirs(flat, exist_ok=True)
        for i in range(100_000):
            with open(os.path.join(flat, f"文件{i:06}.txt"), "wb") as out:
                out.write(b"x" * (i % 200))
        open(os.path.join(flat, ".done"), "w").close()
    if not os.path.exists(archive):
        subprocess.run(["7zz", "a", "-bd", "-mx0", "-tzip", archive, "."], cwd=flat, check=True,
                       stdout=subprocess.DEVNULL)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LOCALAPPDATA=os.path.join(args.work, "settings"))
    program = os.path.join(ROOT, "build", "bin", "mainwindow_bench")
    for case, path in (("folder", flat), ("archive", archive)):
        shutil.rmtree(env["LOCALAPPDATA"], ignore_errors=True)  # start from the default folder each time
        subprocess.run([program, case, path], env=env, check=True)


if __name__ == "__main__":
    main()
