#!/usr/bin/env python3
"""Writes content/scene.json: the game's one scene. The layout numbers live here, in canvas
units of a 540x960 portrait screen, so the UI can be re-tuned and regenerated in one go.
Also writes content/templates/RagdollDummy.json, the dummy beside the start, from the dressed
enemy rig; run it after tools/dress-rigs.py."""
import json
import pathlib

from content_paths import retarget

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


def text(value, size, color=WHITE, align="MiddleCenter", bold=True, fit_down_to=None):
    """A label; with `fit_down_to`, one that stays on one line, drawn as small as that if need be."""
    fields = {"text": value, "fontSize": size, "color": color, "alignment": align,
              "fontStyle": "Bold" if bold else "Normal", "raycastTarget": False}
    if fit_down_to:
        fields.update(shrinkToFit=True, minFontSize=fit_down_to)
    return {"type": "Text", "fields": fields}


def obj(name, components, children=(), active=True, tag=None):
    o = {"name": name, "components": list(components), "children": list(children)}
    if not active:
        o["active"] = False
    if tag:
        o["tag"] = tag
    return o


SHADE, PANEL_DIM = "#1E22308C", "#1E223066"


def button(name, label, method, layout, color=GREEN, icon=None):
    """A wide pill with a bold label: a thumb-sized target across the lower third."""
    children = [obj("Label", [stretch(), text(label, 48)])]
    if icon:
        children.append(obj("Icon", [rect([1, 0.5], [1, 0.5], [1, 0.5], [52, 52], [-34, 0]),
                                     image(WHITE, icon, raycast=False)]))
    return obj(name, [layout, image(color, "pill"),
                      {"type": "Button", "fields": {"onClick": [
                          {"target": "GameManager", "method": method}]}}], children)


def filled_bar(name, layout, fill_color, track_color=TRACK, amount=1.0):
    return obj(name, [layout, image(track_color, "pill", raycast=False)], [
        obj("Fill", [rect([0, 0], [1, 1], [0.5, 0.5], [-8, -8], [0, 0]),
                     image(fill_color, "pill", raycast=False, type="Filled",
                           fillMethod="Horizontal", fillAmount=amount)])])


def centered(y_anchor, size, pos=(0, 0)):
    return rect([0.5, y_anchor], [0.5, y_anchor], [0.5, 0.5], size, list(pos))


def bottom(size, y, x=0):
    """Centred on a point `y` canvas units above the screen's bottom edge."""
    return rect([0.5, 0], [0.5, 0], [0.5, 0.5], size, [x, y])


def intro(delay=0.0, scale=0.85, sound=""):
    """The panel's entrance: its contents wait `delay` seconds, then fade and grow in from `scale`,
    with `sound` as they begin to show."""
    fields = {"delay": delay, "duration": 0.3, "startScale": scale}
    if sound:
        fields["sound"] = sound
    return {"type": "PanelIntro", "fields": fields}


