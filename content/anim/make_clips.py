#!/usr/bin/env python3
"""Writes the characters' clips into clips/*.json.

Cycles (idle, runs, dance, hang) are sampled from a few sine waves per joint, densely enough
that straight interpolation between keys reads as smooth motion; one-off moves (jump, get-ups)
are key poses that ease into each other. Edit the numbers here and run the script again, or
edit the JSON by hand; the animator only reads the JSON.

Joint conventions of both rigs (every bone rests with no rotation, limbs hanging down -y):
  x on a leg or arm: negative swings it forward, positive backward
  x on a lower leg: positive bends the knee; x on a lower arm: negative bends the elbow
  x on hips, spine, chest, head: positive leans forward / nods down
  z on the left arm: negative lifts it out to the side; on the right arm, positive does
  y: positive turns to the right
Running with --check prints how high the soles are over each clip, as a sanity check of the
poses against the rigs' proportions.
"""
import json
import math
import os
import sys

TAU = 2 * math.pi
HERE = os.path.dirname(os.path.abspath(__file__))

# Proportions of the rigs, matching templates/PlayerRig.json and templates/EnemyRig.json.
PLAYER = {"hips": 0.95, "hip_drop": 0.05, "thigh": 0.42, "shin": 0.43, "sole": 0.05}
ENEMY = {"hips": 0.55, "hip_drop": 0.04, "thigh": 0.26, "shin": 0.22, "sole": 0.03}

BONES = ["Hips", "Spine", "Chest", "Head", "LeftUpperArm", "LeftLowerArm", "RightUpperArm", "RightLowerArm",
         "LeftUpperLeg", "LeftLowerLeg", "RightUpperLeg", "RightLowerLeg"]


def pos(y, z=0.0, x=0.0):
    return ("position", [x, y, z])


def bump(v, power=1.0):
    """The positive half of a wave, sharpened by `power`."""
    return max(0.0, v) ** power


# ---- cycles: functions of the phase p in [0, 2 pi); the left foot lands at p = 0 ----

def player_idle(p):
    s = math.sin(p)
    return {
        "Hips": {"position": [0, 0.955 + 0.01 * math.cos(p), 0], "rotation": [0, 0, 1.5 * s]},
        "Spine": [3 + 1.5 * s, 0, -1.5 * s],
        "Chest": [2 - 2.5 * s, 0, 0],
        "Head": [-3 + 2 * math.sin(p + 1), 5 * math.sin(p * 0.5) ** 3, 0],
        "LeftUpperArm": [3 + 3 * s, 0, -10 - 2 * s],
        "RightUpperArm": [3 + 3 * s, 0, 10 + 2 * s],
        "LeftLowerArm": [-12 - 3 * s, 0, 0],
        "RightLowerArm": [-12 - 3 * s, 0, 0],
        "LeftUpperLeg": [-5, 0, -3],
        "LeftLowerLeg": [9, 0, 0],
        "RightUpperLeg": [-5, 0, 3],
        "RightLowerLeg": [9, 0, 0],
    }


