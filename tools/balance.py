#!/usr/bin/env python3
"""Plays many seeded levels headless and reports how often they are completed: the bot
(--autoplay) and a runner who holds the finger down and never steers.

    tools/balance.py [--binary build/gcc/stairrun] [--seeds 50] [--levels 1-5] [--jobs 2]

Works from any folder: the default binary is the repository's build/gcc/stairrun, and a
--binary given relative is taken from the folder it is run in.
"""
import argparse
import concurrent.futures
import json
import pathlib
import subprocess
import sys
import tempfile

STILL_SCRIPT = "5 down 0.5 0.3\n"  # press once, hold, never move
REPOSITORY = pathlib.Path(__file__).resolve().parent.parent


def run_level(binary, seed, level, mode, seconds, content=None):
    with tempfile.TemporaryDirectory() as data:
        command = [binary, "--headless", "--seed", str(seed), "--level", str(level), "--seconds", str(seconds),
                   "--data-dir", data]
        if content:
            command += ["--content", content]
        if mode == "bot":
            command += ["--autoplay", "--levels", "1"]
        else:
            script = pathlib.Path(data) / "still.txt"
            script.write_text(STILL_SCRIPT)
            command += ["--input", str(script)]
        out = subprocess.run(command, capture_output=True, text=True, check=False)
    lines = [line for line in out.stdout.splitlines() if line.startswith("result ")]
    if out.returncode != 0 or not lines:
        raise RuntimeError(f"{' '.join(command)} failed ({out.returncode}): {out.stderr.strip()[-400:]}")
    result = json.loads(lines[-1][len("result "):])
    completed = result["state"] == "COMPLETE" or any(l["completed"] for l in result.get("levels") or [])
    return {"seed": seed, "level": level, "mode": mode, "completed": completed, "state": result["state"],
            "z": (result.get("runner") or {}).get("z"), "hung": [l["hung"] for l in result.get("levels") or []],
            "riding": [l.get("riding") for l in result.get("levels") or []]}


def parse_levels(text):
    low, _, high = text.partition("-")
    return list(range(int(low), int(high or low) + 1))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", default=str(REPOSITORY / "build" / "gcc" / "stairrun"))
    parser.add_argument("--seeds", type=int, default=50)
    parser.add_argument("--first-seed", type=int, default=1)
    parser.add_argument("--levels", default="1-5")
    parser.add_argument("--modes", default="bot,still")
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--content", help="content folder (default: the one the binary was built with)")
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    levels = parse_levels(args.levels)
    args.binary = str(pathlib.Path(args.binary).resolve())
    if not pathlib.Path(args.binary).is_file():
        sys.exit(f"balance.py: no game binary at {args.binary} (build it: cmake --build --preset gcc, or give --binary)")
    # A seed fixes the course's start whatever the level (a level only makes it longer), so every
    # level gets seeds of its own: each run is a different course.
    runs = [(seed + 1000 * (level - 1), level, mode) for mode in args.modes.split(",") for level in levels
            for seed in range(args.first_seed, args.first_seed + args.seeds)]
    results = []
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        futures = [pool.submit(run_level, args.binary, s, l, m, args.seconds, args.content) for s, l, m in runs]
        for future in concurrent.futures.as_completed(futures):
            results.append(future.result())
            if args.verbose:
                print(json.dumps(results[-1]), flush=True)
    for mode in args.modes.split(","):
        print(f"{mode}:")
        total = 0
        for level in levels:
            mine = [r for r in results if r["mode"] == mode and r["level"] == level]
            done = sum(r["completed"] for r in mine)
            total += done
            print(f"  level {level}: {done}/{len(mine)} completed")
        count = sum(1 for r in results if r["mode"] == mode)
        print(f"  all: {total}/{count} = {100.0 * total / max(count, 1):.1f}%")
    return 0


if __name__ == "__main__":
    sys.exit(main())