RUNNER_BLUE = "#2F80ED"
# The blinking hint's lowest alpha, 64 %, on a pill dark enough that even then the words keep
# 3:1 against it over the pale ground.
HINT_FLOOR, HINT_BACK = "#FFFFFFA3", "#1E2230BF"
# The hints under the runner, bottom up: a strip with a runner dot sliding from side to side
# (steering), a finger tracing a figure of eight (hold and move), and the blinking words with
# two chevrons bobbing ahead (run forward). They are the menu panel's children, so they go
# when play begins. FingerPath's reach is in screen pixels, the same as canvas units on the
# 540-wide layout; everything else is in canvas units.
STEER_Y, FINGER_Y, WORDS_Y = 62, 158, 262
STEER_HALF = 150  # the dot's swing either side of the middle
hints = [
    obj("SteerHint", [bottom([2 * STEER_HALF + 120, 48], STEER_Y)], [
        obj("Track", [centered(0.5, [2 * STEER_HALF + 40, 10]), image(SHADE, "pill", raycast=False)]),
        dict(obj("ArrowLeft", [centered(0.5, [36, 36], (-STEER_HALF - 42, 0)), image(DARK, "arrow", raycast=False)]),
             rotation=[0, 0, 180]),
        obj("ArrowRight", [centered(0.5, [36, 36], (STEER_HALF + 42, 0)), image(DARK, "arrow", raycast=False)]),
        obj("Dot", [centered(0.5, [40, 40]), image(DARK, "circle", raycast=False),
                    {"type": "XDragInstruct", "fields": {"left": -STEER_HALF, "right": STEER_HALF}}], [
            obj("Runner", [centered(0.5, [26, 26]), image(RUNNER_BLUE, "circle", raycast=False)]),
        ]),
        # Over the strip, pointing down at it: slides 200 to either side on the clock, the whole
        # width the finger may use, and stops where it is when play begins.
        dict(obj("Pointer", [centered(0.5, [24, 24], (0, 34)), image(DARK, "arrow", raycast=False),
                             {"type": "Pointer"}]),
             rotation=[0, 0, -90]),
    ]),
    # Centred on its start point; the figure reaches 60 to either side and 16 up and down.
    obj("Finger", [bottom([84, 84], FINGER_Y), image(DARK, "finger", raycast=False),
                   {"type": "FingerPath", "fields": {"xLength": 60, "yLength": 16}}]),
    # The words blink on a steady pill, which keeps them legible over the pale ground, above a
    # steady copy at 64 %: however far the blink fades, the hint never goes below that.
    obj("HintBack", [bottom([380, 80], WORDS_Y), image(HINT_BACK, "pill", raycast=False)], [
        obj("Steady", [centered(0.5, [440, 76]), text("Hold to run", 52, color=HINT_FLOOR)]),
        obj("HoldToRun", [centered(0.5, [440, 76]), text("Hold to run", 52), {"type": "TextReminderScript"}], [
            # Pointing up the course, bobbing 8 units: run forward.
            dict(obj(f"Chevron{side}", [centered(0.5, [48, 48], (x, 0)), image(DARK, "arrow", raycast=False),
                                        {"type": "ArrowScript", "fields": {"margin": 8}}]),
                 rotation=[0, 0, 90])
            for side, x in (("Left", -222), ("Right", 222))
        ]),
    ]),
]

# The menu fades in without growing: its buttons stay where a quick first tap expects them.
menu = obj("PanelMenu", [stretch(), intro(scale=1.0)], [
    # Below the settings button's row (96 high), so a long "Level 1234" never runs under it.
    obj("LevelText", [top(0.5, [400, 76], [0, -MARGIN - 108]), text("", 60),
                      {"type": "LevelText", "fields": {"beforeString": "Level "}}]),
    *hints,
    obj("SettingsButton", [top(0, [96, 96], [MARGIN, -MARGIN], [0, 1]), image("#FFFFFFE6", "circle"),
                           {"type": "Button", "fields": {"onClick": [
                               {"target": "Canvas/PanelMenu/SettingsButton", "method": "GameSettings.VibrationToggle"}]}},
                           {"type": "GameSettings", "fields": {"VibrationOff": "Canvas/PanelMenu/SettingsButton/Off"}}],
        [obj("Icon", [centered(0.5, [60, 60]), image(DARK, "vibration", raycast=False)]),
         obj("Off", [centered(0.5, [70, 70]), image(RED, "cross", raycast=False)])], tag="Settings"),
    # Beside it and like it, the sound switch; its own tag keeps a tap on it from starting play.
    obj("SoundButton", [top(0, [96, 96], [MARGIN + 96 + 18, -MARGIN], [0, 1]), image("#FFFFFFE6", "circle"),
                        {"type": "Button", "fields": {"onClick": [
                            {"target": "Canvas/PanelMenu/SoundButton", "method": "SoundSettings.SoundToggle"}]}},
                        {"type": "SoundSettings", "fields": {"SoundOff": "Canvas/PanelMenu/SoundButton/Off"}}],
        [obj("Icon", [centered(0.5, [60, 60]), image(DARK, "speaker", raycast=False)]),
         obj("Off", [centered(0.5, [70, 70]), image(RED, "cross", raycast=False)])], tag="Sound"),
])