def run_pose(p, heavy):
    """The light run (heavy = 0) and the hunched run under a full load (heavy = 1) share
    their phase, so the blend between them stays in step."""
    c, s = math.cos(p), math.sin(p)
    mix = lambda light, loaded: light + (loaded - light) * heavy
    thigh = lambda q: mix(-8, -22) - mix(40, 26) * math.cos(q)
    knee = lambda q: mix(14, 34) + mix(85, 55) * bump(-math.sin(q), 1.5) + mix(10, 14) * bump(math.sin(2 * q)) * (q % TAU < math.pi / 2)
    arm = lambda q: mix(8, -18) + mix(55, 24) * math.cos(q)
    elbow = lambda q: mix(-85, -55) + mix(20, 10) * math.cos(q)
    return {
        "Hips": {"position": [0, mix(0.915, 0.895) - mix(0.035, 0.02) * math.cos(2 * p), 0],
                 "rotation": [mix(6, 10), mix(9, 12) * s, mix(0, 7) * s]},
        "Spine": [mix(10, 26), mix(-6, -4) * s, mix(0, -4) * s],
        "Chest": [mix(6, 18), mix(-10, -6) * s, 0],
        "Head": [mix(-16, -34), mix(3, 2) * s, mix(0, 4) * s],
        "LeftUpperLeg": [thigh(p), 0, -3],
        "RightUpperLeg": [thigh(p + math.pi), 0, 3],
        "LeftLowerLeg": [knee(p), 0, 0],
        "RightLowerLeg": [knee(p + math.pi), 0, 0],
        "LeftUpperArm": [arm(p), 0, mix(-10, -28)],
        "RightUpperArm": [arm(p + math.pi), 0, mix(10, 28)],
        "LeftLowerArm": [elbow(p + math.pi), 0, 0],
        "RightLowerArm": [elbow(p), 0, 0],
    }


def player_dance(p):
    """Two bounces a cycle, hips swaying once, arms up in a waving Y, knees lifting in turn."""
    s, s2 = math.sin(p), math.sin(2 * p)
    return {
        "Hips": {"position": [0.04 * s, 0.965 - 0.04 * math.cos(2 * p), 0], "rotation": [0, 18 * s, 12 * s]},
        "Spine": [4, -8 * s, -6 * s],
        "Chest": [-6, -8 * s, -8 * s],
        "Head": [-8 + 6 * s2, 0, 16 * math.sin(p + 0.6)],
        "LeftUpperArm": [-20 + 10 * s2, 0, -145 + 25 * s],
        "RightUpperArm": [-20 + 10 * s2, 0, 145 + 25 * s],
        "LeftLowerArm": [-25 - 25 * s2, 0, 0],
        "RightLowerArm": [-25 + 25 * s2, 0, 0],
        "LeftUpperLeg": [-60 * bump(s, 2), 0, -6],
        "LeftLowerLeg": [10 + 85 * bump(s, 2), 0, 0],
        "RightUpperLeg": [-60 * bump(-s, 2), 0, 6],
        "RightLowerLeg": [10 + 85 * bump(-s, 2), 0, 0],
    }


def enemy_idle(p):
    s = math.sin(p)
    return {
        "Hips": {"position": [0, 0.545 + 0.015 * math.cos(2 * p), 0], "rotation": [8, 0, 3 * s]},
        "Spine": [14, 4 * s, 0],
        "Chest": [8 + 3 * math.sin(2 * p), 0, -3 * s],
        "Head": [-22, 12 * math.sin(p + 0.8), 0],
        "LeftUpperArm": [-28 + 6 * s, 0, -26],
        "RightUpperArm": [-28 - 6 * s, 0, 26],
        "LeftLowerArm": [-40 + 10 * math.sin(2 * p), 0, 0],
        "RightLowerArm": [-40 - 10 * math.sin(2 * p), 0, 0],
        "LeftUpperLeg": [-22, 0, -10],
        "LeftLowerLeg": [34, 0, 0],
        "RightUpperLeg": [-22, 0, 10],
        "RightLowerLeg": [34, 0, 0],
    }


def enemy_run(p):
    """A scurry: short quick steps, body low and forward, arms thrown back and flapping."""
    c, s = math.cos(p), math.sin(p)
    thigh = lambda q: -18 - 42 * math.cos(q)
    knee = lambda q: 24 + 85 * bump(-math.sin(q), 1.4)
    return {
        "Hips": {"position": [0, 0.52 - 0.03 * math.cos(2 * p), 0], "rotation": [12, 10 * s, 4 * s]},
        "Spine": [20, -6 * s, 0],
        "Chest": [14, -8 * s, 0],
        "Head": [-32, 6 * s, 0],
        "LeftUpperLeg": [thigh(p), 0, -6],
        "RightUpperLeg": [thigh(p + math.pi), 0, 6],
        "LeftLowerLeg": [knee(p), 0, 0],
        "RightLowerLeg": [knee(p + math.pi), 0, 0],
        "LeftUpperArm": [55 + 20 * c, 0, -45 - 15 * math.sin(2 * p)],
        "RightUpperArm": [55 - 20 * c, 0, 45 + 15 * math.sin(2 * p)],
        "LeftLowerArm": [-30 - 15 * s, 0, 0],
        "RightLowerArm": [-30 + 15 * s, 0, 0],
    }


