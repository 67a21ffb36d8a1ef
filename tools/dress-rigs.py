#!/usr/bin/env python3
"""Gives the character rigs their look: a SkinnedMeshRenderer on each rig's root and a MeshPart
(a primitive placed in the bone's space) on each bone. Run after editing the rigs' bones; it
replaces the parts it wrote before and leaves every other component alone. Then run
tools/make-scene.py, which copies the player's rig into the scene.

Sizes are primitive scales: a capsule is 2 tall and 1 wide, a box and a sphere 1 across."""
import json
import pathlib

TEMPLATES = pathlib.Path(__file__).resolve().parent.parent / "content" / "templates"
OURS = ("SkinnedMeshRenderer", "MeshPart")


def part(mesh, center, size, material=0, rotation=None):
    fields = {"mesh": mesh, "center": center, "size": size, "materialIndex": material}
    if rotation:
        fields["rotation"] = rotation
    return {"type": "MeshPart", "fields": fields}


def limb(length, thickness, material=0):
    """A capsule hanging from the bone down to the next joint."""
    return part("capsule", [0, -length / 2, 0], [thickness, length / 2, thickness], material)


BODY, SKIN, WHITE = 0, 1, 2

# The runner: about 1.8 tall, blue with skin-coloured head and forearms, white shoes.
PLAYER = {
    "materials": ["RunnerBody", "RunnerSkin", "RunnerWhite"],
    "shadowRadius": 0.42,
    "parts": {
        "Hips": [part("box", [0, 0.0, 0], [0.34, 0.2, 0.22])],
        "Spine": [part("box", [0, 0.1, 0], [0.33, 0.22, 0.2])],
        "Chest": [part("box", [0, 0.13, 0], [0.44, 0.32, 0.25])],
        "Head": [part("sphere", [0, 0.13, 0], [0.3, 0.31, 0.3], SKIN),
                 part("box", [0, 0.24, -0.02], [0.29, 0.08, 0.28], BODY)],
        "LeftUpperArm": [limb(0.28, 0.12)],
        "RightUpperArm": [limb(0.28, 0.12)],
        "LeftLowerArm": [limb(0.28, 0.1, SKIN)],
        "RightLowerArm": [limb(0.28, 0.1, SKIN)],
        "LeftUpperLeg": [limb(0.42, 0.15)],
        "RightUpperLeg": [limb(0.42, 0.15)],
        "LeftLowerLeg": [limb(0.4, 0.13), part("box", [0, -0.43, 0.05], [0.14, 0.08, 0.24], WHITE)],
        "RightLowerLeg": [limb(0.4, 0.13), part("box", [0, -0.43, 0.05], [0.14, 0.08, 0.24], WHITE)],
    },
}

# An enemy: about 1.2 tall, all one warm colour, so its dead colour covers it whole.
ENEMY = {
    "materials": ["EnemyBody"],
    "shadowRadius": 0.3,
    "parts": {
        "Hips": [part("box", [0, 0.0, 0], [0.24, 0.14, 0.16])],
        "Spine": [part("box", [0, 0.07, 0], [0.23, 0.16, 0.15])],
        "Chest": [part("box", [0, 0.08, 0], [0.3, 0.22, 0.18])],
        "Head": [part("sphere", [0, 0.1, 0], [0.26, 0.26, 0.26])],
        "LeftUpperArm": [limb(0.2, 0.085)],
        "RightUpperArm": [limb(0.2, 0.085)],
        "LeftLowerArm": [limb(0.2, 0.075)],
        "RightLowerArm": [limb(0.2, 0.075)],
        "LeftUpperLeg": [limb(0.26, 0.11)],
        "RightUpperLeg": [limb(0.26, 0.11)],
        "LeftLowerLeg": [limb(0.26, 0.1)],
        "RightLowerLeg": [limb(0.26, 0.1)],
    },
}


def dumps(value, indent=0):
    """JSON with lists of plain values on one line, as the rig files are written."""
    pad, inner = "  " * indent, "  " * (indent + 1)
    if isinstance(value, dict):
        if not value:
            return "{}"
        items = [f"{inner}{json.dumps(k)}: {dumps(v, indent + 1)}" for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(value, list):
        if all(not isinstance(v, (dict, list)) for v in value):
            return "[" + ", ".join(json.dumps(v) for v in value) + "]"
        return "[\n" + ",\n".join(inner + dumps(v, indent + 1) for v in value) + "\n" + pad + "]"
    return json.dumps(value)


def strip(obj):
    obj["components"] = [c for c in obj.get("components", []) if c.get("type") not in OURS]
    for child in obj.get("children", []):
        strip(child)


def dress(obj, parts, found):
    if obj["name"] in parts:
        obj.setdefault("components", []).extend(parts[obj["name"]])
        found.add(obj["name"])
    for child in obj.get("children", []):
        dress(child, parts, found)


def main():
    for name, look in (("PlayerRig", PLAYER), ("EnemyRig", ENEMY)):
        path = TEMPLATES / f"{name}.json"
        rig = json.loads(path.read_text())
        strip(rig)
        rig["components"].append({"type": "SkinnedMeshRenderer", "fields": {
            "materials": look["materials"], "castShadow": True, "shadowRadius": look["shadowRadius"]}})
        found = set()
        dress(rig, look["parts"], found)
        missing = set(look["parts"]) - found
        if missing:
            raise SystemExit(f"{path}: no bones named {sorted(missing)}")
        path.write_text(dumps(rig) + "\n")
        print(f"wrote {path}")


if __name__ == "__main__":
    main()
