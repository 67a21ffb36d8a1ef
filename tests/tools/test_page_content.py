"""The page's content tools on small fixtures: tools/pack-content lays out the data package's
content (game files only, JSON packed tight with every value kept) and tools/subset-fonts keeps
every character the content's texts use."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

TOOLS = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "tools")
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def run(tool, *args):
    return subprocess.run([sys.executable, os.path.join(TOOLS, tool), *args], capture_output=True, text=True)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as file:
        file.write(text)


class PackContent(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.content = os.path.join(self.folder.name, "content")
        self.out = os.path.join(self.folder.name, "out")

    def tearDown(self):
        self.folder.cleanup()

    def test_keeps_every_value_and_only_the_game_files(self):
        documents = {
            "scene.json": '{\n  "name": "a  b\\t\\"c\\" \\\\",\n  "n": [1.50, -2e-3, 10000000000000000001],\n  "x": { } }\n',
            "templates/Ground.json": '[ "x1" , { "text" : " Level  " } ]',
        }
        for name, text in documents.items():
            write(os.path.join(self.content, name), text)
        write(os.path.join(self.content, "audio", "hit.wav"), "RIFF....")
        for skipped in ("anim/make_clips.py", "anim/README.md", "anim/__pycache__/x.pyc"):
            write(os.path.join(self.content, skipped), "not for the game")
        write(os.path.join(self.out, "gone.json"), "{}")
        result = run("pack-content", self.content, self.out)
        self.assertEqual(result.returncode, 0, result.stderr)
        for name, text in documents.items():
            with open(os.path.join(self.out, name), encoding="utf-8") as file:
                packed = file.read()
            self.assertEqual(json.loads(packed), json.loads(text), name)
            self.assertLess(len(packed), len(text), name)
        with open(os.path.join(self.out, "scene.json"), encoding="utf-8") as file:
            scene = file.read()
        self.assertIn('"a  b\\t\\"c\\" \\\\"', scene, "strings are copied byte for byte")
        self.assertIn("1.50", scene, "numbers are kept as written")
        self.assertIn("10000000000000000001", scene)
        shipped = sorted(os.path.relpath(os.path.join(d, f), self.out) for d, _, fs in os.walk(self.out) for f in fs)
        self.assertEqual(shipped, ["audio/hit.wav", "scene.json", "templates/Ground.json"])

    def test_a_file_that_is_not_json_stops_it_with_its_name(self):
        for text in ('{"a": 1,}', '{"a": "unterminated}', "\xff"):
            write(os.path.join(self.content, "templates", "Bad.json"), text)
            result = run("pack-content", self.content, self.out)
            self.assertEqual(result.returncode, 1, text)
            self.assertIn(os.path.join("templates", "Bad.json"), result.stderr, text)


try:
    import fontTools  # noqa: F401 (Debian's fonttools, which tools/subset-fonts runs)
    HAVE_FONTTOOLS = True
except ImportError:
    HAVE_FONTTOOLS = False


@unittest.skipUnless(os.path.isfile(FONT) and HAVE_FONTTOOLS, f"needs {FONT} and fonttools (tools/setup-web installs them)")
class SubsetFonts(unittest.TestCase):
    def test_keeps_the_characters_of_the_content_texts(self):
        from fontTools.ttLib import TTFont

        with tempfile.TemporaryDirectory() as folder:
            content = os.path.join(folder, "content")
            write(os.path.join(content, "scene.json"), json.dumps({"text": "Prêt? Ωmega ÷ 10×"}))
            out = os.path.join(folder, "fonts")
            result = run("subset-fonts", content, out, FONT)
            self.assertEqual(result.returncode, 0, result.stderr)
            cmap = TTFont(os.path.join(out, os.path.basename(FONT))).getBestCmap()
            for char in "PrêtΩmega÷×0123456789+-x%!?\uFFFD":
                self.assertIn(ord(char), cmap, f"{char!r} is kept")
            self.assertNotIn(ord("Ж"), cmap, "characters no text uses are dropped")
            self.assertLess(os.path.getsize(os.path.join(out, os.path.basename(FONT))), os.path.getsize(FONT) / 10)

    def test_content_it_cannot_read_stops_it_with_the_file_named(self):
        with tempfile.TemporaryDirectory() as folder:
            content = os.path.join(folder, "content")
            write(os.path.join(content, "templates", "Broken.json"), "{ not json")
            result = run("subset-fonts", content, os.path.join(folder, "fonts"), FONT)
            self.assertEqual(result.returncode, 1)
            self.assertIn(os.path.join("templates", "Broken.json"), result.stderr)


if __name__ == "__main__":
    unittest.main()