def enemy_hang(p):
    """Clinging like a koala to whatever is in front: the hips sit at the hang point, arms and
    legs wrap forward, and the body wriggles to hold on."""
    s, s2 = math.sin(p), math.sin(2 * p)
    return {
        "Hips": {"position": [0, 0.02 + 0.015 * s2, -0.04], "rotation": [-10 + 4 * s, 6 * s, 5 * s]},
        "Spine": [22 + 4 * s2, 0, -3 * s],
        "Chest": [16, -5 * s, 0],
        "Head": [-28, 18 * math.sin(p + 1.2), 0],
        "LeftUpperArm": [-115 + 8 * s, 0, -38],
        "RightUpperArm": [-115 - 8 * s, 0, 38],
        "LeftLowerArm": [-55 - 10 * s2, 0, 0],
        "RightLowerArm": [-55 + 10 * s2, 0, 0],
        "LeftUpperLeg": [-85 + 10 * s, 0, -30],
        "RightUpperLeg": [-85 - 10 * s, 0, 30],
        "LeftLowerLeg": [95 - 10 * s, 0, 0],
        "RightLowerLeg": [95 + 10 * s, 0, 0],
    }


# ---- key poses: (time, {bone: euler or {"position", "rotation"}}); left-out bones rest ----

PLAYER_JUMP = [
    (0.0, {"Hips": {"position": [0, 0.9, 0], "rotation": [8, 0, 0]}, "Spine": [12, 0, 0], "Chest": [8, 0, 0],
           "Head": [-18, 0, 0], "LeftUpperArm": [45, 0, -12], "RightUpperArm": [45, 0, 12],
           "LeftLowerArm": [-60, 0, 0], "RightLowerArm": [-60, 0, 0],
           "LeftUpperLeg": [-35, 0, -3], "LeftLowerLeg": [30, 0, 0], "RightUpperLeg": [25, 0, 3], "RightLowerLeg": [40, 0, 0]}),
    # Push off: arms thrown up, body stretched.
    (0.14, {"Hips": {"position": [0, 0.97, 0], "rotation": [4, 0, 0]}, "Spine": [0, 0, 0], "Chest": [-8, 0, 0],
            "Head": [-14, 0, 0], "LeftUpperArm": [-150, 0, -25], "RightUpperArm": [-150, 0, 25],
            "LeftLowerArm": [-20, 0, 0], "RightLowerArm": [-20, 0, 0],
            "LeftUpperLeg": [-70, 0, -4], "LeftLowerLeg": [80, 0, 0], "RightUpperLeg": [20, 0, 4], "RightLowerLeg": [30, 0, 0]}),
    # Tuck: knees to the chest, arms hugging them.
    (0.38, {"Hips": {"position": [0, 1.0, 0], "rotation": [-4, 0, 0]}, "Spine": [24, 0, 0], "Chest": [18, 0, 0],
            "Head": [-20, 0, 0], "LeftUpperArm": [-55, 0, -20], "RightUpperArm": [-55, 0, 20],
            "LeftLowerArm": [-70, 0, 0], "RightLowerArm": [-70, 0, 0],
            "LeftUpperLeg": [-105, 0, -8], "LeftLowerLeg": [130, 0, 0], "RightUpperLeg": [-100, 0, 8], "RightLowerLeg": [125, 0, 0]}),
    # Opening up for the drop, arms out for balance.
    (0.7, {"Hips": {"position": [0, 0.98, 0], "rotation": [0, 0, 0]}, "Spine": [10, 0, 0], "Chest": [4, 0, 0],
           "Head": [-10, 0, 0], "LeftUpperArm": [-30, 0, -80], "RightUpperArm": [-30, 0, 80],
           "LeftLowerArm": [-20, 0, 0], "RightLowerArm": [-20, 0, 0],
           "LeftUpperLeg": [-55, 0, -6], "LeftLowerLeg": [60, 0, 0], "RightUpperLeg": [-45, 0, 6], "RightLowerLeg": [50, 0, 0]}),
    # Reaching for the ground.
    (0.9, {"Hips": {"position": [0, 0.96, 0], "rotation": [0, 0, 0]}, "Spine": [4, 0, 0], "Chest": [0, 0, 0],
           "Head": [-6, 0, 0], "LeftUpperArm": [-70, 0, -95], "RightUpperArm": [-70, 0, 95],
           "LeftLowerArm": [-10, 0, 0], "RightLowerArm": [-10, 0, 0],
           "LeftUpperLeg": [-30, 0, -5], "LeftLowerLeg": [20, 0, 0], "RightUpperLeg": [-22, 0, 5], "RightLowerLeg": [15, 0, 0]}),
    # Landing: a deep, springy crouch.
    (1.05, {"Hips": {"position": [0, 0.74, 0], "rotation": [22, 0, 0]}, "Spine": [18, 0, 0], "Chest": [10, 0, 0],
            "Head": [-30, 0, 0], "LeftUpperArm": [-40, 0, -35], "RightUpperArm": [-40, 0, 35],
            "LeftLowerArm": [-40, 0, 0], "RightLowerArm": [-40, 0, 0],
            "LeftUpperLeg": [-75, 0, -6], "LeftLowerLeg": [95, 0, 0], "RightUpperLeg": [-70, 0, 6], "RightLowerLeg": [95, 0, 0]}),
]