# On the first level, until the player steers, a hint to steer shows below the runner as an
# obstacle comes up: the words on a pill, between two arrows pointing out to the sides.
steer_reminder = obj("SteerReminder", [bottom([460, 84], 170), {"type": "SteerReminder", "fields": {
    "onLevel": 1, "reach": 30, "steeredYaw": 8}}], [
    obj("Hint", [stretch()], [
        obj("Back", [centered(0.5, [360, 76]), image(HINT_BACK, "pill", raycast=False)]),
        obj("Words", [centered(0.5, [340, 70]), text("Slide to steer", 44)]),
        dict(obj("ArrowLeft", [centered(0.5, [44, 44], (-206, 0)), image(DARK, "arrow", raycast=False)]),
             rotation=[0, 0, 180]),
        obj("ArrowRight", [centered(0.5, [44, 44], (206, 0)), image(DARK, "arrow", raycast=False)]),
    ], active=False),
])

hud = obj("PanelHUD", [stretch(), intro()], [
    filled_bar("HealthBar", top(0.5, [200, 32], [-10, -MARGIN - 8]), RED),
    filled_bar("ProgressBar", top(0.5, [200, 16], [-10, -MARGIN - 52]), GREEN, amount=0.0),
    steer_reminder,
], active=False)

# The stopped runner dances on his tile, somewhere between the finish line and the far end of
# the tiles: the upper two thirds of the screen. The panel keeps to the band below, over the
# road already run, and lets the dance be seen for a moment before it shows.
COMPLETE_BAND = 380
complete = obj("PanelComplete", [stretch(), intro(1.2, sound="panel")], [
    obj("Band", [rect([0, 0], [1, 0], [0.5, 0], [0, COMPLETE_BAND], [0, 0]), image(PANEL_DIM, raycast=False)]),
    obj("Title", [bottom([W, 80], 322), text("Level complete!", 52)]),
    obj("EarnedIcon", [bottom([80, 80], 226, -190), image(DIAMOND, "diamond", raycast=False)]),
    # "19999 × 5 = 99995" is as long as the line gets: it shrinks to stay on one line.
    obj("EarnedDiamond", [bottom([380, 96], 226, 50),
                          text("0", 72, WHITE, align="MiddleLeft", fit_down_to=30), {"type": "EarnedDiamondText"},
                          {"type": "EarnedCountUp", "fields": {"delay": 0.15, "stepTime": 0.06, "maxSteps": 20}}]),
    button("NextButton", "Next", "GameController.Retry", bottom([W - 2 * MARGIN - 40, 116], 92), icon="play"),
], active=False)

# The fall is seen first; then the dim, the words and the button.
game_over = obj("PanelGameOver", [stretch(), image(PANEL_DIM, raycast=False), intro(0.7, sound="panel")], [
    obj("Title", [centered(0.62, [520, 90]), text("Game over", 62)]),
    button("RetryButton", "Try again", "GameController.Retry",
           centered(0.25, [W - 2 * MARGIN - 40, 116]), color=RED),
], active=False)

counter = obj("DiamondCounter", [top(1, [150, 64], [-MARGIN, -MARGIN], [1, 1]), image(SHADE, "pill", raycast=False)], [
    # Centred on its own middle, so each diamond's pulse swells it in place.
    obj("Icon", [rect([1, 0.5], [1, 0.5], [0.5, 0.5], [54, 54], [-35, 0]), image(DIAMOND, "diamond", raycast=False),
                 {"type": "CounterPulse", "fields": {"duration": 0.25, "swell": 1.35}}]),
    obj("Amount", [rect([0, 0], [1, 1], [0, 0.5], [-74, 0], [12, 0]), text("0", 42, align="MiddleRight")]),
])

# The floating texts' slots, used in turn: a text lasts 41 frames, so eight cover a burst of
# pickups in a row. The first slot's start point is where every slot waits between texts:
# below the screen, so a used slot's last, nearly clear text is never seen. A slot is moved
# by its world position, which on the canvas is its screen point.
PLUS_SLOTS = 8
# Each "+1" is in the diamond's colour and pops in bigger than it rises.
plus_points = obj("PlusPoints", [stretch(), {"type": "PlusPointScript"}], [
    obj(f"Slot{k}", [rect([0.5, 0], [0.5, 0], [0.5, 0.5], [300, 72], [0, -120]), text("", 48, color=DIAMOND),
                     {"type": "CounterPulse", "fields": {"duration": 0.2, "swell": 1.8}}])
    for k in range(PLUS_SLOTS)])

