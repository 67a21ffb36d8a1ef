#!/usr/bin/env python3
"""Kills the game at each write to its saved data while it completes a level, and checks that
Level and Diamond come back together: both as they were before the level, or both as the
completed level left them. A store the game cannot read afterwards fails too.

How: strace runs the game and sends it SIGKILL in place of the N-th pwrite64 to the
preference store or its journal (SQLite writes pages with pwrite64). A first run, traced
without a kill, tells which writes follow each level's "Complete" event in the analytics
log; those are the kill points. Runs with --levels 1 and 2 give the values each completion
saves; the values before a completion are what a kill at its first write leaves (Diamond is
also saved during play, as diamonds are picked up), and their Level must be the level played.

    level_complete_kill.py GAME [--seed N] [--jobs N]
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

STORE = "prefs.sqlite"
ANALYTICS = "analytics.jsonl"
LEVELS = 2
SECONDS = 60  # game time for LEVELS levels with the bot; each takes about 20 s
DEFAULTS = {"Level": 1, "Diamond": 0}  # what the game reads when a key is absent


def game_command(game, data, seed, levels):
    return [game, "--headless", "--data-dir", data, "--autoplay", "--levels", str(levels),
            "--seconds", str(SECONDS), "--seed", str(seed)]


def strace_prefix(data, trace_file, extra):
    paths = [os.path.join(data, STORE), os.path.join(data, STORE + "-journal")]
    command = ["strace", "-f", "-qq", "-o", trace_file]
    for path in paths + extra:
        command += ["-P", path]
    return command


def environment():
    env = dict(os.environ)
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    return env


def saved_values(game, data):
    """Level and Diamond as the game reads them, or an error naming what is wrong."""
    run = subprocess.run([game, "--data-dir", data, "--prefs"], capture_output=True, text=True,
                         env=environment(), timeout=60)
    if run.returncode != 0:
        return None, f"--prefs ended with status {run.returncode}: {run.stderr.strip()[:400]}"
    kept_aside = [name for name in os.listdir(data) if ".corrupt-" in name]
    if kept_aside:
        return None, f"the store was found damaged and kept aside as {kept_aside}"
    values = dict(DEFAULTS)
    for line in run.stdout.splitlines():
        key, _, value = line.partition("=")
        if key in values:
            values[key] = int(value)
    return (values["Level"], values["Diamond"]), None


def uninterrupted(game, seed, levels, work):
    data = tempfile.mkdtemp(prefix=f"levels{levels}-", dir=work)
    run = subprocess.run(game_command(game, data, seed, levels), capture_output=True, text=True,
                         env=environment(), timeout=300)
    if run.returncode != 0:
        sys.exit(f"kill test: the uninterrupted run with --levels {levels} ended with status "
                 f"{run.returncode}:\n{run.stdout[-2000:]}{run.stderr[-2000:]}")
    values, error = saved_values(game, data)
    if error:
        sys.exit(f"kill test: after the uninterrupted run with --levels {levels}: {error}")
    return values


# Courses on which the bot usually completes two levels. A change of play can make it lose one;
# the test is about the saves of a completion, not the bot, so it takes the next course.
CANDIDATE_SEEDS = (7, 6, 8, 1, 2, 3, 4, 5)


def playable_seed(game, work):
    for seed in CANDIDATE_SEEDS:
        level, _ = uninterrupted(game, seed, LEVELS, work)
        if level == LEVELS + 1:
            return seed
    sys.exit(f"kill test: the bot completed {LEVELS} levels on none of the courses {CANDIDATE_SEEDS}")


def kill_points(game, seed, work):
    """For each completed level, the ordinals of the store writes after its Complete event."""
    data = tempfile.mkdtemp(prefix="traced-", dir=work)
    trace = os.path.join(work, "trace")
    command = strace_prefix(data, trace, [os.path.join(data, ANALYTICS)])
    command[1:1] = ["-s", "256", "-e", "trace=pwrite64,write"]
    subprocess.run(command + game_command(game, data, seed, LEVELS), capture_output=True,
                   env=environment(), timeout=300, check=True)
    points = []  # one list per completion
    writes = 0
    collecting = None
    with open(trace) as lines:
        for line in lines:
            if re.search(r"\bpwrite64\(", line):
                writes += 1
                if collecting is not None:
                    collecting.append(writes)
            elif re.search(r"\bwrite\(", line):
                collecting = None
                if '\\"status\\":\\"Complete\\"' in line:
                    collecting = []
                    points.append(collecting)
    if len(points) != LEVELS:
        sys.exit(f"kill test: expected {LEVELS} Complete events in the analytics log, found {len(points)}")
    for level, writes_of_level in enumerate(points, 1):
        if not writes_of_level:
            sys.exit(f"kill test: level {level}'s completion wrote nothing to the store")
    return points


def killed_run(game, seed, work, point):
    data = tempfile.mkdtemp(prefix=f"kill{point}-", dir=work)
    command = strace_prefix(data, "/dev/null", [])
    command[1:1] = ["-e", "trace=pwrite64", "-e", f"inject=pwrite64:signal=KILL:when={point}"]
    run = subprocess.run(command + game_command(game, data, seed, LEVELS), capture_output=True,
                         text=True, env=environment(), timeout=300)
    if "result {" in run.stdout:
        return None, f"the run was not killed at write {point}: the game's writes changed since the traced run"
    values, error = saved_values(game, data)
    shutil.rmtree(data, ignore_errors=True)
    return values, error


def values_before(jobs, outcomes, level):
    """What a kill at the completion's first write leaves: nothing of the completion is saved."""
    first = next(i for i, job in enumerate(jobs) if job[0] == level)
    values, error = outcomes[first]
    if error:
        sys.exit(f"kill test: killed at level {level + 1}'s first completion write {jobs[first][1]}: {error}")
    if values[0] != level + 1:
        sys.exit(f"kill test: killed before level {level + 1}'s completion saved anything, Level is {values[0]}")
    return values


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("game")
    parser.add_argument("--seed", type=int, help="the course and the bot's play (default: the first of "
                        f"{CANDIDATE_SEEDS} on which the bot completes {LEVELS} levels)")
    parser.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1))
    options = parser.parse_args()
    if not shutil.which("strace"):
        sys.exit("kill test: strace is not installed (tools/setup installs it)")

    work = tempfile.mkdtemp(prefix="stairrun-kill-")
    try:
        if options.seed is None:
            options.seed = playable_seed(options.game, work)
        after = [uninterrupted(options.game, options.seed, levels, work) for levels in range(1, LEVELS + 1)]
        points = kill_points(options.game, options.seed, work)
        jobs = [(level, point) for level, level_points in enumerate(points) for point in level_points]
        failures = []
        with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
            outcomes = list(pool.map(lambda job: killed_run(options.game, options.seed, work, job[1]), jobs))
        before = [values_before(jobs, outcomes, level) for level in range(LEVELS)]
        for (level, point), (values, error) in zip(jobs, outcomes):
            allowed = (before[level], after[level])
            if error:
                failures.append(f"killed at write {point} (level {level + 1}'s completion): {error}")
            elif values not in allowed:
                failures.append(f"killed at write {point} (level {level + 1}'s completion): Level={values[0]} "
                                f"Diamond={values[1]}, neither {allowed[0]} as before nor {allowed[1]} as after")
        ranges = ", ".join(f"level {level + 1}: writes {p[0]}-{p[-1]}" for level, p in enumerate(points))
        print(f"kill test: {len(jobs)} kill points ({ranges}); (Level, Diamond) before/after each completion: "
              f"{list(zip(before, after))}")
        if failures:
            print("\n".join(failures))
            print(f"kill test: {len(failures)} of {len(jobs)} kill points left Level and Diamond apart")
            return 1
        print("kill test: every kill point left Level and Diamond both old or both new")
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