# Get-ups start from a body lying on the floor with the root under the hips, facing along the
# body: from the hips towards the head when face down, from the head towards the hips when
# face up. They end in the enemy's idle stance.
ENEMY_GET_UP_FROM_BELLY = [
    (0.0, {"Hips": {"position": [0, 0.08, 0], "rotation": [90, 0, 0]}, "Head": [-20, 0, 0],
           "LeftUpperArm": [-20, 0, -60], "RightUpperArm": [-20, 0, 60],
           "LeftUpperLeg": [0, 0, -8], "RightUpperLeg": [0, 0, 8]}),
    # Hands under the shoulders, pushing up.
    (0.35, {"Hips": {"position": [0, 0.1, 0], "rotation": [80, 0, 0]}, "Spine": [-10, 0, 0], "Chest": [-12, 0, 0],
            "Head": [-30, 0, 0], "LeftUpperArm": [-85, 0, -12], "RightUpperArm": [-85, 0, 12],
            "LeftLowerArm": [-25, 0, 0], "RightLowerArm": [-25, 0, 0],
            "LeftUpperLeg": [0, 0, -8], "LeftLowerLeg": [10, 0, 0], "RightUpperLeg": [0, 0, 8], "RightLowerLeg": [10, 0, 0]}),
    # On all fours.
    (0.7, {"Hips": {"position": [0, 0.31, -0.05], "rotation": [80, 0, 0]}, "Spine": [0, 0, 0], "Chest": [-6, 0, 0],
           "Head": [-40, 0, 0], "LeftUpperArm": [-95, 0, -8], "RightUpperArm": [-95, 0, 8],
           "LeftUpperLeg": [-85, 0, -8], "LeftLowerLeg": [90, 0, 0], "RightUpperLeg": [-85, 0, 8], "RightLowerLeg": [90, 0, 0]}),
    # Sitting back onto the feet.
    (1.05, {"Hips": {"position": [0, 0.36, -0.08], "rotation": [40, 0, 0]}, "Spine": [16, 0, 0], "Chest": [8, 0, 0],
            "Head": [-30, 0, 0], "LeftUpperArm": [-60, 0, -20], "RightUpperArm": [-60, 0, 20],
            "LeftLowerArm": [-30, 0, 0], "RightLowerArm": [-30, 0, 0],
            "LeftUpperLeg": [-120, 0, -12], "LeftLowerLeg": [140, 0, 0], "RightUpperLeg": [-120, 0, 12], "RightLowerLeg": [140, 0, 0]}),
    (1.45, {"Hips": {"position": [0, 0.48, 0], "rotation": [14, 0, 0]}, "Spine": [14, 0, 0], "Chest": [8, 0, 0],
            "Head": [-22, 0, 0], "LeftUpperArm": [-35, 0, -26], "RightUpperArm": [-35, 0, 26],
            "LeftLowerArm": [-40, 0, 0], "RightLowerArm": [-40, 0, 0],
            "LeftUpperLeg": [-40, 0, -10], "LeftLowerLeg": [55, 0, 0], "RightUpperLeg": [-40, 0, 10], "RightLowerLeg": [55, 0, 0]}),
    (1.7, {"Hips": {"position": [0, 0.545, 0], "rotation": [8, 0, 0]}, "Spine": [14, 0, 0], "Chest": [8, 0, 0],
           "Head": [-22, 0, 0], "LeftUpperArm": [-28, 0, -26], "RightUpperArm": [-28, 0, 26],
           "LeftLowerArm": [-40, 0, 0], "RightLowerArm": [-40, 0, 0],
           "LeftUpperLeg": [-22, 0, -10], "LeftLowerLeg": [34, 0, 0], "RightUpperLeg": [-22, 0, 10], "RightLowerLeg": [34, 0, 0]}),
]

