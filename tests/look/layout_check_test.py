#!/usr/bin/env python3
"""The screenshot tool's layout check on small made-up layouts: what it must report and what
it must let pass."""
import importlib.machinery
import importlib.util
import pathlib
import sys
import unittest

TOOL = pathlib.Path(__file__).resolve().parents[2] / "tools" / "screenshots"
loader = importlib.machinery.SourceFileLoader("screenshots", str(TOOL))
spec = importlib.util.spec_from_loader("screenshots", loader)
screenshots = importlib.util.module_from_spec(spec)
loader.exec_module(screenshots)


def layout(*elements, screen=(540, 960)):
    return {"screen": list(screen), "elements": [{"path": p, "rect": list(r)} for p, r in elements]}


class LayoutCheck(unittest.TestCase):
    def test_reports(self):
        cases = [
            ("two blocks of a panel that overlap",
             layout(("Canvas/PanelMenu/LevelText", (70, 780, 400, 76)),
                    ("Canvas/PanelMenu/SettingsButton", (22, 842, 96, 96))),
             "Canvas/PanelMenu/LevelText and Canvas/PanelMenu/SettingsButton overlap by 48x14 pixels"),
            ("a panel's block over the counter",
             layout(("Canvas/PanelComplete/Title", (0, 850, 540, 90)),
                    ("Canvas/DiamondCounter/Icon", (440, 880, 54, 54))),
             "Canvas/DiamondCounter and Canvas/PanelComplete/Title overlap"),
            ("a band that takes taps is a block like any other",
             layout(("Canvas/PanelComplete/Band", (0, 0, 540, 380)),
                    ("Canvas/PanelComplete/Title", (10, 300, 520, 80))),
             "Canvas/PanelComplete/Band and Canvas/PanelComplete/Title overlap"),
            ("an element past the right edge",
             layout(("Canvas/DiamondCounter", (500, 874, 150, 64))),
             "Canvas/DiamondCounter at [500, 874, 150, 64] leaves the 540x960 screen"),
            ("an element below the screen",
             layout(("Canvas/PanelHUD/HealthBar", (160, -40, 200, 32)),),
             "leaves the 540x960 screen"),
        ]
        for what, doc, message in cases:
            with self.subTest(what):
                problems = screenshots.check_layout("case", doc)
                self.assertTrue(any(message in p for p in problems), f"{what}: got {problems}")

    def test_lets_pass(self):
        cases = [
            ("parts of one block overlap one another",
             layout(("Canvas/PanelMenu/HintBack", (80, 222, 380, 80)),
                    ("Canvas/PanelMenu/HintBack/HoldToRun", (50, 224, 440, 76)),
                    ("Canvas/PanelMenu/HintBack/HoldToRun/ChevronLeft", (24, 238, 48, 48)))),
            ("a backdrop over the whole screen",
             layout(("Canvas/PanelGameOver", (0, 0, 540, 960)),
                    ("Canvas/PanelGameOver/Title", (10, 550, 520, 90)))),
            ("a band of colour across the screen under a panel's parts",
             {"screen": [540, 960], "elements": [
                 {"path": "Canvas/PanelComplete/Band", "rect": [0, 0, 540, 380], "decoration": True},
                 {"path": "Canvas/PanelComplete/Title", "rect": [10, 300, 520, 80]}]}),
            ("floating texts below the screen",
             layout(("Canvas/PlusPoints/Slot0", (120, -156, 300, 72)),)),
            ("blocks that only touch", layout(("Canvas/PanelHUD/HealthBar", (160, 898, 200, 32)),
                                              ("Canvas/DiamondCounter", (360, 874, 150, 64)))),
        ]
        for what, doc in cases:
            with self.subTest(what):
                self.assertEqual(screenshots.check_layout("case", doc), [])


if __name__ == "__main__":
    sys.exit(unittest.main())
