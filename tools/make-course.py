#!/usr/bin/env python3
"""Writes the course's object templates into content/templates/: the ground segment, the enemy
group, the diamond, the obstacle kinds and the buildings. Sizes and tuned values live here."""
import json
import pathlib
import re

from content_paths import retarget

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "content" / "templates"
GROUND_LAYER = 8


def course_layout():
    """The course's numbers as the game names them (src/level/CourseLayout.h): one place for
    the level builder, the benchmarks and these templates."""
    header = (ROOT / "src" / "level" / "CourseLayout.h").read_text()
    found = dict(re.findall(r"inline constexpr (?:float|int) (k\w+) = ([-\d.]+)f?;", header))
    return {name: float(value) for name, value in found.items()}


LAYOUT = course_layout()
# A segment, its top at the segment's y, from its back to its front along z: the 22-unit jump
# from its far end lands on the next segment (kSegmentStep further, kSegmentDrop lower).
SEGMENT_BACK, SEGMENT_FRONT, SEGMENT_WIDTH = (LAYOUT[k] for k in ("kSegmentBack", "kSegmentFront", "kSegmentWidth"))
SLAB = 2.0


# Palette: ground tops warm white, obstacles dark with yellow caps, bricks brick red, gems cyan.
# The ground's named material (materials.json) adds the streaming bands, the corridor's lines
# and sides in the level's colour; the gem's surface gives it a glint and a sparkle.
GROUND_TOP, OBSTACLE, CAP, BRICK = "Ground", "#333844", "#F2C94C", "#C0563A"
GEM = {"color": "#56CCF2", "surface": "gem"}


def visual(mesh, size, center=(0, 0, 0), material=OBSTACLE, name="Visual", shadow=False):
    """What the player sees of a part: a primitive mesh sized and placed like its collider."""
    fields = {"mesh": mesh, "material": material}
    if shadow:
        fields["castShadow"] = True
    return {"name": name, "position": list(center), "scale": list(size),
            "components": [{"type": "MeshRenderer", "fields": fields}], "children": []}


def box(size, center=(0, 0, 0), trigger=False):
    return {"type": "BoxCollider", "fields": {"size": list(size), "center": list(center), "isTrigger": trigger}}


def obj(name, components=(), children=(), **keys):
    o = {"name": name}
    o.update(keys)
    o["components"] = list(components)
    o["children"] = list(children)
    return o


def obstacle(name, chance, components=(), children=()):
    return obj(name, [{"type": "Obstacle", "fields": {"chance": chance}}, *components], children, tag="Obstacle")


def block(name, size, position, tag="Obstacle"):
    w, h, d = size
    return obj(name, [box(size, (0, h / 2, 0))], [
        visual("box", size, (0, h / 2, 0), shadow=True),
        visual("box", (w + 0.1, 0.25, d + 0.1), (0, h - 0.1, 0), CAP, name="Cap"),
    ], position=list(position), tag=tag)