ENEMY_GET_UP_FROM_BACK = [
    (0.0, {"Hips": {"position": [0, 0.08, 0], "rotation": [-90, 0, 0]}, "Head": [10, 0, 0],
           "LeftUpperArm": [0, 0, -50], "RightUpperArm": [0, 0, 50],
           "LeftUpperLeg": [0, 0, -10], "RightUpperLeg": [0, 0, 10]}),
    # Sitting up, hands reaching for the knees.
    (0.4, {"Hips": {"position": [0, 0.1, 0], "rotation": [-50, 0, 0]}, "Spine": [35, 0, 0], "Chest": [25, 0, 0],
           "Head": [10, 0, 0], "LeftUpperArm": [-55, 0, -15], "RightUpperArm": [-55, 0, 15],
           "LeftLowerArm": [-15, 0, 0], "RightLowerArm": [-15, 0, 0],
           "LeftUpperLeg": [-40, 0, -10], "LeftLowerLeg": [20, 0, 0], "RightUpperLeg": [-40, 0, 10], "RightLowerLeg": [20, 0, 0]}),
    # Feet pulled in under the body.
    (0.8, {"Hips": {"position": [0, 0.28, -0.06], "rotation": [10, 0, 0]}, "Spine": [30, 0, 0], "Chest": [14, 0, 0],
           "Head": [-10, 0, 0], "LeftUpperArm": [-80, 0, -20], "RightUpperArm": [-80, 0, 20],
           "LeftLowerArm": [-20, 0, 0], "RightLowerArm": [-20, 0, 0],
           "LeftUpperLeg": [-125, 0, -12], "LeftLowerLeg": [145, 0, 0], "RightUpperLeg": [-125, 0, 12], "RightLowerLeg": [145, 0, 0]}),
    (1.2, {"Hips": {"position": [0, 0.42, 0], "rotation": [16, 0, 0]}, "Spine": [18, 0, 0], "Chest": [10, 0, 0],
           "Head": [-20, 0, 0], "LeftUpperArm": [-45, 0, -26], "RightUpperArm": [-45, 0, 26],
           "LeftLowerArm": [-40, 0, 0], "RightLowerArm": [-40, 0, 0],
           "LeftUpperLeg": [-60, 0, -10], "LeftLowerLeg": [80, 0, 0], "RightUpperLeg": [-60, 0, 10], "RightLowerLeg": [80, 0, 0]}),
    (1.5, {"Hips": {"position": [0, 0.545, 0], "rotation": [8, 0, 0]}, "Spine": [14, 0, 0], "Chest": [8, 0, 0],
           "Head": [-22, 0, 0], "LeftUpperArm": [-28, 0, -26], "RightUpperArm": [-28, 0, 26],
           "LeftLowerArm": [-40, 0, 0], "RightLowerArm": [-40, 0, 0],
           "LeftUpperLeg": [-22, 0, -10], "LeftLowerLeg": [34, 0, 0], "RightUpperLeg": [-22, 0, 10], "RightLowerLeg": [34, 0, 0]}),
]


