#!/usr/bin/env python3
"""Writes content/scene.json: the game's one scene. The layout numbers live here, in canvas
units of a 540x960 portrait screen, so the UI can be re-tuned and regenerated in one go."""
import json
import pathlib

CONTENT = pathlib.Path(__file__).resolve().parent.parent / "content"

W, H = 540, 960
MARGIN = 22  # about 4 % of the width

WHITE, DARK = "#FFFFFF", "#1E2230"
RED, TRACK = "#EB5757", "#2B2F3ACC"
DIAMOND, GREEN = "#56CCF2", "#6FCF97"


def rect(anchor_min, anchor_max, pivot, size, pos):
    return {"type": "RectTransform", "fields": {
        "anchorMin": anchor_min, "anchorMax": anchor_max, "pivot": pivot,
        "sizeDelta": size, "anchoredPosition": pos}}


def stretch():
    return rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0])


def top(x_anchor, size, pos, pivot=None):
    return rect([x_anchor, 1], [x_anchor, 1], pivot or [x_anchor, 1], size, pos)


def image(color, sprite="", raycast=True, **fill):
    fields = {"color": color, "raycastTarget": raycast}
    if sprite:
        fields["sprite"] = sprite
    fields.update(fill)
    return {"type": "Image", "fields": fields}


def text(value, size, color=WHITE, align="MiddleCenter", bold=True):
    return {"type": "Text", "fields": {"text": value, "fontSize": size, "color": color,
                                       "alignment": align, "fontStyle": "Bold" if bold else "Normal",
                                       "raycastTarget": False}}


def obj(name, components, children=(), active=True, tag=None):
    o = {"name": name, "components": list(components), "children": list(children)}
    if not active:
        o["active"] = False
    if tag:
        o["tag"] = tag
    return o


def button(name, label, method, layout, color=GREEN):
    return obj(name, [layout, image(color, "rounded"),
                      {"type": "Button", "fields": {"onClick": [
                          {"target": "GameManager", "method": method}]}}],
               [obj("Label", [stretch(), text(label, 44)])])


def filled_bar(name, layout, fill_color, track_color=TRACK, amount=1.0):
    return obj(name, [layout, image(track_color, "rounded", raycast=False)], [
        obj("Fill", [rect([0, 0], [1, 1], [0.5, 0.5], [-8, -8], [0, 0]),
                     image(fill_color, "rounded", raycast=False, type="Filled",
                           fillMethod="Horizontal", fillAmount=amount)])])


menu = obj("PanelMenu", [stretch()], [
    obj("LevelText", [top(0.5, [400, 70], [0, -MARGIN - 70]), text("", 52),
                      {"type": "LevelText", "fields": {"beforeString": "Level "}}]),
    obj("HoldToRun", [rect([0.5, 0.25], [0.5, 0.25], [0.5, 0.5], [440, 80], [0, 0]),
                      text("Hold to run", 48)]),
    obj("SettingsButton", [top(0, [96, 96], [MARGIN, -MARGIN], [0, 1]), image(DARK, "gear"),
                           {"type": "Button", "fields": {"onClick": [
                               {"target": "Canvas/PanelMenu/SettingsButton", "method": "GameSettings.VibrationToggle"}]}},
                           {"type": "GameSettings", "fields": {"VibrationOff": "Canvas/PanelMenu/SettingsButton/Off"}}],
        [obj("Off", [stretch(), image(RED, "cross", raycast=False)])], tag="Settings"),
])

hud = obj("PanelHUD", [stretch()], [
    filled_bar("HealthBar", top(0.5, [300, 34], [0, -MARGIN]), RED),
    filled_bar("ProgressBar", top(0.5, [300, 18], [0, -MARGIN - 50]), GREEN, amount=0.0),
], active=False)

complete = obj("PanelComplete", [stretch()], [
    obj("Title", [rect([0.5, 0.7], [0.5, 0.7], [0.5, 0.5], [500, 90], [0, 0]), text("Level complete!", 56)]),
    obj("EarnedDiamond", [rect([0.5, 0.55], [0.5, 0.55], [0.5, 0.5], [300, 120], [0, 0]),
                          text("0", 96, DIAMOND), {"type": "EarnedDiamondText"}]),
    button("NextButton", "Next", "GameController.Retry",
           rect([0.5, 0.25], [0.5, 0.25], [0.5, 0.5], [W - 2 * MARGIN, 110], [0, 0])),
], active=False)

game_over = obj("PanelGameOver", [stretch()], [
    button("RetryButton", "Try again", "GameController.Retry",
           rect([0.5, 0.25], [0.5, 0.25], [0.5, 0.5], [W - 2 * MARGIN, 110], [0, 0]), color=RED),
], active=False)

counter = obj("DiamondCounter", [top(1, [170, 64], [-MARGIN, -MARGIN], [1, 1])], [
    obj("Icon", [rect([1, 0.5], [1, 0.5], [1, 0.5], [56, 56], [0, 0]), image(DIAMOND, "diamond", raycast=False)]),
    obj("Amount", [rect([0, 0], [1, 1], [0, 0.5], [-64, 0], [0, 0]), text("0", 44, align="MiddleRight")]),
])

canvas = obj("Canvas", [
    {"type": "Canvas", "fields": {"referenceResolution": [W, H], "matchWidthOrHeight": 0}},
    {"type": "CanvasController", "fields": {
        "PanelMenu": "Canvas/PanelMenu", "PanelHUD": "Canvas/PanelHUD",
        "PanelComplete": "Canvas/PanelComplete", "PanelGameOver": "Canvas/PanelGameOver",
        "healthBar": "Canvas/PanelHUD/HealthBar/Fill", "diamondIcon": "Canvas/DiamondCounter/Icon",
        "diamonAmount": "Canvas/DiamondCounter/Amount"}},
], [menu, hud, complete, game_over, counter])