length = SEGMENT_BACK + SEGMENT_FRONT
templates = {
    "Ground": obj("Ground", [{"type": "Ground"}], [
        obj("Slab", [box((SEGMENT_WIDTH, SLAB, length), (0, -SLAB / 2, (SEGMENT_FRONT - SEGMENT_BACK) / 2))],
            [visual("box", (SEGMENT_WIDTH, SLAB, length), (0, -SLAB / 2, (SEGMENT_FRONT - SEGMENT_BACK) / 2),
                    GROUND_TOP),
             # The sides take the level's colour, so each level has its own mood.
             visual("box", (SEGMENT_WIDTH + 0.2, 8, length + 0.2), (0, -SLAB - 4, (SEGMENT_FRONT - SEGMENT_BACK) / 2),
                    "simpleFogMat", name="Skirt")],
            layer=GROUND_LAYER),
        # Across the far end: the runner entering it jumps down to the next segment.
        obj("Exit", [box((SEGMENT_WIDTH, 6, 1), (0, 3, 0), trigger=True), {"type": "GroundExitTrigger"}],
            position=[0, 0, SEGMENT_FRONT - 0.5]),
    ]),
    # Child 0's local scale sizes the group's standing area (x by z).
    "EnemyGroup": obj("EnemyGroup", [{"type": "EnemyPlacer"}], [obj("Area", scale=[5, 0.05, 6])]),
    "Diamond": obj("Diamond", [{"type": "SphereCollider", "fields": {"radius": 0.6, "center": [0, 0.8, 0],
                                                                      "isTrigger": True}},
                               {"type": "Diamond"}],
                  [visual("gem", (0.8, 0.9, 0.8), (0, 0.8, 0), GEM, name="Gem", shadow=True)],
                  tag="Diamond"),
    # Off the middle: the right-hand side of the corridor stays open.
    "ObstacleBlock": obstacle("ObstacleBlock", 3, children=[block("Block", (5, 3, 2), (-2.5, 0, 0))]),
    # Slides across the middle, 2 s each way.
    "ObstacleSlider": obstacle("ObstacleSlider", 2, [{"type": "XMoveObject"}],
                               [block("Block", (3.5, 3, 2), (0, 0, 0))]),
    # A bar turning about the middle: pass it as it swings by, or along an edge, which it never reaches.
    "ObstacleSpinner": obstacle("ObstacleSpinner", 2, [{"type": "RotateObject", "fields": {"RotSpeed": 2}}],
                                [block("Bar", (7.4, 1.2, 0.8), (0, 0, 0))]),
    # Two walls from the corridor's edges that breathe in and out, leaving a gap that travels.
    "ObstacleBreather": obstacle("ObstacleBreather", 1, [{"type": "ScalingObject", "fields": {
        "leftObject": "ObstacleBreather/Left", "rightObject": "ObstacleBreather/Right"}}], [
        # Together always 6 of the 10: a gap of 4 that crosses the corridor in 1.25 s.
        obj("Left", position=[-5, 0, 0], scale=[5.5, 1, 1], children=[block("Wall", (1, 3, 1.5), (0.5, 0, 0))]),
        obj("Right", position=[5, 0, 0], scale=[0.5, 1, 1], children=[block("Wall", (1, 3, 1.5), (-0.5, 0, 0))]),
    ]),
    # A wall of loose bricks over the left two thirds: standing bricks kill, fallen ones do not.
    # Each brick draws itself: the notice that no camera sees it any more goes to the components
    # beside its renderer, and a fallen brick is put away on that notice. The object's scale is
    # the drawn size; its collider, in that scaled frame, is a little larger (1.6 by 0.8 by 0.8).
    "ObstacleBricks": obstacle("ObstacleBricks", 1, children=[
        obj(f"Brick{row}{col}", [box((1.6 / 1.55, 0.8 / 0.75, 0.8 / 0.75)),
                                 # Dynamic, as a brick must be to fly when knocked; it rests on the ground.
                                 {"type": "Rigidbody", "fields": {"mass": 2}},
                                 # The bottom row's shadows are the wall's; rows above would only darken them.
                                 {"type": "MeshRenderer", "fields": {"mesh": "box", "material": BRICK,
                                                                     "castShadow": row == 0}},
                                 {"type": "Brick"}],
            tag="Brick", position=[-4.2 + 1.65 * col, 0.82 * row + 0.4, 0], scale=[1.55, 0.75, 0.75])
        for row in range(3) for col in range(4)]),
}
# Buildings far out at the sides, standing on the floor below the world (the scene's
# RenderSettings): four kinds, taller ones darker. The fog covers at most BUILDING_FOG of them,
# so far off they read as shapes in a deeper shade of the level's colour.
BUILDING_FOG = 0.5
BUILDING_LIGHT, BUILDING_DARK = (0x9C, 0xA6, 0xB8), (0x5E, 0x66, 0x78)


def building_material(height):
    t = (height - 22) / (64 - 22)
    rgb = [round(a + (b - a) * t) for a, b in zip(BUILDING_LIGHT, BUILDING_DARK)]
    return {"color": "#" + "".join(f"{c:02X}" for c in rgb), "fogLimit": BUILDING_FOG}


for kind, (w, h, d) in enumerate([(14, 30, 14), (10, 48, 12), (18, 22, 16), (12, 64, 12)], start=1):
    templates[f"Building{kind}"] = obj(f"Building{kind}", [], [
        visual("box", (w, h, d), (0, h / 2, 0), building_material(h), name="Tower"),
        visual("box", (w * 0.6, h * 0.25, d * 0.6), (0, h + h * 0.125, 0), building_material(h), name="Top"),
    ], position=[0, -40, 0])