canvas = obj("Canvas", [
    # The portrait layout at its phone size on any window: on a landscape or tablet screen the
    # canvas grows sideways (or upward) instead of the UI growing with the width.
    {"type": "Canvas", "fields": {"referenceResolution": [W, H], "screenMatchMode": "Expand"}},
    {"type": "CanvasController", "fields": {
        "PanelMenu": "Canvas/PanelMenu", "PanelHUD": "Canvas/PanelHUD",
        "PanelComplete": "Canvas/PanelComplete", "PanelGameOver": "Canvas/PanelGameOver",
        "healthBar": "Canvas/PanelHUD/HealthBar/Fill", "diamondIcon": "Canvas/DiamondCounter/Icon",
        "diamonAmount": "Canvas/DiamondCounter/Amount"}},
], [menu, hud, complete, game_over, counter, plus_points])

# The jump down, over curve time 0..3.8: a short hop up, then down onto the next segment,
# exactly 10 lower. Keys are [time, height, in tangent, out tangent].
JUMP_CURVE = [[0, 0, 0, 2.4], [1.1, 1.6, 0, 0], [3.8, -10, -7.5, 0]]
LEVEL_COLORS = ["#A8D8EA", "#F6C1C1", "#C3E6CB", "#FFE29A", "#D7C4F0", "#B5EAD7", "#FFD3B6", "#C7CEEA"]
OBSTACLES = ["ObstacleBlock", "ObstacleSlider", "ObstacleSpinner", "ObstacleBreather", "ObstacleBricks"]


def player():
    """The runner: the rig's tree with the player's own parts on its root."""
    rig = retarget(json.loads((CONTENT / "templates" / "PlayerRig.json").read_text()), "PlayerRig", "Player")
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
        {"type": "Footsteps"},
        {"type": "HitFeedback", "fields": {"hitBurst": "template:HitBurst"}},
        {"type": "SquashStretch", "fields": {"takeOffStretch": 0.16, "landingSquash": 0.24, "settleTime": 0.24}},
    ]
    return rig


# Confetti in the level-end colours: a burst over the flag, and a shower over the runner at completion.
CONFETTI_COLORS = ["#EB5757", "#F2C94C", "#56CCF2", "#6FCF97", "#D7C4F0"]
CONFETTI_BURST = {"type": "ParticleSystem", "fields": {
    "duration": 2, "looping": False, "startLifetime": [1.5, 2.5], "startSpeed": [8, 13], "startSize": [0.15, 0.3],
    "startColor": CONFETTI_COLORS, "gravityModifier": 0.5, "maxParticles": 300, "simulationSpace": "World",
    "rateOverTime": 0, "bursts": [{"time": 0, "count": 160}], "shapeType": "Cone", "angle": 35, "radius": 8,
    "colorOverLifetime": [[0, "#FFFFFFFF"], [0.8, "#FFFFFFFF"], [1, "#FFFFFF00"]], "renderMode": "Confetti"}}
CONFETTI_SHOWER = {"type": "ParticleSystem", "fields": {
    "duration": 4, "looping": False, "startLifetime": [2.5, 3.5], "startSpeed": [0.5, 2], "startSize": [0.15, 0.3],
    "startColor": CONFETTI_COLORS, "gravityModifier": 0.3, "maxParticles": 400, "simulationSpace": "World",
    # Across the whole view above the runner, and some way along it.
    "rateOverTime": 90, "shapeType": "Box", "boxSize": [18, 1, 10],
    "colorOverLifetime": [[0, "#FFFFFFFF"], [0.85, "#FFFFFFFF"], [1, "#FFFFFF00"]], "renderMode": "Confetti"}}
TILE_COLORS = ["#6FCF97", "#F2C94C", "#EB5757"]  # x1 green, through yellow, to x10 red