def split(value):
    """A bone's entry: plain Euler angles, or {"position": .., "rotation": ..}."""
    if isinstance(value, dict):
        return value.get("rotation"), value.get("position")
    return value, None


def rounded(values, digits):
    return [round(v, digits) + 0.0 for v in values]


def sample_cycle(pose_at, length, keys):
    tracks = {}
    for i in range(keys + 1):
        t = length * i / keys
        pose = pose_at(TAU * (i % keys) / keys)
        for bone, value in pose.items():
            rotation, position = split(value)
            track = tracks.setdefault(bone, {})
            if rotation is not None:
                track.setdefault("rotation", []).append([round(t, 4), rounded(rotation, 1)])
            if position is not None:
                track.setdefault("position", []).append([round(t, 4), rounded(position, 3)])
    return tracks


def key_poses(poses, rest_hips):
    bones = {bone for _, pose in poses for bone in pose}
    tracks = {}
    for t, pose in poses:
        for bone in sorted(bones):
            rotation, position = split(pose.get(bone, [0, 0, 0]))
            track = tracks.setdefault(bone, {})
            track.setdefault("rotation", []).append([t, rounded(rotation or [0, 0, 0], 1)])
            if bone == "Hips":
                track.setdefault("position", []).append([t, rounded(position or [0, rest_hips, 0], 3)])
    return tracks


def clip(length, loop, interpolation, tracks, events=None):
    made = {"length": length, "loop": loop, "interpolation": interpolation, "bones": tracks}
    if events:
        made["events"] = [{"time": time, "method": method} for time, method in events]
    return made


def all_clips():
    return {
        "Idle": clip(2.0, True, "linear", sample_cycle(player_idle, 2.0, 16)),
        "Run": clip(0.5, True, "linear", sample_cycle(lambda p: run_pose(p, 0), 0.5, 16)),
        "HeavyRun": clip(0.72, True, "linear", sample_cycle(lambda p: run_pose(p, 1), 0.72, 16)),
        # He lands hard at the end of the jump and throws off every enemy riding him.
        "Jump": clip(1.05, False, "smooth", key_poses(PLAYER_JUMP, PLAYER["hips"]),
                     [(1.05, "Player.ExplosionEnemies")]),
        "Dance": clip(1.0, True, "linear", sample_cycle(player_dance, 1.0, 16)),
        "EnemyIdle": clip(1.2, True, "linear", sample_cycle(enemy_idle, 1.2, 12)),
        "EnemyRun": clip(0.36, True, "linear", sample_cycle(enemy_run, 0.36, 12)),
        "EnemyHang": clip(0.8, True, "linear", sample_cycle(enemy_hang, 0.8, 12)),
        "EnemyGetUpFromBelly": clip(1.7, False, "smooth", key_poses(ENEMY_GET_UP_FROM_BELLY, ENEMY["hips"])),
        "EnemyGetUpFromBack": clip(1.5, False, "smooth", key_poses(ENEMY_GET_UP_FROM_BACK, ENEMY["hips"])),
    }