# The dust puff where the runner lands after a jump down: a short burst that switches itself off.
templates["LandingPuff"] = obj("LandingPuff", [
    {"type": "ParticleSystem", "fields": {
        "duration": 0.6, "looping": False, "startLifetime": [0.35, 0.6], "startSpeed": [2, 4],
        "startSize": [0.3, 0.6], "startColor": ["#FFFFFF", "#F4F1EA"], "gravityModifier": -0.1,
        "maxParticles": 40, "simulationSpace": "World", "rateOverTime": 0,
        "bursts": [{"time": 0, "count": 24}], "shapeType": "Cone", "angle": 80, "radius": 0.6,
        "colorOverLifetime": [[0, "#FFFFFFCC"], [1, "#FFFFFF00"]], "sizeOverLifetime": [1, 1.8]}},
    {"type": "ParticleManager"},
])

# Sparks where the runner strikes an obstacle: a quick spray in the warning colours.
templates["HitBurst"] = obj("HitBurst", [
    {"type": "ParticleSystem", "fields": {
        "duration": 0.6, "looping": False, "startLifetime": [0.3, 0.55], "startSpeed": [5, 9],
        "startSize": [0.25, 0.5], "startColor": ["#F2C94C", "#FFFFFF", "#EB5757"], "gravityModifier": 0.6,
        "maxParticles": 48, "simulationSpace": "World", "rateOverTime": 0,
        "bursts": [{"time": 0, "count": 36}], "shapeType": "Sphere", "radius": 0.3,
        "colorOverLifetime": [[0, "#FFFFFFFF"], [1, "#FFFFFF00"]]}},
    {"type": "ParticleManager"},
])



def enemy():
    """The enemy: its rig's drawn body as child 0 (the renderer the dead colour goes on), the
    chasing agent and one kinematic trigger body on the root, triggers on two body parts."""
    rig = retarget(json.loads((OUT / "EnemyRig.json").read_text()), "EnemyRig", "Enemy/Model")
    animator = [c for c in rig["components"] if c["type"] == "Animator"]
    drawing = [c for c in rig["components"] if c["type"] != "Animator"]
    bones = {}

    def index(node):
        bones[node["name"]] = node
        for child in node.get("children", []):
            index(child)

    for child in rig["children"]:
        index(child)
    part = {"type": "EnemyCollider", "fields": {"root": "Enemy"}}
    bones["Hips"]["components"] += [{"type": "CapsuleCollider", "fields": {
        "radius": 0.22, "height": 0.7, "center": [0, 0.05, 0], "isTrigger": True}}, part]
    bones["Head"]["components"] += [{"type": "SphereCollider", "fields": {
        "radius": 0.2, "center": [0, 0.1, 0], "isTrigger": True}}, part]
    for name in ("Hips", "Head"):
        bones[name]["layer"] = ENEMY_LAYER
    model = obj("Model", drawing + [{"type": "EnemySkinnedMesh", "fields": {"root": "Enemy"}}], rig["children"])
    model["layer"] = ENEMY_LAYER
    root = obj("Enemy", animator + [
        {"type": "Rigidbody", "fields": {"isKinematic": True, "useGravity": False}},
        # Clear of the ground by a hand: a trigger resting on it would cost a contact test every step.
        {"type": "CapsuleCollider", "fields": {"radius": 0.3, "height": 1.2, "center": [0, 0.72, 0], "isTrigger": True}},
        {"type": "NavMeshAgent", "fields": {"speed": 4, "angularSpeed": 720, "acceleration": 40,
                                            "radius": 0.35, "height": 1.2, "stoppingDistance": 0}},
        {"type": "Enemy", "fields": {"deadColor": "#3A3A48"}},
    ], [model], tag="Enemy")
    root["layer"] = ENEMY_LAYER
    return root


ENEMY_LAYER = 11
templates["Enemy"] = enemy()

OUT.mkdir(parents=True, exist_ok=True)
for name, template in templates.items():
    (OUT / f"{name}.json").write_text(json.dumps(template, indent=1) + "\n")
print(f"wrote {len(templates)} templates to {OUT}")