# The jump down, over curve time 0..3.8: a short hop up, then down onto the next segment,
# exactly 10 lower. Keys are [time, height, in tangent, out tangent].
JUMP_CURVE = [[0, 0, 0, 2.4], [1.1, 1.6, 0, 0], [3.8, -10, -7.5, 0]]
LEVEL_COLORS = ["#A8D8EA", "#F6C1C1", "#C3E6CB", "#FFE29A", "#D7C4F0", "#B5EAD7", "#FFD3B6", "#C7CEEA"]
OBSTACLES = ["ObstacleBlock", "ObstacleSlider", "ObstacleSpinner", "ObstacleBreather", "ObstacleBricks"]


def player():
    """The runner: the rig's tree with the player's own parts on its root."""
    rig = json.loads((CONTENT / "templates" / "PlayerRig.json").read_text())

    def rename(value):
        # References inside the rig name its root; the root is "Player" here.
        if isinstance(value, str) and (value == "PlayerRig" or value.startswith("PlayerRig/")):
            return "Player" + value[len("PlayerRig"):]
        if isinstance(value, list):
            return [rename(v) for v in value]
        if isinstance(value, dict):
            return {k: rename(v) for k, v in value.items()}
        return value

    rig = rename(rig)
    rig["name"] = "Player"
    rig["tag"] = "Player"
    rig["layer"] = 9
    hang_points = []

    def collect(node, path):
        here = f"{path}/{node['name']}"
        if any(c["type"] == "HangPoint" for c in node.get("components", [])):
            hang_points.append(here)
        for child in node.get("children", []):
            collect(child, here)

    for child in rig.get("children", []):
        collect(child, "Player")
    # The rig brings the runner's capsule and kinematic body; the player's own component joins them.
    rig["components"] = rig.get("components", []) + [
        {"type": "Player", "fields": {"HangPoints": hang_points, "jumpCurve": JUMP_CURVE}},
    ]
    return rig


def finish_line():
    # Children 0 and 1 are the flag and the floor; every later child is a row of waiting enemies.
    rows = [obj(f"Row{r}", []) for r in range(8)]
    for r, row in enumerate(rows):
        row["position"] = [0, 0, 10 + 6 * r]
    floor = obj("Floor", [{"type": "BoxCollider", "fields": {"size": [24, 2, 105], "center": [0, -1, 27.5]}}],
                [obj("Confetti", [], active=False),
                 {"name": "Visual", "position": [0, -1, 27.5], "scale": [24, 2, 105],
                  "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "material": "#FFFFFF"}}]},
                 # The checkered band at the flag.
                 {"name": "Band", "position": [0, 0.01, 0], "scale": [24, 0.02, 2],
                  "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "material": "#1E2230"}}]}])
    floor["layer"] = 8
    flag = obj("Flag", [{"type": "BoxCollider", "fields": {"size": [24, 6, 1], "center": [0, 3, 0], "isTrigger": True}},
                        {"type": "FinishFlagTrigger"}])
    line = obj("FinishLine", [], [flag, floor] + rows)
    line["position"] = [0, -30, 460]
    return line


start_platform = obj("StartPlatform", [{"type": "BoxCollider", "fields": {"size": [24, 2, 40], "center": [0, -1, -3.7]}}],
                     [{"name": "Visual", "position": [0, -1, -3.7], "scale": [24, 2, 40],
                       "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "material": "#F4F1EA"}}]}])
start_platform["layer"] = 8

scene = {"objects": [
    obj("GameManager", [
        {"type": "GameController", "fields": {"PC": "Player", "LM": "LevelManager", "haptics": "GameManager"}},
        {"type": "Haptics"},
        {"type": "AnalyticsManager"},
    ]),
    obj("LevelManager", [
        # 0.3 m voxels: fine enough for 0.5 m agents, and the whole level build stays under 35 ms.
        {"type": "NavMeshSurface", "fields": {"obstacleTag": "Obstacle", "voxelSize": 0.3}},
        {"type": "LevelManager", "fields": {
            "navSurface": "LevelManager",
            "enemyTemplate": "template:EnemyRig",
            "enemyPlacerTemplate": "template:EnemyGroup",
            "groundTemplate": "template:Ground",
            "finishLine": "FinishLine",
            "confetti": "FinishLine/Floor/Confetti",
            "showerConfetti": "LevelManager/ShowerConfetti",
            "diamonTemplate": "template:Diamond",
            "obstacles": [f"template:{name}" for name in OBSTACLES],
            "buildings": [f"template:Building{k}" for k in range(1, 5)],
            "levelColors": LEVEL_COLORS,
            "simpleFogMat": "simpleFogMat"}}],
        [obj("ShowerConfetti", [], active=False)]),
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 10, -12], "rotation": [30, 0, 0],
     "components": [{"type": "Camera", "fields": {"fieldOfView": 60, "nearClipPlane": 0.3, "farClipPlane": 300}},
                    {"type": "CameraFollow", "fields": {"followTransform": "Player"}}],
     "children": [{"name": "Speedlines"}]},
    start_platform,
    player(),
    finish_line(),
    canvas,
    obj("EventSystem", [{"type": "EventSystem"}]),
]}

# The progress bar follows the player from the start to the finish line.
hud["children"][1]["components"].append({"type": "ProgressBar", "fields": {
    "fillImage": "Canvas/PanelHUD/ProgressBar/Fill", "PC": "Player", "FinishLine": "FinishLine"}})

out = CONTENT / "scene.json"
out.write_text(json.dumps(scene, indent=1) + "\n")
print(f"wrote {out}")