def blend(a, b, t):
    pa = [int(a[i:i + 2], 16) for i in (1, 3, 5)]
    pb = [int(b[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join(f"{round(x + (y - x) * t):02X}" for x, y in zip(pa, pb))


TILES_LAYER = 12


def tile_color(n):
    t = (n - 1) / 9
    return blend(TILE_COLORS[0], TILE_COLORS[1], t * 2) if t < 0.5 else blend(TILE_COLORS[1], TILE_COLORS[2], t * 2 - 1)


def multiplier_tiles(first_z, depth):
    """x1 to x10 across the whole floor, each a trigger the stopped runner stands in."""
    tiles = []
    for n in range(1, 11):
        # The surface is the scaled box the tile's own renderer draws (the flash recolours it);
        # its trigger, in the surface's scaled frame, reaches 2 units up.
        surface = obj("Surface", [
            {"type": "BoxCollider", "fields": {"size": [1, 20, 1], "center": [0, 10, 0], "isTrigger": True}},
            {"type": "MeshRenderer", "fields": {"mesh": "box", "material": tile_color(n)}},
            {"type": "XMultiplier", "fields": {"Multiplier": n}},
        ])
        surface["scale"] = [24, 0.1, depth - 0.2]
        # A layer of their own that the enemies do not meet: the waiting ones stand in the
        # triggers, and nothing listens to those overlaps.
        surface["layer"] = TILES_LAYER
        label = {"name": "Label", "position": [0, 0.08, 0], "rotation": [90, 0, 0],
                 "components": [{"type": "TextMesh", "fields": {"text": f"x{n}", "characterSize": 2.2,
                                                                "color": "#FFFFFF", "fontStyle": "Bold"}}]}
        tile = obj(f"Tile{n}", [], [surface, label])
        tile["position"] = [0, 0.02, first_z + depth * (n - 1) + depth / 2]
        tiles.append(tile)
    # The tile under the runner lights up; the labels keep to the middle of the view.
    return obj("Tiles", [{"type": "TileHighlight", "fields": {"lift": 0.45, "flashTime": 1.4}},
                         {"type": "TileLabels", "fields": {"reach": 8}}], tiles)


ARCH_DARK = "#2B2F3A"


def finish_arch():
    """A chequered flag on a post at each side of the slab, outside the corridor, so the finish
    reads from far up the course without standing between the camera and the runner. The
    flags' squares fall on the checker's 1.5-unit grid. Drawn only: nothing collides."""
    def part(name, position, scale, material):
        return {"name": name, "position": position, "scale": scale,
                "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "material": material}}]}
    parts = []
    for side, sign in (("Left", -1), ("Right", 1)):
        parts.append(part(f"Post{side}", [sign * 8.6, 3.25, 0], [0.4, 6.5, 0.4], ARCH_DARK))
        parts.append(part(f"Flag{side}", [sign * 10.5, 4.5, 0], [3, 3, 0.12], "FinishBand"))
    return parts


def finish_line():
    # Children 0 and 1 are the flag and the floor; every later child is a row of waiting enemies.
    rows = [obj(f"Row{r}", []) for r in range(8)]
    for r, row in enumerate(rows):
        row["position"] = [0, 0, 10 + 6 * r]
    # From where the last segment ends (25 before the flag) to past the last tile.
    floor = obj("Floor", [{"type": "BoxCollider", "fields": {"size": [24, 2, 130], "center": [0, -1, 40]}}],
                [obj("Confetti", [CONFETTI_BURST], active=False),
                 # From the flag on: wherever the bar runs out past the flag, he stops on a tile.
                 multiplier_tiles(-1, 8),
                 {"name": "Visual", "position": [0, -1, 40], "scale": [24, 2, 130],
                  "components": [{"type": "MeshRenderer", "fields": {
                      "mesh": "box", "material": {"color": "#FFFFFF", "surface": "ground"}}}]},
                 # The checkered band at the flag, two rows of the checker's 1.5-unit squares
                 # (the course's z and x fall on whole squares here).
                 {"name": "Band", "position": [0, 0.09, 0.5], "scale": [24, 0.02, 3],
                  "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "material": "FinishBand"}}]},
                 *finish_arch()])
    floor["layer"] = 8
    flag = obj("Flag", [{"type": "BoxCollider", "fields": {"size": [24, 6, 1], "center": [0, 3, 0], "isTrigger": True}},
                        {"type": "FinishFlagTrigger"}])
    line = obj("FinishLine", [], [flag, floor] + rows)
    line["position"] = [0, -30, 460]
    return line


# The ragdoll dummy: the enemy's body with a rigid body, a collider and a character joint on
# every bone, and a ragdoll manager that gets it up again once it lies still. Its joints bend
# as far as the runner's do (read from his rig); its colliders fit the smaller body. Sizes in
# each bone's own space; a capsule's height is end to end.
DUMMY_LAYER = 10  # the ragdoll layer: solid against the ground, through other ragdolls and characters
DUMMY_COLOR = "#D9C7A7"  # burlap: a practice figure, neither runner nor enemy
DUMMY_COLLIDERS = {
    "Hips_ColliderRotator": {"type": "CapsuleCollider", "fields": {"radius": 0.07, "height": 0.24, "direction": 1}},
    "Spine": {"type": "BoxCollider", "fields": {"size": [0.2, 0.14, 0.13], "center": [0, 0.07, 0]}},
    "Chest_ColliderRotator": {"type": "CapsuleCollider", "fields": {"radius": 0.09, "height": 0.3, "direction": 1}},
    "Head": {"type": "SphereCollider", "fields": {"radius": 0.12, "center": [0, 0.1, 0]}},
    **{f"{side}UpperArm": {"type": "CapsuleCollider", "fields": {
        "radius": 0.045, "height": 0.2, "direction": 1, "center": [0, -0.1, 0]}} for side in ("Left", "Right")},
    **{f"{side}LowerArm": {"type": "CapsuleCollider", "fields": {
        "radius": 0.04, "height": 0.2, "direction": 1, "center": [0, -0.1, 0]}} for side in ("Left", "Right")},
    **{f"{side}UpperLeg": {"type": "CapsuleCollider", "fields": {
        "radius": 0.06, "height": 0.26, "direction": 1, "center": [0, -0.13, 0]}} for side in ("Left", "Right")},
    **{f"{side}LowerLeg": {"type": "CapsuleCollider", "fields": {
        "radius": 0.055, "height": 0.25, "direction": 1, "center": [0, -0.125, 0]}} for side in ("Left", "Right")},
}
DUMMY_MASS_SCALE = 0.3  # about (1.2 / 1.8) cubed: the runner's bone masses for a smaller body


def runner_ragdoll():
    """Per bone of the runner's rig: its body's mass and its joint's axes and limits."""
    rig = json.loads((CONTENT / "templates" / "PlayerRig.json").read_text())
    bones = {}

    def visit(node):
        kinds = {c["type"]: c.get("fields", {}) for c in node.get("components", [])}
        if "Rigidbody" in kinds:
            joint = dict(kinds.get("CharacterJoint", {}))
            joint.pop("connectedBody", None)
            bones[node["name"]] = (kinds["Rigidbody"].get("mass", 1), joint)
        for child in node.get("children", []):
            visit(child)

    for child in rig["children"]:
        visit(child)
    return bones


def ragdoll_dummy():
    """The dummy's template tree, built on the enemy's rig (dressed by dress-rigs.py)."""
    rig = retarget(json.loads((CONTENT / "templates" / "EnemyRig.json").read_text()), "EnemyRig", "RagdollDummy")
    rig["name"] = "RagdollDummy"
    physics = runner_ragdoll()
    placed = set()

    def visit(node, path, parent_bone):
        here = f"{path}/{node['name']}"
        components = node.setdefault("components", [])
        if node["name"] in physics:
            mass, joint = physics[node["name"]]
            components.append({"type": "Rigidbody", "fields": {"mass": round(mass * DUMMY_MASS_SCALE, 3),
                                                               "isKinematic": True}})
            if parent_bone:
                components.append({"type": "CharacterJoint", "fields": {"connectedBody": parent_bone, **joint}})
            node["layer"] = DUMMY_LAYER
            placed.add(node["name"])
        if node["name"] in DUMMY_COLLIDERS:
            collider = json.loads(json.dumps(DUMMY_COLLIDERS[node["name"]]))
            collider["fields"]["isTrigger"] = True  # at rest; the manager switches them
            components.append(collider)
            node["layer"] = DUMMY_LAYER
            placed.add(node["name"])
        bone = here if node["name"] in physics else parent_bone
        for child in node.get("children", []):
            visit(child, here, bone)

    for child in rig["children"]:
        visit(child, "RagdollDummy", None)
    missing = (set(physics) | set(DUMMY_COLLIDERS)) - placed
    if missing:
        raise SystemExit(f"EnemyRig.json: no bones named {sorted(missing)} for the ragdoll dummy")
    for c in rig["components"]:
        if c["type"] == "SkinnedMeshRenderer":
            c["fields"]["materials"] = [DUMMY_COLOR]
    rig["components"].append({"type": "RagdollManager", "fields": {"isGetUp": True}})
    return rig


start_platform = obj("StartPlatform", [{"type": "BoxCollider", "fields": {"size": [24, 2, 40], "center": [0, -1, -3.7]}}],
                     [{"name": "Visual", "position": [0, -1, -3.7], "scale": [24, 2, 40],
                       "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "material": "Ground"}}]}])
start_platform["layer"] = 8

# Beside the start, out of the runner's lane, facing across it.
DUMMY_AT, DUMMY_YAW = [8, 0, 13], -135
dummy_template = ragdoll_dummy()
dummy = json.loads(json.dumps(dummy_template))
dummy["position"], dummy["rotation"] = DUMMY_AT, [0, DUMMY_YAW, 0]

scene = {"objects": [
    obj("GameManager", [
        {"type": "GameController", "fields": {"PC": "Player", "LM": "LevelManager", "haptics": "GameManager",
                                              "jumpDownPS": "template:LandingPuff"}},
        {"type": "Haptics"},
        {"type": "GameMusic", "fields": {"song": "audio/music.json", "menuPattern": "menu", "playPattern": "run",
                                         "endRest": 2.5}},
    ]),
    # On an object of its own: the first one is kept across reloads, with every component of its
    # object, and a game controller kept that way would play on against a destroyed canvas.
    obj("Analytics", [{"type": "AnalyticsManager"}]),
    obj("LevelManager", [
        # Before the LevelManager, which then sets the level's fog colour.
        {"type": "RenderSettings", "fields": {
            "groundBands": 0.17, "groundTint": 0.2, "floor": True, "floorHeight": -40, "floorShade": 0.55,
            "floorFogLimit": 0.5, "rimOutlineColor": "#0A1C45", "rimOutlineWidth": 0.05}},
        # 0.5 m voxels: the bake's 0.5 m agent radius is one voxel and a segment's 24 m width a whole
        # number of them, so the surface keeps that radius from edges and obstacles exactly
        # (0.35 m voxels kept 0.7 m); half the voxels of 0.35 m, and about half the bake.
        {"type": "NavMeshSurface", "fields": {"obstacleTag": "Obstacle", "voxelSize": 0.5}},
        {"type": "LevelManager", "fields": {
            "navSurface": "LevelManager",
            "enemyTemplate": "template:Enemy",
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
        [obj("ShowerConfetti", [CONFETTI_SHOWER], active=False)]),
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 10, -12], "rotation": [30, 0, 0],
     "components": [{"type": "Camera", "fields": {"fieldOfView": 60, "nearClipPlane": 0.3, "farClipPlane": 300}},
                    {"type": "CameraFollow", "fields": {"followTransform": "Player"}},
                    {"type": "CameraShake", "fields": {"duration": 0.35, "amplitude": 0.45, "landingDip": 0.22,
                                                       "landingTime": 0.25, "knockJolt": 0.08, "hitJolt": 0.25,
                                                       "rattleTime": 0.2}}],
     "children": [{"name": "Speedlines"}]},
    start_platform,
    player(),
    dummy,
    finish_line(),
    canvas,
    obj("EventSystem", [{"type": "EventSystem"}]),
]}

# The progress bar follows the player from the start to the finish line.
hud["children"][1]["components"].append({"type": "ProgressBar", "fields": {
    "fillImage": "Canvas/PanelHUD/ProgressBar/Fill", "PC": "Player", "FinishLine": "FinishLine"}})

dummy_out = CONTENT / "templates" / "RagdollDummy.json"
dummy_out.write_text(json.dumps(dummy_template, indent=1) + "\n")
print(f"wrote {dummy_out}")

out = CONTENT / "scene.json"
out.write_text(json.dumps(scene, indent=1) + "\n")
print(f"wrote {out}")