def write_json(path, value):
    """One key per line, short lists kept on one line, so a diff shows which keys changed."""
    def fmt(v, indent):
        pad = "  " * indent
        if isinstance(v, dict):
            items = [f'{pad}  "{k}": {fmt(x, indent + 1)}' for k, x in v.items()]
            return "{\n" + ",\n".join(items) + "\n" + pad + "}"
        if isinstance(v, list) and v and isinstance(v[0], list) and isinstance(v[0][1], list):
            return "[\n" + ",\n".join(pad + "  " + json.dumps(x) for x in v) + "\n" + pad + "]"
        return json.dumps(v)
    with open(path, "w") as out:
        out.write(fmt(value, 0) + "\n")


# ---- sanity check: forward kinematics of the legs ----

def quat_euler(x, y, z):
    def axis_angle(ax, deg):
        h = math.radians(deg) / 2
        s = math.sin(h)
        return (math.cos(h), ax[0] * s, ax[1] * s, ax[2] * s)
    return qmul(qmul(axis_angle((0, 1, 0), y), axis_angle((1, 0, 0), x)), axis_angle((0, 0, 1), z))


def qmul(a, b):
    aw, ax, ay, az = a
    bw, bx, by, bz = b
    return (aw * bw - ax * bx - ay * by - az * bz, aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx, aw * bz + ax * by - ay * bx + az * bw)


def rotate(q, v):
    p = qmul(qmul(q, (0, *v)), (q[0], -q[1], -q[2], -q[3]))
    return p[1:]


def sample_track(keys, t):
    if t <= keys[0][0]:
        return keys[0][1]
    for (t0, v0), (t1, v1) in zip(keys, keys[1:]):
        if t <= t1:
            f = (t - t0) / (t1 - t0)
            return [a + (b - a) * f for a, b in zip(v0, v1)]
    return keys[-1][1]


def sole_heights(c, rig):
    tracks = c["bones"]
    heights = []
    for i in range(41):
        t = c["length"] * i / 40
        get = lambda bone: sample_track(tracks[bone]["rotation"], t) if bone in tracks else [0, 0, 0]
        hips_pos = sample_track(tracks["Hips"]["position"], t) if "position" in tracks.get("Hips", {}) else [0, rig["hips"], 0]
        hips_q = quat_euler(*get("Hips"))
        lowest = 10.0
        for side, x in (("Left", -1), ("Right", 1)):
            thigh_q = qmul(hips_q, quat_euler(*get(side + "UpperLeg")))
            knee = [a + b for a, b in zip(hips_pos, rotate(hips_q, (0.1 * x, -rig["hip_drop"], 0)))]
            knee = [a + b for a, b in zip(knee, rotate(thigh_q, (0, -rig["thigh"], 0)))]
            shin_q = qmul(thigh_q, quat_euler(*get(side + "LowerLeg")))
            ankle = [a + b for a, b in zip(knee, rotate(shin_q, (0, -rig["shin"], 0)))]
            lowest = min(lowest, ankle[1] - rig["sole"])
        heights.append(lowest)
    return heights


def main():
    clips = all_clips()
    os.makedirs(os.path.join(HERE, "clips"), exist_ok=True)
    for name, c in clips.items():
        write_json(os.path.join(HERE, "clips", name + ".json"), c)
    if "--check" in sys.argv:
        for name, c in clips.items():
            rig = ENEMY if name.startswith("Enemy") else PLAYER
            h = sole_heights(c, rig)
            print(f"{name:22s} lowest sole from {min(h):+.3f} to {max(h):+.3f}")


if __name__ == "__main__":
    main()
